// The emulated mouse derived from the frame's touches: the events it posts
// to the input event queue, in order, with their positions and buttons.
#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <string>

#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Tests/Shell/Input/TouchGlass.h"

namespace mouse_emulation_tests
{
using ShellTest::TouchGlass;

// "type:button@x,y" per queued event (event y counts from the top), emptying the queue.
std::string TakeEvents()
{
    std::ostringstream out;
    InputEvent event;
    // Popping until the queue is empty also means that the next call sees only events posted after
    // this one.
    while (GetInputEventQueue().Pop(event))
    {
        // The position is 0 until something is written, so a space goes between events but not
        // before the first.
        if (out.tellp() > 0)
            out << ' ';
        const char* names[] = {"down", "up", "move", "drag"};
        out << (event.type >= 0 && event.type <= 3 ? names[event.type] : "?") << ':' << event.button << '@';
        // The second release of a button carries FLT_MAX in both coordinates, printed as a word to
        // keep the expected strings readable.
        if (event.mousePosition.x == FLT_MAX && event.mousePosition.y == FLT_MAX)
            out << "far";
        else
            out << event.mousePosition.x << ',' << event.mousePosition.y;
    }
    return out.str();
}

class MouseEmulationTest : public ::testing::Test
{
protected:
    // The queue is shared by the whole process, so events left by an earlier test would show up in
    // the first TakeEvents. The glass is a member and already built by now.
    void SetUp() override { GetInputEventQueue().Clear(); }
    TouchGlass glass;
};

TEST_F(MouseEmulationTest, OneFingerPressesButtonZeroAndLiftingReleasesItTwiceTheSecondTimeFarAway)
{
    UITouchRef finger = glass.Down(10.0f, 20.0f, 1.0);
    glass.Frame();
    // Points double to pixels on this screen, so (10, 20) becomes (20, 40). The move comes before
    // the press, which puts the mouse in place first.
    EXPECT_EQ("move:0@20,40 down:0@20,40", TakeEvents());
    glass.Frame();
    EXPECT_EQ("", TakeEvents()) << "a finger that does not move posts nothing";
    glass.Move(finger, 30.0f, 20.0f, 1.1);
    glass.Frame();
    EXPECT_EQ("drag:0@60,40", TakeEvents());
    glass.Lift(finger, 1.2);
    glass.Frame();
    EXPECT_EQ("up:0@60,40 up:0@far", TakeEvents());
    glass.Frame();
    glass.Frame();
    EXPECT_EQ("", TakeEvents());
}

TEST_F(MouseEmulationTest, TwoFingersPressButtonsZeroThenOneAtTheirAverageAndDragWithButtonOne)
{
    UITouchRef a = glass.Down(0.0f, 0.0f, 1.0);
    UITouchRef b = glass.Down(100.0f, 40.0f, 1.0);
    glass.Frame();
    // The fingers are at (0, 0) and (200, 80) in pixels, which averages to (100, 40).
    EXPECT_EQ("move:0@100,40 down:0@100,40 down:1@100,40", TakeEvents());
    glass.Move(b, 110.0f, 40.0f, 1.1);
    glass.Frame();
    EXPECT_EQ("drag:1@110,40", TakeEvents());
    glass.Lift(b, 1.2);
    glass.Frame();
    // The lifted finger still counts towards the average in the frame that reports its end. Only
    // button 1 is released, as one finger stays down.
    EXPECT_EQ("up:1@110,40 up:1@far", TakeEvents());
    glass.Lift(a, 1.3);
    glass.Frame();
    // With only the first finger left the average moves to it.
    EXPECT_EQ("move:0@0,0 up:0@0,0 up:0@far", TakeEvents());
}

TEST_F(MouseEmulationTest, EventYCountsFromTheTopAndClicksAreTheLargestTapCount)
{
    UITouchRef top = glass.Down(0.0f, 0.0f, 1.0);
    top->SetTapCount(3);
    // Down has already sent the finger with its first tap count, so it is sent again with 3 before
    // the frame.
    glass.Send(top);
    glass.Frame();
    InputEvent event;
    ASSERT_TRUE(GetInputEventQueue().Pop(event));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), event.mousePosition) << "a mouse at y 960 is at the top";
    EXPECT_EQ(3, event.clickCount);
    EXPECT_FLOAT_EQ(1.0f, event.pressure);
    // The delta is not flipped like the position: the mouse rose from y 0 to y 960, counted from
    // the bottom.
    EXPECT_EQ(Vector2f(0.0f, 960.0f), event.delta);
    glass.Lift(top, 1.1);
    glass.Frame();
    // Drops the rest of the press and the release, so the next Pop returns the second finger's
    // move.
    GetInputEventQueue().Clear();
    glass.Down(0.0f, 480.0f, 2.0);
    glass.Frame();
    ASSERT_TRUE(GetInputEventQueue().Pop(event));
    EXPECT_EQ(Vector2f(0.0f, 960.0f), event.mousePosition) << "a mouse at y 0 is at the screen's height";
    EXPECT_EQ(1, event.clickCount);
}

TEST_F(MouseEmulationTest, AFingerThatMovesAndLiftsInOneFrameMovesTheMouseOnce)
{
    UITouchRef finger = glass.Down(10.0f, 20.0f, 1.0);
    glass.Frame();
    // Empties the queue of the press, leaving only the next frame's events to compare.
    TakeEvents();
    glass.Move(finger, 50.0f, 20.0f, 1.1);
    glass.Lift(finger, 1.2);
    glass.Frame();
    EXPECT_EQ("move:0@100,40 up:0@100,40 up:0@far", TakeEvents()) << "no finger is down any more";
    for (int i = 0; i < 3; ++i)
        glass.Frame();
    EXPECT_EQ("", TakeEvents()) << "frames without touches repeat no move";
}

TEST(InputEventQueue, KeepsEventsInOrderDropsIgnoreAndLayoutAndKeepsOnlyTheNewestWhenFull)
{
    InputEventQueue queue;
    InputEvent event;
    const int dropped[] = {InputEvent::kIgnore, InputEvent::kLayout};
    for (int type : dropped)
    {
        event.type = type;
        queue.Add(event);
    }
    EXPECT_EQ(0u, queue.GetCount());
    for (int i = 0; i < InputEventQueue::kMaxQueuedEvents + 2; ++i)
    {
        event.type = InputEvent::kMouseMove;
        // The button carries the event's index, so the front of the queue tells which events were
        // dropped.
        event.button = i;
        queue.Add(event);
    }
    EXPECT_EQ(static_cast<size_t>(InputEventQueue::kMaxQueuedEvents), queue.GetCount());
    ASSERT_TRUE(queue.Pop(event));
    EXPECT_EQ(2, event.button) << "the two oldest went";
}
}
