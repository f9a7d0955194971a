/*
 * Builds navigation tiles in memory and runs a mesh and a query object over them. TileBuilder
 * collects vertices and polygons, and Build lays them out as one block, a TileBlob, whose section
 * accessors find their place from the counts in the header. NavMeshFixture takes such blocks
 * through Add, keeps them in blobs and attaches them to the mesh, which uses that memory directly.
 * The blocks must therefore outlive the mesh, and the query must go before the mesh it was created
 * on. The remaining helpers look up polygons and links and run a whole path search in one call.
 */
#pragma once
// Shared by the navigation suites: tiles built by hand in the tile format,
// and a mesh with a query object over them.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

namespace NavMeshTest
{
// A tile block in 4-byte aligned storage, as the mesh requires.
class TileBlob
{
public:
    TileBlob() : m_Size(0) {}
    // Rounds up to whole words but remembers the exact size: 41 bytes take 11 words (44 bytes),
    // and size() still reports 41.
    explicit TileBlob(size_t size) : m_Words((size + 3) / 4, 0u), m_Size(size) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>(m_Words.data()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(m_Words.data()); }
    int size() const { return static_cast<int>(m_Size); }
    TileHeader& header() { return *reinterpret_cast<TileHeader*>(data()); }
    // Section accessors of a well-formed block.
    Vector3f* verts() { return reinterpret_cast<Vector3f*>(data() + sizeof(TileHeader)); }
    // Each section starts where the one before it ends, at an offset worked out from the header's
    // counts. The header must be filled in before these accessors are used, and changing a count
    // later moves the sections behind it.
    TilePoly* polys() { return reinterpret_cast<TilePoly*>(data() + sizeof(TileHeader) + 12 * header().vertCount); }
    TileDetailMesh* detailMeshes() { return reinterpret_cast<TileDetailMesh*>(reinterpret_cast<uint8_t*>(polys()) + 32 * header().polyCount); }
    Vector3f* detailVerts() { return reinterpret_cast<Vector3f*>(reinterpret_cast<uint8_t*>(detailMeshes()) + 12 * header().detailMeshCount); }
    uint16_t* detailTris() { return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(detailVerts()) + 12 * header().detailVertCount); }
    // A detail triangle is four 16-bit values, hence 8 bytes each.
    TileBVNode* bvTree() { return reinterpret_cast<TileBVNode*>(reinterpret_cast<uint8_t*>(detailTris()) + 8 * header().detailTriCount); }
    // Cuts the block to a new size (a truncated file).
    void Truncate(size_t size) { m_Size = size < m_Size ? size : m_Size; }

private:
    std::vector<uint32_t> m_Words;
    // Truncate lowers this alone and leaves m_Words whole, so the accessors still land in real
    // storage after a cut.
    size_t m_Size;
};

// Builds one tile: vertices, convex polygons (wound so that every corner
// turns positive), neighbour codes found from shared edges and the tile's
// borders, fan detail triangles and a bounding-volume tree.
class TileBuilder
{
public:
    TileBuilder(int tileX, int tileY, float tileSize) : m_X(tileX), m_Y(tileY), m_TileSize(tileSize) {}

    // Returns the index of an identical vertex if there is one. Sharing indices is what makes
    // polygons neighbours, since NeighbourCode compares indices and not positions. The match is
    // exact, so a corner that differs in height, even slightly, stays separate.
    int AddVertex(float x, float y, float z)
    {
        for (size_t i = 0; i < m_Verts.size(); ++i)
            if (m_Verts[i].x == x && m_Verts[i].y == y && m_Verts[i].z == z)
                return static_cast<int>(i);
        m_Verts.push_back(Vector3f(x, y, z));
        return static_cast<int>(m_Verts.size() - 1);
    }

