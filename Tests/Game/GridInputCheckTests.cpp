/*
 * Supplies the grid input groups, from taps and hovering to orders and targeting, as parameters
 * for the shared GameCheckTest body, which launches the player, runs one group and expects no
 * failure text.
 */
#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace grid_input_check_tests
{
// The grid's touch input, orders and ability targeting, each group run in a
// launched player on the built game data.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

// Every entry gets its own launch, so a group cannot count on a selection or pending tile left by
// the one listed before it, and the entries may be reordered. A new group needs an entry here to
// run as a case of this suite.
INSTANTIATE_TEST_SUITE_P(GridInput, GameCheckTest,
                         ::testing::Values(CheckGroup{"GridInputChecks", "Taps"},
                                           CheckGroup{"GridInputChecks", "HeldTouchChangesNothing"},
                                           CheckGroup{"GridInputChecks", "EndTurnButton"},
                                           CheckGroup{"GridInputChecks", "CapturedInput"},
                                           CheckGroup{"GridInputChecks", "Orders"},
                                           CheckGroup{"GridInputChecks", "EveryTurnModeTakesTaps"},
                                           CheckGroup{"GridInputChecks", "Hover"},
                                           CheckGroup{"GridInputChecks", "ExitTile"},
                                           CheckGroup{"GridInputChecks", "Targeting"},
                                           CheckGroup{"GridInputChecks", "CurrentFactionByID"},
                                           CheckGroup{"GridInputChecks", "TapOverInterfaceOrdersNothing"},
                                           CheckGroup{"GridInputChecks", "PointerOverInterface"},
                                           CheckGroup{"GridInputChecks", "PendingTileClearedAtTurnEnd"}),
                         ManagedCheckGroupName);
}
