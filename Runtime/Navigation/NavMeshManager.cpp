/*
 * Owns the running navigation state: one mesh shared by all loaded surfaces, the queries on it,
 * the crowd and the carving, plus lists of the registered agents, obstacles and links. Loading the
 * first asset builds the mesh, later assets join it if their bake settings match, and removing the
 * last surface tears it down again. Each frame, Update applies finished carving, refreshes links
 * and steps the crowd, while UpdateObstacles feeds obstacles to the crowd or to carving. Carving
 * jobs read the mesh, so their results are applied or discarded before surfaces change. Components
 * are tracked by handles that are indices into the lists and change when entries move.
 */
#include "Runtime/Navigation/NavMeshManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
const int kManagerQueryNodes = 4096;
const int kManagerCrowdStartAgents = 4;
const int kManagerPathIterations = 65535;
const int kManagerPathGrowth = 32;
const float kManagerDefaultPredictionTime = 2.0f;
const int kManagerDefaultIterations = 100;
// Largest difference, per setting, at which two bakes still count as identical in LoadData.
const float kManagerBakeTolerance = 1e-5f;
const int kManagerMaxTransformJobs = 16;
const int kManagerAgentsPerTransformJob = 10;
const char* const kManagerAgentAndObstacle =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

// One frame's agent transform writes: each job fills its slice of the two arrays.
struct TransformJobContext
{
    NavMeshAgent* const* agents;
    const int* first;
    const int* count;
    float dt;
    // Both arrays have one slot per agent, so jobs working on separate slices never write the same
    // element and need no lock.
    Transform** changed;
    int* masks;
};

NavMeshManager* s_NavMeshManager = nullptr;

