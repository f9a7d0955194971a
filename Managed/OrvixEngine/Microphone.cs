using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Recording from the device's microphones; a device is named as devices lists it.
    public sealed class Microphone
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip Start(string deviceName, bool loop, int lengthSec, int frequency);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(string deviceName);

        public static extern string[] devices { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsRecording(string deviceName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPosition(string deviceName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceCaps(string deviceName, out int minFreq, out int maxFreq);
    }
}
