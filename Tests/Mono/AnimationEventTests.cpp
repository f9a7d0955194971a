/*
 * Fires native animation events at game objects carrying script components and checks which script
 * methods run, with which argument, and what is logged. The receivers append to a shared record
 * that the tests read back as comma-separated text, so a test firing several events either clears
 * it in between or expects the joined result. The last test leaves dispatch aside and converts
 * events between their native and script forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Mono/Behaviours/AnimationEventDispatch.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace animation_event_dispatch_tests
{
using namespace MonoTest;

class AnimationEventDispatchTest : public PlayerScriptTest
{
protected:
    // Gives every field a distinct, recognisable value, so the recorded text shows which one was
    // passed: 2.5 is the float, 3 the int and "text" the string.
    static AnimationEvent Event(const char* function)
    {
        AnimationEvent e;
        e.time = 0.5f;
        e.functionName = function;
        e.data = "text";
        e.floatParameter = 2.5f;
        e.intParameter = 3;
        e.messageOptions = 1;
        return e;
    }
    // Fires at a game object through its Transform, the component that "plays" the clip here.
    static bool Fire(Orvix::GameObject& go, AnimationEvent e, AnimationState* state = nullptr,
                     const AnimatorStateInfo* stateInfo = nullptr, const AnimatorClipInfo* clipInfo = nullptr)
    {
        // The event is taken by value, so a test can fire the same one repeatedly. After the call
        // the three source pointers must be null again: they refer to data owned by the caller,
        // which may not outlive the dispatch.
        const bool result = FireAnimationEvent(e, go.GetTransform(), state, stateInfo, clipInfo);
        EXPECT_EQ(nullptr, e.eventState);
        EXPECT_EQ(nullptr, e.eventStateInfo);
        EXPECT_EQ(nullptr, e.eventClipInfo);
        return result;
    }
};

TEST_F(AnimationEventDispatchTest, TheArgumentFollowsTheParameterType)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    Orvix::GameObject* prop = NewGameObject("Prop");
    // Each row holds the method to fire, the instance ID put into the object reference, and the
    // text the receiver should record. TakeEnum expects 3 because an enum parameter is filled from
    // the int parameter.
    const struct
    {
        const char* method;
        int reference;
        const char* recorded;
    } cases[] = {
        {"NoArg", 0, "none"},
        {"TakeFloat", 0, "float:2.5"},
        {"TakeInt", 0, "int:3"},
        {"TakeString", 0, "string:text"},
        {"TakeEnum", 0, "enum:3"},
        {"TakeObject", prop->GetInstanceID(), "object:Prop"},
        {"TakeGameObject", prop->GetInstanceID(), "gameobject:Prop"},
        {"TakeObject", 987654, "object:null"}, // a reference that does not resolve
        {"FromBase", 0, "base:AnimationEventReceiver"},
    };
    for (const auto& c : cases)
    {
        // Without clearing, the record would still hold the text of the earlier rows.
        ClearRecordedEvents();
        AnimationEvent e = Event(c.method);
        e.objectReferenceParameter.SetInstanceID(c.reference);
        // True is expected on every row, including the one whose reference resolves to null: the
        // method is still called, with a null argument.
        EXPECT_TRUE(Fire(*go, e)) << c.method;
        EXPECT_EQ(c.recorded, RecordedEvents()) << c.method;
    }
    EXPECT_EQ(0, console.Count("Failed to call AnimationEvent")) << console.Text();
}

TEST_F(AnimationEventDispatchTest, EveryScriptComponentWithTheMethodIsCalledInOrder)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    // This component sits between the two receivers to show that one without the method does not
    // end the walk.
    ASSERT_NE(nullptr, Add(*go, "NoAnimationEventMethods"));
    ASSERT_NE(nullptr, Add(*go, "SecondAnimationEventReceiver"));
    EXPECT_TRUE(Fire(*go, Event("NoArg")));
    EXPECT_EQ("none,second", RecordedEvents());
    ClearRecordedEvents();
    // The result is true although no method ran, so the return value does not tell whether a
    // receiver was found.
    EXPECT_TRUE(Fire(*go, Event("Missing")));
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(0, console.Count("Missing")) << console.Text(); // a missing method is silent
}

TEST_F(AnimationEventDispatchTest, UnservableSignaturesAreReportedAndTheOthersStillCalled)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    ASSERT_NE(nullptr, Add(*go, "SecondAnimationEventReceiver"));
    // The same name is refused on the first component and accepted on the second: one report is
    // logged, and the second method still runs.
    EXPECT_TRUE(Fire(*go, Event("TakeBool")));
    EXPECT_EQ("second-bool", RecordedEvents());
    EXPECT_EQ(1, console.Count("Failed to call AnimationEvent TakeBool of class AnimationEventReceiver.\nThe function must "
                               "have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, "
                               "Object and AnimationEvent."))
        << console.Text();
    ClearRecordedEvents();
    // Here no component can serve the call, so nothing is recorded, yet the result is still true.
    EXPECT_TRUE(Fire(*go, Event("TwoParams")));
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(1, console.Count("Failed to call AnimationEvent TwoParams of class AnimationEventReceiver."));
}

TEST_F(AnimationEventDispatchTest, AnExceptionIsLoggedAndTheDispatchGoesOn)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    ASSERT_NE(nullptr, Add(*go, "SecondAnimationEventReceiver"));
    EXPECT_TRUE(Fire(*go, Event("Throw")));
    // Both methods recorded themselves, so the exception from the first did not keep the second
    // from being called.
    EXPECT_EQ("throw,second-throw", RecordedEvents());
    EXPECT_EQ(1, console.Count("event boom")) << console.Text();
}

TEST_F(AnimationEventDispatchTest, AnInactiveGameObjectIsNotCalled)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    go->SetActive(false);
    // False here means that the dispatch was turned away, unlike a missing method, which still
    // gives true.
    EXPECT_FALSE(Fire(*go, Event("NoArg")));
    EXPECT_EQ("", RecordedEvents());
}

TEST_F(AnimationEventDispatchTest, TheEventObjectSaysWhoFiredIt)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    Orvix::GameObject* clipStandIn = NewGameObject("Clip");
    // Seven different words, so a value read from the wrong place shows: word 0 is 11 and word 5
    // is 16, the pair that ends the Animator records below.
    AnimatorStateInfo stateInfo = {{11, 12, 13, 14, 15, 16, 17}};
    AnimatorClipInfo liveClip = {clipStandIn->GetInstanceID(), 0.75f};
    // No object in this test is created with this ID, so the clip should arrive as 0 while the 0.5
    // beside it is still passed on.
    AnimatorClipInfo deadClip = {424242, 0.5f};
    AnimationState* legacyState = reinterpret_cast<AnimationState*>(&stateInfo); // only tested for presence

    AnimationEvent e = Event("TakeEvent");
    e.objectReferenceParameter.SetInstanceID(clipStandIn->GetInstanceID());
    // The four calls differ only in their source: none, a legacy state, then an Animator with a
    // live and with a dead clip. They appear in the expected text as 0, 1, 2 and 2 after the
    // object name.
    EXPECT_TRUE(Fire(*go, e));
    EXPECT_TRUE(Fire(*go, e, legacyState));
    EXPECT_TRUE(Fire(*go, e, nullptr, &stateInfo, &liveClip));
    EXPECT_TRUE(Fire(*go, e, nullptr, &stateInfo, &deadClip));
    // The state's name (word 0) and tag (word 5) arrive as the Animator gave them.
    const std::string expected = "event:0.5:TakeEvent:text:2.5:3:1:Clip:0:0:0:0:0,new,"
                                 "event:0.5:TakeEvent:text:2.5:3:1:Clip:1:0:0:0:0,new,"
                                 "event:0.5:TakeEvent:text:2.5:3:1:Clip:2:" + std::to_string(clipStandIn->GetInstanceID()) +
                                 ":0.75:11:16,new,"
                                 "event:0.5:TakeEvent:text:2.5:3:1:Clip:2:0:0.5:11:16,new";
    EXPECT_EQ(expected, RecordedEvents());
}

TEST_F(AnimationEventDispatchTest, AnIteratorMethodRunsAsACoroutine)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    MonoBehaviour* receiver = Add(*go, "AnimationEventReceiver");
    ASSERT_NE(nullptr, receiver);
    EXPECT_TRUE(Fire(*go, Event("AsCoroutine")));
    // The coroutine is counted right after the call, before any frame has run.
    EXPECT_EQ(1u, receiver->GetCoroutineCount());
    // One frame lets the coroutine resume past its yield and record the second entry.
    Frames(1);
    EXPECT_EQ("co:3,co:after", RecordedEvents());
}

TEST_F(AnimationEventDispatchTest, OutrightDestructionIsRefusedDuringTheCall)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    // The ID is taken beforehand so that the later lookup does not need the pointer, which would
    // dangle if the object had been destroyed.
    const int id = go->GetInstanceID();
    // The flag must start out false, or finding it false at the end would not show that the
    // dispatch restored it.
    ASSERT_FALSE(GetDestroyImmediateDisallowed());
    EXPECT_TRUE(Fire(*go, Event("DestroyOwner")));
    EXPECT_EQ("alive:True", RecordedEvents());
    EXPECT_NE(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1, console.Count("Destroying GameObjects immediately is not permitted")) << console.Text();
    EXPECT_FALSE(GetDestroyImmediateDisallowed()); // restored
}

TEST_F(AnimationEventDispatchTest, ComponentsAddedByACalledMethodAreVisited)
{
    Orvix::GameObject* go = NewGameObject("Dancer");
    ASSERT_NE(nullptr, Add(*go, "AnimationEventReceiver"));
    EXPECT_TRUE(Fire(*go, Event("AddSecond")));
    // The second receiver did not exist when the dispatch began. A component count taken once at
    // the start would miss it.
    EXPECT_EQ("adding,second-added", RecordedEvents());
}

TEST_F(AnimationEventDispatchTest, ScriptEventsConvertBothWays)
{
    Orvix::GameObject* prop = NewGameObject("Prop");
    ScriptingInvocation make;
    // Passes the prop to the script factory, which puts it into the event as its object reference.
    make.AddObject(ObjectToScriptingObject(prop));
    ScriptingObjectPtr scriptEvent = CallProbe("AnimationEventFactory", "Make", make);
    ASSERT_NE(nullptr, scriptEvent);

    AnimationEvent native;
    AnimationEventFromScript(scriptEvent, native);
    EXPECT_EQ(1.25f, native.time);
    EXPECT_STREQ("Footstep", native.functionName.c_str());
    EXPECT_STREQ("left", native.data.c_str());
    EXPECT_EQ(prop->GetInstanceID(), native.objectReferenceParameter.GetInstanceID());
    EXPECT_EQ(0.5f, native.floatParameter);
    EXPECT_EQ(9, native.intParameter);
    EXPECT_EQ(1, native.messageOptions);

    // Sends the converted event back to script and reads it again, so a field lost in either
    // direction shows up in the second native copy.
    ScriptingObjectPtr back = AnimationEventToScript(native);
    ASSERT_NE(nullptr, back);
    AnimationEvent again;
    AnimationEventFromScript(back, again);
    EXPECT_STREQ("Footstep", again.functionName.c_str());
    EXPECT_EQ(prop->GetInstanceID(), again.objectReferenceParameter.GetInstanceID());
    EXPECT_EQ(9, again.intParameter);

    ScriptingInvocation withoutReference;
    withoutReference.AddObject(nullptr);
    AnimationEvent none;
    // Preset to a non-zero ID, so the 0 expected below proves that a null script reference
    // overwrites the old value instead of leaving it.
    none.objectReferenceParameter.SetInstanceID(77);
    AnimationEventFromScript(CallProbe("AnimationEventFactory", "Make", withoutReference), none);
    EXPECT_EQ(0, none.objectReferenceParameter.GetInstanceID());
}
}
