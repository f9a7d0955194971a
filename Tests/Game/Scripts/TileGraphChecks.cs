using System.Collections.Generic;
using OrvixEngine;
using TestScripts;
using Tile = Qorm.Tile;

namespace GameChecks
{
    // A grid in play for the grid checks: a registered grid manager with the
    // layout, a game control (cover and fog off), a grid generated from the
    // tile prefabs of the resources, and wall and obstacle templates.
    public sealed class TestGrid
    {
        public GridManager manager;
        public GameControl control;
        public TileGrid grid;

        public List<Tile> tiles { get { return grid.tiles; } }
        public Tile this[int index] { get { return grid.tiles[index]; } }

        public static TestGrid Square(int width, int length, bool diagonal)
        {
            return Make(1, width, length, diagonal, 0f);
        }

        public static TestGrid Hex(int width, int length)
        {
            return Make(0, width, length, false, 0f);
        }

        public static TestGrid Make(int gridType, int width, int length, bool diagonal, float unwalkableRate,
                                    int tileVariant = 1)
        {
            var test = new TestGrid();
            test.manager = Managers(gridType, width, length, diagonal, out test.control);
            test.grid = gridType == 0
                            ? GridGenerator.GenerateHexGrid(width, length, 1f, 1f, unwalkableRate, tileVariant)
                            : GridGenerator.GenerateSquareGrid(width, length, 1f, 1f, unwalkableRate, tileVariant);
            test.manager.grid = test.grid;
            test.grid.SetupNeighbours();
            return test;
        }

        // The grid manager and game control, registered; the game control's
        // object stays inactive, so the battle set-up of its wake-up never runs.
        public static GridManager Managers(int gridType, int width, int length, bool diagonal, out GameControl control)
        {
            var holder = new GameObject("GridManager");
            GridManager m = holder.AddComponent<GridManager>();
            m.gridType = gridType;
            m.width = width;
            m.length = length;
            m.tileSize = 1f;
            m.spacing = 1f;
            m.allowDiagonal = diagonal;
            m.wallPrefabs = new List<Transform> { Template("Wall1", 0, new Vector3(1f, 0.5f, 0.1f)),
                                                  Template("Wall2", 0, new Vector3(1f, 1f, 0.1f)) };
            Transform full = Template("FullCover", LayerRegistry.GetFullCoverLayer(), new Vector3(0.8f, 0.8f, 2f));
            Transform half = Template("HalfCover", LayerRegistry.GetHalfCoverLayer(), new Vector3(0.8f, 0.8f, 1f));
            m.obstaclePrefabs = new List<Transform> { full, half, full, half };
            GridManager.instance = m;

            var sleeper = new GameObject("GameControl");
            sleeper.SetActive(false);
            control = sleeper.AddComponent<GameControl>();
            control.enableCover = false;
            control.enableFogOfWar = false;
            GameControl.instance = control;
            return m;
        }

        static Transform Template(string name, int layer, Vector3 scale)
        {
            var go = new GameObject(name);
            go.layer = layer;
            go.transform.position = new Vector3(0f, -50f, 0f);
            go.transform.localScale = scale;
            return go.transform;
        }

        public void Link()
        {
            grid.SetupNeighbours();
        }

        // Walls between tile 8 and its neighbours 5 and 7 of a 3 x 3 grid,
        // linked: no route reaches tile 8.
        public void CutOffCorner()
        {
            foreach (int i in new int[] { 5, 7 })
                this[i].AddWall(Utility.DirectionAngle(this[8].GetPos().x - this[i].GetPos().x,
                                                       this[8].GetPos().z - this[i].GetPos().z),
                                this[8], 1);
            Link();
        }

        // Indices of the tiles of a list, "a,b,c".
        public string Indices(List<Tile> list)
        {
            var parts = new List<string>();
            foreach (Tile t in list)
                parts.Add(t == null ? "none" : tiles.IndexOf(t).ToString());
            return string.Join(",", parts.ToArray());
        }

        public string Index(Tile t)
        {
            return t == null ? "none" : tiles.IndexOf(t).ToString();
        }

        // Every node untouched by a search: open/closed state 0 and no predecessor.
        public void ExpectClean(Expect expect, string what)
        {
            for (int i = 0; i < tiles.Count; i++)
            {
                TileNode n = tiles[i].neighbours;
                if (n.searchState != 0 || n.predecessor != null)
                    expect.True(what + ": tile " + i + " keeps search marks (state " + n.searchState + ")", false);
            }
        }

        public static Qorm.Unit PutUnit(Tile tile)
        {
            var go = new GameObject("Unit");
            Qorm.Unit u = go.AddComponent<Qorm.Unit>();
            u.tile = tile;
            tile.unit = u;
            return u;
        }
    }

