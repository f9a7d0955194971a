using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The engine's clocks. Every member reads or sets the time manager; the
    // clocks the manager keeps in double precision are narrowed to float at
    // the moment of the call.
    public sealed class Time
    {
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern float timeSinceLevelLoad
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern float fixedTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern float unscaledTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern float unscaledDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Stored clamped to 0.0001-10.
        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Never below the fixed step.
        public static extern float maximumDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float smoothDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // 0 to 100; anything else is logged and the old scale kept.
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int renderedFrameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Read from the clock at each call, not frozen per frame.
        public static extern float realtimeSinceStartup
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int captureFramerate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
