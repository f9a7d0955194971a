using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Where a canvas draws.
    public enum RenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2
    }

    // The root (or a nested part) of a UI branch, batched and drawn by the engine.
    public sealed class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();

        static WillRenderCanvases s_WillRenderCanvases;

        public static event WillRenderCanvases willRenderCanvases
        {
            add { s_WillRenderCanvases = (WillRenderCanvases)Delegate.Combine(s_WillRenderCanvases, value); }
            remove { s_WillRenderCanvases = (WillRenderCanvases)Delegate.Remove(s_WillRenderCanvases, value); }
        }

        public extern RenderMode renderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isRootCanvas
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Camera worldCamera
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Rect pixelRect
        {
            get { Rect value; INTERNAL_get_pixelRect(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pixelRect(out Rect value);

        public extern float scaleFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float referencePixelsPerUnit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool overridePixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool pixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float planeDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int renderOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool overrideSorting
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string sortingLayerName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasMaterial();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasTextMaterial();

        // The engine calls this once per frame before the canvases draw, and
        // before a script renders a single camera.
        static void SendWillRenderCanvases()
        {
            if (s_WillRenderCanvases != null)
                s_WillRenderCanvases();
        }

        public static void ForceUpdateCanvases()
        {
            SendWillRenderCanvases();
        }
    }
}
