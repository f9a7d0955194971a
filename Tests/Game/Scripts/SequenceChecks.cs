using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // The unit's moves, attacks, counter-attacks and aiming. A move runs its
    // sequence at once up to its first wait: with an action in progress the
    // sequence waits before walking, and its path can be read.
    public static class SequenceChecks
    {
        static void Settle(Unit u)
        {
            u.StopAllCoroutines();
            TurnControl.actionsInProgress = 0;
            TurnControl.counterAttacksInProgress = 0;
        }

        public static string PathCut()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(5, 1, false);
            SequenceRig.Turns();
            Unit u = SequenceRig.Fighter("walker", g[0]);
            u.moveAPCost = 1f;
            u.ap = 2f;
            TurnControl.actionsInProgress = 1;
            u.Move(g[4]);
            expect.Equal("costs 1, 2, 3, 4 with reach 2: two tiles", 2, u.path.Count);
            if (u.path.Count == 2)
                expect.True("the first two", u.path[0] == g[1] && u.path[1] == g[2]);
            expect.Equal("a move used", 0, u.movesLeft);
            expect.True("off its tile while it moves", g[0].unit == null);
            Settle(u);
            g[0].unit = u;
            u.tile = g[0];

            // The route's cost is paid: a tile of cost 2 on the way.
            u.movesLeft = 1;
            u.ap = 10f;
            g[2].moveCost = 2;
            TurnControl.actionsInProgress = 1;
            u.Move(g[3]);
            expect.Exact("ap pays the route's cost", 6f, u.ap);
            expect.Equal("the whole route", 3, u.path.Count);
            Settle(u);
            g[0].unit = u;
            u.tile = g[0];
            g[2].moveCost = 1;

            Unit other = SequenceRig.Fighter("blocker", g[2]);
            u.movesLeft = 1;
            TurnControl.actionsInProgress = 1;
            u.Move(g[2]);
            expect.Equal("a tile with a unit on it is dropped", 1, u.path.Count);
            if (u.path.Count == 1)
                expect.True("the free one stays", u.path[0] == g[1]);
            Settle(u);
            expect.True("the blocker keeps its tile", g[2].unit == other);

            g[0].unit = u;
            u.tile = g[0];
            u.movesLeft = 0;
            u.ap = 7f;
            u.Move(g[1]);
            expect.Exact("no moves left: nothing", 7f, u.ap);
            expect.True("nor a step", u.tile == g[0] && g[0].unit == u);
            return expect.Report();
        }

        // An AI unit on the first tile of a fogged row that the player sees none of.
        static Unit UnseenLurker(TestGrid g)
        {
            g.control.enableFogOfWar = true;
            SequenceRig.Turns();
            Unit u = SequenceRig.Fighter("lurker", g[0]);
            u.moveAPCost = 1f;
            u.ap = 10f;
            foreach (Tile t in g.tiles)
                t.visible = false;
            return u;
        }

        public static string FogJump()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(5, 1, false);
            Unit u = UnseenLurker(g);
            u.Move(g[3]);
            expect.True("on the last tile at once", u.tile == g[3] && g[3].unit == u);
            expect.Exact("placed there", g[3].GetPos(), u.transform.position);
            expect.True("its old tile freed", g[0].unit == null);
            expect.Equal("no walk: no action", 0, TurnControl.actionsInProgress);

            // Nothing of the path is left (no ap for a single step): the unit
            // stays on its own tile, linked to it.
            u.movesLeft = 1;
            u.ap = 0f;
            u.Move(g[1]);
            expect.True("still on its tile", u.tile == g[3]);
            expect.True("and linked to it", g[3].unit == u);

            // One tile of the path in sight: the unit walks.
            u.movesLeft = 1;
            u.ap = 10f;
            g[1].visible = true;
            u.Move(g[0]);
            expect.Equal("a seen walk is an action", 1, TurnControl.actionsInProgress);
            expect.True("not there yet", u.tile == g[3]);
            Settle(u);
            return expect.Report();
        }

        // A move's run that has finished serves the next start from its
        // beginning; one not yet finished is never handed out again.
        public static string FinishedMovesServeTheNext()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(5, 1, false);
            Unit u = UnseenLurker(g);
            IEnumerator first = u.MoveSequence(g[3]);
            IEnumerator second = u.MoveSequence(g[2]);
            expect.False("a run not yet finished is not handed out again", ReferenceEquals(first, second));
            expect.False("an unseen move ends in its first step", first.MoveNext());
            expect.True("on its target", u.tile == g[3] && g[3].unit == u && g[0].unit == null);
            IEnumerator third = u.MoveSequence(g[1]);
            expect.True("the finished run serves the next", ReferenceEquals(first, third));
            expect.False("it runs from the start again", third.MoveNext());
            expect.True("onto its own target", u.tile == g[1] && g[1].unit == u && g[3].unit == null);
            expect.False("the one never run is not handed out", ReferenceEquals(second, u.MoveSequence(g[0])));
            Settle(u);
            return expect.Report();
        }

        public static string Placing()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Unit u = SequenceRig.Fighter("summoned", g[0]);
            u.SetTile(g[8]);
            expect.True("on the new tile", u.tile == g[8] && g[8].unit == u);
            expect.True("the old one freed", g[0].unit == null);
            expect.Exact("placed there", g[8].GetPos(), u.transform.position);
            Unit other = SequenceRig.Fighter("other", g[4]);
            u.tile = g[4];
            u.SetTile(g[2]);
            expect.True("a tile held by another unit keeps it", g[4].unit == other);
            u.SetTile(null);
            expect.True("no tile: stays", u.tile == g[2] && g[2].unit == u);
            return expect.Report();
        }

        public static string AttackCosts()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            SequenceRig.Turns();
            Unit a = SequenceRig.Fighter("attacker", g[0]);
            Unit t = SequenceRig.Fighter("target", g[6]);
            a.attackAPCost = 4f;
            a.ap = 4f;
            a.Attack(t);
            expect.Exact("ap equal to the cost: attacks, 0 left", 0f, a.ap);
            expect.Equal("an attack used", 0, a.attacksLeft);
            expect.Equal("moving after an attack off: no moves", 0, a.movesLeft);
            expect.Equal("and no abilities", 1, a.abilityLock);
            expect.True("marked done", a.turnDone);
            expect.True("its target", a.attackTarget == t);
            expect.Equal("the sequence counts as an action", 1, TurnControl.actionsInProgress);
            Settle(a);

            a.attacksLeft = 1;
            a.movesLeft = 1;
            a.abilityLock = 0;
            a.ap = 3.5f;
            a.Attack(t);
            expect.Exact("ap below the cost: nothing", 3.5f, a.ap);
            expect.Equal("no attack used", 1, a.attacksLeft);
            expect.Equal("no action", 0, TurnControl.actionsInProgress);

            g.control.allowMoveAfterAttack = true;
            a.ap = 10f;
            a.Attack(t);
            expect.Equal("moving after an attack allowed: the move stays", 1, a.movesLeft);
            expect.Equal("abilities too", 0, a.abilityLock);
            Settle(a);

            a.ap = 10f;
            a.Attack(t);
            expect.Exact("no attacks left: nothing", 10f, a.ap);
            return expect.Report();
        }

        // aimSpeed 0 keeps every part where it is: only the tolerances decide.
        public static string AimTolerances()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Unit u = SequenceRig.Fighter("gunner", g[0]);
            Tile target = g[6];
            u.aimSpeed = 0f;
            u.fixedBody = true;
            var turret = new GameObject("turret").transform;
            turret.parent = u.transform;
            turret.localPosition = Vector3.zero;
            u.turret = turret;
            Quaternion yaw = Quaternion.LookRotation(target.GetPos() - u.transform.position);

            u.aimBarrel = false;
            turret.rotation = yaw * Quaternion.FromEulerDegrees(0f, 0.8f, 0f);
            expect.True("no barrel aim: 0.8 degrees off is aimed", u.AimAt(target, null));
            turret.rotation = yaw * Quaternion.FromEulerDegrees(0f, 1.2f, 0f);
            expect.False("1.2 is not", u.AimAt(target, null));

            u.aimBarrel = true;
            turret.rotation = yaw * Quaternion.FromEulerDegrees(0f, 0.8f, 0f);
            expect.False("turret aim without a barrel: 0.8 is not", u.AimAt(target, null));
            turret.rotation = yaw * Quaternion.FromEulerDegrees(0f, 0.4f, 0f);
            expect.True("0.4 is", u.AimAt(target, null));

            var barrel = new GameObject("barrel").transform;
            barrel.parent = turret;
            barrel.localPosition = Vector3.zero;
            u.barrel = barrel;
            barrel.localRotation = Quaternion.FromEulerDegrees(0.4f, 0f, 0f);
            expect.True("turret and barrel within 0.5", u.AimAt(target, null));
            barrel.localRotation = Quaternion.FromEulerDegrees(0.7f, 0f, 0f);
            expect.False("a barrel 0.7 off", u.AimAt(target, null));
            barrel.localRotation = Quaternion.identity;
            turret.rotation = yaw * Quaternion.FromEulerDegrees(0f, 0.7f, 0f);
            expect.False("a turret 0.7 off", u.AimAt(target, null));

            // Back to rest: within a degree.
            turret.localRotation = Quaternion.FromEulerDegrees(0f, 0.9f, 0f);
            barrel.localRotation = Quaternion.FromEulerDegrees(0.9f, 0f, 0f);
            expect.True("at rest within a degree", u.ResetAim());
            barrel.localRotation = Quaternion.FromEulerDegrees(1.5f, 0f, 0f);
            expect.False("a barrel 1.5 off is not", u.ResetAim());
            return expect.Report();
        }

        // --- Over frames ---------------------------------------------------------------------

        // Three muzzles 0.2 s apart: three shots, only the last with the attack.
        public static string StartVolley()
        {
            SequenceRig.Run(Volley);
            return "";
        }

        static IEnumerator Volley(ScenarioRunner r)
        {
            Expect expect = r.expect;
            TestGrid g = TestGrid.Square(3, 3, false);
            g.control.enableCounterAttack = false;
            SequenceRig.Turns();
            GameObject template = SequenceRig.ShotTemplate(ShootObject.instantMode);
            r.templates.Add(template);
            Unit a = SequenceRig.Fighter("attacker", g[0]);
            Unit t = SequenceRig.Fighter("target", g[6]);
            t.hp = 100f;
            SequenceRig.Face(a, t);
            a.attackEffect = template.transform;
            a.shotInterval = 0.2f;
            a.shootPoints = new List<Transform>();
            for (int i = 0; i < 3; i++)
            {
                var muzzle = new GameObject("muzzle " + i).transform;
                muzzle.parent = a.transform;
                muzzle.localPosition = new Vector3(0f, 0.5f, 0.1f * i);
                a.shootPoints.Add(muzzle);
            }
            a.Attack(t);
            yield return r.UntilQuiet(10f);

            expect.Equal("three shots", 3, r.shots.Count);
            if (r.shots.Count == 3)
            {
                for (int i = 1; i < 3; i++)
                    expect.Near("0.2 s after the one before (frames of 0.02 s)", 0.2f, r.shots[i].time - r.shots[i - 1].time, 0.045f);
                expect.False("the first without the attack", r.shots[0].carriesAttack);
                expect.False("the second without", r.shots[1].carriesAttack);
                expect.True("the third with it", r.shots[2].carriesAttack);
                expect.Exact("a shot at a point: threshold 0.1", 0.1f, r.shots[0].hitThreshold);
                expect.Exact("the shot at the unit: its hit radius", 0.25f, r.shots[2].hitThreshold);
            }
            expect.Exact("the damage arrives once", 95f, t.hp);
            expect.True("the sequence ended", a.attackTarget == null && !a.isAiming);

            // Turning: to within half a degree, and stopped at once, still
            // marked as turning, when an action starts.
            Quaternion goal = Quaternion.LookRotation(Vector3.forward);
            a.TurnTo(goal);
            expect.True("turning", a.isTurning);
            yield return r.Until(() => !a.isTurning, 3f);
            expect.False("turned", a.isTurning);
            expect.True("within half a degree", Quaternion.Angle(goal, a.transform.rotation) <= 0.5f);
            a.TurnTo(Quaternion.LookRotation(Vector3.back));
            TurnControl.actionsInProgress = 1;
            yield return null;
            yield return null;
            expect.True("an action stops the turn, still marked", a.isTurning);
            Quaternion stopped = a.transform.rotation;
            a.TurnTo(Quaternion.LookRotation(Vector3.right));
            yield return null;
            expect.True("a new goal while marked starts nothing", Quaternion.Angle(stopped, a.transform.rotation) < 0.01f);
            TurnControl.actionsInProgress = 0;
        }

        // Who strikes back: each case a fresh pair on the same two tiles.
        public static string StartCounters()
        {
            SequenceRig.Run(Counters);
            return "";
        }

        sealed class CounterCase
        {
            public string what;
            public Action<Unit, Unit> setUp;
            public bool ability;
            public bool answered;
        }

        static IEnumerator Counters(ScenarioRunner r)
        {
            Expect expect = r.expect;
            TestGrid g = TestGrid.Square(3, 3, false);
            SequenceRig.Turns();
            UnitRig.Tracker();
            GameObject template = SequenceRig.ShotTemplate(ShootObject.instantMode);
            r.templates.Add(template);
            var cases = new[]
            {
                new CounterCase { what = "a plain hit", setUp = (a, t) => { }, answered = true },
                new CounterCase { what = "a miss", setUp = (a, t) => a.hitChance = 0f, answered = true },
                new CounterCase { what = "a stunning hit", setUp = (a, t) => a.stunChance = 1f, answered = false },
                new CounterCase { what = "a hit of exactly the target's hit points", setUp = (a, t) => t.hp = 5f, answered = false },
                new CounterCase { what = "a hit a shield survives", setUp = (a, t) => { t.hp = 4f; t.shield = 2f; }, answered = true },
                new CounterCase { what = "a hit the tile's defence survives",
                                  setUp = (a, t) => { t.hp = 5f; t.tile.terrainBonusA = 1f; }, answered = true },
                new CounterCase { what = "an ability attack", setUp = (a, t) => { }, ability = true, answered = false },
            };
            foreach (CounterCase c in cases)
            {
                g[6].terrainBonusA = 0f;
                Unit a = SequenceRig.Fighter("attacker", g[0]);
                Unit t = SequenceRig.Fighter("target", g[6]);
                SequenceRig.Face(a, t);
                SequenceRig.Face(t, a);
                a.attackEffect = template.transform;
                t.attackEffect = template.transform;
                c.setUp(a, t);
                if (c.ability)
                {
                    var record = new AttackInstance(a, 0, float.PositiveInfinity);
                    a.StartCoroutine(a.AttackSequence(t.tile, t, template, record));
                }
                else
                    a.Attack(t);
                yield return r.UntilQuiet(10f);

                expect.Equal(c.what + ": answered", c.answered, t.counterAttacksLeft == 0);
                expect.Exact(c.what + ": the attacker's hit points", c.answered ? 5f : 10f, a.hp);
                if (a != null)
                    OrvixEngine.Object.DestroyImmediate(a.gameObject);
                if (t != null)
                    OrvixEngine.Object.DestroyImmediate(t.gameObject);
                g[0].unit = null;
                g[6].unit = null;
            }
        }
    }
}
