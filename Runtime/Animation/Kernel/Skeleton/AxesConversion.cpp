/*
 * Converts a joint's local rotation to three limit-relative muscle values and back. A rotation is
 * first carried into the joint frame with m_PreQ and m_PostQ, then split into angles, and each
 * angle is divided by the limit on its side of zero. Type 3 splits into Euler angles; the other
 * types use tangents of half angles, where types 1 and 2 differ in whether the roll comes before
 * or after the swing. The formulas that build a quaternion from tangents and those that take it
 * apart must change together.
 */
#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

namespace trovel
{
namespace
{
const float kAxesGimbalLimit = 0.499998987f;
const float kAxesHalfPi = 1.57079637f;
const float kAxesMaxHalfAngle = 1.57079542f;
const float kAxesPi = 3.14159274f;

bool AxesSignNegative(float s)
{
    // Tests the sign bit, so -0.0f counts as negative, which a comparison with zero would miss.
    return std::signbit(s);
}

// Half-angle tangents to Euler angles for the parameterisations 1, 2 and other.
float4 AxesTangentsToAngles(const Axes& axes, const float4& qj)
{
    float w = qj.w;
    if (w == 0.0f)
        w = 0.000001f;
    const float vx = qj.x / w, vy = qj.y / w, vz = qj.z / w;
    const float tx = vx;
    float ty, tz;
    const float denominator = 1.0f + tx * tx;
    if (axes.m_Type == 1)
    {
        // Solves vy = ty + tx * tz and vz = tz - tx * ty, the type 1 product in AxesFromMuscles,
        // for ty and tz. Type 2 has the signs of tx swapped.
        ty = (vy - vz * tx) / denominator;
        tz = (vz + vy * tx) / denominator;
    }
    else if (axes.m_Type == 2)
    {
        ty = (vy + vz * tx) / denominator;
        tz = (vz - vy * tx) / denominator;
    }
    else
    {
        ty = vy;
        tz = vz;
    }
    float t[3] = {tx, ty, tz};
    for (int i = 0; i < 3; ++i)
        if (AxesSignNegative(axes.m_Sgn[i]))
            t[i] = -t[i];
    return float4(2.0f * std::atan(t[0]), 2.0f * std::atan(t[1]), 2.0f * std::atan(t[2]), 0.0f);
}

float4 AxesEulerAngles(const float4& qj)
{
    const float x = qj.x, y = qj.y, z = qj.z, w = qj.w;
    // This is minus half the sine of the middle angle, so values near 0.5 or -0.5 mean a quarter
    // turn. There the outer two angles turn about the same axis, and the whole turn is given to
    // the first.
    const float s = x * z - w * y;
    if (s >= kAxesGimbalLimit)
        return float4(Atan2A(x * w - y * z, -x * z - y * w), -kAxesHalfPi, 0.0f, 0.0f);
    if (s <= -kAxesGimbalLimit)
        return float4(Atan2A(x * y - w * z, w * w + y * y - 0.5f), kAxesHalfPi, 0.0f, 0.0f);
    return float4(Atan2A(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)),
                  AsinA(2.0f * (w * y - x * z)),
                  Atan2A(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)), 0.0f);
}

float AxesWrapAngle(float a)
{
    const float twoPi = 2.0f * kAxesPi;
    // Wraps the magnitude into -pi to pi and then restores the sign: 4.0 gives 7.14 - 6.28 - 3.14
    // = -2.28.
    const float m = std::fabs(a) + kAxesPi;
    const float r = m - twoPi * std::trunc(m / twoPi) - kAxesPi;
    return std::copysign(1.0f, a) * r;
}

// Muscle values to the signed half-angle tangents of the three axes.
void AxesMusclesToTangents(const Axes& axes, const float4& muscles, float t[3])
{
    for (int i = 0; i < 3; ++i)
    {
        const float angle = MuscleToAngle(muscles[i], axes.m_Limit.m_Min[i], axes.m_Limit.m_Max[i]);
        // The clamp stops just short of a quarter turn, where the cosine below would reach zero.
        const float h = std::min(std::max(0.5f * AxesWrapAngle(angle), -kAxesMaxHalfAngle), kAxesMaxHalfAngle);
        t[i] = SinA(h) / CosA(h);
        if (AxesSignNegative(axes.m_Sgn[i]))
            t[i] = -t[i];
    }
}
}

