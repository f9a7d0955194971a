using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One clip of the overridden controller and the clip that plays instead.
    public sealed class ClipOverridePair
    {
        public AnimationClip originalClip;
        public AnimationClip overrideClip;
    }

    // Plays another controller's state machines with some of its clips
    // replaced. Clips are matched by name: the first clip of the overridden
    // controller with that name is the one replaced.
    public sealed class AnimatorOverrideController : RuntimeAnimatorController
    {
        public AnimatorOverrideController()
        {
            Internal_CreateAnimationSet(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateAnimationSet(AnimatorOverrideController self);

        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public AnimationClip this[string name]
        {
            get { return Internal_GetClipByName(name, true); }
            set { Internal_SetClipByName(name, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip Internal_GetClipByName(string name, bool returnEffectiveClip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetClipByName(string name, AnimationClip clip);

        public AnimationClip this[AnimationClip clip]
        {
            get { return Internal_GetClip(clip, true); }
            set { Internal_SetClip(clip, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip Internal_GetClip(AnimationClip originalClip, bool returnEffectiveClip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetClip(AnimationClip originalClip, AnimationClip overrideClip);

        // One pair per distinct original clip, in the order the clips first appear.
        public ClipOverridePair[] clips
        {
            get
            {
                AnimationClip[] originals = GetOriginalClips();
                var seen = new Dictionary<AnimationClip, bool>(originals.Length);
                var unique = new List<AnimationClip>(originals.Length);
                foreach (AnimationClip clip in originals)
                {
                    if (seen.ContainsKey(clip))
                        continue;
                    seen[clip] = true;
                    unique.Add(clip);
                }
                var pairs = new ClipOverridePair[unique.Count];
                for (int i = 0; i < pairs.Length; ++i)
                {
                    pairs[i] = new ClipOverridePair();
                    pairs[i].originalClip = unique[i];
                    pairs[i].overrideClip = Internal_GetClip(unique[i], false);
                }
                return pairs;
            }
            set
            {
                for (int i = 0; i < value.Length; ++i)
                    Internal_SetClip(value[i].originalClip, value[i].overrideClip);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip[] GetOriginalClips();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip[] GetOverrideClips();
    }
}
