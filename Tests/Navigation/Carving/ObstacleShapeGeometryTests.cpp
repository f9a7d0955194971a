/*
 * Checks the geometry that turns box and capsule obstacles into flat outlines, penetration depths
 * and carving hulls. The tests go from small 2D steps (hull, simplify, offset) to slices of a
 * shape by a height slab, then to the planes of complete hulls. In 2D, a Vector2f's y stands for
 * world z, and outlines run clockwise. AxisBoxCorners and MakeShape prepare the input, and
 * InsideAll probes the resulting planes with points just inside and just outside the expected
 * limits.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"

namespace obstacle_shape_geometry_tests
{
// Corners of an axis-aligned box, in the corner order of the shape geometry.
void AxisBoxCorners(Vector3f* corners, const Vector3f& centre, const Vector3f& extents)
{
    // The bits of k choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is thus at
    // +x, -y, +z.
    for (int k = 0; k < 8; ++k)
        corners[k] = Vector3f(centre.x + ((k & 1) ? extents.x : -extents.x), centre.y + ((k & 2) ? extents.y : -extents.y),
                              centre.z + ((k & 4) ? extents.z : -extents.z));
}

// Derives the bounds from the same axes and extents that it stores, so the two agree for a turned
// shape as well. A capsule needs only its y axis for this, being round about it.
CarveShape MakeShape(int kind, const Vector3f& position, const Vector3f& extents, const Vector3f& xAxis = Vector3f::xAxis,
                     const Vector3f& yAxis = Vector3f::yAxis, const Vector3f& zAxis = Vector3f::zAxis)
{
    CarveShape shape;
    shape.kind = kind;
    shape.position = position;
    shape.extents = extents;
    shape.xAxis = xAxis;
    shape.yAxis = yAxis;
    shape.zAxis = zAxis;
    const Vector3f world = kind == kObstacleShapeBox ? CalcBoxWorldExtents(extents, xAxis, yAxis, zAxis)
                                                    : CalcCapsuleWorldExtents(extents, yAxis);
    shape.boundsMin = position - world;
    shape.boundsMax = position + world;
    return shape;
}

// Plane normals point outwards, so a positive distance means outside and a point on a plane counts
// as inside. An empty list accepts every point, which is why callers first assert that a hull was
// built.
bool InsideAll(const std::vector<Plane>& planes, const Vector3f& p)
{
    for (const Plane& plane : planes)
        if (plane.GetDistanceToPoint(p) > 0.0f)
            return false;
    return true;
}

TEST(ObstacleShapeGeometry, WorldExtentsFollowTheAxes)
{
    // The local x and z axes are swapped, so the extent 3 ends up along world x and the extent 1
    // along world z.
    const Vector3f box = CalcBoxWorldExtents(Vector3f(1, 2, 3), Vector3f::zAxis, Vector3f::yAxis, Vector3f::xAxis);
    EXPECT_EQ(Vector3f(3, 2, 1), box);
    float radius, halfSegment;
    // The radius is the larger of the x and z extents, 0.5, and the half segment is what remains
    // of the height: 2 - 0.5 = 1.5.
    CalcCapsuleSize(Vector3f(0.5f, 2, 0.3f), radius, halfSegment);
    EXPECT_EQ(0.5f, radius);
    EXPECT_EQ(1.5f, halfSegment);
    // Here the radius 1 exceeds the half height 0.5; the segment stops at zero instead of turning
    // negative, leaving a sphere.
    CalcCapsuleSize(Vector3f(1, 0.5f, 1), radius, halfSegment);
    EXPECT_EQ(0.0f, halfSegment);
    EXPECT_EQ(Vector3f(0.5f, 2.0f, 0.5f), CalcCapsuleWorldExtents(Vector3f(0.5f, 2, 0.3f), Vector3f::yAxis));
    // Along the axis the extent is half segment plus radius, 1.5 + 0.5 = 2; across it only the
    // radius counts.
    EXPECT_EQ(Vector3f(2.0f, 0.5f, 0.5f), CalcCapsuleWorldExtents(Vector3f(0.5f, 2, 0.3f), Vector3f::xAxis));
}

TEST(ObstacleShapeGeometry, HullDropsInnerAndCollinearPointsAndWindsClockwise)
{
    std::vector<Vector2f> hull;
    // (0.5, 0.5) lies inside and (0.5, 0) on the edge between two corners, so four of the six
    // points remain.
    ConvexHull2D(hull, {Vector2f(0, 0), Vector2f(1, 1), Vector2f(0.5f, 0.5f), Vector2f(1, 0), Vector2f(0, 1), Vector2f(0.5f, 0)});
    ASSERT_EQ(4u, hull.size());
    for (size_t k = 0; k < hull.size(); ++k)
    {
        const Vector2f& a = hull[k];
        const Vector2f& b = hull[(k + 1) % 4];
        const Vector2f& c = hull[(k + 2) % 4];
        // Clockwise with x right and z up: every corner turns right.
        EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
    }
    // A single point encloses no area; the result is emptied, and the corners of the earlier call
    // do not linger.
    ConvexHull2D(hull, {Vector2f(3, 3)});
    EXPECT_TRUE(hull.empty());
}

TEST(ObstacleShapeGeometry, SimplifyRemovesFlatPointsButKeepsThree)
{
    std::vector<Vector2f> polygon = {Vector2f(0, 0), Vector2f(0, 0.5f), Vector2f(0.001f, 1), Vector2f(1, 1), Vector2f(1, 0)};
    // (0, 0.5) is about 0.0005 away from the line between its neighbours, well under 0.01, and
    // goes. The corner at (0.001, 1) is a real turn and stays.
    SimplifyPolygon2D(polygon, 0.01f);
    EXPECT_EQ(4u, polygon.size());
    std::vector<Vector2f> thin = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(0.001f, 2)};
    // With a tolerance of 1 each point would pass as flat, but a polygon never drops below three.
    SimplifyPolygon2D(thin, 1.0f);
    EXPECT_EQ(3u, thin.size());
}

TEST(ObstacleShapeGeometry, OffsetMitresRightAnglesAndBevelsSharpCorners)
{
    std::vector<Vector2f> square = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    std::vector<Vector2f> out;
    // Each side moves out by 0.5 and the corners follow to where the moved sides meet, in the
    // input order: corner 0 goes to (-0.5, -0.5), corner 2 to (1.5, 1.5).
    OffsetPolygon2D(out, square, 0.5f);
    ASSERT_EQ(4u, out.size());
    EXPECT_NEAR(-0.5f, out[0].x, 1e-5f);
    EXPECT_NEAR(-0.5f, out[0].y, 1e-5f);
    EXPECT_NEAR(1.5f, out[2].x, 1e-5f);
    EXPECT_NEAR(1.5f, out[2].y, 1e-5f);
    // A right triangle: the right angle is mitred, the two 45-degree corners get two bevel points each.
    std::vector<Vector2f> right = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0)};
    OffsetPolygon2D(out, right, 0.1f);
    // One mitred corner and two bevelled ones give 1 + 2 + 2 points.
    ASSERT_EQ(5u, out.size());
    EXPECT_NEAR(-0.1f, out[0].x, 1e-5f);
    EXPECT_NEAR(-0.1f, out[0].y, 1e-5f);
    // A thin triangle: every corner is sharper than 90 degrees.
    std::vector<Vector2f> sharp = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(4, 0.5f)};
    OffsetPolygon2D(out, sharp, 0.1f);
    EXPECT_EQ(6u, out.size());
}

TEST(ObstacleShapeGeometry, BoxSliceAndPenetration)
{
    Vector3f corners[8];
    AxisBoxCorners(corners, Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    std::vector<Vector2f> slice;
    SliceBoxCorners(slice, corners, 0.5f, 1.5f);
    // The box spans y 0 to 2, so no corner lies in the slab. The points come from the four upright
    // edges, each crossing the slab's bottom and top.
    EXPECT_EQ(8u, slice.size());
    float depth = -1.0f;
    EXPECT_EQ(1, BoxPenetration(depth, corners, Vector3f(0.2f, 1, 0), 0.3f, 0.5f, 1.5f));
    // With the centre inside, depth is the distance to the nearest side plus the radius: 1 - 0.2 =
    // 0.8, plus 0.3.
    EXPECT_NEAR(0.8f + 0.3f, depth, 1e-5f);
    EXPECT_EQ(1, BoxPenetration(depth, corners, Vector3f(1.2f, 1, 0), 0.3f, 0.5f, 1.5f));
    // Outside, the gap is taken off the radius: 0.3 - 0.2 = 0.1.
    EXPECT_NEAR(0.1f, depth, 1e-5f);
    EXPECT_EQ(0, BoxPenetration(depth, corners, Vector3f(2.0f, 1, 0), 0.3f, 0.5f, 1.5f));
    // Wholly above the slab: nothing.
    SliceBoxCorners(slice, corners, -3.0f, -1.0f);
    EXPECT_TRUE(slice.empty());
    EXPECT_EQ(0, BoxPenetration(depth, corners, Vector3f(0, -2, 0), 0.3f, -3.0f, -1.0f));
    // A miss also writes depth: it no longer holds the 0.1 of the last hit.
    EXPECT_EQ(0.0f, depth);

    std::vector<float> segments;
    std::vector<Vector2f> vertices;
    ASSERT_EQ(4, CalcBoxOutlineSegments(segments, vertices, corners, 0.5f, 1.5f, 0.25f));
    // Four floats per segment: x and z of the start, then x and z of the end.
    ASSERT_EQ(16u, segments.size());
    // Every outline segment lies 0.25 outside the box's side.
    for (int k = 0; k < 4; ++k)
    {
        const float x = segments[k * 4], z = segments[k * 4 + 1];
        EXPECT_NEAR(1.25f, std::fmax(std::fabs(x), std::fabs(z)), 1e-5f) << k;
    }
}

TEST(ObstacleShapeGeometry, CircleOnAHullEdgeCountsAsOutside)
{
    const Vector2f square[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    float depth = 0;
    EXPECT_EQ(1, ConvexPolygonPenetration(depth, square, 4, Vector2f(1, 0.5f), 0.2f));
    // On the edge the distance is zero, so the depth is exactly the radius.
    EXPECT_NEAR(0.2f, depth, 1e-6f);
    EXPECT_EQ(1, ConvexPolygonPenetration(depth, square, 4, Vector2f(0.5f, 0.6f), 0.2f));
    // The nearest edge is y = 1, 0.4 away from the centre.
    EXPECT_NEAR(0.4f + 0.2f, depth, 1e-5f);
    EXPECT_EQ(0, ConvexPolygonPenetration(depth, square, 4, Vector2f(1.3f, 0.5f), 0.2f));
}

TEST(ObstacleShapeGeometry, CapsuleSlices)
{
    float segment[4];
    float radius = 0;
    const Vector3f extents(0.5f, 1.5f, 0.5f); // radius 0.5, half segment 1
    // Only the bottom cap reaches into the slab: a circle.
    EXPECT_EQ(1, SliceCapsule(segment, radius, Vector3f(2, 3, 1), extents, Vector3f::yAxis, 0.0f, 1.7f));
    // The cap's centre is at y = 3 - 1 = 2, 0.3 above the slab's top, so the widest circle within
    // the slab has radius sqrt(0.25 - 0.09) = 0.4.
    EXPECT_NEAR(0.4f, radius, 1e-5f);
    EXPECT_EQ(2.0f, segment[0]);
    EXPECT_EQ(1.0f, segment[1]);
    // The capsule's lowest point is at 3 - 1.5 = 1.5, above a slab that ends at 1.4.
    EXPECT_EQ(0, SliceCapsule(segment, radius, Vector3f(2, 3, 1), extents, Vector3f::yAxis, 0.0f, 1.4f));
    // Lying along x inside the slab: the whole axis segment.
    EXPECT_EQ(2, SliceCapsule(segment, radius, Vector3f(0, 0.5f, 0), extents, Vector3f::xAxis, 0.0f, 2.0f));
    EXPECT_EQ(0.5f, radius);
    EXPECT_NEAR(-1.0f, segment[0], 1e-6f);
    EXPECT_NEAR(1.0f, segment[2], 1e-6f);
    // An upside-down axis is the same capsule.
    EXPECT_EQ(1, SliceCapsule(segment, radius, Vector3f(2, 3, 1), extents, -Vector3f::yAxis, 0.0f, 1.7f));

    float depth = 0;
    EXPECT_EQ(1, CapsulePenetration(depth, Vector3f(0, 1, 0), extents, Vector3f::yAxis, Vector3f(0.8f, 0, 0), 0.4f, 0.0f, 2.0f));
    // Both radii minus the distance: 0.5 + 0.4 - 0.8 = 0.1. At distance 1 the sum of 0.9 no longer
    // reaches.
    EXPECT_NEAR(0.1f, depth, 1e-5f);
    EXPECT_EQ(0, CapsulePenetration(depth, Vector3f(0, 1, 0), extents, Vector3f::yAxis, Vector3f(1.0f, 0, 0), 0.4f, 0.0f, 2.0f));
}

TEST(ObstacleShapeGeometry, BoxHullReachesOneAgentHeightBelowAndOneRadiusAround)
{
    const Vector3f centre(10, 0, 10);
    const CarveShape box = MakeShape(kObstacleShapeBox, Vector3f(10, 1, 10), Vector3f(1, 1, 1));
    std::vector<Plane> planes;
    // Planes are relative to centre, so the box at x = 10 is probed around 0. Its side at 1 moves
    // out by the radius to 1.5, its bottom at 0 goes down by the height to -2, and its top stays
    // at 2.
    ASSERT_EQ(1, BuildBoxHullPlanes(2.0f, 0.5f, planes, box, centre));
    EXPECT_EQ(6u, planes.size());
    EXPECT_TRUE(InsideAll(planes, Vector3f(0, 1, 0)));
    EXPECT_TRUE(InsideAll(planes, Vector3f(1.4f, 1, 0)));
    EXPECT_FALSE(InsideAll(planes, Vector3f(1.6f, 1, 0)));
    EXPECT_TRUE(InsideAll(planes, Vector3f(0, -1.9f, 0)));
    EXPECT_FALSE(InsideAll(planes, Vector3f(0, -2.1f, 0)));
    EXPECT_FALSE(InsideAll(planes, Vector3f(0, 2.1f, 0)));
}

TEST(ObstacleShapeGeometry, TiltedCapsuleHullGetsLevelCaps)
{
    const Vector3f centre(0, 0, 0);
    std::vector<Plane> planes;
    const CarveShape upright = MakeShape(kObstacleShapeCapsule, Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));
    ASSERT_EQ(1, BuildCapsuleHullPlanes(2.0f, 0.25f, planes, upright, centre));
    // Upright: the hull ends with its bottom and top planes, no caps.
    ASSERT_GE(planes.size(), 5u);
    // The last two planes are the level bottom and top, in that order. Looking them up from the
    // end works whatever the number of side planes.
    EXPECT_EQ(Vector3f(0, -1, 0), planes[planes.size() - 2].normal);
    EXPECT_EQ(Vector3f(0, 1, 0), planes.back().normal);
    EXPECT_TRUE(InsideAll(planes, Vector3f(0, 1, 0)));
    // Obstacle radius 0.5 plus agent radius 0.25 reaches to about 0.75, short of 1.
    EXPECT_FALSE(InsideAll(planes, Vector3f(1.0f, 1, 0)));

    const float c = std::sqrt(0.5f);
    // The capsule leans 45 degrees in the xy plane. Its x axis turns along, so the three axes stay
    // perpendicular.
    const CarveShape tilted = MakeShape(kObstacleShapeCapsule, Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), Vector3f(c, -c, 0),
                                        Vector3f(c, c, 0), Vector3f::zAxis);
    ASSERT_EQ(1, BuildCapsuleHullPlanes(2.0f, 0.25f, planes, tilted, centre));
    ASSERT_GE(planes.size(), 2u);
    EXPECT_EQ(Vector3f(0, -1, 0), planes[planes.size() - 2].normal);
    EXPECT_EQ(Vector3f(0, 1, 0), planes.back().normal);
    // The plane before the caps is a slanted or upright one, so the level top is not there twice.
    EXPECT_LT(planes[planes.size() - 3].normal.y, 0.99f);
    EXPECT_TRUE(InsideAll(planes, Vector3f(0, 1, 0)));
}
}
