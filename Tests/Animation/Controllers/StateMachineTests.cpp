#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Controllers/ControllerTestSupport.h"

namespace state_machine_tests
{
using namespace trovel;
using namespace controller_test_support;

TEST(TransitionEvaluation, ExitTimeWithinALoopAndAcrossWraps)
{
    struct Case
    {
        float exit, previous, current;
        bool passes;
        float overshoot;
    };
    const Case cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},
        {0.75f, 1.9f, 2.1f, false, 0.0f},  // wrapped: fractions 0.9 and 0.1 enclose nothing
        {0.75f, 1.9f, 2.8f, true, 0.05f},
        {1.0f, 0.9f, 1.2f, true, 0.2f},    // 1 recurs at every wrap
        {0.75f, 0.5f, 1.6f, false, 0.0f},  // more than a loop in one step
        {1.5f, 1.4f, 1.6f, true, 0.1f},    // beyond the first loop: once
        {1.5f, 2.4f, 2.6f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exit;
        const StateTimes times = {nullptr, c.current, c.previous};
        TransitionTestResult result = {false, 0.0f};
        EvaluateTransition(&transition, times, result, nullptr);
        EXPECT_EQ(c.passes, result.m_Passed) << c.exit << " " << c.previous << " -> " << c.current;
        if (c.passes)
        {
            EXPECT_NEAR(c.overshoot, result.m_Overshoot, 1e-5f) << c.previous << " -> " << c.current;
        }
    }
    // Neither conditions nor exit time: never taken.
    TransitionConstant bare;
    const StateTimes times = {nullptr, 0.8f, 0.7f};
    TransitionTestResult result = {true, 1.0f};
    EvaluateTransition(&bare, times, result, nullptr);
    EXPECT_FALSE(result.m_Passed);
}

// A controller and the run-time records of its first state machine.
struct MachineRig
{
    memory::ChainedAllocator allocator{4096};
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    ControllerConstant* controller = nullptr;
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    ValueArray* values = nullptr;
    std::vector<uint8_t> triggers;
    float timing[2] = {1.0f, 0.0f};
    GotoStateInfo request = {};
    StateMachineInput input = {};
    std::vector<const ClipMuscleConstant*> clips;

    explicit MachineRig(const ControllerDescription& description, const std::vector<float>& clipLengths)
    {
        std::map<uint32_t, EngineString> paths;
        std::string error;
        controller = BuildControllerConstant(description, allocator, paths, error);
        EXPECT_NE(nullptr, controller) << error;
        machine = controller->m_StateMachineArray[0].Get();
        memory = CreateStateMachineMemory(machine, heap);
        workspace = CreateStateMachineWorkspace(machine, 4, heap);
        output = CreateStateMachineOutput(machine, 4, heap);
        values = CreateValueArray(controller->m_Values.Get(), heap);
        ValueArrayCopy(controller->m_DefaultValues.Get(), values);
        triggers.assign(values->m_BoolCount + 1, 0);
        workspace->m_ValuesConstant = controller->m_Values.Get();
        workspace->m_TriggerResetMask = reinterpret_cast<bool*>(triggers.data());
        for (float length : clipLengths)
        {
            ClipMuscleConstant* clip = CreateClipMuscleConstant(allocator);
            clip->m_StartTime = 0.0f;
            clip->m_StopTime = length;
            clips.push_back(clip);
        }
        input.m_Values = values;
        input.m_MotionSetTimingWeightArray = timing;
        input.m_GotoStateInfo = &request;
        input.m_EvaluationStage = 2;
    }
    ~MachineRig()
    {
        DestroyStateMachineOutput(output, heap);
        DestroyStateMachineWorkspace(workspace, heap);
        DestroyStateMachineMemory(memory, heap);
        DestroyValueArray(values, heap);
    }
    void Step(float delta)
    {
        input.m_DeltaTime = delta;
        EvaluateStateMachine(machine, &input, output, memory, workspace, clips.data(), uint32_t(clips.size()));
    }
    void SetBool(const char* name, bool value)
    {
        const int32_t i = FindValueIndex(controller->m_Values.Get(), ControllerNameHash(name));
        ASSERT_GE(i, 0);
        values->m_BoolValues[controller->m_Values->m_ValueArray[i].m_Index] = value ? 1 : 0;
    }
};

