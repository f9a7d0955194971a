using System;
using System.Runtime.CompilerServices;

namespace OrvixEngineInternal
{
    // Whether this processor flushes denormal floats to zero, found once by a
    // real store and reload through a static field.
    public struct MathfInternal
    {
        public static volatile float SmallestNormal = 1.17549435E-38f;
        public static volatile float SmallestDenormal = 1.4013e-45f;
        public static bool FlushesToZero = SmallestDenormal == 0.0f;
    }

    // Raw bit patterns of floats, for the value types' hash codes.
    internal static class FloatBits
    {
        internal static unsafe int Of(float value)
        {
            return *(int*)&value;
        }

        // c0 ^ (c1 << 2) ^ (c2 >> 2) ^ (c3 >> 1), right shifts arithmetic.
        internal static int Combine(int c0, int c1)
        {
            return c0 ^ (c1 << 2);
        }

        internal static int Combine(int c0, int c1, int c2)
        {
            return c0 ^ (c1 << 2) ^ (c2 >> 2);
        }

        internal static int Combine(int c0, int c1, int c2, int c3)
        {
            return c0 ^ (c1 << 2) ^ (c2 >> 2) ^ (c3 >> 1);
        }
    }
}

namespace OrvixEngine
{
    // Single-precision helpers. Every expression is evaluated in double and
    // rounded to float where it is stored (the runtime's float32 mode is off).
    public struct Mathf
    {
        public static readonly float Epsilon = OrvixEngineInternal.MathfInternal.FlushesToZero
            ? OrvixEngineInternal.MathfInternal.SmallestNormal
            : OrvixEngineInternal.MathfInternal.SmallestDenormal;

        const float kNearlyEqualRelative = 1e-6f;
        const float kNearlyEqualEpsilonFactor = 8f;
        const float kSmallestSmoothTime = 0.0001f;
        const float kDampSecondOrder = 0.48f;
        const float kDampThirdOrder = 0.235f;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Atan(float f) { return (float)Math.Atan(f); }
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        // Not Math.Abs: that turns -0 into +0 on this runtime.
        public static float Abs(float f) { return f < 0f ? -f : f; }
        public static int Abs(int value) { return Math.Abs(value); }

        public static float Min(float a, float b) { return a < b ? a : b; }

