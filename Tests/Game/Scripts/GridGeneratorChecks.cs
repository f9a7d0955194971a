using OrvixEngine;
using TestScripts;
using Tile = Qorm.Tile;

namespace GameChecks
{
    public static class GridGeneratorChecks
    {
        const float kRowStep = 0.86603f;
        static readonly int kTileMask = 1 << LayerRegistry.GetTileLayer();

        public static string HexLayout()
        {
            var expect = new Expect();
            TileGrid grid = GridGenerator.GenerateHexGrid(5, 5, 1f, 1f, 0f, 0);
            expect.Equal("tiles", 22, grid.tiles.Count);
            // Before centring column 0 (short) starts half a row up; the grid
            // then moves by (-1.5, 0, -1.732).
            Vector3 centring = new Vector3(-1.5f, 0f, -2f * kRowStep);
            float[] column0 = { 0.433f, 1.299f, 2.165f, 3.031f };
            for (int j = 0; j < 4; j++)
                expect.Near("column 0 row " + j, new Vector3(0f, 0f, column0[j]) + centring, grid.tiles[j].GetPos(), 1e-3f);
            for (int j = 0; j < 5; j++)
                expect.Near("column 1 row " + j, new Vector3(0.75f, 0f, j * kRowStep) + centring, grid.tiles[4 + j].GetPos(),
                            1e-4f);
            int[] columnStarts = { 0, 4, 9, 13, 18 };
            for (int c = 0; c < 5; c++)
                expect.Near("x of column " + c, 0.75f * c - 1.5f, grid.tiles[columnStarts[c]].GetPos().x, 1e-5f);
            expect.Near("last tile", new Vector3(1.5f, 0f, 3.031f - 1.732f), grid.tiles[21].GetPos(), 1e-3f);

            ExpectGridObjects(expect, grid, "HexGrid", 0);
            expect.True("a pick surface on variant 0", grid.root.GetComponent<BoxCollider>() != null);
            expect.Exact("its size", new Vector3(5000f, 0f, 5000f), grid.root.GetComponent<BoxCollider>().size);
            Object.DestroyImmediate(grid.root);

            int[,] counts = { { 2, 3, 5 }, { 4, 3, 10 }, { 3, 4, 10 }, { 1, 1, 0 }, { 0, 5, 0 }, { 5, 0, 0 } };
            for (int i = 0; i < counts.GetLength(0); i++)
            {
                TileGrid g = GridGenerator.GenerateHexGrid(counts[i, 0], counts[i, 1], 1f, 1f, 0f, 1);
                expect.Equal("tiles of " + counts[i, 0] + "x" + counts[i, 1], counts[i, 2], g.tiles.Count);
                expect.True("a root for " + counts[i, 0] + "x" + counts[i, 1], g.root != null);
                Object.DestroyImmediate(g.root);
            }

            // Tile size 2 and spacing 1.5: steps of 2.25 across and 2.598 along.
            TileGrid scaled = GridGenerator.GenerateHexGrid(3, 3, 2f, 1.5f, 0f, 1);
            expect.Near("step to the next column", new Vector3(2.25f, 0f, -1.299f),
                        scaled.tiles[2].GetPos() - scaled.tiles[0].GetPos(), 1e-3f);
            expect.Near("step along a column", new Vector3(0f, 0f, 2.598f),
                        scaled.tiles[1].GetPos() - scaled.tiles[0].GetPos(), 1e-3f);
            Transform prefab = Resources.Load<Transform>("Tiles/HexTile1");
            expect.Exact("scale by the tile size", prefab.localScale * 2f, scaled.tiles[0].transform.localScale);
            return expect.Report();
        }

        public static string SquareLayout()
        {
            var expect = new Expect();
            TileGrid grid = GridGenerator.GenerateSquareGrid(5, 5, 1f, 1f, 0f, 1);
            expect.Equal("tiles", 25, grid.tiles.Count);
            for (int x = 0; x < 5; x++)
                for (int z = 0; z < 5; z++)
                    expect.Near("tile " + x + "," + z, new Vector3(x - 2f, 0f, z - 2f), grid.tiles[x * 5 + z].GetPos(), 1e-5f);
            ExpectGridObjects(expect, grid, "SquareGrid", 1);
            expect.True("no pick surface on variant 1", grid.root.GetComponent<BoxCollider>() == null);
            Object.DestroyImmediate(grid.root);

            grid = GridGenerator.GenerateSquareGrid(4, 4, 1f, 1f, 0f, 0);
            expect.Near("tile 9 of 4x4", new Vector3(0.5f, 0f, -0.5f), grid.tiles[9].GetPos(), 1e-5f);
            Object.DestroyImmediate(grid.root);

            // An unknown variant has no prefab: an error, and an empty grid with its root.
            foreach (int variant in new int[] { 2, -1 })
            {
                TileGrid empty = GridGenerator.GenerateSquareGrid(3, 3, 1f, 1f, 0f, variant);
                expect.Equal("no tiles for variant " + variant, 0, empty.tiles.Count);
                expect.True("a root for variant " + variant, empty.root != null && empty.root.transform.childCount == 0);
                expect.True("no build parent left for variant " + variant, GameObject.Find("GridBuild") == null);
                Object.DestroyImmediate(empty.root);
                empty = GridGenerator.GenerateHexGrid(3, 3, 1f, 1f, 0f, variant);
                expect.Equal("no hex tiles for variant " + variant, 0, empty.tiles.Count);
                Object.DestroyImmediate(empty.root);
            }

            grid = GridGenerator.GenerateSquareGrid(3, 2, 1f, 2f, 0f, 1);
            expect.Near("spacing 2, first tile", new Vector3(-2f, 0f, -1f), grid.tiles[0].GetPos(), 1e-5f);
            expect.Near("spacing 2, last tile", new Vector3(2f, 0f, 1f), grid.tiles[5].GetPos(), 1e-5f);
            return expect.Report();
        }

