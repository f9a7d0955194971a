#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace animation_script_tests
{
using namespace MonoTest;

// The legacy Animation component and its states as scripts see them
// (Tests/Mono/Scripts/AnimationChecks.cs), run in the player.
class AnimationScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(AnimationScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("AnimationChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, AnimationScriptTest,
                         ::testing::Values("States", "Playback", "NonLegacyCurve", "CurveTypeFaults", "NullArguments"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(AnimationScriptMessages, MisuseIsReported)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "NonLegacyCurve", invocation)) << console.Text();
    EXPECT_EQ(1, console.Count("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    ScriptingInvocation playback;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "Playback", playback)) << console.Text();
    EXPECT_EQ(1, console.Count("The animation state jump could not be played because it couldn't be found!"));
    ScriptingInvocation faults;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "CurveTypeFaults", faults)) << console.Text();
    EXPECT_EQ(1, console.Count("The script class couldn't be found")) << console.Text();
    ScriptingInvocation nulls;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "NullArguments", nulls)) << console.Text();
    EXPECT_EQ(0, console.Count("RemoveMixingTransform")) << "a raise, not a message";
}
}
