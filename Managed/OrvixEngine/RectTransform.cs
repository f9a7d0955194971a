using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

// The UI library's layout rebuild takes a group's children, places them and
// asks for a rect's enabled components each in one engine call.
[assembly: InternalsVisibleTo("OrvixEngine.UI")]

namespace OrvixEngine
{
    // Which of a rect transform's values a layout component drives; nothing
    // records them at run time.
    [Flags]
    public enum DrivenTransformProperties
    {
        None = 0
    }

    // Goes with RectTransform; there is no driven-property bookkeeping at run time.
    public struct DrivenRectTransformTracker
    {
        public void Add(Object driver, RectTransform rectTransform, DrivenTransformProperties drivenProperties)
        {
        }

        public void Clear()
        {
        }
    }

    // The transform of UI elements: a rectangle placed against its parent's
    // by two anchors, an anchored position, a size delta and a pivot. The
    // values live natively; everything derived is computed here afresh.
    public sealed class RectTransform : Transform
    {
        public enum Edge
        {
            Left = 0,
            Right = 1,
            Top = 2,
            Bottom = 3
        }

        public enum Axis
        {
            Horizontal = 0,
            Vertical = 1
        }

        public delegate void ReapplyDrivenProperties(RectTransform driven);

        const string kLocalCornersMessage = "GetLocalCorners needs an array of at least four Vector3 elements.";
        const string kWorldCornersMessage = "GetWorldCorners needs an array of at least four Vector3 elements.";

        static ReapplyDrivenProperties s_ReapplyDrivenProperties;

        public static event ReapplyDrivenProperties drivenPropertiesReapply
        {
            add { s_ReapplyDrivenProperties = (ReapplyDrivenProperties)Delegate.Combine(s_ReapplyDrivenProperties, value); }
            remove { s_ReapplyDrivenProperties = (ReapplyDrivenProperties)Delegate.Remove(s_ReapplyDrivenProperties, value); }
        }

        // The engine calls this by name after a rect transform is made or
        // loaded, and when it is deactivated.
        internal static void SendReapplyDrivenProperties(RectTransform driven)
        {
            if (s_ReapplyDrivenProperties != null)
                s_ReapplyDrivenProperties(driven);
        }

