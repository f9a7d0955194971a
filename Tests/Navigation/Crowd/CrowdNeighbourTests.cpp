/*
 * Checks how crowd agents find what is near them. The hash grid and the sorted wall cache are
 * tried alone, then the neighbour lists that CrowdManager fills from the grid. The fixture runs
 * just the neighbour stages by hand, so agents stay where they were added. Those stages must run
 * in order: active lists, grid, then neighbours, because grid ids are positions in the active
 * lists.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Navigation/Crowd/AgentHashGrid.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace crowd_neighbour_tests
{
using NavMeshTest::MakeGridTile;

// maxIds must not exceed 64, the size of the local buffer. The ids keep the order in which the
// grid returned them, so callers can check that order.
std::vector<int> Query(const AgentHashGrid& grid, float minX, float minZ, float maxX, float maxZ, int maxIds = 64)
{
    uint16_t ids[64];
    const int n = grid.QueryItems(minX, minZ, maxX, maxZ, ids, maxIds);
    return std::vector<int>(ids, ids + n);
}

TEST(AgentHashGrid, ItemsAreFoundOncePerQueryNearestCellsFirst)
{
    AgentHashGrid grid;
    ASSERT_TRUE(grid.Init(100));
    grid.Clear(1.0f, 1.0f);
    grid.AddItem(1, 0.1f, 0.1f, 0.9f, 0.9f);  // one cell
    grid.AddItem(2, 0.5f, 0.5f, 2.5f, 0.9f);  // three cells along x
    grid.AddItem(3, -3.5f, -3.5f, -3.2f, -3.2f); // far corner
    // The count is of cell entries, not of ids: 1 + 3 + 1 = 5. Item 2 spans x 0.5 to 2.5, which is
    // cells 0, 1 and 2.
    EXPECT_EQ(5, grid.ItemCount());

    // Inside one cell: that cell's items only.
    std::vector<int> one = Query(grid, 0.2f, 0.2f, 0.4f, 0.4f);
    std::sort(one.begin(), one.end());
    EXPECT_EQ((std::vector<int>{1, 2}), one);
    EXPECT_EQ((std::vector<int>{2}), Query(grid, 2.2f, 0.2f, 2.4f, 0.4f));

    // A wide box reports each id once, the centre's first, the far corner last.
    const std::vector<int> wide = Query(grid, -4.0f, -4.0f, 4.0f, 4.0f);
    ASSERT_EQ(3u, wide.size());
    // Item 3 sits in cell (-4, -4), the farthest used cell from the box centre at the origin.
    EXPECT_EQ(3, wide.back());
    // The id cap keeps the nearest.
    const std::vector<int> capped = Query(grid, -4.0f, -4.0f, 4.0f, 4.0f, 2);
    EXPECT_EQ(2u, capped.size());
    EXPECT_EQ(capped.end(), std::find(capped.begin(), capped.end(), 3));
    // Outside the used cells: nothing.
    EXPECT_TRUE(Query(grid, 10.0f, 10.0f, 12.0f, 12.0f).empty());
}

TEST(AgentHashGrid, FullPoolStopsInsertionWithoutHarm)
{
    AgentHashGrid grid;
    ASSERT_TRUE(grid.Init(3));
    grid.Clear(1.0f, 1.0f);
    grid.AddItem(7, 0.5f, 0.5f, 4.5f, 0.5f); // five cells, room for three
    EXPECT_EQ(3, grid.ItemCount());
    // The item stays findable in cell 0, which got an entry before the pool ran out, and not in
    // cell 4, which came too late.
    EXPECT_EQ((std::vector<int>{7}), Query(grid, 0.2f, 0.2f, 0.4f, 0.4f));
    EXPECT_TRUE(Query(grid, 4.2f, 0.2f, 4.4f, 0.4f).empty());
    grid.AddItem(8, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(3, grid.ItemCount());
}

TEST(WallSegmentCache, KeepsTheEightNearestInOrder)
{
    WallSegmentCache cache;
    cache.Reset();
    EXPECT_EQ(0, cache.segmentCount);
    EXPECT_GT(cache.centre.x, 1e30f);
    const float order[] = {5.0f, 1.0f, 9.0f, 3.0f, 7.0f, 2.0f, 8.0f, 6.0f};
    // Distances arrive unsorted, and each is also stored as the segment's x, so the checks below
    // can tell whether the end points moved together with their distance.
    for (float d : order)
        cache.AddSegment(d, Vector3f(d, 0, 0), Vector3f(d, 0, 1));
    ASSERT_EQ(8, cache.segmentCount);
    cache.AddSegment(10.0f, Vector3f(), Vector3f()); // farther than all: dropped
    cache.AddSegment(0.5f, Vector3f(0.5f, 0, 0), Vector3f()); // pushes out 9
    ASSERT_EQ(8, cache.segmentCount);
    const float expected[] = {0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i], cache.segments[i].squaredDistance) << i;
        EXPECT_FLOAT_EQ(expected[i], cache.segments[i].p.x) << i;
    }
}

class CrowdNeighbourTest : public NavMeshTest::NavMeshFixture
{
protected:
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        MakeMesh(NavMeshTest::DefaultParams(8.0f));
        // 8 x 8 unit cells with the cell (6, 6) cut out.
        ASSERT_NE(0u, Add(MakeGridTile(0, 0, 8.0f, 8, {6 + 6 * 8})));
        crowd.reset(new CrowdManager());
        ASSERT_TRUE(crowd->Init(4));
        ASSERT_TRUE(crowd->SetNavMesh(mesh, nullptr, 0.5f, 4096));
    }
    void TearDown() override
    {
        crowd.reset();
        NavMeshFixture::TearDown();
    }
    int AddAgentAt(float x, float z, uint8_t priority = 50)
    {
        CrowdAgentSettings s = {};
        s.radius = 0.5f;
        s.height = 2.0f;
        s.speed = 1.0f;
        s.acceleration = 8.0f;
        s.walkableMask = 0xFFFFFFFFu;
        s.priority = priority;
        // An agent without the avoidance flag collects no neighbours, so the agents here need it.
        s.behaviourFlags = kCrowdBehaviourAvoidance;
        int h = -1;
        EXPECT_TRUE(crowd->AddAgent(h, Vector3f(x, 0, z), s));
        return h;
    }
    // Turns grid ids into values a test can compare: ids below the active agent count become agent
    // handles, and the rest, which are obstacles, become negative. With 2 active agents, id 2
    // gives -1 - 2 = -3.
    std::vector<int> NeighbourAgents(int handle)
    {
        std::vector<int> out;
        const CrowdAgent* a = crowd->Agent(handle);
        for (int i = 0; a && i < a->neighbourCount; ++i)
            out.push_back(a->neighbours[i].gridId < crowd->ActiveAgentCount() ? crowd->ActiveAgent(a->neighbours[i].gridId)
                                                                               : -1 - a->neighbours[i].gridId);
        return out;
    }
    void Step()
    {
        crowd->RebuildActiveLists();
        crowd->UpdateProximityGrid();
        for (int i = 0; i < crowd->ActiveAgentCount(); ++i)
            crowd->CollectNeighbours(crowd->ActiveAgent(i));
    }
    std::unique_ptr<CrowdManager> crowd;
};

TEST_F(CrowdNeighbourTest, EmptyCrowdUsesUnitCells)
{
    ASSERT_NE(nullptr, crowd->ProximityGrid());
    Step();
    EXPECT_FLOAT_EQ(1.0f, crowd->ProximityGrid()->InvCellSizeX());
    EXPECT_FLOAT_EQ(1.0f, crowd->ProximityGrid()->InvCellSizeZ());
    EXPECT_EQ(0, crowd->ProximityGrid()->ItemCount());
    // The grid follows pool growth.
    for (int i = 0; i < 5; ++i)
        AddAgentAt(0.5f + i, 0.5f);
    // Five agents are more than the 4 given to Init, so the pool has to grow, and the grid is
    // expected to have room for 96 entries.
    EXPECT_EQ((8 + 4) * 8, crowd->ProximityGrid()->PoolSize());
}

TEST_F(CrowdNeighbourTest, FastAgentCoversMoreCellsAlongItsMotion)
{
    const int fast = AddAgentAt(1.5f, 1.3f);
    AddAgentAt(5.5f, 5.5f);
    // At speed 3 the box reaches 6 further along x, which is two seconds of motion; z has no speed
    // and keeps its width of 1.
    crowd->SetAgentVelocity(fast, Vector3f(3.0f, 0, 0));
    Step();
    // Cells are the mean swept size: x (1 + 6 + 1) / 2, z (1 + 1) / 2.
    EXPECT_FLOAT_EQ(0.25f, crowd->ProximityGrid()->InvCellSizeX());
    EXPECT_FLOAT_EQ(1.0f, crowd->ProximityGrid()->InvCellSizeZ());
    // The fast agent sweeps x 1..8 (three cells) by z 0.8..1.8 (two); the other one 1 x 2 cells.
    EXPECT_EQ(3 * 2 + 1 * 2, crowd->ProximityGrid()->ItemCount());
}

TEST_F(CrowdNeighbourTest, LessImportantAgentsAreNotListed)
{
    const int important = AddAgentAt(2.5f, 2.5f, 90);
    const int minor = AddAgentAt(3.5f, 2.5f, 10);
    Step();
    // A higher number is more important, and the relation is one-sided: 90 ignores 10, while 10
    // still lists 90.
    EXPECT_TRUE(NeighbourAgents(important).empty());
    EXPECT_EQ((std::vector<int>{important}), NeighbourAgents(minor));
}

TEST_F(CrowdNeighbourTest, AgentsBehindAreIgnoredOnlyWhileMoving)
{
    const int walker = AddAgentAt(4.5f, 4.5f);
    const int behind = AddAgentAt(2.0f, 4.5f);
    const int ahead = AddAgentAt(6.0f, 4.5f);
    Step();
    std::vector<int> all = NeighbourAgents(walker);
    std::sort(all.begin(), all.end());
    EXPECT_EQ((std::vector<int>{behind, ahead}), all);

    crowd->SetAgentVelocity(walker, Vector3f());
    // Desired velocity comes from steering; here it is set through a path-less agent's record.
    const_cast<CrowdAgent*>(crowd->Agent(walker))->desiredVelocity = Vector3f(1.0f, 0, 0);
    // The lists change only when the stages run again. Velocity is zero, so the desired velocity
    // towards +x alone decides that the agent at x = 2 is behind.
    Step();
    EXPECT_EQ((std::vector<int>{ahead}), NeighbourAgents(walker));
}

TEST_F(CrowdNeighbourTest, ObstaclesJoinByTimeToContact)
{
    const int agent = AddAgentAt(1.5f, 1.5f);
    const int other = AddAgentAt(3.5f, 1.5f);
    int obstacle = -1;
    ASSERT_TRUE(crowd->AddObstacle(obstacle));
    crowd->SetObstacleCapsule(obstacle, Vector3f(0.25f, 1.0f, 0.25f), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, 0, 1));
    crowd->SetObstacleMotion(obstacle, Vector3f(1.5f, 0.5f, 2.5f), Vector3f());
    int high = -1;
    ASSERT_TRUE(crowd->AddObstacle(high));
    crowd->SetObstacleCapsule(high, Vector3f(0.25f, 0.5f, 0.25f), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, 0, 1));
    // In plan this one is just 0.5 away, nearer than the other obstacle, so height alone keeps it
    // out of the list.
    crowd->SetObstacleMotion(high, Vector3f(1.5f, 5.0f, 1.0f), Vector3f()); // above the agent's height
    Step();
    const CrowdAgent* a = crowd->Agent(agent);
    ASSERT_EQ(2, a->neighbourCount);
    // Obstacle ids follow the agent ids, so the first obstacle has the id 2, the active agent
    // count. Its centre is 1 away and the other agent's 2.
    EXPECT_EQ(crowd->ActiveAgentCount(), a->neighbours[0].gridId); // the obstacle is closer
    EXPECT_EQ(other, crowd->ActiveAgent(a->neighbours[1].gridId));
    EXPECT_LE(a->neighbours[0].timeToContact, a->neighbours[1].timeToContact);
}

TEST_F(CrowdNeighbourTest, WallCacheKeepsNearbyWallsOnly)
{
    WallSegmentCache cache;
    cache.Reset();
    const Vector3f pos(6.5f, 0, 5.5f); // just below the cut cell
    cache.Update(PolyAt(6.5f, 5.5f), pos, 0.75f, query, filter);
    EXPECT_FLOAT_EQ(6.5f, cache.centre.x);
    // The squared range is 0.5625. The hole's side walls begin at its corners (6, 6) and (7, 6),
    // 0.5 squared away, so more than one segment can qualify.
    ASSERT_GE(cache.segmentCount, 1);
    EXPECT_NEAR(0.25f, cache.segments[0].squaredDistance, 1e-4f); // the hole's edge at z = 6
    for (int i = 0; i < cache.segmentCount; ++i)
    {
        EXPECT_LE(cache.segments[i].squaredDistance, 0.75f * 0.75f);
        if (i > 0)
        {
            EXPECT_LE(cache.segments[i - 1].squaredDistance, cache.segments[i].squaredDistance);
        }
    }
    // A polygon reference of 0 names no polygon, so the update empties the cache instead of
    // keeping the old walls.
    cache.Update(0, pos, 1.0f, query, filter);
    EXPECT_EQ(0, cache.segmentCount);
}
}