    // Expects at least three corners, because Build counts corners minus two triangles per
    // polygon. The returned index is also the polygon's index within the tile.
    int AddPoly(const std::vector<int>& verts, uint8_t area = 0)
    {
        Poly p;
        p.verts = verts;
        p.area = area;
        // Masking keeps the shift below 32: area 3 gives 8, and area 33 wraps round to bit 1 and
        // gives 2.
        p.flags = 1u << (area & 31);
        m_Polys.push_back(p);
        return static_cast<int>(m_Polys.size() - 1);
    }

    // An axis-aligned square cell from (x0, z0) to (x1, z1) at height y (plus slope along x).
    int AddSquare(float x0, float z0, float x1, float z1, float y = 0.0f, uint8_t area = 0)
    {
        // The fixed corner order makes two adjoining squares run along their shared edge in
        // opposite directions. With squares 0 to 1 and 1 to 2 in x, the left one goes from (1, 1)
        // to (1, 0) and the right one from (1, 0) to (1, 1).
        const int a = AddVertex(x0, y, z0);
        const int b = AddVertex(x0, y, z1);
        const int c = AddVertex(x1, y, z1);
        const int d = AddVertex(x1, y, z0);
        return AddPoly({a, b, c, d}, area);
    }

    // Extra detail vertices of a polygon (not used by its triangles).
    void AddDetailVerts(int poly, const std::vector<Vector3f>& verts)
    {
        m_Polys[poly].detailVerts.insert(m_Polys[poly].detailVerts.end(), verts.begin(), verts.end());
    }

    // Replaces the flags that AddPoly derived from the area.
    void SetPolyFlags(int poly, uint32_t flags) { m_Polys[poly].flags = flags; }
    void WithoutTree() { m_Tree = false; }

