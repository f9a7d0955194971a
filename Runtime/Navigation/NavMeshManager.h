#pragma once
// The one owner of the runtime navigation state: the mesh built from the
// tiles of the loaded NavMeshData assets (one surface per asset), the query
// object, the height query and the crowd. Main thread only, except for the
// crowd's own jobs.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

class CrowdManager;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshData;
class NavMeshObstacle;
class OffMeshLink;
class dtNavMesh;
class dtNavMeshQuery;
struct NavMeshTileData;

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    int mask; // polygon flags: one bit per area
    bool hit;
};

// A 32-bit int in the path record, as scripts read it.
enum NavMeshPathStatus : int32_t
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2
};

// The native record behind a script's path.
struct NavMeshPath
{
    NavMeshPath();
    int stamp;  // the mesh's off-mesh change counter when the path was made
    NavMeshPathStatus status;
    dynamic_array<PolyRef> polygons;
    Vector3f sourcePosition;
    Vector3f targetPosition;
};

struct NavMeshTriangulation
{
    NavMeshTriangulation();
    dynamic_array<Vector3f> vertices;
    dynamic_array<int> indices; // three per triangle
    dynamic_array<int> areas;   // one per triangle
};

struct NavMeshTileRecord
{
    Vector3f boundsMin;
    Vector3f boundsMax;
    int x;
    int y;
    int surfaceID;
};

struct NavMeshSurface
{
    NavMeshData* data; // not owned: the mesh uses its tile bytes in place
    std::vector<std::pair<int, int>> tiles;
    std::vector<PolyRef> connections;
};

// A registered obstacle and what it is now: cut into the mesh or avoided by the crowd.
struct ObstacleEntry
{
    NavMeshObstacle* obstacle;
    int carvingHandle; // -1 while not carving
    int crowdHandle;   // -1 while not a crowd obstacle
};

class NavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager();

    // Surface ID, 0 when nothing was loaded.
    [[nodiscard]] int LoadData(NavMeshData& data);
    void RemoveSurface(int surfaceID);
    void UnloadData(const NavMeshData& data);
    void Cleanup();
    void CollectLoadedData(std::set<int>& instanceIDs) const;

    [[nodiscard]] bool Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target,
                               const dtQueryFilter& filter) const;
    [[nodiscard]] bool FindClosestEdge(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter) const;
    [[nodiscard]] bool SamplePosition(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter,
                                      float maxDistance) const;
    // Polygon count; 0 (path untouched) when either end is not near the mesh.
    [[nodiscard]] int CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                    const dtQueryFilter& filter) const;
    [[nodiscard]] int CalculateCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const;
    void Triangulate(NavMeshTriangulation& out) const;

    void SetAvoidancePredictionTime(float seconds);
    float GetAvoidancePredictionTime() const { return m_AvoidancePredictionTime; }
    void SetPathfindingIterationsPerFrame(int iterations);
    int GetPathfindingIterationsPerFrame() const { return m_PathfindingIterationsPerFrame; }
    void SetAreaCost(int area, float cost);

    [[nodiscard]] PolyRef AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int userID,
                                               uint8_t bidirectional, int area);
    void RemoveOffMeshConnection(PolyRef ref);
    void SetOffMeshConnectionActive(PolyRef ref, bool active);
    // A negative cost removes the modifier. False (reported) without a mesh or for a stale reference.
    [[nodiscard]] bool SetOffMeshConnectionCostModifier(PolyRef ref, float cost);
    [[nodiscard]] bool GetOffMeshConnectionEndPoints(PolyRef ref, Vector3f& start, Vector3f& end, float& width) const;
    bool IsOffMeshConnectionOccupied(PolyRef ref) const;

    // Tiles for carving.
    void CollectTiles(std::vector<NavMeshTileRecord>& out) const;
    const NavMeshTileData* FindBakedTile(int surfaceID, int x, int y) const;
    void RemoveTileAt(int surfaceID, int x, int y);
    // True when the baked tile is in place afterwards, or when there is none to restore.
    [[nodiscard]] bool RestoreBakedTile(int surfaceID, int x, int y);
    // The mesh takes the bytes over (allocated through the navigation hooks);
    // bytes it refuses are released and the refusal is reported.
    [[nodiscard]] bool AddCarvedTile(uint8_t* bytes, int size, int surfaceID);

    // Component registries: the handle is the index in the list; unregistering
    // moves the last entry into the freed index.
    void RegisterAgent(NavMeshAgent& agent, int& handle);
    void UnregisterAgent(int& handle);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& handle);
    void UnregisterObstacle(int& handle);
    void RegisterOffMeshLink(OffMeshLink& link, int& handle);
    void UnregisterOffMeshLink(int& handle);
    int GetAgentCount() const { return static_cast<int>(m_Agents.size()); }
    int GetObstacleCount() const { return static_cast<int>(m_Obstacles.size()); }
    const ObstacleEntry& GetObstacleEntry(int i) const { return m_Obstacles[i]; }
    int GetOffMeshLinkCount() const { return static_cast<int>(m_Links.size()); }

    // The frame's navigation step: off-mesh links, then the crowd moves by the
    // time manager's delta time and the agents' transforms follow.
    void Update();
    void UpdateOffMeshLinks();
    void UpdateCrowd(float dt);
    // After the behaviours' Update: obstacles decide between carving and avoidance,
    // then the carving schedules the tiles their changes touch.
    void UpdateObstacles();
    void UpdateCarving();
    NavMeshCarving* GetCarving() const { return m_Carving; }
    // How the last UpdateCrowd split the agents' transform writes.
    int LastTransformJobCount() const { return m_LastTransformJobCount; }
    const int* LastTransformJobSlices() const { return m_TransformSliceCount; }
    // Transform jobs for that many agents: count / 10 + 1, at most 16.
    static int TransformJobCount(int agentCount);

    const dtNavMesh* GetNavMesh() const { return m_Mesh; }
    dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    CrowdManager* GetCrowdManager() const { return m_Crowd; }
    const NavMeshParams& GetBakeSettings() const { return m_BakeSettings; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    int GetSurfaceCount() const { return static_cast<int>(m_Surfaces.size()); }

private:
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    void Initialize(const NavMeshData& data);
    [[nodiscard]] bool InitializeCrowd();
    [[nodiscard]] int AddSurface(NavMeshData& data);
    void PlaceWaitingAgents();
    static void RunTransformSlice(void* context, unsigned slice);
    [[nodiscard]] bool SnapToMesh(const Vector3f& position, const dtQueryFilter& filter, PolyRef& ref,
                                  Vector3f& nearest) const;

    NavMeshParams m_BakeSettings;
    Vector3f m_QueryExtents;
    float m_AvoidancePredictionTime;
    int m_PathfindingIterationsPerFrame;
    CrowdManager* m_Crowd;
    NavMeshCarving* m_Carving; // made with the crowd, kept for the manager's life
    dtNavMesh* m_Mesh;
    dtNavMeshQuery* m_Query;
    HeightMeshQuery* m_HeightQuery;
    int m_NextSurfaceID;
    std::map<int, NavMeshSurface> m_Surfaces;
    std::vector<NavMeshAgent*> m_Agents;
    std::vector<ObstacleEntry> m_Obstacles;
    std::vector<OffMeshLink*> m_Links;
    int m_LastTransformJobCount;
    int m_TransformSliceFirst[16];
    int m_TransformSliceCount[16];
};

// The process's manager, null before it is created and after it is destroyed.
NavMeshManager* GetNavMeshManager();
// Create also installs the navigation allocation hooks; Destroy removes them.
void CreateNavMeshManager();
void DestroyNavMeshManager();
