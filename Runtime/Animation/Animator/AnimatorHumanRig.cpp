/*
 * Turns a human avatar's evaluated pose into a skeleton pose and carries it to the scene, either
 * bone by bone or as one world pose kept in the rig. A step runs MoveHumanFeetPivot,
 * RetargetHumanRig, SolveHumanRigGoals if scripts set goals, then WriteHumanRigTransforms, and
 * without a hierarchy PlaceExposedTransforms last. The pivot has to move before the retarget,
 * because the retarget clears m_FirstEval, which tells the pivot code that it has no earlier step
 * to compare with.
 */
#include "Runtime/Animation/Animator/AnimatorHumanRig.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Animator/AvatarSkeletonRig.h"
#include "Runtime/Animation/Avatars/AvatarRootSearch.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Scene/Transform/Transform.h"

using namespace trovel;

AnimatorHumanRig* CreateAnimatorHumanRig(const AvatarConstant* avatar, Transform& root, bool hierarchy,
                                         const ValueArrayConstant* values, const uint32_t* nodePaths,
                                         memory::Allocator& alloc)
{
    // Every refusal comes before the first allocation, so a null result leaves nothing to free.
    if (avatar == nullptr || !AvatarIsHuman(avatar) || avatar->m_AvatarSkeleton.IsNull() ||
        avatar->m_AvatarSkeletonPose.IsNull())
        return nullptr;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    AnimatorHumanRig* rig = alloc.Construct<AnimatorHumanRig>();
    rig->avatar = avatar;
    rig->input = CreateAvatarInput(alloc);
    rig->memory = CreateAvatarMemory(avatar, alloc);
    rig->output = CreateAvatarOutput(avatar, true, alloc);
    rig->workspace = CreateAvatarWorkspace(avatar, alloc);
    rig->poseReady = false;
    rig->hierarchy = hierarchy;
    rig->nodeCount = skeleton.m_Count;
    rig->nodes = alloc.ConstructArray<Transform*>(skeleton.m_Count + 1);
    rig->globalPose = nullptr;
    rig->nodeValueIndices = nullptr;
    rig->exposed = nullptr;
    if (hierarchy)
        FindAvatarNodeTransforms(skeleton, root, rig->nodes);
    else
    {
        std::fill(rig->nodes, rig->nodes + skeleton.m_Count + 1, nullptr);
        FindExposedTransforms(*avatar, root, rig->nodes);
        rig->exposed = CreateExposedTransforms(*avatar, root, alloc);
        rig->globalPose = SkeletonPoseCreate(&skeleton, alloc);
        rig->nodeValueIndices = BindNodeValues(skeleton, values, nodePaths, alloc);
    }
    return rig;
}

// Frees the node array but not the transforms it points to, and leaves the avatar alone: the rig
// only borrows both.
void DestroyAnimatorHumanRig(AnimatorHumanRig* rig, memory::Allocator& alloc)
{
    if (rig == nullptr)
        return;
    DestroyAvatarWorkspace(rig->workspace, alloc);
    DestroyAvatarOutput(rig->output, alloc);
    DestroyAvatarMemory(rig->memory, alloc);
    DestroyAvatarInput(rig->input, alloc);
    SkeletonPoseDestroy(rig->globalPose, alloc);
    DestroyExposedTransforms(rig->exposed, alloc);
    alloc.Deallocate(rig->nodeValueIndices);
    alloc.Deallocate(rig->nodes);
    alloc.Deallocate(rig);
}

// Stops reading outputs once one state asks for IK; with no machines the answer is false.
bool AnyStateWantsFeetIK(StateMachineOutput* const* outputs, uint32_t machineCount)
{
    bool wanted = false;
    for (uint32_t m = 0; m < machineCount; ++m)
        wanted = wanted || outputs[m]->m_CurrentState.m_IKOnFeet || outputs[m]->m_NextState.m_IKOnFeet;
    return wanted;
}

