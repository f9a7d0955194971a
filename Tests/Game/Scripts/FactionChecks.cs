using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;
using Random = OrvixEngine.Random;

namespace GameChecks
{
    // A battle in play for the faction checks: a square test grid with its
    // (inactive) game control, a registered turn control and faction manager,
    // and units put on the grid's tiles in order.
    public sealed class FactionRig
    {
        public TestGrid grid;
        public TurnControl turns;
        public FactionManager manager;
        public List<int> winners = new List<int>();
        int nextTile;

        public static FactionRig Make(int turnMode, int moveOrder, int width = 4, int length = 4)
        {
            var rig = new FactionRig();
            rig.grid = TestGrid.Square(width, length, false);
            rig.grid.manager.selectionMarker = new GameObject("selection").transform;
            rig.turns = new GameObject("turns").AddComponent<TurnControl>();
            rig.turns.turnMode = turnMode;
            rig.turns.moveOrder = moveOrder;
            TurnControl.instance = rig.turns;
            rig.manager = new GameObject("factions").AddComponent<FactionManager>();
            FactionManager.instance = rig.manager;
            GameControl.gameState = 2;
            GameControl.onGameOver += id => rig.winners.Add(id);
            return rig;
        }

        public Faction AddFaction(int id, bool player, int units)
        {
            var f = new Faction();
            f.factionID = id;
            f.isPlayerFaction = player;
            for (int i = 0; i < units; i++)
                f.units.Add(NewUnit("f" + id + "u" + i, id));
            manager.factions.Add(f);
            if (player)
                manager.playerFactionIDs.Add(id);
            return f;
        }

        // A unit on the next free tile of the grid.
        public Unit NewUnit(string name, int factionID)
        {
            Unit u = TestGrid.PutUnit(grid[nextTile++]);
            u.name = name;
            u.factionID = factionID;
            return u;
        }

        // A unit to instantiate from: parked off the grid.
        public static Unit Template(string name, float cost)
        {
            var go = new GameObject(name);
            go.transform.position = new Vector3(0f, -100f, 0f);
            Unit u = go.AddComponent<Unit>();
            u.cost = (int)cost;
            return u;
        }

        public void SetTurn(int factionIndex)
        {
            manager.currentFactionIndex = factionIndex;
        }

        public static string Names(List<Unit> units)
        {
            var names = new List<string>();
            foreach (Unit u in units)
                names.Add(u == null ? "none" : u.name);
            return string.Join(",", names.ToArray());
        }
    }

    public static class FactionChecks
    {
        public static string SortByTurnPriority()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction f = rig.AddFaction(0, true, 4);
            float[] priorities = { 1f, 3f, 3f, 2f };
            for (int i = 0; i < 4; i++)
                f.units[i].turnPriority = priorities[i];
            List<Unit> input = f.units;
            List<Unit> sorted = FactionManager.SortByTurnPriority(input);
            expect.Equal("highest first, ties in list order", "f0u1,f0u2,f0u3,f0u0", FactionRig.Names(sorted));
            expect.Equal("the input list ends empty", 0, input.Count);

            float[] low = { 0f, -2f, 0f, -1f };
            for (int i = 0; i < 4; i++)
                sorted[i].turnPriority = low[i];
            expect.Equal("priorities of 0 or below keep list order", "f0u1,f0u2,f0u3,f0u0",
                         FactionRig.Names(FactionManager.SortByTurnPriority(sorted)));
            return expect.Report();
        }

