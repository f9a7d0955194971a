// The controller's displays and views on built data: the splash until the
// first frame, the main display's surface and its render delegate, and an
// orientation request switching the root view controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/UI/OrvixView.h"
#include "Classes/UI/OrvixViewControllerBase.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Metal/MTLLayer.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Shell/EngineBlitResources.h"
#include "Tests/Shell/ShellTestSupport.h"
#include "Tools/DataBuilder/Graphics/MetalPrograms.h"

namespace shell_display_tests
{
using namespace ShellTest;

// Writes the events it hears as letters: I inited (with the surface's width
// then), B/A before/after a rebuild, R a resolved frame.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    // The base class is called first, then the call is recorded. The width is read during the
    // call, since the surface may be filled in later: 0 means told before the build, -1 means told
    // with a null surface.
    void mainDisplayInited(OrvixDisplaySurfaceBase* surface) override
    {
        RenderPluginDelegate::mainDisplayInited(surface);
        events += "I";
        widthAtInit = surface != nullptr ? static_cast<int>(surface->systemW) : -1;
    }
    // The rebuild letters come in pairs, so "BA" in the record is one completed rebuild and a B
    // without its A would be one left open.
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { events += "B"; }
    void onAfterMainDisplaySurfaceRecreate() override { events += "A"; }
    void onFrameResolved() override { events += "R"; }
    std::string events;
    // Starts at -2, a value the callback does not store for a null surface or a real width, so a
    // delegate that was never told can be told apart.
    int widthAtInit = -2;
};

