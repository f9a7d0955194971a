// Ad banners placed in the engine view by layout codes, interstitials over
// the root controller, and the ad network's events reaching the player's
// pause state and the deferred script events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "Classes/Orvix/AdvertisingViews.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Runtime/Core/Services/AdvertisingServices.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Runtime/iOSPlatform/Display/EngineView.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/ShellTestSupport.h"
#include "Tests/Shell/UIKit/StoreFolderFixture.h"

namespace advertising_tests
{
// Holds delivered events as one string, a word and a space for each, so a test checks kind, order
// and number with a single comparison. Two loads in a row would read "banner loaded banner loaded
// ".
class RecordingAdEvents : public DeferredPlatformEventSink
{
public:
    // Being the sink lasts exactly as long as the object. The destructor installs null and not an
    // earlier sink, so two recorders must not overlap: the end of one would also cut off the
    // other.
    RecordingAdEvents() { SetDeferredPlatformEventSink(this); }
    ~RecordingAdEvents() override { SetDeferredPlatformEventSink(nullptr); }
    void Deliver(DeferredPlatformEvent event) override
    {
        switch (event)
        {
            case kDeferredBannerClicked: delivered += "clicked "; break;
            case kDeferredBannerLoaded: delivered += "banner loaded "; break;
            case kDeferredInterstitialLoaded: delivered += "interstitial loaded "; break;
            // An event that no test names still leaves a word, so an unexpected one breaks an
            // exact comparison instead of passing unseen.
            default: delivered += "other "; break;
        }
    }
    // Events wait in a queue until they are delivered, so this delivers first and then empties the
    // record. Each call therefore returns what came since the one before, and "" means that
    // nothing was waiting.
    std::string Take()
    {
        DeliverDeferredPlatformEvents();
        std::string taken = delivered;
        delivered.clear();
        return taken;
    }
    std::string delivered;
};

// A 320 x 480 engine view; the pause writes preferences into the test's folder.
class AdvertisingTest : public StoreFolderFixture
{
protected:
    // The base runs first because the preferences path comes from it. The path must be set before
    // the unpause below, as changing the pause state writes preferences.
    void SetUp() override
    {
        StoreFolderFixture::SetUp();
        NSUserDefaults::SetStandardUserDefaultsPath(path.c_str());
        SetEngineView(&engineView);
        PlayerSetPaused(false);
    }
    // Takes things down in the reverse order: the ads go while the engine view that holds their
    // views is still set, and the base fixture ends last.
    void TearDown() override
    {
        DestroyAllAdvertising();
        SetEngineView(nullptr);
        StoreFolderFixture::TearDown();
    }
    // A handle is the banner object's address as an integer. Nothing is checked here, so pass just
    // a handle that CreateBanner returned and that has not been destroyed; 0 or a made-up number
    // would be dereferenced.
    static OrvixADBanner& Banner(intptr_t handle) { return *reinterpret_cast<OrvixADBanner*>(handle); }
    // Layout expectations are written as centres, while the view keeps a top left corner and a
    // size. A frame at y 430 with height 50 gives 430 + 25 = 455.
    static CGPoint Center(intptr_t handle)
    {
        const CGRect frame = Banner(handle).view().GetFrame();
        return CGPoint{frame.x + frame.width * 0.5f, frame.y + frame.height * 0.5f};
    }

    // Fractions in the tests are parts of these two numbers: a 50 point banner is 50 / 480 of the
    // height.
    UIView engineView{CGRect{0.0f, 0.0f, 320.0f, 480.0f}};
};

// Type 0 is the banner and 1 the medium rectangle. The values 2 and -1 lie just outside the range
// on either side.
TEST_F(AdvertisingTest, OnlyTheBannerAndTheMediumRectangleAreAvailable)
{
    const struct
    {
        int type;
        bool available;
    } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.available, IsBannerTypeAvailable(c.type)) << c.type;
}

