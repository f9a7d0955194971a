using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How a full-screen movie can be controlled.
    public enum FullScreenMovieControlMode
    {
        Full = 0,
        Minimal = 1,
        CancelOnInput = 2,
        Hidden = 3
    }

    // How a full-screen movie fills the screen.
    public enum FullScreenMovieScalingMode
    {
        None = 0,
        AspectFit = 1,
        AspectFill = 2,
        Fill = 3
    }

    // The device's own services: a movie over the whole screen, vibration,
    // the activity indicator, the display buffer's depth and the shader cache.
    public sealed class Handheld
    {
        public static bool PlayFullScreenMovie(string path, Color bgColor, FullScreenMovieControlMode controlMode, FullScreenMovieScalingMode scalingMode)
        {
            return INTERNAL_CALL_PlayFullScreenMovie(path, ref bgColor, controlMode, scalingMode);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor, FullScreenMovieControlMode controlMode)
        {
            return PlayFullScreenMovie(path, bgColor, controlMode, FullScreenMovieScalingMode.AspectFit);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor)
        {
            return PlayFullScreenMovie(path, bgColor, FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit);
        }

        public static bool PlayFullScreenMovie(string path)
        {
            return PlayFullScreenMovie(path, new Color(0f, 0f, 0f, 1f), FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_PlayFullScreenMovie(string path, ref Color bgColor, FullScreenMovieControlMode controlMode, FullScreenMovieScalingMode scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();

        public static extern bool use32BitDisplayBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static void SetActivityIndicatorStyle(iOS.ActivityIndicatorStyle style)
        {
            SetActivityIndicatorStyleImpl((int)style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetActivityIndicatorStyleImpl(int style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetActivityIndicatorStyle();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartActivityIndicator();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopActivityIndicator();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearShaderCache();
    }
}

namespace OrvixEngine.iOS
{
    // The activity indicator's look; DontShow shows none.
    public enum ActivityIndicatorStyle
    {
        DontShow = -1,
        WhiteLarge = 0,
        White = 1,
        Gray = 2
    }
}
