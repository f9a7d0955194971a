/*
 * Creates the runtime records of one state machine and advances it by one evaluation step.
 * EvaluateStateMachine evaluates the current state, then takes a pending go-to request or else
 * tests the transition lists, and finally evaluates the next state while a transition runs. Memory
 * carries state indices, times and the running transition between evaluations, while output holds
 * one step's leaves, times and blend factor. Both states go through the same blend-tree records,
 * so leaves are copied into the output before the second state overwrites them. Behaviour messages
 * can invalidate the Animator midway, so its validity is tested again after them.
 */
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
namespace
{
// Returns null for a count of zero as well as for a failed allocation, so callers pair their null
// test with a count test where zero is legal. No constructor runs: T has to be valid with all
// bytes zero, and any other starting value must be written afterwards.
template<class T>
T* AllocateZeroed(memory::Allocator& alloc, size_t count)
{
    if (count == 0)
        return nullptr;
    // Records hold pointers: a 4-byte alignment would misplace them on a 64-bit host.
    void* block = alloc.Allocate(sizeof(T) * count, alignof(T) > 4 ? alignof(T) : 4);
    if (block != nullptr)
        std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

// Callers handle a null result as "no such state" and skip it, or play nothing.
const StateConstant* GetState(const StateMachineConstant* constant, uint32_t index)
{
    return GetLink(constant->m_StateConstantArray, constant->m_StateConstantCount, index);
}

// The workspace holds one blend-tree scratch record per motion set, reused by whichever state is
// evaluated, so it must fit the largest tree of any state: trees of 3, 7 and 5 nodes give 7.
// Without trees the result is 0.
uint32_t LargestNodeCount(const StateMachineConstant* constant)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant->m_StateConstantCount; ++s)
    {
        const StateConstant* state = GetState(constant, s);
        if (state == nullptr)
            continue;
        for (uint32_t m = 0; m < state->m_BlendTreeCount; ++m)
        {
            // A negative index marks a motion set for which this state has no tree.
            const int32_t index = state->m_BlendTreeConstantIndexArray[m];
            const BlendTreeConstant* tree =
                index < 0 ? nullptr : GetLink(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, uint32_t(index));
            if (tree != nullptr && tree->m_NodeCount > largest)
                largest = tree->m_NodeCount;
        }
    }
    return largest;
}

// Resetting the counts is enough to empty the leaves, since readers stop at m_Count.
// CollectStateLeaves appends at m_Count, so this has to run before it.
void ClearLeafCounts(StateOutput& state, uint32_t motionSetCount)
{
    for (uint32_t m = 0; m < motionSetCount; ++m)
        state.m_Leaves[m].m_Count = 0;
}

// Overrides the zeroed memory where zero is not the wanted start: the mask begins undecided so
// that EvaluateState may choose it, and default values are written until a state says otherwise.
void InitStateOutput(StateOutput& state)
{
    state.m_NormalizedTime = 0.0f;
    state.m_PreviousNormalizedTime = 0.0f;
    state.m_StateID = 0;
    state.m_MessageMask = kMessageMaskUndecided;
    state.m_IKOnFeet = false;
    state.m_WriteDefaultValues = true;
}

// Allocates five parallel arrays per motion set, where entry n of each describes the same leaf.
// leafCapacity must cover the most leaves one motion set's tree can yield, because
// CollectStateLeaves fills the arrays by count alone.
bool CreateStateLeaves(StateOutput& state, uint32_t motionSetCount, uint32_t leafCapacity, memory::Allocator& alloc)
{
    state.m_Leaves = AllocateZeroed<MotionSetLeaves>(alloc, motionSetCount);
    if (motionSetCount != 0 && state.m_Leaves == nullptr)
        return false;
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        MotionSetLeaves& leaves = state.m_Leaves[m];
        leaves.m_ClipIndices = AllocateZeroed<int32_t>(alloc, leafCapacity);
        leaves.m_Weights = AllocateZeroed<float>(alloc, leafCapacity);
        leaves.m_TimeScales = AllocateZeroed<float>(alloc, leafCapacity);
        leaves.m_Mirrors = AllocateZeroed<bool>(alloc, leafCapacity);
        leaves.m_CycleOffsets = AllocateZeroed<float>(alloc, leafCapacity);
    }
    return true;
}

// Needs the same motionSetCount the leaves were created with. The early return lets it run on a
// state whose leaves were never allocated, as happens when output creation fails halfway.
void DestroyStateLeaves(StateOutput& state, uint32_t motionSetCount, memory::Allocator& alloc)
{
    if (state.m_Leaves == nullptr)
        return;
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        MotionSetLeaves& leaves = state.m_Leaves[m];
        alloc.Deallocate(leaves.m_ClipIndices);
        alloc.Deallocate(leaves.m_Weights);
        alloc.Deallocate(leaves.m_TimeScales);
        alloc.Deallocate(leaves.m_Mirrors);
        alloc.Deallocate(leaves.m_CycleOffsets);
    }
    alloc.Deallocate(state.m_Leaves);
    state.m_Leaves = nullptr;
}

bool HasLeaves(const StateOutput& state, uint32_t motionSet)
{
    return state.m_Leaves != nullptr && state.m_Leaves[motionSet].m_Count != 0;
}

