#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace level_map_check_tests
{
// The level's checks (content tables, chunk map, linked units, camera rig),
// each group run in a launched player on the data built from the game's Assets/.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

INSTANTIATE_TEST_SUITE_P(LevelMap, GameCheckTest,
                         ::testing::Values(CheckGroup{"LevelMapChecks", "ContentTables"},
                                           CheckGroup{"LevelMapChecks", "ThemedContent"},
                                           CheckGroup{"LevelMapChecks", "ChunkFilter"},
                                           CheckGroup{"LevelMapChecks", "Sides"},
                                           CheckGroup{"LevelMapChecks", "ExpandOneChunk"},
                                           CheckGroup{"LevelMapChecks", "ExpandBesideTakenPlace"},
                                           CheckGroup{"LevelMapChecks", "ChunkEnemies"},
                                           CheckGroup{"LevelMapChecks", "ChunkQueue"},
                                           CheckGroup{"LevelMapChecks", "SpecialEnemy"},
                                           CheckGroup{"LevelMapChecks", "LevelNumber"},
                                           CheckGroup{"LevelMapChecks", "StartingUnits"},
                                           CheckGroup{"LevelMapChecks", "LevelStartsOnce"},
                                           CheckGroup{"LevelMapChecks", "SpawnEnemy"},
                                           CheckGroup{"CameraControlChecks", "TimeStep"},
                                           CheckGroup{"CameraControlChecks", "Zoom"},
                                           CheckGroup{"CameraControlChecks", "Limits"},
                                           CheckGroup{"CameraControlChecks", "MouseTurn"},
                                           CheckGroup{"CameraControlChecks", "EdgeBands"}),
                         ManagedCheckGroupName);

// A level start without a start tile, with two player units of three, or
// without enemy prefabs places what exists, spawns nothing and says so; a
// squad waiting for manual deployment is not reported missing.
TEST(ChunkMapLog, MissingPiecesAreLogged)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("LevelMapChecks", "StartingUnits")) << console.Text();
    EXPECT_EQ(1, console.Count("The level has no start tile")) << console.Text();
    EXPECT_EQ(1, console.Count("The level starts with 2 player units of three")) << console.Text();
    EXPECT_EQ(1, console.Count("The level has no enemy prefabs")) << console.Text();
    EXPECT_EQ(1, console.Count("An enemy prefab of the level is missing")) << console.Text();
}

// Linked units: damage to one reaches each living member once; a member
// already destroyed is left out; the destruction effect plays once.
TEST(LinkedUnits, ShareDamageAndOneDestruction)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("LinkedUnitChecks", "MakeGroup")) << console.Text();
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("", GameTest::RunCheckGroup("LinkedUnitChecks", "SharedDamage")) << console.Text();
    EXPECT_EQ(1, console.Count("Linked damage to linked 2")) << console.Text();
    EXPECT_EQ(3, console.Count("Linked damage to linked 0")) << console.Text();
    PlayerRunFrameLoop(true, 2);
    EXPECT_EQ("", GameTest::RunCheckGroup("LinkedUnitChecks", "AllGone")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}
}
