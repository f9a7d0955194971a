/*
 * Checks the two box helpers for batches of ray segments: one encloses the end points, the other
 * tests a query box against a list of boxes.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/BatchedRaycastBounds.h"

namespace batched_raycast_bounds_tests
{
TEST(BatchedRaycastBounds, SegmentsBoundsHoldEveryEndPoint)
{
    MinMaxAABB box;
    // With no segments the box is left invalid rather than as a point at the origin.
    ComputeSegmentsBounds(box, nullptr, 0);
    EXPECT_FALSE(box.IsValid());

    const RaycastSegment segments[] = {
        {7, Vector3f(1, 2, 3), Vector3f(-1, 5, 0)},
        {9, Vector3f(0, -4, 8), Vector3f(2, 0, 1)},
    };
    ComputeSegmentsBounds(box, segments, 2);
    EXPECT_EQ(Vector3f(-1, -4, 0), box.GetMin());
    EXPECT_EQ(Vector3f(2, 5, 8), box.GetMax());
}

TEST(BatchedRaycastBounds, AnyOverlapIsFoundAndTouchingCounts)
{
    const RaycastBoundsQuery query = {0, Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    // This box starts at x = 9, well past the query; the next one spans x = 2..4 and shares only
    // the face x = 2.
    const AABB far(Vector3f(10, 10, 10), Vector3f(1, 1, 1));
    const AABB touching(Vector3f(3, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectsAnyAABB(query, nullptr, 0));
    EXPECT_FALSE(IntersectsAnyAABB(query, &far, 1));
    const AABB boxes[] = {far, touching};
    EXPECT_TRUE(IntersectsAnyAABB(query, boxes, 2));

    // A query given with its corners swapped still describes the same box.
    const RaycastBoundsQuery swapped = {0, Vector3f(2, 2, 2), Vector3f(0, 0, 0)};
    EXPECT_TRUE(IntersectsAnyAABB(swapped, &touching, 1));
}
} // namespace batched_raycast_bounds_tests
