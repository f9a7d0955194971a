// The screen state between scripts' requests and the engine view's surface:
// requested resolutions take the shape of the orientation, orientations that
// contradict the surface are corrected, and automatic rotation persists.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Common/ClassesReady.h"

namespace screen_manager_tests
{
// Requests made on a screen manager are checked against what the surface allows and what is
// finally applied. For the iPhone manager, UpdateScreenSizeAndOrientation feeds in a surface size
// and a reported orientation, returns the one in force and makes a requested size visible through
// GetWidth and GetHeight. Orientations 1 and 2 are portrait, 3 and 4 landscape, and 5 asks for
// automatic rotation. That state belongs to the process, so most tests first set a surface of
// their own. The base manager instead holds a request until ApplyPendingResolution passes it to
// SetResolutionImmediate, which RecordingScreen records.
TEST(ScreenManagerIPhone, ARequestedResolutionTakesTheShapeOfTheOrientation)
{
    ScreenManagerIPhone screen;
    EXPECT_EQ(1, UpdateScreenSizeAndOrientation(640, 1136, 1));
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(1136, screen.GetHeight());

    // A landscape size requested while the screen is portrait: its sides are swapped to 768 by
    // 1024 to match orientation 1.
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

// A script's request past the device's largest surface is scaled down to it
// with its shape kept; what fits, and sides of 0 or less, stay as asked.
TEST(ScreenManagerIPhone, ARequestLargerThanTheDeviceCanRenderIsScaledToIt)
{
    // The longer side is brought to the limit and the other follows: 50000 * 2048 / 100000 = 1024.
    // For 3000 by 1 the short side would come to less than 1 but stays at 1. 2147483647 * 2048
    // does not fit in an int, so that case covers the end of the range. With -5 by 100000 only the
    // positive side is limited.
    const struct
    {
        int width, height, wantWidth, wantHeight;
    } cases[] = {
        {100000, 50000, 2048, 1024}, {2147483647, 2147483647, 2048, 2048}, {4096, 0, 2048, 0},
        {3000, 1, 2048, 1},          {2048, 1536, 2048, 1536},             {-5, 100000, -5, 2048},
    };
    GpuCapabilities& caps = GetGraphicsCaps();
    // The capabilities are shared by the process, so the limit is saved here and put back at the
    // end.
    const int savedLimit = caps.maxRenderTextureSize;
    caps.maxRenderTextureSize = 2048;
    ScreenManagerIPhone screen;
    // Orientation 0 gives the requests no shape to follow, so the last case comes back taller than
    // wide although the surface is landscape.
    UpdateScreenSizeAndOrientation(1136, 640, 0);
    for (const auto& c : cases)
    {
        screen.RequestResolution(c.width, c.height, true, 60);
        int width = 0, height = 0;
        // Reads the stored request directly, so no surface update is needed between the request
        // and the check.
        screen.GetRequestedResolution(width, height);
        EXPECT_EQ(c.wantWidth, width) << c.width << "x" << c.height;
        EXPECT_EQ(c.wantHeight, height) << c.width << "x" << c.height;
    }
    caps.maxRenderTextureSize = savedLimit;
}

TEST(ScreenManagerIPhone, OrientationsThatContradictTheSurfaceAreCorrected)
{
    // A landscape surface turns 1 into 3 and 2 into 4, while a portrait surface turns 3 into 2 and
    // 4 into 1. The two mappings are not inverses: 1 corrected to 3 and then corrected back would
    // end as 2. A square surface contradicts nothing, and 0 passes through unchanged.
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
    // A request for one fixed orientation lasts only until the next surface update, which puts the
    // orientation shown in its place.
    screen.RequestOrientation(2);
    EXPECT_EQ(2, GetRequestedOrientation());
    EXPECT_FALSE(IsAutorotationRequested());
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    EXPECT_EQ(1, GetRequestedOrientation()) << "overwritten by the orientation shown";

    screen.RequestOrientation(5);
    EXPECT_TRUE(IsAutorotationRequested());
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_TRUE(IsAutorotationRequested());
    // Under automatic rotation this gives the orientation in force and not the 5 that was asked
    // for, so only IsAutorotationRequested tells whether rotation is automatic.
    EXPECT_EQ(3, GetRequestedOrientation()) << "the current orientation under automatic rotation";

    // A request made under automatic rotation takes the current shape.
    screen.RequestResolution(600, 800, false, -1);
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    // The request was 600 by 800, and landscape orientation 3 swaps its sides.
    EXPECT_EQ(800, screen.GetWidth());
    EXPECT_EQ(600, screen.GetHeight());
}

TEST(ScreenManagerIPhone, TheSurfaceSizeSetAfterARebuildAndTheSleepTimeout)
{
    ScreenManagerIPhone screen;
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    // Sets the reported size at once, without passing through a surface update or an orientation.
    SetScreenSize(320, 568);
    EXPECT_EQ(320, screen.GetWidth());
    EXPECT_EQ(568, screen.GetHeight());
    EXPECT_EQ(60, screen.GetRefreshRate());

    EXPECT_EQ(15, screen.GetScreenTimeout());
    // A timeout of -1 is kept as given, but 30 reads back as the initial 15, so the getter does
    // not simply return the last value set.
    screen.SetScreenTimeout(-1);
    EXPECT_EQ(-1, screen.GetScreenTimeout());
    screen.SetScreenTimeout(30);
    EXPECT_EQ(15, screen.GetScreenTimeout());
}
}

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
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
    // A reference to the live settings: each case overwrites them and then has
    // ConfigureScreenOrientations read them again.
    PlayerSettings& settings = GetPlayerSettings();
    // The columns put right before left, while in the mask left is 4 and right is 8, so the first
    // row allows portrait and left, 1 | 4 = 5. The default setting is not the requested
    // orientation minus one throughout: 0 gives 1, 1 gives 2 and 3 gives 3, but 2 gives 4.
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
    // Setting 4 asks for automatic rotation and not for one fixed orientation.
    settings.defaultScreenOrientation = 4;
    ConfigureScreenOrientations();
    EXPECT_TRUE(IsAutorotationRequested());
}
}