// Running out of memory gives null here, which the mesh code can turn into a failed status. Memory
// from this function must go back through ManagerNavFree, since both use the same label.
void* ManagerNavAlloc(size_t size)
{
    return MallocInternal(size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}
void ManagerNavFree(void* pointer)
{
    FreeWithLabel(pointer, kMemAI);
}
// Short-lived buffers of the crowd step, taken on the job workers too.
void* ManagerNavTempAlloc(size_t size)
{
    return MallocInternal(size, 16, kMemTempJobAlloc, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}
void ManagerNavTempFree(void* pointer)
{
    FreeWithLabel(pointer, kMemTempJobAlloc);
}
void* ManagerNavRealloc(void* pointer, size_t size)
{
    return ReallocInternal(pointer, size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

// The boundary between the mesh's status words and the engine's true/false:
// a failed status is reported once here, with its detail bits.
bool ManagerReportStatus(NavStatus status, const char* what)
{
    if (!NavStatusFailed(status))
        return true;
    ErrorString(Format("%s failed. Error code: %x", what, status).c_str());
    return false;
}

// Raycast, FindClosestEdge and SamplePosition use this on failure, so a caller does not see stale
// or half-written fields from an earlier step.
void ManagerFailedHit(NavMeshHit& hit)
{
    hit.position = Vector3f(INFINITY, INFINITY, INFINITY);
    hit.normal = Vector3f::zero;
    hit.distance = INFINITY;
    hit.mask = 0;
    hit.hit = false;
}

bool ManagerPointFinite(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The range test also keeps the shift valid: a negative count or one as wide as the word would be
// undefined. Area 3 gives 8, area -1 gives 0.
uint32_t ManagerAreaFlags(int area)
{
    return area >= 0 && area < kNavMeshAreaCount ? (1u << area) : 0u;
}

// The header of a baked tile's bytes; false when they are too short to hold one.
bool ManagerReadTileHeader(const NavMeshTileData& tile, TileHeader& header)
{
    if (tile.m_MeshData.size() < sizeof(TileHeader))
        return false;
    // Copied rather than cast, so the bytes need no particular alignment. Only the length has been
    // tested; the content of the header is taken as it is.
    memcpy(&header, tile.m_MeshData.data(), sizeof(TileHeader));
    return true;
}

// The step is the failure number set in Initialize, so the order of the words must match the order
// of the steps there.
const char* ManagerCreateFailure(int step)
{
    static const char* const kWords[] = {"Out of memory", "Initialization", "Query allocation",
                                         "Height query allocation", "Crowd initialization"};
    return kWords[step];
}
}

NavMeshPath::NavMeshPath()
    : stamp(0), status(kPathInvalid), polygons(kMemAI), sourcePosition(Vector3f::zero), targetPosition(Vector3f::zero)
{
}

NavMeshTriangulation::NavMeshTriangulation() : vertices(kMemAI), indices(kMemAI), areas(kMemAI) {}

NavMeshManager::NavMeshManager()
    : m_QueryExtents(Vector3f::zero), m_AvoidancePredictionTime(kManagerDefaultPredictionTime),
      m_PathfindingIterationsPerFrame(kManagerDefaultIterations), m_Crowd(nullptr), m_Carving(nullptr), m_Mesh(nullptr), m_Query(nullptr),
      m_HeightQuery(nullptr), m_NextSurfaceID(0), m_LastTransformJobCount(0)
{
    memset(m_TransformSliceFirst, 0, sizeof(m_TransformSliceFirst));
    memset(m_TransformSliceCount, 0, sizeof(m_TransformSliceCount));
    memset(&m_BakeSettings, 0, sizeof(m_BakeSettings));
}

NavMeshManager::~NavMeshManager()
{
    // Cleanup still works with the carving and the crowd, so both are deleted after it.
    Cleanup();
    delete m_Carving;
    delete m_Crowd;
}

// Takes down the mesh and everything tied to it, but keeps the crowd and carving objects for the
// next load. The component lists stay too, which lets PlaceWaitingAgents bring the same agents
// back later. Agents and links let go first, while the mesh they refer to still exists, and the
// query goes before the mesh it was created on.
void NavMeshManager::Cleanup()
{
    // Carving jobs read the tiles about to go: wait for them and drop what they made.
    if (m_Carving != nullptr)
        m_Carving->DiscardResults();
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (OffMeshLink* link : m_Links)
        link->RemoveLink();
    // Crowd agents hold corridors into the mesh: none may outlive it.
    if (m_Crowd != nullptr)
        for (int i = 0; i < m_Crowd->AgentCapacity(); ++i)
            if (m_Crowd->Agent(i) != nullptr)
            {
                // A copy is handed over, so whatever the call does to its argument cannot disturb
                // the loop.
                int handle = i;
                m_Crowd->RemoveAgent(handle);
            }
    dtNavMeshQuery::Destroy(m_Query);
    dtNavMesh::Destroy(m_Mesh);
    delete m_HeightQuery;
    m_Query = nullptr;
    m_Mesh = nullptr;
    m_HeightQuery = nullptr;
    m_NextSurfaceID = 0;
    m_Surfaces.clear();
    // The tuning values fall back to their defaults together with the mesh; the crowd receives
    // them at the next InitializeCrowd.
    m_PathfindingIterationsPerFrame = kManagerDefaultIterations;
    m_AvoidancePredictionTime = kManagerDefaultPredictionTime;
}

bool NavMeshManager::InitializeCrowd()
{
    // The crowd is built once and then reused by later meshes. It is stored in the member only
    // when it is complete, so a failed start leaves null and can be tried again.
    if (m_Crowd == nullptr)
    {
        CrowdManager* crowd = new (std::nothrow) CrowdManager();
        if (crowd == nullptr || !crowd->Init(kManagerCrowdStartAgents))
        {
            delete crowd;
            return false;
        }
        // Sets 1 to 4 are copies of set 0 that differ only in their sampling numbers. For i = 0,
        // set 1 gets 5 divisions, 2 rings and 1 level; set 0 itself stays as Init left it.
        const AvoidanceSamplingParams* base = crowd->AvoidanceParams(0);
        const uint8_t sampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i)
        {
            AvoidanceSamplingParams p = *base;
            p.sampleDivisions = sampling[i][0];
            p.sampleRings = sampling[i][1];
            p.sampleLevels = sampling[i][2];
            crowd->SetAvoidanceParams(i + 1, p);
        }
        m_Crowd = crowd;
    }
    // Done on reuse as well, because Cleanup resets both values and the crowd's earlier mesh has
    // been destroyed.
    m_Crowd->m_AvoidancePredictionTime = m_AvoidancePredictionTime;
    m_Crowd->m_PathfindingIterationsPerFrame = m_PathfindingIterationsPerFrame;
    return m_Crowd->SetNavMesh(m_Mesh, m_HeightQuery, 10.0f * m_BakeSettings.walkableRadius, kManagerQueryNodes);
}

void NavMeshManager::Initialize(const NavMeshData& data)
{
    // Any earlier state goes first. An asset without tiles then returns with no mesh, and LoadData
    // takes the missing mesh as its sign of failure.
    Cleanup();
    if (data.GetNavMeshTiles().empty())
        return;
    m_BakeSettings = data.GetNavMeshParams();
    // The search box for snapping points follows the agent size: with radius 0.5 and height 2 it
    // is (0.5, 2, 0.5), so a point may be further off vertically than sideways.
    m_QueryExtents = Vector3f(m_BakeSettings.walkableRadius, m_BakeSettings.walkableHeight, m_BakeSettings.walkableRadius);
    int failed = -1;
    // The chain stops at the first step that fails, and the number it leaves picks the word in the
    // error text.
    m_Mesh = dtNavMesh::Create();
    if (m_Mesh == nullptr)
        failed = 0;
    else if (NavStatusFailed(m_Mesh->init(m_BakeSettings)))
        failed = 1;
    else if ((m_Query = dtNavMeshQuery::Create(m_Mesh, kManagerQueryNodes)) == nullptr)
        failed = 2;
    else if ((m_HeightQuery = new (std::nothrow) HeightMeshQuery()) == nullptr)
        failed = 3;
    else
    {
        m_HeightQuery->SetTolerances(1.05f * m_BakeSettings.walkableClimb, m_BakeSettings.cellSize);
        // Carving is optional: if its allocation fails, the load still succeeds, and the code that
        // uses carving tests for null.
        if (!InitializeCrowd())
            failed = 4;
        else if (m_Carving == nullptr)
            m_Carving = new (std::nothrow) NavMeshCarving(*this);
    }
    if (failed >= 0)
    {
        ErrorString(Format("Creating NavMesh failed: '%s'", ManagerCreateFailure(failed)).c_str());
        Cleanup();
    }
}

// Returns the new surface's ID, or 0 on failure. The first asset creates the mesh with its own
// bake settings, and those settings then bind every asset that is added while the mesh exists.
int NavMeshManager::LoadData(NavMeshData& data)
{
    // Running carving jobs must not see the mesh change under them.
    if (m_Carving != nullptr)
        m_Carving->ApplyResults();
    if (m_Mesh != nullptr)
    {
        const NavMeshParams& a = data.GetNavMeshParams();
        const NavMeshParams& b = m_BakeSettings;
        // The negated form matters: a NaN difference makes the comparison false and so counts as a
        // mismatch. A radius of 0.5 against 0.501 is refused, as 0.001 is above the tolerance. The
        // cell size is not compared.
        if (!(std::fabs(a.tileSize - b.tileSize) <= kManagerBakeTolerance) ||
            !(std::fabs(a.walkableHeight - b.walkableHeight) <= kManagerBakeTolerance) ||
            !(std::fabs(a.walkableRadius - b.walkableRadius) <= kManagerBakeTolerance) ||
            !(std::fabs(a.walkableClimb - b.walkableClimb) <= kManagerBakeTolerance))
        {
            ErrorString("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
            return 0;
        }
    }
    else
    {
        Initialize(data);
        if (m_Mesh == nullptr)
            return 0;
    }
    const int surfaceID = AddSurface(data);
    if (surfaceID != 0)
    {
        // A new surface may give ground to agents that had found none, so those without a crowd
        // handle try again.
        PlaceWaitingAgents();
        return surfaceID;
    }
    // Without any surface, a mesh built just for this asset must not remain, or its settings would
    // bind the next load. If other surfaces are loaded, the mesh stays.
    if (m_Surfaces.empty())
        Cleanup();
    return 0;
}

int NavMeshManager::AddSurface(NavMeshData& data)
{
    // IDs start at 1 because 0 means failure to the caller. The number is used up even if the load
    // fails, and Cleanup starts the count over.
    const int surfaceID = m_NextSurfaceID == 0 ? 1 : m_NextSurfaceID;
    m_NextSurfaceID = surfaceID + 1;
    NavMeshSurface surface;
    surface.data = &data;
    std::vector<NavMeshTileData>& tiles = data.GetNavMeshTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        dynamic_array<uint8_t>& bytes = tiles[i].m_MeshData;
        if (bytes.empty())
            continue;
        PolyRef base = 0;
        // With flags 0 the mesh uses the asset's bytes without owning them. The tile arrays must
        // therefore not be resized or freed while the surface is attached.
        const NavStatus s = m_Mesh->attachTile(bytes.data(), static_cast<int>(bytes.size()), 0, surfaceID, &base);
        if (NavStatusFailed(s))
        {
            if (s & (kNavStatusWrongMagic | kNavStatusWrongVersion))
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if (s & kNavStatusOutOfMemory)
                ErrorString("Loading NavMesh failed - out of memory.");
            else
                ErrorString(Format("Loading NavMesh tile #%i failed. Error code: %x", static_cast<int>(i), s).c_str());
            // The tiles added so far use this asset's bytes: they must not stay behind it.
            for (const std::pair<int, int>& xy : surface.tiles)
                RemoveTileAt(surfaceID, xy.first, xy.second);
            // Height data, links and the map entry come later, so removing the tiles undoes
            // everything done so far.
            return 0;
        }
        // Coordinates are remembered instead of the reference, because carving may replace the
        // tile at this place and the replacement has to be found on removal too.
        const TileHeader* header = m_Mesh->tileByRef(base)->header;
        surface.tiles.push_back(std::make_pair(header->x, header->y));
    }
    m_HeightQuery->AddHeightData(surfaceID, &data.GetHeightMeshes(), &data.GetHeightmaps());
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
    {
        // A link that cannot be added gives 0 and is left out; the surface still loads.
        const PolyRef ref = m_Mesh->addOffMeshLink(NavMeshData::MakeOffMeshLinkParams(link));
        if (ref != 0)
            surface.connections.push_back(ref);
    }
    m_Surfaces[surfaceID] = surface;
    if (m_Carving != nullptr)
        m_Carving->AddSurface(surfaceID);
    return surfaceID;
}

void NavMeshManager::RemoveSurface(int surfaceID)
{
    // Finished cuts go in before the removal, so no carving job works on tiles that are being
    // detached. When the last surface goes, Cleanup below takes the whole mesh with it.
    if (m_Carving != nullptr)
        m_Carving->ApplyResults();
    std::map<int, NavMeshSurface>::iterator it = m_Surfaces.find(surfaceID);
    if (it == m_Surfaces.end())
        return;
    m_HeightQuery->RemoveHeightData(surfaceID);
    for (const std::pair<int, int>& xy : it->second.tiles)
        RemoveTileAt(surfaceID, xy.first, xy.second);
    for (PolyRef ref : it->second.connections)
        static_cast<void>(m_Mesh->removeOffMeshLink(ref)); // a link already gone needs no removal
    m_Surfaces.erase(it);
    if (m_Surfaces.empty())
        Cleanup();
}

void NavMeshManager::UnloadData(const NavMeshData& data)
{
    // The IDs are gathered first because RemoveSurface erases entries from the map, which would
    // invalidate the running loop. One asset may stand behind several surfaces.
    std::vector<int> ids;
    for (const auto& entry : m_Surfaces)
        if (entry.second.data == &data)
            ids.push_back(entry.first);
    for (int id : ids)
        RemoveSurface(id);
}

void NavMeshManager::CollectLoadedData(std::set<int>& instanceIDs) const
{
    for (const auto& entry : m_Surfaces)
        instanceIDs.insert(entry.second.data->GetInstanceID());
}

bool NavMeshManager::SnapToMesh(const Vector3f& position, const dtQueryFilter& filter, PolyRef& ref,
                                Vector3f& nearest) const
{
    ref = 0;
    if (m_Query == nullptr)
        return false;
    const NavStatus s = m_Query->findNearestPoly(position, m_QueryExtents, filter, &ref, &nearest);
    // A search that finds nothing in the box can still succeed, so the reference has to be tested
    // as well.
    return NavStatusSucceeded(s) && ref != 0;
}

bool NavMeshManager::Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target,
                             const dtQueryFilter& filter) const
{
    PolyRef start = 0;
    Vector3f nearest;
    RayHit ray;
    // The order of the tests counts: SnapToMesh returns false when there is no query, so the ray
    // cast after it can use m_Query directly.
    if (!ManagerPointFinite(source) || !ManagerPointFinite(target) || !SnapToMesh(source, filter, start, nearest) ||
        NavStatusFailed(m_Query->castRay(start, nearest, target, filter, ray, nullptr, nullptr, 0)))
    {
        ManagerFailedHit(hit);
        return false;
    }
    // The point is taken along the line from the snapped start. With x running from 0 to 8 and t =
    // 0.25, x becomes 2. The height from this mix need not lie on the surface, so the polygon and
    // then the height mesh correct it.
    Vector3f position = nearest * (1.0f - ray.t) + target * ray.t;
    float height = 0.0f;
    if (NavStatusSucceeded(m_Query->polyHeight(ray.lastPolygon, position, height)))
        position.y = height;
    m_HeightQuery->SetHeight(position);
    hit.position = position;
    hit.normal = Vector3f(ray.normalX, 0.0f, ray.normalZ);
    // Measured from the point the caller gave, not from the snapped one, so it includes any
    // snapping offset.
    hit.distance = Magnitude(position - source);
    hit.mask = static_cast<int>(m_Mesh->polyFlags(ray.nextPolygon));
    // False means that the way was clear, yet the other fields are filled in; only
    // ManagerFailedHit leaves the position infinite.
    hit.hit = ray.t < 1.0f;
    return hit.hit;
}

// The query writes straight into the result and works from the snapped point, so the distance
// leaves out the offset between that point and the given position.
bool NavMeshManager::FindClosestEdge(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter) const
{
    PolyRef start = 0;
    Vector3f nearest;
    uint32_t flags = 0;
    if (!ManagerPointFinite(position) || !SnapToMesh(position, filter, start, nearest) ||
        NavStatusFailed(m_Query->distanceToWall(start, nearest, filter, hit.distance, hit.position, hit.normal, &flags)))
    {
        ManagerFailedHit(hit);
        return false;
    }
    hit.mask = static_cast<int>(flags);
    hit.hit = true;
    return true;
}

bool NavMeshManager::SamplePosition(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter,
                                    float maxDistance) const
{
    PolyRef ref = 0;
    Vector3f nearest;
    if (m_Query != nullptr && maxDistance >= 0.0f && std::isfinite(maxDistance) && ManagerPointFinite(position) &&
        NavStatusSucceeded(m_Query->findNearestPoly(position, Vector3f(maxDistance, maxDistance, maxDistance), filter,
                                                    &ref, &nearest)) &&
        ref != 0)
    {
        const float distance = Magnitude(nearest - position);
        // The search covers a box, while the limit is a radius. With a limit of 1, a point offset
        // by (0.9, 0, 0.9) is inside the box but about 1.27 away and is refused. The distance is
        // taken before the height mesh moves the point.
        if (distance <= maxDistance)
        {
            m_HeightQuery->SetHeight(nearest);
            hit.position = nearest;
            hit.normal = Vector3f::zero;
            hit.distance = distance;
            hit.mask = static_cast<int>(m_Mesh->polyFlags(ref));
            hit.hit = true;
            return true;
        }
    }
    ManagerFailedHit(hit);
    return false;
}

int NavMeshManager::CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                  const dtQueryFilter& filter) const
{
    // These early returns leave the path as it was. Once both ends have been snapped, a failure is
    // written into the path as an invalid status with no polygons.
    if (m_Query == nullptr || !ManagerPointFinite(source) || !ManagerPointFinite(target))
        return 0;
    PolyRef endRef = 0, startRef = 0;
    Vector3f endPos, startPos;
    if (!SnapToMesh(target, filter, endRef, endPos) || !SnapToMesh(source, filter, startRef, startPos))
        return 0;
    // The caller's filter is copied, and the area costs in the copy are replaced by those of the
    // project table, so costs set by the caller count only when there is no table.
    dtQueryFilter costs = filter;
    if (const NavMeshAreas* areas = GetNavMeshAreas())
        for (int i = 0; i < kNavMeshAreaCount; ++i)
            costs.areaCost[i] = areas->GetAreaCost(static_cast<unsigned>(i));
    NavStatus s = m_Query->beginPathSearch(startRef, endRef, startPos, endPos, &costs);
    // The search runs to its end or its iteration limit within this one call, unlike crowd
    // searches, which have a budget per frame.
    if (NavStatusInProgress(s))
        s = m_Query->continuePathSearch(kManagerPathIterations, nullptr);
    int count = 0;
    if (!NavStatusFailed(s))
        s = m_Query->endPathSearch(count);
    if (NavStatusFailed(s) || count <= 0)
        count = 0;
    else
    {
        // Rounded up to a multiple of 32: 33 polygons give (33 + 31) / 32 * 32 = 64 slots, and 32
        // give 32. The extra slots are cut off again once the copied count is known.
        path.polygons.resize_uninitialized(((count + kManagerPathGrowth - 1) / kManagerPathGrowth) * kManagerPathGrowth);
        int copied = 0;
        if (NavStatusFailed(m_Query->copySearchPath(path.polygons.data(), copied, count)))
            copied = 0;
        count = copied;
    }
    path.polygons.resize_uninitialized(count);
    // Records the state of the off-mesh links for this path; a different counter later means that
    // links have changed since.
    path.stamp = m_Mesh->OffMeshChangeCounter();
    path.sourcePosition = startPos;
    path.targetPosition = endPos;
    if (count == 0)
    {
        path.status = kPathInvalid;
        return 0;
    }
    if (s & kNavStatusPartialResult)
    {
        Vector3f closest;
        // The target was not reached, so the path ends at the nearest point of its last polygon.
        // The count is at least 1 here, which keeps the index valid.
        if (NavStatusFailed(m_Query->nearestPointOnPoly(path.polygons[count - 1], endPos, closest)))
        {
            path.status = kPathInvalid;
            return 0;
        }
        path.targetPosition = closest;
        path.status = kPathPartial;
        return count;
    }
    path.status = kPathComplete;
    return count;
}

int NavMeshManager::CalculateCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const
{
    // A straight path has a start and an end, so room for fewer than two corners is refused. A
    // failed query also reports 0, and the corners are then not to be used.
    if (m_Query == nullptr || corners == nullptr || maxCorners < 2 || path.polygons.empty())
        return 0;
    int count = 0;
    const NavStatus s = m_Query->buildStraightPath(path.sourcePosition, path.targetPosition, path.polygons.data(),
                                                   static_cast<int>(path.polygons.size()), corners, nullptr, nullptr,
                                                   count, maxCorners);
    return NavStatusFailed(s) ? 0 : count;
}

void NavMeshManager::Triangulate(NavMeshTriangulation& out) const
{
    out.vertices.clear();
    out.indices.clear();
    out.areas.clear();
    if (m_Mesh == nullptr)
        return;
    for (int t = 0; t < m_Mesh->TileCapacity(); ++t)
    {
        const dtMeshTile* tile = m_Mesh->tileByIndex(t);
        if (tile->header == nullptr)
            continue;
        const PolyRef base = m_Mesh->polyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const TilePoly& poly = tile->polys[p];
            // Two vertices or fewer enclose no surface and give no triangle.
            if (poly.vertCount <= 2)
                continue;
            const int first = static_cast<int>(out.vertices.size());
            for (int v = 0; v < poly.vertCount; ++v)
            {
                Vector3f vertex = tile->verts[poly.verts[v]];
                float height = 0.0f;
                // The polygon's reference is the tile's base with the index in its low bits. If no
                // height is found, the tile's own vertex height stays.
                if (m_Query != nullptr && NavStatusSucceeded(m_Query->polyHeight(base | static_cast<PolyRef>(p), vertex, height)))
                    vertex.y = height;
                out.vertices.push_back(vertex);
            }
            // The convex polygon is cut into a fan around its first vertex. With first = 10 and 5
            // vertices the triangles are 10-11-12, 10-12-13 and 10-13-14. Each one adds an area
            // entry, so areas are indexed by triangle; vertices are not shared between polygons.
            for (int v = 2; v < poly.vertCount; ++v)
            {
                out.indices.push_back(first);
                out.indices.push_back(first + v - 1);
                out.indices.push_back(first + v);
                out.areas.push_back(poly.area);
            }
        }
    }
}

