using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How a control takes part in keyboard focus.
    public enum FocusType
    {
        Native = 0,   // no focus, but a pending control name is bound to it
        Keyboard = 1, // takes keyboard focus and joins Tab navigation
        Passive = 2   // neither
    }

    // Thrown by GUIUtility.ExitGUI to end the running GUI pass at once; the
    // pass ends quietly.
    public sealed class GUIExitException : Exception
    {
    }

    // The script side of control IDs, focus and the GUI pass. The data lives
    // in the native GUI state.
    public class GUIUtility
    {
        internal static int skinMode;
        internal static int ownerInstanceID;
        internal static Vector2 screenPointOffset = new Vector2(0, 0);

        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return GetControlID(contents.GetContentHash(), focus);
        }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.GetContentHash(), focus, position);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(0, focus, position);
        }

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(hint, focus, position);
        }

        static int Internal_GetNextControlID2(int hint, FocusType focus, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focus, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHotControl(int value);

        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool hasModalWindow
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A process-wide text, not the system pasteboard.
        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Internal_GetGUIDepth();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExitGUI();

        public static object ObtainStateObject(Type t, int controlID)
        {
            return GUIStateCache.GetOrCreate(t, controlID);
        }

        public static object FindStateObject(Type t, int controlID)
        {
            return GUIStateCache.Query(t, controlID);
        }

        // The built-in game skin, whatever the skin mode: the built-in
        // resources' one, or the one the engine draws when the data has none.
        internal static GUISkin GetDefaultSkin()
        {
            GUISkin skin = Internal_GetDefaultSkin(skinMode) as GUISkin;
            return skin != null ? skin : GUIBuiltinSkin.Get();
        }

        // Entry `skin` of the built-in skin table (only 0 is ever filled).
        internal static GUISkin GetBuiltinSkin(int skin)
        {
            return Internal_GetBuiltinSkin(skin) as GUISkin;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_GetDefaultSkin(int skinMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_GetBuiltinSkin(int skin);

        // A GUI pass, opened and closed by the native side for each object's OnGUI.
        static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            GUIUtility.skinMode = skinMode;
            ownerInstanceID = instanceID;
            GUI.activeSkin = null;
            if (useGUILayout != 0)
                GUILayoutUtility.BeginPass(instanceID);
            GUI.changed = false;
        }

        static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.RunLayout();
                    else if (layoutType == 2)
                        GUILayoutUtility.RunLayoutFullScreen();
                }
                GUILayoutUtility.SelectCache(ownerInstanceID, false);
                GUIContent.ClearTempContents();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // True when the exception is the GUI's own exit (directly or as the
        // inner exception): the pass then ends without a logged error.
        static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIExitException) && !(exception.InnerException is GUIExitException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        public static void ExitGUI()
        {
            throw new GUIExitException();
        }

        public static void RequireGUIPass()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }


        public static Vector2 GUIPointToScreen(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint) + screenPointOffset;
        }

        public static Rect GUIRectToScreen(Rect guiRect)
        {
            Vector2 p = GUIPointToScreen(new Vector2(guiRect.x, guiRect.y));
            return new Rect(p.x, p.y, guiRect.width, guiRect.height);
        }


        public static Vector2 ScreenPointToGUI(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint) - screenPointOffset;
        }

        public static Rect ScreenRectToGUI(Rect screenRect)
        {
            Vector2 p = ScreenPointToGUI(new Vector2(screenRect.x, screenRect.y));
            return new Rect(p.x, p.y, screenRect.width, screenRect.height);
        }

        // The pivot is taken with the identity matrix in place; the old
        // matrix is applied first.

        public static void RotateGUIAround(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 old = GUI.guiMatrix;
            GUI.guiMatrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Matrix4x4 around = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.FromEulerDegrees(0, 0, angle), Vector3.one)
                * Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identity, Vector3.one);
            GUI.guiMatrix = around * old;
        }

        // Unlike rotation, the pivot is taken through the current matrix.

        public static void ScaleGUIAround(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 old = GUI.guiMatrix;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Matrix4x4 around = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.identity, new Vector3(scale.x, scale.y, 1))
                * Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identity, Vector3.one);
            GUI.guiMatrix = around * old;
        }
    }
}
