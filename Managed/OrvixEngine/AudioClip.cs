using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum AudioClipLoadType
    {
        DecompressOnLoad = 0,
        CompressedInMemory = 1,
        Streaming = 2
    }

    public enum AudioDataLoadState
    {
        Unloaded = 0,
        Loading = 1,
        Loaded = 2,
        Failed = 3
    }

    // A sound asset: its format, load settings and samples.
    public sealed class AudioClip : Object
    {
        AudioClip()
        {
        }

        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int samples { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int channels { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int frequency { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioClipLoadType loadType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool preloadAudioData { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loadInBackground { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioDataLoadState loadState { [MethodImpl(MethodImplOptions.InternalCall)] get; }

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
