/*
 * Covers the battle screen and the menus in two ways. Groups listed as parameters go through the
 * GameCheckTest fixture, while the behaviours that play out over time are separate tests that hand
 * a class and a start method to RunScenario. Those tests hold no expectation themselves, so their
 * verdict comes from that call.
 */
#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace screen_check_tests
{
// The battle screen's panels: HUD, fader, ability bars, overlays, hover and
// stats panels, deployment panel, message feed, perk menu, pause and game
// over, and the menus' squad builder and mission menu
// (Tests/Game/Scripts/ScreenChecks.cs, MenuScreenChecks.cs).
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;
using GameTest::RunScenario;

// The prefix Screens sets these cases apart from other instantiations of the same fixture, for
// example when filtering by name.
INSTANTIATE_TEST_SUITE_P(Screens, GameCheckTest,
                         ::testing::Values(CheckGroup{"ScreenChecks", "Hud"},
                                           CheckGroup{"ScreenChecks", "FaderText"},
                                           CheckGroup{"ScreenChecks", "Bars"},
                                           CheckGroup{"ScreenChecks", "OverlayPools"},
                                           CheckGroup{"ScreenChecks", "OverlaysFollowTheCamera"},
                                           CheckGroup{"ScreenChecks", "HoverAndStats"},
                                           CheckGroup{"ScreenChecks", "Deployment"},
                                           CheckGroup{"ScreenChecks", "FeedWithoutTemplate"},
                                           CheckGroup{"ScreenChecks", "Perks"},
                                           CheckGroup{"ScreenChecks", "PerkRowOfEleven"},
                                           CheckGroup{"ScreenChecks", "GameOverTexts"},
                                           CheckGroup{"ScreenChecks", "MissingReferences"},
                                           CheckGroup{"MenuScreenChecks", "Squad"},
                                           CheckGroup{"MenuScreenChecks", "CarriedSquad"},
                                           CheckGroup{"MenuScreenChecks", "InfoPanel"},
                                           CheckGroup{"MenuScreenChecks", "Missions"},
                                           CheckGroup{"MenuScreenChecks", "PanelSwitch"}),
                         ManagedCheckGroupName);

// At the playthrough test's step of 0.0333 s, two seconds are about 60 frames: a battle lost in
// frame 3402 is due its screen near frame 3462, ahead of the dumped frame 3514.
TEST(BattleHUD, ShowsTheGameOverScreenTwoSecondsAfterTheGameEnds)
{
    RunScenario("ScreenChecks", "StartHudGameOver");
}

TEST(ScreenFader, HoldsATaskUntilCoveredAndMovesTheBannerOnceAfterTheUncover)
{
    RunScenario("ScreenChecks", "StartFaderFrames");
}

// The playthrough test sees the same uncovering from outside: the deployment is logged in frame
// 113, and by frame 140 the corner pixel must no longer be near black.
TEST(ScreenFader, TheDeploymentUncoversTheBoardAndLeavesTheBannerToTheBattle)
{
    RunScenario("ScreenChecks", "StartDeploymentUncover");
}

TEST(OverlayManager, AFinishedLabelKeepsItsTextSoTheEleventhFloatingTextTakesANewOne)
{
    RunScenario("ScreenChecks", "StartOverlayLabels");
}

TEST(MessageFeed, StacksLinesAndRunsOnUnscaledTime)
{
    RunScenario("ScreenChecks", "StartFeedFrames");
}

TEST(PauseMenu, RestoresTheSpeedAndSetsTheVolumes)
{
    RunScenario("ScreenChecks", "StartPauseFrames");
}
}
