#include <gtest/gtest.h>

#include <string>

#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace navigation_walk_tests
{
using namespace MonoTest;

// The navigation fixture (Tests/Navigation/Assets) built with its navigation
// baked, the walk script on its agent, and the player's frames at a fixed
// step: the agent goes through the wall's gap to the far corner
// (Tests/Mono/Scripts/NavigationWalk.cs).
TEST(NavigationWalk, TheAgentWalksThroughTheGapToTheFarCorner)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayer(WithTestScripts({"--assets", std::string(ORVIX_NAVIGATION_ASSETS), "--script",
                                              "Agent=TestScripts.NavigationWalk@TestScripts.dll"})))
        << console.Text();
    const NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(nullptr, manager);
    ASSERT_NE(nullptr, manager->GetNavMesh()) << "the level's navigation data did not load\n" << console.Text();
    ASSERT_TRUE(SetFixedFrameStep(0.05f));
    for (int frame = 0; frame < 600; ++frame)
        PlayerLoop(true, false, nullptr);
    EXPECT_EQ("", CallStringProbe("NavigationWalk", "Report")) << console.Text();
    // The crowd holds the one agent, at the far corner.
    ASSERT_EQ(1, manager->GetAgentCount());
    const CrowdManager* crowd = manager->GetCrowdManager();
    ASSERT_NE(nullptr, crowd);
    int placed = 0;
    Vector3f at = Vector3f::zero;
    for (int i = 0; i < crowd->AgentCapacity(); ++i)
        if (const CrowdAgent* agent = crowd->Agent(i))
        {
            ++placed;
            at = agent->position;
        }
    ASSERT_EQ(1, placed);
    EXPECT_NEAR(38.0f, at.x, 0.6f);
    EXPECT_NEAR(38.0f, at.z, 0.6f);
}
}
