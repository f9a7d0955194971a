/*
 * Drives a CrowdManager over a small three-tile nav mesh and checks its agents, path requests,
 * filters, links and obstacles through the public interface. The fixture builds the mesh, then a
 * crowd of capacity 4 bound to it. A typical test adds agents, sets a destination, which only
 * queues a request, and calls UpdatePathRequests until the search ends and the agent's corridor
 * holds the result. Refused calls are checked by counting captured console messages and confirming
 * that state did not move. A second fixture lengthens the mesh and refuses one reallocation, to
 * see how a corridor fails and recovers.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace crowd_manager_tests
{
using NavMeshTest::MakeGridTile;
using NavMeshTest::TileBuilder;

// Two tiles of 4 x 4 unit cells (x 0..8, z 0..4) of area 0, and a third
// (x 8..12) whose cells are area 3.
class CrowdTest : public NavMeshTest::NavMeshFixture
{
protected:
    // The base fixture has to run first because it supplies the mesh that Add and SetNavMesh use.
    // The tiles go in before the crowd exists, so every test starts with a complete mesh and an
    // empty crowd.
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        ASSERT_NE(0u, Add(MakeGridTile(0, 0, 4.0f, 4)));
        ASSERT_NE(0u, Add(MakeGridTile(1, 0, 4.0f, 4)));
        TileBuilder area3(2, 0, 4.0f);
        // Each square is one unit wide, so x = 0 gives 8..9 and x = 3 gives 11..12. The last
        // argument makes the cells area 3, which a walkable mask of 0x1 excludes and 0x9 admits.
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                area3.AddSquare(8.0f + x, static_cast<float>(z), 9.0f + x, z + 1.0f, 0.0f, 3);
        ASSERT_NE(0u, Add(area3.Build()));
        crowd.reset(new CrowdManager());
        // Growth tests depend on this 4: a fifth agent or obstacle is the first that does not fit.
        ASSERT_TRUE(crowd->Init(4));
        ASSERT_TRUE(crowd->SetNavMesh(mesh, nullptr, 0.5f, 4096));
    }

    // The crowd was bound to the fixture's mesh, so it is destroyed before the base fixture tears
    // down.
    void TearDown() override
    {
        crowd.reset();
        NavMeshFixture::TearDown();
    }

    // The default mask has all 32 bits set and so admits every area. Tests that need an area to be
    // off limits pass a narrower one. Other tests compare against the literals here, such as speed
    // 3.5 and priority 49, so changing one means changing those expectations too.
    static CrowdAgentSettings Settings(uint32_t walkableMask = 0xFFFFFFFFu)
    {
        CrowdAgentSettings s;
        s.radius = 0.4f;
        s.height = 2.0f;
        s.acceleration = 8.0f;
        s.speed = 3.5f;
        s.stoppingDistance = 0.1f;
        s.walkableMask = walkableMask;
        s.priority = 49;
        s.behaviourFlags = kCrowdBehaviourAvoidance | kCrowdBehaviourAutoRepath;
        s.obstacleAvoidanceType = 4;
        return s;
    }

    int AddAgentAt(float x, float z, uint32_t walkableMask = 0xFFFFFFFFu)
    {
        // The handle starts at -2 because a refused AddAgent writes -1. A result of -2 would
        // therefore mean that the handle was not written at all.
        int handle = -2;
        // ASSERT_TRUE cannot be used here, since it returns without a value and this function
        // returns an int. A refusal is recorded as a failure and the test carries on with the
        // handle it got.
        EXPECT_TRUE(crowd->AddAgent(handle, Vector3f(x, 0.0f, z), Settings(walkableMask)));
        return handle;
    }

    // Runs the request queue until the agent's request ends; the updates it took.
    int RunRequests(int handle, int maxUpdates = 20)
    {
        // At least one update runs, even when nothing is pending, so a finished request gives 1 or
        // more and running out of updates gives -1. That is why callers test for a result greater
        // than 0. The result says only that the request ended, not that a path was found; callers
        // check the corridor for that.
        for (int i = 1; i <= maxUpdates; ++i)
        {
            crowd->UpdatePathRequests();
            if (!crowd->AgentPathPending(handle))
                return i;
        }
        return -1;
    }

    // Returns the crowd's own record, not a copy, so a reference kept by a test shows later
    // changes to the agent. Adding agents can grow the pool, so tests that keep a reference take
    // it after their last AddAgentAt.
    const CrowdAgent& A(int handle)
    {
        const CrowdAgent* agent = crowd->Agent(handle);
        EXPECT_NE(nullptr, agent);
        // Stands in for a missing agent, so that the failed expectation above is reported without
        // a null pointer being dereferenced.
        static CrowdAgent empty;
        return agent ? *agent : empty;
    }

    std::unique_ptr<CrowdManager> crowd;
};

TEST_F(CrowdTest, FifthAgentDoublesThePoolAndKeepsEarlierHandles)
{
    std::vector<int> handles;
    // The agents stand at x = 0.5, 1.5, 2.5 and 3.5, each in its own cell of the first tile, so a
    // mix-up of records while growing would show in the positions.
    for (int i = 0; i < 4; ++i)
        handles.push_back(AddAgentAt(0.5f + i, 0.5f));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), handles);
    EXPECT_EQ(4, crowd->AgentCapacity());

    const int fifth = AddAgentAt(5.5f, 2.5f);
    EXPECT_EQ(4, fifth);
    EXPECT_EQ(8, crowd->AgentCapacity());
    EXPECT_EQ(4, crowd->ObstacleCapacity()); // agents grow alone
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(0.5f + i, A(handles[i]).position.x);
        EXPECT_EQ(FlagActive, A(handles[i]).flags);
        // A non-zero first polygon shows that the corridor, and not just the plain fields, came
        // through the growth.
        EXPECT_NE(0u, A(handles[i]).corridor.FirstPoly());
    }
    // The new slots 5..7 are free and handed out in order.
    EXPECT_EQ(5, AddAgentAt(6.5f, 2.5f));
    EXPECT_EQ(6, AddAgentAt(7.5f, 2.5f));
}

TEST_F(CrowdTest, RemovedSlotsAreReusedLastRemovedFirst)
{
    for (int i = 0; i < 4; ++i)
        AddAgentAt(0.5f + i, 0.5f);
    // RemoveAgent takes the handle by reference and overwrites it with -1, so these must be
    // variables and not literals.
    int h2 = 2, h0 = 0;
    crowd->RemoveAgent(h2);
    crowd->RemoveAgent(h0);
    EXPECT_EQ(-1, h2);
    EXPECT_EQ(-1, h0);
    EXPECT_EQ(nullptr, crowd->Agent(0));
    EXPECT_EQ(nullptr, crowd->Agent(2));
    // The free list works as a stack: 2 was freed first and 0 last, so 0 comes back first. With 1
    // and 3 still in use the pool is then full again, and the next agent gets index 4 by growing
    // it.
    EXPECT_EQ(0, AddAgentAt(1.5f, 3.5f));
    EXPECT_EQ(2, AddAgentAt(2.5f, 3.5f));
    EXPECT_EQ(4, crowd->AgentCapacity());
    EXPECT_EQ(4, AddAgentAt(3.5f, 3.5f));
    // Slot 2 had z = 0.5 before its removal; 3.5 shows that the new agent's position replaced it.
    EXPECT_FLOAT_EQ(3.5f, A(2).position.z);
}

TEST_F(CrowdTest, NewAgentKeepsItsParametersAndFilterAndStartsUnplacedOnTheSurface)
{
    int handle = -2;
    // 0x9 has bits 0 and 3 set, so the agent may walk on areas 0 and 3. The start height of 0.4
    // lies within the vertical search extent of 0.75, so the agent is still placed, at height 0.
    CrowdAgentSettings s = Settings(0x9u);
    ASSERT_TRUE(crowd->AddAgent(handle, Vector3f(2.5f, 0.4f, 1.5f), s));
    const CrowdAgent& agent = A(handle);
    EXPECT_FLOAT_EQ(0.4f, agent.params.radius);
    EXPECT_FLOAT_EQ(3.5f, agent.params.speed);
    EXPECT_EQ(49, agent.params.priority);
    EXPECT_EQ(4, agent.params.obstacleAvoidanceType);
    EXPECT_EQ(0x9u, agent.params.walkableMask);
    ASSERT_NE(nullptr, crowd->AgentFilter(handle));
    EXPECT_EQ(0x9u, crowd->AgentFilter(handle)->areaMask);
    EXPECT_FLOAT_EQ(1.0f, crowd->AgentFilter(handle)->areaCost[7]);
    EXPECT_EQ(0xFFFFFFFFu, crowd->DefaultFilter().areaMask); // the default filter is not touched

    EXPECT_FLOAT_EQ(0.0f, agent.position.y); // snapped onto the surface
    EXPECT_FLOAT_EQ(2.5f, agent.destination.x);
    EXPECT_EQ(AgentStateInvalid, agent.state);
    EXPECT_EQ(FlagActive, agent.flags);
    EXPECT_EQ(RequestNone, agent.requestState);
    EXPECT_FLOAT_EQ(-1.0f, agent.remainingDistance);
    EXPECT_EQ(1, agent.corridor.pathCount);
    EXPECT_EQ(PolyAt(2.5f, 1.5f), agent.corridor.FirstPoly());
    EXPECT_FALSE(crowd->AgentHasPath(handle));
}

TEST_F(CrowdTest, AgentsThatCannotBePlacedAreRefused)
{
    // The second position is 3 units from the mesh edge at z = 0. The third lies on area 3, which
    // mask 0x1 excludes, and the nearest area 0 cell ends at x = 8, 2.5 units away, while the
    // search reaches only 1 unit along x.
    struct Case
    {
        const char* name;
        Vector3f position;
        uint32_t mask;
    } cases[] = {
        {"far from the mesh", Vector3f(40.0f, 0.0f, 40.0f), 0xFFFFFFFFu},
        {"beside the mesh, beyond the search box", Vector3f(1.5f, 0.0f, -3.0f), 0xFFFFFFFFu},
        {"only excluded areas near", Vector3f(10.5f, 0.0f, 1.5f), 0x1u},
    };
    for (const Case& c : cases)
    {
        // Starting from 7 shows that a refusal overwrites the caller's handle with -1 and does not
        // leave an old value that looks usable.
        int handle = 7;
        EXPECT_FALSE(crowd->AddAgent(handle, c.position, Settings(c.mask))) << c.name;
        EXPECT_EQ(-1, handle) << c.name;
    }
    EXPECT_EQ(4, crowd->AgentCapacity());
    EXPECT_EQ(0, AddAgentAt(0.5f, 0.5f)); // no slot was used up
}

TEST_F(CrowdTest, CrowdWithoutAMeshRefusesAgents)
{
    CrowdManager unbound;
    // Init alone gives the crowd its pools. Without SetNavMesh there is no surface to place an
    // agent on, so AddAgent has to fail.
    ASSERT_TRUE(unbound.Init(2));
    int handle = 3;
    EXPECT_FALSE(unbound.AddAgent(handle, Vector3f(0.5f, 0.0f, 0.5f), Settings()));
    EXPECT_EQ(-1, handle);
    EXPECT_EQ(nullptr, unbound.Agent(0));
}

TEST_F(CrowdTest, BadParametersAreReportedAndChangeNothing)
{
    CapturedConsole console;
    int handle = 5;
    CrowdAgentSettings negative = Settings();
    negative.radius = -1.0f;
    EXPECT_FALSE(crowd->AddAgent(handle, Vector3f(0.5f, 0.0f, 0.5f), negative));
    EXPECT_EQ(-1, handle);
    EXPECT_FALSE(crowd->AddAgent(handle, Vector3f(NAN, 0.0f, 0.5f), Settings()));
    // The negative radius and the NaN position are both reported by a message with this beginning,
    // hence a count of 2.
    EXPECT_EQ(2, console.Count("CrowdManager::AddAgent: the position must be finite"));

    const int agent = AddAgentAt(0.5f, 0.5f);
    // The mask is valid and differs from the agent's, while the speed is not a number. The checks
    // below then show that one bad value rejects the whole set: neither speed nor filter mask
    // changes.
    CrowdAgentSettings slow = Settings(0x1u);
    slow.speed = NAN;
    crowd->UpdateAgentParameters(agent, slow);
    EXPECT_EQ(1, console.Count("CrowdManager::UpdateAgentParameters: radius, height, speed"));
    EXPECT_FLOAT_EQ(3.5f, A(agent).params.speed);
    EXPECT_EQ(0xFFFFFFFFu, crowd->AgentFilter(agent)->areaMask);

    // A non-finite point is refused before anything is stored, so FlagHasDestination stays clear.
    // A finite point that is merely off the mesh does set that flag, as
    // DestinationOffTheMeshFailsAndKeepsTheState shows.
    EXPECT_FALSE(crowd->SetDestination(agent, Vector3f(INFINITY, 0.0f, 0.0f)));
    EXPECT_EQ(1, console.Count("CrowdManager::SetDestination: the destination must be finite"));
    EXPECT_EQ(0, A(agent).flags & FlagHasDestination);

    // 32 and -1 are the nearest values outside the range on either side. The third call has a
    // valid area but a NaN cost, and must leave the cost at its initial 1.
    crowd->SetAgentAreaCost(agent, 32, 2.0f);
    crowd->SetAreaCost(-1, 2.0f);
    crowd->SetAgentAreaCost(agent, 3, NAN);
    EXPECT_EQ(1, console.Count("CrowdManager::SetAgentAreaCost: area 32 is outside 0..31"));
    EXPECT_EQ(1, console.Count("CrowdManager::SetAreaCost: area -1 is outside 0..31"));
    EXPECT_EQ(1, console.Count("CrowdManager::SetAgentAreaCost: the cost of area 3 is not a finite number"));
    EXPECT_FLOAT_EQ(1.0f, crowd->AgentFilter(agent)->areaCost[3]);

    // A null list is an error here because the count is 3. A count of 0 is a legal call that
    // clears the path.
    crowd->SetAgentPath(agent, Vector3f(), Vector3f(), nullptr, 3, false);
    EXPECT_EQ(1, console.Count("CrowdManager::SetAgentPath: a path of 3 polygons needs a polygon list"));

    EXPECT_EQ(nullptr, crowd->AvoidanceParams(5));
    // The source parameters come from the valid index 0, so only the target index -1 is at fault.
    // With the read of index 5 above, that makes the two messages counted next.
    crowd->SetAvoidanceParams(-1, *crowd->AvoidanceParams(0));
    EXPECT_EQ(2, console.Count("is outside 0..4"));

    CrowdManager other;
    EXPECT_FALSE(other.Init(-3));
    EXPECT_EQ(1, console.Count("CrowdManager::Init: agent capacity -3 is negative"));
}

// Every agent operation with a handle that names no agent logs one error and does nothing.
TEST_F(CrowdTest, InvalidAgentHandlesAreReportedNeverFollowed)
{
    int removed = AddAgentAt(0.5f, 0.5f);
    const int removedIndex = removed;
    crowd->RemoveAgent(removed);
    const int live = AddAgentAt(1.5f, 0.5f);
    ASSERT_EQ(removedIndex, live); // the live agent took the slot: use other bad handles
    // The values cover different ways to be wrong: negative, equal to the capacity of 4, far
    // beyond it, and 3, which is inside the pool but names a slot with no agent.
    const int handles[] = {-1, 4, 1000, -77, 3};
    const PolyRef poly = PolyAt(0.5f, 0.5f);
    Vector3f out;
    for (int h : handles)
    {
        // A new capture for each handle restarts the count, so the 20 below belongs to this handle
        // alone.
        CapturedConsole console;
        int copy = h;
        crowd->RemoveAgent(copy);
        EXPECT_EQ(-1, copy);
        crowd->UpdateAgentParameters(h, Settings());
        EXPECT_FALSE(crowd->SetDestination(h, Vector3f(1.5f, 0.0f, 1.5f)));
        crowd->ResetAgentPath(h);
        crowd->SetAgentPath(h, Vector3f(), Vector3f(), &poly, 1, false);
        crowd->SyncAgentPosition(h, Vector3f());
        crowd->MoveAgentCorridor(h, Vector3f());
        crowd->SetAgentVelocity(h, Vector3f());
        crowd->SetAgentStopped(h, true);
        crowd->CompleteOffMeshLink(h, true);
        EXPECT_EQ(nullptr, crowd->AgentLinkTraversal(h));
        crowd->SetAgentLink(h, poly);
        EXPECT_FALSE(crowd->AgentDestination(h, out));
        EXPECT_FALSE(crowd->AgentSteeringTarget(h, out));
        EXPECT_FALSE(crowd->AgentHasPath(h));
        EXPECT_FALSE(crowd->AgentPathPending(h));
        EXPECT_FALSE(crowd->AgentPathStale(h));
        EXPECT_EQ(nullptr, crowd->AgentFilter(h));
        crowd->SetAgentAreaCost(h, 1, 3.0f);
        const float costs[2] = {2.0f, 2.0f};
        crowd->SetAgentAreaCosts(h, costs, 2);
        // One message for each of the 20 agent calls above, queries included. Adding a call to
        // this loop means raising the number.
        EXPECT_EQ(20, console.Count("is not the handle of an agent in the crowd")) << h;
    }
    EXPECT_EQ(FlagActive, A(live).flags);
    EXPECT_EQ(1, crowd->AgentCapacity() >= 4 ? 1 : 0);
    EXPECT_EQ(0, crowd->RequestQueueCount());
}

TEST_F(CrowdTest, DestinationQueuesAMoveRequest)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0.3f, 2.5f)));
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(AgentStateWalking, a.state);
    EXPECT_EQ(RequestQueued, a.requestState);
    // The flags are compared as a whole, so a stray extra bit fails the test as surely as a
    // missing one.
    EXPECT_EQ(FlagActive | FlagRequestPending | FlagHasDestination, a.flags);
    EXPECT_EQ(PolyAt(6.5f, 2.5f), a.requestRef);
    // The agent's record keeps the point exactly as requested, height 0.3 included.
    // AgentDestination instead reports the point found on the mesh, at height 0.
    EXPECT_FLOAT_EQ(0.3f, a.destination.y);
    Vector3f reported;
    ASSERT_TRUE(crowd->AgentDestination(agent, reported));
    EXPECT_FLOAT_EQ(6.5f, reported.x);
    EXPECT_FLOAT_EQ(0.0f, reported.y); // the nearest mesh point
    EXPECT_EQ(1, crowd->RequestQueueCount());
    EXPECT_EQ(agent, crowd->RequestQueueEntry(0));
    EXPECT_TRUE(crowd->AgentPathPending(agent));
}

TEST_F(CrowdTest, DestinationOffTheMeshFailsAndKeepsTheState)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    EXPECT_FALSE(crowd->SetDestination(agent, Vector3f(50.0f, 0.0f, 50.0f)));
    EXPECT_EQ(AgentStateInvalid, A(agent).state);
    EXPECT_EQ(0u, A(agent).requestRef);
    // FlagHasDestination is set although the call returned false, so the flag alone does not mean
    // that a request is under way. The zero requestRef and the empty queue show that none is.
    EXPECT_EQ(FlagActive | FlagHasDestination, A(agent).flags);
    EXPECT_EQ(0, crowd->RequestQueueCount());
}

TEST_F(CrowdTest, QueuedRequestTakesTheLatestPolygonButReportsTheFirstPoint)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(3.5f, 0.0f, 3.5f)));
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0.0f, 0.5f)));
    // The second call reuses the entry already waiting, so an agent does not take up two places in
    // the queue.
    EXPECT_EQ(1, crowd->RequestQueueCount());
    EXPECT_EQ(PolyAt(6.5f, 0.5f), A(agent).requestRef);
    Vector3f reported;
    ASSERT_TRUE(crowd->AgentDestination(agent, reported));
    // Until the search has ended, AgentDestination still returns the point of the first call,
    // although requestRef already names the polygon of the second. Afterwards the answer comes
    // from the corridor and becomes 6.5.
    EXPECT_FLOAT_EQ(3.5f, reported.x);
    EXPECT_FLOAT_EQ(3.5f, reported.z);

    ASSERT_GT(RunRequests(agent), 0);
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(RequestNone, a.requestState);
    EXPECT_EQ(0, a.flags & FlagRequestPending);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), a.corridor.FirstPoly());
    EXPECT_EQ(PolyAt(6.5f, 0.5f), a.corridor.LastPoly());
    EXPECT_FLOAT_EQ(6.5f, a.corridor.target.x);
    EXPECT_TRUE(a.corridor.IsValid());
    EXPECT_FALSE(a.corridor.IsPartial());
    EXPECT_FALSE(a.corridor.IsStale());
    EXPECT_TRUE(crowd->AgentHasPath(agent));
    ASSERT_TRUE(crowd->AgentDestination(agent, reported));
    EXPECT_FLOAT_EQ(6.5f, reported.x); // now the corridor's target
    EXPECT_EQ(0, crowd->RequestQueueCount());
    // CurrentRequestHandle is 0 when no search is running.
    EXPECT_EQ(0, crowd->CurrentRequestHandle());
}

TEST_F(CrowdTest, DestinationInTheCorridorsLastPolygonOnlyMovesTheTarget)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(5.2f, 0.0f, 1.2f)));
    ASSERT_GT(RunRequests(agent), 0);
    const int count = A(agent).corridor.pathCount;
    // Both (5.2, 1.2) and (5.8, 1.7) lie in the cell x 5..6, z 1..2. The corridor already ends
    // there, so its target can move without a search and its polygon count stays the same.
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(5.8f, 0.0f, 1.7f)));
    EXPECT_EQ(0, crowd->RequestQueueCount());
    EXPECT_FALSE(crowd->AgentPathPending(agent));
    EXPECT_FLOAT_EQ(5.8f, A(agent).corridor.target.x);
    EXPECT_FLOAT_EQ(1.7f, A(agent).corridor.target.z);
    EXPECT_EQ(count, A(agent).corridor.pathCount);

    // A stale corridor needs a new search even for the same polygon.
    crowd->SetAgentAreaCost(agent, 0, 2.0f);
    // The path runs over area 0, whose cost has just gone from 1 to 2, so the polygon list may no
    // longer be the cheapest and the shortcut used above must not apply.
    ASSERT_TRUE(crowd->AgentPathStale(agent));
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(5.5f, 0.0f, 1.5f)));
    EXPECT_EQ(1, crowd->RequestQueueCount());
}

TEST_F(CrowdTest, LaterAgentsWaitBehindTheRunningSearch)
{
    const int a = AddAgentAt(0.5f, 0.5f);
    const int b = AddAgentAt(0.5f, 3.5f);
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(7.5f, 0.0f, 3.5f)));
    ASSERT_TRUE(crowd->SetDestination(b, Vector3f(7.5f, 0.0f, 0.5f)));
    // A single update starts the first search but does not finish it. The second agent stays
    // queued meanwhile, since the crowd runs one search at a time, and the searching agent still
    // counts in the queue.
    crowd->UpdatePathRequests();
    EXPECT_EQ(RequestSearching, A(a).requestState);
    EXPECT_NE(0, crowd->CurrentRequestHandle());
    EXPECT_EQ(RequestQueued, A(b).requestState);
    EXPECT_TRUE(crowd->AgentPathPending(b));
    EXPECT_EQ(2, crowd->RequestQueueCount());

    // Requests are served in order, so by the time the second agent's request has ended the first
    // agent's has too, and both corridors can be checked.
    ASSERT_GT(RunRequests(b), 0);
    EXPECT_EQ(PolyAt(7.5f, 3.5f), A(a).corridor.LastPoly());
    EXPECT_EQ(PolyAt(7.5f, 0.5f), A(b).corridor.LastPoly());
}

TEST_F(CrowdTest, RemovingTheSearchingAgentCancelsItsSearch)
{
    int a = AddAgentAt(0.5f, 0.5f);
    const int b = AddAgentAt(0.5f, 3.5f);
    ASSERT_TRUE(crowd->SetDestination(a, Vector3f(7.5f, 0.0f, 3.5f)));
    ASSERT_TRUE(crowd->SetDestination(b, Vector3f(7.5f, 0.0f, 0.5f)));
    crowd->UpdatePathRequests();
    ASSERT_EQ(RequestSearching, A(a).requestState);
    const int first = crowd->CurrentRequestHandle();
    crowd->RemoveAgent(a);
    // Removal has to stop the search as well as free the slot; otherwise its result would arrive
    // for an agent that is gone. The queue closes up, which moves the remaining agent to entry 0.
    EXPECT_EQ(0, crowd->CurrentRequestHandle());
    EXPECT_EQ(1, crowd->RequestQueueCount());
    EXPECT_EQ(b, crowd->RequestQueueEntry(0));
    crowd->UpdatePathRequests();
    EXPECT_EQ(RequestSearching, A(b).requestState);
    EXPECT_NE(0, crowd->CurrentRequestHandle());
    // The next search gets a new handle, so it cannot be confused with the cancelled one.
    EXPECT_NE(first, crowd->CurrentRequestHandle());
    ASSERT_GT(RunRequests(b), 0);
    EXPECT_EQ(PolyAt(7.5f, 0.5f), A(b).corridor.LastPoly());
}

TEST_F(CrowdTest, ResetPathReturnsTheAgentToRest)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0.0f, 2.5f)));
    ASSERT_GT(RunRequests(agent), 0);
    crowd->SetAgentStopped(agent, true);
    EXPECT_NE(0, A(agent).flags & FlagStopped);
    crowd->ResetAgentPath(agent);
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(AgentStateInvalid, a.state);
    // Equality with FlagActive means that the reset cleared FlagStopped along with the destination
    // and request flags.
    EXPECT_EQ(FlagActive, a.flags);
    EXPECT_EQ(1, a.corridor.pathCount);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), a.corridor.FirstPoly());
    EXPECT_EQ(0u, a.requestRef);
    // The stored destination falls back to the agent's own position instead of keeping the
    // abandoned 6.5.
    EXPECT_FLOAT_EQ(0.5f, a.destination.x);
    EXPECT_FALSE(crowd->AgentHasPath(agent));
}

// A reset between queueing and the next update must not swallow a later destination.
TEST_F(CrowdTest, DestinationAfterAResetOfAQueuedRequestStillRuns)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(3.5f, 0.0f, 3.5f)));
    crowd->ResetAgentPath(agent);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0.0f, 0.5f)));
    EXPECT_TRUE(crowd->AgentPathPending(agent));
    // The reset request must not leave a second entry behind. The reported point is also the new
    // one, unlike when a queued request is replaced without a reset.
    EXPECT_EQ(1, crowd->RequestQueueCount());
    Vector3f reported;
    ASSERT_TRUE(crowd->AgentDestination(agent, reported));
    EXPECT_FLOAT_EQ(6.5f, reported.x);
    ASSERT_GT(RunRequests(agent), 0);
    EXPECT_EQ(PolyAt(6.5f, 0.5f), A(agent).corridor.LastPoly());

    // The same while the first search is running.
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(0.5f, 0.0f, 3.5f)));
    crowd->UpdatePathRequests();
    ASSERT_EQ(RequestSearching, A(agent).requestState);
    crowd->ResetAgentPath(agent);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(0.5f, 0.0f, 3.5f)));
    // The new request waits as Queued and does not take over the search that was running, so the
    // result of that search cannot be taken for the answer to this request.
    EXPECT_EQ(RequestQueued, A(agent).requestState);
    ASSERT_GT(RunRequests(agent), 0);
    EXPECT_EQ(PolyAt(0.5f, 3.5f), A(agent).corridor.LastPoly());
}

TEST_F(CrowdTest, FilterChangesMarkOnlyPathsThatMoveStale)
{
    const int idle = AddAgentAt(0.5f, 0.5f);
    const int walking = AddAgentAt(0.5f, 3.5f);
    ASSERT_TRUE(crowd->SetDestination(walking, Vector3f(6.5f, 0.0f, 3.5f)));
    ASSERT_GT(RunRequests(walking), 0);
    ASSERT_FALSE(crowd->AgentPathStale(walking));

    // This agent has no path to invalidate, so the new cost is stored in its filter and its
    // corridor stays fresh.
    crowd->SetAgentAreaCost(idle, 2, 5.0f);
    EXPECT_FALSE(crowd->AgentPathStale(idle));
    EXPECT_FLOAT_EQ(5.0f, crowd->AgentFilter(idle)->areaCost[2]);

    crowd->SetAgentAreaCost(walking, 2, 1.0f); // unchanged: nothing to do
    EXPECT_FALSE(crowd->AgentPathStale(walking));
    crowd->SetAgentAreaCost(walking, 2, 4.0f);
    EXPECT_TRUE(crowd->AgentPathStale(walking));
}

TEST_F(CrowdTest, GlobalAreaCostReachesEveryAgentAndNewOnes)
{
    const int a = AddAgentAt(0.5f, 0.5f);
    const int b = AddAgentAt(1.5f, 0.5f);
    // The call writes to the default filter and to the filter of each agent already in the crowd.
    // The agent added afterwards starts with the cost in the default filter.
    crowd->SetAreaCost(3, 6.0f);
    EXPECT_FLOAT_EQ(6.0f, crowd->DefaultFilter().areaCost[3]);
    EXPECT_FLOAT_EQ(6.0f, crowd->AgentFilter(a)->areaCost[3]);
    EXPECT_FLOAT_EQ(6.0f, crowd->AgentFilter(b)->areaCost[3]);
    const int c = AddAgentAt(2.5f, 0.5f);
    EXPECT_FLOAT_EQ(6.0f, crowd->AgentFilter(c)->areaCost[3]);

    float costs[40];
    for (int i = 0; i < 40; ++i)
        costs[i] = 10.0f + i;
    // Only 32 areas exist, so of the 40 costs the entries 0..31 are used: area 31 gets 10 + 31 =
    // 41 and the last eight are ignored. A short list, as in the call with 2 below, changes areas
    // 0 and 1 and leaves the others alone.
    crowd->SetAgentAreaCosts(b, costs, 40);
    EXPECT_FLOAT_EQ(10.0f, crowd->AgentFilter(b)->areaCost[0]);
    EXPECT_FLOAT_EQ(41.0f, crowd->AgentFilter(b)->areaCost[31]);
    EXPECT_FLOAT_EQ(6.0f, crowd->AgentFilter(a)->areaCost[3]);
    crowd->SetAgentAreaCosts(a, costs, 2);
    EXPECT_FLOAT_EQ(11.0f, crowd->AgentFilter(a)->areaCost[1]);
    EXPECT_FLOAT_EQ(6.0f, crowd->AgentFilter(a)->areaCost[3]);
}

TEST_F(CrowdTest, WalkableMaskChangeUpdatesTheFilterAndStalesAPath)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0.0f, 0.5f)));
    ASSERT_GT(RunRequests(agent), 0);
    CrowdAgentSettings s = Settings(0x1u);
    s.speed = 1.25f;
    crowd->UpdateAgentParameters(agent, s);
    EXPECT_EQ(0x1u, crowd->AgentFilter(agent)->areaMask);
    EXPECT_FLOAT_EQ(1.25f, A(agent).params.speed);
    // The path crosses only area 0, which the new mask 0x1 still admits. It goes stale all the
    // same: the change of filter is what counts, not whether the path is still allowed.
    EXPECT_TRUE(crowd->AgentPathStale(agent));
}

TEST_F(CrowdTest, PathCrossingAnExcludedAreaIsRefused)
{
    const int agent = AddAgentAt(6.5f, 0.5f, 0x1u);
    const std::vector<PolyRef> path = FindPath(PolyAt(6.5f, 0.5f), PolyAt(10.5f, 0.5f), Vector3f(6.5f, 0, 0.5f),
                                               Vector3f(10.5f, 0, 0.5f));
    // The fixture's FindPath is not bound by the agent's mask, so it returns a route into area 3
    // that the agent's own filter then has to reject.
    ASSERT_GE(path.size(), 3u);
    crowd->SetAgentPath(agent, Vector3f(6.5f, 0, 0.5f), Vector3f(10.5f, 0, 0.5f), path.data(),
                        static_cast<int>(path.size()), false);
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(AgentStateInvalid, a.state);
    EXPECT_FALSE(a.corridor.IsValid());
    EXPECT_EQ(1, a.corridor.pathCount);
    EXPECT_EQ(PolyAt(6.5f, 0.5f), a.corridor.FirstPoly());
    EXPECT_EQ(0, a.cornerCount);
}

TEST_F(CrowdTest, PathFromTheAgentsPolygonIsTakenWithCorners)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    const std::vector<PolyRef> path =
        FindPath(PolyAt(0.5f, 0.5f), PolyAt(6.5f, 3.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 3.5f));
    ASSERT_GE(path.size(), 3u);
    crowd->SetAgentPath(agent, Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 3.5f), path.data(),
                        static_cast<int>(path.size()), false);
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(AgentStateWalking, a.state);
    EXPECT_EQ(static_cast<int>(path.size()), a.corridor.pathCount);
    EXPECT_EQ(path.back(), a.corridor.LastPoly());
    // The checks below index the last corner with cornerCount - 1, so an empty list has to end the
    // test here.
    ASSERT_GT(a.cornerCount, 0);
    EXPECT_NE(0, a.cornerFlags[a.cornerCount - 1] & kStraightPathEnd); // an open floor: straight to the end
    EXPECT_FLOAT_EQ(6.5f, a.cornerVerts[a.cornerCount - 1].x);
    EXPECT_TRUE(crowd->AgentHasPath(agent));

    // A count of 0 clears the path even though the list pointer is valid, and the corridor shrinks
    // to the polygon under the agent.
    crowd->SetAgentPath(agent, Vector3f(), Vector3f(), path.data(), 0, false);
    EXPECT_EQ(AgentStateInvalid, A(agent).state);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), A(agent).corridor.FirstPoly());
}

TEST_F(CrowdTest, PathStartingBesideTheAgentIsJoinedOntoIt)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    // The list starts one cell over and does not hold the agent's polygon.
    const std::vector<PolyRef> path =
        FindPath(PolyAt(1.5f, 0.5f), PolyAt(5.5f, 0.5f), Vector3f(1.5f, 0, 0.5f), Vector3f(5.5f, 0, 0.5f));
    ASSERT_GE(path.size(), 2u);
    // Confirms the premise that the agent's own polygon is not at the head of the list.
    // SetAgentPath has to connect the two, so that the corridor still begins under the agent.
    ASSERT_NE(PolyAt(0.5f, 0.5f), path[0]);
    crowd->SetAgentPath(agent, Vector3f(1.5f, 0, 0.5f), Vector3f(5.5f, 0, 0.5f), path.data(),
                        static_cast<int>(path.size()), false);
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(AgentStateWalking, a.state);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), a.corridor.FirstPoly());
    EXPECT_EQ(path.back(), a.corridor.LastPoly());
}

TEST_F(CrowdTest, SyncPositionMovesAnUnplacedAgentsCorridor)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    // With no path to follow, the corridor is a single polygon that simply moves with the agent.
    // It must not collect the cells passed on the way.
    crowd->SyncAgentPosition(agent, Vector3f(2.5f, 0.0f, 0.5f));
    EXPECT_EQ(PolyAt(2.5f, 0.5f), A(agent).corridor.FirstPoly());
    EXPECT_EQ(1, A(agent).corridor.pathCount);
    EXPECT_FLOAT_EQ(2.5f, A(agent).position.x);

    crowd->MoveAgentCorridor(agent, Vector3f(3.5f, 0.0f, 2.5f));
    EXPECT_EQ(PolyAt(3.5f, 2.5f), A(agent).corridor.FirstPoly());
    EXPECT_FLOAT_EQ(3.5f, A(agent).position.x);
    EXPECT_FLOAT_EQ(-1.0f, A(agent).remainingDistance);
}

TEST_F(CrowdTest, OffMeshLinkCompletionFreesTheLink)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    const PolyRef link = 0x10000ull | 5; // any non-zero reference serves the bookkeeping
    // Occupancy of a link and the link an agent is on are recorded by separate calls, so the test
    // makes both. Completing the link must undo both.
    crowd->MarkLinkOccupied(link);
    crowd->SetAgentLink(agent, link);
    EXPECT_TRUE(crowd->IsLinkOccupied(link));
    EXPECT_EQ(link, crowd->AgentLinkTraversal(agent)->linkRef);
    crowd->CompleteOffMeshLink(agent, false);
    EXPECT_FALSE(crowd->IsLinkOccupied(link));
    EXPECT_EQ(0u, crowd->AgentLinkTraversal(agent)->linkRef);
    EXPECT_EQ(AgentStateWalking, A(agent).state);

    // Removing an agent on a link frees the link too.
    int other = AddAgentAt(1.5f, 0.5f);
    crowd->MarkLinkOccupied(link);
    crowd->SetAgentLink(other, link);
    // If the link stayed occupied here, no agent would be left to complete it and release it.
    crowd->RemoveAgent(other);
    EXPECT_FALSE(crowd->IsLinkOccupied(link));
}

TEST_F(CrowdTest, RemainingDistanceFollowsTheCorners)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    const CrowdAgent& a = A(agent);
    // From (0.5, 0.5) the first corner is 3 units away along x and the second another 4 along z,
    // which gives the 7 in the first case. A list whose last corner is not flagged as the path end
    // says nothing about the rest of the way, so the distance is infinite; so is one ending at an
    // off-mesh connection.
    const Vector3f corners[2] = {Vector3f(3.5f, 0, 0.5f), Vector3f(3.5f, 0, 4.5f)};
    struct Case
    {
        int count;
        uint8_t flags[2];
        float expected;
    } cases[] = {
        {2, {0, kStraightPathEnd}, 7.0f},
        {2, {0, 0}, INFINITY},
        {1, {kStraightPathOffMeshConnection, 0}, INFINITY},
        {1, {kStraightPathEnd, 0}, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, crowd->RemainingDistance(Vector3f(0.5f, 0, 0.5f), c.count, c.flags, corners, a))
            << c.count;
    // No corners: the straight distance to the target of a one-polygon corridor.
    EXPECT_FLOAT_EQ(0.0f, crowd->RemainingDistance(a.position, 0, nullptr, nullptr, a));
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0.0f, 0.5f)));
    ASSERT_GT(RunRequests(agent), 0);
    // The corridor now spans several polygons, so without corners a straight line to the target
    // would not be the path length, and infinity is returned instead of a guess.
    EXPECT_EQ(INFINITY, crowd->RemainingDistance(a.position, 0, nullptr, nullptr, a));
}

// A list that cannot be joined onto the agent leaves it on its own polygon,
// not on one of the list's.
TEST_F(CrowdTest, AnUnjoinablePathCollapsesOntoTheAgentsOwnPolygon)
{
    const int agent = AddAgentAt(6.5f, 0.5f, 0x1u);
    const PolyRef own = PolyAt(6.5f, 0.5f);
    const PolyRef far = PolyAt(10.5f, 0.5f);
    ASSERT_NE(0u, far);
    ASSERT_NE(own, far);
    // The list is the single area 3 polygon at x = 10.5, which mask 0x1 excludes, so no corridor
    // can lead to it from x = 6.5. The corridor's position must stay at 6.5 as well, and not take
    // the start point passed in.
    crowd->SetAgentPath(agent, Vector3f(10.5f, 0, 0.5f), Vector3f(10.5f, 0, 0.5f), &far, 1, false);
    const CrowdAgent& a = A(agent);
    EXPECT_EQ(AgentStateInvalid, a.state);
    EXPECT_FALSE(a.corridor.IsValid());
    EXPECT_EQ(1, a.corridor.pathCount);
    EXPECT_EQ(own, a.corridor.FirstPoly());
    EXPECT_FLOAT_EQ(6.5f, a.corridor.position.x);
}

TEST_F(CrowdTest, ObstaclePoolGrowsAndKeepsShapes)
{
    std::vector<int> handles;
    for (int i = 0; i < 5; ++i)
    {
        int h = -2;
        ASSERT_TRUE(crowd->AddObstacle(h));
        handles.push_back(h);
        ASSERT_NE(nullptr, crowd->Obstacle(h));
        EXPECT_EQ(kCrowdObstacleCapsule, crowd->Obstacle(h)->shape);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), handles);
    // Obstacles have a pool of their own, which doubles from 4 to 8 at the fifth while the agent
    // pool keeps its capacity.
    EXPECT_EQ(8, crowd->ObstacleCapacity());
    EXPECT_EQ(4, crowd->AgentCapacity());

    const Vector3f half(0.5f, 1.5f, 0.25f);
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    crowd->SetObstacleCapsule(1, half, x, y, z);
    EXPECT_EQ(kCrowdObstacleCapsule, crowd->Obstacle(1)->shape);
    const Vector3f capsule = CalcCapsuleWorldExtents(half, y);
    EXPECT_FLOAT_EQ(capsule.y, crowd->Obstacle(1)->worldExtents.y);
    EXPECT_FLOAT_EQ(0.5f, crowd->Obstacle(1)->worldExtents.x); // radius max(0.5, 0.25)
    EXPECT_FLOAT_EQ(1.5f, crowd->Obstacle(1)->worldExtents.y);

    const float c = std::sqrt(0.5f);
    // The box is turned 45 degrees about y. Its extent along x is 1 * c + 1 * c, about 1.414,
    // while the height of 0.5 is unaffected by the turn.
    const Vector3f rx(c, 0, -c), rz(c, 0, c);
    crowd->SetObstacleBox(2, Vector3f(1.0f, 0.5f, 1.0f), rx, y, rz);
    EXPECT_EQ(kCrowdObstacleBox, crowd->Obstacle(2)->shape);
    EXPECT_NEAR(2.0f * c, crowd->Obstacle(2)->worldExtents.x, 1e-5f);
    EXPECT_NEAR(0.5f, crowd->Obstacle(2)->worldExtents.y, 1e-5f);

    crowd->SetObstacleMotion(3, Vector3f(4, 0, 2), Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(4.0f, crowd->Obstacle(3)->position.x);
    EXPECT_FLOAT_EQ(1.0f, crowd->Obstacle(3)->velocity.x);

    int h = 2;
    crowd->RemoveObstacle(h);
    EXPECT_EQ(-1, h);
    EXPECT_EQ(nullptr, crowd->Obstacle(2));
    int again = -2;
    ASSERT_TRUE(crowd->AddObstacle(again));
    // Slot 2 last held a box. Getting the same slot back lets the next checks show that neither
    // its shape nor its extents carry over to the new obstacle.
    EXPECT_EQ(2, again);
    EXPECT_EQ(kCrowdObstacleCapsule, crowd->Obstacle(2)->shape);
    EXPECT_FLOAT_EQ(0.0f, crowd->Obstacle(2)->worldExtents.x); // the record starts zeroed
    EXPECT_FLOAT_EQ(1.5f, crowd->Obstacle(1)->worldExtents.y);
}

TEST_F(CrowdTest, InvalidObstacleHandlesAreReported)
{
    int h = -2;
    ASSERT_TRUE(crowd->AddObstacle(h));
    int gone = h;
    crowd->RemoveObstacle(gone);
    // Slot 0 was freed just above, 4 equals the capacity, and the other two are far from valid.
    // Each of the four calls that change an obstacle has to log once.
    for (int bad : {-1, 0, 4, 99})
    {
        CapturedConsole console;
        int copy = bad;
        crowd->RemoveObstacle(copy);
        EXPECT_EQ(-1, copy);
        crowd->SetObstacleMotion(bad, Vector3f(), Vector3f());
        crowd->SetObstacleCapsule(bad, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
        crowd->SetObstacleBox(bad, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
        EXPECT_EQ(4, console.Count("is not the handle of an obstacle in the crowd")) << bad;
        EXPECT_EQ(nullptr, crowd->Obstacle(bad));
    }
    // The removed slot was not pushed twice on the free list.
    int a = -2, b = -2;
    ASSERT_TRUE(crowd->AddObstacle(a));
    ASSERT_TRUE(crowd->AddObstacle(b));
    // If a bad RemoveObstacle had put slot 0 on the free list again, both calls would hand out the
    // same slot and two obstacles would share one record.
    EXPECT_NE(a, b);
}

TEST_F(CrowdTest, DefaultsOfANewCrowd)
{
    EXPECT_FLOAT_EQ(2.0f, crowd->m_AvoidancePredictionTime);
    EXPECT_EQ(100, crowd->m_PathfindingIterationsPerFrame);
    for (int i = 0; i < kCrowdAvoidanceParamCount; ++i)
    {
        const AvoidanceSamplingParams* p = crowd->AvoidanceParams(i);
        ASSERT_NE(nullptr, p);
        EXPECT_FLOAT_EQ(0.7f, p->desiredVelocityBias);
        EXPECT_FLOAT_EQ(2.0f, p->impactTimeWeight);
        EXPECT_EQ(7, p->sampleDivisions);
        EXPECT_EQ(3, p->sampleRings);
    }
    AvoidanceSamplingParams changed = *crowd->AvoidanceParams(2);
    changed.sampleRings = 5;
    // The set is copied, changed and written back. Index 1 keeping its 3 rings shows that the sets
    // are stored separately.
    crowd->SetAvoidanceParams(2, changed);
    EXPECT_EQ(5, crowd->AvoidanceParams(2)->sampleRings);
    EXPECT_EQ(3, crowd->AvoidanceParams(1)->sampleRings);
    // These are the extents that follow the 0.5 passed to SetNavMesh in SetUp. The placement tests
    // rely on them for what counts as near the mesh.
    EXPECT_FLOAT_EQ(1.0f, crowd->QueryExtents().x);
    EXPECT_FLOAT_EQ(0.75f, crowd->QueryExtents().y);
    for (int i = 0; i < CrowdManager::kJobQueryCount; ++i)
        EXPECT_NE(nullptr, crowd->JobQuery(i));
    EXPECT_NE(nullptr, crowd->CrowdQuery());
}

// A finished search whose path the agent's corridor has no memory to hold
// must fail the corridor (so the agent asks again), not leave the start
// polygon standing as a valid path.
void* s_RefusedBlock = nullptr;

void* ReallocRefusingOneBlock(void* pointer, size_t size)
{
    // Returning null without touching the block behaves like a failed realloc: the old memory
    // stays valid and still belongs to the caller. The null check matters because s_RefusedBlock
    // is null between tests, and a null pointer here is a request for a new block.
    if (pointer != nullptr && pointer == s_RefusedBlock)
        return nullptr;
    // The hook is removed while NavRealloc runs, since NavRealloc would otherwise call back into
    // this function without end. It is put back before returning, so later reallocations are still
    // watched.
    setNavAllocHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    void* grown = NavRealloc(pointer, size);
    setNavAllocHooks(nullptr, nullptr, nullptr, nullptr, &ReallocRefusingOneBlock);
    return grown;
}

// The crowd's strip continued to twelve tiles (x 0..48): a path along the
// first row of cells has 48 polygons, more than a new corridor holds.
class CrowdLongPathTest : public CrowdTest
{
protected:
    void SetUp() override
    {
        CrowdTest::SetUp();
        // The base fixture already covers x 0..12, so these nine tiles continue from there to 48.
        for (int x = 3; x < 12; ++x)
            ASSERT_NE(0u, Add(MakeGridTile(x, 0, 4.0f, 4)));
    }

    void TearDown() override
    {
        // Done before the base teardown and also reached when an ASSERT ends the test early, so
        // the refusing hook cannot affect the crowd's destruction or a later test.
        setNavAllocHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
        s_RefusedBlock = nullptr;
        CrowdTest::TearDown();
    }
};

TEST_F(CrowdLongPathTest, PathTheCorridorCannotGrowForFailsTheCorridor)
{
    const int agent = AddAgentAt(0.5f, 0.5f);
    // If a new corridor could already hold 48 polygons it would not need to grow, the hook would
    // have nothing to refuse, and the test would prove nothing.
    ASSERT_LT(crowd->Agent(agent)->corridor.capacity, 48);

    // The address has to be read before the search, because it identifies the one block whose
    // growth is refused. Other reallocations made while searching still succeed, so the failure
    // falls on the corridor alone.
    s_RefusedBlock = crowd->Agent(agent)->corridor.path;
    setNavAllocHooks(nullptr, nullptr, nullptr, nullptr, &ReallocRefusingOneBlock);
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(47.5f, 0, 0.5f)));
    // The limit of 100 keeps a request that does not end from hanging the test; the assertion
    // after the loop then reports it.
    for (int i = 0; i < 100 && crowd->AgentPathPending(agent); ++i)
        crowd->UpdatePathRequests();
    ASSERT_FALSE(crowd->AgentPathPending(agent));
    setNavAllocHooks(nullptr, nullptr, nullptr, nullptr, nullptr);

    const CrowdAgent& a = *crowd->Agent(agent);
    // The search itself has ended, so only an invalid corridor tells the crowd that the agent has
    // no path. One polygon is still kept, so the agent has a place on the mesh.
    EXPECT_FALSE(a.corridor.IsValid());
    EXPECT_EQ(1, a.corridor.pathCount);
    EXPECT_FALSE(crowd->AgentHasPath(agent));

    // With memory back, the next update asks again and the path arrives whole.
    crowd->Update(0.02f);
    for (int i = 0; i < 100 && crowd->AgentPathPending(agent); ++i)
        crowd->UpdatePathRequests();
    EXPECT_TRUE(a.corridor.IsValid());
    // Twelve tiles of four cells along the row make 48 polygons, so nothing was cut off.
    EXPECT_EQ(48, a.corridor.pathCount);
}
} // namespace crowd_manager_tests
