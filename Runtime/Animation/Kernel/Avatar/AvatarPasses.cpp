/*
 * Carries a human avatar's frame from human pose to skeleton pose. RetargetPass turns the pose
 * into a body skeleton in the workspace, IKPass corrects it towards the goals, and
 * HumanToAvatarSkeletonPose copies it onto the avatar's own nodes, so they run in that order and
 * share m_BodySkeletonPoseWs. AvatarMemory carries the avatar transform and the foot goals from
 * frame to frame. The last two functions move plain transforms between value arrays and a skeleton
 * pose.
 */
#include "Runtime/Animation/Kernel/Avatar/AvatarPasses.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanLookAtAndGoals.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Human/HumanSkeletonPose.h"
#include "Runtime/Animation/Kernel/Human/HumanTwist.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
namespace
{
// Below these speeds a foot is held where it was; above the second the allowance doubles.
const float kFootLinearHold = 0.1f;
const float kFootLinearFree = 1.0f;
const float kFootAngularHold = 0.17453292f;
const float kFootAngularFree = 1.7453293f;

bool PassesApply(const AvatarConstant* constant, const ControllerConstant* controller)
{
    return controller != nullptr && constant != nullptr && AvatarIsHuman(constant);
}

// The rotation vector of q: each axis 2 x atan(v / w), w of 0 taken as 1e-6.
float4 RotationVector(const float4& q)
{
    // For a turn about one axis this is the angle in radians: 90 degrees about x has x = w =
    // 0.7071 and gives 2 * atan(1) = 1.5708. The 1e-6 brings a half turn out near pi instead of
    // dividing by zero.
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return float4(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f);
}

float AllowedSpeed(float speed, float hold, float free)
{
    // With the linear limits, 0.05 gives 0, 0.5 stays 0.5 and 2 becomes 4.
    if (speed <= hold)
        return 0.0f;
    return speed > free ? 2.0f * speed : speed;
}

void ZeroGoalWeights(HumanPose* pose)
{
    for (HumanGoal& goal : pose->m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose->m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 0.0f);
}

bool NeedsIK(const HumanPose* pose)
{
    const float4& look = pose->m_LookAtWeight;
    if (look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f)
        return true;
    for (const HumanGoal& goal : pose->m_GoalArray)
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f)
            return true;
    return false;
}

// Limits the foot goal's step since the last frame (F) to what the clip's and the body's speeds allow.
void StabilizeFoot(const AvatarInput* input, const AvatarMemory* memory, const AvatarWorkspace* workspace, int side,
                   const xform& previous, xform& goal)
{
    const float dt = input->m_DeltaTime;
    if (dt <= 0.0f)
        return;
    const xform& bodyNow = workspace->m_BodyX;
    // The body's speed is added to the foot's below, so that a foot is not held back while the
    // body carries it along.
    const float bodyLinear = Length3(bodyNow.t - memory->m_AvatarX.t) / dt;
    const float bodyAngular = Length3(RotationVector(QuatMul(QuatConj(memory->m_AvatarX.q), bodyNow.q))) / dt;
    // m_FeetSpeeds holds the left and right linear speeds in x and y, the angular ones in z and w.
    const float footLinear = side == kFeetIKLeft ? workspace->m_FeetSpeeds.x : workspace->m_FeetSpeeds.y;
    const float footAngular = side == kFeetIKLeft ? workspace->m_FeetSpeeds.z : workspace->m_FeetSpeeds.w;

    const float4 step = goal.t - previous.t;
    const float linear = Length3(step) / dt;
    if (linear > 0.0f)
    {
        const float allowed = AllowedSpeed(footLinear + bodyLinear, kFootLinearHold, kFootLinearFree);
        // A step of 0.1 in 0.02 s is a speed of 5; an allowance of 4 lets the goal cover 4 / 5 of
        // it, 0.08. An allowance of 0 keeps the foot at its previous place.
        goal.t = previous.t + step * (std::min(allowed, linear) / linear);
    }
    // The sign matters, as the lerp below starts at identity and the two quaternions of one
    // rotation would give different paths.
    const float4 turn = QuatAlign(QuatIdentity(), QuatMul(QuatConj(previous.q), goal.q));
    const float angular = Length3(RotationVector(turn)) / dt;
    if (angular > 0.0f)
    {
        const float allowed = AllowedSpeed(footAngular + bodyAngular, kFootAngularHold, kFootAngularFree);
        goal.q = QuatNormalize(QuatMul(previous.q, QuatLerp(QuatIdentity(), turn, std::min(allowed, angular) / angular)));
    }
}
}

