// Links between polygons: inside a tile from its neighbour codes, across tile
// borders by matching border edges as detail polylines, and to off-mesh links.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
// Both the output limit for detailEdgePolyline and the size of the slab arrays, so a polyline
// passed to findBorderNeighbours must not have more points than this.
const int kMaxEdgePolyline = 16;
const int kMaxEdgeCandidates = 64;
// Limits the links one border edge gets per call of linkTileToTile; further matching polygons are
// not linked.
const int kMaxBorderNeighbours = 4;
const float kBorderSlabEpsilon = 0.01f;

// A point on a polygon edge, with t its horizontal fraction from the first vertex (0) to the
// second (1).
struct EdgePoint
{
    float t;
    Vector3f p;
};

// A point of a border polyline projected on the border: u along it, y up.
struct SlabPoint
{
    float u;
    float y;
};

// Even sides face along x or z; odd sides are the diagonals, which share no border line to match
// edges on.
bool IsAxisSide(int side)
{
    return side == 0 || side == 2 || side == 4 || side == 6;
}

// u runs along z for the sides facing x (0, 4) and along x for the others.
float SlabU(const Vector3f& p, int side)
{
    return (side == 0 || side == 4) ? p.z : p.x;
}

// The coordinate across the border, which edges on the same border line share.
float SideCoordinate(const Vector3f& p, int side)
{
    return (side == 0 || side == 4) ? p.x : p.z;
}

// Edges facing each other across a border may run in opposite directions, so the points are turned
// round where needed to make u ascend. Only the first and last points are compared.
int MakeSlab(const Vector3f* points, int n, int side, SlabPoint* out)
{
    for (int i = 0; i < n; ++i)
    {
        out[i].u = SlabU(points[i], side);
        out[i].y = points[i].y;
    }
    if (n > 1 && out[0].u >= out[n - 1].u)
    {
        for (int i = 0, j = n - 1; i < j; ++i, --j)
        {
            const SlabPoint tmp = out[i];
            out[i] = out[j];
            out[j] = tmp;
        }
    }
    return n;
}

// Linear height between a and b at u; a segment with no extent along the border gives the height
// of a.
float SlabHeightAt(const SlabPoint& a, const SlabPoint& b, float u)
{
    const float du = b.u - a.u;
    if (du == 0.0f)
        return a.y;
    return a.y + (b.y - a.y) * (u - a.u) / du;
}

bool SlabSegmentsOverlap(const SlabPoint& a0, const SlabPoint& a1, const SlabPoint& b0, const SlabPoint& b1, float cellSize)
{
    // Both segments are shortened at each end, so edges that merely meet at a corner do not link.
    // Spans 0 to 4 and 4 to 8 give minu 4.01 and maxu 3.99 and are rejected.
    const float minu = std::max(a0.u + kBorderSlabEpsilon, b0.u + kBorderSlabEpsilon);
    const float maxu = std::min(a1.u - kBorderSlabEpsilon, b1.u - kBorderSlabEpsilon);
    if (minu > maxu)
        return false;
    const float dmin = SlabHeightAt(b0, b1, minu) - SlabHeightAt(a0, a1, minu);
    const float dmax = SlabHeightAt(b0, b1, maxu) - SlabHeightAt(a0, a1, maxu);
    const float cs2 = cellSize * cellSize;
    // The heights match when the two lines cross within the shared span or come within one cell
    // size at either end of it.
    return dmin * dmax < 0.0f || dmin * dmin <= cs2 || dmax * dmax <= cs2;
}

bool SlabsOverlap(const SlabPoint* a, int na, const SlabPoint* b, int nb, float cellSize)
{
    for (int i = 0; i + 1 < na; ++i)
        for (int j = 0; j + 1 < nb; ++j)
            if (SlabSegmentsOverlap(a[i], a[i + 1], b[j], b[j + 1], cellSize))
                return true;
    return false;
}

// A fraction clamped to [0, 1] in 1/255; NaN (a degenerate edge) gives 0.
uint8_t EdgeFraction255(float t)
{
    if (!(t > 0.0f))
        return 0;
    if (t > 1.0f)
        return 255;
    // Truncates rather than rounds: 0.5 becomes 127.
    return static_cast<uint8_t>(t * 255.0f);
}

