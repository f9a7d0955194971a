// The exact narrow phase of the kit's queries, the Bullet shapes of the
// geometries, world bounds and mass properties.
//
// Rays against boxes, spheres and capsules are solved analytically, and
// against convex hulls by clipping with the face planes: Bullet's convex ray
// cast answers only to its tolerance (a 5000-wide box of zero height is hit
// 0.2 away from its face). Meshes use Bullet's triangle tree with an exact
// ray-triangle test. Sweeps and overlaps use Bullet's GJK, with an initial
// overlap tested first and reported at distance 0.
#include <cmath>
#include <new>

#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// Stored in faceIndex before a raycast or a sweep starts, so it stays there for shapes without
// faces and for starts inside the target. It is the largest 32-bit value, and callers must compare
// against it before using faceIndex as an index.
const PxU32 kKitNoFace = 0xFFFFFFFFu;
// Bullet's box margin sits inside the box; a thin box needs a margin no
// larger than its smallest half extent, or its faces turn inside out.
const btScalar kKitBoxMargin = 0.04f;

// Storage for one Bullet shape of any geometry kind, built in place.
union KitShapeSizes
{
    // One member per kind that ConstructBulletShape can build, so the union is as large as the
    // largest of them. A new geometry kind needs a member here and a case in BulletShapeSize, or
    // placement new would write past the buffer.
    unsigned char box[sizeof(btBoxShape)];
    unsigned char sphere[sizeof(btSphereShape)];
    unsigned char capsule[sizeof(btCapsuleShapeX)];
    unsigned char convex[sizeof(btConvexPointCloudShape)];
    unsigned char mesh[sizeof(btScaledBvhTriangleMeshShape)];
    unsigned char heightField[sizeof(btHeightfieldTerrainShape)];
};

// Builds the Bullet shape of a geometry, in `storage` or on the heap.
btCollisionShape* ConstructBulletShape(const PxGeometryHolder& g, void* storage)
{
    // With storage the shape is placed there and the caller runs its destructor by hand; with null
    // it comes from the heap and goes back through DestroyBulletShape. An invalid or unsupported
    // geometry gives null in both modes, so each caller has to test the result.
    switch (g.getType())
    {
        case PxGeometryType::eBOX:
        {
            const PxBoxGeometry& box = g.box();
            if (!box.isValid())
                return nullptr;
            const btVector3 h = ToBt(box.halfExtents);
            btBoxShape* shape = storage != nullptr ? new (storage) btBoxShape(h) : new btBoxShape(h);
            // The smallest half extent caps the margin. Half extents (1, 0.01, 1) give a margin of
            // 0.01 and inner dimensions (0.99, 0, 0.99); with the full 0.04 the middle one would
            // be -0.03.
            const btScalar margin = btMin(kKitBoxMargin, btMin(h.x(), btMin(h.y(), h.z())));
            shape->setMargin(margin);
            // Bullet adds the margin around these inner dimensions, so they are written last, from
            // the final margin, to bring the outer faces back to exactly h.
            shape->setImplicitShapeDimensions(h - btVector3(margin, margin, margin));
            return shape;
        }
        case PxGeometryType::eSPHERE:
        {
            const PxReal r = g.sphere().radius;
            if (!g.sphere().isValid())
                return nullptr;
            return storage != nullptr ? static_cast<btCollisionShape*>(new (storage) btSphereShape(r)) : new btSphereShape(r);
        }
        case PxGeometryType::eCAPSULE:
        {
            const PxCapsuleGeometry& c = g.capsule();
            if (!c.isValid())
                return nullptr;
            // Bullet takes the distance between the two cap centres, not the total length:
            // halfHeight 2 with radius 1 passes 4, while the capsule is 6 long. The X variant
            // matches the local x axis that the ray, bounds and mass code also use.
            const btScalar height = 2.0f * c.halfHeight;
            return storage != nullptr ? static_cast<btCollisionShape*>(new (storage) btCapsuleShapeX(c.radius, height))
                                      : new btCapsuleShapeX(c.radius, height);
        }
        case PxGeometryType::eCONVEXMESH:
        {
            const PxConvexMeshGeometry& c = g.convexMesh();
            if (!c.isValid())
                return nullptr;
            KitConvexMesh& mesh = *static_cast<KitConvexMesh*>(c.convexMesh);
            // Bullet keeps this pointer and does not copy the points. The convex mesh must outlive
            // the shape, and its point array must not be resized while the shape exists.
            btVector3* points = mesh.bulletPoints.data();
            const int count = static_cast<int>(mesh.bulletPoints.size());
            btConvexPointCloudShape* shape = storage != nullptr
                                                 ? new (storage) btConvexPointCloudShape(points, count, ToBt(c.scale.scale), false)
                                                 : new btConvexPointCloudShape(points, count, ToBt(c.scale.scale), false);
            // The hull itself is the surface: no margin around it.
            shape->setMargin(0.0f);
            // The constructor was told not to compute the local box (the last argument, false), so
            // it is computed here, after the margin is final, because the box includes the margin.
            shape->recalcLocalAabb();
            return shape;
        }
        case PxGeometryType::eTRIANGLEMESH:
        {
            const PxTriangleMeshGeometry& m = g.triangleMesh();
            if (!m.isValid())
                return nullptr;
            // The triangle tree belongs to the mesh and is shared; the shape made here is a thin
            // wrapper that adds this geometry's scale. Destroying the wrapper leaves the tree
            // alone, so the mesh has to outlive it.
            btBvhTriangleMeshShape* tree = static_cast<KitTriangleMesh*>(m.triangleMesh)->bulletShape;
            const btVector3 scale = ToBt(m.scale.scale);
            return storage != nullptr ? static_cast<btCollisionShape*>(new (storage) btScaledBvhTriangleMeshShape(tree, scale))
                                      : new btScaledBvhTriangleMeshShape(tree, scale);
        }
        case PxGeometryType::eHEIGHTFIELD: return CreateHeightFieldShape(g.heightField(), storage);
        default: return nullptr;
    }
}

