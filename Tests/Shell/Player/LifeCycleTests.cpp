// The shell's controller on built data with a script that records the
// application's events: the test plays the platform (launch, activations,
// resigning, run-loop turns, display refreshes).
#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/Display/CADisplayLink.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace life_cycle_tests
{
using namespace ShellTest;
using MonoTest::ClearRecordedEvents;
using MonoTest::RecordedEvents;

// Passed to PrepareShellData by the tests below to add the AppEvents script, whose notes
// RecordedEvents returns. The expected strings in this file depend on it.
const std::vector<std::string> kAppEventsOnBoard = {"--script", "Board=TestScripts.AppEvents@TestScripts.dll"};

// Gives -1 while there is no time manager, so an engine that is not there cannot be mistaken for
// one that has run 0 frames.
int FrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : -1;
}

TEST(ShellLifeCycle, LaunchMakesNoGraphicsAndTwoActivationsStartTheEngineOnce)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
    ShellRun run;
    ASSERT_TRUE(run.installed);
    ASSERT_TRUE(run.application.Launch());
    EXPECT_FALSE(IsGfxDevicePresent()) << "nothing renders before the first activation";
    EXPECT_EQ(3, OrvixSelectedRenderingAPI()) << "Mesa makes OpenGL ES 3 contexts";
    EXPECT_EQ(3, run.controller.renderingAPI());
    ASSERT_NE(nullptr, run.controller.GetWindow());
    EXPECT_TRUE(run.controller.GetWindow()->IsKeyAndVisible());

    // Both activations come before the run loop turns, so the second finds the start still
    // waiting. It must not queue another, hence exactly one pending task.
    run.application.BecomeActive();
    run.application.BecomeActive();
    EXPECT_FALSE(GetShellState().engineStarted) << "the start waits for the next run-loop turn";
    EXPECT_EQ(1u, NSRunLoop::Main().GetPendingTaskCount());
    NSRunLoop::Main().RunOnce();
    EXPECT_TRUE(GetShellState().engineStarted);
    EXPECT_TRUE(GetShellState().gfxInited);
    EXPECT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(run.controller.GetRootViewController(), run.controller.GetWindow()->GetRootViewController());
    // The first frame is rendered but not presented, the repaint after it
    // is the first presented one, then focus is given.
    EXPECT_EQ(2, FrameCount());
    EXPECT_EQ(1, run.controller.GetPresentedFrameCount());
    // Two updates for two frames, one of them unpresented, and focus last: scripts have already
    // run both frames when they hear that the application has focus.
    EXPECT_EQ("Update,Update,Focus:True", RecordedEvents());
    // Another turn would run a second start if one had been queued; the frame count staying at 2
    // rules that out.
    NSRunLoop::Main().RunOnce();
    EXPECT_EQ(2, FrameCount()) << "no second start";
    EXPECT_EQ(1, console.Count("-> applicationDidFinishLaunching()\n"));
    EXPECT_EQ(2, console.Count("-> applicationDidBecomeActive()\n"));
    EXPECT_EQ(0, console.Count("called after Orvix has been initialized")) << console.Text();
    // A start called by hand after the start is reported and does nothing.
    run.controller.startOrvix(run.application);
    EXPECT_EQ(1, console.Count("[OrvixAppController startOrvix:] called after Orvix has been initialized"));
    EXPECT_EQ(2, FrameCount());
}

TEST(ShellLifeCycle, TheDisplayLinkDrivesFramesAtTheTargetFrameRate)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
    ShellRun run;
    ASSERT_TRUE(run.Start());
    CADisplayLink* link = run.controller.GetDisplayLink();
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(2, link->GetFrameInterval()) << "no target frame rate: 30 frames a second";
    // With an interval of 2, six refreshes give three frames. They add to the two frames and the
    // one presentation that the start already made.
    NSRunLoop::Main().StepRefreshes(6);
    EXPECT_EQ(2 + 3, FrameCount());
    EXPECT_EQ(1 + 3, run.controller.GetPresentedFrameCount());

    struct Case
    {
        int target;
        int interval;
    };
    // The interval is 60 divided by the target, rounded down and at least 1: 20 gives 3, 45 gives
    // 1 (1.33 cut off) and 120 would give 0 but is raised to 1. Targets of 0 and -1 also give 1.
    const Case cases[] = {{60, 1}, {20, 3}, {120, 1}, {-1, 1}, {45, 1}, {0, 1}};
    for (const Case& c : cases)
    {
        // The link was fetched once, before the loop, so a new target has to change the running
        // link at once and not wait for another to be made.
        SetTargetFrameRate(c.target);
        EXPECT_EQ(c.interval, link->GetFrameInterval()) << c.target;
    }
    // The last case left the interval at 1. Back at 20 it is 3, so nine refreshes make three
    // frames.
    SetTargetFrameRate(20);
    const int before = FrameCount();
    NSRunLoop::Main().StepRefreshes(9);
    EXPECT_EQ(before + 3, FrameCount());
    EXPECT_EQ(0, console.Count("(Filename:")) << "nothing reported" << console.Text();
}

