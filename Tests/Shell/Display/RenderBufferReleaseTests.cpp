// Cameras rendering into an external display's buffers when those buffers
// are remade or the screen goes away: they render to the back buffer again
// instead of into freed surfaces.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/Orvix/DisplayManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace render_buffer_release_tests
{
using namespace ShellTest;

// Owns a game object with a camera for the length of a test. Used as a local of the test body, it
// is destroyed before TearDown stops the shell, while the engine is still running.
class CameraObject
{
public:
    CameraObject()
        : m_Object(CreateGameObjectWithComponents("Display camera", true, 0, "Transform", "Camera", nullptr))
    {
    }
    ~CameraObject() { DestroyGameObjectHierarchy(*m_Object); }
    // The dereference relies on the Camera component added in the constructor.
    Camera& camera() { return *static_cast<Camera*>(m_Object->QueryComponentExactClassID(ClassID_Camera)); }

private:
    Orvix::GameObject* m_Object;
};

// Gives the camera one colour surface, passed as an array of one through the parameter's address,
// together with a depth surface.
void AimAt(Camera& camera, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    camera.SetTargetSurfaces(0, 1, &color, depth, nullptr);
}

// Both surfaces must match, so a camera with only its depth buffer elsewhere does not pass. The
// device is asked at each call, which compares against its present back buffer.
bool OnTheBackBuffer(Camera& camera)
{
    return camera.GetTargetColorBuffer(0) == GetGfxDevice().GetBackBufferColorSurface() &&
           camera.GetTargetDepthBuffer() == GetGfxDevice().GetBackBufferDepthSurface();
}

// The external screen's buffers, made as the scripts would ask for them.
void ExternalBuffers(UIScreen* screen, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    // Cleared first, so that a call which fills in nothing leaves null behind for the ASSERTs and
    // never an old pointer.
    color = depth = nullptr;
    DisplayManagerRenderingBuffers(screen, &color, &depth);
}

// A running shell with an external screen whose buffers the scripts asked for.
class RenderBufferReleaseTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so it has to cope with a
    // half-finished set-up.
    void SetUp() override
    {
        ASSERT_TRUE(PrepareShellData());
        run.reset(new ShellRun());
        ASSERT_TRUE(run->Start());
        external = UIScreen::ConnectExternalScreen(800, 600);
        ExternalBuffers(external, color, depth);
        ASSERT_NE(nullptr, color);
        ASSERT_NE(nullptr, depth);
    }
    void TearDown() override
    {
        // Null when the test disconnected the screen itself or SetUp stopped before connecting it.
        // The screen goes while the shell still runs.
        if (external != nullptr)
            UIScreen::DisconnectExternalScreen(external);
        run.reset();
    }

    std::unique_ptr<ShellRun> run;
    UIScreen* external = nullptr;
    // These two belong to the display and must not be used as surfaces once its screen is
    // disconnected.
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};

TEST_F(RenderBufferReleaseTest, CamerasOnADisconnectedScreenRenderToTheBackBufferAgain)
{
    // One camera uses both of the display's buffers, one its depth buffer only, and one neither.
    CameraObject onColor, onDepthOnly, elsewhere;
    AimAt(onColor.camera(), color, depth);
    // Only the depth buffer is the display's: it is released as well.
    AimAt(onDepthOnly.camera(), GetGfxDevice().GetBackBufferColorSurface(), depth);
    ASSERT_TRUE(OnTheBackBuffer(elsewhere.camera()));

    UIScreen::DisconnectExternalScreen(external);
    // Keeps TearDown from disconnecting the same screen a second time.
    external = nullptr;
    EXPECT_TRUE(OnTheBackBuffer(onColor.camera()));
    EXPECT_TRUE(OnTheBackBuffer(onDepthOnly.camera()));
    EXPECT_TRUE(OnTheBackBuffer(elsewhere.camera())) << "untouched";

    // The next frames render with every camera on live surfaces.
    NSRunLoop::Main().StepRefreshes(2);
    EXPECT_TRUE(OnTheBackBuffer(onColor.camera()));
}

TEST_F(RenderBufferReleaseTest, RemadeBuffersKeepTheirSurfacesSoTheirCamerasRenderIntoTheNewOnes)
{
    CameraObject camera;
    AimAt(camera.camera(), color, depth);

    // The new size is picked up during the refreshes that follow, so the buffers are asked for
    // again only after them.
    DisplayManagerSetRenderingResolution(external, 400, 300);
    NSRunLoop::Main().StepRefreshes(2);
    RenderSurfaceBase* newColor = nullptr;
    RenderSurfaceBase* newDepth = nullptr;
    ExternalBuffers(external, newColor, newDepth);
    ASSERT_NE(nullptr, newColor);
    // A width of 400 instead of 800 proves the remake; the equal pointers below then show that the
    // camera needed no new target.
    ASSERT_EQ(400, newColor->width) << "the buffers were remade";
    EXPECT_EQ(color, newColor) << "refilled in place";
    EXPECT_EQ(depth, newDepth);
    EXPECT_EQ(color, camera.camera().GetTargetColorBuffer(0));
    EXPECT_EQ(depth, camera.camera().GetTargetDepthBuffer());
}

TEST_F(RenderBufferReleaseTest, ReleasingBuffersNoCameraUsesChangesNoCamera)
{
    CameraObject camera;
    AimAt(camera.camera(), color, depth);
    // Only the address matters: it matches no camera's surface, and as there is no surface behind
    // it, it may be compared but not read.
    int unrelated = 0;
    ReleaseRenderBuffers(reinterpret_cast<RenderSurfaceBase*>(&unrelated), nullptr);
    ReleaseRenderBuffers(nullptr, nullptr);
    EXPECT_EQ(color, camera.camera().GetTargetColorBuffer(0));
    EXPECT_EQ(depth, camera.camera().GetTargetDepthBuffer());
}
}
