#pragma once
#include "Platform/PhysicsKit/PxPhysics.h"

// Joints of the kit: a constraint between two actors (or an actor and the
// world, actor null), each side with a local frame in its actor.
//
// Relative coordinates (twist, swing, linear offsets, drive targets and
// velocities) are those of actor 0's frame seen from actor 1's frame.
// Freeing an actor attaches its side to the world, its frame becoming the
// world frame it had at that moment.
namespace physx
{
struct PxJointActorIndex
{
    enum Enum
    {
        eACTOR0 = 0,
        eACTOR1 = 1
    };
};

struct PxConstraintFlag
{
    enum Enum
    {
        eBROKEN = 1,
        ePROJECT_TO_ACTOR0 = 2,
        ePROJECT_TO_ACTOR1 = 4,
        ePROJECTION = 6,
        eCOLLISION_ENABLED = 8,
        eDISABLE_PREPROCESSING = 0x200
    };
};
typedef PxU16 PxConstraintFlags;

struct PxJointConcreteType
{
    enum Enum
    {
        eREVOLUTE = 1,
        eFIXED = 2,
        eDISTANCE = 3,
        eD6 = 4
    };
};

// The solver's view of a joint.
class PxConstraint
{
public:
    virtual PxConstraintFlags getFlags() const = 0;
    virtual void getBreakForce(PxReal& linear, PxReal& angular) const = 0;
    virtual void setMinResponseThreshold(PxReal threshold) = 0;
    virtual PxReal getMinResponseThreshold() const = 0;

protected:
    virtual ~PxConstraint() {}
};

// What every limit shares. Contact distance, bounce threshold and
// preprocessing are kept for the caller; the solver under the kit does not use them.
struct PxJointLimitParameters
{
    PxJointLimitParameters() : restitution(0.0f), bounceThreshold(0.0f), stiffness(0.0f), damping(0.0f), contactDistance(0.0f) {}
    // Soft (spring) when stiffness is above 0.
    bool isSoft() const { return stiffness > 0.0f; }

    PxReal restitution;
    PxReal bounceThreshold;
    PxReal stiffness;
    PxReal damping;
    PxReal contactDistance;
};

struct PxJointLinearLimit : PxJointLimitParameters
{
    PxJointLinearLimit() : value(PX_MAX_F32) {}
    PxJointLinearLimit(PxReal extent, PxReal contactDist) : value(extent) { contactDistance = contactDist; }

    PxReal value;
};

struct PxJointAngularLimitPair : PxJointLimitParameters
{
    PxJointAngularLimitPair() : upper(PxPi / 2.0f), lower(-PxPi / 2.0f) {}
    PxJointAngularLimitPair(PxReal lowerLimit, PxReal upperLimit, PxReal contactDist = 0.1f) : upper(upperLimit), lower(lowerLimit)
    {
        contactDistance = contactDist;
    }

    PxReal upper;
    PxReal lower;
};

struct PxJointLimitCone : PxJointLimitParameters
{
    PxJointLimitCone() : yAngle(PxPi / 2.0f), zAngle(PxPi / 2.0f) {}
    PxJointLimitCone(PxReal y, PxReal z, PxReal contactDist = 0.1f) : yAngle(y), zAngle(z) { contactDistance = contactDist; }

    PxReal yAngle;
    PxReal zAngle;
};

class PxJoint
{
public:
    // Frees the joint; its actors are woken.
    virtual void release() = 0;
    virtual PxJointConcreteType::Enum getConcreteType() const = 0;
    // Either may be null (the world); at least one must be a dynamic actor.
    virtual void setActors(PxRigidActor* actor0, PxRigidActor* actor1) = 0;
    virtual void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const = 0;
    virtual void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& localPose) = 0;
    virtual PxTransform getLocalPose(PxJointActorIndex::Enum actor) const = 0;
    // The joint breaks when its linear force or its torque (about the joint
    // frame) goes above these in a step.
    virtual void setBreakForce(PxReal force, PxReal torque) = 0;
    virtual void getBreakForce(PxReal& force, PxReal& torque) const = 0;
    virtual void setConstraintFlags(PxConstraintFlags flags) = 0;
    virtual void setConstraintFlag(PxConstraintFlag::Enum flag, bool value) = 0;
    virtual PxConstraintFlags getConstraintFlags() const = 0;
    virtual PxConstraint* getConstraint() const = 0;

    void* userData;

protected:
    PxJoint() : userData(nullptr) {}
    virtual ~PxJoint() {}
};

// --- Fixed ---------------------------------------------------------------------------------------

class PxFixedJoint : public PxJoint
{
};

// --- Revolute: turns about the frames' x axis ---------------------------------------------------

struct PxRevoluteJointFlag
{
    enum Enum
    {
        eLIMIT_ENABLED = 1,
        eDRIVE_ENABLED = 2,
        eDRIVE_FREESPIN = 4
    };
};
typedef PxU16 PxRevoluteJointFlags;

