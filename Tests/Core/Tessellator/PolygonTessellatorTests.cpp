#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include "Tests/Core/Tessellator/TessRunHelpers.h"

namespace polygon_tessellator_tests
{
namespace
{
const float kNormalZ[3] = {0.0f, 0.0f, 1.0f};

Contour Square(float x0, float y0, float size, bool counterClockwise = true)
{
    Contour c = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!counterClockwise) c = {c[0], c[3], c[2], c[1]};
    return c;
}

bool IsConvex(const TessRun& r, int i)
{
    const std::vector<int> p = r.Polygon(i);
    for (size_t k = 0; k < p.size(); ++k)
    {
        const int a = p[k], b = p[(k + 1) % p.size()], c = p[(k + 2) % p.size()];
        const double cross = (r.X(b) - r.X(a)) * (r.Y(c) - r.Y(a)) - (r.Y(b) - r.Y(a)) * (r.X(c) - r.X(a));
        if (cross * (r.SignedArea(i) >= 0 ? 1 : -1) < -1e-9) return false;
    }
    return true;
}
}

TEST(PolygonTessellator, SquareInEitherOrientationGivesTwoTriangles)
{
    for (bool ccw : {true, false})
    {
        for (int rule : {kTessWindingOdd, kTessWindingNonZero})
        {
            TessRun r = RunTessellator({Square(0, 0, 1, ccw)}, rule);
            ASSERT_EQ(r.ok, 1);
            ASSERT_EQ(r.elementCount, 2) << ccw << " " << rule;
            EXPECT_EQ(r.vertexCount, 4);
            EXPECT_NEAR(std::fabs(r.TotalSignedArea()), 1.0, 1e-6);
            // Both triangles wind the same way, the way the input does.
            EXPECT_GT(r.SignedArea(0) * r.SignedArea(1), 0.0);
            EXPECT_EQ(r.SignedArea(0) > 0, ccw);
            std::set<int> original(r.indices.begin(), r.indices.end());
            EXPECT_EQ(original, (std::set<int>{0, 1, 2, 3}));
        }
    }
}

TEST(PolygonTessellator, OverlappingSquaresUnderEachWindingRule)
{
    const std::vector<Contour> squares = {Square(0, 0, 2), Square(1, 1, 2)};
    struct Case { int rule; double area; bool overlapCovered; bool cornerCovered; };
    const Case cases[] = {
        {kTessWindingOdd, 6.0, false, true},
        {kTessWindingNonZero, 7.0, true, true},
        {kTessWindingPositive, 7.0, true, true},
        {kTessWindingNegative, 0.0, false, false},
        {kTessWindingAbsGeqTwo, 1.0, true, false},
        {17, 0.0, false, false},
    };
    for (const Case& c : cases)
    {
        TessRun r = RunTessellator(squares, c.rule, kTessPolygons, 3, kNormalZ);
        ASSERT_EQ(r.ok, 1) << c.rule;
        EXPECT_NEAR(r.TotalSignedArea(), c.area, 1e-5) << c.rule;
        EXPECT_EQ(r.Covers(1.3, 1.45), c.overlapCovered) << c.rule;
        EXPECT_EQ(r.Covers(0.3, 0.6), c.cornerCovered) << c.rule;
        EXPECT_EQ(r.Covers(2.5, 0.5), false) << c.rule;
    }
}

TEST(PolygonTessellator, FigureEightGetsCrossingVertexWithoutOriginalIndex)
{
    const std::vector<Contour> eight = {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}};
    for (int rule : {kTessWindingOdd, kTessWindingNonZero})
    {
        TessRun r = RunTessellator(eight, rule);
        ASSERT_EQ(r.ok, 1);
        ASSERT_EQ(r.elementCount, 2);
        ASSERT_EQ(r.vertexCount, 5);
        int crossings = 0;
        for (int v = 0; v < r.vertexCount; ++v)
        {
            if (r.indices[v] != -1) continue;
            ++crossings;
            EXPECT_NEAR(r.X(v), 1.0, 1e-6);
            EXPECT_NEAR(r.Y(v), 1.0, 1e-6);
        }
        EXPECT_EQ(crossings, 1);
        double abs = 0;
        for (int i = 0; i < r.elementCount; ++i) abs += std::fabs(r.SignedArea(i));
        EXPECT_NEAR(abs, 2.0, 1e-6);
        // Output triangles are counter-clockwise in the projection, whatever the lobe's winding.
        EXPECT_GT(r.SignedArea(0) * r.SignedArea(1), 0.0);
    }
    // Each lobe has winding +1 or -1: nothing has |w| >= 2, and positive keeps one lobe.
    EXPECT_EQ(RunTessellator(eight, kTessWindingAbsGeqTwo).elementCount, 0);
    TessRun positive = RunTessellator(eight, kTessWindingPositive, kTessPolygons, 3, kNormalZ);
    ASSERT_EQ(positive.elementCount, 1);
    EXPECT_NEAR(positive.TotalSignedArea(), 1.0, 1e-6);
}