namespace screen_manager_base_tests
{
// The base screen manager with the immediate change it was asked for recorded.
class RecordingScreen : public ScreenManager
{
public:
    // Adds one row of width, height, full-screen flag and refresh rate for each call. Returning
    // true tells the manager that the change was made.
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        applied.push_back({width, height, fullScreen ? 1 : 0, refreshRate});
        return true;
    }
    // Reports the manager's own size with a rate of 75, so a 75 in a recorded row shows that the
    // rate was taken from the current screen.
    ScreenResolution GetCurrentResolution() override { return ScreenResolution{GetWidth(), GetHeight(), 75}; }
    bool GetShowCursor() override { return shown; }
    // Only records the call. The shown and locked fields keep the values a test gave them, so the
    // getters do not follow the setters.
    void SetShowCursor(bool show) override { shownCalls.push_back(show); }
    int GetLockCursor() override { return locked; }
    void SetLockCursor(int state) override { lockCalls.push_back(state); }

    std::vector<std::vector<int> > applied;
    std::vector<bool> shownCalls;
    std::vector<int> lockCalls;
    bool shown = false;
    int locked = 0;
};

// What the engine asks of its screen services is answered by the manager's
// own cursor and full-screen operations.
TEST(ScreenManagerBase, TheEnginesCursorAndFullScreenCallsReachTheManagersOwn)
{
    RecordingScreen screen;
    // The calls go through the interface, whose names differ from the manager's own:
    // GetCursorVisible has to arrive at GetShowCursor, and SetCursorLockState at SetLockCursor.
    ScreenServices& services = screen;
    screen.locked = 1;
    EXPECT_FALSE(services.GetCursorVisible());
    EXPECT_EQ(1, services.GetCursorLockState());
    services.SetCursorVisible(true);
    services.SetCursorLockState(2);
    EXPECT_EQ((std::vector<bool>{true}), screen.shownCalls);
    EXPECT_EQ((std::vector<int>{2}), screen.lockCalls);

    EXPECT_FALSE(services.IsFullscreen()) << "the full-screen flag starts off";
    services.RequestSetFullscreen(true);
    EXPECT_EQ(1, services.GetRequestedFullscreen());
    services.RequestSetFullscreen(false);
    EXPECT_EQ(0, services.GetRequestedFullscreen());
}

