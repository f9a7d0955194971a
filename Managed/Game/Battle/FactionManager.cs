using System;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using Object = OrvixEngine.Object;
using Random = OrvixEngine.Random;

// The sides of a battle: their units made live at level start, the
// deployment phase, the turn order (faction by faction, or one queue of all
// units by turn priority), destroyed units and the end of the battle, and
// the survivors carried over to the next level.
//
// A faction's position in `factions` and its `factionID` are kept apart:
// the list shrinks when a player faction loses its last unit, so an index
// is never used as an ID (GetCurrentFactionID gives the ID of the faction
// whose turn it is).
public class FactionManager : MonoBehaviour
{
    public List<int> playerFactionIDs = new List<int>();
    public List<Faction> factions = new List<Faction>();
    public List<Unit> allUnits = new List<Unit>();
    public bool spawnUnitsOnInit = false;
    public bool alertHostiles = true;
    public int currentFactionIndex = -1;
    public int currentUnitIndex = -1;
    public int totalUnitCount = 0;
    public List<Unit> deployedUnits = new List<Unit>();
    public bool manualDeploymentPending = false;
    public int deployingFactionIndex = -1;
    public int deployingUnitIndex = 0;
    public float spawnGizmoRadius = 0.25f;
    public float deployGizmoSize = 0.35f;

    public static FactionManager instance;
    public static int sharedCounter = 5;

    public static event Action<Unit> onUnitInserted;
    public static event Action<bool> onDeploymentPhase;
    public static event Action<int> onDeploymentChanged; // the argument is always 0

    static readonly Vector3 parkedPosition = new Vector3(0f, 99999f, 0f);

    void Awake()
    {
        if (instance == null)
            instance = this;
    }

    void OnEnable()
    {
        Unit.onUnitDestroyed += OnUnitDestroyed;
    }

    void OnDisable()
    {
        Unit.onUnitDestroyed -= OnUnitDestroyed;
    }

    public static FactionManager GetInstance()
    {
        if (instance == null)
            instance = FindObjectOfType<FactionManager>();
        return instance;
    }

    public static Transform GetTransform()
    {
        FactionManager manager = GetInstance();
        return manager == null ? null : manager.transform;
    }

    static int TurnMode() { return TurnControl.instance == null ? 0 : TurnControl.instance.turnMode; }
    static int MoveOrder() { return TurnControl.instance == null ? 0 : TurnControl.instance.moveOrder; }

    // --- Level start ---------------------------------------------------------------------

    public virtual void Init()
    {
        if (instance == null)
            instance = this;
        if (spawnUnitsOnInit)
            SpawnAllFactions();

        foreach (Faction f in factions)
            foreach (Unit u in f.units)
            {
                u.InitAbilities();
                u.isAIControlled = !f.isPlayerFaction;
            }

        for (int j = 0; j < factions.Count; j++)
        {
            Faction f = factions[j];
            if (f.loadFromData)
            {
                f.deployList = new List<Unit>();
                f.carriedData = UnitDataStore.GetLoaded(f.dataSlot);
                if (f.carriedData == null)
                {
                    f.carriedData = new List<UnitData>();
                    Debug.LogWarning("No carried-over units in data slot " + f.dataSlot + " for faction " + f.name, this);
                    continue;
                }
                Debug.Log("Carried-over units loaded: " + f.carriedData.Count);
                foreach (UnitData record in f.carriedData)
                    f.deployList.Add(record.prefab);
                UnitDataStore.SetSaved(f.dataSlot, f.carriedData);
            }
            else
            {
                f.deployList.RemoveAll(u => u == null);
            }

            for (int k = 0; k < f.deployList.Count; k++)
            {
                var made = (GameObject)Object.Instantiate(f.deployList[k].gameObject, parkedPosition, Quaternion.identity);
                Unit u = made.GetComponent<Unit>();
                f.deployList[k] = u;
                u.InitAbilities();
                u.isAIControlled = !f.isPlayerFaction;
                made.transform.parent = transform;
                made.SetActive(false);
                if (f.loadFromData)
                    u.ApplyUnitData(f.carriedData[k], k);
            }

            if (f.isPlayerFaction && f.deployList.Count > 0 && !manualDeploymentPending)
            {
                if (deployingFactionIndex == -1)
                    deployingFactionIndex = j;
                manualDeploymentPending = true;
            }
        }

        if (GameControl.instance != null && GameControl.instance.enableManualDeployment)
            return;
        for (int i = 0; i < factions.Count; i++)
        {
            if (factions[i].deployList.Count == 0)
                continue;
            AutoDeployFaction(i);
            HandOverDeployedUnits(factions[i]);
        }
    }

