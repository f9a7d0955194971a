// The platform turning the interface under the shell's rotation handlers,
// the status bar following the shown orientation, and the quality level's
// anti-aliasing reaching the main display's surface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/UI/OrvixView.h"
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/Display/ViewControllerListener.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace rotation_and_sampling_tests
{
using namespace ShellTest;

// B before a rebuild of the main surface, with its sample count then.
class RebuildDelegate : public RenderPluginDelegate
{
public:
    // Appends, so the text gives the number of rebuilds as well as their samples: one rebuild with
    // four samples reads B4, two would read B4B4. The parameters must not be null.
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        events += "B" + std::to_string(params->msaaSampleCount);
    }
    std::string events;
};

// Counts the interface-orientation notifications.
class OrientationNotificationCounter
{
public:
    // Both observers are registered under this object's address and capture it, so the destructor
    // removes them by the same key before the counters go.
    OrientationNotificationCounter()
    {
        NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
        center.AddObserver(this, kOrvixInterfaceWillChangeOrientation, [this](const NSNotification&) { ++will; });
        center.AddObserver(this, kOrvixInterfaceDidChangeOrientation, [this](const NSNotification&) { ++did; });
    }
    ~OrientationNotificationCounter() { NSNotificationCenter::DefaultCenter().RemoveObserver(this); }
    int will = 0;
    int did = 0;
};

// Launches with automatic rotation to every orientation; the device's
// orientation is unknown, so the wide screen shows landscape right (3).
bool StartAutorotating(ShellRun& run)
{
    // The shell data has to be ready before the run starts; if it is not, Start is never called.
    if (!PrepareShellData() || !run.Start())
        return false;
    ScreenServices& screen = GetScreenServices();
    // One bit for each of the four orientations: 1, 2, 4 and 8.
    for (int bit = 1; bit <= 8; bit <<= 1)
        screen.SetIsOrientationEnabled(bit, true);
    // Code 5 asks for automatic rotation instead of a fixed orientation, and the refreshes give
    // the request time to take effect.
    screen.RequestOrientation(5);
    NSRunLoop::Main().StepRefreshes(2);
    // The tests count their turns from landscape right, so any other result is a failed start.
    return run.controller.interfaceOrientation() == 3;
}

// Looks the surface up at each call, so a check made after a turn reads the display's current
// surface.
const OrvixDisplaySurfaceBase* MainSurface(ShellRun& run)
{
    return run.controller.mainDisplay()->surface();
}