void NavMeshManager::SetAvoidancePredictionTime(float seconds)
{
    // Negative values and NaN both fail the comparison and become 0.
    m_AvoidancePredictionTime = seconds > 0.0f ? seconds : 0.0f;
    if (m_Crowd != nullptr)
        m_Crowd->m_AvoidancePredictionTime = m_AvoidancePredictionTime;
}

void NavMeshManager::SetPathfindingIterationsPerFrame(int iterations)
{
    m_PathfindingIterationsPerFrame = iterations > 0 ? iterations : 0;
    if (m_Crowd != nullptr)
        m_Crowd->m_PathfindingIterationsPerFrame = m_PathfindingIterationsPerFrame;
}

void NavMeshManager::SetAreaCost(int area, float cost)
{
    // Nothing is stored here, because the lasting value lives in the area table; without a crowd
    // the call has no effect.
    if (m_Crowd != nullptr)
        m_Crowd->SetAreaCost(area, cost);
}

PolyRef NavMeshManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int userID,
                                             uint8_t bidirectional, int area)
{
    if (m_Mesh == nullptr)
        return 0;
    OffMeshLinkParams p;
    p.start = start;
    p.end = end;
    p.radius = m_BakeSettings.walkableRadius;
    p.costModifier = -1.0f;
    p.linkDirection = bidirectional;
    p.flags = ManagerAreaFlags(area);
    p.area = static_cast<uint8_t>(area);
    p.linkType = 0;
    // Update later uses this number as an instance ID to find the component behind the link, so it
    // should be nonzero for links that agents are to follow.
    p.userId = static_cast<uint32_t>(userID);
    return m_Mesh->addOffMeshLink(p);
}

