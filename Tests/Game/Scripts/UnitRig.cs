using System;
using System.Reflection;
using OrvixEngine;
using Qorm;

namespace GameChecks
{
    // The managers the unit rules read, made without waking them (their
    // objects stay inactive) and registered by hand, so that a check sets
    // exactly the rules it is about.
    public static class UnitRig
    {
        static T Dormant<T>(string name) where T : Component
        {
            var go = new GameObject(name);
            go.SetActive(false);
            return go.AddComponent<T>();
        }

        public static GameControl Control()
        {
            GameControl control = Dormant<GameControl>("game control");
            GameControl.instance = control;
            return control;
        }

        // factionCount factions (the first ones player factions as asked),
        // turn mode and move order, and the unit count of the battle.
        public static FactionManager Factions(int factionCount, int playerFactions, int turnMode, int moveOrder, int units)
        {
            FactionManager manager = Dormant<FactionManager>("factions");
            for (int i = 0; i < factionCount; i++)
            {
                var f = new Faction();
                f.factionID = i;
                f.isPlayerFaction = i < playerFactions;
                manager.factions.Add(f);
                if (f.isPlayerFaction)
                    manager.playerFactionIDs.Add(i);
            }
            manager.totalUnitCount = units;
            FactionManager.instance = manager;
            TurnControl turns = Dormant<TurnControl>("turns");
            turns.turnMode = turnMode;
            turns.moveOrder = moveOrder;
            TurnControl.instance = turns;
            return manager;
        }

        public static EffectTracker Tracker()
        {
            return new GameObject("effect tracker").AddComponent<EffectTracker>();
        }

        public static Unit MakeUnit(string name)
        {
            return new GameObject(name).AddComponent<Unit>();
        }

        public static Tile MakeTile(string name)
        {
            return new GameObject(name).AddComponent<Tile>();
        }

        public static Effect MakeEffect(int duration, float hpMin, float hpMax)
        {
            var e = new Effect();
            e.duration = duration;
            e.hpChangeMin = hpMin;
            e.hpChangeMax = hpMax;
            return e;
        }

        // Raises one of the game control's events through its own field, as
        // the game control raises it.
        public static void RaiseControlEvent(string eventName)
        {
            FieldInfo field = typeof(GameControl).GetField(eventName, BindingFlags.NonPublic | BindingFlags.Static);
            var handlers = (Action)field.GetValue(null);
            if (handlers != null)
                handlers();
        }

        // The floating texts raised while an action runs.
        public static string TextsDuring(Action action)
        {
            var texts = new System.Collections.Generic.List<string>();
            Action<TextOverlay> note = t => texts.Add(t.text + (t.useColour ? " " + t.colour : ""));
            TextOverlay.onTextOverlay += note;
            try
            {
                action();
            }
            finally
            {
                TextOverlay.onTextOverlay -= note;
            }
            return string.Join("; ", texts.ToArray());
        }

        // Sends a component the engine message it would get in a frame.
        public static void RunMessage(Component component, string message)
        {
            component.GetType().GetMethod(message, BindingFlags.NonPublic | BindingFlags.Instance).Invoke(component, null);
        }

        public static float WaitSeconds(object instruction)
        {
            FieldInfo field = typeof(WaitForSeconds).GetField("m_Seconds", BindingFlags.NonPublic | BindingFlags.Instance);
            return instruction is WaitForSeconds ? (float)field.GetValue(instruction) : -1f;
        }
    }
}