    public static class TileGraphChecks
    {
        public static string SquareNeighbours()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(4, 4, false);
            expect.Equal("corner 0", "1,4", g.Indices(g[0].GetNeighbourList(false)));
            expect.Equal("edge 1", "2,5,0", g.Indices(g[1].GetNeighbourList(false)));
            expect.Equal("inner 5", "6,9,4,1", g.Indices(g[5].GetNeighbourList(false)));
            expect.Equal("end of the first column", "7,2", g.Indices(g[3].GetNeighbourList(false)));
            expect.Equal("start of the second column", "5,8,0", g.Indices(g[4].GetNeighbourList(false)));

            TestGrid d = TestGrid.Square(4, 4, true);
            expect.Equal("corner 0 with diagonals", "1,4,5", d.Indices(d[0].GetNeighbourList(false)));
            expect.Equal("inner 5 with diagonals", "6,9,4,1,10,2,8,0", d.Indices(d[5].GetNeighbourList(false)));
            expect.Equal("edge 1 with diagonals", "2,5,0,6,4", d.Indices(d[1].GetNeighbourList(false)));
            expect.Equal("tile 3 with diagonals", "7,2,6", d.Indices(d[3].GetNeighbourList(false)));
            return expect.Report();
        }

        public static string HexNeighbours()
        {
            var expect = new Expect();
            // Columns of 4, 5, 4, 5, 4 tiles: 0-3, 4-8, 9-12, 13-17, 18-21.
            TestGrid g = TestGrid.Hex(5, 5);
            expect.Equal("first tile of a short column", "1,5,4", g.Indices(g[0].GetNeighbourList(false)));
            expect.Equal("inner tile of a full column", "7,11,10,5,1,2", g.Indices(g[6].GetNeighbourList(false)));
            expect.Equal("inner tile of a short column", "11,15,14,9,5,6", g.Indices(g[10].GetNeighbourList(false)));
            expect.Equal("last tile of a full column", "12,7,3", g.Indices(g[8].GetNeighbourList(false)));
            for (int i = 0; i < g.tiles.Count; i++)
            {
                foreach (Tile n in g[i].GetNeighbourList(false))
                {
                    expect.True("tile " + i + " is its neighbour's neighbour " + g.Index(n),
                                n.GetNeighbourList(false).Contains(g[i]));
                    expect.Near("step from " + i, 0.86603f, Vector3.Distance(g[i].GetPos(), n.GetPos()), 1e-3f);
                }
            }
            return expect.Report();
        }

        public static string NodeWalls()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            TileNode node = g[4].neighbours;
            node.WallOff(g[0]);
            expect.Equal("walling off a tile that is no open neighbour", "5,7,3,1", g.Indices(node.openNeighbours));
            expect.Equal("nothing walled off", 0, node.walledOffNeighbours.Count);
            node.WallOff(g[7]);
            expect.True("walled off", node.IsWalledOff(g[7]));
            expect.Equal("open after WallOff", "5,3,1", g.Indices(node.openNeighbours));
            expect.Equal("all, open first", "5,3,1,7", g.Indices(node.GetNeighbours(false)));
            node.Unwall(g[7]);
            expect.Equal("Unwall appends", "5,3,1,7", g.Indices(node.openNeighbours));
            expect.False("no longer walled off", node.IsWalledOff(g[7]));
            node.Unwall(g[7]);
            expect.Equal("Unwall of an open tile", "5,3,1,7", g.Indices(node.openNeighbours));

