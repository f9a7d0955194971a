/*
 * Exercises NavMeshAgent against a real manager, mesh and crowd: placement on the mesh, settings,
 * walking, turning, paths and crossing an off-mesh link. Adding the component registers the agent
 * with the manager and tries to place it; once placed, it has a crowd record, which the tests read
 * to see what the agent passed on. Run advances the crowd in fixed steps, after which positions
 * and headings are read back from the agent and its Transform. Tests that expect a message open a
 * CapturedConsole before the call that logs it. Loading the floor before or after making the agent
 * decides which placement path is taken.
 */
#include <cmath>

#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Tests/Navigation/NavComponentTestSupport.h"

namespace nav_mesh_agent_tests
{
using NavComponentTest::GameObject;

// Adds access to the agent's crowd record, so a test can compare a setting on the component with
// the value the crowd uses.
class NavMeshAgentTest : public NavComponentTest::NavComponentFixture
{
protected:
    // The object gets its position before the component is added, because adding the agent already
    // tries to place it there.
    NavMeshAgent* MakeAgent(const char* name, const Vector3f& position)
    {
        GameObject* go = Make(name, position);
        return Add<NavMeshAgent>(*go);
    }

    // Null while the manager has no crowd. The record is looked up by handle at every call, so
    // tests need not hold a pointer across updates.
    const CrowdAgent* CrowdRecord(const NavMeshAgent& agent) const
    {
        return manager->GetCrowdManager() != nullptr ? manager->GetCrowdManager()->Agent(agent.GetCrowdHandle())
                                                     : nullptr;
    }

