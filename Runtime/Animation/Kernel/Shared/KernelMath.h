#pragma once
#include <cmath>
#include <cstddef>

#include "Runtime/Core/Math/ComponentIndex.h"

// Four-wide float arithmetic of the animation kernel. Positions keep 0 and
// scales 1 in the fourth lane; quaternions are (x, y, z, w) with the Hamilton
// product. Trigonometry inside the kernel goes through the polynomial
// approximations below so that every platform computes the same poses.
namespace trovel
{
struct alignas(16) float4
{
    float x, y, z, w;

    float4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    float4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit float4(float s) : x(s), y(s), z(s), w(s) {}

    // Lanes x, y, z, w for 0 to 3; any other index gets w (see ComponentIndex.h).
    float& operator[](int i) { return PickComponent(i, x, y, z, w); }
    float operator[](int i) const { return const_cast<float4&>(*this)[i]; }
};
static_assert(sizeof(float4) == 16 && alignof(float4) == 16, "float4 is four packed floats, 16-byte aligned");
static_assert(offsetof(float4, y) == 4 && offsetof(float4, z) == 8 && offsetof(float4, w) == 12,
              "lanes x, y, z, w in that order");

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline float4 operator+(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 operator-(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
inline float4 operator*(const float4& a, const float4& b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline float4 operator/(const float4& a, const float4& b) { return float4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w); }
inline float4 operator*(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline float4 operator*(float s, const float4& a) { return a * s; }

inline float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float4 Cross3(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// 1 / sqrt(v): an estimate refined by two Newton steps (the estimate here is
// the library root, so the steps keep it at full precision).
float RSqrt(float v);
// sqrt through RSqrt; 0 for 0.
float SqrtA(float v);
inline float Length3(const float4& v) { return SqrtA(Dot3(v, v)); }
inline float4 Normalize3(const float4& v) { return v * RSqrt(Dot3(v, v)); }

// Polynomial approximations shared by the pose math.
float Atan2A(float y, float x);
float AsinA(float v);
float SinA(float h);
float CosA(float h);
float AcosA(float v);

// Quaternion helpers.
inline float4 QuatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }
inline float4 QuatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                  a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float4 QuatNormalize(const float4& q) { return q * RSqrt(Dot4(q, q)); }
// Rotation of the vector part of v by the unit quaternion q (fourth lane 0).
float4 QuatRotate(const float4& q, const float4& v);
// Shortest-arc rotation taking the direction of u to that of v.
float4 QuatArc(const float4& u, const float4& v);
// Rotation by `angle` radians about the unit axis.
float4 QuatAxisAngle(const float4& axis, float angle);
// q or -q, whichever lies on the side of `reference`.
inline float4 QuatAlign(const float4& reference, const float4& q) { return Dot4(reference, q) < 0.0f ? -q : q; }
// Sign-aligned normalised linear interpolation from a to b.
float4 QuatLerp(const float4& a, const float4& b, float t);
// normalize(w * q.xyz, q.w): the rotation q scaled towards identity by w.
inline float4 QuatWeight(const float4& q, float w) { return QuatNormalize(float4(q.x * w, q.y * w, q.z * w, q.w)); }

// A translation, rotation and scale, applied in the order scale, rotate, translate.
struct alignas(16) xform
{
    float4 t; // fourth lane 0
    float4 q; // unit quaternion
    float4 s; // fourth lane 1

    xform() : t(0.0f, 0.0f, 0.0f, 0.0f), q(QuatIdentity()), s(1.0f, 1.0f, 1.0f, 1.0f) {}
    xform(const float4& inT, const float4& inQ, const float4& inS) : t(inT), q(inQ), s(inS) {}
};
static_assert(sizeof(xform) == 48, "xform is three float4");

inline xform XformIdentity() { return xform(); }
// Parent a composed with child b (b applied first).
xform XformMul(const xform& a, const xform& b);
// The local xform of a node whose parent's global xform is `parent` and whose own is `global`.
xform XformInvMul(const xform& parent, const xform& global);
}
