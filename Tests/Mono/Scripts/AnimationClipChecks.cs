using System;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    public static class AnimationClipChecks
    {
        static AnimationEvent EventAt(float time, string function)
        {
            var e = new AnimationEvent();
            e.time = time;
            e.functionName = function;
            return e;
        }

        // A clip made by a script and what it answers before anything is added.
        public static string NewClip()
        {
            var expect = new Expect();
            var clip = new AnimationClip();
            expect.Exact("frame rate", 60f, clip.frameRate);
            expect.Equal("wrap mode", WrapMode.Default, clip.wrapMode);
            expect.False("not legacy", clip.legacy);
            expect.Exact("length of an empty clip", 1f, clip.length);
            expect.False("no human motion", clip.humanMotion);
            expect.Exact("no blob: duration", 0f, clip.averageDuration);
            expect.Exact("no blob: apparent speed", 0f, clip.apparentSpeed);
            expect.Exact("no blob: speed", Vector3.zero, clip.averageSpeed);
            expect.False("not looping", clip.isLooping);
            expect.False("no animator motion", clip.isAnimatorMotion);
            expect.False("not retargetable", clip.ValidateIfRetargetable(true));
            expect.Equal("no events", 0, clip.events.Length);
            clip.frameRate = 30f;
            clip.wrapMode = WrapMode.Loop;
            clip.legacy = true;
            expect.Exact("frame rate set", 30f, clip.frameRate);
            expect.Equal("wrap mode set", WrapMode.Loop, clip.wrapMode);
            expect.True("legacy set", clip.legacy);
            var bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(4, 6, 8));
            clip.localBounds = bounds;
            expect.Exact("bounds centre", bounds.center, clip.localBounds.center);
            expect.Exact("bounds extents", bounds.extents, clip.localBounds.extents);
            OrvixEngine.Object.DestroyImmediate(clip);
            expect.Throws<NullReferenceException>("a destroyed clip", () => { float l = clip.length; });
            return expect.Report();
        }

        // Events stay in time order; bad input raises before anything changes.
        public static string Events()
        {
            var expect = new Expect();
            var clip = new AnimationClip();
            clip.AddEvent(EventAt(2f, "b"));
            clip.AddEvent(EventAt(1f, "a"));
            clip.AddEvent(EventAt(2f, "first at two"));
            AnimationEvent[] events = clip.events;
            expect.Equal("three events", 3, events.Length);
            expect.Equal("earliest first", "a", events[0].functionName);
            expect.Equal("a new event goes before one at its time", "first at two", events[1].functionName);
            expect.False("a returned event was not fired", events[0].isFiredByAnimator || events[0].isFiredByLegacy);
            expect.Exact("length follows the events", 2f, clip.length);

            expect.Throws<NullReferenceException>("adding null", () => clip.AddEvent(null));
            expect.Equal("still three", 3, clip.events.Length);
            expect.Throws<NullReferenceException>("a null element",
                () => clip.events = new AnimationEvent[] { EventAt(0f, "x"), EventAt(1f, "y"), null });
            expect.Equal("a refused array keeps the events", 3, clip.events.Length);

            clip.events = new AnimationEvent[] { EventAt(3f, "c"), EventAt(0.5f, "d") };
            events = clip.events;
            expect.Equal("replaced", 2, events.Length);
            expect.Equal("and sorted", "d", events[0].functionName);
            clip.events = null;
            expect.Equal("null clears", 0, clip.events.Length);
            OrvixEngine.Object.DestroyImmediate(clip);
            return expect.Report();
        }

        // The sender records of an event as each source (none, legacy, Animator)
        // leaves them; the test counts the reports of reading the other kind's.
        public static string EventSenders()
        {
            var expect = new Expect();
            FieldInfo source = typeof(AnimationEvent).GetField("m_Source", BindingFlags.NonPublic | BindingFlags.Instance);
            for (int s = 0; s < 3; ++s)
            {
                var e = new AnimationEvent();
                source.SetValue(e, Enum.ToObject(source.FieldType, s));
                expect.True("no legacy state from source " + s, e.animationState == null);
                expect.Equal("an empty state record from source " + s, 0, e.animatorStateInfo.fullPathHash);
                expect.True("no clip from source " + s, e.animatorClipInfo.clip == null);
            }
            return expect.Report();
        }

        // Sampling a legacy clip without curves changes nothing; a missing game object raises.
        public static string Sampling()
        {
            var expect = new Expect();
            var clip = new AnimationClip();
            var go = new GameObject("posed");
            go.transform.localPosition = new Vector3(1, 2, 3);
            clip.SampleAnimation(go, 0.5f);
            expect.Exact("untouched", new Vector3(1, 2, 3), go.transform.localPosition);
            expect.Throws<NullReferenceException>("no game object", () => clip.SampleAnimation(null, 0f));
            OrvixEngine.Object.DestroyImmediate(go);
            OrvixEngine.Object.DestroyImmediate(clip);
            return expect.Report();
        }

        // The curve's release may run more than once (a script calling it, then
        // the finalizer): the second finds nothing to free.
        public static string CurveReleasedTwice()
        {
            var expect = new Expect();
            var curve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 2));
            MethodInfo cleanup = typeof(AnimationCurve).GetMethod("Cleanup", BindingFlags.Instance | BindingFlags.NonPublic);
            expect.True("the release is there", cleanup != null);
            cleanup.Invoke(curve, null);
            cleanup.Invoke(curve, null);
            expect.Throws<NullReferenceException>("a released curve", () => curve.Evaluate(0.5f));
            return expect.Report();
        }
    }
}
