/*
 * Renders cameras on the headless device and checks the order of script hooks, the pixels left
 * behind and the state each camera returns to. A recording scripting service is installed for the
 * whole fixture, so each test can compare the hooks fired by frame renders and standalone renders.
 * The cubemap tests add a texture service that hands out one temporary render texture and takes a
 * snapshot of the camera whenever a face is read. Tests that sample pixels do so between
 * BeginFrame and EndFrame, or from inside the cubemap render itself.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace camera_standalone_render_tests
{
using namespace CameraTest;

// The scripts' static camera hooks as the bridge is asked to fire them; it
// can disable a camera from its pre-cull hook.
class RecordingScripting : public ScriptingServices
{
public:
    void FireCameraCallback(int callback, Object& camera) override
    {
        // The callback number is used directly as an index, so the names must stay in the order of
        // the callback constants and a new callback needs an entry here.
        static const char* const kNames[] = {"precull", "prerender", "postrender"};
        calls.push_back(kNames[callback]);
        // The call is recorded before the camera is disabled, so the log still holds the pre-cull
        // that caused it. The pointer is not cleared afterwards, so the same camera is disabled
        // again at each later pre-cull.
        if (callback == kScriptingCameraPreCull && &camera == disableOnPreCull)
            disableOnPreCull->SetEnabled(false);
    }

    std::vector<std::string> calls;
    // Null matches no camera, so by default the hooks are only recorded.
    Camera* disableOnPreCull = nullptr;
};

class CameraStandaloneTest : public CameraDeviceTest
{
protected:
    // Draws one frame through the manager, with the offscreen cameras ahead of the on-screen ones.
    // Unlike StandaloneRender, this path skips a camera that is disabled.
    void RenderFrame()
    {
        GetCameraManager().RenderOffscreenCameras();
        GetCameraManager().RenderCameras();
    }

    // With a solid clear, the colour of a single pixel tells whether this camera has rendered.
    Camera& SolidColorCamera(const ColorRGBAf& color)
    {
        Camera& camera = cameras.Make("cam");
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(color);
        return camera;
    }

    RecordingScripting scripting;
    // Members are destroyed in reverse order, so declaring this after scripting keeps the recorder
    // alive for as long as the override exists.
    ScopedServiceOverride<ScriptingServices> scriptingOverride{GetScriptingServicesSlot(), scripting};
};

const std::vector<std::string> kAllHooks = {"precull", "prerender", "postrender"};

TEST_F(CameraStandaloneTest, FrameRenderRunsPreCullBeforeTheRenderHooks)
{
    cameras.Make("cam");
    RenderFrame();
    EXPECT_EQ(kAllHooks, scripting.calls);
}

TEST_F(CameraStandaloneTest, CameraDisabledInItsPreCullSkipsTheFrameButRendersStandalone)
{
    Camera& camera = SolidColorCamera(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    scripting.disableOnPreCull = &camera;
    device->BeginFrame();
    // Black differs from the camera's red, so a skipped render can be told from one that ran.
    ClearToBlack();
    RenderFrame();
    EXPECT_EQ(std::vector<std::string>{"precull"}, scripting.calls);
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {0, 0, 0, 255}));

    scripting.calls.clear();
    // The camera is still disabled here, and its pre-cull hook disables it once more, yet the
    // render goes on through all three hooks and leaves red.
    camera.StandaloneRender(kRenderFlagSetRenderTarget);
    EXPECT_EQ(kAllHooks, scripting.calls);
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {255, 0, 0, 255}));
    device->EndFrame();
}

TEST_F(CameraStandaloneTest, CullPicksTheExplicitReplacementOverTheCamerasOwn)
{
    struct Case
    {
        int storedShader;
        const char* storedTag;
        int explicitShader;
        const char* explicitTag;
        int expectedShader;
        const char* expectedTag;
    };
    // A non-zero explicit shader wins and brings its own tag: stored 7 with "A" against explicit 9
    // with "B" gives 9 and "B". An explicit shader of 0 means none was given, so its tag is
    // dropped too and the stored pair is used, as in the second row.
    const Case cases[] = {
        {0, "", 0, "", 0, ""},
        {7, "RenderType", 0, "ignored", 7, "RenderType"},
        {7, "A", 9, "B", 9, "B"},
        {0, "", 9, "", 9, ""},
    };
    Camera& camera = cameras.Make("cam");
    for (const Case& c : cases)
    {
        camera.SetReplacementShader(c.storedShader, c.storedTag);
        // Declared inside the loop so that a replacement from the previous row cannot pass for
        // this row's result.
        CameraCullingResults results;
        camera.StandaloneCull(c.explicitShader, c.explicitTag, results);
        EXPECT_TRUE(results.isValid);
        EXPECT_EQ(c.expectedShader, results.shaderReplace.shaderInstanceID) << c.storedShader << "/" << c.explicitShader;
        EXPECT_STREQ(c.expectedTag, results.shaderReplace.tag.c_str()) << c.storedShader << "/" << c.explicitShader;
    }
    camera.ResetReplacementShader();
    CameraCullingResults results;
    camera.Cull(results);
    EXPECT_EQ(0, results.shaderReplace.shaderInstanceID);
}

TEST_F(CameraStandaloneTest, ReplacementRenderRunsNoRenderHooksButStillDraws)
{
    Camera& camera = SolidColorCamera(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    device->BeginFrame();
    ClearToBlack();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, 5, "RenderType");
    // With replacement shader 5 only the pre-cull hook fires, but the camera still clears, so the
    // pixel turns green.
    EXPECT_EQ(std::vector<std::string>{"precull"}, scripting.calls);
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {0, 255, 0, 255}));
    // No shader: a plain render, whatever the tag.
    scripting.calls.clear();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, 0, "RenderType");
    EXPECT_EQ(kAllHooks, scripting.calls);
    device->EndFrame();
}

TEST_F(CameraStandaloneTest, CommandBufferAfterEverythingRunsOverTheClear)
{
    Camera& camera = SolidColorCamera(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // The test keeps its own pointers to both buffers and calls Release only after the last frame,
    // so they stay valid through Add, Remove and both renders.
    RenderingCommandBuffer* after = new RenderingCommandBuffer();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    after->ClearRenderTarget(false, true, red, 1.0f);
    RenderingCommandBuffer* sky = new RenderingCommandBuffer();
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    sky->ClearRenderTarget(false, true, green, 1.0f);
    camera.GetCommandBuffers().Add(kCameraEventAfterEverything, after);
    // The sky's events wait for the render loops that draw the sky.
    camera.GetCommandBuffers().Add(14, sky);
    device->BeginFrame();
    ClearToBlack();
    RenderFrame();
    // The camera clears to blue first and the buffer then paints red over it, so red proves the
    // order.
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {255, 0, 0, 255}));

    camera.GetCommandBuffers().Remove(kCameraEventAfterEverything, after);
    RenderFrame();
    // With the red buffer gone, the blue clear shows. The green buffer is still attached, so green
    // here would mean that its event had run over the clear.
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {0, 0, 255, 255}));
    device->EndFrame();
    after->Release();
    sky->Release();
}

// Texture answers for cube-map renders: one known texture, temporary render
// textures backed by device surfaces, and a record of what the camera asked.
class CubemapTextures : public TextureServices
{
public:
    // Only the known texture is described. For others the method returns false and leaves out
    // untouched, so the camera has to pick its error message without this information.
    bool GetCubemapTargetInfo(Object& texture, CubemapTargetInfo& out) override
    {
        if (&texture != known)
            return false;
        out = info;
        return true;
    }
    Object* AcquireTemporaryRenderTexture(int width, int height, int, int, int, int, int) override
    {
        if (!handOutTemporaries)
            return nullptr;
        ++acquired;
        acquiredSize = width == height ? width : -1;
        return temporary;
    }
    void ReleaseTemporaryRenderTexture(Object* renderTexture) override
    {
        // Counting only the temporary itself keeps released comparable with acquired.
        if (renderTexture == temporary)
            ++released;
    }
    // Both outputs are always written, with null for a foreign texture. The result depends on the
    // colour surface alone, so depth may be null even on success.
    bool GetRenderTextureSurfaces(Object& renderTexture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth) override
    {
        color = &renderTexture == temporary ? temporaryColor : nullptr;
        depth = &renderTexture == temporary ? temporaryDepth : nullptr;
        return color != nullptr;
    }
    // Runs in the middle of a face render, the only time when the face's view, field of view and
    // aspect can be seen, since the camera is restored before RenderToCubemap returns. The camera
    // pointer and readPixel must be set before a face gets here: a null camera would be
    // dereferenced and an empty std::function throws.
    void ReadActivePixelsIntoCubemapFace(Object& cubemap, int face, int size) override
    {
        if (&cubemap != known)
            return;
        faces.push_back(face);
        facePixels.push_back(readPixel());
        faceSizes.push_back(size);
        faceViews.push_back(camera->GetWorldToCameraMatrix());
        // Unlike the vectors, these two hold only the last face's values.
        fovDuringFaces = camera->GetFov();
        aspectDuringFaces = camera->GetAspect();
    }
    void FinishCubemapRender(Object& cubemap) override
    {
        if (&cubemap == known)
            ++finished;
    }

    Object* known = nullptr;
    CubemapTargetInfo info;
    bool handOutTemporaries = false;
    Object* temporary = nullptr;
    RenderSurfaceBase* temporaryColor = nullptr;
    RenderSurfaceBase* temporaryDepth = nullptr;
    Camera* camera = nullptr;
    std::function<std::vector<int>()> readPixel;
    int acquired = 0, acquiredSize = 0, released = 0, finished = 0;
    std::vector<int> faces, faceSizes;
    std::vector<std::vector<int>> facePixels;
    std::vector<Matrix4x4f> faceViews;
    float fovDuringFaces = 0.0f, aspectDuringFaces = 0.0f;
};

class CameraCubemapTest : public CameraStandaloneTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it readies the classes that CreateByClassID needs. TearDown
        // runs in the opposite order.
        CameraStandaloneTest::SetUp();
        cubemap = Object::CreateByClassID(ClassID_Cubemap, 0, kMemBaseObject, kCreateObjectDefault);
        renderTexture = Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault);
        temporary = Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, cubemap);
        ASSERT_NE(nullptr, renderTexture);
        ASSERT_NE(nullptr, temporary);
    }
    void TearDown() override
    {
        DestroySingleObject(cubemap);
        DestroySingleObject(renderTexture);
        DestroySingleObject(temporary);
        CameraStandaloneTest::TearDown();
    }

    Object* cubemap = nullptr;
    Object* renderTexture = nullptr;
    Object* temporary = nullptr;
};

TEST_F(CameraCubemapTest, TexturesThatCannotTakeTheFacesAreRefusedAndTheCameraKept)
{
    Camera& camera = cameras.Make("cam");
    CubemapTextures textures;
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), textures);
    // Only the cubemap is known, and handOutTemporaries stays false. The camera and the plain
    // render texture therefore fail as targets, and the last row passes the readable and format
    // checks only to fail when it asks for a temporary.
    textures.known = cubemap;
    struct Case
    {
        Object* texture;
        bool readable;
        int imageFormat;
        const char* message;
    };
    const Case cases[] = {
        {&camera, true, -1, "A valid Cubemap texture or render texture must be provided"},
        {renderTexture, true, -1, "Render texture must be a cubemap"},
        {cubemap, false, -1, "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {cubemap, true, Orvix::kTexFormatRGBA32, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        // Readable and of a usable format, but no temporary render texture.
        {cubemap, true, Orvix::kTexFormatARGB32, "Error while rendering to cubemap - failed to get temporary render texture"},
    };
    for (const Case& c : cases)
    {
        textures.info.readable = c.readable;
        textures.info.imageFormat = c.imageFormat;
        textures.info.width = 16;
        CapturedConsole console;
        // 63 has bits 0 to 5 set, which selects all six faces.
        EXPECT_FALSE(camera.RenderToCubemap(c.texture, 63)) << c.message;
        EXPECT_EQ(1, console.Count(c.message)) << console.Text();
        // A refusal must leave no trace of the cubemap setup: still the default 60 degrees, an
        // implicit aspect and no target texture.
        EXPECT_FLOAT_EQ(60.0f, camera.GetFov());
        EXPECT_TRUE(camera.HasImplicitAspect());
        EXPECT_EQ(0, camera.GetTargetTextureInstanceID());
    }
    EXPECT_TRUE(textures.faces.empty());
}

TEST_F(CameraCubemapTest, SelectedFacesRenderThroughTheFaceViewsAndTheCameraIsRestored)
{
    Camera& camera = SolidColorCamera(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const TextureID colorTexture = device->CreateTextureID();
    // The surfaces are 16 x 16 to match the cubemap width given below, which is also the size the
    // camera asks for.
    RenderSurfaceBase* color = device->CreateRenderColorSurface(colorTexture, 16, 16, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 16, 16, 1, kTexDim2D, 2, 0);
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);

    CubemapTextures textures;
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), textures);
    textures.known = cubemap;
    textures.info.readable = true;
    textures.info.width = 16;
    textures.handOutTemporaries = true;
    textures.temporary = temporary;
    textures.temporaryColor = color;
    textures.temporaryDepth = depth;
    textures.camera = &camera;
    // Called during a face render, so it samples the face just drawn. Point (3, 3) lies within the
    // 16 x 16 surface.
    textures.readPixel = [this]() { return ReadPixel(3, 3); };

    // Bits 0 and 4 select the +X and +Z faces, and faces are read in ascending order. The clear
    // colour 0.25, 0.5, 0.75 should read back as about 64, 128, 191.
    ASSERT_TRUE(camera.RenderToCubemap(cubemap, (1 << 0) | (1 << 4)));
    EXPECT_EQ((std::vector<int>{0, 4}), textures.faces);
    EXPECT_EQ((std::vector<int>{16, 16}), textures.faceSizes);
    EXPECT_EQ(16, textures.acquiredSize);
    for (const std::vector<int>& pixel : textures.facePixels)
        EXPECT_TRUE(PixelNear(pixel, {64, 128, 191, 255}));
    EXPECT_FLOAT_EQ(90.0f, textures.fovDuringFaces);
    EXPECT_FLOAT_EQ(1.0f, textures.aspectDuringFaces);
    // +Z: rows (1, 0, 0), (0, -1, 0), (0, 0, -1); translation -(R * position).
    ASSERT_EQ(2u, textures.faceViews.size());
    const Matrix4x4f& plusZ = textures.faceViews[1];
    // The matrix is stored by columns, so the translation sits at 12 to 14. For position (1, 2, 3)
    // the rows give 1, -2 and -3, and negating them yields -1, 2, 3.
    const float expected[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, -1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], plusZ[i]) << i;
    // +X: rows (0, 0, -1), (0, -1, 0), (-1, 0, 0).
    const Matrix4x4f& plusX = textures.faceViews[0];
    // Index 8 is row 0, column 2, and index 2 is row 2, column 0. The x translation is -(-1 * 3) =
    // 3.
    EXPECT_FLOAT_EQ(-1.0f, plusX[8]);
    EXPECT_FLOAT_EQ(-1.0f, plusX[2]);
    EXPECT_FLOAT_EQ(3.0f, plusX[12]);

    // One temporary serves both faces, and the finish call comes once per render, not once per
    // face.
    EXPECT_EQ(1, textures.acquired);
    EXPECT_EQ(1, textures.released);
    EXPECT_EQ(1, textures.finished);
    EXPECT_FLOAT_EQ(60.0f, camera.GetFov());
    EXPECT_TRUE(camera.HasImplicitAspect());
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_EQ(0, camera.GetTargetTextureInstanceID());
    // Element 13 is minus the y position under the transform's own view, while the +Z face view
    // had +2 there, so a leftover face matrix would show.
    EXPECT_FLOAT_EQ(-2.0f, camera.GetWorldToCameraMatrix()[13]) << "the transform's view again";

    // No face selected: the temporary texture still comes and goes.
    textures.faces.clear();
    EXPECT_TRUE(camera.RenderToCubemap(cubemap, 0));
    EXPECT_TRUE(textures.faces.empty());
    EXPECT_EQ(2, textures.acquired);
    EXPECT_EQ(2, textures.released);
    // The cameras go before the surfaces they rendered to. DestroyAll empties its list, so the
    // call in TearDown finds nothing left to destroy.
    cameras.DestroyAll();
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}
} // namespace camera_standalone_render_tests
