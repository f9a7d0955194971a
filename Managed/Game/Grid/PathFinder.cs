using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using OrvixEngine;
using Tile = Qorm.Tile;

// Searches over the tile graph: a unit's route, its cost, the tiles a move
// budget reaches, and corner cutting on square grids. Every search marks the
// tiles' nodes and resets what it touched before it returns; searches run on
// the main thread one at a time.
public class PathFinder : MonoBehaviour
{
    const string kNoStartMessage = "Path search without a start or goal tile";

    internal enum Steps
    {
        Uniform,   // one per step, over every open neighbour
        MoveCost,  // the entered tile's move cost, over free tiles and the goal
        Walkable   // as MoveCost, only walkable tiles are entered, and reachedCost is written
    }

    internal static bool HasEnds(Tile start, Tile goal)
    {
        if (start != null && goal != null)
            return true;
        Debug.Log(kNoStartMessage);
        return false;
    }

    // The running search's open list, a binary heap on the cost the search
    // orders by with the order tiles entered it breaking ties (the order a
    // list scanned front to back for its first cheapest tile would give), and
    // its closed tiles; kept between searches so that a search allocates
    // nothing but the list it returns.
    static OpenSlot[] s_Open = new OpenSlot[64];
    static int s_OpenCount;

    // A slot of the open list: the node with its key, the cost's CostBits
    // above the entry order, so that the heap compares one integer and reads
    // the array alone. A struct array also takes a node without the covariant
    // type check every store into an array of a class pays.
    struct OpenSlot
    {
        public TileNode node;
        public long key;
    }

    [StructLayout(LayoutKind.Explicit)]
    struct FloatBits
    {
        [FieldOffset(0)] public float value;
        [FieldOffset(0)] public int bits;
    }

    // An integer that orders as the cost does: the float's bits, negative
    // ones mirrored, -0 taken as 0. Costs are sums of move costs and
    // distances, never NaN.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static int CostBits(float cost)
    {
        FloatBits f = default(FloatBits);
        f.value = cost + 0f;
        int bits = f.bits;
        return bits < 0 ? bits ^ 0x7fffffff : bits;
    }

    struct ClosedSlot
    {
        public TileNode node;
    }

    static int s_Entered;
    static readonly int s_NoLimit = CostBits(float.PositiveInfinity);
    static bool s_ByCostFromStart;
    static ClosedSlot[] s_Closed = new ClosedSlot[64];
    static int s_ClosedCount;

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static void AddClosed(TileNode n)
    {
        if (s_ClosedCount == s_Closed.Length)
            System.Array.Resize(ref s_Closed, 2 * s_Closed.Length);
        s_Closed[s_ClosedCount++].node = n;
    }

    // Where a search takes a tile to stand: the position cached with its node.
    internal static Vector3 PositionOf(Tile t)
    {
        return t.neighbours != null ? t.neighbours.GetPos() : t.GetPos();
    }

    // Vector3.Distance(from, to) to the last bit, without its three calls:
    // the same roundings to float (the differences, as the vector's fields
    // hold them; the sum of squares, as the square root's argument takes it;
    // the root). Ties between equal costs hang on it. One expression over
    // references, so that the runtime keeps its steps in registers instead
    // of storing each float it would hold in a local or an argument.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public static float Distance(ref Vector3 from, ref Vector3 to)
    {
        return (float)System.Math.Sqrt((float)((float)(from.x - to.x) * (float)(from.x - to.x) +
                                               (float)(from.y - to.y) * (float)(from.y - to.y) +
                                               (float)(from.z - to.z) * (float)(from.z - to.z)));
    }

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static float OpenCost(TileNode n)
    {
        return s_ByCostFromStart ? n.costFromStart : n.totalCost;
    }

    static void SiftUp(int index)
    {
        OpenSlot[] open = s_Open;
        OpenSlot moving = open[index];
        while (index > 0)
        {
            int parent = (index - 1) >> 1;
            if (moving.key >= open[parent].key)
                break;
            open[index] = open[parent];
            open[index].node.openIndex = index;
            index = parent;
        }
        open[index] = moving;
        moving.node.openIndex = index;
    }

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static void AddOpen(TileNode n, float cost)
    {
        if (s_OpenCount == s_Open.Length)
            System.Array.Resize(ref s_Open, 2 * s_Open.Length);
        int index = s_OpenCount++;
        s_Open[index].node = n;
        s_Open[index].key = ((long)CostBits(cost) << 32) | (uint)s_Entered++;
        SiftUp(index);
    }