ControllerDescription TwoStates()
{
    ControllerDescription d;
    d.parameters = {Parameter("go", kTriggerType), Parameter("flag", kBoolType)};
    ControllerDescription::Layer layer;
    layer.name = "Base";
    layer.states = {State("A", 0), State("B", 1)};
    d.layers = {layer};
    return d;
}

TEST(StateMachineStep, ExitTimeTransitionAdvancesByTheSourceTime)
{
    ControllerDescription d = TwoStates();
    ControllerDescription::Transition t = Transition(0, 1);
    t.hasExitTime = true;
    t.exitTime = 0.75f;
    t.duration = 0.5f;
    t.offset = 0.2f;
    d.layers[0].transitions = {t};
    MachineRig rig(d, {1.0f, 2.0f});
    rig.Step(0.3f);
    rig.Step(0.3f);
    EXPECT_FALSE(rig.memory->m_InTransition);
    rig.Step(0.3f); // reaches 0.9: fires with overshoot 0.15
    ASSERT_TRUE(rig.memory->m_InTransition);
    EXPECT_NEAR(0.75f, rig.memory->m_TransitionStartTime, 1e-6f);
    EXPECT_NEAR(0.3f, rig.memory->m_TransitionTime, 1e-5f);
    EXPECT_NEAR(0.275f, rig.output->m_NextState.m_NormalizedTime, 1e-5f);
    EXPECT_EQ(kStateEnteringMask, rig.output->m_NextState.m_MessageMask);
    rig.Step(0.3f);
    EXPECT_NEAR(0.9f, rig.memory->m_TransitionTime, 1e-5f);
    EXPECT_NEAR(0.9f, rig.output->m_BlendFactor, 1e-5f);
    rig.Step(0.3f);
    EXPECT_FALSE(rig.memory->m_InTransition);
    EXPECT_EQ(1u, rig.memory->m_CurrentStateIndex);
    EXPECT_EQ(kStateExitingMask, rig.output->m_CurrentState.m_MessageMask);
    EXPECT_EQ(1.0f, rig.output->m_BlendFactor);
}

TEST(StateMachineStep, TriggerIsConsumedAndZeroDurationCompletesAtOnce)
{
    ControllerDescription d = TwoStates();
    ControllerDescription::Transition any = Transition(-1, 1);
    any.conditions = {Condition("go", kConditionModeIf)};
    d.layers[0].transitions = {any};
    MachineRig rig(d, {1.0f, 1.0f});
    rig.Step(0.1f);
    EXPECT_EQ(0u, rig.memory->m_CurrentStateIndex);
    rig.SetBool("go", true);
    rig.Step(0.1f);
    EXPECT_EQ(1u, rig.memory->m_CurrentStateIndex);
    EXPECT_FALSE(rig.memory->m_InTransition);
    EXPECT_EQ(1.0f, rig.output->m_BlendFactor);
    EXPECT_EQ(1, rig.triggers[0]) << "the trigger is marked for reset";
}

// A state without clips at speed 0 (a 0/0 duration) steps like any state
// without clips: its transitions advance by the delta time and complete.
TEST(StateMachineStep, StateWithoutClipsAtSpeedZeroLeavesByItsTransition)
{
    ControllerDescription d = TwoStates();
    d.layers[0].states[0].motion = -1;
    d.layers[0].states[0].speed = 0.0f;
    ControllerDescription::Transition t = Transition(0, 1);
    t.conditions = {Condition("flag", kConditionModeIf)};
    t.duration = 0.25f;
    d.layers[0].transitions = {t};
    MachineRig rig(d, {1.0f, 1.0f});
    rig.Step(0.1f);
    EXPECT_EQ(0.0f, rig.memory->m_CurrentStateDuration);
    rig.SetBool("flag", true);
    rig.Step(0.1f);
    ASSERT_TRUE(rig.memory->m_InTransition);
    EXPECT_FALSE(std::isnan(rig.output->m_NextState.m_NormalizedTime));
    rig.SetBool("flag", false);
    rig.Step(0.1f);
    EXPECT_NEAR(0.4f, rig.memory->m_TransitionTime, 1e-5f) << "0.1 s of a 0.25 fade";
    rig.Step(0.2f);
    EXPECT_FALSE(rig.memory->m_InTransition);
    EXPECT_EQ(1u, rig.memory->m_CurrentStateIndex);
}

