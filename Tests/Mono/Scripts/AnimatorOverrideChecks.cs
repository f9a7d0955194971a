using System;
using OrvixEngine;

namespace TestScripts
{
    // Override controllers and the Animator's controller and avatar, driven
    // from a script. The source controller plays clips A, B and C in states
    // SA, SB and SC; D is a spare clip.
    public static class AnimatorOverrideChecks
    {
        static string Name(AnimationClip clip)
        {
            return clip == null ? "null" : clip.name;
        }

        static string Names(AnimationClip[] clips)
        {
            var names = new string[clips.Length];
            for (int i = 0; i < clips.Length; ++i)
                names[i] = Name(clips[i]);
            return string.Join(",", names);
        }

        static string Overrides(AnimatorOverrideController controller)
        {
            ClipOverridePair[] pairs = controller.clips;
            var names = new string[pairs.Length];
            for (int i = 0; i < pairs.Length; ++i)
                names[i] = Name(pairs[i].originalClip) + ">" + Name(pairs[i].overrideClip);
            return string.Join(",", names);
        }

        // The clip the Animator plays once it has jumped to the state: the
        // jump takes the first step, the state's clip plays from the second.
        static string Playing(Animator animator, string state)
        {
            animator.Play(state, 0, 0f);
            animator.Update(0.01f);
            animator.Update(0.01f);
            AnimatorClipInfo[] clips = animator.GetCurrentAnimatorClipInfo(0);
            if (clips.Length == 0)
                return "nothing";
            return animator.GetCurrentAnimatorStateInfo(0).IsName(state) ? Name(clips[0].clip) : "not in " + state;
        }

        static string PlayingAll(Animator animator)
        {
            return Playing(animator, "SA") + "," + Playing(animator, "SB") + "," + Playing(animator, "SC");
        }

        // The recorder from a script: its modes, its times and the frame cap.
        public static string Recorder(Animator animator, RuntimeAnimatorController controller)
        {
            var expect = new Expect();
            animator.runtimeAnimatorController = controller;
            expect.Equal("idle at first", 0, animator.recorderMode);
            animator.StartRecording(20000);
            expect.Equal("recording", 2, animator.recorderMode);
            expect.Exact("no frame yet", -1f, animator.recorderStartTime);
            for (int i = 0; i < 3; ++i)
                animator.Update(0.1f);
            expect.Exact("the first frame is at 0", 0f, animator.recorderStartTime);
            expect.Near("the last one two steps later", 0.2f, animator.recorderStopTime, 1e-6f);
            animator.recorderStartTime = 5f;
            animator.recorderStopTime = 5f;
            expect.Exact("the start time cannot be set", 0f, animator.recorderStartTime);
            expect.Near("nor the stop time", 0.2f, animator.recorderStopTime, 1e-6f);
            expect.Exact("no playback time outside playback", -1f, animator.playbackTime);
            animator.StartPlayback();
            expect.Equal("playback waits for the recording's end", 2, animator.recorderMode);
            animator.StopRecording();
            animator.StartPlayback();
            expect.Equal("playing back", 1, animator.recorderMode);
            animator.playbackTime = 0.15f;
            expect.Exact("the time asked", 0.15f, animator.playbackTime);
            animator.StopPlayback();
            expect.Equal("idle again", 0, animator.recorderMode);
            expect.Exact("no playback time once stopped", -1f, animator.playbackTime);
            return expect.Report();
        }

        // Without an overridden controller every lookup is null and assignments do nothing.
        public static string WithoutSource(RuntimeAnimatorController source, AnimationClip spare)
        {
            var expect = new Expect();
            var controller = new AnimatorOverrideController();
            expect.True("no source", controller.runtimeAnimatorController == null);
            expect.True("lookup by name", controller["B"] == null);
            expect.True("lookup by clip", controller[spare] == null);
            expect.Equal("no pairs", 0, controller.clips.Length);
            controller["B"] = spare;
            controller.runtimeAnimatorController = source;
            expect.True("source set", controller.runtimeAnimatorController == source);
            expect.Equal("an assignment made before the source is lost", "A>A,B>B,C>C", Overrides(controller));
            controller.runtimeAnimatorController = null;
            expect.True("source cleared", controller.runtimeAnimatorController == null);
            OrvixEngine.Object.DestroyImmediate(controller);
            expect.Throws<NullReferenceException>("a destroyed controller", () => { var c = controller["B"]; });
            return expect.Report();
        }

