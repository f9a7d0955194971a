using System.Collections;
using OrvixEngine;
using TestScripts;

namespace GameChecks
{
    // The effect scenes' light fader, mover and frame-rate label.
    public static class ShowcaseChecks
    {
        static LightFader Fader(float intensity)
        {
            var go = new GameObject("flash");
            Light light = go.AddComponent<Light>();
            light.intensity = intensity;
            LightFader fader = go.AddComponent<LightFader>();
            UnitRig.RunMessage(fader, "Start");
            return fader;
        }

        static void Run(IEnumerator schedule)
        {
            while (schedule.MoveNext()) { }
        }

        public static string Fading()
        {
            var expect = new Expect();
            LightFader fader = Fader(1f);
            expect.True("takes its light", fader.light != null);
            fader.Step(0.25f);
            expect.Near("no delays: fades at its speed", 0.75f, fader.light.intensity, 1e-5f);
            fader.Step(1f);
            expect.Exact("down to dark", 0f, fader.light.intensity);

            fader.light.intensity = 1f;
            fader.holdFade = true;
            fader.holdTime = 0.3f;
            fader.Step(0.2f);
            expect.Exact("held", 1f, fader.light.intensity);
            fader.Step(0.2f);
            expect.False("the hold runs out", fader.holdFade);
            fader.Step(0.5f);
            expect.Near("then it fades", 0.5f, fader.light.intensity, 1e-5f);

            fader.light.enabled = false;
            fader.Step(0.2f);
            expect.Near("a switched-off light does not fade", 0.5f, fader.light.intensity, 1e-5f);
            fader.light.enabled = true;

            fader.speedUpDelay = 1f;
            IEnumerator speedUp = fader.SpeedUpSchedule();
            speedUp.MoveNext();
            expect.Exact("the speed-up waits its delay", 1f, UnitRig.WaitSeconds(speedUp.Current));
            Run(speedUp);
            expect.Exact("then doubles the speed", 2f, fader.fadeSpeed);

            IEnumerator flash = fader.FlashSchedule();
            flash.MoveNext();
            expect.False("the flash starts dark", fader.light.enabled);
            expect.Near("for its time", 0.3f, UnitRig.WaitSeconds(flash.Current), 1e-6f);
            Run(flash);
            expect.True("then lit", fader.light.enabled);

            fader.flicker = true;
            fader.finalSpeed = 3f;
            fader.finalIntensity = 0.8f;
            Run(fader.FlickerStopSchedule());
            expect.False("the flicker stops", fader.flicker);
            expect.Exact("at the final intensity", 0.8f, fader.light.intensity);
            expect.Exact("and speed", 3f, fader.fadeSpeed);
            return expect.Report();
        }

        public static string Flicker()
        {
            var expect = new Expect();
            LightFader fader = Fader(0.5f);
            fader.flicker = true;
            fader.flickerMin = 0.2f;
            fader.flickerMax = 0.9f;
            fader.flickerDown = true;
            fader.Step(0.2f);
            expect.Near("down", 0.3f, fader.light.intensity, 1e-5f);
            fader.Step(0.2f);
            expect.False("at the bottom it turns", fader.flickerDown);
            fader.Step(0.5f);
            expect.Near("up", 0.6f, fader.light.intensity, 1e-5f);
            fader.Step(0.4f);
            expect.True("past the top it turns again", fader.flickerDown);
            fader.Step(0.1f);
            expect.Near("down again", 0.9f, fader.light.intensity, 1e-5f);
            return expect.Report();
        }

        public static string ParticleSpeed()
        {
            var expect = new Expect();
            var cases = new[] { new { parent = 25f, own = 5f, result = 15f }, new { parent = 4f, own = 5f, result = 5f },
                                new { parent = 15f, own = 5f, result = 5f }, new { parent = 15.5f, own = 5f, result = 6f } };
            foreach (var c in cases)
                expect.Exact("parent " + c.parent + ", own " + c.own, c.result, ParticleSpeedFollower.FollowSpeed(c.parent, c.own, 10));

            var parent = new GameObject("burst");
            ParticleSystem outer = parent.AddComponent<ParticleSystem>();
            outer.startSpeed = 25f;
            var child = new GameObject("sparks");
            child.transform.parent = parent.transform;
            ParticleSystem inner = child.AddComponent<ParticleSystem>();
            inner.startSpeed = 5f;
            ParticleSpeedFollower follower = child.AddComponent<ParticleSpeedFollower>();
            UnitRig.RunMessage(follower, "Start");
            expect.Exact("follows its parent's speed", 15f, inner.startSpeed);
            expect.True("found the parent's particles", follower.parentParticles == outer);
            return expect.Report();
        }

