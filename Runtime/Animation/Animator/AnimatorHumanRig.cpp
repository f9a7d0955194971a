#include "Runtime/Animation/Animator/AnimatorHumanRig.h"

#include "Runtime/Animation/Avatars/AvatarRootSearch.h"
#include "Runtime/Animation/Kernel/AvatarPasses.h"
#include "Runtime/Animation/Kernel/AvatarRecords.h"
#include "Runtime/Animation/Kernel/HumanPose.h"
#include "Runtime/Animation/Kernel/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton.h"
#include "Runtime/Animation/Kernel/StateMachine.h"
#include "Runtime/Animation/Kernel/TrovelAllocator.h"
#include "Runtime/Scene/Transform.h"

using namespace trovel;

AnimatorHumanRig* CreateAnimatorHumanRig(const AvatarConstant* avatar, Transform& root, memory::Allocator& alloc)
{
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
    rig->nodeCount = skeleton.m_Count;
    rig->nodes = alloc.ConstructArray<Transform*>(skeleton.m_Count + 1);
    FindAvatarNodeTransforms(skeleton, root, rig->nodes);
    return rig;
}

void DestroyAnimatorHumanRig(AnimatorHumanRig* rig, memory::Allocator& alloc)
{
    if (rig == nullptr)
        return;
    DestroyAvatarWorkspace(rig->workspace, alloc);
    DestroyAvatarOutput(rig->output, alloc);
    DestroyAvatarMemory(rig->memory, alloc);
    DestroyAvatarInput(rig->input, alloc);
    alloc.Deallocate(rig->nodes);
    alloc.Deallocate(rig);
}

bool AnyStateWantsFeetIK(StateMachineOutput* const* outputs, uint32_t machineCount)
{
    bool wanted = false;
    for (uint32_t m = 0; m < machineCount; ++m)
        wanted = wanted || outputs[m]->m_CurrentState.m_IKOnFeet || outputs[m]->m_NextState.m_IKOnFeet;
    return wanted;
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
    IKPass(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace, &controller, false);
    HumanToAvatarSkeletonPose(rig.avatar, rig.input, rig.output, rig.memory, rig.workspace);
}

void WriteHumanRigTransforms(const AnimatorHumanRig& rig)
{
    if (!rig.poseReady)
        return;
    const SkeletonPose& pose = *rig.output->m_SkeletonPoseOutput;
    const int32_t* reverse = rig.avatar->m_HumanSkeletonReverseIndexArray.Get();
    const uint32_t reverseCount = rig.avatar->m_HumanSkeletonReverseIndexCount;
    for (uint32_t i = 1; i < rig.nodeCount && i < pose.m_Count; ++i)
    {
        Transform* transform = rig.nodes[i];
        if (transform == nullptr || reverse == nullptr || i >= reverseCount || reverse[i] < 0)
            continue;
        const xform& x = pose.m_X[i];
        transform->SetLocalPositionDeferred(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->SetLocalRotationDeferred(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
    }
}
