using System;
using System.Collections.Generic;
using System.Text;

namespace OrvixEngine
{
    // A refinement of one layout item: fixes, bounds or frees a size, or sets
    // a container's spacing.
    public sealed class GUILayoutHint
    {
        public enum Kind
        {
            FixedWidth = 0,
            FixedHeight = 1,
            MinWidth = 2,
            MaxWidth = 3,
            MinHeight = 4,
            MaxHeight = 5,
            StretchWidth = 6,
            StretchHeight = 7,
            Spacing = 13
        }

        internal int kind;
        internal object value; // a boxed float for sizes, a boxed int otherwise

        internal GUILayoutHint(Kind kind, object value)
        {
            this.kind = (int)kind;
            this.value = value;
        }
    }

    // One rectangle request of automatic layout: its size bounds, stretch
    // weights and, once placed, its rectangle.
    public class GUILayoutItem
    {
        internal static Rect dummyRect = new Rect(0, 0, 1, 1);
        // How far the text form of nested containers is indented.
        internal static int debugIndent;

        GUIStyle m_Style = GUIStyle.none;
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect = new Rect(0, 0, 0, 0);
        // 0: keeps its size on that axis; positive: its share of spare space.
        public int stretchWidth;
        public int stretchHeight;

        public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style != null ? style : GUIStyle.none;
        }

