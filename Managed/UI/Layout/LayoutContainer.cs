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
        [System.NonSerialized] int[] m_ChildFlags; // the flags of the children MeasureHorizontal collected
        // The exclusions of the children MeasureHorizontal collected, and the
        // number of each child's; kept, so that a rebuild refills them without a write.
        [System.NonSerialized] Component[] m_ChildExclusions;
        [System.NonSerialized] int[] m_ExclusionCounts;
        [System.NonSerialized] float[] m_Placements; // the placement pass's values, reused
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
        // Only a child with script components can hold an exclusion.
        public virtual void MeasureHorizontal()
        {
            RectTransform rect = rectTransform;
            if (rect == null)
            {
                m_LayoutChildren.Clear();
                return;
            }
            // Refilled in place: the slots that hold the same child stay as they are.
            // The flags name the built-in classes of this domain once it has told them.
            LinearLayout.NativeKinds();
            rect.GetChildRects(m_LayoutChildren, ref m_ChildFlags);
            int n = m_LayoutChildren.Count;
            Component[] exclusions = null;
            int kept = 0, first = 0;
            for (int i = 0; i < n; ++i)
            {
                int flags = m_ChildFlags[i];
                int exclusionCount = 0;
                // A child whose scripts are all hints or groups comes with its
                // exclusion in its flags.
                bool known = (flags & RectTransform.kChildExclusionKnown) != 0;
                if ((flags & RectTransform.kChildHasScripts) != 0 && !known)
                {
                    // Each child's first exclusion, enabled or not, from one
                    // engine call for all of them, at the first child with
                    // other scripts; the slots before it are counted up.
                    if (exclusions == null)
                    {
                        RectTransform.GetComponentsOfAll(m_LayoutChildren, typeof(ILayoutExcluded), false,
                                                         ref m_ChildExclusions, ref m_ExclusionCounts);
                        exclusions = m_ChildExclusions;
                        for (int j = 0; j < i; ++j)
                            first += m_ExclusionCounts[j];
                    }
                    exclusionCount = m_ExclusionCounts[i];
                }
                if (exclusions != null)
                    first += m_ExclusionCounts[i];
                if ((flags & RectTransform.kChildActiveInHierarchy) == 0)
                    continue;
                if (known ? (flags & RectTransform.kChildExcluded) != 0
                              : exclusionCount > 0 && ((ILayoutExcluded)exclusions[first - exclusionCount]).excludeFromLayout)
                    continue;
                m_LayoutChildren[kept++] = m_LayoutChildren[i];
            }
            if (kept < n)
                m_LayoutChildren.RemoveRange(kept, n - kept);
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

        // Room for `floats` placement values of the children, reused between
        // rebuilds; each placement pass fills it and hands it to one of the
        // PlaceLayoutChildren calls.
        internal float[] PlacementValues(int floats)
        {
            if (m_Placements == null || m_Placements.Length < floats)
                m_Placements = new float[floats];
            return m_Placements;
        }

        // Anchors child i to the parent's left (axis 0) or top (axis 1) edge,
        // at values[2i] from it with values[2i + 1] along the axis. The edge
        // placement writes back only what changed, and all children go in
        // one engine call.
        internal void PlaceLayoutChildren(int axis, float[] values)
        {
            RectTransform.PlaceOnEdgesOfAll(m_LayoutChildren, values, axis == 0 ? RectTransform.Edge.Left : RectTransform.Edge.Top);
        }

        // Both axes: the left edge at values[4i] with width values[4i + 1],
        // then the top edge at values[4i + 2] with height values[4i + 3].
        internal void PlaceLayoutChildrenOnBothAxes(float[] values)
        {
            RectTransform.PlaceOnEdgesOfAll(m_LayoutChildren, values, RectTransform.Edge.Left, RectTransform.Edge.Top);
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
