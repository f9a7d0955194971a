#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace value_type_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/ValueTypeChecks.cs) runs
// inside the player and returns its failed expectations, one per line. The
// groups that reach internal calls also check the struct returns of 12, 16,
// 24 and 64 bytes and the by-reference arguments.
class ValueTypeTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(ValueTypeTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("ValueTypeChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, ValueTypeTest,
                         ::testing::Values("Vectors", "Colors", "Quaternions", "Matrices", "Rects", "BoundsAndRays", "Floats",
                                           "Texts"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(ValueTypeLogs, ALookRotationOfAZeroVectorIsLogged)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ASSERT_NE(nullptr, CallProbe("ValueTypeChecks", "Quaternions", invocation));
    EXPECT_EQ(1, console.Count("Look rotation viewing vector is zero")) << console.Text();
}
} // namespace value_type_tests
