/*
 * Finds the ground height under a point from two sources, triangle height meshes and terrain
 * heightmaps, and writes the better one into the point. SetHeight raises the point by the vertical
 * tolerance, asks HeightMeshHeight and HeightmapHeight, and merges their answers. The entries hold
 * borrowed pointers, and the resolved terrain list is a cache built from them, so adding or
 * removing an entry drops the cache until ResolveHeightmaps runs again. The lookups change no
 * member, whereas adding, removing, resolving and releasing do and must not overlap with them.
 */
#include "Runtime/Navigation/HeightMeshQuery.h"

#include <cmath>
#include <cstdint>

#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Navigation/NavMeshData.h"

namespace
{
const float kHeightMinHorizontalTolerance = 0.001f;
// A triangle clipped by four half-spaces keeps at most 7 vertices.
const int kHeightClipMaxVerts = 8;

// Keeps the part of poly where sign * (coordinate - limit) <= 0 on axis (0 = x, 2 = z).
int HeightClipPolygon(const Vector3f* in, int n, Vector3f* out, int axis, float limit, float sign)
{
    // A corner exactly on the limit counts as inside and adds no crossing point, so it is not
    // emitted twice. For an edge from x = 0 to x = 4 with limit 1 and sign 1, da is -1 and db is
    // 3, so the crossing lies at -1 / -4 = 0.25 of the edge, at x = 1.
    int m = 0;
    for (int i = 0; i < n; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % n];
        const float da = sign * (a[axis] - limit), db = sign * (b[axis] - limit);
        if (da <= 0.0f && m < kHeightClipMaxVerts)
            out[m++] = a;
        if (((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) && m < kHeightClipMaxVerts)
            out[m++] = Lerp(a, b, da / (da - db));
    }
    return m;
}

// Besides the horizontal overlap, the box must start at or below q and reach up to best: a box
// whose top is lower than the height already found cannot improve it.
bool HeightBoxOverlapsColumn(const Vector3f& lo, const Vector3f& hi, const Vector3f& q, float e, float best)
{
    return lo.x <= q.x + e && hi.x >= q.x - e && lo.z <= q.z + e && hi.z >= q.z - e && lo.y <= q.y && hi.y >= best;
}
}

HeightMeshQuery::HeightMeshQuery()
    : m_VerticalTolerance(0.0f), m_HorizontalTolerance(0.0f), m_HeightmapsResolved(false)
{
}

HeightMeshQuery::~HeightMeshQuery() {}

void HeightMeshQuery::SetTolerances(float vertical, float horizontal)
{
    m_VerticalTolerance = vertical;
    // The lower limit keeps the search square from shrinking to a point; a NaN also ends up at the
    // limit because the comparison is then false.
    m_HorizontalTolerance = horizontal > kHeightMinHorizontalTolerance ? horizontal : kHeightMinHorizontalTolerance;
}

void HeightMeshQuery::AddHeightData(int key, const std::vector<HeightMeshData>* heightMeshes,
                                    const dynamic_array<HeightmapData>* heightmaps)
{
    const bool meshes = heightMeshes != nullptr && !heightMeshes->empty();
    const bool maps = heightmaps != nullptr && !heightmaps->empty();
    // With nothing to add, an entry already stored under this key stays as it is; otherwise it is
    // replaced.
    if (!meshes && !maps)
        return;
    ReleaseHeightmaps();
    m_Entries[key] = HeightDataEntry{heightMeshes, heightmaps};
}

void HeightMeshQuery::RemoveHeightData(int key)
{
    // The cache may hold terrain of the entry being removed, so it goes first. Erasing an unknown
    // key does nothing.
    ReleaseHeightmaps();
    m_Entries.erase(key);
}

bool HeightMeshQuery::SetHeight(Vector3f& p) const
{
    if (m_Entries.empty())
        return false;
    // Raising the start lets ground slightly above the point still count as below it. With p.y = 1
    // and a tolerance of 0.5, a surface at 1.4 is accepted and one at 1.6 is not.
    const Vector3f q(p.x, p.y + m_VerticalTolerance, p.z);
    float h1 = 0.0f, h2 = 0.0f;
    const bool found1 = HeightMeshHeight(q, h1);
    const bool found2 = HeightmapHeight(q, h2);
    // Both heights lie below q, so the nearer one is also the higher one.
    if (found1 && found2)
        p.y = std::fabs(q.y - h1) < std::fabs(q.y - h2) ? h1 : h2;
    else if (found1)
        p.y = h1;
    else if (found2)
        p.y = h2;
    else
        return false;
    return true;
}

// Cuts the triangle with the four sides of the square in turn, swapping the two buffers, so the
// last cut lands in bufferA. The highest point of a flat polygon is one of its corners, hence the
// maximum over them. This is not the height exactly at q: on a slope rising 1 per unit along x,
// with 2 at q and e = 0.5, the result is 2.5.
bool HeightMeshQuery::TriangleHeight(const Vector3f& q, float e, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                                     float& height)
{
    Vector3f bufferA[kHeightClipMaxVerts], bufferB[kHeightClipMaxVerts];
    bufferA[0] = a;
    bufferA[1] = b;
    bufferA[2] = c;
    int n = 3;
    n = HeightClipPolygon(bufferA, n, bufferB, 0, q.x - e, -1.0f); // x >= q.x - e
    if (n < 3)
        return false;
    n = HeightClipPolygon(bufferB, n, bufferA, 0, q.x + e, 1.0f); // x <= q.x + e
    if (n < 3)
        return false;
    n = HeightClipPolygon(bufferA, n, bufferB, 2, q.z - e, -1.0f);
    if (n < 3)
        return false;
    n = HeightClipPolygon(bufferB, n, bufferA, 2, q.z + e, 1.0f);
    if (n < 3)
        return false;
    height = bufferA[0].y;
    for (int i = 1; i < n; ++i)
        height = bufferA[i].y > height ? bufferA[i].y : height;
    return true;
}