        public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutHint[] hints)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
            ApplyHints(hints);
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set { m_Style = value; ApplyStyle(value); }
        }

        internal bool IsGap
        {
            get { return ReferenceEquals(m_Style, GUILayoutUtility.s_SpacerStyle); }
        }

        public virtual void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            foreach (GUILayoutHint hint in hints)
                ApplyHint(hint);
            // Bounds given crossed (a maximum below the minimum) keep the minimum.
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        // Applies one hint; the container adds its own flags on top.
        internal void ApplyHint(GUILayoutHint hint)
        {
            switch (hint.kind)
            {
                case (int)GUILayoutHint.Kind.FixedWidth:
                    minWidth = maxWidth = (float)hint.value;
                    stretchWidth = 0;
                    break;
                case (int)GUILayoutHint.Kind.FixedHeight:
                    minHeight = maxHeight = (float)hint.value;
                    stretchHeight = 0;
                    break;
                case (int)GUILayoutHint.Kind.MinWidth:
                    minWidth = (float)hint.value;
                    if (maxWidth < minWidth)
                        maxWidth = minWidth;
                    break;
                case (int)GUILayoutHint.Kind.MaxWidth:
                    maxWidth = (float)hint.value;
                    if (maxWidth < minWidth)
                        minWidth = maxWidth;
                    stretchWidth = 0;
                    break;
                case (int)GUILayoutHint.Kind.MinHeight:
                    minHeight = (float)hint.value;
                    if (maxHeight < minHeight)
                        maxHeight = minHeight;
                    break;
                case (int)GUILayoutHint.Kind.MaxHeight:
                    maxHeight = (float)hint.value;
                    if (maxHeight < minHeight)
                        minHeight = maxHeight;
                    stretchHeight = 0;
                    break;
                case (int)GUILayoutHint.Kind.StretchWidth:
                    stretchWidth = (int)hint.value;
                    break;
                case (int)GUILayoutHint.Kind.StretchHeight:
                    stretchHeight = (int)hint.value;
                    break;
            }
        }

        public virtual void ApplyStyle(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        public virtual void PlaceVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        public virtual void PlaceHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void MeasureHeight()
        {
        }

        public virtual void MeasureWidth()
        {
        }

        public virtual RectOffset margins
        {
            get { return style.margin; }
        }

        // One debugging line: the style, the class, where the item was placed
        // and its bounds, "+" marking an axis it stretches on.
        public override string ToString()
        {
            return DebugIndentation() + String.Format("{0}:{1} x {2}-{3} y {4}-{5} width {6}-{7}{8} height {9}-{10}{11}",
                m_Style != null ? m_Style.name : "(null style)", GetType().Name, rect.x, rect.x + rect.width,
                rect.y, rect.y + rect.height, minWidth, maxWidth, stretchWidth != 0 ? "+" : "",
                minHeight, maxHeight, stretchHeight != 0 ? "+" : "");
        }

        internal static string DebugIndentation()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < debugIndent; ++i)
                text.Append(' ');
            return text.ToString();
        }
    }

    // A row or a column of layout items.
    public class GUILayoutContainer : GUILayoutItem
    {
        public List<GUILayoutItem> items = new List<GUILayoutItem>();
        public RectOffset ownMargins = new RectOffset();
        public bool isVertical = true;
        public bool resetOrigin;
        public float spacing;
        public bool isWindow;
        public int windowID = -1;
        int cursor;
        int stretchCountX = 100;
        int stretchCountY = 100;
        bool heightHintGiven;
        bool widthHintGiven;
        float childMinWidth = 100;
        float childMaxWidth = 100;
        float childMinHeight = 100;
        float childMaxHeight = 100;

        public GUILayoutContainer()
            : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        public GUILayoutContainer(GUIStyle style, GUILayoutHint[] hints)
            : base(0, 0, 0, 0, style)
        {
            if (hints != null)
                ApplyHints(hints);
            RectOffset margin = style.margin;
            ownMargins.left = margin.left;
            ownMargins.right = margin.right;
            ownMargins.top = margin.top;
            ownMargins.bottom = margin.bottom;
        }

        public override void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            base.ApplyHints(hints);
            foreach (GUILayoutHint hint in hints)
            {
                switch (hint.kind)
                {
                    case (int)GUILayoutHint.Kind.FixedWidth:
                    case (int)GUILayoutHint.Kind.MinWidth:
                    case (int)GUILayoutHint.Kind.MaxWidth:
                        widthHintGiven = true;
                        break;
                    case (int)GUILayoutHint.Kind.FixedHeight:
                    case (int)GUILayoutHint.Kind.MinHeight:
                    case (int)GUILayoutHint.Kind.MaxHeight:
                        heightHintGiven = true;
                        break;
                    case (int)GUILayoutHint.Kind.Spacing:
                        spacing = (int)hint.value;
                        break;
                }
            }
        }

        public override void ApplyStyle(GUIStyle style)
        {
            base.ApplyStyle(style);
            RectOffset margin = style.margin;
            ownMargins.left = margin.left;
            ownMargins.right = margin.right;
            ownMargins.top = margin.top;
            ownMargins.bottom = margin.bottom;
        }

        public override RectOffset margins
        {
            get { return ownMargins; }
        }

        public void AddItem(GUILayoutItem item)
        {
            items.Add(item);
        }

        public void ResetCursor()
        {
            cursor = 0;
        }

        public GUILayoutItem NextItem()
        {
            if (cursor >= items.Count)
                throw new ArgumentException("Getting control " + cursor + "'s position in a group with only " + items.Count
                    + " controls when doing " + Event.current.rawType
                    + ". The GUI code asked for different controls than in the layout event.");
            return items[cursor++];
        }

        public Rect PeekNextRect()
        {
            if (cursor >= items.Count)
                throw new ArgumentException("Getting control " + cursor + "'s position in a group with only " + items.Count
                    + " controls when doing " + Event.current.rawType
                    + ". The GUI code asked for different controls than in the layout event.");
            return items[cursor].rect;
        }

        public Rect LastItemRect()
        {
            if (cursor == 0)
            {
                Debug.LogError("No control has been laid out in this group yet: LastRect has nothing to answer.");
                return dummyRect;
            }
            if (cursor > items.Count)
            {
                Debug.LogError("Getting the last rect of control " + cursor + " in a group with only " + items.Count
                    + " controls when doing " + Event.current.type);
                return dummyRect;
            }
            return items[cursor - 1].rect;
        }

        bool HasOwnStyle
        {
            get { return !ReferenceEquals(style, GUIStyle.none); }
        }

        public override void MeasureWidth()
        {
            if (items.Count == 0)
            {
                minWidth = maxWidth = style.padding.horizontal;
                return;
            }
            childMinWidth = 0;
            childMaxWidth = 0;
            stretchCountX = 0;
            int leftMargin = 0;
            int rightMargin = 0;
            bool first = true;
            if (isVertical)
            {
                foreach (GUILayoutItem c in items)
                {
                    c.MeasureWidth();
                    if (!c.IsGap)
                    {
                        RectOffset m = c.margins;
                        int left = m.left;
                        int right = m.right;
                        if (first)
                        {
                            leftMargin = left;
                            rightMargin = right;
                            first = false;
                        }
                        else
                        {
                            leftMargin = Mathf.Min(left, leftMargin);
                            rightMargin = Mathf.Min(right, rightMargin);
                        }
                        childMinWidth = Mathf.Max(c.minWidth + left + right, childMinWidth);
                        childMaxWidth = Mathf.Max(c.maxWidth + left + right, childMaxWidth);
                    }
                    stretchCountX += c.stretchWidth;
                }
                childMinWidth -= leftMargin + rightMargin;
                childMaxWidth -= leftMargin + rightMargin;
            }
            else
            {
                int lastRight = 0;
                foreach (GUILayoutItem c in items)
                {
                    c.MeasureWidth();
                    if (!c.IsGap)
                    {
                        RectOffset m = c.margins;
                        int g = first ? 0 : Mathf.Max(lastRight, m.left);
                        first = false;
                        childMinWidth += c.minWidth + spacing + g;
                        childMaxWidth += c.maxWidth + spacing + g;
                        lastRight = m.right;
                    }
                    else
                    {
                        childMinWidth += c.minWidth;
                        childMaxWidth += c.maxWidth;
                    }
                    stretchCountX += c.stretchWidth;
                }
                childMinWidth -= spacing;
                childMaxWidth -= spacing;
                leftMargin = items[0].margins.left;
                rightMargin = lastRight;
            }
            float pl = 0;
            float pr = 0;
            if (HasOwnStyle || heightHintGiven)
            {
                pl = Mathf.Max(style.padding.left, leftMargin);
                pr = Mathf.Max(style.padding.right, rightMargin);
            }
            else
            {
                ownMargins.left = leftMargin;
                ownMargins.right = rightMargin;
            }
            minWidth = Mathf.Max(minWidth, childMinWidth + pl + pr);
            if (maxWidth == 0)
            {
                stretchWidth += stretchCountX + (style.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + pl + pr;
            }
            else
                stretchWidth = 0;
            maxWidth = Mathf.Max(maxWidth, minWidth);
            if (style.fixedWidth != 0)
            {
                maxWidth = minWidth = style.fixedWidth;
                stretchWidth = 0;
            }
        }

        public override void MeasureHeight()
        {
            if (items.Count == 0)
            {
                minHeight = maxHeight = style.padding.vertical;
                return;
            }
            childMinHeight = 0;
            childMaxHeight = 0;
            stretchCountY = 0;
            int topMargin = 0;
            int bottomMargin = 0;
            bool first = true;
            if (isVertical)
            {
                int lastBottom = 0;
                foreach (GUILayoutItem c in items)
                {
                    c.MeasureHeight();
                    if (!c.IsGap)
                    {
                        RectOffset m = c.margins;
                        int g = first ? 0 : Mathf.Max(m.top, lastBottom);
                        first = false;
                        childMinHeight += c.minHeight + spacing + g;
                        childMaxHeight += c.maxHeight + spacing + g;
                        lastBottom = m.bottom;
                    }
                    else
                    {
                        childMinHeight += c.minHeight;
                        childMaxHeight += c.maxHeight;
                    }
                    stretchCountY += c.stretchHeight;
                }
                childMinHeight -= spacing;
                childMaxHeight -= spacing;
                topMargin = items[0].margins.top;
                bottomMargin = lastBottom;
            }
            else
            {
                foreach (GUILayoutItem c in items)
                {
                    c.MeasureHeight();
                    if (!c.IsGap)
                    {
                        RectOffset m = c.margins;
                        int top = m.top;
                        int bottom = m.bottom;
                        if (first)
                        {
                            topMargin = top;
                            bottomMargin = bottom;
                            first = false;
                        }
                        else
                        {
                            topMargin = Mathf.Min(top, topMargin);
                            bottomMargin = Mathf.Min(bottom, bottomMargin);
                        }
                        childMinHeight = Mathf.Max(c.minHeight, childMinHeight);
                        childMaxHeight = Mathf.Max(c.maxHeight, childMaxHeight);
                    }
                    stretchCountY += c.stretchHeight;
                }
            }
            float pt = 0;
            float pb = 0;
            if (HasOwnStyle || widthHintGiven)
            {
                pt = Mathf.Max(style.padding.top, topMargin);
                pb = Mathf.Max(style.padding.bottom, bottomMargin);
            }
            else
            {
                ownMargins.top = topMargin;
                ownMargins.bottom = bottomMargin;
            }
            minHeight = Mathf.Max(minHeight, childMinHeight + pt + pb);
            if (maxHeight == 0)
            {
                stretchHeight += stretchCountY + (style.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + pt + pb;
            }
            else
                stretchHeight = 0;
            maxHeight = Mathf.Max(maxHeight, minHeight);
            if (style.fixedHeight != 0)
            {
                maxHeight = minHeight = style.fixedHeight;
                stretchHeight = 0;
            }
        }

        // Cross-axis placement: each child spans the container less margins
        // (or padding), clamped to its bounds unless it stretches.
        static void PlaceAcross(GUILayoutItem c, float start, float size, bool horizontal)
        {
            if (horizontal)
                c.PlaceHorizontal(start, c.stretchWidth != 0 ? size : Mathf.Clamp(size, c.minWidth, c.maxWidth));
            else
                c.PlaceVertical(start, c.stretchHeight != 0 ? size : Mathf.Clamp(size, c.minHeight, c.maxHeight));
        }

        public override void PlaceHorizontal(float x, float width)
        {
            base.PlaceHorizontal(x, width);
            if (resetOrigin)
                x = 0;
            RectOffset p = style.padding;
            if (isVertical)
            {
                if (HasOwnStyle)
                {
                    foreach (GUILayoutItem c in items)
                    {
                        float l = Mathf.Max(c.margins.left, p.left);
                        float w = width - Mathf.Max(c.margins.right, p.right) - l;
                        PlaceAcross(c, x + l, w, true);
                    }
                }
                else
                {
                    float bx = x - ownMargins.left;
                    float bw = width + ownMargins.horizontal;
                    foreach (GUILayoutItem c in items)
                    {
                        RectOffset m = c.margins;
                        int left = m.left;
                        PlaceAcross(c, bx + left, bw - left - m.right, true);
                    }
                }
                return;
            }
            if (HasOwnStyle)
            {
                float pl = p.left;
                float pr = p.right;
                if (items.Count > 0)
                {
                    pl = Mathf.Max(p.left, items[0].margins.left);
                    pr = Mathf.Max(p.right, items[items.Count - 1].margins.right);
                }
                x += pl;
                width -= pl + pr;
            }
            float available = width - spacing * (items.Count - 1);
            float t = 0;
            if (childMinWidth != childMaxWidth)
                t = Mathf.Clamp((available - childMinWidth) / (childMaxWidth - childMinWidth), 0, 1);
            float extra = 0;
            if (available > childMaxWidth && stretchCountX > 0)
                extra = (available - childMaxWidth) / stretchCountX;
            int lastRight = 0;
            bool first = true;
            foreach (GUILayoutItem c in items)
            {
                float w = Mathf.Lerp(c.minWidth, c.maxWidth, t) + extra * c.stretchWidth;
                if (!c.IsGap)
                {
                    RectOffset m = c.margins;
                    int l = first ? 0 : m.left;
                    first = false;
                    x += Mathf.Max(lastRight, l);
                    lastRight = m.right;
                }
                c.PlaceHorizontal(Mathf.Round(x), Mathf.Round(w));
                x += w + spacing;
            }
        }

        public override void PlaceVertical(float y, float height)
        {
            base.PlaceVertical(y, height);
            if (items.Count == 0)
                return;
            RectOffset p = style.padding;
            if (resetOrigin)
                y = 0;
            if (!isVertical)
            {
                if (HasOwnStyle)
                {
                    foreach (GUILayoutItem c in items)
                    {
                        float top = Mathf.Max(c.margins.top, p.top);
                        float h = height - Mathf.Max(c.margins.bottom, p.bottom) - top;
                        PlaceAcross(c, y + top, h, false);
                    }
                }
                else
                {
                    float by = y - ownMargins.top;
                    float bh = height + ownMargins.vertical;
                    foreach (GUILayoutItem c in items)
                    {
                        RectOffset m = c.margins;
                        int top = m.top;
                        PlaceAcross(c, by + top, bh - top - m.bottom, false);
                    }
                }
                return;
            }
            if (HasOwnStyle)
            {
                float pt = Mathf.Max(p.top, items[0].margins.top);
                float pb = Mathf.Max(p.bottom, items[items.Count - 1].margins.bottom);
                y += pt;
                height -= pt + pb;
            }
            float available = height - spacing * (items.Count - 1);
            float t = 0;
            if (childMinHeight != childMaxHeight)
                t = Mathf.Clamp((available - childMinHeight) / (childMaxHeight - childMinHeight), 0, 1);
            float extra = 0;
            if (available > childMaxHeight && stretchCountY > 0)
                extra = (available - childMaxHeight) / stretchCountY;
            int lastBottom = 0;
            bool first = true;
            foreach (GUILayoutItem c in items)
            {
                float h = Mathf.Lerp(c.minHeight, c.maxHeight, t) + extra * c.stretchHeight;
                if (!c.IsGap)
                {
                    RectOffset m = c.margins;
                    int top = first ? 0 : m.top;
                    first = false;
                    y += Mathf.Max(lastBottom, top);
                    lastBottom = m.bottom;
                }
                c.PlaceVertical(Mathf.Round(y), Mathf.Round(h));
                y += h + spacing;
            }
        }

        // The container's line, then its children's four deeper, then a
        // closing line at its own depth.
        public override string ToString()
        {
            string indentation = DebugIndentation();
            StringBuilder text = new StringBuilder(base.ToString());
            text.Append(String.Format(" childMinHeight: {0}", childMinHeight));
            debugIndent += 4;
            try
            {
                foreach (GUILayoutItem child in items)
                    text.Append('\n').Append(child.ToString());
            }
            finally
            {
                debugIndent -= 4;
            }
            text.Append('\n').Append(indentation).Append("end");
            return text.ToString();
        }
    }
}
