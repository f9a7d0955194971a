// Display connections: which buffers a surface rebuild makes, requested
// rendering sizes, screens connecting and disconnecting, and the list the
// engine is told about.
#include <gtest/gtest.h>

#include <string>

#include "Classes/Orvix/DisplayManager.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"

namespace display_manager_tests
{
// Records what the connection asks the backend to make, as letters:
// S system, T rendering target, D depth, E engine surfaces.
class RecordingBackend : public DisplaySurfaceBackend
{
public:
    // Reads the flag at call time, so a test can switch support on or off between connections
    // without installing another backend.
    bool SupportsMultisampling() const override { return multisampling; }
    void CreateSystemSurface(OrvixDisplaySurfaceGLES& surface, bool mainDisplay) override
    {
        // Of the creation hooks here, only this one goes on to the base class. The rendering
        // target, depth buffer and engine surfaces are recorded but never made, so tests with this
        // backend can check sizes and calls but not those buffers.
        made += "S";
        DisplaySurfaceBackend::CreateSystemSurface(surface, mainDisplay);
    }
    void CreateRenderingSurface(OrvixDisplaySurfaceGLES&) override { made += "T"; }
    void CreateDepthBuffer(OrvixDisplaySurfaceGLES&) override { made += "D"; }
    void CreateEngineSurfaces(OrvixDisplaySurfaceGLES&, bool) override { made += "E"; }
    void Present(OrvixDisplaySurfaceGLES&, bool) override { ++presents; }

    bool multisampling = false;
    // Letters are appended in call order, so comparing with "STDE" checks the sequence as well as
    // the set. Nothing clears it automatically: a test empties it just before the step it wants to
    // look at.
    std::string made;
    int presents = 0;
};

class CountingSink : public DeferredPlatformEventSink
{
public:
    void Deliver(DeferredPlatformEvent event) override
    {
        // Other deferred events reach this sink too and are ignored, so the count holds display
        // updates only.
        if (event == kDeferredDisplaysUpdated)
            ++displaysUpdated;
    }
    int displaysUpdated = 0;
};

class DisplayManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetHeadlessDisplaySize(320, 200);
        // The manager and the event queue are given the addresses of fixture members. TearDown has
        // to take both pointers back, because the members die with the test.
        SetDisplaySurfaceBackend(&backend);
        SetDeferredPlatformEventSink(&sink);
        // Runs after the sink is installed, so leftovers land in this sink; the count they may
        // have raised is then set back to 0.
        DeliverDeferredPlatformEvents(); // nothing left over from earlier tests
        sink.displaysUpdated = 0;
    }
    void TearDown() override
    {
        // Destroyed while the recording backend is still installed, so whatever the connections
        // ask for on their way out goes to an object that still exists.
        DisplayManager::Destroy();
        UIScreen::ResetExternalScreens();
        SetDisplaySurfaceBackend(nullptr);
        SetDeferredPlatformEventSink(nullptr);
        SetHeadlessDisplaySize(640, 480);
    }
    static RenderingSurfaceParams Params(int msaa, int w, int h, int depthOff, int cvCache)
    {
        // The fourth field stays 0 in these tests. A width or height of -1 asks for the presented
        // size.
        RenderingSurfaceParams params = {msaa, w, h, 0, depthOff, cvCache};
        return params;
    }

    RecordingBackend backend;
    CountingSink sink;
};

