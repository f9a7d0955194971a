#pragma once
// The records of the tiled navigation mesh: the status word, polygon
// references, the tile data format (shared by the baked data, carving and the
// byte-order conversion) and the query filter.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

// 64-bit reference to a polygon of a tile or to an off-mesh link; 0 = none.
//   bits 0-15  polygon index in its tile, or off-mesh record index
//   bits 16-19 kind: 0 polygon, 1 off-mesh link
//   bits 20-47 tile index in the tile pool (0 for an off-mesh link)
//   bits 48-63 salt of the tile slot or off-mesh record
typedef uint64_t PolyRef;

// The runtime's status word: the top bits give the outcome, the low 24 bits details.
typedef uint32_t NavStatus;
enum : uint32_t
{
    kNavStatusFailure = 0x80000000u,
    kNavStatusSuccess = 0x40000000u,
    kNavStatusInProgress = 0x20000000u,
    kNavStatusDetailMask = 0x00FFFFFFu,
    kNavStatusWrongMagic = 0x00000001u,
    kNavStatusWrongVersion = 0x00000002u,
    kNavStatusOutOfMemory = 0x00000004u,
    kNavStatusInvalidParam = 0x00000008u,
    kNavStatusBufferTooSmall = 0x00000010u,
    kNavStatusOutOfNodes = 0x00000020u,
    kNavStatusPartialResult = 0x00000040u
};

inline bool NavStatusFailed(NavStatus status) { return (status & kNavStatusFailure) != 0; }
inline bool NavStatusSucceeded(NavStatus status) { return (status & kNavStatusSuccess) != 0; }
inline bool NavStatusInProgress(NavStatus status) { return (status & kNavStatusInProgress) != 0; }
inline bool NavStatusHasDetail(NavStatus status, uint32_t detail) { return (status & detail) != 0; }

enum PolyRefKind
{
    kPolyRefKindPolygon = 0,
    kPolyRefKindOffMeshLink = 1
};

inline uint32_t PolyRefPolyIndex(PolyRef ref) { return static_cast<uint32_t>(ref & 0xFFFFu); }
inline uint32_t PolyRefKindOf(PolyRef ref) { return static_cast<uint32_t>((ref >> 16) & 0xFu); }
inline uint32_t PolyRefTileIndex(PolyRef ref) { return static_cast<uint32_t>((ref >> 20) & 0x0FFFFFFFu); }
inline uint32_t PolyRefSalt(PolyRef ref) { return static_cast<uint32_t>(ref >> 48); }
inline bool IsOffMeshLinkRef(PolyRef ref) { return PolyRefKindOf(ref) == kPolyRefKindOffMeshLink; }
inline PolyRef MakeTileBaseRef(uint32_t salt, uint32_t tileIndex)
{
    return (static_cast<PolyRef>(salt & 0xFFFFu) << 48) | (static_cast<PolyRef>(tileIndex & 0x0FFFFFFFu) << 20);
}
inline PolyRef MakeOffMeshLinkRef(uint32_t salt, uint32_t recordIndex)
{
    return (static_cast<PolyRef>(salt & 0xFFFFu) << 48) | (static_cast<PolyRef>(kPolyRefKindOffMeshLink) << 16) |
           (recordIndex & 0xFFFFu);
}

enum : uint32_t
{
    kNavMeshMagic = 0x444E4156u,        // "VAND" in memory on a little-endian machine
    kNavMeshMagicSwapped = 0x56414E44u, // the same tile in the other byte order
};
const int32_t kNavMeshVersion = 16;
const int kNavMeshMaxVertsPerPoly = 6;
const int kNavMeshAreaCount = 32;
// Neighbour codes: 0 wall, 1-0x7FFF index + 1 in the tile, 0x8000 | direction on the tile border.
const uint16_t kNavMeshExternalLink = 0x8000;
// PolyLink::side of a link inside a tile or to/from an off-mesh link.
const uint8_t kNavMeshLinkInternal = 0xFF;

// The bake settings shared by every tile: five floats in this order.
struct NavMeshParams
{
    float tileSize;       // edge of a square tile in world units
    float walkableHeight;
    float walkableRadius; // horizontal snapping of off-mesh link ends
    float walkableClimb;  // vertical snapping of off-mesh link ends
    float cellSize;       // vertical tolerance when tile borders are matched
};
static_assert(sizeof(NavMeshParams) == 20, "five floats");

// The head of a tile's data block. 72 bytes.
struct TileHeader
{
    uint32_t magic;   // kNavMeshMagic in native byte order
    int32_t version;  // kNavMeshVersion
    int32_t x;        // tile x
    int32_t y;        // tile y (world z)
    int32_t reserved; // swapped with the rest, never read
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount; // 0 = no tree
    float bmin[3];
    float bmax[3];
    float bvQuantFactor; // world units to tree units
};
static_assert(sizeof(TileHeader) == 72, "tile header is 72 bytes");

