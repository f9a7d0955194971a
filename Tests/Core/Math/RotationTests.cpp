/*
 * Checks rotations as Euler angles, quaternions and matrices, along with the vector helpers that
 * turn, blend and normalise. Many tests build a rotation, convert it and compare with the start,
 * allowing for q and -q where the sign is free. Degenerate input gets its own cases: gimbal lock,
 * zero, parallel and opposite vectors. Where a look rotation reports failure by its return value,
 * the tests also pin what it leaves in the output, which differs between the quaternion and the
 * matrix form.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/VectorOperations.h"

namespace rotation_tests
{
namespace
{
void ExpectQuaternionNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-5f)
{
    // A negative dot product means that the two values stand for the rotation with opposite signs,
    // so the actual one is flipped before components are compared.
    float sign = Dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    ExpectQuaternionNear(expected, actual * sign, tolerance);
}

Quaternionf AxisQuat(float x, float y, float z, float angle)
{
    return AxisAngleToQuaternion(Vector3f(x, y, z), angle);
}
}

TEST(EulerAngles, ToQuaternionAndBack)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.7f));
    ExpectQuaternionNear(Quaternionf(0.2198958f, 0.1801459f, 0.2937772f, 0.9126272f), q);
    Vector3f euler(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(QuaternionToEuler(q, euler));
    ExpectVectorNear(Vector3f(0.3f, 0.5f, 0.7f), euler, 2e-6f);
}

TEST(EulerAngles, NegativeAnglesComeBackInZeroToTwoPi)
{
    Vector3f euler;
    // Negative results are wrapped by adding 2 pi: -0.3 comes back as 5.9831855 and -0.7 as
    // 5.5831855.
    EXPECT_TRUE(QuaternionToEuler(EulerToQuaternion(Vector3f(-0.3f, 2.5f, -0.7f)), euler));
    ExpectVectorNear(Vector3f(5.9831855f, 2.5f, 5.5831855f), euler, 2e-6f);
}

TEST(EulerAngles, OrderIsYThenXThenZ)
{
    // R = Ry * Rx * Rz: z is applied first.
    Vector3f angles(0.4f, -1.1f, 2.0f);
    Quaternionf composed = AxisQuat(0, 1, 0, angles.y) * AxisQuat(1, 0, 0, angles.x) * AxisQuat(0, 0, 1, angles.z);
    ExpectSameRotation(composed, EulerToQuaternion(angles), 1e-6f);
}

TEST(EulerAngles, RoundTripsAcrossTheRange)
{
    const Vector3f samples[] = {
        Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.2f, -2.9f, 3.1f), Vector3f(-1.4f, 0.2f, -3.0f),
        Vector3f(0.01f, 6.0f, 0.5f), Vector3f(1.5f, 1.5f, 1.5f), Vector3f(-0.7f, -0.7f, 4.0f),
    };
    for (const Vector3f& sample : samples)
    {
        Quaternionf q = EulerToQuaternion(sample);
        Vector3f euler;
        EXPECT_TRUE(QuaternionToEuler(q, euler));
        for (int i = 0; i < 3; ++i)
        {
            // The accepted range is [0, 2 pi) shifted down by 0.0001, which lets a tiny negative
            // rounding result stay instead of jumping to nearly 2 pi.
            EXPECT_GE(euler[i], -0.0001f);
            EXPECT_LE(euler[i], kTwoPI - 0.0001f);
        }
        ExpectSameRotation(q, EulerToQuaternion(euler));
    }
}

TEST(EulerAngles, GimbalCasesReturnFalseWithZeroZ)
{
    // With x at a pole, y and z turn about the same axis, so one of them is free; the conversion
    // gives the whole turn to y and sets z to 0.
    struct Case { Vector3f in; float expectedX; float expectedY; };
    const Case cases[] = {
        // Looking straight down: only y - z is known.
        { Vector3f(kHalfPI, 0.5f, 0.2f), kHalfPI, 0.3f },
        { Vector3f(kHalfPI, 0.2f, 0.5f), kHalfPI, kTwoPI - 0.3f },
        // Straight up: x reads as 3pi/2 and y carries y + z.
        { Vector3f(-kHalfPI, 0.5f, 0.2f), 4.712389f, 0.7f },
    };
    for (const Case& c : cases)
    {
        Quaternionf q = EulerToQuaternion(c.in);
        Vector3f euler;
        EXPECT_FALSE(QuaternionToEuler(q, euler));
        EXPECT_EQ(c.expectedX, euler.x);
        EXPECT_NEAR(c.expectedY, euler.y, 1e-3f);
        EXPECT_EQ(0.0f, euler.z);
        // Whatever the split, the angles describe the same rotation.
        ExpectSameRotation(q, EulerToQuaternion(euler), 1e-3f);
    }
}

TEST(EulerAngles, MatrixToEulerThresholds)
{
    // m12 = -sin(x): exactly at the 0.999 threshold the gimbal branch is taken.
    Matrix3x3f m;
    m.SetIdentity();
    // sin(x) = 0.999 is about 87.4 degrees, yet x is reported as kHalfPI: the limit is inclusive
    // and snaps to the pole. With one element changed the matrix is no true rotation, which does
    // not matter for testing the limit.
    m.Get(1, 2) = -0.999f;
    Vector3f euler;
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(kHalfPI, euler.x);
    m.Get(1, 2) = -0.9989f;
    EXPECT_TRUE(MatrixToEuler(m, euler));
    m.Get(1, 2) = 0.999f;
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(4.712389f, euler.x);
}

TEST(LookRotation, Cases)
{
    Quaternionf q(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(LookRotationToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), q));
    ExpectQuaternionNear(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f), q);

    EXPECT_TRUE(LookRotationToQuaternion(Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.0f, 1.0f, 0.0f), q));
    ExpectQuaternionNear(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), q);

    const Quaternionf marker(0.5f, 0.5f, 0.5f, 0.5f);
    // The marker shows that a failed call leaves the quaternion as it was. Both failures lack a
    // usable sideways axis: forward along up, and a zero forward.
    q = marker;
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), q));
    EXPECT_EQ(marker, q);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), q));
    EXPECT_EQ(marker, q);
}

TEST(LookRotation, MatrixMapsZToForwardAndFailsToIdentity)
{
    Vector3f forward(1.0f, 2.0f, -2.0f);
    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(forward, Vector3f(0.0f, 1.0f, 0.0f), m));
    ExpectVectorNear(forward / 3.0f, m.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));
    EXPECT_GT(m.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)).y, 0.0f);

    // Unlike the quaternion form, the matrix form overwrites its output on failure. The scale of 5
    // makes the written identity visible; it is set again before the second failure for the same
    // reason.
    m.SetScale(Vector3f(5.0f, 5.0f, 5.0f));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0.0f, 0.0f, 0.000001f), Vector3f(0.0f, 1.0f, 0.0f), m));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i % 4 == 0 ? 1.0f : 0.0f, m[i]);
    m.SetScale(Vector3f(5.0f, 5.0f, 5.0f));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f), m));
    EXPECT_EQ(1.0f, m[0]);
}

TEST(FromToRotation, Cases)
{
    // Opposite vectors have a zero cross product, so any perpendicular axis would do; the table
    // pins the choice, y for x to -x and x for z to -z. A zero or very short vector has no usable
    // direction and yields the identity.
    struct Case { Vector3f from, to; Quaternionf expected; };
    const Case cases[] = {
        { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Quaternionf(0, 1, 0, 0) },
        { Vector3f(0, 0, 1), Vector3f(0, 0, -1), Quaternionf(1, 0, 0, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Quaternionf(0, 0, 0.7071068f, 0.7071068f) },
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1) },
        { Vector3f(0, 1, 0), Vector3f(0, 0.000001f, 0), Quaternionf(0, 0, 0, 1) },
        { Vector3f(0, 2, 0), Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 1) },
    };
    for (const Case& c : cases)
        ExpectQuaternionNear(c.expected, FromToQuaternion(c.from, c.to));
}

TEST(FromToRotation, TurnsFromOntoTo)
{
    // The last two pairs are nearly and exactly opposite, where the axis is poorly defined; the
    // tolerance of 2e-4 below allows for that.
    const Vector3f pairs[][2] = {
        { Vector3f(1, 2, 3), Vector3f(-2, 0.5f, 1) },
        { Vector3f(0, 0, -4), Vector3f(0.1f, 3, 0) },
        { Vector3f(1, 1, 0), Vector3f(-1, -1, 0.0001f) },
        { Vector3f(0.3f, -0.8f, 0.2f), Vector3f(-0.3f, 0.8f, -0.2f) },
    };
    for (const auto& pair : pairs)
    {
        Quaternionf q = FromToQuaternion(pair[0], pair[1]);
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-6f);
        ExpectVectorNear(Normalize(pair[1]), RotateVectorByQuat(q, Normalize(pair[0])), 2e-4f);

        Matrix3x3f m;
        m.SetFromToRotation(Normalize(pair[0]), Normalize(pair[1]));
        ExpectVectorNear(Normalize(pair[1]), m.MultiplyVector3(Normalize(pair[0])), 2e-4f);
    }
}

TEST(Slerp, InterpolatesOnTheShortArc)
{
    Quaternionf a = Quaternionf::identity();
    Quaternionf b = AxisQuat(0, 0, 1, kHalfPI);
    ExpectQuaternionNear(AxisQuat(0, 0, 1, kHalfPI * 0.5f), Slerp(a, b, 0.5f));
    ExpectQuaternionNear(a, Slerp(a, b, 0.0f));
    ExpectQuaternionNear(b, Slerp(a, b, 1.0f));
    // -b is the same rotation: the result must not take the long way round.
    ExpectQuaternionNear(AxisQuat(0, 0, 1, kHalfPI * 0.25f), Slerp(a, -b, 0.25f));
    // t is not clamped.
    ExpectQuaternionNear(AxisQuat(0, 0, 1, kHalfPI * 1.5f), Slerp(a, b, 1.5f), 1e-5f);
}

TEST(Slerp, NearlyParallelUsesNormalisedBlendTowardsNegatedTarget)
{
    Quaternionf q1 = Quaternionf::identity();
    // Dot with q1 is -0.97.
    Quaternionf q2(0.0f, std::sqrt(1.0f - 0.97f * 0.97f), 0.0f, -0.97f);
    // The negative dot product makes Slerp aim at -q2, where the dot is 0.97. So close, it blends
    // linearly and rescales; the expected value repeats that arithmetic step by step because the
    // comparison below is made with ==.
    Quaternionf negated = -q2;
    float t = 0.3f;
    Quaternionf blend = q1 + (negated - q1) * t;
    Quaternionf expected = blend / Magnitude(blend);
    Quaternionf result = Slerp(q1, q2, t);
    EXPECT_EQ(expected, result);
    EXPECT_GT(result.w, 0.0f);
}

TEST(Slerp, AngularDistance)
{
    Quaternionf b = AxisQuat(1, 0, 0, 1.2f);
    EXPECT_NEAR(1.2f, AngularDistance(Quaternionf::identity(), b), 1e-6f);
    // An arc cosine is steep near 1: a dot product short by 6e-8 already reads as about 7e-4
    // radians, hence the wide tolerance.
    EXPECT_NEAR(0.0f, AngularDistance(b, -b), 1e-3f);
    // A dot product that rounds above 1 is clamped, not turned into NaN.
    Quaternionf longer = b * 1.0001f;
    EXPECT_EQ(0.0f, AngularDistance(longer, longer));
}

TEST(VectorOperations, OrthoNormalize)
{
    // Both arguments are changed in place. A zero normal is replaced by +x, and a tangent parallel
    // to the normal, as in the second case, by a perpendicular of the function's choice.
    Vector3f normal(0.0f, 0.0f, 0.0f);
    Vector3f tangent(0.0f, 3.0f, 0.0f);
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), normal);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), tangent);

    normal = Vector3f(0.0f, 0.0f, 1.0f);
    tangent = Vector3f(0.0f, 0.0f, 5.0f);
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), tangent);

    // The tangent gives up its part along the normal: (3, 0, 1) - (1.5, 1.5, 0) = (1.5, -1.5, 1),
    // which is then scaled to unit length.
    normal = Vector3f(2.0f, 2.0f, 0.0f);
    tangent = Vector3f(3.0f, 0.0f, 1.0f);
    OrthoNormalize(normal, tangent);
    EXPECT_NEAR(1.0f, Magnitude(normal), 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(tangent), 1e-6f);
    EXPECT_NEAR(0.0f, Dot(normal, tangent), 1e-6f);
}

TEST(VectorOperations, OrthoNormalVectorIsPerpendicularUnit)
{
    const Vector3f normals[] = { Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                 Normalize(Vector3f(0.2f, -0.3f, 0.9f)), Normalize(Vector3f(-5, 1, 0.1f)) };
    for (const Vector3f& n : normals)
    {
        Vector3f p = OrthoNormalVector(n);
        EXPECT_NEAR(1.0f, Magnitude(p), 1e-6f);
        EXPECT_NEAR(0.0f, Dot(n, p), 1e-6f);
    }
}

TEST(VectorOperations, MoveTowards)
{
    Vector3f current(1.0f, 1.0f, 1.0f);
    Vector3f target(1.0f, 5.0f, 1.0f);
    // The gap is 4, so a step of 4 or more lands on the target itself without overshoot.
    EXPECT_EQ(target, MoveTowards(current, target, 4.0f));
    EXPECT_EQ(target, MoveTowards(current, target, 10.0f));
    ExpectVectorNear(Vector3f(1.0f, 2.5f, 1.0f), MoveTowards(current, target, 1.5f));
    // A negative distance moves away.
    ExpectVectorNear(Vector3f(1.0f, 0.0f, 1.0f), MoveTowards(current, target, -1.0f));
}

TEST(VectorOperations, RotateTowards)
{
    Vector3f r = RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 0.1f, 0.0f);
    ExpectVectorNear(Vector3f(std::cos(0.1f), std::sin(0.1f), 0.0f), r);

    // The angle stops at the target and the length changes by at most the limit.
    r = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 5, 0), 10.0f, 1.0f);
    // The length heads from 2 towards 5 but may change by 1, so it ends at 3.
    ExpectVectorNear(Vector3f(0.0f, 3.0f, 0.0f), r, 1e-6f);
    r = RotateTowards(Vector3f(0, 0, 4), Vector3f(0, 0, 1), 1.0f, 0.5f);
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 3.5f), r, 1e-6f);

    // Opposite vectors turn about a perpendicular axis by the full max angle.
    r = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f, 0.0f);
    // The turning axis is the function's choice, so just the part along x and the length are
    // checked.
    EXPECT_NEAR(std::cos(0.5f), r.x, 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(r), 1e-6f);

    // A zero vector moves linearly.
    ExpectVectorNear(Vector3f(0.0f, 0.5f, 0.0f), RotateTowards(Vector3f(0, 0, 0), Vector3f(0, 2, 0), 1.0f, 0.5f));
}

TEST(VectorOperations, SlerpVector3)
{
    // Direction and length are blended apart: halfway between lengths 1 and 2 is 1.5, at 45
    // degrees.
    Vector3f r = SlerpVector3(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    ExpectVectorNear(Vector3f(1.5f * 0.70710677f, 1.5f * 0.70710677f, 0.0f), r);
    r = SlerpVector3(Vector3f(1, 0, 0), Vector3f(-3, 0, 0), 0.5f);
    // Opposite vectors pass through some perpendicular direction, so x is 0 halfway and the length
    // is (1 + 3) / 2 = 2.
    EXPECT_NEAR(0.0f, r.x, 1e-6f);
    EXPECT_NEAR(2.0f, Magnitude(r), 1e-6f);
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 1.5f), SlerpVector3(Vector3f(0, 0, 0), Vector3f(0, 0, 3), 0.5f));
    // Parallel vectors blend linearly.
    ExpectVectorNear(Vector3f(0.0f, 2.0f, 0.0f), SlerpVector3(Vector3f(0, 1, 0), Vector3f(0, 3, 0), 0.5f));
}

TEST(VectorOperations, NormalizeRobust)
{
    // An inverse length of 0 marks the fallback: a vector too short to normalise comes back as +y.
    // In the last case the squares exceed the float range and so does the length itself, about
    // 4.2e38, but its inverse can still be represented.
    struct Case { Vector3f in; Vector3f expected; float expectedInvLength; };
    const Case cases[] = {
        { Vector3f(1e-6f, -1e-6f, 2.0f), Vector3f(0, 0, 1), 0.5f },
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f },
        { Vector3f(-1e-6f, 0, 0), Vector3f(0, 1, 0), 0.0f },
        { Vector3f(-3, 4, -12), Vector3f(-0.2307692f, 0.3076923f, -0.9230769f), 1.0f / 13.0f },
        { Vector3f(-4, 0, 0), Vector3f(-1, 0, 0), 0.25f },
        // A naive length would overflow.
        { Vector3f(3e38f, 3e38f, 0), Vector3f(0.70710677f, 0.70710677f, 0), 0.70710677f / 3e38f },
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        Vector3f v = NormalizeRobust(c.in, invLength);
        ExpectVectorNear(c.expected, v, 1e-6f);
        EXPECT_FLOAT_EQ(c.expectedInvLength, invLength);
    }

    float scale = 0.0f, leader = 0.0f;
    // The largest magnitude is split off, so leader is 12 and scale is 12 / 13. Their quotient,
    // scale / leader, is the inverse length 1/13; for a zero vector, leader 1 and scale 0 keep
    // that quotient at 0 with no division by zero.
    NormalizeRobustDetailed(Vector3f(-3, 4, -12), scale, leader);
    EXPECT_EQ(12.0f, leader);
    EXPECT_NEAR(0.9230769f, scale, 1e-6f);
    NormalizeRobustDetailed(Vector3f(0, 0, 0), scale, leader);
    EXPECT_EQ(1.0f, leader);
    EXPECT_EQ(0.0f, scale);
}
} // namespace rotation_tests
