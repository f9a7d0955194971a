using System.Collections.Generic;
using OrvixEngine;

// Loads an authored catalogue: the component on a prefab in the resources.
public static class CatalogueResource
{
    public static T Load<T>(string path, bool logMissing) where T : Component
    {
        var holder = Resources.Load(path) as GameObject;
        T catalogue = holder == null ? null : holder.GetComponent<T>();
        if (catalogue == null && logMissing)
            Debug.LogWarning("The catalogue " + typeof(T).Name + " is not in the resources: " + path);
        return catalogue;
    }
}

// The master records of every faction ability. Pools take copies.
public class FactionAbilityCatalogue : MonoBehaviour
{
    public List<FactionAbility> abilities = new List<FactionAbility>();

    public const string resourcePath = "FactionAbilityCatalogue";

    public static FactionAbilityCatalogue Load() { return CatalogueResource.Load<FactionAbilityCatalogue>(resourcePath, true); }

    // The catalogue's own list: callers must not change it.
    public static List<FactionAbility> GetList()
    {
        FactionAbilityCatalogue catalogue = CatalogueResource.Load<FactionAbilityCatalogue>(resourcePath, false);
        return catalogue == null || catalogue.abilities == null ? new List<FactionAbility>() : catalogue.abilities;
    }

    public static List<FactionAbility> GetCopies()
    {
        var copies = new List<FactionAbility>();
        foreach (FactionAbility ability in GetList())
            copies.Add(ability.Clone(true));
        return copies;
    }
}

// The master records of every unit ability. Units take copies.
public class UnitAbilityCatalogue : MonoBehaviour
{
    public List<UnitAbility> abilities = new List<UnitAbility>();

    public const string resourcePath = "UnitAbilityCatalogue";

    public static UnitAbilityCatalogue Load() { return CatalogueResource.Load<UnitAbilityCatalogue>(resourcePath, true); }

    // The catalogue's own list: callers must not change it.
    public static List<UnitAbility> GetList()
    {
        UnitAbilityCatalogue catalogue = CatalogueResource.Load<UnitAbilityCatalogue>(resourcePath, false);
        return catalogue == null || catalogue.abilities == null ? new List<UnitAbility>() : catalogue.abilities;
    }

    public static List<UnitAbility> GetCopies()
    {
        var copies = new List<UnitAbility>();
        foreach (UnitAbility ability in GetList())
            copies.Add(ability.Clone(true));
        return copies;
    }
}