void BumpOffMeshCounter(int& counter)
{
    // Adds as unsigned because signed overflow is undefined in C++.
    counter = static_cast<int>(static_cast<unsigned>(counter) + 1u);
    if (counter == 0)
        counter = 1;
}
}

// Collects the detail vertices on the edge, sorted by their fraction along it, then removes the
// flattest points until the rest fit. The two polygon vertices stay first and last, and a result
// of 0 means there is no polyline.
int detailEdgePolyline(const dtMeshTile* tile, const TilePoly* poly, int edge, Vector3f* out, int maxOut)
{
    const int nv = poly->vertCount;
    if (nv == 0 || maxOut < 2)
        return 0;
    const Vector3f& va = tile->verts[poly->verts[edge]];
    const Vector3f& vb = tile->verts[poly->verts[(edge + 1) % nv]];
    const float len = std::sqrt(DistanceSqr2D(va, vb));
    // An edge without horizontal length gets a zero factor, which makes every t below 0 and leaves
    // just the two end points.
    const float invLen = len > 0.0f ? 1.0f / len : 0.0f;

    static const float kOnEdgeDistanceSqr = 0.0001f;
    EdgePoint list[kMaxEdgeCandidates];
    int count = 2;
    list[0].t = 0.0f;
    list[0].p = va;
    list[1].t = 1.0f;
    list[1].p = vb;

    const int polyIndex = static_cast<int>(poly - tile->polys);
    const TileDetailMesh& dm = tile->detailMeshes[polyIndex];
    for (int k = 0; k < dm.vertCount; ++k)
    {
        const Vector3f& v = tile->detailVerts[dm.vertBase + k];
        float segT;
        // The limit is squared: vertices 0.01 or more from the edge horizontally are not on it.
        // Height is ignored, since detail vertices may rise above or dip below the straight edge.
        if (distancePointSegmentSqr2D(v, va, vb, segT) >= kOnEdgeDistanceSqr)
            continue;
        const float t = std::sqrt(DistanceSqr2D(va, v)) * invLen;
        // Drops detail vertices that coincide with the edge's ends, and any that no longer fit in
        // the list.
        if (t < 0.0001f || t > 0.9999f || count > kMaxEdgeCandidates - 1)
            continue;
        // Insertion keeps the list sorted by t. As t lies strictly between 0 and 1, the new point
        // always lands between the two ends.
        int at = 0;
        while (at < count && list[at].t < t)
            ++at;
        for (int m = count; m > at; --m)
            list[m] = list[m - 1];
        list[at].t = t;
        list[at].p = v;
        ++count;
    }

    while (count > maxOut)
    {
        int flattest = 1;
        float best = FLT_MAX;
        for (int k = 1; k < count - 1; ++k)
        {
            float segT;
            // Measured in 3-D, so a point that changes the height profile is kept longer than one
            // on a straight slope. Of heights 0, 0, 2, 0 at equal steps, the second point is the
            // first to go.
            const float d = distancePointSegmentSqr(list[k].p, list[k - 1].p, list[k + 1].p, segT);
            if (d < best)
            {
                best = d;
                flattest = k;
            }
        }
        for (int m = flattest; m < count - 1; ++m)
            list[m] = list[m + 1];
        --count;
    }
    for (int k = 0; k < count; ++k)
        out[k] = list[k].p;
    return count;
}

// Returns the place where the list's head index is stored, so callers can both walk the list and
// change its start. Mesh polygons keep it in their tile's linkHeads, off-mesh links in their
// record; a stale reference or an unlinked tile gives null.
int* dtNavMesh::LinkHeadOf(PolyRef ref)
{
    if (IsOffMeshLinkRef(ref))
    {
        OffMeshLinkRecord* record = MutableOffMeshLink(ref);
        return record ? &record->firstLink : nullptr;
    }
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (NavStatusFailed(resolveRef(ref, &tile, &poly)) || tile->linkHeads == nullptr)
        return nullptr;
    // resolveRef hands out a const tile, so the writable head is reached again through m_Tiles.
    return &m_Tiles[TileIndexOf(tile)].linkHeads[PolyRefPolyIndex(ref)];
}