// A Bullet shape on the stack for the length of one query.
class KitTempShape
{
public:
    // The shape is null when the geometry is invalid, so callers test Get() or Convex() before
    // they use it.
    explicit KitTempShape(const PxGeometryHolder& g) : mShape(ConstructBulletShape(g, &mStorage)) {}
    // The shape lives inside mStorage, so its destructor is called directly; delete would hand
    // stack memory to the heap. The destructor is virtual, so the concrete Bullet class is cleaned
    // up.
    ~KitTempShape()
    {
        if (mShape != nullptr)
            mShape->~btCollisionShape();
    }
    btCollisionShape* Get() const { return mShape; }
    // Gives null for meshes and height fields as well as for a failed build. One test therefore
    // covers both reasons why a shape cannot be handed to the convex algorithms.
    btConvexShape* Convex() const { return mShape != nullptr && mShape->isConvex() ? static_cast<btConvexShape*>(mShape) : nullptr; }

private:
    // mShape points into this object's own mStorage, so a copy would point at the source's buffer
    // and destroy the same shape twice.
    KitTempShape(const KitTempShape&) = delete;
    KitTempShape& operator=(const KitTempShape&) = delete;

    // Bullet's vector types need 16-byte alignment for SIMD, which a union of char arrays does not
    // provide by itself.
    alignas(16) KitShapeSizes mStorage;
    btCollisionShape* mShape;
};

// The shared answer for a query that starts in contact: distance 0, at the start point, with a
// normal facing back along the direction, since no surface point was entered. The face index stays
// as the caller preset it.
void KitSetInitialOverlap(const PxVec3& origin, const PxVec3& unitDir, PxLocationHit& hit)
{
    hit.distance = 0.0f;
    hit.position = origin;
    hit.normal = -unitDir;
}

// Expects world-space arguments and a unit direction, so that t is a distance; the routines that
// solve in local space rotate their normal back before they call this.
void KitFinishRayHit(const PxVec3& origin, const PxVec3& unitDir, PxReal t, const PxVec3& normal, PxRaycastHit& hit)
{
    hit.distance = t;
    hit.position = origin + unitDir * t;
    hit.normal = normal;
}

// Slab test in the box's frame: each axis narrows the interval [tNear, tFar] in which the ray is
// between that pair of faces. The axis that sets tNear last is the face entered, and it supplies
// the normal.
bool KitRayBox(const PxVec3& h, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir, PxReal maxDist,
               PxRaycastHit& hit)
{
    const PxVec3 o = pose.transformInv(origin);
    // A pose holds rotation and translation but no scale, so the direction keeps its length and a
    // t found in local space is also the world distance.
    const PxVec3 d = pose.rotateInv(unitDir);
    PxReal tNear = -PX_MAX_F32;
    PxReal tFar = PX_MAX_F32;
    int axis = -1;
    PxReal sign = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this pair of faces would divide by zero. It either runs outside the
        // slab and misses, or stays between the faces for its whole length and leaves the interval
        // unchanged.
        if (std::fabs(d[i]) < 1e-20f)
        {
            if (o[i] < -h[i] || o[i] > h[i])
                return false;
            continue;
        }
        // The face entered follows from the direction, not from comparing
        // the two distances: a box of no thickness gives equal ones.
        const PxReal inv = 1.0f / d[i];
        const bool positive = d[i] > 0.0f;
        // For half extents (2500, 0, 2500) and a ray straight down from (0, 10, 0), the y axis
        // gives tEnter 10 and tExit 10. The sign is then +1, so the normal points up, towards the
        // origin of the ray.
        const PxReal tEnter = ((positive ? -h[i] : h[i]) - o[i]) * inv;
        const PxReal tExit = ((positive ? h[i] : -h[i]) - o[i]) * inv;
        if (tEnter > tNear)
        {
            tNear = tEnter;
            axis = i;
            sign = positive ? -1.0f : 1.0f;
        }
        if (tExit < tFar)
            tFar = tExit;
        // The comparison is strict so that a box of zero thickness, where both values are equal,
        // still counts as hit. A negative tFar means that the whole box lies behind the origin.
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    // The interval already reaches the origin here, so the ray starts inside or on the surface.
    // The axis is still -1 if no component of the direction was large enough to be tested.
    if (axis < 0 || tNear <= 0.0f)
    {
        KitSetInitialOverlap(origin, unitDir, hit);
        return true;
    }
    if (tNear > maxDist)
        return false;
    PxVec3 n(0.0f);
    n[axis] = sign;
    KitFinishRayHit(origin, unitDir, tNear, pose.rotate(n), hit);
    return true;
}

// Ray from outside a sphere; the entry distance.
bool KitRaySphereEntry(const PxVec3& center, PxReal r, const PxVec3& origin, const PxVec3& unitDir, PxReal& t)
{
    // Splits the vector from the centre to the origin into a part along the ray and a part across
    // it. With radius 1, centre 0, origin (-3, 0, 0) and direction +x, b is -3, h2 is 1, and the
    // entry is at 3 - 1 = 2.
    const PxVec3 m = origin - center;
    const PxReal b = m.dot(unitDir);
    // A positive b means that the ray moves away from the centre. As the origin is outside the
    // sphere by precondition, it can no longer reach it.
    if (b > 0.0f)
        return false;
    // The distance of closest approach, computed without the cancellation of b^2 - c.
    const PxVec3 perpendicular = m - unitDir * b;
    // The square of half the chord that the ray cuts through the sphere; negative means it passes
    // outside, and zero means it just touches.
    const PxReal h2 = r * r - perpendicular.magnitudeSquared();
    if (h2 < 0.0f)
        return false;
    t = -b - std::sqrt(h2);
    // Rounding can put the entry of a ray that starts almost on the surface slightly behind its
    // origin, so it is clamped to 0.
    if (t < 0.0f)
        t = 0.0f;
    return true;
}

// The inside test has to come first: KitRaySphereEntry assumes an outside origin and would reject
// a ray that starts inside and heads away from the centre.
bool KitRaySphere(PxReal r, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir, PxReal maxDist,
                  PxRaycastHit& hit)
{
    if ((origin - pose.p).magnitudeSquared() <= r * r)
    {
        KitSetInitialOverlap(origin, unitDir, hit);
        return true;
    }
    PxReal t;
    if (!KitRaySphereEntry(pose.p, r, origin, unitDir, t) || t > maxDist)
        return false;
    const PxVec3 point = origin + unitDir * t;
    KitFinishRayHit(origin, unitDir, t, (point - pose.p).getNormalized(), hit);
    return true;
}

