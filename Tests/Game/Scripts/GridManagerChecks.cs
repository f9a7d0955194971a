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

        // A hostile on a tile no route reaches (step distance -1) is out of
        // every attack range; one two steps away is in it.
        public static string UnreachableHostileIsOutOfRange()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            g.CutOffCorner();
            g.control.attackIgnoresSight = true;
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 3);
            Unit attacker = Place(UnitRig.MakeUnit("attacker"), g[0], 0, factions);
            attacker.attackRange = 99;
            Unit cutOff = Place(UnitRig.MakeUnit("cut off"), g[8], 1, factions);
            Unit near = Place(UnitRig.MakeUnit("near"), g[2], 1, factions);

            GridManager.ComputeAttackableTilesFrom(attacker, g[0]);
            var targets = g[0].GetAttackableTiles();
            expect.True("the near hostile is a target", targets.Contains(near.tile));
            expect.False("the cut-off hostile is not", targets.Contains(cutOff.tile));
            return expect.Report();
        }

        static void MoveUnit(Unit unit, Tile to)
        {
            unit.tile.unit = null;
            unit.tile = to;
            to.unit = unit;
        }

        // A search refills the target list only its tile holds; a list held
        // by the AI across its waits, or handed out by the getter, keeps what
        // it had while the tile gets another; a released list serves again.
        public static string TargetListsKeptByHolders()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            g.control.attackIgnoresSight = true;
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 3);
            Unit attacker = Place(UnitRig.MakeUnit("attacker"), g[0], 0, factions);
            attacker.attackRange = 99;
            Unit hostile = Place(UnitRig.MakeUnit("hostile"), g[2], 1, factions);
            var from = new System.Collections.Generic.List<Tile> { g[1], g[3] };

            GridManager.ComputeAttackableTiles(attacker, from);
            var first = g[1].attackableTiles;
            expect.Equal("first search", "2", g.Indices(first));
            GridManager.ComputeAttackableTiles(attacker, from);
            expect.True("unheld: refilled in place", ReferenceEquals(first, g[1].attackableTiles));

            AttackTargetList.Hold(first);
            MoveUnit(hostile, g[8]);
            GridManager.ComputeAttackableTiles(attacker, from);
            expect.Equal("held: kept", "2", g.Indices(first));
            expect.False("held: the tile has another", ReferenceEquals(first, g[1].attackableTiles));
            expect.Equal("held: the tile's new targets", "8", g.Indices(g[1].attackableTiles));

            // The released list is a spare again: the next search that needs
            // a list for a tile whose own is handed out takes it, emptied.
            AttackTargetList.Release(first);
            var handedOut = g[3].GetAttackableTiles();
            MoveUnit(hostile, g[5]);
            GridManager.ComputeAttackableTiles(attacker, from);
            expect.Equal("handed out: kept", "8", g.Indices(handedOut));
            expect.True("handed out: the tile has the spare", ReferenceEquals(first, g[3].attackableTiles));
            expect.Equal("the spare's targets", "5", g.Indices(g[3].attackableTiles));
            expect.Equal("the other tile's targets", "5", g.Indices(g[1].attackableTiles));

            // No target: a tile's empty list stands for the empty result; a
            // handed-out one with targets is left as it is.
            var second = g[3].GetAttackableTiles();
            hostile.tile.unit = null;
            factions.factions[1].units.Remove(hostile);
            GridManager.ComputeAttackableTiles(attacker, from);
            expect.Equal("no target", 0, g[1].attackableTiles.Count);
            expect.Equal("handed out, no target: kept", "5", g.Indices(second));
            expect.Equal("handed out, no target: the tile's is empty", 0, g[3].attackableTiles.Count);
            return expect.Report();
        }

        static Unit Place(Unit unit, Tile tile, int factionID, FactionManager factions)
        {
            unit.tile = tile;
            tile.unit = unit;
            unit.factionID = factionID;
            factions.factions[factionID].units.Add(unit);
            return unit;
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
                new PositionCase("left of the grid, wrapping into a column", new Vector3(-2.5f, 0f, 3.5f), -1),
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

        // Markers from the layout's prefabs: parked, target markers growing on
        // demand; five cover markers per kind made from the one template.
        public static string Markers()
        {
            var expect = new Expect();
            var controlObject = new GameObject("game control");
            controlObject.SetActive(false);
            GameControl.instance = controlObject.AddComponent<GameControl>();
            GameControl.instance.enableCover = true;
            GridManager manager = Generated(0, 5, 5);
            for (int i = 0; i < 6; i++)
                manager.markerPrefabs.Add(new GameObject("marker " + i).transform);
            Transform half = new GameObject("half template").transform;
            half.localScale = new Vector3(2f, 2f, 2f);
            manager.halfCoverMarkers.Add(half);
            manager.fullCoverMarkers.Add(new GameObject("full template").transform);
            manager.CreateIndicators();

            Vector3 parked = new Vector3(0f, 99999f, 0f);
            expect.Equal("ten target markers", 10, manager.targetMarkers.Count);
            expect.Exact("target markers parked", parked, manager.targetMarkers[9].position);
            expect.Exact("hover marker parked", parked, manager.hoverMarker.position);
            expect.True("markers under the manager", manager.pointerMarker.parent == manager.transform);
            expect.Equal("five half-cover markers", 5, manager.halfCoverMarkers.Count);
            expect.Equal("five full-cover markers", 5, manager.fullCoverMarkers.Count);
            expect.False("the template left the list", manager.halfCoverMarkers.Contains(half));
            expect.Exact("scaled by half the tile size on hex", new Vector3(1f, 1f, 1f), manager.halfCoverMarkers[0].localScale);
            expect.False("cover markers hidden", manager.fullCoverMarkers[4].gameObject.activeSelf);

            var tiles = GridManager.GetGrid().tiles.GetRange(0, 12);
            GridManager.ShowTargetMarkers(tiles);
            expect.Equal("grown to the tiles", 12, manager.targetMarkers.Count);
            expect.Exact("marker on its tile", tiles[11].GetPos() + new Vector3(0f, 0.1f, 0f), manager.targetMarkers[11].position);
            GridManager.HideTargetMarkers();
            expect.Exact("parked again", parked, manager.targetMarkers[11].position);
            GridManager.ShowHoverMarker(new Vector3(1f, 0f, 2f));
            expect.Exact("hover marker above the point", new Vector3(1f, 0.05f, 2f), manager.hoverMarker.position);
            GridManager.MovePointerMarker(tiles[3]);
            expect.Exact("pointer on the tile", tiles[3].GetPos(), manager.pointerMarker.position);
            GridManager.MovePointerMarker(null);
            expect.Exact("none leaves it", tiles[3].GetPos(), manager.pointerMarker.position);
            return expect.Report();
        }

        public static string DeploymentTiles()
        {
            var expect = new Expect();
            GridManager manager = Generated(1, 3, 3);
            var tiles = manager.grid.tiles;
            tiles[2].deployFactionID = 1;
            tiles[7].deployFactionID = 1;
            tiles[4].deployFactionID = 0;
            var found = GridManager.GetDeploymentTiles(1);
            expect.Equal("tiles of the faction", 2, found.Count);
            expect.True("in grid order", found[0] == tiles[2] && found[1] == tiles[7]);
            manager.deploymentTiles = found;
            tiles[7].unit = new GameObject("unit").AddComponent<Unit>();
            expect.Equal("free deployment tiles", 1, GridManager.CountFreeDeploymentTiles());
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
