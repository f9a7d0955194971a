#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace camera_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/CameraChecks.cs) runs
// inside the player on the built level's main camera and returns its failed
// expectations, one per line.
class CameraScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(CameraScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("CameraChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, CameraScriptTest, ::testing::Values("Conversions", "Settings", "Lists", "Displays"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
// A standalone render from a script runs the static hooks around the
// camera's drawing; removed hooks stay silent.
TEST(CameraScriptHooks, RenderFiresPreAndPostRender)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    setenv("LP_NUM_THREADS", "1", 1);
    SetHeadlessDisplaySize(32, 32);
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    ScriptingInvocation invocation;
    ScriptingObjectPtr seen = CallProbe("CameraChecks", "HooksAroundRender", invocation);
    ASSERT_NE(nullptr, seen) << console.Text();
    EXPECT_EQ("pre:main,post:main", ToText(seen));
    DestroyGfxDevice();
    DestroyMainGLESContext();
}
} // namespace camera_script_tests
