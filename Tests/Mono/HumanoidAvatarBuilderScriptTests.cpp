/*
 * Has a script probe build avatars in the launched player, then checks the probe's report together
 * with what the native side shows. Run launches the player and calls one group of checks, and an
 * empty report means that they passed. The tests go on to read the captured console for builder
 * messages, or find the built avatar among the loaded objects and follow its skeleton to the joint
 * limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace humanoid_avatar_builder_script_tests
{
using namespace MonoTest;

// Avatars built by scripts (Tests/Mono/Scripts/AvatarBuilderChecks.cs), run in the player: the
// managed description crosses field by field.
class HumanoidAvatarBuilderScriptTest : public ::testing::Test
{
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // A missing report becomes "no report", so the caller's comparison with "" fails without
    // reading a null object.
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

TEST_F(HumanoidAvatarBuilderScriptTest, LimitsAndSettingsCrossToTheBuilder)
{
    ASSERT_EQ("", Run("Limits"));
    dynamic_array<int> ids;
    Object::FindAllDerivedObjects(ClassID_Avatar, &ids, false);
    const Avatar* avatar = nullptr;
    // The probe returns text and no object, so the avatar is found by name. Ids that resolve to
    // null are skipped, and the last match wins.
    for (int id : ids)
    {
        const Avatar* candidate = static_cast<const Avatar*>(Object::IDToPointer(id));
        if (candidate != nullptr && std::string(candidate->GetName()) == "ScriptLimits")
            avatar = candidate;
    }
    ASSERT_NE(nullptr, avatar);
    ASSERT_TRUE(avatar->IsHuman());
    const trovel::Human& human = *avatar->GetAsset()->m_Human;
    EXPECT_EQ(0.25f, human.m_FeetSpacing);
    EXPECT_EQ(0.125f, human.m_LegStretch);
    const trovel::Skeleton& skeleton = *human.m_Skeleton;
    // The limits are three lookups away: the human bone gives a skeleton node, the node gives an
    // axes id, and that id selects the entry in the axes array.
    const trovel::Axes& left = skeleton.m_AxesArray[skeleton.m_Node[human.m_HumanBoneIndex[trovel::kLeftUpperArm]].m_AxesId];
    const trovel::Axes& right = skeleton.m_AxesArray[skeleton.m_Node[human.m_HumanBoneIndex[trovel::kRightUpperArm]].m_AxesId];
    // This is pi / 180: the script gives degrees and the axes hold radians, so -10 is compared as
    // about -0.1745.
    const float k = 0.017453292f;
    EXPECT_NEAR(-10 * k, left.m_Limit.m_Min.x, 1e-6f);
    EXPECT_NEAR(-30 * k, left.m_Limit.m_Min.z, 1e-6f);
    EXPECT_NEAR(20 * k, left.m_Limit.m_Max.y, 1e-6f);
    EXPECT_NEAR(-90 * k, right.m_Limit.m_Min.x, 1e-6f) << "useDefaultLimits left the defaults";
}

TEST_F(HumanoidAvatarBuilderScriptTest, BuildErrorsAreLoggedAndTheAvatarIsInvalid)
{
    // The report is empty although the builds fail, because failing is what this group expects;
    // the reasons are looked for in the console.
    EXPECT_EQ("", Run("Failures"));
    EXPECT_NE(std::string::npos, console.Text().find("AvatarBuilder 'unit': Required human bone 'Hips' not found"))
        << console.Text();
    EXPECT_NE(std::string::npos, console.Text().find("AvatarBuilder 'unit': Cannot find root motion transform 'Tail'"))
        << console.Text();
}
}