    // Counts first, then the header, then the sections, since the block's size and the position of
    // each section follow from the counts. The builder is not changed, so it can be extended and
    // built again.
    TileBlob Build() const
    {
        TileHeader h;
        memset(&h, 0, sizeof(h));
        h.magic = kNavMeshMagic;
        h.version = kNavMeshVersion;
        h.x = m_X;
        h.y = m_Y;
        h.polyCount = static_cast<int>(m_Polys.size());
        h.vertCount = static_cast<int>(m_Verts.size());
        h.detailMeshCount = h.polyCount;
        int detailVerts = 0, detailTris = 0;
        for (const Poly& p : m_Polys)
        {
            detailVerts += static_cast<int>(p.detailVerts.size());
            // A fan over n corners has n - 2 triangles, so a square adds two.
            detailTris += static_cast<int>(p.verts.size()) - 2;
        }
        h.detailVertCount = detailVerts;
        h.detailTriCount = detailTris;
        // One root plus one leaf per polygon: four polygons need five nodes. An empty tile gets no
        // tree.
        h.bvNodeCount = m_Tree && !m_Polys.empty() ? h.polyCount + 1 : 0;
        // Starts inside out, so that the first vertex replaces both ends.
        Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (const Vector3f& v : m_Verts)
        {
            lo = Min(lo, v);
            hi = Max(hi, v);
        }
        // Without vertices the bounds would stay inside out; they collapse to the origin instead.
        if (m_Verts.empty())
            lo = hi = Vector3f::zero;
        for (int a = 0; a < 3; ++a)
        {
            h.bmin[a] = lo[a];
            h.bmax[a] = hi[a];
        }
        // Four steps per unit, so tree bounds have a resolution of 0.25.
        h.bvQuantFactor = 4.0f;

        TileBlob blob(static_cast<size_t>(ComputeTileDataSize(h)));
        // Has to come before the first section accessor, which reads its counts from here.
        blob.header() = h;
        for (size_t i = 0; i < m_Verts.size(); ++i)
            blob.verts()[i] = m_Verts[i];
        // The tile's borders: tile 1 of size 4 runs from 4 to 8. NeighbourCode compares with them
        // exactly, so border vertices must hit these values to the bit.
        const float x0 = m_X * m_TileSize, x1 = (m_X + 1) * m_TileSize;
        const float z0 = m_Y * m_TileSize, z1 = (m_Y + 1) * m_TileSize;
        // Running offsets into the shared detail arrays. vertBase moves on once per polygon,
        // triBase once per triangle.
        int vertBase = 0, triBase = 0;
        for (size_t p = 0; p < m_Polys.size(); ++p)
        {
            const Poly& src = m_Polys[p];
            TilePoly& dst = blob.polys()[p];
            const int nv = static_cast<int>(src.verts.size());
            dst.vertCount = static_cast<uint8_t>(nv);
            dst.area = src.area;
            dst.flags = src.flags;
            for (int j = 0; j < nv; ++j)
            {
                // Edge j runs from corner j to the next one; the modulo closes the outline, so
                // edge 3 of a square leads back to corner 0.
                const int a = src.verts[j], b = src.verts[(j + 1) % nv];
                dst.verts[j] = static_cast<uint16_t>(a);
                dst.neis[j] = NeighbourCode(static_cast<int>(p), a, b, x0, x1, z0, z1);
            }
            TileDetailMesh& dm = blob.detailMeshes()[p];
            dm.vertBase = static_cast<uint32_t>(vertBase);
            dm.vertCount = static_cast<uint16_t>(src.detailVerts.size());
            dm.triBase = static_cast<uint32_t>(triBase);
            dm.triCount = static_cast<uint16_t>(nv - 2);
            for (size_t k = 0; k < src.detailVerts.size(); ++k)
                blob.detailVerts()[vertBase + k] = src.detailVerts[k];
            // Fans out from corner 0: a square yields (0, 1, 2) and (0, 2, 3). The indices count
            // within the polygon, not within the tile.
            for (int k = 1; k + 1 < nv; ++k, ++triBase)
            {
                uint16_t* tri = blob.detailTris() + triBase * 4;
                tri[0] = 0;
                tri[1] = static_cast<uint16_t>(k);
                tri[2] = static_cast<uint16_t>(k + 1);
                tri[3] = 0;
            }
            vertBase += static_cast<int>(src.detailVerts.size());
        }
        if (h.bvNodeCount > 0)
        {
            TileBVNode* nodes = blob.bvTree();
            Quantise(h, lo, hi, nodes[0]);
            // A negative value marks an inner node, as in Detour, and its size is the number of
            // nodes to step over when the box misses. With four polygons it is -5, the whole tree.
            nodes[0].i = -(h.polyCount + 1);
            // The leaves follow the root directly with no levels between, and leaf p + 1 stands
            // for polygon p.
            for (size_t p = 0; p < m_Polys.size(); ++p)
            {
                Vector3f plo = m_Verts[m_Polys[p].verts[0]], phi = plo;
                for (int v : m_Polys[p].verts)
                {
                    plo = Min(plo, m_Verts[v]);
                    phi = Max(phi, m_Verts[v]);
                }
                Quantise(h, plo, phi, nodes[p + 1]);
                nodes[p + 1].i = static_cast<int32_t>(p);
            }
        }
        return blob;
    }

private:
    // The outline holds indices into m_Verts, while detail vertices are stored as positions of
    // their own.
    struct Poly
    {
        std::vector<int> verts;
        std::vector<Vector3f> detailVerts;
        uint8_t area;
        uint32_t flags;
    };

    // Code for the edge from a to b: the neighbour's index plus one, an external link with its
    // side, or 0 for a solid edge. The plus one keeps polygon 0 apart from "no neighbour".
    uint16_t NeighbourCode(int self, int a, int b, float x0, float x1, float z0, float z1) const
    {
        for (size_t q = 0; q < m_Polys.size(); ++q)
        {
            if (static_cast<int>(q) == self)
                continue;
            const std::vector<int>& v = m_Polys[q].verts;
            // A neighbour walks the shared edge the other way, so the search is for b followed by
            // a. Polygons wound in opposite senses would not be found.
            for (size_t k = 0; k < v.size(); ++k)
                if (v[k] == b && v[(k + 1) % v.size()] == a)
                    return static_cast<uint16_t>(q + 1);
        }
        const Vector3f& va = m_Verts[a];
        const Vector3f& vb = m_Verts[b];
        // Not shared inside the tile, so the edge may lie on a border. The sides are 0 for +x, 2
        // for +z, 4 for -x and 6 for -z, and both ends must lie on the border.
        if (va.x == x1 && vb.x == x1)
            return kNavMeshExternalLink | 0;
        if (va.z == z1 && vb.z == z1)
            return kNavMeshExternalLink | 2;
        if (va.x == x0 && vb.x == x0)
            return kNavMeshExternalLink | 4;
        if (va.z == z0 && vb.z == z0)
            return kNavMeshExternalLink | 6;
        // An open edge within the tile, such as the rim of a hole, is a wall.
        return 0;
    }

