using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // The base of the components that place their children: collects the
    // children that take part, keeps the totals the group reports as a layout
    // element, aligns a block of children and places one child on one axis.
    public abstract class LayoutContainer : LayoutComponentBase, ILayoutElement, ILayoutContainer
    {
        [SerializeField] protected RectOffset m_Padding = new RectOffset();
        [SerializeField] protected TextAnchor m_ChildAnchor = TextAnchor.UpperLeft;

        [System.NonSerialized] readonly List<RectTransform> m_LayoutChildren = new List<RectTransform>();
        Vector2 m_MinimumTotals = Vector2.zero;
        Vector2 m_PreferredTotals = Vector2.zero;
        Vector2 m_FlexTotals = Vector2.zero;

        public RectOffset padding
        {
            get { return m_Padding; }
            set { SetProperty(ref m_Padding, value); }
        }

        public TextAnchor childAnchor
        {
            get { return m_ChildAnchor; }
            set { SetProperty(ref m_ChildAnchor, value); }
        }

        protected List<RectTransform> layoutChildren
        {
            get { return m_LayoutChildren; }
        }

        // Collects the active children that are not excluded, in child order.
        public virtual void MeasureHorizontal()
        {
            m_LayoutChildren.Clear();
            RectTransform rect = rectTransform;
            if (rect == null)
                return;
            int childCount = rect.childCount;
            for (int i = 0; i < childCount; ++i)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child == null || !child.gameObject.activeInHierarchy)
                    continue;
                ILayoutExcluded excluded = child.GetComponent<ILayoutExcluded>();
                if (excluded == null || !excluded.excludeFromLayout)
                    m_LayoutChildren.Add(child);
            }
        }

        public abstract void MeasureVertical();

        public virtual float minimumWidth { get { return TotalMinimum(0); } }
        public virtual float preferredWidth { get { return TotalPreferred(0); } }
        public virtual float flexWidth { get { return TotalFlex(0); } }
        public virtual float minimumHeight { get { return TotalMinimum(1); } }
        public virtual float preferredHeight { get { return TotalPreferred(1); } }
        public virtual float flexHeight { get { return TotalFlex(1); } }
        public virtual int hintPriority { get { return 0; } }

        public abstract void PlaceHorizontal();
        public abstract void PlaceVertical();

        protected float TotalMinimum(int axis) { return m_MinimumTotals[axis]; }
        protected float TotalPreferred(int axis) { return m_PreferredTotals[axis]; }
        protected float TotalFlex(int axis) { return m_FlexTotals[axis]; }

        protected void StoreAxisTotals(float totalMin, float totalPreferred, float totalFlexible, int axis)
        {
            m_MinimumTotals[axis] = totalMin;
            m_PreferredTotals[axis] = totalPreferred;
            m_FlexTotals[axis] = totalFlexible;
        }

        protected float CombinedPadding(int axis)
        {
            return axis == 0 ? m_Padding.horizontal : m_Padding.vertical;
        }

        protected float LeadingPadding(int axis)
        {
            return axis == 0 ? m_Padding.left : m_Padding.top;
        }

        protected float StartOffsetOnAxis(int axis, float requiredSpaceWithoutPadding)
        {
            return StartOffsetOnAxis(axis, requiredSpaceWithoutPadding, rectTransform.rect.size[axis]);
        }

        // With the group's size on the axis already read.
        protected float StartOffsetOnAxis(int axis, float requiredSpaceWithoutPadding, float groupSize)
        {
            return LayoutArithmetic.StartOffset(axis, (int)m_ChildAnchor, LeadingPadding(axis), CombinedPadding(axis), groupSize,
                                                requiredSpaceWithoutPadding);
        }

        // Anchors the child to the parent's left (axis 0) or top (axis 1) edge,
        // at `position` from it with `size` along the axis. The edge placement
        // writes back only what changed, so a rebuild that moves nothing costs
        // one engine call per child and axis.
        protected void PlaceChildOnAxis(RectTransform child, int axis, float position, float size)
        {
            if (child == null)
                return;
            child.SetEdgeInsetAndSize(axis == 0 ? RectTransform.Edge.Left : RectTransform.Edge.Top, position, size);
        }

        // Both axes: the left edge at x with width, then the top edge at y with height.
        protected void PlaceChildOnBothAxes(RectTransform child, float x, float width, float y, float height)
        {
            if (child == null)
                return;
            child.SetEdgeInsetAndSize(RectTransform.Edge.Left, x, width);
            child.SetEdgeInsetAndSize(RectTransform.Edge.Top, y, height);
        }

        // A nested group is rebuilt through its parent; a disabled parent group
        // still counts, as a plain lookup finds it.
        bool isLayoutRoot
        {
            get
            {
                Transform parent = transform.parent;
                return parent == null || parent.GetComponent(typeof(ILayoutContainer)) == null;
            }
        }

        protected void SetProperty<T>(ref T field, T value)
        {
            if ((field == null && value == null) || (field != null && field.Equals(value)))
                return;
            field = value;
            SetDirty();
        }

        protected override void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuildEntry.RequestLayoutRebuild(rectTransform);
        }

        protected override void OnDidApplyAnimationProperties()
        {
            SetDirty();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (isLayoutRoot)
                SetDirty();
        }

        protected virtual void OnTransformChildrenChanged()
        {
            SetDirty();
        }
    }
}
