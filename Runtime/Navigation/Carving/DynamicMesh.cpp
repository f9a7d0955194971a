/*
 * Cuts convex hulls out of a set of convex polygons and leaves a linked polygon mesh. ClipPolys
 * takes the hulls one after another: each polygon is intersected with the hull, the area around
 * the intersection is split into triangles, and these are merged into larger convex pieces that
 * replace the polygon. m_Polys and m_PolyData run in parallel, so whatever moves or removes an
 * entry must do so in both. New corners pass through the weld hash, so that pieces cut from
 * neighbouring polygons share vertex indices. Finalize comes last, since it renumbers the vertices
 * and builds the links.
 */
#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
const int kDynamicMeshWeldBuckets = 2048;

int WeldCell(float v, float cellSize)
{
    return static_cast<int>(v / cellSize); // toward zero
}

// Tests for exactly zero area, so thin slivers pass here and are left to Finalize.
bool TriangleIsDegenerate(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SqrMagnitude(Cross(b - a, c - a)) == 0.0f;
}

void EmitTriangle(std::vector<std::vector<Vector3f>>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    if (!TriangleIsDegenerate(a, b, c))
        out.push_back(std::vector<Vector3f>{a, b, c});
}
}

// Holds a reference to the vertex array, which must outlive it. Each bucket heads a chain through
// m_Next, with -1 as its end. bucketCount must be a power of two, because Bucket masks the hash
// with the size minus one.
VertexWeldHash::VertexWeldHash(float tolerance, dynamic_array<Vector3f>& vertices, int bucketCount)
    : m_Tolerance(tolerance), m_Vertices(vertices), m_Next(kMemAI), m_Buckets(static_cast<size_t>(bucketCount), -1, kMemAI)
{
}

int VertexWeldHash::Bucket(int ix, int iy, int iz) const
{
    const uint32_t h = static_cast<uint32_t>(ix) * 0x8DA6B343u + static_cast<uint32_t>(iy) * 0xD8163841u +
                       static_cast<uint32_t>(iz) * 0xCB1AB31Fu;
    return static_cast<int>(h & static_cast<uint32_t>(m_Buckets.size() - 1));
}

void VertexWeldHash::Link(int index)
{
    const Vector3f& p = m_Vertices[index];
    const float cell = 10.0f * m_Tolerance;
    const int bucket = Bucket(WeldCell(p.x, cell), WeldCell(p.y, cell), WeldCell(p.z, cell));
    while (m_Next.size() <= static_cast<size_t>(index))
        m_Next.push_back(-1);
    m_Next[index] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
}

// Appends without looking for a close vertex, so indices follow the order of the calls. The vertex
// is still linked, and a later FindOrAdd can return it.
int VertexWeldHash::Add(const Vector3f& p)
{
    m_Vertices.push_back(p);
    const int index = static_cast<int>(m_Vertices.size()) - 1;
    Link(index);
    return index;
}

int VertexWeldHash::FindOrAdd(const Vector3f& p)
{
    // A cell is ten tolerances wide and the search box two, so at most two cells per axis are
    // visited. With tolerance 0.01, x = 0.095 searches from 0.085 to 0.105, which is cells 0 and
    // 1.
    const float t = m_Tolerance, cell = 10.0f * t;
    const int x0 = WeldCell(p.x - t, cell), x1 = WeldCell(p.x + t, cell);
    const int y0 = WeldCell(p.y - t, cell), y1 = WeldCell(p.y + t, cell);
    const int z0 = WeldCell(p.z - t, cell), z1 = WeldCell(p.z + t, cell);
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int i = m_Buckets[Bucket(x, y, z)]; i != -1; i = m_Next[i])
                    if (SqrMagnitude(m_Vertices[i] - p) < t * t)
                        return i;
    return Add(p);
}

DynamicMesh::DynamicMesh(float eps)
    : m_Polys(kMemAI), m_Vertices(kMemAI), m_PolyData(kMemAI), m_Weld(eps, m_Vertices, kDynamicMeshWeldBuckets),
      m_ClipEpsilon(eps)
{
}

int DynamicMesh::AddVertex(const Vector3f& p)
{
    return m_Weld.Add(p);
}

