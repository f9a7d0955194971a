using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The audio kit's sound types a download can name.
    public enum AudioType
    {
        UNKNOWN = 0,
        AIFF = 2,
        IT = 10,
        MOD = 12,
        MPEG = 13,
        OGGVORBIS = 14,
        S3M = 17,
        WAV = 20,
        XM = 21
    }

    public enum AudioLoadType
    {
        DecompressOnLoad = 0,
        CompressedInMemory = 1,
        Streaming = 2
    }

    public enum AudioLoadState
    {
        Unloaded = 0,
        Loading = 1,
        Loaded = 2,
        Failed = 3
    }

    // A sound asset: its format, load settings and samples. Clips made with
    // Create get their samples from SetData or from their read handlers.
    public sealed class AudioClip : Object
    {
        public delegate void PCMReadCallback(float[] data);
        public delegate void PCMSetPositionCallback(int position);

        PCMReadCallback m_PCMReaderCallback;
        PCMSetPositionCallback m_PCMSetPositionCallback;

        AudioClip()
        {
        }

        event PCMReadCallback pcmReadCallback
        {
            add { m_PCMReaderCallback += value; }
            remove { m_PCMReaderCallback -= value; }
        }

        event PCMSetPositionCallback pcmSetPositionCallback
        {
            add { m_PCMSetPositionCallback += value; }
            remove { m_PCMSetPositionCallback -= value; }
        }

        // The native side calls these, on the thread the sound kit reads on.
        void InvokePCMReaderCallback_Internal(float[] data)
        {
            if (m_PCMReaderCallback != null)
                m_PCMReaderCallback(data);
        }

        void InvokePCMSetPositionCallback_Internal(int position)
        {
            if (m_PCMSetPositionCallback != null)
                m_PCMSetPositionCallback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool stream);

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool stream,
                                       PCMReadCallback pcmreader, PCMSetPositionCallback pcmsetposition)
        {
            if (name == null)
                throw new NullReferenceException();
            if (lengthSamples <= 0)
                throw new ArgumentException("Length of created clip must be larger than 0");
            if (channels <= 0)
                throw new ArgumentException("Number of channels in created clip must be greater than 0");
            if (frequency <= 0)
                throw new ArgumentException("Frequency in created clip must be greater than 0");
            AudioClip clip = Construct_Internal();
            if (pcmreader != null)
                clip.pcmReadCallback += pcmreader;
            if (pcmsetposition != null)
                clip.pcmSetPositionCallback += pcmsetposition;
            clip.Init_Internal(name, lengthSamples, channels, frequency, stream);
            return clip;
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool stream, PCMReadCallback pcmreader)
        {
            return Create(name, lengthSamples, channels, frequency, stream, pcmreader, null);
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, stream, null, null);
        }

        [Obsolete("The _3D argument of AudioClip is deprecated. Use the spatialBlend property of AudioSource instead to morph between 2D and 3D playback.")]
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, stream);
        }

        [Obsolete("The _3D argument of AudioClip is deprecated. Use the spatialBlend property of AudioSource instead to morph between 2D and 3D playback.")]
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream,
                                       PCMReadCallback pcmreader)
        {
            return Create(name, lengthSamples, channels, frequency, stream, pcmreader, null);
        }

        [Obsolete("The _3D argument of AudioClip is deprecated. Use the spatialBlend property of AudioSource instead to morph between 2D and 3D playback.")]
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream,
                                       PCMReadCallback pcmreader, PCMSetPositionCallback pcmsetposition)
        {
            return Create(name, lengthSamples, channels, frequency, stream, pcmreader, pcmsetposition);
        }

        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int samples { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int channels { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int frequency { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioLoadType loadType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool preloadAudioData { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loadInBackground { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioLoadState loadState { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadAudioData();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool UnloadAudioData();

        // Whole frames: data.Length / channels of them, from offsetSamples.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetData(float[] data, int offsetSamples);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetData(float[] data, int offsetSamples);
    }
}
