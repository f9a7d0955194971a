#pragma once
// Inside the kit only: the classes behind the interfaces of PxPhysics.h and
// PxScene.h, and how they sit on Bullet.
//
// How the kit maps onto Bullet:
// - An actor is one Bullet collision object (a btRigidBody for a dynamic
//   actor). Its btCompoundShape holds one child per PxShape, in the actor's
//   shape order; the object collides with the compound, or with the one
//   child's shape itself when that sits in the body's own frame
//   (btEmptyShape while it has none). Each child's shape carries its
//   PxShape as user pointer.
// - Kit poses are actor frames; a Bullet body sits at its centre of mass.
//   ActorToBody and BodyToActor are the only places that convert.
// - Filtering runs per pair of shapes before the narrow phase (the near
//   callback, and Bullet's compound pair callbacks for the children of
//   compounds), so suppressed pairs make no contacts; a pair of single-shape
//   objects keeps its answer on its broadphase pair until a filter input
//   changes. Triggers and suppressed pairs have their contact points removed
//   before the solver sees them.
// - Reports are a per-step diff of the touching shape pairs, read from each
//   pair's persistent manifolds right after its narrow phase, delivered in
//   fetchResults.
// - Scene queries take their candidates from Bullet's broadphase and test
//   them exactly here (KitGeometry.cpp): analytic rays against boxes,
//   spheres and capsules, plane clipping for convex hulls, Bullet's triangle
//   callback for meshes, and Bullet's GJK for sweeps and overlaps.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxExtensions.h"
#include "Platform/PhysicsKit/PxScene.h"

class btConvexPointCloudShape;
class btHeightfieldTerrainShape;

