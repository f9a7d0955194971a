/*
 * Records an Animator's runtime state update by update and puts it back for playback. While
 * recording, CaptureRecorderFrame copies the controller records and the root motion into a
 * heap-allocated frame and hands it to m_Playback, which keeps it as an untyped pointer and owns
 * it from then on. In playback, SetPlaybackTime looks up the stored frame for a time, writes it
 * over the live records and leaves the time beyond that frame in m_PendingPlaybackStep.
 * m_RecorderMode keeps the two apart: recording does not start during playback, nor playback
 * during recording.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorHumanRig.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Animator/AvatarSkeletonRig.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSampling.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/Transform/Transform.h"

#include "Runtime/Animation/Animator/AnimatorControllerRecords.h"

using namespace trovel;

namespace
{
// One recorded update: the parameters, layer weights and state machines as they stood.
struct RecordedFrame
{
    std::vector<uint8_t> bools;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<float> layerWeights;
    std::vector<StateMachineMemory> machines; // their weight arrays are kept apart
    // Entry i belongs to machines[i]: RecordFrame pushes the two together, and ApplyFrame indexes
    // both with one counter after checking only the size of machines.
    std::vector<std::vector<float> > motionSetWeights;
    int32_t evaluationStage = 0;
    bool firstEvaluation = true;
    std::vector<uint8_t> layerResults; // each layer's last values, motion and pose
    // Where root motion had taken the avatar root.
    Vector3f rootPosition;
    Quaternionf rootRotation;
    // A human's feet and their pivot.
    bool human = false;
    // Meaningful only when human is set; ApplyFrame skips the feet and pivot otherwise, so a frame
    // taken without a human rig leaves the live ones alone.
    xform leftFoot, rightFoot;
    float4 pivot;
    float pivotWeight = 0.5f;
    bool humanFirstEval = true;
};

// Every field but the weight array's link, which stays the destination's.
void CopyMachineState(const StateMachineMemory& from, StateMachineMemory& to)
{
    // Field by field, because assigning the whole record would also overwrite
    // m_MotionSetAutoWeightArray and cut the destination off from its own weights. A field added
    // to StateMachineMemory is neither recorded nor restored until it is listed here.
    to.m_CurrentStateIndex = from.m_CurrentStateIndex;
    to.m_NextStateIndex = from.m_NextStateIndex;
    to.m_ExitStateIndex = from.m_ExitStateIndex;
    to.m_TransitionIndex = from.m_TransitionIndex;
    to.m_TransitionSourceStateIndex = from.m_TransitionSourceStateIndex;
    to.m_TransitionType = from.m_TransitionType;
    to.m_CurrentStatePreviousTime = from.m_CurrentStatePreviousTime;
    to.m_NextStatePreviousTime = from.m_NextStatePreviousTime;
    to.m_CurrentStateDuration = from.m_CurrentStateDuration;
    to.m_NextStateDuration = from.m_NextStateDuration;
    to.m_ExitStateDuration = from.m_ExitStateDuration;
    to.m_TransitionStartTime = from.m_TransitionStartTime;
    to.m_TransitionTime = from.m_TransitionTime;
    to.m_TransitionDuration = from.m_TransitionDuration;
    to.m_TransitionOffset = from.m_TransitionOffset;
    to.m_InInterruptedTransition = from.m_InInterruptedTransition;
    to.m_InTransition = from.m_InTransition;
    to.m_InDynamicTransition = from.m_InDynamicTransition;
    to.m_ActiveGotoState = from.m_ActiveGotoState;
}

template<class T>
void CopyOut(const OffsetPtr<T>& values, uint32_t count, std::vector<T>& out)
{
    out.assign(values.Get(), values.Get() + count);
}

// Back only into records of the same shape (a rebind in between changes nothing).
template<class T>
void CopyIn(const std::vector<T>& in, OffsetPtr<T>& values, uint32_t count)
{
    // A size mismatch skips the array as a whole: 3 recorded floats are not written into a record
    // that now has 4.
    if (in.size() == count && count != 0)
        std::copy(in.begin(), in.end(), values.Get());
}

// The caller owns the returned frame. An absent human rig or value array leaves human false or the
// vectors empty, which ApplyFrame takes as nothing to restore.
RecordedFrame* RecordFrame(const AnimatorControllerRecords& r, const Vector3f& rootPosition, const Quaternionf& rootRotation)
{
    RecordedFrame* frame = new RecordedFrame();
    frame->rootPosition = rootPosition;
    frame->rootRotation = rootRotation;
    if (r.evaluation != nullptr)
        SaveLayerResults(*r.evaluation, frame->layerResults);
    if (r.human != nullptr)
    {
        const AvatarMemory& memory = *r.human->memory;
        frame->human = true;
        frame->leftFoot = memory.m_LeftFootX;
        frame->rightFoot = memory.m_RightFootX;
        frame->pivot = memory.m_Pivot;
        frame->pivotWeight = memory.m_PivotWeight;
        frame->humanFirstEval = memory.m_FirstEval;
    }
    if (r.values != nullptr)
    {
        CopyOut(r.values->m_BoolValues, r.values->m_BoolCount, frame->bools);
        CopyOut(r.values->m_IntValues, r.values->m_IntCount, frame->ints);
        CopyOut(r.values->m_FloatValues, r.values->m_FloatCount, frame->floats);
    }
    frame->layerWeights.assign(r.layerWeights, r.layerWeights + r.layerCount);
    for (uint32_t i = 0; i < r.machineCount; ++i)
    {
        const StateMachineMemory& machine = *r.memories[i];
        frame->machines.push_back(StateMachineMemory());
        CopyMachineState(machine, frame->machines.back());
        frame->motionSetWeights.push_back(std::vector<float>());
        CopyOut(machine.m_MotionSetAutoWeightArray, machine.m_MotionSetCount, frame->motionSetWeights.back());
    }
    frame->evaluationStage = r.evaluationStage;
    frame->firstEvaluation = r.firstEvaluation;
    return frame;
}

void ApplyFrame(const RecordedFrame& frame, AnimatorControllerRecords& r, Vector3f& rootPosition, Quaternionf& rootRotation)
{
    rootPosition = frame.rootPosition;
    rootRotation = frame.rootRotation;
    if (r.evaluation != nullptr)
        // A snapshot of another layer shape restores nothing; the rest of the frame still applies.
        (void)RestoreLayerResults(*r.evaluation, frame.layerResults);
    if (r.human != nullptr && frame.human)
    {
        AvatarMemory& memory = *r.human->memory;
        memory.m_LeftFootX = frame.leftFoot;
        memory.m_RightFootX = frame.rightFoot;
        memory.m_Pivot = frame.pivot;
        memory.m_PivotWeight = frame.pivotWeight;
        memory.m_FirstEval = frame.humanFirstEval;
    }
    if (r.values != nullptr)
    {
        CopyIn(frame.bools, r.values->m_BoolValues, r.values->m_BoolCount);
        CopyIn(frame.ints, r.values->m_IntValues, r.values->m_IntCount);
        CopyIn(frame.floats, r.values->m_FloatValues, r.values->m_FloatCount);
    }
    if (frame.layerWeights.size() == r.layerCount)
        std::copy(frame.layerWeights.begin(), frame.layerWeights.end(), r.layerWeights);
    // A different number of machines ends the restore here, before the evaluation stage and the
    // first-evaluation flag, which therefore stay as they are in the live records. The parts above
    // have been applied by then.
    if (frame.machines.size() != r.machineCount)
        return;
    for (uint32_t i = 0; i < r.machineCount; ++i)
    {
        CopyMachineState(frame.machines[i], *r.memories[i]);
        // The live m_MotionSetCount is the measure. CopyMachineState does not touch it, so a
        // machine whose count has changed gets its state back but keeps its present weights.
        CopyIn(frame.motionSetWeights[i], r.memories[i]->m_MotionSetAutoWeightArray, r.memories[i]->m_MotionSetCount);
    }
    r.evaluationStage = frame.evaluationStage;
    r.firstEvaluation = frame.firstEvaluation;
}
}

namespace AnimatorInternal
{
void ReleaseRecordedFrame(void* frame)
{
    // The cast back to RecordedFrame is required: deleting through a void pointer would not run
    // the destructor that frees the vectors.
    delete static_cast<RecordedFrame*>(frame);
}
}

void Animator::StartRecording(int frameCount)
{
    if (!IsBound() || m_RecorderMode == kRecorderPlayback)
        return;
    // Frees the frames of an earlier recording, so starting again while already recording begins
    // anew from time 0.
    m_Playback.Reset(frameCount);
    m_RecorderMode = kRecorderRecord;
}

void Animator::StartPlayback()
{
    // Ignored while recording; the mode has to leave kRecorderRecord first. Binding is not tested
    // here, since RestoreFrame tests it.
    if (m_RecorderMode != kRecorderRecord)
        m_RecorderMode = kRecorderPlayback;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        RestoreFrame(time);
}

void Animator::CaptureRecorderFrame(float deltaTime)
{
    // A negative speed is refused because, with a positive delta, it would make the frame times
    // fall. FindFrame stops at the first frame later than the requested time, so it needs them in
    // ascending order.
    if (m_RecorderMode != kRecorderRecord || m_Speed < 0.0f || !IsBound())
        return;
    // Without a prepared recording the snapshot is released; there is nothing to record into.
    (void)m_Playback.CaptureFrame(m_Speed * deltaTime, RecordFrame(*m_Records, m_RootPosition, m_RootRotation));
}

void Animator::RestoreFrame(float time)
{
    float frameTime = 0.0f;
    // The cast relies on m_Playback holding only pointers made by RecordFrame. The lookup also
    // moves the playback cursor, even when the Animator turns out not to be bound.
    const RecordedFrame* frame = static_cast<const RecordedFrame*>(m_Playback.FindFrame(time, frameTime));
    if (frame == nullptr || !IsBound())
    {
        m_PendingPlaybackStep = 0.0f;
        m_RecorderTime = 0.0f;
        return;
    }
    m_RecorderTime = time;
    ApplyFrame(*frame, *m_Records, m_RootPosition, m_RootRotation);
    // With frames at 0, 0.5 and 1.0, a time of 0.7 restores the frame at 0.5 and leaves a step of
    // 0.2.
    m_PendingPlaybackStep = time - frameTime;
}