    public static void PrepareFactions()
    {
        if (instance != null)
            instance.Prepare();
    }

    void Prepare()
    {
        bool sorted = TurnMode() != 2 && MoveOrder() != 1;
        foreach (Faction f in factions)
        {
            if (f.isPlayerFaction)
            {
                playerFactionIDs.Add(f.factionID);
                foreach (Unit u in f.units)
                    AlertHostilesNear(u);
            }
            if (sorted)
                f.units = SortByTurnPriority(f.units);
            f.ResetForNewTurn();
            totalUnitCount += f.units.Count;
        }
        if (factions.Count == playerFactionIDs.Count)
            alertHostiles = false;
        if (TurnMode() == 2)
        {
            foreach (Faction f in factions)
                allUnits.AddRange(f.units);
            allUnits = SortByTurnPriority(allUnits);
        }
    }

    // Highest turn priority first; ties keep their order, and priorities of
    // 0 or below are taken in list order. Empties the given list.
    public static List<Unit> SortByTurnPriority(List<Unit> list)
    {
        var result = new List<Unit>();
        while (list.Count > 0)
        {
            int best = 0;
            float bestPriority = 0f;
            for (int i = 0; i < list.Count; i++)
            {
                float p = list[i].GetTurnPriority();
                if (p > bestPriority)
                {
                    bestPriority = p;
                    best = i;
                }
            }
            result.Add(list[best]);
            list.RemoveAt(best);
        }
        return result;
    }

    public static void SortFactionUnits(List<int> factionIDs)
    {
        if (instance == null)
            return;
        if (TurnMode() == 2)
        {
            instance.allUnits = SortByTurnPriority(new List<Unit>(instance.allUnits));
            return;
        }
        if (MoveOrder() == 1)
            return;
        foreach (Faction f in instance.factions)
            if (factionIDs.Contains(f.factionID))
                f.units = SortByTurnPriority(f.units);
    }

    // --- Turn order ----------------------------------------------------------------------
    // A faction without units, or one in which no unit can act, has its turn
    // end at once and the next faction follows; when no faction can act the
    // round stops instead of going round without end.

    public static void NextFactionTurn()
    {
        if (instance != null)
            instance.AdvanceToNextFaction();
    }

    void AdvanceToNextFaction()
    {
        GameControl.ClearSelectedUnit();
        bool anyUnits = false;
        foreach (Faction x in factions)
            anyUnits |= x.units.Count > 0;
        for (int tried = 0; tried < factions.Count; tried++)
        {
            currentFactionIndex = (currentFactionIndex + 1) % factions.Count;
            Faction f = factions[currentFactionIndex];
            f.ResetForNewTurn();
            // An AI faction without units still takes its whole-faction turn while others
            // have units: its end is a turn end, which the rules' timers count.
            if (f.units.Count == 0 && (f.isPlayerFaction || !anyUnits || MoveOrder() != 0))
                continue;
            foreach (Unit u in f.units)
                u.hp = u.fullHP;
            if (StartFactionTurn(f))
                return;
        }
        ReportNoFactionCanAct();
    }