namespace physx
{
// --- Conversions ---------------------------------------------------------------------------

inline btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline PxVec3 ToPx(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline PxQuat ToPx(const btQuaternion& q) { return PxQuat(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const PxTransform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
inline PxTransform ToPx(const btTransform& t) { return PxTransform(ToPx(t.getOrigin()), ToPx(t.getRotation())); }

// --- Allocation and errors -------------------------------------------------------------------

// Through the foundation's allocator (aligned malloc without a foundation).
void* KitAllocate(size_t size, const char* typeName);
void KitFree(void* block);
template<class T, class... Args>
T* KitNew(Args&&... args)
{
    void* block = KitAllocate(sizeof(T), "kit object");
    return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}
template<class T>
void KitDelete(T* object)
{
    if (object != nullptr)
    {
        object->~T();
        KitFree(object);
    }
}

// To the foundation's error callback, when the error level lets the code through.
void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
#define PX_KIT_ERROR(code, ...) ::physx::KitReportError((code), __FILE__, __LINE__, __VA_ARGS__)

// --- Materials and meshes --------------------------------------------------------------------

class KitPhysics;

// Final: the contact callback reads its values without virtual calls.
// Moves on with every change to a material's friction, restitution or
// combine modes, and with every material made or destroyed, so a kept
// combination of two materials knows when it may be stale.
extern std::atomic<uint64_t> g_KitMaterialStamp;
inline void KitMaterialsChanged()
{
    g_KitMaterialStamp.fetch_add(1, std::memory_order_relaxed);
}

class KitMaterial final : public PxMaterial
{
public:
    KitMaterial(KitPhysics& physics, PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    void release() override;
    void setDynamicFriction(PxReal c) override { mDynamicFriction = c; KitMaterialsChanged(); }
    PxReal getDynamicFriction() const override { return mDynamicFriction; }
    void setStaticFriction(PxReal c) override { mStaticFriction = c; }
    PxReal getStaticFriction() const override { return mStaticFriction; }
    void setRestitution(PxReal r) override { mRestitution = r; KitMaterialsChanged(); }
    PxReal getRestitution() const override { return mRestitution; }
    void setFrictionCombineMode(PxCombineMode::Enum m) override { mFrictionCombine = m; KitMaterialsChanged(); }
    PxCombineMode::Enum getFrictionCombineMode() const override { return mFrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum m) override { mRestitutionCombine = m; KitMaterialsChanged(); }
    PxCombineMode::Enum getRestitutionCombineMode() const override { return mRestitutionCombine; }
    PxU32 getReferenceCount() const override { return mRefCount.load(); }

    void AcquireReference() { mRefCount.fetch_add(1); }
    void ReleaseReference();

private:
    KitPhysics& mPhysics;
    PxReal mStaticFriction;
    PxReal mDynamicFriction;
    PxReal mRestitution;
    PxCombineMode::Enum mFrictionCombine;
    PxCombineMode::Enum mRestitutionCombine;
    std::atomic<PxU32> mRefCount; // the creator's plus one per shape
};

// Combined friction or restitution of two materials: the larger mode wins.
PxReal CombineMaterialValues(PxReal a, PxReal b, PxCombineMode::Enum modeA, PxCombineMode::Enum modeB);

class KitTriangleMesh : public PxTriangleMesh
{
public:
    KitTriangleMesh();
    ~KitTriangleMesh() override;
    // Builds the Bullet side once the arrays are filled.
    bool Finish();

    void release() override { ReleaseReference(); }
    PxU32 getNbVertices() const override { return static_cast<PxU32>(vertices.size()); }
    const PxVec3* getVertices() const override { return vertices.data(); }
    PxU32 getNbTriangles() const override { return static_cast<PxU32>(remap.size()); }
    const PxU32* getTriangles() const override { return indices.data(); }
    const PxU32* getTrianglesRemap() const override { return remap.data(); }
    PxBounds3 getLocalBounds() const override { return bounds; }
    PxU32 getReferenceCount() const override { return mRefCount.load(); }

    void AcquireReference() { mRefCount.fetch_add(1); }
    void ReleaseReference();

    std::vector<PxVec3> vertices;
    std::vector<PxU32> indices; // three per triangle
    std::vector<PxU32> remap;   // source triangle of each triangle
    PxBounds3 bounds;
    btTriangleIndexVertexArray* bulletArray;
    btBvhTriangleMeshShape* bulletShape;

private:
    std::atomic<PxU32> mRefCount;
};

// One face plane of a hull: n . p + d = 0, n pointing out.
struct KitPlane
{
    PxVec3 n;
    PxReal d;
};

class KitConvexMesh : public PxConvexMesh
{
public:
    KitConvexMesh();
    ~KitConvexMesh() override;
    // Computes faces, planes and mass properties from the vertices.
    bool Finish();

    void release() override { ReleaseReference(); }
    PxU32 getNbVertices() const override { return static_cast<PxU32>(vertices.size()); }
    const PxVec3* getVertices() const override { return vertices.data(); }
    PxU32 getNbPolygons() const override { return static_cast<PxU32>(planes.size()); }
    PxBounds3 getLocalBounds() const override { return bounds; }
    void getMassInformation(PxReal& mass, PxReal localInertia[9], PxVec3& localCenterOfMass) const override;
    PxU32 getReferenceCount() const override { return mRefCount.load(); }

    void AcquireReference() { mRefCount.fetch_add(1); }
    void ReleaseReference();

    std::vector<PxVec3> vertices;
    std::vector<btVector3> bulletPoints; // the same points for Bullet's point-cloud shape
    std::vector<KitPlane> planes;
    std::vector<PxU32> faceTriangles;    // the faces fanned into triangles, outward winding
    PxBounds3 bounds;

private:
    std::atomic<PxU32> mRefCount;
};

// The samples' heights in Bullet's order (column-major: index
// column * rows + row), owned here and read in place by every shape's
// btHeightfieldTerrainShape.
class KitHeightField : public PxHeightField
{
public:
    KitHeightField(PxU32 rows, PxU32 columns);

    void release() override { ReleaseReference(); }
    PxU32 getNbRows() const override { return mRows; }
    PxU32 getNbColumns() const override { return mColumns; }
    bool modifySamples(PxI32 startCol, PxI32 startRow, const PxHeightFieldDesc& desc, bool shrinkBounds) override;
    PxI16 getSampleHeight(PxU32 row, PxU32 column) const override;
    PxU32 getReferenceCount() const override { return mRefCount.load(); }

    void AcquireReference() { mRefCount.fetch_add(1); }
    void ReleaseReference();
    // Copies (row-major) desc samples into the block at (startRow, startCol).
    void CopySamples(PxU32 startRow, PxU32 startCol, const PxHeightFieldDesc& desc);
    const PxI16* Heights() const { return mHeights.data(); }

private:
    PxU32 mRows;
    PxU32 mColumns;
    std::vector<PxI16> mHeights;
    std::atomic<PxU32> mRefCount;
};

// Bullet centres a height field on its bounds; the kit's frame has the
// first sample at the origin. The Bullet shape sits at this transform in
// the kit's frame (identity for other geometries).
btTransform GeometryChildOffset(const PxGeometryHolder& geometry);
btHeightfieldTerrainShape* CreateHeightFieldShape(const PxHeightFieldGeometry& geometry, void* storage);
PxBounds3 HeightFieldLocalBounds(const PxHeightFieldGeometry& geometry);

// Cooked data (KitCooking.cpp): null, reported, for bytes that are not a
// complete cooked mesh of the kit.
KitTriangleMesh* ReadCookedTriangleMesh(PxInputStream& stream);
KitConvexMesh* ReadCookedConvexMesh(PxInputStream& stream);

// --- Shapes -------------------------------------------------------------------------------------

struct KitActorCore;

// A Bullet shape for a geometry: the convex primitives, a point cloud for a
// hull, a scaled view of a mesh's tree. Null for an invalid geometry.
btCollisionShape* CreateBulletShape(const PxGeometryHolder& geometry);
void DestroyBulletShape(btCollisionShape* shape);
// The same shape built in caller storage (16-byte aligned) of
// BulletShapeSize bytes; ended by its destructor, not DestroyBulletShape.
size_t BulletShapeSize(const PxGeometryHolder& geometry);
btCollisionShape* CreateBulletShapeIn(const PxGeometryHolder& geometry, void* storage);

class KitShape : public PxShape
{
public:
    // `inBlock`: the Bullet shape was built behind this shape in its own block.
    KitShape(KitActorCore& actor, const PxGeometryHolder& geometry, KitMaterial& material, PxShapeFlags flags,
             btCollisionShape* bulletShape, bool inBlock = false);
    ~KitShape() override;

    void release() override;
    PxGeometryType::Enum getGeometryType() const override { return geometry.getType(); }
    bool getBoxGeometry(PxBoxGeometry& g) const override;
    bool getSphereGeometry(PxSphereGeometry& g) const override;
    bool getCapsuleGeometry(PxCapsuleGeometry& g) const override;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& g) const override;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& g) const override;
    PxGeometryHolder getGeometry() const override { return geometry; }
    void setGeometry(const PxGeometry& g) override;
    PxTransform getLocalPose() const override { return localPose; }
    void setLocalPose(const PxTransform& pose) override;
    void setSimulationFilterData(const PxFilterData& data) override;
    PxFilterData getSimulationFilterData() const override { return simulationFilter; }
    void setQueryFilterData(const PxFilterData& data) override { queryFilter = data; }
    PxFilterData getQueryFilterData() const override { return queryFilter; }
    void setMaterials(PxMaterial* const* materials, PxU16 count) override;
    PxU16 getNbMaterials() const override { return 1; }
    PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize) const override;
    void setFlags(PxShapeFlags f) override;
    void setFlag(PxShapeFlag::Enum flag, bool value) override;
    PxShapeFlags getFlags() const override { return flags; }
    void setContactOffset(PxReal offset) override;
    PxReal getContactOffset() const override { return contactOffset; }
    void setRestOffset(PxReal offset) override { restOffset = offset; }
    PxReal getRestOffset() const override { return restOffset; }
    PxRigidActor* getActor() const override;

    PxTransform GetWorldPose() const;

    KitActorCore* actor;
    PxGeometryHolder geometry;
    PxTransform localPose;
    PxFilterData simulationFilter;
    PxFilterData queryFilter;
    KitMaterial* material;
    PxShapeFlags flags;
    PxReal contactOffset;
    PxReal restOffset;
    btCollisionShape* bulletShape; // the compound child, owned
    btCollisionShape* blockShape;  // the one built behind this shape in its block, null for none
    // Small and unique among live shapes, reused after release: touches sort
    // by it, so report order follows creation, not heap addresses.
    PxU32 serial;
};

// Takes or drops the references a geometry holds on its mesh.
void AcquireGeometryReferences(const PxGeometryHolder& geometry);
void ReleaseGeometryReferences(const PxGeometryHolder& geometry);

// --- Actors -------------------------------------------------------------------------------------

class KitScene;
class KitRigidDynamic;

// What static and dynamic actors share.
struct KitActorCore
{
    // The Bullet object (a btRigidBody for a dynamic actor) and the compound
    // are built in the owner's storage, so an actor is one block.
    KitActorCore(PxRigidActor& owner, PxActorType::Enum type, const PxTransform& pose, void* objectStorage,
                 void* compoundStorage);
    ~KitActorCore();

    // The world pose of the Bullet object for an actor pose, and back.
    btTransform ActorToBody(const PxTransform& actorPose) const;
    PxTransform BodyToActor(const btTransform& bodyTransform) const;
    // The child transform in the compound for a shape's local pose.
    btTransform ShapeToChild(const KitShape& shape) const;

    // Keeps the compound in step with the shapes; refreshes the broadphase.
    void AddChild(KitShape& shape);
    void RemoveChild(size_t index);
    void UpdateChild(size_t index);
    void RebuildChildTransforms();
    void CollisionShapeChanged();
    // The object's collision shape for the shapes as they stand: empty, the
    // one shape itself, or the compound; a change drops the object's pairs.
    btCollisionShape* ChooseCollisionShape() const;
    void AttachCollisionShape();
    // Writes the pose into Bullet (and the broadphase when in a scene).
    void SetPose(const PxTransform& pose, bool resetInterpolation);
    KitRigidDynamic* AsDynamic() const;
    bool IsDynamicAwake() const;
    bool IsKinematic() const;

    // Left alone by a step of single-shape actors.
    KitScene* scene;               // null outside a scene
    std::vector<KitShape*> shapes; // compound child order
    btCompoundShape* compound;     // every shape, even when the object collides with one directly
    size_t sceneIndex;             // position in the scene's actor list
    // Read or written by every step, last: a dynamic actor's own step state
    // follows at once, so the kit's per-step reads of an actor share as few
    // cache lines as they can (80 bytes here, 96 there).
    PxTransform cmassLocalPose;  // identity for static actors
    PxTransform pose;            // actor frame in the world (kept current)
    PxRigidActor& owner;
    btCollisionObject* object;   // a btRigidBody for dynamic actors
    PxActorType::Enum type;
    PxActorFlags actorFlags;
    bool awakeInStep;            // awake when the last step's narrow phase ran
    // Awake after a step whose results are not fetched yet: fetchResults
    // then takes the pose from the body, which keeps the step's transform
    // until the next step or a pose set in between (which clears this).
    bool movedInStep;
};

KitActorCore& CoreOf(PxActor& actor);
const KitActorCore& CoreOf(const PxActor& actor);

// The PxRigidActor part, shared by both actor kinds.
template<class Base>
class KitRigidActorImpl : public Base
{
public:
    KitRigidActorImpl(PxActorType::Enum type, const PxTransform& pose)
        : core(*this, type, pose, mObjectStorage, mCompoundStorage) {}

    void release() override;
    PxActorType::Enum getType() const override { return core.type; }
    PxScene* getScene() const override;
    void setActorFlag(PxActorFlag::Enum flag, bool value) override;
    PxActorFlags getActorFlags() const override { return core.actorFlags; }
    PxBounds3 getWorldBounds(PxReal inflation) const override;
    PxTransform getGlobalPose() const override { return core.pose; }
    void setGlobalPose(const PxTransform& pose, bool autowake) override;
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material, PxShapeFlags flags) override;
    void detachShape(PxShape& shape, bool wakeOnLostTouch) override;
    PxU32 getNbShapes() const override { return static_cast<PxU32>(core.shapes.size()); }
    PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const override;

private:
    // Ahead of the core, which builds its Bullet pieces here: a step then
    // reads an actor, its body and its compound from one block, as a world
    // built in one loop lays them out.
    typedef typename std::conditional<std::is_same<Base, PxRigidDynamic>::value, btRigidBody, btCollisionObject>::type
        BulletObject;
    alignas(16) unsigned char mObjectStorage[sizeof(BulletObject)];
    alignas(16) unsigned char mCompoundStorage[sizeof(btCompoundShape)];

public:
    KitActorCore core;
};

class KitRigidStatic : public KitRigidActorImpl<PxRigidStatic>
{
public:
    explicit KitRigidStatic(const PxTransform& pose);
};

// Forces and velocity changes gathered between steps.
struct KitForceAccumulator
{
    void Clear() { *this = KitForceAccumulator(); }

