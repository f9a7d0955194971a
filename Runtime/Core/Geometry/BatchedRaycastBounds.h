#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Vector3.h"

struct AABB;
struct MinMaxAABB;

// Records of the batched raycast: one leading word, then the geometry.
struct RaycastSegment
{
    uint32_t header;
    Vector3f start;
    Vector3f end;
};
static_assert(sizeof(RaycastSegment) == 28, "seven 32-bit words");

struct RaycastBoundsQuery
{
    uint32_t header;
    Vector3f min;
    Vector3f max;
};
static_assert(sizeof(RaycastBoundsQuery) == 28, "seven 32-bit words");

// The smallest box holding every start and end point; empty for no segments.
void ComputeSegmentsBounds(MinMaxAABB& result, const RaycastSegment* segments, size_t count);

// True at the first box that overlaps the query (touching counts).
bool IntersectsAnyAABB(const RaycastBoundsQuery& query, const AABB* boxes, size_t count);
