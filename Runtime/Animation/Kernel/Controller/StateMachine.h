#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

// The run-time side of one state machine: the persistent memory beside its
// read-only constant, the input the controller fills before a step, the
// output a step leaves for clip evaluation, and scratch space. A step also
// decides transitions: conditions on the parameters, exit times, selectors
// of sub-state machines and the triggers a firing transition consumes.
namespace trovel
{
namespace memory { class Allocator; }
struct BlendTreeInput;
struct BlendTreeOutput;
struct BlendTreeWorkspace;
struct ClipMuscleConstant;
class BehaviourSender;

// Message bits of state-machine behaviours.
enum BehaviourMessageMask
{
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64,
    kMessageMaskUndecided = 128,
    kStateEnteringMask = kOnStateEnter | kOnStateMove | kOnStateIK,   // 25
    kStateUpdatingMask = kOnStateUpdate | kOnStateMove | kOnStateIK,  // 28
    kStateExitingMask = kOnStateExit | kOnStateMove | kOnStateIK      // 26
};

// m_TransitionType bits.
enum TransitionTypeBits
{
    kTransitionFired = 1,
    kTransitionEnteredSelector = 2,
    kTransitionExitedSelector = 4
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount;
    OffsetPtr<float> m_MotionSetAutoWeightArray; // per motion set, 0..1
    uint32_t m_CurrentStateIndex;
    uint32_t m_NextStateIndex;
    uint32_t m_ExitStateIndex;
    int32_t m_TransitionIndex;             // -1 for none
    int32_t m_TransitionSourceStateIndex;  // -1 for the any-state list or none
    uint32_t m_TransitionType;             // TransitionTypeBits
    float m_CurrentStatePreviousTime;
    float m_NextStatePreviousTime;
    float m_CurrentStateDuration;
    float m_NextStateDuration;
    float m_ExitStateDuration;
    float m_TransitionStartTime;
    float m_TransitionTime; // 0 at the start, complete at 1
    float m_TransitionDuration;
    float m_TransitionOffset;
    bool m_InInterruptedTransition;
    bool m_InTransition;
    bool m_InDynamicTransition; // started by a goto request: transitions cannot interrupt it
    bool m_ActiveGotoState;
};

// A jump or cross-fade request of one layer (five words).
struct GotoStateInfo
{
    uint32_t m_StateID; // 0: continue the transition that has just fired
    float m_NormalizedTime;
    float m_TransitionDuration;
    float m_TransitionTime;
    float m_DeltaTime; // seconds; only a firing transition writes it
};
static_assert(sizeof(GotoStateInfo) == 20, "five words");

struct ValueArray;
struct ValueArrayConstant;

struct StateMachineInput
{
    float m_DeltaTime;
    const ValueArray* m_Values;
    const float* m_MotionSetTimingWeightArray; // per motion set
    GotoStateInfo* m_GotoStateInfo;            // the owning layer's request
    int32_t m_EvaluationStage;                 // 1 on the controller's first evaluation
    BehaviourSender* m_BehaviourSender;        // null: send no messages
};

struct MotionSetLeaves
{
    uint32_t m_Count;
    int32_t* m_ClipIndices; // leaf capacity entries each
    float* m_Weights;
    float* m_TimeScales;
    bool* m_Mirrors;
    float* m_CycleOffsets;
};

struct StateOutput
{
    MotionSetLeaves* m_Leaves; // one per motion set
    float m_NormalizedTime;
    float m_PreviousNormalizedTime;
    uint32_t m_StateID;
    int32_t m_MessageMask; // BehaviourMessageMask
    bool m_IKOnFeet;
    bool m_WriteDefaultValues;
};

struct StateMachineOutput
{
    float m_BlendFactor;
    StateOutput m_CurrentState;
    StateOutput m_NextState;
    uint32_t m_MotionSetCount;
    bool m_Interrupted;
};

struct BlendTreeRecords
{
    uint32_t m_Count; // motion sets
    BlendTreeInput** m_Inputs;
    BlendTreeOutput** m_Outputs;
    BlendTreeWorkspace** m_Workspaces;
};

struct StateMachineWorkspace
{
    BlendTreeRecords* m_BlendTrees;
    const ValueArrayConstant* m_ValuesConstant; // set by the controller before each step
    bool* m_TriggerResetMask;                   // one per bool value; set by the controller
};

// Sends state-machine behaviour messages for one Animator and tells whether
// that Animator is still there; a message may destroy it.
class BehaviourSender
{
public:
    virtual ~BehaviourSender() {}
    virtual bool IsAnimatorValid() const = 0;
    // OnStateMachineEnter or OnStateMachineExit for a sub-state machine.
    virtual void SendStateMachineMessage(uint32_t fullPathID, int32_t message) = 0;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& alloc);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, uint32_t leafCapacity,
                                                   memory::Allocator& alloc);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc);
BlendTreeRecords* CreateBlendTreeRecords(uint32_t motionSetCount, uint32_t nodeCount, uint32_t leafCapacity,
                                         memory::Allocator& alloc);
void DestroyBlendTreeRecords(BlendTreeRecords* records, memory::Allocator& alloc);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, uint32_t leafCapacity,
                                             memory::Allocator& alloc);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc);

// The first state whose full path, path or name hash is `id`; -1 for none.
int32_t FindStateIndex(const StateMachineConstant* constant, uint32_t id);
const TransitionConstant* GetCurrentTransition(const StateMachineConstant* constant, const StateMachineMemory* memory);
inline bool IsTransitionFromAnyState(const StateMachineMemory* memory) { return memory->m_TransitionSourceStateIndex == -1; }
bool IsAnimatorGone(const StateMachineInput* input);

// Transition tests.
struct TransitionTestResult
{
    bool m_Passed;
    float m_Overshoot; // normalized time of the source state past the exit time
};

struct StateTimes
{
    const ValueArray* m_Values;
    float m_NormalizedTime;
    float m_PreviousNormalizedTime;
};

bool EvaluateCondition(const ConditionConstant* condition, const ValueArrayConstant* layout, const ValueArray* values);
void EvaluateTransition(const TransitionConstant* transition, const StateTimes& times, TransitionTestResult& result,
                        const ValueArrayConstant* layout);
bool EvaluateSelectorConditions(const SelectorTransitionConstant* transition, const ValueArrayConstant* layout,
                                const ValueArray* values);
void ConsumeTriggers(const OffsetPtr<OffsetPtr<ConditionConstant> >& conditions, uint32_t count,
                     const ValueArrayConstant* layout, StateMachineWorkspace* workspace);

// Selector chains longer than this are cut: the destination becomes state 0.
enum { kMaxSelectorChain = 64 };
uint32_t ResolveDestination(const StateMachineConstant* constant, const ValueArrayConstant* layout,
                            const ValueArray* values, uint32_t destination, const StateMachineInput* input,
                            StateMachineMemory* memory, StateMachineWorkspace* workspace);
bool EvaluateTransitionList(const OffsetPtr<OffsetPtr<TransitionConstant> >& list, uint32_t count,
                            const StateTimes& times, TransitionTestResult& result, const ValueArrayConstant* layout,
                            const StateMachineConstant* constant, const StateMachineInput* input,
                            StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace,
                            int32_t sourceStateIndex);

// One step of one state machine. `clipTable` lists the controller's `clipCount`
// clips in motion-set order (entries may be null); blend trees take their clip lengths from it.
void EvaluateStateMachine(const StateMachineConstant* constant, const StateMachineInput* input,
                          StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace,
                          const ClipMuscleConstant* const* clipTable, uint32_t clipCount);
}