// The code holds two fields. The low two bits place the ad vertically: 0 top, 1 bottom, 2 centre.
// The next two place it horizontally: 0 left, 4 right, 8 centre. For a rectangle 5 is 4 + 1, right
// and bottom: x = 320 - 150 = 170 and y = 480 - 125 = 355. The banner is as wide as its parent and
// reads bit 0 alone, so 7 means bottom and 2 means top.
TEST_F(AdvertisingTest, ALayoutCodePlacesAShownBannerInItsParent)
{
    const struct
    {
        int type;
        int layout;
        // Centre and size in points; the checks below turn them into fractions of the parent,
        // which is what the banner calls return.
        float centerX, centerY, width, height;
        const char* what;
    } cases[] = {
        {0, 0, 160.0f, 25.0f, 320.0f, 50.0f, "banner at the top, across the parent"},
        {0, 1, 160.0f, 455.0f, 320.0f, 50.0f, "banner at the bottom"},
        {0, 4, 160.0f, 25.0f, 320.0f, 50.0f, "a banner ignores the horizontal field: 4 reads as 0"},
        {0, 2, 160.0f, 25.0f, 320.0f, 50.0f, "a banner reads only bit 0: centre reads as top"},
        {0, 7, 160.0f, 455.0f, 320.0f, 50.0f, "only bit 0: bottom"},
        {1, 0, 150.0f, 125.0f, 300.0f, 250.0f, "rectangle top left"},
        {1, 5, 170.0f, 355.0f, 300.0f, 250.0f, "rectangle right bottom"},
        {1, 10, 160.0f, 240.0f, 300.0f, 250.0f, "rectangle centred"},
        {1, 2, 150.0f, 240.0f, 300.0f, 250.0f, "rectangle left, vertically centred"},
        {1, 6, 170.0f, 240.0f, 300.0f, 250.0f, "rectangle right, vertically centred"},
    };
    for (const auto& c : cases)
    {
        const intptr_t banner = CreateBanner(c.type, c.layout);
        ASSERT_NE(0, banner);
        // The banner has to be shown first, since until then it is parked below the parent
        // whatever its layout code says.
        ShowBanner(banner, true);
        const CGPoint center = Center(banner);
        EXPECT_FLOAT_EQ(c.centerX, center.x) << c.what;
        EXPECT_FLOAT_EQ(c.centerY, center.y) << c.what;
        float width = 0.0f, height = 0.0f;
        GetBannerSize(banner, width, height);
        EXPECT_FLOAT_EQ(c.width / 320.0f, width) << c.what;
        EXPECT_FLOAT_EQ(c.height / 480.0f, height) << c.what;
        float x = 0.0f, y = 0.0f;
        GetBannerPosition(banner, x, y);
        // The position returned is the top left corner, not the centre. For the rectangle at right
        // bottom this is (170 - 150) / 320 = 0.0625 across and (355 - 125) / 480, about 0.479,
        // down.
        EXPECT_FLOAT_EQ((c.centerX - c.width * 0.5f) / 320.0f, x) << c.what;
        EXPECT_FLOAT_EQ((c.centerY - c.height * 0.5f) / 480.0f, y) << c.what;
        DestroyBanner(banner);
    }
}

