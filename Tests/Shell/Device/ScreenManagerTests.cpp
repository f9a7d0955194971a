// The screen state between scripts' requests and the engine view's surface:
// requested resolutions take the shape of the orientation, orientations that
// contradict the surface are corrected, and automatic rotation persists.
#include <gtest/gtest.h>

#include "Runtime/iOSPlatform/ScreenManagerIPhone.h"

namespace screen_manager_tests
{
TEST(ScreenManagerIPhone, ARequestedResolutionTakesTheShapeOfTheOrientation)
{
    ScreenManagerIPhone screen;
    EXPECT_EQ(1, UpdateScreenSizeAndOrientation(640, 1136, 1));
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(1136, screen.GetHeight());

    screen.RequestResolution(1024, 768, true, 60);
    EXPECT_EQ(1, GetRequestedOrientation());
    // The size reported to the engine follows the next surface update.
    EXPECT_EQ(1, UpdateScreenSizeAndOrientation(640, 1136, 1));
    EXPECT_EQ(768, screen.GetWidth());
    EXPECT_EQ(1024, screen.GetHeight());
    EXPECT_EQ(1, screen.GetRequestedFullscreen());

    // Turning to landscape turns the request back.
    EXPECT_EQ(3, UpdateScreenSizeAndOrientation(1136, 640, 3));
    EXPECT_EQ(1024, screen.GetWidth());
    EXPECT_EQ(768, screen.GetHeight());
    EXPECT_EQ(3, screen.GetScreenOrientation());
}

TEST(ScreenManagerIPhone, OrientationsThatContradictTheSurfaceAreCorrected)
{
    const struct
    {
        unsigned width, height;
        int reported, inForce;
    } cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2}, {640, 1136, 4, 1},
        {640, 1136, 1, 1}, {1136, 640, 4, 4}, {640, 640, 3, 3},  {1136, 640, 0, 0},
    };
    ScreenManagerIPhone screen;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.inForce, UpdateScreenSizeAndOrientation(c.width, c.height, c.reported))
            << c.width << "x" << c.height << " as " << c.reported;
        EXPECT_EQ(c.inForce, screen.GetScreenOrientation());
    }
}

TEST(ScreenManagerIPhone, AutomaticRotationOutlivesSurfaceUpdatesOtherRequestsDoNot)
{
    ScreenManagerIPhone screen;
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    screen.RequestOrientation(2);
    EXPECT_EQ(2, GetRequestedOrientation());
    EXPECT_FALSE(IsAutorotationRequested());
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    EXPECT_EQ(1, GetRequestedOrientation()) << "overwritten by the orientation shown";

    screen.RequestOrientation(5);
    EXPECT_TRUE(IsAutorotationRequested());
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_TRUE(IsAutorotationRequested());
    EXPECT_EQ(3, GetRequestedOrientation()) << "the current orientation under automatic rotation";

    // A request made under automatic rotation takes the current shape.
    screen.RequestResolution(600, 800, false, -1);
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(800, screen.GetWidth());
    EXPECT_EQ(600, screen.GetHeight());
}

TEST(ScreenManagerIPhone, TheSurfaceSizeSetAfterARebuildAndTheSleepTimeout)
{
    ScreenManagerIPhone screen;
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    SetScreenSize(320, 568);
    EXPECT_EQ(320, screen.GetWidth());
    EXPECT_EQ(568, screen.GetHeight());
    EXPECT_EQ(60, screen.GetRefreshRate());

    EXPECT_EQ(15, screen.GetScreenTimeout());
    screen.SetScreenTimeout(-1);
    EXPECT_EQ(-1, screen.GetScreenTimeout());
    screen.SetScreenTimeout(30);
    EXPECT_EQ(15, screen.GetScreenTimeout());
}
}

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/PlayerEntryPoints.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace screen_manager_tests
{
// The player settings' allowed orientations become the screen's
// autorotation mask (portrait 1, upside down 2, landscape left 4, right 8),
// and their default orientation the requested one.
TEST(ScreenManagerIPhone, ThePlayerSettingsConfigureTheOrientationsAtLaunch)
{
    ASSERT_TRUE(ShellTest::PrepareShellData());
    ShellTest::ShellRun run;
    ASSERT_TRUE(run.Start());
    PlayerSettings& settings = GetPlayerSettings();
    const struct
    {
        bool portrait, upsideDown, right, left;
        int setting;
        int mask;
        int requested;
    } cases[] = {{true, false, false, true, 0, 1 | 4, 1}, {false, true, true, false, 2, 2 | 8, 4},
                 {true, true, true, true, 3, 15, 3},     {false, false, true, true, 1, 4 | 8, 2}};
    for (const auto& c : cases)
    {
        settings.allowedAutorotateToPortrait = c.portrait;
        settings.allowedAutorotateToPortraitUpsideDown = c.upsideDown;
        settings.allowedAutorotateToLandscapeRight = c.right;
        settings.allowedAutorotateToLandscapeLeft = c.left;
        settings.defaultScreenOrientation = c.setting;
        ConfigureScreenOrientations();
        EXPECT_EQ(c.mask, GetScreenServices().GetIsOrientationEnabled()) << c.setting;
        EXPECT_EQ(c.requested, GetRequestedOrientation()) << c.setting;
        EXPECT_FALSE(IsAutorotationRequested()) << c.setting;
    }
    settings.defaultScreenOrientation = 4;
    ConfigureScreenOrientations();
    EXPECT_TRUE(IsAutorotationRequested());
}
}