// Adds one setting to the bundle info file and has the main bundle read it again. It has to run
// after PrepareShellData and before the launch whose behaviour the setting should change.
void AddBundleInfo(const std::string& line)
{
    // The line is written with a newline on both sides, so it stands alone even when the file does
    // not end in one. The stream is a temporary: it is flushed and closed at the end of this
    // statement, before Reload reads the file.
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

    // Between launch and activation the window belongs to the splash: its controller is the root,
    // the indicator sits inside it, and the main display already has its view but no surface.
    ASSERT_NE(nullptr, SplashScreen::Instance());
    EXPECT_EQ(SplashScreenController::Instance(), run.controller.GetWindow()->GetRootViewController());
    ASSERT_NE(nullptr, ActivityIndicator::Instance());
    EXPECT_EQ(SplashScreen::Instance(), ActivityIndicator::Instance()->GetSuperview());
    ASSERT_NE(nullptr, run.controller.mainDisplay());
    EXPECT_EQ(run.controller.GetOrvixView(), run.controller.mainDisplay()->view());
    EXPECT_EQ(nullptr, run.controller.mainDisplay()->surface()) << "no surface before graphics";

    // Activation and one turn of the run loop together bring the engine up. The checks after this
    // describe the state once the splash has handed the window over.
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
    // Zero rather than -2 or -1 shows that the delegate was called, with a real surface, while its
    // width was still unset.
    EXPECT_EQ(0, delegate->widthAtInit) << "told before the first build";
    EXPECT_EQ(640u, surface->systemW);
    EXPECT_EQ(480u, surface->systemH);
    EXPECT_EQ(1, surface->allowScreenshot);
    EXPECT_EQ(OrvixSelectedRenderingAPI(), surface->api);
    // The engine's pair of the display is the back buffer the engine draws into.
    ASSERT_NE(nullptr, surface->engineColorBuffer);
    // The device's back buffer and the surface's engine buffer are compared by width, both 640,
    // which is also what the scripts' screen service reports.
    EXPECT_EQ(640, GetGfxDevice().GetBackBufferColorSurface()->width);
    EXPECT_EQ(surface->engineColorBuffer->width, GetGfxDevice().GetBackBufferColorSurface()->width);
    EXPECT_EQ(640, GetScreenServices().GetWidth());
    // Built at graphics start and again as the game UI shows; the first
    // presented frame is the repaint at the end of the start.
    EXPECT_EQ("IBABAR", delegate->events);
    // The record reads as I, then BA twice, then R. The single R agrees with this count of one
    // presented frame.
    EXPECT_EQ(1, run.controller.GetPresentedFrameCount());

    delegate->events.clear();
    // A frame is presented on every second refresh, so four refreshes give two. The record was
    // emptied first, so a rebuild would show up as a B or an A in it.
    NSRunLoop::Main().StepRefreshes(4);
    EXPECT_EQ("RR", delegate->events) << "one resolved frame per presented frame, no rebuilds";
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

// The shell started on the prepared data with a delegate of the test's;
// null when it did not start.
template <class Delegate>
std::shared_ptr<Delegate> StartWithDelegate(ShellRun& run)
{
    // The delegate is installed before Start so that it hears the start's own events. A failed
    // start yields null, which callers must assert on before using the result.
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    run.controller.setRenderDelegate(delegate);
    return run.Start() ? delegate : nullptr;
}

// A frame rendered from inside a surface rebuild or from showGameUI is not
// presented: no display step runs for it, so a pending screenshot waits for
// the next presented frame, and the delegate hears of no resolved frame.
TEST(ShellDisplays, AFrameRenderedWithoutPresentIsNeitherPresentedNorCaptured)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    std::shared_ptr<RecordingDelegate> delegate = StartWithDelegate<RecordingDelegate>(run);
    ASSERT_TRUE(delegate);
    delegate->events.clear();
    // The start has already presented frames, so later counts are compared with this baseline and
    // not with zero.
    const int presented = run.controller.GetPresentedFrameCount();

    RequestScreenshot("unseen.png", 0);
    // Neither the screenshot request, the delegate's record nor the presented count may move here,
    // since all three belong to the display step that this call leaves out.
    run.controller.renderFrameWithoutPresent();
    EXPECT_TRUE(IsScreenshotPending()) << "not read from a frame nobody sees";
    EXPECT_EQ("", delegate->events);
    EXPECT_EQ(presented, run.controller.GetPresentedFrameCount());

    NSRunLoop::Main().StepRefreshes(2); // one frame every second refresh
    EXPECT_FALSE(IsScreenshotPending()) << "taken from the next presented frame";
    // The request stops being pending once the frame is taken, while a thread may still be busy
    // with the picture, so the test waits for it before it goes on.
    WaitForScreenshotThread();
    EXPECT_EQ("R", delegate->events);
    EXPECT_EQ(presented + 1, run.controller.GetPresentedFrameCount());
}