// Resigns and becomes active again with a background behaviour: 0 and 1
// pause the player after OnApplicationPause(true) and two more frames; any
// other value only takes the focus away.
void ResignAndComeBack(int behaviour, bool pauses)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // Set after the start, because the behaviour under test is looked up when the application
    // resigns.
    GetPlayerSettings().iosAppInBackgroundBehavior = behaviour;
    ClearRecordedEvents();
    const int frames = FrameCount();
    const int presents = run.controller.GetPresentedFrameCount();

    run.application.ResignActive();
    if (pauses)
    {
        // The order matters: scripts lose focus and hear of the pause first, then get two more
        // frames to react before the player stops. Those frames run inside the resign call, with
        // no refresh in between.
        EXPECT_EQ("Focus:False,Pause:True,Update,Update", RecordedEvents());
        EXPECT_EQ(frames + 2, FrameCount());
        EXPECT_EQ(presents + 2, run.controller.GetPresentedFrameCount()) << "both frames are still presented";
    }
    else
    {
        EXPECT_EQ("Focus:False", RecordedEvents());
        EXPECT_EQ(frames, FrameCount());
    }
    // The player's own pause state and the controller's must agree; with the other behaviours both
    // stay false, and the inactive mark alone holds back the frames.
    EXPECT_EQ(pauses, PlayerIsPaused());
    EXPECT_EQ(pauses, run.controller.paused());
    EXPECT_TRUE(GetShellState().applicationInactive);

    // While inactive the display link fires and nothing happens.
    ClearRecordedEvents();
    const int inactiveFrames = FrameCount();
    // Four refreshes would make two frames at the default interval, so an unchanged count means
    // that they were held back.
    NSRunLoop::Main().StepRefreshes(4);
    EXPECT_EQ(inactiveFrames, FrameCount());
    EXPECT_EQ("", RecordedEvents());

    run.application.BecomeActive();
    // The pause is lifted before focus returns, the reverse of the order on leaving. Where nothing
    // was paused, no pause event may appear.
    EXPECT_EQ(pauses ? "Pause:False,Focus:True" : "Focus:True", RecordedEvents());
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_FALSE(GetShellState().applicationInactive);
    ClearRecordedEvents();
    // Two refreshes at interval 2 give exactly one update, so coming back neither doubles the
    // display link nor changes its rate.
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ("Update", RecordedEvents());
    EXPECT_EQ(1, console.Count("-> applicationWillResignActive()\n"));
    EXPECT_EQ(0, console.Count("(Filename:")) << "nothing reported" << console.Text();
}

TEST(ShellLifeCycle, ResigningWithBehaviour0PausesAfterTwoFrames)
{
    ResignAndComeBack(0, true);
}

TEST(ShellLifeCycle, ResigningWithBehaviour1PausesAfterTwoFrames)
{
    ResignAndComeBack(1, true);
}

TEST(ShellLifeCycle, ResigningWithBehaviour2OnlyTakesTheFocus)
{
    ResignAndComeBack(2, false);
}

TEST(ShellLifeCycle, ResigningWithBehaviourMinus1OnlyTakesTheFocus)
{
    ResignAndComeBack(-1, false);
}

TEST(ShellLifeCycle, APausedPlayerRendersNothingOnRefreshes)
{
    ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // Pauses through the controller, with the application still active, so it is the pause alone
    // that stops the frames. Six refreshes would otherwise make three.
    run.controller.setPaused(true);
    EXPECT_TRUE(run.controller.paused());
    const int frames = FrameCount();
    NSRunLoop::Main().StepRefreshes(6);
    EXPECT_EQ(frames, FrameCount());
    run.controller.setPaused(false);
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ(frames + 1, FrameCount());
}

TEST(ShellLifeCycle, ResigningBeforeTheStartOnlyMarksTheApplicationInactive)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
    ShellRun run;
    ASSERT_TRUE(run.application.Launch());
    // The application resigns between launch and first activation, when there is no engine to
    // pause or to send events to. It must neither queue a start nor leave a pause behind, or the
    // later activation would not give the normal two frames.
    run.application.ResignActive();
    EXPECT_TRUE(GetShellState().applicationInactive);
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(0u, NSRunLoop::Main().GetPendingTaskCount());
    run.application.BecomeActive();
    NSRunLoop::Main().RunOnce();
    EXPECT_TRUE(GetShellState().engineStarted);
    EXPECT_EQ(2, FrameCount()) << "the unpresented first frame and the first presented one";
}
} // namespace life_cycle_tests