            g[5].walkable = false;
            TestGrid.PutUnit(g[3]);
            expect.Equal("open only: walkable and free", "1,7", g.Indices(node.GetNeighbours(true)));
            expect.Equal("the tile's list is the node's", "1,7", g.Indices(g[4].GetNeighbourList(true)));
            return expect.Report();
        }

        public static string NeighbourInDirection()
        {
            var expect = new Expect();
            TestGrid s = TestGrid.Square(4, 4, false);
            object[,] square = { { 5, 90f, "6" }, { 5, 0f, "9" }, { 5, 180f, "1" }, { 5, 270f, "4" }, { 5, 45f, "none" },
                                 { 3, 90f, "none" }, { 4, 270f, "none" }, { 0, 180f, "none" }, { 15, 0f, "none" } };
            for (int i = 0; i < square.GetLength(0); i++)
                expect.Equal("square " + square[i, 0] + " at " + square[i, 1], (string)square[i, 2],
                             s.Index(s.grid.GetNeighbourInDirection(s[(int)square[i, 0]], (float)square[i, 1])));

            TestGrid h = TestGrid.Hex(5, 5);
            object[,] hex = { { 1, 270f, "0" }, { 6, 90f, "7" }, { 6, 30f, "11" }, { 6, 330f, "10" }, { 6, 210f, "1" },
                              { 6, 150f, "2" }, { 0, 270f, "none" }, { 3, 90f, "none" }, { 0, 210f, "none" },
                              { 6, 0f, "none" }, { 6, 60f, "none" } };
            for (int i = 0; i < hex.GetLength(0); i++)
                expect.Equal("hex " + hex[i, 0] + " at " + hex[i, 1], (string)hex[i, 2],
                             h.Index(h.grid.GetNeighbourInDirection(h[(int)hex[i, 0]], (float)hex[i, 1])));
            return expect.Report();
        }

        public static string TilesWithinSteps()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(5, 5, false);
            Tile centre = g[12];
            expect.Equal("0 steps", 0, g.grid.GetTilesWithinSteps(centre, 0, false, true).Count);

            List<Tile> one = g.grid.GetTilesWithinSteps(centre, 1, false, true);
            expect.Equal("1 step", "13,17,11,7", g.Indices(one));
            foreach (Tile t in one)
                expect.Equal("reachedCost of " + g.Index(t), 1, t.reachedCost);

            List<Tile> two = g.grid.GetTilesWithinSteps(centre, 2, false, true);
            expect.Equal("2 steps, ring by ring", "13,17,11,7,14,18,8,22,16,10,6,2", g.Indices(two));
            for (int i = 4; i < two.Count; i++)
                expect.Equal("reachedCost of " + g.Index(two[i]), 2, two[i].reachedCost);

            foreach (Tile t in g.tiles)
                t.reachedCost = 0;
            g.grid.GetTilesWithinSteps(centre, 2, false, false);
            foreach (Tile t in g.tiles)
                expect.Equal("unmarked " + g.Index(t), 0, t.reachedCost);

            TestGrid.PutUnit(g[13]);
            g[11].walkable = false;
            expect.Equal("open only goes round blocked tiles", "17,7,18,22,16,8,6,2,19,23,21,15,9,3,5,1",
                         g.Indices(g.grid.GetTilesWithinSteps(centre, 3, true, false)));
            return expect.Report();
        }

        public static string StepDistance()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            expect.Equal("to itself", 0, g.grid.GetStepDistance(g[4], g[4]));
            expect.Equal("side neighbour", 1, g.grid.GetStepDistance(g[4], g[5]));
            expect.Equal("corner to corner", 4, g.grid.GetStepDistance(g[0], g[8]));
            TestGrid.PutUnit(g[4]);
            g[1].walkable = false;
            expect.Equal("units and unwalkable tiles do not block", 2, g.grid.GetStepDistance(g[0], g[2]));
            g.ExpectClean(expect, "after a route");

            // A wall between two side neighbours: the route goes round it. A
            // tile behind the wall never enters the search unreached (it
            // would be taken first, at no cost, and give 0 steps).
            g[4].neighbours.WallOff(g[5]);
            g[5].neighbours.WallOff(g[4]);
            expect.Equal("round a wall between side neighbours", 3, g.grid.GetStepDistance(g[4], g[5]));
            expect.Equal("the other way", 3, g.grid.GetStepDistance(g[5], g[4]));
            g.ExpectClean(expect, "after a route round a wall");

            // Tile 8 cut off on both sides.
            foreach (int i in new int[] { 5, 7 })
            {
                g[i].neighbours.WallOff(g[8]);
                g[8].neighbours.WallOff(g[i]);
            }
            expect.Equal("unreachable", -1, g.grid.GetStepDistance(g[0], g[8]));
            g.ExpectClean(expect, "after no route");
            expect.Equal("from the isolated tile", -1, g.grid.GetStepDistance(g[8], g[0]));
            g.ExpectClean(expect, "after no route from an isolated tile");

            // Marks left behind in a loop: the walk up the chain still ends.
            g[3].neighbours.predecessor = g[6];
            g[6].neighbours.predecessor = g[3];
            expect.Equal("stale loop of predecessors", 0, g.grid.GetStepDistance(g[3], g[3]));
            expect.True("the loop's start is reset", g[3].neighbours.predecessor == null);
            g[6].neighbours.predecessor = null;

            expect.Equal("none start", -1, g.grid.GetStepDistance(null, g[0]));
            expect.Equal("none goal", -1, g.grid.GetStepDistance(g[0], null));
            expect.Equal("grid path cost", 1, g.grid.GetPathCost(g[0], g[3]));
            return expect.Report();
        }

        // The table against the step search, every start with every goal, on
        // drawn boards with unwalkable tiles, units and walls (some on one
        // side only). Boards of steps up to one unit are answered by floods;
        // on the diagonal and the widely spaced board the search answers.
        public static string StepDistanceTable()
        {
            var expect = new Expect();
            var draw = new System.Random(31);
            CompareWithSearch(expect, "square", TestGrid.Make(1, 7, 7, false, 0.2f), draw, true);
            CompareWithSearch(expect, "hex", TestGrid.Make(0, 7, 8, false, 0.2f), draw, true);
            CompareWithSearch(expect, "diagonal", TestGrid.Make(1, 6, 6, true, 0.2f), draw, false);

            var spaced = new TestGrid();
            spaced.manager = TestGrid.Managers(1, 6, 6, false, out spaced.control);
            spaced.manager.spacing = 1.3f;
            spaced.grid = GridGenerator.GenerateSquareGrid(6, 6, 1f, 1.3f, 0.2f, 1);
            spaced.manager.grid = spaced.grid;
            spaced.Link();
            CompareWithSearch(expect, "spaced", spaced, draw, false);

            // A mark left on the board by an unfinished search: the search answers.
            TestGrid g = TestGrid.Square(3, 3, false);
            g[7].neighbours.searchState = 2;
            expect.False("marks left behind", new StepDistanceTable().FloodAnswers(g[0]));
            g[7].neighbours.searchState = 0;
            expect.True("a clean board", new StepDistanceTable().FloodAnswers(g[0]));
            return expect.Report();
        }

        // One table kept for several boards, each walled further and answered
        // again after a Clear: no answer of an earlier pass or board is kept.
        public static string StepDistanceTableKeptAcrossPasses()
        {
            var expect = new Expect();
            var draw = new System.Random(47);
            var table = new StepDistanceTable();
            CompareWithSearch(expect, "square", TestGrid.Make(1, 7, 7, false, 0.2f), draw, true, table, 3);
            CompareWithSearch(expect, "larger hex", TestGrid.Make(0, 9, 8, false, 0.2f), draw, true, table, 2);
            CompareWithSearch(expect, "smaller square", TestGrid.Make(1, 6, 6, false, 0.2f), draw, true, table, 2);
            return expect.Report();
        }

        static void DrawUnitsAndWalls(TestGrid g, System.Random draw)
        {
            foreach (Tile t in g.tiles)
            {
                if (draw.NextDouble() < 0.15)
                    TestGrid.PutUnit(t);
                foreach (Tile n in new List<Tile>(t.neighbours.openNeighbours))
                {
                    double r = draw.NextDouble();
                    if (r < 0.2)
                        t.neighbours.WallOff(n);
                    if (r < 0.1)
                        n.neighbours.WallOff(t);
                }
            }
        }

        static void CompareWithSearch(Expect expect, string board, TestGrid g, System.Random draw, bool byFloods,
                                      StepDistanceTable table = null, int passes = 1)
        {
            List<Tile> tiles = g.tiles;
            DrawUnitsAndWalls(g, draw);
            // The first tile walled in: out of reach from everywhere else.
            foreach (Tile n in new List<Tile>(tiles[0].neighbours.openNeighbours))
            {
                tiles[0].neighbours.WallOff(n);
                n.neighbours.WallOff(tiles[0]);
            }

            if (table == null)
                table = new StepDistanceTable();
            for (int pass = 0; pass < passes; pass++)
            {
                string name = passes > 1 ? board + " pass " + pass : board;
                if (pass > 0)
                {
                    DrawUnitsAndWalls(g, draw);
                    table.Clear();
                }
                var answers = new int[tiles.Count, tiles.Count];
                for (int a = 0; a < tiles.Count; a++)
                    for (int b = 0; b < tiles.Count; b++)
                        answers[a, b] = table.Get(tiles[a], tiles[b]);

                int differing = 0, unreachable = 0, farthest = 0;
                string first = "";
                for (int a = 0; a < tiles.Count; a++)
                    for (int b = 0; b < tiles.Count; b++)
                    {
                        int d = g.grid.GetStepDistance(tiles[a], tiles[b]);
                        if (d != answers[a, b] && differing++ == 0)
                            first = " (first: " + a + " to " + b + ", search " + d + ", table " + answers[a, b] + ")";
                        if (d < 0)
                            unreachable++;
                        farthest = Mathf.Max(farthest, d);
                    }
                expect.Equal(name + ": answers unlike the search's" + first, 0, differing);
                expect.True(name + ": some goals out of reach", unreachable > 0);
                expect.True(name + ": routes of several steps", farthest >= 5);
                expect.Equal(name + ": answered by floods", byFloods, table.FloodAnswers(tiles[tiles.Count / 2]));
                g.ExpectClean(expect, name);
            }
            g.grid.Clear();
        }
    }
}
