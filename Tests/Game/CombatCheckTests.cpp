#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace combat_check_tests
{
// Cover, attack chances, damage, the damage table and the draws of an attack
// (Tests/Game/Scripts/CombatChecks.cs), each group run in a launched player.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

INSTANTIATE_TEST_SUITE_P(Combat, GameCheckTest,
                         ::testing::Values(CheckGroup{"CombatChecks", "CoverList"},
                                           CheckGroup{"CombatChecks", "CoverType"},
                                           CheckGroup{"CombatChecks", "Chances"},
                                           CheckGroup{"CombatChecks", "Flanking"},
                                           CheckGroup{"CombatChecks", "Multipliers"},
                                           CheckGroup{"CombatChecks", "Damage"},
                                           CheckGroup{"CombatChecks", "Draws"},
                                           CheckGroup{"CombatChecks", "AbilityRecords"}),
                         ManagedCheckGroupName);
}
