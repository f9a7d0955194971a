#include "Runtime/Animation/Animator/Animator.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorHumanRig.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Animator/AvatarSkeletonRig.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarRootSearch.h"
#include "Runtime/Animation/RendererCulling.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSampling.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

#include "Runtime/Animation/Animator/AnimatorControllerRecords.h"

using namespace trovel;

namespace
{
// Holds off outright destruction while script code reached from a pass runs,
// restoring the former setting.
class DestroyImmediateHold
{
public:
    explicit DestroyImmediateHold(bool hold) : m_Held(hold), m_Was(GetDestroyImmediateDisallowed())
    {
        if (m_Held)
            SetDestroyImmediateDisallowed(true);
    }
    ~DestroyImmediateHold()
    {
        if (m_Held)
            SetDestroyImmediateDisallowed(m_Was);
    }

private:
    DestroyImmediateHold(const DestroyImmediateHold&) = delete;
    DestroyImmediateHold& operator=(const DestroyImmediateHold&) = delete;
    bool m_Held;
    bool m_Was;
};

// The Animator as its behaviours' sender, for one pass: the kernel's step
// sends the state-machine messages through it, the dispatcher calls each
// behaviour through it. A message may destroy the Animator, or unbind or
// rebind it (freeing the records the pass walks), so every question goes
// through its instance ID and the binding the pass started with.
class AnimatorBehaviourSender : public StateMachineBehaviourInvoker, public trovel::BehaviourSender
{
public:
    explicit AnimatorBehaviourSender(Animator& animator)
        : m_AnimatorID(animator.GetInstanceID()), m_Generation(animator.GetBindingGeneration()), m_Arguments()
    {
        m_Arguments.animator = &animator;
    }

    Animator* GetAnimator() const
    {
        Object* object = Object::IDToPointer(m_AnimatorID);
        return object != nullptr ? static_cast<Animator*>(object) : nullptr;
    }
    bool IsAnimatorValid() const override
    {
        const Animator* animator = GetAnimator();
        return animator != nullptr && animator->IsBound() && animator->GetBindingGeneration() == m_Generation;
    }
    bool IsAnimatorValid() override { return static_cast<const AnimatorBehaviourSender*>(this)->IsAnimatorValid(); }
    uint32_t GetBehaviourCount() override
    {
        Animator* animator = GetAnimator();
        return animator != nullptr ? static_cast<uint32_t>(animator->GetStateMachineBehaviours().size()) : 0;
    }
    bool InvokeBehaviour(uint32_t index, int cacheEntry) override
    {
        Animator* animator = GetAnimator();
        BehaviourMethodCall call = GetBehaviourMethodCall();
        if (animator == nullptr || call == nullptr || index >= animator->GetStateMachineBehaviours().size())
            return false;
        Object* behaviour = Object::IDToPointer(animator->GetStateMachineBehaviours()[index]);
        return behaviour != nullptr && call(*behaviour, cacheEntry, m_Arguments);
    }
    int32_t GetContextInstanceID() override { return m_AnimatorID; }

    // A state message under the key (state ID, layer).
    bool SendStateMessage(const StateMachineBehaviourVectorDescription& description, uint32_t stateID,
                          const AnimatorStateInfo& info, int32_t layer, int32_t message)
    {
        m_Arguments.stateInfo = &info;
        m_Arguments.layerOrPathHash = layer;
        return DispatchBehaviourMessage(description, stateID, layer, message, *this);
    }
    // OnStateMachineEnter or OnStateMachineExit under the key (path hash, 0).
    void SendStateMachineMessage(uint32_t fullPathID, int32_t message) override
    {
        const Animator* animator = GetAnimator();
        RuntimeAnimatorController* controller = animator != nullptr ? animator->GetRuntimeAnimatorController() : nullptr;
        if (controller == nullptr)
            return;
        m_Arguments.stateInfo = nullptr;
        m_Arguments.layerOrPathHash = static_cast<int32_t>(fullPathID);
        DispatchBehaviourMessage(controller->GetStateMachineBehaviourVectorDescription(), fullPathID, 0, message, *this);
    }

private:
    int32_t m_AnimatorID;
    uint32_t m_Generation;
    BehaviourMessageArguments m_Arguments;
};
}

