using System.Collections.Generic;
using OrvixEngine;

// The list of every unit prefab of the game.
public class UnitCatalogue : MonoBehaviour
{
    public List<Qorm.Unit> units = new List<Qorm.Unit>();

    public const string resourcePath = "UnitCatalogue";

    public static UnitCatalogue Load() { return CatalogueResource.Load<UnitCatalogue>(resourcePath, true); }

    // The catalogue's own list: callers must not change it.
    public static List<Qorm.Unit> GetList()
    {
        UnitCatalogue catalogue = CatalogueResource.Load<UnitCatalogue>(resourcePath, false);
        return catalogue == null || catalogue.units == null ? new List<Qorm.Unit>() : catalogue.units;
    }
}
