using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The script side of the GUI state's clip stack: every member works on the
    // native stack with the current event.
    public sealed class GUIClip
    {
        public static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Pop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect GetTopRect();

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern Rect topmostRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern Rect visibleRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector2 Unclip(Vector2 pos)
        {
            Unclip_Vector2(ref pos);
            return pos;
        }

        private static void Unclip_Vector2(ref Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2(ref pos);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);

        public static Rect Unclip(Rect rect)
        {
            Unclip_Rect(ref rect);
            return rect;
        }

        private static void Unclip_Rect(ref Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect(ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);

        public static Vector2 Clip(Vector2 absolutePos)
        {
            Clip_Vector2(ref absolutePos);
            return absolutePos;
        }

        private static void Clip_Vector2(ref Vector2 absolutePos)
        {
            INTERNAL_CALL_Clip_Vector2(ref absolutePos);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);

        public static Rect Clip(Rect absoluteRect)
        {
            Internal_Clip_Rect(ref absoluteRect);
            return absoluteRect;
        }

        private static void Internal_Clip_Rect(ref Rect absoluteRect)
        {
            INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reapply();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 GetMatrix();

        public static void SetMatrix(Matrix4x4 m)
        {
            INTERNAL_CALL_SetMatrix(ref m);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);

        public static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 output;
            Internal_GetAbsoluteMousePosition(out output);
            return output;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetAbsoluteMousePosition(out Vector2 output);
    }
}
