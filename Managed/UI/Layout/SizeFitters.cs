using OrvixEngine;
using OrvixEngine.EventSystems;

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

    // Sizes its own rect to the min or preferred size that the layout
    // elements of its game object report, inside the layout rebuild.
    public class ContentFitter : LayoutComponentBase, ILayoutDriver, ILayoutSelfDriver
    {
        [SerializeField] protected ContentFitMode m_WidthFit = ContentFitMode.Free;
        [SerializeField] protected ContentFitMode m_HeightFit = ContentFitMode.Free;

        public ContentFitMode widthFit
        {
            get { return m_WidthFit; }
            set { if (SetIfChanged.SetValue(ref m_WidthFit, value)) SetDirty(); }
        }

        public ContentFitMode heightFit
        {
            get { return m_HeightFit; }
            set { if (SetIfChanged.SetValue(ref m_HeightFit, value)) SetDirty(); }
        }

        public virtual void PlaceHorizontal() { FitAxis(0); }
        public virtual void PlaceVertical() { FitAxis(1); }

        void FitAxis(int axis)
        {
            ContentFitMode mode = axis == 0 ? m_WidthFit : m_HeightFit;
            RectTransform rect = rectTransform;
            if (rect == null)
                return;
            if (mode == ContentFitMode.MinSize)
                rect.SetAxisSizeKeepingAnchors((RectTransform.Axis)axis, LayoutQuery.MinimumOnAxis(rect, axis));
            else if (mode == ContentFitMode.PreferredSize)
                rect.SetAxisSizeKeepingAnchors((RectTransform.Axis)axis, LayoutQuery.PreferredOnAxis(rect, axis));
        }

        protected override void SetDirty()
        {
            if (IsActive())
                LayoutRebuildEntry.RequestLayoutRebuild(rectTransform);
        }

        protected override void OnRectTransformDimensionsChange()
        {
            SetDirty();
        }
    }

    // Keeps its own rect at a width-to-height ratio, at once whenever
    // something changes, outside the layout rebuild.
    public class AspectFitter : LayoutComponentBase, ILayoutDriver, ILayoutSelfDriver
    {
        [SerializeField] protected AspectRule m_AspectRule = AspectRule.None;
        [SerializeField] protected float m_AspectRatio = 1f;

        [System.NonSerialized] bool m_ReportedRatio;

        public AspectRule aspectRule
        {
            get { return m_AspectRule; }
            set { if (SetIfChanged.SetValue(ref m_AspectRule, value)) SetDirty(); }
        }

        public float aspectRatio
        {
            get { return m_AspectRatio; }
            set { if (SetIfChanged.SetValue(ref m_AspectRatio, value)) SetDirty(); }
        }

        public virtual void PlaceHorizontal() { }
        public virtual void PlaceVertical() { }

        Vector2 ParentSize()
        {
            RectTransform parent = rectTransform.parent as RectTransform;
            return parent != null ? parent.rect.size : Vector2.zero;
        }

        // A ratio of 0 makes some derived sizes infinite (a width divided by
        // it): those are not applied, the rect keeps its size. Where a ratio
        // of 0 gives a finite size (a height times it), that size is used.
        bool UsableSize(float size)
        {
            if (!float.IsInfinity(size) && !float.IsNaN(size))
                return true;
            if (!m_ReportedRatio)
            {
                m_ReportedRatio = true;
                Debug.LogWarning("The aspect fitter of " + name + " has an aspect ratio of " + m_AspectRatio +
                                 ": it keeps the size", this);
            }
            return false;
        }

        protected void ApplyAspect()
        {
            if (!IsActive() || m_AspectRule == AspectRule.None)
                return;
            RectTransform rect = rectTransform;
            if (rect == null)
                return;
            switch (m_AspectRule)
            {
                case AspectRule.WidthDrivesHeight:
                {
                    float height = AspectArithmetic.HeightForWidth(rect.rect.width, m_AspectRatio);
                    if (UsableSize(height))
                        rect.SetAxisSizeKeepingAnchors(RectTransform.Axis.Vertical, height);
                    break;
                }
                case AspectRule.HeightDrivesWidth:
                {
                    float width = AspectArithmetic.WidthForHeight(rect.rect.height, m_AspectRatio);
                    if (UsableSize(width))
                        rect.SetAxisSizeKeepingAnchors(RectTransform.Axis.Horizontal, width);
                    break;
                }
                case AspectRule.FitInsideParent:
                case AspectRule.CoverParent:
                {
                    Vector2 sizeDelta = AspectArithmetic.StretchedSizeDelta(m_AspectRule == AspectRule.FitInsideParent,
                                                                            ParentSize(), m_AspectRatio);
                    if (!UsableSize(sizeDelta.x) || !UsableSize(sizeDelta.y))
                        break;
                    rect.anchorMin = Vector2.zero;
                    rect.anchorMax = Vector2.one;
                    rect.anchoredPosition = Vector2.zero;
                    rect.sizeDelta = sizeDelta;
                    break;
                }
            }
        }

        protected override void SetDirty()
        {
            if (IsActive())
                ApplyAspect();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            ApplyAspect();
        }
    }
}
