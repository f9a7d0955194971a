#pragma once
#include "Platform/PhysicsKit/PxGeometry.h"

// The physics object of the kit and what it makes: materials, static and
// dynamic actors and the shapes on them.
namespace physx
{
class PxScene;
class PxSceneDesc;
class PxInputStream;
class PxRigidActor;

// Four words that filtering and queries read (the engine decides their meaning).
struct PxFilterData
{
    PxFilterData() : word0(0), word1(0), word2(0), word3(0) {}
    PxFilterData(PxU32 w0, PxU32 w1, PxU32 w2, PxU32 w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const PxFilterData& o) const { return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3; }

    PxU32 word0;
    PxU32 word1;
    PxU32 word2;
    PxU32 word3;
};

struct PxTolerancesScale
{
    PxTolerancesScale() : length(1.0f), mass(1000.0f), speed(10.0f) {}
    bool isValid() const { return length > 0.0f && mass > 0.0f && speed > 0.0f; }

    PxReal length;
    PxReal mass;
    PxReal speed;
};

// How the coefficients of two touching materials combine; the larger mode of the two wins.
struct PxCombineMode
{
    enum Enum
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3
    };
};

class PxMaterial
{
public:
    // Drops the creator's reference; shapes using it keep it alive.
    virtual void release() = 0;
    virtual void setDynamicFriction(PxReal coefficient) = 0;
    virtual PxReal getDynamicFriction() const = 0;
    virtual void setStaticFriction(PxReal coefficient) = 0;
    virtual PxReal getStaticFriction() const = 0;
    virtual void setRestitution(PxReal restitution) = 0;
    virtual PxReal getRestitution() const = 0;
    virtual void setFrictionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getRestitutionCombineMode() const = 0;
    virtual PxU32 getReferenceCount() const = 0;

    void* userData;

protected:
    PxMaterial() : userData(nullptr) {}
    virtual ~PxMaterial() {}
};

struct PxShapeFlag
{
    enum Enum
    {
        eSIMULATION_SHAPE = 1,
        eSCENE_QUERY_SHAPE = 2,
        eTRIGGER_SHAPE = 4,
        eVISUALIZATION = 8
    };
};
typedef PxU8 PxShapeFlags;

// One collision shape, owned by the actor it was made on.
class PxShape
{
public:
    // Detaches the shape from its actor and frees it.
    virtual void release() = 0;
    virtual PxGeometryType::Enum getGeometryType() const = 0;
    // False (the argument untouched) when the shape holds another type.
    virtual bool getBoxGeometry(PxBoxGeometry& geometry) const = 0;
    virtual bool getSphereGeometry(PxSphereGeometry& geometry) const = 0;
    virtual bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const = 0;
    virtual bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const = 0;
    virtual bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const = 0;
    virtual PxGeometryHolder getGeometry() const = 0;
    // Only a geometry of the shape's own type is taken (anything else is reported).
    virtual void setGeometry(const PxGeometry& geometry) = 0;
    virtual PxTransform getLocalPose() const = 0;
    virtual void setLocalPose(const PxTransform& pose) = 0;
    virtual void setSimulationFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getSimulationFilterData() const = 0;
    virtual void setQueryFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getQueryFilterData() const = 0;
    virtual void setMaterials(PxMaterial* const* materials, PxU16 count) = 0;
    virtual PxU16 getNbMaterials() const = 0;
    virtual PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize) const = 0;
    virtual void setFlags(PxShapeFlags flags) = 0;
    virtual void setFlag(PxShapeFlag::Enum flag, bool value) = 0;
    virtual PxShapeFlags getFlags() const = 0;
    virtual void setContactOffset(PxReal offset) = 0;
    virtual PxReal getContactOffset() const = 0;
    virtual void setRestOffset(PxReal offset) = 0;
    virtual PxReal getRestOffset() const = 0;
    virtual PxRigidActor* getActor() const = 0;

    void* userData;

protected:
    PxShape() : userData(nullptr) {}
    virtual ~PxShape() {}
};

struct PxActorType
{
    enum Enum
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1
    };
};

struct PxActorFlag
{
    enum Enum
    {
        eVISUALIZATION = 1,
        eDISABLE_GRAVITY = 2,
        eSEND_SLEEP_NOTIFIES = 4,
        eDISABLE_SIMULATION = 8
    };
};
typedef PxU8 PxActorFlags;

class PxActor
{
public:
    // Removes the actor from its scene, then frees it with its shapes.
    virtual void release() = 0;
    virtual PxActorType::Enum getType() const = 0;
    virtual PxScene* getScene() const = 0;
    virtual void setActorFlag(PxActorFlag::Enum flag, bool value) = 0;
    virtual PxActorFlags getActorFlags() const = 0;
    // The box around every shape, its extents scaled by `inflation`.
    virtual PxBounds3 getWorldBounds(PxReal inflation = 1.01f) const = 0;

    void* userData;

protected:
    PxActor() : userData(nullptr) {}
    virtual ~PxActor() {}
};

