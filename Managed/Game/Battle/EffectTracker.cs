using System.Collections.Generic;
using OrvixEngine;

// Counts down the effects on tiles and units at every end of turn. Not in
// play yet: tracking requests are accepted and ignored.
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
    public static void TrackUnit(Qorm.Unit unit) { }
    public static void UntrackUnitLater(Qorm.Unit unit) { }
}