void AccumulateAvatarX(const AvatarConstant* constant, const AvatarOutput* output, AvatarMemory* memory)
{
    if (output->m_MotionOutput == nullptr)
        return;
    xform delta;
    GetDeltaX(delta, *output->m_MotionOutput);
    if (AvatarIsHuman(constant))
        delta.t = delta.t * constant->m_Human->m_Scale;
    xform& avatar = memory->m_AvatarX;
    // Has to come before avatar.q changes: the step is turned by the rotation from before this
    // delta, and the other order would send it along the new heading.
    avatar.t = avatar.t + QuatRotate(avatar.q, avatar.s * delta.t);
    avatar.t.w = 0.0f;
    // Normalized each time, since rounding would otherwise build up over the frames.
    avatar.q = QuatNormalize(QuatMul(avatar.q, delta.q));
}

void RetargetPass(const AvatarConstant* constant, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                  AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (!PassesApply(constant, controller))
        return;
    const xform x = memory->m_AvatarX;
    HumanPose* extra = nullptr;
    // With the flag set, the base pose replaces the output pose. Otherwise, from two layers on,
    // the layered pose goes to the workspace first, because m_HumanPoseOutput is itself another
    // argument of the conversion below.
    if (input->m_BasePoseIsOutput)
        CopyHumanPose(output->m_HumanPoseOutput, output->m_HumanPoseBaseOutput, false);
    else if (controller->m_LayerCount >= 2)
    {
        extra = workspace->m_HumanPoseWs;
        CopyHumanPose(extra, output->m_HumanPoseOutput, false);
    }
    HumanPoseToSkeletonPose(constant->m_Human.Get(), output->m_HumanPoseBaseOutput, extra, x, output->m_HumanPoseOutput,
                            workspace->m_BodySkeletonPoseWs, workspace->m_BodySkeletonPoseWsA);
    // Has to come before FeetIK, which sets the foot weights to 1 and so makes IKPass solve.
    ZeroGoalWeights(output->m_HumanPoseOutput);
    if (workspace->m_IKOnFeet)
    {
        FeetIK(kFeetIKLeft, constant, input, memory, workspace, output);
        FeetIK(kFeetIKRight, constant, input, memory, workspace, output);
    }
}

void FeetIK(int side, const AvatarConstant* constant, const AvatarInput* input, AvatarMemory* memory,
            const AvatarWorkspace* workspace, AvatarOutput* output)
{
    const int goalIndex = side == kFeetIKLeft ? kLeftFootGoal : kRightFootGoal;
    HumanGoal& goal = output->m_HumanPoseOutput->m_GoalArray[goalIndex];
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    // The first evaluation has no previous foot to limit against; IKPass stores the foot goals,
    // which gives the next frame one.
    if (input->m_StabilizeFeet && !memory->m_FirstEval)
    {
        xform& previous = side == kFeetIKLeft ? memory->m_LeftFootX : memory->m_RightFootX;
        StabilizeFoot(input, memory, workspace, side, previous, goal.m_X);
        previous = goal.m_X;
    }
    const Human* human = constant->m_Human.Get();
    // Moves the goal against its own x axis: a spacing of 0.1 at scale 0.9 shifts it by 0.09.
    goal.m_X.t = goal.m_X.t - QuatRotate(goal.m_X.q, float4(human->m_FeetSpacing * human->m_Scale, 0.0f, 0.0f, 0.0f));
}

