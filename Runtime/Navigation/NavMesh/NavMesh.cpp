/*
 * Stores a navigation mesh as tiles and finds the polygons near a point. After init, attachTile
 * checks a binary tile block, points a pool slot into it, hashes the slot by cell and links it
 * with tiles in the same and the eight surrounding cells; detachTile takes it out again. Pools are
 * chained by index, and a salt per tile slot tells a stale PolyRef from a live one. collectPolys
 * goes through the hash to the polygons and hands them in batches to a dtQueryCallback. A block in
 * the other byte order must pass the two swap functions before it is attached.
 */
#include "Runtime/Navigation/NavMesh/NavMesh.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

// ---- allocation hooks --------------------------------------------------------

namespace
{
void* DefaultNavAlloc(size_t size)
{
    return ORVIX_MALLOC_NULL(kMemAI, size);
}

void DefaultNavFree(void* pointer)
{
    ORVIX_FREE(kMemAI, pointer);
}

// Uses the same memory label as DefaultNavAlloc and DefaultNavFree, because the pools grow through
// here and are released through NavFree.
void* DefaultNavRealloc(void* pointer, size_t size)
{
    return ReallocInternal(pointer, size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

struct NavAllocHooks
{
    NavAllocFunction allocate;
    NavFreeFunction free;
    NavAllocFunction tempAllocate;
    NavFreeFunction tempFree;
    NavReallocFunction reallocate;
};

// A null member selects the default function for that one operation.
NavAllocHooks s_NavAllocHooks = {nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Memory is released through whatever hook is set at that moment, so the hooks must not change
// while blocks are alive. allocate, free and reallocate belong together: a pool grown by
// NavRealloc is later handed to NavFree.
void setNavAllocHooks(NavAllocFunction allocate, NavFreeFunction free, NavAllocFunction tempAllocate,
                      NavFreeFunction tempFree, NavReallocFunction reallocate)
{
    s_NavAllocHooks.allocate = allocate;
    s_NavAllocHooks.free = free;
    s_NavAllocHooks.tempAllocate = tempAllocate;
    s_NavAllocHooks.tempFree = tempFree;
    s_NavAllocHooks.reallocate = reallocate;
}

void* NavAlloc(size_t size)
{
    return s_NavAllocHooks.allocate ? s_NavAllocHooks.allocate(size) : DefaultNavAlloc(size);
}

void NavFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (s_NavAllocHooks.free)
        s_NavAllocHooks.free(pointer);
    else
        DefaultNavFree(pointer);
}

// Without a hook, temporary memory comes from the same default allocator as NavAlloc. It still has
// to go back through NavTempFree, since the hooks for the two kinds may differ.
void* NavTempAlloc(size_t size)
{
    return s_NavAllocHooks.tempAllocate ? s_NavAllocHooks.tempAllocate(size) : DefaultNavAlloc(size);
}

void NavTempFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (s_NavAllocHooks.tempFree)
        s_NavAllocHooks.tempFree(pointer);
    else
        DefaultNavFree(pointer);
}

void* NavRealloc(void* pointer, size_t size)
{
    return s_NavAllocHooks.reallocate ? s_NavAllocHooks.reallocate(pointer, size) : DefaultNavRealloc(pointer, size);
}

// ---- tile format ---------------------------------------------------------------

int64_t ComputeTileDataSize(const TileHeader& header)
{
    // Counts and record sizes are paired by position, in the order the sections have in the block.
    // For 4 vertices, 1 polygon, 1 detail mesh, 2 detail triangles and nothing else, 48 + 32 + 12
    // + 16 = 108 bytes follow the header.
    const int32_t counts[] = {header.vertCount,      header.polyCount,      header.detailMeshCount,
                              header.detailVertCount, header.detailTriCount, header.bvNodeCount};
    const int64_t sizes[] = {12, 32, 12, 12, 8, 16};
    int64_t total = static_cast<int64_t>(sizeof(TileHeader));
    for (size_t i = 0; i < sizeof(counts) / sizeof(counts[0]); ++i)
    {
        // The -1 can match no real block size, so the callers that compare the result refuse a
        // header with a negative count.
        if (counts[i] < 0)
            return -1;
        total += sizes[i] * counts[i];
    }
    return total;
}

dtQueryFilter::dtQueryFilter() : areaMask(0xFFFFFFFFu)
{
    for (int i = 0; i < kNavMeshAreaCount; ++i)
        areaCost[i] = 1.0f;
}

namespace
{
// Section pointers of a tile block whose size matches its header.
struct TileSections
{
    TilePoly* polys;
    Vector3f* verts;
    TileDetailMesh* detailMeshes;
    Vector3f* detailVerts;
    uint16_t* detailTris;
    TileBVNode* bvTree;
};

// The pointers lead into data and own nothing. The size must have been checked against
// ComputeTileDataSize first, since the counts are used here as they are. The section sizes are
// multiples of 4, so a block aligned to 4 needs no padding between sections. The order has to
// agree with dtNavMeshDataSwapEndian.
TileSections LayOutTileSections(uint8_t* data, const TileHeader& header)
{
    TileSections s;
    uint8_t* cursor = data + sizeof(TileHeader);
    s.verts = reinterpret_cast<Vector3f*>(cursor);
    cursor += 12 * static_cast<size_t>(header.vertCount);
    s.polys = reinterpret_cast<TilePoly*>(cursor);
    cursor += sizeof(TilePoly) * static_cast<size_t>(header.polyCount);
    s.detailMeshes = reinterpret_cast<TileDetailMesh*>(cursor);
    cursor += sizeof(TileDetailMesh) * static_cast<size_t>(header.detailMeshCount);
    s.detailVerts = reinterpret_cast<Vector3f*>(cursor);
    cursor += 12 * static_cast<size_t>(header.detailVertCount);
    s.detailTris = reinterpret_cast<uint16_t*>(cursor);
    cursor += 8 * static_cast<size_t>(header.detailTriCount);
    // A null tree makes collectPolysInTile fall back to testing the polygons one by one.
    s.bvTree = header.bvNodeCount > 0 ? reinterpret_cast<TileBVNode*>(cursor) : nullptr;
    return s;
}

// Every index inside a tile block must name something inside the block:
// queries index with them unchecked, so a corrupt block is refused here
// with the reason, instead of being read out of bounds later.
bool ValidateTileContents(const TileHeader& header, const TileSections& s)
{
    const int maxPolys = 0x10000; // polygon indices are 16-bit in references
    if (header.polyCount > maxPolys)
    {
        ErrorString(Format("NavMesh tile (%d, %d) refused: %d polygons, at most %d fit in a tile", header.x, header.y,
                           header.polyCount, maxPolys).c_str());
        return false;
    }
    // The detail mesh of a polygon is found by the polygon's own index, so there must be at least
    // as many of them.
    if (header.detailMeshCount < header.polyCount)
    {
        ErrorString(Format("NavMesh tile (%d, %d) refused: %d detail meshes for %d polygons", header.x, header.y,
                           header.detailMeshCount, header.polyCount).c_str());
        return false;
    }
    for (int p = 0; p < header.polyCount; ++p)
    {
        const TilePoly& poly = s.polys[p];
        if (poly.vertCount > kNavMeshMaxVertsPerPoly || poly.area >= kNavMeshAreaCount)
        {
            ErrorString(Format("NavMesh tile (%d, %d) refused: polygon %d has %d vertices and area %d", header.x, header.y,
                               p, poly.vertCount, poly.area).c_str());
            return false;
        }
        for (int j = 0; j < poly.vertCount; ++j)
        {
            const uint16_t nei = poly.neis[j];
            // A code without the external bit may go up to and including polyCount: in a tile of 5
            // polygons, codes 0 to 5 pass and 6 is refused. Codes with the external bit are not
            // range checked here.
            if (poly.verts[j] >= header.vertCount || (!(nei & kNavMeshExternalLink) && nei > header.polyCount))
            {
                ErrorString(Format("NavMesh tile (%d, %d) refused: polygon %d edge %d names vertex %d and neighbour code 0x%x",
                                   header.x, header.y, p, j, poly.verts[j], nei).c_str());
                return false;
            }
        }
        const TileDetailMesh& dm = s.detailMeshes[p];
        // Summed in 64 bits so that a huge base cannot wrap around and slip under the limit.
        if (static_cast<int64_t>(dm.vertBase) + dm.vertCount > header.detailVertCount ||
            static_cast<int64_t>(dm.triBase) + dm.triCount > header.detailTriCount)
        {
            ErrorString(Format("NavMesh tile (%d, %d) refused: detail mesh %d lies outside the detail data", header.x,
                               header.y, p).c_str());
            return false;
        }
        // Detail triangles number the polygon's own vertices first and its detail vertices after
        // them. With 4 polygon vertices and 2 detail vertices, index 5 is the second detail vertex
        // and index 6 is refused. nearestPointOnPolyDetail relies on this.
        const int vertLimit = poly.vertCount + dm.vertCount;
        for (int t = 0; t < dm.triCount; ++t)
        {
            const uint16_t* tri = &s.detailTris[(dm.triBase + t) * kNavMeshDetailTriStride];
            if (tri[0] >= vertLimit || tri[1] >= vertLimit || tri[2] >= vertLimit)
            {
                ErrorString(Format("NavMesh tile (%d, %d) refused: detail triangle %d of polygon %d names a missing vertex",
                                   header.x, header.y, t, p).c_str());
                return false;
            }
        }
    }
    for (int n = 0; n < header.bvNodeCount; ++n)
    {
        const int32_t i = s.bvTree[n].i;
        // A value from 0 up is a leaf's polygon; a negative one is a jump distance with its sign
        // turned. INT_MIN is refused because its positive counterpart does not fit 32 bits.
        if (i >= header.polyCount || i == INT_MIN)
        {
            ErrorString(Format("NavMesh tile (%d, %d) refused: tree node %d names polygon %d", header.x, header.y, n, i).c_str());
            return false;
        }
    }
    return true;
}

// Unsigned arithmetic makes negative coordinates and overflow well defined. The mask must be a
// power of two minus one, as with 1023 for 1024 buckets, so that the result covers the buckets and
// stays inside them. Different cells may share a bucket, so callers compare the coordinates as
// well.
uint32_t TileHashBucket(int x, int y, int mask)
{
    const uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u + static_cast<uint32_t>(y) * 0xD8163841u;
    return h & static_cast<uint32_t>(mask);
}

const int kMaxTilesPerCell = 32;

// Grows a pool to twice its capacity (4 when empty); the new slots are
// chained in increasing index order in front of `freeList` (which is empty).
template<class Record>
bool GrowNavPool(Record*& records, int& capacity, int& freeList)
{
    // Growing from 4 to 8 chains the new slots 4, 5, 6, 7 and then -1, and leaves freeList at 4.
    const int newCapacity = capacity == 0 ? 4 : capacity * 2;
    if (newCapacity <= capacity)
        return false;
    // The records may move, so pointers into the pool do not outlive a growth while indices do.
    // They are moved as raw bytes, which a record type must tolerate. On failure the caller's
    // pointer, capacity and free list stay unchanged.
    Record* grown = static_cast<Record*>(NavRealloc(records, sizeof(Record) * static_cast<size_t>(newCapacity)));
    if (grown == nullptr)
        return false;
    for (int i = capacity; i < newCapacity; ++i)
    {
        grown[i] = Record();
        grown[i].next = i + 1 < newCapacity ? i + 1 : freeList;
    }
    freeList = capacity;
    records = grown;
    capacity = newCapacity;
    return true;
}

// Bounds the value before it is cast to int, because converting a float outside the range of int
// is undefined.
float ClampTileCoordinate(float value)
{
    const float kLimit = 16777216.0f;
    return value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value);
}
}

// ---- the mesh ------------------------------------------------------------------

dtNavMesh::dtNavMesh()
    : m_HashSize(1024), m_HashMask(1023), m_Buckets(nullptr), m_TileFreeList(-1), m_TileCapacity(0), m_Tiles(nullptr),
      m_TileCount(0), m_LinkFreeList(-1), m_LinkCapacity(0), m_Links(nullptr), m_LinkPortals(nullptr),
      m_LinkPortalCapacity(0), m_OffMeshFreeList(-1), m_OffMeshCapacity(0), m_OffMeshLinks(nullptr), m_OffMeshUsedList(-1),
      m_OffMeshChangeCounter(1), m_MinX(INT_MAX), m_MinY(INT_MAX), m_MaxX(INT_MIN), m_MaxY(INT_MIN)
{
    // Until init runs there are no buckets, and attachTile refuses tiles. The bounds start
    // inverted, minimum above maximum, so the first tile sets them and collectPolys can tell that
    // none was attached yet.
    memset(&m_Params, 0, sizeof(m_Params));
}

// The tile records are raw pool memory without destructors of their own, so what they own is
// released by hand. The block itself is freed only if the tile was attached with kTileFreeData;
// otherwise it still belongs to the caller.
dtNavMesh::~dtNavMesh()
{
    for (int i = 0; i < m_TileCapacity; ++i)
    {
        dtMeshTile& tile = m_Tiles[i];
        NavFree(tile.linkHeads);
        if (tile.header != nullptr && (tile.flags & kTileFreeData))
            NavFree(tile.data);
    }
    NavFree(m_Buckets);
    NavFree(m_OffMeshLinks);
    NavFree(m_Links);
    NavFree(m_LinkPortals);
    NavFree(m_Tiles);
}

// The object sits in memory from NavAlloc, so it has to end in Destroy, which runs the destructor
// and returns the memory through NavFree, and not in delete.
dtNavMesh* dtNavMesh::Create()
{
    void* memory = NavAlloc(sizeof(dtNavMesh));
    return memory ? new (memory) dtNavMesh() : nullptr;
}

void dtNavMesh::Destroy(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->~dtNavMesh();
    NavFree(mesh);
}

// Call this before attaching tiles: it empties the hash chains, and a tile already attached could
// no longer be found by its cell. A second call reuses the bucket array.
NavStatus dtNavMesh::init(const NavMeshParams& params)
{
    m_Params = params;
    if (m_Buckets == nullptr)
    {
        m_Buckets = static_cast<int32_t*>(NavAlloc(sizeof(int32_t) * static_cast<size_t>(m_HashSize)));
        if (m_Buckets == nullptr)
            return kNavStatusFailure | kNavStatusOutOfMemory;
    }
    for (int i = 0; i < m_HashSize; ++i)
        m_Buckets[i] = -1;
    return kNavStatusSuccess;
}

int dtNavMesh::AllocTileSlot()
{
    if (m_TileFreeList == -1)
    {
        const int oldCapacity = m_TileCapacity;
        if (!GrowNavPool(m_Tiles, m_TileCapacity, m_TileFreeList))
            return -1;
        // New slots start at salt 1, and detachTile skips 0 when it wraps, so no slot carries salt
        // 0.
        for (int i = oldCapacity; i < m_TileCapacity; ++i)
            m_Tiles[i].salt = 1;
    }
    // Taking a slot may have moved m_Tiles, so tile pointers obtained earlier, for example from
    // tileAt, must not be kept across attachTile.
    const int index = m_TileFreeList;
    m_TileFreeList = m_Tiles[index].next;
    m_Tiles[index].next = 0;
    return index;
}

int dtNavMesh::AllocLink()
{
    if (m_LinkFreeList == -1)
    {
        // The portals grow first: a link never lacks its portal slot.
        const int wanted = m_LinkCapacity == 0 ? 4 : m_LinkCapacity * 2;
        // If the portals grow but the links then fail to, the larger portal array is kept, and the
        // next attempt skips this step.
        if (wanted > m_LinkPortalCapacity)
        {
            LinkPortal* portals =
                static_cast<LinkPortal*>(NavRealloc(m_LinkPortals, sizeof(LinkPortal) * static_cast<size_t>(wanted)));
            if (portals == nullptr)
                return -1;
            m_LinkPortals = portals;
            m_LinkPortalCapacity = wanted;
        }
        if (!GrowNavPool(m_Links, m_LinkCapacity, m_LinkFreeList))
            return -1;
    }
    const int index = m_LinkFreeList;
    m_LinkFreeList = m_Links[index].next;
    m_Links[index].next = 0;
    return index;
}

// The slot goes to the front of the free list and is the next one AllocLink returns. Its index
// must not be used after this.
void dtNavMesh::FreeLink(int index)
{
    m_Links[index].next = m_LinkFreeList;
    m_LinkFreeList = index;
}

int dtNavMesh::AllocOffMeshSlot()
{
    if (m_OffMeshFreeList == -1)
    {
        const int oldCapacity = m_OffMeshCapacity;
        if (!GrowNavPool(m_OffMeshLinks, m_OffMeshCapacity, m_OffMeshFreeList))
            return -1;
        for (int i = oldCapacity; i < m_OffMeshCapacity; ++i)
            m_OffMeshLinks[i].salt = 1;
    }
    const int index = m_OffMeshFreeList;
    m_OffMeshFreeList = m_OffMeshLinks[index].next;
    m_OffMeshLinks[index].next = 0;
    return index;
}

// The block is used in place, so it must stay where it is while the tile is attached. The checks
// come before any change to the mesh. On failure the block still belongs to the caller, even with
// kTileFreeData set, and outBase holds 0.
NavStatus dtNavMesh::attachTile(uint8_t* data, int dataSize, int flags, int surfaceID, PolyRef* outBase)
{
    if (outBase)
        *outBase = 0;
    // The size is tested before the header is read through the pointer, and the alignment of 4 is
    // what the 32-bit fields in the sections need.
    if (m_Buckets == nullptr || data == nullptr || dataSize < static_cast<int>(sizeof(TileHeader)) ||
        (reinterpret_cast<uintptr_t>(data) & 3u) != 0)
        return kNavStatusFailure | kNavStatusInvalidParam;
    TileHeader* header = reinterpret_cast<TileHeader*>(data);
    if (header->magic != kNavMeshMagic)
        return kNavStatusFailure | kNavStatusWrongMagic;
    if (header->version != kNavMeshVersion)
        return kNavStatusFailure | kNavStatusWrongVersion;
    // A cell may hold several tiles, but just one for each surfaceID.
    if (tileAt(header->x, header->y, surfaceID) != nullptr)
        return kNavStatusFailure;
    // Requiring the exact size is what keeps the section pointers set up next inside the block.
    if (ComputeTileDataSize(*header) != dataSize)
        return kNavStatusFailure;
    const TileSections sections = LayOutTileSections(data, *header);
    if (!ValidateTileContents(*header, sections))
        return kNavStatusFailure | kNavStatusInvalidParam;

    const int index = AllocTileSlot();
    if (index < 0)
        return kNavStatusFailure | kNavStatusOutOfMemory;
    dtMeshTile* tile = &m_Tiles[index];
    const uint32_t bucket = TileHashBucket(header->x, header->y, m_HashMask);
    tile->next = m_Buckets[bucket];
    m_Buckets[bucket] = index;
    tile->polys = sections.polys;
    tile->verts = sections.verts;
    tile->detailMeshes = sections.detailMeshes;
    tile->detailVerts = sections.detailVerts;
    tile->detailTris = sections.detailTris;
    tile->bvTree = sections.bvTree;
    tile->surfaceID = surfaceID;
    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;
    tile->linkHeads = nullptr;

    // Without its link heads the tile cannot be linked: it is taken out again.
    if (!linkTileInterior(tile))
    {
        // The tile was put at the head of its chain a moment ago, so restoring the head is enough
        // to take it out. The salt can stay because no reference was handed out.
        m_Buckets[bucket] = tile->next;
        tile->header = nullptr;
        tile->data = nullptr;
        tile->flags = 0;
        tile->next = m_TileFreeList;
        m_TileFreeList = index;
        return kNavStatusFailure | kNavStatusOutOfMemory;
    }

    // Tiles of other surfaces in the same cell come first. Each pair is linked in both directions,
    // with -1 standing for no side.
    const dtMeshTile* others[kMaxTilesPerCell];
    int count = tilesAt(header->x, header->y, others, kMaxTilesPerCell);
    for (int i = 0; i < count; ++i)
    {
        if (others[i] == tile)
            continue;
        linkTileToTile(tile, others[i], -1);
        linkTileToTile(MutableTile(others[i]), tile, -1);
    }
    for (int d = 0; d < 8; ++d)
    {
        count = neighbourTilesAt(header->x, header->y, d, others, kMaxTilesPerCell);
        for (int i = 0; i < count; ++i)
        {
            linkTileToTile(tile, others[i], d);
            // The other tile sees this one from the opposite side: direction 1 is answered by 5,
            // and direction 6 by (6 + 4) & 7 = 2.
            linkTileToTile(MutableTile(others[i]), tile, (d + 4) & 7);
        }
    }
    // The bounds take the tile in before off-mesh links are snapped to it:
    // the snapping searches only inside them.
    m_MinX = header->x < m_MinX ? header->x : m_MinX;
    // The bounds only ever widen; detachTile leaves them alone, so they may cover cells that have
    // become empty, which queries simply find without tiles.
    m_MinY = header->y < m_MinY ? header->y : m_MinY;
    m_MaxX = header->x > m_MaxX ? header->x : m_MaxX;
    m_MaxY = header->y > m_MaxY ? header->y : m_MaxY;
    reconnectOffMeshLinks(tile);

    if (outBase)
        *outBase = polyRefBase(tile);
    ++m_TileCount;
    return kNavStatusSuccess;
}

// With kTileFreeData the block is freed and the outputs become null and 0; without it the block
// goes back to the caller, who owns it again. A refused reference leaves the outputs untouched.
NavStatus dtNavMesh::detachTile(PolyRef ref, uint8_t** outData, int* outSize)
{
    const uint32_t index = PolyRefTileIndex(ref);
    if (ref == 0 || index >= static_cast<uint32_t>(m_TileCapacity))
        return kNavStatusFailure | kNavStatusInvalidParam;
    dtMeshTile* tile = &m_Tiles[index];
    // A differing salt means the slot was emptied or reused since the reference was made.
    if (tile->header == nullptr || tile->salt != PolyRefSalt(ref))
        return kNavStatusFailure | kNavStatusInvalidParam;

    const uint32_t bucket = TileHashBucket(tile->header->x, tile->header->y, m_HashMask);
    int previous = -1;
    // The chain is singly linked, so the walk remembers the previous slot in order to bridge the
    // gap.
    for (int cur = m_Buckets[bucket]; cur != -1; previous = cur, cur = m_Tiles[cur].next)
    {
        if (cur != static_cast<int>(index))
            continue;
        if (previous == -1)
            m_Buckets[bucket] = tile->next;
        else
            m_Tiles[previous].next = tile->next;
        break;
    }

    // Links are removed while the header and section pointers are still valid; the block may be
    // freed right after.
    unlinkTile(tile);
    detachOffMeshLinksFromTile(tile);

    if (tile->flags & kTileFreeData)
    {
        NavFree(tile->data);
        if (outData)
            *outData = nullptr;
        if (outSize)
            *outSize = 0;
    }
    else
    {
        if (outData)
            *outData = tile->data;
        if (outSize)
            *outSize = tile->dataSize;
    }

    NavFree(tile->linkHeads);
    tile->linkHeads = nullptr;
    tile->flags = 0;
    tile->header = nullptr;
    tile->data = nullptr;
    tile->dataSize = 0;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvTree = nullptr;
    // The new salt makes references to the detached tile fail the check in tileByRef. It runs from
    // 1 to 65535: after 0xFFFF the mask gives 0, which becomes 1.
    tile->salt = (tile->salt + 1) & 0xFFFFu;
    if (tile->salt == 0)
        tile->salt = 1;
    tile->next = m_TileFreeList;
    m_TileFreeList = static_cast<int>(index);
    --m_TileCount;
    return kNavStatusSuccess;
}

const dtMeshTile* dtNavMesh::tileAt(int x, int y, int surfaceID) const
{
    if (m_Buckets == nullptr)
        return nullptr;
    for (int cur = m_Buckets[TileHashBucket(x, y, m_HashMask)]; cur != -1; cur = m_Tiles[cur].next)
    {
        const dtMeshTile& tile = m_Tiles[cur];
        if (tile.header && tile.header->x == x && tile.header->y == y && tile.surfaceID == surfaceID)
            return &tile;
    }
    return nullptr;
}

// Writes at most max tiles and returns how many were written. Tiles attached later come first,
// since attachTile inserts at the head of the chain.
int dtNavMesh::tilesAt(int x, int y, const dtMeshTile** out, int max) const
{
    if (m_Buckets == nullptr)
        return 0;
    int count = 0;
    for (int cur = m_Buckets[TileHashBucket(x, y, m_HashMask)]; cur != -1 && count < max; cur = m_Tiles[cur].next)
    {
        const dtMeshTile& tile = m_Tiles[cur];
        if (tile.header && tile.header->x == x && tile.header->y == y)
            out[count++] = &tile;
    }
    return count;
}

int dtNavMesh::neighbourTilesAt(int x, int y, int direction, const dtMeshTile** out, int max) const
{
    // The directions go around the cell in steps of 45 degrees starting at +x, so opposite
    // directions are 4 apart. The mask below wraps a value outside 0 to 7, for example 8 to 0.
    static const int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int d = direction & 7;
    // Past either end of the coordinate range there is no neighbour.
    const int64_t nx = static_cast<int64_t>(x) + kStepX[d];
    const int64_t ny = static_cast<int64_t>(y) + kStepY[d];
    if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX)
        return 0;
    return tilesAt(static_cast<int>(nx), static_cast<int>(ny), out, max);
}