const PolyLink* dtNavMesh::firstLink(PolyRef ref) const
{
    // The cast only lets the lookup be shared with the changing methods; nothing is written
    // through the head here.
    int* head = const_cast<dtNavMesh*>(this)->LinkHeadOf(ref);
    return head ? LinkAt(*head) : nullptr;
}

bool PortalOfLink(const dtMeshTile* tile, const TilePoly* poly, const PolyLink& link, Vector3f& left, Vector3f& right)
{
    if (link.edge >= poly->vertCount)
        return false;
    const Vector3f& v0 = tile->verts[poly->verts[link.edge]];
    const Vector3f& v1 = tile->verts[poly->verts[(link.edge + 1) % poly->vertCount]];
    left = v0;
    right = v1;
    // Internal links are stored with bmin and bmax both 0, so without the side test their portal
    // would shrink to a single point. For border links the bytes are fractions of the edge: 51 and
    // 204 on an edge from x 0 to 10 give 2 and 8.
    if (link.side != kNavMeshLinkInternal && (link.bmin != 0 || link.bmax != 255))
    {
        const float tmin = std::min(std::max(link.bmin / 255.0f, 0.0f), 1.0f);
        const float tmax = std::min(std::max(link.bmax / 255.0f, 0.0f), 1.0f);
        left = v0 + (v1 - v0) * tmin;
        right = v0 + (v1 - v0) * tmax;
    }
    return true;
}

// Puts a new link at the front of the list, so later links are found first. If no link slot can be
// had, the list stays as it was and the caller is not told.
void dtNavMesh::PushLink(int* head, PolyRef target, int edge, int side, int bmin, int bmax, const dtMeshTile* ownerTile,
                         const TilePoly* ownerPoly)
{
    const int index = AllocLink();
    if (index < 0)
        return;
    PolyLink& link = m_Links[index];
    link.ref = target;
    link.edge = static_cast<uint8_t>(edge);
    link.side = static_cast<uint8_t>(side);
    link.bmin = static_cast<uint8_t>(bmin);
    link.bmax = static_cast<uint8_t>(bmax);
    link.next = *head;
    *head = index;
    // The portal shares the link's slot number. It is written for off-mesh links too, as zeros, so
    // a reused slot does not keep the portal of its former link. PortalOfLink reads the edge, side
    // and range, so those fields must be filled in first.
    LinkPortal& portal = m_LinkPortals[index];
    Vector3f left = Vector3f::zero, right = Vector3f::zero;
    if (ownerTile != nullptr && ownerPoly != nullptr)
        static_cast<void>(PortalOfLink(ownerTile, ownerPoly, link, left, right));
    portal.left = left;
    portal.delta = right - left;
    portal.lengthSqr = SqrMagnitude(portal.delta);
}

// Builds the link lists for edges shared inside the tile; false means that memory ran out. It must
// run before other links are pushed on the tile's polygons, since it creates the heads they hang
// on.
bool dtNavMesh::linkTileInterior(dtMeshTile* tile)
{
    const int polyCount = tile->header->polyCount;
    // Room for at least one head is requested, so a null result means failure even for a tile
    // without polygons.
    tile->linkHeads = static_cast<int32_t*>(NavAlloc(sizeof(int32_t) * static_cast<size_t>(polyCount > 0 ? polyCount : 1)));
    if (tile->linkHeads == nullptr)
        return false;
    // PushLink copies the old head into next, so each list needs its end mark before the first
    // push.
    for (int p = 0; p < polyCount; ++p)
        tile->linkHeads[p] = -1;
    const PolyRef base = polyRefBase(tile);
    for (int p = 0; p < polyCount; ++p)
    {
        const TilePoly& poly = tile->polys[p];
        // Edges are visited backwards because PushLink adds at the front; the finished list runs
        // from the lowest edge up.
        for (int j = poly.vertCount - 1; j >= 0; --j)
        {
            const int16_t code = static_cast<int16_t>(poly.neis[j]);
            // Zero means no neighbour, and codes with the top bit set turn negative as int16_t;
            // both are skipped. Positive codes are the polygon index plus one, so 5 links to
            // polygon 4.
            if (code <= 0)
                continue;
            PushLink(&tile->linkHeads[p], base | static_cast<PolyRef>(code - 1), j, kNavMeshLinkInternal, 0, 0, tile, &poly);
        }
    }
    return true;
}