TEST(StateMachineStep, SelfTransitionIsSkippedUnlessAllowed)
{
    for (bool allowed : {false, true})
    {
        ControllerDescription d = TwoStates();
        ControllerDescription::Transition self = Transition(0, 0);
        self.conditions = {Condition("flag", kConditionModeIf)};
        self.canTransitionToSelf = allowed;
        d.layers[0].transitions = {self};
        MachineRig rig(d, {1.0f, 1.0f});
        rig.SetBool("flag", true);
        rig.Step(0.1f);
        EXPECT_EQ(allowed, (rig.memory->m_TransitionType & kTransitionFired) != 0 && rig.output->m_BlendFactor == 1.0f) << allowed;
    }
}

TEST(TransitionEvaluation, ConditionModesApplyOnlyToTheirTypes)
{
    ControllerDescription d;
    d.parameters = {Parameter("f", kFloatType, 0.5f), Parameter("i", kIntType, 3.0f), Parameter("b", kBoolType, 1.0f),
                    Parameter("t", kTriggerType, 0.0f)};
    memory::ChainedAllocator allocator(4096);
    std::map<uint32_t, EngineString> paths;
    std::string error;
    ControllerConstant* c = BuildControllerConstant(d, allocator, paths, error);
    ASSERT_NE(nullptr, c);
    struct Case
    {
        const char* parameter;
        uint32_t mode;
        float threshold;
        bool holds;
    };
    const Case cases[] = {
        {"i", kConditionModeEquals, 3.0f, true},   {"f", kConditionModeEquals, 0.5f, false},
        {"b", kConditionModeGreater, 0.0f, false}, {"i", 5, 0.0f, false},
        {"f", kConditionModeGreater, 0.25f, true}, {"f", kConditionModeLess, 0.25f, false},
        {"i", kConditionModeNotEqual, 2.0f, true}, {"i", kConditionModeLess, 4.0f, true},
        {"b", kConditionModeIf, 0.0f, true},       {"b", kConditionModeIfNot, 0.0f, false},
        {"t", kConditionModeIfNot, 0.0f, true},    {"missing", kConditionModeIf, 0.0f, false},
        {"b", 0, 0.0f, false},                     {"i", 8, 0.0f, false},
    };
    for (const Case& k : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = k.mode;
        condition.m_EventID = ControllerNameHash(k.parameter);
        condition.m_EventThreshold = k.threshold;
        EXPECT_EQ(k.holds, EvaluateCondition(&condition, c->m_Values.Get(), c->m_DefaultValues.Get()))
            << k.parameter << " mode " << k.mode;
    }
}

TEST(TransitionEvaluation, SelectorsLeadOnAndACycleEndsInStateZero)
{
    memory::ChainedAllocator allocator(4096);
    std::map<uint32_t, EngineString> paths;
    ControllerConstant* c = MakeFixture(allocator, paths);
    ASSERT_NE(nullptr, c);
    StateMachineConstant* machine = c->m_StateMachineArray[0].Get();
    StateMachineMemory memory = {};
    StateMachineInput input = {};
    // 30002 -> selector 2 -> 30000 -> selector 0 ("move" holds) -> Walk.
    EXPECT_EQ(1u, ResolveDestination(machine, c->m_Values.Get(), c->m_DefaultValues.Get(), kSelectorStateEncoding + 2,
                                     &input, &memory, nullptr));
    EXPECT_EQ(uint32_t(kTransitionEnteredSelector), memory.m_TransitionType);
    EXPECT_EQ(0u, ResolveDestination(machine, c->m_Values.Get(), c->m_DefaultValues.Get(), kSelectorStateEncoding + 1,
                                     &input, &memory, nullptr));
    EXPECT_NE(0u, memory.m_TransitionType & kTransitionExitedSelector);
    // Selector 0 now leads back to selector 2: the walk is cut and lands in state 0.
    machine->m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = kSelectorStateEncoding + 2;
    EXPECT_EQ(0u, ResolveDestination(machine, c->m_Values.Get(), c->m_DefaultValues.Get(), kSelectorStateEncoding + 2,
                                     &input, &memory, nullptr));
}

