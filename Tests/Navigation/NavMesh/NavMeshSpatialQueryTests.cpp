/*
 * Runs the navigation mesh's spatial queries on small hand-built tiles and compares status, counts
 * and geometry with values that can be worked out from the layout. Each test adds its tiles to the
 * fixture's mesh first, because PolyAt and the queries can find polygons only after that, and then
 * calls the shared query object with the shared filter. A change to filter.areaMask stays in force
 * for the later calls of the same test. Statuses are compared as whole values, so an extra or
 * missing detail bit fails a test even when the call succeeded. Several tests repeat a call with a
 * smaller buffer to pin down how results are cut short.
 */
#include <cfloat>
#include <cmath>

#include "Tests/Navigation/NavMeshTestSupport.h"

namespace nav_mesh_spatial_query_tests
{
using namespace NavMeshTest;

// Cell indices are x + z * 4, so these are cells 1, 5 and 9: column x = 1 in rows 0 to 2. Only row
// 3 still joins the left and right sides, which forces any route between them through z >= 3.
const std::set<int> kWallHoles = {1 + 0 * 4, 1 + 1 * 4, 1 + 2 * 4};

class NavMeshSpatialQueryTest : public NavMeshFixture
{
protected:
    // Parallel arrays: index i of points, flags and refs describes the same path vertex. Straight
    // trims all three to the count the query reported.
    struct StraightPath
    {
        std::vector<Vector3f> points;
        std::vector<uint8_t> flags;
        std::vector<PolyRef> refs;
        NavStatus status;
    };

    // Gives the query room for exactly maxPoints vertices, so a small value exercises truncation.
    // The status is handed back unchecked, which lets callers test failures and partial results as
    // well.
    StraightPath Straight(const Vector3f& from, const Vector3f& to, const std::vector<PolyRef>& corridor, int maxPoints = 16)
    {
        StraightPath out;
        out.points.resize(maxPoints);
        out.flags.resize(maxPoints);
        out.refs.resize(maxPoints);
        int count = 0;
        out.status = query->buildStraightPath(from, to, corridor.data(), static_cast<int>(corridor.size()), out.points.data(),
                                              out.flags.data(), out.refs.data(), count, maxPoints);
        // The arrays were sized to capacity for the raw pointers; cutting them to count makes
        // size() the number of vertices written. As count starts at 0, a call that leaves it alone
        // yields empty arrays.
        out.points.resize(count);
        out.flags.resize(count);
        out.refs.resize(count);
        return out;
    }

    // Compares per axis with non-fatal checks, so one wrong point reports each axis that is off,
    // labelled with what.
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
    }
};

TEST_F(NavMeshSpatialQueryTest, StraightPathTurnsAtTheCornersOfTheHole)
{
    // With the wall in place, the straight line at z = 0.5 is blocked at x = 1. The shortest route
    // bends round the wall's far end, at (1, 3) and (2, 3).
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    const Vector3f from(0.5f, 0, 0.5f), to(2.5f, 0, 0.5f);
    const std::vector<PolyRef> corridor = FindPath(PolyAt(0.5f, 0.5f), PolyAt(2.5f, 0.5f), from, to);
    const StraightPath path = Straight(from, to, corridor);
    EXPECT_EQ(kNavStatusSuccess, path.status);
    // Fatal on purpose: the checks below index up to points[3].
    ASSERT_EQ(4u, path.points.size());
    ExpectNear(from, path.points[0], "start");
    ExpectNear(Vector3f(1, 0, 3), path.points[1], "first corner");
    ExpectNear(Vector3f(2, 0, 3), path.points[2], "second corner");
    ExpectNear(to, path.points[3], "end");
    EXPECT_EQ(kStraightPathStart, path.flags[0]);
    EXPECT_EQ(0, path.flags[1]);
    EXPECT_EQ(kStraightPathEnd, path.flags[3]);
    // The end vertex enters no further polygon, so its reference is 0.
    EXPECT_EQ(0u, path.refs[3]);

    // Room for two vertices keeps the start and the first corner. Truncation still counts as
    // success, with an added bit, and drops vertices from the tail rather than the head.
    const StraightPath cut = Straight(from, to, corridor, 2);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall, cut.status);
    ASSERT_EQ(2u, cut.points.size());
    ExpectNear(Vector3f(1, 0, 3), cut.points[1], "cut corner");
}

