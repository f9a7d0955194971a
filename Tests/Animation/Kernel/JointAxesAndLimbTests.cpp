/*
 * Converts known rotations to muscle values and back for several axes types, then runs the limb
 * helpers on small chains whose geometry can be worked out by hand. The axes tests set limits
 * first and compare either the muscle or the rotation that comes back. The limb solvers change the
 * local pose, so tests that check where the limb's end lands rebuild the global pose first. A
 * second namespace uses unit limits to check how roll is separated from swing.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Skeleton/PoseChain.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace joint_axes_and_limb_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::HeapAllocator;
using AnimationTest::MakeSkeleton;
using AnimationTest::Multiply;

// Puts the same limit on both sides of zero, so the muscle is angle / limit whichever way the
// joint turns: with limit 0.25, 0.5 rad gives 2 and -0.5 rad gives -2, unclamped.
Axes AxesOfType(uint32_t type, float limit)
{
    Axes axes;
    axes.m_Type = type;
    axes.m_Limit.m_Min = float4(-limit, -limit, -limit, 0);
    axes.m_Limit.m_Max = float4(limit, limit, limit, 0);
    return axes;
}

TEST(AnimationJointAxes, ApproximationsMatchTheLibraryFunctions)
{
    for (float v = -3.0f; v <= 3.0f; v += 0.125f)
    {
        EXPECT_NEAR(std::sin(v), SinA(v), 4e-4f) << v;
        EXPECT_NEAR(std::cos(v), CosA(v), 4e-4f) << v;
        EXPECT_NEAR(std::atan2(v, 0.7f), Atan2A(v, 0.7f), 5.5e-3f) << v;
        EXPECT_NEAR(std::atan2(0.3f, v), Atan2A(0.3f, v), 5.5e-3f) << v;
    }
    for (float v = -1.0f; v <= 1.0f; v += 0.0625f)
        EXPECT_NEAR(std::asin(v), AsinA(v), 1e-3f) << v;
    // The polynomials' own values at a few points.
    EXPECT_NEAR(1.0f, SinA(float(M_PI / 2)), 1e-6f);
    // At ratio 1 the polynomial gives 0.78105 while pi / 4 is 0.78540. That gap of 0.0044 explains
    // the 5.5e-3 allowed above; here the approximation's own result is pinned.
    EXPECT_NEAR(0.970562756f - 0.18951416f, Atan2A(1.0f, 1.0f), 1e-7f);
    EXPECT_NEAR(3.14159274f - (0.970562756f - 0.18951416f), Atan2A(1.0f, -1.0f), 1e-6f);
    // With |y| above |x| the inverse ratio is used: 1 / 2 gives 0.46159, pi / 2 minus that is
    // 1.10920, and the sign follows y.
    EXPECT_NEAR(-(1.57079637f - 0.5f * (0.970562756f - 0.18951416f * 0.25f)), Atan2A(-2.0f, 1.0f), 1e-6f);
    EXPECT_EQ(0.0f, Atan2A(0.0f, 1.0f));
}

TEST(AnimationJointAxes, IdentityIsZeroMusclesForEveryType)
{
    for (uint32_t type : {1u, 2u, 3u, 0u, 7u})
    {
        const Axes axes = AxesOfType(type, 1.0f);
        AnimationTest::ExpectNear3(float4(0, 0, 0, 0), AxesToMuscles(axes, QuatIdentity()), 1e-6f);
        AnimationTest::ExpectSameRotation(QuatIdentity(), AxesFromMuscles(axes, float4(0, 0, 0, 0)), 1e-6f);
    }
}

TEST(AnimationJointAxes, SingleAxisRotationsMapThroughTheLimits)
{
    // Twist about x by 0.5 rad: the muscle is the angle over the positive limit.
    const struct
    {
        uint32_t type;
        float limit;
        double angle;
        float muscle;
    } cases[] = {{1, 1.0f, 0.5, 0.5f}, {2, 0.25f, 0.5, 2.0f}, {0, 0.25f, -0.5, -2.0f}, {3, 2.0f, 0.4, 0.2f}};
    for (const auto& c : cases)
    {
        const Axes axes = AxesOfType(c.type, c.limit);
        const float4 muscles = AxesToMuscles(axes, AxisAngle(1, 0, 0, c.angle));
        EXPECT_NEAR(c.muscle, muscles.x, c.type == 3 ? 3e-3f : 2e-4f) << c.type;
        EXPECT_NEAR(0.0f, muscles.y, 1e-5f);
        if (c.type != 3) // type 3 takes the values as angles on the way back
            AnimationTest::ExpectSameRotation(AxisAngle(1, 0, 0, c.angle), AxesFromMuscles(axes, muscles), 1e-3f);
    }
}

TEST(AnimationJointAxes, EulerTypeBuildsZYXAndRoundTripsWithIdentityLimits)
{
    Axes axes; // type 3, default limits: muscles are the angles
    const float4 angles(0.3f, -0.4f, 0.6f, 0.0f);
    const float4 expected = Multiply(Multiply(AxisAngle(0, 0, 1, angles.z), AxisAngle(0, 1, 0, angles.y)), AxisAngle(1, 0, 0, angles.x));
    const float4 q = AxesFromMuscles(axes, angles);
    AnimationTest::ExpectSameRotation(expected, q, 1e-3f);
    // Converts the separately built product instead of q, so an error on the way out cannot be
    // cancelled by the same error on the way back.
    const float4 back = AxesToMuscles(axes, expected);
    AnimationTest::ExpectNear3(angles, back, 6e-3f);
}

TEST(AnimationJointAxes, EulerGimbalLimitCarriesTheWholeRotationInX)
{
    Axes axes;
    // s = x z - w y at its limit: a quarter turn about -y.
    const float4 q = AxisAngle(0, -1, 0, M_PI / 2);
    // The quaternion is about (0, -0.7071, 0, 0.7071), so s = 0.7071 * 0.7071 = 0.5. With y at a
    // quarter turn, x and z turn about the same line and cannot be told apart, so z must be
    // exactly 0.
    const float4 m = AxesToMuscles(axes, q);
    EXPECT_NEAR(-1.57079637f, m.y, 1e-6f);
    EXPECT_EQ(0.0f, m.z);
}

TEST(AnimationJointAxes, RoundTripThroughFramesAndSigns)
{
    for (uint32_t type : {1u, 2u, 0u})
    {
        Axes axes = AxesOfType(type, 1.2f);
        // Negative angles are measured against the minimum, positive ones against the maximum.
        // Unequal values expose a mix-up: -0.35 on x is muscle -0.5 against 0.7, but -0.29 against
        // 1.2.
        axes.m_Limit.m_Min = float4(-0.7f, -1.1f, -0.4f, 0);
        axes.m_PreQ = AxisAngle(0.2, 1, 0.3, 0.8);
        axes.m_PostQ = AxisAngle(1, -0.5, 0.1, -0.6);
        axes.m_Sgn = float4(-1, 1, -1, 1);
        for (const float4& q : {AxisAngle(1, 2, 3, 0.9), AxisAngle(-0.3, 0.2, 1, 1.7), AxisAngle(0, 1, 0, -0.2)})
        {
            const float4 muscles = AxesToMuscles(axes, q);
            AnimationTest::ExpectSameRotation(q, AxesFromMuscles(axes, muscles), 1e-3f);
        }
    }
}

TEST(AnimationJointAxes, HalfTurnAndZeroLimits)
{
    Axes axes = AxesOfType(1, 1.0f);
    const float4 m = AxesToMuscles(axes, float4(1, 0, 0, 0)); // w = 0
    EXPECT_NEAR(float(M_PI), std::fabs(m.x), 1e-3f);
    // A zero limit gives muscle 0 instead of a division by zero. The scalar helpers follow the
    // same rule: 0.3 meets the maximum 0, and -0.3 the minimum 0.
    axes.m_Limit.m_Max = float4(0, 0, 0, 0);
    EXPECT_EQ(0.0f, AxesToMuscles(axes, AxisAngle(0, 1, 0, 0.3)).y);
    EXPECT_EQ(0.0f, AngleToMuscle(0.3f, -1.0f, 0.0f));
    EXPECT_EQ(0.0f, MuscleToAngle(-0.3f, 0.0f, 1.0f));
}

// A chain 0-1-2-3: a fixed root, then limb root (1), mid (2) and end (3), each segment 1 long.
struct TestLimb
{
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    // The bend is the middle joint's turn about z in radians. The limb root stands at (0, 1, 0),
    // the middle at (1, 1, 0) and the end at (1 + cos bend, 1 + sin bend, 0), so bend 0 is a
    // straight limb with reach 2.
    explicit TestLimb(double bend)
    {
        skeleton = MakeSkeleton({-1, 0, 1, 2}, 1);
        skeleton->m_Node[2].m_AxesId = 0;
        local = SkeletonPoseCreate(skeleton, HeapAllocator());
        global = SkeletonPoseCreate(skeleton, HeapAllocator());
        local->m_X[1].t = float4(0, 1, 0, 0);
        local->m_X[2].t = float4(1, 0, 0, 0);
        local->m_X[3].t = float4(1, 0, 0, 0);
        local->m_X[2].q = AxisAngle(0, 0, 1, bend);
        SkeletonPoseLocalToGlobal(skeleton, local, global);
    }
    ~TestLimb()
    {
        SkeletonPoseDestroy(local, HeapAllocator());
        SkeletonPoseDestroy(global, HeapAllocator());
        SkeletonDestroy(skeleton, HeapAllocator());
    }
    // Recomputes the globals before reading, so the result shows what a solver wrote into the
    // local pose. It also leaves limb.global current for later checks.
    float4 EndPosition()
    {
        SkeletonPoseLocalToGlobal(skeleton, local, global);
        return global->m_X[3].t;
    }
};

TEST(AnimationLimb, ChainRefreshTouchesOnlyTheChain)
{
    Skeleton* skeleton = MakeSkeleton({-1, 0, 1, 2, 3});
    SkeletonPose* local = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());
    for (uint32_t i = 0; i < 5; ++i)
    {
        local->m_X[i].t = float4(1, 0, 0, 0);
        global->m_X[i].t = float4(-7, -7, -7, 0);
    }
    global->m_X[1].t = float4(5, 0, 0, 0); // the stop node's parent is taken as current
    // Starts from node 1 at x = 5 and adds one unit per node: 6, 7 and 8 for nodes 2, 3 and 4.
    // Node 0 keeps its -7 marker.
    ChainLocalToGlobal(skeleton, local, global, 4, 2);
    EXPECT_EQ(-7.0f, global->m_X[0].t.x);
    EXPECT_EQ(5.0f, global->m_X[1].t.x);
    EXPECT_EQ(6.0f, global->m_X[2].t.x);
    EXPECT_EQ(8.0f, global->m_X[4].t.x);
    ChainLocalToGlobal(skeleton, local, global, 3, 3);
    EXPECT_EQ(7.0f, global->m_X[3].t.x);

    // And back: local from global for nodes 4 and 3 only.
    global->m_X[4].t = float4(10, 1, 0, 0);
    local->m_X[2].t = float4(-9, 0, 0, 0);
    ChainGlobalToLocal(skeleton, global, local, 4, 3);
    AnimationTest::ExpectNear3(float4(3, 1, 0, 0), local->m_X[4].t, 1e-6f);
    EXPECT_EQ(-9.0f, local->m_X[2].t.x);
    SkeletonPoseDestroy(local, HeapAllocator());
    SkeletonPoseDestroy(global, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}

TEST(AnimationLimb, StretchScalesTheLowerSegments)
{
    // With stretch 0.1 the rows follow 1 + 0.1 * t * t, where t = (ratio - 0.9) / 0.2 held to
    // 0..1. Ratio 0.95 gives t = 0.25 and 1.00625. Lengthening thus begins before the limb is
    // straight and ends at one tenth.
    const struct
    {
        float ratio;
        float factor;
    } cases[] = {{0.85f, 1.0f}, {0.95f, 1.00625f}, {1.0f, 1.025f}, {1.05f, 1.05625f}, {1.2f, 1.1f}};
    for (const auto& c : cases)
    {
        // A new limb per row, because stretching writes the longer offsets into the local pose and
        // the next row would start from them.
        TestLimb limb(0.0);
        const float4 target(2.0f * c.ratio, 1, 0, 0);
        StretchLimb(limb.skeleton, 1, 2, 3, target, float4(0.1f), limb.local, limb.global);
        EXPECT_NEAR(c.factor, limb.local->m_X[2].t.x, 1e-5f) << c.ratio;
        EXPECT_NEAR(c.factor, limb.local->m_X[3].t.x, 1e-5f) << c.ratio;
    }
    TestLimb limb(0.0);
    StretchLimb(limb.skeleton, 1, 2, 3, float4(5, 1, 0, 0), float4(0.0f), limb.local, limb.global);
    EXPECT_EQ(1.0f, limb.local->m_X[2].t.x);
}

TEST(AnimationLimb, TwoBoneSolveReachesReachableTargets)
{
    // Seen from the limb root at (0, 1, 0) these are about 1.43, 1.44 and 1.12 away, inside the
    // reach of 2. Their z parts force a turn out of the starting plane.
    const float4 targets[] = {float4(0.5f, 2.2f, 0.6f, 0), float4(1.2f, 1.0f, -0.8f, 0), float4(-0.3f, 0.4f, 0.9f, 0)};
    for (const float4& target : targets)
    {
        TestLimb limb(0.4);
        SolveTwoBoneLimb(limb.skeleton, 1, 2, 3, target, 1.0f, limb.local, limb.global);
        EXPECT_LT(AnimationTest::Distance(target, limb.EndPosition()), 2e-3f);
        // Segment lengths stay.
        EXPECT_NEAR(1.0f, AnimationTest::Distance(limb.global->m_X[1].t, limb.global->m_X[2].t), 1e-5f);
    }
}

TEST(AnimationLimb, TwoBoneSolvePointsAtTargetsOutOfReach)
{
    TestLimb limb(0.4);
    const float4 target(3, 4, 0, 0); // 3 * sqrt(2) from the limb root, reach 2
    SolveTwoBoneLimb(limb.skeleton, 1, 2, 3, target, 1.0f, limb.local, limb.global);
    const float4 end = limb.EndPosition();
    const float4 root = limb.global->m_X[1].t;
    EXPECT_NEAR(2.0f, AnimationTest::Distance(root, end), 2e-3f);
    const float4 toEnd = end - root;
    const float4 toTarget = target - root;
    EXPECT_NEAR(1.0f, Dot3(toEnd, toTarget) / (Length3(toEnd) * Length3(toTarget)), 1e-4f);
}

TEST(AnimationLimb, TwoBoneSolveWithZeroWeightKeepsRotations)
{
    TestLimb limb(0.4);
    const float4 root = limb.local->m_X[1].q;
    const float4 mid = limb.local->m_X[2].q;
    // The full-weight test reaches this same target, so unchanged rotations are due to the weight
    // and not to a target that asks for no movement.
    SolveTwoBoneLimb(limb.skeleton, 1, 2, 3, float4(0.5f, 2.2f, 0.6f, 0), 0.0f, limb.local, limb.global);
    AnimationTest::ExpectSameRotation(root, limb.local->m_X[1].q, 1e-5f);
    AnimationTest::ExpectSameRotation(mid, limb.local->m_X[2].q, 1e-5f);
}

TEST(AnimationLimb, HintTurnsTheBendTowardsIt)
{
    TestLimb limb(1.2);
    const float4 a = limb.global->m_X[1].t;
    const float4 c = limb.global->m_X[3].t;
    const float4 hint(0.5f, 1.5f, 2.0f, 0);
    SolveLimbHint(limb.skeleton, 1, 2, 3, hint, 1.0f, limb.local, limb.global, 0.05f);
    SkeletonPoseLocalToGlobal(limb.skeleton, limb.local, limb.global);
    AnimationTest::ExpectNear3(c, limb.global->m_X[3].t, 1e-4f); // the end stays on the axis
    const float4 n = Normalize3(c - a);
    const float4 b = limb.global->m_X[2].t - a;
    const float4 h = hint - a;
    // Taking out the parts along n leaves the directions across the root-to-end axis. A turn about
    // that axis changes just this part, so equal unit vectors mean the bend faces the hint.
    const float4 u = Normalize3(b - n * Dot3(b, n));
    const float4 v = Normalize3(h - n * Dot3(h, n));
    AnimationTest::ExpectNear3(v, u, 1e-3f);
}

TEST(AnimationLimb, HintOnTheAxisChangesNothing)
{
    TestLimb limb(1.2);
    const float4 before = limb.local->m_X[1].q;
    const float4 a = limb.global->m_X[1].t;
    const float4 c = limb.global->m_X[3].t;
    // The hint lies on the line through root and end, so no part across the axis is left to turn
    // towards. Tolerance 0 asks for the untouched rotation, not a near one.
    SolveLimbHint(limb.skeleton, 1, 2, 3, a + (c - a) * 2.0f, 1.0f, limb.local, limb.global, 0.05f);
    AnimationTest::ExpectNear4(before, limb.local->m_X[1].q, 0.0f);
}

TEST(AnimationLimb, NodeMusclesWithAndWithoutAxes)
{
    TestLimb limb(0.4);
    const float4 withAxes = GetNodeMuscles(limb.skeleton, limb.local, 2);
    EXPECT_NEAR(0.4f, withAxes.z, 6e-3f);
    limb.local->m_X[1].q = AxisAngle(0, 1, 0, 0.5);
    // Without axes the values are tangents of half the angle: 0.5 rad about y gives tan 0.25,
    // about 0.2553.
    const float4 tangents = GetNodeMuscles(limb.skeleton, limb.local, 1);
    EXPECT_NEAR(std::tan(0.25), tangents.y, 1e-6f);
    SetNodeMuscles(limb.skeleton, limb.local, float4(0, 0, -0.3f, 0), 2);
    AnimationTest::ExpectSameRotation(AxisAngle(0, 0, 1, -0.3), limb.local->m_X[2].q, 1e-3f);

    float4 rotation = AxisAngle(1, 0, 0, 0.7);             // pure twist about the bone axis x
    // Changes rotation in place. The twist leaves the bone along x, so it has to swing 0.5 rad
    // about z; the check compares that direction and leaves the roll open.
    AlignBoneDirection(limb.skeleton, AxisAngle(0, 0, 1, 0.5), rotation, 2);
    AnimationTest::ExpectNear3(AnimationTest::Rotate(AxisAngle(0, 0, 1, 0.5), float4(1, 0, 0, 0)),
                               AnimationTest::Rotate(rotation, float4(1, 0, 0, 0)), 1e-5f);
}
}

namespace joint_axes_zy_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::ExpectSameRotation;

Axes FrameOfType(uint32_t type)
{
    Axes axes;
    axes.m_Type = type;
    axes.m_Limit.m_Min = float4(-1, -1, -1, 0);
    axes.m_Limit.m_Max = float4(1, 1, 1, 0);
    return axes;
}

TEST(JointAxesZY, PostQTakesTheRollOutAndKeepsTheSwing)
{
    for (uint32_t type : {0u, 1u, 2u})
    {
        SCOPED_TRACE(type);
        const Axes axes = FrameOfType(type);
        const float4 parent = AxisAngle(0, 0, 1, 0.3);
        ExpectSameRotation(parent, AxesZYPostQ(axes, parent, parent), 1e-6f);
        const float forty = 0.6981317f;
        // The roll is multiplied on the right, so it turns about the parent's own x axis, and
        // removing it must give back the parent.
        ExpectSameRotation(parent, AxesZYPostQ(axes, parent, QuatMul(parent, AxisAngle(1, 0, 0, forty))), 1e-5f);
        const float4 swing = QuatMul(parent, AxisAngle(0, 1, 0, forty));
        ExpectSameRotation(swing, AxesZYPostQ(axes, parent, swing), 3e-4f);
    }
    Axes stiff = FrameOfType(1);
    stiff.m_Limit.m_Max.y = 0.0f;
    ExpectSameRotation(QuatIdentity(), AxesZYPostQ(stiff, QuatIdentity(), AxisAngle(0, 1, 0, 0.5)), 1e-6f);
}

TEST(JointAxesZY, RollOfMuscleValues)
{
    Axes axes = FrameOfType(1);
    axes.m_Limit.m_Max.x = 0.5f;
    ExpectSameRotation(QuatIdentity(), AxesZYRoll(axes, float4(0, 0, 0, 0)), 0.0f);
    ExpectSameRotation(AxisAngle(1, 0, 0, 0.5), AxesZYRoll(axes, float4(1, 0, 0, 0)), 2e-4f);
    // The sign flips the angle after the limit is picked: muscle 1 still uses the maximum 0.5 and
    // gives -0.5, where the minimum would give -1.
    axes.m_Sgn.x = -1.0f;
    ExpectSameRotation(AxisAngle(1, 0, 0, -0.5), AxesZYRoll(axes, float4(1, 0, 0, 0)), 2e-4f);
}
}
