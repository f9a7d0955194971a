using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // The options of one text generation. The generator skips a generation
    // whose text and settings equal the previous ones, so equality is loose
    // where the result cannot differ: colours compare as 8-bit colours, floats
    // and vectors nearly, and generateOutOfBounds is not compared.
    [StructLayout(LayoutKind.Sequential)]
    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public FontStyle fontStyle;
        public TextAnchor textAnchor;
        public bool bestFit;
        public int bestFitMinSize;
        public int bestFitMaxSize;
        public bool updateBounds;
        public int verticalOverflow;   // 1: no height limit
        public int horizontalOverflow; // 1: no width limit (no wrapping)
        public Vector2 extents;
        public Vector2 pivot;
        public bool generateOutOfBounds;

        bool CompareColors(Color left, Color right)
        {
            Color32 a = left;
            Color32 b = right;
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        bool CompareVector2(Vector2 a, Vector2 b)
        {
            return Mathf.NearlyEqual(a.x, b.x) && Mathf.NearlyEqual(a.y, b.y);
        }

        public bool Equals(TextGenerationSettings other)
        {
            return CompareColors(color, other.color) && fontSize == other.fontSize &&
                   bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize &&
                   Mathf.NearlyEqual(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle &&
                   richText == other.richText && textAnchor == other.textAnchor && bestFit == other.bestFit &&
                   updateBounds == other.updateBounds && horizontalOverflow == other.horizontalOverflow &&
                   verticalOverflow == other.verticalOverflow && CompareVector2(extents, other.extents) &&
                   CompareVector2(pivot, other.pivot) && font == other.font;
        }
    }
}
