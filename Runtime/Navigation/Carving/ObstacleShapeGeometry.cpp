/*
 * Reduces box and capsule obstacles to convex hulls of planes for carving tiles, and to ground
 * outlines and penetration depths for agents. The hull builders pass corner points relative to the
 * tile centre to BuildShapeHullPlanes, which outlines them on the ground, widens the outline by
 * the walkable radius and caps it above and below. The agent side slices the obstacle to a height
 * range, then works in two dimensions. Ground points keep world z in Vector2f's y. Outlines run
 * clockwise with x to the right and z up, so (-dz, dx) points outwards; the offsets and inside
 * tests depend on that order.
 */
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kShapeLengthEpsilon = 1e-5f;
// Corner pairs of a box's 12 edges (corner bits: 1 = +x, 2 = +y, 4 = +z).
const int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

float ShapeMax(float a, float b)
{
    return a > b ? a : b;
}

// A fraction in [0, 1]; a zero span or NaN gives 0.
float ShapeFraction(float numerator, float denominator)
{
    const float t = denominator != 0.0f ? numerator / denominator : 0.0f;
    if (!(t > 0.0f))
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

Vector2f GroundUnit(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > kShapeLengthEpsilon ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
}

// (p - a) x (b - a) on the ground: the hull keeps points for which it is positive.
float HullTurn(const Vector2f& a, const Vector2f& b, const Vector2f& p)
{
    return (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
}

float GroundSegmentDistanceSqr(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dz = b.y - a.y;
    const float d = dx * dx + dz * dz;
    float t = d > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dz) / d : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float x = a.x + dx * t - p.x, z = a.y + dz * t - p.y;
    return x * x + z * z;
}

// The point of segment a-b nearest to p on the ground.
Vector2f GroundClosestPointOnSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dz = b.y - a.y;
    const float l = std::sqrt(dx * dx + dz * dz);
    Vector2f d(dx, dz);
    if (l > kShapeLengthEpsilon)
        d = Vector2f(dx / l, dz / l);
    float t = d.x * (p.x - a.x) + d.y * (p.y - a.y);
    // Here t is a length along the segment, not a fraction, hence the upper limit l.
    t = t < 0.0f ? 0.0f : (t > l ? l : t);
    return Vector2f(a.x + d.x * t, a.y + d.y * t);
}
}

// Each world axis sums the reach of the three box axes, which must have unit length: extents (1,
// 1, 1) turned 45 degrees about y reach 0.707 + 0.707 = 1.414 along x.
Vector3f CalcBoxWorldExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(xAxis[i]) * extents.x + std::fabs(yAxis[i]) * extents.y + std::fabs(zAxis[i]) * extents.z;
    return out;
}

// The y extent includes the round ends: (0.5, 1.2, 0.3) gives radius 0.5 and half segment 0.7. A y
// below the radius gives a half segment of 0, a sphere.
void CalcCapsuleSize(const Vector3f& extents, float& radius, float& halfSegment)
{
    radius = ShapeMax(extents.x, extents.z);
    halfSegment = ShapeMax(extents.y - radius, 0.0f);
}

Vector3f CalcCapsuleWorldExtents(const Vector3f& extents, const Vector3f& up)
{
    float radius, halfSegment;
    CalcCapsuleSize(extents, radius, halfSegment);
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = radius + std::fabs(up[i]) * halfSegment;
    return out;
}

