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

    // A* from start until goal is taken from the open list (returned) or the
    // list runs dry (null). Only neighbours that this search has just given a
    // cost enter the open list: a tile behind a wall or one that may not be
    // entered keeps the marks of no route and is never expanded.
    internal static Tile Search(Tile start, Tile goal, List<Tile> open, List<Tile> closed, Steps steps)
    {
        var reached = new List<Tile>();
        Tile cur = start;
        while (true)
        {
            if (steps == Steps.Walkable)
                cur.reachedCost = (int)cur.neighbours.costFromStart;
            if (cur == goal)
                return cur;
            closed.Add(cur);
            TileNode node = cur.neighbours;
            node.searchState = 2;
            reached.Clear();
            if (steps == Steps.Uniform)
                node.RelaxNeighboursUniform(goal, reached);
            else
                node.RelaxNeighbours(goal, reached);
            foreach (Tile n in reached)
            {
                if (steps == Steps.Walkable && !n.walkable)
                    continue;
                n.neighbours.searchState = 1;
                open.Add(n);
            }
            int best = CheapestOpen(open, float.PositiveInfinity, false);
            if (best < 0)
                return null;
            cur = open[best];
            open.RemoveAt(best);
        }
    }

    // Index of the open tile with the smallest f (or, by g, the smallest g
    // not above limit); the first wins ties. -1 when none qualifies.
    static int CheapestOpen(List<Tile> open, float limit, bool byCostFromStart)
    {
        int best = -1;
        float bestCost = 0f;
        for (int i = 0; i < open.Count; i++)
        {
            TileNode n = open[i].neighbours;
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
        var open = new List<Tile>();
        var closed = new List<Tile>();
        start.neighbours.costFromStart = 0f;
        Tile cur = Search(start, goal, open, closed, Steps.Walkable);
        if (cur == null)
            cur = NearestClosedTile(closed, goal);

        int touched = open.Count + closed.Count;
        for (Tile t = cur; t != null && t != start && route.Count <= touched; )
        {
            route.Add(t);
            Tile previous = t.neighbours.predecessor;
            if (previous == t)
                break;
            t = previous;
        }
        route = ReverseTiles(route);
        ResetSearch(goal, open, closed);
        return route;
    }

    // No route: the route ends on the closed tile nearest the goal, taking the
    // first one that is within one and a half steps of it.
    static Tile NearestClosedTile(List<Tile> closed, Tile goal)
    {
        float step = GridManager.GetTileSize() * GridManager.GetSpacing();
        Vector3 target = goal.GetPos();
        Tile nearest = null;
        float nearestDistance = 0f;
        foreach (Tile t in closed)
        {
            float d = Vector3.Distance(t.GetPos(), target);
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
        var open = new List<Tile>();
        var closed = new List<Tile>();
        Tile cur = Search(start, goal, open, closed, Steps.MoveCost);
        int sum = 0;
        if (cur != null)
        {
            int touched = open.Count + closed.Count;
            int count = 0;
            for (Tile t = cur; t != null && count <= touched; t = t.neighbours.predecessor, count++)
                sum += t.moveCost;
        }
        ResetSearch(goal, open, closed);
        return cur == null ? -1 : sum - 1;
    }

    // Dijkstra flood over free tiles, bounded by range: the start, then every
    // tile whose cheapest route costs at most range, cheapest first.
    public static List<Tile> GetTilesInRange(Tile start, int range, bool unused)
    {
        var result = new List<Tile>();
        if (!HasEnds(start, start))
            return result;
        var open = new List<Tile>();
        Tile cur = start;
        start.neighbours.costFromStart = 0f;
        while (cur != null)
        {
            result.Add(cur);
            TileNode node = cur.neighbours;
            cur.reachedCost = (int)node.costFromStart;
            node.searchState = 2;
            // The free open neighbours (GetNeighbours(true)), without a new list per tile.
            foreach (Tile n in node.openNeighbours)
            {
                if (!n.walkable || n.unit != null)
                    continue;
                TileNode nn = n.neighbours;
                float c = node.costFromStart + n.moveCost;
                if (nn.searchState == 0)
                {
                    nn.costFromStart = c;
                    nn.predecessor = cur;
                    nn.searchState = 1;
                    open.Add(n);
                }
                else if (nn.searchState == 1 && c < nn.costFromStart)
                {
                    nn.predecessor = cur;
                    nn.costFromStart = c;
                }
            }
            int best = CheapestOpen(open, range, true);
            if (best < 0)
            {
                cur = null;
            }
            else
            {
                cur = open[best];
                open.RemoveAt(best);
            }
        }
        ResetRangeSearch(start, result, open);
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

    public static void ResetRangeSearch(Tile tile, List<Tile> a, List<Tile> b)
    {
        ResetTile(tile);
        ResetTiles(a, false);
        ResetTiles(b, false);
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
