/*
 * Builds one box around many ray segments, and tests a query box against an array of boxes with
 * the shared AABB overlap test.
 */
#include "Runtime/Core/Geometry/BatchedRaycastBounds.h"

#include <cmath>
#include "Runtime/Core/Geometry/AABB.h"

void ComputeSegmentsBounds(MinMaxAABB& result, const RaycastSegment* segments, size_t count)
{
    result.Init();
    for (size_t i = 0; i < count; ++i)
    {
        result.Encapsulate(segments[i].start);
        result.Encapsulate(segments[i].end);
    }
}

bool IntersectsAnyAABB(const RaycastBoundsQuery& query, const AABB* boxes, size_t count)
{
    const Vector3f size = query.max - query.min;
    const Vector3f half = size * 0.5f;
    // Half sizes are made positive, so a query with min and max swapped still covers the same
    // span.
    const AABB box(query.min + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    for (size_t i = 0; i < count; ++i)
    {
        if (IntersectAABBAABBInclusive(box, boxes[i]))
            return true;
    }
    return false;
}