    PxVec3 force;
    PxVec3 acceleration;
    PxVec3 impulse;
    PxVec3 velocityChange;
};

class KitRigidDynamic : public KitRigidActorImpl<PxRigidDynamic>
{
public:
    explicit KitRigidDynamic(const PxTransform& pose);

    void setCMassLocalPose(const PxTransform& pose) override;
    PxTransform getCMassLocalPose() const override { return core.cmassLocalPose; }
    void setMass(PxReal mass) override;
    PxReal getMass() const override { return mMass; }
    PxReal getInvMass() const override { return mMass > 0.0f ? 1.0f / mMass : 0.0f; }
    void setMassSpaceInertiaTensor(const PxVec3& m) override;
    PxVec3 getMassSpaceInertiaTensor() const override { return mInertia; }
    PxVec3 getLinearVelocity() const override;
    void setLinearVelocity(const PxVec3& v, bool autowake) override;
    PxVec3 getAngularVelocity() const override;
    void setAngularVelocity(const PxVec3& v, bool autowake) override;
    void addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake) override;
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake) override;
    void clearForce(PxForceMode::Enum mode) override;
    void clearTorque(PxForceMode::Enum mode) override;
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) override;
    PxRigidBodyFlags getRigidBodyFlags() const override { return mBodyFlags; }
    void setMaxDepenetrationVelocity(PxReal v) override { mMaxDepenetrationVelocity = v; }
    PxReal getMaxDepenetrationVelocity() const override { return mMaxDepenetrationVelocity; }

    void setKinematicTarget(const PxTransform& destination) override;
    bool getKinematicTarget(PxTransform& target) const override;
    void setLinearDamping(PxReal d) override { mLinearDamping = d < 0.0f ? 0.0f : d; }
    PxReal getLinearDamping() const override { return mLinearDamping; }
    void setAngularDamping(PxReal d) override { mAngularDamping = d < 0.0f ? 0.0f : d; }
    PxReal getAngularDamping() const override { return mAngularDamping; }
    void setMaxAngularVelocity(PxReal v) override { mMaxAngularVelocity = v < 0.0f ? 0.0f : v; }
    PxReal getMaxAngularVelocity() const override { return mMaxAngularVelocity; }
    bool isSleeping() const override;
    void setSleepThreshold(PxReal t) override;
    PxReal getSleepThreshold() const override { return mSleepThreshold; }
    void wakeUp() override;
    void putToSleep() override;
    void setSolverIterationCounts(PxU32 position, PxU32 velocity) override;
    void getSolverIterationCounts(PxU32& position, PxU32& velocity) const override;

    btRigidBody& Body() const { return *static_cast<btRigidBody*>(core.object); }
    // Before and after a step of dt (inside the step task).
    void PrepareStep(PxReal dt, const PxVec3& gravity, bool sceneCcd);
    void FinishStep();
    // After the step's integration: feeds the velocities to the sleep filter.
    // True while the body may sleep: its wake counter (`resetValue` seconds
    // when it wakes or moves) has run out. `asleep`: its island sleeps.
    bool UpdateSleepFilter(PxReal dt, PxReal resetValue, bool asleep);
    PxU32 GetPositionIterations() const { return mPositionIterations; }
    // The linear velocity the last step started from (a kinematic body's own
    // velocity, which no solver changes).
    PxVec3 GetPreSolverLinearVelocity() const;

