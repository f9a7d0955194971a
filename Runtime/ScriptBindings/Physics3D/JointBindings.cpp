// Internal calls of OrvixEngine.Joint and its five classes, and of
// OrvixEngine.ConstantForce. Every body first
// fetches the native joint and raises the null-reference exception when it
// is gone; getters then return the stored value, setters call the native
// setter with the value unchanged, except that the character joint's swing
// limits are clamped first.
// Value records travel by reference.

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Joints/CharacterJoint.h"
#include "Runtime/Physics3D/Joints/ConfigurableJoint.h"
#include "Runtime/Physics3D/ConstantForce/ConstantForce.h"
#include "Runtime/Physics3D/Joints/HingeJoint.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Joints/SimpleJoints.h"

// Connects the managed joint and constant-force properties to their native components. Nearly
// every property is a small accessor made by a binding macro, whose last argument is an expression
// over `native`, the component, and, in setters, `value`, the script's argument. The connected
// body is handled apart because it is an object reference, and swing limits pass through a clamp
// on their way in. Below the accessors, one table for each managed class pairs a managed method
// name with the address of its accessor, and the function at the end hands all the tables to the
// runtime. An accessor must therefore be defined above the table that names it.
ScriptingRef<Rigidbody> Joint_get_connectedBody(ScriptingRef<Joint> self)
{
    // This getter is written out by hand because its result needs two steps, a native lookup and
    // then a conversion to a managed object, with a null case in each.
    Joint* joint = self.NativeOrRaise();
    // The joint is tested again although NativeOrRaise has already dealt with a missing one, so
    // GetConnectedBody is not called through a null pointer. The cast turns the joint's stored
    // reference into a plain Rigidbody pointer, which is null when there is no body to return.
    Rigidbody* body = joint != nullptr ? static_cast<Rigidbody*>(joint->GetConnectedBody()) : nullptr;
    // Null covers two cases: the joint itself is gone, or it has no connected body. In either case
    // ObjectToScriptingObject is not called. A joint attached to nothing therefore reads as null
    // in script, which mirrors the setter below, where null is a valid value to assign.
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

// The body is handed over as a persistent reference built from its instance ID, not as a native
// pointer. A null argument must be caught before ScriptingObjectToInstanceID and becomes ID 0, the
// ID that names no object. So a script that assigns null gives the joint PPtr<Rigidbody>(0) and
// clears the connection, while a body with ID 1234 gives PPtr<Rigidbody>(1234). Null is an
// ordinary value here and raises nothing for the argument; the missing-object check concerns the
// joint itself.
ORVIX_BINDING_SET(Joint, Joint_set_connectedBody, ScriptingRef<Rigidbody>,
                  native->SetConnectedBody(PPtr<Rigidbody>(value != nullptr ? ScriptingObjectToInstanceID(value) : 0)))

// --- OrvixEngine.Joint -------------------------------------------------------------------------------------

ORVIX_BINDING_GET_REF(Joint, Joint_INTERNAL_get_axis, Vector3f, native->GetAxis())
ORVIX_BINDING_SET_REF(Joint, Joint_INTERNAL_set_axis, Vector3f, native->SetAxis(*value))
ORVIX_BINDING_GET_REF(Joint, Joint_INTERNAL_get_anchor, Vector3f, native->GetAnchor())
ORVIX_BINDING_SET_REF(Joint, Joint_INTERNAL_set_anchor, Vector3f, native->SetAnchor(*value))
ORVIX_BINDING_GET_REF(Joint, Joint_INTERNAL_get_connectedAnchor, Vector3f, native->GetConnectedAnchor())
ORVIX_BINDING_SET_REF(Joint, Joint_INTERNAL_set_connectedAnchor, Vector3f, native->SetConnectedAnchor(*value))
ORVIX_BINDING_GET(Joint, Joint_get_autoConfigureConnectedAnchor, bool, native->GetAutoConfigureConnectedAnchor())
ORVIX_BINDING_SET(Joint, Joint_set_autoConfigureConnectedAnchor, bool, native->SetAutoConfigureConnectedAnchor(value))
ORVIX_BINDING_GET(Joint, Joint_get_breakForce, float, native->GetBreakForce())
ORVIX_BINDING_SET(Joint, Joint_set_breakForce, float, native->SetBreakForce(value))
ORVIX_BINDING_GET(Joint, Joint_get_breakTorque, float, native->GetBreakTorque())
ORVIX_BINDING_SET(Joint, Joint_set_breakTorque, float, native->SetBreakTorque(value))
ORVIX_BINDING_GET(Joint, Joint_get_enableCollision, bool, native->GetEnableCollision())
ORVIX_BINDING_SET(Joint, Joint_set_enableCollision, bool, native->SetEnableCollision(value))
ORVIX_BINDING_GET(Joint, Joint_get_enablePreprocessing, bool, native->GetEnablePreprocessing())
ORVIX_BINDING_SET(Joint, Joint_set_enablePreprocessing, bool, native->SetEnablePreprocessing(value))

// --- OrvixEngine.HingeJoint --------------------------------------------------------------------------------

ORVIX_BINDING_GET_REF(HingeJoint, HingeJoint_INTERNAL_get_motor, JointMotor, native->GetMotor())
ORVIX_BINDING_SET_REF(HingeJoint, HingeJoint_INTERNAL_set_motor, JointMotor, native->SetMotor(*value))
ORVIX_BINDING_GET_REF(HingeJoint, HingeJoint_INTERNAL_get_limits, JointLimits, native->GetLimits())
ORVIX_BINDING_SET_REF(HingeJoint, HingeJoint_INTERNAL_set_limits, JointLimits, native->SetLimits(*value))
ORVIX_BINDING_GET_REF(HingeJoint, HingeJoint_INTERNAL_get_spring, JointSpring, native->GetSpring())
ORVIX_BINDING_SET_REF(HingeJoint, HingeJoint_INTERNAL_set_spring, JointSpring, native->SetSpring(*value))
ORVIX_BINDING_GET(HingeJoint, HingeJoint_get_useMotor, bool, native->GetUseMotor())
ORVIX_BINDING_SET(HingeJoint, HingeJoint_set_useMotor, bool, native->SetUseMotor(value))
ORVIX_BINDING_GET(HingeJoint, HingeJoint_get_useLimits, bool, native->GetUseLimits())
ORVIX_BINDING_SET(HingeJoint, HingeJoint_set_useLimits, bool, native->SetUseLimits(value))
ORVIX_BINDING_GET(HingeJoint, HingeJoint_get_useSpring, bool, native->GetUseSpring())
ORVIX_BINDING_SET(HingeJoint, HingeJoint_set_useSpring, bool, native->SetUseSpring(value))
ORVIX_BINDING_GET(HingeJoint, HingeJoint_get_velocity, float, native->GetVelocity())
ORVIX_BINDING_GET(HingeJoint, HingeJoint_get_angle, float, native->GetAngle())

// --- OrvixEngine.SpringJoint -------------------------------------------------------------------------------

ORVIX_BINDING_GET(SpringJoint, SpringJoint_get_spring, float, native->GetSpring())
ORVIX_BINDING_SET(SpringJoint, SpringJoint_set_spring, float, native->SetSpring(value))
ORVIX_BINDING_GET(SpringJoint, SpringJoint_get_damper, float, native->GetDamper())
ORVIX_BINDING_SET(SpringJoint, SpringJoint_set_damper, float, native->SetDamper(value))
ORVIX_BINDING_GET(SpringJoint, SpringJoint_get_minDistance, float, native->GetMinDistance())
ORVIX_BINDING_SET(SpringJoint, SpringJoint_set_minDistance, float, native->SetMinDistance(value))
ORVIX_BINDING_GET(SpringJoint, SpringJoint_get_maxDistance, float, native->GetMaxDistance())
ORVIX_BINDING_SET(SpringJoint, SpringJoint_set_maxDistance, float, native->SetMaxDistance(value))

// --- OrvixEngine.CharacterJoint ----------------------------------------------------------------------------

namespace
{
// A script's swing limit is kept within the cone the kit can make; the native
// setter allows 0..180 for what scenes load.
SoftJointLimit ScriptSwingLimit(const SoftJointLimit& limit)
{
    // The limit arrives by const reference, and behind it is the script's own struct. Working on a
    // copy leaves the script's variable as it was, so a script that assigns 200 still sees 200 in
    // its own struct, though the joint received less. The copy also carries the record's other
    // members over unchanged.
    SoftJointLimit clamped = limit;
    // Both ends are inclusive. A limit of 200 becomes 177, -10 becomes 0, and 45 passes through as
    // 45. The clamp is silent, so the only way for a script to learn the stored value is to read
    // the property back. The upper end is deliberately tighter than that of the native setter, so
    // the value passed on already lies inside the native range.
    clamped.limit = JointClamp(clamped.limit, 0.0f, 177.0f);
    // Returned by value, so the result lives as a temporary until the native setter call in the
    // binding has finished.
    return clamped;
}
}

// In this group only the swing1 and swing2 setters go through ScriptSwingLimit; the low and high
// twist limits, the springs and the projection values are passed as given. The getters do not
// clamp. A scene can therefore hold a swing limit of 180, and a script reads it as 180, but
// writing that same record back stores 177. Keep this in mind for code that reads a limit, changes
// another member of the record and assigns it again: the angle may change as well.
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_swingAxis, Vector3f, native->GetSwingAxis())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_swingAxis, Vector3f, native->SetSwingAxis(*value))
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_twistLimitSpring, SoftJointLimitSpring,
                  native->GetTwistLimitSpring())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_twistLimitSpring, SoftJointLimitSpring,
                  native->SetTwistLimitSpring(*value))
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_swingLimitSpring, SoftJointLimitSpring,
                  native->GetSwingLimitSpring())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_swingLimitSpring, SoftJointLimitSpring,
                  native->SetSwingLimitSpring(*value))
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_lowTwistLimit, SoftJointLimit,
                  native->GetLowTwistLimit())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_lowTwistLimit, SoftJointLimit,
                  native->SetLowTwistLimit(*value))
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_highTwistLimit, SoftJointLimit,
                  native->GetHighTwistLimit())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_highTwistLimit, SoftJointLimit,
                  native->SetHighTwistLimit(*value))
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_swing1Limit, SoftJointLimit, native->GetSwing1Limit())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_swing1Limit, SoftJointLimit,
                  native->SetSwing1Limit(ScriptSwingLimit(*value)))
