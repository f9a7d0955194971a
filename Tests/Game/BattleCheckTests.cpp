#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace battle_check_tests
{
// The battle set-up's checks (game control, grid manager), each group run in
// a launched player on the data built from the game's Assets/.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

INSTANTIATE_TEST_SUITE_P(Battle, GameCheckTest,
                         ::testing::Values(CheckGroup{"GameControlChecks", "WakeOrder"},
                                           CheckGroup{"GameControlChecks", "WakeWithoutManagers"},
                                           CheckGroup{"GameControlChecks", "SettingsRecord"},
                                           CheckGroup{"GameControlChecks", "OwnSettingsWithoutRecord"},
                                           CheckGroup{"GameControlChecks", "Getters"},
                                           CheckGroup{"GameControlChecks", "UnitDestroyedEndsTurn"},
                                           CheckGroup{"GameControlChecks", "SelectingAnAIUnit"},
                                           CheckGroup{"GameControlChecks", "LevelClearedOnce"},
                                           CheckGroup{"GameControlChecks", "BattleWaitsForActions"},
                                           CheckGroup{"GridManagerChecks", "TileAtPositionHex"},
                                           CheckGroup{"GridManagerChecks", "TileAtPositionSquare"},
                                           CheckGroup{"GridManagerChecks", "RegisterWhenNoneIsRegistered"},
                                           CheckGroup{"GridManagerChecks", "Markers"},
                                           CheckGroup{"GridManagerChecks", "DeploymentTiles"},
                                           CheckGroup{"GridManagerChecks", "Prefabs"},
                                           CheckGroup{"GridManagerChecks", "UnreachableHostileIsOutOfRange"},
                                           CheckGroup{"GridManagerChecks", "TargetListsKeptByHolders"},
                                           CheckGroup{"FogOfWarChecks", "LineOfSight"},
                                           CheckGroup{"FogOfWarChecks", "Visibility"},
                                           CheckGroup{"ObjectPoolChecks", "SpawnAndReturn"},
                                           CheckGroup{"ObjectPoolChecks", "Capacity"}),
                         ManagedCheckGroupName);

// The player on the built game data: the first battle scene loads by its
// build index, its grid manager rebuilds the grid from the scene's tiles, the
// squad waits on an uncovered board to be deployed by hand, and the battle
// starts once the start-of-battle waits have run.
TEST(BattleScene, LoadsWithItsGridAndStartsTheBattle)
{
    // The scene's perk manager keeps its purchases in the preferences.
    setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "IntroIsFirst")) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "LoadFirstBattle")) << console.Text();
    PlayerRunFrameLoop(true, 2);
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "GridBuilt")) << console.Text();
    EXPECT_EQ("", GameTest::DeployTheSquad(30)) << console.Text();
    PlayerRunFrameLoop(true, 30);
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "BattleRunning")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// The intro scene hands over to the title after one second of game time.
TEST(IntroScene, LoadsTheTitleAfterASecond)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("SceneFlowChecks", "OnIntro")) << console.Text();
    PlayerRunFrameLoop(true, 2);
    EXPECT_EQ("", GameTest::RunCheckGroup("SceneFlowChecks", "OnIntro")) << "too early";
    // Frames with pauses between them, as the display link paces the player.
    for (int i = 0; i < 100 && GameTest::RunCheckGroup("SceneFlowChecks", "OnTitle") != ""; ++i)
    {
        usleep(20000);
        PlayerRunFrameLoop(true, 1);
    }
    EXPECT_EQ("", GameTest::RunCheckGroup("SceneFlowChecks", "OnTitle")) << console.Text();
}

TEST(ObjectPool, AnObjectNoPoolHandedOutIsDestroyed)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("ObjectPoolChecks", "UnspawnStranger"));
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("", GameTest::RunCheckGroup("ObjectPoolChecks", "StrangerIsGone")) << console.Text();
}
}
