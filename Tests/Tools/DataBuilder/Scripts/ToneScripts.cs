using System;
using OrvixEngine;

namespace BuilderScripts
{
    // Fills a clip of its own with a sine at `frequency` and plays it on the
    // AudioSource beside it, a second late through Play's delay in samples.
    public class ScriptTone : MonoBehaviour
    {
        public float frequency = 660.0f;
        public int rate = 44100;
        public int seconds = 4;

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
            source.Play(44100);
        }
    }
}