TEST(ShellDisplays, AnOrientationRequestSwitchesTheRootControllerAtTheNextTick)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    OrvixView* view = run.controller.GetOrvixView();
    ASSERT_NE(nullptr, view);
    // The starting orientation, 3, differs from the target, 1. Were they equal, the request would
    // change nothing and the checks below would prove nothing.
    const int shown = run.controller.interfaceOrientation();
    EXPECT_EQ(3, shown) << "automatic rotation on a wide screen with the device's orientation unknown";
    EXPECT_EQ(3, view->contentOrientation());
    const int target = 1;
    // Installed after the start, so the record holds what the rotation causes and not the builds
    // of the start.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    run.controller.setRenderDelegate(delegate);

    // The request is only noted here. The controller still answers with the old orientation until
    // the run loop has stepped.
    GetScreenServices().RequestOrientation(target);
    EXPECT_EQ(shown, run.controller.interfaceOrientation()) << "not before the tick";
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_EQ(target, run.controller.interfaceOrientation());
    EXPECT_EQ(target, view->contentOrientation());
    ASSERT_NE(nullptr, run.controller.GetRootViewController());
    EXPECT_EQ(target, run.controller.GetRootViewController()->interfaceOrientation());
    // The new root controller supports exactly the orientation asked for: 1 << 1 is the mask 2,
    // with no other bit set.
    EXPECT_EQ(1 << target, run.controller.GetRootViewController()->supportedInterfaceOrientations());
    EXPECT_EQ(run.controller.GetRootViewController(), run.controller.GetWindow()->GetRootViewController());
    const OrvixDisplaySurfaceBase* surface = run.controller.mainDisplay()->surface();
    // The 640x480 surface has become 480x640. The surface is fetched again from the display after
    // the rotation, not kept from before it.
    EXPECT_EQ(480u, surface->systemW) << "the surface follows the new shape";
    EXPECT_EQ(640u, surface->systemH);
    // Searched for instead of compared whole, because the frames presented meanwhile add their own
    // R to the record.
    EXPECT_NE(std::string::npos, delegate->events.find("BA")) << delegate->events;

    // Asking for what is shown changes nothing.
    delegate->events.clear();
    // Frames go on being presented during these refreshes, so R is expected in the record. The
    // absence of a B is what shows that no rebuild took place.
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
    // One frame is run and its events are thrown away, so that nothing left over from the start is
    // counted with the attach and detach below.
    PlayerLoopOnce();
    MonoTest::ClearRecordedEvents();
    EXPECT_EQ("1, main first", MonoTest::CallStringProbe("ShellProbes", "DisplayCount"));

    UIScreen* external = UIScreen::ConnectExternalScreen(800, 600);
    // The scripts' list is right at once, going from 1 to 2 and back to 1 with no frame between.
    // It is just the event that waits for the player loop.
    EXPECT_EQ("2, main first", MonoTest::CallStringProbe("ShellProbes", "DisplayCount"));
    UIScreen::DisconnectExternalScreen(external);
    EXPECT_EQ("1, main first", MonoTest::CallStringProbe("ShellProbes", "DisplayCount"));
    EXPECT_EQ("", MonoTest::RecordedEvents()) << "scripts hear it in the frame";
    PlayerLoopOnce();
    // Two changes before the frame produce a single event, even though the list has ended up as it
    // began.
    EXPECT_EQ("DisplaysUpdated", MonoTest::RecordedEvents());
    // The record is not cleared before this second frame, so an unchanged string shows that the
    // notification was used up by the first.
    PlayerLoopOnce();
    EXPECT_EQ("DisplaysUpdated", MonoTest::RecordedEvents()) << "once";
}

// Passes the request through the script side as display index, width and height, in that order.
// Index 0 is the main display and 1 is the first external screen. The call makes the request, and
// the new size is in force only after the display has next presented.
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
    // The connection exists as soon as the screen is attached, but its surface and view do not.
    DisplayConnection* connection = DisplayManager::Instance().display(external);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(nullptr, connection->surface()) << "nothing is made before the scripts ask";
    // Reading the sizes has a side effect: this is the request that makes the external display's
    // view and surface, which the checks below rely on.
    EXPECT_EQ("640x480/640x480/own 800x600/800x600/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"));
    ASSERT_NE(nullptr, connection->surface());
    ASSERT_NE(nullptr, connection->view());
    const OrvixRenderingView* view = dynamic_cast<const OrvixRenderingView*>(connection->view());
    ASSERT_NE(nullptr, view) << "a view the engine renders into";
    EXPECT_STREQ("CAEAGLLayer", view->layerClassName());
    ASSERT_NE(nullptr, connection->surface()->engineColorBuffer);
    // Colour and depth are both built at the screen's own 800x600. The width is checked on one and
    // the height on the other.
    EXPECT_EQ(800, connection->surface()->engineColorBuffer->width);
    EXPECT_EQ(600, connection->surface()->engineDepthBuffer->height);

    SetScriptRenderingResolution(1, 400, 300);
    // The surface keeps its old target until the display presents. Remaking it at the moment of
    // the request would replace buffers in the middle of a frame.
    EXPECT_EQ(800u, connection->surface()->targetW) << "not before the display presents";
    NSRunLoop::Main().StepRefreshes(2);
    // Target size and engine buffers change together, to 400x300, while the size the scripts read
    // stays 800x600.
    EXPECT_EQ(400u, connection->surface()->targetW);
    EXPECT_EQ(300u, connection->surface()->targetH);
    EXPECT_EQ(400, connection->surface()->engineColorBuffer->width);
    EXPECT_EQ(300, connection->surface()->engineDepthBuffer->height);
    EXPECT_EQ(400.0f, connection->requestedRenderingWidth());
    EXPECT_EQ("640x480/640x480/own 800x600/800x600/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"))
        << "the scripts read the presented size";

    // A display object kept past the screen's disconnection reads as empty.
    ScriptingInvocation keep;
    // The display is kept on the script side while its screen is still attached. After the
    // disconnection the test no longer touches the connection or the screen pointer.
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
    // The surface is looked up again after the refreshes, and the null check comes before its
    // fields are read.
    const OrvixDisplaySurfaceBase* mainSurface = DisplayManager::Instance().mainDisplay()->surface();
    ASSERT_NE(nullptr, mainSurface);
    EXPECT_EQ(320u, mainSurface->targetW);
    EXPECT_EQ(240u, mainSurface->targetH);

    // The list's placeholder answers for the main screen.
    ScriptingInvocation placeholder;
    // With the placeholder list in use the scripts still get the main screen's size, 640x480, and
    // not the 320x240 that was just set for its rendering.
    MonoTest::CallProbe("ShellProbes", "UsePlaceholderDisplayList", placeholder);
    EXPECT_EQ("640x480/640x480/own", MonoTest::CallStringProbe("ShellProbes", "DisplaySizes"));
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

