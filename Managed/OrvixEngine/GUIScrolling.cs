using System;
using System.Collections.Generic;

namespace OrvixEngine
{
    // Hold buttons, sliders and scrollbars with their stepping end buttons,
    // and scroll views built on the scrollbars.
    public partial class GUI
    {
        static readonly int holdButtonHint = "HoldButton".GetHashCode();
        static readonly int scrollAreaHint = "ScrollArea".GetHashCode();

        // Names of the single-style scrollbar forms' part styles: the style's
        // own name plus these.
        const string kThumbSuffix = "thumb";
        const string kLeftButtonSuffix = "leftbutton";
        const string kRightButtonSuffix = "rightbutton";
        const string kUpButtonSuffix = "upbutton";
        const string kDownButtonSuffix = "downbutton";

        const int kFirstRepeatMilliseconds = 250;
        const int kRepeatMilliseconds = 30;
        const float kWheelStep = 20;

        internal static int scrollButtonStep = 10;
        // The scrollbar whose end button is repeating; 0 for none.
        internal static int repeatScrollerID;

        static Stack<ScrollAreaState> scrollAreaStates = new Stack<ScrollAreaState>();

        public static float SlideHorizontal(Rect position, float value, float leftValue, float rightValue)
        {
            return SlideHorizontal(position, value, leftValue, rightValue, s_Skin.horizontalSliderStyle,
                                   s_Skin.horizontalSliderThumbStyle);
        }

        public static float SlideVertical(Rect position, float value, float topValue, float bottomValue)
        {
            return SlideVertical(position, value, topValue, bottomValue, s_Skin.verticalSliderStyle,
                                 s_Skin.verticalSliderThumbStyle);
        }

        // --- Hold buttons -------------------------------------------------------------------

        public static bool HoldButton(Rect position, string text) { return DoHoldButton(position, GUIContent.TempText(text), s_Skin.buttonStyle, FocusType.Native); }
        public static bool HoldButton(Rect position, Texture image) { return DoHoldButton(position, GUIContent.TempImage(image), s_Skin.buttonStyle, FocusType.Native); }
        public static bool HoldButton(Rect position, GUIContent content) { return DoHoldButton(position, content, s_Skin.buttonStyle, FocusType.Native); }
        public static bool HoldButton(Rect position, string text, GUIStyle style) { return DoHoldButton(position, GUIContent.TempText(text), style, FocusType.Native); }
        public static bool HoldButton(Rect position, Texture image, GUIStyle style) { return DoHoldButton(position, GUIContent.TempImage(image), style, FocusType.Native); }
        public static bool HoldButton(Rect position, GUIContent content, GUIStyle style) { return DoHoldButton(position, content, style, FocusType.Native); }

        // True for as long as it is held: once per repaint while the pointer
        // stays over it, and once more on a release inside.
        static bool DoHoldButton(Rect position, GUIContent content, GUIStyle style, FocusType focus)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.GetControlID(holdButtonHint, focus, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return position.Contains(e.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(e.mousePosition);
                default:
                    return false;
            }
        }

        // --- Scrollbars ---------------------------------------------------------------------

        public static float ScrollbarHorizontal(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return DoScrollbar(position, value, size, leftValue, rightValue, s_Skin.horizontalScrollbarStyle,
                               s_Skin.horizontalScrollbarThumbStyle, s_Skin.horizontalScrollbarLeftButtonStyle,
                               s_Skin.horizontalScrollbarRightButtonStyle, true);
        }

        public static float ScrollbarHorizontal(Rect position, float value, float size, float leftValue, float rightValue,
                                                GUIStyle style)
        {
            return DoScrollbar(position, value, size, leftValue, rightValue, style, s_Skin.GetStyleByName(style.name + kThumbSuffix),
                               s_Skin.GetStyleByName(style.name + kLeftButtonSuffix),
                               s_Skin.GetStyleByName(style.name + kRightButtonSuffix), true);
        }

        public static float ScrollbarVertical(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return DoScrollbar(position, value, size, topValue, bottomValue, s_Skin.verticalScrollbarStyle,
                               s_Skin.verticalScrollbarThumbStyle, s_Skin.verticalScrollbarUpButtonStyle,
                               s_Skin.verticalScrollbarDownButtonStyle, false);
        }

        public static float ScrollbarVertical(Rect position, float value, float size, float topValue, float bottomValue,
                                              GUIStyle style)
        {
            return DoScrollbar(position, value, size, topValue, bottomValue, style, s_Skin.GetStyleByName(style.name + kThumbSuffix),
                               s_Skin.GetStyleByName(style.name + kUpButtonSuffix),
                               s_Skin.GetStyleByName(style.name + kDownButtonSuffix), false);
        }

