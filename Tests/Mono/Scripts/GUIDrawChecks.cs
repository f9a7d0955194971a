using System;
using OrvixEngine;

namespace TestScripts
{
    // A red button with white text, a green label and, inside a group of
    // 16 x 16 at (44, 44), a blue button larger than the group: drawn on a
    // black 64 x 64 screen, the group cuts the blue one at its edges.
    public class GUIDrawProbe : MonoBehaviour
    {
        static int clicks;
        GUIStyle button, label, blue;

        void Awake()
        {
            clicks = 0;
        }

        public static string Clicks()
        {
            return clicks.ToString();
        }

        static Texture2D Solid(Color color)
        {
            Texture2D texture = new Texture2D(4, 4);
            Color[] pixels = new Color[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = color;
            texture.SetPixels(pixels);
            texture.Apply();
            return texture;
        }

        void OnGUI()
        {
            if (button == null)
            {
                button = new GUIStyle();
                button.normal.background = Solid(Color.red);
                button.normal.textColor = Color.white;
                button.alignment = TextAnchor.MiddleCenter;
                label = new GUIStyle();
                label.normal.textColor = Color.green;
                blue = new GUIStyle();
                blue.normal.background = Solid(Color.blue);
            }
            if (GUI.Button(new Rect(4, 4, 40, 20), new GUIContent("OK"), button))
                ++clicks;
            GUI.Label(new Rect(2, 26, 40, 16), new GUIContent("Hello"), label);
            GUI.OpenGroup(new Rect(44, 44, 16, 16));
            GUI.Button(new Rect(-10, -10, 40, 40), GUIContent.none, blue);
            GUI.CloseGroup();
        }
    }

    // The short forms draw with the active skin, which every pass starts
    // with the built-in one: a button, an "on" toggle and a panel.
    public class GUISkinDrawProbe : MonoBehaviour
    {
        static string s_Report = "";

        public static string Report()
        {
            return s_Report;
        }

        void OnGUI()
        {
            GUISkin skin = GUI.activeSkin;
            int styles = 0;
            foreach (GUIStyle style in skin)
                if (style != null)
                    ++styles;
            GUI.activeSkin = null;
            s_Report = skin.name + ":" + styles + ":" + (GUI.activeSkin == skin) + ":" + skin.buttonStyle.name;
            GUI.Button(new Rect(4, 4, 40, 20), "Go");
            GUI.Toggle(new Rect(4, 30, 50, 14), true, "On");
            GUI.Panel(new Rect(4, 48, 56, 12), "");
        }
    }

    // A single-line entry of at most five characters and a masked one; the
    // texts they return are kept for the next pass.
    public class GUITextEntryProbe : MonoBehaviour
    {
        static string s_Text = "hello world";
        static string s_Secret = "pin";
        static string s_Drawn = "";
        static int s_Entry;
        static bool s_WatchScroll;
        static string s_Scroll = "";

        void Awake()
        {
            s_Text = "hello world";
            s_Secret = "pin";
            s_WatchScroll = false;
        }

        void OnGUI()
        {
            s_Text = GUI.EditLine(new Rect(4, 4, 56, 20), s_Text, 5);
            TextEditor focused = FocusedEditor();
            if (s_WatchScroll && focused != null)
                s_Scroll += Event.current.type + ":" + focused.textHeightMayHaveChanged + ";";
            if (Event.current.type == EventType.Repaint)
                s_Drawn = GUI.MaskSecret(s_Secret, '*');
            s_Secret = GUI.EditSecret(new Rect(4, 30, 56, 20), s_Secret, '*');
            if (GUIUtility.keyboardControl != 0)
                s_Entry = GUIUtility.keyboardControl;
        }

        static TextEditor FocusedEditor()
        {
            return s_Entry != 0 ? GUIUtility.FindStateObject(typeof(TextEditor), s_Entry) as TextEditor : null;
        }

        // Marks the focused entry's text height as changed, as an edit through
        // its editor does, and watches the flag after each event's entry.
        public static string MarkTextHeightChanged()
        {
            TextEditor editor = FocusedEditor();
            if (editor == null)
                return "no focused entry";
            editor.textHeightMayHaveChanged = true;
            s_Scroll = "";
            s_WatchScroll = true;
            return "";
        }

        public static string ScrollSteps()
        {
            s_WatchScroll = false;
            return s_Scroll;
        }

        // Text | masked text as drawn | hot control | whether the focused
        // entry reads a keyboard.
        public static string State()
        {
            TextEditor editor = FocusedEditor();
            return s_Text + "|" + s_Drawn + "|" + s_Secret + "|" + GUIUtility.hotControl + "|" +
                   (editor != null && editor.onScreenKeyboard != null);
        }
    }

    // A 40 x 40 scroll view over 100 x 200 of content; records how many
    // control IDs it takes in each event and the offset it returns.
    public class GUIScrollProbe : MonoBehaviour
    {
        static Vector2 s_Offset;
        static string s_Report = "";

        void Awake()
        {
            s_Offset = Vector2.zero;
            s_Report = "";
        }

        void OnGUI()
        {
            int before = GUIUtility.GetControlID(FocusType.Passive);
            s_Offset = GUI.OpenScrollArea(new Rect(4, 4, 40, 40), s_Offset, new Rect(0, 0, 100, 200));
            GUI.Label(new Rect(0, 0, 100, 20), "top");
            GUI.CloseScrollArea();
            int after = GUIUtility.GetControlID(FocusType.Passive);
            s_Report += Event.current.type + ":" + (after - before - 1) + ":" + s_Offset.x + "," + s_Offset.y + ";";
        }

        public static string Report()
        {
            string report = s_Report;
            s_Report = "";
            return report;
        }
    }

    // A row of three choices over (0, 0, 100, 20) in the built-in button
    // style: 4-pixel margins leave gaps at 31..35 and 65..69.
    public class GUIChoiceProbe : MonoBehaviour
    {
        static int s_Selected;
        static string s_Report = "";

        void Awake()
        {
            s_Selected = 2;
            s_Report = "";
        }

        void OnGUI()
        {
            int picked = GUI.ChoiceGrid(new Rect(0, 0, 100, 20), s_Selected, new string[] { "a", "b", "c" }, 3);
            if (GUI.changed)
                s_Report += Event.current.type + ":" + picked + ";";
            s_Selected = picked;
        }

        public static string Report()
        {
            string report = s_Report;
            s_Report = "";
            return report;
        }
    }

    // Styles drawn by scripts: a green block at a fractional rect, and with
    // the GUI disabled a red "on" block (its on-normal look at half alpha).
    public class GUIStyleDrawProbe : MonoBehaviour
    {
        GUIStyle green, red;

        static Texture2D Solid(Color color)
        {
            Texture2D texture = new Texture2D(2, 2);
            texture.SetPixels(new Color[] { color, color, color, color });
            texture.Apply();
            return texture;
        }

        void OnGUI()
        {
            if (green == null)
            {
                green = new GUIStyle();
                green.normal.background = Solid(Color.green);
                red = new GUIStyle();
                red.normal.background = Solid(Color.blue);
                red.onNormal.background = Solid(Color.red);
            }
            if (Event.current.type != EventType.Repaint)
                return;
            green.Draw(new Rect(10.4f, 20.6f, 30.2f, 10.0f), false, false, false, false);
            GUI.enabled = false;
            red.Draw(new Rect(10, 40, 10, 10), true, true, true, true);
            GUI.enabled = true;
        }
    }
}