// A capsule is the union of a cylinder along local x and two end spheres. The first point entered
// is therefore the nearest entry among the three, once a start inside has been ruled out.
bool KitRayCapsule(PxReal r, PxReal hh, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir, PxReal maxDist,
                   PxRaycastHit& hit)
{
    const PxVec3 o = pose.transformInv(origin);
    const PxVec3 d = pose.rotateInv(unitDir);
    // The point of the core segment nearest to the origin, found by clamping x to its ends. The
    // origin is inside the capsule exactly when it is within r of that point.
    const PxReal cx = o.x < -hh ? -hh : (o.x > hh ? hh : o.x);
    if ((o - PxVec3(cx, 0.0f, 0.0f)).magnitudeSquared() <= r * r)
    {
        KitSetInitialOverlap(origin, unitDir, hit);
        return true;
    }
    PxReal best = PX_MAX_F32;
    PxVec3 bestNormal(0.0f);
    const PxReal a = d.y * d.y + d.z * d.z;
    // A ray almost parallel to the axis has no usable quadratic. From outside it can enter through
    // an end sphere only, and the loop below covers that.
    if (a > 1e-12f)
    {
        const PxReal b = o.y * d.y + o.z * d.z;
        const PxReal c = o.y * o.y + o.z * o.z - r * r;
        const PxReal disc = b * b - a * c;
        if (disc >= 0.0f)
        {
            // The smaller root of a*t^2 + 2*b*t + c = 0, where the ray enters the infinite
            // cylinder. With r 1, origin (0, 5, 0) and direction -y, a is 1, b is -5 and c is 24,
            // so t is 5 - 1 = 4.
            const PxReal t = (-b - std::sqrt(disc)) / a;
            const PxReal x = o.x + t * d.x;
            // The root belongs to an endless cylinder, so it counts only if the point lies between
            // the cap centres and not behind the origin. Past the ends, the surface is that of the
            // spheres.
            if (t >= 0.0f && x >= -hh && x <= hh)
            {
                best = t;
                bestNormal = PxVec3(0.0f, o.y + t * d.y, o.z + t * d.z).getNormalized();
            }
        }
    }
    // Both spheres are tried in full. Their halves inside the cylinder do no harm, because a ray
    // can reach those only after it has already entered the capsule, and the smaller t wins.
    for (PxReal end : {-hh, hh})
    {
        const PxVec3 center(end, 0.0f, 0.0f);
        PxReal t;
        if (KitRaySphereEntry(center, r, o, d, t) && t < best)
        {
            best = t;
            bestNormal = ((o + d * t) - center).getNormalized();
        }
    }
    // This also handles a complete miss, for which best still holds the largest float; the test
    // relies on maxDist being smaller than that or the ray having found a surface.
    if (best > maxDist)
        return false;
    KitFinishRayHit(origin, unitDir, best, pose.rotate(bestNormal), hit);
    return true;
}

// A plane of a hull under a positive scale: n / s, renormalised.
KitPlane KitScalePlane(const KitPlane& plane, const PxVec3& scale)
{
    // A scaled point p lies on the face when p / s lies on the unscaled one, so the division moves
    // onto the normal. For the face x = 1 (n = (1, 0, 0), d = -1) under scale (2, 1, 1), the
    // length is 0.5 and d becomes -2, which is the face x = 2. A zero scale component would break
    // the division.
    PxVec3 n(plane.n.x / scale.x, plane.n.y / scale.y, plane.n.z / scale.z);
    const PxReal length = n.magnitude();
    KitPlane out;
    out.n = n * (1.0f / length);
    out.d = plane.d / length;
    return out;
}

// A hull is the common part of the half-spaces behind its faces, so clipping the ray with each
// plane leaves the interval inside the hull. The last plane to raise tEnter is the face entered.
// Normals have to point outwards.
bool KitRayConvex(const PxConvexMeshGeometry& g, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir,
                  PxReal maxDist, PxRaycastHit& hit)
{
    const KitConvexMesh& mesh = *static_cast<const KitConvexMesh*>(g.convexMesh);
    const PxVec3 o = pose.transformInv(origin);
    const PxVec3 d = pose.rotateInv(unitDir);
    PxReal tEnter = -PX_MAX_F32;
    PxReal tExit = PX_MAX_F32;
    PxVec3 normal(0.0f);
    for (const KitPlane& raw : mesh.planes)
    {
        const KitPlane plane = KitScalePlane(raw, g.scale.scale);
        const PxReal denom = plane.n.dot(d);
        const PxReal dist = plane.n.dot(o) + plane.d;
        // Parallel to the face: a positive distance means that the ray runs outside this
        // half-space throughout and cannot touch the hull.
        if (std::fabs(denom) < 1e-20f)
        {
            if (dist > 0.0f)
                return false;
            continue;
        }
        const PxReal t = -dist / denom;
        // A direction against the outward normal enters the half-space and can only raise tEnter;
        // the opposite one leaves it and can only lower tExit.
        if (denom < 0.0f)
        {
            if (t > tEnter)
            {
                tEnter = t;
                normal = plane.n;
            }
        }
        else if (t < tExit)
        {
            tExit = t;
        }
        if (tEnter > tExit)
            return false;
    }
    // These tests run in this order on purpose: a hull wholly behind the ray also has a negative
    // tEnter and would otherwise be taken for an initial overlap.
    if (tExit < 0.0f)
        return false;
    if (tEnter <= 0.0f)
    {
        KitSetInitialOverlap(origin, unitDir, hit);
        return true;
    }
    if (tEnter > maxDist)
        return false;
    KitFinishRayHit(origin, unitDir, tEnter, pose.rotate(normal), hit);
    return true;
}

// The closest triangle a segment meets, exactly (Moller-Trumbore).
class KitMeshRayCallback : public btTriangleCallback
{
public:
    // The direction is left unnormalised, so fractions run from 0 at the start to 1 at the end of
    // the segment. The initial fraction 2 lies beyond the range, so the first valid triangle is
    // accepted even at exactly 1.
    KitMeshRayCallback(const btVector3& from, const btVector3& to, bool bothSides)
        : m_From(from), m_Dir(to - from), m_BothSides(bothSides), m_Fraction(2.0f), m_U(0.0f), m_V(0.0f), m_Triangle(-1) {}