// Visibility is a matter of place here: a banner that is not shown stays a subview with its hidden
// flag off, and sits below the parent's lower edge. The hidden flag is left to rotations.
TEST_F(AdvertisingTest, ABannerWaitsBelowTheParentUntilShownAndMovesOutWhenHidden)
{
    const intptr_t banner = CreateBanner(0, 0);
    ASSERT_NE(0, banner);
    EXPECT_EQ(&engineView, Banner(banner).view().GetSuperview());
    EXPECT_FALSE(IsBannerVisible(banner));
    // The waiting centre is the parent's height plus the whole banner height, 530. The top edge is
    // then at 505, which is 25 points past the edge at 480.
    EXPECT_FLOAT_EQ(480.0f + 50.0f, Center(banner).y) << "out of sight, not hidden";
    EXPECT_FALSE(Banner(banner).view().IsHidden());

    ShowBanner(banner, true);
    EXPECT_TRUE(IsBannerVisible(banner));
    EXPECT_FLOAT_EQ(25.0f, Center(banner).y);
    ShowBanner(banner, false);
    EXPECT_FALSE(IsBannerVisible(banner));
    EXPECT_FLOAT_EQ(530.0f, Center(banner).y);
    EXPECT_FALSE(Banner(banner).view().IsHidden());

    DestroyBanner(banner);
    // Destroying must also take the view out of its parent, or the engine view would keep a
    // subview whose banner is gone.
    EXPECT_TRUE(engineView.GetSubviews().empty());
}

// At 1024 points across the banner is 66 high instead of 50, so at the bottom its centre lies 33
// above the edge, at 735.
TEST_F(AdvertisingTest, AWideParentGetsTheTallerBanner)
{
    UIView wide(CGRect{0.0f, 0.0f, 1024.0f, 768.0f});
    SetEngineView(&wide);
    const intptr_t banner = CreateBanner(0, 1);
    ShowBanner(banner, true);
    EXPECT_FLOAT_EQ(768.0f - 33.0f, Center(banner).y);
    EXPECT_FLOAT_EQ(1024.0f, Banner(banner).view().GetFrame().width);
    // The wide view is local to this test. The banner has to leave it and the fixture's view has
    // to be set again before it goes out of scope, because TearDown runs after that.
    DestroyBanner(banner);
    SetEngineView(&engineView);
}

// Runs for both types, since moving ignores the layout rules that otherwise tell them apart.
TEST_F(AdvertisingTest, MovingABannerCentresItAndPutsItsTopEdgeAtTheFraction)
{
    for (int type = 0; type <= 1; ++type)
    {
        const intptr_t banner = CreateBanner(type, 1);
        ShowBanner(banner, true);
        // The 0.9 is there to be ignored: used as a fraction it would put the ad far to the right,
        // yet the centre stays at 160.
        MoveBanner(banner, 0.9f, 0.0f);
        // Layout -1 marks a place given by the script, so that later layouts keep the fraction
        // instead of going back to code 1, the bottom.
        EXPECT_EQ(-1, Banner(banner).layout());
        const CGRect frame = Banner(banner).view().GetFrame();
        EXPECT_FLOAT_EQ(160.0f, frame.x + frame.width * 0.5f) << "x is not used: centred; type " << type;
        EXPECT_FLOAT_EQ(0.0f, frame.y) << type;

        // Half of 480 puts the top edge, not the centre, at 240.
        MoveBanner(banner, 0.0f, 0.5f);
        float x = 0.0f, y = 0.0f;
        GetBannerPosition(banner, x, y);
        EXPECT_FLOAT_EQ(0.5f, y) << type;

        // The script's place holds across hiding and showing again.
        ShowBanner(banner, false);
        // Hiding still moves the ad out of sight, to a top edge at 505 for the banner and 605 for
        // the rectangle, without losing the stored fraction.
        EXPECT_GT(Banner(banner).view().GetFrame().y, 480.0f);
        ShowBanner(banner, true);
        GetBannerPosition(banner, x, y);
        EXPECT_FLOAT_EQ(0.5f, y) << type;
        DestroyBanner(banner);
    }
}

TEST_F(AdvertisingTest, AFailedLoadIsPrintedAndMovesAShownBannerOutOfSight)
{
    CapturedConsole console;
    const intptr_t banner = CreateBanner(1, 10);
    ShowBanner(banner, true);
    // An ad arrives first, so that the loaded flag is set and the failure has something to clear.
    Banner(banner).view().DeliverAd();
    Banner(banner).view().FailToReceiveAd("no ads to show");
    EXPECT_TRUE(console.Contains("ADBannerView error: no ads to show\n")) << console.Text();
    EXPECT_FALSE(IsBannerVisible(banner));
    EXPECT_FALSE(IsBannerLoaded(banner));
    // The same parking rule as for a hidden banner: 480 + 250 = 730.
    EXPECT_FLOAT_EQ(480.0f + 250.0f, Center(banner).y);
    DestroyBanner(banner);
}