TEST(PolygonTessellator, ConvexPolygonsStayWithinSizeAndConvex)
{
    Contour star, ring;
    for (int i = 0; i < 10; ++i)
    {
        const double a = i * 2 * M_PI / 10, r = (i % 2) ? 1.0 : 2.5;
        star.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    for (int i = 0; i < 12; ++i)
    {
        const double a = i * 2 * M_PI / 12;
        ring.push_back({float(3 * std::cos(a)), float(3 * std::sin(a))});
    }
    const Contour hole = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}; // clockwise: a hole under odd and non-zero
    const std::vector<std::vector<Contour>> inputs = {{star}, {ring}, {ring, hole}, {Square(0, 0, 1)}};
    for (const std::vector<Contour>& input : inputs)
    {
        const TessRun triangles = RunTessellator(input, kTessWindingOdd);
        const TessRun r = RunTessellator(input, kTessWindingOdd, kTessPolygons, 8);
        ASSERT_EQ(r.ok, 1);
        ASSERT_GT(r.elementCount, 0);
        EXPECT_LE(r.elementCount, triangles.elementCount);
        for (int i = 0; i < r.elementCount; ++i)
        {
            const std::vector<int> p = r.Polygon(i);
            EXPECT_GE(p.size(), 3u);
            EXPECT_LE(p.size(), 8u);
            for (size_t k = p.size(); k < 8; ++k)
                EXPECT_EQ(r.elements[size_t(i) * 8 + k], -1) << "unused entries are -1";
            EXPECT_TRUE(IsConvex(r, i));
        }
        EXPECT_NEAR(r.TotalSignedArea(), triangles.TotalSignedArea(), 1e-4);
    }
    // A convex 12-gon splits into convex parts of at most 8 vertices; a square becomes one quad.
    EXPECT_EQ(RunTessellator({Square(0, 0, 1)}, kTessWindingOdd, kTessPolygons, 8).elementCount, 1);
}

// Collinear pieces of crossing contours leave zero-area triangles, and joining
// them can give a face a spike: an edge with that face on both sides. Such an
// edge joins nothing; taking it as a join split the face under the walk, which
// then looped on a freed edge.
TEST(PolygonTessellator, ConvexJoinsNeverTakeAnEdgeBetweenAFaceAndItself)
{
    const std::vector<Contour> paths = {
        {{0, 4}, {1, 0}, {1, 1}},
        {{0, 3}, {3, 0.475f}, {0, 3}, {1, 4}, {2, 2}, {2, 0}, {3, 0.211f}},
        {{2, 4}, {2, 0.794f}, {2, 0}, {0, 0.394f}, {0, 0.572f}},
    };
    const TessRun triangles = RunTessellator(paths, kTessWindingOdd);
    ASSERT_EQ(triangles.ok, 1);
    ASSERT_GT(triangles.elementCount, 0);
    for (int polygonSize : {4, 6, 8, 16})
    {
        const TessRun r = RunTessellator(paths, kTessWindingOdd, kTessPolygons, polygonSize);
        ASSERT_EQ(r.ok, 1) << polygonSize;
        ASSERT_GT(r.elementCount, 0) << polygonSize;
        for (int i = 0; i < r.elementCount; ++i)
        {
            const std::vector<int> p = r.Polygon(i);
            EXPECT_GE(p.size(), 3u) << polygonSize;
            EXPECT_LE(p.size(), size_t(polygonSize)) << polygonSize;
            for (int v : p)
                EXPECT_LT(v, r.vertexCount) << polygonSize;
        }
        EXPECT_NEAR(r.TotalSignedArea(), triangles.TotalSignedArea(), 1e-4) << polygonSize;
    }
}