void Animator::EvaluateStateMachines()
{
    if (!IsBound())
        return;
    AnimatorControllerRecords& r = *m_Records;
    const ControllerConstant& constant = *r.constant;
    // Steps on the main thread send OnStateMachineEnter and OnStateMachineExit
    // as they walk into and out of sub-state machines.
    AnimatorBehaviourSender sender(*this);
    const bool sendMessages = StateMachineStepRunsScripts();
    if (sendMessages)
        MakeBehaviourCopies();
    // The pass still walks this Animator after the step: a behaviour's
    // destruction of it waits.
    DestroyImmediateHold hold(sendMessages);
    for (uint32_t m = 0; m < r.machineCount; ++m)
    {
        // The owning layer's goto request; synchronized layers weigh in on
        // the shared machine's timing when they ask to.
        GotoStateInfo* request = nullptr;
        for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
        {
            const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, i);
            if (layer == nullptr || layer->m_StateMachineIndex != m)
                continue;
            const uint32_t set = layer->m_StateMachineMotionSetIndex;
            const uint32_t motionSets = r.memories[m]->m_MotionSetCount > 0 ? r.memories[m]->m_MotionSetCount : 1;
            if (set == 0)
            {
                r.timingWeights[m][0] = 1.0f;
                request = &r.gotoStates[i];
            }
            else if (set < motionSets)
                r.timingWeights[m][set] = layer->m_SyncedLayerAffectsTiming ? r.layerWeights[i] : 0.0f;
        }
        GotoStateInfo none;
        StateMachineInput input = {};
        input.m_DeltaTime = r.stepDeltaTime;
        input.m_Values = r.values;
        input.m_MotionSetTimingWeightArray = r.timingWeights[m];
        input.m_GotoStateInfo = request != nullptr ? request : &none;
        input.m_EvaluationStage = r.evaluationStage;
        input.m_BehaviourSender = sendMessages ? &sender : nullptr;
        EvaluateStateMachine(GetLink(constant.m_StateMachineArray, constant.m_StateMachineCount, m), &input,
                             r.outputs[m], r.memories[m], r.workspaces[m], r.clips, r.clipCount);
        // A behaviour may have destroyed or disabled the Animator: its records are gone.
        if (sendMessages && !sender.IsAnimatorValid())
            return;
        // A request for a state the machine lacks stays pending, as the machine
        // keeps it: emptied, it would read as a fired transition's and restart
        // the current state.
        if (request != nullptr && !r.memories[m]->m_ActiveGotoState)
            *request = GotoStateInfo();
    }
    // Triggers that fired a transition are used up, after every machine saw them.
    for (uint32_t b = 0; b < r.values->m_BoolCount; ++b)
    {
        if (r.triggerResetMask[b])
            r.values->m_BoolValues[b] = 0;
        r.triggerResetMask[b] = false;
    }
}