    // Frames of the crowd and the agents' transforms.
    void Run(int frames, float dt = 0.1f)
    {
        // Simulated time is frames times dt: Run(80) with the default step covers 8 seconds.
        for (int i = 0; i < frames; ++i)
            manager->UpdateCrowd(dt);
    }
};

TEST_F(NavMeshAgentTest, WithoutDataTheAgentWaitsAndIsPlacedWhenDataLoads)
{
    // Opened before the agent is made, since the message is logged while the component is being
    // added.
    CapturedConsole console;
    NavMeshAgent* agent = MakeAgent("waiting", Vector3f(2.5f, 0.0f, 2.5f));
    ASSERT_NE(nullptr, agent);
    EXPECT_EQ(1, console.Count("Failed to create agent because there is no valid NavMesh")) << console.Text();
    EXPECT_FALSE(agent->IsOnNavMesh());
    // Registration does not depend on placement: the agent already has index 0, and that is how
    // loading the floor can find and place it without another call.
    EXPECT_EQ(0, agent->GetManagerHandle());
    LoadFloor();
    EXPECT_TRUE(agent->IsOnNavMesh());
    ASSERT_NE(nullptr, CrowdRecord(*agent));
    EXPECT_NEAR(2.5f, CrowdRecord(*agent)->position.x, 1e-4f);
}

TEST_F(NavMeshAgentTest, AgentFarFromTheMeshStaysUnplacedWithAWarning)
{
    // The mesh exists this time, so the failure comes from the distance and gives a different
    // message than missing data does.
    LoadFloor();
    CapturedConsole console;
    NavMeshAgent* agent = MakeAgent("far", Vector3f(40.0f, 0.0f, 40.0f));
    EXPECT_EQ(1, console.Count("Failed to create agent because it is not close enough to the NavMesh")) << console.Text();
    EXPECT_FALSE(agent->IsOnNavMesh());
    // Warping onto the mesh places it; the Transform moves either way.
    EXPECT_TRUE(agent->Warp(Vector3f(3.0f, 0.0f, 3.0f)));
    EXPECT_TRUE(agent->IsOnNavMesh());
    // A failed warp still moves the Transform, so false here does not mean that nothing changed.
    EXPECT_FALSE(agent->Warp(Vector3f(100.0f, 0.0f, 100.0f)));
    EXPECT_EQ(Vector3f(100.0f, 0.0f, 100.0f), agent->GetTransformPtr()->GetPosition());
}

TEST_F(NavMeshAgentTest, UnplacedAgentGuardsItsOperations)
{
    NavMeshAgent* agent = MakeAgent("unplaced", Vector3f(1.0f, 2.0f, 3.0f));
    // Opened after the agent is made, which keeps the placement message out of the counts below.
    // No floor is loaded, so the agent stays unplaced throughout.
    CapturedConsole console;
    EXPECT_FALSE(agent->SetDestination(Vector3f(5.0f, 0.0f, 5.0f)));
    EXPECT_EQ(1, console.Count("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."))
        << console.Text();
    // Infinity and not 0, so an unplaced agent cannot be taken for one that has arrived.
    EXPECT_EQ(INFINITY, agent->GetRemainingDistance());
    EXPECT_EQ(1, console.Count("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
    agent->Stop();
    agent->Resume();
    agent->ResetPath();
    agent->Move(Vector3f(1.0f, 0.0f, 0.0f));
    // The start of the message is enough to tell the calls apart, as each one names its own
    // operation.
    EXPECT_EQ(1, console.Count("\"Stop\" can only"));
    EXPECT_EQ(1, console.Count("\"Resume\" can only"));
    EXPECT_EQ(1, console.Count("\"ResetPath\" can only"));
    EXPECT_EQ(1, console.Count("\"Move\" can only"));
    EXPECT_EQ(0.0f, agent->GetAreaCost(3));
    EXPECT_EQ(1, console.Count("\"GetAreaCost\" can only"));
    EXPECT_TRUE(std::isinf(agent->GetDestination().x));
    EXPECT_EQ(Vector3f::zero, agent->GetVelocity());
    EXPECT_EQ(Vector3f::zero, agent->GetDesiredVelocity());
    // With no crowd record to ask, the steering target and the next position fall back to the
    // Transform's position.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), agent->GetSteeringTarget());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), agent->GetNextPosition());
    EXPECT_EQ(kPathInvalid, agent->GetPathStatus());
    NavMeshPath path;
    // Filled with a polygon and a complete status first, so the checks show that CopyPathTo clears
    // an old record and does not merely leave an empty one alone.
    path.polygons.push_back(PolyRef(7));
    path.status = kPathComplete;
    EXPECT_EQ(kPathInvalid, agent->CopyPathTo(path));
    EXPECT_TRUE(path.polygons.empty());
}

TEST_F(NavMeshAgentTest, SettingsAreClampedAndReachTheCrowd)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent("settings", Vector3f(2.5f, 0.0f, 2.5f));
    ASSERT_TRUE(agent->IsOnNavMesh());
    // The priority is clamped to 0 to 99 and the crowd holds it reversed, as 99 minus the stored
    // value: 150 is stored as 99 and reaches the crowd as 0, -5 becomes 0 and 99, and 50 gives 49.
    struct Case
    {
        int priority;
        int stored;
        uint8_t crowd;
    } cases[] = {{150, 99, 0}, {-5, 0, 99}, {50, 50, 49}};
    for (const Case& c : cases)
    {
        agent->SetAvoidancePriority(c.priority);
        EXPECT_EQ(c.stored, agent->GetAvoidancePriority());
        EXPECT_EQ(c.crowd, CrowdRecord(*agent)->params.priority);
    }
    agent->SetSpeed(-1.0f);
    EXPECT_EQ(0.0f, agent->GetSpeed());
    agent->SetRadius(0.0f);
    // A radius of 0 is raised to a small positive minimum, unlike the speed, which may be 0.
    EXPECT_EQ(0.00001f, agent->GetRadius());
    agent->SetRadius(0.5f);
    agent->SetObstacleAvoidanceType(0);
    // Type 0 turns avoidance off by clearing its bit in the crowd's behaviour flags; type 4 sets
    // the bit again.
    EXPECT_EQ(0, CrowdRecord(*agent)->params.behaviourFlags & kCrowdBehaviourAvoidance);
    agent->SetObstacleAvoidanceType(4);
    EXPECT_NE(0, CrowdRecord(*agent)->params.behaviourFlags & kCrowdBehaviourAvoidance);
    // A scale change reaches the crowd through the transform message.
    agent->GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    // The crowd gets scaled sizes: the radius of 0.5 times 2 is 1, and a height of 2 times 2 is 4.
    EXPECT_FLOAT_EQ(1.0f, CrowdRecord(*agent)->params.radius);
    EXPECT_FLOAT_EQ(4.0f, CrowdRecord(*agent)->params.height);
}

TEST_F(NavMeshAgentTest, AgentWalksToItsDestinationAndItsTransformFollows)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent("walker", Vector3f(0.5f, 1.0f, 0.5f));
    // With an offset of 1 the foot is 1 below the pivot, so a pivot at y = 1 stands on the floor
    // at y = 0. The warp that follows places the agent again under the new offset.
    agent->SetBaseOffset(1.0f);
    ASSERT_TRUE(agent->Warp(Vector3f(0.5f, 1.0f, 0.5f)));
    ASSERT_TRUE(agent->SetDestination(Vector3f(6.5f, 0.0f, 6.5f)));
    Run(80);
    const Vector3f p = agent->GetTransformPtr()->GetPosition();
    EXPECT_NEAR(6.5f, p.x, 0.05f);
    EXPECT_NEAR(1.0f, p.y, 1e-3f); // the pivot stays base offset above the foot
    EXPECT_NEAR(6.5f, p.z, 0.05f);
    EXPECT_EQ(kPathComplete, agent->GetPathStatus());
    // The heading faces the walk along +x +z: 45 degrees about up.
    EXPECT_NEAR(0.7853982f, agent->GetCachedHeading(), 0.05f);
}

TEST_F(NavMeshAgentTest, HeadingTurnsTowardsTheVelocityAndPiTurnsPositive)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent("turner", Vector3f(4.0f, 0.0f, 4.0f));
    ASSERT_TRUE(agent->IsOnNavMesh());
    // The velocity is written straight into the crowd, so the turn can be checked without a
    // simulated step. It points along -z, exactly opposite to the starting heading of 0, where
    // both directions of turning are equally long.
    manager->GetCrowdManager()->SetAgentVelocity(agent->GetCrowdHandle(), Vector3f(0.0f, 0.0f, -1.0f));
    Transform* changed = nullptr;
    EXPECT_EQ(3, agent->UpdateTransform(0.1f, changed));
    EXPECT_EQ(agent->GetTransformPtr(), changed);
    // |d| = pi: min(pi * 2, 120 degrees) * 0.1, in the positive direction.
    EXPECT_NEAR(0.1f * 120.0f * 3.14159265f / 180.0f, agent->GetCachedHeading(), 1e-5f);
    // A turn by h about the up axis has sin(h / 2) as its y part. The step above is 120 * 0.1 = 12
    // degrees, so y is the sine of 6 degrees, about 0.105.
    const Quaternionf q = agent->GetTransformPtr()->GetRotation();
    EXPECT_NEAR(std::sin(agent->GetCachedHeading() * 0.5f), q.y, 1e-5f);
    // Standing still: the heading holds, the rotation is still written about up only.
    manager->GetCrowdManager()->SetAgentVelocity(agent->GetCrowdHandle(), Vector3f(0.01f, 0.0f, 0.0f));
    // At a speed of 0.01 the agent counts as standing, so the direction of that small velocity
    // must not turn it.
    const float before = agent->GetCachedHeading();
    EXPECT_EQ(3, agent->UpdateTransform(0.1f, changed));
    EXPECT_EQ(before, agent->GetCachedHeading());
    // Turning updateRotation off and on re-reads the heading from the Transform.
    agent->GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.0f));
    agent->SetUpdateRotation(false);
    agent->SetUpdateRotation(true);
    // Infinity marks the cached heading as unknown. The next UpdateTransform replaces it with the
    // Transform's own angle, here the 1 radian set above, and the slow velocity adds no turn to
    // it.
    EXPECT_EQ(INFINITY, agent->GetCachedHeading());
    EXPECT_EQ(3, agent->UpdateTransform(0.1f, changed));
    EXPECT_NEAR(1.0f, agent->GetCachedHeading(), 1e-4f);
}

