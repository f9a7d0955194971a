using System;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // What each of a selectable's four visual states looks like under the
    // colour-tint transition: 0 normal, 1 highlighted, 2 pressed, 3 disabled.
    [Serializable]
    public struct ColorBlock : IEquatable<ColorBlock>
    {
        [SerializeField] Color m_RestTint;
        [SerializeField] Color m_HighlightTint;
        [SerializeField] Color m_PressTint;
        [SerializeField] Color m_InactiveTint;
        [SerializeField] float m_TintScale;   // applied to all four channels, alpha included
        [SerializeField] float m_FadeSeconds; // 0 makes every change immediate

        public Color restTint { get { return m_RestTint; } set { m_RestTint = value; } }
        public Color highlightTint { get { return m_HighlightTint; } set { m_HighlightTint = value; } }
        public Color pressTint { get { return m_PressTint; } set { m_PressTint = value; } }
        public Color inactiveTint { get { return m_InactiveTint; } set { m_InactiveTint = value; } }
        public float tintScale { get { return m_TintScale; } set { m_TintScale = value; } }
        public float fadeSeconds { get { return m_FadeSeconds; } set { m_FadeSeconds = value; } }

        // The defaults are byte colours, stored as floats divided by 255.
        public static ColorBlock defaultColorBlock
        {
            get
            {
                ColorBlock block = new ColorBlock();
                block.m_RestTint = new Color32(255, 255, 255, 255);
                block.m_HighlightTint = new Color32(245, 245, 245, 255);
                block.m_PressTint = new Color32(200, 200, 200, 255);
                block.m_InactiveTint = new Color32(200, 200, 200, 128);
                block.m_TintScale = 1.0f;
                block.m_FadeSeconds = 0.1f;
                return block;
            }
        }

        // Exact compares: a setter that gets the same block back triggers nothing.
        public bool Equals(ColorBlock other)
        {
            return SameColor(m_RestTint, other.m_RestTint) && SameColor(m_HighlightTint, other.m_HighlightTint) &&
                   SameColor(m_PressTint, other.m_PressTint) && SameColor(m_InactiveTint, other.m_InactiveTint) &&
                   m_TintScale == other.m_TintScale && m_FadeSeconds == other.m_FadeSeconds;
        }

        public override bool Equals(object obj)
        {
            return obj is ColorBlock && Equals((ColorBlock)obj);
        }

        public override int GetHashCode()
        {
            return m_RestTint.GetHashCode() ^ (m_PressTint.GetHashCode() << 2) ^ m_TintScale.GetHashCode() ^
                   (m_FadeSeconds.GetHashCode() << 4);
        }

        static bool SameColor(Color a, Color b)
        {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }
    }

    // The animator trigger of each visual state, for the animation transition.
    [Serializable]
    public class StateTriggerNames
    {
        [SerializeField] string m_RestTrigger = "Rest";
        [SerializeField] string m_HighlightTrigger = "Highlight";
        [SerializeField] string m_PressTrigger = "Press";
        [SerializeField] string m_InactiveTrigger = "Inactive";

        public string restTrigger { get { return m_RestTrigger; } set { m_RestTrigger = value; } }
        public string highlightTrigger { get { return m_HighlightTrigger; } set { m_HighlightTrigger = value; } }
        public string pressTrigger { get { return m_PressTrigger; } set { m_PressTrigger = value; } }
        public string inactiveTrigger { get { return m_InactiveTrigger; } set { m_InactiveTrigger = value; } }
    }
}