void Animator::EvaluateJob()
{
    if (!IsBound())
        return;
    AnimatorControllerRecords& r = *m_Records;
    if (r.multiThreadedStateMachine)
        EvaluateStateMachines();
    if (r.evaluation == nullptr)
        return;
    LayerPassInput input;
    input.constant = r.constant;
    input.layerWeights = r.layerWeights;
    input.outputs = r.outputs;
    input.memories = r.memories;
    input.parameters = r.values;
    input.deltaTime = r.stepDeltaTime;
    input.linearVelocityBlending = m_LinearVelocityBlending;
    input.stabilizeFeet = r.stabilizeFeet;
    input.targetIndex = m_MatchTargetIndex;
    input.targetTime = m_MatchTargetTime;
    input.humanPose = r.human != nullptr ? r.human->output->m_HumanPoseOutput : nullptr;
    input.humanBasePose = r.human != nullptr ? r.human->output->m_HumanPoseBaseOutput : nullptr;
    input.clipsHaveEvents = r.anyClipHasEvents;
    EvaluateLayers(input, *r.evaluation, r.rootMotion);
    if (r.human != nullptr)
    {
        r.human->workspace->m_IKOnFeet = AnyStateWantsFeetIK(r.outputs, r.machineCount);
        // The clips' linear foot speeds in the world's units, as the feet's goals are.
        const float4 speeds = GetEvaluatedFeetSpeeds(*r.evaluation);
        const float scale = r.human->avatar->m_Human->m_Scale;
        r.human->workspace->m_FeetSpeeds = float4(speeds.x * scale, speeds.y * scale, speeds.z, speeds.w);
        MoveHumanFeetPivot(*r.human, r.rootMotion, r.feetPivotActive);
    }
    StepTargetMatch();
    if (r.bindings == nullptr || !(r.bindings->set->hasRootCurves || r.human != nullptr))
        return;
    // The step's root motion in the avatar root's frame and scale (a human's
    // in its own proportions as well), then the root moved by it.
    const RootMotionRecord& motion = r.rootMotion;
    const float scale = r.human != nullptr ? r.human->avatar->m_Human->m_Scale : 1.0f;
    const float4 step = trovel::GetDeltaTranslation(motion) * scale;
    const float4 velocity = motion.m_Velocity * scale;
    const float4 turn = trovel::GetDeltaRotation(motion);
    m_DeltaPosition = RotateVectorByQuat(m_RootRotation, Scale(m_RootScale, Vector3f(step.x, step.y, step.z)));
    m_DeltaRotation = NormalizeSafe(Quaternionf(turn.x, turn.y, turn.z, turn.w));
    m_Velocity = RotateVectorByQuat(m_RootRotation, Scale(m_RootScale, Vector3f(velocity.x, velocity.y, velocity.z)));
    m_AngularVelocity = RotateVectorByQuat(
        m_RootRotation, Vector3f(motion.m_AngularVelocity.x, motion.m_AngularVelocity.y, motion.m_AngularVelocity.z));
    m_RootPosition = m_RootPosition + m_DeltaPosition;
    m_RootRotation = NormalizeSafe(m_RootRotation * m_DeltaRotation);
    if (r.human == nullptr)
        return;
    // Where the matched body part and the feet's pivot stand after the step.
    const float4 target = motion.m_TargetX.t * scale;
    m_TargetPosition = m_RootPosition + RotateVectorByQuat(m_RootRotation, Scale(m_RootScale, Vector3f(target.x, target.y, target.z)));
    const float4 turnToTarget = motion.m_TargetX.q;
    m_TargetRotation = m_RootRotation * Quaternionf(turnToTarget.x, turnToTarget.y, turnToTarget.z, turnToTarget.w);
    const float4 pivot = r.human->memory->m_Pivot * scale;
    m_PivotPosition = m_RootPosition + RotateVectorByQuat(m_RootRotation, Scale(m_RootScale, Vector3f(pivot.x, pivot.y, pivot.z)));
}

void Animator::PoseCurveOnlyClips()
{
    if (!IsBound() || !m_Records->hasCurveOnlyClips)
        return;
    AnimatorControllerRecords& r = *m_Records;
    const ControllerConstant& constant = *r.constant;
    Orvix::GameObject* go = GetGameObjectPtr();
    for (uint32_t i = 0; i < constant.m_LayerCount && go != nullptr; ++i)
    {
        const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, i);
        if (layer == nullptr || layer->m_StateMachineMotionSetIndex != 0 || layer->m_StateMachineIndex >= r.machineCount)
            continue;
        const StateOutput& state = r.outputs[layer->m_StateMachineIndex]->m_CurrentState;
        if (state.m_Leaves == nullptr || state.m_Leaves->m_Count == 0)
            continue;
        const int32_t index = state.m_Leaves->m_ClipIndices[0];
        if (index < 0 || static_cast<uint32_t>(index) >= r.clipCount || r.clips[index] != nullptr)
            continue;
        AnimationClip* clip = r.clipObjects[index];
        if (clip == nullptr)
            continue;
        const float speed = state.m_Leaves->m_TimeScales != nullptr ? state.m_Leaves->m_TimeScales[0] : 1.0f;
        const std::pair<float, float> range = clip->GetRange();
        float normalized = 0.0f, cycles = 0.0f;
        const float time = ComputeClipTime(state.m_NormalizedTime, range.first, range.second, 0.0f, clip->IsLooping(),
                                           speed < 0.0f, normalized, cycles);
        SampleAnimation(*go, *clip, time, 0);
    }
}