    // Bullet offers candidate triangles in no order of distance, so the nearest fraction is kept
    // across calls. On equal fractions the triangle met first stays.
    void processTriangle(btVector3* triangle, int, int triangleIndex) override
    {
        const btVector3 e1 = triangle[1] - triangle[0];
        const btVector3 e2 = triangle[2] - triangle[0];
        const btVector3 p = m_Dir.cross(e2);
        // A zero determinant means that the segment is parallel to the triangle or that the
        // triangle has no area; it is dropped before the division below.
        const btScalar det = e1.dot(p);
        // det > 0: the ray meets the front (counter-clockwise) side.
        if (det == 0.0f || (!m_BothSides && det < 0.0f))
            return;
        const btScalar inv = 1.0f / det;
        const btVector3 s = m_From - triangle[0];
        const btScalar u = s.dot(p) * inv;
        // u and v are the weights of the second and third corner. The point is inside when both
        // are at least 0 and their sum is at most 1, so edges count and neighbouring triangles
        // leave no gap along a shared one.
        if (u < 0.0f || u > 1.0f)
            return;
        const btVector3 q = s.cross(e1);
        const btScalar v = m_Dir.dot(q) * inv;
        if (v < 0.0f || u + v > 1.0f)
            return;
        const btScalar f = e2.dot(q) * inv;
        if (f < 0.0f || f > 1.0f || f >= m_Fraction)
            return;
        m_Fraction = f;
        m_U = u;
        m_V = v;
        m_Triangle = triangleIndex;
        // Neither normalised nor scaled; the callers do that once for the winning triangle. It is
        // unset until a hit, so m_Triangle has to be checked before it is read.
        m_Normal = e1.cross(e2);
    }

    btVector3 m_From;
    btVector3 m_Dir;
    bool m_BothSides;
    btScalar m_Fraction;
    btScalar m_U;
    btScalar m_V;
    int m_Triangle;
    btVector3 m_Normal;
};

// Adding both scaled corners to an empty box sorts them again on each axis, so a negative scale
// still gives a proper box: 1 to 2 scaled by -1 becomes -2 to -1.
PxBounds3 KitScaledBounds(const PxBounds3& bounds, const PxVec3& scale)
{
    PxBounds3 out = PxBounds3::empty();
    out.include(bounds.minimum.multiply(scale));
    out.include(bounds.maximum.multiply(scale));
    return out;
}

// A triangle hit of a mesh or height field: distance, position, normal, face and barycentrics.
void KitFinishTriangleHit(const PxVec3& origin, const PxVec3& unitDir, const KitMeshRayCallback& callback, PxReal length,
                          const PxVec3& worldNormal, PxRaycastHit& hit)
{
    // The fraction refers to the segment cast, so it needs the same length that built the segment.
    // The flag is added to those RaycastGeometry set beforehand, which is why that reset has to
    // come first.
    KitFinishRayHit(origin, unitDir, callback.m_Fraction * length, worldNormal, hit);
    hit.faceIndex = static_cast<PxU32>(callback.m_Triangle);
    hit.u = callback.m_U;
    hit.v = callback.m_V;
    hit.flags |= PxHitFlag::eUV;
}

// Casts a segment through the shared, unscaled triangle tree by moving the ray into unscaled space
// instead of scaling the triangles. Scaling is linear, so the fraction along the segment is the
// same in both spaces.
bool KitRayMesh(const PxTriangleMeshGeometry& g, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir,
                PxReal maxDist, PxHitFlags hitFlags, PxRaycastHit& hit)
{
    const KitTriangleMesh& mesh = *static_cast<const KitTriangleMesh*>(g.triangleMesh);
    const PxVec3 scale = g.scale.scale;
    const PxVec3 o = pose.transformInv(origin);
    const PxVec3 d = pose.rotateInv(unitDir);
    // Clipped to the mesh's box first: an infinite ray has no end point to hand on.
    PxBounds3 bounds = KitScaledBounds(mesh.bounds, scale);
    // The small padding keeps a flat mesh, whose box has no thickness on one axis, from being lost
    // to rounding in the clip.
    bounds = PxBounds3::centerExtents(bounds.getCenter(), bounds.getExtents() + PxVec3(1e-4f));
    PxReal tEnter, tExit;
    if (!ClipRayToBounds(o, d, bounds, tEnter, tExit) || tExit < 0.0f)
        return false;
    // No triangle lies beyond the point where the ray leaves the box, so the segment can end
    // there. This keeps its length finite and small, which also keeps the fraction precise when
    // maxDist is huge.
    const PxReal length = tExit < maxDist ? tExit : maxDist;
    const PxVec3 inverseScale(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z);
    const btVector3 from = ToBt(o.multiply(inverseScale));
    const btVector3 to = ToBt((o + d * length).multiply(inverseScale));
    const bool bothSides = (hitFlags & PxHitFlag::eMESH_BOTH_SIDES) || (g.meshFlags & PxMeshGeometryFlag::eDOUBLE_SIDED);
    KitMeshRayCallback callback(from, to, bothSides);
    mesh.bulletShape->performRaycast(&callback, from, to);
    if (callback.m_Triangle < 0)
        return false;
    // Normals scale with the inverse: under scale (2, 1, 1) the plane x + y = 1 becomes x / 2 + y
    // = 1, so (1, 1, 0) turns into (0.5, 1, 0) before it is normalised.
    PxVec3 n = ToPx(callback.m_Normal).multiply(inverseScale).getNormalized();
    // With both sides enabled the hit may be on the back, so the normal is turned to face the ray.
    if (n.dot(d) > 0.0f)
        n = -n;
    KitFinishTriangleHit(origin, unitDir, callback, length, pose.rotate(n), hit);
    return true;
}

