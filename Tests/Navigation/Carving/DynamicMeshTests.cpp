#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Tests/Common/CapturedConsole.h"

namespace dynamic_mesh_tests
{
const float kEps = 8.0f / 16384.0f;

// An axis-aligned box hull from (x0, z0) to (x1, z1), one unit up and down.
DynamicMesh::DetailHull BoxHull(float x0, float z0, float x1, float z1, std::vector<int> polys = {0})
{
    DynamicMesh::DetailHull hull;
    hull.planes.push_back(Plane(1, 0, 0, -x1));
    hull.planes.push_back(Plane(-1, 0, 0, x0));
    hull.planes.push_back(Plane(0, 0, 1, -z1));
    hull.planes.push_back(Plane(0, 0, -1, z0));
    hull.planes.push_back(Plane(0, 1, 0, -1));
    hull.planes.push_back(Plane(0, -1, 0, -1));
    for (int p : polys)
        hull.polys.push_back(p);
    return hull;
}

// A hull of the square turned 45 degrees around (cx, cz), its corners
// `half` away along x and z, one unit up and down.
DynamicMesh::DetailHull DiamondHull(float cx, float cz, float half, std::vector<int> polys = {0})
{
    DynamicMesh::DetailHull hull;
    const float s = 0.70710678f;
    for (const float nx : {-s, s})
        for (const float nz : {-s, s})
            hull.planes.push_back(Plane(nx, 0, nz, -(nx * cx + nz * cz) - s * half));
    hull.planes.push_back(Plane(0, 1, 0, -1));
    hull.planes.push_back(Plane(0, -1, 0, -1));
    for (int p : polys)
        hull.polys.push_back(p);
    return hull;
}

// A square polygon from (x0, z0) to (x1, z1), wound like the tile format's.
void AddSquare(DynamicMesh& mesh, float x0, float z0, float x1, float z1, int source)
{
    const uint16_t v[4] = {static_cast<uint16_t>(mesh.AddVertex(Vector3f(x0, 0, z0))),
                           static_cast<uint16_t>(mesh.AddVertex(Vector3f(x0, 0, z1))),
                           static_cast<uint16_t>(mesh.AddVertex(Vector3f(x1, 0, z1))),
                           static_cast<uint16_t>(mesh.AddVertex(Vector3f(x1, 0, z0)))};
    mesh.AddPolygon(v, 4, source);
}

float PolyArea(const DynamicMesh& mesh, int i)
{
    const DynamicMesh::Poly& p = mesh.GetPoly(i);
    float area2 = 0.0f;
    for (int k = 1; k + 1 < p.vertCount; ++k)
        area2 += CarveTurn(mesh.GetVertex(p.verts[0]), mesh.GetVertex(p.verts[k]), mesh.GetVertex(p.verts[k + 1]));
    return 0.5f * area2;
}

float TotalArea(const DynamicMesh& mesh)
{
    float area = 0.0f;
    for (int i = 0; i < mesh.PolyCount(); ++i)
        area += PolyArea(mesh, i);
    return area;
}

// Every piece convex with at most six corners, and none reaching into the box (x0, z0)-(x1, z1).
void ExpectConvexPiecesOutside(const DynamicMesh& mesh, float x0, float z0, float x1, float z1)
{
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& p = mesh.GetPoly(i);
        ASSERT_GE(p.vertCount, 3) << i;
        ASSERT_LE(p.vertCount, 6) << i;
        Vector3f centre = Vector3f::zero;
        for (int k = 0; k < p.vertCount; ++k)
        {
            const Vector3f& a = mesh.GetVertex(p.verts[k]);
            centre = centre + a / static_cast<float>(p.vertCount);
            EXPECT_GT(CarveTurn(a, mesh.GetVertex(p.verts[(k + 1) % p.vertCount]),
                                mesh.GetVertex(p.verts[(k + 2) % p.vertCount])),
                      0.0f)
                << i;
            EXPECT_FALSE(a.x > x0 + 1e-4f && a.x < x1 - 1e-4f && a.z > z0 + 1e-4f && a.z < z1 - 1e-4f) << i;
        }
        EXPECT_FALSE(centre.x > x0 && centre.x < x1 && centre.z > z0 && centre.z < z1) << i;
    }
}

