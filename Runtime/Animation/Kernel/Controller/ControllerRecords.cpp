/*
 * Builds and tears down the records used to evaluate a read-only controller: a memory seeded with
 * the default layer weights and parameter values, a workspace of scratch buffers, and clip memory
 * for an animation set. Sizes come from the controller, the avatar, the layout of the animated
 * values and a leaf capacity that the caller passes in. What a Create function returns goes to the
 * matching Destroy function with the same allocator. Teardown goes by the counts and array
 * pointers stored in the records, so these must not change in between.
 */
#include "Runtime/Animation/Kernel/Controller/ControllerRecords.h"

#include <algorithm>
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
namespace
{
// A count of 0 gives null, so a null result means either an empty array or a failed allocation.
// The alignment is raised to what T needs but never lowered: floats get 8 by default, and 4 when
// the caller asks for 4.
template<class T>
T* NewArray(memory::Allocator& alloc, uint32_t count, size_t alignment = 8)
{
    return count != 0 ? alloc.ConstructArray<T>(count, std::max(alignment, alignof(T))) : nullptr;
}

// Gives null for an index past the machine count, which kNoIndex is as well.
const StateMachineConstant* GetMachine(const ControllerConstant* controller, uint32_t index)
{
    return GetLink(controller->m_StateMachineArray, controller->m_StateMachineCount, index);
}

// Fills records that already exist, so the array must not be null. A part is made only if the
// layout, root motion or a human avatar calls for it; the others stay as constructed.
void CreateBlendingStates(BlendingState* states, uint32_t count, const AvatarConstant* avatar,
                          const ValueArrayConstant* dynamicValues, bool rootMotion, memory::Allocator& alloc)
{
    for (uint32_t l = 0; l < count; ++l)
    {
        BlendingState& state = states[l];
        if (dynamicValues != nullptr)
        {
            state.m_DynamicValuesBlending.Set(CreateValueArray(dynamicValues, alloc));
            state.m_DynamicValuesBlendingMask.Set(CreateValueArrayMask(dynamicValues, alloc));
        }
        if (rootMotion)
            state.m_MotionBlending.Set(alloc.Construct<RootMotionRecord>(16));
        if (AvatarIsHuman(avatar))
            state.m_HumanPoseBlending.Set(alloc.Construct<HumanPose>(16));
    }
}

// Frees the array as well as its parts, unlike CreateBlendingStates, which is handed an array made
// by its caller. The count has to be the one the array was made with.
void DestroyBlendingStates(BlendingState* states, uint32_t count, memory::Allocator& alloc)
{
    if (states == nullptr)
        return;
    for (uint32_t l = 0; l < count; ++l)
    {
        DestroyValueArray(states[l].m_DynamicValuesBlending.Get(), alloc);
        DestroyValueArrayMask(states[l].m_DynamicValuesBlendingMask.Get(), alloc);
        alloc.Destroy(states[l].m_MotionBlending.Get());
        alloc.Destroy(states[l].m_HumanPoseBlending.Get());
    }
    // Arrays from NewArray are returned with Deallocate, while single records made by Construct go
    // through Destroy. The array goes last because it holds the pointers to the parts.
    alloc.Deallocate(states);
}
}

// Takes the blend tree with the most leaves among the machines that layers play, and doubles its
// count: a largest tree of 5 leaves gives 10. With no controller or no leaves the result is 2, so
// the capacity is never 0 for lack of trees.
uint32_t GetControllerLeafCapacity(const ControllerConstant* controller)
{
    uint32_t largest = 0;
    for (uint32_t l = 0; controller != nullptr && l < controller->m_LayerCount; ++l)
    {
        const LayerConstant* layer = controller->m_LayerArray[l].Get();
        // A layer without a machine adds nothing. Layers that share a machine measure it again,
        // which can't change a maximum.
        const StateMachineConstant* machine = layer->m_StateMachineIndex == kNoIndex ? nullptr : GetMachine(controller, layer->m_StateMachineIndex);
        for (uint32_t s = 0; machine != nullptr && s < machine->m_StateConstantCount; ++s)
        {
            const StateConstant* state = machine->m_StateConstantArray[s].Get();
            for (uint32_t b = 0; b < state->m_BlendTreeConstantCount; ++b)
                largest = std::max(largest, GetBlendTreeMaxLeafCount(state->m_BlendTreeConstantArray[b].Get()));
        }
    }
    return largest == 0 ? 2 : largest * 2;
}