    // Rounds outwards, so the stored box never gets smaller than the real one. With the tile
    // starting at 0, a cell from 1.33 to 2.67 scales to 5.33 and 10.67 and is stored as 5 to 11.
    static void Quantise(const TileHeader& h, const Vector3f& lo, const Vector3f& hi, TileBVNode& node)
    {
        for (int a = 0; a < 3; ++a)
        {
            node.bmin[a] = static_cast<uint16_t>(std::floor((lo[a] - h.bmin[a]) * h.bvQuantFactor));
            node.bmax[a] = static_cast<uint16_t>(std::ceil((hi[a] - h.bmin[a]) * h.bvQuantFactor));
        }
    }

    int m_X, m_Y;
    float m_TileSize;
    bool m_Tree = true;
    std::vector<Vector3f> m_Verts;
    std::vector<Poly> m_Polys;
};

// A tile of n x n unit-spaced square cells (cell size tileSize / n), cells
// listed in `holes` (as x + z * n) left out, at height y.
inline TileBlob MakeGridTile(int tileX, int tileY, float tileSize, int n, const std::set<int>& holes = {}, float y = 0.0f)
{
    TileBuilder builder(tileX, tileY, tileSize);
    const float cell = tileSize / n;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
        {
            // A skipped cell uses up no polygon index. With hole 4 in a 3 x 3 grid, cell 5 becomes
            // polygon 4, so x + z * n is the index only up to the first hole.
            if (holes.count(x + z * n))
                continue;
            const float wx = tileX * tileSize + x * cell;
            const float wz = tileY * tileSize + z * cell;
            builder.AddSquare(wx, wz, wx + cell, wz + cell, y);
        }
    return builder.Build();
}

// An off-mesh link over area `area` (flags 1 << area) with its area's cost.
inline OffMeshLinkParams LinkParams(const Vector3f& start, const Vector3f& end, uint8_t direction, uint8_t area = 0)
{
    OffMeshLinkParams p;
    p.start = start;
    p.end = end;
    p.radius = 0.25f;
    p.costModifier = -1.0f;
    p.linkDirection = direction;
    p.flags = 1u << (area & 31);
    p.area = area;
    p.linkType = 7;
    p.userId = 42;
    return p;
}

inline NavMeshParams DefaultParams(float tileSize = 4.0f)
{
    NavMeshParams p;
    p.tileSize = tileSize;
    p.walkableHeight = 2.0f;
    p.walkableRadius = 0.5f;
    p.walkableClimb = 0.5f;
    p.cellSize = 0.1f;
    return p;
}

// A mesh, a query object over it and the tile blocks it holds (not owned by the mesh).
class NavMeshFixture : public ::testing::Test
{
protected:
    void SetUp() override { MakeMesh(DefaultParams()); }

    // The query goes first because it was created on the mesh. The blocks are members and live
    // until after this, so the mesh never outlasts its tile memory.
    void TearDown() override
    {
        dtNavMeshQuery::Destroy(query);
        dtNavMesh::Destroy(mesh);
        query = nullptr;
        mesh = nullptr;
    }