// Finds polygons of target with an edge on the given side that meets the polyline. side is the
// target's own side, facing the caller. For each result, ranges gets the lower and upper end of
// the shared span, in world units along the border.
int dtNavMesh::findBorderNeighbours(const Vector3f* polyline, int n, const dtMeshTile* target, int side, PolyRef* refs,
                                    float* ranges, int max) const
{
    if (!IsAxisSide(side) || n < 2)
        return 0;
    SlabPoint a[kMaxEdgePolyline];
    MakeSlab(polyline, n, side, a);
    const float sideCoord = SideCoordinate(polyline[0], side);
    const uint16_t wanted = static_cast<uint16_t>(kNavMeshExternalLink | side);
    const PolyRef base = polyRefBase(target);
    int found = 0;
    for (int p = 0; p < target->header->polyCount && found < max; ++p)
    {
        const TilePoly& poly = target->polys[p];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.neis[k] != wanted)
                continue;
            // The side code alone does not prove a common border line, so the positions across it
            // are compared as well.
            if (std::fabs(sideCoord - SideCoordinate(target->verts[poly.verts[k]], side)) > kBorderSlabEpsilon)
                continue;
            Vector3f other[kMaxEdgePolyline];
            const int nb = detailEdgePolyline(target, &poly, k, other, kMaxEdgePolyline);
            if (nb < 2)
                continue;
            SlabPoint b[kMaxEdgePolyline];
            MakeSlab(other, nb, side, b);
            // The cell size serves as the height tolerance between the two edges.
            if (!SlabsOverlap(a, n, b, nb, m_Params.cellSize))
                continue;
            refs[found] = base | static_cast<PolyRef>(p);
            // The span comes from the whole polylines, not from the segments that matched: 0 to 10
            // against 6 to 14 gives 6 to 10.
            ranges[found * 2 + 0] = std::max(a[0].u, b[0].u);
            ranges[found * 2 + 1] = std::min(a[n - 1].u, b[nb - 1].u);
            ++found;
            // One matching edge is enough, so a polygon appears at most once in refs.
            break;
        }
    }
    return found;
}

// Makes links in one direction, from tile to target; the way back needs a second call with the
// tiles swapped. A side of -1 takes the border edges of every side, any other value just those of
// that side. Tiles of different surfaces are not linked.
void dtNavMesh::linkTileToTile(dtMeshTile* tile, const dtMeshTile* target, int side)
{
    if (tile == nullptr || target == nullptr || tile->surfaceID != target->surfaceID)
        return;
    const int tileIndex = TileIndexOf(tile);
    for (int p = 0; p < tile->header->polyCount; ++p)
    {
        const TilePoly& poly = tile->polys[p];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            const uint16_t code = poly.neis[j];
            if (!(code & kNavMeshExternalLink))
                continue;
            const int dir = code & 0xFF;
            if (side != -1 && dir != side)
                continue;
            Vector3f polyline[kMaxEdgePolyline];
            const int n = detailEdgePolyline(tile, &poly, j, polyline, kMaxEdgePolyline);
            PolyRef refs[kMaxBorderNeighbours];
            float ranges[kMaxBorderNeighbours * 2];
            // Adding 4 modulo 8 gives the opposite side: 0 faces 4, and 6 becomes 10 & 7 = 2. The
            // mask also drops the external-link bit.
            const int found = findBorderNeighbours(polyline, n, target, (code + 4) & 7, refs, ranges, kMaxBorderNeighbours);
            const Vector3f& va = tile->verts[poly.verts[j]];
            const Vector3f& vb = tile->verts[poly.verts[(j + 1) % poly.vertCount]];
            for (int k = 0; k < found; ++k)
            {
                int bmin = 0, bmax = 255;
                if (dir == 0 || dir == 4 || dir == 2 || dir == 6)
                {
                    const bool alongZ = dir == 0 || dir == 4;
                    const float a = alongZ ? va.z : va.x;
                    const float b = alongZ ? vb.z : vb.x;
                    // Turns the world span into fractions of this edge, measured from va. An edge
                    // running from 10 down to 0 with the span 0 to 5 gives 1 and 0.5, which are
                    // swapped and stored as 127 and 255.
                    float t0 = (ranges[k * 2 + 0] - a) / (b - a);
                    float t1 = (ranges[k * 2 + 1] - a) / (b - a);
                    if (t0 > t1)
                    {
                        const float tmp = t0;
                        t0 = t1;
                        t1 = tmp;
                    }
                    bmin = EdgeFraction255(t0);
                    bmax = EdgeFraction255(t1);
                }
                // The tile array does not move while links are taken, but re-read the head through it anyway.
                PushLink(&m_Tiles[tileIndex].linkHeads[p], refs[k], j, dir, bmin, bmax, tile, &poly);
            }
        }
    }
}

