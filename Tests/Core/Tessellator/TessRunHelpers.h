/*
 * Runs the tessellator once and copies its output into vectors, so tests can examine the results
 * after the tessellator is destroyed. RunTessellator does the whole sequence of create, add
 * contours, tessellate, copy and destroy; CopyResults serves tests that keep their own
 * tessellator. The element type and polygon size stored with the copy decide how the element array
 * is read, so they must match the run.
 */
#pragma once
#include <cmath>
#include <vector>
#include "Runtime/Core/Tessellator/PolygonTessellator.h"
#include "Tests/Core/Tessellator/TessTestSupport.h"

// One tessellation run with its results copied out.
struct TessRun
{
    int ok = 0;
    int vertexSize = 2;
    int polygonSize = 3;
    int elementType = 0;
    int elementCount = 0;
    int vertexCount = 0;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::vector<int> elements;

    double X(int v) const { return vertices[size_t(v) * vertexSize]; }
    double Y(int v) const { return vertices[size_t(v) * vertexSize + 1]; }

    // Element i's vertex numbers (without the -1 padding).
    std::vector<int> Polygon(int i) const
    {
        // Connected polygons take twice the entries, and only the first half holds vertex numbers.
        // With size 3, element 2 then starts at 12 instead of 6. Boundary contours are stored as
        // pairs of first vertex and count, so this method doesn't apply to them.
        const int stride = polygonSize * (elementType == kTessConnectedPolygons ? 2 : 1);
        std::vector<int> out;
        for (int k = 0; k < polygonSize; ++k)
        {
            const int v = elements[size_t(i) * stride + k];
            if (v < 0) break;
            out.push_back(v);
        }
        return out;
    }
    double SignedArea(int i) const
    {
        const std::vector<int> p = Polygon(i);
        double a = 0.0;
        for (size_t k = 0; k < p.size(); ++k)
        {
            // The modulo closes the polygon by leading the last corner back to the first.
            const int u = p[k], w = p[(k + 1) % p.size()];
            a += X(u) * Y(w) - X(w) * Y(u);
        }
        return a * 0.5;
    }
    double TotalSignedArea() const
    {
        double a = 0.0;
        // Clockwise elements subtract, so mixed orientations cancel instead of adding up.
        for (int i = 0; i < elementCount; ++i) a += SignedArea(i);
        return a;
    }
    // Whether point (x, y) lies strictly inside some output polygon.
    bool Covers(double x, double y) const
    {
        for (int i = 0; i < elementCount; ++i)
        {
            const std::vector<int> p = Polygon(i);
            // Flips the test for clockwise polygons, so the interior gives positive products in
            // either orientation.
            const double sign = SignedArea(i) >= 0 ? 1.0 : -1.0;
            bool inside = true;
            for (size_t k = 0; k < p.size() && inside; ++k)
            {
                const int u = p[k], w = p[(k + 1) % p.size()];
                const double cross = (X(w) - X(u)) * (y - Y(u)) - (Y(w) - Y(u)) * (x - X(u));
                // Correct for convex polygons only. A point exactly on an edge gives 0 and counts
                // as outside, even where two polygons share that edge, so probe points should keep
                // off the edges.
                inside = cross * sign > 0.0;
            }
            if (inside) return true;
        }
        return false;
    }
};

inline TessRun CopyResults(PolygonTessellator* tess, int ok, int elementType, int polygonSize, int vertexSize)
{
    TessRun r;
    r.ok = ok;
    r.elementType = elementType;
    r.polygonSize = polygonSize;
    r.vertexSize = vertexSize;
    r.elementCount = tess->GetElementCount();
    r.vertexCount = tess->GetVertexCount();
    if (r.vertexCount > 0)
    {
        r.vertices.assign(tess->GetVertices(), tess->GetVertices() + size_t(r.vertexCount) * vertexSize);
        r.indices.assign(tess->GetVertexIndices(), tess->GetVertexIndices() + r.vertexCount);
    }
    size_t elementInts = 0;
    // Two integers per contour; otherwise 4 connected triangles, for example, take 4 * 3 * 2 = 24.
    if (elementType == kTessBoundaryContours) elementInts = size_t(r.elementCount) * 2;
    else elementInts = size_t(r.elementCount) * polygonSize * (elementType == kTessConnectedPolygons ? 2 : 1);
    if (elementInts > 0)
        r.elements.assign(tess->GetElements(), tess->GetElements() + elementInts);
    return r;
}

inline void AddContours(PolygonTessellator* tess, const std::vector<Contour>& contours)
{
    for (const Contour& c : contours)
        tess->AddContour(2, c.data(), sizeof(Point2), int(c.size()));
}

inline TessRun RunTessellator(const std::vector<Contour>& contours, int rule, int elementType = kTessPolygons,
                              int polygonSize = 3, const float* normal = nullptr, const TessellatorSettings* settings = nullptr)
{
    PolygonTessellator* tess = CreatePolygonTessellator(settings);
    AddContours(tess, contours);
    const int ok = tess->Tessellate(rule, elementType, polygonSize, 2, normal);
    // Copies before the tessellator is destroyed, as the getters return pointers into its results.
    // A size below 3 is recorded as 3, which sets the stride used by Polygon.
    TessRun r = CopyResults(tess, ok, elementType, polygonSize < 3 ? 3 : polygonSize, 2);
    DestroyPolygonTessellator(tess);
    return r;
}
