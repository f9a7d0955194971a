using System;
using System.Runtime.CompilerServices;
using OrvixEngineInternal;

namespace OrvixEngine
{
    // A 3-D point, direction or size; laid out as the native Vector3f so
    // internal calls read and write it in place.
    public struct Vector3
    {
        const float kNormalizeThreshold = 1e-5f;
        internal const float kEqualityTolerance = 9.99999944E-11f;
        const float kRadiansToDegrees = 57.2957802f;
        const float kSmallestSmoothTime = 0.0001f;
        const float kDampSecondOrder = 0.48f;
        const float kDampThirdOrder = 0.235f;
        const string kIndexMessage = "Invalid index!";
        const string kTextFormat = "({0:F1}, {1:F1}, {2:F1})";
        const string kFormattedTextFormat = "({0}, {1}, {2})";

        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public Vector3(float x, float y)
        {
            this.x = x;
            this.y = y;
            z = 0f;
        }

        public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        }

        public static Vector3 Slerp(Vector3 a, Vector3 b, float t)
        {
            return INTERNAL_CALL_Slerp(ref a, ref b, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 a, ref Vector3 b, float t);

        static void Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b)
        {
            INTERNAL_CALL_Internal_OrthoNormalize2(ref a, ref b);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);

        static void Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c)
        {
            INTERNAL_CALL_Internal_OrthoNormalize3(ref a, ref b, ref c);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c);

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent)
        {
            Internal_OrthoNormalize2(ref normal, ref tangent);
        }

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent, ref Vector3 binormal)
        {
            Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal);
        }

        public static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
        {
            Vector3 d = target - current;
            float len = d.length;
            if (len <= maxDistanceDelta || len == 0f)
                return target;
            return current + d / len * maxDistanceDelta;
        }

        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
        {
            return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);

        public static Vector3 DampTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime, float maxSpeed)
        {
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static Vector3 DampTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime)
        {
            return DampTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        public static Vector3 DampTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = Mathf.Max(kSmallestSmoothTime, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float k = 1f / (1f + x + kDampSecondOrder * x * x + kDampThirdOrder * x * x * x);
            Vector3 change = current - target;
            Vector3 goal = target;
            float maxChange = maxSpeed * smoothTime;
            change = ClampLength(change, maxChange);
            target = current - change;
            Vector3 temp = (velocity + omega * change) * deltaTime;
            velocity = (velocity - omega * temp) * k;
            Vector3 output = target + (change + temp) * k;
            if (Dot(goal - current, output - goal) > 0f)
            {
                output = goal;
                velocity = (output - goal) / deltaTime;
            }
            return output;
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public void Set(float new_x, float new_y, float new_z)
        {
            x = new_x;
            y = new_y;
            z = new_z;
        }

        public static Vector3 Scale(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
        }

        public void Scale(Vector3 scale)
        {
            x *= scale.x;
            y *= scale.y;
            z *= scale.z;
        }

        public static Vector3 Cross(Vector3 lhs, Vector3 rhs)
        {
            return new Vector3(lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x);
        }

        public override int GetHashCode()
        {
            return FloatBits.Combine(FloatBits.Of(x), FloatBits.Of(y), FloatBits.Of(z));
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        public static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal)
        {
            float factor = -2f * Dot(inNormal, inDirection);
            return factor * inNormal + inDirection;
        }

        public static Vector3 Normalize(Vector3 value)
        {
            float len = Length(value);
            if (len > kNormalizeThreshold)
                return value / len;
            return zero;
        }

        public void Normalize()
        {
            this = Normalize(this);
        }

        public Vector3 normalized
        {
            get { return Normalize(this); }
        }

        public override string ToString()
        {
            return StringFormatHelper.FormatString(kTextFormat, x, y, z);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(kFormattedTextFormat, x.ToString(format), y.ToString(format), z.ToString(format));
        }

        public static float Dot(Vector3 lhs, Vector3 rhs)
        {
            return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z;
        }

        public static Vector3 Project(Vector3 vector, Vector3 onNormal)
        {
            float n2 = Dot(onNormal, onNormal);
            if (n2 < Mathf.Epsilon)
                return zero;
            return onNormal * Dot(vector, onNormal) / n2;
        }

        public static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal)
        {
            return vector - Project(vector, planeNormal);
        }

        public static Vector3 Reject(Vector3 direction, Vector3 vector)
        {
            return vector - Project(vector, direction);
        }

        public static float Angle(Vector3 from, Vector3 to)
        {
            return Mathf.Acos(Mathf.Clamp(Dot(from.normalized, to.normalized), -1f, 1f)) * kRadiansToDegrees;
        }

        public static float Distance(Vector3 a, Vector3 b)
        {
            Vector3 d = new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
            return Mathf.Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }

        public static Vector3 ClampLength(Vector3 vector, float maxLength)
        {
            if (vector.squaredLength > maxLength * maxLength)
                return vector.normalized * maxLength;
            return vector;
        }

        public static float Length(Vector3 a)
        {
            return Mathf.Sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        }

        public float length
        {
            get { return Mathf.Sqrt(x * x + y * y + z * z); }
        }

        public static float SquaredLength(Vector3 a)
        {
            return a.x * a.x + a.y * a.y + a.z * a.z;
        }

        public float squaredLength
        {
            get { return x * x + y * y + z * z; }
        }

        public static Vector3 Min(Vector3 lhs, Vector3 rhs)
        {
            return new Vector3(Mathf.Min(lhs.x, rhs.x), Mathf.Min(lhs.y, rhs.y), Mathf.Min(lhs.z, rhs.z));
        }

        public static Vector3 Max(Vector3 lhs, Vector3 rhs)
        {
            return new Vector3(Mathf.Max(lhs.x, rhs.x), Mathf.Max(lhs.y, rhs.y), Mathf.Max(lhs.z, rhs.z));
        }

        public static Vector3 zero { get { return new Vector3(0f, 0f, 0f); } }
        public static Vector3 one { get { return new Vector3(1f, 1f, 1f); } }
        public static Vector3 forward { get { return new Vector3(0f, 0f, 1f); } }
        public static Vector3 back { get { return new Vector3(0f, 0f, -1f); } }
        public static Vector3 up { get { return new Vector3(0f, 1f, 0f); } }
        public static Vector3 down { get { return new Vector3(0f, -1f, 0f); } }
        public static Vector3 left { get { return new Vector3(-1f, 0f, 0f); } }
        public static Vector3 right { get { return new Vector3(1f, 0f, 0f); } }
        public static Vector3 forwardAlias { get { return new Vector3(0f, 0f, 1f); } }

        public static float AngleRadians(Vector3 from, Vector3 to)
        {
            return Mathf.Acos(Mathf.Clamp(Dot(from.normalized, to.normalized), -1f, 1f));
        }

        public static Vector3 operator +(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        public static Vector3 operator -(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
        }

        public static Vector3 operator -(Vector3 a)
        {
            return new Vector3(-a.x, -a.y, -a.z);
        }

        public static Vector3 operator *(Vector3 a, float d)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        public static Vector3 operator *(float d, Vector3 a)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        public static Vector3 operator /(Vector3 a, float d)
        {
            return new Vector3(a.x / d, a.y / d, a.z / d);
        }

        public static bool operator ==(Vector3 lhs, Vector3 rhs)
        {
            return SquaredLength(lhs - rhs) < kEqualityTolerance;
        }

        public static bool operator !=(Vector3 lhs, Vector3 rhs)
        {
            return SquaredLength(lhs - rhs) >= kEqualityTolerance;
        }
    }
}