TEST(InterfaceRotation, FromSystem80TheSizeTransitionTurnsTheEngineWithoutNotifications)
{
    // Made before the shell, so that the count at the end covers the launch as well as both turns.
    CapturedConsole console;
    ShellRun run;
    ASSERT_TRUE(StartAutorotating(run));
    EXPECT_TRUE(OrvixViewControllerBase::installedRotationHandlers().sizeTransition);
    EXPECT_FALSE(OrvixViewControllerBase::installedRotationHandlers().willRotate);
    std::shared_ptr<RebuildDelegate> delegate = std::make_shared<RebuildDelegate>();
    // Attached after the launch, so only rebuilds caused by the turns are recorded.
    run.controller.setRenderDelegate(delegate);
    OrientationNotificationCounter notifications;
    // A screen the scripts render to has a window of its own, made key.
    UIScreen* external = UIScreen::ConnectExternalScreen(800, 600);
    DisplayManagerEnsureDisplayRendering(DisplayManager::Instance().display(external));
    // A precondition: the turn has to reach the main controller even though another window is key.
    ASSERT_NE(run.controller.GetWindow(), UIWindow::GetKeyWindow());
    const int presented = run.controller.GetPresentedFrameCount();

    // Setting the device's orientation and attempting the rotation are separate steps; the second
    // one's result says whether the interface turned.
    SetUIDeviceOrientation(1);
    ASSERT_TRUE(AttemptRotationToDeviceOrientation());
    EXPECT_EQ(1, run.controller.interfaceOrientation());
    EXPECT_EQ(1, run.controller.GetOrvixView()->contentOrientation());
    EXPECT_EQ(1, run.application.GetStatusBarOrientation());
    // The wide screen is 640 by 480, so portrait swaps the two sides.
    EXPECT_EQ(480u, MainSurface(run)->systemW) << "rebuilt in the portrait shape";
    EXPECT_EQ(640u, MainSurface(run)->systemH);
    // Exactly one rebuild, without multisampling.
    EXPECT_EQ("B0", delegate->events);
    EXPECT_EQ(presented + 1, run.controller.GetPresentedFrameCount()) << "the turned frame is shown at once";
    EXPECT_EQ(0, notifications.will + notifications.did);
    // Animations must be enabled once the turn is over.
    EXPECT_TRUE(UIView::AreAnimationsEnabled());

    // Between the two portrait orientations the size stays: nothing is rebuilt or drawn.
    delegate->events.clear();
    SetUIDeviceOrientation(2);
    ASSERT_TRUE(AttemptRotationToDeviceOrientation());
    EXPECT_EQ(2, run.controller.interfaceOrientation());
    EXPECT_EQ(2, run.controller.GetOrvixView()->contentOrientation());
    EXPECT_EQ("", delegate->events);
    // Still counted from before the first turn, so the second one presented no frame.
    EXPECT_EQ(presented + 1, run.controller.GetPresentedFrameCount());
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

// A script allowing the orientation the device is in turns the interface at once.
TEST(InterfaceRotation, AllowingTheDevicesOrientationTurnsTheInterfaceAtOnce)
{
    ShellRun run;
    ASSERT_TRUE(StartAutorotating(run));
    ScreenServices& screen = GetScreenServices();
    // Bit 0 is portrait, orientation code 1.
    screen.SetIsOrientationEnabled(1 << 0, false);
    SetUIDeviceOrientation(1);
    EXPECT_FALSE(AttemptRotationToDeviceOrientation()) << "portrait is not allowed";
    ASSERT_EQ(3, run.controller.interfaceOrientation());

    // No refresh and no rotation attempt comes between this call and the check, so the turn has to
    // happen inside the call.
    screen.SetIsOrientationEnabled(1 << 0, true);
    EXPECT_EQ(1, run.controller.interfaceOrientation());
}

TEST(InterfaceRotation, BeforeSystem80TheWillAndDidHandlersTurnTheEngineAndPostOnce)
{
    // The version must be set before the shell launches, because it decides which rotation
    // handlers are installed.
    InitPlatformVersionFlags("7.1");
    ShellRun run;
    ASSERT_TRUE(StartAutorotating(run));
    EXPECT_TRUE(OrvixViewControllerBase::installedRotationHandlers().willRotate);
    EXPECT_TRUE(OrvixViewControllerBase::installedRotationHandlers().didRotate);
    EXPECT_FALSE(OrvixViewControllerBase::installedRotationHandlers().sizeTransition);
    OrientationNotificationCounter notifications;

    // From landscape right to landscape left: the surface stays 640 wide, yet the turn still posts
    // one notification of each kind.
    SetUIDeviceOrientation(4);
    ASSERT_TRUE(AttemptRotationToDeviceOrientation());
    EXPECT_EQ(4, run.controller.interfaceOrientation());
    EXPECT_EQ(4, run.controller.GetOrvixView()->contentOrientation());
    EXPECT_EQ(640u, MainSurface(run)->systemW) << "landscape both ways";
    EXPECT_EQ(1, notifications.will);
    EXPECT_EQ(1, notifications.did);

    SetUIDeviceOrientation(1);
    ASSERT_TRUE(AttemptRotationToDeviceOrientation());
    EXPECT_EQ(1, run.controller.interfaceOrientation());
    EXPECT_EQ(480u, MainSurface(run)->systemW);
    // The counters run on across both turns, so 2 means one more of each.
    EXPECT_EQ(2, notifications.will);
    EXPECT_EQ(2, notifications.did);
}

TEST(InterfaceRotation, AFixedControllerTurnsOnlyOnTheEnginesRequestAndTheStatusBarFollows)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // A request for one fixed orientation, unlike the 5 used for automatic rotation, makes a
    // controller that ignores the device.
    GetScreenServices().RequestOrientation(1);
    NSRunLoop::Main().StepRefreshes(2);
    ASSERT_EQ(1, run.controller.interfaceOrientation());
    EXPECT_EQ(1, run.application.GetStatusBarOrientation());

    SetUIDeviceOrientation(3);
    EXPECT_FALSE(AttemptRotationToDeviceOrientation()) << "the portrait-only controller does not turn";
    EXPECT_EQ(1, run.controller.interfaceOrientation());
    EXPECT_EQ(1, run.application.GetStatusBarOrientation());

    // The same orientation the device failed to bring about is reached once the engine asks for
    // it.
    GetScreenServices().RequestOrientation(3);
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ(3, run.controller.interfaceOrientation());
    EXPECT_EQ(3, run.application.GetStatusBarOrientation());
    EXPECT_EQ(640u, MainSurface(run)->systemW);
}

