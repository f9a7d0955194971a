using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

// Counts down the effects on tiles and units at every end of turn. Holders
// ask to be dropped when nothing is left; the drop waits a frame so that the
// lists never change while they are walked, and is called off when the
// holder has received a new effect by then.
public class EffectTracker : MonoBehaviour
{
    public List<Qorm.Tile> trackedTiles = new List<Qorm.Tile>();
    public List<Qorm.Unit> trackedUnits = new List<Qorm.Unit>();

    public static EffectTracker instance;

    void Awake()
    {
        instance = this;
    }

    void OnEnable()
    {
        GameControl.onTurnEnded += TurnEnded;
    }

    void OnDisable()
    {
        GameControl.onTurnEnded -= TurnEnded;
    }

    void TurnEnded()
    {
        OnTurnEnded();
    }

    public static void TrackTile(Qorm.Tile tile)
    {
        if (instance != null && tile != null && !instance.trackedTiles.Contains(tile))
            instance.trackedTiles.Add(tile);
    }

    public static void UntrackTileLater(Qorm.Tile tile)
    {
        if (instance != null)
            instance.StartCoroutine(instance.UntrackTileNextFrame(tile));
    }

    public static void TrackUnit(Qorm.Unit unit)
    {
        if (instance != null && unit != null && !instance.trackedUnits.Contains(unit))
            instance.trackedUnits.Add(unit);
    }

    public static void UntrackUnitLater(Qorm.Unit unit)
    {
        if (instance != null)
            instance.StartCoroutine(instance.UntrackUnitNextFrame(unit));
    }

    IEnumerator UntrackTileNextFrame(Qorm.Tile tile)
    {
        yield return null;
        if (tile == null || tile.effects.Count == 0)
            trackedTiles.Remove(tile);
    }

    IEnumerator UntrackUnitNextFrame(Qorm.Unit unit)
    {
        yield return null;
        if (unit == null || (unit.stunCounter == 0 && unit.silenceCounter == 0 && unit.effects.Count == 0))
            trackedUnits.Remove(unit);
    }

    // Holders destroyed while tracked are dropped, not walked. Registering
    // during the walk appends, and the new entry is visited in the same walk.
    public static void OnTurnEnded()
    {
        EffectTracker t = instance;
        if (t == null)
            return;
        t.trackedTiles.RemoveAll(tile => tile == null);
        t.trackedUnits.RemoveAll(unit => unit == null || unit.IsDestroyed());

        for (int i = 0; i < t.trackedTiles.Count; i++)
            if (t.trackedTiles[i] != null)
                t.trackedTiles[i].ProcessEffects();

        var changed = new List<int>();
        for (int i = 0; i < t.trackedUnits.Count; i++)
        {
            Qorm.Unit unit = t.trackedUnits[i];
            if (unit != null && !unit.IsDestroyed() && unit.ProcessEffects())
                changed.Add(unit.factionID);
        }
        if (changed.Count > 0)
            FactionManager.SortFactionUnits(changed);
    }
}
