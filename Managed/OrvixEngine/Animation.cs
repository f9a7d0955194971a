using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Starting a state stops or fades out the others of its layer, or of every layer.
    public enum PlayMode
    {
        SameLayer = 0,
        AllLayers = 4
    }

    // A queued state starts when the states it waits for have finished, or at once.
    public enum QueueMode
    {
        AfterOthers = 0,
        Immediately = 2
    }

    // Blend: the state shares its layer's weight; Additive: it is added on top.
    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1
    }

    // Animate always, or only while a renderer of the object is visible (2 and 3 are taken as 1).
    public enum AnimationCullingType
    {
        Always = 0,
        WhenVisible = 1
    }

    // The older play modes: 1 asks for queued play.
    public enum LegacyPlayMode
    {
        SameLayer = 0,
        Queued = 1,
        AllLayers = 4
    }

    // The legacy animation component: plays its clips by name through a list
    // of states, with cross-fades, blending by layer and a play queue.
    public sealed class Animation : Behaviour, IEnumerable
    {
        public Animation()
        {
        }

        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool playAutomatically
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(Animation self);

        public void Stop(string name)
        {
            Internal_StopByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_StopByName(string name);

        public void Rewind(string name)
        {
            Internal_RewindByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_RewindByName(string name);

        public void Rewind()
        {
            INTERNAL_CALL_Rewind(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rewind(Animation self);

        public void Sample()
        {
            INTERNAL_CALL_Sample(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Sample(Animation self);

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsPlaying(string name);

        public AnimationState this[string name]
        {
            get { return GetState(name); }
        }

        public bool Play()
        {
            return Play(PlayMode.SameLayer);
        }

        public bool Play(PlayMode mode)
        {
            return PlayDefaultAnimation(mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Play(string animation, PlayMode mode);

        public bool Play(string animation)
        {
            return Play(animation, PlayMode.SameLayer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(string animation, float fadeLength, PlayMode mode);

        public void CrossFade(string animation, float fadeLength)
        {
            CrossFade(animation, fadeLength, PlayMode.SameLayer);
        }

        public void CrossFade(string animation)
        {
            CrossFade(animation, 0.3f, PlayMode.SameLayer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Blend(string animation, float targetWeight, float fadeLength);

        public void Blend(string animation, float targetWeight)
        {
            Blend(animation, targetWeight, 0.3f);
        }

        public void Blend(string animation)
        {
            Blend(animation, 1.0f, 0.3f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue, PlayMode mode);

        public AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue)
        {
            return CrossFadeQueued(animation, fadeLength, queue, PlayMode.SameLayer);
        }

        public AnimationState CrossFadeQueued(string animation, float fadeLength)
        {
            return CrossFadeQueued(animation, fadeLength, QueueMode.AfterOthers, PlayMode.SameLayer);
        }

        public AnimationState CrossFadeQueued(string animation)
        {
            return CrossFadeQueued(animation, 0.3f, QueueMode.AfterOthers, PlayMode.SameLayer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState PlayQueued(string animation, QueueMode queue, PlayMode mode);

        public AnimationState PlayQueued(string animation, QueueMode queue)
        {
            return PlayQueued(animation, queue, PlayMode.SameLayer);
        }

        public AnimationState PlayQueued(string animation)
        {
            return PlayQueued(animation, QueueMode.AfterOthers, PlayMode.SameLayer);
        }

        public void AddClip(AnimationClip clip, string newName)
        {
            AddClip(clip, newName, Int32.MinValue, Int32.MaxValue);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);

        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame)
        {
            AddClip(clip, newName, firstFrame, lastFrame, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveClip(AnimationClip clip);

        public void RemoveClip(string clipName)
        {
            RemoveClip2(clipName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetClipCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void RemoveClip2(string clipName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool PlayDefaultAnimation(PlayMode mode);

        public bool Play(LegacyPlayMode mode)
        {
            return PlayDefaultAnimation((PlayMode)mode);
        }

        public bool Play(string animation, LegacyPlayMode mode)
        {
            return Play(animation, (PlayMode)mode);
        }

        public void SyncLayer(int layer)
        {
            INTERNAL_CALL_SyncLayer(this, layer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);

        public IEnumerator GetEnumerator()
        {
            return new Enumerator(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetState(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetStateAtIndex(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetStateCount();

        public AnimationClip GetClip(string name)
        {
            AnimationState state = GetState(name);
            return state ? state.clip : null;
        }

        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool animateOnlyIfVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationCullingType cullingType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Bounds localBounds
        {
            get { Bounds value = new Bounds(); INTERNAL_get_localBounds(out value); return value; }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        sealed class Enumerator : IEnumerator
        {
            Animation m_Outer;
            int m_CurrentIndex = -1;

            internal Enumerator(Animation outer)
            {
                m_Outer = outer;
            }

            public object Current
            {
                get { return m_Outer.GetStateAtIndex(m_CurrentIndex); }
            }

            public bool MoveNext()
            {
                int count = m_Outer.GetStateCount();
                m_CurrentIndex++;
                return m_CurrentIndex < count;
            }

            public void Reset()
            {
                m_CurrentIndex = -1;
            }
        }
    }
}