    // True when a unit of the faction has the turn.
    bool StartFactionTurn(Faction f)
    {
        if (f.isPlayerFaction)
        {
            CardHolder.CountDownSharedCards();
            CardHolder.RecountSharedCards();
            foreach (Unit u in f.units)
            {
                CardHolder holder = u.GetCardHolder();
                if (holder == null)
                    continue;
                holder.CountDownUnitCards();
                holder.RecountUnitCards();
            }
            return MoveOrder() == 0 ? f.SelectFirstAvailableUnit() : !f.SelectNextUnit(true);
        }

        Debug.Log(LogLine.Begin().Append("AI faction turn, units: ").AppendInt(f.units.Count));
        GameControl.DisplayMessage("Enemy turn");
        if (MoveOrder() != 0)
            return !f.SelectNextUnit(true);
        AIControl.StartFactionTurn(f);
        return true;
    }

    void ReportNoFactionCanAct()
    {
        Debug.LogWarning("No faction has a unit that can act: the turn order stops");
    }

    public static void ContinueFactionTurn()
    {
        FactionManager m = instance;
        if (m == null || m.factions.Count == 0)
            return;
        if (m.currentFactionIndex < 0 || m.currentFactionIndex >= m.factions.Count)
            m.currentFactionIndex = Mathf.Max(0, Mathf.Min(m.currentFactionIndex, m.factions.Count - 1));
        Faction f = m.factions[m.currentFactionIndex];
        bool over = MoveOrder() == 0 ? !f.SelectFirstAvailableUnit() : f.SelectNextUnit(true);
        if (over)
            m.AdvanceToNextFaction();
    }

    public static void NextFactionSimple()
    {
        FactionManager m = instance;
        if (m == null)
            return;
        for (int tried = 0; tried < m.factions.Count; tried++)
        {
            m.currentFactionIndex = (m.currentFactionIndex + 1) % m.factions.Count;
            if (!m.factions[m.currentFactionIndex].SelectNextUnit(false))
                return;
        }
        m.ReportNoFactionCanAct();
    }

    public static void NextUnitTurn()
    {
        FactionManager m = instance;
        if (m == null)
            return;
        if (m.allUnits.Count == 0)
        {
            m.ReportNoFactionCanAct();
            return;
        }
        m.currentUnitIndex = (m.currentUnitIndex + 1) % m.allUnits.Count;
        Unit u = m.allUnits[m.currentUnitIndex];
        u.NewTurn();
        m.currentFactionIndex = m.IndexOfFaction(u.factionID);
        GameControl.SelectUnit(u);
    }

    public static void MarkUnitActed(Unit unit)
    {
        if (instance == null || TurnMode() == 0)
            return;
        foreach (Faction f in instance.factions)
            if (f.factionID == unit.factionID)
                f.AddActedUnit(unit);
    }

    // --- Queries -------------------------------------------------------------------------

    int IndexOfFaction(int factionID)
    {
        return factions.FindIndex(f => f.factionID == factionID);
    }

    Faction CurrentFaction()
    {
        return currentFactionIndex >= 0 && currentFactionIndex < factions.Count ? factions[currentFactionIndex] : null;
    }

    public static bool IsPlayerTurn()
    {
        int id = GetCurrentFactionID();
        return id >= 0 && IsPlayerFaction(id);
    }

    public static bool IsPlayerFaction(int factionID)
    {
        return instance != null && instance.playerFactionIDs.Contains(factionID);
    }

    public static int GetPlayerFactionCount() { return instance == null ? 0 : instance.playerFactionIDs.Count; }

    // -1 when no faction is a player faction.
    public static int GetFirstPlayerFactionID()
    {
        return GetPlayerFactionCount() == 0 ? -1 : instance.playerFactionIDs[0];
    }

    public static List<Faction> GetFactionList() { return instance == null ? new List<Faction>() : instance.factions; }
    public static int GetFactionCount() { return instance == null ? 0 : instance.factions.Count; }
    public static int GetCurrentFactionIndex() { return instance == null ? -1 : instance.currentFactionIndex; }

