/*
 * Cuts obstacle shapes out of a baked navigation tile and writes the result as a new tile in one
 * memory block. BuildCarvedTile drives it: it parses the tile, works in coordinates relative to
 * the tile centre, turns the shapes into hulls and hands them to DynamicMesh, which cuts the
 * polygons. A hull pairs vertical side planes with the list of polygons it applies to. Cut
 * polygons then regain surface detail from the baked polygon they came from, and WriteCarvedTile
 * lays out the arrays in world coordinates. The two callback classes clip triangles during detail
 * tree queries.
 */
#include "Runtime/Navigation/Carving/CarvedTile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

namespace
{
// Clipping neighbouring triangles yields the same points again along their shared edges; points
// this close become one before the hull is built.
const float kHullWeldTolerance = 0.01f;
// Slightly more than kHullWeldTolerance, so the outward push (0.011) exceeds the distance at which
// points merge (0.01).
const float kHullOutlineOffset = 0.011f;
const float kPortalTolerance = 0.01f;
// Compared with a squared distance, so it means 0.01 units: 0.01 * 0.01 = 0.0001.
const float kDetailEdgeTolerance = 0.0001f;
const int kSmallWeldBuckets = 64;
// Clipping works to this fraction of the tile size: 2^-14.
const float kCarveEpsilonScale = 0.00006103515625f;

// A ground-plane edge plane from p to q: the polygon or outline lies on its negative side.
Plane EdgePlane(float px, float pz, float qx, float qz)
{
    // For an edge from (0, 0) to (4, 0), dx is 4 and dz is 0: the normal becomes (0, 0, 1) and the
    // inside is where z is below 0. Swapping p and q flips the inside, so callers must keep the
    // winding order.
    const float dx = qx - px, dz = qz - pz;
    const float length = std::sqrt(dx * dx + dz * dz);
    // An edge too short to give a direction keeps the zero normal. Its plane then has distance 0
    // and every point measures 0 against it, which avoids dividing by a length near zero.
    Vector3f normal = Vector3f::zero;
    if (length > 1e-5f)
        normal = Vector3f(-dz / length, 0.0f, dx / length);
    return Plane(normal, -(normal.x * px + normal.z * pz));
}

// The three vertices of one detail triangle of a polygon.
void DetailTriangle(const DetailMesh& mesh, const DetailMesh::Poly& poly, int triangle, std::vector<Vector3f>& out)
{
    // A triangle takes four 16-bit values, three vertex numbers counted from the polygon's
    // vertBase and a fourth not read here, so triangle 3 starts at value 12.
    const uint16_t* tri = &mesh.triangles[4 * static_cast<size_t>(triangle)];
    out.assign({mesh.vertices[poly.vertBase + tri[0]], mesh.vertices[poly.vertBase + tri[1]],
                mesh.vertices[poly.vertBase + tri[2]]});
}

// Clips each triangle to the obstacle's planes and keeps what is left as points.
// Without a point set it only tells whether the planes meet any triangle.
class HullClipCallback : public QueryDetailBVTreeCallback
{
public:
    // Keeps a reference to the planes and a bare pointer to the point set, so both must outlive
    // the query. A null point set selects the pure hit test.
    HullClipCallback(const dynamic_array<Plane>& planes, VertexWeldHash* points) : m_Planes(planes), m_Points(points), hit(false)
    {
    }

    void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // m_Polygon is one buffer refilled for each triangle, which saves an allocation per
            // triangle.
            DetailTriangle(mesh, poly, triangles[i], m_Polygon);
            ClipPolygonByPlanes(m_Polygon, m_Planes);
            if (m_Points != nullptr)
                for (const Vector3f& v : m_Polygon)
                    m_Points->FindOrAdd(v);
            // Once set, hit stays set across triangles and Process calls, so a new callback is
            // needed for each polygon whose answer matters.
            hit = hit || !m_Polygon.empty();
        }
    }

private:
    const dynamic_array<Plane>& m_Planes;
    VertexWeldHash* m_Points;
    std::vector<Vector3f> m_Polygon;

