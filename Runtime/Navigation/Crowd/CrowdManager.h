#pragma once
// The crowd: pools of agents and avoidance obstacles named by their pool
// index (-1 for none), each agent's query filter, the queue of move requests
// and the off-mesh links being traversed. The pools grow by reallocation, so
// callers keep handles, never pointers to records.
#include <set>

#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"
#include "Runtime/Navigation/Crowd/PathCorridor.h"

class AgentHashGrid;
class HeightMeshQuery;

struct CrowdAgentSettings
{
    float radius;
    float height;
    float acceleration;
    float speed;
    float stoppingDistance;
    uint32_t walkableMask;
    uint8_t priority;       // larger is more important
    uint8_t behaviourFlags; // kCrowdBehaviour*
    uint8_t obstacleAvoidanceType;
};

enum : uint8_t
{
    kCrowdBehaviourAvoidance = 0x01,
    kCrowdBehaviourAutoTraverseLinks = 0x02,
    kCrowdBehaviourAutoBraking = 0x04,
    kCrowdBehaviourAutoRepath = 0x08
};

const int kCrowdAvoidanceParamCount = 5;
const int kCrowdMaxNeighbours = 8;
const int kCrowdMaxCorners = 4;
const int kCrowdMaxWallSegments = 8;

struct CrowdNeighbour
{
    int gridId;
    float timeToContact;
};

struct WallSegment
{
    Vector3f p;
    Vector3f q;
    float squaredDistance;
};

struct WallSegmentCache
{
    Vector3f centre; // position of the last refresh; the largest float when reset
    WallSegment segments[kCrowdMaxWallSegments];
    int segmentCount;

    void Reset();
    void AddSegment(float squaredDistance, const Vector3f& p, const Vector3f& q);
    // Caches the walls within range of position, found from the polygons around ref.
    void Update(PolyRef ref, const Vector3f& position, float range, dtNavMeshQuery* query, const dtQueryFilter& filter);
};

enum CrowdRequestState : uint8_t
{
    RequestNone = 0,
    RequestQueued = 1,
    RequestSearching = 2
};

enum CrowdAgentState : uint8_t
{
    AgentStateInvalid = 0,
    AgentStateWalking = 1,
    AgentStateOffMesh = 2,
    AgentStateWaitingForLink = 3
};

enum : uint8_t
{
    FlagActive = 0x01,
    FlagBraking = 0x02,
    FlagRequestPending = 0x04,
    FlagStopped = 0x08,
    FlagHasDestination = 0x10,
    FlagRepathRequested = 0x20
};

struct CrowdAgent
{
    AgentCorridor corridor;
    WallSegmentCache boundary;
    CrowdAgentSettings params;
    CrowdNeighbour neighbours[kCrowdMaxNeighbours];
    int neighbourCount; // in a free slot: the next free slot
    PolyRef cornerPolys[kCrowdMaxCorners];
    Vector3f cornerVerts[kCrowdMaxCorners];
    uint8_t cornerFlags[kCrowdMaxCorners];
    int cornerCount;
    Vector3f position;
    Vector3f displacement;
    Vector3f desiredVelocity;
    Vector3f velocity;
    Vector3f plannedVelocity;
    Vector3f actualVelocity;
    float remainingDistance; // -1 unknown, +infinity unknown on a link
    float topologyTimer;
    float desiredSpeed;
    Vector3f destination;
    Vector3f requestTarget;
    PolyRef requestRef;
    uint8_t requestState;
    uint8_t state;
    uint8_t flags;
    bool arrivalSnapPending; // set by steering, applied before avoidance reads positions
};

struct CrowdAgentLinkTraversal
{
    Vector3f entryPos;
    Vector3f linkStart;
    Vector3f linkEnd;
    PolyRef linkRef;
    float travelled;
    float linkLength;
};

enum : int
{
    kCrowdObstacleUnused = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2
};

struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f halfExtents;
    Vector3f worldExtents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    int shape;
    int nextFree;
};

