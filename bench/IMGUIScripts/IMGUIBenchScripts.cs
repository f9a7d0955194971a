using OrvixEngine;

namespace IMGUIBenchScripts
{
    // 500 buttons placed by automatic layout: a layout pass records them and
    // the event gets the rects it computed.
    public class LayoutButtons : MonoBehaviour
    {
        public static int clicks;
        GUIContent m_Content = new GUIContent("Button");

        void OnGUI()
        {
            GUIStyle style = GUIScene.ButtonStyle();
            for (int i = 0; i < GUIScene.kButtons; ++i)
            {
                if (GUIAutoLayout.Button(m_Content, style))
                    ++clicks;
            }
        }
    }

    // The same 500 buttons at rects the script computes itself.
    public class FixedButtons : MonoBehaviour
    {
        public static int clicks;
        GUIContent m_Content = new GUIContent("Button");

        void OnGUI()
        {
            GUIStyle style = GUIScene.ButtonStyle();
            for (int i = 0; i < GUIScene.kButtons; ++i)
            {
                if (GUI.Button(new Rect(0, i * 20, 80, 20), m_Content, style))
                    ++clicks;
            }
        }
    }

    public static class GUIScene
    {
        public const int kButtons = 500;
        static GUIStyle s_Button;

        // 80 x 20 without margins or drawing: both placements share it.
        public static GUIStyle ButtonStyle()
        {
            if (s_Button == null)
            {
                s_Button = new GUIStyle();
                s_Button.fixedWidth = 80;
                s_Button.fixedHeight = 20;
            }
            return s_Button;
        }
        static MonoBehaviour s_Layout;
        static MonoBehaviour s_Fixed;

        public static int Prepare()
        {
            s_Layout = new GameObject("Layout").AddComponent<LayoutButtons>();
            s_Fixed = new GameObject("Fixed").AddComponent<FixedButtons>();
            return s_Layout != null && s_Fixed != null ? kButtons : 0;
        }

        public static int Clicks(int layout)
        {
            return layout != 0 ? LayoutButtons.clicks : FixedButtons.clicks;
        }

        // Only one of the two runs OnGUI at a time.
        public static void Select(int layout)
        {
            s_Layout.enabled = layout != 0;
            s_Fixed.enabled = layout == 0;
        }
    }
}