class PxRevoluteJoint : public PxJoint
{
public:
    // Radians, the twist of actor 0 about x relative to actor 1.
    virtual PxReal getAngle() const = 0;
    virtual PxReal getVelocity() const = 0;
    virtual void setLimit(const PxJointAngularLimitPair& limits) = 0;
    virtual PxJointAngularLimitPair getLimit() const = 0;
    virtual void setDriveVelocity(PxReal velocity) = 0;
    virtual PxReal getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(PxReal limit) = 0;
    virtual PxReal getDriveForceLimit() const = 0;
    virtual void setRevoluteJointFlags(PxRevoluteJointFlags flags) = 0;
    virtual void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value) = 0;
    virtual PxRevoluteJointFlags getRevoluteJointFlags() const = 0;
};

// --- Distance: keeps the frame origins within a range --------------------------------------------

struct PxDistanceJointFlag
{
    enum Enum
    {
        eMAX_DISTANCE_ENABLED = 2,
        eMIN_DISTANCE_ENABLED = 4,
        eSPRING_ENABLED = 8
    };
};
typedef PxU16 PxDistanceJointFlags;

class PxDistanceJoint : public PxJoint
{
public:
    // The current distance of the two frame origins.
    virtual PxReal getDistance() const = 0;
    virtual void setMinDistance(PxReal distance) = 0;
    virtual PxReal getMinDistance() const = 0;
    virtual void setMaxDistance(PxReal distance) = 0;
    virtual PxReal getMaxDistance() const = 0;
    virtual void setTolerance(PxReal tolerance) = 0;
    virtual PxReal getTolerance() const = 0;
    // With the spring on, the range is held by it instead of rigidly.
    virtual void setStiffness(PxReal stiffness) = 0;
    virtual PxReal getStiffness() const = 0;
    virtual void setDamping(PxReal damping) = 0;
    virtual PxReal getDamping() const = 0;
    virtual void setDistanceJointFlags(PxDistanceJointFlags flags) = 0;
    virtual void setDistanceJointFlag(PxDistanceJointFlag::Enum flag, bool value) = 0;
    virtual PxDistanceJointFlags getDistanceJointFlags() const = 0;
};

// --- D6: each of the six axes locked, limited or free, with drives ------------------------------

struct PxD6Axis
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eTWIST = 3,
        eSWING1 = 4,
        eSWING2 = 5,
        eCOUNT = 6
    };
};

struct PxD6Motion
{
    enum Enum
    {
        eLOCKED = 0,
        eLIMITED = 1,
        eFREE = 2
    };
};

struct PxD6Drive
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eSWING = 3,
        eTWIST = 4,
        eSLERP = 5,
        eCOUNT = 6
    };
};

struct PxD6JointDriveFlag
{
    enum Enum
    {
        eACCELERATION = 1
    };
};
typedef PxU32 PxD6JointDriveFlags;

struct PxD6JointFlag
{
    enum Enum
    {
        // The angular axes follow the slerp drive; without it, the twist and
        // swing drives. The drives of the unused kind stay stored but inert.
        eSLERP_DRIVE = 1
    };
};
typedef PxU16 PxD6JointFlags;

// Drive force = stiffness * (target - position) + damping * (target velocity - velocity),
// at most forceLimit.
struct PxD6JointDrive
{
    PxD6JointDrive() : stiffness(0.0f), damping(0.0f), forceLimit(PX_MAX_F32), flags(0) {}
    PxD6JointDrive(PxReal driveStiffness, PxReal driveDamping, PxReal driveForceLimit, bool isAcceleration = false)
        : stiffness(driveStiffness), damping(driveDamping), forceLimit(driveForceLimit),
          flags(isAcceleration ? PxD6JointDriveFlag::eACCELERATION : 0)
    {
    }

    PxReal stiffness;
    PxReal damping;
    PxReal forceLimit;
    PxD6JointDriveFlags flags;
};

class PxD6Joint : public PxJoint
{
public:
    // Values outside the three motions are reported and ignored.
    virtual void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum type) = 0;
    virtual PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const = 0;
    virtual void setLinearLimit(const PxJointLinearLimit& limit) = 0;
    virtual PxJointLinearLimit getLinearLimit() const = 0;
    virtual void setTwistLimit(const PxJointAngularLimitPair& limit) = 0;
    virtual PxJointAngularLimitPair getTwistLimit() const = 0;
    virtual void setSwingLimit(const PxJointLimitCone& limit) = 0;
    virtual PxJointLimitCone getSwingLimit() const = 0;
    virtual void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive) = 0;
    virtual PxD6JointDrive getDrive(PxD6Drive::Enum index) const = 0;
    virtual void setD6JointFlag(PxD6JointFlag::Enum flag, bool value) = 0;
    virtual PxD6JointFlags getD6JointFlags() const = 0;
    virtual void setDrivePosition(const PxTransform& pose) = 0;
    virtual PxTransform getDrivePosition() const = 0;
    virtual void setDriveVelocity(const PxVec3& linear, const PxVec3& angular) = 0;
    virtual void getDriveVelocity(PxVec3& linear, PxVec3& angular) const = 0;
    virtual void setProjectionLinearTolerance(PxReal tolerance) = 0;
    virtual PxReal getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(PxReal tolerance) = 0;
    virtual PxReal getProjectionAngularTolerance() const = 0;
};

// Null (reported) when neither actor is dynamic, an actor is given twice,
// or a frame is not finite.
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                 const PxTransform& localFrame1);
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1);
PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1);
PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                           const PxTransform& localFrame1);
}