        public static float Min(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            float m = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] < m)
                    m = values[i];
            }
            return m;
        }

        public static int Min(int a, int b) { return a < b ? a : b; }

        public static int Min(params int[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            int m = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] < m)
                    m = values[i];
            }
            return m;
        }

        public static float Max(float a, float b) { return a > b ? a : b; }

        public static float Max(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            float m = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] > m)
                    m = values[i];
            }
            return m;
        }

        public static int Max(int a, int b) { return a > b ? a : b; }

        public static int Max(params int[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            int m = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] > m)
                    m = values[i];
            }
            return m;
        }

        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Exp(float power) { return (float)Math.Exp(power); }
        public static float Log(float f, float p) { return (float)Math.Log(f, p); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float Log10(float f) { return (float)Math.Log10(f); }
        public static float Ceil(float f) { return (float)Math.Ceiling(f); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        public static float Round(float f) { return (float)Math.Round(f); }

        // The runtime's own conversion gives the most negative int for NaN and
        // for everything out of range; the helpers saturate instead.
        static int SaturatingToInt(double value)
        {
            if (double.IsNaN(value))
                return 0;
            if (value >= int.MaxValue)
                return int.MaxValue;
            if (value <= int.MinValue)
                return int.MinValue;
            return (int)value;
        }

        public static int CeilToInt(float f) { return SaturatingToInt(Math.Ceiling(f)); }
        public static int FloorToInt(float f) { return SaturatingToInt(Math.Floor(f)); }
        public static int RoundToInt(float f) { return SaturatingToInt(Math.Round(f)); }

        public static float Sign(float f) { return f >= 0f ? 1f : -1f; }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0f)
                return 0f;
            if (value > 1f)
                return 1f;
            return value;
        }

        public static float Lerp(float from, float to, float t)
        {
            return from + (to - from) * Clamp01(t);
        }

        public static float LerpAngle(float a, float b, float t)
        {
            float delta = Wrap(b - a, 360f);
            if (delta > 180f)
                delta -= 360f;
            return a + delta * Clamp01(t);
        }

        public static float MoveTowards(float current, float target, float maxDelta)
        {
            if (Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }

        public static float MoveTowardsAngle(float current, float target, float maxDelta)
        {
            target = current + AngleDifference(current, target);
            return MoveTowards(current, target, maxDelta);
        }

        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2f * t * t * t + 3f * t * t;
            return to * t + from * (1f - t);
        }

        public static float GammaCurve(float value, float absmax, float gamma)
        {
            bool negative = value < 0f;
            float a = Abs(value);
            if (a > absmax)
                return negative ? -a : a;
            float r = Pow(a / absmax, gamma) * absmax;
            return negative ? -r : r;
        }

        public static bool NearlyEqual(float a, float b)
        {
            return Abs(b - a) < Max(kNearlyEqualRelative * Max(Abs(a), Abs(b)), Epsilon * kNearlyEqualEpsilonFactor);
        }

        public static float DampTowards(float current, float target, ref float velocity, float smoothTime, float maxSpeed)
        {
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static float DampTowards(float current, float target, ref float velocity, float smoothTime)
        {
            return DampTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        public static float DampTowards(float current, float target, ref float velocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = Max(kSmallestSmoothTime, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float k = 1f / (1f + x + kDampSecondOrder * x * x + kDampThirdOrder * x * x * x);
            float change = current - target;
            float goal = target;
            float maxChange = maxSpeed * smoothTime;
            change = Clamp(change, -maxChange, maxChange);
            target = current - change;
            float temp = (velocity + omega * change) * deltaTime;
            velocity = (velocity - omega * temp) * k;
            float output = target + (change + temp) * k;
            if (goal - current > 0f == output > goal)
            {
                output = goal;
                velocity = (output - goal) / deltaTime;
            }
            return output;
        }

        public static float DampTowardsAngle(float current, float target, ref float velocity, float smoothTime, float maxSpeed)
        {
            return DampTowardsAngle(current, target, ref velocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static float DampTowardsAngle(float current, float target, ref float velocity, float smoothTime)
        {
            return DampTowardsAngle(current, target, ref velocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        public static float DampTowardsAngle(float current, float target, ref float velocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            target = current + AngleDifference(current, target);
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float Wrap(float t, float length)
        {
            return t - Floor(t / length) * length;
        }

        public static float Bounce(float t, float length)
        {
            t = Wrap(t, length * 2f);
            return length - Abs(t - length);
        }

        public static float InverseLerp(float from, float to, float value)
        {
            if (from < to)
            {
                if (value < from)
                    return 0f;
                if (value > to)
                    return 1f;
                value -= from;
                return value / (to - from);
            }
            if (from > to)
            {
                if (value < to)
                    return 1f;
                if (value > from)
                    return 0f;
                return 1f - (value - to) / (from - to);
            }
            return 0f;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        public static float AngleDifference(float current, float target)
        {
            float d = Wrap(target - current, 360f);
            if (d > 180f)
                d -= 360f;
            return d;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);

        public static bool LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float dx12 = p2.x - p1.x;
            float dy12 = p2.y - p1.y;
            float dx34 = p4.x - p3.x;
            float dy34 = p4.y - p3.y;
            float den = dx12 * dy34 - dy12 * dx34;
            if (den == 0f)
                return false;
            float t = ((p3.x - p1.x) * dy34 - (p3.y - p1.y) * dx34) / den;
            result = new Vector2(p1.x + t * dx12, p1.y + t * dy12);
            return true;
        }

        public static bool SegmentIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float dx12 = p2.x - p1.x;
            float dy12 = p2.y - p1.y;
            float dx34 = p4.x - p3.x;
            float dy34 = p4.y - p3.y;
            float den = dx12 * dy34 - dy12 * dx34;
            if (den == 0f)
                return false;
            float u = ((p3.x - p1.x) * dy34 - (p3.y - p1.y) * dx34) / den;
            if (u < 0f || u > 1f)
                return false;
            float v = ((p3.x - p1.x) * dy12 - (p3.y - p1.y) * dx12) / den;
            if (v < 0f || v > 1f)
                return false;
            result = new Vector2(p1.x + u * dx12, p1.y + u * dy12);
            return true;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ushort FloatToHalf(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HalfToFloat(ushort value);
    }
}
