using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// The centre of a map chunk: how many enemies the chunk may bring.
public class ChunkAnchor : MonoBehaviour
{
    public int minEnemies = 0;
    public int maxEnemies = 0;
}

// Grows a level's hexagonal map chunk by chunk while it is played: the rim
// tile a player unit is sent to gets up to two new chunks beside it, turned
// by a random number of 60-degree steps, linked to the map and stocked with
// enemies. It also places the first three player units and keeps the level
// number, which survives scene loads.
public class ChunkMapGenerator : MonoBehaviour
{
    public string finalChunkName = "Plains";
    [System.NonSerialized] public List<Transform> chunkQueue = new List<Transform>();
    [System.NonSerialized] public Transform currentChunk;
    [System.NonSerialized] public List<Transform> enemyPrefabs;
    public float sideTolerance = 0.3f;
    public float rowStep;
    public float columnStep;
    public int chunkCount = 30;
    public bool initialPlacementDone = false;
    public bool specialEnemySpawned = false;
    [System.NonSerialized] public bool levelStarted;

    public static ChunkMapGenerator instance;
    public static int levelNumber = 1;
    public static float chunkRotationStep = -60f;
    public static int enemyFactionId = 0;

    public const string startTag = "StartTile";
    public const string decorationTag = "Decoration";
    public const string tileNameMarker = "Tile";
    public const string finalChunkPrefix = "FinalChunks/";
    public const string finalChunkSuffix = "Exit";
    const int specialEnemyIndex = 3;

    void Awake()
    {
        if (instance == null)
            instance = this;
        else if (instance != this)
        {
            Debug.Log("A second chunk map generator removes itself: " + gameObject.GetInstanceID());
            Destroy(gameObject);
        }
    }

    void Start()
    {
        if (!initialPlacementDone)
            gameObject.SendMessage("OnLevelWasLoaded", Application.loadedLevel, SendMessageOptions.RequireReceiver);
        foreach (Faction f in FactionManager.GetFactionList())
            if (!FactionManager.IsPlayerFaction(f.factionID))
                enemyFactionId = f.factionID;
    }

    void OnEnable()
    {
        GameControl.onLevelCleared += OnLevelCleared;
        GameControl.onGameRestarted += OnGameRestarted;
    }

    void OnDisable()
    {
        GameControl.onLevelCleared -= OnLevelCleared;
        GameControl.onGameRestarted -= OnGameRestarted;
    }

    // The level starts once per generator: the engine may start the scene's
    // behaviours before it sends the level-loaded message, and a second
    // start would refill the queue and leave the placement undone.
    void OnLevelWasLoaded(int level)
    {
        if (levelStarted)
            return;
        levelStarted = true;
        initialPlacementDone = false;
        chunkQueue = new List<Transform>();
        SetLevelPlan(LevelContent.GetChunkCount(levelNumber), LevelContent.GetThemeName(levelNumber));
        GameObject[] chunkSet = LevelContent.GetChunkSet(levelNumber);
        instance.enemyPrefabs = LevelContent.GetEnemyPrefabs(levelNumber);
        FillChunkQueue(finalChunkName, chunkSet);
        ComputeSteps();
        PlaceStartingUnits(finalChunkName);
    }

    public void ComputeSteps()
    {
        float tileSize = GridManager.instance != null ? GridManager.instance.tileSize : 1f;
        float spacing = GridManager.instance != null ? GridManager.instance.spacing : 1f;
        columnStep = GridGenerator.hexColumnFactor * tileSize * spacing / 1.5f;
        rowStep = columnStep * Mathf.Sin(1.0471976f);
    }

    public void SetLevelPlan(int count, string finalName)
    {
        chunkCount = count;
        finalChunkName = finalName;
    }

    public void FillChunkQueue(string finalName, GameObject[] chunkSet)
    {
        var usable = new List<GameObject>();
        if (chunkSet != null)
            foreach (GameObject go in chunkSet)
                if (go != null)
                    usable.Add(go);
        for (int i = 0; i < chunkCount - 1; i++)
        {
            if (usable.Count == 0)
            {
                Debug.LogError("The level has no map chunks to draw from");
                break;
            }
            chunkQueue.Add(usable[Random.Range(0, usable.Count)].transform);
        }
        var final = Resources.Load(finalChunkPrefix + finalName + finalChunkSuffix) as GameObject;
        if (final != null)
            chunkQueue.Add(final.transform);
        else
            Debug.LogError("The final map chunk " + finalChunkPrefix + finalName + finalChunkSuffix + " is not in the resources");
    }

