// A line and a trail drawn by the player's OpenGL ES device and read back
// at their pixels. ORVIX_WRITE_FRAME=<file.png> keeps the frame for a person
// to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Tests/Common/FramePixels.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace line_trail_pixel_tests
{
using namespace MonoTest;

const int kSize = 64;

class LineTrailPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(kSize, kSize);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }

    ScriptingObjectPtr Call(const char* method)
    {
        ScriptingInvocation invocation;
        return CallProbe("LineTrailChecks", method, invocation);
    }

    CapturedConsole console;
};

TEST_F(LineTrailPixelTest, ARedLineAndATrailBehindAMovingObjectReachTheirPixels)
{
    ScriptingObjectPtr report = Call("SetUp");
    ASSERT_NE(nullptr, report) << console.Text();
    ASSERT_EQ("", ToText(report));
    // The trail records a point at each step of the mover, in the scene
    // update before every cull.
    Renderer::ProcessPendingSceneUpdates();
    for (int step = 0; step < 8; ++step)
    {
        Call("Step");
        Renderer::ProcessPendingSceneUpdates();
    }
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    Call("Render");
    FramePixels frame;
    frame.width = frame.height = kSize;
    frame.rgba.resize(size_t(kSize) * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, frame.rgba.data()));
    device.EndFrame();
    // The capture's rows run bottom first, as the engine's images do.
    if (const char* keep = getenv("ORVIX_WRITE_FRAME"))
        WriteFramePNG(keep, frame);
    // 6.4 pixels a unit, origin at the bottom left: the line at y = 2 runs
    // through row 44, the trail at y = -2 through row 19, both from x = -4
    // (column 6) to x = 4 (column 57).
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), frame.RGBA(32, 44)) << console.Text();
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), frame.RGBA(12, 44));
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), frame.RGBA(32, 19));
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), frame.RGBA(12, 19));
    // Between them, and beyond the ends, the background.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), frame.RGBA(32, 32));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), frame.RGBA(2, 44));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), frame.RGBA(62, 19));
}
}