TEST(VertexWeldHash, PointsWithinTheToleranceWeldAcrossCells)
{
    dynamic_array<Vector3f> verts(kMemAI);
    VertexWeldHash weld(0.01f, verts, 64);
    const int a = weld.FindOrAdd(Vector3f(0.0999f, 0, 0)); // just below a cell boundary (cells are 0.1 wide)
    EXPECT_EQ(a, weld.FindOrAdd(Vector3f(0.1005f, 0, 0)));
    EXPECT_EQ(a, weld.FindOrAdd(Vector3f(0.0999f, 0.005f, -0.005f)));
    EXPECT_NE(a, weld.FindOrAdd(Vector3f(0.12f, 0, 0)));
    const int b = weld.Add(Vector3f(0.0999f, 0, 0)); // no search
    EXPECT_NE(a, b);
    EXPECT_EQ(3u, verts.size());
    // Negative coordinates share the cells around zero.
    const int c = weld.FindOrAdd(Vector3f(-0.004f, 0, 0));
    EXPECT_EQ(c, weld.FindOrAdd(Vector3f(0.004f, 0, 0)));
}

TEST(DynamicMesh, ClippingKeepsThePartInsideAndCodesItsEdges)
{
    DynamicMesh mesh(kEps);
    std::vector<Vector3f> q = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0)};
    std::vector<uint8_t> codes = {0, 1, 2, 3};
    dynamic_array<Plane> planes(kMemAI);
    planes.push_back(Plane(1, 0, 0, -1)); // x <= 1
    mesh.ClipPolygonByHull(q, codes, planes);
    ASSERT_EQ(4u, q.size());
    int planeEdges = 0;
    for (size_t k = 0; k < q.size(); ++k)
    {
        EXPECT_LE(q[k].x, 1.0f);
        planeEdges += codes[k] == 0x80;
    }
    EXPECT_EQ(1, planeEdges);
    // Entirely outside: empty.
    planes.push_back(Plane(-1, 0, 0, 5)); // x >= 5
    mesh.ClipPolygonByHull(q, codes, planes);
    EXPECT_TRUE(q.empty());
}

TEST(DynamicMesh, MergingNeedsASharedEdgeAndAConvexResult)
{
    const Vector3f a(0, 0, 0), b(0, 0, 1), c(1, 0, 1), d(1, 0, 0), e(2, 0, 0.5f), f(0.5f, 0, 0.4f);
    std::vector<Vector3f> merged;
    EXPECT_TRUE(MergeConvexPolygons(merged, {a, b, c}, {a, c, d}));
    EXPECT_EQ(4u, merged.size());
    EXPECT_FALSE(MergeConvexPolygons(merged, {a, b, c}, {d, e, Vector3f(3, 0, 0)})); // no shared edge
    EXPECT_TRUE(MergeConvexPolygons(merged, {a, b, c}, {a, c, f}));                 // a kite
    EXPECT_FALSE(MergeConvexPolygons(merged, {a, b, c}, {a, c, Vector3f(2, 0, 1.5f)})); // reflex at c
    std::vector<Vector3f> hexagon = {a, Vector3f(-0.5f, 0, 0.5f), b, c, Vector3f(1.5f, 0, 0.5f), d};
    EXPECT_FALSE(MergeConvexPolygons(merged, hexagon, {a, d, Vector3f(0.5f, 0, -1)})); // seven corners
}

TEST(DynamicMesh, SquareHoleLeavesConvexPiecesAround)
{
    DynamicMesh mesh(kEps);
    AddSquare(mesh, 0, 0, 4, 4, 0);
    EXPECT_EQ(1, mesh.ClipPolys({BoxHull(1.5f, 1.5f, 2.5f, 2.5f)}));
    EXPECT_NEAR(15.0f, TotalArea(mesh), 1e-4f);
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        EXPECT_EQ(1, mesh.GetPoly(i).modified);
        EXPECT_EQ(0, mesh.PolySource(i));
    }
    ExpectConvexPiecesOutside(mesh, 1.5f, 1.5f, 2.5f, 2.5f);
    mesh.Finalize();
    EXPECT_NEAR(15.0f, TotalArea(mesh), 1e-4f);
    ExpectConvexPiecesOutside(mesh, 1.5f, 1.5f, 2.5f, 2.5f);
    // Pieces around the hole are linked both ways across every shared edge.
    int links = 0;
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& p = mesh.GetPoly(i);
        for (int k = 0; k < p.vertCount; ++k)
        {
            if (p.neis[k] == 0)
                continue;
            ++links;
            const DynamicMesh::Poly& other = mesh.GetPoly(p.neis[k] - 1);
            bool back = false;
            for (int m = 0; m < other.vertCount; ++m)
                back |= other.neis[m] == i + 1;
            EXPECT_TRUE(back) << i << "/" << k;
        }
    }
    EXPECT_GE(links, 2 * (mesh.PolyCount() - 1));
    // 4 outer corners, 4 hole corners; pieces welded onto them.
    EXPECT_LE(mesh.VertexCount(), 12);
}