    // The first three player units go round the start tile: unit 1 on its
    // neighbour of edge direction 1, units 0 and 2 beside that one.
    public void PlaceStartingUnits(string finalName)
    {
        GameObject startObject = GameObject.FindGameObjectWithTag(startTag);
        Tile start = startObject != null ? startObject.GetComponent<Tile>() : null;
        if (start == null)
        {
            Debug.LogError("The level has no start tile: no units are placed and no chunks grow");
            return;
        }
        // With manual deployment the squad is still waiting: the player
        // places it on the level's deployment tiles, and only the map grows here.
        List<Unit> units = FactionManager.GetPlayerUnits();
        if (units.Count < 3 && !FactionManager.IsManualDeploymentNeeded())
            Debug.LogWarning("The level starts with " + units.Count + " player units of three: the missing places stay empty");
        foreach (Tile n in start.GetNeighbourList(true))
        {
            if (n.edgeDirection != 1)
                continue;
            ExpandMap(n);
            PutUnit(units, 1, n);
            foreach (Tile m in n.GetNeighbourList(true))
            {
                if (m.edgeDirection == 5)
                    PutUnit(units, 0, m);
                else if (m.edgeDirection == 3)
                    PutUnit(units, 2, m);
            }
            initialPlacementDone = true;
        }
    }

    static void PutUnit(List<Unit> units, int index, Tile t)
    {
        if (index >= units.Count || units[index] == null)
            return;
        Unit u = units[index];
        if (u.tile != null)
            u.tile.unit = null;
        u.tile = t;
        t.unit = u;
        u.transform.position = t.transform.position;
    }

    public static void ExpandAt(Tile tile)
    {
        if (instance != null)
            instance.ExpandMap(tile);
    }

    public Vector3 SideAOffset(Tile tile)
    {
        Vector3 v = Quaternion.FromEulerDegrees(0f, -60f * (tile.edgeDirection - 1) - 90f, 0f) * new Vector3(1f, 0f, 0f);
        return v * rowStep * 4f + new Vector3(0f, -0.002f, 0f);
    }

    public Vector3 SideBOffset(Tile tile)
    {
        Vector3 v = Quaternion.FromEulerDegrees(0f, -60f * (tile.edgeDirection - 1), 0f) * new Vector3(1f, 0f, 0f);
        return v * columnStep * 3f + new Vector3(0f, -0.002f, 0f);
    }

    Transform TakeChunk()
    {
        currentChunk = chunkQueue[0];
        chunkQueue.RemoveAt(0);
        return currentChunk;
    }

    Transform PlaceChunk(Transform prefab, Vector3 at, int steps)
    {
        return (Transform)Instantiate(prefab, at, Quaternion.FromEulerDegrees(0f, steps * chunkRotationStep, 0f));
    }

    static void WidenCamera(Vector3 v)
    {
        if (CameraControl.instance == null)
            return;
        if (v.x > 0f)
            CameraControl.ExtendLimitsMax(true, false);
        else
            CameraControl.ExtendLimitsMin(true, false);
        if (v.z > 0f)
            CameraControl.ExtendLimitsMax(false, true);
        else
            CameraControl.ExtendLimitsMin(false, true);
    }