private:
    // Pushes mass and inertia into Bullet: zero inverse mass while kinematic.
    void ApplyMassToBody();
    void ApplyKinematicState();
    // Empties both accumulators; touches them only when something was gathered.
    void ClearForces();

    // What every step reads or writes comes first, right behind the core's
    // own step fields; the accumulators and the rest are read only when used.
    PxRigidBodyFlags mBodyFlags;
    bool mHasKinematicTarget;
    bool mForcesPending; // false: both accumulators hold zeros
    bool mSleepFilterAsleep;  // the island slept when the filter last ran
    bool mSleepFilterRestart; // woken by a call: the counter starts again
    PxU32 mPositionIterations;
    PxReal mLinearDamping;
    PxReal mAngularDamping;
    PxReal mMaxAngularVelocity;
    PxReal mSleepThreshold;
    // The sleep filter. Resting contacts, above all between boxes turned
    // against each other, make a body's velocity jitter from step to step
    // well above the threshold while the body stays where it is. So the
    // energy is measured on the mean velocity over windows of half the wake
    // counter's reset value, where the jitter cancels and a real motion does
    // not; a single step's peak would keep such a body awake for ever.
    PxReal mWakeCounter;      // seconds left before the body may sleep
    PxReal mSleepWindowTime;  // seconds summed into the window so far
    PxVec3 mSleepLinearSum;   // velocities x dt summed over the window
    PxVec3 mSleepAngularSum;
    // Bullet's per-step damping factors and the values they were made from.
    struct DampingFactors
    {
        PxReal linear;
        PxReal angular;
        PxReal dt;
        btScalar linearFactor;
        btScalar angularFactor;
    };
    DampingFactors mDamping = {-1.0f, -1.0f, -1.0f, 0.0f, 0.0f};
    // Read only when in use (the mass properties by forces and at a sleep window's end).
    PxReal mMass;
    PxVec3 mInertia;
    PxReal mMaxDepenetrationVelocity; // kept for the caller; Bullet has no such limit
    PxU32 mVelocityIterations;
    PxTransform mKinematicTarget;
    KitForceAccumulator mLinear;
    KitForceAccumulator mAngular;
    // Set by each step before Bullet runs it; read by the contact reports.
    PxVec3 mPreSolverLinearVelocity;
};