TEST(DynamicMesh, HullsCoveringOrMissingPolygons)
{
    DynamicMesh mesh(kEps);
    AddSquare(mesh, 0, 0, 1, 1, 0);
    AddSquare(mesh, 1, 0, 2, 1, 1);
    AddSquare(mesh, 2, 0, 3, 1, 2);
    // Covers polygon 0 whole; touches polygon 1 along its edge x = 1 only; is not allowed to cut polygon 2.
    // The touched one comes back as a piece of its own shape (distances
    // within eps count as none: no sliver is cut off); the one it may not cut stays as it was.
    std::vector<DynamicMesh::DetailHull> hulls = {BoxHull(-0.5f, -0.5f, 1.0f, 1.5f, {0, 1})};
    EXPECT_EQ(1, mesh.ClipPolys(hulls));
    ASSERT_EQ(2, mesh.PolyCount());
    EXPECT_EQ(2, mesh.PolySource(0));
    EXPECT_EQ(0, mesh.GetPoly(0).modified);
    EXPECT_EQ(1, mesh.PolySource(1));
    EXPECT_EQ(1, mesh.GetPoly(1).modified);
    ASSERT_EQ(4, mesh.GetPoly(1).vertCount);
    EXPECT_NEAR(1.0f, PolyArea(mesh, 1), 1e-6f);
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f& v = mesh.GetVertex(mesh.GetPoly(1).verts[k]);
        EXPECT_TRUE((v.x == 1.0f || v.x == 2.0f) && (v.z == 0.0f || v.z == 1.0f)) << k;
    }
    // A hull over a polygon it may not cut changes nothing.
    EXPECT_EQ(0, mesh.ClipPolys({BoxHull(2.2f, 0.2f, 2.8f, 0.8f, {0, 1})}));
    EXPECT_EQ(2, mesh.PolyCount());
    // Everything covered: nothing left.
    EXPECT_EQ(1, mesh.ClipPolys({BoxHull(-1, -1, 4, 2, {1, 2})}));
    EXPECT_EQ(0, mesh.PolyCount());
}

// Two unit squares sharing the edge x = 1 and a hull inside the right one
// that meets the left one at one point of that edge, away from its
// corners. Both sides of the edge must end at the same vertices, so both
// keep their links across it: the touched square is split at that point as
// the cut one is.
TEST(DynamicMesh, APolygonTheHullOnlyTouchesStaysLinkedToItsCutNeighbour)
{
    struct Case
    {
        const char* what;
        DynamicMesh::DetailHull hull;
        float holeArea;
    } cases[] = {
        {"the hull's side over part of the edge", BoxHull(1.0f, 0.25f, 1.5f, 0.75f, {0, 1}), 0.25f},
        {"the hull's corner on the edge", DiamondHull(1.5f, 0.5f, 0.5f, {0, 1}), 0.5f},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(kEps);
        AddSquare(mesh, 0, 0, 1, 1, 0);
        AddSquare(mesh, 1, 0, 2, 1, 1);
        EXPECT_EQ(1, mesh.ClipPolys({c.hull})) << c.what;
        mesh.Finalize();
        EXPECT_NEAR(2.0f - c.holeArea, TotalArea(mesh), 1e-4f) << c.what;
        // Pieces' edges along x = 1 that the hull does not border: linked both ways.
        float linkedLength = 0.0f;
        for (int i = 0; i < mesh.PolyCount(); ++i)
        {
            const DynamicMesh::Poly& p = mesh.GetPoly(i);
            for (int k = 0; k < p.vertCount; ++k)
            {
                const Vector3f& a = mesh.GetVertex(p.verts[k]);
                const Vector3f& b = mesh.GetVertex(p.verts[(k + 1) % p.vertCount]);
                if (std::fabs(a.x - 1.0f) > 1e-4f || std::fabs(b.x - 1.0f) > 1e-4f || p.neis[k] == 0)
                    continue;
                const DynamicMesh::Poly& other = mesh.GetPoly(p.neis[k] - 1);
                bool back = false;
                for (int m = 0; m < other.vertCount; ++m)
                    back = back || other.neis[m] == i + 1;
                EXPECT_TRUE(back) << c.what << ": " << i << "/" << k;
                linkedLength += std::fabs(b.z - a.z);
            }
        }
        // The edge is 1 long; the box's side takes 0.5 of it, the diamond's corner none.
        EXPECT_NEAR(c.holeArea == 0.25f ? 2.0f * 0.5f : 2.0f * 1.0f, linkedLength, 1e-4f) << c.what << ", from either side";
    }
}