ORVIX_BINDING_GET_REF(CharacterJoint, CharacterJoint_INTERNAL_get_swing2Limit, SoftJointLimit, native->GetSwing2Limit())
ORVIX_BINDING_SET_REF(CharacterJoint, CharacterJoint_INTERNAL_set_swing2Limit, SoftJointLimit,
                  native->SetSwing2Limit(ScriptSwingLimit(*value)))
ORVIX_BINDING_GET(CharacterJoint, CharacterJoint_get_enableProjection, bool, native->GetEnableProjection())
ORVIX_BINDING_SET(CharacterJoint, CharacterJoint_set_enableProjection, bool, native->SetEnableProjection(value))
ORVIX_BINDING_GET(CharacterJoint, CharacterJoint_get_projectionDistance, float, native->GetProjectionDistance())
ORVIX_BINDING_SET(CharacterJoint, CharacterJoint_set_projectionDistance, float, native->SetProjectionDistance(value))
ORVIX_BINDING_GET(CharacterJoint, CharacterJoint_get_projectionAngle, float, native->GetProjectionAngle())
ORVIX_BINDING_SET(CharacterJoint, CharacterJoint_set_projectionAngle, float, native->SetProjectionAngle(value))

// --- OrvixEngine.ConfigurableJoint -------------------------------------------------------------------------

ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_secondaryAxis, Vector3f,
                  native->GetSecondaryAxis())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_secondaryAxis, Vector3f,
                  native->SetSecondaryAxis(*value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_xMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->GetXMotion())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_xMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->SetXMotion(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_yMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->GetYMotion())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_yMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->SetYMotion(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_zMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->GetZMotion())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_zMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->SetZMotion(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_angularXMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->GetAngularXMotion())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_angularXMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->SetAngularXMotion(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_angularYMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->GetAngularYMotion())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_angularYMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->SetAngularYMotion(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_angularZMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->GetAngularZMotion())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_angularZMotion, ScriptingEnum<ManagedEnum::ConfigurableJointMotion>, native->SetAngularZMotion(value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_linearLimitSpring, SoftJointLimitSpring,
                  native->GetLinearLimitSpring())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_linearLimitSpring, SoftJointLimitSpring,
                  native->SetLinearLimitSpring(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_angularXLimitSpring, SoftJointLimitSpring,
                  native->GetAngularXLimitSpring())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_angularXLimitSpring, SoftJointLimitSpring,
                  native->SetAngularXLimitSpring(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_angularYZLimitSpring, SoftJointLimitSpring,
                  native->GetAngularYZLimitSpring())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_angularYZLimitSpring, SoftJointLimitSpring,
                  native->SetAngularYZLimitSpring(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_linearLimit, SoftJointLimit,
                  native->GetLinearLimit())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_linearLimit, SoftJointLimit,
                  native->SetLinearLimit(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_lowAngularXLimit, SoftJointLimit,
                  native->GetLowAngularXLimit())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_lowAngularXLimit, SoftJointLimit,
                  native->SetLowAngularXLimit(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_highAngularXLimit, SoftJointLimit,
                  native->GetHighAngularXLimit())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_highAngularXLimit, SoftJointLimit,
                  native->SetHighAngularXLimit(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_angularYLimit, SoftJointLimit,
                  native->GetAngularYLimit())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_angularYLimit, SoftJointLimit,
                  native->SetAngularYLimit(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_angularZLimit, SoftJointLimit,
                  native->GetAngularZLimit())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_angularZLimit, SoftJointLimit,
                  native->SetAngularZLimit(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_targetPosition, Vector3f,
                  native->GetTargetPosition())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_targetPosition, Vector3f,
                  native->SetTargetPosition(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_targetVelocity, Vector3f,
                  native->GetTargetVelocity())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_targetVelocity, Vector3f,
                  native->SetTargetVelocity(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_xDrive, JointDrive, native->GetXDrive())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_xDrive, JointDrive, native->SetXDrive(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_yDrive, JointDrive, native->GetYDrive())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_yDrive, JointDrive, native->SetYDrive(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_zDrive, JointDrive, native->GetZDrive())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_zDrive, JointDrive, native->SetZDrive(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_targetRotation, Quaternionf,
                  native->GetTargetRotation())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_targetRotation, Quaternionf,
                  native->SetTargetRotation(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_targetAngularVelocity, Vector3f,
                  native->GetTargetAngularVelocity())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_targetAngularVelocity, Vector3f,
                  native->SetTargetAngularVelocity(*value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_rotationDriveMode, ScriptingEnum<ManagedEnum::RotationDriveMode>, native->GetRotationDriveMode())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_rotationDriveMode, ScriptingEnum<ManagedEnum::RotationDriveMode>, native->SetRotationDriveMode(value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_angularXDrive, JointDrive,
                  native->GetAngularXDrive())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_angularXDrive, JointDrive,
                  native->SetAngularXDrive(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_angularYZDrive, JointDrive,
                  native->GetAngularYZDrive())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_angularYZDrive, JointDrive,
                  native->SetAngularYZDrive(*value))
