#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace pixel_tests
{
typedef GLESDeviceTest PixelTest;

TEST_F(PixelTest, ClearColorReadsBackAsItsBytes)
{
    device->BeginFrame();
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {51, 102, 153, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(63, 63), {51, 102, 153, 255}));
    device->EndFrame();
}

TEST_F(PixelTest, ProgramFillsTheTargetWithItsUniformColor)
{
    device->BeginFrame();
    ClearToBlack();
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(DrawQuadInColor(color));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 20), {64, 128, 191, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(63, 0), {64, 128, 191, 255}));
    device->EndFrame();
}

TEST_F(PixelTest, BlendingHalfAlphaOverBlackGivesHalfIntensity)
{
    device->BeginFrame();
    ClearToBlack();
    GfxBlendState blend = MakeAlphaBlendState();
    device->SetBlendState(device->CreateBlendState(blend), 0.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    ASSERT_TRUE(DrawQuadInColor(white));
    const std::vector<int> pixel = ReadPixel(32, 32);
    EXPECT_NEAR(128, pixel[0], 1);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_NEAR(128, pixel[2], 1);
    device->EndFrame();
}

TEST_F(PixelTest, RenderedTextureSampledOnTheBackBufferIsExact)
{
    device->BeginFrame();
    // Into a texture: cleared to a colour that is exact in 8 bits.
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceBase* color = device->CreateRenderColorSurface(texture, kTargetSize, kTargetSize, 1, 1, kTexDim2D,
                                                                kRTFormatARGB32, 0);
    ASSERT_NE(nullptr, color);
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    const float orange[4] = {200 / 255.0f, 100 / 255.0f, 30 / 255.0f, 1.0f};
    device->Clear(kGfxClearColor, orange, 1.0f, 0);
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {200, 100, 30, 255}, 0));

    // Back to the back buffer, cleared black, then the texture drawn over it.
    RenderTargetSetup back = MakeRenderTargetSetup();
    back.color[0] = device->GetBackBufferColorSurface();
    back.depth = device->GetBackBufferDepthSurface();
    back.colorCount = 1;
    device->SetRenderTargets(back);
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture));
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {200, 100, 30, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(60, 40), {200, 100, 30, 255}, 0));
    device->EndFrame();
    device->DestroyRenderSurface(color);
}
}