namespace
{
// The first layer's state info of the current, next or exiting state with that hash.
bool FindStateInfo(const Animator& animator, int layer, uint32_t stateID, AnimatorStateInfoRecord& info)
{
    // The state a transition left on this step is the exited one, and its clips still played.
    const Animator::StateInfoKind kinds[] = {Animator::kCurrentState, Animator::kNextState, Animator::kExitState};
    for (Animator::StateInfoKind kind : kinds)
        if (animator.GetAnimatorStateInfo(layer, kind, info) &&
            (static_cast<uint32_t>(info.m_FullPathID) == stateID || static_cast<uint32_t>(info.m_NameID) == stateID))
            return true;
    return false;
}
}

void Animator::FireAnimationEvents()
{
    if (!m_FireEvents || !IsBound() || m_Records->evaluation == nullptr || !m_Records->anyClipHasEvents)
        return;
    const uint32_t count = GetEvaluatedClipCount(*m_Records->evaluation);
    for (uint32_t i = 0; i < count && IsBound(); ++i)
    {
        // Copied: an event may unbind the Animator and free the list.
        const EvaluatedClip played = GetEvaluatedClip(*m_Records->evaluation, i);
        if (played.clipIndex < 0 || static_cast<uint32_t>(played.clipIndex) >= m_Records->clipCount ||
            !m_Records->clipHasEvents[played.clipIndex])
            continue;
        AnimationClip* clip = m_Records->clipObjects[played.clipIndex];
        const ClipMuscleConstant* muscle = m_Records->clips[played.clipIndex];
        if (clip == nullptr || muscle == nullptr || !clip->HasEvents() || played.time == played.previousTime)
            continue;
        AnimatorStateInfoRecord state;
        AnimatorStateInfo stateInfo;
        if (!FindStateInfo(*this, played.layerIndex, played.stateID, state))
            std::memset(&state, 0, sizeof(state));
        std::memcpy(&stateInfo, &state, sizeof(stateInfo));
        AnimatorClipInfo clipInfo = {clip->GetInstanceID(), played.weight};
        const bool reverse = played.speed < 0.0f;
        float normalized = 0.0f, cycles = 0.0f;
        const float from = ComputeClipTime(played.previousTime, muscle->m_StartTime, muscle->m_StopTime,
                                           muscle->m_CycleOffset, muscle->m_LoopTime, reverse, normalized, cycles);
        const float to = ComputeClipTime(played.time, muscle->m_StartTime, muscle->m_StopTime, muscle->m_CycleOffset,
                                         muscle->m_LoopTime, reverse, normalized, cycles);
        clip->FireAnimationEvents(from, to, *this, &stateInfo, &clipInfo, played.previousTime <= 0.0f, reverse);
    }
}

namespace
{
// The script-facing information of a state the step left in `state`: its
// constant's hashes, the output's time and the duration of whichever of the
// current, next or exiting state it is. False when the layer's machine has
// no such state.
bool FillStateInfo(const StateMachineConstant& machine, const StateMachineMemory& memory, const StateOutput& state,
                   AnimatorStateInfoRecord& info)
{
    std::memset(&info, 0, sizeof(info));
    const int32_t index = FindStateIndex(&machine, state.m_StateID);
    const StateConstant* constant =
        index >= 0 ? GetLink(machine.m_StateConstantArray, machine.m_StateConstantCount, static_cast<uint32_t>(index)) : nullptr;
    if (constant == nullptr)
        return false;
    info.m_NameID = static_cast<int32_t>(constant->m_NameID);
    info.m_PathID = static_cast<int32_t>(constant->m_PathID);
    info.m_FullPathID = static_cast<int32_t>(constant->m_FullPathID);
    info.m_NormalizedTime = state.m_NormalizedTime;
    const uint32_t at = static_cast<uint32_t>(index);
    info.m_Length = at == memory.m_CurrentStateIndex ? memory.m_CurrentStateDuration
                    : (at == memory.m_NextStateIndex && memory.m_InTransition) ? memory.m_NextStateDuration
                                                                                : memory.m_ExitStateDuration;
    info.m_TagID = static_cast<int32_t>(constant->m_TagID);
    info.m_Loop = constant->m_Loop ? 1 : 0;
    return true;
}
}