bool KitRayHeightField(const PxHeightFieldGeometry& g, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir,
                       PxReal maxDist, PxHitFlags hitFlags, PxRaycastHit& hit)
{
    const PxVec3 o = pose.transformInv(origin);
    const PxVec3 d = pose.rotateInv(unitDir);
    const PxBounds3 bounds = HeightFieldLocalBounds(g);
    PxReal tEnter, tExit;
    if (!ClipRayToBounds(o, d, PxBounds3::centerExtents(bounds.getCenter(), bounds.getExtents() + PxVec3(1e-4f)), tEnter, tExit) ||
        tExit < 0.0f)
        return false;
    const PxReal length = tExit < maxDist ? tExit : maxDist;
    // Built only after the box test has passed, so rays that miss the field skip this cost. It
    // lives on the stack until the function returns.
    KitTempShape shape{PxGeometryHolder(g)};
    if (shape.Get() == nullptr)
        return false;
    // Into Bullet's frame, centred on the bounds.
    const btVector3 centre = ToBt(bounds.getCenter());
    const btVector3 from = ToBt(o) - centre;
    const btVector3 to = ToBt(o + d * length) - centre;
    // Bullet's ray walk hands the triangles over in either winding: the
    // side is decided by the surface normal, which points up.
    KitMeshRayCallback callback(from, to, true);
    // The cast to the height field shape holds because the shape was built from a height field
    // geometry a few lines above.
    static_cast<btHeightfieldTerrainShape*>(shape.Get())->performRaycast(&callback, from, to);
    if (callback.m_Triangle < 0)
        return false;
    PxVec3 n = ToPx(callback.m_Normal).getNormalized();
    // First the normal is made to point up in the field's frame, whatever the winding. Only then
    // does its sign against the ray tell top from underside.
    if (n.y < 0.0f)
        n = -n;
    // The ray comes from below the surface. That counts as a hit only when both sides are asked
    // for, and the normal is then turned down to face the ray.
    if (n.dot(d) > 0.0f)
    {
        if (!(hitFlags & PxHitFlag::eMESH_BOTH_SIDES))
            return false;
        n = -n;
    }
    KitFinishTriangleHit(origin, unitDir, callback, length, pose.rotate(n), hit);
    return true;
}

// Closest distance of two convex shapes (negative when they overlap).
// False when GJK gives no answer, which happens only for overlapping shapes.
bool KitConvexDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                       btScalar& distance)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector output;
    gjk.getClosestPoints(input, output, nullptr);
    // The distance is left unwritten in this case, so callers may read it only after a true
    // result.
    if (!output.m_hasResult)
        return false;
    distance = output.m_distance;
    return true;
}

// Touching shapes, at distance 0, count as overlapping, and so does a missing answer from
// KitConvexDistance. The order of the two tests matters, since distance has no value when the
// first one fails.
bool KitConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb)
{
    btScalar distance;
    return !KitConvexDistance(a, ta, b, tb, distance) || distance <= 0.0f;
}

// Does any triangle of a mesh in the box overlap the convex shape?
class KitMeshOverlapCallback : public btTriangleCallback
{
public:
    KitMeshOverlapCallback(const btConvexShape& query, const btTransform& queryTransform, const btTransform& meshTransform)
        : m_Query(query), m_QueryTransform(queryTransform), m_MeshTransform(meshTransform), m_Overlap(false) {}

    void processTriangle(btVector3* triangle, int, int) override
    {
        // Bullet goes on offering triangles after a match, so this skips the costly distance test
        // and keeps a found overlap from being overwritten by a later miss.
        if (m_Overlap)
            return;
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        // A triangle has no thickness; Bullet's default margin would make shapes that are merely
        // near the mesh count as touching it.
        shape.setMargin(0.0f);
        m_Overlap = KitConvexOverlap(m_Query, m_QueryTransform, shape, m_MeshTransform);
    }

    const btConvexShape& m_Query;
    btTransform m_QueryTransform;
    btTransform m_MeshTransform;
    bool m_Overlap;
};

// The closest hit of a convex cast.
struct KitSweepResult : public btCollisionWorld::ConvexResultCallback
{
    KitSweepResult() : m_Triangle(-1) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // The base class starts the closest fraction at 1, so a hit at the very end of the path is
        // not recorded. The returned value tells Bullet how far it still has to look.
        if (result.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        // Bullet reports some normals in the target's frame; those are rotated to world space
        // here, so m_Normal is in world space for the caller either way.
        m_Normal = normalInWorldSpace ? result.m_hitNormalLocal
                                      : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        m_Point = result.m_hitPointLocal;
        m_Triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }

    btVector3 m_Normal;
    btVector3 m_Point;
    int m_Triangle;
};

// Sum of the products of two symmetric 3x3 matrices' rows, for the inertia.
void KitAddTetrahedron(const PxVec3& a, const PxVec3& b, const PxVec3& c, double& volume, double center[3], double cov[3][3])
{
    // Six times the signed volume of the tetrahedron between the origin and the triangle. Faces
    // turned towards the origin contribute negatively, so the sum over a closed surface is right
    // wherever the origin lies, as long as all triangles wind the same way.
    const double det = static_cast<double>(a.dot(b.cross(c)));
    volume += det / 6.0;
    for (int i = 0; i < 3; ++i)
        center[i] += det / 24.0 * (static_cast<double>(a[i]) + b[i] + c[i]);
    // Covariance of the tetrahedron (0, a, b, c) at unit density.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            const double s = static_cast<double>(a[i]) * a[j] + static_cast<double>(b[i]) * b[j] + static_cast<double>(c[i]) * c[j];
            const double sum = (static_cast<double>(a[i]) + b[i] + c[i]) * (static_cast<double>(a[j]) + b[j] + c[j]);
            // For the unit axes as a, b and c, det is 1, the volume grows by 1/6, diagonal entries
            // by (1 + 1) / 120 = 1/60 and the others by 1/120.
            cov[i][j] += det / 120.0 * (s + sum);
        }
    }
}

// For shapes symmetric about their own origin: the centre of mass is 0 and the tensor has no
// products of inertia. Entries 0, 4 and 8 are the diagonal of the 3x3 matrix.
void KitDiagonalInertia(PxReal mass, PxReal x, PxReal y, PxReal z, KitMassProperties& out)
{
    out.mass = mass;
    out.centerOfMass = PxVec3(0.0f);
    for (int i = 0; i < 9; ++i)
        out.inertia[i] = 0.0f;
    out.inertia[0] = x;
    out.inertia[4] = y;
    out.inertia[8] = z;
}
}