    // The ID of the faction whose turn it is; -1 before the first turn.
    public static int GetCurrentFactionID()
    {
        Faction f = instance == null ? null : instance.CurrentFaction();
        return f == null ? -1 : f.factionID;
    }

    public static int GetTotalUnitCount() { return instance == null ? 0 : instance.totalUnitCount; }

    public static List<Unit> GetAllUnits()
    {
        if (instance == null)
            return new List<Unit>();
        if (TurnMode() == 2)
            return instance.allUnits;
        var all = new List<Unit>();
        foreach (Faction f in instance.factions)
            all.AddRange(f.units);
        return all;
    }

    // GetAllUnits' units of other factions than factionID, in its order, into
    // a list the caller keeps.
    public static void CollectHostileUnitsInTurnOrder(int factionID, List<Unit> into)
    {
        into.Clear();
        if (instance == null)
            return;
        if (TurnMode() == 2)
        {
            foreach (Unit other in instance.allUnits)
                if (other.factionID != factionID)
                    into.Add(other);
            return;
        }
        foreach (Faction f in instance.factions)
            foreach (Unit other in f.units)
                if (other.factionID != factionID)
                    into.Add(other);
    }

    public static int GetAllUnitsCount()
    {
        if (instance == null)
            return 0;
        if (TurnMode() == 2)
            return instance.allUnits.Count;
        int count = 0;
        foreach (Faction f in instance.factions)
            count += f.units.Count;
        return count;
    }

    public static List<Unit> GetHostileUnits(int factionID)
    {
        var hostile = new List<Unit>();
        CollectHostileUnits(factionID, hostile);
        return hostile;
    }

    // GetHostileUnits into a list the caller keeps.
    public static void CollectHostileUnits(int factionID, List<Unit> into)
    {
        into.Clear();
        if (instance != null)
            foreach (Faction f in instance.factions)
                if (f.factionID != factionID)
                    into.AddRange(f.units);
    }

    public static List<Unit> GetPlayerUnits()
    {
        var units = new List<Unit>();
        if (instance != null)
            foreach (Faction f in instance.factions)
                if (f.isPlayerFaction)
                    units.AddRange(f.units);
        return units;
    }

    public static List<Unit> GetFactionUnits(int factionID)
    {
        int i = instance == null ? -1 : instance.IndexOfFaction(factionID);
        return i < 0 ? new List<Unit>() : instance.factions[i].units;
    }

    public static Faction GetFaction(int factionID)
    {
        int i = instance == null ? -1 : instance.IndexOfFaction(factionID);
        if (i >= 0)
            return instance.factions[i];
        Debug.LogWarning("There is no faction with ID " + factionID + " in this battle");
        return null;
    }

    // --- Units joining during play, alerts ----------------------------------------------

    public static void InsertUnit(Unit unit, int factionID)
    {
        unit.factionID = factionID;
        if (instance != null)
        {
            foreach (Faction f in instance.factions)
                if (f.factionID == factionID)
                {
                    f.units.Add(unit);
                    unit.isAIControlled = !f.isPlayerFaction;
                }
            if (TurnMode() == 2)
                instance.allUnits.Add(unit);
            SortFactionUnits(new List<int> { factionID });
        }
        unit.UpdateLayerForTile(null);
        Action<Unit> handlers = onUnitInserted;
        if (handlers != null)
            handlers(unit);
    }

    // Kept between calls: a walking unit alerts at every tile it reaches.
    static readonly List<Unit> s_AlertHostiles = new List<Unit>();

    public static void AlertHostilesNear(Unit unit)
    {
        if (instance == null || !instance.alertHostiles || unit.tile == null)
            return;
        CollectHostileUnits(unit.factionID, s_AlertHostiles);
        foreach (Unit hostile in s_AlertHostiles)
        {
            if (hostile.tile == null)
                continue;
            if (GridManager.GetDistance(unit.tile, hostile.tile, false) <= hostile.GetSight())
                hostile.alerted = true;
        }
    }

