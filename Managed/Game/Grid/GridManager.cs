using System;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// The grid in play: its layout settings, the tiles, the tile materials and
// the markers, and the display of the selected unit's options on the tiles.
// Other components reach it through the static operations, which act on the
// registered instance.
public partial class GridManager : MonoBehaviour
{
    public bool generateOnStart = false;
    public int gridType = 0;
    public int tileVariant = 0;
    public int width = 5;
    public int length = 5;
    public float tileSize = 1f;
    public float spacing = 1f;
    public float unwalkableRate = 0f;
    public bool allowDiagonal = false;

    // Per layout (hex first, then square): two obstacle types, then hover,
    // selection and target markers, then the ten tile materials.
    public List<Transform> obstaclePrefabs = new List<Transform>();
    public List<Transform> wallPrefabs = new List<Transform>();
    public List<Transform> markerPrefabs = new List<Transform>();
    public List<Material> materials = new List<Material>();
    public List<Transform> halfCoverMarkers = new List<Transform>();
    public List<Transform> fullCoverMarkers = new List<Transform>();

    [NonSerialized] public TileGrid grid;
    [NonSerialized] public Transform hoverMarker;
    [NonSerialized] public Transform selectionMarker;
    [NonSerialized] public Transform pointerMarker;
    [NonSerialized] public List<Transform> targetMarkers = new List<Transform>();
    [NonSerialized] public List<Tile> walkableTiles = new List<Tile>();
    [NonSerialized] public List<Tile> attackableTiles = new List<Tile>();
    [NonSerialized] public Tile hoveredTile;
    [NonSerialized] public Tile pendingTile;
    [NonSerialized] public List<Tile> targetTiles = new List<Tile>();
    [NonSerialized] public List<Tile> areaTiles = new List<Tile>();
    [NonSerialized] public Action<Tile> targetCallback;
    [NonSerialized] public List<Tile> deploymentTiles = new List<Tile>();

    public static GridManager instance;

    static readonly Vector3 parkingPosition = new Vector3(0f, 99999f, 0f);
    const int materialsPerLayout = 10;
    const int coverMarkersPerKind = 5;
    const int initialTargetMarkers = 10;

    public static event Action<Tile> onWalkableTileHovered;
    public static event Action onWalkableHoverEnded;
    public static event Action onHoverExited;
    public static event Action<Unit> onHostileUnitHovered;
    public static event Action onHostileHoverEnded;

    // --- Registration and settings -------------------------------------------------------

    public static GridManager GetInstance() { return instance; }

    // The static outlives its scene: a manager of an unloaded scene compares
    // equal to none and is replaced.
    public static void SetInstance(GridManager manager)
    {
        if (instance == null)
            instance = manager;
    }

    public static void FindInstance()
    {
        if (instance == null)
            instance = FindObjectOfType<GridManager>();
    }

    public static int GetGridType() { return instance.gridType; }
    public static float GetTileSize() { return instance.tileSize; }
    public static float GetSpacing() { return instance.spacing; }
    public static bool AllowDiagonal() { return instance.allowDiagonal; }
    public static TileGrid GetGrid() { return instance.grid; }

    public static Transform GetWallPrefab(int kind)
    {
        return PrefabAt(instance.wallPrefabs, kind == 1 ? 0 : 1);
    }

    public static Transform GetObstaclePrefab(int type)
    {
        int layout = instance.gridType;
        if (layout != 0 && layout != 1)
            return null;
        return PrefabAt(instance.obstaclePrefabs, layout * 2 + (type == 1 ? 1 : 0));
    }

    static Transform PrefabAt(List<Transform> prefabs, int index)
    {
        return index < prefabs.Count ? prefabs[index] : null;
    }