        public Rect rect
        {
            get { Rect value; INTERNAL_get_rect(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rect(out Rect value);

        public Vector2 anchorMin
        {
            get { Vector2 value; INTERNAL_get_anchorMin(out value); return value; }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchorMin(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchorMin(ref Vector2 value);

        public Vector2 anchorMax
        {
            get { Vector2 value; INTERNAL_get_anchorMax(out value); return value; }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchorMax(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchorMax(ref Vector2 value);

        public Vector3 anchoredPosition3D
        {
            get
            {
                Vector2 anchored = anchoredPosition;
                return new Vector3(anchored.x, anchored.y, localPosition.z);
            }
            set
            {
                anchoredPosition = new Vector2(value.x, value.y);
                Vector3 local = localPosition;
                local.z = value.z;
                localPosition = local;
            }
        }

        public Vector2 anchoredPosition
        {
            get { Vector2 value; INTERNAL_get_anchoredPosition(out value); return value; }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchoredPosition(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchoredPosition(ref Vector2 value);

        public Vector2 sizeDelta
        {
            get { Vector2 value; INTERNAL_get_sizeDelta(out value); return value; }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_sizeDelta(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_sizeDelta(ref Vector2 value);

        public Vector2 pivot
        {
            get { Vector2 value; INTERNAL_get_pivot(out value); return value; }
            set { INTERNAL_set_pivot(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pivot(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_pivot(ref Vector2 value);

        public extern Object drivenByObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern DrivenTransformProperties drivenProperties
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The lower-left corner relative to the lower-left anchor.
        public Vector2 offsetMin
        {
            get { return anchoredPosition - Vector2.Scale(sizeDelta, pivot); }
            set
            {
                Vector2 offset = value - (anchoredPosition - Vector2.Scale(sizeDelta, pivot));
                sizeDelta -= offset;
                anchoredPosition += Vector2.Scale(offset, Vector2.one - pivot);
            }
        }

        // The upper-right corner relative to the upper-right anchor.
        public Vector2 offsetMax
        {
            get { return anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot); }
            set
            {
                Vector2 offset = value - (anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot));
                sizeDelta += offset;
                anchoredPosition += Vector2.Scale(offset, pivot);
            }
        }

        // Bottom-left, top-left, top-right, bottom-right.
        public void GetLocalCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError(kLocalCornersMessage);
                return;
            }
            Rect r = rect;
            float x0 = r.x;
            float y0 = r.y;
            float x1 = r.x + r.width;
            float y1 = r.y + r.height;
            fourCornersArray[0] = new Vector3(x0, y0, 0f);
            fourCornersArray[1] = new Vector3(x0, y1, 0f);
            fourCornersArray[2] = new Vector3(x1, y1, 0f);
            fourCornersArray[3] = new Vector3(x1, y0, 0f);
        }

        public void GetWorldCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError(kWorldCornersMessage);
                return;
            }
            GetLocalCorners(fourCornersArray);
            Transform t = transform;
            for (int i = 0; i < 4; i++)
                fourCornersArray[i] = t.TransformPoint(fourCornersArray[i]);
        }

        internal Rect GetRectInParentSpace()
        {
            Rect r = rect;
            Vector2 offset = offsetMin + Vector2.Scale(pivot, new Vector2(r.width, r.height));
            Transform parentTransform = transform.parent;
            if (parentTransform)
            {
                RectTransform parentRect = parentTransform.GetComponent<RectTransform>();
                if (parentRect)
                    offset += Vector2.Scale(anchorMin, new Vector2(parentRect.rect.width, parentRect.rect.height));
            }
            return new Rect(r.x + offset.x, r.y + offset.y, r.width, r.height);
        }

        // Both anchors on the edge's axis go to that edge (1 for top and
        // right), the size delta on the axis to the size, and the anchored
        // position so that the near side lies the inset away from the edge.
        // One engine call: the layout groups place every child through it.
        public void SetEdgeInsetAndSize(Edge edge, float inset, float size)
        {
            INTERNAL_SetEdgeInsetAndSize((int)edge, inset, size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_SetEdgeInsetAndSize(int edge, float inset, float size);

        // Batches for the layout groups: one engine call for all children of a
        // group, each written as the single calls would write it.

        // Set in the flags of GetChildRects.
        internal const int kChildActiveInHierarchy = 1;
        internal const int kChildHasScripts = 2;
        internal const int kChildHasChildren = 4;
        // Its script components are all exactly of the classes given to
        // SetNativeLayoutKinds as the hints and the groups; with it, whether
        // the first hints exclude the child from layout.
        internal const int kChildExclusionKnown = 8;
        internal const int kChildExcluded = 16;
        // Its script components are all exactly the hints.
        internal const int kChildOnlyHints = 32;
        // Asked for: none of its own rect children has scripts other than
        // exactly the hints, nor hints and children of its own.
        internal const int kChildChildrenPassive = 64;

        // The rect transform children, in child order, into `children`, and
        // the flags of child i into flags[i]; a flags array shorter than the
        // children is replaced by a longer one. `childrenPassive` asks for
        // kChildChildrenPassive, which looks at the children's children.
        internal void GetChildRects(List<RectTransform> children, ref int[] flags, bool childrenPassive = false)
        {
            int options = childrenPassive ? 1 : 0;
            int count = INTERNAL_GetChildRects(children, flags, options);
            if (flags != null && count <= flags.Length)
                return;
            flags = new int[Math.Max(count, flags == null ? 0 : flags.Length * 2)];
            INTERNAL_GetChildRects(children, flags, options);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int INTERNAL_GetChildRects(object children, int[] flags, int options);

        // The components of the type of each rect in turn into the front of
        // `results` (the slots past them are cleared), and the number of rect
        // i's into counts[i]; arrays too short are replaced by longer ones.
        // `enabledOnly` leaves out what GetEnabledComponents leaves out; null
        // and destroyed rects have none. Answers the number found. Arrays,
        // not lists: the layout reads them per child, and a list's indexer
        // is a call per read.
        internal static int GetComponentsOfAll(List<RectTransform> rects, Type type, bool enabledOnly, ref Component[] results,
                                               ref int[] counts)
        {
            if (counts == null || counts.Length < rects.Count)
                counts = new int[Math.Max(rects.Count, counts == null ? 0 : counts.Length * 2)];
            if (results == null)
                results = new Component[Math.Max(rects.Count, 4)];
            int found = INTERNAL_GetComponentsOfAll(rects, type, enabledOnly ? 1 : 0, results, counts);
            if (found <= results.Length)
                return found;
            results = new Component[Math.Max(found, results.Length * 2)];
            return INTERNAL_GetComponentsOfAll(rects, type, enabledOnly ? 1 : 0, results, counts);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_GetComponentsOfAll(object rects, Type type, int enabledOnly, Component[] results, int[] counts);

        // anchorMin, anchorMax, then sizeDelta of every rect of the list.
        internal static void SetAnchorsAndSizeOfAll(List<RectTransform> rects, Vector2 anchorMin, Vector2 anchorMax,
                                                    Vector2 sizeDelta)
        {
            INTERNAL_SetAnchorsAndSizeOfAll(rects, ref anchorMin, ref anchorMax, ref sizeDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_SetAnchorsAndSizeOfAll(object rects, ref Vector2 anchorMin, ref Vector2 anchorMax,
                                                           ref Vector2 sizeDelta);

        // SetEdgeInsetAndSize(firstEdge, inset, size) of rect i with
        // placements[2i], placements[2i + 1]; with a second edge, four values
        // per rect: the second pair on that edge. Null and destroyed rects
        // are passed over.
        internal static void PlaceOnEdgesOfAll(List<RectTransform> rects, float[] placements, Edge firstEdge)
        {
            INTERNAL_PlaceOnEdgesOfAll(rects, placements, (int)firstEdge, -1);
        }

        internal static void PlaceOnEdgesOfAll(List<RectTransform> rects, float[] placements, Edge firstEdge, Edge secondEdge)
        {
            INTERNAL_PlaceOnEdgesOfAll(rects, placements, (int)firstEdge, (int)secondEdge);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_PlaceOnEdgesOfAll(object rects, float[] placements, int firstEdge, int secondEdge);

        // Rows and columns measured and placed by the engine itself, when
        // every layout element of the children is of a kind it reads: the
        // hints class and the group classes (exactly: a subclass may
        // override the values), whose values are the named fields. False when
        // the classes lack them; then nothing is read natively.
        internal static bool SetNativeLayoutKinds(Type elementInterface, Type hints, Type group0, Type group1, Type group2)
        {
            return INTERNAL_SetNativeLayoutKinds(elementInterface, hints, group0, group1, group2) != 0;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_SetNativeLayoutKinds(Type elementInterface, Type hints, Type group0, Type group1, Type group2);

        // A row's or column's measuring of one axis with the group's padding:
        // each child's minimum, preferred and flexible size (raised to 1 when
        // forced to expand) into `measured`, an array of three-float records,
        // and the group's totals. False when a child has a layout element of another kind:
        // the caller measures them itself.
        internal static bool MeasureLinearAxis(List<RectTransform> children, int axis, bool mainAxis, bool forceExpand,
                                               RectOffset padding, float spacing, Array measured, out Vector3 totals)
        {
            return INTERNAL_MeasureLinearAxis(children, axis, mainAxis ? 1 : 0, forceExpand ? 1 : 0, padding, spacing, measured,
                                              out totals) != 0;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_MeasureLinearAxis(object children, int axis, int mainAxis, int forceExpand, RectOffset padding,
                                                     float spacing, Array measured, out Vector3 totals);

        // The collection of this rect's row or column children (the active
        // rect children not excluded from layout, in child order, into
        // `children`) and the measuring of one axis as above, in one engine
        // call. False, with the list as it was, when a child has script
        // components other than those classes, or the list's room or
        // `measured` falls short: the caller collects and measures itself.
        internal bool CollectAndMeasureLinearAxis(List<RectTransform> children, int axis, bool mainAxis, bool forceExpand,
                                                  RectOffset padding, float spacing, Array measured, out Vector3 totals)
        {
            return INTERNAL_CollectAndMeasureLinearAxis(children, axis, mainAxis ? 1 : 0, forceExpand ? 1 : 0, padding, spacing,
                                                        measured, out totals) != 0;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int INTERNAL_CollectAndMeasureLinearAxis(object children, int axis, int mainAxis, int forceExpand,
                                                        RectOffset padding, float spacing, Array measured, out Vector3 totals);

        // The collection and horizontal measuring above, and the vertical
        // measuring of the same children from the same reading of their
        // elements into `verticalMeasured` and `verticalTotals`. 0 when the
        // caller must collect and measure itself, 1 with the horizontal axis
        // alone (a child's values come from a group, or the vertical records
        // fall short), 2 with both. The vertical values hold while
        // DimensionsChangeStamp() still answers `stamp` and no other script
        // has run: only then do they match a vertical measuring made later.
        internal int CollectAndMeasureLinearAxes(List<RectTransform> children, bool horizontalMain, bool forceExpandWidth,
                                                 bool forceExpandHeight, RectOffset padding, float spacing, Array measured,
                                                 Array verticalMeasured, out Vector3 totals, out Vector3 verticalTotals,
                                                 out int stamp)
        {
            return INTERNAL_CollectAndMeasureLinearAxes(children, horizontalMain ? 1 : 0, forceExpandWidth ? 1 : 0,
                                                        horizontalMain ? 0 : 1, forceExpandHeight ? 1 : 0, padding, spacing,
                                                        measured, verticalMeasured, out totals, out verticalTotals, out stamp);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int INTERNAL_CollectAndMeasureLinearAxes(object children, int horizontalMain, int forceExpandWidth,
                                                        int verticalMain, int forceExpandHeight, RectOffset padding,
                                                        float spacing, Array measured, Array verticalMeasured,
                                                        out Vector3 totals, out Vector3 verticalTotals, out int stamp);

        // Moves whenever a game object is told its rect's dimensions changed:
        // the one way a rect change runs script code.
        internal static int DimensionsChangeStamp()
        {
            return INTERNAL_GetDimensionsChangeStamp();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_GetDimensionsChangeStamp();

        // The placing of one axis of the row or column on this rect from the
        // records its measuring stored; each child is written as
        // PlaceOnEdgesOfAll writes it from the left or the top edge.
        internal void PlaceLinearAxis(List<RectTransform> children, Array measured, int axis, bool mainAxis, int childAnchor,
                                      RectOffset padding, float spacing, Vector3 totals)
        {
            INTERNAL_PlaceLinearAxis(children, measured, axis, mainAxis ? 1 : 0, childAnchor, padding, spacing, ref totals);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_PlaceLinearAxis(object children, Array measured, int axis, int mainAxis, int childAnchor,
                                             RectOffset padding, float spacing, ref Vector3 totals);

        public void SetAxisSizeKeepingAnchors(Axis axis, float size)
        {
            int index = (int)axis;
            Vector2 delta = sizeDelta;
            delta[index] = size - GetParentSize()[index] * (anchorMax[index] - anchorMin[index]);
            sizeDelta = delta;
        }

        Vector2 GetParentSize()
        {
            RectTransform parentRect = parent as RectTransform;
            if (!parentRect)
                return Vector2.zero;
            return parentRect.rect.size;
        }
    }
}