        // A source that leads back to the controller is refused and the old one kept.
        public static string Cycles(RuntimeAnimatorController source, AnimationClip spare)
        {
            var expect = new Expect();
            var first = new AnimatorOverrideController();
            var second = new AnimatorOverrideController();
            first.runtimeAnimatorController = source;
            first["B"] = spare;
            first.runtimeAnimatorController = first;
            expect.True("itself refused", first.runtimeAnimatorController == source);
            expect.Equal("the source plays its own clips", "A,B,C", Names(source.animationClips));
            expect.Equal("the override plays its replacement", "A,D,C", Names(first.animationClips));
            second.runtimeAnimatorController = first;
            expect.Equal("a chained override sees the first one's clips", "A>A,D>D,C>C", Overrides(second));
            first.runtimeAnimatorController = second;
            expect.True("a loop through another refused", first.runtimeAnimatorController == source);
            expect.Equal("lookups still end", "D", Name(second["D"]));
            OrvixEngine.Object.DestroyImmediate(second);
            OrvixEngine.Object.DestroyImmediate(first);
            return expect.Report();
        }

        public static string PlaysOverrides(Animator animator, RuntimeAnimatorController source, AnimationClip spare)
        {
            var expect = new Expect();
            animator.runtimeAnimatorController = source;
            expect.True("the Animator holds the source", animator.runtimeAnimatorController == source);
            expect.Equal("the source plays its own clips", "A,B,C", PlayingAll(animator));

            var controller = new AnimatorOverrideController();
            controller.runtimeAnimatorController = source;
            controller["B"] = spare;
            expect.Equal("B replaced", "A>A,B>D,C>C", Overrides(controller));
            expect.Equal("effective by name", "D", Name(controller["B"]));
            expect.Equal("a clip not in the source matches nothing", "null", Name(controller[spare]));

            animator.runtimeAnimatorController = controller;
            expect.True("the Animator holds the override", animator.runtimeAnimatorController == controller);
            expect.Equal("the override plays", "A,D,C", PlayingAll(animator));

            controller["B"] = null;
            expect.Equal("a null override keeps its pair", "A>A,B>null,C>C", Overrides(controller));
            expect.Equal("the original is effective", "B", Name(controller["B"]));
            expect.Equal("the original plays again", "A,B,C", PlayingAll(animator));

            ClipOverridePair pair = controller.clips[1];
            pair.overrideClip = spare;
            controller.clips = new ClipOverridePair[] { pair };
            expect.Equal("pairs written back", "A,D,C", PlayingAll(animator));
            expect.Equal("by the original clip", "D", Name(controller[pair.originalClip]));

            controller.runtimeAnimatorController = null;
            controller.runtimeAnimatorController = source;
            expect.Equal("a change of source keeps the overrides", "A>A,B>D,C>C", Overrides(controller));

            pair.overrideClip = null;
            expect.Throws<NullReferenceException>("a null element",
                () => controller.clips = new ClipOverridePair[] { pair, null });
            expect.Equal("the pairs before it are applied", "A>A,B>null,C>C", Overrides(controller));

            animator.runtimeAnimatorController = null;
            expect.True("the Animator without a controller", animator.runtimeAnimatorController == null);
            expect.Equal("plays nothing", "nothing", Playing(animator, "SA"));
            OrvixEngine.Object.DestroyImmediate(controller);
            return expect.Report();
        }

        // The native side reads the Animator back.
        public static string SetController(Animator animator, RuntimeAnimatorController source)
        {
            var expect = new Expect();
            animator.runtimeAnimatorController = source;
            animator.runtimeAnimatorController = source;
            expect.True("held", animator.runtimeAnimatorController == source);
            expect.Equal("bound: the default state plays", "A", Playing(animator, "SA"));
            return expect.Report();
        }

        public static string AvatarProperty(Animator animator, Avatar avatar)
        {
            var expect = new Expect();
            expect.True("no avatar at first", animator.avatar == null);
            animator.avatar = avatar;
            expect.True("avatar set", animator.avatar == avatar);
            animator.avatar = null;
            expect.True("avatar cleared", animator.avatar == null);
            return expect.Report();
        }
    }
}