int DynamicMesh::FindOrAddVertex(const Vector3f& p)
{
    return m_Weld.FindOrAdd(p);
}

// Vertices beyond kMaxPolyVerts are dropped. The cleared record starts with no neighbours and
// modified at 0.
void DynamicMesh::AddPolygon(const uint16_t* verts, int count, int source)
{
    Poly poly;
    memset(&poly, 0, sizeof(poly));
    count = count < kMaxPolyVerts ? count : kMaxPolyVerts;
    for (int i = 0; i < count; ++i)
        poly.verts[i] = verts[i];
    poly.vertCount = static_cast<uint8_t>(count);
    m_Polys.push_back(poly);
    m_PolyData.push_back(source);
}

void DynamicMesh::AddPolygon(const Vector3f* points, int count, int source)
{
    uint16_t verts[kMaxPolyVerts];
    count = count < kMaxPolyVerts ? count : kMaxPolyVerts;
    for (int i = 0; i < count; ++i)
        verts[i] = static_cast<uint16_t>(FindOrAddVertex(points[i]));
    AddPolygon(verts, count, source);
    // Marks a piece made by cutting. SplitAtVerticesOnEdges takes its candidate vertices from such
    // polygons, and PickDetailPolyHeight adjusts only their vertices.
    m_Polys.back().modified = 1;
}

// Reduces points to the part inside the hull and keeps one code per point, telling which line the
// edge that ends there lies on. Codes below 0x80 number a polygon edge by its end vertex; 0x80 | i
// stands for hull plane i. Empty output means that nothing is to be cut.
void DynamicMesh::ClipPolygonByHull(std::vector<Vector3f>& points, std::vector<uint8_t>& codes,
                                    const dynamic_array<Plane>& planes) const
{
    // Hulls beyond the code range are not cut in (the polygon is left whole).
    if (planes.size() > static_cast<size_t>(kMaxHullPlanes))
    {
        WarningString("A carving hull has more than 127 planes; the obstacle does not carve it.");
        points.clear();
        codes.clear();
        return;
    }
    std::vector<Vector3f> outPoints;
    std::vector<uint8_t> outCodes;
    std::vector<float> d;
    for (size_t i = 0; i < planes.size() && !points.empty(); ++i)
    {
        const size_t n = points.size();
        d.resize(n);
        float lo = 0.0f, hi = 0.0f;
        for (size_t k = 0; k < n; ++k)
        {
            d[k] = planes[i].GetDistanceToPoint(points[k]);
            // Points within epsilon count as lying on the plane, so a hull that barely crosses a
            // vertex does not produce a tiny extra edge.
            if (std::fabs(d[k]) < m_ClipEpsilon)
                d[k] = 0.0f;
            lo = k == 0 || d[k] < lo ? d[k] : lo;
            hi = k == 0 || d[k] > hi ? d[k] : hi;
        }
        if (hi < 0.0f)
            continue;
        if (lo > 0.0f)
        {
            points.clear();
            codes.clear();
            return;
        }
        if (n == 1)
            continue;
        const uint8_t planeCode = static_cast<uint8_t>(0x80 | i);
        outPoints.clear();
        outCodes.clear();
        for (size_t cur = 0, prev = n - 1; cur < n; prev = cur++)
        {
            const float w = d[prev], D = d[cur];
            if (w > 0.0f && D < 0.0f)
            {
                const float s = -D / (w - D);
                outPoints.push_back(points[prev] * s + points[cur] * (1.0f - s));
                // The outline re-enters here, so the edge that ends at this point runs along the
                // plane. Where it leaves, the new point is still on the old edge and keeps the
                // code of that edge.
                outCodes.push_back(planeCode);
            }
            else if (w < 0.0f && D > 0.0f)
            {
                const float s = -w / (D - w);
                outPoints.push_back(points[cur] * s + points[prev] * (1.0f - s));
                outCodes.push_back(codes[cur]);
            }
            if (D <= 0.0f)
            {
                outPoints.push_back(points[cur]);
                // Coming from outside to a point exactly on the plane, the clipped outline arrives
                // along the plane, so the old edge code no longer applies.
                outCodes.push_back(w > 0.0f && D == 0.0f ? planeCode : codes[cur]);
            }
        }
        if (outPoints.size() > static_cast<size_t>(kMaxClipVerts))
        {
            // Vertex codes and the clip buffers end here: the polygon stays whole under this hull.
            WarningString("A carved polygon was clipped to more than 32 vertices; the obstacle does not carve it.");
            points.clear();
            codes.clear();
            return;
        }
        points.swap(outPoints);
        codes.swap(outCodes);
    }
}