TEST_F(NavMeshAgentTest, TwentyFiveAgentsAreWrittenInThreeJobs)
{
    LoadFloor();
    std::vector<NavMeshAgent*> agents;
    // A 5 by 5 grid with steps of 1.5, from 0.5 to 6.5 on both axes, keeps all the agents on the
    // floor.
    for (int i = 0; i < 25; ++i)
        agents.push_back(MakeAgent("crowd", Vector3f(0.5f + (i % 5) * 1.5f, 0.0f, 0.5f + (i / 5) * 1.5f)));
    for (NavMeshAgent* a : agents)
        ASSERT_TRUE(a->IsOnNavMesh());
    Run(1);
    // 25 agents over 3 jobs give 8 each with 1 left over, and the last slice takes it: 8, 8 and 9.
    ASSERT_EQ(3, manager->LastTransformJobCount());
    EXPECT_EQ(8, manager->LastTransformJobSlices()[0]);
    EXPECT_EQ(8, manager->LastTransformJobSlices()[1]);
    EXPECT_EQ(9, manager->LastTransformJobSlices()[2]);
    // Even with no agents the count is 1, not 0.
    EXPECT_EQ(1, NavMeshManager::TransformJobCount(0));
    EXPECT_EQ(16, NavMeshManager::TransformJobCount(1000));
}

