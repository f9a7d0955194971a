using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Globalization;
using OrvixEngine;
using Tile = Qorm.Tile;

// One per tile: its neighbours, split into open ones and ones behind a wall,
// and the marks of the path searches (cleared by the search that set them).
public class TileNode
{
    public Tile tile;
    // The path searches walk a copy of this list (OpenNeighbourArray): it is
    // taken again when the list is replaced or changes length, or after the
    // edits below. An edit that swaps entries in place goes through those or
    // replaces the list.
    public List<Tile> openNeighbours;
    public List<Tile> walledOffNeighbours;
    public Tile predecessor;
    public int searchState; // 0 untouched, 1 open, 2 closed
    public float costFromStart;
    public float costToGoal;
    public float totalCost;
    // The tile's position when the graph was linked (the neighbours were
    // found from it): the searches read it instead of the engine's transform.
    public Vector3 position;
    public bool hasPosition;
    // Where the node stands in the running search's open list (-1 outside it).
    internal int openIndex = -1;
    // The copy of openNeighbours the searches walk, and the list and length
    // it was taken from (null when it is to be taken again).
    Tile[] openCopy;
    List<Tile> openCopyOf;
    int openCopyCount;

    // Unique for the life of the process, in creation order (main thread
    // only): the index of the node's slot in the step tables' flat arrays.
    static int s_NodeCount;
    internal static int NodeCount { get { return s_NodeCount; } }
    internal readonly int id;

    public TileNode(Tile tile)
    {
        id = s_NodeCount++;
        this.tile = tile;
        openNeighbours = new List<Tile>();
        walledOffNeighbours = new List<Tile>();
    }

    // Walkable with no unit on it. The plain reference test first: the
    // engine's null test (a destroyed unit counts as none) runs only when a
    // unit is set, which keeps the searches' inner loops cheap.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    internal static bool IsFree(Tile t)
    {
        return t.walkable && ((object)t.unit == null || t.unit == null);
    }

    public void CachePosition()
    {
        position = tile.GetPos();
        hasPosition = true;
    }

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public Vector3 GetPos()
    {
        return hasPosition ? position : tile.GetPos();
    }

    public void SetOpenNeighbours(List<Tile> list)
    {
        openNeighbours = list;
        openCopyOf = null;
    }

    // openNeighbours as an array, for the searches' inner loops: reading the
    // list costs a call per neighbour.
    internal Tile[] OpenNeighbourArray()
    {
        List<Tile> list = openNeighbours;
        int count = list.Count;
        if ((object)list != (object)openCopyOf || count != openCopyCount)
        {
            if (openCopy == null || openCopy.Length != count)
                openCopy = new Tile[count];
            list.CopyTo(openCopy);
            openCopyOf = list;
            openCopyCount = count;
        }
        return openCopy;
    }

    public bool IsWalledOff(Tile other)
    {
        return walledOffNeighbours.Contains(other);
    }

    public void WallOff(Tile other)
    {
        if (openNeighbours.Remove(other))
            walledOffNeighbours.Add(other);
        openCopyOf = null;
    }

    public void Unwall(Tile other)
    {
        if (walledOffNeighbours.Contains(other))
        {
            openNeighbours.Add(other);
            walledOffNeighbours.Remove(other);
        }
        openCopyOf = null;
    }

    // Whether GetNeighbours(false) holds the tile, without making the list.
    public bool HasNeighbour(Tile other)
    {
        return openNeighbours.Contains(other) || walledOffNeighbours.Contains(other);
    }

    public List<Tile> GetNeighbours(bool openOnly)
    {
        var result = new List<Tile>(openNeighbours.Count + walledOffNeighbours.Count);
        if (openOnly)
        {
            foreach (Tile t in openNeighbours)
                if (t.walkable && t.unit == null)
                    result.Add(t);
            return result;
        }
        result.AddRange(openNeighbours);
        result.AddRange(walledOffNeighbours);
        return result;
    }

    public void RelaxNeighbours(Tile goal)
    {
        RelaxNeighbours(goal, null);
    }

    public void RelaxNeighboursUniform(Tile goal)
    {
        RelaxNeighboursUniform(goal, null);
    }

    // Steps onto free tiles (or the goal) at the tiles' move costs. Tiles
    // reached here for the first time are appended to `reached`.
    public void RelaxNeighbours(Tile goal, List<Tile> reached)
    {
        Vector3 goalPos = PathFinder.PositionOf(goal);
        for (int i = 0; i < openNeighbours.Count; i++)
        {
            Tile t = openNeighbours[i];
            if (IsFree(t) || (object)t == (object)goal)
                if (Relax(t, t.moveCost, goalPos) && reached != null)
                    reached.Add(t);
        }
    }

    // One step costs 1, and every open neighbour may be stepped onto.
    public void RelaxNeighboursUniform(Tile goal, List<Tile> reached)
    {
        Vector3 goalPos = PathFinder.PositionOf(goal);
        for (int i = 0; i < openNeighbours.Count; i++)
            if (Relax(openNeighbours[i], 1f, goalPos) && reached != null)
                reached.Add(openNeighbours[i]);
    }

    // Offers t a route through this tile at stepCost; true when t was
    // untouched until now (an open tile whose cost went down stays open).
    internal bool Relax(Tile t, float stepCost, Vector3 goalPos)
    {
        TileNode n = t.neighbours;
        float g = costFromStart + stepCost;
        if (n.searchState == 0)
        {
            n.costFromStart = g;
            n.costToGoal = Vector3.Distance(n.GetPos(), goalPos);
            n.UpdateTotalCost();
            n.predecessor = tile;
            return true;
        }
        if (n.searchState == 1 && g + n.costToGoal < n.totalCost)
        {
            n.predecessor = tile;
            n.costFromStart = g;
            n.UpdateTotalCost();
            PathFinder.OpenCostLowered(n);
        }
        return false;
    }

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public void UpdateTotalCost()
    {
        totalCost = costFromStart + costToGoal;
    }
}

