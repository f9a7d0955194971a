using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum ScreenOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        AutoRotation = 5
    }

    // One display mode.
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        int m_Width;
        int m_Height;
        int m_RefreshRate;

        public int width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        public int height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        public int refreshRate
        {
            get { return m_RefreshRate; }
            set { m_RefreshRate = value; }
        }
    }

    // The display as scripts see it. Requests (resolution, full screen,
    // orientation) are recorded and applied by the engine later.
    public sealed class Screen
    {
        public static extern Resolution[] resolutions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Resolution currentResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        public static void SetResolution(int width, int height, bool fullscreen)
        {
            SetResolution(width, height, fullscreen, 0);
        }

        public static extern int width
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern float dpi
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool fullScreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToPortrait
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToPortraitUpsideDown
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToLandscapeLeft
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToLandscapeRight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern ScreenOrientation orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int sleepTimeout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static bool cursorLocked
        {
            get { return Cursor.lockState == CursorLockMode.Locked; }
            set
            {
                if (value)
                {
                    Cursor.visible = false;
                    Cursor.lockState = CursorLockMode.Locked;
                }
                else
                {
                    Cursor.lockState = CursorLockMode.None;
                    Cursor.visible = true;
                }
            }
        }
    }
}
