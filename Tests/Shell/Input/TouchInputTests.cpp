// The engine's touch pool fed by the platform's touch events on the engine
// view: phases as scripts see them frame by frame, deltas, finger ids,
// positions and the pool's limits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/Input/TouchGlass.h"

namespace touch_input_tests
{
using ShellTest::TouchGlass;

// Puts fingers on a TouchGlass, which delivers each change as a platform touch event, and checks
// the records that scripts read frame by frame. Changes gather in the pool between frames; Frame()
// runs UpdateTouchInput and then reads, so phases and movement describe what came since the frame
// before. A finger takes the lowest free record, whose index is its finger id, and a finished one
// is reported for one frame before its record is freed. The pool is shared, and each new
// TouchGlass initializes it again, so every test and merge case starts with its own glass.
enum
{
    kBegan = 0,
    kMoved = 1,
    kStationary = 2,
    kEnded = 3,
    kCanceled = 4
};

TEST(ShellTouches, ATapWithinOneFrameReadsBeganThenEndedWithTheSameFingerAndTheRecordIsReused)
{
    TouchGlass glass;
    UITouchRef first = glass.Down(10.0f, 20.0f, 1.0);
    // Both events arrive before a frame runs. Scripts must still see the finger begin, so its end
    // is held back for the next frame.
    glass.Lift(first, 1.01);
    std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kBegan, frame[0].phase);
    EXPECT_EQ(0, frame[0].fingerId);

    frame = glass.Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kEnded, frame[0].phase);
    EXPECT_EQ(0, frame[0].fingerId);
    // The finger no longer counts as down, even in the frame that still reports its record.
    EXPECT_EQ(0, GetTouchesDownCount());

    EXPECT_TRUE(glass.Frame().empty()) << "a finished finger is reported once";

    // Two fingers take records 0 and 1; lifting the first frees 0 for the next finger.
    UITouchRef a = glass.Down(1.0f, 1.0f, 2.0);
    UITouchRef b = glass.Down(2.0f, 2.0f, 2.0);
    glass.Frame();
    glass.Lift(a, 2.1);
    // This frame reports the first finger's end, after which record 0 can be taken again.
    glass.Frame();
    UITouchRef c = glass.Down(3.0f, 3.0f, 2.2);
    frame = glass.Frame();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(0, frame[0].fingerId) << "the lowest free record";
    EXPECT_EQ(kBegan, frame[0].phase);
    EXPECT_EQ(1, frame[1].fingerId);
    EXPECT_EQ(kStationary, frame[1].phase);
}

// Events of one finger between two frames, after the finger was already down
// for a frame unless the case puts it down itself.
struct MergeCase
{
    const char* name;
    // When true, the finger goes down at (10, 10) at time 1.0 and gets a frame of its own, so the
    // deltas count from there.
    bool downBefore;
    // The touch is passed by reference because a case without an earlier finger creates it here.
    std::function<void(TouchGlass&, UITouchRef&)> events;
    int phase;
    float deltaX;        // screen pixels
    float deltaTime;
};

TEST(ShellTouches, EventsOfOneFrameMergeIntoOnePhaseAndSummedDeltas)
{
    const std::vector<MergeCase> cases = {
        {"began then moved reads began", false,
         [](TouchGlass& g, UITouchRef& t) {
             // The finger has not been seen by a frame yet, so the move keeps the phase at began
             // but still adds its 10 points, 20 pixels, and 0.5 seconds.
             t = g.Down(10.0f, 10.0f, 1.0);
             g.Move(t, 20.0f, 10.0f, 1.5);
         },
         kBegan, 20.0f, 0.5f},
        {"stationary then moved reads moved", true,
         [](TouchGlass& g, UITouchRef& t) {
             // The platform hands stationary touches to no handler; the pool takes them all the same.
             t->Stay(1.25);
             UpdateTouches(UITouchSet(1, t), g.onGlass);
             // 5 points make 10 pixels, and the time adds up over both events: 0.25 for the stay
             // and 0.25 for the move.
             g.Move(t, 15.0f, 10.0f, 1.5);
         },
         kMoved, 10.0f, 0.5f},
        {"two moves add up", true,
         [](TouchGlass& g, UITouchRef& t) {
             g.Move(t, 12.0f, 10.0f, 1.25);
             // (2 + 4) points make 12 pixels, in 0.25 + 0.5 seconds.
             g.Move(t, 16.0f, 10.0f, 1.75);
         },
         kMoved, 12.0f, 0.75f},
        {"moved then ended reads ended", true,
         [](TouchGlass& g, UITouchRef& t) {
             g.Move(t, 11.0f, 10.0f, 1.5);
             // Lifting adds its 0.5 seconds to the move's 0.5 but no movement, so the delta stays
             // at 1 point, 2 pixels.
             g.Lift(t, 2.0);
         },
         kEnded, 2.0f, 1.0f},
        {"a timestamp going back adds nothing", true,
         [](TouchGlass& g, UITouchRef& t) { g.Move(t, 10.5f, 10.0f, 0.5); },
         kMoved, 1.0f, 0.0f},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TouchGlass glass;
        UITouchRef touch;
        if (c.downBefore)
        {
            touch = glass.Down(10.0f, 10.0f, 1.0);
            glass.Frame();
        }
        c.events(glass, touch);
        const std::vector<TouchRecord> frame = glass.Frame();
        ASSERT_EQ(1u, frame.size());
        EXPECT_EQ(c.phase, frame[0].phase);
        EXPECT_FLOAT_EQ(c.deltaX, frame[0].deltaPosition.x);
        EXPECT_FLOAT_EQ(0.0f, frame[0].deltaPosition.y);
        // In the last case the move is stamped 0.5, before the touch's 1.0, and adds 0 instead of
        // -0.5, while its half point still counts as 1 pixel.
        EXPECT_FLOAT_EQ(c.deltaTime, frame[0].deltaTime);
    }
}

