/*
 * Checks the plane and space helpers of the navigation mesh geometry against shapes small enough
 * to work out by hand. Most tests share one unit square whose edge numbers follow its corners:
 * edge 0 lies at x = 0, edge 1 at z = 1, edge 2 at x = 1 and edge 3 at z = 0. The 2D helpers read
 * x and z, so several cases give points odd heights that must not change the answer. The tests
 * hold no state between them and can run in any order.
 */
#include <gtest/gtest.h>

#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace nav_mesh_geometry_tests
{
// A unit square wound the way the navigation mesh winds its polygons.
const Vector3f kSquare[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};

TEST(NavMeshGeometry, SegmentDistanceOfZeroLengthSegmentIsDistanceToItsPoint)
{
    // Starting t at 0.7 shows that the helper writes it even when the segment has no length. The
    // flat distance is 3*3 + 4*4 = 25; the spatial one adds 9*9 for the height and gives 106.
    float t = 0.7f;
    EXPECT_FLOAT_EQ(25.0f, distancePointSegmentSqr2D(Vector3f(3, 9, 4), Vector3f::zero, Vector3f::zero, t));
    EXPECT_EQ(0.0f, t);
    t = 0.7f;
    EXPECT_FLOAT_EQ(106.0f, distancePointSegmentSqr(Vector3f(3, 9, 4), Vector3f::zero, Vector3f::zero, t));
    EXPECT_EQ(0.0f, t);
}

TEST(NavMeshGeometry, SegmentDistanceClampsItsParameter)
{
    struct Case
    {
        // The segment runs along x from 0 to 1. A point at x = 3 projects past its end, so t stops
        // at 1 and the squared distance is 2*2 = 4; the heights 5, -5 and 7 play no part.
        Vector3f p;
        float distance;
        float t;
    } cases[] = {{Vector3f(0.5f, 7, 1), 1.0f, 0.5f}, {Vector3f(-2, 0, 0), 4.0f, 0.0f}, {Vector3f(3, 0, 0), 4.0f, 1.0f}};
    for (const Case& c : cases)
    {
        float t;
        EXPECT_FLOAT_EQ(c.distance, distancePointSegmentSqr2D(c.p, Vector3f(0, 5, 0), Vector3f(1, -5, 0), t));
        EXPECT_FLOAT_EQ(c.t, t);
    }
}

TEST(NavMeshGeometry, PointOnPolygonEdgeIsInside)
{
    EXPECT_TRUE(pointInConvexPoly2D(Vector3f(0, 0, 0.5f), kSquare, 4));
    EXPECT_TRUE(pointInConvexPoly2D(Vector3f(0.5f, 3, 0.5f), kSquare, 4));
    EXPECT_FALSE(pointInConvexPoly2D(Vector3f(-0.01f, 0, 0.5f), kSquare, 4));
    EXPECT_FALSE(pointInConvexPoly2D(Vector3f(0.5f, 0, 1.01f), kSquare, 4));
    // With a vertex count of zero there is no edge to refuse the point, so the answer is true for
    // a point far away.
    EXPECT_TRUE(pointInConvexPoly2D(Vector3f(9, 9, 9), kSquare, 0));
}

TEST(NavMeshGeometry, EdgeDistancesGiveZeroOnTheEdge)
{
    // The distances are filled in for an outside point too. From (2, 0.5) the edge at x = 1 is one
    // unit away and is met halfway, hence 1 and 0.5.
    float ed[4], et[4];
    EXPECT_TRUE(pointToPolyEdgesDistSqr(Vector3f(0.5f, 0, 0.5f), kSquare, 4, ed, et));
    EXPECT_FALSE(pointToPolyEdgesDistSqr(Vector3f(2, 0, 0.5f), kSquare, 4, ed, et));
    // Edge 2 runs from (1, 1) to (1, 0).
    EXPECT_FLOAT_EQ(1.0f, ed[2]);
    EXPECT_FLOAT_EQ(0.5f, et[2]);
    pointToPolyEdgesDistSqr(Vector3f(0, 0, 0.25f), kSquare, 4, ed, et);
    EXPECT_FLOAT_EQ(0.0f, ed[0]);
}

TEST(NavMeshGeometry, HeightOnTriangleHonoursItsTolerance)
{
    const Vector3f a(0, 0, 0), b(0, 2, 1), c(1, 4, 0);
    float h = -1.0f;
    // A quarter of the way towards b and a quarter towards c gives 0.25 * 2 + 0.25 * 4 = 1.5; the
    // height of the query point is not used.
    EXPECT_TRUE(heightOnTriangle(Vector3f(0.25f, 0, 0.25f), a, b, c, h));
    EXPECT_NEAR(1.5f, h, 1e-5f);
    // Just outside the hypotenuse, within 0.0001 of it.
    EXPECT_TRUE(heightOnTriangle(Vector3f(0.50004f, 0, 0.50004f), a, b, c, h));
    EXPECT_FALSE(heightOnTriangle(Vector3f(0.6f, 0, 0.6f), a, b, c, h));
}

TEST(NavMeshGeometry, ClosestPointOnTriangleCoversEveryRegion)
{
    // Three corners, three edges and the interior make the seven regions. The point (2, 0, 2) lies
    // beyond the slanted edge and falls on its midpoint (1, 0, 1).
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 0, 2);
    struct Case
    {
        Vector3f p;
        Vector3f expected;
    } cases[] = {{Vector3f(-1, 0, -1), a},         {Vector3f(3, 0, -1), b},          {Vector3f(-1, 0, 3), c},
                 {Vector3f(1, 0, -1), Vector3f(1, 0, 0)}, {Vector3f(-1, 0, 1), Vector3f(0, 0, 1)},
                 {Vector3f(2, 0, 2), Vector3f(1, 0, 1)},  {Vector3f(0.5f, 3, 0.5f), Vector3f(0.5f, 0, 0.5f)}};
    for (const Case& k : cases)
    {
        Vector3f out;
        closestPointOnTriangle(out, k.p, a, b, c);
        EXPECT_NEAR(k.expected.x, out.x, 1e-5f);
        EXPECT_NEAR(k.expected.y, out.y, 1e-5f);
        EXPECT_NEAR(k.expected.z, out.z, 1e-5f);
    }
}

