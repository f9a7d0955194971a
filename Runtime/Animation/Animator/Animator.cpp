#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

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
#include "Runtime/Animation/Kernel/Clip.h"
#include "Runtime/Animation/Kernel/MuscleClip.h"
#include "Runtime/Animation/Kernel/AvatarRecords.h"
#include "Runtime/Animation/Kernel/HumanBody.h"
#include "Runtime/Animation/Kernel/HumanPose.h"
#include "Runtime/Animation/Kernel/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Kernel/ControllerConstant.h"
#include "Runtime/Animation/Kernel/StateMachine.h"
#include "Runtime/Animation/Kernel/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/ValueArray.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Scene/TimeManager.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/CloneObject.h"
#include "Runtime/Scene/ComponentTransfer.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// The stored root-motion and hierarchy switches carry this node flag.
const uint32_t kAnimatorBoolMetaFlag = 0x800000;
// The game object's supported-message bit of a script with OnAnimatorMove.
const uint32_t kSupportsAnimatorMove = 0x40;
// ... and of one with OnAnimatorIK.
const uint32_t kSupportsAnimatorIK = 0x80;

// Leaves per state a step may report (one clip per plain state).
const uint32_t kLeafCapacity = 4;

// An Animator's behaviour copies are neither saved nor shown.
const int kBehaviourCopyHideFlags = 61;

bool IsSharedBehaviour(Object& behaviour)
{
    BehaviourSharedQuery shared = GetBehaviourSharedQuery();
    return shared == nullptr || shared(behaviour);
}

Object* AnimatorFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Animator>(label); }

trovel::memory::TrovelAllocator& RecordAllocator()
{
    static trovel::memory::TrovelAllocator allocator(kMemAnimation);
    return allocator;
}
}

using namespace trovel;

// Records of one Animator come from a block of their own: on the heap,
// blocks of like size are pooled together, which spread one Animator's
// hundred small arrays over megabytes and made each pass over many Animators
// miss the cache at nearly every array.
const size_t kRecordBlockSize = 16 * 1024;

// The controller's runtime records of one bound Animator: live parameter
// values, layer weights and requests, and per state machine its memory,
// scratch and output. All from the records' own blocks; freed by ClearBindings.
struct AnimatorControllerRecords
{
    AnimatorControllerRecords() : arena(kRecordBlockSize) {}
    // Hot first: the fields up to rootMotion are what the passes read of
    // every Animator on every frame, and all a pass asks for ahead of it
    // (PrefetchRecords); the root-motion record is touched in part, the
    // arena only on binding.
    const ControllerConstant* constant = nullptr;
    RuntimeAnimatorController* controller = nullptr;
    ValueArray* values = nullptr;
    uint32_t layerCount = 0;
    float* layerWeights = nullptr;
    GotoStateInfo* gotoStates = nullptr;
    uint32_t machineCount = 0;
    StateMachineMemory** memories = nullptr;
    StateMachineWorkspace** workspaces = nullptr;
    StateMachineOutput** outputs = nullptr;
    float** timingWeights = nullptr; // per state machine, one per motion set
    int32_t* curveControl = nullptr; // per declared value; -1: no curve drives it
    bool* triggerResetMask = nullptr;
    const ClipMuscleConstant** clips = nullptr;
    // The clip objects themselves; the controller tells its users before any goes.
    AnimationClip** clipObjects = nullptr;
    uint32_t clipCount = 0;
    bool hasCurveOnlyClips = false; // some clip has no muscle clip and is posed from its curves
    // Per clip whether it has events, and whether any has: a clip's events
    // changing tells its users, which bind anew.
    bool* clipHasEvents = nullptr;
    bool anyClipHasEvents = false;
    bool multiThreadedStateMachine = false; // the controller's, taken at bind
    int32_t evaluationStage = 0;
    AnimatorGenericBindings* bindings = nullptr; // null without an animation set
    AnimatorEvaluation* evaluation = nullptr;
    AnimatorHumanRig* human = nullptr; // human avatars only
    AnimatorSkeletonRig* skeleton = nullptr; // generic avatars without a transform hierarchy
    float stepDeltaTime = 0.0f;
    bool writePending = false;
    // The last write job left no transform change for the root's walk to send.
    bool transformChangesSettled = false;
    bool firstEvaluation = true;
    // The evaluation's settings scripts may change while bound.
    float feetPivotActive = 1.0f;
    bool stabilizeFeet = false;
    bool layersAffectMassCenter = false;
    RootMotionRecord rootMotion;
    // Frees nothing until the records go: nothing of them is freed earlier.
    memory::ChainedAllocator arena;
};

namespace
{
void DestroyRecords(AnimatorControllerRecords* records)
{
    memory::Allocator& alloc = records->arena;
    DestroyAnimatorEvaluation(records->evaluation, alloc);
    DestroyAnimatorHumanRig(records->human, alloc);
    DestroyAnimatorSkeletonRig(records->skeleton, alloc);
    DestroyGenericBindings(records->bindings, alloc);
    for (uint32_t i = 0; i < records->machineCount; ++i)
    {
        DestroyStateMachineOutput(records->outputs[i], alloc);
        DestroyStateMachineWorkspace(records->workspaces[i], alloc);
        DestroyStateMachineMemory(records->memories[i], alloc);
        alloc.Deallocate(records->timingWeights[i]);
    }
    alloc.Deallocate(records->timingWeights);
    alloc.Deallocate(records->outputs);
    alloc.Deallocate(records->workspaces);
    alloc.Deallocate(records->memories);
    alloc.Deallocate(records->gotoStates);
    alloc.Deallocate(records->layerWeights);
    alloc.Deallocate(records->curveControl);
    alloc.Deallocate(records->triggerResetMask);
    alloc.Deallocate(records->clips);
    alloc.Deallocate(records->clipObjects);
    alloc.Deallocate(records->clipHasEvents);
    if (records->values != nullptr)
        DestroyValueArray(records->values, alloc);
    delete records;
}

// Whether a state of the layer's machine plays without writing defaults.
bool LayerKeepsResult(const ControllerConstant& constant, uint32_t layerIndex)
{
    const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, layerIndex);
    const StateMachineConstant* machine =
        layer != nullptr ? GetLink(constant.m_StateMachineArray, constant.m_StateMachineCount, layer->m_StateMachineIndex) : nullptr;
    for (uint32_t s = 0; machine != nullptr && s < machine->m_StateConstantCount; ++s)
    {
        const StateConstant* state = GetLink(machine->m_StateConstantArray, machine->m_StateConstantCount, s);
        if (state != nullptr && !state->m_WriteDefaultValues)
            return true;
    }
    return false;
}

// A generic avatar's root-motion chain, bound to the animation set's values:
// three value indices per node (position, rotation, scale; -1 not animated).
void BindRootMotionBone(AnimatorEvaluation& evaluation, const AnimationSetBindings& set, const AvatarConstant& avatar,
                        Transform& animatorRoot, Transform& avatarRoot, memory::Allocator& alloc)
{
    const uint32_t count = avatar.m_RootMotionSkeletonIndexCount;
    if (avatar.m_RootMotionBoneIndex < 0 || count == 0 || avatar.m_AvatarSkeleton.IsNull() || set.dynamicValues == nullptr)
        return;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    std::vector<Transform*> nodes(skeleton.m_Count + 1, nullptr);
    FindAvatarNodeTransforms(skeleton, avatarRoot, nodes.data());
    std::vector<int32_t> indices(3 * count, -1);
    const ValueConstant* values = set.dynamicValues->m_ValueArray.Get();
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t node = avatar.m_RootMotionSkeletonIndexArray[k];
        const Transform* transform = node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count ? nodes[node] : nullptr;
        if (transform == nullptr)
            continue;
        // The set binds transforms by their path below the Animator.
        const EngineString path = transform == &animatorRoot ? EngineString() : transform->GetPathFrom(&animatorRoot);
        const uint32_t hash = ComputeCRC32(path.c_str(), path.size());
        for (uint32_t v = 0; v < set.dynamicValues->m_Count; ++v)
        {
            if (values[v].m_ID != hash)
                continue;
            const int part = values[v].m_Type == kPositionType ? 0 : values[v].m_Type == kQuaternionType ? 1
                             : values[v].m_Type == kScaleType ? 2 : -1;
            if (part >= 0)
                indices[3 * k + part] = static_cast<int32_t>(values[v].m_Index);
        }
    }
    SetRootMotionBone(evaluation, avatar, indices.data(), alloc);
}

