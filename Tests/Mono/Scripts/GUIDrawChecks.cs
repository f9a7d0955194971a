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
}