// Reads a framebuffer back as tightly packed RGBA bytes, bottom row first as GL delivers them. A
// GL context must be current on the calling thread. The framebuffer stays bound and the pack
// alignment stays changed, so callers invalidate the device's state when they are done.
std::vector<unsigned char> ReadFramebufferRGBA(unsigned framebuffer, unsigned width, unsigned height)
{
    // Widened to size_t before multiplying, so the product is not formed in 32 bits. A 640x480
    // read takes 640 * 480 * 4 = 1228800 bytes.
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A row of RGBA bytes is a multiple of 4 long, so this alignment adds no padding and the
    // buffer size above is exact.
    GL().glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// With `clientFlags` the device runs behind a device client (1: on its worker thread).
void CheckSmallerRenderingScaledThroughTheEngineBlit(int clientFlags)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    // The request has to be in place before Start creates the device. It is put back to 0 straight
    // after, ahead of the assertion, so that a failed start does not pass it on to later tests.
    SetGfxClientRequest(clientFlags);
    ShellRun run;
    const bool started = run.Start();
    SetGfxClientRequest(0);
    ASSERT_TRUE(started);
    // Proves that the flags took effect. Without this the threaded case could quietly run on a
    // direct device and still pass.
    ASSERT_EQ(clientFlags == 0, IsGfxDeviceDirect());
    // The test data holds no built-in resources: the engine's copy shader from its source.
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/DefaultResources/Internal-BlitCopy.shader");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Shader* copyShader = Shader::CreateFromText(EngineString(text.c_str()));
    ASSERT_NE(nullptr, copyShader);
    // Installed before the smaller size is requested, so that the copy shader is there when the
    // first scaled frame needs it.
    UseAsBlitCopyShader(*copyShader);
    SetScriptRenderingResolution(0, 320, 240);
    NSRunLoop::Main().StepRefreshes(3);
    const OrvixDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLESRecord();
    ASSERT_NE(nullptr, surface);
    // Target and system sizes now differ, 320 against 640, and the target has a framebuffer of its
    // own. Without both there would be no scaling to check.
    ASSERT_EQ(320u, surface->targetW);
    ASSERT_EQ(640u, surface->systemW);
    ASSERT_NE(0u, surface->targetFB);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 320.0f, 240.0f), GetCameraManager().GetWindowRect())
        << "the cameras' window is the rendering's again after the copy";
    LowerResBlitTexture* proxy = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(nullptr, proxy);
    // The engine's low resolution texture carries the same GL name as the surface's colour target,
    // so the blit samples the rendering itself and not a copy of it.
    EXPECT_EQ(surface->targetColorRT, GetGLTextureName(proxy->GetTextureID())) << "copied through the engine's blit";

    // The presented frame against a framebuffer blit of the rendering, which
    // is still in the target after the present (Mesa keeps invalidated contents).
    GLESContextOwnershipScope context;
    // Read before the reference is drawn, while the scope above keeps the GL context with this
    // thread. The raw GL calls below need that too.
    const std::vector<unsigned char> presented = ReadFramebufferRGBA(surface->systemFB, 640, 480);
    GLFunctions& gl = GL();
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The reference picture gets its own 640x480 offscreen buffer, so making it does not disturb
    // the presented one.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 640, 480);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // A framebuffer blit is clipped by the scissor rectangle. One left enabled by the engine would
    // fill only part of the reference.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->targetFB);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Stretches the 320x240 rendering to twice its width and height with linear filtering, which
    // is the result the engine's shader copy is measured against.
    gl.glBlitFramebuffer(0, 0, 320, 240, 0, 0, 640, 480, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    const std::vector<unsigned char> blitted = ReadFramebufferRGBA(framebuffer, 640, 480);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    // The calls above changed bindings and scissor state behind the device's back, so what it
    // remembers of them has to be dropped before it draws again.
    GetGfxDevice().InvalidateState();

    int largest = 0;
    int differing = 0;
    // Walks both pictures pixel by pixel. The two have the same size, so one index serves both.
    for (size_t i = 0; i < presented.size(); i += 4)
    {
        // The largest difference among red, green and blue; alpha is left out. For (10,20,30)
        // against (10,22,29) it is 2, which is within the limit below and counts as one differing
        // pixel.
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(presented[i + c]) - int(blitted[i + c])));
        largest = std::max(largest, most);
        differing += most > 0 ? 1 : 0;
    }
    EXPECT_LE(largest, 2) << "the same picture, over the whole presented buffer";
    // One percent of the picture is 307200 / 100 = 3072 pixels, so at most 3071 may differ, and
    // those by no more than 2 in a channel. This leaves room for rounding in the two filters but
    // not for a shifted or partly covered picture.
    EXPECT_LT(differing, 640 * 480 / 100);
    std::printf("presented frame vs framebuffer blit: largest channel difference %d, %d pixels differ\n", largest,
                differing);
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