// A human avatar is enough by itself. Otherwise a root motion bone, where -1 means none, or root
// curves in the set will do, so the answer can be true without an avatar.
bool HasRootMotion(const AvatarConstant* avatar, bool setHasRootCurves)
{
    return AvatarIsHuman(avatar) || (avatar != nullptr && avatar->m_RootMotionBoneIndex != -1) || setHasRootCurves;
}

// The controller must be set, since its counts are read without a test, while null dynamicValues
// just leaves out the value blending parts. Null comes back only if the outer record can't be
// allocated; a failed inner array leaves its member null and the rest is still built.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
                                         const ValueArrayConstant* dynamicValues, bool rootMotion,
                                         memory::Allocator& alloc)
{
    ControllerMemory* memory = alloc.Construct<ControllerMemory>(8);
    if (memory == nullptr)
        return nullptr;
    // Stored even if the array below can't be allocated, so a reader has to test the pointer too,
    // as DestroyControllerMemory does.
    memory->m_StateMachineCount = controller->m_StateMachineCount;
    OffsetPtr<StateMachineMemory>* machines = NewArray<OffsetPtr<StateMachineMemory> >(alloc, controller->m_StateMachineCount);
    for (uint32_t m = 0; machines != nullptr && m < controller->m_StateMachineCount; ++m)
        machines[m].Set(CreateStateMachineMemory(GetMachine(controller, m), alloc));
    memory->m_StateMachineMemory.Set(machines);

    const uint32_t layers = controller->m_LayerCount;
    memory->m_LayerCount = layers;
    // Both arrays get the same parts for each layer but share no buffers, so writing one leaves
    // the other as it was.
    BlendingState* interrupted = NewArray<BlendingState>(alloc, layers);
    BlendingState* blending = NewArray<BlendingState>(alloc, layers);
    if (interrupted != nullptr)
        CreateBlendingStates(interrupted, layers, avatar, dynamicValues, rootMotion, alloc);
    if (blending != nullptr)
        CreateBlendingStates(blending, layers, avatar, dynamicValues, rootMotion, alloc);
    memory->m_InteruptedTransitionsBlendingStateArray.Set(interrupted);
    memory->m_BlendingStateArray.Set(blending);
    // Copied rather than pointed to, because the controller is shared and read-only while each
    // memory needs weights of its own.
    float* weights = NewArray<float>(alloc, layers, 4);
    for (uint32_t l = 0; weights != nullptr && l < layers; ++l)
        weights[l] = controller->m_LayerArray[l]->m_DefaultWeight;
    memory->m_LayerWeights.Set(weights);
    ValueArray* values = CreateValueArray(controller->m_Values.Get(), alloc);
    // The defaults sit in the slots that m_Values assigns, and the new array is made from that
    // same layout, so the two line up slot for slot.
    if (values != nullptr && !controller->m_DefaultValues.IsNull())
        ValueArrayCopy(controller->m_DefaultValues.Get(), values);
    memory->m_Values.Set(values);
    return memory;
}

// Contents go before the arrays that point to them, and the record itself goes last, because its
// counts and pointers are read until then.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    DestroyBlendingStates(memory->m_InteruptedTransitionsBlendingStateArray.Get(), memory->m_LayerCount, alloc);
    DestroyBlendingStates(memory->m_BlendingStateArray.Get(), memory->m_LayerCount, alloc);
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t m = 0; machines != nullptr && m < memory->m_StateMachineCount; ++m)
        DestroyStateMachineMemory(machines[m].Get(), alloc);
    DestroyValueArray(memory->m_Values.Get(), alloc);
    alloc.Deallocate(memory->m_LayerWeights.Get());
    alloc.Deallocate(machines);
    alloc.Destroy(memory);
}

// Gives each leaf buffers of its own in parallel arrays, where entry i belongs to leaf i. When
// root motion or human poses aren't needed, the whole array is null, so test the array before
// reading an entry.
LeafOutputs* CreateLeafOutputs(uint32_t count, const ValueArrayConstant* dynamicValues, bool human, bool rootMotion,
                               memory::Allocator& alloc)
{
    LeafOutputs* outputs = alloc.Construct<LeafOutputs>(8);
    if (outputs == nullptr)
        return nullptr;
    outputs->m_Count = count;
    outputs->m_Values = NewArray<ValueArray*>(alloc, count);
    outputs->m_MotionX = rootMotion ? NewArray<RootMotionRecord*>(alloc, count) : nullptr;
    outputs->m_HumanPoses = human ? NewArray<HumanPose*>(alloc, count) : nullptr;
    outputs->m_Weights = NewArray<float>(alloc, count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (outputs->m_Values != nullptr && dynamicValues != nullptr)
            outputs->m_Values[i] = CreateValueArray(dynamicValues, alloc);
        if (outputs->m_MotionX != nullptr)
            outputs->m_MotionX[i] = alloc.Construct<RootMotionRecord>(16);
        if (outputs->m_HumanPoses != nullptr)
            outputs->m_HumanPoses[i] = alloc.Construct<HumanPose>(16);
    }
    return outputs;
}

