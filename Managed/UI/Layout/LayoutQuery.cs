using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine.UI
{
    // One size per query from all layout elements of a game object: the highest
    // priority with an opinion decides, ties go to the largest value.
    public static class LayoutQuery
    {
        static Func<ILayoutElement, float> s_MinimumWidth;
        static Func<ILayoutElement, float> s_PreferredWidth;
        static Func<ILayoutElement, float> s_FlexWidth;
        static Func<ILayoutElement, float> s_MinimumHeight;
        static Func<ILayoutElement, float> s_PreferredHeight;
        static Func<ILayoutElement, float> s_FlexHeight;

        static float MinimumWidthOfElement(ILayoutElement e) { return e.minimumWidth; }
        static float PreferredWidthOfElement(ILayoutElement e) { return e.preferredWidth; }
        static float FlexWidthOfElement(ILayoutElement e) { return e.flexWidth; }
        static float MinimumHeightOfElement(ILayoutElement e) { return e.minimumHeight; }
        static float PreferredHeightOfElement(ILayoutElement e) { return e.preferredHeight; }
        static float FlexHeightOfElement(ILayoutElement e) { return e.flexHeight; }

        public static float MinimumOnAxis(RectTransform rect, int axis)
        {
            return axis == 0 ? MinimumWidthOf(rect) : MinimumHeightOf(rect);
        }

        public static float PreferredOnAxis(RectTransform rect, int axis)
        {
            return axis == 0 ? PreferredWidthOf(rect) : PreferredHeightOf(rect);
        }

        public static float FlexOnAxis(RectTransform rect, int axis)
        {
            return axis == 0 ? FlexWidthOf(rect) : FlexHeightOf(rect);
        }

        public static float MinimumWidthOf(RectTransform rect)
        {
            if (s_MinimumWidth == null)
                s_MinimumWidth = MinimumWidthOfElement;
            return QueryLayoutValue(rect, s_MinimumWidth, 0);
        }

        // Never below the minimum.
        public static float PreferredWidthOf(RectTransform rect)
        {
            if (s_PreferredWidth == null)
                s_PreferredWidth = PreferredWidthOfElement;
            return Mathf.Max(MinimumWidthOf(rect), QueryLayoutValue(rect, s_PreferredWidth, 0));
        }

        public static float FlexWidthOf(RectTransform rect)
        {
            if (s_FlexWidth == null)
                s_FlexWidth = FlexWidthOfElement;
            return QueryLayoutValue(rect, s_FlexWidth, 0);
        }

        public static float MinimumHeightOf(RectTransform rect)
        {
            if (s_MinimumHeight == null)
                s_MinimumHeight = MinimumHeightOfElement;
            return QueryLayoutValue(rect, s_MinimumHeight, 0);
        }

        public static float PreferredHeightOf(RectTransform rect)
        {
            if (s_PreferredHeight == null)
                s_PreferredHeight = PreferredHeightOfElement;
            return Mathf.Max(MinimumHeightOf(rect), QueryLayoutValue(rect, s_PreferredHeight, 0));
        }

        public static float FlexHeightOf(RectTransform rect)
        {
            if (s_FlexHeight == null)
                s_FlexHeight = FlexHeightOfElement;
            return QueryLayoutValue(rect, s_FlexHeight, 0);
        }

        // The minimum, preferred (never below the minimum) and flexible size on
        // one axis from a single look-up of the elements: each value is chosen
        // as its own query would choose it.
        public static void AxisValues(RectTransform rect, int axis, out float minimum, out float preferred, out float flex)
        {
            minimum = preferred = flex = 0f;
            if (rect == null)
                return;
            int minimumPriority = int.MinValue, preferredPriority = int.MinValue, flexPriority = int.MinValue;
            List<Component> elements = ActiveElements(rect);
            for (int i = 0; i < elements.Count; ++i)
                ConsiderElement((ILayoutElement)elements[i], axis, ref minimum, ref preferred, ref flex, ref minimumPriority,
                                ref preferredPriority, ref flexPriority);
            SharedListPool<Component>.Release(elements);
            preferred = Mathf.Max(minimum, preferred);
        }

        // The same from a rect's enabled layout elements, found beforehand:
        // elements[first] to elements[first + count - 1], in component order.
        internal static void AxisValuesOf(Component[] elements, int first, int count, int axis, out float minimum,
                                          out float preferred, out float flex)
        {
            minimum = preferred = flex = 0f;
            int minimumPriority = int.MinValue, preferredPriority = int.MinValue, flexPriority = int.MinValue;
            for (int i = first; i < first + count; ++i)
                ConsiderElement((ILayoutElement)elements[i], axis, ref minimum, ref preferred, ref flex, ref minimumPriority,
                                ref preferredPriority, ref flexPriority);
            preferred = Mathf.Max(minimum, preferred);
        }

        // One element's say in the three values of the axis, in component order.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static void ConsiderElement(ILayoutElement element, int axis, ref float minimum, ref float preferred, ref float flex,
                                    ref int minimumPriority, ref int preferredPriority, ref int flexPriority)
        {
            int priority = element.hintPriority;
            if (priority >= minimumPriority)
                Consider(axis == 0 ? element.minimumWidth : element.minimumHeight, priority, ref minimum, ref minimumPriority);
            if (priority >= preferredPriority)
                Consider(axis == 0 ? element.preferredWidth : element.preferredHeight, priority, ref preferred,
                         ref preferredPriority);
            if (priority >= flexPriority)
                Consider(axis == 0 ? element.flexWidth : element.flexHeight, priority, ref flex, ref flexPriority);
        }

        // The rect's layout elements in a list from the cache, less the
        // disabled behaviours; the caller releases it.
        static List<Component> ActiveElements(RectTransform rect)
        {
            List<Component> elements = SharedListPool<Component>.Get();
            rect.GetEnabledComponents(typeof(ILayoutElement), elements);
            return elements;
        }

        // A higher priority with an opinion replaces the value; an equal one
        // raises it. True when the value was taken.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static bool Consider(float property, int priority, ref float value, ref int bestPriority)
        {
            if (property < 0)
                return false;
            if (priority > bestPriority)
            {
                value = property;
                bestPriority = priority;
                return true;
            }
            if (property > value)
            {
                value = property;
                return true;
            }
            return false;
        }

        public static float QueryLayoutValue(RectTransform rect, Func<ILayoutElement, float> selector, float defaultValue)
        {
            ILayoutElement source;
            return QueryLayoutValue(rect, selector, defaultValue, out source);
        }

        public static float QueryLayoutValue(RectTransform rect, Func<ILayoutElement, float> selector, float defaultValue,
                                             out ILayoutElement source)
        {
            source = null;
            if (rect == null)
                return 0;
            float value = defaultValue;
            int bestPriority = int.MinValue;
            List<Component> elements = ActiveElements(rect);
            for (int i = 0; i < elements.Count; ++i)
            {
                ILayoutElement element = (ILayoutElement)elements[i];
                int priority = element.hintPriority;
                if (priority >= bestPriority && Consider(selector(element), priority, ref value, ref bestPriority))
                    source = element;
            }
            SharedListPool<Component>.Release(elements);
            return value;
        }
    }
}