// Reads the goals of the output human pose. The pivot and its weight are carried in the avatar
// memory from one step to the next.
void MoveHumanFeetPivot(AnimatorHumanRig& rig, RootMotionRecord& motion, float feetPivotActive)
{
    AvatarMemory& memory = *rig.memory;
    const HumanPose& pose = *rig.output->m_HumanPoseOutput;
    xform delta;
    GetDeltaX(delta, motion);
    // Each foot's goal carried by the step, and how fast it went from where it was.
    const xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
    float4 feet[2];
    float speeds[2] = {0.0f, 0.0f};
    for (int foot = 0; foot < 2; ++foot)
    {
        feet[foot] = delta.t + QuatRotate(delta.q, pose.m_GoalArray[foot].m_X.t);
        // The division takes the previous foot's scale out of the speed. With a scale of 2, a foot
        // displaced by 0.2 in 0.02 s counts as 0.1 / 0.02 = 5.
        const float4 moved = QuatRotate(QuatConj(previous[foot]->q), feet[foot] - previous[foot]->t) / previous[foot]->s;
        if (motion.m_DeltaTime != 0.0f)
            speeds[foot] = Length3(moved) / motion.m_DeltaTime;
    }
    if (!memory.m_FirstEval)
    {
        // m_PivotWeight is still the last step's here, so both pivots lie at the same share
        // between the feet. It must not be updated before this point.
        const float4 left = motion.m_PrevLeftFootX.t, right = motion.m_PrevRightFootX.t;
        const float4 pivotBefore = left + (right - left) * memory.m_PivotWeight;
        // A stored pivot 0.1 sideways of pivotBefore, with feetPivotActive 1 and m_PivotXZWeight
        // 0.5, shifts the step by 0.05. Height is dropped before the turn by delta.q.
        float4 correction = (memory.m_Pivot - pivotBefore) * (feetPivotActive * motion.m_PivotXZWeight);
        correction.y = 0.0f;
        correction.w = 0.0f;
        delta.t = delta.t + QuatRotate(delta.q, correction);
        SetVelocitiesFromDeltaX(motion, delta);
    }
    // A moving left foot puts the pivot on the right one, and the other way round.
    const float sum = speeds[0] + speeds[1];
    float offset = 0.0f;
    if (sum > 0.0f)
    {
        // ratio is the left foot's share of the movement. Speeds of 3 and 1 give 0.75 and an
        // offset of 0.25; with m_PivotXZWeight 1 the pivot then sits 0.75 of the way from left to
        // right.
        const float ratio = speeds[0] / sum;
        offset = ratio > 1.0f ? 0.5f : std::max(ratio, 0.0f) - 0.5f;
    }
    memory.m_PivotWeight = 0.5f + offset * motion.m_PivotXZWeight;
    memory.m_Pivot = feet[0] + (feet[1] - feet[0]) * memory.m_PivotWeight;
}

void RetargetHumanRig(AnimatorHumanRig& rig, const ControllerConstant& controller, const xform& avatarX,
                      const RootMotionRecord& motion, float deltaTime)
{
    rig.memory->m_AvatarX = avatarX;
    // The body frame the step's motion predicts, in the human's proportions.
    xform delta;
    GetDeltaX(delta, motion);
    const float scale = rig.avatar->m_Human->m_Scale;
    xform& body = rig.workspace->m_BodyX;
    // The step is scaled by the human's size and the avatar's before it is turned. From x = 10,
    // with no rotation and unit scale, a step of 0.5 and m_Scale 0.9 predict 10.45.
    body.t = avatarX.t + QuatRotate(avatarX.q, avatarX.s * (delta.t * scale));
    body.t.w = 0.0f;
    body.q = QuatNormalize(QuatMul(avatarX.q, delta.q));
    body.s = avatarX.s * delta.s;
    rig.input->m_DeltaTime = deltaTime;
    RetargetPass(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace, &controller);
    // The feet's IK; the first step also puts the hints on the knees and elbows.
    IKPass(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace, &controller, true);
    HumanToAvatarSkeletonPose(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace);
    // Scripts read the goals where the limbs now end.
    PrepareHumanPoseForIK(rig.avatar, rig.output, rig.workspace);
    rig.memory->m_FirstEval = false;
    rig.poseReady = true;
}

void SolveHumanRigGoals(AnimatorHumanRig& rig, const ControllerConstant& controller)
{
    if (!rig.poseReady)
        return;
    // The last argument is false here, so the hints the retarget put on the knees and elbows are
    // not applied a second time.
    IKPass(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace, &controller, false);
    HumanToAvatarSkeletonPose(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace);
}

void WriteHumanRigTransforms(AnimatorHumanRig& rig, const ValueArray* values)
{
    if (!rig.poseReady)
        return;
    SkeletonPose& pose = *rig.output->m_SkeletonPoseOutput;
    if (!rig.hierarchy)
    {
        // When the counts differ or there are no values, the pose is used as the retarget and any
        // later solve left it.
        const Skeleton* skeleton = rig.avatar->m_AvatarSkeleton.Get();
        // Only with the map of the nodes the human drives, which the values must not touch.
        if (values != nullptr && rig.avatar->m_HumanSkeletonReverseIndexCount == skeleton->m_Count)
            SkeletonPoseFromValues(skeleton, rig.avatar->m_AvatarSkeletonPose.Get(), values, rig.nodeValueIndices, &pose,
                                   rig.avatar->m_HumanSkeletonReverseIndexArray.Get(), 1);
        // Node 0 already stands where root motion put the avatar: the composed pose is the world's.
        SkeletonPoseLocalToGlobal(skeleton, &pose, rig.globalPose);
        rig.memory->m_SkeletonPoseOutputReady = true;
        return;
    }
    // Starts at 1 because the root belongs to root motion. Both counts bound the loop, since it
    // indexes the node array and the pose together.
    for (uint32_t i = 1; i < rig.nodeCount && i < pose.m_Count; ++i)
    {
        Transform* transform = rig.nodes[i];
        if (transform == nullptr)
            continue;
        const xform& x = pose.m_X[i];
        // Position and rotation only: the pose's scale is not written to the transform.
        transform->SetLocalPositionDeferred(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->SetLocalRotationDeferred(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
    }
}

// Does nothing with a hierarchy, where the bones were written directly, or until a write has
// filled the world pose.
void PlaceExposedTransforms(const AnimatorHumanRig& rig)
{
    if (!rig.hierarchy && rig.memory->m_SkeletonPoseOutputReady && rig.exposed != nullptr)
        PlaceExposedTransforms(*rig.exposed, *rig.globalPose);
}