public:
    bool hit;
};

// Clips the source polygon's triangles to a carved polygon's edges and welds them into its mesh.
class DetailClipCallback : public QueryDetailBVTreeCallback
{
public:
    // The weld hash must be the one built over target.vertices, because the numbers it returns are
    // stored as indices into that array.
    DetailClipCallback(const dynamic_array<Plane>& edges, ClippedDetailMesh& target, VertexWeldHash& weld)
        : m_Edges(edges), m_Target(target), m_Weld(weld)
    {
    }

    void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            DetailTriangle(mesh, poly, triangles[i], m_Polygon);
            ClipPolygonByPlanes(m_Polygon, m_Edges);
            if (m_Polygon.size() < 2)
                continue;
            // The clipped piece is split into a fan around its first corner: corners 0 1 2 3 give
            // the triangles 0 1 2 and 0 2 3.
            const int i0 = m_Weld.FindOrAdd(m_Polygon[0]);
            int i1 = m_Weld.FindOrAdd(m_Polygon[1]);
            for (size_t k = 2; k < m_Polygon.size(); ++k)
            {
                const int ik = m_Weld.FindOrAdd(m_Polygon[k]);
                // Welding can give two corners the same number, which would leave a triangle
                // without area. It is dropped, but i1 still moves on below, so the rest of the fan
                // stays joined up.
                if (i0 != i1 && i1 != ik && i0 != ik)
                {
                    m_Target.indices.push_back(static_cast<uint16_t>(i0));
                    m_Target.indices.push_back(static_cast<uint16_t>(i1));
                    m_Target.indices.push_back(static_cast<uint16_t>(ik));
                }
                i1 = ik;
            }
        }
    }

private:
    const dynamic_array<Plane>& m_Edges;
    ClippedDetailMesh& m_Target;
    VertexWeldHash& m_Weld;
    std::vector<Vector3f> m_Polygon;
};

// The outline reaches kHullOutlineOffset past the footprint, so it can cut
// into a linked polygon the shape itself misses. Cutting only one side would
// split the shared edge there while the other keeps it whole, and the link
// between them would be lost: polygons linked to the cut ones that the outline
// meets are cut too, transitively.
void AddPolygonsTheOutlineReaches(std::vector<int>& polys, const CarveTileView& tile, const DetailMesh& detail,
                                  const dynamic_array<Plane>& outline, MinMaxAABB box)
{
    // The caller's box was sized for the shape, not for the wider outline. Without this margin the
    // tree query could pass over triangles that only the outline touches.
    box.m_Min.x -= kHullOutlineOffset;
    box.m_Min.z -= kHullOutlineOffset;
    box.m_Max.x += kHullOutlineOffset;
    box.m_Max.z += kHullOutlineOffset;
    const int polyCount = tile.header->polyCount;
    // One flag per polygon, set for the starting group and for each neighbour before its query, so
    // that no polygon is queried twice or appended twice, even where links form a loop.
    std::vector<char> tested(static_cast<size_t>(polyCount), 0);
    for (int p : polys)
        tested[p] = 1;
    // The list grows while it is walked, which is what carries the search on to neighbours of
    // neighbours. The loop goes by index because push_back may move the storage.
    for (size_t g = 0; g < polys.size(); ++g)
    {
        const TilePoly& poly = tile.polys[polys[g]];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t nei = poly.neis[k];
            // Links hold the polygon number plus one, with 0 for no neighbour: a value of 5 means
            // polygon 4. External links lead out of the tile, and the test against polyCount keeps
            // the lookup in tested within range.
            if (nei == 0 || (nei & kNavMeshExternalLink) || nei > polyCount || tested[nei - 1])
                continue;
            tested[nei - 1] = 1;
            HullClipCallback reach(outline, nullptr);
            QueryDetailBVTree(detail, detail.polys[nei - 1], box.m_Min, box.m_Max, reach);
            if (reach.hit)
                polys.push_back(nei - 1);
        }
    }
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= kPortalTolerance;
}

