using System.Collections.Generic;
using OrvixEngine;
using Tile = Qorm.Tile;

namespace GamePathBenchScripts
{
    // A 20 x 20 hex board with 50 blocked tiles, built by the game's own
    // generator and graph; the searches run on it, and the graph is handed out
    // as plain arrays for the same searches written in C++.
    public static class HexBoard
    {
        const int kWidth = 20;
        const int kLength = 20;
        const int kBlocked = 50;
        public const int kRange = 6;

        static TileGrid s_Grid;
        static Tile s_Start;
        static Tile s_Goal;
        static Tile s_Centre;
        // The timed searches fill kept lists, as the game's unit moves and AI plans do.
        static readonly List<Tile> s_Route = new List<Tile>();
        static readonly List<Tile> s_Range = new List<Tile>();

        // The tile count, or -1 when no blocking leaves a corner-to-corner route.
        public static int Prepare()
        {
            s_Grid = BenchGrid.Make(0, kWidth, kLength);
            List<Tile> tiles = s_Grid.tiles;
            s_Start = tiles[0];
            s_Goal = tiles[tiles.Count - 1];
            s_Centre = tiles[tiles.Count / 2];

            for (int seed = 1; seed < 100; seed++)
            {
                foreach (Tile t in tiles)
                    t.walkable = true;
                var random = new System.Random(seed);
                for (int blocked = 0; blocked < kBlocked; )
                {
                    Tile t = tiles[random.Next(tiles.Count)];
                    if (t == s_Start || t == s_Goal || t == s_Centre || !t.walkable)
                        continue;
                    t.walkable = false;
                    blocked++;
                }
                List<Tile> path = PathFinder.FindPath(s_Start, s_Goal);
                if (path.Count > 0 && path[path.Count - 1] == s_Goal)
                    return tiles.Count;
            }
            return -1;
        }

        public static int FindPathCornerToCorner()
        {
            PathFinder.FindPath(s_Start, s_Goal, s_Route);
            return s_Route.Count;
        }

        public static int TilesInRange()
        {
            PathFinder.GetTilesInRange(s_Centre, kRange, s_Range);
            return s_Range.Count;
        }

        static int[] Indices(List<Tile> list)
        {
            var result = new int[list.Count];
            for (int i = 0; i < list.Count; i++)
                result[i] = s_Grid.tiles.IndexOf(list[i]);
            return result;
        }

        public static int[] PathIndices() { return Indices(PathFinder.FindPath(s_Start, s_Goal)); }
        public static int[] RangeIndices() { return Indices(PathFinder.GetTilesInRange(s_Centre, kRange, false)); }
        public static int[] Ends() { return Indices(new List<Tile> { s_Start, s_Goal, s_Centre }); }

        // x, z of every tile.
        public static float[] Positions()
        {
            var result = new float[s_Grid.tiles.Count * 2];
            for (int i = 0; i < s_Grid.tiles.Count; i++)
            {
                Vector3 p = s_Grid.tiles[i].GetPos();
                result[2 * i] = p.x;
                result[2 * i + 1] = p.z;
            }
            return result;
        }

        // Per tile: walkable (0/1), move cost, the open neighbour count, then their indices.
        public static int[] Graph()
        {
            var result = new List<int>();
            foreach (Tile t in s_Grid.tiles)
            {
                result.Add(t.walkable ? 1 : 0);
                result.Add(t.moveCost);
                List<Tile> open = t.neighbours.openNeighbours;
                result.Add(open.Count);
                foreach (Tile n in open)
                    result.Add(s_Grid.tiles.IndexOf(n));
            }
            return result.ToArray();
        }
    }
}
