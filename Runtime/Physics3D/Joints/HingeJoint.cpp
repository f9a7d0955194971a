/*
 * Implements a hinge as one of two kit joints: a revolute joint that can carry a motor, or, when
 * the spring is on, a D6 joint whose twist axis is driven towards a target angle. Create is the
 * centre: it picks the kind from m_UseSpring, replaces a joint of the wrong kind, pushes the
 * stored settings through the same setters callers use, and ends in the base's FinalizeCreate. The
 * setters store their value first and touch the kit joint only if there is one, so settings made
 * earlier take effect at the next Create. Motor and spring exclude each other, and whichever is on
 * blocks the other.
 */
#include "Runtime/Physics3D/Joints/HingeJoint.h"

#include <cmath>

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Joints/JointTransfer.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"

namespace
{
// Both limit angles are held within plus or minus this value on their way to the kit; the stored
// m_Limits keep what the caller gave.
const float kHingeLimitDegrees = 177.0f;
const float kHingeLargestFiniteFloat = 3.40282347e38f;
const uint32_t kHingeFreeSpinMetaFlag = 0x100;

Object* HingeJointFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<HingeJoint>(label); }

// The concrete type is tested before the cast because m_Joint may be a D6 joint. Callers use the
// null result to skip work that only a revolute joint understands.
physx::PxRevoluteJoint* AsRevolute(physx::PxJoint* joint)
{
    return joint != nullptr && joint->getConcreteType() == physx::PxJointConcreteType::eREVOLUTE
               ? static_cast<physx::PxRevoluteJoint*>(joint)
               : nullptr;
}

// The joint's two actors; false without a joint or without the first actor.
bool HingeActors(const physx::PxJoint* joint, physx::PxRigidActor* (&actors)[2])
{
    // The second actor may still be null on success, which means the hinge is attached to the
    // world, so callers must test actors[1] themselves.
    if (joint == nullptr)
        return false;
    joint->getActors(actors[0], actors[1]);
    return actors[0] != nullptr;
}

}

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", kJointFieldMetaFlag);
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", kHingeFreeSpinMetaFlag);
}

// The reserved words are not stored.
template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kJointFieldMetaFlag);
    transfer.Transfer(max, "max", kJointFieldMetaFlag);
    transfer.Transfer(minBounce, "minBounce", kJointFieldMetaFlag);
    transfer.Transfer(maxBounce, "maxBounce", kJointFieldMetaFlag);
    transfer.Transfer(contactDistance, "contactDistance", kJointFieldMetaFlag);
}

HingeJoint::HingeJoint(MemLabelIdentifier label)
    : Joint(label), m_Limits(), m_Spring(), m_Motor(), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

HingeJoint::~HingeJoint() {}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    // The base's block A comes before the hinge's fields and block B after them. Keep this order
    // and the Align after each bool, since together they set the sequence in which the data is
    // stored.
    Joint::Transfer(transfer);
    TransferBlockA(transfer, true, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferBlockB(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)
INSTANTIATE_OBJECT_TRANSFER(HingeJoint)

void HingeJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    // An out-of-range target is held at the end of the range, not wrapped: 270 becomes 180, not
    // -90.
    m_Spring.targetPosition = JointClamp(m_Spring.targetPosition, -180.0f, 180.0f);
}

bool HingeJoint::IsD6() const { return KitD6Of(m_Joint) != nullptr; }