    public static Material GetNormalMaterial() { return MaterialOfLayout(0); }
    public static Material GetSelectedMaterial() { return MaterialOfLayout(1); }
    public static Material GetWalkableMaterial() { return MaterialOfLayout(2); }
    public static Material GetUnwalkableMaterial() { return MaterialOfLayout(3); }
    public static Material GetAttackableMaterial() { return MaterialOfLayout(4); }
    public static Material GetRangeMaterial() { return MaterialOfLayout(5); }
    public static Material GetAreaMaterial() { return MaterialOfLayout(6); }
    public static Material GetAreaHostileMaterial() { return MaterialOfLayout(7); }
    public static Material GetAreaFriendlyMaterial() { return MaterialOfLayout(8); }
    public static Material GetHiddenMaterial() { return MaterialOfLayout(9); }

    static Material MaterialOfLayout(int role)
    {
        int index = instance.gridType * materialsPerLayout + role;
        List<Material> list = instance.materials;
        return index >= 0 && index < list.Count ? list[index] : null;
    }

    public static bool IsPlayerTurn() { return FactionManager.IsPlayerTurn(); }

    // --- Grid queries --------------------------------------------------------------------

    public static int GetDistance(Tile a, Tile b, bool byPathCost)
    {
        TileGrid g = instance.grid;
        return byPathCost ? g.GetPathCost(a, b) : g.GetStepDistance(a, b);
    }

    public static List<Tile> GetTilesWithinRange(Tile tile, int range, bool openOnly, bool mark)
    {
        return instance.grid.GetTilesWithinSteps(tile, range, openOnly, mark);
    }

    // Index arithmetic over the tiles in generation order (column by column),
    // then a distance check: a point between tiles, or one that the formula
    // wraps into a neighbouring column, finds none.
    public static Tile GetTileAtPosition(Vector3 p)
    {
        if (instance == null || instance.grid == null)
            return null;
        return instance.TileAt(p);
    }

    Tile TileAt(Vector3 p)
    {
        float step = tileSize * spacing;
        int index;
        float tolerance;
        if (gridType == 0)
        {
            float cs = GridGenerator.hexColumnFactor * step;
            float rs = GridGenerator.hexRowFactor * step;
            float ox = width % 2 == 1 ? cs / 2f : 0f;
            int col = (int)Mathf.Floor((p.x + ox) / cs) + width / 2;
            float oz = col % 2 != 0 ? rs : rs / 2f;
            if (length % 2 == 1)
                oz -= rs / 2f;
            int row = (int)Mathf.Floor((p.z - oz) / rs) + length / 2;
            index = col * length + row - col / 2;
            tolerance = GridGenerator.hexRowFactor * tileSize * 0.5f;
        }
        else if (gridType == 1)
        {
            float ox = width % 2 == 1 ? step / 2f : 0f;
            float oz = length % 2 == 1 ? step / 2f : 0f;
            int col = (int)Mathf.Floor((p.x + ox) / step) + width / 2;
            int row = (int)Mathf.Floor((p.z + oz) / step) + length / 2;
            index = col * length + row;
            tolerance = 0.65f * tileSize;
        }
        else
            return null;

        if (index < 0 || index >= grid.tiles.Count)
            return null;
        Tile tile = grid.tiles[index];
        if (tile == null || Vector3.Distance(tile.GetPos(), p) > tolerance)
            return null;
        return tile;
    }

    // --- Life cycle ----------------------------------------------------------------------

    // The grid itself is not stored with the scene: either a new one is
    // generated, or the tiles the scene holds (under this object's parent,
    // where a generated grid is put) are collected in their order.
    public virtual void Init()
    {
        SetInstance(this);
        if (generateOnStart)
            GenerateGrid();
        else if (grid == null || grid.tiles.Count == 0)
            CollectSceneTiles();
        grid.SetupNeighbours();
    }

    void CollectSceneTiles()
    {
        grid = new TileGrid();
        Transform holder = transform.parent != null ? transform.parent : transform;
        grid.tiles.AddRange(holder.GetComponentsInChildren<Tile>(true));
        if (grid.tiles.Count > 0)
            grid.root = grid.tiles[0].transform.parent.gameObject;
    }