// Without a hierarchy the root-motion chain's values are found through the skeleton's.
void BindOptimizedRootMotionBone(AnimatorEvaluation& evaluation, const AnimatorSkeletonRig& rig, memory::Allocator& alloc)
{
    const AvatarConstant& avatar = *rig.avatar;
    const uint32_t count = avatar.m_RootMotionSkeletonIndexCount;
    if (avatar.m_RootMotionBoneIndex < 0 || count == 0 || avatar.m_RootMotionSkeletonIndexArray.IsNull())
        return;
    std::vector<int32_t> indices(3 * count, -1);
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t node = avatar.m_RootMotionSkeletonIndexArray[k];
        if (node > 0 && static_cast<uint32_t>(node) < avatar.m_AvatarSkeleton->m_Count)
            std::copy(rig.nodeValueIndices + 3 * node, rig.nodeValueIndices + 3 * node + 3, indices.begin() + 3 * k);
    }
    SetRootMotionBone(evaluation, avatar, indices.data(), alloc);
}

// Without a hierarchy a human's nodes have no transforms: the curves of each
// are found by its path below the Animator, read from the avatar's path table
// (0 where the table has none).
std::vector<uint32_t> NodeCurvePaths(const Avatar& avatar, const Transform& animatorRoot, const Transform& avatarRoot)
{
    const Skeleton& skeleton = *avatar.GetAsset()->m_AvatarSkeleton;
    std::vector<uint32_t> ids(skeleton.m_Count, 0);
    const std::map<uint32_t, EngineString>& table = avatar.GetTOS();
    const std::map<uint32_t, EngineString>::const_iterator rootEntry = table.find(skeleton.m_ID[0]);
    // Node paths may start above the avatar root, at its own name.
    const std::string rootPath = rootEntry != table.end() ? rootEntry->second.c_str() : "";
    const std::string strip = rootPath.empty() ? "" : rootPath + "/";
    const std::string prefix = &avatarRoot == &animatorRoot ? "" : std::string(avatarRoot.GetPathFrom(&animatorRoot).c_str()) + "/";
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const std::map<uint32_t, EngineString>::const_iterator entry = table.find(skeleton.m_ID[i]);
        const std::string path = entry != table.end() ? entry->second.c_str() : "";
        if (path.empty() || path.compare(0, strip.size(), strip) != 0)
            continue;
        const std::string below = prefix + path.substr(strip.size());
        ids[i] = ComputeCRC32(below.data(), below.size());
    }
    return ids;
}

AnimatorControllerRecords* CreateRecords(RuntimeAnimatorController& controller, const ControllerConstant& constant,
                                         Transform* root, const AvatarConstant* avatar, Transform* avatarRoot,
                                         bool hierarchy, const uint32_t* nodePaths, bool allowConstantOptimization)
{
    AnimatorControllerRecords* records = new AnimatorControllerRecords();
    memory::Allocator& alloc = records->arena;
    records->constant = &constant;
    records->controller = &controller;
    const ValueArrayConstant* declared = constant.m_Values.Get();
    records->values = CreateValueArray(declared, alloc);
    if (records->values != nullptr && !constant.m_DefaultValues.IsNull())
        ValueArrayCopy(constant.m_DefaultValues.Get(), records->values);
    const uint32_t valueCount = declared != nullptr ? declared->m_Count : 0;
    records->curveControl = alloc.ConstructArray<int32_t>(valueCount);
    for (uint32_t i = 0; i < valueCount; ++i)
        records->curveControl[i] = -1;
    const uint32_t boolCount = records->values != nullptr ? records->values->m_BoolCount : 0;
    records->triggerResetMask = alloc.ConstructArray<bool>(boolCount + 1);
    std::memset(records->triggerResetMask, 0, boolCount + 1);

    records->layerCount = constant.m_LayerCount;
    records->layerWeights = alloc.ConstructArray<float>(constant.m_LayerCount);
    records->gotoStates = alloc.ConstructArray<GotoStateInfo>(constant.m_LayerCount);
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, i);
        // The base layer always plays at full weight.
        records->layerWeights[i] = i == 0 ? 1.0f : (layer != nullptr ? layer->m_DefaultWeight : 0.0f);
        records->gotoStates[i] = GotoStateInfo();
    }

    records->machineCount = constant.m_StateMachineCount;
    records->memories = alloc.ConstructArray<StateMachineMemory*>(records->machineCount);
    records->workspaces = alloc.ConstructArray<StateMachineWorkspace*>(records->machineCount);
    records->outputs = alloc.ConstructArray<StateMachineOutput*>(records->machineCount);
    records->timingWeights = alloc.ConstructArray<float*>(records->machineCount);
    for (uint32_t i = 0; i < records->machineCount; ++i)
    {
        const StateMachineConstant* machine = GetLink(constant.m_StateMachineArray, constant.m_StateMachineCount, i);
        records->memories[i] = CreateStateMachineMemory(machine, alloc);
        records->workspaces[i] = CreateStateMachineWorkspace(machine, kLeafCapacity, alloc);
        records->outputs[i] = CreateStateMachineOutput(machine, kLeafCapacity, alloc);
        records->workspaces[i]->m_ValuesConstant = declared;
        records->workspaces[i]->m_TriggerResetMask = records->triggerResetMask;
        const uint32_t motionSets = machine != nullptr && machine->m_MotionSetCount > 0 ? machine->m_MotionSetCount : 1;
        records->timingWeights[i] = alloc.ConstructArray<float>(motionSets);
        for (uint32_t s = 0; s < motionSets; ++s)
            records->timingWeights[i][s] = s == 0 ? 1.0f : 0.0f;
    }

    // The clips' muscle constants in the controller's order; blend trees and
    // exit times take their lengths from them.
    const AnimationClipVector& clips = controller.GetAnimationClips();
    records->clipCount = static_cast<uint32_t>(clips.size());
    records->clips = alloc.ConstructArray<const ClipMuscleConstant*>(clips.size() + 1);
    records->clipObjects = alloc.ConstructArray<AnimationClip*>(clips.size() + 1);
    records->clipHasEvents = alloc.ConstructArray<bool>(clips.size() + 1);
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AnimationClip* clip = clips[i];
        records->clipObjects[i] = clip;
        records->clips[i] = clip != nullptr ? clip->GetRuntimeMuscleClip() : nullptr;
        records->hasCurveOnlyClips |= clip != nullptr && records->clips[i] == nullptr;
        records->clipHasEvents[i] = clip != nullptr && clip->HasEvents();
        records->anyClipHasEvents |= records->clipHasEvents[i];
    }
    records->multiThreadedStateMachine = controller.GetMultiThreadedStateMachine();

    // The scene side: the animation set bound below the Animator's transform.
    const AnimationSetBindings* set = controller.GetAnimationSet();
    if (set != nullptr && root != nullptr)
    {
        if (avatarRoot != nullptr && AvatarIsHuman(avatar))
            records->human = CreateAnimatorHumanRig(avatar, *avatarRoot, hierarchy, set->dynamicValues, nodePaths, alloc);
        else if (avatarRoot != nullptr && avatar != nullptr && !hierarchy)
            records->skeleton = CreateAnimatorSkeletonRig(avatar, *avatarRoot, set->dynamicValues, nodePaths, alloc);
        // Without a hierarchy the skeleton takes the transform curves; the transforms left are placed from it.
        const bool stripped = !hierarchy && (records->skeleton != nullptr || records->human != nullptr);
        if (stripped)
        {
            // The transforms left that play a node: the avatar root and the exposed ones.
            const uint32_t nodeCount = avatar->m_AvatarSkeleton->m_Count;
            std::vector<Transform*> nodeTransforms(nodeCount + 1, nullptr);
            nodeTransforms[0] = avatarRoot;
            FindExposedTransforms(*avatar, *avatarRoot, nodeTransforms.data());
            records->bindings =
                CreateGenericBindingsOptimized(*set, *root, nodePaths, nodeTransforms.data(), nodeCount, alloc);
        }
        else
            records->bindings = CreateGenericBindings(*set, *root, allowConstantOptimization, alloc);
        if (stripped && records->bindings != nullptr && records->bindings->defaultValues != nullptr)
            SetNodeDefaultValues(*avatar,
                                 records->skeleton != nullptr ? records->skeleton->nodeValueIndices
                                                              : records->human->nodeValueIndices,
                                 *records->bindings->defaultValues);
        if (records->bindings != nullptr && records->bindings->defaultValues != nullptr)
            records->evaluation = CreateAnimatorEvaluation(
                *set, *records->bindings->defaultValues, constant.m_LayerCount, kLeafCapacity,
                records->human != nullptr ? avatar->m_Human.Get() : nullptr, alloc);
        for (uint32_t i = 0; i < constant.m_LayerCount && records->evaluation != nullptr; ++i)
            SetLayerKeepsResult(*records->evaluation, i, LayerKeepsResult(constant, i));
        if (records->evaluation != nullptr && records->skeleton != nullptr)
            BindOptimizedRootMotionBone(*records->evaluation, *records->skeleton, alloc);
        else if (records->evaluation != nullptr && records->human == nullptr && avatar != nullptr && avatarRoot != nullptr)
            BindRootMotionBone(*records->evaluation, *set, *avatar, *root, *avatarRoot, alloc);
        const uint32_t mapped = set->parameterCount < valueCount ? set->parameterCount : valueCount;
        for (uint32_t i = 0; i < mapped && set->parameterToValue != nullptr; ++i)
            records->curveControl[i] = set->parameterToValue[i];
    }
    return records;
}