TEST(PolygonTessellator, ConnectedPolygonsNameTheirNeighbours)
{
    const TessRun r = RunTessellator({Square(0, 0, 1)}, kTessWindingNonZero, kTessConnectedPolygons, 3);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 2);
    ASSERT_EQ(r.elements.size(), 12u);
    for (int i = 0; i < 2; ++i)
    {
        int other = 0, boundary = 0;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(r.elements[i * 6 + k], 0);
            const int n = r.elements[i * 6 + 3 + k];
            if (n == 1 - i) ++other;
            else if (n == -1) ++boundary;
        }
        EXPECT_EQ(other, 1);
        EXPECT_EQ(boundary, 2);
    }
    // The neighbour entry sits at the shared edge: the edge from vertex k to k+1.
    for (int k = 0; k < 3; ++k)
    {
        if (r.elements[3 + k] != 1) continue;
        const int a = r.elements[k], b = r.elements[(k + 1) % 3];
        std::set<int> other = {r.elements[6], r.elements[7], r.elements[8]};
        EXPECT_TRUE(other.count(a) && other.count(b));
    }
}

TEST(PolygonTessellator, BoundaryContoursOfSeparateAndOverlappingSquares)
{
    const TessRun r = RunTessellator({Square(0, 0, 1), Square(3, 0, 1)}, kTessWindingOdd, kTessBoundaryContours);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 2);
    EXPECT_EQ(r.elements, (std::vector<int>{0, 4, 4, 4}));
    EXPECT_EQ(r.vertexCount, 8);

    // The union of two overlapping squares is one outline of 8 vertices, two of them crossings.
    const TessRun u = RunTessellator({Square(0, 0, 2), Square(1, 1, 2)}, kTessWindingNonZero, kTessBoundaryContours);
    ASSERT_EQ(u.elementCount, 1);
    EXPECT_EQ(u.elements, (std::vector<int>{0, 8}));
    int crossings = 0;
    for (int i : u.indices) crossings += i == -1;
    EXPECT_EQ(crossings, 2);
    double area = 0.0;
    for (int k = 0; k < 8; ++k)
        area += u.X(k) * u.Y((k + 1) % 8) - u.X((k + 1) % 8) * u.Y(k);
    EXPECT_NEAR(std::fabs(area) * 0.5, 7.0, 1e-5);
}

TEST(PolygonTessellator, DegenerateInputs)
{
    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    ASSERT_NE(tess, nullptr);
    EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 0) << "no contour yet";
    DestroyPolygonTessellator(tess);

    struct Case { const char* name; std::vector<Contour> input; int elements; double area; };
    const Case cases[] = {
        {"single point", {{{1, 1}}}, 0, 0.0},
        {"two points", {{{0, 0}, {1, 1}}}, 0, 0.0},
        {"two distinct of three", {{{0, 0}, {1, 1}, {0, 0}}}, 0, 0.0},
        {"collinear", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, 0, 0.0},
        {"collinear horizontal", {{{0, 0}, {2, 0}, {1, 0}}}, 0, 0.0},
        {"all equal", {{{2, 2}, {2, 2}, {2, 2}}}, 0, 0.0},
        {"repeated point", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}, 2, 1.0},
        {"empty contour next to a square", {{}, Square(0, 0, 1)}, 2, 1.0},
        {"shared vertex", {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {2, 1}, {2, 2}}}, 2, 1.0},
        {"T junction", {Square(0, 0, 2), {{2, 1}, {3, 0}, {3, 2}}}, 4, 5.0},
        {"shared edge", {Square(0, 0, 1), Square(1, 0, 1)}, 4, 2.0},
    };
    for (const Case& c : cases)
    {
        const TessRun r = RunTessellator(c.input, kTessWindingNonZero, kTessPolygons, 3, kNormalZ);
        EXPECT_EQ(r.ok, 1) << c.name;
        EXPECT_EQ(r.elementCount, c.elements) << c.name;
        EXPECT_NEAR(r.TotalSignedArea(), c.area, 1e-6) << c.name;
    }

    // The shared vertex is one output vertex.
    EXPECT_EQ(RunTessellator(cases[8].input, kTessWindingNonZero).vertexCount, 5);
    // Identical squares: winding 2 everywhere inside.
    const std::vector<Contour> twice = {Square(0, 0, 1), Square(0, 0, 1)};
    EXPECT_EQ(RunTessellator(twice, kTessWindingOdd).elementCount, 0);
    EXPECT_NEAR(RunTessellator(twice, kTessWindingNonZero, kTessPolygons, 3, kNormalZ).TotalSignedArea(), 1.0, 1e-6);
    EXPECT_NEAR(RunTessellator(twice, kTessWindingAbsGeqTwo, kTessPolygons, 3, kNormalZ).TotalSignedArea(), 1.0, 1e-6);
}