// The caller owns the result, which may be null, and gives it back through DestroyBulletShape.
btCollisionShape* CreateBulletShape(const PxGeometryHolder& geometry)
{
    return ConstructBulletShape(geometry, nullptr);
}

// The byte count a caller must provide to CreateBulletShapeIn for this geometry. It has to name
// the same class that ConstructBulletShape builds for each kind; an unknown kind gets the size of
// the largest.
size_t BulletShapeSize(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX: return sizeof(btBoxShape);
        case PxGeometryType::eSPHERE: return sizeof(btSphereShape);
        case PxGeometryType::eCAPSULE: return sizeof(btCapsuleShapeX);
        case PxGeometryType::eCONVEXMESH: return sizeof(btConvexPointCloudShape);
        case PxGeometryType::eTRIANGLEMESH: return sizeof(btScaledBvhTriangleMeshShape);
        case PxGeometryType::eHEIGHTFIELD: return sizeof(btHeightfieldTerrainShape);
        default: return sizeof(KitShapeSizes);
    }
}

// The storage must be at least BulletShapeSize bytes, aligned for Bullet's vectors, and must
// outlive the shape. Such a shape is ended by its destructor, not by DestroyBulletShape.
btCollisionShape* CreateBulletShapeIn(const PxGeometryHolder& geometry, void* storage)
{
    return ConstructBulletShape(geometry, storage);
}

// For heap shapes from CreateBulletShape only. Null is allowed, as delete ignores it.
void DestroyBulletShape(btCollisionShape* shape)
{
    delete shape;
}

// Intersects the whole line with the box, so tEnter is negative when the origin is inside and both
// values are when the box is behind. Callers therefore test tExit themselves. With x from -1 to 1,
// an origin at x = -3 and direction +x, the result is 2 and 4.
bool ClipRayToBounds(const PxVec3& origin, const PxVec3& unitDir, const PxBounds3& bounds, PxReal& tEnter, PxReal& tExit)
{
    if (bounds.isEmpty())
        return false;
    tEnter = -PX_MAX_F32;
    tExit = PX_MAX_F32;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(unitDir[i]) < 1e-20f)
        {
            if (origin[i] < bounds.minimum[i] || origin[i] > bounds.maximum[i])
                return false;
            continue;
        }
        const PxReal inv = 1.0f / unitDir[i];
        PxReal t0 = (bounds.minimum[i] - origin[i]) * inv;
        PxReal t1 = (bounds.maximum[i] - origin[i]) * inv;
        // A negative direction meets the maximum face first, so the two distances are swapped to
        // keep t0 as the entry.
        if (t0 > t1)
        {
            const PxReal s = t0;
            t0 = t1;
            t1 = s;
        }
        tEnter = t0 > tEnter ? t0 : tEnter;
        tExit = t1 < tExit ? t1 : tExit;
        if (tEnter > tExit)
            return false;
    }
    return true;
}

bool RaycastGeometry(const PxGeometryHolder& geometry, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir,
                     PxReal maxDist, PxHitFlags hitFlags, PxRaycastHit& hit)
{
    // These fields are reset before any test, so they change even on a miss, while distance,
    // position and normal are written only for a hit.
    hit.faceIndex = kKitNoFace;
    hit.u = hit.v = 0.0f;
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX: return KitRayBox(geometry.box().halfExtents, pose, origin, unitDir, maxDist, hit);
        case PxGeometryType::eSPHERE: return KitRaySphere(geometry.sphere().radius, pose, origin, unitDir, maxDist, hit);
        case PxGeometryType::eCAPSULE:
            return KitRayCapsule(geometry.capsule().radius, geometry.capsule().halfHeight, pose, origin, unitDir, maxDist, hit);
        case PxGeometryType::eCONVEXMESH:
            // The mesh kinds are validated here because their routines follow the mesh pointer and
            // divide by the scale at once.
            return geometry.convexMesh().isValid() && KitRayConvex(geometry.convexMesh(), pose, origin, unitDir, maxDist, hit);
        case PxGeometryType::eTRIANGLEMESH:
            return geometry.triangleMesh().isValid() &&
                   KitRayMesh(geometry.triangleMesh(), pose, origin, unitDir, maxDist, hitFlags, hit);
        case PxGeometryType::eHEIGHTFIELD:
            return geometry.heightField().isValid() &&
                   KitRayHeightField(geometry.heightField(), pose, origin, unitDir, maxDist, hitFlags, hit);
        default: return false;
    }
}

// Inflation is a factor on the half extents about the centre of the box: 1 leaves it as it is,
// 1.01 widens it by one percent. An extent of zero stays zero.
PxBounds3 GeometryWorldBounds(const PxGeometryHolder& geometry, const PxTransform& pose, PxReal inflation)
{
    PxVec3 center = pose.p;
    PxVec3 extents(0.0f);
    // A local box (centre and half extents) turned into a world box.
    auto rotateBox = [&pose](const PxVec3& localCenter, const PxVec3& h, PxVec3& c, PxVec3& e) {
        c = pose.transform(localCenter);
        // The world half extent on each axis is the sum of the absolute parts of the three rotated
        // half edges. A cube of half extent 1 turned 45 degrees about y gives about (1.414, 1,
        // 1.414).
        const PxVec3 ax = pose.q.rotate(PxVec3(h.x, 0.0f, 0.0f)).abs();
        const PxVec3 ay = pose.q.rotate(PxVec3(0.0f, h.y, 0.0f)).abs();
        const PxVec3 az = pose.q.rotate(PxVec3(0.0f, 0.0f, h.z)).abs();
        e = ax + ay + az;
    };
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX: rotateBox(PxVec3(0.0f), geometry.box().halfExtents, center, extents); break;
        case PxGeometryType::eSPHERE: extents = PxVec3(geometry.sphere().radius); break;
        case PxGeometryType::eCAPSULE:
            // The box around the two cap centres, grown by the radius on all axes; the radius does
            // not depend on the rotation.
            extents = pose.q.rotate(PxVec3(geometry.capsule().halfHeight, 0.0f, 0.0f)).abs() + PxVec3(geometry.capsule().radius);
            break;
        case PxGeometryType::eCONVEXMESH:
        {
            const PxConvexMeshGeometry& g = geometry.convexMesh();
            if (!g.isValid())
                return PxBounds3::empty();
            PxBounds3 bounds = PxBounds3::empty();
            const KitConvexMesh& mesh = *static_cast<const KitConvexMesh*>(g.convexMesh);
            // Transforming every vertex gives a tight box for a rotated hull, at a cost that grows
            // with the vertex count; turning the local box would be cheaper but looser.
            for (const PxVec3& v : mesh.vertices)
                bounds.include(pose.transform(v.multiply(g.scale.scale)));
            center = bounds.getCenter();
            extents = bounds.getExtents();
            break;
        }
        case PxGeometryType::eTRIANGLEMESH:
        {
            const PxTriangleMeshGeometry& g = geometry.triangleMesh();
            if (!g.isValid())
                return PxBounds3::empty();
            const PxBounds3 local = KitScaledBounds(g.triangleMesh->getLocalBounds(), g.scale.scale);
            rotateBox(local.getCenter(), local.getExtents(), center, extents);
            break;
        }
        case PxGeometryType::eHEIGHTFIELD:
        {
            if (!geometry.heightField().isValid())
                return PxBounds3::empty();
            const PxBounds3 local = HeightFieldLocalBounds(geometry.heightField());
            rotateBox(local.getCenter(), local.getExtents(), center, extents);
            break;
        }
        default: return PxBounds3::empty();
    }
    return PxBounds3::centerExtents(center, extents * inflation);
}

