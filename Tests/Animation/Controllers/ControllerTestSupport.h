/*
 * Builds controller blobs in memory for the tests and gives them a form that the transfer
 * functions can read and write. Small helpers copy values and links into an allocator, and others
 * fill in single description or node records. MakeFixture joins them: it lets
 * BuildControllerConstant make a plain controller from a description, then adds by hand the blend
 * tree, selectors, second motion set and second layer. All records belong to the allocator passed
 * in and are valid only as long as it lives. Tests refer to states, nodes and selectors by index,
 * so their order matters.
 */
#pragma once
// Shared by the controller suites: controller blobs made with the builder,
// a fixture that uses every kind of record, and the blob's stored form as a
// stream's root value.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace controller_test_support
{
// The blob fields of a controller with their own allocator, and a field after
// them that is found only when the blob ends where the reader expects.
struct ControllerHolder
{
    // Owns the memory behind blob, both when a fixture is built into it and when a blob is read,
    // so a test must keep the holder for as long as it uses the blob.
    trovel::memory::ChainedAllocator allocator{4096};
    trovel::ControllerConstant* blob = nullptr;
    uint32_t size = 0;
    uint32_t trailer = 0;
    const char* readFault = nullptr;

    static const char* GetTypeString() { return "ControllerHolder"; }
    // One function serves reading, writing and type tree generation, so the order of the two calls
    // is the stored order.
    template<class T>
    void Transfer(T& t)
    {
        TransferControllerConstant(t, blob, size, allocator, readFault);
        t.Transfer(trailer, "m_Trailer");
    }
};

// Copies the values into the allocator, since the vector is gone after the call. Alignment is
// raised to at least 4, which matters for bytes: uint8_t asks for 1 and gets 4. The type must be
// given in the call, as it cannot be deduced from a braced list.
template<class T>
T* Run(trovel::memory::Allocator& allocator, const std::vector<T>& values)
{
    T* items = allocator.ConstructArray<T>(values.size(), alignof(T) < 4 ? 4 : alignof(T));
    for (size_t i = 0; i < values.size(); ++i)
        items[i] = values[i];
    return items;
}

// Makes an array of links to existing records and sets array and count together, so the two cannot
// disagree. The records are not copied: a later change to one is seen through the link. An earlier
// array is replaced, not extended.
template<class T>
void Links(trovel::memory::Allocator& allocator, trovel::OffsetPtr<trovel::OffsetPtr<T> >& array, uint32_t& count,
           const std::vector<T*>& records)
{
    count = static_cast<uint32_t>(records.size());
    trovel::OffsetPtr<T>* links = allocator.ConstructArray<trovel::OffsetPtr<T> >(records.size(), 8);
    for (size_t i = 0; i < records.size(); ++i)
        links[i].Set(records[i]);
    array.Set(links);
}

inline ControllerDescription::Condition Condition(const char* parameter, uint32_t mode, float threshold = 0.0f)
{
    ControllerDescription::Condition c;
    c.parameter = parameter;
    c.mode = mode;
    c.threshold = threshold;
    return c;
}

// The value is a float for every type, so the int parameter count is given as 3.0f and a bool as
// 1.0f.
inline ControllerDescription::Parameter Parameter(const char* name, uint32_t type, float value = 0.0f)
{
    ControllerDescription::Parameter p;
    p.name = name;
    p.type = type;
    p.defaultValue = value;
    return p;
}

inline ControllerDescription::State State(const char* name, int32_t motion)
{
    ControllerDescription::State s;
    s.name = name;
    s.motion = motion;
    return s;
}

// States are given by their position in the layer; -1 as the source stands for any state.
inline ControllerDescription::Transition Transition(int32_t from, int32_t to)
{
    ControllerDescription::Transition t;
    t.from = from;
    t.to = to;
    return t;
}

inline trovel::BlendTreeNodeConstant* Leaf(trovel::memory::Allocator& a, uint32_t clip)
{
    // A leaf sets no children and no blend data; those fields keep their defaults.
    trovel::BlendTreeNodeConstant* node = a.Construct<trovel::BlendTreeNodeConstant>(8);
    node->m_ClipID = clip;
    node->m_Duration = 1.0f;
    return node;
}

// An inner node of `type` over the two leaves `first` and first + 1.
inline trovel::BlendTreeNodeConstant* Inner(trovel::memory::Allocator& a, uint32_t type, uint32_t first,
                                            uint32_t xParameter, uint32_t yParameter)
{
    using namespace trovel;
    BlendTreeNodeConstant* node = a.Construct<BlendTreeNodeConstant>(8);
    node->m_BlendType = type;
    node->m_BlendEventID = xParameter;
    node->m_BlendEventYID = yParameter;
    node->m_ChildCount = 2;
    // Children are indices into the tree's node array, so the caller has to place both children at
    // first and first + 1.
    node->m_ChildIndices.Set(Run<uint32_t>(a, {first, first + 1}));
    if (type == kBlendSimple1D)
    {
        Blend1dDataConstant* data = a.Construct<Blend1dDataConstant>(8);
        data->m_ChildThresholdCount = 2;
        // One threshold for each child, in rising order.
        data->m_ChildThresholdArray.Set(Run<float>(a, {0.0f, 1.0f}));
        node->m_Blend1dData.Set(data);
    }
    else if (type == kBlendDirect)
    {
        BlendDirectDataConstant* data = a.Construct<BlendDirectDataConstant>(8);
        data->m_ChildBlendEventIDCount = 2;
        // A direct node has a parameter for each child: x weighs the first and y the second.
        data->m_ChildBlendEventIDArray.Set(Run<uint32_t>(a, {xParameter, yParameter}));
        data->m_NormalizedBlendValues = true;
        node->m_BlendDirectData.Set(data);
    }
    else
    {
        // The three 2D types share this record and get the same numbers.
        Blend2dDataConstant* data = a.Construct<Blend2dDataConstant>(8);
        data->m_ChildPositionCount = 2;
        data->m_ChildPositionArray.Set(Run<float2>(a, {{1.0f, 0.0f}, {0.0f, 1.0f}}));
        data->m_ChildMagnitudeCount = 2;
        data->m_ChildMagnitudeArray.Set(Run<float>(a, {1.0f, 1.0f}));
        // Pair tables hold an entry for each ordered pair of children, 2 * 2 = 4. Entry 1 is
        // position 0 minus position 1, (1, 0) - (0, 1) = (1, -1), entry 2 is its opposite, and a
        // child paired with itself gives zero.
        data->m_ChildPairVectorCount = 4;
        data->m_ChildPairVectorArray.Set(Run<float2>(a, {{0, 0}, {1, -1}, {-1, 1}, {0, 0}}));
        data->m_ChildPairAvgMagInvCount = 4;
        data->m_ChildPairAvgMagInvArray.Set(Run<float>(a, {0.0f, 0.5f, 0.5f, 0.0f}));
        data->m_ChildNeighborListCount = 2;
        MotionNeighborList* lists = a.ConstructArray<MotionNeighborList>(2, 8);
        // With two children, each is the only neighbour of the other.
        lists[0].m_NeighborCount = 1;
        lists[0].m_NeighborArray.Set(Run<uint32_t>(a, {1}));
        lists[1].m_NeighborCount = 1;
        lists[1].m_NeighborArray.Set(Run<uint32_t>(a, {0}));
        data->m_ChildNeighborListArray.Set(lists);
        node->m_Blend2dData.Set(data);
    }
    return node;
}

// Every kind of record: parameters of the four kinds; layer "Base" with Idle,
// Walk and Blend (a tree whose inner nodes use blend types 0 to 4), a
// transition into selector 2, which leads through selector 0 to Walk; a
// second, synchronized layer "Upper" that replays Base's machine with motion
// set 1 and a skeleton mask.
inline trovel::ControllerConstant* MakeFixture(trovel::memory::Allocator& a, std::map<uint32_t, EngineString>& paths)
{
    using namespace trovel;
    ControllerDescription d;
    d.parameters = {Parameter("speed", kFloatType, 0.5f), Parameter("count", kIntType, 3.0f),
                    Parameter("move", kBoolType, 1.0f), Parameter("attack", kTriggerType),
                    Parameter("x", kFloatType, 0.25f), Parameter("y", kFloatType, 0.75f)};
    ControllerDescription::Layer base;
    base.name = "Base";
    // Idle and Walk play motions 0 and 1. Blend gets -1, no motion, because its tree is attached
    // after the build.
    base.states = {State("Idle", 0), State("Walk", 1), State("Blend", -1)};
    ControllerDescription::Transition toWalk = Transition(0, 1);
    // Both conditions hold with the default values: move is 1, and count is 3, which is above 2.
    toWalk.conditions = {Condition("move", kConditionModeIf), Condition("count", kConditionModeGreater, 2.0f)};
    toWalk.duration = 0.25f;
    toWalk.hasExitTime = true;
    toWalk.exitTime = 0.75f;
    ControllerDescription::Transition anyToIdle = Transition(-1, 0);
    anyToIdle.conditions = {Condition("attack", kConditionModeIf)};
    base.transitions = {toWalk, anyToIdle};
    d.layers = {base};
    std::string error;
    ControllerConstant* controller = BuildControllerConstant(d, a, paths, error);
    if (controller == nullptr)
        return nullptr;
    // The tree nodes refer to parameters by name hash, so these names must match two entries of
    // the parameter list above.
    const uint32_t x = ControllerNameHash("x"), y = ControllerNameHash("y");

    StateMachineConstant* machine = controller->m_StateMachineArray[0].Get();
    // The Blend state's tree: root 1D over nodes 1 and 2, node 1 simple
    // directional over 3 and 4 (freeform directional), node 2 cartesian over
    // 5 and 6 (direct), leaves 7 to 14.
    BlendTreeConstant* tree = a.Construct<BlendTreeConstant>(8);
    // Children come after their parent in the list. Node 3 is freeform directional over leaves 7
    // and 8, node 4 direct over 9 and 10, and nodes 5 and 6 are 1D over 11 to 14. The fault tests
    // pick nodes 0, 1, 3 and 4 by these positions.
    std::vector<BlendTreeNodeConstant*> nodes = {Inner(a, kBlendSimple1D, 1, x, kBlendTreeNoClip),
                                                 Inner(a, kBlendSimpleDirectional2D, 3, x, y),
                                                 Inner(a, kBlendFreeformCartesian2D, 5, x, y),
                                                 Inner(a, kBlendFreeformDirectional2D, 7, x, y),
                                                 Inner(a, kBlendDirect, 9, x, y),
                                                 Inner(a, kBlendSimple1D, 11, x, kBlendTreeNoClip),
                                                 Inner(a, kBlendSimple1D, 13, y, kBlendTreeNoClip)};
    // Leaf nodes 7 to 14 play clips 2 to 9, following clips 0 and 1 of Idle and Walk.
    for (uint32_t leaf = 0; leaf < 8; ++leaf)
        nodes.push_back(Leaf(a, 2 + leaf));
    Links(a, tree->m_NodeArray, tree->m_NodeCount, nodes);

    // Two motion sets per state: set 1 belongs to the synchronized layer.
    machine->m_MotionSetCount = 2;
    // Every state has to grow to two entries, because the invariant check rejects a state whose
    // count differs from the machine's motion sets.
    for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
    {
        StateConstant* state = machine->m_StateConstantArray[s].Get();
        // The builder's entry is read before the array is replaced below; afterwards it could no
        // longer be reached through the state.
        const int32_t own = state->m_BlendTreeConstantIndexArray[0];
        LeafInfoConstant* leaves = a.ConstructArray<LeafInfoConstant>(2, 8);
        leaves[0].m_IDCount = state->m_LeafInfoArray[0].m_IDCount;
        // Both leaf infos now refer to the same ID array; only the link is new.
        leaves[0].m_IDArray.Set(state->m_LeafInfoArray[0].m_IDArray.Get());
        leaves[0].m_IndexOffset = state->m_LeafInfoArray[0].m_IndexOffset;
        // Set 1 has no clips of its own. Its offset follows the leaves of set 0: one for Idle, one
        // for Walk and eight for Blend make 10.
        leaves[1].m_IndexOffset = 10;
        // This counts motion sets and covers both the index and the leaf info array. The number of
        // trees is m_BlendTreeConstantCount, which is separate.
        state->m_BlendTreeCount = 2;
        state->m_BlendTreeConstantIndexArray.Set(Run<int32_t>(a, {own, -1}));
        state->m_LeafInfoArray.Set(leaves);
    }
    StateConstant* blend = machine->m_StateConstantArray[2].Get();
    Links(a, blend->m_BlendTreeConstantArray, blend->m_BlendTreeConstantCount, std::vector<BlendTreeConstant*>{tree});
    // Motion set 0 now uses tree 0, while entry 1 stays -1. The writes go to the arrays made in
    // the loop above.
    blend->m_BlendTreeConstantIndexArray[0] = 0;
    blend->m_LeafInfoArray[0].m_IDCount = 8;
    blend->m_LeafInfoArray[0].m_IDArray.Set(Run<uint32_t>(a, {2, 3, 4, 5, 6, 7, 8, 9}));
    // The eight IDs match the clips of the leaf nodes, and their offset comes after the single
    // leaves of Idle and Walk.
    blend->m_LeafInfoArray[0].m_IndexOffset = 2;
    blend->m_Mirror = true;
    blend->m_CycleOffset = 0.125f;

    // Selectors: 0 (entry) leads to Walk when "move" holds, 1 (exit) to
    // nothing, 2 (entry) to selector 0.
    std::vector<SelectorStateConstant*> selectors;
    // A destination takes one of three forms: a plain state index (1 is Walk), kNoIndex for
    // nothing, or kSelectorStateEncoding plus a selector index, here 0.
    const uint32_t destinations[3] = {1, kNoIndex, kSelectorStateEncoding};
    for (uint32_t s = 0; s < 3; ++s)
    {
        SelectorStateConstant* selector = a.Construct<SelectorStateConstant>(8);
        selector->m_IsEntry = s != 1;
        selector->m_FullPathID = 100 + s;
        SelectorTransitionConstant* transition = a.Construct<SelectorTransitionConstant>(8);
        transition->m_Destination = destinations[s];
        // Only selector 0 has a condition; the transitions of the other two are left with none.
        if (s == 0)
        {
            ConditionConstant* condition = a.Construct<ConditionConstant>(8);
            condition->m_EventID = ControllerNameHash("move");
            Links(a, transition->m_ConditionConstantArray, transition->m_ConditionConstantCount,
                  std::vector<ConditionConstant*>{condition});
        }
        Links(a, selector->m_TransitionConstantArray, selector->m_TransitionConstantCount,
              std::vector<SelectorTransitionConstant*>{transition});
        selectors.push_back(selector);
    }
    Links(a, machine->m_SelectorStateConstantArray, machine->m_SelectorStateConstantCount, selectors);
    StateConstant* walk = machine->m_StateConstantArray[1].Get();
    TransitionConstant* toSelector = a.Construct<TransitionConstant>(8);
    // Walk thus leads to selector 2, that one to selector 0, and from there back to Walk, so
    // resolving it passes through two selectors.
    toSelector->m_DestinationState = kSelectorStateEncoding + 2;
    toSelector->m_HasExitTime = true;
    toSelector->m_InterruptionSource = kInterruptionDestinationThenSource;
    // The description gives Walk no transition of its own, so nothing is lost by setting the
    // array.
    Links(a, walk->m_TransitionConstantArray, walk->m_TransitionConstantCount, std::vector<TransitionConstant*>{toSelector});

    LayerConstant* upper = a.Construct<LayerConstant>(8);
    // The layer has no machine of its own. It shares machine 0 with Base and differs in the motion
    // set, which must stay below m_MotionSetCount.
    upper->m_StateMachineIndex = 0;
    upper->m_StateMachineMotionSetIndex = 1;
    upper->m_Binding = ControllerNameHash("Upper");
    upper->m_LayerBlendingMode = kLayerBlendingAdditive;
    upper->m_DefaultWeight = 0.5f;
    upper->m_SyncedLayerAffectsTiming = true;
    upper->m_BodyMask = HumanPoseMask(0x12345678u, 0x9u);
    SkeletonMask* mask = a.Construct<SkeletonMask>(8);
    mask->m_Count = 2;
    SkeletonMaskElement elements[2];
    elements[0].m_PathHash = 77;
    elements[0].m_Weight = 1.0f;
    elements[1].m_PathHash = 78;
    elements[1].m_Weight = 0.5f;
    mask->m_Data.Set(Run<SkeletonMaskElement>(a, {elements[0], elements[1]}));
    upper->m_SkeletonMask.Set(mask);
    // The builder did not know this layer, so its name is added to the map here.
    paths[upper->m_Binding] = EngineString("Upper");
    // The Base link is read out before Links replaces the array, and Base stays first, so Upper is
    // layer 1.
    std::vector<LayerConstant*> layers = {controller->m_LayerArray[0].Get(), upper};
    Links(a, controller->m_LayerArray, controller->m_LayerCount, layers);
    return controller;
}
}