// One banner is shown and one is not, because the end of a rotation has to treat them differently
// although its start hides both.
TEST_F(AdvertisingTest, ARotationHidesTheBannerAndShowsItAgainOnlyWhenItWasShown)
{
    const intptr_t shown = CreateBanner(0, 1);
    const intptr_t waiting = CreateBanner(0, 0);
    ShowBanner(shown, true);
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // Uses the view's hidden flag, unlike ShowBanner(false), so that no banner is seen at its old
    // place while the parent changes shape.
    center.PostNotification(kOrvixInterfaceWillChangeOrientation, nullptr);
    EXPECT_TRUE(Banner(shown).view().IsHidden());
    EXPECT_TRUE(Banner(waiting).view().IsHidden());

    // The parent took its new shape before the rotation ends.
    engineView.SetFrame(CGRect{0.0f, 0.0f, 480.0f, 320.0f});
    // Posted after the frame has changed, since the layout is worked out from the parent's size at
    // this moment. The shown banner's centre becomes 320 - 25 = 295 and its width 480.
    center.PostNotification(kOrvixInterfaceDidChangeOrientation, nullptr);
    EXPECT_FALSE(Banner(shown).view().IsHidden());
    EXPECT_TRUE(Banner(waiting).view().IsHidden());
    EXPECT_FLOAT_EQ(320.0f - 25.0f, Center(shown).y) << "laid out for the new shape";
    EXPECT_FLOAT_EQ(480.0f, Banner(shown).view().GetFrame().width);

    // Showing unhides a banner that waited through a rotation.
    ShowBanner(waiting, true);
    EXPECT_FALSE(Banner(waiting).view().IsHidden());

    // A destroyed banner no longer hears rotations.
    DestroyBanner(shown);
    DestroyBanner(waiting);
    // There is nothing to compare here: the two notifications are posted to show that they no
    // longer reach the destroyed banners.
    center.PostNotification(kOrvixInterfaceWillChangeOrientation, nullptr);
    center.PostNotification(kOrvixInterfaceDidChangeOrientation, nullptr);
}

// The number belongs to no banner or interstitial, so each call has to recognise its handles
// before using them as addresses.
TEST_F(AdvertisingTest, UnknownHandlesAreIgnored)
{
    const intptr_t unknown = 12345;
    ShowBanner(unknown, true);
    MoveBanner(unknown, 0.5f, 0.5f);
    LayoutBanner(unknown, 1);
    DestroyBanner(unknown);
    // Starting from 1 shows that the call writes zeros for an unknown handle and does not just
    // leave the arguments alone.
    float x = 1.0f, y = 1.0f;
    GetBannerPosition(unknown, x, y);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(0.0f, y);
    EXPECT_FALSE(IsBannerLoaded(unknown));
    EXPECT_FALSE(IsBannerVisible(unknown));
    ShowInterstitial(unknown);
    ReloadInterstitial(unknown);
    DestroyInterstitial(unknown);
    EXPECT_FALSE(IsInterstitialLoaded(unknown));
}

TEST_F(AdvertisingTest, WithoutAnEngineViewNoBannerIsMade)
{
    CapturedConsole console;
    SetEngineView(nullptr);
    // A handle of 0 means that no banner was made; the reason goes to the console.
    EXPECT_EQ(0, CreateBanner(0, 0));
    EXPECT_TRUE(console.Contains("no engine view")) << console.Text();
}