void NavMeshManager::RemoveOffMeshConnection(PolyRef ref)
{
    if (m_Mesh != nullptr)
        static_cast<void>(m_Mesh->removeOffMeshLink(ref)); // a link already gone needs no removal
}

void NavMeshManager::SetOffMeshConnectionActive(PolyRef ref, bool active)
{
    const OffMeshLinkRecord* link = m_Mesh != nullptr ? m_Mesh->offMeshLinkByRef(ref) : nullptr;
    if (link == nullptr)
        return;
    // A link is switched off by clearing its flags and switched on by rebuilding them from its
    // area, which stays stored in the record meanwhile. A link in area 2 thus changes between 0
    // and 4.
    const bool wasActive = link->flags != 0;
    if (active == wasActive)
        return;
    // The reference was just resolved, so the change cannot fail.
    static_cast<void>(m_Mesh->setOffMeshLinkFlags(ref, active ? ManagerAreaFlags(link->area) : 0u));
}

bool NavMeshManager::SetOffMeshConnectionCostModifier(PolyRef ref, float cost)
{
    if (m_Mesh == nullptr)
    {
        ErrorString("Setting the off-mesh link cost failed: no NavMesh is loaded.");
        return false;
    }
    return ManagerReportStatus(m_Mesh->setOffMeshLinkCost(ref, cost), "Setting the off-mesh link cost");
}

