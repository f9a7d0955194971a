// The controller's displays and views on built data: the splash until the
// first frame, the main display's surface and its render delegate, and an
// orientation request switching the root view controller.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/UI/OrvixView.h"
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/iOSPlatform/PlayerEntryPoints.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace shell_display_tests
{
using namespace ShellTest;

// Writes the events it hears as letters: I inited (with the surface's width
// then), B/A before/after a rebuild, R a resolved frame.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    void mainDisplayInited(OrvixDisplaySurfaceBase* surface) override
    {
        RenderPluginDelegate::mainDisplayInited(surface);
        events += "I";
        widthAtInit = surface != nullptr ? static_cast<int>(surface->systemW) : -1;
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { events += "B"; }
    void onAfterMainDisplaySurfaceRecreate() override { events += "A"; }
    void onFrameResolved() override { events += "R"; }
    std::string events;
    int widthAtInit = -2;
};

void AddBundleInfo(const std::string& line)
{
    std::ofstream(MonoTest::AppFolder() + "/BundleInfo.txt", std::ios::app) << "\n" << line << "\n";
    NSBundle::MainBundle().Reload();
}

TEST(ShellDisplays, TheSplashShowsUntilTheFirstFrameAndTheMainSurfaceIsBuiltOnce)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    AddBundleInfo("Orvix_LoadingActivityIndicatorStyle = 0");
    ShellRun run;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    run.controller.setRenderDelegate(delegate);
    ASSERT_TRUE(run.application.Launch());

    ASSERT_NE(nullptr, SplashScreen::Instance());
    EXPECT_EQ(SplashScreenController::Instance(), run.controller.GetWindow()->GetRootViewController());
    ASSERT_NE(nullptr, ActivityIndicator::Instance());
    EXPECT_EQ(SplashScreen::Instance(), ActivityIndicator::Instance()->GetSuperview());
    ASSERT_NE(nullptr, run.controller.mainDisplay());
    EXPECT_EQ(run.controller.GetOrvixView(), run.controller.mainDisplay()->view());
    EXPECT_EQ(nullptr, run.controller.mainDisplay()->surface()) << "no surface before graphics";

    run.application.BecomeActive();
    NSRunLoop::Main().RunOnce();
    ASSERT_TRUE(GetShellState().engineStarted);
    EXPECT_EQ(nullptr, SplashScreen::Instance());
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    EXPECT_EQ(run.controller.GetRootViewController(), run.controller.GetWindow()->GetRootViewController());
    EXPECT_EQ(run.controller.GetOrvixView(), run.controller.GetRootViewController()->GetView());
    EXPECT_EQ(run.controller.GetWindow(), run.controller.GetOrvixView()->GetSuperview());

    const OrvixDisplaySurfaceBase* surface = run.controller.mainDisplay()->surface();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(0, delegate->widthAtInit) << "told before the first build";
    EXPECT_EQ(640u, surface->systemW);
    EXPECT_EQ(480u, surface->systemH);
    EXPECT_EQ(1, surface->allowScreenshot);
    EXPECT_EQ(OrvixSelectedRenderingAPI(), surface->api);
    // The engine's pair of the display is the back buffer the engine draws into.
    ASSERT_NE(nullptr, surface->engineColorBuffer);
    EXPECT_EQ(640, GetGfxDevice().GetBackBufferColorSurface()->width);
    EXPECT_EQ(surface->engineColorBuffer->width, GetGfxDevice().GetBackBufferColorSurface()->width);
    EXPECT_EQ(640, GetScreenServices().GetWidth());
    // Built at graphics start and again as the game UI shows; the first
    // presented frame is the repaint at the end of the start.
    EXPECT_EQ("IBABAR", delegate->events);
    EXPECT_EQ(1, run.controller.GetPresentedFrameCount());

    delegate->events.clear();
    NSRunLoop::Main().StepRefreshes(4);
    EXPECT_EQ("RR", delegate->events) << "one resolved frame per presented frame, no rebuilds";
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

TEST(ShellDisplays, AnOrientationRequestSwitchesTheRootControllerAtTheNextTick)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    OrvixView* view = run.controller.GetOrvixView();
    ASSERT_NE(nullptr, view);
    const int shown = run.controller.interfaceOrientation();
    EXPECT_EQ(3, shown) << "automatic rotation on a wide screen with the device's orientation unknown";
    EXPECT_EQ(3, view->contentOrientation());
    const int target = 1;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    run.controller.setRenderDelegate(delegate);

    GetScreenServices().RequestOrientation(target);
    EXPECT_EQ(shown, run.controller.interfaceOrientation()) << "not before the tick";
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ(target, run.controller.interfaceOrientation());
    EXPECT_EQ(target, view->contentOrientation());
    ASSERT_NE(nullptr, run.controller.GetRootViewController());
    EXPECT_EQ(target, run.controller.GetRootViewController()->interfaceOrientation());
    EXPECT_EQ(1 << target, run.controller.GetRootViewController()->supportedInterfaceOrientations());
    EXPECT_EQ(run.controller.GetRootViewController(), run.controller.GetWindow()->GetRootViewController());
    const OrvixDisplaySurfaceBase* surface = run.controller.mainDisplay()->surface();
    EXPECT_EQ(480u, surface->systemW) << "the surface follows the new shape";
    EXPECT_EQ(640u, surface->systemH);
    EXPECT_NE(std::string::npos, delegate->events.find("BA")) << delegate->events;

    // Asking for what is shown changes nothing.
    delegate->events.clear();
    GetScreenServices().RequestOrientation(target);
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ(std::string::npos, delegate->events.find("B")) << delegate->events;
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

TEST(ShellDisplays, AScreenAttachedAndDetachedInOneFrameRebuildsTheScriptsListAndFiresOnce)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    ScriptingInvocation subscribe;
    MonoTest::CallProbe("ShellProbes", "RecordDisplaysUpdated", subscribe);
    PlayerLoopOnce();
    MonoTest::ClearRecordedEvents();
    EXPECT_EQ("1, main first", MonoTest::CallStringProbe("ShellProbes", "DisplayCount"));

    UIScreen* external = UIScreen::ConnectExternalScreen(800, 600);
    EXPECT_EQ("2, main first", MonoTest::CallStringProbe("ShellProbes", "DisplayCount"));
    UIScreen::DisconnectExternalScreen(external);
    EXPECT_EQ("1, main first", MonoTest::CallStringProbe("ShellProbes", "DisplayCount"));
    EXPECT_EQ("", MonoTest::RecordedEvents()) << "scripts hear it in the frame";
    PlayerLoopOnce();
    EXPECT_EQ("DisplaysUpdated", MonoTest::RecordedEvents());
    PlayerLoopOnce();
    EXPECT_EQ("DisplaysUpdated", MonoTest::RecordedEvents()) << "once";
}