void DestroyLeafOutputs(LeafOutputs* outputs, memory::Allocator& alloc)
{
    if (outputs == nullptr)
        return;
    // One count bounds all the arrays. The entries are pointers, so what they point to has to be
    // freed while the arrays still exist.
    for (uint32_t i = 0; i < outputs->m_Count; ++i)
    {
        if (outputs->m_Values != nullptr)
            DestroyValueArray(outputs->m_Values[i], alloc);
        if (outputs->m_MotionX != nullptr)
            alloc.Destroy(outputs->m_MotionX[i]);
        if (outputs->m_HumanPoses != nullptr)
            alloc.Destroy(outputs->m_HumanPoses[i]);
    }
    alloc.Deallocate(outputs->m_Values);
    alloc.Deallocate(outputs->m_MotionX);
    alloc.Deallocate(outputs->m_HumanPoses);
    alloc.Deallocate(outputs->m_Weights);
    alloc.Destroy(outputs);
}

// The same leafCapacity sizes the machine workspaces, the machine outputs, the leaf outputs and
// each layer's share of the leaf records, so a leaf index that fits one fits the others.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
                                               uint32_t leafCapacity, const ValueArrayConstant* dynamicValues,
                                               bool rootMotion, memory::Allocator& alloc)
{
    ControllerWorkspace* workspace = alloc.Construct<ControllerWorkspace>(8);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = controller->m_StateMachineCount;
    workspace->m_StateMachineCount = machines;
    workspace->m_StateMachineWorkspace = NewArray<StateMachineWorkspace*>(alloc, machines);
    workspace->m_StateMachineOutput = NewArray<StateMachineOutput*>(alloc, machines);
    // One timing array serves all the machines, so the largest decides: motion-set counts of 1, 3
    // and 2 give 3 floats, not 6.
    uint32_t largestMotionSets = 0;
    for (uint32_t m = 0; m < machines; ++m)
    {
        // Used without a null test, so each machine link must be set, as
        // FindControllerConstantFault demands.
        const StateMachineConstant* machine = GetMachine(controller, m);
        largestMotionSets = std::max(largestMotionSets, machine->m_MotionSetCount);
        if (workspace->m_StateMachineWorkspace != nullptr)
            workspace->m_StateMachineWorkspace[m] = CreateStateMachineWorkspace(machine, leafCapacity, alloc);
        if (workspace->m_StateMachineOutput != nullptr)
            workspace->m_StateMachineOutput[m] = CreateStateMachineOutput(machine, leafCapacity, alloc);
    }
    workspace->m_MotionSetTimingWeightArray = NewArray<float>(alloc, largestMotionSets, 4);
    const bool human = AvatarIsHuman(avatar);
    workspace->m_LeafOutputs = CreateLeafOutputs(leafCapacity, dynamicValues, human, rootMotion, alloc);
    // One of each serves the whole workspace, not one per layer, so two evaluations must not use
    // the same workspace at once.
    if (dynamicValues != nullptr)
    {
        workspace->m_BlendValues = CreateValueArray(dynamicValues, alloc);
        workspace->m_StartValues = CreateValueArray(dynamicValues, alloc);
        workspace->m_StopValues = CreateValueArray(dynamicValues, alloc);
        workspace->m_LeafMask = CreateValueArrayMask(dynamicValues, alloc);
        workspace->m_LayerMask = CreateValueArrayMask(dynamicValues, alloc);
        workspace->m_OutputMask = CreateValueArrayMask(dynamicValues, alloc);
    }
    if (rootMotion)
        workspace->m_BlendMotion = alloc.Construct<RootMotionRecord>(16);
    if (human)
        workspace->m_BlendHumanPose = alloc.Construct<HumanPose>(16);
    // Room for a full capacity in each layer: 10 leaves and 3 layers give 30 records.
    workspace->m_LeafRecordCount = leafCapacity * controller->m_LayerCount;
    workspace->m_LeafRecords = NewArray<LeafRecord>(alloc, workspace->m_LeafRecordCount, 4);
    for (uint32_t i = 0; i < workspace->m_LeafRecordCount; ++i)
        workspace->m_LeafRecords[i] = LeafRecord{-1, -1, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f};
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    // Counts bools along with triggers, as both types share the bool slots. Two bools, one trigger
    // and four floats give 3 flags.
    uint32_t triggers = 0;
    for (uint32_t i = 0; parameters != nullptr && i < parameters->m_Count; ++i)
    {
        const uint32_t type = parameters->m_ValueArray[i].m_Type;
        if (type == kBoolType || type == kTriggerType)
            ++triggers;
    }
    workspace->m_TriggerCount = triggers;
    workspace->m_TriggerFlags = NewArray<bool>(alloc, triggers, 4);
    // A second pass, because the flags didn't exist when the machine workspaces were made. They
    // all get the same array, so a flag set through one is seen through the others, and the
    // ControllerWorkspace keeps ownership.
    for (uint32_t m = 0; workspace->m_StateMachineWorkspace != nullptr && m < machines; ++m)
    {
        if (workspace->m_StateMachineWorkspace[m] == nullptr)
            continue;
        workspace->m_StateMachineWorkspace[m]->m_ValuesConstant = parameters;
        workspace->m_StateMachineWorkspace[m]->m_TriggerResetMask = workspace->m_TriggerFlags;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    // Freed once here and not per machine, since the machine workspaces share this array.
    alloc.Deallocate(workspace->m_TriggerFlags);
    alloc.Deallocate(workspace->m_LeafRecords);
    alloc.Destroy(workspace->m_BlendHumanPose);
    alloc.Destroy(workspace->m_BlendMotion);
    DestroyValueArrayMask(workspace->m_OutputMask, alloc);
    DestroyValueArrayMask(workspace->m_LayerMask, alloc);
    DestroyValueArrayMask(workspace->m_LeafMask, alloc);
    DestroyValueArray(workspace->m_StopValues, alloc);
    DestroyValueArray(workspace->m_StartValues, alloc);
    DestroyValueArray(workspace->m_BlendValues, alloc);
    DestroyLeafOutputs(workspace->m_LeafOutputs, alloc);
    alloc.Deallocate(workspace->m_MotionSetTimingWeightArray);
    // The count was stored at creation, so the controller isn't needed for teardown.
    for (uint32_t m = 0; m < workspace->m_StateMachineCount; ++m)
    {
        if (workspace->m_StateMachineOutput != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutput[m], alloc);
        if (workspace->m_StateMachineWorkspace != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[m], alloc);
    }
    alloc.Deallocate(workspace->m_StateMachineOutput);
    alloc.Deallocate(workspace->m_StateMachineWorkspace);
    alloc.Destroy(workspace);
}

// A null set is no failure: the record comes back before any clip memory or output is made. Null
// is returned only if the record itself can't be allocated.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSetBindings* set, bool usedCountsOnly, memory::Allocator& alloc)
{
    AnimationSetMemory* memory = alloc.Construct<AnimationSetMemory>(8);
    if (memory == nullptr || set == nullptr)
        return memory;
    memory->m_ClipCount = set->clipCount;
    memory->m_ClipMemory = NewArray<ClipMemory*>(alloc, set->clipCount);
    uint32_t largest = 0;
    for (uint32_t i = 0; memory->m_ClipMemory != nullptr && i < set->clipCount; ++i)
    {
        const AnimationSetClip& entry = set->clips[i];
        const Clip* clip = entry.clip != nullptr ? entry.clip->m_Clip.Get() : nullptr;
        // The entry is passed over but keeps its place, so index i means the same clip here and in
        // set->clips.
        if (clip == nullptr)
            continue;
        // With usedCountsOnly, a clip that has 100 curves of which 30 are used gets memory for 30.
        // The same number feeds the maximum, so the memory and the output follow one rule.
        const uint32_t curves = usedCountsOnly ? entry.usedCurveCount : GetClipCurveCount(clip);
        memory->m_ClipMemory[i] = CreateClipMemory(clip, int32_t(curves), alloc);
        largest = std::max(largest, curves);
    }
    // The clips share one output, so it has to fit the largest: curve counts of 12, 40 and 7 give
    // 40. That is known only after the loop.
    memory->m_ClipOutput = CreateClipOutput(largest, alloc);
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    // Goes by the stored clip count, so the animation set itself isn't needed here.
    for (uint32_t i = 0; memory->m_ClipMemory != nullptr && i < memory->m_ClipCount; ++i)
        DestroyClipMemory(memory->m_ClipMemory[i], alloc);
    alloc.Deallocate(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, alloc);
    alloc.Destroy(memory);
}
}
