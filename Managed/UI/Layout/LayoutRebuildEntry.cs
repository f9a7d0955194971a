using System;
using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // A queued layout rebuild of one layout root. Equal entries (same target)
    // are queued once; the entry recomputes the whole subtree: horizontal input
    // bottom-up, horizontal placement top-down, then the same for vertical.
    public struct LayoutRebuildEntry : ICanvasElement, IEquatable<LayoutRebuildEntry>
    {
        static Action<Component> s_MeasureHorizontal;
        static Action<Component> s_PlaceHorizontal;
        static Action<Component> s_MeasureVertical;
        static Action<Component> s_PlaceVertical;
        static Predicate<Component> s_IsInactive;

        readonly RectTransform m_Target;
        readonly int m_CachedHash;

        static LayoutRebuildEntry()
        {
            RectTransform.drivenPropertiesReapply += OnReapplyDrivenProperties;
        }

        public LayoutRebuildEntry(RectTransform target)
        {
            m_Target = target;
            m_CachedHash = target == null ? 0 : target.GetHashCode();
        }

        static void OnReapplyDrivenProperties(RectTransform driven)
        {
            RequestLayoutRebuild(driven);
        }

        // Climbs while the parent has an enabled layout container and queues
        // the outermost such root; a lone rect queues only when it drives itself.
        public static void RequestLayoutRebuild(RectTransform rect)
        {
            if (rect == null)
                return;
            RectTransform root = rect;
            while (true)
            {
                RectTransform parent = root.parent as RectTransform;
                if (!HasLayoutContainer(parent))
                    break;
                root = parent;
            }
            if (root == rect && !HasLayoutDriver(rect))
                return;
            QueueRootRebuild(root);
        }

        static void QueueRootRebuild(RectTransform controller)
        {
            if (controller == null)
                return;
            CanvasRebuildRegistry.RegisterForLayoutRebuild(new LayoutRebuildEntry(controller));
        }

        public void Rebuild(CanvasRebuildPhase phase)
        {
            if (phase != CanvasRebuildPhase.Layout)
                return;
            if (s_MeasureHorizontal == null)
            {
                s_MeasureHorizontal = MeasureHorizontalOf;
                s_PlaceHorizontal = PlaceHorizontalOf;
                s_MeasureVertical = MeasureVerticalOf;
                s_PlaceVertical = PlaceVerticalOf;
            }
            if (m_Target == null)
                return;
            SubtreeWalk walk = s_SpareWalks.Count > 0 ? s_SpareWalks.Pop() : new SubtreeWalk();
            try
            {
                CollectSubtree(walk, m_Target);
                CalculateSubtree(walk, 0, s_MeasureHorizontal);
                ControlSubtree(walk, 0, s_PlaceHorizontal);
                CalculateSubtree(walk, 0, s_MeasureVertical);
                ControlSubtree(walk, 0, s_PlaceVertical);
            }
            finally
            {
                walk.nodes.Clear();
                walk.components.Clear();
                walk.found.Clear();
                s_SpareWalks.Push(walk);
            }
        }

        static void MeasureHorizontalOf(Component c) { ((ILayoutElement)c).MeasureHorizontal(); }
        static void MeasureVerticalOf(Component c) { ((ILayoutElement)c).MeasureVertical(); }
        static void PlaceHorizontalOf(Component c) { ((ILayoutDriver)c).PlaceHorizontal(); }
        static void PlaceVerticalOf(Component c) { ((ILayoutDriver)c).PlaceVertical(); }

        public Transform transform
        {
            get { return m_Target; }
        }

        public bool IsDestroyed()
        {
            return m_Target == null;
        }

        static bool HasEnabled(RectTransform rect, Type kind)
        {
            if (rect == null)
                return false;
            List<Component> components = ComponentListCache.Get();
            rect.GetComponents(kind, components);
            DropInactiveComponents(components);
            bool any = components.Count > 0;
            ComponentListCache.Release(components);
            return any;
        }

        static bool HasLayoutContainer(RectTransform rect)
        {
            return HasEnabled(rect, typeof(ILayoutContainer));
        }

        static bool HasLayoutDriver(RectTransform rect)
        {
            return HasEnabled(rect, typeof(ILayoutDriver));
        }

        static bool IsInactive(Component component)
        {
            Behaviour behaviour = component as Behaviour;
            return (object)behaviour != null && (!behaviour.enabled || !behaviour.isActiveAndEnabled);
        }

        static void DropInactiveComponents(List<Component> components)
        {
            if (s_IsInactive == null)
                s_IsInactive = IsInactive;
            components.RemoveAll(s_IsInactive);
        }

        // One rect of the subtree as the rebuild found it: its enabled layout
        // elements and drivers (ranges of the walk's component list, in
        // component order) and where its own subtree ends in the walk's
        // pre-order node list, so that its children follow it one by one.
        struct SubtreeNode
        {
            public int firstElement;
            public int elementCount;
            public int firstDriver;
            public int driverCount;
            public int subtreeEnd;
        }

        // The subtree of one rebuild, collected once and walked by all four
        // passes: each pass asking every rect for its components again cost
        // four engine lookups per rect, the bulk of a rebuild. A walk is
        // taken from a pool, so a rebuild started inside another has its own.
        sealed class SubtreeWalk
        {
            public readonly List<SubtreeNode> nodes = new List<SubtreeNode>();
            public readonly List<Component> components = new List<Component>();
            public readonly List<Component> found = new List<Component>();
        }

        static readonly Stack<SubtreeWalk> s_SpareWalks = new Stack<SubtreeWalk>();

        // Engine order of the rect's behaviours, split into the enabled layout
        // elements and the enabled drivers; a rect with either is descended
        // into, as one pass or the other descends into it.
        static void CollectSubtree(SubtreeWalk walk, RectTransform rect)
        {
            int index = walk.nodes.Count;
            SubtreeNode node = new SubtreeNode();
            List<Component> found = walk.found;
            rect.GetComponents(typeof(MonoBehaviour), found);
            for (int i = 0; i < found.Count; ++i)
            {
                if ((!(found[i] is ILayoutElement) && !(found[i] is ILayoutDriver)) || IsInactive(found[i]))
                    found[i] = null;
            }
            node.firstElement = walk.components.Count;
            for (int i = 0; i < found.Count; ++i)
            {
                if (found[i] is ILayoutElement)
                    walk.components.Add(found[i]);
            }
            node.elementCount = walk.components.Count - node.firstElement;
            node.firstDriver = walk.components.Count;
            for (int i = 0; i < found.Count; ++i)
            {
                if (found[i] is ILayoutDriver)
                    walk.components.Add(found[i]);
            }
            node.driverCount = walk.components.Count - node.firstDriver;
            found.Clear();
            walk.nodes.Add(node);
            if (node.elementCount > 0 || node.driverCount > 0)
            {
                int childCount = rect.childCount;
                for (int i = 0; i < childCount; ++i)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        CollectSubtree(walk, child);
                }
            }
            node.subtreeEnd = walk.nodes.Count;
            walk.nodes[index] = node;
        }

        // Children first, then the elements of this rect; a rect without
        // enabled layout elements stops the descent.
        static void CalculateSubtree(SubtreeWalk walk, int index, Action<Component> action)
        {
            SubtreeNode node = walk.nodes[index];
            if (node.elementCount == 0)
                return;
            for (int child = index + 1; child < node.subtreeEnd; child = walk.nodes[child].subtreeEnd)
                CalculateSubtree(walk, child, action);
            for (int i = 0; i < node.elementCount; ++i)
                action(walk.components[node.firstElement + i]);
        }

        // Self drivers before the others, then the children.
        static void ControlSubtree(SubtreeWalk walk, int index, Action<Component> action)
        {
            SubtreeNode node = walk.nodes[index];
            if (node.driverCount == 0)
                return;
            int end = node.firstDriver + node.driverCount;
            for (int i = node.firstDriver; i < end; ++i)
            {
                if (walk.components[i] is ILayoutSelfDriver)
                    action(walk.components[i]);
            }
            for (int i = node.firstDriver; i < end; ++i)
            {
                if (!(walk.components[i] is ILayoutSelfDriver))
                    action(walk.components[i]);
            }
            for (int child = index + 1; child < node.subtreeEnd; child = walk.nodes[child].subtreeEnd)
                ControlSubtree(walk, child, action);
        }

        public bool Equals(LayoutRebuildEntry other)
        {
            return m_Target == other.m_Target;
        }

        public override bool Equals(object obj)
        {
            return obj is LayoutRebuildEntry && Equals((LayoutRebuildEntry)obj);
        }

        public override int GetHashCode()
        {
            return m_CachedHash;
        }

        public override string ToString()
        {
            return "Layout rebuild of " + m_Target;
        }
    }
}