// The layer index of the first non-synchronized layer whose state machine
// holds the state; -1 for none.
int FindLayerOfState(const ControllerConstant& constant, uint32_t stateID)
{
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, i);
        if (layer == nullptr || layer->m_StateMachineMotionSetIndex != 0 || layer->m_StateMachineIndex >= constant.m_StateMachineCount)
            continue;
        const StateMachineConstant* machine =
            GetLink(constant.m_StateMachineArray, constant.m_StateMachineCount, layer->m_StateMachineIndex);
        if (machine != nullptr && FindStateIndex(machine, stateID) >= 0)
            return static_cast<int>(i);
    }
    return -1;
}
}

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
    std::vector<std::vector<float> > motionSetWeights;
    int32_t evaluationStage = 0;
    bool firstEvaluation = true;
    std::vector<uint8_t> layerResults; // each layer's last values, motion and pose
    // Where root motion had taken the avatar root.
    Vector3f rootPosition;
    Quaternionf rootRotation;
    // A human's feet and their pivot.
    bool human = false;
    xform leftFoot, rightFoot;
    float4 pivot;
    float pivotWeight = 0.5f;
    bool humanFirstEval = true;
};

void ReleaseRecordedFrame(void* frame)
{
    delete static_cast<RecordedFrame*>(frame);
}

// Every field but the weight array's link, which stays the destination's.
void CopyMachineState(const StateMachineMemory& from, StateMachineMemory& to)
{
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
    if (in.size() == count && count != 0)
        std::copy(in.begin(), in.end(), values.Get());
}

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
        RestoreLayerResults(*r.evaluation, frame.layerResults);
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
    if (frame.machines.size() != r.machineCount)
        return;
    for (uint32_t i = 0; i < r.machineCount; ++i)
    {
        CopyMachineState(frame.machines[i], *r.memories[i]);
        CopyIn(frame.motionSetWeights[i], r.memories[i]->m_MotionSetAutoWeightArray, r.memories[i]->m_MotionSetCount);
    }
    r.evaluationStage = frame.evaluationStage;
    r.firstEvaluation = frame.firstEvaluation;
}
}

Animator::Animator(MemLabelIdentifier label)
    : Behaviour(label), m_NormalListIndex(-1), m_PhysicsListIndex(-1), m_CullingMode(kCullAlwaysAnimate), m_UpdateMode(kUpdateNormal), m_PassFlags(0),
      m_ApplyRootMotion(false), m_LinearVelocityBlending(false), m_HasTransformHierarchy(true),
      m_AllowConstantClipSamplingOptimization(true), m_LogWarnings(true), m_FireEvents(true), m_Speed(1.0f),
      m_RecorderMode(kRecorderIdle), m_RecorderTime(0.0f), m_PendingPlaybackStep(0.0f), m_Records(nullptr),
      m_Visible(true), m_MatchCompleted(false), m_BehaviourCopiesPending(false), m_BindingGeneration(0),
      m_DeltaPosition(Vector3f::zero), m_DeltaRotation(Quaternionf::identity()),
      m_Velocity(Vector3f::zero), m_AngularVelocity(Vector3f::zero), m_RootPosition(Vector3f::zero),
      m_RootRotation(Quaternionf::identity()), m_RootScale(Vector3f::one), m_MatchStartTime(-1.0f), m_MatchTargetIndex(-1), m_MatchTargetTime(1.0f),
      m_Behaviours(kMemAnimation), m_PivotPosition(Vector3f::zero), m_TargetPosition(Vector3f::zero),
      m_TargetRotation(Quaternionf::identity()), m_MatchedStateHash(-1), m_MatchPosition(Vector3f::zero),
      m_MatchRotation(Quaternionf::identity()), m_MatchPositionWeight(Vector3f::zero), m_MatchRotationWeight(0.0f),
      m_Playback(&ReleaseRecordedFrame), m_ControllerNode(this), m_AvatarNode(this), m_CullingRenderers(kMemAnimation)
{
}

Animator::~Animator()
{
    SyncEvaluationFence();
    ClearCullingRenderers();
    if (m_Records != nullptr)
        DestroyRecords(m_Records);
}

// A destroyed hierarchy's destructors run on the delete thread while the main
// thread goes on with the controller (other users join its list, unloading
// deletes it) and with the renderers' listeners: both links are main-thread
// state, so they are undone here and the destructor finds nothing left.
void Animator::MainThreadCleanup()
{
    ClearCullingRenderers();
    m_ControllerNode.Clear();
    m_AvatarNode.Clear();
    ClearBindings();
    Behaviour::MainThreadCleanup();
}

namespace
{
template<class TransferFunction>
bool IsGuidedAnimatorRead(const TransferFunction&) { return false; }
bool IsGuidedAnimatorRead(const TypeTreeReader&) { return true; }
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorBoolMetaFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorBoolMetaFlag);
    // Up to version 2 the update mode was a physics flag; absent means normal.
    if (IsGuidedAnimatorRead(transfer) && transfer.IsVersionSmallerOrEqual(2))
    {
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorBoolMetaFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)
INSTANTIATE_OBJECT_TRANSFER(Animator)

void Animator::Reset()
{
    Behaviour::Reset();
    m_CullingMode = kCullAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

bool Animator::HasController() const { return m_Controller.GetInstanceID() != 0; }

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return m_Controller; }

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    const int id = controller != nullptr ? controller->GetInstanceID() : 0;
    if (id == m_Controller.GetInstanceID())
        return;
    m_Controller = controller;
    RebindAndReregister();
}

Avatar* Animator::GetAvatar() const { return m_Avatar; }

void Animator::SetAvatar(Avatar* avatar)
{
    const int id = avatar != nullptr ? avatar->GetInstanceID() : 0;
    if (id == m_Avatar.GetInstanceID())
        return;
    m_Avatar = avatar;
    RebindAndReregister();
}

void Animator::RebindAndReregister()
{
    Rebind();
    Reregister();
}

void Animator::Reregister()
{
    RemoveFromManager();
    if (IsAddedToManager())
        AddToManager();
}

void Animator::UpdateManagerRegistration()
{
    const bool wanted = HasController() && IsAddedToManager();
    const bool listed = m_NormalListIndex != -1 || m_PhysicsListIndex != -1;
    if (wanted && !listed)
        AddToManager();
    else if (listed && !wanted)
        RemoveFromManager();
}

void Animator::SetUpdateMode(int mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    Reregister();
}

void Animator::RegisterAsControllerUser()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (controller != nullptr)
        controller->GetUserList().AddNode(m_ControllerNode);
    else
        m_ControllerNode.Clear();
    // The bindings of a human or a root-motion bone read the avatar's blob:
    // they go when it changes or goes.
    Avatar* avatar = m_Avatar;
    if (avatar != nullptr)
        avatar->GetUserList().AddNode(m_AvatarNode);
    else
        m_AvatarNode.Clear();
}

void Animator::OnControllerModified() { ClearBindings(); }

void Animator::OnTransformChanged(int mask)
{
    const Transform* transform = GetTransformPtr();
    if (m_Records == nullptr || transform == nullptr)
        return;
    if ((mask & kPositionChanged) != 0)
        m_RootPosition = transform->GetPosition();
    if ((mask & kRotationChanged) != 0)
        m_RootRotation = transform->GetRotation();
    if ((mask & kScaleChanged) != 0)
        m_RootScale = transform->GetWorldScaleLossy();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    if (has == m_HasTransformHierarchy)
        return;
    m_HasTransformHierarchy = has;
    ClearBindings();
}

Transform* Animator::GetAvatarRoot() const
{
    Orvix::GameObject* go = GetGameObjectPtr();
    Transform* own = go != nullptr ? go->GetTransformComponent() : nullptr;
    const Avatar* avatar = GetAvatar();
    if (own == nullptr || avatar == nullptr || !avatar->IsValid() || avatar->GetAsset()->m_AvatarSkeleton.IsNull())
        return own;
    const trovel::AvatarConstant& constant = *avatar->GetAsset();
    Transform* found = FindAvatarRoot(*constant.m_AvatarSkeleton, constant.m_SkeletonNameIDArray.Get(),
                                      constant.m_SkeletonNameIDCount, *own, m_HasTransformHierarchy);
    return found != nullptr ? found : own;
}