    // --- Spawning and grid rebuilds ------------------------------------------------------

    public static void SpawnAllFactions()
    {
        if (instance != null)
            foreach (Faction f in instance.factions)
                f.SpawnUnits();
    }

    public static void ClearAllFactions()
    {
        if (instance != null)
            foreach (Faction f in instance.factions)
                f.DestroyUnits();
    }

    public static void StoreTilePositions()
    {
        if (instance != null)
            foreach (Faction f in instance.factions)
                f.StoreTilePositions();
    }

    public static void RelinkTiles(float tileSize)
    {
        if (instance != null)
            foreach (Faction f in instance.factions)
                f.RelinkTiles(tileSize);
    }

    // --- Destroyed units and the end of the battle ---------------------------------------

    void OnUnitDestroyed(Unit unit)
    {
        totalUnitCount -= 1;
        if (TurnMode() == 2)
        {
            int queued = allUnits.IndexOf(unit);
            if (queued >= 0)
            {
                if (queued <= currentUnitIndex)
                    currentUnitIndex -= 1;
                allUnits.RemoveAt(queued);
            }
        }

        int i = IndexOfFaction(unit.factionID);
        if (i < 0)
            return;
        Faction f = factions[i];
        f.RemoveUnit(unit);
        if (f.units.Count == 0 && f.isPlayerFaction)
        {
            factions.RemoveAt(i);
            // The faction that followed takes the removed one's place.
            if (i <= currentFactionIndex)
                currentFactionIndex -= 1;
        }
        CheckBattleOver(f.isPlayerFaction);
    }

    // A player faction that lost its last unit leaves the battle; when one
    // faction remains it has won. An AI faction stays in the list (units may
    // still join it), but once no AI faction has a unit left the first player
    // faction with units wins, except on a chunk-map level: its enemies arrive
    // with the chunks and the level ends at the exit tile.
    void CheckBattleOver(bool playerUnitDestroyed)
    {
        if (GameControl.gameState == 3)
            return;
        if (playerUnitDestroyed)
        {
            if (factions.Count == 1)
                GameControl.GameOver(factions[0].factionID);
            return;
        }
        if (IsChunkMapLevel())
            return;
        Faction winner = null;
        foreach (Faction f in factions)
        {
            if (f.units.Count == 0)
                continue;
            if (!f.isPlayerFaction)
                return;
            if (winner == null)
                winner = f;
        }
        if (winner != null)
            GameControl.GameOver(winner.factionID);
    }

    static bool IsChunkMapLevel()
    {
        return ChunkMapGenerator.instance != null || FindObjectOfType<ChunkMapGenerator>() != null;
    }

    // Survivors brought in from data go back to the store in record order;
    // units not brought in from data, and records whose unit died, do not.
    public static void SaveCarryOverUnits()
    {
        if (instance == null)
            return;
        foreach (Faction f in instance.factions)
        {
            if (!f.loadFromData)
                continue;
            List<UnitData> records = UnitDataStore.GetLoaded(f.dataSlot);
            if (records == null)
                continue;
            var saved = new List<UnitData>();
            for (int j = 0; j < records.Count; j++)
            {
                Unit u = f.units.Find(x => x.dataIndex == j);
                if (u == null)
                    continue;
                UnitData data = u.CreateUnitData();
                data.prefab = records[j].prefab;
                saved.Add(data);
                f.units.Remove(u);
            }
            UnitDataStore.SetSaved(f.dataSlot, saved);
        }
    }

    // --- Deployment ----------------------------------------------------------------------
    // Every operation does nothing without a deploying faction (none before
    // Init found a player faction to deploy, and none once deployment is over).

    Faction DeployingFaction()
    {
        return deployingFactionIndex >= 0 && deployingFactionIndex < factions.Count ? factions[deployingFactionIndex] : null;
    }

