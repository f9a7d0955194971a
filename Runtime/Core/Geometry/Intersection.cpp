/*
 * Answers yes or no overlap questions between boxes, planes, spheres, rays and triangles, with hit
 * distances where asked for. The box against plane tests reject a box once it lies wholly behind
 * one plane, either one plane at a time through IsBoxOutsidePlane or four at a time from packets
 * that PreparePlanePackets must fill first. Sphere tests reduce to point to box distance where the
 * transform allows it. The functions hold no state.
 */
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Geometry/Sphere.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/TransformType.h"
#include <cmath>
#include <limits>

namespace
{
inline bool IsBoxOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    // Farthest any corner gets along the normal from the centre. With normal (0, 1, 0) and extent
    // (1, 2, 3) it is 2, so a centre at distance -1 still reaches the front: -1 + 2 >= 0.
    float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    float centerDistance = n.x * c.x + n.y * c.y + n.z * c.z + plane.distance;
    return centerDistance + reach < 0.0f;
}
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    // Bit i selects planes[i]. The loop ends once no set bits remain, so planes past the highest
    // set bit are not read.
    for (int i = 0; planeMask != 0; ++i, planeMask >>= 1)
    {
        if ((planeMask & 1u) && IsBoxOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
    {
        if (IsBoxOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* sixPlanes)
{
    // A box near a frustum corner can be outside and yet not wholly behind any one plane, so true
    // means "may be visible" while false is certain.
    return IntersectAABBPlaneBounds(box, sixPlanes, 6);
}

bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& box)
{
    // A 32-bit mask can select only 32 planes; longer arrays are tested plane by plane
    // so that no plane is silently skipped.
    if (planeCount > 32)
        return IntersectAABBPlaneBounds(box, planes, planeCount);
    // 32 needs its own branch because shifting a 32-bit value by 32 is undefined. Five planes give
    // (1 << 5) - 1 = 31. A count below 1 gives an empty mask, and the box passes.
    uint32_t mask;
    if (planeCount == 6)
        mask = 0x3F;
    else if (planeCount < 1)
        mask = 0;
    else if (planeCount == 32)
        mask = 0xFFFFFFFFu;
    else
        mask = (1u << planeCount) - 1u;
    return IntersectAABBPlaneMask(box, planes, mask);
}

// packets needs room for (planeCount + 3) / 4 entries.
int PreparePlanePackets(const Plane* planes, int planeCount, PlanePacket* packets)
{
    if (planeCount <= 0)
        return 0;
    int last = planeCount - 1;
    for (int i = 0, packet = 0; i < planeCount; i += 4, ++packet)
    {
        PlanePacket& p = packets[packet];
        for (int lane = 0; lane < 4; ++lane)
        {
            // Spare lanes repeat the last plane, which cannot change the answer. Five planes fill
            // two packets, with lanes 5 to 7 copying plane 4.
            int index = i + lane < last ? i + lane : last;
            p.nx[lane] = planes[index].normal.x;
            p.ny[lane] = planes[index].normal.y;
            p.nz[lane] = planes[index].normal.z;
            p.d[lane] = planes[index].distance;
        }
    }
    // Rounds up to a multiple of four, so 5 gives 8. This is the count IntersectAABBPlanePackets
    // expects, not the number of packets.
    return (planeCount + 3) & ~3;
}

bool IntersectAABBPlanePackets(const AABB& box, const PlanePacket* packets, int paddedPlaneCount)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < paddedPlaneCount; i += 4)
    {
        const PlanePacket& p = packets[i / 4];
        bool outside = false;
        // Four lanes side by side; the loop vectorises.
        for (int lane = 0; lane < 4; ++lane)
        {
            float centerTerms = p.nx[lane] * c.x + p.ny[lane] * c.y + p.nz[lane] * c.z;
            float reach = std::fabs(p.nx[lane]) * e.x + std::fabs(p.ny[lane]) * e.y + std::fabs(p.nz[lane]) * e.z;
            outside |= (centerTerms + reach + p.d[lane]) < 0.0f;
        }
        // Checked once per packet, not per lane, to keep the inner loop free of branches.
        if (outside)
            return false;
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // Strict comparison, so a sphere that only touches the box does not intersect it.
    return SqrDistancePointAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

// transformType has to describe localToWorld truthfully: it alone picks the path, and 0 skips the
// scale altogether.
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& localToWorld, uint32_t transformType, const Sphere& worldSphere)
{
    const Matrix4x4f& m = localToWorld;
    const float radius = worldSphere.m_Radius;

    if ((transformType & kNonUniformScaleTransform) == 0)
    {
        // Rotation with uniform scale: bring the sphere into the box's space.
        float invScale = transformType == 0 ? 1.0f : 1.0f / Magnitude(m.GetAxisX());
        Vector3f d = worldSphere.m_Center - m.GetPosition();
        Vector3f axes[3] = { m.GetAxisX(), m.GetAxisY(), m.GetAxisZ() };
        Vector3f localCenter;
        // One factor of invScale makes the axis unit length and the other undoes the scale. At
        // scale 2, a sphere 6 away along x gives 12 * 0.25 = 3 in box space.
        for (int i = 0; i < 3; ++i)
            localCenter[i] = Dot(d, axes[i]) * invScale * invScale;
        float localRadius = radius * invScale;
        return SqrDistancePointAABB(localCenter, localBox) < localRadius * localRadius;
    }

    // Non-uniform scale: separate along the box's own (possibly skewed) axes.
    Vector3f worldCenter = m.MultiplyPoint3(localBox.m_Center);
    Vector3f toSphere = worldSphere.m_Center - worldCenter;
    // The box centre is inside the sphere, so they overlap and the axis work can be skipped.
    if (SqrMagnitude(toSphere) < radius * radius)
        return true;

    Vector3f columns[3] = { m.GetAxisX(), m.GetAxisY(), m.GetAxisZ() };
    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        // An axis scaled to zero stays a zero vector instead of being divided by zero.
        axes[i] = lengths[i] > 0.0f ? columns[i] / lengths[i] : columns[i];
    }
    float skew = std::fabs(Dot(axes[0], axes[1]));
    float skew12 = std::fabs(Dot(axes[1], axes[2]));
    float skew20 = std::fabs(Dot(axes[2], axes[0]));
    if (skew12 > skew)
        skew = skew12;
    if (skew20 > skew)
        skew = skew20;

    // skew is the largest absolute cosine between two axes, which is 0 when they are
    // perpendicular.
    bool skewed = skew > 0.0001f;
    if (skewed)
    {
        // Face normals of the skewed box: the inverse transpose of the unit-axis basis.
        Matrix4x4f basis, inverse;
        basis.SetBasis(axes[0], axes[1], axes[2]);
        // A singular basis gives zero normals, which the length check below turns into empty axes.
        (void)InvertMatrix3x4(basis, inverse);
        inverse.Transpose();
        Vector3f normals[3] = { inverse.GetAxisX(), inverse.GetAxisY(), inverse.GetAxisZ() };
        for (int i = 0; i < 3; ++i)
        {
            float length = Magnitude(normals[i]);
            axes[i] = length > 0.00001f ? normals[i] / length : Vector3f(0.0f, 0.0f, 0.0f);
        }
    }

    float gaps[3];
    for (int i = 0; i < 3; ++i)
    {
        // A face normal is perpendicular to the other two columns, so only column i adds to the
        // half size along it. Without skew the axis is the column's own direction and its length
        // is enough.
        float halfLength = skewed ? std::fabs(localBox.m_Extent[i] * Dot(columns[i], axes[i]))
                                  : localBox.m_Extent[i] * lengths[i];
        float offset = std::fabs(Dot(toSphere, axes[i]));
        float gap = offset - std::fabs(halfLength);
        gaps[i] = gap > 0.0f ? gap : 0.0f;
    }
    // The axes are perpendicular here, so the squared gaps add up to the true squared distance.
    if (!skewed)
        return gaps[0] * gaps[0] + gaps[1] * gaps[1] + gaps[2] * gaps[2] < radius * radius;

    // Skewed normals are not perpendicular, so their gaps cannot be summed. The largest gap is at
    // most the true distance, so a sphere near an edge or corner may be reported as overlapping,
    // but a real overlap is not missed.
    float largest = gaps[0];
    if (gaps[1] > largest)
        largest = gaps[1];
    if (gaps[2] > largest)
        largest = gaps[2];
    return largest < radius;
}

