/*
 * Checks what the Metal device creates and stores: capabilities, textures, samplers, render
 * surfaces, read-backs and the constant ring. Fixture tests act on a `device` with 8x4 `color` and
 * `depth` targets, then look at the bytes and descriptors of the resulting Metal objects.
 * Read-backs matter most here because they run the frame's work early while the frame itself goes
 * on, which affects both what the next pass loads and which buffers may be reused. The ring tests
 * build their own `ConstantBufferRing` and keep one order: set the device, start a frame, lay out
 * the stages, then write and commit.
 */
#include <unistd.h>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/GfxDeviceMetal/MetalTestSupport.h"

namespace
{
// Creation depends on an environment variable, so the test calls it twice in one process: with the
// variable unset it must return null and log no caps line, and with a folder set it must return a
// device with its caps filled.
TEST(MetalDeviceCreation, CapsAreFilledWhenTheLayerIsThereAndNothingIsMadeOtherwise)
{
    unsetenv("ORVIX_METAL_RECORDING");
    {
        // The inner scope ends this capture before the second one opens, so the output of the
        // failed creation cannot satisfy the checks on the successful one.
        CapturedConsole console;
        EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
        EXPECT_FALSE(console.Contains("Initializing Metal device caps"));
    }
    const std::string folder = MakeTestTempFolder("metalcaps");
    setenv("ORVIX_METAL_RECORDING", folder.c_str(), 1);
    CapturedConsole console;
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceMetal());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(console.Contains("Init: screen size 640x480\n")) << console.Text();
    EXPECT_TRUE(console.Contains("Initializing Metal device caps\n"));
    const GpuCapabilities& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_STREQ(caps.vendorString.c_str(), "Apple");
    for (int format = 14; format <= 47; ++format)
    {
        // The listed formats are 14 to 20, 30 to 33 and 41 to 47. The gaps are skipped rather than
        // expected to be unsupported: format 25 gives false here, so nothing is asserted about it.
        const bool listed = format <= 20 || (format >= 30 && format <= 33) || format >= 41;
        if (listed)
        {
            EXPECT_TRUE(caps.supportsTextureFormat[format]) << format;
        }
    }
    EXPECT_FALSE(caps.supportsTextureFormat[9]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGBFloat]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[kRTFormatDefault]);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_FALSE(device->UsesOpenGLDepthRange());
    // The device goes first, while the variable and the folder it was created with still exist.
    device.reset();
    unsetenv("ORVIX_METAL_RECORDING");
    rmdir(folder.c_str());
}

