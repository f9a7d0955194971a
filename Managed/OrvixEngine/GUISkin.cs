using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The text-editing settings of a skin.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool m_SettingFlag1 = true;
        [SerializeField] bool m_SettingFlag2 = true;
        [SerializeField] Color m_CursorColor = Color.white;
        [SerializeField] float m_CursorFlashSpeed = -1;
        [SerializeField] Color m_SelectionColor = new Color(0.5f, 0.5f, 1.0f, 1.0f);

        public bool settingFlag1 { get { return m_SettingFlag1; } set { m_SettingFlag1 = value; } }
        public bool settingFlag2 { get { return m_SettingFlag2; } set { m_SettingFlag2 = value; } }
        public Color cursorColor { get { return m_CursorColor; } set { m_CursorColor = value; } }
        public Color selectionColor { get { return m_SelectionColor; } set { m_SelectionColor = value; } }

        // Negative (or not a number): the platform's blink rate.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
            set { m_CursorFlashSpeed = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashSpeed();
    }

    // The styles GUI controls draw with: twenty named slots, custom styles
    // found by their own names, and the text-editing settings.
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_Box;
        [SerializeField] GUIStyle m_Button;
        [SerializeField] GUIStyle m_Toggle;
        [SerializeField] GUIStyle m_Label;
        [SerializeField] GUIStyle m_TextField;
        [SerializeField] GUIStyle m_TextArea;
        [SerializeField] GUIStyle m_Window;
        [SerializeField] GUIStyle m_HorizontalSlider;
        [SerializeField] GUIStyle m_HorizontalSliderThumb;
        [SerializeField] GUIStyle m_VerticalSlider;
        [SerializeField] GUIStyle m_VerticalSliderThumb;
        [SerializeField] GUIStyle m_HorizontalScrollbar;
        [SerializeField] GUIStyle m_HorizontalScrollbarThumb;
        [SerializeField] GUIStyle m_HorizontalScrollbarLeftButton;
        [SerializeField] GUIStyle m_HorizontalScrollbarRightButton;
        [SerializeField] GUIStyle m_VerticalScrollbar;
        [SerializeField] GUIStyle m_VerticalScrollbarThumb;
        [SerializeField] GUIStyle m_VerticalScrollbarUpButton;
        [SerializeField] GUIStyle m_VerticalScrollbarDownButton;
        [SerializeField] GUIStyle m_ScrollView;
        [SerializeField] GUIStyle[] m_CustomStyles;
        [SerializeField] GUISettings m_Settings = new GUISettings();

        Dictionary<string, GUIStyle> m_StyleTable;

        static GUIStyle s_ErrorStyle;
        internal static GUISkin currentSkin;
        internal delegate void SkinChangedDelegate();
        internal static SkinChangedDelegate skinChangedCallback;

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        void OnEnable()
        {
            RebuildStyles();
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (currentSkin == this)
                    GUIStyle.SetDefaultFont(value);
                RebuildStyles();
            }
        }

        public GUIStyle boxStyle { get { return m_Box; } set { m_Box = value; RebuildStyles(); } }
        public GUIStyle buttonStyle { get { return m_Button; } set { m_Button = value; RebuildStyles(); } }
        public GUIStyle toggleStyle { get { return m_Toggle; } set { m_Toggle = value; RebuildStyles(); } }
        public GUIStyle labelStyle { get { return m_Label; } set { m_Label = value; RebuildStyles(); } }
        public GUIStyle textFieldStyle { get { return m_TextField; } set { m_TextField = value; RebuildStyles(); } }
        public GUIStyle textAreaStyle { get { return m_TextArea; } set { m_TextArea = value; RebuildStyles(); } }
        public GUIStyle windowStyle { get { return m_Window; } set { m_Window = value; RebuildStyles(); } }
        public GUIStyle horizontalSliderStyle { get { return m_HorizontalSlider; } set { m_HorizontalSlider = value; RebuildStyles(); } }
        public GUIStyle horizontalSliderThumbStyle { get { return m_HorizontalSliderThumb; } set { m_HorizontalSliderThumb = value; RebuildStyles(); } }
        public GUIStyle verticalSliderStyle { get { return m_VerticalSlider; } set { m_VerticalSlider = value; RebuildStyles(); } }
        public GUIStyle verticalSliderThumbStyle { get { return m_VerticalSliderThumb; } set { m_VerticalSliderThumb = value; RebuildStyles(); } }
        public GUIStyle horizontalScrollbarStyle { get { return m_HorizontalScrollbar; } set { m_HorizontalScrollbar = value; RebuildStyles(); } }
        public GUIStyle horizontalScrollbarThumbStyle { get { return m_HorizontalScrollbarThumb; } set { m_HorizontalScrollbarThumb = value; RebuildStyles(); } }
        public GUIStyle horizontalScrollbarLeftButtonStyle { get { return m_HorizontalScrollbarLeftButton; } set { m_HorizontalScrollbarLeftButton = value; RebuildStyles(); } }
        public GUIStyle horizontalScrollbarRightButtonStyle { get { return m_HorizontalScrollbarRightButton; } set { m_HorizontalScrollbarRightButton = value; RebuildStyles(); } }
        public GUIStyle verticalScrollbarStyle { get { return m_VerticalScrollbar; } set { m_VerticalScrollbar = value; RebuildStyles(); } }
        public GUIStyle verticalScrollbarThumbStyle { get { return m_VerticalScrollbarThumb; } set { m_VerticalScrollbarThumb = value; RebuildStyles(); } }
        public GUIStyle verticalScrollbarUpButtonStyle { get { return m_VerticalScrollbarUpButton; } set { m_VerticalScrollbarUpButton = value; RebuildStyles(); } }
        public GUIStyle verticalScrollbarDownButtonStyle { get { return m_VerticalScrollbarDownButton; } set { m_VerticalScrollbarDownButton = value; RebuildStyles(); } }
        public GUIStyle scrollAreaStyle { get { return m_ScrollView; } set { m_ScrollView = value; RebuildStyles(); } }

        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; RebuildStyles(); } }

        public GUISettings settings { get { return m_Settings; } }

        // Names not in the skin answer this: red text, stretching in height.
        public static GUIStyle errorStyle
        {
            get
            {
                if (s_ErrorStyle == null)
                    s_ErrorStyle = new GUIStyle();
                return s_ErrorStyle;
            }
        }

        internal void RebuildStyles()
        {
            if (m_CustomStyles == null)
                Debug.Log("The skin " + name + " has no custom style list.");
            BuildStyleTable();
        }

        static GUIStyle Filled(ref GUIStyle slot)
        {
            if (slot == null)
                slot = new GUIStyle();
            return slot;
        }

        void Enter(string fixedName, ref GUIStyle slot)
        {
            GUIStyle style = Filled(ref slot);
            style.name = fixedName;
            m_StyleTable[fixedName] = style;
        }

        // The slots under their fixed names (the names the built-in skin's
        // variant styles are named after), then the custom styles under their own.
        internal void BuildStyleTable()
        {
            m_StyleTable = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            Filled(ref m_Box); Filled(ref m_Button); Filled(ref m_Toggle); Filled(ref m_Label); Filled(ref m_TextField);
            Filled(ref m_TextArea); Filled(ref m_Window); Filled(ref m_HorizontalSlider); Filled(ref m_HorizontalSliderThumb);
            Filled(ref m_VerticalSlider); Filled(ref m_VerticalSliderThumb); Filled(ref m_HorizontalScrollbar);
            Filled(ref m_HorizontalScrollbarThumb); Filled(ref m_HorizontalScrollbarLeftButton);
            Filled(ref m_HorizontalScrollbarRightButton); Filled(ref m_VerticalScrollbar); Filled(ref m_VerticalScrollbarThumb);
            Filled(ref m_VerticalScrollbarUpButton); Filled(ref m_VerticalScrollbarDownButton); Filled(ref m_ScrollView);
            Enter("box", ref m_Box);
            Enter("button", ref m_Button);
            Enter("toggle", ref m_Toggle);
            Enter("label", ref m_Label);
            Enter("window", ref m_Window);
            Enter("textfield", ref m_TextField);
            Enter("textarea", ref m_TextArea);
            Enter("horizontalslider", ref m_HorizontalSlider);
            Enter("horizontalsliderthumb", ref m_HorizontalSliderThumb);
            Enter("verticalslider", ref m_VerticalSlider);
            Enter("verticalsliderthumb", ref m_VerticalSliderThumb);
            Enter("horizontalscrollbar", ref m_HorizontalScrollbar);
            Enter("horizontalscrollbarthumb", ref m_HorizontalScrollbarThumb);
            Enter("horizontalscrollbarleftbutton", ref m_HorizontalScrollbarLeftButton);
            Enter("horizontalscrollbarrightbutton", ref m_HorizontalScrollbarRightButton);
            Enter("verticalscrollbar", ref m_VerticalScrollbar);
            Enter("verticalscrollbarthumb", ref m_VerticalScrollbarThumb);
            Enter("verticalscrollbarupbutton", ref m_VerticalScrollbarUpButton);
            Enter("verticalscrollbardownbutton", ref m_VerticalScrollbarDownButton);
            Enter("scrollview", ref m_ScrollView);
            if (m_CustomStyles != null)
            {
                // A custom style named like an earlier entry replaces it.
                foreach (GUIStyle style in m_CustomStyles)
                {
                    if (style != null)
                        m_StyleTable[style.name] = style;
                }
            }
            errorStyle.stretchHeight = true;
            errorStyle.normal.textColor = Color.red;
        }

        public GUIStyle FindStyleByName(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("GUISkin is NULL");
                return null;
            }
            if (m_StyleTable == null)
                BuildStyleTable();
            GUIStyle style;
            return m_StyleTable.TryGetValue(styleName, out style) ? style : null;
        }

        public GUIStyle GetStyleByName(string styleName)
        {
            GUIStyle style = FindStyleByName(styleName);
            if (style != null)
                return style;
            string during = Event.current != null ? Event.current.type.ToString() : "no event";
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " + during);
            return errorStyle;
        }

        // Makes this the current skin.
        public void MakeActive()
        {
            currentSkin = this;
            GUIStyle.SetDefaultFont(m_Font);
            if (skinChangedCallback != null)
                skinChangedCallback();
        }

        public IEnumerator GetEnumerator()
        {
            if (m_StyleTable == null)
                BuildStyleTable();
            return m_StyleTable.Values.GetEnumerator();
        }
    }
}
