using System.Collections.Generic;

// The record of one unit carried over to the next level.
public class UnitData
{
    public int level = 1;
}

// The units a level hands on to the next, by data slot; static so that it
// outlives the scene that filled it.
public static class UnitDataStore
{
    public static List<List<UnitData>> savedLists = new List<List<UnitData>>();

    public static bool HasSaved() { return savedLists.Count > 0; }
    public static void ClearSaved() { savedLists = new List<List<UnitData>>(); }
}
