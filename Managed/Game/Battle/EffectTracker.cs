using System.Collections.Generic;
using OrvixEngine;

// Counts down the effects on tiles and units at every end of turn. Units are
// registered; the counting down and the release come with the tracker's turn
// handler.
public class EffectTracker : MonoBehaviour
{
    public List<Qorm.Tile> trackedTiles = new List<Qorm.Tile>();
    public List<Qorm.Unit> trackedUnits = new List<Qorm.Unit>();

    public static EffectTracker instance;

    void Awake()
    {
        instance = this;
    }

    public static void TrackTile(Qorm.Tile tile) { }
    public static void UntrackTileLater(Qorm.Tile tile) { }
    public static void TrackUnit(Qorm.Unit unit)
    {
        if (instance != null && !instance.trackedUnits.Contains(unit))
            instance.trackedUnits.Add(unit);
    }
    public static void UntrackUnitLater(Qorm.Unit unit) { }
}
