/*
 * Drives a PhysX D6 joint as a ragdoll-style joint: linear motion is locked, while twist and the
 * two swings are limited. Limits are stored in degrees and converted to radians when sent to the
 * kit. Create sets up the joint and then pushes the stored values through the public setters, so
 * creation and later edits share one path. Without a kit joint the setters just store their value.
 * Data of class version 1 is converted while reading, so the rest of the code sees a single
 * layout.
 */
#include "Runtime/Physics3D/Joints/CharacterJoint.h"

#include <algorithm>

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Joints/JointTransfer.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Widest twist sent to the kit on either side. Stored limits may reach 180 and keep that value.
const float kCharacterTwistDegrees = 177.0f;
// Upper bound for the projection distance, so an infinite input becomes finite.
const float kCharacterLargestFiniteFloat = 3.40282347e38f;
// Class version 1 kept each limit's spring inside the limit.
const int kLastCharacterVersionWithLimitSprings = 1;

Object* CharacterJointFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<CharacterJoint>(label); }

}

// Merges two limits that each had a spring into a pair sharing one. Spring and damper are
// maximized separately, so they can come from different limits: (10, 1) and (5, 3) give (10, 3).
// Contact distances start at 0.
void SplitOldJointLimits(const SoftJointLimitWithSpring& a, const SoftJointLimitWithSpring& b, SoftJointLimit& outA,
                         SoftJointLimit& outB, SoftJointLimitSpring& outSpring)
{
    outSpring.spring = std::max(a.spring, b.spring);
    outSpring.damper = std::max(a.damper, b.damper);
    outA = SoftJointLimit{a.limit, a.bounciness, 0.0f};
    outB = SoftJointLimit{b.limit, b.bounciness, 0.0f};
}

// Clamps first, then swaps just the angles; bounciness and contact distance stay with their side.
// Low 50 and high 20 become 20 and 50.
void SortJointTwistLimits(SoftJointLimit& low, SoftJointLimit& high)
{
    low.limit = JointClamp(low.limit, -180.0f, 180.0f);
    high.limit = JointClamp(high.limit, -180.0f, 180.0f);
    if (high.limit < low.limit)
        std::swap(low.limit, high.limit);
}

CharacterJoint::CharacterJoint(MemLabelIdentifier label)
    : Joint(label), m_SwingAxis(0.0f, 1.0f, 0.0f), m_TwistLimitSpring(), m_LowTwistLimit(), m_HighTwistLimit(), m_SwingLimitSpring(),
      m_Swing1Limit(), m_Swing2Limit(), m_EnableProjection(false), m_ProjectionDistance(0.0f), m_ProjectionAngle(0.0f)
{
}