float CalculateDepthBehindPlanes(const Vector3f& point, const Plane* planes, int planeCount)
{
    bool behindAny = false;
    float nearest = 0.0f;
    for (int i = 0; i < planeCount; ++i)
    {
        float distance = planes[i].GetDistanceToPoint(point);
        // Among planes the point is behind, keeps the one it is closest to. Distances -3, -1 and 2
        // give a depth of 1; a point behind none gives 0.
        if (distance < 0.0f && (!behindAny || distance > nearest))
        {
            nearest = distance;
            behindAny = true;
        }
    }
    return behindAny ? -nearest : 0.0f;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outEnter, float* outExit)
{
    // Starts at -infinity rather than 0, so for an origin inside the box outEnter receives a
    // negative value.
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        // A zero direction component gives an infinite reciprocal, which the comparisons carry.
        float invDirection = 1.0f / ray.m_Direction[i];
        float offset = box.m_Center[i] - ray.m_Origin[i];
        // Distances to the two sides on this axis. Origin -3, direction 1, centre 0 and extent 1
        // give offset 3, then 2 and 4.
        float t1 = (offset - box.m_Extent[i]) * invDirection;
        float t2 = (offset + box.m_Extent[i]) * invDirection;
        if (t1 <= t2)
        {
            if (t2 < exit) exit = t2;
            if (t1 > enter) enter = t1;
        }
        else
        {
            if (t1 < exit) exit = t1;
            if (t2 > enter) enter = t2;
        }
        // Misses when the shared interval is empty or the box lies wholly behind the origin. The
        // outputs are then not written.
        if (exit < enter || exit < 0.0f)
            return false;
    }
    if (outEnter != nullptr)
        *outEnter = enter;
    if (outExit != nullptr)
        *outExit = exit;
    return true;
}