// The portal code of a border edge (world coordinates), 0 for an inner wall.
uint16_t BorderPortal(const Vector3f& a, const Vector3f& b, const TileHeader& h)
{
    // The direction of the edge matters as well as its position. With the winding used here, an
    // edge on the maximum x side that has the polygon inside the tile runs towards lower z, as
    // from z = 10 to z = 0, and gets side 0. The sides are 0 for +x, 2 for +z, 4 for -x and 6 for
    // -z.
    const float dx = b.x - a.x, dz = b.z - a.z;
    if (dz < 0.0f && Near(a.x, h.bmax[0]) && Near(b.x, h.bmax[0]))
        return kNavMeshExternalLink | 0;
    if (dx > 0.0f && Near(a.z, h.bmax[2]) && Near(b.z, h.bmax[2]))
        return kNavMeshExternalLink | 2;
    if (dz > 0.0f && Near(a.x, h.bmin[0]) && Near(b.x, h.bmin[0]))
        return kNavMeshExternalLink | 4;
    if (dx < 0.0f && Near(a.z, h.bmin[2]) && Near(b.z, h.bmin[2]))
        return kNavMeshExternalLink | 6;
    return 0;
}

// Writes the rebuilt tile; null when its memory cannot be had.
uint8_t* WriteCarvedTile(int& size, const CarveTileView& tile, const DynamicMesh& mesh,
                         const std::vector<ClippedDetailMesh>& clipped, const Vector3f& centre)
{
    const int np = mesh.PolyCount(), nv = mesh.VertexCount();
    // This first pass only counts, and its three cases must match those of the writing loop below.
    // The counts fix the size of the block and where each array starts, so a case that wrote more
    // than it counted would run past its array.
    int ndv = 0, ndt = 0;
    for (int i = 0; i < np; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (!poly.modified)
        {
            const TileDetailMesh& dm = tile.detailMeshes[mesh.PolySource(i)];
            ndv += dm.vertCount;
            ndt += dm.triCount;
        }
        else if (clipped[i].poly >= 0)
        {
            ndv += static_cast<int>(clipped[i].vertices.size());
            ndt += static_cast<int>(clipped[i].indices.size() / 3);
        }
        else
            ndt += poly.vertCount - 2;
    }
    // The copy keeps the baked tile's other header fields, such as the bounds BorderPortal needs.
    // The counts must be replaced before ComputeTileDataSize, which works from this header.
    TileHeader h = *tile.header;
    h.polyCount = np;
    h.vertCount = nv;
    h.detailMeshCount = np;
    h.detailVertCount = ndv;
    h.detailTriCount = ndt;
    // No tree nodes are written for the rebuilt tile, so none may be counted in its size.
    h.bvNodeCount = 0;
    const int64_t total = ComputeTileDataSize(h);
    uint8_t* data = static_cast<uint8_t*>(NavAlloc(static_cast<size_t>(total)));
    if (data == nullptr)
        return nullptr;
    // Vertex and link slots past a polygon's vertCount are not written below; clearing the block
    // gives them a defined value of 0.
    memset(data, 0, static_cast<size_t>(total));
    memcpy(data, &h, sizeof(h));
    // The arrays follow one another in this order: header, vertices, polygons, detail meshes,
    // detail vertices, detail triangles. Each start is the end of the array before it.
    Vector3f* verts = reinterpret_cast<Vector3f*>(data + sizeof(TileHeader));
    TilePoly* polys = reinterpret_cast<TilePoly*>(verts + nv);
    TileDetailMesh* meshes = reinterpret_cast<TileDetailMesh*>(polys + np);
    Vector3f* detailVerts = reinterpret_cast<Vector3f*>(meshes + np);
    uint16_t* detailTris = reinterpret_cast<uint16_t*>(detailVerts + ndv);
    // World positions are needed before the polygon loop starts, because BorderPortal compares
    // them with the header's bounds and the edge masks compare them with clipped vertices that are
    // already in world coordinates.
    for (int v = 0; v < nv; ++v)
        verts[v] = mesh.GetVertex(v) + centre;

    uint32_t vertBase = 0, triBase = 0;
    for (int i = 0; i < np; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        // A cut polygon may be one of several pieces of a baked one; PolySource leads back to that
        // polygon for its area and detail.
        const TilePoly& source = tile.polys[mesh.PolySource(i)];
        TilePoly& out = polys[i];
        out.vertCount = poly.vertCount;
        out.area = source.area;
        // The flags are a single bit chosen by the area: area 3 gives 1 << 3 = 8. Masking with 31
        // keeps the shift within the 32-bit value.
        out.flags = 1u << (source.area & 31);
        for (int k = 0; k < poly.vertCount; ++k)
        {
            out.verts[k] = poly.verts[k];
            // A link inside the mesh wins; only an edge without one is tested against the tile
            // border, and it stays 0 when it is a wall inside the tile.
            out.neis[k] = poly.neis[k] != 0 ? poly.neis[k]
                                            : BorderPortal(verts[poly.verts[k]], verts[poly.verts[(k + 1) % poly.vertCount]], h);
        }
        TileDetailMesh& dm = meshes[i];
        dm.vertBase = vertBase;
        dm.triBase = triBase;
        if (!poly.modified)
        {
            // An uncut polygon takes its detail over byte for byte. Its triangles count vertices
            // from the polygon's own vertBase, so they need no renumbering at their new place. A
            // vertex is 12 bytes and a triangle 4 * 2 = 8.
            const TileDetailMesh& baked = tile.detailMeshes[mesh.PolySource(i)];
            dm.vertCount = baked.vertCount;
            dm.triCount = baked.triCount;
            memcpy(detailVerts + vertBase, tile.detailVerts + baked.vertBase, 12 * size_t(baked.vertCount));
            memcpy(detailTris + 4 * size_t(triBase), tile.detailTris + 4 * size_t(baked.triBase), 8 * size_t(baked.triCount));
        }
        else if (clipped[i].poly < 0)
        {
            // A fan uses only the polygon's own corners, numbered from 0, so it has no detail
            // vertices and vertBase does not advance for it.
            dm.vertBase = 0;
            dm.vertCount = 0;
            dm.triCount = static_cast<uint16_t>(poly.vertCount - 2);
            for (int k = 0; k + 2 < poly.vertCount; ++k)
            {
                uint16_t* tri = detailTris + 4 * size_t(triBase + k);
                tri[0] = 0;
                tri[1] = static_cast<uint16_t>(k + 1);
                tri[2] = static_cast<uint16_t>(k + 2);
                // Bits 1, 4 and 0x10 mark the first, second and third triangle edge as lying on
                // the polygon's outline. In a fan the second edge does so every time, the first
                // only in the first triangle and the third only in the last. A quad gets 5 and
                // 0x14; a lone triangle gets 0x15.
                tri[3] = static_cast<uint16_t>(4 | (k == 0 ? 1 : 0) | (k == poly.vertCount - 3 ? 0x10 : 0));
            }
        }
        else
        {
            const ClippedDetailMesh& c = clipped[i];
            dm.vertCount = static_cast<uint16_t>(c.vertices.size());
            dm.triCount = static_cast<uint16_t>(c.indices.size() / 3);
            // One bit per polygon edge, set when the vertex lies on that edge. A corner lies on
            // two edges and gets both bits; a vertex in the interior gets none.
            std::vector<uint8_t> masks(c.vertices.size(), 0);
            for (size_t v = 0; v < c.vertices.size(); ++v)
            {
                detailVerts[vertBase + v] = c.vertices[v];
                for (int k = 0; k < poly.vertCount; ++k)
                {
                    float t = 0.0f;
                    const float d = distancePointSegmentSqr2D(c.vertices[v], verts[poly.verts[k]],
                                                              verts[poly.verts[(k + 1) % poly.vertCount]], t);
                    if (d < kDetailEdgeTolerance)
                        masks[v] |= static_cast<uint8_t>(1u << k);
                }
            }
            for (size_t t = 0; t < c.indices.size() / 3; ++t)
            {
                const uint16_t a = c.indices[3 * t], b = c.indices[3 * t + 1], cc = c.indices[3 * t + 2];
                uint16_t* tri = detailTris + 4 * size_t(triBase + t);
                // In the tile's numbering, values below vertCount mean the polygon's own corners
                // and detail vertices come after them. For a polygon with 5 corners, clipped
                // vertex 0 is written as 5.
                tri[0] = static_cast<uint16_t>(a + poly.vertCount);
                tri[1] = static_cast<uint16_t>(b + poly.vertCount);
                tri[2] = static_cast<uint16_t>(cc + poly.vertCount);
                // Two vertices that share a mask bit lie on the same polygon edge, so the triangle
                // edge between them is on the outline. Masks 0b01 and 0b10 share none: those
                // vertices touch the outline on different edges and the line between them crosses
                // the inside.
                tri[3] = static_cast<uint16_t>(((masks[a] & masks[b]) ? 1 : 0) | ((masks[b] & masks[cc]) ? 4 : 0) |
                                               ((masks[cc] & masks[a]) ? 0x10 : 0));
            }
        }
        vertBase += dm.vertCount;
        triBase += dm.triCount;
    }
    size = static_cast<int>(total);
    return data;
}
}

bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // An empty box has no meaningful centre and extent, so it must be turned away before the
    // conversion.
    if (!a.IsValid() || !b.IsValid())
        return false;
    AABB x, y;
    x.FromMinMax(a.m_Min, a.m_Max);
    y.FromMinMax(b.m_Min, b.m_Max);
    return IntersectAABBAABB(x, y);
}

void BuildDetailHulls(std::vector<DynamicMesh::DetailHull>& hulls, const CarveTileView& tile, const DetailMesh& detail,
                      const dynamic_array<Plane>& shapePlanes, const CarveShape& shape, const Vector3f& centre,
                      float walkableHeight, float walkableRadius)
{
    // 1.415 is just above the square root of 2, so the margin reaches a square corner whose two
    // sides each moved out by the radius. A radius of 0.5 gives 0.7075.
    const float grow = 1.415f * walkableRadius;
    MinMaxAABB box(shape.boundsMin - centre, shape.boundsMax - centre);
    box.m_Min.x -= grow;
    box.m_Min.z -= grow;
    box.m_Max.x += grow;
    box.m_Max.z += grow;
    // Only the lower side is extended: ground beneath an obstacle is affected when too little
    // headroom is left, while ground above its top is not.
    box.m_Min.y -= 1.415f * walkableHeight;

    const int polyCount = tile.header->polyCount;
    // 0 means outside the box, 1 a candidate not yet grouped, 2 already taken into a group.
    std::vector<char> marked(static_cast<size_t>(polyCount), 0);
    for (int p = 0; p < polyCount; ++p)
    {
        const DetailMesh::Poly& record = detail.polys[p];
        MinMaxAABB bounds;
        for (int v = 0; v < record.vertCount; ++v)
            bounds.Encapsulate(detail.vertices[record.vertBase + v]);
        marked[p] = record.vertCount > 0 && CarveBoundsOverlap(bounds, box) ? 1 : 0;
    }
    dynamic_array<Vector3f> points(kMemTempJobAlloc);
    std::vector<int> group, stack;
    // Grouping by links keeps separate surfaces apart, such as two floors under one tall obstacle.
    // A single outline around the points of both would cut each floor too widely.
    for (int start = 0; start < polyCount; ++start)
    {
        if (marked[start] != 1)
            continue;
        // The marked polygons connected to start through inner links.
        group.clear();
        stack.assign(1, start);
        marked[start] = 2;
        while (!stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            group.push_back(p);
            const TilePoly& poly = tile.polys[p];
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const uint16_t nei = poly.neis[k];
                if (nei == 0 || (nei & kNavMeshExternalLink) || nei > polyCount || marked[nei - 1] != 1)
                    continue;
                // Marked when pushed, not when popped, so a polygon reached from two neighbours
                // enters the stack once.
                marked[nei - 1] = 2;
                stack.push_back(nei - 1);
            }
        }
        // The points must be emptied before the hash is built over them, and the hash is made anew
        // for each group, so no point from the previous group can enter this outline.
        points.clear();
        VertexWeldHash weld(kHullWeldTolerance, points, kSmallWeldBuckets);
        for (size_t g = 0; g < group.size();)
        {
            HullClipCallback clip(shapePlanes, &weld);
            QueryDetailBVTree(detail, detail.polys[group[g]], box.m_Min, box.m_Max, clip);
            if (clip.hit)
            {
                ++g;
                continue;
            }
            // The box test is coarse, so polygons the planes miss are removed here. The last entry
            // takes the freed place and g stays put, so that the moved entry is tested too.
            group[g] = group.back();
            group.pop_back();
        }
        DynamicMesh::DetailHull hull;
        std::vector<Vector2f> ground, outlineHull, outline;
        for (const Vector3f& p : points)
            ground.push_back(Vector2f(p.x, p.z));
        if (!ground.empty())
        {
            ConvexHull2D(outlineHull, ground);
            SimplifyPolygon2D(outlineHull, kHullWeldTolerance);
        }
        // Fewer than three corners means the obstacle only touches the surface at a point or along
        // a line. The hull is then appended without planes or polygons.
        if (!group.empty() && outlineHull.size() >= 3)
        {
            OffsetPolygon2D(outline, outlineHull, kHullOutlineOffset);
            for (size_t k = 0; k < outline.size(); ++k)
            {
                const Vector2f& a = outline[k];
                const Vector2f& b = outline[(k + 1) % outline.size()];
                hull.planes.push_back(EdgePlane(a.x, a.y, b.x, b.y));
            }
            // Vertex codes are bytes: a larger hull is skipped and the tile stays whole under it.
            if (hull.planes.size() > static_cast<size_t>(DynamicMesh::kMaxHullPlanes))
            {
                WarningString("A carving obstacle's outline has more than 127 edges; it does not carve this tile.");
                hull.planes.clear();
            }
            else
            {
                // This runs after the points are collected, so polygons added here are cut by the
                // outline but do not enlarge it.
                AddPolygonsTheOutlineReaches(group, tile, detail, hull.planes, box);
                hull.polys.assign(group.data(), group.data() + group.size());
            }
        }
        hulls.push_back(hull);
    }
}

