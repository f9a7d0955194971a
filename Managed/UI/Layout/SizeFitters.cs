using OrvixEngine;

namespace OrvixEngine.UI
{
    public enum ContentFitMode
    {
        Free = 0,
        MinSize = 1,
        PreferredSize = 2
    }

    // The ratio is width divided by height.
    public enum AspectRule
    {
        None = 0,
        WidthDrivesHeight = 1,
        HeightDrivesWidth = 2,
        FitInsideParent = 3,
        CoverParent = 4
    }

    // The aspect fitter's sizes. A ratio of 0 would make them infinite: the
    // callers keep the size instead (AspectFitter reports the stored value).
    internal static class AspectArithmetic
    {
        internal static float HeightForWidth(float width, float ratio)
        {
            return width / ratio;
        }

        internal static float WidthForHeight(float height, float ratio)
        {
            return height * ratio;
        }

        // The size delta of a rect stretched over a parent of parentSize that
        // fits inside it (or covers it) at the ratio: the full parent height
        // when the parent is relatively wider than the ratio, else the full width
        // (the other way round when covering).
        internal static Vector2 StretchedSizeDelta(bool fitInside, Vector2 parentSize, float ratio)
        {
            Vector2 sizeDelta = Vector2.zero;
            if ((parentSize.y * ratio < parentSize.x) != fitInside)
                sizeDelta.y = parentSize.x / ratio - parentSize.y;
            else
                sizeDelta.x = parentSize.y * ratio - parentSize.x;
            return sizeDelta;
        }
    }
}
