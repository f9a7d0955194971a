/*
 * Runs groups of script-side checks on animation clips inside a launched player. Each parameter
 * names a script method that returns a text report, and an empty report means that every check in
 * the group held. The event sender test stands apart because it also counts console messages.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace animation_clip_script_tests
{
using namespace MonoTest;

// Animation clips, their events and the motion facts as scripts see them
// (Tests/Mono/Scripts/AnimationClipChecks.cs), run in the player.
class AnimationClipScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(AnimationClipScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    // Declared here because the probe call works on an invocation supplied by its caller.
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("AnimationClipChecks", GetParam(), invocation);
    // Stops before a null report is turned into text.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

// Each getter reports the two sources that do not fill its record, once per read.
TEST(AnimationEventSenderTest, ReadingAnotherSendersRecordIsReportedAndGivesTheEmptyRecord)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    EXPECT_EQ("", CallStringProbe("AnimationClipChecks", "EventSenders")) << console.Text();
    for (const char* message : {"AnimationEvent.animationState is only set for events fired by an Animation component",
                                "AnimationEvent.animatorStateInfo is only set for events fired by an Animator",
                                "AnimationEvent.animatorClipInfo is only set for events fired by an Animator"})
        EXPECT_EQ(2, console.Count(message)) << message << "\n" << console.Text();
}

// Each string serves as both the script method to call and the test's name suffix, so it must be
// unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Groups, AnimationClipScriptTest,
                         ::testing::Values("NewClip", "Events", "Sampling", "CurveReleasedTwice"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
