/*
 * Posts messages to objects by name into the shared ScriptMessageQueue, delivers them and compares
 * what the receiving scripts recorded or the console reported. Most tests call
 * DeliverQueuedScriptMessages themselves; the last one runs whole frames while a second thread
 * posts. A message that cannot be delivered is reported and dropped, so the queue is empty after a
 * delivery unless something was posted meanwhile.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GI/ScriptMessageQueue.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace queued_script_message_tests
{
using namespace MonoTest;
typedef ScriptMessageArgument Arg;

class QueuedScriptMessageTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        // The queue outlives a single test, so messages already waiting are moved into a local
        // list and dropped. Otherwise they would be delivered among the test's own.
        std::vector<QueuedScriptMessage> stale;
        queue.TakeAll(stale);
    }
    // Uses EXPECT because the fatal ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer.
    Orvix::GameObject* Receiver(const char* name)
    {
        Orvix::GameObject* go = NewGameObject(name);
        EXPECT_NE(nullptr, Add(*go, "QueuedMessageReceiver"));
        return go;
    }
    ScriptMessageQueue& queue = GetScriptMessageQueue();
};

TEST_F(QueuedScriptMessageTest, MissingAndInactiveTargetsAreReportedAndTheOthersStillArrive)
{
    Receiver("A");
    Orvix::GameObject* off = Receiver("Off");
    // An inactive object is not found by name, so message 3 gets the same report as message 2,
    // whose target does not exist. Message 4 shows that the delivery goes on after both.
    off->SetActive(false);
    Receiver("B");
    queue.Post("A", "Take", Arg::Int(1));
    queue.Post("Nobody", "Take", Arg::Int(2));
    queue.Post("Off", "Take", Arg::Int(3));
    queue.Post("B", "Take", Arg::Int(4));
    DeliverQueuedScriptMessages(queue);
    EXPECT_EQ("A:int:1,B:int:4", RecordedEvents());
    EXPECT_EQ(1, console.Count("SendMessage: object Nobody not found!\n")) << console.Text();
    EXPECT_EQ(1, console.Count("SendMessage: object Off not found!\n")) << console.Text();
    EXPECT_EQ(0u, queue.GetCount());
}

TEST_F(QueuedScriptMessageTest, ATargetWithoutTheMethodIsReportedOncePerMessage)
{
    Receiver("R");
    queue.Post("R", "NoSuchMethod", Arg::Int(1));
    DeliverQueuedScriptMessages(queue);
    // Here the object is found and only the method is missing, which gives a different line from
    // the one for an unknown object.
    EXPECT_EQ(1, console.Count("SendMessage: object R does not have receiver for function NoSuchMethod!\n"))
        << console.Text();
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(0u, queue.GetCount());
}

TEST_F(QueuedScriptMessageTest, EachKindBecomesItsManagedValue)
{
    Receiver("R");
    // Left as constructed, with no value set. As an array element it arrives as null.
    Arg zero;
    const struct
    {
        Arg argument;
        // Written as object, type and value, with arrays in brackets. A null C string is recorded
        // as a string without text, not refused as a null argument.
        const char* recorded;
    } cases[] = {
        {Arg::Int(-7), "R:int:-7"},
        {Arg::Float(2.5f), "R:float:2.5"},
        {Arg::String("hi"), "R:string:hi"},
        {Arg::String(nullptr), "R:string:"},
        {Arg::Array({Arg::Int(1), Arg::String("x"), zero}), "R:[int:1,string:x,null]"},
    };
    for (const auto& c : cases)
    {
        ClearRecordedEvents();
        queue.Post("R", "Take", c.argument);
        DeliverQueuedScriptMessages(queue);
        EXPECT_EQ(c.recorded, RecordedEvents());
    }
}

// The send-message path refuses a null argument for a method with a
// parameter, saying so: that line shows the argument arrived as null.
TEST_F(QueuedScriptMessageTest, KindsZeroOneAndSixDeliverNull)
{
    Receiver("R");
    for (int kind : {0, 1, 6})
    {
        Arg argument;
        argument.kind = kind;
        // Both values are filled in, so a null on arrival shows that the kind alone decides and
        // the stored values are ignored.
        argument.intValue = 3;
        argument.stringValue = "s";
        queue.Post("R", "Take", argument);
    }
    DeliverQueuedScriptMessages(queue);
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(3, console.Count("Calling function Take with no parameters but the function requires 1.")) << console.Text();
}

TEST_F(QueuedScriptMessageTest, ArraysNestedElevenDeepArriveAsNullAtTheEleventhLevel)
{
    Receiver("R");
    // The loop wraps this array ten more times, which makes eleven arrays in all. The innermost is
    // replaced by null, so the text is ten brackets around "null" and the 5 never arrives.
    Arg nested = Arg::Array({Arg::Int(5)}); // level 11
    for (int level = 10; level >= 1; --level)
        nested = Arg::Array({nested});
    queue.Post("R", "Take", nested);
    DeliverQueuedScriptMessages(queue);
    EXPECT_EQ("R:" + std::string(10, '[') + "null" + std::string(10, ']'), RecordedEvents());
}

// The frame delivers through the GI phase; a post made while scripts run (by
// another thread here) neither blocks nor is lost: it arrives next frame.
TEST_F(QueuedScriptMessageTest, APostWhileScriptsRunArrivesTheNextFrame)
{
    Receiver("R");
    const std::string flag = AppFolder() + "/posted.flag";
    // The script holds the main thread inside the frame until the flag file exists, which gives
    // the other thread time to post during the delivery.
    queue.Post("R", "WaitForFile", Arg::String(flag.c_str()));
    std::thread lateSender([&]() {
        // Posts once the script runs, then lets it return.
        for (int i = 0; i < 5000 && !std::filesystem::exists(flag + ".started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Posted before the flag is created. The other way round, the script could return first
        // and the post might miss the moment under test.
        queue.Post("R", "Take", Arg::Int(9));
        std::FILE* file = std::fopen(flag.c_str(), "w");
        if (file != nullptr)
            std::fclose(file);
    });
    Frames(1);
    // Joined before anything is read, so the late post has certainly been made.
    lateSender.join();
    // Only the first message was recorded, while the late one is still counted in the queue.
    EXPECT_EQ("file", RecordedEvents());
    EXPECT_EQ(1u, queue.GetCount());
    ClearRecordedEvents();
    Frames(1);
    EXPECT_EQ("R:int:9", RecordedEvents());
    EXPECT_EQ(0u, queue.GetCount());
    std::filesystem::remove(flag);
    std::filesystem::remove(flag + ".started");
}
}
