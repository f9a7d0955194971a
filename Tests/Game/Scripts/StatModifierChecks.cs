using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class StatModifierChecks
    {
        static Perk SightPerk(int sight)
        {
            var perk = new Perk();
            perk.stats.sight = sight;
            return perk;
        }

        // Every field of a record set to 1 (as int or float).
        static StatModifier AllOnes()
        {
            var stats = new StatModifier();
            foreach (FieldInfo f in typeof(StatModifier).GetFields())
                f.SetValue(stats, f.FieldType == typeof(int) ? (object)1 : (object)1f);
            return stats;
        }

        static List<string> NonZeroFields(StatModifier stats)
        {
            var names = new List<string>();
            foreach (FieldInfo f in typeof(StatModifier).GetFields())
            {
                object v = f.GetValue(stats);
                if (!(v.Equals(0) || v.Equals(0f)))
                    names.Add(f.Name);
            }
            return names;
        }

        static bool IsModifierGetter(MethodInfo m, string prefix, int parameterCount)
        {
            return m.Name.StartsWith(prefix) && m.Name.EndsWith("Modifier") && m.GetParameters().Length == parameterCount &&
                   (m.ReturnType == typeof(int) || m.ReturnType == typeof(float));
        }

        // Calls every modifier getter of PerkManager whose name matches and
        // lists those that do not answer 0.
        static List<string> NonZeroGetters(string prefix, object[] arguments)
        {
            var names = new List<string>();
            foreach (MethodInfo m in typeof(PerkManager).GetMethods(BindingFlags.Public | BindingFlags.Static))
            {
                if (!IsModifierGetter(m, prefix, arguments.Length))
                    continue;
                object v = m.Invoke(null, arguments);
                if (!(v.Equals(0) || v.Equals(0f)))
                    names.Add(m.Name);
            }
            return names;
        }

        static int CountGetters(string prefix, int parameterCount)
        {
            int count = 0;
            foreach (MethodInfo m in typeof(PerkManager).GetMethods(BindingFlags.Public | BindingFlags.Static))
                if (IsModifierGetter(m, prefix, parameterCount))
                    count++;
            return count;
        }

        public static string UnitTables()
        {
            var expect = new Expect();
            expect.Equal("a getter per stat field", 27, CountGetters("GetUnit", 1));
            expect.Equal("no perk: every unit getter is 0", "", string.Join(",", NonZeroGetters("GetUnit", new object[] { 5 }).ToArray()));
            expect.True("no record: the empty one", PerkManager.GetUnitModifier(5) == PerkManager.emptyUnitModifier);

            PerkManager.ApplyToUnitModifier(PerkManager.globalUnitModifier, SightPerk(1));
            expect.Equal("global sight, prefab 5", 1, PerkManager.GetUnitSightModifier(5));
            expect.Equal("global sight, prefab 0", 1, PerkManager.GetUnitSightModifier(0));

            PerkManager.ApplyToUnitModifier(PerkManager.GetOrAddUnitModifier(5), SightPerk(2));
            expect.Equal("prefab 5 adds its own", 3, PerkManager.GetUnitSightModifier(5));
            expect.Equal("other prefabs keep the global", 1, PerkManager.GetUnitSightModifier(7));
            PerkManager.ApplyToUnitModifier(PerkManager.GetOrAddUnitModifier(5), SightPerk(4));
            expect.Equal("a second perk for prefab 5 accumulates", 7, PerkManager.GetUnitSightModifier(5));
            expect.Equal("into one record", 1, PerkManager.unitModifiers.Count);
            expect.Equal("found at its index", 0, PerkManager.FindUnitModifierIndex(5));
            expect.Equal("an unknown prefab", -1, PerkManager.FindUnitModifierIndex(7));
            expect.Equal("other fields untouched", "GetUnitSightModifier",
                         string.Join(",", NonZeroGetters("GetUnit", new object[] { 5 }).ToArray()));

            PerkManager.globalUnitModifier.abilityIDs.AddRange(new[] { 4, 2 });
            PerkManager.GetOrAddUnitModifier(5).abilityIDs.AddRange(new[] { 2, 9 });
            expect.Equal("granted abilities: global, then the prefab's, duplicates stay", "4,2,2,9",
                         string.Join(",", PerkManager.GetUnitAbilityIDs(5).ConvertAll(i => i.ToString()).ToArray()));
            List<int> ids = PerkManager.GetUnitAbilityIDs(7);
            ids.Add(1);
            expect.Equal("a new list each time", 2, PerkManager.globalUnitModifier.abilityIDs.Count);
            return expect.Report();
        }

        // Perks move 22 fields; the silence and flanking fields never reach a table.
        public static string PerksLeaveSilenceAndFlanking()
        {
            var expect = new Expect();
            var target = new StatModifier();
            PerkManager.AddStats(target, AllOnes());
            List<string> moved = NonZeroFields(target);
            expect.Equal("fields moved", 22, moved.Count);
            foreach (string kept in new[] { "silenceChance", "silenceAvoidance", "silenceDuration", "flankingBonus", "flankedModifier" })
                expect.False(kept + " not moved", moved.Contains(kept));

            var perk = new Perk();
            perk.stats.flankingBonus = 0.5f;
            perk.stats.silenceChance = 0.5f;
            PerkManager.ApplyToUnitModifier(PerkManager.globalUnitModifier, perk);
            PerkManager.ApplyToUnitModifier(PerkManager.GetOrAddUnitModifier(3), perk);
            PerkManager.ApplyToAbilityModifier(PerkManager.globalAbilityModifier, perk);
            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(3, false), perk);
            PerkManager.ApplyToAbilityModifier(PerkManager.globalFactionAbilityModifier, perk);
            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(3, true), perk);
            expect.Exact("unit flanking", 0f, PerkManager.GetUnitFlankingBonusModifier(3));
            expect.Exact("unit silence", 0f, PerkManager.GetUnitSilenceChanceModifier(3));
            expect.Exact("unit ability flanking", 0f, PerkManager.GetAbilityFlankingBonusModifier(3, false));
            expect.Exact("faction ability flanking", 0f, PerkManager.GetAbilityFlankingBonusModifier(3, true));
            return expect.Report();
        }

        public static string AbilityTables()
        {
            var expect = new Expect();
            expect.Equal("a getter per ability value and stat field", 36, CountGetters("GetAbility", 2));
            expect.Equal("no perk: every ability getter is 0", "",
                         string.Join(",", NonZeroGetters("GetAbility", new object[] { 3, false }).ToArray()));

            var perk = new Perk();
            perk.abilityDuration = 1;
            perk.abilityCost = 1.5f;
            perk.abilityCooldown = 2;
            perk.abilityUseLimit = 3;
            perk.abilityRange = 4;
            perk.abilityAreaRadius = 5;
            perk.abilityHPChange = -6f;
            perk.abilityAPChange = 7f;
            perk.abilityStunTurns = 8;
            perk.stats.hitChance = 0.25f;
            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(3, false), perk);
            AbilityModifier record = PerkManager.GetAbilityModifier(3);
            expect.Equal("the nine values in order", "1 1.5 2 3 4 5 -6 7 8",
                         string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0} {1} {2} {3} {4} {5} {6} {7} {8}",
                                       record.duration, record.cost, record.cooldown, record.useLimit, record.range,
                                       record.areaRadius, record.hpChange, record.apChange, record.stunTurns));
            expect.Exact("the stats too", 0.25f, PerkManager.GetAbilityHitChanceModifier(3, false));

            var global = new Perk();
            global.abilityRange = 10;
            PerkManager.ApplyToAbilityModifier(PerkManager.globalAbilityModifier, global);
            expect.Equal("unit ability 3: global plus its own", 14, PerkManager.GetAbilityRangeModifier(3, false));
            expect.Equal("unit ability 4: the global alone", 10, PerkManager.GetAbilityRangeModifier(4, false));
            expect.Equal("faction ability 3 reads the faction tables", 0, PerkManager.GetAbilityRangeModifier(3, true));
            expect.Equal("no faction record yet", -1, PerkManager.FindFactionAbilityModifierIndex(3));

            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(3, true), perk);
            PerkManager.ApplyToAbilityModifier(PerkManager.GetOrAddAbilityModifier(3, true), perk);
            expect.Equal("faction record accumulates", 16, PerkManager.GetAbilityStunTurnsModifier(3, true));
            expect.Equal("one faction record", 1, PerkManager.factionAbilityModifiers.Count);
            expect.Equal("the unit table untouched", 1, PerkManager.abilityModifiers.Count);
            expect.True("an unknown ability: the empty record", PerkManager.GetFactionAbilityModifier(9) == PerkManager.emptyAbilityModifier);
            return expect.Report();
        }

        public static string CloneCopiesEveryField()
        {
            var expect = new Expect();
            StatModifier source = AllOnes();
            StatModifier copy = source.Clone();
            expect.Equal("every field copied", 27, NonZeroFields(copy).Count);
            copy.sight = 5;
            expect.Equal("the copy is its own record", 1, source.sight);
            return expect.Report();
        }
    }
}