// Sorts by x, then z, and builds one chain left to right and the other back, dropping corners that
// don't turn clockwise. The square (0,0), (0,1), (1,0), (1,1) comes out as (0,0), (0,1), (1,1),
// (1,0). Repeated and collinear points fall out too, so points on one line leave two and callers
// must check for at least three. The hull is emptied before the points are read, so the two must
// be different vectors.
void ConvexHull2D(std::vector<Vector2f>& hull, const std::vector<Vector2f>& points)
{
    hull.clear();
    if (points.size() < 2)
        return;
    // Per thread and kept: the crowd's jobs outline boxes for every agent each frame.
    thread_local std::vector<Vector2f> sorted;
    sorted.assign(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const Vector2f& a, const Vector2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    for (const Vector2f& p : sorted)
    {
        while (hull.size() >= 2 && HullTurn(hull[hull.size() - 2], hull.back(), p) <= 0.0f)
            hull.pop_back();
        hull.push_back(p);
    }
    const size_t lower = hull.size();
    for (size_t i = sorted.size() - 1; i-- > 0;)
    {
        const Vector2f& p = sorted[i];
        // The limit keeps the return chain from popping the finished first one, whose last point
        // is where it starts.
        while (hull.size() >= lower + 1 && HullTurn(hull[hull.size() - 2], hull.back(), p) <= 0.0f)
            hull.pop_back();
        hull.push_back(p);
    }
    // The return chain ends on the starting point, which is already first in the list.
    hull.pop_back();
}

// Makes one pass that drops corners closer than the tolerance to the line between their
// neighbours. After a removal the index stays, so the next corner is tested against its new
// neighbour. At least three corners are kept, and a tolerance of 0 removes none.
void SimplifyPolygon2D(std::vector<Vector2f>& polygon, float tolerance)
{
    const float toleranceSqr = tolerance * tolerance;
    size_t i = 0;
    while (polygon.size() > 3 && i < polygon.size())
    {
        const size_t n = polygon.size();
        const Vector2f& prev = polygon[(i + n - 1) % n];
        const Vector2f& next = polygon[(i + 1) % n];
        if (GroundSegmentDistanceSqr(polygon[i], prev, next) < toleranceSqr)
        {
            const bool wasLast = i == n - 1;
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
            if (wasLast)
                break;
        }
        else
            ++i;
    }
}

void OffsetPolygon2D(std::vector<Vector2f>& out, const std::vector<Vector2f>& in, float distance)
{
    out.clear();
    const size_t n = in.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f& v = in[k];
        const Vector2f& prev = in[(k + n - 1) % n];
        const Vector2f& next = in[(k + 1) % n];
        const Vector2f d0 = GroundUnit(Vector2f(v.x - prev.x, v.y - prev.y));
        const Vector2f d1 = GroundUnit(Vector2f(next.x - v.x, next.y - v.y));
        const float dot = d0.x * d1.x + d0.y * d1.y;
        if (dot >= -0.0001f)
        {
            // The averaged direction has length cos(half the turn); dividing its normal by the
            // squared length gives 1 / cos, so both edges move out by exactly the distance. At
            // corner (0, 1) of the clockwise unit square, d0 = (0, 1) and d1 = (1, 0) give the
            // normal (-1, 1), and a distance of 0.5 moves the corner to (-0.5, 1.5).
            const Vector2f m((d0.x + d1.x) * 0.5f, (d0.y + d1.y) * 0.5f);
            Vector2f normal(-m.y, m.x);
            const float lengthSqr = normal.x * normal.x + normal.y * normal.y;
            if (lengthSqr > 0.0f)
                normal = Vector2f(normal.x / lengthSqr, normal.y / lengthSqr);
            out.push_back(Vector2f(v.x + normal.x * distance, v.y + normal.y * distance));
        }
        else
        {
            // A single mitred corner would shoot far out on sharp turns, already 2 distances at
            // 120 degrees. The corner becomes two points instead, so the outline can have up to
            // twice the hull's corners.
            const float t = std::fabs(dot) * 0.75f + 0.25f;
            const Vector2f along(v.x + d0.x * t * distance, v.y + d0.y * t * distance);
            out.push_back(Vector2f(along.x - d0.y * distance, along.y + d0.x * distance));
            out.push_back(Vector2f(along.x - d1.y * distance, along.y + d1.x * distance));
        }
    }
}

