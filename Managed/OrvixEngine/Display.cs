using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One screen the game can render to. The engine rebuilds the list from
    // native display handles; until it does there is one placeholder display
    // with handle 0.
    public sealed class Display
    {
        public delegate void DisplaysUpdatedDelegate();

        internal IntPtr nativeDisplay;

        public static Display[] displays = new Display[] { new Display() };
        static Display _mainDisplay = displays[0];

        public static event DisplaysUpdatedDelegate onDisplaysUpdated;

        internal Display()
        {
            nativeDisplay = IntPtr.Zero;
        }

        internal Display(IntPtr nativeDisplay)
        {
            this.nativeDisplay = nativeDisplay;
        }

        public int renderingWidth
        {
            get { int w, h; GetRenderingExtImpl(nativeDisplay, out w, out h); return w; }
        }

        public int renderingHeight
        {
            get { int w, h; GetRenderingExtImpl(nativeDisplay, out w, out h); return h; }
        }

        public int systemWidth
        {
            get { int w, h; GetSystemExtImpl(nativeDisplay, out w, out h); return w; }
        }

        public int systemHeight
        {
            get { int w, h; GetSystemExtImpl(nativeDisplay, out w, out h); return h; }
        }

        public RenderBuffer colorBuffer
        {
            get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return color; }
        }

        public RenderBuffer depthBuffer
        {
            get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return depth; }
        }

        public void Activate()
        {
            ActivateDisplayImpl(nativeDisplay, 0, 0, 60);
        }

        public void Activate(int width, int height, int refreshRate)
        {
            ActivateDisplayImpl(nativeDisplay, width, height, refreshRate);
        }

        public void SetParams(int width, int height, int x, int y)
        {
            SetParamsImpl(nativeDisplay, width, height, x, y);
        }

        public void SetRenderingResolution(int w, int h)
        {
            SetRenderingResolutionImpl(nativeDisplay, w, h);
        }

        public static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates)
        {
            int rx, ry;
            int display = RelativeMouseAtImpl((int)inputMouseCoordinates.x, (int)inputMouseCoordinates.y, out rx, out ry);
            return new Vector3(rx, ry, display);
        }

        public static Display main
        {
            get { return _mainDisplay; }
        }

        static void RecreateDisplayList(IntPtr[] nativeDisplay)
        {
            displays = new Display[nativeDisplay.Length];
            for (int i = 0; i < nativeDisplay.Length; ++i)
                displays[i] = new Display(nativeDisplay[i]);
            _mainDisplay = displays[0];
        }

        static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ActivateDisplayImpl(IntPtr nativeDisplay, int width, int height, int refreshRate);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetParamsImpl(IntPtr nativeDisplay, int width, int height, int x, int y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int RelativeMouseAtImpl(int x, int y, out int rx, out int ry);
    }
}
