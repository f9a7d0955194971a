/*
 * Runs the unit check groups through the shared GameCheckTest fixture, then follows one unit's
 * destruction by hand. That last test launches the player itself and steps the frame loop between
 * checks, because its groups share the state of one running game and have to be called in order.
 */
#include <gtest/gtest.h>

#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Game/GameTestSupport.h"

namespace unit_check_tests
{
// The units' checks (Tests/Game/Scripts: stat modifiers and the perk tables,
// effects, abilities and the duration timer, the unit's stats, turns, effects,
// damage and destruction, the game's sound, the unit's animation, sound
// and markers), each group run in a launched player on the built data.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

// StartDestruction, Gone and GoneAfterItsTime are groups of UnitChecks too, but they are not
// listed: they depend on one another and on the frames run between them, so as separate cases they
// would lose their meaning.
INSTANTIATE_TEST_SUITE_P(Unit, GameCheckTest,
                         ::testing::Values(CheckGroup{"StatModifierChecks", "UnitTables"},
                                           CheckGroup{"StatModifierChecks", "PerksLeaveSilenceAndFlanking"},
                                           CheckGroup{"StatModifierChecks", "AbilityTables"},
                                           CheckGroup{"StatModifierChecks", "CloneCopiesEveryField"},
                                           CheckGroup{"EffectChecks", "TimerRounds"},
                                           CheckGroup{"EffectChecks", "FactionAbilityReasons"},
                                           CheckGroup{"EffectChecks", "UnitAbilityReasons"},
                                           CheckGroup{"EffectChecks", "UseLimits"},
                                           CheckGroup{"EffectChecks", "Copies"},
                                           CheckGroup{"UnitChecks", "Stats"},
                                           CheckGroup{"UnitChecks", "MovesAndAttacks"},
                                           CheckGroup{"UnitChecks", "UnitData"},
                                           CheckGroup{"UnitChecks", "NewTurn"},
                                           CheckGroup{"UnitChecks", "EffectHitPoints"},
                                           CheckGroup{"UnitChecks", "EffectPointsAndStun"},
                                           CheckGroup{"UnitChecks", "ProcessEffects"},
                                           CheckGroup{"UnitChecks", "Damage"},
                                           CheckGroup{"UnitChecks", "DamageWithoutPlayerFactions"},
                                           CheckGroup{"UnitChecks", "DestroyedSequence"},
                                           CheckGroup{"UnitChecks", "Heroes"},
                                           CheckGroup{"UnitChecks", "LevelEndSavesHeroes"},
                                           CheckGroup{"UnitChecks", "FirstBattleFillsHitPoints"},
                                           CheckGroup{"UnitChecks", "BaseNames"},
                                           CheckGroup{"UnitChecks", "Hits"},
                                           CheckGroup{"UnitChecks", "Counters"},
                                           CheckGroup{"UnitChecks", "LayerForTile"},
                                           CheckGroup{"UnitChecks", "AbilitySetUp"},
                                           CheckGroup{"UnitSupportChecks", "EffectPool"},
                                           CheckGroup{"UnitSupportChecks", "MusicQueue"},
                                           CheckGroup{"UnitSupportChecks", "NoMusicAndDuplicates"},
                                           CheckGroup{"UnitSupportChecks", "Animation"},
                                           CheckGroup{"UnitSupportChecks", "SoundAndMarkers"},
                                           CheckGroup{"UnitSupportChecks", "StunIndicator"}),
                         ManagedCheckGroupName);

// A destroyed unit's object stays 1.2 s of game time; each frame adds a
// fixed 1/50 s, so the frames run as fast as they can.
TEST(UnitDestruction, TakesItsGameTime)
{
    // Created before the launch, so that the launch's own output is in the text shown on failure.
    CapturedConsole console;
    ASSERT_TRUE(GameTest::LaunchPlayerWithGame()) << console.Text();
    // An assertion, not an expectation: without a destruction under way, the loop below would have
    // nothing to wait for.
    ASSERT_EQ("", GameTest::RunCheckGroup("UnitChecks", "StartDestruction")) << console.Text();
    // Gone is asked before each frame, so no frame is run after the object has disappeared. At
    // 1/50 s a frame, 1.2 s takes about 60 frames, and the limit of 200 allows 4 s. An object that
    // never goes therefore ends the loop instead of hanging the test.
    for (int i = 0; i < 200 && GameTest::RunCheckGroup("UnitChecks", "Gone") != ""; ++i)
        PlayerRunFrameLoop(true, 1);
    // Asked again because the loop also ends at its limit, and only this line tells the two
    // endings apart.
    EXPECT_EQ("", GameTest::RunCheckGroup("UnitChecks", "Gone")) << console.Text();
    // Catches an object that went too early, which the loop and the line above would accept, even
    // with no frame run.
    EXPECT_EQ("", GameTest::RunCheckGroup("UnitChecks", "GoneAfterItsTime")) << console.Text();
}
}