TEST_F(NavMeshSpatialQueryTest, StraightPathOfOnePolygon)
{
    Add(MakeGridTile(0, 0, 4.0f, 1));
    const std::vector<PolyRef> corridor = {PolyAt(1, 1)};
    StraightPath path = Straight(Vector3f(1, 0, 1), Vector3f(3, 0, 2), corridor);
    ASSERT_EQ(2u, path.points.size());
    EXPECT_EQ(kStraightPathStart, path.flags[0]);
    EXPECT_EQ(kStraightPathEnd, path.flags[1]);
    // When start and end coincide, the two vertices collapse into one, and it carries the end
    // flag, not the start flag.
    path = Straight(Vector3f(1, 0, 1), Vector3f(1, 0, 1), corridor);
    ASSERT_EQ(1u, path.points.size());
    EXPECT_EQ(kStraightPathEnd, path.flags[0]);
    // A corridor that begins with the null reference is rejected as a bad parameter.
    const std::vector<PolyRef> none = {0};
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, Straight(Vector3f::zero, Vector3f::zero, none).status);
}

TEST_F(NavMeshSpatialQueryTest, StraightPathOverABrokenCorridorEndsPartial)
{
    Add(MakeGridTile(0, 0, 4.0f, 4));
    // Cells (0, 0) and (2, 0) are not neighbours.
    const std::vector<PolyRef> corridor = {PolyAt(0.5f, 0.5f), PolyAt(2.5f, 0.5f)};
    // No portal joins the two cells, so the path ends in the first one. The target (2.5, 0.5) is
    // clamped to that cell, x from 0 to 1, which gives (1, 0.5).
    const StraightPath path = Straight(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), corridor);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusPartialResult, path.status);
    ASSERT_EQ(2u, path.points.size());
    ExpectNear(Vector3f(1, 0, 0.5f), path.points[1], "nearest point of the broken polygon");
}

TEST_F(NavMeshSpatialQueryTest, StraightPathRecordsTheEntryOfAnOffMeshLink)
{
    // Tiles are 4 units wide, so these cover x 0 to 4 and 8 to 12. Nothing fills the gap between
    // them, and only the link from x = 3 to x = 9 connects them.
    const PolyRef t0 = Add(MakeGridTile(0, 0, 4.0f, 1));
    const PolyRef t2 = Add(MakeGridTile(2, 0, 4.0f, 1));
    const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(3, 0, 2), Vector3f(9, 0, 2), 1));
    const std::vector<PolyRef> corridor = FindPath(t0, t2, Vector3f(1, 0, 2), Vector3f(11, 0, 2));
    // The link takes a corridor slot of its own, between the two ground polygons.
    ASSERT_EQ(3u, corridor.size());
    const StraightPath path = Straight(Vector3f(1, 0, 2), Vector3f(11, 0, 2), corridor);
    ASSERT_EQ(4u, path.points.size());
    ExpectNear(Vector3f(3, 0, 2), path.points[1], "link entry");
    // The flag and the link's reference sit on the entry vertex, which lets a path follower know
    // where to leave the surface and which link to take.
    EXPECT_EQ(kStraightPathOffMeshConnection, path.flags[1]);
    EXPECT_EQ(link, path.refs[1]);
    ExpectNear(Vector3f(9, 0, 2), path.points[2], "link exit");
}

TEST_F(NavMeshSpatialQueryTest, RayReachingItsEndReportsTheEndPolygonTwice)
{
    Add(MakeGridTile(0, 0, 4.0f, 4));
    RayHit hit;
    PolyRef path[8];
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess,
              query->castRay(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), filter, hit, path, &count, 8));
    // A t of 1 together with equal last and next polygons means the end was reached; a wall hit
    // gives t below 1 and a next polygon of 0.
    EXPECT_EQ(1.0f, hit.t);
    EXPECT_EQ(PolyAt(3.5f, 0.5f), hit.lastPolygon);
    EXPECT_EQ(hit.lastPolygon, hit.nextPolygon);
    // The ray runs from x = 0.5 to 3.5 through four unit cells, start cell included, and its cost
    // is the 3 units travelled.
    EXPECT_EQ(4, count);
    EXPECT_NEAR(3.0f, hit.pathCost, 1e-4f);

    // The count is what was stored, not what was crossed: 2 here, although the ray passes through
    // four cells.
    EXPECT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall,
              query->castRay(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), filter, hit, path, &count, 2));
    EXPECT_EQ(2, count);
}