CharacterJoint::~CharacterJoint() {}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Joint::Transfer(transfer);
    transfer.SetVersion(2);
    TransferBlockA(transfer, true, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis", kJointFieldMetaFlag);
    // Taken only when reading old data; writing uses the current layout below. Both branches fill
    // the same members.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastCharacterVersionWithLimitSprings))
    {
        TransferOldJointLimitPair(transfer, "m_LowTwistLimit", "m_HighTwistLimit", m_LowTwistLimit, m_HighTwistLimit,
                                  m_TwistLimitSpring);
        TransferOldJointLimitPair(transfer, "m_Swing1Limit", "m_Swing2Limit", m_Swing1Limit, m_Swing2Limit, m_SwingLimitSpring);
    }
    else
    {
        transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    // Pads after the bool so the floats that follow start on an aligned position.
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    TransferBlockB(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)
INSTANTIATE_OBJECT_TRANSFER(CharacterJoint)

void CharacterJoint::Reset()
{
    Joint::Reset();
    m_TwistLimitSpring = SoftJointLimitSpring{0.0f, 0.0f};
    // A default twist range of 90 degrees, placed unevenly around zero.
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f};
    m_SwingLimitSpring = SoftJointLimitSpring{0.0f, 0.0f};
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

// Brings the stored angles into the ranges the setters also enforce. Swing limits are half-angles
// about the axis, so they have no negative side.
void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    SortJointTwistLimits(m_LowTwistLimit, m_HighTwistLimit);
    m_Swing1Limit.limit = JointClamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = JointClamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    BuildWorldFrame(m_Axis, m_SwingAxis, false, anchor, axis, normal);
}

void CharacterJoint::Create()
{
    // Without a D6 joint to configure, nothing below may run.
    if (!EnsureKitJoint(kJointKitD6))
        return;
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    // Locking the three linear axes holds the bodies together at the anchor and leaves rotation as
    // the only freedom.
    d6->setMotion(physx::PxD6Axis::eX, physx::PxD6Motion::eLOCKED);
    d6->setMotion(physx::PxD6Axis::eY, physx::PxD6Motion::eLOCKED);
    d6->setMotion(physx::PxD6Axis::eZ, physx::PxD6Motion::eLOCKED);
    d6->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLIMITED);
    d6->setMotion(physx::PxD6Axis::eSWING1, physx::PxD6Motion::eLIMITED);
    d6->setMotion(physx::PxD6Axis::eSWING2, physx::PxD6Motion::eLIMITED);
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    d6->setConstraintFlag(physx::PxConstraintFlag::ePROJECTION, m_EnableProjection);
    // Limits go before springs: SetTwistLimitSpring derives a contact distance from the bounds
    // already in the kit. The setters may also turn a LIMITED axis set above into a LOCKED one.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(0);
}

// The frames are rebuilt only for an active joint that exists in the kit; otherwise the axis is
// just stored.
void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupFrames(kJointFrameRotations);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit) { SetTwistLimit(limit, false); }

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit) { SetTwistLimit(limit, true); }

// Both bounds go to the kit from the sorted stored angles, so a low limit
// set above the high one never makes an inverted pair.
void CharacterJoint::SetTwistLimit(const SoftJointLimit& limit, bool high)
{
    (high ? m_HighTwistLimit : m_LowTwistLimit) = limit;
    // Sorting can move the new angle to the other side: setting low to 90 while high is 70 leaves
    // low 70 and high 90. That is why both bounds are rewritten below, whichever one was set.
    SortJointTwistLimits(m_LowTwistLimit, m_HighTwistLimit);
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    if (d6 == nullptr)
        return;
    // Starting from the kit's current pair preserves the stiffness and damping set by
    // SetTwistLimitSpring.
    physx::PxJointAngularLimitPair pair = d6->getTwistLimit();
    pair.restitution = limit.bounciness;
    pair.lower = JointRadians(std::max(m_LowTwistLimit.limit, -kCharacterTwistDegrees));
    pair.upper = JointRadians(std::min(m_HighTwistLimit.limit, kCharacterTwistDegrees));
    const SoftJointLimit& stored = high ? m_HighTwistLimit : m_LowTwistLimit;
    pair.contactDistance = JointLimitContactDistance(stored.contactDistance, pair.upper - pair.lower, false);
    // An earlier call may have locked the axis, so it is made limited again before the new pair is
    // applied.
    d6->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLIMITED);
    d6->setTwistLimit(pair);
    // Equal bounds leave no range to move in, so the axis is locked instead of being given an
    // empty limit. Low 0 and high 0 end up here.
    if (pair.upper == pair.lower)
        d6->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLOCKED);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit) { SetSwingLimit(limit, false); }

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit) { SetSwingLimit(limit, true); }