TEST(ShellDisplays, ASmallerMainRenderingIsScaledOntoTheWholePresentedBufferThroughTheEngineBlit)
{
    CheckSmallerRenderingScaledThroughTheEngineBlit(0);
}

TEST(ShellDisplays, BehindTheThreadedDeviceASmallerMainRenderingIsScaledThroughTheEngineBlitToo)
{
    CheckSmallerRenderingScaledThroughTheEngineBlit(1);
}

// A plug-in told of the resolved frame still finds it in the rendering's
// target, before the target is copied onto the presented buffer: what it
// paints there is what the screen shows.
class PaintingDelegate : public RenderPluginDelegate
{
public:
    void onFrameResolved() override
    {
        // Frames are resolved before the test knows the target, during the start for example.
        // Painting is skipped until a framebuffer has been set.
        if (target == 0)
            return;
        GLFunctions& gl = GL();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target);
        // A clear is limited by the scissor rectangle as well, and the whole target has to be
        // painted.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // Clear colour, scissor and framebuffer were set directly, and the device still has the
        // copy to draw in this same frame, so it must not trust its remembered state.
        GetGfxDevice().InvalidateState();
    }
    // Framebuffer to paint into, where 0 turns the painting off.
    unsigned target = 0;
};

TEST(ShellDisplays, APluginHearsOfTheResolvedFrameBeforeItIsCopiedAndPresented)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    std::shared_ptr<PaintingDelegate> delegate = StartWithDelegate<PaintingDelegate>(run);
    ASSERT_TRUE(delegate);
    SetScriptRenderingResolution(0, 320, 240);
    // The smaller rendering has to be built first, since its framebuffer does not exist until
    // then. Only afterwards is the delegate given a target.
    NSRunLoop::Main().StepRefreshes(3);
    const OrvixDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLESRecord();
    ASSERT_NE(nullptr, surface);
    ASSERT_NE(0u, surface->targetFB);
    delegate->target = surface->targetFB;
    // Two refreshes present one frame, which is the one that gets painted. The target is then set
    // back to 0 so that no later frame is touched.
    NSRunLoop::Main().StepRefreshes(2);
    delegate->target = 0;

    GLESContextOwnershipScope context;
    const std::vector<unsigned char> presented = ReadFramebufferRGBA(surface->systemFB, 640, 480);
    // Byte offset of the middle pixel: (240 * 640 + 320) * 4 = 615680. Red 255, green 0 and blue
    // 255 there mean the magenta painted into the smaller target went through the copy.
    const size_t centre = (size_t(240) * 640 + 320) * 4;
    EXPECT_EQ(255, presented[centre]);
    EXPECT_EQ(0, presented[centre + 1]);
    EXPECT_EQ(255, presented[centre + 2]);
    GetGfxDevice().InvalidateState();
}

