using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Drives automatic layout: on the layout event every request is recorded
    // in nested containers and the pass then measures and places them; every
    // later event of the frame is answered, request by request, with the
    // rectangles that pass computed.
    public class GUILayoutUtility
    {
        // The containers of one owner (or window), kept between events.
        internal sealed class LayoutCache
        {
            internal GUILayoutContainer topLevel;
            internal Stack<GUILayoutContainer> groupStack;
            internal GUILayoutContainer windows;

            internal LayoutCache()
            {
                topLevel = new GUILayoutContainer();
                groupStack = new Stack<GUILayoutContainer>();
                groupStack.Push(topLevel);
                windows = new GUILayoutContainer();
            }

            internal LayoutCache(LayoutCache other)
            {
                topLevel = other.topLevel;
                groupStack = other.groupStack;
                windows = other.windows;
            }
        }

        static Dictionary<int, LayoutCache> layoutCaches = new Dictionary<int, LayoutCache>();
        static Dictionary<int, LayoutCache> windowCaches = new Dictionary<int, LayoutCache>();
        internal static LayoutCache current = new LayoutCache();
        static Rect dummyRect = new Rect(0, 0, 1, 1);
        internal static GUIStyle s_SpacerStyle;

        // Items with this style are gaps: containers give them no margins or spacing.
        internal static GUIStyle spacerStyle
        {
            get
            {
                if (s_SpacerStyle == null)
                    s_SpacerStyle = new GUIStyle();
                s_SpacerStyle.stretchWidth = false;
                return s_SpacerStyle;
            }
        }

        static bool IsLayoutEvent
        {
            get { return Event.current.type == EventType.Layout; }
        }

        internal static LayoutCache SelectCache(int id, bool isWindow)
        {
            Dictionary<int, LayoutCache> caches = isWindow ? windowCaches : layoutCaches;
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                caches[id] = cache;
            }
            current.topLevel = cache.topLevel;
            current.groupStack = cache.groupStack;
            current.windows = cache.windows;
            return cache;
        }

        internal static void BeginPass(int ownerID)
        {
            LayoutCache cache = SelectCache(ownerID, false);
            if (IsLayoutEvent)
            {
                current.topLevel = cache.topLevel = new GUILayoutContainer();
                current.groupStack.Clear();
                current.groupStack.Push(current.topLevel);
                current.windows = cache.windows = new GUILayoutContainer();
            }
            else
            {
                current.topLevel = cache.topLevel;
                current.groupStack = cache.groupStack;
                current.windows = cache.windows;
            }
        }

        // A window's pass: on the layout event its top level is made afresh
        // with the window's style and hints.
        internal static void BeginWindowPass(int windowID, GUIStyle style, GUILayoutHint[] hints)
        {
            LayoutCache cache = SelectCache(windowID, true);
            if (IsLayoutEvent)
            {
                GUILayoutContainer top = new GUILayoutContainer();
                top.style = style;
                top.windowID = windowID;
                if (hints != null)
                    top.ApplyHints(hints);
                current.topLevel = cache.topLevel = top;
                current.groupStack.Clear();
                current.groupStack.Push(top);
                current.windows = cache.windows = new GUILayoutContainer();
            }
            else
            {
                current.topLevel = cache.topLevel;
                current.groupStack = cache.groupStack;
                current.windows = cache.windows;
            }
        }

        internal static void Restore(LayoutCache saved)
        {
            current.topLevel = saved.topLevel;
            current.groupStack = saved.groupStack;
            current.windows = saved.windows;
        }

        internal static GUILayoutContainer CreateContainer(Type containerClass)
        {
            if (containerClass == typeof(GUILayoutContainer) || containerClass.IsSubclassOf(typeof(GUILayoutContainer)))
                return (GUILayoutContainer)Activator.CreateInstance(containerClass);
            throw new ArgumentException("A layout container must be a GUILayoutContainer or derive from it.");
        }

        internal static GUILayoutContainer OpenContainer(GUIStyle style, GUILayoutHint[] hints, Type containerClass)
        {
            GUILayoutContainer container;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                container = CreateContainer(containerClass);
                container.style = style;
                if (hints != null)
                    container.ApplyHints(hints);
                current.topLevel.AddItem(container);
            }
            else
            {
                container = current.topLevel.NextItem() as GUILayoutContainer;
                if (container == null)
                    throw new ArgumentException("GUI Error: the GUI code opened other containers than in the layout event when doing " + type);
                container.ResetCursor();
            }
            current.groupStack.Push(container);
            current.topLevel = container;
            return container;
        }

        internal static void CloseContainer()
        {
            current.groupStack.Pop();
            current.topLevel = current.groupStack.Peek();
        }

        // Areas live beside the top level, in the cache's window list.
        internal static GUILayoutContainer OpenAreaContainer(GUIStyle style, Type containerClass)
        {
            GUILayoutContainer container;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                container = CreateContainer(containerClass);
                container.style = style;
                current.windows.AddItem(container);
            }
            else
            {
                container = current.windows.NextItem() as GUILayoutContainer;
                if (container == null)
                    throw new ArgumentException("GUI Error: the GUI code opened other areas than in the layout event when doing " + type);
                container.ResetCursor();
            }
            current.groupStack.Push(container);
            current.topLevel = container;
            return container;
        }

        public static GUILayoutContainer topContainer
        {
            get { return current.topLevel; }
        }

        public static Rect ReserveSizedRect(float width, float height)
        {
            return ReserveSizedRect(width, width, height, height, GUIStyle.none, null);
        }

        public static Rect ReserveSizedRect(float width, float height, GUIStyle style)
        {
            return ReserveSizedRect(width, width, height, height, style, null);
        }

        public static Rect ReserveSizedRect(float width, float height, params GUILayoutHint[] hints)
        {
            return ReserveSizedRect(width, width, height, height, GUIStyle.none, hints);
        }

        public static Rect ReserveSizedRect(float width, float height, GUIStyle style, params GUILayoutHint[] hints)
        {
            return ReserveSizedRect(width, width, height, height, style, hints);
        }

        public static Rect ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, null);
        }

        public static Rect ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, style, null);
        }

        public static Rect ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight, params GUILayoutHint[] hints)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, hints);
        }

        public static Rect ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, params GUILayoutHint[] hints)
        {
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                current.topLevel.AddItem(new GUILayoutItem(minWidth, maxWidth, minHeight, maxHeight, style, hints));
                return dummyRect;
            }
            if (type == EventType.Used)
                return dummyRect;
            return current.topLevel.NextItem().rect;
        }

        public static Rect ReserveRect(GUIContent content, GUIStyle style)
        {
            return ReserveContentRect(content, style, null);
        }

        public static Rect ReserveRect(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            return ReserveContentRect(content, style, hints);
        }

        // A request sized by the style's measure of the content; wrapped
        // text gets its height from the width it is placed at.
        static Rect ReserveContentRect(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUIUtility.RequireGUIPass();
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                if (style.isHeightDependantOnWidth)
                {
                    current.topLevel.AddItem(new GUILayoutWrapItem(style, content, hints));
                }
                else
                {
                    Vector2 size = style.CalcSize(content);
                    current.topLevel.AddItem(new GUILayoutItem(size.x, size.x, size.y, size.y, style, hints));
                }
                return dummyRect;
            }
            if (type == EventType.Used)
                return dummyRect;
            return current.topLevel.NextItem().rect;
        }

        public static Rect ReserveAspectRect(float aspect) { return ReserveAspectRect(aspect, GUIStyle.none, null); }
        public static Rect ReserveAspectRect(float aspect, GUIStyle style) { return ReserveAspectRect(aspect, style, null); }
        public static Rect ReserveAspectRect(float aspect, params GUILayoutHint[] hints) { return ReserveAspectRect(aspect, GUIStyle.none, hints); }

        // A request as high as its placed width over the aspect; the style
        // never changes the result.
        public static Rect ReserveAspectRect(float aspect, GUIStyle style, params GUILayoutHint[] hints)
        {
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                current.topLevel.AddItem(new GUILayoutAspectItem(aspect, hints));
                return dummyRect;
            }
            if (type == EventType.Used)
                return dummyRect;
            return current.topLevel.NextItem().rect;
        }

        // A grid of equal cells for the contents, columns across.
        internal static Rect ReserveGridRect(GUIContent[] contents, int columns, GUIStyle style, GUILayoutHint[] hints)
        {
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                current.topLevel.AddItem(new GUILayoutGridItem(contents, columns, style, hints));
                return new Rect(0, 0, 0, 0);
            }
            if (type == EventType.Used)
                return dummyRect;
            return current.topLevel.NextItem().rect;
        }

        public static Rect LastRect()
        {
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
                return dummyRect;
            return current.topLevel.LastItemRect();
        }

        // An owner's pass: the top level gets at most the screen.
        internal static void RunLayout()
        {
            GUILayoutContainer top = current.topLevel;
            if (top.windowID == -1)
            {
                top.MeasureWidth();
                top.PlaceHorizontal(0, Mathf.Min(Screen.width, top.maxWidth));
                top.MeasureHeight();
                top.PlaceVertical(0, Mathf.Min(Screen.height, top.maxHeight));
                LayoutWindowContainers(current.windows);
                return;
            }
            LayoutOneContainer(top);
            LayoutWindowContainers(current.windows);
        }

        internal static void RunLayoutFullScreen()
        {
            GUILayoutContainer top = current.topLevel;
            top.MeasureWidth();
            top.PlaceHorizontal(0, Screen.width);
            top.MeasureHeight();
            top.PlaceVertical(0, Screen.height);
            LayoutWindowContainers(current.windows);
        }

        internal static float RunLayoutWithWidth(float width)
        {
            GUILayoutContainer top = current.topLevel;
            if (top == null)
                return 0;
            if (top.windowID != -1)
            {
                LayoutOneContainer(top);
                return 0;
            }
            top.MeasureWidth();
            top.PlaceHorizontal(0, width);
            top.MeasureHeight();
            top.PlaceVertical(0, Mathf.Min(Screen.height, top.maxHeight));
            float height = top.minHeight;
            LayoutWindowContainers(current.windows);
            return height;
        }

        internal static void LayoutWindowContainers(GUILayoutContainer container)
        {
            foreach (GUILayoutItem item in container.items)
                LayoutOneContainer((GUILayoutContainer)item);
        }

        // An area keeps the sizes it was opened with; a window takes the size
        // its layout allows.
        internal static void LayoutOneContainer(GUILayoutContainer container)
        {
            if (container.isWindow)
            {
                container.MeasureWidth();
                Rect r = Internal_GetWindowRect(container.windowID);
                container.PlaceHorizontal(r.x, Mathf.Clamp(r.width, container.minWidth, container.maxWidth));
                container.MeasureHeight();
                container.PlaceVertical(r.y, Mathf.Clamp(r.height, container.minHeight, container.maxHeight));
                Internal_MoveWindow(container.windowID, container.rect);
                return;
            }
            float rememberedMin = container.minWidth;
            float rememberedMax = container.maxWidth;
            container.MeasureWidth();
            container.PlaceHorizontal(container.rect.x, Mathf.Clamp(container.maxWidth, rememberedMin, rememberedMax));
            rememberedMin = container.minHeight;
            rememberedMax = container.maxHeight;
            container.MeasureHeight();
            container.PlaceVertical(container.rect.y, Mathf.Clamp(container.maxHeight, rememberedMin, rememberedMax));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect Internal_GetWindowRect(int windowID);

        static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect GetWindowsBounds();
    }
}