PolyRef dtNavMesh::tileRefAt(int x, int y, int surfaceID) const
{
    return polyRefBase(tileAt(x, y, surfaceID));
}

// Looks at the tile index and the salt alone; the polygon part of the reference is not checked.
const dtMeshTile* dtNavMesh::tileByRef(PolyRef ref) const
{
    if (ref == 0)
        return nullptr;
    const uint32_t index = PolyRefTileIndex(ref);
    if (index >= static_cast<uint32_t>(m_TileCapacity))
        return nullptr;
    const dtMeshTile* tile = &m_Tiles[index];
    if (tile->salt != PolyRefSalt(ref))
        return nullptr;
    return tile;
}

PolyRef dtNavMesh::polyRefBase(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return MakeTileBaseRef(tile->salt, static_cast<uint32_t>(TileIndexOf(tile)));
}

// Skips the range and salt checks, so the reference must be known to be live. An off-mesh link has
// no tile or polygon, and both outputs are null for it.
void dtNavMesh::resolveRefUnchecked(PolyRef ref, const dtMeshTile** outTile, const TilePoly** outPoly) const
{
    if (IsOffMeshLinkRef(ref))
    {
        *outTile = nullptr;
        *outPoly = nullptr;
        return;
    }
    const dtMeshTile* tile = &m_Tiles[PolyRefTileIndex(ref)];
    *outTile = tile;
    *outPoly = &tile->polys[PolyRefPolyIndex(ref)];
}

