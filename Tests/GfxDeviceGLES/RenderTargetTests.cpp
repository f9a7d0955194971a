/*
 * Checks how the GLES device binds, clears, resolves, reads back and destroys render targets, by
 * drawing plain colours and comparing pixels, counters, GL state and console text. The fixture
 * creates surfaces and remembers them in one list, which its tear-down empties into the device.
 * Tests usually pick targets, clear them, then read a pixel from whatever target is active, so the
 * order of binding and reading decides what is checked. Tests on the parameterised fixture run
 * once per device mode and go through the client interface; several others also ask the device
 * directly for its counters and active surfaces.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace render_target_tests
{
class RenderTargetTest : public GLESDeviceTest
{
protected:
    // Surfaces go back before the base class tears down, because destroying them still needs the
    // device.
    void TearDown() override
    {
        // The loop variable is a copy of the list's pointer. DestroyRenderSurface sets the pointer
        // it is given to null, so the copy is cleared and the list entry is not.
        for (RenderSurfaceBase* surface : surfaces)
            gfx->DestroyRenderSurface(surface);
        GLESDeviceTest::TearDown();
    }

    // A 32 x 32 RGBA8 colour surface: a texture, or with samples a
    // multisampled renderbuffer.
    RenderSurfaceBase* NewColorSurface(int samples = 1)
    {
        const TextureID texture = samples > 1 ? TextureID() : gfx->CreateTextureID();
        RenderSurfaceBase* surface = gfx->CreateRenderColorSurface(texture, 32, 32, samples, 1, kTexDim2D, kRTFormatARGB32, 0);
        // A failed creation is returned as null but not recorded, so TearDown has no null to
        // destroy. Callers that use the surface's contents check it themselves.
        if (surface != nullptr)
            surfaces.push_back(surface);
        return surface;
    }

    // Binds one or two colour surfaces and sets no depth surface of its own. A null second surface
    // gives a colour count of 1, so the empty second slot is not counted as a target.
    void SetColorTargets(RenderSurfaceBase* first, RenderSurfaceBase* second = nullptr)
    {
        RenderTargetSetup setup = MakeRenderTargetSetup();
        setup.color[0] = first;
        setup.color[1] = second;
        setup.colorCount = second != nullptr ? 2 : 1;
        gfx->SetRenderTargets(setup);
    }

    // Binds the back buffer with its depth surface. Tests also use it to leave a surface before
    // TearDown destroys it, since destroying an active one logs a warning and switches targets.
    void SetBackBuffer()
    {
        RenderTargetSetup setup = MakeRenderTargetSetup();
        setup.color[0] = gfx->GetBackBufferColorSurface();
        setup.depth = gfx->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        gfx->SetRenderTargets(setup);
    }

    // Clears colour alone, with alpha fixed at 1. Tests pass 0 or 1 per channel, which an 8-bit
    // target stores exactly as 0 or 255, so they can compare with a tolerance of 0.
    void Clear(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1.0f};
        gfx->Clear(kGfxClearColor, color, 1.0f, 0);
    }

    // One pixel through the engine's read-back, which resolves a
    // multisampled target first.
    std::vector<int> ReadPixelResolved(int x, int y)
    {
        uint8_t pixel[4] = {};
        ImageView image(1, 1, 4, Orvix::kTexFormatRGBA32, pixel);
        // This is an EXPECT because an ASSERT needs a function that returns void. After a failed
        // read that wrote nothing, the caller gets four zeros.
        EXPECT_TRUE(gfx->ReadPixelsToImage(image, x, y, 1, 1, 0, 0));
        return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // The count is read from the frame's statistics, so a test takes it before its own changes and
    // compares the difference.
    int TargetChanges() const { return device->GetFrameStats().GetDrawStats().renderTargetChanges; }

    // Surfaces that TearDown will destroy. A test that creates one directly adds it here, unless
    // it destroys that surface itself.
    std::vector<RenderSurfaceBase*> surfaces;
};

// The same targets through the threaded client and without its thread.
class RenderTargetModesTest : public RenderTargetTest, public ::testing::WithParamInterface<int>
{
protected:
    int Mode() const override { return GetParam(); }
};
ORVIX_GLES_DEVICE_MODES(RenderTargetModesTest);

TEST_F(RenderTargetTest, TheSameTargetsAgainAreNoChange)
{
    device->BeginFrame();
    RenderSurfaceBase* surface = NewColorSurface();
    ASSERT_NE(nullptr, surface);
    // Both counts are taken after the surface exists, so whatever creating it does is left out of
    // the differences below.
    const size_t framebuffers = device->GetRenderTargets().GetFramebufferCount();
    const int changes = TargetChanges();
    SetColorTargets(surface);
    SetColorTargets(surface);
    // Two identical calls count as one change and make one framebuffer.
    EXPECT_EQ(changes + 1, TargetChanges());
    EXPECT_EQ(framebuffers + 1, device->GetRenderTargets().GetFramebufferCount());
    Clear(0, 1, 0);
    EXPECT_EQ(surface, device->GetActiveRenderColorSurface(0));
    EXPECT_TRUE(PixelNear(ReadPixel(31, 31), {0, 255, 0, 255}, 0));

    // Back and forth reuses the framebuffer.
    SetBackBuffer();
    Clear(0, 0, 1);
    SetColorTargets(surface);
    Clear(1, 0, 0);
    // The surface was left and bound again, yet the count is still one above the start: the
    // framebuffer made the first time is found again.
    EXPECT_EQ(framebuffers + 1, device->GetRenderTargets().GetFramebufferCount());
    device->EndFrame();
}

TEST_F(RenderTargetTest, TheViewportIsTheWholeTargetAtTheStartAndAfterEachChange)
{
    EXPECT_TRUE(RectInt(0, 0, kTargetSize, kTargetSize) == gfx->GetViewport()) << "the back buffer at the start";
    // A small, offset viewport is set first, so a target change that left the viewport alone would
    // show up as 2, 4, 8, 8.
    gfx->SetViewport(RectInt(2, 4, 8, 8));
    EXPECT_TRUE(RectInt(2, 4, 8, 8) == gfx->GetViewport());
    SetColorTargets(NewColorSurface());
    EXPECT_TRUE(RectInt(0, 0, 32, 32) == gfx->GetViewport());
    SetBackBuffer();
    EXPECT_TRUE(RectInt(0, 0, kTargetSize, kTargetSize) == gfx->GetViewport());
}

// A rectangle whose far edge lies before its origin (a script's viewport
// or a GUI clip) reaches GL as an empty one: GL would refuse the negative
// size and keep drawing into the rectangle it had.
TEST_F(RenderTargetTest, ANegativeViewportOrScissorSizeBecomesEmpty)
{
    GLFunctions& gl = GL();
    device->BeginFrame();
    SetColorTargets(NewColorSurface());
    Clear(0, 0, 1);
    // glGetError returns one recorded error per call, so the loop drains them all. The check
    // further down then sees errors from this test's own calls.
    while (gl.glGetError() != GL_NO_ERROR)
    {
    }
    // The width of -3 becomes 0 while the origin and the height of 4 stay, giving 5, 5, 0, 4.
    gfx->SetViewport(RectInt(5, 5, -3, 4));
    gfx->SetScissorRect(RectInt(5, 5, 4, -3));
    // GL limits a clear by the scissor and not by the viewport, so it is the empty scissor that
    // must keep this red out of the blue target.
    Clear(1, 0, 0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError());
    EXPECT_TRUE(RectInt(5, 5, 0, 4) == gfx->GetViewport());
    GLint scissor[4] = {};
    gl.glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(0, scissor[3]) << "the scissor covers no row";
    gfx->DisableScissor();
    gfx->SetViewport(RectInt(0, 0, 32, 32));
    EXPECT_TRUE(PixelNear(ReadPixel(6, 6), {0, 0, 255, 255}, 0)) << "the empty scissor clears nothing";
    device->EndFrame();
}

TEST_F(RenderTargetTest, TwoColorSurfacesAreClearedTogether)
{
    device->BeginFrame();
    RenderSurfaceBase* first = NewColorSurface();
    RenderSurfaceBase* second = NewColorSurface();
    SetColorTargets(first, second);
    EXPECT_EQ(2, device->GetActiveRenderTargetCount());
    // One clear has to reach both attachments. Each surface is then bound alone, so the pixel read
    // comes from that surface and not from its partner.
    Clear(1, 0, 1);
    SetColorTargets(second);
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {255, 0, 255, 255}, 0));
    SetColorTargets(first);
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {255, 0, 255, 255}, 0));
    device->EndFrame();
}

TEST_P(RenderTargetModesTest, AMultisampledSurfaceIsResolvedForReadingAndIntoATexture)
{
    // With a lower limit the device could not give the four samples the test checks for.
    ASSERT_GE(GetGraphicsCaps().gles.maxSamples, 4);
    gfx->BeginFrame();
    RenderSurfaceBase* multisampled = NewColorSurface(4);
    ASSERT_NE(nullptr, multisampled);
    EXPECT_EQ(4, multisampled->samples);
    SetColorTargets(multisampled);
    Clear(0, 1, 1);
    EXPECT_TRUE(PixelNear(ReadPixelResolved(3, 3), {0, 255, 255, 255}, 0));
    // Reading resolves the samples on the way, but the multisampled surface must still be the
    // active target afterwards.
    EXPECT_EQ(multisampled, gfx->GetActiveRenderColorSurface(0));

    RenderSurfaceBase* resolved = NewColorSurface();
    // The explicit resolve copies into a single-sample texture, which is then bound and read
    // without any further resolve.
    gfx->ResolveMultisampledColor(multisampled, resolved);
    SetColorTargets(resolved);
    EXPECT_TRUE(PixelNear(ReadPixel(20, 20), {0, 255, 255, 255}, 0));
    gfx->EndFrame();
}

// A command buffer's clear in the left half of the back buffer clears colour
// and depth there with its values and leaves the right half alone.
TEST_P(RenderTargetModesTest, ACommandBufferClearInAPartialViewportKeepsItsValuesAndTheRest)
{
    gfx->BeginFrame();
    const float blue[4] = {0, 0, 1, 1};
    // The whole back buffer starts blue with depth 1, so both halves have known values before the
    // partial clear.
    gfx->Clear(kGfxClearColor | kGfxClearDepth, blue, 1.0f, 0);
    gfx->SetViewport(RectInt(0, 0, kTargetSize / 2, kTargetSize));
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    const float red[4] = {1, 0, 0, 1};
    // Depth 0.25 lies in front of the quad drawn later at 0.5, which makes the cleared depth
    // visible as colour.
    buffer->ClearRenderTarget(true, true, red, 0.25f);
    buffer->Execute(nullptr);
    buffer->Release();
    // A GL clear ignores the viewport, so limiting it to the left half takes more than the
    // viewport. Whatever limits it must not leave the scissor enabled for later draws.
    EXPECT_FALSE(gfx->IsScissorEnabled());
    EXPECT_TRUE(PixelNear(ReadPixel(16, 32), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(48, 32), {0, 0, 255, 255}, 0));

    // A quad at depth 0.5 passes the depth test only where depth is still 1.
    gfx->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    // With the default depth state the quad fails on the left, where 0.5 is behind 0.25, and red
    // remains. On the right 0.5 is in front of 1, so green is drawn.
    gfx->SetDepthState(gfx->CreateDepthState(MakeDefaultDepthState()));
    const float green[4] = {0, 1, 0, 1};
    ASSERT_TRUE(DrawQuadInColor(green));
    EXPECT_TRUE(PixelNear(ReadPixel(16, 32), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(48, 32), {0, 255, 0, 255}, 0));
    gfx->EndFrame();
}

// A command buffer that changes targets puts the former face of a cube target back.
TEST_P(RenderTargetModesTest, ACommandBufferPutsTheFormerCubeFaceBack)
{
    gfx->BeginFrame();
    RenderSurfaceBase* cube =
        gfx->CreateRenderColorSurface(gfx->CreateTextureID(), 16, 16, 1, 1, kTexDimCUBE, kRTFormatARGB32, 0);
    ASSERT_NE(nullptr, cube);
    surfaces.push_back(cube);
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = cube;
    setup.colorCount = 1;
    // A face other than 0 is chosen, so that restoring the surface but falling back to the first
    // face would fail the check below.
    setup.cubemapFace = 3;
    gfx->SetRenderTargets(setup);
    EXPECT_EQ(3, gfx->GetActiveCubemapFace());
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    buffer->SetRenderTarget(RenderTargetIdentifier::FromBuiltin(2));
    buffer->Execute(nullptr);
    buffer->Release();
    EXPECT_EQ(cube, gfx->GetActiveRenderColorSurface(0));
    EXPECT_EQ(3, gfx->GetActiveCubemapFace());
    SetBackBuffer();
    gfx->EndFrame();
}

TEST_F(RenderTargetTest, DestroyingTheActiveSurfaceFallsBackToTheBackBuffer)
{
    device->BeginFrame();
    // The back buffer gets its own colour first, so the last read can tell it from the red
    // surface.
    Clear(0, 0, 1);
    // Created directly and kept out of the fixture's list, because this test destroys it and
    // TearDown must not do so again.
    RenderSurfaceBase* surface = device->CreateRenderColorSurface(device->CreateTextureID(), 32, 32, 1, 1, kTexDim2D,
                                                                  kRTFormatARGB32, 0);
    SetColorTargets(surface);
    Clear(1, 0, 0);
    CapturedConsole console;
    device->DestroyRenderSurface(surface);
    // The device takes the pointer by reference and clears it.
    EXPECT_EQ(nullptr, surface);
    EXPECT_TRUE(console.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(device->GetBackBufferColorSurface(), device->GetActiveRenderColorSurface(0));
    // Pixel 40, 40 lies outside the 32 x 32 surface, so blue here must come from the back buffer.
    EXPECT_TRUE(PixelNear(ReadPixel(40, 40), {0, 0, 255, 255}, 0));
    device->EndFrame();
}

TEST_F(RenderTargetTest, AnIncompleteFramebufferIsReportedOnce)
{
    // Four colour samples over a single-sample depth buffer cannot be complete.
    RenderSurfaceBase* color = NewColorSurface(4);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 32, 32, 1, kTexDim2D, kDepthFormat24, 0);
    ASSERT_NE(nullptr, depth);
    surfaces.push_back(depth);
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    CapturedConsole console;
    device->SetRenderTargets(setup);
    // Leaving the targets in between makes the second SetRenderTargets a real change; setting the
    // same targets twice in a row would be skipped and prove nothing about the report.
    SetBackBuffer();
    device->SetRenderTargets(setup);
    EXPECT_EQ(1, console.Count("is incomplete (status 0x8D56)")) << console.Text();
    SetBackBuffer();
}

TEST_F(RenderTargetTest, ResolvingSurfacesWithoutStorageIsRefused)
{
    CapturedConsole console;
    RenderSurfaceBase* texture = NewColorSurface();
    // A null destination is refused with one message, and the texture source below with another,
    // so a single console can check both.
    device->ResolveMultisampledColor(texture, nullptr);
    EXPECT_TRUE(console.Contains("RenderTexture: Resolving non-color surfaces."));
    // A texture surface has no multisampled renderbuffer to resolve from.
    device->ResolveMultisampledColor(texture, NewColorSurface());
    EXPECT_TRUE(console.Contains("RenderTexture: Resolving NULL buffers."));
}

// Read-back fills each image format in its own channel order: the alpha-first
// formats take the alpha of the target first, the others red first, both
// from a byte and from a float target.
TEST_F(RenderTargetTest, ReadBackPutsEachChannelWhereTheImageFormatKeepsIt)
{
    struct Case
    {
        int targetFormat;
        int imageFormat;
        std::vector<float> clear;
        std::vector<float> expected;
    };
    // Red and alpha differ, so the channel order shows: red first reads 255, 0, 255, 0 and alpha
    // first reads 0, 255, 0, 255.
    const std::vector<float> bytes = {1, 0, 1, 0};
    // Four different values, each exact in binary floating point, so equality is a fair test and a
    // swapped channel is noticed. The 2.0 also shows that a float image is not clamped.
    const std::vector<float> floatValues = {0.25f, 0.5f, 2.0f, 0.125f};
    const Case cases[] = {
        {kRTFormatARGB32, Orvix::kTexFormatRGBA32, bytes, {255, 0, 255, 0}},
        {kRTFormatARGB32, Orvix::kTexFormatARGB32, bytes, {0, 255, 0, 255}},
        {kRTFormatARGBFloat, Orvix::kTexFormatRGBAFloat, floatValues, {0.25f, 0.5f, 2.0f, 0.125f}},
        {kRTFormatARGBFloat, Orvix::kTexFormatARGBFloat, floatValues, {0.125f, 0.25f, 0.5f, 2.0f}},
        // A float target reads only as floats: into bytes, values past 1 are clamped.
        {kRTFormatARGBFloat, Orvix::kTexFormatRGBA32, {1.0f, 0.0f, 2.0f, 0.0f}, {255, 0, 255, 0}},
        {kRTFormatARGBHalf, Orvix::kTexFormatRGBA32, {0.0f, 1.0f, 0.0f, 1.0f}, {0, 255, 0, 255}},
    };
    ASSERT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBFloat]);
    ASSERT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf]);
    device->BeginFrame();
    for (const Case& c : cases)
    {
        // Chooses which of the two buffers below backs the image and is compared.
        const bool floats = c.imageFormat == Orvix::kTexFormatRGBAFloat || c.imageFormat == Orvix::kTexFormatARGBFloat;
        RenderSurfaceBase* surface =
            device->CreateRenderColorSurface(device->CreateTextureID(), 2, 2, 1, 1, kTexDim2D, c.targetFormat, 0);
        ASSERT_NE(nullptr, surface);
        surfaces.push_back(surface);
        SetColorTargets(surface);
        device->Clear(kGfxClearColor, c.clear.data(), 1.0f, 0);
        // The whole 2 x 2 target into a 2 x 2 image.
        std::vector<float> floatPixels(16, -1.0f);
        // Neither 7 nor the -1 of the float buffer is an expected value, so a channel the
        // read-back leaves untouched fails.
        std::vector<uint8_t> bytePixels(16, 7);
        // The third argument is the bytes in a row: two pixels of 16 bytes make 32 for floats, two
        // of 4 bytes make 8 otherwise.
        ImageView image(2, 2, floats ? 32 : 8, c.imageFormat,
                        floats ? reinterpret_cast<uint8_t*>(floatPixels.data()) : bytePixels.data());
        ASSERT_TRUE(device->ReadPixelsToImage(image, 0, 0, 2, 2, 0, 0));
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError()) << "target format " << c.targetFormat;
        for (int pixel = 0; pixel < 4; ++pixel)
        {
            for (int channel = 0; channel < 4; ++channel)
            {
                // Bytes are widened to float, which holds 0 to 255 exactly, so one comparison
                // serves both kinds of image.
                const float value = floats ? floatPixels[4 * pixel + channel] : bytePixels[4 * pixel + channel];
                EXPECT_EQ(c.expected[channel], value) << "target format " << c.targetFormat << ", image format "
                                                      << c.imageFormat << ", pixel " << pixel << ", byte or float " << channel;
            }
        }
    }
    // The last case's surface is still active here, so it is left before TearDown destroys it.
    SetBackBuffer();
    device->EndFrame();
}

// A float read-back into part of a wider image keeps the image's rows, and
// the pixels outside the rectangle.
TEST_F(RenderTargetTest, AFloatReadBackIntoAWiderImageKeepsItsRows)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBFloat]);
    device->BeginFrame();
    RenderSurfaceBase* surface =
        device->CreateRenderColorSurface(device->CreateTextureID(), 2, 2, 1, 1, kTexDim2D, kRTFormatARGBFloat, 0);
    ASSERT_NE(nullptr, surface);
    surfaces.push_back(surface);
    SetColorTargets(surface);
    const float clear[4] = {0.25f, 0.5f, 2.0f, 0.125f};
    device->Clear(kGfxClearColor, clear, 1.0f, 0);
    const int imageWidth = 3;
    std::vector<float> pixels(imageWidth * 2 * 4, -1.0f);
    // A row is 3 pixels of 16 bytes, 48 in all, while the rectangle read is only 32 bytes wide.
    ImageView image(imageWidth, 2, imageWidth * 16, Orvix::kTexFormatRGBAFloat, reinterpret_cast<uint8_t*>(pixels.data()));
    // The 2 x 2 rectangle lands at column 1. Row 0 fills floats 4 to 11 and row 1 floats 16 to 23;
    // rows packed by the rectangle's width would put row 1 at 12 and overwrite column 0.
    ASSERT_TRUE(device->ReadPixelsToImage(image, 0, 0, 2, 2, 1, 0));
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < imageWidth; ++column)
        {
            const float* pixel = &pixels[4 * (row * imageWidth + column)];
            const std::vector<float> got(pixel, pixel + 4);
            // Column 0 must keep the -1 it was filled with, and columns 1 and 2 must hold the
            // clear colour.
            const std::vector<float> expected = column == 0 ? std::vector<float>(4, -1.0f) : std::vector<float>(clear, clear + 4);
            EXPECT_EQ(expected, got) << "row " << row << ", column " << column;
        }
    }
    SetBackBuffer();
    device->EndFrame();
}

// A present binds framebuffers of its own behind the device. The discards
// that follow (leaving a set whose contents are not needed, the back
// buffer's depth at frame end) still name and drop the attachments of the
// set's own framebuffer: GL reports no error, and that framebuffer is the
// one bound afterwards.
TEST_F(RenderTargetTest, DiscardsAfterAFramebufferWasBoundBehindTheDeviceNameTheSetsOwnAttachments)
{
    GLFunctions& gl = GL();
    RenderSurfaceBase* surface = NewColorSurface();
    ASSERT_NE(nullptr, surface);
    // Fetched before the cases are built, because the second one binds this framebuffer by name.
    // It must not be 0, which is the window's framebuffer.
    const GLuint textureFramebuffer = device->GetRenderTargets().GetSingleSurfaceFramebuffer(surface);
    ASSERT_NE(0u, textureFramebuffer);
    ASSERT_TRUE(GetGraphicsCaps().gles.hasDiscardFramebuffer);
    struct Case
    {
        const char* what;
        bool leaveTexture;  // else the back buffer's depth at frame end
        // Differs from the framebuffer expected at the end, so a binding that was simply left in
        // place cannot pass.
        GLuint boundBehind;
    };
    const Case cases[] = {
        {"leaving a texture set while the window's framebuffer is bound", true, 0},
        {"the back buffer's depth at frame end while a texture's framebuffer is bound", false, textureFramebuffer},
    };
    for (const Case& c : cases)
    {
        device->BeginFrame();
        GLuint expected = 0;
        if (c.leaveTexture)
        {
            SetColorTargets(surface);
            Clear(1, 0, 0);
            // Marks the contents as not needed, so that leaving the set later in this case has
            // something to discard.
            gfx->DiscardContents(surface);
            // The name is noted while the set is bound. It is still expected after the switch to
            // the back buffer and the frame end, since the discard has to bind the set's own
            // framebuffer again.
            expected = device->GetRenderTargets().GetBoundFramebuffer();
        }
        else
        {
            SetBackBuffer();
            Clear(0, 0, 1);
            expected = 0;
        }
        // Errors from the setup stop the test here and are not mistaken for errors from the
        // discards.
        ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError()) << c.what;
        // Binds straight through GL, so the device's own record of the bound framebuffer no longer
        // matches, as after a present.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, c.boundBehind);
        if (c.leaveTexture)
            SetBackBuffer();
        device->EndFrame();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError()) << c.what;
        // Starts at -1, which neither case expects, so a query that wrote nothing would fail, even
        // where 0 is the right answer.
        GLint bound = -1;
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLint>(expected), bound) << c.what;
    }
}
}
