// The crowd's frame: the per-agent steps run over slices of the active-agent
// list as jobs; the steps that touch shared state run on the main thread in
// between. A job writes only its own agents and uses only its own query.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

namespace
{
const int kUpdateAgentsPerJob = 50;
// Only this many polygons from the agent's end of the path are checked in a frame, so a blocked
// polygon farther along is noticed once the agent has come closer.
const int kUpdateCheckedPolys = 8;
const int kUpdateRepairWindow = 21;
const int kUpdateRepairIterations = 128;
const int kUpdateShortRepair = 7;
const float kUpdateTopologyThreshold = 0.5f;
const float kUpdateMinCornerDistanceSqr = 0.0001f;
const float kUpdateSeparationRadii = 2.5f;
const float kUpdateSeparationStrength = 0.7f;
const float kUpdateMinSeparationSqr = 1e-5f;
const int kUpdateCollisionIterations = 4;
const float kUpdateSamePointPush = 0.01f;
const float kUpdateLinkTriggerRadii = 2.25f;
const float kUpdateLinkApproachShare = 0.15f;

float UpdateHorizontalDistanceSqr(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

Vector3f UpdateHorizontalDirection(const Vector3f& from, const Vector3f& to)
{
    // Height is left out. Points on the same vertical line give zero, which callers can use as "no
    // direction" without a division by zero.
    Vector3f d(to.x - from.x, 0.0f, to.z - from.z);
    const float length = Magnitude(d);
    return length > 0.0f ? d / length : Vector3f::zero;
}

// The weight of a neighbour of another priority: equal, more important, less important.
float UpdatePriorityFactor(uint8_t self, uint8_t other, float equal, float larger)
{
    return other == self ? equal : (other > self ? larger : 0.0f);
}

void UpdateCorridorScratchFree(PolyRef* buffer)
{
    if (buffer != nullptr)
        NavTempFree(buffer);
}
}

// Lives on the stack of RunAgentStep, which waits for its jobs before it returns, so the pointer
// they hold stays valid.
struct CrowdManager::UpdateContext
{
    CrowdManager* crowd;
    AgentStep step;
    float dt;
};

// With 4 job workers w is 5 and byWorkers is 20, or kJobQueryCount if that is smaller, since a job
// cannot run without a query of its own. With 230 agents byAgents is 4, which then decides if it
// is the smaller. Fewer than 50 agents give one job.
int CrowdManager::JobCount(int activeCount, int jobWorkerCount)
{
    const int w = jobWorkerCount + 1;
    if (w < 2 || activeCount < kUpdateAgentsPerJob)
        return 1;
    const int byWorkers = 4 * w < kJobQueryCount ? 4 * w : kJobQueryCount;
    const int byAgents = activeCount / kUpdateAgentsPerJob;
    return byAgents < byWorkers ? byAgents : byWorkers;
}

// Dividing what is left by the jobs that are left spreads the remainder: 230 agents in 4 jobs make
// slices of 57, 57, 58 and 58, without gap or overlap. Both arrays need room for jobCount entries.
void CrowdManager::JobSlices(int activeCount, int jobCount, int* firstOut, int* countOut)
{
    int first = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        const int count = (activeCount - first) / (jobCount - k);
        firstOut[k] = first;
        countOut[k] = count;
        first += count;
    }
}

void CrowdManager::RunJobSlice(void* context, unsigned slice)
{
    const UpdateContext& ctx = *static_cast<const UpdateContext*>(context);
    CrowdManager& crowd = *ctx.crowd;
    dtNavMeshQuery* query = crowd.m_JobQueries[slice];
    if (query == nullptr)
        return; // that query could not be made: its slice waits a frame
    const int first = crowd.m_SliceFirst[slice], count = crowd.m_SliceCount[slice];
    // i is a position in m_ActiveAgents, not an agent slot; the steps translate it themselves.
    for (int i = first; i < first + count; ++i)
        (crowd.*ctx.step)(i, query, ctx.dt);
}

void CrowdManager::RunAgentStep(AgentStep step, float dt)
{
    UpdateContext ctx = {this, step, dt};
    // With one slice or no scheduler the slices run here one after another, still with the query
    // that belongs to each, so a step need not know which way it was started.
    if (m_LastJobCount <= 1 || GetJobScheduler() == nullptr)
    {
        for (int k = 0; k < m_LastJobCount; ++k)
            RunJobSlice(&ctx, static_cast<unsigned>(k));
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &CrowdManager::RunJobSlice, &ctx, m_LastJobCount);
    SyncFence(fence);
}

