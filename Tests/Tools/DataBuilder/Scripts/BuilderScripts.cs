using System;
using System.Collections.Generic;
using OrvixEngine;

// Script classes for the data builder's tests: script components built from
// sources, and the classes a source must not use as one.
namespace BuilderScripts
{
    [Serializable]
    public class Reward
    {
        public string item;
        public int amount;
    }

    // Says in Awake what it holds, so the player's run shows the values the
    // built data gave it.
    public class Inventory : MonoBehaviour
    {
        public int gold = 5;
        public string owner = "nobody";
        public List<Reward> rewards = new List<Reward>();
        public GameObject chest;
        public Marker partner;

        void Awake()
        {
            string listed = "";
            foreach (Reward reward in rewards)
                listed += " " + reward.item + "x" + reward.amount;
            Debug.Log("Inventory.Awake on " + name + ": gold " + gold + ", owner " + owner + ", rewards [" + listed +
                      " ], chest " + (chest != null ? chest.name : "none") + ", partner " +
                      (partner != null ? partner.name : "none") + ", markers " +
                      FindObjectsOfType(typeof(Marker)).Length);
        }
    }

    public class Marker : MonoBehaviour
    {
        void Awake()
        {
            Debug.Log("Marker.Awake on " + name);
        }
    }

    // Needs a light and a marker beside it (an engine class and a script).
    [RequiredComponents(typeof(Light), typeof(Marker))]
    public class Lamp : MonoBehaviour
    {
    }

    // Names that must differ: the builder asks the component to check them.
    public class Roster : MonoBehaviour
    {
        public List<string> names = new List<string>();

        string CheckAuthoredData()
        {
            var seen = new HashSet<string>();
            foreach (string n in names)
            {
                if (n == "throw")
                    throw new InvalidOperationException("no check today");
                if (!seen.Add(n))
                    return "the name \"" + n + "\" stands twice";
            }
            return "";
        }
    }

    public abstract class AbstractPiece : MonoBehaviour
    {
    }

    public class PlainClass
    {
    }

    public class Settings : ScriptableObject
    {
        public int level = 1;
    }

    // Refers to a script object asset.
    public class SettingsUser : MonoBehaviour
    {
        public Settings settings;
    }

    // An event with stored calls, as a button's click is, and the methods
    // they may name: the builder checks that each call reaches one.
    public class Doorbell : MonoBehaviour
    {
        public OrvixEngine.Events.OrvixEvent rung = new OrvixEngine.Events.OrvixEvent();
    }

    public class Listener : MonoBehaviour
    {
        public void Ring()
        {
            Debug.Log("Listener.Ring on " + name);
        }

        public void Count(int times)
        {
            Debug.Log("Listener.Count " + times);
        }

        void Hush()
        {
        }
    }
}
