#pragma once
// The tiled navigation mesh: loaded tiles on a square grid over x and z,
// references to their polygons, the links between polygons (inside a tile
// and across tile borders) and a pool of off-mesh links.
//
// No locks: changes (tiles, off-mesh links, their costs and flags) must not
// overlap with queries or with each other.
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

// Receives the polygons that dtNavMesh::collectPolys finds, in batches of at most 32.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() {}
    virtual void processPolys(const dtMeshTile* tile, const PolyRef* refs, const TilePoly* const* polys, int count) = 0;
};

class dtNavMesh
{
public:
    // Made and freed through the allocation hooks; null when memory runs out.
    [[nodiscard]] static dtNavMesh* Create();
    static void Destroy(dtNavMesh* mesh);

    [[nodiscard]] NavStatus init(const NavMeshParams& params);
    const NavMeshParams& Params() const { return m_Params; }

    // data must stay alive (and in native byte order) while the tile is loaded.
    [[nodiscard]] NavStatus attachTile(uint8_t* data, int dataSize, int flags, int surfaceID, PolyRef* outBase);
    [[nodiscard]] NavStatus detachTile(PolyRef ref, uint8_t** outData, int* outSize);

    const dtMeshTile* tileAt(int x, int y, int surfaceID) const;
    int tilesAt(int x, int y, const dtMeshTile** out, int max) const;
    int neighbourTilesAt(int x, int y, int direction, const dtMeshTile** out, int max) const;
    PolyRef tileRefAt(int x, int y, int surfaceID) const;
    const dtMeshTile* tileByRef(PolyRef ref) const;
    const dtMeshTile* tileByIndex(int index) const { return &m_Tiles[index]; }
    int TileCapacity() const { return m_TileCapacity; }
    int TileCount() const { return m_TileCount; }
    PolyRef polyRefBase(const dtMeshTile* tile) const;

    // Inline: the path search resolves every expanded polygon and each of its neighbours.
    [[nodiscard]] __attribute__((always_inline)) NavStatus resolveRef(PolyRef ref, const dtMeshTile** tile,
                                                                      const TilePoly** poly) const
    {
        if (ref == 0)
            return kNavStatusFailure;
        const uint32_t index = PolyRefTileIndex(ref);
        if (IsOffMeshLinkRef(ref) || index >= static_cast<uint32_t>(m_TileCapacity))
            return kNavStatusFailure | kNavStatusInvalidParam;
        const dtMeshTile* t = &m_Tiles[index];
        if (t->salt != PolyRefSalt(ref) || t->header == nullptr ||
            PolyRefPolyIndex(ref) >= static_cast<uint32_t>(t->header->polyCount))
            return kNavStatusFailure | kNavStatusInvalidParam;
        *tile = t;
        *poly = &t->polys[PolyRefPolyIndex(ref)];
        return kNavStatusSuccess;
    }
    void resolveRefUnchecked(PolyRef ref, const dtMeshTile** tile, const TilePoly** poly) const;
    // Inline: the path search checks every expanded polygon and its parent.
    __attribute__((always_inline)) bool isRefValid(PolyRef ref) const
    {
        if (IsOffMeshLinkRef(ref))
        {
            const uint32_t index = PolyRefPolyIndex(ref);
            return index < static_cast<uint32_t>(m_OffMeshCapacity) && m_OffMeshLinks[index].salt == PolyRefSalt(ref);
        }
        const dtMeshTile* tile;
        const TilePoly* poly;
        return !NavStatusFailed(resolveRef(ref, &tile, &poly));
    }
    uint32_t polyFlags(PolyRef ref) const;
    uint8_t polyArea(PolyRef ref) const;
    void polyFlagsAndArea(PolyRef ref, uint32_t* flags, uint8_t* area) const;

    [[nodiscard]] NavStatus collectPolys(const Vector3f& center, const Vector3f& extents,
                                         dtQueryCallback& callback) const;
    // Nearest polygon of any surface, no filter; nearestPt written when given.
    PolyRef findNearestPoly(const Vector3f& center, const Vector3f& extents, Vector3f* nearestPt) const;

    // Links.
    const PolyLink* firstLink(PolyRef ref) const;
    // The first link of a resolved mesh polygon.
    const PolyLink* firstLink(const dtMeshTile* tile, const TilePoly* poly) const
    {
        return tile->linkHeads != nullptr ? LinkAt(tile->linkHeads[poly - tile->polys]) : nullptr;
    }
    const PolyLink* LinkAt(int index) const { return index >= 0 ? &m_Links[index] : nullptr; }
    const PolyLink* NextLink(const PolyLink* link) const { return LinkAt(link->next); }
    // The portal of a link from a mesh polygon to a mesh polygon (unset for off-mesh links).
    const LinkPortal& PortalOf(const PolyLink& link) const { return m_LinkPortals[&link - m_Links]; }
    // Vertex count of the polygon (0 for an off-mesh reference); neis gets perEdge targets per edge.
    int polyVertsAndNeighbours(PolyRef ref, Vector3f* verts, PolyRef* neis, int perEdge) const;

