#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace humanoid_avatar_builder_script_tests
{
using namespace MonoTest;

// Avatars built by scripts (Tests/Mono/Scripts/AvatarBuilderChecks.cs), run in the player: the
// managed description crosses field by field.
class HumanoidAvatarBuilderScriptTest : public ::testing::Test
{
protected:
    std::string Run(const char* group)
    {
        EXPECT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("AvatarBuilderChecks", group, invocation);
        EXPECT_NE(nullptr, report) << console.Text();
        return report != nullptr ? ToText(report) : std::string("no report");
    }

    CapturedConsole console;
};

TEST_F(HumanoidAvatarBuilderScriptTest, AScriptDescriptionBuildsAHumanAvatar)
{
    EXPECT_EQ("", Run("Human"));
    EXPECT_EQ(std::string::npos, console.Text().find("AvatarBuilder")) << console.Text();
}

TEST_F(HumanoidAvatarBuilderScriptTest, BuildErrorsAreLoggedAndTheAvatarIsInvalid)
{
    EXPECT_EQ("", Run("Failures"));
    EXPECT_NE(std::string::npos, console.Text().find("AvatarBuilder 'unit': Required human bone 'Hips' not found"))
        << console.Text();
    EXPECT_NE(std::string::npos, console.Text().find("AvatarBuilder 'unit': Cannot find root motion transform 'Tail'"))
        << console.Text();
}
}