bool Animator::SendStateMachineMessages(int32_t mask)
{
    if (m_Behaviours.empty() || !IsBound() || m_Records->evaluationStage == 0)
        return false;
    MakeBehaviourCopies();
    RuntimeAnimatorController* controller = m_Records->controller;
    const StateMachineBehaviourVectorDescription& description = controller->GetStateMachineBehaviourVectorDescription();
    AnimatorBehaviourSender sender(*this);
    bool ran = false;
    // A machine shared by synchronized layers is visited once per layer. Each
    // send may unbind the Animator: the walk ends there.
    for (uint32_t m = 0; sender.IsAnimatorValid() && m < m_Records->machineCount; ++m)
    {
        for (uint32_t layer = 0; sender.IsAnimatorValid() && layer < m_Records->constant->m_LayerCount; ++layer)
        {
            const ControllerConstant& constant = *m_Records->constant;
            const LayerConstant* entry = GetLink(constant.m_LayerArray, constant.m_LayerCount, layer);
            const StateMachineConstant* machine = GetLink(constant.m_StateMachineArray, constant.m_StateMachineCount, m);
            if (entry == nullptr || entry->m_StateMachineIndex != m || machine == nullptr)
                continue;
            const StateMachineOutput& output = *m_Records->outputs[m];
            const StateOutput* sides[] = {&output.m_CurrentState, &output.m_NextState};
            for (const StateOutput* side : sides)
            {
                if (!sender.IsAnimatorValid())
                    break;
                // The state's bits are copied first: a message may rebind and rewrite the output.
                const int32_t bits = side->m_MessageMask & mask;
                AnimatorStateInfoRecord record;
                if (bits == 0 || !FillStateInfo(*machine, *m_Records->memories[m], *side, record))
                    continue;
                AnimatorStateInfo info;
                std::memcpy(&info, &record, sizeof(info));
                // The controller files behaviours under the state's full path hash.
                const uint32_t stateID = static_cast<uint32_t>(record.m_FullPathID);
                if (sender.SendStateMessage(description, stateID, info, static_cast<int32_t>(layer), bits))
                    ran = true;
            }
        }
    }
    return ran;
}

void Animator::MarkWritePending()
{
    // A second pass on its own (a catch-up) rewrites the pose too.
    SyncEvaluationFence();
    if (IsBound())
        m_Records->writePending = true;
}

void Animator::WriteTransformsJob()
{
    if (!IsBound())
        return;
    m_Records->transformChangesSettled = false;
    if (!m_Records->writePending)
        return;
    m_Records->writePending = false;
    // The rigs' writes always leave their changes to the root's walk.
    m_Records->transformChangesSettled = m_Records->human == nullptr && m_Records->skeleton == nullptr;
    // A human's skeleton first: the values bound to transforms have the last word.
    if (m_Records->human != nullptr)
        WriteHumanRigTransforms(*m_Records->human,
                                m_Records->evaluation != nullptr ? &GetEvaluatedValues(*m_Records->evaluation) : nullptr);
    if (m_Records->skeleton != nullptr && m_Records->evaluation != nullptr)
        PoseAnimatorSkeletonRig(*m_Records->skeleton, GetEvaluatedValues(*m_Records->evaluation), AvatarX());
    if (m_Records->bindings == nullptr || m_Records->evaluation == nullptr)
        return;
    // A lean step's clip is sampled here, straight into the transforms.
    SampledTransformValues sampled;
    const AnimatorGenericBindings& bindings = *m_Records->bindings;
    const bool settled = !bindings.hasRectTransform && GetLeanSamples(*m_Records->evaluation, sampled)
                             ? WriteGenericTransforms(bindings, sampled)
                             : WriteGenericTransforms(bindings, GetEvaluatedValues(*m_Records->evaluation));
    if (!settled)
        m_Records->transformChangesSettled = false;
}

