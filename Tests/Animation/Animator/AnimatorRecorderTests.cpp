/*
 * Tests recording and playback, first on the frame buffer alone and then through a playing
 * Animator. The buffer tests store heap-allocated ints as frames and count what the release
 * callback gets back, which shows when a slot is reused or a capture refused. The Animator tests
 * set a float parameter before each update, so the recorded frames can be told apart by its value
 * during playback. The order matters there: recording has to stop before playback can start, and
 * playback has to stop before a new recording.
 */
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Animation/Animator/PlayingUnitFixture.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace animator_recorder_tests
{
// Snapshots here are counters; the release function counts what it gets back.
struct CountedFrames
{
    // Declared before playback and so destroyed after it: a release during the buffer's
    // destruction still finds a live counter.
    int released = 0;
    // The callback holds this, so a CountedFrames must stay where it was built; a copy's callback
    // would count into the old object.
    AvatarPlayback playback{[this](void* frame) {
        ++released;
        delete static_cast<int*>(frame);
    }};

    // The tests look at what was kept through Find and the release count.
    void Capture(float step, int id) { (void)playback.CaptureFrame(step, new int(id)); }
    // Moves the buffer's cursor as a side effect. A result of -1 stands for no frame and cannot
    // clash with an id, as the tests number frames from 0.
    int Find(float time, float& frameTime)
    {
        const int* frame = static_cast<const int*>(playback.FindFrame(time, frameTime));
        return frame != nullptr ? *frame : -1;
    }
};

TEST(AnimatorRecorderBuffer, ARingOfThreeKeepsTheLastThree)
{
    CountedFrames f;
    f.playback.Reset(3);
    EXPECT_EQ(-1.0f, f.playback.GetFirstFrameTime());
    for (int i = 0; i < 5; ++i)
        f.Capture(0.25f, i);
    // Captures 0 to 4 land in slots 0, 1, 2, 0, 1, so the oldest one kept is capture 2 in slot 2
    // and the newest is capture 4 in slot 1.
    EXPECT_EQ(2, f.playback.GetFirst());
    EXPECT_EQ(1, f.playback.GetLast());
    EXPECT_EQ(0.5f, f.playback.GetFirstFrameTime()); // the third capture
    EXPECT_EQ(1.0f, f.playback.GetLastFrameTime());
    EXPECT_EQ(2, f.released) << "the two oldest went back when their slots were reused";
}

TEST(AnimatorRecorderBuffer, TooManyFramesAreCappedWithAWarning)
{
    CapturedConsole console;
    CountedFrames f;
    f.playback.Reset(20000);
    EXPECT_EQ(10000, f.playback.GetFrameCount());
    EXPECT_NE(std::string::npos,
              console.Text().find("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated."));
    for (int count : {0, -5})
    {
        // Zero and negative counts both end up as 0, which stands for an unlimited recording and
        // not for an empty one.
        f.playback.Reset(count);
        EXPECT_EQ(0, f.playback.GetFrameCount()) << "no limit";
    }
}

TEST(AnimatorRecorderBuffer, AnUnpreparedBufferRecordsNothing)
{
    CapturedConsole console;
    CountedFrames f;
    f.Capture(0.1f, 1);
    EXPECT_NE(std::string::npos, console.Text().find("Could not record Animator. Frame allocation has failed."));
    // A refused frame is still handed to the release callback, so the capturing side must not free
    // it as well.
    EXPECT_EQ(1, f.released);
    EXPECT_EQ(-1, f.playback.GetLast());
}

TEST(AnimatorRecorderBuffer, FindingTakesTheNewestFrameNotAfterTheTime)
{
    CountedFrames f;
    f.playback.Reset(0);
    for (int i = 0; i < 3; ++i)
        f.Capture(0.5f, i); // times 0, 0.5, 1
    const struct
    {
        float time;
        int frame;
        float frameTime;
    } cases[] = {{0.7f, 1, 0.5f}, {-1.0f, 0, 0.0f}, {3.0f, 2, 1.0f}, {0.5f, 1, 0.5f}};
    // Times outside the recording clamp to its ends: -1 finds the first frame at 0, and 3 finds
    // the last one at 1.
    for (const auto& c : cases)
    {
        // A value that no case expects, so a frame time left unwritten shows up.
        float frameTime = -9.0f;
        EXPECT_EQ(c.frame, f.Find(c.time, frameTime)) << c.time;
        EXPECT_EQ(c.frameTime, frameTime) << c.time;
        // The cursor is a slot index; it equals the frame id here because nothing has wrapped or
        // been replaced.
        EXPECT_EQ(c.frame, f.playback.GetCursor());
    }
}

// Without a limit, a capture after moving back lands in the slot after the
// cursor: it takes that slot over instead of appending past the frames that
// dropped out, so the cursor and the newest frame stay the same entry.
TEST(AnimatorRecorderBuffer, AnUnlimitedRecordingReusesTheSlotAfterTheCursor)
{
    CountedFrames f;
    f.playback.Reset(0);
    for (int i = 0; i < 4; ++i)
        f.Capture(1.0f, i); // times 0..3
    float frameTime = 0.0f;
    // Puts the cursor on slot 1, at time 1. The next capture counts on from there: 1 + 0.5 gives
    // 1.5, in slot 2.
    EXPECT_EQ(1, f.Find(1.2f, frameTime));
    f.Capture(0.5f, 10);
    EXPECT_EQ(2, f.playback.GetLast());
    EXPECT_EQ(2, f.playback.GetCursor());
    EXPECT_EQ(1.5f, f.playback.GetLastFrameTime());
    // Only the frame that was in slot 2 is given back at this point. The one in slot 3 is not
    // released yet, but it lies past the newest frame and can no longer be found.
    EXPECT_EQ(1, f.released);
    EXPECT_EQ(10, f.Find(100.0f, frameTime)) << "the newest frame is the one just captured";
    EXPECT_EQ(1.5f, frameTime);
}

// One float parameter "speed" on a one-state controller.
class AnimatorRecorderTest : public AnimatorTest::PlayingUnitFixture
{
protected:
    void SetUp() override
    {
        ControllerDescription d = AnimatorTest::SingleStateDescription();
        ControllerDescription::Parameter speed;
        speed.name = "speed";
        speed.type = trovel::kFloatType;
        d.parameters.push_back(speed);
        // A failed ASSERT inside StartPlaying returns from that function only; this wrapper makes
        // SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(StartPlaying(d));
    }
    // Sets the parameter named "speed", which has nothing to do with the Animator's own SetSpeed
    // used further down.
    void SetSpeed(float value) { SetParameterFloat(m_Animator->GetParameterView(), StringToHash("speed"), value); }
    float Speed()
    {
        float value = -1.0f;
        GetParameterFloat(m_Animator->GetParameterView(), StringToHash("speed"), value);
        return value;
    }
};

TEST_F(AnimatorRecorderTest, PlaybackRestoresTheRecordedParameters)
{
    EXPECT_EQ(-1.0f, m_Animator->GetRecorderStartTime());
    m_Animator->StartRecording(0);
    EXPECT_EQ(kRecorderRecord, m_Animator->GetRecorderMode());
    for (float value : {1.0f, 2.0f, 3.0f})
    {
        SetSpeed(value);
        m_Animator->Update(0.5f);
    }
    // The first capture is at time 0 whatever its step, so three updates of 0.5 give frames at 0,
    // 0.5 and 1.
    EXPECT_EQ(0.0f, m_Animator->GetRecorderStartTime());
    EXPECT_EQ(1.0f, m_Animator->GetRecorderStopTime());
    EXPECT_EQ(-1.0f, m_Animator->GetPlaybackTime()) << "not in playback";
    m_Animator->StartPlayback();
    EXPECT_EQ(kRecorderRecord, m_Animator->GetRecorderMode()) << "playback waits for the recording to stop";
    m_Animator->StopRecording();
    m_Animator->StartPlayback();
    ASSERT_EQ(kRecorderPlayback, m_Animator->GetRecorderMode());

    // Restores the frame at 0.5 and leaves the remaining 0.2 as a pending step for the next
    // update.
    m_Animator->SetPlaybackTime(0.7f);
    EXPECT_EQ(2.0f, Speed()) << "the frame at 0.5";
    EXPECT_FLOAT_EQ(0.2f, m_Animator->GetPendingPlaybackStep());
    EXPECT_EQ(0.7f, m_Animator->GetPlaybackTime());
    // Before the recording the first frame is used, and the pending step is the negative distance
    // to it: -1 - 0.
    m_Animator->SetPlaybackTime(-1.0f);
    EXPECT_EQ(1.0f, Speed());
    EXPECT_EQ(-1.0f, m_Animator->GetPendingPlaybackStep());
    // The update spends the pending step once.
    m_Animator->Update(0.5f);
    EXPECT_EQ(0.0f, m_Animator->GetPendingPlaybackStep());

    m_Animator->StopPlayback();
    m_Animator->SetPlaybackTime(0.0f); // outside playback: nothing
    EXPECT_EQ(-1.0f, m_Animator->GetPlaybackTime());
}

TEST_F(AnimatorRecorderTest, RecordingNeedsABoundAnimatorAndNoPlayback)
{
    m_Animator->StartPlayback();
    m_Animator->StartRecording(3);
    EXPECT_EQ(kRecorderPlayback, m_Animator->GetRecorderMode());
    // A frame count of -1 shows that the buffer was never reset: the refused recording did not
    // touch it. After a reset for an unlimited recording it would be 0.
    EXPECT_EQ(-1, m_Animator->GetPlayback().GetFrameCount());
    m_Animator->StopPlayback();
    m_Animator->SetSpeed(0.0f);
    m_Animator->StartRecording(3);
    m_Animator->Update(0.5f);
    m_Animator->Update(0.5f);
    EXPECT_EQ(0.0f, m_Animator->GetRecorderStopTime()) << "a speed of 0 captures frames at the same time";
    // Both updates were captured, in slots 0 and 1, although their times are equal.
    EXPECT_EQ(1, m_Animator->GetPlayback().GetLast());
}
}
