#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace terrain_binding_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/TerrainChecks.cs) returns
// its failed expectations, one per line.
class TerrainBindingTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(TerrainBindingTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("TerrainChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
}

INSTANTIATE_TEST_SUITE_P(Groups, TerrainBindingTest, ::testing::Values("Settings", "Sampling"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(TerrainBindingLogs, ALightmapIndexPastSixteenBitsIsReported)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ASSERT_NE(nullptr, CallProbe("TerrainChecks", "Settings", invocation));
    EXPECT_EQ(1, console.Count("Lightmap index must be less than 65535")) << console.Text();
}
} // namespace terrain_binding_tests
