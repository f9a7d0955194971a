#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanLookAtAndGoals.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Kernel/HumanoidRigSupport.h"

namespace humanoid_look_at_and_goal_tests
{
using namespace trovel;
using AnimationTest::AxisAngle;
using AnimationTest::ExpectNear3;
using AnimationTest::ExpectNear4;
using AnimationTest::ExpectSameRotation;
using AnimationTest::HeapAllocator;
using AnimationTest::Multiply;
using AnimationTest::Rotate;
using HumanoidRig::RequiredBonesRig;

const double kQuarter = 1.5707963267948966;

// The rig at its reference pose, the head and eyes looking along +z, a slight elbow bend on the left arm.
struct LookRig : RequiredBonesRig
{
    SkeletonPose* scratch = SkeletonPoseCreate(skeleton, HeapAllocator());

    explicit LookRig(bool withNeckAndEyes) : RequiredBonesRig(withNeckAndEyes)
    {
        skeleton->m_AxesArray[skeleton->m_Node[Node(kHead)].m_AxesId].m_PostQ = AxisAngle(1, 0, 0, -kQuarter);
        for (int eye : {int(kLeftEye), int(kRightEye)})
            if (Node(eye) >= 0)
                skeleton->m_AxesArray[skeleton->m_Node[Node(eye)].m_AxesId].m_PostQ = AxisAngle(0, 1, 0, -kQuarter);
        SkeletonPoseCopy(reference, local);
        local->m_X[Node(kLeftLowerArm)].q = AxisAngle(0, 0, 1, 0.3);
        SkeletonPoseLocalToGlobal(skeleton, local, global);
    }
    ~LookRig() { SkeletonPoseDestroy(scratch, HeapAllocator()); }

