/*
 * Runs three groups of script checks on the human model's tables as separate test instances, each
 * of which passes when its probe returns an empty report.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace humanoid_trait_script_tests
{
using namespace MonoTest;

// The human model's tables read by scripts (Tests/Mono/Scripts/HumanTraitChecks.cs), run in the player.
class HumanoidTraitScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(HumanoidTraitScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("HumanTraitChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

// Each string is both the probe method to call and the test's name suffix, so it may hold only
// characters that gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(Groups, HumanoidTraitScriptTest, ::testing::Values("Counts", "Names", "Lookups"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
