/*
 * Checks the order in which script callbacks run and what interrupts it: disabling, destroying and
 * throwing. The tests add a test script to a new GameObject, advance the player with Frames, and
 * compare the events the script recorded, joined by commas, with the expected sequence. The record
 * accumulates over a test, so ClearRecordedEvents separates one phase from the next. Failures
 * inside scripts are judged by the captured console instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace life_cycle_tests
{
using namespace MonoTest;

// Leaves out the fixed-step events, so that an expected sequence does not depend on how many fixed
// steps fell within the frames.
std::string EventsWithoutFixedSteps()
{
    return WithoutFixedSteps(RecordedEvents());
}

typedef PlayerScriptTest LifeCycleTest;

TEST_F(LifeCycleTest, AwakeAndOnEnableAtOnceThenStartBeforeTheFirstUpdate)
{
    Orvix::GameObject* go = NewGameObject("A");
    ASSERT_NE(nullptr, Add(*go, "LifeCycle"));
    EXPECT_EQ("Awake:A,OnEnable:A", RecordedEvents());
    Frames(2);
    EXPECT_EQ("Awake:A,OnEnable:A,Start:A,Update:A,LateUpdate:A,Update:A,LateUpdate:A", EventsWithoutFixedSteps());
}

TEST_F(LifeCycleTest, MainRunsBeforeStartAndBothBeforeUpdate)
{
    Orvix::GameObject* go = NewGameObject("M");
    ASSERT_NE(nullptr, Add(*go, "MainThenStart"));
    Frames(1);
    EXPECT_EQ("Main,Start,Update", RecordedEvents());
}

TEST_F(LifeCycleTest, DisablingBeforeTheScheduledStartCancelsIt)
{
    Orvix::GameObject* go = NewGameObject("D");
    MonoBehaviour* behaviour = Add(*go, "LifeCycle");
    ASSERT_NE(nullptr, behaviour);
    // Start is not run by Add but queued as a delayed call for this behaviour. Disabling must take
    // that entry out of the queue, or Start would run on a disabled script in the next frame.
    EXPECT_TRUE(GetDelayedCallManager().HasDelayedCall(behaviour, MonoBehaviourDelayedStartCall, nullptr, nullptr));
    behaviour->SetEnabled(false);
    EXPECT_FALSE(GetDelayedCallManager().HasDelayedCall(behaviour, MonoBehaviourDelayedStartCall, nullptr, nullptr));
    Frames(1);
    EXPECT_EQ("Awake:D,OnEnable:D,OnDisable:D", EventsWithoutFixedSteps());
    EXPECT_FALSE(behaviour->DidStart());
    ClearRecordedEvents();
    behaviour->SetEnabled(true);
    Frames(1);
    // Awake does not run a second time, but Start does run now, because the cancelled call had
    // left DidStart false.
    EXPECT_EQ("OnEnable:D,Start:D,Update:D,LateUpdate:D", EventsWithoutFixedSteps());
}

TEST_F(LifeCycleTest, ABehaviourDestroyedInAwakeGetsNoOnEnable)
{
    Orvix::GameObject* go = NewGameObject("X");
    // The ID is taken first so that the later lookup can tell whether the GameObject survived
    // without relying on the pointer.
    const int goID = go->GetInstanceID();
    AddScript(*go, "DestroysItselfInAwake");
    EXPECT_EQ("Awake", RecordedEvents());
    ASSERT_NE(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(1u, go->GetComponentCount()) << "only the Transform is left";
}

TEST_F(LifeCycleTest, AnAwakeThatThrowsIsLoggedWithItsLineAndDisablesTheBehaviour)
{
    Orvix::GameObject* go = NewGameObject("T");
    MonoBehaviour* behaviour = Add(*go, "ThrowsInAwake");
    ASSERT_NE(nullptr, behaviour);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ("", RecordedEvents()) << "no OnEnable";
    EXPECT_EQ(1, console.Count("InvalidOperationException: awake failed")) << console.Text();
    // The expected text stops after the file name's colon, so edits that move lines in
    // Behaviours.cs do not break the test.
    EXPECT_EQ(1, console.Count("TestScripts.ThrowsInAwake:Awake () (at Tests/Mono/Scripts/Behaviours.cs:")) << console.Text();
    EXPECT_EQ(1, console.Count("(Filename: Tests/Mono/Scripts/Behaviours.cs Line: ")) << console.Text();
}

TEST_F(LifeCycleTest, AnExceptionInUpdateIsLoggedEveryFrameAndTheBehaviourStays)
{
    Orvix::GameObject* go = NewGameObject("U");
    MonoBehaviour* behaviour = Add(*go, "ThrowsInUpdate");
    ASSERT_NE(nullptr, behaviour);
    Frames(3);
    // Three frames give three log entries: the exception neither stops later updates nor disables
    // the script, unlike one thrown in Awake.
    EXPECT_EQ(3, console.Count("InvalidOperationException: update failed")) << console.Text();
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_TRUE(behaviour->IsInstanceBound());
}

TEST_F(LifeCycleTest, AConstructorThatThrowsStillLeavesAnInstance)
{
    Orvix::GameObject* go = NewGameObject("C");
    MonoBehaviour* behaviour = Add(*go, "ThrowsInConstructor");
    ASSERT_NE(nullptr, behaviour);
    EXPECT_TRUE(behaviour->IsInstanceBound());
    EXPECT_EQ(1, console.Count("InvalidOperationException: constructor failed")) << console.Text();
}

TEST_F(LifeCycleTest, DestroyCallsOnDisableAndOnDestroyAtTheDelayedCallPoint)
{
    Orvix::GameObject* go = NewGameObject("G");
    MonoBehaviour* behaviour = Add(*go, "LifeCycle");
    // The managed wrapper is fetched while the native object still exists, since the last check
    // needs it after the behaviour is gone.
    ScriptingObjectPtr instance = behaviour->GetInstance();
    Frames(1);
    ClearRecordedEvents();
    EXPECT_EQ("alive", CallStringProbe("ObjectSemantics", "DestroyLater", ObjectToScriptingObject(go)))
        << "the destruction waits for the delayed-call point";
    EXPECT_EQ("OnDisable:G", RecordedEvents()) << "Destroy with no delay disables at once";
    Frames(1);
    EXPECT_EQ("OnDisable:G,OnDestroy:G", EventsWithoutFixedSteps());
    EXPECT_EQ(nullptr, GetScriptingObjectCachedPtr(instance)) << "the wrapper outlives its native object";
}

TEST_F(LifeCycleTest, MessagesReachScriptsAndOnlyToEnabledOnesWhenTheyAskSo)
{
    Orvix::GameObject* go = NewGameObject("L");
    MonoBehaviour* levels = Add(*go, "LevelListener");
    MonoBehaviour* render = Add(*go, "RenderListener");
    ASSERT_NE(nullptr, levels);
    ASSERT_NE(nullptr, render);
    go->SendMessageInt(kOnLevelWasLoaded, 3);
    go->SendMessage(kOnWillRenderObject);
    EXPECT_EQ("OnLevelWasLoaded:3,OnWillRenderObject", RecordedEvents());
    ClearRecordedEvents();
    // With both scripts disabled, the level and child-change messages still arrive, while
    // OnWillRenderObject is dropped. The record therefore has two entries for three messages sent.
    levels->SetEnabled(false);
    render->SetEnabled(false);
    go->SendMessageInt(kOnLevelWasLoaded, 4);
    go->SendMessage(kOnWillRenderObject);
    go->SendMessage(kOnTransformChildrenChanged);
    EXPECT_EQ("OnLevelWasLoaded:4,OnTransformChildrenChanged", RecordedEvents());
}
} // namespace life_cycle_tests
