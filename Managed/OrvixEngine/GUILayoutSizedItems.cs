namespace OrvixEngine
{
    // A content whose height depends on the width it is placed at (wrapped
    // text): its widths come from the style, its height from the width the
    // preceding horizontal pass gave it. Height hints survive measuring.
    public class GUILayoutWrapItem : GUILayoutItem
    {
        public GUIContent content;
        public float fixedMinHeight;
        public float fixedMaxHeight;

        public GUILayoutWrapItem(GUIStyle style, GUIContent content, GUILayoutHint[] hints)
            : base(0, 0, 0, 0, style != null ? style : GUIStyle.none)
        {
            this.content = new GUIContent(content);
            base.ApplyHints(hints);
            fixedMinHeight = minHeight;
            fixedMaxHeight = maxHeight;
        }

        public override void MeasureWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float low, high;
            style.CalcMinMaxWidth(content, out low, out high);
            if (minWidth == 0)
                minWidth = low;
            if (maxWidth == 0)
                maxWidth = high;
        }

        public override void MeasureHeight()
        {
            if (fixedMinHeight != 0 && fixedMaxHeight != 0)
            {
                minHeight = fixedMinHeight;
                maxHeight = fixedMaxHeight;
                return;
            }
            float h = style.CalcHeight(content, rect.width);
            minHeight = fixedMinHeight == 0 ? h : fixedMinHeight;
            maxHeight = fixedMaxHeight == 0 ? h : fixedMaxHeight;
        }
    }

    // A grid of equal cells, columns across and as many rows as the cells
    // need; its sizes are final once constructed. Neighbouring cells are
    // spaced by the larger of the style's two margins on each axis.
    public class GUILayoutGridItem : GUILayoutItem
    {
        public int cellCount;
        public int columns;
        public float minCellWidth = -1;
        public float maxCellWidth = -1;
        public float minCellHeight = -1;
        public float maxCellHeight = -1;

        public GUILayoutGridItem(GUIContent[] contents, int columns, GUIStyle style, GUILayoutHint[] hints)
            : base(0, 0, 0, 0, GUIStyle.none)
        {
            if (style == null)
                style = GUIStyle.none;
            cellCount = contents != null ? contents.Length : 0;
            this.columns = columns;
            ApplyStyle(style);
            ApplyHints(hints);
            // Without cells or columns only the hints size it.
            if (columns <= 0 || cellCount == 0)
                return;

            int rows = RowCount();
            float hs = Mathf.Max(style.margin.left, style.margin.right) * (columns - 1);
            float vs = Mathf.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            if (style.fixedWidth != 0)
                minCellWidth = maxCellWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                minCellHeight = maxCellHeight = style.fixedHeight;
            if (minCellWidth == -1)
            {
                if (minWidth != 0)
                    minCellWidth = (minWidth - hs) / columns;
                if (maxWidth != 0)
                    maxCellWidth = (maxWidth - hs) / columns;
            }
            if (minCellHeight == -1)
            {
                if (minHeight != 0)
                    minCellHeight = (minHeight - vs) / rows;
                if (maxHeight != 0)
                    maxCellHeight = (maxHeight - vs) / rows;
            }
            if (minCellWidth == -1 || maxCellWidth == -1 || minCellHeight == -1 || maxCellHeight == -1)
            {
                float cw = 0, ch = 0;
                foreach (GUIContent content in contents)
                {
                    Vector2 size = style.CalcSize(content);
                    cw = Mathf.Max(cw, size.x);
                    ch = Mathf.Max(ch, size.y);
                }
                if (minCellWidth == -1)
                    minCellWidth = maxCellWidth != -1 ? Mathf.Min(cw, maxCellWidth) : cw;
                if (maxCellWidth == -1)
                    maxCellWidth = minCellWidth != -1 ? Mathf.Max(cw, minCellWidth) : cw;
                if (minCellHeight == -1)
                    minCellHeight = maxCellHeight != -1 ? Mathf.Min(ch, maxCellHeight) : ch;
                if (maxCellHeight == -1)
                {
                    if (minCellHeight != -1)
                        maxHeight = Mathf.Max(maxHeight, minCellHeight);
                    maxCellHeight = maxHeight;
                }
            }
            minWidth = minCellWidth * columns + hs;
            maxWidth = maxCellWidth * columns + hs;
            minHeight = minCellHeight * rows + vs;
            maxHeight = maxCellHeight * rows + vs;
        }

        public int RowCount()
        {
            return cellCount / columns + (cellCount % columns != 0 ? 1 : 0);
        }
    }
    // As high as its placed width over its aspect. A zero or negative
    // aspect would make it endlessly high: it is then given no height.
    public class GUILayoutAspectItem : GUILayoutItem
    {
        public float aspect;

        public GUILayoutAspectItem(float aspect, GUILayoutHint[] hints)
            : base(0, 0, 0, 0, GUIStyle.none)
        {
            this.aspect = aspect;
            ApplyHints(hints);
        }

        public override void MeasureHeight()
        {
            minHeight = maxHeight = aspect > 0 ? rect.width / aspect : 0;
        }
    }
}
