using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One animation: curves, events and, for clips made for the Animator,
    // the data the Animator samples. A clip made by a script starts at 60
    // frames per second, wrap mode 0, not legacy, with nothing in it.
    public sealed class AnimationClip : Motion
    {
        public AnimationClip()
        {
            Internal_CreateAnimationClip(this);
        }

        // Poses the game object with this clip at the time, with the clip's own wrap mode.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(GameObject go, float time);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateAnimationClip(AnimationClip self);

        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal extern float startTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal extern float stopTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float frameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Removes every curve; the events stay.
        public void ClearCurves()
        {
            INTERNAL_CALL_ClearCurves(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);

        // Assigns the curve of one property of a legacy clip; a null curve removes it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve);

        // Keeps the keys of every rotation curve in one hemisphere.
        public void EnsureQuaternionContinuity()
        {
            INTERNAL_CALL_EnsureQuaternionContinuity(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Bounds localBounds
        {
            get { Bounds value; INTERNAL_get_localBounds(out value); return value; }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        public new extern bool legacy
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool humanMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public void AddEvent(AnimationEvent evt)
        {
            AddEventInternal(evt);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void AddEventInternal(object evt);

        public AnimationEvent[] events
        {
            get { return (AnimationEvent[])GetEventsInternal(); }
            set { SetEventsInternal(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetEventsInternal(Array events);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Array GetEventsInternal();
    }
}
