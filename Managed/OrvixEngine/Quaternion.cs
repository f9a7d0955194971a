using System;
using System.Runtime.CompilerServices;
using OrvixEngineInternal;

namespace OrvixEngine
{
    // A rotation, laid out as the native Quaternionf. Nothing here keeps it
    // normalised; constructions from angles and directions, interpolation and
    // the inverse are native.
    public struct Quaternion
    {
        const float kRadiansToDegrees = 57.2957802f;
        const float kDegreesToRadians = 0.0174532924f;
        const float kEqualityDot = 0.999998987f;
        const string kIndexMessage = "Invalid Quaternion index!";
        const string kTextFormat = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";
        const string kFormattedTextFormat = "({0}, {1}, {2}, {3})";

        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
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
                    case 3: return w;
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
                    case 3: w = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public void Set(float new_x, float new_y, float new_z, float new_w)
        {
            x = new_x;
            y = new_y;
            z = new_z;
            w = new_w;
        }

        public static Quaternion identity
        {
            get { return new Quaternion(0f, 0f, 0f, 1f); }
        }

        public static float Dot(Quaternion a, Quaternion b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        }

        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            return INTERNAL_CALL_AngleAxis(angle, ref axis);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            Internal_ToAxisAngleRad(this, out axis, out angle);
            angle *= kRadiansToDegrees;
        }

        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection);

        public void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            this = FromToRotation(fromDirection, toDirection);
        }

        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        public static Quaternion LookRotation(Vector3 forward)
        {
            Vector3 up = Vector3.up;
            return INTERNAL_CALL_LookRotation(ref forward, ref up);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        public void SetLookRotation(Vector3 view)
        {
            Vector3 up = Vector3.up;
            SetLookRotation(view, up);
        }

        public void SetLookRotation(Vector3 view, Vector3 up)
        {
            this = LookRotation(view, up);
        }

        public static Quaternion Slerp(Quaternion a, Quaternion b, float t)
        {
            return INTERNAL_CALL_Slerp(ref a, ref b, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion a, ref Quaternion b, float t);

        public static Quaternion Lerp(Quaternion a, Quaternion b, float t)
        {
            return INTERNAL_CALL_Lerp(ref a, ref b, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion a, ref Quaternion b, float t);

        public static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
        {
            float angle = Angle(from, to);
            if (angle == 0f)
                return to;
            float t = Mathf.Min(1f, maxDegreesDelta / angle);
            return UnclampedSlerp(from, to, t);
        }

        public static Quaternion UnclampedSlerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_UnclampedSlerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion from, ref Quaternion to, float t);

        public static Quaternion Inverse(Quaternion rotation)
        {
            return INTERNAL_CALL_Inverse(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        public override string ToString()
        {
            return StringFormatHelper.FormatString(kTextFormat, x, y, z, w);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(kFormattedTextFormat, x.ToString(format), y.ToString(format),
                                                   z.ToString(format), w.ToString(format));
        }

        public static float Angle(Quaternion a, Quaternion b)
        {
            return Mathf.Acos(Mathf.Min(Mathf.Abs(Dot(a, b)), 1f)) * 2f * kRadiansToDegrees;
        }

        public Vector3 eulerDegrees
        {
            get { return Internal_ToEulerRad(this) * kRadiansToDegrees; }
            set { this = Internal_FromEulerRad(value * kDegreesToRadians); }
        }

        public static Quaternion FromEulerDegrees(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * kDegreesToRadians);
        }

        public static Quaternion FromEulerDegrees(Vector3 euler)
        {
            return Internal_FromEulerRad(euler * kDegreesToRadians);
        }

        static Vector3 Internal_ToEulerRad(Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_ToEulerRad(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);

        static Quaternion Internal_FromEulerRad(Vector3 euler)
        {
            return INTERNAL_CALL_Internal_FromEulerRad(ref euler);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);

        static void Internal_ToAxisAngleRad(Quaternion q, out Vector3 axis, out float angle)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref q, out axis, out angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);

        // Radian forms: no degree conversion.
        public static Quaternion FromEulerRadians(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z));
        }

        public static Quaternion FromEulerRadians(Vector3 euler)
        {
            return Internal_FromEulerRad(euler);
        }

        public void SetFromEulerRadians(float x, float y, float z)
        {
            this = Internal_FromEulerRad(new Vector3(x, y, z));
        }

        public void SetFromEulerRadians(Vector3 euler)
        {
            this = Internal_FromEulerRad(euler);
        }

        public Vector3 ToEulerRadians()
        {
            return Internal_ToEulerRad(this);
        }

        public static Quaternion EulerRadians(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z));
        }

        public static Quaternion EulerRadians(Vector3 euler)
        {
            return Internal_FromEulerRad(euler);
        }

        public void ToAxisAngleRadians(out Vector3 axis, out float angle)
        {
            Internal_ToAxisAngleRad(this, out axis, out angle);
        }

        public void SetEulerRadians(float x, float y, float z)
        {
            SetFromEulerRadians(new Vector3(x, y, z));
        }

        public void SetEulerRadians(Vector3 euler)
        {
            this = FromEulerRadians(euler);
        }

        public static Vector3 ToEulerRadians(Quaternion rotation)
        {
            return Internal_ToEulerRad(rotation);
        }

        public Vector3 GetEulerRadians()
        {
            return Internal_ToEulerRad(this);
        }

        public static Quaternion AxisAngle(Vector3 axis, float angle)
        {
            return INTERNAL_CALL_AxisAngle(ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);

        public void SetAxisAngle(Vector3 axis, float angle)
        {
            this = AxisAngle(axis, angle);
        }

        public override int GetHashCode()
        {
            return FloatBits.Combine(FloatBits.Of(x), FloatBits.Of(y), FloatBits.Of(z), FloatBits.Of(w));
        }

        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
        }

        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                                  lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                                  lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                                  lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
        }

        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float num = rotation.x * 2f;
            float num2 = rotation.y * 2f;
            float num3 = rotation.z * 2f;
            float num4 = rotation.x * num;
            float num5 = rotation.y * num2;
            float num6 = rotation.z * num3;
            float num7 = rotation.x * num2;
            float num8 = rotation.x * num3;
            float num9 = rotation.y * num3;
            float num10 = rotation.w * num;
            float num11 = rotation.w * num2;
            float num12 = rotation.w * num3;
            Vector3 result;
            result.x = (1f - (num5 + num6)) * point.x + (num7 - num12) * point.y + (num8 + num11) * point.z;
            result.y = (num7 + num12) * point.x + (1f - (num4 + num6)) * point.y + (num9 - num10) * point.z;
            result.z = (num8 - num11) * point.x + (num9 + num10) * point.y + (1f - (num4 + num5)) * point.z;
            return result;
        }

        public static bool operator ==(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) > kEqualityDot;
        }

        public static bool operator !=(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) <= kEqualityDot;
        }
    }
}