trovel::xform Animator::AvatarX() const
{
    return xform(float4(m_RootPosition.x, m_RootPosition.y, m_RootPosition.z, 0.0f),
                 float4(m_RootRotation.x, m_RootRotation.y, m_RootRotation.z, m_RootRotation.w), float4(1.0f));
}

bool Animator::FinishesAloneAfterWrite() const
{
    if (!IsBound())
        return true;
    const AnimatorControllerRecords& r = *m_Records;
    return r.transformChangesSettled && r.human == nullptr && r.skeleton == nullptr && !r.hasCurveOnlyClips &&
           (r.bindings == nullptr || (r.bindings->floatBindingCount == 0 && r.bindings->pptrBindingCount == 0));
}

void Animator::FinishWriteBack(float deltaTime)
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (!IsBound() || go == nullptr || !go->IsActiveInHierarchy())
        return;
    AnimatorControllerRecords& r = *m_Records;
    // Only float and reference bindings read the values here (a lean step's stay unfilled).
    if (r.bindings != nullptr && r.evaluation != nullptr && (r.bindings->floatBindingCount != 0 || r.bindings->pptrBindingCount != 0))
    {
        const ValueArray& values = GetEvaluatedValues(*r.evaluation);
        // Setters reached from here may run script code.
        const bool wasDisallowed = GetDestroyImmediateDisallowed();
        SetDestroyImmediateDisallowed(true);
        WriteFloatBindings(*r.bindings, values);
        WriteObjectReferenceBindings(*r.bindings, values);
        SetDestroyImmediateDisallowed(wasDisallowed);
    }
    if (!IsBound())
        return;
    // The records are read anew: a setter's script code may have rebound
    // them. The change walk is skipped only when the write job settled every
    // change it made.
    AnimatorControllerRecords& bound = *m_Records;
    // The transform is looked up only for the walk: through the game
    // object's component list, a line more per Animator.
    if (!bound.transformChangesSettled)
        if (Transform* transform = GetTransformPtr())
            transform->SendPendingChanges();
    bound.transformChangesSettled = false;
    if (bound.human != nullptr)
        PlaceExposedTransforms(*bound.human);
    if (bound.skeleton != nullptr && bound.skeleton->poseReady)
        PlaceExposedTransforms(*bound.skeleton->exposed, *bound.skeleton->globalPose);
    PoseCurveOnlyClips();
    CaptureRecorderFrame(deltaTime);
    EndFirstEvaluation(deltaTime);
}

bool Animator::NeedsIKPass() const
{
    // IK runs on human rigs only.
    return IsHuman();
}

bool Animator::IsHuman() const
{
    return IsBound() && m_Records->human != nullptr;
}

bool Animator::IsOptimizable() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsValid();
}

bool Animator::HasHumanAvatar() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

float Animator::GetHumanScale() const
{
    return HasHumanAvatar() ? GetAvatar()->GetHumanScale() : 1.0f;
}

void Animator::RetargetJob()
{
    if (!IsHuman() || !m_Records->writePending || m_Records->evaluation == nullptr)
        return;
    // Placed where root motion has taken the object: script goals are in the world.
    const xform avatarX = AvatarX();
    AnimatorHumanRig& rig = *m_Records->human;
    rig.input->m_FeetPivotActive = m_Records->feetPivotActive;
    rig.input->m_StabilizeFeet = m_Records->stabilizeFeet;
    RetargetHumanRig(rig, *m_Records->constant, avatarX, m_Records->rootMotion, m_Records->stepDeltaTime);
}