void Animator::SetCullingMode(int mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    RefreshCulling();
}

void Animator::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        GetEventManager().RemoveEvent(renderer, &Animator::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animator::RefreshCulling()
{
    ClearCullingRenderers();
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        m_Visible = true;
        return;
    }
    if (Transform* transform = GetTransformPtr())
        CollectCullingRenderers(*transform, m_CullingRenderers);
    for (Renderer* renderer : m_CullingRenderers)
        GetEventManager().AddEvent(renderer, &Animator::OnRendererEvent, this);
    m_Visible = AnyRendererVisible(m_CullingRenderers);
}

void Animator::OnRendererEvent(void* userData, Object* object, int eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    if (eventKind == kEventObjectDestroyed)
        RemoveCullingRenderer(animator.m_CullingRenderers, object);
    if (eventKind != kEventBecameVisible && eventKind != kEventBecameInvisible && eventKind != kEventObjectDestroyed)
        return;
    const bool wasVisible = animator.m_Visible;
    animator.m_Visible = eventKind == kEventBecameVisible || AnyRendererVisible(animator.m_CullingRenderers);
    if (wasVisible || !animator.m_Visible || (animator.GetListIndex(false) < 0 && animator.GetListIndex(true) < 0))
        return;
    // Seen again while time runs: catch up at once, so the frame shows it posed.
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (dt == 0.0f || !animator.EnsureBound())
        return;
    Animator* self = &animator;
    const bool evaluate = animator.m_CullingMode == kCullCompletely || animator.m_Records->firstEvaluation;
    if (evaluate)
        animator.m_Records->firstEvaluation = true;
    AnimatorManager::UpdateAnimators(&self, 1, dt, evaluate, true, 0.0f);
}

bool Animator::IsCulledCompletely() const
{
    return m_CullingMode == kCullCompletely && !m_Visible && !(IsBound() && m_Records->firstEvaluation);
}

void Animator::EndFirstEvaluation(float deltaTime)
{
    if (IsBound() && deltaTime != 0.0f)
        m_Records->firstEvaluation = false;
}

void Animator::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // A mode changed since the Animator was listed (a load over it) must not keep it in the old list.
    if (GetListIndex(m_UpdateMode == kUpdateAnimatePhysics) == -1)
        RemoveFromManager();
    Bind();
    UpdateManagerRegistration();
}

void Animator::Deactivate(int operation)
{
    Behaviour::Deactivate(operation);
    ClearBindings();
}

void Animator::Bind()
{
    RegisterAsControllerUser();
    RefreshCulling();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    ClearBindings();
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return;
    const ControllerConstant* constant = controller->GetControllerConstant();
    if (constant == nullptr)
        return;
    const Avatar* avatar = m_Avatar;
    // Human avatars, root-motion bones and optimised hierarchies bind through the avatar's skeleton.
    const bool optimized = !m_HasTransformHierarchy && avatar != nullptr && avatar->IsValid() &&
                           !avatar->GetAsset()->m_AvatarSkeleton.IsNull();
    const AvatarConstant* rig =
        avatar != nullptr && (avatar->IsHuman() || avatar->HasRootMotionBone() || optimized) ? avatar->GetAsset() : nullptr;
    Transform* avatarRoot = rig != nullptr ? GetAvatarRoot() : nullptr;
    std::vector<uint32_t> nodePaths;
    if (avatarRoot != nullptr && optimized)
        nodePaths = NodeCurvePaths(*avatar, *GetTransformPtr(), *avatarRoot);
    m_Records = CreateRecords(*controller, *constant, GetTransformPtr(), rig, avatarRoot, m_HasTransformHierarchy,
                              nodePaths.empty() ? nullptr : nodePaths.data(), m_AllowConstantClipSamplingOptimization);
    ++m_BindingGeneration;
    // Root motion starts from where the object stands.
    if (const Transform* transform = GetTransformPtr())
    {
        m_RootPosition = transform->GetPosition();
        m_RootRotation = transform->GetRotation();
        m_RootScale = transform->GetWorldScaleLossy();
    }
    // Each Animator plays its own copies of the behaviours, but for those all share.
    const StateMachineBehaviourVector& behaviours = controller->GetStateMachineBehaviours();
    m_Behaviours.resize_uninitialized(behaviours.size());
    for (size_t i = 0; i < behaviours.size(); ++i)
        m_Behaviours[i] = behaviours[i].GetInstanceID();
    m_BehaviourCopiesPending = !m_Behaviours.empty();
}

void Animator::MakeBehaviourCopies()
{
    if (!m_BehaviourCopiesPending)
        return;
    m_BehaviourCopiesPending = false;
    for (size_t i = 0; i < m_Behaviours.size(); ++i)
    {
        Object* behaviour = Object::IDToPointer(m_Behaviours[i]);
        if (behaviour == nullptr)
            continue;
        // A behaviour loaded before its script asset makes its instance now.
        GetScriptingServices().PrepareLoadedScripts(&behaviour, 1);
        if (IsSharedBehaviour(*behaviour))
            continue;
        Object* copy = InstantiateObject(behaviour);
        m_Behaviours[i] = copy != nullptr && copy->GetClassID() == ClassID_MonoBehaviour ? copy->GetInstanceID() : 0;
        if (copy != nullptr)
            copy->SetHideFlags(kBehaviourCopyHideFlags);
    }
}

void Animator::ClearBindings()
{
    // A skinning job may still read the pose that goes with the records.
    SyncEvaluationFence();
    // The copies go with the bindings; shared behaviours, and the controller's
    // own while no copy was made, stay.
    for (size_t i = 0; i < m_Behaviours.size() && !m_BehaviourCopiesPending; ++i)
    {
        Object* behaviour = Object::IDToPointer(m_Behaviours[i]);
        if (behaviour != nullptr && !IsSharedBehaviour(*behaviour))
            DestroySingleObject(behaviour);
    }
    m_Behaviours.clear();
    m_BehaviourCopiesPending = false;
    if (m_Records == nullptr)
        return;
    DestroyRecords(m_Records);
    m_Records = nullptr;
    ++m_BindingGeneration;
    // Skinned meshes mapped to the skeleton drop what they took from it.
    InvokeEvent(kEventAnimatorDataReleased);
}

void Animator::PrefetchRecords() const
{
    if (const Orvix::GameObject* go = GetGameObjectPtr())
        __builtin_prefetch(go);
    if (m_Records == nullptr)
        return;
    // The hot fields only (see the records).
    const char* end = reinterpret_cast<const char*>(&m_Records->rootMotion);
    for (const char* line = reinterpret_cast<const char*>(m_Records); line < end; line += 64)
        __builtin_prefetch(line);
    __builtin_prefetch(end - 1);
}

void Animator::PrefetchForWrite(int stage) const
{
    const AnimatorControllerRecords* r = m_Records;
    if (r == nullptr || r->bindings == nullptr || r->evaluation == nullptr)
        return;
    if (stage == 0)
    {
        __builtin_prefetch(r->bindings);
        __builtin_prefetch(reinterpret_cast<const char*>(r->bindings + 1) - 1);
        PrefetchLeanSamples(*r->evaluation);
    }
    else if (stage == 1)
    {
        PrefetchTransformTargets(*r->bindings);
        PrefetchLeanClipMemory(*r->evaluation);
    }
    else
        PrefetchFirstTransforms(*r->bindings);
}

void Animator::PrefetchForEvaluation(int stage) const
{
    const AnimatorControllerRecords* r = m_Records;
    if (r == nullptr || r->machineCount == 0)
        return;
    if (stage == 0)
    {
        for (const void* line : {static_cast<const void*>(r->memories), static_cast<const void*>(r->outputs),
                                 static_cast<const void*>(r->workspaces), static_cast<const void*>(r->timingWeights),
                                 static_cast<const void*>(r->values), static_cast<const void*>(r->layerWeights),
                                 static_cast<const void*>(r->gotoStates)})
            __builtin_prefetch(line);
        if (r->evaluation != nullptr)
            PrefetchLeanSamples(*r->evaluation);
        // Root motion reads the Transform's pose, found through the component list.
        if (const Orvix::GameObject* go = GetGameObjectPtr())
            __builtin_prefetch(go->GetComponentContainerInternal().data());
        return;
    }
    if (const Transform* transform = GetTransformPtr())
        transform->PrefetchForWrite();
    // The first two machines: most controllers have one or two layers.
    for (uint32_t m = 0; m < r->machineCount && m < 2; ++m)
    {
        const char* memory = reinterpret_cast<const char*>(r->memories[m]);
        __builtin_prefetch(memory, 1);
        __builtin_prefetch(memory + sizeof(StateMachineMemory) - 1, 1);
        const char* output = reinterpret_cast<const char*>(r->outputs[m]);
        __builtin_prefetch(output, 1);
        __builtin_prefetch(output + sizeof(StateMachineOutput) - 1, 1);
        __builtin_prefetch(r->workspaces[m]);
        __builtin_prefetch(r->timingWeights[m], 1);
    }
    if (r->evaluation != nullptr)
        PrefetchLayerPass(*r->evaluation);
}

