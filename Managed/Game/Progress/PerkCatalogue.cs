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