void IKPass(const AvatarConstant* constant, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
            AvatarWorkspace* workspace, const ControllerConstant* controller, bool goalsFromPose)
{
    if (!PassesApply(constant, controller))
        return;
    const Human* human = constant->m_Human.Get();
    const Skeleton* skeleton = human->m_Skeleton.Get();
    HumanPose* pose = output->m_HumanPoseOutput;
    // Set even when no IK runs, because HumanToAvatarSkeletonPose later builds the hips' global
    // transform from this root.
    workspace->m_BodySkeletonPoseWs->m_X[0] = pose->m_RootX;
    if (NeedsIK(pose))
    {
        SkeletonPoseLocalToGlobal(skeleton, workspace->m_BodySkeletonPoseWs, workspace->m_BodySkeletonPoseWsA);
        HumanSolveLookAtAndGoals(human, pose, workspace->m_BodySkeletonPoseWs, workspace->m_BodySkeletonPoseWsA,
                                 workspace->m_BodySkeletonPoseWsB);
    }
    memory->m_LeftFootX = pose->m_GoalArray[kLeftFootGoal].m_X;
    memory->m_RightFootX = pose->m_GoalArray[kRightFootGoal].m_X;
    if (goalsFromPose)
    {
        // The globals are built anew: the solve may have moved joints, and without a solve they
        // were not built here at all.
        SkeletonPoseLocalToGlobal(skeleton, workspace->m_BodySkeletonPoseWs, workspace->m_BodySkeletonPoseWsA);
        for (int goal = 0; goal < kHumanGoalCount; ++goal)
            pose->m_GoalArray[goal].m_HintT = GetGoalHintPosition(human, workspace->m_BodySkeletonPoseWsA, goal);
    }
    ZeroGoalWeights(pose);
}

// Places each goal at its limb's end in the current skeleton pose, so that a later solve can start
// from where the limbs already are. A limb whose end bone is unmapped keeps its goal.
void PrepareHumanPoseForIK(const AvatarConstant* constant, AvatarOutput* output, AvatarWorkspace* workspace)
{
    if (constant == nullptr || !AvatarIsHuman(constant) || output->m_HumanPoseOutput == nullptr)
        return;
    const Human* human = constant->m_Human.Get();
    const Skeleton* skeleton = human->m_Skeleton.Get();
    HumanPose* pose = output->m_HumanPoseOutput;
    workspace->m_BodySkeletonPoseWs->m_X[0] = pose->m_RootX;
    SkeletonPoseLocalToGlobal(skeleton, workspace->m_BodySkeletonPoseWs, workspace->m_BodySkeletonPoseWsA);
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const int32_t end = human->m_HumanBoneIndex[GetGoalBone(goal, 3)];
        if (end < 0)
            continue;
        const xform& x = workspace->m_BodySkeletonPoseWsA->m_X[end];
        const int32_t axes = skeleton->m_Node[end].m_AxesId;
        // The joint frame's m_PostQ turns the node's rotation into the goal's frame; a node
        // without a joint frame gives its rotation as it is.
        const float4 postQ = axes >= 0 ? skeleton->m_AxesArray[axes].m_PostQ : QuatIdentity();
        pose->m_GoalArray[goal].m_X.t = x.t;
        pose->m_GoalArray[goal].m_X.q = QuatNormalize(QuatMul(x.q, postQ));
    }
    ZeroGoalWeights(pose);
}

