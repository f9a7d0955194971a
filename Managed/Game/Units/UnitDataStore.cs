using System.Collections.Generic;
using OrvixEngine;

// The units a level brings in and hands on, one list per data slot; static
// so that it outlives the scene that filled it.
public static class UnitDataStore
{
    public static List<List<UnitData>> loadedLists = new List<List<UnitData>>();
    public static List<List<UnitData>> savedLists = new List<List<UnitData>>();

    public static void ClearLoaded() { loadedLists = new List<List<UnitData>>(); }

    public static void SetLoaded(int slot, List<UnitData> list)
    {
        if (list != null)
            list.RemoveAll(d => d == null || d.prefab == null);
        StoreAt(loadedLists, slot, list);
    }

    public static List<UnitData> GetLoaded(int slot) { return At(loadedLists, slot); }

    public static bool HasSaved() { return savedLists.Count > 0; }
    public static void ClearSaved() { savedLists = new List<List<UnitData>>(); }
    public static void SetSaved(int slot, List<UnitData> list) { StoreAt(savedLists, slot, list); }
    public static List<UnitData> GetSaved(int slot) { return At(savedLists, slot); }

    static List<UnitData> At(List<List<UnitData>> lists, int slot)
    {
        return slot < 0 || slot >= lists.Count ? null : lists[slot];
    }

    // Slots below the given one that do not exist yet stay empty (none).
    static void StoreAt(List<List<UnitData>> lists, int slot, List<UnitData> list)
    {
        if (slot < 0)
        {
            Debug.LogWarning("Carried-over units not stored: no data slot " + slot);
            return;
        }
        while (lists.Count < slot)
            lists.Add(null);
        if (slot == lists.Count)
            lists.Add(list);
        else
            lists[slot] = list;
    }
}