// Splits the area of p outside q into triangles. For the square (0,0), (2,0), (2,2), (0,2) and a
// hull keeping x <= 1, the edge of q on the plane forms a triangle with p[1] = (2,0), and the fan
// around (1,2) adds (1,2), (2,0), (2,2): together the right half. If q covers all of p, nothing is
// emitted.
void DynamicMesh::SubtractHull(std::vector<std::vector<Vector3f>>& triangles, const std::vector<Vector3f>& p,
                               const std::vector<Vector3f>& q, const std::vector<uint8_t>& codes,
                               const dynamic_array<Plane>& planes) const
{
    const int n = static_cast<int>(p.size()), m = static_cast<int>(q.size());
    // used[e] means that the polygon edge ending at p[e] is accounted for, either because part of
    // it survives on q or because a triangle already covers it.
    std::vector<bool> used(static_cast<size_t>(n), false);
    for (int k = 0; k < m; ++k)
        if (codes[k] < 0x80 && codes[k] < n)
            used[codes[k]] = true;
    if (m == 0 || n == 0)
        return;
    // The hull meets the polygon at one point, so the polygon is fanned around it. Triangles on an
    // edge that contains the point have no area and are dropped by EmitTriangle.
    if (m == 1)
    {
        for (int k = 0; k < n; ++k)
            if (!used[k])
                EmitTriangle(triangles, q[0], p[k], p[(k + 1) % n]);
        return;
    }
    // A[k] is the polygon vertex joined to the edge of q that ends at q[k], B[k] the one joined to
    // the edge that starts there. Where they differ, a gap remains around q[k].
    std::vector<int> A(static_cast<size_t>(m), -1), B(static_cast<size_t>(m), -1);
    for (int k = 0; k < m; ++k)
    {
        if (codes[k] < 0x80)
            continue;
        const size_t plane = codes[k] & 0x7F;
        if (plane >= planes.size())
            continue;
        const int prev = (k + m - 1) % m;
        int best = -1;
        float bestDistance = m_ClipEpsilon;
        for (int a = 0; a < n; ++a)
        {
            const float distance = planes[plane].GetDistanceToPoint(p[a]);
            // The farthest vertex outside the plane becomes the apex; on equal distances the first
            // one stays. If none is farther out than epsilon, there is nothing to fill beyond this
            // edge.
            if (distance > m_ClipEpsilon && (best < 0 || distance > bestDistance))
            {
                best = a;
                bestDistance = distance;
            }
        }
        if (best < 0)
            continue;
        A[k] = best;
        B[prev] = best;
        EmitTriangle(triangles, q[k], q[prev], p[best]);
    }
    for (int k = 0; k < m; ++k)
    {
        // Fans forward from A[k] around q[k], one polygon edge at a time, until it reaches B[k],
        // an edge already used or a triangle without area. Marking each edge keeps the backward
        // walk below from covering it again.
        if (A[k] != -1 && A[k] != B[k])
        {
            for (int a = A[k];;)
            {
                const int next = (a + 1) % n;
                if (used[next] || TriangleIsDegenerate(q[k], p[a], p[next]))
                    break;
                EmitTriangle(triangles, q[k], p[a], p[next]);
                used[next] = true;
                if (next == B[k])
                    break;
                a = next;
            }
        }
        if (B[k] != -1 && B[k] != A[k])
        {
            for (int b = B[k];;)
            {
                if (used[b])
                    break;
                // The backward walk takes the edge from prev to b, which is recorded under its end
                // vertex b, just as in the forward walk.
                const int prev = (b + n - 1) % n;
                if (TriangleIsDegenerate(q[k], p[prev], p[b]))
                    break;
                EmitTriangle(triangles, q[k], p[prev], p[b]);
                used[b] = true;
                if (prev == A[k])
                    break;
                b = prev;
            }
        }
    }
}