void HumanToAvatarSkeletonPose(const AvatarConstant* constant, const AvatarInput*, AvatarOutput* output,
                               const AvatarMemory* memory, AvatarWorkspace* workspace)
{
    if (constant == nullptr || !AvatarIsHuman(constant) || output->m_SkeletonPoseOutput == nullptr)
        return;
    const Human* human = constant->m_Human.Get();
    const Skeleton* avatarSkeleton = constant->m_AvatarSkeleton.Get();
    SkeletonPose* body = workspace->m_BodySkeletonPoseWsB;
    // The edits below go to the last copy, so m_BodySkeletonPoseWs keeps the pose that IKPass
    // left.
    SkeletonPoseCopy(workspace->m_BodySkeletonPoseWs, workspace->m_BodySkeletonPoseWsA);
    SkeletonPoseCopy(workspace->m_BodySkeletonPoseWsA, body);
    HumanTwistRedistribute(human, body, workspace->m_BodySkeletonPoseWsA);

    SkeletonPose* out = output->m_SkeletonPoseOutput;
    // Nodes with no human counterpart keep this stored pose, since the loop at the end writes only
    // mapped nodes.
    SkeletonPoseCopy(constant->m_AvatarSkeletonPose.Get(), out);
    out->m_X[0] = memory->m_AvatarX;

    // The hips become local to the avatar node that stands for the human skeleton's root.
    const int32_t root = constant->m_HumanSkeletonIndexCount != 0 ? constant->m_HumanSkeletonIndexArray[0] : -1;
    if (root < 0)
        return;
    // The walk up puts each parent in front; on reaching node 0 it takes in the avatar transform
    // set above.
    xform rootGlobal = out->m_X[root];
    for (int32_t node = avatarSkeleton->m_Node[root].m_ParentId; node >= 0; node = avatarSkeleton->m_Node[node].m_ParentId)
        rootGlobal = XformMul(out->m_X[node], rootGlobal);
    const int32_t hips = human->m_HumanBoneIndex[kHips];
    // Has to be read before the body's m_X[0] is replaced below. Expressing the hips relative to
    // rootGlobal keeps their global place although their parent transform changes.
    const xform hipsGlobal = XformMul(body->m_X[0], body->m_X[hips]);
    body->m_X[hips] = XformInvMul(rootGlobal, hipsGlobal);
    // The loop below writes this entry back to the same avatar node, which therefore stays
    // unchanged.
    body->m_X[0] = out->m_X[root];

    const int32_t* index = constant->m_HumanSkeletonIndexArray.Get();
    // The map and the body skeleton can differ in length, so the shorter one sets the end.
    const uint32_t mapped = std::min(constant->m_HumanSkeletonIndexCount, body->m_Count);
    for (uint32_t j = 0; j < mapped; ++j)
        if (index[j] >= 0)
            out->m_X[index[j]] = body->m_X[j];
}

// Each node owns three entries in indices, for position, rotation and scale: node 4 uses 12, 13
// and 14. A negative entry takes that part from the default pose.
void SkeletonPoseFromValues(const Skeleton* skeleton, const SkeletonPose* defaultPose, const ValueArray* values,
                            const int32_t* indices, SkeletonPose* pose, const int32_t* humanReverseIndex,
                            uint32_t firstNode)
{
    for (uint32_t n = firstNode; n < skeleton->m_Count; ++n)
    {
        // A node mapped to the human skeleton keeps what the pose already holds; with a null map
        // no node is skipped.
        if (humanReverseIndex != nullptr && humanReverseIndex[n] != -1)
            continue;
        const int32_t* i = indices + 3 * n;
        const xform& fallback = defaultPose->m_X[n];
        xform& x = pose->m_X[n];
        x.t = i[0] >= 0 ? values->m_PositionValues[i[0]] : fallback.t;
        x.q = i[1] >= 0 ? values->m_QuaternionValues[i[1]] : fallback.q;
        x.s = i[2] >= 0 ? values->m_ScaleValues[i[2]] : fallback.s;
    }
}

// Mirrors SkeletonPoseFromValues with the same index layout. A part with a negative entry has no
// slot and is not written.
void SkeletonPoseToValues(const Skeleton* skeleton, const SkeletonPose* pose, const int32_t* indices, ValueArray* values)
{
    for (uint32_t n = 0; n < skeleton->m_Count; ++n)
    {
        const int32_t* i = indices + 3 * n;
        const xform& x = pose->m_X[n];
        if (i[0] >= 0)
            values->m_PositionValues[i[0]] = x.t;
        if (i[1] >= 0)
            values->m_QuaternionValues[i[1]] = x.q;
        if (i[2] >= 0)
            values->m_ScaleValues[i[2]] = x.s;
    }
}
}