bool Animator::LayerHasIKPass(int layer) const
{
    if (!IsBound() || layer < 0 || static_cast<uint32_t>(layer) >= m_Records->layerCount)
        return false;
    const LayerConstant* entry = GetLink(m_Records->constant->m_LayerArray, m_Records->constant->m_LayerCount, layer);
    return entry != nullptr && entry->m_IKPass;
}

void Animator::DoIKPass(int layer)
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    m_PassFlags |= kIKPassFlag;
    if ((go->GetSupportedMessages() & AnimatorInternal::kSupportsAnimatorIK) != 0)
    {
        // As for OnAnimatorMove: the pass still walks this Animator.
        const bool wasDisallowed = GetDestroyImmediateDisallowed();
        SetDestroyImmediateDisallowed(true);
        MessageData data;
        data.SetInt(layer);
        go->SendMessageAny(kOnAnimatorIK, data);
        SetDestroyImmediateDisallowed(wasDisallowed);
    }
    {
        DestroyImmediateHold hold(true);
        SendStateMachineMessages(kOnStateIK);
    }
    m_PassFlags &= ~static_cast<uint32_t>(kIKPassFlag);
    // The goals the scripts set, solved onto the skeleton the write pass puts out.
    if (IsHuman())
        SolveHumanRigGoals(*m_Records->human, *m_Records->constant);
}

void Animator::ApplyRootMotion()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f))
    {
        // The recording placed the root: scripts do not move it.
        Transform* transform = GetTransformPtr();
        if (m_ApplyRootMotion && transform != nullptr)
            transform->SetPositionAndRotation(m_RootPosition, NormalizeSafe(m_RootRotation));
        if (IsBound() && m_Records->bindings != nullptr && m_Records->evaluation != nullptr &&
            HasRootBindings(*m_Records->bindings, m_ApplyRootMotion))
            WriteRootTransform(*m_Records->bindings, GetEvaluatedValues(*m_Records->evaluation), m_ApplyRootMotion);
        return;
    }
    bool handled = false;
    if ((go->GetSupportedMessages() & AnimatorInternal::kSupportsAnimatorMove) != 0)
    {
        // A script's OnAnimatorMove may destroy this Animator or its object
        // while the pass still walks it: immediate destruction waits.
        const bool wasDisallowed = GetDestroyImmediateDisallowed();
        SetDestroyImmediateDisallowed(true);
        MessageData none;
        go->SendMessageAny(kOnAnimatorMove, none);
        SetDestroyImmediateDisallowed(wasDisallowed);
        handled = true;
    }
    {
        DestroyImmediateHold hold(true);
        if (SendStateMachineMessages(kOnStateMove))
            handled = true;
    }
    if (GetGameObjectPtr() == nullptr)
        return;
    if (!handled && m_ApplyRootMotion)
    {
        // The clips' gravity weight is the share of gravity a body or controller keeps.
        const Quaternionf rotation = NormalizeSafe(m_RootRotation);
        AnimatorMoveRecord record = {m_DeltaPosition, rotation, GetGravityWeight(), false};
        MessageData data;
        data.SetRecord(&record, kMessageParameterAnimatorMove);
        go->SendMessageAny(kOnAnimatorMoveBuiltin, data);
        Transform* transform = GetTransformPtr();
        if (!record.applied && transform != nullptr)
            transform->SetPositionAndRotation(m_RootPosition, rotation);
    }
    // The root's own curves, unless root motion moved it.
    if (!handled && IsBound() && m_Records->bindings != nullptr && m_Records->evaluation != nullptr &&
        HasRootBindings(*m_Records->bindings, m_ApplyRootMotion))
        WriteRootTransform(*m_Records->bindings, GetEvaluatedValues(*m_Records->evaluation), m_ApplyRootMotion);
    if (Transform* transform = GetTransformPtr())
    {
        m_RootPosition = transform->GetPosition();
        m_RootRotation = transform->GetRotation();
    }
    if (IsBound() && m_Records->evaluationStage == 1)
        m_Records->evaluationStage = 2;
}
