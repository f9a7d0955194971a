/*
 * Drives a kit D6 joint from stored settings: motions, limits, drives, a drive target and
 * projection. Most setters store a value and reach ApplySettings through ApplyIfMade, which
 * resends the whole set; the target setters patch the kit's target directly, and the world-space
 * and swap flags rerun Create. Create obtains the kit joint, applies the settings and then
 * finalizes it with the body order. Until a kit joint exists the members alone hold the state.
 * ApplySettings also writes clamped and sorted limits back into the members, so a getter may
 * return something other than what was set.
 */
#include "Runtime/Physics3D/Joints/ConfigurableJoint.h"

#include <algorithm>

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Joints/JointTransfer.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Serves as a drive force limit with no practical cap, while staying an ordinary finite number.
const float kConfigurableLargestFiniteFloat = 3.40282347e38f;
// Bound in degrees for the twist range sent to the kit, on both sides: a stored -180 to 180 goes
// out as -177 to 177.
const float kConfigurableTwistDegrees = 177.0f;
// Data of this class version or older keeps spring and damper inside the limit records, which
// selects the read branch in Transfer.
const int kLastConfigurableVersionWithLimitSprings = 1;
const int kLastJointDriveVersionWithoutForceLimit = 1;
// These are bits, not a sequence: mode 3 has both set.
const int kJointDriveModePosition = 1;
const int kJointDriveModeVelocity = 2;

Object* ConfigurableJointFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ConfigurableJoint>(label);
}

// Mode 0 makes both gains 0 in ToKitDrive, so a default drive exerts no force in spite of its huge
// force limit.
JointDrive DefaultJointDrive() { return JointDrive{0, 0.0f, 0.0f, kConfigurableLargestFiniteFloat}; }

// Masks each gain by its mode bit. With spring 100 and damper 5, mode 1 yields stiffness 100 and
// damping 0, mode 2 yields 0 and 5, and mode 3 yields 100 and 5.
physx::PxD6JointDrive ToKitDrive(const JointDrive& d)
{
    return physx::PxD6JointDrive((d.mode & kJointDriveModePosition) ? d.positionSpring : 0.0f,
                                 (d.mode & kJointDriveModeVelocity) ? d.positionDamper : 0.0f, d.maximumForce);
}

}

template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode", kJointFieldMetaFlag);
    transfer.Transfer(positionSpring, "positionSpring", kJointFieldMetaFlag);
    transfer.Transfer(positionDamper, "positionDamper", kJointFieldMetaFlag);
    transfer.Transfer(maximumForce, "maximumForce", kJointFieldMetaFlag);
    // Replaces the force read just above, so it must follow that read. The test is for equality
    // with position mode: a version 1 drive with mode 3 keeps its stored force.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastJointDriveVersionWithoutForceLimit) &&
        mode == kJointDriveModePosition)
        maximumForce = kConfigurableLargestFiniteFloat;
}

// Leaves all six motions free and all drives off, so an unconfigured joint holds nothing back. The
// secondary axis is zero here; Reset gives it the Y axis.
ConfigurableJoint::ConfigurableJoint(MemLabelIdentifier label)
    : Joint(label), m_XMotion(kJointMotionFree), m_YMotion(kJointMotionFree), m_ZMotion(kJointMotionFree),
      m_AngularXMotion(kJointMotionFree), m_AngularYMotion(kJointMotionFree), m_AngularZMotion(kJointMotionFree),
      m_LinearLimitSpring(), m_LinearLimit(), m_AngularXLimitSpring(), m_LowAngularXLimit(), m_HighAngularXLimit(),
      m_AngularYZLimitSpring(), m_AngularYLimit(), m_AngularZLimit(), m_XDrive(DefaultJointDrive()), m_YDrive(DefaultJointDrive()),
      m_ZDrive(DefaultJointDrive()), m_AngularYZDrive(DefaultJointDrive()), m_AngularXDrive(DefaultJointDrive()),
      m_SlerpDrive(DefaultJointDrive()), m_ProjectionMode(0), m_ProjectionDistance(0.1f), m_ProjectionAngle(180.0f),
      m_RotationDriveMode(0), m_ConfiguredInWorldSpace(false), m_SwapBodies(false), m_TargetPosition(Vector3f::zero),
      m_TargetRotation(Quaternionf::identity()), m_TargetVelocity(Vector3f::zero), m_TargetAngularVelocity(Vector3f::zero),
      m_SecondaryAxis(Vector3f::zero)
{
}

