using System.Collections.Generic;
using OrvixEngine;

// Line of sight and the player's view of the grid. The fog reset is in
// place; the sight tests answer "not seen" until the sight rules come.
public static class FogOfWar
{
    public static bool CheckObstacle(Vector3 origin, Vector3 direction, float distance, int layerMask, bool debug)
    {
        return false;
    }

    public static bool InLineOfSight(Qorm.Tile a, Qorm.Tile b, bool debug)
    {
        return InLineOfSight(a, b, -1f, debug);
    }

    public static bool InLineOfSight(Qorm.Tile a, Qorm.Tile b, float width, bool debug)
    {
        return false;
    }

    public static bool IsVisibleToPlayer(Qorm.Tile tile) { return false; }
    public static bool IsVisibleToFaction(Qorm.Tile tile, int factionID) { return false; }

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