// A quality level with a sample count, changeable by the test.
class QualityLevel : public RenderSettingsServices
{
public:
    // With quality settings present the level's anti-aliasing decides; without them the caller's
    // default does.
    bool HasQualitySettings() override { return true; }
    int GetAntiAliasing() override { return antiAliasing; }
    int antiAliasing = 0;
};

TEST(SurfaceSampling, TheSampleCountIsTheQualityLevelsOrTheDefaultWithoutQualitySettings)
{
    // Checked before the override is in place; the default comes back as it is, even though 3 is
    // not one of the counts a level yields below.
    EXPECT_EQ(3, GetSurfaceSampleCount(3)) << "no quality settings";
    QualityLevel quality;
    // Declared after the level it points to, so the override ends before the level is destroyed.
    ScopedServiceOverride<RenderSettingsServices> qualityOverride(GetRenderSettingsServicesSlot(), quality);
    // Pairs of anti-aliasing and expected samples: 8 is capped at 4, and -3 is raised to 0. A
    // level of 0 gives 0 and does not fall back to the default of 3.
    const int cases[][2] = {{8, 4}, {4, 4}, {2, 2}, {0, 0}, {-3, 0}};
    for (const auto& row : cases)
    {
        quality.antiAliasing = row[0];
        EXPECT_EQ(row[1], GetSurfaceSampleCount(3)) << row[0];
    }
}

// Lets a test switch multisampling support on and off while the shell is running.
class SamplingBackend : public DisplaySurfaceBackend
{
public:
    bool SupportsMultisampling() const override { return multisampling; }
    bool multisampling = true;
};

