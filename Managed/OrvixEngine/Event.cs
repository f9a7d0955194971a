using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // The numbers are the native GUI's event types.
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
        DragExited = 15
    }

    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64
    }

    // One native input event record: a mouse, key, scroll, repaint, layout or
    // command event of the immediate-mode GUI. The engine fills the master
    // event before each GUI pass and makes it current.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;

        static Event s_Current;
        static Event s_MasterEvent;
        static Dictionary<string, int> s_KeyNames;

        public Event()
        {
            Init();
        }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }

        // Adopts a record the engine hands over; scripts cannot pass one in.
        internal Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        ~Event()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(Event other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitPtr(IntPtr ptr);

        public extern EventType rawType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // As the current control sees it: ignored while the GUI is disabled
        // or the mouse is outside the clip.
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EventType GetTypeForControl(int controlID);

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { Internal_SetMousePosition(value); }
        }

        void Internal_SetMousePosition(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMousePosition(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMousePosition(Event evt, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMousePosition(out Vector2 value);

        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { Internal_SetMouseDelta(value); }
        }

        void Internal_SetMouseDelta(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMouseDelta(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event evt, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMouseDelta(out Vector2 value);

        // There is no 3D pointer here: a fixed ray, and setting it does nothing.
        public Ray mouseRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern EventModifiers modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float pressure
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern char character
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern string commandName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern KeyCode keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        bool GetFlag(EventModifiers flag)
        {
            return (modifiers & flag) != 0;
        }

        void SetFlag(EventModifiers flag, bool value)
        {
            if (value)
                modifiers |= flag;
            else
                modifiers &= ~flag;
        }

        public bool shift { get { return GetFlag(EventModifiers.Shift); } set { SetFlag(EventModifiers.Shift, value); } }
        public bool control { get { return GetFlag(EventModifiers.Control); } set { SetFlag(EventModifiers.Control, value); } }
        public bool alt { get { return GetFlag(EventModifiers.Alt); } set { SetFlag(EventModifiers.Alt, value); } }
        public bool command { get { return GetFlag(EventModifiers.Command); } set { SetFlag(EventModifiers.Command, value); } }
        public bool capsLock { get { return GetFlag(EventModifiers.CapsLock); } set { SetFlag(EventModifiers.CapsLock, value); } }
        public bool numeric { get { return GetFlag(EventModifiers.Numeric); } set { SetFlag(EventModifiers.Numeric, value); } }
        public bool functionKey { get { return GetFlag(EventModifiers.FunctionKey); } }

        public bool isKey
        {
            get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove || t == EventType.MouseDrag;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        // Null returns to the master event.
        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value != null ? value : s_MasterEvent;
                Internal_SetNativeEvent(s_Current != null ? s_Current.m_Ptr : IntPtr.Zero);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetNativeEvent(IntPtr ptr);

        // Called by the engine before it fills the event of each GUI pass.
        static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PopEvent(Event outEvent);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetEventCount();

        // Named keys: entry number by name (pairs of names share a key).
        static readonly string[] kKeyNames =
        {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
            "[.]", "[/]", "[-]", "[+]", "[=]", "[equals]", "[enter]",
            "up", "down", "left", "right", "insert", "home", "end", "page down", "page up", "pgup", "pgdown",
            "backspace", "delete", "tab",
            "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
            "escape", "return", "space"
        };

        static void ApplyNamedKey(Event e, int entry)
        {
            if (entry <= 9)
            {
                e.character = (char)('0' + entry);
                e.keyCode = (KeyCode)(256 + entry);
                return;
            }
            if (entry >= 31 && entry <= 45)
            {
                e.keyCode = (KeyCode)(251 + entry);
                e.SetFlag(EventModifiers.FunctionKey, true);
                return;
            }
            switch (entry)
            {
                case 10: e.character = '.'; e.keyCode = (KeyCode)266; return;
                case 11: e.character = '/'; e.keyCode = (KeyCode)267; return;
                case 12: e.character = '-'; e.keyCode = (KeyCode)269; return;
                case 13: e.character = '+'; e.keyCode = (KeyCode)270; return;
                case 14:
                case 15: e.character = '='; e.keyCode = (KeyCode)272; return;
                case 16: e.character = '\n'; e.keyCode = (KeyCode)271; return;
                case 30: e.keyCode = (KeyCode)9; return;
                case 46: e.keyCode = (KeyCode)27; return;
                case 47: e.character = '\n'; e.keyCode = (KeyCode)13; e.SetFlag(EventModifiers.FunctionKey, false); return;
                case 48: e.character = ' '; e.keyCode = (KeyCode)32; e.SetFlag(EventModifiers.FunctionKey, false); return;
            }
            int code = 0;
            switch (entry)
            {
                case 17: code = 273; break;
                case 18: code = 274; break;
                case 19: code = 276; break;
                case 20: code = 275; break;
                case 21: code = 277; break;
                case 22: code = 278; break;
                case 23: code = 279; break;
                case 24:
                case 27: code = 281; break;
                case 25:
                case 26: code = 280; break;
                case 28: code = 8; break;
                case 29: code = 127; break;
            }
            e.keyCode = (KeyCode)code;
            e.SetFlag(EventModifiers.FunctionKey, true);
        }

        // A key-down event from key-binding text: modifier prefixes ("&" alt,
        // "^" control, "%" command, "#" shift), then a key name or character.
        public static Event KeyboardEvent(string key)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            if (string.IsNullOrEmpty(key))
                return e;
            int at = 0;
            EventModifiers prefix = EventModifiers.None;
            for (; at < key.Length; ++at)
            {
                char c = key[at];
                if (c == '&')
                    prefix |= EventModifiers.Alt;
                else if (c == '^')
                    prefix |= EventModifiers.Control;
                else if (c == '%')
                    prefix |= EventModifiers.Command;
                else if (c == '#')
                    prefix |= EventModifiers.Shift;
                else
                    break;
            }
            e.modifiers = prefix;
            string name = key.Substring(at).ToLower();
            if (s_KeyNames == null)
            {
                Dictionary<string, int> names = new Dictionary<string, int>();
                for (int i = 0; i < kKeyNames.Length; ++i)
                    names[kKeyNames[i]] = i;
                s_KeyNames = names;
            }
            int entry;
            if (s_KeyNames.TryGetValue(name, out entry))
            {
                ApplyNamedKey(e, entry);
                return e;
            }
            if (name.Length == 1)
            {
                e.character = name[0];
                e.keyCode = (KeyCode)name[0];
                if (e.modifiers != EventModifiers.None)
                    e.character = '\0';
                return e;
            }
            // A number no key code holds is as unknown as a name no key has.
            try
            {
                e.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), name, true);
            }
            catch (Exception parseError) when (parseError is ArgumentException || parseError is OverflowException)
            {
                Debug.LogError("Unable to find key name that matches '" + name + "'");
            }
            return e;
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (int)keyCode;
            if (isMouse)
                hash = mousePosition.GetHashCode();
            return (hash * 37) | (int)modifiers;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            Event other = obj as Event;
            if (other == null)
                return false;
            if (type != other.type || (modifiers & ~EventModifiers.CapsLock) != (other.modifiers & ~EventModifiers.CapsLock))
                return false;
            if (isKey)
                return keyCode == other.keyCode;
            if (isMouse)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override string ToString()
        {
            EventType t = type;
            if (isKey)
            {
                if (character == '\0')
                    return String.Format("Event:{0}   Modifiers: {1}   KeyCode: {2}", t, modifiers, keyCode);
                return String.Format("Event:{0}   Character:\\{1}   Modifiers: {2}   KeyCode: {3}", t, (int)character, modifiers, keyCode);
            }
            if (isMouse)
                return String.Format("Event: {0}   Position: {1} Modifiers: {2}", t, mousePosition, modifiers);
            if (t == EventType.ValidateCommand || t == EventType.ExecuteCommand)
                return String.Format("Event: {0}  \"{1}\"", t, commandName);
            return t.ToString();
        }
    }
}
