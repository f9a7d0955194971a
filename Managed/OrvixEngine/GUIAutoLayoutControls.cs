namespace OrvixEngine
{
    // The controls of GUI without a rectangle: each reserves one from
    // automatic layout (the dummy in the layout event, where the control
    // still runs so its control IDs line up across events) and draws there.
    public partial class GUIAutoLayout
    {
        public static void Label(Texture image, params GUILayoutHint[] hints) { Label(GUIContent.TempImage(image), GUI.activeSkin.labelStyle, hints); }
        public static void Label(Texture image, GUIStyle style, params GUILayoutHint[] hints) { Label(GUIContent.TempImage(image), style, hints); }
        public static void Label(string text, params GUILayoutHint[] hints) { Label(GUIContent.TempText(text), GUI.activeSkin.labelStyle, hints); }
        public static void Label(string text, GUIStyle style, params GUILayoutHint[] hints) { Label(GUIContent.TempText(text), style, hints); }
        public static void Label(GUIContent content, params GUILayoutHint[] hints) { Label(content, GUI.activeSkin.labelStyle, hints); }

        public static void Label(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            GUI.Label(rect, content, style);
        }

        public static void Panel(Texture image, params GUILayoutHint[] hints) { Panel(GUIContent.TempImage(image), GUI.activeSkin.boxStyle, hints); }
        public static void Panel(Texture image, GUIStyle style, params GUILayoutHint[] hints) { Panel(GUIContent.TempImage(image), style, hints); }
        public static void Panel(string text, params GUILayoutHint[] hints) { Panel(GUIContent.TempText(text), GUI.activeSkin.boxStyle, hints); }
        public static void Panel(string text, GUIStyle style, params GUILayoutHint[] hints) { Panel(GUIContent.TempText(text), style, hints); }
        public static void Panel(GUIContent content, params GUILayoutHint[] hints) { Panel(content, GUI.activeSkin.boxStyle, hints); }

        public static void Panel(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            GUI.Panel(rect, content, style);
        }

        public static bool Button(Texture image, params GUILayoutHint[] hints) { return Button(GUIContent.TempImage(image), GUI.activeSkin.buttonStyle, hints); }
        public static bool Button(Texture image, GUIStyle style, params GUILayoutHint[] hints) { return Button(GUIContent.TempImage(image), style, hints); }
        public static bool Button(string text, params GUILayoutHint[] hints) { return Button(GUIContent.TempText(text), GUI.activeSkin.buttonStyle, hints); }
        public static bool Button(string text, GUIStyle style, params GUILayoutHint[] hints) { return Button(GUIContent.TempText(text), style, hints); }
        public static bool Button(GUIContent content, params GUILayoutHint[] hints) { return Button(content, GUI.activeSkin.buttonStyle, hints); }

        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            return GUI.Button(rect, content, style);
        }

        public static bool HoldButton(Texture image, params GUILayoutHint[] hints) { return HoldButton(GUIContent.TempImage(image), GUI.activeSkin.buttonStyle, hints); }
        public static bool HoldButton(Texture image, GUIStyle style, params GUILayoutHint[] hints) { return HoldButton(GUIContent.TempImage(image), style, hints); }
        public static bool HoldButton(string text, params GUILayoutHint[] hints) { return HoldButton(GUIContent.TempText(text), GUI.activeSkin.buttonStyle, hints); }
        public static bool HoldButton(string text, GUIStyle style, params GUILayoutHint[] hints) { return HoldButton(GUIContent.TempText(text), style, hints); }
        public static bool HoldButton(GUIContent content, params GUILayoutHint[] hints) { return HoldButton(content, GUI.activeSkin.buttonStyle, hints); }

        public static bool HoldButton(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            return GUI.HoldButton(rect, content, style);
        }

        public static bool Toggle(bool value, Texture image, params GUILayoutHint[] hints) { return Toggle(value, GUIContent.TempImage(image), GUI.activeSkin.toggleStyle, hints); }
        public static bool Toggle(bool value, Texture image, GUIStyle style, params GUILayoutHint[] hints) { return Toggle(value, GUIContent.TempImage(image), style, hints); }
        public static bool Toggle(bool value, string text, params GUILayoutHint[] hints) { return Toggle(value, GUIContent.TempText(text), GUI.activeSkin.toggleStyle, hints); }
        public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutHint[] hints) { return Toggle(value, GUIContent.TempText(text), style, hints); }
        public static bool Toggle(bool value, GUIContent content, params GUILayoutHint[] hints) { return Toggle(value, content, GUI.activeSkin.toggleStyle, hints); }

        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            return GUI.Toggle(rect, value, content, style);
        }

        public static int ChoiceGrid(int selected, string[] texts, int columns, params GUILayoutHint[] hints) { return ChoiceGrid(selected, GUIContent.TempTexts(texts), columns, GUI.activeSkin.buttonStyle, hints); }
        public static int ChoiceGrid(int selected, Texture[] images, int columns, params GUILayoutHint[] hints) { return ChoiceGrid(selected, GUIContent.TempImages(images), columns, GUI.activeSkin.buttonStyle, hints); }
        public static int ChoiceGrid(int selected, GUIContent[] contents, int columns, params GUILayoutHint[] hints) { return ChoiceGrid(selected, contents, columns, GUI.activeSkin.buttonStyle, hints); }
        public static int ChoiceGrid(int selected, string[] texts, int columns, GUIStyle style, params GUILayoutHint[] hints) { return ChoiceGrid(selected, GUIContent.TempTexts(texts), columns, style, hints); }
        public static int ChoiceGrid(int selected, Texture[] images, int columns, GUIStyle style, params GUILayoutHint[] hints) { return ChoiceGrid(selected, GUIContent.TempImages(images), columns, style, hints); }

        public static int ChoiceGrid(int selected, GUIContent[] contents, int columns, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUIUtility.RequireGUIPass();
            Rect rect = GUILayoutUtility.ReserveGridRect(contents, columns, style, hints);
            return GUI.ChoiceGrid(rect, selected, contents, columns, style);
        }

        // --- Choice rows ------------------------------------------------------------------------

        public static int ChoiceRow(int selected, string[] texts, params GUILayoutHint[] hints) { return ChoiceRow(selected, GUIContent.TempTexts(texts), GUI.activeSkin.buttonStyle, hints); }
        public static int ChoiceRow(int selected, Texture[] images, params GUILayoutHint[] hints) { return ChoiceRow(selected, GUIContent.TempImages(images), GUI.activeSkin.buttonStyle, hints); }
        public static int ChoiceRow(int selected, GUIContent[] contents, params GUILayoutHint[] hints) { return ChoiceRow(selected, contents, GUI.activeSkin.buttonStyle, hints); }
        public static int ChoiceRow(int selected, string[] texts, GUIStyle style, params GUILayoutHint[] hints) { return ChoiceRow(selected, GUIContent.TempTexts(texts), style, hints); }
        public static int ChoiceRow(int selected, Texture[] images, GUIStyle style, params GUILayoutHint[] hints) { return ChoiceRow(selected, GUIContent.TempImages(images), style, hints); }

        // As wide as its widest content times the count, plus the margins
        // between its segments; the contents before the last two measure in
        // the first segment's style.
        public static int ChoiceRow(int selected, GUIContent[] contents, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUIUtility.RequireGUIPass();
            int n = contents.Length;
            GUIStyle first = style, middle = style, last = style;
            GUI.FindSegmentStyles(ref style, out first, out middle, out last, GUI.kFirstSegmentSuffix,
                                  GUI.kMiddleSegmentSuffix, GUI.kLastSegmentSuffix);
            if (n < 2)
                first = middle = last = style;
            float width = 0, height = 0;
            float spacing = first.margin.left;
            GUIStyle current = first, next = middle;
            for (int i = 0; i < n; ++i)
            {
                if (i == n - 2)
                {
                    current = next;
                    next = last;
                }
                if (i == n - 1)
                    current = last;
                Vector2 size = current.CalcSize(contents[i]);
                width = Mathf.Max(width, size.x);
                height = Mathf.Max(height, size.y);
                spacing += i == n - 1 ? current.margin.right : Mathf.Max(current.margin.right, next.margin.left);
            }
            float w = width * n + spacing;
            Rect rect = GUILayoutUtility.ReserveSizedRect(w, w, height, height, style, hints);
            return GUI.ChoiceRow(rect, selected, contents, style);
        }

        // --- Sliders and scrollbars -------------------------------------------------------------

        // Samples that only size the reserved rect in the bar's style.
        const string kHorizontalSample = "mmmm";
        const string kVerticalSliderSample = "mmmm";
        const string kVerticalScrollbarSample = "mmmm";

        public static float SlideHorizontal(float value, float leftValue, float rightValue, params GUILayoutHint[] hints)
        {
            return SlideHorizontal(value, leftValue, rightValue, GUI.activeSkin.horizontalSliderStyle,
                                   GUI.activeSkin.horizontalSliderThumbStyle, hints);
        }

        public static float SlideHorizontal(float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb,
                                            params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(GUIContent.TempText(kHorizontalSample), slider, hints);
            return GUI.SlideHorizontal(rect, value, leftValue, rightValue, slider, thumb);
        }

        public static float SlideVertical(float value, float topValue, float bottomValue, params GUILayoutHint[] hints)
        {
            return SlideVertical(value, topValue, bottomValue, GUI.activeSkin.verticalSliderStyle,
                                 GUI.activeSkin.verticalSliderThumbStyle, hints);
        }

        public static float SlideVertical(float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb,
                                          params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(GUIContent.TempText(kVerticalSliderSample), slider, hints);
            return GUI.SlideVertical(rect, value, topValue, bottomValue, slider, thumb);
        }

        public static float ScrollbarHorizontal(float value, float size, float leftValue, float rightValue, params GUILayoutHint[] hints)
        {
            return ScrollbarHorizontal(value, size, leftValue, rightValue, GUI.activeSkin.horizontalScrollbarStyle, hints);
        }

        public static float ScrollbarHorizontal(float value, float size, float leftValue, float rightValue, GUIStyle style,
                                                params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(GUIContent.TempText(kHorizontalSample), style, hints);
            return GUI.ScrollbarHorizontal(rect, value, size, leftValue, rightValue, style);
        }

        public static float ScrollbarVertical(float value, float size, float topValue, float bottomValue, params GUILayoutHint[] hints)
        {
            return ScrollbarVertical(value, size, topValue, bottomValue, GUI.activeSkin.verticalScrollbarStyle, hints);
        }

        public static float ScrollbarVertical(float value, float size, float topValue, float bottomValue, GUIStyle style,
                                              params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutUtility.ReserveRect(GUIContent.TempText(kVerticalScrollbarSample), style, hints);
            return GUI.ScrollbarVertical(rect, value, size, topValue, bottomValue, style);
        }

        // --- Text entry -------------------------------------------------------------------------

        public static string EditLine(string text, params GUILayoutHint[] hints) { return LayoutEditText(text, -1, false, GUI.activeSkin.textFieldStyle, hints); }
        public static string EditLine(string text, int maxLength, params GUILayoutHint[] hints) { return LayoutEditText(text, maxLength, false, GUI.activeSkin.textFieldStyle, hints); }
        public static string EditLine(string text, GUIStyle style, params GUILayoutHint[] hints) { return LayoutEditText(text, -1, false, style, hints); }
        // This form opens a multi-line keyboard, as the entry it lays out always has.
        public static string EditLine(string text, int maxLength, GUIStyle style, params GUILayoutHint[] hints) { return LayoutEditText(text, maxLength, true, style, hints); }

        public static string EditBlock(string text, params GUILayoutHint[] hints) { return LayoutEditText(text, -1, true, GUI.activeSkin.textAreaStyle, hints); }
        public static string EditBlock(string text, int maxLength, params GUILayoutHint[] hints) { return LayoutEditText(text, maxLength, true, GUI.activeSkin.textAreaStyle, hints); }
        public static string EditBlock(string text, GUIStyle style, params GUILayoutHint[] hints) { return LayoutEditText(text, -1, true, style, hints); }
        public static string EditBlock(string text, int maxLength, GUIStyle style, params GUILayoutHint[] hints) { return LayoutEditText(text, maxLength, true, style, hints); }

        public static string EditSecret(string text, char maskChar, params GUILayoutHint[] hints) { return EditSecret(text, maskChar, -1, GUI.activeSkin.textFieldStyle, hints); }
        public static string EditSecret(string text, char maskChar, int maxLength, params GUILayoutHint[] hints) { return EditSecret(text, maskChar, maxLength, GUI.activeSkin.textFieldStyle, hints); }
        public static string EditSecret(string text, char maskChar, GUIStyle style, params GUILayoutHint[] hints) { return EditSecret(text, maskChar, -1, style, hints); }

        // Always sized in the skin's text-field style, whatever style draws it.
        public static string EditSecret(string text, char maskChar, int maxLength, GUIStyle style, params GUILayoutHint[] hints)
        {
            string shown = GUI.MaskSecret(text, maskChar);
            Rect rect = GUILayoutUtility.ReserveRect(GUIContent.TempText(shown), GUI.activeSkin.textFieldStyle, hints);
            return GUI.EditSecret(rect, text, maskChar, maxLength, style);
        }

        // The text being composed counts for the focused entry's size.
        static string LayoutEditText(string text, int maxLength, bool multiline, GUIStyle style, GUILayoutHint[] hints)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            bool focused = GUIUtility.keyboardControl == id;
            GUIContent content = GUIContent.TempText(focused ? text + Input.compositionString : text);
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            if (focused)
                content = GUIContent.TempText(text);
            GUI.DoEditText(rect, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        // --- Scroll views -----------------------------------------------------------------------

        // A background style's bars are found by its name plus these.
        const string kVerticalBarSuffix = "VerticalScrollbar";
        const string kHorizontalBarSuffix = "HorizontalScrollbar";

        public static Vector2 OpenScrollArea(Vector2 scrollOffset, params GUILayoutHint[] hints)
        {
            GUISkin skin = GUI.activeSkin;
            return OpenScrollArea(scrollOffset, false, false, skin.horizontalScrollbarStyle, skin.verticalScrollbarStyle,
                                  skin.scrollAreaStyle, hints);
        }

        public static Vector2 OpenScrollArea(Vector2 scrollOffset, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             params GUILayoutHint[] hints)
        {
            GUISkin skin = GUI.activeSkin;
            return OpenScrollArea(scrollOffset, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbarStyle,
                                  skin.verticalScrollbarStyle, skin.scrollAreaStyle, hints);
        }

        public static Vector2 OpenScrollArea(Vector2 scrollOffset, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                             params GUILayoutHint[] hints)
        {
            return OpenScrollArea(scrollOffset, false, false, horizontalScrollbar, verticalScrollbar,
                                  GUI.activeSkin.scrollAreaStyle, hints);
        }

        public static Vector2 OpenScrollArea(Vector2 scrollOffset, GUIStyle style)
        {
            return OpenScrollArea(scrollOffset, style, null);
        }

        public static Vector2 OpenScrollArea(Vector2 scrollOffset, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUISkin skin = GUI.activeSkin;
            GUIStyle vertical = skin.FindStyleByName(style.name + kVerticalBarSuffix) ?? skin.verticalScrollbarStyle;
            GUIStyle horizontal = skin.FindStyleByName(style.name + kHorizontalBarSuffix) ?? skin.horizontalScrollbarStyle;
            return OpenScrollArea(scrollOffset, false, false, horizontal, vertical, style, hints);
        }

        public static Vector2 OpenScrollArea(Vector2 scrollOffset, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                             params GUILayoutHint[] hints)
        {
            return OpenScrollArea(scrollOffset, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                  verticalScrollbar, GUI.activeSkin.scrollAreaStyle, hints);
        }

        // The view takes what its parent gives it; its content is laid out
        // at the size it needs, which becomes the scroll view's content rect.
        public static Vector2 OpenScrollArea(Vector2 scrollOffset, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background,
                                             params GUILayoutHint[] hints)
        {
            GUIUtility.RequireGUIPass();
            GUILayoutScrollContainer container = (GUILayoutScrollContainer)GUILayoutUtility.OpenContainer(
                background, null, typeof(GUILayoutScrollContainer));
            if (Event.current.type == EventType.Layout)
            {
                container.resetOrigin = true;
                container.isVertical = true;
                container.stretchWidth = container.stretchHeight = 1;
                container.verticalBarStyle = verticalScrollbar;
                container.horizontalBarStyle = horizontalScrollbar;
                container.needsVerticalBar = alwaysShowVertical;
                container.needsHorizontalBar = alwaysShowHorizontal;
                container.ApplyHints(hints);
            }
            return GUI.OpenScrollArea(container.rect, scrollOffset, new Rect(0, 0, container.viewWidth, container.viewHeight),
                                      alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                      background);
        }

        public static void CloseScrollArea()
        {
            CloseScrollArea(true);
        }

        public static void CloseScrollArea(bool handleScrollWheel)
        {
            GUILayoutUtility.CloseContainer();
            GUI.CloseScrollArea(handleScrollWheel);
        }

        public class LayoutScrollAreaBlock : ScopeBlock
        {
            public Vector2 scrollOffset { get; set; }
            public bool wheelEnabled { get; set; }

            public LayoutScrollAreaBlock(Vector2 scrollOffset, params GUILayoutHint[] hints)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(scrollOffset, hints);
            }

            public LayoutScrollAreaBlock(Vector2 scrollOffset, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                         params GUILayoutHint[] hints)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(scrollOffset, alwaysShowHorizontal, alwaysShowVertical, hints);
            }

            public LayoutScrollAreaBlock(Vector2 scrollOffset, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                         params GUILayoutHint[] hints)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(scrollOffset, horizontalScrollbar, verticalScrollbar, hints);
            }

            public LayoutScrollAreaBlock(Vector2 scrollOffset, GUIStyle style, params GUILayoutHint[] hints)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(scrollOffset, style, hints);
            }

            public LayoutScrollAreaBlock(Vector2 scrollOffset, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                         GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, params GUILayoutHint[] hints)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(scrollOffset, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                                   verticalScrollbar, hints);
            }

            public LayoutScrollAreaBlock(Vector2 scrollOffset, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                         GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background,
                                         params GUILayoutHint[] hints)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(scrollOffset, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                                   verticalScrollbar, background, hints);
            }

            protected override void CloseBlock() { CloseScrollArea(wheelEnabled); }
        }

        // --- Windows ----------------------------------------------------------------------------

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, params GUILayoutHint[] hints) { return Window(id, screenRect, func, GUIContent.TempText(text), GUI.activeSkin.windowStyle, hints); }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, params GUILayoutHint[] hints) { return Window(id, screenRect, func, GUIContent.TempImage(image), GUI.activeSkin.windowStyle, hints); }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, params GUILayoutHint[] hints) { return Window(id, screenRect, func, content, GUI.activeSkin.windowStyle, hints); }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, GUIStyle style, params GUILayoutHint[] hints) { return Window(id, screenRect, func, GUIContent.TempText(text), style, hints); }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, GUIStyle style, params GUILayoutHint[] hints) { return Window(id, screenRect, func, GUIContent.TempImage(image), style, hints); }

        // A window sized by its contents within the hints.
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, GUIStyle style,
                                  params GUILayoutHint[] hints)
        {
            GUIUtility.RequireGUIPass();
            GUILayoutWindowBinding binding = new GUILayoutWindowBinding(func, screenRect, content, hints, style);
            return GUI.Window(id, screenRect, binding.Run, content, style);
        }
    }
}

namespace OrvixEngine
{
    // What a layout window's function needs between its declaration and
    // the window manager's call: the window's own container is set up from
    // it on the layout event.
    internal sealed class GUILayoutWindowBinding
    {
        public GUI.WindowFunction function;
        public GUILayoutHint[] hints;
        public GUIStyle style;
        public Rect screenRect;

        public GUILayoutWindowBinding(GUI.WindowFunction function, Rect screenRect, GUIContent content,
                                      GUILayoutHint[] hints, GUIStyle style)
        {
            this.function = function;
            this.screenRect = screenRect;
            this.hints = hints;
            this.style = style;
        }

        public void Run(int windowID)
        {
            GUILayoutContainer top = GUILayoutUtility.topContainer;
            if (Event.current.type == EventType.Layout)
            {
                top.resetOrigin = true;
                top.rect = screenRect;
                if (hints != null)
                    top.ApplyHints(hints);
                top.isWindow = true;
                top.windowID = windowID;
                top.style = style;
            }
            else
            {
                top.ResetCursor();
            }
            function(windowID);
        }
    }
}
