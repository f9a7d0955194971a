using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // The timed effect tracker and the level rule components.
    public static class BattleRuleChecks
    {
        static Effect Lasting(int duration)
        {
            return UnitRig.MakeEffect(duration, 0f, 0f);
        }

        static void SetDestroyed(Unit u)
        {
            typeof(Unit).GetField("destroyed", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(u, true);
        }

        public static string TrackerLists()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            EffectTracker tracker = UnitRig.Tracker();
            Unit u = UnitRig.MakeUnit("unit");
            EffectTracker.TrackUnit(u);
            EffectTracker.TrackUnit(u);
            expect.Equal("a unit tracked twice is one entry", 1, tracker.trackedUnits.Count);
            Tile t = UnitRig.MakeTile("tile");
            t.ApplyEffect(Lasting(2));
            t.ApplyEffect(Lasting(2));
            expect.Equal("a tile too", 1, tracker.trackedTiles.Count);

            // Holders destroyed while tracked are dropped, not walked.
            Unit dying = UnitRig.MakeUnit("dying");
            dying.ApplyEffect(Lasting(3));
            SetDestroyed(dying);
            Unit gone = UnitRig.MakeUnit("gone");
            gone.ApplyEffect(Lasting(3));
            Tile goneTile = UnitRig.MakeTile("gone tile");
            goneTile.ApplyEffect(Lasting(3));
            Effect dyingEffect = dying.effects[0];
            RemoveObject(gone.gameObject);
            RemoveObject(goneTile.gameObject);
            EffectTracker.OnTurnEnded();
            EffectTracker.OnTurnEnded();
            expect.False("a destroyed unit leaves the list", tracker.trackedUnits.Contains(dying));
            expect.Exact("and its effects stand still", 3f, dyingEffect.timer.duration);
            expect.Equal("removed objects leave the lists", "unit | tile",
                         string.Join(",", tracker.trackedUnits.ConvertAll(x => x.name).ToArray()) + " | " +
                         string.Join(",", tracker.trackedTiles.ConvertAll(x => x.name).ToArray()));
            return expect.Report();
        }

        static void RemoveObject(GameObject go)
        {
            OrvixEngine.Object.DestroyImmediate(go);
        }

        // Only the factions of units whose priority effect ended are re-sorted.
        public static string TrackerSorts()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 4);
            UnitRig.Tracker();
            var units = new List<Unit>();
            for (int i = 0; i < 4; i++)
            {
                Unit u = UnitRig.MakeUnit("u" + i);
                u.factionID = i / 2;
                u.turnPriority = 1f + i % 2;
                factions.factions[i / 2].units.Add(u);
                units.Add(u);
            }
            Effect quick = Lasting(1);
            quick.stats.turnPriority = 5f;
            units[0].ApplyEffect(quick);
            units[2].ApplyEffect(Lasting(1));
            EffectTracker.OnTurnEnded();
            expect.Equal("nothing ended: nothing sorted", "u0,u1 u2,u3", Order(factions));
            EffectTracker.OnTurnEnded();
            expect.Equal("the priority effect ended: its faction only", "u1,u0 u2,u3", Order(factions));
            return expect.Report();
        }

        static string Order(FactionManager factions)
        {
            var parts = new List<string>();
            foreach (Faction f in factions.factions)
                parts.Add(string.Join(",", f.units.ConvertAll(u => u.name).ToArray()));
            return string.Join(" ", parts.ToArray());
        }

        // --- Over frames ---------------------------------------------------------------------

        public static string StartTrackerFrames()
        {
            SequenceRig.Run(TrackerFrames);
            return "";
        }

        static IEnumerator TrackerFrames(ScenarioRunner r)
        {
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            EffectTracker tracker = UnitRig.Tracker();
            Unit ends = UnitRig.MakeUnit("ends");
            ends.ApplyEffect(Lasting(1));
            Unit renewed = UnitRig.MakeUnit("renewed");
            renewed.ApplyEffect(Lasting(1));
            EffectTracker.OnTurnEnded();
            EffectTracker.OnTurnEnded();
            r.expect.Equal("effects over", 0, ends.effects.Count + renewed.effects.Count);
            r.expect.Equal("still listed for the rest of the walk", 2, tracker.trackedUnits.Count);

            // A stun arrives before the delayed drop runs.
            Effect stun = Lasting(-1);
            stun.stunTurns = 1;
            renewed.ApplyEffect(stun);
            yield return null;
            yield return null;
            r.expect.False("gone a frame later", tracker.trackedUnits.Contains(ends));
            r.expect.True("a unit with a new effect stays", tracker.trackedUnits.Contains(renewed));
            EffectTracker.OnTurnEnded();
            EffectTracker.OnTurnEnded();
            r.expect.Equal("so its stun runs out", 0, renewed.stunCounter);
            yield return null;
            yield return null;
            r.expect.Equal("and then it leaves", 0, tracker.trackedUnits.Count);
        }

        static void RaiseDeploymentPhase(bool running)
        {
            typeof(FactionManager).GetMethod("RaiseDeploymentPhase", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { running });
        }

        public static string StartDoubleMoveFrames()
        {
            SequenceRig.Run(DoubleMoveFrames);
            return "";
        }

        static IEnumerator DoubleMoveFrames(ScenarioRunner r)
        {
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            Unit u = UnitRig.MakeUnit("mover");
            factions.factions[0].units.Add(u);
            new GameObject("rule").AddComponent<DoubleMoveRule>();
            for (int i = 0; i < 5; i++)
                yield return null;
            r.expect.Equal("nothing without the end of deployment", 1, u.movesPerTurn);
            RaiseDeploymentPhase(true);
            for (int i = 0; i < 5; i++)
                yield return null;
            r.expect.Equal("nor while it runs", 1, u.movesPerTurn);
            RaiseDeploymentPhase(false);
            yield return null;
            r.expect.Equal("not at once", 1, u.movesPerTurn);
            for (int i = 0; i < 4; i++)
                yield return null;
            r.expect.Equal("two moves a turn", 2, u.movesPerTurn);
            r.expect.Equal("two moves left", 2, u.movesLeft);
        }

        // --- Level rules ---------------------------------------------------------------------

        public static string Rules()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            Unit mine = UnitRig.MakeUnit("mine");
            Unit theirs = UnitRig.MakeUnit("theirs");
            theirs.factionID = 1;
            factions.factions[0].units.Add(mine);
            factions.factions[1].units.Add(theirs);
            mine.moveRange = 5;
            theirs.moveRange = 5;

            // A rule of a level that has ended does not act in a later one.
            ShortSightRule old = new GameObject("old rule").AddComponent<ShortSightRule>();
            OrvixEngine.Object.DestroyImmediate(old.gameObject);
            ShortSightRule off = new GameObject("off rule").AddComponent<ShortSightRule>();
            off.enabled = false;
            RaiseDeploymentPhase(false);
            expect.Equal("a dead or disabled rule does nothing", 6, mine.sight);
            off.enabled = true;
            RaiseDeploymentPhase(true);
            expect.Equal("nothing while deployment runs", 6, mine.sight);
            RaiseDeploymentPhase(false);
            expect.Equal("sight 4", "4/3 4/3", mine.sight + "/" + mine.moveRange + " " + theirs.sight + "/" + theirs.moveRange);

            // Standoff: nobody moves, reach 12, facing by side, movement abilities gone.
            foreach (string n in new[] { "Teleport", "Sprint", "Shield", "Leap" })
            {
                var a = new UnitAbility();
                a.name = n;
                mine.abilities.Add(a);
            }
            UnitDataStore.SetLoaded(0, new List<UnitData> { new UnitData() });
            StandoffRule.Apply();
            expect.Equal("only the kept ability", "Shield", string.Join(",", mine.abilities.ConvertAll(a => a.name).ToArray()));
            expect.Equal("range", "0/12 0/12", mine.moveRange + "/" + mine.attackRange + " " + theirs.moveRange + "/" + theirs.attackRange);
            expect.True("faces 30 degrees", Vector3.Distance(mine.transform.forward, new Vector3(0.5f, 0f, 0.8660254f)) < 1e-4f);
            expect.True("the other side -150", Vector3.Distance(theirs.transform.forward, new Vector3(-0.5f, 0f, -0.8660254f)) < 1e-4f);
            expect.True("the squad passes through", UnitDataStore.GetSaved(0) == UnitDataStore.GetLoaded(0));
            return expect.Report();
        }

        static void RaiseGameOver(int winner)
        {
            FieldInfo field = typeof(GameControl).GetField("onGameOver", BindingFlags.NonPublic | BindingFlags.Static);
            var handlers = (Action<int>)field.GetValue(null);
            if (handlers != null)
                handlers(winner);
        }

        public static string Reward()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            new GameObject("reward").AddComponent<GameOverRewardRule>();
            // Without a perk manager there is nobody to pay: no failure either.
            PerkManager.instance = null;
            RaiseGameOver(1);

            var go = new GameObject("perks");
            go.SetActive(false);
            PerkManager perks = go.AddComponent<PerkManager>();
            go.SetActive(true);
            int start = perks.currency;
            RaiseGameOver(1);
            expect.Equal("30 also for a loss", start + 30, perks.currency);
            RaiseGameOver(0);
            expect.Equal("and for a win", start + 60, perks.currency);
            return expect.Report();
        }
    }
}
