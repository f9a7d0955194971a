/*
 * Runs groups of managed audio checks inside the player, one parameterized test per group. A test
 * launches the player, calls the probe method named by its group and expects an empty report. It
 * then searches the console text captured by the fixture for the group's messages, so a group can
 * fail by its report or by its log.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Tests/Mono/MonoTestSupport.h"

namespace audio_script_tests
{
using namespace MonoTest;

// A group of managed checks (Tests/Mono/Scripts/AudioChecks.cs) and the
// lines its run must leave in the log.
struct AudioCheckGroup
{
    // Used both as the name of the managed method to call and as the test's name suffix.
    const char* group;
    // Each entry is searched for on its own as a substring, so order and extra output don't
    // matter; an empty list leaves just the report to decide.
    std::vector<std::string> logged;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the struct's
// namespace.
void PrintTo(const AudioCheckGroup& checks, std::ostream* out)
{
    *out << checks.group;
}

// Audio sources and the listener as scripts see them, run in the player.
class AudioScriptTest : public ::testing::TestWithParam<AudioCheckGroup>
{
protected:
    // As a fixture member it exists before the test body starts, so it is already in place when
    // the player launches.
    CapturedConsole console;
};

TEST_P(AudioScriptTest, ChecksHoldAndTheirMessagesAreLogged)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("AudioChecks", GetParam().group, invocation);
    // A null report ends the test here, before ToText would be given it.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    for (const std::string& line : GetParam().logged)
        EXPECT_NE(std::string::npos, console.Text().find(line)) << line << " in " << console.Text();
}

// The lambda turns the group into the last part of the test name, as in ".../SourceSettings";
// GoogleTest needs these suffixes to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Groups, AudioScriptTest,
                         ::testing::Values(AudioCheckGroup{"SourceSettings",
                                                           {"Attempt to set pitch to NaN value from script ignored!",
                                                            "Attempt to set pitch to infinite value from script ignored!"}},
                                           AudioCheckGroup{"DisabledSource", {"Can not play a disabled audio source"}},
                                           AudioCheckGroup{"DestroyedSource", {}}, AudioCheckGroup{"ScriptClips", {}},
                                           AudioCheckGroup{"ReadHandlers", {"no samples"}}, AudioCheckGroup{"Configuration", {}},
                                           AudioCheckGroup{"RetiredSetters",
                                                           {"SetDSPBufferSize is deprecated", "Setting AudioSettings.outputSampleRate is deprecated",
                                                            "Setting AudioSettings.speakerMode is deprecated"}},
                                           AudioCheckGroup{"OneShotAtPosition", {}}, AudioCheckGroup{"StreamedReader", {}},
                                           AudioCheckGroup{"OutputData", {}}, AudioCheckGroup{"MixerGroupOutput", {}},
                                           AudioCheckGroup{"WebClips",
                                                           {"Unable to determine the audio type from the URL (http://127.0.0.1:9/none.bin) . Please specify the type.",
                                                            "Streaming of 'bin' on this platform is not supported"}},
                                           AudioCheckGroup{"WebTextures", {}},
                                           AudioCheckGroup{"DelayedPlay",
                                                           {"Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"}}),
                         [](const ::testing::TestParamInfo<AudioCheckGroup>& info) { return std::string(info.param.group); });
}