    void Solve(const HumanPose& pose) { HumanSolveLookAtAndGoals(human, &pose, local, global, scratch); }
    float4 GlobalT(int bone) const { return global->m_X[Node(bone)].t; }
    float4 GlobalQ(int bone) const { return global->m_X[Node(bone)].q; }
};

HumanPose LookPose(const float4& weights)
{
    HumanPose pose;
    pose.m_LookAtPosition = float4(1.0f, 2.2f, 1.5f, 0.0f);
    pose.m_LookAtWeight = weights;
    return pose;
}

TEST(HumanoidLookAt, RotationTurnsTheRayTowardTheTargetScaledByTheWeight)
{
    const float4 origin(0, 0, 0, 0), target(1, 0, 1, 0);
    // The ray runs along -rotate(q, v) = +z from the origin.
    const float4 v(0, 0, -1, 0);
    ExpectSameRotation(AxisAngle(0, 1, 0, kQuarter / 2), LookAtRotation(origin, origin, QuatIdentity(), v, target, float4(1, 1, 1, 1)), 1e-5f);
    const double s = std::sin(kQuarter / 4), c = std::cos(kQuarter / 4);
    const double length = std::sqrt(0.25 * s * s + c * c);
    ExpectSameRotation(float4(0, float(0.5 * s / length), 0, float(c / length)),
                       LookAtRotation(origin, origin, QuatIdentity(), v, target, float4(0.5f, 0.5f, 0.5f, 0.5f)), 1e-5f);
    // Turning about a point behind the ray's start.
    const float4 r = LookAtRotation(float4(0, 0, -1, 0), origin, QuatIdentity(), v, float4(1, 0, 2, 0), float4(1, 1, 1, 1));
    ExpectSameRotation(AxisAngle(0, 1, 0, std::atan2(1.0, 3.0)), r, 1e-5f);
}

TEST(HumanoidLookAt, NoWeightOrClampAloneLeavesThePose)
{
    for (const float4& weights : {float4(0, 0, 0, 0), float4(1, 0, 0, 0), float4(-1, -2, 0, 0)})
    {
        LookRig rig(true);
        const std::vector<xform> before(&rig.local->m_X[0], &rig.local->m_X[0] + rig.skeleton->m_Count);
        rig.Solve(LookPose(weights));
        for (uint32_t n = 0; n < rig.skeleton->m_Count; ++n)
        {
            ExpectNear4(before[n].q, rig.local->m_X[n].q, 0.0f);
            ExpectNear3(before[n].t, rig.local->m_X[n].t, 0.0f);
        }
    }
}

TEST(HumanoidLookAt, HeadWeightGivesTheNeckHalfAndTheHeadItsSquare)
{
    LookRig rig(true);
    const HumanPose pose = LookPose(float4(0, 0, 0.7f, 0));
    const xform head = rig.global->m_X[rig.Node(kHead)];
    const float4 eyes = head.t + float4(0, 0.1f, 0, 0);
    const float4 frame = AxisAngle(1, 0, 0, -kQuarter);
    const float4 up(0, 1, 0, 0);
    const float4 neckTurn = LookAtRotation(rig.GlobalT(kNeck), eyes, frame, up, pose.m_LookAtPosition, float4(0.35f, 0.35f, 0.35f, 0.35f));
    const float4 neckBefore = rig.GlobalQ(kNeck);

    rig.Solve(pose);

    ExpectSameRotation(Multiply(neckTurn, neckBefore), rig.GlobalQ(kNeck), 1e-5f);
    // Without the neck and eyes only the head turns, looking from its own position.
    LookRig plain(false);
    const float4 spineBefore = plain.local->m_X[plain.Node(kSpine)].q;
    plain.Solve(LookPose(float4(0, 0, 1, 0)));
    ExpectNear4(spineBefore, plain.local->m_X[plain.Node(kSpine)].q, 0.0f);
    const float4 look = Rotate(Multiply(plain.GlobalQ(kHead), AxisAngle(1, 0, 0, -kQuarter)), float4(0, -1, 0, 0));
    const float4 toTarget = float4(1.0f, 2.2f, 1.5f, 0.0f) - plain.GlobalT(kHead);
    const float cosine = (look.x * toTarget.x + look.y * toTarget.y + look.z * toTarget.z) / AnimationTest::Distance(toTarget, float4(0, 0, 0, 0));
    EXPECT_NEAR(1.0f, cosine, 1e-4f);
}

// The head takes the square of its weight (0.7 -> 0.49) in each of its
// three turns, each from where the last left it.
TEST(HumanoidLookAt, TheHeadTurnsThreeTimesByTheSquareOfItsWeight)
{
    LookRig plain(false);
    float4 expected = plain.GlobalQ(kHead);
    const float4 at = plain.GlobalT(kHead);
    const HumanPose pose = LookPose(float4(0, 0, 0.7f, 0));
    for (int turn = 0; turn < 3; ++turn)
    {
        const float4 frame = Multiply(expected, AxisAngle(1, 0, 0, -kQuarter));
        expected = Multiply(LookAtRotation(at, at, frame, float4(0, 1, 0, 0), pose.m_LookAtPosition,
                                           float4(0.49f, 0.49f, 0.49f, 0.49f)),
                            expected);
    }
    plain.Solve(pose);
    ExpectSameRotation(expected, plain.GlobalQ(kHead), 1e-5f);
}

TEST(HumanoidLookAt, BodyWeightTurnsTheSpineFullyWithoutAChest)
{
    LookRig rig(false);
    const HumanPose pose = LookPose(float4(0, 1, 0, 0));
    const float4 frame = Multiply(rig.GlobalQ(kHead), AxisAngle(1, 0, 0, -kQuarter));
    const float4 turn = LookAtRotation(rig.GlobalT(kSpine), rig.GlobalT(kHead), frame, float4(0, 1, 0, 0), pose.m_LookAtPosition,
                                       float4(1, 1, 1, 1));
    const float4 spineBefore = rig.GlobalQ(kSpine);
    rig.Solve(pose);
    ExpectSameRotation(Multiply(turn, spineBefore), rig.GlobalQ(kSpine), 1e-5f);
    ExpectSameRotation(Multiply(turn, spineBefore), rig.local->m_X[rig.Node(kSpine)].q, 1e-5f);
}

TEST(HumanoidLookAt, EyesLookAtTheTarget)
{
    LookRig rig(true);
    rig.Solve(LookPose(float4(0, 0, 0, 1)));
    for (int eye : {int(kLeftEye), int(kRightEye)})
    {
        const float4 look = Rotate(Multiply(rig.GlobalQ(eye), AxisAngle(0, 1, 0, -kQuarter)), float4(1, 0, 0, 0));
        const float4 toTarget = float4(1.0f, 2.2f, 1.5f, 0.0f) - rig.GlobalT(eye);
        const float length = AnimationTest::Distance(toTarget, float4(0, 0, 0, 0));
        ExpectNear3(toTarget * (1.0f / length), look, 1e-4f);
    }
}

TEST(HumanoidGoals, HandGoalInReachIsMet)
{
    for (float weight : {1.0f, 1.2f})
    {
        LookRig rig(false);
        HumanPose pose;
        HumanGoal& goal = pose.m_GoalArray[kLeftHandGoal];
        goal.m_X.t = rig.GlobalT(kLeftUpperArm) + float4(-0.3f, -0.3f, 0.2f, 0.0f);
        goal.m_X.q = AxisAngle(0.3, 1, 0.2, 0.9);
        goal.m_WeightT = weight;
        goal.m_WeightR = weight;
        rig.Solve(pose);
        SkeletonPoseLocalToGlobal(rig.skeleton, rig.local, rig.global);
        SCOPED_TRACE(weight);
        EXPECT_LT(AnimationTest::Distance(goal.m_X.t, rig.GlobalT(kLeftHand)), 1e-3f);
        ExpectSameRotation(goal.m_X.q, rig.GlobalQ(kLeftHand), 1e-4f);
        // The other limbs are left alone.
        ExpectSameRotation(QuatIdentity(), rig.local->m_X[rig.Node(kRightUpperArm)].q, 0.0f);
    }
}

TEST(HumanoidGoals, GoalRotationTakesTheShortPathWhateverItsSign)
{
    LookRig first(false), second(false);
    HumanPose pose;
    pose.m_GoalArray[kRightFootGoal].m_X.q = AxisAngle(1, 0, 0, 0.8);
    pose.m_GoalArray[kRightFootGoal].m_WeightR = 0.5f;
    first.Solve(pose);
    pose.m_GoalArray[kRightFootGoal].m_X.q = -pose.m_GoalArray[kRightFootGoal].m_X.q;
    second.Solve(pose);
    SkeletonPoseLocalToGlobal(first.skeleton, first.local, first.global);
    SkeletonPoseLocalToGlobal(second.skeleton, second.local, second.global);
    ExpectSameRotation(AxisAngle(1, 0, 0, 0.4), first.GlobalQ(kRightFoot), 1e-5f);
    ExpectSameRotation(first.GlobalQ(kRightFoot), second.GlobalQ(kRightFoot), 1e-6f);
}
}
