#pragma once
// Obstacles cut into the baked tiles while the game runs: one slot per
// carving obstacle, the tiles its changes touch rebuilt from the baked bytes
// in one job each, and the results swapped into the mesh on the main thread.
#include <set>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"

class NavMeshManager;
class NavMeshObstacle;

struct CarveSlot
{
    CarveShape shape;
    MinMaxAABB carvedBounds; // empty until carved
    NavMeshObstacle* obstacle; // null while the slot is free
    int32_t stamp;             // the obstacle's change counter when the shape was taken; -1 never
};

// One tile to rebuild. The baked bytes are resolved on the main thread when
// the job is prepared: a job never looks at the manager's surfaces.
struct CarveJob
{
    int32_t surfaceID;
    int32_t x;
    int32_t y;
    const uint8_t* baked; // the asset's bytes, null when the key has no baked tile
    int32_t bakedSize;
    std::vector<CarveShape> shapes;
};

struct CarveResult
{
    uint8_t* data; // navigation allocator; owned here until applied or discarded
    int32_t size;
    int32_t status; // CarvedTileStatus
};

class NavMeshCarving
{
public:
    explicit NavMeshCarving(NavMeshManager& manager);
    // Waits for running jobs and frees their results.
    ~NavMeshCarving();

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    void RemoveObstacle(int& handle);
    void AddSurface(int surfaceID);
    void PrepareJobs();
    void ScheduleJobs();
    // Waits for the jobs, then swaps their tiles into the mesh.
    void ApplyResults();
    // Waits for the jobs and drops their tiles (the mesh is going away).
    void DiscardResults();

    int JobCount() const { return static_cast<int>(m_Jobs.size()); }
    const CarveJob& GetJob(int i) const { return m_Jobs[i]; }
    int SlotCount() const { return static_cast<int>(m_Slots.size()); }

    // Shapes in position order (x, z, y), the larger first on equal positions:
    // the rebuild depends on the order, obstacles' registration must not.
    static bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);

private:
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;
    static void CarveTileJob(void* context, unsigned index);
    void Wait();
    void ClearJobs();

    NavMeshManager& m_Manager;
    JobFence m_Fence;
    bool m_Scheduled;
    std::vector<CarveSlot> m_Slots;
    std::vector<int> m_FreeSlots;
    std::vector<MinMaxAABB> m_DirtyBounds;
    std::set<int> m_NewSurfaces;
    std::vector<CarveJob> m_Jobs;
    std::vector<CarveResult> m_Results;
    float m_WalkableHeight; // of the mesh the jobs carve, taken when they are prepared
    float m_WalkableRadius;
    float m_TileSize;
};
