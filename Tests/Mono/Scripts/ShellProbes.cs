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
    }
}
