/*
 * Binds an animator controller to a scene object and keeps the state the animation passes work on.
 * Bind gathers the controller, the avatar and the transform, and CreateRecords builds one set of
 * records from them in its own arena; ClearBindings releases it. A change of controller, avatar or
 * hierarchy drops the records, and they are made again at once or by the next EnsureBound.
 * Evaluation runs through AnimatorManager::UpdateAnimators, for which PrepareInput sets the step
 * time. The evaluation fence is waited for before records or poses change, since a skinning job
 * may still read them.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorControllerRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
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
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// The stored root-motion and hierarchy switches carry this node flag.
const uint32_t kAnimatorBoolMetaFlag = 0x800000;

// Leaves per state a step may report (one clip per plain state).
const uint32_t kLeafCapacity = 4;

// An Animator's behaviour copies are neither saved nor shown.
const int kBehaviourCopyHideFlags = 61;

bool IsSharedBehaviour(Object& behaviour)
{
    // Without an installed query a behaviour counts as shared. MakeBehaviourCopies then copies
    // nothing and ClearBindings destroys nothing, so both sides agree on who owns the object.
    BehaviourSharedQuery shared = GetBehaviourSharedQuery();
    return shared == nullptr || shared(behaviour);
}

Object* AnimatorFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Animator>(label); }
}

namespace AnimatorInternal
{
trovel::memory::TrovelAllocator& RecordAllocator()
{
    static trovel::memory::TrovelAllocator allocator(kMemAnimation);
    return allocator;
}
}

using namespace trovel;

namespace
{
void DestroyRecords(AnimatorControllerRecords* records)
{
    // Each piece is returned to the arena it was made from. The reference points at the records'
    // arena, so the records themselves are deleted last.
    memory::Allocator& alloc = records->arena;
    DestroyAnimatorEvaluation(records->evaluation, alloc);
    DestroyAnimatorHumanRig(records->human, alloc);
    DestroyAnimatorSkeletonRig(records->skeleton, alloc);
    DestroyGenericBindings(records->bindings, alloc);
    // The objects of each machine go before the arrays that hold their pointers; freeing the
    // arrays first would lose the way to them.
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
    // A layer whose index leads to no machine skips the loop and answers false. One state that
    // does not write defaults is enough for true, even if ten others do.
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
    // Without a root-motion bone, a chain, a skeleton or bound values there is nothing to find,
    // and the evaluation keeps no root-motion bone.
    const uint32_t count = avatar.m_RootMotionSkeletonIndexCount;
    if (avatar.m_RootMotionBoneIndex < 0 || count == 0 || avatar.m_AvatarSkeleton.IsNull() || set.dynamicValues == nullptr)
        return;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    std::vector<Transform*> nodes(skeleton.m_Count + 1, nullptr);
    FindAvatarNodeTransforms(skeleton, avatarRoot, nodes.data());
    // Starts with nothing animated. Node k owns the entries 3k, 3k+1 and 3k+2, so the third node
    // (k = 2) uses 6, 7 and 8.
    std::vector<int32_t> indices(3 * count, -1);
    const ValueConstant* values = set.dynamicValues->m_ValueArray.Get();
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t node = avatar.m_RootMotionSkeletonIndexArray[k];
        // The index is checked against the skeleton before it is used, and a node with no
        // transform in the scene keeps its three -1 entries.
        const Transform* transform = node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count ? nodes[node] : nullptr;
        if (transform == nullptr)
            continue;
        // The set binds transforms by their path below the Animator.
        const EngineString path = transform == &animatorRoot ? EngineString() : transform->GetPathFrom(&animatorRoot);
        // Must hash the same text the animation set hashed, the path relative to the Animator; the
        // Animator's own transform has the empty path.
        const uint32_t hash = ComputeCRC32(path.c_str(), path.size());
        // Runs through all values without stopping at a match, since one transform can have
        // separate position, rotation and scale values under the same hash.
        for (uint32_t v = 0; v < set.dynamicValues->m_Count; ++v)
        {
            if (values[v].m_ID != hash)
                continue;
            const int part = values[v].m_Type == kPositionType ? 0 : values[v].m_Type == kQuaternionType ? 1
                             : values[v].m_Type == kScaleType ? 2 : -1;
            // For k = 2 and a rotation value at index 7, entry 3 * 2 + 1 = 7 of the array receives
            // 7. Values of other types give part -1 and are passed over.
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
        // Node 0, the skeleton root, is left out and stays at -1, as do indices outside the
        // skeleton. For k = 1 and node 4, the rig's entries 12 to 14 are copied to entries 3 to 5.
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
    // Entry 0 stays 0: the loop below starts at node 1, and the avatar root has a transform of its
    // own.
    std::vector<uint32_t> ids(skeleton.m_Count, 0);
    const std::map<uint32_t, EngineString>& table = avatar.GetTOS();
    const std::map<uint32_t, EngineString>::const_iterator rootEntry = table.find(skeleton.m_ID[0]);
    // Node paths may start above the avatar root, at its own name.
    const std::string rootPath = rootEntry != table.end() ? rootEntry->second.c_str() : "";
    // The slash is part of the text to strip, so a root named "Rig" does not match a node path
    // that begins with "Rig2/".
    const std::string strip = rootPath.empty() ? "" : rootPath + "/";
    // Puts the avatar root's own path in front when it lies below the Animator, because the curves
    // are named from the Animator down.
    const std::string prefix = &avatarRoot == &animatorRoot ? "" : std::string(avatarRoot.GetPathFrom(&animatorRoot).c_str()) + "/";
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const std::map<uint32_t, EngineString>::const_iterator entry = table.find(skeleton.m_ID[i]);
        const std::string path = entry != table.end() ? entry->second.c_str() : "";
        // A node without a table entry, or one whose path does not start at the avatar root's,
        // keeps 0.
        if (path.empty() || path.compare(0, strip.size(), strip) != 0)
            continue;
        // With root path "Rig", node path "Rig/Hips/Spine" and an avatar root at "Body", the strip
        // leaves "Hips/Spine" and the hash is taken of "Body/Hips/Spine".
        const std::string below = prefix + path.substr(strip.size());
        ids[i] = ComputeCRC32(below.data(), below.size());
    }
    return ids;
}

AnimatorControllerRecords* CreateRecords(RuntimeAnimatorController& controller, const ControllerConstant& constant,
                                         Transform* root, const AvatarConstant* avatar, Transform* avatarRoot,
                                         bool hierarchy, const uint32_t* nodePaths, bool allowConstantOptimization)
{
    // Builds in two halves. The first needs the controller constant alone: parameters, layers,
    // state machines and clips. The second needs the animation set and the root transform, so
    // without them the bindings, rigs and evaluation stay unset, and code that uses those has to
    // check for null.
    AnimatorControllerRecords* records = new AnimatorControllerRecords();
    memory::Allocator& alloc = records->arena;
    records->constant = &constant;
    records->controller = &controller;
    const ValueArrayConstant* declared = constant.m_Values.Get();
    records->values = CreateValueArray(declared, alloc);
    // The live parameters start from the controller's defaults; from then on they change apart
    // from the constant, which other Animators can share.
    if (records->values != nullptr && !constant.m_DefaultValues.IsNull())
        ValueArrayCopy(constant.m_DefaultValues.Get(), records->values);
    const uint32_t valueCount = declared != nullptr ? declared->m_Count : 0;
    // -1 means no curve drives the parameter. The last step of this function overwrites the
    // entries the animation set maps.
    records->curveControl = alloc.ConstructArray<int32_t>(valueCount);
    for (uint32_t i = 0; i < valueCount; ++i)
        records->curveControl[i] = -1;
    const uint32_t boolCount = records->values != nullptr ? records->values->m_BoolCount : 0;
    // One entry more than there are bools, so the array is not empty for a controller without any.
    // Every workspace gets this same mask.
    records->triggerResetMask = alloc.ConstructArray<bool>(boolCount + 1);
    std::memset(records->triggerResetMask, 0, boolCount + 1);

    records->layerCount = constant.m_LayerCount;
    records->layerWeights = alloc.ConstructArray<float>(constant.m_LayerCount);
    records->gotoStates = alloc.ConstructArray<GotoStateInfo>(constant.m_LayerCount);
    // Layer 0 gets weight 1 whatever its stored default; another layer takes its default, or 0
    // when the constant has no such layer. With defaults 0, 0.5 and 1 the weights are 1, 0.5 and
    // 1.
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
        // At least one motion set, even for a machine that is null, so the weight array has a
        // first entry to read.
        const uint32_t motionSets = machine != nullptr && machine->m_MotionSetCount > 0 ? machine->m_MotionSetCount : 1;
        records->timingWeights[i] = alloc.ConstructArray<float>(motionSets);
        // The first set starts with the full timing weight: three sets give 1, 0, 0.
        for (uint32_t s = 0; s < motionSets; ++s)
            records->timingWeights[i][s] = s == 0 ? 1.0f : 0.0f;
    }

    // The clips' muscle constants in the controller's order; blend trees and
    // exit times take their lengths from them.
    const AnimationClipVector& clips = controller.GetAnimationClips();
    records->clipCount = static_cast<uint32_t>(clips.size());
    // One slot more than the clips, so a controller without clips still gets a real array. Null
    // clips keep their place, because clip indices refer to the controller's order.
    records->clips = alloc.ConstructArray<const ClipMuscleConstant*>(clips.size() + 1);
    records->clipObjects = alloc.ConstructArray<AnimationClip*>(clips.size() + 1);
    records->clipHasEvents = alloc.ConstructArray<bool>(clips.size() + 1);
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AnimationClip* clip = clips[i];
        records->clipObjects[i] = clip;
        records->clips[i] = clip != nullptr ? clip->GetRuntimeMuscleClip() : nullptr;
        // Set when a clip exists but has no runtime muscle constant. A null clip does not count.
        records->hasCurveOnlyClips |= clip != nullptr && records->clips[i] == nullptr;
        records->clipHasEvents[i] = clip != nullptr && clip->HasEvents();
        records->anyClipHasEvents |= records->clipHasEvents[i];
    }
    records->multiThreadedStateMachine = controller.GetMultiThreadedStateMachine();

    // The scene side: the animation set bound below the Animator's transform.
    const AnimationSetBindings* set = controller.GetAnimationSet();
    // A controller without an animation set still gets working state machines and parameters, but
    // nothing is written to the scene.
    if (set != nullptr && root != nullptr)
    {
        // A human avatar gets a human rig with or without a hierarchy. A generic one gets a
        // skeleton rig just when the hierarchy is optimised away; otherwise its curves bind to
        // transforms directly.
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
            // Index 0 is the avatar root. Nodes that are not exposed stay null, and the skeleton
            // alone carries their pose. The extra entry keeps the vector non-empty.
            std::vector<Transform*> nodeTransforms(nodeCount + 1, nullptr);
            nodeTransforms[0] = avatarRoot;
            FindExposedTransforms(*avatar, *avatarRoot, nodeTransforms.data());
            records->bindings =
                CreateGenericBindingsOptimized(*set, *root, nodePaths, nodeTransforms.data(), nodeCount, alloc);
        }
        else
            records->bindings = CreateGenericBindings(*set, *root, allowConstantOptimization, alloc);
        // Being stripped means one of the two rigs exists, so when the skeleton rig is null the
        // human rig can be read without a check.
        if (stripped && records->bindings != nullptr && records->bindings->defaultValues != nullptr)
            SetNodeDefaultValues(*avatar,
                                 records->skeleton != nullptr ? records->skeleton->nodeValueIndices
                                                              : records->human->nodeValueIndices,
                                 *records->bindings->defaultValues);
        // The evaluation is sized from the bound default values, so without bindings there is
        // none. The steps below test for that.
        if (records->bindings != nullptr && records->bindings->defaultValues != nullptr)
            records->evaluation = CreateAnimatorEvaluation(
                *set, *records->bindings->defaultValues, constant.m_LayerCount, kLeafCapacity,
                records->human != nullptr ? avatar->m_Human.Get() : nullptr, alloc);
        // Tells the evaluation, layer by layer, whether a state plays without writing defaults, so
        // it can be treated as keeping its earlier result.
        for (uint32_t i = 0; i < constant.m_LayerCount && records->evaluation != nullptr; ++i)
            SetLayerKeepsResult(*records->evaluation, i, LayerKeepsResult(constant, i));
        // An optimised generic avatar finds its root-motion values through the skeleton rig, one
        // with a hierarchy through the transforms. A human takes neither path.
        if (records->evaluation != nullptr && records->skeleton != nullptr)
            BindOptimizedRootMotionBone(*records->evaluation, *records->skeleton, alloc);
        else if (records->evaluation != nullptr && records->human == nullptr && avatar != nullptr && avatarRoot != nullptr)
            BindRootMotionBone(*records->evaluation, *set, *avatar, *root, *avatarRoot, alloc);
        // The smaller count bounds the copy. With 5 parameters and 3 mapped by the set, entries 0
        // to 2 are filled and 3 and 4 keep -1.
        const uint32_t mapped = set->parameterCount < valueCount ? set->parameterCount : valueCount;
        for (uint32_t i = 0; i < mapped && set->parameterToValue != nullptr; ++i)
            records->curveControl[i] = set->parameterToValue[i];
    }
    return records;
}
}

namespace AnimatorInternal
{
// The layer index of the first non-synchronized layer whose state machine
// holds the state; -1 for none.
int FindLayerOfState(const ControllerConstant& constant, uint32_t stateID)
{
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = GetLink(constant.m_LayerArray, constant.m_LayerCount, i);
        // A nonzero motion set index marks a layer that follows another layer's machine. It is
        // skipped, so the answer is the layer that owns the machine: if layer 2 follows layer 0, a
        // state of theirs gives 0.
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

// List indices of -1 mean the Animator is in neither manager list, and a null records pointer
// means nothing is bound. Both are what registration and binding test first.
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
      m_Playback(&AnimatorInternal::ReleaseRecordedFrame), m_ControllerNode(this), m_AvatarNode(this), m_CullingRenderers(kMemAnimation)
{
}

Animator::~Animator()
{
    // Waits for a job that may still read the pose before the records under it are freed.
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
    // Needs the main thread too: it can destroy behaviour copies and sends the release event. It
    // runs before the base class cleans up.
    ClearBindings();
    Behaviour::MainThreadCleanup();
}

namespace
{
template<class TransferFunction>
bool IsGuidedAnimatorRead(const TransferFunction&) { return false; }
// This plain overload wins over the template for a TypeTreeReader, so the upgrade in Transfer runs
// for that reader and for no other transfer.
bool IsGuidedAnimatorRead(const TypeTreeReader&) { return true; }
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    // The version written with the data. The branch for version 2 and below depends on it, so a
    // change of layout needs a new number and a branch of its own.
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
        // Starts as false, so data that lacks the old flag ends up with the normal update mode.
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
    }
    // Alignment follows each run of bool switches. The calls are part of the stored layout, so
    // moving one changes where the next field is read.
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
    // The manager exists only between the module's start and cleanup; outside that time
    // registering does nothing.
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

// Tests the stored ID rather than the object, so a reference to a controller that is not loaded
// yet still counts as having one.
bool Animator::HasController() const { return m_Controller.GetInstanceID() != 0; }

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return m_Controller; }

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Compares by instance ID, with null as 0. Assigning the same controller again keeps the
    // records and so the playing state.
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
    // Taken out first and added again if still active, so the Animator moves to the list its
    // current update mode asks for.
    RemoveFromManager();
    if (IsAddedToManager())
        AddToManager();
}

void Animator::UpdateManagerRegistration()
{
    // Acts just on a difference between wanted and listed. An Animator that is already listed
    // keeps its position.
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
    // Joins the controller's and the avatar's user lists, through which changes to them reach
    // OnControllerModified. With no object the node is cleared, so it does not stay in the former
    // object's list.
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
    // The root values matter while records exist; Bind reads the whole pose afresh, so changes
    // made before it can be ignored. The mask limits the work to the parts that moved.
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
    // The rigs and bindings differ between the two forms, so the records are dropped here and
    // built in the new form by the next EnsureBound.
    ClearBindings();
}

Transform* Animator::GetAvatarRoot() const
{
    Orvix::GameObject* go = GetGameObjectPtr();
    Transform* own = go != nullptr ? go->GetTransformComponent() : nullptr;
    const Avatar* avatar = GetAvatar();
    // Without a valid avatar that has a skeleton, the Animator's own transform is the root. The
    // same fallback applies when the search finds none, so the result is null only without an own
    // transform.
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
    // Removes with the same function and user data that RefreshCulling added. A listener left
    // behind would call into this Animator after its list has forgotten the renderer.
    for (Renderer* renderer : m_CullingRenderers)
        GetEventManager().RemoveEvent(renderer, &Animator::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animator::RefreshCulling()
{
    // Drops the old listeners first, so a renderer found again is not listened to twice.
    ClearCullingRenderers();
    // With no culling no renderer is watched, and the Animator counts as visible.
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        m_Visible = true;
        return;
    }
    if (Transform* transform = GetTransformPtr())
        CollectCullingRenderers(*transform, m_CullingRenderers);
    for (Renderer* renderer : m_CullingRenderers)
        if (!GetEventManager().AddEvent(renderer, &Animator::OnRendererEvent, this))
            ErrorString("Animator could not listen to a culling renderer: out of event memory");
    // Read from the renderers now, since the events report later changes and not the present
    // state. A renderer whose listener failed stays in the list and still counts here.
    m_Visible = AnyRendererVisible(m_CullingRenderers);
}

void Animator::OnRendererEvent(void* userData, Object* object, int eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // Taken out before visibility is worked out again, so the destroyed renderer is not asked.
    if (eventKind == kEventObjectDestroyed)
        RemoveCullingRenderer(animator.m_CullingRenderers, object);
    if (eventKind != kEventBecameVisible && eventKind != kEventBecameInvisible && eventKind != kEventObjectDestroyed)
        return;
    const bool wasVisible = animator.m_Visible;
    // One visible renderer is enough. With two of them, one leaving view keeps the Animator
    // visible until the other has gone as well.
    animator.m_Visible = eventKind == kEventBecameVisible || AnyRendererVisible(animator.m_CullingRenderers);
    // Goes on only when the Animator turns from hidden to visible and stands in one of the
    // manager's lists.
    if (wasVisible || !animator.m_Visible || (animator.GetListIndex(false) < 0 && animator.GetListIndex(true) < 0))
        return;
    // Seen again while time runs: catch up at once, so the frame shows it posed.
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (dt == 0.0f || !animator.EnsureBound())
        return;
    Animator* self = &animator;
    // Under complete culling nothing was evaluated while hidden, so this pass must evaluate. In
    // the other modes it does so only if the first evaluation is still due.
    const bool evaluate = animator.m_CullingMode == kCullCompletely || animator.m_Records->firstEvaluation;
    if (evaluate)
        animator.m_Records->firstEvaluation = true;
    AnimatorManager::UpdateAnimators(&self, 1, dt, evaluate, true, 0.0f);
}

bool Animator::IsCulledCompletely() const
{
    // An Animator that is bound but has not had its first evaluation is not culled, even out of
    // sight, so its objects get a pose once.
    return m_CullingMode == kCullCompletely && !m_Visible && !(IsBound() && m_Records->firstEvaluation);
}

void Animator::EndFirstEvaluation(float deltaTime)
{
    // A pass with zero time does not count as the first evaluation, so the exemption from culling
    // lasts until time has moved.
    if (IsBound() && deltaTime != 0.0f)
        m_Records->firstEvaluation = false;
}

void Animator::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // A mode changed since the Animator was listed (a load over it) must not keep it in the old list.
    if (GetListIndex(m_UpdateMode == kUpdateAnimatePhysics) == -1)
        RemoveFromManager();
    // The removal above comes first: once out of the wrong list the Animator counts as unlisted,
    // and UpdateManagerRegistration puts it in the right one.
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
    // User lists and culling are set up even for an inactive object. The return below then comes
    // before ClearBindings and leaves the records as they are.
    RegisterAsControllerUser();
    RefreshCulling();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    ClearBindings();
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return;
    // Past this point the old records are gone. A missing controller or constant therefore leaves
    // the Animator unbound, and EnsureBound answers false.
    const ControllerConstant* constant = controller->GetControllerConstant();
    if (constant == nullptr)
        return;
    const Avatar* avatar = m_Avatar;
    // Human avatars, root-motion bones and optimised hierarchies bind through the avatar's skeleton.
    const bool optimized = !m_HasTransformHierarchy && avatar != nullptr && avatar->IsValid() &&
                           !avatar->GetAsset()->m_AvatarSkeleton.IsNull();
    // A plain generic avatar with its hierarchy and no root-motion bone gives null here; the
    // curves then bind by path alone.
    const AvatarConstant* rig =
        avatar != nullptr && (avatar->IsHuman() || avatar->HasRootMotionBone() || optimized) ? avatar->GetAsset() : nullptr;
    Transform* avatarRoot = rig != nullptr ? GetAvatarRoot() : nullptr;
    std::vector<uint32_t> nodePaths;
    // Hashed paths are needed just when nodes have no transforms. Otherwise the vector stays empty
    // and null is passed.
    if (avatarRoot != nullptr && optimized)
        nodePaths = NodeCurvePaths(*avatar, *GetTransformPtr(), *avatarRoot);
    m_Records = CreateRecords(*controller, *constant, GetTransformPtr(), rig, avatarRoot, m_HasTransformHierarchy,
                              nodePaths.empty() ? nullptr : nodePaths.data(), m_AllowConstantClipSamplingOptimization);
    // Counts up when records are made and when they are released, so a holder of an older number
    // can tell that its data is out of date.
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
    // Holds the controller's own behaviours at first. The pending flag records that, so
    // ClearBindings does not destroy them before MakeBehaviourCopies has put copies in their
    // place.
    for (size_t i = 0; i < behaviours.size(); ++i)
        m_Behaviours[i] = behaviours[i].GetInstanceID();
    m_BehaviourCopiesPending = !m_Behaviours.empty();
}

void Animator::MakeBehaviourCopies()
{
    // Runs once for each binding, and not in Bind: copying is put off until the behaviours are
    // needed.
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
        // A shared behaviour keeps its original ID in the list, so the Animators that use it reach
        // the same object.
        if (IsSharedBehaviour(*behaviour))
            continue;
        Object* copy = InstantiateObject(behaviour);
        // A failed copy, or one that is not a MonoBehaviour, leaves 0 in the slot. The other
        // entries keep the positions they have in the controller's list.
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
        // Asks the same question as MakeBehaviourCopies, so just the copies are destroyed. An ID
        // whose object has already gone gives null and is skipped.
        Object* behaviour = Object::IDToPointer(m_Behaviours[i]);
        if (behaviour != nullptr && !IsSharedBehaviour(*behaviour))
            DestroySingleObject(behaviour);
    }
    m_Behaviours.clear();
    m_BehaviourCopiesPending = false;
    // Without records there is nothing to release, and neither the generation nor the event
    // changes anything for others.
    if (m_Records == nullptr)
        return;
    DestroyRecords(m_Records);
    // Set to null before the event is sent, so a listener that asks this Animator for its data
    // does not reach freed memory.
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
    PrefetchBytes(m_Records, reinterpret_cast<const char*>(&m_Records->rootMotion) - reinterpret_cast<const char*>(m_Records));
}

void Animator::PrefetchForWrite(int stage) const
{
    const AnimatorControllerRecords* r = m_Records;
    if (r == nullptr || r->bindings == nullptr || r->evaluation == nullptr)
        return;
    // The stages are meant to be called in turn with other work between them. Stage 0 fetches the
    // bindings, stage 1 reads them to fetch what they point to, and later stages go on to the
    // transforms. Skipping a stage makes the next one wait for memory.
    if (stage == 0)
    {
        __builtin_prefetch(r->bindings);
        // Points at the last byte of the structure, so its final cache line is fetched even when
        // it spans more than one.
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
        // Fetches the arrays of pointers themselves. The objects they point to follow in the next
        // stage, since reading the pointers now would wait for this fetch.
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
        // The first and the last byte of each object are fetched, with 1 as the hint that they
        // will be written. The workspace is fetched for reading.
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
    // Tests the messages the object's components support, so the answer follows the scripts
    // present and not the Animator's settings.
    return go != nullptr && (go->GetSupportedMessages() & AnimatorInternal::kSupportsAnimatorMove) != 0;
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
    // Cleared in each pass, bound or not, so motion from an earlier step is not applied again when
    // this one yields none.
    m_DeltaPosition = m_Velocity = m_AngularVelocity = Vector3f::zero;
    m_DeltaRotation = Quaternionf::identity();
    if (!IsBound())
        return;
    // Marks the poses as out of date; they count as ready again only after this pass has written
    // them.
    if (m_Records->human != nullptr)
        m_Records->human->memory->m_SkeletonPoseOutputReady = false;
    if (m_Records->skeleton != nullptr)
        m_Records->skeleton->poseReady = false;
    const bool rewinding = m_RecorderMode == kRecorderRecord && m_Speed < 0.0f;
    // Recording with a negative speed plays backwards through the stored frames. With the cursor
    // at 4.0, speed -1 and dt 0.5, the frame for 3.5 is restored.
    if (rewinding)
        RestoreFrame(m_Playback.GetCursorTime() + m_Speed * dt);
    // Tested again after the restore, before the records are used.
    if (!IsBound())
        return;
    if (rewinding || m_RecorderMode == kRecorderPlayback)
    {
        // A restored frame is advanced once by what remains to the asked time.
        m_Records->stepDeltaTime = m_PendingPlaybackStep;
        // Used up once. Left in place, it would advance the next pass by the same remainder.
        m_PendingPlaybackStep = 0.0f;
    }
    else
        m_Records->stepDeltaTime = dt * m_Speed;
    // Uses the unscaled time: dt 0.02 at speed 0.5 steps by 0.01, and at speed 0 the stage still
    // moves from 0 to 1.
    if (m_Records->evaluationStage == 0 && dt != 0.0f)
        m_Records->evaluationStage = 1;
}

std::string Animator::ResolveHash(int hash) const
{
    RuntimeAnimatorController* controller = m_Controller;
    // Without a controller no hash has a name, and the result is an empty string.
    return controller != nullptr ? controller->StringFromID(static_cast<uint32_t>(hash)).c_str() : std::string();
}

void Animator::Update(float deltaTime)
{
    // Sends this one Animator through the manager's pass, the same way as a renderer coming into
    // view, but with evaluation always on.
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
    // Binds on demand, which is how dropped records come back. The answer stays false while the
    // object is inactive or has no usable controller, so callers must test it.
    if (!IsBound())
        Bind();
    return IsBound();
}

std::string Animator::GetStats()
{
    if (!EnsureBound())
        return "Not initialized";
    ClipCurveStatistics sum;
    // Null clips are counted in the clip count but add no curves.
    for (uint32_t i = 0; i < m_Records->clipCount; ++i)
        if (const AnimationClip* clip = m_Records->clipObjects[i])
            sum += clip->GetClipCurveStatistics();
    const float total = static_cast<float>(sum.totalCurves);
    // A total below one gives 0 instead of a division by zero. 25 constant curves of 200 give
    // 12.5.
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
        // Hands out what the records hold, so a view must not be kept past ClearBindings. Unbound,
        // these members keep their defaults while the recorder mode and speed are still filled in.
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
    // Reports the defaults declared in the controller, not the live values, which GetParameterView
    // gives.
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
            // Each type has its own array, and the index counts within it: a float with index 1
            // reads the second float even if it is the fourth parameter. An index past the end
            // leaves the record's initial value.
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
    // The base class must be known before a class can name it as its parent, so it is registered
    // here if nobody has done so.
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
    // The message carries the change mask as an integer, which matches the parameter kind given at
    // registration.
    if (Animator* animator = ObjectCast<Animator>(receiver))
        animator->OnTransformChanged(data.GetInt());
}

// A renderer added to the object counts for its culling from then on.
void ForwardComponentAdded(Object* receiver, int, MessageData& data)
{
    Animator* animator = ObjectCast<Animator>(receiver);
    const Object* added = data.GetObject();
    // Other components are ignored, since collecting the renderers again walks the hierarchy.
    if (animator != nullptr && added != nullptr && added->IsDerivedFrom(ClassID_Renderer))
        animator->RefreshCulling();
}
}

void InitializeClass_Animator()
{
    RegisterMessageHandler(ClassID_Animator, kOnDidModifyAnimatorController, &ForwardControllerChange, 0);
    // Controller and avatar changes share one handler, as both invalidate the same records.
    RegisterMessageHandler(ClassID_Animator, kOnDidModifyAvatar, &ForwardControllerChange, 0);
    RegisterMessageHandler(ClassID_Animator, kOnTransformChanged, &ForwardTransformChange, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Animator, kOnDidAddComponent, &ForwardComponentAdded, ClassID_Component);
}