void dtNavMesh::polyFlagsAndArea(PolyRef ref, uint32_t* flags, uint8_t* area) const
{
    // Zeroing first gives a stale or invalid reference the value 0. polyFlags and polyArea depend
    // on this because they pass in variables that were not set.
    if (flags)
        *flags = 0;
    if (area)
        *area = 0;
    if (IsOffMeshLinkRef(ref))
    {
        if (const OffMeshLinkRecord* link = offMeshLinkByRef(ref))
        {
            if (flags)
                *flags = link->flags;
            if (area)
                *area = link->area;
        }
        return;
    }
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (NavStatusFailed(resolveRef(ref, &tile, &poly)))
        return;
    if (flags)
        *flags = poly->flags;
    if (area)
        *area = poly->area;
}

uint32_t dtNavMesh::polyFlags(PolyRef ref) const
{
    uint32_t flags;
    polyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t dtNavMesh::polyArea(PolyRef ref) const
{
    uint8_t area;
    polyFlagsAndArea(ref, nullptr, &area);
    return area;
}

void dtNavMesh::tileLocation(const Vector3f& position, int& x, int& y) const
{
    // Rounding down matters for negative positions: with a tile size of 10, x = -0.5 gives -0.05
    // and belongs to cell -1, while a plain cast would give 0. World z becomes the tile's y.
    x = static_cast<int>(std::floor(ClampTileCoordinate(position.x / m_Params.tileSize)));
    y = static_cast<int>(std::floor(ClampTileCoordinate(position.z / m_Params.tileSize)));
}

// ---- spatial collection ----------------------------------------------------------

namespace
{
const int kCollectBatchSize = 32;

struct PolyBatch
{
    PolyRef refs[kCollectBatchSize];
    const TilePoly* polys[kCollectBatchSize];
    int count;
};

// A full batch is delivered before the new polygon is stored, so the arrays cannot overrun. What
// remains at the end has to be delivered by the caller, as collectPolysInTile does.
void AddToBatch(PolyBatch& batch, const dtMeshTile* tile, PolyRef ref, const TilePoly* poly, dtQueryCallback& callback)
{
    if (batch.count == kCollectBatchSize)
    {
        callback.processPolys(tile, batch.refs, batch.polys, batch.count);
        batch.count = 0;
    }
    batch.refs[batch.count] = ref;
    batch.polys[batch.count] = poly;
    ++batch.count;
}

// Tree units are 16-bit; a value outside them (or NaN from a broken factor) is clamped, not converted.
uint16_t QuantiseTreeCoordinate(float value)
{
    // Written as a negation so that NaN ends up here too.
    if (!(value > 0.0f))
        return 0;
    return value >= 65535.0f ? 65535 : static_cast<uint16_t>(value);
}

float ClampCollectCoordinate(float value)
{
    const float kLimit = 16777216.0f;
    // NaN fails this comparison as well and becomes the lower limit, so the later cast to int has
    // a defined result.
    if (!(value >= -kLimit))
        return -kLimit;
    return value > kLimit ? kLimit : value;
}
}

// Reports polygons by their boxes, so some may not truly touch the query box, and the callback has
// to measure for itself. The batch is local to the call, so a callback never gets polygons of two
// tiles at once. The tile must be attached, because its header is read.
void dtNavMesh::collectPolysInTile(const dtMeshTile* tile, const Vector3f& qmin, const Vector3f& qmax,
                                   dtQueryCallback& callback) const
{
    PolyBatch batch;
    batch.count = 0;
    const PolyRef base = polyRefBase(tile);
    const TileHeader& header = *tile->header;
    if (tile->bvTree != nullptr)
    {
        const float factor = header.bvQuantFactor;
        uint16_t bmin[3], bmax[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            float lo = qmin[axis], hi = qmax[axis];
            const float tmin = header.bmin[axis], tmax = header.bmax[axis];
            lo = lo < tmin ? tmin : (lo > tmax ? tmax : lo);
            hi = hi < tmin ? tmin : (hi > tmax ? tmax : hi);
            // The lower bound is rounded down to even and the upper one up to odd, so quantising
            // can only widen the box and loses no overlap. With a factor of 2, offsets 2.5 and 3.5
            // give 5 and 8, which become 4 and 9.
            bmin[axis] = static_cast<uint16_t>(QuantiseTreeCoordinate((lo - tmin) * factor) & 0xFFFEu);
            bmax[axis] = static_cast<uint16_t>(QuantiseTreeCoordinate((hi - tmin) * factor + 1.0f) | 1u);
        }
        // Walks the nodes in order without a stack. A hit or a leaf moves on to the next node; a
        // missed inner node jumps over its subtree, so node 2 with i = -3 continues at 5.
        // ValidateTileContents has made sure that a leaf names an existing polygon.
        int64_t node = 0;
        const int64_t end = header.bvNodeCount;
        while (node < end)
        {
            const TileBVNode& n = tile->bvTree[node];
            const bool overlap = bmin[0] <= n.bmax[0] && bmax[0] >= n.bmin[0] && bmin[1] <= n.bmax[1] &&
                                 bmax[1] >= n.bmin[1] && bmin[2] <= n.bmax[2] && bmax[2] >= n.bmin[2];
            const bool leaf = n.i >= 0;
            if (leaf && overlap)
                AddToBatch(batch, tile, base | static_cast<PolyRef>(n.i), &tile->polys[n.i], callback);
            if (overlap || leaf)
                ++node;
            else
                node += -static_cast<int64_t>(n.i);
        }
    }
    else
    {
        for (int p = 0; p < header.polyCount; ++p)
        {
            const TilePoly& poly = tile->polys[p];
            // Without vertices there is no first corner from which to start the box.
            if (poly.vertCount == 0)
                continue;
            Vector3f lo = tile->verts[poly.verts[0]];
            Vector3f hi = lo;
            for (int j = 1; j < poly.vertCount; ++j)
            {
                lo = Min(lo, tile->verts[poly.verts[j]]);
                hi = Max(hi, tile->verts[poly.verts[j]]);
            }
            if (qmin.x <= hi.x && qmax.x >= lo.x && qmin.y <= hi.y && qmax.y >= lo.y && qmin.z <= hi.z && qmax.z >= lo.z)
                AddToBatch(batch, tile, base | static_cast<PolyRef>(p), &poly, callback);
        }
    }
    if (batch.count > 0)
        callback.processPolys(tile, batch.refs, batch.polys, batch.count);
}

NavStatus dtNavMesh::collectPolys(const Vector3f& center, const Vector3f& extents, dtQueryCallback& callback) const
{
    // Both conditions are needed: while attachTile snaps off-mesh links to the very first tile,
    // the count is still 0 but the bounds already hold that tile.
    if (m_TileCount == 0 && m_MinX > m_MaxX)
        return kNavStatusSuccess;
    const Vector3f qmin = center - extents;
    const Vector3f qmax = center + extents;
    int minX = static_cast<int>(std::floor(ClampCollectCoordinate(qmin.x / m_Params.tileSize)));
    int maxX = static_cast<int>(std::floor(ClampCollectCoordinate(qmax.x / m_Params.tileSize)));
    int minY = static_cast<int>(std::floor(ClampCollectCoordinate(qmin.z / m_Params.tileSize)));
    int maxY = static_cast<int>(std::floor(ClampCollectCoordinate(qmax.z / m_Params.tileSize)));
    // Limiting the range to cells that have had tiles keeps a huge query box from walking through
    // empty space. If the box misses the bounds altogether, the minimum exceeds the maximum and
    // the loops do not run.
    minX = minX < m_MinX ? m_MinX : minX;
    minY = minY < m_MinY ? m_MinY : minY;
    maxX = maxX > m_MaxX ? m_MaxX : maxX;
    maxY = maxY > m_MaxY ? m_MaxY : maxY;
    const dtMeshTile* tiles[kMaxTilesPerCell];
    for (int y = minY; y <= maxY; ++y)
    {
        for (int x = minX; x <= maxX; ++x)
        {
            const int count = tilesAt(x, y, tiles, kMaxTilesPerCell);
            for (int i = 0; i < count; ++i)
                collectPolysInTile(tiles[i], qmin, qmax, callback);
        }
    }
    return kNavStatusSuccess;
}

// Works on the detail triangles, which follow the surface more closely than the polygon's outline.
// poly must point into tile->polys, because its index comes from the pointer difference. Without
// detail triangles closest stays equal to pos.
void nearestPointOnPolyDetail(const dtMeshTile* tile, const TilePoly* poly, const Vector3f& pos, Vector3f& closest)
{
    const int polyIndex = static_cast<int>(poly - tile->polys);
    const TileDetailMesh& dm = tile->detailMeshes[polyIndex];
    float best = FLT_MAX;
    closest = pos;
    for (int t = 0; t < dm.triCount; ++t)
    {
        const uint16_t* tri = &tile->detailTris[(dm.triBase + t) * kNavMeshDetailTriStride];
        Vector3f v[3];
        for (int k = 0; k < 3; ++k)
        {
            // With 4 polygon vertices and a vertBase of 10, index 3 is the polygon's last corner
            // and index 5 is detailVerts[11].
            if (tri[k] < poly->vertCount)
                v[k] = tile->verts[poly->verts[tri[k]]];
            else
                v[k] = tile->detailVerts[dm.vertBase + (tri[k] - poly->vertCount)];
        }
        Vector3f p;
        closestPointOnTriangle(p, pos, v[0], v[1], v[2]);
        const float d = SqrMagnitude(p - pos);
        if (d < best)
        {
            best = d;
            closest = p;
        }
    }
}

namespace
{
// Keeps the closest polygon over the batches of a whole query. On equal distance the first one
// found stays, and nearestRef remains 0 if no polygon was delivered.
class MeshNearestQuery : public dtQueryCallback
{
public:
    explicit MeshNearestQuery(const Vector3f& center) : nearestRef(0), nearestDistanceSqr(FLT_MAX), center(center) {}

    void processPolys(const dtMeshTile* tile, const PolyRef* refs, const TilePoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            Vector3f closest;
            nearestPointOnPolyDetail(tile, polys[i], center, closest);
            const float d = SqrMagnitude(closest - center);
            if (d < nearestDistanceSqr)
            {
                nearestDistanceSqr = d;
                nearestRef = refs[i];
                nearestPoint = closest;
            }
        }
    }

    PolyRef nearestRef;
    float nearestDistanceSqr;
    Vector3f center;
    Vector3f nearestPoint;
};
}

