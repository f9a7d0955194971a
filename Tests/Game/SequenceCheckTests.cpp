/*
 * Checks unit movement, attacks and shots, with the listed groups run through GameCheckTest and
 * the timed sequences started by name through RunScenario.
 */
#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace sequence_check_tests
{
// The unit's moves, attacks and aiming, and the shots
// (Tests/Game/Scripts/SequenceChecks.cs, ShotChecks.cs).
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

// A group added to either script class runs only once its pair is listed here, since nothing in
// this list is found automatically.
INSTANTIATE_TEST_SUITE_P(Sequences, GameCheckTest,
                         ::testing::Values(CheckGroup{"SequenceChecks", "PathCut"},
                                           CheckGroup{"SequenceChecks", "FogJump"},
                                           CheckGroup{"SequenceChecks", "FinishedMovesServeTheNext"},
                                           CheckGroup{"SequenceChecks", "Placing"},
                                           CheckGroup{"SequenceChecks", "AttackCosts"},
                                           CheckGroup{"SequenceChecks", "AimTolerances"},
                                           CheckGroup{"ShotChecks", "Thresholds"},
                                           CheckGroup{"ShotChecks", "LaunchPitch"},
                                           CheckGroup{"ShotChecks", "ContentShots"}),
                         ManagedCheckGroupName);

using GameTest::RunScenario;

// The three scenarios below are kept out of the list above because they go through RunScenario,
// not the fixture, and each gets a test name that states the rule it checks.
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
