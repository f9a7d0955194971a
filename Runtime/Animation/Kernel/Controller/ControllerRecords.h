#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

// What an Animator keeps for the controller it plays: the persistent memory
// (parameter values, layer weights, the layers' blending states and one
// state-machine memory per machine), scratch space for an evaluation, and the
// per-Animator sampling state of the controller's animation set.
struct AnimationSetBindings;

namespace trovel
{
namespace memory { class Allocator; }
struct AvatarConstant;
struct ControllerConstant;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;
struct RootMotionRecord;
struct HumanPose;
struct StateMachineMemory;
struct StateMachineWorkspace;
struct StateMachineOutput;
struct ClipMemory;
struct ClipOutput;

struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<RootMotionRecord> m_MotionBlending; // null without root motion
    OffsetPtr<HumanPose> m_HumanPoseBlending;     // null without a human
    float m_BlendFactor;

    BlendingState() : m_BlendFactor(0.0f) {}
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<StateMachineMemory> > m_StateMachineMemory;
    uint32_t m_LayerCount;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray; // per layer
    OffsetPtr<BlendingState> m_BlendingStateArray;                      // per layer: its last result
    OffsetPtr<float> m_LayerWeights;                                    // per layer
    OffsetPtr<ValueArray> m_Values;                                     // the parameters
    int32_t m_EvaluationStage; // 0 never advanced, 1 first evaluation, 2 after

    ControllerMemory() : m_StateMachineCount(0), m_LayerCount(0), m_EvaluationStage(0) {}
};

struct LeafOutputs
{
    ValueArray** m_Values;          // per slot
    RootMotionRecord** m_MotionX;   // per slot, with root motion only
    HumanPose** m_HumanPoses;       // per slot, human avatars only
    float* m_Weights;               // per slot
    uint32_t m_Count;
};

// One record per layer and leaf slot: the slot's clip and weight as the
// Animator's clip queries read them.
struct LeafRecord // eight words
{
    int32_t m_ClipIndex;   // -1 for an unused slot
    int32_t m_StateIndex;  // -1 for an unused slot
    float m_Time;
    float m_PreviousTime;
    float m_Reserved;
    float m_Weight;        // 1 for a fresh slot
    uint32_t m_Mirror;
    float m_CycleOffset;
};
static_assert(sizeof(LeafRecord) == 32, "eight words");

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace; // per state machine
    StateMachineOutput** m_StateMachineOutput;       // per state machine
    uint32_t m_StateMachineCount;
    float* m_MotionSetTimingWeightArray; // the largest motion-set count of the machines
    LeafOutputs* m_LeafOutputs;
    ValueArray* m_BlendValues;
    RootMotionRecord* m_BlendMotion;     // with root motion only
    HumanPose* m_BlendHumanPose;         // human avatars only
    uint32_t m_LeafRecordCount;          // leaf capacity x layer count
    LeafRecord* m_LeafRecords;
    ValueArray* m_StartValues;
    ValueArray* m_StopValues;
    ValueArrayMask* m_LeafMask;
    ValueArrayMask* m_LayerMask;
    ValueArrayMask* m_OutputMask;
    uint32_t m_TriggerCount;
    bool* m_TriggerFlags; // one per bool or trigger parameter
    bool m_IKRewriteGoals;
    bool m_IKPassDue;
    bool m_WritePassDue;
};

// Twice the most leaves any state's tree can weigh at once (a transition
// plays two states); 2 when no tree has leaves.
uint32_t GetControllerLeafCapacity(const ControllerConstant* controller);

// Root motion is possible for a human avatar, one with a root-motion bone,
// or a set that has root curves.
bool HasRootMotion(const AvatarConstant* avatar, bool setHasRootCurves);

ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
                                         const ValueArrayConstant* dynamicValues, bool rootMotion,
                                         memory::Allocator& alloc);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
                                               uint32_t leafCapacity, const ValueArrayConstant* dynamicValues,
                                               bool rootMotion, memory::Allocator& alloc);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc);
LeafOutputs* CreateLeafOutputs(uint32_t count, const ValueArrayConstant* dynamicValues, bool human, bool rootMotion,
                               memory::Allocator& alloc);
void DestroyLeafOutputs(LeafOutputs* outputs, memory::Allocator& alloc);

// One clip memory per clip of the set (none for a missing clip) and one
// output sized for the largest of them.
struct AnimationSetMemory
{
    uint32_t m_ClipCount;
    ClipMemory** m_ClipMemory;
    ClipOutput* m_ClipOutput;
};

// With usedCountsOnly each clip memory covers only the curves the set samples.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSetBindings* set, bool usedCountsOnly, memory::Allocator& alloc);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& alloc);
}
