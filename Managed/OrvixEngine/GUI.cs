using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The immediate-mode GUI's per-OnGUI state: colours, flags, depth and
    // named controls, kept in the native GUI state.
    public class GUI
    {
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

        // Called by the native side to run a window's function; windows are
        // not built yet.
        static void CallWindowDelegate(object callback, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style)
        {
        }
    }
}