// Takes the first link to the given target out of the list and frees it. A stale reference or a
// missing link is not an error, so callers may try both directions without checking which exist.
void dtNavMesh::removeLinkTo(PolyRef from, PolyRef to)
{
    int* head = LinkHeadOf(from);
    if (head == nullptr)
        return;
    int previous = -1;
    for (int cur = *head; cur != -1; previous = cur, cur = m_Links[cur].next)
    {
        if (m_Links[cur].ref != to)
            continue;
        if (previous == -1)
            *head = m_Links[cur].next;
        else
            m_Links[previous].next = m_Links[cur].next;
        // For links owned by an off-mesh record, edge holds the end number. Clearing connected
        // lets connectOffMeshLink try that end again when a tile is loaded. This must read the
        // link before FreeLink releases it.
        if (IsOffMeshLinkRef(from))
        {
            OffMeshLinkRecord* record = MutableOffMeshLink(from);
            if (record != nullptr && m_Links[cur].edge < 2)
                record->ends[m_Links[cur].edge].connected = 0;
        }
        FreeLink(cur);
        return;
    }
}

// Frees the links that leave the tile's polygons, together with the links their targets hold back
// to them. The tile must still have its header and current salt, because the references built here
// have to match those stored in the links.
void dtNavMesh::unlinkTile(dtMeshTile* tile)
{
    if (tile->linkHeads == nullptr)
        return;
    const PolyRef base = polyRefBase(tile);
    for (int p = 0; p < tile->header->polyCount; ++p)
    {
        // The chain is taken off the polygon first, so no removal below can reach it.
        int cur = tile->linkHeads[p];
        tile->linkHeads[p] = -1;
        while (cur != -1)
        {
            // Read before the slot is freed, as a freed link no longer belongs to this chain.
            const int next = m_Links[cur].next;
            removeLinkTo(m_Links[cur].ref, base | static_cast<PolyRef>(p));
            FreeLink(cur);
            cur = next;
        }
    }
}

// The caller provides room for all vertices in verts and for vertex count times perEdge entries in
// neis; either may be null. A stale reference gives 0 and writes nothing.
int dtNavMesh::polyVertsAndNeighbours(PolyRef ref, Vector3f* verts, PolyRef* neis, int perEdge) const
{
    if (IsOffMeshLinkRef(ref))
        return 0;
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (NavStatusFailed(resolveRef(ref, &tile, &poly)))
        return 0;
    const int nv = poly->vertCount;
    if (verts)
        for (int j = 0; j < nv; ++j)
            verts[j] = tile->verts[poly->verts[j]];
    if (neis == nullptr || perEdge <= 0)
        return nv;
    // Zero marks a free slot, which the search below relies on.
    for (int k = 0; k < nv * perEdge; ++k)
        neis[k] = 0;
    for (const PolyLink* link = firstLink(ref); link != nullptr; link = NextLink(link))
    {
        if (link->ref == 0 || IsOffMeshLinkRef(link->ref) || link->edge >= nv)
            continue;
        // Each edge owns a block of perEdge slots: with 4 per edge, edge 2 fills slots 8 to 11.
        // Neighbours beyond that are left out.
        PolyRef* slots = neis + link->edge * perEdge;
        for (int k = 0; k < perEdge; ++k)
        {
            if (slots[k] == 0)
            {
                slots[k] = link->ref;
                break;
            }
        }
    }
    return nv;
}

