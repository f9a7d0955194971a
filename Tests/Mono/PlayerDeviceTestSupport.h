#pragma once
// The player with the headless OpenGL ES device on a 32 x 32 screen, for
// script checks that render or bind targets.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Tests/Mono/MonoTestSupport.h"

class PlayerDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
        setenv("LP_NUM_THREADS", "1", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }
};

// One pixel (r, g, b, a) of the current target, origin at the bottom left.
inline std::vector<int> ReadTargetPixel(int x, int y)
{
    uint8_t pixel[4] = {};
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel));
    return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
}

// A check script's report; the console when the script answered nothing.
inline std::string RunCheckScript(const char* className, const char* group, ScriptingInvocation& invocation,
                                  const CapturedConsole& console)
{
    ScriptingObjectPtr report = MonoTest::CallProbe(className, group, invocation);
    return report != nullptr ? MonoTest::ToText(report) : "no report:\n" + console.Text();
}
