#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Tests/Mono/MonoTestSupport.h"

namespace audio_effect_script_tests
{
using namespace MonoTest;

// A group of managed checks (Tests/Mono/Scripts/AudioEffectChecks.cs) and
// the lines its run must leave in the log.
struct AudioEffectCheckGroup
{
    const char* group;
    std::vector<std::string> logged;
};

void PrintTo(const AudioEffectCheckGroup& checks, std::ostream* out)
{
    *out << checks.group;
}

// Built-in filters, reverb zones and the microphone as scripts see them, run in the player.
class AudioEffectScriptTest : public ::testing::TestWithParam<AudioEffectCheckGroup>
{
protected:
    CapturedConsole console;
};

TEST_P(AudioEffectScriptTest, ChecksHoldAndTheirMessagesAreLogged)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("AudioEffectChecks", GetParam().group, invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    for (const std::string& line : GetParam().logged)
        EXPECT_NE(std::string::npos, console.Text().find(line)) << line << " in " << console.Text();
}

INSTANTIATE_TEST_SUITE_P(Groups, AudioEffectScriptTest,
                         ::testing::Values(AudioEffectCheckGroup{"FilterSetters", {}}, AudioEffectCheckGroup{"ZoneSetters", {}},
                                           AudioEffectCheckGroup{"MicrophoneChecks",
                                                                 {"Length of the recording must be greater than zero (0)"}}));
}
