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
