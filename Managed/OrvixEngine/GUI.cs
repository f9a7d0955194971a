using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The immediate-mode GUI's per-OnGUI state: colours, flags, depth and
    // named controls, kept in the native GUI state.
    public partial class GUI
    {
        static readonly int toggleHint = "Toggle".GetHashCode();
        static readonly int panelHint = "Panel".GetHashCode();
        static readonly int groupHint = "BeginGroup".GetHashCode();
        static readonly int sliderHint = "Slider".GetHashCode();

        // A page step of a held slider track: when it next steps, and to which
        // side (0 none, -1 before the thumb, 1 after it). Apart from the
        // scrollbar end buttons' own repeat time, so one never delays the other.
        internal static DateTime nextPageStepTime = DateTime.Now;
        internal static int pageStepSide;
        // When a held scrollbar end button next steps.
        internal static DateTime nextRepeatStepTime = DateTime.Now;

        public static float Slide(Rect position, float value, float size, float startValue, float endValue,
                                  GUIStyle sliderStyle, GUIStyle thumbStyle, bool horizontal, int id)
        {
            GUIUtility.RequireGUIPass();
            return new SliderHandler(position, value, size, startValue, endValue, sliderStyle, thumbStyle, horizontal, id).Handle();
        }

        public static float SlideHorizontal(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slide(position, value, 0, leftValue, rightValue, slider, thumb, true,
                GUIUtility.GetControlID(sliderHint, FocusType.Native, position));
        }

        public static float SlideVertical(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slide(position, value, 0, topValue, bottomValue, slider, thumb, false,
                GUIUtility.GetControlID(sliderHint, FocusType.Native, position));
        }

        // The player has no editor windows to repaint; page scrolling is on.
        internal static extern bool usePageScrollbars
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        // A background panel; it takes its control ID in every event. Styles
        // are drawn once style drawing exists.
        public static void Panel(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.GetControlID(panelHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static void Panel(Rect position, string text) { Panel(position, GUIContent.TempText(text), s_Skin.boxStyle); }
        public static void Panel(Rect position, Texture image) { Panel(position, GUIContent.TempImage(image), s_Skin.boxStyle); }
        public static void Panel(Rect position, GUIContent content) { Panel(position, content, s_Skin.boxStyle); }
        public static void Panel(Rect position, string text, GUIStyle style) { Panel(position, GUIContent.TempText(text), style); }
        public static void Panel(Rect position, Texture image, GUIStyle style) { Panel(position, GUIContent.TempImage(image), style); }

        // Everything until CloseGroup is placed from the group's corner and
        // cut at its edges.
        public static void OpenGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.GetControlID(groupHint, FocusType.Passive);
            if (!ReferenceEquals(content, GUIContent.none) || !ReferenceEquals(style, GUIStyle.none))
            {
                Event e = Event.current;
                if (e.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(e.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void OpenGroup(Rect position) { OpenGroup(position, GUIContent.none, GUIStyle.none); }
        public static void OpenGroup(Rect position, string text) { OpenGroup(position, GUIContent.TempText(text), GUIStyle.none); }
        public static void OpenGroup(Rect position, Texture image) { OpenGroup(position, GUIContent.TempImage(image), GUIStyle.none); }
        public static void OpenGroup(Rect position, GUIContent content) { OpenGroup(position, content, GUIStyle.none); }
        public static void OpenGroup(Rect position, GUIStyle style) { OpenGroup(position, GUIContent.none, style); }
        public static void OpenGroup(Rect position, string text, GUIStyle style) { OpenGroup(position, GUIContent.TempText(text), style); }
        public static void OpenGroup(Rect position, Texture image, GUIStyle style) { OpenGroup(position, GUIContent.TempImage(image), style); }

        public static void CloseGroup()
        {
            GUIClip.Pop();
        }

        public static void OpenClip(Rect position)
        {
            GUIUtility.RequireGUIPass();
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void CloseClip()
        {
            GUIClip.Pop();
        }

        // The full forms of the native controls; the short forms that pick
        // the active skin's styles come with the skins' activation.
        public static void Label(Rect position, string text) { Label(position, GUIContent.TempText(text), s_Skin.labelStyle); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.TempImage(image), s_Skin.labelStyle); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, s_Skin.labelStyle); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.TempText(text), style); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.TempImage(image), style); }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            DoLabel(position, content, style.m_Ptr);
        }

        static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.TempText(text), s_Skin.buttonStyle); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.TempImage(image), s_Skin.buttonStyle); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, s_Skin.buttonStyle); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.TempText(text), style); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.TempImage(image), style); }

        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            return DoButton(position, content, style.m_Ptr);
        }

        static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.TempText(text), s_Skin.toggleStyle); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.TempImage(image), s_Skin.toggleStyle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, s_Skin.toggleStyle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.TempText(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.TempImage(image), style); }

        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            return DoToggle(position, GUIUtility.GetControlID(toggleHint, FocusType.Native, position), value, content, style.m_Ptr);
        }

        public static bool Toggle(Rect position, int id, bool value, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            return DoToggle(position, id, value, content, style.m_Ptr);
        }

        static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        static GUISkin s_Skin;
        static Rect s_TooltipArea;

        // The skin the short forms draw with; null or a destroyed skin
        // selects the built-in one.
        public static GUISkin activeSkin
        {
            get
            {
                GUIUtility.RequireGUIPass();
                return s_Skin;
            }
            set
            {
                GUIUtility.RequireGUIPass();
                if (!value)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                value.MakeActive();
            }
        }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_color(ref Color value);

        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_backgroundColor(ref Color value);

        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_contentColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_contentColor(ref Color value);

        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Lower depths are in front: they get input first and are drawn last.
        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Never null: no tooltip reads as the empty string.
        public static string tooltip
        {
            get
            {
                string text = Internal_GetTooltip();
                return text != null ? text : "";
            }
            set { Internal_SetTooltip(value); }
        }

        public static string mouseTooltip
        {
            get { return Internal_GetMouseTooltip(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetTooltip(string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetMouseTooltip();

        // Kept for scripts that track where their tooltip shows; nothing here reads it.
        public static Rect tooltipArea
        {
            get { return s_TooltipArea; }
            set { s_TooltipArea = value; }
        }

        public static Matrix4x4 guiMatrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        public delegate void WindowFunction(int id);

        // A window for this event, kept by the native side under its ID; its
        // function draws the contents. Returns where the window is now (it
        // may have been dragged).
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return Window(id, clientRect, func, GUIContent.TempText(text), s_Skin.windowStyle); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image) { return Window(id, clientRect, func, GUIContent.TempImage(image), s_Skin.windowStyle); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return Window(id, clientRect, func, content, s_Skin.windowStyle); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return Window(id, clientRect, func, GUIContent.TempText(text), style); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style) { return Window(id, clientRect, func, GUIContent.TempImage(image), style); }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            return DoWindow(id, clientRect, func, title, style, GUISkin.currentSkin, true);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text) { return ModalWindow(id, clientRect, func, GUIContent.TempText(text), s_Skin.windowStyle); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image) { return ModalWindow(id, clientRect, func, GUIContent.TempImage(image), s_Skin.windowStyle); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content) { return ModalWindow(id, clientRect, func, content, s_Skin.windowStyle); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return ModalWindow(id, clientRect, func, GUIContent.TempText(text), style); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style) { return ModalWindow(id, clientRect, func, GUIContent.TempImage(image), style); }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            return DoModalWindow(id, clientRect, func, content, style, GUISkin.currentSkin);
        }

        static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);

        static Rect DoModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin);

        // Inside a window function: dragging in the rect (window coordinates) moves the window.
        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }

        public static void DragWindow()
        {
            DragWindow(new Rect(0, 0, 10000, 10000));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DragWindow(ref Rect position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BeginWindows();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_EndWindows();

        // Runs the windows from inside an OnGUI; the caller's layout state survives.
        internal static void OpenWindows(int skinMode, int editorWindowInstanceID)
        {
            GUILayoutUtility.LayoutCache saved = new GUILayoutUtility.LayoutCache(GUILayoutUtility.current);
            Matrix4x4 matrix = guiMatrix;
            Internal_BeginWindows();
            guiMatrix = matrix;
            GUILayoutUtility.Restore(saved);
        }

        internal static void CloseWindows()
        {
            GUILayoutUtility.LayoutCache saved = new GUILayoutUtility.LayoutCache(GUILayoutUtility.current);
            Internal_EndWindows();
            GUILayoutUtility.Restore(saved);
        }

        // Called by the native side to run one window's function.
        static void CallWindowDelegate(WindowFunction func, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style)
        {
            GUILayoutUtility.SelectCache(id, true);
            // The window runs after its declaring OnGUI may have changed the
            // skin: its short-form controls draw with the skin it was declared with.
            GUISkin savedSkin = activeSkin;
            if (Event.current.type == EventType.Layout)
            {
                GUILayoutHint[] hints = forceRect != 0
                    ? new GUILayoutHint[] { GUIAutoLayout.FixedWidth(width), GUIAutoLayout.FixedHeight(height) }
                    : null;
                GUILayoutUtility.BeginWindowPass(id, style, hints);
            }
            activeSkin = skin;
            try
            {
                func(id);
                if (Event.current.type == EventType.Layout)
                    GUILayoutUtility.RunLayout();
            }
            finally
            {
                activeSkin = savedSkin;
            }
        }
    }
}