// Joins two polygons along an edge that they walk in opposite directions, provided the result is
// convex and within kMaxPolyVerts. Two triangles give 3 + 3 - 2 = 4 vertices. On failure merged is
// left untouched.
bool MergeConvexPolygons(std::vector<Vector3f>& merged, const std::vector<Vector3f>& a, const std::vector<Vector3f>& b)
{
    const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
    if (na < 3 || nb < 3 || na + nb - 2 > DynamicMesh::kMaxPolyVerts)
        return false;
    int ei = -1, ek = -1;
    for (int i = 0; i < na && ei < 0; ++i)
        for (int k = 1; k <= nb && ei < 0; ++k)
        {
            const int kk = k % nb;
            if (b[kk] == a[i] && b[k - 1] == a[(i + 1) % na])
            {
                ei = i;
                ek = kk;
            }
        }
    if (ei < 0)
        return false;
    const Vector3f& aPrev = a[(ei + na - 1) % na];
    const Vector3f& aNext = a[(ei + 1) % na];
    const Vector3f& aNext2 = a[(ei + 2) % na];
    const Vector3f& bNext = b[(ek + 1) % nb];
    const Vector3f& bPrev2 = b[(ek + nb - 2) % nb];
    // Only the two ends of the shared edge get new neighbours, so they are tested first, before
    // the outline is built.
    if (!(CarveTurn(aPrev, a[ei], bNext) > 0.0f) || !(CarveTurn(bPrev2, aNext, aNext2) > 0.0f))
        return false;
    std::vector<Vector3f> result;
    // Takes a from the end of the shared edge round to the vertex before its start, then b from
    // that start, so that each end of the edge appears once.
    for (int s = 1; s < na; ++s)
        result.push_back(a[(ei + s) % na]);
    for (int s = 0; s < nb - 1; ++s)
        result.push_back(b[(ek + s) % nb]);
    const int m = static_cast<int>(result.size());
    // Stricter than the test above: every corner must turn by more than 0.01, which also rejects
    // almost straight corners.
    for (int i = 0; i < m; ++i)
        if (!(CarveTurn(result[(i + m - 2) % m], result[(i + m - 1) % m], result[i]) > 0.01f))
            return false;
    merged.swap(result);
    return true;
}