// The lines of the recording layer's frame logs in the folder, oldest first.
std::vector<std::string> MetalFrameLogLines(const std::string& folder)
{
    // Files are numbered from 1, as in frame_00001.log, and reading stops at the first number that
    // cannot be opened. A missing first file gives an empty list, and a gap would hide the logs
    // behind it.
    std::vector<std::string> lines;
    for (int number = 1;; ++number)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%05d.log", number);
        std::ifstream in(folder + name);
        if (!in)
            return lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
}

// The shell on the Metal device: a smaller rendering reaches the whole
// drawable through the engine's blit. The layer draws nothing, so its frame
// logs show the copy: a pass over a drawable of the presented size cleared
// to transparent black, a draw reading the rendering, and no plain copy.
TEST(ShellDisplays, OnMetalASmallerMainRenderingIsScaledOntoTheWholeDrawableThroughTheEngineBlit)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    const std::string folder = MakeTestTempFolder("orvix-metal-shell-");
    // Declared outside the block because the logs are searched for this id after the shell has
    // gone.
    std::string renderingId;
    {
        // The recording folder is set just around the start, where the device is created. It is
        // unset before the assertion, so that a failed start does not leave recording on for later
        // tests.
        setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
        ShellRun run;
        const bool started = run.Start();
        unsetenv("ORVIX_METAL_RECORDING");
        ASSERT_TRUE(started);
        ASSERT_NE(nullptr, GetCurrentGfxDeviceMetal());
        std::string text, problem;
        // Extends the copy shader's text with Metal programs before it is installed. When that
        // fails, the reason comes back in the last argument and is printed.
        ASSERT_TRUE(AddMetalPrograms(EngineBlitResources::CopyShaderText(), text, problem)) << problem;
        EngineBlitResources engine;
        engine.Install(text);
        ASSERT_NE(nullptr, engine.copyShader);
        SetScriptRenderingResolution(0, 320, 240);
        NSRunLoop::Main().StepRefreshes(4);
        EXPECT_EQ(Rectf(0.0f, 0.0f, 320.0f, 240.0f), GetCameraManager().GetWindowRect())
            << "the cameras' window is the rendering's again after the copy";
        LowerResBlitTexture* proxy = GetScreenManager().GetLowerResBlitTexture();
        ASSERT_NE(nullptr, proxy);
        // On this device the native texture pointer is the Metal texture object, so its label and
        // size can be checked directly to confirm that the blit reads the surface's colour target.
        const MTLTexture* rendering =
            reinterpret_cast<const MTLTexture*>(GetGfxDevice().GetNativeTexturePointer(proxy->GetTextureID()));
        ASSERT_NE(nullptr, rendering) << "copied through the engine's blit";
        EXPECT_EQ("targetColorRT", rendering->label);
        EXPECT_EQ(320, rendering->width());
        EXPECT_EQ(240, rendering->height());
        // Builds the id as it appears in the logs, for example #12 for object 12.
        renderingId = "#" + std::to_string(rendering->objectId());
        // Released while the run is still alive, because the device the resources were installed
        // on goes away with it at the end of the block.
        engine.Release();
    }
    // Read once the shell has been destroyed, so no frame is still being logged. The lines are
    // then in memory and the folder can be deleted before the checks.
    const std::vector<std::string> lines = MetalFrameLogLines(folder);
    EXPECT_TRUE(DeleteFileOrDirectory(folder.c_str()));
    int copyPasses = 0;
    int copyDraws = 0;
    int smallerPresents = 0;
    // Turns true at the first pass that draws into the 320x240 rendering and stays true. Presents
    // logged before that belong to the full size and are not counted.
    bool smaller = false;
    // Describes the pass being read. Every new encoder line sets it afresh, so a draw is credited
    // to the pass it was logged under.
    bool inCopyPass = false;
    for (const std::string& line : lines)
    {
        // A search from the back limited to position 0 matches at the start of the line and
        // nowhere else.
        if (line.rfind("commandBuffer.renderCommandEncoder", 0) == 0)
        {
            smaller = smaller || line.find("color0=" + renderingId + " 320x240") != std::string::npos;
            inCopyPass = line.find(" 640x480 load=Clear") != std::string::npos &&
                         line.find("clear=(0,0,0,0)") != std::string::npos;
            copyPasses += inCopyPass ? 1 : 0;
        }
        // A frame that logs a pass on #12 at 320x240, a cleared 640x480 pass, a draw with #12 in
        // texture slot 0 and a present adds one each to the copy passes, the copy draws and the
        // presents.
        if (inCopyPass && line.find("fragmentTextures=[0:" + renderingId + "]") != std::string::npos)
            ++copyDraws;
        smallerPresents += smaller && line.rfind("commandBuffer.presentDrawable", 0) == 0 ? 1 : 0;
        EXPECT_EQ(std::string::npos, line.find("blitEncoder.copyFromTexture")) << line;
    }
    // Keeps the two equalities below from passing on empty logs, where each would compare 0 with
    // 0.
    EXPECT_GE(smallerPresents, 2);
    EXPECT_EQ(smallerPresents, copyPasses) << "each frame presented at the smaller size is copied";
    EXPECT_EQ(copyPasses, copyDraws) << "one draw of the rendering in each";
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

