using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // Stacks the children in one row or one column. Along the stacking axis
    // children go from their min towards their preferred size as space allows
    // and share the rest by flexible weight; across it each fills the inner
    // space up to a limit and is aligned by the child anchor.
    public abstract class LinearLayout : LayoutContainer
    {
        [SerializeField] protected float m_Spacing = 0f;
        [SerializeField] protected bool m_ForceExpandWidth = true;
        [SerializeField] protected bool m_ForceExpandHeight = true;

        // The children's values per axis as the last MeasureAxis read them,
        // used once by the placement of that axis while the registry runs the
        // layout: a rebuild places an axis after measuring it bottom-up, when
        // no child's values can have moved, and every query is an engine
        // component lookup per child. A call outside that run queries afresh.
        struct ChildAxisValues
        {
            public float minimum;
            public float preferred;
            public float flex;
        }

        // Arrays reused between rebuilds: the placement reads them in place,
        // where a list's indexer is a call per read.
        [System.NonSerialized] readonly ChildAxisValues[][] m_MeasuredValues = new ChildAxisValues[2][];
        [System.NonSerialized] readonly int[] m_MeasuredCounts = new int[2];
        [System.NonSerialized] readonly bool[] m_HasMeasuredValues = new bool[2];

        public float spacing
        {
            get { return m_Spacing; }
            set { SetProperty(ref m_Spacing, value); }
        }

        public bool forceExpandWidth
        {
            get { return m_ForceExpandWidth; }
            set { SetProperty(ref m_ForceExpandWidth, value); }
        }

        public bool forceExpandHeight
        {
            get { return m_ForceExpandHeight; }
            set { SetProperty(ref m_ForceExpandHeight, value); }
        }

        // The child's layout values on the axis, its flexible size as this group expands it.
        void ChildValues(RectTransform child, int axis, out float minimum, out float preferred, out float flex)
        {
            LayoutQuery.AxisValues(child, axis, out minimum, out preferred, out flex);
            bool forceExpand = axis == 0 ? m_ForceExpandWidth : m_ForceExpandHeight;
            flex = LayoutArithmetic.ExpandedFlex(flex, forceExpand);
        }

        // The children's enabled layout elements, refilled by each measuring:
        // an array that keeps them between rebuilds is refilled without a write.
        [System.NonSerialized] Component[] m_ChildElements;
        [System.NonSerialized] int[] m_ElementCounts; // the number of each child's

        // Whether the engine reads the built-in elements' values itself; asked
        // once per domain, before the first rebuild reads a child's flags.
        static bool s_NativeKindsAsked;
        static bool s_NativeKinds;

        internal static bool NativeKinds()
        {
            if (!s_NativeKindsAsked)
            {
                s_NativeKindsAsked = true;
                s_NativeKinds = RectTransform.SetNativeLayoutKinds(typeof(ILayoutElement), typeof(LayoutHints), typeof(RowLayout),
                                                                   typeof(ColumnLayout), typeof(GridLayout));
            }
            return s_NativeKinds;
        }

        // The vertical values the horizontal collection read alongside in a
        // plain rebuild (LayoutRebuildEntry.PlainPassesSerial): the records
        // in m_MeasuredValues[1], the totals here; they stand for the
        // vertical measuring of the same passes while no rect dimension
        // change has been sent since the reading. -1: none.
        [System.NonSerialized] int m_AlongsideSerial = -1;
        [System.NonSerialized] int m_AlongsideStamp;
        [System.NonSerialized] int m_AlongsideCount;
        [System.NonSerialized] Vector3 m_AlongsideTotals;

        // Takes the vertical values read alongside when they still hold.
        bool TakeVerticalAlongside(int n)
        {
            int serial = m_AlongsideSerial;
            m_AlongsideSerial = -1;
            if (serial < 0 || serial != LayoutRebuildEntry.PlainPassesSerial || m_AlongsideCount != n ||
                RectTransform.DimensionsChangeStamp() != m_AlongsideStamp)
                return false;
            StoreAxisTotals(m_AlongsideTotals.x, m_AlongsideTotals.y, m_AlongsideTotals.z, 1);
            m_MeasuredCounts[1] = n;
            m_HasMeasuredValues[1] = true;
            return true;
        }

        protected void MeasureAxis(int axis, bool isVertical)
        {
            // The horizontal input follows a new collection of the children.
            if (axis == 0)
            {
                m_HasMeasuredValues[1] = false;
                m_AlongsideSerial = -1;
            }
            int n = layoutChildren.Count;
            if (axis == 1 && m_AlongsideSerial >= 0 && TakeVerticalAlongside(n))
                return;
            ChildAxisValues[] measured = m_MeasuredValues[axis];
            if (measured == null || measured.Length < n)
                m_MeasuredValues[axis] = measured = new ChildAxisValues[System.Math.Max(n, measured == null ? 0 : 2 * measured.Length)];
            m_MeasuredCounts[axis] = 0;
            bool mainAxis = isVertical == (axis == 1);
            bool forceExpand = axis == 0 ? m_ForceExpandWidth : m_ForceExpandHeight;
            // Children whose elements are all hints or groups are measured by
            // the engine in one call, which reads their values as the
            // queries below do; any other element is asked here.
            Vector3 totals;
            if (NativeKinds() && RectTransform.MeasureLinearAxis(layoutChildren, axis, mainAxis, forceExpand, m_Padding, m_Spacing,
                                                                 measured, out totals))
            {
                StoreAxisTotals(totals.x, totals.y, totals.z, axis);
                m_MeasuredCounts[axis] = n;
                m_HasMeasuredValues[axis] = true;
                return;
            }
            float combinedPadding = CombinedPadding(axis);
            float totalMin = combinedPadding;
            float totalPreferred = combinedPadding;
            float totalFlexible = 0f;
            // The children's layout elements in one engine call, where a query
            // per child cost the bulk of the measuring.
            RectTransform.GetComponentsOfAll(layoutChildren, typeof(ILayoutElement), true, ref m_ChildElements, ref m_ElementCounts);
            Component[] elements = m_ChildElements;
            int[] counts = m_ElementCounts;
            float spacing = m_Spacing;
            int first = 0;
            for (int i = 0; i < n; ++i)
            {
                float minimum, preferred, flex;
                int count = counts[i];
                LayoutQuery.AxisValuesOf(elements, first, count, axis, out minimum, out preferred, out flex);
                first += count;
                flex = LayoutArithmetic.ExpandedFlex(flex, forceExpand);
                measured[i].minimum = minimum;
                measured[i].preferred = preferred;
                measured[i].flex = flex;
                LayoutArithmetic.AddChildToTotals(mainAxis, combinedPadding, spacing, minimum, preferred, flex, ref totalMin,
                                                  ref totalPreferred, ref totalFlexible);
            }
            LayoutArithmetic.FinishTotals(mainAxis, n, spacing, ref totalMin, ref totalPreferred);
            StoreAxisTotals(totalMin, totalPreferred, totalFlexible, axis);
            m_MeasuredCounts[axis] = n;
            m_HasMeasuredValues[axis] = true;
        }

        // The collection of the children and the measuring of the horizontal
        // axis in one engine call, when every child's scripts are hints or
        // groups; false when the caller must collect and measure.
        internal bool CollectAndMeasureHorizontal(bool isVertical)
        {
            m_HasMeasuredValues[1] = false;
            m_AlongsideSerial = -1;
            RectTransform rect = rectTransform;
            ChildAxisValues[] measured = m_MeasuredValues[0];
            Vector3 totals;
            if (rect == null || measured == null || !NativeKinds())
                return false;
            // In a plain rebuild children with hints only bring their vertical
            // values along: nothing can change them before the vertical pass
            // but a script run by a dimension change, which the stamp tells.
            int plain = LayoutRebuildEntry.PlainPassesSerial;
            ChildAxisValues[] vertical = m_MeasuredValues[1];
            if (plain >= 0 && vertical != null)
            {
                Vector3 verticalTotals;
                int stamp;
                int measuredAxes = rect.CollectAndMeasureLinearAxes(layoutChildren, !isVertical, m_ForceExpandWidth,
                                                                    m_ForceExpandHeight, m_Padding, m_Spacing, measured,
                                                                    vertical, out totals, out verticalTotals, out stamp);
                if (measuredAxes == 0)
                    return false;
                if (measuredAxes == 2)
                {
                    m_AlongsideSerial = plain;
                    m_AlongsideStamp = stamp;
                    m_AlongsideCount = layoutChildren.Count;
                    m_AlongsideTotals = verticalTotals;
                }
            }
            else if (!rect.CollectAndMeasureLinearAxis(layoutChildren, 0, !isVertical, m_ForceExpandWidth, m_Padding, m_Spacing,
                                                       measured, out totals))
                return false;
            StoreAxisTotals(totals.x, totals.y, totals.z, 0);
            m_MeasuredCounts[0] = layoutChildren.Count;
            m_HasMeasuredValues[0] = true;
            return true;
        }

        // The measured values of child i when this axis was just measured
        // (`measured` not null), else a fresh query.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.AggressiveInlining)]
        void PlacedChildValues(int i, int axis, ChildAxisValues[] measured, out float minimum, out float preferred, out float flex)
        {
            if (measured != null)
            {
                ChildAxisValues values = measured[i];
                minimum = values.minimum;
                preferred = values.preferred;
                flex = values.flex;
                return;
            }
            ChildValues(layoutChildren[i], axis, out minimum, out preferred, out flex);
        }

        protected void PlaceChildrenOnAxis(int axis, bool isVertical)
        {
            bool mainAxis = isVertical == (axis == 1);
            bool useMeasured = m_HasMeasuredValues[axis] && m_MeasuredCounts[axis] == layoutChildren.Count &&
                               CanvasRebuildRegistry.IsRebuildingLayout();
            m_HasMeasuredValues[axis] = false;
            ChildAxisValues[] measured = useMeasured ? m_MeasuredValues[axis] : null;
            // From values just measured the engine places the children itself.
            if (measured != null && NativeKinds())
            {
                rectTransform.PlaceLinearAxis(layoutChildren, measured, axis, mainAxis, (int)childAnchor, m_Padding, m_Spacing,
                                              new Vector3(TotalMinimum(axis), TotalPreferred(axis), TotalFlex(axis)));
                return;
            }
            float size = rectTransform.rect.size[axis];
            int n = layoutChildren.Count;
            float[] placements = PlacementValues(2 * n);
            if (!mainAxis)
            {
                // The padding is read once: each read is an engine call.
                float combinedPadding = CombinedPadding(axis), leadingPadding = LeadingPadding(axis);
                float innerSize = size - combinedPadding;
                for (int i = 0; i < n; ++i)
                {
                    float minimum, preferred, flex;
                    PlacedChildValues(i, axis, measured, out minimum, out preferred, out flex);
                    float childSize = LayoutArithmetic.CrossAxisSize(size, innerSize, minimum, preferred, flex);
                    placements[2 * i] = LayoutArithmetic.StartOffset(axis, (int)childAnchor, leadingPadding, combinedPadding,
                                                                     size, childSize);
                    placements[2 * i + 1] = childSize;
                }
                PlaceLayoutChildren(axis, placements);
                return;
            }

            float position = LeadingPadding(axis);
            if (LayoutArithmetic.AlignsAsBlock(size, TotalPreferred(axis), TotalFlex(axis)))
                position = StartOffsetOnAxis(axis, TotalPreferred(axis) - CombinedPadding(axis));
            float lerp, multiplier;
            LayoutArithmetic.MainAxisFactors(size, TotalMinimum(axis), TotalPreferred(axis), TotalFlex(axis), out lerp,
                                             out multiplier);
            for (int i = 0; i < n; ++i)
            {
                float minimum, preferred, flex;
                PlacedChildValues(i, axis, measured, out minimum, out preferred, out flex);
                float childSize = LayoutArithmetic.MainAxisSize(minimum, preferred, flex, lerp, multiplier);
                placements[2 * i] = position;
                placements[2 * i + 1] = childSize;
                position += childSize + m_Spacing;
            }
            PlaceLayoutChildren(axis, placements);
        }
    }

    public class RowLayout : LinearLayout
    {
        public override void MeasureHorizontal()
        {
            if (CollectAndMeasureHorizontal(false))
                return;
            base.MeasureHorizontal();
            MeasureAxis(0, false);
        }

        public override void MeasureVertical() { MeasureAxis(1, false); }
        public override void PlaceHorizontal() { PlaceChildrenOnAxis(0, false); }
        public override void PlaceVertical() { PlaceChildrenOnAxis(1, false); }
    }

    public class ColumnLayout : LinearLayout
    {
        public override void MeasureHorizontal()
        {
            if (CollectAndMeasureHorizontal(true))
                return;
            base.MeasureHorizontal();
            MeasureAxis(0, true);
        }

        public override void MeasureVertical() { MeasureAxis(1, true); }
        public override void PlaceHorizontal() { PlaceChildrenOnAxis(0, true); }
        public override void PlaceVertical() { PlaceChildrenOnAxis(1, true); }
    }
}
