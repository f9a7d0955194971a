#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Core/Geometry/SpriteOutlineSimplify.h"
#include "Runtime/Core/Geometry/SpriteOutlineTrace.h"
#include "Tests/Core/SpriteOutline/OutlineTestSupport.h"

namespace outline_simplify_tests
{
namespace
{
OutlinePoint Pt(float x, float y)
{
    OutlinePoint p;
    memset(&p, 0, sizeof(p));
    p.x = x;
    p.y = y;
    p.removalCost = -1.0f;
    return p;
}

dynamic_array<OutlinePoint> Points(const std::vector<std::pair<float, float>>& xy)
{
    dynamic_array<OutlinePoint> p;
    for (const auto& v : xy)
        p.push_back(Pt(v.first, v.second));
    return p;
}

std::set<std::pair<float, float>> PointSet(const dynamic_array<OutlinePoint>& p)
{
    std::set<std::pair<float, float>> s;
    for (const OutlinePoint& q : p)
        s.insert({q.x, q.y});
    return s;
}

// Corner walk around the rectangle [x0, x1] x [y0, y1], counter-clockwise from (x0, y0).
dynamic_array<OutlinePoint> RectangleWalk(int x0, int y0, int x1, int y1)
{
    dynamic_array<OutlinePoint> p;
    for (int x = x0; x < x1; ++x) p.push_back(Pt(x, y0));
    for (int y = y0; y < y1; ++y) p.push_back(Pt(x1, y));
    for (int x = x1; x > x0; --x) p.push_back(Pt(x, y1));
    for (int y = y1; y > y0; --y) p.push_back(Pt(x0, y));
    return p;
}

// n points on a circle, counter-clockwise (or clockwise), as a path of the given kind.
OutlinePath CirclePath(int n, float radius, int kind, float cx = 50.0f, float cy = 50.0f)
{
    OutlinePath path;
    path.kind = kind;
    path.width = path.height = 100;
    for (int i = 0; i < n; ++i)
    {
        const float a = (kind == kOutlinePathOuter ? 1.0f : -1.0f) * 6.2831853f * i / n;
        path.savedPoints.push_back(Pt(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    path.points = path.savedPoints;
    CalculateOutlineBounds(path);
    return path;
}

// A star: alternating outer and inner radius, so half the vertices are reflex.
OutlinePath StarPath(int spikes, int kind, float inner = 20.0f)
{
    OutlinePath path;
    path.kind = kind;
    path.width = path.height = 100;
    for (int i = 0; i < spikes * 2; ++i)
    {
        const float a = (kind == kOutlinePathOuter ? 1.0f : -1.0f) * 6.2831853f * i / (spikes * 2);
        const float r = (i % 2) ? inner : 35.0f;
        path.savedPoints.push_back(Pt(50.0f + r * std::cos(a), 50.0f + r * std::sin(a)));
    }
    path.points = path.savedPoints;
    CalculateOutlineBounds(path);
    return path;
}

void PrepareCosts(dynamic_array<OutlinePoint>& p)
{
    for (size_t i = 0; i < p.size(); ++i)
        ComputeOutlineNormal(p, i);
    for (size_t i = 0; i < p.size(); ++i)
        ComputeOutlineConvexity(p, i);
    for (size_t i = 0; i < p.size(); ++i)
    {
        if (p[i].convexity == -1)
            ComputeVertexPushCost(p, i);
        else
            ComputeVertexCutCost(p, i);
    }
}
}

TEST(SpriteOutlineSimplify, RectangleWalkKeepsOnlyItsFourCorners)
{
    dynamic_array<OutlinePoint> p = RectangleWalk(2, 3, 8, 7);
    SimplifyContour(p, 0.0f);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(PointSet(p), (std::set<std::pair<float, float>>{{2, 3}, {8, 3}, {8, 7}, {2, 7}}));
    EXPECT_DOUBLE_EQ(SignedArea(p), 24.0);
    // Span order: the kept points after the first one, the first one last.
    EXPECT_EQ(p[3].x, 2.0f);
    EXPECT_EQ(p[3].y, 3.0f);
}

TEST(SpriteOutlineSimplify, OffsetMovesCornersOutAlongTheirNormals)
{
    dynamic_array<OutlinePoint> p = RectangleWalk(0, 0, 6, 4);
    SimplifyContour(p, 1.0f);
    ASSERT_EQ(p.size(), 4u);
    const float d = std::sqrt(0.5f);
    for (const OutlinePoint& q : p)
    {
        // Every corner moved diagonally away from the centre (3, 2) by one unit.
        EXPECT_NEAR(std::fabs(q.normalX), d, 1e-6f);
        EXPECT_NEAR(std::fabs(q.normalY), d, 1e-6f);
        const float cornerX = q.x - q.normalX, cornerY = q.y - q.normalY;
        EXPECT_NEAR(std::fmin(std::fabs(cornerX), std::fabs(cornerX - 6.0f)), 0.0f, 1e-5f) << cornerX;
        EXPECT_NEAR(std::fmin(std::fabs(cornerY), std::fabs(cornerY - 4.0f)), 0.0f, 1e-5f) << cornerY;
        EXPECT_GT((q.x - 3.0f) * q.normalX, 0.0f);
        EXPECT_GT((q.y - 2.0f) * q.normalY, 0.0f);
    }
    EXPECT_NEAR(SignedArea(p), (6 + 2 * d) * (4 + 2 * d), 1e-4);
}

TEST(SpriteOutlineSimplify, DigitalLineOfTwoNeighbouringDirectionsBecomesOneEdge)
{
    // (0,0) -> (12,6) by steps east, north-east (slope 1/2), back west along
    // y = 6 and down the left side.
    std::vector<std::pair<float, float>> xy;
    for (int i = 0; i < 6; ++i)
    {
        xy.push_back({2.0f * i, float(i)});
        xy.push_back({2.0f * i + 1, float(i)});
    }
    for (int x = 12; x > 0; --x) xy.push_back({float(x), 6.0f});
    for (int y = 6; y > 0; --y) xy.push_back({0.0f, float(y)});
    dynamic_array<OutlinePoint> p = Points(xy);
    SimplifyContour(p, 0.0f);
    EXPECT_EQ(PointSet(p), (std::set<std::pair<float, float>>{{0, 0}, {12, 6}, {0, 6}}));
}

TEST(SpriteOutlineSimplify, FewerThanThreePointsAreLeftAlone)
{
    dynamic_array<OutlinePoint> p = Points({{1, 1}, {2, 1}});
    SimplifyContour(p, 5.0f);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x, 1.0f);
    EXPECT_EQ(p[1].y, 1.0f);
}

TEST(SpriteOutlineSimplify, SpanKeepsPointsBeyondHalfTheChordExtent)
{
    // Chord (0,0) -> (10,0): tolerance 5 on |cross| = 10 * distance, so points
    // further than 0.5 from the chord are kept and split the span.
    struct Case { float inner; bool kept; };
    const Case cases[] = {{0.5f, false}, {0.4f, false}, {0.51f, true}, {-0.7f, true}};
    for (const Case& c : cases)
    {
        dynamic_array<OutlinePoint> p = Points({{0, 0}, {5, c.inner}, {10, 0}, {5, -20}});
        bool keep[4] = {false, false, false, false};
        SimplifyContourSpan(p, 0, 2, keep);
        EXPECT_EQ(keep[1], c.kept) << c.inner;
        EXPECT_TRUE(keep[2]);
        EXPECT_FALSE(keep[0]);
    }
    // With wrap: span 2 -> 0 has inner point 3, far from the chord.
    dynamic_array<OutlinePoint> p = Points({{0, 0}, {5, 0}, {10, 0}, {5, -20}});
    bool keep[4] = {false, false, false, false};
    SimplifyContourSpan(p, 2, 0, keep);
    EXPECT_TRUE(keep[3]);
    EXPECT_TRUE(keep[0]);
    EXPECT_FALSE(keep[1]);
}

TEST(SpriteOutlineSimplify, NormalsPointOutOfCounterClockwiseAndIntoClockwisePaths)
{
    dynamic_array<OutlinePoint> ccw = Points({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    dynamic_array<OutlinePoint> cw = Points({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    for (size_t i = 0; i < 4; ++i)
    {
        ComputeOutlineNormal(ccw, i);
        ComputeOutlineNormal(cw, i);
        EXPECT_GT((ccw[i].x - 2.0f) * ccw[i].normalX, 0.0f) << i; // away from the centre
        EXPECT_LT((cw[i].x - 2.0f) * cw[i].normalX, 0.0f) << i;   // towards it
        EXPECT_NEAR(ccw[i].normalX * ccw[i].normalX + ccw[i].normalY * ccw[i].normalY, 1.0f, 1e-6f);
    }
    // Coinciding neighbours and a spike back along the same line give no normal.
    dynamic_array<OutlinePoint> degenerate = Points({{1, 1}, {1, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 0}});
    ComputeOutlineNormal(degenerate, 1);
    EXPECT_EQ(degenerate[1].normalX, 0.0f);
    EXPECT_EQ(degenerate[1].normalY, 0.0f);
    ComputeOutlineNormal(degenerate, 4);
    EXPECT_EQ(degenerate[4].normalX, 0.0f);
    EXPECT_EQ(degenerate[4].normalY, 0.0f);
}

TEST(SpriteOutlineSimplify, ConvexitySigns)
{
    struct Case { float px, py, qx, qy, nx, ny; int sign; const char* name; };
    const Case cases[] = {
        {4, 0, 4, 4, 0, 4, -1, "convex corner of a counter-clockwise path"},
        {4, 0, 2, 2, 0, 4, 1, "reflex corner of a counter-clockwise path"},
        {0, 0, 1, 0, 2, 0, -1, "collinear, heading +x"},
        {2, 0, 1, 0, 0, 0, 1, "collinear, heading -x"},
        {0, 0, 0, 1, 0, 2, 1, "collinear, heading +y"},
        {0, 2, 0, 1, 0, 0, -1, "collinear, heading -y"},
        {1, 1, 1, 1, 1, 1, -1, "all coincide"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<OutlinePoint> p = Points({{c.px, c.py}, {c.qx, c.qy}, {c.nx, c.ny}});
        ComputeOutlineConvexity(p, 1);
        EXPECT_EQ(p[1].convexity, c.sign) << c.name;
    }
}

TEST(SpriteOutlineSimplify, CutCostIsTwiceTheAreaAddedOrMinusOne)
{
    // Notch at (2, 1) in the bottom edge of a counter-clockwise square.
    dynamic_array<OutlinePoint> p = Points({{0, 0}, {2, 1}, {4, 0}, {4, 4}, {0, 4}});
    ComputeVertexCutCost(p, 1);
    EXPECT_FLOAT_EQ(p[1].removalCost, 4.0f); // triangle (0,0) (2,1) (4,0) has area 2
    EXPECT_EQ(p[1].displacement, 0.0f);
    ComputeVertexCutCost(p, 3); // convex corner: cutting it would shrink the shape
    EXPECT_EQ(p[3].removalCost, -1.0f);
}

TEST(SpriteOutlineSimplify, PushCostPutsTheVertexOnTheNeighboursNewEdge)
{
    OutlinePath path = CirclePath(16, 20.0f, kOutlinePathOuter);
    dynamic_array<OutlinePoint>& p = path.points;
    PrepareCosts(p);
    for (size_t q = 0; q < p.size(); ++q)
    {
        ASSERT_EQ(p[q].convexity, -1) << q;
        ASSERT_GE(p[q].removalCost, 0.0f) << q;
        const float t = p[q].displacement;
        ASSERT_GT(t, 0.0f);
        const OutlinePoint& a = p[(q + 15) % 16];
        const OutlinePoint& b = p[(q + 1) % 16];
        const float ax = a.x + t * a.normalX, ay = a.y + t * a.normalY;
        const float bx = b.x + t * b.normalX, by = b.y + t * b.normalY;
        const float cross = (bx - ax) * (p[q].y - ay) - (by - ay) * (p[q].x - ax);
        EXPECT_NEAR(cross, 0.0f, 1e-3f) << q;
    }
}

TEST(SpriteOutlineSimplify, PushCostRefusesParallelOrOpposedNormalsAndShortPaths)
{
    // Along a straight run the neighbours' normals are equal: no push possible.
    dynamic_array<OutlinePoint> straight = Points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 4}, {0, 4}});
    PrepareCosts(straight);
    ComputeVertexPushCost(straight, 2);
    EXPECT_EQ(straight[2].removalCost, -1.0f);
    // A sharp spike: the neighbours' normals point away from each other.
    dynamic_array<OutlinePoint> spike = Points({{0, 1}, {10, 1}, {20, 2}, {10, 3}, {0, 3}});
    PrepareCosts(spike);
    ASSERT_LT(spike[1].normalX * spike[3].normalX + spike[1].normalY * spike[3].normalY, 0.0f);
    ComputeVertexPushCost(spike, 2);
    EXPECT_EQ(spike[2].removalCost, -1.0f);
    // Four points are too few.
    dynamic_array<OutlinePoint> square = Points({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    PrepareCosts(square);
    ComputeVertexPushCost(square, 2);
    EXPECT_EQ(square[2].removalCost, -1.0f);
}

TEST(SpriteOutlineSimplify, SegmentCrossingRules)
{
    OutlinePath path;
    path.points = Points({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_TRUE(SegmentCrossesOutline(path, 2, 2, 6, 2));   // leaves through the right edge
    EXPECT_FALSE(SegmentCrossesOutline(path, 1, 1, 3, 3));  // inside
    EXPECT_TRUE(SegmentCrossesOutline(path, 2, 2, 4, 2));   // ends on an edge: parameter 1 counts
    EXPECT_FALSE(SegmentCrossesOutline(path, 0, 0, 4, 4));  // diagonal: every edge shares an end
    EXPECT_FALSE(SegmentCrossesOutline(path, 1, 0, 3, 0));  // along the bottom edge: collinear
    EXPECT_FALSE(SegmentCrossesOutline(path, 1, 5, 3, 5));  // parallel, outside
    // Skipping a vertex ignores both its edges.
    EXPECT_FALSE(SegmentCrossesOutline(path, 2, 2, 6, 2, 2));
    EXPECT_TRUE(SegmentCrossesOutline(path, 2, 2, 6, 2, 0));
}

// The push of a convex vertex: Q lies on P'N' by construction, so the edges
// through Q always touch the new edge at Q and must not count as crossings.
TEST(SpriteOutlineSimplify, PushRemovalMovesBothNeighbours)
{
    OutlinePath path = CirclePath(12, 24.0f, kOutlinePathOuter);
    PrepareCosts(path.points);
    const int q = FindCheapestOutlineVertex(path);
    ASSERT_GE(q, 0);
    ASSERT_EQ(path.points[q].convexity, -1);
    const dynamic_array<OutlinePoint> before = path.points;
    const double areaBefore = SignedArea(path.points);
    ASSERT_TRUE(RemoveCheapestOutlineVertex(path));
    ASSERT_EQ(path.points.size(), 11u);

    const OutlinePoint& oldQ = before[q];
    const OutlinePoint& oldP = before[(q + 11) % 12];
    const OutlinePoint& oldN = before[(q + 1) % 12];
    const OutlinePoint& newP = path.points[(q + 11) % 12 - (q == 0 ? 1 : 0)];
    const OutlinePoint& newN = path.points[q % 11];
    EXPECT_NEAR(newP.x, oldP.x + oldQ.displacement * oldP.normalX, 1e-5f);
    EXPECT_NEAR(newP.y, oldP.y + oldQ.displacement * oldP.normalY, 1e-5f);
    EXPECT_NEAR(newN.x, oldN.x + oldQ.displacement * oldN.normalX, 1e-5f);
    EXPECT_NEAR(newN.y, oldN.y + oldQ.displacement * oldN.normalY, 1e-5f);
    EXPECT_FLOAT_EQ(newP.accumulatedCost, oldQ.removalCost);
    EXPECT_FLOAT_EQ(newN.accumulatedCost, oldQ.removalCost);
    EXPECT_GT(SignedArea(path.points), areaBefore);
    // Work list: the two points on each side, renumbered after the erase.
    std::set<int> listed(path.workList.begin(), path.workList.end());
    EXPECT_EQ(listed.size(), 4u);
    for (int i : listed)
        EXPECT_LT(i, 11);
}

TEST(SpriteOutlineSimplify, CutRemovalListsBothNeighboursAndRefusesCrossings)
{
    // Counter-clockwise square with a shallow notch: the notch is the only cut.
    OutlinePath path;
    path.kind = kOutlinePathOuter;
    path.points = Points({{0, 0}, {5, 1}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
    PrepareCosts(path.points);
    for (size_t i = 0; i < path.points.size(); ++i)
        if (i != 1)
            path.points[i].removalCost = -1.0f;
    ASSERT_TRUE(RemoveCheapestOutlineVertex(path));
    ASSERT_EQ(path.points.size(), 5u);
    EXPECT_EQ(path.points[1].x, 10.0f);
    EXPECT_FLOAT_EQ(path.points[0].accumulatedCost, 10.0f);
    EXPECT_FLOAT_EQ(path.points[1].accumulatedCost, 10.0f);
    // The vertex before and the former next one are both recomputed next.
    EXPECT_EQ(std::set<int>(path.workList.begin(), path.workList.end()), (std::set<int>{0, 1}));

    // A cut whose chord would pass through another part of the path is refused.
    OutlinePath blocked;
    blocked.points = Points({{0, 0}, {5, 3}, {10, 0}, {10, 10}, {6, 10}, {5, 1}, {4, 10}, {0, 10}});
    blocked.points[5].y = -1.0f; // the finger reaches through the chord (0,0)-(10,0)
    for (OutlinePoint& p : blocked.points)
        p.removalCost = -1.0f;
    blocked.points[1].removalCost = 1.0f;
    blocked.points[1].convexity = 1;
    EXPECT_FALSE(RemoveCheapestOutlineVertex(blocked));
    EXPECT_EQ(blocked.points.size(), 8u);
    EXPECT_EQ(blocked.points[1].removalCost, -1.0f);
}

TEST(SpriteOutlineSimplify, CheapestVertexCountsAccumulatedCostAndSkipsUnremovable)
{
    OutlinePath path;
    path.points = Points({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const float removal[4] = {-1.0f, 3.0f, 2.0f, 2.5f};
    const float accumulated[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i)
    {
        path.points[i].removalCost = removal[i];
        path.points[i].accumulatedCost = accumulated[i];
    }
    EXPECT_EQ(FindCheapestOutlineVertex(path), 1); // 3 + 0 ties 2 + 1 and 2.5 + 0.5: the first wins
    path.points[1].removalCost = -1.0f;
    EXPECT_EQ(FindCheapestOutlineVertex(path), 2);
    for (OutlinePoint& p : path.points)
        p.removalCost = -1.0f;
    EXPECT_EQ(FindCheapestOutlineVertex(path), -1);
}

TEST(SpriteOutlineSimplify, ReductionTargetsAndMinimum)
{
    struct Case { int points; bool star; float reduction; size_t expected; const char* name; };
    const Case cases[] = {
        {4, false, 1.0f, 4, "fewer than 5 points: nothing removed"},
        {8, false, 0.0f, 7, "target equal to the count still removes one"},
        {8, false, -3.0f, 7, "negative counts as 0"},
        {40, false, 0.5f, 19, "half: target 20, ends one below"},
        {40, false, 0.75f, 9, "a quarter: target 10, ends one below"},
        {8, true, 1.0f, 4, "everything: target raised to 5, ends one below"},
        {8, true, 7.0f, 4, "above 1 counts as 1"},
        // A convex shape stops once the neighbours of every vertex have normals
        // 90 degrees or more apart: no push is possible, and nothing is reflex.
        {30, false, 1.0f, 7, "stops when no vertex can go"},
    };
    for (const Case& c : cases)
    {
        OutlinePath path = c.star ? StarPath(c.points / 2, kOutlinePathOuter) : CirclePath(c.points, 30.0f, kOutlinePathOuter);
        // Wide bounds: the clip must not add points here.
        path.minX = path.minY = 0.0f;
        path.maxX = path.maxY = 100.0f;
        ReduceOutlinePath(path, c.reduction);
        EXPECT_EQ(path.points.size(), c.expected) << c.name;
        // The saved points stay as they were.
        EXPECT_EQ(path.savedPoints.size(), size_t(c.points)) << c.name;
    }
}

TEST(SpriteOutlineSimplify, ReductionClipsOuterPathsButNotHoles)
{
    for (int kind : {int(kOutlinePathOuter), int(kOutlinePathHole)})
    {
        OutlinePath path = CirclePath(30, 30.0f, kind);
        // Bounds inside the circle: clipping shows plainly.
        path.minX = path.minY = 40.0f;
        path.maxX = path.maxY = 60.0f;
        ReduceOutlinePath(path, 0.0f);
        bool beyond = false;
        for (const OutlinePoint& p : path.points)
            beyond = beyond || p.x < 40.0f || p.x > 60.0f || p.y < 40.0f || p.y > 60.0f;
        EXPECT_EQ(beyond, kind == kOutlinePathHole) << char(kind);
        if (kind == kOutlinePathOuter)
        {
            EXPECT_EQ(path.points.size(), 4u);
            EXPECT_NEAR(SignedArea(path.points), 400.0, 1e-3);
        }
    }
}

TEST(SpriteOutlineSimplify, ReductionOnlyGrowsTheShape)
{
    for (int kind : {int(kOutlinePathOuter), int(kOutlinePathHole)})
    {
        for (float r : {0.0f, 0.3f, 0.6f, 1.0f})
        {
            for (int spikes : {5, 9, 16})
            {
                OutlinePath path = StarPath(spikes, kind);
                // Wide bounds: clipping must not hide what reduction did.
                path.minX = path.minY = 0.0f;
                path.maxX = path.maxY = 100.0f;
                const double before = SignedArea(path.savedPoints);
                ReduceOutlinePath(path, r);
                const double after = SignedArea(path.points);
                ASSERT_LT(path.points.size(), size_t(spikes * 2));
                // The opaque side only grows: outer paths (positive area) get
                // bigger, holes (negative area) smaller, so the signed area rises.
                EXPECT_GE(after, before - 1e-3) << char(kind) << " " << spikes << " " << r;
                // Every original vertex is still inside or on the reduced shape.
                for (const OutlinePoint& v : path.savedPoints)
                {
                    bool inside = false;
                    for (size_t i = 0, j = path.points.size() - 1; i < path.points.size(); j = i++)
                    {
                        const OutlinePoint& a = path.points[i];
                        const OutlinePoint& b = path.points[j];
                        if ((a.y > v.y) != (b.y > v.y) && v.x < (b.x - a.x) * (v.y - a.y) / (b.y - a.y) + a.x)
                            inside = !inside;
                    }
                    // Shrink the test point a little towards the centre so points on the boundary count.
                    const float sx = 50.0f + (v.x - 50.0f) * 0.999f, sy = 50.0f + (v.y - 50.0f) * 0.999f;
                    bool insideShrunk = false;
                    for (size_t i = 0, j = path.points.size() - 1; i < path.points.size(); j = i++)
                    {
                        const OutlinePoint& a = path.points[i];
                        const OutlinePoint& b = path.points[j];
                        if ((a.y > sy) != (b.y > sy) && sx < (b.x - a.x) * (sy - a.y) / (b.y - a.y) + a.x)
                            insideShrunk = !insideShrunk;
                    }
                    // Outer: every old vertex is still covered.
                    if (kind == kOutlinePathOuter)
                    {
                        EXPECT_TRUE(inside || insideShrunk) << spikes << " " << r;
                    }
                }
            }
        }
    }
}

TEST(SpriteOutlineSimplify, BoundsAreClampedToTheImage)
{
    OutlinePath path;
    path.width = 10;
    path.height = 8;
    path.points = Points({{-0.7f, 2.0f}, {4.0f, -1.0f}, {10.7f, 3.0f}, {5.0f, 8.5f}});
    CalculateOutlineBounds(path);
    EXPECT_EQ(path.minX, 0.0f);
    EXPECT_EQ(path.minY, 0.0f);
    EXPECT_EQ(path.maxX, 10.0f);
    EXPECT_EQ(path.maxY, 8.0f);
    path.points = Points({{2.5f, 3.5f}, {4.0f, 1.25f}});
    CalculateOutlineBounds(path);
    EXPECT_EQ(path.minX, 2.5f);
    EXPECT_EQ(path.minY, 1.25f);
    EXPECT_EQ(path.maxX, 4.0f);
    EXPECT_EQ(path.maxY, 3.5f);
}

TEST(SpriteOutlineSimplify, ClippingCutsThePathAtItsBounds)
{
    OutlinePath path;
    path.points = Points({{-1, -1}, {5, -1}, {5, 5}, {-1, 5}});
    path.minX = path.minY = 0.0f;
    path.maxX = 4.0f;
    path.maxY = 3.0f;
    ClipOutlineToBounds(path);
    EXPECT_EQ(PointSet(path.points), (std::set<std::pair<float, float>>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    EXPECT_DOUBLE_EQ(SignedArea(path.points), 12.0);

    // A triangle poking out of the right side; points on a side count as inside.
    OutlinePath tri;
    tri.points = Points({{0, 0}, {8, 2}, {0, 4}});
    tri.minX = tri.minY = 0.0f;
    tri.maxX = 4.0f;
    tri.maxY = 4.0f;
    ClipOutlineToBounds(tri);
    EXPECT_EQ(PointSet(tri.points), (std::set<std::pair<float, float>>{{0, 0}, {4, 1}, {4, 3}, {0, 4}}));
    EXPECT_EQ(tri.points.size(), 4u);

    const OutlinePoint s = Pt(0, 0), e = Pt(4, 8);
    const OutlinePoint top = IntersectOutlineEdgeWithBoundsSide(s, e, 3, 2.0f);
    EXPECT_FLOAT_EQ(top.x, 1.0f);
    EXPECT_FLOAT_EQ(top.y, 2.0f);
    const OutlinePoint right = IntersectOutlineEdgeWithBoundsSide(s, e, 1, 3.0f);
    EXPECT_FLOAT_EQ(right.x, 3.0f);
    EXPECT_FLOAT_EQ(right.y, 6.0f);
}

TEST(SpriteOutlineSimplify, AutomaticReductionFromAreaAndPointBudget)
{
    const float k = 0x1.aaaaaap-12f;
    uint32_t bits;
    memcpy(&bits, &k, sizeof(bits));
    ASSERT_EQ(bits, 0x39D55555u);

    SpriteOutline outline;
    OutlinePath& outer = outline.AddPath();
    outer.kind = kOutlinePathOuter;
    outer.savedPoints.resize_initialized(10, Pt(0, 0));
    OutlinePath& hole = outline.AddPath();
    hole.kind = kOutlinePathHole;
    hole.savedPoints.resize_initialized(30, Pt(0, 0));
    // S = (10 - 2) + 2 = 10.
    EXPECT_FLOAT_EQ(ComputeAutomaticReduction(outline, 1000.0f), 1.0f - k * 1000.0f / 10.0f);
    EXPECT_EQ(ComputeAutomaticReduction(outline, 1e6f), 0.0f);  // clamped below
    EXPECT_EQ(ComputeAutomaticReduction(outline, -1e6f), 1.0f); // clamped above

    SpriteOutline empty;
    EXPECT_EQ(ComputeAutomaticReduction(empty, 0.0f), 0.0f);
}

TEST(SpriteOutlineSimplify, CollinearPointsAreRemoved)
{
    struct Case { std::vector<std::pair<float, float>> in; std::vector<std::pair<float, float>> out; const char* name; };
    const Case cases[] = {
        {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, "middle point"},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}, "run of middle points"},
        {{{0, 0}, {2, 0.00009f}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}, "within 0.0001"},
        {{{0, 0}, {2, 0.001f}, {4, 0}, {4, 4}}, {{0, 0}, {2, 0.001f}, {4, 0}, {4, 4}}, "beyond 0.0001"},
        {{{0, 0}, {0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}, "duplicate"},
        {{{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{4, 0}, {4, 4}, {0, 4}, {0, 0}}, "first on the closing segment"},
        {{{4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 0}}, {{4, 0}, {4, 4}, {0, 4}, {0, 0}}, "last on the closing segment"},
        {{{0, 0}, {4, 0}, {2, 0}, {2, 3}}, {{0, 0}, {4, 0}, {2, 0}, {2, 3}}, "spike back along the line stays"},
        {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, "two points"},
    };
    for (const Case& c : cases)
    {
        OutlinePath path;
        path.points = Points(c.in);
        RemoveCollinearOutlinePoints(path);
        std::vector<std::pair<float, float>> got;
        for (const OutlinePoint& p : path.points)
            got.push_back({p.x, p.y});
        EXPECT_EQ(got, c.out) << c.name;
    }
}

TEST(SpriteOutlineSimplify, PointOnSegmentIsClampedToTheEnds)
{
    EXPECT_TRUE(IsPointOnSegment(1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0001f));
    EXPECT_FALSE(IsPointOnSegment(3.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0001f)); // on the line, past the end
    EXPECT_TRUE(IsPointOnSegment(2.00005f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0001f));
    EXPECT_TRUE(IsPointOnSegment(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0001f));  // zero-length segment
    EXPECT_FALSE(IsPointOnSegment(1.0f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0001f));
}
} // namespace outline_simplify_tests
