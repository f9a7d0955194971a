/*
 * Runs every perk check group as its own gtest case, and judges it by both the group's result and
 * what the console captured from the launch onward.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Tests/Game/GameTestSupport.h"

namespace progress_check_tests
{
// The perk manager's checks, each in a launched player whose preferences go
// to a configuration folder of the test's own.
struct PerkGroup
{
    const char* group;
};

// The text ends the test's name, so gtest needs it unique and made of letters, digits or
// underscores.
std::string PrintPerkGroup(const ::testing::TestParamInfo<PerkGroup>& info)
{
    return info.param.group;
}

class PerkCheckTest : public ::testing::TestWithParam<PerkGroup>
{
protected:
    void SetUp() override
    {
        // This has to come before the launch in the test body, and the final 1 replaces a value
        // the environment already has.
        setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    }
};

TEST_P(PerkCheckTest, ChecksHold)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("PerkChecks", GetParam().group)) << console.Text();
    EXPECT_EQ(0, console.Count("saved purchases cannot be told apart")) << console.Text();
}

INSTANTIATE_TEST_SUITE_P(Perks, PerkCheckTest,
                         ::testing::Values(PerkGroup{"Progress"}, PerkGroup{"Purchases"}, PerkGroup{"AppliedOnce"},
                                           PerkGroup{"Saving"}, PerkGroup{"RewardWithoutManager"},
                                           PerkGroup{"PreferenceKeys"}, PerkGroup{"Unlocks"}),
                         PrintPerkGroup);
}