    public void GenerateGrid()
    {
        Debug.Log("Generating the grid");
        FactionManager factions = FactionManager.instance;
        if (factions == null && Application.isPlaying)
            factions = FactionManager.GetInstance();
        if (factions != null)
        {
            FactionManager.ClearAllFactions();
            FactionManager.StoreTilePositions();
        }

        if (grid != null)
            grid.Clear();
        if (gridType == 0)
            grid = GridGenerator.GenerateHexGrid(width, length, tileSize, spacing, unwalkableRate, tileVariant);
        else if (gridType == 1)
            grid = GridGenerator.GenerateSquareGrid(width, length, tileSize, spacing, unwalkableRate, tileVariant);
        else
        {
            Debug.LogWarning("Unknown grid type " + gridType + ": no grid generated");
            grid = new TileGrid();
        }

        if (grid.root != null)
            grid.root.transform.parent = transform.parent;

        if (factions != null)
        {
            FactionManager.RelinkTiles(tileSize);
            if (factions.spawnUnitsOnInit)
                FactionManager.SpawnAllFactions();
        }
    }

    void Start()
    {
        CreateIndicators();
    }

    public void CreateIndicators()
    {
        int first = gridType * 3;
        Transform hoverPrefab = PrefabAt(markerPrefabs, first);
        Transform selectionPrefab = PrefabAt(markerPrefabs, first + 1);
        Transform targetPrefab = PrefabAt(markerPrefabs, first + 2);
        hoverMarker = NewMarker(hoverPrefab);
        selectionMarker = NewMarker(selectionPrefab);
        pointerMarker = NewMarker(selectionPrefab);
        for (int i = 0; i < initialTargetMarkers && targetPrefab != null; i++)
            targetMarkers.Add(NewMarker(targetPrefab));

        if (GameControl.IsCoverEnabled())
        {
            float scale = tileSize * (gridType == 1 ? 0.8f : 0.5f);
            PrepareCoverMarkers(halfCoverMarkers, scale);
            PrepareCoverMarkers(fullCoverMarkers, scale);
            HideCoverMarkers();
        }

        ParkHoverMarker();
        ClearAllSelection();
    }

    Transform NewMarker(Transform prefab)
    {
        if (prefab == null)
            return null;
        var marker = (Transform)Instantiate(prefab, parkingPosition, Quaternion.identity);
        marker.parent = transform;
        return marker;
    }

    // The list holds one template; it becomes five copies and the template
    // leaves the list.
    void PrepareCoverMarkers(List<Transform> markers, float scale)
    {
        if (markers.Count == 0 || markers[0] == null)
        {
            markers.Clear();
            return;
        }
        Transform template = markers[0];
        for (int i = 0; i < coverMarkersPerKind; i++)
            markers.Add((Transform)Instantiate(template, template.position, template.rotation));
        markers.RemoveAt(0);
        foreach (Transform marker in markers)
        {
            marker.localScale = marker.localScale * scale;
            marker.parent = transform;
        }
    }

    // A mark left from one turn would turn the first tap of the next into
    // an attack order.
    void OnEnable()
    {
        Unit.onUnitDestroyed += OnUnitDestroyed;
        GameControl.onTurnEnded += ClearPendingTile;
    }

    void OnDisable()
    {
        Unit.onUnitDestroyed -= OnUnitDestroyed;
        GameControl.onTurnEnded -= ClearPendingTile;
    }

    // A destroyed unit's tile may open up for the selected unit's move.
    void OnUnitDestroyed(Unit unit)
    {
        Unit selected = GameControl.selectedUnit;
        if (selected == null)
            return;
        Tile t = unit.tile;
        if (t == null)
            return;
        attackableTiles.Remove(t);
        int d = GetDistance(t, selected.tile, true);
        if (d > 0 && d < selected.GetMoveRange() && selected.CanMove())
        {
            walkableTiles.Add(t);
            t.SetState(2);
        }
        else
            t.SetState(0);
    }

    // --- Selection display ---------------------------------------------------------------

    public static void OnUnitSelected(Unit u)
    {
        if (u == null)
            return;
        if ((u.turnDone || GameControl.unitLocked) && u != GameControl.actingUnit)
            return;
        u.tile.SetState(1);
        if (u.CanMove())
            ShowWalkableTiles(u);
        if (u.CanAttack())
            ShowAttackableTiles(u);
        if (instance.selectionMarker != null)
            instance.selectionMarker.position = u.tile.GetPos();
    }

