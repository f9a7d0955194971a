/*
 * Checks which state machine behaviours an Animator calls, in what order and with which arguments.
 * The fixture replaces the two script hooks, so that messages land in a log instead of in scripts,
 * and builds a two-layer controller carrying four behaviours. Each test steps the Animator with
 * Update and compares the log. Two switches make the recorder deactivate or rebind the Animator in
 * the middle of a pass. Log and switches are static and outlive a test, so SetUp and TearDown
 * reset them between them.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace animator_behaviour_message_tests
{
// Stands for a behaviour script: the hooks below call it by name.
class TestBehaviour : public NamedObject
{
public:
    explicit TestBehaviour(MemLabelIdentifier label) : NamedObject(label) {}
    // Reports the base class's ID, as this class has none of its own; the recorder needs no more
    // than the NamedObject part, for the name.
    int GetClassIDVirtual() const override { return ClassID_NamedObject; }
};

// One message as the recorder received it. The entry is compared with the k... constants below,
// and layerOrPathHash holds the layer index, 0 or 1, in the state messages tested here.
struct Heard
{
    std::string behaviour;
    int entry;
    int32_t layerOrPathHash;
    int32_t stateNameHash; // 0 for a state-machine message
};

// The hook is a plain function pointer and carries no context, so the recorder and the tests meet
// in this static log.
std::vector<Heard>& Log()
{
    static std::vector<Heard> log;
    return log;
}

// Deactivates the Animator's game object from inside a message when set.
Orvix::GameObject*& Victim()
{
    static Orvix::GameObject* victim = nullptr;
    return victim;
}

// Binds the Animator anew from inside a message when set.
bool& RebindInMessage()
{
    static bool rebind = false;
    return rebind;
}

// Takes the place of the call into a script. It logs before it disturbs anything, so the message
// that triggers a deactivation or a rebind is itself counted. Returning true reports that the
// behaviour ran, which the root motion test depends on.
bool RecordCall(Object& behaviour, int entry, const BehaviourMessageArguments& arguments)
{
    int32_t state = 0;
    if (arguments.stateInfo != nullptr)
    {
        AnimatorStateInfoRecord record;
        // Copies the bytes instead of casting the pointer, which relies on the info having the
        // layout of AnimatorStateInfoRecord.
        std::memcpy(&record, arguments.stateInfo, sizeof(record));
        state = record.m_NameID;
    }
    Log().push_back({static_cast<NamedObject&>(behaviour).GetName(), entry, arguments.layerOrPathHash, state});
    if (Victim() != nullptr)
    {
        // Outright destruction waits while the pass walks the Animator.
        EXPECT_TRUE(GetDestroyImmediateDisallowed());
        Orvix::GameObject* victim = Victim();
        // The switch is cleared before the object is deactivated, so a message sent during the
        // deactivation would not start a second one.
        Victim() = nullptr;
        victim->SetActive(false);
    }
    if (RebindInMessage())
    {
        // One-shot for the same reason: the new binding sends messages of its own on later steps,
        // and those must not rebind again.
        RebindInMessage() = false;
        static_cast<Animator*>(arguments.animator)->Rebind();
    }
    return true;
}

bool AllShared(Object&) { return true; }

// Cast to the signed type in which the log keeps the state name, so that both sides of a
// comparison have the same type.
int32_t Hash(const char* text) { return static_cast<int32_t>(ControllerNameHash(text)); }

// Counts of (behaviour, cache entry) in the log.
int Count(const char* behaviour, int entry)
{
    int n = 0;
    for (const Heard& h : Log())
        n += h.behaviour == behaviour && h.entry == entry ? 1 : 0;
    return n;
}

// Entry numbers as the dispatch passes them to the hook; they must agree with it, or each count in
// these tests would be off.
enum { kEnter = 21, kExit = 22, kUpdate = 23, kMove = 24 };

// "unit" with an Animator playing A, then B while "go" is set (a 0.25 s
// fade), and a layer synchronized with it. Behaviours "first" and "second"
// sit on A (second listed first), "onB" on B, "other" on A of the
// synchronized layer.
class AnimatorBehaviourMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        // Saved before the hooks are replaced, so that TearDown can put them back for the other
        // suites of this executable.
        m_FormerCall = GetBehaviourMethodCall();
        m_FormerShared = GetBehaviourSharedQuery();
        ReplaceHook(GetBehaviourMethodCallHook(), &RecordCall);
        ReplaceHook(GetBehaviourSharedQueryHook(), &AllShared);
        Log().clear();
        Victim() = nullptr;

        ControllerDescription d;
        ControllerDescription::Parameter go;
        go.name = "go";
        go.type = trovel::kBoolType;
        d.parameters.push_back(go);
        ControllerDescription::Layer layer;
        layer.name = "Base";
        ControllerDescription::State a, b;
        a.name = "A";
        b.name = "B";
        layer.states = {a, b};
        ControllerDescription::Transition fade;
        fade.from = 0;
        fade.to = 1;
        fade.duration = 0.25f;
        ControllerDescription::Condition when;
        when.parameter = "go";
        fade.conditions.push_back(when);
        layer.transitions.push_back(fade);
        d.layers.push_back(layer);
        ControllerDescription::Layer synced;
        synced.name = "Synced";
        // This layer follows the states of layer 0 and lists none of its own, which is why its
        // behaviour is keyed by a state of "Base" further down.
        synced.syncedLayer = 0;
        d.layers.push_back(synced);

        m_Controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
        Object::AssignNewInstanceID(m_Controller);
        ASSERT_TRUE(AnimatorTest::BuildInto(*m_Controller, d));

        StateMachineBehaviourVector behaviours(kMemAnimation);
        // The creation order fixes the indices used by the index list below: first is 0, second 1,
        // onB 2 and other 3.
        for (const char* name : {"first", "second", "onB", "other"})
        {
            TestBehaviour* behaviour = NewObjectWithLabel<TestBehaviour>(kMemBaseObject);
            Object::AssignNewInstanceID(behaviour);
            behaviour->SetName(name);
            m_Behaviours.push_back(behaviour);
            behaviours.push_back(PPtr<Object>(behaviour));
        }
        StateMachineBehaviourVectorDescription description;
        StateKey onA, onB, onALayer1;
        onA.m_StateID = ControllerNameHash("Base.A");
        onA.m_LayerIndex = 0;
        onB.m_StateID = ControllerNameHash("Base.B");
        onB.m_LayerIndex = 0;
        // Same state ID, different layer index: only the layer separates the behaviour of the
        // synchronized layer from those of the base layer.
        onALayer1 = onA;
        onALayer1.m_LayerIndex = 1;
        // Each range is a start and a count within the index list {1, 0, 2, 3}. {0, 2} covers the
        // entries 1 and 0, so A gets second and then first; {2, 1} gives onB and {3, 1} gives
        // other.
        StateRange twoOnA = {0, 2}, oneOnB = {2, 1}, oneOnLayer1 = {3, 1};
        std::vector<std::pair<StateKey, StateRange> > ranges = {{onA, twoOnA}, {onALayer1, oneOnLayer1}, {onB, oneOnB}};
        // The keys contain name hashes, whose order cannot be seen in the source, so the pairs are
        // sorted here instead of being written in order.
        std::sort(ranges.begin(), ranges.end(),
                  [](const std::pair<StateKey, StateRange>& x, const std::pair<StateKey, StateRange>& y) { return x.first < y.first; });
        description.m_StateMachineBehaviourRanges = ranges;
        // Listing 1 before 0 makes the list order differ from the creation order, so the tests can
        // tell which of the two the messages follow.
        for (uint32_t index : {1u, 0u, 2u, 3u})
            description.m_StateMachineBehaviourIndices.push_back(index);
        m_Controller->SetStateMachineBehaviours(behaviours, description);

        m_Unit = SceneTest::MakeGameObject("unit");
        // The Animator is added only after the controller has its behaviours, since the first test
        // expects it to hold all four before any step.
        m_Animator = AnimatorTest::AddAnimatorPlaying(*m_Unit, m_Controller);
        ASSERT_NE(nullptr, m_Animator);
    }
    // Runs even when an ASSERT in SetUp failed, hence the null checks. Users go before what they
    // use: the unit with its Animator, then the controller, then the behaviours. The hooks are
    // restored last, so anything sent during deletion still reaches the recorder.
    void TearDown() override
    {
        if (m_Unit != nullptr)
            SceneTest::DeleteHierarchyNow(m_Unit);
        if (m_Controller != nullptr)
        {
            m_Controller->MainThreadCleanup();
            DeleteObject(m_Controller);
        }
        for (TestBehaviour* behaviour : m_Behaviours)
            DeleteObject(behaviour);
        ReplaceHook(GetBehaviourMethodCallHook(), m_FormerCall);
        ReplaceHook(GetBehaviourSharedQueryHook(), m_FormerShared);
        Victim() = nullptr;
        RebindInMessage() = false;
    }

    BehaviourMethodCall m_FormerCall = nullptr;
    BehaviourSharedQuery m_FormerShared = nullptr;
    AnimatorController* m_Controller = nullptr;
    std::vector<TestBehaviour*> m_Behaviours;
    Orvix::GameObject* m_Unit = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorBehaviourMessageTest, StatesHearEnterUpdateExitAndMoveInListOrder)
{
    EXPECT_EQ(4u, m_Animator->GetStateMachineBehaviours().size());
    m_Animator->Update(0.1f);
    // Three behaviours sit on A across the two layers, and each hears an enter and a move, which
    // makes six. onB stays silent, and no update is sent on the step that enters the state.
    ASSERT_EQ(6u, Log().size());
    // Entered on the first step, in the order of the index list, layer by
    // layer of the shared machine; then the move.
    const char* order[] = {"second", "first", "other", "second", "first", "other"};
    const int entries[] = {kEnter, kEnter, kEnter, kMove, kMove, kMove};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(order[i], Log()[i].behaviour) << i;
        EXPECT_EQ(entries[i], Log()[i].entry) << i;
        EXPECT_EQ(Log()[i].behaviour == "other" ? 1 : 0, Log()[i].layerOrPathHash) << i;
        EXPECT_EQ(Hash("A"), Log()[i].stateNameHash);
    }

    // Expected counts for one step each, as the log is cleared before every step. The fade takes
    // 0.25 s: the second row's step of 0.1 s leaves it running, and the third row's 0.3 s carries
    // it past its end.
    const struct
    {
        bool go;
        float step;
        int firstEnter, firstUpdate, firstExit, firstMove, bEnter, bUpdate, bExit, bMove;
    } steps[] = {
        {false, 0.1f, 0, 1, 0, 1, 0, 0, 0, 0}, // A plays on
        {true, 0.1f, 0, 1, 0, 1, 1, 0, 0, 1},  // the fade starts: B is entered
        {true, 0.3f, 0, 0, 1, 1, 0, 1, 0, 1},  // the fade ends: A is left
        {true, 0.1f, 0, 0, 0, 0, 0, 1, 0, 1},  // B alone
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        SCOPED_TRACE(i);
        Log().clear();
        SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), steps[i].go);
        m_Animator->Update(steps[i].step);
        EXPECT_EQ(steps[i].firstEnter, Count("first", kEnter));
        EXPECT_EQ(steps[i].firstUpdate, Count("first", kUpdate));
        EXPECT_EQ(steps[i].firstExit, Count("first", kExit));
        EXPECT_EQ(steps[i].firstMove, Count("first", kMove));
        EXPECT_EQ(Count("first", kUpdate), Count("second", kUpdate)) << "both behaviours of A hear alike";
        EXPECT_EQ(steps[i].bEnter, Count("onB", kEnter));
        EXPECT_EQ(steps[i].bUpdate, Count("onB", kUpdate));
        EXPECT_EQ(steps[i].bExit, Count("onB", kExit));
        EXPECT_EQ(steps[i].bMove, Count("onB", kMove));
        for (int entry : {kEnter, kUpdate, kExit, kMove})
            EXPECT_EQ(Count("first", entry), Count("other", entry)) << "the synchronized layer's A hears alike";
        // Holds during the fade as well, when A and B are both active: each message names the
        // state its own behaviour sits on, not the state being entered.
        for (const Heard& h : Log())
        {
            EXPECT_EQ(h.behaviour == "onB" ? Hash("B") : Hash("A"), h.stateNameHash) << h.behaviour;
            EXPECT_EQ(h.behaviour == "other" ? 1 : 0, h.layerOrPathHash) << h.behaviour << ": the layer is part of the key";
        }
    }
}

TEST_F(AnimatorBehaviourMessageTest, AStepWithoutTimeOrScriptsSendsNothing)
{
    m_Animator->Update(0.0f);
    EXPECT_TRUE(Log().empty()) << "the controller has not started";
    // No hook stands for a player without scripts. TearDown puts the former hook back, so the test
    // need not.
    ReplaceHook(GetBehaviourMethodCallHook(), nullptr);
    m_Animator->Update(0.1f);
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(m_Animator->SendStateMachineMessages(trovel::kOnStateUpdate));
}

// A behaviour that moves the character stands in for root motion, as
// OnAnimatorMove does: the Animator then leaves the Transform alone.
TEST_F(AnimatorBehaviourMessageTest, ABehaviourThatRanTakesOverRootMotion)
{
    m_Animator->SetApplyRootMotion(true);
    // A start away from the origin makes an unwanted write to the Transform visible.
    m_Unit->GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    m_Animator->Update(0.1f);
    // One move for each behaviour of A on the base layer, which shows that behaviours did run
    // before the position is checked.
    EXPECT_EQ(2, Count("first", kMove) + Count("second", kMove));
    EXPECT_FLOAT_EQ(5.0f, m_Unit->GetTransform().GetPosition().x);
}

// A behaviour deactivating its Animator's object ends the messages of that
// pass: the records are gone, and the remaining behaviours hear nothing.
TEST_F(AnimatorBehaviourMessageTest, DeactivatingTheAnimatorInAMessageStopsTheRest)
{
    Victim() = m_Unit;
    // Checked outside a pass as well, so that the recorder finding it true inside one shows that
    // the pass itself sets it.
    EXPECT_FALSE(GetDestroyImmediateDisallowed());
    m_Animator->Update(0.1f);
    // An undisturbed first step sends six messages; here only the first arrives, to "second",
    // which heads the index list.
    ASSERT_EQ(1u, Log().size());
    EXPECT_EQ("second", Log()[0].behaviour);
    EXPECT_FALSE(m_Animator->IsBound());
    EXPECT_TRUE(m_Animator->GetStateMachineBehaviours().empty());
    EXPECT_FALSE(GetDestroyImmediateDisallowed()) << "the former setting is restored";
}

// A behaviour binding the Animator anew frees the records the pass walks:
// the pass stops there, and the next step starts the new binding afresh.
TEST_F(AnimatorBehaviourMessageTest, RebindingTheAnimatorInAMessageStopsThePass)
{
    RebindInMessage() = true;
    m_Animator->Update(0.1f);
    ASSERT_EQ(1u, Log().size());
    EXPECT_EQ("second", Log()[0].behaviour);
    // Unlike deactivation, which leaves the Animator unbound, a rebind ends with a valid binding,
    // so the next step can run.
    EXPECT_TRUE(m_Animator->IsBound());
    Log().clear();
    m_Animator->Update(0.1f);
    // A was already entered once under the old binding. With the log cleared in between, this
    // count of 1 can only come from the new one.
    EXPECT_EQ(1, Count("first", kEnter)) << "the new binding enters its first state";
    EXPECT_EQ(1, Count("first", kMove));
}
}
