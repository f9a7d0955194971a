using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // An AI faction (1) against a player faction (0) on a 7 x 7 square grid
    // (tile i = x * 7 + z at (x - 3, 0, z - 3)), with an AI control in play.
    sealed class AIRig
    {
        public TestGrid g;
        public FactionManager factions;
        public AIControl ai;

        public AIRig(int aiMode)
        {
            g = TestGrid.Square(7, 7, false);
            factions = UnitRig.Factions(2, 1, 0, 0, 0);
            factions.currentFactionIndex = 1;
            GameControl.gameState = 2;
            TurnControl.actionsInProgress = 0;
            TurnControl.counterAttacksInProgress = 0;
            ai = new GameObject("ai").AddComponent<AIControl>();
            ai.aiMode = aiMode;
        }

        // A unit that pays one action point per tile, with ap tiles to go.
        public Unit Place(string name, int index, int factionID, int moveTiles, int attackRange)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.tile = g[index];
            g[index].unit = u;
            u.factionID = factionID;
            u.isAIControlled = factionID != 0;
            u.moveAPCost = 1f;
            u.ap = moveTiles;
            u.attackRange = attackRange;
            factions.factions[factionID].units.Add(u);
            factions.totalUnitCount += 1;
            return u;
        }
    }

    public static class AIControlChecks
    {
        // Three hostiles reach the centre tile 24, from the east, north and
        // west; its covers face them: full, full and half. (2 + 2 + 1) / 3
        // rates half cover, the only covered tile, so the wander ends there.
        public static string CoverRating()
        {
            var expect = new Expect();
            var rig = new AIRig(0);
            rig.g.control.enableCover = true;
            Unit unit = rig.Place("ai", 21, 1, 10, 0);
            unit.alerted = true;
            // A fourth hostile walled into the corner tile 48: no route brings
            // it anywhere, so it threatens no tile. (Linking the walls builds
            // the cover lists anew, so the covers come after.)
            Unit walledIn = rig.Place("walled in", 48, 0, 0, 2);
            walledIn.moveRange = 0;
            foreach (int i in new[] { 41, 47 })
            {
                Vector3 d = rig.g[48].GetPos() - rig.g[i].GetPos();
                rig.g[i].AddWall(Utility.DirectionAngle(d.x, d.z), rig.g[48], 1);
            }
            rig.g.Link();

            Tile centre = rig.g[24];
            int[] hostileTiles = { 38, 26, 10 };
            int[] coverTypes = { 2, 2, 1 };
            for (int i = 0; i < 3; i++)
            {
                Unit h = rig.Place("hostile " + i, hostileTiles[i], 0, 0, 2);
                h.moveRange = 0;
                Vector3 d = h.tile.GetPos() - centre.GetPos();
                var cover = new CoverInfo();
                cover.angle = Utility.FacingAngleSquare(d.x, d.z);
                cover.type = coverTypes[i];
                centre.covers.Add(cover);
            }

            Tile dest = rig.ai.ChooseDestination(unit);
            expect.Equal("three threats", 3, centre.aiThreatCount);
            expect.Equal("the walled-in hostile threatens not even its neighbour", 0, rig.g[41].aiThreatCount);
            expect.Equal("cover score 2 + 2 + 1", 5, centre.aiCoverScore);
            expect.Near("rating", 5f / 3f, centre.GetAICoverRating(), 1e-5f);
            expect.Equal("the half-cover tile is the only candidate", "24", rig.g.Index(dest));
            expect.Equal("a tile no hostile reaches: no threat", 0, rig.g[42].aiThreatCount);
            expect.Exact("and a rating of 0", 0f, rig.g[42].GetAICoverRating());
            return expect.Report();
        }

        // The unit on 24 can attack the hostile on 27 from where it stands and
        // from other tiles within two move points. With a draw above 0.25 it
        // stays; otherwise it draws among all attack tiles, its own included.
        public static string StayOrMove()
        {
            var expect = new Expect();
            var rig = new AIRig(0);
            Unit unit = rig.Place("ai", 24, 1, 2, 3);
            unit.alerted = true;
            rig.Place("hostile", 27, 0, 0, 1);

            int stayed = 0, drawn = 0;
            for (int seed = 1; seed <= 24; seed++)
            {
                Random.seed = seed;
                Tile dest = rig.ai.ChooseDestination(unit);
                List<Tile> attack = AttackTiles(unit);
                expect.True("the own tile is an attack tile", attack.Contains(unit.tile));
                Random.seed = seed;
                bool stay = Random.value > AIControl.stayDrawThreshold;
                Tile expected = stay ? unit.tile : attack[Random.Range(0, attack.Count)];
                expect.Equal("seed " + seed, rig.g.Index(expected), rig.g.Index(dest));
                if (stay)
                    stayed++;
                else
                    drawn++;
            }
            expect.True("some seeds stay", stayed > 0);
            expect.True("some seeds draw an attack tile", drawn > 0);
            return expect.Report();
        }

        // The attack tiles as the destination choice left them: the candidates
        // with targets within the move cost limit, in range-search order.
        static List<Tile> AttackTiles(Unit unit)
        {
            List<Tile> reach = PathFinder.GetTilesInRange(unit.tile, unit.GetMoveTilesByAP(), true);
            reach.Add(unit.tile);
            var attack = new List<Tile>();
            foreach (Tile t in reach)
                if (t.attackableTiles.Count > 0 && t.reachedCost <= AIControl.maxAttackMoveCost)
                    attack.Add(t);
            return attack;
        }

        // From 21 the only tile within range 3 of the hostile on 27 is 24, at
        // move cost 3: beyond the limit of 2 the unit chases instead.
        public static string AttackMoveCostLimit()
        {
            var expect = new Expect();
            var rig = new AIRig(2);
            Unit unit = rig.Place("ai", 21, 1, 3, 3);
            Unit hostile = rig.Place("hostile", 27, 0, 0, 1);
            expect.Equal("cost 3 is ignored: the unit heads for the hostile", "27",
                         rig.g.Index(rig.ai.ChooseDestination(unit)));
            expect.Equal("the attack tile costs 3", 3, rig.g[24].reachedCost);
            AIControl.maxAttackMoveCost = 3;
            expect.Equal("with a limit of 3 it is the destination", "24", rig.g.Index(rig.ai.ChooseDestination(unit)));
            AIControl.maxAttackMoveCost = 2;
            expect.True("the hostile stays in place", hostile.tile == rig.g[27]);
            return expect.Report();
        }

        // Modes 0 and 1 leave an unalerted unit idle; mode 2 moves it toward
        // the far hostile.
        public static string IdleModes()
        {
            var expect = new Expect();
            for (int mode = 0; mode <= 2; mode++)
            {
                var rig = new AIRig(mode);
                Unit unit = rig.Place("ai", 21, 1, 2, 1);
                rig.Place("hostile", 27, 0, 0, 1);
                IEnumerator run = rig.ai.RunUnitAI(unit);
                run.MoveNext();
                bool idle = mode != 2;
                expect.True("mode " + mode + ": acting until released", rig.ai.unitActing);
                expect.Equal("mode " + mode + ": moves left", idle ? 1 : 0, unit.movesLeft);
                expect.Equal("mode " + mode + ": attacks left", 1, unit.attacksLeft);
                Object.DestroyImmediate(rig.g.grid.root);
            }
            return expect.Report();
        }

        // A unit's AI run that has finished serves the next start, as it was
        // new; one not yet finished is never handed out again.
        public static string FinishedRunsServeTheNext()
        {
            var expect = new Expect();
            var rig = new AIRig(0);
            Unit unit = rig.Place("ai", 21, 1, 2, 1);
            rig.Place("hostile", 27, 0, 0, 1);
            IEnumerator first = rig.ai.RunUnitAI(unit);
            IEnumerator second = rig.ai.RunUnitAI(unit);
            expect.False("a run not yet finished is not handed out again", ReferenceEquals(first, second));
            expect.False("the idle unit's run ends in its first step", first.MoveNext());
            expect.True("acting until released", rig.ai.unitActing);
            IEnumerator third = rig.ai.RunUnitAI(unit);
            expect.True("the finished run serves the next", ReferenceEquals(first, third));
            rig.ai.unitActing = false;
            expect.False("it runs from the start again", third.MoveNext());
            expect.True("acting again until released", rig.ai.unitActing);
            expect.False("the one never run is not handed out", ReferenceEquals(second, rig.ai.RunUnitAI(unit)));
            Object.DestroyImmediate(rig.g.grid.root);
            return expect.Report();
        }

        // A faction turn that has finished serves the next from its opening
        // wait, as does the end of an AI turn; one not yet finished is never
        // handed out again.
        public static string FinishedFactionTurnsServeTheNext()
        {
            var expect = new Expect();
            var rig = new AIRig(0);
            Faction faction = rig.factions.factions[1];
            IEnumerator first = rig.ai.RunFactionTurn(faction);
            IEnumerator second = rig.ai.RunFactionTurn(faction);
            expect.False("a turn not yet finished is not handed out again", ReferenceEquals(first, second));
            expect.True("the opening wait", first.MoveNext() && first.Current is WaitForSeconds);
            expect.False("without units the turn ends after it", first.MoveNext());
            IEnumerator third = rig.ai.RunFactionTurn(faction);
            expect.True("the finished turn serves the next", ReferenceEquals(first, third));
            expect.True("from its opening wait again", third.MoveNext() && third.Current is WaitForSeconds);
            expect.False("and ends after it", third.MoveNext());
            expect.False("the one never run is not handed out", ReferenceEquals(second, rig.ai.RunFactionTurn(faction)));
            rig.ai.StopAllCoroutines();
            Object.DestroyImmediate(rig.g.grid.root);
            return expect.Report();
        }

        // Two hostiles each next to one candidate: near holds both, and the
        // draw over 0 .. count - 2 never returns the second.
        public static string NearNeverLast()
        {
            var expect = new Expect();
            var rig = new AIRig(2);
            Unit unit = rig.Place("ai", 24, 1, 1, 0);
            Unit first = rig.Place("first", 26, 0, 0, 1);
            rig.Place("second", 38, 0, 0, 1);
            for (int seed = 1; seed <= 16; seed++)
            {
                Random.seed = seed;
                expect.True("seed " + seed + ": the first hostile", rig.ai.ChooseDestination(unit) == first.tile);
            }
            return expect.Report();
        }

        public static string LastAttacker()
        {
            var expect = new Expect();
            var rig = new AIRig(0);
            Unit unit = rig.Place("ai", 24, 1, 1, 0);
            Unit attacker = rig.Place("attacker", 45, 0, 0, 1);
            unit.lastAttacker = attacker;
            expect.True("the unit turns on its attacker", rig.ai.ChooseDestination(unit) == attacker.tile);
            return expect.Report();
        }

        // Runs a coroutine up to its first wait.
        static bool FirstStepThrows(IEnumerator run)
        {
            try
            {
                run.MoveNext();
                return false;
            }
            catch (System.Exception)
            {
                return true;
            }
        }

        // With no hostile left a chasing unit has no destination: it is
        // skipped and its action ends.
        public static string NoHostileSkipsTheUnit()
        {
            var expect = new Expect();
            var rig = new AIRig(2);
            Unit unit = rig.Place("ai", 24, 1, 2, 1);
            expect.True("no destination", rig.ai.ChooseDestination(unit) == null);
            expect.False("the unit's turn runs on", FirstStepThrows(rig.ai.RunUnitAI(unit)));
            expect.Equal("the unit stays", 1, unit.movesLeft);
            expect.True("its action is released once idle", rig.ai.unitActing);
            return expect.Report();
        }

        // The unit on 24 has no move points: its only attack tile is its own.
        // The attack goes to the unit on the drawn target tile only while a
        // live hostile stands there.
        public static string AttackOnlyLiveHostile()
        {
            var expect = new Expect();
            foreach (bool stale in new[] { true, false })
            {
                var rig = new AIRig(0);
                Unit unit = rig.Place("ai", 24, 1, 0, 3);
                unit.alerted = true;
                Unit hostile = rig.Place("hostile", 26, 0, 0, 1);
                if (stale)
                    rig.g[26].unit = null; // on its way elsewhere
                string label = stale ? "empty target tile: " : "live hostile: ";
                expect.False(label + "no exception", FirstStepThrows(rig.ai.RunUnitAI(unit)));
                expect.Equal(label + "attacks left", stale ? 1 : 0, unit.attacksLeft);
                expect.Equal(label + "turn spent", !stale, unit.turnDone);
                expect.True(label + "target", unit.attackTarget == (stale ? null : hostile));
                Object.DestroyImmediate(rig.g.grid.root);
            }
            return expect.Report();
        }

        static int turnsEnded;
        static AIRig frameRig;

        static void CountTurnEnd()
        {
            turnsEnded++;
        }

        // Two AI factions of four units each on an 8 x 8 board, chasing and
        // shooting at each other without end (no unit can fall), at a fixed
        // step; the C++ side runs and measures the frames.
        public static string EndlessBattle()
        {
            Time.captureFramerate = 30;
            Random.seed = 52;
            TestGrid g = TestGrid.Square(8, 8, false);
            g.control.defaultAttackEffect = Resources.Load(GameControl.defaultAttackEffectPath) as GameObject;
            GameControl.gameState = 2;

            var battle = new GameObject("battle");
            battle.SetActive(false);
            TurnControl turns = battle.AddComponent<TurnControl>();
            FactionManager factions = battle.AddComponent<FactionManager>();
            AIControl ai = battle.AddComponent<AIControl>();
            ai.aiMode = 2;
            TurnControl.instance = turns;
            turns.Init();
            FactionManager.instance = factions;
            for (int i = 0; i < 2; i++)
            {
                var f = new Faction();
                f.factionID = i;
                factions.factions.Add(f);
            }
            battle.SetActive(true);

            int[] tiles = { 0, 1, 8, 9, 54, 55, 62, 63 };
            battleUnits.Clear();
            for (int k = 0; k < tiles.Length; k++)
            {
                Faction f = factions.factions[k < 4 ? 0 : 1];
                var go = new GameObject("unit " + k);
                go.layer = LayerRegistry.GetUnitLayer();
                Unit u = go.AddComponent<Unit>();
                u.tile = g[tiles[k]];
                u.tile.unit = u;
                go.transform.position = u.tile.GetPos();
                u.factionID = f.factionID;
                u.isAIControlled = true;
                u.fullHP = 1e9f;
                u.hp = u.fullHP;
                u.fullAP = 10f;
                u.ap = 10f;
                u.moveAPCost = 2.5f;
                u.attackRange = 2;
                f.units.Add(u);
                battleUnits.Add(u);
            }
            FactionManager.PrepareFactions();
            TurnControl.NextTurn();
            return "";
        }

        static readonly List<Unit> battleUnits = new List<Unit>();

        // The baseline of a measured call: calling it allocates nothing.
        public static string NoWork()
        {
            return "";
        }

        static readonly List<Tile> s_Reach = new List<Tile>();
        static readonly List<Tile> s_Route = new List<Tile>();
        static readonly List<Unit> s_Hostiles = new List<Unit>();
        static readonly StepDistanceTable s_Distances = new StepDistanceTable();

        // The searches a battle runs per frame and per action, for every unit
        // of the endless battle as the board stands: the tiles in reach, a
        // route to the farthest corner cut where it can be, the hostiles and
        // their step distances and sight lines, the alert at a tile reached. The C++ side
        // measures what a second pass allocates.
        public static string SearchPass()
        {
            foreach (Unit u in battleUnits)
            {
                PathFinder.GetTilesInRange(u.tile, 4, s_Reach);
                Tile corner = GridManager.instance.grid.tiles[u.factionID == 0 ? 63 : 0];
                PathFinder.FindPath(u.tile, corner, s_Route);
                s_Route.Insert(0, u.tile);
                PathFinder.SmoothPath(s_Route);
                FactionManager.CollectHostileUnits(u.factionID, s_Hostiles);
                s_Distances.Clear();
                foreach (Tile t in s_Reach)
                    foreach (Unit h in s_Hostiles)
                    {
                        s_Distances.Get(t, h.tile);
                        FogOfWar.InLineOfSight(t, h.tile, false);
                    }
                FactionManager.AlertHostilesNear(u);
            }
            return s_Reach.Count > 0 && s_Route.Count > 1 ? "" : "no reach or route";
        }

        // Every unit of the endless battle plans its destination as the
        // board stands (the attack targets of the tiles it could stand on
        // among it); "" once some plan found a target. The C++ side measures
        // what a second pass allocates.
        public static string PlanPass()
        {
            bool targets = false;
            foreach (Unit u in battleUnits)
            {
                Tile dest = AIControl.instance.ChooseDestination(u);
                if (dest != null && dest.attackableTiles.Count > 0)
                    targets = true;
            }
            return targets ? "" : "no plan found a target";
        }

        // An AI faction's turn played over frames (the C++ side runs them):
        // two units chase the far hostile, then the turn goes back to the
        // turn flow once, and the player's faction has the turn.
        public static string FactionTurnOverFrames()
        {
            Time.captureFramerate = 30;
            frameRig = new AIRig(2);
            TurnControl turns = new GameObject("turns").AddComponent<TurnControl>();
            TurnControl.instance = turns;
            turns.Init();
            frameRig.Place("hostile", 45, 0, 0, 1);
            frameRig.Place("first", 0, 1, 2, 1).alerted = true;
            frameRig.Place("second", 7, 1, 2, 1).alerted = true;
            turnsEnded = 0;
            GameControl.onTurnEnded += CountTurnEnd;
            AIControl.StartFactionTurn(frameRig.factions.factions[1]);
            return "";
        }

        public static string FactionTurnEnded()
        {
            var expect = new Expect();
            GameControl.onTurnEnded -= CountTurnEnd;
            expect.Equal("the turn ended once", 1, turnsEnded);
            foreach (Unit u in frameRig.factions.factions[1].units)
            {
                expect.Equal(u.name + " moved", 0, u.movesLeft);
                expect.True(u.name + " stands on its new tile", u.tile != null && u.tile.unit == u &&
                                                                   u.tile != frameRig.g[0] && u.tile != frameRig.g[7]);
            }
            expect.False("no unit is acting", frameRig.ai.unitActing);
            expect.True("every action ended", TurnControl.IsClear());
            expect.True("the player's faction has the turn", FactionManager.IsPlayerTurn());
            return expect.Report();
        }

        // The faction's turn, stepped by hand: a, b and c idle (unalerted in
        // mode 0), d is stunned. After a has acted, a counter-attack destroys
        // it and c dies as well; b must still act, d never. The C++ side reads
        // the log.
        public static string FactionTurnWalksASnapshot()
        {
            var rig = new AIRig(0);
            Faction faction = rig.factions.factions[1];
            Unit a = rig.Place("unit a", 21, 1, 1, 1);
            Unit b = rig.Place("unit b", 22, 1, 1, 1);
            Unit c = rig.Place("unit c", 23, 1, 1, 1);
            rig.Place("unit d", 28, 1, 1, 1).stunCounter = 1;
            rig.Place("hostile", 27, 0, 0, 1);

            IEnumerator turn = rig.ai.RunFactionTurn(faction);
            turn.MoveNext(); // the opening wait
            turn.MoveNext(); // a acts
            faction.RemoveUnit(a);
            Object.DestroyImmediate(a.gameObject);
            faction.RemoveUnit(c);
            Object.DestroyImmediate(c.gameObject);
            for (int step = 0; step < 8 && turn.MoveNext(); step++)
                rig.ai.unitActing = false;
            return faction.units.Contains(b) ? "" : "b left the faction";
        }
    }
}
