using System;
using OrvixEngine;

namespace TestScripts
{
    public static class AudioEffectChecks
    {
        // Filter setters store what they are given; the echo delay is whole milliseconds.
        public static string FilterSetters()
        {
            var expect = new Expect();
            var go = new GameObject("filtered");
            go.AddComponent<AudioSource>();
            AudioEchoFilter echo = go.AddComponent<AudioEchoFilter>();
            expect.True("an echo filter", echo != null);
            echo.delay = -5f;
            expect.Exact("echo delay -5 reads", 0f, echo.delay);
            echo.delay = 499.7f;
            expect.Exact("echo delay 499.7 reads", 499f, echo.delay);
            echo.wetMix = 0.25f;
            expect.Exact("echo wetMix", 0.25f, echo.wetMix);
            AudioChorusFilter chorus = go.AddComponent<AudioChorusFilter>();
            chorus.feedback = 0.5f;
            expect.Exact("chorus feedback reads", 0f, chorus.feedback);
            chorus.delay = 250f;
            expect.Exact("chorus delay is not clamped by a script", 250f, chorus.delay);
            AudioLowPassFilter lowPass = go.AddComponent<AudioLowPassFilter>();
            lowPass.cutoffFrequency = 50000f;
            expect.Exact("low-pass cutoff is not clamped by a script", 50000f, lowPass.cutoffFrequency);
            AudioReverbFilter reverb = go.AddComponent<AudioReverbFilter>();
            reverb.reverbPreset = AudioReverbPreset.Generic;
            reverb.room = -500f;
            expect.Exact("a preset keeps its room", -1000f, reverb.room);
            reverb.reverbPreset = AudioReverbPreset.User;
            reverb.room = -500f;
            expect.Exact("the user preset takes the room", -500f, reverb.room);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // Zone setters bring every value into range; the delays are fractions of a second.
        public static string ZoneSetters()
        {
            var expect = new Expect();
            var go = new GameObject("hall");
            AudioReverbZone zone = go.AddComponent<AudioReverbZone>();
            expect.True("a zone", zone != null);
            expect.Equal("preset 1 at first", AudioReverbPreset.Generic, zone.reverbPreset);
            expect.Equal("preset 1 room", -1000, zone.room);
            zone.reflectionsDelay = 0.25f;
            expect.Exact("reflectionsDelay 0.25 reads", 0.25f, zone.reflectionsDelay);
            zone.reflectionsDelay = 0.9f;
            expect.Exact("reflectionsDelay 0.9 reads", 0.3f, zone.reflectionsDelay);
            zone.reflectionsDelay = -1f;
            expect.Exact("reflectionsDelay -1 reads", 0f, zone.reflectionsDelay);
            zone.reverbDelay = 0.05f;
            expect.Exact("reverbDelay 0.05 reads", 0.05f, zone.reverbDelay);
            zone.reverbDelay = 0.9f;
            expect.Exact("reverbDelay 0.9 reads", 0.1f, zone.reverbDelay);
            zone.room = 500;
            expect.Equal("room 500 reads", 0, zone.room);
            zone.decayTime = 50f;
            expect.Exact("decayTime 50 reads", 20f, zone.decayTime);
            zone.minDistance = 8f;
            zone.maxDistance = 5f;
            expect.Exact("maxDistance below the minimum reads the minimum", 8f, zone.maxDistance);
            zone.HFReference = 500f;
            expect.Exact("HFReference 500 reads", 1000f, zone.HFReference);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // Without record drivers: no devices, and a zero length is refused.
        public static string MicrophoneChecks()
        {
            var expect = new Expect();
            expect.True("a device list", Microphone.devices != null);
            expect.True("no clip for a zero length", Microphone.Start("", false, 0, 44100) == null);
            expect.False("nothing records", Microphone.IsRecording(""));
            expect.Equal("position 0", 0, Microphone.GetPosition(""));
            int low, high;
            Microphone.GetDeviceCaps("", out low, out high);
            Microphone.End("");
            return expect.Report();
        }
    }
}