    // May be called again within a test to change the parameters. References and blocks from the
    // earlier mesh are gone afterwards. A failed ASSERT leaves only this function, so such a test
    // goes on unless it checks for the failure.
    void MakeMesh(const NavMeshParams& params)
    {
        dtNavMeshQuery::Destroy(query);
        dtNavMesh::Destroy(mesh);
        // Only after the mesh is destroyed, since its tiles point into these blocks.
        blobs.clear();
        mesh = dtNavMesh::Create();
        ASSERT_NE(nullptr, mesh);
        ASSERT_EQ(kNavStatusSuccess, mesh->init(params));
        query = dtNavMeshQuery::Create(mesh, 2048);
        ASSERT_NE(nullptr, query);
    }

    // Adds a tile whose block the fixture keeps; returns its base reference (0 on failure).
    PolyRef Add(TileBlob blob, int surfaceID = 0, NavStatus* status = nullptr)
    {
        // When the vector grows, the blobs are moved, and a moved blob keeps its heap buffer, so
        // the addresses the mesh holds stay valid. Giving TileBlob a copy constructor or
        // destructor of its own would turn those moves into copies and leave the mesh with
        // dangling pointers. Refused blocks are kept too, so they also count in the index.
        blobs.push_back(std::move(blob));
        PolyRef base = 0;
        const NavStatus s = mesh->attachTile(blobs.back().data(), blobs.back().size(), 0, surfaceID, &base);
        if (status)
            *status = s;
        return NavStatusFailed(s) ? 0 : base;
    }

    // The polygon whose outline holds (x, z), or 0.
    PolyRef PolyAt(float x, float z, float y = 0.0f)
    {
        // The search box reaches only 0.01 sideways but 2 up and down, so y may be rough. On a
        // shared edge either neighbour can come back, so points well inside a cell are the better
        // choice.
        PolyRef ref = 0;
        Vector3f nearest;
        const NavStatus status =
            query->findNearestPoly(Vector3f(x, y, z), Vector3f(0.01f, 2.0f, 0.01f), filter, &ref, &nearest);
        EXPECT_FALSE(NavStatusFailed(status)) << std::hex << status;
        return ref;
    }

    std::vector<PolyRef> LinksOf(PolyRef ref)
    {
        std::vector<PolyRef> out;
        for (const PolyLink* link = mesh->firstLink(ref); link != nullptr; link = mesh->NextLink(link))
            out.push_back(link->ref);
        return out;
    }

    // The first link that leads to the given polygon, or null if there is none.
    const PolyLink* LinkTo(PolyRef from, PolyRef to)
    {
        for (const PolyLink* link = mesh->firstLink(from); link != nullptr; link = mesh->NextLink(link))
            if (link->ref == to)
                return link;
        return nullptr;
    }

    // Runs a whole search; the corridor.
    std::vector<PolyRef> FindPath(PolyRef start, PolyRef end, const Vector3f& startPos, const Vector3f& endPos,
                                  NavStatus* endStatus = nullptr, int maxPath = 256)
    {
        // At least one element, so that there is a real buffer even when maxPath is 0; the copy
        // below still gets maxPath itself.
        std::vector<PolyRef> path(maxPath > 0 ? maxPath : 1);
        NavStatus s = query->beginPathSearch(start, end, startPos, endPos, &filter);
        // Eight iterations at a time, so a longer search passes through several slices. If the
        // start fails at once, the loop is skipped.
        while (NavStatusInProgress(s))
            s = query->continuePathSearch(8, nullptr);
        int count = 0;
        s = query->endPathSearch(count);
        int copied = 0;
        const NavStatus copy = query->copySearchPath(path.data(), copied, maxPath);
        // A failure of the search takes precedence; otherwise the caller sees the status of
        // copying the path.
        if (endStatus)
            *endStatus = NavStatusFailed(s) ? s : copy;
        // Cut to what was really copied, so a search without a result returns an empty corridor.
        path.resize(copied);
        return path;
    }

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Used by both PolyAt and FindPath, so a test that changes it affects both.
    dtQueryFilter filter;
    std::vector<TileBlob> blobs;
};
}
