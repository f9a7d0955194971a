using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // One clip playing inside a legacy Animation: its time, speed, weight,
    // wrap mode, layer and blend mode. The engine owns the state; this object
    // stands for it while it lives and compares equal to null once it is gone.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationState
    {
        internal IntPtr m_Ptr;

        public AnimationState()
        {
        }

        public override bool Equals(object other)
        {
            AnimationState state = other as AnimationState;
            if (other != null && state == null)
                return false;
            IntPtr mine = m_Ptr;
            IntPtr theirs = state != null ? state.m_Ptr : IntPtr.Zero;
            return mine == theirs;
        }

        public override int GetHashCode()
        {
            return m_Ptr.GetHashCode();
        }

        public static bool operator ==(AnimationState a, AnimationState b)
        {
            IntPtr left = (object)a != null ? a.m_Ptr : IntPtr.Zero;
            IntPtr right = (object)b != null ? b.m_Ptr : IntPtr.Zero;
            return left == right;
        }

        public static bool operator !=(AnimationState a, AnimationState b)
        {
            return !(a == b);
        }

        public static implicit operator bool(AnimationState state)
        {
            return (object)state != null && state.m_Ptr != IntPtr.Zero;
        }

        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float weight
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

        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float normalizedTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float normalizedSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddMixingTransform(Transform mix, bool recursive);

        public void AddMixingTransform(Transform mix)
        {
            AddMixingTransform(mix, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveMixingTransform(Transform mix);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationBlendMode blendMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