// Raises best to the highest triangle strictly below q and leaves it alone otherwise. As best
// carries over from earlier meshes, boxes are ruled out sooner as the search goes on.
void HeightMeshQuery::MeshHeight(const HeightMeshData& mesh, const Vector3f& q, float& best) const
{
    const float e = m_HorizontalTolerance;
    const int vertexCount = static_cast<int>(mesh.m_Vertices.size());
    const int triangleCount = static_cast<int>(mesh.m_Indices.size() / 3);
    // Corrupt indices never reach memory outside the mesh: such triangles are skipped.
    auto testTriangle = [&](int t) {
        const int32_t* tri = &mesh.m_Indices[3 * static_cast<size_t>(t)];
        for (int k = 0; k < 3; ++k)
            if (tri[k] < 0 || tri[k] >= vertexCount)
                return;
        float h = 0.0f;
        if (TriangleHeight(q, e, mesh.m_Vertices[tri[0]], mesh.m_Vertices[tri[1]], mesh.m_Vertices[tri[2]], h) &&
            best < h && h < q.y)
            best = h;
    };
    const int nodeCount = static_cast<int>(mesh.m_Nodes.size());
    if (nodeCount == 0)
    {
        for (int t = 0; t < triangleCount; ++t)
            testTriangle(t);
        return;
    }
    // The nodes are walked front to back without a stack. A leaf has i >= 0 and covers n triangles
    // starting at i; an inner node has a negative i whose size is the number of nodes to jump when
    // its box misses.
    int i = 0;
    while (i < nodeCount)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[i];
        const bool overlap = HeightBoxOverlapsColumn(node.min, node.max, q, e, best);
        const bool leaf = node.i >= 0;
        if (leaf && overlap)
        {
            const int64_t end = static_cast<int64_t>(node.i) + (node.n > 0 ? node.n : 0);
            for (int64_t t = node.i; t < end && t < triangleCount; ++t)
                testTriangle(static_cast<int>(t));
        }
        if (overlap || leaf)
            ++i;
        else
        {
            // With i = 3 and node.i = -5 the walk goes on at 8. The step is at least 1, so the
            // loop ends, and 64 bits keep a large value from overflowing.
            const int64_t next = static_cast<int64_t>(i) - static_cast<int64_t>(node.i);
            i = next < nodeCount ? static_cast<int>(next) : nodeCount;
        }
    }
}

bool HeightMeshQuery::HeightMeshHeight(const Vector3f& q, float& height) const
{
    float best = -INFINITY;
    const float e = m_HorizontalTolerance;
    for (const auto& entry : m_Entries)
    {
        if (entry.second.heightMeshes == nullptr)
            continue;
        for (const HeightMeshData& mesh : *entry.second.heightMeshes)
            if (HeightBoxOverlapsColumn(mesh.m_Bounds.GetMin(), mesh.m_Bounds.GetMax(), q, e, best))
                MeshHeight(mesh, q, best);
    }
    if (best > -INFINITY)
    {
        height = best;
        return true;
    }
    height = q.y;
    return false;
}

void HeightMeshQuery::ResolveHeightmaps()
{
    // Clearing first keeps a repeated call from listing a terrain twice.
    m_ResolvedHeightmaps.clear();
    for (const auto& entry : m_Entries)
    {
        if (entry.second.heightmaps == nullptr)
            continue;
        for (const HeightmapData& reference : *entry.second.heightmaps)
            if (const Object* terrainData = Object::IDToPointer(reference.terrainData.GetInstanceID()))
                m_ResolvedHeightmaps.push_back(ResolvedHeightmap{terrainData, reference.position});
    }
    // Set even when the list is empty, so HeightmapHeight then trusts the list and looks up no
    // IDs. Terrain data that did not resolve here is left out until the next call.
    m_HeightmapsResolved = true;
}

void HeightMeshQuery::ReleaseHeightmaps()
{
    m_ResolvedHeightmaps.clear();
    m_HeightmapsResolved = false;
}

bool HeightMeshQuery::HeightmapHeight(const Vector3f& q, float& height) const
{
    height = q.y;
    const ITerrainManager* terrain = GetTerrainManagerModuleSlot().GetInstalled();
    if (terrain == nullptr)
        return false;
    float best = -INFINITY;
    const auto consider = [&](const Object* terrainData, const Vector3f& position) {
        float h = 0.0f;
        if (terrain->GetInterpolatedHeight(terrainData, position, q, h) && best < h && h < q.y)
            best = h;
    };
    // Both branches feed the same test; without the cache, each call looks up the instance IDs
    // again.
    if (m_HeightmapsResolved)
    {
        for (const ResolvedHeightmap& resolved : m_ResolvedHeightmaps)
            consider(resolved.terrainData, resolved.position);
    }
    else
    {
        for (const auto& entry : m_Entries)
        {
            if (entry.second.heightmaps == nullptr)
                continue;
            for (const HeightmapData& reference : *entry.second.heightmaps)
                if (const Object* terrainData = Object::IDToPointer(reference.terrainData.GetInstanceID()))
                    consider(terrainData, reference.position);
        }
    }
    if (best > -INFINITY)
    {
        height = best;
        return true;
    }
    return false;
}
