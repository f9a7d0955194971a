#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace sequence_check_tests
{
// The unit's moves, attacks and aiming, and the shots
// (Tests/Game/Scripts/SequenceChecks.cs, ShotChecks.cs).
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

INSTANTIATE_TEST_SUITE_P(Sequences, GameCheckTest,
                         ::testing::Values(CheckGroup{"SequenceChecks", "PathCut"},
                                           CheckGroup{"SequenceChecks", "FogJump"},
                                           CheckGroup{"SequenceChecks", "Placing"},
                                           CheckGroup{"SequenceChecks", "AttackCosts"},
                                           CheckGroup{"SequenceChecks", "AimTolerances"},
                                           CheckGroup{"ShotChecks", "Thresholds"},
                                           CheckGroup{"ShotChecks", "LaunchPitch"}),
                         ManagedCheckGroupName);

// A scenario that plays out over frames (each a fixed 1/50 s of game time):
// started by its check group, run until it has finished, then its report.
static void RunScenario(const char* checkClass, const char* start)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup(checkClass, start)) << console.Text();
    for (int i = 0; i < 3000 && GameTest::RunCheckGroup("SequenceRig", "Finished") != ""; ++i)
        PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("", GameTest::RunCheckGroup("SequenceRig", "Finished")) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("SequenceRig", "Report")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

TEST(UnitAttack, ThreeMuzzlesFireApartAndOnlyTheLastCarriesTheAttack)
{
    RunScenario("SequenceChecks", "StartVolley");
}

TEST(UnitAttack, OnlyASurvivorOfANormalAttackWithoutStunStrikesBack)
{
    RunScenario("SequenceChecks", "StartCounters");
}

TEST(Shots, LandOnTimeAndAlwaysEndTheirAction)
{
    RunScenario("ShotChecks", "StartFlights");
}
}