bool Animator::StepsStateMachinesInJob() const
{
    return IsBound() && m_Records->multiThreadedStateMachine;
}

bool Animator::HasEventsOrBehaviours() const
{
    // As FireAnimationEvents and SendStateMachineMessages decide.
    return IsBound() && ((m_FireEvents && m_Records->anyClipHasEvents) || !m_Behaviours.empty());
}

bool Animator::HasAnimatorMoveScripts() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && (go->GetSupportedMessages() & kSupportsAnimatorMove) != 0;
}

bool Animator::StateMachineStepRunsScripts() const
{
    // As EvaluateStateMachines decides: a step in the job sends nothing.
    return IsBound() && !m_Behaviours.empty() && !m_Records->multiThreadedStateMachine;
}

void Animator::PrepareInput(float dt)
{
    // The pose about to be evaluated over may still be skinning.
    SyncEvaluationFence();
    m_DeltaPosition = m_Velocity = m_AngularVelocity = Vector3f::zero;
    m_DeltaRotation = Quaternionf::identity();
    if (!IsBound())
        return;
    if (m_Records->human != nullptr)
        m_Records->human->memory->m_SkeletonPoseOutputReady = false;
    if (m_Records->skeleton != nullptr)
        m_Records->skeleton->poseReady = false;
    const bool rewinding = m_RecorderMode == kRecorderRecord && m_Speed < 0.0f;
    if (rewinding)
        RestoreFrame(m_Playback.GetCursorTime() + m_Speed * dt);
    if (!IsBound())
        return;
    if (rewinding || m_RecorderMode == kRecorderPlayback)
    {
        // A restored frame is advanced once by what remains to the asked time.
        m_Records->stepDeltaTime = m_PendingPlaybackStep;
        m_PendingPlaybackStep = 0.0f;
    }
    else
        m_Records->stepDeltaTime = dt * m_Speed;
    if (m_Records->evaluationStage == 0 && dt != 0.0f)
        m_Records->evaluationStage = 1;
}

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

void Animator::StartRecording(int frameCount)
{
    if (!IsBound() || m_RecorderMode == kRecorderPlayback)
        return;
    m_Playback.Reset(frameCount);
    m_RecorderMode = kRecorderRecord;
}

void Animator::StartPlayback()
{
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
    if (m_RecorderMode != kRecorderRecord || m_Speed < 0.0f || !IsBound())
        return;
    m_Playback.CaptureFrame(m_Speed * deltaTime, RecordFrame(*m_Records, m_RootPosition, m_RootRotation));
}

void Animator::RestoreFrame(float time)
{
    float frameTime = 0.0f;
    const RecordedFrame* frame = static_cast<const RecordedFrame*>(m_Playback.FindFrame(time, frameTime));
    if (frame == nullptr || !IsBound())
    {
        m_PendingPlaybackStep = 0.0f;
        m_RecorderTime = 0.0f;
        return;
    }
    m_RecorderTime = time;
    ApplyFrame(*frame, *m_Records, m_RootPosition, m_RootRotation);
    m_PendingPlaybackStep = time - frameTime;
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
    if ((go->GetSupportedMessages() & kSupportsAnimatorIK) != 0)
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
    if ((go->GetSupportedMessages() & kSupportsAnimatorMove) != 0)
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

namespace
{
const int kMatchTargetCount = 6;
}

void MatchTargetWindow(float stateTime, float start, float end, float& begin, float& finish)
{
    const float loops = std::floor(stateTime);
    const float fraction = stateTime - loops;
    if (fraction <= start)
    {
        begin = loops + start;
        finish = loops + end;
    }
    else if (fraction < end)
    {
        begin = loops + fraction;
        finish = loops + end;
    }
    else
    {
        begin = loops + start + 1.0f;
        finish = loops + end + 1.0f;
    }
}

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target,
                           const Vector3f& positionWeight, float rotationWeight, float start, float end)
{
    if (target >= kMatchTargetCount)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (IsMatchingTarget() || !IsBound() || m_Records->layerCount == 0 || IsInTransition(0))
        return;
    AnimatorStateInfoRecord state;
    if (!GetAnimatorStateInfo(0, kCurrentState, state))
        return;
    float begin, finish;
    MatchTargetWindow(state.m_NormalizedTime, start, end, begin, finish);
    if (state.m_Loop == 0 && begin > end)
        return;
    m_MatchPositionWeight = positionWeight;
    m_MatchRotationWeight = rotationWeight;
    m_MatchStartTime = begin;
    m_MatchedStateHash = state.m_NameID;
    m_MatchPosition = position;
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    m_MatchRotation = length == 0.0f ? Quaternionf::identity() : rotation;
    m_MatchTargetIndex = target;
    m_MatchTargetTime = finish < begin ? finish + 1.0f : finish;
}

void Animator::SetTarget(int target, float normalizedTime)
{
    // A larger index would later pick a goal past the four: nothing is stored.
    if (target >= kMatchTargetCount)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (IsBound() && IsMatchingTarget())
        ErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
    m_MatchTargetIndex = target;
    m_MatchTargetTime = normalizedTime;
}

void Animator::InterruptMatchTarget(bool completeMatch)
{
    // Completing is left to the next evaluation, which puts the part on its target.
    if (completeMatch)
    {
        m_MatchCompleted = true;
        return;
    }
    m_MatchStartTime = -1.0f;
    m_MatchedStateHash = -1;
}

int Animator::GetLayerCount() const { return IsBound() ? static_cast<int>(m_Records->layerCount) : 0; }

const LayerConstant* Animator::CheckedLayer(int layer) const
{
    if (!IsBound())
        return nullptr;
    if (layer < 0 || layer >= GetLayerCount())
    {
        ReportMessageAtLine("Invalid Layer Index", kLogModeError, __LINE__);
        return nullptr;
    }
    const ControllerConstant& constant = *m_Records->constant;
    const LayerConstant* entry = GetLink(constant.m_LayerArray, constant.m_LayerCount, layer);
    return entry != nullptr && entry->m_StateMachineIndex != kNoIndex ? entry : nullptr;
}

bool Animator::ValidateLayerIndex(int layer) const
{
    const LayerConstant* entry = CheckedLayer(layer);
    return entry != nullptr && entry->m_StateMachineIndex < m_Records->constant->m_StateMachineCount;
}

float Animator::GetLayerWeight(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return m_Records->layerWeights[layer];
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (ValidateLayerIndex(layer))
        m_Records->layerWeights[layer] = weight;
}

void Animator::GotoState(int layer, int stateID, float normalizedTime, float transitionDuration)
{
    if (!IsBound())
        return;
    const ControllerConstant& constant = *m_Records->constant;
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        else if ((layer = FindLayerOfState(constant, static_cast<uint32_t>(stateID))) == -1)
            ReportMessageAtLine("Animator.GotoState: State could not be found", kLogModeError, __LINE__);
    }
    const LayerConstant* entry = CheckedLayer(layer);
    if (entry == nullptr)
        return;
    if (entry->m_StateMachineIndex >= constant.m_StateMachineCount)
    {
        ReportMessageAtLine("Animator.GotoState: Cannot find statemachine", kLogModeError, __LINE__);
        return;
    }
    if (entry->m_StateMachineMotionSetIndex != 0)
    {
        ReportMessageAtLine("Calling Animator.GotoState on Synchronize layer", kLogModeError, __LINE__);
        return;
    }
    // No time given (negative infinity): a state already running keeps on, another starts at 0.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        const StateMachineConstant* machine =
            GetLink(constant.m_StateMachineArray, constant.m_StateMachineCount, entry->m_StateMachineIndex);
        const StateConstant* current =
            machine != nullptr ? GetLink(machine->m_StateConstantArray, machine->m_StateConstantCount,
                                         m_Records->memories[entry->m_StateMachineIndex]->m_CurrentStateIndex)
                               : nullptr;
        const uint32_t id = static_cast<uint32_t>(stateID);
        if (current != nullptr && (current->m_FullPathID == id || current->m_PathID == id || current->m_NameID == id))
            return;
        normalizedTime = 0.0f;
    }
    m_Records->memories[entry->m_StateMachineIndex]->m_ActiveGotoState = true;
    GotoStateInfo& request = m_Records->gotoStates[layer];
    request.m_StateID = static_cast<uint32_t>(stateID);
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = 0.0f;
}

