using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum AudioSpeakerMode
    {
        Raw = 0,
        Mono = 1,
        Stereo = 2,
        Quad = 3,
        Surround = 4,
        Mode5point1 = 5,
        Mode7point1 = 6,
        Prologic = 7
    }

    // The output configuration as one record (the native one, field by field).
    public struct AudioConfiguration
    {
        public AudioSpeakerMode speakerMode;
        public int dspBufferSize;
        public int sampleRate;
        public int realVoiceCount;
        public int virtualVoiceCount;
    }

    public sealed class AudioSettings
    {
        public delegate void AudioConfigurationChangedHandler(bool deviceWasChanged);

        public static event AudioConfigurationChangedHandler OnAudioConfigurationChanged;

        public static extern AudioSpeakerMode driverCapabilities { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern AudioSpeakerMode speakerMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern double dspTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int outputSampleRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDSPBufferSize(out int bufferLength, out int numBuffers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDSPBufferSize(int bufferLength, int numBuffers);

        public static AudioConfiguration GetConfiguration()
        {
            AudioConfiguration config;
            GetConfiguration(out config);
            return config;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetConfiguration(out AudioConfiguration config);

        public static bool Reset(AudioConfiguration config)
        {
            return INTERNAL_CALL_Reset(ref config);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Reset(ref AudioConfiguration config);

        // The audio manager calls this after a restart or a device change.
        internal static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
        {
            if (OnAudioConfigurationChanged != null)
                OnAudioConfigurationChanged(deviceWasChanged);
        }
    }
}