ConfigurableJoint::~ConfigurableJoint() {}

// The order of the calls and the name strings describe the stored layout, so changing either can
// change how existing data loads. Base fields come first, then block A, the members here, and
// block B last.
template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Joint::Transfer(transfer);
    transfer.SetVersion(2);
    TransferBlockA(transfer, true, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    // Writing takes the else branch, so old limit records are converted on load and saved again in
    // the split form.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastConfigurableVersionWithLimitSprings))
    {
        // Zeroed first, so a field the transfer does not fill ends up as 0. The old record has no
        // contact distance; the 0 stored for it below becomes 0.2 in ApplySettings.
        SoftJointLimitWithSpring linear = {0.0f, 0.0f, 0.0f, 0.0f};
        transfer.Transfer(linear, "m_LinearLimit");
        m_LinearLimit = SoftJointLimit{linear.limit, linear.bounciness, 0.0f};
        m_LinearLimitSpring = SoftJointLimitSpring{linear.spring, linear.damper};
        // The new layout has one spring for each pair of angular limits, so the helper takes two
        // limits and a single spring to fill.
        TransferOldJointLimitPair(transfer, "m_LowAngularXLimit", "m_HighAngularXLimit", m_LowAngularXLimit, m_HighAngularXLimit,
                                  m_AngularXLimitSpring);
        TransferOldJointLimitPair(transfer, "m_AngularYLimit", "m_AngularZLimit", m_AngularYLimit, m_AngularZLimit,
                                  m_AngularYZLimitSpring);
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools before this can leave the stream off a boundary, so padding comes before block
    // B.
    transfer.Align();
    TransferBlockB(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)
INSTANTIATE_OBJECT_TRANSFER(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    // The base is reset first. The assignments that follow change members only; the kit joint sees
    // them at the next ApplySettings.
    Joint::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kJointMotionFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kJointMotionFree;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring{0.0f, 0.0f};
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit{0.0f, 0.0f, 0.0f};
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = DefaultJointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f::zero;
    m_TargetRotation = Quaternionf::identity();
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CheckConsistency()
{
    // Corrects members without sending them to the kit: a linear limit of -2 becomes 0, a Y limit
    // of 200 becomes 180. ApplySettings repeats these clamps because the setters do not pass
    // through here.
    Joint::CheckConsistency();
    m_LinearLimit.limit = std::max(0.0f, m_LinearLimit.limit);
    SortJointTwistLimits(m_LowAngularXLimit, m_HighAngularXLimit);
    m_AngularYLimit.limit = JointClamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = JointClamp(m_AngularZLimit.limit, 0.0f, 180.0f);
}

void ConfigurableJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    BuildWorldFrame(m_Axis, m_SecondaryAxis, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

void ConfigurableJoint::Create()
{
    // Without a D6 joint there is nothing to configure or finalize, and the stored settings stay
    // as they are.
    if (!EnsureKitJoint(kJointKitD6))
        return;
    ApplySettings();
    // The argument is the own body's kit actor slot: 1 when swapped, otherwise 0.
    FinalizeCreate(m_SwapBodies ? 1 : 0);
}

void ConfigurableJoint::ApplySettings()
{
    // On null the method returns before the member clamps as well, so the stored limits stay as
    // given.
    physx::PxD6Joint* d6 = KitD6Of(m_Joint);
    if (d6 == nullptr)
        return;
    // The order matches the kit's axis numbering (X, Y, Z, twist, swing 1, swing 2), because the
    // loop casts its index straight to an axis. The casts need stored values from 0 to 2.
    const physx::PxD6Motion::Enum motions[6] = {
        static_cast<physx::PxD6Motion::Enum>(m_XMotion),        static_cast<physx::PxD6Motion::Enum>(m_YMotion),
        static_cast<physx::PxD6Motion::Enum>(m_ZMotion),        static_cast<physx::PxD6Motion::Enum>(m_AngularXMotion),
        static_cast<physx::PxD6Motion::Enum>(m_AngularYMotion), static_cast<physx::PxD6Motion::Enum>(m_AngularZMotion)};
    // All six motions are set afresh first, and the zero-range checks further down then lock
    // single axes, so they have to run after this loop. Raising a limit from 0 to 5 therefore
    // frees its axis from the lock on the next call.
    for (int axis = 0; axis < 6; ++axis)
        d6->setMotion(static_cast<physx::PxD6Axis::Enum>(axis), motions[axis]);

    // A linear limit of 0 locks the limited linear axes instead.
    m_LinearLimit.limit = std::max(0.0f, m_LinearLimit.limit);
    // With X limited, Y free and a limit of 0, X is locked in the kit and Y stays free; m_XMotion
    // itself remains limited.
    if (m_LinearLimit.limit == 0.0f)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            if (motions[axis] == physx::PxD6Motion::eLIMITED)
                d6->setMotion(static_cast<physx::PxD6Axis::Enum>(axis), physx::PxD6Motion::eLOCKED);
        }
    }
    else
    {
        physx::PxJointLinearLimit linear(m_LinearLimit.limit, 0.2f);
        linear.restitution = m_LinearLimit.bounciness;
        linear.bounceThreshold = 0.0f;
        // With stiffness and damping both 0 the kit treats the limit as hard; otherwise it acts as
        // a spring.
        linear.stiffness = m_LinearLimitSpring.spring;
        linear.damping = m_LinearLimitSpring.damper;
        // A contact distance of 0 gives 0.2, 0.05 is raised to 0.2, and 0.5 stays 0.5.
        linear.contactDistance = m_LinearLimit.contactDistance > 0.0f ? std::max(0.2f, m_LinearLimit.contactDistance) : 0.2f;
        d6->setLinearLimit(linear);
    }

    m_AngularYLimit.limit = JointClamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = JointClamp(m_AngularZLimit.limit, 0.0f, 180.0f);
    // The members keep 0 to 180, but the kit needs cone angles strictly between 0 and 180 degrees.
    // A stored 1 thus acts as 3, and a stored 180 as 177.
    physx::PxJointLimitCone cone(JointRadians(JointClamp(m_AngularYLimit.limit, 3.0f, 177.0f)),
                                 JointRadians(JointClamp(m_AngularZLimit.limit, 3.0f, 177.0f)));
    // The kit's cone has one restitution for both swing axes. The Y limit supplies it, and the
    // contact distance too; the Z limit contributes its angle.
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    cone.contactDistance = JointLimitContactDistance(m_AngularYLimit.contactDistance, std::min(cone.yAngle, cone.zAngle), false);
    d6->setSwingLimit(cone);
    // The cone received 3 degrees for a stored 0, so it is this lock that makes 0 mean no swing at
    // all.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == kJointMotionLimited)
        d6->setMotion(physx::PxD6Axis::eSWING1, physx::PxD6Motion::eLOCKED);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == kJointMotionLimited)
        d6->setMotion(physx::PxD6Axis::eSWING2, physx::PxD6Motion::eLOCKED);

    // Must come before low and high are read, since the kit's pair expects the lower angle first.
    SortJointTwistLimits(m_LowAngularXLimit, m_HighAngularXLimit);
    const float low = m_LowAngularXLimit.limit > -kConfigurableTwistDegrees ? m_LowAngularXLimit.limit : -kConfigurableTwistDegrees;
    const float high = m_HighAngularXLimit.limit < kConfigurableTwistDegrees ? m_HighAngularXLimit.limit : kConfigurableTwistDegrees;
    // For example, -180 and 90 degrees go out as -177 and 90, about -3.089 and 1.571 radians.
    physx::PxJointAngularLimitPair pair(JointRadians(low), JointRadians(high));
    // The pair has a single restitution and contact distance, both taken from the low limit.
    pair.restitution = m_LowAngularXLimit.bounciness;
    pair.bounceThreshold = 0.5f;
    pair.stiffness = m_AngularXLimitSpring.spring;
    pair.damping = m_AngularXLimitSpring.damper;
    // The width is in radians: -30 to 60 degrees passes about 1.571.
    pair.contactDistance = JointLimitContactDistance(m_LowAngularXLimit.contactDistance, pair.upper - pair.lower, true);
    d6->setTwistLimit(pair);
    // Compares the stored degrees after sorting; equal values leave no range, so a limited twist
    // is locked.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == kJointMotionLimited)
        d6->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLOCKED);

    // Sent even when a drive is off, so that one switched back to mode 0 overwrites its earlier
    // gains with 0.
    d6->setDrive(physx::PxD6Drive::eX, ToKitDrive(m_XDrive));
    d6->setDrive(physx::PxD6Drive::eY, ToKitDrive(m_YDrive));
    d6->setDrive(physx::PxD6Drive::eZ, ToKitDrive(m_ZDrive));
    // The mode picks which of the kit's angular drives act; the slots of the
    // other mode keep their last values.
    d6->setD6JointFlag(physx::PxD6JointFlag::eSLERP_DRIVE, m_RotationDriveMode != 0);
    if (m_RotationDriveMode != 0)
    {
        // One set of gains for the whole rotation, in place of separate twist and swing gains.
        d6->setDrive(physx::PxD6Drive::eSLERP, ToKitDrive(m_SlerpDrive));
    }
    else
    {
        d6->setDrive(physx::PxD6Drive::eTWIST, ToKitDrive(m_AngularXDrive));
        d6->setDrive(physx::PxD6Drive::eSWING, ToKitDrive(m_AngularYZDrive));
    }

    // Sends the full target, so a new kit joint picks up targets set before it existed.
    d6->setDrivePosition(physx::PxTransform(ToPx(m_TargetPosition), ToPx(m_TargetRotation)));
    d6->setDriveVelocity(ToPx(m_TargetVelocity), ToPx(m_TargetAngularVelocity));

    // The tolerances are sent even with projection off; only mode 1 raises the flag. An angle of
    // 180 becomes about 3.142 radians.
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    d6->setConstraintFlag(physx::PxConstraintFlag::ePROJECTION, m_ProjectionMode == 1);
}

