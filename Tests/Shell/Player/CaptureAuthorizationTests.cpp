// Camera and microphone rights: the combined status of a mask, requests that
// are decided at once, requests that wait for their answers on other threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "Runtime/iOSPlatform/Player/CaptureAuthorization.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Tests/Common/CapturedConsole.h"

namespace capture_authorization_tests
{
// The test driver: fixed statuses, questions kept until the test answers
// them from another thread.
class DriverProvider : public CaptureAuthorizationProvider
{
public:
    // Any type other than video is answered with the microphone's status.
    CaptureAuthorizationStatus GetStatus(CaptureMediaType type) override
    {
        return type == kCaptureMediaVideo ? camera : microphone;
    }
    // Only records the question, so the request stays open until the test answers. Both lists grow
    // together: asked[i] is the medium of questions[i].
    void RequestAccess(CaptureMediaType type, AVCaptureAuthOperation* operation) override
    {
        asked.push_back(type);
        questions.push_back(operation);
    }
    // Answers question i on a thread of its own.
    void AnswerOnOtherThread(size_t i)
    {
        // Joined at once, so the answer does arrive on another thread but is complete when this
        // returns, which keeps the tests free of races.
        std::thread answer([this, i] { OnCaptureAccessAnswered(questions[i]); });
        answer.join();
    }

    // Both start undecided, so a request asks for each medium in its mask unless a test sets
    // another status. Answers do not change these values.
    CaptureAuthorizationStatus camera = kCaptureAuthorizationNotDetermined;
    CaptureAuthorizationStatus microphone = kCaptureAuthorizationNotDetermined;
    std::vector<int> asked;
    std::vector<AVCaptureAuthOperation*> questions;
};

class CaptureAuthorization : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCaptureAuthorizationProvider(&driver);
        InstallCaptureAuthorizationCompletion();
    }
    void TearDown() override
    {
        // Leave no request pending for the next test.
        for (size_t i = answered; i < driver.questions.size(); ++i)
            OnCaptureAccessAnswered(driver.questions[i]);
        // Delivery empties the pending slot and needs the completion still installed. The provider
        // is unset last, before the driver it points to goes away.
        DeliverDeferredPlatformEvents();
        UninstallCaptureAuthorizationCompletion();
        SetCaptureAuthorizationProvider(nullptr);
    }
    // Questions must be answered in rising order; answering 1 before 0 would make TearDown skip
    // question 0.
    void Answer(size_t i)
    {
        driver.AnswerOnOtherThread(i);
        answered = i + 1;
    }

    DriverProvider driver;
    size_t answered = 0;
};

// Mask bit 1 is the camera and bit 2 the microphone; the result is 0 undecided, 1 granted, 2
// denied. A medium outside the mask is ignored, so {g, n} with mask 1 gives 1. Within the mask a
// denial wins over undecided, so {n, d} with mask 3 gives 2, and undecided wins over granted. An
// empty mask counts as granted.
TEST_F(CaptureAuthorization, CombinedStatusOfAMask)
{
    const CaptureAuthorizationStatus n = kCaptureAuthorizationNotDetermined, g = kCaptureAuthorizationGranted,
                                     d = kCaptureAuthorizationDenied;
    struct Case
    {
        CaptureAuthorizationStatus camera, microphone;
        int mask, expected;
    } cases[] = {
        {d, d, 0, 1}, {g, n, 1, 1}, {d, g, 1, 2}, {n, g, 1, 0}, {n, d, 2, 2}, {g, g, 3, 1},
        {g, d, 3, 2}, {d, n, 3, 2}, {n, d, 3, 2}, {g, n, 3, 0}, {n, g, 3, 0}, {n, n, 3, 0},
    };
    for (const Case& c : cases)
    {
        driver.camera = c.camera;
        driver.microphone = c.microphone;
        EXPECT_EQ(c.expected, GetCaptureAuthorizationStatus(c.mask))
            << "camera " << c.camera << ", microphone " << c.microphone << ", mask " << c.mask;
        EXPECT_EQ(c.expected == 1, HasCaptureAuthorization(c.mask));
    }
}

TEST_F(CaptureAuthorization, ADecidedRequestIsDoneAtOnceAndAsksNothing)
{
    driver.camera = kCaptureAuthorizationGranted;
    driver.microphone = kCaptureAuthorizationDenied;
    for (int mask : {0, 1, 2, 3})
    {
        AsyncOperation* operation = RequestCaptureAuthorization(mask);
        ASSERT_NE(nullptr, operation);
        EXPECT_TRUE(operation->IsDone()) << mask;
        // The progress stays at 0 even though the operation is done, so IsDone is the one to ask.
        EXPECT_EQ(0.0f, operation->GetProgress());
        // The slot has to be free again, or the next mask in the loop would be refused.
        EXPECT_EQ(nullptr, GetPendingCaptureAuthorization());
        operation->Release();
    }
    EXPECT_TRUE(driver.asked.empty());
}