        // Steps at once when first held, again after 250 ms, then every 30 ms
        // while repaints keep coming.
        internal static bool ScrollbarEndButton(int scrollerID, Rect position, GUIStyle style)
        {
            if (!DoHoldButton(position, GUIContent.none, style, FocusType.Passive))
                return false;
            bool firstPress = repeatScrollerID != scrollerID;
            repeatScrollerID = scrollerID;
            bool step;
            if (firstPress)
            {
                step = true;
                nextRepeatStepTime = LocalClock.now.AddMilliseconds(kFirstRepeatMilliseconds);
            }
            else
            {
                step = LocalClock.now >= nextRepeatStepTime;
                if (step)
                    nextRepeatStepTime = LocalClock.now.AddMilliseconds(kRepeatMilliseconds);
            }
            if (Event.current.type == EventType.Repaint)
                InternalRepaintEditorWindow();
            return step;
        }

        internal static float DoScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                          GUIStyle slider, GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton,
                                          bool horizontal)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Passive, position);
            Rect area, lower, upper;
            if (horizontal)
            {
                area = new Rect(position.x + leftButton.fixedWidth, position.y,
                                position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                lower = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                upper = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
            }
            else
            {
                area = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                lower = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                upper = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
            }
            value = Slide(area, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float direction = leftValue < rightValue ? 1 : -1;
            if (ScrollbarEndButton(id, lower, leftButton))
                value -= scrollButtonStep * direction;
            if (ScrollbarEndButton(id, upper, rightButton))
                value += scrollButtonStep * direction;
            if (wasMouseUp && Event.current.type == EventType.Used)
                repeatScrollerID = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // --- Scroll views -------------------------------------------------------------------

        // One open scroll view's geometry and offset, kept per control ID.
        public class ScrollAreaState
        {
            public Rect outerRect;
            public Rect visibleArea;
            public Rect contentRect;
            public Vector2 scrollOffset;
            public bool pendingApply;

            public void RevealRect(Rect r)
            {
                RevealRectStep(r, float.PositiveInfinity);
            }

            public bool RevealRectStep(Rect r, float maxDistance)
            {
                Vector2 offset = CalcRevealOffset(r);
                float squared = offset.x * offset.x + offset.y * offset.y;
                if (squared < 0.0001f)
                    return false;
                if (maxDistance == 0)
                    return true;
                if (Math.Sqrt(squared) > maxDistance)
                    offset = offset.normalized * maxDistance;
                scrollOffset += offset;
                pendingApply = true;
                return true;
            }

            public Vector2 CalcRevealOffset(Rect r)
            {
                Rect view = new Rect(visibleArea.x + scrollOffset.x, visibleArea.y + scrollOffset.y, visibleArea.width,
                                     visibleArea.height);
                if (r.width > visibleArea.width)
                {
                    r.x += (r.width - visibleArea.width) / 2;
                    r.width = visibleArea.width;
                }
                if (r.height > visibleArea.height)
                {
                    r.y += (r.height - visibleArea.height) / 2;
                    r.height = visibleArea.height;
                }
                Vector2 offset = new Vector2(Edge(r.x, r.xMax, view.x, view.xMax), Edge(r.y, r.yMax, view.y, view.yMax));
                float extentWidth = Math.Max(contentRect.width, visibleArea.width);
                float extentHeight = Math.Max(contentRect.height, visibleArea.height);
                offset.x = Mathf.Clamp(offset.x, contentRect.x - scrollOffset.x,
                                       contentRect.x + extentWidth - visibleArea.width - scrollOffset.x);
                offset.y = Mathf.Clamp(offset.y, contentRect.y - scrollOffset.y,
                                       contentRect.y + extentHeight - visibleArea.height - scrollOffset.y);
                return offset;
            }

            // How far the view must move along one axis to show [low, high].
            static float Edge(float low, float high, float viewLow, float viewHigh)
            {
                if (high > viewHigh)
                    return high - viewHigh;
                if (low < viewLow)
                    return -(viewLow - low);
                return 0;
            }
        }

        public static Vector2 OpenScrollArea(Rect position, Vector2 scrollOffset, Rect contentRect)
        {
            return OpenScrollArea(position, scrollOffset, contentRect, false, false, s_Skin.horizontalScrollbarStyle,
                                  s_Skin.verticalScrollbarStyle, s_Skin.scrollAreaStyle);
        }

        public static Vector2 OpenScrollArea(Rect position, Vector2 scrollOffset, Rect contentRect,
                                             bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return OpenScrollArea(position, scrollOffset, contentRect, alwaysShowHorizontal, alwaysShowVertical,
                                  s_Skin.horizontalScrollbarStyle, s_Skin.verticalScrollbarStyle, s_Skin.scrollAreaStyle);
        }

        public static Vector2 OpenScrollArea(Rect position, Vector2 scrollOffset, Rect contentRect,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return OpenScrollArea(position, scrollOffset, contentRect, false, false, horizontalScrollbar,
                                  verticalScrollbar, s_Skin.scrollAreaStyle);
        }

        public static Vector2 OpenScrollArea(Rect position, Vector2 scrollOffset, Rect contentRect,
                                             bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return OpenScrollArea(position, scrollOffset, contentRect, alwaysShowHorizontal, alwaysShowVertical,
                                  horizontalScrollbar, verticalScrollbar, null);
        }

        // The three control IDs one scrollbar takes, for the events and bars
        // that do not run it.
        static void SkipScrollbarIDs()
        {
            GUIUtility.GetControlID(sliderHint, FocusType.Passive);
            GUIUtility.GetControlID(holdButtonHint, FocusType.Passive);
            GUIUtility.GetControlID(holdButtonHint, FocusType.Passive);
        }

        public static Vector2 OpenScrollArea(Rect position, Vector2 scrollOffset, Rect contentRect,
                                             bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                             GUIStyle background)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.GetControlID(scrollAreaHint, FocusType.Passive);
            ScrollAreaState state = (ScrollAreaState)GUIUtility.ObtainStateObject(typeof(ScrollAreaState), id);
            if (state.pendingApply)
            {
                scrollOffset = state.scrollOffset;
                state.pendingApply = false;
            }
            state.outerRect = position;
            state.scrollOffset = scrollOffset;
            state.contentRect = contentRect;
            state.visibleArea = new Rect(contentRect.x, contentRect.y, position.width, position.height);
            scrollAreaStates.Push(state);

            Rect screen = position;
            GUIStyle h = horizontalScrollbar, v = verticalScrollbar;
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                SkipScrollbarIDs();
                SkipScrollbarIDs();
            }
            else if (type != EventType.Used)
            {
                bool needHorizontal = alwaysShowHorizontal, needVertical = alwaysShowVertical;
                if (needHorizontal || contentRect.width > screen.width)
                {
                    state.visibleArea.height = position.height - h.fixedHeight + h.margin.top;
                    screen.height -= h.fixedHeight + h.margin.top;
                    needHorizontal = true;
                }
                if (needVertical || contentRect.height > screen.height)
                {
                    state.visibleArea.width = position.width - v.fixedWidth + v.margin.left;
                    screen.width -= v.fixedWidth + v.margin.left;
                    needVertical = true;
                    if (!needHorizontal && contentRect.width > screen.width)
                    {
                        state.visibleArea.height = position.height - h.fixedHeight + h.margin.top;
                        screen.height -= h.fixedHeight + h.margin.top;
                        needHorizontal = true;
                    }
                }
                if (type == EventType.Repaint && background != null && !ReferenceEquals(background, GUIStyle.none))
                    background.Draw(position, position.Contains(Event.current.mousePosition), false,
                                    needHorizontal && needVertical, false);
                bool hasH = !ReferenceEquals(h, GUIStyle.none), hasV = !ReferenceEquals(v, GUIStyle.none);
                if (needHorizontal && hasH)
                    scrollOffset.x = ScrollbarHorizontal(new Rect(position.x, position.yMax - h.fixedHeight, screen.width,
                                                                  h.fixedHeight),
                                                         scrollOffset.x, screen.width, 0, contentRect.width, h);
                else
                {
                    SkipScrollbarIDs();
                    scrollOffset.x = hasH ? 0 : Mathf.Clamp(scrollOffset.x, 0, Math.Max(contentRect.width - position.width, 0));
                }
                if (needVertical && hasV)
                    scrollOffset.y = ScrollbarVertical(new Rect(screen.xMax + v.margin.left, screen.y, v.fixedWidth,
                                                                screen.height),
                                                       scrollOffset.y, screen.height, 0, contentRect.height, v);
                else
                {
                    SkipScrollbarIDs();
                    scrollOffset.y = hasV ? 0 : Mathf.Clamp(scrollOffset.y, 0, Math.Max(contentRect.height - position.height, 0));
                }
            }
            GUIClip.Push(screen, new Vector2(Mathf.Round(-scrollOffset.x - contentRect.x),
                                             Mathf.Round(-scrollOffset.y - contentRect.y)),
                         Vector2.zero, false);
            return scrollOffset;
        }

        public static void CloseScrollArea()
        {
            CloseScrollArea(true);
        }

        public static void CloseScrollArea(bool handleScrollWheel)
        {
            ScrollAreaState state = scrollAreaStates.Peek();
            GUIUtility.RequireGUIPass();
            GUIClip.Pop();
            scrollAreaStates.Pop();
            Event e = Event.current;
            if (!handleScrollWheel || e.type != EventType.ScrollWheel || !state.outerRect.Contains(e.mousePosition))
                return;
            state.scrollOffset.x = Mathf.Clamp(state.scrollOffset.x + e.delta.x * kWheelStep, 0,
                                               state.contentRect.width - state.visibleArea.width);
            state.scrollOffset.y = Mathf.Clamp(state.scrollOffset.y + e.delta.y * kWheelStep, 0,
                                               state.contentRect.height - state.visibleArea.height);
            state.pendingApply = true;
            e.Use();
        }

        public static ScrollAreaState TopScrollArea()
        {
            return scrollAreaStates.Count > 0 ? scrollAreaStates.Peek() : null;
        }

        public static void RevealInScrollArea(Rect position)
        {
            if (scrollAreaStates.Count > 0)
                scrollAreaStates.Peek().RevealRect(position);
        }

        public static bool RevealInScrollAreaStep(Rect position, float maxDistance)
        {
            return scrollAreaStates.Count > 0 && scrollAreaStates.Peek().RevealRectStep(position, maxDistance);
        }
    }
}