void ConfigurableJoint::ApplyIfMade()
{
    // Without a kit joint the new value waits in its member until Create applies it.
    if (m_Joint != nullptr)
        ApplySettings();
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // This axis affects the orientation of the joint frames, so only their rotations are refreshed
    // and the settings are not resent.
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupFrames(kJointFrameRotations);
}

// These one-line setters resend everything because the settings depend on each other: a limit of
// 0, for instance, turns a limited motion into a locked one.
void ConfigurableJoint::SetXMotion(int v) { m_XMotion = v; ApplyIfMade(); }
void ConfigurableJoint::SetYMotion(int v) { m_YMotion = v; ApplyIfMade(); }
void ConfigurableJoint::SetZMotion(int v) { m_ZMotion = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularXMotion(int v) { m_AngularXMotion = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularYMotion(int v) { m_AngularYMotion = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularZMotion(int v) { m_AngularZMotion = v; ApplyIfMade(); }
void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& v) { m_LinearLimitSpring = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularXLimitSpring(const SoftJointLimitSpring& v) { m_AngularXLimitSpring = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularYZLimitSpring(const SoftJointLimitSpring& v) { m_AngularYZLimitSpring = v; ApplyIfMade(); }
void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& v) { m_LinearLimit = v; ApplyIfMade(); }
// On a made joint the pair is sorted after each call, so order matters when moving both ends. From
// 0 and 10, setting low to 20 stores 10 and 20; setting high to 40 next gives 10 to 40, whereas
// high first gives 20 to 40.
void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& v) { m_LowAngularXLimit = v; ApplyIfMade(); }
void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& v) { m_HighAngularXLimit = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& v) { m_AngularYLimit = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& v) { m_AngularZLimit = v; ApplyIfMade(); }
void ConfigurableJoint::SetXDrive(const JointDrive& v) { m_XDrive = v; ApplyIfMade(); }
void ConfigurableJoint::SetYDrive(const JointDrive& v) { m_YDrive = v; ApplyIfMade(); }
void ConfigurableJoint::SetZDrive(const JointDrive& v) { m_ZDrive = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularXDrive(const JointDrive& v) { m_AngularXDrive = v; ApplyIfMade(); }
void ConfigurableJoint::SetAngularYZDrive(const JointDrive& v) { m_AngularYZDrive = v; ApplyIfMade(); }
void ConfigurableJoint::SetSlerpDrive(const JointDrive& v) { m_SlerpDrive = v; ApplyIfMade(); }
// The switch also sends the drives of the newly chosen mode, including values stored while the
// other mode was active.
void ConfigurableJoint::SetRotationDriveMode(int v) { m_RotationDriveMode = v; ApplyIfMade(); }
void ConfigurableJoint::SetProjectionMode(int v) { m_ProjectionMode = v; ApplyIfMade(); }
void ConfigurableJoint::SetProjectionDistance(float v) { m_ProjectionDistance = v; ApplyIfMade(); }
void ConfigurableJoint::SetProjectionAngle(float v) { m_ProjectionAngle = v; ApplyIfMade(); }

void ConfigurableJoint::SetTargetPosition(const Vector3f& v)
{
    m_TargetPosition = v;
    // Reads the pose back from the kit and replaces the position alone, so the target rotation
    // survives. With no D6 joint only the member changes.
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
    {
        physx::PxTransform pose = d6->getDrivePosition();
        pose.p = ToPx(v);
        d6->setDrivePosition(pose);
    }
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& q)
{
    m_TargetRotation = q;
    // Same read and write back, this time keeping the position.
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
    {
        physx::PxTransform pose = d6->getDrivePosition();
        pose.q = ToPx(q);
        d6->setDrivePosition(pose);
    }
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& v)
{
    m_TargetVelocity = v;
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
    {
        // The kit takes both velocities in one call, so the angular part is fetched first and
        // handed back unchanged.
        physx::PxVec3 linear, angular;
        d6->getDriveVelocity(linear, angular);
        d6->setDriveVelocity(ToPx(v), angular);
    }
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& v)
{
    m_TargetAngularVelocity = v;
    if (physx::PxD6Joint* d6 = KitD6Of(m_Joint))
    {
        // Here the linear part is the one fetched and handed back.
        physx::PxVec3 linear, angular;
        d6->getDriveVelocity(linear, angular);
        d6->setDriveVelocity(linear, ToPx(v));
    }
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool value)
{
    m_ConfiguredInWorldSpace = value;
    // CalculateWorldFrame depends on this flag, so an active joint goes through creation again; an
    // inactive one uses it at its next Create.
    if (IsActiveJoint())
        Create();
}

void ConfigurableJoint::SetSwapBodies(bool value)
{
    m_SwapBodies = value;
    // The body order reaches the kit through FinalizeCreate, which ApplySettings alone would not
    // call.
    if (IsActiveJoint())
        Create();
}

void RegisterClass_ConfigurableJoint()
{
    // The parent class is registered before the class that names it; the check avoids registering
    // it again when another joint type came first.
    if (Object::GetClassRecord(ClassID_Joint) == nullptr)
        RegisterClassByID(ClassID_Joint);
    Object::RegisterClass(ClassID_ConfigurableJoint, ClassID_Joint, "ConfigurableJoint", sizeof(ConfigurableJoint),
                          &ConfigurableJointFactory, false, true);
}