// Inline: each step asks them of every actor, some twice.
inline KitRigidDynamic* KitActorCore::AsDynamic() const
{
    return type == PxActorType::eRIGID_DYNAMIC ? static_cast<KitRigidDynamic*>(&owner) : nullptr;
}

inline bool KitActorCore::IsDynamicAwake() const
{
    return type == PxActorType::eRIGID_DYNAMIC && object->isActive();
}

// --- Physics and scene ----------------------------------------------------------------------------

class KitPhysics : public PxPhysics
{
public:
    explicit KitPhysics(const PxTolerancesScale& scale);
    ~KitPhysics() override;

    void release() override;
    const PxTolerancesScale& getTolerancesScale() const override { return mScale; }
    PxScene* createScene(const PxSceneDesc& desc) override;
    PxRigidStatic* createRigidStatic(const PxTransform& pose) override;
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose) override;
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) override;
    PxU32 getNbMaterials() const override { return static_cast<PxU32>(mMaterials.size()); }
    PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex) const override;
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream) override;
    PxConvexMesh* createConvexMesh(PxInputStream& stream) override;
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc) override;

    void MaterialDestroyed(KitMaterial& material);
    void SceneDestroyed(KitScene& scene);

private:
    PxTolerancesScale mScale;
    std::vector<KitMaterial*> mMaterials; // creation order
    std::vector<KitScene*> mScenes;
};

