/*
 * Exercises path search from whole corridors down to the node pool and open heap underneath. A
 * search is begun, continued in slices while it reports progress, ended to learn the corridor's
 * length and then copied out; FindPath wraps these steps using the fixture's current query and
 * filter. Several tests therefore swap those members for a while and put them back. The early
 * tests check corridors worked out by hand. The later ones compare results with plain reference
 * code, with newly made queries or with recorded digests, often to the bit, so that a faster
 * search cannot change its answers unnoticed.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

#include "Tests/Navigation/NavMeshTestSupport.h"

namespace nav_mesh_path_search_tests
{
using namespace NavMeshTest;

// A 4 x 4 grid of unit cells with a wall of holes at x = 1, z = 0-2.
const std::set<int> kWallHoles = {1 + 0 * 4, 1 + 1 * 4, 1 + 2 * 4};
// The whole column x = 1 left out: two islands.
const std::set<int> kSplitHoles = {1, 5, 9, 13};

class NavMeshPathSearchTest : public NavMeshFixture
{
};

TEST_F(NavMeshPathSearchTest, PathGoesAroundTheHole)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const PolyRef end = PolyAt(2.5f, 0.5f);
    ASSERT_NE(0u, start);
    ASSERT_NE(0u, end);
    NavStatus status = 0;
    const std::vector<PolyRef> path = FindPath(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &status);
    EXPECT_EQ(kNavStatusSuccess, status);
    // Cells link across shared edges, not corners. The corridor climbs the four cells of column 0,
    // crosses column 1 at z = 3, the one cell left there, and descends four cells of column 2: 4 +
    // 1 + 4 = 9.
    ASSERT_EQ(9u, path.size());
    EXPECT_EQ(start, path.front());
    EXPECT_EQ(end, path.back());
    EXPECT_EQ(PolyAt(0.5f, 3.5f), path[3]);
    EXPECT_EQ(PolyAt(1.5f, 3.5f), path[4]);
}

TEST_F(NavMeshPathSearchTest, SearchIsSlicedByIterations)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const PolyRef end = PolyAt(2.5f, 0.5f);
    ASSERT_EQ(kNavStatusInProgress, query->beginPathSearch(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter));
    int done = 0;
    // Two iterations cannot finish a corridor of nine polygons, so the search stays in progress
    // and reports that it used both.
    EXPECT_EQ(kNavStatusInProgress, query->continuePathSearch(2, &done));
    EXPECT_EQ(2, done);
    NavStatus status;
    // Single steps take the search to its end. The corridor must have the same nine polygons as in
    // the unsliced test, however the iterations were divided.
    do
        status = query->continuePathSearch(1, &done);
    while (NavStatusInProgress(status));
    EXPECT_EQ(kNavStatusSuccess, status);
    int count = 0;
    EXPECT_EQ(kNavStatusSuccess, query->endPathSearch(count));
    EXPECT_EQ(9, count);
}

TEST_F(NavMeshPathSearchTest, StartEqualToEndGivesOnePolygon)
{
    Add(MakeGridTile(0, 0, 4.0f, 2));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    // Start and end in one polygon finish the search within begin, so it answers success rather
    // than in progress and can be ended without a continue call.
    EXPECT_EQ(kNavStatusSuccess, query->beginPathSearch(start, start, Vector3f(0.5f, 0, 0.5f), Vector3f(1, 0, 1), &filter));
    int count = 0;
    EXPECT_EQ(kNavStatusSuccess, query->endPathSearch(count));
    EXPECT_EQ(1, count);
    PolyRef path[4] = {};
    EXPECT_EQ(kNavStatusSuccess, query->copySearchPath(path, count, 4));
    EXPECT_EQ(1, count);
    EXPECT_EQ(start, path[0]);
}

TEST_F(NavMeshPathSearchTest, UnreachableEndGivesPartialCorridorToClosestPolygon)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kSplitHoles));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    // Index 1, 5, 9 and 13 are the cells of column 1, so column 0 has no way out. The end lies at
    // z = 3.5 and the nearest reachable cell is the top of column 0, which gives a corridor of
    // four cells.
    const PolyRef end = PolyAt(2.5f, 3.5f);
    NavStatus status = 0;
    const std::vector<PolyRef> path = FindPath(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 3.5f), &status);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusPartialResult, status);
    ASSERT_EQ(4u, path.size());
    EXPECT_EQ(PolyAt(0.5f, 3.5f), path.back());
}

TEST_F(NavMeshPathSearchTest, CorridorOfExactlyTheBufferSizeReportsBufferTooSmall)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const PolyRef end = PolyAt(2.5f, 0.5f);
    NavStatus status = 0;
    std::vector<PolyRef> path = FindPath(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &status, 9);
    EXPECT_EQ(9u, path.size());
    // A corridor that fills the buffer exactly counts as too small, even though all nine polygons
    // were written. A caller needs one slot more than the corridor's length to get a plain
    // success.
    EXPECT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall, status);
    path = FindPath(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &status, 4);
    // With four slots the front of the corridor is kept, so it still begins at the start polygon
    // and can be followed as far as it goes.
    EXPECT_EQ(4u, path.size());
    EXPECT_EQ(start, path[0]);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall, status);
}

TEST_F(NavMeshPathSearchTest, RemovingATileBetweenSlicesFailsTheSearch)
{
    Add(MakeGridTile(0, 0, 4.0f, 4));
    const PolyRef far = Add(MakeGridTile(1, 0, 4.0f, 4));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const PolyRef end = PolyAt(7.5f, 3.5f);
    ASSERT_NE(0u, end);
    ASSERT_EQ(kNavStatusInProgress, query->beginPathSearch(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(7.5f, 0, 3.5f), &filter));
    EXPECT_EQ(kNavStatusInProgress, query->continuePathSearch(1, nullptr));
    // The tile taken away holds the end polygon. The search keeps references between slices, so it
    // has to check them again and give up instead of reading a polygon that is gone.
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(far, nullptr, nullptr));
    EXPECT_EQ(kNavStatusFailure, query->continuePathSearch(10, nullptr));
    // Five is a value the corridor cannot have here; the failed call must overwrite it with 0, so
    // that a caller does not copy a path that does not exist.
    int count = 5;
    EXPECT_EQ(kNavStatusFailure, query->endPathSearch(count));
    EXPECT_EQ(0, count);
}

TEST_F(NavMeshPathSearchTest, BeginRefusesStaleReferencesAndFilteredStart)
{
    const PolyRef base = Add(MakeGridTile(0, 0, 4.0f, 2));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam,
              query->beginPathSearch(0, base, Vector3f::zero, Vector3f::zero, &filter));
    // The tile has four polygons, with indices 0 to 3, so index 9 names none of them. A reference
    // that resolves to nothing is reported as an invalid parameter, like the null reference.
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam,
              query->beginPathSearch(base | 9, base, Vector3f::zero, Vector3f::zero, &filter));
    dtQueryFilter none;
    // An empty area mask rejects the start polygon itself. That is a plain failure without the
    // invalid parameter detail, since the references are good.
    none.areaMask = 0;
    EXPECT_EQ(kNavStatusFailure, query->beginPathSearch(base, base | 1, Vector3f::zero, Vector3f::zero, &none));
    int count = 0;
    EXPECT_EQ(kNavStatusFailure, query->endPathSearch(count));
}

TEST_F(NavMeshPathSearchTest, OutOfNodesIsReportedAndTheSearchGoesOn)
{
    // Four nodes cannot hold a search across sixteen cells. The query is made before the tile is
    // added and still sees it, because it works on the mesh it was given.
    dtNavMeshQuery* small = dtNavMeshQuery::Create(mesh, 4);
    ASSERT_NE(nullptr, small);
    Add(MakeGridTile(0, 0, 4.0f, 4));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const PolyRef end = PolyAt(3.5f, 3.5f);
    NavStatus status = small->beginPathSearch(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f), &filter);
    while (NavStatusInProgress(status))
        status = small->continuePathSearch(4, nullptr);
    // Running out of nodes is a detail of a success, not a failure: the search ends with the best
    // corridor it could reach, and that corridor is marked as partial.
    EXPECT_TRUE(NavStatusSucceeded(status));
    EXPECT_TRUE(NavStatusHasDetail(status, kNavStatusOutOfNodes));
    int count = 0;
    status = small->endPathSearch(count);
    EXPECT_TRUE(NavStatusHasDetail(status, kNavStatusPartialResult));
    dtNavMeshQuery::Destroy(small);
}

TEST_F(NavMeshPathSearchTest, PortalPointsFollowPartialBorderLinks)
{
    const PolyRef left = Add(MakeGridTile(0, 0, 4.0f, 1));
    TileBuilder builder(1, 0, 4.0f);
    builder.AddSquare(4, 0, 8, 2);
    builder.AddSquare(4, 2, 8, 4);
    const PolyRef right = Add(builder.Build());
    Vector3f l, r;
    // The portal runs along the left polygon's edge, from z = 4 to z = 0, narrowed to the stretch
    // of the link.
    ASSERT_EQ(kNavStatusSuccess, query->portalPoints(left, right | 0, l, r));
    EXPECT_NEAR(4.0f, l.x, 1e-5f);
    // The stretch begins at 127/255 of the edge, so the point lies at 4 - 4 * 127 / 255, about
    // 2.008 and not exactly 2. From the other side the link covers the whole edge and the corners
    // come out exact.
    EXPECT_NEAR(4.0f - 4.0f * 127.0f / 255.0f, l.z, 1e-4f);
    EXPECT_NEAR(0.0f, r.z, 1e-5f);
    ASSERT_EQ(kNavStatusSuccess, query->portalPoints(right | 0, left, l, r));
    EXPECT_EQ(Vector3f(4, 0, 0), l);
    EXPECT_EQ(Vector3f(4, 0, 2), r);
    // A polygon has no link to itself, so no portal can be given.
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, query->portalPoints(left, left, l, r));
}

TEST_F(NavMeshPathSearchTest, PolyHeightUsesTheDetailSurfaceAndItsNearestEdgeOutside)
{
    TileBuilder builder(0, 0, 4.0f);
    // The quad rises from height 0 at x = 0 to 1 at x = 1, so on it the height equals x.
    const int a = builder.AddVertex(0, 0, 0), b = builder.AddVertex(0, 0, 1);
    const int c = builder.AddVertex(1, 1, 1), d = builder.AddVertex(1, 1, 0);
    builder.AddPoly({a, b, c, d});
    const PolyRef sloped = Add(builder.Build());
    float h = 0;
    ASSERT_EQ(kNavStatusSuccess, query->polyHeight(sloped, Vector3f(0.25f, 9, 0.5f), h));
    EXPECT_NEAR(0.25f, h, 1e-5f);
    // At x = 1.5 the point is outside, and the height is taken from the nearest edge, at x = 1.
    // The call succeeds, so success does not tell that the point was on the polygon.
    ASSERT_EQ(kNavStatusSuccess, query->polyHeight(sloped, Vector3f(1.5f, 9, 0.5f), h));
    EXPECT_NEAR(1.0f, h, 1e-5f);
    Vector3f closest;
    ASSERT_EQ(kNavStatusSuccess, query->nearestPointOnPoly(sloped, Vector3f(2, 5, 0.5f), closest));
    EXPECT_NEAR(1.0f, closest.x, 1e-5f);
    EXPECT_NEAR(1.0f, closest.y, 1e-5f);
    // A point inside the outline comes back unchanged, its height of 5 included.
    // nearestPointOnPoly above does set the height from the surface.
    ASSERT_EQ(kNavStatusSuccess, query->nearestPointOnPolyEdge(sloped, Vector3f(0.5f, 5, 0.5f), closest));
    EXPECT_EQ(Vector3f(0.5f, 5, 0.5f), closest);

    TileBlob flat = MakeGridTile(1, 0, 4.0f, 1);
    // Without detail triangles there is no surface to read. The call still succeeds and answers
    // FLT_MAX, so a caller has to check the height as well as the status.
    flat.detailMeshes()[0].triCount = 0;
    const PolyRef bare = Add(flat);
    ASSERT_EQ(kNavStatusSuccess, query->polyHeight(bare, Vector3f(5, 0, 1), h));
    EXPECT_EQ(FLT_MAX, h);
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, query->polyHeight(bare + 3, Vector3f::zero, h));
}

TEST_F(NavMeshPathSearchTest, OffMeshLinkCostModifierOverridesItsAreaCost)
{
    const PolyRef t0 = Add(MakeGridTile(0, 0, 4.0f, 1));
    Add(MakeGridTile(1, 0, 4.0f, 1));
    const PolyRef t2 = Add(MakeGridTile(2, 0, 4.0f, 1));
    const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 2), Vector3f(11, 0, 2), 1, 1));
    ASSERT_NE(0u, link);
    // The link is in area 1 and ten units long; a cost of 100 for that area makes walking over the
    // middle tile far cheaper.
    filter.areaCost[1] = 100.0f;
    std::vector<PolyRef> path = FindPath(t0, t2, Vector3f(0.5f, 0, 2), Vector3f(11.5f, 0, 2));
    EXPECT_EQ(path.end(), std::find(path.begin(), path.end(), link));
    // A cost of 0 set on the link itself replaces the cost of its area. The corridor then has
    // three entries, start tile, link and end tile, and skips the middle tile.
    ASSERT_EQ(kNavStatusSuccess, mesh->setOffMeshLinkCost(link, 0.0f));
    path = FindPath(t0, t2, Vector3f(0.5f, 0, 2), Vector3f(11.5f, 0, 2));
    ASSERT_EQ(3u, path.size());
    EXPECT_EQ(link, path[1]);
    Vector3f l, r;
    ASSERT_EQ(kNavStatusSuccess, query->portalPoints(t0, link, l, r));
    // An off-mesh link is entered at a point, not across an edge, so the left and right ends of
    // the portal coincide.
    EXPECT_EQ(Vector3f(1, 0, 2), l);
    EXPECT_EQ(l, r);
    // A deactivated link is no longer taken.
    ASSERT_EQ(kNavStatusSuccess, mesh->setOffMeshLinkFlags(link, 0));
    path = FindPath(t0, t2, Vector3f(0.5f, 0, 2), Vector3f(11.5f, 0, 2));
    EXPECT_EQ(path.end(), std::find(path.begin(), path.end(), link));
}

TEST_F(NavMeshPathSearchTest, PartialEndContinuesFromTheFurthestKnownPolygon)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const PolyRef end = PolyAt(2.5f, 0.5f);
    ASSERT_EQ(kNavStatusInProgress, query->beginPathSearch(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter));
    EXPECT_EQ(kNavStatusInProgress, query->continuePathSearch(3, nullptr));
    // After three iterations the search knows the start and the cell above it, but has not come
    // near (3.5, 3.5). The earlier path is looked through for the last polygon the search did
    // reach, which is the second, so the result has two polygons.
    const PolyRef existing[] = {start, PolyAt(0.5f, 1.5f), PolyAt(3.5f, 3.5f)};
    int count = 0;
    EXPECT_EQ(kNavStatusSuccess, query->endPathSearchPartial(existing, 3, count));
    EXPECT_EQ(2, count);
    PolyRef path[8];
    ASSERT_EQ(kNavStatusSuccess, query->copySearchPath(path, count, 8));
    EXPECT_EQ(start, path[0]);
    EXPECT_EQ(existing[1], path[1]);
    // With no earlier path to look through, and the search already ended by the call above, the
    // answer is a failure.
    EXPECT_EQ(kNavStatusFailure, query->endPathSearchPartial(existing, 0, count));
}

// The outline point as the edge distances give it: the first nearest edge's point, or p inside.
Vector3f OutlinePointFromEdgeDistances(const std::vector<Vector3f>& verts, const Vector3f& p)
{
    // Both arrays have eight entries, one for each edge, so a shape passed in may have at most
    // eight corners.
    const int n = static_cast<int>(verts.size());
    float ed[8], et[8];
    if (pointToPolyEdgesDistSqr(p, verts.data(), n, ed, et))
        return p;
    int best = 0;
    // The strict comparison keeps the first of several equally near edges. At a corner two edges
    // tie, and their points can differ in the last bit, so the choice matters to the callers,
    // which compare exactly.
    for (int j = 1; j < n; ++j)
        if (ed[j] < ed[best])
            best = j;
    const Vector3f& a = verts[best];
    const Vector3f& b = verts[(best + 1) % n];
    // The point is computed from the parameter even when that is 1; answering b directly would
    // sometimes differ by a rounding step.
    return a + (b - a) * et[best];
}

// One tile of 4 units holding each shape as a polygon, in order.
TileBlob ShapesTile(const std::vector<std::vector<Vector3f>>& shapes)
{
    TileBuilder builder(0, 0, 4.0f);
    for (const std::vector<Vector3f>& shape : shapes)
    {
        // Polygons are added in the order of the shapes, so a shape's index is also its polygon
        // index in the tile, and the callers form references from it.
        std::vector<int> corners;
        for (const Vector3f& v : shape)
            corners.push_back(builder.AddVertex(v.x, v.y, v.z));
        builder.AddPoly(corners);
    }
    return builder.Build();
}

TEST_F(NavMeshPathSearchTest, NearestOutlinePointIsTheFirstNearestEdgesPoint)
{
    // A square, a sloped hexagon and a pentagon with a repeated corner (a zero-length edge).
    const std::vector<std::vector<Vector3f>> shapes = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)},
        {Vector3f(1.5f, 0, 0.5f), Vector3f(1.25f, 0.1f, 1.25f), Vector3f(1.75f, 0.3f, 1.5f), Vector3f(2.5f, 0.5f, 1.25f),
         Vector3f(2.75f, 0.4f, 0.75f), Vector3f(2.25f, 0.2f, 0.25f)},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 3), Vector3f(1, 0, 3), Vector3f(1, 0, 3), Vector3f(1.5f, 0, 2.25f)},
    };
    const PolyRef base = Add(ShapesTile(shapes));
    ASSERT_NE(0u, base);
    int probes = 0;
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        const PolyRef ref = base | static_cast<PolyRef>(s);
        // Corners and edge midpoints (ties between two edges), points inside and around, on a grid of quarters.
        std::vector<Vector3f> points;
        for (size_t k = 0; k < shapes[s].size(); ++k)
        {
            // The corner is raised by one unit, so that a search measuring distance in space
            // instead of on the plane would show.
            points.push_back(shapes[s][k] + Vector3f(0, 1, 0));
            points.push_back((shapes[s][k] + shapes[s][(k + 1) % shapes[s].size()]) * 0.5f);
        }
        // The grid reaches from -0.5 to 3.25 in x and from -0.5 to 4.25 in z, so it surrounds the
        // shapes with probes both inside and outside each one.
        for (int x = -2; x <= 13; ++x)
            for (int z = -2; z <= 17; ++z)
                points.push_back(Vector3f(x * 0.25f, 2.0f, z * 0.25f));
        for (const Vector3f& p : points)
        {
            Vector3f closest;
            ASSERT_EQ(kNavStatusSuccess, query->nearestPointOnPolyEdge(ref, p, closest));
            const Vector3f expected = OutlinePointFromEdgeDistances(shapes[s], p);
            // The comparison is exact, without tolerance: the search's heuristic starts from this
            // point, and a last-bit difference could change the order in which nodes are taken.
            EXPECT_EQ(expected.x, closest.x) << "shape " << s << " at " << p.x << ", " << p.z;
            EXPECT_EQ(expected.y, closest.y) << "shape " << s << " at " << p.x << ", " << p.z;
            EXPECT_EQ(expected.z, closest.z) << "shape " << s << " at " << p.x << ", " << p.z;
            ++probes;
        }
    }
    // Sixteen by twenty grid points for three shapes make 960, and the corners and midpoints add
    // 30. The check guards against loops that quietly probe nothing.
    EXPECT_GT(probes, 900);
}

// Corners whose coordinates do not survive a + (b - a): a parameter clamped to 1 gives a point a
// rounding step off corner b, so a shortcut that answers b itself, or that skips an edge which
// ties at a shared corner, moves the heuristic. Probes a few steps around every corner, on the
// edges' extensions past it (either edge's parameter clamps there) and on the corners' bisectors.
TEST_F(NavMeshPathSearchTest, OutlinePointAroundCornersIsTheFullPassesToTheBit)
{
    const std::vector<std::vector<Vector3f>> shapes = {
        {Vector3f(1.1f, 0.1f, 0.3f), Vector3f(1.3f, 0.3f, 3.7f), Vector3f(3.7f, 0.7f, 3.3f), Vector3f(3.3f, 0.2f, 1.1f)},
        {Vector3f(0.1f, 0.05f, 0.7f), Vector3f(0.3f, 0.15f, 3.9f), Vector3f(2.9f, 0.01f, 3.95f),
         Vector3f(3.95f, 0.03f, 1.7f), Vector3f(2.7f, 0.3f, 0.05f)},
    };
    const PolyRef base = Add(ShapesTile(shapes));
    ASSERT_NE(0u, base);
    // Counts probes whose expected answer is nearly, but not bit for bit, a corner; without such
    // probes the test would prove little.
    int offCorner = 0;
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        const std::vector<Vector3f>& shape = shapes[s];
        const size_t n = shape.size();
        std::vector<Vector3f> points;
        for (size_t k = 0; k < n; ++k)
        {
            const Vector3f& prev = shape[(k + n - 1) % n];
            const Vector3f& v = shape[k];
            const Vector3f& next = shape[(k + 1) % n];
            // Moves up to two representable floats each way in x and z, 25 probes for each corner.
            // These are the smallest steps at which the nearest edge or the clamping can flip.
            for (int sx = -2; sx <= 2; ++sx)
                for (int sz = -2; sz <= 2; ++sz)
                {
                    Vector3f p = v;
                    for (int i = 0; i < std::abs(sx); ++i)
                        p.x = std::nextafter(p.x, sx > 0 ? FLT_MAX : -FLT_MAX);
                    for (int i = 0; i < std::abs(sz); ++i)
                        p.z = std::nextafter(p.z, sz > 0 ? FLT_MAX : -FLT_MAX);
                    points.push_back(p);
                }
            for (float step : {0.000001f, 0.001f, 0.5f})
            {
                // The first probe continues the edge arriving at the corner, the second continues
                // the leaving edge backwards, and the third adds both and so points outwards
                // between them. The steps run from barely off the corner to half an edge length.
                points.push_back(v + (v - prev) * step);
                points.push_back(v + (v - next) * step);
                points.push_back(v + ((v - prev) + (v - next)) * step);
            }
        }
        const PolyRef ref = base | static_cast<PolyRef>(s);
        for (const Vector3f& p : points)
        {
            Vector3f closest;
            ASSERT_EQ(kNavStatusSuccess, query->nearestPointOnPolyEdge(ref, p, closest));
            const Vector3f expected = OutlinePointFromEdgeDistances(shape, p);
            // Comparing the bytes also tells 0 from -0, which an ordinary float comparison would
            // treat as equal.
            EXPECT_EQ(0, memcmp(&expected, &closest, sizeof(Vector3f)))
                << "shape " << s << " at " << p.x << ", " << p.z << ": " << closest.x << ", " << closest.y << ", "
                << closest.z << " against " << expected.x << ", " << expected.y << ", " << expected.z;
            for (const Vector3f& v : shape)
                offCorner += memcmp(&v, &expected, sizeof(Vector3f)) != 0 && SqrMagnitude(v - expected) < 1e-10f;
        }
    }
    // The fixture holds points whose outline point is a rounding step off a corner.
    EXPECT_GT(offCorner, 0);
}

// Half cells with holes and a wall across column 5: ends beyond it give partial corridors,
// which the outlines' heuristic decides.
TileBlob WalledHalfCellTile(int tileX)
{
    // A hole's number is x + z * 8, so 9 is the cell at x = 1, z = 1. The loop adds the whole of
    // column 5, x 2.5 to 3, which cuts columns 6 and 7 off from the rest of the tile.
    std::set<int> holes = {9, 10, 11, 19, 27, 35, 36, 44, 52, 46, 58, 8, 40};
    for (int z = 0; z < 8; ++z)
        holes.insert(5 + z * 8);
    return MakeGridTile(tileX, 0, 4.0f, 8, holes);
}

class NavMeshReplacedTileTest : public NavMeshFixture
{
public:
    // Searches between every ordered pair of the points, a point with itself included, and keeps
    // status and corridor in that order, so that results from two meshes can be compared entry by
    // entry.
    std::vector<std::pair<NavStatus, std::vector<uint64_t>>> Corridors(const std::vector<Vector3f>& points)
    {
        std::vector<std::pair<NavStatus, std::vector<uint64_t>>> out;
        for (const Vector3f& a : points)
            for (const Vector3f& b : points)
            {
                const PolyRef start = PolyAt(a.x, a.z);
                const PolyRef end = PolyAt(b.x, b.z);
                EXPECT_NE(0u, start);
                EXPECT_NE(0u, end);
                NavStatus status = 0;
                std::vector<uint64_t> corridor;
                for (PolyRef ref : FindPath(start, end, a, b, &status))
                {
                    // References carry the history of their slot and differ between a replaced
                    // tile and a new one. The corridor is therefore kept as tile x plus 1 in the
                    // upper half and polygon index in the lower: polygon 3 of tile 1 becomes (2 <<
                    // 32) | 3. Off-mesh links get one fixed value, whose upper half is 0 and so
                    // matches no tile here.
                    const dtMeshTile* tile = IsOffMeshLinkRef(ref) ? nullptr : mesh->tileByRef(ref);
                    corridor.push_back(tile ? (static_cast<uint64_t>(tile->header->x + 1) << 32) | PolyRefPolyIndex(ref)
                                            : 0xFFFFFFFFull);
                }
                out.emplace_back(status, corridor);
            }
        return out;
    }
};

// A tile replaced in its slot (its interior links and their portals made again) and a neighbour replaced
// (the border links, partly covering edges, made again from the other side), with an off-mesh link
// over the border: searched as in a mesh that only ever held the final tiles.
TEST_F(NavMeshReplacedTileTest, SearchesAsAFreshMeshOfTheFinalTiles)
{
    struct Case
    {
        const char* name;
        bool neighbour;
        bool offMeshLink;
    };
    const Case cases[] = {{"one tile", false, false}, {"with a neighbour", true, false}, {"and an off-mesh link", true, true}};
    for (const Case& c : cases)
    {
        // Each case starts from an empty mesh. The scenario is played through first with replaced
        // tiles, and then a second mesh receives only the final ones.
        MakeMesh(DefaultParams());
        std::vector<TileBlob> finals;
        // The replaced tile first held whole cells; its replacement has the walled half cells.
        const PolyRef oldBase = Add(MakeGridTile(0, 0, 4.0f, 4));
        if (c.neighbour)
        {
            ASSERT_NE(0u, Add(MakeGridTile(1, 0, 4.0f, 2)));
        }
        ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(oldBase, nullptr, nullptr)) << c.name;
        const PolyRef base = Add(WalledHalfCellTile(0));
        // The new tile has to land in the slot of the old one; otherwise nothing left behind in
        // that slot could influence the search, and the comparison would not test replacement.
        ASSERT_EQ(PolyRefTileIndex(oldBase), PolyRefTileIndex(base)) << c.name;
        finals.push_back(WalledHalfCellTile(0));
        if (c.neighbour)
        {
            // The neighbour changes to thirds with a hole on the shared border: its links cover parts of edges.
            ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(mesh->tileRefAt(1, 0, 0), nullptr, nullptr)) << c.name;
            // Cells of 4/3 units meet cells of half a unit, so their borders do not line up. Hole
            // 3 is x = 0, z = 1, right on the shared border.
            ASSERT_NE(0u, Add(MakeGridTile(1, 0, 4.0f, 3, {3})));
            finals.push_back(MakeGridTile(1, 0, 4.0f, 3, {3}));
        }
        const OffMeshLinkParams link = LinkParams(Vector3f(2.25f, 0, 0.25f), Vector3f(5.25f, 0, 3.75f), 1);
        if (c.offMeshLink)
        {
            // The link is added once the tiles have their final form, at the same point as in the
            // second mesh, so both ends can snap in either one.
            ASSERT_NE(0u, mesh->addOffMeshLink(link)) << c.name;
        }

        std::vector<Vector3f> points = {Vector3f(0.1f, 0, 0.1f), Vector3f(3.9f, 0, 3.9f), Vector3f(0.2f, 0, 3.8f),
                                        Vector3f(3.8f, 0, 0.2f), Vector3f(1.3f, 0, 2.3f), Vector3f(2.4f, 0, 0.6f),
                                        Vector3f(3.1f, 0, 1.6f), Vector3f(0.7f, 0, 1.9f)};
        if (c.neighbour)
            for (const Vector3f& p : {Vector3f(4.1f, 0, 3.9f), Vector3f(7.9f, 0, 0.1f), Vector3f(6.3f, 0, 2.2f)})
                points.push_back(p);
        const auto replaced = Corridors(points);

        // From here on the references made above belong to the former mesh. The corridors gathered
        // so far hold tile numbers and polygon indices, so they can still be compared.
        MakeMesh(DefaultParams());
        for (TileBlob& blob : finals)
        {
            // The blobs are moved out, so the list is used up here; the next case fills a list of
            // its own.
            ASSERT_NE(0u, Add(std::move(blob))) << c.name;
        }
        if (c.offMeshLink)
        {
            ASSERT_NE(0u, mesh->addOffMeshLink(link)) << c.name;
        }
        const auto fresh = Corridors(points);

        ASSERT_EQ(fresh.size(), replaced.size());
        int partial = 0;
        for (size_t i = 0; i < fresh.size(); ++i)
        {
            EXPECT_EQ(fresh[i].first, replaced[i].first) << c.name << ", pair " << i;
            EXPECT_EQ(fresh[i].second, replaced[i].second) << c.name << ", pair " << i;
            partial += (fresh[i].first & kNavStatusPartialResult) != 0;
        }
        // An unreachable end makes the search settle for the polygon nearest to it, where small
        // differences in the stored portals would show. At least one pair has to take that route.
        EXPECT_GT(partial, 0) << c.name;
    }
}

TEST_F(NavMeshPathSearchTest, AQueryObjectSearchesAsAFreshOneWhateverItSearchedBefore)
{
    // 8 x 8 cells of half a unit with scattered holes; ends move within one polygon and across the tile.
    const std::set<int> holes = {9, 10, 11, 19, 27, 35, 36, 37, 44, 52, 53, 13, 21, 29, 30, 46, 47, 58};
    Add(MakeGridTile(0, 0, 4.0f, 8, holes));
    // The points lie close together in pairs, some within one polygon, so that consecutive
    // searches share a start or nearly share an end. Anything wrongly carried over from the search
    // before would then be most tempting to use.
    const Vector3f points[] = {Vector3f(0.1f, 0, 0.1f),   Vector3f(3.9f, 0, 3.9f),  Vector3f(3.6f, 0, 3.9f),
                               Vector3f(3.9f, 0, 3.6f),   Vector3f(0.2f, 0, 3.8f),  Vector3f(3.8f, 0, 0.2f),
                               Vector3f(1.25f, 0, 2.3f),  Vector3f(1.05f, 0, 2.45f), Vector3f(2.4f, 0, 0.6f),
                               Vector3f(0.7f, 0, 1.9f)};
    const int count = static_cast<int>(sizeof(points) / sizeof(points[0]));
    dtNavMeshQuery* reused = query;
    int compared = 0;
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
        {
            const PolyRef start = PolyAt(points[a].x, points[a].z);
            const PolyRef end = PolyAt(points[b].x, points[b].z);
            ASSERT_NE(0u, start);
            ASSERT_NE(0u, end);
            NavStatus reusedStatus = 0;
            const std::vector<PolyRef> reusedPath = FindPath(start, end, points[a], points[b], &reusedStatus);
            dtNavMeshQuery* fresh = dtNavMeshQuery::Create(mesh, 2048);
            ASSERT_NE(nullptr, fresh);
            // FindPath works on the member, so it is pointed at the new query for one call. It is
            // put back before the new query is destroyed, so that the member does not point at a
            // destroyed object.
            query = fresh;
            NavStatus freshStatus = 0;
            const std::vector<PolyRef> freshPath = FindPath(start, end, points[a], points[b], &freshStatus);
            query = reused;
            dtNavMeshQuery::Destroy(fresh);
            EXPECT_EQ(freshStatus, reusedStatus) << a << " to " << b;
            EXPECT_EQ(freshPath, reusedPath) << a << " to " << b;
            EXPECT_FALSE(reusedPath.empty());
            ++compared;
        }
    // All ten by ten pairs must have been compared; the count guards against a loop that ends
    // early.
    EXPECT_EQ(count * count, compared);
}

TEST_F(NavMeshPathSearchTest, AReusedQueryObjectFollowsEachSearchsFilterAndEnd)
{
    // 8 x 8 cells of half a unit: columns 3 and 4 are area 1 (a band across the tile), a few holes.
    TileBuilder builder(0, 0, 4.0f);
    const std::set<int> holes = {10, 18, 26, 45, 53, 61};
    // Columns 3 and 4 form a band from x = 1.5 to 2.5 in area 1, which a path from the left side
    // to the right side has to cross.
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
            if (!holes.count(x + z * 8))
                builder.AddSquare(x * 0.5f, z * 0.5f, x * 0.5f + 0.5f, z * 0.5f + 0.5f, 0.0f, x == 3 || x == 4 ? 1 : 0);
    Add(builder.Build());
    dtQueryFilter plain;
    dtQueryFilter dearBand;
    dearBand.areaCost[1] = 6.0f;
    dtQueryFilter dearFloor;
    dearFloor.areaCost[0] = 2.5f;
    dtQueryFilter freeBand;
    freeBand.areaCost[1] = 0.0f;
    const dtQueryFilter* filters[] = {&plain, &dearBand, &dearFloor, &freeBand};
    const Vector3f points[] = {Vector3f(0.1f, 0, 0.1f), Vector3f(3.9f, 0, 3.9f), Vector3f(3.8f, 0, 0.3f),
                               Vector3f(0.3f, 0, 3.7f), Vector3f(1.9f, 0, 2.2f), Vector3f(3.1f, 0, 1.6f)};
    // The filter member is overwritten for each search below and restored from this copy after the
    // loops.
    dtQueryFilter kept = filter;
    dtNavMeshQuery* reused = query;
    std::set<std::vector<PolyRef>> corridorsOfFirstPair;
    // In the second round the first pair no longer meets a query that has just been made, but one
    // that has served all the searches of the first round.
    for (int round = 0; round < 2; ++round)
        for (const Vector3f& a : points)
            for (const Vector3f& b : points)
                for (const dtQueryFilter* f : filters)
                {
                    filter = *f;
                    const PolyRef start = PolyAt(a.x, a.z);
                    const PolyRef end = PolyAt(b.x, b.z);
                    ASSERT_NE(0u, start);
                    ASSERT_NE(0u, end);
                    NavStatus reusedStatus = 0;
                    const std::vector<PolyRef> reusedPath = FindPath(start, end, a, b, &reusedStatus);
                    dtNavMeshQuery* fresh = dtNavMeshQuery::Create(mesh, 2048);
                    ASSERT_NE(nullptr, fresh);
                    query = fresh;
                    NavStatus freshStatus = 0;
                    const std::vector<PolyRef> freshPath = FindPath(start, end, a, b, &freshStatus);
                    query = reused;
                    dtNavMeshQuery::Destroy(fresh);
                    EXPECT_EQ(freshStatus, reusedStatus);
                    EXPECT_EQ(freshPath, reusedPath) << "filter " << (f - &plain) << " round " << round;
                    ASSERT_FALSE(reusedPath.empty());
                    EXPECT_EQ(end, reusedPath.back());
                    // The addresses pick out one pair, from near (0, 0) to near (4, 4). Its
                    // corridors go into a set, so equal ones count once.
                    if (&a == &points[0] && &b == &points[1])
                        corridorsOfFirstPair.insert(reusedPath);
                }
    filter = kept;
    // The filters do steer the search: the corner-to-corner corridor is not the same under all of them.
    EXPECT_GT(corridorsOfFirstPair.size(), 1u);
}

// A query made with a few nodes and initialised again with more takes a new pool and heap, and
// searches exactly as a query made with that many; shrinking again keeps the larger pool.
TEST_F(NavMeshPathSearchTest, QueryInitialisedAgainWithMoreNodesSearchesAsAFreshOne)
{
    Add(MakeGridTile(0, 0, 4.0f, 8, {9, 10, 11, 19, 27, 35, 36, 44, 52, 46, 58}));
    const PolyRef start = PolyAt(0.25f, 0.25f);
    const PolyRef end = PolyAt(3.75f, 3.75f);
    const Vector3f startPos(0.25f, 0, 0.25f), endPos(3.75f, 0, 3.75f);
    NavStatus freshStatus = 0;
    const std::vector<PolyRef> fresh = FindPath(start, end, startPos, endPos, &freshStatus);
    ASSERT_EQ(kNavStatusSuccess, freshStatus);
    std::vector<SearchNode> freshNodes;
    // The nodes are copied by value, in the order the pool holds them, so that they can be
    // compared after other searches have run.
    for (int i = 0; i < query->SearchNodeCount(); ++i)
        freshNodes.push_back(query->SearchNodeAt(i));
    ASSERT_GT(freshNodes.size(), 8u);

    // The fixture's query is set aside while the member refers to a small one, and it is put back
    // at the end, after the small one has been destroyed.
    dtNavMeshQuery* const wide = query;
    query = dtNavMeshQuery::Create(mesh, 4);
    ASSERT_NE(nullptr, query);
    NavStatus status = 0;
    FindPath(start, end, startPos, endPos, &status);
    EXPECT_TRUE(NavStatusHasDetail(status, kNavStatusOutOfNodes | kNavStatusPartialResult)) << std::hex << status;
    // Going from 4 to 2048 has to make a larger pool. Asking for 16 afterwards must leave that
    // pool in place, and the same nodes have to come out both times.
    for (int maxNodes : {2048, 16})
    {
        ASSERT_EQ(kNavStatusSuccess, query->init(mesh, maxNodes));
        EXPECT_EQ(fresh, FindPath(start, end, startPos, endPos, &status)) << maxNodes;
        EXPECT_EQ(kNavStatusSuccess, status) << maxNodes;
        ASSERT_EQ(static_cast<int>(freshNodes.size()), query->SearchNodeCount()) << maxNodes;
        for (size_t i = 0; i < freshNodes.size(); ++i)
            EXPECT_EQ(0, memcmp(&freshNodes[i], &query->SearchNodeAt(static_cast<int>(i)), sizeof(SearchNode)))
                << maxNodes << " node " << i;
    }
    dtNavMeshQuery::Destroy(query);
    query = wide;
}

// References that differ in one field only (salt, tile, kind or polygon) each get a node of their own, found
// again by reference; a full pool refuses new references and still finds the ones it holds.
TEST(SearchNodePoolTest, EveryReferenceKeepsItsOwnNodeUntilTheFullPoolRefusesNewOnes)
{
    std::vector<PolyRef> refs;
    for (uint32_t i = 0; i < 8; ++i)
    {
        refs.push_back(MakeTileBaseRef(1, 3) | i);            // polygons of one tile
        refs.push_back(MakeTileBaseRef(1, 3 + 64 * (i + 1)));  // tiles 64 slots apart
        refs.push_back(MakeTileBaseRef(2 + i * 256, 3));       // salts of one slot
        refs.push_back(MakeOffMeshLinkRef(1, 3 + i));          // off-mesh links
    }
    // unique removes only neighbours that are equal, so the list has to be sorted first. The check
    // shows that the 32 references, four for each of eight rounds, differ, which the node count
    // below relies on.
    std::sort(refs.begin(), refs.end());
    ASSERT_EQ(refs.end(), std::unique(refs.begin(), refs.end()));
    const int capacity = static_cast<int>(refs.size());
    SearchNodePool* pool = SearchNodePool::Create(capacity, 8);
    ASSERT_NE(nullptr, pool);
    std::vector<SearchNode*> nodes;
    for (PolyRef ref : refs)
    {
        // lookupNode must not create anything: it answers null until acquireNode has made the
        // node.
        EXPECT_EQ(nullptr, pool->lookupNode(ref));
        SearchNode* node = pool->acquireNode(ref);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(ref, node->id);
        EXPECT_EQ(0u, node->flags);
        // The cost serves as a mark: each node gets its own number, and a later acquire that reset
        // the node or returned another one would be noticed.
        node->cost = static_cast<float>(nodes.size());
        nodes.push_back(node);
    }
    EXPECT_EQ(capacity, pool->NodeCount());
    // The pool is full, so a reference it has not seen gets null. Callers have to handle this, as
    // the search does by reporting that it is out of nodes.
    EXPECT_EQ(nullptr, pool->acquireNode(MakeTileBaseRef(1, 4)));
    for (size_t i = 0; i < refs.size(); ++i)
    {
        EXPECT_EQ(nodes[i], pool->lookupNode(refs[i])) << std::hex << refs[i];
        // Acquiring a reference already held succeeds even in a full pool and returns the same
        // node with its cost untouched.
        EXPECT_EQ(nodes[i], pool->acquireNode(refs[i])) << std::hex << refs[i];
        EXPECT_EQ(static_cast<float>(i), nodes[i]->cost);
    }
    pool->clear();
    EXPECT_EQ(0, pool->NodeCount());
    for (PolyRef ref : refs)
        EXPECT_EQ(nullptr, pool->lookupNode(ref));
    SearchNodePool::Destroy(pool);
}
}

namespace nav_mesh_path_search_tests
{
// The open heap's pop order, ties included, is the single-level binary heap's: the
// reference below sifts as the search's algorithm says, on (total, node index) entries.
class ReferenceOpenHeap
{
public:
    void Push(float total, int index)
    {
        // Appends the entry as the last leaf and lets it rise.
        m_Heap.push_back({total, index});
        SiftUp(static_cast<int>(m_Heap.size()) - 1);
    }
    int Pop()
    {
        // The heap must not be empty. The root's place is filled by moving the smaller child up,
        // level by level to the bottom; the last entry is then put in the gap and rises from
        // there. Four equal entries pushed as 0, 1, 2, 3 therefore come out as 0, 1, 3, 2, not in
        // the order of pushing.
        const int result = m_Heap[0].second;
        const std::pair<float, int> last = m_Heap.back();
        m_Heap.pop_back();
        if (!m_Heap.empty())
        {
            int slot = 0;
            int child = 1;
            const int count = static_cast<int>(m_Heap.size());
            while (child < count)
            {
                // On a tie the left child moves up, because the right one has to be strictly
                // smaller. Changing this to less-or-equal would alter the order of equal totals.
                if (child + 1 < count && m_Heap[child + 1].first < m_Heap[child].first)
                    ++child;
                m_Heap[slot] = m_Heap[child];
                slot = child;
                child = slot * 2 + 1;
            }
            // The gap is at a leaf now, and the path down was chosen without looking at this
            // entry. It may be smaller than its new parent, so it has to be sifted up.
            m_Heap[slot] = last;
            SiftUp(slot);
        }
        return result;
    }
    void Decrease(int index, float total)
    {
        // Finds the entry by a linear scan, which is good enough for a reference. The new total
        // must not be larger than the old one, since the entry is only moved towards the root; an
        // index not in the heap changes nothing.
        for (size_t i = 0; i < m_Heap.size(); ++i)
            if (m_Heap[i].second == index)
            {
                m_Heap[i].first = total;
                SiftUp(static_cast<int>(i));
                return;
            }
    }
    bool Empty() const { return m_Heap.empty(); }

private:
    void SiftUp(int slot)
    {
        // The entry is held in a copy while larger parents move down, and written once at the end.
        // A parent with an equal total stays above, so a newcomer does not overtake it.
        const std::pair<float, int> entry = m_Heap[slot];
        while (slot > 0 && entry.first < m_Heap[(slot - 1) / 2].first)
        {
            m_Heap[slot] = m_Heap[(slot - 1) / 2];
            slot = (slot - 1) / 2;
        }
        m_Heap[slot] = entry;
    }
    std::vector<std::pair<float, int>> m_Heap;
};

TEST(OpenHeapTest, PopsInTheSingleLevelHeapsOrderWithManyTies)
{
    const int kNodes = 600;
    SearchNodePool* pool = SearchNodePool::Create(kNodes, 256);
    ASSERT_NE(nullptr, pool);
    OpenHeap* heap = OpenHeap::Create(kNodes, *pool);
    ASSERT_NE(nullptr, heap);
    // Totals from a few values (ties everywhere) and from a wide range; runs of pushes, pops and decreases.
    for (int levels : {3, 17, 100000})
    {
        pool->clear();
        heap->clear();
        ReferenceOpenHeap reference;
        std::vector<bool> open(kNodes, false);
        // A fixed seed for each level count makes the same sequence of operations on every run, so
        // a difference can be reproduced. The multiplication wraps in 32 bits, which is well
        // defined for unsigned values.
        uint32_t seed = 12345u + static_cast<uint32_t>(levels);
        auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
        int made = 0, popped = 0, decreased = 0;
        std::vector<int> order, expected;
        while (made < kNodes || !reference.Empty())
        {
            // The top eight bits give 0 to 255: below 120 pushes, 120 to 199 pops, and the rest
            // decreases a total. The high bits are used because the low bits of such a generator
            // repeat quickly.
            const uint32_t choice = next() >> 24;
            // An empty heap forces a push while nodes remain, and the loop ends once all are made
            // and the heap is empty, so pop is not called on an empty heap.
            if (made < kNodes && (choice < 120 || reference.Empty()))
            {
                SearchNode* node = pool->acquireNode(MakeTileBaseRef(1, 1) | static_cast<PolyRef>(made));
                ASSERT_NE(nullptr, node);
                // Totals are multiples of one half. With three levels they are just 0, 0.5 and 1,
                // so hundreds of nodes tie; with 100000 levels ties are rare.
                node->total = static_cast<float>((next() >> 8) % static_cast<uint32_t>(levels)) * 0.5f;
                node->flags = kSearchNodeOpen;
                heap->push(node);
                // The pool was cleared and gives out its nodes in order, so the number of nodes
                // made so far is also the index of this one. The reference heap identifies entries
                // by that index.
                reference.Push(node->total, made);
                open[made++] = true;
            }
            else if (choice < 200 || made == kNodes)
            {
                const SearchNode* node = heap->pop();
                ASSERT_NE(nullptr, node);
                const int index = static_cast<int>(pool->IndexPlusOne(node)) - 1;
                order.push_back(index);
                expected.push_back(reference.Pop());
                open[index] = false;
                ++popped;
            }
            else
            {
                const int index = static_cast<int>((next() >> 8) % static_cast<uint32_t>(made > 0 ? made : 1));
                SearchNode* node = pool->NodeAtIndex(static_cast<uint32_t>(index) + 1);
                // Skips nodes that have already been popped, and totals under 1, which would turn
                // negative.
                if (node == nullptr || !open[index] || node->total < 1.0f)
                    continue;
                // The total is lowered before modify is called, and the heap then moves the node
                // to the place its new value calls for. The reference is given the same value, so
                // both heaps hold equal totals.
                node->total -= 1.0f;
                heap->modify(node);
                reference.Decrease(index, node->total);
                ++decreased;
            }
        }
        EXPECT_TRUE(heap->empty());
        // The whole order of 600 pops is compared, not just that totals rise, because the order
        // among equal totals decides which of two equally cheap corridors a search returns.
        EXPECT_EQ(expected, order) << levels << " levels";
        EXPECT_EQ(kNodes, popped);
        EXPECT_GT(decreased, 50);
    }
    OpenHeap::Destroy(heap);
    SearchNodePool::Destroy(pool);
}

// Two by two tiles of 4, 5, 6 and 8 cells a side (their borders link parts of edges), scattered holes,
// a dear band across them and an off-mesh link; many start and end pairs. Each group of pairs is
// summed up by a digest of every status, corridor and search node in the order the search
// reached them, taken from the search as written before its loop was tuned: a search that
// finds another corridor, reaches its nodes in another order or stores another bit of a cost
// or position changes a digest.
class NavMeshSearchOrderTest : public NavMeshFixture
{
public:
    static void Mix(uint64_t& digest, const void* bytes, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        // Each byte is mixed in before the multiplication, so the digest depends on the order of
        // the bytes as well as on their values.
        for (size_t i = 0; i < size; ++i)
            digest = (digest ^ p[i]) * 0x100000001B3ull;
    }
};

TEST_F(NavMeshSearchOrderTest, RandomPairsKeepTheirCorridorsAndSearchOrder)
{
    const int cells[4] = {4, 5, 6, 8};
    for (int t = 0; t < 4; ++t)
    {
        const int tx = t % 2, tz = t / 2, n = cells[t];
        TileBuilder builder(tx, tz, 4.0f);
        const float cell = 4.0f / n;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                // Leaves out cells by a fixed rule, different for each tile: in tile 0 the cell
                // (0, 0) is skipped because 0 % 9 is 0, and so is (0, 3), because 9 % 9 is 0.
                if ((x * 7 + z * 3 + t) % 9 == 0)
                    continue;
                const float wx = tx * 4.0f + x * cell, wz = tz * 4.0f + z * cell;
                // A cell belongs to the band when its centre lies between z = 3 and z = 5, on both
                // sides of the tile border at z = 4. In the tile with unit cells, the row starting
                // at z = 3 has its centre at 3.5 and is in; the row before, at 2.5, is not.
                const bool band = wz + cell * 0.5f > 3.0f && wz + cell * 0.5f < 5.0f;
                builder.AddSquare(wx, wz, wx + cell, wz + cell, 0.0f, band ? 1 : 0);
            }
        ASSERT_NE(0u, Add(builder.Build()));
    }
    ASSERT_NE(0u, mesh->addOffMeshLink(LinkParams(Vector3f(0.6f, 0, 7.4f), Vector3f(7.3f, 0, 0.5f), 1)));
    filter.areaCost[1] = 3.0f;
    // Lets areas 0 and 1 pass, so the band can be crossed, at three times the cost per unit set
    // above.
    filter.areaMask = 0x3u;

    // These values are tied to the tiles, filter, seed and mixing order in this test, and to the
    // byte layout of the references and search nodes. A change to any of them alters the digests
    // without the search behaving differently.
    const uint64_t kDigests[8] = {0x67c4fe6dc37771faull, 0x6be270a176fc3bbaull, 0xabdd6f53e69e76c0ull, 0x7a1dbd18f43ed54dull,
                                  0x477196495b0afc29ull, 0x88004734ca070300ull, 0xea32f1ab458eaa1full, 0x00d3c5e184f6944cull};
    uint32_t seed = 2024u;
    auto coordinate = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // Shifting leaves 24 bits, which a float holds exactly; divided by 16777216 they give a
        // fraction below 1. The result runs from 0.05 to about 7.95, inside the eight units that
        // the four tiles span.
        return 0.05f + static_cast<float>(seed >> 8) * (7.9f / 16777216.0f);
    };
    int searched = 0, longest = 0;
    for (int group = 0; group < 8; ++group)
    {
        // The digest starts again for each group while the random sequence runs on, so a mismatch
        // points to a group of 16 pairs.
        uint64_t digest = 0xCBF29CE484222325ull;
        for (int pair = 0; pair < 16; ++pair)
        {
            const Vector3f a(coordinate(), 0.0f, coordinate());
            const Vector3f b(coordinate(), 0.0f, coordinate());
            const PolyRef start = PolyAt(a.x, a.z);
            const PolyRef end = PolyAt(b.x, b.z);
            // The references are mixed in before the check, so a point that falls into a hole
            // still counts, and a change in how points are matched to polygons is noticed too.
            Mix(digest, &start, sizeof(start));
            Mix(digest, &end, sizeof(end));
            if (start == 0 || end == 0)
                continue;
            NavStatus status = 0;
            const std::vector<PolyRef> corridor = FindPath(start, end, a, b, &status);
            Mix(digest, &status, sizeof(status));
            Mix(digest, corridor.data(), corridor.size() * sizeof(PolyRef));
            const int nodes = query->SearchNodeCount();
            // The node count goes in before the nodes, so the digest also tells how much the
            // search explored, not only which corridor it found.
            Mix(digest, &nodes, sizeof(nodes));
            for (int i = 0; i < nodes; ++i)
                Mix(digest, &query->SearchNodeAt(i), sizeof(SearchNode));
            ++searched;
            longest = std::max(longest, static_cast<int>(corridor.size()));
        }
        EXPECT_EQ(kDigests[group], digest) << "group " << group;
    }
    // The pairs do search: most find both polygons, and some corridors are long.
    EXPECT_GT(searched, 100);
    // A corridor of more than twelve polygons has to occur, so that the digests cover searches
    // running through several tiles or many cells and not just short hops.
    EXPECT_GT(longest, 12);
}
}
