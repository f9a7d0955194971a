/*
 * Answers questions about the layers of a bound controller and takes requests to change them. A
 * layer index leads to its layer constant, and that to a state machine index, which selects the
 * machine's memory and output; weights and go-to requests are kept per layer instead. The queries
 * read what is in the records at that moment, and GotoState only leaves a request there without
 * changing the state itself. ValidateLayerIndex comes before the helpers that index the records,
 * since they do not check again.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorHumanRig.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSampling.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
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
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Transform/Transform.h"

#include "Runtime/Animation/Animator/AnimatorControllerRecords.h"

using namespace trovel;

int Animator::GetLayerCount() const { return IsBound() ? static_cast<int>(m_Records->layerCount) : 0; }

// Null for an unbound Animator without a message, for a bad index with one, and silently for a
// layer that has no state machine. With 3 layers, index 3 and index -1 are both reported.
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

// Stricter than CheckedLayer: the machine index must also lie below the machine count, so callers
// can use it on the memories and outputs.
bool Animator::ValidateLayerIndex(int layer) const
{
    const LayerConstant* entry = CheckedLayer(layer);
    return entry != nullptr && entry->m_StateMachineIndex < m_Records->constant->m_StateMachineCount;
}

float Animator::GetLayerWeight(int layer) const
{
    // The fallback counts layer 0 as fully weighted even with no controller bound.
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return m_Records->layerWeights[layer];
}

void Animator::SetLayerWeight(int layer, float weight)
{
    // The weight is stored as given, without clamping; an invalid layer leaves the weights as they
    // were.
    if (ValidateLayerIndex(layer))
        m_Records->layerWeights[layer] = weight;
}

// A layer of -1 means that the layer is searched for by the state's hash. With a state ID of 0
// there is no search and layer 0 is taken.
void Animator::GotoState(int layer, int stateID, float normalizedTime, float transitionDuration)
{
    if (!IsBound())
        return;
    const ControllerConstant& constant = *m_Records->constant;
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        else if ((layer = AnimatorInternal::FindLayerOfState(constant, static_cast<uint32_t>(stateID))) == -1)
            ReportMessageAtLine("Animator.GotoState: State could not be found", kLogModeError, __LINE__);
    }
    // A failed search leaves the layer at -1, which is turned down here, so no request is written.
    const LayerConstant* entry = CheckedLayer(layer);
    if (entry == nullptr)
        return;
    if (entry->m_StateMachineIndex >= constant.m_StateMachineCount)
    {
        ReportMessageAtLine("Animator.GotoState: Cannot find statemachine", kLogModeError, __LINE__);
        return;
    }
    // A synchronized layer has no machine to itself; a request through it would move the states of
    // the layer it follows.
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
        // The ID may be the hash of the full path, the path or the name, so each is compared. A
        // match returns before anything is written.
        if (current != nullptr && (current->m_FullPathID == id || current->m_PathID == id || current->m_NameID == id))
            return;
        normalizedTime = 0.0f;
    }
    // The flag is raised on the machine, while the request is stored by layer. A second call for
    // the same layer before the request is taken replaces the first.
    m_Records->memories[entry->m_StateMachineIndex]->m_ActiveGotoState = true;
    GotoStateInfo& request = m_Records->gotoStates[layer];
    request.m_StateID = static_cast<uint32_t>(stateID);
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = 0.0f;
}

namespace
{
// Also hands back the machine index, kNoIndex when there is no such layer. Callers use that index
// on the memories unchecked, so ValidateLayerIndex has to pass first.
const StateMachineConstant* LayerMachine(const AnimatorControllerRecords& r, int layer, uint32_t& machineIndex)
{
    const LayerConstant* entry = GetLink(r.constant->m_LayerArray, r.constant->m_LayerCount, layer);
    machineIndex = entry != nullptr ? entry->m_StateMachineIndex : kNoIndex;
    return GetLink(r.constant->m_StateMachineArray, r.constant->m_StateMachineCount, machineIndex);
}

// The memory of the layer's state machine, the machine in `machine`.
const StateMachineMemory& LayerMemory(const AnimatorControllerRecords& r, int layer, const StateMachineConstant*& machine)
{
    uint32_t m;
    machine = LayerMachine(r, layer, m);
    return *r.memories[m];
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
    // The layer holds its name as an ID, which the controller turns back into text.
    const LayerConstant* entry = GetLink(m_Records->constant->m_LayerArray, m_Records->constant->m_LayerCount, layer);
    return m_Records->controller->StringFromID(entry->m_Binding).c_str();
}

int Animator::GetLayerIndex(const std::string& name) const
{
    if (!IsBound())
        return -1;
    // Only the first 127 characters are hashed, so a name of 200 is matched on its first 127. Of
    // layers with the same hash, the lowest index wins.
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
    // Cleared first, so a false return leaves zeros instead of an earlier answer.
    std::memset(&info, 0, sizeof(info));
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineConstant* machine = nullptr;
    const StateMachineMemory& memory = LayerMemory(*m_Records, layer, machine);
    // A next state is reported only during a transition. The exit state has no such test and fails
    // only when its index finds no state.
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
        // The exit state is reported as finished: its time is a fixed 1, not read from the memory.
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
    const StateMachineConstant* machine = nullptr;
    const StateMachineMemory& memory = LayerMemory(*m_Records, layer, machine);
    if (!memory.m_InTransition)
        return false;
    info.m_NormalizedTime = memory.m_TransitionTime;
    // Stays true unless a controller transition is found below. A scripted cross-fade therefore
    // reports its progress and this flag, with the IDs and type left at 0.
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
    // Emptied before the checks, so an early return gives an empty list.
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
    // After such a completion a query for the next state still answers, with the same clips as one
    // for the current state.
    if (kind == kNextState && !memory.m_InTransition && !completed)
        return;
    const bool entered = kind == kNextState || completed;
    const StateOutput& state = entered ? output.m_NextState : output.m_CurrentState;
    // A blend factor of 0.25 turns a leaf weight of 0.8 into 0.2 for the next state and 0.6 for
    // the current one.
    const float blend = entered ? output.m_BlendFactor : 1.0f - output.m_BlendFactor;
    // The layer's own motion set: a synchronized layer plays its motions on the base layer's states.
    const uint32_t motionSet = GetLink(m_Records->constant->m_LayerArray, m_Records->constant->m_LayerCount, layer)->m_StateMachineMotionSetIndex;
    // The motion set indexes m_Leaves, so it is checked against the output's count before use.
    if (state.m_Leaves == nullptr || motionSet >= output.m_MotionSetCount)
        return;
    const MotionSetLeaves* leaves = &state.m_Leaves[motionSet];
    const AnimationClipVector& controllerClips = m_Records->controller->GetAnimationClips();
    for (uint32_t i = 0; i < leaves->m_Count; ++i)
    {
        const int32_t index = leaves->m_ClipIndices[i];
        // Leaves without a usable clip index are skipped, so the list can be shorter than m_Count.
        if (index < 0 || static_cast<size_t>(index) >= controllerClips.size())
            continue;
        AnimationClip* clip = controllerClips[index];
        AnimatorClipInfoRecord info;
        // A clip slot that is null still yields an entry, with instance ID 0 and its blended
        // weight.
        info.m_ClipInstanceID = clip != nullptr ? clip->GetInstanceID() : 0;
        info.m_Weight = leaves->m_Weights[i] * blend;
        clips.push_back(info);
    }
}
