using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class TurnChecks
    {
        public static string EndAction()
        {
            var expect = new Expect();
            FactionRig.Make(0, 0);
            TurnControl.actionsInProgress = 2;
            TurnControl.EndAction(0f);
            expect.Equal("a delay of 0 ends at once", 1, TurnControl.actionsInProgress);
            TurnControl.EndAction(0f);
            TurnControl.EndAction(0f);
            expect.Equal("never below 0", 0, TurnControl.actionsInProgress);
            expect.True("clear", TurnControl.IsClear());

            TurnControl.StartAction();
            TurnControl.EndAction(0.5f);
            expect.Equal("a delay waits", 1, TurnControl.actionsInProgress);
            expect.False("not clear while it waits", TurnControl.IsClear());

            TurnControl.StartCounterAttack();
            expect.True("a counter-attack runs", TurnControl.IsCounterAttackRunning());
            TurnControl.EndCounterAttack(0f);
            TurnControl.EndCounterAttack(0f);
            expect.Equal("counter-attacks never below 0", 0, TurnControl.counterAttacksInProgress);
            return expect.Report();
        }

        public static string InitForcesUnitOrder()
        {
            var expect = new Expect();
            FactionRig rig = FactionRig.Make(2, 0);
            TurnControl.actionsInProgress = 3;
            rig.turns.turnCount = 7;
            rig.turns.Init();
            expect.Equal("mode 2 forces move order 2", 2, TurnControl.GetMoveOrder());
            expect.Equal("counters reset", 0, TurnControl.actionsInProgress);
            expect.Equal("turn count reset", -1, rig.turns.turnCount);
            rig.turns.turnMode = 1;
            rig.turns.moveOrder = 1;
            rig.turns.Init();
            expect.Equal("other modes keep the order", 1, TurnControl.GetMoveOrder());
            return expect.Report();
        }

        // Each mode and order hands the turn to its faction-manager operation;
        // a finished game advances nothing.
        public static string NextTurnByMode()
        {
            var expect = new Expect();
            // mode, order, expected current faction index, expected selected index of the AI faction
            int[,] cases = { { 0, 0, 1, -1 }, { 0, 1, 0, 1 }, { 1, 0, 1, 0 }, { 2, 2, 1, -1 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                string mode = "mode " + cases[i, 0] + " order " + cases[i, 1];
                FactionRig rig = FactionRig.Make(cases[i, 0], cases[i, 1]);
                Faction first = rig.AddFaction(0, false, 2);
                Faction second = rig.AddFaction(1, false, 2);
                FactionManager.PrepareFactions();
                rig.SetTurn(0);
                first.selectedIndex = 0;
                rig.manager.currentUnitIndex = 1;
                TurnControl.NextTurn();
                expect.Equal(mode + ": turn count", 0, rig.turns.turnCount);
                expect.Equal(mode + ": faction", cases[i, 2], rig.manager.currentFactionIndex);
                Faction current = rig.manager.currentFactionIndex == 0 ? first : second;
                expect.Equal(mode + ": unit", cases[i, 3], current.selectedIndex);

                GameControl.gameState = 3;
                TurnControl.NextTurn();
                TurnControl.OnUnitDone();
                expect.Equal(mode + ": game over advances nothing", 0, rig.turns.turnCount);
                expect.Equal(mode + ": game over keeps the faction", cases[i, 2], rig.manager.currentFactionIndex);
                Object.DestroyImmediate(rig.manager.gameObject);
            }
            return expect.Report();
        }

        // Turn mode 0: once the acting unit has nothing left to do, the
        // player's next unit can be selected and shows its ranges, whatever
        // the move order.
        public static string FinishedUnitFreesTheNext()
        {
            var expect = new Expect();
            for (int order = 0; order < 3; order++)
            {
                string name = "order " + order;
                FactionRig rig = FactionRig.Make(0, order);
                Faction player = rig.AddFaction(0, true, 2);
                rig.AddFaction(1, false, 1);
                FactionManager.PrepareFactions();
                rig.SetTurn(0);
                Unit first = player.units[0];
                Unit second = player.units[1];
                GameControl.SelectUnit(first);
                GameControl.LockSelectedUnit();
                expect.True(name + ": the first unit is locked", GameControl.unitLocked && GameControl.actingUnit == first);

                first.movesLeft = 0;
                first.attacksLeft = 0;
                first.AfterAction();
                expect.False(name + ": the lock ends with the unit's turn", GameControl.unitLocked);
                expect.True(name + ": its turn stays done", first.turnDone);
                expect.Equal(name + ": still the player's faction", 0, rig.manager.currentFactionIndex);

                GameControl.SelectUnit(second);
                expect.True(name + ": the next unit acts", GameControl.actingUnit == second);
                expect.True(name + ": and shows its ranges",
                            Vector3.Distance(rig.grid.manager.selectionMarker.position, second.tile.GetPos()) < 1e-4f);
                GameControl.ClearSelectedUnit();
                GameControl.ReleaseUnitLock();
                Object.DestroyImmediate(rig.manager.gameObject);
            }
            return expect.Report();
        }

        // A unit that acted in its last turn acts again when its turn comes
        // round: its faction's next turn in mode 0, its next place in the
        // queue in mode 2.
        public static string UnitActsAgainNextTurn()
        {
            var expect = new Expect();
            int[,] cases = { { 0, 0 }, { 2, 2 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                string name = "mode " + cases[i, 0] + " order " + cases[i, 1];
                FactionRig rig = FactionRig.Make(cases[i, 0], cases[i, 1]);
                Faction player = rig.AddFaction(0, true, 1);
                FactionManager.PrepareFactions();
                Unit unit = player.units[0];
                TurnControl.NextTurn();
                GameControl.SelectUnit(unit);
                GameControl.LockSelectedUnit();
                expect.True(name + ": acting first", GameControl.actingUnit == unit && unit.turnDone);
                GameControl.EndUnitTurn();
                GameControl.SelectUnit(unit);
                expect.False(name + ": its turn is new", unit.turnDone);
                expect.True(name + ": it acts again", GameControl.actingUnit == unit);
                expect.True(name + ": with its ranges",
                            Vector3.Distance(rig.grid.manager.selectionMarker.position, unit.tile.GetPos()) < 1e-4f);
                GameControl.ClearSelectedUnit();
                GameControl.ReleaseUnitLock();
                Object.DestroyImmediate(rig.manager.gameObject);
            }
            return expect.Report();
        }
    }
}