TEST_F(NavMeshSpatialQueryTest, RayStopsAtAWallWithItsNormal)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    RayHit hit;
    PolyRef path[8];
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess,
              query->castRay(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), filter, hit, path, &count, 8));
    // The wall is at x = 1, and the ray covers 2 units from x = 0.5, so t = 0.5 / 2 = 0.25. The
    // normal points back towards the ray's origin.
    EXPECT_NEAR(0.25f, hit.t, 1e-5f);
    EXPECT_NEAR(-1.0f, hit.normalX, 1e-5f);
    EXPECT_NEAR(0.0f, hit.normalZ, 1e-5f);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), hit.lastPolygon);
    EXPECT_EQ(0u, hit.nextPolygon);
    EXPECT_EQ(1, count);
}

TEST_F(NavMeshSpatialQueryTest, RayIntoAFilteredPolygonNamesIt)
{
    TileBuilder builder(0, 0, 4.0f);
    builder.AddSquare(0, 0, 1, 1);
    // The last argument is the area. Area 3 is tested as bit 1 << 3 = 8, so an areaMask of 1 shuts
    // this middle square out.
    builder.AddSquare(1, 0, 2, 1, 0.0f, 3);
    builder.AddSquare(2, 0, 3, 1);
    Add(builder.Build());
    filter.areaMask = 1;
    RayHit hit;
    // No path buffer: the polygons crossed are only counted as not stored.
    ASSERT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall,
              query->castRay(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), filter, hit, nullptr, nullptr, 0));
    EXPECT_NEAR(0.25f, hit.t, 1e-5f);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), hit.lastPolygon);
    // The hit is already filled in, so opening the mask cannot alter it; it only affects the
    // lookup of the blocked square that follows.
    filter.areaMask = 0xFFFFFFFFu;
    EXPECT_EQ(PolyAt(1.5f, 0.5f), hit.nextPolygon);
    // Equality alone would also hold if the lookup and the hit were both 0.
    EXPECT_NE(0u, hit.nextPolygon);
}

TEST_F(NavMeshSpatialQueryTest, RayThatMissesItsStartPolygonReportsNothingCrossed)
{
    Add(MakeGridTile(0, 0, 4.0f, 4));
    const PolyRef start = PolyAt(0.5f, 0.5f);
    struct Case
    {
        Vector3f from;
        Vector3f to;
    } cases[] = {{Vector3f(2.5f, 0, 2.5f), Vector3f(3.5f, 0, 3.5f)},
                 // Parallel to the start polygon's edge and outside it.
                 {Vector3f(-1, 0, 0.2f), Vector3f(-1, 0, 0.8f)}};
    for (const Case& c : cases)
    {
        RayHit hit;
        PolyRef path[4];
        // Starts at a value the query could not leave by chance, so reading 0 proves that count
        // was written.
        int count = 9;
        ASSERT_EQ(kNavStatusSuccess, query->castRay(start, c.from, c.to, filter, hit, path, &count, 4));
        // A t of 0 sets this case apart from a ray that reached its end, which also reports equal
        // last and next polygons.
        EXPECT_EQ(0.0f, hit.t);
        EXPECT_EQ(0, count);
        EXPECT_EQ(start, hit.lastPolygon);
        EXPECT_EQ(start, hit.nextPolygon);
    }
    RayHit hit;
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam,
              query->castRay(start + 100, Vector3f::zero, Vector3f::one, filter, hit, nullptr, nullptr, 0));
}

TEST_F(NavMeshSpatialQueryTest, NearestPolyHonoursTheFilter)
{
    TileBuilder builder(0, 0, 4.0f);
    builder.AddSquare(0, 0, 1, 1, 0.0f, 2);
    Add(builder.Build());
    // A non-zero start value shows that the query clears the reference when no polygon passes the
    // filter. Finding nothing is still a success, so callers must test the reference and not just
    // the status.
    PolyRef ref = 7;
    Vector3f nearest;
    filter.areaMask = 1;
    EXPECT_EQ(kNavStatusSuccess, query->findNearestPoly(Vector3f(0.5f, 0, 0.5f), Vector3f(1, 1, 1), filter, &ref, &nearest));
    EXPECT_EQ(0u, ref);
    // Area 2 is bit 1 << 2 = 4, so the same square now passes.
    filter.areaMask = 4;
    EXPECT_EQ(kNavStatusSuccess, query->findNearestPoly(Vector3f(0.5f, 0.3f, 0.5f), Vector3f(1, 1, 1), filter, &ref, &nearest));
    EXPECT_NE(0u, ref);
    ExpectNear(Vector3f(0.5f, 0, 0.5f), nearest, "nearest");
}