// Greedy single pass: each polygon absorbs those behind it where it can, and a partner refused
// once is not tried again after the polygon has grown. Walking j downwards keeps the remaining
// indices valid across the erase.
void DynamicMesh::MergePolygons(std::vector<std::vector<Vector3f>>& polygons)
{
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        std::vector<Vector3f> current = polygons[i];
        current.reserve(kMaxPolyVerts);
        for (size_t j = polygons.size() - 1; j > i; --j)
        {
            std::vector<Vector3f> merged;
            if (MergeConvexPolygons(merged, current, polygons[j]))
            {
                current.swap(merged);
                polygons.erase(polygons.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
        polygons[i] = current;
    }
}

int DynamicMesh::ClipPolys(const std::vector<DetailHull>& hulls)
{
    int cut = 0;
    std::vector<Vector3f> q, p;
    std::vector<uint8_t> codes;
    std::vector<std::vector<Vector3f>> pieces;
    for (const DetailHull& hull : hulls)
    {
        // Fixed before the loop, so pieces appended for this hull are not cut by it again. The
        // next hull does see them, and matches them through the source they inherit.
        const int n0 = PolyCount();
        int removed = 0;
        for (int j = 0; j < n0; ++j)
        {
            if (std::find(hull.polys.begin(), hull.polys.end(), m_PolyData[j]) == hull.polys.end())
                continue;
            const Poly& poly = m_Polys[j];
            p.clear();
            codes.clear();
            for (int k = 0; k < poly.vertCount; ++k)
            {
                p.push_back(m_Vertices[poly.verts[k]]);
                codes.push_back(static_cast<uint8_t>(k));
            }
            q = p;
            ClipPolygonByHull(q, codes, hull.planes);
            // Only a hull that misses the polygon leaves it whole. One that
            // meets it along an edge or at a point splits it where the
            // pieces the hull cuts from its neighbour end, so both sides of
            // their shared edge keep the same vertices and their link.
            if (q.empty())
                continue;
            // A polygon wholly inside the hull yields no pieces here and simply disappears.
            pieces.clear();
            SubtractHull(pieces, p, q, codes, hull.planes);
            MergePolygons(pieces);
            const int source = m_PolyData[j];
            // Cut entries are gathered at the front by moving the entry at removed into slot j. If
            // 1 and 3 of four polygons are cut, old 0 goes to slot 1 and then to slot 3, and
            // erasing the first two leaves old 2, old 0 and the pieces. The source must be read
            // before this move.
            if (j != removed)
            {
                m_Polys[j] = m_Polys[removed];
                m_PolyData[j] = m_PolyData[removed];
            }
            ++removed;
            cut = 1;
            for (const std::vector<Vector3f>& piece : pieces)
                AddPolygon(piece.data(), static_cast<int>(piece.size()), source);
        }
        if (removed > 0)
        {
            m_Polys.erase(m_Polys.begin(), m_Polys.begin() + removed);
            m_PolyData.erase(m_PolyData.begin(), m_PolyData.begin() + removed);
        }
    }
    return cut;
}

// Does not keep the order: the former last polygon now sits at index, so a loop over the polygons
// has to look at the same index again.
void DynamicMesh::RemovePolyMovingLast(int index)
{
    const size_t last = m_Polys.size() - 1;
    m_Polys[index] = m_Polys[last];
    m_PolyData[index] = m_PolyData[last];
    m_Polys.pop_back();
    m_PolyData.pop_back();
}

// Removes a polygon by collapsing its shortest edges until two vertices are left. Each collapse
// renames the vertex in the whole mesh, so the neighbours close over the gap.
void DynamicMesh::CollapsePoly(int index)
{
    // A copy, because the renaming below also changes this polygon's own entry.
    const Poly poly = m_Polys[index];
    std::vector<uint16_t> verts(poly.verts, poly.verts + poly.vertCount);
    std::vector<float> lengths;
    for (size_t k = 0; k < verts.size(); ++k)
        lengths.push_back(SqrMagnitude(m_Vertices[verts[(k + 1) % verts.size()]] - m_Vertices[verts[k]]));
    while (verts.size() > 2)
    {
        size_t k = 0;
        for (size_t e = 1; e < lengths.size(); ++e)
            if (lengths[e] < lengths[k])
                k = e;
        const uint16_t from = verts[k], to = verts[(k + 1) % verts.size()];
        for (size_t i = 0; i < m_Polys.size(); ++i)
            for (int v = 0; v < m_Polys[i].vertCount; ++v)
                if (m_Polys[i].verts[v] == from)
                    m_Polys[i].verts[v] = to;
        verts.erase(verts.begin() + static_cast<std::ptrdiff_t>(k));
        lengths.erase(lengths.begin() + static_cast<std::ptrdiff_t>(k));
    }
    RemovePolyMovingLast(index);
}

// Drops repeated neighbouring indices, which welding and CollapsePoly can leave behind, and
// removes polygons that fall below three vertices.
void DynamicMesh::RemoveDuplicateVertices()
{
    for (size_t i = 0; i < m_Polys.size();)
    {
        Poly& poly = m_Polys[i];
        for (int l = 0; l < poly.vertCount && poly.vertCount > 1;)
        {
            const int next = (l + 1) % poly.vertCount;
            if (poly.verts[l] != poly.verts[next])
            {
                ++l;
                continue;
            }
            // l stays put so that a run such as 5, 5, 5, 7 is fully reduced. In 7, 9, 8, 7 the
            // last vertex matches the first, index 0 goes, and l has to step back with the rest.
            for (int v = next; v + 1 < poly.vertCount; ++v)
                poly.verts[v] = poly.verts[v + 1];
            --poly.vertCount;
            if (next < l)
                --l; // the first vertex went: l moved down by one
        }
        if (poly.vertCount < 3)
            RemovePolyMovingLast(static_cast<int>(i));
        else
            ++i;
    }
}

// Renumbers vertices in order of first use and drops the unused ones. The weld hash keeps the old
// indices, so vertices have to be added before this step.
void DynamicMesh::CompactVertices()
{
    std::vector<int> remap(m_Vertices.size(), -1);
    dynamic_array<Vector3f> kept(kMemAI);
    for (size_t i = 0; i < m_Polys.size(); ++i)
        for (int v = 0; v < m_Polys[i].vertCount; ++v)
        {
            int& slot = remap[m_Polys[i].verts[v]];
            if (slot < 0)
            {
                slot = static_cast<int>(kept.size());
                kept.push_back(m_Vertices[m_Polys[i].verts[v]]);
            }
            m_Polys[i].verts[v] = static_cast<uint16_t>(slot);
        }
    m_Vertices = kept;
}

// Relies on neighbours walking their shared edge in opposite directions. The first pass records
// edges from lower to higher index, chained by the lower one; the second looks up the reverse
// edges.
void DynamicMesh::BuildNeighbours()
{
    struct Edge
    {
        int v0, v1, poly0, edge0, poly1, edge1, next;
    };
    std::vector<Edge> edges;
    std::vector<int> first(m_Vertices.size(), -1);
    for (size_t i = 0; i < m_Polys.size(); ++i)
    {
        Poly& poly = m_Polys[i];
        memset(poly.neis, 0, sizeof(poly.neis));
        for (int k = 0, prev = poly.vertCount - 1; k < poly.vertCount; prev = k++)
        {
            const int a = poly.verts[prev], b = poly.verts[k];
            if (a < b)
            {
                edges.push_back(Edge{a, b, static_cast<int>(i), prev, -1, -1, first[a]});
                first[a] = static_cast<int>(edges.size()) - 1;
            }
        }
    }
    for (size_t i = 0; i < m_Polys.size(); ++i)
    {
        const Poly& poly = m_Polys[i];
        for (int k = 0, prev = poly.vertCount - 1; k < poly.vertCount; prev = k++)
        {
            const int a = poly.verts[prev], b = poly.verts[k];
            if (b >= a)
                continue;
            for (int e = first[b]; e != -1; e = edges[e].next)
                if (edges[e].v1 == a)
                {
                    edges[e].poly1 = static_cast<int>(i);
                    edges[e].edge1 = prev;
                    break;
                }
        }
    }
    for (const Edge& e : edges)
        if (e.poly1 >= 0)
        {
            // Neighbours are stored as index plus one, with 0 for none: if polygons 0 and 4 share
            // an edge, polygon 0 stores 5 and polygon 4 stores 1. Edge k runs from vertex k to the
            // next.
            m_Polys[e.poly0].neis[e.edge0] = static_cast<uint16_t>(e.poly1 + 1);
            m_Polys[e.poly1].neis[e.edge1] = static_cast<uint16_t>(e.poly0 + 1);
        }
}

// A cut piece can end on the edge of a polygon the hull only touched (within
// eps), which stays whole: the piece splits its side of the shared edge and
// the other does not, so no link would join them. Such a polygon is split at
// the vertices on its edges into convex pieces that end there too.
void DynamicMesh::SplitAtVerticesOnEdges()
{
    std::vector<char> onCut(m_Vertices.size(), 0);
    for (const Poly& poly : m_Polys)
        if (poly.modified)
            for (int k = 0; k < poly.vertCount; ++k)
                onCut[poly.verts[k]] = 1;
    std::vector<int> candidates;
    for (size_t v = 0; v < onCut.size(); ++v)
        if (onCut[v])
            candidates.push_back(static_cast<int>(v));
    const float eps2 = m_ClipEpsilon * m_ClipEpsilon;
    std::vector<int> ring, rest;
    std::vector<std::pair<float, int>> onEdge;
    std::vector<std::vector<Vector3f>> pieces;
    // Pieces appended below are not visited, and the candidates were collected beforehand, so
    // marking pieces as modified does not widen the search.
    const size_t count = m_Polys.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Poly poly = m_Polys[i];
        ring.clear();
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const int a = poly.verts[k], b = poly.verts[(k + 1) % poly.vertCount];
            ring.push_back(a);
            onEdge.clear();
            for (int v : candidates)
            {
                const Vector3f& p = m_Vertices[v];
                float t = 0.0f;
                // Measured on the ground, ignoring height. Points close to either end are skipped,
                // as they would only add a tiny edge.
                if (v == a || v == b || distancePointSegmentSqr2D(p, m_Vertices[a], m_Vertices[b], t) >= eps2 ||
                    DistanceSqr2D(p, m_Vertices[a]) < eps2 || DistanceSqr2D(p, m_Vertices[b]) < eps2)
                    continue;
                onEdge.push_back(std::make_pair(t, v));
            }
            // Sorts by position along the edge so that the ring stays in outline order.
            std::sort(onEdge.begin(), onEdge.end());
            for (const std::pair<float, int>& e : onEdge)
                if (DistanceSqr2D(m_Vertices[e.second], m_Vertices[ring.back()]) >= eps2)
                    ring.push_back(e.second);
        }
        if (ring.size() == static_cast<size_t>(poly.vertCount))
            continue;
        // The ring is convex with straight corners where it was split. Ears
        // are cut at real corners, first those beside a straight one, so each
        // split point becomes a real corner before only a straight run is left.
        pieces.clear();
        rest = ring;
        while (rest.size() >= 3)
        {
            const size_t n = rest.size();
            auto turnAt = [&](size_t e) {
                return CarveTurn(m_Vertices[rest[(e + n - 1) % n]], m_Vertices[rest[e]], m_Vertices[rest[(e + 1) % n]]);
            };
            size_t e = n;
            // For the ring a, s, b, c with s on edge ab, cutting the ear at a first leaves s, b,
            // c, where s is a real corner. Cutting at c first would leave a, s, b in a straight
            // line and lose s.
            for (size_t c = 0; c < n && e == n; ++c)
                if (turnAt(c) > 0.0f && (turnAt((c + n - 1) % n) <= 0.0f || turnAt((c + 1) % n) <= 0.0f))
                    e = c;
            for (size_t c = 0; c < n && e == n; ++c)
                if (turnAt(c) > 0.0f)
                    e = c;
            // Only a straight remainder is left, and it has no area to add.
            if (e == n)
                break;
            pieces.push_back({m_Vertices[rest[(e + n - 1) % n]], m_Vertices[rest[e]], m_Vertices[rest[(e + 1) % n]]});
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(e));
        }
        MergePolygons(pieces);
        const int source = m_PolyData[i];
        for (size_t c = 0; c < pieces.size(); ++c)
        {
            Poly piece = Poly();
            piece.modified = 1;
            for (const Vector3f& point : pieces[c])
            {
                // Every point is one of the ring's vertices, exactly.
                for (int v : ring)
                    if (m_Vertices[v] == point)
                    {
                        piece.verts[piece.vertCount++] = static_cast<uint16_t>(v);
                        break;
                    }
            }
            if (c == 0)
                m_Polys[i] = piece;
            else
            {
                m_Polys.push_back(piece);
                m_PolyData.push_back(source);
            }
        }
    }
}

