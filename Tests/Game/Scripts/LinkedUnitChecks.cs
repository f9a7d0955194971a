using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Three linked units of one tag ("linked 0".."linked 2", the last with
    // less hit points); the checks run a frame apart so that they start.
    public static class LinkedUnitChecks
    {
        static List<LinkedUnit> s_Units;
        static int s_Destroyed;
        static GameObject s_Effect;

        public static string MakeGroup()
        {
            var expect = new Expect();
            UnitRig.Factions(2, 1, 0, 0, 3);
            s_Effect = new GameObject("boom");
            s_Units = new List<LinkedUnit>();
            for (int i = 0; i < 3; i++)
            {
                var go = new GameObject("linked " + i);
                go.tag = "LinkedGroup";
                LinkedUnit u = go.AddComponent<LinkedUnit>();
                u.factionID = 1;
                u.hp = i == 2 ? 2f : 10f;
                u.shield = 0f;
                u.destroyedEffect = s_Effect;
                s_Units.Add(u);
            }
            Unit.onUnitDestroyed += u => s_Destroyed += 1;
            expect.True("the wake-up resets the group", LinkedUnit.groupMembers == null);
            return expect.Report();
        }

        public static string SharedDamage()
        {
            var expect = new Expect();
            expect.Equal("the group of the tag", 3, LinkedUnit.groupMembers == null ? 0 : LinkedUnit.groupMembers.Count);
            expect.True("marked linked", s_Units[0].isLinked);
            s_Units[0].ApplyDamage(3f, false, false, null);
            expect.Exact("the hit one", 7f, s_Units[0].hp);
            expect.Exact("the others too", 7f, s_Units[1].hp);
            expect.True("the weak one is destroyed", s_Units[2].IsDestroyed());
            s_Units[1].ApplyDamage(1f, false, false, null);
            expect.Exact("once each", 6f, s_Units[0].hp);
            expect.Exact("the hit one once", 6f, s_Units[1].hp);
            s_Units[1].ApplyDamage(20f, false, false, null);
            expect.True("all destroyed", s_Units[0].IsDestroyed() && s_Units[1].IsDestroyed());
            return expect.Report();
        }

        public static string AllGone()
        {
            var expect = new Expect();
            expect.Equal("one destroyed event per member", 3, s_Destroyed);
            foreach (LinkedUnit u in s_Units)
                expect.True(" destroyed member gone", u == null);
            int effects = 0;
            foreach (GameObject go in Object.FindObjectsOfType<GameObject>())
                if (go.name == "boom(Clone)")
                    effects += 1;
            expect.Equal("the destruction effect once", 1, effects);
            return expect.Report();
        }
    }
}
