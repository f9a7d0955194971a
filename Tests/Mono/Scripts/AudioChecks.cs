using System;
using OrvixEngine;

namespace TestScripts
{
    public static class AudioChecks
    {
        // Values a source clamps, and the members the game uses.
        public static string SourceSettings()
        {
            var expect = new Expect();
            var go = new GameObject("speaker");
            AudioSource source = go.AddComponent<AudioSource>();
            expect.True("an audio source", source != null);
            source.volume = 2f;
            expect.Exact("volume 2 reads", 1f, source.volume);
            source.panStereo = 3f;
            expect.Exact("panStereo 3 reads", 1f, source.panStereo);
            source.priority = 1000;
            expect.Equal("priority 1000 reads", 256, source.priority);
            source.pitch = 2f;
            source.pitch = float.NaN;
            source.pitch = float.NegativeInfinity;
            expect.Exact("pitch keeps its last number", 2f, source.pitch);
            source.loop = true;
            expect.True("loop", source.loop);
            source.playOnAwake = false;
            expect.False("playOnAwake", source.playOnAwake);
            source.ignoreListenerVolume = true;
            expect.True("ignoreListenerVolume", source.ignoreListenerVolume);
            source.rolloffMode = AudioRolloffMode.Linear;
            expect.Equal("rolloffMode", AudioRolloffMode.Linear, source.rolloffMode);
            source.spatialBlend = 0.25f;
            expect.Exact("spatialBlend", 0.25f, source.spatialBlend);
            source.maxDistance = 0.5f;
            expect.Exact("maxDistance below the minimum reads the minimum", 1f, source.maxDistance);
            expect.True("no clip", source.clip == null);
            expect.False("not playing", source.isPlaying);
            source.PlayOneShot(null);
            source.PlayOneShot(null, 0.5f);
            source.Stop();
            expect.False("still not playing", source.isPlaying);
            AudioListener.volume = 0.5f;
            expect.Exact("AudioListener.volume", 0.5f, AudioListener.volume);
            AudioListener.volume = 1f;
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // A disabled source refuses to play, with a warning in the log.
        public static string DisabledSource()
        {
            var expect = new Expect();
            var go = new GameObject("muted speaker");
            AudioSource source = go.AddComponent<AudioSource>();
            source.enabled = false;
            source.Play();
            expect.False("not playing", source.isPlaying);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // No mixer groups exist yet: a source names none, and setting none keeps it playing.
        public static string MixerGroupOutput()
        {
            var expect = new Expect();
            var go = new GameObject("routed speaker");
            AudioSource source = go.AddComponent<AudioSource>();
            expect.True("none at first", source.outputAudioMixerGroup == null);
            source.clip = AudioClip.Create("hum", 44100, 1, 44100, false);
            source.Play();
            source.outputAudioMixerGroup = null;
            expect.True("none after setting none", source.outputAudioMixerGroup == null);
            expect.True("still playing", source.isPlaying);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // Clips made by scripts: the checks of Create and of the sample copies.
        public static string ScriptClips()
        {
            var expect = new Expect();
            expect.Throws<ArgumentException>("no frames", () => AudioClip.Create("x", 0, 1, 44100, false));
            expect.Throws<ArgumentException>("no channels", () => AudioClip.Create("x", 10, 0, 44100, false));
            expect.Throws<ArgumentException>("rate 0", () => AudioClip.Create("x", 10, 1, 0, false));
            expect.Throws<NullReferenceException>("no name", () => AudioClip.Create(null, 10, 1, 44100, false));
            expect.Throws<ArgumentException>("bytes beyond 32 bits", () => AudioClip.Create("huge", 0x40000000, 2, 44100, false));

            AudioClip clip = AudioClip.Create("pair", 1000, 2, 22050, false);
            expect.Equal("channels", 2, clip.channels);
            expect.Equal("frequency", 22050, clip.frequency);
            expect.Equal("samples", 1000, clip.samples);
            expect.Equal("name", "pair", clip.name);
            expect.Equal("loaded", AudioLoadState.Loaded, clip.loadState);

            var written = new float[2000];
            for (int i = 0; i < written.Length; i++)
                written[i] = (i % 7) / 8f;
            expect.True("SetData", clip.SetData(written, 0));
            var seven = new float[7];
            for (int i = 0; i < seven.Length; i++)
                seven[i] = -1f;
            expect.True("GetData", clip.GetData(seven, 10));
            for (int i = 0; i < 6; i++)
                expect.Exact("frame sample " + i, written[20 + i], seven[i]);
            expect.Exact("the seventh float is no whole frame", -1f, seven[6]);
            string message = null;
            try
            {
                clip.SetData(written, 1000);
            }
            catch (ArgumentException e)
            {
                message = e.Message;
            }
            expect.Equal("offset = frames", "AudioClip.SetData failed; invalid offsetSamples", message);
            expect.Throws<ArgumentException>("empty data", () => clip.SetData(new float[0], 0));
            OrvixEngine.Object.DestroyImmediate(clip);
            return expect.Report();
        }

        static int s_Reads;
        static int s_Positions;

        // A sample clip reads its handler when it is made; a handler that
        // raises leaves silence, and the clip is still made.
        public static string ReadHandlers()
        {
            var expect = new Expect();
            s_Reads = 0;
            s_Positions = 0;
            AudioClip clip = AudioClip.Create("ramp", 10000, 2, 44100, false, data =>
            {
                s_Reads++;
                for (int i = 0; i < data.Length; i++)
                    data[i] = 0.25f;
            }, position => s_Positions++);
            expect.True("read while made", s_Reads > 0);
            var back = new float[8];
            expect.True("GetData", clip.GetData(back, 9000));
            expect.Exact("the handler's samples, past the first 4096 floats", 0.25f, back[3]);
            AudioClip failing = AudioClip.Create("raising", 100, 1, 44100, false, data => { throw new InvalidOperationException("no samples"); });
            expect.True("made despite the handler", failing != null);
            var silent = new float[4];
            silent[0] = 1f;
            expect.True("GetData of the failed read", failing.GetData(silent, 0));
            expect.Exact("nothing copied", 0f, silent[0]);
            OrvixEngine.Object.DestroyImmediate(clip);
            OrvixEngine.Object.DestroyImmediate(failing);
            return expect.Report();
        }

        static int s_StreamReads;
        static int s_ReaderThread;

        // A streamed clip is read while it plays, on the mixer's thread, not the caller's.
        public static string StreamedReader()
        {
            var expect = new Expect();
            s_StreamReads = 0;
            s_ReaderThread = 0;
            int main = System.Threading.Thread.CurrentThread.ManagedThreadId;
            AudioClip clip = AudioClip.Create("radio", 441000, 1, 44100, true, data =>
            {
                s_ReaderThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
                s_StreamReads++;
                for (int i = 0; i < data.Length; i++)
                    data[i] = 0.1f;
            });
            expect.Equal("not read while made", 0, s_StreamReads);
            var go = new GameObject("radio");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;
            source.Play();
            for (int i = 0; i < 200 && s_StreamReads == 0; i++)
                System.Threading.Thread.Sleep(5);
            source.Stop();
            expect.True("read while playing", s_StreamReads > 0);
            expect.True("on another thread", s_ReaderThread != 0 && s_ReaderThread != main);
            OrvixEngine.Object.DestroyImmediate(go);
            OrvixEngine.Object.DestroyImmediate(clip);
            return expect.Report();
        }

        static int s_Changes;
        static bool s_DeviceChanged;

        // Reset with the configuration in use restarts audio and tells the scripts once.
        public static string Configuration()
        {
            var expect = new Expect();
            AudioConfiguration config = AudioSettings.GetConfiguration();
            expect.True("a sample rate", config.sampleRate > 0);
            expect.Equal("the rate in use", AudioSettings.outputSampleRate, config.sampleRate);
            s_Changes = 0;
            s_DeviceChanged = true;
            AudioSettings.AudioConfigurationChangedHandler handler = changed =>
            {
                s_Changes++;
                s_DeviceChanged = changed;
            };
            AudioSettings.OnAudioConfigurationChanged += handler;
            expect.True("Reset", AudioSettings.Reset(config));
            AudioSettings.OnAudioConfigurationChanged -= handler;
            expect.Equal("notified once", 1, s_Changes);
            expect.False("not a device change", s_DeviceChanged);
            expect.True("dspTime", AudioSettings.dspTime >= 0.0);
            return expect.Report();
        }

        // The retired setters reset the configuration with one value changed.
        public static string RetiredSetters()
        {
            var expect = new Expect();
            int length, count;
            AudioSettings.GetDSPBufferSize(out length, out count);
            expect.Equal("the buffer in use", AudioSettings.GetConfiguration().dspBufferSize, length);
            expect.True("buffers", count > 0);
            AudioSettings.SetDSPBufferSize(512, 4);
            AudioSettings.GetDSPBufferSize(out length, out count);
            expect.Equal("the new buffer", 512, length);
            AudioSettings.outputSampleRate = 44100;
            expect.Equal("the new rate", 44100, AudioSettings.outputSampleRate);
            AudioSettings.speakerMode = AudioSpeakerMode.Mono;
            expect.Equal("the configured mode", AudioSpeakerMode.Mono, AudioSettings.speakerMode);
            expect.Equal("the configuration's mode", AudioSpeakerMode.Mono, AudioSettings.GetConfiguration().speakerMode);
            expect.True("the driver's mode", AudioSettings.driverCapabilities != AudioSpeakerMode.Raw);
            return expect.Report();
        }

        // Play with a delay in samples at 44100 Hz still plays, after a warning.
        public static string DelayedPlay()
        {
            var expect = new Expect();
            var go = new GameObject("late speaker");
            AudioSource source = go.AddComponent<AudioSource>();
            AudioClip clip = AudioClip.Create("tone", 44100, 1, 44100, false);
            source.clip = clip;
            source.Play(44100);
            expect.True("playing (waiting for its start)", source.isPlaying);
            source.Stop();
            source.PlayDelayed(-1f);
            expect.True("a negative delay plays at once", source.isPlaying);
            OrvixEngine.Object.DestroyImmediate(go);
            OrvixEngine.Object.DestroyImmediate(clip);
            return expect.Report();
        }

        // A one-shot at a point plays through a game object of its own.
        public static string OneShotAtPosition()
        {
            var expect = new Expect();
            AudioClip clip = AudioClip.Create("blip", 4410, 1, 44100, false);
            AudioSource.PlayOneShotAtPosition(clip, new Vector3(1f, 2f, 3f));
            GameObject made = GameObject.Find("One shot audio");
            expect.True("a game object", made != null);
            if (made != null)
            {
                AudioSource source = made.GetComponent<AudioSource>();
                expect.True("a source", source != null);
                expect.Exact("at the point", new Vector3(1f, 2f, 3f), made.transform.position);
                expect.True("playing the clip", source.clip == clip && source.isPlaying);
                expect.Exact("at volume 1", 1f, source.volume);
                OrvixEngine.Object.DestroyImmediate(made);
            }
            expect.Throws<NullReferenceException>("a null clip", () => AudioSource.PlayOneShotAtPosition(null, Vector3.zero));
            GameObject left = GameObject.Find("One shot audio");
            if (left != null)
                OrvixEngine.Object.DestroyImmediate(left);
            OrvixEngine.Object.DestroyImmediate(clip);
            return expect.Report();
        }

        // Output and spectrum queries: a stopped source leaves new arrays at
        // zero; the listener refuses a channel the output does not have.
        public static string OutputData()
        {
            var expect = new Expect();
            var go = new GameObject("analysed speaker");
            AudioSource source = go.AddComponent<AudioSource>();
            float[] first = source.GetOutputData(1024, 0);
            float[] second = source.GetOutputData(1024, 0);
            expect.Equal("length", 1024, first.Length);
            expect.True("two arrays", !ReferenceEquals(first, second));
            expect.Equal("zeros", -1, Array.FindIndex(first, v => v != 0f));
            var marked = new float[64];
            for (int i = 0; i < marked.Length; i++)
                marked[i] = 7f;
            source.GetSpectrumData(marked, 0, FFTWindow.Hanning);
            expect.Exact("no main channel writes nothing", 7f, marked[10]);
            OrvixEngine.Object.DestroyImmediate(go);

            expect.Equal("the mix's length", 256, AudioListener.GetOutputData(256, 0).Length);
            expect.Equal("the mix's spectrum length", 512, AudioListener.GetSpectrumData(512, 1, FFTWindow.Blackman).Length);
            var untouched = new float[100];
            untouched[3] = 5f;
            AudioListener.GetSpectrumData(untouched, 0, FFTWindow.Rectangular);
            expect.Exact("a length the kit does not analyse leaves the array", 5f, untouched[3]);
            string wave = null, spectrum = null;
            try
            {
                AudioListener.GetOutputData(256, 99);
            }
            catch (ArgumentException e)
            {
                wave = e.Message;
            }
            try
            {
                AudioListener.GetSpectrumData(256, -1, FFTWindow.Rectangular);
            }
            catch (ArgumentException e)
            {
                spectrum = e.Message;
            }
            expect.Equal("wave channel 99", "AudioListener.GetOutputDataHelper failed; invalid channel", wave);
            expect.Equal("spectrum channel -1", "AudioListener.GetSpectrumDataHelper failed; invalid channel", spectrum);
            return expect.Report();
        }

        // Clips over downloads: the type from the URL or given; unknown
        // types and Ogg Vorbis give no clip. Compressed clips follow the
        // same rules without streaming.
        public static string WebClips()
        {
            var expect = new Expect();
            var request = new WWW("http://127.0.0.1:9/none.bin");
            expect.True("an unknown type gives no clip", request.audioClip == null);
            expect.True("Ogg Vorbis gives no clip", request.GetClip(false, false, AudioType.OGGVORBIS) == null);
            AudioClip clip = request.GetClip(false, false, AudioType.WAV);
            expect.True("a clip of the given type", clip != null);
            if (clip != null)
            {
                expect.False("no bytes: not ready", clip.isReadyToPlay);
                OrvixEngine.Object.DestroyImmediate(clip);
            }
            expect.True("an unknown type gives no compressed clip", request.compressedClip == null);
            expect.True("nor with the flag alone", request.GetCompressedClip(false) == null);
            AudioClip compressed = request.GetCompressedClip(false, AudioType.WAV);
            expect.True("a compressed clip of the given type", compressed != null);
            if (compressed != null)
                OrvixEngine.Object.DestroyImmediate(compressed);
            request.Dispose();
            return expect.Report();
        }

        // The request's textures: a non-readable one refuses pixel reads; a
        // texture for a URL comes at once, the placeholder while nothing arrived.
        public static string WebTextures()
        {
            var expect = new Expect();
            var request = new WWW("http://127.0.0.1:9/none.png");
            Texture2D locked = request.nonReadableTexture;
            expect.True("a non-readable texture", locked != null);
            if (locked != null)
                expect.Throws<Exception>("its pixels are not readable", () => locked.GetPixel(0, 0));
            request.Dispose();
            Texture2D placeholder = WWW.TextureFromUrl("http://127.0.0.1:9/none.png");
            expect.True("a texture from the URL", placeholder != null);
            if (placeholder != null)
            {
                expect.Equal("placeholder width", 8, placeholder.width);
                expect.Equal("placeholder height", 8, placeholder.height);
            }
            return expect.Report();
        }

        // A destroyed source raises the null-reference exception.
        public static string DestroyedSource()
        {
            var expect = new Expect();
            var go = new GameObject("gone");
            AudioSource source = go.AddComponent<AudioSource>();
            OrvixEngine.Object.DestroyImmediate(go);
            expect.Throws<NullReferenceException>("volume of a destroyed source", () => source.volume = 0.5f);
            return expect.Report();
        }
    }
}