// Destroying from another thread leaves the view in place, and the work waits for a banner call on
// the main thread.
TEST_F(AdvertisingTest, ABannerDestroyedOnAnotherThreadIsReleasedByTheNextMainThreadCall)
{
    const intptr_t banner = CreateBanner(0, 0);
    std::thread finalizer([banner] { DestroyBanner(banner); });
    // Joining first makes the order certain: the request has been made in full before the main
    // thread looks at the subviews.
    finalizer.join();
    ASSERT_EQ(1u, engineView.GetSubviews().size()) << "views are released on the main thread only";
    // This query does two things: it releases the waiting banner and then answers false for a
    // handle that is now unknown.
    EXPECT_FALSE(IsBannerVisible(banner));
    EXPECT_TRUE(engineView.GetSubviews().empty());
}

TEST_F(AdvertisingTest, ThePlayerAsksTheShellThroughTheInstalledServices)
{
    InstallShellAdvertisingServices();
    AdvertisingServices& services = GetAdvertisingServices();
    EXPECT_TRUE(services.IsBannerTypeAvailable(1));
    const intptr_t banner = services.CreateBanner(1, 5);
    ASSERT_NE(0, banner);
    services.ShowBanner(banner, true);
    EXPECT_TRUE(services.IsBannerVisible(banner));
    // The banner is left alive on purpose, so that uninstalling has something to release.
    UninstallShellAdvertisingServices();
    EXPECT_TRUE(engineView.GetSubviews().empty()) << "the controller's end releases what scripts left";
    // The services are asked for again because the reference above was taken while the shell's
    // were installed. Type 1 was available then and is not with the default.
    EXPECT_FALSE(GetAdvertisingServices().IsBannerTypeAvailable(1)) << "the default again";
}

// --- Interstitials ---------------------------------------------------------------------------

// Stands in for the root controller: its view going away and coming back is
// what the interstitial listens for.
class GameController : public UIViewController
{
public:
    // Passes itself as the sender, so a listener can tell this controller's view from another's.
    // Together with viewWillAppear it marks the time during which the game is covered.
    void viewDidDisappear() override
    {
        NSNotificationCenter::DefaultCenter().PostNotification(kOrvixViewDidDisappear, this);
    }
    void viewWillAppear() override
    {
        NSNotificationCenter::DefaultCenter().PostNotification(kOrvixViewWillAppear, this);
    }
};

TEST_F(AdvertisingTest, OnAPhoneThereIsNoInterstitialAndItsNullIsAccepted)
{
    // The model is read once per process, so this test and the one for the pad each need a process
    // of their own.
    setenv("ORVIX_DEVICE_MODEL", "iPhone5,2", 1);
    CapturedConsole console;
    EXPECT_FALSE(IsInterstitialAvailable());
    EXPECT_EQ(0, CreateInterstitial(true));
    EXPECT_TRUE(console.Contains("ADInterstitialAd is not available.\n")) << console.Text();
    // CreateInterstitial gives 0 on a phone, and a script may pass that on unchecked; the calls
    // have to accept it.
    ShowInterstitial(0);
    ReloadInterstitial(0);
    DestroyInterstitial(0);
    EXPECT_FALSE(IsInterstitialLoaded(0));
    EXPECT_EQ(0, GetInterstitialPresentationState());
}

TEST_F(AdvertisingTest, OnAPadAnInterstitialIsMade)
{
    setenv("ORVIX_DEVICE_MODEL", "iPad4,7", 1);
    EXPECT_TRUE(IsInterstitialAvailable());
    const intptr_t ad = CreateInterstitial(false);
    ASSERT_NE(0, ad);
    EXPECT_FALSE(IsInterstitialLoaded(ad));
    // The handle is the interstitial object's address, and view() is the ad that it holds at
    // present.
    reinterpret_cast<OrvixInterstitialAd*>(ad)->view()->DeliverAd();
    EXPECT_TRUE(IsInterstitialLoaded(ad));
    DestroyInterstitial(ad);
}

