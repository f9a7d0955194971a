using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // One key of a float curve: 16 bytes, copied whole to and from the native curve.
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InSlope;
        float m_OutSlope;

        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            m_InSlope = 0;
            m_OutSlope = 0;
        }

        public Keyframe(float time, float value, float inSlope, float outSlope)
        {
            m_Time = time;
            m_Value = value;
            m_InSlope = inSlope;
            m_OutSlope = outSlope;
        }

        public float time { get { return m_Time; } set { m_Time = value; } }
        public float value { get { return m_Value; } set { m_Value = value; } }
        public float inSlope { get { return m_InSlope; } set { m_InSlope = value; } }
        public float outSlope { get { return m_OutSlope; } set { m_OutSlope = value; } }

        // No tangent mode is stored.
        public int tangentMode { get { return 0; } set { } }
    }

    // How time outside a curve or clip maps back into it. A curve keeps
    // three behaviours: Loop repeats, PingPong mirrors, everything else clamps
    // (and reads back as ClampHold).
    public enum WrapMode
    {
        Default = 0,
        Once = 1,
        Loop = 2,
        PingPong = 4,
        ClampHold = 8
    }

    // A float curve that owns its native curve: made by the constructor, freed by the finalizer.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        internal IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        public AnimationCurve()
        {
            Init(null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        ~AnimationCurve()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        public Keyframe[] keys
        {
            get { return GetKeys(); }
            set { SetKeys(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int AddKey(float time, float value);

        public int AddKey(Keyframe key)
        {
            return AddKey_Internal(key);
        }

        int AddKey_Internal(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);

        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveKey(int index);

        public Keyframe this[int index]
        {
            get { return GetKey_Internal(index); }
        }

        public extern int length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetKeys(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Keyframe GetKey_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Keyframe[] GetKeys();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothTangents(int index, float weight);

        public static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
            Keyframe[] keys = { new Keyframe(timeStart, valueStart, 0, slope), new Keyframe(timeEnd, valueEnd, slope, 0) };
            return new AnimationCurve(keys);
        }

        public static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            Keyframe[] keys = { new Keyframe(timeStart, valueStart, 0, 0), new Keyframe(timeEnd, valueEnd, 0, 0) };
            return new AnimationCurve(keys);
        }

        public extern WrapMode preWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode postWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init(Keyframe[] keys);
    }
}
