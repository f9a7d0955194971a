/*
 * Owns the agents and obstacles of a crowd and drives their path searches. Handles are slot
 * indexes into arrays that grow on demand, and unused slots form free lists. Init and then
 * SetNavMesh must succeed before agents can be added. SetDestination queues a request,
 * UpdatePathRequests runs the search at the head of the queue across calls, and TakeFinishedPath
 * joins the result to the agent's corridor. An agent's requestState, its FlagRequestPending, its
 * entry in m_RequestQueue and m_CurrentRequest describe one request between them, so they have to
 * change together.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/Crowd/AgentHashGrid.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

namespace
{
const int kCrowdCorridorCapacity = 32;
const int kCrowdPathBufferStep = 32;
const int kCrowdJobQueryNodes = 500;
const int kCrowdQueryMaxNodes = 512;

// On failure the array pointer keeps its old value. No constructors run for the added elements, so
// callers must fill them before use.
template <typename T>
bool CrowdReallocArray(T*& array, int newCount)
{
    void* grown = NavRealloc(array, sizeof(T) * static_cast<size_t>(newCount));
    if (grown == nullptr)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

bool CrowdSettingsValid(const CrowdAgentSettings& s)
{
    // Written so that NaN fails too.
    return s.radius >= 0.0f && s.height >= 0.0f && s.speed >= 0.0f && s.acceleration >= 0.0f &&
           s.stoppingDistance >= 0.0f;
}

bool CrowdPointFinite(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Divisions and rings sit at the sampler's limits; larger numbers would be cut there.
AvoidanceSamplingParams DefaultAvoidanceParams()
{
    AvoidanceSamplingParams p;
    p.desiredVelocityBias = 0.7f;
    p.desiredVelocityWeight = 0.2f;
    p.currentVelocityWeight = 0.1f;
    p.impactTimeWeight = 2.0f;
    p.sampleDivisions = 7;
    p.sampleRings = 3;
    p.sampleLevels = 3;
    return p;
}
}

// The centre moves to FLT_MAX, beyond usable world positions, so the emptied cache belongs to no
// place.
void WallSegmentCache::Reset()
{
    centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    segmentCount = 0;
}

CrowdManager::CrowdManager()
    : m_AvoidancePredictionTime(2.0f), m_PathfindingIterationsPerFrame(100), m_AgentCapacity(0), m_AgentFreeHead(0),
      m_Agents(nullptr), m_LinkTraversals(nullptr), m_AgentFilters(nullptr), m_Grid(nullptr), m_PathBuffer(nullptr),
      m_PathBufferCapacity(0), m_ActiveAgents(nullptr), m_ActiveAgentCount(0), m_ActiveObstacles(nullptr),
      m_ActiveObstacleCount(0), m_ObstacleCapacity(0), m_ObstacleFreeHead(0), m_Obstacles(nullptr), m_CurrentRequest(0),
      m_RequestQueue(nullptr), m_RequestCount(0), m_NavMesh(nullptr), m_CrowdQuery(nullptr), m_HeightQuery(nullptr),
      m_LastJobCount(0)
{
    for (int i = 0; i < kJobQueryCount; ++i)
    {
        m_JobQueries[i] = nullptr;
        m_SliceFirst[i] = m_SliceCount[i] = 0;
    }
    for (int i = 0; i < kCrowdAvoidanceParamCount; ++i)
        m_AvoidanceParams[i] = DefaultAvoidanceParams();
}

// FreeAll leaves the grid and the queries alone, because Init calls it as well and a mesh set
// before stays in use. They are released here.
CrowdManager::~CrowdManager()
{
    FreeAll();
    delete m_Grid;
    dtNavMeshQuery::Destroy(m_CrowdQuery);
    for (int i = 0; i < kJobQueryCount; ++i)
        dtNavMeshQuery::Destroy(m_JobQueries[i]);
}

// The corridors own memory of their own, so they are freed before the array that holds them. A
// free head equal to the capacity means an empty free list, which is the state left behind.
void CrowdManager::FreeAll()
{
    for (int i = 0; i < m_AgentCapacity; ++i)
        m_Agents[i].corridor.Free();
    NavFree(m_Agents);
    NavFree(m_LinkTraversals);
    NavFree(m_AgentFilters);
    NavFree(m_ActiveAgents);
    NavFree(m_RequestQueue);
    NavFree(m_Obstacles);
    NavFree(m_ActiveObstacles);
    NavFree(m_PathBuffer);
    m_Agents = nullptr;
    m_LinkTraversals = nullptr;
    m_AgentFilters = nullptr;
    m_ActiveAgents = nullptr;
    m_RequestQueue = nullptr;
    m_Obstacles = nullptr;
    m_ActiveObstacles = nullptr;
    m_PathBuffer = nullptr;
    m_PathBufferCapacity = 0;
    m_AgentCapacity = m_AgentFreeHead = 0;
    m_ObstacleCapacity = m_ObstacleFreeHead = 0;
    m_ActiveAgentCount = m_ActiveObstacleCount = 0;
    m_RequestCount = 0;
    m_CurrentRequest = 0;
    m_OccupiedLinks.clear();
    m_PathQueue.Cancel();
}

// Discards the former agents and obstacles first. A capacity of 0 is valid: the arrays then grow
// with the first AddAgent or AddObstacle.
bool CrowdManager::Init(int agentCapacity)
{
    FreeAll();
    if (agentCapacity < 0)
    {
        ErrorString(Format("CrowdManager::Init: agent capacity %d is negative", agentCapacity).c_str());
        return false;
    }
    // Must come before GrowAgents, which copies this filter into the new slots.
    m_DefaultFilter = dtQueryFilter();
    for (int i = 0; i < kCrowdAvoidanceParamCount; ++i)
        m_AvoidanceParams[i] = DefaultAvoidanceParams();
    if (agentCapacity > 0 && (!GrowAgents(agentCapacity) || !GrowObstacles(agentCapacity)))
        return false;
    m_PathBuffer = static_cast<PolyRef*>(NavAlloc(sizeof(PolyRef) * kCrowdPathBufferStep));
    if (m_PathBuffer == nullptr)
        return false;
    m_PathBufferCapacity = kCrowdPathBufferStep;
    return true;
}

void CrowdManager::SetAvoidanceParams(int index, const AvoidanceSamplingParams& params)
{
    if (index < 0 || index >= kCrowdAvoidanceParamCount)
    {
        ErrorString(Format("CrowdManager::SetAvoidanceParams: index %d is outside 0..4", index).c_str());
        return;
    }
    m_AvoidanceParams[index] = params;
}

const AvoidanceSamplingParams* CrowdManager::AvoidanceParams(int index) const
{
    if (index < 0 || index >= kCrowdAvoidanceParamCount)
    {
        ErrorString(Format("CrowdManager::AvoidanceParams: index %d is outside 0..4", index).c_str());
        return nullptr;
    }
    return &m_AvoidanceParams[index];
}

// The mesh and the height query are borrowed and must outlive their use here. If the path queue
// cannot be set up, the previous mesh and queries stay; if the crowd query cannot be made,
// FindNearest fails until a later call succeeds.
bool CrowdManager::SetNavMesh(const dtNavMesh* navMesh, HeightMeshQuery* heightQuery, float searchRadius, int maxNodes)
{
    if (!m_PathQueue.Init(kCrowdPathBufferStep, maxNodes, navMesh))
        return false;
    m_CurrentRequest = 0;
    dtNavMeshQuery::Destroy(m_CrowdQuery);
    // The main-thread query serves short lookups, so its nodes are capped: 4096 becomes 512. The
    // full number goes to m_PathQueue, which runs the long searches.
    m_CrowdQuery = dtNavMeshQuery::Create(navMesh, maxNodes < kCrowdQueryMaxNodes ? maxNodes : kCrowdQueryMaxNodes);
    if (m_CrowdQuery == nullptr)
        return false;
    // A job whose query could not be made skips its slice; the crowd still works on the main thread.
    for (int i = 0; i < kJobQueryCount; ++i)
    {
        dtNavMeshQuery::Destroy(m_JobQueries[i]);
        m_JobQueries[i] = dtNavMeshQuery::Create(navMesh, kCrowdJobQueryNodes);
    }
    m_NavMesh = navMesh;
    m_HeightQuery = heightQuery;
    // A searchRadius of 0.5 gives (1, 0.75, 1), so lookups reach less far up and down than along
    // the ground.
    m_QueryExtents = Vector3f(2.0f * searchRadius, 1.5f * searchRadius, 2.0f * searchRadius);
    return true;
}

// Grows the five arrays that share the slot index. They may move, so pointers and references to
// agents or filters do not survive this call. If one allocation fails, some arrays may already be
// larger, but the capacity stays as it was and the existing slots remain usable.
bool CrowdManager::GrowAgents(int newCapacity)
{
    const int old = m_AgentCapacity;
    if (newCapacity <= old)
        return true;
    if (!CrowdReallocArray(m_Agents, newCapacity) || !CrowdReallocArray(m_LinkTraversals, newCapacity) ||
        !CrowdReallocArray(m_AgentFilters, newCapacity) || !CrowdReallocArray(m_ActiveAgents, newCapacity) ||
        !CrowdReallocArray(m_RequestQueue, newCapacity))
        return false;
    for (int i = old; i < newCapacity; ++i)
    {
        CrowdAgent& agent = m_Agents[i];
        memset(static_cast<void*>(&agent), 0, sizeof(CrowdAgent));
        agent.boundary.Reset();
        // While a slot is unused, neighbourCount holds the index of the next free slot.
        agent.neighbourCount = i + 1;
        memset(static_cast<void*>(&m_LinkTraversals[i]), 0, sizeof(CrowdAgentLinkTraversal));
        m_AgentFilters[i] = m_DefaultFilter;
        m_ActiveAgents[i] = 0;
        m_RequestQueue[i] = 0;
    }
    // The new slots chain in front of the old free list.
    m_Agents[newCapacity - 1].neighbourCount = m_AgentFreeHead == old ? newCapacity : m_AgentFreeHead;
    // AddAgent and Init grow with the free list empty, when the head equals the old capacity.
    // Growing from 4 to 8 then chains 4, 5, 6, 7, and slot 7 links to 8, the new capacity, which
    // ends the list.
    m_AgentFreeHead = old;
    m_AgentCapacity = newCapacity;
    RecreateGrid();
    return true;
}

// Works like GrowAgents, with nextFree as the link and kCrowdObstacleUnused as the mark of a free
// slot.
bool CrowdManager::GrowObstacles(int newCapacity)
{
    const int old = m_ObstacleCapacity;
    if (newCapacity <= old)
        return true;
    if (!CrowdReallocArray(m_Obstacles, newCapacity) || !CrowdReallocArray(m_ActiveObstacles, newCapacity))
        return false;
    for (int i = old; i < newCapacity; ++i)
    {
        memset(static_cast<void*>(&m_Obstacles[i]), 0, sizeof(CrowdObstacle));
        m_Obstacles[i].shape = kCrowdObstacleUnused;
        m_Obstacles[i].nextFree = i + 1;
        m_ActiveObstacles[i] = 0;
    }
    m_Obstacles[newCapacity - 1].nextFree = m_ObstacleFreeHead == old ? newCapacity : m_ObstacleFreeHead;
    m_ObstacleFreeHead = old;
    m_ObstacleCapacity = newCapacity;
    RecreateGrid();
    return true;
}

// Sizes the grid for eight cell entries per agent and obstacle: 100 agents and 20 obstacles give
// 960, within the limit that Init imposes. The new grid starts empty, with a cell size of 1.
void CrowdManager::RecreateGrid()
{
    // On failure the old grid stays.
    AgentHashGrid* grid = new (std::nothrow) AgentHashGrid();
    if (grid == nullptr || !grid->Init((m_AgentCapacity + m_ObstacleCapacity) * 8))
    {
        delete grid;
        return;
    }
    delete m_Grid;
    m_Grid = grid;
}

// Turns a handle into an agent, or logs the calling operation and returns null. The handle of a
// removed agent fails only until its slot is taken again; after that it refers to the new agent.
CrowdAgent* CrowdManager::CheckedAgent(int handle, const char* operation) const
{
    if (handle < 0 || handle >= m_AgentCapacity || (m_Agents[handle].flags & FlagActive) == 0)
    {
        ErrorString(Format("CrowdManager::%s: %d is not the handle of an agent in the crowd", operation, handle).c_str());
        return nullptr;
    }
    return &m_Agents[handle];
}

CrowdObstacle* CrowdManager::CheckedObstacle(int handle, const char* operation) const
{
    if (handle < 0 || handle >= m_ObstacleCapacity || m_Obstacles[handle].shape == kCrowdObstacleUnused)
    {
        ErrorString(Format("CrowdManager::%s: %d is not the handle of an obstacle in the crowd", operation, handle).c_str());
        return nullptr;
    }
    return &m_Obstacles[handle];
}

// The same test as CheckedAgent but without a log message, for callers that may ask about a
// missing agent.
const CrowdAgent* CrowdManager::Agent(int handle) const
{
    if (handle < 0 || handle >= m_AgentCapacity || (m_Agents[handle].flags & FlagActive) == 0)
        return nullptr;
    return &m_Agents[handle];
}

const CrowdObstacle* CrowdManager::Obstacle(int handle) const
{
    if (handle < 0 || handle >= m_ObstacleCapacity || m_Obstacles[handle].shape == kCrowdObstacleUnused)
        return nullptr;
    return &m_Obstacles[handle];
}

// A search can succeed and still find no polygon inside the box, so ref is tested as well as the
// status. On failure ref may be 0, and nearest should not be used.
bool CrowdManager::FindNearest(const Vector3f& pos, const dtQueryFilter& filter, PolyRef& ref, Vector3f& nearest) const
{
    ref = 0;
    if (m_CrowdQuery == nullptr)
        return false;
    const NavStatus s = m_CrowdQuery->findNearestPoly(pos, m_QueryExtents, filter, &ref, &nearest);
    return NavStatusSucceeded(s) && ref != 0;
}

// Places the agent at the nearest polygon its mask allows, not at the exact position given. The
// handle is -1 unless the call succeeds.
bool CrowdManager::AddAgent(int& handle, const Vector3f& position, const CrowdAgentSettings& params)
{
    handle = -1;
    if (!CrowdSettingsValid(params) || !CrowdPointFinite(position))
    {
        ErrorString("CrowdManager::AddAgent: the position must be finite and radius, height, speed, acceleration and "
                    "stopping distance must not be negative");
        return false;
    }
    // The agent's own mask is applied before the lookup, so it does not start on a polygon that
    // its filter excludes.
    dtQueryFilter filter = m_DefaultFilter;
    filter.areaMask = params.walkableMask;
    PolyRef ref = 0;
    Vector3f nearest;
    if (!FindNearest(position, filter, ref, nearest))
        return false;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SetHeight(nearest);
    if (m_AgentFreeHead >= m_AgentCapacity)
    {
        // Doubles the capacity: 0, 1, 2, 4, 8, so repeated adds reallocate seldom.
        if (!GrowAgents(m_AgentCapacity > 0 ? 2 * m_AgentCapacity : 1))
            return false;
    }
    if (m_NavMesh == nullptr)
        return false;
    // The slot leaves the free list only after the corridor has its memory, so a failure up to
    // here leaves the list intact.
    const int slot = m_AgentFreeHead;
    CrowdAgent& agent = m_Agents[slot];
    if (!agent.corridor.Init(m_NavMesh, kCrowdCorridorCapacity))
        return false;
    m_AgentFilters[slot] = filter;
    // Reads the link to the next free slot; neighbourCount is reset to a real count further down,
    // so the order matters.
    m_AgentFreeHead = agent.neighbourCount;
    handle = slot;

    agent.corridor.Reset(ref, nearest);
    agent.boundary.Reset();
    agent.flags = FlagActive;
    agent.params = params;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = nearest;
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.actualVelocity = agent.plannedVelocity = agent.velocity = agent.desiredVelocity = agent.displacement =
        Vector3f::zero;
    // No real distance is negative, so -1 stands for an unknown one. Changes of path or position
    // set it again.
    agent.remainingDistance = -1.0f;
    agent.state = AgentStateInvalid;
    agent.requestRef = 0;
    agent.requestState = RequestNone;
    agent.arrivalSnapPending = false;
    agent.destination = nearest;
    agent.requestTarget = nearest;
    memset(static_cast<void*>(&m_LinkTraversals[slot]), 0, sizeof(CrowdAgentLinkTraversal));
    return true;
}

// Closes the gap in place and keeps the order of the others: dropping 5 from 3, 5, 7 leaves 3, 7.
// An index that is not queued changes nothing.
void CrowdManager::DropRequestEntry(int index)
{
    int out = 0;
    for (int i = 0; i < m_RequestCount; ++i)
        if (m_RequestQueue[i] != index)
            m_RequestQueue[out++] = m_RequestQueue[i];
    m_RequestCount = out;
}

// Puts the slot back at the head of the free list, so the next AddAgent reuses it. The caller's
// handle becomes -1 in either case.
void CrowdManager::RemoveAgent(int& handle)
{
    CrowdAgent* agent = CheckedAgent(handle, "RemoveAgent");
    if (agent == nullptr)
    {
        handle = -1;
        return;
    }
    // Has to run while the agent is still active: CompleteOffMeshLink checks the handle and would
    // otherwise leave the link marked as occupied.
    CompleteOffMeshLink(handle, false);
    agent->flags &= static_cast<uint8_t>(~FlagActive);
    agent->corridor.Free();
    if (agent->requestState != RequestNone)
    {
        DropRequestEntry(handle);
        // The search under way belongs to this agent, so it is cancelled; its result must not
        // reach a later owner of the slot.
        if (agent->requestState == RequestSearching)
        {
            m_PathQueue.Cancel();
            m_CurrentRequest = 0;
        }
    }
    agent->requestState = RequestNone;
    agent->neighbourCount = m_AgentFreeHead;
    m_AgentFreeHead = handle;
    handle = -1;
}

// Marks the path found under the old filter as stale, and likewise a search that is still running.
// An agent resting on a single polygon with no corners and a complete corridor has nothing to
// renew. Only the head of the queue can be searching, hence the comparison with entry 0.
void CrowdManager::MarkFilterChanged(int index)
{
    CrowdAgent& agent = m_Agents[index];
    if (agent.cornerCount > 0 || agent.corridor.pathCount > 1 || agent.corridor.IsPartial())
        agent.corridor.SetStale(true);
    if (agent.requestState == RequestSearching && index == RequestQueueEntry(0))
        m_PathQueue.MarkStale(m_CurrentRequest);
}

void CrowdManager::UpdateAgentParameters(int handle, const CrowdAgentSettings& params)
{
    CrowdAgent* agent = CheckedAgent(handle, "UpdateAgentParameters");
    if (agent == nullptr)
        return;
    if (!CrowdSettingsValid(params))
    {
        ErrorString("CrowdManager::UpdateAgentParameters: radius, height, speed, acceleration and stopping distance "
                    "must not be negative");
        return;
    }
    agent->params = params;
    // The path is marked stale only when the mask really changes; a new speed or radius leaves it
    // alone.
    if (m_AgentFilters[handle].areaMask != params.walkableMask)
    {
        m_AgentFilters[handle].areaMask = params.walkableMask;
        MarkFilterChanged(handle);
    }
}

// Keeps at most one queue entry per agent, which is why m_RequestQueue needs no more room than
// there are agent slots. Depending on the state, it revises a waiting request, keeps or replaces a
// running search, or shifts the end of the present corridor.
void CrowdManager::QueueMoveRequest(int index, PolyRef ref, const Vector3f& point)
{
    CrowdAgent& agent = m_Agents[index];
    if (agent.requestState != RequestNone && (agent.flags & FlagRequestPending) == 0)
    {
        // The path was reset after this request was queued: its FIFO entry is dead, start afresh.
        if (agent.requestState == RequestSearching)
        {
            m_PathQueue.Cancel();
            m_CurrentRequest = 0;
        }
        DropRequestEntry(index);
        agent.requestState = RequestNone;
        agent.requestRef = 0;
    }
    // The agent keeps its place in the line. UpdatePathRequests looks up agent.destination again
    // when its turn comes, so the latest destination is the one searched for.
    if (agent.requestState == RequestQueued)
    {
        agent.requestRef = ref;
        return;
    }
    if (agent.requestState == RequestSearching)
    {
        // A search already bound for the same polygon goes on. For another polygon it is
        // cancelled, and the agent queues again at the back.
        if (agent.requestRef == ref)
            return;
        m_PathQueue.Cancel();
        m_CurrentRequest = 0;
        DropRequestEntry(index);
    }
    else if (agent.requestRef == ref && agent.corridor.RetargetInLastPolygon(ref, point))
    {
        // The last request ended in the same polygon and the corridor accepted the new point, so
        // no search is needed.
        return;
    }
    m_RequestQueue[m_RequestCount++] = index;
    agent.requestRef = ref;
    agent.requestState = RequestQueued;
    agent.flags |= FlagRequestPending;
    agent.requestTarget = point;
}

// Remembers the raw position even when no polygon lies near it, and returns false in that case.
// The request proper uses the nearest point on the mesh.
bool CrowdManager::SetDestination(int handle, const Vector3f& position)
{
    CrowdAgent* agent = CheckedAgent(handle, "SetDestination");
    if (agent == nullptr)
        return false;
    if (!CrowdPointFinite(position))
    {
        ErrorString("CrowdManager::SetDestination: the destination must be finite");
        return false;
    }
    agent->destination = position;
    agent->flags |= FlagHasDestination;
    PolyRef ref = 0;
    Vector3f nearest;
    if (!FindNearest(position, m_AgentFilters[handle], ref, nearest))
    {
        // Without this, a later request for the former polygon could pass for the one already
        // fulfilled.
        agent->requestRef = 0;
        return false;
    }
    QueueMoveRequest(handle, ref, nearest);
    // An agent on a link keeps its state until CompleteOffMeshLink ends the crossing.
    if (agent->state != AgentStateOffMesh)
        agent->state = AgentStateWalking;
    return true;
}

// Drops path, destination and stop flag, and leaves the agent on its current polygon. A queued
// request is not removed here: clearing FlagRequestPending makes its entry dead, and
// UpdatePathRequests or the next QueueMoveRequest clears it away.
void CrowdManager::ResetAgentPath(int handle)
{
    CrowdAgent* agent = CheckedAgent(handle, "ResetAgentPath");
    if (agent == nullptr)
        return;
    // Comes first because it sets the state to walking, which is overwritten below.
    CompleteOffMeshLink(handle, false);
    agent->cornerCount = 0;
    agent->flags &= static_cast<uint8_t>(~FlagRequestPending);
    agent->corridor.Reset(agent->corridor.FirstPoly(), agent->corridor.position);
    agent->state = AgentStateInvalid;
    agent->remainingDistance = -1.0f;
    agent->desiredVelocity = Vector3f::zero;
    agent->flags &= static_cast<uint8_t>(~(FlagStopped | FlagHasDestination | FlagRepathRequested));
    agent->requestRef = 0;
    agent->destination = agent->position;
}

// The common way out when SetAgentPath cannot use a path: a corridor of one polygon, marked
// invalid, at the agent's position.
void CrowdManager::CollapseCorridor(CrowdAgent& agent, PolyRef onto)
{
    agent.corridor.Reset(onto, agent.position);
    agent.corridor.SetValid(false);
    agent.state = AgentStateInvalid;
    agent.remainingDistance = -1.0f;
}

// Installs a ready-made polygon path in place of a search. The path must connect to the polygon
// the agent stands on, either by containing it or by letting the corridor's start move there;
// otherwise the corridor collapses to that polygon.
void CrowdManager::SetAgentPath(int handle, const Vector3f& sourcePos, const Vector3f& targetPos, const PolyRef* polys,
                                int count, bool partial)
{
    CrowdAgent* agent = CheckedAgent(handle, "SetAgentPath");
    if (agent == nullptr)
        return;
    if (count < 0 || (count > 0 && polys == nullptr))
    {
        ErrorString(Format("CrowdManager::SetAgentPath: a path of %d polygons needs a polygon list", count).c_str());
        return;
    }
    const dtQueryFilter& filter = m_AgentFilters[handle];
    CrowdAgentLinkTraversal& link = m_LinkTraversals[handle];
    // An agent in mid-link gives the link up and is anchored again where it is now, unlike in
    // CompleteOffMeshLink, which leaves the corridor alone.
    if (link.linkRef != 0)
    {
        m_OccupiedLinks.erase(link.linkRef);
        link.linkRef = 0;
        PolyRef ref = 0;
        Vector3f nearest;
        static_cast<void>(FindNearest(agent->position, filter, ref, nearest)); // off the mesh, ref stays 0
        agent->corridor.Reset(ref, agent->position);
        agent->corridor.SetValid(false);
        agent->state = AgentStateInvalid;
        agent->remainingDistance = -1.0f;
    }
    agent->cornerCount = 0;
    const PolyRef first = agent->corridor.FirstPoly();
    if (count == 0)
    {
        CollapseCorridor(*agent, first);
        return;
    }
    // Skips the part of the path already behind the agent: standing on 7 with the path 5, 7, 9, it
    // takes 7, 9. An agent without a polygon takes the path from its beginning.
    int found = -1;
    if (first == 0)
        found = 0;
    else
        for (int i = 0; i < count && found < 0; ++i)
            if (polys[i] == first)
                found = i;
    if (found >= 0)
    {
        // One polygon that the agent's filter rejects discards the whole path.
        for (int i = found; i < count; ++i)
            if (m_NavMesh == nullptr || !filter.PassFilter(m_NavMesh->polyFlags(polys[i])))
            {
                CollapseCorridor(*agent, first);
                return;
            }
        if (!agent->corridor.SetPath(targetPos, m_CrowdQuery, polys + found, count - found, partial))
        {
            CollapseCorridor(*agent, first);
            return;
        }
    }
    else
    {
        if (!agent->corridor.SetPath(targetPos, m_CrowdQuery, polys, count, partial))
        {
            CollapseCorridor(*agent, first);
            return;
        }
        // The path does not contain the agent's polygon, so the corridor starts at the path's
        // source and its start is moved to the agent. The path is kept only if that brings it to
        // the polygon the agent was on.
        agent->corridor.position = sourcePos;
        agent->corridor.MoveStart(agent->position, m_CrowdQuery, &filter);
        if (agent->corridor.FirstPoly() != first)
        {
            CollapseCorridor(*agent, first);
            return;
        }
    }
    int cornerCount = 0;
    // A corridor without corners (count 0) is what a failure leaves; the next update repairs it.
    static_cast<void>(agent->corridor.ComputeCorners(agent->cornerVerts, agent->cornerFlags, agent->cornerPolys,
                                                     cornerCount, kCrowdMaxCorners, m_CrowdQuery));
    agent->cornerCount = cornerCount;
    agent->state = AgentStateWalking;
    agent->remainingDistance = -1.0f;
}

// Takes over a position set from outside. A walking agent's corridor is not moved; an agent in the
// invalid state is anchored again, and its position becomes the corridor's, which may differ from
// the one given.
void CrowdManager::SyncAgentPosition(int handle, const Vector3f& position)
{
    CrowdAgent* agent = CheckedAgent(handle, "SyncAgentPosition");
    if (agent == nullptr)
        return;
    agent->position = position;
    agent->remainingDistance = -1.0f;
    if (agent->state == AgentStateInvalid)
    {
        agent->corridor.MoveStart(position, m_CrowdQuery, &m_AgentFilters[handle]);
        agent->corridor.Reset(agent->corridor.FirstPoly(), agent->corridor.position);
        agent->position = agent->corridor.position;
        agent->cornerCount = 0;
    }
}

// Moves the start of the corridor and then takes the position it arrived at, which need not be the
// one asked for. The height query refines the height only after that.
void CrowdManager::MoveAgentCorridor(int handle, const Vector3f& position)
{
    CrowdAgent* agent = CheckedAgent(handle, "MoveAgentCorridor");
    if (agent == nullptr)
        return;
    agent->corridor.MoveStart(position, m_CrowdQuery, &m_AgentFilters[handle]);
    agent->position = agent->corridor.position;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SetHeight(agent->position);
    agent->remainingDistance = -1.0f;
}

void CrowdManager::SetAgentVelocity(int handle, const Vector3f& velocity)
{
    if (CrowdAgent* agent = CheckedAgent(handle, "SetAgentVelocity"))
        agent->velocity = velocity;
}

void CrowdManager::SetAgentStopped(int handle, bool stopped)
{
    CrowdAgent* agent = CheckedAgent(handle, "SetAgentStopped");
    if (agent == nullptr)
        return;
    if (stopped)
        agent->flags |= FlagStopped;
    else
        agent->flags &= static_cast<uint8_t>(~FlagStopped);
}

// Ends a link crossing and frees the link for others. Does nothing when the agent is on no link,
// so callers need not check first.
void CrowdManager::CompleteOffMeshLink(int handle, bool moveToEnd)
{
    CrowdAgent* agent = CheckedAgent(handle, "CompleteOffMeshLink");
    if (agent == nullptr)
        return;
    CrowdAgentLinkTraversal& link = m_LinkTraversals[handle];
    if (link.linkRef == 0)
        return;
    m_OccupiedLinks.erase(link.linkRef);
    link.linkRef = 0;
    agent->state = AgentStateWalking;
    agent->remainingDistance = -1.0f;
    if (moveToEnd)
        agent->position = link.linkEnd;
}

const CrowdAgentLinkTraversal* CrowdManager::AgentLinkTraversal(int handle) const
{
    return CheckedAgent(handle, "AgentLinkTraversal") ? &m_LinkTraversals[handle] : nullptr;
}

// Records the reference only; the agent's state and m_OccupiedLinks are not changed here.
void CrowdManager::SetAgentLink(int handle, PolyRef ref)
{
    if (CheckedAgent(handle, "SetAgentLink"))
        m_LinkTraversals[handle].linkRef = ref;
}

bool CrowdManager::AgentDestination(int handle, Vector3f& out) const
{
    const CrowdAgent* agent = CheckedAgent(handle, "AgentDestination");
    if (agent == nullptr)
        return false;
    // While a request is pending, the corridor holds the old path, or just the start polygon once
    // the search runs, so the requested point is reported instead.
    out = (agent->flags & FlagRequestPending) ? agent->requestTarget : agent->corridor.target;
    return true;
}

bool CrowdManager::AgentSteeringTarget(int handle, Vector3f& out) const
{
    const CrowdAgent* agent = CheckedAgent(handle, "AgentSteeringTarget");
    if (agent == nullptr)
        return false;
    if (agent->state == AgentStateOffMesh)
        out = m_LinkTraversals[handle].linkEnd;
    else if (agent->cornerCount == 0)
        out = agent->corridor.target;
    else
        out = agent->cornerVerts[0];
    return true;
}

bool CrowdManager::AgentHasPath(int handle) const
{
    const CrowdAgent* agent = CheckedAgent(handle, "AgentHasPath");
    // A path inside a single polygon is recognised by its corners, a longer one by its polygon
    // count too.
    return agent && (agent->cornerCount > 0 || agent->corridor.pathCount > 1);
}

bool CrowdManager::AgentPathPending(int handle) const
{
    const CrowdAgent* agent = CheckedAgent(handle, "AgentPathPending");
    return agent && (agent->flags & FlagRequestPending) != 0;
}

bool CrowdManager::AgentPathStale(int handle) const
{
    const CrowdAgent* agent = CheckedAgent(handle, "AgentPathStale");
    return agent && agent->corridor.IsStale();
}

// Sums the distances along the corners, but only if the last one is the path's end; otherwise the
// rest is unknown and the result is INFINITY. From the origin, corners at (3, 0, 0) and (3, 0, 4)
// give 3 + 4 = 7. Without corners, the straight distance is used when the corridor is a single
// polygon.
float CrowdManager::RemainingDistance(const Vector3f& position, int cornerCount, const uint8_t* cornerFlags,
                                      const Vector3f* cornerPositions, const CrowdAgent& agent) const
{
    if (cornerCount <= 0)
        return agent.corridor.pathCount == 1 ? Magnitude(agent.corridor.target - position) : INFINITY;
    if ((cornerFlags[cornerCount - 1] & kStraightPathEnd) == 0)
        return INFINITY;
    float length = Magnitude(cornerPositions[0] - position);
    for (int i = 1; i < cornerCount; ++i)
        length += Magnitude(cornerPositions[i] - cornerPositions[i - 1]);
    return length;
}

const dtQueryFilter* CrowdManager::AgentFilter(int handle) const
{
    return CheckedAgent(handle, "AgentFilter") ? &m_AgentFilters[handle] : nullptr;
}

static bool CrowdCheckAreaCost(const char* operation, int area, float cost)
{
    if (area < 0 || area >= kNavMeshAreaCount)
    {
        ErrorString(Format("CrowdManager::%s: area %d is outside 0..31", operation, area).c_str());
        return false;
    }
    if (!std::isfinite(cost))
    {
        ErrorString(Format("CrowdManager::%s: the cost of area %d is not a finite number", operation, area).c_str());
        return false;
    }
    return true;
}

void CrowdManager::SetAgentAreaCost(int handle, int area, float cost)
{
    if (CheckedAgent(handle, "SetAgentAreaCost") == nullptr || !CrowdCheckAreaCost("SetAgentAreaCost", area, cost))
        return;
    // Setting the same cost again does not make the path stale.
    if (m_AgentFilters[handle].areaCost[area] != cost)
    {
        m_AgentFilters[handle].areaCost[area] = cost;
        MarkFilterChanged(handle);
    }
}

// Costs past the end of the list keep their values, and entries beyond the last area are ignored.
// The present path is not marked stale here.
void CrowdManager::SetAgentAreaCosts(int handle, const float* costs, int count)
{
    if (CheckedAgent(handle, "SetAgentAreaCosts") == nullptr)
        return;
    if (count > 0 && costs == nullptr)
    {
        ErrorString("CrowdManager::SetAgentAreaCosts: no cost list given");
        return;
    }
    const int n = count < kNavMeshAreaCount ? count : kNavMeshAreaCount;
    for (int i = 0; i < n; ++i)
        m_AgentFilters[handle].areaCost[i] = costs[i];
}

// Changes the default for agents added later and overwrites the cost in active agents, even one
// set for a single agent. Unused slots can be skipped, since AddAgent gives them a fresh copy of
// the default filter.
void CrowdManager::SetAreaCost(int area, float cost)
{
    if (!CrowdCheckAreaCost("SetAreaCost", area, cost))
        return;
    m_DefaultFilter.areaCost[area] = cost;
    for (int i = 0; i < m_AgentCapacity; ++i)
        if ((m_Agents[i].flags & FlagActive) && m_AgentFilters[i].areaCost[area] != cost)
        {
            m_AgentFilters[i].areaCost[area] = cost;
            MarkFilterChanged(i);
        }
}

bool CrowdManager::AddObstacle(int& handle)
{
    handle = -1;
    if (m_ObstacleFreeHead >= m_ObstacleCapacity)
    {
        if (!GrowObstacles(m_ObstacleCapacity > 0 ? 2 * m_ObstacleCapacity : 1))
            return false;
    }
    const int slot = m_ObstacleFreeHead;
    CrowdObstacle& obstacle = m_Obstacles[slot];
    // The link has to be read before the memset below wipes it. The new obstacle is a capsule
    // without size until a shape is set.
    m_ObstacleFreeHead = obstacle.nextFree;
    memset(static_cast<void*>(&obstacle), 0, sizeof(CrowdObstacle));
    obstacle.shape = kCrowdObstacleCapsule;
    handle = slot;
    return true;
}

void CrowdManager::RemoveObstacle(int& handle)
{
    CrowdObstacle* obstacle = CheckedObstacle(handle, "RemoveObstacle");
    if (obstacle != nullptr)
    {
        obstacle->shape = kCrowdObstacleUnused;
        obstacle->nextFree = m_ObstacleFreeHead;
        m_ObstacleFreeHead = handle;
    }
    handle = -1;
}

void CrowdManager::SetObstacleMotion(int handle, const Vector3f& position, const Vector3f& velocity)
{
    if (CrowdObstacle* obstacle = CheckedObstacle(handle, "SetObstacleMotion"))
    {
        obstacle->position = position;
        obstacle->velocity = velocity;
    }
}

// worldExtents depends on size and axes but not on position, so it is worked out here and
// SetObstacleMotion can leave it alone.
void CrowdManager::SetObstacleCapsule(int handle, const Vector3f& halfExtents, const Vector3f& xAxis,
                                      const Vector3f& yAxis, const Vector3f& zAxis)
{
    CrowdObstacle* obstacle = CheckedObstacle(handle, "SetObstacleCapsule");
    if (obstacle == nullptr)
        return;
    obstacle->shape = kCrowdObstacleCapsule;
    obstacle->halfExtents = halfExtents;
    obstacle->xAxis = xAxis;
    obstacle->yAxis = yAxis;
    obstacle->zAxis = zAxis;
    obstacle->worldExtents = CalcCapsuleWorldExtents(halfExtents, yAxis);
}

void CrowdManager::SetObstacleBox(int handle, const Vector3f& halfExtents, const Vector3f& xAxis, const Vector3f& yAxis,
                                  const Vector3f& zAxis)
{
    CrowdObstacle* obstacle = CheckedObstacle(handle, "SetObstacleBox");
    if (obstacle == nullptr)
        return;
    obstacle->shape = kCrowdObstacleBox;
    obstacle->halfExtents = halfExtents;
    obstacle->xAxis = xAxis;
    obstacle->yAxis = yAxis;
    obstacle->zAxis = zAxis;
    obstacle->worldExtents = CalcBoxWorldExtents(halfExtents, xAxis, yAxis, zAxis);
}

// Ends a request whether it succeeded or failed. It is called for the head of the queue, so a
// search still held by m_PathQueue is that agent's own and can be cancelled.
void CrowdManager::FinishRequest(int index)
{
    CrowdAgent& agent = m_Agents[index];
    agent.requestState = RequestNone;
    agent.flags &= static_cast<uint8_t>(~FlagRequestPending);
    m_PathQueue.Cancel();
    m_CurrentRequest = 0;
    DropRequestEntry(index);
}

// Advances the request at the head of the queue. A queued one starts its search and waits for the
// next call; a searching one spends iterations from the frame's budget. When a request ends with
// budget left, the next one starts in the same call, so a search that takes 60 of 100 iterations
// still lets its successor begin.
void CrowdManager::UpdatePathRequests()
{
    int budget = m_PathfindingIterationsPerFrame;
    while (m_RequestCount > 0)
    {
        const int index = m_RequestQueue[0];
        CrowdAgent& agent = m_Agents[index];
        // The agent's path was reset after it was queued. Its entry goes without costing any
        // budget.
        if ((agent.flags & FlagActive) == 0 || (agent.flags & FlagRequestPending) == 0)
        {
            if (agent.requestState == RequestSearching)
            {
                m_PathQueue.Cancel();
                m_CurrentRequest = 0;
            }
            agent.requestState = RequestNone;
            DropRequestEntry(index);
            continue;
        }
        const dtQueryFilter& filter = m_AgentFilters[index];
        bool keep = false;
        if (agent.requestState == RequestQueued)
        {
            Vector3f endPos;
            const PolyRef start = agent.corridor.FirstPoly();
            const Vector3f startPos = agent.corridor.position;
            // Looks the destination up again, since it may have changed while the request waited.
            // On failure requestRef becomes 0 and the request ends.
            if (FindNearest(agent.destination, filter, agent.requestRef, endPos) && start != 0)
            {
                m_CurrentRequest = m_PathQueue.Request(start, agent.requestRef, startPos, endPos, filter);
                // Cuts the corridor down to the polygon from which the search starts.
                // TakeFinishedPath relies on this when it joins the result to the corridor's last
                // polygon.
                if (m_CurrentRequest != 0 && agent.corridor.SetPath(startPos, m_CrowdQuery, &start, 1, false))
                {
                    agent.requestState = RequestSearching;
                    keep = true;
                }
                else if (m_CurrentRequest != 0)
                {
                    // No memory for the corridor: give the slot back and fail like a failed search.
                    m_PathQueue.Cancel();
                    m_CurrentRequest = 0;
                    agent.corridor.SetValid(false);
                }
            }
        }
        else if (agent.requestState == RequestSearching)
        {
            int used = 0;
            m_PathQueue.Update(budget, &used);
            budget -= used;
            const NavStatus s = m_PathQueue.RequestStatus(m_CurrentRequest);
            // A failed search marks the corridor invalid; one still in progress keeps its place at
            // the head of the queue.
            if (NavStatusFailed(s))
                agent.corridor.SetValid(false);
            else if (NavStatusInProgress(s))
                keep = true;
            else if (NavStatusSucceeded(s))
                TakeFinishedPath(index, s);
        }
        // Later entries wait while a search holds the queue's only slot.
        if (keep)
            break;
        FinishRequest(index);
        if (budget <= 0)
            break;
    }
}

// Joins a finished search to the corridor as it is now. The early returns leave the corridor's
// polygons unchanged, and UpdatePathRequests still finishes the request afterwards.
void CrowdManager::TakeFinishedPath(int index, NavStatus status)
{
    CrowdAgent& agent = m_Agents[index];
    const int needed = m_PathQueue.PathCount(m_CurrentRequest);
    if (needed > m_PathBufferCapacity)
    {
        // Rounds up to whole steps of 32: 33 polygons get room for 64. If that fails, the old
        // buffer stays and its capacity limits what TakeResult writes.
        const int capacity = ((needed + kCrowdPathBufferStep - 1) / kCrowdPathBufferStep) * kCrowdPathBufferStep;
        if (CrowdReallocArray(m_PathBuffer, capacity))
            m_PathBufferCapacity = capacity;
    }
    int count = 0, stamp = 0;
    Vector3f endPos;
    if (!NavStatusSucceeded(
            m_PathQueue.TakeResult(m_CurrentRequest, m_PathBuffer, count, endPos, stamp, m_PathBufferCapacity)))
        return;
    agent.corridor.stamp = stamp;
    // The result must begin where the corridor ends, or the two cannot be joined.
    if (count == 0 || m_PathBuffer[0] != agent.corridor.LastPoly())
        return;
    // The agent may have walked on while the search ran: keep the polygons it entered.
    const int walked = agent.corridor.pathCount - 1;
    if (walked > 0)
    {
        // Keeps the joined path within the buffer by dropping its far end: with room for 64, 3
        // walked polygons and 63 found, 61 of the found ones stay.
        if (walked + count > m_PathBufferCapacity)
            count = m_PathBufferCapacity - walked;
        if (count <= 0)
            return;
        // The ranges overlap, so this needs memmove. A corridor A, B, C and a result C, D, E
        // become A, B, C, D, E, with the shared C stored once.
        memmove(m_PathBuffer + walked, m_PathBuffer, sizeof(PolyRef) * static_cast<size_t>(count));
        memcpy(m_PathBuffer, agent.corridor.path, sizeof(PolyRef) * static_cast<size_t>(walked));
        count += walked;
    }
    // The path stops short of the requested polygon, because it is partial or was cut above. The
    // end point moves to the nearest point on the last polygon, so that the target lies on the
    // path.
    if (m_PathBuffer[count - 1] != agent.requestRef)
    {
        Vector3f closest;
        if (m_CrowdQuery == nullptr || m_CrowdQuery->nearestPointOnPoly(m_PathBuffer[count - 1], endPos, closest) !=
                                           kNavStatusSuccess)
            return;
        endPos = closest;
    }
    // Out of memory for the new path: the old corridor must not pass for it.
    if (!agent.corridor.SetPath(endPos, m_CrowdQuery, m_PathBuffer, count, (status & kNavStatusPartialResult) != 0))
        agent.corridor.SetValid(false);
}