namespace
{
const StateMachineConstant* LayerMachine(const AnimatorControllerRecords& r, int layer, uint32_t& machineIndex)
{
    const LayerConstant* entry = GetLink(r.constant->m_LayerArray, r.constant->m_LayerCount, layer);
    machineIndex = entry != nullptr ? entry->m_StateMachineIndex : kNoIndex;
    return GetLink(r.constant->m_StateMachineArray, r.constant->m_StateMachineCount, machineIndex);
}
}

bool Animator::IsInTransition(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    uint32_t m;
    LayerMachine(*m_Records, layer, m);
    return m_Records->memories[m]->m_InTransition;
}

bool Animator::HasState(int layer, int stateID) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    uint32_t m;
    return FindStateIndex(LayerMachine(*m_Records, layer, m), static_cast<uint32_t>(stateID)) >= 0;
}

std::string Animator::GetLayerName(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return std::string();
    const LayerConstant* entry = GetLink(m_Records->constant->m_LayerArray, m_Records->constant->m_LayerCount, layer);
    return m_Records->controller->StringFromID(entry->m_Binding).c_str();
}

int Animator::GetLayerIndex(const std::string& name) const
{
    if (!IsBound())
        return -1;
    const uint32_t id = ComputeCRC32(name.data(), name.size() < 127 ? name.size() : 127);
    for (uint32_t i = 0; i < m_Records->layerCount; ++i)
    {
        const LayerConstant* entry = GetLink(m_Records->constant->m_LayerArray, m_Records->constant->m_LayerCount, i);
        if (entry != nullptr && entry->m_Binding == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool Animator::GetAnimatorStateInfo(int layer, StateInfoKind kind, AnimatorStateInfoRecord& info) const
{
    std::memset(&info, 0, sizeof(info));
    if (!ValidateLayerIndex(layer))
        return false;
    uint32_t m;
    const StateMachineConstant* machine = LayerMachine(*m_Records, layer, m);
    const StateMachineMemory& memory = *m_Records->memories[m];
    if (kind == kNextState && !memory.m_InTransition)
        return false;
    const uint32_t index = kind == kCurrentState ? memory.m_CurrentStateIndex
                           : kind == kNextState  ? memory.m_NextStateIndex
                                                 : memory.m_ExitStateIndex;
    const StateConstant* state = GetLink(machine->m_StateConstantArray, machine->m_StateConstantCount, index);
    if (state == nullptr)
        return false;
    info.m_NameID = static_cast<int32_t>(state->m_NameID);
    info.m_PathID = static_cast<int32_t>(state->m_PathID);
    info.m_FullPathID = static_cast<int32_t>(state->m_FullPathID);
    switch (kind)
    {
    case kCurrentState:
        info.m_NormalizedTime = memory.m_CurrentStatePreviousTime;
        info.m_Length = memory.m_CurrentStateDuration;
        break;
    case kNextState:
        info.m_NormalizedTime = memory.m_NextStatePreviousTime;
        info.m_Length = memory.m_NextStateDuration;
        break;
    case kExitState:
        info.m_NormalizedTime = 1.0f;
        info.m_Length = memory.m_ExitStateDuration;
        break;
    }
    info.m_TagID = static_cast<int32_t>(state->m_TagID);
    info.m_Loop = state->m_Loop ? 1 : 0;
    return true;
}

bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfoRecord& info) const
{
    std::memset(&info, 0, sizeof(info));
    if (!ValidateLayerIndex(layer))
        return false;
    uint32_t m;
    const StateMachineConstant* machine = LayerMachine(*m_Records, layer, m);
    const StateMachineMemory& memory = *m_Records->memories[m];
    if (!memory.m_InTransition)
        return false;
    info.m_NormalizedTime = memory.m_TransitionTime;
    info.m_AnyState = true;
    // A cross-fade a script asked for is no transition of the controller: it
    // has no type either (the memory keeps the last fired transition's).
    if (const TransitionConstant* transition = GetCurrentTransition(machine, &memory))
    {
        info.m_FullPathID = static_cast<int32_t>(transition->m_FullPathID);
        info.m_UserID = static_cast<int32_t>(transition->m_UserID);
        info.m_ID = static_cast<int32_t>(transition->m_ID);
        info.m_AnyState = IsTransitionFromAnyState(&memory);
        info.m_TransitionType = static_cast<int32_t>(memory.m_TransitionType);
    }
    return true;
}

void Animator::GetAnimatorClipInfo(int layer, StateInfoKind kind, dynamic_array<AnimatorClipInfoRecord>& clips) const
{
    clips.clear();
    if (!ValidateLayerIndex(layer))
        return;
    uint32_t m;
    LayerMachine(*m_Records, layer, m);
    const StateMachineMemory& memory = *m_Records->memories[m];
    const StateMachineOutput& output = *m_Records->outputs[m];
    // A transition that completed in the last step has made its destination the
    // current state, but that step's clips of it are still in the next-state output.
    const bool completed = !memory.m_InTransition && output.m_BlendFactor >= 1.0f;
    if (kind == kNextState && !memory.m_InTransition && !completed)
        return;
    const bool entered = kind == kNextState || completed;
    const StateOutput& state = entered ? output.m_NextState : output.m_CurrentState;
    const float blend = entered ? output.m_BlendFactor : 1.0f - output.m_BlendFactor;
    // The layer's own motion set: a synchronized layer plays its motions on the base layer's states.
    const uint32_t motionSet = GetLink(m_Records->constant->m_LayerArray, m_Records->constant->m_LayerCount, layer)->m_StateMachineMotionSetIndex;
    if (state.m_Leaves == nullptr || motionSet >= output.m_MotionSetCount)
        return;
    const MotionSetLeaves* leaves = &state.m_Leaves[motionSet];
    const AnimationClipVector& controllerClips = m_Records->controller->GetAnimationClips();
    for (uint32_t i = 0; i < leaves->m_Count; ++i)
    {
        const int32_t index = leaves->m_ClipIndices[i];
        if (index < 0 || static_cast<size_t>(index) >= controllerClips.size())
            continue;
        AnimationClip* clip = controllerClips[index];
        AnimatorClipInfoRecord info;
        info.m_ClipInstanceID = clip != nullptr ? clip->GetInstanceID() : 0;
        info.m_Weight = leaves->m_Weights[i] * blend;
        clips.push_back(info);
    }
}

std::string Animator::ResolveHash(int hash) const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->StringFromID(static_cast<uint32_t>(hash)).c_str() : std::string();
}

void Animator::Update(float deltaTime)
{
    if (!EnsureBound())
        return;
    Animator* self = this;
    AnimatorManager::UpdateAnimators(&self, 1, deltaTime, true, true, 0.0f);
}

void Animator::Rebind()
{
    Bind();
    if (!IsBound())
        ClearBindings();
}

bool Animator::EnsureBound()
{
    if (!IsBound())
        Bind();
    return IsBound();
}

std::string Animator::GetStats()
{
    if (!EnsureBound())
        return "Not initialized";
    ClipCurveStatistics sum;
    for (uint32_t i = 0; i < m_Records->clipCount; ++i)
        if (const AnimationClip* clip = m_Records->clipObjects[i])
            sum += clip->GetClipCurveStatistics();
    const float total = static_cast<float>(sum.totalCurves);
    auto share = [total](uint32_t count) { return total < 1.0f ? 0.0f : static_cast<float>(count) / total * 100.0f; };
    char text[320];
    std::snprintf(text, sizeof(text),
                  "Clip Count: %d\nCurves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n"
                  "Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n",
                  static_cast<int>(m_Records->clipCount), static_cast<int>(sum.positionCurves),
                  static_cast<int>(sum.rotationCurves), static_cast<int>(sum.scaleCurves),
                  static_cast<int>(sum.muscleCurves), static_cast<int>(sum.genericCurves),
                  static_cast<int>(sum.pptrCurves), static_cast<int>(sum.totalCurves),
                  static_cast<int>(sum.constantCurves), share(sum.constantCurves), static_cast<int>(sum.denseCurves),
                  share(sum.denseCurves), static_cast<int>(sum.streamCurves), share(sum.streamCurves));
    return text;
}

AnimatorParameterView Animator::GetParameterView() const
{
    AnimatorParameterView view;
    if (IsBound())
    {
        view.values = m_Records->constant->m_Values.Get();
        view.live = m_Records->values;
        view.curveControl = m_Records->curveControl;
    }
    view.recorderMode = m_RecorderMode;
    view.speed = m_Speed;
    return view;
}

void Animator::GetParameters(std::vector<AnimatorParameterRecord>& parameters) const
{
    parameters.clear();
    if (!IsBound())
        return;
    const ValueArrayConstant* declared = m_Records->constant->m_Values.Get();
    const ValueArray* defaults = m_Records->constant->m_DefaultValues.Get();
    const uint32_t count = declared != nullptr ? declared->m_Count : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ValueConstant& entry = declared->m_ValueArray[i];
        AnimatorParameterRecord record;
        record.name = m_Records->controller->StringFromID(entry.m_ID).c_str();
        record.type = static_cast<int32_t>(entry.m_Type);
        if (defaults != nullptr)
        {
            if (entry.m_Type == kFloatType && entry.m_Index < defaults->m_FloatCount)
                record.defaultFloat = defaults->m_FloatValues[entry.m_Index];
            else if (entry.m_Type == kIntType && entry.m_Index < defaults->m_IntCount)
                record.defaultInt = defaults->m_IntValues[entry.m_Index];
            else if (entry.m_Type == kBoolType && entry.m_Index < defaults->m_BoolCount)
                record.defaultBool = defaults->m_BoolValues[entry.m_Index] != 0;
        }
        parameters.push_back(record);
    }
}

