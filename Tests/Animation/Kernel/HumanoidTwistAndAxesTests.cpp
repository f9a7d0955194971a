#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Human/BoneAxesSetup.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanTwist.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace humanoid_twist_and_axes_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::ExpectNear3;
using AnimationTest::ExpectNear4;
using AnimationTest::ExpectSameRotation;
using AnimationTest::HeapAllocator;
using AnimationTest::Multiply;

// Twist of a rotation about x: the angle of its x-only part.
float TwistAngle(const float4& q)
{
    return 2.0f * std::atan2(q.x, q.w);
}

// Hips (node 0), then per limb an upper, a lower and an end bone along x, every limb node
// with an identity joint frame of type 1 and limits of +-1 rad.
struct HumanoidLimbRig
{
    Skeleton* skeleton = nullptr;
    SkeletonPose* reference = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
    Human* human = nullptr;

    HumanoidLimbRig()
    {
        const int limbs[4][3] = {{kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                 {kRightUpperArm, kRightLowerArm, kRightHand},
                                 {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                 {kRightUpperLeg, kRightLowerLeg, kRightFoot}};
        std::vector<int> parents = {-1};
        for (int limb = 0; limb < 4; ++limb)
            for (int i = 0; i < 3; ++i)
                parents.push_back(i == 0 ? 0 : int(parents.size()) - 1);
        skeleton = AnimationTest::MakeSkeleton(parents, uint32_t(parents.size() - 1));
        for (uint32_t n = 1; n < skeleton->m_Count; ++n)
        {
            skeleton->m_Node[n].m_AxesId = int32_t(n - 1);
            Axes& axes = skeleton->m_AxesArray[n - 1];
            axes.m_Type = 1;
            axes.m_Limit.m_Min = float4(-1, -1, -1, 0);
            axes.m_Limit.m_Max = float4(1, 1, 1, 0);
        }
        reference = SkeletonPoseCreate(skeleton, HeapAllocator());
        local = SkeletonPoseCreate(skeleton, HeapAllocator());
        global = SkeletonPoseCreate(skeleton, HeapAllocator());
        scratch = SkeletonPoseCreate(skeleton, HeapAllocator());
        human = CreateHuman(skeleton, reference, 0, 0, HeapAllocator());
        human->m_HumanBoneIndex[kHips] = 0;
        for (int limb = 0; limb < 4; ++limb)
            for (int i = 0; i < 3; ++i)
            {
                const int node = 1 + limb * 3 + i;
                human->m_HumanBoneIndex[limbs[limb][i]] = node;
                local->m_X[node].t = float4(0.3f, 0.0f, 0.0f, 0.0f);
            }
    }

    ~HumanoidLimbRig()
    {
        DestroyHuman(human, HeapAllocator());
        for (SkeletonPose* pose : {reference, local, global, scratch})
            SkeletonPoseDestroy(pose, HeapAllocator());
        SkeletonDestroy(skeleton, HeapAllocator());
    }

    float4& Q(int bone) { return local->m_X[human->m_HumanBoneIndex[bone]].q; }
};

TEST(HumanoidTwist, FactorScalesTheForearmTwistAndTheHandKeepsItsRotation)
{
    for (float factor : {0.0f, 0.5f, 1.0f})
    {
        HumanoidLimbRig rig;
        rig.Q(kLeftLowerArm) = AxisAngle(1, 0, 0, 0.8);
        rig.Q(kLeftHand) = AxisAngle(0, 0.6, 0.8, 0.3);
        const float4 handInArm = Multiply(rig.Q(kLeftLowerArm), rig.Q(kLeftHand));
        const float4 upperArm = rig.Q(kLeftUpperArm);

        TwistSolve(rig.human, rig.local, rig.scratch, kLeftLowerArm, kLeftHand, float4(factor, factor, factor, factor));

        SCOPED_TRACE(factor);
        ExpectSameRotation(AxisAngle(1, 0, 0, 0.8 * factor), rig.Q(kLeftLowerArm), 2e-3f);
        ExpectSameRotation(handInArm, Multiply(rig.Q(kLeftLowerArm), rig.Q(kLeftHand)), 1e-5f);
        ExpectNear4(upperArm, rig.Q(kLeftUpperArm), 0.0f);
    }
}

TEST(HumanoidTwist, FactorZeroMovesAPureForearmTwistIntoTheHand)
{
    HumanoidLimbRig rig;
    rig.Q(kLeftLowerArm) = AxisAngle(1, 0, 0, 0.8);
    TwistSolve(rig.human, rig.local, rig.scratch, kLeftLowerArm, kLeftHand, float4(0, 0, 0, 0));
    ExpectSameRotation(QuatIdentity(), rig.Q(kLeftLowerArm), 1e-5f);
    ExpectSameRotation(AxisAngle(1, 0, 0, 0.8), rig.Q(kLeftHand), 1e-5f);
}

TEST(HumanoidTwist, LowerPairRunsBeforeTheUpperPairOnEveryLimb)
{
    HumanoidLimbRig rig;
    rig.human->m_ForeArmTwist = 0.5f;
    rig.human->m_ArmTwist = 0.25f;
    rig.human->m_LegTwist = 1.0f;
    rig.human->m_UpperLegTwist = 0.0f;
    const int limbs[4][3] = {{kLeftUpperArm, kLeftLowerArm, kLeftHand},
                             {kRightUpperArm, kRightLowerArm, kRightHand},
                             {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                             {kRightUpperLeg, kRightLowerLeg, kRightFoot}};
    for (const auto& limb : limbs)
    {
        rig.Q(limb[0]) = AxisAngle(1, 0, 0, 0.4);
        rig.Q(limb[1]) = AxisAngle(1, 0, 0, 0.6);
    }

    HumanTwistRedistribute(rig.human, rig.local, rig.scratch);

    // Arms: forearm 0.6 -> 0.3 (hand +0.3), then upper arm 0.4 -> 0.1 (forearm +0.3).
    // Legs: lower leg keeps 0.6, then the upper leg's 0.4 moves into it.
    const float expected[4][3] = {{0.1f, 0.6f, 0.3f}, {0.1f, 0.6f, 0.3f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (int limb = 0; limb < 4; ++limb)
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(testing::Message() << "limb " << limb << " bone " << i);
            ExpectSameRotation(AxisAngle(1, 0, 0, expected[limb][i]), rig.Q(limbs[limb][i]), 3e-3f);
        }
}

TEST(HumanoidLimbEnd, OnePassMovesAPureEndTwistIntoTheMidBone)
{
    HumanoidLimbRig rig;
    rig.Q(kLeftHand) = AxisAngle(1, 0, 0, 0.8);
    LimbTransferEndTwist(rig.human, rig.local, rig.scratch, kLeftLowerArm, kLeftHand, 0.05f, 1);
    ExpectSameRotation(AxisAngle(1, 0, 0, 0.8), rig.Q(kLeftLowerArm), 1e-5f);
    ExpectSameRotation(QuatIdentity(), rig.Q(kLeftHand), 1e-5f);
}

TEST(HumanoidLimbEnd, SwungEndKeepsItsRotationAndLosesItsTwist)
{
    HumanoidLimbRig rig;
    rig.Q(kRightLowerLeg) = AxisAngle(0, 0, 1, 0.5);
    rig.Q(kRightFoot) = Multiply(AxisAngle(0, 1, 0, 0.4), AxisAngle(1, 0, 0, 0.7));
    const float4 footInLegParent = Multiply(rig.Q(kRightLowerLeg), rig.Q(kRightFoot));
    const float4 legDirection = AnimationTest::Rotate(rig.Q(kRightLowerLeg), float4(1, 0, 0, 0));

    LimbTransferEndTwist(rig.human, rig.local, rig.scratch, kRightLowerLeg, kRightFoot, 0.05f, 3);

    ExpectSameRotation(footInLegParent, Multiply(rig.Q(kRightLowerLeg), rig.Q(kRightFoot)), 1e-5f);
    ExpectNear3(legDirection, AnimationTest::Rotate(rig.Q(kRightLowerLeg), float4(1, 0, 0, 0)), 1e-5f);
    EXPECT_LT(std::fabs(TwistAngle(rig.Q(kRightFoot))), 0.05f * 0.017453292f * 4.0f);
}

TEST(HumanoidLimbEnd, SmallTwistOrNoPassesLeaveTheLocalPose)
{
    const struct
    {
        double twist;
        int passes;
    } cases[] = {{0.0008, 1}, {0.8, 0}};
    for (const auto& c : cases)
    {
        HumanoidLimbRig rig;
        rig.Q(kLeftLowerArm) = AxisAngle(0, 1, 0, 0.2);
        rig.Q(kLeftHand) = AxisAngle(1, 0, 0, c.twist);
        const float4 mid = rig.Q(kLeftLowerArm), end = rig.Q(kLeftHand);
        LimbTransferEndTwist(rig.human, rig.local, rig.scratch, kLeftLowerArm, kLeftHand, 0.05f, c.passes);
        SCOPED_TRACE(c.twist);
        ExpectNear4(mid, rig.Q(kLeftLowerArm), 0.0f);
        ExpectNear4(end, rig.Q(kLeftHand), 0.0f);
    }
}

TEST(HumanoidLimbEnd, GoalRotationIsReachedWithTheTwistInTheForearm)
{
    HumanoidLimbRig rig;
    rig.Q(kRightUpperArm) = AxisAngle(0, 0, 1, -0.6);
    rig.Q(kRightLowerArm) = AxisAngle(0, 1, 0, 0.3);
    SkeletonPoseLocalToGlobal(rig.skeleton, rig.local, rig.global);
    const int32_t forearm = rig.human->m_HumanBoneIndex[kRightLowerArm];
    const float4 goal = Multiply(rig.global->m_X[forearm].q, AxisAngle(1, 0, 0, 0.9));

    LimbSetEndRotation(rig.human, goal, kRightHandGoal, rig.local, rig.global, rig.scratch);

    SkeletonPoseLocalToGlobal(rig.skeleton, rig.local, rig.global);
    ExpectSameRotation(goal, rig.global->m_X[rig.human->m_HumanBoneIndex[kRightHand]].q, 1e-5f);
    ExpectSameRotation(QuatIdentity(), rig.Q(kRightHand), 1e-5f);
    ExpectSameRotation(Multiply(AxisAngle(0, 1, 0, 0.3), AxisAngle(1, 0, 0, 0.9)), rig.Q(kRightLowerArm), 1e-5f);
}

// A record with identity offset, the given main axis and selector, limits +-40 and signs (1, -1, 1).
DefaultBoneAxes Record(const float4& mainAxis, int32_t selector)
{
    DefaultBoneAxes record = {};
    const float offset[4] = {0, 0, 0, 1};
    const float main[4] = {mainAxis.x, mainAxis.y, mainAxis.z, 0};
    for (int i = 0; i < 4; ++i)
    {
        record.m_RotationOffset[i] = offset[i];
        record.m_MainAxis[i] = main[i];
        record.m_LimitMin[i] = i < 3 ? -40.0f : 0.0f;
        record.m_LimitMax[i] = i < 3 ? 40.0f : 0.0f;
        record.m_Sign[i] = i == 1 ? -1.0f : 1.0f;
    }
    record.m_Type = 3;
    record.m_Selector = selector;
    return record;
}

// Node 0 at the origin with node 1 at (0, 0.5, 0) below it; both with a joint frame.
struct BoneAxesRig
{
    Skeleton* skeleton = AnimationTest::MakeSkeleton({-1, 0}, 2);
    SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());

    BoneAxesRig()
    {
        skeleton->m_Node[0].m_AxesId = 0;
        skeleton->m_Node[1].m_AxesId = 1;
        global->m_X[1].t = float4(0, 0.5f, 0, 0);
    }
    ~BoneAxesRig()
    {
        SkeletonPoseDestroy(global, HeapAllocator());
        SkeletonDestroy(skeleton, HeapAllocator());
    }
    const Axes& AxesOf(int node) const { return skeleton->m_AxesArray[node]; }
};

TEST(HumanoidBoneAxes, FramePointsAtTheReferenceBone)
{
    BoneAxesRig rig;
    SetupBoneAxes(rig.skeleton, rig.global, Record(float4(-1, 0, 0, 0), 0), 0, 1, 1, 1.0f);
    const Axes& axes = rig.AxesOf(0);
    ExpectSameRotation(float4(-0.5f, -0.5f, 0.5f, 0.5f), axes.m_PostQ, 1e-6f);
    ExpectSameRotation(float4(-0.5f, -0.5f, 0.5f, 0.5f), axes.m_PreQ, 1e-6f);
    EXPECT_FLOAT_EQ(0.5f, axes.m_Length);
    ExpectNear4(float4(1, -1, 1, 1), axes.m_Sgn, 0.0f);
    ExpectNear4(float4(-0.6981317f, -0.6981317f, -0.6981317f, 0), axes.m_Limit.m_Min, 1e-6f);
    ExpectNear4(float4(0.6981317f, 0.6981317f, 0.6981317f, 0), axes.m_Limit.m_Max, 1e-6f);
    EXPECT_EQ(3u, axes.m_Type);

    SetupBoneAxes(rig.skeleton, rig.global, Record(float4(-1, 0, 0, 0), 0), 0, 1, 0, 0.5f);
    EXPECT_FLOAT_EQ(0.25f, axes.m_Length);
    ExpectNear4(float4(-1, -1, -1, -1), axes.m_Sgn, 0.0f);
}

TEST(HumanoidBoneAxes, WithoutReferenceTheLengthIsTheFactorsSize)
{
    for (float factor : {0.3f, -0.7f})
    {
        BoneAxesRig rig;
        SetupBoneAxes(rig.skeleton, rig.global, Record(float4(0, 0, 1, 0), 0), 1, -1, 1, factor);
        EXPECT_FLOAT_EQ(std::fabs(factor), rig.AxesOf(1).m_Length);
        ExpectSameRotation(QuatIdentity(), rig.AxesOf(1).m_PostQ, 1e-6f);
    }
    // A negative factor with a reference turns the frame away from it.
    BoneAxesRig rig;
    SetupBoneAxes(rig.skeleton, rig.global, Record(float4(0, 0, 1, 0), 0), 0, 1, 1, -2.0f);
    EXPECT_FLOAT_EQ(1.0f, rig.AxesOf(0).m_Length);
    ExpectNear3(float4(0, -1, 0, 0), AnimationTest::Rotate(rig.AxesOf(0).m_PostQ, float4(1, 0, 0, 0)), 1e-6f);
}

TEST(HumanoidBoneAxes, SelectorReplacesTheBoneDirection)
{
    const struct
    {
        int32_t selector;
        float4 axis;
        float4 mainAxis;
    } cases[] = {
        {0, float4(0, 1, 0, 0), float4(0, 0, 1, 0)},  {1, float4(1, 0, 0, 0), float4(0, 0, 1, 0)},
        {-1, float4(-1, 0, 0, 0), float4(0, 0, 1, 0)}, {2, float4(0, 1, 0, 0), float4(1, 0, 0, 0)},
        {-2, float4(0, -1, 0, 0), float4(1, 0, 0, 0)}, {3, float4(0, 0, 1, 0), float4(0, 1, 0, 0)},
        {7, float4(0, 0, -1, 0), float4(0, 1, 0, 0)},
    };
    for (const auto& c : cases)
    {
        BoneAxesRig rig;
        SetupBoneAxes(rig.skeleton, rig.global, Record(c.mainAxis, c.selector), 0, 1, 1, 1.0f);
        SCOPED_TRACE(c.selector);
        ExpectNear3(c.axis, AnimationTest::Rotate(rig.AxesOf(0).m_PostQ, float4(1, 0, 0, 0)), 1e-6f);
    }
}

TEST(HumanoidBoneAxes, RotationOffsetTurnsThePreRotationBySide)
{
    BoneAxesRig rig;
    DefaultBoneAxes record = Record(float4(0, 0, 1, 0), 0);
    record.m_RotationOffset[0] = -0.268f;
    SetupBoneAxes(rig.skeleton, rig.global, record, 1, -1, 1, 1.0f);
    ExpectSameRotation(float4(-0.2589f, 0, 0, 0.9659f), rig.AxesOf(1).m_PreQ, 1e-4f);
    SetupBoneAxes(rig.skeleton, rig.global, record, 1, -1, 0, 1.0f);
    ExpectSameRotation(float4(0.2589f, 0, 0, 0.9659f), rig.AxesOf(1).m_PreQ, 1e-4f);
}

TEST(HumanoidBoneAxes, ReferencePoseHasZeroMusclesAndNodesWithoutFramesAreSkipped)
{
    BoneAxesRig rig;
    rig.global->m_X[0].q = AxisAngle(0.2, 1, 0.3, 0.7);
    rig.global->m_X[1].q = AxisAngle(1, -0.4, 0.5, 1.1);
    rig.global->m_X[1].t = float4(0.2f, 0.4f, -0.1f, 0);
    SkeletonPose* local = SkeletonPoseCreate(rig.skeleton, HeapAllocator());
    GlobalToLocalPose(rig.skeleton, rig.global, local);
    SkeletonPose* back = SkeletonPoseCreate(rig.skeleton, HeapAllocator());
    SkeletonPoseLocalToGlobal(rig.skeleton, local, back);
    for (int n = 0; n < 2; ++n)
    {
        ExpectNear3(rig.global->m_X[n].t, back->m_X[n].t, 1e-6f);
        ExpectSameRotation(rig.global->m_X[n].q, back->m_X[n].q, 1e-6f);
    }

    DefaultBoneAxes record = Record(float4(0, 0, 1, 0), 1);
    record.m_Type = 1;
    SetupBoneAxes(rig.skeleton, rig.global, record, 1, 0, 1, 1.0f);
    const float4 muscles = AxesToMuscles(rig.AxesOf(1), local->m_X[1].q);
    ExpectNear3(float4(0, 0, 0, 0), muscles, 1e-5f);

    rig.skeleton->m_Node[0].m_AxesId = -1;
    const Axes before = rig.AxesOf(0);
    SetupBoneAxes(rig.skeleton, rig.global, record, 0, 1, 1, 1.0f);
    ExpectNear4(before.m_PreQ, rig.AxesOf(0).m_PreQ, 0.0f);
    EXPECT_EQ(before.m_Length, rig.AxesOf(0).m_Length);

    SkeletonPoseDestroy(back, HeapAllocator());
    SkeletonPoseDestroy(local, HeapAllocator());
}
}
