/*
 * Checks the arithmetic on whole human poses: blending, weighting, adding, subtracting,
 * overriding, masked copying and mirroring, and finally the step that turns muscle values into
 * bone rotations. Most tests build their inputs with MakePose from different seeds, run one
 * operation and compare either whole poses through ExpectPosesEqual or single channels against a
 * formula worked out in the test. A default HumanPose serves as the neutral result, with identity
 * rotations and zeros. Outputs are often filled with another pose beforehand, so a channel the
 * operation failed to write shows up.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace human_pose_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::HeapAllocator;

// A pose whose every value differs, from `seed`.
HumanPose MakePose(float seed)
{
    HumanPose pose;
    pose.m_RootX = xform(float4(seed, 2 * seed, -seed, 0), AxisAngle(1, seed, 0.5, seed), float4(1, 1, 1, 1));
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X = xform(float4(g + seed, -g, 0.5f * seed, 0), AxisAngle(g + 1, 1, seed, 0.3 * (g + 1)), float4(1, 1, 1, 1));
        // Depends on the goal alone and not on the seed, so poses from different seeds share their
        // goal weights.
        pose.m_GoalArray[g].m_WeightT = 0.1f * g;
    }
    for (int m = 0; m < kBodyMuscleCount; ++m)
        pose.m_DoFArray[m] = seed + 0.01f * m;
    for (int m = 0; m < kHandMuscleCount; ++m)
    {
        pose.m_LeftHandPose.m_DoFArray[m] = -seed - 0.02f * m;
        pose.m_RightHandPose.m_DoFArray[m] = seed * 0.5f + 0.03f * m;
    }
    return pose;
}

// Compares root, goals and muscles. Scales and goal weights are left out, so tests that care about
// a weight check it on their own.
void ExpectPosesEqual(const HumanPose& a, const HumanPose& b, float tolerance)
{
    AnimationTest::ExpectNear3(a.m_RootX.t, b.m_RootX.t, tolerance);
    AnimationTest::ExpectSameRotation(a.m_RootX.q, b.m_RootX.q, tolerance);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        AnimationTest::ExpectNear3(a.m_GoalArray[g].m_X.t, b.m_GoalArray[g].m_X.t, tolerance);
        AnimationTest::ExpectSameRotation(a.m_GoalArray[g].m_X.q, b.m_GoalArray[g].m_X.q, tolerance);
    }
    for (int m = 0; m < kBodyMuscleCount; ++m)
        EXPECT_NEAR(a.m_DoFArray[m], b.m_DoFArray[m], tolerance) << m;
    for (int m = 0; m < kHandMuscleCount; ++m)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[m], b.m_LeftHandPose.m_DoFArray[m], tolerance);
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[m], b.m_RightHandPose.m_DoFArray[m], tolerance);
    }
}

TEST(AnimationHumanPose, BlendFillsMissingWeightWithIdentity)
{
    const HumanPose poses[2] = {MakePose(0.2f), MakePose(0.6f)};
    // The first pair sums to 1 and the second only to 0.7, which leaves 0.3 for the identity
    // rotation.
    const struct
    {
        float w0, w1;
    } cases[] = {{0.3f, 0.7f}, {0.3f, 0.4f}};
    for (const auto& c : cases)
    {
        const float weights[2] = {c.w0, c.w1};
        HumanPose out;
        BlendHumanPoses(&out, poses, weights, 2);
        const float4 q0 = poses[0].m_RootX.q, q1 = poses[1].m_RootX.q;
        // Clamped, as rounding could bring the remainder slightly below zero when the weights sum
        // to 1.
        const float fill = std::max(0.0f, 1.0f - c.w0 - c.w1);
        // Identity is (0, 0, 0, 1), so the fill goes to w alone. Adding the quaternions directly
        // is valid here because both lie in the same hemisphere; the next test covers opposite
        // signs.
        const float4 sum = q0 * c.w0 + q1 * c.w1 + float4(0, 0, 0, fill);
        AnimationTest::ExpectNear4(sum * (1.0f / std::sqrt(Dot4(sum, sum))), out.m_RootX.q, 1e-6f);
        AnimationTest::ExpectNear3(poses[0].m_RootX.t * c.w0 + poses[1].m_RootX.t * c.w1, out.m_RootX.t, 1e-6f);
        // Muscles get no fill: the missing weight counts as zero and the result is not rescaled.
        // With weights 0.3 and 0.4, muscle 7 is 0.3 * 0.27 + 0.4 * 0.67 = 0.349.
        EXPECT_NEAR(c.w0 * poses[0].m_DoFArray[7] + c.w1 * poses[1].m_DoFArray[7], out.m_DoFArray[7], 1e-6f);
        EXPECT_NEAR(c.w0 * poses[0].m_RightHandPose.m_DoFArray[3] + c.w1 * poses[1].m_RightHandPose.m_DoFArray[3],
                    out.m_RightHandPose.m_DoFArray[3], 1e-6f);
    }
}

TEST(AnimationHumanPose, BlendAlignsOppositeQuaternions)
{
    HumanPose poses[2] = {MakePose(0.2f), MakePose(0.2f)};
    poses[1].m_RootX.q = -poses[1].m_RootX.q; // the same rotation, the other sign
    // Without sign alignment 0.5q and 0.5(-q) would cancel to zero, and as the weights sum to 1
    // there is no identity fill to normalise instead.
    const float weights[2] = {0.5f, 0.5f};
    HumanPose out;
    BlendHumanPoses(&out, poses, weights, 2);
    AnimationTest::ExpectSameRotation(poses[0].m_RootX.q, out.m_RootX.q, 1e-6f);
}

TEST(AnimationHumanPose, ZeroWeightGivesIdentityAndZeros)
{
    const HumanPose in = MakePose(0.4f);
    // Starts out with other values, so anything WeightHumanPose left unwritten would differ from
    // the neutral pose.
    HumanPose out = MakePose(0.9f);
    WeightHumanPose(&out, &in, 0.0f);
    HumanPose neutral;
    ExpectPosesEqual(neutral, out, 1e-6f); // normalised through the refined reciprocal root
}

TEST(AnimationHumanPose, SubtractUndoesAdd)
{
    const HumanPose a = MakePose(0.3f), b = MakePose(-0.5f);
    HumanPose sum, back;
    AddHumanPose(&sum, &a, &b);
    // Takes a off the left of a ∘ b. Rotations do not commute, so removing it from the right would
    // not give b back.
    SubtractHumanPose(&back, &sum, &a);
    ExpectPosesEqual(b, back, 1e-5f);
    // Composition order: the root of a ∘ b moves b's translation by a.
    AnimationTest::ExpectNear3(a.m_RootX.t + AnimationTest::Rotate(a.m_RootX.q, b.m_RootX.t), sum.m_RootX.t, 1e-5f);
}

TEST(AnimationHumanPose, AdditiveLayerAtFullWeightAddsThePose)
{
    const HumanPose base = MakePose(0.3f), delta = MakePose(0.1f);
    // AddHumanPoseLayer works in place, so the layered pose must begin as a copy of the base.
    HumanPose expected, layered = base;
    AddHumanPose(&expected, &base, &delta);
    AddHumanPoseLayer(&layered, &delta, 1.0f, HumanPoseMask::Full());
    ExpectPosesEqual(expected, layered, 1e-5f);

    HumanPose untouched = base;
    AddHumanPoseLayer(&untouched, &delta, 0.0f, HumanPoseMask::Full());
    // Zero tolerance: a layer without weight must leave the values exactly as they were, with no
    // rounding from a pass through the maths.
    ExpectPosesEqual(base, untouched, 0.0f);
}

TEST(AnimationHumanPose, OverrideHonoursMaskAndWeight)
{
    const HumanPose in = MakePose(0.8f);
    HumanPose out = MakePose(0.2f);
    // Kept because the override writes into its own input, and the later checks need the original
    // values.
    const HumanPose before = out;
    HumanPoseMask mask;
    mask.Set(1, true); // body muscle 0 only
    OverrideHumanPose(&out, &in, 0.5f, mask);
    // Halfway between 0.2 and 0.8, so 0.5. Muscle 1 and the root are outside the mask and must
    // stay bit for bit the same.
    EXPECT_FLOAT_EQ(0.5f * (before.m_DoFArray[0] + in.m_DoFArray[0]), out.m_DoFArray[0]);
    EXPECT_EQ(before.m_DoFArray[1], out.m_DoFArray[1]);
    AnimationTest::ExpectNear4(before.m_RootX.q, out.m_RootX.q, 0.0f);

    // Full weight replaces the pose exactly, including muscle 0, which the masked call had already
    // moved.
    OverrideHumanPose(&out, &in, 1.0f, HumanPoseMask::Full());
    ExpectPosesEqual(in, out, 0.0f);
    HumanPose halfway = before;
    OverrideHumanPose(&halfway, &in, 0.5f, HumanPoseMask::Full());
    AnimationTest::ExpectNear3((before.m_RootX.t + in.m_RootX.t) * 0.5f, halfway.m_RootX.t, 1e-6f);
}

TEST(AnimationHumanPose, MaskedCopyResetsWhatIsNotMasked)
{
    const HumanPose source = MakePose(0.7f);
    HumanPose empty = MakePose(0.1f);
    // Unlike the override, which leaves unmasked channels alone, this copy resets them, so an
    // empty mask yields a neutral pose.
    CopyHumanPoseMasked(&empty, &source, HumanPoseMask());
    ExpectPosesEqual(HumanPose(), empty, 0.0f);

    HumanPose some = MakePose(0.1f);
    // Body muscle m sits at bit m + 1. Muscle 50, the neighbour of the one set here, is checked
    // below to catch a shift by one.
    HumanPoseMask mask;
    mask.Set(HumanPoseMask::kFirstGoalBit + 2, true);
    mask.Set(HumanPoseMask::kRightHandBit, true);
    mask.Set(52, true); // body muscle 51
    CopyHumanPoseMasked(&some, &source, mask);
    AnimationTest::ExpectNear4(source.m_GoalArray[2].m_X.q, some.m_GoalArray[2].m_X.q, 0.0f);
    AnimationTest::ExpectNear4(QuatIdentity(), some.m_RootX.q, 0.0f);
    EXPECT_EQ(source.m_DoFArray[51], some.m_DoFArray[51]);
    EXPECT_EQ(0.0f, some.m_DoFArray[50]);
    // One bit covers the whole hand, down to its last muscle, 19.
    EXPECT_EQ(source.m_RightHandPose.m_DoFArray[19], some.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(0.0f, some.m_LeftHandPose.m_DoFArray[0]);
    EXPECT_EQ(0.2f, some.m_GoalArray[2].m_WeightT); // weights are not the copy's business

    // The foot goals are neighbouring bits in the mask's second word, left at 21 and right at 22.
    EXPECT_TRUE(HasLeftFootGoal(HumanPoseMask(0, 1u << 21)));
    EXPECT_FALSE(HasLeftFootGoal(HumanPoseMask(0, 1u << 22)));
    EXPECT_TRUE(HasRightFootGoal(HumanPoseMask(0, 1u << 22)));
}

TEST(AnimationHumanPose, MirrorSwapsSidesAndTwiceRestores)
{
    const HumanPose original = MakePose(0.35f);
    HumanPose pose = original;
    MirrorHumanPose(&pose);
    // Muscles on the body's midline keep their slot; some keep their sign and others flip it, as 1
    // and 17 do here.
    EXPECT_EQ(original.m_DoFArray[0], pose.m_DoFArray[0]);
    EXPECT_EQ(-original.m_DoFArray[1], pose.m_DoFArray[1]);
    EXPECT_EQ(-original.m_DoFArray[17], pose.m_DoFArray[17]);
    EXPECT_EQ(original.m_DoFArray[16], pose.m_DoFArray[16]);
    // Limb muscles trade places with the other side and keep their sign. Leg blocks lie 8 apart
    // (18 and 26), arm blocks 9 apart (34 and 43).
    EXPECT_EQ(original.m_DoFArray[26], pose.m_DoFArray[18]);
    EXPECT_EQ(original.m_DoFArray[34], pose.m_DoFArray[43]);
    EXPECT_EQ(-original.m_GoalArray[0].m_X.t.x, pose.m_GoalArray[1].m_X.t.x);
    // Goal transforms swap sides but weights stay at their index. Goal 0 has weight 0 and goal 1
    // has 0.1, so a swapped weight would be noticed.
    EXPECT_EQ(original.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(original.m_LeftHandPose.m_DoFArray[4], pose.m_RightHandPose.m_DoFArray[4]);
    // The mirror plane is x = 0: the translation's x changes sign, and so does the y part of the
    // rotation.
    EXPECT_EQ(-original.m_RootX.t.x, pose.m_RootX.t.x);
    EXPECT_EQ(-original.m_RootX.q.y, pose.m_RootX.q.y);
    MirrorHumanPose(&pose);
    ExpectPosesEqual(original, pose, 1e-6f);
}

TEST(AnimationHumanPose, MusclesBecomeBoneRotations)
{
    // Nodes: 0 root/hips, 1 left lower leg, 2 left index proximal, 3 left thumb distal; each with a default Euler frame.
    Skeleton* skeleton = AnimationTest::MakeSkeleton({-1, 0, 0, 0}, 4);
    // Each node needs its own axes entry, since muscle values are turned into rotations through
    // the joint frame.
    for (int i = 0; i < 4; ++i)
        skeleton->m_Node[i].m_AxesId = i;
    SkeletonPose* pose = SkeletonPoseCreate(skeleton, HeapAllocator());
    Human* human = CreateHuman(skeleton, pose, 0, 0, HeapAllocator());
    human->m_HumanBoneIndex[kHips] = 0;
    human->m_HumanBoneIndex[kLeftLowerLeg] = 1;
    Hand* hand = CreateHand(HeapAllocator());
    // Hand bones are numbered finger * 3 + phalanx: index proximal is 1 * 3 + 0 = 3 and thumb
    // distal 0 * 3 + 2 = 2.
    hand->m_HandBoneIndex[3] = 2; // Index Proximal
    hand->m_HandBoneIndex[2] = 3; // Thumb Distal
    human->m_LeftHand.Set(hand);
    human->m_HasLeftHand = true;

    HumanPose humanPose;
    for (int m = 0; m < kBodyMuscleCount; ++m)
        humanPose.m_DoFArray[m] = 0.9f; // every muscle the hips might wrongly read
    humanPose.m_DoFArray[21] = 0.5f;     // Left Lower Leg Stretch (Z)
    humanPose.m_DoFArray[22] = 0.2f;     // Left Lower Leg Twist (X)
    humanPose.m_LeftHandPose.m_DoFArray[4] = 0.3f;  // Index 1 Stretched (Z)
    humanPose.m_LeftHandPose.m_DoFArray[5] = -0.1f; // Index Spread (Y)
    humanPose.m_LeftHandPose.m_DoFArray[3] = 0.6f;  // Thumb 3 Stretched (Z)
    ApplyHumanPoseMuscles(human, &humanPose, pose);

    // The hips have no muscles. A lookup result of -1 used as an array index, or a wrong slot,
    // could bring in one of the 0.9 values.
    AnimationTest::ExpectNear4(QuatIdentity(), pose->m_X[0].q, 0.0f);
    // The twist about x is applied first and the swing after it, so it is the right-hand factor.
    // The default frame passes the muscle value through as the angle.
    AnimationTest::ExpectSameRotation(AnimationTest::Multiply(AxisAngle(0, 0, 1, 0.5), AxisAngle(1, 0, 0, 0.2)), pose->m_X[1].q, 1e-3f);
    AnimationTest::ExpectSameRotation(AnimationTest::Multiply(AxisAngle(0, 0, 1, 0.3), AxisAngle(0, 1, 0, -0.1)), pose->m_X[2].q, 1e-3f);
    AnimationTest::ExpectSameRotation(AxisAngle(0, 0, 1, 0.6), pose->m_X[3].q, 1e-3f);

    // Without the hand flag the fingers are left alone.
    pose->m_X[2].q = QuatIdentity();
    // The hand itself stays attached, so it is the flag and not the pointer that decides whether
    // fingers are written.
    human->m_HasLeftHand = false;
    ApplyHumanPoseMuscles(human, &humanPose, pose);
    AnimationTest::ExpectNear4(QuatIdentity(), pose->m_X[2].q, 0.0f);

    DestroyHuman(human, HeapAllocator());
    SkeletonPoseDestroy(pose, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}
}
