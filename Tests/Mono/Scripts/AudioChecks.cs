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