// On Metal a display the scripts asked for is built once: asking again for
// its sizes or buffers neither rebuilds it nor reports a wrong surface kind.
TEST(ShellDisplays, OnMetalAnExternalDisplayIsBuiltOnlyOnTheFirstRequest)
{
    CapturedConsole console;
    ASSERT_TRUE(PrepareShellData());
    const std::string folder = MakeTestTempFolder("orvix-metal-external-");
    {
        setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
        ShellRun run;
        const bool started = run.Start();
        unsetenv("ORVIX_METAL_RECORDING");
        ASSERT_TRUE(started);
        ASSERT_NE(nullptr, GetCurrentGfxDeviceMetal());
        UIScreen* external = UIScreen::ConnectExternalScreen(800, 600);
        DisplayConnection* connection = DisplayManager::Instance().display(external);
        ASSERT_NE(nullptr, connection);
        int w = 0, h = 0;
        // The first question about the size builds the display's surface, which is why the surface
        // is asserted after this call.
        DisplayManagerSystemExtents(external, &w, &h);
        EXPECT_EQ(800, w);
        EXPECT_EQ(600, h);
        ASSERT_NE(nullptr, connection->surface());
        // The address is remembered as the buffer's identity: if later requests return the same
        // pointer, the surface was not rebuilt.
        const RenderSurfaceBase* color = connection->surface()->engineColorBuffer;
        ASSERT_NE(nullptr, color);
        DisplayManagerSystemExtents(external, &w, &h);
        RenderSurfaceBase* again = nullptr;
        // Asks for the colour buffer alone, with null in the depth buffer's place.
        DisplayManagerRenderingBuffers(external, &again, nullptr);
        EXPECT_EQ(color, again) << "the same buffers, not rebuilt ones";
        EXPECT_EQ(0, console.Count("_surface->api != apiMetal"));
        NSRunLoop::Main().StepRefreshes(2);
        // Presenting must not rebuild the surface either, so the pointer is compared once more
        // after a frame.
        EXPECT_EQ(color, connection->surface()->engineColorBuffer);
        // Detached while the shell is still running, so the screen does not remain connected for
        // the tests that follow.
        UIScreen::DisconnectExternalScreen(external);
    }
    EXPECT_TRUE(DeleteFileOrDirectory(folder.c_str()));
    EXPECT_EQ(0, console.Count("(Filename:")) << console.Text();
}

