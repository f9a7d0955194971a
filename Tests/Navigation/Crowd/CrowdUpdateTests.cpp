/*
 * Steps a whole crowd through Update with a fixed time step and compares positions, states and
 * corridors with expected values. Agents get either a destination, which goes through the path
 * queue, or a ready path, which takes effect in the next frame. Fixture tests must call MakeCrowd,
 * directly or through MakeLinkedStrips, before adding agents, since the fixture starts without a
 * crowd. The job tests check how agents are split into slices, then run one field with and without
 * a job scheduler and require equal positions.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace crowd_update_tests
{
using NavMeshTest::MakeGridTile;
using NavMeshTest::TileBlob;
using NavMeshTest::TileBuilder;

TEST(CrowdJobs, SlicesFollowTheAgentAndWorkerCounts)
{
    struct Case
    {
        int agents, workers, jobs;
    };
    // The numbers fit one job per full 50 agents, capped at 4 x (workers + 1). So 1000 agents with
    // 3 workers give 20, capped to 16, and 5000 with 1 worker give 100, capped to 8. No workers
    // means one job, and too few agents still give one.
    const Case cases[] = {{49, 3, 1}, {100, 3, 2}, {1000, 3, 16}, {1000, 0, 1}, {5000, 1, 8}, {60, 7, 1}, {0, 3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.jobs, CrowdManager::JobCount(c.agents, c.workers)) << c.agents << " agents, " << c.workers;
    int first[16], count[16];
    CrowdManager::JobSlices(1000, 16, first, count);
    // 1000 / 16 leaves 8 over, and the last eight slices take one more each: 8 x 62 + 8 x 63 =
    // 1000.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(k < 8 ? 62 : 63, count[k]) << k;
    EXPECT_EQ(0, first[0]);
    EXPECT_EQ(1000, first[15] + count[15]);
    CrowdManager::JobSlices(100, 2, first, count);
    EXPECT_EQ(50, count[0]);
    EXPECT_EQ(50, first[1]);
}

class CrowdUpdateTest : public NavMeshTest::NavMeshFixture
{
protected:
    void SetUp() override { NavMeshFixture::SetUp(); }
    void TearDown() override
    {
        crowd.reset();
        NavMeshFixture::TearDown();
    }
    void MakeCrowd(float tileSize, TileBlob tile)
    {
        MakeMesh(NavMeshTest::DefaultParams(tileSize));
        ASSERT_NE(0u, Add(std::move(tile)));
        crowd.reset(new CrowdManager());
        ASSERT_TRUE(crowd->Init(4));
        ASSERT_TRUE(crowd->SetNavMesh(mesh, nullptr, 0.5f, 4096));
    }
    // Two such agents overlap when closer than 0.8, the sum of their radii, and one moves at most
    // 2 x 0.1 = 0.2 per frame of 0.1 s. The distances and frame counts in the tests rest on this.
    CrowdAgentSettings Settings(uint8_t priority = 50, uint8_t flags = 0x0F)
    {
        CrowdAgentSettings s = {};
        s.radius = 0.4f;
        s.height = 2.0f;
        s.speed = 2.0f;
        s.acceleration = 8.0f;
        s.walkableMask = 0xFFFFFFFFu;
        s.priority = priority;
        s.behaviourFlags = flags;
        s.obstacleAvoidanceType = 4;
        return s;
    }
    int AddAgentAt(float x, float z, const CrowdAgentSettings& s)
    {
        int h = -1;
        EXPECT_TRUE(crowd->AddAgent(h, Vector3f(x, 0, z), s));
        return h;
    }
    // Two strips (rows 0-1 and 6-7) joined only by an off-mesh link at x = 4.5.
    void MakeLinkedStrips(PolyRef& link)
    {
        std::set<int> holes;
        for (int x = 0; x < 8; ++x)
            for (int z = 2; z < 6; ++z)
                holes.insert(x + z * 8);
        MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8, holes));
        link = mesh->addOffMeshLink(NavMeshTest::LinkParams(Vector3f(4.5f, 0, 1.5f), Vector3f(4.5f, 0, 6.5f), 1));
    }
    void Run(int frames, float dt = 0.1f)
    {
        for (int i = 0; i < frames; ++i)
            crowd->Update(dt);
    }
    std::unique_ptr<CrowdManager> crowd;
};

TEST_F(CrowdUpdateTest, AgentWalksToItsDestinationAndStopsOnIt)
{
    MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8));
    const int a = AddAgentAt(0.5f, 0.5f, Settings());
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(6.5f, 0, 4.5f)));
    Run(3);
    EXPECT_EQ(AgentStateWalking, crowd->Agent(a)->state);
    EXPECT_GT(crowd->Agent(a)->position.x, 0.5f);
    // The measured velocity is the distance moved in the frame.
    const Vector3f before = crowd->Agent(a)->position;
    crowd->Update(0.1f);
    const CrowdAgent* agent = crowd->Agent(a);
    EXPECT_NEAR(Magnitude(agent->position - before) / 0.1f, Magnitude(agent->actualVelocity), 1e-3f);
    EXPECT_LE(Magnitude(agent->velocity), 2.0f + 1e-3f);
    Run(100);
    agent = crowd->Agent(a);
    EXPECT_NEAR(6.5f, agent->position.x, 1e-4f);
    EXPECT_NEAR(4.5f, agent->position.z, 1e-4f);
    EXPECT_NEAR(0.0f, Magnitude(agent->velocity), 1e-4f);
    EXPECT_LT(agent->remainingDistance, 1e-3f);
}

TEST_F(CrowdUpdateTest, BrakingAgentDeceleratesAndStopsExactlyOnItsGoal)
{
    MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8));
    const int a = AddAgentAt(2.1f, 0.5f, Settings()); // radius 0.4, speed 2
    const Vector3f start(2.1f, 0, 0.5f), goal(2.7f, 0, 0.5f); // 1.5 radii away, in the same cell
    // One cell holds start and goal, so a path of a single polygon is enough. Setting it directly
    // skips the path queue, and the very first frame already brakes.
    const PolyRef cell = PolyAt(2.5f, 0.5f);
    crowd->SetAgentPath(a, start, goal, &cell, 1, false);
    crowd->SetAgentVelocity(a, Vector3f(2.0f, 0, 0));
    crowd->Update(0.1f);
    // v = 2 > speed x d / (2 radius) = 1.5: the desired speed drops by dt v^2 / (2 d).
    const CrowdAgent* agent = crowd->Agent(a);
    EXPECT_NEAR(2.0f - 0.1f * 4.0f / 1.2f, agent->desiredSpeed, 1e-4f);
    EXPECT_NEAR(2.0f - 0.1f * 4.0f / 1.2f, Magnitude(agent->velocity), 1e-4f);
    // The move of 0.2 is that of the old speed, 2 x 0.1; the new speed of 1.667 would end at
    // 2.267.
    EXPECT_NEAR(2.3f, agent->position.x, 1e-5f);
    Run(20);
    agent = crowd->Agent(a);
    // Compared without tolerance: the agent must end on the goal itself, not just close to it.
    EXPECT_EQ(goal.x, agent->position.x);
    EXPECT_EQ(goal.z, agent->position.z);
    EXPECT_EQ(0.0f, SqrMagnitude(agent->velocity));
}

TEST_F(CrowdUpdateTest, AgentWalksAroundAHole)
{
    // The middle column is cut out except for its top cell.
    std::set<int> holes;
    // The one way through is cell (4, 7), so the route climbs to z = 7 and comes back down.
    for (int z = 0; z < 7; ++z)
        holes.insert(4 + z * 8);
    MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8, holes));
    const int a = AddAgentAt(1.5f, 0.5f, Settings());
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(6.5f, 0, 0.5f)));
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        crowd->Update(0.1f);
        const Vector3f& p = crowd->Agent(a)->position;
        highest = std::max(highest, p.z);
        // Never inside the cut column below its open cell.
        EXPECT_FALSE(p.x > 4.05f && p.x < 4.95f && p.z < 6.95f) << i << ": " << p.x << ", " << p.z;
    }
    EXPECT_GT(highest, 7.0f);
    EXPECT_NEAR(6.5f, crowd->Agent(a)->position.x, 1e-3f);
    EXPECT_NEAR(0.5f, crowd->Agent(a)->position.z, 1e-3f);
}

TEST_F(CrowdUpdateTest, AgentsOnTheSamePointStepApartSideways)
{
    MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8));
    const int low = AddAgentAt(3.5f, 1.5f, Settings());
    const int high = AddAgentAt(3.5f, 1.5f, Settings());
    // At equal positions there is no direction to push along, so the pool index decides the side.
    // The checks below hold only if low has the lower one.
    ASSERT_LT(low, high);
    // Both get the same path at once, so both want to walk towards +z in the same frame.
    const Vector3f start(3.5f, 0, 1.5f), goal(3.5f, 0, 6.5f);
    const std::vector<PolyRef> path = FindPath(PolyAt(3.5f, 1.5f), PolyAt(3.5f, 6.5f), start, goal);
    ASSERT_FALSE(path.empty());
    for (int h : {low, high})
        crowd->SetAgentPath(h, start, goal, path.data(), static_cast<int>(path.size()), false);
    crowd->Update(0.1f);
    // The higher pool index steps to -x, the lower one to +x.
    EXPECT_LT(crowd->Agent(high)->position.x, 3.5f);
    EXPECT_GT(crowd->Agent(low)->position.x, 3.5f);
    Run(10);
    const Vector3f d = crowd->Agent(high)->position - crowd->Agent(low)->position;
    EXPECT_GT(std::sqrt(d.x * d.x + d.z * d.z), 0.5f);
}

TEST_F(CrowdUpdateTest, OnlyTheLessImportantAgentIsPushed)
{
    MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8));
    const int important = AddAgentAt(3.5f, 3.5f, Settings(50));
    // They stand 0.4 apart and so overlap by 0.4. One step of priority is enough to make the whole
    // push fall on the lower number.
    const int minor = AddAgentAt(3.9f, 3.5f, Settings(49));
    crowd->Update(0.1f);
    EXPECT_FLOAT_EQ(3.5f, crowd->Agent(important)->position.x);
    EXPECT_FLOAT_EQ(3.5f, crowd->Agent(important)->position.z);
    EXPECT_GT(crowd->Agent(minor)->position.x, 3.9f);
    // Equal priorities share the push.
    const int other = AddAgentAt(1.5f, 6.5f, Settings(50));
    const int peer = AddAgentAt(1.9f, 6.5f, Settings(50));
    crowd->Update(0.1f);
    EXPECT_LT(crowd->Agent(other)->position.x, 1.5f);
    EXPECT_GT(crowd->Agent(peer)->position.x, 1.9f);
}

TEST_F(CrowdUpdateTest, AgentWithoutAvoidanceIsNeitherPushedNorSeparated)
{
    MakeCrowd(8.0f, MakeGridTile(0, 0, 8.0f, 8));
    // Auto braking is the one flag set, so avoidance is off. The other agent overlaps this one,
    // yet its list stays empty and it does not move.
    const int plain = AddAgentAt(3.5f, 3.5f, Settings(50, kCrowdBehaviourAutoBraking));
    AddAgentAt(3.9f, 3.5f, Settings(50));
    crowd->Update(0.1f);
    EXPECT_EQ(0, crowd->Agent(plain)->neighbourCount);
    EXPECT_FLOAT_EQ(3.5f, crowd->Agent(plain)->position.x);
}

TEST_F(CrowdUpdateTest, CorridorIsRepairedAroundPolygonsTheFilterNoLongerAllows)
{
    // A strip of area 1 across the middle row, open (area 0) at its left end.
    TileBuilder builder(0, 0, 8.0f);
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
            builder.AddSquare(float(x), float(z), float(x + 1), float(z + 1), 0.0f, (z == 4 && x > 0) ? 1 : 0);
    MakeCrowd(8.0f, builder.Build());
    const int a = AddAgentAt(5.5f, 1.5f, Settings());
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(5.5f, 0, 7.5f)));
    // Long enough for the path to arrive, while the agent, at most 0.4 further on, is still well
    // short of the strip at z = 4.
    Run(2);
    const CrowdAgent* agent = crowd->Agent(a);
    bool crossesStrip = false;
    // The area number picks the flag bit: area 0 gives flag 1 and area 1 gives flag 2. A polygon
    // is usable when its flag is in walkableMask.
    for (int i = 0; i < agent->corridor.pathCount; ++i)
        crossesStrip |= mesh->polyFlags(agent->corridor.path[i]) == 2u;
    ASSERT_TRUE(crossesStrip);

    CrowdAgentSettings s = Settings();
    s.walkableMask = 1u; // area 0 only
    crowd->UpdateAgentParameters(a, s);
    // One frame has to be enough to repair the corridor: no polygon of area 1 may be left in it.
    // The detour through x = 0 to 1 is about 11 long, which the later 150 frames cover with room
    // to spare.
    crowd->Update(0.1f);
    agent = crowd->Agent(a);
    for (int i = 0; i < agent->corridor.pathCount; ++i)
        EXPECT_EQ(1u, mesh->polyFlags(agent->corridor.path[i])) << i;
    Run(150);
    agent = crowd->Agent(a);
    EXPECT_NEAR(5.5f, agent->position.x, 1e-3f);
    EXPECT_NEAR(7.5f, agent->position.z, 1e-3f);
}

TEST_F(CrowdUpdateTest, AgentStandingOnARemovedPolygonBecomesInvalidAndAsksAgain)
{
    TileBuilder builder(0, 0, 8.0f);
    for (int x = 0; x < 8; ++x)
        builder.AddSquare(float(x), 0.0f, float(x + 1), 1.0f, 0.0f, x == 0 ? 1 : 0);
    MakeCrowd(8.0f, builder.Build());
    const int a = AddAgentAt(0.5f, 0.5f, Settings());
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(7.5f, 0, 0.5f)));
    crowd->Update(0.1f);
    // Its own polygon becomes unusable and no usable one lies within reach of the query box.
    CrowdAgentSettings s = Settings();
    // The mesh has just flags 1 and 2, so a mask of bit 5 (32) matches none of its polygons,
    // wherever the agent looks for a new one.
    s.walkableMask = 1u << 5;
    crowd->UpdateAgentParameters(a, s);
    crowd->Update(0.1f);
    const CrowdAgent* agent = crowd->Agent(a);
    EXPECT_EQ(AgentStateInvalid, agent->state);
    EXPECT_EQ(0.0f, SqrMagnitude(agent->desiredVelocity));
    EXPECT_EQ(0, agent->cornerCount);
    // The destination outlives the invalid state, which is what lets the agent ask for a path
    // again.
    EXPECT_TRUE((agent->flags & FlagHasDestination) != 0);
}

TEST_F(CrowdUpdateTest, SecondAgentWaitsWhileTheLinkIsOccupied)
{
    PolyRef link = 0;
    MakeLinkedStrips(link);
    ASSERT_NE(0u, link);
    const int first = AddAgentAt(1.5f, 0.5f, Settings());
    const int second = AddAgentAt(1.5f, 1.5f, Settings());
    ASSERT_TRUE(crowd->SetDestination(first, Vector3f(4.5f, 0, 7.5f)));
    // The head start gives the first agent the lead to the link, so it is the second one that has
    // to wait.
    Run(6);
    ASSERT_TRUE(crowd->SetDestination(second, Vector3f(4.5f, 0, 7.5f)));
    bool sawWaiting = false, sawOnLink = false, waitedBefore = false;
    for (int i = 0; i < 200; ++i)
    {
        crowd->Update(0.1f);
        const CrowdAgent* a = crowd->Agent(first);
        const CrowdAgent* b = crowd->Agent(second);
        if (a->state == AgentStateOffMesh)
        {
            sawOnLink = true;
            EXPECT_TRUE(crowd->IsLinkOccupied(link));
            EXPECT_NE(AgentStateOffMesh, b->state);
        }
        // From its second frame of waiting on, the waiting agent does not want to move.
        if (b->state == AgentStateWaitingForLink && waitedBefore)
        {
            sawWaiting = true;
            EXPECT_EQ(0.0f, b->desiredSpeed);
        }
        // Set after the check, so it tells about the previous frame. In the first waiting frame
        // the desired speed may still be that of walking.
        waitedBefore = b->state == AgentStateWaitingForLink;
    }
    EXPECT_TRUE(sawOnLink);
    EXPECT_TRUE(sawWaiting);
    for (int h : {first, second})
    {
        EXPECT_GT(crowd->Agent(h)->position.z, 6.0f) << h;
        EXPECT_NE(AgentStateOffMesh, crowd->Agent(h)->state) << h;
    }
    EXPECT_FALSE(crowd->IsLinkOccupied(link));
}

TEST_F(CrowdUpdateTest, StoppedAgentKeepsItsPlaceOnALink)
{
    PolyRef link = 0;
    MakeLinkedStrips(link);
    ASSERT_NE(0u, link);
    const int a = AddAgentAt(4.5f, 0.5f, Settings());
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(4.5f, 0, 7.5f)));
    int frames = 0;
    // The limit of 50 frames, 5 s, ends the loop if the agent never reaches the link; the ASSERT
    // then reports it.
    while (crowd->Agent(a)->state != AgentStateOffMesh && frames++ < 50)
        crowd->Update(0.1f);
    ASSERT_EQ(AgentStateOffMesh, crowd->Agent(a)->state);
    crowd->SetAgentStopped(a, true);
    const Vector3f held = crowd->Agent(a)->position;
    Run(10);
    EXPECT_EQ(AgentStateOffMesh, crowd->Agent(a)->state);
    EXPECT_EQ(held.z, crowd->Agent(a)->position.z);
    crowd->SetAgentStopped(a, false);
    Run(60);
    EXPECT_NEAR(7.5f, crowd->Agent(a)->position.z, 1e-3f);
}

// Many agents crossing a wide field, as positions after some frames. The path
// queue serves about one agent every other frame, so every agent is on its way
// only after some 240 frames.
std::vector<Vector3f> RunField(int frames, int* jobCount)
{
    NavMeshParams params = NavMeshTest::DefaultParams(32.0f);
    dtNavMesh* mesh = dtNavMesh::Create();
    EXPECT_EQ(kNavStatusSuccess, mesh->init(params));
    NavMeshTest::TileBlob tile = MakeGridTile(0, 0, 32.0f, 16);
    PolyRef base = 0;
    EXPECT_EQ(kNavStatusSuccess, mesh->attachTile(tile.data(), tile.size(), 0, 0, &base));
    std::vector<Vector3f> out;
    {
        // The inner scope destroys the crowd before the mesh it was given.
        CrowdManager crowd;
        EXPECT_TRUE(crowd.Init(8));
        crowd.m_PathfindingIterationsPerFrame = 100000;
        EXPECT_TRUE(crowd.SetNavMesh(mesh, nullptr, 0.5f, 4096));
        CrowdAgentSettings s = {};
        s.radius = 0.3f;
        s.height = 2.0f;
        s.speed = 3.0f;
        s.acceleration = 8.0f;
        s.walkableMask = 0xFFFFFFFFu;
        s.behaviourFlags = 0x0F;
        s.obstacleAvoidanceType = 4;
        std::vector<int> handles;
        for (int i = 0; i < 120; ++i)
        {
            s.priority = static_cast<uint8_t>(40 + i % 3);
            int h = -1;
            // i / 12 is a whole-number division and gives ten rows of twelve. Goals mirror the
            // start through (15.5, 15.5), so agent 0 goes from (1, 1) to (30, 30) and the agents
            // have to cross in the middle.
            const float x = 1.0f + (i % 12) * 2.5f, z = 1.0f + (i / 12) * 3.0f;
            EXPECT_TRUE(crowd.AddAgent(h, Vector3f(x, 0, z), s));
            EXPECT_TRUE(crowd.SetDestination(h, Vector3f(31.0f - x, 0, 31.0f - z)));
            handles.push_back(h);
        }
        for (int f = 0; f < frames; ++f)
            crowd.Update(1.0f / 30.0f);
        *jobCount = crowd.LastUpdateJobCount();
        for (int h : handles)
            out.push_back(crowd.Agent(h)->position);
    }
    dtNavMesh::Destroy(mesh);
    return out;
}

TEST(CrowdJobs, JobsMoveTheCrowdExactlyAsOneSliceDoes)
{
    // The first run must have no scheduler; one left behind by another test would spoil the
    // comparison.
    ASSERT_EQ(nullptr, GetJobScheduler());
    int single = 0, several = 0;
    const std::vector<Vector3f> alone = RunField(260, &single);
    EXPECT_EQ(1, single);
    ASSERT_TRUE(CreateJobScheduler(3));
    const std::vector<Vector3f> jobs = RunField(260, &several);
    DestroyJobScheduler();
    // 120 agents hold two full groups of 50, hence two jobs.
    EXPECT_EQ(2, several);
    ASSERT_EQ(alone.size(), jobs.size());
    int moved = 0;
    for (size_t i = 0; i < alone.size(); ++i)
    {
        // Exact equality: a result that depended on how the agents were sliced would show up as a
        // difference.
        EXPECT_EQ(alone[i].x, jobs[i].x) << i;
        EXPECT_EQ(alone[i].z, jobs[i].z) << i;
        // The start positions repeat the formula in RunField and must change with it. Without this
        // count, two crowds that stood still would also be equal.
        moved += Magnitude(alone[i] - Vector3f(1.0f + (i % 12) * 2.5f, 0, 1.0f + (i / 12) * 3.0f)) > 1.0f;
    }
    EXPECT_GT(moved, 100);
}
}
