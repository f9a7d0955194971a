#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Human/HumanSkeletonPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Kernel/HumanoidRigSupport.h"

namespace humanoid_skeleton_pose_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::ExpectNear3;
using AnimationTest::ExpectSameRotation;
using AnimationTest::HeapAllocator;
using HumanoidRig::RequiredBonesRig;

HumanPose BentPose()
{
    HumanPose pose;
    pose.m_RootX = xform(float4(0.3f, 0.9f, -1.0f, 0.0f), AxisAngle(0.2, 1, 0.1, 0.8), float4(1, 1, 1, 1));
    pose.m_DoFArray[0] = 0.4f;   // Spine Front-Back
    pose.m_DoFArray[21] = -0.6f; // Left Lower Leg Stretch
    pose.m_DoFArray[36] = 0.5f;  // Left Arm Down-Up
    pose.m_DoFArray[47] = -0.3f; // Right Arm Twist
    return pose;
}

TEST(HumanoidSkeletonPose, PosedBodyFrameLandsOnThePoseBodyFrame)
{
    RequiredBonesRig rig;
    const HumanPose pose = BentPose();
    HumanPose working;
    HumanPoseToSkeletonPose(rig.human, &pose, nullptr, xform(), &working, rig.local, rig.global);

    ExpectNear3(pose.m_RootX.t, working.m_RootX.t, 1e-6f);
    ExpectSameRotation(pose.m_RootX.q, working.m_RootX.q, 1e-6f);
    ExpectNear3(working.m_RootX.t, rig.local->m_X[0].t, 0.0f);
    // Muscles reach the bones; the hips keep only their placement.
    EXPECT_GT(std::fabs(rig.local->m_X[rig.Node(kLeftLowerLeg)].q.z), 0.1f);
    SkeletonPoseLocalToGlobal(rig.skeleton, rig.local, rig.global);
    const xform body = ComputeHumanRootX(rig.human, rig.global);
    ExpectNear3(pose.m_RootX.t, body.t, 1e-4f);
    ExpectSameRotation(pose.m_RootX.q, body.q, 1e-4f);
}

TEST(HumanoidSkeletonPose, ScaleAndParentSpacePlaceTheBodyFrameAndGoals)
{
    const struct
    {
        float humanScale;
        xform parent;
    } cases[] = {
        {1.0f, xform()},
        {1.7f, xform()},
        {1.7f, xform(float4(1, 2, 3, 0), AxisAngle(0, 1, 0, 0.5), float4(2, 2, 2, 1))},
    };
    for (const auto& c : cases)
    {
        RequiredBonesRig rig;
        rig.human->m_Scale = c.humanScale;
        HumanPose pose = BentPose();
        pose.m_GoalArray[kLeftHandGoal].m_X = xform(float4(-0.4f, 1.2f, 0.1f, 0), AxisAngle(1, 0, 0, 0.3), float4(1, 1, 1, 1));
        HumanPose working;
        HumanPoseToSkeletonPose(rig.human, &pose, nullptr, c.parent, &working, rig.local, rig.global);

        SCOPED_TRACE(c.humanScale);
        for (const xform* pair : {&pose.m_RootX, &pose.m_GoalArray[kLeftHandGoal].m_X})
        {
            const xform& placed = pair == &pose.m_RootX ? working.m_RootX : working.m_GoalArray[kLeftHandGoal].m_X;
            const float4 expectedT = c.parent.t + AnimationTest::Rotate(c.parent.q, c.parent.s * (pair->t * c.humanScale));
            ExpectNear3(expectedT, placed.t, 1e-5f);
            ExpectSameRotation(AnimationTest::Multiply(c.parent.q, pair->q), placed.q, 1e-6f);
            ExpectNear3(c.parent.s * pair->s, placed.s, 1e-6f);
        }
    }
}

TEST(HumanoidSkeletonPose, FootGoalsMoveBackByTheScaledFootHeight)
{
    RequiredBonesRig rig;
    HumanPose pose;
    pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, 0.0f, 0.2f, 0.0f);
    pose.m_GoalArray[kRightFootGoal].m_X = xform(float4(0, 0, 0, 0), AxisAngle(0, 0, 1, 1.5707963), float4(1, 1, 1, 1));
    const xform parent(float4(0, 0, 0, 0), QuatIdentity(), float4(2, 3, 4, 1));
    HumanPose working;
    HumanPoseToSkeletonPose(rig.human, &pose, nullptr, parent, &working, rig.local, rig.global);
    ExpectNear3(float4(0.2f - 0.4f, 0.0f, 0.8f, 0), working.m_GoalArray[kLeftFootGoal].m_X.t, 1e-6f);
    // Turned a quarter about z, the foot's x axis points along y.
    ExpectNear3(float4(0.0f, -0.4f, 0.0f, 0), working.m_GoalArray[kRightFootGoal].m_X.t, 1e-6f);
}

TEST(HumanoidSkeletonPose, SecondPoseTurnsBonesButNotTheHipsNorTheRoot)
{
    RequiredBonesRig rig;
    const HumanPose pose = BentPose();
    HumanPose working;
    HumanPoseToSkeletonPose(rig.human, &pose, nullptr, xform(), &working, rig.local, rig.global);
    const xform hips = rig.local->m_X[rig.Node(kHips)];
    const xform root = rig.local->m_X[0];

    HumanPose second;
    second.m_DoFArray[21] = 0.7f;
    second.m_GoalArray[kLeftHandGoal].m_X.t = float4(5, 6, 7, 0);
    HumanPoseToSkeletonPose(rig.human, &pose, &second, xform(), &working, rig.local, rig.global);

    ExpectNear3(hips.t, rig.local->m_X[rig.Node(kHips)].t, 0.0f);
    ExpectSameRotation(hips.q, rig.local->m_X[rig.Node(kHips)].q, 0.0f);
    ExpectNear3(root.t, rig.local->m_X[0].t, 0.0f);
    ExpectSameRotation(AxisAngle(0, 0, 1, 0.7), rig.local->m_X[rig.Node(kLeftLowerLeg)].q, 2e-3f);
    ExpectSameRotation(QuatIdentity(), rig.local->m_X[rig.Node(kSpine)].q, 1e-6f);
    ExpectNear3(float4(5, 6, 7, 0), working.m_GoalArray[kLeftHandGoal].m_X.t, 1e-6f);
    EXPECT_EQ(0.7f, working.m_DoFArray[21]);
}
}