bool NavMeshManager::GetOffMeshConnectionEndPoints(PolyRef ref, Vector3f& start, Vector3f& end, float& width) const
{
    const OffMeshLinkRecord* link = m_Mesh != nullptr ? m_Mesh->offMeshLinkByRef(ref) : nullptr;
    if (link == nullptr)
        return false;
    start = link->ends[0].pos;
    end = link->ends[1].pos;
    width = link->radius;
    return true;
}

bool NavMeshManager::IsOffMeshConnectionOccupied(PolyRef ref) const
{
    return m_Crowd != nullptr && m_Crowd->IsLinkOccupied(ref);
}

// Reads the tiles as baked, not as attached, so current cuts do not show in the records. The total
// is an upper bound for the reserve, since blocks too short for a header are skipped.
void NavMeshManager::CollectTiles(std::vector<NavMeshTileRecord>& out) const
{
    out.clear();
    size_t total = 0;
    for (const auto& entry : m_Surfaces)
        total += entry.second.data->GetNavMeshTiles().size();
    out.reserve(total);
    for (const auto& entry : m_Surfaces)
        for (const NavMeshTileData& tile : entry.second.data->GetNavMeshTiles())
        {
            TileHeader h;
            if (!ManagerReadTileHeader(tile, h))
                continue;
            NavMeshTileRecord record;
            record.boundsMin = Vector3f(h.bmin[0], h.bmin[1], h.bmin[2]);
            record.boundsMax = Vector3f(h.bmax[0], h.bmax[1], h.bmax[2]);
            record.x = h.x;
            record.y = h.y;
            record.surfaceID = entry.first;
            out.push_back(record);
        }
}