void CrowdManager::Update(float dt)
{
    // Written this way round so that a NaN is refused as well; MeasureVelocity divides by dt.
    if (!(dt > 0.0f) || m_NavMesh == nullptr)
        return;
    // The active agents and obstacles, and the links in use.
    RebuildActiveLists();
    // Rebuilt from the traversals of the active agents each time, so a link held by an agent that
    // has since been deactivated becomes free without any further bookkeeping.
    m_OccupiedLinks.clear();
    for (int i = 0; i < m_ActiveAgentCount; ++i)
        if (m_LinkTraversals[m_ActiveAgents[i]].linkRef != 0)
            m_OccupiedLinks.insert(m_LinkTraversals[m_ActiveAgents[i]].linkRef);
    if (m_ActiveAgentCount == 0)
    {
        m_LastJobCount = 0;
        return;
    }
    // The jobs read the terrain heightmaps through pointers resolved here, not through the object map.
    struct HeightmapsResolvedForJobs
    {
        explicit HeightmapsResolvedForJobs(HeightMeshQuery* query) : query(query)
        {
            if (query != nullptr)
                query->ResolveHeightmaps();
        }
        // Runs when Update returns, after the last step that reads terrain heights, so no job can
        // still be using the pointers.
        ~HeightmapsResolvedForJobs()
        {
            if (query != nullptr)
                query->ReleaseHeightmaps();
        }
        HeightMeshQuery* query;
    } heightmapsResolved(m_HeightQuery);
    // One slice of the active agents per job.
    const JobScheduler* scheduler = GetJobScheduler();
    m_LastJobCount = JobCount(m_ActiveAgentCount, scheduler ? scheduler->GetWorkerCount() : 0);
    // The slices hold for all steps below, so the active list must not change before the end of
    // the frame. It also means an agent is served by the same query in each job step.
    JobSlices(m_ActiveAgentCount, m_LastJobCount, m_SliceFirst, m_SliceCount);

    RunAgentStep(&CrowdManager::CheckPathValidity, dt);
    // Agents whose path went bad ask for a new one.
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[i];
        CrowdAgent& agent = m_Agents[index];
        // CheckPathValidity raises this flag inside the jobs; the request itself is made here, in
        // the same frame, while no job is running.
        if ((agent.flags & FlagRepathRequested) == 0)
            continue;
        agent.flags &= static_cast<uint8_t>(~FlagRepathRequested);
        // Only an agent that has somewhere to go asks again.
        // A destination off the mesh leaves the agent without a request, as when it was set.
        if (agent.flags & FlagHasDestination)
            static_cast<void>(SetDestination(index, agent.destination));
    }
    UpdatePathRequests();
    UpdateTopologyOptimization(dt);
    // Filled after the repairs, which can move an agent to another point of the mesh, and before
    // the jobs that query it.
    UpdateProximityGrid();
    RunAgentStep(&CrowdManager::FindNeighboursAndWalls, dt);
    RunAgentStep(&CrowdManager::SteerAlongCorners, dt);
    RunAgentStep(&CrowdManager::SteerAgent, dt);
    // Arrivals move agents only after every job has read its neighbours' positions.
    RunAgentStep(&CrowdManager::ApplyArrivalSnap, dt);
    // Avoidance reads the velocities from before; integration then writes them.
    RunAgentStep(&CrowdManager::AvoidNeighbours, dt);
    RunAgentStep(&CrowdManager::IntegrateAgent, dt);
    ResolveCollisions();
    RunAgentStep(&CrowdManager::FollowCorridor, dt);
    // Links are handled after FollowCorridor because they go by the corners it has just
    // recomputed. An agent that enters a link here already starts travelling in the next call.
    EnterOffMeshLinks(dt);
    TravelOffMeshLinks(dt);
    RunAgentStep(&CrowdManager::MeasureVelocity, dt);
}

// Stops the agent and drops what was derived from the old path, including a request still pending.
// agentRef may be 0 when no polygon was found. The invalid state makes SteerAgent give zero
// velocity, and the raised flag lets Update ask again if the agent has a destination.
void CrowdManager::FailCorridor(CrowdAgent& agent, PolyRef agentRef)
{
    agent.corridor.Reset(agentRef, agent.position);
    agent.flags |= FlagRepathRequested;
    agent.flags &= static_cast<uint8_t>(~FlagRequestPending);
    agent.boundary.Reset();
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    agent.requestRef = 0;
    agent.state = AgentStateInvalid;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f::zero;
}