TEST_F(AdvertisingTest, WithoutAutoReloadAFinishedInterstitialIsDroppedUntilReloaded)
{
    GameController game;
    // The controller is declared before the ad and so outlives it, as the ad keeps working with
    // the controller it was given.
    OrvixInterstitialAd ad(&game, false);
    ad.view()->DeliverAd();
    ad.show();
    // Closing the ad uses it up. Without auto reload none takes its place, so view() is null and
    // the next show does nothing.
    ad.view()->FinishAction();
    EXPECT_EQ(nullptr, ad.view());
    ad.show();
    EXPECT_EQ(0, GetInterstitialPresentationState()) << "nothing to show";
    // A reload makes a new ad that starts unloaded; it cannot be shown before it is delivered.
    ad.reloadAD();
    ASSERT_NE(nullptr, ad.view());
    EXPECT_FALSE(ad.view()->isLoaded());

    // An unloaded ad also ends this way.
    ad.view()->DeliverAd();
    ad.view()->Unload();
    EXPECT_EQ(nullptr, ad.view());
}

TEST_F(AdvertisingTest, AFailedInterstitialIsPrintedAndReloaded)
{
    CapturedConsole console;
    GameController game;
    OrvixInterstitialAd ad(&game, false);
    // This pointer is good only until the failure, which drops the ad and puts another in its
    // place. That happens even though auto reload is off here.
    ADInterstitialAd* first = ad.view();
    first->FailToLoad("no fill");
    EXPECT_TRUE(console.Contains("ADInterstitialAd error: no fill\n")) << console.Text();
    ASSERT_NE(nullptr, ad.view());
    EXPECT_EQ(1u, ADInterstitialAd::LiveAds().size()) << "the failed one was dropped";
}

TEST_F(AdvertisingTest, ShowingAnInterstitialThatIsNotLoadedLeavesTheGameRunning)
{
    GameController game;
    OrvixInterstitialAd ad(&game, true);
    // No ad was delivered, so the request is dropped and not remembered for later; the part below
    // depends on that.
    ad.show();
    EXPECT_EQ(0, GetInterstitialPresentationState());
    EXPECT_EQ(nullptr, game.GetPresentedViewController());

    // Another controller covering the game later is not the ad's: no pause.
    GameController other;
    // Covering the game makes it post the same notification as a shown ad would. The state stays 0
    // because the ad had not been presented.
    ASSERT_TRUE(game.PresentViewController(&other, false));
    EXPECT_EQ(0, GetInterstitialPresentationState());
    // Dismissed before the end of the test, since the covering controller is destroyed before the
    // game that presents it.
    game.DismissViewController(false);
}


// --- On built data: the shell's engine view and root controller, a running player ------------

class ShellAdvertisingTest : public ::testing::Test
{
protected:
    // The model is read once per process, during start-up.
    static void OnAPad() { setenv("ORVIX_DEVICE_MODEL", "iPad4,7", 1); }
    // Goes through the services and not the shell's functions, so the shell must have been started
    // first.
    static intptr_t MakeInterstitial(bool autoReload) { return GetAdvertisingServices().CreateInterstitial(autoReload); }
    // Ask again after a close or a reload: the handle stays the same but the ad behind it changes.
    static ADInterstitialAd* Ad(intptr_t handle) { return reinterpret_cast<OrvixInterstitialAd*>(handle)->view(); }
};

