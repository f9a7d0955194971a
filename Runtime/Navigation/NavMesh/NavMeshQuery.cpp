/*
 * Answers geometry questions about navigation mesh polygons and off-mesh links, and runs an A*
 * search between two polygons that can be spread over several calls. After init, beginPathSearch
 * seeds the start node, and continuePathSearch pops the cheapest open node and passes its links to
 * expandNeighbour. Then endPathSearch or endPathSearchPartial reverses the parent links, and
 * copySearchPath writes out the polygons and clears the search. m_Status carries progress between
 * these calls, so each stage refuses to run after a failure or with no search begun. Nodes live in
 * a pool and name their parents by index plus one, while the open heap refers to the same node
 * array.
 */
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

// ---- node pool -------------------------------------------------------------------

namespace
{
const int kSmallPoolNodes = 64;
const int kSmallPoolBuckets = 32;
const int kMaxSearchPoolNodes = 65535; // node indices are 16-bit, 0xFFFF marks the end
// Keeps the estimate slightly under the straight-line distance: 10 units count as 9.99.
const float kHeuristicScale = 0.999f;

// Rounds up to a power of two, so 250 gives 256, and 1 or less gives 1. The bound in the loop
// stops the shift at 1 << 30, before it could overflow an int.
int NextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

float ClampNavFloat(float value, float lo, float hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

// Magnitude, kept inline in the search loop, which outgrows the compiler's inlining budget.
inline __attribute__((always_inline)) float SearchDistance(const Vector3f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
}

SearchNodePool* SearchNodePool::Create(int maxNodes, int hashSize)
{
    // The bucket count must be a power of two because lookupNode masks the hash with count minus
    // one. The bit test checks this: 32 & 31 is 0, while 33 & 32 is 32 and is refused.
    if (maxNodes <= 0 || maxNodes > kMaxSearchPoolNodes || hashSize <= 0 || (hashSize & (hashSize - 1)) != 0)
        return nullptr;
    void* memory = NavAlloc(sizeof(SearchNodePool));
    if (memory == nullptr)
        return nullptr;
    SearchNodePool* pool = new (memory) SearchNodePool();
    pool->m_MaxNodes = maxNodes;
    pool->m_HashSize = hashSize;
    pool->m_NodeCount = 0;
    pool->m_Nodes = static_cast<SearchNode*>(NavAlloc(sizeof(SearchNode) * static_cast<size_t>(maxNodes)));
    pool->m_First = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * static_cast<size_t>(hashSize)));
    pool->m_Next = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * static_cast<size_t>(maxNodes)));
    pool->m_Heuristics = static_cast<float*>(NavAlloc(sizeof(float) * static_cast<size_t>(maxNodes)));
    if (pool->m_Nodes == nullptr || pool->m_First == nullptr || pool->m_Next == nullptr || pool->m_Heuristics == nullptr)
    {
        // All four arrays are assigned before the check, so Destroy finds a defined value in each
        // pointer, whichever allocation failed.
        Destroy(pool);
        return nullptr;
    }
    // Filling with 0xFF bytes sets every 16-bit entry to 0xFFFF, the end-of-chain mark, so each
    // bucket starts empty.
    memset(pool->m_First, 0xFF, sizeof(uint16_t) * static_cast<size_t>(hashSize));
    memset(pool->m_Next, 0xFF, sizeof(uint16_t) * static_cast<size_t>(maxNodes));
    return pool;
}

void SearchNodePool::Destroy(SearchNodePool* pool)
{
    if (pool == nullptr)
        return;
    NavFree(pool->m_Nodes);
    NavFree(pool->m_First);
    NavFree(pool->m_Next);
    NavFree(pool->m_Heuristics);
    pool->~SearchNodePool();
    NavFree(pool);
}

// Empties the pool without touching the nodes. Stale m_Next entries do no harm, since a chain is
// entered only through m_First. Node pointers obtained earlier still point into the array but no
// longer belong to a live search.
void SearchNodePool::clear()
{
    memset(m_First, 0xFF, sizeof(uint16_t) * static_cast<size_t>(m_HashSize));
    m_NodeCount = 0;
}

// Walks one bucket's chain and never adds a node, so a null result means the current search has
// not touched this reference.
SearchNode* SearchNodePool::lookupNode(PolyRef ref)
{
    const uint32_t bucket = SearchNodeHash(ref) & static_cast<uint32_t>(m_HashSize - 1);
    for (uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == ref)
            return &m_Nodes[i];
    return nullptr;
}

// ---- open heap -------------------------------------------------------------------