// False when the corridor could not be repaired and the agent was stopped.
bool CrowdManager::RepairCorridor(int index, dtNavMeshQuery* query)
{
    // Cuts out the first blocked stretch near the agent and searches for a bridge across it. With
    // the path A B C D E F and D blocked, lastValid is 2 (C) and the end is E at index 4. If the
    // search finds C X Y E, the new path is A B C X Y E F.
    CrowdAgent& agent = m_Agents[index];
    const dtQueryFilter& filter = m_AgentFilters[index];
    AgentCorridor& corridor = agent.corridor;
    PolyRef agentRef = corridor.FirstPoly();
    // With no polygon of its own, or one its filter bars, the agent has nothing to start from, so
    // it is first moved to the nearest point on a polygon that passes.
    if (agentRef == 0 || !filter.PassFilter(m_NavMesh->polyFlags(agentRef)))
    {
        Vector3f nearest;
        agentRef = 0;
        if (NavStatusFailed(query->findNearestPoly(agent.position, m_QueryExtents, filter, &agentRef, &nearest)) ||
            agentRef == 0)
        {
            FailCorridor(agent, 0);
            return false;
        }
        agent.position = nearest;
    }
    const int count = corridor.pathCount;
    const int checked = count < kUpdateCheckedPolys ? count : kUpdateCheckedPolys;
    int firstBad = 0;
    while (firstBad < checked && filter.PassFilter(m_NavMesh->polyFlags(corridor.path[firstBad])))
        ++firstBad;
    // The checked stretch is fine as it is. An empty path also gets firstBad == checked, hence the
    // test on count.
    if (firstBad == checked && count > 0)
        return true;
    if (count == 0)
    {
        // A corridor with nothing in it holds only the polygon just found.
        corridor.Reset(agentRef, agent.position);
        return true;
    }
    // 0 when the block is at the first or second polygon. The search then starts from agentRef,
    // which may already be a replacement for path[0].
    const int lastValid = firstBad - 1 > 0 ? firstBad - 1 : 0;
    PolyRef end = 0;
    int endIndex = -1;
    Vector3f endPos = corridor.target;
    const int windowEnd = firstBad + kUpdateRepairWindow < count ? firstBad + kUpdateRepairWindow : count;
    // Takes the first usable polygon after the block, up to 20 places on, so that as much of the
    // old path as possible is kept.
    for (int j = firstBad + 1; j < windowEnd && endIndex < 0; ++j)
        if (filter.PassFilter(m_NavMesh->polyFlags(corridor.path[j])))
        {
            end = corridor.path[j];
            endIndex = j;
        }
    if (endIndex < 0)
    {
        // The window ended before the path did, so the state of the rest is unknown. An agent with
        // usable polygons beyond its first keeps its path and is checked again next frame;
        // otherwise the corridor fails.
        if (firstBad + kUpdateRepairWindow < count)
        {
            if (lastValid != 0)
                return true; // the valid start can still be walked
            FailCorridor(agent, agentRef);
            return false;
        }
        Vector3f nearest;
        if (NavStatusFailed(query->findNearestPoly(corridor.target, m_QueryExtents, filter, &end, &nearest)) || end == 0)
        {
            if (lastValid != 0)
                return true;
            FailCorridor(agent, agentRef);
            return false;
        }
        // Nothing after the block is usable, the old goal polygon included, so the path gets a new
        // end near the target. Taking the last index leaves no old tail to append.
        endIndex = count - 1;
        endPos = nearest;
    }
    PolyRef start = agentRef;
    Vector3f startPos = agent.position;
    if (lastValid != 0)
    {
        // The search starts further along the path than the agent stands, so its start point is
        // moved onto that polygon.
        start = corridor.path[lastValid];
        if (NavStatusFailed(query->nearestPointOnPoly(start, agent.position, startPos)))
            startPos = agent.position;
    }
    PolyRef found[kUpdateRepairIterations];
    int foundCount = 0;
    NavStatus s = query->beginPathSearch(start, end, startPos, endPos, &filter);
    if (NavStatusInProgress(s))
        s = query->continuePathSearch(kUpdateRepairIterations, nullptr);
    int searchCount = 0;
    s = query->endPathSearch(searchCount);
    // A partial result stops short of end, and the old tail could not be joined to it, so it
    // counts as a failure.
    if (NavStatusFailed(s) || (s & kNavStatusPartialResult) != 0 ||
        NavStatusFailed(query->copySearchPath(found, foundCount, kUpdateRepairIterations)) || foundCount == 0)
    {
        FailCorridor(agent, agentRef);
        return false;
    }
    const int tail = count - 1 - endIndex;
    // found[0] is the start polygon, which the kept part already holds, hence foundCount - 1. In
    // the example above this is 1 + 2 + 3 + 1 = 7.
    const int total = 1 + lastValid + (foundCount - 1) + (tail > 0 ? tail : 0);
    PolyRef* repaired = static_cast<PolyRef*>(NavTempAlloc(sizeof(PolyRef) * static_cast<size_t>(total)));
    if (repaired == nullptr)
    {
        FailCorridor(agent, agentRef);
        return false;
    }
    int n = 0;
    repaired[n++] = agentRef;
    for (int i = 1; i <= lastValid; ++i)
        repaired[n++] = corridor.path[i];
    for (int i = 1; i < foundCount; ++i)
        repaired[n++] = found[i];
    for (int i = endIndex + 1; i < count; ++i)
        repaired[n++] = corridor.path[i];
    const PolyRef oldLast = corridor.LastPoly();
    // A short path that now ends in a different polygon than before is walked for the time being,
    // while a full search for the destination is requested.
    if (n <= kUpdateShortRepair && (agent.params.behaviourFlags & kCrowdBehaviourAutoRepath) && repaired[n - 1] != oldLast)
        agent.flags |= FlagRepathRequested;
    const bool set = corridor.SetPath(endPos, query, repaired, n, corridor.IsPartial());
    // Freed before the result is looked at, so the failure return below does not leak it.
    UpdateCorridorScratchFree(repaired);
    if (!set)
    {
        FailCorridor(agent, agentRef);
        return false;
    }
    return true;
}

void CrowdManager::CheckPathValidity(int activeIndex, dtNavMeshQuery* query, float)
{
    const int index = m_ActiveAgents[activeIndex];
    CrowdAgent& agent = m_Agents[index];
    if (agent.state == AgentStateOffMesh)
        return;
    static_cast<void>(RepairCorridor(index, query)); // a failed repair has already failed the corridor
    if ((agent.flags & FlagHasDestination) == 0 || (agent.params.behaviourFlags & kCrowdBehaviourAutoRepath) == 0)
        return;
    const AgentCorridor& corridor = agent.corridor;
    bool repath = !corridor.IsValid();
    // A partial path ends short of the destination. Once it is stale and the agent is within its
    // own radius of the end, walking on gains nothing, so a new path is requested. The corners are
    // those FollowCorridor left in the previous frame.
    if (!repath && corridor.IsPartial() && corridor.IsStale() && agent.cornerCount > 0 &&
        (agent.cornerFlags[0] & kStraightPathEnd) != 0)
    {
        const float r = agent.params.radius;
        repath = UpdateHorizontalDistanceSqr(agent.position, agent.cornerVerts[0]) < r * r;
    }
    if (repath)
        agent.flags |= FlagRepathRequested;
}

