/*
 * Turns obstacle changes into rebuilt tiles in three steps that must run in this order:
 * PrepareJobs lists the touched tiles, ScheduleJobs carves them and ApplyResults swaps the outcome
 * into the mesh. PrepareJobs compares each live obstacle's change counter with the stamp in its
 * slot and gathers the bounds it left and those it has now; tiles near either, or on a new
 * surface, are candidates. Workers reach m_Jobs, m_Results and the walkable sizes through a raw
 * pointer to this object, so Wait must come before anything that clears or refills them.
 */
#include "Runtime/Navigation/Carving/NavMeshCarving.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"

namespace
{
bool OverlapsAny(const std::vector<MinMaxAABB>& list, const MinMaxAABB& box)
{
    for (const MinMaxAABB& b : list)
        if (CarveBoundsOverlap(b, box))
            return true;
    return false;
}
}

NavMeshCarving::NavMeshCarving(NavMeshManager& manager)
    : m_Manager(manager), m_Scheduled(false), m_WalkableHeight(0.0f), m_WalkableRadius(0.0f), m_TileSize(0.0f)
{
}

NavMeshCarving::~NavMeshCarving()
{
    DiscardResults();
}

bool NavMeshCarving::CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    // Strict comparisons give false both ways for equal shapes, as std::sort requires. At one
    // position, extents (2, 1, 2) with squared length 9 come before (1, 1, 1) with 3.
    if (a.position.x != b.position.x)
        return a.position.x < b.position.x;
    if (a.position.z != b.position.z)
        return a.position.z < b.position.z;
    if (a.position.y != b.position.y)
        return a.position.y < b.position.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

// The handle is an index into m_Slots, which never shrinks, so it holds until RemoveObstacle. The
// slot keeps a bare pointer that PrepareJobs follows: remove the obstacle before destroying it.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    int index;
    if (!m_FreeSlots.empty())
    {
        index = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        index = static_cast<int>(m_Slots.size());
        m_Slots.push_back(CarveSlot());
    }
    CarveSlot& slot = m_Slots[index];
    slot.shape = CarveShape();
    slot.carvedBounds = MinMaxAABB();
    slot.obstacle = &obstacle;
    slot.stamp = -1;
    handle = index;
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_Slots.size()) || m_Slots[handle].obstacle == nullptr)
        return;
    CarveSlot& slot = m_Slots[handle];
    slot.obstacle = nullptr;
    // The cut is still in the mesh; these bounds make the next PrepareJobs rebuild the tiles under
    // it. The index can go to the next obstacle added, so no copy of the handle may be used
    // afterwards.
    m_DirtyBounds.push_back(slot.carvedBounds);
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void NavMeshCarving::AddSurface(int surfaceID)
{
    m_NewSurfaces.insert(surfaceID);
}

void NavMeshCarving::PrepareJobs()
{
    // The jobs of the last pass must be out of the way before new ones are listed.
    ApplyResults();
    int active = 0;
    for (const CarveSlot& slot : m_Slots)
        active += slot.obstacle != nullptr ? 1 : 0;
    if (active == 0 && m_DirtyBounds.empty())
        return;
    std::vector<MinMaxAABB> changed;
    for (CarveSlot& slot : m_Slots)
    {
        if (slot.obstacle == nullptr || slot.obstacle->GetChangeCounter() == slot.stamp)
            continue;
        slot.stamp = slot.obstacle->GetChangeCounter();
        // Must be read before the new shape replaces it: an obstacle that moved from one tile to
        // another needs both rebuilt, the old one to close its hole.
        m_DirtyBounds.push_back(slot.carvedBounds);
        slot.obstacle->GetCarveShape(slot.shape);
        slot.carvedBounds = MinMaxAABB(slot.shape.boundsMin, slot.shape.boundsMax);
        changed.push_back(slot.carvedBounds);
    }
    if (changed.empty() && m_DirtyBounds.empty() && m_NewSurfaces.empty())
        return;
    const NavMeshParams& params = m_Manager.GetBakeSettings();
    m_WalkableHeight = params.walkableHeight;
    m_WalkableRadius = params.walkableRadius;
    m_TileSize = params.tileSize;
    // The tiles are grown instead of the obstacles. 1.415 is just over the square root of 2, the
    // distance in radii a right-angled corner moves when OffsetPolygon2D widens an outline. The
    // top rises by the walkable height because hulls reach that far below their obstacle.
    const float grow = 1.415f * params.walkableRadius;
    std::vector<NavMeshTileRecord> tiles;
    m_Manager.CollectTiles(tiles);
    for (const NavMeshTileRecord& tile : tiles)
    {
        MinMaxAABB bounds(tile.boundsMin, tile.boundsMax);
        bounds.m_Min.x -= grow;
        bounds.m_Min.z -= grow;
        bounds.m_Max.x += grow;
        bounds.m_Max.z += grow;
        bounds.m_Max.y += params.walkableHeight;
        const bool fresh = m_NewSurfaces.count(tile.surfaceID) != 0;
        const bool dirty = !fresh && OverlapsAny(m_DirtyBounds, bounds);
        if (!fresh && !dirty && !OverlapsAny(changed, bounds))
            continue;
        CarveJob job;
        job.surfaceID = tile.surfaceID;
        job.x = tile.x;
        job.y = tile.y;
        for (const CarveSlot& slot : m_Slots)
            if (slot.obstacle != nullptr && CarveBoundsOverlap(slot.carvedBounds, bounds))
                job.shapes.push_back(slot.shape);
        // A dirty tile is rebuilt even with no shapes left, since it may still show an old cut; a
        // fresh one without shapes needs no job.
        if (job.shapes.empty() && !dirty)
            continue;
        const NavMeshTileData* baked = m_Manager.FindBakedTile(tile.surfaceID, tile.x, tile.y);
        // The job holds a bare pointer into these bytes, so they must stay in place until Wait
        // returns.
        job.baked = baked != nullptr && !baked->m_MeshData.empty() ? baked->m_MeshData.data() : nullptr;
        job.bakedSize = job.baked != nullptr ? static_cast<int32_t>(baked->m_MeshData.size()) : 0;
        m_Jobs.push_back(std::move(job));
    }
    const CarveResult none = {nullptr, 0, kCarvedTileRebuilt};
    m_Results.assign(m_Jobs.size(), none);
    m_NewSurfaces.clear();
    m_DirtyBounds.clear();
}

