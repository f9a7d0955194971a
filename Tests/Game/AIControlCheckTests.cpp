#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace ai_control_check_tests
{
// The AI's destination choice and unit turns, each group run in a launched
// player on the built game data.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

INSTANTIATE_TEST_SUITE_P(AIControl, GameCheckTest,
                         ::testing::Values(CheckGroup{"AIControlChecks", "CoverRating"},
                                           CheckGroup{"AIControlChecks", "StayOrMove"},
                                           CheckGroup{"AIControlChecks", "AttackMoveCostLimit"},
                                           CheckGroup{"AIControlChecks", "IdleModes"},
                                           CheckGroup{"AIControlChecks", "FinishedRunsServeTheNext"},
                                           CheckGroup{"AIControlChecks", "FinishedFactionTurnsServeTheNext"},
                                           CheckGroup{"AIControlChecks", "NearNeverLast"},
                                           CheckGroup{"AIControlChecks", "LastAttacker"},
                                           CheckGroup{"AIControlChecks", "NoHostileSkipsTheUnit"},
                                           CheckGroup{"AIControlChecks", "AttackOnlyLiveHostile"}),
                         ManagedCheckGroupName);

// A counter-attack that destroys the acting unit takes it out of its
// faction's list; the next unit still acts, and a unit destroyed meanwhile or
// stunned is skipped.
TEST(AIControl, FactionTurnWalksTheUnitsAsTheTurnBegan)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "FactionTurnWalksASnapshot")) << console.Text();
    EXPECT_EQ(1, console.Count("AI unit acts: unit a")) << console.Text();
    EXPECT_EQ(1, console.Count("AI unit acts: unit b")) << console.Text();
    EXPECT_EQ(0, console.Count("AI unit acts: unit c")) << console.Text();
    EXPECT_EQ(0, console.Count("AI unit acts: unit d")) << console.Text();
}

// The searches the battle runs each frame and each action (tiles in reach,
// routes and their smoothing, step distances, alerts) make no managed garbage
// once their kept lists have grown: a second pass over the board of a running
// AI battle allocates nothing, where a call that does nothing allocates
// nothing either.
TEST(AIControl, TheBattleSearchesMakeNoGarbageOnceWarm)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    ASSERT_EQ("", GameTest::RunCheckGroup("BattleReplayDriver", "LoadEmptyScene"));
    PlayerRunFrameLoop(true, 2);
    ASSERT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "EndlessBattle")) << console.Text();
    PlayerRunFrameLoop(true, 300);
    ASSERT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "SearchPass")) << console.Text();

    unsigned long long before = GetManagedBytesAllocated();
    ASSERT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "NoWork"));
    EXPECT_EQ(0u, GetManagedBytesAllocated() - before) << "a call that does nothing";
    before = GetManagedBytesAllocated();
    ASSERT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "SearchPass")) << console.Text();
    EXPECT_EQ(0u, GetManagedBytesAllocated() - before);

    // The plans: the tiles' attack target lists are refilled in place.
    ASSERT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "PlanPass")) << console.Text();
    before = GetManagedBytesAllocated();
    ASSERT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "PlanPass")) << console.Text();
    EXPECT_EQ(0u, GetManagedBytesAllocated() - before) << "a second round of plans";
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// The faction's turn over frames at a fixed step: half a second's wait, each
// unit's move, then a second's wait before the turn goes back.
TEST(AIControl, FactionTurnPlaysEachUnitThenEndsTheTurn)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("BattleReplayDriver", "LoadEmptyScene"));
    PlayerRunFrameLoop(true, 2);
    EXPECT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "FactionTurnOverFrames")) << console.Text();
    PlayerRunFrameLoop(true, 300);
    EXPECT_EQ("", GameTest::RunCheckGroup("AIControlChecks", "FactionTurnEnded")) << console.Text();
    EXPECT_EQ(1, console.Count("AI unit acts: first")) << console.Text();
    EXPECT_EQ(1, console.Count("AI unit acts: second")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}
}