TEST_F(ShellAdvertisingTest, LoadsAndClicksReachScriptsAndAnActionInsideTheAppPausesThePlayer)
{
    ASSERT_TRUE(ShellTest::PrepareShellData());
    ShellTest::ShellRun run;
    ASSERT_TRUE(run.Start());
    // Declared after the run, so the recorder is gone before the shell is taken down.
    RecordingAdEvents events;
    AdvertisingServices& services = GetAdvertisingServices();
    ASSERT_TRUE(services.IsBannerTypeAvailable(0)) << "the controller installed the shell's ads";
    const intptr_t banner = services.CreateBanner(0, 0);
    ASSERT_NE(0, banner);
    ADBannerView& view = reinterpret_cast<OrvixADBanner*>(banner)->view();
    EXPECT_EQ(GetEngineView(), view.GetSuperview());
    EXPECT_FALSE(services.IsBannerLoaded(banner));
    EXPECT_FALSE(view.BeginAction(false)) << "nothing to act on before an ad arrived";

    view.DeliverAd();
    EXPECT_TRUE(services.IsBannerLoaded(banner));
    EXPECT_EQ("banner loaded ", events.Take());

    // The argument says whether the action leaves the application. False means that it covers the
    // game inside the application, so the player is paused until FinishAction.
    EXPECT_TRUE(view.BeginAction(false));
    EXPECT_TRUE(PlayerIsPaused());
    EXPECT_EQ("", events.Take()) << "clicked only when the action finished";
    // Ends the pause and queues the click; the script hears of it at the next delivery.
    view.FinishAction();
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ("clicked ", events.Take());

    EXPECT_TRUE(view.BeginAction(true));
    EXPECT_FALSE(PlayerIsPaused()) << "an action leaving the application does not pause";
    services.DestroyBanner(banner);
}

TEST_F(ShellAdvertisingTest, AShownInterstitialPausesThePlayerWhileItCoversTheGame)
{
    // Has to come before the start, because the model is read during start-up and a phone would
    // get no interstitial.
    OnAPad();
    ASSERT_TRUE(ShellTest::PrepareShellData());
    ShellTest::ShellRun run;
    ASSERT_TRUE(run.Start());
    RecordingAdEvents events;
    const intptr_t ad = MakeInterstitial(true);
    ASSERT_NE(0, ad);
    ADInterstitialAd* first = Ad(ad);
    first->DeliverAd();
    EXPECT_TRUE(GetAdvertisingServices().IsInterstitialLoaded(ad));
    EXPECT_EQ("interstitial loaded ", events.Take());

    GetAdvertisingServices().ShowInterstitial(ad);
    // The state is 2 while the ad covers the game and 0 when nothing is presented.
    EXPECT_EQ(2, GetInterstitialPresentationState());
    EXPECT_TRUE(PlayerIsPaused());
    EXPECT_EQ(first->GetPresenter(), run.controller.GetRootViewController());
    EXPECT_NE(nullptr, run.controller.GetRootViewController()->GetPresentedViewController());

    // The user closes it: the game comes back, and with auto reload a new ad is asked for.
    first->FinishAction();
    EXPECT_EQ(nullptr, run.controller.GetRootViewController()->GetPresentedViewController());
    EXPECT_EQ(0, GetInterstitialPresentationState());
    EXPECT_FALSE(PlayerIsPaused());
    // Fetched anew because the first ad was used up. Its replacement is there but not yet loaded.
    ASSERT_NE(nullptr, Ad(ad));
    EXPECT_FALSE(GetAdvertisingServices().IsInterstitialLoaded(ad));
    GetAdvertisingServices().DestroyInterstitial(ad);
}

TEST_F(ShellAdvertisingTest, DestroyingACoveringInterstitialGivesTheGameBack)
{
    OnAPad();
    ASSERT_TRUE(ShellTest::PrepareShellData());
    ShellTest::ShellRun run;
    ASSERT_TRUE(run.Start());
    const intptr_t ad = MakeInterstitial(false);
    ASSERT_NE(0, ad);
    Ad(ad)->DeliverAd();
    GetAdvertisingServices().ShowInterstitial(ad);
    ASSERT_TRUE(PlayerIsPaused());
    // Destroyed while it still covers the game, so no close by the user will follow. The
    // destruction itself has to dismiss the ad and end the pause, or the player would stay paused.
    GetAdvertisingServices().DestroyInterstitial(ad);
    EXPECT_EQ(nullptr, run.controller.GetRootViewController()->GetPresentedViewController());
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(0, GetInterstitialPresentationState());
}
}
