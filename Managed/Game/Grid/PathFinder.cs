using System.Collections.Generic;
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

    // The running search's open list (in the order tiles entered it) and
    // closed tiles, kept between searches so that a search allocates nothing
    // but the list it returns.
    static TileNode[] s_Open = new TileNode[64];
    static int s_OpenCount;
    static readonly List<Tile> s_Closed = new List<Tile>();
    static readonly List<Tile> s_Reached = new List<Tile>();

    // Where a search takes a tile to stand: the position cached with its node.
    internal static Vector3 PositionOf(Tile t)
    {
        return t.neighbours != null ? t.neighbours.GetPos() : t.GetPos();
    }

    static void AddOpen(TileNode n)
    {
        if (s_OpenCount == s_Open.Length)
            System.Array.Resize(ref s_Open, 2 * s_Open.Length);
        s_Open[s_OpenCount++] = n;
    }

    // Takes the entry at index out of the open list, keeping the others' order.
    static TileNode TakeOpen(int index)
    {
        TileNode n = s_Open[index];
        s_OpenCount--;
        if (index < s_OpenCount)
            System.Array.Copy(s_Open, index + 1, s_Open, index, s_OpenCount - index);
        s_Open[s_OpenCount] = null;
        return n;
    }

    // Tiles the last search marked, besides its goal or start.
    internal static int TouchedCount()
    {
        return s_OpenCount + s_Closed.Count;
    }

    // Clears the marks of the last search and empties its lists.
    internal static void EndSearch(Tile tile, bool clearCost)
    {
        ResetTile(tile);
        for (int i = 0; i < s_OpenCount; i++)
        {
            TileNode n = s_Open[i];
            ResetTile(n.tile);
            if (clearCost)
                n.costFromStart = 0f;
            s_Open[i] = null;
        }
        s_OpenCount = 0;
        ResetTiles(s_Closed, clearCost);
        s_Closed.Clear();
    }

    // A search cut short by an exception leaves its lists filled: their
    // marks are cleared before the next search uses the lists.
    static void ClearLeftovers()
    {
        if (s_OpenCount > 0 || s_Closed.Count > 0)
            EndSearch(s_Open[0] != null ? s_Open[0].tile : s_Closed[0], true);
    }

    // A* from start until goal is taken from the open list (returned) or the
    // list runs dry (null). Only neighbours that this search has just given a
    // cost enter the open list: a tile behind a wall or one that may not be
    // entered keeps the marks of no route and is never expanded. The caller
    // ends the search with EndSearch.
    internal static Tile Search(Tile start, Tile goal, Steps steps)
    {
        ClearLeftovers();
        List<Tile> reached = s_Reached;
        Tile cur = start;
        while (true)
        {
            if (steps == Steps.Walkable)
                cur.reachedCost = (int)cur.neighbours.costFromStart;
            if (cur == goal)
                return cur;
            s_Closed.Add(cur);
            TileNode node = cur.neighbours;
            node.searchState = 2;
            reached.Clear();
            if (steps == Steps.Uniform)
                node.RelaxNeighboursUniform(goal, reached);
            else
                node.RelaxNeighbours(goal, reached);
            for (int i = 0; i < reached.Count; i++)
            {
                Tile n = reached[i];
                if (steps == Steps.Walkable && !n.walkable)
                    continue;
                n.neighbours.searchState = 1;
                AddOpen(n.neighbours);
            }
            reached.Clear();
            int best = CheapestOpen(float.PositiveInfinity, false);
            if (best < 0)
                return null;
            cur = TakeOpen(best).tile;
        }
    }

    // Index of the open tile with the smallest f (or, by g, the smallest g
    // not above limit); the first wins ties. -1 when none qualifies.
    static int CheapestOpen(float limit, bool byCostFromStart)
    {
        int best = -1;
        float bestCost = 0f;
        TileNode[] open = s_Open;
        for (int i = 0; i < s_OpenCount; i++)
        {
            TileNode n = open[i];
            float cost = byCostFromStart ? n.costFromStart : n.totalCost;
            if (cost > limit)
                continue;
            if (best < 0 || cost < bestCost)
            {
                best = i;
                bestCost = cost;
            }
        }
        return best;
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
        if (!HasEnds(start, goal))
            return route;
        start.neighbours.costFromStart = 0f;
        Tile cur = Search(start, goal, Steps.Walkable);
        if (cur == null)
            cur = NearestClosedTile(s_Closed, goal);

        int touched = TouchedCount();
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
        return route;
    }

    // No route: the route ends on the closed tile nearest the goal, taking the
    // first one that is within one and a half steps of it.
    static Tile NearestClosedTile(List<Tile> closed, Tile goal)
    {
        float step = GridManager.GetTileSize() * GridManager.GetSpacing();
        Vector3 target = PositionOf(goal);
        Tile nearest = null;
        float nearestDistance = 0f;
        for (int i = 0; i < closed.Count; i++)
        {
            Tile t = closed[i];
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
        if (!HasEnds(start, start))
            return result;
        ClearLeftovers();
        Tile cur = start;
        start.neighbours.costFromStart = 0f;
        while (cur != null)
        {
            result.Add(cur);
            TileNode node = cur.neighbours;
            cur.reachedCost = (int)node.costFromStart;
            node.searchState = 2;
            // The free open neighbours (GetNeighbours(true)), without a new list per tile.
            List<Tile> neighbours = node.openNeighbours;
            for (int i = 0; i < neighbours.Count; i++)
            {
                Tile n = neighbours[i];
                if (!n.walkable || n.unit != null)
                    continue;
                TileNode nn = n.neighbours;
                float c = node.costFromStart + n.moveCost;
                if (nn.searchState == 0)
                {
                    nn.costFromStart = c;
                    nn.predecessor = cur;
                    nn.searchState = 1;
                    AddOpen(nn);
                }
                else if (nn.searchState == 1 && c < nn.costFromStart)
                {
                    nn.predecessor = cur;
                    nn.costFromStart = c;
                }
            }
            int best = CheapestOpen(range, true);
            cur = best < 0 ? null : TakeOpen(best).tile;
        }
        // The result's tiles are closed: they are reset like the closed list.
        ResetTiles(result, false);
        EndSearch(start, false);
        return result;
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
        List<Tile> other = b.GetNeighbourList(false);
        foreach (Tile t in a.GetNeighbourList(false))
            if (other.Contains(t) && (!t.walkable || t.unit != null))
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

    static void ResetTile(Tile t)
    {
        t.neighbours.searchState = 0;
        t.neighbours.predecessor = null;
    }

    static void ResetTiles(List<Tile> list, bool clearCost)
    {
        foreach (Tile t in list)
        {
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