    public static void ShowWalkableTiles(Unit u)
    {
        ClearWalkableTiles();
        GridManager m = instance;
        foreach (Tile t in PathFinder.GetTilesInRange(u.tile, u.GetMoveTilesByAP(), false))
        {
            if (t.unit != null)
                continue;
            m.walkableTiles.Add(t);
            t.SetState(2);
        }
        ComputeAttackableTiles(u, m.walkableTiles);
    }

    public static void ClearWalkableTiles()
    {
        GridManager m = instance;
        foreach (Tile t in m.walkableTiles)
        {
            t.SetState(0);
            t.ClearAttackableTiles();
            t.reachedCost = 0;
        }
        // A list is replaced rather than emptied, as one handed out may be
        // kept; an empty one stays, so clearing nothing makes no garbage.
        if (m.walkableTiles.Count > 0)
            m.walkableTiles = new List<Tile>();
    }

    public static void ShowAttackableTiles(Unit u)
    {
        ClearAttackableTiles();
        GridManager m = instance;
        m.attackableTiles = u.tile.ComputeAttackableTiles(u);
        if (u.gridSearchFlag)
        {
            foreach (Tile n in u.tile.GetNeighbourList(false))
                m.attackableTiles.Remove(n);
        }
        foreach (Tile t in m.attackableTiles)
            t.SetState(3);
        ShowTargetMarkers(m.attackableTiles);
    }

    public static void ClearAttackableTiles()
    {
        GridManager m = instance;
        foreach (Tile t in m.attackableTiles)
            t.SetState(0);
        if (m.attackableTiles.Count > 0)
            m.attackableTiles = new List<Tile>();
    }

    // Kept between calls (main thread only, never re-entered), so that an
    // AI plan makes no garbage beyond the tiles' result lists.
    static readonly List<Unit> s_Hostiles = new List<Unit>();
    static readonly List<Unit> s_NoFriends = new List<Unit>();
    static readonly StepDistanceTable s_AttackDistances = new StepDistanceTable();

    // The attack reach of u from each tile it could stand on.
    public static void ComputeAttackableTiles(Unit u, List<Tile> tiles)
    {
        List<Unit> hostiles = s_Hostiles;
        FactionManager.CollectHostileUnitsInTurnOrder(u.factionID, hostiles);
        bool fog = GameControl.IsFogOfWarEnabled();
        List<Unit> friends = fog ? FactionManager.GetFactionUnits(u.factionID) : s_NoFriends;
        int reach = u.GetAttackRange();
        int sight = u.GetSight();
        StepDistanceTable distances = s_AttackDistances;
        distances.Clear();

        foreach (Tile t in tiles)
        {
            // Taken on the first target only: most tiles have none.
            AttackTargetList result = null;
            foreach (Unit h in hostiles)
            {
                Tile ht = h.tile;
                if (!WithinSteps(distances, t, ht, reach))
                    continue;
                if (!fog && !GameControl.AttackIgnoresSight() && !FogOfWar.InLineOfSight(t, ht, 0f, false))
                    continue;
                if (!fog || SeenUnderFog(distances, u, t, ht, sight, friends))
                {
                    if (!u.gridSearchFlag || !t.IsNeighbour(ht))
                    {
                        if (result == null)
                            result = AttackTargetList.ForTile(t);
                        result.Add(ht);
                    }
                }
            }
            // A result list is only ever shrunk once made, so an empty one
            // the tile holds can stand for the new empty result.
            if (result == null && (t.attackableTiles == null || t.attackableTiles.Count > 0))
                result = AttackTargetList.ForTile(t);
            if (result != null)
                AttackTargetList.PutOnTile(t, result);
        }
        hostiles.Clear();
        distances.Clear();
    }

