using System.Collections.Generic;
using OrvixEngine;
using TestScripts;
using Tile = Qorm.Tile;

namespace GameChecks
{
    // Square grids centred on the origin: tile i = x * length + z stands at
    // (x - (width - 1) / 2, 0, z - (length - 1) / 2).
    public static class PathFinderChecks
    {
        // A wall between tiles 0 and 1 of a 3 x 3 grid: the tile behind it
        // has no cost from this search and must never be taken as a step.
        public static string WalledNeighbours()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            g[0].AddWall(90f, g[1], 1);
            g.Link();
            expect.Equal("open neighbours of 0", "3", g.Indices(g[0].neighbours.openNeighbours));
            expect.Equal("walled off from 0", "1", g.Indices(g[0].neighbours.walledOffNeighbours));
            expect.Equal("walled off from 1", "0", g.Indices(g[1].neighbours.walledOffNeighbours));

            expect.Equal("step distance", 3, g.grid.GetStepDistance(g[0], g[1]));
            g.ExpectClean(expect, "after GetStepDistance");
            expect.Equal("path", "3,4,1", g.Indices(PathFinder.FindPath(g[0], g[1])));
            g.ExpectClean(expect, "after FindPath");
            expect.Equal("reachedCost along the route", "1,2,3",
                         g[3].reachedCost + "," + g[4].reachedCost + "," + g[1].reachedCost);
            expect.Equal("path cost", 3, PathFinder.GetPathCost(g[0], g[1]));
            g.ExpectClean(expect, "after GetPathCost");
            expect.Equal("the other way", "4,3,0", g.Indices(PathFinder.FindPath(g[1], g[0])));
            return expect.Report();
        }

        public static string Routes()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            expect.Equal("start is goal", 0, PathFinder.FindPath(g[4], g[4]).Count);
            expect.Equal("cost of start is goal", 0, PathFinder.GetPathCost(g[4], g[4]));
            // Both first steps give the same f: the one appended first is expanded first.
            expect.Equal("equal f, up first", "1,4", g.Indices(PathFinder.FindPath(g[0], g[4])));
            expect.Equal("equal f, left first", "3,0", g.Indices(PathFinder.FindPath(g[4], g[0])));

            Qorm.Unit blocker = TestGrid.PutUnit(g[4]);
            expect.Equal("an occupied goal is reached", "1,4", g.Indices(PathFinder.FindPath(g[0], g[4])));
            expect.Equal("cost to an occupied goal", 2, PathFinder.GetPathCost(g[0], g[4]));
            expect.Equal("round an occupied tile", "6,7,8,5", g.Indices(PathFinder.FindPath(g[3], g[5])));
            g.ExpectClean(expect, "after the routes");

            g[4].unit = null;
            Object.DestroyImmediate(blocker.gameObject);
            g[4].moveCost = 5;
            expect.Equal("cost round an expensive tile", 4, PathFinder.GetPathCost(g[3], g[5]));
            expect.Equal("route round an expensive tile", 4, PathFinder.FindPath(g[3], g[5]).Count);
            g[4].moveCost = 2;
            expect.Equal("cost through a cheaper detour", 3, PathFinder.GetPathCost(g[3], g[5]));
            expect.Equal("route through it", "4,5", g.Indices(PathFinder.FindPath(g[3], g[5])));