OpenHeap* OpenHeap::Create(int capacity, const SearchNodePool& pool)
{
    if (capacity <= 0)
        return nullptr;
    void* memory = NavAlloc(sizeof(OpenHeap));
    if (memory == nullptr)
        return nullptr;
    // The heap stores a pointer to the pool's node array and does not own it. The pool must
    // outlive the heap, and replacing the pool means building a new heap.
    OpenHeap* heap = new (memory) OpenHeap();
    heap->m_Capacity = capacity;
    heap->m_Count = 0;
    heap->m_Nodes = pool.Nodes();
    heap->m_Heap = static_cast<Entry*>(NavAlloc(sizeof(Entry) * static_cast<size_t>(capacity + 1)));
    if (heap->m_Heap == nullptr)
    {
        Destroy(heap);
        return nullptr;
    }
    return heap;
}

void OpenHeap::Destroy(OpenHeap* heap)
{
    if (heap == nullptr)
        return;
    NavFree(heap->m_Heap);
    heap->~OpenHeap();
    NavFree(heap);
}

// Moves the hole at slot down to a leaf, pulling up the smaller child each time without comparing
// against entry, then lets SiftUp raise entry from there. With totals 1, 3, 2, 5, 4, a pop
// re-places 4: the 2 moves to the root, the hole ends at slot 2, and 4 stays there. m_Count must
// already exclude the removed entry.
void OpenHeap::SiftDown(int slot, Entry entry)
{
    int child = slot * 2 + 1;
    while (child < m_Count)
    {
        if (child + 1 < m_Count && m_Heap[child + 1].total < m_Heap[child].total)
        {
            // A branch, not a conditional move: a move makes the next pop wait for the totals of the
            // nodes just pushed, the last thing an expansion computes; a predicted branch does not.
            asm volatile("");
            ++child;
        }
        m_Heap[slot] = m_Heap[child];
        slot = child;
        child = slot * 2 + 1;
    }
    SiftUp(slot, entry);
}

// Removes the entry with the lowest total, or returns null when the heap is empty. The last entry
// fills the gap, unless it was the one removed. The node's flags are left alone, so the caller
// must clear its open flag.
SearchNode* OpenHeap::pop()
{
    if (m_Count == 0)
        return nullptr;
    SearchNode* result = &m_Nodes[m_Heap[0].index];
    --m_Count;
    if (m_Count > 0)
        SiftDown(0, m_Heap[m_Count]);
    return result;
}

// Heap entries hold their own copy of the total, so a change to node->total has no effect on the
// order until this runs. The entry is found by a linear scan, and a node that is not in the heap
// changes nothing.
void OpenHeap::modify(SearchNode* node)
{
    const uint32_t index = static_cast<uint32_t>(node - m_Nodes);
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Heap[i].index == index)
        {
            // Moving up is enough because expandNeighbour calls this only after lowering the
            // total. A raised total would need SiftDown instead.
            SiftUp(i, Entry{node->total, index});
            return;
        }
    }
}

// ---- the query object --------------------------------------------------------------

dtNavMeshQuery::dtNavMeshQuery()
    : m_Mesh(nullptr), m_Status(0), m_LastBestNode(nullptr), m_PathHead(nullptr), m_LastBestHeuristic(0.0f), m_StartRef(0),
      m_EndRef(0), m_Filter(nullptr), m_SmallPool(nullptr), m_MainPool(nullptr), m_OpenHeap(nullptr)
{
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    SearchNodePool::Destroy(m_SmallPool);
    SearchNodePool::Destroy(m_MainPool);
    OpenHeap::Destroy(m_OpenHeap);
}

dtNavMeshQuery* dtNavMeshQuery::Create(const dtNavMesh* mesh, int maxNodes)
{
    void* memory = NavAlloc(sizeof(dtNavMeshQuery));
    if (memory == nullptr)
        return nullptr;
    memset(memory, 0, sizeof(dtNavMeshQuery));
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery();
    // A query whose init fails is destroyed here, along with whatever it had already allocated, so
    // callers get either a usable query or null.
    if (NavStatusFailed(query->init(mesh, maxNodes)))
    {
        Destroy(query);
        return nullptr;
    }
    return query;
}

void dtNavMeshQuery::Destroy(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    // The destructor frees the pools and the heap, so it must run before the query's own memory is
    // released.
    query->~dtNavMeshQuery();
    NavFree(query);
}

NavStatus dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes < 0 || maxNodes > kMaxSearchPoolNodes)
        return kNavStatusFailure | kNavStatusInvalidParam;
    m_Mesh = mesh;
    // Clears pointers into the main pool, such as m_LastBestNode, before that pool may be replaced
    // below.
    ClearSearchState();
    if (m_SmallPool == nullptr)
    {
        m_SmallPool = SearchNodePool::Create(kSmallPoolNodes, kSmallPoolBuckets);
        if (m_SmallPool == nullptr)
            return kNavStatusFailure | kNavStatusOutOfMemory;
    }
    // Zero nodes is a valid request for a query without path search. On a query set up only this
    // way, beginPathSearch reports out of memory unless start and end are the same polygon.
    if (maxNodes == 0)
        return kNavStatusSuccess;
    if (m_MainPool == nullptr || m_MainPool->MaxNodes() < maxNodes)
    {
        SearchNodePool::Destroy(m_MainPool);
        // Aims at about four nodes per bucket: 1000 nodes give 250, rounded up to 256 buckets.
        // Fewer than four nodes would divide to 0, so 1 is used instead.
        const int hashSize = NextPowerOfTwo(maxNodes / 4 > 0 ? maxNodes / 4 : 1);
        m_MainPool = SearchNodePool::Create(maxNodes, hashSize);
        if (m_MainPool == nullptr)
            return kNavStatusFailure | kNavStatusOutOfMemory;
    }
    // Rebuilt even when the pool is kept. After a pool change the old heap would still point at
    // the freed node array.
    OpenHeap::Destroy(m_OpenHeap);
    m_OpenHeap = OpenHeap::Create(maxNodes, *m_MainPool);
    if (m_OpenHeap == nullptr)
        return kNavStatusFailure | kNavStatusOutOfMemory;
    return kNavStatusSuccess;
}