// The battle grid as a graph: the tile list in creation order (column by
// column) and the searches that need the whole grid. The layout (type, rows,
// tile size, spacing, diagonals) is the grid manager's.
public class TileGrid
{
    public GameObject root;
    public List<Tile> tiles;

    public TileGrid()
    {
        tiles = new List<Tile>();
    }

    // Two side neighbours are one step apart; anything within 1.1 steps is a
    // neighbour (a hex step is the row distance).
    static float NeighbourReach()
    {
        float reach = GridManager.GetTileSize() * GridManager.GetSpacing() * 1.1f;
        return GridManager.GetGridType() == 0 ? GridGenerator.hexRowFactor * reach : reach;
    }

    static int RowCount()
    {
        return GridManager.GetInstance().length;
    }

    public void SetupNeighbours()
    {
        foreach (Tile t in tiles)
            t.CacheTransform();

        int L = RowCount();
        float reach = NeighbourReach();
        bool hex = GridManager.GetGridType() == 0;
        bool diagonal = !hex && GridManager.AllowDiagonal();
        int[] sides = hex ? new int[] { 1, L, L - 1, -1, -L, -L + 1 } : new int[] { 1, L, -1, -L };
        int[] corners = { 1 + L, 1 - L, -1 + L, -1 - L };
        for (int i = 0; i < tiles.Count; i++)
        {
            Tile t = tiles[i];
            t.neighbours = new TileNode(t);
            t.neighbours.CachePosition();
            var found = new List<Tile>();
            AddWithinReach(found, i, sides, reach);
            if (diagonal)
                AddWithinReach(found, i, corners, 1.5f * reach);
            t.neighbours.SetOpenNeighbours(found);
        }

        foreach (Tile t in tiles)
            t.LinkWalls();

        if (GameControl.IsCoverEnabled())
            foreach (Tile t in tiles)
                CoverSystem.BuildCoverList(t);
    }

    // The index neighbours that wrap round a column end or fall outside the
    // hex pattern are rejected by their distance.
    void AddWithinReach(List<Tile> found, int i, int[] offsets, float reach)
    {
        Vector3 p = tiles[i].GetPos();
        foreach (int offset in offsets)
        {
            int j = i + offset;
            if (j >= 0 && j < tiles.Count && Vector3.Distance(p, tiles[j].GetPos()) <= reach)
                found.Add(tiles[j]);
        }
    }

    public Tile GetNeighbourInDirection(Tile tile, float angle)
    {
        int i = tiles.IndexOf(tile);
        int L = RowCount();
        int offset;
        if (GridManager.GetGridType() == 0)
        {
            if (angle == 90f) offset = 1;
            else if (angle == 150f) offset = -(L - 1);
            else if (angle == 210f) offset = -L;
            else if (angle == 270f) offset = -1;
            else if (angle == 330f) offset = L - 1;
            else if (angle == 30f) offset = L;
            else return null;
            if (angle == 150f)
                Debug.Log((i + offset).ToString(CultureInfo.InvariantCulture));
        }
        else
        {
            if (angle == 90f) offset = 1;
            else if (angle == 180f) offset = -L;
            else if (angle == 270f) offset = -1;
            else if (angle == 0f) offset = L;
            else return null;
        }
        int j = i + offset;
        if (i < 0 || j < 0 || j >= tiles.Count)
            return null;
        return Vector3.Distance(tile.GetPos(), tiles[j].GetPos()) <= NeighbourReach() ? tiles[j] : null;
    }

    // Breadth-first, ring by ring: the tiles 1 to `steps` steps away.
    public List<Tile> GetTilesWithinSteps(Tile origin, int steps, bool openOnly, bool mark)
    {
        var result = new List<Tile>();
        var inResult = new HashSet<Tile>();
        var ring = new List<Tile>();
        var inRing = new HashSet<Tile>();
        foreach (Tile t in origin.GetNeighbourList(openOnly))
            if (inRing.Add(t))
                ring.Add(t);

        for (int k = 1; k <= steps; k++)
        {
            var next = new List<Tile>();
            var inNext = new HashSet<Tile>();
            foreach (Tile t in ring)
                foreach (Tile n in t.GetNeighbourList(openOnly))
                    if (!inResult.Contains(n) && !inRing.Contains(n) && inNext.Add(n))
                        next.Add(n);
            foreach (Tile t in ring)
            {
                if (t == origin || !inResult.Add(t))
                    continue;
                result.Add(t);
                if (mark)
                    t.reachedCost = k;
            }
            ring = next;
            inRing = inNext;
        }
        return result;
    }

    // The number of steps of a shortest route (walls block, units do not), or -1.
    public int GetStepDistance(Tile from, Tile to)
    {
        if (!PathFinder.HasEnds(from, to))
            return -1;
        Tile reached = PathFinder.Search(from, to, PathFinder.Steps.Uniform);
        int result = reached == null ? -1 : PathFinder.ChainLength(to, PathFinder.TouchedCount()) - 1;
        PathFinder.EndSearch(to, true);
        return result;
    }

    public int GetPathCost(Tile from, Tile to)
    {
        return PathFinder.GetPathCost(from, to);
    }

    public void Clear()
    {
        if (root != null)
            Object.DestroyImmediate(root);
        tiles = new List<Tile>();
    }
}
