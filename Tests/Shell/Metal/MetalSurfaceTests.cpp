/*
 * Runs the Metal display surface code through whole frames on a recording MTLDevice and checks the
 * command buffer's log, the bytes of the presented textures and the fields of the surface. The
 * fixture shares one MTLDevice between the GfxDeviceMetal and the display surface; a test calls
 * Build once to create the surfaces and then Frame for each picture, which starts, renders,
 * presents and ends it. A derived fixture swaps in a device that also records immediate-mode
 * vertices, so that a scaled blit can be checked pixel by pixel. The last test needs no fixture
 * and follows the main display's command queue through the display backend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/GlesHelper.h"
#include "Classes/Orvix/MetalHelper.h"
#include "Platform/Metal/MTLDeviceLoader.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Tests/Common/DocumentsFolderShell.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Common/ScreenRectCameras.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/RenderSurfacesMetal.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/EngineBlitResources.h"
#include "Tools/DataBuilder/Graphics/MetalPrograms.h"

namespace
{
struct MetalSurfaceTest : ::testing::Test
{
    // SetGfxDevice gets a raw pointer while the unique_ptr keeps the ownership, so the pointer has
    // to be cleared before the device is deleted.
    void SetUp() override
    {
        metal = std::make_shared<MTLDevice>(std::string());
        device.reset(new GfxDeviceMetal(metal));
        SetGfxDevice(device.get());
    }
    void TearDown() override
    {
        // The buffers go first, while the device that issued their texture IDs still exists. This
        // also runs for tests that never called Build and for one that has already destroyed both
        // the buffers and the device.
        DestroyEngineRenderBuffersMTL(surface);
        SetGfxDevice(nullptr);
        device.reset();
    }
    // The system size is the one presented, the target size the one rendered at. With equal sizes
    // and one sample the engine needs no colour texture of its own; another size gives
    // targetColorRT, more samples give targetAAColorRT. The four creation calls keep their order
    // because the engine's buffers are laid over what the calls before them made.
    void Build(int targetW, int targetH, int samples, int systemW = 8, int systemH = 4)
    {
        surface.device = metal;
        surface.systemW = systemW;
        surface.systemH = systemH;
        surface.targetW = targetW;
        surface.targetH = targetH;
        surface.msaaSamples = samples;
        CreateSystemRenderingSurfaceMTL(surface);
        CreateRenderingSurfaceMTL(surface);
        CreateSharedDepthbufferMTL(surface);
        CreateEngineRenderBuffersMTL(surface);
    }
    // One frame: the engine clears to red (or draws what `render` draws);
    // answers the committed frame's log.
    std::vector<std::string> Frame(void (*render)(OrvixDisplaySurfaceMTL&, GfxDeviceMetal&) = nullptr)
    {
        // The order matters: the frame start points the buffers at the drawable before the device
        // begins its frame on them, and the present steps are recorded before the command buffer
        // is closed.
        StartFrameRenderingMTL(surface);
        BeginMainDisplayFrameMTL(surface, *device);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        if (render != nullptr)
            render(surface, *device);
        else
            device->Clear(kGfxClearAll, red, 1.0f, 0);
        device->PresentFrame();
        PreparePresentMTL(surface, *device);
        PresentMTL(surface, *device);
        EndFrameRenderingMTL(surface);
        // The reference is taken before the frame ends, so that the log can still be read once the
        // device has let go of the buffer. Without a buffer the answer is an empty list, for which
        // Has is false.
        MTLCommandBufferRef buffer = device->CurrentCommandBuffer();
        EndMainDisplayFrameMTL(*device);
        if (!buffer)
            return {};
        // The log is read only after the buffer has completed, so it holds the whole frame.
        buffer->waitUntilCompleted();
        return buffer->logLines();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text)
    {
        return !Find(lines, text).empty();
    }
    // Answers the first line that contains the text, or an empty string. A search in that empty
    // string gives npos, so a check on a line that was never logged fails instead of passing
    // unnoticed.
    static std::string Find(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return line;
        return std::string();
    }

    MTLDeviceRef metal;
    std::unique_ptr<GfxDeviceMetal> device;
    OrvixDisplaySurfaceMTL surface;
};

// The bridge's surfaces: a texture ID of the device bound to the texture,
// the second texture beside it, refilled in place with the ID kept.
TEST_F(MetalSurfaceTest, BridgeSurfacesBindTheirTexturesToATextureID)
{
    auto newTexture = [this](MTLPixelFormat format) {
        auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
        descriptor->pixelFormat = format;
        descriptor->width = 8;
        descriptor->height = 4;
        return metal->newTextureWithDescriptor(*descriptor);
    };
    const MTLTextureRef first = newTexture(MTLPixelFormatBGRA8Unorm);
    const MTLTextureRef second = newTexture(MTLPixelFormatBGRA8Unorm);
    const MTLTextureRef stencil = newTexture(MTLPixelFormatStencil8);
    ASSERT_TRUE(first && second && stencil);
    // Width, height and samples come first. The surface takes its samples from here and not from
    // the texture: the descriptor above sets no sample count, yet color->samples is expected to be
    // 2.
    const DisplaySurfaceDesc desc = {8, 4, 2, 1};
    RenderSurfaceMetal* color = CreateColorSurfaceMTL(*device, nullptr, first, second, desc);
    ASSERT_NE(nullptr, color);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_TRUE(color->backBuffer);
    EXPECT_EQ(8, color->width);
    EXPECT_EQ(4, color->height);
    EXPECT_EQ(2, color->samples);
    EXPECT_EQ(second, color->secondTexture);
    ASSERT_NE(0, color->textureID.m_ID);
    EXPECT_EQ(reinterpret_cast<intptr_t>(first.get()), device->GetNativeTexturePointer(color->textureID));

    const TextureID id = color->textureID;
    // Given an existing surface, the call refills it and returns the same pointer. The ID now
    // names the second texture, and the null second texture clears the field instead of keeping
    // the old value.
    EXPECT_EQ(color, CreateColorSurfaceMTL(*device, color, second, nullptr, {8, 4, 1, 1}));
    EXPECT_EQ(id.m_ID, color->textureID.m_ID);
    EXPECT_EQ(reinterpret_cast<intptr_t>(second.get()), device->GetNativeTexturePointer(id));
    EXPECT_FALSE(color->secondTexture);

    RenderSurfaceMetal* depth = CreateDepthSurfaceMTL(*device, nullptr, first, stencil, {8, 4, 1, 1});
    ASSERT_NE(nullptr, depth);
    EXPECT_FALSE(depth->colorSurface);
    EXPECT_EQ(stencil, depth->secondTexture);
    EXPECT_NE(id.m_ID, depth->textureID.m_ID);

    // The pair as back buffer, as current target, and as a frame's start.
    // The device's back-buffer records take the pair's fields.
    SetBackBufferMTL(*device, color, depth);
    // The back-buffer surfaces are compared by their textures because the device keeps records of
    // its own. The active render target below is the caller's surface itself, so there the
    // pointers are compared.
    EXPECT_EQ(second, static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture);
    EXPECT_EQ(stencil, static_cast<RenderSurfaceMetal*>(device->GetBackBufferDepthSurface())->secondTexture);
    SetRenderTargetMTL(*device, color, depth);
    EXPECT_EQ(color, device->GetActiveRenderColorSurface(0));
    BeginFrameMTL(*device, color, depth, 7);
    EXPECT_EQ(7u, device->GetConstantRing().GetCurrentFrame());
    // Taking the command buffer moves it out of the device: afterwards the device has none and a
    // second take gives null. The commit is then up to the caller, which is why the test does it
    // below.
    MTLCommandBufferRef buffer = TakeCommandBufferMTL(*device);
    EXPECT_FALSE(device->CurrentCommandBuffer());
    EXPECT_FALSE(TakeCommandBufferMTL(*device));
    // The frame number given to BeginFrameMTL is the one reported as completed; 7 being done says
    // nothing about 8.
    FrameCompletedMTL(*device, 7);
    EXPECT_TRUE(device->GetConstantRing().IsFrameCompleted(7));
    EXPECT_FALSE(device->GetConstantRing().IsFrameCompleted(8));
    if (buffer)
        buffer->commit();

    // Destroyed, the surface's texture ID names nothing.
    DestroySurface(apiMetal, color);
    EXPECT_EQ(0, device->GetNativeTexturePointer(id));
    DestroySurface(apiMetal, depth);
}

TEST_F(MetalSurfaceTest, AtNativeSizeTheEngineRendersIntoEachFramesDrawable)
{
    // The rendering has the presented size of 8x4 and one sample, so neither an off-screen nor a
    // multisampled colour texture is made.
    Build(8, 4, 1);
    EXPECT_FALSE(surface.targetColorRT);
    EXPECT_FALSE(surface.targetAAColorRT);
    EXPECT_EQ(surface.colorFormat, MTLPixelFormatBGRA8Unorm);
    // Metal lets the textures of a framebufferOnly layer serve only as render targets, so this
    // must be off for a drawable that is copied to or read from.
    EXPECT_FALSE(surface.layer->framebufferOnly);
    std::vector<const MTLTexture*> targets;
    for (int frame = 0; frame < 2; ++frame)
    {
        StartFrameRenderingMTL(surface);
        ASSERT_TRUE(surface.drawable);
        EXPECT_EQ(surface.engineColorBuffer->texture, surface.drawable->texture()) << "no copy: the drawable itself";
        // The pointers serve only for comparing the addresses of the two frames' textures and are
        // not followed later.
        targets.push_back(surface.engineColorBuffer->texture.get());
        EndFrameRenderingMTL(surface);
    }
    EXPECT_NE(targets[0], targets[1]) << "each frame has its own drawable";
    const std::vector<std::string> lines = Frame();
    EXPECT_FALSE(Has(lines, "blitEncoder.copyFromTexture"));
    EXPECT_TRUE(Has(lines, "commandBuffer.presentDrawable"));
    // Three frames have been started by now, but the two in the loop ended without a present, so
    // only the one from Frame counts.
    EXPECT_EQ(surface.layer->presentedCount(), 1);
    // The drawable shows the clear colour.
    EXPECT_EQ(surface.layer->lastPresentedTexture()->imageBytes(0, 0)[2], 255);
}

TEST_F(MetalSurfaceTest, APendingScreenshotIsTakenFromTheFrameBeforeItIsPresented)
{
    TemporaryFolder documents;
    FolderShell shell;
    shell.documents = documents.Path();
    ScreenRectCameras screen(8, 4); // the whole drawable
    // The shell and the cameras are declared before the overrides, so they outlive them and the
    // service slots are put back before either is destroyed.
    ScopedServiceOverride<PlatformShellServices> shellOverride(GetPlatformShellServicesSlot(), shell);
    ScopedServiceOverride<CameraServices> cameraOverride(GetCameraServicesSlot(), screen);
    Build(8, 4, 1);
    // Requested once only: the first frame has to leave the request alone so that the second one
    // can serve it.
    RequestScreenshot("metal.png", 0);
    Frame();
    EXPECT_TRUE(IsScreenshotPending()) << "a surface that does not allow screenshots keeps it pending";

    surface.allowScreenshot = true;
    Frame();
    EXPECT_FALSE(IsScreenshotPending());
    // The file is finished on another thread, so reading it without this wait could find it
    // missing or incomplete.
    WaitForScreenshotThread();
    FramePixels png;
    ASSERT_TRUE(ReadFramePNG(documents.Path() + "/metal.png", png));
    EXPECT_EQ(8, png.width);
    EXPECT_EQ(4, png.height);
    // The drawable's BGRA bytes come out of the PNG as RGBA. The first and the last pixel, (0, 0)
    // and (7, 3), show that the whole 8x4 frame was taken.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), png.RGBA(0, 0));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), png.RGBA(7, 3));
}

TEST_F(MetalSurfaceTest, MultisamplingResolvesIntoTheDrawable)
{
    // The size is the presented one, so it is the four samples alone that call for a texture
    // between the engine and the drawable. The depth texture must have the same sample count to be
    // used in one pass with it.
    Build(8, 4, 4);
    ASSERT_TRUE(surface.targetAAColorRT);
    EXPECT_EQ(surface.targetAAColorRT->sampleCount(), 4);
    EXPECT_EQ(surface.depthTex->sampleCount(), 4);
    const std::vector<std::string> lines = Frame();
    const MTLTexture* presented = surface.layer->lastPresentedTexture().get();
    ASSERT_NE(presented, nullptr);
    // The object number ties the resolve to the presented texture, so a resolve into some other
    // texture would not pass.
    EXPECT_TRUE(Has(lines, "store=MultisampleResolve resolve=#" + std::to_string(presented->objectId())));
    EXPECT_EQ(presented->imageBytes(0, 0)[2], 255);
}

TEST_F(MetalSurfaceTest, AnotherRenderingSizeIsCopiedIntoTheDrawableAtPresent)
{
    // A 4x2 rendering for an 8x4 drawable. No copy shader is installed in this fixture, and the
    // log shows the picture arriving through the blit encoder.
    Build(4, 2, 1);
    ASSERT_TRUE(surface.targetColorRT);
    EXPECT_EQ(surface.targetColorRT->label, "targetColorRT");
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    const std::vector<std::string> lines = Frame();
    EXPECT_TRUE(Has(lines, "blitEncoder.copyFromTexture #" + std::to_string(surface.targetColorRT->objectId())));
    EXPECT_EQ(surface.layer->presentedCount(), 1);
    // Only pixel (0, 0) is read, so this says nothing about how much of the larger drawable the
    // 4x2 copy covers.
    EXPECT_EQ(surface.layer->lastPresentedTexture()->imageBytes(0, 0)[2], 255) << "the copied clear colour";
}

// The buffers without a texture of their own are the shell's dummy
// surfaces: the size, one sample, no buffer (flags 64) until a frame points
// them at its drawable. A rebuild refills them in place or frees them.
TEST_F(MetalSurfaceTest, BuffersWithoutATextureAreDummySurfacesUntilAFramePointsThem)
{
    Build(4, 2, 1);
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    ASSERT_NE(surface.systemDepthBuffer, nullptr);
    for (const RenderSurfaceMetal* dummy : {surface.systemColorBuffer, surface.systemDepthBuffer})
    {
        // The dummies have the presented size of 8x4, not the 4x2 that the engine renders at.
        EXPECT_EQ(8, dummy->width);
        EXPECT_EQ(4, dummy->height);
        EXPECT_EQ(1, dummy->samples);
        EXPECT_EQ(uint32_t(kSurfaceCreateNeverUsed), dummy->flags);
        EXPECT_TRUE(dummy->backBuffer);
        EXPECT_FALSE(dummy->texture);
    }
    EXPECT_TRUE(surface.systemColorBuffer->colorSurface);
    EXPECT_FALSE(surface.systemDepthBuffer->colorSurface);
    EXPECT_EQ(0u, surface.engineColorBuffer->flags) << "over the off-screen target";
    // From here until the frame ends the system colour buffer borrows the drawable's texture, and
    // its flags go from 64 to 0.
    StartFrameRenderingMTL(surface);
    EXPECT_EQ(surface.systemColorBuffer->texture, surface.systemColorRT);
    EXPECT_EQ(0u, surface.systemColorBuffer->flags) << "a buffer again while it names the drawable";
    EndFrameRenderingMTL(surface);

    // Back to the presented size: the engine's colour surface becomes a dummy in place, the system pair goes.
    RenderSurfaceMetal* const engine = surface.engineColorBuffer;
    // Only the target size changes, so the layer and the system surface are kept and just the
    // three later creation steps run again.
    surface.targetW = 8;
    surface.targetH = 4;
    CreateRenderingSurfaceMTL(surface);
    CreateSharedDepthbufferMTL(surface);
    CreateEngineRenderBuffersMTL(surface);
    EXPECT_EQ(engine, surface.engineColorBuffer) << "refilled in place";
    EXPECT_EQ(uint32_t(kSurfaceCreateNeverUsed), engine->flags);
    EXPECT_FALSE(engine->texture) << "nothing of the old target is kept";
    EXPECT_EQ(nullptr, surface.systemColorBuffer);
    EXPECT_EQ(nullptr, surface.systemDepthBuffer);
    const std::vector<std::string> lines = Frame();
    EXPECT_EQ(surface.layer->lastPresentedTexture()->imageBytes(0, 0)[2], 255) << "drawn into the drawable";

    // The device went first: the records go without it (no leak under the sanitizers).
    SetGfxDevice(nullptr);
    device.reset();
    ASSERT_EQ(nullptr, GetCurrentGfxDeviceMetal());
    // With the device gone this must still free the records and null the pointers, because
    // TearDown calls it once more on the same surface.
    DestroyEngineRenderBuffersMTL(surface);
    EXPECT_EQ(nullptr, surface.engineColorBuffer);
    EXPECT_EQ(nullptr, surface.engineDepthBuffer);
}

// A Metal device that keeps what its immediate mode was given: each vertex
// in normalised device coordinates (through the transform the draw used)
// with its texture coordinate.
class ImmediateRecordingMetalDevice : public GfxDeviceMetal
{
public:
    using GfxDeviceMetal::GfxDeviceMetal;
    struct Corner
    {
        float x, y; // normalised device coordinates
        float u, v;
    };
    // A vertex call carries no texture coordinate, so the last one set is kept for the vertices
    // that follow; z is not recorded. Both overrides pass the call on, so the draw still reaches
    // the log.
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        m_U = x;
        m_V = y;
        GfxDeviceMetal::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        // The matrices are read at each vertex, while those of the draw are in force; after the
        // frame they may be different ones.
        Matrix4x4f projection, view, world, viewWorld, transform;
        GetDeviceProjectionMatrix(projection);
        GetViewMatrix(view);
        GetWorldMatrix(world);
        MultiplyMatrices4x4(view, world, viewWorld);
        MultiplyMatrices4x4(projection, viewWorld, transform);
        const Vector3f p = transform.MultiplyPoint3(Vector3f(x, y, z));
        corners.push_back({p.x, p.y, m_U, m_V});
        GfxDeviceMetal::ImmediateVertex(x, y, z);
    }
    // Grows with each vertex and is not cleared between frames, so a count of four holds only for
    // a single quad in the device's lifetime.
    std::vector<Corner> corners;

private:
    float m_U = 0.0f, m_V = 0.0f;
};

// BGRA bytes of the quadrants, as a rendering lies in a Metal texture (row 0
// at the top): top left blue, top right white, bottom left red, bottom right green.
struct Bgra
{
    // Arrays of this struct are uploaded with a row pitch of width * 4 and compared with memcmp,
    // so it must stay four bytes in exactly this order.
    uint8_t b, g, r, a;
};
const Bgra kBlue = {255, 0, 0, 255}, kWhite = {255, 255, 255, 255}, kRed = {0, 0, 255, 255}, kGreen = {0, 255, 0, 255};
// Works for any size, so the same function fills the 480x320 source and gives the colour expected
// in the 960x640 drawable. In a width of 480, x = 239 is still left and x = 240 is right.
Bgra QuadrantColor(int x, int y, int width, int height)
{
    const bool top = y < height / 2;
    const bool right = x >= width / 2;
    return top ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

// The engine's copy shader with its Metal programs, on a device that records its quad.
class MetalEngineBlitTest : public MetalSurfaceTest
{
protected:
    // Replaces the base SetUp, which would create a plain GfxDeviceMetal. It fills the same
    // members, so the base TearDown still fits.
    void SetUp() override
    {
        metal = std::make_shared<MTLDevice>(std::string());
        {
            // Keeps what the capability setup prints out of the test output; the capabilities are
            // filled in before the device is created.
            CapturedConsole quiet;
            InitMetalCaps(GetGraphicsCaps(), *metal);
        }
        // The device member owns the object; recording is the same pointer with its full type, for
        // reading the corners.
        recording = new ImmediateRecordingMetalDevice(metal);
        device.reset(recording);
        SetGfxDevice(device.get());
        std::string text, problem;
        // A failed ASSERT in SetUp makes gtest skip the test body, so the blit never runs without
        // its shader.
        ASSERT_TRUE(AddMetalPrograms(EngineBlitResources::CopyShaderText(), text, problem)) << problem;
        engine.Install(text);
        ASSERT_NE(nullptr, engine.copyShader);
    }
    void TearDown() override
    {
        // The shader resources are released while the device is still there; the base TearDown
        // deletes it.
        engine.Release();
        MetalSurfaceTest::TearDown();
    }
    static void FillQuadrants(const MTLTextureRef& texture)
    {
        const int width = texture->width(), height = texture->height();
        std::vector<Bgra> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = QuadrantColor(x, y, width, height);
        texture->replaceRegion({{0, 0, 0}, {width, height, 1}}, 0, pixels.data(), size_t(width) * 4);
    }

    ImmediateRecordingMetalDevice* recording = nullptr;
    EngineBlitResources engine;
};

// The rendering is scaled onto every pixel of the drawable, upright. The
// layer logs draws without drawing them, so the picture is computed from the
// recorded quad as a GPU draws it with the copy shader (nearest texel; Metal's
// normalised y points up, a target's and a texture's row 0 is their top).
TEST_F(MetalEngineBlitTest, TheEngineBlitScalesTheRenderingOntoTheWholeDrawableUpright)
{
    // Opened before Build, so messages from creating the surfaces count in the checks at the end
    // too.
    CapturedConsole console;
    // The factor is exactly two on both axes: 480x320 is shown at 960x640.
    Build(480, 320, 1, 960, 640);
    ASSERT_TRUE(surface.targetColorRT);
    FillQuadrants(surface.targetColorRT);
    CameraManager& cameras = GetCameraManager();
    cameras.SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
    // A rectangle unlike any size used here, so a blit that left its own rectangle behind would be
    // noticed at the end.
    cameras.SetCurrentPixelRect(RectInt(3, 4, 50, 60));

    // The empty callback replaces the default clear, which would wipe out the quadrants filled in
    // above.
    const std::vector<std::string> lines = Frame([](OrvixDisplaySurfaceMTL&, GfxDeviceMetal&) {});
    const MTLTexture* drawable = surface.layer->lastPresentedTexture().get();
    ASSERT_NE(nullptr, drawable);
    const std::string target = "#" + std::to_string(surface.targetColorRT->objectId());
    const std::string pass = Find(lines, "commandBuffer.renderCommandEncoder color0=#" +
                                             std::to_string(drawable->objectId()) + " 960x640");
    EXPECT_NE(std::string::npos, pass.find("load=Clear")) << pass;
    EXPECT_NE(std::string::npos, pass.find("clear=(0,0,0,0)")) << pass;
    EXPECT_TRUE(Has(lines, "renderEncoder.setViewport 0 0 960 640")) << "the whole drawable";
    // The callback draws nothing, so the first indexed draw in the log is the blit's, and it must
    // read the rendering through texture slot 0.
    const std::string draw = Find(lines, "renderEncoder.drawIndexedPrimitives");
    EXPECT_NE(std::string::npos, draw.find("fragmentTextures=[0:" + target + "]")) << draw;
    EXPECT_FALSE(Has(lines, "blitEncoder.copyFromTexture")) << "scaled, not copied";

    const std::vector<ImmediateRecordingMetalDevice::Corner>& corners = recording->corners;
    ASSERT_EQ(4u, corners.size());
    float left = corners[0].x, right = left, bottom = corners[0].y, top = bottom;
    for (const auto& c : corners)
    {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    // The quad is a rectangle whose u follows x and v follows y.
    float uLeft = 0, uRight = 0, vBottom = 0, vTop = 0;
    // Comparing floats with == is sound here because left and bottom are copies of corner values,
    // not results of arithmetic. A corner that is not on the left counts as right, and one not at
    // the bottom as top.
    for (const auto& c : corners)
    {
        (c.x == left ? uLeft : uRight) = c.u;
        (c.y == bottom ? vBottom : vTop) = c.v;
    }
    const uint8_t* rendering = surface.targetColorRT->imageBytes(0, 0);
    int wrong = 0;
    for (int y = 0; y < 640; ++y)
    {
        for (int x = 0; x < 960; ++x)
        {
            // The quadrants meet between columns 479 and 480 and between rows 319 and 320; two
            // pixels on either side are left out.
            if ((x >= 478 && x <= 481) || (y >= 318 && y <= 321))
                continue; // the filtered seams
            // Pixel centres in normalised coordinates: x = 0 gives about -0.999, and y = 0 gives
            // about +0.998 because row 0 is the top.
            const float nx = (x + 0.5f) / 960.0f * 2.0f - 1.0f;
            const float ny = 1.0f - (y + 0.5f) / 640.0f * 2.0f;
            if (nx < left || nx > right || ny < bottom || ny > top)
            {
                ++wrong; // left with the clear colour
                continue;
            }
            const float u = uLeft + (uRight - uLeft) * (nx - left) / (right - left);
            const float v = vBottom + (vTop - vBottom) * (ny - bottom) / (top - bottom);
            // With u running from 0 to 1 across the drawable, x = 959 gives 479.75 and so texel
            // 479. The clamp catches a u of exactly 1, which would give 480, one past the row.
            const int sx = std::min(479, std::max(0, int(u * 480.0f)));
            const int sy = std::min(319, std::max(0, int(v * 320.0f)));
            // The expected colour comes from the drawable position alone. If v were upside down,
            // pixel (0, 0) would fetch the red bottom left instead of blue and be counted as
            // wrong.
            const Bgra expected = QuadrantColor(x, y, 960, 640);
            wrong += std::memcmp(rendering + (size_t(sy) * 480 + sx) * 4, &expected, 4) == 0 ? 0 : 1;
        }
    }
    EXPECT_EQ(0, wrong) << "every drawable pixel, corners included, comes from the scaled rendering, upright";

    LowerResBlitTexture* proxy = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(reinterpret_cast<intptr_t>(surface.targetColorRT.get()), device->GetNativeTexturePointer(proxy->GetTextureID()))
        << "the proxy stood for the rendering";
    EXPECT_FLOAT_EQ(1.0f / 480.0f, proxy->GetTexelSizeX());
    EXPECT_FLOAT_EQ(-1.0f / 320.0f, proxy->GetTexelSizeY()) << "rows from the top";
    EXPECT_EQ(Rectf(0.0f, 0.0f, 480.0f, 320.0f), cameras.GetWindowRect()) << "the window rectangle is restored";
    EXPECT_EQ(RectInt(3, 4, 50, 60), cameras.GetCurrentPixelRect()) << "the pixel rectangle is restored";
    EXPECT_EQ(0, console.Count("Metal:")) << console.Text();
    EXPECT_FALSE(console.Contains("Blit")) << console.Text();
}

TEST_F(MetalSurfaceTest, WithoutADrawableNothingIsPresented)
{
    Build(8, 4, 1);
    // Set after Build, so the surfaces exist but the layer has no drawable to give. Frame still
    // makes all its calls, and they have to cope with that.
    surface.layer->drawableWidth = 0;
    Frame();
    EXPECT_TRUE(surface.buffersReleased);
    EXPECT_EQ(surface.layer->presentedCount(), 0);
}

TEST_F(MetalSurfaceTest, FramesGoThroughTheMainSurfacesCommandQueue)
{
    Build(8, 4, 1);
    // Set after Build and picked up when the frame begins, so the device moves from its own queue
    // to this one.
    surface.commandQueue = metal->newCommandQueue();
    const std::vector<std::string> lines = Frame();
    EXPECT_EQ(device->GetCommandQueue(), surface.commandQueue);
    EXPECT_TRUE(Has(lines, "commandBuffer.commit"));
    EXPECT_EQ(surface.layer->presentedCount(), 1);

    // A surface without a queue leaves the device's.
    OrvixDisplaySurfaceMTL bare;
    BeginMainDisplayFrameMTL(bare, *device);
    EXPECT_EQ(device->GetCommandQueue(), surface.commandQueue);
    EndMainDisplayFrameMTL(*device);
}

TEST(MetalDisplayBackend, TheMainDisplaysSurfaceOwnsTheQueueUntilItIsDestroyed)
{
    const std::string folder = MakeTestTempFolder("orvix-metal-queue-");
    // The variable is set only around the load and removed before the ASSERT, so a failed load
    // does not leave it behind for later tests.
    setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
    const bool loaded = LoadMetalDevice();
    unsetenv("ORVIX_METAL_RECORDING");
    ASSERT_TRUE(loaded);
    DisplaySurfaceBackend& backend = GetMetalDisplaySurfaceBackend();
    // The backend interface takes the GLES surface struct for Metal too.
    OrvixDisplaySurfaceGLES external, main;
    backend.InitRendering(external, false);
    EXPECT_EQ(GetMainDisplayCommandQueue(), nullptr) << "an external display's queue is not the main one";
    backend.InitRendering(main, true);
    // Holding a reference lets the later comparison tell the same queue from a new one.
    const MTLCommandQueueRef queue = GetMainDisplayCommandQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->device(), GetMetalDevice());
    // Destroying a display that is not the main one must leave the main queue in place; only the
    // main surface's own end clears it.
    backend.DestroySurface(external, false);
    EXPECT_EQ(GetMainDisplayCommandQueue(), queue);
    backend.DestroySurface(main, true);
    EXPECT_EQ(GetMainDisplayCommandQueue(), nullptr);
    EXPECT_TRUE(DeleteFileOrDirectory(folder.c_str()));
}
} // namespace
