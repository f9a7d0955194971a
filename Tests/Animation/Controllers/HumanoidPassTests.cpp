/*
 * Runs the humanoid evaluation passes on built avatars and reads the results from the output pose.
 * EvaluatedHuman owns the avatar and its input, memory, output and workspace records; a test sets
 * some of them, calls Evaluate to retarget a HumanPose, and then HumanToAvatarSkeletonPose to
 * carry the solved body over to the avatar skeleton. IK goals have to be set after the retarget,
 * which clears their weights, and the conversion must run again after IKPass before its effect can
 * be read. Other tests call the foot, root motion and value passes directly on hand-made records.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/Controllers/HumanoidSceneRig.h"

namespace humanoid_pass_tests
{
using namespace trovel;
using AnimationTest::ExpectNear3;
using AnimationTest::HeapAllocator;
using HumanoidScene::Proportions;
using HumanoidScene::SceneHuman;

// A built human avatar with its evaluation records, as an Animator holds them.
struct EvaluatedHuman
{
    // A member, so it outlives the destructor's body, where the avatar and records built from it
    // are released.
    SceneHuman scene;
    Avatar* avatar = nullptr;
    // Belongs to the avatar and must not be used after it is deleted.
    const AvatarConstant* constant = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarOutput* output = nullptr;
    AvatarWorkspace* workspace = nullptr;
    ControllerConstant controller;

    // One twist value goes to all four twist settings. They must be in the description before the
    // build, which copies them into the human record.
    explicit EvaluatedHuman(const Proportions& proportions = Proportions(), float twist = 1.0f, float feetSpacing = 0.0f)
        : scene(proportions)
    {
        HumanDescription& d = scene.description;
        d.armTwist = d.foreArmTwist = d.upperLegTwist = d.legTwist = twist;
        d.feetSpacing = feetSpacing;
        avatar = HumanoidScene::NewAvatar();
        // A constructor can't return early through a fatal assertion, so a failed build is only
        // recorded here and the setup goes on.
        EXPECT_EQ("", BuildHumanAvatar(*avatar, *scene.unit, d));
        constant = avatar->GetAsset();
        input = CreateAvatarInput(HeapAllocator());
        // Memory, output and workspace are made from the built constant, so they come after the
        // build and fit only this avatar.
        memory = CreateAvatarMemory(constant, HeapAllocator());
        output = CreateAvatarOutput(constant, true, HeapAllocator());
        workspace = CreateAvatarWorkspace(constant, HeapAllocator());
        controller.m_LayerCount = 1;
    }

    // Releases the records in reverse order of creation, with the allocator that made them, and
    // the avatar last because they were made from its constant.
    ~EvaluatedHuman()
    {
        DestroyAvatarWorkspace(workspace, HeapAllocator());
        DestroyAvatarOutput(output, HeapAllocator());
        DestroyAvatarMemory(memory, HeapAllocator());
        DestroyAvatarInput(input, HeapAllocator());
        DeleteObject(avatar);
    }

    const Human& HumanRecord() const { return *constant->m_Human; }
    // Turns a body bone into an avatar node through the human node. The bone must be mapped, as -1
    // would read before the table.
    int32_t AvatarNode(int bone) const { return constant->m_HumanSkeletonIndexArray[HumanRecord().m_HumanBoneIndex[bone]]; }

    // Puts the same pose in the base output and the output, then retargets. The avatar skeleton's
    // output pose is not ready to read until HumanToAvatarSkeletonPose has run.
    void Evaluate(const HumanPose& pose)
    {
        CopyHumanPose(output->m_HumanPoseBaseOutput, &pose, false);
        CopyHumanPose(output->m_HumanPoseOutput, &pose, false);
        RetargetPass(constant, input, output, memory, workspace, &controller);
    }

    xform AvatarGlobal(int32_t node) const
    {
        const Skeleton& skeleton = *constant->m_AvatarSkeleton;
        xform global = output->m_SkeletonPoseOutput->m_X[node];
        // Each parent is multiplied on the left, up to the root whose parent is -1, so the result
        // includes whatever the root node holds.
        for (int32_t n = skeleton.m_Node[node].m_ParentId; n >= 0; n = skeleton.m_Node[n].m_ParentId)
            global = XformMul(output->m_SkeletonPoseOutput->m_X[n], global);
        return global;
    }

    // The muscle values the avatar's output pose holds for a body bone.
    float4 BoneMuscles(int bone) const
    {
        const Skeleton& humanSkeleton = *HumanRecord().m_Skeleton;
        const Axes& axes = humanSkeleton.m_AxesArray[humanSkeleton.m_Node[HumanRecord().m_HumanBoneIndex[bone]].m_AxesId];
        // The inverse of the retarget for one bone: its local rotation in the output pose,
        // expressed in the joint frame as muscle values.
        return AxesToMuscles(axes, output->m_SkeletonPoseOutput->m_X[AvatarNode(bone)].q);
    }
};

// Muscles on the bones a 15-bone human has, as a humanoid clip's frame gives them.
HumanPose ClipFrame()
{
    HumanPose pose;
    // The position is in units of human scale: a height of 0.95 becomes 0.95 times the scale once
    // retargeted.
    pose.m_RootX = xform(float4(0.1f, 0.95f, 0.2f, 0), AnimationTest::AxisAngle(0, 1, 0, 0.4), float4(1, 1, 1, 1));
    const struct
    {
        int muscle;
        float value;
    } muscles[] = {{0, 0.3f}, {1, -0.2f}, {2, 0.25f}, {9, -0.4f}, {11, 0.2f}, {18, 0.5f}, {19, -0.3f}, {20, 0.2f},
                   {21, -0.6f}, {22, 0.1f}, {23, 0.4f}, {24, -0.2f}, {26, -0.35f}, {29, -0.5f}, {36, 0.5f},
                   {37, -0.3f}, {38, 0.3f}, {39, -0.45f}, {40, 0.2f}, {41, 0.3f}, {42, -0.25f}, {45, -0.2f}, {48, 0.6f},
                   {50, -0.3f}};
    for (const auto& m : muscles)
        pose.m_DoFArray[m.muscle] = m.value;
    return pose;
}

// Muscles are read back from each avatar's output pose; the conversions' fast trigonometry costs a
// few 1e-4 on the way there and back, the same on every skeleton.
TEST(HumanoidRetarget, AClipFrameGivesTheSameMusclesOnDifferentlyProportionedSkeletons)
{
    // The same frame goes through a default and a tall skeleton. Each has to give back the frame's
    // muscles, and both have to agree with each other.
    const HumanPose frame = ClipFrame();
    std::vector<std::vector<float>> read;
    for (const Proportions& proportions : {Proportions(), HumanoidScene::TallProportions()})
    {
        SCOPED_TRACE(proportions.legs);
        EvaluatedHuman rig(proportions);
        // A placement away from the origin and turned, set before Evaluate, so that leaving out
        // the avatar frame would show in the root check below.
        rig.memory->m_AvatarX = xform(float4(2, 0, -1, 0), AnimationTest::AxisAngle(0, 1, 0, -0.3), float4(1, 1, 1, 1));
        rig.Evaluate(frame);
        // BoneMuscles reads the avatar skeleton's output pose, which this call fills.
        HumanToAvatarSkeletonPose(rig.constant, rig.input, rig.output, rig.memory, rig.workspace);
        // Muscles of bones the rig lacks stay 0 in both lists, so the comparison at the end holds
        // for them too.
        std::vector<float> muscles(kBodyMuscleCount, 0.0f);
        for (int bone = 1; bone < kLastBodyBone; ++bone)
        {
            if (rig.HumanRecord().m_HumanBoneIndex[bone] < 0)
                continue;
            const float4 values = rig.BoneMuscles(bone);
            for (int dof = 0; dof < 3; ++dof)
            {
                // Not every axis of a bone has a muscle; a negative result marks those that have
                // none.
                const int muscle = BodyMuscleFromBone(bone, dof);
                if (muscle < 0)
                    continue;
                muscles[muscle] = values[dof];
                EXPECT_NEAR(frame.m_DoFArray[muscle], values[dof], 5e-4f) << GetHumanMuscleName(muscle);
            }
        }
        read.push_back(muscles);
        // The body frame lands on the frame's, placed in the avatar frame and the human's scale.
        EXPECT_EQ(rig.memory->m_AvatarX.t.x, rig.output->m_SkeletonPoseOutput->m_X[0].t.x);
        // The scale applies to the frame's position before the avatar frame is added. As that
        // frame stands at height 0 and turns only about y, the expected height is just 0.95 times
        // the scale.
        const xform placed = XformMul(rig.memory->m_AvatarX, xform(frame.m_RootX.t * rig.HumanRecord().m_Scale, frame.m_RootX.q, float4(1, 1, 1, 1)));
        ExpectNear3(placed.t, rig.output->m_HumanPoseOutput->m_RootX.t, 1e-5f);
        // Goals wait for the scripts: every weight is cleared.
        for (const HumanGoal& goal : rig.output->m_HumanPoseOutput->m_GoalArray)
            EXPECT_EQ(0.0f, goal.m_WeightT + goal.m_WeightR + goal.m_HintWeightT);
    }
    // Closer than the 5e-4 allowed against the frame, because the conversion error is nearly the
    // same on both skeletons and cancels out.
    for (int muscle = 0; muscle < kBodyMuscleCount; ++muscle)
        EXPECT_NEAR(read[0][muscle], read[1][muscle], 1e-4f) << GetHumanMuscleName(muscle);
}

TEST(HumanoidRetarget, ForearmTwistMovesToTheHandByTheTwistFactor)
{
    HumanPose frame;
    frame.m_RootX.t = float4(0, 1, 0, 0);
    frame.m_DoFArray[40] = 0.5f; // Left Forearm Twist In-Out
    // With factor 1 the forearm keeps its whole 0.5 of twist; with factor 0 it keeps none.
    for (float twist : {1.0f, 0.0f})
    {
        EvaluatedHuman rig(Proportions(), twist);
        rig.Evaluate(frame);
        HumanToAvatarSkeletonPose(rig.constant, rig.input, rig.output, rig.memory, rig.workspace);
        EXPECT_NEAR(twist * 0.5f, rig.BoneMuscles(kLeftLowerArm).x, 1e-3f) << twist;
    }
}

TEST(HumanoidIK, AHandGoalInReachIsMet)
{
    EvaluatedHuman rig;
    HumanPose frame;
    frame.m_RootX.t = float4(0, 1, 0, 0);
    frame.m_DoFArray[39] = -0.4f; // bend the left elbow a little
    rig.Evaluate(frame);
    HumanToAvatarSkeletonPose(rig.constant, rig.input, rig.output, rig.memory, rig.workspace);
    const float4 hand = rig.AvatarGlobal(rig.AvatarNode(kLeftHand)).t;
    const float4 shoulder = rig.AvatarGlobal(rig.AvatarNode(kLeftUpperArm)).t;
    // Four fifths of the way from shoulder to hand, then moved by 0.05 in y and z. Being well
    // inside the arm's length, the point can be reached exactly.
    const float4 target = shoulder + (hand - shoulder) * 0.8f + float4(0, 0.05f, 0.05f, 0);

    // The scripts' IK callback sets the goal after the retarget.
    HumanGoal& goal = rig.output->m_HumanPoseOutput->m_GoalArray[kLeftHandGoal];
    // Set after Evaluate because the retarget clears every goal weight. The reference stays
    // usable, since the passes write to this same goal.
    goal.m_X.t = target;
    goal.m_WeightT = 1.0f;
    IKPass(rig.constant, rig.input, rig.output, rig.memory, rig.workspace, &rig.controller, false);
    // IKPass solves the human body pose, so a second conversion is needed before the avatar's hand
    // shows the result.
    HumanToAvatarSkeletonPose(rig.constant, rig.input, rig.output, rig.memory, rig.workspace);
    EXPECT_LT(AnimationTest::Distance(target, rig.AvatarGlobal(rig.AvatarNode(kLeftHand)).t), 1e-3f);
    // The pass uses up the weight: a goal has to be weighted again for the next evaluation.
    EXPECT_EQ(0.0f, goal.m_WeightT);
    // The foot position is remembered as it stands in the goal, even though only the hand had a
    // weight.
    ExpectNear3(rig.output->m_HumanPoseOutput->m_GoalArray[kLeftFootGoal].m_X.t, rig.memory->m_LeftFootX.t, 0.0f);
}

TEST(HumanoidIK, WithoutWeightsNothingIsSolvedButTheFeetAreStored)
{
    EvaluatedHuman rig;
    HumanPose frame = ClipFrame();
    rig.Evaluate(frame);
    const SkeletonPose& body = *rig.workspace->m_BodySkeletonPoseWs;
    // A copy, because body refers to the workspace pose that IKPass would change in place.
    std::vector<xform> before(body.m_X.Get(), body.m_X.Get() + body.m_Count);
    rig.output->m_HumanPoseOutput->m_GoalArray[kRightFootGoal].m_X.t = float4(0.3f, 0.1f, 0.2f, 0);
    IKPass(rig.constant, rig.input, rig.output, rig.memory, rig.workspace, &rig.controller, true);
    // Compares from node 1 on, with no tolerance: without weights the rotations must not even be
    // rewritten with rounding.
    for (uint32_t i = 1; i < body.m_Count; ++i)
        AnimationTest::ExpectSameRotation(before[i].q, body.m_X[i].q, 0.0f);
    ExpectNear3(float4(0.3f, 0.1f, 0.2f, 0), rig.memory->m_RightFootX.t, 0.0f);
    // Goals from the pose: the hints sit on the knees and elbows.
    SkeletonPoseLocalToGlobal(rig.HumanRecord().m_Skeleton.Get(), rig.workspace->m_BodySkeletonPoseWs, rig.workspace->m_BodySkeletonPoseWsA);
    const float4 knee = rig.workspace->m_BodySkeletonPoseWsA->m_X[rig.HumanRecord().m_HumanBoneIndex[kLeftLowerLeg]].t;
    ExpectNear3(knee, rig.output->m_HumanPoseOutput->m_GoalArray[kLeftFootGoal].m_HintT, 1e-6f);
}

TEST(HumanoidIK, FeetIKWeightsTheFeetAndSpacesThem)
{
    EvaluatedHuman rig(Proportions(), 1.0f, 0.1f);
    const Human& human = rig.HumanRecord();
    HumanPose frame;
    frame.m_RootX.t = float4(0, 1, 0, 0);
    // Asked for by a state, the retarget weights both feet after clearing the goals.
    rig.workspace->m_IKOnFeet = true;
    rig.Evaluate(frame);
    for (int goal : {kLeftFootGoal, kRightFootGoal})
    {
        EXPECT_EQ(1.0f, rig.output->m_HumanPoseOutput->m_GoalArray[goal].m_WeightT);
        EXPECT_EQ(1.0f, rig.output->m_HumanPoseOutput->m_GoalArray[goal].m_WeightR);
    }
    // Only the feet are weighted; the hand's goal stays cleared.
    EXPECT_EQ(0.0f, rig.output->m_HumanPoseOutput->m_GoalArray[kLeftHandGoal].m_WeightT);

    HumanGoal& goal = rig.output->m_HumanPoseOutput->m_GoalArray[kLeftFootGoal];
    // A quarter turn about z takes the foot's x axis to +y, so spacing along that axis appears as
    // a change in height.
    goal.m_X = xform(float4(-0.1f, 0.05f, 0, 0), AnimationTest::AxisAngle(0, 0, 1, 1.5707963), float4(1, 1, 1, 1));
    FeetIK(kFeetIKLeft, rig.constant, rig.input, rig.memory, rig.workspace, rig.output);
    // Its x axis points up after the quarter turn: the spacing moves it down.
    ExpectNear3(float4(-0.1f, 0.05f - 0.1f * human.m_Scale, 0, 0), goal.m_X.t, 1e-5f);
}

// The distance a foot may move in one step depends on its speed: none when slow, its own speed in
// the middle range, twice that when fast. At 2.0 this is 4 per second, or 0.4 in 0.1 s, still
// short of the 0.5 asked for.
TEST(HumanoidIK, StabilizedFeetHoldStillBelowTheSpeedThreshold)
{
    const struct
    {
        float footSpeed;
        float expectedX; // the goal asks for 0.5 from 0 in 0.1 s (5 per second)
    } cases[] = {
        {0.05f, 0.0f},        // held
        {0.5f, 0.05f},        // 0.5 per second
        {2.0f, 0.4f},         // doubled: 4 per second
    };
    for (const auto& c : cases)
    {
        EvaluatedHuman rig;
        rig.input->m_StabilizeFeet = true;
        rig.input->m_DeltaTime = 0.1f;
        // With the first evaluation marked as over, the stored foot at the origin serves as the
        // previous position to move from.
        rig.memory->m_FirstEval = false;
        rig.memory->m_LeftFootX = XformIdentity();
        // The left foot's speed is the x component.
        rig.workspace->m_FeetSpeeds = float4(c.footSpeed, 0, 0, 0);
        rig.output->m_HumanPoseOutput->m_GoalArray[kLeftFootGoal].m_X.t = float4(0.5f, 0, 0, 0);
        FeetIK(kFeetIKLeft, rig.constant, rig.input, rig.memory, rig.workspace, rig.output);
        EXPECT_NEAR(c.expectedX, rig.output->m_HumanPoseOutput->m_GoalArray[kLeftFootGoal].m_X.t.x, 1e-6f) << c.footSpeed;
        // The limited position is stored as well, and becomes the starting point of the next step.
        EXPECT_NEAR(c.expectedX, rig.memory->m_LeftFootX.t.x, 1e-6f);
    }
}

TEST(HumanoidRootMotion, TheAvatarFrameAdvancesByTheScaledStep)
{
    EvaluatedHuman rig;
    RootMotionRecord motion;
    motion.m_DeltaTime = 0.5f;
    motion.m_Velocity = float4(0, 0, 2, 0);
    motion.m_AngularVelocity = float4(0, 1, 0, 0);
    // The output only borrows this local record. It is detached again after the call, because
    // motion is destroyed before rig.
    rig.output->m_MotionOutput = &motion;
    rig.memory->m_AvatarX = xform(float4(1, 0, 0, 0), AnimationTest::AxisAngle(0, 1, 0, 1.5707963), float4(2, 2, 2, 1));
    AccumulateAvatarX(rig.constant, rig.output, rig.memory);
    rig.output->m_MotionOutput = nullptr;
    // One unit forward, times the human's scale and the avatar's scale, turned a quarter about y.
    ExpectNear3(float4(1 + 2 * rig.HumanRecord().m_Scale, 0, 0, 0), rig.memory->m_AvatarX.t, 1e-5f);
    // Half a second at 1 radian per second adds 0.5 to the quarter turn; the scales do not affect
    // the rotation.
    AnimationTest::ExpectSameRotation(AnimationTest::AxisAngle(0, 1, 0, 1.5707963 + 0.5), rig.memory->m_AvatarX.q, 2e-4f);
}

TEST(HumanoidWritePass, ValuesDriveNodesTheHumanDoesNot)
{
    // A chain of three nodes, where each number is the parent's index.
    Skeleton* skeleton = AnimationTest::MakeSkeleton({-1, 0, 1});
    SkeletonPose* defaults = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* pose = SkeletonPoseCreate(skeleton, HeapAllocator());
    // Differs from both values and pose, so node 2 would show 7 if its animated value were passed
    // over for the default.
    defaults->m_X[2].t = float4(7, 7, 7, 0);
    pose->m_X[1].t = float4(9, 9, 9, 0);
    float4 positions[2] = {float4(1, 2, 3, 0), float4(4, 5, 6, 0)};
    ValueArray values{};
    values.m_PositionCount = 2;
    // values points at the local array, so what SkeletonPoseToValues writes later can be read from
    // positions.
    values.m_PositionValues.Set(positions);
    // Three entries per node, the position's index first: node 1 takes value 0, node 2 takes value
    // 1, and -1 means not animated.
    const int32_t indices[9] = {-1, -1, -1, 0, -1, -1, 1, -1, -1};
    const int32_t reverse[3] = {-1, 4, -1}; // node 1 belongs to the human

    SkeletonPoseFromValues(skeleton, defaults, &values, indices, pose, reverse, 1);
    ExpectNear3(float4(9, 9, 9, 0), pose->m_X[1].t, 0.0f);
    ExpectNear3(float4(4, 5, 6, 0), pose->m_X[2].t, 0.0f);
    // Without the reverse table no node counts as the human's, so node 1 now takes its value as
    // well.
    SkeletonPoseFromValues(skeleton, defaults, &values, indices, pose, nullptr, 1);
    ExpectNear3(float4(1, 2, 3, 0), pose->m_X[1].t, 0.0f);

    pose->m_X[2].t = float4(-1, -2, -3, 0);
    SkeletonPoseToValues(skeleton, pose, indices, &values);
    ExpectNear3(float4(-1, -2, -3, 0), positions[1], 0.0f);
    // Node 1 still holds the value written to it above, so writing it back leaves the first
    // position as it was.
    ExpectNear3(float4(1, 2, 3, 0), positions[0], 0.0f);
    // The poses were created from the skeleton, so they are destroyed before it.
    SkeletonPoseDestroy(pose, HeapAllocator());
    SkeletonPoseDestroy(defaults, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}
}
