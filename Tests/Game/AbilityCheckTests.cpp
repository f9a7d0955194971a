/*
 * Runs the managed ability and battle rule checks under gtest in two ways. Groups in the list
 * become parameters of the shared GameCheckTest suite, while the two behaviours that play out over
 * frames go through RunScenario. Classes and groups are named by plain strings, so the C++
 * compiler can't notice a name that no longer matches the scripts.
 */
#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace ability_check_tests
{
// Unit and faction abilities, the effect tracker and the level rules
// (Tests/Game/Scripts/AbilityChecks.cs, BattleRuleChecks.cs).
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;
using GameTest::RunScenario;

// The Abilities prefix keeps this list apart from the AIControl and Battle lists on the same
// suite. gtest needs the name made for each entry to be unique within the list.
INSTANTIATE_TEST_SUITE_P(Abilities, GameCheckTest,
                         ::testing::Values(CheckGroup{"AbilityChecks", "UnitSelection"},
                                           CheckGroup{"AbilityChecks", "UnitSelectionSilent"},
                                           CheckGroup{"AbilityChecks", "UnitAfterCast"},
                                           CheckGroup{"AbilityChecks", "UnitManagerCopies"},
                                           CheckGroup{"AbilityChecks", "UnitAreaEffect"},
                                           CheckGroup{"AbilityChecks", "TwoFingerCancel"},
                                           CheckGroup{"AbilityChecks", "Pools"},
                                           CheckGroup{"AbilityChecks", "Catalogue"},
                                           CheckGroup{"AbilityChecks", "FactionSelection"},
                                           CheckGroup{"AbilityChecks", "CardGoesBack"},
                                           CheckGroup{"AbilityChecks", "FactionFilterAtResolve"},
                                           CheckGroup{"AbilityChecks", "FactionAbilitiesAfterAFactionLeft"},
                                           CheckGroup{"BattleRuleChecks", "TrackerLists"},
                                           CheckGroup{"BattleRuleChecks", "TrackerSorts"},
                                           CheckGroup{"BattleRuleChecks", "Rules"},
                                           CheckGroup{"BattleRuleChecks", "Reward"}),
                         ManagedCheckGroupName);

// The body has no expectation of its own: the result rests on RunScenario and the script it
// starts.
TEST(EffectTracker, DropsAUnitAFrameAfterItsLastEffectUnlessANewOneArrived)
{
    RunScenario("BattleRuleChecks", "StartTrackerFrames");
}

TEST(LevelRules, DoubleMoveActsThreeFramesAfterDeploymentEndsAndOnlyThen)
{
    RunScenario("BattleRuleChecks", "StartDoubleMoveFrames");
}
}