const NavMeshTileData* NavMeshManager::FindBakedTile(int surfaceID, int x, int y) const
{
    std::map<int, NavMeshSurface>::const_iterator it = m_Surfaces.find(surfaceID);
    if (it == m_Surfaces.end())
        return nullptr;
    // The result points into the asset and holds only as long as its tile array is unchanged.
    for (const NavMeshTileData& tile : it->second.data->GetNavMeshTiles())
    {
        TileHeader h;
        if (ManagerReadTileHeader(tile, h) && h.x == x && h.y == y)
            return &tile;
    }
    return nullptr;
}

void NavMeshManager::RemoveTileAt(int surfaceID, int x, int y)
{
    if (m_Mesh == nullptr)
        return;
    const PolyRef ref = m_Mesh->tileRefAt(x, y, surfaceID);
    if (ref != 0)
        static_cast<void>(m_Mesh->detachTile(ref, nullptr, nullptr)); // a reference just looked up cannot fail
}

// Puts the uncut tile back in place of a carved one. Having nothing to restore counts as success.
bool NavMeshManager::RestoreBakedTile(int surfaceID, int x, int y)
{
    const NavMeshTileData* baked = FindBakedTile(surfaceID, x, y);
    if (m_Mesh == nullptr || baked == nullptr || baked->m_MeshData.empty())
        return true;
    uint8_t* bytes = const_cast<uint8_t*>(baked->m_MeshData.data());
    if (const dtMeshTile* held = m_Mesh->tileAt(x, y, surfaceID))
    {
        // The same address means that the baked bytes are attached already. A carved tile has a
        // buffer of its own, so it fails this test and is detached first, because its place must
        // be free for the baked one.
        if (held->data == bytes)
            return true;
        RemoveTileAt(surfaceID, x, y);
    }
    return ManagerReportStatus(
        m_Mesh->attachTile(bytes, static_cast<int>(baked->m_MeshData.size()), 0, surfaceID, nullptr),
        "Restoring a baked NavMesh tile");
}

// Takes over the buffer in every case. On success the mesh frees it together with the tile, and on
// failure it is freed here, so the caller must not use or free it afterwards. It has to come from
// the navigation allocator.
bool NavMeshManager::AddCarvedTile(uint8_t* bytes, int size, int surfaceID)
{
    if (m_Mesh == nullptr)
    {
        ErrorString("Adding a carved NavMesh tile failed: no NavMesh is loaded.");
        NavFree(bytes);
        return false;
    }
    if (ManagerReportStatus(m_Mesh->attachTile(bytes, size, kTileFreeData, surfaceID, nullptr),
                            "Adding a carved NavMesh tile"))
        return true;
    NavFree(bytes);
    return false;
}

