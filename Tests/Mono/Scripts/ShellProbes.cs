using OrvixEngine;

namespace TestScripts
{
    // What the application shell hands to scripts.
    public static class ShellProbes
    {
        public static void RecordDisplaysUpdated()
        {
            Display.onDisplaysUpdated += () => Recorder.Record("DisplaysUpdated");
        }

        public static string DisplayCount()
        {
            return Display.displays.Length.ToString() + (Display.main == Display.displays[0] ? ", main first" : ", main elsewhere");
        }

        static Display s_KeptDisplay;

        static long SurfaceOf(RenderBuffer buffer)
        {
            System.Reflection.FieldInfo field = typeof(RenderBuffer).GetField("m_SurfaceHandle",
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            return ((System.IntPtr)field.GetValue(buffer)).ToInt64();
        }

        // Each display as "system size/rendering size/buffers", the buffers
        // "main" when they are the main display's, "own" when the display
        // has surfaces of its own, "none" without surfaces.
        public static string DisplaySizes()
        {
            string[] parts = new string[Display.displays.Length];
            long mainColor = SurfaceOf(Display.main.colorBuffer);
            for (int i = 0; i < parts.Length; ++i)
            {
                Display d = Display.displays[i];
                long color = SurfaceOf(d.colorBuffer);
                long depth = SurfaceOf(d.depthBuffer);
                string buffers = color == 0 || depth == 0 ? "none" : (i > 0 && color == mainColor ? "main" : "own");
                parts[i] = d.systemWidth + "x" + d.systemHeight + "/" + d.renderingWidth + "x" + d.renderingHeight + "/" + buffers;
            }
            return string.Join(" ", parts);
        }

        public static void SetRenderingResolution(int display, int width, int height)
        {
            Display.displays[display].SetRenderingResolution(width, height);
        }

        // Keeps a display object past the list's next rebuild.
        public static void KeepDisplay(int display)
        {
            s_KeptDisplay = Display.displays[display];
        }

        public static string KeptDisplaySize()
        {
            return s_KeptDisplay.systemWidth + "x" + s_KeptDisplay.systemHeight + "/" + (SurfaceOf(s_KeptDisplay.colorBuffer) == 0 ? "none" : "buffers");
        }

        // The list the scripts start with: one display of handle 0.
        public static void UsePlaceholderDisplayList()
        {
            System.Reflection.MethodInfo recreate = typeof(Display).GetMethod("RecreateDisplayList",
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
            recreate.Invoke(null, new object[] { new System.IntPtr[] { System.IntPtr.Zero } });
        }

        public static string PlayMovie(string path, float r, float g, float b, float a, int control, int scaling)
        {
            return Handheld.PlayFullScreenMovie(path, new Color(r, g, b, a), (FullScreenMovieControlMode)control,
                                                (FullScreenMovieScalingMode)scaling).ToString();
        }

        public static string PlayMovieWithDefaults(string path)
        {
            return Handheld.PlayFullScreenMovie(path).ToString();
        }

        public static void Vibrate()
        {
            Handheld.Vibrate();
        }

        // Sets the style, then asks twice for the indicator; answers the style read back.
        public static string StartActivityIndicatorTwice(int style)
        {
            Handheld.SetActivityIndicatorStyle((OrvixEngine.iOS.ActivityIndicatorStyle)style);
            Handheld.StartActivityIndicator();
            Handheld.StartActivityIndicator();
            return Handheld.GetActivityIndicatorStyle().ToString();
        }

        public static void StopActivityIndicator()
        {
            Handheld.StopActivityIndicator();
        }

        public static string Use32BitDisplayBuffer()
        {
            bool before = Handheld.use32BitDisplayBuffer;
            Handheld.use32BitDisplayBuffer = !before;
            bool after = Handheld.use32BitDisplayBuffer;
            Handheld.use32BitDisplayBuffer = before;
            return before + "," + after + "," + Handheld.use32BitDisplayBuffer;
        }

        // What the runtime hands the handler for an exception nothing caught.
        public static void ReportUnhandledException()
        {
            System.Reflection.MethodInfo handler = typeof(UnhandledExceptionHandler).GetMethod("HandleUnhandledException",
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
            System.Exception error = new System.InvalidOperationException("the save slot is gone", new System.Exception("disk full"));
            handler.Invoke(null, new object[] { null, new System.UnhandledExceptionEventArgs(error, true) });
            Debug.Log("still running after the handler");
        }

        // An exception nothing catches, on a thread of the script's own.
        public static void ThrowOnOwnThread()
        {
            System.Threading.Thread thread = new System.Threading.Thread(() => { throw new System.ArgumentException("bad card index"); });
            thread.Start();
            thread.Join();
            Debug.Log("still running after the thread");
        }

        public static string JoystickNames()
        {
            return string.Join("|", Input.GetJoystickNames());
        }

        public static string LastLocation()
        {
            LocationInfo fix = Input.location.lastData;
            return fix.latitude + ":" + fix.longitude + ":" + fix.altitude + ":" + fix.timestamp + ":" + Input.location.status;
        }

        public static string Heading()
        {
            Compass compass = Input.compass;
            return compass.magneticHeading + ":" + compass.trueHeading + ":" + compass.headingAccuracy + ":" +
                   compass.rawVector.x + "," + compass.rawVector.y + "," + compass.rawVector.z + ":" + compass.enabled;
        }
    }
}