// Returns the query to the idle state, where m_Status is 0 and the end and copy calls fail. The
// pool and the heap keep their contents; beginPathSearch empties them.
void dtNavMeshQuery::ClearSearchState()
{
    m_Status = 0;
    m_LastBestNode = nullptr;
    m_PathHead = nullptr;
    m_LastBestHeuristic = 0.0f;
    m_StartRef = 0;
    m_EndRef = 0;
    m_StartPos = Vector3f::zero;
    m_EndPos = Vector3f::zero;
    m_Filter = nullptr;
}

namespace
{
// Off-mesh links may carry an area beyond the table (it then fails every filter).
float AreaCost(uint8_t area, const dtQueryFilter& filter)
{
    // The range check keeps an area number past the table from reading outside areaCost; such an
    // area costs 1.
    return area < kNavMeshAreaCount ? filter.areaCost[area] : 1.0f;
}
}

float dtNavMeshQuery::traversalCost(PolyRef ref, const dtQueryFilter& filter) const
{
    uint8_t area = 0;
    if (IsOffMeshLinkRef(ref))
    {
        const OffMeshLinkRecord* link = m_Mesh->offMeshLinkByRef(ref);
        if (link == nullptr)
            return 1.0f;
        // A modifier of exactly -1 means the link has no cost of its own and is priced by its
        // area. Any other value replaces the area cost entirely.
        if (link->costModifier != -1.0f)
            return link->costModifier;
        area = link->area;
    }
    else
        area = m_Mesh->polyArea(ref);
    return AreaCost(area, filter);
}

namespace
{
// The point of the polygon's outline nearest to pos, or pos when it lies inside.
// One pass over the edges: the crossing count and each edge's distance, the first nearest edge kept.
void ClosestOnPolyOutline(const dtMeshTile* tile, const TilePoly* poly, const Vector3f& pos, Vector3f& closest)
{
    const int nv = poly->vertCount;
    if (nv == 0)
    {
        closest = pos;
        return;
    }
    const Vector3f* verts = tile->verts;
    const uint16_t* index = poly->verts;
    bool inside = false;
    int best = 0;
    float bestDistance = 0.0f, bestT = 0.0f;
    const Vector3f* vj = &verts[index[0]];
    for (int j = 0; j < nv; ++j)
    {
        // Edge j runs from vertex j to vertex j + 1, and the last edge wraps back to vertex 0.
        const Vector3f* vi = &verts[index[j + 1 < nv ? j + 1 : 0]];
        // Each crossing flips the flag, so an odd number of crossings leaves it true and means pos
        // is inside.
        inside = inside != EdgeCrossesRayX(pos, *vj, *vi);
        float t;
        const float d = distancePointSegmentSqr2D(pos, *vj, *vi, t);
        if (j == 0 || d < bestDistance)
        {
            best = j;
            bestDistance = d;
            bestT = t;
        }
        vj = vi;
    }
    if (inside)
    {
        // An inside point keeps its own height, which may be off the surface; nearestPointOnPoly
        // corrects it afterwards.
        closest = pos;
        return;
    }
    const Vector3f& va = verts[index[best]];
    const Vector3f& vb = verts[index[best + 1 < nv ? best + 1 : 0]];
    // For a square with corners (0,0), (4,0), (4,4), (0,4) in the plane and pos at (6,1), the
    // nearest edge is the one at 4 with bestT 0.25, which gives (4,1). The height is interpolated
    // along the edge by the same factor.
    closest = va + (vb - va) * bestT;
}

// The height of the polygon's detail surface under pos.
void DetailHeight(const dtMeshTile* tile, const TilePoly* poly, const Vector3f& pos, float& height)
{
    // Detail meshes run parallel to the tile's polygons, so the polygon's offset in the array is
    // also its detail index. poly must therefore point into tile->polys.
    const TileDetailMesh& dm = tile->detailMeshes[poly - tile->polys];
    Vector3f tris[3];
    for (int t = 0; t < dm.triCount; ++t)
    {
        // Corner indices below vertCount name the polygon's own vertices, and the rest count into
        // its detail vertices. With vertCount 5, index 4 is polygon vertex 4 and index 7 is
        // detailVerts[vertBase + 2].
        const uint16_t* tri = &tile->detailTris[(dm.triBase + t) * kNavMeshDetailTriStride];
        for (int k = 0; k < 3; ++k)
            tris[k] = tri[k] < poly->vertCount ? tile->verts[poly->verts[tri[k]]]
                                               : tile->detailVerts[dm.vertBase + (tri[k] - poly->vertCount)];
        float h;
        if (heightOnTriangle(pos, tris[0], tris[1], tris[2], h))
        {
            height = h;
            return;
        }
    }
    // No triangle lies under pos, so the height comes from the nearest point on any triangle edge.
    // Without triangles the height stays FLT_MAX, the value nearestPointOnPoly tests for.
    float best = FLT_MAX;
    height = FLT_MAX;
    for (int t = 0; t < dm.triCount; ++t)
    {
        const uint16_t* tri = &tile->detailTris[(dm.triBase + t) * kNavMeshDetailTriStride];
        for (int k = 0; k < 3; ++k)
            tris[k] = tri[k] < poly->vertCount ? tile->verts[poly->verts[tri[k]]]
                                               : tile->detailVerts[dm.vertBase + (tri[k] - poly->vertCount)];
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& a = tris[k];
            const Vector3f& b = tris[(k + 1) % 3];
            float t2;
            const float d = distancePointSegmentSqr2D(pos, a, b, t2);
            if (d < best)
            {
                best = d;
                height = a.y + (b.y - a.y) * t2;
            }
        }
    }
}