void ClipDetailMeshes(std::vector<ClippedDetailMesh>& out, const DynamicMesh& mesh, const DetailMesh& detail,
                      const Vector3f& centre, float eps)
{
    // Sized once up front, so entry i belongs to mesh polygon i and the reference taken to it
    // below stays valid.
    out.assign(static_cast<size_t>(mesh.PolyCount()), ClippedDetailMesh());
    dynamic_array<Plane> edges(kMemTempJobAlloc);
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        const int source = mesh.PolySource(i);
        if (!poly.modified || source < 0 || source >= static_cast<int>(detail.polys.size()) ||
            detail.polys[source].vertCount == poly.vertCount)
            continue;
        edges.clear();
        MinMaxAABB bounds;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& a = mesh.GetVertex(poly.verts[k]);
            const Vector3f& b = mesh.GetVertex(poly.verts[(k + 1) % poly.vertCount]);
            Plane plane = EdgePlane(a.x, a.z, b.x, b.z);
            plane.distance = -Dot(plane.normal, a);
            edges.push_back(plane);
            bounds.Encapsulate(a);
        }
        // The margin, twice the weld distance, keeps triangles that only just touch the polygon's
        // border in the query.
        bounds.m_Min.x -= 2.0f * eps;
        bounds.m_Min.z -= 2.0f * eps;
        bounds.m_Max.x += 2.0f * eps;
        bounds.m_Max.z += 2.0f * eps;
        ClippedDetailMesh& target = out[i];
        target.poly = i;
        VertexWeldHash weld(eps, target.vertices, kSmallWeldBuckets);
        DetailClipCallback clip(edges, target, weld);
        QueryDetailBVTree(detail, detail.polys[source], bounds.m_Min, bounds.m_Max, clip);
        // The shift to world coordinates has to wait until the query is done: the edge planes and
        // the weld hash both work relative to the centre.
        for (Vector3f& v : target.vertices)
            v += centre;
    }
}

