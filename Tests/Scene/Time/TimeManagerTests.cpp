/*
 * Drives a TimeManager with a fake clock and checks how host time becomes game time, fixed steps
 * and smoothed deltas. The fixture hooks the clock, creates the manager and puts it in its slot; a
 * test then calls Frame to move the clock and update, and RunFixedSteps to drain the fixed steps
 * that frame owes. A new or reset manager spends its first two frames on a zero advance and a 0.02
 * advance, so many tests burn two frames before they measure real elapsed time. The clock value
 * and the fixed frame step live outside the manager and are restored around each test.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace time_manager_tests
{
namespace
{
// Host time in seconds, shared by all tests here; SetUp rewinds it and Frame moves it on.
double s_Now = 0.0;
double FakeClock() { return s_Now; }

// A time manager in slot 7 driven by a clock the test sets.
class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        s_Now = 100.0;
        // The clock is hooked before the manager is created, so its times count from 100: after
        // Frame(1.0) the unscaled time reads 1.0, not 101.
        ReplaceHook(GetTimeManagerClockHook(), &FakeClock);
        GameManager* manager = CreateManagerFromCode(ClassID_TimeManager);
        time = ObjectCast<TimeManager>(manager);
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
    }

    void TearDown() override
    {
        DeleteObjectLocked(time);
        ReplaceHook(GetTimeManagerClockHook(), nullptr);
        // The fixed frame step is not part of the deleted manager, so a value left set would carry
        // over into the next test.
        EXPECT_TRUE(SetFixedFrameStep(0.0f));
    }

    // One frame that took `seconds` of host time.
    void Frame(double seconds)
    {
        // The clock moves before Update, so the manager sees exactly this span as the frame's
        // elapsed time.
        s_Now += seconds;
        time->Update();
    }

    // Fixed steps the frame owes: StepFixedTime until it answers false.
    int RunFixedSteps()
    {
        int steps = 0;
        // While a step is running, the current time and delta read as the fixed ones; the call
        // that answers false switches them back to the frame's own values.
        while (time->StepFixedTime())
        {
            EXPECT_TRUE(time->IsUsingFixedTimeStep());
            EXPECT_EQ(time->GetFixedTime(), time->GetCurTime());
            EXPECT_EQ(time->GetFixedDeltaTime(), time->GetDeltaTime());
            // Stops a loop that would not end. Leaving here means the last call answered true, so
            // the check after the loop fails as well.
            if (++steps > 1000)
                break;
        }
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        EXPECT_EQ(time->GetDynamicTime(), time->GetCurTime());
        return steps;
    }

    TimeManager* time = nullptr;
};

TEST_F(TimeManagerTest, CreatedFromCodeWithDefaultsInItsSlot)
{
    EXPECT_EQ(ClassID_TimeManager, time->GetClassID());
    EXPECT_STREQ("TimeManager", time->GetName());
    EXPECT_EQ(time, GetTimeManagerPtr());
    EXPECT_EQ(0.02f, time->GetFixedDeltaTime());
    EXPECT_EQ(0.33333334f, time->GetMaximumDeltaTime());
    EXPECT_EQ(1.0f, time->GetTimeScale());
    EXPECT_EQ(-1, time->GetVSyncFrameRate());
    EXPECT_EQ(0, time->GetFrameCount());
    EXPECT_EQ(0.0, time->GetCurTime());
    // The inverse follows from the default step, 1 / 0.02 = 50, and the smoothed delta starts at
    // the step itself.
    EXPECT_EQ(50.0f, time->GetFixedTimeHolder().invDeltaTime);
    EXPECT_EQ(0.02f, time->GetFixedTimeHolder().smoothDeltaTime);
}

TEST_F(TimeManagerTest, RegisteredInPlaceOfTheStandIn)
{
    const ClassRecord* record = Object::GetClassRecord(ClassID_TimeManager);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(int(sizeof(TimeManager)), record->size);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_TimeManager, ClassID_GlobalGameManager));
}

TEST_F(TimeManagerTest, ResetTimeSetsThePlayingDeltaOnlyWhenPlaying)
{
    time->ResetTime(false);
    EXPECT_EQ(0.0f, time->GetDeltaTime());
    // The inverse is 0 here, unlike CalcInvDeltaTime(0.0f), which answers 1.
    EXPECT_EQ(0.0f, time->GetInvDeltaTime());
    time->ResetTime(true);
    EXPECT_EQ(0.02f, time->GetDeltaTime());
    EXPECT_EQ(50.0f, time->GetInvDeltaTime());
}

// After a reset: the first frame does not advance, the second advances by
// 0.02 scaled, the third by the real time elapsed (scaled in single precision).
class TimeAfterReset : public TimeManagerTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(TimeAfterReset, FirstFramesAdvanceZeroThenFixedThenReal)
{
    const float scale = GetParam();
    time->SetTimeScale(scale);
    time->ResetTime(true);

    Frame(0.5);
    // Only game time is held back on the first frame; the frame counts and the unscaled time move
    // at once.
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_EQ(1, time->GetFrameCount());
    EXPECT_EQ(1, time->GetRenderedFrameCount());
    EXPECT_DOUBLE_EQ(0.5, time->GetUnscaledTime());

    Frame(0.25);
    // The product is taken in single precision and then widened, as the exact comparison below
    // needs the same rounding as the manager's.
    const double second = static_cast<double>(0.02f * scale);
    EXPECT_EQ(second, time->GetCurTime());
    EXPECT_EQ(static_cast<float>(second), time->GetDeltaTime());
    EXPECT_EQ(0.0, time->GetDynamicTimeHolder().lastTime);

    Frame(0.1);
    // At scale 1 the elapsed time is added as a double. Other scales go through float, which also
    // rounds away the tiny error of subtracting clock values near 100, so that branch can compare
    // exactly.
    if (scale == 1.0f)
        EXPECT_NEAR(second + 0.1, time->GetCurTime(), 1e-12); // double precision, not rounded through float
    else
        EXPECT_EQ(second + static_cast<double>(scale * 0.1f), time->GetCurTime());
    EXPECT_EQ(3, time->GetFrameCount());
    EXPECT_NEAR(0.1, time->GetUnscaledDeltaTime(), 1e-12);
    EXPECT_NEAR(0.85, time->GetUnscaledTime(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeAfterReset, ::testing::Values(1.0f, 0.5f, 2.0f, 0.3f));

TEST_F(TimeManagerTest, RealTimeAtScaleOneIsNotRoundedThroughSinglePrecision)
{
    // A new manager behaves as after a reset: these two frames use up the zero advance and the
    // 0.02 advance, leaving the third to be measured.
    Frame(0.0);
    Frame(0.0);
    // 0.1 differs from its single-precision value by about 1.5e-9.
    Frame(0.1);
    EXPECT_NEAR(0.02f + 0.1, time->GetCurTime(), 1e-12);
    // Rounding through float would shift the result by about 1.5e-9, well above this 1e-10 bound,
    // so the two paths can be told apart.
    EXPECT_GT(std::fabs(time->GetCurTime() - (0.02f + static_cast<double>(0.1f))), 1e-10);
}

TEST_F(TimeManagerTest, LongFrameIsBoundedByTheMaximumDeltaScaled)
{
    for (float scale : {1.0f, 0.5f, 3.0f})
    {
        time->SetTimeScale(scale);
        time->ResetTime(true);
        Frame(0.0);
        Frame(0.0);
        const double before = time->GetCurTime();
        Frame(2.0);
        // The bound applies before the scale: 2.0 is cut to 0.33333334, and scale 3 then gives
        // about 1.0 of game time. The unscaled delta keeps the full 2.0.
        EXPECT_EQ(before + static_cast<double>(0.33333334f * scale), time->GetCurTime()) << scale;
        EXPECT_NEAR(2.0, time->GetUnscaledDeltaTime(), 1e-9) << scale;
    }
}

TEST_F(TimeManagerTest, VeryShortFrameStillAdvancesByTheMinimum)
{
    time->SetTimeScale(0.5f);
    Frame(0.0);
    Frame(0.0);
    const double before = time->GetCurTime();
    Frame(0.0);
    // The minimum is also applied before the scale, so a frame of no length advances 1e-5 * 0.5 =
    // 5e-6.
    EXPECT_EQ(before + static_cast<double>(1e-5f * 0.5f), time->GetCurTime());
    // Its delta is at most 1e-5: the inverse falls back to 1.
    EXPECT_EQ(1.0f, time->GetInvDeltaTime());
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsTimeAndFixedSteps)
{
    time->SetTimeScale(0.0f);
    time->ResetTime(true);
    Frame(0.1);
    EXPECT_EQ(1, RunFixedSteps()); // the one step at fixed time 0 after the reset
    EXPECT_EQ(0.0, time->GetFixedTime());
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1);
        EXPECT_EQ(0.0, time->GetCurTime());
        EXPECT_EQ(0.0f, time->GetDeltaTime());
        EXPECT_EQ(1.0f, time->GetInvDeltaTime());
        // Game time stays at 0, so the next step, due at 0.02, is never reached.
        EXPECT_FALSE(time->StepFixedTime());
    }
}

TEST_F(TimeManagerTest, FixedStepsOwedPerFrame)
{
    // Game time after each frame: 0, 0.02f, 0.02f + 0.05, + 0.05, then a long frame.
    struct Case { double seconds; int steps; } frames[] = {
        {0.3, 1},  // skipped frame: only the step at fixed time 0
        {0.3, 1},  // first frame: +0.02, exactly one step due
        {0.05, 2}, // fixed 0.04, 0.06; 0.08 is past 0.07
        {0.05, 3}, // 0.08, 0.10, 0.12 (just below 0.12 game time)
        {0.001, 0},
        {2.0, 16}, // bounded by the maximum delta: 0.33333334 more game time
    };
    int index = 0;
    for (const Case& c : frames)
    {
        Frame(c.seconds);
        EXPECT_EQ(c.steps, RunFixedSteps()) << "frame " << index;
        // Once drained, fixed time is at or behind game time by less than one step; this and the
        // next check hold that on every frame.
        EXPECT_LE(time->GetFixedTime(), time->GetDynamicTime()) << "frame " << index;
        EXPECT_GT(time->GetFixedTime() + time->GetFixedDeltaTime(), time->GetDynamicTime()) << "frame " << index;
        ++index;
    }
}

TEST_F(TimeManagerTest, CaptureFramerateAdvancesFixedAmountsAndKeepsTheSkip)
{
    time->SetTimeScale(0.5f);
    time->ResetTime(true);
    time->SetCaptureFramerate(25);
    // One captured frame is 1 / 25 * 0.5 = 0.02 of game time, whether the host took 3 seconds or
    // 0.0001.
    const double step = static_cast<double>((1.0f / 25.0f) * 0.5f);
    Frame(3.0);
    EXPECT_EQ(step, time->GetCurTime());
    Frame(0.0001);
    EXPECT_EQ(step + step, time->GetCurTime());
    // The reset's skip was not consumed: the first frame without capture is skipped.
    time->SetCaptureFramerate(0);
    Frame(0.1);
    EXPECT_EQ(step + step, time->GetCurTime());
}

// However long the host's frames take, each advances game time by the step
// scaled and the real-time reads by the step; the fixed-step loop follows.
TEST_F(TimeManagerTest, FixedFrameStepLeavesTheHostClockOut)
{
    ASSERT_TRUE(SetFixedFrameStep(0.05f));
    time->SetTimeScale(0.5f);
    time->ResetTime(true);
    const double step = static_cast<double>(0.05f * 0.5f);
    Frame(3.0);
    // With a fixed frame step the first frame after a reset already advances, by 0.05 * 0.5 =
    // 0.025.
    EXPECT_EQ(step, time->GetCurTime());
    EXPECT_EQ(static_cast<double>(0.05f), time->GetUnscaledTime());
    Frame(0.0001);
    EXPECT_EQ(step + step, time->GetCurTime());
    EXPECT_EQ(static_cast<double>(0.05f), time->GetUnscaledDeltaTime());
    s_Now += 7.0;
    // Seven host seconds pass without a frame, yet the real-time reading stays at the unscaled
    // time instead of following the clock.
    EXPECT_EQ(time->GetUnscaledTime(), time->GetRealtimeSinceStartup());
}

// Two runs whose host frames differ wildly step the same: game time, fixed
// time and the fixed steps owed, frame by frame.
TEST_F(TimeManagerTest, FixedFrameStepRunsRepeat)
{
    ASSERT_TRUE(SetFixedFrameStep(0.0333f));
    auto run = [this](double hostFrame) {
        std::vector<double> trace;
        // The reset restarts game and fixed time, so the second run begins where the first did and
        // the traces can be compared exactly.
        time->ResetTime(true);
        for (int i = 0; i < 40; ++i)
        {
            // Every third frame is five times longer. With 0.4 that is 2 seconds, past the maximum
            // delta, which would change the trace if host time counted.
            Frame(i % 3 == 0 ? hostFrame * 5.0 : hostFrame);
            const int steps = RunFixedSteps();
            trace.push_back(time->GetCurTime());
            trace.push_back(time->GetFixedTime());
            trace.push_back(steps);
        }
        return trace;
    };
    const std::vector<double> first = run(0.001);
    EXPECT_EQ(first, run(0.4));
    // Each frame adds three entries, so the third from the end is the last game time: 40 * 0.0333
    // = 1.332, with no frame skipped.
    EXPECT_NEAR(40 * 0.0333, first[first.size() - 3], 1e-4);
}

TEST_F(TimeManagerTest, FixedFrameStepRefusesStepsOutOfRange)
{
    // Starting from a step other than zero shows that a refusal keeps the old value rather than
    // switching the step off.
    ASSERT_TRUE(SetFixedFrameStep(0.04f));
    for (float bad : {-0.01f, 10.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        EXPECT_FALSE(SetFixedFrameStep(bad)) << bad;
        EXPECT_EQ(0.04f, GetFixedFrameStep()) << bad;
    }
    EXPECT_TRUE(SetFixedFrameStep(0.0f));
    time->ResetTime(true);
    Frame(0.1);
    EXPECT_EQ(0.0, time->GetCurTime()) << "off again: the reset's skip applies";
}

TEST_F(TimeManagerTest, SmoothDeltaRestartsAfterTheFirstFrame)
{
    time->SetTimeScale(0.5f);
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(time->GetDeltaTime(), time->GetSmoothDeltaTime());
    Frame(0.05);
    const float d3 = time->GetDeltaTime();
    EXPECT_EQ(d3, time->GetSmoothDeltaTime()); // weight was restarted by the first frame
    Frame(0.1);
    const float d4 = time->GetDeltaTime();
    const float a = 0.2f / 0.36f;
    // Here d3 is 0.025, d4 is 0.05 and a is about 0.556, so the smoothed delta is about 0.0389,
    // between the two.
    EXPECT_FLOAT_EQ((1.0f - a) * d3 + a * d4, time->GetSmoothDeltaTime());
    EXPECT_NE(d4, time->GetSmoothDeltaTime());
}

TEST_F(TimeManagerTest, SetTimeScaleAcceptsZeroToHundred)
{
    struct Case { float value; bool accepted; } cases[] = {
        {0.0f, true}, {100.0f, true}, {2.5f, true}, {101.0f, false}, {-0.5f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases)
    {
        // Set anew for each case, so a refused value shows as 0.75 still being there and not as a
        // leftover of the case before.
        time->SetTimeScale(0.75f);
        CapturedConsole console;
        time->SetTimeScale(c.value);
        if (c.accepted)
        {
            EXPECT_EQ(c.value, time->GetTimeScale());
            EXPECT_EQ("", console.Text());
        }
        else
        {
            EXPECT_EQ(0.75f, time->GetTimeScale()) << c.value;
            EXPECT_TRUE(console.Contains("Time.timeScale is out of range. Needs to be between 0 and 100.")) << c.value;
        }
    }
}

TEST_F(TimeManagerTest, FixedAndMaximumDeltaSettersClamp)
{
    // Zero is raised to 0.0001, which also keeps the inverse finite at about 10000.
    time->SetFixedDeltaTime(0.0f);
    EXPECT_EQ(0.0001f, time->GetFixedDeltaTime());
    EXPECT_EQ(1.0f / 0.0001f, time->GetFixedTimeHolder().invDeltaTime);
    EXPECT_EQ(0.33333334f, time->GetMaximumDeltaTime());

    time->SetFixedDeltaTime(20.0f);
    EXPECT_EQ(10.0f, time->GetFixedDeltaTime());
    EXPECT_EQ(10.0f, time->GetFixedTimeHolder().smoothDeltaTime);
    // The maximum delta may not be smaller than the fixed step, so a step of 10 lifts it from
    // 0.33333334 to 10.
    EXPECT_EQ(10.0f, time->GetMaximumDeltaTime());

    time->SetFixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0.0001f, time->GetFixedDeltaTime()) << "a step of no number would never end the fixed loop";

    time->SetFixedDeltaTime(0.05f);
    time->SetMaximumDeltaTime(0.01f);
    // The same rule from the other side: asking for 0.01 with a step of 0.05 gives 0.05.
    EXPECT_EQ(0.05f, time->GetMaximumDeltaTime());
    time->SetMaximumDeltaTime(0.5f);
    EXPECT_EQ(0.5f, time->GetMaximumDeltaTime());
}

TEST_F(TimeManagerTest, LevelLoadRestartsLevelTimeAndSkipsOneFrame)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.2);
    const double before = time->GetCurTime();
    ASSERT_GT(before, 0.0);
    // Loading a level restarts only the level's own time; game time goes on from where it was,
    // after one frame of no advance and one of 0.02.
    time->DidLoadLevel();
    EXPECT_EQ(0.0, time->GetTimeSinceLevelLoad());
    Frame(0.3);
    EXPECT_EQ(before, time->GetCurTime());
    Frame(0.3);
    EXPECT_EQ(before + static_cast<double>(0.02f), time->GetCurTime()); // first frame after the load
    EXPECT_NEAR(0.02, time->GetTimeSinceLevelLoad(), 1e-7);
}

TEST_F(TimeManagerTest, RestartFrameTimingIgnoresThePause)
{
    Frame(0.0);
    Frame(0.0);
    const double before = time->GetCurTime();
    time->RestartFrameTiming();
    Frame(60.0); // a minute of pause
    // Unlike a level load there is no zero frame: the next one advances 0.02 at once, and the
    // minute is neither counted nor cut to the maximum delta.
    EXPECT_EQ(before + static_cast<double>(0.02f), time->GetCurTime());
    Frame(0.1);
    EXPECT_NEAR(before + 0.02f + 0.1, time->GetCurTime(), 1e-9);
}

TEST_F(TimeManagerTest, RealtimeSinceStartupReadsTheClockNow)
{
    Frame(1.0);
    s_Now += 0.5;
    // The unscaled time stays as the last Update left it, while the real-time read asks the clock
    // again: 101.5 - 100 = 1.5.
    EXPECT_DOUBLE_EQ(1.0, time->GetUnscaledTime());
    EXPECT_DOUBLE_EQ(1.5, time->GetRealtimeSinceStartup());
}

TEST(CalcInvDeltaTime, InverseAboveTheThreshold)
{
    EXPECT_EQ(50.0f, CalcInvDeltaTime(0.02f));
    // The threshold itself still answers 1; only a larger delta is inverted, so zero and negative
    // deltas never reach the division.
    EXPECT_EQ(1.0f, CalcInvDeltaTime(1e-5f));
    EXPECT_EQ(1.0f, CalcInvDeltaTime(0.0f));
    EXPECT_EQ(1.0f, CalcInvDeltaTime(-1.0f));
}
}
} // namespace time_manager_tests