// At most one agent per frame gets the local search, which bounds its cost. It is the one that has
// waited longest beyond the threshold: of timers 0.6, 0.9 and 0.7 the second is served and reset,
// while the others keep growing until their turn comes.
void CrowdManager::UpdateTopologyOptimization(float dt)
{
    int chosen = -1;
    float longest = kUpdateTopologyThreshold;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
        // A path of one or two polygons has nothing in between to cut out, so its timer stands
        // still.
        if (agent.state != AgentStateWalking || agent.corridor.pathCount < 3)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > longest)
        {
            longest = agent.topologyTimer;
            chosen = m_ActiveAgents[i];
        }
    }
    if (chosen < 0 || m_CrowdQuery == nullptr)
        return;
    m_Agents[chosen].corridor.ShortcutLocalSearch(m_CrowdQuery, &m_AgentFilters[chosen]);
    m_Agents[chosen].topologyTimer = 0.0f;
}

void CrowdManager::FindNeighboursAndWalls(int activeIndex, dtNavMeshQuery* query, float)
{
    const int index = m_ActiveAgents[activeIndex];
    CrowdAgent& agent = m_Agents[index];
    // The neighbour list also feeds separation in SteerAgent and the pushes in ResolveCollisions,
    // so an agent without avoidance takes part in neither from its own side. Others may still list
    // it and move away from it.
    if ((agent.params.behaviourFlags & kCrowdBehaviourAvoidance) == 0 || agent.state == AgentStateOffMesh)
    {
        agent.neighbourCount = 0;
        agent.boundary.Reset();
        return;
    }
    CollectNeighbours(index);
    const AgentCorridor& corridor = agent.corridor;
    // On the last stretch, or with a link as the next corner, the walls are dropped, so that they
    // do not hold the agent off a point that lies close to an edge.
    if (corridor.pathCount == 0 || corridor.LastPoly() == corridor.FirstPoly() ||
        (agent.cornerCount > 0 && (agent.cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMeshConnection)) != 0))
    {
        agent.boundary.Reset();
        return;
    }
    const float range = agent.params.radius + m_AvoidancePredictionTime * Magnitude(agent.velocity);
    const float moved = UpdateHorizontalDistanceSqr(agent.boundary.centre, agent.position);
    // The walls are collected again only after a move of a quarter of the range. Radius 0.5, speed
    // 3 and a prediction time of 2 give a range of 6.5, so that is 1.625 units; both sides of the
    // test are squared.
    if (moved >= (0.25f * range) * (0.25f * range))
        agent.boundary.Update(corridor.FirstPoly(), agent.position, range, query, m_AgentFilters[index]);
}

float CrowdManager::DistanceToGoal(const CrowdAgent& agent, float range) const
{
    // The result is capped at range, and range also means that the last known corner is not the
    // end of the path. A caller can therefore rely only on values below range.
    float d = range;
    if (agent.cornerCount == 0)
        d = std::sqrt(UpdateHorizontalDistanceSqr(agent.position, agent.corridor.target));
    else if (agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd)
        d = std::sqrt(UpdateHorizontalDistanceSqr(agent.position, agent.cornerVerts[agent.cornerCount - 1]));
    return d < range ? d : range;
}

void CrowdManager::SteerAlongCorners(int activeIndex, dtNavMeshQuery* query, float)
{
    const int index = m_ActiveAgents[activeIndex];
    CrowdAgent& agent = m_Agents[index];
    if (agent.state != AgentStateWalking)
        return;
    const dtQueryFilter& filter = m_AgentFilters[index];
    AgentCorridor& corridor = agent.corridor;
    int corners = 0;
    const NavStatus status = corridor.ComputeCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, corners,
                                                     kCrowdMaxCorners, query);
    agent.cornerCount = corners;
    agent.remainingDistance = RemainingDistance(agent.position, corners, agent.cornerFlags, agent.cornerVerts, agent);
    if (corners == 1)
    {
        // CheckPathValidity sees the invalid mark in the next frame and requests a new path if the
        // agent repaths by itself.
        if (status & kNavStatusPartialResult)
            corridor.SetValid(false);
        else if (UpdateHorizontalDistanceSqr(corridor.position, agent.cornerVerts[0]) >= kUpdateMinCornerDistanceSqr)
            corridor.ShortcutVisible(agent.cornerVerts[0], query, &filter);
    }
    else if (corners >= 2 &&
             UpdateHorizontalDistanceSqr(corridor.position, agent.cornerVerts[1]) >= kUpdateMinCornerDistanceSqr)
    {
        // A ray that cannot start reports t = 0, which never makes the shortcut look shorter.
        RayHit hit;
        // Compares the direct way to the second corner with the way round by the first, to see
        // whether the first can be skipped.
        const PolyRef first = corridor.FirstPoly();
        static_cast<void>(
            query->castRay(first, corridor.position, agent.cornerVerts[1], filter, hit, nullptr, nullptr, 0));
        const float t1 = hit.t;
        // Something blocks the straight line to the second corner, so the first one is still
        // needed.
        if (t1 < 1.0f)
            return;
        static_cast<void>(
            query->castRay(first, corridor.position, agent.cornerVerts[0], filter, hit, nullptr, nullptr, 0));
        const float t0 = hit.t;
        static_cast<void>(query->castRay(agent.cornerPolys[0], agent.cornerVerts[0], agent.cornerVerts[1], filter, hit,
                                         nullptr, nullptr, 0));
        const float t01 = hit.t;
        if (t1 < t0 + t01)
            corridor.ShortcutVisible(agent.cornerVerts[1], query, &filter);
    }
}