// The nearer of an off-mesh link's snapped ends (the end point on a tie).
void NearestOffMeshEnd(const OffMeshLinkRecord& link, const Vector3f& pos, Vector3f& closest)
{
    const float d0 = SqrMagnitude(pos - link.ends[0].snappedPos);
    const float d1 = SqrMagnitude(pos - link.ends[1].snappedPos);
    closest = d0 < d1 ? link.ends[0].snappedPos : link.ends[1].snappedPos;
}
}

// Off-mesh links answer with one of their two ends. For a polygon the outline matters only when
// pos is outside; an inside point comes back unchanged.
NavStatus dtNavMeshQuery::nearestPointOnPolyEdge(PolyRef ref, const Vector3f& pos, Vector3f& closest) const
{
    if (IsOffMeshLinkRef(ref))
    {
        const OffMeshLinkRecord* link = m_Mesh->offMeshLinkByRef(ref);
        if (link == nullptr)
            return kNavStatusFailure | kNavStatusInvalidParam;
        NearestOffMeshEnd(*link, pos, closest);
        return kNavStatusSuccess;
    }
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (NavStatusFailed(m_Mesh->resolveRef(ref, &tile, &poly)))
        return kNavStatusFailure | kNavStatusInvalidParam;
    ClosestOnPolyOutline(tile, poly, pos, closest);
    return kNavStatusSuccess;
}

NavStatus dtNavMeshQuery::nearestPointOnPoly(PolyRef ref, const Vector3f& pos, Vector3f& closest) const
{
    if (IsOffMeshLinkRef(ref))
        return nearestPointOnPolyEdge(ref, pos, closest);
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (NavStatusFailed(m_Mesh->resolveRef(ref, &tile, &poly)))
        return kNavStatusFailure | kNavStatusInvalidParam;
    return nearestPointOnPoly(tile, poly, pos, closest);
}