    // An open tile's cost went down to `cost`: it moves up the heap.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static void Lower(TileNode n, float cost)
    {
        int index = n.openIndex;
        if (index >= 0 && index < s_OpenCount && s_Open[index].node == n)
        {
            s_Open[index].key = ((long)CostBits(cost) << 32) | (s_Open[index].key & 0xffffffffL);
            SiftUp(index);
        }
    }

    internal static void OpenCostLowered(TileNode n)
    {
        Lower(n, OpenCost(n));
    }

    // The cheapest open tile, taken out; null when the list is empty or its
    // cheapest costs more than the cost whose CostBits are `limit`.
    static TileNode TakeCheapest(int limit)
    {
        OpenSlot[] open = s_Open;
        if (s_OpenCount == 0 || (int)(open[0].key >> 32) > limit)
            return null;
        TileNode top = open[0].node;
        top.openIndex = -1;
        int count = --s_OpenCount;
        OpenSlot last = open[count];
        open[count].node = null;
        if (count > 0)
        {
            int index = 0;
            while (true)
            {
                int child = 2 * index + 1;
                if (child >= count)
                    break;
                if (child + 1 < count && open[child + 1].key < open[child].key)
                    child++;
                if (open[child].key >= last.key)
                    break;
                open[index] = open[child];
                open[index].node.openIndex = index;
                index = child;
            }
            open[index] = last;
            last.node.openIndex = index;
        }
        return top;
    }

    // Tiles the last search marked, besides its goal or start.
    internal static int TouchedCount()
    {
        return s_OpenCount + s_ClosedCount;
    }

    // Clears the marks of the last search and empties its lists.
    internal static void EndSearch(Tile tile, bool clearCost)
    {
        ResetTile(tile);
        for (int i = 0; i < s_OpenCount; i++)
        {
            ClearMarks(s_Open[i].node, clearCost);
            s_Open[i].node.openIndex = -1;
            s_Open[i].node = null;
        }
        s_OpenCount = 0;
        s_Entered = 0;
        for (int i = 0; i < s_ClosedCount; i++)
        {
            ClearMarks(s_Closed[i].node, clearCost);
            s_Closed[i].node = null;
        }
        s_ClosedCount = 0;
    }

    static void ClearMarks(TileNode n, bool clearCost)
    {
        n.searchState = 0;
        n.predecessor = null;
        if (clearCost)
            n.costFromStart = 0f;
    }

    // A search cut short by an exception leaves its lists filled: their
    // marks are cleared before the next search uses the lists.
    static void ClearLeftovers()
    {
        if (s_OpenCount > 0 || s_ClosedCount > 0)
            EndSearch(s_Open[0].node != null ? s_Open[0].node.tile : s_Closed[0].node.tile, true);
    }

    // A* from start until goal is taken from the open list (returned) or the
    // list runs dry (null). Only neighbours that this search has just given a
    // cost enter the open list: a tile behind a wall or one that may not be
    // entered keeps the marks of no route and is never expanded. The caller
    // ends the search with EndSearch.
    internal static Tile Search(Tile start, Tile goal, Steps steps)
    {
        ClearLeftovers();
        s_ByCostFromStart = false;
        Vector3 goalPos = PositionOf(goal);
        bool uniform = steps == Steps.Uniform;
        bool walkableOnly = steps == Steps.Walkable;
        Tile cur = start;
        while (true)
        {
            TileNode node = cur.neighbours;
            if (walkableOnly)
                cur.reachedCost = (int)node.costFromStart;
            if ((object)cur == (object)goal)
                return cur;
            AddClosed(node);
            node.searchState = 2;
            // TileNode.Relax over the open neighbours, written out here with
            // the newly reached tiles opened as they are reached: the open
            // list orders by cost and entry order alone, so the cheapest tile
            // is the same.
            float fromStart = node.costFromStart;
            Tile[] around = node.OpenNeighbourArray();
            for (int i = 0; i < around.Length; i++)
            {
                Tile n = around[i];
                // A closed tile keeps its route whatever this one offers:
                // passed over before the tile's own fields are read.
                TileNode nn = n.neighbours;
                if ((object)nn != null && nn.searchState == 2)
                    continue;
                if (!uniform && !TileNode.IsFree(n) && (object)n != (object)goal)
                    continue;
                int state = nn.searchState;
                float g = uniform ? fromStart + 1f : fromStart + n.moveCost;
                if (state == 0)
                {
                    float h = nn.hasPosition ? Distance(ref nn.position, ref goalPos)
                                             : Vector3.Distance(nn.GetPos(), goalPos);
                    float f = g + h;
                    nn.costFromStart = g;
                    nn.costToGoal = h;
                    nn.totalCost = f;
                    nn.predecessor = cur;
                    if (walkableOnly && !n.walkable)
                        continue;
                    nn.searchState = 1;
                    AddOpen(nn, f);
                }
                else if (state == 1 && g + nn.costToGoal < nn.totalCost)
                {
                    float f = g + nn.costToGoal;
                    nn.predecessor = cur;
                    nn.costFromStart = g;
                    nn.totalCost = f;
                    Lower(nn, f);
                }
            }
            TileNode best = TakeCheapest(s_NoLimit);
            if (best == null)
                return null;
            cur = best.tile;
        }
    }