void CrowdManager::SteerAgent(int activeIndex, dtNavMeshQuery*, float dt)
{
    const int index = m_ActiveAgents[activeIndex];
    CrowdAgent& agent = m_Agents[index];
    // Both marks are valid for one frame only: set further down, then acted on by ApplyArrivalSnap
    // and IntegrateAgent.
    agent.flags &= static_cast<uint8_t>(~FlagBraking);
    agent.arrivalSnapPending = false;
    if (agent.state == AgentStateInvalid || agent.state == AgentStateOffMesh)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f::zero;
        return;
    }
    Vector3f direction = Vector3f::zero;
    if (agent.state == AgentStateWalking)
    {
        if (agent.cornerCount > 0)
            direction = UpdateHorizontalDirection(agent.position, agent.cornerVerts[0]);
        else if (agent.corridor.pathCount > 0)
            direction = UpdateHorizontalDirection(agent.position, agent.corridor.target);
    }
    const CrowdAgentSettings& p = agent.params;
    float desiredSpeed = p.speed;
    if ((agent.flags & FlagStopped) || agent.state == AgentStateWaitingForLink)
        desiredSpeed = 0.0f;
    if (agent.remainingDistance < p.stoppingDistance && (agent.cornerCount > 0 || agent.corridor.pathCount >= 2))
        desiredSpeed = 0.0f;
    // Own position as it will be after an arrival; other agents' positions are read as they were.
    Vector3f position = agent.position;
    if (p.behaviourFlags & kCrowdBehaviourAutoBraking)
    {
        const float r2 = 2.0f * p.radius;
        const float d = DistanceToGoal(agent, r2);
        const float v = Magnitude(agent.velocity);
        const float s = dt * v;
        // s is the distance covered in this frame, and the agent arrives when the goal lies within
        // it. d is capped at two radii, so an agent that covers more than that in one frame needs
        // the second test, which looks as far as s.
        if ((d < s + 0.0001f && d < r2) || (r2 < s && DistanceToGoal(agent, s) < s))
        {
            desiredSpeed = 0.0f;
            agent.corridor.SnapToTarget();
            position = agent.corridor.position;
            agent.arrivalSnapPending = true;
            agent.velocity = Vector3f::zero;
            agent.boundary.Reset();
            agent.flags |= FlagBraking;
        }
        else if (d < r2 && d * p.speed < r2 * v)
        {
            // A steady deceleration of v * v / (2 * d) brings the agent to rest at the goal. With
            // v = 3.5, d = 0.5 and dt = 0.02 the speed drops by 0.245 to 3.255.
            desiredSpeed = v - dt * v * v / (2.0f * d);
            agent.boundary.Reset();
            agent.flags |= FlagBraking;
        }
    }
    agent.desiredSpeed = desiredSpeed;
    Vector3f desired = direction * desiredSpeed;

    const float separation = kUpdateSeparationRadii * p.radius;
    Vector3f sum = Vector3f::zero;
    float n = 0.0f;
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const int id = agent.neighbours[k].gridId;
        // Ids from the active agent count on are obstacles, which take no part in separation.
        if (id >= m_ActiveAgentCount)
            continue;
        const CrowdAgent& other = m_Agents[m_ActiveAgents[id]];
        const Vector3f diff(position.x - other.position.x, 0.0f, position.z - other.position.z);
        const float lengthSqr = SqrMagnitude(diff);
        if (lengthSqr < kUpdateMinSeparationSqr || lengthSqr > separation * separation)
            continue;
        const float length = std::sqrt(lengthSqr);
        const float ratio = length / separation;
        // The push fades with distance. Radius 0.5 gives a separation of 1.25; a neighbour of
        // equal priority at 0.625 has ratio 0.5 and weight 0.7 * 0.75 = 0.525, and one of higher
        // priority counts double.
        const float weight = kUpdateSeparationStrength * (1.0f - ratio * ratio) *
                             UpdatePriorityFactor(p.priority, other.params.priority, 1.0f, 2.0f);
        sum = sum + diff * (weight / length);
        n += 1.0f;
    }
    if (n > 0.0001f)
    {
        desired = desired + sum / n;
        // With a desired speed of 0 the factor below is 0 too, so separation does not set a
        // stopped or arriving agent moving.
        const float speedSqr = desiredSpeed * desiredSpeed;
        const float lengthSqr = SqrMagnitude(desired);
        if (lengthSqr > speedSqr)
            desired = desired * (speedSqr / lengthSqr);
    }
    agent.desiredVelocity = desired;
}