TEST(DynamicMesh, SecondHullCutsThePiecesOfTheFirst)
{
    DynamicMesh mesh(kEps);
    AddSquare(mesh, 0, 0, 4, 4, 0);
    // Two overlapping 1.5 x 1.5 holes sharing a 0.5 x 0.5 corner: 4.25 cut in all.
    EXPECT_EQ(1, mesh.ClipPolys({BoxHull(0.5f, 0.5f, 2.0f, 2.0f), BoxHull(1.5f, 1.5f, 3.0f, 3.0f)}));
    EXPECT_NEAR(16.0f - 4.25f, TotalArea(mesh), 1e-4f);
    ExpectConvexPiecesOutside(mesh, 0.5f, 0.5f, 2.0f, 2.0f);
    ExpectConvexPiecesOutside(mesh, 1.5f, 1.5f, 3.0f, 3.0f);
}

// A vertical prism over a regular polygon of `sides` edges around (cx, cz), allowed to cut polygon 0.
DynamicMesh::DetailHull PrismHull(int sides, float cx, float cz, float radius)
{
    DynamicMesh::DetailHull hull;
    for (int i = 0; i < sides; ++i)
    {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        hull.planes.push_back(Plane(std::cos(a), 0, std::sin(a), -(std::cos(a) * cx + std::sin(a) * cz + radius)));
    }
    hull.planes.push_back(Plane(0, 1, 0, -1));
    hull.planes.push_back(Plane(0, -1, 0, -1));
    hull.polys.push_back(0);
    return hull;
}

TEST(DynamicMesh, HullsBeyondTheEdgeCodesAreSkippedWithAWarning)
{
    struct Case
    {
        const char* what;
        int sides;
        const char* warning;
    } cases[] = {
        {"128 planes", 126, "more than 127"},
        {"clipped to 40 vertices", 40, "more than 32 vertices"},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(kEps);
        AddSquare(mesh, 0, 0, 4, 4, 0);
        const DynamicMesh::DetailHull hull = PrismHull(c.sides, 2.0f, 2.0f, 1.0f);
        CapturedConsole console;
        EXPECT_EQ(0, mesh.ClipPolys({hull})) << c.what;
        EXPECT_EQ(1, console.Count(c.warning)) << c.what << ": " << console.Text();
        ASSERT_EQ(1, mesh.PolyCount()) << c.what;
        EXPECT_EQ(0, mesh.GetPoly(0).modified) << c.what;
        EXPECT_NEAR(16.0f, TotalArea(mesh), 1e-4f) << c.what;
    }
    // A hull within both limits carves the same square.
    DynamicMesh mesh(kEps);
    AddSquare(mesh, 0, 0, 4, 4, 0);
    EXPECT_EQ(1, mesh.ClipPolys({PrismHull(24, 2.0f, 2.0f, 1.0f)}));
    EXPECT_LT(TotalArea(mesh), 16.0f - 3.0f);
}

TEST(DynamicMesh, FinalizeCollapsesSliversAndDropsUnusedVertices)
{
    DynamicMesh mesh(kEps);
    // Two unit squares sharing the edge x = 1, with vertices as a baked tile has them.
    const float corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 1}, {2, 0}};
    for (const auto& c : corners)
        mesh.AddVertex(Vector3f(c[0], 0, c[1]));
    const uint16_t left[4] = {0, 1, 2, 3}, right[4] = {3, 2, 4, 5};
    mesh.AddPolygon(left, 4, 0);
    mesh.AddPolygon(right, 4, 1);
    // A sliver along the top of the first square, far thinner than 0.01 x eps.
    const uint16_t b = static_cast<uint16_t>(mesh.AddVertex(Vector3f(0.5f, 0, 1.0000001f)));
    const uint16_t sliver[3] = {1, b, 2};
    mesh.AddPolygon(sliver, 3, 0);
    mesh.AddVertex(Vector3f(9, 9, 9)); // never used
    mesh.Finalize();
    EXPECT_EQ(2, mesh.PolyCount());
    EXPECT_EQ(6, mesh.VertexCount());
    // The two squares share their edge.
    int shared = 0;
    for (int k = 0; k < mesh.GetPoly(0).vertCount; ++k)
        shared += mesh.GetPoly(0).neis[k] == 2;
    EXPECT_EQ(1, shared);
}
}
