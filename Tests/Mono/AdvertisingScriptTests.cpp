// The scripts' advertising classes over a recording platform layer and over
// the default (no advertising), with ad events delivered by the player loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Services/AdvertisingServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace advertising_script_tests
{
// Answers every type as available (the glue must narrow that to the two
// known ones) and keeps what it was asked, one line per call.
class RecordingAdvertising : public AdvertisingServices
{
public:
    // Since the answer is yes for every number, a False in the availability probe can only come
    // from the code above this layer.
    bool IsBannerTypeAvailable(int) override { return true; }
    intptr_t CreateBanner(int type, int layout) override
    {
        Record("create banner " + std::to_string(type) + " " + std::to_string(layout));
        return kBanner;
    }
    void DestroyBanner(intptr_t banner) override { Record("destroy banner " + std::to_string(banner)); }
    void ShowBanner(intptr_t banner, bool show) override
    {
        // The bool is widened to an int before printing, so showing is recorded with a trailing 1
        // and hiding with a trailing 0.
        Record("show banner " + std::to_string(banner) + " " + std::to_string(show));
        visible = show;
    }
    void MoveBanner(intptr_t banner, float x, float y) override
    {
        // Floats are printed with six decimals: 100 / 1024 = 0.09765625 is recorded as 0.097656.
        // Expected strings have to be written in that form.
        Record("move banner " + std::to_string(banner) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void LayoutBanner(intptr_t banner, int layout) override
    {
        Record("layout banner " + std::to_string(banner) + " " + std::to_string(layout));
    }
    void GetBannerPosition(intptr_t, float& x, float& y) override
    {
        // On the 1024 x 768 screen these become 0.25 * 1024 = 256 and 0.5 * 768 = 384 pixels.
        x = 0.25f;
        y = 0.5f;
    }
    void GetBannerSize(intptr_t, float& width, float& height) override
    {
        // In pixels this is 0.5 * 1024 = 512 by 0.125 * 768 = 96. Width and height differ, so
        // swapped axes would show.
        width = 0.5f;
        height = 0.125f;
    }
    bool IsBannerLoaded(intptr_t) override { return false; }
    bool IsBannerVisible(intptr_t) override { return visible; }

    bool IsInterstitialAvailable() override { return true; }
    intptr_t CreateInterstitial(bool autoReload) override
    {
        Record("create interstitial " + std::to_string(autoReload));
        return kInterstitial;
    }
    void DestroyInterstitial(intptr_t interstitial) override
    {
        Record("destroy interstitial " + std::to_string(interstitial));
    }
    void ShowInterstitial(intptr_t interstitial) override { Record("show interstitial " + std::to_string(interstitial)); }
    void ReloadInterstitial(intptr_t interstitial) override
    {
        Record("reload interstitial " + std::to_string(interstitial));
    }
    bool IsInterstitialLoaded(intptr_t) override { return interstitialLoaded; }

    // Destroy calls may come from the finalizer thread.
    std::vector<std::string> Calls()
    {
        // The list is copied while the lock is held, so the caller can compare it while another
        // thread is still recording.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }

    // The records print handles in decimal: 0x51 appears as 81 and 0x61 below as 97. The two
    // differ so that a handle passed to the wrong kind of call is noticed.
    static const intptr_t kBanner = 0x51;
    static const intptr_t kInterstitial = 0x61;
    bool visible = false;
    // Tests flip this directly to play the moment when the ad finishes loading.
    bool interstitialLoaded = false;

private:
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back(call);
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_Calls;
};

// A fixed size makes the expected pixel values independent of the machine that runs the tests.
class FixedScreen : public ScreenServices
{
public:
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
};

std::string Probe(const char* method)
{
    return MonoTest::CallStringProbe("AdvertisingChecks", method);
}

class AdvertisingScriptTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no probe runs without a launched
    // player.
    void SetUp() override { ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts()); }
    // As a member it is constructed before SetUp runs, so it already exists while the player
    // launches.
    CapturedConsole console;
};

TEST_F(AdvertisingScriptTest, OnlyTheTwoKnownBannerTypesCanBeAvailable)
{
    // The layer is declared before the override that refers to it. Locals are destroyed in reverse
    // order, so the override goes first.
    RecordingAdvertising layer;
    ScopedServiceOverride<AdvertisingServices> installed(GetAdvertisingServicesSlot(), layer);
    EXPECT_EQ("True,True,False,False,True", Probe("Availability"));
}

TEST_F(AdvertisingScriptTest, BannerMembersReachTheLayerAndConvertBetweenPixelsAndFractions)
{
    RecordingAdvertising layer;
    FixedScreen screen;
    ScopedServiceOverride<AdvertisingServices> installed(GetAdvertisingServicesSlot(), layer);
    ScopedServiceOverride<ScreenServices> screenInstalled(GetScreenServicesSlot(), screen);
    // The layout reads 0 until a script sets it; positions and sizes are the
    // layer's fractions of the 1024 x 768 screen.
    EXPECT_EQ("0,10|True,False|256,384|512,96", Probe("BannerMembers"));
    // The whole list is compared, so an extra, missing or reordered call fails. Position and size
    // reads are not recorded and do not appear in it.
    EXPECT_EQ((std::vector<std::string>{"create banner 1 9", "layout banner 81 10", "show banner 81 1",
                                        "move banner 81 0.097656 0.250000"}),
              layer.Calls());
    EXPECT_EQ("", Probe("FinalizeBanner"));
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(layer.Calls().empty());
    EXPECT_EQ("destroy banner 81", layer.Calls().back());
}

TEST_F(AdvertisingScriptTest, AnInterstitialIsShownOnlyOnceLoaded)
{
    RecordingAdvertising layer;
    ScopedServiceOverride<AdvertisingServices> installed(GetAdvertisingServicesSlot(), layer);
    // The layer still reports the new interstitial as not loaded, which is the False expected
    // here.
    EXPECT_EQ("False", Probe("MakeInterstitial"));
    EXPECT_EQ("False", Probe("ShowInterstitial"));
    EXPECT_TRUE(console.Contains("ADInterstitialAd is not loaded yet.")) << console.Text();
    // From here the same probe succeeds, with nothing changed but the layer's answer.
    layer.interstitialLoaded = true;
    EXPECT_EQ("True", Probe("ShowInterstitial"));
    EXPECT_EQ("", Probe("ReloadInterstitial"));
    EXPECT_EQ("", Probe("FinalizeInterstitial"));
    // Two show probes ran but one show is listed: the refused attempt must stop before it reaches
    // the layer.
    EXPECT_EQ((std::vector<std::string>{"create interstitial 1", "show interstitial 97", "reload interstitial 97",
                                        "destroy interstitial 97"}),
              layer.Calls());
    // Still one message after the second attempt, so the successful show logged nothing.
    EXPECT_EQ(1, console.Count("ADInterstitialAd is not loaded yet."));
}

TEST_F(AdvertisingScriptTest, EventsRaisedWithinAFrameReachEveryHandlerOnceAtTheNextDelivery)
{
    EXPECT_EQ("", Probe("Listen"));
    // Two banners loading in one frame: one call.
    RaiseBannerLoaded();
    RaiseBannerLoaded();
    DeliverDeferredPlatformEvents();
    // A second delivery with nothing newly raised must call no handler. An event left pending
    // would turn the 1 below into a 2.
    DeliverDeferredPlatformEvents();
    EXPECT_EQ("0,1,0", Probe("EventCounts"));
    // Three different events wait for one delivery, and each adds one to its own counter: 0,1,0
    // becomes 1,2,1.
    RaiseBannerClicked();
    RaiseInterstitialLoaded();
    RaiseBannerLoaded();
    DeliverDeferredPlatformEvents();
    EXPECT_EQ("1,2,1", Probe("EventCounts"));
    // Removed handlers are not called; events without handlers do nothing.
    EXPECT_EQ("", Probe("StopListening"));
    RaiseBannerClicked();
    RaiseBannerLoaded();
    RaiseInterstitialLoaded();
    DeliverDeferredPlatformEvents();
    EXPECT_EQ("1,2,1", Probe("EventCounts"));
}

TEST_F(AdvertisingScriptTest, WithoutAdvertisingNothingIsAvailableAndAnInterstitialIsNeverMade)
{
    // No override is installed in this test, so the scripts reach the default services.
    EXPECT_EQ("False,False,False,False,False", Probe("Availability"));
    EXPECT_EQ("", Probe("Defaults"));
    EXPECT_EQ(1, console.Count("ADInterstitialAd is not available.")) << console.Text();
    EXPECT_EQ(1, console.Count("ADInterstitialAd is not loaded yet."));
}
}
