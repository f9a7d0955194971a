#pragma once
#include <cstddef>
#include "Runtime/Core/Math/ComponentIndex.h"
#include "Runtime/Core/Math/Vector3.h"

// Rotation quaternion x, y, z, w (16 bytes, in that order in memory and in
// serialized data). Taken as unit length; only the functions that say so normalise.
struct Quaternionf
{
    float x, y, z, w;

    // Default-constructs to the identity: a zero quaternion is never a rotation.
    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // x, y, z, w for 0 to 3; any other index gets w (see ComponentIndex.h).
    float& operator[](int i) { return PickComponent(i, x, y, z, w); }
    const float& operator[](int i) const { return const_cast<Quaternionf&>(*this)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};
static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four packed floats");
static_assert(offsetof(Quaternionf, y) == 4 && offsetof(Quaternionf, z) == 8 && offsetof(Quaternionf, w) == 12,
              "x, y, z, w in that order");

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator-(const Quaternionf& a) { return Quaternionf(-a.x, -a.y, -a.z, -a.w); }
inline Quaternionf operator*(const Quaternionf& a, float s) { return Quaternionf(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& a) { return a * s; }
inline Quaternionf operator/(const Quaternionf& a, float s) { return Quaternionf(a.x / s, a.y / s, a.z / s, a.w / s); }

// Hamilton product: (a * b) applied to a vector rotates by b first, then a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// Divides by the length, or gives the identity when the length is below 0.00001.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float m = Magnitude(q);
    return m < Vector3f::epsilon ? Quaternionf::identity() : q / m;
}

// Half-angle quaternion of a rotation by angle (radians) about a unit axis.
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float halfAngle = angle * 0.5f;
    float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

// Rotates v by q (q·v·q*), written out as the rotation matrix rows of q.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}
inline Vector3f operator*(const Quaternionf& q, const Vector3f& v) { return RotateVectorByQuat(q, v); }

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float tolerance = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}

// Rotation conversions, look and from-to rotations, interpolation (QuaternionMath.cpp).
Quaternionf EulerToQuaternion(const Vector3f& euler);
bool QuaternionToEuler(const Quaternionf& q, Vector3f& euler);
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& result);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
float AngularDistance(const Quaternionf& q1, const Quaternionf& q2);