TEST_F(DisplayManagerTest, RebuildMakesOnlyWhatTheChangeNeeds)
{
    struct Case
    {
        const char* what;
        bool multisampling;
        RenderingSurfaceParams params;
        const char* made;
        // The size expected after the second build. The presented size stays 320 x 200 in each
        // case and is checked separately.
        unsigned targetW, targetH;
        int msaaSamples;
    };
    // Each row is a second request made after a plain first build. For (100, -1) the width becomes
    // 100 and the height keeps the presented 200, so the target, depth buffer and engine surfaces
    // are remade while the system buffer stays: "TDE", without an S.
    const Case cases[] = {
        {"the same request again", false, Params(0, -1, -1, 0, 0), "", 320, 200, 0},
        {"a rendering width of its own", false, Params(0, 100, -1, 0, 0), "TDE", 100, 200, 0},
        {"a rendering size of 0 is the presented size", false, Params(0, 0, 0, 0, 0), "", 320, 200, 0},
        // A new depth buffer needs new engine surfaces: the old depth surface names a destroyed buffer.
        {"depth and stencil turned off", false, Params(0, -1, -1, 1, 0), "DE", 320, 200, 0},
        {"a texture-cache target", false, Params(0, -1, -1, 0, 1), "TE", 320, 200, 0},
        {"samples without multisampling support", false, Params(4, -1, -1, 0, 0), "", 320, 200, 0},
        {"samples with multisampling support", true, Params(4, -1, -1, 0, 0), "TDE", 320, 200, 4},
    };
    for (const Case& c : cases)
    {
        // A fresh screen and connection for each row, so no buffers carry over and the first build
        // starts from nothing.
        UIScreen* screen = UIScreen::ConnectExternalScreen(320, 200);
        DisplayConnection connection(screen);
        connection.createView(true);
        backend.multisampling = c.multisampling;
        backend.made.clear();
        connection.recreateSurface(Params(0, -1, -1, 0, 0));
        EXPECT_EQ("STDE", backend.made) << "the first build makes everything";
        backend.made.clear();
        // Only the calls of this second build are in the record, because it was emptied after the
        // baseline build above.
        connection.recreateSurface(c.params);
        EXPECT_EQ(c.made, backend.made) << c.what;
        const OrvixDisplaySurfaceBase* surface = connection.surface();
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(c.targetW, surface->targetW) << c.what;
        EXPECT_EQ(c.targetH, surface->targetH) << c.what;
        EXPECT_EQ(320u, surface->systemW) << c.what;
        EXPECT_EQ(200u, surface->systemH) << c.what;
        EXPECT_EQ(c.msaaSamples, surface->msaaSamples) << c.what;
        UIScreen::ResetExternalScreens();
    }
}

TEST_F(DisplayManagerTest, AResizedViewRebuildsTheSystemBufferAndTheTarget)
{
    UIScreen* screen = UIScreen::ConnectExternalScreen(320, 200);
    DisplayConnection connection(screen);
    connection.createView(true);
    connection.recreateSurface(Params(0, -1, -1, 0, 0));
    backend.made.clear();
    // The parameters stay the same and only the view turns from 320 x 200 to 200 x 320. The
    // rebuild must therefore compare the view's size with the surface's, not just the request with
    // the last request.
    connection.view()->SetFrame(CGRect{0.0f, 0.0f, 200.0f, 320.0f});
    connection.recreateSurface(Params(0, -1, -1, 0, 0));
    EXPECT_EQ("STDE", backend.made);
    EXPECT_EQ(200u, connection.surface()->targetW);
    EXPECT_EQ(320u, connection.surface()->targetH);
}

TEST_F(DisplayManagerTest, ARequestedResolutionAppliesAfterTheFrameBeingPresented)
{
    UIScreen* screen = UIScreen::ConnectExternalScreen(320, 200);
    DisplayManager& manager = DisplayManager::Instance();
    int w = 0;
    int h = 0;
    // Asking for the extents also gives the external screen its surface. The checks below
    // dereference surface() and rely on that.
    DisplayManagerSystemExtents(screen, &w, &h);
    EXPECT_EQ(320, w);
    EXPECT_EQ(200, h);
    DisplayConnection* connection = manager.display(screen);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(320u, connection->surface()->targetW) << "(-1, -1) renders at the presented size";

    // Only stores the request. The buffers keep their size until present() has shown the current
    // frame, so a frame is never presented from buffers that were swapped under it.
    DisplayManagerSetRenderingResolution(screen, 160, 100);
    EXPECT_EQ(320u, connection->surface()->targetW) << "not before the present";
    backend.presents = 0;
    manager.present();
    EXPECT_EQ(1, backend.presents) << "the main display has no surface yet: only the external one presents";
    EXPECT_EQ(160u, connection->surface()->targetW);
    EXPECT_EQ(100u, connection->surface()->targetH);
    EXPECT_EQ(160.0f, connection->requestedRenderingWidth());
    EXPECT_EQ(100.0f, connection->requestedRenderingHeight());
    backend.made.clear();
    // The request was used up by the present before, so this one must leave the buffers alone.
    manager.present();
    EXPECT_EQ("", backend.made) << "one request, one rebuild";
}

