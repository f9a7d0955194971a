using System.Collections.Generic;
using OrvixEngine;
using Tile = Qorm.Tile;

// Step distances as TileGrid.GetStepDistance gives them, for one pass over a
// board whose walls stay as they are meanwhile (an AI plan, the attack reach
// of the tiles a unit may move to): one breadth-first flood per start tile
// instead of one search per start and goal.
//
// The step search is an A* over the open neighbours, steered by the straight
// line to the goal. When no step is longer than one unit, that estimate
// never exceeds the steps left, so the search ends on a shortest route: the
// flood's answer. With longer steps it may end on a longer one, but only once
// the estimate overshoots by a whole step somewhere; a flood whose steps
// overshoot by less than half a step over its farthest distance is still
// exact. Everything else (longer steps, search marks left on the board, a
// tile without a node, a missing tile) is answered by the search itself.
//
// Answers live in flat arrays indexed by the tiles' node ids, each entry
// valid while its stamp equals the current fill's or pass's: a plan floods
// the whole board once per start tile, and keyed lookups (the engine
// object's equality and hash on every probe) cost most of the plan.
public class StepDistanceTable
{
    // The per-start answers; `answers` false where the search answers.
    sealed class Flood
    {
        public bool answers;
        public int mark;
        public int[] steps = new int[0];
        public int[] stamps = new int[0];

        public bool Has(int id)
        {
            return id < stamps.Length && stamps[id] == mark;
        }
    }

    const float kOvershootLimit = 0.5f;

    // Per start tile's node id: its flood this pass.
    Flood[] floods = new Flood[0];
    int[] floodStamps = new int[0];
    // Per node id: the longest open step from the tile, this pass.
    float[] longestSteps = new float[0];
    int[] longestStamps = new int[0];
    // The current pass (entries of earlier ones are stale) and the last fill's mark.
    int pass = 1;
    int lastMark;
    // The flood's queue: each node enters once a fill, so it never holds
    // more than the nodes made so far. Its entries are structs: storing into
    // an array of a class type checks the element's type on every store.
    struct Queued
    {
        public Tile tile;
    }
    Queued[] queue = new Queued[0];
    // What Clear keeps for the next pass, so that a table kept by its user
    // makes no garbage once its floods have grown.
    readonly List<Flood> used = new List<Flood>();
    readonly List<Flood> spareFloods = new List<Flood>();

    // Forgets every answer, for a new pass over a board that may have changed.
    public void Clear()
    {
        foreach (Flood flood in used)
        {
            flood.answers = false;
            spareFloods.Add(flood);
        }
        used.Clear();
        pass++;
    }

    // Room for every node made so far in the arrays indexed by node id.
    static void Reserve<T>(ref T[] values, ref int[] stamps)
    {
        int count = TileNode.NodeCount;
        if (stamps.Length >= count)
            return;
        int size = Mathf.Max(count, stamps.Length * 2);
        System.Array.Resize(ref values, size);
        System.Array.Resize(ref stamps, size);
    }

    public int Get(Tile from, Tile to)
    {
        if (from == null || to == null)
            return GridManager.GetDistance(from, to, false);
        Flood flood = FloodFrom(from);
        if (flood != null && flood.answers)
        {
            TileNode goal = to.neighbours;
            if ((object)goal != null && flood.Has(goal.id))
                return flood.steps[goal.id];
            // Out of reach: the search would only reset the goal's marks.
            if (goal != null && goal.searchState == 0 && goal.predecessor == null)
                return -1;
        }
        return GridManager.GetDistance(from, to, false);
    }

    // Whether the answers from this tile come from its flood.
    public bool FloodAnswers(Tile from)
    {
        if (from == null)
            return false;
        Flood flood = FloodFrom(from);
        return flood != null && flood.answers;
    }

    // Null for a tile without a node: the search answers for it.
    Flood FloodFrom(Tile from)
    {
        TileNode node = from.neighbours;
        if ((object)node == null)
            return null;
        Reserve(ref floods, ref floodStamps);
        int id = node.id;
        if (floodStamps[id] == pass)
            return floods[id];
        Flood flood;
        int last = spareFloods.Count - 1;
        if (last < 0)
            flood = new Flood();
        else
        {
            flood = spareFloods[last];
            spareFloods.RemoveAt(last);
        }
        flood.answers = Fill(from, flood);
        floods[id] = flood;
        floodStamps[id] = pass;
        used.Add(flood);
        return flood;
    }

    // Breadth first over the open neighbours; false when a tile met keeps
    // search marks or has no node, or the steps are too long for the flood
    // to stand for the search.
    bool Fill(Tile from, Flood flood)
    {
        Reserve(ref flood.steps, ref flood.stamps);
        int mark = ++lastMark;
        flood.mark = mark;
        int[] steps = flood.steps;
        int[] stamps = flood.stamps;
        int fromId = from.neighbours.id;
        steps[fromId] = 0;
        stamps[fromId] = mark;
        if (queue.Length < TileNode.NodeCount)
            queue = new Queued[Mathf.Max(TileNode.NodeCount, queue.Length * 2)];
        Queued[] queued = queue;
        queued[0].tile = from;
        int count = 1;
        // Every flood of a pass reads each tile's longest step; after the
        // first, the answer is an array read, so it is looked up here.
        Reserve(ref longestSteps, ref longestStamps);
        float longest = 0f;
        int farthest = 0;
        for (int i = 0; i < count; i++)
        {
            Tile t = queued[i].tile;
            TileNode node = t.neighbours;
            // The engine's null test only for a tile that is there: most have no predecessor.
            if (node.searchState != 0 || ((object)node.predecessor != null && node.predecessor != null))
                return false;
            int d = steps[node.id];
            farthest = d;
            float step = longestStamps[node.id] == pass ? longestSteps[node.id] : MeasureLongestStep(t, node);
            longest = longest > step ? longest : step;
            Tile[] open = node.OpenNeighbourArray();
            for (int k = 0; k < open.Length; k++)
            {
                Tile n = open[k];
                // A neighbour without a node fails the flood once it is
                // taken from the queue, as every queued tile is.
                if ((object)n == null || (object)n.neighbours == null)
                    return false;
                int id = n.neighbours.id;
                if (stamps[id] != mark)
                {
                    steps[id] = d + 1;
                    stamps[id] = mark;
                    queued[count++].tile = n;
                }
            }
        }
        return !(longest > 1f && (longest - 1f) * farthest >= kOvershootLimit);
    }

    // The longest open step from the tile, stored for the pass; Fill has
    // reserved the arrays and looked for a stored answer. Steps are measured
    // as the step search measures them, between the positions it takes the
    // tiles to stand at.
    float MeasureLongestStep(Tile t, TileNode node)
    {
        float longest = 0f;
        Vector3 p = PathFinder.PositionOf(t);
        Tile[] open = node.OpenNeighbourArray();
        for (int k = 0; k < open.Length; k++)
        {
            Tile n = open[k];
            if ((object)n == null)
                continue;
            Vector3 q = PathFinder.PositionOf(n);
            float distance = PathFinder.Distance(ref p, ref q);
            longest = longest > distance ? longest : distance;
        }
        longestSteps[node.id] = longest;
        longestStamps[node.id] = pass;
        return longest;
    }
}