bool Animator::CheckGoalIndex(int goal) const
{
    // A negative index would reach outside the goals just the same.
    if (goal < 0 || goal > 3)
    {
        ReportMessageAtLine("Invalid Goal Index", kLogModeError, __LINE__);
        return false;
    }
    return true;
}

void RegisterClass_Animator()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Animator, ClassID_Behaviour, "Animator", sizeof(Animator), &AnimatorFactory, false, true);
}

namespace
{
// A controller or avatar the bindings read changed: they go, the next pass binds anew.
void ForwardControllerChange(Object* receiver, int, MessageData&)
{
    if (Animator* animator = ObjectCast<Animator>(receiver))
        animator->OnControllerModified();
}

void ForwardTransformChange(Object* receiver, int, MessageData& data)
{
    if (Animator* animator = ObjectCast<Animator>(receiver))
        animator->OnTransformChanged(data.GetInt());
}

// A renderer added to the object counts for its culling from then on.
void ForwardComponentAdded(Object* receiver, int, MessageData& data)
{
    Animator* animator = ObjectCast<Animator>(receiver);
    const Object* added = data.GetObject();
    if (animator != nullptr && added != nullptr && added->IsDerivedFrom(ClassID_Renderer))
        animator->RefreshCulling();
}
}

void InitializeClass_Animator()
{
    RegisterMessageHandler(ClassID_Animator, kOnDidModifyAnimatorController, &ForwardControllerChange, 0);
    RegisterMessageHandler(ClassID_Animator, kOnDidModifyAvatar, &ForwardControllerChange, 0);
    RegisterMessageHandler(ClassID_Animator, kOnTransformChanged, &ForwardTransformChange, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Animator, kOnDidAddComponent, &ForwardComponentAdded, ClassID_Component);
}

namespace
{
// A goal's rotation is kept in the solver's frame and shown to scripts in the bone's.
const float4 kGoalRotationOffsets[4] = {
    float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f),
    float4(0.70710677f, 0.0f, 0.70710677f, 0.0f), float4(0.0f, 0.70710677f, 0.0f, 0.70710677f)};

Vector3f ToVector3(const float4& v) { return Vector3f(v.x, v.y, v.z); }
float4 FromVector3(const Vector3f& v) { return float4(v.x, v.y, v.z, 0.0f); }
Quaternionf ToQuaternion(const float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
float4 FromQuaternion(const Quaternionf& q) { return float4(q.x, q.y, q.z, q.w); }
}

HumanPose* Animator::ScriptPose(bool inIKPass) const
{
    if (!IsHuman() || (inIKPass && !CheckIfInIKPass()))
        return nullptr;
    return m_Records->human->output->m_HumanPoseOutput;
}

Vector3f Animator::GetIKPosition(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? ToVector3(pose->m_GoalArray[goal].m_X.t) : Vector3f::zero;
}

void Animator::SetIKPosition(int goal, const Vector3f& position)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_X.t = FromVector3(position);
}

Quaternionf Animator::GetIKRotation(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    if (pose == nullptr)
        return Quaternionf::identity();
    return ToQuaternion(QuatNormalize(QuatMul(pose->m_GoalArray[goal].m_X.q, kGoalRotationOffsets[goal])));
}

void Animator::SetIKRotation(int goal, const Quaternionf& rotation)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_X.q =
            QuatNormalize(QuatMul(FromQuaternion(rotation), QuatConj(kGoalRotationOffsets[goal])));
}

float Animator::GetIKPositionWeight(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightT : 0.0f;
}

void Animator::SetIKPositionWeight(int goal, float weight)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_WeightT = weight;
}

float Animator::GetIKRotationWeight(int goal) const
{
    const HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightR : 0.0f;
}

