#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>
#include "Tests/Core/Tessellator/TessRunHelpers.h"
#include "Runtime/Core/Tessellator/TessSweep.h"

namespace tessellator_property_tests
{
// The area of the output under each winding rule must equal the area of the
// region the rule selects. The reference comes from an independent method:
// vertical slabs between all vertex and crossing abscissae. Inside a slab no
// two edges cross, so the selected length is linear in x and the midpoint rule
// gives the slab's area exactly (up to rounding).

namespace
{
struct Edge
{
    double ax, ay, bx, by;
};

std::vector<Edge> EdgesOf(const std::vector<Contour>& contours)
{
    std::vector<Edge> edges;
    for (const Contour& c : contours)
    {
        for (size_t i = 0; i < c.size(); ++i)
        {
            const Point2& a = c[i];
            const Point2& b = c[(i + 1) % c.size()];
            edges.push_back({a.x, a.y, b.x, b.y});
        }
    }
    return edges;
}

double ReferenceArea(const std::vector<Contour>& contours, int rule)
{
    const std::vector<Edge> edges = EdgesOf(contours);
    std::vector<double> xs;
    for (const Edge& e : edges)
    {
        xs.push_back(e.ax);
        xs.push_back(e.bx);
    }
    for (size_t i = 0; i < edges.size(); ++i)
    {
        for (size_t j = i + 1; j < edges.size(); ++j)
        {
            const Edge& p = edges[i];
            const Edge& q = edges[j];
            const double rx = p.bx - p.ax, ry = p.by - p.ay, sx = q.bx - q.ax, sy = q.by - q.ay;
            const double den = rx * sy - ry * sx;
            if (den == 0.0) continue; // parallel: any contact is at endpoints already listed
            const double t = ((q.ax - p.ax) * sy - (q.ay - p.ay) * sx) / den;
            const double u = ((q.ax - p.ax) * ry - (q.ay - p.ay) * rx) / den;
            if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)
                xs.push_back(p.ax + t * rx);
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    double area = 0.0;
    std::vector<std::pair<double, int>> crossings;
    for (size_t k = 0; k + 1 < xs.size(); ++k)
    {
        const double x0 = xs[k], x1 = xs[k + 1];
        if (!(x1 > x0)) continue;
        const double xm = 0.5 * (x0 + x1);
        crossings.clear();
        for (const Edge& e : edges)
        {
            const double lo = std::min(e.ax, e.bx), hi = std::max(e.ax, e.bx);
            if (!(lo < xm && xm < hi)) continue;
            const double y = e.ay + (e.by - e.ay) * (xm - e.ax) / (e.bx - e.ax);
            // Crossing upwards over an edge that runs to +x enters its left side: +1.
            crossings.push_back({y, e.bx > e.ax ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end());
        int w = 0;
        double length = 0.0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i)
        {
            w += crossings[i].second;
            if (IsWindingInside(rule, w))
                length += crossings[i + 1].first - crossings[i].first;
        }
        area += length * (x1 - x0);
    }
    return area;
}

enum Shape { kStarShaped, kRandomPoints, kGridPoints };

std::vector<Contour> RandomInput(std::mt19937& rng, Shape shape)
{
    std::uniform_int_distribution<int> contourCount(1, 3);
    std::uniform_int_distribution<int> pointCount(3, 12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Contour> contours(size_t(contourCount(rng)));
    for (Contour& c : contours)
    {
        const int n = pointCount(rng);
        if (shape == kStarShaped)
        {
            // Simple polygons around a random centre, in random orientation.
            const float cx = unit(rng) * 20.0f, cy = unit(rng) * 20.0f;
            std::vector<float> angles;
            for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 6.2831853f);
            std::sort(angles.begin(), angles.end());
            for (float a : angles)
            {
                const float r = 2.0f + unit(rng) * 8.0f;
                c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            if (rng() % 2) std::reverse(c.begin(), c.end());
        }
        else if (shape == kRandomPoints)
        {
            for (int i = 0; i < n; ++i) c.push_back({unit(rng) * 30.0f - 15.0f, unit(rng) * 30.0f - 15.0f});
        }
        else
        {
            // Small integer grid: shared vertices, collinear and overlapping edges, repeated points.
            std::uniform_int_distribution<int> g(0, 4);
            for (int i = 0; i < n; ++i) c.push_back({float(g(rng)), float(g(rng))});
        }
    }
    return contours;
}

double BoundingArea(const std::vector<Contour>& contours)
{
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Contour& c : contours)
        for (const Point2& p : c)
        {
            minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
        }
    return double(maxX - minX) * (maxY - minY);
}

struct ShapeCase
{
    Shape shape;
    unsigned seed;
    int cases;
    // Relative to the input's bounding area. Nearly coincident edges (collinear
    // overlaps on the grid, crossed by other edges) get crossing points anywhere
    // within their bounding boxes' overlap, so slivers there may shift a little;
    // general-position input is exact up to float rounding.
    double tolerance;
};

class TessellatorAreaProperty : public ::testing::TestWithParam<ShapeCase>
{
};
}

TEST_P(TessellatorAreaProperty, OutputAreaMatchesWindingRuleArea)
{
    const ShapeCase param = GetParam();
    std::mt19937 rng(param.seed);
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    for (int n = 0; n < param.cases; ++n)
    {
        const std::vector<Contour> input = RandomInput(rng, param.shape);
        const double tolerance = param.tolerance * std::max(1.0, BoundingArea(input));
        for (int rule = kTessWindingOdd; rule <= kTessWindingAbsGeqTwo; ++rule)
        {
            const double reference = ReferenceArea(input, rule);

            // With the plane's normal given, windings keep the input's orientation:
            // every triangle is counter-clockwise and they tile the selected region.
            const TessRun r = RunTessellator(input, rule, kTessPolygons, 3, normal);
            ASSERT_EQ(r.ok, 1) << "case " << n << " rule " << rule;
            double sum = 0.0;
            for (int i = 0; i < r.elementCount; ++i)
            {
                const std::vector<int> p = r.Polygon(i);
                ASSERT_EQ(p.size(), 3u);
                for (int v : p) ASSERT_LT(v, r.vertexCount);
                const double a = r.SignedArea(i);
                ASSERT_GE(a, -tolerance) << "clockwise triangle, case " << n << " rule " << rule;
                sum += a;
            }
            ASSERT_NEAR(sum, reference, tolerance) << "case " << n << " rule " << rule;

            // Convex polygons and boundary contours cover the same area.
            const TessRun convex = RunTessellator(input, rule, kTessPolygons, 6, normal);
            ASSERT_EQ(convex.ok, 1);
            ASSERT_NEAR(convex.TotalSignedArea(), reference, tolerance) << "convex, case " << n << " rule " << rule;

            PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
            AddContours(tess, input);
            ASSERT_EQ(tess->Tessellate(rule, kTessBoundaryContours, 3, 2, normal), 1);
            double outline = 0.0;
            const float* v = tess->GetVertices();
            for (int c = 0; c < tess->GetElementCount(); ++c)
            {
                const int first = tess->GetElements()[c * 2], count = tess->GetElements()[c * 2 + 1];
                for (int k = 0; k < count; ++k)
                {
                    const float* a = v + 2 * (first + k);
                    const float* b = v + 2 * (first + (k + 1) % count);
                    outline += 0.5 * (double(a[0]) * b[1] - double(b[0]) * a[1]);
                }
            }
            DestroyPolygonTessellator(tess);
            ASSERT_NEAR(outline, reference, tolerance) << "boundary, case " << n << " rule " << rule;

            // Rules that do not depend on orientation give the same area with a computed normal.
            if (rule == kTessWindingOdd || rule == kTessWindingNonZero || rule == kTessWindingAbsGeqTwo)
            {
                const TessRun computed = RunTessellator(input, rule);
                ASSERT_EQ(computed.ok, 1);
                ASSERT_NEAR(std::fabs(computed.TotalSignedArea()), reference, tolerance) << "computed normal, case " << n;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RandomPolygons, TessellatorAreaProperty,
                         ::testing::Values(ShapeCase{kStarShaped, 11u, 100, 1e-5},
                                           ShapeCase{kRandomPoints, 22u, 150, 1e-5},
                                           ShapeCase{kGridPoints, 33u, 150, 2e-4}));
} // namespace tessellator_property_tests