// The order matters: collapsing leaves repeated indices that must go before edges are split, and
// neighbours need the final polygons and vertex numbers.
void DynamicMesh::Finalize()
{
    const float sliver = 0.01f * m_ClipEpsilon;
    for (size_t i = 0; i < m_Polys.size();)
    {
        const Poly& poly = m_Polys[i];
        float area2 = 0.0f, dmax = 0.0f;
        if (poly.vertCount > 0)
        {
            const Vector3f& v0 = m_Vertices[poly.verts[0]];
            for (int k = 1; k + 1 < poly.vertCount; ++k)
                area2 += CarveTurn(v0, m_Vertices[poly.verts[k]], m_Vertices[poly.verts[k + 1]]);
            for (int k = 1; k < poly.vertCount; ++k)
                dmax = std::max(dmax, SqrMagnitude(m_Vertices[poly.verts[k]] - v0));
        }
        // Compares area2 divided by the longest distance from vertex 0 with sliver, squared to
        // avoid a root. With epsilon 0.01, sliver is 0.0001; a strip 10 long with area2 = 0.0005
        // gives 0.00005 and is collapsed. Polygons with a negative sum go as well.
        if (poly.vertCount >= 3 && area2 > 0.0f && area2 * area2 > sliver * sliver * dmax)
            ++i;
        else
            CollapsePoly(static_cast<int>(i));
    }
    RemoveDuplicateVertices();
    SplitAtVerticesOnEdges();
    CompactVertices();
    BuildNeighbours();
}