    // Tiles on the predecessor chain from `from` (included) until none. A
    // chain only runs through tiles the search touched, so a longer walk
    // means broken marks: it stops there.
    internal static int ChainLength(Tile from, int touched)
    {
        int count = 0;
        for (Tile t = from; t != null && count <= touched; t = t.neighbours.predecessor)
            count++;
        return count;
    }

    public static List<Tile> FindPath(Tile start, Tile goal)
    {
        var route = new List<Tile>();
        FindPath(start, goal, route);
        return route;
    }

    // FindPath into a list the caller keeps (cleared first).
    public static void FindPath(Tile start, Tile goal, List<Tile> route)
    {
        route.Clear();
        if (!HasEnds(start, goal))
            return;
        start.neighbours.costFromStart = 0f;
        Tile cur = Search(start, goal, Steps.Walkable);
        if (cur == null)
            cur = NearestClosedTile(goal);

        int touched = TouchedCount();
        // Room for the longest route this search could give at once: a list
        // kept for routes grows to the board's once instead of doubling.
        if (route.Capacity <= touched)
            route.Capacity = touched + 1;
        for (Tile t = cur; t != null && t != start && route.Count <= touched; )
        {
            route.Add(t);
            Tile previous = t.neighbours.predecessor;
            if (previous == t)
                break;
            t = previous;
        }
        route.Reverse();
        EndSearch(goal, true);
    }

    // No route: the route ends on the closed tile nearest the goal, taking the
    // first one that is within one and a half steps of it.
    static Tile NearestClosedTile(Tile goal)
    {
        float step = GridManager.GetTileSize() * GridManager.GetSpacing();
        Vector3 target = PositionOf(goal);
        Tile nearest = null;
        float nearestDistance = 0f;
        for (int i = 0; i < s_ClosedCount; i++)
        {
            Tile t = s_Closed[i].node.tile;
            float d = Vector3.Distance(PositionOf(t), target);
            if (nearest == null || d < nearestDistance)
            {
                nearest = t;
                nearestDistance = d;
            }
            if (nearestDistance < 1.5f * step)
                break;
        }
        return nearest;
    }

    // The move costs of the route's tiles, start and goal included, less one;
    // -1 when the goal cannot be reached.
    public static int GetPathCost(Tile start, Tile goal)
    {
        if (!HasEnds(start, goal))
            return -1;
        Tile cur = Search(start, goal, Steps.MoveCost);
        int sum = 0;
        if (cur != null)
        {
            int touched = TouchedCount();
            int count = 0;
            for (Tile t = cur; t != null && count <= touched; t = t.neighbours.predecessor, count++)
                sum += t.moveCost;
        }
        EndSearch(goal, true);
        return cur == null ? -1 : sum - 1;
    }

    // Dijkstra flood over free tiles, bounded by range: the start, then every
    // tile whose cheapest route costs at most range, cheapest first.
    public static List<Tile> GetTilesInRange(Tile start, int range, bool unused)
    {
        var result = new List<Tile>();
        GetTilesInRange(start, range, result);
        return result;
    }