PolyRef dtNavMesh::findNearestPoly(const Vector3f& center, const Vector3f& extents, Vector3f* nearestPt) const
{
    MeshNearestQuery query(center);
    static_cast<void>(collectPolys(center, extents, query)); // never fails; nothing found leaves ref 0
    // Copied even when nothing was found, so nearestPt means something only if the returned
    // reference is not 0.
    if (nearestPt)
        *nearestPt = query.nearestPoint;
    return query.nearestRef;
}

// ---- byte order ------------------------------------------------------------------

namespace
{
void SwapNavBytes16(uint8_t* p)
{
    const uint8_t a = p[0];
    p[0] = p[1];
    p[1] = a;
}

void SwapNavBytes32(uint8_t* p)
{
    uint8_t a = p[0];
    p[0] = p[3];
    p[3] = a;
    a = p[1];
    p[1] = p[2];
    p[2] = a;
}

void SwapNavWords32(uint8_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        SwapNavBytes32(p + 4 * i);
}

void SwapNavWords16(uint8_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        SwapNavBytes16(p + 2 * i);
}

uint32_t ReadNavWord(const uint8_t* p)
{
    uint32_t value;
    // Copying the bytes lets p have any alignment.
    memcpy(&value, p, 4);
    return value;
}
}

// Works in both directions, from the other byte order to this one and back. For reading, call it
// before dtNavMeshDataSwapEndian, which needs a native header for its counts; for writing, call it
// after. A refused block is left unchanged.
bool dtNavMeshHeaderSwapEndian(uint8_t* data, int dataSize)
{
    if (data == nullptr || dataSize < static_cast<int>(sizeof(TileHeader)))
        return false;
    const uint32_t magic = ReadNavWord(data);
    const uint32_t version = ReadNavWord(data + 4);
    if (magic == kNavMeshMagicSwapped)
    {
        // This is 16 with its four bytes reversed and has to stay in step with kNavMeshVersion.
        if (version != 0x10000000u)
            return false;
    }
    else if (magic == kNavMeshMagic)
    {
        if (version != static_cast<uint32_t>(kNavMeshVersion))
            return false;
    }
    else
        return false;
    // The header is swapped entirely as 32-bit words, so a field of another width in TileHeader
    // would come out scrambled.
    SwapNavWords32(data, sizeof(TileHeader) / 4);
    return true;
}

