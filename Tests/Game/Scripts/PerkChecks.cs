using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class PerkChecks
    {
        // The registered manager with the catalogue's perks (Keen Eyes, ID 1:
        // +1 sight for unit prefab 0; IDs 5 and 6 need others first).
        static PerkManager Manager(bool save)
        {
            PerkManager.instance = null;
            var go = new GameObject("perks");
            go.SetActive(false);
            PerkManager m = go.AddComponent<PerkManager>();
            m.saveToPrefs = save;
            go.SetActive(true);
            return m;
        }

        static Perk SightPerk(int id, int prefab, int sight)
        {
            var perk = new Perk();
            perk.ID = id;
            perk.name = "sight " + id;
            perk.type = PerkType.UnitStats;
            perk.targetIDs.Add(prefab);
            perk.stats.sight = sight;
            return perk;
        }

        public static string Progress()
        {
            var expect = new Expect();
            PerkManager m = Manager(false);
            var rows = new[] { new[] { 1, 0, 150, 2, 50 }, new[] { 1, 0, 1000, 3, 600 }, new[] { 1, 0, 99, 1, 99 },
                               new[] { 2, 250, 50, 3, 0 }, new[] { 6, 0, 1999, 6, 1999 } };
            foreach (int[] row in rows)
            {
                m.level = row[0];
                m.progress = row[1];
                PerkManager.GainProgress(row[2]);
                expect.Equal("level from " + row[0] + "/" + row[1] + " +" + row[2], row[3], m.level);
                expect.Equal("progress from " + row[0] + "/" + row[1] + " +" + row[2], row[4], m.progress);
            }
            expect.Equal("threshold of level 4", 1100, PerkManager.GetLevelThreshold(4));

            // The highest level has nowhere to go: it keeps the progress.
            m.level = 6;
            m.progress = 0;
            PerkManager.GainProgress(100000);
            expect.Equal("stays at 7", 7, m.level);
            expect.Equal("keeps the rest", 100000 - 2000, m.progress);
            PerkManager.GainProgress(5);
            expect.Equal("and gathers more", 100000 - 2000 + 5, m.progress);
            return expect.Report();
        }

        public static string Purchases()
        {
            var expect = new Expect();
            PerkManager m = Manager(false);
            expect.Equal("the catalogue's perks", 6, PerkManager.GetPerkCount());
            m.currency = 20;
            expect.Equal("a perk needing 2 and 4", "Requires Drill, Armour Plates", PerkManager.GetPerkStatus(6));
            expect.Equal("bought", "", PerkManager.PurchasePerk(2, true));
            expect.Equal("its ID struck off", "4", string.Join(",", PerkManager.GetPerk(6).prerequisites.ConvertAll(i => i.ToString()).ToArray()));
            expect.Equal("names the other only", "Requires Armour Plates", PerkManager.GetPerkStatus(6));
            expect.Equal("paid", 18, PerkManager.GetCurrency());
            expect.Equal("counted", 1, PerkManager.GetPurchasedCount());
            expect.Equal("bought twice", Perk.alreadyBoughtText, PerkManager.GetPerkStatus(2));
            expect.Equal("unknown perk", "No perk with ID 42", PerkManager.GetPerkStatus(42));
            m.currency = 0;
            expect.Equal("no money", Perk.notEnoughCurrencyText, PerkManager.PurchasePerk(1, true));
            expect.False("not bought", PerkManager.IsPerkPurchased(1));

            // Two perks for one prefab add up in its record.
            PerkManager.PurchasePerk(SightPerk(101, 7, 2), false);
            PerkManager.PurchasePerk(SightPerk(102, 7, 3), false);
            expect.Equal("perks sum per prefab", 5, PerkManager.GetUnitSightModifier(7));
            return expect.Report();
        }

        // A purchased perk goes into the tables once, however many managers
        // initialise with it purchased.
        public static string AppliedOnce()
        {
            var expect = new Expect();
            Manager(false);
            PerkManager.PurchasePerk(1, false);
            expect.Equal("applied", 1, PerkManager.GetUnitSightModifier(0));

            var second = new GameObject("second perks");
            second.SetActive(false);
            PerkManager other = second.AddComponent<PerkManager>();
            other.localSetup = true;
            other.prePurchasedPerkIDs.Add(1);
            second.SetActive(true);
            other.Init();
            expect.Equal("not again by a second manager", 1, PerkManager.GetUnitSightModifier(0));
            expect.True("the first stays registered", PerkManager.instance != other);
            return expect.Report();
        }

        public static string Saving()
        {
            var expect = new Expect();
            PlayerPrefs.DeleteAll();
            PerkManager m = Manager(true);
            m.currency = 9;
            m.progress = 40;
            string seen = null;
            System.Action<Perk> look = p =>
            {
                seen = PlayerPrefs.GetInt(PerkManager.currencyKey, -1) + " " + PlayerPrefs.GetInt(PerkManager.progressKey, -1) +
                       " " + PlayerPrefs.GetInt("Perk_Keen Eyes", -1) + " " + PlayerPrefs.GetInt("Perk_Drill", -1) +
                       " sight " + PerkManager.GetUnitSightModifier(0);
            };
            PerkManager.onPerkPurchased += look;
            PerkManager.PurchasePerk(1, true);
            PerkManager.onPerkPurchased -= look;
            expect.Equal("saved before the effect", "8 40 1 0 sight 0", seen);

            // A reward is saved at once, not only at the next purchase.
            int raised = -1;
            System.Action<int> note = c => raised = c;
            PerkManager.onCurrencyChanged += note;
            PerkManager.GainCurrencyReward();
            PerkManager.onCurrencyChanged -= note;
            expect.Equal("the reward raised with the new balance", 11, raised);
            expect.Equal("and saved", 11, PlayerPrefs.GetInt(PerkManager.currencyKey, -1));

            PlayerPrefs.DeleteKey(PerkManager.currencyKey);
            m.currency = 7;
            m.Load();
            expect.Equal("no currency key: kept", 7, m.currency);
            PlayerPrefs.SetInt("Perk_Drill", 1);
            m.Load();
            expect.True("a stored flag marks it", PerkManager.GetPerk(2).purchased);
            m.ResetSaved();
            expect.False("reset deletes the perk keys", PlayerPrefs.HasKey("Perk_Keen Eyes"));
            expect.True("but not the progress", PlayerPrefs.HasKey(PerkManager.progressKey));
            return expect.Report();
        }

        public static string RewardWithoutManager()
        {
            var expect = new Expect();
            PerkManager.instance = null;
            int raised = 0;
            System.Action<int> note = c => raised += 1;
            PerkManager.onCurrencyChanged += note;
            PerkManager.GainCurrencyReward();
            PerkManager.onCurrencyChanged -= note;
            expect.Equal("nothing without a manager", 0, raised);
            expect.Equal("no unlocked abilities", 0, PerkManager.GetUnlockedFactionAbilityIDs().Count);
            return expect.Report();
        }

        // Every perk's name is its preference key: empty or equal names are
        // refused.
        public static string PreferenceKeys()
        {
            var expect = new Expect();
            var perks = new List<Perk> { SightPerk(1, 0, 1), SightPerk(2, 0, 1) };
            expect.Equal("distinct names", "", PerkCatalogue.FindKeyClash(perks));
            perks[1].name = perks[0].name;
            expect.Equal("equal names", "two perks are named \"sight 1\": their saved purchases would share one key",
                         PerkCatalogue.FindKeyClash(perks));
            perks[1].name = "";
            expect.Equal("an empty name", "perk 2 has no name, which its saved purchase is stored under",
                         PerkCatalogue.FindKeyClash(perks));
            expect.Equal("the shipped catalogue", "", PerkCatalogue.FindKeyClash(PerkCatalogue.GetList()));

            // The data builder asks the catalogue component itself.
            PerkCatalogue catalogue = new GameObject("catalogue").AddComponent<PerkCatalogue>();
            catalogue.perks = perks;
            MethodInfo check = typeof(PerkCatalogue).GetMethod("CheckAuthoredData", BindingFlags.NonPublic | BindingFlags.Instance);
            expect.Equal("the component's check", PerkCatalogue.FindKeyClash(perks), (string)check.Invoke(catalogue, null));
            return expect.Report();
        }

        // Types that unlock abilities record them.
        public static string Unlocks()
        {
            var expect = new Expect();
            Manager(false);
            var faction = new Perk();
            faction.ID = 201;
            faction.name = "faction";
            faction.type = PerkType.NewFactionAbility;
            faction.abilityID = 3;
            PerkManager.PurchasePerk(faction, false);
            expect.Equal("faction ability unlocked", 3, PerkManager.GetUnlockedFactionAbilityIDs()[0]);
            var unit = new Perk();
            unit.ID = 202;
            unit.name = "unit";
            unit.type = PerkType.NewUnitAbility;
            unit.targetIDs.Add(4);
            unit.abilityID = 9;
            PerkManager.PurchasePerk(unit, false);
            expect.True("unit ability listed for prefab 4", PerkManager.GetUnitAbilityIDs(4).Contains(9));
            expect.False("not for others", PerkManager.GetUnitAbilityIDs(5).Contains(9));
            return expect.Report();
        }
    }
}