            var line = new List<Tile> { g[0], g[1], g[2] };
            expect.Equal("ReverseTiles", "2,1,0", g.Indices(PathFinder.ReverseTiles(line)));
            expect.Equal("ReverseTiles keeps its argument", "0,1,2", g.Indices(line));
            List<Vector3> back = PathFinder.ReverseVectors(new List<Vector3> { Vector3.zero, Vector3.up });
            expect.Exact("ReverseVectors", Vector3.up, back[0]);
            return expect.Report();
        }

        public static string NoRoute()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            g.CutOffCorner();
            expect.Equal("tile 8 is cut off", 0, g[8].neighbours.openNeighbours.Count);
            // The route ends on the first closed tile within 1.5 steps of the goal
            // (the centre, two steps either way round).
            List<Tile> towards = PathFinder.FindPath(g[0], g[8]);
            expect.Equal("towards an unreachable goal", 2, towards.Count);
            expect.True("ends next to it", towards.Count == 2 && towards[1] == g[4]);
            g.ExpectClean(expect, "after FindPath without a route");
            expect.Equal("no cost", -1, PathFinder.GetPathCost(g[0], g[8]));
            g.ExpectClean(expect, "after GetPathCost without a route");
            expect.Equal("from an isolated start", 0, PathFinder.FindPath(g[8], g[0]).Count);
            g.ExpectClean(expect, "after a search from an isolated start");
            g[2].walkable = false;
            expect.Equal("an unwalkable goal is not entered", "1", g.Indices(PathFinder.FindPath(g[0], g[2])));
            g.ExpectClean(expect, "after a search for an unwalkable goal");
            return expect.Report();
        }

        // The searches walk a copy of each node's open neighbours: the node's
        // own edits, a replaced list and a list of another length all reach
        // the next search, also when an edit keeps the list's length.
        public static string NeighbourEdits()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            TileNode start = g[0].neighbours;
            expect.Equal("open neighbours of 0", "1,3", g.Indices(start.openNeighbours));
            expect.Equal("straight on", "1,2", g.Indices(PathFinder.FindPath(g[0], g[2])));
            start.WallOff(g[1]);
            expect.Equal("round the wall", "3", FirstStep(g, g[0], g[2]));
            start.WallOff(g[3]);
            start.Unwall(g[1]);
            expect.Equal("the other side walled off, as many open", "1,2", g.Indices(PathFinder.FindPath(g[0], g[2])));
            expect.Equal("range 1 after the swap", "0,1", g.Indices(PathFinder.GetTilesInRange(g[0], 1, false)));
            start.SetOpenNeighbours(new List<Tile> { g[3] });
            expect.Equal("a list set", "3", FirstStep(g, g[0], g[2]));
            start.openNeighbours = new List<Tile> { g[1] };
            expect.Equal("a list put in the field", "1,2", g.Indices(PathFinder.FindPath(g[0], g[2])));
            start.openNeighbours.Add(g[3]);
            expect.Equal("range 1 with a tile added", "0,1,3", g.Indices(PathFinder.GetTilesInRange(g[0], 1, false)));
            start.openNeighbours.Clear();
            expect.Equal("an emptied list", 0, PathFinder.FindPath(g[0], g[2]).Count);
            g.ExpectClean(expect, "after the searches");
            return expect.Report();
        }

        static string FirstStep(TestGrid g, Tile from, Tile to)
        {
            List<Tile> route = PathFinder.FindPath(from, to);
            return route.Count == 0 ? "none" : g.Index(route[0]);
        }

        public static string TilesInRange()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(5, 5, false);
            Tile centre = g[12];
            List<Tile> range = PathFinder.GetTilesInRange(centre, 2, false);
            expect.Equal("range 2, cheapest first", "12,13,17,11,7,14,18,8,22,16,10,6,2", g.Indices(range));
            foreach (Tile t in range)
            {
                Vector3 d = t.GetPos() - centre.GetPos();
                expect.Equal("reachedCost of " + g.Index(t), (int)(Mathf.Abs(d.x) + Mathf.Abs(d.z)), t.reachedCost);
            }
            g.ExpectClean(expect, "after GetTilesInRange");
            expect.Equal("the flag changes nothing", g.Indices(range), g.Indices(PathFinder.GetTilesInRange(centre, 2, true)));
            expect.Equal("range 0", "12", g.Indices(PathFinder.GetTilesInRange(centre, 0, false)));

            TestGrid.PutUnit(g[13]);
            TestGrid.PutUnit(g[22]);
            range = PathFinder.GetTilesInRange(centre, 2, false);
            expect.Equal("occupied tiles are not entered", "12,17,11,7,18,16,10,6,8,2", g.Indices(range));
            g.ExpectClean(expect, "after GetTilesInRange round units");

            g[13].unit = null;
            g[13].moveCost = 2;
            range = PathFinder.GetTilesInRange(centre, 2, false);
            expect.True("an expensive tile within range", range.Contains(g[13]));
            expect.Equal("its cost", 2, g[13].reachedCost);
            expect.False("beyond it", range.Contains(g[14]));
            return expect.Report();
        }

        // The searches' heap picks what a list scanned front to back for its
        // first cheapest tile picks: on a hex board full of equal costs, with
        // blocked, occupied and dearer tiles, every route, cost, step count and
        // range matches a list-scan search step for step.
        public static string HeapOrder()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Hex(9, 9);
            var random = new System.Random(3);
            foreach (Tile t in g.tiles)
            {
                int roll = random.Next(10);
                t.walkable = roll != 0;
                t.moveCost = roll == 1 ? 2 : 1;
            }
            TestGrid.PutUnit(g[40]);
            TestGrid.PutUnit(g[23]);
            for (int k = 0; k < 60; k++)
            {
                Tile a = g[random.Next(g.tiles.Count)];
                Tile b = g[random.Next(g.tiles.Count)];
                string pair = g.Index(a) + " to " + g.Index(b);
                // Without a route the search ends next to the goal, which the list scan does not model.
                string route = ListScanRoute(g, a, b, false);
                List<Tile> found = PathFinder.FindPath(a, b);
                if (route != null)
                    expect.Equal("route " + pair, route, g.Indices(found));
                else
                    expect.False("no route " + pair, found.Count > 0 && found[found.Count - 1] == b);
                expect.Equal("steps " + pair, ListScanRoute(g, a, b, true), g.grid.GetStepDistance(a, b).ToString());
                int range = 1 + k % 6;
                expect.Equal("range " + range + " from " + g.Index(a), ListScanRange(g, a, range),
                             g.Indices(PathFinder.GetTilesInRange(a, range, false)));
            }
            g.ExpectClean(expect, "after the searches");
            return expect.Report();
        }

        // The searches' distance to the goal is Vector3.Distance bit for bit
        // (ties between equal costs hang on it): between the tiles of a hex
        // board, and on drawn points near and far apart.
        public static string GoalDistance()
        {
            var expect = new Expect();
            var differences = new List<string>();
            TestGrid g = TestGrid.Hex(6, 6);
            foreach (Tile a in g.tiles)
                foreach (Tile b in g.tiles)
                    CompareDistance(differences, "tiles " + g.Index(a) + " and " + g.Index(b), a.GetPos(), b.GetPos());
            var random = new System.Random(11);
            float[] scales = { 0.001f, 1f, 30f, 5000f };
            for (int k = 0; k < 40000; k++)
            {
                float scale = scales[k % scales.Length];
                var a = new Vector3(Draw(random, scale), Draw(random, scale), Draw(random, scale));
                var b = new Vector3(Draw(random, scale), Draw(random, scale), Draw(random, scale));
                CompareDistance(differences, "drawn pair " + k, a, b);
            }
            expect.Equal("distances that differ from Vector3.Distance (the first few)", "",
                         string.Join("; ", differences.GetRange(0, System.Math.Min(5, differences.Count)).ToArray()));
            expect.Equal("how many differ", 0, differences.Count);
            return expect.Report();
        }

        static float Draw(System.Random random, float scale)
        {
            return (float)((random.NextDouble() * 2.0 - 1.0) * scale);
        }

        static void CompareDistance(List<string> differences, string what, Vector3 a, Vector3 b)
        {
            float found = PathFinder.Distance(ref a, ref b);
            float expected = Vector3.Distance(a, b);
            if (found != expected)
                differences.Add(what + ": " + expected.ToString("R") + " against " + found.ToString("R"));
        }

        // A* as the searches were first written: open tiles in a list, the first
        // cheapest taken. The route's indices (null for none), or by steps the
        // step count.
        static string ListScanRoute(TestGrid g, Tile start, Tile goal, bool uniform)
        {
            var open = new List<Tile>();
            var closed = new List<Tile>();
            var reached = new List<Tile>();
            start.neighbours.costFromStart = 0f;
            Tile cur = start;
            while (cur != goal)
            {
                closed.Add(cur);
                cur.neighbours.searchState = 2;
                reached.Clear();
                if (uniform)
                    cur.neighbours.RelaxNeighboursUniform(goal, reached);
                else
                    cur.neighbours.RelaxNeighbours(goal, reached);
                foreach (Tile n in reached)
                {
                    if (uniform || n.walkable)
                    {
                        n.neighbours.searchState = 1;
                        open.Add(n);
                    }
                }
                int best = -1;
                for (int i = 0; i < open.Count; i++)
                    if (best < 0 || open[i].neighbours.totalCost < open[best].neighbours.totalCost)
                        best = i;
                if (best < 0)
                {
                    cur = null;
                    break;
                }
                cur = open[best];
                open.RemoveAt(best);
            }
            var route = new List<Tile>();
            for (Tile t = cur; t != null && t != start; t = t.neighbours.predecessor)
                route.Add(t);
            route.Reverse();
            PathFinder.ResetSearch(goal, open, closed);
            if (uniform)
                return cur == null ? "-1" : route.Count.ToString();
            return cur == null ? null : g.Indices(route);
        }

        static string ListScanRange(TestGrid g, Tile start, int range)
        {
            var open = new List<Tile>();
            var result = new List<Tile>();
            start.neighbours.costFromStart = 0f;
            for (Tile cur = start; cur != null; )
            {
                result.Add(cur);
                TileNode node = cur.neighbours;
                node.searchState = 2;
                foreach (Tile n in node.openNeighbours)
                {
                    TileNode nn = n.neighbours;
                    float c = node.costFromStart + n.moveCost;
                    if (!n.walkable || n.unit != null || nn.searchState == 2)
                        continue;
                    if (nn.searchState == 0)
                    {
                        nn.searchState = 1;
                        open.Add(n);
                    }
                    else if (c >= nn.costFromStart)
                        continue;
                    nn.costFromStart = c;
                    nn.predecessor = cur;
                }
                int best = -1;
                for (int i = 0; i < open.Count; i++)
                    if (open[i].neighbours.costFromStart <= range &&
                        (best < 0 || open[i].neighbours.costFromStart < open[best].neighbours.costFromStart))
                        best = i;
                cur = best < 0 ? null : open[best];
                if (best >= 0)
                    open.RemoveAt(best);
            }
            PathFinder.ResetSearch(start, result, open);
            return g.Indices(result);
        }

        public static string MissingStart()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            expect.Equal("FindPath from none", 0, PathFinder.FindPath(null, g[0]).Count);
            expect.Equal("FindPath to none", 0, PathFinder.FindPath(g[0], null).Count);
            expect.Equal("GetPathCost from none", -1, PathFinder.GetPathCost(null, g[0]));
            expect.Equal("GetTilesInRange from none", 0, PathFinder.GetTilesInRange(null, 3, false).Count);
            g.ExpectClean(expect, "after searches without a start");
            return expect.Report();
        }

        public static string SmoothPath()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            expect.Equal("a corner between free tiles is cut", "0,4", g.Indices(PathFinder.SmoothPath(Path(g, 0, 1, 4))));
            expect.Equal("a straight line stays", "0,1,2", g.Indices(PathFinder.SmoothPath(Path(g, 0, 1, 2))));
            expect.Equal("several corners", "0,4,8", g.Indices(PathFinder.SmoothPath(Path(g, 0, 1, 4, 5, 8))));

            Qorm.Unit unit = TestGrid.PutUnit(g[3]);
            expect.Equal("an occupied corner tile", "0,1,4", g.Indices(PathFinder.SmoothPath(Path(g, 0, 1, 4))));
            g[3].unit = null;
            Object.DestroyImmediate(unit.gameObject);

            // A box between tiles 0 and 4, on a cover layer and on another layer.
            var box = new GameObject("Cover");
            box.AddComponent<BoxCollider>().size = new Vector3(0.2f, 0.2f, 0.2f);
            box.transform.position = (g[0].GetPos() + g[4].GetPos()) / 2f;
            box.layer = 0;
            expect.False("a box on another layer", PathFinder.IsLineBlocked(g[0], g[4]));
            box.layer = LayerRegistry.GetHalfCoverLayer();
            expect.True("half cover blocks", PathFinder.IsLineBlocked(g[0], g[4]));
            expect.Equal("a corner behind cover stays", "0,1,4", g.Indices(PathFinder.SmoothPath(Path(g, 0, 1, 4))));
            box.layer = LayerRegistry.GetFullCoverLayer();
            expect.True("full cover blocks", PathFinder.IsLineBlocked(g[0], g[4]));
            // The side rays, 0.4 tiles off the centre line, catch a box beside it.
            box.transform.position = (g[0].GetPos() + g[4].GetPos()) / 2f + new Vector3(0.25f, 0f, -0.25f);
            expect.True("a box off the centre line", PathFinder.IsLineBlocked(g[0], g[4]));
            box.transform.position = new Vector3(5f, 0f, 5f);
            expect.False("a box elsewhere", PathFinder.IsLineBlocked(g[0], g[4]));
            return expect.Report();
        }

        static List<Tile> Path(TestGrid g, params int[] indices)
        {
            var path = new List<Tile>();
            foreach (int i in indices)
                path.Add(g[i]);
            return path;
        }
    }
}
