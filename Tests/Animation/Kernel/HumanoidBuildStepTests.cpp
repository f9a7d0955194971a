#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanBuild.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Kernel/HumanoidRigSupport.h"

namespace humanoid_build_step_tests
{
using namespace trovel;
using AnimationTest::ExpectNear3;
using AnimationTest::HeapAllocator;
using HumanoidRig::RequiredBonesRig;

// The rig's reference pose in global form, as the builder hands it over (node 0 at identity).
SkeletonPose* GlobalReference(const RequiredBonesRig& rig)
{
    SkeletonPose* global = SkeletonPoseCreate(rig.skeleton, HeapAllocator());
    rig.reference->m_X[0] = XformIdentity();
    SkeletonPoseLocalToGlobal(rig.skeleton, rig.reference, global);
    return global;
}

const Axes& BoneAxes(const RequiredBonesRig& rig, int bone)
{
    return rig.skeleton->m_AxesArray[rig.skeleton->m_Node[rig.Node(bone)].m_AxesId];
}

TEST(HumanoidBuildSteps, MassesOfAbsentBonesFoldOntoTheBonesTheyHangFrom)
{
    RequiredBonesRig rig; // no chest, neck, shoulders nor toes
    AdjustHumanMass(rig.human);
    EXPECT_NEAR(28.5f / 82.5f, rig.human->m_HumanBoneMass[kSpine], 1e-6f);
    EXPECT_NEAR((0.8f + 0.2f) / 82.5f, rig.human->m_HumanBoneMass[kLeftFoot], 1e-6f);
    EXPECT_NEAR((0.8f + 0.2f) / 82.5f, rig.human->m_HumanBoneMass[kRightFoot], 1e-6f);
    float sum = 0.0f;
    for (int bone : {kChest, kNeck, kLeftShoulder, kRightShoulder, kLeftToes, kRightToes})
        EXPECT_EQ(0.0f, rig.human->m_HumanBoneMass[bone]) << bone;
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        sum += rig.human->m_HumanBoneMass[bone];
    EXPECT_NEAR(1.0f, sum, 1e-5f);

    RequiredBonesRig withNeck(true);
    AdjustHumanMass(withNeck.human);
    // The neck is present: only the chest and the shoulders fold, into the spine.
    EXPECT_NEAR(27.5f / 82.5f, withNeck.human->m_HumanBoneMass[kSpine], 1e-6f);
    EXPECT_NEAR(1.0f / 82.5f, withNeck.human->m_HumanBoneMass[kNeck], 1e-6f);
}

TEST(HumanoidBuildSteps, AxesTakeTheirReferenceBonesAndLengths)
{
    RequiredBonesRig rig;
    SkeletonPose* global = GlobalReference(rig);
    rig.human->m_RootX = xform(float4(5, 5, 5, 0), QuatIdentity(), float4(1, 1, 1, 1));
    SetupHumanAxes(rig.human, global);

    // Root and scale from the reference pose's mass centre, with the old root ignored.
    EXPECT_GT(rig.human->m_RootX.t.y, 0.5f);
    EXPECT_EQ(rig.human->m_RootX.t.y, rig.human->m_Scale);
    rig.human->m_RootX = XformIdentity();
    EXPECT_NEAR(ComputeHumanRootX(rig.human, global).t.y, rig.human->m_Scale, 1e-6f);
    // The human's own pose is the local form of the reference.
    for (uint32_t i = 1; i < rig.skeleton->m_Count; ++i)
        ExpectNear3(rig.reference->m_X[i].t, rig.human->m_SkeletonPose->m_X[i].t, 1e-6f);

    const struct
    {
        int bone;
        float length;
    } cases[] = {
        {kLeftFoot, 0.05f},                // its height: 1 - 0.05 - 0.45 - 0.45
        {kHead, 0.25f * 0.5f},             // no neck nor chest: a quarter of the way to the spine
        {kSpine, 0.5f},                    // to the head
        {kLeftHand, 0.5f * 0.25f},         // half the way back to the lower arm
        {kLeftUpperLeg, 0.45f},
        {kHips, 0.2f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.length, BoneAxes(rig, c.bone).m_Length, 1e-5f) << GetBodyBoneName(c.bone);
    // The head points away from the spine, down its neck line reversed.
    const xform& head = global->m_X[rig.Node(kHead)];
    const float4 boneX = AnimationTest::Rotate(AnimationTest::Multiply(head.q, BoneAxes(rig, kHead).m_PostQ), float4(1, 0, 0, 0));
    ExpectNear3(float4(0, 1, 0, 0), boneX, 1e-5f);
    SkeletonPoseDestroy(global, HeapAllocator());
}

TEST(HumanoidBuildSteps, EyesGetATenthAndTheFootItsHeight)
{
    RequiredBonesRig rig(true);
    SkeletonPose* global = GlobalReference(rig);
    rig.reference->m_X[rig.Node(kLeftFoot)].t.y = -0.42f; // foot at 0.08 above the ground
    SkeletonPoseLocalToGlobal(rig.skeleton, rig.reference, global);
    SetupHumanAxes(rig.human, global);
    EXPECT_NEAR(0.08f, BoneAxes(rig, kLeftFoot).m_Length, 1e-5f);
    EXPECT_NEAR(0.1f, BoneAxes(rig, kLeftEye).m_Length, 1e-6f);
    EXPECT_NEAR(0.15f, BoneAxes(rig, kHead).m_Length, 1e-5f); // the whole way back to the neck
    SkeletonPoseDestroy(global, HeapAllocator());
}

TEST(HumanoidBuildSteps, CollidersFollowTheBodyProportions)
{
    RequiredBonesRig rig; // upper legs 0.2 apart, upper arms 0.4 apart
    SkeletonPose* global = GlobalReference(rig);
    // The rig's human has no colliders: one with a collider per mapped bone takes its place.
    Human* withColliders = CreateHuman(rig.skeleton, rig.reference, 0, 15, HeapAllocator());
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        withColliders->m_HumanBoneIndex[bone] = rig.human->m_HumanBoneIndex[bone];
    DestroyHuman(rig.human, HeapAllocator());
    rig.human = withColliders;
    SetupHumanAxes(rig.human, global);
    SetupHumanColliders(rig.human, global);

    // Colliders go to the mapped bones in bone order.
    int expected = 0;
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        EXPECT_EQ(rig.human->m_HumanBoneIndex[bone] >= 0 ? expected++ : -1, rig.human->m_ColliderIndex[bone]) << bone;
    const Collider& hips = rig.human->m_ColliderArray[rig.human->m_ColliderIndex[kHips]];
    const float hipsLength = BoneAxes(rig, kHips).m_Length;
    ExpectNear3(float4(hipsLength, 0.2f, 0.3f, 0), hips.m_X.s, 1e-5f);
    ExpectNear3(float4(0, 0, 0, 0), hips.m_X.t, 0.0f);
    EXPECT_EQ(1u, hips.m_Type);
    const Collider& head = rig.human->m_ColliderArray[rig.human->m_ColliderIndex[kHead]];
    ExpectNear3(float4(0.24f, 0.18f, 0.16f, 0), head.m_X.s, 1e-5f);
    ExpectNear3(float4(BoneAxes(rig, kHead).m_Length * 0.5f, 0.048f, 0, 0), head.m_X.t, 1e-5f);
    AnimationTest::ExpectSameRotation(QuatIdentity(), head.m_X.q, 0.0f);

    const struct
    {
        int bone;
        uint32_t type, yMotion;
        float minX, maxX, maxY, maxZ;
    } joints[] = {
        {kLeftLowerArm, 4, 1, -130, 0, 5, 20},
        {kRightLowerArm, 4, 1, 0, 130, 5, 20},
        {kLeftLowerLeg, 4, 1, 0, 130, 0, 10},
        {kLeftUpperLeg, 4, 2, -70, 10, 45, 60},
        {kSpine, 2, 2, -7, 7, 7, 7},
    };
    for (const auto& j : joints)
    {
        const Collider& c = rig.human->m_ColliderArray[rig.human->m_ColliderIndex[j.bone]];
        SCOPED_TRACE(GetBodyBoneName(j.bone));
        EXPECT_EQ(j.type, c.m_Type);
        EXPECT_EQ(2u, c.m_XMotionType);
        EXPECT_EQ(j.yMotion, c.m_YMotionType);
        EXPECT_EQ(j.minX, c.m_MinLimitX);
        EXPECT_EQ(j.maxX, c.m_MaxLimitX);
        EXPECT_EQ(j.maxY, c.m_MaxLimitY);
        EXPECT_EQ(j.maxZ, c.m_MaxLimitZ);
    }
    const Collider& leg = rig.human->m_ColliderArray[rig.human->m_ColliderIndex[kLeftLowerLeg]];
    const float L = BoneAxes(rig, kLeftLowerLeg).m_Length;
    ExpectNear3(float4(L * 0.5f, 0, 0, 0), leg.m_X.t, 1e-6f);
    ExpectNear3(float4(L, 0.175f * L, 0.175f * L, 0), leg.m_X.s, 1e-6f);
    SkeletonPoseDestroy(global, HeapAllocator());
}

// A hand node at the origin and the three phalanges of one finger along x, 0.04 apart; `present`
// says which phalanges the hand maps.
TEST(HumanoidBuildSteps, FingerFramesReferenceTheirNeighbours)
{
    const struct
    {
        bool present[3];
        float lengths[3]; // -1: not mapped
    } cases[] = {
        {{true, true, true}, {0.04f, 0.04f, 0.75f * 0.04f}},
        {{true, false, false}, {1.0f, -1, -1}},
        {{true, false, true}, {1.0f, -1, 1.0f}},
        {{true, true, false}, {0.04f, 0.75f * 0.04f, -1}},
    };
    for (const auto& c : cases)
    {
        Skeleton* skeleton = AnimationTest::MakeSkeleton({-1, 0, 1, 2}, 3);
        for (int p = 0; p < 3; ++p)
        {
            skeleton->m_Node[p + 1].m_AxesId = p;
            skeleton->m_AxesArray[p].m_Length = -7.0f;
        }
        SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());
        for (int p = 0; p < 3; ++p)
            global->m_X[p + 1].t = float4(0.1f + 0.04f * p, 0, 0, 0);
        Hand hand;
        ResetHand(&hand);
        for (int p = 0; p < 3; ++p)
            hand.m_HandBoneIndex[kPhalanxCount * 1 + p] = c.present[p] ? p + 1 : -1; // the index finger
        SetupHandAxes(&hand, global, skeleton, 1);
        for (int p = 0; p < 3; ++p)
        {
            const Axes& axes = skeleton->m_AxesArray[p];
            if (c.lengths[p] < 0.0f)
                EXPECT_EQ(-7.0f, axes.m_Length) << p; // untouched
            else
                EXPECT_NEAR(c.lengths[p], axes.m_Length, 1e-6f) << p;
        }
        SkeletonPoseDestroy(global, HeapAllocator());
        SkeletonDestroy(skeleton, HeapAllocator());
    }
}
}