ORVIX_BINDING_GET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_get_slerpDrive, JointDrive, native->GetSlerpDrive())
ORVIX_BINDING_SET_REF(ConfigurableJoint, ConfigurableJoint_INTERNAL_set_slerpDrive, JointDrive,
                  native->SetSlerpDrive(*value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_projectionMode, ScriptingEnum<ManagedEnum::JointProjectionMode>, native->GetProjectionMode())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_projectionMode, ScriptingEnum<ManagedEnum::JointProjectionMode>, native->SetProjectionMode(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_projectionDistance, float, native->GetProjectionDistance())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_projectionDistance, float,
                  native->SetProjectionDistance(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_projectionAngle, float, native->GetProjectionAngle())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_projectionAngle, float, native->SetProjectionAngle(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_configuredInWorldSpace, bool,
                  native->GetConfiguredInWorldSpace())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_configuredInWorldSpace, bool,
                  native->SetConfiguredInWorldSpace(value))
ORVIX_BINDING_GET(ConfigurableJoint, ConfigurableJoint_get_swapBodies, bool, native->GetSwapBodies())
ORVIX_BINDING_SET(ConfigurableJoint, ConfigurableJoint_set_swapBodies, bool, native->SetSwapBodies(value))

// --- OrvixEngine.ConstantForce ---------------------------------------------------------------------------