// The fixture controller and its first state machine.
struct FixtureMachine
{
    memory::ChainedAllocator allocator{4096};
    std::map<uint32_t, EngineString> paths;
    ControllerConstant* controller = MakeFixture(allocator, paths);
    const StateMachineConstant* machine = controller != nullptr ? controller->m_StateMachineArray[0].Get() : nullptr;
};

TEST(StateMachineRecords, CreationDefaultsAndLookups)
{
    FixtureMachine fixture;
    ASSERT_NE(nullptr, fixture.controller);
    const StateMachineConstant* machine = fixture.machine;
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    StateMachineMemory* memory = CreateStateMachineMemory(machine, heap);
    EXPECT_EQ(machine->m_DefaultState, memory->m_CurrentStateIndex);
    EXPECT_EQ(-1, memory->m_TransitionIndex);
    EXPECT_EQ(-1, memory->m_TransitionSourceStateIndex);
    EXPECT_EQ(uint32_t(kTransitionFired), memory->m_TransitionType);
    EXPECT_EQ(2u, memory->m_MotionSetCount);
    EXPECT_EQ(nullptr, GetCurrentTransition(machine, memory));
    memory->m_TransitionSourceStateIndex = 1; // ignored while the index is -1
    EXPECT_EQ(nullptr, GetCurrentTransition(machine, memory));
    memory->m_TransitionIndex = 0;
    EXPECT_EQ(machine->m_StateConstantArray[1]->m_TransitionConstantArray[0].Get(), GetCurrentTransition(machine, memory));
    DestroyStateMachineMemory(memory, heap);

    EXPECT_EQ(1, FindStateIndex(machine, ControllerNameHash("Walk")));
    EXPECT_EQ(1, FindStateIndex(machine, ControllerNameHash("Base.Walk")));
    EXPECT_EQ(-1, FindStateIndex(machine, ControllerNameHash("Nope")));
    StateMachineOutput* output = CreateStateMachineOutput(machine, 3, heap);
    EXPECT_EQ(int32_t(kMessageMaskUndecided), output->m_CurrentState.m_MessageMask);
    EXPECT_TRUE(output->m_NextState.m_WriteDefaultValues);
    EXPECT_FALSE(output->m_NextState.m_IKOnFeet);
    DestroyStateMachineOutput(output, heap);
}
template<class T>
bool IsAligned(const T* p)
{
    return reinterpret_cast<uintptr_t>(p) % alignof(T) == 0;
}

// The records share an arena with 4-byte pieces (weights, masks); each must
// still start where its pointers can be read.
TEST(StateMachineRecords, RecordsAreAlignedAfterAFourBytePiece)
{
    FixtureMachine fixture;
    ASSERT_NE(nullptr, fixture.controller);
    const StateMachineConstant* machine = fixture.machine;
    memory::ChainedAllocator arena(4096);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, arena.ConstructArray<float>(1));
        StateMachineMemory* memory = CreateStateMachineMemory(machine, arena);
        ASSERT_NE(nullptr, arena.ConstructArray<float>(1));
        StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, 3, arena);
        ASSERT_NE(nullptr, arena.ConstructArray<float>(1));
        StateMachineOutput* output = CreateStateMachineOutput(machine, 3, arena);
        ASSERT_NE(nullptr, memory);
        ASSERT_NE(nullptr, workspace);
        ASSERT_NE(nullptr, workspace->m_BlendTrees);
        ASSERT_NE(nullptr, output);
        EXPECT_TRUE(IsAligned(memory));
        EXPECT_TRUE(IsAligned(workspace));
        EXPECT_TRUE(IsAligned(workspace->m_BlendTrees));
        EXPECT_TRUE(IsAligned(workspace->m_BlendTrees->m_Inputs));
        EXPECT_TRUE(IsAligned(workspace->m_BlendTrees->m_Workspaces));
        EXPECT_TRUE(IsAligned(output));
    }
}
}
