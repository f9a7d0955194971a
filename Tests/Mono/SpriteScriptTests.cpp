/*
 * Tests sprites made and drawn by scripts in two ways. The first fixture needs no graphics device:
 * it runs a group of managed checks and expects an empty report. The second starts a headless 32 x
 * 32 device, lets a script draw a red sprite through the camera, and reads single pixels back to
 * see where it landed.
 */
#include <gtest/gtest.h>

#include <string>

#include <cstdlib>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace sprite_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/SpriteChecks.cs.
class SpriteScriptTest : public ::testing::Test
{
protected:
    // Launches the player itself and turns each way of failing into text that is not empty, so a
    // failed launch or a missing report cannot pass for the empty string that means success.
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("SpriteChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    CapturedConsole console;
};

TEST_F(SpriteScriptTest, SpritesAreMadeWithTheirDefaultsAndAnswerWhatUIDrawingReads)
{
    EXPECT_EQ("", Run("Creation")) << console.Text();
}

TEST_F(SpriteScriptTest, OnlyTightSpritesTakeNewGeometryAndBadDataIsRefused)
{
    EXPECT_EQ("", Run("Geometry")) << console.Text();
    // The refusals are looked for in the console as well, so bad geometry has to be reported and
    // not just ignored.
    for (const char* message : {"Not allowed to override geometry on sprite 'Quad'",
                                "Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3."})
        EXPECT_TRUE(console.Contains(message)) << message << "\n" << console.Text();
}

TEST_F(SpriteScriptTest, ASpriteRendererKeepsItsSpriteAndColour)
{
    EXPECT_EQ("", Run("Renderer")) << console.Text();
}

// The player on Tests/Common/SpriteAssets (a camera and the built-in sprite
// material) with the headless device on a 32 x 32 screen.
class SpriteDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts({"--assets", std::string(ORVIX_TEST_ASSETS) + "/../SpriteAssets"}));
        // Like the display size, this is set before the device starts, because the software
        // rasterizer reads it at start-up.
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        // The level's shaders were parsed before this device existed.
        ReloadGfxResources(kReloadShaders);
    }
    void TearDown() override
    {
        // The context outlives the device that uses it.
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }
    std::vector<int> ReadPixel(int x, int y)
    {
        // Starts as zeros, so a failed capture yields a transparent black that matches none of the
        // expected colours.
        uint8_t pixel[4] = {};
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel));
        return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    CapturedConsole console;
};

TEST_F(SpriteDrawingTest, ASpriteIsDrawnByTheCameraWithTheDefaultSpriteMaterial)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("SpriteChecks", "DrawRedSprite", invocation);
    ASSERT_NE(report, nullptr) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
    // Two units wide in a view four units across: the middle half of the screen.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(16, 16)) << console.Text();
    // At 32 pixels for 4 units a unit is 8 pixels wide, so the sprite spans about 8 to 24 each
    // way. Points (16, 16) and (9, 22) lie inside it; (2, 2) and (26, 16) lie outside and show the
    // blue background.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(9, 22));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(2, 2));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(26, 16));
    device.EndFrame();
}
}