TEST_F(MetalDeviceTest, UploadsConvertFormatsAndAReuploadOfAnotherShapeMakesANewTexture)
{
    // Format 5 stores A, R, G, B: it becomes RGBA8.
    const uint8_t argb[8] = {255, 10, 20, 30, 128, 40, 50, 60};
    // Two texels in one row make 8 bytes. The first, 255, 10, 20, 30, must be stored as 10, 20,
    // 30, 255: alpha moves from the front to the back.
    device->UploadTexture2D(TextureID(3), kTexDim2D, argb, sizeof(argb), 2, 1, Orvix::kTexFormatARGB32, 1, 0, 0, 0);
    TextureMetal* texture = device->FindTexture(TextureID(3));
    ASSERT_TRUE(texture && texture->texture);
    EXPECT_EQ(texture->texture->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    const uint8_t* pixels = texture->texture->imageBytes(0, 0);
    const uint8_t expected[8] = {10, 20, 30, 255, 40, 50, 60, 128};
    EXPECT_EQ(std::memcmp(pixels, expected, 8), 0);

    // A sub-rectangle of the same format converts the same way.
    const uint8_t patch[4] = {7, 1, 2, 3};
    // The rectangle is one texel at x = 1, y = 0, so the change shows 4 bytes into the row. The
    // patch 7, 1, 2, 3 becomes 1, 2, 3, 7 there.
    device->UploadTextureSubData2D(TextureID(3), patch, sizeof(patch), 0, 1, 0, 1, 1, Orvix::kTexFormatARGB32, 0);
    const uint8_t patched[4] = {1, 2, 3, 7};
    EXPECT_EQ(std::memcmp(texture->texture->imageBytes(0, 0) + 4, patched, 4), 0);

    // Bigger, with mipmaps: a new texture of the new shape, every level written.
    const MTLTexture* first = texture->texture.get();
    // The three levels take 64, 16 and 4 bytes, 84 in all. Each byte is 9, so a 9 at the start of
    // level 2 shows that the upload got as far as the last level.
    std::vector<uint8_t> big(4 * 4 * 4 + 2 * 2 * 4 + 4, 9);
    CapturedConsole console;
    device->UploadTexture2D(TextureID(3), kTexDim2D, big.data(), big.size(), 4, 4, Orvix::kTexFormatRGBA32, 3, 0, 0, 0);
    EXPECT_NE(texture->texture.get(), first);
    EXPECT_EQ(texture->texture->width(), 4);
    EXPECT_EQ(texture->texture->mipmapLevelCount(), 3);
    EXPECT_EQ(texture->texture->imageBytes(2, 0)[0], 9);
    EXPECT_FALSE(console.Contains("region outside")) << console.Text();

    // 1x1 with three mips: three 1x1 levels, each from its own bytes.
    const uint8_t one[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    device->UploadTexture2D(TextureID(4), kTexDim2D, one, sizeof(one), 1, 1, Orvix::kTexFormatRGBA32, 3, 0, 0, 0);
    const MTLTextureRef& small = device->FindTexture(TextureID(4))->texture;
    ASSERT_TRUE(small);
    ASSERT_EQ(small->mipmapLevelCount(), 3);
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_EQ(small->levelWidth(level), 1);
        // A side stays at 1 instead of halving to 0, so each level takes 4 bytes. Level 0 starts
        // with 1, level 1 with 5 and level 2 with 9; a level read from the wrong offset would show
        // another number.
        EXPECT_EQ(small->imageBytes(level, 0)[0], 1 + 4 * level);
    }
    EXPECT_FALSE(console.Contains("region outside")) << console.Text();

    // Too little data is reported, not read past.
    device->UploadTexture2D(TextureID(5), kTexDim2D, one, 4, 4, 4, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    // A 4x4 RGBA32 image needs 64 bytes and the call passes a size of 4, so the data runs out in
    // the very first level.
    EXPECT_TRUE(console.Contains("data ends in mip level 0"));
}

TEST_F(MetalDeviceTest, SamplersAreLabelledByFilterAndWrapAndClampAnisotropy)
{
    const uint8_t texel[4] = {0, 0, 0, 255};
    device->UploadTexture2D(TextureID(8), kTexDim2D, texel, 4, 1, 1, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    // Filter 2 and wrap 0 appear in the label. The requested anisotropy of 32 is above the limit
    // and must arrive in the descriptor as 16.
    device->SetTextureParams(TextureID(8), kTexDim2D, 2, 0, 32, true, 0);
    const MTLSamplerStateRef& sampler = device->FindTexture(TextureID(8))->sampler;
    ASSERT_TRUE(sampler);
    EXPECT_EQ(sampler->label, "Sampler_flt2_wrap0");
    EXPECT_EQ(sampler->descriptor.maxAnisotropy, 16);
    EXPECT_EQ(sampler->descriptor.mipFilter, MTLSamplerMipFilterLinear);
    EXPECT_EQ(sampler->descriptor.sAddressMode, MTLSamplerAddressModeRepeat);
    device->SetTextureParams(TextureID(8), kTexDim2D, 2, 0, 32, true, 0);
    EXPECT_EQ(device->FindTexture(TextureID(8))->sampler, sampler) << "one sampler per key";
    // This counts creations over the whole test, the upload and the repeated call included, so the
    // second call must have found the existing sampler.
    EXPECT_EQ(metal->counters().samplerStates.load(), 1);
}

TEST_F(MetalDeviceTest, AScreenshotOfAClearedFrameReadsTheClearColour)
{
    SetTargets(color, depth);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearAll, colour, 1.0f, 0);
    std::vector<uint8_t> rgba(8 * 4 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba.data()));
    for (int p = 0; p < 32; ++p)
    {
        // The clear colour scales to 8 bits: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
        // The output order is red, green, blue, alpha.
        EXPECT_EQ(rgba[p * 4 + 0], 51) << p;
        EXPECT_EQ(rgba[p * 4 + 1], 102);
        EXPECT_EQ(rgba[p * 4 + 2], 153);
        EXPECT_EQ(rgba[p * 4 + 3], 255);
    }
    EXPECT_EQ(device->GetPassState(), 0) << "the next pass loads what the frame holds";
    // The target is 8 pixels wide, so a width of 9 from x = 0 must be refused. The return value is
    // how the caller learns that.
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 9, 4, rgba.data())) << "outside the target";
}