TEST(SurfaceSampling, TheQualityLevelsAntiAliasingRebuildsTheMainSurfaceOnceWithAtMostFourSamples)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    QualityLevel quality;
    ScopedServiceOverride<RenderSettingsServices> qualityOverride(GetRenderSettingsServicesSlot(), quality);
    SamplingBackend backend;
    SetDisplaySurfaceBackend(&backend);
    std::shared_ptr<RebuildDelegate> delegate = std::make_shared<RebuildDelegate>();
    run.controller.setRenderDelegate(delegate);

    struct Step
    {
        const char* what;
        bool multisampling;
        int antiAliasing;
        // The exact text the delegate must record during the step; empty means no rebuild.
        const char* rebuilds;
        int samples;
    };
    // The steps build on each other, so their order matters. 8 and 4 both come to four samples, so
    // the second step rebuilds nothing. Without multisampling the change from 2 to 0 is ignored
    // and the surface keeps its two samples; once support is back, -3 counts as 0 and the rebuild
    // takes place.
    const Step steps[] = {
        {"8x anti-aliasing", true, 8, "B4", 4},
        {"4x after 8x: the same four samples", true, 4, "", 4},
        {"2x", true, 2, "B2", 2},
        {"without multisampling a sample change alone", false, 0, "", 2},
        {"a negative count is none", true, -3, "B0", 0},
    };
    for (const Step& step : steps)
    {
        backend.multisampling = step.multisampling;
        quality.antiAliasing = step.antiAliasing;
        delegate->events.clear();
        // More refreshes than one rebuild needs, so a surface rebuilt again on later frames would
        // show up as a longer text.
        NSRunLoop::Main().StepRefreshes(4);
        EXPECT_EQ(step.rebuilds, delegate->events) << step.what;
        EXPECT_EQ(step.samples, MainSurface(run)->msaaSamples) << step.what;
    }
    // The backend is a local object, so it is taken out before it goes out of scope.
    SetDisplaySurfaceBackend(nullptr);
}

TEST(SurfaceSampling, TheHeadlessDisplayResolvesItsMultisampleBufferIntoThePresentedOneEveryFrame)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    QualityLevel quality;
    // Set before the override takes hold, so the first level the shell sees already asks for two
    // samples and one rebuild is enough.
    quality.antiAliasing = 2;
    ScopedServiceOverride<RenderSettingsServices> qualityOverride(GetRenderSettingsServicesSlot(), quality);
    std::shared_ptr<RebuildDelegate> delegate = std::make_shared<RebuildDelegate>();
    run.controller.setRenderDelegate(delegate);
    NSRunLoop::Main().StepRefreshes(4);
    EXPECT_EQ("B2", delegate->events) << "one rebuild for the new sample count";
    const OrvixDisplaySurfaceGLES* surface = run.controller.mainDisplay()->surfaceGLES();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(2, surface->msaaSamples);
    // There is a multisample framebuffer but no separate target framebuffer, so the resolve goes
    // straight into the system one, which is the buffer marked and read below.
    ASSERT_NE(0u, surface->msaaFB);
    EXPECT_EQ(0u, surface->targetFB);
    EXPECT_EQ(2, GetGfxDevice().GetBackBufferColorSurface()->samples) << "the engine draws into the multisample buffer";

    // Each presented frame overwrites a mark left in the presented buffer.
    GLFunctions& gl = GL();
    for (int frame = 0; frame < 3; ++frame)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
        // Scissor and colour mask both limit glClear, so they are reset to let the mark cover the
        // whole buffer.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // The calls above went around the device, so it must forget the state it remembers before
        // it draws again.
        GetGfxDevice().InvalidateState();
        const int presented = run.controller.GetPresentedFrameCount();
        // A refresh need not present a frame, so this steps one at a time until the count rises.
        // The limit of eight keeps a stalled display from hanging the test.
        for (int refresh = 0; refresh < 8 && run.controller.GetPresentedFrameCount() == presented; ++refresh)
            NSRunLoop::Main().StepRefreshes(1);
        ASSERT_EQ(presented + 1, run.controller.GetPresentedFrameCount());
        // Starts out as the mark's own colour, so a read that writes nothing fails the check as
        // well.
        unsigned char pixel[4] = {255, 0, 255, 255};
        gl.glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
        // Reads the centre pixel, at (320, 240) on a surface of 640 by 480.
        gl.glReadPixels(static_cast<GLint>(surface->systemW / 2), static_cast<GLint>(surface->systemH / 2), 1, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, pixel);
        GetGfxDevice().InvalidateState();
        // Any difference in red, green or blue shows that the frame replaced the mark; alpha is
        // left out of the comparison.
        EXPECT_FALSE(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255) << "frame " << frame << " was not resolved";
    }
    EXPECT_EQ(0, console.Count("OpenGLES error")) << console.Text();
}
}