void CrowdManager::ApplyArrivalSnap(int activeIndex, dtNavMeshQuery*, float)
{
    CrowdAgent& agent = m_Agents[m_ActiveAgents[activeIndex]];
    if (!agent.arrivalSnapPending)
        return;
    agent.position = agent.corridor.position;
    agent.arrivalSnapPending = false;
}

void CrowdManager::AvoidNeighbours(int activeIndex, dtNavMeshQuery*, float)
{
    const int index = m_ActiveAgents[activeIndex];
    CrowdAgent& agent = m_Agents[index];
    if (agent.state == AgentStateOffMesh)
        return;
    const CrowdAgentSettings& p = agent.params;
    if ((p.behaviourFlags & kCrowdBehaviourAvoidance) == 0)
    {
        agent.plannedVelocity = agent.desiredVelocity;
        return;
    }
    AvoidanceSampler sampler;
    sampler.Reset(agent.position, p.radius, p.height);
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const int id = agent.neighbours[k].gridId;
        if (id < m_ActiveAgentCount)
        {
            const CrowdAgent& other = m_Agents[m_ActiveAgents[id]];
            // Two equals that list each other take half the evasion each. If the other does not
            // list this agent, because its list is full or this one matters less, it will not
            // dodge, and this agent takes the whole.
            float weight = UpdatePriorityFactor(p.priority, other.params.priority, 0.5f, 1.0f);
            bool mutual = false;
            // Neighbour ids of agents are positions in the active list, so they compare directly
            // with activeIndex.
            for (int m = 0; m < other.neighbourCount && !mutual; ++m)
                mutual = other.neighbours[m].gridId == activeIndex;
            if (!mutual)
                weight = 1.0f;
            sampler.AddCircle(other.position, other.params.radius, weight, other.velocity);
        }
        else if (id - m_ActiveAgentCount < m_ActiveObstacleCount)
        {
            const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[id - m_ActiveAgentCount]];
            if (obstacle.shape == kCrowdObstacleBox)
                sampler.AddBoxObstacle(obstacle);
            else if (obstacle.shape == kCrowdObstacleCapsule)
                sampler.AddCapsuleObstacle(obstacle);
        }
    }
    for (int k = 0; k < agent.boundary.segmentCount; ++k)
        sampler.AddWallSegment(agent.boundary.segments[k].p, agent.boundary.segments[k].q);
    int set = p.obstacleAvoidanceType;
    // Types beyond the last parameter set use the last one, which keeps the index inside the
    // array.
    set = set < kCrowdAvoidanceParamCount ? set : kCrowdAvoidanceParamCount - 1;
    sampler.SampleVelocity(agent.velocity, agent.desiredVelocity, p.radius, p.height, agent.desiredSpeed,
                           agent.plannedVelocity, m_AvoidancePredictionTime, m_AvoidanceParams[set]);
}

void CrowdManager::IntegrateAgent(int activeIndex, dtNavMeshQuery*, float dt)
{
    CrowdAgent& agent = m_Agents[m_ActiveAgents[activeIndex]];
    agent.actualVelocity = agent.position; // the previous position until MeasureVelocity
    if (agent.state == AgentStateOffMesh)
        return;
    // Moves with the velocity held so far; the one worked out below takes effect in the next
    // frame.
    agent.position = agent.position + agent.velocity * dt;
    const float m = dt * agent.params.acceleration;
    if (agent.flags & FlagBraking)
    {
        // Slowing down to brake is applied at once, without the acceleration limit and in place of
        // the result of avoidance, because a late stop would overshoot the goal. Only speeding up
        // is limited, in the branch below.
        if (SqrMagnitude(agent.desiredVelocity) <= SqrMagnitude(agent.velocity))
            agent.velocity = agent.plannedVelocity = agent.desiredVelocity;
        else
        {
            const Vector3f diff = agent.desiredVelocity - agent.velocity;
            if (SqrMagnitude(diff) > m * m)
                agent.velocity = agent.velocity + diff * (m / Magnitude(diff));
            else
                agent.velocity = agent.desiredVelocity;
            agent.desiredVelocity = agent.plannedVelocity = agent.velocity;
        }
        return;
    }
    const Vector3f diff = agent.plannedVelocity - agent.velocity;
    // The change of velocity is limited to m per frame: acceleration 8 and dt 0.02 allow 0.16, so
    // a start from rest towards 3.5 first reaches 0.16. The division is reached only when diff is
    // longer than zero.
    if (SqrMagnitude(diff) > m * m)
        agent.velocity = agent.velocity + diff * (m / Magnitude(diff));
    else
        agent.velocity = agent.plannedVelocity;
}