// ---- off-mesh links ----------------------------------------------------------------

OffMeshLinkRecord* dtNavMesh::MutableOffMeshLink(PolyRef ref)
{
    if (!IsOffMeshLinkRef(ref))
        return nullptr;
    const uint32_t index = PolyRefPolyIndex(ref);
    // For off-mesh references the polygon field is the record index. The salt changes when a link
    // is removed, so references to the former link fail here even after the slot is reused.
    if (index >= static_cast<uint32_t>(m_OffMeshCapacity) || m_OffMeshLinks[index].salt != PolyRefSalt(ref))
        return nullptr;
    return &m_OffMeshLinks[index];
}

const OffMeshLinkRecord* dtNavMesh::offMeshLinkByRef(PolyRef ref) const
{
    return const_cast<dtNavMesh*>(this)->MutableOffMeshLink(ref);
}

void dtNavMesh::BumpOffMeshChangeCounter()
{
    BumpOffMeshCounter(m_OffMeshChangeCounter);
}

// Tries to snap each unconnected end to the nearest polygon and links the two. The ends are
// independent: one may connect now and the other when its tile arrives.
void dtNavMesh::connectOffMeshLink(int index)
{
    const PolyRef linkRef = MakeOffMeshLinkRef(m_OffMeshLinks[index].salt, static_cast<uint32_t>(index));
    const Vector3f extents(m_Params.walkableRadius, m_Params.walkableClimb, m_Params.walkableRadius);
    for (int e = 0; e < 2; ++e)
    {
        OffMeshLinkEnd& end = m_OffMeshLinks[index].ends[e];
        // Skipping connected ends makes repeated calls harmless; otherwise they would add the same
        // links twice.
        if (end.connected)
            continue;
        Vector3f nearest;
        const PolyRef polyRef = findNearestPoly(end.pos, extents, &nearest);
        if (polyRef == 0)
            continue;
        // The search box is square but the reach is a circle. With radius 0.5, a point 0.4 away in
        // both x and z is 0.57 off and is refused.
        if (DistanceSqr2D(end.pos, nearest) > m_Params.walkableRadius * m_Params.walkableRadius ||
            std::fabs(end.pos.y - nearest.y) > m_Params.walkableClimb)
            continue;
        int* polyHead = LinkHeadOf(polyRef);
        if (polyHead == nullptr)
            continue;
        end.snappedPos = nearest;
        PushLink(&m_OffMeshLinks[index].firstLink, polyRef, e, kNavMeshLinkInternal, 0, 0);
        // The record links to both polygons, but a polygon links to the record only where the link
        // may be entered: at end 0 in any case, at end 1 only when bit 0 of linkDirection is set.
        if (e == 0 || (m_OffMeshLinks[index].linkDirection & 1))
            PushLink(polyHead, linkRef, e, kNavMeshLinkInternal, 0, 0);
        end.connected = 1;
    }
}

// An end snaps within walkableRadius of its position, so it may land on a tile
// beside the one its position lies in: it is retried for every tile its
// snapping box reaches, not only for the tile of its own cell.
bool dtNavMesh::OffMeshEndMayReachTile(const OffMeshLinkEnd& end, const dtMeshTile* tile) const
{
    const TileHeader& h = *tile->header;
    if (end.tileX == h.x && end.tileY == h.y)
        return true;
    const float r = m_Params.walkableRadius;
    // Compares the snapping square with the tile's bounds: with radius 0.5, an end at x 9.8
    // reaches a tile that begins at 10. Height is left to connectOffMeshLink.
    return end.pos.x + r >= h.bmin[0] && end.pos.x - r <= h.bmax[0] && end.pos.z + r >= h.bmin[2] &&
           end.pos.z - r <= h.bmax[2];
}

