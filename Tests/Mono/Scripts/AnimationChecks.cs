using System;
using System.Collections;
using OrvixEngine;

namespace TestScripts
{
    public static class AnimationChecks
    {
        // A legacy clip moving the animated object's x from 0 to `to` over `length` seconds.
        static AnimationClip Ramp(float to, float length)
        {
            var clip = new AnimationClip();
            clip.legacy = true;
            clip.SetCurve("", typeof(OrvixEngine.Transform), "localPosition.x",
                          new AnimationCurve(new Keyframe(0, 0, to / length, to / length),
                                             new Keyframe(length, to, to / length, to / length)));
            return clip;
        }

        static Animation Animated(out GameObject go)
        {
            go = new GameObject("animated");
            var animation = go.AddComponent<Animation>();
            animation.AddClip(Ramp(2f, 2f), "walk");
            animation.AddClip(Ramp(8f, 1f), "run");
            return animation;
        }

        // The message of the OrvixException reading Current raises, or what went otherwise.
        static string CurrentFailure(IEnumerator enumerator)
        {
            try
            {
                object current = enumerator.Current;
                return "no exception, " + current;
            }
            catch (OrvixException e)
            {
                return e.Message;
            }
        }

        // The states and their script objects.
        public static string States()
        {
            var expect = new Expect();
            GameObject go;
            Animation animation = Animated(out go);
            AnimationState walk = animation["walk"];
            expect.True("a state by name", walk);
            expect.True("the same script object each time", ReferenceEquals(walk, animation["walk"]));
            expect.Equal("its name", "walk", walk.name);
            expect.Exact("its length", 2f, walk.length);
            expect.True("no unknown state", animation["jump"] == null);
            expect.True("no clip of an unknown state", animation.GetClip("jump") == null);
            expect.Equal("two clips", 2, animation.GetClipCount());
            var names = "";
            foreach (AnimationState state in animation)
                names += state.name + ",";
            expect.Equal("enumerated in state-list order", "walk,run,", names);
            IEnumerator enumerator = animation.GetEnumerator();
            expect.Equal("current before the first move", "Animation State out of bounds!", CurrentFailure(enumerator));
            expect.True("moves", enumerator.MoveNext());
            expect.True("moves to the second", enumerator.MoveNext());
            expect.False("no third", enumerator.MoveNext());
            expect.Equal("current past the last", "Animation State out of bounds!", CurrentFailure(enumerator));
            enumerator.Reset();
            expect.True("moves after a reset", enumerator.MoveNext());

            animation.cullingType = (AnimationCullingType)3;
            expect.Equal("culling type 3 reads 1", AnimationCullingType.WhenVisible, animation.cullingType);
            expect.True("only if visible", animation.animateOnlyIfVisible);
            animation.animateOnlyIfVisible = false;
            expect.Equal("always", AnimationCullingType.Always, animation.cullingType);
            animation.localBounds = new Bounds(Vector3.one, Vector3.one);
            expect.Exact("no bounds kept", Vector3.zero, animation.localBounds.extents);

            walk.normalizedSpeed = 0.25f;
            expect.Exact("normalized speed scales by the length", 0.5f, walk.speed);
            animation.RemoveClip("walk");
            expect.True("a removed state reads as null", walk == null);
            expect.Throws<NullReferenceException>("a removed state", () => { float t = walk.time; });
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // Playing, queueing and sampling with the wrap modes.
        public static string Playback()
        {
            var expect = new Expect();
            GameObject go;
            Animation animation = Animated(out go);
            expect.True("an unknown name still answers true", animation.Play("jump"));
            expect.False("nothing plays", animation.isPlaying);
            expect.True("play", animation.Play("walk"));
            expect.True("playing", animation.IsPlaying("walk"));
            expect.Exact("full weight", 1f, animation["walk"].weight);
            AnimationState clone = animation.PlayQueued("walk");
            expect.Equal("a queued copy", "walk - Queued Clone", clone.name);
            int count = 0;
            foreach (AnimationState state in animation)
                count++;
            expect.Equal("queued copies are states", 3, count);

            animation.CrossFade("run", 0f);
            expect.False("the layer stopped", animation.IsPlaying("walk"));
            expect.Exact("stopped at weight 0", 0f, animation["walk"].weight);

            animation.Stop();
            AnimationState walk = animation["walk"];
            walk.enabled = true;
            walk.weight = 0.3f;
            walk.time = 1f;
            animation.Sample();
            expect.Near("one state at weight 0.3 writes the full value", 1f, go.transform.localPosition.x, 1e-4f);

            walk.wrapMode = WrapMode.Loop;
            foreach (float time in new float[] { 3.5f, -0.5f })
            {
                walk.time = time;
                animation.Sample();
                expect.Near("looped " + time, 1.5f, go.transform.localPosition.x, 1e-4f);
            }
            walk.wrapMode = WrapMode.PingPong;
            float[] pingPong = { 3f, 1f, 4f, 0f, 5f, 1f };
            for (int i = 0; i < pingPong.Length; i += 2)
            {
                walk.time = pingPong[i];
                animation.Sample();
                expect.Near("ping-pong " + pingPong[i], pingPong[i + 1], go.transform.localPosition.x, 1e-4f);
            }

            AnimationState run = animation["run"];
            run.enabled = true;
            run.weight = 0.6f;
            run.layer = 1;
            run.time = 0.5f;
            walk.weight = 1f;
            walk.time = 1f;
            animation.Sample();
            expect.Near("layer 1 at 0.6 over layer 0", 0.6f * 4f + 0.4f * 1f, go.transform.localPosition.x, 1e-4f);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // animatePhysics as a view of the update mode, both ways.
        public static string AnimatorUpdateModeView()
        {
            var expect = new Expect();
            var go = new GameObject("modes");
            Animator animator = go.AddComponent<Animator>();
            AnimatorUpdateMode[] modes = { AnimatorUpdateMode.AnimatePhysics, AnimatorUpdateMode.Normal, AnimatorUpdateMode.UnscaledTime };
            foreach (AnimatorUpdateMode mode in modes)
            {
                animator.updateMode = mode;
                expect.Equal("animatePhysics in mode " + mode, mode == AnimatorUpdateMode.AnimatePhysics, animator.animatePhysics);
            }
            animator.animatePhysics = false;
            expect.Equal("false leaves unscaled time for normal", AnimatorUpdateMode.Normal, animator.updateMode);
            animator.animatePhysics = true;
            expect.Equal("true is the physics step", AnimatorUpdateMode.AnimatePhysics, animator.updateMode);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // An Animator's IK members outside its IK pass: ignored, and each call
        // warns while the Animator logs warnings (the test counts them).
        public static string IKOutsideThePass()
        {
            var expect = new Expect();
            var go = new GameObject("ik");
            Animator animator = go.AddComponent<Animator>();
            animator.SetIKPosition(AvatarIKGoal.LeftFoot, Vector3.one);
            expect.Exact("no goal outside the pass", Vector3.zero, animator.GetIKPosition(AvatarIKGoal.LeftFoot));
            animator.SetLookAtWeight(0.8f);
            animator.logWarnings = false;
            animator.SetIKPositionWeight(AvatarIKGoal.LeftFoot, 1f);
            animator.SetLookAtWeight(1f, 0.5f);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // A missing transform or clip raises before the call changes anything.
        public static string NullArguments()
        {
            var expect = new Expect();
            GameObject go;
            Animation animation = Animated(out go);
            AnimationState walk = animation["walk"];
            var gone = new GameObject("gone");
            OrvixEngine.Transform goneTransform = gone.transform;
            AnimationClip goneClip = Ramp(1f, 1f);
            OrvixEngine.Object.DestroyImmediate(gone);
            OrvixEngine.Object.DestroyImmediate(goneClip);
            expect.Throws<NullReferenceException>("add a null mixing transform", () => walk.AddMixingTransform(null));
            expect.Throws<NullReferenceException>("add a destroyed mixing transform", () => walk.AddMixingTransform(goneTransform, false));
            walk.enabled = true;
            walk.weight = 1f;
            walk.time = 1f;
            animation.Sample();
            expect.Near("the state still drives the object", 1f, go.transform.localPosition.x, 1e-4f);
            expect.Throws<NullReferenceException>("remove a null mixing transform", () => walk.RemoveMixingTransform(null));
            expect.Throws<NullReferenceException>("remove a destroyed mixing transform", () => walk.RemoveMixingTransform(goneTransform));

            expect.Throws<NullReferenceException>("remove a null clip", () => animation.RemoveClip((AnimationClip)null));
            expect.Throws<NullReferenceException>("remove a destroyed clip", () => animation.RemoveClip(goneClip));
            expect.Equal("the clip list is kept", 2, animation.GetClipCount());
            expect.True("and its states", animation["walk"] != null && animation["run"] != null);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // A legacy clip drives the fields of the script it names, not those of another script.
        public static string ScriptCurves()
        {
            var expect = new Expect();
            var go = new GameObject("driven");
            var other = go.AddComponent<CurveDrivenOther>();
            var driven = go.AddComponent<CurveDriven>();
            var animation = go.AddComponent<Animation>();
            var clip = new AnimationClip();
            clip.legacy = true;
            clip.SetCurve("", typeof(CurveDriven), "speed", new AnimationCurve(new Keyframe(0, 0, 3, 3), new Keyframe(2, 6, 3, 3)));
            clip.SetCurve("", typeof(CurveDriven), "running", new AnimationCurve(new Keyframe(0, 1), new Keyframe(2, 1)));
            clip.SetCurve("", typeof(CurveDriven), "m_Enabled", new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 0)));
            animation.AddClip(clip, "drive");
            AnimationState state = animation["drive"];
            state.enabled = true;
            state.weight = 1f;
            state.time = 1f;
            animation.Sample();
            expect.Near("the float field follows its curve", 3f, driven.speed, 1e-4f);
            expect.True("the bool field follows its curve", driven.running);
            expect.False("the named script is disabled", driven.enabled);
            expect.Exact("the other script's field is left alone", 0f, other.speed);
            expect.False("and its bool", other.running);
            expect.True("and it stays enabled", other.enabled);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }

        // The speed field of either curve-driven script, as text.
        public static string SpeedOf(MonoBehaviour script)
        {
            var driven = script as CurveDriven;
            var other = script as CurveDrivenOther;
            float speed = driven != null ? driven.speed : other != null ? other.speed : -1f;
            return speed.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        // Curves of a clip that is not legacy cannot be set.
        public static string NonLegacyCurve()
        {
            var expect = new Expect();
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(OrvixEngine.Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 1)));
            expect.Exact("nothing assigned", 1f, clip.length);
            var legacy = Ramp(1f, 3f);
            expect.Exact("a legacy clip takes it", 3f, legacy.length);
            legacy.SetCurve("", typeof(OrvixEngine.Transform), "localPosition", null);
            expect.Exact("removed", 1f, legacy.length);
            return expect.Report();
        }

        // A null type raises and changes nothing; a script type without its script is said and adds nothing.
        public static string CurveTypeFaults()
        {
            var expect = new Expect();
            var clip = Ramp(1f, 3f);
            bool raised = false;
            try
            {
                clip.SetCurve("", null, "localPosition.x", new AnimationCurve(new Keyframe(0, 1), new Keyframe(9, 1)));
            }
            catch (System.NullReferenceException)
            {
                raised = true;
            }
            expect.True("a null type raises", raised);
            expect.Exact("and changes nothing", 3f, clip.length);
            clip.SetCurve("", typeof(CurveTarget), "level", new AnimationCurve(new Keyframe(0, 1), new Keyframe(9, 1)));
            expect.Exact("an unregistered script type adds nothing", 3f, clip.length);
            return expect.Report();
        }
    }

    // Scripts whose fields clips drive.
    public class CurveDriven : MonoBehaviour
    {
        public float speed;
        public bool running;
    }

    public class CurveDrivenOther : MonoBehaviour
    {
        public float speed;
        public bool running;
    }

    // A script class no script object stands for.
    public class CurveTarget : MonoBehaviour
    {
        public float level;
    }
}
