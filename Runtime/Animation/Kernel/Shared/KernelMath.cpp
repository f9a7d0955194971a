#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trovel
{
float RSqrt(float v)
{
    float y = 1.0f / std::sqrt(v);
    if (!std::isfinite(y) || v <= 0.0f)
        return y;
    y = y * (1.5f - 0.5f * v * y * y);
    y = y * (1.5f - 0.5f * v * y * y);
    return y;
}

float SqrtA(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    return v * RSqrt(v);
}

float Atan2A(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float r = std::min(ax, ay) / std::max(std::max(ax, ay), 1.17549435e-38f);
    float p = r * (0.970562756f - 0.18951416f * r * r);
    if (ay > ax)
        p = 1.57079637f - p;
    if (x < 0.0f)
        p = 3.14159274f - p;
    return std::copysign(p, y);
}

float AsinA(float v)
{
    const float a = std::fabs(v);
    const float poly = 1.57045996f - 0.202755004f * a + 0.047259599f * v * v;
    const float root = SqrtA(1.0f - a);
    return std::copysign(1.57045996f - root * poly, v);
}

// The limb solver wants its angles to about 1e-4, closer than the arc-sine
// polynomial gets (1e-3): arc cosine and the axis-angle rotation use the library.
float AcosA(float v)
{
    return std::acos(std::min(std::max(v, -1.0f), 1.0f));
}

namespace
{
// Round to nearest with ties to even (the default rounding mode).
float KernelRoundEven(float v)
{
    return std::nearbyint(v);
}

float KernelSinePolynomial(float g)
{
    const float g2 = g * g;
    return g * (6.28318548f - 41.2831841f * g2 + 76.0354614f * g2 * g2);
}
}

float CosA(float h)
{
    const float u = h * 0.159154937f;
    const float f1 = u - KernelRoundEven(u);
    return KernelSinePolynomial(0.25f - std::fabs(f1));
}

float SinA(float h)
{
    const float u = h * 0.159154937f - 0.25f;
    const float f2 = u - KernelRoundEven(u);
    return KernelSinePolynomial(0.25f - std::fabs(f2));
}

float4 QuatRotate(const float4& q, const float4& v)
{
    // v + 2w (q x v) + 2 q x (q x v)
    const float4 qv(q.x, q.y, q.z, 0.0f);
    const float4 c = Cross3(qv, v);
    const float4 cc = Cross3(qv, c);
    const float4 r = v + c * (2.0f * q.w) + cc * 2.0f;
    return float4(r.x, r.y, r.z, 0.0f);
}

float4 QuatArc(const float4& u, const float4& v)
{
    const float4 c = Cross3(u, v);
    const float w = Length3(u) * Length3(v) + Dot3(u, v);
    const float4 q(c.x, c.y, c.z, w);
    if (Dot4(q, q) > std::numeric_limits<float>::min())
        return QuatNormalize(q);
    // Exactly opposite directions have no single shortest arc: a half turn
    // about one fixed perpendicular of u, never the NaN of a zero quaternion.
    float4 axis = Cross3(u, float4(1.0f, 0.0f, 0.0f, 0.0f));
    if (Dot3(axis, axis) <= std::numeric_limits<float>::min())
        axis = Cross3(u, float4(0.0f, 1.0f, 0.0f, 0.0f));
    if (Dot3(axis, axis) <= std::numeric_limits<float>::min())
        return QuatIdentity(); // u is zero
    return QuatNormalize(float4(axis.x, axis.y, axis.z, 0.0f));
}

float4 QuatAxisAngle(const float4& axis, float angle)
{
    const float s = std::sin(0.5f * angle);
    return float4(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
}

float4 QuatLerp(const float4& a, const float4& b, float t)
{
    const float4 aligned = QuatAlign(a, b);
    return QuatNormalize(a + (aligned - a) * t);
}

xform XformMul(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + QuatRotate(a.q, a.s * b.t);
    r.q = QuatNormalize(QuatMul(a.q, b.q));
    r.s = a.s * b.s;
    return r;
}

xform XformInvMul(const xform& parent, const xform& global)
{
    xform r;
    const float4 local = QuatRotate(QuatConj(parent.q), global.t - parent.t);
    r.t = float4(local.x / parent.s.x, local.y / parent.s.y, local.z / parent.s.z, 0.0f);
    r.q = QuatNormalize(QuatMul(QuatConj(parent.q), global.q));
    r.s = global.s / parent.s;
    return r;
}
}