    // Off-mesh links.
    [[nodiscard]] PolyRef addOffMeshLink(const OffMeshLinkParams& params);
    [[nodiscard]] NavStatus removeOffMeshLink(PolyRef ref);
    const OffMeshLinkRecord* offMeshLinkByRef(PolyRef ref) const;
    [[nodiscard]] NavStatus offMeshLinkEndPoints(PolyRef previous, PolyRef link, Vector3f& start, Vector3f& end) const;
    [[nodiscard]] NavStatus setOffMeshLinkCost(PolyRef ref, float cost);
    [[nodiscard]] NavStatus setOffMeshLinkFlags(PolyRef ref, uint32_t flags);
    [[nodiscard]] NavStatus offMeshLinkUserId(PolyRef ref, uint32_t& userId) const;
    int OffMeshChangeCounter() const { return m_OffMeshChangeCounter; }

    // The tile-coordinate bounds of every tile ever added (never narrowed).
    void TileBounds(int& minX, int& minY, int& maxX, int& maxY) const
    {
        minX = m_MinX;
        minY = m_MinY;
        maxX = m_MaxX;
        maxY = m_MaxY;
    }

    // Tile coordinates of a world position.
    void tileLocation(const Vector3f& position, int& x, int& y) const;

private:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    int AllocTileSlot();
    int AllocLink();
    void FreeLink(int index);
    int AllocOffMeshSlot();
    int TileIndexOf(const dtMeshTile* tile) const { return static_cast<int>(tile - m_Tiles); }
    dtMeshTile* MutableTile(const dtMeshTile* tile) { return &m_Tiles[TileIndexOf(tile)]; }
    int* LinkHeadOf(PolyRef ref);
    OffMeshLinkRecord* MutableOffMeshLink(PolyRef ref);
    void BumpOffMeshChangeCounter();

    void collectPolysInTile(const dtMeshTile* tile, const Vector3f& qmin, const Vector3f& qmax,
                            dtQueryCallback& callback) const;

    // Linking (NavMeshLinks.cpp).
    [[nodiscard]] bool linkTileInterior(dtMeshTile* tile);
    void linkTileToTile(dtMeshTile* tile, const dtMeshTile* target, int side);
    int findBorderNeighbours(const Vector3f* polyline, int n, const dtMeshTile* target, int side, PolyRef* refs,
                             float* ranges, int max) const;
    void unlinkTile(dtMeshTile* tile);
    void removeLinkTo(PolyRef from, PolyRef to);
    // A link of a mesh polygon to a mesh polygon names its owner, which gives its portal.
    void PushLink(int* head, PolyRef target, int edge, int side, int bmin, int bmax, const dtMeshTile* ownerTile = nullptr,
                  const TilePoly* ownerPoly = nullptr);
    void connectOffMeshLink(int index);
    bool OffMeshEndMayReachTile(const OffMeshLinkEnd& end, const dtMeshTile* tile) const;
    void reconnectOffMeshLinks(const dtMeshTile* tile);
    void detachOffMeshLinksFromTile(const dtMeshTile* tile);
    void disconnectOffMeshLink(int index);

    int m_HashSize; // always 1024
    int m_HashMask;
    int32_t* m_Buckets; // first tile index per bucket, -1 = empty

    int m_TileFreeList;
    int m_TileCapacity;
    dtMeshTile* m_Tiles;
    int m_TileCount;

    int m_LinkFreeList;
    int m_LinkCapacity;
    PolyLink* m_Links;
    LinkPortal* m_LinkPortals; // per link slot, m_LinkPortalCapacity of them
    int m_LinkPortalCapacity;

    int m_OffMeshFreeList;
    int m_OffMeshCapacity;
    OffMeshLinkRecord* m_OffMeshLinks;
    int m_OffMeshUsedList; // -1 = none
    int m_OffMeshChangeCounter; // starts at 1, skips 0

    int m_MinX, m_MinY, m_MaxX, m_MaxY;
    NavMeshParams m_Params;
};

// The part of the polygon's edge that a link between two mesh polygons covers; false for an edge it lacks.
bool PortalOfLink(const dtMeshTile* tile, const TilePoly* poly, const PolyLink& link, Vector3f& left, Vector3f& right);

// The polygon's detail edge from vertex j to j + 1 refined by the detail
// vertices on it, simplified to at most maxOut points; returns the count.
int detailEdgePolyline(const dtMeshTile* tile, const TilePoly* poly, int edge, Vector3f* out, int maxOut);

// Closest point of the polygon's detail surface to pos (3-D).
void nearestPointOnPolyDetail(const dtMeshTile* tile, const TilePoly* poly, const Vector3f& pos, Vector3f& closest);

// Byte-order conversion of a tile block. From the other byte order:
// header first, then data; to the other byte order: data first, then header.
[[nodiscard]] bool dtNavMeshHeaderSwapEndian(uint8_t* data, int dataSize);
[[nodiscard]] bool dtNavMeshDataSwapEndian(uint8_t* data, int dataSize);
