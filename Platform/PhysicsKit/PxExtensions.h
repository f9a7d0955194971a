#pragma once
#include "Platform/PhysicsKit/PxScene.h"

// Helpers over single geometries and rigid bodies.
namespace physx
{
class PxGeometryQuery
{
public:
    // Casts a ray against one geometry at a pose; fills at most maxHits
    // (the closest hit) and returns their count. A ray that starts inside
    // the geometry hits at distance 0 with the normal against the ray.
    static PxU32 raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose,
                         PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits, PxRaycastHit* rayHits);
    // True when the two geometries overlap (touching counts).
    static bool overlap(const PxGeometry& geometry0, const PxTransform& pose0, const PxGeometry& geometry1,
                        const PxTransform& pose1);
    // Sweeps a sphere, capsule, box or convex geometry against another.
    // Starting in contact hits at distance 0 with the normal against the sweep.
    static bool sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geometry0, const PxTransform& pose0,
                      const PxGeometry& geometry1, const PxTransform& pose1, PxSweepHit& sweepHit,
                      PxHitFlags hitFlags = PxHitFlag::eDEFAULT);
    // The world box of a geometry at a pose, its extents scaled by `inflation`.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation = 1.01f);
};

class PxRigidBodyExt
{
public:
    // Mass properties from the shapes taken with a uniform density, scaled to
    // `mass`: centre of mass, principal axes and inertia. Triangle meshes and
    // (unless asked) shapes that do not simulate count for nothing; without
    // any shape the body gets the mass, its centre at the actor origin and
    // inertia (1, 1, 1). The centre is massLocalPose when one is given.
    static bool setMassAndUpdateInertia(PxRigidBody& body, PxReal mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
    // The same with the mass following from the density.
    static bool updateMassAndInertia(PxRigidBody& body, PxReal density, const PxVec3* massLocalPose = nullptr,
                                     bool includeNonSimShapes = false);
    static void addForceAtPos(PxRigidBody& body, const PxVec3& force, const PxVec3& pos,
                              PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    static void addLocalForceAtLocalPos(PxRigidBody& body, const PxVec3& force, const PxVec3& pos,
                                        PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    static PxVec3 getVelocityAtPos(const PxRigidBody& body, const PxVec3& pos);
    // Sweeps every convex shape of the body through the scene; the closest
    // hit, with the index of the shape that made it.
    static bool linearSweepSingle(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, PxReal distance,
                                  PxHitFlags outputFlags, PxSweepHit& closestHit, PxU32& shapeIndex,
                                  const PxQueryFilterData& filterData = PxQueryFilterData(),
                                  PxQueryFilterCallback* filterCall = nullptr);
    // Every touch of every shape, at most touchHitBufferSize (overflow tells
    // when more were found), and the closest block.
    static PxU32 linearSweepMultiple(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, PxReal distance,
                                     PxHitFlags outputFlags, PxSweepHit* touchHitBuffer, PxU32* touchHitShapeIndices,
                                     PxU32 touchHitBufferSize, PxSweepHit& block, PxI32& blockingShapeIndex, bool& overflow,
                                     const PxQueryFilterData& filterData = PxQueryFilterData(),
                                     PxQueryFilterCallback* filterCall = nullptr);
};
}