    static void RaiseDeploymentPhase(bool running)
    {
        Action<bool> handlers = onDeploymentPhase;
        if (handlers != null)
            handlers(running);
    }

    static void RaiseDeploymentChanged()
    {
        Action<int> handlers = onDeploymentChanged;
        if (handlers != null)
            handlers(0);
    }

    public static void BeginDeployment()
    {
        Faction f = instance == null ? null : instance.DeployingFaction();
        if (f == null)
            return;
        GridManager.ShowDeploymentTiles(f.factionID);
        Debug.Log("Faction " + f.name + " deploys " + f.deployList.Count + " units");
        RaiseDeploymentPhase(true);
    }

    public static bool IsManualDeploymentNeeded()
    {
        return instance != null && GameControl.instance != null && GameControl.instance.enableManualDeployment &&
               instance.manualDeploymentPending;
    }

    public static List<Unit> GetDeployList()
    {
        Faction f = instance == null ? null : instance.DeployingFaction();
        return f == null ? new List<Unit>() : f.deployList;
    }

    public static int GetDeployingFactionIndex() { return instance == null ? -1 : instance.deployingFactionIndex; }
    public static int GetDeployingUnitIndex() { return instance == null ? -1 : instance.deployingUnitIndex; }

    public static void NextDeployUnit()
    {
        int count = GetDeployList().Count;
        if (count == 0)
            instance.deployingUnitIndex = 0;
        else
            instance.deployingUnitIndex = (instance.deployingUnitIndex + 1) % count;
    }

    public static void PreviousDeployUnit()
    {
        int count = GetDeployList().Count;
        if (count == 0)
            instance.deployingUnitIndex = 0;
        else if (--instance.deployingUnitIndex < 0)
            instance.deployingUnitIndex = count - 1;
    }

    public static void DeployUnitAt(Tile tile)
    {
        FactionManager m = instance;
        Faction f = m == null ? null : m.DeployingFaction();
        if (f == null || tile.deployFactionID != f.factionID || f.deployList.Count == 0 || tile.unit != null)
            return;
        int index = Mathf.Max(0, Mathf.Min(m.deployingUnitIndex, f.deployList.Count - 1));
        Unit unit = f.deployList[index];
        m.deployedUnits.Add(unit);
        PlaceOnTile(unit, tile);
        f.deployList.RemoveAt(index);
        if (f.deployList.Count == 0)
            m.deployingUnitIndex = 0;
        else if (m.deployingUnitIndex >= f.deployList.Count)
            m.deployingUnitIndex -= 1;
        Debug.Log("Unit " + unit.name + " deployed on " + tile.Describe());
        RaiseDeploymentChanged();
    }

    public static void UndeployUnit(Unit unit)
    {
        FactionManager m = instance;
        Faction f = m == null ? null : m.DeployingFaction();
        if (f == null || !m.deployedUnits.Remove(unit))
            return;
        Debug.Log("Unit " + unit.name + " taken back from " + (unit.tile != null ? unit.tile.Describe() : "no tile"));
        if (unit.tile != null)
            unit.tile.unit = null;
        unit.tile = null;
        unit.gameObject.SetActive(false);
        if (m.deployingUnitIndex != 0)
            f.deployList.Insert(Mathf.Min(m.deployingUnitIndex - 1, f.deployList.Count), unit);
        else
            f.deployList.Add(unit);
        RaiseDeploymentChanged();
    }

    static void PlaceOnTile(Unit unit, Tile tile)
    {
        tile.unit = unit;
        unit.tile = tile;
        unit.transform.position = tile.GetPos();
        unit.gameObject.SetActive(true);
    }

    public static bool IsDeploymentDone()
    {
        Faction f = instance == null ? null : instance.DeployingFaction();
        return f == null || f.deployList.Count == 0 || GridManager.CountFreeDeploymentTiles() == 0;
    }