TEST_F(NavMeshAgentTest, UnregisteringMovesTheLastAgentIntoTheFreedIndex)
{
    LoadFloor();
    NavMeshAgent* a = MakeAgent("a", Vector3f(1.0f, 0.0f, 1.0f));
    NavMeshAgent* b = MakeAgent("b", Vector3f(2.0f, 0.0f, 1.0f));
    NavMeshAgent* c = MakeAgent("c", Vector3f(3.0f, 0.0f, 1.0f));
    // Handles are indices in order of registration: a is 0, b is 1 and c is 2.
    EXPECT_EQ(2, c->GetManagerHandle());
    a->SetEnabled(false);
    EXPECT_EQ(-1, a->GetManagerHandle());
    EXPECT_FALSE(a->IsOnNavMesh());
    // The last agent, c, fills the gap that a left, and b keeps its index. A handle read before
    // another agent is unregistered may therefore be out of date.
    EXPECT_EQ(0, c->GetManagerHandle());
    EXPECT_EQ(1, b->GetManagerHandle());
    EXPECT_EQ(2, manager->GetAgentCount());
    // Unloading the data unplaces the agents; they stay registered.
    manager->Cleanup();
    EXPECT_FALSE(b->IsOnNavMesh());
    EXPECT_EQ(2, manager->GetAgentCount());
}

TEST_F(NavMeshAgentTest, AreaCostsAreTheAgentsOwnAndIndicesAreChecked)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent("costs", Vector3f(2.5f, 0.0f, 2.5f));
    ASSERT_TRUE(agent->IsOnNavMesh());
    agent->SetAreaCost(3, 4.5f);
    EXPECT_EQ(4.5f, agent->GetAreaCost(3));
    CapturedConsole console;
    // One index past each end of the range. The getter and the setter each report both, which
    // makes 2 * 2 = 4 messages.
    for (int area : {32, -1})
    {
        EXPECT_EQ(0.0f, agent->GetAreaCost(area));
        agent->SetAreaCost(area, 2.0f);
    }
    EXPECT_EQ(4, console.Count("Area index out of bounds")) << console.Text();
}

TEST_F(NavMeshAgentTest, CopyPathToGrowsTheRecordInBlocksOf32)
{
    // Every other cell row is walled off except at alternating ends: a long corridor.
    LoadFloor(1, {1, 2, 3, 4, 5, 6, 7, 17, 18, 19, 20, 21, 22, 23});
    NavMeshAgent* agent = MakeAgent("long", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->IsOnNavMesh());
    NavMeshPath path;
    // The return value is the number of polygons in the path, so anything above 0 means that one
    // was found.
    ASSERT_GT(agent->CalculatePolygonPath(Vector3f(7.5f, 0.0f, 7.5f), path), 0);
    EXPECT_EQ(kPathComplete, path.status);
    ASSERT_TRUE(agent->SetPath(path));
    NavMeshPath copy;
    EXPECT_EQ(kPathComplete, agent->CopyPathTo(copy));
    EXPECT_EQ(path.polygons.size(), copy.polygons.size());
    // The capacity is what shows the growth in blocks: it has to be a multiple of 32, whatever the
    // length of the path.
    EXPECT_EQ(0u, copy.polygons.capacity() % 32);
    EXPECT_GE(copy.polygons.capacity(), copy.polygons.size());
    // A target that is not a number leaves the record untouched.
    NavMeshPath untouched;
    EXPECT_EQ(0, agent->CalculatePolygonPath(Vector3f(NAN, 0.0f, 0.0f), untouched));
    EXPECT_EQ(kPathInvalid, untouched.status);
    // An invalid path resets and is refused.
    EXPECT_FALSE(agent->SetPath(untouched));
    // The refused call also drops the valid path set earlier, so the agent does not go on along
    // it.
    EXPECT_FALSE(agent->HasPath());
}