void NavMeshManager::PlaceWaitingAgents()
{
    // Placing never changes the list, but a failed placement logs: walk by index.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        if (m_Agents[i]->GetCrowdHandle() == -1)
            m_Agents[i]->AddToCrowd();
}

// The handle is the agent's index in the list, and -1 means not registered; a second call with a
// valid handle does nothing. The warning needs the obstacle to be registered already, so it comes
// from whichever of the two components registers second.
void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    if (handle != -1)
        return;
    handle = static_cast<int>(m_Agents.size());
    m_Agents.push_back(&agent);
    Orvix::GameObject* go = agent.GetGameObjectPtr();
    const NavMeshObstacle* obstacle =
        go != nullptr ? ObjectCast<NavMeshObstacle>(go->QueryComponentByType(ClassID_NavMeshObstacle)) : nullptr;
    if (obstacle != nullptr && obstacle->GetManagerHandle() != -1)
        WarningStringWithContext(kManagerAgentAndObstacle, go->GetInstanceID());
}

void NavMeshManager::UnregisterAgent(int& handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_Agents.size()))
        return;
    // The last agent fills the gap, so the list stays dense but its order changes. Removing index
    // 0 of three moves index 2 to 0 and tells that agent its new handle. The caller's handle is
    // cleared last, because the moved agent may be the one being removed.
    m_Agents[handle] = m_Agents.back();
    m_Agents[handle]->SetManagerHandle(handle);
    m_Agents.pop_back();
    handle = -1;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& handle)
{
    if (handle != -1)
        return;
    handle = static_cast<int>(m_Obstacles.size());
    const ObstacleEntry entry = {&obstacle, -1, -1};
    m_Obstacles.push_back(entry);
    Orvix::GameObject* go = obstacle.GetGameObjectPtr();
    const NavMeshAgent* agent =
        go != nullptr ? ObjectCast<NavMeshAgent>(go->QueryComponentByType(ClassID_NavMeshAgent)) : nullptr;
    if (agent != nullptr && agent->GetManagerHandle() != -1)
        WarningStringWithContext(kManagerAgentAndObstacle, go->GetInstanceID());
}

void NavMeshManager::UnregisterObstacle(int& handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_Obstacles.size()))
        return;
    // The carving and crowd entries are released before the slot is overwritten; afterwards their
    // handles would be lost and the obstacle would go on acting.
    ObstacleEntry& entry = m_Obstacles[handle];
    if (entry.carvingHandle != -1 && m_Carving != nullptr)
        m_Carving->RemoveObstacle(entry.carvingHandle);
    if (entry.crowdHandle != -1 && m_Crowd != nullptr)
        m_Crowd->RemoveObstacle(entry.crowdHandle);
    entry = m_Obstacles.back();
    entry.obstacle->SetManagerHandle(handle);
    m_Obstacles.pop_back();
    handle = -1;
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& handle)
{
    if (handle != -1)
        return;
    handle = static_cast<int>(m_Links.size());
    m_Links.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int& handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_Links.size()))
        return;
    m_Links[handle] = m_Links.back();
    m_Links[handle]->SetManagerHandle(handle);
    m_Links.pop_back();
    handle = -1;
}

void NavMeshManager::UpdateOffMeshLinks()
{
    const bool playing = IsPlayModeActive();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->UpdateLink(playing);
}

