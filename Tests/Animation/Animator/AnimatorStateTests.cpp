/*
 * Tests an Animator on a live GameObject: its state machine, layers, parameters, root motion,
 * update lists and cleanup. Most tests share a fixture that builds a controller in memory, puts an
 * Animator playing it on a unit and then drives time by calling Update directly. Parameters and
 * jump requests are set between updates and take effect in a later one, so the tests step before
 * they look at the state. States and parameters are addressed by name hash. The Animator uses the
 * controller, so teardown deletes the unit first. The last test builds its own controller and clip
 * to check that a playing state really moves a child object.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace animator_state_tests
{
// Builds a transition with at most one condition. With a null parameter it has none, and the
// caller has to supply something else to trigger it, such as an exit time.
ControllerDescription::Transition Transition(int from, int to, const char* parameter, uint32_t mode)
{
    ControllerDescription::Transition t;
    t.from = from;
    t.to = to;
    if (parameter != nullptr)
    {
        ControllerDescription::Condition c;
        c.parameter = parameter;
        c.mode = mode;
        t.conditions.push_back(c);
    }
    return t;
}

// A unit's rig: Idle, Move, Attack, Hit, Destroy; bool move, triggers
// attack, hit and destroy; attacks return to Idle at exit time 0.9.
ControllerDescription UnitController()
{
    // These are indexes into the layer's state list, so their order must match the names pushed
    // below; reordering one without the other would silently rewire the transitions.
    enum { kIdle, kMove, kAttack, kHit, kDestroy };
    enum { kIf = 1, kIfNot = 2 };
    ControllerDescription d;
    const char* const names[] = {"move", "attack", "hit", "destroy"};
    for (int i = 0; i < 4; ++i)
    {
        ControllerDescription::Parameter p;
        p.name = names[i];
        // Only "move" is a bool, which stays set until it is cleared; the other three are
        // triggers, which a transition uses up.
        p.type = i == 0 ? trovel::kBoolType : trovel::kTriggerType;
        d.parameters.push_back(p);
    }
    ControllerDescription::Parameter speed;
    speed.name = "speed";
    speed.type = trovel::kFloatType;
    d.parameters.push_back(speed);
    ControllerDescription::Layer layer;
    layer.name = "Base Layer";
    for (const char* name : {"Idle", "Move", "Attack", "Hit", "Destroy"})
    {
        ControllerDescription::State s;
        s.name = name;
        layer.states.push_back(s);
    }
    layer.transitions.push_back(Transition(kIdle, kMove, "move", kIf));
    layer.transitions.push_back(Transition(kMove, kIdle, "move", kIfNot));
    // A source of -1 ties the transition to no single state; the tests leave Idle through such
    // transitions for Attack and Destroy.
    layer.transitions.push_back(Transition(-1, kAttack, "attack", kIf));
    layer.transitions.push_back(Transition(-1, kHit, "hit", kIf));
    layer.transitions.push_back(Transition(-1, kDestroy, "destroy", kIf));
    ControllerDescription::Transition back = Transition(kAttack, kIdle, nullptr, 0);
    back.hasExitTime = true;
    back.exitTime = 0.9f;
    layer.transitions.push_back(back);
    // A copy of the Attack transition, so Hit also goes back to Idle at 0.9. Destroy gets no way
    // back and keeps the unit there until another trigger fires.
    ControllerDescription::Transition recover = back;
    recover.from = kHit;
    layer.transitions.push_back(recover);
    d.layers.push_back(layer);
    return d;
}

class AnimatorStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_Controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
        Object::AssignNewInstanceID(m_Controller);
        // The controller is complete before the Animator gets it, so that the Animator can bind at
        // once.
        ASSERT_TRUE(AnimatorTest::BuildInto(*m_Controller, UnitController()));
        m_Unit = SceneTest::MakeGameObject("unit");
        m_Animator = AnimatorTest::AddAnimatorPlaying(*m_Unit, m_Controller);
        ASSERT_NE(nullptr, m_Animator);
    }
    void TearDown() override
    {
        // The unit goes first, because its Animator still uses the controller.
        SceneTest::DeleteHierarchyNow(m_Unit);
        m_Controller->MainThreadCleanup();
        DeleteObject(m_Controller);
    }
    // Returns the hash of the state's name, to be compared with Hash("...").
    int CurrentState()
    {
        AnimatorStateInfoRecord info;
        m_Animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info);
        return info.m_NameID;
    }
    // Runs several updates of dt each, not one long update: a transition needs an update to start
    // and further ones to finish.
    void Step(float dt, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            m_Animator->Update(dt);
    }
    static int Hash(const char* name) { return StringToHash(name); }
    // An unknown name also reads as false, so a misspelled one would pass an EXPECT_FALSE
    // unnoticed.
    bool Bool(const char* name)
    {
        bool value = false;
        GetParameterBool(m_Animator->GetParameterView(), Hash(name), value);
        return value;
    }

    AnimatorController* m_Controller = nullptr;
    Orvix::GameObject* m_Unit = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorStateTest, PlayingAnUnknownStateNamesBothFaults)
{
    CapturedConsole console;
    // Layer -1 leaves the layer to be found by the state, as PlayJumpsOnTheNextStep does with
    // "Hit". No layer has "Nope", so the index stays invalid and the second message follows the
    // first.
    m_Animator->GotoState(-1, Hash("Nope"), 0.0f, 0.0f);
    const std::string text = console.Text();
    const size_t notFound = text.find("Animator.GotoState: State could not be found");
    const size_t badLayer = text.find("Invalid Layer Index");
    ASSERT_NE(std::string::npos, notFound) << text;
    ASSERT_NE(std::string::npos, badLayer) << text;
    EXPECT_LT(notFound, badLayer);
}

// A layer naming a state machine past the controller's list is reported, and
// no jump is asked for; a layer without machine fails the layer check quietly.
TEST_F(AnimatorStateTest, PlayingOnALayerWithoutItsStateMachineIsReported)
{
    // The const_cast allows the built controller data to be changed in place, while the Animator
    // is bound to it.
    trovel::LayerConstant* layer =
        const_cast<trovel::ControllerConstant*>(m_Controller->GetControllerConstant())->m_LayerArray[0].Get();
    const uint32_t kept = layer->m_StateMachineIndex;
    struct Case
    {
        uint32_t machineIndex;
        int reports;
    };
    // The controller has one layer with one machine, at index 0, so 1 is the first index past the
    // list and 7 lies well beyond it. kNoIndex marks a layer without a machine and is not
    // reported.
    const Case cases[] = {{7u, 1}, {1u, 1}, {trovel::kNoIndex, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.machineIndex);
        CapturedConsole console;
        layer->m_StateMachineIndex = c.machineIndex;
        m_Animator->GotoState(0, Hash("Attack"), 0.0f, 0.0f);
        // Put back before the update below, which would otherwise run with the broken index.
        layer->m_StateMachineIndex = kept;
        EXPECT_EQ(c.reports, console.Count("Animator.GotoState: Cannot find statemachine")) << console.Text();
        EXPECT_EQ(0, console.Count("Invalid Layer Index"));
        Step(0.1f);
        EXPECT_EQ(Hash("Idle"), CurrentState()) << "no jump was asked for";
    }
}

TEST_F(AnimatorStateTest, LayersOfABoundAnimator)
{
    CapturedConsole console;
    EXPECT_EQ(1, m_Animator->GetLayerCount());
    EXPECT_EQ(1.0f, m_Animator->GetLayerWeight(0));
    EXPECT_EQ("Base Layer", m_Animator->GetLayerName(0));
    EXPECT_EQ(0, m_Animator->GetLayerIndex("Base Layer"));
    // An unknown name is an ordinary answer of -1 and prints nothing, whereas asking for the
    // weight of layer 5 is reported.
    EXPECT_EQ(-1, m_Animator->GetLayerIndex("Upper"));
    EXPECT_EQ(0, console.Count("Invalid Layer Index"));
    EXPECT_EQ(0.0f, m_Animator->GetLayerWeight(5));
    EXPECT_EQ(1, console.Count("Invalid Layer Index"));
    EXPECT_TRUE(m_Animator->HasState(0, Hash("Attack")));
    EXPECT_FALSE(m_Animator->HasState(0, Hash("Nope")));
}

TEST_F(AnimatorStateTest, ParametersLiveInTheBoundAnimator)
{
    // The view is held by value but writes through to the Animator's live parameters: Bool fetches
    // a fresh view and sees the change.
    const AnimatorParameterView view = m_Animator->GetParameterView();
    EXPECT_EQ(kParameterSuccess, SetParameterBool(view, Hash("move"), true)); // SetTrigger on a Bool
    EXPECT_TRUE(Bool("move"));
    EXPECT_EQ(kParameterSuccess, SetParameterFloatDamp(view, Hash("speed"), 10.0f, 0.5f, 0.1f));
    float speed = 0.0f;
    GetParameterFloat(view, Hash("speed"), speed);
    EXPECT_FLOAT_EQ(1.6666666f, speed);
    EXPECT_EQ(kParameterTypeMismatch, SetParameterInt(view, Hash("speed"), 1));
}

TEST_F(AnimatorStateTest, ParametersAreListedInTheControllersOrder)
{
    std::vector<AnimatorParameterRecord> parameters;
    m_Animator->GetParameters(parameters);
    ASSERT_EQ(5u, parameters.size());
    // The types are spelled out as numbers (1 float, 4 bool, 9 trigger), so renumbering the
    // constants would fail here.
    const struct
    {
        const char* name;
        int type;
    } expected[] = {{"move", 4}, {"attack", 9}, {"hit", 9}, {"destroy", 9}, {"speed", 1}};
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, parameters[i].name);
        EXPECT_EQ(expected[i].type, parameters[i].type);
        EXPECT_EQ(0.0f, parameters[i].defaultFloat);
        EXPECT_EQ(0, parameters[i].defaultInt);
        EXPECT_FALSE(parameters[i].defaultBool);
    }
    m_Animator->SetRuntimeAnimatorController(nullptr);
    // The vector still holds the five records from the first call, so an empty result shows that
    // it is cleared even without a controller.
    m_Animator->GetParameters(parameters);
    EXPECT_TRUE(parameters.empty());
}

TEST_F(AnimatorStateTest, TheUnitRigWalksItsStates)
{
    EXPECT_EQ(Hash("Idle"), CurrentState());
    const AnimatorParameterView view = m_Animator->GetParameterView();
    SetParameterBool(view, Hash("move"), true);
    Step(0.1f, 3);
    EXPECT_EQ(Hash("Move"), CurrentState());
    SetParameterBool(view, Hash("move"), false);
    Step(0.1f, 3);
    EXPECT_EQ(Hash("Idle"), CurrentState());

    // Triggers are set through the bool writer. The first step starts the transition and clears
    // the trigger, and the second one ends in Attack.
    SetParameterBool(view, Hash("attack"), true);
    Step(0.1f);
    EXPECT_FALSE(Bool("attack")) << "the trigger is used up";
    Step(0.1f);
    EXPECT_EQ(Hash("Attack"), CurrentState());
    // A state here advances by 0.1 of its length in a step of 0.1, so twelve steps pass the exit
    // time of 0.9 and leave room for the transition back.
    Step(0.1f, 12);
    EXPECT_EQ(Hash("Idle"), CurrentState()) << "exit time 0.9 returns to Idle";

    SetParameterBool(view, Hash("destroy"), true);
    Step(0.1f, 2);
    EXPECT_EQ(Hash("Destroy"), CurrentState());
}

TEST_F(AnimatorStateTest, PlayJumpsOnTheNextStep)
{
    // The call only files a request; the state changes in the update that follows.
    m_Animator->GotoState(-1, Hash("Hit"), 0.0f, 0.0f);
    Step(0.05f);
    EXPECT_EQ(Hash("Hit"), CurrentState());
    m_Animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(m_Animator->IsBound());
    // Without a controller layer 0 still reports full weight and a higher layer reports 0.
    EXPECT_EQ(1.0f, m_Animator->GetLayerWeight(0));
    EXPECT_EQ(0.0f, m_Animator->GetLayerWeight(1));
}

// Play without a time (negative infinity) lets a running state go on and starts
// another at 0; a time of 0 restarts even the running state.
TEST_F(AnimatorStateTest, PlayWithoutATimeKeepsARunningStateAndStartsAnotherAtZero)
{
    const float noTime = -std::numeric_limits<float>::infinity();
    const auto time = [this]() {
        AnimatorStateInfoRecord info;
        m_Animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info);
        return info.m_NormalizedTime;
    };
    Step(0.1f, 4);
    const float running = time();
    ASSERT_GT(running, 0.0f);
    // The state is already running, so the request must not reset its time.
    m_Animator->GotoState(0, Hash("Idle"), noTime, 0.0f);
    Step(0.1f);
    EXPECT_EQ(Hash("Idle"), CurrentState());
    EXPECT_GT(time(), running) << "the running state went on";

    m_Animator->GotoState(0, Hash("Hit"), noTime, 0.0f);
    Step(0.05f);
    EXPECT_EQ(Hash("Hit"), CurrentState());
    // The negative infinity must not end up in the state's time, where it would survive every
    // later addition.
    EXPECT_TRUE(std::isfinite(time()));
    EXPECT_GE(time(), 0.0f);
    const float hit = time();
    // Lets Hit run on, so that without a restart its time would be two steps beyond the value in
    // hit. After a restart it is at most one step in.
    Step(0.05f);
    m_Animator->GotoState(0, Hash("Hit"), 0.0f, 0.0f);
    Step(0.05f);
    EXPECT_LE(time(), hit) << "a time of 0 starts it again";
}

// A request for a state the layer does not have changes nothing: the running
// state goes on as if it had not been made, in the steps after it as well.
TEST_F(AnimatorStateTest, PlayingAStateTheLayerLacksLeavesTheRunningStateGoingOn)
{
    const auto time = [this]() {
        AnimatorStateInfoRecord info;
        m_Animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info);
        return info.m_NormalizedTime;
    };
    Step(0.1f, 3);
    m_Animator->GotoState(0, Hash("Nowhere"), 0.0f, 0.0f);
    for (int step = 0; step < 3; ++step)
    {
        // Read anew in each round, so a request that took effect late, in the second or third
        // step, would be caught as well.
        const float before = time();
        Step(0.1f);
        EXPECT_EQ(Hash("Idle"), CurrentState()) << "step " << step;
        EXPECT_FALSE(m_Animator->IsInTransition(0)) << "step " << step;
        // The state lasts one second, so a step of 0.1 s adds 0.1 to the normalized time.
        EXPECT_NEAR(before + 0.1f, time(), 1e-5f) << "step " << step;
    }
    // Shows that the failed request did not stay behind and block the next one.
    m_Animator->GotoState(0, Hash("Hit"), 0.0f, 0.0f);
    Step(0.1f);
    EXPECT_EQ(Hash("Hit"), CurrentState()) << "a later request is taken";
}

// A destroyed hierarchy is deleted in two steps: each object's cleanup on the
// main thread, then the destructors on the delete thread, while the main
// thread goes on using (or unloading) the controller and loading the next
// level's animators into its user list. After the first step the Animator
// must hold nothing that others share: no place in the controller's user
// list, no listener on a renderer, no bound records.
TEST_F(AnimatorStateTest, CleanupBeforeTheDestructorUnlinksEverythingShared)
{
    AddComponentsByName(*m_Unit, "MeshRenderer", nullptr);
    m_Animator->SetCullingMode(Animator::kCullCompletely); // listens to the unit's renderer
    ASSERT_EQ(1u, m_Controller->GetUserList().size());
    ASSERT_TRUE(m_Animator->IsBound());
    // Counted after the culling mode has added its listener, so cleanup must bring the number down
    // by exactly one.
    const size_t listeners = GetEventManager().GetAllocatedNodeCount();

    // The registry is held locked around the cleanup call, and released again before anything else
    // is checked.
    LockObjectRegistry();
    Object::PreDeleteCleanup(m_Animator);
    UnlockObjectRegistry();
    EXPECT_TRUE(m_Controller->GetUserList().empty());
    EXPECT_EQ(listeners - 1, GetEventManager().GetAllocatedNodeCount());
    EXPECT_FALSE(m_Animator->IsBound());

    // The delete thread's step, here: the controller goes first, as unloading
    // unused assets may do before that thread reaches the Animator.
    m_Unit->RemoveComponentAtIndex(static_cast<size_t>(m_Unit->GetComponentIndex(m_Animator)));
    m_Controller->MainThreadCleanup();
    // The cleanup has already run, so only the destructor is left to do. The Animator was taken
    // off the unit first, which keeps the fixture's teardown from deleting it a second time.
    DeleteObjectWithoutCleanup(m_Animator);
    m_Animator = nullptr;
    // Unchanged since the cleanup: the destructor must not remove a listener again.
    EXPECT_EQ(listeners - 1, GetEventManager().GetAllocatedNodeCount());
}

// Root motion moves the unit from where it stands, also after a script
// placed it between two updates (spawn point, teleport).
TEST_F(AnimatorStateTest, RootMotionStartsWhereTheUnitStands)
{
    m_Animator->SetApplyRootMotion(true);
    // Moved after the Animator was bound. The states play no clip and add no motion, so a jump
    // away from 5 could only come from a stale root position.
    m_Unit->GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Step(0.1f);
    EXPECT_FLOAT_EQ(5.0f, m_Unit->GetTransform().GetPosition().x) << "first update";
    Step(0.1f);
    // The quaternion (0, 1, 0, 0) is a half turn about y. The root getters must report the new
    // place at once, before the next update.
    m_Unit->GetTransform().SetPositionAndRotation(Vector3f(7.0f, 0.0f, 2.0f), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(7.0f, m_Animator->GetRootPosition().x);
    EXPECT_FLOAT_EQ(1.0f, m_Animator->GetRootRotation().y);
    Step(0.1f);
    EXPECT_FLOAT_EQ(7.0f, m_Unit->GetTransform().GetPosition().x) << "moved by a script between updates";
    EXPECT_FLOAT_EQ(2.0f, m_Unit->GetTransform().GetPosition().z);
    EXPECT_FLOAT_EQ(1.0f, m_Unit->GetTransform().GetRotation().y);
}

// A rebind (a changed controller) starts again from where the unit stands.
TEST_F(AnimatorStateTest, RebindTakesTheRootFromTheTransform)
{
    m_Animator->SetApplyRootMotion(true);
    Step(0.1f);
    // The order is the point: the unit moves while nothing is bound, so the new binding cannot
    // have kept its position from the old one.
    m_Animator->ClearBindings();
    m_Unit->GetTransform().SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(m_Animator->EnsureBound());
    EXPECT_FLOAT_EQ(3.0f, m_Animator->GetRootPosition().x);
}

// The unit rig's states play no clip: no curve, and no share to divide.
TEST_F(AnimatorStateTest, StatsOfAControllerWithoutCurvesShowNoShares)
{
    // With no curves the shares have a total of 0 to divide by; they must print as 0.0% and not as
    // the result of 0 / 0.
    EXPECT_EQ("Clip Count: 0\n"
              "Curves Pos: 0 Rot: 0 Scale: 0 Muscles: 0 Generic: 0 PPtr: 0\n"
              "Curves Count: 0 Constant: 0 (0.0%) Dense: 0 (0.0%) Stream: 0 (0.0%)\n",
              m_Animator->GetStats());
}

// The mode decides the list: physics Animators step in the fixed step only.
TEST_F(AnimatorStateTest, UpdateModeMovesTheAnimatorToItsList)
{
    // The second entry repeats the mode and the fourth changes it within the same list, so both
    // must leave the list position alone; the third moves the Animator to the other list.
    const struct
    {
        int mode;
        bool physics;
    } steps[] = {{Animator::kUpdateAnimatePhysics, true}, {Animator::kUpdateAnimatePhysics, true},
                 {Animator::kUpdateUnscaledTime, false}, {Animator::kUpdateNormal, false}};
    for (const auto& step : steps)
    {
        // The position in the target list before the change, or -1 if the Animator is not in it
        // yet and has to move.
        const int before = m_Animator->GetListIndex(step.physics);
        m_Animator->SetUpdateMode(step.mode);
        EXPECT_EQ(-1, m_Animator->GetListIndex(!step.physics)) << step.mode;
        EXPECT_NE(-1, m_Animator->GetListIndex(step.physics)) << step.mode;
        if (before != -1)
        {
            EXPECT_EQ(before, m_Animator->GetListIndex(step.physics)) << "the same list is kept as it was";
        }
    }
    // Changing the mode of a disabled Animator must not enter it into a list, or it would be
    // updated although switched off.
    m_Animator->SetEnabled(false);
    m_Animator->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    EXPECT_EQ(-1, m_Animator->GetListIndex(true)) << "a disabled Animator stays out";
    EXPECT_EQ(-1, m_Animator->GetListIndex(false));
}

// A mode read over a listed Animator takes effect when the load finishes.
TEST_F(AnimatorStateTest, ALoadedUpdateModeMovesTheAnimatorToItsList)
{
    Animator* source = NewObjectWithLabel<Animator>(kMemBaseObject);
    Object::AssignNewInstanceID(source);
    // The same controller as the fixture's Animator, so reading these bytes over that Animator
    // keeps its controller.
    source->SetRuntimeAnimatorController(m_Controller);
    source->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    const dynamic_array<uint8_t> bytes = WriteSequential(*source, kPerformCopyThroughMemory);
    ReadSequential(*m_Animator, bytes, kPerformCopyThroughMemory);
    ASSERT_EQ(Animator::kUpdateAnimatePhysics, m_Animator->GetUpdateMode());
    // Reading the bytes sets the mode alone; this call, which ends a load, moves the Animator to
    // the list that fits it.
    static_cast<Object*>(m_Animator)->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_EQ(-1, m_Animator->GetListIndex(false));
    EXPECT_NE(-1, m_Animator->GetListIndex(true));
    EXPECT_TRUE(m_Animator->IsBound());
    // Destroyed here because the source uses the controller, which the fixture deletes in its
    // teardown.
    DestroySingleObject(source);
}
}

namespace animator_clip_tests
{
// A one-state controller playing a clip that moves "arm" from x 0 to 4 in 2 s.
TEST(AnimatorClipPlayback, TheCurrentStatePosesTheHierarchy)
{
    AnimationTest::EnsureAnimationClassesReady();
    Orvix::GameObject* root = SceneTest::MakeGameObject("unit");
    Orvix::GameObject* arm = SceneTest::MakeGameObject("arm", &root->GetTransform());
    AnimationClip* clip = NewObjectWithLabel<AnimationClip>(kMemAnimation);
    Object::AssignNewInstanceID(clip);
    Vector3Curve position;
    // The path is relative to the object that carries the Animator, so it must equal the child's
    // name.
    position.path = "arm";
    position.curve.AddKey(Vector3Keyframe(0.0f, Vector3f(0, 0, 0)));
    position.curve.AddKey(Vector3Keyframe(2.0f, Vector3f(4, 0, 0)));
    clip->GetPositionCurves().push_back(position);
    // Told after the curves are edited and before the clip is played, so that the clip works from
    // the new keys.
    clip->NotifyClipChanged(false);

    AnimatorController* controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    Object::AssignNewInstanceID(controller);
    ControllerDescription d;
    ControllerDescription::Layer layer;
    layer.name = "Base Layer";
    ControllerDescription::State walk;
    walk.name = "Walk";
    // An index into the clip list set on the controller below, where the clip is entry 0.
    walk.motion = 0;
    // Equal to the time of the clip's last key, so a normalized time of 1 corresponds to x = 4.
    walk.duration = 2.0f;
    layer.states.push_back(walk);
    d.layers.push_back(layer);
    std::map<uint32_t, EngineString> paths;
    std::string error;
    // Built with the controller's own blob allocator, because the controller takes the result over
    // in the next call.
    trovel::ControllerConstant* blob = BuildControllerConstant(d, controller->GetBlobAllocator(), paths, error);
    ASSERT_NE(nullptr, blob) << error;
    ASSERT_TRUE(controller->SetControllerConstant(blob, 0));
    AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(clip));
    controller->SetAnimationClips(clips);

    AddComponentsByName(*root, "Animator", nullptr);
    Animator* animator = static_cast<Animator*>(root->QueryComponentExactClassID(ClassID_Animator));
    // Comes after the constant and the clips are in place, because setting the controller binds
    // the Animator right away.
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsBound());
    animator->Update(0.5f);
    AnimatorStateInfoRecord info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_GT(info.m_NormalizedTime, 0.0f);
    // The arm moves evenly from 0 to 4, so a normalized time of 0.25 puts it at x = 1. Taking the
    // time from the state avoids assuming how far the first update advances.
    EXPECT_NEAR(4.0f * info.m_NormalizedTime, arm->GetTransform().GetLocalPosition().x, 1e-4f);

    // Users go before what they use: the Animator with its hierarchy, then the controller, then
    // the clip.
    SceneTest::DeleteHierarchyNow(root);
    controller->MainThreadCleanup();
    DeleteObject(controller);
    DeleteObject(clip);
}
}