TEST(NavMeshGeometry, SegmentClippingByPolygon)
{
    float tmin, tmax;
    int segMin, segMax;
    // Parallel to an edge and outside it: refused at once.
    EXPECT_FALSE(clipSegmentByPoly2D(Vector3f(-1, 0, 0), Vector3f(-1, 0, 1), kSquare, 4, tmin, tmax, segMin, segMax));
    // Crossing from left to right at z = 0.5.
    ASSERT_TRUE(clipSegmentByPoly2D(Vector3f(-1, 0, 0.5f), Vector3f(2, 0, 0.5f), kSquare, 4, tmin, tmax, segMin, segMax));
    // The segment is 3 long in x, from -1 to 2: it enters at x = 0 after one third, through edge
    // 0, and leaves at x = 1 after two thirds, through edge 2.
    EXPECT_NEAR(1.0f / 3.0f, tmin, 1e-5f);
    EXPECT_NEAR(2.0f / 3.0f, tmax, 1e-5f);
    EXPECT_EQ(0, segMin);
    EXPECT_EQ(2, segMax);
    // Ending inside: no leaving edge.
    ASSERT_TRUE(clipSegmentByPoly2D(Vector3f(0.2f, 0, 0.5f), Vector3f(0.8f, 0, 0.5f), kSquare, 4, tmin, tmax, segMin, segMax));
    EXPECT_EQ(-1, segMin);
    EXPECT_EQ(-1, segMax);
    EXPECT_FLOAT_EQ(1.0f, tmax);
}

TEST(NavMeshGeometry, PolygonsTouchingAlongAnEdgeDoNotOverlap)
{
    // This square shares just the line x = 1 with the unit square, while the shifted one covers a
    // strip half a unit wide. Touching must not count as overlap.
    const Vector3f right[4] = {Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 1), Vector3f(2, 0, 0)};
    const Vector3f shifted[4] = {Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 1), Vector3f(1.5f, 0, 1), Vector3f(1.5f, 0, 0)};
    const Vector3f far[3] = {Vector3f(5, 0, 5), Vector3f(5, 0, 6), Vector3f(6, 0, 5)};
    EXPECT_FALSE(polygonsOverlap2D(kSquare, 4, right, 4));
    EXPECT_TRUE(polygonsOverlap2D(kSquare, 4, shifted, 4));
    EXPECT_FALSE(polygonsOverlap2D(kSquare, 4, far, 3));
}

TEST(NavMeshGeometry, BoxCornersFollowTheIndexBits)
{
    Vector3f corners[8];
    // Bit 0 of the index picks the side along x, bit 1 along y and bit 2 along z. Centre and half
    // sizes are equal here, so corner 0 lands on the origin and corner 7 on (2, 4, 6).
    boxCorners(corners, Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis);
    EXPECT_EQ(Vector3f(0, 0, 0), corners[0]);
    EXPECT_EQ(Vector3f(2, 0, 0), corners[1]);
    EXPECT_EQ(Vector3f(0, 4, 0), corners[2]);
    EXPECT_EQ(Vector3f(2, 4, 6), corners[7]);
}
}