TEST(PolygonTessellator, NonFiniteOrHugeCoordinatesFailTheRun)
{
    const float bad[] = {NAN, INFINITY, -INFINITY, 1e30f, -2e17f};
    for (float b : bad)
    {
        PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
        ASSERT_NE(tess, nullptr);
        AddContours(tess, {Square(0, 0, 1), {{0, 0}, {b, 1}, {2, 2}}});
        EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 0) << b;
        EXPECT_EQ(tess->GetElementCount(), 0);
        // The failed run leaves nothing behind: the next one works.
        AddContours(tess, {Square(0, 0, 1)});
        EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 1);
        EXPECT_EQ(tess->GetElementCount(), 2);
        DestroyPolygonTessellator(tess);
    }
    // Large but usable coordinates still work.
    const TessRun r = RunTessellator({Square(-1e16f, -1e16f, 2e16f)}, kTessWindingOdd);
    EXPECT_EQ(r.elementCount, 2);
}

TEST(PolygonTessellator, ComputedNormalMakesInputCounterClockwiseGivenNormalDoesNot)
{
    const std::vector<Contour> cw = {Square(0, 0, 1, false)};
    EXPECT_EQ(RunTessellator(cw, kTessWindingPositive).elementCount, 2);
    EXPECT_EQ(RunTessellator(cw, kTessWindingPositive, kTessPolygons, 3, kNormalZ).elementCount, 0);
    EXPECT_EQ(RunTessellator(cw, kTessWindingNegative, kTessPolygons, 3, kNormalZ).elementCount, 2);
    const float down[3] = {0, 0, -1};
    EXPECT_EQ(RunTessellator(cw, kTessWindingPositive, kTessPolygons, 3, down).elementCount, 2);
}

TEST(PolygonTessellator, ThreeDimensionalInputWithStrideKeepsZ)
{
    // A unit square tilted about the y axis (z = x), with a padding float after each point.
    const float points[] = {0, 0, 0, 99, 1, 0, 1, 99, 1, 1, 1, 99, 0, 1, 0, 99};
    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    ASSERT_NE(tess, nullptr);
    tess->AddContour(3, points, 16, 4);
    ASSERT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 3, nullptr), 1);
    ASSERT_EQ(tess->GetElementCount(), 2);
    ASSERT_EQ(tess->GetVertexCount(), 4);
    double area = 0;
    for (int i = 0; i < 2; ++i)
    {
        const int* e = tess->GetElements() + i * 3;
        const float* a = tess->GetVertices() + e[0] * 3;
        const float* b = tess->GetVertices() + e[1] * 3;
        const float* c = tess->GetVertices() + e[2] * 3;
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    EXPECT_NEAR(area, std::sqrt(2.0), 1e-6);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(tess->GetVertices()[v * 3 + 2], tess->GetVertices()[v * 3]) << "z = x is kept";

    // Vertex size 2 drops z; vertex sizes are clamped to 2..3.
    tess->AddContour(3, points, 16, 4);
    ASSERT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 7, nullptr), 1);
    EXPECT_EQ(tess->GetVertexCount(), 4);
    tess->AddContour(3, points, 16, 4);
    ASSERT_EQ(tess->Tessellate(kTessWindingOdd, kTessBoundaryContours, 3, 1, nullptr), 1);
    EXPECT_EQ(tess->GetElements()[1], 4);
    std::set<std::pair<float, float>> corners;
    for (int k = 0; k < 4; ++k)
        corners.insert({tess->GetVertices()[2 * k], tess->GetVertices()[2 * k + 1]});
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})) << "2 floats per vertex";
    DestroyPolygonTessellator(tess);
}