int BuildShapeHullPlanes(float walkableHeight, float walkableRadius, std::vector<Plane>& planes, const CarveShape& shape,
                         const Vector3f& tileCentre, const Vector3f* points, int count)
{
    planes.clear();
    std::vector<Vector2f> ground;
    ground.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        ground.push_back(Vector2f(points[i].x, points[i].z));
    std::vector<Vector2f> hull;
    ConvexHull2D(hull, ground);
    SimplifyPolygon2D(hull, walkableRadius * 0.1f);
    std::vector<Vector2f> outline;
    OffsetPolygon2D(outline, hull, walkableRadius);
    // Also catches a count of 0, before points[0] is read below.
    if (outline.size() <= 2)
        return 0;

    for (size_t k = 0; k < outline.size(); ++k)
    {
        const Vector2f& a = outline[k];
        const Vector2f& b = outline[(k + 1) % outline.size()];
        const float dx = b.x - a.x, dz = b.y - a.y;
        const float length = std::sqrt(dx * dx + dz * dz);
        // Inside means normal . p + distance <= 0. The edge from (0, 0) to (0, 1) gives normal
        // (-1, 0, 0) and distance 0, so x = 0.5 is inside at -0.5. An edge too short to have a
        // direction gives an all-zero plane, which no point is outside of.
        Vector3f normal = length > kShapeLengthEpsilon ? Vector3f(-dz / length, 0.0f, dx / length) : Vector3f::zero;
        planes.push_back(Plane(normal, -(normal.x * a.x + normal.z * a.y)));
    }

    const Vector3f& e = shape.extents;
    // Picks the cap direction by weighting each axis with its vertical part and the larger of the
    // other two extents. Flipping an axis changes nothing, as its sign enters twice. Equal extents
    // give exactly world up at any rotation, while a beam with extents (2, 0.1, 0.1) pitched 30
    // degrees gives about (-0.82, 1.52, 0), close to its own tilted y axis.
    Vector3f up = shape.xAxis * (shape.xAxis.y * ShapeMax(e.y, e.z)) + shape.yAxis * (shape.yAxis.y * ShapeMax(e.z, e.x)) +
                  shape.zAxis * (shape.zAxis.y * ShapeMax(e.x, e.y));
    const float upLength = Magnitude(up);
    up = upLength > kShapeLengthEpsilon ? up / upLength : Vector3f::zero;
    if (SqrMagnitude(up) <= 1e-10f)
        up = Vector3f(0.0f, 1.0f, 0.0f);

    float dmin = Dot(up, points[0]), dmax = dmin;
    for (int i = 1; i < count; ++i)
    {
        const float d = Dot(up, points[i]);
        dmin = d < dmin ? d : dmin;
        dmax = d > dmax ? d : dmax;
    }
    // The bottom drops by the walkable height so that floor without headroom is cut too: a box
    // from y = 1 to 3 with height 2 carves from -1 to 3.
    planes.push_back(Plane(-up, dmin - walkableHeight));
    planes.push_back(Plane(up, -dmax));

    // A tilted shape also gets level caps from its world bounds.
    if (std::fabs(up.y) <= 0.9848077f)
    {
        // 0.9848077 is the cosine of 10 degrees. Beyond that tilt, slanted caps carried out to the
        // widened outline can run well past the shape's own top and bottom. The bounds are in
        // world space, unlike the points, so the tile centre is subtracted here.
        planes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), shape.boundsMin.y - tileCentre.y - walkableHeight));
        planes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(shape.boundsMax.y - tileCentre.y)));
    }
    return 1;
}

int BuildBoxHullPlanes(float walkableHeight, float walkableRadius, std::vector<Plane>& planes, const CarveShape& shape,
                       const Vector3f& tileCentre)
{
    Vector3f corners[8];
    for (int k = 0; k < 8; ++k)
    {
        const float sx = (k & 1) ? 1.0f : -1.0f, sy = (k & 2) ? 1.0f : -1.0f, sz = (k & 4) ? 1.0f : -1.0f;
        corners[k] = shape.position + shape.xAxis * (sx * shape.extents.x) + shape.yAxis * (sy * shape.extents.y) +
                     shape.zAxis * (sz * shape.extents.z) - tileCentre;
    }
    return BuildShapeHullPlanes(walkableHeight, walkableRadius, planes, shape, tileCentre, corners, 8);
}

int BuildCapsuleHullPlanes(float walkableHeight, float walkableRadius, std::vector<Plane>& planes, const CarveShape& shape,
                           const Vector3f& tileCentre)
{
    float radius, halfSegment;
    CalcCapsuleSize(shape.extents, radius, halfSegment);
    // The octagon around the circle, and a smaller one for the caps.
    const float r1 = 1.0823922f * radius;
    // 1.0823922 is 1 / cos(22.5 degrees), so the octagon's edges touch the circle instead of
    // cutting into it. A radius of 0.5 gives r1 = 0.541 and r2 = 0.383.
    const float r2 = 0.70710677f * r1;
    const Vector3f& up = shape.yAxis;
    const float kPi = 3.14159265358979f;
    // Four rings of eight points and two poles. Even if all 34 were outline corners and each split
    // in two, 68 sides and 4 caps make 72 planes, below DynamicMesh's kMaxHullPlanes.
    Vector3f points[34];
    int n = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float theta = 2.0f * (kPi * (k * 0.125f));
        const Vector3f dir = shape.xAxis * std::cos(theta) + shape.zAxis * std::sin(theta);
        points[n++] = shape.position + dir * r1 - up * halfSegment - tileCentre;
        points[n++] = shape.position + dir * r1 + up * halfSegment - tileCentre;
        points[n++] = shape.position + dir * r2 - up * (halfSegment + r2) - tileCentre;
        points[n++] = shape.position + dir * r2 + up * (halfSegment + r2) - tileCentre;
    }
    points[n++] = shape.position - up * (halfSegment + r1) - tileCentre;
    points[n++] = shape.position + up * (halfSegment + r1) - tileCentre;
    return BuildShapeHullPlanes(walkableHeight, walkableRadius, planes, shape, tileCentre, points, n);
}