// Each pass first works out the displacement of all agents from unchanged positions and only then
// applies them, so the outcome of a pass does not depend on the order of the list. Repeating it
// lets pushes spread through a group.
void CrowdManager::ResolveCollisions()
{
    for (int iteration = 0; iteration < kUpdateCollisionIterations; ++iteration)
    {
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            const int index = m_ActiveAgents[i];
            CrowdAgent& agent = m_Agents[index];
            agent.displacement = Vector3f::zero;
            if (agent.state == AgentStateOffMesh)
                continue;
            const CrowdAgentSettings& p = agent.params;
            float n = 0.0f;
            for (int k = 0; k < agent.neighbourCount; ++k)
            {
                const int id = agent.neighbours[k].gridId;
                if (id < m_ActiveAgentCount)
                {
                    const int otherIndex = m_ActiveAgents[id];
                    const CrowdAgent& other = m_Agents[otherIndex];
                    Vector3f diff(agent.position.x - other.position.x, 0.0f, agent.position.z - other.position.z);
                    const float reach = p.radius + other.params.radius;
                    const float lengthSqr = SqrMagnitude(diff);
                    if (lengthSqr > reach * reach)
                        continue;
                    const float length = std::sqrt(lengthSqr);
                    if (length < 0.0001f)
                    {
                        // On the same point: step sideways to the desired velocity, each agent its own way.
                        const float dx = agent.desiredVelocity.x, dz = agent.desiredVelocity.z;
                        // The slot comparison gives the two agents opposite signs. If both want to
                        // go along +x, the higher slot steps to +z and the lower one to -z.
                        diff = index > otherIndex ? Vector3f(-dz, 0.0f, dx) : Vector3f(dz, 0.0f, -dx);
                        agent.displacement = agent.displacement + diff * kUpdateSamePointPush;
                    }
                    else
                    {
                        const float f = UpdatePriorityFactor(p.priority, other.params.priority, 0.5f, 1.0f);
                        // Two equals of radius 0.5 that stand 0.8 apart overlap by 0.2. Each moves
                        // 0.2 * 0.5 * 0.7 = 0.07, which leaves them 0.94 apart after one pass.
                        // Against an agent of higher priority the factor is 1, and the whole push
                        // falls to this one.
                        agent.displacement =
                            agent.displacement + diff * ((reach - length) * f * kUpdateSeparationStrength / length);
                    }
                    n += 1.0f;
                }
                else if (id - m_ActiveAgentCount < m_ActiveObstacleCount)
                {
                    const CrowdObstacle& o = m_Obstacles[m_ActiveObstacles[id - m_ActiveAgentCount]];
                    float depth = 0.0f;
                    int overlap = 0;
                    const float ymin = agent.position.y, ymax = agent.position.y + p.height;
                    if (o.shape == kCrowdObstacleBox)
                    {
                        // The box test works on the eight world-space corners, so a rotated box
                        // needs no special case.
                        Vector3f corners[8];
                        boxCorners(corners, o.position, o.halfExtents, o.xAxis, o.yAxis, o.zAxis);
                        overlap = BoxPenetration(depth, corners, agent.position, p.radius, ymin, ymax);
                    }
                    else if (o.shape == kCrowdObstacleCapsule)
                        overlap = CapsulePenetration(depth, o.position, o.halfExtents, o.yAxis, agent.position,
                                                     p.radius, ymin, ymax);
                    if (!overlap)
                        continue;
                    // The push leads horizontally away from the obstacle's centre. An agent right
                    // on the centre has no such direction and gets no push.
                    const Vector3f dir = UpdateHorizontalDistanceSqr(o.position, agent.position) < 0.0001f * 0.0001f
                                             ? Vector3f::zero
                                             : UpdateHorizontalDirection(o.position, agent.position);
                    agent.displacement = agent.displacement + dir * (depth * kUpdateSeparationStrength);
                    n += 1.0f;
                }
            }
            // The mean of the pushes, not their sum, so an agent hemmed in by many neighbours is
            // not thrown far in one pass.
            if (n > 0.0001f)
                agent.displacement = agent.displacement / n;
        }
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            CrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
            if (agent.state != AgentStateOffMesh)
                agent.position = agent.position + agent.displacement;
        }
    }
}

void CrowdManager::FollowCorridor(int activeIndex, dtNavMeshQuery* query, float)
{
    const int index = m_ActiveAgents[activeIndex];
    CrowdAgent& agent = m_Agents[index];
    if (agent.state == AgentStateOffMesh)
    {
        agent.remainingDistance = INFINITY;
        return;
    }
    // Integration and collision pushes take no account of the mesh. The corridor moves its start
    // towards the new position, and the agent then takes over the point the corridor arrived at.
    agent.corridor.MoveStart(agent.position, query, &m_AgentFilters[index]);
    agent.position = agent.corridor.position;
    if (agent.state == AgentStateInvalid)
        agent.corridor.Reset(agent.corridor.FirstPoly(), agent.position);
    int corners = 0;
    // A failure leaves no corners; the next update repairs the corridor.
    static_cast<void>(agent.corridor.ComputeCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, corners,
                                                    kCrowdMaxCorners, query));
    agent.cornerCount = corners;
    agent.remainingDistance = RemainingDistance(agent.position, corners, agent.cornerFlags, agent.cornerVerts, agent);
    // The height is adjusted last and only on the agent, since the line above already measured the
    // remaining distance on the corridor's position. An agent with a link traversal keeps the
    // height that the traversal gives it.
    if (m_HeightQuery != nullptr && m_HeightQuery->HasData() && m_LinkTraversals[index].linkRef == 0)
        m_HeightQuery->SetHeight(agent.position);
}