TEST_F(NavMeshSpatialQueryTest, SlideStopsAtTheNearestWallItSaw)
{
    Add(MakeGridTile(0, 0, 4.0f, 4, kWallHoles));
    Vector3f result;
    PolyRef visited[8];
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess, query->slideAlongSurface(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.6f),
                                                          filter, result, visited, count, 8));
    // The result is the wall point nearest to the target, not the point where the move crosses the
    // wall. The straight move meets x = 1 at z = 0.55, while the target's z of 0.6 is kept.
    ExpectNear(Vector3f(1, 0, 0.6f), result, "slid position");
    ASSERT_GE(count, 1);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), visited[0]);

    // Reaching a polygon that holds the end stops at the end.
    ASSERT_EQ(kNavStatusSuccess, query->slideAlongSurface(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 1.5f),
                                                          filter, result, visited, count, 8));
    EXPECT_EQ(Vector3f(0.5f, 0, 1.5f), result);
    ASSERT_EQ(2, count);
    EXPECT_EQ(PolyAt(0.5f, 1.5f), visited[1]);
}

TEST_F(NavMeshSpatialQueryTest, NeighbourhoodCollectsPolygonsWhosePortalsAreNear)
{
    Add(MakeGridTile(0, 0, 4.0f, 4));
    PolyRef refs[16], parents[16];
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess,
              query->collectNeighbourhood(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), 1.2f, filter, refs, parents, count, 16));
    // From the centre (0.5, 0.5), the portals at x = 1 and z = 1 are 0.5 away and the one into the
    // diagonal cell about 0.71. The next portals, at x = 2 or z = 2, are at least 1.5 away, beyond
    // the radius of 1.2.
    ASSERT_EQ(4, count);
    // Compared as a set so that the test does not depend on the order in which neighbours are
    // visited.
    const std::set<PolyRef> found(refs, refs + count);
    EXPECT_EQ((std::set<PolyRef>{PolyAt(0.5f, 0.5f), PolyAt(1.5f, 0.5f), PolyAt(0.5f, 1.5f), PolyAt(1.5f, 1.5f)}), found);
    // The start has no parent. The second polygon found can only have been reached from the start.
    EXPECT_EQ(0u, parents[0]);
    EXPECT_EQ(PolyAt(0.5f, 0.5f), parents[1]);

    EXPECT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall,
              query->collectNeighbourhood(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), 1.2f, filter, refs, nullptr, count, 2));
    EXPECT_EQ(2, count);
}

TEST_F(NavMeshSpatialQueryTest, NeighbourhoodRejectsOverlappingPolygons)
{
    // S links A (beside it) and M (behind it); M links B, a floor stacked above A.
    TileBuilder builder(0, 0, 4.0f);
    const int s0 = builder.AddSquare(1, 0, 2, 1);
    const int a = builder.AddSquare(0, 0, 1, 1);
    const int m = builder.AddSquare(1, 1, 2, 2);
    const int b = builder.AddSquare(0, 0, 1, 1, 2.0f);
    TileBlob blob = builder.Build();
    // B and M share no edge in space, so their link is written by hand, in both directions and
    // before the blob is added. Entries hold the polygon index plus one.
    blob.polys()[b].neis[2] = static_cast<uint16_t>(m + 1);
    blob.polys()[m].neis[0] = static_cast<uint16_t>(b + 1);
    const PolyRef base = Add(blob);
    ASSERT_NE(0u, base);
    PolyRef refs[8];
    int count = 0;
    // The radius of 10 covers everything, so distance cannot be what excludes B. It is left out
    // because it overlaps A when seen from above, even though M links to it.
    ASSERT_EQ(kNavStatusSuccess, query->collectNeighbourhood(base | s0, Vector3f(1.5f, 0, 0.5f), 10.0f, filter, refs, nullptr, count, 8));
    const std::set<PolyRef> found(refs, refs + count);
    EXPECT_EQ((std::set<PolyRef>{base | s0, base | a, base | m}), found);
}

