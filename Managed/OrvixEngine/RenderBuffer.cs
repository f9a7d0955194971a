using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine.Rendering
{
    // The values are the action bytes of the native surface.
    public enum RenderBufferLoadAction
    {
        Load = 0,
        Clear = 1,
        DontCare = 2
    }

    public enum RenderBufferStoreAction
    {
        Store = 0,
        DontCare = 2
    }
}

namespace OrvixEngine
{
    // One colour or depth surface that the engine handed out (a display's or
    // a render texture's). A default value names the screen.
    public struct RenderBuffer
    {
        internal int m_TextureInstanceID;
        internal IntPtr m_SurfaceHandle;

        public void SetLoadAction(Rendering.RenderBufferLoadAction action)
        {
            RenderBufferHelper.SetLoadAction(ref this, (int)action);
        }

        public void SetStoreAction(Rendering.RenderBufferStoreAction action)
        {
            RenderBufferHelper.SetStoreAction(ref this, (int)action);
        }

        internal Rendering.RenderBufferLoadAction loadAction
        {
            get { return (Rendering.RenderBufferLoadAction)RenderBufferHelper.GetLoadAction(ref this); }
            set { SetLoadAction(value); }
        }

        internal Rendering.RenderBufferStoreAction storeAction
        {
            get { return (Rendering.RenderBufferStoreAction)RenderBufferHelper.GetStoreAction(ref this); }
            set { SetStoreAction(value); }
        }
    }

    internal static class RenderBufferHelper
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetLoadAction(ref RenderBuffer b);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetLoadAction(ref RenderBuffer b, int a);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetStoreAction(ref RenderBuffer b);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetStoreAction(ref RenderBuffer b, int a);
    }
}
