/*
 * Runs the managed checks on grid generation, the tile graph, path finding and tiles, and counts
 * the warnings that three of those groups log. The table feeds the shared GameCheckTest body,
 * which looks only at the text a group returns. The log test runs its three groups one after
 * another in a single player, with one console collecting the output of them all.
 */
#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace grid_check_tests
{
// The grid's checks (Tests/Game/Scripts: tiles, the tile graph, the path
// finder and grid generation), each group run in a launched player on the
// built data, whose resources hold the tile prefabs.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

// A search without a start (or goal) answers no route and says so in the log,
// once per search; a grid, obstacle or wall without its prefab, once each.
TEST(GridLog, MissingStartsAndPrefabsAreLogged)
{
    // One capture serves the whole test and is not emptied between groups, so each count covers
    // everything logged since the launch. Another group added further up that logs one of these
    // texts would raise the later counts.
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("PathFinderChecks", "MissingStart"));
    // One warning per search makes this the number of searches in MissingStart that lack an end:
    // four searches, four lines.
    EXPECT_EQ(4, console.Count("Path search without a start or goal tile")) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("GridGeneratorChecks", "SquareLayout"));
    // The warning comes once per grid, not once per tile, so 2 stands for two grids laid out
    // without this prefab.
    EXPECT_EQ(2, console.Count("No tile prefab for tile variant 2 at the resource path ''")) << console.Text();
    // A variant of -1 is reported in a different text, without a resource path, and is counted
    // apart from variant 2.
    EXPECT_EQ(2, console.Count("No tile prefab for tile variant -1")) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("TileChecks", "Obstacles"));
    EXPECT_EQ(1, console.Count("No obstacle prefab of type 1")) << console.Text();
    EXPECT_EQ(1, console.Count("No wall prefab of type 1")) << console.Text();
}

// A case is identified by class and group together: NeighbourInDirection appears under both
// TileGraphChecks and TileChecks. GoogleTest requires unique names within an instantiation, so the
// name generator cannot rely on the group alone.
INSTANTIATE_TEST_SUITE_P(Grid, GameCheckTest,
                         ::testing::Values(CheckGroup{"GridGeneratorChecks", "HexLayout"},
                                           CheckGroup{"GridGeneratorChecks", "SquareLayout"},
                                           CheckGroup{"GridGeneratorChecks", "GroundCollider"},
                                           CheckGroup{"GridGeneratorChecks", "UnwalkableDraws"},
                                           CheckGroup{"TileGraphChecks", "SquareNeighbours"},
                                           CheckGroup{"TileGraphChecks", "HexNeighbours"},
                                           CheckGroup{"TileGraphChecks", "NodeWalls"},
                                           CheckGroup{"TileGraphChecks", "NeighbourInDirection"},
                                           CheckGroup{"TileGraphChecks", "TilesWithinSteps"},
                                           CheckGroup{"TileGraphChecks", "StepDistance"},
                                           CheckGroup{"TileGraphChecks", "StepDistanceTable"},
                                           CheckGroup{"TileGraphChecks", "StepDistanceTableKeptAcrossPasses"},
                                           CheckGroup{"PathFinderChecks", "WalledNeighbours"},
                                           CheckGroup{"PathFinderChecks", "Routes"},
                                           CheckGroup{"PathFinderChecks", "NoRoute"},
                                           CheckGroup{"PathFinderChecks", "TilesInRange"},
                                           CheckGroup{"PathFinderChecks", "MissingStart"},
                                           CheckGroup{"PathFinderChecks", "HeapOrder"},
                                           CheckGroup{"PathFinderChecks", "GoalDistance"},
                                           CheckGroup{"PathFinderChecks", "NeighbourEdits"},
                                           CheckGroup{"PathFinderChecks", "SmoothPath"},
                                           CheckGroup{"TileChecks", "Walls"},
                                           CheckGroup{"TileChecks", "NeighbourInDirection"},
                                           CheckGroup{"TileChecks", "Obstacles"},
                                           CheckGroup{"TileChecks", "Look"},
                                           CheckGroup{"TileChecks", "ForcedReveal"},
                                           CheckGroup{"TileChecks", "Effects"},
                                           CheckGroup{"TileChecks", "TerrainAndCover"}),
                         ManagedCheckGroupName);
}