TEST_F(NavMeshAgentTest, CopyPathToOfAFortyPolygonPathLeavesRoomForSixtyFour)
{
    // Unit cells over 3 x 3 tiles: any shortest path from cell (0, 0) to cell (20, 19) crosses 40 cells.
    LoadFloor(3);
    NavMeshAgent* agent = MakeAgent("forty", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->IsOnNavMesh());
    NavMeshPath path;
    // 20 steps along x and 19 along z are 39 crossings, and the starting cell makes 40 polygons.
    ASSERT_EQ(40, agent->CalculatePolygonPath(Vector3f(20.5f, 0.0f, 19.5f), path));
    ASSERT_EQ(kPathComplete, path.status);
    ASSERT_TRUE(agent->SetPath(path));
    NavMeshPath copy;
    EXPECT_EQ(kPathComplete, agent->CopyPathTo(copy));
    ASSERT_EQ(40u, copy.polygons.size());
    // 40 does not fit into one block of 32, so the capacity has to reach the second block, 64.
    EXPECT_GE(copy.polygons.capacity(), 64u);
    for (size_t i = 0; i < copy.polygons.size(); ++i)
        EXPECT_EQ(path.polygons[i], copy.polygons[i]) << i;
}

TEST_F(NavMeshAgentTest, DeactivatingTheCurrentLinkIsRememberedUntilReactivated)
{
    // Row 3 of cells is missing: only the link crosses it.
    LoadFloor(1, {24, 25, 26, 27, 28, 29, 30, 31});
    // The two ends lie at z 2.5 and 4.5, on either side of the missing row between z 3 and 4.
    GameObject* a = Make("link start", Vector3f(2.5f, 0.0f, 2.5f));
    GameObject* b = Make("link end", Vector3f(2.5f, 0.0f, 4.5f));
    OffMeshLink* link = Add<OffMeshLink>(*Make("link", Vector3f::zero));
    ASSERT_NE(nullptr, link);
    link->SetStartTransform(&a->GetTransform());
    link->SetEndTransform(&b->GetTransform());
    // Setting the end Transforms builds nothing by itself; this call puts the link into the mesh,
    // and without it the agent would have no way across.
    link->UpdatePositions();
    ASSERT_NE(0u, link->GetLinkRef());

    NavMeshAgent* agent = MakeAgent("jumper", Vector3f(2.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->IsOnNavMesh());
    OffMeshLinkData data;
    EXPECT_FALSE(agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(0, data.valid);
    ASSERT_TRUE(agent->SetDestination(Vector3f(2.5f, 0.0f, 6.5f)));
    Run(2);
    // The link is reported as the next one while the agent is still walking towards it. The data
    // for the current link becomes valid only once the agent is on it.
    ASSERT_TRUE(agent->GetNextOffMeshLinkData(data));
    EXPECT_EQ(link->GetInstanceID(), data.instanceID);
    // Limited to 100 frames, so an agent that never reaches the link fails the check below and
    // does not hang the test.
    for (int frame = 0; frame < 100 && !agent->IsOnOffMeshLink(); ++frame)
        Run(1);
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    ASSERT_TRUE(agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(1, data.valid);
    EXPECT_EQ(1, data.activated);
    EXPECT_EQ(link->GetInstanceID(), data.instanceID);
    EXPECT_EQ(0, data.linkType);
    EXPECT_NEAR(4.5f, data.end.z, 0.3f);

    // The switch goes through the agent but acts on the link: the component's activated state and
    // the flags in the mesh change together. The agent must still know its link afterwards, or the
    // second call could not switch it on again.
    agent->ActivateCurrentOffMeshLink(false);
    EXPECT_FALSE(link->GetActivated());
    EXPECT_EQ(0u, manager->GetNavMesh()->offMeshLinkByRef(link->GetLinkRef())->flags);
    agent->ActivateCurrentOffMeshLink(true);
    EXPECT_TRUE(link->GetActivated());
    EXPECT_EQ(1u, manager->GetNavMesh()->offMeshLinkByRef(link->GetLinkRef())->flags);
    // Completing the link puts the agent at its end.
    agent->CompleteOffMeshLink();
    EXPECT_FALSE(agent->IsOnOffMeshLink());
}
}
