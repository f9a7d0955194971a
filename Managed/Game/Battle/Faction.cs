using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// One side of a battle: its units in turn order, the units it brings in
// and the tiles they deploy on, and the groups of random units it spawns.
[System.Serializable]
public class Faction
{
    public string name = "Faction";
    public List<Unit> deployList = new List<Unit>();
    public List<Tile> deployTiles = new List<Tile>();
    public List<Unit> units = new List<Unit>();
    public List<Unit> actedUnits = new List<Unit>();
    public List<UnitData> carriedData = new List<UnitData>();
    public List<SpawnGroup> spawnGroups = new List<SpawnGroup>();
    public List<int> excludedAbilityIDs = new List<int>();
    public List<Vector3> tilePositions = new List<Vector3>();
    public int factionID;
    public Color colour = Color.white;
    public bool isPlayerFaction;
    public bool loadFromData;
    public int dataSlot;
    public int selectedIndex = -1;
    public float fullEnergy = 100f;
    public float energyRegen = 20f;

    public void AddActedUnit(Unit unit)
    {
        actedUnits.Add(unit);
    }

    public bool SelectFirstAvailableUnit()
    {
        for (int i = 0; i < units.Count; i++)
        {
            if (units[i].IsOutOfActions())
                continue;
            selectedIndex = i;
            GameControl.SelectUnit(units[i]);
            return true;
        }
        return false;
    }

    // True when no unit is left to act this turn. A faction without units
    // answers so at once (the faction manager moves on to the next), and so
    // does a player faction whose every unit is stunned, once resetting its
    // units has not freed one.
    public bool SelectNextUnit(bool newTurn)
    {
        return SelectNextUnit(newTurn, true);
    }

    bool SelectNextUnit(bool newTurn, bool mayReset)
    {
        if (units.Count == 0)
            return true;

        if (!FactionManager.IsPlayerTurn())
        {
            selectedIndex += 1;
            if (selectedIndex >= units.Count)
            {
                if (newTurn)
                {
                    selectedIndex = -1;
                    return true;
                }
                selectedIndex = 0;
            }
            Unit next = units[selectedIndex];
            next.NewTurn();
            BattleHUD.ShowHoverInfo(next);
            GameControl.SelectUnit(next);
            return false;
        }

        int done = 0;
        foreach (Unit u in units)
        {
            if (u.IsStunned())
                u.turnDone = true;
            if (!u.turnDone)
            {
                if (GameControl.IsUnitAutoSelectArmed())
                    GameControl.SelectUnit(u);
                else
                    GameControl.ArmUnitAutoSelect();
                break;
            }
            if (!GameControl.IsUnitAutoSelectArmed())
            {
                GameControl.ArmUnitAutoSelect();
                break;
            }
            done++;
        }
        if (done < units.Count)
            return false;
        if (!mayReset)
            return true;

        foreach (Unit u in units)
        {
            u.NewTurn();
            u.turnDone = false;
        }
        return SelectNextUnit(newTurn, false);
    }

    public void RemoveUnit(Unit unit)
    {
        int i = units.IndexOf(unit);
        if (i < 0)
            return;
        if (selectedIndex >= i)
            selectedIndex -= 1;
        units.RemoveAt(i);
    }

    public void ResetForNewTurn()
    {
        selectedIndex = -1;
        actedUnits = new List<Unit>();
        foreach (Unit u in units)
            u.NewTurn();
        if (TurnControl.instance == null || TurnControl.GetMoveOrder() != 1)
            return;
        var shuffled = new List<Unit>();
        while (units.Count > 0)
        {
            int k = Random.Range(0, units.Count);
            shuffled.Add(units[k]);
            units.RemoveAt(k);
        }
        units = shuffled;
    }

    public void SpawnUnits()
    {
        if (units.Count > 0)
            DestroyUnits();
        foreach (SpawnGroup group in spawnGroups)
            units.AddRange(group.Spawn(factionID));
    }

