/*
 * Turns the raw bytes of a navmesh tile into a height surface that can be queried, and clips
 * polygons against planes. CarveTileView::Parse has to succeed before DetailMesh::Build runs,
 * because Build indexes the sections with no checks of its own. Build regroups vertices by polygon
 * and gives larger polygons a range of tree nodes, which QueryDetailBVTree walks, handing
 * triangles to a callback in batches. PickDetailPolyHeight runs that query for vertices of
 * modified polygons and stores the height the callback settled on. The plane clippers share no
 * state with the surface.
 */
#include "Runtime/Navigation/Carving/DetailSurface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

namespace
{
const int kDetailTreeMinTriangles = 7; // polygons with more than 6 triangles get a tree
const int kDetailQueryBatch = 32;
const float kDetailPickHalfSize = 0.1f;

// Returns the current position and then moves offset past the section, so the calls in Parse must
// follow the order in which the sections lie in the block.
const uint8_t* DetailSection(const uint8_t* base, int64_t& offset, int64_t bytes)
{
    const uint8_t* at = base + offset;
    offset += bytes;
    return at;
}
}

bool CarveTileView::Parse(const uint8_t* data, int size)
{
    if (data == nullptr || size < static_cast<int>(sizeof(TileHeader)))
        return false;
    const TileHeader* h = reinterpret_cast<const TileHeader*>(data);
    if (h->magic != kNavMeshMagic || h->version != kNavMeshVersion)
        return false;
    // Negative counts are refused before they enter the size sum. detailMeshCount may exceed
    // polyCount but not fall below it, since the loop further down reads one detail record per
    // polygon.
    if (h->polyCount < 0 || h->vertCount < 0 || h->detailMeshCount < h->polyCount || h->detailVertCount < 0 ||
        h->detailTriCount < 0 || ComputeTileDataSize(*h) > size)
        return false;
    int64_t offset = sizeof(TileHeader);
    // From here on the pointers are set even when a later check returns false, so a caller has to
    // go by the result, not by a non-null header.
    header = h;
    verts = reinterpret_cast<const Vector3f*>(DetailSection(data, offset, 12 * int64_t(h->vertCount)));
    polys = reinterpret_cast<const TilePoly*>(DetailSection(data, offset, 32 * int64_t(h->polyCount)));
    detailMeshes = reinterpret_cast<const TileDetailMesh*>(DetailSection(data, offset, 12 * int64_t(h->detailMeshCount)));
    detailVerts = reinterpret_cast<const Vector3f*>(DetailSection(data, offset, 12 * int64_t(h->detailVertCount)));
    detailTris = reinterpret_cast<const uint16_t*>(DetailSection(data, offset, 8 * int64_t(h->detailTriCount)));
    for (int p = 0; p < h->polyCount; ++p)
    {
        const TilePoly& poly = polys[p];
        const TileDetailMesh& dm = detailMeshes[p];
        // The sums are made in 64 bits so that a huge base cannot wrap round and pass as a small
        // number.
        if (poly.vertCount > kNavMeshMaxVertsPerPoly || int64_t(dm.vertBase) + dm.vertCount > h->detailVertCount ||
            int64_t(dm.triBase) + dm.triCount > h->detailTriCount)
            return false;
        for (int v = 0; v < poly.vertCount; ++v)
            if (poly.verts[v] >= h->vertCount)
                return false;
        for (int t = 0; t < dm.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (detailTris[4 * (dm.triBase + t) + k] >= poly.vertCount + dm.vertCount)
                    return false;
    }
    return true;
}

void DetailMesh::Build(const CarveTileView& tile, const Vector3f& centre)
{
    vertices.clear();
    triangles.clear();
    polys.clear();
    nodes.clear();
    const int polyCount = tile.header->polyCount;
    std::vector<DetailBVItem> items;
    for (int p = 0; p < polyCount; ++p)
    {
        const TilePoly& poly = tile.polys[p];
        const TileDetailMesh& dm = tile.detailMeshes[p];
        Poly record;
        record.vertBase = static_cast<int32_t>(vertices.size());
        for (int v = 0; v < poly.vertCount; ++v)
            vertices.push_back(tile.verts[poly.verts[v]] - centre);
        for (int v = 0; v < dm.vertCount; ++v)
            vertices.push_back(tile.detailVerts[dm.vertBase + v] - centre);
        record.vertCount = poly.vertCount + dm.vertCount;
        // Taken over unchanged because the triangle array is copied whole, in the tile's order.
        // Only the vertices are regrouped, which is why vertBase is computed anew.
        record.triBase = static_cast<int32_t>(dm.triBase);
        record.triCount = dm.triCount;
        record.bvBase = record.bvCount = 0;
        polys.push_back(record);
    }
    triangles.assign(tile.detailTris, tile.detailTris + 4 * static_cast<size_t>(tile.header->detailTriCount));
    for (int p = 0; p < polyCount; ++p)
    {
        Poly& record = polys[p];
        if (record.triCount < kDetailTreeMinTriangles)
            continue;
        items.clear();
        for (int t = 0; t < record.triCount; ++t)
        {
            const uint16_t* tri = &triangles[4 * static_cast<size_t>(record.triBase + t)];
            DetailBVItem item;
            item.min = item.max = vertices[record.vertBase + tri[0]];
            for (int k = 1; k < 3; ++k)
            {
                item.min = Min(item.min, vertices[record.vertBase + tri[k]]);
                item.max = Max(item.max, vertices[record.vertBase + tri[k]]);
            }
            item.k = t;
            items.push_back(item);
        }
        // All trees share one node array and each polygon owns the range from bvBase. Seven
        // triangles make 7 leaves and 6 inner nodes, so bvCount becomes 13.
        record.bvBase = static_cast<int32_t>(nodes.size());
        BuildDetailBVTree(nodes, items, 0, static_cast<int>(items.size()));
        record.bvCount = static_cast<int32_t>(nodes.size()) - record.bvBase;
    }
}

// Appends the tree for items [first, end) in depth-first order, parent before children, and
// reorders the items as it goes. The range must not be empty, as items[first] is read at once.
void BuildDetailBVTree(dynamic_array<DetailBVNode>& nodes, std::vector<DetailBVItem>& items, int first, int end)
{
    DetailBVNode node;
    node.min = items[first].min;
    node.max = items[first].max;
    for (int i = first + 1; i < end; ++i)
    {
        node.min = Min(node.min, items[i].min);
        node.max = Max(node.max, items[i].max);
    }
    const size_t at = nodes.size();
    // Final for a leaf; an inner node gets its negative count once both halves are built. That
    // count is at least 2, so a leaf with triangle 0 cannot be mistaken for an inner node.
    node.i = items[first].k;
    nodes.push_back(node);
    if (end - first <= 1)
        return;
    const Vector3f size = node.max - node.min;
    // Splits along the longest side; on a tie x wins over y and z, and y wins over z.
    const int axis = size.z > std::max(size.x, size.y) ? 2 : (size.x < size.y ? 1 : 0);
    std::sort(items.begin() + first, items.begin() + end, [axis](const DetailBVItem& a, const DetailBVItem& b) {
        return a.min[axis] + a.max[axis] < b.min[axis] + b.max[axis];
    });
    const int mid = first + (end - first) / 2;
    BuildDetailBVTree(nodes, items, first, mid);
    BuildDetailBVTree(nodes, items, mid, end);
    // Written through the index because the recursive calls may have moved the array. For 7
    // triangles the root gets -12.
    nodes[at].i = -static_cast<int32_t>(nodes.size() - at - 1);
}

void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::Poly& poly, const Vector3f& qmin, const Vector3f& qmax,
                       QueryDetailBVTreeCallback& callback)
{
    int batch[kDetailQueryBatch];
    int count = 0;
    auto add = [&](int triangle) {
        if (count == kDetailQueryBatch)
        {
            callback.Process(mesh, poly, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    // Without a tree all triangles are passed on, whatever the box, so a callback has to make its
    // own exact test.
    if (poly.bvCount == 0)
    {
        for (int t = 0; t < poly.triCount; ++t)
            add(poly.triBase + t);
    }
    else
    {
        const int end = poly.bvBase + poly.bvCount;
        for (int n = poly.bvBase; n < end;)
        {
            const DetailBVNode& node = mesh.nodes[n];
            // Height is ignored: the y of qmin and qmax has no effect. A missed inner node is
            // skipped with its whole subtree, so i = -12 moves n on by 13.
            const bool miss = node.max.x < qmin.x || qmax.x < node.min.x || node.max.z < qmin.z || qmax.z < node.min.z;
            if (node.i >= 0)
            {
                if (!miss)
                    add(poly.triBase + node.i);
                ++n;
            }
            else
                n += miss ? 1 - node.i : 1;
        }
    }
    if (count > 0)
        callback.Process(mesh, poly, batch, count);
}

// Positive distance is outside, and a point exactly on the plane counts as inside. The out vector
// is written only when the result is 0, and an empty polygon returns -1. Touching the plane from
// outside leaves one or two points, still with result 0.
int ClipPolygonByPlane(std::vector<Vector3f>& out, const std::vector<Vector3f>& polygon, const Plane& plane)
{
    const size_t n = polygon.size();
    std::vector<float> d(n);
    bool allInside = true, allOutside = true;
    for (size_t k = 0; k < n; ++k)
    {
        d[k] = plane.GetDistanceToPoint(polygon[k]);
        allInside &= d[k] <= 0.0f;
        allOutside &= d[k] > 0.0f;
    }
    if (allInside)
        return -1;
    if (allOutside)
        return 1;
    out.clear();
    for (size_t cur = 0, prev = n - 1; cur < n; prev = cur++)
    {
        const float w = d[prev], D = d[cur];
        if (w > 0.0f && D < 0.0f)
        {
            // Distances w = 3 and D = -1 give s = 0.25, a quarter of the outside point and three
            // quarters of the inside one. The other branch weights the same way, so an edge walked
            // in either direction yields the same point.
            const float s = -D / (w - D);
            out.push_back(polygon[prev] * s + polygon[cur] * (1.0f - s));
        }
        else if (w < 0.0f && D > 0.0f)
        {
            const float s = -w / (D - w);
            out.push_back(polygon[cur] * s + polygon[prev] * (1.0f - s));
        }
        if (D <= 0.0f)
            out.push_back(polygon[cur]);
    }
    return 0;
}

void ClipPolygonByPlanes(std::vector<Vector3f>& polygon, const dynamic_array<Plane>& planes)
{
    std::vector<Vector3f> out;
    for (size_t i = 0; i < planes.size() && !polygon.empty(); ++i)
    {
        const int result = ClipPolygonByPlane(out, polygon, planes[i]);
        // A result with too many vertices is treated like one with nothing left, which also ends
        // the loop.
        if (result == 1 || (result == 0 && out.size() > static_cast<size_t>(DynamicMesh::kMaxClipVerts)))
            polygon.clear();
        else if (result == 0)
            polygon.swap(out);
    }
}

namespace
{
// Settles on the height at one ground position over all batches of a query. A triangle that
// contains the position wins; failing that, the nearest triangle edge on the ground does. If no
// triangle arrives, the height stays p.y.
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& p) : position(p), height(p.y), best(FLT_MAX) {}

    void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            const uint16_t* tri = &mesh.triangles[4 * static_cast<size_t>(triangles[i])];
            const Vector3f* v[3] = {&mesh.vertices[poly.vertBase + tri[0]], &mesh.vertices[poly.vertBase + tri[1]],
                                    &mesh.vertices[poly.vertBase + tri[2]]};
            float h = 0.0f;
            if (heightOnTriangle(position, *v[0], *v[1], *v[2], h))
            {
                height = h;
                // Zero marks a real hit: edges are no longer considered, though a later triangle
                // that also contains the position still replaces the height.
                best = 0.0f;
                continue;
            }
            if (!(best > 0.0f))
                continue;
            float edgeBest = FLT_MAX, candidate = height;
            for (int e = 0; e < 3; ++e)
            {
                const Vector3f& a = *v[e];
                const Vector3f& b = *v[(e + 1) % 3];
                float t = 0.0f;
                const float dist = distancePointSegmentSqr2D(position, a, b, t);
                if (dist < edgeBest)
                {
                    edgeBest = dist;
                    // With a.y = 2, b.y = 4 and t = 0.25 the candidate is 2.5.
                    candidate = a.y + (b.y - a.y) * t;
                }
            }
            if (edgeBest < best)
            {
                height = candidate;
                best = edgeBest;
            }
        }
    }

    Vector3f position;
    float height;
    float best;
};
}

void PickDetailPolyHeight(DynamicMesh& mesh, const DetailMesh& detail)
{
    // Vertices that no modified polygon uses stay at -1 and keep their height. A vertex shared by
    // several modified polygons takes the source of the last one, so it gets a single height.
    std::vector<int> source(static_cast<size_t>(mesh.VertexCount()), -1);
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (!poly.modified)
            continue;
        for (int k = 0; k < poly.vertCount; ++k)
            source[poly.verts[k]] = mesh.PolySource(i);
    }
    for (int v = 0; v < mesh.VertexCount(); ++v)
    {
        const int s = source[v];
        if (s < 0 || s >= static_cast<int>(detail.polys.size()))
            continue;
        Vector3f& p = mesh.MutableVertex(v);
        PickHeightCallback pick(p);
        QueryDetailBVTree(detail, detail.polys[s], Vector3f(p.x - kDetailPickHalfSize, p.y, p.z - kDetailPickHalfSize),
                          Vector3f(p.x + kDetailPickHalfSize, p.y, p.z + kDetailPickHalfSize), pick);
        p.y = pick.height;
    }
}