bool IntersectRayAABBEntry(const Ray& ray, const AABB& box, float* outEnter)
{
    return IntersectRayAABB(ray, box, outEnter, nullptr);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float* outT)
{
    Vector3f edge1 = v1 - v0;
    Vector3f edge2 = v2 - v0;
    Vector3f p = Cross(ray.m_Direction, edge2);
    // Close to zero when the ray runs parallel to the triangle or the triangle has no area. Its
    // sign tells the facing, and fabs in the test below accepts both sides.
    float det = Dot(edge1, p);
    if (std::fabs(det) < 0.000001f)
        return false;
    Vector3f s = ray.m_Origin - v0;
    // u and v are the hit point's weights for v1 and v2, with 1 - u - v left for v0. A point
    // inside needs u >= 0, v >= 0 and u + v <= 1, so edges count as hits.
    float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, edge1);
    float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float t = Dot(edge2, q) / det;
    // Rejects a triangle behind the ray's origin.
    if (t < 0.0f)
        return false;
    if (outT != nullptr)
        *outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
{
    float scratch;
    return IntersectRayTriangle(ray, v0, v1, v2, &scratch);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT)
{
    float denominator = Dot(ray.m_Direction, plane.normal);
    if (std::fabs(denominator) <= 0.000001f)
        return false;
    float t = (-Dot(ray.m_Origin, plane.normal) - plane.distance) / denominator;
    *outT = t;
    // outT is written before this test, so it also holds the distance for a plane behind the
    // origin. An origin on the plane gives 0 and returns false.
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* outPoint)
{
    Vector3f segment = p1 - p0;
    // Equals the change in signed distance from p0 to p1, so a segment that hardly changes
    // distance counts as parallel and outPoint is left alone.
    float denominator = Dot(segment, plane.normal);
    if (std::fabs(denominator) <= 0.000001f)
        return false;
    float t = (-Dot(p0, plane.normal) - plane.distance) / denominator;
    // Both ends are included. Distances 1 and -3 give t = -1 / -4 = 0.25.
    if (t < 0.0f || t > 1.0f)
        return false;
    *outPoint = p0 + segment * t;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The cross product's length is the parallelogram's area, hence the half. Sides 3 and 4 at a
    // right angle give 6, and points on one line give 0.
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