TEST(ShellTouches, AnIdleFingerReadsStationaryWithoutMovementButKeepsItsTimeAndTaps)
{
    TouchGlass glass;
    UITouchRef touch = glass.Down(10.0f, 10.0f, 1.0);
    touch->SetTapCount(2);
    glass.Frame();
    glass.Move(touch, 30.0f, 10.0f, 1.25);
    std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kMoved, frame[0].phase);
    EXPECT_FLOAT_EQ(40.0f, frame[0].deltaPosition.x);

    frame = glass.Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kStationary, frame[0].phase);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), frame[0].deltaPosition);
    // Only the movement is cleared for an idle finger; the time is still the last move's 1.25 -
    // 1.0.
    EXPECT_FLOAT_EQ(0.25f, frame[0].deltaTime);
    EXPECT_EQ(2, frame[0].tapCount);
    // (30, 10) in points is (60, 20) in pixels, and y counts from the bottom: 960 - 20.
    EXPECT_EQ(Vector2f(60.0f, 940.0f), frame[0].position);
}

TEST(ShellTouches, PositionsAreScreenPixelsFromTheBottomAndRawPositionsViewPoints)
{
    TouchGlass glass;
    const struct
    {
        CGPoint at;
        Vector2f position;
    } cases[] = {
        {{0.0f, 0.0f}, Vector2f(0.0f, 960.0f)},
        {{320.0f, 480.0f}, Vector2f(640.0f, 0.0f)},
        {{80.0f, 120.0f}, Vector2f(160.0f, 720.0f)},
    };
    // All fingers go down before the one frame, in the order of the cases, so record i belongs to
    // case i.
    for (const auto& c : cases)
        glass.Down(c.at.x, c.at.y, 1.0);
    const std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(3u, frame.size());
    for (size_t i = 0; i < frame.size(); ++i)
    {
        EXPECT_EQ(cases[i].position, frame[i].position) << i;
        EXPECT_EQ(Vector2f(cases[i].at.x, cases[i].at.y), frame[i].rawPosition) << i;
    }
}