// Contents marked as not needed (a discard, or the back buffer at the frame's
// start) are needed once read: the pass after a read-back loads them.
TEST_F(MetalDeviceTest, APassAfterAReadBackLoadsTheTarget)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::vector<uint8_t> rgba(8 * 4 * 4);
    RenderSurfaceBase* copy = device->CreateRenderColorSurface(TextureID(), 8, 4, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    struct Case
    {
        const char* name;
        bool frameStart;
        bool copyFirst;
    };
    // The first two cases differ in how the contents come to be marked as not needed. The third
    // uses a copy to a surface, instead of a screenshot, as the first read.
    const Case cases[] = {{"discarded target", false, false}, {"frame start", true, false}, {"copy", false, true}};
    for (const Case& c : cases)
    {
        if (c.frameStart)
            device->StartFrameRendering(color, depth, 1);
        else
        {
            SetTargets(color, depth);
            device->DiscardContents(color);
            device->DiscardContents(depth);
        }
        device->Clear(kGfxClearAll, red, 1.0f, 0);
        if (c.copyFirst)
            device->CopyTargetToSurface(copy, nullptr, 0, 0, 8, 4);
        else
            ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba.data())) << c.name;
        // The buffer still holds the red of the first read. Overwriting it makes sure that the
        // checks below see what the second read delivered.
        std::fill(rgba.begin(), rgba.end(), 0x11);
        ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba.data())) << c.name;
        EXPECT_EQ(rgba[0], 255) << c.name;
        EXPECT_EQ(rgba[1], 0) << c.name;
        // Pixel 31 is the last of the 32, so this is byte 127, its alpha. Together with pixel 0 it
        // covers both ends of the image.
        EXPECT_EQ(rgba[4 * 31 + 3], 255) << c.name;
        CommitFrame();
    }
    device->DestroyRenderSurface(copy);
}

// Values beyond 0..1 of a half target reach float and half images unclamped;
// other images get the screenshot's 8-bit values.
TEST_F(MetalDeviceTest, ReadingPixelsIntoAnImageConvertsToItsFormat)
{
    RenderSurfaceBase* half = device->CreateRenderColorSurface(TextureID(), 4, 4, 1, 1, kTexDim2D, kRTFormatARGBHalf, 0);
    const float colour[4] = {2.0f, 0.5f, 0.25f, 1.0f};
    // Turns floats into their bytes in memory, so that float formats can be compared byte by byte
    // like the others.
    const auto floats = [](std::vector<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    };
    struct Case
    {
        int format;
        int bytesPerPixel;
        std::vector<uint8_t> pixel;
    };
    // In 8 bits, 2.0 clamps to 255, 0.5 gives 127.5 and rounds to 128, and 0.25 gives 63.75 and
    // rounds to 64. The half values are 0x4000, 0x3800, 0x3400 and 0x3c00, low byte first. The
    // ARGB formats put alpha in front, and Alpha8 keeps alpha alone.
    const Case cases[] = {
        {Orvix::kTexFormatRGBAFloat, 16, floats({2.0f, 0.5f, 0.25f, 1.0f})},
        {Orvix::kTexFormatARGBFloat, 16, floats({1.0f, 2.0f, 0.5f, 0.25f})},
        {Orvix::kTexFormatRGBAHalf, 8, {0x00, 0x40, 0x00, 0x38, 0x00, 0x34, 0x00, 0x3c}},
        {Orvix::kTexFormatRGBA32, 4, {255, 128, 64, 255}},
        {Orvix::kTexFormatARGB32, 4, {255, 255, 128, 64}},
        {Orvix::kTexFormatRGB24, 3, {255, 128, 64}},
        {Orvix::kTexFormatAlpha8, 1, {255}},
    };
    for (const Case& c : cases)
    {
        SetTargets(half, depth);
        device->Clear(kGfxClearAll, colour, 1.0f, 0);
        std::vector<uint8_t> pixels(size_t(4 * 4 * c.bytesPerPixel), 0x77);
        ImageView image(4, 4, 4 * c.bytesPerPixel, c.format, pixels.data());
        // Copies a 2x2 block from the target's origin to x = 1, y = 2 of the image. That covers
        // pixels 9, 10, 13 and 14; the loop below checks 9 and 14, two opposite corners.
        ASSERT_TRUE(device->ReadPixelsToImage(image, 0, 0, 2, 2, 1, 2)) << c.format;
        for (const int p : {2 * 4 + 1, 3 * 4 + 2})
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + p * c.bytesPerPixel, pixels.begin() + (p + 1) * c.bytesPerPixel),
                      c.pixel)
                << c.format << " pixel " << p;
        EXPECT_EQ(pixels[0], 0x77) << c.format << ": outside the rectangle";
        EXPECT_EQ(pixels[pixels.size() - 1], 0x77) << c.format << ": outside the rectangle";
    }
    std::vector<uint8_t> blocks(64);
    // A block-compressed image has no single pixels to write into, so the read must return false.
    ImageView compressed(4, 4, 8, Orvix::kTexFormatPVRTC_RGBA_4BPP, blocks.data());
    EXPECT_FALSE(device->ReadPixelsToImage(compressed, 0, 0, 4, 4, 0, 0));
    // `half` is still the current target after the loop, so the fixture's targets are bound again
    // before it is destroyed.
    SetTargets(color, depth);
    device->DestroyRenderSurface(half);
}