ORVIX_BINDING_GET_REF(ConstantForce, ConstantForce_INTERNAL_get_force, Vector3f, native->GetForce())
ORVIX_BINDING_SET_REF(ConstantForce, ConstantForce_INTERNAL_set_force, Vector3f, native->SetForce(*value))
ORVIX_BINDING_GET_REF(ConstantForce, ConstantForce_INTERNAL_get_relativeForce, Vector3f, native->GetRelativeForce())
ORVIX_BINDING_SET_REF(ConstantForce, ConstantForce_INTERNAL_set_relativeForce, Vector3f,
                  native->SetRelativeForce(*value))
ORVIX_BINDING_GET_REF(ConstantForce, ConstantForce_INTERNAL_get_torque, Vector3f, native->GetTorque())
ORVIX_BINDING_SET_REF(ConstantForce, ConstantForce_INTERNAL_set_torque, Vector3f, native->SetTorque(*value))
ORVIX_BINDING_GET_REF(ConstantForce, ConstantForce_INTERNAL_get_relativeTorque, Vector3f, native->GetRelativeTorque())
ORVIX_BINDING_SET_REF(ConstantForce, ConstantForce_INTERNAL_set_relativeTorque, Vector3f,
                  native->SetRelativeTorque(*value))


namespace
{
// Registers what is bound on the base class. The accessors take a native Joint, and the names
// carry the OrvixEngine.Joint prefix, so the tables of the particular joint classes do not repeat
// them: axis, anchors, break limits and the collision and preprocessing switches appear here and
// nowhere else. A property common to all joints belongs in this table; one that a single joint
// class has belongs in that class's table.
void RegisterJointInternalCalls()
{
    // Each name is the managed class, two colons and the managed method. Methods that pass a
    // record by reference carry the INTERNAL_ prefix, as with the axis and the anchors; numbers,
    // booleans and the connected body go directly and have none. The prefix must agree with the
    // macro used above: an accessor made with a _REF macro is listed with INTERNAL_, the others
    // without. The name and the function are paired by hand, so a getter listed under a setter's
    // name would give the runtime a function of the wrong shape.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Joint::get_connectedBody", &Joint_get_connectedBody),
        BindInternalCall("OrvixEngine.Joint::set_connectedBody", &Joint_set_connectedBody),
        BindInternalCall("OrvixEngine.Joint::INTERNAL_get_axis", &Joint_INTERNAL_get_axis),
        BindInternalCall("OrvixEngine.Joint::INTERNAL_set_axis", &Joint_INTERNAL_set_axis),
        BindInternalCall("OrvixEngine.Joint::INTERNAL_get_anchor", &Joint_INTERNAL_get_anchor),
        BindInternalCall("OrvixEngine.Joint::INTERNAL_set_anchor", &Joint_INTERNAL_set_anchor),
        BindInternalCall("OrvixEngine.Joint::INTERNAL_get_connectedAnchor", &Joint_INTERNAL_get_connectedAnchor),
        BindInternalCall("OrvixEngine.Joint::INTERNAL_set_connectedAnchor", &Joint_INTERNAL_set_connectedAnchor),
        BindInternalCall("OrvixEngine.Joint::get_autoConfigureConnectedAnchor",
                         &Joint_get_autoConfigureConnectedAnchor),
        BindInternalCall("OrvixEngine.Joint::set_autoConfigureConnectedAnchor",
                         &Joint_set_autoConfigureConnectedAnchor),
        BindInternalCall("OrvixEngine.Joint::get_breakForce", &Joint_get_breakForce),
        BindInternalCall("OrvixEngine.Joint::set_breakForce", &Joint_set_breakForce),
        BindInternalCall("OrvixEngine.Joint::get_breakTorque", &Joint_get_breakTorque),
        BindInternalCall("OrvixEngine.Joint::set_breakTorque", &Joint_set_breakTorque),
        BindInternalCall("OrvixEngine.Joint::get_enableCollision", &Joint_get_enableCollision),
        BindInternalCall("OrvixEngine.Joint::set_enableCollision", &Joint_set_enableCollision),
        BindInternalCall("OrvixEngine.Joint::get_enablePreprocessing", &Joint_get_enablePreprocessing),
        BindInternalCall("OrvixEngine.Joint::set_enablePreprocessing", &Joint_set_enablePreprocessing),
    };
    // The count comes from the array itself, 18 entries at present, which are nine properties with
    // a getter and a setter each. The division works only while kEntries is a true array in this
    // scope; if the table were passed in as a pointer, sizeof would measure the pointer and the
    // count would be wrong.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Registers the hinge's own properties. Motor, limits and spring each come in two parts: a record
// with the settings, passed by reference, and a separate boolean that says whether it is used. The
// bindings keep the two independent, so assigning a motor record here does not touch useMotor, and
// clearing useMotor does not go through the record's setter.
void RegisterHingeJointInternalCalls()
{
    // Velocity and angle have a getter and no setter, since they report the hinge's state and are
    // not settings. That is why this table holds 14 entries: six properties with two entries each,
    // and two with one. Adding a setter name for either would also need a new accessor above, as
    // there is none to point to.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.HingeJoint::INTERNAL_get_motor", &HingeJoint_INTERNAL_get_motor),
        BindInternalCall("OrvixEngine.HingeJoint::INTERNAL_set_motor", &HingeJoint_INTERNAL_set_motor),
        BindInternalCall("OrvixEngine.HingeJoint::INTERNAL_get_limits", &HingeJoint_INTERNAL_get_limits),
        BindInternalCall("OrvixEngine.HingeJoint::INTERNAL_set_limits", &HingeJoint_INTERNAL_set_limits),
        BindInternalCall("OrvixEngine.HingeJoint::INTERNAL_get_spring", &HingeJoint_INTERNAL_get_spring),
        BindInternalCall("OrvixEngine.HingeJoint::INTERNAL_set_spring", &HingeJoint_INTERNAL_set_spring),
        BindInternalCall("OrvixEngine.HingeJoint::get_useMotor", &HingeJoint_get_useMotor),
        BindInternalCall("OrvixEngine.HingeJoint::set_useMotor", &HingeJoint_set_useMotor),
        BindInternalCall("OrvixEngine.HingeJoint::get_useLimits", &HingeJoint_get_useLimits),
        BindInternalCall("OrvixEngine.HingeJoint::set_useLimits", &HingeJoint_set_useLimits),
        BindInternalCall("OrvixEngine.HingeJoint::get_useSpring", &HingeJoint_get_useSpring),
        BindInternalCall("OrvixEngine.HingeJoint::set_useSpring", &HingeJoint_set_useSpring),
        BindInternalCall("OrvixEngine.HingeJoint::get_velocity", &HingeJoint_get_velocity),
        BindInternalCall("OrvixEngine.HingeJoint::get_angle", &HingeJoint_get_angle),
    };
    // The array is static, so it stays alive after this function returns, and a second call would
    // pass the same array again.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Registers the spring joint's four numbers. They all travel as plain floats, so there is no
// INTERNAL_ name in this table. The minimum and maximum distance are set one at a time and are not
// compared with each other here, so a script may assign them in either order.
void RegisterSpringJointInternalCalls()
{
    // The name `spring` occurs on two classes with different types. Here it is a float, bound as
    // get_spring and set_spring; on the hinge it is a JointSpring record, bound as
    // INTERNAL_get_spring and INTERNAL_set_spring. Entries for one class cannot be copied to the
    // other by changing only the class name.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.SpringJoint::get_spring", &SpringJoint_get_spring),
        BindInternalCall("OrvixEngine.SpringJoint::set_spring", &SpringJoint_set_spring),
        BindInternalCall("OrvixEngine.SpringJoint::get_damper", &SpringJoint_get_damper),
        BindInternalCall("OrvixEngine.SpringJoint::set_damper", &SpringJoint_set_damper),
        BindInternalCall("OrvixEngine.SpringJoint::get_minDistance", &SpringJoint_get_minDistance),
        BindInternalCall("OrvixEngine.SpringJoint::set_minDistance", &SpringJoint_set_minDistance),
        BindInternalCall("OrvixEngine.SpringJoint::get_maxDistance", &SpringJoint_get_maxDistance),
        BindInternalCall("OrvixEngine.SpringJoint::set_maxDistance", &SpringJoint_set_maxDistance),
    };
    // Eight entries, a getter and a setter for each of the four properties.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Registers the character joint's limits, their springs and its projection settings. The swing
// axis is the only axis bound here; the main axis comes from the base class table. The two swing
// setters listed are the ones that clamp, so every swing limit a script assigns through these
// calls passes through ScriptSwingLimit before it reaches the joint.
void RegisterCharacterJointInternalCalls()
{
    // Two record types with similar names are in play. The entries ending in LimitSpring carry a
    // SoftJointLimitSpring and those ending in Limit carry a SoftJointLimit. One spring serves a
    // pair of limits: twistLimitSpring goes with the low and high twist limits, and
    // swingLimitSpring with swing1 and swing2. That gives seven record properties, and with the
    // three plain projection properties the table has 20 entries. Since the records travel by
    // reference, the managed and native structs must agree in layout, or members would be read
    // from the wrong place.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_swingAxis", &CharacterJoint_INTERNAL_get_swingAxis),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_swingAxis", &CharacterJoint_INTERNAL_set_swingAxis),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_twistLimitSpring",
                         &CharacterJoint_INTERNAL_get_twistLimitSpring),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_twistLimitSpring",
                         &CharacterJoint_INTERNAL_set_twistLimitSpring),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_swingLimitSpring",
                         &CharacterJoint_INTERNAL_get_swingLimitSpring),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_swingLimitSpring",
                         &CharacterJoint_INTERNAL_set_swingLimitSpring),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_lowTwistLimit",
                         &CharacterJoint_INTERNAL_get_lowTwistLimit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_lowTwistLimit",
                         &CharacterJoint_INTERNAL_set_lowTwistLimit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_highTwistLimit",
                         &CharacterJoint_INTERNAL_get_highTwistLimit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_highTwistLimit",
                         &CharacterJoint_INTERNAL_set_highTwistLimit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_swing1Limit",
                         &CharacterJoint_INTERNAL_get_swing1Limit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_swing1Limit",
                         &CharacterJoint_INTERNAL_set_swing1Limit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_get_swing2Limit",
                         &CharacterJoint_INTERNAL_get_swing2Limit),
        BindInternalCall("OrvixEngine.CharacterJoint::INTERNAL_set_swing2Limit",
                         &CharacterJoint_INTERNAL_set_swing2Limit),
        BindInternalCall("OrvixEngine.CharacterJoint::get_enableProjection", &CharacterJoint_get_enableProjection),
        BindInternalCall("OrvixEngine.CharacterJoint::set_enableProjection", &CharacterJoint_set_enableProjection),
        BindInternalCall("OrvixEngine.CharacterJoint::get_projectionDistance", &CharacterJoint_get_projectionDistance),
        BindInternalCall("OrvixEngine.CharacterJoint::set_projectionDistance", &CharacterJoint_set_projectionDistance),
        BindInternalCall("OrvixEngine.CharacterJoint::get_projectionAngle", &CharacterJoint_get_projectionAngle),
        BindInternalCall("OrvixEngine.CharacterJoint::set_projectionAngle", &CharacterJoint_set_projectionAngle),
    };
    // The runtime receives both halves of each property in the same call, so the getter and the
    // setter become available together.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Registers the configurable joint, which has the largest table: 31 properties, each with a getter
