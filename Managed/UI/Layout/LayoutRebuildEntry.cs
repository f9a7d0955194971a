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
            CalculateSubtree(m_Target, s_MeasureHorizontal);
            ControlSubtree(m_Target, s_PlaceHorizontal);
            CalculateSubtree(m_Target, s_MeasureVertical);
            ControlSubtree(m_Target, s_PlaceVertical);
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

        // Children first, then the elements of this rect; a rect without
        // enabled layout elements stops the descent.
        static void CalculateSubtree(RectTransform rect, Action<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = ComponentListCache.Get();
            rect.GetComponents(typeof(ILayoutElement), components);
            DropInactiveComponents(components);
            if (components.Count > 0)
            {
                int childCount = rect.childCount;
                for (int i = 0; i < childCount; ++i)
                    CalculateSubtree(rect.GetChild(i) as RectTransform, action);
                for (int i = 0; i < components.Count; ++i)
                    action(components[i]);
            }
            ComponentListCache.Release(components);
        }

        // Self drivers before the others, then the children.
        static void ControlSubtree(RectTransform rect, Action<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = ComponentListCache.Get();
            rect.GetComponents(typeof(ILayoutDriver), components);
            DropInactiveComponents(components);
            if (components.Count > 0)
            {
                for (int i = 0; i < components.Count; ++i)
                {
                    if (components[i] is ILayoutSelfDriver)
                        action(components[i]);
                }
                for (int i = 0; i < components.Count; ++i)
                {
                    if (!(components[i] is ILayoutSelfDriver))
                        action(components[i]);
                }
                for (int i = 0; i < rect.childCount; ++i)
                    ControlSubtree(rect.GetChild(i) as RectTransform, action);
            }
            ComponentListCache.Release(components);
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