void CrowdManager::EnterOffMeshLinks(float dt)
{
    // Runs on the main thread because agents compete for links. The first in the active list to
    // reach a free link gets it, and the later ones wait.
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[i];
        CrowdAgent& agent = m_Agents[index];
        if (agent.state == AgentStateOffMesh)
            continue;
        const int last = agent.cornerCount - 1;
        bool enter = false;
        if (last >= 0 && (agent.cornerFlags[last] & kStraightPathOffMeshConnection))
        {
            const float dSq = UpdateHorizontalDistanceSqr(agent.position, agent.cornerVerts[last]);
            const float trigger = kUpdateLinkTriggerRadii * agent.params.radius;
            // Close enough is 2.25 radii, or 1.125 for radius 0.5. The second test catches a fast
            // agent that would pass the start of the link within this frame.
            enter = dSq < trigger * trigger || dSq < dt * dt * SqrMagnitude(agent.velocity);
        }
        if (!enter)
        {
            // Pushed away from the link, or given another path: the agent walks again and has to
            // come within reach once more.
            if (agent.state == AgentStateWaitingForLink)
                agent.state = AgentStateWalking;
            continue;
        }
        // Set before the occupancy test, so an agent that finds the link taken stays in this
        // state. SteerAgent then holds its speed at 0 until a later frame finds the link free.
        agent.state = AgentStateWaitingForLink;
        const PolyRef ref = agent.cornerPolys[last];
        if (IsLinkOccupied(ref))
            continue;
        CrowdAgentLinkTraversal& link = m_LinkTraversals[index];
        if (m_CrowdQuery == nullptr || !agent.corridor.CrossOffMeshLink(ref, link.linkStart, link.linkEnd, m_CrowdQuery))
        {
            // The link is not marked as taken, so others can still use it. The invalid mark lets
            // CheckPathValidity request a new path in the next frame.
            agent.corridor.SetValid(false);
            continue;
        }
        // Keeps later agents in this same loop off the link; in the following frames Update
        // derives the occupancy from linkRef.
        MarkLinkOccupied(ref);
        link.entryPos = agent.position;
        link.linkRef = ref;
        link.travelled = 0.0f;
        link.linkLength = std::sqrt(UpdateHorizontalDistanceSqr(link.linkStart, link.linkEnd));
        agent.state = AgentStateOffMesh;
        // The old corners and neighbours no longer apply while crossing. Neighbours are not
        // collected again before the agent has left the link.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

void CrowdManager::TravelOffMeshLinks(float dt)
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[i];
        CrowdAgent& agent = m_Agents[index];
        CrowdAgentLinkTraversal& link = m_LinkTraversals[index];
        // Agents that do not traverse by themselves stay where they are with the link still held.
        // A stopped agent pauses and goes on from the same travelled distance later.
        if (link.linkRef == 0 || (agent.params.behaviourFlags & kCrowdBehaviourAutoTraverseLinks) == 0 ||
            (agent.flags & FlagStopped))
            continue;
        link.travelled += 2.0f * agent.params.speed * dt;
        const float approach = kUpdateLinkApproachShare * link.linkLength;
        // The first part leads from where the agent entered to the start of the link. For a length
        // of 10 and radius 0.5 it is the smaller of 1.5 and 1.125, so the crossing proper runs
        // from 1.125 to 10.
        const float ta = approach < kUpdateLinkTriggerRadii * agent.params.radius
                             ? approach
                             : kUpdateLinkTriggerRadii * agent.params.radius;
        const float tb = link.linkLength;
        Vector3f dir;
        if (link.travelled < ta)
        {
            const float u = ta > 0.0f ? link.travelled / ta : 1.0f;
            agent.position = link.entryPos + (link.linkStart - link.entryPos) * u;
            dir = link.linkStart - link.entryPos;
        }
        else
        {
            // Halfway across in that example, travelled is 5.5625 and u = 4.4375 / 8.875 = 0.5. A
            // link of zero length has ta = tb = 0, so u is 1 and the crossing ends at once.
            const float u = tb > ta ? (link.travelled - ta) / (tb - ta) : 1.0f;
            agent.position = link.linkStart + (link.linkEnd - link.linkStart) * u;
            dir = link.linkEnd - link.linkStart;
            if (link.travelled >= tb)
            {
                CompleteOffMeshLink(index, false);
                agent.corridor.MoveStart(agent.position, m_CrowdQuery, &m_AgentFilters[index]);
                agent.position = agent.corridor.position;
                dir = agent.position - link.linkEnd;
            }
        }
        dir.y = 0.0f;
        const float length = Magnitude(dir);
        if (length > 0.0f)
            dir = dir / length;
        // Integration skips agents on a link, so their velocity is set here. The grid and the
        // avoidance of other agents read it, and it carries over into the first frame after the
        // link.
        agent.velocity = agent.plannedVelocity = dir * agent.params.speed;
    }
}

void CrowdManager::MeasureVelocity(int activeIndex, dtNavMeshQuery*, float dt)
{
    CrowdAgent& agent = m_Agents[m_ActiveAgents[activeIndex]];
    // actualVelocity still holds the position saved by IntegrateAgent, so this must be the last
    // step and run once per frame. It covers integration, pushes, corridor limits and link travel,
    // but not the jump of an arrival, which came before the save. A move of 0.07 in 0.02 seconds
    // gives 3.5.
    agent.actualVelocity = (agent.position - agent.actualVelocity) / dt;
}
