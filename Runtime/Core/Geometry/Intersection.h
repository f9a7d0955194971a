#pragma once
#include <cstdint>

struct AABB;
struct Matrix4x4f;
struct Plane;
struct Ray;
struct Sphere;
struct Vector3f;

// Four planes stored component by component for testing four planes per step:
// the normals' x values, then y, z and the distances (16 floats).
struct alignas(16) PlanePacket
{
    float nx[4];
    float ny[4];
    float nz[4];
    float d[4];
};
static_assert(sizeof(PlanePacket) == 64, "PlanePacket is sixteen floats");

// A box is outside a plane when centre distance + reach towards the plane < 0 (strict):
// a box touching the plane from behind is not outside. Every plane test below uses this
// rule and stops at the first rejecting plane.

// Tests plane i when bit i of the mask is set; a mask of 0 passes.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t planeMask);
// Planes 0 .. count - 1; a count below 1 passes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount);
bool IntersectAABBFrustum(const AABB& box, const Plane* sixPlanes);
bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& box);

// Number of packets needed for planeCount planes.
inline int GetPlanePacketCount(int planeCount) { return planeCount > 0 ? (planeCount + 3) / 4 : 0; }
// Fills GetPlanePacketCount(planeCount) packets; missing lanes of the last packet repeat
// the last plane. Returns the plane count rounded up to a multiple of 4 (0 for none).
int PreparePlanePackets(const Plane* planes, int planeCount, PlanePacket* packets);
bool IntersectAABBPlanePackets(const AABB& box, const PlanePacket* packets, int paddedPlaneCount);

// Strict: a sphere that only touches the box misses.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// transformType: 0 no scale, bit value 2 marks non-uniform scale.
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& localToWorld, uint32_t transformType, const Sphere& worldSphere);
// Depth of the point behind the nearest plane it lies behind; 0 when in front of all.
float CalculateDepthBehindPlanes(const Vector3f& point, const Plane* planes, int planeCount);

// Slab test; the entry distance is negative when the origin is inside the box.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outEnter, float* outExit);
bool IntersectRayAABBEntry(const Ray& ray, const AABB& box, float* outEnter);
// Inclusive bounds: edges, corners and t = 0 hit; a ray in the triangle's plane misses.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float* outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2);
// True for t > 0; a ray starting on the plane writes t = 0 and returns false; a parallel
// ray leaves outT untouched.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT);
// Both ends count; writes the crossing point on success.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* outPoint);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