float AngleToMuscle(float a, float limitMin, float limitMax)
{
    if (a < 0.0f)
    {
        // Both values are negative here and the result must be too: -0.5 with a limit of -1 gives
        // -0.5. A limit of 0 locks this side, and one of the wrong sign passes the angle through
        // unscaled.
        if (limitMin < 0.0f)
            return -a / limitMin;
        return limitMin > 0.0f ? a : 0.0f;
    }
    if (limitMax > 0.0f)
        return a / limitMax;
    return limitMax < 0.0f ? a : 0.0f;
}

float MuscleToAngle(float m, float limitMin, float limitMax)
{
    if (m < 0.0f)
    {
        // Inverse of AngleToMuscle, with the same cases for zero and wrong-signed limits.
        if (limitMin < 0.0f)
            return -limitMin * m;
        return limitMin > 0.0f ? m : 0.0f;
    }
    if (limitMax > 0.0f)
        return limitMax * m;
    return limitMax < 0.0f ? m : 0.0f;
}

float4 AxesToMuscles(const Axes& axes, const float4& q)
{
    // Undoes the m_PreQ * qj * conj(m_PostQ) product that AxesFromMuscles ends with.
    const float4 qj = QuatNormalize(QuatMul(QuatMul(QuatConj(axes.m_PreQ), q), axes.m_PostQ));
    const float4 angles = axes.m_Type == 3 ? AxesEulerAngles(qj) : AxesTangentsToAngles(axes, qj);
    float4 muscles;
    for (int i = 0; i < 3; ++i)
        muscles[i] = AngleToMuscle(angles[i], axes.m_Limit.m_Min[i], axes.m_Limit.m_Max[i]);
    muscles.w = 0.0f;
    return muscles;
}

float4 AxesFromMuscles(const Axes& axes, const float4& muscles)
{
    float4 qj;
    if (axes.m_Type == 3)
    {
        float sn[3], cs[3];
        for (int i = 0; i < 3; ++i)
        {
            sn[i] = SinA(0.5f * muscles[i]);
            cs[i] = CosA(0.5f * muscles[i]);
        }
        const float sx = sn[0], cx = cs[0], sy = sn[1], cy = cs[1], sz = sn[2], cz = cs[2];
        qj = float4(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
    }
    else
    {
        float t[3];
        AxesMusclesToTangents(axes, muscles, t);
        const float tx = t[0], ty = t[1], tz = t[2];
        if (axes.m_Type == 1)
            qj = float4(tx, ty + tx * tz, tz - tx * ty, 1.0f);
        else if (axes.m_Type == 2)
            qj = float4(tx, ty - tx * tz, tz + tx * ty, 1.0f);
        else
            qj = float4(tx, ty, tz, 1.0f);
        qj = QuatNormalize(qj);
    }
    return QuatNormalize(QuatMul(QuatMul(axes.m_PreQ, qj), QuatConj(axes.m_PostQ)));
}

float4 AxesZYRoll(const Axes& axes, const float4& muscles)
{
    float t[3];
    AxesMusclesToTangents(axes, muscles, t);
    // The product (0, ty, tz, 1) * (tx, 0, 0, 1) written out, which applies the roll first.
    return QuatNormalize(float4(t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f));
}

float4 AxesZYPostQ(const Axes& axes, const float4& parentQ, const float4& q)
{
    const float4 local = QuatNormalize(QuatMul(QuatConj(parentQ), q));
    const float4 a = QuatNormalize(QuatMul(QuatMul(QuatConj(axes.m_PreQ), local), axes.m_PostQ));
    const float4 angles = AxesTangentsToAngles(axes, a);
    float4 muscles;
    for (int i = 0; i < 3; ++i)
        muscles[i] = AngleToMuscle(angles[i], axes.m_Limit.m_Min[i], axes.m_Limit.m_Max[i]);
    muscles.x = 0.0f; // the roll goes
    muscles.w = 0.0f;
    float t[3];
    AxesMusclesToTangents(axes, muscles, t);
    const float4 swing = QuatNormalize(float4(0.0f, t[1], t[2], 1.0f));
    // m_PostQ is not undone here, so the result is the joint frame's orientation in world space.
    return QuatNormalize(QuatMul(QuatMul(parentQ, axes.m_PreQ), swing));
}
}
