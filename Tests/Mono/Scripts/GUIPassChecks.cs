using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    // Its name gives its GUI depth ("d5", "d-3"); records its name, the
    // depth it saw at the start and the open pass count.
    public class GUIDepthProbe : MonoBehaviour
    {
        void OnGUI()
        {
            int startDepth = GUI.depth;
            GUI.depth = int.Parse(name.Substring(1));
            Recorder.Record(name + ":" + startDepth + ":" + GUIUtility.Internal_GetGUIDepth());
        }
    }

    // Leaves the GUI state dirty; the next pass must start clean.
    public class GUIStateDirtier : MonoBehaviour
    {
        void OnGUI()
        {
            Color c = GUI.color;
            Recorder.Record("state:" + (c == Color.white) + ":" + GUI.enabled + ":" + GUI.changed + ":" + GUI.depth);
            GUI.color = Color.red;
            GUI.enabled = false;
            GUI.changed = true;
        }
    }

    // Three controls of one hint: their IDs, the same in every pass.
    public class GUIControlIDs : MonoBehaviour
    {
        void OnGUI()
        {
            int a = GUIUtility.GetControlID(FocusType.Passive);
            int b = GUIUtility.GetControlID(FocusType.Passive);
            int c = GUIUtility.GetControlID(FocusType.Passive, new Rect(0, 0, 10, 10));
            Recorder.Record("ids:" + (b - a) + ":" + (c - b) + ":" + a);
        }
    }

    // Leaves through the GUI's own exit with a clip still pushed.
    public class GUIExits : MonoBehaviour
    {
        void OnGUI()
        {
            Recorder.Record("exits");
            GUIClip.Push(new Rect(10, 10, 50, 50), Vector2.zero, Vector2.zero, false);
            GUIUtility.ExitGUI();
        }
    }

    public class GUIExitsWrapped : MonoBehaviour
    {
        void OnGUI()
        {
            Recorder.Record("wrapped");
            throw new InvalidOperationException("outer", new GUIExitException());
        }
    }

    public class GUIExitsWrappedTwice : MonoBehaviour
    {
        void OnGUI()
        {
            Recorder.Record("wrappedTwice");
            throw new InvalidOperationException("twice", new InvalidOperationException("inner", new GUIExitException()));
        }
    }

    public class GUIThrows : MonoBehaviour
    {
        void OnGUI()
        {
            Recorder.Record("throws");
            throw new InvalidOperationException("gui failed");
        }
    }

    // Clip conversions from a script: a pushed clip moves points.
    public class GUIClipUser : MonoBehaviour
    {
        void OnGUI()
        {
            GUIClip.Push(new Rect(10, 10, 100, 50), Vector2.zero, Vector2.zero, false);
            Vector2 unclipped = GUIClip.Unclip(Vector2.zero);
            Vector2 clipped = GUIClip.Clip(new Vector2(15, 20));
            Vector2 screen = GUIUtility.GUIPointToScreen(new Vector2(1, 2));
            GUIClip.Pop();
            Recorder.Record("clip:" + unclipped.x + "," + unclipped.y + ":" + clipped.x + "," + clipped.y + ":" + screen.x + "," + screen.y);
        }
    }

    // Records the current event's type and uses mouse downs.
    public class GUIEventUser : MonoBehaviour
    {
        void OnGUI()
        {
            Event e = Event.current;
            Recorder.Record(name + ":" + e.type + ":" + e.mousePosition.x);
            if (e.type == EventType.MouseDown)
                e.Use();
        }
    }

    public static class GUIEventChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        static string Key(string text)
        {
            Event e = Event.KeyboardEvent(text);
            return (int)e.type + "/" + (int)e.modifiers + "/" + (int)e.keyCode + "/" + (int)e.character;
        }

        public static string KeyboardEvents()
        {
            string failures = "";
            string[,] cases =
            {
                { "^#a", "4/3/97/0" },
                { "a", "4/0/97/97" },
                { "A", "4/0/97/97" },
                { "", "4/0/0/0" },
                { "&up", "4/68/273/0" },
                { "[3]", "4/0/259/51" },
                { "return", "4/0/13/10" },
                { "space", "4/0/32/32" },
                { "pgup", "4/64/280/0" },
                { "page up", "4/64/280/0" },
                { "f15", "4/64/296/0" },
                { "%tab", "4/8/9/0" },
                { "Escape", "4/0/27/0" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                string got = Key(cases[i, 0]);
                failures += Expect(got == cases[i, 1], cases[i, 0] + " gave " + got);
            }
            failures += Expect(Key(null) == "4/0/0/0", "null key");
            return failures;
        }

        // Unknown names log and leave no key code; so does a number no key
        // code can hold.
        public static string UnknownKeyNames()
        {
            return Key("$a") + "," + Key("^") + "," + Key("#99999999999");
        }

        public static string Fields()
        {
            string failures = "";
            Event e = new Event();
            failures += Expect(e.rawType == EventType.Ignore && e.mousePosition == Vector2.zero && e.button == 0
                && e.modifiers == EventModifiers.None && e.pressure == 0 && e.clickCount == 0 && e.character == '\0'
                && e.keyCode == KeyCode.None && e.commandName == "", "new event not blank");
            e.keyCode = (KeyCode)65541;
            failures += Expect((int)e.keyCode == 5, "key code not cut to 16 bits");
            e.type = EventType.MouseDown;
            e.Use();
            failures += Expect(e.rawType == EventType.Used, "use");
            e.shift = true;
            e.numeric = true;
            failures += Expect((int)e.modifiers == 17, "numeric sets bit 16");
            e.numeric = false;
            failures += Expect(e.modifiers == EventModifiers.Shift, "numeric clears only bit 16");
            e.commandName = "Copy";
            Event copy = new Event(e);
            e.commandName = "Paste";
            failures += Expect(copy.commandName == "Copy", "copy shares its command name");
            e.commandName = null;
            failures += Expect(e.commandName == "", "null command name");
            failures += Expect(e.mouseRay.origin == Vector3.up && e.mouseRay.direction == Vector3.up, "mouse ray");
            try
            {
                new Event(null);
                failures += "copy of null;";
            }
            catch (ArgumentException)
            {
            }

            Event a = Event.KeyboardEvent("x");
            Event b = Event.KeyboardEvent("x");
            b.capsLock = true;
            failures += Expect(a.Equals(b) && a.GetHashCode() != 0, "caps lock makes keys differ");
            Event r1 = new Event();
            r1.type = EventType.Repaint;
            Event r2 = new Event(r1);
            failures += Expect(!r1.Equals(r2), "repaints equal");
            return failures;
        }

        public static string CurrentAndQueue()
        {
            string failures = "";
            Event mine = new Event();
            Event.current = mine;
            failures += Expect(Event.current == mine, "current not set");
            Event.current = null;
            failures += Expect(Event.current != mine, "null does not return to the master event");
            Event target = new Event();
            target.button = 7;
            failures += Expect(!Event.PopEvent(target) && target.button == 7, "empty queue changed the target");
            return failures;
        }

        // Pops what the engine queued, oldest first.
        public static string PopQueued()
        {
            string popped = Event.GetEventCount() + ":";
            Event e = new Event();
            while (Event.PopEvent(e))
                popped += (int)e.rawType + "@" + e.mousePosition.x + ",";
            return popped;
        }
    }

    // Tooltips inside a pass: never null, cleared by the empty text.
    public class GUIPrefixLabelUser : MonoBehaviour
    {
        void OnGUI()
        {
            if (Event.current.type == EventType.Repaint)
                new GUIStyle().DrawPrefixLabel(new Rect(0, 0, 200, 20), new GUIContent("pr\u00E9fix"), 7);
        }
    }

    public class GUITooltipUser : MonoBehaviour
    {
        void OnGUI()
        {
            string start = GUI.tooltip;
            GUI.tooltip = "tip";
            string set = GUI.tooltip + "/" + GUI.mouseTooltip;
            GUI.tooltip = "";
            Recorder.Record("tooltip:" + (start == "") + ":" + set + ":" + (GUI.tooltip == "") + ":" + (GUI.mouseTooltip == null));
            GUI.tooltip = "left over";
        }
    }

    // Non-ASCII tooltips cross to the GUI state and back exactly, as a label's
    // content tooltip does; the empty tooltip reads back as null.
    public class GUIUnicodeTooltipUser : MonoBehaviour
    {
        public const string Tip = "t\u00EFp \u20AC \U0001F600";

        void OnGUI()
        {
            GUI.tooltip = Tip;
            bool set = GUI.tooltip == Tip && GUI.mouseTooltip == Tip;
            GUI.tooltip = "";
            MethodInfo get = typeof(GUI).GetMethod("Internal_GetTooltip", BindingFlags.NonPublic | BindingFlags.Static);
            bool cleared = get.Invoke(null, null) == null && GUI.mouseTooltip == null && GUI.tooltip == "";
            // Under the mouse (20, 20) during the repaint.
            GUI.Label(new Rect(0, 0, 100, 50), new GUIContent("label", Tip));
            bool fromLabel = Event.current.type != EventType.Repaint || GUI.mouseTooltip == Tip;
            Recorder.Record("unicode:" + set + ":" + cleared + ":" + fromLabel);
        }
    }

    // A button and a toggle over the same area; records clicks and the toggle's value.
    public class GUIButtonUser : MonoBehaviour
    {
        bool m_On;

        void OnGUI()
        {
            if (GUI.Button(new Rect(0, 0, 100, 40), new GUIContent("Go"), GUIStyle.none))
                Recorder.Record("clicked:" + GUI.changed + ":" + GUIUtility.hotControl);
            bool on = GUI.Toggle(new Rect(0, 50, 100, 40), m_On, new GUIContent("On"), GUIStyle.none);
            if (on != m_On)
                Recorder.Record("toggled:" + on);
            m_On = on;
            GUI.Label(new Rect(0, 100, 10, 10), (GUIContent)null, GUIStyle.none);
        }
    }

    // A window with a button; its function records each event it sees.
    public class GUIWindowUser : MonoBehaviour
    {
        Rect m_Rect = new Rect(0, 0, 100, 100);

        void OnGUI()
        {
            m_Rect = GUI.Window(5, m_Rect, DoWindow, new GUIContent("Win"), GUIStyle.none);
        }

        void DoWindow(int id)
        {
            Recorder.Record("win" + id + ":" + Event.current.type + ":" + GUIUtility.Internal_GetGUIDepth());
            if (GUI.Button(new Rect(10, 10, 50, 20), new GUIContent("In"), GUIStyle.none))
                Recorder.Record("window button");
            Rect nested = GUI.Window(6, new Rect(0, 0, 5, 5), DoWindow, GUIContent.none, GUIStyle.none);
            if (nested.width != 0)
                Recorder.Record("nested window made");
        }
    }

    // A window declared while its own skin is active, which OnGUI then sets
    // back; its function records, for each event, the skin it runs with and
    // whether a style named there comes from that skin.
    public class GUIWindowSkinUser : MonoBehaviour
    {
        GUISkin m_Skin;
        Rect m_Rect = new Rect(0, 0, 100, 100);

        void Awake()
        {
            m_Skin = ScriptableObject.CreateInstance<GUISkin>();
            m_Skin.name = "Window skin";
        }

        void OnGUI()
        {
            GUISkin kept = GUI.activeSkin;
            GUI.activeSkin = m_Skin;
            m_Rect = GUI.Window(8, m_Rect, DoWindow, "Win");
            GUI.activeSkin = kept;
        }

        void DoWindow(int id)
        {
            Recorder.Record(Event.current.type + ":" + GUI.activeSkin.name + ":" + ReferenceEquals(GUI.activeSkin.buttonStyle, (GUIStyle)"button"));
        }
    }

    // A modal window named by its text alone.
    public class GUIModalWindowUser : MonoBehaviour
    {
        void OnGUI()
        {
            Rect asked = new Rect(0, 0, 100, 100);
            Rect shown = GUI.ModalWindow(7, asked, DoWindow, "Modal");
            Recorder.Record(Event.current.type + ":" + (shown == asked) + ":" + GUIUtility.hasModalWindow);
        }

        void DoWindow(int id)
        {
            Recorder.Record("modal" + id + ":" + Event.current.type + ":" + GUIUtility.hasModalWindow);
        }
    }

    public static class GUIContentChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        static object Call(string name, object target, params object[] arguments)
        {
            MethodInfo method = typeof(GUIContent).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance);
            return method.Invoke(target, arguments);
        }

        static int Hash(GUIContent content)
        {
            return (int)Call("GetContentHash", content);
        }

        // Measures a non-ASCII text: the text service sees its UTF-16 units.
        public static string MeasureUnicode()
        {
            new GUIStyle().CalcSize(new GUIContent("na\u00EFve \U0001F600"));
            return "";
        }

        public static string Contents()
        {
            string failures = "";
            failures += Expect(new GUIContent().text == "" && new GUIContent().tooltip == "" && new GUIContent().image == null, "defaults");
            failures += Expect(new GUIContent((string)null).text == null, "null text kept");
            failures += Expect(GUIContent.none.text == "", "none");
            failures += Expect(Hash(new GUIContent("")) == 0 && Hash(new GUIContent((string)null)) == 0, "empty hash");
            Texture2D image = new Texture2D(2, 2);
            failures += Expect(Hash(new GUIContent("ok", image)) == Hash(new GUIContent("ok")), "image changes the hash");
            failures += Expect(Hash(new GUIContent("ok")) == unchecked("ok".GetHashCode() * 37), "hash formula");
            GUIContent copy = new GUIContent(new GUIContent("a", image, "b"));
            failures += Expect(copy.text == "a" && copy.image == image && copy.tooltip == "b", "copy");

            GUIContent first = (GUIContent)Call("TempText", null, "one");
            GUIContent second = (GUIContent)Call("TempText", null, "two");
            failures += Expect(first == second && first.text == "two", "temp text not shared");
            Call("TempTextTooltip", null, "three", "tip");
            failures += Expect(((GUIContent)Call("TempText", null, "four")).tooltip == "", "temp tooltip kept");
            GUIContent withImage = (GUIContent)Call("TempImage", null, image);
            failures += Expect(withImage.text == "" && withImage.image == image, "temp image");
            Call("TempTextTooltip", null, "five", "kept");
            Call("ClearTempContents", null);
            failures += Expect(first.text == null && first.tooltip == "kept" && withImage.image == null, "clear");
            GUIContent[] texts = (GUIContent[])Call("TempTexts", null, new object[] { new string[] { "x", "y" } });
            failures += Expect(texts.Length == 2 && texts[1].text == "y" && texts[0] != texts[1], "temp texts");
            failures += Expect(((GUIContent[])Call("TempTexts", null, new object[] { new string[0] })).Length == 0, "empty temp texts");
            return failures;
        }
    }

    public static class GUIPassChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        // Zero at first, then whatever was stored last, inside a pass or not.
        public static string TooltipArea()
        {
            string failures = "";
            failures += Expect(GUI.tooltipArea == new Rect(0, 0, 0, 0), "initially " + GUI.tooltipArea);
            GUI.tooltipArea = new Rect(1, 2, 3, 4);
            GUI.tooltipArea = new Rect(-5.5f, 6, 70, 0.25f);
            failures += Expect(GUI.tooltipArea == new Rect(-5.5f, 6, 70, 0.25f), "last stored " + GUI.tooltipArea);
            return failures;
        }

        // Outside a pass: the pass check refuses, IDs come from the counter.
        public static string OutsideAPass()
        {
            string failures = "";
            try
            {
                GUIUtility.RequireGUIPass();
                failures += "no exception;";
            }
            catch (ArgumentException)
            {
            }
            int first = GUIUtility.GetControlID(FocusType.Passive);
            failures += Expect(GUIUtility.GetControlID(FocusType.Keyboard) == first + 1, "ids not consecutive");
            failures += Expect(GUIUtility.GetPermanentControlID() == first + 2, "permanent id not shared");
            failures += Expect(GUIUtility.Internal_GetGUIDepth() == 0, "depth outside a pass");
            failures += Expect(!GUIUtility.hasModalWindow, "modal window");
            GUIUtility.systemCopyBuffer = "caf\u00e9 \u4e2d";
            failures += Expect(GUIUtility.systemCopyBuffer == "caf\u00e9 \u4e2d", "copy buffer");
            GUIUtility.systemCopyBuffer = null;
            failures += Expect(GUIUtility.systemCopyBuffer == "", "null copy buffer");
            return failures;
        }

        class Editor { }
        class OtherEditor { }
        class DerivedEditor : Editor { }

        public static string StateObjects()
        {
            string failures = "";
            object a = GUIUtility.ObtainStateObject(typeof(Editor), 900001);
            failures += Expect(a is Editor, "not made");
            failures += Expect(GUIUtility.ObtainStateObject(typeof(Editor), 900001) == a, "not kept");
            failures += Expect(GUIUtility.FindStateObject(typeof(Editor), 900001) == a, "not found");
            failures += Expect(GUIUtility.FindStateObject(typeof(OtherEditor), 900001) == null, "found as another class");
            object other = GUIUtility.ObtainStateObject(typeof(OtherEditor), 900001);
            failures += Expect(other is OtherEditor, "another class not replaced");
            failures += Expect(GUIUtility.FindStateObject(typeof(Editor), 900001) == null, "old object kept");
            // Exact class for obtaining, assignability for finding.
            object derived = GUIUtility.ObtainStateObject(typeof(DerivedEditor), 900002);
            failures += Expect(GUIUtility.FindStateObject(typeof(Editor), 900002) == derived, "derived not found");
            failures += Expect(GUIUtility.ObtainStateObject(typeof(Editor), 900002) != derived, "derived not replaced");
            try
            {
                GUIUtility.FindStateObject(typeof(Editor), 900003);
                failures += "unknown id found;";
            }
            catch (KeyNotFoundException)
            {
            }
            return failures;
        }
    }
}
