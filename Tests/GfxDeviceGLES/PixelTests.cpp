/*
 * Draws into a 64 x 64 back buffer or a texture of that size and compares pixels read back with
 * bytes worked out by hand. Each test runs once per device mode, so it talks to gfx and leaves the
 * direct-only device pointer alone. The reads come before EndFrame, while the target drawn to is
 * still bound.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace pixel_tests
{
typedef GLESDeviceModesTest PixelTest;
ORVIX_GLES_DEVICE_MODES(PixelTest);

TEST_P(PixelTest, ClearColorReadsBackAsItsBytes)
{
    gfx->BeginFrame();
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    gfx->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {51, 102, 153, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(63, 63), {51, 102, 153, 255}));
    gfx->EndFrame();
}

TEST_P(PixelTest, ProgramFillsTheTargetWithItsUniformColor)
{
    gfx->BeginFrame();
    ClearToBlack();
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(DrawQuadInColor(color));
    // Each channel times 255: 0.25 gives 63.75, 0.75 gives 191.25, and 0.5 gives 127.5, which may
    // land on 127 or 128; the one-step tolerance takes both.
    EXPECT_TRUE(PixelNear(ReadPixel(10, 20), {64, 128, 191, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(63, 0), {64, 128, 191, 255}));
    gfx->EndFrame();
}

TEST_P(PixelTest, BlendingHalfAlphaOverBlackGivesHalfIntensity)
{
    gfx->BeginFrame();
    ClearToBlack();
    GfxBlendState blend = MakeAlphaBlendState();
    gfx->SetBlendState(gfx->CreateBlendState(blend), 0.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    ASSERT_TRUE(DrawQuadInColor(white));
    // White at alpha 0.5 over black is 1 * 0.5 + 0 * 0.5, or 127.5 of 255. Alpha is left out, as
    // it blends to 0.5 * 0.5 + 1 * 0.5 = 0.75.
    const std::vector<int> pixel = ReadPixel(32, 32);
    EXPECT_NEAR(128, pixel[0], 1);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_NEAR(128, pixel[2], 1);
    gfx->EndFrame();
}

TEST_P(PixelTest, RenderedTextureSampledOnTheBackBufferIsExact)
{
    gfx->BeginFrame();
    // Into a texture: cleared to a colour that is exact in 8 bits.
    const TextureID texture = gfx->CreateTextureID();
    RenderSurfaceBase* color = gfx->CreateRenderColorSurface(texture, kTargetSize, kTargetSize, 1, 1, kTexDim2D,
                                                                kRTFormatARGB32, 0);
    ASSERT_NE(nullptr, color);
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.colorCount = 1;
    gfx->SetRenderTargets(setup);
    const float orange[4] = {200 / 255.0f, 100 / 255.0f, 30 / 255.0f, 1.0f};
    gfx->Clear(kGfxClearColor, orange, 1.0f, 0);
    // Tolerance 0 works because each channel is a whole number of 255ths, so storing it loses
    // nothing.
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {200, 100, 30, 255}, 0));

    // Back to the back buffer, cleared black, then the texture drawn over it.
    RenderTargetSetup back = MakeRenderTargetSetup();
    back.color[0] = gfx->GetBackBufferColorSurface();
    back.depth = gfx->GetBackBufferDepthSurface();
    back.colorCount = 1;
    gfx->SetRenderTargets(back);
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {200, 100, 30, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(60, 40), {200, 100, 30, 255}, 0));
    gfx->EndFrame();
    // Destroyed only after the back buffer is bound again and the draw that samples the texture
    // has been read back.
    gfx->DestroyRenderSurface(color);
}
}
