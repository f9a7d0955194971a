// Orientation arithmetic, the launch image's name and the activity indicator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/iOSPlatform/Display/ViewControllerListener.h"
#include "Tests/Shell/BundleFolderFixture.h"
#include "Tests/Common/CapturedConsole.h"

namespace orientation_and_splash_tests
{
// Builds a pure rotation from its cosine a and sine b, with no translation: (1, 0) is no turn, (0,
// 1) a quarter turn, (0, -1) the quarter turn the other way and (-1, 0) a half turn.
CGAffineTransform Turn(float a, float b)
{
    CGAffineTransform transform = {a, b, -b, a, 0.0f, 0.0f};
    return transform;
}

TEST(OrientationAfterTransform, TurnsTheCodeByTheTransformsAngle)
{
    struct Case
    {
        float a, b;
        int from, to;
    };
    // Each row is cosine, sine, start code and expected code. A quarter turn by (0, 1) walks the
    // cycle 1, 3, 2, 4 and back to 1, and (0, -1) walks it backwards. The last row has a tiny
    // negative sine, so its angle comes out near -180 instead of 180 degrees and must still count
    // as a half turn.
    const Case cases[] = {
        {1, 0, 3, 3},  {0, 1, 1, 3},  {0, 1, 2, 4},  {0, 1, 3, 2},  {0, 1, 4, 1},  {0, -1, 1, 4},
        {0, -1, 2, 3}, {0, -1, 3, 1}, {0, -1, 4, 2}, {-1, 0, 1, 2}, {-1, 0, 3, 4}, {-1, -0.0001f, 4, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.to, OrientationAfterTransform(c.from, Turn(c.a, c.b))) << c.from << " by (" << c.a << ", " << c.b << ")";
}

TEST(OrientationAfterTransform, AnAutorotationCodeStaysAndTheAngleIsPrinted)
{
    CapturedConsole console;
    // Code 5 is not one of the four fixed orientations, so it comes back unchanged even for a
    // quarter turn, and the angle is printed in whole degrees.
    EXPECT_EQ(5, OrientationAfterTransform(5, Turn(0, 1)));
    EXPECT_TRUE(console.Contains("rotation unhandled: 90\n")) << console.Text();
}

TEST(OrientationAfterTransform, TheRotationBetweenTwoCodesLandsOnTheSecond)
{
    // All sixteen pairs, including a code to itself, so the two functions must agree on the
    // direction of every turn. From 1 to 4, for instance, the transform has to be the (0, -1)
    // quarter turn of the table above.
    for (int from = 1; from <= 4; ++from)
    {
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(to, OrientationAfterTransform(from, TransformBetweenOrientations(from, to))) << from << "->" << to;
    }
}

TEST(LaunchImageName, PicksTheImageForDeviceScreenScaleAndOrientation)
{
    struct Case
    {
        const char* what;
        bool iPad;
        float w, h, scale;
        // Handed to ComputeSplashFlags as an argument of its own instead of through the device
        // description.
        bool ios80;
        const char* orientations;
        const char* storyboard;
        int orientation;
        const char* name;
    };
    const char* portrait = "UIInterfaceOrientationPortrait";
    const char* landscape = "UIInterfaceOrientationLandscapeLeft,UIInterfaceOrientationLandscapeRight";
    // The bounds keep the short side first even in the landscape rows; only the last argument says
    // how the device is held. The name's scale suffix belongs to the image, not the device: the
    // 667-point phone gets the @2x name at scale 3 too. With a storyboard from 8.0 on, even a
    // 568-point phone gets the 736h@3x name, while before 8.0 the storyboard is ignored and the
    // size decides.
    const Case cases[] = {
        {"568-point phone", false, 320, 568, 2, true, portrait, "", 1, "LaunchImage-700-568h@2x"},
        {"667-point phone", false, 375, 667, 2, true, portrait, "", 1, "LaunchImage-800-667h@2x"},
        {"667-point phone at scale 3", false, 375, 667, 3, true, portrait, "", 1, "LaunchImage-800-667h@2x"},
        {"736-point phone in landscape", false, 414, 736, 3, true, landscape, "", 3, "LaunchImage-800-Landscape-736h@3x"},
        {"iPad in landscape", true, 768, 1024, 2, true, landscape, "", 4, "LaunchImage-700-Landscape@2x~ipad"},
        {"storyboard phone", false, 320, 568, 2, true, portrait, "LaunchScreen", 1, "LaunchImage-800-Portrait-736h@3x"},
        {"storyboard before 8.0", false, 320, 568, 2, false, portrait, "LaunchScreen", 1, "LaunchImage-700-568h@2x"},
    };
    for (const Case& c : cases)
    {
        SplashDevice device;
        device.iPad = c.iPad;
        device.boundsWidth = c.w;
        device.boundsHeight = c.h;
        device.scale = c.scale;
        // Set for every row, so the row with ios80 false stands for a system from 7.0 up to 8.0.
        device.ios70orNewer = true;
        const SplashFlags flags = ComputeSplashFlags(c.orientations, c.storyboard, device, c.ios80);
        EXPECT_EQ(c.name, LaunchImageName(flags, device, c.orientation)) << c.what;
    }
}

TEST(SplashFlags, ANonRotatingSplashWithPortraitDropsLandscapeAndStoryboardsKeepOneLandscape)
{
    SplashDevice phone;
    phone.boundsWidth = 320;
    phone.boundsHeight = 568;
    // The two literals join into one list separated by spaces; the storyboard list further down
    // uses commas, and both forms must be understood.
    const char* all = "UIInterfaceOrientationPortrait UIInterfaceOrientationLandscapeRight "
                      "UIInterfaceOrientationLandscapeLeft";
    SplashFlags flags = ComputeSplashFlags(all, "", phone, true);
    EXPECT_TRUE(flags.portrait);
    EXPECT_FALSE(flags.portraitUpsideDown) << "whole names only";
    // Both landscape names are in the list, yet neither flag survives, because portrait is listed
    // too and this phone's splash does not rotate.
    EXPECT_FALSE(flags.landscapeRight);
    EXPECT_FALSE(flags.landscapeLeft);

    flags = ComputeSplashFlags("UIInterfaceOrientationLandscapeRight,UIInterfaceOrientationLandscapeLeft", "LaunchScreen",
                               phone, true);
    EXPECT_TRUE(flags.storyboard);
    EXPECT_TRUE(flags.landscapeStoryboard);
    // Without portrait in the list landscape stays, but a storyboard splash keeps a single side:
    // right wins although left is listed as well.
    EXPECT_TRUE(flags.landscapeRight);
    EXPECT_FALSE(flags.landscapeLeft);

    SplashDevice pad = phone;
    pad.iPad = true;
    // The same list as in the first step, now on an iPad: the splash rotates, so the landscape
    // flags are not dropped.
    flags = ComputeSplashFlags(all, "LaunchScreen", pad, true);
    EXPECT_TRUE(flags.rotating);
    EXPECT_FALSE(flags.storyboard) << "storyboard splashes are for phones";
    EXPECT_TRUE(flags.landscapeLeft);
}

TEST(ActivityIndicator, ShowsAtMostOneAndOnlyForAStyle)
{
    UIView parent(CGRect{0.0f, 0.0f, 200.0f, 100.0f});
    // A style of -1 means no indicator, so nothing is created.
    ShowActivityIndicator(&parent, -1);
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    ShowActivityIndicator(&parent, 0);
    ActivityIndicator* first = ActivityIndicator::Instance();
    ASSERT_NE(nullptr, first);
    // A second call while an indicator exists keeps the first one with its style: the style read
    // below is still 0, not 2.
    ShowActivityIndicator(&parent, 2);
    EXPECT_EQ(first, ActivityIndicator::Instance());
    EXPECT_EQ(1u, parent.GetSubviews().size());
    EXPECT_TRUE(first->isAnimating());
    EXPECT_EQ(0, first->style());
    // Origin plus half the size gives the centre, so the check holds for an indicator of any size:
    // 200 / 2 = 100 across and 100 / 2 = 50 down.
    EXPECT_EQ(100.0f, first->GetFrame().x + first->GetFrame().width / 2.0f) << "centred on the parent";
    EXPECT_EQ(50.0f, first->GetFrame().y + first->GetFrame().height / 2.0f);
    HideActivityIndicator();
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    EXPECT_TRUE(parent.GetSubviews().empty());
    // Hiding with no indicator shown must simply return.
    HideActivityIndicator();
}

// An iPad splash listing every orientation turns with the device: its own
// rotation handlers pick the launch image for the new orientation, and the
// turn stays the splash's (no interface-orientation notification). The
// device and the system version are read once per process: one of each per test.
class SplashRotation : public BundleFolderFixture
{
protected:
    // Also covers a helper that left early at a failed ASSERT, before its own HideSplashScreen.
    // The observers hold a reference to a counter local to that helper, so they must not stay
    // registered into another test.
    void TearDown() override
    {
        HideSplashScreen();
        NSNotificationCenter::DefaultCenter().RemoveObserver(this);
        BundleFolderFixture::TearDown();
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void ExpectTheSplashTurnsOnItsOwn(const char* systemVersion)
    {
        // Model, version and supported orientations are all in place before the splash is shown,
        // since they decide its image and its handlers.
        setenv("ORVIX_DEVICE_MODEL", "iPad4,1", 1);
        InitPlatformVersionFlags(systemVersion);
        WriteInfo("UISupportedInterfaceOrientations = UIInterfaceOrientationPortrait UIInterfaceOrientationPortraitUpsideDown "
                  "UIInterfaceOrientationLandscapeLeft UIInterfaceOrientationLandscapeRight\n");
        int notifications = 0;
        NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
        // Both notifications feed one counter, as either of them would be wrong here.
        center.AddObserver(this, kOrvixInterfaceWillChangeOrientation, [&](const NSNotification&) { ++notifications; });
        center.AddObserver(this, kOrvixInterfaceDidChangeOrientation, [&](const NSNotification&) { ++notifications; });

        UIWindow window(UIScreen::MainScreen().GetBounds());
        ShowSplashScreen(&window);
        SplashScreenController* controller = SplashScreenController::Instance();
        ASSERT_NE(nullptr, controller);
        EXPECT_EQ("LaunchImage-700-Portrait~ipad", SplashScreen::Instance()->imageName()) << systemVersion;
        ASSERT_TRUE(RotateInterfaceOrientation(*controller, 1, 3)) << systemVersion;
        EXPECT_EQ("LaunchImage-700-Landscape~ipad", SplashScreen::Instance()->imageName()) << systemVersion;
        // From landscape to upside-down portrait: code 2 shares the portrait image with code 1.
        ASSERT_TRUE(RotateInterfaceOrientation(*controller, 3, 2)) << systemVersion;
        EXPECT_EQ("LaunchImage-700-Portrait~ipad", SplashScreen::Instance()->imageName()) << systemVersion;
        EXPECT_EQ(0, notifications) << systemVersion;
        HideSplashScreen();
    }
};

// The next two tests expect the same images and the same silence; only the system version, and
// with it the handler doing the work, differs.
TEST_F(SplashRotation, FromSystem80TheSizeTransitionPicksTheLaunchImage)
{
    ExpectTheSplashTurnsOnItsOwn("8.1");
}

TEST_F(SplashRotation, BeforeSystem80TheWillRotateHandlerPicksTheLaunchImage)
{
    ExpectTheSplashTurnsOnItsOwn("7.1");
}
}