// Both swings share one cone in the kit, with swing 1 as its y angle and swing 2 as its z angle.
// Changing one reads the cone back first, so the other angle and the spring survive.
void CharacterJoint::SetSwingLimit(const SoftJointLimit& limit, bool second)
{
    SoftJointLimit& stored = second ? m_Swing2Limit : m_Swing1Limit;
    stored = limit;
    stored.limit = JointClamp(stored.limit, 0.0f, 180.0f);
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    if (d6 == nullptr)
        return;
    physx::PxJointLimitCone cone = d6->getSwingLimit();
    cone.restitution = limit.bounciness;
    // The kit gets an angle between 3 and 177 degrees, while the stored value keeps the full
    // range: a limit of 1 is stored as 1 but acts as 3.
    const float angle = JointRadians(JointClamp(stored.limit, 3.0f, 177.0f));
    (second ? cone.zAngle : cone.yAngle) = angle;
    // The cone has a single contact distance, so it is worked out from the narrower of the two
    // angles.
    cone.contactDistance = JointLimitContactDistance(stored.contactDistance, std::min(cone.yAngle, cone.zAngle), false);
    const physx::PxD6Axis::Enum axis = second ? physx::PxD6Axis::eSWING2 : physx::PxD6Axis::eSWING1;
    d6->setMotion(axis, physx::PxD6Motion::eLIMITED);
    d6->setSwingLimit(cone);
    // Tests the stored angle, since the one sent to the kit is at least 3 degrees. Zero locks this
    // swing axis and leaves the other as it was.
    if (stored.limit == 0.0f)
        d6->setMotion(axis, physx::PxD6Motion::eLOCKED);
}

// One spring serves both twist bounds. The bounds and restitution are read back from the kit and
// kept.
void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    m_TwistLimitSpring = SoftJointLimitSpring{std::max(spring.spring, 0.0f), std::max(spring.damper, 0.0f)};
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    if (d6 == nullptr)
        return;
    physx::PxJointAngularLimitPair pair = d6->getTwistLimit();
    pair.stiffness = spring.spring;
    pair.damping = spring.damper;
    // Recomputed from the bounds now in the kit, which is why they must be set before the spring.
    pair.contactDistance = JointLimitContactDistance(m_LowTwistLimit.contactDistance, pair.upper - pair.lower, false);
    d6->setTwistLimit(pair);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring = SoftJointLimitSpring{std::max(spring.spring, 0.0f), std::max(spring.damper, 0.0f)};
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    if (d6 == nullptr)
        return;
    // Angles, restitution and contact distance stay as SetSwingLimit left them.
    physx::PxJointLimitCone cone = d6->getSwingLimit();
    cone.stiffness = spring.spring;
    cone.damping = spring.damper;
    d6->setSwingLimit(cone);
}

void CharacterJoint::SetEnableProjection(bool value)
{
    m_EnableProjection = value;
    // The flag belongs to every kit joint, so no D6 lookup is needed here.
    if (m_Joint != nullptr)
        m_Joint->setConstraintFlag(physx::PxConstraintFlag::ePROJECTION, value);
}

void CharacterJoint::SetProjectionDistance(float distance)
{
    // A distance of -1 becomes 0 and infinity becomes the largest finite float; the clamped value
    // is what both the member and the kit receive.
    m_ProjectionDistance = JointClamp(distance, 0.0f, kCharacterLargestFiniteFloat);
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
        d6->setProjectionLinearTolerance(m_ProjectionDistance);
}

void CharacterJoint::SetProjectionAngle(float angle)
{
    // Stored in degrees and sent in radians, so the maximum of 180 reaches the kit as pi.
    m_ProjectionAngle = JointClamp(angle, 0.0f, 180.0f);
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
        d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
}

void RegisterClass_CharacterJoint()
{
    // Registers the base class first if needed, because CharacterJoint is recorded as its child.
    if (Object::GetClassRecord(ClassID_Joint) == nullptr)
        RegisterClassByID(ClassID_Joint);
    Object::RegisterClass(ClassID_CharacterJoint, ClassID_Joint, "CharacterJoint", sizeof(CharacterJoint), &CharacterJointFactory,
                          false, true);
}
