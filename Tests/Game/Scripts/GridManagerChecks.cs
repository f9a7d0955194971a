using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class GridManagerChecks
    {
        static GridManager Generated(int gridType, int width, int length)
        {
            var manager = new GameObject("grid manager").AddComponent<GridManager>();
            manager.gridType = gridType;
            manager.width = width;
            manager.length = length;
            GridManager.SetInstance(manager);
            manager.GenerateGrid();
            return manager;
        }

        struct PositionCase
        {
            public string label;
            public Vector3 point;
            public int index; // -1: none
            public PositionCase(string label, Vector3 point, int index)
            {
                this.label = label;
                this.point = point;
                this.index = index;
            }
        }

        static void ExpectTiles(Expect expect, PositionCase[] cases)
        {
            var tiles = GridManager.GetGrid().tiles;
            foreach (PositionCase c in cases)
            {
                Tile found = GridManager.GetTileAtPosition(c.point);
                if (c.index < 0)
                    expect.True(c.label + ": none", found == null);
                else
                    expect.True(c.label + ": tile " + c.index, found != null && found == tiles[c.index]);
            }
        }

        public static string TileAtPositionHex()
        {
            var expect = new Expect();
            expect.True("no instance, no tile", GridManager.GetTileAtPosition(Vector3.zero) == null);
            Generated(0, 5, 5);
            expect.Equal("hex 5x5 tiles", 22, GridManager.GetGrid().tiles.Count);
            ExpectTiles(expect, new[] {
                new PositionCase("centre column, third row", new Vector3(0f, 0f, 0.433f), 11),
                new PositionCase("odd column below the centre", new Vector3(-0.75f, 0f, 0f), 6),
                new PositionCase("the first tile", new Vector3(-1.5f, 0f, -1.299f), 0),
                new PositionCase("between three tiles", new Vector3(0.25f, 0f, 0f), -1),
                new PositionCase("beyond the last column", new Vector3(3f, 0f, 0f), -1),
                new PositionCase("far below the grid", new Vector3(0f, 0f, -30f), -1),
            });
            expect.Near("tile 11's position", new Vector3(0f, 0f, 0.433f), GridManager.GetGrid().tiles[11].GetPos(), 1e-3f);
            return expect.Report();
        }

        public static string TileAtPositionSquare()
        {
            var expect = new Expect();
            Generated(1, 4, 4);
            expect.Equal("square 4x4 tiles", 16, GridManager.GetGrid().tiles.Count);
            ExpectTiles(expect, new[] {
                new PositionCase("right of the centre, below", new Vector3(0.4f, 0f, -0.4f), 9),
                new PositionCase("index past the tiles", new Vector3(3f, 0f, 0f), -1),
                new PositionCase("the corner tile", new Vector3(-1.5f, 0f, -1.5f), 0),
                new PositionCase("left of the grid, wrapping a column", new Vector3(-2.6f, 0f, 1.5f), -1),
            });
            expect.Near("tile 9's position", new Vector3(0.5f, 0f, -0.5f), GridManager.GetGrid().tiles[9].GetPos(), 1e-4f);
            return expect.Report();
        }

        // The static outlives its scene, so "none registered" is the engine's
        // equality: a destroyed manager counts as none.
        public static string RegisterWhenNoneIsRegistered()
        {
            var expect = new Expect();
            var first = new GameObject("first").AddComponent<GridManager>();
            var second = new GameObject("second").AddComponent<GridManager>();
            GridManager.SetInstance(first);
            GridManager.SetInstance(second);
            expect.True("the first one stays", GridManager.GetInstance() == first);
            Object.DestroyImmediate(first.gameObject);
            expect.True("a destroyed manager equals none", GridManager.GetInstance() == null);
            expect.False("yet the reference is still held", ReferenceEquals(GridManager.instance, null));
            GridManager.SetInstance(second);
            expect.True("the next one registers", GridManager.GetInstance() == second);

            Object.DestroyImmediate(second.gameObject);
            var third = new GameObject("third").AddComponent<GridManager>();
            GridManager.FindInstance();
            expect.True("found in the scene when none is registered", GridManager.GetInstance() == third);
            return expect.Report();
        }

        public static string Prefabs()
        {
            var expect = new Expect();
            var manager = new GameObject("grid manager").AddComponent<GridManager>();
            GridManager.SetInstance(manager);
            for (int i = 0; i < 4; i++)
                manager.obstaclePrefabs.Add(new GameObject("obstacle " + i).transform);
            manager.wallPrefabs.Add(new GameObject("wall 0").transform);
            manager.wallPrefabs.Add(new GameObject("wall 1").transform);
            int[,] obstacles = { { 0, 1, 1 }, { 0, 2, 0 }, { 1, 1, 3 }, { 1, 2, 2 }, { 1, 7, 2 } };
            for (int i = 0; i < obstacles.GetLength(0); i++)
            {
                manager.gridType = obstacles[i, 0];
                expect.True("layout " + obstacles[i, 0] + " obstacle type " + obstacles[i, 1],
                            GridManager.GetObstaclePrefab(obstacles[i, 1]) == manager.obstaclePrefabs[obstacles[i, 2]]);
            }
            manager.gridType = 2;
            expect.True("no obstacle for another layout", GridManager.GetObstaclePrefab(1) == null);
            expect.True("wall kind 1", GridManager.GetWallPrefab(1) == manager.wallPrefabs[0]);
            expect.True("any other wall kind", GridManager.GetWallPrefab(3) == manager.wallPrefabs[1]);
            return expect.Report();
        }
    }
}
