/*
 * Checks cameras that draw into render textures: where the pixels land, what happens when the
 * texture is destroyed or cannot be made again, which camera stays current, which sample count
 * applies, and how a command buffer reaches its textures. The fixture owns the textures it makes
 * and destroys them after the cameras. ReadPixel reads the active target, so the tests switch
 * between a texture and the back buffer with SetActive, where a null texture means the back
 * buffer.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace camera_render_texture_tests
{
using namespace CameraTest;

class CameraRenderTextureTest : public CameraDeviceTest
{
protected:
    // The order matters: cameras may still refer to the textures, and one texture may be the
    // active target. So the cameras go first, then the back buffer becomes active, and then the
    // textures are destroyed. The base class comes last, as the steps before it use what it set
    // up.
    void TearDown() override
    {
        cameras.DestroyAll();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        for (RenderTexture* texture : m_Textures)
            DestroyObjectWithChecks(texture);
        CameraDeviceTest::TearDown();
    }
    // The size is set before OnCreatedOrLoaded. The fixture keeps the pointer and destroys the
    // object in TearDown, so a test must not destroy it itself.
    RenderTexture& MakeTexture(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, ObjectCreationMode(0)));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnCreatedOrLoaded(kAwakeInstantiated);
        m_Textures.push_back(texture);
        return *texture;
    }
    // The texture cleared to black, then the back buffer active again.
    void ClearTextureToBlack(RenderTexture& texture)
    {
        ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
        ClearToBlack();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    }
    static void RenderFrame()
    {
        GetCameraManager().RenderOffscreenCameras();
        GetCameraManager().RenderCameras();
    }

private:
    std::vector<RenderTexture*> m_Textures;
};

// The screen stays black while opposite corners of the texture turn green, so the clear went to
// the camera's target and spans its 16 x 16 pixels.
TEST_F(CameraRenderTextureTest, ACameraRenderingIntoATextureLeavesItsClearColourThere)
{
    RenderTexture& texture = MakeTexture(16, 16);
    Camera& camera = cameras.Make("cam");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    camera.SetTargetTexture(&texture);
    device->BeginFrame();
    ClearToBlack();
    RenderFrame();
    // The back buffer is not touched by a camera with a target texture.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {0, 0, 0, 255}));
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(15, 15), {0, 255, 0, 255}));
    device->EndFrame();
}

// The surfaces the camera kept went with the destroyed texture it drew
// into, as its target texture or through SetTargetBuffers: it draws to the
// screen, as a camera without a target does.
TEST_F(CameraRenderTextureTest, ACameraWhoseTargetTextureIsDestroyedDrawsToTheScreen)
{
    for (const bool asBuffers : {false, true})
    {
        SCOPED_TRACE(asBuffers ? "target buffers" : "target texture");
        // Made by hand and not with MakeTexture, because the test destroys it and TearDown would
        // destroy it a second time.
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, ObjectCreationMode(0)));
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->OnCreatedOrLoaded(kAwakeInstantiated);
        // The surfaces must exist before the buffer case asks for them.
        ASSERT_TRUE(texture->Create());
        Camera& camera = cameras.Make("cam");
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        if (asBuffers)
        {
            const RenderBufferHandle colors[1] = {{texture->GetInstanceID(), texture->GetColorSurface()}};
            ASSERT_TRUE(camera.SetTargetBuffers(colors, 1, {texture->GetInstanceID(), texture->GetDepthSurface()}));
        }
        else
            camera.SetTargetTexture(texture);
        // One frame with the texture alive makes the camera use its surfaces, so there is
        // something stale to drop afterwards.
        device->BeginFrame();
        RenderFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        DestroyObjectWithChecks(texture);
        // The pixel rect goes from the texture's 16 x 16 to the whole screen. If the old size were
        // kept, the last pixel checked below would stay black.
        EXPECT_EQ(Rectf(0.0f, 0.0f, kTargetSize, kTargetSize), camera.GetPixelRect());
        ClearToBlack();
        RenderFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {0, 255, 0, 255}));
        EXPECT_TRUE(PixelNear(ReadPixel(kTargetSize - 1, kTargetSize - 1), {0, 255, 0, 255}));
        device->EndFrame();
        cameras.DestroyAll();
    }
}

// A released texture that cannot be made again (its width is now 0) took
// the surfaces the camera kept with it: the camera binds none of them and
// draws to the screen, as with a destroyed texture.
TEST_F(CameraRenderTextureTest, ACameraWhoseTargetCannotBeMadeAgainBindsNoFreedSurface)
{
    for (const bool asBuffers : {false, true})
    {
        SCOPED_TRACE(asBuffers ? "target buffers" : "target texture");
        RenderTexture& texture = MakeTexture(16, 16);
        ASSERT_TRUE(texture.Create());
        Camera& camera = cameras.Make("cam");
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        if (asBuffers)
        {
            const RenderBufferHandle colors[1] = {{texture.GetInstanceID(), texture.GetColorSurface()}};
            ASSERT_TRUE(camera.SetTargetBuffers(colors, 1, {texture.GetInstanceID(), texture.GetDepthSurface()}));
        }
        else
            camera.SetTargetTexture(&texture);
        device->BeginFrame();
        RenderFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        // Kept only to compare addresses after the release; they are not dereferenced.
        const RenderSurfaceBase* freedColor = texture.GetColorSurface();
        const RenderSurfaceBase* freedDepth = texture.GetDepthSurface();
        texture.Release();
        // With its old width the texture could be made again, and the fallback to the screen would
        // not be reached.
        texture.SetWidth(0);
        ClearToBlack();
        {
            CapturedConsole console;
            // SetupRender and Clear are called directly, not through RenderFrame, so that the
            // bound surfaces can be inspected in between.
            camera.SetupRender(nullptr, kRenderFlagSetRenderTarget);
            EXPECT_FALSE(texture.IsCreated());
            EXPECT_NE(freedColor, device->GetActiveRenderColorSurface(0));
            EXPECT_NE(freedDepth, device->GetActiveRenderDepthSurface());
            EXPECT_EQ(device->GetBackBufferColorSurface(), device->GetActiveRenderColorSurface(0));
            camera.Clear(false);
        }
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {0, 255, 0, 255}));
        device->EndFrame();
        cameras.DestroyAll();
    }
}

// The off-screen camera swaps one texture for another and remains off-screen, so it stays current.
// The second half takes a camera off the screen, and the current camera becomes the remaining
// screen camera, not the off-screen one.
TEST_F(CameraRenderTextureTest, RetargetingKeepsAnOffscreenCurrentCameraCurrentButNotAnOnscreenOne)
{
    RenderTexture& first = MakeTexture(16, 16);
    RenderTexture& second = MakeTexture(16, 16);
    Camera& screen = cameras.Make("screen");
    Camera& offscreen = cameras.Make("offscreen");
    offscreen.SetTargetTexture(&first);
    CameraManager& manager = GetCameraManager();

    manager.SetCurrentCamera(&offscreen);
    offscreen.SetTargetTexture(&second);
    EXPECT_EQ(&offscreen, manager.GetCurrentCamera());

    // An on-screen camera moving to a texture leaves "current" with the screen cameras that remain.
    Camera& other = cameras.Make("other screen");
    manager.SetCurrentCamera(&screen);
    screen.SetTargetTexture(&first);
    EXPECT_EQ(&other, manager.GetCurrentCamera());
}

TEST_F(CameraRenderTextureTest, TheTargetsSampleCountAppliesOnlyToForwardCamerasOnMultisamplingDevices)
{
    // A full copy of the capabilities, since the reference below changes the shared object in
    // place and the copy is written back at the end.
    const GpuCapabilities saved = GetGraphicsCaps();
    GpuCapabilities& caps = GetGraphicsCaps();
    // Support that lets the deferred and pre-pass paths be used as asked; the ASSERT_EQ in the
    // loop checks that no other path was chosen instead.
    caps.hasStencil = true;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    caps.maxMRTs = 4;
    RenderTexture& texture = MakeTexture(16, 16);
    texture.SetAntiAliasing(4);
    Camera& camera = cameras.Make("cam");
    // The texture's 4 samples count when three things hold: the camera has the texture, the device
    // multisamples, and the path is forward or vertex lit. Each row that expects 1 breaks one of
    // them.
    struct Case
    {
        bool withTexture, multisampling;
        int path, expected;
    } const cases[] = {
        {true, true, kRenderPathForward, 4},   {true, true, kRenderPathVertexLit, 4},
        {true, true, kRenderPathDeferred, 1},  {true, true, kRenderPathPrePass, 1},
        {true, false, kRenderPathForward, 1},  {false, true, kRenderPathForward, 1},
    };
    for (const Case& c : cases)
    {
        caps.hasMultiSample = c.multisampling;
        camera.SetTargetTexture(c.withTexture ? &texture : nullptr);
        camera.SetRenderingPath(c.path);
        ASSERT_EQ(c.path, camera.CalculateRenderingPath());
        EXPECT_EQ(c.expected, camera.GetTargetAntiAliasing())
            << "texture " << c.withTexture << ", multisampling " << c.multisampling << ", path " << c.path;
    }
    GetGraphicsCaps() = saved;
}

// On 16 pixels the inset is 1 / 16 * 16 = 1 and the size is 14, so pixels 1 to 14 are cleared and
// 0 and 15 are not. An edge off by one would show in one of the corner checks.
TEST_F(CameraRenderTextureTest, AViewportInsetByOnePixelClearsOnlyInside)
{
    RenderTexture& texture = MakeTexture(16, 16);
    Camera& camera = cameras.Make("cam");
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    camera.SetTargetTexture(&texture);
    camera.SetViewportRect(Rectf(1.0f / 16.0f, 1.0f / 16.0f, 14.0f / 16.0f, 14.0f / 16.0f));
    device->BeginFrame();
    // Pixels outside the viewport keep what was there, so they need a known colour first.
    ClearTextureToBlack(texture);
    RenderFrame();
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(14, 14), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(15, 15), {0, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(0, 8), {0, 0, 0, 255}));
    device->EndFrame();
}

// A command buffer's target commands reach render textures: a named
// temporary one and one given by instance ID, each cleared to its colour.
TEST_F(CameraRenderTextureTest, CommandBufferTargetsClearTemporaryAndNamedTextures)
{
    CreateTempRenderTextureManager();
    RenderTexture& texture = MakeTexture(8, 8);
    const int nameID = FastPropertyName::Intern("_CommandTemp");
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    // These calls only record; nothing is acquired or cleared until Execute, which is why the
    // in-use count is read after it.
    buffer->GetTemporaryRT(nameID, 4, 4, 0, 0, 0, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::FromName(nameID));
    buffer->ClearRenderTarget(false, true, green, 1.0f);
    buffer->SetRenderTarget(RenderTargetIdentifier::FromInstanceID(texture.GetInstanceID()));
    buffer->ClearRenderTarget(false, true, blue, 1.0f);
    device->BeginFrame();
    buffer->Execute(nullptr);
    // No release was recorded, so the temporary stays in use after Execute until
    // ReleaseTemporaries gives it back.
    ASSERT_EQ(GetTempRenderTextureManager()->GetInUseCount(), 1);
    buffer->ReleaseTemporaries();
    EXPECT_EQ(GetTempRenderTextureManager()->GetInUseCount(), 0);
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(7, 7), {0, 0, 255, 255}));
    // The released temporary comes back for the same request, still green.
    RenderTexture* temporary = GetTempRenderTextureManager()->Acquire(4, 4, 0, 0, 0, 0, 1);
    ASSERT_NE(temporary, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(temporary, 0, -1, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(3, 3), {0, 255, 0, 255}));
    GetTempRenderTextureManager()->Release(temporary);
    device->EndFrame();
    buffer->Release();
    // The temporary is still the active target, so the back buffer is made active before the
    // manager is destroyed.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    DestroyTempRenderTextureManager();
}
}