// The query has to be convex, while the target may be of any kind. The arguments are therefore not
// interchangeable: a mesh or height field as the query gives false.
bool OverlapGeometry(const PxGeometryHolder& query, const PxTransform& queryPose, const PxGeometryHolder& target,
                     const PxTransform& targetPose)
{
    KitTempShape queryShape(query);
    KitTempShape targetShape(target);
    if (queryShape.Convex() == nullptr || targetShape.Get() == nullptr)
        return false;
    const btTransform qt = ToBt(queryPose);
    // The child offset is applied in the target's own frame, between its pose and the Bullet
    // shape. SweepGeometry builds the same transform, and both have to agree.
    const btTransform tt = ToBt(targetPose) * GeometryChildOffset(target);
    if (targetShape.Convex() != nullptr)
        return KitConvexOverlap(*queryShape.Convex(), qt, *targetShape.Convex(), tt);
    // A mesh: the triangles inside the query's box, in the mesh's scaled frame.
    const PxBounds3 world = GeometryWorldBounds(query, queryPose, 1.0f);
    btVector3 mn, mx;
    // Re-expresses the query's world box in the target's frame, as a box that encloses the rotated
    // one. It may let in extra triangles, but it drops none that could touch.
    btTransformAabb(ToBt(world.getExtents()), 0.0f, tt.inverse() * btTransform(btQuaternion::getIdentity(), ToBt(world.getCenter())),
                    mn, mx);
    KitMeshOverlapCallback callback(*queryShape.Convex(), qt, tt);
    static_cast<btConcaveShape*>(targetShape.Get())->processAllTriangles(&callback, mn, mx);
    return callback.m_Overlap;
}

// Reports the first contact of the query moved along unitDir, which must have unit length. The
// work runs from the cheap rejections to the full cast: initial overlap, clipping by bounds, then
// Bullet's convex cast over the shortened path.
bool SweepGeometry(const PxGeometryHolder& query, const PxTransform& queryPose, const PxVec3& unitDir, PxReal maxDist,
                   const PxGeometryHolder& target, const PxTransform& targetPose, PxSweepHit& hit)
{
    hit.faceIndex = kKitNoFace;
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
    // Has to run before the cast: a start in contact is reported at distance 0 with a normal
    // against the motion, and this also answers a maxDist of 0.
    if (OverlapGeometry(query, queryPose, target, targetPose))
    {
        KitSetInitialOverlap(queryPose.p, unitDir, hit);
        return true;
    }
    // Clipped to where the swept shape can still meet the target.
    const PxBounds3 queryBounds = GeometryWorldBounds(query, queryPose, 1.0f);
    const PxBounds3 targetBounds = GeometryWorldBounds(target, targetPose, 1.0f);
    // Growing the target's box by the query's half extents lets the moving box be treated as a
    // point. The extra 1e-3 covers rounding.
    const PxBounds3 reach = PxBounds3::centerExtents(targetBounds.getCenter(),
                                                     targetBounds.getExtents() + queryBounds.getExtents() + PxVec3(1e-3f));
    PxReal tEnter, tExit;
    if (!ClipRayToBounds(queryBounds.getCenter(), unitDir, reach, tEnter, tExit) || tExit < 0.0f)
        return false;
    // For two boxes of half extent 1 with centres 10 apart, the reach is 2.001 and the path ends
    // at 12.001 even if maxDist is 1000. Contact at distance 8 is then a fraction near 0.67 and
    // not 0.008, which keeps it precise.
    const PxReal length = tExit < maxDist ? tExit : maxDist;
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(length > 0.0f))
        return false;

    KitTempShape queryShape(query);
    KitTempShape targetShape(target);
    if (queryShape.Convex() == nullptr || targetShape.Get() == nullptr)
        return false;
    const btTransform from = ToBt(queryPose);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(unitDir * length));
    const btTransform tt = ToBt(targetPose) * GeometryChildOffset(target);
    // Bullet's query needs a collision object, so one is made on the stack and added to no world.
    // It does not own the shape, which targetShape destroys.
    btCollisionObject object;
    object.setWorldTransform(tt);
    object.setCollisionShape(targetShape.Get());
    btCollisionObjectWrapper wrapper(nullptr, targetShape.Get(), &object, tt, -1, -1);
    KitSweepResult result;
    btCollisionWorld::objectQuerySingleInternal(queryShape.Convex(), from, to, &wrapper, result, 0.0f);
    if (!result.hasHit())
        return false;
    PxVec3 normal = ToPx(result.m_Normal).getNormalized();
    // The reported normal has to oppose the motion, whichever side of the surface Bullet answered
    // with.
    if (normal.dot(unitDir) > 0.0f)
        normal = -normal;
    hit.distance = result.m_closestHitFraction * length;
    hit.position = ToPx(result.m_Point);
    hit.normal = normal;
    // For other targets, height fields included, faceIndex keeps kKitNoFace.
    if (result.m_Triangle >= 0 && target.getType() == PxGeometryType::eTRIANGLEMESH)
        hit.faceIndex = static_cast<PxU32>(result.m_Triangle);
    return true;
}

