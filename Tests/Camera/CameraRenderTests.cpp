/*
 * Renders frames on a device with a 64 x 64 target and checks the order cameras draw in, how hooks
 * behave, what a clear leaves in the pixels and which values reach the shaders. The order tests
 * register a hook that logs camera names into one list shared by the file, so they empty it first.
 * The pixel tests clear the target to black before the cameras render, so that a read-back shows
 * what the camera itself wrote.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace camera_render_tests
{
using namespace CameraTest;

typedef CameraDeviceTest CameraRenderTest;

// What the before-render hook saw, by camera name.
std::vector<std::string>& RenderOrder()
{
    static std::vector<std::string> order;
    return order;
}

void RecordRender(Camera& camera)
{
    RenderOrder().push_back(camera.GetGameObject().GetName());
}

// Off-screen cameras go first, so their textures are drawn before the cameras that render to the
// screen.
void RenderFrame()
{
    GetCameraManager().RenderOffscreenCameras();
    GetCameraManager().RenderCameras();
}

// Depth sorts the screen cameras and equal depths keep the order of creation, so late, made first,
// draws last. The off-screen camera leads despite its depth of 10, because its list is walked
// first.
TEST_F(CameraRenderTest, EqualDepthsRenderInEnableOrderAndOffscreenCamerasFirst)
{
    RenderOrder().clear();
    ASSERT_TRUE(AddCameraEventCallback(kCameraEventBeforeCameraRender, RecordRender));
    Camera& late = cameras.Make("late");
    late.SetDepth(1.0f);
    cameras.Make("first");
    cameras.Make("second");
    Camera& offscreen = cameras.Make("offscreen");
    offscreen.SetDepth(10.0f);
    // A render texture stand-in: the camera moves to the off-screen list.
    Object* texture = Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, texture);
    offscreen.SetTargetTexture(texture);
    EXPECT_EQ(1u, GetCameraManager().GetOffScreenCameras().size());

    RenderFrame();
    const std::vector<std::string> expected = {"offscreen", "first", "second", "late"};
    EXPECT_EQ(expected, RenderOrder());
    offscreen.SetTargetTexture(nullptr);
    DestroySingleObject(texture);
}

// Passes the camera to enable to the hook, whose signature has room only for the camera being
// rendered. It is null outside the test that uses it.
Camera* s_CameraToEnable = nullptr;
void EnableOtherCamera(Camera& camera)
{
    RecordRender(camera);
    if (s_CameraToEnable != nullptr && &camera != s_CameraToEnable)
        s_CameraToEnable->SetEnabled(true);
}

// The walk must not pick up a camera enabled in the middle of it. In the second frame the hook
// enables joiner again before its turn, and it still renders once.
TEST_F(CameraRenderTest, CameraEnabledDuringTheWalkRendersFromTheNextFrame)
{
    RenderOrder().clear();
    cameras.Make("walker");
    Camera& joiner = cameras.Make("joiner");
    joiner.SetEnabled(false);
    s_CameraToEnable = &joiner;
    ASSERT_TRUE(AddCameraEventCallback(kCameraEventBeforeCameraRender, EnableOtherCamera));
    RenderFrame();
    EXPECT_EQ(std::vector<std::string>{"walker"}, RenderOrder());
    RenderOrder().clear();
    RenderFrame();
    EXPECT_EQ((std::vector<std::string>{"walker", "joiner"}), RenderOrder());
    s_CameraToEnable = nullptr;
}

// Runs inside the camera's own render, so the nested Render must be refused before it fires the
// hooks, or this function would call itself without end.
void RenderAgain(Camera& camera)
{
    CameraCullingResults results;
    camera.Cull(results);
    camera.Render(results, nullptr, kRenderFlagSetRenderTarget);
}

TEST_F(CameraRenderTest, RenderingACameraThatIsRenderingIsRefused)
{
    cameras.Make("cam");
    ASSERT_TRUE(AddCameraEventCallback(kCameraEventBeforeCameraRender, RenderAgain));
    CapturedConsole console;
    RenderFrame();
    EXPECT_EQ(1, console.Count("Attempting to render from a camera that is currently rendering. Create a copy of the "
                               "camera (Camera.CopyFrom) if you wish to do this."));
}

void NoOpHook(Camera&) {}
void OtherNoOpHook(Camera&) {}

// An event takes 20 entries, repeats included. A full list refuses the next hook with a message
// that names the event, and a removal makes room again.
TEST_F(CameraRenderTest, TwentyFirstHookIsRefusedWithAReport)
{
    // Twenty distinct functions are not needed: the list holds entries, not names.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(AddCameraEventCallback(kCameraEventBeforeStandaloneRender, NoOpHook));
    CapturedConsole console;
    EXPECT_FALSE(AddCameraEventCallback(kCameraEventBeforeStandaloneRender, OtherNoOpHook));
    EXPECT_TRUE(console.Contains("BeforeStandaloneRender"));
    RemoveCameraEventCallback(kCameraEventBeforeStandaloneRender, NoOpHook);
    EXPECT_TRUE(AddCameraEventCallback(kCameraEventBeforeStandaloneRender, OtherNoOpHook));
}

// The expected bytes are the colour times 255, rounded: 0.25 gives 63.75, so 64, and 0.75 gives
// 191.25, so 191. Opposite corners show that the clear spans the target.
TEST_F(CameraRenderTest, SolidColorClearReadsBackTheBackground)
{
    Camera& camera = cameras.Make("cam");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    device->BeginFrame();
    ClearToBlack();
    RenderFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {64, 128, 191, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(63, 63), {64, 128, 191, 255}));
    device->EndFrame();
}

// Half of 64 is 32, so pixels 0 to 31 are inside on each axis; 31 and 32 test both sides of the
// edge.
TEST_F(CameraRenderTest, ViewportClearsOnlyTheBottomLeftQuarter)
{
    Camera& camera = cameras.Make("cam");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    camera.SetViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    device->BeginFrame();
    ClearToBlack();
    RenderFrame();
    // Rows 0-31 are the bottom rows: a flipped rect would clear the top-left.
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(31, 31), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(32, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(0, 32), {0, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(0, 63), {0, 0, 0, 255}));
    device->EndFrame();
}

TEST_F(CameraRenderTest, DepthOnlyAndNothingLeaveTheColour)
{
    const uint32_t flags[] = {kCameraClearDepthOnly, kCameraClearNothing};
    for (uint32_t clearFlags : flags)
    {
        // Each round has its own camera, destroyed at the end, so the two flags are tested apart.
        // The white background would show against the black if colour were cleared.
        Camera& camera = cameras.Make("cam");
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        device->BeginFrame();
        ClearToBlack();
        RenderFrame();
        EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {0, 0, 0, 255})) << clearFlags;
        device->EndFrame();
        cameras.DestroyAll();
    }
}

// A 64 x 64 colour with a 32 x 32 depth is refused as a whole: the camera keeps the colour buffer
// it had and does not take the new one alone.
TEST_F(CameraRenderTest, TargetBuffersOfOtherSizesAreRefusedAndTheTargetsKept)
{
    Camera& camera = cameras.Make("cam");
    const TextureID colorTexture = device->CreateTextureID();
    RenderSurfaceBase* color = device->CreateRenderColorSurface(colorTexture, 64, 64, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceBase* smallDepth = device->CreateRenderDepthSurface(TextureID(), 32, 32, 1, kTexDim2D, 2, 0);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 64, 64, 1, kTexDim2D, 2, 0);
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, smallDepth);
    ASSERT_NE(nullptr, depth);
    RenderSurfaceBase* const back = camera.GetTargetColorBuffer(0);
    {
        CapturedConsole console;
        const RenderBufferHandle colors[1] = {{0, color}};
        EXPECT_FALSE(camera.SetTargetBuffers(colors, 1, RenderBufferHandle{0, smallDepth}));
        EXPECT_TRUE(console.Contains("Camera.SetTargetBuffers can only accept RenderBuffers with same size."));
    }
    EXPECT_EQ(back, camera.GetTargetColorBuffer(0));

    // Matching buffers: the camera clears them, not the back buffer.
    const RenderBufferHandle colors[1] = {{0, color}};
    ASSERT_TRUE(camera.SetTargetBuffers(colors, 1, RenderBufferHandle{0, depth}));
    EXPECT_EQ(color, camera.GetTargetColorBuffer(0));
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    device->BeginFrame();
    ClearToBlack();
    RenderFrame();
    // ReadPixel reads the bound target, still the camera's own colour surface here; binding the
    // back buffer below then shows that it stayed black.
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {64, 128, 191, 255}));
    RenderTargetSetup backSetup = MakeRenderTargetSetup();
    backSetup.color[0] = device->GetBackBufferColorSurface();
    backSetup.depth = device->GetBackBufferDepthSurface();
    backSetup.colorCount = 1;
    device->SetRenderTargets(backSetup);
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {0, 0, 0, 255}));
    device->EndFrame();
    // The camera goes before the surfaces, as it still has two of them as its targets.
    cameras.DestroyAll();
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(smallDepth);
    device->DestroyRenderSurface(depth);
}

// With near 0.3 and far 1000, far / near is 3333.3333. The depth parameters are 1 - far / near,
// far / near, and both again divided by far. The projection parameters end with 1 / far = 0.001,
// and screen z is 1 + 1 / width.
TEST_F(CameraRenderTest, SetupRenderPublishesTheCameraValues)
{
    Camera& camera = cameras.Make("cam");
    PlaceAtOrigin(camera);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    camera.SetupRender(nullptr, kRenderFlagSetRenderTarget);
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const Vector4f z = values.GetVector(kShaderVecZBufferParams);
    EXPECT_NEAR(-3332.3333f, z.x, 1e-2f);
    EXPECT_NEAR(3333.3333f, z.y, 1e-2f);
    EXPECT_NEAR(-3.3323333f, z.z, 1e-5f);
    EXPECT_NEAR(3.3333333f, z.w, 1e-5f);
    const Vector4f p = values.GetVector(kShaderVecProjectionParams);
    EXPECT_FLOAT_EQ(1.0f, p.x);
    EXPECT_FLOAT_EQ(0.3f, p.y);
    EXPECT_FLOAT_EQ(1000.0f, p.z);
    EXPECT_FLOAT_EQ(0.001f, p.w);
    const Vector4f screen = values.GetVector(kShaderVecScreenParams);
    EXPECT_FLOAT_EQ(64.0f, screen.x);
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 64.0f, screen.z);
    EXPECT_FLOAT_EQ(0.0f, values.GetVector(kShaderVecOrthoParams).w);
    EXPECT_EQ(RectInt(0, 0, 64, 64), GetCameraManager().GetCurrentPixelRect());
    EXPECT_EQ(RectInt(0, 0, 64, 64), device->GetViewport());
    EXPECT_TRUE(IsCameraKeywordEnabled(kCameraKeywordColorSpaceGamma));
    EXPECT_FALSE(IsCameraKeywordEnabled(kCameraKeywordHDR));

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetAspect(1.5f);
    // The vector holds half the width, 5 * 1.5 = 7.5, then half the height, and w = 1 for an
    // orthographic camera. No flag is passed, yet the values are still published.
    camera.SetupRender(nullptr, 0);
    const Vector4f ortho = values.GetVector(kShaderVecOrthoParams);
    EXPECT_FLOAT_EQ(7.5f, ortho.x);
    EXPECT_FLOAT_EQ(5.0f, ortho.y);
    EXPECT_FLOAT_EQ(0.0f, ortho.z);
    EXPECT_FLOAT_EQ(1.0f, ortho.w);
}
}
