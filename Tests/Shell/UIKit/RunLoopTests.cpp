/*
 * Drives the main run loop by hand or by its clock and checks when queued tasks and display links
 * are called. Most tests use manual refresh, where StepRefreshes supplies an exact number of
 * refreshes and the results do not depend on timing. Two tests turn that off and call Run, which
 * returns after a callback asks it to stop. The loop is shared by the whole process, so the
 * fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/Display/CADisplayLink.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Tests/Common/CapturedConsole.h"

namespace run_loop_tests
{
class RunLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetManualRefresh(true);
    }
    void TearDown() override
    {
        NSRunLoop::Main().Reset();
        // Reset is paired with this call so that the next user of the shared loop does not inherit
        // manual refreshes.
        NSRunLoop::Main().SetManualRefresh(false);
    }
    NSRunLoop& loop = NSRunLoop::Main();
};

TEST_F(RunLoop, ATaskQueuedForNoDelayRunsOnTheNextTurnNotTheCurrentOne)
{
    std::string order;
    loop.PerformAfterDelay([&]() {
        order += "a";
        // Queued while a turn is running, so it has to wait for the next one; otherwise a task
        // that requeues itself would keep a turn from ending.
        loop.PerformAfterDelay([&]() { order += "c"; }, 0.0);
    }, 0.0);
    // A negative delay counts as none, and tasks that are due run in the order they were queued:
    // "a", then "b".
    loop.PerformAfterDelay([&]() { order += "b"; }, -1.0);
    EXPECT_EQ("", order) << "queuing runs nothing";
    loop.RunOnce();
    EXPECT_EQ("ab", order);
    EXPECT_EQ(1u, loop.GetPendingTaskCount());
    loop.RunOnce();
    EXPECT_EQ("abc", order);
    EXPECT_EQ(0u, loop.GetPendingTaskCount());
}

TEST_F(RunLoop, ADelayedTaskWaitsForItsTime)
{
    bool ran = false;
    loop.PerformAfterDelay([&]() { ran = true; }, 60.0);
    loop.RunOnce();
    EXPECT_FALSE(ran);
    EXPECT_EQ(1u, loop.GetPendingTaskCount());
}

TEST_F(RunLoop, ADisplayLinkFiresOnEveryIntervalthRefresh)
{
    struct Case
    {
        int interval;
        int refreshes;
        int fires;
    };
    // The expected count is refreshes divided by interval, rounded down: 11 / 3 gives 3. The first
    // four cases use 47 refreshes, so the last covers 48 to 51; a count shared by the loop would
    // fire at 50, but 0 is expected because a link counts from when it joins.
    const Case cases[] = {{1, 12, 12}, {2, 12, 6}, {3, 12, 4}, {3, 11, 3}, {5, 4, 0}};
    for (const Case& c : cases)
    {
        int fired = 0;
        CADisplayLink link([&]() { ++fired; });
        link.SetFrameInterval(c.interval);
        link.AddToRunLoop(loop);
        loop.StepRefreshes(c.refreshes);
        EXPECT_EQ(c.fires, fired) << "interval " << c.interval << ", " << c.refreshes << " refreshes";
        EXPECT_EQ(uint64_t(c.fires), link.GetFireCount());
    }
}

// A fixed-step batch run refreshes on every turn and never sleeps between turns.
TEST_F(RunLoop, UnpacedRefreshesFireEveryTurnWithoutWaiting)
{
    loop.SetManualRefresh(false);
    loop.SetUnpacedRefresh(true);
    int fired = 0;
    CADisplayLink link([&]() {
        // The stop comes from inside the hundredth call, and no further refresh may follow: both
        // counts below must be exactly 100.
        if (++fired == 100)
            loop.Stop();
    });
    link.AddToRunLoop(loop);
    // 100 paced refreshes would take over a second and a half.
    loop.Run();
    // The stop request outlasts Run, so it is cleared before the loop is used again.
    loop.ClearStop();
    loop.SetUnpacedRefresh(false);
    EXPECT_EQ(100, fired);
    EXPECT_EQ(100u, loop.GetRefreshCount());
    link.Invalidate();
}

TEST_F(RunLoop, AnIntervalBelowOneIsRefusedAndTheOldOneKept)
{
    CapturedConsole console;
    CADisplayLink link([]() {});
    link.SetFrameInterval(3);
    link.SetFrameInterval(0);
    EXPECT_EQ(3, link.GetFrameInterval());
    EXPECT_EQ(1, console.Count("animationFrameInterval >= 1")) << console.Text();
}

TEST_F(RunLoop, AnInvalidatedOrDestroyedLinkIsNotCalledAgain)
{
    int fired = 0;
    CADisplayLink kept([&]() { ++fired; });
    kept.AddToRunLoop(loop);
    {
        // This link adds 100 and the other adds 1, so the sum tells which were called: 101 means
        // both, 102 means that just the kept one ran again. Leaving the block destroys this link
        // and takes it off the loop.
        CADisplayLink gone([&]() { fired += 100; });
        gone.AddToRunLoop(loop);
        loop.StepRefreshes(1);
        EXPECT_EQ(101, fired);
    }
    loop.StepRefreshes(1);
    EXPECT_EQ(102, fired);
    kept.Invalidate();
    loop.StepRefreshes(1);
    EXPECT_EQ(102, fired);
}

// The monotonic clock drives refreshes while the loop runs; termination
// ends the run after the current turn.
TEST_F(RunLoop, RunTicksLinksFromTheClockUntilTerminationIsRequested)
{
    loop.SetManualRefresh(false);
    int fired = 0;
    CADisplayLink link([&]() { ++fired; });
    link.AddToRunLoop(loop);
    // The request comes from a task in the loop itself, because Run does not return to the test
    // before then.
    loop.PerformAfterDelay([]() { UIApplication::RequestTermination(); }, 0.25);
    loop.Run();
    EXPECT_TRUE(loop.IsStopRequested());
    EXPECT_GE(fired, 1);
    // A refresh that comes late is skipped, never caught up in a burst.
    EXPECT_LE(uint64_t(fired), loop.GetRefreshCount());
    // A quarter of a second holds about 15 refreshes at 60 a second; the wide bound allows for a
    // slow machine but still catches a loop that fires on every turn.
    EXPECT_LE(fired, 60);
}
} // namespace run_loop_tests