TEST_F(NavMeshSpatialQueryTest, WallSegmentsSplitAHalfCoveredBorderEdge)
{
    const PolyRef left = Add(MakeGridTile(0, 0, 4.0f, 1));
    TileBuilder builder(1, 0, 4.0f);
    // Covers z 0 to 2 of the shared border at x = 4, half of the left square's edge.
    builder.AddSquare(4, 0, 8, 2);
    const PolyRef right = Add(builder.Build());
    // Six floats per segment: the x, y, z of one end, then of the other.
    float segments[16 * 6];
    PolyRef refs[16];
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess, query->wallSegments(left, filter, segments, refs, count, 16));
    // Three untouched edges, plus the border edge split into a portal and a remaining wall.
    ASSERT_EQ(5, count);
    int portals = 0;
    for (int i = 0; i < count; ++i)
    {
        if (refs[i] == 0)
            continue;
        ++portals;
        EXPECT_EQ(right, refs[i]);
        // Portal limits are stored in 255ths of the edge, so the midpoint becomes 127 / 255 and
        // the portal starts at z = 2.0078 rather than exactly 2.
        EXPECT_NEAR(4.0f - 4.0f * 127.0f / 255.0f, segments[i * 6 + 2], 1e-4f);
        EXPECT_NEAR(0.0f, segments[i * 6 + 5], 1e-4f);
    }
    EXPECT_EQ(1, portals);
    // Without a reference array, portals are left out, and only the four wall pieces remain.
    ASSERT_EQ(kNavStatusSuccess, query->wallSegments(left, filter, segments, nullptr, count, 16));
    EXPECT_EQ(4, count);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusBufferTooSmall, query->wallSegments(left, filter, segments, nullptr, count, 2));
    EXPECT_EQ(2, count);
}

TEST_F(NavMeshSpatialQueryTest, WallSegmentsOfInnerEdgesFollowTheFilter)
{
    TileBuilder builder(0, 0, 4.0f);
    builder.AddSquare(0, 0, 1, 1);
    builder.AddSquare(1, 0, 2, 1, 0.0f, 3);
    const PolyRef base = Add(builder.Build());
    float segments[8 * 6];
    PolyRef refs[8];
    int count = 0;
    // The edge shared with the second square is passable and no references are requested, so just
    // the three outer edges come back.
    ASSERT_EQ(kNavStatusSuccess, query->wallSegments(base, filter, segments, nullptr, count, 8));
    EXPECT_EQ(3, count);
    // With area 3 masked out, the shared edge blocks movement and is counted as a wall too.
    filter.areaMask = 1;
    ASSERT_EQ(kNavStatusSuccess, query->wallSegments(base, filter, segments, nullptr, count, 8));
    EXPECT_EQ(4, count);
    ASSERT_EQ(kNavStatusSuccess, query->wallSegments(base, filter, segments, refs, count, 8));
    EXPECT_EQ(4, count);
    int named = 0;
    for (int i = 0; i < count; ++i)
        named += refs[i] == (base | 1) ? 1 : 0;
    EXPECT_EQ(1, named);
}

TEST_F(NavMeshSpatialQueryTest, DistanceToWallFindsTheNearestOuterEdge)
{
    Add(MakeGridTile(0, 0, 4.0f, 4));
    float distance = 0;
    Vector3f hitPos, hitNormal;
    // Starts at 0, so the 1 expected below must come from the query.
    uint32_t flags = 0;
    ASSERT_EQ(kNavStatusSuccess,
              query->distanceToWall(PolyAt(1.5f, 1.5f), Vector3f(1.5f, 0, 1.2f), filter, distance, hitPos, hitNormal, &flags));
    // The border z = 0 is 1.2 away and x = 0 is 1.5 away, so the former wins. The start cell
    // touches no border itself, so the search has to spread into its neighbours. The normal points
    // from the wall back to the position.
    EXPECT_NEAR(1.2f, distance, 1e-5f);
    ExpectNear(Vector3f(1.5f, 0, 0), hitPos, "hit position");
    ExpectNear(Vector3f(0, 0, 1), hitNormal, "normal");
    EXPECT_EQ(1u, flags);
}

TEST_F(NavMeshSpatialQueryTest, QueriesRefuseStaleReferences)
{
    const PolyRef base = Add(MakeGridTile(0, 0, 4.0f, 1));
    // Once its tile is detached, base is a well-formed reference to a polygon that no longer
    // exists.
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(base, nullptr, nullptr));
    Vector3f result, normal;
    PolyRef refs[4];
    // Room for four segments of six floats, matching the capacity passed below.
    float segments[24];
    float distance = 0;
    int count = 0;
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam,
              query->slideAlongSurface(base, Vector3f::zero, Vector3f::one, filter, result, refs, count, 4));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam,
              query->collectNeighbourhood(base, Vector3f::zero, 1.0f, filter, refs, nullptr, count, 4));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, query->wallSegments(base, filter, segments, nullptr, count, 4));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam,
              query->distanceToWall(base, Vector3f::zero, filter, distance, result, normal, nullptr));
    const std::vector<PolyRef> corridor = {base};
    const StraightPath path = Straight(Vector3f::zero, Vector3f::one, corridor);
    EXPECT_EQ(kNavStatusSuccess, path.status);
}
}
