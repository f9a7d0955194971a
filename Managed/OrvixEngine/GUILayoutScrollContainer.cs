namespace OrvixEngine
{
    // The container of a layout scroll view: its content is measured and
    // placed at the size it needs, while the view itself asks its parent for
    // little (32 units a scrolling axis) unless hints fix its size, and
    // keeps room for the bars it needs.
    public class GUILayoutScrollContainer : GUILayoutContainer
    {
        const float kScrollingMinimum = 32;

        public GUIStyle horizontalBarStyle;
        public GUIStyle verticalBarStyle;
        public float measuredMinWidth;
        public float measuredMaxWidth;
        public float measuredMinHeight;
        public float measuredMaxHeight;
        public float viewWidth;
        public float viewHeight;
        public bool scrollsHorizontally = true;
        public bool scrollsVertically = true;
        public bool needsHorizontalBar;
        public bool needsVerticalBar;

        public override void MeasureWidth()
        {
            float hintMin = minWidth, hintMax = maxWidth;
            if (scrollsHorizontally)
                minWidth = maxWidth = 0;
            base.MeasureWidth();
            measuredMinWidth = minWidth;
            measuredMaxWidth = maxWidth;
            if (scrollsHorizontally)
                AskLittle(ref minWidth, ref maxWidth, ref stretchWidth, hintMin, hintMax);
        }

        // A scrolling axis asks its parent for at most 32 units unless the
        // hints fixed its bounds.
        static void AskLittle(ref float min, ref float max, ref int stretch, float hintMin, float hintMax)
        {
            min = Mathf.Min(min, kScrollingMinimum);
            if (hintMin != 0)
                min = hintMin;
            if (hintMax != 0)
            {
                max = hintMax;
                stretch = 0;
            }
        }

        public override void PlaceHorizontal(float x, float width)
        {
            float inner = width;
            if (needsVerticalBar)
                inner -= verticalBarStyle.fixedWidth + verticalBarStyle.margin.left;
            if (scrollsHorizontally && inner < measuredMinWidth)
            {
                needsHorizontalBar = true;
                minWidth = measuredMinWidth;
                maxWidth = measuredMaxWidth;
                base.PlaceHorizontal(x, measuredMinWidth);
                rect.width = width;
                viewWidth = measuredMinWidth;
                return;
            }
            needsHorizontalBar = false;
            if (scrollsHorizontally)
            {
                minWidth = measuredMinWidth;
                maxWidth = measuredMaxWidth;
            }
            base.PlaceHorizontal(x, inner);
            rect.width = width;
            viewWidth = inner;
        }

        public override void MeasureHeight()
        {
            float hintMin = minHeight, hintMax = maxHeight;
            if (scrollsVertically)
                minHeight = maxHeight = 0;
            base.MeasureHeight();
            measuredMinHeight = minHeight;
            measuredMaxHeight = maxHeight;
            if (needsHorizontalBar)
            {
                float bar = horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
                minHeight += bar;
                maxHeight += bar;
            }
            if (scrollsVertically)
                AskLittle(ref minHeight, ref maxHeight, ref stretchHeight, hintMin, hintMax);
        }

        public override void PlaceVertical(float y, float height)
        {
            float available = height;
            if (needsHorizontalBar)
                available -= horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
            if (scrollsVertically && available < measuredMinHeight)
            {
                if (!needsHorizontalBar && !needsVerticalBar)
                {
                    // Room for the vertical bar: narrower content may be taller.
                    viewWidth = Mathf.Max(rect.width - verticalBarStyle.fixedWidth - verticalBarStyle.margin.left, measuredMinWidth);
                    float width = rect.width;
                    PlaceHorizontal(rect.x, viewWidth);
                    MeasureHeight();
                    rect.width = width;
                }
                float keptMin = minHeight, keptMax = maxHeight;
                minHeight = measuredMinHeight;
                maxHeight = measuredMaxHeight;
                base.PlaceVertical(y, measuredMinHeight);
                minHeight = keptMin;
                maxHeight = keptMax;
                rect.height = height;
                viewHeight = measuredMinHeight;
                return;
            }
            if (scrollsVertically)
            {
                minHeight = measuredMinHeight;
                maxHeight = measuredMaxHeight;
            }
            base.PlaceVertical(y, available);
            rect.height = height;
            viewHeight = available;
        }
    }
}