void Animator::SetIKRotationWeight(int goal, float weight)
{
    if (HumanPose* pose = CheckGoalIndex(goal) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[goal].m_WeightR = weight;
}

Vector3f Animator::GetIKHintPosition(int hint) const
{
    const HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? ToVector3(pose->m_GoalArray[hint].m_HintT) : Vector3f::zero;
}

void Animator::SetIKHintPosition(int hint, const Vector3f& position)
{
    if (HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[hint].m_HintT = FromVector3(position);
}

float Animator::GetIKHintPositionWeight(int hint) const
{
    const HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr;
    return pose != nullptr ? pose->m_GoalArray[hint].m_HintWeightT : 0.0f;
}

void Animator::SetIKHintPositionWeight(int hint, float weight)
{
    if (HumanPose* pose = CheckGoalIndex(hint) ? ScriptPose(true) : nullptr)
        pose->m_GoalArray[hint].m_HintWeightT = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (HumanPose* pose = ScriptPose(true))
        pose->m_LookAtPosition = FromVector3(position);
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    if (HumanPose* pose = ScriptPose(true))
        pose->m_LookAtWeight = float4(clampWeight, weight * bodyWeight, weight * headWeight, weight * eyesWeight);
}

Vector3f Animator::GetBodyPosition() const
{
    const HumanPose* pose = ScriptPose(false);
    return pose != nullptr ? ToVector3(pose->m_RootX.t) : Vector3f::zero;
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (HumanPose* pose = ScriptPose(false))
        pose->m_RootX.t = FromVector3(position);
}

Quaternionf Animator::GetBodyRotation() const
{
    const HumanPose* pose = ScriptPose(false);
    return pose != nullptr ? ToQuaternion(QuatNormalize(pose->m_RootX.q)) : Quaternionf::identity();
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (HumanPose* pose = ScriptPose(false))
        pose->m_RootX.q = FromQuaternion(rotation);
}

float Animator::GetFeetPivotActive() const { return IsBound() ? m_Records->feetPivotActive : 0.0f; }

void Animator::SetFeetPivotActive(float value)
{
    if (IsBound())
        m_Records->feetPivotActive = value;
}

bool Animator::GetStabilizeFeet() const { return IsBound() && m_Records->stabilizeFeet; }

void Animator::SetStabilizeFeet(bool value)
{
    if (IsBound())
        m_Records->stabilizeFeet = value;
}

bool Animator::GetLayersAffectMassCenter() const { return IsBound() && m_Records->layersAffectMassCenter; }

void Animator::SetLayersAffectMassCenter(bool value)
{
    if (IsBound())
        m_Records->layersAffectMassCenter = value;
}

float Animator::GetPivotWeight() const
{
    if (!IsBound())
        return 0.0f;
    // Only a human's feet move the pivot from the middle.
    return m_Records->human != nullptr ? m_Records->human->memory->m_PivotWeight : 0.5f;
}

float Animator::GetGravityWeight() const { return IsBound() ? m_Records->rootMotion.m_GravityWeight : 0.0f; }

float Animator::GetFeetBottomHeight(bool left) const
{
    const Avatar* avatar = GetAvatar();
    return HasHumanAvatar() ? GetFootHeight(avatar->GetAsset()->m_Human.Get(), left) : 0.0f;
}

Vector3f Animator::GetRootPosition() const { return IsBound() ? m_RootPosition : Vector3f::zero; }

void Animator::SetRootPosition(const Vector3f& position)
{
    if (IsBound())
        m_RootPosition = position;
}

Quaternionf Animator::GetRootRotation() const
{
    return IsBound() ? NormalizeSafe(m_RootRotation) : Quaternionf::identity();
}

void Animator::SetRootRotation(const Quaternionf& rotation)
{
    if (IsBound())
        m_RootRotation = rotation;
}

Transform* Animator::GetBoneTransform(int humanBone) const
{
    if (!IsHuman())
        return nullptr;
    const AnimatorHumanRig& rig = *m_Records->human;
    const int32_t humanNode = GetAvatar()->GetHumanBoneNode(humanBone);
    if (humanNode < 0 || static_cast<uint32_t>(humanNode) >= rig.avatar->m_HumanSkeletonIndexCount)
        return nullptr;
    const int32_t node = rig.avatar->m_HumanSkeletonIndexArray[humanNode];
    return node >= 0 && static_cast<uint32_t>(node) < rig.nodeCount ? rig.nodes[node] : nullptr;
}

bool Animator::IsBoneTransform(const Transform* transform) const
{
    const Avatar* avatar = GetAvatar();
    if (!IsBound() || transform == nullptr || avatar == nullptr || !avatar->IsValid() ||
        avatar->GetAsset()->m_AvatarSkeleton.IsNull())
        return false;
    if (m_Records->human != nullptr)
        return std::find(m_Records->human->nodes, m_Records->human->nodes + m_Records->human->nodeCount, transform) !=
               m_Records->human->nodes + m_Records->human->nodeCount;
    // Optimised away, the bones left are the exposed ones, no longer at their nodes' paths.
    if (m_Records->skeleton != nullptr && m_Records->skeleton->exposed != nullptr)
    {
        const ExposedTransforms& exposed = *m_Records->skeleton->exposed;
        for (uint32_t i = 0; i < exposed.count; ++i)
            if (exposed.instanceIDs[i] == transform->GetInstanceID() && exposed.nodes[i] != -1)
                return true;
        return false;
    }
    Transform* root = GetAvatarRoot();
    const trovel::Skeleton& skeleton = *avatar->GetAsset()->m_AvatarSkeleton;
    std::vector<Transform*> nodes(skeleton.m_Count + 1, nullptr);
    if (root != nullptr)
        FindAvatarNodeTransforms(skeleton, *root, nodes.data());
    return std::find(nodes.begin(), nodes.end(), transform) != nodes.end();
}

Quaternionf Animator::GetTargetRotation() const
{
    // A goal's target is shown in the bone's frame, as its IK rotation is.
    if (IsBound() && m_MatchTargetIndex >= 2 && m_MatchTargetIndex < kMatchTargetCount)
        return m_TargetRotation * ToQuaternion(QuatNormalize(kGoalRotationOffsets[m_MatchTargetIndex - 2]));
    return m_TargetRotation;
}

bool Animator::IsMatchedStatePlaying() const
{
    AnimatorStateInfoRecord state;
    if (IsInTransition(0) || !GetAnimatorStateInfo(0, kCurrentState, state))
        return false;
    return state.m_NameID == m_MatchedStateHash || state.m_PathID == m_MatchedStateHash ||
           state.m_FullPathID == m_MatchedStateHash;
}

void Animator::StepTargetMatch()
{
    if (IsMatchingTarget() && !IsMatchedStatePlaying())
        m_MatchCompleted = true;
    if (!IsMatchingTarget())
    {
        m_MatchCompleted = false;
        return;
    }
    if (!IsHuman())
    {
        // Nothing to steer: a completed match ends instead of blocking the next one.
        if (m_MatchCompleted)
            InterruptMatchTarget(false);
        m_MatchCompleted = false;
        return;
    }
    AnimatorControllerRecords& r = *m_Records;
    float time = 0.0f, duration = 1.0f;
    const LayerConstant* layer = GetLink(r.constant->m_LayerArray, r.constant->m_LayerCount, 0);
    if (layer != nullptr && layer->m_StateMachineIndex < r.machineCount)
    {
        time = r.memories[layer->m_StateMachineIndex]->m_CurrentStatePreviousTime;
        duration = r.memories[layer->m_StateMachineIndex]->m_CurrentStateDuration;
    }
    if (time < m_MatchStartTime)
    {
        m_MatchCompleted = false;
        return;
    }
    // The step's share of what is left of the window.
    const float remaining = std::max(m_MatchTargetTime - time, 0.0f);
    float share = 1.0f;
    if (!m_MatchCompleted && remaining > 0.0f)
        share = duration > 0.0f ? Clamp01((r.stepDeltaTime / duration) / remaining) : 1.0f;

    // The matched part after the step, seen from the avatar root as the step leaves it.
    const HumanPose& pose = *r.human->output->m_HumanPoseOutput;
    const int target = m_MatchTargetIndex;
    xform part = r.rootMotion.m_TargetX;
    if (m_MatchCompleted)
        part = target <= 0 ? xform() : target == 1 ? pose.m_RootX : pose.m_GoalArray[std::min(target, 5) - 2].m_X;
    if (target >= 2)
        part.q = QuatMul(part.q, kGoalRotationOffsets[std::min(target, 5) - 2]);
    // The human's proportions and the object's own scale give the world's units.
    const float4 toWorld = float4(m_RootScale.x, m_RootScale.y, m_RootScale.z, 1.0f) * r.human->avatar->m_Human->m_Scale;
    part.t = part.t * toWorld;
    part.t.w = 0.0f;

    RootMotionRecord& motion = r.rootMotion;
    // A step without time carries no motion to correct.
    if (motion.m_DeltaTime != 0.0f && toWorld.x != 0.0f && toWorld.y != 0.0f && toWorld.z != 0.0f && toWorld.w > 0.0f)
    {
        // The step in the avatar root's frame, in the world's units.
        xform step;
        GetDeltaX(step, motion);
        step.t = step.t * toWorld;
        const xform predicted = XformMul(step, part);
        const float4 rootQ = FromQuaternion(NormalizeSafe(m_RootRotation));
        const float4 wantedT = QuatRotate(QuatConj(rootQ), FromVector3(m_MatchPosition - m_RootPosition));
        const float4 wantedQ = QuatMul(QuatConj(rootQ), FromQuaternion(NormalizeSafe(m_MatchRotation)));
        // The root turns about the up axis only, so the character stays upright.
        const float4 error = QuatMul(wantedQ, QuatConj(predicted.q));
        const float4 yaw = float4(0.0f, error.y, 0.0f, error.w);
        if (Dot4(yaw, yaw) > 1e-12f)
        {
            const float4 turn = QuatWeight(QuatNormalize(error.w < 0.0f ? -yaw : yaw), share * m_MatchRotationWeight);
            step.q = QuatNormalize(QuatMul(turn, step.q));
        }
        const float4 reached = XformMul(step, part).t;
        // Each world axis moves by its own weight.
        const float4 miss = QuatRotate(rootQ, wantedT - reached);
        const Vector3f& weight = m_MatchPositionWeight;
        const float4 move = float4(miss.x * weight.x, miss.y * weight.y, miss.z * weight.z, 0.0f) * share;
        step.t = step.t + QuatRotate(QuatConj(rootQ), move);
        step.t = step.t / toWorld;
        step.t.w = 0.0f;
        SetVelocitiesFromDeltaX(motion, step);
    }
    m_MatchCompleted = false;
    if (share >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchedStateHash = -1;
        m_MatchTargetIndex = -1;
    }
}

const trovel::SkeletonPose* Animator::GetGlobalSkeletonPose(trovel::SkeletonPose** temporary) const
{
    if (temporary != nullptr)
        *temporary = nullptr;
    if (!IsBound())
        return nullptr;
    const AvatarConstant* avatar = nullptr;
    if (m_Records->human != nullptr && !m_Records->human->hierarchy)
    {
        if (m_Records->human->memory->m_SkeletonPoseOutputReady)
            return m_Records->human->globalPose;
        avatar = m_Records->human->avatar;
    }
    else if (m_Records->skeleton != nullptr)
    {
        if (m_Records->skeleton->poseReady)
            return m_Records->skeleton->globalPose;
        avatar = m_Records->skeleton->avatar;
    }
    if (avatar == nullptr || temporary == nullptr)
        return nullptr;
    // Before this frame's pose exists: the avatar's own, standing where the root is.
    SkeletonPose* pose = SkeletonPoseCreate(avatar->m_AvatarSkeleton.Get(), RecordAllocator());
    DefaultGlobalPose(*avatar, AvatarX(), *pose);
    *temporary = pose;
    return pose;
}

void Animator::ReleaseGlobalSkeletonPose(trovel::SkeletonPose* temporary)
{
    SkeletonPoseDestroy(temporary, RecordAllocator());
}
