/*
 * Walks a controller blob from the top down and stops at the first field that doesn't hold
 * together, returning that field's name, or null when nothing is wrong. Layers come first, then
 * the state machines with their states, transitions, blend trees and selectors, and last the
 * parameter table with its default values. Links are tested before they are followed, so the order
 * of the tests inside a function matters. Nothing is written, and the names are string literals,
 * so the caller has nothing to free.
 */
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"

#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
namespace
{
// Decodes one number that names either a state or a selector. With 4 states and 3 selectors, 0 to
// 3 and 30000 to 30002 pass, while 4 and 30003 are refused.
bool IsValidDestination(uint32_t destination, const StateMachineConstant* machine)
{
    // This has to come first: kNoIndex lies above kSelectorStateEncoding and would otherwise be
    // taken for a huge selector index.
    if (destination == kNoIndex)
        return true;
    if (destination < kSelectorStateEncoding)
        return destination < machine->m_StateConstantCount;
    return destination - kSelectorStateEncoding < machine->m_SelectorStateConstantCount;
}

// Every link of an array of links is set.
template<class T>
bool LinksAreSet(const OffsetPtr<OffsetPtr<T> >& array, uint32_t count)
{
    // An empty array may leave its pointer null. The loop below indexes the array, so this test
    // can't move after it.
    if (count != 0 && array.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (array[i].IsNull())
            return false;
    return true;
}

// For arrays of plain values, which have no inner links to test. The count is taken as stated,
// since the pointer doesn't tell how long the storage is.
template<class T>
bool ArrayIsSet(const OffsetPtr<T>& array, uint32_t count)
{
    return count == 0 || !array.IsNull();
}

const char* FindConditionsFault(const OffsetPtr<OffsetPtr<ConditionConstant> >& conditions, uint32_t count)
{
    return LinksAreSet(conditions, count) ? nullptr : "m_ConditionConstantArray";
}

// Serves a state's own transitions and the machine's any-state ones alike. The machine is passed
// along because its state and selector counts limit the destinations.
const char* FindTransitionsFault(const OffsetPtr<OffsetPtr<TransitionConstant> >& transitions, uint32_t count,
                                 const StateMachineConstant* machine)
{
    if (!LinksAreSet(transitions, count))
        return "m_TransitionConstantArray";
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant* transition = transitions[t].Get();
        if (const char* fault = FindConditionsFault(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount))
            return fault;
        if (!IsValidDestination(transition->m_DestinationState, machine))
            return "m_DestinationState";
    }
    return nullptr;
}

const char* FindBlendTreeFault(const BlendTreeConstant* tree)
{
    if (!LinksAreSet(tree->m_NodeArray, tree->m_NodeCount))
        return "m_NodeArray";
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        const uint32_t children = node->m_ChildCount;
        if (!ArrayIsSet(node->m_ChildIndices, children))
            return "m_ChildIndices";
        // A child has to come after its parent in the array, which rules out cycles, so a walk
        // down the tree ends. In a tree of 5 nodes, node 1 may have children 2 to 4, but not 0 or
        // itself.
        for (uint32_t c = 0; c < children; ++c)
            if (node->m_ChildIndices[c] <= n || node->m_ChildIndices[c] >= tree->m_NodeCount)
                return "m_ChildIndices";
        // A leaf has nothing to blend, so its blend data may be unset whatever its m_BlendType
        // says.
        if (children == 0)
            continue;
        switch (node->m_BlendType)
        {
            case kBlendSimple1D:
                if (node->m_Blend1dData.IsNull() || node->m_Blend1dData->m_ChildThresholdCount != children ||
                    !ArrayIsSet(node->m_Blend1dData->m_ChildThresholdArray, children))
                    return "m_ChildThresholdArray";
                break;
            case kBlendSimpleDirectional2D:
            case kBlendFreeformDirectional2D:
            case kBlendFreeformCartesian2D:
            {
                const Blend2dDataConstant* data = node->m_Blend2dData.Get();
                if (data == nullptr || data->m_ChildPositionCount != children || !ArrayIsSet(data->m_ChildPositionArray, children))
                    return "m_ChildPositionArray";
                // This type needs only the positions, so the pair and neighbor tables below may be
                // absent.
                if (node->m_BlendType == kBlendSimpleDirectional2D)
                    break;
                // The pair tables have a place for each child combined with each child, itself
                // included: 3 children need 9 entries.
                const uint32_t pairs = children * children;
                // Magnitudes are demanded only of the directional type; a cartesian node passes
                // without them.
                if (node->m_BlendType == kBlendFreeformDirectional2D &&
                    (data->m_ChildMagnitudeCount != children || !ArrayIsSet(data->m_ChildMagnitudeArray, children)))
                    return "m_ChildMagnitudeArray";
                if (data->m_ChildPairVectorCount != pairs || !ArrayIsSet(data->m_ChildPairVectorArray, pairs))
                    return "m_ChildPairVectorArray";
                if (data->m_ChildPairAvgMagInvCount != pairs || !ArrayIsSet(data->m_ChildPairAvgMagInvArray, pairs))
                    return "m_ChildPairAvgMagInvArray";
                if (data->m_ChildNeighborListCount != children || !ArrayIsSet(data->m_ChildNeighborListArray, children))
                    return "m_ChildNeighborListArray";
                // Lists may differ in length or be empty. Their entries are positions among this
                // node's children, not node indices: with 3 children, 3 is refused even if the
                // tree has a node 3.
                for (uint32_t c = 0; c < children; ++c)
                {
                    const MotionNeighborList& list = data->m_ChildNeighborListArray[c];
                    if (!ArrayIsSet(list.m_NeighborArray, list.m_NeighborCount))
                        return "m_NeighborArray";
                    for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
                        if (list.m_NeighborArray[k] >= children)
                            return "m_NeighborArray";
                }
                break;
            }
            case kBlendDirect:
                if (node->m_BlendDirectData.IsNull() || node->m_BlendDirectData->m_ChildBlendEventIDCount != children ||
                    !ArrayIsSet(node->m_BlendDirectData->m_ChildBlendEventIDArray, children))
                    return "m_ChildBlendEventIDArray";
                break;
            default:
                break; // hands out no weights
        }
    }
    return nullptr;
}