class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();

    [[nodiscard]] bool Init(int agentCapacity);
    void SetAvoidanceParams(int index, const AvoidanceSamplingParams& params);
    const AvoidanceSamplingParams* AvoidanceParams(int index) const;
    [[nodiscard]] bool SetNavMesh(const dtNavMesh* navMesh, HeightMeshQuery* heightQuery, float searchRadius,
                                  int maxNodes);

    float m_AvoidancePredictionTime;
    int m_PathfindingIterationsPerFrame;

    // Agents.
    [[nodiscard]] bool AddAgent(int& handle, const Vector3f& position, const CrowdAgentSettings& params);
    void RemoveAgent(int& handle);
    void UpdateAgentParameters(int handle, const CrowdAgentSettings& params);
    [[nodiscard]] bool SetDestination(int handle, const Vector3f& position);
    void ResetAgentPath(int handle);
    void SetAgentPath(int handle, const Vector3f& sourcePos, const Vector3f& targetPos, const PolyRef* polys, int count,
                      bool partial);
    void SyncAgentPosition(int handle, const Vector3f& position);
    void MoveAgentCorridor(int handle, const Vector3f& position);
    void SetAgentVelocity(int handle, const Vector3f& velocity);
    void SetAgentStopped(int handle, bool stopped);
    void CompleteOffMeshLink(int handle, bool moveToEnd);
    const CrowdAgentLinkTraversal* AgentLinkTraversal(int handle) const;
    void SetAgentLink(int handle, PolyRef ref);
    [[nodiscard]] bool AgentDestination(int handle, Vector3f& out) const;
    [[nodiscard]] bool AgentSteeringTarget(int handle, Vector3f& out) const;
    bool AgentHasPath(int handle) const;
    bool AgentPathPending(int handle) const;
    bool AgentPathStale(int handle) const;
    float RemainingDistance(const Vector3f& position, int cornerCount, const uint8_t* cornerFlags,
                            const Vector3f* cornerPositions, const CrowdAgent& agent) const;
    const dtQueryFilter* AgentFilter(int handle) const;
    void SetAgentAreaCost(int handle, int area, float cost);
    void SetAgentAreaCosts(int handle, const float* costs, int count);
    void SetAreaCost(int area, float cost);
    bool IsLinkOccupied(PolyRef ref) const { return m_OccupiedLinks.count(ref) != 0; }
    void MarkLinkOccupied(PolyRef ref) { m_OccupiedLinks.insert(ref); }

    // Obstacles.
    [[nodiscard]] bool AddObstacle(int& handle);
    void RemoveObstacle(int& handle);
    void SetObstacleMotion(int handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(int handle, const Vector3f& halfExtents, const Vector3f& xAxis, const Vector3f& yAxis,
                            const Vector3f& zAxis);
    void SetObstacleBox(int handle, const Vector3f& halfExtents, const Vector3f& xAxis, const Vector3f& yAxis,
                        const Vector3f& zAxis);

    // Read access; null for a handle that does not name a record in use.
    const CrowdAgent* Agent(int handle) const;
    const CrowdObstacle* Obstacle(int handle) const;
    int AgentCapacity() const { return m_AgentCapacity; }
    int ObstacleCapacity() const { return m_ObstacleCapacity; }
    int RequestQueueCount() const { return m_RequestCount; }
    int RequestQueueEntry(int i) const { return i >= 0 && i < m_RequestCount ? m_RequestQueue[i] : -1; }
    int CurrentRequestHandle() const { return m_CurrentRequest; }
    const dtQueryFilter& DefaultFilter() const { return m_DefaultFilter; }
    const Vector3f& QueryExtents() const { return m_QueryExtents; }
    dtNavMeshQuery* CrowdQuery() const { return m_CrowdQuery; }
    dtNavMeshQuery* JobQuery(int i) const { return i >= 0 && i < kJobQueryCount ? m_JobQueries[i] : nullptr; }

    // Runs the queued move requests within the frame's iteration budget.
    void UpdatePathRequests();

    // Neighbour search: the lists of agents with FlagActive and obstacles in
    // use, the grid over them and one agent's neighbours from it. Grid ids:
    // active agents first, then active obstacles.
    void RebuildActiveLists();
    void UpdateProximityGrid();
    void CollectNeighbours(int index);
    const AgentHashGrid* ProximityGrid() const { return m_Grid; }
    int ActiveAgentCount() const { return m_ActiveAgentCount; }
    int ActiveAgent(int i) const { return i >= 0 && i < m_ActiveAgentCount ? m_ActiveAgents[i] : -1; }
    int ActiveObstacleCount() const { return m_ActiveObstacleCount; }

    static const int kJobQueryCount = 16;

    // One frame of the whole crowd; dt > 0. The per-agent steps run as jobs.
    void Update(float dt);
    // How many jobs an update of activeCount agents uses with that many job workers.
    static int JobCount(int activeCount, int jobWorkerCount);
    // Agents per slice: the larger slices come last.
    static void JobSlices(int activeCount, int jobCount, int* firstOut, int* countOut);
    int LastUpdateJobCount() const { return m_LastJobCount; }
    void UpdateTopologyOptimization(float dt);
    // Horizontal distance to the goal when it is in sight, at most range.
    float DistanceToGoal(const CrowdAgent& agent, float range) const;

private:
    CrowdManager(const CrowdManager&) = delete;
    struct UpdateContext;
    typedef void (CrowdManager::*AgentStep)(int activeIndex, dtNavMeshQuery* query, float dt);
    static void RunJobSlice(void* context, unsigned slice);
    void RunAgentStep(AgentStep step, float dt);
    void CheckPathValidity(int activeIndex, dtNavMeshQuery* query, float dt);
    [[nodiscard]] bool RepairCorridor(int index, dtNavMeshQuery* query);
    void FailCorridor(CrowdAgent& agent, PolyRef agentRef);
    void FindNeighboursAndWalls(int activeIndex, dtNavMeshQuery* query, float dt);
    void SteerAlongCorners(int activeIndex, dtNavMeshQuery* query, float dt);
    void SteerAgent(int activeIndex, dtNavMeshQuery* query, float dt);
    void ApplyArrivalSnap(int activeIndex, dtNavMeshQuery* query, float dt);
    void AvoidNeighbours(int activeIndex, dtNavMeshQuery* query, float dt);
    void IntegrateAgent(int activeIndex, dtNavMeshQuery* query, float dt);
    void FollowCorridor(int activeIndex, dtNavMeshQuery* query, float dt);
    void MeasureVelocity(int activeIndex, dtNavMeshQuery* query, float dt);
    void ResolveCollisions();
    void EnterOffMeshLinks(float dt);
    void TravelOffMeshLinks(float dt);

    CrowdManager& operator=(const CrowdManager&) = delete;

    void FreeAll();
    void RecreateGrid();
    [[nodiscard]] bool GrowAgents(int newCapacity);
    [[nodiscard]] bool GrowObstacles(int newCapacity);
    CrowdAgent* CheckedAgent(int handle, const char* operation) const;
    CrowdObstacle* CheckedObstacle(int handle, const char* operation) const;
    [[nodiscard]] bool FindNearest(const Vector3f& pos, const dtQueryFilter& filter, PolyRef& ref,
                                   Vector3f& nearest) const;
    void QueueMoveRequest(int index, PolyRef ref, const Vector3f& point);
    void DropRequestEntry(int index);
    void MarkFilterChanged(int index);
    // The corridor shrinks to the one polygon (the agent's own) and the agent is invalid.
    void CollapseCorridor(CrowdAgent& agent, PolyRef onto);
    void FinishRequest(int index);
    void TakeFinishedPath(int index, NavStatus status);

    int m_AgentCapacity;
    int m_AgentFreeHead;
    dtQueryFilter m_DefaultFilter;
    CrowdAgent* m_Agents;
    CrowdAgentLinkTraversal* m_LinkTraversals;
    dtQueryFilter* m_AgentFilters;
    PathRequestQueue m_PathQueue;
    AvoidanceSamplingParams m_AvoidanceParams[kCrowdAvoidanceParamCount];
    AgentHashGrid* m_Grid;
    PolyRef* m_PathBuffer;
    int m_PathBufferCapacity;
    std::set<PolyRef> m_OccupiedLinks;
    int* m_ActiveAgents;
    int m_ActiveAgentCount;
    int* m_ActiveObstacles;
    int m_ActiveObstacleCount;
    int m_ObstacleCapacity;
    int m_ObstacleFreeHead;
    CrowdObstacle* m_Obstacles;
    Vector3f m_QueryExtents;
    int m_CurrentRequest;
    int* m_RequestQueue;
    int m_RequestCount;
    const dtNavMesh* m_NavMesh;
    dtNavMeshQuery* m_CrowdQuery;
    dtNavMeshQuery* m_JobQueries[kJobQueryCount];
    HeightMeshQuery* m_HeightQuery;
    int m_LastJobCount;
    int m_SliceFirst[kJobQueryCount];
    int m_SliceCount[kJobQueryCount];
};
