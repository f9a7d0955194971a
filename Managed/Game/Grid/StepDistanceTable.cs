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
public class StepDistanceTable
{
    // The per-start answers; `steps` null where the search answers.
    sealed class Flood
    {
        public Dictionary<Tile, int> steps;
    }

    const float kOvershootLimit = 0.5f;

    readonly Dictionary<Tile, Flood> floods = new Dictionary<Tile, Flood>();
    readonly Dictionary<Tile, float> longestSteps = new Dictionary<Tile, float>();
    readonly Dictionary<Tile, Vector3> positions = new Dictionary<Tile, Vector3>();
    readonly List<Tile> queue = new List<Tile>();
    // What Clear keeps for the next pass, so that a table kept by its user
    // makes no garbage once its floods have grown.
    readonly List<Flood> used = new List<Flood>();
    readonly List<Flood> spareFloods = new List<Flood>();
    readonly List<Dictionary<Tile, int>> spareSteps = new List<Dictionary<Tile, int>>();

    // Forgets every answer, for a new pass over a board that may have changed.
    public void Clear()
    {
        foreach (Flood flood in used)
        {
            if (flood.steps != null)
                GiveBack(flood.steps);
            flood.steps = null;
            spareFloods.Add(flood);
        }
        used.Clear();
        floods.Clear();
        longestSteps.Clear();
        positions.Clear();
    }

    Dictionary<Tile, int> TakeSteps()
    {
        int last = spareSteps.Count - 1;
        if (last < 0)
            return new Dictionary<Tile, int>();
        Dictionary<Tile, int> steps = spareSteps[last];
        spareSteps.RemoveAt(last);
        return steps;
    }

    void GiveBack(Dictionary<Tile, int> steps)
    {
        steps.Clear();
        spareSteps.Add(steps);
    }

    public int Get(Tile from, Tile to)
    {
        if (from == null || to == null)
            return GridManager.GetDistance(from, to, false);
        Flood flood = FloodFrom(from);
        if (flood.steps != null)
        {
            int steps;
            if (flood.steps.TryGetValue(to, out steps))
                return steps;
            // Out of reach: the search would only reset the goal's marks.
            TileNode goal = to.neighbours;
            if (goal != null && goal.searchState == 0 && goal.predecessor == null)
                return -1;
        }
        return GridManager.GetDistance(from, to, false);
    }

    // Whether the answers from this tile come from its flood.
    public bool FloodAnswers(Tile from)
    {
        return from != null && FloodFrom(from).steps != null;
    }

    Flood FloodFrom(Tile from)
    {
        Flood flood;
        if (floods.TryGetValue(from, out flood))
            return flood;
        int last = spareFloods.Count - 1;
        if (last < 0)
            flood = new Flood();
        else
        {
            flood = spareFloods[last];
            spareFloods.RemoveAt(last);
        }
        flood.steps = Fill(from);
        floods.Add(from, flood);
        used.Add(flood);
        return flood;
    }

    // Breadth first over the open neighbours; null when a tile met keeps
    // search marks or has no node, or the steps are too long for the flood
    // to stand for the search.
    Dictionary<Tile, int> Fill(Tile from)
    {
        Dictionary<Tile, int> steps = TakeSteps();
        queue.Clear();
        steps.Add(from, 0);
        queue.Add(from);
        float longest = 0f;
        int farthest = 0;
        for (int i = 0; i < queue.Count; i++)
        {
            Tile t = queue[i];
            TileNode node = t.neighbours;
            if (node == null || node.searchState != 0 || node.predecessor != null)
            {
                GiveBack(steps);
                return null;
            }
            int d = steps[t];
            farthest = d;
            longest = Mathf.Max(longest, LongestStep(t, node));
            foreach (Tile n in node.openNeighbours)
            {
                if ((object)n == null)
                {
                    GiveBack(steps);
                    return null;
                }
                if (!steps.ContainsKey(n))
                {
                    steps.Add(n, d + 1);
                    queue.Add(n);
                }
            }
        }
        if (longest > 1f && (longest - 1f) * farthest >= kOvershootLimit)
        {
            GiveBack(steps);
            return null;
        }
        return steps;
    }

    float LongestStep(Tile t, TileNode node)
    {
        float longest;
        if (longestSteps.TryGetValue(t, out longest))
            return longest;
        Vector3 p = PositionOf(t);
        foreach (Tile n in node.openNeighbours)
            if ((object)n != null)
                longest = Mathf.Max(longest, Vector3.Distance(p, PositionOf(n)));
        longestSteps.Add(t, longest);
        return longest;
    }

    Vector3 PositionOf(Tile t)
    {
        Vector3 p;
        if (!positions.TryGetValue(t, out p))
        {
            p = t.GetPos();
            positions.Add(t, p);
        }
        return p;
    }
}