// Gives unconnected ends near the tile another chance. The tile's polygons must already be
// findable, since the snapping searches the mesh itself.
void dtNavMesh::reconnectOffMeshLinks(const dtMeshTile* tile)
{
    for (int cur = m_OffMeshUsedList; cur != -1; cur = m_OffMeshLinks[cur].next)
    {
        const OffMeshLinkRecord& record = m_OffMeshLinks[cur];
        bool wanted = false;
        for (int e = 0; e < 2; ++e)
            wanted |= !record.ends[e].connected && OffMeshEndMayReachTile(record.ends[e], tile);
        if (wanted)
            connectOffMeshLink(cur);
    }
}

// Goes through the records rather than the tile's polygons, because a one-way link leaves no link
// on the polygon at its end 1.
void dtNavMesh::detachOffMeshLinksFromTile(const dtMeshTile* tile)
{
    const uint32_t tileIndex = static_cast<uint32_t>(TileIndexOf(tile));
    for (int cur = m_OffMeshUsedList; cur != -1; cur = m_OffMeshLinks[cur].next)
    {
        const PolyRef linkRef = MakeOffMeshLinkRef(m_OffMeshLinks[cur].salt, static_cast<uint32_t>(cur));
        for (int e = 0; e < 2; ++e)
        {
            const OffMeshLinkEnd& end = m_OffMeshLinks[cur].ends[e];
            if (!end.connected)
                continue;
            // Only ends snapped to a polygon of the removed tile lose their link,
            // wherever their own position lies: a tile of another surface at the
            // same coordinates keeps its own, and an end that snapped across a
            // tile border to this one keeps no link to a polygon that is gone.
            PolyRef targets[4];
            int count = 0;
            for (int l = m_OffMeshLinks[cur].firstLink; l != -1 && count < 4; l = m_Links[l].next)
            {
                const PolyRef target = m_Links[l].ref;
                // Index and salt together identify the tile, so the salt must not have been
                // advanced yet.
                if (m_Links[l].edge == e && !IsOffMeshLinkRef(target) && PolyRefTileIndex(target) == tileIndex &&
                    PolyRefSalt(target) == tile->salt)
                    targets[count++] = target;
            }
            // The targets are gathered first because removeLinkTo frees links of the very list
            // walked above.
            for (int k = 0; k < count; ++k)
            {
                removeLinkTo(linkRef, targets[k]);
                removeLinkTo(targets[k], linkRef);
            }
        }
    }
}

// Returns 0 when no tile is loaded or no slot is available. A link whose ends find no polygon is
// still added and gets a valid reference; reconnectOffMeshLinks can attach it later.
PolyRef dtNavMesh::addOffMeshLink(const OffMeshLinkParams& params)
{
    if (m_TileCount == 0)
        return 0;
    const int index = AllocOffMeshSlot();
    if (index < 0)
        return 0;
    OffMeshLinkRecord& record = m_OffMeshLinks[index];
    // The salt must survive the reset, or references to an earlier link in this slot could become
    // valid again.
    const uint32_t salt = record.salt;
    record = OffMeshLinkRecord();
    record.salt = salt;
    record.next = m_OffMeshUsedList;
    m_OffMeshUsedList = index;
    record.ends[0].pos = params.start;
    record.ends[1].pos = params.end;
    record.radius = params.radius;
    record.costModifier = params.costModifier;
    record.linkDirection = params.linkDirection;
    record.flags = params.flags;
    record.area = params.area;
    record.linkType = params.linkType;
    record.userId = params.userId;
    record.firstLink = -1;
    // The cell of each end is stored for OffMeshEndMayReachTile, which compares it with the tile's
    // coordinates.
    for (int e = 0; e < 2; ++e)
        tileLocation(record.ends[e].pos, record.ends[e].tileX, record.ends[e].tileY);
    // Needs the positions, the direction and an empty link list, so it comes after the record is
    // filled in.
    connectOffMeshLink(index);
    BumpOffMeshChangeCounter();
    return MakeOffMeshLinkRef(salt, static_cast<uint32_t>(index));
}

