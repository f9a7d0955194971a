/*
 * Sends messages by method name to scripts on game objects and compares what the scripts recorded
 * with the expected text. Each message test adds receivers, sends through GameObjectSendMessage or
 * its upward and broadcast forms, then reads the events, which are joined by commas in call order
 * and pile up until ClearRecordedEvents. The returned bool tells whether a receiver had a method
 * of that name, not whether it was called: a wrong parameter count still returns true and logs an
 * error. The last tests schedule or invoke methods by name on a single behaviour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/ScriptMessages.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace message_tests
{
using namespace MonoTest;

class MessageTest : public PlayerScriptTest
{
protected:
    template<class T>
    static ScriptingObjectPtr Box(const char* typeName, T value)
    {
        // Boxing reads the value through its address, so T must have the size and form of the
        // named System type: int for Int32, int16_t for Int16, long long for Int64. The compiler
        // can't check that pair, since the type is given as text.
        return ScriptingValueBox(ScriptingClassFromName("mscorlib.dll", "System", typeName), &value);
    }
    // A managed string is already an object, so it is recast and not boxed.
    static ScriptingObjectPtr Str(const char* text) { return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text)); }
};

TEST_F(MessageTest, TheArgumentIsAdaptedToTheParameter)
{
    Orvix::GameObject* go = NewGameObject("R");
    ASSERT_NE(nullptr, Add(*go, "MessageReceiver"));
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* recorded;
    };
    // Numbers are converted to the parameter's type: Int32 3 arrives as float 3, and a fraction
    // sent to an int is cut toward zero, so -2.7 gives -2 and not -3. An object parameter takes
    // the boxed value as it is, and a method without parameters is still called when an argument
    // is supplied.
    const Case cases[] = {
        {"TakeFloat", Box<int>("Int32", 3), "float:3"},
        {"TakeFloat", Box<double>("Double", 1.5), "float:1.5"},
        {"TakeDouble", Box<int>("Int32", -4), "double:-4"},
        {"TakeDouble", Box<float>("Single", 0.25f), "double:0.25"},
        {"TakeInt", Box<float>("Single", 2.7f), "int:2"},
        {"TakeInt", Box<float>("Single", -2.7f), "int:-2"},
        {"TakeInt", Box<double>("Double", -2.7), "int:-2"},
        {"TakeString", Str("hi"), "string:hi"},
        {"TakeObject", Box<int>("Int32", 5), "object:5"},
        {"NoParams", Box<int>("Int32", 5), "none:R"},
        {"TakeLong", Box<long long>("Int64", 9), "long:9"},
    };
    for (const Case& c : cases)
    {
        // Without this the record would still hold the events of the cases before.
        ClearRecordedEvents();
        EXPECT_TRUE(GameObjectSendMessage(*go, c.method, c.argument)) << c.method;
        EXPECT_EQ(c.recorded, RecordedEvents()) << c.method;
    }
    // Counted once for all cases: an argument that was adapted must leave neither a mismatch
    // report nor an exception behind.
    EXPECT_EQ(0, console.Count("Failed to call function")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

TEST_F(MessageTest, ParameterCountMismatchesAreReportedAndNothingIsCalled)
{
    Orvix::GameObject* go = NewGameObject("R");
    ASSERT_NE(nullptr, Add(*go, "MessageReceiver"));
    // Both sends return true because the class has a method of that name. The refusal shows only
    // in the log and in the empty record.
    EXPECT_TRUE(GameObjectSendMessage(*go, "TwoParams", Box<int>("Int32", 1)));
    EXPECT_TRUE(GameObjectSendMessage(*go, "TakeInt", nullptr));
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(1, console.Count("Failed to call function TwoParams of class MessageReceiver\nCalling function TwoParams with 1 "
                               "parameter but the function requires 2."))
        << console.Text();
    EXPECT_EQ(1, console.Count("Failed to call function TakeInt of class MessageReceiver\nCalling function TakeInt with no "
                               "parameters but the function requires 1."));
    // Only a name that no receiver has gives false.
    EXPECT_FALSE(GameObjectSendMessage(*go, "NoSuchMethod", nullptr));
}

TEST_F(MessageTest, RepeatedNamesManyNamesAndLongNamesReachTheSameReceivers)
{
    Orvix::GameObject* go = NewGameObject("R");
    ASSERT_NE(nullptr, Add(*go, "MessageReceiver"));
    ASSERT_NE(nullptr, Add(*go, "SecondReceiver"));
    // Joins the result and the record so that one comparison checks both: "found int:3" for a call
    // that arrived, and "none " with nothing after the space when no receiver answered.
    const auto send = [&](const char* name, ScriptingObjectPtr argument) {
        ClearRecordedEvents();
        const bool found = GameObjectSendMessage(*go, name, argument);
        return std::string(found ? "found " : "none ") + RecordedEvents();
    };
    // The second round sends the same names again, hits and misses alike, so a repeated lookup
    // must answer just as the first did.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ("none ", send("NoSuchMethod", nullptr)) << round;
        EXPECT_EQ("found int:3", send("TakeInt", Box<int>("Int32", 3))) << round;
        // Both classes have NoParams, and they answer in the order in which they were added to the
        // object.
        EXPECT_EQ("found none:R,second:R", send("NoParams", nullptr)) << "each class answers for itself, round " << round;
    }
    // Far more names than either class remembers, then names seen before and new ones.
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ("none ", send(("Missing" + std::to_string(i)).c_str(), nullptr)) << i;
    // TakeInt was found before the 80 missing names and must still be found after them. TakeFloat
    // is new to this test, so its two sends cover a first lookup and a repeated one.
    EXPECT_EQ("found int:3", send("TakeInt", Box<int>("Int32", 3)));
    EXPECT_EQ("found float:2", send("TakeFloat", Box<int>("Int32", 2)));
    EXPECT_EQ("found float:2", send("TakeFloat", Box<int>("Int32", 2)));
    EXPECT_EQ("none ", send("NoSuchMethod", nullptr));
    // A name of 200 characters, sent twice so that its first and its repeated lookup both end as a
    // plain miss.
    const std::string longName(200, 'L');
    EXPECT_EQ("none ", send(longName.c_str(), nullptr));
    EXPECT_EQ("none ", send(longName.c_str(), nullptr));
    EXPECT_EQ("found none:R,second:R", send("NoParams", nullptr));
}

TEST_F(MessageTest, AnArgumentThatDoesNotFitGoesThroughReflection)
{
    Orvix::GameObject* go = NewGameObject("R");
    ASSERT_NE(nullptr, Add(*go, "MessageReceiver"));
    // A short (Int16) has no direct conversion to long: reflection widens it.
    EXPECT_TRUE(GameObjectSendMessage(*go, "TakeLong", Box<int16_t>("Int16", 12)));
    EXPECT_EQ("long:12", RecordedEvents());
}

TEST_F(MessageTest, AMessageReturningIEnumeratorRunsAsACoroutine)
{
    Orvix::GameObject* go = NewGameObject("R");
    MonoBehaviour* receiver = Add(*go, "MessageReceiver");
    ASSERT_NE(nullptr, receiver);
    EXPECT_TRUE(GameObjectSendMessage(*go, "AsCoroutine", Box<int>("Int32", 4)));
    // The send itself puts the coroutine on the receiver, before any frame has run. One frame is
    // then enough for both of its events to be in the record.
    EXPECT_EQ(1u, receiver->GetCoroutineCount());
    Frames(1);
    EXPECT_EQ("co:4,co:after", RecordedEvents());
}

// A receiver that destroys its game object ends the walk; one that destroys
// only itself leaves the receivers after it their call.
TEST_F(MessageTest, AReceiverThatDestroysItsGameObjectEndsTheWalkButNotOneThatDestroysItself)
{
    const struct
    {
        const char* method;
        const char* recorded;
    } cases[] = {{"DestroyOwner", "destroy:Doomed"}, {"DestroySelf", "self:Doomed,second"}};
    for (const auto& c : cases)
    {
        ClearRecordedEvents();
        // Each case needs a new object, as the case before destroyed either its object or a
        // component on it.
        Orvix::GameObject* go = NewGameObject("Doomed");
        // The order of these two matters: the receiver that destroys has to come before
        // SecondReceiver, or the record couldn't show whether the walk went on.
        ASSERT_NE(nullptr, Add(*go, "MessageReceiver"));
        ASSERT_NE(nullptr, Add(*go, "SecondReceiver"));
        // The result is true even when the receiver destroys its owner. After DestroyOwner the
        // pointer `go` must not be used again, and the loop makes a new one.
        EXPECT_TRUE(GameObjectSendMessage(*go, c.method, nullptr)) << c.method;
        EXPECT_EQ(c.recorded, RecordedEvents()) << c.method;
    }
}

TEST_F(MessageTest, UpwardsAndBroadcastWalkTheHierarchyAndSkipInactiveObjects)
{
    Orvix::GameObject* root = NewGameObject("Root");
    Orvix::GameObject* middle = NewGameObject("Middle");
    Orvix::GameObject* leaf = NewGameObject("Leaf");
    Orvix::GameObject* off = NewGameObject("Off");
    // Root gets the children Middle and Off, and Leaf hangs under Middle.
    ASSERT_TRUE(middle->GetTransform().SetParent(&root->GetTransform()));
    ASSERT_TRUE(leaf->GetTransform().SetParent(&middle->GetTransform()));
    ASSERT_TRUE(off->GetTransform().SetParent(&root->GetTransform()));
    for (Orvix::GameObject* go : {root, middle, leaf, off})
        ASSERT_NE(nullptr, Add(*go, "SecondReceiver"));
    off->SetActive(false);

    // A broadcast goes from parent to child and an upwards send from child to parent, and both
    // start with the object they are called on. Off has a receiver too, but being inactive it is
    // left out of the broadcast.
    EXPECT_TRUE(GameObjectBroadcastMessage(*root, "NoParams", nullptr));
    EXPECT_EQ("second:Root,second:Middle,second:Leaf", RecordedEvents());
    ClearRecordedEvents();
    EXPECT_TRUE(GameObjectSendMessageUpwards(*leaf, "NoParams", nullptr));
    EXPECT_EQ("second:Leaf,second:Middle,second:Root", RecordedEvents());
    // An inactive object finds no receiver even when the message is sent straight to it.
    EXPECT_FALSE(GameObjectSendMessage(*off, "NoParams", nullptr));
}

TEST_F(MessageTest, InvokeRepeatsAtTheSmallestRateAboveTheLimitAndNamesAreCaseSensitive)
{
    Orvix::GameObject* go = NewGameObject("I");
    MonoBehaviour* behaviour = Add(*go, "MessageReceiver");
    ASSERT_NE(nullptr, behaviour);
    // The limit lies between the two rates: 0.00001 is refused and leaves nothing scheduled, while
    // 0.00002 is accepted.
    EXPECT_FALSE(behaviour->ScheduleInvoke("NoParams", 0.0f, 0.00001f));
    EXPECT_FALSE(behaviour->IsInvokingAny());
    ASSERT_TRUE(behaviour->ScheduleInvoke("NoParams", 0.0f, 0.00002f));
    EXPECT_TRUE(behaviour->IsInvoking("NoParams"));
    EXPECT_FALSE(behaviour->IsInvoking("noparams"));
    Frames(2);
    const std::string events = RecordedEvents();
    // A result of 0 means that the record begins with two calls. How many follow is left open,
    // since the rate is far shorter than a usual frame.
    EXPECT_EQ(0u, events.find("none:I,none:I")) << events;
    EXPECT_TRUE(behaviour->IsInvoking("NoParams")) << "still repeating";
    // A repeating invoke stays scheduled however often it has run, so it ends here by being
    // cancelled.
    behaviour->CancelInvoke("NoParams");
    EXPECT_FALSE(behaviour->IsInvokingAny());
}

// The context of each message that reached the central logger.
std::vector<int> g_LoggedContexts;
// Has the signature that the logger's hook needs and leaves the strings it gets by reference
// unchanged. As a plain function it has no state of its own, so it stores the context in the
// global vector.
void RecordContext(const EngineString&, EngineString&, EngineString&, int, EngineString&, int&, int, int context)
{
    g_LoggedContexts.push_back(context);
}

// An invoke by name that finds a static method refuses it, naming the behaviour.
TEST_F(MessageTest, AStaticMethodInvokedByNameIsRefusedWithTheBehaviourAsContext)
{
    Orvix::GameObject* go = NewGameObject("S");
    MonoBehaviour* behaviour = Add(*go, "MessageReceiver");
    ASSERT_NE(nullptr, behaviour);
    // The vector is global and would otherwise keep contexts from an earlier use.
    g_LoggedContexts.clear();
    // The hook is set only around the one call and taken out before the first expectation, so
    // later messages don't reach the vector.
    SetReportMessagePreHook(RecordContext);
    const bool found = behaviour->InvokeMethodByName("StaticNoParams");
    SetReportMessagePreHook(nullptr);
    // True although nothing ran: as with a wrong parameter count, the name was found and the call
    // refused.
    EXPECT_TRUE(found);
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(1, console.Count("Failed to call static function StaticNoParams because an object was provided")) << console.Text();
    // Comparing whole vectors checks two things: exactly one message was logged, and its context
    // is this behaviour's instance ID.
    EXPECT_EQ(std::vector<int>{behaviour->GetInstanceID()}, g_LoggedContexts);
}
}