void NavMeshManager::Update()
{
    // Without a loaded mesh the whole step is skipped, links included.
    if (m_Query == nullptr)
        return;
    // Tiles cut by last frame's carving go in before anything moves.
    if (m_Carving != nullptr)
        m_Carving->ApplyResults();
    // Agents on a component's link follow it when the component remakes the link.
    std::vector<std::pair<NavMeshAgent*, int>> onLinks;
    // The user IDs are read before the links are refreshed, since an old reference may no longer
    // resolve once its link has been remade.
    for (NavMeshAgent* agent : m_Agents)
    {
        const PolyRef ref = agent->GetCurrentLinkRef();
        uint32_t userID = 0;
        if (ref != 0 && !NavStatusFailed(m_Mesh->offMeshLinkUserId(ref, userID)) && userID != 0)
            onLinks.push_back(std::make_pair(agent, static_cast<int>(userID)));
    }
    UpdateOffMeshLinks();
    for (const std::pair<NavMeshAgent*, int>& entry : onLinks)
    {
        // Looked up by ID instead of through a kept pointer, so a component that no longer exists
        // is skipped.
        const OffMeshLink* link = ObjectCast<OffMeshLink>(Object::IDToPointer(entry.second));
        if (link != nullptr && link->GetLinkRef() != 0)
            entry.first->SetCurrentLinkRef(link->GetLinkRef());
    }
    const TimeManager* time = GetTimeManagerPtr();
    UpdateCrowd(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

int NavMeshManager::TransformJobCount(int agentCount)
{
    // 9 agents give 1 job, 25 give 25 / 10 + 1 = 3, and from 150 on the limit of 16 applies. That
    // limit must not exceed the size of the slice arrays.
    const int jobs = agentCount / kManagerAgentsPerTransformJob + 1;
    return jobs < kManagerMaxTransformJobs ? jobs : kManagerMaxTransformJobs;
}

// May run on a worker thread. It only records what changed in its own slots; telling the
// transforms is left to UpdateCrowd, after all slices are done.
void NavMeshManager::RunTransformSlice(void* context, unsigned slice)
{
    const TransformJobContext& ctx = *static_cast<const TransformJobContext*>(context);
    for (int i = ctx.first[slice]; i < ctx.first[slice] + ctx.count[slice]; ++i)
        ctx.masks[i] = ctx.agents[i]->UpdateTransform(ctx.dt, ctx.changed[i]);
}

void NavMeshManager::UpdateCrowd(float dt)
{
    // A zero, negative or NaN time step does nothing, so agents stand still while time is stopped.
    if (!(dt > 0.0f) || m_Crowd == nullptr || m_Query == nullptr)
        return;
    m_Crowd->Update(dt);
    const int count = static_cast<int>(m_Agents.size());
    if (count == 0)
        return;
    m_LastTransformJobCount = TransformJobCount(count);
    CrowdManager::JobSlices(count, m_LastTransformJobCount, m_TransformSliceFirst, m_TransformSliceCount);
    // Prefilled with null and 0, so agents that report no change are passed over below.
    std::vector<Transform*> changed(static_cast<size_t>(count), nullptr);
    std::vector<int> masks(static_cast<size_t>(count), 0);
    // The context and both arrays live on this stack frame, so the fence must be waited for before
    // the function goes on.
    TransformJobContext ctx = {m_Agents.data(), m_TransformSliceFirst, m_TransformSliceCount, dt, changed.data(),
                               masks.data()};
    // Without a scheduler the same slices run one after another on the calling thread, with the
    // same results.
    if (GetJobScheduler() == nullptr)
    {
        for (int k = 0; k < m_LastTransformJobCount; ++k)
            RunTransformSlice(&ctx, static_cast<unsigned>(k));
    }
    else
    {
        JobFence fence;
        ScheduleJobForEach(fence, &NavMeshManager::RunTransformSlice, &ctx, m_LastTransformJobCount);
        SyncFence(fence);
    }
    // The agents' own moves must not feed back into the crowd.
    NavMeshAgent::SetTransformMessagesEnabled(false);
    // Sent from the calling thread after the slices have finished, so receivers see the new
    // positions of all agents and not a half-updated set.
    for (int i = 0; i < count; ++i)
        if (masks[static_cast<size_t>(i)] != 0 && changed[static_cast<size_t>(i)] != nullptr)
            changed[static_cast<size_t>(i)]->NotifyTransformChanged(masks[static_cast<size_t>(i)]);
    // Must be reached after the switch-off above, or later moves made by other code would no
    // longer get through to the agents.
    NavMeshAgent::SetTransformMessagesEnabled(true);
}

void NavMeshManager::UpdateObstacles()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (ObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        obstacle.UpdateState(dt);
        // An obstacle that carves and stands still cuts the mesh; otherwise it is something the
        // crowd steers around. While it moves it is taken out of carving, so the mesh is not cut
        // anew each frame.
        const bool carves = obstacle.GetCarving() && !obstacle.IsMoving();
        if (m_Carving != nullptr)
        {
            if (carves && entry.carvingHandle == -1)
                m_Carving->AddObstacle(obstacle, entry.carvingHandle);
            else if (!carves && entry.carvingHandle != -1)
                m_Carving->RemoveObstacle(entry.carvingHandle);
        }
        if (m_Crowd == nullptr)
            continue;
        // Its hole already keeps agents away, so a carving obstacle leaves the crowd.
        if (carves)
        {
            if (entry.crowdHandle != -1)
                m_Crowd->RemoveObstacle(entry.crowdHandle);
            continue;
        }
        // If the crowd has no room, the handle stays -1 and the next call tries again.
        if (entry.crowdHandle == -1 && !m_Crowd->AddObstacle(entry.crowdHandle))
            continue;
        Vector3f center, xAxis, yAxis, zAxis;
        obstacle.GetWorldCenterAndAxes(center, xAxis, yAxis, zAxis);
        m_Crowd->SetObstacleMotion(entry.crowdHandle, center, obstacle.GetVelocity());
        if (obstacle.GetShape() == 0)
            m_Crowd->SetObstacleCapsule(entry.crowdHandle, obstacle.GetScaledExtents(), xAxis, yAxis, zAxis);
        else
            m_Crowd->SetObstacleBox(entry.crowdHandle, obstacle.GetScaledExtents(), xAxis, yAxis, zAxis);
    }
    UpdateCarving();
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr || m_Mesh == nullptr)
        return;
    // In play mode the results wait for the next Update, or for an earlier load or removal of a
    // surface, which gives the jobs time to run beside the frame.
    m_Carving->PrepareJobs();
    m_Carving->ScheduleJobs();
    // Outside play mode nothing else applies them.
    if (!IsPlayModeActive())
        m_Carving->ApplyResults();
}

// Null before CreateNavMeshManager and after DestroyNavMeshManager, so callers have to test it.
NavMeshManager* GetNavMeshManager()
{
    return s_NavMeshManager;
}

void CreateNavMeshManager()
{
    if (s_NavMeshManager != nullptr)
        return;
    // The hooks come before the manager, so that navigation memory is taken from the engine's
    // allocators from the start.
    setNavAllocHooks(&ManagerNavAlloc, &ManagerNavFree, &ManagerNavTempAlloc, &ManagerNavTempFree, &ManagerNavRealloc);
    s_NavMeshManager = new NavMeshManager();
}

void DestroyNavMeshManager()
{
    // The manager goes while the hooks are still set, since its mesh memory must return to the
    // allocator it came from.
    delete s_NavMeshManager;
    s_NavMeshManager = nullptr;
    setNavAllocHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
}
