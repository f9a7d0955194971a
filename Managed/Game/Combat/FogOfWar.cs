using System.Collections.Generic;
using OrvixEngine;

// Line of sight through the full-cover layer, and what the player's (or a
// faction's) units see of the grid.
public static class FogOfWar
{
    const float kDebugRaySeconds = 1.5f;
    static readonly float[] kSides = { 1f, -1f };

    // True when something on the mask's layers lies along the ray.
    public static bool CheckObstacle(Vector3 origin, Vector3 direction, float distance, int layerMask, bool debug)
    {
        // Any hit blocks: the test query makes no hit array.
        bool blocked = Physics.Raycast(origin, direction, distance, layerMask);
        if (debug)
            Debug.DrawLine(origin, origin + direction * distance, blocked ? Color.red : Color.white, kDebugRaySeconds);
        return blocked;
    }

    public static bool InLineOfSight(Qorm.Tile a, Qorm.Tile b, bool debug)
    {
        return InLineOfSight(a, b, -1f, debug);
    }

    // A centre ray and, at the width's offset, one ray to each side: the
    // first clear one wins (with debug every ray is cast and drawn).
    public static bool InLineOfSight(Qorm.Tile a, Qorm.Tile b, float width, bool debug)
    {
        Vector3 from = a.GetPos();
        Vector3 to = b.GetPos();
        if (width < 0f)
            width = GameControl.GetSightWidth();
        float distance = Vector3.Distance(from, to);
        Vector3 direction = (to - from).normalized;
        Vector3 side = new Vector3(-direction.z, 0f, direction.x).normalized;
        float offset = GridManager.GetTileSize() * GridManager.GetSpacing() * width;
        int mask = 1 << LayerRegistry.GetFullCoverLayer();

        bool clear = false;
        if (!CheckObstacle(from, direction, distance, mask, debug))
        {
            if (!debug)
                return true;
            clear = true;
        }
        if (offset == 0f)
            return clear;
        foreach (float sign in kSides)
        {
            if (!CheckObstacle(from + side * (offset * sign), direction, distance, mask, debug))
            {
                if (!debug)
                    return true;
                clear = true;
            }
        }
        return clear;
    }

    public static bool IsVisibleToPlayer(Qorm.Tile tile)
    {
        return SeenByAny(tile, FactionManager.GetPlayerUnits());
    }

    public static bool IsVisibleToFaction(Qorm.Tile tile, int factionID)
    {
        return SeenByAny(tile, FactionManager.GetFactionUnits(factionID));
    }

    // Within a unit's sight in grid steps (a tile no route reaches is not)
    // and in its line of sight.
    static bool SeenByAny(Qorm.Tile tile, List<Qorm.Unit> units)
    {
        foreach (Qorm.Unit unit in units)
        {
            int steps = GridManager.GetDistance(tile, unit.tile, false);
            if (steps >= 0 && unit.GetSight() >= steps && InLineOfSight(tile, unit.tile, false))
                return true;
        }
        return false;
    }

    // Hides every tile (a running forced reveal keeps its tile shown), then
    // the player's units uncover what they see again.
    public static void ResetFog(List<Qorm.Tile> tiles)
    {
        if (!GameControl.IsFogOfWarEnabled())
            return;
        foreach (Qorm.Tile tile in tiles)
            tile.SetVisible(false);
        foreach (Qorm.Unit unit in FactionManager.GetPlayerUnits())
            unit.UpdateSight(true);
    }
}