TEST_F(MetalDeviceTest, CopyingTheTargetToASurfaceConvertsToItsFormat)
{
    RenderSurfaceBase* half = device->CreateRenderColorSurface(TextureID(), 8, 4, 1, 1, kTexDim2D, kRTFormatARGBHalf, 0);
    SetTargets(color, depth);
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, colour, 1.0f, 0);
    device->CopyTargetToSurface(half, nullptr, 0, 0, 8, 4);
    const MTLTextureRef& texture = static_cast<RenderSurfaceMetal*>(half)->texture;
    float rgba[4];
    ASSERT_TRUE(MTLDecodePixel(texture->pixelFormat(), texture->imageBytes(0, 0), rgba));
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    // The 8-bit target stores 0.5 as 128 / 255, about 0.502, so the half surface cannot hold
    // exactly 0.5. The values 1 and 0 survive the 8-bit step and are compared without this
    // tolerance.
    EXPECT_NEAR(rgba[1], 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(rgba[2], 0.0f);
    device->DestroyRenderSurface(half);
}

TEST_F(MetalDeviceTest, DestroyingASurfaceUnregistersItsTextureAndReleasesIt)
{
    struct Case
    {
        bool colour;
        int samples;
    };
    const Case cases[] = {{true, 1}, {true, 4}, {false, 1}};
    for (const Case& c : cases)
    {
        const TextureID id(42);
        RenderSurfaceBase* surface =
            c.colour ? device->CreateRenderColorSurface(id, 8, 8, c.samples, 1, kTexDim2D, kRTFormatARGB32, 0)
                     : device->CreateRenderDepthSurface(id, 8, 8, c.samples, kTexDim2D, kDepthFormat24, 0);
        ASSERT_NE(device->GetNativeTexturePointer(id), 0) << c.colour << c.samples;
        // Weak pointers watch the textures without owning them; a strong reference here would
        // itself keep them alive and defeat the check.
        const std::weak_ptr<MTLTexture> first = static_cast<RenderSurfaceMetal*>(surface)->texture;
        const std::weak_ptr<MTLTexture> second = static_cast<RenderSurfaceMetal*>(surface)->secondTexture;
        // Binds the texture to a shader slot first. Destroying the surface must therefore drop
        // that binding too, or the binding would keep the texture from being released.
        device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
        device->DestroyRenderSurface(surface);
        EXPECT_EQ(surface, nullptr);
        EXPECT_EQ(device->GetNativeTexturePointer(id), 0) << c.colour << c.samples;
        EXPECT_TRUE(first.expired()) << c.colour << c.samples;
        // For a surface without a second texture this weak pointer is expired from the start, so
        // the check only has weight where there is one.
        EXPECT_TRUE(second.expired()) << c.colour << c.samples;
    }
}