        public static string AISelectNextUnit()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 1);
            rig.AddFaction(0, true, 1);
            Faction ai = rig.AddFaction(1, false, 3);
            rig.SetTurn(1);
            ai.units[1].ap = 0f;
            for (int i = 0; i < 3; i++)
            {
                expect.False("call " + i + " leaves units to act", ai.SelectNextUnit(false));
                expect.Equal("call " + i + " selects", i, ai.selectedIndex);
            }
            expect.Exact("a selected unit starts its turn", ai.units[1].fullAP, ai.units[1].ap);
            expect.True("the fourth with a new turn: none left", ai.SelectNextUnit(true));
            expect.Equal("and no selection", -1, ai.selectedIndex);
            ai.selectedIndex = 2;
            expect.False("without a new turn it goes round", ai.SelectNextUnit(false));
            expect.Equal("to the first unit", 0, ai.selectedIndex);
            return expect.Report();
        }

        public static string RemoveUnit()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 1);
            rig.AddFaction(0, true, 1);
            Faction ai = rig.AddFaction(1, false, 5);
            rig.SetTurn(1);
            List<Unit> u = new List<Unit>(ai.units);
            ai.selectedIndex = 2;
            ai.RemoveUnit(u[2]);
            expect.Equal("removing the selected unit moves back", 1, ai.selectedIndex);
            ai.RemoveUnit(u[0]);
            expect.Equal("removing one before it moves back", 0, ai.selectedIndex);
            ai.RemoveUnit(u[4]);
            expect.Equal("removing one after it does not", 0, ai.selectedIndex);
            ai.RemoveUnit(rig.AddFaction(5, false, 1).units[0]);
            expect.Equal("a unit of another faction changes nothing", 0, ai.selectedIndex);
            expect.Equal("what is left", "f1u1,f1u3", FactionRig.Names(ai.units));
            ai.SelectNextUnit(false);
            expect.Equal("the next selection is the unit that followed", "f1u3", ai.units[ai.selectedIndex].name);
            return expect.Report();
        }

        public static string PlayerAutoSelect()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 1);
            Faction player = rig.AddFaction(0, true, 3);
            rig.AddFaction(1, false, 1);
            rig.SetTurn(0);
            player.units[0].turnDone = true;
            rig.grid.control.unitAutoSelectArmed = false;
            expect.False("units left", player.SelectNextUnit(true));
            expect.True("the first call only arms", GameControl.IsUnitAutoSelectArmed());
            expect.True("and selects nothing", GameControl.selectedUnit == null);
            expect.False("units left", player.SelectNextUnit(true));
            expect.True("armed, the first unit not done is selected", GameControl.selectedUnit == player.units[1]);

            player.units[1].stunCounter = 5;
            GameControl.ClearSelectedUnit();
            player.SelectNextUnit(true);
            expect.True("a stunned unit is passed over", GameControl.selectedUnit == player.units[2]);
            expect.True("and marked done", player.units[1].turnDone);
            return expect.Report();
        }

        // Every unit stunned: one reset of the units frees none, and the
        // faction's turn ends instead of starting over and over.
        public static string AllStunnedEndsTurn()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 1);
            Faction player = rig.AddFaction(0, true, 2);
            Faction ai = rig.AddFaction(1, false, 1);
            rig.SetTurn(0);
            rig.grid.control.unitAutoSelectArmed = true;
            foreach (Unit u in player.units)
                u.stunCounter = 5;
            expect.True("the faction has no unit to act", player.SelectNextUnit(true));
            expect.True("nothing selected", GameControl.selectedUnit == null);

            FactionManager.ContinueFactionTurn();
            expect.Equal("continuing hands the turn to the next faction", 1, rig.manager.currentFactionIndex);
            expect.Equal("whose first unit has the turn", 0, ai.selectedIndex);
            return expect.Report();
        }

        // A faction without units ends its turn at once; with no units
        // anywhere the turn order stops (a stack overflow would fail here).
        public static string EmptyFactionsEndTheirTurn()
        {
            var expect = new Expect();
            int[,] modes = { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 0, 0 } };
            for (int i = 0; i < modes.GetLength(0); i++)
            {
                string mode = "mode " + modes[i, 0] + " order " + modes[i, 1];
                FactionRig rig = FactionRig.Make(modes[i, 0], modes[i, 1]);
                rig.AddFaction(0, false, 0);
                Faction ai = rig.AddFaction(1, false, 2);
                rig.AddFaction(2, false, 0);
                rig.SetTurn(0);
                TurnControl.NextTurn();
                expect.Equal(mode + ": the faction with units has the turn", 1, rig.manager.currentFactionIndex);
                expect.True(mode + ": its unit is selected", ai.selectedIndex >= 0 || modes[i, 1] == 0);

                ai.units.Clear();
                TurnControl.NextTurn();
                TurnControl.NextTurn();
                expect.Equal(mode + ": turns advanced", 2, rig.turns.turnCount);
                Object.DestroyImmediate(rig.manager.gameObject);
            }

            FactionRig queue = FactionRig.Make(2, 2);
            queue.AddFaction(0, false, 0);
            TurnControl.NextTurn();
            expect.Equal("unit queue without units: no unit", -1, queue.manager.currentUnitIndex);
            return expect.Report();
        }

        // Once the player has destroyed every enemy the AI faction stays in play, empty, and still
        // takes its whole-faction turn, whose end the rules' timers count; unit by unit it is passed over.
        public static string AnEmptyAIFactionStillTakesItsTurn()
        {
            var expect = new Expect();
            // Move order, then the faction that has the turn after the player's.
            int[,] cases = { { 0, 1 }, { 1, 0 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                FactionRig rig = FactionRig.Make(0, cases[i, 0]);
                rig.AddFaction(0, true, 2);
                rig.AddFaction(1, false, 0);
                rig.SetTurn(0);
                TurnControl.NextTurn();
                expect.Equal("move order " + cases[i, 0] + ": the faction with the turn", cases[i, 1], rig.manager.currentFactionIndex);
                Object.DestroyImmediate(rig.manager.gameObject);
            }
            return expect.Report();
        }

        public static string NextFactionTurnRestoresHP()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction player = rig.AddFaction(0, true, 2);
            Faction ai = rig.AddFaction(1, false, 1);
            player.units[0].hp = 3f;
            player.units[0].fullHP = 12f;
            player.units[1].hp = 1f;
            ai.units[0].hp = 2f;
            rig.SetTurn(1);
            FactionManager.NextFactionTurn();
            expect.Equal("the player's turn", 0, rig.manager.currentFactionIndex);
            expect.Exact("its units at their base full hit points", 12f, player.units[0].hp);
            expect.Exact("every one", 10f, player.units[1].hp);
            expect.Exact("the other faction's units untouched", 2f, ai.units[0].hp);
            expect.True("its first unit selected", GameControl.selectedUnit == player.units[0]);

            player.units[0].hp = 3f;
            rig.turns.turnMode = 1;
            rig.SetTurn(1);
            FactionManager.NextFactionSimple();
            expect.Equal("NextFactionSimple: the player's turn", 0, rig.manager.currentFactionIndex);
            expect.Exact("NextFactionSimple restores no hit points", 3f, player.units[0].hp);

            rig.turns.turnMode = 2;
            rig.manager.allUnits = new List<Unit> { ai.units[0], player.units[0] };
            rig.manager.currentUnitIndex = 0;
            FactionManager.NextUnitTurn();
            expect.Exact("NextUnitTurn restores no hit points", 3f, player.units[0].hp);
            expect.Equal("the queue moved on", 1, rig.manager.currentUnitIndex);
            return expect.Report();
        }

        // After a player faction left the list, positions and IDs differ: the
        // faction whose turn it is stays the same one, and it is its own ID
        // that says whether it is the player's turn.
        public static string IndexAndIDKeptApart()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction first = rig.AddFaction(0, true, 1);
            Faction second = rig.AddFaction(1, true, 1);
            Faction ai = rig.AddFaction(2, false, 1);
            rig.SetTurn(2);
            Unit.RaiseUnitDestroyed(first.units[0]);
            expect.Equal("the emptied player faction left", 2, rig.manager.factions.Count);
            expect.Equal("the AI faction keeps the turn", 1, rig.manager.currentFactionIndex);
            expect.Equal("its ID", 2, FactionManager.GetCurrentFactionID());
            expect.False("not the player's turn", FactionManager.IsPlayerTurn());

            second.units[0].hp = 1f;
            FactionManager.NextFactionTurn();
            expect.Equal("next: the remaining player faction", 1, FactionManager.GetCurrentFactionID());
            expect.True("the player's turn", FactionManager.IsPlayerTurn());
            expect.Exact("its own units are restored", 10f, second.units[0].hp);
            expect.Equal("no game over", 0, rig.winners.Count);
            expect.True("GetFaction by ID", FactionManager.GetFaction(2) == ai);
            return expect.Report();
        }

        public static string QueueDestroyedUnit()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(2, 2);
            Faction a = rig.AddFaction(0, false, 2);
            Faction b = rig.AddFaction(1, false, 2);
            FactionManager.PrepareFactions();
            List<Unit> queue = rig.manager.allUnits;
            expect.Equal("the queue", "f0u0,f0u1,f1u0,f1u1", FactionRig.Names(queue));
            rig.manager.currentUnitIndex = 1;
            Unit[] u = { a.units[0], a.units[1], b.units[0], b.units[1] };
            Unit.RaiseUnitDestroyed(u[3]);
            expect.Equal("one after the current does not move it", 1, rig.manager.currentUnitIndex);
            Unit.RaiseUnitDestroyed(u[1]);
            expect.Equal("the current one moves it back", 0, rig.manager.currentUnitIndex);
            expect.Equal("the queue", "f0u0,f1u0", FactionRig.Names(rig.manager.allUnits));
            expect.Equal("counted down", 2, rig.manager.totalUnitCount);
            FactionManager.NextUnitTurn();
            expect.Equal("the unit after the destroyed one is next", 1, rig.manager.currentUnitIndex);
            expect.Equal("its faction has the turn", 1, FactionManager.GetCurrentFactionID());
            return expect.Report();
        }

        public static string GameOverOnePlayerOneAI()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction player = rig.AddFaction(0, true, 1);
            Faction ai = rig.AddFaction(1, false, 2);
            Unit.RaiseUnitDestroyed(ai.units[0]);
            expect.Equal("one enemy left: no game over", 0, rig.winners.Count);
            Unit.RaiseUnitDestroyed(player.units[0]);
            expect.Equal("the last player unit: the AI wins", "1", string.Join(",", rig.winners.ConvertAll(w => w.ToString()).ToArray()));
            expect.Equal("game over", 3, GameControl.gameState);
            expect.Equal("the player faction left", 1, rig.manager.factions.Count);
            Unit.RaiseUnitDestroyed(ai.units[0]);
            expect.Equal("the game ends once", 1, rig.winners.Count);
            return expect.Report();
        }

        // Destroying every enemy ends the battle with the player's win, but
        // not on a chunk-map level, whose enemies arrive with the chunks and
        // which ends at its exit tile.
        public static string LastEnemyEndsBattle()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            rig.AddFaction(0, true, 1);
            Faction ai = rig.AddFaction(1, false, 1);
            Faction other = rig.AddFaction(2, false, 1);
            Unit.RaiseUnitDestroyed(ai.units[0]);
            expect.Equal("another enemy faction still fights", 0, rig.winners.Count);
            expect.Equal("an emptied AI faction stays", 3, rig.manager.factions.Count);
            Unit.RaiseUnitDestroyed(other.units[0]);
            expect.Equal("no enemy left: the player wins", "0", string.Join(",", rig.winners.ConvertAll(w => w.ToString()).ToArray()));
            expect.Equal("game over", 3, GameControl.gameState);

            Object.DestroyImmediate(rig.manager.gameObject);
            FactionRig chunks = FactionRig.Make(0, 0);
            new GameObject("chunk map").AddComponent<ChunkMapGenerator>();
            chunks.AddFaction(0, true, 1);
            Faction enemies = chunks.AddFaction(1, false, 1);
            Unit.RaiseUnitDestroyed(enemies.units[0]);
            expect.Equal("chunk-map level: no game over", 0, chunks.winners.Count);
            expect.Equal("chunk-map level: state kept", 2, GameControl.gameState);
            Unit arrived = chunks.NewUnit("arrived", 1);
            FactionManager.InsertUnit(arrived, 1);
            expect.True("a later enemy joins the emptied faction", enemies.units.Contains(arrived));
            return expect.Report();
        }

        // Per unit one draw of the prefab, then one of the free tile.
        public static string Spawning()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction f = rig.AddFaction(3, false, 0);
            Unit soldier = FactionRig.Template("Soldier", 5f);
            var group = new SpawnGroup();
            group.unitPrefabs.Add(soldier);
            group.prefabLimits.Add(5);
            group.tiles = new List<Tile> { rig.grid[5], rig.grid[6], rig.grid[7] };
            f.spawnGroups.Add(group);

            Random.seed = 4711;
            int m0 = Random.Range(0, 1);
            int o0 = Random.Range(0, 3);
            int m1 = Random.Range(0, 1);
            int o1 = Random.Range(0, 2);
            expect.Equal("one prefab: draws of 0", 0, m0 + m1);
            var free = new List<Tile>(group.tiles);
            Tile firstTile = free[o0];
            free.RemoveAt(o0);
            Tile secondTile = free[o1];

            Random.seed = 4711;
            f.SpawnUnits();
            expect.Equal("limit 2: two units", 2, f.units.Count);
            if (f.units.Count == 2)
            {
                expect.True("the first on the drawn tile", f.units[0].tile == firstTile && firstTile.unit == f.units[0]);
                expect.True("the second on the drawn tile", f.units[1].tile == secondTile && secondTile.unit == f.units[1]);
                expect.Equal("the faction's ID", 3, f.units[1].factionID);
                expect.Near("at the tile", secondTile.GetPos(), f.units[1].transform.position, 1e-5f);
                expect.True("under the faction manager", f.units[0].transform.parent == rig.manager.transform);
            }
            expect.Equal("the prefab's limit is not used up", 5, group.prefabLimits[0]);

            Unit first = f.units[0];
            f.SpawnUnits();
            expect.True("spawning again first destroys the units", first == null);
            expect.Equal("their tiles are free again", 2, f.units.Count);

            var two = new SpawnGroup();
            two.unitPrefabs = new List<Unit> { soldier, FactionRig.Template("Scout", 1f) };
            two.limit = 3;
            two.tiles = new List<Tile> { rig.grid[8], rig.grid[9], rig.grid[10] };
            List<Unit> made = two.Spawn(4);
            expect.Equal("empty limits become one each", "1,1",
                         string.Join(",", two.prefabLimits.ConvertAll(l => l.ToString()).ToArray()));
            expect.Equal("one of each prefab", 2, made.Count);
            if (made.Count == 2)
                expect.True("two different prefabs", made[0].name != made[1].name);

            var occupied = new SpawnGroup();
            occupied.unitPrefabs.Add(soldier);
            occupied.tiles = made.ConvertAll(u => u.tile);
            expect.Equal("no free tile: nothing", 0, occupied.Spawn(4).Count);

            var byCost = new SpawnGroup();
            byCost.unitPrefabs.Add(FactionRig.Template("Tank", 2f));
            byCost.prefabLimits.Add(10);
            byCost.limitMode = 1;
            byCost.limit = 3;
            byCost.tiles = new List<Tile> { rig.grid[11], rig.grid[12], rig.grid[13], rig.grid[14] };
            expect.Equal("limit by cost: 3 takes two units of cost 2", 2, byCost.Spawn(4).Count);
            return expect.Report();
        }

        public static string RandomOrderShuffle()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 1);
            Faction f = rig.AddFaction(0, false, 4);
            var names = new List<string>();
            foreach (Unit u in f.units)
                names.Add(u.name);
            Random.seed = 99;
            var expected = new List<string>();
            while (names.Count > 0)
            {
                int k = Random.Range(0, names.Count);
                expected.Add(names[k]);
                names.RemoveAt(k);
            }
            Random.seed = 99;
            f.selectedIndex = 2;
            f.actedUnits.Add(f.units[0]);
            f.ResetForNewTurn();
            expect.Equal("shuffled by the draws", string.Join(",", expected.ToArray()), FactionRig.Names(f.units));
            expect.Equal("no selection", -1, f.selectedIndex);
            expect.Equal("no acted units", 0, f.actedUnits.Count);

            rig.turns.moveOrder = 0;
            string before = FactionRig.Names(f.units);
            f.ResetForNewTurn();
            expect.Equal("other orders keep the order", before, FactionRig.Names(f.units));
            return expect.Report();
        }

        public static string RelinkTiles()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction f = rig.AddFaction(2, false, 0);
            f.deployTiles = new List<Tile> { rig.grid[3], rig.grid[1], rig.grid[3] };
            var group = new SpawnGroup();
            group.tiles = new List<Tile> { rig.grid[6] };
            f.spawnGroups.Add(group);
            FactionManager.StoreTilePositions();
            expect.Equal("positions stored", 3, f.tilePositions.Count);
            f.deployTiles = new List<Tile>();
            group.tiles = new List<Tile>();

            FactionManager.RelinkTiles(1f);
            expect.Equal("deployment tiles near the positions, each once", "3,1", rig.grid.Indices(f.deployTiles));
            expect.Equal("marked for the faction", 2, rig.grid[1].deployFactionID);
            expect.Equal("spawn tiles", "6", rig.grid.Indices(group.tiles));
            expect.Equal("marked for spawning", 2, rig.grid[6].spawnFactionID);
            expect.Equal("positions cleared", 0, f.tilePositions.Count + group.tilePositions.Count);

            f.tilePositions = new List<Vector3> { rig.grid[0].GetPos() + new Vector3(0f, 0.51f, 0f),
                                                  rig.grid[0].GetPos() + new Vector3(0f, 0.49f, 0f) };
            f.RelinkTiles(1f);
            expect.Equal("closer than half a tile only", "0", rig.grid.Indices(f.deployTiles));
            return expect.Report();
        }

        public static string PrepareAndAlert()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0, 8, 1);
            Faction player = rig.AddFaction(0, false, 2);
            player.isPlayerFaction = true;
            Faction ai = rig.AddFaction(1, false, 1);
            Faction far = rig.AddFaction(2, false, 0);
            player.units[1].turnPriority = 4f;
            ai.units[0].sight = 1; // on tile 2, next to the player's unit on tile 1
            rig.NewUnit("gap", 9);
            rig.NewUnit("gap", 9);
            Unit farUnit = rig.NewUnit("far", 2); // on tile 5, four steps from tile 1
            farUnit.sight = 3;
            far.units.Add(farUnit);
            FactionManager.PrepareFactions();
            expect.Equal("player IDs", "0", string.Join(",", rig.manager.playerFactionIDs.ConvertAll(x => x.ToString()).ToArray()));
            expect.Equal("sorted by priority", "f0u1,f0u0", FactionRig.Names(player.units));
            expect.Equal("units counted", 4, rig.manager.totalUnitCount);
            expect.True("a hostile within its sight is alerted", ai.units[0].alerted);
            expect.False("one beyond its sight is not", farUnit.alerted);
            expect.True("alerts stay on with an AI faction", rig.manager.alertHostiles);
            expect.Equal("hostiles of the player", "f1u0,far", FactionRig.Names(FactionManager.GetHostileUnits(0)));
            expect.Equal("player units", "f0u1,f0u0", FactionRig.Names(FactionManager.GetPlayerUnits()));
            expect.Equal("first player faction", 0, FactionManager.GetFirstPlayerFactionID());
            expect.True("GetFactionUnits is the list itself", FactionManager.GetFactionUnits(1) == ai.units);
            expect.Equal("no such faction: an empty list", 0, FactionManager.GetFactionUnits(7).Count);
            expect.True("no such faction", FactionManager.GetFaction(7) == null);

            Object.DestroyImmediate(rig.manager.gameObject);
            FactionRig allPlayers = FactionRig.Make(0, 0);
            allPlayers.AddFaction(0, true, 1);
            allPlayers.AddFaction(1, true, 1);
            allPlayers.manager.playerFactionIDs.Clear();
            FactionManager.PrepareFactions();
            expect.False("every faction a player's: alerts off", allPlayers.manager.alertHostiles);
            Unit other = allPlayers.manager.factions[1].units[0];
            expect.True("the alert raised while preparing stays", other.alerted);
            other.alerted = false;
            FactionManager.AlertHostilesNear(allPlayers.manager.factions[0].units[0]);
            expect.False("no later call alerts", other.alerted);

            Object.DestroyImmediate(allPlayers.manager.gameObject);
            FactionRig none = FactionRig.Make(0, 0);
            none.AddFaction(0, false, 1);
            expect.Equal("no player faction: first player faction -1", -1, FactionManager.GetFirstPlayerFactionID());
            return expect.Report();
        }

        public static string InsertAndMarkActed()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(2, 2);
            rig.AddFaction(0, true, 1);
            Faction ai = rig.AddFaction(1, false, 1);
            FactionManager.PrepareFactions();
            Unit inserted = null;
            FactionManager.onUnitInserted += u => inserted = u;
            Unit summoned = rig.NewUnit("summoned", 0);
            summoned.turnPriority = 9f;
            FactionManager.InsertUnit(summoned, 1);
            expect.Equal("takes the faction's ID", 1, summoned.factionID);
            expect.True("joins the faction", ai.units.Contains(summoned));
            expect.True("played by the AI", summoned.isAIControlled);
            expect.True("announced", inserted == summoned);
            expect.Equal("queued by priority", "summoned,f0u0,f1u0", FactionRig.Names(rig.manager.allUnits));

            FactionManager.MarkUnitActed(summoned);
            expect.Equal("acted in mode 2", 1, ai.actedUnits.Count);
            rig.turns.turnMode = 0;
            FactionManager.MarkUnitActed(summoned);
            expect.Equal("mode 0 keeps no acted units", 1, ai.actedUnits.Count);
            return expect.Report();
        }

        // Units brought in from data go back in record order; the others, and
        // records whose unit died, do not.
        public static string SaveCarryOverUnits()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(0, 0);
            Faction f = rig.AddFaction(0, true, 3);
            f.loadFromData = true;
            f.dataSlot = 1;
            var records = new List<UnitData>();
            for (int i = 0; i < 3; i++)
            {
                var r = new UnitData();
                r.prefab = FactionRig.Template("prefab" + i, 5f);
                records.Add(r);
            }
            UnitDataStore.SetLoaded(1, records);
            f.units[0].dataIndex = 2;
            f.units[0].fullHP = 14f;
            f.units[1].dataIndex = -1;
            f.units[2].dataIndex = 0;
            FactionManager.SaveCarryOverUnits();
            List<UnitData> saved = UnitDataStore.GetSaved(1);
            expect.True("saved in slot 1", saved != null);
            if (saved != null)
            {
                expect.Equal("two survivors", 2, saved.Count);
                expect.True("record order, the record's prefab", saved[0].prefab == records[0].prefab && saved[1].prefab == records[2].prefab);
                expect.Exact("the unit's values", 14f, saved[1].fullHP);
            }
            expect.Equal("saved units leave the faction", "f0u1", FactionRig.Names(f.units));
            return expect.Report();
        }

        // The first battle scene once the battle runs: both factions placed
        // at random on their own deployment tiles and the player's turn begun.
        public static string SceneBattle()
        {
            var expect = new Expect();
            List<Faction> factions = FactionManager.GetFactionList();
            expect.Equal("two factions", 2, factions.Count);
            if (factions.Count != 2)
                return expect.Report();
            int[] counts = { 3, 2 };
            for (int i = 0; i < 2; i++)
            {
                Faction f = factions[i];
                expect.Equal(f.name + ": units placed", counts[i], f.units.Count);
                expect.Equal(f.name + ": none waiting", 0, f.deployList.Count);
                expect.Equal(f.name + ": its deployment tiles", 4, f.deployTiles.FindAll(t => t != null && t.deployFactionID == f.factionID).Count);
                // The player's squad was deployed round the map's rim tile
                // (tile 21 and its neighbours, the player's deployment tiles).
                Tile rim = GridManager.GetGrid().tiles[21];
                foreach (Unit u in f.units)
                {
                    expect.True(u.name + " stands on its tile", u.tile != null && u.tile.unit == u);
                    if (f.isPlayerFaction)
                        expect.True(u.name + " round the map's rim tile",
                                    u.tile == rim || rim.GetNeighbourList(false).Contains(u.tile));
                    else
                        expect.True(u.name + " on a deployment tile of its faction",
                                    u.tile != null && u.tile.deployFactionID == f.factionID);
                    expect.True(u.name + " moves for action points", u.GetMoveAPCost() > 0f);
                    expect.True(u.name + " holds cards", u.GetComponent<CardHolder>() != null);
                }
            }
            expect.Equal("the spawn group's tiles", 2, factions[1].spawnGroups.Count == 1 ? factions[1].spawnGroups[0].tiles.Count : 0);
            expect.Equal("units counted", 5, FactionManager.GetTotalUnitCount());
            expect.True("the player's turn", FactionManager.IsPlayerTurn());
            expect.True("its first unit selected", GameControl.selectedUnit != null && factions[0].units.Contains(GameControl.selectedUnit));
            return expect.Report();
        }
    }
}