// Works in two steps: clamp pos to the polygon in the plane, then take the detail height at the
// clamped point. Sampling at the original pos could read a height from outside the polygon.
NavStatus dtNavMeshQuery::nearestPointOnPoly(const dtMeshTile* tile, const TilePoly* poly, const Vector3f& pos,
                                             Vector3f& closest) const
{
    if (tile == nullptr || poly == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    ClosestOnPolyOutline(tile, poly, pos, closest);
    float h;
    DetailHeight(tile, poly, closest, h);
    if (h != FLT_MAX)
        closest.y = h;
    return kNavStatusSuccess;
}

NavStatus dtNavMeshQuery::polyHeight(PolyRef ref, const Vector3f& pos, float& height) const
{
    if (IsOffMeshLinkRef(ref))
    {
        const OffMeshLinkRecord* link = m_Mesh->offMeshLinkByRef(ref);
        if (link == nullptr)
            return kNavStatusFailure | kNavStatusInvalidParam;
        const Vector3f& s = link->ends[0].snappedPos;
        const Vector3f& e = link->ends[1].snappedPos;
        const float d0 = Magnitude(pos - s);
        const float d1 = Magnitude(pos - e);
        // Blends the end heights by the distances to both ends. With heights 2 and 6 and distances
        // 1 and 3, the result is 2 + 4 * 1 / 4 = 3. The test avoids dividing by zero when both
        // ends coincide with pos.
        height = (d0 + d1) > 0.0f ? s.y + (e.y - s.y) * d0 / (d0 + d1) : s.y;
        return kNavStatusSuccess;
    }
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (NavStatusFailed(m_Mesh->resolveRef(ref, &tile, &poly)))
        return kNavStatusFailure | kNavStatusInvalidParam;
    DetailHeight(tile, poly, pos, height);
    return kNavStatusSuccess;
}

// Finds the opening crossed when going from one polygon to a linked one. The link is looked up on
// the from side, so the order of the references matters, and without a link the call fails.
NavStatus dtNavMeshQuery::portalPoints(PolyRef from, PolyRef to, Vector3f& left, Vector3f& right) const
{
    if (IsOffMeshLinkRef(from) || IsOffMeshLinkRef(to))
    {
        const PolyLink* found = nullptr;
        for (const PolyLink* link = m_Mesh->firstLink(from); link != nullptr; link = m_Mesh->NextLink(link))
        {
            if (link->ref == to)
            {
                found = link;
                break;
            }
        }
        if (found == nullptr)
            return kNavStatusFailure;
        const OffMeshLinkRecord* record = m_Mesh->offMeshLinkByRef(IsOffMeshLinkRef(from) ? from : to);
        if (record == nullptr || found->edge > 1)
            return kNavStatusFailure | kNavStatusInvalidParam;
        // A link touching an off-mesh connection uses its edge field as the end index, 0 or 1. The
        // crossing is a single point, so left and right are equal and the portal has no width.
        left = right = record->ends[found->edge].snappedPos;
        return kNavStatusSuccess;
    }
    const dtMeshTile* fromTile;
    const TilePoly* fromPoly;
    const dtMeshTile* toTile;
    const TilePoly* toPoly;
    if (NavStatusFailed(m_Mesh->resolveRef(from, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_Mesh->resolveRef(to, &toTile, &toPoly)))
        return kNavStatusFailure | kNavStatusInvalidParam;
    const PolyLink* found = nullptr;
    for (const PolyLink* link = m_Mesh->firstLink(from); link != nullptr; link = m_Mesh->NextLink(link))
    {
        if (link->ref == to)
        {
            found = link;
            break;
        }
    }
    if (found == nullptr || !PortalOfLink(fromTile, fromPoly, *found, left, right))
        return kNavStatusFailure | kNavStatusInvalidParam;
    return kNavStatusSuccess;
}

// ---- sliced path search ------------------------------------------------------------------

NavStatus dtNavMeshQuery::beginPathSearch(PolyRef start, PolyRef end, const Vector3f& startPos, const Vector3f& endPos,
                                          const dtQueryFilter* filter)
{
    ClearSearchState();
    m_StartRef = start;
    m_EndRef = end;
    m_StartPos = startPos;
    m_EndPos = endPos;
    m_Filter = filter;
    // Failure is stored first so that each early return below leaves a search that the later calls
    // refuse. The filter is kept as a pointer and must stay alive until the search ends.
    m_Status = kNavStatusFailure;
    if (start == 0 || end == 0 || !m_Mesh->isRefValid(start) || !m_Mesh->isRefValid(end) || filter == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    // Only the start is filtered here. An end polygon that the filter rejects is skipped during
    // expansion, and the search then finishes with a partial path.
    if (!filter->PassFilter(m_Mesh->polyFlags(start)))
        return kNavStatusFailure;
    if (start == end)
    {
        // Finishes without any node, so the end and copy calls must handle equal references on
        // their own.
        m_Status = kNavStatusSuccess;
        return m_Status;
    }
    if (m_MainPool == nullptr || m_OpenHeap == nullptr)
        return kNavStatusFailure | kNavStatusOutOfMemory;
    m_MainPool->clear();
    m_OpenHeap->clear();
    Vector3f p;
    if (NavStatusFailed(nearestPointOnPoly(start, endPos, p)))
        p = startPos;
    const float h = Magnitude(endPos - p) * kHeuristicScale;
    // The pool was just emptied, and Create refuses a pool without nodes, so there is room for
    // this first node.
    SearchNode* node = m_MainPool->acquireNode(start);
    node->pos = startPos;
    node->cost = 0.0f;
    node->total = h;
    // As a neighbour the start is measured by its outline alone, like every other polygon.
    Vector3f q;
    // The start node is already marked open, so expandNeighbour will treat it as visited and read
    // this cached value without computing it. It must be filled in here.
    m_MainPool->HeuristicOf(node) =
        NavStatusFailed(nearestPointOnPolyEdge(start, endPos, q)) ? h : Magnitude(endPos - q) * kHeuristicScale;
    node->flags = kSearchNodeOpen;
    node->id = start;
    m_OpenHeap->push(node);
    m_LastBestNode = node;
    m_LastBestHeuristic = h;
    m_Status = kNavStatusInProgress;
    return m_Status;
}

namespace
{
// Both references name a polygon of the same tile slot with the same salt (bits 16 and up):
// once one resolved, the other is valid when its polygon index is in the tile.
inline bool SameTileSlot(PolyRef ref, PolyRef resolved)
{
    return (ref >> 16) == (resolved >> 16);
}
}

// Inline: the search runs it for every link of every expanded polygon.
inline __attribute__((always_inline)) void dtNavMeshQuery::expandNeighbour(SearchRun& run, const PolyLink& link,
                                                                           PolyRef parentRef,
                                                                           const ExpandedPoly& best) const
{
    const PolyRef neighbour = link.ref;
    // Zero marks a link without a target. Going straight back to the parent is skipped, and for
    // the start node parentRef is 0.
    if (neighbour == 0 || neighbour == parentRef)
        return;
    // A mesh polygon is resolved once here; off-mesh links (and refs that no longer resolve) take the general calls.
    const dtMeshTile* tile = nullptr;
    const TilePoly* poly = nullptr;
    // A neighbour in the same tile slot as the expanded polygon reuses the resolved tile and needs
    // only an index check. If poly stays null, the rest of the method uses the general calls and
    // does not read tile.
    if (best.tile != nullptr && SameTileSlot(neighbour, best.ref))
    {
        if (PolyRefPolyIndex(neighbour) < static_cast<uint32_t>(best.tile->header->polyCount))
        {
            tile = best.tile;
            poly = &tile->polys[PolyRefPolyIndex(neighbour)];
        }
    }
    else if (!IsOffMeshLinkRef(neighbour) && NavStatusFailed(run.mesh->resolveRef(neighbour, &tile, &poly)))
        poly = nullptr;
    if (!run.filter->PassFilter(poly != nullptr ? poly->flags : run.mesh->polyFlags(neighbour)))
        return;
    SearchNode* const bestNode = best.node;
    SearchNode* node = run.pool->acquireNode(neighbour);
    if (node == nullptr)
    {
        // A full pool drops this neighbour but does not stop the search. The detail bit stays in
        // the status, so the caller learns that the result may be incomplete.
        run.status |= kNavStatusOutOfNodes;
        return;
    }
    // Both flags are read before the node is rewritten below, which drops the closed flag.
    const bool wasOpen = (node->flags & kSearchNodeOpen) != 0;
    const bool visited = (node->flags & (kSearchNodeOpen | kSearchNodeClosed)) != 0;
    float& cachedHeuristic = run.pool->HeuristicOf(node);
    // Position and heuristic are fixed on the first visit, through whichever portal got here
    // first. Later visits change only the costs and the parent.
    if (!visited)
    {
        // Between mesh polygons the link holds its portal; off-mesh links take the general call.
        Vector3f left, d;
        float len2;
        if (poly != nullptr && best.poly != nullptr)
        {
            const LinkPortal& portal = run.mesh->PortalOf(link);
            left = portal.left;
            d = portal.delta;
            len2 = portal.lengthSqr;
        }
        else
        {
            Vector3f right;
            if (NavStatusFailed(portalPoints(best.ref, neighbour, left, right)))
                return;
            d = right - left;
            len2 = SqrMagnitude(d);
        }
        // Guards the division against portals of no or almost no length, such as the single point
        // of an off-mesh link, where left is used directly.
        if (len2 > 0.0001f)
        {
            // Projects the parent's position onto the portal and stays 5% away from its ends. With
            // left at x = 0, a delta of 4 along x and a parent at x = 10, the factor 40 / 16 = 2.5
            // is clamped to 0.95, so the crossing is at x = 3.8.
            const float t = ClampNavFloat(Dot(bestNode->pos - left, d) / len2, 0.05f, 0.95f);
            node->pos = left + d * t;
        }
        else
            node->pos = left;
        // The end polygon needs no estimate, because the real distance to endPos is added to its
        // cost below.
        float h = 0.0f;
        if (neighbour != run.endRef)
        {
            Vector3f q;
            if (poly != nullptr)
                ClosestOnPolyOutline(tile, poly, run.endPos, q);
            else if (NavStatusFailed(nearestPointOnPolyEdge(neighbour, run.endPos, q)))
                return;
            h = SearchDistance(run.endPos - q) * kHeuristicScale;
        }
        cachedHeuristic = h;
    }
    const float heuristic = cachedHeuristic;
    // Remembers the node closest to the goal for a partial path. The strict comparison keeps the
    // earlier node on a tie.
    if (heuristic < run.lastBestHeuristic)
    {
        run.lastBestHeuristic = heuristic;
        run.lastBestNode = node;
    }
    // A step of positive finite cost adds to the parent's cost, and rounding keeps
    // that order: when the parent's cost plus the heuristic already reaches the
    // stored total, the full total would too, and the node stays as it is.
    if (visited && best.cost > 0.0f && best.cost < FLT_MAX && neighbour != run.endRef &&
        bestNode->cost + heuristic >= node->total)
        return;
    // The segment from the parent's position to this one crosses the expanded polygon, so that
    // polygon's area cost applies: 3 units at cost 2 add 6.
    float cost = bestNode->cost + SearchDistance(bestNode->pos - node->pos) * best.cost;
    // Adds the last leg from the entry point to endPos, priced by the end polygon's own area.
    if (neighbour == run.endRef)
        cost += SearchDistance(node->pos - run.endPos) *
                (poly != nullptr ? AreaCost(poly->area, *run.filter) : traversalCost(neighbour, *run.filter));
    const float total = cost + heuristic;
    // Only a strictly lower total replaces a known route, so equal routes do not requeue nodes
    // endlessly.
    if (visited && total >= node->total)
        return;
    // Stores the parent as index plus one, leaving 0 for no parent. The closed flag is dropped, so
    // a closed node reached more cheaply is opened again and pushed below.
    node->flags = (node->flags & kSearchNodeOpen) | (run.pool->IndexPlusOne(bestNode) & kSearchNodeParentMask);
    node->id = neighbour;
    node->cost = cost;
    node->total = total;
    // An open node already has a heap entry, and pushing it again would queue it twice.
    if (wasOpen)
        run.heap->modify(node);
    else
    {
        node->flags |= kSearchNodeOpen;
        run.heap->push(node);
    }
}

NavStatus dtNavMeshQuery::continuePathSearch(int maxIter, int* doneIters)
{
    if (!NavStatusInProgress(m_Status))
    {
        if (doneIters)
            *doneIters = 0;
        return m_Status;
    }
    // The mesh may have changed since the last slice, so both ends are checked again before any
    // node is expanded.
    if (!m_Mesh->isRefValid(m_StartRef) || !m_Mesh->isRefValid(m_EndRef))
    {
        m_Status = kNavStatusFailure;
        if (doneIters)
            *doneIters = 0;
        return m_Status;
    }
    // The loop works on this run record. Every exit from the loop reaches the write-back below,
    // which lets the next slice continue from the same state.
    SearchRun run{m_Mesh, m_MainPool, m_OpenHeap, m_Filter, m_EndRef, m_EndPos, m_Status, m_LastBestNode, m_LastBestHeuristic};
    int iter = 0;
    bool done = false;
    while (iter < maxIter && !run.heap->empty())
    {
        SearchNode* best = run.heap->pop();
        best->flags = (best->flags & ~kSearchNodeOpen) | kSearchNodeClosed;
        ++iter;
        const PolyRef bestRef = best->id;
        // The search ends when the end node is popped, not when it is first reached, because a
        // cheaper route may still lower its total while it waits in the heap.
        if (bestRef == run.endRef)
        {
            // Set explicitly because another polygon whose outline contains endPos in the plane
            // also has heuristic 0 and may have been recorded first.
            run.lastBestNode = best;
            run.status = kNavStatusSuccess | (run.status & kNavStatusDetailMask);
            done = true;
            break;
        }
        const SearchNode* parent = run.pool->NodeAtIndex(best->flags & kSearchNodeParentMask);
        const PolyRef parentRef = parent ? parent->id : 0;
        // A mesh polygon that resolves is valid; an off-mesh link is checked on its own.
        ExpandedPoly expanded{bestRef, nullptr, nullptr, best, 0.0f};
        const bool onMesh =
            !IsOffMeshLinkRef(bestRef) && !NavStatusFailed(run.mesh->resolveRef(bestRef, &expanded.tile, &expanded.poly));
        // When both polygons share a tile slot, the tile is already resolved and an index check is
        // enough. The start node has no parent and passes.
        const bool parentValid =
            parent == nullptr || (onMesh && SameTileSlot(parentRef, bestRef)
                                      ? PolyRefPolyIndex(parentRef) < static_cast<uint32_t>(expanded.tile->header->polyCount)
                                      : run.mesh->isRefValid(parentRef));
        // A polygon that vanished between slices fails the whole search, since the chain of
        // parents would lead through it.
        if (!(onMesh || run.mesh->isRefValid(bestRef)) || !parentValid)
        {
            run.status = kNavStatusFailure;
            done = true;
            break;
        }
        const PolyLink* link;
        if (onMesh)
        {
            expanded.cost = AreaCost(expanded.poly->area, *run.filter);
            link = run.mesh->firstLink(expanded.tile, expanded.poly);
        }
        else
        {
            // Null pointers tell expandNeighbour to use the general calls for portals out of this
            // link.
            expanded.tile = nullptr;
            expanded.poly = nullptr;
            expanded.cost = traversalCost(bestRef, *run.filter);
            link = run.mesh->firstLink(bestRef);
        }
        for (; link != nullptr; link = run.mesh->NextLink(link))
            expandNeighbour(run, *link, parentRef, expanded);
    }
    // An exhausted heap counts as success even though the end was not reached; endPathSearch then
    // marks the path as partial. Stopping at maxIter with nodes left keeps the search in progress.
    if (!done && run.heap->empty())
        run.status = kNavStatusSuccess | (run.status & kNavStatusDetailMask);
    m_Status = run.status;
    m_LastBestNode = run.lastBestNode;
    m_LastBestHeuristic = run.lastBestHeuristic;
    if (doneIters)
        *doneIters = iter;
    return m_Status;
}

// Turns the goal-to-start parent links around in place, so that they lead from the start onward.
// For C with parent B and B with parent A, the links become A to B to C, m_PathHead is A and the
// count is 3. The old links are lost: a second call from C would find no parent and return a chain
// of one.
int dtNavMeshQuery::ReverseChain(SearchNode* node)
{
    uint32_t previous = 0;
    int count = 0;
    SearchNode* cur = node;
    while (cur != nullptr)
    {
        SearchNode* next = m_MainPool->NodeAtIndex(cur->flags & kSearchNodeParentMask);
        cur->flags = (cur->flags & ~kSearchNodeParentMask) | previous;
        previous = m_MainPool->IndexPlusOne(cur);
        cur = next;
        ++count;
        // A chain never holds more nodes than the pool; anything longer is a loop.
        if (count > m_MainPool->NodeCount())
            break;
    }
    m_PathHead = m_MainPool->NodeAtIndex(previous);
    return count;
}

// Fixes the path and reports its length, which copySearchPath then writes out. It also accepts a
// search still in progress and takes the best node so far, but the reversed links make further
// expansion invalid.
NavStatus dtNavMeshQuery::endPathSearch(int& pathCount)
{
    pathCount = 0;
    if (NavStatusFailed(m_Status) || m_Status == 0)
    {
        ClearSearchState();
        return kNavStatusFailure;
    }
    if (m_StartRef == m_EndRef)
        pathCount = 1;
    else
    {
        if (m_LastBestNode == nullptr)
        {
            ClearSearchState();
            return kNavStatusFailure;
        }
        if (m_LastBestNode->id != m_EndRef)
            m_Status |= kNavStatusPartialResult;
        pathCount = ReverseChain(m_LastBestNode);
    }
    // m_Status itself is kept, because copySearchPath still checks it.
    return (m_Status & kNavStatusDetailMask) | kNavStatusSuccess;
}

NavStatus dtNavMeshQuery::endPathSearchPartial(const PolyRef* existing, int existingSize, int& pathCount)
{
    pathCount = 0;
    if (existing == nullptr || existingSize <= 0)
        return kNavStatusFailure;
    if (NavStatusFailed(m_Status) || m_Status == 0)
    {
        ClearSearchState();
        return kNavStatusFailure;
    }
    if (m_StartRef == m_EndRef)
    {
        pathCount = 1;
        return (m_Status & kNavStatusDetailMask) | kNavStatusSuccess;
    }
    SearchNode* node = nullptr;
    // Scans from the back to find the furthest polygon of the existing path that the search has
    // touched. With A, B, C, D and only A to C in the pool, the result ends at C.
    for (int i = existingSize - 1; i >= 0 && node == nullptr; --i)
        node = m_MainPool->lookupNode(existing[i]);
    if (node == nullptr)
        return kNavStatusFailure;
    pathCount = ReverseChain(node);
    return (m_Status & kNavStatusDetailMask) | kNavStatusSuccess;
}

// Hands over the path once: a successful copy clears the search, so another call fails until a new
// search is begun.
NavStatus dtNavMeshQuery::copySearchPath(PolyRef* path, int& pathCount, int maxPath)
{
    pathCount = 0;
    if (NavStatusFailed(m_Status) || m_Status == 0)
    {
        ClearSearchState();
        return kNavStatusFailure;
    }
    int count = 0;
    if (m_StartRef == m_EndRef)
    {
        if (maxPath >= 1)
            path[count++] = m_StartRef;
        else
            m_Status |= kNavStatusBufferTooSmall;
    }
    else
    {
        // m_PathHead is set only by ReverseChain, so one of the end calls must come first.
        if (m_PathHead == nullptr)
            return kNavStatusFailure;
        const int limit = m_MainPool->NodeCount();
        // After the reversal the parent field holds the next polygon on the way to the goal. The
        // node count bounds the walk in case the links form a loop.
        for (SearchNode* node = m_PathHead; node != nullptr && count <= limit;
             node = m_MainPool->NodeAtIndex(node->flags & kSearchNodeParentMask))
        {
            if (count >= maxPath)
            {
                m_Status |= kNavStatusBufferTooSmall;
                break;
            }
            path[count++] = node->id;
            if (count == maxPath)
            {
                m_Status |= kNavStatusBufferTooSmall;
                break;
            }
        }
    }
    // The result is built before ClearSearchState, which resets m_Status and would lose the detail
    // bits.
    const NavStatus result = (m_Status & kNavStatusDetailMask) | kNavStatusSuccess;
    ClearSearchState();
    pathCount = count;
    return result;
}