const char* FindStateFault(const StateConstant* state, const StateMachineConstant* machine)
{
    if (const char* fault = FindTransitionsFault(state->m_TransitionConstantArray, state->m_TransitionConstantCount, machine))
        return fault;
    // Both per-motion-set arrays need one slot for each of the machine's motion sets, so that one
    // motion-set index fits them all. In a machine with 2 motion sets, a state with 1 or 3 slots
    // is refused.
    if (state->m_BlendTreeCount != machine->m_MotionSetCount || !ArrayIsSet(state->m_BlendTreeConstantIndexArray, state->m_BlendTreeCount))
        return "m_BlendTreeConstantIndexArray";
    if (!ArrayIsSet(state->m_LeafInfoArray, state->m_BlendTreeCount))
        return "m_LeafInfoArray";
    if (!LinksAreSet(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount))
        return "m_BlendTreeConstantArray";
    for (uint32_t m = 0; m < state->m_BlendTreeCount; ++m)
    {
        const int32_t index = state->m_BlendTreeConstantIndexArray[m];
        // With 2 trees, -1, 0 and 1 pass. The cast to unsigned is reached only when the index
        // isn't negative, so -1 can't turn into a large number.
        if (index < -1 || (index >= 0 && uint32_t(index) >= state->m_BlendTreeConstantCount))
            return "m_BlendTreeConstantIndexArray";
        const LeafInfoConstant& leaves = state->m_LeafInfoArray[m];
        if (!ArrayIsSet(leaves.m_IDArray, leaves.m_IDCount))
            return "m_IDArray";
    }
    // Goes through the state's whole tree array, so a tree that no motion set points to is checked
    // too.
    for (uint32_t b = 0; b < state->m_BlendTreeConstantCount; ++b)
        if (const char* fault = FindBlendTreeFault(state->m_BlendTreeConstantArray[b].Get()))
            return fault;
    return nullptr;
}

