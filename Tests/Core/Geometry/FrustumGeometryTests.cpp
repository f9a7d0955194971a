/*
 * Checks frustum corners, slices, bounding spheres, spot light pyramids, polygon clipping and hull
 * extrusion against values worked out by hand. Most hull inputs come from RingCorners, whose
 * corner numbering the expected indices depend on: 0 to 3 on the near ring, 4 to 7 on the far
 * ring. Results that go through rounding are compared with ExpectVectorNear or EXPECT_NEAR, while
 * values that should come through unchanged use EXPECT_EQ. The tests share no mutable state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/FrustumGeometry.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

namespace frustum_geometry_tests
{
namespace
{
// The tolerance applies to each axis separately, not to the distance between the points, so a
// failure shows which component is off. A tolerance of 0 demands equal components.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Both rings lie parallel to the xy plane and go round in the same order, so corners i and i + 4
// are the two ends of one side edge. With centers (0, 0, 1) and (0, 0, 11) and halves 1 and 5,
// corner 0 is (-1, -1, 1) and corner 6 is (5, 5, 11).
void RingCorners(const Vector3f& nearCenter, float nearHalf, const Vector3f& farCenter, float farHalf, Vector3f corners[8])
{
    const float signs[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = nearCenter + Vector3f(signs[i][0] * nearHalf, signs[i][1] * nearHalf, 0);
        corners[i + 4] = farCenter + Vector3f(signs[i][0] * farHalf, signs[i][1] * farHalf, 0);
    }
}
}

TEST(FrustumGeometry, CornersOfInversePerspective)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    ASSERT_TRUE(Matrix4x4f::Invert(projection, inverse));
    Vector3f corners[8];
    CalculateFrustumCorners(inverse, corners);
    // tan(45 degrees) = 1: half height equals the distance, half width twice that.
    ExpectVectorNear(Vector3f(-2, -1, -1), corners[0]);
    ExpectVectorNear(Vector3f(2, -1, -1), corners[1]);
    ExpectVectorNear(Vector3f(2, 1, -1), corners[2]);
    ExpectVectorNear(Vector3f(-2, 1, -1), corners[3]);
    // The far ring is ten times the size of the near one, so its rounding error is larger and the
    // tolerance is widened to match.
    ExpectVectorNear(Vector3f(-20, -10, -10), corners[4], 1e-3f);
    ExpectVectorNear(Vector3f(-20, 10, -10), corners[7], 1e-3f);

    // A matrix with a zero at (3, 3) must give eight zero vectors. An infinity or NaN from the
    // divide by w would fail the comparison.
    Matrix4x4f flat;
    flat.Get(3, 3) = 0.0f;
    CalculateFrustumCorners(flat, corners);
    for (const Vector3f& c : corners)
        EXPECT_EQ(Vector3f(0, 0, 0), c);
}

TEST(FrustumGeometry, SliceCorners)
{
    Vector3f corners[8];
    RingCorners(Vector3f(0, 0, 1), 1, Vector3f(0, 0, 11), 5, corners);
    Vector3f slice[8];
    // The slice limits are fractions of the way from near to far ring, so 0 to 1 must give back
    // the input corners.
    CalculateFrustumSliceCorners(corners, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], slice[i]) << i;
    // Each corner moves along its own side edge. Corner 0 at 0.5 is halfway from (-1, -1, 1) to
    // (-5, -5, 11), which is (-3, -3, 6). Corner 6 at 0.75 has x = 1 + 0.75 * 4 = 4 and z = 1 +
    // 0.75 * 10 = 8.5.
    CalculateFrustumSliceCorners(corners, 0.5f, 0.75f, slice);
    ExpectVectorNear(Vector3f(-3, -3, 6), slice[0]);
    ExpectVectorNear(Vector3f(4, 4, 8.5f), slice[6]);
}

TEST(FrustumGeometry, SliceSphereOnFarDiagonal)
{
    // Wide far ring: the sphere on the diagonal 5-7 already holds corners 0 and 3.
    Vector3f corners[8];
    // Corners 5 and 7 are (10, -10, 2) and (-10, 10, 2), giving center (0, 0, 2) and radius 14.14.
    // Corner 0 is only about 1.22 from that center.
    RingCorners(Vector3f(0, 0, 1), 0.5f, Vector3f(0, 0, 2), 10, corners);
    Vector3f center;
    float radius;
    CalculateFrustumSliceBoundingSphere(corners, center, radius);
    ExpectVectorNear((corners[5] + corners[7]) * 0.5f, center, 0.0f);
    EXPECT_FLOAT_EQ(Magnitude(corners[5] - center), radius);
}

TEST(FrustumGeometry, SliceSphereOnNearEdgeAndGeneralCase)
{
    // Far ring small and close to the near edge 0-3: the second trial wins.
    Vector3f corners[8];
    // The sphere on 5-7 has a radius of about 1.41 and misses corner 0, about 10 away. The one on
    // 0-3 has center (-10, 0, 0) and radius 10, and corners 5 and 7 are about 1.73 from it.
    RingCorners(Vector3f(0, 0, 0), 10, Vector3f(-10, 0, 1), 1, corners);
    Vector3f center;
    float radius;
    CalculateFrustumSliceBoundingSphere(corners, center, radius);
    ExpectVectorNear((corners[0] + corners[3]) * 0.5f, center, 0.0f);

    // A long slice: neither trial holds all four points, so the sphere passes through them.
    RingCorners(Vector3f(0, 0, 0), 1, Vector3f(0, 0, 20), 2, corners);
    // Equal distance to 0 and 3 forces y = 0, and to 5 and 7 then forces x = 0. Solving 2 + z * z
    // = 8 + (20 - z) * (20 - z) gives z = 10.15 and a radius of about 10.25.
    CalculateFrustumSliceBoundingSphere(corners, center, radius);
    for (int i : { 0, 3, 5, 7 })
        EXPECT_NEAR(radius, Magnitude(corners[i] - center), 1e-3f) << i;
}

TEST(FrustumGeometry, SphereThroughFourPoints)
{
    Vector3f c(1, -2, 3);
    float r = 2.5f;
    // The fourth point lies off the plane through the other three. Four coplanar points would not
    // fix a single sphere.
    Vector3f points[4] = {
        c + Vector3f(r, 0, 0), c + Vector3f(0, r, 0), c + Vector3f(0, 0, r), c + Normalize(Vector3f(-1, -1, -1)) * r,
    };
    Vector3f center;
    float radius;
    CalculateSphereThroughFourPoints(points, center, radius);
    ExpectVectorNear(c, center);
    EXPECT_NEAR(r, radius, 1e-4f);
}

TEST(FrustumGeometry, SpotLightPyramid)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(5, 6, 7), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f));
    Vector3f points[5];
    // The first number is the depth along local z and the second is half the base side. Point 0 is
    // the apex, at the matrix's translation; points 1 to 4 are the base, in local space (-2, -2,
    // 4), (2, -2, 4), (2, 2, 4), (-2, 2, 4).
    CalculateSpotLightPyramid(4.0f, 2.0f, m, points);
    EXPECT_EQ(Vector3f(5, 6, 7), points[0]);
    // Half turn about y: local (x, y, z) goes to (-x, y, -z).
    ExpectVectorNear(Vector3f(5 + 2, 6 - 2, 7 - 4), points[1]);
    ExpectVectorNear(Vector3f(5 - 2, 6 - 2, 7 - 4), points[2]);
    ExpectVectorNear(Vector3f(5 - 2, 6 + 2, 7 - 4), points[3]);
    ExpectVectorNear(Vector3f(5 + 2, 6 + 2, 7 - 4), points[4]);
}

TEST(FrustumGeometry, ClipPolygonByPlane)
{
    Plane keepPositiveX(1, 0, 0, 0);
    Vector3f triangle[3] = { Vector3f(1, 0, 0), Vector3f(2, 1, 0), Vector3f(0, 2, 0) }; // (0, 2) on the plane
    Vector3f out[8];
    Vector3f crossings[8];
    // 99 shows that count is overwritten. crossingCount is read as well as written, so it must be
    // set before the call.
    uint8_t count = 99, crossingCount = 0;
    // The result keeps the winding but starts at vertex 1, as when each edge emits its end point.
    // The vertex on the plane is kept and is not reported as a crossing.
    EXPECT_TRUE(ClipPolygonByPlane(3, triangle, keepPositiveX, count, out, crossings, crossingCount));
    ASSERT_EQ(3, count);
    EXPECT_EQ(triangle[1], out[0]);
    EXPECT_EQ(triangle[2], out[1]);
    EXPECT_EQ(triangle[0], out[2]);
    EXPECT_EQ(0, crossingCount);

    Vector3f behind[3] = { Vector3f(-1, 0, 0), Vector3f(-2, 1, 0), Vector3f(-0.5f, 2, 0) };
    EXPECT_FALSE(ClipPolygonByPlane(3, behind, keepPositiveX, count, out, crossings, crossingCount));
    EXPECT_EQ(0, count);

    // Two vertices form no polygon, so the call fails even though both are on the kept side.
    EXPECT_FALSE(ClipPolygonByPlane(2, triangle, keepPositiveX, count, out, crossings, crossingCount));
    EXPECT_EQ(0, count);

    // A square straddling the plane: crossings are appended after the caller's existing ones.
    Vector3f square[4] = { Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0) };
    crossingCount = 1;
    crossings[0] = Vector3f(7, 7, 7);
    // Edge 0-1 gives the crossing (0, -1, 0) and edge 2-3 gives (0, 1, 0). Each goes into both the
    // polygon and the crossing list.
    EXPECT_TRUE(ClipPolygonByPlane(4, square, keepPositiveX, count, out, crossings, crossingCount));
    ASSERT_EQ(4, count);
    EXPECT_EQ(Vector3f(0, -1, 0), out[0]);
    EXPECT_EQ(Vector3f(1, -1, 0), out[1]);
    EXPECT_EQ(Vector3f(1, 1, 0), out[2]);
    EXPECT_EQ(Vector3f(0, 1, 0), out[3]);
    ASSERT_EQ(3, crossingCount);
    EXPECT_EQ(Vector3f(7, 7, 7), crossings[0]);
    EXPECT_EQ(Vector3f(0, -1, 0), crossings[1]);
    EXPECT_EQ(Vector3f(0, 1, 0), crossings[2]);
}

TEST(FrustumGeometry, ScreenRectOfPolygons)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Plane nearPlane(0, 0, -1, -1); // keeps z <= -1

    // One small quad in view at distance 10, one quad entirely behind the near plane.
    Vector3f vertices[8] = {
        Vector3f(-1, -2, -10), Vector3f(3, -2, -10), Vector3f(3, 4, -10), Vector3f(-1, 4, -10),
        Vector3f(-50, -50, 5), Vector3f(50, -50, 5), Vector3f(50, 50, 5), Vector3f(-50, 50, 5),
    };
    uint8_t counts[2] = { 4, 4 };
    MinMaxAABB rect;
    // The vertices are packed back to back and counts splits them into polygons. At 90 degrees a
    // point projects to x / -z, so x = 3 at z = -10 gives 0.3. Unclipped, the second quad would
    // project to -50 / -5 = 10 and stretch the rectangle.
    CalculatePolygonsScreenRect(vertices, counts, 2, nearPlane, projection, rect);
    EXPECT_NEAR(-0.1f, rect.m_Min.x, 1e-6f);
    EXPECT_NEAR(-0.2f, rect.m_Min.y, 1e-6f);
    EXPECT_NEAR(0.3f, rect.m_Max.x, 1e-6f);
    EXPECT_NEAR(0.4f, rect.m_Max.y, 1e-6f);

    // A volume wider than the view clamps exactly to the clip square.
    Vector3f wide[4] = { Vector3f(-100, -100, -10), Vector3f(100, -100, -10), Vector3f(100, 100, -10), Vector3f(-100, 100, -10) };
    uint8_t wideCount = 4;
    MinMaxAABB full;
    // The corners project to 100 / 10 = 10, so the bounds can be compared exactly with the clamp
    // limits.
    CalculatePolygonsScreenRect(wide, &wideCount, 1, nearPlane, projection, full);
    EXPECT_EQ(-1.0f, full.m_Min.x);
    EXPECT_EQ(-1.0f, full.m_Min.y);
    EXPECT_EQ(1.0f, full.m_Max.x);
    EXPECT_EQ(1.0f, full.m_Max.y);
}

TEST(FrustumGeometry, HullOutsideBoxAppendsNothing)
{
    Vector3f corners[8];
    RingCorners(Vector3f(0, 0, 100), 1, Vector3f(0, 0, 110), 2, corners);
    MinMaxAABB box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    // Points are appended, so this entry must still be the only one after a hull that misses the
    // box.
    points.push_back(Vector3f(1, 2, 3));
    ClipHullToBoxAndExtrude(corners, Vector3f(0, -1, 0), box, points);
    ASSERT_EQ(1u, points.size());
}

TEST(FrustumGeometry, HullInsideBoxExtrudesEveryVertexToTheBox)
{
    Vector3f corners[8];
    RingCorners(Vector3f(0, 0, -1), 1, Vector3f(0, 0, 1), 1, corners);
    MinMaxAABB box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    // Light shining down: points extrude up, towards the light, to the box top.
    ClipHullToBoxAndExtrude(corners, Vector3f(0, -1, 0), box, points);
    // Six faces of four vertices, each stored with its extrusion, make 48. Corners shared by faces
    // are therefore repeated.
    ASSERT_EQ(48u, points.size());
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_EQ(points[i].x, points[i + 1].x);
        EXPECT_EQ(points[i].z, points[i + 1].z);
        EXPECT_FLOAT_EQ(5.0f, points[i + 1].y);
    }
}

TEST(FrustumGeometry, HullCrossingBoxIsClippedToIt)
{
    // A frustum reaching far beyond the box on +z, x and y.
    Vector3f corners[8];
    // At z = 5 the frustum's half size is 1 + 199 * 0.1 = 20.9, so it covers the whole box face
    // there.
    RingCorners(Vector3f(0, 0, 0), 1, Vector3f(0, 0, 50), 200, corners);
    MinMaxAABB box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    ClipHullToBoxAndExtrude(corners, Vector3f(0, 0, 1), box, points);
    ASSERT_FALSE(points.empty());
    bool reachesFarCorner = false;
    for (size_t k = 0; k < points.size(); ++k)
    {
        const Vector3f& p = points[k];
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE(p[i], -5.0001f);
            EXPECT_LE(p[i], 5.0001f);
        }
        // The point (5, 5, 5) is a box corner strictly inside the frustum, so clipping the
        // frustum's own faces cannot produce it.
        reachesFarCorner |= std::fabs(p.z - 5.0f) < 1e-4f && std::fabs(p.x - 5.0f) < 1e-4f && std::fabs(p.y - 5.0f) < 1e-4f;
    }
    // The box cuts the frustum across its whole z = 5 face: the caps bring in its corners.
    EXPECT_TRUE(reachesFarCorner);
    // Each kept vertex is followed by its extrusion to the box's min z (against +z).
    EXPECT_FLOAT_EQ(-5.0f, points[1].z);
}
} // namespace frustum_geometry_tests