void NavMeshCarving::CarveTileJob(void* context, unsigned index)
{
    NavMeshCarving& carving = *static_cast<NavMeshCarving*>(context);
    CarveJob& job = carving.m_Jobs[index];
    CarveResult& result = carving.m_Results[index];
    result.data = nullptr;
    result.size = 0;
    // Stands when there are no baked bytes: ApplyResults then removes the tile and adds none.
    result.status = kCarvedTileFailed;
    if (job.baked == nullptr)
        return;
    std::sort(job.shapes.begin(), job.shapes.end(), &NavMeshCarving::CompareCarveShapes);
    uint8_t* data = nullptr;
    int size = 0;
    result.status = BuildCarvedTile(data, size, job.baked, job.bakedSize, static_cast<int>(job.shapes.size()),
                                    job.shapes.data(), carving.m_WalkableHeight, carving.m_WalkableRadius, carving.m_TileSize);
    result.data = data;
    result.size = size;
}

void NavMeshCarving::ScheduleJobs()
{
    if (m_Jobs.empty() || m_Scheduled)
        return;
    // Without a scheduler the jobs run right here, and m_Scheduled stays false because there is no
    // fence to wait for.
    if (GetJobScheduler() == nullptr)
    {
        for (size_t i = 0; i < m_Jobs.size(); ++i)
            CarveTileJob(this, static_cast<unsigned>(i));
        return;
    }
    ScheduleJobForEach(m_Fence, &NavMeshCarving::CarveTileJob, this, static_cast<int>(m_Jobs.size()));
    m_Scheduled = true;
}

void NavMeshCarving::Wait()
{
    if (!m_Scheduled)
        return;
    SyncFence(m_Fence);
    m_Scheduled = false;
}

void NavMeshCarving::ApplyResults()
{
    Wait();
    for (size_t i = 0; i < m_Jobs.size() && i < m_Results.size(); ++i)
    {
        const CarveJob& job = m_Jobs[i];
        CarveResult& result = m_Results[i];
        if (result.status == kCarvedTileUnchanged)
        {
            static_cast<void>(m_Manager.RestoreBakedTile(job.surfaceID, job.x, job.y)); // reported inside
            continue;
        }
        m_Manager.RemoveTileAt(job.surfaceID, job.x, job.y);
        if (result.status == kCarvedTileRebuilt && result.data != nullptr && result.size > 0)
            static_cast<void>(m_Manager.AddCarvedTile(result.data, result.size, job.surfaceID)); // takes the bytes
        // ClearJobs frees every pointer it still finds, so a buffer handed to the mesh must not
        // stay listed.
        result.data = nullptr;
    }
    ClearJobs();
}

void NavMeshCarving::DiscardResults()
{
    Wait();
    ClearJobs();
}

void NavMeshCarving::ClearJobs()
{
    for (CarveResult& result : m_Results)
        if (result.data != nullptr)
            NavFree(result.data);
    m_Results.clear();
    m_Jobs.clear();
}