TEST(ShellTouches, IgnoredViewsDropTheirTouchesAndRelocatedViewsUseTheEngineViewsSpace)
{
    TouchGlass glass;
    UIView toolbar(CGRect{0.0f, 400.0f, 320.0f, 80.0f});
    UIView banner(CGRect{0.0f, 0.0f, 160.0f, 50.0f});
    UIView other(CGRect{100.0f, 100.0f, 100.0f, 100.0f});
    // Mode 0 drops the view's touches and mode 1 measures them in the engine view. A view that is
    // not registered, like the third, uses its own space.
    RegisterTouchView(&toolbar, 0);
    RegisterTouchView(&banner, 1);
    glass.Down(10.0f, 410.0f, 1.0, &toolbar);
    glass.Down(160.0f, 25.0f, 1.0, &banner);
    glass.Down(150.0f, 150.0f, 1.0, &other);
    std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(2u, frame.size());
    // The banner's touch in the engine view: (160, 25) of 320 x 480 points.
    EXPECT_EQ(Vector2f(320.0f, 910.0f), frame[0].position);
    EXPECT_EQ(Vector2f(160.0f, 25.0f), frame[0].rawPosition);
    // Another view's touch in its own space: (50, 50) of 100 x 100.
    EXPECT_EQ(Vector2f(320.0f, 480.0f), frame[1].position);
    EXPECT_EQ(Vector2f(50.0f, 50.0f), frame[1].rawPosition);

    // Registering again in another mode moves the view; unregistering restores it.
    RegisterTouchView(&toolbar, 1);
    UnregisterTouchView(&banner);
    glass.Down(10.0f, 470.0f, 2.0, &toolbar);
    glass.Down(80.0f, 25.0f, 2.0, &banner);
    frame = glass.Frame();
    // The two earlier fingers are still down and keep records 0 and 1, so the new ones are 2 and
    // 3.
    ASSERT_EQ(4u, frame.size());
    EXPECT_EQ(Vector2f(10.0f, 470.0f), frame[2].rawPosition) << "the toolbar's touch in the engine view";
    // (80, 25) is the middle of the 160 x 50 banner, and a view's own space is stretched over the
    // whole screen, hence its center.
    EXPECT_EQ(Vector2f(320.0f, 480.0f), frame[3].position) << "the banner's touch in its own space";
    // The views are locals registered by address, so both registrations are undone before the
    // views go away.
    UnregisterTouchView(&toolbar);
}

TEST(ShellTouches, The129thFingerIsDroppedWithAnErrorAndTheOthersStay)
{
    CapturedConsole console;
    TouchGlass glass;
    // One finger more than the pool's 128 records.
    for (int i = 0; i < 129; ++i)
        glass.Down(static_cast<float>(i % 320), 10.0f, 1.0);
    EXPECT_EQ(1, console.Count("Out of free touches!")) << console.Text();
    const std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(128u, frame.size());
    EXPECT_EQ(127, frame[127].fingerId);
    // The dropped finger is not counted as down either.
    EXPECT_EQ(128, GetTouchesDownCount());
}

TEST(ShellTouches, ATouchThePlatformStoppedReportingIsCanceledAsStale)
{
    CapturedConsole console;
    TouchGlass glass;
    UITouchRef lost = glass.Down(10.0f, 10.0f, 1.0);
    UITouchRef kept = glass.Down(20.0f, 10.0f, 1.0);
    glass.Frame();
    // The platform forgets the first finger without ending it.
    glass.onGlass.erase(glass.onGlass.begin());
    // The check runs when an event arrives: this one's complete set lacks the first finger, which
    // the pool still holds as down.
    glass.Move(kept, 30.0f, 10.0f, 1.1);
    EXPECT_EQ(1, console.Count("Stale touch detected!")) << console.Text();
    std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(kCanceled, frame[0].phase);
    EXPECT_EQ(kMoved, frame[1].phase);
    glass.Move(kept, 40.0f, 10.0f, 1.2);
    frame = glass.Frame();
    ASSERT_EQ(1u, frame.size()) << "the canceled finger is reported once, then freed";
    EXPECT_EQ(1, frame[0].fingerId);
    EXPECT_EQ(1, console.Count("Stale touch detected!"));
}

TEST(ShellTouches, ResettingFreesEveryFingerAndTheFrameStartsOver)
{
    TouchGlass glass;
    glass.Down(10.0f, 10.0f, 1.0);
    glass.Frame();
    // The count starts at 1 with InitTouchInput, and the one frame above added 1.
    EXPECT_EQ(2u, GetInputFrameNumber());
    CleanupInput();
    EXPECT_EQ(0, GetActiveTouchCount());
    EXPECT_EQ(0, GetTouchesDownCount());
    InitTouchInput();
    EXPECT_EQ(1u, GetInputFrameNumber());
    // The glass still lists the finger from before the reset; without this the next event's
    // complete set would contain it.
    glass.onGlass.clear();
    glass.Down(5.0f, 5.0f, 2.0);
    const std::vector<TouchRecord> frame = glass.Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(0, frame[0].fingerId);
    EXPECT_EQ(kBegan, frame[0].phase);
}

TEST(ShellTouches, MultiTouchIsTheEngineViewsSwitch)
{
    TouchGlass glass;
    EXPECT_FALSE(IsMultiTouchEnabled());
    SetMultiTouchEnabled(true);
    // The switch takes no view as an argument, yet it must reach the glass's engine view.
    EXPECT_TRUE(glass.view.IsMultipleTouchEnabled());
    EXPECT_TRUE(IsMultiTouchEnabled());
}
}