// One convex polygon of a tile. 32 bytes.
struct TilePoly
{
    uint16_t verts[kNavMeshMaxVertsPerPoly]; // indices into the tile's vertices
    uint16_t neis[kNavMeshMaxVertsPerPoly];  // neighbour code per edge (see kNavMeshExternalLink)
    uint32_t flags;                          // passes a filter when flags & areaMask != 0
    uint8_t vertCount;                       // at most 6
    uint8_t area;                            // 0-31
    uint8_t reserved[2];
};
static_assert(sizeof(TilePoly) == 32, "tile polygon is 32 bytes");

// The detail triangles of one polygon. 12 bytes.
struct TileDetailMesh
{
    uint32_t vertBase; // first detail vertex
    uint32_t triBase;  // first detail triangle
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(TileDetailMesh) == 12, "detail mesh is 12 bytes");

// A node of a tile's bounding-volume tree, depth first. 16 bytes.
struct TileBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i; // >= 0: leaf of polygon i; < 0: the subtree ends -i nodes further on
};
static_assert(sizeof(TileBVNode) == 16, "tree node is 16 bytes");

// A detail triangle: three vertex indices and a word the runtime does not read.
// An index below the polygon's vertCount names a polygon vertex; a larger
// index i names detail vertex vertBase + (i - vertCount).
const int kNavMeshDetailTriStride = 4;

// The exact byte size a tile with these counts must have; -1 when a count is negative.
int64_t ComputeTileDataSize(const TileHeader& header);

// Area costs and mask of a search or query. A polygon or off-mesh link
// passes when (its flags & areaMask) != 0; there is no exclude mask.
struct dtQueryFilter
{
    float areaCost[kNavMeshAreaCount]; // cost multiplier per area
    uint32_t areaMask;

    dtQueryFilter();
    bool PassFilter(uint32_t flags) const { return (flags & areaMask) != 0; }
};

// A link from a polygon (or off-mesh link) to another one. Lives in the mesh's link pool.
struct PolyLink
{
    PolyRef ref;  // target
    int32_t next; // next link of the same owner, or of the free list; -1 = end
    uint8_t edge; // owning polygon's edge; for an off-mesh link 0 = start end, 1 = end end
    uint8_t side; // border direction 0-7, or kNavMeshLinkInternal
    uint8_t bmin; // covered part of the edge in 1/255 from its first vertex;
    uint8_t bmax; // 0 and 255 (or 0 and 0) when the whole edge
};

// The portal of a link between two mesh polygons, as the path search steps
// through it: the part of the owner's edge the link covers, from left by delta.
// Kept beside the link pool; set when the link is made.
struct LinkPortal
{
    Vector3f left;
    Vector3f delta;  // right - left
    float lengthSqr; // |delta|^2
};

// The input of dtNavMesh::addOffMeshLink.
struct OffMeshLinkParams
{
    Vector3f start;
    Vector3f end;
    float radius;          // stored and handed back only
    float costModifier;    // -1 = use the area cost
    uint8_t linkDirection; // bit 0 set = usable both ways
    uint32_t flags;        // area mask bit; 0 = deactivated
    uint8_t area;
    uint16_t linkType;     // stored and handed back only
    uint32_t userId;
};

struct OffMeshLinkEnd
{
    Vector3f pos;        // as given
    Vector3f snappedPos; // nearest mesh point once connected
    int32_t tileX;
    int32_t tileY;
    uint8_t connected;
};

struct OffMeshLinkRecord
{
    OffMeshLinkEnd ends[2]; // start, end
    float radius;
    float costModifier;
    uint8_t linkDirection;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    uint32_t userId;
    int32_t firstLink; // -1 = none
    uint32_t salt;     // 16-bit value, never 0
    int32_t next;      // used list or free list; -1 = end
};

// The in-memory record of one tile slot. A slot with a null header is free.
struct dtMeshTile
{
    int32_t surfaceID; // tiles link only to tiles of the same surface
    uint32_t salt;     // 16-bit value, never 0
    TileHeader* header;
    int32_t* linkHeads; // first PolyLink per polygon, -1 = none; null until linked
    TilePoly* polys;
    Vector3f* verts;
    TileDetailMesh* detailMeshes;
    Vector3f* detailVerts;
    uint16_t* detailTris; // kNavMeshDetailTriStride per triangle
    TileBVNode* bvTree;   // null when bvNodeCount is 0
    uint8_t* data;
    int32_t dataSize;
    int32_t flags; // kTileFreeData
    int32_t next;  // next tile of the hash bucket, or of the free list; -1 = end
};

enum
{
    kTileFreeData = 1 // the mesh frees the data when the tile is removed
};

// Allocation hooks through which the runtime, the node pools and the crowd
// allocate. Installed together; null hooks fall back to the navigation's
// own labelled heap (16-byte aligned, label "AI").
typedef void* (*NavAllocFunction)(size_t size);
typedef void (*NavFreeFunction)(void* pointer);
typedef void* (*NavReallocFunction)(void* pointer, size_t size); // null on failure; the old block stays valid

void setNavAllocHooks(NavAllocFunction allocate, NavFreeFunction free, NavAllocFunction tempAllocate,
                      NavFreeFunction tempFree, NavReallocFunction reallocate);
void* NavAlloc(size_t size);
void NavFree(void* pointer);
void* NavTempAlloc(size_t size);
void NavTempFree(void* pointer);
void* NavRealloc(void* pointer, size_t size);