// The parameter a condition tests: its type and value index, false when absent.
bool FindParameter(const ValueArrayConstant* layout, uint32_t id, uint32_t& type, uint32_t& index)
{
    if (layout == nullptr)
        return false;
    const int32_t position = FindValueIndex(layout, id);
    if (position < 0)
        return false;
    // Two different positions are in play: the parameter's place in the layout, found by ID, and
    // m_Index, its place in the value array of its own type. EvaluateCondition indexes
    // m_FloatValues, m_IntValues or m_BoolValues with the latter.
    const ValueConstant& value = layout->m_ValueArray[position];
    type = value.m_Type;
    index = value.m_Index;
    return true;
}

// Truncates toward zero, so the sign survives: 2.25 gives 0.25 and -0.1 stays -0.1. A state at
// time 0 whose previous time was -0.1 therefore counts as having crossed an exit time of 0.
float FractionalPart(float t)
{
    return t - std::trunc(t);
}
}

// A new machine stands in its default state at time 0 with no transition. The source index -1 also
// means "any state" to GetCurrentTransition, but it is read there only once m_TransitionIndex is
// not negative.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& alloc)
{
    StateMachineMemory* memory = AllocateZeroed<StateMachineMemory>(alloc, 1);
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = constant->m_MotionSetCount;
    memory->m_CurrentStateIndex = constant->m_DefaultState;
    memory->m_TransitionIndex = -1;
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_TransitionType = kTransitionFired;
    memory->m_MotionSetAutoWeightArray.Set(AllocateZeroed<float>(alloc, constant->m_MotionSetCount));
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    alloc.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    alloc.Deallocate(memory);
}

BlendTreeRecords* CreateBlendTreeRecords(uint32_t motionSetCount, uint32_t nodeCount, uint32_t leafCapacity,
                                         memory::Allocator& alloc)
{
    BlendTreeRecords* records = AllocateZeroed<BlendTreeRecords>(alloc, 1);
    if (records == nullptr)
        return nullptr;
    records->m_Count = motionSetCount;
    records->m_Inputs = AllocateZeroed<BlendTreeInput*>(alloc, motionSetCount);
    records->m_Outputs = AllocateZeroed<BlendTreeOutput*>(alloc, motionSetCount);
    records->m_Workspaces = AllocateZeroed<BlendTreeWorkspace*>(alloc, motionSetCount);
    if (motionSetCount != 0 && (records->m_Inputs == nullptr || records->m_Outputs == nullptr || records->m_Workspaces == nullptr))
    {
        // The destroy loop indexes all three arrays up to m_Count, and at least one of them is
        // null here. A count of zero makes it skip the entries and free just the arrays that
        // exist.
        records->m_Count = 0;
        DestroyBlendTreeRecords(records, alloc);
        return nullptr;
    }
    // Entries that come back null do not fail the creation: CollectStateLeaves skips a motion set
    // that lacks its input, output or workspace.
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        records->m_Inputs[m] = CreateBlendTreeInput(alloc);
        records->m_Outputs[m] = CreateBlendTreeOutput(leafCapacity, alloc);
        records->m_Workspaces[m] = CreateBlendTreeWorkspace(nodeCount, alloc);
    }
    return records;
}