void HingeJoint::Create()
{
    // Only stored data can hold both; such a hinge has no kit joint.
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseJoint();
        return;
    }
    // A revolute joint cannot turn into a D6 joint in place, so a change of m_UseSpring needs a
    // new one. A joint of the right kind is kept and only has its settings sent again.
    if (m_Joint != nullptr && IsD6() != m_UseSpring)
        ReleaseJoint();
    if (m_Joint == nullptr)
    {
        physx::PxPhysics* sdk = GetPhysicsSDK();
        physx::PxRigidActor* own = GetOwnActor();
        if (sdk == nullptr || own == nullptr)
            return;
        physx::PxRigidActor* connected = GetConnectedActor();
        // The identity frames are placeholders. A new joint always finds m_FramesSet false, so
        // FinalizeCreate works out the real ones.
        const physx::PxTransform identity;
        if (m_UseSpring)
        {
            physx::PxD6Joint* d6 = physx::PxD6JointCreate(*sdk, own, identity, connected, identity);
            if (d6 != nullptr)
            {
                d6->setMotion(physx::PxD6Axis::eX, physx::PxD6Motion::eLOCKED);
                d6->setMotion(physx::PxD6Axis::eY, physx::PxD6Motion::eLOCKED);
                d6->setMotion(physx::PxD6Axis::eZ, physx::PxD6Motion::eLOCKED);
                d6->setMotion(physx::PxD6Axis::eTWIST, m_UseLimits ? physx::PxD6Motion::eLIMITED : physx::PxD6Motion::eFREE);
                d6->setMotion(physx::PxD6Axis::eSWING1, physx::PxD6Motion::eLOCKED);
                d6->setMotion(physx::PxD6Axis::eSWING2, physx::PxD6Motion::eLOCKED);
            }
            m_Joint = d6;
        }
        else
        {
            m_Joint = physx::PxRevoluteJointCreate(*sdk, own, identity, connected, identity);
        }
        if (m_Joint == nullptr)
            return;
    }
    // SetUseLimits is called although m_UseLimits is already true, because SetLimits then skips it
    // and a new revolute joint would never get its limit flag.
    if (m_UseLimits)
    {
        SetUseLimits(true);
        SetLimits(m_Limits);
    }
    // The drive flag is set here for the same reason: SetMotor raises it only when m_UseMotor was
    // still off.
    if (m_UseMotor)
    {
        if (physx::PxRevoluteJoint* revolute = AsRevolute(m_Joint))
            revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, true);
        SetMotor(m_Motor);
    }
    // The joint is a D6 by now, so SetUseSpring finds nothing to replace and does not call back
    // into Create.
    if (m_UseSpring)
    {
        SetUseSpring(true);
        SetSpring(m_Spring);
    }
    // Index 0 matches the creation calls above, which pass the own actor first. GetVelocity and
    // GetAngle rely on that order too.
    FinalizeCreate(0);
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (!m_UseLimits)
        SetUseLimits(true);
    if (m_Joint == nullptr)
        return;
    const float maxC = JointClamp(m_Limits.max, -kHingeLimitDegrees, kHingeLimitDegrees);
    const float minC = JointClamp(m_Limits.min, -kHingeLimitDegrees, kHingeLimitDegrees);
    // Negating the angles also swaps their ends. With min -30 and max 200, max is held at 177, the
    // range is 207 degrees (about 3.61 radians), and the pair runs from -177 to 30 degrees.
    const float range = JointRadians(maxC) - JointRadians(minC);
    // The engine's angles are the kit's twist angles negated.
    physx::PxJointAngularLimitPair pair(-JointRadians(maxC), -JointRadians(minC));
    pair.restitution = 0.0f;
    pair.bounceThreshold = 0.5f;
    pair.stiffness = 0.0f;
    pair.damping = 0.0f;
    pair.contactDistance = JointLimitContactDistance(m_Limits.contactDistance, range, true);
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
    {
        // An earlier call with equal limits may have left the twist locked, so the motion is put
        // back to limited before the new pair is sent.
        d6->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLIMITED);
        d6->setTwistLimit(pair);
        if (m_Limits.min == m_Limits.max)
            d6->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLOCKED);
    }
    else if (physx::PxRevoluteJoint* revolute = AsRevolute(m_Joint))
    {
        revolute->setLimit(pair);
    }
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    if (m_UseSpring)
        return;
    physx::PxRevoluteJoint* revolute = AsRevolute(m_Joint);
    // Setting a motor also switches it on. The flag and the values are stored even without a
    // revolute joint, for Create to apply later.
    if (!m_UseMotor)
    {
        m_UseMotor = true;
        if (revolute != nullptr)
            revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, true);
    }
    m_Motor = motor;
    if (revolute == nullptr)
        return;
    revolute->setDriveVelocity(JointRadians(m_Motor.targetVelocity));
    revolute->setDriveForceLimit(m_Motor.force);
    revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_FREESPIN, m_Motor.freeSpin != 0);
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    if (m_UseMotor)
        return;
    if (!m_UseSpring)
    {
        m_UseSpring = true;
        // The spring must be stored before Create runs, because Create sends m_Spring to the new
        // D6 joint. Nothing is left to do after that, hence the return.
        m_Spring = spring;
        // Becomes a D6 joint, which applies the spring itself.
        if (m_Joint != nullptr && !IsD6())
        {
            Create();
            return;
        }
    }
    m_Spring = spring;
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    if (d6 == nullptr)
        return;
    d6->setDrive(physx::PxD6Drive::eTWIST, physx::PxD6JointDrive(m_Spring.spring, m_Spring.damper, kHingeLargestFiniteFloat));
    // A quaternion holds half the rotation angle, here about x, the joint axis in the joint frame.
    // A target of 90 degrees gives a half angle of 45 and the quaternion (0.707, 0, 0, 0.707).
    const float half = JointRadians(m_Spring.targetPosition) * 0.5f;
    d6->setDrivePosition(physx::PxTransform(physx::PxVec3(0.0f), physx::PxQuat(std::sin(half), 0.0f, 0.0f, std::cos(half))));
}