    public void ExpandMap(Tile tile)
    {
        Vector3 a = SideAOffset(tile);
        Vector3 b = SideBOffset(tile);
        Vector3 p = tile.GetPos();
        int rA = Random.Range(0, 5);
        int rB = Random.Range(0, 5);
        if (chunkQueue.Count == 0)
            return;
        // A side whose place already holds tiles (a starting board laid out
        // otherwise than the chunks) is closed rather than built over.
        if ((tile.closedSides & 1) == 0 && IsPlaceTaken(p + a))
            CloseSides(tile, true, false);
        if ((tile.closedSides & 2) == 0 && IsPlaceTaken(p + b))
            CloseSides(tile, false, true);
        Transform chunkA = null;
        Transform chunkB = null;
        switch (tile.closedSides)
        {
            case 0:
                chunkA = PlaceChunk(TakeChunk(), p + a, rA);
                WidenCamera(a);
                if (chunkQueue.Count > 0)
                {
                    chunkB = PlaceChunk(TakeChunk(), p + b, rB);
                    WidenCamera(b);
                }
                break;
            case 1:
                WidenCamera(b);
                chunkB = PlaceChunk(TakeChunk(), p + b, rB);
                break;
            case 2:
                chunkA = PlaceChunk(TakeChunk(), p + a, rA);
                WidenCamera(a);
                break;
        }
        float linkDistance = 2f * columnStep + sideTolerance;
        if (chunkA != null)
            TakeIn(chunkA, tile, linkDistance, rA);
        if (chunkB != null)
            TakeIn(chunkB, tile, linkDistance, rB);
        if (chunkA != null)
            Destroy(chunkA.gameObject);
        if (chunkB != null)
            Destroy(chunkB.gameObject);
    }

    // True when a tile of the map lies within a link of the place's centre:
    // a free place of a chunk has its nearest tiles two steps away.
    public bool IsPlaceTaken(Vector3 centre)
    {
        GridManager manager = GridManager.instance;
        if (manager == null || manager.grid == null)
            return false;
        float reach = 2f * columnStep + sideTolerance;
        foreach (Tile t in manager.grid.tiles)
            if (t != null && Vector3.Distance(t.GetPos(), centre) <= reach)
                return true;
        return false;
    }

    void TakeIn(Transform chunk, Tile from, float linkDistance, int steps)
    {
        var newTiles = new List<Tile>();
        AddChunkTiles(chunk, GridManager.instance, newTiles, linkDistance, steps);
        StitchNewTiles(from, newTiles, linkDistance);
    }

    static Transform DecorationContainer()
    {
        GameObject holder = GameObject.FindGameObjectWithTag(decorationTag);
        return holder != null ? holder.transform : null;
    }

    // An edge direction turned by whole 60-degree steps, kept in 1..6.
    public static int TurnEdgeDirection(int direction, int steps)
    {
        int e = direction + steps;
        if (e > 6)
            e = e % 7 + 1;
        return e;
    }

    public void AddChunkTiles(Transform chunk, GridManager grid, List<Tile> newTiles, float linkDistance, int steps)
    {
        int k = 0;
        if (chunk.childCount > 0)
        {
            Tile first = chunk.GetChild(0).GetComponent<Tile>();
            var anchor = first != null ? first.chunkAnchor as ChunkAnchor : null;
            if (anchor != null)
                k = Random.Range(anchor.minEnemies, anchor.maxEnemies + 1);
        }
        Transform decoration = DecorationContainer();
        var chunkTiles = new List<Tile>();
        for (int i = chunk.childCount - 1; i >= 0; i--)
        {
            Transform c = chunk.GetChild(i);
            Tile t = c.name.Contains(tileNameMarker) ? c.GetComponent<Tile>() : null;
            if (t == null)
            {
                c.parent = decoration;
                continue;
            }
            chunkTiles.Add(t);
            t.edgeDirection = t.name == startTag ? 0 : TurnEdgeDirection(t.edgeDirection, steps);
            if (initialPlacementDone && i - 1 == k && t.walkable && k > 0)
            {
                k -= 1;
                SpawnEnemy(t);
            }
            t.ApplyTerrainPreset();
        }
        foreach (Tile s in chunkTiles)
        {
            s.neighbours = new TileNode(s);
            foreach (Tile other in chunkTiles)
                if (!other.Equals(s) && Vector3.Distance(other.transform.position, s.transform.position) <= linkDistance)
                    s.neighbours.openNeighbours.Add(other);
            if (grid != null && grid.grid != null)
                grid.grid.tiles.Add(s);
            newTiles.Add(s);
            if (s.neighbours.openNeighbours.Count == 6)
                s.closedSides = 3;
        }
    }

    bool MatchesSide(Tile n, Tile q, Vector3 side)
    {
        Vector3 parentPos = n.transform.parent != null ? n.transform.parent.position : n.transform.position;
        return Vector3.Distance(parentPos - q.GetPos(), side) <= sideTolerance;
    }