// One manager serves every engine run of the process: the engine's start and
// shutdown drop what the run before asked and left.
TEST(ScreenManagerBase, EachEngineStartAndShutdownLeaveTheManagerAsConstructed)
{
    // Pointers to the two member functions, so that one loop body checks shutdown and start alike.
    void (ScreenServices::*const lifecycle[])() = {&ScreenServices::DestroyScreenManager,
                                                   &ScreenServices::CreateScreenManager};
    RecordingScreen screen;
    ScreenServices& services = screen;
    for (auto step : lifecycle)
    {
        // Everything is moved away from its initial value again on each pass, so each of the two
        // steps has to do the whole reset by itself. Switching off orientation 4, for example,
        // takes the mask from 15 to 11.
        screen.SetIsFocused(true);
        screen.SetAllowCursorLock(false);
        screen.RequestFullScreen(1);
        screen.SetIsOrientationEnabled(4, false);
        screen.RequestOrientation(3);
        screen.SetScreenOrientation(2);
        screen.SetScreenSize(800.0f, 600.0f);
        (services.*step)();
        EXPECT_FALSE(screen.IsFocused());
        EXPECT_TRUE(screen.GetAllowCursorLock());
        // -1 stands for no request. It has to differ from 0, which is a request for windowed mode.
        EXPECT_EQ(-1, screen.GetRequestedFullscreen());
        EXPECT_EQ(15, screen.GetIsOrientationEnabled());
        EXPECT_EQ(1, screen.GetScreenOrientation());
        EXPECT_EQ(0, screen.GetWidth());
        // The recorder's rows are not part of the reset, so the check compares counts instead of
        // expecting an empty list.
        const size_t appliedBefore = screen.applied.size();
        EXPECT_FALSE(screen.ApplyPendingResolution()) << "nothing pending";
        EXPECT_EQ(appliedBefore, screen.applied.size());
    }
    // The manager is still the derived one.
    services.SetCursorVisible(false);
    EXPECT_FALSE(screen.shownCalls.back());
}

TEST(ScreenManagerBase, AFullScreenRequestAloneTakesTheRestFromTheCurrentScreenOnce)
{
    RecordingScreen screen;
    screen.SetScreenSize(1024.0f, 768.0f);
    // Setting the screen size reports a fact and is not a request, so there is nothing to apply.
    EXPECT_FALSE(screen.ApplyPendingResolution()) << "nothing pending";
    screen.RequestFullScreen(1);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    ASSERT_EQ(1u, screen.applied.size());
    // Only the full-screen flag was requested. The size comes from the current 1024 by 768 and the
    // rate from the recorder's 75.
    EXPECT_EQ((std::vector<int>{1024, 768, 1, 75}), screen.applied[0]);
    // Applying uses the request up, so a second call finds nothing and adds no row.
    EXPECT_FALSE(screen.ApplyPendingResolution());
    EXPECT_EQ(1u, screen.applied.size());
}

TEST(ScreenManagerBase, PendingFullScreenValuesOtherThanOneMeanWindowed)
{
    // Both values count as pending requests, since they differ from -1, but only 1 turns into full
    // screen.
    for (int value : {0, 2})
    {
        RecordingScreen screen;
        screen.SetScreenSize(640.0f, 480.0f);
        screen.RequestFullScreen(value);
        EXPECT_TRUE(screen.ApplyPendingResolution());
        ASSERT_EQ(1u, screen.applied.size());
        // Index 2 of a recorded row is the full-screen flag.
        EXPECT_EQ(0, screen.applied[0][2]) << value;
    }
    RecordingScreen screen;
    // A full request carries its own size and rate: it is applied with 30 and not the current 75,
    // although no screen size was ever set.
    screen.RequestResolution(320, 200, true, 30);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ((std::vector<int>{320, 200, 1, 30}), screen.applied[0]);
}

TEST(ScreenManagerBase, TheScreenSizeRoundsToTheNearestPixel)
{
    ScreenManager screen;
    // One value on each side of the half: 1023.6 goes up to 1024 and 767.4 goes down to 767.
    screen.SetScreenSize(1023.6f, 767.4f);
    EXPECT_EQ(1024, screen.GetWidth());
    EXPECT_EQ(767, screen.GetHeight());
    EXPECT_EQ(1024, screen.GetCurrentResolution().width);
    EXPECT_EQ(0, screen.GetCurrentResolution().refreshRate);
    // The base class refuses an immediate change and reports a rate of 0, so a derived manager has
    // to override both to provide them.
    EXPECT_FALSE(screen.SetResolutionImmediate(1, 1, false, 60));
    EXPECT_FALSE(screen.IsStereoscopic());
}

