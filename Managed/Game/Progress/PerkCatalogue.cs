using System.Collections.Generic;
using OrvixEngine;

// The perk database: the master copies of every perk, on a prefab in the
// resources. Callers that change perks take copies.
public class PerkCatalogue : MonoBehaviour
{
    public List<Qorm.Perk> perks = new List<Qorm.Perk>();

    public const string resourcePath = "PerkCatalogue";

    static PerkCatalogue LoadQuietly()
    {
        var holder = Resources.Load(resourcePath) as GameObject;
        return holder == null ? null : holder.GetComponent<PerkCatalogue>();
    }

    public static PerkCatalogue Load()
    {
        PerkCatalogue catalogue = LoadQuietly();
        if (catalogue == null)
            Debug.LogWarning("The perk catalogue is not in the resources: " + resourcePath);
        return catalogue;
    }

    // A perk's name is its preference key: the data builder refuses a
    // catalogue whose perks would share one.
    string CheckAuthoredData()
    {
        return FindKeyClash(perks);
    }

    // Why two perks of the list would share a preference key; "" when none do.
    public static string FindKeyClash(List<Qorm.Perk> perks)
    {
        var names = new HashSet<string>();
        foreach (Qorm.Perk perk in perks)
        {
            if (string.IsNullOrEmpty(perk.name))
                return "perk " + perk.ID + " has no name, which its saved purchase is stored under";
            if (!names.Add(perk.name))
                return "two perks are named \"" + perk.name + "\": their saved purchases would share one key";
        }
        return "";
    }

    public static List<Qorm.Perk> GetList()
    {
        PerkCatalogue catalogue = LoadQuietly();
        return catalogue == null ? new List<Qorm.Perk>() : catalogue.perks;
    }

    public static List<Qorm.Perk> GetCopies()
    {
        var copies = new List<Qorm.Perk>();
        foreach (Qorm.Perk perk in GetList())
            copies.Add(perk.Clone());
        return copies;
    }
}
