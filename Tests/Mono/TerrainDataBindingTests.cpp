/*
 * Launches the player and runs the managed terrain data checks, one gtest case for each named
 * group, expecting an empty report from each.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace terrain_data_binding_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/TerrainDataChecks.cs)
// returns its failed expectations, one per line.
class TerrainDataBindingTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(TerrainDataBindingTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("TerrainDataChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
}

// A new group needs only its method name added here, since the name picks the probe and also
// labels the test, as in Groups/TerrainDataBindingTest.ChecksHold/Heights.
INSTANTIATE_TEST_SUITE_P(Groups, TerrainDataBindingTest, ::testing::Values("Heights", "Alphamaps", "Details", "Trees"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
} // namespace terrain_data_binding_tests
