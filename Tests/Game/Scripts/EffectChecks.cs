using System;
using System.Collections.Generic;
using System.Globalization;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class EffectChecks
    {
        static string Steps(DurationTimer timer, int turnEnds)
        {
            var steps = new List<string>();
            for (int i = 0; i < turnEnds; i++)
            {
                timer.Iterate();
                steps.Add(timer.duration.ToString(CultureInfo.InvariantCulture));
            }
            return string.Join(",", steps.ToArray());
        }

        // A round is one turn per faction when factions move as a whole in
        // faction order, otherwise one turn per unit.
        public static string TimerRounds()
        {
            var expect = new Expect();
            int[,] cases = { { 0, 0, 2 }, { 1, 0, 2 }, { 1, 1, 5 }, { 0, 2, 5 }, { 2, 2, 5 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                UnitRig.Factions(2, 1, cases[i, 0], cases[i, 1], 5);
                var timer = new DurationTimer(0f, 0f);
                timer.Set(3);
                string what = "mode " + cases[i, 0] + " order " + cases[i, 1];
                expect.Exact(what + ": countdown", cases[i, 2], timer.countdown);
                expect.Exact(what + ": duration", 3f, timer.duration);
            }

            UnitRig.Factions(2, 1, 0, 0, 5);
            var rounds = new DurationTimer(0f, 0f);
            rounds.Set(3);
            expect.Equal("steps down at every second turn end", "3,2,2,1,1,0", Steps(rounds, 6));
            float countdown = rounds.countdown;
            expect.Equal("at 0 nothing changes", "0,0", Steps(rounds, 2));
            expect.Exact("not even the countdown", countdown, rounds.countdown);
            var zero = new DurationTimer(0f, 7f);
            zero.Iterate();
            expect.Exact("a fresh timer at 0 keeps its countdown", 7f, zero.countdown);

            DurationTimer copy = rounds.Clone();
            copy.duration = 9f;
            expect.Exact("a clone is its own timer", 0f, rounds.duration);
            return expect.Report();
        }

        static FactionAbility PooledAbility(float energy)
        {
            FactionAbilityManager manager = new GameObject("faction abilities").AddComponent<FactionAbilityManager>();
            var pool = new FactionAbilityPool();
            pool.energy = energy;
            manager.abilityPools.Add(pool);
            var ability = new FactionAbility();
            ability.name = "Strike";
            ability.cost = 5f;
            ability.cooldown = 5;
            ability.ownerPoolIndex = 0;
            return ability;
        }

        public static string FactionAbilityReasons()
        {
            var expect = new Expect();
            FactionAbility ability = PooledAbility(4.9f);
            ability.StartCooldown();
            ability.useLimit = 1;
            expect.Equal("energy comes first, even while cooling down", FactionAbility.notEnoughEnergyText, ability.GetUnavailableReason());
            FactionAbilityManager.instance.abilityPools[0].energy = 5f;
            expect.Equal("then the cooldown, with the rounds left", "Strike" + FactionAbility.cooldownText + "5", ability.GetUnavailableReason());
            ability.cooldownTimer.duration = 0f;
            expect.Equal("then the use limit", Ability.usedUpText, ability.GetUnavailableReason());
            ability.useLimit = 2;
            expect.Equal("usable", "", ability.GetUnavailableReason());
            ability.ownerPoolIndex = 3;
            expect.Equal("a pool that does not exist holds no energy", FactionAbility.notEnoughEnergyText, ability.GetUnavailableReason());
            return expect.Report();
        }

        // Each reason in turn, cleared one by one in the order they are asked.
        public static string UnitAbilityReasons()
        {
            var expect = new Expect();
            UnitRig.Control();
            Unit unit = UnitRig.MakeUnit("caster");
            var ability = new UnitAbility();
            ability.SetOwner(unit);
            ability.cost = 3f;
            ability.useLimit = 1;
            ability.StartCooldown();
            unit.silenceCounter = 1;
            unit.stunCounter = 1;
            unit.abilityLock = 1;
            unit.ap = 2.9f;

            var clears = new List<KeyValuePair<string, Action>>
            {
                new KeyValuePair<string, Action>(UnitAbility.silencedText, () => unit.silenceCounter = 0),
                new KeyValuePair<string, Action>(UnitAbility.stunnedText, () => unit.stunCounter = 0),
                new KeyValuePair<string, Action>(UnitAbility.lockedText, () => unit.abilityLock = 0),
                new KeyValuePair<string, Action>(UnitAbility.notEnoughAPText, () => unit.ap = 3f),
                new KeyValuePair<string, Action>(UnitAbility.coolingDownText, () => ability.cooldownTimer.duration = 0f),
                new KeyValuePair<string, Action>(Ability.usedUpText, () => ability.useLimit = 2),
            };
            foreach (KeyValuePair<string, Action> step in clears)
            {
                expect.Equal("reason", step.Key, ability.GetUnavailableReason());
                step.Value();
            }
            expect.Equal("usable at last", "", ability.GetUnavailableReason());
            return expect.Report();
        }

        public static string UseLimits()
        {
            var expect = new Expect();
            var unlimited = new UnitAbility();
            for (int i = 0; i < 5; i++)
                unlimited.StartCooldown();
            expect.Equal("uses counted", 5, unlimited.useCount);
            expect.False("useLimit -1 is never used up", unlimited.IsUsedUp());

            var twice = new UnitAbility();
            twice.useLimit = 2;
            twice.StartCooldown();
            expect.False("one use of two", twice.IsUsedUp());
            twice.StartCooldown();
            expect.True("used up after two", twice.IsUsedUp());

            var perk = new Perk();
            perk.abilityUseLimit = 1;
            perk.abilityCooldown = 2;
            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(twice.ID, false), perk);
            expect.False("a perk raises the limit", twice.IsUsedUp());
            twice.StartCooldown();
            expect.Exact("the cooldown started is the effective one", 7f, twice.cooldownTimer.duration);
            return expect.Report();
        }

        static UnitAbility Catalogued()
        {
            var a = new UnitAbility();
            a.ID = 3;
            a.name = "Blast";
            a.effectType = 2;
            a.cost = 4f;
            a.range = 2;
            a.duration = 1;
            a.hpChangeMin = -3f;
            a.hpChangeMax = -1f;
            a.apChangeMin = 1f;
            a.apChangeMax = 2f;
            a.useCount = 1;
            a.onlyWhenUnlocked = true;
            a.clearFlag = true;
            a.stats.silenceChance = 0.4f;
            a.stats.hitChance = 0.1f;
            a.stats.flankingBonus = 0.2f;
            a.owner = new GameObject("owner").AddComponent<Unit>();
            return a;
        }

        public static string Copies()
        {
            var expect = new Expect();
            var perk = new Perk();
            perk.abilityCost = 1f;
            perk.abilityRange = 3;
            perk.abilityHPChange = -2f;
            perk.abilityAPChange = 0.5f;
            perk.abilityCooldown = 0;
            perk.abilityUseLimit = 0;
            perk.stats.hitChance = 0.25f;
            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(3, false), perk);
            UnitAbility source = Catalogued();

            UnitAbility raw = source.Clone(true);
            expect.Exact("raw: cost as it is", 4f, raw.cost);
            expect.Equal("raw: range as it is", 2, raw.range);
            expect.Exact("raw: silence kept", 0.4f, raw.stats.silenceChance);
            expect.True("raw: its own stats record", raw.stats != source.stats);
            expect.Equal("kind's value copied", 2, raw.effectType);
            expect.True("the owner is not copied", raw.owner == null);
            expect.False("onlyWhenUnlocked is not copied", raw.onlyWhenUnlocked);
            expect.True("the rest as it is", raw.name == "Blast" && raw.useCount == 1 && raw.clearFlag && raw.ID == 3);

            UnitAbility baked = source.Clone(false);
            expect.Exact("baked cost", 5f, baked.cost);
            expect.Equal("baked range", 5, baked.range);
            expect.Exact("baked hp change, low end", -5f, baked.hpChangeMin);
            expect.Exact("baked hp change, high end", -3f, baked.hpChangeMax);
            expect.Exact("baked ap change, low end", 1.5f, baked.apChangeMin);
            expect.Exact("baked hit chance", 0.1f + 0.25f, baked.stats.hitChance);
            expect.Exact("baked flanking", 0.2f, baked.stats.flankingBonus);
            expect.Exact("a baked copy keeps silence at 0", 0f, baked.stats.silenceChance);
            expect.False("a unit ability", baked.isFactionAbility);

            var faction = new FactionAbility();
            faction.ID = 3;
            faction.range = 2;
            faction.ownerPoolIndex = 4;
            faction.effectType = 1;
            faction.resolveEffects = false;
            FactionAbility fcopy = faction.Clone(false);
            expect.Equal("a faction ability reads the faction tables", 2, fcopy.range);
            expect.True("its pool, kind and switch copied", fcopy.ownerPoolIndex == 4 && fcopy.effectType == 1 && !fcopy.resolveEffects);
            expect.True("a faction ability", fcopy.isFactionAbility);
            return expect.Report();
        }
    }
}
