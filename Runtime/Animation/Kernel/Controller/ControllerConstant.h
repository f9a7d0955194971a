#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

// The compiled animator controller: a read-only blob of layers, state
// machines, states, transitions and selectors, with the blend trees the
// states play and the parameter table. Loaded once, then shared without
// locks by the main thread and evaluation jobs.
//
// Every record holds its defaults in its constructor: readers and writers
// give a null link a fresh default record before they walk it.
namespace trovel
{
struct BlendTreeConstant;
struct ValueArrayConstant;
struct ValueArray;

// Destinations below this are state indices; from it on, selector indices.
enum { kSelectorStateEncoding = 30000 };
// A destination or state-machine index that names nothing.
enum { kNoIndex = 0xFFFFFFFFu };

enum ConditionMode
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7
};

enum TransitionInterruptionSource
{
    kInterruptionNone = 0,
    kInterruptionSource = 1,
    kInterruptionDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4
};

enum LayerBlendingMode
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1
};


struct SkeletonMaskElement // 8 bytes
{
    uint32_t m_PathHash;
    float m_Weight;

    SkeletonMaskElement() : m_PathHash(0), m_Weight(0.0f) {}
};
static_assert(sizeof(SkeletonMaskElement) == 8, "two words");

struct SkeletonMask
{
    uint32_t m_Count;
    OffsetPtr<SkeletonMaskElement> m_Data;

    SkeletonMask() : m_Count(0) {}
};

// The clips of one state's leaves in one motion set: leaf clip m_IDArray[i]
// plays entry m_IndexOffset + i of the motion set's clip list.
struct LeafInfoConstant
{
    uint32_t m_IDCount;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset;

    LeafInfoConstant() : m_IDCount(0), m_IndexOffset(0) {}
};

struct ConditionConstant // 16 bytes in the stored form
{
    uint32_t m_ConditionMode; // ConditionMode; anything else never holds
    uint32_t m_EventID;       // parameter name hash
    float m_EventThreshold;
    float m_ExitTime; // kept, never read

    ConditionConstant() : m_ConditionMode(kConditionModeIf), m_EventID(0), m_EventThreshold(0.0f), m_ExitTime(0.0f) {}
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount;
    OffsetPtr<OffsetPtr<ConditionConstant> > m_ConditionConstantArray;
    uint32_t m_DestinationState; // state index, kSelectorStateEncoding + selector, or kNoIndex
    uint32_t m_FullPathID;
    uint32_t m_ID;
    uint32_t m_UserID;
    float m_TransitionDuration; // in normalized time of the source state
    float m_TransitionOffset;   // normalized time at which the destination starts
    float m_ExitTime;           // up to 1: in every loop; above: once
    bool m_HasExitTime;
    int32_t m_InterruptionSource; // TransitionInterruptionSource; other values act as none
    bool m_OrderedInterruption;
    bool m_CanTransitionToSelf;

    TransitionConstant()
        : m_ConditionConstantCount(0), m_DestinationState(0), m_FullPathID(0), m_ID(0), m_UserID(0),
          m_TransitionDuration(0.0f), m_TransitionOffset(0.0f), m_ExitTime(0.9f), m_HasExitTime(false),
          m_InterruptionSource(kInterruptionNone), m_OrderedInterruption(true), m_CanTransitionToSelf(false)
    {
    }
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination; // encoded as TransitionConstant::m_DestinationState
    uint32_t m_ConditionConstantCount;
    OffsetPtr<OffsetPtr<ConditionConstant> > m_ConditionConstantArray; // none: always holds

    SelectorTransitionConstant() : m_Destination(0), m_ConditionConstantCount(0) {}
};

// The entry or exit node of a sub-state machine.
struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant> > m_TransitionConstantArray;
    uint32_t m_FullPathID;
    bool m_IsEntry;

    SelectorStateConstant() : m_TransitionConstantCount(0), m_FullPathID(0), m_IsEntry(false) {}
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_TransitionConstantArray; // in priority order
    // Shared by the two per-motion-set arrays; equals the machine's m_MotionSetCount.
    uint32_t m_BlendTreeCount;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // per motion set, -1 for none
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;      // per motion set
    uint32_t m_BlendTreeConstantCount;
    OffsetPtr<OffsetPtr<BlendTreeConstant> > m_BlendTreeConstantArray;
    uint32_t m_NameID;
    uint32_t m_PathID;
    uint32_t m_FullPathID;
    uint32_t m_TagID;
    float m_Speed;
    float m_CycleOffset;
    bool m_IKOnFeet;
    bool m_WriteDefaultValues;
    bool m_Loop;
    bool m_Mirror;

    StateConstant()
        : m_TransitionConstantCount(0), m_BlendTreeCount(0), m_BlendTreeConstantCount(0), m_NameID(0), m_PathID(0),
          m_FullPathID(0), m_TagID(0), m_Speed(1.0f), m_CycleOffset(0.0f), m_IKOnFeet(true), m_WriteDefaultValues(true),
          m_Loop(false), m_Mirror(false)
    {
    }
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount;
    OffsetPtr<OffsetPtr<StateConstant> > m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_AnyStateTransitionConstantArray; // tried first
    uint32_t m_SelectorStateConstantCount;
    OffsetPtr<OffsetPtr<SelectorStateConstant> > m_SelectorStateConstantArray;
    uint32_t m_DefaultState;
    uint32_t m_MotionSetCount; // the owning layer plus each synchronized layer

    StateMachineConstant()
        : m_StateConstantCount(0), m_AnyStateTransitionConstantCount(0), m_SelectorStateConstantCount(0),
          m_DefaultState(0), m_MotionSetCount(0)
    {
    }
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex;          // kNoIndex when the layer plays none
    uint32_t m_StateMachineMotionSetIndex; // 0 for the owning layer
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding; // layer name hash
    int32_t m_LayerBlendingMode; // LayerBlendingMode; other values override
    float m_DefaultWeight;
    bool m_IKPass;
    bool m_SyncedLayerAffectsTiming;

    LayerConstant()
        : m_StateMachineIndex(0), m_StateMachineMotionSetIndex(0), m_Binding(0),
          m_LayerBlendingMode(kLayerBlendingOverride), m_DefaultWeight(0.0f), m_IKPass(true),
          m_SyncedLayerAffectsTiming(false)
    {
    }
};

struct ControllerConstant
{
    uint32_t m_LayerCount;
    OffsetPtr<OffsetPtr<LayerConstant> > m_LayerArray; // the Animator's layer index is the position here
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<StateMachineConstant> > m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;   // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;    // in the slots m_Values assigns

    ControllerConstant() : m_LayerCount(0), m_StateMachineCount(0) {}
};

// The element `index` of an array of links, null when out of range or unset.
template<class T>
T* GetLink(const OffsetPtr<OffsetPtr<T> >& array, uint32_t count, uint32_t index)
{
    if (index >= count || array.IsNull())
        return nullptr;
    return array[index].Get();
}
}

namespace trovel
{
// Checks what evaluation trusts in a loaded blob: every link is set, layer,
// state-machine, state, selector, blend-tree and node indices lie inside
// their arrays, destinations name a state or a selector, the per-motion-set
// arrays hold the machine's motion-set count, blend data match their child
// counts, and every parameter's slot exists. The faulty field's name, or
// null when the blob holds together.
const char* FindControllerConstantFault(const ControllerConstant* constant);
}