void DestroyBlendTreeRecords(BlendTreeRecords* records, memory::Allocator& alloc)
{
    if (records == nullptr)
        return;
    for (uint32_t m = 0; m < records->m_Count; ++m)
    {
        DestroyBlendTreeInput(records->m_Inputs[m], alloc);
        DestroyBlendTreeOutput(records->m_Outputs[m], alloc);
        DestroyBlendTreeWorkspace(records->m_Workspaces[m], alloc);
    }
    alloc.Deallocate(records->m_Inputs);
    alloc.Deallocate(records->m_Outputs);
    alloc.Deallocate(records->m_Workspaces);
    alloc.Deallocate(records);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, uint32_t leafCapacity,
                                                   memory::Allocator& alloc)
{
    StateMachineWorkspace* workspace = AllocateZeroed<StateMachineWorkspace>(alloc, 1);
    if (workspace == nullptr)
        return nullptr;
    // The tree outputs are sized by leafCapacity and the scratch by the largest tree, so the same
    // records serve the current and the next state in turn.
    workspace->m_BlendTrees = CreateBlendTreeRecords(constant->m_MotionSetCount, LargestNodeCount(constant), leafCapacity, alloc);
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeRecords(workspace->m_BlendTrees, alloc);
    alloc.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, uint32_t leafCapacity,
                                             memory::Allocator& alloc)
{
    StateMachineOutput* output = AllocateZeroed<StateMachineOutput>(alloc, 1);
    if (output == nullptr)
        return nullptr;
    // Set before the leaves are created, because DestroyStateMachineOutput relies on this count
    // when it cleans up after a failure. If the first state's leaves fail, the second state's
    // pointer is still null from the zeroed memory and is skipped.
    output->m_MotionSetCount = constant->m_MotionSetCount;
    InitStateOutput(output->m_CurrentState);
    InitStateOutput(output->m_NextState);
    if (!CreateStateLeaves(output->m_CurrentState, output->m_MotionSetCount, leafCapacity, alloc) ||
        !CreateStateLeaves(output->m_NextState, output->m_MotionSetCount, leafCapacity, alloc))
    {
        DestroyStateMachineOutput(output, alloc);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    DestroyStateLeaves(output->m_CurrentState, output->m_MotionSetCount, alloc);
    DestroyStateLeaves(output->m_NextState, output->m_MotionSetCount, alloc);
    alloc.Deallocate(output);
}

// Accepts a full path, path or name ID. States are tried in index order and the first match on any
// of the three wins, so a name shared by several states resolves to the lowest index. Returns -1
// when nothing matches.
int32_t FindStateIndex(const StateMachineConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t s = 0; s < constant->m_StateConstantCount; ++s)
    {
        const StateConstant* state = GetState(constant, s);
        if (state != nullptr && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return int32_t(s);
    }
    return -1;
}

// An index alone does not identify a transition: it counts within the list of its source, which is
// either the any-state list (source -1) or one state's own list. Null means that no transition
// runs, or that the running one came from a go-to request and has no constant.
const TransitionConstant* GetCurrentTransition(const StateMachineConstant* constant, const StateMachineMemory* memory)
{
    if (memory->m_TransitionIndex < 0)
        return nullptr;
    const uint32_t index = uint32_t(memory->m_TransitionIndex);
    if (memory->m_TransitionSourceStateIndex == -1)
        return GetLink(constant->m_AnyStateTransitionConstantArray, constant->m_AnyStateTransitionConstantCount, index);
    const StateConstant* source = GetState(constant, uint32_t(memory->m_TransitionSourceStateIndex));
    if (source == nullptr)
        return nullptr;
    return GetLink(source->m_TransitionConstantArray, source->m_TransitionConstantCount, index);
}

// Without a sender nothing can be asked, and the Animator counts as present.
bool IsAnimatorGone(const StateMachineInput* input)
{
    return input->m_BehaviourSender != nullptr && !input->m_BehaviourSender->IsAnimatorValid();
}

// A missing parameter, missing values or an index beyond its array makes the condition false in
// every mode, including IfNot and NotEqual. The mode must also suit the type: bools and triggers
// answer If and IfNot, floats and ints answer Greater and Less, and only ints answer Equals and
// NotEqual.
bool EvaluateCondition(const ConditionConstant* condition, const ValueArrayConstant* layout, const ValueArray* values)
{
    uint32_t type = 0, index = 0;
    if (condition == nullptr || values == nullptr || !FindParameter(layout, condition->m_EventID, type, index))
        return false;
    const bool isBool = type == kBoolType || type == kTriggerType;
    const bool isNumber = type == kFloatType || type == kIntType;
    float number = 0.0f;
    if (type == kFloatType && index < values->m_FloatCount)
        number = values->m_FloatValues[index];
    else if (type == kIntType && index < values->m_IntCount)
        number = float(values->m_IntValues[index]);
    else if (isNumber)
        return false;
    bool flag = false;
    if (isBool)
    {
        if (index >= values->m_BoolCount)
            return false;
        flag = values->m_BoolValues[index] != 0;
    }
    const float threshold = condition->m_EventThreshold;
    switch (condition->m_ConditionMode)
    {
        case kConditionModeIf: return isBool && flag;
        case kConditionModeIfNot: return isBool && !flag;
        case kConditionModeGreater: return isNumber && number > threshold;
        case kConditionModeLess: return isNumber && number < threshold;
        case kConditionModeEquals: return type == kIntType && number == threshold;
        case kConditionModeNotEqual: return type == kIntType && number != threshold;
        default: return false;
    }
}

// With an exit time, the step from previous to current time must cross it before the conditions
// are looked at. A transition with neither exit time nor conditions never passes, while one with
// an exit time and no conditions passes on time alone. m_Overshoot is how far the step went beyond
// the exit time, in normalized time of the current state.
void EvaluateTransition(const TransitionConstant* transition, const StateTimes& times, TransitionTestResult& result,
                        const ValueArrayConstant* layout)
{
    result.m_Passed = transition->m_ConditionConstantCount != 0;
    result.m_Overshoot = 0.0f;
    if (transition->m_HasExitTime)
    {
        result.m_Passed = false;
        const float previous = times.m_PreviousNormalizedTime;
        const float current = times.m_NormalizedTime;
        const float exit = transition->m_ExitTime;
        // Beyond 1 the exit time is a point in total played time, not in each loop, so it is
        // crossed once: with exit 1.5, a step from 1.4 to 1.6 passes with overshoot 0.1, and the
        // step from 1.6 to 1.8 does not.
        if (exit > 1.0f)
        {
            if (previous < exit && current >= exit)
            {
                result.m_Passed = true;
                result.m_Overshoot = current - exit;
            }
        }
        else
        {
            const float fp = FractionalPart(previous);
            const float fc = FractionalPart(current);
            // Up to 1 the exit time recurs in each loop, so only fractions are compared. When the
            // step wraps, the crossing may lie on either side of the loop point, hence two shifted
            // ranges. From 0.9 to 1.1 they are -0.1 to 0.1 and 0.9 to 1.1: exit 0.05 passes in the
            // first with overshoot 0.05, exit 0.95 in the second with overshoot 0.15.
            const bool wrapped = fp > fc;
            const float a = wrapped ? fp - 1.0f : fp;
            const float b = wrapped ? fc + 1.0f : fc;
            if (a < exit && fc >= exit)
            {
                result.m_Passed = true;
                result.m_Overshoot = fc - exit;
            }
            else if (fp < exit && b >= exit)
            {
                result.m_Passed = true;
                result.m_Overshoot = b - exit;
            }
        }
        if (!result.m_Passed)
            return;
    }
    // All conditions must hold. With an empty list the verdict reached above stands.
    for (uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
    {
        result.m_Passed = EvaluateCondition(transition->m_ConditionConstantArray[c].Get(), layout, times.m_Values);
        if (!result.m_Passed)
            break;
    }
}

// Unlike EvaluateTransition, an empty condition list passes here, so a selector transition without
// conditions is taken whenever it is reached.
bool EvaluateSelectorConditions(const SelectorTransitionConstant* transition, const ValueArrayConstant* layout,
                                const ValueArray* values)
{
    for (uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
        if (!EvaluateCondition(transition->m_ConditionConstantArray[c].Get(), layout, values))
            return false;
    return true;
}

// Marks triggers for a reset but leaves their values as they are, so a trigger that fired a
// transition still reads as set for the selectors that ResolveDestination visits in the same
// evaluation. Only conditions in If mode on a trigger parameter count; a bool tested the same way
// is left alone.
void ConsumeTriggers(const OffsetPtr<OffsetPtr<ConditionConstant> >& conditions, uint32_t count,
                     const ValueArrayConstant* layout, StateMachineWorkspace* workspace)
{
    if (workspace == nullptr || workspace->m_TriggerResetMask == nullptr)
        return;
    for (uint32_t c = 0; c < count; ++c)
    {
        const ConditionConstant* condition = conditions[c].Get();
        uint32_t type = 0, index = 0;
        if (condition != nullptr && condition->m_ConditionMode == kConditionModeIf &&
            FindParameter(layout, condition->m_EventID, type, index) && type == kTriggerType)
            workspace->m_TriggerResetMask[index] = true;
    }
}

// Turns an encoded destination into a state index. Values below kSelectorStateEncoding already are
// state indices; a value of kSelectorStateEncoding + 2 names selector 2, whose first passing
// transition gives the next destination. A missing selector, or one where nothing passes, ends in
// state 0.
uint32_t ResolveDestination(const StateMachineConstant* constant, const ValueArrayConstant* layout,
                            const ValueArray* values, uint32_t destination, const StateMachineInput* input,
                            StateMachineMemory* memory, StateMachineWorkspace* workspace)
{
    // Selectors may lead to each other in a cycle that no condition breaks:
    // the walk is capped and then lands in state 0 like a dead end.
    for (int hop = 0; hop <= kMaxSelectorChain; ++hop)
    {
        if (IsAnimatorGone(input) || destination == kNoIndex)
            return 0;
        if (destination < kSelectorStateEncoding)
            return destination;
        const SelectorStateConstant* selector = GetLink(constant->m_SelectorStateConstantArray,
                                                        constant->m_SelectorStateConstantCount,
                                                        destination - kSelectorStateEncoding);
        if (selector == nullptr)
            return 0;
        // Flags add up over the walk, so the type records both kinds if an entry and an exit
        // selector were passed. The caller resets the type to kTransitionFired first.
        memory->m_TransitionType |= selector->m_IsEntry ? kTransitionEnteredSelector : kTransitionExitedSelector;
        if (input->m_BehaviourSender != nullptr)
        {
            input->m_BehaviourSender->SendStateMachineMessage(selector->m_FullPathID,
                                                              selector->m_IsEntry ? kOnStateMachineEnter : kOnStateMachineExit);
            // Sending the message may leave the Animator invalid, so the walk stops here before it
            // evaluates the selector's transitions.
            if (IsAnimatorGone(input))
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        for (uint32_t t = 0; t < selector->m_TransitionConstantCount && taken == nullptr; ++t)
        {
            const SelectorTransitionConstant* candidate = selector->m_TransitionConstantArray[t].Get();
            if (candidate != nullptr && EvaluateSelectorConditions(candidate, layout, values))
                taken = candidate;
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray, taken->m_ConditionConstantCount, layout, workspace);
        destination = taken->m_Destination;
    }
    return 0;
}

// Fires the first transition that passes, in list order, so earlier entries have priority. Returns
// false both when nothing fires and when the Animator became invalid during the walk, which is why
// the caller tests validity separately. On success memory describes the new transition, and a
// start request is left for EvaluateState to place the next state in time.
bool EvaluateTransitionList(const OffsetPtr<OffsetPtr<TransitionConstant> >& list, uint32_t count,
                            const StateTimes& times, TransitionTestResult& result, const ValueArrayConstant* layout,
                            const StateMachineConstant* constant, const StateMachineInput* input,
                            StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace,
                            int32_t sourceStateIndex)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = list[i].Get();
        if (transition == nullptr)
            continue;
        EvaluateTransition(transition, times, result, layout);
        if (!result.m_Passed)
            continue;
        // A transition into the state already playing needs m_CanTransitionToSelf, though not
        // while a transition runs, when it leads back to the state being left. The unresolved
        // destination is compared, so a selector that resolves to the current state is not refused
        // here.
        if (transition->m_DestinationState == memory->m_CurrentStateIndex && !transition->m_CanTransitionToSelf &&
            !memory->m_InTransition)
        {
            result.m_Passed = false;
            continue;
        }
        // Comes after the self-transition test, so that a refused transition does not use up its
        // triggers.
        ConsumeTriggers(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, layout, workspace);
        // Must read m_InTransition before the next line sets it, or every transition would count
        // as an interrupted one.
        memory->m_InInterruptedTransition = memory->m_InTransition;
        memory->m_InTransition = true;
        memory->m_TransitionType = kTransitionFired;
        memory->m_NextStateIndex =
            ResolveDestination(constant, layout, times.m_Values, transition->m_DestinationState, input, memory, workspace);
        if (IsAnimatorGone(input))
            return false;
        memory->m_TransitionIndex = int32_t(i);
        memory->m_TransitionSourceStateIndex = sourceStateIndex;
        memory->m_TransitionDuration = transition->m_TransitionDuration;
        memory->m_TransitionOffset = transition->m_TransitionOffset;
        memory->m_TransitionTime = 0.0f;
        memory->m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : times.m_NormalizedTime;
        // The request is reused to hand the start time to the next state's evaluation. State ID 0
        // distinguishes it from a request to go to a particular state.
        memory->m_ActiveGotoState = true;
        GotoStateInfo* request = input->m_GotoStateInfo;
        if (request != nullptr)
        {
            // The overshoot is turned from normalized time into seconds, as the next state has
            // another length: 0.1 of a 2 second state is 0.2 seconds, which a 4 second state sees
            // as 0.05. A state with clips at speed 0 has infinite duration, and infinity times a
            // zero overshoot would be NaN.
            const float duration = std::isinf(memory->m_CurrentStateDuration) ? 0.0f : memory->m_CurrentStateDuration;
            request->m_StateID = 0;
            request->m_NormalizedTime = transition->m_TransitionOffset;
            request->m_DeltaTime = result.m_Overshoot * duration;
        }
        const StateConstant* next = GetState(constant, memory->m_NextStateIndex);
        output->m_NextState.m_StateID = next != nullptr ? next->m_FullPathID : 0;
        // Decided here so that EvaluateState, which fills in only an undecided mask, does not turn
        // the state's first step into an update.
        output->m_NextState.m_MessageMask = kStateEnteringMask;
        return true;
    }
    return false;
}

namespace
{
struct StateResult
{
    StateOutput* m_Output;
    float m_Duration;
};

// Evaluates the state's tree in each motion set, appends the leaves to the output and returns the
// state's duration before speed is applied. The leaf counts must have been cleared first.
float CollectStateLeaves(const StateConstant* state, StateOutput& output, BlendTreeRecords* trees,
                         const ValueArrayConstant* layout, const StateMachineInput* input,
                         const ClipMuscleConstant* const* clipTable, uint32_t clipCount)
{
    float sum = 0.0f;
    const uint32_t motionSets = trees != nullptr ? std::min(state->m_BlendTreeCount, trees->m_Count) : 0;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const int32_t treeIndex = state->m_BlendTreeConstantIndexArray[i];
        const BlendTreeConstant* tree =
            treeIndex < 0 ? nullptr : GetLink(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, uint32_t(treeIndex));
        if (tree == nullptr)
            continue;
        BlendTreeInput* treeInput = trees->m_Inputs[i];
        BlendTreeOutput* treeOutput = trees->m_Outputs[i];
        if (treeInput == nullptr || treeOutput == nullptr || trees->m_Workspaces[i] == nullptr)
            continue;
        treeInput->m_Constant.Set(layout);
        treeInput->m_Values.Set(input->m_Values);
        const LeafInfoConstant& leafInfo = state->m_LeafInfoArray[i];
        EvaluateBlendTree(tree, treeInput, treeOutput, trees->m_Workspaces[i], clipTable, clipCount,
                          leafInfo.m_IndexOffset);

        MotionSetLeaves& leaves = output.m_Leaves[i];
        uint32_t searchStart = 0;
        const BlendTreeNodeOutput* records = treeOutput->m_OutputBlendArray.Get();
        for (uint32_t r = 0; r < treeOutput->m_MaxBlendedClip; ++r)
        {
            const BlendTreeNodeOutput& record = records[r];
            if (record.m_ID == kBlendTreeNoClip)
                break;
            // Tree records and m_IDArray are matched in the same order, each search starting after
            // the last hit. That lets a clip used twice find its own slot: with IDs 7, 9, 7, two
            // records of ID 7 land on positions 0 and 2. The position plus m_IndexOffset becomes
            // the clip index.
            uint32_t p = searchStart;
            while (p < leafInfo.m_IDCount && leafInfo.m_IDArray[p] != record.m_ID)
                ++p;
            if (p >= leafInfo.m_IDCount)
            {
                searchStart = leafInfo.m_IDCount; // the remaining leaves of this set are dropped too
                continue;
            }
            searchStart = p + 1;
            const uint32_t n = leaves.m_Count++;
            leaves.m_ClipIndices[n] = int32_t(p + leafInfo.m_IndexOffset);
            leaves.m_Weights[n] = record.m_BlendValue;
            leaves.m_TimeScales[n] = record.m_TimeScale * state->m_Speed;
            // Mirroring in both the state and the leaf cancels out. A mirrored state also shifts
            // the leaf by half a cycle.
            leaves.m_Mirrors[n] = state->m_Mirror != record.m_Mirror;
            leaves.m_CycleOffsets[n] = record.m_CycleOffset + state->m_CycleOffset + (state->m_Mirror ? 0.5f : 0.0f);
        }
        // A motion set counts toward the duration only as far as later sets with a tree leave it
        // visible. With timing weights 1 and 0.25 and durations 2 and 4, the result is 2 x 1 x
        // 0.75 + 4 x 0.25 = 2.5.
        float hidden = 1.0f;
        for (uint32_t k = i + 1; k < motionSets; ++k)
        {
            const int32_t laterIndex = state->m_BlendTreeConstantIndexArray[k];
            if (laterIndex >= 0 && GetLink(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, uint32_t(laterIndex)) != nullptr)
                hidden *= 1.0f - input->m_MotionSetTimingWeightArray[k];
        }
        sum += treeOutput->m_Duration * input->m_MotionSetTimingWeightArray[i] * hidden;
    }
    return sum;
}

// Advances one state and stores its new time and duration in the current or next fields of memory,
// chosen by isCurrent. Time is normalized: a 2 second state given 0.5 seconds moves by 0.25. Speed
// enters the duration by magnitude, so a negative speed still moves time forward and its sign
// reaches the leaves through their time scales.
void EvaluateState(const ValueArrayConstant* layout, const StateConstant* state, const StateMachineInput* input,
                   StateMachineMemory* memory, StateResult& result, BlendTreeRecords* trees, bool isCurrent,
                   const ClipMuscleConstant* const* clipTable, uint32_t clipCount, bool gotoStarted,
                   uint32_t motionSetCount)
{
    StateOutput& output = *result.m_Output;
    ClearLeafCounts(output, motionSetCount);
    output.m_IKOnFeet = state->m_IKOnFeet;
    output.m_WriteDefaultValues = state->m_WriteDefaultValues;
    // A state without clips has no duration, also at speed 0 (0/0): it advances by
    // the delta time itself, and its transitions by the delta time as well.
    const float raw = CollectStateLeaves(state, output, trees, layout, input, clipTable, clipCount) / std::fabs(state->m_Speed);
    const float duration = std::isnan(raw) ? 0.0f : raw;
    result.m_Duration = duration;
    const float d = duration == 0.0f ? 1.0f : duration;
    const float step = input->m_DeltaTime / d;
    GotoStateInfo* request = input->m_GotoStateInfo;
    float time, previous;
    // A request with state ID 0 sets the time of the state being evaluated instead of advancing
    // it. Previous time is placed one step earlier, so that the step still has its normal length.
    // Clearing the flag keeps the jump from being applied twice.
    if (memory->m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        time = request->m_NormalizedTime + request->m_DeltaTime / d;
        previous = time - step;
        memory->m_ActiveGotoState = false;
        request->m_DeltaTime = 0.0f;
    }
    else if (gotoStarted)
    {
        // TakeGotoState has already stored the start time in memory, so it is used as it is,
        // without adding this evaluation's step.
        time = memory->m_NextStatePreviousTime;
        previous = time - step;
    }
    else
    {
        previous = isCurrent ? memory->m_CurrentStatePreviousTime : memory->m_NextStatePreviousTime;
        time = previous + step;
    }
    output.m_NormalizedTime = time;
    output.m_PreviousNormalizedTime = previous;
    if (isCurrent)
    {
        memory->m_CurrentStatePreviousTime = time;
        memory->m_CurrentStateDuration = duration;
    }
    else
    {
        memory->m_NextStatePreviousTime = time;
        memory->m_NextStateDuration = duration;
    }
    output.m_StateID = state->m_FullPathID;
    // A state made next by a transition or request arrives with its entering mask already set and
    // keeps it. Otherwise the first evaluation enters the state and later ones update it.
    if (output.m_MessageMask == kMessageMaskUndecided)
        output.m_MessageMask = input->m_EvaluationStage == 1 ? kStateEnteringMask : kStateUpdatingMask;
}

// The list a pass examines; null count for none.
struct TransitionList
{
    const OffsetPtr<OffsetPtr<TransitionConstant> >* list;
    uint32_t count;
    int32_t source;
};

enum PassKind { kAnyStatePass, kCurrentStatePass, kNextStatePass };
}

namespace
{
// A pending request to go to a state starts a transition to it; false when
// there is none or its state is not in this machine.
bool TakeGotoState(const StateMachineConstant* constant, const StateMachineInput* input, StateMachineOutput* output,
                   StateMachineMemory* memory, bool wasInTransition)
{
    GotoStateInfo* request = input->m_GotoStateInfo;
    if (memory->m_ActiveGotoState && request != nullptr)
    {
        // A request for a state this machine does not have changes nothing and stays active.
        const int32_t target = FindStateIndex(constant, request->m_StateID);
        if (target >= 0)
        {
            memory->m_ActiveGotoState = false;
            memory->m_InTransition = true;
            memory->m_InDynamicTransition = true;
            memory->m_NextStateIndex = uint32_t(target);
            // No constant stands behind this transition. m_InDynamicTransition is what keeps the
            // transition lists from being tested while it runs, so only another request can
            // replace it.
            memory->m_TransitionIndex = -1;
            memory->m_TransitionSourceStateIndex = -1;
            memory->m_TransitionDuration = request->m_TransitionDuration;
            memory->m_TransitionOffset = request->m_NormalizedTime;
            memory->m_TransitionTime = request->m_TransitionTime;
            memory->m_NextStatePreviousTime = request->m_TransitionTime + request->m_NormalizedTime;
            memory->m_InInterruptedTransition = wasInTransition;
            output->m_Interrupted = wasInTransition;
            output->m_NextState.m_StateID = request->m_StateID;
            output->m_NextState.m_MessageMask = kStateEnteringMask;
            return true;
        }
    }
    return false;
}

// The order the transition lists are tested in, by the running
// transition's interruption source; the pass count.
// Ordered interruption: the pass holding the running transition tests
// only what comes before it, and the passes after it test nothing.
int OrderTransitionPasses(const TransitionConstant* running, const StateMachineMemory* memory, bool wasInTransition,
                          PassKind passes[3], int& holdingPass, bool& holdingPassIsPartial)
{
    // Without a running transition, source -1 keeps two passes: any state, then the current state.
    // A running one picks its own order, and a source not listed in the switch gives no passes, so
    // nothing can interrupt it.
    const int32_t source = running != nullptr ? running->m_InterruptionSource : -1;
    int passCount = 2;
    switch (source)
    {
        case -1: break;
        case kInterruptionSource: break;
        case kInterruptionDestination: passes[1] = kNextStatePass; break;
        case kInterruptionSourceThenDestination: passCount = 3; break;
        case kInterruptionDestinationThenSource:
            passCount = 3;
            passes[1] = kNextStatePass;
            passes[2] = kCurrentStatePass;
            break;
        default: passCount = 0; break;
    }
    if (running != nullptr && wasInTransition && running->m_OrderedInterruption)
    {
        if (memory->m_TransitionSourceStateIndex == -1)
        {
            holdingPass = 0;
            holdingPassIsPartial = true;
        }
        else
        {
            const bool ownedByCurrent = uint32_t(memory->m_TransitionSourceStateIndex) == memory->m_CurrentStateIndex;
            const PassKind holder = ownedByCurrent ? kCurrentStatePass : kNextStatePass;
            for (int p = 1; p < passCount; ++p)
                if (passes[p] == holder)
                    holdingPass = p;
            // When the current state owns the running transition, its index limits how far that
            // list is tested. Otherwise the index belongs to the list of a source that need not be
            // today's next state, so that pass is tested whole.
            holdingPassIsPartial = ownedByCurrent;
        }
    }
    return passCount;
}

// The next state becomes the current one.
void FinishTransition(StateMachineMemory* memory, StateMachineOutput* output)
{
    // The leaving state's index and duration have to be saved before the lines below overwrite
    // them with those of the next state.
    memory->m_ExitStateIndex = memory->m_CurrentStateIndex;
    memory->m_ExitStateDuration = memory->m_CurrentStateDuration;
    output->m_CurrentState.m_MessageMask = kStateExitingMask;
    memory->m_InTransition = false;
    memory->m_InInterruptedTransition = false;
    memory->m_InDynamicTransition = false;
    memory->m_TransitionTime = 0.0f;
    memory->m_TransitionOffset = 0.0f;
    memory->m_TransitionIndex = -1;
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_CurrentStateIndex = memory->m_NextStateIndex;
    memory->m_CurrentStatePreviousTime = memory->m_NextStatePreviousTime;
    memory->m_CurrentStateDuration = memory->m_NextStateDuration;
    output->m_BlendFactor = 1.0f;
}
}

// Order matters: the current state is evaluated first because exit times are tested against its
// new step, transitions are tested next, and the next state is evaluated last because a transition
// fired here may have just chosen it. A machine without states produces no leaves and zero auto
// weights.
void EvaluateStateMachine(const StateMachineConstant* constant, const StateMachineInput* input,
                          StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace,
                          const ClipMuscleConstant* const* clipTable, uint32_t clipCount)
{
    const uint32_t motionSets = output->m_MotionSetCount;
    output->m_BlendFactor = 0.0f;
    output->m_Interrupted = false;
    ClearLeafCounts(output->m_CurrentState, motionSets);
    ClearLeafCounts(output->m_NextState, motionSets);
    float* autoWeights = memory->m_MotionSetAutoWeightArray.Get();
    const uint32_t weightCount = std::min(motionSets, memory->m_MotionSetCount);
    if (constant->m_StateConstantCount == 0)
    {
        for (uint32_t m = 0; m < weightCount; ++m)
            autoWeights[m] = 0.0f;
        return;
    }
    output->m_CurrentState.m_MessageMask = kMessageMaskUndecided;
    output->m_NextState.m_MessageMask = kMessageMaskUndecided;

    const ValueArrayConstant* layout = workspace->m_ValuesConstant;
    const StateConstant* current = GetState(constant, memory->m_CurrentStateIndex);
    if (current == nullptr)
        return; // checked at load; a bad index plays nothing
    StateResult currentResult = {&output->m_CurrentState, 0.0f};
    EvaluateState(layout, current, input, memory, currentResult, workspace->m_BlendTrees, true, clipTable, clipCount, false,
                  motionSets);
    const StateTimes times = {input->m_Values, output->m_CurrentState.m_NormalizedTime,
                              output->m_CurrentState.m_PreviousNormalizedTime};
    TransitionTestResult result = {false, 0.0f};
    // Read before a request or a fired transition sets m_InTransition, so that a new transition
    // can be told from one that interrupts another.
    const bool wasInTransition = memory->m_InTransition;

    // Starting values for a machine playing one state: a motion set has full weight if the current
    // state has leaves in it. The loop after the next state's evaluation adjusts them for a blend.
    for (uint32_t m = 0; m < weightCount; ++m)
        autoWeights[m] = HasLeaves(output->m_CurrentState, m) ? 1.0f : 0.0f;

    const bool gotoTaken = TakeGotoState(constant, input, output, memory, wasInTransition);

    bool fired = false;
    if (!gotoTaken && !memory->m_InDynamicTransition)
    {
        const TransitionConstant* running = GetCurrentTransition(constant, memory);
        PassKind passes[3] = {kAnyStatePass, kCurrentStatePass, kNextStatePass};
        int holdingPass = -1;
        bool holdingPassIsPartial = false;
        const int passCount = OrderTransitionPasses(running, memory, wasInTransition, passes, holdingPass, holdingPassIsPartial);
        const StateConstant* next = GetState(constant, memory->m_NextStateIndex);
        for (int p = 0; p < passCount && !fired; ++p)
        {
            if (holdingPass >= 0 && p > holdingPass)
                break;
            TransitionList list = {nullptr, 0, -1};
            if (passes[p] == kAnyStatePass)
                list = {&constant->m_AnyStateTransitionConstantArray, constant->m_AnyStateTransitionConstantCount, -1};
            else if (passes[p] == kCurrentStatePass)
                list = {&current->m_TransitionConstantArray, current->m_TransitionConstantCount, int32_t(memory->m_CurrentStateIndex)};
            else if (next != nullptr)
                list = {&next->m_TransitionConstantArray, next->m_TransitionConstantCount, int32_t(memory->m_NextStateIndex)};
            if (list.list == nullptr)
                continue;
            uint32_t count = list.count;
            // With the running transition at index 2 of this list, only entries 0 and 1 are
            // tested; the running one and those after it cannot interrupt it.
            if (p == holdingPass && holdingPassIsPartial)
                count = std::min(count, uint32_t(memory->m_TransitionIndex));
            fired = EvaluateTransitionList(*list.list, count, times, result, layout, constant, input, output, memory,
                                           workspace, list.source);
            if (IsAnimatorGone(input))
                return;
            output->m_Interrupted = fired && wasInTransition;
        }
    }

    if (!memory->m_InTransition)
        return;
    // Transition time advances in units of the current state's duration, and m_TransitionDuration
    // is measured in the same units. With a delta of 0.1, a 2 second state and a transition
    // duration of 0.25, the step is 0.05 / 0.25 = 0.2. A duration of 0 becomes 1, as in
    // EvaluateState.
    const float currentDuration = memory->m_CurrentStateDuration == 0.0f ? 1.0f : memory->m_CurrentStateDuration;
    // A transition that fired in this evaluation has not run for the whole delta, so its first
    // step consists of the overshoot past the exit time alone.
    float advance = fired ? 0.0f : input->m_DeltaTime / currentDuration;
    advance += result.m_Overshoot;
    // Avoids a division by zero and completes the transition in this same evaluation.
    if (memory->m_TransitionDuration == 0.0f)
        memory->m_TransitionTime += 1.0f;
    else
        memory->m_TransitionTime += advance / memory->m_TransitionDuration;
    output->m_BlendFactor = std::min(1.0f, std::max(0.0f, memory->m_TransitionTime));

    // Fetched again, since a request or a fired transition may have changed m_NextStateIndex since
    // the passes were set up.
    const StateConstant* next = GetState(constant, memory->m_NextStateIndex);
    if (next != nullptr)
    {
        StateResult nextResult = {&output->m_NextState, 0.0f};
        EvaluateState(layout, next, input, memory, nextResult, workspace->m_BlendTrees, false, clipTable, clipCount,
                      gotoTaken, motionSets);
    }
    // A motion set with leaves on one side only fades with that side: at blend factor 0.3 it gets
    // 0.7 if only the current state has leaves and 0.3 if only the next one does. With leaves on
    // both sides it keeps weight 1, and with none it keeps 0.
    for (uint32_t m = 0; m < weightCount; ++m)
    {
        const bool inCurrent = HasLeaves(output->m_CurrentState, m);
        const bool inNext = HasLeaves(output->m_NextState, m);
        if (inCurrent && !inNext)
            autoWeights[m] = 1.0f - output->m_BlendFactor;
        else if (inNext && !inCurrent)
            autoWeights[m] = output->m_BlendFactor;
    }
    // Runs after the next state's evaluation because it copies that state's time and duration into
    // the current fields. The output keeps both states' leaves, with blend factor 1 giving the
    // next state full weight.
    if (memory->m_TransitionTime >= 1.0f)
        FinishTransition(memory, output);
}
}