void SliceBoxCorners(std::vector<Vector2f>& out, const Vector3f* corners, float ymin, float ymax)
{
    out.clear();
    for (int k = 0; k < 8; ++k)
        if (ymin < corners[k].y && corners[k].y < ymax)
            out.push_back(Vector2f(corners[k].x, corners[k].z));
    // Edges crossing a level add the crossing point. An upright box from y = 0 to 3 sliced at 1
    // and 2 has no corner in range, but its four vertical edges add eight points, which
    // ConvexHull2D reduces to four.
    for (const int* edge : kBoxEdges)
    {
        const Vector3f* lo = &corners[edge[0]];
        const Vector3f* hi = &corners[edge[1]];
        if (lo->y > hi->y)
            std::swap(lo, hi);
        for (float level : {ymax, ymin})
        {
            if (!(lo->y < level && level < hi->y))
                continue;
            // The strict test above rules out a zero height difference. For an edge from 0 to 3
            // and level 2, m = 2/3, two thirds of the way to the upper end.
            const float m = (level - lo->y) / (hi->y - lo->y);
            out.push_back(Vector2f(hi->x * m + lo->x * (1.0f - m), hi->z * m + lo->z * (1.0f - m)));
        }
    }
}

int CalcBoxOutlineSegments(std::vector<float>& segments, std::vector<Vector2f>& vertices, const Vector3f* corners, float ymin,
                           float ymax, float distance)
{
    segments.clear();
    vertices.clear();
    thread_local std::vector<Vector2f> slice, hull; // kept, as in ConvexHull2D
    SliceBoxCorners(slice, corners, ymin, ymax);
    ConvexHull2D(hull, slice);
    const size_t n = hull.size();
    if (n < 3)
        return 0;
    segments.resize(n * 4);
    vertices.resize(n);
    for (size_t k = 0; k < n; ++k)
    {
        const size_t previous = (k + n - 1) % n;
        const Vector2f& a = hull[previous];
        const Vector2f& b = hull[k];
        const float dx = b.x - a.x, dz = b.y - a.y;
        const float l = std::sqrt(dx * dx + dz * dz);
        const Vector2f normal = l > kShapeLengthEpsilon ? Vector2f(-dz / l, dx / l) : Vector2f(0.0f, 0.0f);
        // Segment i holds x, z of both ends of the side from hull[i] to hull[i + 1], pushed out by
        // the distance, and vertices[i] its start before the push. The first round, k = 0, fills
        // the last entry.
        float* s = &segments[previous * 4];
        s[0] = a.x + normal.x * distance;
        s[1] = a.y + normal.y * distance;
        s[2] = b.x + normal.x * distance;
        s[3] = b.y + normal.y * distance;
        vertices[previous] = a;
    }
    return static_cast<int>(n);
}

// Finds the wedge from the corners' average through one edge that contains the point, and measures
// against that edge only; the polygon must be clockwise. For a square from -1 to 1 and radius 0.5,
// a point at x = 1.2 is 0.2 outside and gives depth 0.5 - 0.2 = 0.3, while x = 0.8 is inside and
// gives 0.2 + 0.5 = 0.7. Merely touching returns 0.
int ConvexPolygonPenetration(float& depth, const Vector2f* polygon, int count, const Vector2f& point, float radius)
{
    depth = 0.0f;
    if (count <= 0)
        return 0;
    Vector2f c(0.0f, 0.0f);
    for (int k = 0; k < count; ++k)
    {
        c.x += polygon[k].x;
        c.y += polygon[k].y;
    }
    c = Vector2f(c.x / count, c.y / count);
    const Vector2f& p = point;
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& a = polygon[(k + count - 1) % count];
        const Vector2f& b = polygon[k];
        const bool afterA = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x) <= 0.0f;
        const bool beforeB = (p.y - c.y) * (b.x - c.x) - (p.x - c.x) * (b.y - c.y) >= 0.0f;
        if (!afterA || !beforeB)
            continue;
        const float distSqr = GroundSegmentDistanceSqr(p, a, b);
        const float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (side >= 0.0f)
        {
            if (radius * radius <= distSqr)
                return 0;
            depth = radius - std::sqrt(distSqr);
            return 1;
        }
        depth = std::sqrt(distSqr) + radius;
        return 1;
    }
    return 0;
}

