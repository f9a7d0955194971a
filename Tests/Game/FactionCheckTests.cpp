/*
 * Runs the managed checks on factions, deployment, turns and stored units, and adds tests that
 * also read the console. The table only supplies parameters: the body in GameCheckTests.cpp
 * launches the player, calls the named group and expects an empty text back. The three tests
 * written out here launch the player themselves, because they need frames between groups or exact
 * counts of logged warnings.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace faction_check_tests
{
// The factions' and the turn flow's checks (Tests/Game/Scripts: factions,
// spawning, deployment, turn control and the carried-over unit store), each
// group run in a launched player on the built game data.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

// Both strings are looked up at run time, as a class in GameChecks.dll and a method on it. A
// misspelled entry therefore still compiles, and its case fails with a text such as "no check
// group FactionChecks.Spawnin".
INSTANTIATE_TEST_SUITE_P(Faction, GameCheckTest,
                         ::testing::Values(CheckGroup{"FactionChecks", "SortByTurnPriority"},
                                           CheckGroup{"FactionChecks", "AISelectNextUnit"},
                                           CheckGroup{"FactionChecks", "RemoveUnit"},
                                           CheckGroup{"FactionChecks", "PlayerAutoSelect"},
                                           CheckGroup{"FactionChecks", "AllStunnedEndsTurn"},
                                           CheckGroup{"FactionChecks", "EmptyFactionsEndTheirTurn"},
                                           CheckGroup{"FactionChecks", "AnEmptyAIFactionStillTakesItsTurn"},
                                           CheckGroup{"FactionChecks", "NextFactionTurnRestoresHP"},
                                           CheckGroup{"FactionChecks", "IndexAndIDKeptApart"},
                                           CheckGroup{"FactionChecks", "QueueDestroyedUnit"},
                                           CheckGroup{"FactionChecks", "GameOverOnePlayerOneAI"},
                                           CheckGroup{"FactionChecks", "LastEnemyEndsBattle"},
                                           CheckGroup{"FactionChecks", "Spawning"},
                                           CheckGroup{"FactionChecks", "RandomOrderShuffle"},
                                           CheckGroup{"FactionChecks", "RelinkTiles"},
                                           CheckGroup{"FactionChecks", "PrepareAndAlert"},
                                           CheckGroup{"FactionChecks", "InsertAndMarkActed"},
                                           CheckGroup{"FactionChecks", "SaveCarryOverUnits"},
                                           CheckGroup{"DeploymentChecks", "Cycling"},
                                           CheckGroup{"DeploymentChecks", "PlaceAndTakeBack"},
                                           CheckGroup{"DeploymentChecks", "EndWithTwoAIFactions"},
                                           CheckGroup{"DeploymentChecks", "NoDeployingFaction"},
                                           CheckGroup{"DeploymentChecks", "AutoDeployTiles"},
                                           CheckGroup{"DeploymentChecks", "InitMakesUnits"},
                                           CheckGroup{"DeploymentChecks", "InitAutoDeploys"},
                                           CheckGroup{"TurnChecks", "EndAction"},
                                           CheckGroup{"TurnChecks", "InitForcesUnitOrder"},
                                           CheckGroup{"TurnChecks", "NextTurnByMode"},
                                           CheckGroup{"TurnChecks", "FinishedUnitFreesTheNext"},
                                           CheckGroup{"TurnChecks", "UnitActsAgainNextTurn"},
                                           CheckGroup{"UnitDataChecks", "Store"},
                                           CheckGroup{"UnitDataChecks", "FromUnit"}),
                         ManagedCheckGroupName);

// The first battle scene: the player's squad is deployed by hand and the
// enemy at random, each on its own deployment tiles, and the player's turn begins.
TEST(FactionScene, FactionsDeployAndThePlayerBegins)
{
    // The scene's perk manager keeps its purchases in the preferences.
    setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    // Capturing starts ahead of the launch so that a failed launch can print its own output.
    CapturedConsole console;
    // The preferences folder has to be chosen before this call, which sets XDG_CONFIG_HOME only
    // when it is unset. A failed launch ends the test, as the groups below need the loaded
    // assemblies.
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "LoadFirstBattle")) << console.Text();
    PlayerRunFrameLoop(true, 2);
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "GridBuilt")) << console.Text();
    // Here 30 is a limit: frames run one at a time until the squad waits to be placed. If that
    // takes 4 frames, only 4 run; if it never happens, the failure text of "Deploying" comes back
    // and nothing is placed.
    EXPECT_EQ("", GameTest::DeployTheSquad(30)) << console.Text();
    // These 30 frames always run, unlike the limit above.
    PlayerRunFrameLoop(true, 30);
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleSceneChecks", "BattleRunning")) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("FactionChecks", "SceneBattle")) << console.Text();
    // A group returns only its own failures, so an exception thrown by a script during the frames
    // has to be found in the log.
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// A round that finds no unit to act stops with one warning per advance.
TEST(FactionLog, StoppedRoundsAreLogged)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("FactionChecks", "EmptyFactionsEndTheirTurn"));
    // The count follows the number of advances made inside EmptyFactionsEndTheirTurn, so changing
    // that group's steps means changing the 9. The table runs the same group but ignores its
    // warnings.
    EXPECT_EQ(9, console.Count("No faction has a unit that can act: the turn order stops")) << console.Text();
}

// A faction whose carried-over data is missing is skipped with a warning.
TEST(FactionLog, MissingCarriedDataIsLogged)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("DeploymentChecks", "InitMakesUnits"));
    // The group covers both outcomes: this faction's slot holds nothing, while another load
    // succeeds.
    EXPECT_EQ(1, console.Count("No carried-over units in data slot 5 for faction Faction")) << console.Text();
    // The 1 inside the text is the logged number of units; the first argument is how often the
    // line appears.
    EXPECT_EQ(1, console.Count("Carried-over units loaded: 1")) << console.Text();
}
}
