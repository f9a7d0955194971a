#pragma once
// Stateless geometry on points, segments, triangles and convex polygons,
// shared by the navigation-mesh runtime, the crowd and carving. y is up;
// the 2D functions use x and z only. Polygon edge j runs from vertex j to
// vertex j + 1 (wrapping); loops visit (j, i) with j the previous vertex.
#include "Runtime/Core/Math/Vector3.h"

// The point of triangle abc nearest to p, in 3-D.
void closestPointOnTriangle(Vector3f& out, const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// The same in 3-D.
float distancePointSegmentSqr(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t);
// True and the height at p when p lies over triangle abc (0.0001 tolerance).
bool heightOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& h);
// True when p lies inside or on the polygon; n <= 0 gives true.
bool pointInConvexPoly2D(const Vector3f& p, const Vector3f* verts, int n);
// Inside flag by crossing count; per edge j the squared distance ed[j] and parameter et[j].
bool pointToPolyEdgesDistSqr(const Vector3f& p, const Vector3f* verts, int n, float* ed, float* et);
// Clips segment p0-p1 by the polygon: entering and leaving parameters and edges (-1 for none).
bool clipSegmentByPoly2D(const Vector3f& p0, const Vector3f& p1, const Vector3f* verts, int n, float& tmin, float& tmax,
                         int& segMin, int& segMax);
// True when the two convex polygons overlap (touching along an edge does not count).
bool polygonsOverlap2D(const Vector3f* a, int na, const Vector3f* b, int nb);
// Minimum and maximum of the vertices' horizontal projections on the axis (x and z of axis).
void projectPolyOnAxis(const Vector3f& axis, const Vector3f* verts, int n, float& min, float& max);
// The eight corners of an oriented box; bit 0, 1, 2 of the index pick +x, +y, +z.
void boxCorners(Vector3f* out, const Vector3f& center, const Vector3f& halfExtents, const Vector3f& axisX,
                const Vector3f& axisY, const Vector3f& axisZ);

// Twice the signed horizontal area of abc as the funnel and links use it:
// (c.x - a.x)(b.z - a.z) - (b.x - a.x)(c.z - a.z).
inline float TriArea2D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
}

inline float DistanceSqr2D(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// True when the ray from p towards +x crosses edge vj-vi: an odd count of crossings puts p inside.
inline bool EdgeCrossesRayX(const Vector3f& p, const Vector3f& vj, const Vector3f& vi)
{
    return ((vi.z > p.z) != (vj.z > p.z)) && (p.x < (vj.x - vi.x) * (p.z - vi.z) / (vj.z - vi.z) + vi.x);
}

// Squared horizontal distance from p to segment ab; t is the parameter of the nearest point.
// Inline: the path search measures every visited polygon's outline with it.
inline float distancePointSegmentSqr2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float d = dx * dx + dz * dz;
    if (d == 0.0f)
    {
        t = 0.0f;
        return DistanceSqr2D(p, a);
    }
    t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / d;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float x = a.x + t * dx - p.x;
    const float z = a.z + t * dz - p.z;
    return x * x + z * z;
}