// A touching pair of shapes as one step saw it. Three lists of them are
// walked every step, so a touch holds only its key: the shapes and actors of
// a touch of two shapes in the scene are found by their serials
// (KitScene::TouchSides).
struct KitTouch
{
    uint64_t key;     // shape0's serial above shape1's
    PxU32 firstPoint; // into the step's point list
    PxPairFlags pairFlags;
    PxU8 pointCount : 6; // of one manifold
    PxU8 trigger : 1;
    PxU8 triggerSide : 1; // 0: shape0 is the trigger, 1: shape1
};
static_assert(sizeof(KitTouch) == 16, "four touches per cache line");
static_assert(MANIFOLD_CACHE_SIZE < 64, "a manifold's point count fits a touch");

// A touch's shapes and actors in its order.
struct KitTouchSides
{
    PxShape* shapes[2];
    PxRigidActor* actors[2];
};

// A touch lost outside the step (a shape left the scene, or the filter now
// drops the pair), reported at the next fetchResults. It keeps its sides: a
// shape that left has no entry to find them by, and may be gone.
struct KitLostTouch
{
    KitTouch touch;
    KitTouchSides sides;
    PxU16 removedFlags; // PxContactPairFlag: which shapes left the scene (their addresses are keys only)
};

// A contact pair event waiting for the callback.
struct KitContactEvent
{
    KitTouch touch;
    KitTouchSides sides;
    PxPairFlags events;
    PxU16 removed;
};

// A touch the step found or lost, with the event it made in its list
// (contact or trigger events; kKitNoEvent for none).
struct KitChangedTouch
{
    uint64_t key;
    PxU32 event;
    PxU32 current; // a found touch's place in the step's touch list
    PxPairFlags pairFlags;
    bool trigger;
};
constexpr PxU32 kKitNoEvent = ~PxU32(0);

// What the narrow phase and the touch collection read of a shape in a
// scene, kept by the scene in one list indexed by the shape's serial (also
// the Bullet shape's user index). Read from there, a pair's callbacks touch
// 32 bytes per shape instead of lines of the shape and of its actor. The
// shape's setters and its entering a scene rewrite its entry; an entry of a
// shape outside the scene is never read, so leaving needs no update.
struct KitShapeStep
{
    PxRigidActor* owner;
    const KitMaterial* material;
    PxReal contactOffset;
    PxU32 serial;
    PxShapeFlags flags;
};
static_assert(sizeof(KitShapeStep) == 32, "two entries per cache line");
KitShapeStep KitShapeStepOf(const KitShape& shape);
// Rewrites the shape's entry when its actor is in a scene.
void ShapeStepInputsChanged(const KitShape& shape);

// The near callback's filter answer for a pair of single-shape objects:
// shape0 and shape1 of object0 and object1, in the pair's order, null when
// the pair was not filtered there (compound children are filtered per
// manifold).
struct KitPairFilter
{
    KitShape* shape0;
    KitShape* shape1;
    const btCollisionObject* object0;
    const btCollisionObject* object1;
    bool allowed;
    PxPairFlags flags;
};

class KitDynamicsWorld;

class KitScene : public PxScene
{
public:
    KitScene(KitPhysics& physics, const PxSceneDesc& desc);
    ~KitScene() override;

