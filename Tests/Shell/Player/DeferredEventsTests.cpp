// Platform callbacks raise flags that the player loop delivers to scripts
// once per frame, in a fixed order.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace deferred_events_tests
{
using namespace ShellTest;

// Writes an event down as one character, its number added to '0', so a test can compare a whole
// delivery run, order and repeats included, with a short string. This reads well for event values
// 0 to 9.
class RecordingSink : public DeferredPlatformEventSink
{
public:
    void Deliver(DeferredPlatformEvent event) override
    {
        delivered += static_cast<char>('0' + event);
        if (raiseDuringDelivery && event == kDeferredDisplaysUpdated)
        {
            // Cleared before raising again, so the second delivery of the same event does not
            // raise a third. With the switch left on, three passes would give "000" instead of
            // "00".
            raiseDuringDelivery = false;
            RaiseDisplaysUpdated();
        }
    }
    std::string delivered;
    bool raiseDuringDelivery = false;
};

class RecordingCompletion : public CaptureAuthorizationCompletion
{
public:
    void Complete() override { ++completions; }
    int completions = 0;
};

TEST(DeferredPlatformEvents, EachRaisedFlagIsDeliveredOnceInTableOrder)
{
    RecordingSink sink;
    SetDeferredPlatformEventSink(&sink);
    // The flags go up in the order 4, 2, 1, 0, 0, 3, yet "01234" is expected: delivery ignores the
    // order of raising, and raising displays twice leaves one flag.
    RaiseCaptureAuthorizationDone();
    RaiseBannerLoaded();
    RaiseBannerClicked();
    RaiseDisplaysUpdated();
    RaiseDisplaysUpdated();
    RaiseInterstitialLoaded();
    DeliverDeferredPlatformEvents();
    EXPECT_EQ("01234", sink.delivered) << "displays, clicked, loaded, interstitial, capture";
    DeliverDeferredPlatformEvents();
    EXPECT_EQ("01234", sink.delivered);

    // A flag raised while it is delivered is kept for the next frame.
    sink.delivered.clear();
    sink.raiseDuringDelivery = true;
    RaiseDisplaysUpdated();
    // The first pass delivers "0" and raises the flag again, the second delivers that one, and the
    // third finds nothing.
    DeliverDeferredPlatformEvents();
    DeliverDeferredPlatformEvents();
    DeliverDeferredPlatformEvents();
    EXPECT_EQ("00", sink.delivered);
    // The sink lives on this test's stack, so the pointer must be taken back before it goes.
    SetDeferredPlatformEventSink(nullptr);
}

TEST(DeferredPlatformEvents, TheCaptureFlagCompletesThePendingPermissionOperation)
{
    RaiseCaptureAuthorizationDone();
    DeliverDeferredPlatformEvents(); // no operation: nothing to complete
    RecordingCompletion completion;
    SetCaptureAuthorizationCompletion(&completion);
    RaiseCaptureAuthorizationDone();
    RaiseCaptureAuthorizationDone();
    DeliverDeferredPlatformEvents();
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(1, completion.completions);
    SetCaptureAuthorizationCompletion(nullptr);
}

TEST(DeferredPlatformEvents, AScreenAttachedAndDetachedWithinAFrameReachesScriptsOnceInTheNextFrame)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ScriptingInvocation subscribe;
    MonoTest::CallProbe("ShellProbes", "RecordDisplaysUpdated", subscribe);
    // Drops whatever was recorded during the start, so the comparisons below see the events of
    // this test alone.
    MonoTest::ClearRecordedEvents();
    RaiseDisplaysUpdated(); // attached
    RaiseDisplaysUpdated(); // detached
    // The missing advertisement classes are skipped.
    RaiseBannerClicked();
    RaiseBannerLoaded();
    RaiseInterstitialLoaded();
    EXPECT_EQ("", MonoTest::RecordedEvents());
    PlayerLoopOnce();
    EXPECT_EQ("DisplaysUpdated", MonoTest::RecordedEvents());
    PlayerLoopOnce();
    EXPECT_EQ("DisplaysUpdated", MonoTest::RecordedEvents());
}
}
