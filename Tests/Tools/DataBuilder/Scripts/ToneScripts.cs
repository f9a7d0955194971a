using System;
using OrvixEngine;

namespace BuilderScripts
{
    // Fills a clip of its own with a sine at `frequency` and plays it on the
    // AudioSource beside it, a second late through Play's delay in samples.
    // Says the mix's frame when it asks and at its second update: the delay
    // counts from a frame in between, however slow the frames are.
    public class ScriptTone : MonoBehaviour
    {
        public float frequency = 660.0f;
        public int rate = 44100;
        public int seconds = 4;
        int updates;

        static long MixFrame()
        {
            return (long)(AudioSettings.dspTime * AudioSettings.outputSampleRate + 0.5);
        }

        void Start()
        {
            int frames = rate * seconds;
            AudioClip clip = AudioClip.Create("ScriptTone", frames, 1, rate, false);
            float[] samples = new float[frames];
            for (int i = 0; i < frames; ++i)
                samples[i] = 0.4f * (float)Math.Sin(2.0 * Math.PI * frequency * i / rate);
            clip.SetData(samples, 0);
            AudioSource source = GetComponent<AudioSource>();
            source.clip = clip;
            Debug.Log("ScriptTone: " + clip.channels + " channel(s), " + clip.frequency + " Hz, " + clip.samples + " frames, " +
                      clip.length + " s");
            Debug.Log("ScriptTone: played at mix frame " + MixFrame());
            source.Play(44100);
        }

        void Update()
        {
            if (++updates == 2)
                Debug.Log("ScriptTone: second update at mix frame " + MixFrame());
        }
    }
}

namespace BuilderScripts
{
    // A script filter beside an AudioSource: replaces each block with a sine
    // at `frequency` and says once, from the main thread, what it was given.
    public class ToneFilter : MonoBehaviour
    {
        public float frequency = 1000.0f;
        int rate;
        int mainThread;
        volatile int blocks;
        volatile int channelsSeen;
        volatile bool otherThread;
        double phase;
        bool told;

        void Awake()
        {
            rate = AudioSettings.outputSampleRate;
            mainThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
        }

        void OnAudioFilterRead(float[] data, int channels)
        {
            otherThread = System.Threading.Thread.CurrentThread.ManagedThreadId != mainThread;
            channelsSeen = channels;
            for (int i = 0; i + channels <= data.Length; i += channels)
            {
                float value = 0.3f * (float)Math.Sin(phase);
                phase += 2.0 * Math.PI * frequency / rate;
                for (int c = 0; c < channels; ++c)
                    data[i + c] = value;
            }
            blocks++;
        }

        // The mix goes on while the player takes the scene down after this.
        void OnApplicationQuit()
        {
            Debug.Log("ToneFilter: quitting at mix frame " + (long)(AudioSettings.dspTime * AudioSettings.outputSampleRate + 0.5));
        }

        void Update()
        {
            if (!told && blocks > 2)
            {
                told = true;
                Debug.Log("ToneFilter: " + channelsSeen + " channels, off the main thread " + otherThread);
            }
        }
    }
}

namespace BuilderScripts
{
    // A script filter that raises: its blocks pass unchanged.
    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.0f;
            throw new InvalidOperationException("the filter gave up");
        }
    }
}

namespace BuilderScripts
{
    // Flips the ToneFilter beside it on or off at its `frame`-th update.
    public class FilterSwitch : MonoBehaviour
    {
        public int frame = 75;
        int frames;

        void Update()
        {
            if (++frames != frame)
                return;
            ToneFilter filter = GetComponent<ToneFilter>();
            filter.enabled = !filter.enabled;
            Debug.Log("FilterSwitch: the filter is " + (filter.enabled ? "on" : "off"));
        }
    }
}

namespace BuilderScripts
{
    // Halves every sample of its blocks; says once how long a block's array is.
    public class HalvingFilter : MonoBehaviour
    {
        volatile int floats;
        volatile int channelsSeen;
        bool told;

        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
            floats = data.Length;
            channelsSeen = channels;
        }

        void Update()
        {
            if (told || floats == 0)
                return;
            told = true;
            int length, buffers;
            AudioSettings.GetDSPBufferSize(out length, out buffers);
            Debug.Log("HalvingFilter: " + floats + " floats, " + channelsSeen + " channels, blocks of " + length + " frames");
        }
    }
}

namespace BuilderScripts
{
    // Plays the AudioSource beside it once the scene has started.
    public class PlayOnStart : MonoBehaviour
    {
        void Start()
        {
            AudioSource source = GetComponent<AudioSource>();
            source.Play();
            Debug.Log("PlayOnStart: playing " + source.isPlaying);
        }
    }
}