    void release() override;
    PxPhysics& getPhysics() override { return mPhysics; }
    void addActor(PxActor& actor) override;
    void removeActor(PxActor& actor, bool wakeOnLostTouch) override;
    PxU32 getNbActors(PxActorTypeSelectionFlags types) const override;
    PxU32 getActors(PxActorTypeSelectionFlags types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex) const override;
    void setGravity(const PxVec3& gravity) override { mGravity = gravity; }
    // Seconds a dynamic body stays awake after it woke or last moved.
    PxReal GetWakeCounterResetValue() const { return mWakeCounterResetValue; }
    PxVec3 getGravity() const override { return mGravity; }
    void setBounceThresholdVelocity(PxReal velocity) override;
    PxReal getBounceThresholdVelocity() const override { return mBounceThreshold; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback) override { mCallback = callback; }
    PxSimulationEventCallback* getSimulationEventCallback() const override { return mCallback; }
    PxSceneFlags getFlags() const override { return mFlags; }
    void resetFiltering(PxActor& actor) override;
    PxTaskManager* getTaskManager() const override { return const_cast<PxTaskManager*>(&mTaskManager); }
    void simulate(PxReal elapsedTime, PxBaseTask* completionTask, void* scratch, PxU32 scratchSize, bool control) override;
    bool checkResults(bool block) override;
    bool fetchResults(bool block, PxU32* errorState) override;
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall, PxHitFlags hitFlags,
                 const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const override;
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
               PxSweepCallback& hitCall, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
               PxQueryFilterCallback* filterCall) const override;
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const override;
    PxBounds3 getSceneBounds() const override;

    void refilterPairs() override;

    // Inside the step.
    void RunStep();
    // Around the narrow phase: while collecting, the near callback hands
    // each pair's manifolds to CollectPairTouches.
    void BeginCollectingTouches();
    void EndCollectingTouches();
    bool CollectingTouches() const { return mCollectingTouches; }
    void CollectPairTouches(btBroadphasePair& pair, const KitPairFilter& filter);
    // Main thread: a shape leaves the scene (detached, released, its actor
    // removed). Its touches are reported lost at the next fetchResults.
    void ShapeLeaving(KitShape& shape, bool wakeOnLostTouch);
    // The shape's touches that its filter now drops (or turns between
    // trigger and contact) are reported lost at the next fetchResults.
    void RefilterTouches(KitShape& shape);
    void RefreshBroadphase(btCollisionObject& object);
    void ForgetPairs(btCollisionObject& object);
    // Broadphase tree upkeep for static actors: counted changes, rebuilt
    // before queries and once the broadphase has moved the changed proxies
    // into its fixed set (inside the step).
    void NoteStaticTreeChange(const btCollisionObject& object);
    void SettleStaticTreeForQueries() const;
    void SettleStaticTreeAfterStep();
    // The filter shader's answer for two shapes: false when the pair is dropped.
    bool FilterPair(const KitShape& s0, const KitShape& s1, PxPairFlags& pairFlags) const;
    // FilterPair's answer kept on the broadphase pair until the next
    // FilterInputsChanged.
    bool FilterPairCached(btBroadphasePair& pair, const KitShape& s0, const KitShape& s1, PxPairFlags& pairFlags) const;
    // A shape's flags or filter data, an actor's kinematic state or shapes,
    // or the filter shader's own tables changed: every pair is filtered anew.
    void FilterInputsChanged();
    // A shape of an actor in this scene came in or changed what its entry holds.
    void ShapeStepChanged(const KitShape& shape);
    // The shapes and actors of a touch of two shapes in the scene.
    KitTouchSides TouchSides(const KitTouch& touch) const;
    // The entry of a Bullet shape's kit shape, null for an index the scene has none for.
    const KitShapeStep* ShapeStepAt(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < mShapeSteps.size() ? &mShapeSteps[static_cast<size_t>(index)] : nullptr;
    }

    const std::vector<KitActorCore*>& Actors() const { return mActors; }
    // False for a scene of static actors only: nothing moves, and the step's
    // walks over every actor for the dynamic ones are skipped.
    bool HasDynamicActors() const { return mDynamicActorCount != 0; }