// and a setter, so 62 entries. Most describe one degree of freedom or a group of them: a motion
// mode for each of the three linear and three angular axes, limits, limit springs, drives and
// drive targets. The rest concern projection, the frame in which the joint is configured and the
// order of its bodies. Each accessor forwards a single property, and no check across properties is
// made at this level.
void RegisterConfigurableJointInternalCalls()
{
    // The grouping of axes differs from one kind of setting to the next, so names do not carry
    // over. Motion has one entry pair for each angular axis. Limits split X into a low and a high
    // one and give Y and Z one each. Limit springs and drives have one for X and a shared one for
    // YZ. The linear limit and its spring are shared by all three linear axes, while linear drives
    // are separate. The motion, rotation drive and projection modes are enums passed by value, so
    // they have no INTERNAL_ prefix.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis",
                         &ConfigurableJoint_INTERNAL_get_secondaryAxis),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis",
                         &ConfigurableJoint_INTERNAL_set_secondaryAxis),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_xMotion", &ConfigurableJoint_get_xMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_xMotion", &ConfigurableJoint_set_xMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_yMotion", &ConfigurableJoint_get_yMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_yMotion", &ConfigurableJoint_set_yMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_zMotion", &ConfigurableJoint_get_zMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_zMotion", &ConfigurableJoint_set_zMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_angularXMotion", &ConfigurableJoint_get_angularXMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_angularXMotion", &ConfigurableJoint_set_angularXMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_angularYMotion", &ConfigurableJoint_get_angularYMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_angularYMotion", &ConfigurableJoint_set_angularYMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_angularZMotion", &ConfigurableJoint_get_angularZMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_angularZMotion", &ConfigurableJoint_set_angularZMotion),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_linearLimitSpring",
                         &ConfigurableJoint_INTERNAL_get_linearLimitSpring),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_linearLimitSpring",
                         &ConfigurableJoint_INTERNAL_set_linearLimitSpring),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_angularXLimitSpring",
                         &ConfigurableJoint_INTERNAL_get_angularXLimitSpring),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_angularXLimitSpring",
                         &ConfigurableJoint_INTERNAL_set_angularXLimitSpring),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_angularYZLimitSpring",
                         &ConfigurableJoint_INTERNAL_get_angularYZLimitSpring),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_angularYZLimitSpring",
                         &ConfigurableJoint_INTERNAL_set_angularYZLimitSpring),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_linearLimit",
                         &ConfigurableJoint_INTERNAL_get_linearLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_linearLimit",
                         &ConfigurableJoint_INTERNAL_set_linearLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit",
                         &ConfigurableJoint_INTERNAL_get_lowAngularXLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit",
                         &ConfigurableJoint_INTERNAL_set_lowAngularXLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit",
                         &ConfigurableJoint_INTERNAL_get_highAngularXLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit",
                         &ConfigurableJoint_INTERNAL_set_highAngularXLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_angularYLimit",
                         &ConfigurableJoint_INTERNAL_get_angularYLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_angularYLimit",
                         &ConfigurableJoint_INTERNAL_set_angularYLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_angularZLimit",
                         &ConfigurableJoint_INTERNAL_get_angularZLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_angularZLimit",
                         &ConfigurableJoint_INTERNAL_set_angularZLimit),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_targetPosition",
                         &ConfigurableJoint_INTERNAL_get_targetPosition),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_targetPosition",
                         &ConfigurableJoint_INTERNAL_set_targetPosition),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_targetVelocity",
                         &ConfigurableJoint_INTERNAL_get_targetVelocity),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_targetVelocity",
                         &ConfigurableJoint_INTERNAL_set_targetVelocity),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_xDrive", &ConfigurableJoint_INTERNAL_get_xDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_xDrive", &ConfigurableJoint_INTERNAL_set_xDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_yDrive", &ConfigurableJoint_INTERNAL_get_yDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_yDrive", &ConfigurableJoint_INTERNAL_set_yDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_zDrive", &ConfigurableJoint_INTERNAL_get_zDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_zDrive", &ConfigurableJoint_INTERNAL_set_zDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_targetRotation",
                         &ConfigurableJoint_INTERNAL_get_targetRotation),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_targetRotation",
                         &ConfigurableJoint_INTERNAL_set_targetRotation),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity",
                         &ConfigurableJoint_INTERNAL_get_targetAngularVelocity),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity",
                         &ConfigurableJoint_INTERNAL_set_targetAngularVelocity),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_rotationDriveMode",
                         &ConfigurableJoint_get_rotationDriveMode),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_rotationDriveMode",
                         &ConfigurableJoint_set_rotationDriveMode),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_angularXDrive",
                         &ConfigurableJoint_INTERNAL_get_angularXDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_angularXDrive",
                         &ConfigurableJoint_INTERNAL_set_angularXDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive",
                         &ConfigurableJoint_INTERNAL_get_angularYZDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive",
                         &ConfigurableJoint_INTERNAL_set_angularYZDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_get_slerpDrive",
                         &ConfigurableJoint_INTERNAL_get_slerpDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::INTERNAL_set_slerpDrive",
                         &ConfigurableJoint_INTERNAL_set_slerpDrive),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_projectionMode", &ConfigurableJoint_get_projectionMode),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_projectionMode", &ConfigurableJoint_set_projectionMode),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_projectionDistance",
                         &ConfigurableJoint_get_projectionDistance),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_projectionDistance",
                         &ConfigurableJoint_set_projectionDistance),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_projectionAngle", &ConfigurableJoint_get_projectionAngle),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_projectionAngle", &ConfigurableJoint_set_projectionAngle),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_configuredInWorldSpace",
                         &ConfigurableJoint_get_configuredInWorldSpace),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_configuredInWorldSpace",
                         &ConfigurableJoint_set_configuredInWorldSpace),
        BindInternalCall("OrvixEngine.ConfigurableJoint::get_swapBodies", &ConfigurableJoint_get_swapBodies),
        BindInternalCall("OrvixEngine.ConfigurableJoint::set_swapBodies", &ConfigurableJoint_set_swapBodies),
    };
    // With a table this long the computed count matters most: an entry added or removed above
    // changes the number passed here by itself, where a written-out 62 would have to be kept in
    // step by hand.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Registers the constant force component, which is not a joint: its accessors fetch a native
