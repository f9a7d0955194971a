#include <gtest/gtest.h>

#include <string>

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

INSTANTIATE_TEST_SUITE_P(Groups, CameraScriptTest, ::testing::Values("Conversions", "Settings", "Lists"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
} // namespace camera_script_tests