const char* FindStateMachineFault(const StateMachineConstant* machine)
{
    if (!LinksAreSet(machine->m_StateConstantArray, machine->m_StateConstantCount))
        return "m_StateConstantArray";
    if (!LinksAreSet(machine->m_SelectorStateConstantArray, machine->m_SelectorStateConstantCount))
        return "m_SelectorStateConstantArray";
    // Without states there is nothing to start in, so the default of 0 is let through.
    if (machine->m_StateConstantCount != 0 && machine->m_DefaultState >= machine->m_StateConstantCount)
        return "m_DefaultState";
    for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        if (const char* fault = FindStateFault(machine->m_StateConstantArray[s].Get(), machine))
            return fault;
    if (const char* fault = FindTransitionsFault(machine->m_AnyStateTransitionConstantArray,
                                                 machine->m_AnyStateTransitionConstantCount, machine))
        return fault;
    for (uint32_t s = 0; s < machine->m_SelectorStateConstantCount; ++s)
    {
        const SelectorStateConstant* selector = machine->m_SelectorStateConstantArray[s].Get();
        if (!LinksAreSet(selector->m_TransitionConstantArray, selector->m_TransitionConstantCount))
            return "m_TransitionConstantArray";
        // Selector transitions are a record type of their own, so FindTransitionsFault can't take
        // them. The destination encoding is the same.
        for (uint32_t t = 0; t < selector->m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant* transition = selector->m_TransitionConstantArray[t].Get();
            if (const char* fault = FindConditionsFault(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount))
                return fault;
            if (!IsValidDestination(transition->m_Destination, machine))
                return "m_Destination";
        }
    }
    return nullptr;
}

// Matches the parameter layout against the storage for the defaults. A parameter's m_Index counts
// within the slots of its own type, not within the whole table.
const char* FindValuesFault(const ValueArrayConstant* layout, const ValueArray* values)
{
    if (layout == nullptr)
        return "m_Values";
    if (values == nullptr)
        return "m_DefaultValues";
    if (!ArrayIsSet(layout->m_ValueArray, layout->m_Count))
        return "m_ValueArray";
    if (!ArrayIsSet(values->m_BoolValues, values->m_BoolCount) || !ArrayIsSet(values->m_IntValues, values->m_IntCount) ||
        !ArrayIsSet(values->m_FloatValues, values->m_FloatCount) ||
        !ArrayIsSet(values->m_PositionValues, values->m_PositionCount) ||
        !ArrayIsSet(values->m_QuaternionValues, values->m_QuaternionCount) ||
        !ArrayIsSet(values->m_ScaleValues, values->m_ScaleCount))
        return "m_DefaultValues";
    for (uint32_t i = 0; i < layout->m_Count; ++i)
    {
        const ValueConstant& value = layout->m_ValueArray[i];
        uint32_t slots = 0;
        switch (value.m_Type)
        {
            case kFloatType: slots = values->m_FloatCount; break;
            case kIntType: slots = values->m_IntCount; break;
            case kBoolType:
            // Triggers live in the bool slots, so both types are held to the same count.
            case kTriggerType: slots = values->m_BoolCount; break;
            case kPositionType: slots = values->m_PositionCount; break;
            case kQuaternionType: slots = values->m_QuaternionCount; break;
            case kScaleType: slots = values->m_ScaleCount; break;
            default: return "m_Type";
        }
        // With 2 float slots, a float parameter may use index 0 or 1. A type without slots refuses
        // every index.
        if (value.m_Index >= slots)
            return "m_Index";
    }
    return nullptr;
}
}

const char* FindControllerConstantFault(const ControllerConstant* constant)
{
    if (constant == nullptr)
        return "m_Controller";
    if (!LinksAreSet(constant->m_StateMachineArray, constant->m_StateMachineCount))
        return "m_StateMachineArray";
    if (!LinksAreSet(constant->m_LayerArray, constant->m_LayerCount))
        return "m_LayerArray";
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const LayerConstant* layer = constant->m_LayerArray[l].Get();
        // Skips the motion-set index and the skeleton mask as well, so neither is checked for such
        // a layer.
        if (layer->m_StateMachineIndex == kNoIndex)
            continue;
        if (layer->m_StateMachineIndex >= constant->m_StateMachineCount)
            return "m_StateMachineIndex";
        // The machine hasn't been checked itself yet; only its motion-set count, a plain number,
        // is read here.
        const StateMachineConstant* machine = constant->m_StateMachineArray[layer->m_StateMachineIndex].Get();
        if (layer->m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
            return "m_StateMachineMotionSetIndex";
        if (!layer->m_SkeletonMask.IsNull() &&
            !ArrayIsSet(layer->m_SkeletonMask->m_Data, layer->m_SkeletonMask->m_Count))
            return "m_SkeletonMask";
    }
    // Goes by the machine array and not through the layers, so a machine shared by several layers
    // is checked once, and one that no layer names is checked too.
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
        if (const char* fault = FindStateMachineFault(constant->m_StateMachineArray[m].Get()))
            return fault;
    return FindValuesFault(constant->m_Values.Get(), constant->m_DefaultValues.Get());
}
}
