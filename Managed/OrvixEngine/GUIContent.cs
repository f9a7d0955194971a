using System;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // What a GUI control shows: a text, an image and a tooltip. The native
    // drawing reads the three fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        public static GUIContent none = new GUIContent("");
        // Shared by the short forms of the controls: each call overwrites the
        // same object, and the end of every GUI pass lets go of what they held.
        static GUIContent s_Text = new GUIContent();
        static GUIContent s_Image = new GUIContent();
        static GUIContent s_TextImage = new GUIContent();

        public GUIContent()
        {
        }

        public GUIContent(string text)
        {
            m_Text = text;
        }

        public GUIContent(Texture image)
        {
            m_Image = image;
        }

        public GUIContent(string text, Texture image)
        {
            m_Text = text;
            m_Image = image;
        }

        public GUIContent(string text, string tooltip)
        {
            m_Text = text;
            m_Tooltip = tooltip;
        }

        public GUIContent(Texture image, string tooltip)
        {
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public GUIContent(string text, Texture image, string tooltip)
        {
            m_Text = text;
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }

        internal static GUIContent TempText(string t)
        {
            s_Text.m_Text = t;
            s_Text.m_Tooltip = "";
            return s_Text;
        }

        internal static GUIContent TempTextTooltip(string t, string tip)
        {
            s_Text.m_Text = t;
            s_Text.m_Tooltip = tip;
            return s_Text;
        }

        internal static GUIContent TempImage(Texture i)
        {
            s_Image.m_Image = i;
            return s_Image;
        }

        internal static GUIContent TempTextImage(string t, Texture i)
        {
            s_TextImage.m_Text = t;
            s_TextImage.m_Image = i;
            return s_TextImage;
        }

        internal static GUIContent[] TempTexts(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int k = 0; k < texts.Length; ++k)
                contents[k] = new GUIContent(texts[k]);
            return contents;
        }

        internal static GUIContent[] TempImages(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int k = 0; k < images.Length; ++k)
                contents[k] = new GUIContent(images[k]);
            return contents;
        }

        internal static void ClearTempContents()
        {
            s_Text.m_Text = null;
            s_Image.m_Image = null;
            s_TextImage.m_Text = null;
            s_TextImage.m_Image = null;
        }

        // A control-ID hint: equal texts give equal hints whatever the image.
        internal int GetContentHash()
        {
            if (string.IsNullOrEmpty(m_Text))
                return 0;
            return unchecked(m_Text.GetHashCode() * 37);
        }
    }
}