TEST_F(DisplayManagerTest, ScreensConnectingAndDisconnectingRefreshTheEnginesListOnce)
{
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(1u, manager.displayCount());
    ASSERT_NE(nullptr, manager.mainDisplay());

    UIScreen* screen = UIScreen::ConnectExternalScreen(800, 600);
    EXPECT_EQ(2u, manager.displayCount());
    EXPECT_TRUE(DisplayManagerDisplayAvailable(screen));
    const std::vector<void*> displays = CollectAvailableDisplays();
    ASSERT_EQ(2u, displays.size());
    EXPECT_EQ(&UIScreen::MainScreen(), displays[0]) << "main screen first";
    EXPECT_EQ(screen, displays[1]);
    // Connecting only queues the update; the sink hears of it when the queue is delivered.
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(1, sink.displaysUpdated);

    // Never used by the engine: no surface, so neither prepared nor presented.
    int visited = 0;
    manager.enumerateDisplaysWithBlock([&visited](DisplayConnection&) { ++visited; });
    EXPECT_EQ(0, visited);

    UIScreen::DisconnectExternalScreen(screen);
    EXPECT_EQ(1u, manager.displayCount()) << "removed although it never had a surface";
    EXPECT_EQ(1u, CollectAvailableDisplays().size());
    DeliverDeferredPlatformEvents();
    // The sink's count runs on from the connection, so 2 means one update for connecting and one
    // for disconnecting.
    EXPECT_EQ(2, sink.displaysUpdated);
}

TEST_F(DisplayManagerTest, ExternalScreensGetAViewAndSurfaceOnlyWhenTheEngineAsks)
{
    UIScreen* screen = UIScreen::ConnectExternalScreen(800, 600);
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(nullptr, connection->view());
    EXPECT_EQ(nullptr, connection->surface());
    // A non-null marker that is never dereferenced. Finding null afterwards proves the call wrote
    // the result rather than leaving the argument as it was.
    RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(1);
    DisplayManagerRenderingBuffers(screen, &color, nullptr);
    EXPECT_EQ(nullptr, color) << "nothing to render into on a headless external screen";
    ASSERT_NE(nullptr, connection->view());
    ASSERT_NE(nullptr, connection->window());
    EXPECT_TRUE(connection->window()->IsKeyAndVisible());
    ASSERT_NE(nullptr, connection->surface());
    backend.made.clear();
    // Both result pointers may be null; the call then only makes sure that the display has its
    // buffers.
    DisplayManagerRenderingBuffers(screen, nullptr, nullptr);
    EXPECT_EQ("", backend.made) << "made once";
    int visited = 0;
    DisplayManager::Instance().enumerateDisplaysWithBlock([&visited](DisplayConnection&) { ++visited; });
    // The same enumeration passes over a connection without a surface; this one now has a surface
    // and is visited.
    EXPECT_EQ(1, visited);
}

TEST_F(DisplayManagerTest, TheMainScreenTakesTheControllersViewNotOneOfItsOwn)
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    ASSERT_NE(nullptr, main);
    // For the main screen this makes no view. The view arrives through createWithWindow, and the
    // screen size checked below is that view's.
    main->createView(true);
    EXPECT_EQ(nullptr, main->view()) << "reported, nothing made";
    UIWindow window(CGRect{0.0f, 0.0f, 320.0f, 200.0f});
    UIView view(CGRect{0.0f, 0.0f, 320.0f, 200.0f});
    main->createWithWindow(&window, &view);
    EXPECT_EQ(&view, main->view());
    EXPECT_EQ(320.0f, main->screenWidth());
    EXPECT_EQ(200.0f, main->screenHeight());
}
}