void HingeJoint::SetUseLimits(bool value)
{
    // Only switches the limit on or off; the angles themselves are sent by SetLimits. A D6 joint
    // has its twist motion changed where a revolute joint has a flag.
    m_UseLimits = value;
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
        d6->setMotion(physx::PxD6Axis::eTWIST, value ? physx::PxD6Motion::eLIMITED : physx::PxD6Motion::eFREE);
    else if (physx::PxRevoluteJoint* revolute = AsRevolute(m_Joint))
        revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eLIMIT_ENABLED, value);
}

void HingeJoint::SetUseMotor(bool value)
{
    if (value && m_UseSpring)
        return;
    m_UseMotor = value;
    if (physx::PxRevoluteJoint* revolute = AsRevolute(m_Joint))
        revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, value);
}

void HingeJoint::SetUseSpring(bool value)
{
    if (value && m_UseMotor)
        return;
    // The flag must change before Create, which reads it to choose the kind of joint. Without a
    // kit joint only the flag is kept.
    m_UseSpring = value;
    if (m_Joint != nullptr && IsD6() != value)
        Create();
}

float HingeJoint::GetVelocity() const
{
    physx::PxRigidActor* actors[2];
    if (!HingeActors(m_Joint, actors))
        return 0.0f;
    const physx::PxVec3 axis = actors[0]->getGlobalPose().q.rotate(ToPx(m_Axis));
    physx::PxVec3 w[2];
    // Only a dynamic actor can be cast to read a spin, so a missing or non-dynamic one counts as
    // still. The result is the connected side's spin minus the own side's: with the world on the
    // other side, an own body turning at 1 radian per second about a unit axis reads about -57.3.
    for (int side = 0; side < 2; ++side)
    {
        w[side] = actors[side] != nullptr && actors[side]->getType() == physx::PxActorType::eRIGID_DYNAMIC
                      ? static_cast<physx::PxRigidDynamic*>(actors[side])->getAngularVelocity()
                      : physx::PxVec3(0.0f);
    }
    return axis.dot(w[1] - w[0]) * 180.0f / 3.14159265358979f;
}

float HingeJoint::GetAngle() const
{
    physx::PxRigidActor* actors[2];
    if (!HingeActors(m_Joint, actors))
        return 0.0f;
    const physx::PxQuat q0 = actors[0]->getGlobalPose().q;
    const physx::PxQuat q1 = actors[1] != nullptr ? actors[1]->getGlobalPose().q : physx::PxQuat();
    const physx::PxQuat r = q0 * q1.getConjugate();
    const physx::PxVec3 v(r.x, r.y, r.z);
    // Equal orientations leave no rotation axis to compare with the hinge axis, so the angle is
    // zero.
    if (v.magnitudeSquared() < 1e-16f)
        return 0.0f;
    float theta = std::fabs(r.w) < 1e-8f ? 180.0f : 2.0f * std::atan2(v.magnitude(), r.w) * 180.0f / 3.14159265358979f;
    // Only the sign of the dot product counts, so m_Axis need not have unit length here. If both
    // bodies start with equal orientations and the connected one turns 30 degrees about the axis,
    // r is the opposite turn, v points against the axis, and the result is 30.
    return v.dot(q0.rotate(ToPx(m_Axis))) > 0.0f ? -theta : theta;
}

void RegisterClass_HingeJoint()
{
    // The parent's record is looked up first and registered if absent, so this works whichever
    // class is registered first.
    if (Object::GetClassRecord(ClassID_Joint) == nullptr)
        RegisterClassByID(ClassID_Joint);
    Object::RegisterClass(ClassID_HingeJoint, ClassID_Joint, "HingeJoint", sizeof(HingeJoint), &HingeJointFactory, false, true);
}