int BuildCarvedTile(uint8_t*& data, int& size, const uint8_t* baked, int bakedSize, int shapeCount, const CarveShape* shapes,
                    float walkableHeight, float walkableRadius, float tileSize)
{
    // Set before the first return, so the caller sees null and 0 on each path that builds no tile.
    // Null also comes with kCarvedTileRebuilt when nothing is left, so the status decides, not the
    // pointer.
    data = nullptr;
    size = 0;
    if (shapeCount <= 0)
        return kCarvedTileUnchanged;
    CarveTileView tile;
    if (!tile.Parse(baked, bakedSize))
        return kCarvedTileFailed;
    const TileHeader& h = *tile.header;
    // Coordinates relative to the centre stay small even for a tile far from the origin, which
    // leaves more float precision for clipping. The detail mesh, hull planes and mesh vertices
    // must all use this same centre.
    const Vector3f centre((h.bmin[0] + h.bmax[0]) * 0.5f, (h.bmin[1] + h.bmax[1]) * 0.5f, (h.bmin[2] + h.bmax[2]) * 0.5f);
    DetailMesh detail;
    detail.Build(tile, centre);

    std::vector<Plane> planes;
    planes.reserve(32);
    dynamic_array<Plane> shapePlanes(kMemTempJobAlloc);
    std::vector<DynamicMesh::DetailHull> hulls;
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveShape& shape = shapes[s];
        // Stays 0 for a shape of any other kind, which is then skipped like one whose planes could
        // not be built.
        int made = 0;
        if (shape.kind == kObstacleShapeBox)
            made = BuildBoxHullPlanes(walkableHeight, walkableRadius, planes, shape, centre);
        else if (shape.kind == kObstacleShapeCapsule)
            made = BuildCapsuleHullPlanes(walkableHeight, walkableRadius, planes, shape, centre);
        if (!made)
            continue;
        shapePlanes.assign(planes.data(), planes.data() + planes.size());
        BuildDetailHulls(hulls, tile, detail, shapePlanes, shape, centre, walkableHeight, walkableRadius);
    }

    // The tolerance scales with the tile: a tile size of 256 gives 256 / 16384 = 0.015625.
    const float eps = tileSize * kCarveEpsilonScale;
    DynamicMesh mesh(eps);
    for (int v = 0; v < h.vertCount; ++v)
        mesh.AddVertex(tile.verts[v] - centre);
    // Polygons go in by their baked number, which is also passed as their source. The hulls'
    // polygon lists use the same numbers, and PolySource returns them later.
    for (int p = 0; p < h.polyCount; ++p)
        mesh.AddPolygon(tile.polys[p].verts, tile.polys[p].vertCount, p);
    // The hulls of all shapes are cut in one call. If nothing was cut, the baked tile is kept and
    // no copy is made.
    if (!mesh.ClipPolys(hulls))
        return kCarvedTileUnchanged;
    if (mesh.PolyCount() == 0)
        return kCarvedTileRebuilt;
    PickDetailPolyHeight(mesh, detail);
    mesh.Finalize();
    if (mesh.PolyCount() == 0)
        return kCarvedTileRebuilt;
    std::vector<ClippedDetailMesh> clipped;
    // Must follow Finalize, since the entries are matched to polygons by their final number.
    ClipDetailMeshes(clipped, mesh, detail, centre, eps);
    data = WriteCarvedTile(size, tile, mesh, clipped, centre);
    return kCarvedTileRebuilt;
}