    public void DestroyUnits()
    {
        foreach (Unit u in units)
            if (u != null)
                Object.DestroyImmediate(u.gameObject);
        units = new List<Unit>();
    }

    public void StoreTilePositions()
    {
        foreach (SpawnGroup group in spawnGroups)
            group.StoreTilePositions();
        tilePositions = SpawnGroup.PositionsOf(deployTiles);
    }

    public void RelinkTiles(float size)
    {
        foreach (SpawnGroup group in spawnGroups)
            group.RelinkTiles(size, factionID);
        deployTiles = SpawnGroup.TilesNear(tilePositions, size);
        foreach (Tile t in deployTiles)
            t.deployFactionID = factionID;
        tilePositions = new List<Vector3>();
    }
}

// Random units of a faction that appear on given tiles when the level starts.
[System.Serializable]
public class SpawnGroup
{
    public List<Unit> unitPrefabs = new List<Unit>();
    public List<int> prefabLimits = new List<int>();
    public List<Tile> tiles = new List<Tile>();
    public List<Vector3> tilePositions = new List<Vector3>();
    public int limitMode = 0; // 0: limit counts units, 1: it counts their cost
    public int limit = 2;

    public void StoreTilePositions()
    {
        tilePositions = PositionsOf(tiles);
    }

    public void RelinkTiles(float size, int factionID)
    {
        tiles = TilesNear(tilePositions, size);
        foreach (Tile t in tiles)
            t.spawnFactionID = factionID;
        tilePositions = new List<Vector3>();
    }

    // Per unit one draw for the prefab, then one for the tile.
    public List<Unit> Spawn(int factionID)
    {
        while (prefabLimits.Count < unitPrefabs.Count)
            prefabLimits.Add(1);

        var prefabs = new List<Unit>(unitPrefabs);
        var limits = new List<int>(prefabLimits);
        for (int i = prefabs.Count - 1; i >= 0; i--)
        {
            if (prefabs[i] != null)
                continue;
            Debug.LogWarning("A spawn group has an empty unit prefab entry " + i + "; it is skipped");
            prefabs.RemoveAt(i);
            limits.RemoveAt(i);
        }
        var free = new List<Tile>();
        foreach (Tile t in tiles)
            if (t != null && t.walkable && t.unit == null)
                free.Add(t);

        var spawned = new List<Unit>();
        Transform parent = FactionManager.GetTransform();
        float amount = 0f;
        while (amount < limit && prefabs.Count > 0 && free.Count > 0)
        {
            int m = Random.Range(0, prefabs.Count);
            int o = Random.Range(0, free.Count);
            Unit prefab = prefabs[m];
            Tile tile = free[o];
            var made = (GameObject)Object.Instantiate(prefab.gameObject);
            Unit unit = made.GetComponent<Unit>();
            unit.factionID = factionID;
            unit.tile = tile;
            tile.unit = unit;
            unit.transform.position = tile.GetPos();
            unit.transform.parent = parent;
            spawned.Add(unit);

            amount += limitMode == 1 ? prefab.cost : 1;
            limits[m] -= 1;
            if (limits[m] <= 0)
            {
                prefabs.RemoveAt(m);
                limits.RemoveAt(m);
            }
            free.RemoveAt(o);
        }
        return spawned;
    }

    public static List<Vector3> PositionsOf(List<Tile> list)
    {
        var positions = new List<Vector3>();
        foreach (Tile t in list)
            if (t != null)
                positions.Add(t.GetPos());
        return positions;
    }

    // The grid's tiles closer than half a tile to any of the positions, in
    // the order of the positions, each once.
    public static List<Tile> TilesNear(List<Vector3> positions, float size)
    {
        var found = new List<Tile>();
        TileGrid grid = GridManager.GetInstance() == null ? null : GridManager.GetGrid();
        if (grid == null)
            return found;
        foreach (Vector3 p in positions)
            foreach (Tile t in grid.tiles)
                if (Vector3.Distance(t.GetPos(), p) < size / 2f && !found.Contains(t))
                    found.Add(t);
        return found;
    }
}
