using System;
using OrvixEngineInternal;

namespace OrvixEngine
{
    // A 2-D point, direction or size.
    public struct Vector2
    {
        const float kNormalizeThreshold = 1e-5f;
        const float kRadiansToDegrees = 57.2957802f;
        const float kSmallestSmoothTime = 0.0001f;
        const float kDampSecondOrder = 0.48f;
        const float kDampThirdOrder = 0.235f;
        const string kIndexMessage = "Invalid Vector2 index!";
        const string kTextFormat = "({0:F1}, {1:F1})";
        const string kFormattedTextFormat = "({0}, {1})";

        public float x;
        public float y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public void Set(float new_x, float new_y)
        {
            x = new_x;
            y = new_y;
        }

        public static Vector2 Lerp(Vector2 a, Vector2 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }

        public static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta)
        {
            Vector2 d = target - current;
            float len = d.length;
            if (len <= maxDistanceDelta || len == 0f)
                return target;
            return current + d / len * maxDistanceDelta;
        }

        public static Vector2 Scale(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x * b.x, a.y * b.y);
        }

        public void Scale(Vector2 scale)
        {
            x *= scale.x;
            y *= scale.y;
        }

        public void Normalize()
        {
            float len = length;
            if (len > kNormalizeThreshold)
                this = this / len;
            else
                this = new Vector2(0f, 0f);
        }

        public Vector2 normalized
        {
            get
            {
                Vector2 copy = new Vector2(x, y);
                copy.Normalize();
                return copy;
            }
        }

        public override string ToString()
        {
            return StringFormatHelper.FormatString(kTextFormat, x, y);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(kFormattedTextFormat, x.ToString(format), y.ToString(format));
        }

        public override int GetHashCode()
        {
            return FloatBits.Combine(FloatBits.Of(x), FloatBits.Of(y));
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        public static float Dot(Vector2 lhs, Vector2 rhs)
        {
            return lhs.x * rhs.x + lhs.y * rhs.y;
        }

        public float length
        {
            get { return Mathf.Sqrt(x * x + y * y); }
        }

        public float squaredLength
        {
            get { return x * x + y * y; }
        }

        public static float Angle(Vector2 from, Vector2 to)
        {
            return Mathf.Acos(Mathf.Clamp(Dot(from.normalized, to.normalized), -1f, 1f)) * kRadiansToDegrees;
        }

        public static float Distance(Vector2 a, Vector2 b)
        {
            return (a - b).length;
        }

        public static Vector2 ClampLength(Vector2 vector, float maxLength)
        {
            if (vector.squaredLength > maxLength * maxLength)
                return vector.normalized * maxLength;
            return vector;
        }

        public static float SquaredLength(Vector2 a)
        {
            return a.x * a.x + a.y * a.y;
        }

        public float SquaredLength()
        {
            return x * x + y * y;
        }

        public static Vector2 Min(Vector2 lhs, Vector2 rhs)
        {
            return new Vector2(Mathf.Min(lhs.x, rhs.x), Mathf.Min(lhs.y, rhs.y));
        }

        public static Vector2 Max(Vector2 lhs, Vector2 rhs)
        {
            return new Vector2(Mathf.Max(lhs.x, rhs.x), Mathf.Max(lhs.y, rhs.y));
        }

        public static Vector2 DampTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime, float maxSpeed)
        {
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static Vector2 DampTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime)
        {
            return DampTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, Time.deltaTime);
        }

        public static Vector2 DampTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = Mathf.Max(kSmallestSmoothTime, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float k = 1f / (1f + x + kDampSecondOrder * x * x + kDampThirdOrder * x * x * x);
            Vector2 change = current - target;
            Vector2 goal = target;
            float maxChange = maxSpeed * smoothTime;
            change = ClampLength(change, maxChange);
            target = current - change;
            Vector2 temp = (velocity + omega * change) * deltaTime;
            velocity = (velocity - omega * temp) * k;
            Vector2 output = target + (change + temp) * k;
            if (Dot(goal - current, output - goal) > 0f)
            {
                output = goal;
                velocity = (output - goal) / deltaTime;
            }
            return output;
        }

        public static Vector2 zero { get { return new Vector2(0f, 0f); } }
        public static Vector2 one { get { return new Vector2(1f, 1f); } }
        public static Vector2 up { get { return new Vector2(0f, 1f); } }
        public static Vector2 right { get { return new Vector2(1f, 0f); } }

        public static Vector2 operator +(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x + b.x, a.y + b.y);
        }

        public static Vector2 operator -(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x - b.x, a.y - b.y);
        }

        public static Vector2 operator -(Vector2 a)
        {
            return new Vector2(-a.x, -a.y);
        }

        public static Vector2 operator *(Vector2 a, float d)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        public static Vector2 operator *(float d, Vector2 a)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        public static Vector2 operator /(Vector2 a, float d)
        {
            return new Vector2(a.x / d, a.y / d);
        }

        public static bool operator ==(Vector2 lhs, Vector2 rhs)
        {
            return SquaredLength(lhs - rhs) < Vector3.kEqualityTolerance;
        }

        public static bool operator !=(Vector2 lhs, Vector2 rhs)
        {
            return SquaredLength(lhs - rhs) >= Vector3.kEqualityTolerance;
        }

        public static implicit operator Vector2(Vector3 v)
        {
            return new Vector2(v.x, v.y);
        }

        public static implicit operator Vector3(Vector2 v)
        {
            return new Vector3(v.x, v.y, 0f);
        }
    }
}