        public static string MoverAndRate()
        {
            var expect = new Expect();
            EffectMover mover = new GameObject("mover").AddComponent<EffectMover>();
            mover.transform.rotation = Quaternion.FromEulerDegrees(0f, 90f, 0f);
            mover.noRotation = true;
            mover.advance = true;
            mover.Step(0.5f);
            expect.Near("advances along its own forward", new Vector3(2.5f, 0f, 0f), mover.transform.position, 1e-4f);
            mover.advance = false;
            mover.move = true;
            mover.moveSpeed = new Vector3(0f, 2f, 0f);
            mover.Step(1f);
            expect.Near("moves in its own space", new Vector3(2.5f, 2f, 0f), mover.transform.position, 1e-4f);

            mover.rotationSpeed = new Vector3(0f, 10f, 0f);
            mover.randomizeRotation = true;
            for (int i = 0; i < 10; i++)
            {
                mover.rotationSpeed = new Vector3(4f, 10f, 0f);
                UnitRig.RunMessage(mover, "Start");
                expect.True("a random speed within the given one",
                            Mathf.Abs(mover.rotationSpeed.x) <= 4f && Mathf.Abs(mover.rotationSpeed.y) <= 10f && mover.rotationSpeed.z == 0f);
            }

            OrvixEngine.UI.Text label = ScreenRig.Label("rate", null);
            label.text = "";
            FrameRateLabel rate = label.gameObject.AddComponent<FrameRateLabel>();
            UnitRig.RunMessage(rate, "Start");
            expect.Exact("counts its interval", 0.5f, rate.timeLeft);
            rate.Step(0.25f, 1f);
            expect.Equal("nothing shown before the interval", "", label.text);
            // A frame of no time is skipped whole: it neither divides by
            // zero nor pulls the mean down.
            rate.Step(0f, 1f);
            expect.Equal("a frame of no time is not counted", 1, rate.frames);
            rate.Step(0.25f, 1f);
            expect.Equal("four frames a second", "Frame rate 4.0 fps", label.text);
            expect.Equal("counting again", 0, rate.frames);

            FrameRateLabel lost = new GameObject("no label").AddComponent<FrameRateLabel>();
            UnitRig.RunMessage(lost, "Start");
            expect.False("without a label it switches itself off", lost.enabled);
            return expect.Report();
        }
    

        static EffectViewer Viewer()
        {
            EffectViewer viewer = new GameObject("viewer").AddComponent<EffectViewer>();
            var stage = new GameObject("stage");
            stage.transform.localPosition = new Vector3(0f, 1f, 2f);
            viewer.stage = stage.transform;
            viewer.turntable = new GameObject("turntable").transform;
            viewer.effectPrefabs = new[] { new GameObject("Arc"), new GameObject("Sparks"), new GameObject("Flare") };
            viewer.companionPrefabs = new[] { new GameObject("Glow"), new GameObject("Sparks") };
            UnitRig.RunMessage(viewer, "Start");
            return viewer;
        }

        public static string ViewerButtons()
        {
            var expect = new Expect();
            EffectViewer viewer = Viewer();
            expect.True("starts on the first effect", viewer.enabled && viewer.index == 0);
            expect.Near("keeps the stage's start", new Vector3(0f, 1f, 2f), viewer.stageStart, 1e-6f);
            expect.False("the first effect has no partner", viewer.hasCompanion);

            viewer.Previous();
            expect.Equal("previous at the first shows the last", 2, viewer.index);
            expect.Equal("spawned", "Flare(Clone)", viewer.currentInstance != null ? viewer.currentInstance.name : "none");
            viewer.Next();
            expect.Equal("next at the last shows the first", 0, viewer.index);
            viewer.Next();
            expect.True("a partner of the same name", viewer.hasCompanion && viewer.companion == viewer.companionPrefabs[1]);
            GameObject effect = viewer.currentInstance;
            viewer.ShowCompanion();
            expect.True("the partner replaces the effect", viewer.currentInstance != effect && viewer.currentInstance.name == "Sparks(Clone)");
            viewer.Next();
            expect.False("the partner goes with its effect", viewer.hasCompanion || viewer.companion != null);

            viewer.Step(0.5f);
            expect.Near("turns while rotation is on", 10f, viewer.turntable.localEulerAngles.y, 1e-3f);
            viewer.ToggleRotation();
            expect.Equal("rotation off", 0, viewer.rotate);
            viewer.Step(0.5f);
            expect.Near("still while off", 10f, viewer.turntable.localEulerAngles.y, 1e-3f);
            viewer.ToggleRotation();
            expect.Equal("and on again", 1, viewer.rotate);

            EffectViewer empty = new GameObject("empty viewer").AddComponent<EffectViewer>();
            empty.stage = new GameObject("bare stage").transform;
            UnitRig.RunMessage(empty, "Start");
            expect.False("without effects it switches itself off", empty.enabled);
            return expect.Report();
        }

        public static string ViewerZoom()
        {
            var expect = new Expect();
            EffectViewer viewer = Viewer();
            viewer.rotate = 0;
            viewer.zoom = 3;
            viewer.Step(0.1f);
            expect.Near("a larger zoom moves one step in", new Vector3(0f, 1.05f, 1.7f), viewer.stage.localPosition, 1e-5f);
            viewer.Step(0.1f);
            expect.Near("once per change", new Vector3(0f, 1.05f, 1.7f), viewer.stage.localPosition, 1e-5f);
            viewer.zoom = 5;
            viewer.Step(0.1f);
            viewer.zoom = 4;
            viewer.Step(0.1f);
            expect.Near("a smaller zoom steps back out", new Vector3(0f, 1.05f, 1.7f), viewer.stage.localPosition, 1e-5f);
            viewer.zoom = 0;
            viewer.Step(0.1f);
            expect.Near("zoom 0 returns to the start at once", new Vector3(0f, 1f, 2f), viewer.stage.localPosition, 1e-5f);
            expect.Equal("and remembers it", 0, viewer.lastZoom);
            viewer.lastZoom = 6;
            viewer.zoom = 5;
            viewer.Step(0.1f);
            expect.Near("never below or behind the start", new Vector3(0f, 1f, 2f), viewer.stage.localPosition, 1e-5f);
            return expect.Report();
        }
    }
}
