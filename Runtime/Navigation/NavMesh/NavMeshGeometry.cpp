/*
 * Answers nearest-point, containment, clipping and overlap questions from the arguments alone.
 * pointInConvexPoly2D and clipSegmentByPoly2D use the same edge sign, so they need one winding,
 * for example (0,0), (0,1), (1,1), (1,0) in x and z; the reverse order turns inside into outside.
 * pointToPolyEdgesDistSqr counts crossings and polygonsOverlap2D looks for a separating axis, so
 * neither depends on the winding. The overlap test goes through SeparatedOnEdgesOf, which measures
 * both polygons with projectPolyOnAxis.
 */
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

#include <cmath>

// Finds which feature of the triangle p lies nearest to, testing corners and edges before the
// face. With a (0,0,0), b (4,0,0), c (0,0,4) and p (1,0,-1), d1 is 4, d3 is -12 and vc is -64, so
// edge ab wins at 4 / 16 and the result is (1,0,0).
void closestPointOnTriangle(Vector3f& out, const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a;
    const Vector3f ac = c - a;
    const Vector3f ap = p - a;
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        out = a;
        return;
    }
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        out = b;
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        out = a + ab * (d1 / (d1 - d3));
        return;
    }
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        out = c;
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        out = a + ac * (d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        out = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    // Here p projects into the face; va, vb and vc are the unscaled weights of a, b and c.
    const float s = 1.0f / (va + vb + vc);
    out = a + ab * (vb * s) + ac * (vc * s);
}

float distancePointSegmentSqr(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const Vector3f ab = b - a;
    const float d = SqrMagnitude(ab);
    if (d == 0.0f)
    {
        // Both ends coincide, so there is no direction to divide by and the distance to a is the
        // answer.
        t = 0.0f;
        return SqrMagnitude(p - a);
    }
    t = Dot(p - a, ab) / d;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return SqrMagnitude(a + ab * t - p);
}

bool heightOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& h)
{
    const float v0x = c.x - a.x, v0z = c.z - a.z;
    const float v1x = b.x - a.x, v1z = b.z - a.z;
    const float v2x = p.x - a.x, v2z = p.z - a.z;
    const float dot00 = v0x * v0x + v0z * v0z;
    const float dot01 = v0x * v1x + v0z * v1z;
    const float dot02 = v0x * v2x + v0z * v2z;
    const float dot11 = v1x * v1x + v1z * v1z;
    const float dot12 = v1x * v2x + v1z * v2z;
    // u is the weight of c and v the weight of b, solved in x and z only; y enters just in the
    // final height.
    const float inv = 1.0f / (dot00 * dot11 - dot01 * dot01);
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    const float kEpsilon = 0.0001f;
    if (u >= -kEpsilon && v >= -kEpsilon && (u + v) <= 1.0f + kEpsilon)
    {
        h = a.y + u * (c.y - a.y) + v * (b.y - a.y);
        return true;
    }
    return false;
}

bool pointInConvexPoly2D(const Vector3f& p, const Vector3f* verts, int n)
{
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector3f& vi = verts[i];
        const Vector3f& vj = verts[j];
        // The comparison is strict, so a point exactly on an edge still counts as inside.
        if ((vi.z - vj.z) * (p.x - vj.x) < (vi.x - vj.x) * (p.z - vj.z))
            return false;
    }
    return true;
}

bool pointToPolyEdgesDistSqr(const Vector3f& p, const Vector3f* verts, int n, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector3f& vi = verts[i];
        const Vector3f& vj = verts[j];
        if (EdgeCrossesRayX(p, vj, vi))
            inside = !inside;
        ed[j] = distancePointSegmentSqr2D(p, vj, vi, et[j]);
    }
    return inside;
}

bool clipSegmentByPoly2D(const Vector3f& p0, const Vector3f& p1, const Vector3f* verts, int n, float& tmin, float& tmax,
                         int& segMin, int& segMax)
{
    const float kParallelEpsilon = 0.00000001f;
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    const Vector3f dir = p1 - p0;
    // Along the segment the signed side of an edge is num - t * den, positive inside, so it
    // crosses the edge line at t = num / den.
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector3f edge = verts[i] - verts[j];
        const Vector3f diff = p0 - verts[j];
        const float num = edge.z * diff.x - edge.x * diff.z;
        const float den = dir.z * edge.x - dir.x * edge.z;
        if (std::fabs(den) < kParallelEpsilon)
        {
            // Parallel to this edge: the segment is wholly on one side, so it either misses the
            // polygon or the edge sets no limit.
            if (num < 0.0f)
                return false;
            continue;
        }
        const float t = num / den;
        // A negative den means the side value grows with t, so the segment enters here. In the
        // unit square, x from -1 to 3 at z 0.5 enters at 0.25 and leaves at 0.5.
        if (den < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

void projectPolyOnAxis(const Vector3f& axis, const Vector3f* verts, int n, float& min, float& max)
{
    min = max = axis.x * verts[0].x + axis.z * verts[0].z;
    for (int i = 1; i < n; ++i)
    {
        const float d = axis.x * verts[i].x + axis.z * verts[i].z;
        min = d < min ? d : min;
        max = d > max ? d : max;
    }
}

namespace
{
bool SeparatedOnEdgesOf(const Vector3f* edges, int ne, const Vector3f* a, int na, const Vector3f* b, int nb)
{
    const float kOverlapEpsilon = 0.0001f;
    for (int i = 0, j = ne - 1; i < ne; j = i++)
    {
        // The axis is the edge's horizontal normal, left unnormalised, so the tolerance below
        // applies to projections scaled by the edge length.
        const Vector3f axis(edges[i].z - edges[j].z, 0.0f, -(edges[i].x - edges[j].x));
        float amin, amax, bmin, bmax;
        projectPolyOnAxis(axis, a, na, amin, amax);
        projectPolyOnAxis(axis, b, nb, bmin, bmax);
        if (amin + kOverlapEpsilon > bmax || amax - kOverlapEpsilon < bmin)
            return true;
    }
    return false;
}
}

bool polygonsOverlap2D(const Vector3f* a, int na, const Vector3f* b, int nb)
{
    // projectPolyOnAxis reads vertex 0 without a check, so empty polygons must stop here.
    if (na <= 0 || nb <= 0)
        return false;
    if (SeparatedOnEdgesOf(a, na, a, na, b, nb))
        return false;
    return !SeparatedOnEdgesOf(b, nb, a, na, b, nb);
}

void boxCorners(Vector3f* out, const Vector3f& center, const Vector3f& halfExtents, const Vector3f& axisX,
                const Vector3f& axisY, const Vector3f& axisZ)
{
    for (int i = 0; i < 8; ++i)
    {
        const float sx = (i & 1) ? 1.0f : -1.0f;
        const float sy = (i & 2) ? 1.0f : -1.0f;
        const float sz = (i & 4) ? 1.0f : -1.0f;
        out[i] = center + axisX * (sx * halfExtents.x) + axisY * (sy * halfExtents.y) + axisZ * (sz * halfExtents.z);
    }
}
