using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum CursorMode
    {
        Auto = 0,
        ForceSoftware = 1
    }

    public enum CursorLockMode
    {
        None = 0,
        Locked = 1,
        Confined = 2
    }

    // The pointer cursor. On this platform only its image is kept; it is
    // always visible and never locked.
    public sealed class Cursor
    {
        public static void SetCursor(Texture2D texture, CursorMode cursorMode)
        {
            SetCursor(texture, new Vector2(), cursorMode);
        }

        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);

        public static extern bool visible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern CursorLockMode lockState
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