// The engine view's pixels are its points times its content scale, and the
// drawables of a Metal layer take that size.
TEST(EngineView, ItsPixelSizeIsItsPointsTimesItsContentScale)
{
    // The views are not handed this manager, yet the sizes read from it follow them. It is
    // declared first so that it outlives them.
    ScreenManagerIPhone screen;
    // The layer class is static and shared by the whole process. Whether one was set is noted here
    // so that the last line can put a matching state back.
    const bool hadLayerClass = OrvixRenderingView::layerClass() != nullptr;
    {
        // With scale 2, 320x240 points become 640x480 pixels, and an update to 100x50 points
        // becomes 200x100.
        OrvixView view(CGRect{0.0f, 0.0f, 320.0f, 240.0f}, 2.0f);
        EXPECT_EQ(2.0f, view.contentScale());
        EXPECT_EQ(nullptr, view.metalLayer());
        view.willRotateToOrientation(3, 0);
        EXPECT_EQ(640, screen.GetWidth());
        EXPECT_EQ(480, screen.GetHeight());
        view.onUpdateSurfaceSize(100.0f, 50.0f);
        EXPECT_EQ(200, screen.GetWidth());
        EXPECT_EQ(100, screen.GetHeight());
    }
    {
        OrvixView plain(CGRect{0.0f, 0.0f, 320.0f, 240.0f});
        EXPECT_EQ(1.0f, plain.contentScale());
        // Without a scale argument the factor is 1, so points and pixels are the same number.
        plain.willRotateToOrientation(3, 0);
        EXPECT_EQ(320, screen.GetWidth());
    }
    // Has to come before the view is made, because the view's layer is of the class selected here.
    OrvixRenderingView::InitializeForAPI(apiMetal);
    {
        OrvixView metal(CGRect{0.0f, 0.0f, 320.0f, 240.0f}, 3.0f);
        EXPECT_STREQ("CAMetalLayer", metal.layerClassName());
        ASSERT_NE(nullptr, metal.metalLayer());
        EXPECT_FALSE(metal.metalLayer()->framebufferOnly);
        // The drawables have their size right after construction: 320 * 3 = 960 by 240 * 3 = 720.
        // The update below gives 100 * 3 = 300 by 50 * 3 = 150.
        EXPECT_EQ(960, metal.metalLayer()->drawableWidth);
        EXPECT_EQ(720, metal.metalLayer()->drawableHeight);
        metal.onUpdateSurfaceSize(100.0f, 50.0f);
        EXPECT_EQ(300, metal.metalLayer()->drawableWidth);
        EXPECT_EQ(150, metal.metalLayer()->drawableHeight);
    }
    // Later tests create views too and would otherwise get Metal layers.
    OrvixRenderingView::InitializeForAPI(hadLayerClass ? apiOpenGLES2 : 0);
}
}
