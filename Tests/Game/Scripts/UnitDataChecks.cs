using System.Collections.Generic;
using Qorm;
using TestScripts;

namespace GameChecks
{
    public static class UnitDataChecks
    {
        static string Slots(List<List<UnitData>> lists)
        {
            var parts = new List<string>();
            foreach (List<UnitData> l in lists)
                parts.Add(l == null ? "none" : l.Count.ToString());
            return string.Join(",", parts.ToArray());
        }

        public static string Store()
        {
            var expect = new Expect();
            UnitDataStore.ClearSaved();
            expect.False("nothing saved", UnitDataStore.HasSaved());
            var list = new List<UnitData> { new UnitData(), new UnitData() };
            UnitDataStore.SetSaved(3, list);
            expect.Equal("slots below stay empty", "none,none,none,2", Slots(UnitDataStore.savedLists));
            expect.True("the list at its slot", UnitDataStore.GetSaved(3) == list);
            expect.True("an empty slot gives none", UnitDataStore.GetSaved(1) == null);
            UnitDataStore.SetSaved(1, new List<UnitData>());
            expect.Equal("a lower slot is replaced", "none,0,none,2", Slots(UnitDataStore.savedLists));
            UnitDataStore.SetSaved(4, list);
            expect.Equal("the next slot is appended", "none,0,none,2,2", Slots(UnitDataStore.savedLists));
            UnitDataStore.SetSaved(-1, list);
            expect.Equal("a negative slot stores nothing", 5, UnitDataStore.savedLists.Count);
            expect.True("saved", UnitDataStore.HasSaved());
            UnitDataStore.ClearSaved();
            expect.False("cleared", UnitDataStore.HasSaved());

            UnitDataStore.ClearLoaded();
            UnitData a = new UnitData(), b = new UnitData(), c = new UnitData();
            a.prefab = FactionRig.Template("a", 5f);
            c.prefab = FactionRig.Template("c", 5f);
            UnitDataStore.SetLoaded(0, new List<UnitData> { a, b, c });
            List<UnitData> loaded = UnitDataStore.GetLoaded(0);
            expect.True("entries without a prefab are dropped, in order", loaded != null && loaded.Count == 2 && loaded[0] == a && loaded[1] == c);
            expect.True("GetLoaded(-1) none", UnitDataStore.GetLoaded(-1) == null);
            expect.True("GetLoaded(count) none", UnitDataStore.GetLoaded(1) == null);
            return expect.Report();
        }

        public static string FromUnit()
        {
            var expect = new Expect();
            var fresh = new UnitData();
            expect.Equal("level 1", 1, fresh.level);
            expect.Exact("stats not set", -1f, fresh.fullHP);
            expect.Equal("int stats not set", -1, fresh.silenceDuration);
            Unit u = FactionRig.Template("unit", 5f);
            u.fullHP = 12f;
            u.level = 3;
            u.hp = 4f;
            u.critMultiplier = 2.5f;
            u.stunDuration = 4;
            u.apPerTurn = 1.5f;
            var data = new UnitData();
            data.FromUnit(u);
            expect.True("the unit as prefab", data.prefab == u);
            expect.Exact("base full hit points, not the current", 12f, data.fullHP);
            expect.Equal("level", 3, data.level);
            expect.Exact("crit multiplier", 2.5f, data.critMultiplier);
            expect.Equal("stun duration", 4, data.stunDuration);
            expect.Exact("AP per turn", 1.5f, data.apPerTurn);
            data.FromUnit(null);
            expect.True("no unit changes nothing", data.prefab == u && data.level == 3);
            return expect.Report();
        }
    }
}