TEST_F(MetalDeviceTest, IntegerRenderTexturesAreUnsigned)
{
    struct Case
    {
        int format;
        MTLPixelFormat metal;
        size_t bytesPerPixel;
    };
    const Case cases[] = {{kRTFormatARGBInt, MTLPixelFormatRGBA32Uint, 16},
                          {kRTFormatRGInt, MTLPixelFormatRG32Uint, 8},
                          {kRTFormatRInt, MTLPixelFormatR32Uint, 4}};
    for (const Case& c : cases)
    {
        RenderSurfaceBase* surface = device->CreateRenderColorSurface(TextureID(), 4, 4, 1, 1, kTexDim2D, c.format, 0);
        const MTLTextureRef& texture = static_cast<RenderSurfaceMetal*>(surface)->texture;
        ASSERT_TRUE(texture) << c.format;
        EXPECT_EQ(texture->pixelFormat(), c.metal) << c.format;
        // A 4x4 image has 16 pixels, so the sizes are 256, 128 and 64 bytes for four, two and one
        // 32-bit channels.
        EXPECT_EQ(MTLImageBytes(c.metal, 4, 4), 16 * c.bytesPerPixel) << c.format;
        device->DestroyRenderSurface(surface);
    }
}

TEST(MetalConstantRing, BlocksFitUpToTheBufferEndAndMoveOnPastIt)
{
    struct Case
    {
        int bytes;
        bool movesOn;
    };
    // A ring buffer holds 524288 bytes. A block of exactly that size still fits in the current
    // buffer, and one byte more must move the ring to another index.
    const Case cases[] = {{524288, false}, {524289, true}};
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    for (const Case& c : cases)
    {
        ConstantBufferRing ring;
        ring.SetDevice(metal);
        ring.StartFrame(1);
        const int index = ring.GetCurrentIndex();
        ring.BeginLayout();
        ring.AddStage(kShaderVertex, c.bytes);
        ring.FinishLayout();
        EXPECT_EQ(ring.GetCurrentIndex() != index, c.movesOn) << c.bytes;
        // The offset is 0 in both cases: the block that fits starts the current buffer, and the
        // one that moves on starts the next.
        EXPECT_EQ(ring.GetOffset(), 0u);
    }
}

TEST(MetalConstantRing, ABlockLargerThanARingBufferGetsABufferThatHoldsIt)
{
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    ConstantBufferRing ring;
    ring.SetDevice(metal);
    ring.StartFrame(1);
    ring.BeginLayout();
    ring.AddStage(kShaderVertex, 300000);
    // Each stage would fit alone, but the two form one block of 600000 bytes, more than the
    // ordinary 524288.
    ring.AddStage(kShaderFragment, 300000);
    ring.FinishLayout();
    for (int draw = 0; draw < 3; ++draw)
    {
        ASSERT_TRUE(ring.GetCurrentBuffer());
        EXPECT_GE(ring.GetCurrentBuffer()->length(), ring.GetOffset() + ring.GetBlockSize()) << "draw " << draw;
        // The whole block is writable: the fragment stage's last byte included.
        ring.StageData(kShaderFragment)[299999] = uint8_t(draw + 1);
        ring.Commit();
        ASSERT_TRUE(ring.GetCurrentBuffer());
        EXPECT_GE(ring.GetCurrentBuffer()->length(), ring.GetOffset() + ring.GetBlockSize()) << "after draw " << draw;
        // `Commit` moves on to a block for the next draw, and that block must begin with the
        // values just written. The number changes with each draw, so a byte left from an earlier
        // one would not pass.
        EXPECT_EQ(ring.StageData(kShaderFragment)[299999], uint8_t(draw + 1)) << "the copy carries the block";
    }
    // Ordinary blocks go on in ordinary buffers.
    ring.StartFrame(2);
    ring.BeginLayout();
    ring.AddStage(kShaderVertex, 64);
    ring.FinishLayout();
    EXPECT_GE(ring.GetCurrentBuffer()->length(), ring.GetOffset() + ring.GetBlockSize());
}