void dtNavMesh::disconnectOffMeshLink(int index)
{
    const PolyRef linkRef = MakeOffMeshLinkRef(m_OffMeshLinks[index].salt, static_cast<uint32_t>(index));
    int cur = m_OffMeshLinks[index].firstLink;
    // Emptying the list first keeps the removals below from touching the chain being walked, as in
    // unlinkTile.
    m_OffMeshLinks[index].firstLink = -1;
    while (cur != -1)
    {
        const int next = m_Links[cur].next;
        removeLinkTo(m_Links[cur].ref, linkRef);
        FreeLink(cur);
        cur = next;
    }
    m_OffMeshLinks[index].ends[0].connected = 0;
    m_OffMeshLinks[index].ends[1].connected = 0;
}

// Detaches the link from its polygons, moves its record from the used list to the free list and
// makes existing references to it stale.
NavStatus dtNavMesh::removeOffMeshLink(PolyRef ref)
{
    if (MutableOffMeshLink(ref) == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    const int index = static_cast<int>(PolyRefPolyIndex(ref));
    // A record on the free list has a newer salt, so a used record is certain here.
    disconnectOffMeshLink(index);
    int previous = -1;
    for (int cur = m_OffMeshUsedList; cur != -1; previous = cur, cur = m_OffMeshLinks[cur].next)
    {
        if (cur != index)
            continue;
        if (previous == -1)
            m_OffMeshUsedList = m_OffMeshLinks[cur].next;
        else
            m_OffMeshLinks[previous].next = m_OffMeshLinks[cur].next;
        break;
    }
    OffMeshLinkRecord& record = m_OffMeshLinks[index];
    // The salt may change only after disconnectOffMeshLink, which builds the link's reference from
    // it. It stays within 16 bits and skips 0, so 0xFFFF is followed by 1.
    record.salt = (record.salt + 1) & 0xFFFFu;
    if (record.salt == 0)
        record.salt = 1;
    // Used and free lists share the next field, so the record has to leave the used list before
    // this.
    record.next = m_OffMeshFreeList;
    m_OffMeshFreeList = index;
    BumpOffMeshChangeCounter();
    return kNavStatusSuccess;
}

// Orients the link by the polygon it is entered from: start is the end attached to previous, end
// the opposite one. Both are the positions given when the link was added, not the snapped ones. If
// previous is not attached to the link, the result is a plain failure without the
// invalid-parameter bit.
NavStatus dtNavMesh::offMeshLinkEndPoints(PolyRef previous, PolyRef link, Vector3f& start, Vector3f& end) const
{
    const OffMeshLinkRecord* record = offMeshLinkByRef(link);
    if (record == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    for (int l = record->firstLink; l != -1; l = m_Links[l].next)
    {
        if (m_Links[l].ref != previous)
            continue;
        const int e = m_Links[l].edge == 0 ? 0 : 1;
        start = record->ends[e].pos;
        end = record->ends[1 - e].pos;
        return kNavStatusSuccess;
    }
    return kNavStatusFailure;
}

NavStatus dtNavMesh::setOffMeshLinkCost(PolyRef ref, float cost)
{
    OffMeshLinkRecord* record = MutableOffMeshLink(ref);
    if (record == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    // Negative costs are all stored as -1, and so is NaN, because its comparison is false.
    record->costModifier = cost >= 0.0f ? cost : -1.0f;
    BumpOffMeshChangeCounter();
    return kNavStatusSuccess;
}

NavStatus dtNavMesh::setOffMeshLinkFlags(PolyRef ref, uint32_t flags)
{
    OffMeshLinkRecord* record = MutableOffMeshLink(ref);
    if (record == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    record->flags = flags;
    // The counter moves even if the flags are the same as before; the link's connections are not
    // touched.
    BumpOffMeshChangeCounter();
    return kNavStatusSuccess;
}

NavStatus dtNavMesh::offMeshLinkUserId(PolyRef ref, uint32_t& userId) const
{
    const OffMeshLinkRecord* record = offMeshLinkByRef(ref);
    if (record == nullptr)
        return kNavStatusFailure | kNavStatusInvalidParam;
    // Written only on success, so after a failure the caller's variable keeps its old value.
    userId = record->userId;
    return kNavStatusSuccess;
}
