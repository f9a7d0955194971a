/*
 * Checks box, sphere, ray, segment and triangle queries, with most cases placed just on either
 * side of a boundary. Throughout, a plane keeps the points where dot(normal, p) + distance is not
 * negative. Box tests against planes exist in several forms (by count, by bit mask and in packets
 * of four), and the same inputs go through more than one form to show that they agree. For
 * packets, PreparePlanePackets has to run first, and the padded count it returns is what the
 * packet test takes. Output arguments are often preset to 99 or 9 to show whether a miss writes to
 * them.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Geometry/Sphere.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

namespace intersection_tests
{
namespace
{
// The second argument is the half size, so this box spans -1 to 1 on each axis.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// A plane that keeps x <= limit (normal pointing to -x).
Plane KeepXBelow(float limit) { return Plane(-1, 0, 0, limit); }
// A plane that rejects the unit box outright.
const Plane kRejecting(1, 0, 0, -5);
// The box's lowest point gives -1 + 10 = 9, well inside. For kRejecting even the best corner gives
// 1 - 5 = -4.
const Plane kAccepting(0, 1, 0, 10);
}

TEST(PlaneTests, BoxTouchingPlaneFromBehindIsNotOutside)
{
    // Box spans x in [2, 4]: the plane x <= 2 touches its nearest face (s + r = 0).
    AABB box(Vector3f(3, 0, 0), Vector3f(1, 1, 1));
    // The center's distance is -3 + 2 = -1 and the box's reach along the normal is 1, so the sum
    // is 0, which still counts as touching. With 1.999 the sum is -0.001 and the box is outside.
    Plane touching = KeepXBelow(2);
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, &touching, 1));
    Plane beyond = KeepXBelow(1.999f);
    EXPECT_FALSE(IntersectAABBPlaneBounds(box, &beyond, 1));

    PlanePacket packet;
    // One plane fills a whole packet, so the returned count is 4 and not 1.
    ASSERT_EQ(4, PreparePlanePackets(&touching, 1, &packet));
    EXPECT_TRUE(IntersectAABBPlanePackets(box, &packet, 4));
    PreparePlanePackets(&beyond, 1, &packet);
    EXPECT_FALSE(IntersectAABBPlanePackets(box, &packet, 4));
}

TEST(PlaneTests, PlaneSelection)
{
    std::vector<Plane> planes(40, kAccepting);
    // A count of zero or less leaves no plane to reject the box, so the answer is true.
    EXPECT_TRUE(TestPlanesAABB(planes.data(), 0, kUnitBox));
    EXPECT_TRUE(TestPlanesAABB(planes.data(), -3, kUnitBox));

    // A rejecting plane is only seen when the count covers it.
    struct Case { int rejectingIndex; int count; bool expected; };
    // The box is rejected when rejectingIndex is less than count. The pairs sit on both sides of
    // counts 5, 6 and 32, so reading one plane too few or too many changes a result.
    const Case cases[] = {
        { 5, 5, true }, { 4, 5, false }, { 5, 6, false }, { 6, 6, true }, { 6, 7, false },
        { 0, 1, false }, { 31, 32, false }, { 31, 31, true },
        // Beyond what a 32-bit mask selects: still tested.
        { 39, 40, false },
    };
    for (const Case& c : cases)
    {
        // The set is rebuilt for each case so that it holds a single rejecting plane.
        std::vector<Plane> set(40, kAccepting);
        set[c.rejectingIndex] = kRejecting;
        EXPECT_EQ(c.expected, TestPlanesAABB(set.data(), c.count, kUnitBox)) << c.rejectingIndex << "/" << c.count;
        EXPECT_EQ(c.expected, IntersectAABBPlaneBounds(kUnitBox, set.data(), c.count));
        // IntersectAABBFrustum takes no count, so it is comparable only when six planes are meant.
        // The case { 6, 6 } shows that it does not look at a seventh.
        if (c.count == 6)
        {
            EXPECT_EQ(c.expected, IntersectAABBFrustum(kUnitBox, set.data()));
        }
    }
}

TEST(PlaneTests, PlaneMaskSelectsBits)
{
    Plane planes[32];
    for (Plane& p : planes)
        p = kAccepting;
    planes[3] = kRejecting;
    planes[31] = kRejecting;
    // An empty mask selects no plane, so nothing can reject the box, although planes 3 and 31
    // would.
    EXPECT_TRUE(IntersectAABBPlaneMask(kUnitBox, planes, 0));
    EXPECT_TRUE(IntersectAABBPlaneMask(kUnitBox, planes, 0x7));
    EXPECT_FALSE(IntersectAABBPlaneMask(kUnitBox, planes, 0x8));
    // This mask has every bit set except 3 and 31, the two rejecting planes.
    EXPECT_TRUE(IntersectAABBPlaneMask(kUnitBox, planes, 0x7FFFFFF7u));
    // Bit 31 is the sign bit of a 32-bit int, so this case guards against handling the mask as a
    // signed value.
    EXPECT_FALSE(IntersectAABBPlaneMask(kUnitBox, planes, 0x80000000u));
}

TEST(PlaneTests, PreparePlanePacketsPadsWithLastPlane)
{
    Plane planes[5];
    for (int i = 0; i < 5; ++i)
        planes[i] = Plane(float(i), float(i) + 0.1f, float(i) + 0.2f, float(i) + 0.3f);
    PlanePacket packets[2];
    // Five planes need two packets, which is eight lanes. Lanes 5 to 7 repeat plane 4; testing a
    // plane again cannot change the answer, whereas unfilled lanes could.
    ASSERT_EQ(8, PreparePlanePackets(planes, 5, packets));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(planes[lane].normal.x, packets[0].nx[lane]);
        EXPECT_EQ(planes[lane].distance, packets[0].d[lane]);
        EXPECT_EQ(planes[4].normal.x, packets[1].nx[lane]);
        EXPECT_EQ(planes[4].normal.y, packets[1].ny[lane]);
        EXPECT_EQ(planes[4].normal.z, packets[1].nz[lane]);
        EXPECT_EQ(planes[4].distance, packets[1].d[lane]);
    }
    Plane six[6];
    for (int i = 0; i < 6; ++i)
        six[i] = Plane(float(i), 0, 0, float(i));
    ASSERT_EQ(8, PreparePlanePackets(six, 6, packets));
    // Planes 4 and 5 take the first two lanes of the second packet, then plane 5 fills the rest.
    const float expectedLanes[4] = { 4, 5, 5, 5 };
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(expectedLanes[lane], packets[1].nx[lane]);
        EXPECT_EQ(expectedLanes[lane], packets[1].d[lane]);
    }
    // A multiple of four needs no padding, and no planes need no packet.
    EXPECT_EQ(4, PreparePlanePackets(planes, 4, packets));
    EXPECT_EQ(0, PreparePlanePackets(planes, 0, packets));
    EXPECT_EQ(2, GetPlanePacketCount(5));
    EXPECT_TRUE(IntersectAABBPlanePackets(kUnitBox, packets, 0));
}

TEST(PlaneTests, PacketsAgreeWithPlaneByPlaneTest)
{
    // An inward frustum-like set of five planes.
    Plane planes[5] = {
        Plane(Normalize(Vector3f(1, 0, 1)), 0), Plane(Normalize(Vector3f(-1, 0, 1)), 0),
        Plane(Normalize(Vector3f(0, 1, 1)), 0), Plane(Normalize(Vector3f(0, -1, 1)), 0),
        Plane(0, 0, -1, 50),
    };
    // The planes keep z >= |x|, z >= |y| and z <= 50: a pyramid with its tip at the origin,
    // opening along +z. Five planes also make the second packet rely on padding.
    PlanePacket packets[2];
    int padded = PreparePlanePackets(planes, 5, packets);
    int hits = 0;
    // The grid starts behind the tip, runs past the far plane and reaches out beyond the sides
    // near the tip, so both answers occur.
    for (int x = -12; x <= 12; x += 3)
        for (int z = -4; z <= 60; z += 4)
        {
            AABB box(Vector3f(float(x), 0.5f, float(z)), Vector3f(1, 2, 1.5f));
            bool expected = IntersectAABBPlaneBounds(box, planes, 5);
            EXPECT_EQ(expected, IntersectAABBPlanePackets(box, packets, padded)) << x << ", " << z;
            hits += expected;
        }
    // Without a hit the agreement would prove little, since two tests that reject everything also
    // agree.
    EXPECT_GT(hits, 0);
}

TEST(SphereTests, TouchingSphereMissesBox)
{
    // The gap from the face x = 1 to the center is 2, and a radius of exactly 2 is a miss. This is
    // the opposite of the plane tests, where touching counts as intersecting.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));
    // The center is inside the box, so the gap is zero and a small radius is enough.
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(0.2f, 0, 0), 0.1f)));
}

TEST(SphereTests, TransformedBoxWithoutScaleMatchesMovedBox)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, -5, 2));
    AABB local(Vector3f(1, 0, 0), Vector3f(1, 2, 0.5f));
    AABB moved(local.m_Center + Vector3f(10, -5, 2), local.m_Extent);
    // The moved box spans x 10 to 12, y -7 to -3 and z 1.5 to 2.5. The first sphere only touches
    // it and misses. For the center (11, -2, 3) the gap is (0, 1, 0.5), length 1.118, which lies
    // between the radii 1.2 and 1.1.
    const Sphere spheres[] = {
        Sphere(Vector3f(13, -5, 2), 1.0f), Sphere(Vector3f(13, -5, 2), 1.01f), Sphere(Vector3f(11, -5, 2), 0.1f),
        Sphere(Vector3f(11, -2, 3), 1.2f), Sphere(Vector3f(11, -2, 3), 1.1f), Sphere(Vector3f(0, 0, 0), 3.0f),
    };
    // The third argument of IntersectSphereTransformedAABB tells it what scale the matrix holds.
    // These tests pass 0 for none, 1 for uniform, and 2 for non-uniform or skewed.
    for (const Sphere& s : spheres)
        EXPECT_EQ(IntersectAABBSphere(moved, s), IntersectSphereTransformedAABB(local, m, 0, s))
            << s.m_Center.x << " " << s.m_Center.y << " " << s.m_Center.z << " r " << s.m_Radius;
}

TEST(SphereTests, TransformedBoxWithUniformScaleAndRotation)
{
    Matrix4x4f m;
    // Quarter turn about z, scale 2: the local x axis points along world +y.
    m.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), Vector3f(2, 2, 2));
    AABB local(Vector3f(0, 0, 0), Vector3f(1, 0.25f, 1));
    // World extents: y in [-2, 2], x in [-0.5, 0.5].
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, m, 1, Sphere(Vector3f(0, 2.9f, 0), 1.0f)));
    // Along y the gap is 3.1 - 2 = 1.1, more than the radius, where 2.9 left 0.9. The x cases do
    // the same around the half width 0.5. If the rotation were ignored, the long and short sides
    // would swap and the answers would change.
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, m, 1, Sphere(Vector3f(0, 3.1f, 0), 1.0f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, m, 1, Sphere(Vector3f(1.6f, 0, 0), 1.0f)));
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, m, 1, Sphere(Vector3f(1.4f, 0, 0), 1.0f)));
}

TEST(SphereTests, TransformedBoxWithNonUniformScale)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 1, 1));
    // World box spans x in [-2, 2], y and z in [-1, 1].
    struct Case { Vector3f center; float radius; bool expected; };
    // A gap measured in local space cannot be turned into a world distance with one factor here,
    // because x is stretched and y is not. The corner cases depend on this.
    const Case cases[] = {
        { Vector3f(2.5f, 0, 0), 0.6f, true },
        { Vector3f(2.5f, 0, 0), 0.4f, false },
        // Corner region: the gap is (0.5, 0.5), length 0.7071.
        { Vector3f(2.5f, 1.5f, 0), 0.70f, false },
        { Vector3f(2.5f, 1.5f, 0), 0.72f, true },
        { Vector3f(0, 0, 0), 0.01f, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IntersectSphereTransformedAABB(kUnitBox, m, 2, Sphere(c.center, c.radius)))
            << c.center.x << " " << c.center.y << " r " << c.radius;
}

TEST(SphereTests, TransformedBoxWithSkew)
{
    // Shear: the local y axis leans towards x; the box faces are no longer orthogonal.
    Matrix4x4f m;
    // A local point (a, b, c) goes to (a + b, b, c), so world x - y equals the local x coordinate.
    m.SetBasis(Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1));
    // The box is the parallelogram between the lines y = -1 and y = 1 and x - y in [-1, 1].
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, m, 2, Sphere(Vector3f(0, 0, 0), 0.1f)));
    // The nearest point of the box is its corner (0, 1, 0), at distance 0.5, so radius 0.6 hits
    // and 0.4 misses.
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, m, 2, Sphere(Vector3f(0, 1.5f, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(kUnitBox, m, 2, Sphere(Vector3f(0, 1.5f, 0), 0.4f)));
    // Beyond the slanted face x - y = 1 by 1/sqrt(2) * 1.
    EXPECT_FALSE(IntersectSphereTransformedAABB(kUnitBox, m, 2, Sphere(Vector3f(2, 0, 0), 0.69f)));
    // The distance is (2 - 0 - 1) / sqrt(2) = 0.7071, between the radii 0.69 and 0.72.
    EXPECT_TRUE(IntersectSphereTransformedAABB(kUnitBox, m, 2, Sphere(Vector3f(2, 0, 0), 0.72f)));
}

TEST(PlaneTests, DepthBehindPlanes)
{
    Plane planes[3] = { Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), Plane(0, 0, 1, 10) };
    // The signed distances are -2, -0.5 and 10. Planes with the point in front are ignored, and
    // the smallest depth among the others is returned. In the next case only the first plane has
    // the point behind it, giving 2.
    EXPECT_FLOAT_EQ(0.5f, CalculateDepthBehindPlanes(Vector3f(-2, -0.5f, 0), planes, 3));
    EXPECT_FLOAT_EQ(2.0f, CalculateDepthBehindPlanes(Vector3f(-2, 1, 0), planes, 3));
    // A point on a plane is not behind it, so the depth is 0, the same as with no planes.
    EXPECT_EQ(0.0f, CalculateDepthBehindPlanes(Vector3f(0, 0, 0), planes, 3));
    EXPECT_EQ(0.0f, CalculateDepthBehindPlanes(Vector3f(-2, -0.5f, 0), planes, 0));
}

TEST(RayTests, RayAgainstBox)
{
    float enter = 99, exit = 99;
    // The origin is inside the box, so the entry distance is negative and still counts as a hit.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kUnitBox, &enter, &exit));
    EXPECT_FLOAT_EQ(-1.0f, enter);
    EXPECT_FLOAT_EQ(1.0f, exit);

    // Distances are in multiples of the direction vector, which is not unit length here: (-1 + 5)
    // / 2 = 2 and (1 + 5) / 2 = 3.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0), Vector3f(2, 0, 0)), kUnitBox, &enter, &exit));
    EXPECT_FLOAT_EQ(2.0f, enter);
    EXPECT_FLOAT_EQ(3.0f, exit);
    float entryOnly = 99;
    EXPECT_TRUE(IntersectRayAABBEntry(Ray(Vector3f(-5, 0.5f, 0), Vector3f(2, 0, 0)), kUnitBox, &entryOnly));
    EXPECT_FLOAT_EQ(2.0f, entryOnly);

    enter = exit = 99;
    // Box behind the ray.
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), kUnitBox, &enter, &exit));
    // A miss leaves the caller's value alone.
    EXPECT_EQ(99.0f, enter);
    // Parallel to a slab: inside it hits, outside it misses.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0.5f), Vector3f(1, 0, 0)), kUnitBox, &enter, &exit));
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 1.5f, 0), Vector3f(1, 0, 0)), kUnitBox, &enter, &exit));
    // Passing beside the box diagonally.
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 0, 0), Vector3f(1, 1, 0)), kUnitBox, &enter, &exit));
}

TEST(RayTests, RayAgainstTriangleEdgesAndVertices)
{
    // In the case notes u is the weight of v1 and v that of v2. Edges and vertices belong to the
    // triangle, so u = 0, v = 0 and u + v = 1 all hit.
    Vector3f v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct Case { Vector3f origin; bool hit; };
    const Case cases[] = {
        { Vector3f(0.25f, 0.25f, 1), true },
        { Vector3f(0, 0, 1), true },        // vertex v0
        { Vector3f(1, 0, 1), true },        // vertex v1 (u = 1)
        { Vector3f(0, 1, 1), true },        // vertex v2 (v = 1)
        { Vector3f(0.5f, 0, 1), true },     // edge v = 0
        { Vector3f(0, 0.5f, 1), true },     // edge u = 0
        { Vector3f(0.5f, 0.5f, 1), true },  // edge u + v = 1
        { Vector3f(0.6f, 0.6f, 1), false },
        { Vector3f(-0.01f, 0.5f, 1), false },
    };
    for (const Case& c : cases)
    {
        // Each ray starts at z = 1 and moves by -2 per unit of t, so each hit is at t = 0.5.
        float t = -1;
        EXPECT_EQ(c.hit, IntersectRayTriangle(Ray(c.origin, Vector3f(0, 0, -2)), v0, v1, v2, &t))
            << c.origin.x << ", " << c.origin.y;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(0.5f, t);
        }
        // Leaving out the distance argument must not change the answer.
        EXPECT_EQ(c.hit, IntersectRayTriangle(Ray(c.origin, Vector3f(0, 0, -2)), v0, v1, v2));
    }
    // The rays above came down along -z and the next goes up along +z, so a triangle is hit from
    // either side.
    float t = -1;
    // Origin on the triangle: t = 0 hits. Behind the ray: miss. In the plane: miss.
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, 1)), v0, v1, v2, &t));
    EXPECT_EQ(0.0f, t);
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, 1)), v0, v1, v2, &t));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(-1, 0.2f, 0), Vector3f(1, 0, 0)), v0, v1, v2, &t));
}

TEST(RayTests, RayAgainstPlane)
{
    Plane ground(0, 1, 0, -2); // y = 2
    float t = 99;
    // Solving 5 - 2 * t = 2 gives t = 1.5, again in multiples of the direction.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, -2, 0)), ground, &t));
    EXPECT_FLOAT_EQ(1.5f, t);

    t = 99;
    // Starting on the plane writes t = 0 but returns false, unlike the triangle test, which
    // accepts t = 0.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(3, 2, 1), Vector3f(0, -1, 0)), ground, &t));
    EXPECT_EQ(0.0f, t);

    t = 99;
    // The direction is so nearly parallel to the plane that the call gives up before writing t.
    // Otherwise t would become about -6000000.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(1, 0.0000005f, 0)), ground, &t));
    EXPECT_EQ(99.0f, t);

    // Plane behind the ray: the negative distance is written, the answer is false.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), ground, &t));
    EXPECT_FLOAT_EQ(-3.0f, t);
}

TEST(RayTests, SegmentAgainstPlane)
{
    Plane plane(0, 0, 1, -1); // z = 1
    Vector3f point(9, 9, 9);
    // z goes from 0 to 2, so the plane z = 1 is met halfway, at (1, 2, 1).
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(2, 4, 2), plane, &point));
    EXPECT_EQ(Vector3f(1, 2, 1), point);
    // Both ends belong to the segment: an endpoint on the plane is a hit and comes back unchanged.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(3, 4, 1), Vector3f(0, 0, 5), plane, &point));
    EXPECT_EQ(Vector3f(3, 4, 1), point);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 5), Vector3f(3, 4, 1), plane, &point));
    EXPECT_EQ(Vector3f(3, 4, 1), point);

    // The first segment lies wholly in front of the plane and the second runs parallel to it.
    // Neither may write the point.
    point = Vector3f(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 2), Vector3f(0, 0, 5), plane, &point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), plane, &point));
    EXPECT_EQ(Vector3f(9, 9, 9), point);
}

TEST(RayTests, TriangleArea)
{
    EXPECT_FLOAT_EQ(6.0f, TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 0)));
    // The sides 3 and 4 meet at a right angle at (1, 1, 1), giving 6 again away from the origin
    // and in another plane.
    EXPECT_FLOAT_EQ(6.0f, TriangleArea(Vector3f(1, 1, 1), Vector3f(1, 1, 4), Vector3f(1, 5, 1)));
    // Points on one line span no area.
    EXPECT_EQ(0.0f, TriangleArea(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
}
} // namespace intersection_tests