TEST(MetalConstantRing, ConsecutiveDrawsGetAlignedBlocksThatStartAsCopies)
{
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    ConstantBufferRing ring;
    ring.SetDevice(metal);
    ring.StartFrame(1);
    ring.BeginLayout();
    ring.AddStage(kShaderVertex, 100);
    ring.AddStage(kShaderFragment, 20);
    ring.FinishLayout();
    // The stages are packed without a gap, 100 + 20 = 120 bytes, and only the whole block is
    // rounded up to 128.
    EXPECT_EQ(ring.GetBlockSize(), 128u);
    EXPECT_EQ(ring.GetStageOffset(kShaderFragment), 100u);
    // Since the fragment stage follows directly at offset 100, 120 bytes from the vertex data fill
    // both stages. Byte 119, checked below, is the fragment stage's last.
    std::memset(ring.StageData(kShaderVertex), 0x5a, 120);
    const size_t first = ring.GetOffset();
    ring.Commit();
    EXPECT_EQ(ring.GetOffset(), first + 128);
    EXPECT_EQ(ring.GetOffset() % 64, 0u);
    EXPECT_EQ(ring.StageData(kShaderVertex)[119], 0x5a) << "the next block starts with the same values";
}

TEST(MetalConstantRing, ABufferIsReusedOnlyOnceItsFrameCompleted)
{
    MTLDeviceRef metal = std::make_shared<MTLDevice>(std::string());
    for (const bool completed : {false, true})
    {
        ConstantBufferRing ring;
        ring.SetDevice(metal);
        ring.StartFrame(1);
        const MTLBuffer* firstBuffer = ring.GetCurrentBuffer().get();
        // Frames 2 to 4 take the other slots, so frame 5 is the first to meet the buffer of frame
        // 1 again.
        for (uint32_t frame = 2; frame <= 4; ++frame)
            ring.StartFrame(frame);
        if (completed)
            ring.SetCompletedFrame(1);
        ring.StartFrame(5); // back to the slot frame 1 used
        // If frame 1 has completed, its buffer comes back. If not, the slot must get a different
        // buffer, because the GPU may still be reading the old one.
        EXPECT_EQ(ring.GetCurrentBuffer().get() == firstBuffer, completed);
        EXPECT_EQ(ring.GetCurrentBuffer()->length(), 524288u);
    }
}

// A read-back runs the frame so far, but the frame goes on: a buffer written
// after it is still in use when the ring comes round to it again.
TEST_F(MetalDeviceTest, AReadBackDoesNotFreeTheBuffersItsFrameWritesAfterIt)
{
    ConstantBufferRing& ring = device->GetConstantRing();
    // Blocks of this size take a buffer each.
    const auto moveOn = [&ring] {
        ring.BeginLayout();
        // Two blocks of 400000 bytes do not fit into 524288, which is why each layout moves the
        // ring on.
        ring.AddStage(kShaderVertex, 400000);
        ring.FinishLayout();
    };
    device->StartFrameRendering(color, depth, 5);
    for (int i = 0; i < ConstantBufferRing::kBufferCount; ++i)
        moveOn();
    std::vector<uint8_t> rgba(8 * 4 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba.data()));
    moveOn();
    const int slot = ring.GetCurrentIndex();
    // A strong reference keeps this buffer readable even after the ring has put another one in its
    // slot.
    const MTLBufferRef written = ring.GetCurrentBuffer();
    std::memset(ring.StageData(kShaderVertex), 0xab, 64);
    // As many moves as there are slots lead back to the slot noted above. The frame has not
    // completed, so the slot must now hold a new buffer, with the 0xab bytes of the old one
    // intact.
    for (int i = 0; i < ConstantBufferRing::kBufferCount; ++i)
        moveOn();
    ASSERT_EQ(ring.GetCurrentIndex(), slot);
    EXPECT_NE(ring.GetCurrentBuffer(), written);
    EXPECT_EQ(static_cast<const uint8_t*>(written->contents())[63], 0xab);
}
} // namespace