// Works at unit density, so the mass equals the volume, and the inertia is taken about the centre
// of mass. On false, out is left untouched; that is the answer for triangle meshes and height
// fields too.
bool ComputeGeometryMass(const PxGeometryHolder& geometry, KitMassProperties& out)
{
    const PxReal pi = 3.14159265358979f;
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX:
        {
            const PxVec3 h = geometry.box().halfExtents;
            const PxReal m = 8.0f * h.x * h.y * h.z;
            // For half extents (1, 2, 3) the mass is 48 and the diagonal is 16 * 13 = 208, 16 * 10
            // = 160 and 16 * 5 = 80.
            KitDiagonalInertia(m, m / 3.0f * (h.y * h.y + h.z * h.z), m / 3.0f * (h.x * h.x + h.z * h.z),
                               m / 3.0f * (h.x * h.x + h.y * h.y), out);
            return true;
        }
        case PxGeometryType::eSPHERE:
        {
            const PxReal r = geometry.sphere().radius;
            const PxReal m = 4.0f / 3.0f * pi * r * r * r;
            const PxReal i = 0.4f * m * r * r;
            KitDiagonalInertia(m, i, i, i, out);
            return true;
        }
        case PxGeometryType::eCAPSULE:
        {
            const PxReal r = geometry.capsule().radius;
            const PxReal length = 2.0f * geometry.capsule().halfHeight;
            const PxReal cylinder = pi * r * r * length;
            const PxReal spheres = 4.0f / 3.0f * pi * r * r * r;
            const PxReal axial = cylinder * r * r * 0.5f + spheres * 0.4f * r * r;
            // The two caps together have the mass of one sphere, but each is a half sphere whose
            // own centre of mass lies 3/8 r beyond the end of the cylinder. The length terms move
            // them out there; with length 0 the sum is that of a plain sphere.
            const PxReal across = cylinder * (length * length / 12.0f + r * r * 0.25f) +
                                  spheres * (0.4f * r * r + length * length * 0.25f + 0.375f * length * r);
            KitDiagonalInertia(cylinder + spheres, axial, across, across, out);
            return true;
        }
        case PxGeometryType::eCONVEXMESH:
        {
            const PxConvexMeshGeometry& g = geometry.convexMesh();
            if (!g.isValid())
                return false;
            const KitConvexMesh& mesh = *static_cast<const KitConvexMesh*>(g.convexMesh);
            double volume = 0.0;
            double center[3] = {0.0, 0.0, 0.0};
            double cov[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
            for (size_t i = 0; i + 2 < mesh.faceTriangles.size(); i += 3)
            {
                // The scale is applied to the vertices before the sums, since an uneven scale
                // cannot be applied to a finished inertia tensor by a single factor.
                KitAddTetrahedron(mesh.vertices[mesh.faceTriangles[i]].multiply(g.scale.scale),
                                  mesh.vertices[mesh.faceTriangles[i + 1]].multiply(g.scale.scale),
                                  mesh.vertices[mesh.faceTriangles[i + 2]].multiply(g.scale.scale), volume, center, cov);
            }
            // Stops flat or empty hulls before the division by the volume; the negated form also
            // catches NaN.
            if (!(volume > 0.0))
                return false;
            double com[3];
            for (int i = 0; i < 3; ++i)
                com[i] = center[i] / volume;
            // Covariance about the centre of mass, then the inertia tensor.
            double c[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    c[i][j] = cov[i][j] - volume * com[i] * com[j];
            const double trace = c[0][0] + c[1][1] + c[2][2];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    out.inertia[i * 3 + j] = static_cast<PxReal>((i == j ? trace : 0.0) - c[i][j]);
            out.mass = static_cast<PxReal>(volume);
            out.centerOfMass = PxVec3(static_cast<PxReal>(com[0]), static_cast<PxReal>(com[1]), static_cast<PxReal>(com[2]));
            return true;
        }
        default: return false;
    }
}

// --- PxGeometryQuery ----------------------------------------------------------------------------------

PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose,
                               PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits, PxRaycastHit* rayHits)
{
    PxGeometryHolder holder;
    // The holder is filled inside the condition, so it is not read when storing fails. The
    // direction is checked for finite values but not for unit length, which stays the caller's
    // duty.
    if (maxHits == 0 || rayHits == nullptr || !holder.storeAny(geometry) || !origin.isFinite() || !unitDir.isFinite())
        return 0;
    // Writes at most one hit, the nearest, however large maxHits is.
    return RaycastGeometry(holder, pose, origin, unitDir, maxDist, hitFlags, rayHits[0]) ? 1u : 0u;
}

bool PxGeometryQuery::overlap(const PxGeometry& geometry0, const PxTransform& pose0, const PxGeometry& geometry1,
                              const PxTransform& pose1)
{
    PxGeometryHolder a, b;
    // The order of evaluation matters: the geometry test runs only when both holders have been
    // filled. geometry0 becomes the query and so has to be the convex one.
    return a.storeAny(geometry0) && b.storeAny(geometry1) && OverlapGeometry(a, pose0, b, pose1);
}

bool PxGeometryQuery::sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geometry0, const PxTransform& pose0,
                            const PxGeometry& geometry1, const PxTransform& pose1, PxSweepHit& sweepHit, PxHitFlags)
{
    PxGeometryHolder a, b;
    // geometry0 is the shape that moves and geometry1 stays still. The hit flags are accepted but
    // not used, so they do not change the result.
    return a.storeAny(geometry0) && b.storeAny(geometry1) && SweepGeometry(a, pose0, unitDir, maxDist, b, pose1, sweepHit);
}

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation)
{
    PxGeometryHolder holder;
    // A geometry that cannot be stored gives an empty box, the same answer as an invalid mesh.
    return holder.storeAny(geometry) ? GeometryWorldBounds(holder, pose, inflation) : PxBounds3::empty();
}
}
