#include <gtest/gtest.h>

#include <string>

#include "Tests/Game/GameTestSupport.h"

namespace game_check_tests
{
// Groups of checks on the game's own code (Tests/Game/Scripts/*Checks.cs),
// each run in a launched player; a group returns its failed expectations.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

TEST_P(GameCheckTest, ChecksHold)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup(GetParam().checkClass, GetParam().group)) << console.Text();
}

INSTANTIATE_TEST_SUITE_P(Groups, GameCheckTest,
                         ::testing::Values(CheckGroup{"UtilityChecks", "Angles"},
                                           CheckGroup{"UtilityChecks", "Hierarchy"},
                                           CheckGroup{"UtilityChecks", "LogLineText"},
                                           CheckGroup{"SceneFlowChecks", "CampaignStart"},
                                           CheckGroup{"UIArtChecks", "Sprites"}),
                         ManagedCheckGroupName);
}
