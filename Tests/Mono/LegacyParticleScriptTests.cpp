#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace legacy_particle_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/LegacyParticleChecks.cs)
// runs in the player and returns its failed expectations, one per line.
class LegacyParticleScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(LegacyParticleScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("LegacyParticleChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
}

INSTANTIATE_TEST_SUITE_P(Groups, LegacyParticleScriptTest, ::testing::Values("Records", "Emitter", "AnimatorAndRenderer"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