class PxRigidActor : public PxActor
{
public:
    virtual PxTransform getGlobalPose() const = 0;
    virtual void setGlobalPose(const PxTransform& pose, bool autowake = true) = 0;
    // A new shape on this actor with one material; null (reported) for an
    // invalid geometry.
    virtual PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material,
                                 PxShapeFlags flags = PxShapeFlag::eVISUALIZATION | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                      PxShapeFlag::eSIMULATION_SHAPE) = 0;
    // Frees the shape (shapes are never shared between actors).
    virtual void detachShape(PxShape& shape, bool wakeOnLostTouch = true) = 0;
    virtual PxU32 getNbShapes() const = 0;
    virtual PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const = 0;
};

class PxRigidStatic : public PxRigidActor
{
};

struct PxForceMode
{
    enum Enum
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3
    };
};

struct PxRigidBodyFlag
{
    enum Enum
    {
        eKINEMATIC = 1,
        eUSE_KINEMATIC_TARGET_FOR_SCENE_QUERIES = 2,
        eENABLE_CCD = 4
    };
};
typedef PxU8 PxRigidBodyFlags;

class PxRigidBody : public PxRigidActor
{
public:
    // Pose of the centre of mass and of the principal axes of inertia in the actor frame.
    virtual void setCMassLocalPose(const PxTransform& pose) = 0;
    virtual PxTransform getCMassLocalPose() const = 0;
    virtual void setMass(PxReal mass) = 0;
    virtual PxReal getMass() const = 0;
    virtual PxReal getInvMass() const = 0;
    // Diagonal of the inertia tensor in the principal axes.
    virtual void setMassSpaceInertiaTensor(const PxVec3& m) = 0;
    virtual PxVec3 getMassSpaceInertiaTensor() const = 0;
    virtual PxVec3 getLinearVelocity() const = 0;
    virtual void setLinearVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    virtual PxVec3 getAngularVelocity() const = 0;
    virtual void setAngularVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    // Forces and accelerations act over the next step; impulses and velocity
    // changes are applied at its start.
    virtual void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true) = 0;
    virtual void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true) = 0;
    virtual void clearForce(PxForceMode::Enum mode = PxForceMode::eFORCE) = 0;
    virtual void clearTorque(PxForceMode::Enum mode = PxForceMode::eFORCE) = 0;
    virtual void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) = 0;
    virtual PxRigidBodyFlags getRigidBodyFlags() const = 0;
    virtual void setMaxDepenetrationVelocity(PxReal velocity) = 0;
    virtual PxReal getMaxDepenetrationVelocity() const = 0;
};

class PxRigidDynamic : public PxRigidBody
{
public:
    // Where a kinematic actor moves during the next step.
    virtual void setKinematicTarget(const PxTransform& destination) = 0;
    virtual bool getKinematicTarget(PxTransform& target) const = 0;
    virtual void setLinearDamping(PxReal damping) = 0;
    virtual PxReal getLinearDamping() const = 0;
    virtual void setAngularDamping(PxReal damping) = 0;
    virtual PxReal getAngularDamping() const = 0;
    virtual void setMaxAngularVelocity(PxReal velocity) = 0;
    virtual PxReal getMaxAngularVelocity() const = 0;
    virtual bool isSleeping() const = 0;
    // Mass-normalised kinetic energy below which the actor may sleep.
    virtual void setSleepThreshold(PxReal threshold) = 0;
    virtual PxReal getSleepThreshold() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual void setSolverIterationCounts(PxU32 minPositionIters, PxU32 minVelocityIters = 1) = 0;
    virtual void getSolverIterationCounts(PxU32& minPositionIters, PxU32& minVelocityIters) const = 0;
};

class PxPhysics
{
public:
    virtual void release() = 0;
    virtual const PxTolerancesScale& getTolerancesScale() const = 0;
    virtual PxScene* createScene(const PxSceneDesc& desc) = 0;
    virtual PxRigidStatic* createRigidStatic(const PxTransform& pose) = 0;
    virtual PxRigidDynamic* createRigidDynamic(const PxTransform& pose) = 0;
    // Null (reported) once 65535 materials exist.
    virtual PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) = 0;
    virtual PxU32 getNbMaterials() const = 0;
    // Materials in creation order.
    virtual PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const = 0;
    // Null (reported) for data that is not a cooked mesh of the kit.
    virtual PxTriangleMesh* createTriangleMesh(PxInputStream& stream) = 0;
    virtual PxConvexMesh* createConvexMesh(PxInputStream& stream) = 0;
    // A height field holding its own copy of the samples; null (reported)
    // for an invalid description.
    virtual PxHeightField* createHeightField(const PxHeightFieldDesc& desc) = 0;

protected:
    virtual ~PxPhysics() {}
};

class PxProfileZoneManager;

// Needs the foundation; one at a time.
PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations = false, PxProfileZoneManager* profileZoneManager = nullptr);
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
}
