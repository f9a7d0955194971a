/*
 * Checks the two splice functions on bare polygon lists, then runs an AgentCorridor and a
 * PathRequestQueue over a small grid mesh. The splice tables go through one helper that works in a
 * fixed-size buffer, as the splicers edit the path in place. The corridor tests seed the corridor
 * with Reset, add SetPath where they need a longer path, and only then move, shorten or cross it.
 * The queue tests follow a request from Request through Update to TakeResult, or until it expires,
 * because a single slot must be freed before the next request is accepted.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Navigation/Crowd/PathCorridor.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace path_corridor_tests
{
using NavMeshTest::MakeGridTile;

struct SpliceCase
{
    const char* name;
    std::vector<PolyRef> path;
    std::vector<PolyRef> visited;
    // Must be at least path.size(): the buffer is resized to this, while the splice is still told
    // the full path length.
    int capacity;
    std::vector<PolyRef> expected;
};

// Path buffer, polygons in use, buffer capacity, then the other list and its length; returns the
// new number in use. Sharing one signature lets both splicers run through the same helper.
typedef int (*SpliceFunction)(PolyRef*, int, int, const PolyRef*, int);

void ExpectSplices(SpliceFunction splice, const std::vector<SpliceCase>& cases)
{
    for (const SpliceCase& c : cases)
    {
        std::vector<PolyRef> path = c.path;
        // Gives the splice room to grow in place. The zeros lie past the count passed in, so they
        // are not part of the path.
        path.resize(c.capacity, 0);
        const int n = splice(path.data(), static_cast<int>(c.path.size()), c.capacity, c.visited.data(),
                             static_cast<int>(c.visited.size()));
        // Drops the padding and leftovers past the returned count, so that only the live path is
        // compared.
        path.resize(n);
        EXPECT_EQ(c.expected, path) << c.name;
    }
}

TEST(PathCorridorSplice, WalkedPolygonsArePrependedInWalkOrder)
{
    // The walk is joined at the last polygon it shares with the path, and what follows there goes
    // in front, newest first. For {1, 2, 3} and the walk {1, 9, 8} that gives 8, 9, 1, 2, 3, and a
    // capacity of 4 drops the 3.
    ExpectSplices(SpliceWalkedPrefix, {
        {"walked back off the path", {1}, {1, 2}, 8, {2, 1}},
        {"walked forward along the path", {1, 2, 3, 4}, {1, 2, 3}, 8, {3, 4}},
        {"no shared polygon", {1, 2}, {7, 8}, 8, {1, 2}},
        {"capacity cuts the tail", {1, 2, 3}, {1, 9, 8}, 4, {8, 9, 1, 2}},
        {"stays on the first polygon", {5, 6}, {5}, 8, {5, 6}},
    });
}

class PathCorridorTest : public NavMeshTest::NavMeshFixture
{
protected:
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        // Two unconnected regions: x 0..4 and, past a gap, x 8..12.
        ASSERT_NE(0u, Add(MakeGridTile(0, 0, 4.0f, 4)));
        // Tile column 2 of size 4 starts at x = 8. Column 1 is left empty, which makes the gap
        // from 4 to 8.
        ASSERT_NE(0u, Add(MakeGridTile(2, 0, 4.0f, 4)));
        // The 4 is the growth step that the capacity checks below count on.
        ASSERT_TRUE(corridor.Init(mesh, 4));
    }
    void TearDown() override
    {
        // Freed before the base class takes down the mesh the corridor was initialised with.
        corridor.Free();
        NavMeshFixture::TearDown();
    }
    // Starts out empty, so TearDown can call Free even when an ASSERT ends SetUp before Init.
    AgentCorridor corridor = {};
};

TEST_F(PathCorridorTest, ResetAndSetKeepTheInvariants)
{
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_FALSE(corridor.IsStale());
    const PolyRef start = PolyAt(0.5f, 0.5f);
    corridor.Reset(start, Vector3f(0.5f, 0, 0.5f));
    EXPECT_EQ(1, corridor.pathCount);
    EXPECT_EQ(start, corridor.FirstPoly());

    // Polygon 0 still leaves a path of one entry, holding 0. Validity therefore has to be asked of
    // IsValid and cannot be read from the count.
    corridor.Reset(0, Vector3f(9, 9, 9));
    EXPECT_FALSE(corridor.IsValid());
    EXPECT_EQ(1, corridor.pathCount);
    EXPECT_EQ(0u, corridor.FirstPoly());
    EXPECT_FLOAT_EQ(0.5f, corridor.position.x); // unchanged

    // A path longer than the capacity grows it in steps of the growth step.
    const std::vector<PolyRef> path = FindPath(start, PolyAt(3.5f, 3.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f));
    // Five polygons do not fit one growth step of 4, so the capacity has to reach at least 8.
    ASSERT_GE(path.size(), 5u);
    // The height of 7 is off the floor on purpose, and the last argument marks the path as
    // partial.
    ASSERT_TRUE(corridor.SetPath(Vector3f(3.5f, 7.0f, 3.5f), query, path.data(), static_cast<int>(path.size()), true));
    EXPECT_EQ(static_cast<int>(path.size()), corridor.pathCount);
    EXPECT_EQ(0, corridor.capacity % 4);
    EXPECT_GE(corridor.capacity, corridor.pathCount);
    EXPECT_TRUE(corridor.IsPartial());
    EXPECT_FLOAT_EQ(0.0f, corridor.target.y); // dropped onto the last polygon

    corridor.SetStale(true);
    EXPECT_TRUE(corridor.IsStale());
    // Refused only because of the stale mark: the same call succeeds once the mark is cleared.
    EXPECT_FALSE(corridor.RetargetInLastPolygon(path.back(), Vector3f(3.2f, 0, 3.2f)));
    corridor.SetStale(false);
    EXPECT_TRUE(corridor.RetargetInLastPolygon(path.back(), Vector3f(3.2f, 0, 3.2f)));
    // The start is not the last polygon of the path, so the call is refused and the target keeps
    // the 3.2 accepted before.
    EXPECT_FALSE(corridor.RetargetInLastPolygon(start, Vector3f(0.2f, 0, 0.2f)));
    EXPECT_FLOAT_EQ(3.2f, corridor.target.x);

    // Collapses the path to its last polygon and moves the position onto the target, so z becomes
    // 3.2.
    corridor.SnapToTarget();
    EXPECT_EQ(1, corridor.pathCount);
    EXPECT_EQ(path.back(), corridor.FirstPoly());
    EXPECT_FLOAT_EQ(3.2f, corridor.position.z);
}

TEST_F(PathCorridorTest, OffMeshChangeMakesACorridorStale)
{
    corridor.Reset(PolyAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f));
    ASSERT_FALSE(corridor.IsStale());
    ASSERT_NE(0u, mesh->addOffMeshLink(NavMeshTest::LinkParams(Vector3f(3.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f), 1)));
    // No call on the corridor comes between the link and this check, so staleness has to follow
    // from the state of the mesh.
    EXPECT_TRUE(corridor.IsStale());
}

TEST_F(PathCorridorTest, MoveStartWalksTheFrontAndIgnoresPureHeightChanges)
{
    const PolyRef start = PolyAt(0.5f, 0.5f);
    corridor.Reset(start, Vector3f(0.5f, 0, 0.5f));
    // Only the height differs from the current position, so neither the position nor the path may
    // change.
    corridor.MoveStart(Vector3f(0.5f, 3.0f, 0.5f), query, &filter);
    EXPECT_FLOAT_EQ(0.0f, corridor.position.y);
    EXPECT_EQ(1, corridor.pathCount);

    // Going from x 0.5 to 2.5 crosses three one-unit cells. They end up in front in reverse walk
    // order, so the path reads cell 2..3, cell 1..2, start.
    corridor.MoveStart(Vector3f(2.5f, 0, 0.5f), query, &filter);
    EXPECT_EQ(PolyAt(2.5f, 0.5f), corridor.FirstPoly());
    EXPECT_FLOAT_EQ(2.5f, corridor.position.x);
    EXPECT_EQ(start, corridor.path[corridor.pathCount - 1]); // the walk back leads to where it began
    EXPECT_TRUE(corridor.IsValid());

    // Sliding stops at the edge of the region.
    corridor.MoveStart(Vector3f(6.0f, 0, 0.5f), query, &filter);
    EXPECT_LE(corridor.position.x, 4.0f);
}

TEST_F(PathCorridorTest, CornersStopAtTheTargetAndPassOnAPartialResult)
{
    const PolyRef start = PolyAt(0.5f, 0.5f);
    const std::vector<PolyRef> path = FindPath(start, PolyAt(3.5f, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f));
    corridor.Reset(start, Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(corridor.SetPath(Vector3f(3.5f, 0, 0.5f), query, path.data(), static_cast<int>(path.size()), false));
    Vector3f verts[4];
    uint8_t flags[4];
    PolyRef polys[4];
    int count = 0;
    // The way is straight, so its only corners are the two ends. With the start dropped, the
    // target alone remains and carries the end flag.
    const NavStatus s = corridor.ComputeCorners(verts, flags, polys, count, 4, query);
    EXPECT_TRUE(NavStatusSucceeded(s));
    ASSERT_EQ(1, count); // the start corner at the position is dropped
    EXPECT_NE(0, flags[0] & kStraightPathEnd);
    EXPECT_FLOAT_EQ(3.5f, verts[0].x);

    AgentCorridor empty = {};
    // A corridor without a path fails and also resets the count, which still held 1 from the call
    // above.
    EXPECT_TRUE(NavStatusFailed(empty.ComputeCorners(verts, flags, polys, count, 4, query)));
    EXPECT_EQ(0, count);
}

TEST_F(PathCorridorTest, QueueRunsOneSearchAndFreesUnclaimedResults)
{
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(32, 256, mesh));
    const PolyRef start = PolyAt(0.5f, 0.5f), end = PolyAt(3.5f, 3.5f);
    const int h = queue.Request(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f), filter);
    // Handle 0 means the request was refused. The h + 1 used below is a handle this queue has not
    // given out.
    ASSERT_NE(0, h);
    EXPECT_EQ(0, queue.Request(start, end, Vector3f(), Vector3f(), filter)); // one slot
    // Before the first Update the status has no bits set, so the request is neither running nor
    // finished.
    EXPECT_EQ(0u, queue.RequestStatus(h));
    int used = -1;
    // The first argument is the iteration budget and used returns what was spent. 100 is enough to
    // finish this search in one call.
    queue.Update(100, &used);
    EXPECT_GT(used, 0);
    EXPECT_TRUE(NavStatusSucceeded(queue.RequestStatus(h)));
    EXPECT_TRUE(NavStatusFailed(queue.RequestStatus(h + 1)));
    EXPECT_GE(queue.PathCount(h), 5);
    EXPECT_EQ(0, queue.PathCount(h + 1));

    // Unclaimed, the result survives three updates.
    for (int i = 0; i < 2; ++i)
    {
        queue.Update(100, &used);
        EXPECT_EQ(0, used);
        EXPECT_TRUE(NavStatusSucceeded(queue.RequestStatus(h))) << i;
    }
    // The result outlived the Update that finished it and the two idle ones above. This third idle
    // Update drops it and frees the slot.
    queue.Update(100, &used);
    EXPECT_TRUE(NavStatusFailed(queue.RequestStatus(h)));
    EXPECT_FALSE(queue.IsBusy());

    // A taken result frees the slot; the next handle differs.
    const int h2 = queue.Request(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f), filter);
    ASSERT_NE(0, h2);
    EXPECT_NE(h, h2);
    queue.Update(100, &used);
    PolyRef path[3];
    int count = 0, stamp = 0;
    Vector3f endPos;
    // The expired handle must not claim the newer result, and the failed attempt must leave that
    // result in place for h2.
    EXPECT_TRUE(NavStatusFailed(queue.TakeResult(h, path, count, endPos, stamp, 3)));
    ASSERT_TRUE(NavStatusSucceeded(queue.TakeResult(h2, path, count, endPos, stamp, 3)));
    EXPECT_EQ(3, count); // cut to the caller's room
    EXPECT_EQ(start, path[0]);
    // The stamp ties the path to the state of the off-mesh links at the time. A search marked
    // stale returns 0 instead.
    EXPECT_EQ(mesh->OffMeshChangeCounter(), stamp);
    EXPECT_FALSE(queue.IsBusy());
}

TEST_F(PathCorridorTest, SearchIntoAnotherRegionEndsPartial)
{
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(32, 256, mesh));
    const int h = queue.Request(PolyAt(0.5f, 0.5f), PolyAt(9.5f, 0.5f), Vector3f(0.5f, 0, 0.5f),
                                Vector3f(9.5f, 0, 0.5f), filter);
    int used = 0;
    // Five updates of four iterations allow 20 steps, enough for the 16 polygons of the start
    // tile. The limit also keeps a search that does not finish from hanging the test.
    for (int i = 0; i < 5 && !(queue.RequestStatus(h) & (kNavStatusSuccess | kNavStatusFailure)); ++i)
        queue.Update(4, &used);
    const NavStatus s = queue.RequestStatus(h);
    EXPECT_TRUE(NavStatusSucceeded(s));
    // Success and the partial detail are set together, so success alone does not mean the goal was
    // reached.
    EXPECT_TRUE(NavStatusHasDetail(s, kNavStatusPartialResult));
}

TEST_F(PathCorridorTest, StaleMarkOnlyTouchesARunningSearch)
{
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(32, 256, mesh));
    const PolyRef start = PolyAt(0.5f, 0.5f), end = PolyAt(3.5f, 3.5f);
    int h = queue.Request(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f), filter);
    int used = 0;
    // One iteration starts the search without finishing it, which is the state in which MarkStale
    // has an effect.
    queue.Update(1, &used);
    ASSERT_TRUE(NavStatusInProgress(queue.RequestStatus(h)));
    queue.MarkStale(h);
    // Marking does not cancel: the search runs on to a usable path, and only its stamp tells the
    // taker that it is out of date.
    while (NavStatusInProgress(queue.RequestStatus(h)))
        queue.Update(1, &used);
    PolyRef path[16];
    int count = 0, stamp = -1;
    Vector3f endPos;
    ASSERT_TRUE(NavStatusSucceeded(queue.TakeResult(h, path, count, endPos, stamp, 16)));
    EXPECT_EQ(0, stamp);

    h = queue.Request(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f), filter);
    queue.Update(100, &used);
    queue.MarkStale(h); // already finished: no effect
    ASSERT_TRUE(NavStatusSucceeded(queue.TakeResult(h, path, count, endPos, stamp, 16)));
    EXPECT_NE(0, stamp);
    // TakeResult has already freed the slot, so this also covers Cancel on an idle queue.
    queue.Cancel();
    EXPECT_FALSE(queue.IsBusy());
}

TEST(PathCorridorSplice, ShortcutReplacesTheFrontUpToTheSharedPolygon)
{
    // The shortcut keeps its own order and replaces the path up to the last polygon both share.
    // With {1, 2, 3, 4, 5} and {1, 9, 4} that is 4, so 1, 9 replace 1, 2, 3 and 4, 5 stay.
    ExpectSplices(SpliceShortcutPrefix, {
        {"straight over a detour", {1, 2, 3, 4, 5}, {1, 9, 4}, 8, {1, 9, 4, 5}},
        {"nothing shared", {1, 2}, {7, 8}, 8, {1, 2}},
        {"shared only at the start", {1, 2, 3}, {1, 7}, 8, {1, 2, 3}},
        {"capacity cuts the tail", {1, 2, 3, 4}, {1, 8, 9, 2}, 4, {1, 8, 9, 2}},
    });
}

TEST_F(PathCorridorTest, VisibleShortcutCutsACornerOfThePath)
{
    // A path that detours through (1, 1) on its way from (0, 0) to (2, 0).
    const PolyRef a = PolyAt(0.5f, 0.5f), b = PolyAt(0.5f, 1.5f), c = PolyAt(1.5f, 1.5f), d = PolyAt(1.5f, 0.5f),
                  e = PolyAt(2.5f, 0.5f);
    // Cells a and d are neighbours, so the straight ray crosses a, d, e and the two cells b and c
    // are the detour.
    const PolyRef detour[] = {a, b, c, d, e};
    corridor.Reset(a, Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(corridor.SetPath(Vector3f(2.5f, 0, 0.5f), query, detour, 5, false));
    corridor.ShortcutVisible(Vector3f(2.5f, 0, 0.5f), query, &filter);
    EXPECT_EQ((std::vector<PolyRef>{a, d, e}), std::vector<PolyRef>(corridor.path, corridor.path + corridor.pathCount));

    // A blocked ray changes nothing.
    ASSERT_TRUE(corridor.SetPath(Vector3f(2.5f, 0, 0.5f), query, detour, 5, false));
    // The region ends at x = 4, so the ray cannot reach 6.5. The five polygons just set again must
    // survive.
    corridor.ShortcutVisible(Vector3f(6.5f, 0, 0.5f), query, &filter);
    EXPECT_EQ(5, corridor.pathCount);
}

TEST_F(PathCorridorTest, LocalSearchFindsTheShorterWayOntoThePath)
{
    const PolyRef a = PolyAt(0.5f, 0.5f), b = PolyAt(0.5f, 1.5f), c = PolyAt(1.5f, 1.5f), d = PolyAt(1.5f, 0.5f),
                  e = PolyAt(2.5f, 0.5f);
    const PolyRef detour[] = {a, b, c, d, e};
    corridor.Reset(a, Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(corridor.SetPath(Vector3f(2.5f, 0, 0.5f), query, detour, 5, false));
    // Going a, d, e takes three polygons instead of five. Both ends must stay, since the agent
    // stands on the first and the target lies on the last.
    EXPECT_TRUE(corridor.ShortcutLocalSearch(query, &filter));
    EXPECT_EQ(a, corridor.FirstPoly());
    EXPECT_EQ(e, corridor.LastPoly());
    EXPECT_LT(corridor.pathCount, 5);

    const PolyRef two[] = {a, d};
    ASSERT_TRUE(corridor.SetPath(Vector3f(1.5f, 0, 0.5f), query, two, 2, false));
    EXPECT_FALSE(corridor.ShortcutLocalSearch(query, &filter)); // too short to bother
}

TEST_F(PathCorridorTest, CrossingALinkNotOnThePathChangesNothing)
{
    const PolyRef link =
        mesh->addOffMeshLink(NavMeshTest::LinkParams(Vector3f(3.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f), 1));
    ASSERT_NE(0u, link);
    const PolyRef a = PolyAt(2.5f, 0.5f), b = PolyAt(3.5f, 0.5f), far = PolyAt(8.5f, 0.5f);
    // The link has its own entry in the path, between the polygons at its two ends.
    const PolyRef path[] = {a, b, link, far};
    corridor.Reset(a, Vector3f(2.5f, 0, 0.5f));
    ASSERT_TRUE(corridor.SetPath(Vector3f(8.5f, 0, 0.5f), query, path, 4, false));
    Vector3f start, end;
    // This reference is not in the path, so the call must fail before it removes anything.
    EXPECT_FALSE(corridor.CrossOffMeshLink(link + 1, start, end, query));
    EXPECT_EQ(4, corridor.pathCount);

    // Drops everything up to and including the link, which leaves only far, and puts the position
    // at the link's far end. The two vectors receive the link's ends in travel order.
    ASSERT_TRUE(corridor.CrossOffMeshLink(link, start, end, query));
    EXPECT_EQ(1, corridor.pathCount);
    EXPECT_EQ(far, corridor.FirstPoly());
    EXPECT_NEAR(3.5f, start.x, 1e-4f);
    EXPECT_NEAR(8.5f, end.x, 1e-4f);
    EXPECT_NEAR(8.5f, corridor.position.x, 1e-4f);
}
}