TEST(ScreenManagerBase, FocusReappliesTheCursorAndDisallowingTheLockUnlocks)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.IsFocused());
    screen.shown = true;
    // Gaining focus reads the wanted visibility from GetShowCursor and passes it to SetShowCursor,
    // which gives exactly one recorded call.
    screen.SetIsFocused(true);
    EXPECT_TRUE(screen.IsFocused());
    EXPECT_EQ((std::vector<bool>{true}), screen.shownCalls);

    EXPECT_TRUE(screen.GetAllowCursorLock());
    screen.SetAllowCursorLock(true);
    EXPECT_TRUE(screen.lockCalls.empty());
    // Withdrawing permission sends unlock state 0 even though the cursor was not locked. Granting
    // it, as above, sends nothing.
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ((std::vector<int>{0}), screen.lockCalls);
}

TEST(ScreenManagerBase, TheIPhoneScreenAppliesAtSixtyHertzAndKeepsItsOrientation)
{
    ScreenManagerIPhone screen;
    EXPECT_EQ(1, UpdateScreenSizeAndOrientation(640, 1136, 1));
    EXPECT_EQ(60, screen.GetCurrentResolution().refreshRate);
    // Unlike the base class, the iPhone manager accepts an immediate change.
    EXPECT_TRUE(screen.SetResolutionImmediate(10, 10, true, 60));
    // Ignored here: the orientation in force comes from the surface update, so it stays 1.
    screen.SetScreenOrientation(3);
    EXPECT_EQ(1, screen.GetScreenOrientation());
}

TEST(ScreenManagerBase, TheLowerResBlitTextureIsMadeOnceAndFollowsTheScreenSize)
{
    // The blit texture is an engine object, so its class has to be registered before the manager
    // can create one.
    EnsureClassesAndMessagesReady();
    ScreenManager screen;
    screen.SetScreenSize(320.0f, 240.0f);
    LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(61, texture->GetHideFlags());
    EXPECT_NE(0, texture->GetInstanceID());
    EXPECT_EQ(320, texture->GetDataWidth());
    EXPECT_EQ(240, texture->GetDataHeight());

    screen.SetScreenSize(640.0f, 480.0f);
    // The size follows on the next request for the texture: the same object is returned, resized
    // from 320 by 240 to 640 by 480.
    EXPECT_EQ(texture, screen.GetLowerResBlitTexture()) << "made on first use only";
    EXPECT_EQ(640, texture->GetDataWidth());
    EXPECT_EQ(480, texture->GetDataHeight());
    // The ID is read before the object is destroyed, since the pointer must not be used
    // afterwards.
    const int firstID = texture->GetInstanceID();
    DestroyObjectWithChecks(texture);

    // Destroyed (as a shutdown destroys every object): the next call makes another, never the stale one.
    LowerResBlitTexture* again = screen.GetLowerResBlitTexture();
    ASSERT_NE(nullptr, again);
    // Compares IDs and not addresses, because a new object may be given the memory of the
    // destroyed one.
    EXPECT_NE(firstID, again->GetInstanceID());
    // The ID leads back to this same object, so the texture returned is a live, registered one.
    EXPECT_EQ(again, Object::IDToPointer(again->GetInstanceID()));
    EXPECT_EQ(640, again->GetDataWidth());
    DestroyObjectWithChecks(again);
}

TEST(ScreenManagerBase, TheIPhoneScreensBlitTextureHasTheRequestedRenderingSize)
{
    EnsureClassesAndMessagesReady();
    ScreenManagerIPhone screen;
    screen.RequestResolution(480, 320, true, 60);
    EXPECT_EQ(3, UpdateScreenSizeAndOrientation(1136, 640, 3));
    LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
    ASSERT_NE(nullptr, texture);
    // The texture takes the requested 480 by 320 and not the surface's 1136 by 640. The request is
    // already landscape, so orientation 3 does not swap its sides.
    EXPECT_EQ(480, texture->GetDataWidth());
    EXPECT_EQ(320, texture->GetDataHeight());
    DestroyObjectWithChecks(texture);
    screen.RequestResolution(0, 0, false, 60); // the screen state is the process's: no request left behind
}
}
