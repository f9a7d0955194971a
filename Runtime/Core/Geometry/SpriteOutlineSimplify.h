#pragma once
#include <cstddef>
#include "Runtime/Core/Geometry/SpriteOutline.h"

struct ContourCorner;

// The shaping half of outline generation: simplification of traced contours,
// the outward offset and the area-growing point reduction.

// Keeps the points of the span a -> b (forward, with wrap, b excluded from
// the inner points) that a Douglas-Peucker split keeps, in order; b is always
// kept. The tolerance is half the chord's larger axis extent.
void SimplifyContourSpan(const dynamic_array<OutlinePoint>& points, size_t a, size_t b, bool* keep);

// Cuts the contour at direction breaks, simplifies between breaks, then moves
// every point by offset along its vertex normal. Fewer than 3 points: unchanged.
void SimplifyContour(dynamic_array<OutlinePoint>& points, float offset);

// Unit sum of the right-hand unit normals of the edges into and out of point
// `index`, or (0, 0) when degenerate; stored in the point.
void ComputeOutlineNormal(dynamic_array<OutlinePoint>& points, size_t index);

// +1 or -1 for point `index` (see OutlinePoint::convexity); stored in the point.
void ComputeOutlineConvexity(dynamic_array<OutlinePoint>& points, size_t index);

// Removal costs of point `index` (removalCost, displacement): cutting it off
// (convexity +1) or pushing its neighbours out until it lies between them (-1).
void ComputeVertexCutCost(dynamic_array<OutlinePoint>& points, size_t index);
void ComputeVertexPushCost(dynamic_array<OutlinePoint>& points, size_t index);

// Index of the removable point with the smallest removal plus accumulated cost; -1 when none.
int FindCheapestOutlineVertex(const OutlinePath& path);

// Whether segment a-b crosses an edge of the path. Edges that share an end with
// the segment are not tested, nor (skipVertex >= 0) the two edges of that vertex.
bool SegmentCrossesOutline(const OutlinePath& path, float ax, float ay, float bx, float by, int skipVertex = -1);

// Removes the cheapest point whose removal keeps the path simple; false when
// the path has fewer than 5 points or no point can go.
bool RemoveCheapestOutlineVertex(OutlinePath& path);

// Stores the path's bounds, clamped to [0, width] x [0, height].
void CalculateOutlineBounds(OutlinePath& path);

// Where the edge s -> e crosses a bounds side: side 0 left (x = min x), 1 right,
// 2 bottom (y = min y), 3 top.
OutlinePoint IntersectOutlineEdgeWithBoundsSide(const OutlinePoint& s, const OutlinePoint& e, int side, float value);

// Sutherland-Hodgman clip of the path against its bounds, each side inclusive.
void ClipOutlineToBounds(OutlinePath& path);

// Resets the points to the saved ones and removes points (area only grows)
// until about (1 - reduction) of them are left; outer paths are then clipped.
void ReduceOutlinePath(OutlinePath& path, float reduction);

// A path from a traced contour: simplified, offset, bounded and saved.
void BuildOutlinePath(OutlinePath& path, const ContourCorner* corners, size_t count, int kind, float area,
                      int width, int height, float offset);

// 1 - k * total area / S clamped to [0, 1], where S sums (point count - 2) over
// outer paths and 2 per hole and k is 0x1.aaaaaap-12 (bits 0x39D55555).
float ComputeAutomaticReduction(const SpriteOutline& outline, float totalArea);