int BoxPenetration(float& depth, const Vector3f* corners, const Vector3f& agentPosition, float agentRadius, float ymin, float ymax)
{
    depth = 0.0f;
    std::vector<Vector2f> slice, hull;
    SliceBoxCorners(slice, corners, ymin, ymax);
    ConvexHull2D(hull, slice);
    if (hull.size() < 3)
        return 0;
    return ConvexPolygonPenetration(depth, hull.data(), static_cast<int>(hull.size()), Vector2f(agentPosition.x, agentPosition.z),
                                    agentRadius);
}

// Returns 0 when the capsule misses the height range, 1 for a circle at segment[0..1] and 2 for a
// segment; the last two floats are written only for 2.
int SliceCapsule(float* segment, float& radius, const Vector3f& position, const Vector3f& extents, const Vector3f& up,
                 float ymin, float ymax)
{
    float r, h;
    CalcCapsuleSize(extents, r, h);
    // An axis pointing down is flipped, so bottom is never above top and the span is never
    // negative.
    const Vector3f a = up.y < 0.0f ? -up : up;
    const Vector3f bottom = position - a * h;
    const Vector3f top = position + a * h;
    const float k = r * (1.0f - a.y);
    const float span = top.y - bottom.y;
    Vector3f start, end;
    if (bottom.y > ymax || top.y < ymin)
    {
        const bool above = bottom.y > ymax;
        const float d = above ? bottom.y - ymax : ymin - top.y;
        if (d > r)
            return 0;
        start = above ? bottom : top;
        // Only a round end reaches the range, so the circle shrinks with its distance from it: r =
        // 0.5 and d = 0.3 leave 0.4.
        radius = std::sqrt(r * r - d * d);
        segment[0] = start.x;
        segment[1] = start.z;
        if (a.y > 0.99f)
            return 1;
        if (above)
            end = (top.y - ymax < r) ? top : Lerp(bottom, top, ShapeFraction(d + k, span));
        else
            end = (ymin - bottom.y < r) ? bottom : Lerp(bottom, top, ShapeFraction((ymin - bottom.y) - k, span));
    }
    else
    {
        start = bottom;
        end = top;
        // Cuts the axis to the range, widened by k at each end because a tilted capsule's side
        // reaches past its axis. With r = 0.5 and a.y = 0.6, k is 0.2: an axis from y = 0 to 4 in
        // the range 1 to 2 is kept from fraction 0.2 to 0.55.
        if (bottom.y < ymin)
            start = Lerp(bottom, top, ShapeFraction(ymin - bottom.y - k, span));
        if (top.y > ymax)
            end = Lerp(bottom, top, ShapeFraction(ymax - bottom.y + k, span));
        radius = r;
    }
    segment[0] = start.x;
    segment[1] = start.z;
    segment[2] = end.x;
    segment[3] = end.z;
    return 2;
}

int CapsulePenetration(float& depth, const Vector3f& position, const Vector3f& extents, const Vector3f& up,
                       const Vector3f& agentPosition, float agentRadius, float ymin, float ymax)
{
    depth = 0.0f;
    float segment[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    const int slice = SliceCapsule(segment, radius, position, extents, up, ymin, ymax);
    if (slice == 0)
        return 0;
    const Vector2f agent(agentPosition.x, agentPosition.z);
    Vector2f nearest(segment[0], segment[1]);
    if (slice == 2)
        nearest = GroundClosestPointOnSegment(agent, Vector2f(segment[0], segment[1]), Vector2f(segment[2], segment[3]));
    const float dx = agent.x - nearest.x, dz = agent.y - nearest.y;
    // The gap between the two round outlines: a distance of 0.6 with radii 0.5 and 0.4 gives -0.3,
    // a depth of 0.3. Unlike ConvexPolygonPenetration, exact contact returns 1 with depth 0.
    const float q = std::sqrt(dx * dx + dz * dz) - radius - agentRadius;
    if (q > 0.0f)
        return 0;
    depth = -q;
    return 1;
}