    // GetTilesInRange into a list the caller keeps (cleared first).
    public static void GetTilesInRange(Tile start, int range, List<Tile> result)
    {
        result.Clear();
        if (!HasEnds(start, start))
            return;
        ClearLeftovers();
        s_ByCostFromStart = true;
        int limit = CostBits(range);
        Tile cur = start;
        start.neighbours.costFromStart = 0f;
        while (true)
        {
            result.Add(cur);
            TileNode node = cur.neighbours;
            cur.reachedCost = (int)node.costFromStart;
            node.searchState = 2;
            // The free open neighbours (GetNeighbours(true)), without a new list per tile.
            float fromStart = node.costFromStart;
            Tile[] neighbours = node.OpenNeighbourArray();
            for (int i = 0; i < neighbours.Length; i++)
            {
                Tile n = neighbours[i];
                TileNode nn = n.neighbours;
                if ((object)nn != null && nn.searchState == 2)
                    continue;
                if (!TileNode.IsFree(n))
                    continue;
                int state = nn.searchState;
                float c = fromStart + n.moveCost;
                if (state == 0)
                {
                    nn.costFromStart = c;
                    nn.predecessor = cur;
                    nn.searchState = 1;
                    AddOpen(nn, nn.costFromStart);
                }
                else if (state == 1 && c < nn.costFromStart)
                {
                    nn.predecessor = cur;
                    nn.costFromStart = c;
                    Lower(nn, nn.costFromStart);
                }
            }
            TileNode best = TakeCheapest(limit);
            if (best == null)
                break;
            cur = best.tile;
        }
        // The result's tiles are closed: they are reset like the closed list.
        ResetTiles(result, false);
        EndSearch(start, false);
    }

    // Cuts the corner of an L-shaped step when the line is free of cover and
    // both corner tiles are free.
    public static List<Tile> SmoothPath(List<Tile> path)
    {
        int i = 0;
        while (i < path.Count - 2)
        {
            Vector3 d = path[i].GetPos() - path[i + 2].GetPos();
            if (d.x * d.z != 0f && !IsLineBlocked(path[i], path[i + 2]) && CornerIsFree(path[i], path[i + 2]))
                path.RemoveAt(i + 1);
            i++;
        }
        return path;
    }

    static bool CornerIsFree(Tile a, Tile b)
    {
        TileNode node = a.neighbours;
        return node == null || (CornersAreFree(node.openNeighbours, b) && CornersAreFree(node.walledOffNeighbours, b));
    }

    static bool CornersAreFree(List<Tile> aroundA, Tile b)
    {
        foreach (Tile t in aroundA)
            if (b.IsNeighbour(t) && (!t.walkable || t.unit != null))
                return false;
        return true;
    }

    public static bool IsLineBlocked(Tile a, Tile b)
    {
        Vector3 pa = a.GetPos();
        Vector3 pb = b.GetPos();
        float dist = Vector3.Distance(pa, pb);
        Vector3 dir = (pb - pa).normalized;
        Vector3 side = new Vector3(-dir.z, 0f, dir.x).normalized;
        float w = GridManager.GetTileSize() * GridManager.GetSpacing() * 0.4f;
        int mask = (1 << LayerRegistry.GetFullCoverLayer()) | (1 << LayerRegistry.GetHalfCoverLayer());
        return Physics.Raycast(pa, dir, dist, mask) || Physics.Raycast(pa + side * w, dir, dist, mask) ||
               Physics.Raycast(pa - side * w, dir, dist, mask);
    }

    public static void ResetSearch(Tile tile, List<Tile> a, List<Tile> b)
    {
        ResetTile(tile);
        ResetTiles(a, true);
        ResetTiles(b, true);
    }

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static void ResetTile(Tile t)
    {
        t.neighbours.searchState = 0;
        t.neighbours.predecessor = null;
    }

    static void ResetTiles(List<Tile> list, bool clearCost)
    {
        for (int i = 0; i < list.Count; i++)
        {
            Tile t = list[i];
            ResetTile(t);
            if (clearCost)
                t.neighbours.costFromStart = 0f;
        }
    }

    public static List<Tile> ReverseTiles(List<Tile> list)
    {
        var result = new List<Tile>(list);
        result.Reverse();
        return result;
    }

    public static List<Vector3> ReverseVectors(List<Vector3> list)
    {
        var result = new List<Vector3>(list);
        result.Reverse();
        return result;
    }
}