// Swaps the sections behind the header and leaves the header alone. Swapping is its own inverse,
// so a second call restores the block. The indices are not checked here; attachTile does that
// later.
bool dtNavMeshDataSwapEndian(uint8_t* data, int dataSize)
{
    if (data == nullptr || dataSize < static_cast<int>(sizeof(TileHeader)))
        return false;
    TileHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return false;
    // The counts must fit the block before anything past the header is touched.
    const int64_t expected = ComputeTileDataSize(header);
    if (expected != dataSize)
        return false;
    uint8_t* cursor = data + sizeof(TileHeader);
    SwapNavWords32(cursor, 3 * static_cast<size_t>(header.vertCount));
    cursor += 12 * static_cast<size_t>(header.vertCount);
    for (int i = 0; i < header.polyCount; ++i, cursor += sizeof(TilePoly))
    {
        // A polygon record is twelve 16-bit values, one 32-bit value at offset 24 and four last
        // bytes that stay as they are. A change to TilePoly must be repeated here.
        SwapNavWords16(cursor, 12);
        SwapNavBytes32(cursor + 24);
    }
    for (int i = 0; i < header.detailMeshCount; ++i, cursor += sizeof(TileDetailMesh))
    {
        // Two 32-bit values and two 16-bit values make up the 12 bytes of a detail mesh record.
        SwapNavWords32(cursor, 2);
        SwapNavWords16(cursor + 8, 2);
    }
    SwapNavWords32(cursor, 3 * static_cast<size_t>(header.detailVertCount));
    cursor += 12 * static_cast<size_t>(header.detailVertCount);
    SwapNavWords16(cursor, 4 * static_cast<size_t>(header.detailTriCount));
    cursor += 8 * static_cast<size_t>(header.detailTriCount);
    for (int i = 0; i < header.bvNodeCount; ++i, cursor += sizeof(TileBVNode))
    {
        // Six 16-bit box limits come first, then the 32-bit polygon or jump value at offset 12.
        SwapNavWords16(cursor, 6);
        SwapNavBytes32(cursor + 12);
    }
    return true;
}
