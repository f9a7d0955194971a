/*
 * Checks the steps that lead from a baked tile block to the heights of carved vertices: parsing
 * the block, building a mesh around a centre, querying triangles, clipping by planes and picking
 * heights. Strip makes a surface whose spans and heights can be worked out by hand, so tree
 * queries are compared with a plain scan and picked heights with x / 10. CollectTriangles receives
 * what a query finds, batch by batch. The tests share no state, and a tile view is read only after
 * Parse has returned true.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "Runtime/Navigation/Carving/DetailSurface.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace detail_surface_tests
{
using NavMeshTest::MakeGridTile;
using NavMeshTest::TileBlob;

// Collects the triangles a query passes.
class CollectTriangles : public QueryDetailBVTreeCallback
{
public:
    // May be called several times in one query, so it appends to found instead of replacing it and
    // counts the calls separately.
    void Process(const DetailMesh&, const DetailMesh::Poly&, const int* triangles, int count) override
    {
        ++batches;
        found.insert(found.end(), triangles, triangles + count);
    }
    std::vector<int> found;
    int batches = 0;
};

// One polygon whose detail surface is a strip of n triangles along x, rising with x (y = x / 10).
DetailMesh Strip(int n)
{
    DetailMesh mesh;
    // Column i holds vertices 2i (z = 0) and 2i + 1 (z = 1). The bound lets an odd n reach its
    // last column: n = 5 ends with triangle 4 on columns 2 and 3, and 5 / 2 + 1 = 3. An even n
    // gets one column that no triangle uses.
    for (int i = 0; i <= n / 2 + 1; ++i)
    {
        mesh.vertices.push_back(Vector3f(float(i), 0.1f * i, 0));
        mesh.vertices.push_back(Vector3f(float(i), 0.1f * i, 1));
    }
    for (int t = 0; t < n; ++t)
    {
        const int i = t / 2;
        // Two triangles fill the cell between columns i and i + 1. For t = 5, i is 2 and the
        // corners are a = 4, d = 7, c = 6.
        const uint16_t a = uint16_t(2 * i), b = uint16_t(2 * i + 1), c = uint16_t(2 * i + 2), d = uint16_t(2 * i + 3);
        const uint16_t tri[2][4] = {{a, b, d, 0}, {a, d, c, 0}};
        mesh.triangles.insert(mesh.triangles.end(), tri[t % 2], tri[t % 2] + 4);
    }
    DetailMesh::Poly poly = {0, int32_t(mesh.vertices.size()), 0, n, 0, 0};
    mesh.polys.push_back(poly);
    // Up to six triangles the mesh stays without a tree and bvCount stays 0, the case in which a
    // query reports every triangle.
    if (n > 6)
    {
        std::vector<DetailBVItem> items;
        for (int t = 0; t < n; ++t)
        {
            DetailBVItem item;
            // Starts the box at the first corner; the loop grows it by the other two.
            item.min = item.max = mesh.vertices[mesh.triangles[4 * t]];
            for (int k = 1; k < 3; ++k)
            {
                item.min = Min(item.min, mesh.vertices[mesh.triangles[4 * t + k]]);
                item.max = Max(item.max, mesh.vertices[mesh.triangles[4 * t + k]]);
            }
            // Ties the box to its triangle, so a hit can be reported as an index into the strip
            // whatever the order of the tree.
            item.k = t;
            items.push_back(item);
        }
        BuildDetailBVTree(mesh.nodes, items, 0, n);
        mesh.polys[0].bvCount = int32_t(mesh.nodes.size());
    }
    return mesh;
}

TEST(DetailSurface, TileViewRejectsDamagedBlocks)
{
    TileBlob good = MakeGridTile(0, 0, 4.0f, 2);
    CarveTileView view;
    ASSERT_TRUE(view.Parse(good.data(), good.size()));
    EXPECT_EQ(4, view.header->polyCount);
    EXPECT_FALSE(view.Parse(good.data(), good.size() - 4)); // truncated
    EXPECT_FALSE(view.Parse(good.data(), 10));
    EXPECT_FALSE(view.Parse(nullptr, 0));
    TileBlob magic = MakeGridTile(0, 0, 4.0f, 2);
    magic.header().magic ^= 1u;
    EXPECT_FALSE(view.Parse(magic.data(), magic.size()));
    TileBlob index = MakeGridTile(0, 0, 4.0f, 2);
    // The block keeps its full size and valid header here, so only a check of the index itself can
    // reject it.
    index.detailTris()[1] = 40; // a triangle corner beyond the polygon's vertices
    EXPECT_FALSE(view.Parse(index.data(), index.size()));
    TileBlob range = MakeGridTile(0, 0, 4.0f, 2);
    range.detailMeshes()[3].triBase = 1000;
    EXPECT_FALSE(view.Parse(range.data(), range.size()));
}

TEST(DetailSurface, MeshHoldsPolygonThenDetailVerticesRelativeToTheCentre)
{
    NavMeshTest::TileBuilder builder(0, 0, 4.0f);
    const int p = builder.AddSquare(0, 0, 2, 2, 1.0f);
    builder.AddDetailVerts(p, {Vector3f(1, 1.5f, 1)});
    builder.AddSquare(2, 0, 4, 2, 1.0f);
    const TileBlob blob = builder.Build();
    CarveTileView view;
    ASSERT_TRUE(view.Parse(blob.data(), blob.size()));
    DetailMesh mesh;
    // The centre is subtracted from each vertex: the detail vertex (1, 1.5, 1) becomes (-1, 0.5,
    // 0), and the corner (0, 1, 0) becomes (-2, 0, -1).
    mesh.Build(view, Vector3f(2, 1, 1));
    ASSERT_EQ(2u, mesh.polys.size());
    EXPECT_EQ(5, mesh.polys[0].vertCount);
    // Four corners plus one detail vertex put the second polygon's vertices at 5.
    EXPECT_EQ(5, mesh.polys[1].vertBase);
    EXPECT_EQ(Vector3f(-1, 0.5f, 0), mesh.vertices[4]);
    EXPECT_EQ(Vector3f(-2, 0, -1), mesh.vertices[0]);
    EXPECT_EQ(2, mesh.polys[1].triBase);
    EXPECT_EQ(0, mesh.polys[1].bvCount); // two triangles: no tree
}

TEST(DetailSurface, TreeQueriesFindWhatAScanFinds)
{
    for (int n : {4, 20, 70})
    {
        const DetailMesh mesh = Strip(n);
        EXPECT_EQ(n > 6, !mesh.nodes.empty()) << n;
        for (float x : {-1.0f, 0.5f, 3.2f, 9.9f})
        {
            CollectTriangles collected;
            // The query's y range is just 0 although the strip climbs, so height must not filter
            // the result. For x = 3.2 the range 3.2 to 3.8 meets only the cell from 3 to 4,
            // triangles 6 and 7.
            QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(x, 0, 0.2f), Vector3f(x + 0.6f, 0, 0.4f), collected);
            std::vector<int> expected;
            for (int t = 0; t < n; ++t)
            {
                float lo = 1e9f, hi = -1e9f;
                for (int k = 0; k < 3; ++k)
                {
                    lo = std::min(lo, mesh.vertices[mesh.triangles[4 * t + k]].x);
                    hi = std::max(hi, mesh.vertices[mesh.triangles[4 * t + k]].x);
                }
                // Without a tree the whole polygon is expected, even at x = -1. With one, boxes
                // that merely touch the range count as hits.
                if (n <= 6 || !(hi < x || x + 0.6f < lo))
                    expected.push_back(t);
            }
            // Tree order need not be index order, while the expected list is ascending.
            std::sort(collected.found.begin(), collected.found.end());
            EXPECT_EQ(expected, collected.found) << n << " at " << x;
        }
        // Batches of at most 32.
        CollectTriangles all;
        QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(-100, 0, -100), Vector3f(100, 0, 100), all);
        EXPECT_EQ(size_t(n), all.found.size());
        // Rounds up: 20 triangles take one batch, 70 take (70 + 31) / 32 = 3.
        EXPECT_EQ((n + 31) / 32, all.batches);
    }
}

TEST(DetailSurface, PlaneClippingReportsInsideOutsideOrCut)
{
    const std::vector<Vector3f> square = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    std::vector<Vector3f> out;
    EXPECT_EQ(-1, ClipPolygonByPlane(out, square, Plane(1, 0, 0, -1)));  // x <= 1: all inside, touching counts
    EXPECT_EQ(1, ClipPolygonByPlane(out, square, Plane(-1, 0, 0, 2)));  // x >= 2 side kept: nothing
    // A plane keeps the side where its distance is not positive, here x <= 0.5. Two corners stay
    // and two cut points join them.
    EXPECT_EQ(0, ClipPolygonByPlane(out, square, Plane(1, 0, 0, -0.5f)));
    ASSERT_EQ(4u, out.size());
    for (const Vector3f& v : out)
        EXPECT_LE(v.x, 0.5f);
    dynamic_array<Plane> planes(kMemAI);
    planes.push_back(Plane(1, 0, 0, -0.5f));
    planes.push_back(Plane(0, 0, 1, -0.5f));
    std::vector<Vector3f> polygon = square;
    ClipPolygonByPlanes(polygon, planes);
    // Both cuts together leave the quarter with x and z up to 0.5, still four corners.
    EXPECT_EQ(4u, polygon.size());
    planes.push_back(Plane(0, 0, -1, 3)); // z >= 3: nothing
    polygon = square;
    ClipPolygonByPlanes(polygon, planes);
    EXPECT_TRUE(polygon.empty());
}

TEST(DetailSurface, NewVerticesTakeTheHeightOfTheSurfaceOrItsNearestEdge)
{
    const DetailMesh detail = Strip(20); // x 0..10, y = x / 10, z 0..1
    DynamicMesh mesh(1e-4f);
    // A start height of 7 lies far above the strip, so a vertex that was not given a new height
    // shows up at once.
    const Vector3f inside(2.5f, 7.0f, 0.5f), beyond(10.05f, 7.0f, 0.5f), far(3.0f, 7.0f, 5.0f);
    const Vector3f points[3] = {inside, beyond, Vector3f(2.5f, 0, 0.9f)};
    mesh.AddPolygon(points, 3, 0); // a carved piece of polygon 0
    // The three points above took indices 0 to 2, so this vertex is number 3. The polygon also
    // reuses vertices 0 and 1, which still get new heights through the carved piece.
    const uint16_t baked[3] = {uint16_t(mesh.AddVertex(far)), 0, 1};
    mesh.AddPolygon(baked, 3, 0); // not modified: its own vertex keeps its height
    PickDetailPolyHeight(mesh, detail);
    EXPECT_NEAR(0.25f, mesh.GetVertex(0).y, 1e-5f);
    EXPECT_NEAR(1.0f, mesh.GetVertex(1).y, 1e-5f); // just past the end: the end edge's height
    EXPECT_EQ(7.0f, mesh.GetVertex(3).y);
}
}
