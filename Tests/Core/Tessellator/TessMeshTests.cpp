/*
 * Builds small half-edge meshes and checks that each edit changes the numbers of vertices, edges
 * and faces as expected, then checks boundary marking, triangulation and the joining of triangles
 * into convex faces. The helpers walk the mesh's circular lists and the edge ring around a face,
 * so they measure the result independently of the mesh's own CheckInvariants. The fixture creates
 * the mesh and destroys it after each test, when no allocated block may remain. Most tests start
 * from MakePolygon, which leaves the inside flag for the test to set before any step that depends
 * on it.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/Tessellator/TessMesh.h"
#include "Runtime/Core/Tessellator/TessGeometry.h"
#include "Tests/Core/Tessellator/TessTestSupport.h"

namespace tess_mesh_tests
{
namespace
{
int CountVertices(const TessMesh* m)
{
    int n = 0;
    // The list is circular through a sentinel stored in the mesh, so an empty list is a head that
    // points to itself.
    for (const TessVertex* v = m->vertexHead.next; v != &m->vertexHead; v = v->next) ++n;
    return n;
}
int CountFaces(const TessMesh* m)
{
    int n = 0;
    for (const TessFace* f = m->faceHead.next; f != &m->faceHead; f = f->next) ++n;
    return n;
}
int CountEdges(const TessMesh* m)
{
    int n = 0;
    // This list links one half-edge of each pair, so an edge and its twin count once.
    for (const TessHalfEdge* e = m->edgeHead.e.next; e != &m->edgeHead.e; e = e->next) ++n;
    return n;
}
int FaceSize(const TessFace* f)
{
    int n = 0;
    const TessHalfEdge* e = f->anEdge;
    // The test comes last because the walk starts on the edge that also ends it; a face bounded by
    // one closed loop has size 1.
    do { ++n; e = e->leftNext; } while (e != f->anEdge);
    return n;
}
double FaceArea(const TessFace* f)
{
    double a = 0.0;
    const TessHalfEdge* e = f->anEdge;
    do
    {
        // Shoelace sum, positive for counter-clockwise faces. For (0,0), (4,0), (4,3) the terms
        // are 0, 12 and 0, and half of that is 6.
        a += double(e->origin->s) * e->Destination()->t - double(e->Destination()->s) * e->origin->t;
        e = e->leftNext;
    }
    while (e != f->anEdge);
    return a * 0.5;
}
bool FaceIsConvex(const TessFace* f)
{
    const TessHalfEdge* e = f->anEdge;
    do
    {
        const TessVertex* a = e->origin;
        const TessVertex* b = e->Destination();
        const TessVertex* c = e->leftNext->Destination();
        const double cross = double(b->s - a->s) * (c->t - a->t) - double(b->t - a->t) * (c->s - a->s);
        // Only a right turn fails; collinear corners give a cross product of 0 and are accepted.
        if (cross < 0.0) return false;
        e = e->leftNext;
    }
    while (e != f->anEdge);
    return true;
}

struct MeshFixture : ::testing::Test
{
    CountingAllocator alloc;
    // Small pools make the mesh run out of free elements after few edits, which the failed
    // allocation test needs within its 100 attempts.
    TessellatorSettings settings = alloc.Settings(16);
    TessMesh* mesh = nullptr;

    void SetUp() override
    {
        mesh = CreateTessMesh(&settings);
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override
    {
        DestroyTessMesh(&settings, mesh);
        EXPECT_EQ(alloc.Live(), 0);
    }

    // A closed contour as the tessellator builds it; returns an edge whose left face is the contour's left side.
    TessHalfEdge* MakePolygon(const Contour& pts)
    {
        // The first point becomes a loop edge closed on a single vertex. Each later point splits
        // the current edge and steps to the new part, so the contour stays closed throughout. The
        // returned edge runs from the last point back to the first.
        TessHalfEdge* e = nullptr;
        for (const Point2& p : pts)
        {
            if (e == nullptr)
            {
                e = mesh->AddLoopEdge();
                EXPECT_TRUE(mesh->SpliceRings(e, e->twin));
            }
            else
            {
                EXPECT_NE(mesh->SplitEdgeAtVertex(e), nullptr);
                e = e->leftNext;
            }
            e->origin->s = e->origin->coords[0] = p.x;
            e->origin->t = e->origin->coords[1] = p.y;
            e->winding = 1;
            // The twin runs the other way, so it carries the opposite winding.
            e->twin->winding = -1;
        }
        return e;
    }
    int InsideFaces() const
    {
        int n = 0;
        // Adds up the flags, so it is a count only while each flag is 0 or 1.
        for (const TessFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next) n += f->inside;
        return n;
    }
};
}

TEST_F(MeshFixture, LoopEdgeSplicedWithTwinIsOneVertexOneEdgeTwoFaces)
{
    TessHalfEdge* e = mesh->AddLoopEdge();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(CountVertices(mesh), 2);
    EXPECT_EQ(CountFaces(mesh), 1);
    EXPECT_EQ(e->leftFace, e->RightFace());
    EXPECT_TRUE(mesh->CheckInvariants());

    // Joining the rings at both ends merges the two vertices, and the edge, now closed, cuts the
    // single face in two. Vertices - edges + faces stays 2: first 2 - 1 + 1, then 1 - 1 + 2.
    ASSERT_TRUE(mesh->SpliceRings(e, e->twin));
    EXPECT_EQ(CountVertices(mesh), 1);
    EXPECT_EQ(CountEdges(mesh), 1);
    EXPECT_EQ(CountFaces(mesh), 2);
    EXPECT_EQ(e->origin, e->Destination());
    EXPECT_NE(e->leftFace, e->RightFace());
    EXPECT_TRUE(mesh->CheckInvariants());

    // Splicing again undoes it; splicing an edge with itself does nothing.
    ASSERT_TRUE(mesh->SpliceRings(e, e->twin));
    EXPECT_EQ(CountVertices(mesh), 2);
    EXPECT_EQ(CountFaces(mesh), 1);
    ASSERT_TRUE(mesh->SpliceRings(e, e));
    EXPECT_EQ(CountVertices(mesh), 2);
    EXPECT_TRUE(mesh->CheckInvariants());
}

TEST_F(MeshFixture, SplitEdgeKeepsWindingsAndBuildsClosedContour)
{
    TessHalfEdge* e = MakePolygon({{0, 0}, {4, 0}, {4, 3}});
    EXPECT_EQ(CountVertices(mesh), 3);
    EXPECT_EQ(CountEdges(mesh), 3);
    EXPECT_EQ(CountFaces(mesh), 2);
    EXPECT_EQ(FaceSize(e->leftFace), 3);
    EXPECT_EQ(FaceSize(e->RightFace()), 3);
    EXPECT_DOUBLE_EQ(FaceArea(e->leftFace), 6.0);
    EXPECT_TRUE(mesh->CheckInvariants());

    // Two unrelated values show whether each side's winding is copied to the matching side of the
    // new edge; 1 and -1 would not reveal a value derived by negation.
    e->winding = 5;
    e->twin->winding = -7;
    TessHalfEdge* eNew = mesh->SplitEdgeAtVertex(e);
    ASSERT_NE(eNew, nullptr);
    EXPECT_EQ(e->Destination(), eNew->origin);
    EXPECT_EQ(eNew->winding, 5);
    EXPECT_EQ(eNew->twin->winding, -7);
    EXPECT_EQ(e->winding, 5);
    EXPECT_EQ(e->twin->winding, -7);
    EXPECT_EQ(eNew->leftFace, e->leftFace);
    EXPECT_EQ(eNew->RightFace(), e->RightFace());
    EXPECT_EQ(CountVertices(mesh), 4);
    EXPECT_EQ(FaceSize(e->leftFace), 4);
    EXPECT_TRUE(mesh->CheckInvariants());
}

TEST_F(MeshFixture, ConnectSplitsFaceAndDeleteMergesItBack)
{
    TessHalfEdge* e = MakePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    TessFace* inner = e->leftFace;
    inner->inside = 1;
    // e runs (0,1)->(0,0); connect its destination (0,0) to (1,1).
    TessHalfEdge* diag = mesh->ConnectVertices(e, e->leftNext->leftNext->leftNext);
    ASSERT_EQ(diag->origin->s, 0.0f);
    ASSERT_EQ(diag->Destination()->s, 1.0f);
    ASSERT_EQ(diag->Destination()->t, 1.0f);
    ASSERT_NE(diag, nullptr);
    EXPECT_EQ(CountFaces(mesh), 3);
    EXPECT_EQ(FaceSize(diag->leftFace), 3);
    EXPECT_EQ(FaceSize(diag->RightFace()), 3);
    EXPECT_TRUE(diag->leftFace->inside) << "the new face copies the split face's flag";
    EXPECT_TRUE(diag->RightFace()->inside);
    // The diagonal cuts the unit square into two triangles of 0.5 each.
    EXPECT_DOUBLE_EQ(FaceArea(diag->leftFace) + FaceArea(diag->RightFace()), 1.0);
    EXPECT_TRUE(mesh->CheckInvariants());

    // The diagonal has a different face on each side, so removing it merges them into the square
    // again.
    ASSERT_TRUE(mesh->DeleteEdge(diag));
    EXPECT_EQ(CountFaces(mesh), 2);
    EXPECT_EQ(CountEdges(mesh), 4);
    EXPECT_EQ(FaceSize(e->leftFace), 4);
    EXPECT_TRUE(mesh->CheckInvariants());
}

TEST_F(MeshFixture, ConnectAcrossTwoFacesMergesThemAndDeleteSplitsAgain)
{
    TessHalfEdge* a = MakePolygon({{0, 0}, {1, 0}, {1, 1}});
    TessHalfEdge* b = MakePolygon({{3, 0}, {4, 0}, {4, 1}});
    EXPECT_EQ(CountFaces(mesh), 4);
    // Join the outside face of the first triangle with the outside face of the second.
    TessHalfEdge* bridge = mesh->ConnectVertices(a->twin, b->twin);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(CountFaces(mesh), 3);
    EXPECT_EQ(bridge->leftFace, bridge->RightFace());
    EXPECT_TRUE(mesh->CheckInvariants());

    // With one face on both sides, deletion has the opposite effect: the boundary falls apart into
    // two and a face is added.
    ASSERT_TRUE(mesh->DeleteEdge(bridge));
    EXPECT_EQ(CountFaces(mesh), 4);
    EXPECT_EQ(CountVertices(mesh), 6);
    EXPECT_TRUE(mesh->CheckInvariants());
}

TEST_F(MeshFixture, DeletingEveryEdgeEmptiesTheMesh)
{
    MakePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Adds a dangling edge with one new vertex, so the deletions below also meet an edge that
    // separates no faces.
    TessHalfEdge* ext = mesh->ExtendEdge(mesh->edgeHead.e.next);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->leftFace, ext->RightFace());
    EXPECT_EQ(CountVertices(mesh), 5);
    EXPECT_TRUE(mesh->CheckInvariants());

    // Ends only if each call unlinks its edge. Vertices and faces must vanish along with the last
    // edge that uses them, or the counts below would not reach 0.
    while (mesh->edgeHead.e.next != &mesh->edgeHead.e)
    {
        ASSERT_TRUE(mesh->DeleteEdge(mesh->edgeHead.e.next));
        ASSERT_TRUE(mesh->CheckInvariants());
    }
    EXPECT_EQ(CountVertices(mesh), 0);
    EXPECT_EQ(CountFaces(mesh), 0);
}

TEST_F(MeshFixture, FailedAllocationLeavesMeshUnchanged)
{
    TessHalfEdge* e = MakePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Attempts are numbered from 0, so the current count is the number of the next one. Elements
    // still free in the pools can be used without calling the allocator.
    alloc.failAt = alloc.attempts;
    alloc.failFromThenOn = true;

    // Keep splitting faces until a pool needs a block it cannot get.
    bool sawFailure = false;
    for (int i = 0; i < 100 && !sawFailure; ++i)
    {
        const int faces = CountFaces(mesh), edges = CountEdges(mesh), verts = CountVertices(mesh);
        // Connects the two ends of e->leftNext, doubling that edge. The shape is degenerate, but
        // only the topology matters here.
        TessHalfEdge* d = mesh->ConnectVertices(e, e->leftNext->leftNext);
        if (d == nullptr)
        {
            sawFailure = true;
            EXPECT_EQ(CountFaces(mesh), faces);
            EXPECT_EQ(CountEdges(mesh), edges);
            EXPECT_EQ(CountVertices(mesh), verts);
        }
        ASSERT_TRUE(mesh->CheckInvariants());
    }
    ASSERT_TRUE(sawFailure);

    const int faces = CountFaces(mesh), edges = CountEdges(mesh), verts = CountVertices(mesh);
    // These start on exhausted pools; the counts taken just before show that neither call leaves a
    // partly built element in the lists.
    EXPECT_EQ(mesh->AddLoopEdge(), nullptr);
    EXPECT_EQ(mesh->SplitEdgeAtVertex(e), nullptr);
    EXPECT_EQ(CountFaces(mesh), faces);
    EXPECT_EQ(CountEdges(mesh), edges);
    EXPECT_EQ(CountVertices(mesh), verts);
    EXPECT_TRUE(mesh->CheckInvariants());
}

TEST_F(MeshFixture, MarkBoundaryEdgesSetsWindingsOrKeepsOnlyBoundary)
{
    TessHalfEdge* e = MakePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    e->leftFace->inside = 1;
    TessHalfEdge* diag = mesh->ConnectVertices(e, e->leftNext->leftNext->leftNext);
    ASSERT_NE(diag, nullptr);
    // A stale value that marking has to clear: both sides of the diagonal are inside, so it is no
    // boundary.
    diag->winding = 9;

    ASSERT_TRUE(mesh->MarkBoundaryEdges(3, false));
    EXPECT_EQ(diag->winding, 0);
    for (const TessHalfEdge* x = mesh->edgeHead.e.next; x != &mesh->edgeHead.e; x = x->next)
    {
        if (x == diag) continue;
        // The list may hold either half of an edge, so the expected sign follows from the face on
        // that half's left.
        EXPECT_EQ(x->winding, x->leftFace->inside ? 3 : -3);
    }
    // Keeping only boundary edges deletes the diagonal: five edges become four and the two inside
    // triangles become one face.
    ASSERT_TRUE(mesh->MarkBoundaryEdges(1, true));
    EXPECT_EQ(CountEdges(mesh), 4);
    EXPECT_EQ(InsideFaces(), 1);
    EXPECT_TRUE(mesh->CheckInvariants());
}

TEST_F(MeshFixture, MonotoneFaceBecomesCounterClockwiseTriangles)
{
    const std::vector<Contour> polygons = {
        {{0, 0}, {2, -1}, {4, 0}},
        {{0, 0}, {2, -1}, {5, 0}, {6, 2}, {3, 3}, {1, 2}},
        // Monotone in s, concave on both chains.
        {{0, 0}, {1, -2}, {2, -0.5f}, {3, -2}, {4, -0.5f}, {6, 0}, {5, 2}, {4, 0.5f}, {3, 2}, {2, 0.5f}, {1, 2}},
        // Collinear vertices on the lower chain.
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}},
    };
    for (const Contour& poly : polygons)
    {
        TessHalfEdge* e = MakePolygon(poly);
        TessFace* f = e->leftFace;
        f->inside = 1;
        // Taken before triangulation, after which the polygon is spread over several faces.
        const double area = FaceArea(f);
        ASSERT_GT(area, 0.0);
        ASSERT_TRUE(mesh->TriangulateInsideFaces());
        EXPECT_TRUE(mesh->CheckInvariants());

        double sum = 0.0;
        int triangles = 0;
        for (const TessFace* g = mesh->faceHead.next; g != &mesh->faceHead; g = g->next)
        {
            if (!g->inside) continue;
            EXPECT_EQ(FaceSize(g), 3);
            // Zero is allowed because collinear vertices can give a flat triangle.
            EXPECT_GE(FaceArea(g), 0.0) << "counter-clockwise";
            sum += FaceArea(g);
            ++triangles;
        }
        // Splitting a simple polygon of n corners without adding vertices gives n - 2 triangles: 9
        // for the 11-point shape, 4 for the one with collinear points.
        EXPECT_EQ(triangles, int(poly.size()) - 2);
        EXPECT_NEAR(sum, area, 1e-9);
        // Later polygons start from a fresh mesh.
        DestroyTessMesh(&settings, mesh);
        // Triangles left from an earlier polygon would be added to the next sum. The last pass
        // also leaves a valid mesh for TearDown to destroy.
        mesh = CreateTessMesh(&settings);
        ASSERT_NE(mesh, nullptr);
    }
}

TEST_F(MeshFixture, JoinConvexFacesRespectsSizeAndConvexity)
{
    // Concave, monotone: joins may never produce a concave face.
    const Contour poly = {{0, 0}, {2, -1}, {4, 0}, {6, -1}, {8, 0}, {8, 3}, {4, 1}, {0, 3}};
    TessHalfEdge* e = MakePolygon(poly);
    e->leftFace->inside = 1;
    const double area = FaceArea(e->leftFace);
    ASSERT_TRUE(mesh->TriangulateInsideFaces());
    // The corners (4,0) and (4,1) turn right, so at least one diagonal has to survive whatever the
    // size limit allows.
    ASSERT_TRUE(mesh->JoinConvexFaces(4));
    EXPECT_TRUE(mesh->CheckInvariants());
    double sum = 0.0;
    int faces = 0;
    for (const TessFace* g = mesh->faceHead.next; g != &mesh->faceHead; g = g->next)
    {
        if (!g->inside) continue;
        EXPECT_LE(FaceSize(g), 4);
        EXPECT_TRUE(FaceIsConvex(g));
        sum += FaceArea(g);
        ++faces;
    }
    // Eight corners give 8 - 2 = 6 triangles, so fewer faces prove that at least one join took
    // place.
    EXPECT_LT(faces, 6) << "some triangles were joined";
    EXPECT_NEAR(sum, area, 1e-9);
}

TEST_F(MeshFixture, ConvexPolygonJoinsBackIntoOneFace)
{
    const Contour octagon = {{2, 0}, {4, 0}, {6, 2}, {6, 4}, {4, 6}, {2, 6}, {0, 4}, {0, 2}};
    TessHalfEdge* e = MakePolygon(octagon);
    e->leftFace->inside = 1;
    ASSERT_TRUE(mesh->TriangulateInsideFaces());
    EXPECT_EQ(InsideFaces(), 6);
    // Two triangles sharing an edge join into 3 + 3 - 2 = 4 corners, which is over the limit.
    ASSERT_TRUE(mesh->JoinConvexFaces(3));
    EXPECT_EQ(InsideFaces(), 6) << "triangles cannot grow within size 3";
    // With 8 corners allowed, all five diagonals can go and the whole octagon is a single face
    // again.
    ASSERT_TRUE(mesh->JoinConvexFaces(8));
    EXPECT_EQ(InsideFaces(), 1);
    EXPECT_TRUE(mesh->CheckInvariants());
}
} // namespace tess_mesh_tests