TEST(PolygonTessellator, ReuseStartsIndicesAgainAndReplacesResults)
{
    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    ASSERT_NE(tess, nullptr);
    AddContours(tess, {Square(0, 0, 1), Square(5, 5, 1)});
    ASSERT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(tess->GetElementCount(), 4);

    AddContours(tess, {Square(10, 10, 2)});
    ASSERT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(tess->GetElementCount(), 2);
    ASSERT_EQ(tess->GetVertexCount(), 4);
    std::set<int> original(tess->GetVertexIndices(), tess->GetVertexIndices() + 4);
    EXPECT_EQ(original, (std::set<int>{0, 1, 2, 3}));
    for (int v = 0; v < 4; ++v)
        EXPECT_GE(tess->GetVertices()[v * 2], 10.0f);

    // Nothing added since the last run.
    EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(tess->GetElementCount(), 0);
    DestroyPolygonTessellator(tess);
}

TEST(PolygonTessellator, PolygonSizeBelowThreeStillHoldsTriangles)
{
    const TessRun r = RunTessellator({Square(0, 0, 1)}, kTessWindingOdd, kTessPolygons, 1);
    ASSERT_EQ(r.elementCount, 2);
    EXPECT_NEAR(std::fabs(r.TotalSignedArea()), 1.0, 1e-6);
}

namespace
{
// A contour with many crossings: a star polygon {n/k}.
Contour StarPolygon(int n, int k, float radius)
{
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        const double a = (i * k % n) * 2 * M_PI / n;
        c.push_back({float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return c;
}
}

TEST(PolygonTessellator, EveryAllocationFailureIsReportedAndLeavesNothingBehind)
{
    const std::vector<Contour> input = {StarPolygon(11, 4, 10.0f), Square(-3, -3, 6)};
    const double expected = RunTessellator(input, kTessWindingNonZero, kTessPolygons, 3, kNormalZ).TotalSignedArea();
    ASSERT_GT(expected, 1.0);

    // Count the allocations of a good run with the smallest pools (many blocks).
    CountingAllocator counter;
    TessellatorSettings settings = counter.Settings(16);
    {
        PolygonTessellator* tess = CreatePolygonTessellator(&settings);
        AddContours(tess, input);
        ASSERT_EQ(tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, kNormalZ), 1);
        DestroyPolygonTessellator(tess);
    }
    const long total = counter.attempts;
    ASSERT_GT(total, 20);

    for (long failAt = 0; failAt < total; ++failAt)
    {
        CountingAllocator alloc;
        alloc.failAt = failAt; // one failure; the creation (attempt 0..) may be the one that fails
        TessellatorSettings s = alloc.Settings(16);
        PolygonTessellator* tess = CreatePolygonTessellator(&s);
        if (tess == nullptr)
        {
            EXPECT_EQ(alloc.Live(), 0) << failAt;
            continue;
        }
        AddContours(tess, input);
        EXPECT_EQ(tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, kNormalZ), 0) << failAt;

        // The same tessellator works again once memory is back.
        AddContours(tess, input);
        ASSERT_EQ(tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, kNormalZ), 1) << failAt;
        TessRun r = CopyResults(tess, 1, kTessPolygons, 3, 2);
        EXPECT_NEAR(r.TotalSignedArea(), expected, 1e-4) << failAt;
        DestroyPolygonTessellator(tess);
        EXPECT_EQ(alloc.Live(), 0) << failAt;
    }
}

TEST(PolygonTessellator, QueueGrowthNeedsReallocationOrRoomForExtraVertices)
{
    const std::vector<Contour> input = {StarPolygon(31, 12, 10.0f)}; // hundreds of crossings
    CountingAllocator alloc;
    TessellatorSettings s = alloc.Settings();
    s.reallocate = nullptr;

    TessRun r = RunTessellator(input, kTessWindingOdd, kTessPolygons, 3, nullptr, &s);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.elementCount, 0);

    s.extraVertices = 2000;
    r = RunTessellator(input, kTessWindingOdd, kTessPolygons, 3, nullptr, &s);
    EXPECT_EQ(r.ok, 1);
    EXPECT_GT(r.elementCount, 31);
    EXPECT_EQ(alloc.Live(), 0);
}
} // namespace polygon_tessellator_tests
