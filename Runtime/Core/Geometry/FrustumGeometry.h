#pragma once
#include <cstddef>
#include <cstdint>

struct Matrix4x4f;
struct MinMaxAABB;
struct Plane;
struct Vector3f;
template<typename T, size_t Alignment> class dynamic_array;

// Eight-corner volumes use the ring order: corners 0-3 the near ring (-,-), (+,-), (+,+),
// (-,+) in x, y; corners 4-7 the far ring in the same order.

// Corners of the clip cube (z = -1 near, +1 far) carried through the matrix (an inverse
// view-projection gives world-space corners). A corner with |w| <= 1e-7 becomes the origin.
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// Near ring at fraction a, far ring at fraction b of the way from near to far.
void CalculateFrustumSliceCorners(const Vector3f corners[8], float a, float b, Vector3f slice[8]);
// Encloses a slice, using corners 0, 3, 5 and 7.
void CalculateFrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// Coplanar points are not guarded against.
void CalculateSphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
// Apex (the matrix translation), then the four base corners at distance range, with half
// size range / divisor.
void CalculateSpotLightPyramid(float range, float divisor, const Matrix4x4f& lightToWorld, Vector3f points[5]);

// Largest number of vertices ClipPolygonByPlane writes for an input of vertexCount:
// every edge emits at most two points and at most every other edge can emit two.
inline int GetClipPolygonCapacity(int vertexCount) { return vertexCount + vertexCount / 2 + 1; }
// Keeps the part of a polygon in front of the plane (Sutherland-Hodgman). out needs room
// for GetClipPolygonCapacity(vertexCount) vertices and crossings for vertexCount more
// points after crossingCount. The clipped count saturates at 255. True when any vertex remains.
bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane,
                        uint8_t& clippedCount, Vector3f* clipped, Vector3f* crossings, uint8_t& crossingCount);
// Clips each polygon by the plane, projects the rest and grows box (not reset here) by the
// projected points; x and y end clamped to [-1, 1].
void CalculatePolygonsScreenRect(const Vector3f* vertices, const uint8_t* polygonCounts, uint8_t polygonCount,
                                 const Plane& clipPlane, const Matrix4x4f& projection, MinMaxAABB& box);
// Clips the eight-corner hull to the scene box and appends each remaining vertex followed
// by the point where the ray from it against direction leaves the box.
void ClipHullToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& sceneBox,
                             dynamic_array<Vector3f, alignof(float)>& points);