TEST_F(CaptureAuthorization, CameraAndMicrophoneEndAfterBothAnswersFromOtherThreads)
{
    AsyncOperation* operation = RequestCaptureAuthorization(3);
    ASSERT_NE(nullptr, operation);
    EXPECT_EQ((std::vector<int>{kCaptureMediaVideo, kCaptureMediaAudio}), driver.asked) << "camera first";
    EXPECT_FALSE(operation->IsDone());

    Answer(0);
    DeliverDeferredPlatformEvents();
    EXPECT_FALSE(operation->IsDone()) << "one answer of two";
    EXPECT_EQ(operation, GetPendingCaptureAuthorization());

    Answer(1);
    // Both answers are in, but the operation changes only when the deferred events are delivered.
    EXPECT_FALSE(operation->IsDone()) << "finished only by the player loop";
    DeliverDeferredPlatformEvents();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(nullptr, GetPendingCaptureAuthorization());
    EXPECT_EQ(1, operation->GetRefCount()) << "only the caller's reference is left";
    operation->Release();
}

TEST_F(CaptureAuthorization, ASecondRequestWhilePendingIsRefused)
{
    AsyncOperation* first = RequestCaptureAuthorization(1);
    ASSERT_NE(nullptr, first);
    CapturedConsole console;
    // A refusal gives null, not a finished operation, and the microphone is not asked.
    EXPECT_EQ(nullptr, RequestCaptureAuthorization(2));
    EXPECT_TRUE(console.Contains("A RequestUserAuthorization is already pending.")) << console.Text();
    EXPECT_EQ((std::vector<int>{kCaptureMediaVideo}), driver.asked);
    // Drops only the caller's reference; the open question is answered in TearDown.
    first->Release();
}

// Each request is done on its own answers: the first request having
// finished does not make a later one done before it was answered.
TEST_F(CaptureAuthorization, ALaterRequestIsNotDoneBeforeItsOwnAnswer)
{
    AsyncOperation* first = RequestCaptureAuthorization(1);
    Answer(0);
    DeliverDeferredPlatformEvents();
    ASSERT_TRUE(first->IsDone());
    first->Release();

    AsyncOperation* second = RequestCaptureAuthorization(2);
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(second->IsDone());
    // The driver's list runs on across requests, so the second request's only question has index
    // 1.
    Answer(1);
    DeliverDeferredPlatformEvents();
    EXPECT_TRUE(second->IsDone());
    second->Release();
}

// The caller may drop its operation at once; the questions still hold it,
// so their answers never reach freed memory.
TEST_F(CaptureAuthorization, AnswersHoldTheirOperation)
{
    AsyncOperation* operation = RequestCaptureAuthorization(3);
    ASSERT_NE(nullptr, operation);
    EXPECT_EQ(4, operation->GetRefCount()) << "caller, pending slot, two questions";
    operation->Release();
    Answer(0);
    Answer(1);
    // Of the four references the caller's and those of the two questions are gone. Reading the
    // count is still valid because the slot holds the operation; after the delivery below it must
    // not be touched.
    EXPECT_EQ(1, driver.questions[0]->GetRefCount()) << "the pending slot's";
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(nullptr, GetPendingCaptureAuthorization());
}

// Linux has no status query: denied unless the run's settings grant it.
TEST(CaptureAuthorizationDefault, DeniedUnlessTheSettingsGrant)
{
    // Without a provider the default one answers. It follows the variable's value at each query,
    // as the changes between the calls below show.
    SetCaptureAuthorizationProvider(nullptr);
    unsetenv("ORVIX_CAPTURE_GRANTED");
    EXPECT_EQ(2, GetCaptureAuthorizationStatus(1));
    EXPECT_EQ(2, GetCaptureAuthorizationStatus(3));
    EXPECT_EQ(1, GetCaptureAuthorizationStatus(0));
    setenv("ORVIX_CAPTURE_GRANTED", "camera", 1);
    EXPECT_EQ(1, GetCaptureAuthorizationStatus(1));
    EXPECT_EQ(2, GetCaptureAuthorizationStatus(2));
    // The names form a comma-separated list in which the microphone may come before the camera.
    setenv("ORVIX_CAPTURE_GRANTED", "microphone,camera", 1);
    EXPECT_EQ(1, GetCaptureAuthorizationStatus(3));
    // No completion is installed in this test; none is needed, since a request that is already
    // granted is done at once.
    AsyncOperation* operation = RequestCaptureAuthorization(3);
    ASSERT_NE(nullptr, operation);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    unsetenv("ORVIX_CAPTURE_GRANTED");
}
}