private:
    void ReportEvents();
    void KeepSwappedTouches();
    void CollectManifold(btPersistentManifold& manifold, const KitPairFilter& filter);

    KitPhysics& mPhysics;
    btDefaultCollisionConfiguration* mConfiguration;
    btCollisionDispatcher* mDispatcher;
    btDbvtBroadphase* mBroadphase;
    btSequentialImpulseConstraintSolver* mSolver;
    KitDynamicsWorld* mWorld;
    btOverlapFilterCallback* mBroadphaseFilter;

    std::vector<KitActorCore*> mActors;
    PxU32 mDynamicActorCount = 0; // of mActors
    std::vector<KitShapeStep> mShapeSteps; // by shape serial; see KitShapeStep
    std::vector<KitShape*> mSceneShapes;   // by serial, set with the shape's entry; read only for reports
    PxSimulationFilterShader mFilterShader;
    PxSimulationEventCallback* mCallback;
    PxTaskManager mTaskManager;
    PxSceneFlags mFlags;
    PxVec3 mGravity;
    PxReal mWakeCounterResetValue;
    PxReal mBounceThreshold;
    // Static proxies inserted, removed or moved since the tree was last
    // rebuilt after a step; steps since the last such change; whether the
    // tree was rebuilt for queries since.
    PxU32 mStaticTreeChanges;
    PxU32 mStepsSinceStaticChange;
    mutable bool mStaticTreeSettledForQueries;
    // Bumped by FilterInputsChanged; a pair's cached answer holds while its
    // generation matches (it fits the pair's word above 17 bits).
    uintptr_t mFilterGeneration;
    bool mCollectingTouches;
    btManifoldArray mPairManifolds; // the current pair's, refilled per pair

    // One step in flight at most.
    class StepTask : public PxBaseTask
    {
    public:
        explicit StepTask(KitScene& scene) : mScene(scene) {}
        void run() override { mScene.RunStep(); }
        const char* getName() const override { return "Kit Step"; }
        void release() override;

    private:
        KitScene& mScene;
    } mStepTask;
    bool mSimulating;
    std::atomic<bool> mStepDone;
    PxReal mStepTime;
    PxBaseTask* mCompletionTask;

    // Touches: this step's, the last reported step's, and removals since.
    std::vector<KitTouch> mStepTouches;
    std::vector<PxContactPairPoint> mStepPoints;
    std::vector<KitTouch> mPreviousTouches; // sorted by key
    std::vector<KitLostTouch> mRemovedTouches;
    std::vector<PxConstraintInfo> mBrokenJoints; // this step's, reported at fetchResults
    // ReportEvents' working lists, emptied and refilled each step.
    std::vector<KitTouch> mCurrentTouches;
    std::vector<PxTriggerPair> mTriggerPairs;
    std::vector<KitContactEvent> mContactEvents;
    std::vector<KitChangedTouch> mFoundTouches; // in key order
    std::vector<KitChangedTouch> mLostTouches;  // in key order
    // The touch sort's working lists (KitOrderTouches).
    std::vector<PxU32> mStepOrder; // this step's touches in key order, one per pair
    std::vector<uint64_t> mSortItems;
    std::vector<uint64_t> mSortItemsScratch;
};

// Joints (KitJoints.cpp): their Bullet constraints enter the scene's world
// before each step, and those the step broke leave it after.
void KitJointsBeforeStep(KitScene& scene, btDiscreteDynamicsWorld& world, PxReal dt);
void KitJointsAfterStep(KitScene& scene, std::vector<PxConstraintInfo>& broken);
// An actor leaves its scene, or is freed (its joints then attach to the world).
void KitJointsActorLeaving(const PxRigidActor& actor, bool released);

// Key order of touches: by the two shapes' serials.
inline uint64_t KitTouchKey(PxU32 serial0, PxU32 serial1) { return (uint64_t(serial0) << 32) | serial1; }
inline bool KitTouchLess(const KitTouch& a, const KitTouch& b) { return a.key < b.key; }
// The touches' indexes in key order, keeping the order they came in among
// equal keys; the touches stay where they are. The item lists are working
// space kept by the caller.
void KitOrderTouches(const std::vector<KitTouch>& touches, std::vector<PxU32>& order, std::vector<uint64_t>& items,
                     std::vector<uint64_t>& itemsScratch);

// --- Geometry (KitGeometry.cpp) ------------------------------------------------------------------

// The exact ray test of one geometry; fills distance, position, normal,
// faceIndex (meshes) and u, v.
bool RaycastGeometry(const PxGeometryHolder& geometry, const PxTransform& pose, const PxVec3& origin, const PxVec3& unitDir,
                     PxReal maxDist, PxHitFlags hitFlags, PxRaycastHit& hit);
PxBounds3 GeometryWorldBounds(const PxGeometryHolder& geometry, const PxTransform& pose, PxReal inflation);
// Overlap of a convex query geometry (sphere, capsule, box, convex) with any geometry.
bool OverlapGeometry(const PxGeometryHolder& query, const PxTransform& queryPose, const PxGeometryHolder& target,
                     const PxTransform& targetPose);
// Sweep of a convex query geometry against any geometry.
bool SweepGeometry(const PxGeometryHolder& query, const PxTransform& queryPose, const PxVec3& unitDir, PxReal maxDist,
                   const PxGeometryHolder& target, const PxTransform& targetPose, PxSweepHit& hit);
// Ray against a box (centre and extents): the entry and exit distances.
bool ClipRayToBounds(const PxVec3& origin, const PxVec3& unitDir, const PxBounds3& bounds, PxReal& tEnter, PxReal& tExit);

// Mass properties of one geometry at density 1 in its own frame.
struct KitMassProperties
{
    PxReal mass;
    PxVec3 centerOfMass;
    PxReal inertia[9]; // about the centre of mass, row-major
};
bool ComputeGeometryMass(const PxGeometryHolder& geometry, KitMassProperties& out);
}