    static bool SeenUnderFog(StepDistanceTable distances, Unit u, Tile from, Tile target, int sight, List<Unit> friends)
    {
        if (FogOfWar.InLineOfSight(from, target, false) && WithinSteps(distances, from, target, sight))
            return true;
        if (u.requireLineOfSight)
            return false;
        foreach (Unit f in friends)
        {
            if (f == u)
                continue;
            if (WithinSteps(distances, f.tile, target, f.GetSight()) && FogOfWar.InLineOfSight(f.tile, target, false))
                return true;
        }
        return false;
    }

    // An unreachable tile (step distance -1) is out of every range.
    static bool WithinSteps(StepDistanceTable distances, Tile from, Tile to, int limit)
    {
        int d = distances.Get(from, to);
        return d >= 0 && d <= limit;
    }

    static readonly List<Tile> s_OneTile = new List<Tile>(1);

    public static void ComputeAttackableTilesFrom(Unit u, Tile tile)
    {
        s_OneTile.Add(tile);
        ComputeAttackableTiles(u, s_OneTile);
        s_OneTile.Clear();
    }

    public static void ClearAllSelection()
    {
        GridManager m = instance;
        Unit selected = GameControl.selectedUnit;
        Unit acting = GameControl.actingUnit;
        if (selected != null && acting != null)
            selected.tile.SetState(0);
        if (GameControl.hoveredTile != null && acting == null)
            GameControl.hoveredTile.SetState(0);
        ClearWalkableTiles();
        ClearAttackableTiles();
        if (selected != null && acting == null)
            Park(m.selectionMarker);
        Park(m.pointerMarker);
        HideTargetMarkers();
        ClearAttackPreview();
        m.ClearTargetArea();
    }

    public static void ShowTargetMarkers(List<Tile> tiles)
    {
        GridManager m = instance;
        List<Transform> markers = m.targetMarkers;
        if (markers.Count == 0)
            return;
        while (markers.Count < tiles.Count)
        {
            var marker = (Transform)Instantiate(markers[0], parkingPosition, Quaternion.identity);
            marker.parent = m.transform;
            markers.Add(marker);
        }
        for (int i = 0; i < tiles.Count; i++)
            markers[i].position = tiles[i].GetPos() + new Vector3(0f, 0.1f, 0f);
    }

    public static void HideTargetMarkers()
    {
        foreach (Transform marker in instance.targetMarkers)
            Park(marker);
    }

    public static void ShowHoverMarker(Vector3 position)
    {
        if (instance.hoverMarker != null)
            instance.hoverMarker.position = position + new Vector3(0f, 0.05f, 0f);
    }

    public static void ParkHoverMarker() { Park(instance.hoverMarker); }

    public static void MovePointerMarker(Tile tile)
    {
        if (tile != null && instance.pointerMarker != null)
            instance.pointerMarker.position = tile.GetPos();
    }

    public static void ParkPointerMarker() { Park(instance.pointerMarker); }

    static void Park(Transform marker)
    {
        if (marker != null)
            marker.position = parkingPosition;
    }

    public static void HideCoverMarkers()
    {
        foreach (Transform marker in instance.halfCoverMarkers)
            marker.gameObject.SetActive(false);
        foreach (Transform marker in instance.fullCoverMarkers)
            marker.gameObject.SetActive(false);
    }

    // --- Deployment and fog --------------------------------------------------------------

    public static void ShowDeploymentTiles(int factionID)
    {
        instance.deploymentTiles = GetDeploymentTiles(factionID);
        foreach (Tile t in instance.deploymentTiles)
            t.SetState(4);
    }

    public static void ClearDeploymentTiles()
    {
        foreach (Tile t in instance.deploymentTiles)
            t.SetState(0);
    }

    public static List<Tile> GetDeploymentTiles(int factionID)
    {
        var result = new List<Tile>();
        foreach (Tile t in instance.grid.tiles)
            if (t.deployFactionID == factionID)
                result.Add(t);
        return result;
    }

    public static int CountFreeDeploymentTiles()
    {
        int count = 0;
        foreach (Tile t in instance.deploymentTiles)
            if (t.unit == null)
                count++;
        return count;
    }

    public static void ResetFogOnGrid()
    {
        FogOfWar.ResetFog(instance.grid.tiles);
    }
}
