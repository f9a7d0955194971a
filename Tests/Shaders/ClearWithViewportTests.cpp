/*
 * Checks on a real GLES device that a clear under a viewport smaller than the target stays inside
 * it, which takes a quad drawn with the clear shader, while a viewport covering the target clears
 * without that shader. The tests paint the target black, set a viewport, clear, and read single
 * pixels back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Blitting/ImmediateOperations.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace clear_with_viewport_tests
{
// A file that cannot be opened yields an empty text rather than an error here.
std::string ClearShaderText()
{
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/DefaultResources/Internal-Clear.shader", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Clears of the Mesa back buffer (64 x 64) with the game's clear shader.
class ClearWithViewportTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // After the device start, whose own capture ends the hook.
        console.reset(new CapturedConsole());
        EnsureClassesAndMessagesReady();
    }
    void TearDown() override
    {
        // Stays null in a test that does not call UseGameClearShader. Shader objects are released
        // before the base fixture takes the device down.
        if (clear != nullptr)
            DestroyObjectWithChecks(clear);
        CleanupShaders();
        GLESDeviceTest::TearDown();
    }
    void UseGameClearShader()
    {
        clear = Shader::CreateFromText(EngineString(ClearShaderText().c_str()));
        ASSERT_NE(nullptr, clear);
        // The console text is added to the failure message so that compile errors can be read
        // there.
        ASSERT_TRUE(clear->IsSupported()) << console->Text();
        UseAsClearShader(*clear);
    }
    std::unique_ptr<CapturedConsole> console;
    Shader* clear = nullptr;
    const float green[4] = {0, 1, 0, 1};
};

TEST_F(ClearWithViewportTest, AViewportOffsetByOnePixelClearsOnlyItself)
{
    UseGameClearShader();
    device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    ClearToBlack();
    // Covers columns 1 to 63, so column 0 must stay black while 1 and 63 turn green.
    device->SetViewport(RectInt(1, 0, kTargetSize - 1, kTargetSize));
    ClearWithViewport(kGfxClearColor, green, 1.0f, 0);
    device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), ReadPixel(0, 10)) << "outside the viewport";
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), ReadPixel(0, 63));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(1, 10)) << console->Text();
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(63, 63));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(32, 0));
}

TEST_F(ClearWithViewportTest, AQuadClearOfDepthOnlyLeavesTheColours)
{
    UseGameClearShader();
    device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    ClearToBlack();
    // Leaving out one row is enough to force the quad. Pixel (32, 32) lies inside it, so staying
    // black shows that the green passed in was not written.
    device->SetViewport(RectInt(0, 1, kTargetSize, kTargetSize - 1));
    ClearWithViewport(kGfxClearDepth, green, 1.0f, 0);
    device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), ReadPixel(32, 32));
}

TEST_F(ClearWithViewportTest, TheWholeTargetClearsWithoutAClearShader)
{
    device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    ClearToBlack();
    // No built-in resources here: the partial clear has no shader and does nothing.
    device->SetViewport(RectInt(1, 0, kTargetSize - 1, kTargetSize));
    ClearWithViewport(kGfxClearColor, green, 1.0f, 0);
    device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
    // This pixel is inside the partial viewport, so black means that the clear drew nothing at
    // all.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), ReadPixel(32, 32));
    EXPECT_TRUE(console->Contains("Internal-Clear.shader could not be loaded")) << console->Text();
    // The same call now succeeds because the viewport spans the target; opposite corners prove the
    // full extent.
    ClearWithViewport(kGfxClearColor, green, 1.0f, 0);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(0, 0));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(63, 63));
}
}