void SetScriptRenderingResolution(int display, int width, int height)
{
    ScriptingInvocation invocation;
    invocation.AddInt(display);
    invocation.AddInt(width);
    invocation.AddInt(height);
    MonoTest::CallProbe("ShellProbes", "SetRenderingResolution", invocation);
}

TEST(ShellDisplays, ScriptsReachEachDisplayThroughTheDisplayManager)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ("640x480/640x480/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"));

    UIScreen* external = UIScreen::ConnectExternalScreen(800, 600);
    DisplayConnection* connection = DisplayManager::Instance().display(external);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(nullptr, connection->surface()) << "nothing is made before the scripts ask";
    EXPECT_EQ("640x480/640x480/own 800x600/800x600/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"));
    ASSERT_NE(nullptr, connection->surface());
    ASSERT_NE(nullptr, connection->view());
    const OrvixRenderingView* view = dynamic_cast<const OrvixRenderingView*>(connection->view());
    ASSERT_NE(nullptr, view) << "a view the engine renders into";
    EXPECT_STREQ("CAEAGLLayer", view->layerClassName());
    ASSERT_NE(nullptr, connection->surface()->engineColorBuffer);
    EXPECT_EQ(800, connection->surface()->engineColorBuffer->width);
    EXPECT_EQ(600, connection->surface()->engineDepthBuffer->height);

    SetScriptRenderingResolution(1, 400, 300);
    EXPECT_EQ(800u, connection->surface()->targetW) << "not before the display presents";
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ(400u, connection->surface()->targetW);
    EXPECT_EQ(300u, connection->surface()->targetH);
    EXPECT_EQ(400, connection->surface()->engineColorBuffer->width);
    EXPECT_EQ(300, connection->surface()->engineDepthBuffer->height);
    EXPECT_EQ(400.0f, connection->requestedRenderingWidth());
    EXPECT_EQ("640x480/640x480/own 800x600/800x600/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"))
        << "the scripts read the presented size";

    // A display object kept past the screen's disconnection reads as empty.
    ScriptingInvocation keep;
    keep.AddInt(1);
    MonoTest::CallProbe("ShellProbes", "KeepDisplay", keep);
    UIScreen::DisconnectExternalScreen(external);
    EXPECT_EQ("640x480/640x480/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"));
    EXPECT_EQ("0x0/none", MonoTest::CallStringProbe("ShellProbes", "KeptDisplaySize"));

    // The main display's request goes to the screen manager.
    SetScriptRenderingResolution(0, 320, 240);
    EXPECT_TRUE(console.Contains("Requesting Resolution: 320x240\n")) << console.Text();
    // ...and the main surface is remade at that size on the next frames.
    NSRunLoop::Main().StepRefreshes(2);
    const OrvixDisplaySurfaceBase* mainSurface = DisplayManager::Instance().mainDisplay()->surface();
    ASSERT_NE(nullptr, mainSurface);
    EXPECT_EQ(320u, mainSurface->targetW);
    EXPECT_EQ(240u, mainSurface->targetH);

    // The list's placeholder answers for the main screen.
    ScriptingInvocation placeholder;
    MonoTest::CallProbe("ShellProbes", "UsePlaceholderDisplayList", placeholder);
    EXPECT_EQ("640x480/640x480/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"));
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}
}