    bool AnchorOnSide(Tile q, Tile n, Vector3 side)
    {
        Vector3 anchor = q.chunkAnchor != null ? q.chunkAnchor.transform.position : q.GetPos();
        return Vector3.Distance(anchor - n.GetPos(), side) <= sideTolerance;
    }

    public void StitchNewTiles(Tile start, List<Tile> newTiles, float linkDistance)
    {
        var frontier = new List<Tile>();
        var visited = new List<Tile>();
        Tile q = start;
        while (q != null)
        {
            visited.Add(q);
            if (q.neighbours == null)
                q.neighbours = new TileNode(q);
            q.neighbours.searchState = 2;
            List<Tile> nq = q.GetNeighbourList(false);
            Vector3 a = SideAOffset(q);
            Vector3 b = SideBOffset(q);
            bool fa = false;
            bool fb = false;
            foreach (Tile n in newTiles)
            {
                if (Vector3.Distance(n.GetPos(), q.GetPos()) > linkDistance || nq.Contains(n))
                    continue;
                List<Tile> back = n.GetNeighbourList(false);
                back.Add(q);
                n.neighbours.openNeighbours = back;
                nq.Add(n);
                if (MatchesSide(n, q, a))
                {
                    fa = true;
                    CloseSides(n, AnchorOnSide(q, n, SideAOffset(n)), AnchorOnSide(q, n, SideBOffset(n)));
                }
                if (MatchesSide(n, q, b))
                {
                    fb = true;
                    CloseSides(n, AnchorOnSide(q, n, SideAOffset(n)), AnchorOnSide(q, n, SideBOffset(n)));
                }
            }
            CloseSides(q, fa, fb);
            if (fa || fb)
                foreach (Tile t in q.GetNeighbourList(false))
                    if (t.neighbours != null && t.neighbours.searchState != 2 && t.closedSides != 3)
                        frontier.Add(t);
            q.neighbours.openNeighbours = nq;
            q = null;
            if (frontier.Count > 0)
            {
                q = frontier[0];
                frontier.RemoveAt(0);
            }
        }
        Transform decoration = DecorationContainer();
        foreach (Tile t in newTiles)
            t.transform.parent = decoration;
        PathFinder.ResetSearch(start, frontier, visited);
    }

    public void CloseSides(Tile tile, bool a, bool b)
    {
        tile.closedSides = tile.closedSides | (a ? 1 : 0) | (b ? 2 : 0);
    }

    // The special enemy (index 3) appears once at a time: while it lives a
    // draw of it is replaced by a draw among the others.
    public int DrawEnemyIndex()
    {
        int i = Random.Range(0, enemyPrefabs.Count);
        if (specialEnemySpawned)
        {
            if (i == specialEnemyIndex)
                i = Random.Range(0, enemyPrefabs.Count - 1);
        }
        else if (i == specialEnemyIndex)
        {
            specialEnemySpawned = true;
        }
        return i;
    }

    public Unit SpawnEnemy(Tile tile)
    {
        if (enemyPrefabs == null || enemyPrefabs.Count == 0)
        {
            Debug.LogWarning("The level has no enemy prefabs: tile " + tile.name + " stays empty");
            return null;
        }
        Transform prefab = enemyPrefabs[DrawEnemyIndex()];
        if (prefab == null)
        {
            Debug.LogWarning("An enemy prefab of the level is missing: tile " + tile.name + " stays empty");
            return null;
        }
        var copy = (Transform)Instantiate(prefab, tile.GetPos(), Quaternion.FromEulerDegrees(0f, 180f, 0f));
        Unit u = copy.GetComponent<Unit>();
        if (u == null)
        {
            Debug.LogWarning("The enemy prefab " + prefab.name + " is not a unit");
            return null;
        }
        u.tile = tile;
        tile.unit = u;
        u.damageMin = Random.Range(u.damageMin, u.damageMax + 1f);
        FactionManager.InsertUnit(u, enemyFactionId);
        return u;
    }

    public static void OnLevelCleared()
    {
        levelNumber += 1;
    }

    public static void OnGameRestarted()
    {
        levelNumber = 1;
    }

    public static void ResetSpecialEnemy()
    {
        instance.specialEnemySpawned = false;
    }
}