// ConstantForce, and none of the base joint entries apply to it. It is kept here with its own
// table, and it reaches the runtime through the same entry point as the joints.
void RegisterConstantForceInternalCalls()
{
    // All four properties are Vector3f records, so every name has the INTERNAL_ prefix. Force and
    // torque each come in a plain and a relative form, stored as separate values: setting
    // relativeForce leaves force as it was, and the getters return each one on its own without
    // adding them or converting between frames.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_get_force", &ConstantForce_INTERNAL_get_force),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_set_force", &ConstantForce_INTERNAL_set_force),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_get_relativeForce",
                         &ConstantForce_INTERNAL_get_relativeForce),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_set_relativeForce",
                         &ConstantForce_INTERNAL_set_relativeForce),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_get_torque", &ConstantForce_INTERNAL_get_torque),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_set_torque", &ConstantForce_INTERNAL_set_torque),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_get_relativeTorque",
                         &ConstantForce_INTERNAL_get_relativeTorque),
        BindInternalCall("OrvixEngine.ConstantForce::INTERNAL_set_relativeTorque",
                         &ConstantForce_INTERNAL_set_relativeTorque),
    };
    // Eight entries, two for each of the four vectors.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
}

// The one function here that is meant to be called from outside; the six helpers it runs are local
// to this source file. A new component class needs its accessors, a helper with its own table, and
// a call in this list. Without the call the table still compiles, but its names are never handed
// to the runtime, and scripts that use those properties find no native method behind them.
void RegisterInternalCalls_OrvixEngineJoint()
{
    // Each table holds names of one managed class only, so no two calls register the same name and
    // none relies on an earlier one. The base class comes first for the reader's sake.
    RegisterJointInternalCalls();
    RegisterHingeJointInternalCalls();
    RegisterSpringJointInternalCalls();
    // This also puts the clamped swing setters in place; a script has no unclamped swing setter
    // among these bindings.
    RegisterCharacterJointInternalCalls();
    RegisterConfigurableJointInternalCalls();
    // Comes last because it is the only one of the six that does not belong to a joint class.
    RegisterConstantForceInternalCalls();
}