    public static void EndDeployment()
    {
        FactionManager m = instance;
        Faction deploying = m == null ? null : m.DeployingFaction();
        if (deploying == null || !IsDeploymentDone())
            return;

        m.HandOverDeployedUnits(deploying);
        m.deployingUnitIndex = -1;
        GridManager.ClearDeploymentTiles();

        for (int i = m.deployingFactionIndex + 1; i < m.factions.Count; i++)
        {
            Faction f = m.factions[i];
            if (f.deployList.Count == 0)
                continue;
            if (f.isPlayerFaction)
            {
                m.deployingFactionIndex = i;
                m.deployingUnitIndex = 0;
                break;
            }
            m.AutoDeployFaction(i);
            m.HandOverDeployedUnits(f);
        }

        if (m.deployingUnitIndex == -1)
        {
            m.deployingFactionIndex = -1;
            GameControl.StartGame();
            RaiseDeploymentPhase(false);
        }
        else
        {
            GridManager.ShowDeploymentTiles(m.DeployingFaction().factionID);
            RaiseDeploymentPhase(true);
        }
    }

    void HandOverDeployedUnits(Faction f)
    {
        foreach (Unit u in deployedUnits)
        {
            u.factionID = f.factionID;
            f.units.Add(u);
        }
        deployedUnits = new List<Unit>();
    }

    // -1 places the deploying faction's units.
    public static void AutoDeploy(int factionIndex)
    {
        if (instance != null)
            instance.AutoDeployFaction(factionIndex);
    }

    public static void AutoDeploy()
    {
        AutoDeploy(-1);
    }

    // Units of the deployment list go to random free deployment tiles of the
    // faction, in list order; those left over for lack of tiles stay waiting.
    void AutoDeployFaction(int factionIndex)
    {
        if (factionIndex == -1)
            factionIndex = deployingFactionIndex;
        if (factionIndex < 0 || factionIndex >= factions.Count)
            return;
        if (GridManager.GetInstance() == null)
        {
            Debug.LogError("Units cannot be deployed without a grid manager");
            return;
        }
        Faction f = factions[factionIndex];
        bool hide = GameControl.instance != null && GameControl.instance.enableFogOfWar && !f.isPlayerFaction;
        List<Tile> tiles = GridManager.GetDeploymentTiles(f.factionID);
        tiles.RemoveAll(t => !t.walkable || t.unit != null || t.obstacle != null);

        int placed = 0;
        foreach (Unit u in f.deployList)
        {
            if (tiles.Count == 0)
                break;
            int k = Random.Range(0, tiles.Count);
            Tile tile = tiles[k];
            tiles.RemoveAt(k);
            PlaceOnTile(u, tile);
            deployedUnits.Add(u);
            if (hide && !tile.visible)
            {
                int layer = LayerRegistry.GetHiddenUnitLayer();
                u.gameObject.layer = layer;
                Utility.SetLayerRecursively(u.transform, layer);
            }
            u.factionID = f.factionID;
            placed++;
        }
        f.deployList.RemoveRange(0, placed);
    }

    // --- Editor markers ------------------------------------------------------------------

    // Spawn tiles as spheres and deployment tiles as crosses in each
    // faction's colour, for the editor; a player draws no gizmos.
    void OnDrawGizmos()
    {
        foreach (Faction f in factions)
        {
            if (f == null)
                continue;
            Gizmos.color = f.colour;
            foreach (SpawnGroup group in f.spawnGroups)
            {
                if (group == null)
                    continue;
                foreach (Tile tile in group.tiles)
                    if (tile != null)
                        Gizmos.DrawSphere(tile.transform.position, spawnGizmoRadius);
            }
            float s = deployGizmoSize;
            foreach (Tile tile in f.deployTiles)
            {
                if (tile == null)
                    continue;
                Vector3 p = tile.transform.position;
                Gizmos.DrawLine(p + new Vector3(s, 0f, s), p + new Vector3(-s, 0f, -s));
                Gizmos.DrawLine(p + new Vector3(-s, 0f, s), p + new Vector3(s, 0f, -s));
            }
        }
    }
}
