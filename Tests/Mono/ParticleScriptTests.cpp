/*
 * Calls one managed particle check per group in a launched player and expects an empty report,
 * with one extra console check for the playback group.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace particle_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/ParticleChecks.cs) runs in
// the player and returns its failed expectations, one per line.
class ParticleScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(ParticleScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("ParticleChecks", GetParam(), invocation);
    // A null result ends the test before ToText reads it, and the console text is printed to help
    // find the cause.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
    if (std::string(GetParam()) == "Playback")
    {
        // An exact count: the message must appear, and must not repeat within the group.
        EXPECT_EQ(1, console.Count("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too "
                                   "large value."))
            << console.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ParticleScriptTest, ::testing::Values("Records", "Particles", "Settings", "Playback"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
