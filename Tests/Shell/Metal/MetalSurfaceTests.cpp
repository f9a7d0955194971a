#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/MetalHelper.h"
#include "Platform/Metal/MTLDeviceLoader.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Tests/Common/TestTempFolder.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/RenderSurfacesMetal.h"
#include "Tests/Common/CapturedConsole.h"

namespace
{
struct MetalSurfaceTest : ::testing::Test
{
    void SetUp() override
    {
        metal = std::make_shared<MTLDevice>(std::string());
        device.reset(new GfxDeviceMetal(metal));
        SetGfxDevice(device.get());
    }
    void TearDown() override
    {
        DestroyEngineRenderBuffersMTL(surface);
        SetGfxDevice(nullptr);
        device.reset();
    }
    void Build(int targetW, int targetH, int samples)
    {
        surface.device = metal;
        surface.systemW = 8;
        surface.systemH = 4;
        surface.targetW = targetW;
        surface.targetH = targetH;
        surface.msaaSamples = samples;
        CreateSystemRenderingSurfaceMTL(surface);
        CreateRenderingSurfaceMTL(surface);
        CreateSharedDepthbufferMTL(surface);
        CreateEngineRenderBuffersMTL(surface);
    }
    // One frame: the engine clears to red; answers the committed frame's log.
    std::vector<std::string> Frame()
    {
        StartFrameRenderingMTL(surface);
        BeginMainDisplayFrameMTL(surface, *device);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearAll, red, 1.0f, 0);
        device->PresentFrame();
        PreparePresentMTL(surface, *device);
        PresentMTL(surface, *device);
        EndFrameRenderingMTL(surface);
        MTLCommandBufferRef buffer = device->CurrentCommandBuffer();
        EndMainDisplayFrameMTL(*device);
        if (!buffer)
            return {};
        buffer->waitUntilCompleted();
        return buffer->logLines();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    MTLDeviceRef metal;
    std::unique_ptr<GfxDeviceMetal> device;
    OrvixDisplaySurfaceMTL surface;
};

TEST_F(MetalSurfaceTest, AtNativeSizeTheEngineRendersIntoEachFramesDrawable)
{
    Build(8, 4, 1);
    EXPECT_FALSE(surface.targetColorRT);
    EXPECT_FALSE(surface.targetAAColorRT);
    EXPECT_EQ(surface.colorFormat, MTLPixelFormatBGRA8Unorm);
    EXPECT_FALSE(surface.layer->framebufferOnly);
    std::vector<const MTLTexture*> targets;
    for (int frame = 0; frame < 2; ++frame)
    {
        StartFrameRenderingMTL(surface);
        ASSERT_TRUE(surface.drawable);
        EXPECT_EQ(surface.engineColorBuffer->texture, surface.drawable->texture()) << "no copy: the drawable itself";
        targets.push_back(surface.engineColorBuffer->texture.get());
        EndFrameRenderingMTL(surface);
    }
    EXPECT_NE(targets[0], targets[1]) << "each frame has its own drawable";
    const std::vector<std::string> lines = Frame();
    EXPECT_FALSE(Has(lines, "blitEncoder.copyFromTexture"));
    EXPECT_TRUE(Has(lines, "commandBuffer.presentDrawable"));
    EXPECT_EQ(surface.layer->presentedCount(), 1);
    // The drawable shows the clear colour.
    EXPECT_EQ(surface.layer->lastPresentedTexture()->imageBytes(0, 0)[2], 255);
}

TEST_F(MetalSurfaceTest, MultisamplingResolvesIntoTheDrawable)
{
    Build(8, 4, 4);
    ASSERT_TRUE(surface.targetAAColorRT);
    EXPECT_EQ(surface.targetAAColorRT->sampleCount(), 4);
    EXPECT_EQ(surface.depthTex->sampleCount(), 4);
    const std::vector<std::string> lines = Frame();
    const MTLTexture* presented = surface.layer->lastPresentedTexture().get();
    ASSERT_NE(presented, nullptr);
    EXPECT_TRUE(Has(lines, "store=MultisampleResolve resolve=#" + std::to_string(presented->objectId())));
    EXPECT_EQ(presented->imageBytes(0, 0)[2], 255);
}

TEST_F(MetalSurfaceTest, AnotherRenderingSizeIsCopiedIntoTheDrawableAtPresent)
{
    Build(4, 2, 1);
    ASSERT_TRUE(surface.targetColorRT);
    EXPECT_EQ(surface.targetColorRT->label, "targetColorRT");
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    const std::vector<std::string> lines = Frame();
    EXPECT_TRUE(Has(lines, "blitEncoder.copyFromTexture #" + std::to_string(surface.targetColorRT->objectId())));
    EXPECT_EQ(surface.layer->presentedCount(), 1);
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
    StartFrameRenderingMTL(surface);
    EXPECT_EQ(surface.systemColorBuffer->texture, surface.systemColorRT);
    EXPECT_EQ(0u, surface.systemColorBuffer->flags) << "a buffer again while it names the drawable";
    EndFrameRenderingMTL(surface);

    // Back to the presented size: the engine's colour surface becomes a dummy in place, the system pair goes.
    RenderSurfaceMetal* const engine = surface.engineColorBuffer;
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
    DestroyEngineRenderBuffersMTL(surface);
    EXPECT_EQ(nullptr, surface.engineColorBuffer);
    EXPECT_EQ(nullptr, surface.engineDepthBuffer);
}

TEST_F(MetalSurfaceTest, WithoutADrawableNothingIsPresented)
{
    Build(8, 4, 1);
    surface.layer->drawableWidth = 0;
    Frame();
    EXPECT_TRUE(surface.buffersReleased);
    EXPECT_EQ(surface.layer->presentedCount(), 0);
}

TEST_F(MetalSurfaceTest, FramesGoThroughTheMainSurfacesCommandQueue)
{
    Build(8, 4, 1);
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
    setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
    const bool loaded = LoadMetalDevice();
    unsetenv("ORVIX_METAL_RECORDING");
    ASSERT_TRUE(loaded);
    DisplaySurfaceBackend& backend = GetMetalDisplaySurfaceBackend();
    OrvixDisplaySurfaceGLES external, main;
    backend.InitRendering(external, false);
    EXPECT_EQ(GetMainDisplayCommandQueue(), nullptr) << "an external display's queue is not the main one";
    backend.InitRendering(main, true);
    const MTLCommandQueueRef queue = GetMainDisplayCommandQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->device(), GetMetalDevice());
    backend.DestroySurface(external, false);
    EXPECT_EQ(GetMainDisplayCommandQueue(), queue);
    backend.DestroySurface(main, true);
    EXPECT_EQ(GetMainDisplayCommandQueue(), nullptr);
    DeleteFileOrDirectory(folder.c_str());
}
} // namespace
