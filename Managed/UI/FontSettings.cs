using System;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // The stored font and layout options of a text component, copied into the
    // generator's settings when the text is laid out. The constructor leaves
    // everything zero; `defaultFontSettings` gives the defaults.
    [Serializable]
    public class FontSettings : ISerializationCallbackReceiver
    {
        // Stored sizes are clamped into this range when they are read.
        internal const int kLargestStoredSize = 300;

        [SerializeField] internal Font m_Font;
        [SerializeField] internal int m_FontSize;
        [SerializeField] internal FontStyle m_FontStyle;
        [SerializeField] internal bool m_ResizeToFit;
        [SerializeField] internal int m_MinFontSize;
        [SerializeField] internal int m_MaxFontSize;
        [SerializeField] internal TextAnchor m_Alignment;
        [SerializeField] internal bool m_RichText;
        [SerializeField] internal int m_HorizontalOverflow;
        [SerializeField] internal int m_VerticalOverflow;
        [SerializeField] internal float m_LineSpacing;

        // Set when the last read clamped a size, so the owner can name itself in a warning.
        [NonSerialized] internal bool sizesRepaired;

        public static FontSettings defaultFontSettings
        {
            get
            {
                FontSettings settings = new FontSettings();
                settings.m_FontSize = 14;
                settings.m_MinFontSize = 10;
                settings.m_MaxFontSize = 40;
                settings.m_RichText = true;
                settings.m_LineSpacing = 1.0f;
                return settings;
            }
        }

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; } }
        public FontStyle fontStyle { get { return m_FontStyle; } set { m_FontStyle = value; } }
        public bool resizeToFit { get { return m_ResizeToFit; } set { m_ResizeToFit = value; } }
        public int minFontSize { get { return m_MinFontSize; } set { m_MinFontSize = value; } }
        public int maxFontSize { get { return m_MaxFontSize; } set { m_MaxFontSize = value; } }
        public TextAnchor alignment { get { return m_Alignment; } set { m_Alignment = value; } }
        public bool richText { get { return m_RichText; } set { m_RichText = value; } }
        public int horizontalOverflow { get { return m_HorizontalOverflow; } set { m_HorizontalOverflow = value; } }
        public int verticalOverflow { get { return m_VerticalOverflow; } set { m_VerticalOverflow = value; } }
        public float lineSpacing { get { return m_LineSpacing; } set { m_LineSpacing = value; } }

        public void OnBeforeSerialize()
        {
        }

        public void OnAfterDeserialize()
        {
            int fontSize = m_FontSize;
            int minFontSize = m_MinFontSize;
            int maxFontSize = m_MaxFontSize;
            m_FontSize = Mathf.Clamp(m_FontSize, 0, kLargestStoredSize);
            m_MinFontSize = Mathf.Clamp(m_MinFontSize, 0, kLargestStoredSize);
            m_MaxFontSize = Mathf.Clamp(m_MaxFontSize, 0, kLargestStoredSize);
            sizesRepaired = fontSize != m_FontSize || minFontSize != m_MinFontSize || maxFontSize != m_MaxFontSize;
        }
    }
}
