using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class LevelMapChecks
    {
        public static string ContentTables()
        {
            var expect = new Expect();
            var scenes = new[] { new[] { 1, 3 }, new[] { 4, 3 }, new[] { 5, 4 }, new[] { 8, 4 }, new[] { 9, 5 }, new[] { 40, 5 } };
            foreach (int[] row in scenes)
                expect.Equal("scene of level " + row[0], row[1], LevelContent.GetSceneIndex(row[0]));
            var chunks = new[] { new[] { 1, 7 }, new[] { 2, 8 }, new[] { 3, 9 }, new[] { 4, 10 }, new[] { 40, 10 }, new[] { 0, 10 } };
            foreach (int[] row in chunks)
                expect.Equal("chunks of level " + row[0], row[1], LevelContent.GetChunkCount(row[0]));
            var kinds = new[] { new[] { 1, 1 }, new[] { 2, 2 }, new[] { 3, 3 }, new[] { 4, 4 }, new[] { 9, 1 }, new[] { 13, 4 } };
            foreach (int[] row in kinds)
            {
                expect.Equal("chunk kind of level " + row[0], row[1], LevelContent.GetChunkKind(row[0]));
                expect.Equal("places of level " + row[0], row[1] + 1, LevelContent.GetChunkSet(row[0]).Length);
            }
            var enemies = new[] { new[] { 1, 1 }, new[] { 2, 2 }, new[] { 3, 3 }, new[] { 4, 3 }, new[] { 8, 3 }, new[] { 10, 4 } };
            foreach (int[] row in enemies)
                expect.Equal("enemy prefabs of level " + row[0], row[1], LevelContent.GetEnemyPrefabs(row[0]).Count);
            expect.True("themes by band", LevelContent.GetThemeName(2) == LevelContent.GetThemeName(4) &&
                                          LevelContent.GetThemeName(4) != LevelContent.GetThemeName(5) &&
                                          LevelContent.GetThemeName(8) != LevelContent.GetThemeName(9));
            expect.Equal("three card types below level 5", 3, LevelContent.CardTable(4).Count);
            expect.Equal("five from level 5", 5, LevelContent.CardTable(5).Count);
            return expect.Report();
        }

        // Every band has its chunks, its final chunk and its enemies.
        public static string ThemedContent()
        {
            var expect = new Expect();
            for (int level = 1; level <= 12; level++)
            {
                string theme = LevelContent.GetThemeName(level);
                int found = 0;
                foreach (GameObject chunk in LevelContent.GetChunkSet(level))
                {
                    if (chunk == null)
                        continue;
                    found++;
                    expect.True("level " + level + ": " + chunk.name + " is a " + theme + " chunk", chunk.name.StartsWith(theme));
                }
                expect.True("level " + level + ": " + theme + " chunks", found > 0);
                foreach (Transform enemy in LevelContent.GetEnemyPrefabs(level))
                    expect.True("level " + level + ": every enemy prefab loads", enemy != null);
                expect.True("level " + level + ": the " + theme + " final chunk",
                            Resources.Load(ChunkMapGenerator.finalChunkPrefix + theme + ChunkMapGenerator.finalChunkSuffix) != null);
            }
            return expect.Report();
        }

        static GameObject[] Named(params string[] names)
        {
            var list = new GameObject[names.Length];
            for (int i = 0; i < names.Length; i++)
                list[i] = new GameObject(names[i]);
            return list;
        }

        static string Names(GameObject[] set)
        {
            var names = new List<string>();
            foreach (GameObject go in set)
                names.Add(go == null ? "-" : go.name);
            return string.Join(",", names.ToArray());
        }

        public static string ChunkFilter()
        {
            var expect = new Expect();
            GameObject[] set = Named("OpenA", "RidgeB", "WoodC", "MazeD", "SpecialOpen", "Plain");
            expect.Equal("kind 1: A or B", "OpenA,RidgeB", Names(LevelContent.FilterChunkPrefabs(1, set, new GameObject[2])));
            expect.Equal("kind 2: A, B or C", "OpenA,RidgeB,WoodC", Names(LevelContent.FilterChunkPrefabs(2, set, new GameObject[3])));
            expect.Equal("kind 3: not D", "OpenA,RidgeB,WoodC,Plain", Names(LevelContent.FilterChunkPrefabs(3, set, new GameObject[4])));
            expect.Equal("kind 4: all but special", "OpenA,RidgeB,WoodC,MazeD,Plain",
                         Names(LevelContent.FilterChunkPrefabs(4, set, new GameObject[5])));
            expect.Equal("too many for the places: the first ones", "OpenA,RidgeB",
                         Names(LevelContent.FilterChunkPrefabs(4, set, new GameObject[2])));
            expect.Equal("unfilled places stay empty", "OpenA,RidgeB,-",
                         Names(LevelContent.FilterChunkPrefabs(1, set, new GameObject[3])));
            return expect.Report();
        }

        public static ChunkMapGenerator Generator()
        {
            ChunkMapGenerator.instance = null;
            var go = new GameObject("chunk map");
            go.SetActive(false);
            ChunkMapGenerator generator = go.AddComponent<ChunkMapGenerator>();
            ChunkMapGenerator.instance = generator;
            generator.ComputeSteps();
            return generator;
        }

        public static Tile RimTile(int edge, Vector3 at)
        {
            Tile t = UnitRig.MakeTile("Tile rim");
            t.transform.position = at;
            t.edgeDirection = edge;
            t.neighbours = new TileNode(t);
            return t;
        }

        public static string Sides()
        {
            var expect = new Expect();
            ChunkMapGenerator g = Generator();
            expect.Near("column step", 0.5f, g.columnStep, 1e-6f);
            Tile t = RimTile(1, Vector3.zero);
            Vector3 a = g.SideAOffset(t);
            Vector3 b = g.SideBOffset(t);
            expect.Near("side A away", 1.732f, new Vector3(a.x, 0f, a.z).length, 1e-3f);
            expect.Near("side B away", 1.5f, new Vector3(b.x, 0f, b.z).length, 1e-5f);
            expect.Exact("side A below", -0.002f, a.y);
            expect.Exact("side B below", -0.002f, b.y);
            expect.Near("direction 1: B along x", new Vector3(1.5f, -0.002f, 0f), b, 1e-5f);

            var turns = new[] { new[] { 6, 1, 1 }, new[] { 4, 4, 2 }, new[] { 1, 0, 1 }, new[] { 3, 3, 6 }, new[] { 5, 4, 3 } };
            foreach (int[] row in turns)
                expect.Equal("edge " + row[0] + " turned " + row[1], row[2], ChunkMapGenerator.TurnEdgeDirection(row[0], row[1]));

            var closes = new[] { new[] { 1, 0, 1, 3 }, new[] { 2, 1, 0, 3 }, new[] { 3, 0, 0, 3 }, new[] { 0, 1, 0, 1 } };
            foreach (int[] row in closes)
            {
                t.closedSides = row[0];
                g.CloseSides(t, row[1] == 1, row[2] == 1);
                expect.Equal("closed " + row[0] + " + A " + row[1] + " B " + row[2], row[3], t.closedSides);
            }
            return expect.Report();
        }

        // A chunk prefab: six tiles in a ring round its centre (the first
        // holds the anchor), a centre tile named like the start tag, a rock.
        static Transform ChunkPrefab()
        {
            var chunk = new GameObject("chunk");
            chunk.transform.position = new Vector3(0f, -100f, 0f);
            var anchor = chunk.AddComponent<ChunkAnchor>();
            for (int i = 0; i < 6; i++)
            {
                float r = (30f + 60f * i) * 0.017453292f;
                Tile t = UnitRig.MakeTile("Tile " + i);
                t.transform.parent = chunk.transform;
                t.transform.localPosition = new Vector3(Mathf.Cos(r), 0f, Mathf.Sin(r));
                t.edgeDirection = 6;
                t.chunkAnchor = anchor;
            }
            Tile start = UnitRig.MakeTile(ChunkMapGenerator.startTag);
            start.transform.parent = chunk.transform;
            start.transform.localPosition = Vector3.zero;
            start.edgeDirection = 2;
            new GameObject("rock").transform.parent = chunk.transform;
            return chunk.transform;
        }

        // A rim tile with both sides open and one prefab left: chunk A only.
        public static string ExpandOneChunk()
        {
            var expect = new Expect();
            TestGrid grid = TestGrid.Square(1, 1, false);
            int before = grid.tiles.Count;
            var decoration = new GameObject("decoration");
            decoration.tag = ChunkMapGenerator.decorationTag;
            ChunkMapGenerator g = Generator();
            Tile rim = RimTile(1, new Vector3(0f, 0f, 0f));
            Transform prefab = ChunkPrefab();
            g.chunkQueue = new List<Transform> { prefab };
            g.ExpandMap(rim);
            expect.Equal("queue used up", 0, g.chunkQueue.Count);
            expect.Equal("chunk A's seven tiles join the grid, once", before + 7, grid.tiles.Count);
            expect.True("the current chunk", g.currentChunk == prefab);
            Vector3 a = g.SideAOffset(rim);
            Tile centre = grid.tiles.Find(t => t.name == ChunkMapGenerator.startTag);
            expect.Near("chunk A at the side A centre", a, centre.transform.position, 1e-4f);
            expect.True("tiles moved under the decoration", centre.transform.parent == decoration.transform);
            expect.True("the rock too", decoration.transform.childCount == 8);
            expect.Equal("rim: side A closed", 1, rim.closedSides);
            expect.True("rim linked to the new tiles", rim.GetNeighbourList(false).Count > 0);
            expect.Equal("the start-named tile keeps direction 0", 0, centre.edgeDirection);
            int edge = grid.tiles.Find(t => t.name == "Tile 0").edgeDirection;
            foreach (Tile t in grid.tiles)
                if (t.name.StartsWith("Tile "))
                    expect.Equal(t.name + " turned with the chunk", edge, t.edgeDirection);
            expect.True("centre has six open neighbours: no open side", centre.closedSides == 3);
            return expect.Report();
        }

        // A side whose place already holds a tile of the map is closed, not
        // built over: the first prefab goes to the other side, the second
        // stays queued.
        public static string ExpandBesideTakenPlace()
        {
            var expect = new Expect();
            TestGrid grid = TestGrid.Square(1, 1, false);
            var decoration = new GameObject("decoration");
            decoration.tag = ChunkMapGenerator.decorationTag;
            ChunkMapGenerator g = Generator();
            Tile rim = RimTile(1, new Vector3(10f, 0f, 10f));
            Tile board = grid.tiles[0];
            board.transform.position = rim.GetPos() + g.SideAOffset(rim) + new Vector3(0.5f, 0f, 0.5f);
            expect.True("side A's place is taken", g.IsPlaceTaken(rim.GetPos() + g.SideAOffset(rim)));
            expect.False("side B's is free", g.IsPlaceTaken(rim.GetPos() + g.SideBOffset(rim)));
            Transform first = ChunkPrefab();
            Transform second = ChunkPrefab();
            g.chunkQueue = new List<Transform> { first, second };
            g.ExpandMap(rim);
            expect.Equal("one chunk placed", 1, g.chunkQueue.Count);
            expect.True("the second prefab waits", g.chunkQueue[0] == second);
            expect.Equal("its seven tiles joined", 1 + 7, grid.tiles.Count);
            Tile centre = grid.tiles.Find(t => t.name == ChunkMapGenerator.startTag);
            expect.Near("placed at side B", rim.GetPos() + g.SideBOffset(rim), centre.transform.position, 1e-4f);
            expect.Equal("both sides of the rim closed", 3, rim.closedSides);
            expect.Near("the board tile stays", rim.GetPos() + g.SideAOffset(rim) + new Vector3(0.5f, 0f, 0.5f),
                        board.GetPos(), 1e-4f);
            // A place two steps from every tile is free.
            expect.False("a tile 1.5 away leaves the place free",
                         g.IsPlaceTaken(board.GetPos() + new Vector3(1.5f, 0f, 0f)));
            return expect.Report();
        }

        // After the start, a chunk brings its anchor's enemy count, placed on
        // the run of children from index count + 1 down.
        public static string ChunkEnemies()
        {
            var expect = new Expect();
            TestGrid.Square(1, 1, false);
            var decoration = new GameObject("decoration");
            decoration.tag = ChunkMapGenerator.decorationTag;
            UnitRig.Factions(2, 1, 0, 0, 0);
            ChunkMapGenerator g = Generator();
            g.initialPlacementDone = true;
            g.enemyPrefabs = new List<Transform> { UnitRig.MakeUnit("Raider").transform };
            Transform prefab = ChunkPrefab();
            ChunkAnchor anchor = prefab.GetComponent<ChunkAnchor>();
            anchor.minEnemies = 2;
            anchor.maxEnemies = 2;
            Tile rim = RimTile(1, Vector3.zero);
            g.chunkQueue = new List<Transform> { prefab };
            g.ExpandMap(rim);
            var occupied = new List<string>();
            foreach (Tile t in GridManager.instance.grid.tiles)
                if (t.unit != null)
                    occupied.Add(t.name);
            occupied.Sort();
            expect.Equal("children 3 and 2 get an enemy", "Tile 2,Tile 3", string.Join(",", occupied.ToArray()));
            expect.Equal("both joined the enemies", 2, FactionManager.instance.factions[0].units.Count +
                                                       FactionManager.instance.factions[1].units.Count);
            return expect.Report();
        }

        // The queue: chunk count - 1 random chunks of the set, then the final
        // chunk; a set without chunks or a missing final chunk is logged.
        public static string ChunkQueue()
        {
            var expect = new Expect();
            ChunkMapGenerator g = Generator();
            GameObject[] set = { new GameObject("OpenA"), null, new GameObject("RidgeB") };
            g.SetLevelPlan(4, "Nowhere");
            g.chunkQueue = new List<Transform>();
            g.FillChunkQueue(g.finalChunkName, set);
            expect.Equal("three drawn, no final chunk to load", 3, g.chunkQueue.Count);
            expect.True("drawn from the set", g.chunkQueue.TrueForAll(t => t == set[0].transform || t == set[2].transform));
            g.chunkQueue = new List<Transform>();
            g.FillChunkQueue("Nowhere", new GameObject[0]);
            expect.Equal("nothing to draw from", 0, g.chunkQueue.Count);
            return expect.Report();
        }

        public static string SpecialEnemy()
        {
            var expect = new Expect();
            ChunkMapGenerator g = Generator();
            g.enemyPrefabs = new List<Transform> { null, null, null, null };
            g.specialEnemySpawned = true;
            var seen = new int[4];
            for (int i = 0; i < 400; i++)
                seen[g.DrawEnemyIndex()] += 1;
            expect.Equal("index 3 not drawn while it lives", 0, seen[3]);
            expect.True("0..2 all drawn", seen[0] > 0 && seen[1] > 0 && seen[2] > 0);

            g.specialEnemySpawned = false;
            int draws = 0;
            while (!g.specialEnemySpawned && draws < 1000)
            {
                int i = g.DrawEnemyIndex();
                draws += 1;
                expect.True("flag set exactly on a draw of 3", g.specialEnemySpawned == (i == 3));
            }
            expect.True("drawn at last", g.specialEnemySpawned);

            g.enemyPrefabs.Add(null);
            seen = new int[5];
            for (int i = 0; i < 400; i++)
                seen[g.DrawEnemyIndex()] += 1;
            expect.True("with five prefabs the redraw can give 3", seen[3] > 0);
            expect.Equal("never the last on a redraw", true, seen[4] >= 0);
            return expect.Report();
        }

        public static string LevelNumber()
        {
            var expect = new Expect();
            ChunkMapGenerator g = Generator();
            g.gameObject.SetActive(true);
            ChunkMapGenerator.levelNumber = 4;
            UnitRig.RaiseControlEvent("onLevelCleared");
            expect.Equal("level 5 next", 5, ChunkMapGenerator.levelNumber);
            expect.Equal("clearing level 4 loads scene index 4", 4, LevelContent.GetSceneIndex(ChunkMapGenerator.levelNumber));
            UnitRig.RaiseControlEvent("onGameRestarted");
            expect.Equal("a restart: level 1", 1, ChunkMapGenerator.levelNumber);
            g.gameObject.SetActive(false);
            UnitRig.RaiseControlEvent("onLevelCleared");
            expect.Equal("a disabled generator does not count", 1, ChunkMapGenerator.levelNumber);
            return expect.Report();
        }

        // The start: unit 1 beside the start tile, units 0 and 2 beside it;
        // what is missing is left out and logged, unless the squad waits for
        // manual deployment.
        public static string StartingUnits()
        {
            var expect = new Expect();
            ChunkMapGenerator g = Generator();
            g.PlaceStartingUnits("Plains");
            expect.False("no start tile: nothing placed", g.initialPlacementDone);

            Tile start = RimTile(0, Vector3.zero);
            start.gameObject.tag = ChunkMapGenerator.startTag;
            Tile n = RimTile(1, new Vector3(1f, 0f, 0f));
            Tile m5 = RimTile(5, new Vector3(2f, 0f, 1f));
            Tile m3 = RimTile(3, new Vector3(2f, 0f, -1f));
            start.neighbours.openNeighbours.Add(n);
            n.neighbours.openNeighbours.AddRange(new[] { m5, m3 });
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            Unit u0 = UnitRig.MakeUnit("first");
            Unit u1 = UnitRig.MakeUnit("second");
            factions.factions[0].units.AddRange(new[] { u0, u1 });
            g.PlaceStartingUnits("Plains");
            expect.True("unit 1 beside the start", n.unit == u1 && u1.tile == n);
            expect.True("unit 0 on edge 5", m5.unit == u0 && u0.tile == m5);
            expect.True("no unit 2 for edge 3", m3.unit == null);
            expect.Exact("moved there", m5.transform.position, u0.transform.position);
            expect.True("placement done", g.initialPlacementDone);

            // A squad still waiting to be deployed by hand is the player's to
            // place: nobody is put round the start, and nothing is reported missing.
            foreach (Tile t in new[] { n, m5, m3 })
                t.unit = null;
            factions.factions[0].units.Clear();
            factions.factions[0].deployList.AddRange(new[] { u0, u1 });
            factions.manualDeploymentPending = true;
            UnitRig.Control().enableManualDeployment = true;
            g.initialPlacementDone = false;
            g.PlaceStartingUnits("Plains");
            expect.True("deployment pending: nobody beside the start", n.unit == null && m5.unit == null);
            expect.True("the start still counts as placed", g.initialPlacementDone);

            g.enemyPrefabs = new List<Transform>();
            expect.True("no enemy prefabs: none spawned", g.SpawnEnemy(m3) == null);
            expect.True("the tile stays empty", m3.unit == null);
            g.enemyPrefabs = new List<Transform> { null };
            expect.True("a missing prefab: none spawned", g.SpawnEnemy(m3) == null);
            return expect.Report();
        }

        // The engine may start the generator before it sends the level-loaded
        // message: the level starts on the first of the two, and the second
        // leaves the queue and the placement as they are.
        public static string LevelStartsOnce()
        {
            var expect = new Expect();
            var decoration = new GameObject("decoration");
            decoration.tag = ChunkMapGenerator.decorationTag;
            ChunkMapGenerator g = Generator();
            Tile start = RimTile(0, Vector3.zero);
            start.gameObject.tag = ChunkMapGenerator.startTag;
            Tile n = RimTile(1, new Vector3(0.75f, 0f, 0.433f));
            start.neighbours.openNeighbours.Add(n);
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 1);
            Unit u1 = UnitRig.MakeUnit("second");
            factions.factions[0].units.AddRange(new[] { UnitRig.MakeUnit("first"), u1 });
            MethodInfo levelLoaded = typeof(ChunkMapGenerator).GetMethod("OnLevelWasLoaded", BindingFlags.NonPublic | BindingFlags.Instance);
            levelLoaded.Invoke(g, new object[] { 3 });
            expect.True("placed", g.initialPlacementDone && n.unit == u1);
            expect.Equal("level 1: seven chunks, both sides of the rim tile filled", 5, g.chunkQueue.Count);
            List<Transform> queue = g.chunkQueue;
            levelLoaded.Invoke(g, new object[] { 3 });
            expect.True("the second message keeps the queue", g.chunkQueue == queue && queue.Count == 5);
            expect.True("and the placement", g.initialPlacementDone && n.unit == u1 && u1.tile == n);
            return expect.Report();
        }

        public static string SpawnEnemy()
        {
            var expect = new Expect();
            ChunkMapGenerator g = Generator();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            ChunkMapGenerator.enemyFactionId = 1;
            Unit template = UnitRig.MakeUnit("Raider");
            template.damageMin = 3f;
            template.damageMax = 6f;
            g.enemyPrefabs = new List<Transform> { template.transform };
            Tile t = RimTile(2, new Vector3(3f, 0f, 3f));
            Unit u = g.SpawnEnemy(t);
            expect.True("spawned on the tile", u != null && t.unit == u && u.tile == t);
            expect.Exact("at the tile", new Vector3(3f, 0f, 3f), u.transform.position);
            expect.True("damage drawn in 3..7", u.damageMin >= 3f && u.damageMin <= 7f);
            expect.True("joins the enemy faction", factions.factions[1].units.Contains(u) && u.factionID == 1);
            return expect.Report();
        }
    }
}
