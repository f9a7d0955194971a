/*
 * Builds small meshes from tiles four units wide and checks which polygons the mesh links, over
 * which stretch of an edge, and how those links change as tiles come and go. Tiles go in through
 * the fixture, which gives back a base reference; a polygon's own reference is that base combined
 * with its index. The later tests attach off-mesh links, whose two ends connect and disconnect
 * separately with the tiles they snap to. Links are made while a tile or off-mesh link is added,
 * so the order of the calls is part of each scenario.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "Tests/Navigation/NavMeshTestSupport.h"

namespace nav_mesh_link_tests
{
using namespace NavMeshTest;

class NavMeshLinkTest : public NavMeshFixture
{
protected:
    // Tile (1, 0) split along z into two polygons, at height y.
    TileBlob SplitNeighbourTile(float y)
    {
        // The order of the squares fixes the polygon indices the tests rely on: index 0 covers z
        // 0-2 and index 1 covers z 2-4. Both have an edge on the border x = 4.
        TileBuilder builder(1, 0, 4.0f);
        builder.AddSquare(4, 0, 8, 2, y);
        builder.AddSquare(4, 2, 8, 4, y);
        return builder.Build();
    }
};

TEST_F(NavMeshLinkTest, PolygonsOfATileLinkInEdgeOrder)
{
    const PolyRef base = Add(MakeGridTile(0, 0, 4.0f, 2));
    // Cell 0 (x 0-2, z 0-2) borders cell 1 (x 2-4) on its edge 2 and cell 2 (z 2-4) on its edge 1.
    const std::vector<PolyRef> links = LinksOf(base | 0);
    // The order of the list is checked, not just its content: the neighbour over edge 1 comes
    // before the one over edge 2, although its polygon index is higher.
    ASSERT_EQ(2u, links.size());
    EXPECT_EQ(base | 2, links[0]);
    EXPECT_EQ(base | 1, links[1]);
    const PolyLink* link = LinkTo(base | 0, base | 1);
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(2, link->edge);
    EXPECT_EQ(kNavMeshLinkInternal, link->side);
}

TEST_F(NavMeshLinkTest, BorderLinksCoverOnlyTheCommonStretch)
{
    const PolyRef left = Add(MakeGridTile(0, 0, 4.0f, 1));
    const PolyRef right = Add(SplitNeighbourTile(0.0f));
    ASSERT_NE(0u, left);
    ASSERT_NE(0u, right);
    const PolyLink* toLower = LinkTo(left, right | 0);
    const PolyLink* toUpper = LinkTo(left, right | 1);
    ASSERT_NE(nullptr, toLower);
    ASSERT_NE(nullptr, toUpper);
    // Edge 2 of the left square runs from z = 4 down to z = 0 at x = 4.
    EXPECT_EQ(2, toLower->edge);
    EXPECT_EQ(0, toLower->side);
    // The stretch is stored in 255ths along the edge of the polygon that owns the link. That edge
    // starts at z = 4, so the lower neighbour at z 0-2 takes its second half: 0.5 * 255 = 127.5,
    // kept as 127, up to 255. The upper neighbour takes 0 to 127.
    EXPECT_EQ(127, toLower->bmin);
    EXPECT_EQ(255, toLower->bmax);
    EXPECT_EQ(0, toUpper->bmin);
    EXPECT_EQ(127, toUpper->bmax);
    const PolyLink* back = LinkTo(right | 0, left);
    ASSERT_NE(nullptr, back);
    // Sides are numbered so that opposite ones differ by 4: the link leaves the left tile by side
    // 0 and returns by side 4. Seen from the small polygon the common stretch is its whole edge,
    // hence 0 to 255.
    EXPECT_EQ(4, back->side);
    EXPECT_EQ(0, back->bmin);
    EXPECT_EQ(255, back->bmax);

    // Removing the right tile removes the links into it.
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(right, nullptr, nullptr));
    EXPECT_TRUE(LinksOf(left).empty());
}

TEST_F(NavMeshLinkTest, BorderEdgesLinkOnlyWithinOneCellOfHeight)
{
    struct Case
    {
        float height;
        bool linked;
    } cases[] = {{0.0f, true}, {0.09f, true}, {0.5f, false}, {-0.3f, false}};
    for (const Case& c : cases)
    {
        // Each case gets a new mesh, so tiles of the case before cannot take the coordinates or
        // add links of their own.
        MakeMesh(DefaultParams());
        const PolyRef left = Add(MakeGridTile(0, 0, 4.0f, 1));
        const PolyRef right = Add(MakeGridTile(1, 0, 4.0f, 1, {}, c.height));
        EXPECT_EQ(c.linked, LinkTo(left, right) != nullptr) << c.height;
        EXPECT_EQ(c.linked, LinkTo(right, left) != nullptr) << c.height;
    }
}

// Tile coordinates at the ends of their range have no neighbour beyond the
// end: the step does not wrap around to the other end.
TEST_F(NavMeshLinkTest, TilesAtTheCoordinateLimitsDoNotWrapAround)
{
    TileBlob last = MakeGridTile(0, 0, 4.0f, 1);
    // Only the header is changed, so the two polygons still touch along x = 4. If the step past
    // the largest coordinate wrapped to the smallest, the tiles would count as neighbours and
    // their edges would match, which makes the checks below meaningful.
    last.header().x = std::numeric_limits<int32_t>::max();
    TileBlob first = MakeGridTile(1, 0, 4.0f, 1);
    first.header().x = std::numeric_limits<int32_t>::min();
    const PolyRef lastRef = Add(std::move(last));
    const PolyRef firstRef = Add(std::move(first));
    ASSERT_NE(0u, lastRef);
    ASSERT_NE(0u, firstRef);
    EXPECT_EQ(nullptr, LinkTo(lastRef, firstRef));
    EXPECT_EQ(nullptr, LinkTo(firstRef, lastRef));
    const dtMeshTile* found[4];
    // The third argument is the side to step towards: 0 is up in x, 4 is down in x and 1 is up in
    // the second coordinate. Each call starts at the end of the range that its step would leave.
    EXPECT_EQ(0, mesh->neighbourTilesAt(std::numeric_limits<int32_t>::max(), 0, 0, found, 4));
    EXPECT_EQ(0, mesh->neighbourTilesAt(std::numeric_limits<int32_t>::min(), 0, 4, found, 4));
    EXPECT_EQ(0, mesh->neighbourTilesAt(0, std::numeric_limits<int32_t>::max(), 1, found, 4));
}

TEST_F(NavMeshLinkTest, TilesOfDifferentSurfacesNeverLink)
{
    // The second argument is the surface the tile belongs to. Left and right share a border but
    // not a surface; left and above share both.
    const PolyRef left = Add(MakeGridTile(0, 0, 4.0f, 1), 1);
    const PolyRef right = Add(MakeGridTile(1, 0, 4.0f, 1), 2);
    const PolyRef above = Add(MakeGridTile(0, 1, 4.0f, 1), 1);
    EXPECT_TRUE(LinksOf(right).empty());
    EXPECT_EQ(nullptr, LinkTo(left, right));
    // The same surface one tile further along z does link.
    EXPECT_NE(nullptr, LinkTo(left, above));
    EXPECT_NE(nullptr, LinkTo(above, left));
}

TEST_F(NavMeshLinkTest, LongBorderPolylineIsSimplifiedDroppingFlattestPointsFirst)
{
    TileBuilder builder(0, 0, 4.0f);
    const int square = builder.AddSquare(0, 0, 4, 4);
    std::vector<Vector3f> detail;
    // Nineteen points spaced 0.2 apart lie between the two corners, all at height 0 except the
    // tenth, which rises to 0.3 at z = 2.
    for (int k = 1; k < 20; ++k)
        detail.push_back(Vector3f(4.0f, k == 10 ? 0.3f : 0.0f, k * 0.2f));
    builder.AddDetailVerts(square, detail);
    const PolyRef base = Add(builder.Build());
    const dtMeshTile* tile;
    const TilePoly* poly;
    ASSERT_EQ(kNavStatusSuccess, mesh->resolveRef(base, &tile, &poly));
    Vector3f out[16];
    const int count = detailEdgePolyline(tile, poly, 2, out, 16);
    // Nineteen points and two corners make 21, five more than the buffer holds. The result fills
    // the buffer exactly, keeps both corners and must keep the bump, since dropping a flat point
    // changes the line less.
    ASSERT_EQ(16, count);
    EXPECT_EQ(Vector3f(4, 0, 4), out[0]);
    EXPECT_EQ(Vector3f(4, 0, 0), out[15]);
    bool bumpKept = false;
    for (int i = 0; i < count; ++i)
    {
        bumpKept |= out[i] == Vector3f(4.0f, 0.3f, 2.0f);
        if (i > 0)
        {
            // Edge 2 runs from z = 4 to z = 0, so falling z shows that dropping points neither
            // reorders nor repeats the rest.
            EXPECT_LT(out[i].z, out[i - 1].z);
        }
    }
    EXPECT_TRUE(bumpKept);
}

TEST_F(NavMeshLinkTest, OffMeshLinkNeedsALoadedTile)
{
    // With no tile in the mesh the call answers the null reference 0, unlike the next test, where
    // one end finds a tile and the link is made with the other end open.
    EXPECT_EQ(0u, mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 1)));
}

TEST_F(NavMeshLinkTest, OffMeshLinkEndsConnectWhenTheirTileArrivesAndDisconnectWhenItGoes)
{
    const PolyRef start = Add(MakeGridTile(0, 0, 4.0f, 1));
    const int counterBefore = mesh->OffMeshChangeCounter();
    // The start lies 0.2 above the floor and snaps down to height 0. The end at x = 9 belongs to
    // tile 2, covering x 8-12, which is not in the mesh yet.
    const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0.2f, 1), Vector3f(9, 0, 1), 1));
    ASSERT_NE(0u, link);
    EXPECT_TRUE(IsOffMeshLinkRef(link));
    EXPECT_NE(counterBefore, mesh->OffMeshChangeCounter());
    const OffMeshLinkRecord* record = mesh->offMeshLinkByRef(link);
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(record->ends[0].connected);
    EXPECT_FALSE(record->ends[1].connected);
    EXPECT_EQ(Vector3f(1, 0, 1), record->ends[0].snappedPos);
    EXPECT_NE(nullptr, LinkTo(start, link));
    uint32_t userId = 0;
    EXPECT_EQ(kNavStatusSuccess, mesh->offMeshLinkUserId(link, userId));
    EXPECT_EQ(42u, userId);

    const PolyRef endTile = Add(MakeGridTile(2, 0, 4.0f, 1));
    // The record is looked up again after each change of the mesh, so the checks do not depend on
    // an earlier pointer staying valid.
    record = mesh->offMeshLinkByRef(link);
    EXPECT_TRUE(record->ends[1].connected);
    EXPECT_NE(nullptr, LinkTo(link, endTile));
    EXPECT_NE(nullptr, LinkTo(endTile, link));

    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(endTile, nullptr, nullptr));
    record = mesh->offMeshLinkByRef(link);
    EXPECT_FALSE(record->ends[1].connected);
    EXPECT_TRUE(record->ends[0].connected);
    // The link keeps its entry for the start polygon; the one for the removed tile must be gone,
    // or a search could follow it to a polygon that no longer exists.
    EXPECT_EQ(1u, LinksOf(link).size());

    const PolyRef again = Add(MakeGridTile(2, 0, 4.0f, 1));
    EXPECT_TRUE(mesh->offMeshLinkByRef(link)->ends[1].connected);
    EXPECT_NE(nullptr, LinkTo(link, again));
}

// An end just past a tile's border lies in the empty cell beside it but snaps
// onto the border polygon; that tile going and coming back must take the end
// along, in either link direction.
TEST_F(NavMeshLinkTest, EndSnappedAcrossATileBorderFollowsTheTileItSnappedTo)
{
    for (uint8_t direction : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(direction);
        MakeMesh(DefaultParams());
        const PolyRef startTile = Add(MakeGridTile(0, 1, 4.0f, 1));
        PolyRef tile = Add(MakeGridTile(0, 0, 4.0f, 1));
        // The end at x = 4.3 is 0.3 past the border, near enough to snap back to it, while its own
        // position falls in tile (1, 0), where nothing is loaded. The start sits in tile (0, 1),
        // so it must stay connected while tile (0, 0) is away.
        const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 5), Vector3f(4.3f, 0, 1), direction));
        ASSERT_NE(0u, link);
        ASSERT_TRUE(mesh->offMeshLinkByRef(link)->ends[1].connected);
        ASSERT_NE(nullptr, LinkTo(link, tile));

        ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(tile, nullptr, nullptr));
        EXPECT_FALSE(mesh->offMeshLinkByRef(link)->ends[1].connected);
        EXPECT_TRUE(mesh->offMeshLinkByRef(link)->ends[0].connected);
        EXPECT_EQ(std::vector<PolyRef>{startTile}, LinksOf(link)); // no link names the removed polygon

        // The reference is taken anew, because a tile added again need not get the reference it
        // had before.
        tile = Add(MakeGridTile(0, 0, 4.0f, 1));
        const OffMeshLinkRecord* record = mesh->offMeshLinkByRef(link);
        EXPECT_TRUE(record->ends[0].connected);
        EXPECT_TRUE(record->ends[1].connected);
        EXPECT_EQ(2u, LinksOf(link).size());
        EXPECT_NE(nullptr, LinkTo(link, tile));
    }
}

TEST_F(NavMeshLinkTest, RemovingAnotherSurfacesTileAtTheSameCoordinatesKeepsTheLink)
{
    const PolyRef first = Add(MakeGridTile(0, 0, 4.0f, 1), 1);
    const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 0));
    ASSERT_TRUE(mesh->offMeshLinkByRef(link)->ends[0].connected);
    // The second tile has the same coordinates but another surface, and lies three units higher.
    // Deciding by coordinates alone would cut the link when this tile is removed, although both
    // ends rest on the first.
    const PolyRef second = Add(MakeGridTile(0, 0, 4.0f, 1, {}, 3.0f), 2);
    ASSERT_NE(0u, second);
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(second, nullptr, nullptr));
    EXPECT_TRUE(mesh->offMeshLinkByRef(link)->ends[0].connected);
    EXPECT_TRUE(mesh->offMeshLinkByRef(link)->ends[1].connected);
    EXPECT_NE(nullptr, LinkTo(first, link));
    EXPECT_NE(nullptr, LinkTo(link, first));
    // Removing the tile it is snapped to does disconnect it.
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(first, nullptr, nullptr));
    EXPECT_FALSE(mesh->offMeshLinkByRef(link)->ends[0].connected);
    EXPECT_FALSE(mesh->offMeshLinkByRef(link)->ends[1].connected);
    EXPECT_TRUE(LinksOf(link).empty());
}

TEST_F(NavMeshLinkTest, OffMeshEndTooFarFromTheMeshStaysUnconnected)
{
    Add(MakeGridTile(0, 0, 4.0f, 1));
    // 0.8 above the surface: beyond the climb of 0.5.
    const PolyRef high = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0.8f, 1), Vector3f(2, 0, 2), 1));
    // Each end is judged by itself: the far end stays open while the near one connects, and the
    // link is created all the same.
    EXPECT_FALSE(mesh->offMeshLinkByRef(high)->ends[0].connected);
    EXPECT_TRUE(mesh->offMeshLinkByRef(high)->ends[1].connected);
    // 0.7 beside the tile edge: beyond the radius of 0.5.
    const PolyRef wide = mesh->addOffMeshLink(LinkParams(Vector3f(-0.7f, 0, 1), Vector3f(2, 0, 2), 1));
    EXPECT_FALSE(mesh->offMeshLinkByRef(wide)->ends[0].connected);
}

TEST_F(NavMeshLinkTest, OneWayOffMeshLinkIsEnteredOnlyFromItsStart)
{
    const PolyRef a = Add(MakeGridTile(0, 0, 4.0f, 1));
    const PolyRef b = Add(MakeGridTile(2, 0, 4.0f, 1));
    const PolyRef oneWay = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 1), Vector3f(9, 0, 1), 0));
    // Direction 0 gives the end polygon no link back into the off-mesh link, so a search standing
    // on b cannot enter it. The off-mesh link itself still lists both polygons.
    EXPECT_NE(nullptr, LinkTo(a, oneWay));
    EXPECT_EQ(nullptr, LinkTo(b, oneWay));
    EXPECT_NE(nullptr, LinkTo(oneWay, a));
    EXPECT_NE(nullptr, LinkTo(oneWay, b));
    Vector3f s, e;
    // The first argument is the polygon the link is entered from, and it decides the order of the
    // points: from a they run start to end, from b they are swapped. A polygon not linked to it
    // gives a plain failure.
    ASSERT_EQ(kNavStatusSuccess, mesh->offMeshLinkEndPoints(a, oneWay, s, e));
    EXPECT_EQ(Vector3f(1, 0, 1), s);
    EXPECT_EQ(Vector3f(9, 0, 1), e);
    ASSERT_EQ(kNavStatusSuccess, mesh->offMeshLinkEndPoints(b, oneWay, s, e));
    EXPECT_EQ(Vector3f(9, 0, 1), s);
    EXPECT_EQ(kNavStatusFailure, mesh->offMeshLinkEndPoints(a + 5, oneWay, s, e));
}

TEST_F(NavMeshLinkTest, RemovedOffMeshLinkLeavesNoLinksAndItsReferenceGoesStale)
{
    const PolyRef a = Add(MakeGridTile(0, 0, 4.0f, 1));
    const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 1));
    ASSERT_NE(0u, link);
    // Both ends rest on the same polygon and the link goes both ways, so that polygon holds two
    // links, one for each end. Removing the link must take both away.
    EXPECT_EQ(2u, LinksOf(a).size());
    ASSERT_EQ(kNavStatusSuccess, mesh->removeOffMeshLink(link));
    EXPECT_TRUE(LinksOf(a).empty());
    EXPECT_FALSE(mesh->isRefValid(link));
    EXPECT_EQ(nullptr, mesh->offMeshLinkByRef(link));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, mesh->removeOffMeshLink(link));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, mesh->setOffMeshLinkCost(link, 2.0f));
    const PolyRef reused = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 1));
    // The slot is used again, so the index is the same, but the reference as a whole differs. That
    // is what lets the mesh refuse an old reference instead of mistaking it for the new link.
    EXPECT_EQ(PolyRefPolyIndex(link), PolyRefPolyIndex(reused));
    EXPECT_NE(link, reused);
}

TEST_F(NavMeshLinkTest, DeactivatedOffMeshLinkStaysLinkedButFailsFilters)
{
    const PolyRef a = Add(MakeGridTile(0, 0, 4.0f, 1));
    const PolyRef link = mesh->addOffMeshLink(LinkParams(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 1));
    // Clearing the flags does not touch the links; it is the filter that turns the polygon away.
    // Code that walks links directly still meets a deactivated link and has to ask the filter.
    ASSERT_EQ(kNavStatusSuccess, mesh->setOffMeshLinkFlags(link, 0));
    EXPECT_NE(nullptr, LinkTo(a, link));
    EXPECT_FALSE(filter.PassFilter(mesh->polyFlags(link)));
    ASSERT_EQ(kNavStatusSuccess, mesh->setOffMeshLinkCost(link, -5.0f));
    // A negative cost is stored as -1 whatever its size, so -5 reads back as -1.
    EXPECT_EQ(-1.0f, mesh->offMeshLinkByRef(link)->costModifier);
}

TEST_F(NavMeshLinkTest, NeighboursPerEdgeComeFromTheLinks)
{
    const PolyRef left = Add(MakeGridTile(0, 0, 4.0f, 1));
    const PolyRef right = Add(SplitNeighbourTile(0.0f));
    Vector3f verts[6];
    PolyRef neis[6 * 4];
    ASSERT_EQ(4, mesh->polyVertsAndNeighbours(left, verts, neis, 4));
    // The neighbours are laid out edge by edge with four slots each, so edge 2 takes entries 8 to
    // 11. Entry 0 belongs to edge 0 at x = 0, where no tile borders, and stays 0.
    std::vector<PolyRef> edge2(neis + 8, neis + 12);
    EXPECT_NE(edge2.end(), std::find(edge2.begin(), edge2.end(), right | 0));
    EXPECT_NE(edge2.end(), std::find(edge2.begin(), edge2.end(), right | 1));
    EXPECT_EQ(0u, neis[0]);
    // Only one slot per edge: the second neighbour is dropped.
    PolyRef single[6];
    mesh->polyVertsAndNeighbours(left, nullptr, single, 1);
    EXPECT_NE(0u, single[2]);
}
}
