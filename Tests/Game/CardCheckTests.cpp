#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace card_check_tests
{
// The cards' checks (card manager, collections, holder, drag, counter label),
// each group run in a launched player on the data built from the game's Assets/.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

INSTANTIATE_TEST_SUITE_P(Cards, GameCheckTest,
                         ::testing::Values(CheckGroup{"CardChecks", "LoadsFolder"},
                                           CheckGroup{"CardChecks", "StartingHand"},
                                           CheckGroup{"CardChecks", "PrefabStock"},
                                           CheckGroup{"CardChecks", "ChanceDeal"},
                                           CheckGroup{"CardChecks", "CardRoll"},
                                           CheckGroup{"CardChecks", "Fan"},
                                           CheckGroup{"CardChecks", "Collections"},
                                           CheckGroup{"CardChecks", "ShuffleFollowsTheSeed"},
                                           CheckGroup{"CardChecks", "CopySuffix"},
                                           CheckGroup{"CardChecks", "DealStepMustBePositive"},
                                           CheckGroup{"CardChecks", "LentCardIsNotDealt"},
                                           CheckGroup{"CardChecks", "SubscribeOnce"},
                                           CheckGroup{"CardChecks", "Holder"},
                                           CheckGroup{"CardChecks", "SharedCardsSurviveWakingHolders"},
                                           CheckGroup{"CardDragChecks", "Drop"},
                                           CheckGroup{"CardDragChecks", "NoDrag"},
                                           CheckGroup{"CardDragChecks", "Lift"},
                                           CheckGroup{"CardDragChecks", "MoveEnds"},
                                           CheckGroup{"CardDragChecks", "CanUse"},
                                           CheckGroup{"CardDragChecks", "CardKinds"},
                                           CheckGroup{"CardDragChecks", "PlayShowsEffect"},
                                           CheckGroup{"CardDragChecks", "CounterPulse"},
                                           CheckGroup{"CardDragChecks", "CounterRefresh"}),
                         ManagedCheckGroupName);

// Runs frames paced like the display link until a check group holds.
bool FramesUntil(const char* checks, const char* group, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i)
    {
        if (GameTest::RunCheckGroup(checks, group).empty())
            return true;
        usleep(20000);
        PlayerRunFrameLoop(true, 1);
    }
    return GameTest::RunCheckGroup(checks, group).empty();
}

// Two enemies fall while the hand holds five cards: both pass the limit
// before either card arrives (a second and the flight later), so the hand
// reaches seven. A friend's fall and a full hand deal nothing.
TEST(CardDeal, TwoFallsAtFiveCardsBothDeal)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("CardChecks", "DealStarts")) << console.Text();
    EXPECT_TRUE(FramesUntil("CardChecks", "DealtTwice", 150)) << GameTest::RunCheckGroup("CardChecks", "DealtTwice");
    PlayerRunFrameLoop(true, 30);
    EXPECT_EQ("", GameTest::RunCheckGroup("CardChecks", "DealtTwice")) << "a third deal";
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// No card to add (none left of the dealt type, a cancelled ability without
// one): nothing is dealt, and each time the log says so.
TEST(CardDeal, NoCardToAddIsLogged)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("CardChecks", "NoCardToAdd")) << console.Text();
    EXPECT_EQ(2, console.Count("No card to add to the hand")) << console.Text();
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

// A restart takes the manager, its hand and the old pool's cards away.
TEST(CardManagerRestart, LeavesNoCardsBehind)
{
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    EXPECT_EQ("", GameTest::RunCheckGroup("CardChecks", "Restart")) << console.Text();
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("", GameTest::RunCheckGroup("CardChecks", "RestartLeftNothing")) << console.Text();
}
}
