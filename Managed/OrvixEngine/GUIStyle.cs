using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3
    }

    public enum TextAnchor
    {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8
    }

    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1
    }

    public enum FontStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3
    }

    // The look of a style in one state. Standalone states own their native
    // record; a style's states point into the style's record, keep the style
    // alive and never free it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr nativePtr;
        readonly GUIStyle ownerStyle;
        Texture2D backgroundRef;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle owner, IntPtr source)
        {
            ownerStyle = owner;
            nativePtr = source;
            backgroundRef = GetBackgroundInternal();
        }

        ~GUIStyleState()
        {
            if (ownerStyle == null)
                Cleanup();
        }

        public Texture2D background
        {
            get { return GetBackgroundInternal(); }
            set
            {
                SetBackgroundInternal(value);
                backgroundRef = value;
            }
        }

        public Color textColor
        {
            get
            {
                Color value;
                INTERNAL_get_textColor(out value);
                return value;
            }
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBackgroundInternal(Texture2D tex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetBackgroundInternal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_textColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_textColor(ref Color value);
    }

    // Four integer edges. Standalone offsets own their native record; a
    // style's offsets point into the style's record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr nativePtr;
        readonly object ownerStyle;

        public RectOffset()
        {
            Init();
        }

        internal RectOffset(object owner, IntPtr source)
        {
            ownerStyle = owner;
            nativePtr = source;
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        ~RectOffset()
        {
            if (ownerStyle == null)
                Cleanup();
        }

        public extern int left
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int right
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int top
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int horizontal
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int vertical
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Rect Add(Rect rect)
        {
            return INTERNAL_CALL_Add(this, ref rect);
        }

        public Rect Remove(Rect rect)
        {
            return INTERNAL_CALL_Remove(this, ref rect);
        }

        public override string ToString()
        {
            return String.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", new object[] { left, right, top, bottom });
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);
    }

    // The looks of a control: one native style record that this object owns.
    // What a style draw hands the native style; flags are 1 or 0.
    [StructLayout(LayoutKind.Sequential)]
    struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }

    [StructLayout(LayoutKind.Sequential)]
    struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        public int drawSelectionAsComposition;
    }

    [StructLayout(LayoutKind.Sequential)]
    public class GUIStyle
    {
        internal IntPtr m_Ptr;
        GUIStyleState m_Normal;
        GUIStyleState m_Hover;
        GUIStyleState m_Active;
        GUIStyleState m_Focused;
        GUIStyleState m_OnNormal;
        GUIStyleState m_OnHover;
        GUIStyleState m_OnActive;
        GUIStyleState m_OnFocused;
        RectOffset m_Border;
        RectOffset m_Padding;
        RectOffset m_Margin;
        RectOffset m_Overflow;
        Font m_FontInternal;

        internal static bool showKeyboardFocus = true;
        static GUIStyle s_None;

        public GUIStyle()
        {
            Init();
        }

        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // Called by the engine after it replaced the native record's values.
        internal void InternalOnAfterDeserialize()
        {
            m_FontInternal = GetFontInternal();
            m_Normal = new GUIStyleState(this, GetStyleStatePtr(0));
            m_Hover = new GUIStyleState(this, GetStyleStatePtr(1));
            m_Active = new GUIStyleState(this, GetStyleStatePtr(2));
            m_Focused = new GUIStyleState(this, GetStyleStatePtr(3));
            m_OnNormal = new GUIStyleState(this, GetStyleStatePtr(4));
            m_OnHover = new GUIStyleState(this, GetStyleStatePtr(5));
            m_OnActive = new GUIStyleState(this, GetStyleStatePtr(6));
            m_OnFocused = new GUIStyleState(this, GetStyleStatePtr(7));
        }

        GUIStyleState State(ref GUIStyleState cached, int index)
        {
            if (cached == null)
                cached = new GUIStyleState(this, GetStyleStatePtr(index));
            return cached;
        }

        RectOffset Offset(ref RectOffset cached, int index)
        {
            if (cached == null)
                cached = new RectOffset(this, GetRectOffsetPtr(index));
            return cached;
        }

        public GUIStyleState normal { get { return State(ref m_Normal, 0); } set { AssignStyleState(0, value.nativePtr); } }
        public GUIStyleState hover { get { return State(ref m_Hover, 1); } set { AssignStyleState(1, value.nativePtr); } }
        public GUIStyleState active { get { return State(ref m_Active, 2); } set { AssignStyleState(2, value.nativePtr); } }
        public GUIStyleState focused { get { return State(ref m_Focused, 3); } set { AssignStyleState(3, value.nativePtr); } }
        public GUIStyleState onNormal { get { return State(ref m_OnNormal, 4); } set { AssignStyleState(4, value.nativePtr); } }
        public GUIStyleState onHover { get { return State(ref m_OnHover, 5); } set { AssignStyleState(5, value.nativePtr); } }
        public GUIStyleState onActive { get { return State(ref m_OnActive, 6); } set { AssignStyleState(6, value.nativePtr); } }
        public GUIStyleState onFocused { get { return State(ref m_OnFocused, 7); } set { AssignStyleState(7, value.nativePtr); } }

        public RectOffset border { get { return Offset(ref m_Border, 0); } set { AssignRectOffset(0, value.nativePtr); } }
        public RectOffset margin { get { return Offset(ref m_Margin, 1); } set { AssignRectOffset(1, value.nativePtr); } }
        public RectOffset padding { get { return Offset(ref m_Padding, 2); } set { AssignRectOffset(2, value.nativePtr); } }
        public RectOffset overflow { get { return Offset(ref m_Overflow, 3); } set { AssignRectOffset(3, value.nativePtr); } }

        public Font font
        {
            get { return GetFontInternal(); }
            set
            {
                SetFontInternal(value);
                m_FontInternal = value;
            }
        }

        public Vector2 contentOffset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_contentOffset(out value);
                return value;
            }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        internal Vector2 Internal_clipOffset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_Internal_clipOffset(out value);
                return value;
            }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        public Vector2 clipOffset
        {
            get { return Internal_clipOffset; }
            set { Internal_clipOffset = value; }
        }

        public bool isHeightDependantOnWidth
        {
            get { return fixedHeight == 0 && wordWrap && imagePosition != ImagePosition.ImageOnly; }
        }

        // The current skin's style of that name; the error style, with an
        // error logged, while no live skin is current.
        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.currentSkin == null)
            {
                Debug.LogError("Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to OnGUI");
                return GUISkin.errorStyle;
            }
            return GUISkin.currentSkin.GetStyleByName(str);
        }

        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public override string ToString()
        {
            return String.Format("GUIStyle '{0}'", name);
        }

        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content, out size);
            return size;
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content, width);
        }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        // --- Drawing ---------------------------------------------------------------------

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, GUIContent.TempText(text), isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, GUIContent.TempImage(image), isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, content, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("Style.Draw may not be called with GUIContent that is null.");
                return;
            }
            Internal_Draw2(m_Ptr, position, content, controlID, on);
        }

        public void DrawPrefixLabel(Rect position, GUIContent content, int controlID)
        {
            if (content == null)
            {
                Debug.LogError("Style.DrawPrefixLabel may not be called with GUIContent that is null.");
                return;
            }
            Internal_DrawPrefixLabel(m_Ptr, position, content, controlID, false);
        }

        // The skin's cursor colour in the visible half of each blink, else
        // transparent; every mouse press or key restarts the blink.
        static Color CursorBlinkColor()
        {
            GUISettings settings = GUISkin.currentSkin != null ? GUISkin.currentSkin.settings : null;
            if (settings == null)
                return new Color(0, 0, 0, 0);
            double speed = settings.cursorFlashSpeed;
            double phase = ((Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset()) % speed) / speed;
            if (speed == 0 || phase < 0.5)
                return settings.cursorColor;
            return new Color(0, 0, 0, 0);
        }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Internal_DrawCursor(m_Ptr, position, content, character, CursorBlinkColor());
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.cursorColor = CursorBlinkColor();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            GUISettings settings = GUISkin.currentSkin != null ? GUISkin.currentSkin.settings : null;
            arguments.selectionColor = settings != null ? settings.selectionColor : new Color(0, 0, 0, 0);
            arguments.isHover = position.Contains(Event.current.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 ret;
            Internal_GetCursorPixelPosition(m_Ptr, position, content, cursorStringIndex, out ret);
            return ret;
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return Internal_GetCursorStringIndex(m_Ptr, position, content, cursorPixelPosition);
        }

        public int GetNumCharactersThatFitWithinWidth(string text, float width)
        {
            return Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width);
        }

        public Vector2 CalcScreenSize(Vector2 contentSize)
        {
            return new Vector2(
                fixedWidth != 0 ? fixedWidth : Mathf.Ceil(contentSize.x + padding.left + padding.right),
                fixedHeight != 0 ? fixedHeight : Mathf.Ceil(contentSize.y + padding.top + padding.bottom));
        }

        internal static void Internal_Draw(IntPtr target, Rect position, GUIContent content, bool isHover, bool isActive,
                                           bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = target;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        internal static void Internal_Draw2(IntPtr target, Rect position, GUIContent content, int controlID, bool on)
        {
            INTERNAL_CALL_Internal_Draw2(target, ref position, content, controlID, on);
        }

        internal static void Internal_DrawPrefixLabel(IntPtr target, Rect position, GUIContent content, int controlID,
                                                      bool on)
        {
            INTERNAL_CALL_Internal_DrawPrefixLabel(target, ref position, content, controlID, on);
        }

        internal static void Internal_DrawCursor(IntPtr target, Rect position, GUIContent content, int pos,
                                                 Color cursorColor)
        {
            INTERNAL_CALL_Internal_DrawCursor(target, ref position, content, pos, ref cursorColor);
        }

        internal static void Internal_GetCursorPixelPosition(IntPtr target, Rect position, GUIContent content,
                                                             int cursorStringIndex, out Vector2 ret)
        {
            INTERNAL_CALL_Internal_GetCursorPixelPosition(target, ref position, content, cursorStringIndex, out ret);
        }

        internal static int Internal_GetCursorStringIndex(IntPtr target, Rect position, GUIContent content,
                                                          Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(target, ref position, content, ref cursorPixelPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr target, ref Rect position, GUIContent content, int controlID, bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawPrefixLabel(IntPtr target, ref Rect position, GUIContent content, int controlID, bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashOffset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetNumCharactersThatFitWithinWidth(IntPtr target, string text, float width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetLineHeight(IntPtr target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDefaultFont(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern ImagePosition imagePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern TextAnchor alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool wordWrap
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern TextClipping clipping
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float fixedWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float fixedHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern FontStyle fontStyle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool richText
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(GUIStyle other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern IntPtr GetStyleStatePtr(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void AssignStyleState(int index, IntPtr source);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern IntPtr GetRectOffsetPtr(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void AssignRectOffset(int index, IntPtr source);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_contentOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_contentOffset(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_Internal_clipOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFontInternal(Font value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Font GetFontInternal();
    }
}
