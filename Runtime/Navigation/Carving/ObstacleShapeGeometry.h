#pragma once
// Geometry of obstacle shapes (boxes and capsules): world bounds, carving hull
// planes, ground-plane cross-sections, outlines and penetration depths, and
// the ground-plane polygon operations they share. Pure functions, any thread.
//
// Ground points are (x, z) pairs held in a Vector2f (its y is the world z);
// ground polygons wind clockwise with x right and z up, so their inside lies
// to the right of each edge.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

enum ObstacleShapeKind
{
    kObstacleShapeCapsule = 0,
    kObstacleShapeBox = 1
};

// A snapshot of one obstacle's shape, copied by value into carving jobs. 88 bytes.
struct CarveShape
{
    int32_t kind;       // ObstacleShapeKind
    Vector3f position;  // world centre
    Vector3f extents;   // scaled half-size along the local axes
    Vector3f xAxis;     // unit world vectors of the local axes
    Vector3f yAxis;
    Vector3f zAxis;
    Vector3f boundsMin; // world bounds
    Vector3f boundsMax;
};
static_assert(sizeof(CarveShape) == 88, "carve shape is 88 bytes");

Vector3f CalcBoxWorldExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
// radius = max(extents.x, extents.z); halfSegment = max(extents.y - radius, 0).
void CalcCapsuleSize(const Vector3f& extents, float& radius, float& halfSegment);
Vector3f CalcCapsuleWorldExtents(const Vector3f& extents, const Vector3f& up);

// Monotone-chain hull; collinear points are dropped; fewer than 2 points give an empty hull.
void ConvexHull2D(std::vector<Vector2f>& hull, const std::vector<Vector2f>& points);
// Removes points closer than tolerance to the segment of their neighbours; never below 3 points.
void SimplifyPolygon2D(std::vector<Vector2f>& polygon, float tolerance);
// Moves every edge outward by distance: mitred corners, bevelled beyond 90 degrees.
void OffsetPolygon2D(std::vector<Vector2f>& out, const std::vector<Vector2f>& in, float distance);

// Hull planes of a shape relative to the tile centre; 1 when planes were made, else 0.
int BuildShapeHullPlanes(float walkableHeight, float walkableRadius, std::vector<Plane>& planes, const CarveShape& shape,
                         const Vector3f& tileCentre, const Vector3f* points, int count);
int BuildBoxHullPlanes(float walkableHeight, float walkableRadius, std::vector<Plane>& planes, const CarveShape& shape,
                       const Vector3f& tileCentre);
int BuildCapsuleHullPlanes(float walkableHeight, float walkableRadius, std::vector<Plane>& planes, const CarveShape& shape,
                           const Vector3f& tileCentre);

// The ground points of a box (8 corners) between two heights.
void SliceBoxCorners(std::vector<Vector2f>& out, const Vector3f* corners, float ymin, float ymax);
// Outline of the slice pushed out by distance: one segment (4 floats: x0, z0, x1, z1) and
// one vertex per hull edge. The hull's vertex count, 0 when it has fewer than 3.
int CalcBoxOutlineSegments(std::vector<float>& segments, std::vector<Vector2f>& vertices, const Vector3f* corners, float ymin,
                           float ymax, float distance);
// 1 and the depth when a circle at point overlaps the convex polygon, else 0.
int ConvexPolygonPenetration(float& depth, const Vector2f* polygon, int count, const Vector2f& point, float radius);
int BoxPenetration(float& depth, const Vector3f* corners, const Vector3f& agentPosition, float agentRadius, float ymin, float ymax);
// 0 no overlap, 1 a circle (centre in segment[0], segment[1]), 2 a segment.
int SliceCapsule(float* segment, float& radius, const Vector3f& position, const Vector3f& extents, const Vector3f& up,
                 float ymin, float ymax);
int CapsulePenetration(float& depth, const Vector3f& position, const Vector3f& extents, const Vector3f& up,
                       const Vector3f& agentPosition, float agentRadius, float ymin, float ymax);
