using System;
using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // A queued layout rebuild of one layout root. Equal entries (same target)
    // are queued once; the entry recomputes the whole subtree: horizontal input
    // bottom-up, horizontal placement top-down, then the same for vertical.
    public struct LayoutRebuildEntry : ICanvasElement, IEquatable<LayoutRebuildEntry>
    {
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
            CanvasRebuildRegistry.RegisterForLayoutRebuild(BoxedEntry(controller));
        }

        // The registry queues canvas elements, and a new box for every request
        // was an allocation per rebuilt root and frame. An entry never changes
        // and equals every entry of its target, so one box serves all requests
        // for that target: the boxes of the last roots queued are kept (and
        // their rects with them, at most kRememberedEntries); another root
        // gets a new box in the place of the oldest.
        const int kRememberedEntries = 16;
        static readonly RectTransform[] s_RememberedTargets = new RectTransform[kRememberedEntries];
        static readonly ICanvasElement[] s_RememberedEntries = new ICanvasElement[kRememberedEntries];
        static int s_NextRemembered;

        static ICanvasElement BoxedEntry(RectTransform controller)
        {
            for (int i = 0; i < kRememberedEntries; ++i)
            {
                if (ReferenceEquals(s_RememberedTargets[i], controller))
                    return s_RememberedEntries[i];
            }
            ICanvasElement entry = new LayoutRebuildEntry(controller);
            s_RememberedTargets[s_NextRemembered] = controller;
            s_RememberedEntries[s_NextRemembered] = entry;
            s_NextRemembered = (s_NextRemembered + 1) % kRememberedEntries;
            return entry;
        }

        public void Rebuild(CanvasRebuildPhase phase)
        {
            if (phase != CanvasRebuildPhase.Layout)
                return;
            if (m_Target == null)
                return;
            LinearLayout.NativeKinds(); // before the children's flags are read
            SubtreeWalk walk = s_SpareWalks.Count > 0 ? s_SpareWalks.Pop() : new SubtreeWalk();
            try
            {
                walk.root.Add(m_Target);
                int found = RectTransform.GetComponentsOfAll(walk.root, typeof(MonoBehaviour), true, ref walk.rootBehaviours,
                                                             ref walk.rootCounts);
                walk.plain = true;
                for (int i = 0; i < found && walk.plain; ++i)
                    walk.plain = IsBuiltInLayoutKind(walk.rootBehaviours[i]);
                CollectSubtree(walk, m_Target, 0, walk.rootBehaviours, 0, found, true);
                RunPasses(walk);
            }
            finally
            {
                walk.Clear();
                s_SpareWalks.Push(walk);
            }
        }

        // The root is measured and placed only with layout elements or drivers
        // of its own, as each pass stops at a rect without its kind.
        static void RunPasses(SubtreeWalk walk)
        {
            bool measures = walk.nodes[0].elementCount > 0, places = walk.nodes[0].driverCount > 0;
            int serial = ++s_PassesSerial;
            s_PlainPassesSerial = walk.plain ? serial : -1;
            try
            {
                if (measures)
                    CalculateSubtree(walk, 0, true);
                if (places)
                    ControlSubtree(walk, 0, true);
                if (measures)
                    CalculateSubtree(walk, 0, false);
                if (places)
                    ControlSubtree(walk, 0, false);
            }
            finally
            {
                // Whatever ran in here, a run around it is no longer plain.
                ++s_PassesSerial;
                s_PlainPassesSerial = -1;
            }
        }

        // A plain rebuild: every script component of its subtree's rects is
        // exactly one of the built-in groups or the hints, so between its
        // passes no other script runs but through a rect's dimension change
        // (RectTransform.DimensionsChangeStamp). Its groups may then take the
        // vertical values of children that only have hints with their
        // horizontal ones. The serial of the plain passes running, or -1;
        // every run of passes takes a new serial, and a run inside another
        // ends the outer's plainness.
        static int s_PassesSerial;
        static int s_PlainPassesSerial = -1;

        internal static int PlainPassesSerial
        {
            get { return s_PlainPassesSerial; }
        }

        static bool IsBuiltInLayoutKind(Component component)
        {
            if ((object)component == null)
                return false;
            Type type = component.GetType();
            return type == typeof(ColumnLayout) || type == typeof(RowLayout) || type == typeof(GridLayout) ||
                   type == typeof(LayoutHints);
        }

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
            List<Component> components = SharedListPool<Component>.Get();
            rect.GetEnabledComponents(kind, components);
            bool any = components.Count > 0;
            SharedListPool<Component>.Release(components);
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
        // The nodes are a plain array: a list's indexer is a call per read,
        // and the passes read every node several times.
        sealed class SubtreeWalk
        {
            public SubtreeNode[] nodes = new SubtreeNode[16];
            public int nodeCount;
            // Whether every script component met is exactly a built-in group or the hints.
            public bool plain;
            public readonly List<Component> components = new List<Component>();
            // The rebuilt rect as a list of one, and its enabled behaviours.
            public readonly List<RectTransform> root = new List<RectTransform>(1);
            public Component[] rootBehaviours;
            public int[] rootCounts;
            // The children of the rect collected at each depth, their flags,
            // their enabled behaviours and the number of each child's.
            public readonly List<List<RectTransform>> childRects = new List<List<RectTransform>>();
            public readonly List<int[]> childFlags = new List<int[]>();
            public readonly List<Component[]> childBehaviours = new List<Component[]>();
            public readonly List<int[]> childBehaviourCounts = new List<int[]>();

            public int AddNode()
            {
                if (nodeCount == nodes.Length)
                    Array.Resize(ref nodes, nodes.Length * 2);
                nodes[nodeCount] = new SubtreeNode();
                return nodeCount++;
            }

            public List<RectTransform> ChildRectsAt(int depth)
            {
                while (childRects.Count <= depth)
                {
                    childRects.Add(new List<RectTransform>());
                    childFlags.Add(null);
                    childBehaviours.Add(null);
                    childBehaviourCounts.Add(null);
                }
                return childRects[depth];
            }

            public void Clear()
            {
                nodeCount = 0;
                components.Clear();
                root.Clear();
            }
        }

        static readonly Stack<SubtreeWalk> s_SpareWalks = new Stack<SubtreeWalk>();

        // Engine order of the rect's enabled behaviours (behaviours[first] to
        // behaviours[first + count - 1]), split into the enabled layout
        // elements and the enabled drivers; a rect with either is descended
        // into, as one pass or the other descends into it. The behaviours of
        // all children of a rect come from one engine call; a child without
        // script components has neither and is not descended into. The lists
        // of the children keep their rects until the next walk refills them.
        static void CollectSubtree(SubtreeWalk walk, RectTransform rect, int depth, Component[] behaviours, int first,
                                   int count, bool hasChildren)
        {
            int index = walk.AddNode();
            SubtreeNode node = new SubtreeNode();
            node.firstElement = walk.components.Count;
            for (int i = first; i < first + count; ++i)
            {
                if (behaviours[i] is ILayoutElement)
                    walk.components.Add(behaviours[i]);
            }
            node.elementCount = walk.components.Count - node.firstElement;
            node.firstDriver = walk.components.Count;
            for (int i = first; i < first + count; ++i)
            {
                if (behaviours[i] is ILayoutDriver)
                    walk.components.Add(behaviours[i]);
            }
            node.driverCount = walk.components.Count - node.firstDriver;
            bool takesPart = node.elementCount > 0 || node.driverCount > 0;
            // A rect with neither takes no part in any pass: below the root it
            // is left out of the walk.
            if (!takesPart && depth > 0)
            {
                walk.nodeCount = index;
                return;
            }
            // Nor is a rect without children asked for them.
            if (!takesPart || !hasChildren)
            {
                node.subtreeEnd = walk.nodeCount;
                walk.nodes[index] = node;
                return;
            }
            List<RectTransform> children = walk.ChildRectsAt(depth);
            int[] flags = walk.childFlags[depth];
            rect.GetChildRects(children, ref flags, true);
            walk.childFlags[depth] = flags;
            for (int i = 0; i < children.Count && walk.plain; ++i)
                walk.plain = (flags[i] & (RectTransform.kChildHasScripts | RectTransform.kChildExclusionKnown)) !=
                             RectTransform.kChildHasScripts;
            bool anyScripts = false;
            for (int i = 0; i < children.Count && !anyScripts; ++i)
                anyScripts = TakesPart(flags[i]);
            if (anyScripts)
            {
                Component[] childBehaviours = walk.childBehaviours[depth];
                int[] counts = walk.childBehaviourCounts[depth];
                RectTransform.GetComponentsOfAll(children, typeof(MonoBehaviour), true, ref childBehaviours, ref counts);
                walk.childBehaviours[depth] = childBehaviours;
                walk.childBehaviourCounts[depth] = counts;
                int start = 0;
                for (int i = 0; i < children.Count; ++i)
                {
                    // Nor is one whose children would all be left out asked for them.
                    if (TakesPart(flags[i]))
                        CollectSubtree(walk, children[i], depth + 1, childBehaviours, start, counts[i],
                                       (flags[i] & (RectTransform.kChildHasChildren | RectTransform.kChildChildrenPassive)) ==
                                           RectTransform.kChildHasChildren);
                    start += counts[i];
                }
            }
            node.subtreeEnd = walk.nodeCount;
            walk.nodes[index] = node;
        }

        // Whether a child can take part in a pass: one with scripts, less one
        // without children whose scripts are all exactly the hints, whose
        // measuring does nothing and which drives nothing.
        static bool TakesPart(int flags)
        {
            if ((flags & RectTransform.kChildHasScripts) == 0)
                return false;
            return (flags & (RectTransform.kChildOnlyHints | RectTransform.kChildHasChildren)) != RectTransform.kChildOnlyHints;
        }

        // Children first, then the elements of this rect; a rect without
        // enabled layout elements stops the descent. Called directly, not
        // through a delegate per pass: the passes make a call per element.
        static void CalculateSubtree(SubtreeWalk walk, int index, bool horizontal)
        {
            SubtreeNode[] nodes = walk.nodes;
            int end = nodes[index].subtreeEnd;
            for (int child = index + 1; child < end; child = nodes[child].subtreeEnd)
            {
                if (nodes[child].elementCount > 0)
                    CalculateSubtree(walk, child, horizontal);
            }
            int first = nodes[index].firstElement, count = nodes[index].elementCount;
            List<Component> components = walk.components;
            for (int i = first; i < first + count; ++i)
            {
                ILayoutElement element = (ILayoutElement)components[i];
                if (horizontal)
                    element.MeasureHorizontal();
                else
                    element.MeasureVertical();
            }
        }

        static void Place(Component driver, bool horizontal)
        {
            if (horizontal)
                ((ILayoutDriver)driver).PlaceHorizontal();
            else
                ((ILayoutDriver)driver).PlaceVertical();
        }

        // Self drivers before the others, then the children; a rect without
        // enabled drivers stops the descent.
        static void ControlSubtree(SubtreeWalk walk, int index, bool horizontal)
        {
            SubtreeNode[] nodes = walk.nodes;
            int first = nodes[index].firstDriver;
            int end = first + nodes[index].driverCount;
            List<Component> components = walk.components;
            for (int i = first; i < end; ++i)
            {
                if (components[i] is ILayoutSelfDriver)
                    Place(components[i], horizontal);
            }
            for (int i = first; i < end; ++i)
            {
                if (!(components[i] is ILayoutSelfDriver))
                    Place(components[i], horizontal);
            }
            int subtreeEnd = nodes[index].subtreeEnd;
            for (int child = index + 1; child < subtreeEnd; child = nodes[child].subtreeEnd)
            {
                if (nodes[child].driverCount > 0)
                    ControlSubtree(walk, child, horizontal);
            }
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
