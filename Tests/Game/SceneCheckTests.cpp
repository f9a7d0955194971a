/*
 * Registers the scene check groups as parameters of the shared GameCheckTest fixture and holds no
 * test body of its own. Each entry is a pair of strings, a check class and one of its groups, and
 * gtest turns each pair into a separate case that can pass, fail or be filtered alone. The strings
 * are matched at run time, so the compiler does not notice a misspelt one.
 */
#include <gtest/gtest.h>

#include "Tests/Game/GameTestSupport.h"

namespace scene_check_tests
{
// The scenes' small controls, scene dressing, the orbit camera, the heal
// item and the effect scenes' behaviours, each group run in a launched
// player on the game's data.
using CheckGroup = ManagedCheckGroup;

using GameTest::GameCheckTest;

// The macro pastes the fixture's name into identifiers, so it needs the unqualified GameCheckTest
// that the using declaration provides. gtest refuses two cases of one instantiation with the same
// name, and "Flicker" stands here under both SceneEffectChecks and ShowcaseChecks, so the name
// made from a pair has to depend on the class as well as the group. A new entry may reuse a group
// name from another class, but not repeat a whole pair.
INSTANTIATE_TEST_SUITE_P(Scene, GameCheckTest,
                         ::testing::Values(CheckGroup{"SceneControlChecks", "TitleAndButtons"},
                                           CheckGroup{"SceneControlChecks", "PauseAndResume"},
                                           CheckGroup{"SceneControlChecks", "HelpPages"},
                                           CheckGroup{"SceneControlChecks", "BuiltinFontMaterial"},
                                           CheckGroup{"SceneControlChecks", "MaterialTextureLoads"},
                                           CheckGroup{"SceneControlChecks", "SpeedToggle"},
                                           CheckGroup{"SceneControlChecks", "Objective"},
                                           CheckGroup{"SceneControlChecks", "FollowAndRelay"},
                                           CheckGroup{"SceneControlChecks", "SortingOrder"},
                                           CheckGroup{"SceneControlChecks", "PrefabBrowsing"},
                                           CheckGroup{"SceneControlChecks", "EditorMarkers"},
                                           CheckGroup{"SceneEffectChecks", "TimedDestroyTurns"},
                                           CheckGroup{"SceneEffectChecks", "BobAndSwivel"},
                                           CheckGroup{"SceneEffectChecks", "MeshCombining"},
                                           CheckGroup{"SceneEffectChecks", "TextureScrolling"},
                                           CheckGroup{"SceneEffectChecks", "Spin"},
                                           CheckGroup{"SceneEffectChecks", "Flicker"},
                                           CheckGroup{"SceneEffectChecks", "Orbit"},
                                           CheckGroup{"HealItemChecks", "Drops"},
                                           CheckGroup{"HealItemChecks", "Use"},
                                           CheckGroup{"HealItemChecks", "Pulse"},
                                           CheckGroup{"ShowcaseChecks", "Fading"},
                                           CheckGroup{"ShowcaseChecks", "Flicker"},
                                           CheckGroup{"ShowcaseChecks", "ParticleSpeed"},
                                           CheckGroup{"ShowcaseChecks", "MoverAndRate"},
                                           CheckGroup{"ShowcaseChecks", "ViewerButtons"},
                                           CheckGroup{"ShowcaseChecks", "ViewerZoom"}),
                         ManagedCheckGroupName);
}
