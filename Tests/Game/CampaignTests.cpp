#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace campaign_tests
{
// Runs frames until the check group answers "" or the frames run out; the
// group's last answer.
std::string RunFramesUntil(const char* group, int maxFrames)
{
    std::string answer = GameTest::RunCheckGroup("CampaignChecks", group);
    for (int i = 0; i < maxFrames && answer != ""; ++i)
    {
        PlayerRunFrameLoop(true, 1);
        answer = GameTest::RunCheckGroup("CampaignChecks", group);
    }
    return answer;
}

// Frames until the title is up, then a press of its start button.
std::string PressStartOnTitle()
{
    const std::string onTitle = RunFramesUntil("OnTitle", 100);
    return onTitle != "" ? onTitle : GameTest::RunCheckGroup("CampaignChecks", "PressStart");
}

// The game's default data from its first level: the intro hands over to the
// title, which waits for its start button; pressed, it fades into the first
// battle. The battle's managers deal the hand and grow the map; a
// scripted move grows it further with enemies, and the turn goes to the
// enemy and back; then the level is cleared and the next one starts with
// the same hand. Each frame is a tenth of a second of game time.
TEST(Campaign, TheTitleLeadsIntoAPlayableBattle)
{
    setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "Start")) << console.Text();
    PlayerRunFrameLoop(true, 15);
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "OnTitle")) << console.Text();
    // Two seconds more without input: no battle loads.
    PlayerRunFrameLoop(true, 20);
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "OnTitle")) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "PressStart")) << console.Text();
    ASSERT_EQ("", GameTest::DeployTheSquad(200)) << console.Text();
    ASSERT_EQ("", RunFramesUntil("InBattle", 200)) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "BattleSetUp")) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "OrderMove")) << console.Text();
    ASSERT_EQ("", RunFramesUntil("MoveDone", 200)) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "EndTurn")) << console.Text();
    EXPECT_EQ(1, console.Count("AI faction turn")) << console.Text();
    ASSERT_EQ("", RunFramesUntil("PlayerAgain", 1500)) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "SecondRound")) << console.Text();
    // The level cleared: the next one loads with the cards of this one.
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "ClearLevel")) << console.Text();
    ASSERT_EQ("", GameTest::DeployTheSquad(300)) << console.Text();
    ASSERT_EQ("", RunFramesUntil("InSecondLevel", 300)) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "SecondLevel")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// Where the first battle's tiles are on the player program's screen: the
// table that taps in an input-event file are written from
// (Tests/Game/PlayedBattle.txt), printed with the test's output.
TEST(Campaign, TheFirstBattlesTilesOnThePlayersScreen)
{
    setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "Start")) << console.Text();
    ASSERT_EQ("", PressStartOnTitle()) << console.Text();
    ASSERT_EQ("", GameTest::DeployTheSquad(300)) << console.Text();
    ASSERT_EQ("", RunFramesUntil("InBattle", 300)) << console.Text();
    printf("%s\n", GameTest::RunCheckGroup("CampaignChecks", "TileScreenPoints").c_str());
    EXPECT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "BoardOnScreen")) << console.Text();
}

// The title waiting for input: its frames (event system, canvas scaler,
// canvas rebuilds, the buttons at rest) allocate no managed memory.
TEST(Campaign, TheTitlesSteadyFramesAllocateNoManagedMemory)
{
    setenv("XDG_CONFIG_HOME", (MonoTest::AppFolder() + "/config").c_str(), 1);
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "Start")) << console.Text();
    ASSERT_EQ("", RunFramesUntil("OnTitle", 100)) << console.Text();
    PlayerRunFrameLoop(true, 10);
    ASSERT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "MarkHeap")) << console.Text();
    PlayerRunFrameLoop(true, 100);
    EXPECT_EQ("", GameTest::RunCheckGroup("CampaignChecks", "HeapSteady")) << console.Text();
}
}