        static void ExpectGridObjects(Expect expect, TileGrid grid, string rootName, int layout)
        {
            expect.Equal("root name", rootName, grid.root.name);
            expect.Equal("root layer", 28, grid.root.layer);
            expect.Equal("root children", grid.tiles.Count, grid.root.transform.childCount);
            expect.True("the build parent is gone", GameObject.Find("GridBuild") == null);
            expect.Near("tiles lie with their local z up", Vector3.up, GridGenerator.tileRotation * Vector3.forward, 1e-5f);
            for (int i = 0; i < grid.tiles.Count; i++)
            {
                Tile t = grid.tiles[i];
                expect.Equal("layout of " + i, layout, t.layout);
                expect.Equal("layer of " + i, 28, t.gameObject.layer);
                expect.True("parent of " + i, t.transform.parent == grid.root.transform);
                expect.Near("rotation of " + i, GridGenerator.tileRotation, t.transform.rotation, 1e-5f);
                expect.True("walkable " + i, t.walkable);
            }
        }

        static Collider HitDown(Vector3 at)
        {
            RaycastHit hit;
            if (!Physics.Raycast(at + new Vector3(0f, 5f, 0f), Vector3.down, out hit, 10f, kTileMask))
                return null;
            return hit.collider;
        }

        public static string GroundCollider()
        {
            var expect = new Expect();
            TileGrid grid = GridGenerator.GenerateSquareGrid(3, 3, 1f, 1f, 0f, 0);
            BoxCollider ground = grid.root.GetComponent<BoxCollider>();
            Vector3 far = new Vector3(100f, 0f, -300f);
            expect.True("the flat pick surface takes a ray", HitDown(far) == ground);
            RaycastHit hit;
            if (Physics.Raycast(far + new Vector3(0f, 5f, 0f), Vector3.down, out hit, 10f, kTileMask))
                expect.Near("at the ground", 0f, hit.point.y, 1e-4f);
            Collider onTile = HitDown(grid.tiles[4].GetPos());
            expect.True("a tile takes the ray above it", onTile != null && onTile.gameObject == grid.tiles[4].gameObject);
            Object.DestroyImmediate(grid.root);

            grid = GridGenerator.GenerateSquareGrid(3, 3, 1f, 1f, 0f, 1);
            expect.True("no pick surface on variant 1", HitDown(far) == null);
            return expect.Report();
        }

        // The share of unwalkable tiles is drawn with the engine's generator:
        // 25 x 0.1 = 2.5 gives exactly two draws of Range(0, 25), so the next
        // draw matches the third of a reference run from the same seed.
        public static string UnwalkableDraws()
        {
            var expect = new Expect();
            const int seed = 20261216;
            Random.seed = seed;
            TestGrid g = TestGrid.Make(1, 5, 5, false, 0.1f, 0);
            int next = Random.Range(0, 1000000);

            Random.seed = seed;
            int a = Random.Range(0, 25);
            int b = Random.Range(0, 25);
            expect.Equal("the draw after the grid", Random.Range(0, 1000000), next);
            for (int i = 0; i < g.tiles.Count; i++)
            {
                Tile t = g[i];
                bool drawn = i == a || i == b;
                expect.Equal("walkable " + i, !drawn, t.walkable);
                expect.Equal("active " + i, !drawn, t.gameObject.activeSelf);
                Collider hit = HitDown(t.GetPos());
                if (drawn)
                    expect.True("an unwalkable tile leaves the ray casts: " + i, hit == g.grid.root.GetComponent<BoxCollider>());
                else
                    expect.True("a walkable tile takes the ray: " + i, hit != null && hit.gameObject == t.gameObject);
            }

            Random.seed = seed;
            TileGrid none = GridGenerator.GenerateSquareGrid(2, 2, 1f, 1f, 0f, 1);
            next = Random.Range(0, 1000000);
            Random.seed = seed;
            expect.Equal("no draws at rate 0", Random.Range(0, 1000000), next);
            Object.DestroyImmediate(none.root);

            // Rate 1.5 on 4 tiles: six draws, repeats allowed.
            Random.seed = seed;
            TileGrid many = GridGenerator.GenerateSquareGrid(2, 2, 1f, 1f, 1.5f, 1);
            next = Random.Range(0, 1000000);
            Random.seed = seed;
            bool[] reference = new bool[4];
            for (int k = 0; k < 6; k++)
                reference[Random.Range(0, 4)] = true;
            expect.Equal("six draws at rate 1.5", Random.Range(0, 1000000), next);
            for (int i = 0; i < 4; i++)
                expect.Equal("drawn at rate 1.5: " + i, reference[i], !many.tiles[i].walkable);
            return expect.Report();
        }
    }
}
