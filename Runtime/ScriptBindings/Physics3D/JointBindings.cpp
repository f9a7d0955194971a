// Internal calls of OrvixEngine.Joint and its five classes, and of
// OrvixEngine.ConstantForce. Every body first
// fetches the native joint and raises the null-reference exception when it
// is gone; getters then return the stored value, setters call the native
// setter with the value unchanged. Value records travel by reference.

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics3D/CharacterJoint.h"
#include "Runtime/Physics3D/ConfigurableJoint.h"
#include "Runtime/Physics3D/ConstantForce.h"
#include "Runtime/Physics3D/HingeJoint.h"
#include "Runtime/Physics3D/Rigidbody.h"
#include "Runtime/Physics3D/SimpleJoints.h"

namespace
{
template<class T>
T* JointOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<T*>(ScriptingObjectToObjectOrRaise(self));
}
}

// A property whose value type travels by pointer (INTERNAL_get_ / INTERNAL_set_).
#define JOINT_REF_PROPERTY(Class, Type, name, Getter, Setter)                          \
    void Class##_INTERNAL_get_##name(ScriptingObjectPtr self, Type* value)            \
    {                                                                                   \
        if (Class* joint = JointOrRaise<Class>(self))                                   \
            *value = joint->Getter();                                                   \
    }                                                                                   \
    void Class##_INTERNAL_set_##name(ScriptingObjectPtr self, const Type* value)      \
    {                                                                                   \
        if (Class* joint = JointOrRaise<Class>(self))                                   \
            joint->Setter(*value);                                                      \
    }

#define JOINT_READ_PROPERTY(Class, Type, name, Getter)                                  \
    Type Class##_get_##name(ScriptingObjectPtr self)                                    \
    {                                                                                   \
        Class* joint = JointOrRaise<Class>(self);                                       \
        return joint != nullptr ? joint->Getter() : Type();                             \
    }

// A property of a plain value (get_ / set_).
#define JOINT_VALUE_PROPERTY(Class, Type, name, Getter, Setter)                        \
    JOINT_READ_PROPERTY(Class, Type, name, Getter)                                      \
    void Class##_set_##name(ScriptingObjectPtr self, Type value)                        \
    {                                                                                   \
        if (Class* joint = JointOrRaise<Class>(self))                                   \
            joint->Setter(value);                                                       \
    }

ScriptingObjectPtr Joint_get_connectedBody(ScriptingObjectPtr self)
{
    Joint* joint = JointOrRaise<Joint>(self);
    Rigidbody* body = joint != nullptr ? static_cast<Rigidbody*>(joint->GetConnectedBody()) : nullptr;
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

void Joint_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    if (Joint* joint = JointOrRaise<Joint>(self))
        joint->SetConnectedBody(PPtr<Rigidbody>(body != nullptr ? ScriptingObjectToInstanceID(body) : 0));
}

// --- OrvixEngine.Joint -------------------------------------------------------------------------------------

JOINT_REF_PROPERTY(Joint, Vector3f, axis, GetAxis, SetAxis)
JOINT_REF_PROPERTY(Joint, Vector3f, anchor, GetAnchor, SetAnchor)
JOINT_REF_PROPERTY(Joint, Vector3f, connectedAnchor, GetConnectedAnchor, SetConnectedAnchor)
JOINT_VALUE_PROPERTY(Joint, bool, autoConfigureConnectedAnchor, GetAutoConfigureConnectedAnchor, SetAutoConfigureConnectedAnchor)
JOINT_VALUE_PROPERTY(Joint, float, breakForce, GetBreakForce, SetBreakForce)
JOINT_VALUE_PROPERTY(Joint, float, breakTorque, GetBreakTorque, SetBreakTorque)
JOINT_VALUE_PROPERTY(Joint, bool, enableCollision, GetEnableCollision, SetEnableCollision)
JOINT_VALUE_PROPERTY(Joint, bool, enablePreprocessing, GetEnablePreprocessing, SetEnablePreprocessing)

// --- OrvixEngine.HingeJoint --------------------------------------------------------------------------------

JOINT_REF_PROPERTY(HingeJoint, JointMotor, motor, GetMotor, SetMotor)
JOINT_REF_PROPERTY(HingeJoint, JointLimits, limits, GetLimits, SetLimits)
JOINT_REF_PROPERTY(HingeJoint, JointSpring, spring, GetSpring, SetSpring)
JOINT_VALUE_PROPERTY(HingeJoint, bool, useMotor, GetUseMotor, SetUseMotor)
JOINT_VALUE_PROPERTY(HingeJoint, bool, useLimits, GetUseLimits, SetUseLimits)
JOINT_VALUE_PROPERTY(HingeJoint, bool, useSpring, GetUseSpring, SetUseSpring)
JOINT_READ_PROPERTY(HingeJoint, float, velocity, GetVelocity)
JOINT_READ_PROPERTY(HingeJoint, float, angle, GetAngle)

// --- OrvixEngine.SpringJoint -------------------------------------------------------------------------------

JOINT_VALUE_PROPERTY(SpringJoint, float, spring, GetSpring, SetSpring)
JOINT_VALUE_PROPERTY(SpringJoint, float, damper, GetDamper, SetDamper)
JOINT_VALUE_PROPERTY(SpringJoint, float, minDistance, GetMinDistance, SetMinDistance)
JOINT_VALUE_PROPERTY(SpringJoint, float, maxDistance, GetMaxDistance, SetMaxDistance)

// --- OrvixEngine.CharacterJoint ----------------------------------------------------------------------------

JOINT_REF_PROPERTY(CharacterJoint, Vector3f, swingAxis, GetSwingAxis, SetSwingAxis)
JOINT_REF_PROPERTY(CharacterJoint, SoftJointLimitSpring, twistLimitSpring, GetTwistLimitSpring, SetTwistLimitSpring)
JOINT_REF_PROPERTY(CharacterJoint, SoftJointLimitSpring, swingLimitSpring, GetSwingLimitSpring, SetSwingLimitSpring)
JOINT_REF_PROPERTY(CharacterJoint, SoftJointLimit, lowTwistLimit, GetLowTwistLimit, SetLowTwistLimit)
JOINT_REF_PROPERTY(CharacterJoint, SoftJointLimit, highTwistLimit, GetHighTwistLimit, SetHighTwistLimit)
JOINT_REF_PROPERTY(CharacterJoint, SoftJointLimit, swing1Limit, GetSwing1Limit, SetSwing1Limit)
JOINT_REF_PROPERTY(CharacterJoint, SoftJointLimit, swing2Limit, GetSwing2Limit, SetSwing2Limit)
JOINT_VALUE_PROPERTY(CharacterJoint, bool, enableProjection, GetEnableProjection, SetEnableProjection)
JOINT_VALUE_PROPERTY(CharacterJoint, float, projectionDistance, GetProjectionDistance, SetProjectionDistance)
JOINT_VALUE_PROPERTY(CharacterJoint, float, projectionAngle, GetProjectionAngle, SetProjectionAngle)

// --- OrvixEngine.ConfigurableJoint -------------------------------------------------------------------------

JOINT_REF_PROPERTY(ConfigurableJoint, Vector3f, secondaryAxis, GetSecondaryAxis, SetSecondaryAxis)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, xMotion, GetXMotion, SetXMotion)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, yMotion, GetYMotion, SetYMotion)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, zMotion, GetZMotion, SetZMotion)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, angularXMotion, GetAngularXMotion, SetAngularXMotion)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, angularYMotion, GetAngularYMotion, SetAngularYMotion)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, angularZMotion, GetAngularZMotion, SetAngularZMotion)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimitSpring, linearLimitSpring, GetLinearLimitSpring, SetLinearLimitSpring)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimitSpring, angularXLimitSpring, GetAngularXLimitSpring, SetAngularXLimitSpring)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimitSpring, angularYZLimitSpring, GetAngularYZLimitSpring, SetAngularYZLimitSpring)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimit, linearLimit, GetLinearLimit, SetLinearLimit)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimit, lowAngularXLimit, GetLowAngularXLimit, SetLowAngularXLimit)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimit, highAngularXLimit, GetHighAngularXLimit, SetHighAngularXLimit)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimit, angularYLimit, GetAngularYLimit, SetAngularYLimit)
JOINT_REF_PROPERTY(ConfigurableJoint, SoftJointLimit, angularZLimit, GetAngularZLimit, SetAngularZLimit)
JOINT_REF_PROPERTY(ConfigurableJoint, Vector3f, targetPosition, GetTargetPosition, SetTargetPosition)
JOINT_REF_PROPERTY(ConfigurableJoint, Vector3f, targetVelocity, GetTargetVelocity, SetTargetVelocity)
JOINT_REF_PROPERTY(ConfigurableJoint, JointDrive, xDrive, GetXDrive, SetXDrive)
JOINT_REF_PROPERTY(ConfigurableJoint, JointDrive, yDrive, GetYDrive, SetYDrive)
JOINT_REF_PROPERTY(ConfigurableJoint, JointDrive, zDrive, GetZDrive, SetZDrive)
JOINT_REF_PROPERTY(ConfigurableJoint, Quaternionf, targetRotation, GetTargetRotation, SetTargetRotation)
JOINT_REF_PROPERTY(ConfigurableJoint, Vector3f, targetAngularVelocity, GetTargetAngularVelocity, SetTargetAngularVelocity)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, rotationDriveMode, GetRotationDriveMode, SetRotationDriveMode)
JOINT_REF_PROPERTY(ConfigurableJoint, JointDrive, angularXDrive, GetAngularXDrive, SetAngularXDrive)
JOINT_REF_PROPERTY(ConfigurableJoint, JointDrive, angularYZDrive, GetAngularYZDrive, SetAngularYZDrive)
JOINT_REF_PROPERTY(ConfigurableJoint, JointDrive, slerpDrive, GetSlerpDrive, SetSlerpDrive)
JOINT_VALUE_PROPERTY(ConfigurableJoint, int, projectionMode, GetProjectionMode, SetProjectionMode)
JOINT_VALUE_PROPERTY(ConfigurableJoint, float, projectionDistance, GetProjectionDistance, SetProjectionDistance)
JOINT_VALUE_PROPERTY(ConfigurableJoint, float, projectionAngle, GetProjectionAngle, SetProjectionAngle)
JOINT_VALUE_PROPERTY(ConfigurableJoint, bool, configuredInWorldSpace, GetConfiguredInWorldSpace, SetConfiguredInWorldSpace)
JOINT_VALUE_PROPERTY(ConfigurableJoint, bool, swapBodies, GetSwapBodies, SetSwapBodies)

// --- OrvixEngine.ConstantForce ---------------------------------------------------------------------------

JOINT_REF_PROPERTY(ConstantForce, Vector3f, force, GetForce, SetForce)
JOINT_REF_PROPERTY(ConstantForce, Vector3f, relativeForce, GetRelativeForce, SetRelativeForce)
JOINT_REF_PROPERTY(ConstantForce, Vector3f, torque, GetTorque, SetTorque)
JOINT_REF_PROPERTY(ConstantForce, Vector3f, relativeTorque, GetRelativeTorque, SetRelativeTorque)

#undef JOINT_VALUE_PROPERTY
#undef JOINT_READ_PROPERTY
#undef JOINT_REF_PROPERTY

void RegisterInternalCalls_OrvixEngineJoint()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Joint::get_connectedBody", reinterpret_cast<const void*>(&Joint_get_connectedBody)},
        {"OrvixEngine.Joint::set_connectedBody", reinterpret_cast<const void*>(&Joint_set_connectedBody)},
        {"OrvixEngine.Joint::INTERNAL_get_axis", reinterpret_cast<const void*>(&Joint_INTERNAL_get_axis)},
        {"OrvixEngine.Joint::INTERNAL_set_axis", reinterpret_cast<const void*>(&Joint_INTERNAL_set_axis)},
        {"OrvixEngine.Joint::INTERNAL_get_anchor", reinterpret_cast<const void*>(&Joint_INTERNAL_get_anchor)},
        {"OrvixEngine.Joint::INTERNAL_set_anchor", reinterpret_cast<const void*>(&Joint_INTERNAL_set_anchor)},
        {"OrvixEngine.Joint::INTERNAL_get_connectedAnchor", reinterpret_cast<const void*>(&Joint_INTERNAL_get_connectedAnchor)},
        {"OrvixEngine.Joint::INTERNAL_set_connectedAnchor", reinterpret_cast<const void*>(&Joint_INTERNAL_set_connectedAnchor)},
        {"OrvixEngine.Joint::get_autoConfigureConnectedAnchor", reinterpret_cast<const void*>(&Joint_get_autoConfigureConnectedAnchor)},
        {"OrvixEngine.Joint::set_autoConfigureConnectedAnchor", reinterpret_cast<const void*>(&Joint_set_autoConfigureConnectedAnchor)},
        {"OrvixEngine.Joint::get_breakForce", reinterpret_cast<const void*>(&Joint_get_breakForce)},
        {"OrvixEngine.Joint::set_breakForce", reinterpret_cast<const void*>(&Joint_set_breakForce)},
        {"OrvixEngine.Joint::get_breakTorque", reinterpret_cast<const void*>(&Joint_get_breakTorque)},
        {"OrvixEngine.Joint::set_breakTorque", reinterpret_cast<const void*>(&Joint_set_breakTorque)},
        {"OrvixEngine.Joint::get_enableCollision", reinterpret_cast<const void*>(&Joint_get_enableCollision)},
        {"OrvixEngine.Joint::set_enableCollision", reinterpret_cast<const void*>(&Joint_set_enableCollision)},
        {"OrvixEngine.Joint::get_enablePreprocessing", reinterpret_cast<const void*>(&Joint_get_enablePreprocessing)},
        {"OrvixEngine.Joint::set_enablePreprocessing", reinterpret_cast<const void*>(&Joint_set_enablePreprocessing)},
        {"OrvixEngine.HingeJoint::INTERNAL_get_motor", reinterpret_cast<const void*>(&HingeJoint_INTERNAL_get_motor)},
        {"OrvixEngine.HingeJoint::INTERNAL_set_motor", reinterpret_cast<const void*>(&HingeJoint_INTERNAL_set_motor)},
        {"OrvixEngine.HingeJoint::INTERNAL_get_limits", reinterpret_cast<const void*>(&HingeJoint_INTERNAL_get_limits)},
        {"OrvixEngine.HingeJoint::INTERNAL_set_limits", reinterpret_cast<const void*>(&HingeJoint_INTERNAL_set_limits)},
        {"OrvixEngine.HingeJoint::INTERNAL_get_spring", reinterpret_cast<const void*>(&HingeJoint_INTERNAL_get_spring)},
        {"OrvixEngine.HingeJoint::INTERNAL_set_spring", reinterpret_cast<const void*>(&HingeJoint_INTERNAL_set_spring)},
        {"OrvixEngine.HingeJoint::get_useMotor", reinterpret_cast<const void*>(&HingeJoint_get_useMotor)},
        {"OrvixEngine.HingeJoint::set_useMotor", reinterpret_cast<const void*>(&HingeJoint_set_useMotor)},
        {"OrvixEngine.HingeJoint::get_useLimits", reinterpret_cast<const void*>(&HingeJoint_get_useLimits)},
        {"OrvixEngine.HingeJoint::set_useLimits", reinterpret_cast<const void*>(&HingeJoint_set_useLimits)},
        {"OrvixEngine.HingeJoint::get_useSpring", reinterpret_cast<const void*>(&HingeJoint_get_useSpring)},
        {"OrvixEngine.HingeJoint::set_useSpring", reinterpret_cast<const void*>(&HingeJoint_set_useSpring)},
        {"OrvixEngine.HingeJoint::get_velocity", reinterpret_cast<const void*>(&HingeJoint_get_velocity)},
        {"OrvixEngine.HingeJoint::get_angle", reinterpret_cast<const void*>(&HingeJoint_get_angle)},
        {"OrvixEngine.SpringJoint::get_spring", reinterpret_cast<const void*>(&SpringJoint_get_spring)},
        {"OrvixEngine.SpringJoint::set_spring", reinterpret_cast<const void*>(&SpringJoint_set_spring)},
        {"OrvixEngine.SpringJoint::get_damper", reinterpret_cast<const void*>(&SpringJoint_get_damper)},
        {"OrvixEngine.SpringJoint::set_damper", reinterpret_cast<const void*>(&SpringJoint_set_damper)},
        {"OrvixEngine.SpringJoint::get_minDistance", reinterpret_cast<const void*>(&SpringJoint_get_minDistance)},
        {"OrvixEngine.SpringJoint::set_minDistance", reinterpret_cast<const void*>(&SpringJoint_set_minDistance)},
        {"OrvixEngine.SpringJoint::get_maxDistance", reinterpret_cast<const void*>(&SpringJoint_get_maxDistance)},
        {"OrvixEngine.SpringJoint::set_maxDistance", reinterpret_cast<const void*>(&SpringJoint_set_maxDistance)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_swingAxis", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_swingAxis)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_swingAxis", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_swingAxis)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_twistLimitSpring", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_twistLimitSpring)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_twistLimitSpring", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_twistLimitSpring)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_swingLimitSpring", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_swingLimitSpring)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_swingLimitSpring", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_swingLimitSpring)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_lowTwistLimit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_lowTwistLimit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_lowTwistLimit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_lowTwistLimit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_highTwistLimit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_highTwistLimit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_highTwistLimit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_highTwistLimit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_swing1Limit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_swing1Limit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_swing1Limit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_swing1Limit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_get_swing2Limit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_get_swing2Limit)},
        {"OrvixEngine.CharacterJoint::INTERNAL_set_swing2Limit", reinterpret_cast<const void*>(&CharacterJoint_INTERNAL_set_swing2Limit)},
        {"OrvixEngine.CharacterJoint::get_enableProjection", reinterpret_cast<const void*>(&CharacterJoint_get_enableProjection)},
        {"OrvixEngine.CharacterJoint::set_enableProjection", reinterpret_cast<const void*>(&CharacterJoint_set_enableProjection)},
        {"OrvixEngine.CharacterJoint::get_projectionDistance", reinterpret_cast<const void*>(&CharacterJoint_get_projectionDistance)},
        {"OrvixEngine.CharacterJoint::set_projectionDistance", reinterpret_cast<const void*>(&CharacterJoint_set_projectionDistance)},
        {"OrvixEngine.CharacterJoint::get_projectionAngle", reinterpret_cast<const void*>(&CharacterJoint_get_projectionAngle)},
        {"OrvixEngine.CharacterJoint::set_projectionAngle", reinterpret_cast<const void*>(&CharacterJoint_set_projectionAngle)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_secondaryAxis)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_secondaryAxis)},
        {"OrvixEngine.ConfigurableJoint::get_xMotion", reinterpret_cast<const void*>(&ConfigurableJoint_get_xMotion)},
        {"OrvixEngine.ConfigurableJoint::set_xMotion", reinterpret_cast<const void*>(&ConfigurableJoint_set_xMotion)},
        {"OrvixEngine.ConfigurableJoint::get_yMotion", reinterpret_cast<const void*>(&ConfigurableJoint_get_yMotion)},
        {"OrvixEngine.ConfigurableJoint::set_yMotion", reinterpret_cast<const void*>(&ConfigurableJoint_set_yMotion)},
        {"OrvixEngine.ConfigurableJoint::get_zMotion", reinterpret_cast<const void*>(&ConfigurableJoint_get_zMotion)},
        {"OrvixEngine.ConfigurableJoint::set_zMotion", reinterpret_cast<const void*>(&ConfigurableJoint_set_zMotion)},
        {"OrvixEngine.ConfigurableJoint::get_angularXMotion", reinterpret_cast<const void*>(&ConfigurableJoint_get_angularXMotion)},
        {"OrvixEngine.ConfigurableJoint::set_angularXMotion", reinterpret_cast<const void*>(&ConfigurableJoint_set_angularXMotion)},
        {"OrvixEngine.ConfigurableJoint::get_angularYMotion", reinterpret_cast<const void*>(&ConfigurableJoint_get_angularYMotion)},
        {"OrvixEngine.ConfigurableJoint::set_angularYMotion", reinterpret_cast<const void*>(&ConfigurableJoint_set_angularYMotion)},
        {"OrvixEngine.ConfigurableJoint::get_angularZMotion", reinterpret_cast<const void*>(&ConfigurableJoint_get_angularZMotion)},
        {"OrvixEngine.ConfigurableJoint::set_angularZMotion", reinterpret_cast<const void*>(&ConfigurableJoint_set_angularZMotion)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_linearLimitSpring", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_linearLimitSpring)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_linearLimitSpring", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_linearLimitSpring)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_angularXLimitSpring", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_angularXLimitSpring)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_angularXLimitSpring", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_angularXLimitSpring)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_angularYZLimitSpring", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_angularYZLimitSpring)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_angularYZLimitSpring", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_angularYZLimitSpring)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_linearLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_linearLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_linearLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_linearLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_lowAngularXLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_lowAngularXLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_highAngularXLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_highAngularXLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_angularYLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_angularYLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_angularYLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_angularYLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_angularZLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_angularZLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_angularZLimit", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_angularZLimit)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_targetPosition", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_targetPosition)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_targetPosition", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_targetPosition)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_targetVelocity", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_targetVelocity)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_targetVelocity", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_targetVelocity)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_xDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_xDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_xDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_xDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_yDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_yDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_yDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_yDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_zDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_zDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_zDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_zDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_targetRotation", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_targetRotation)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_targetRotation", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_targetRotation)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_targetAngularVelocity)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_targetAngularVelocity)},
        {"OrvixEngine.ConfigurableJoint::get_rotationDriveMode", reinterpret_cast<const void*>(&ConfigurableJoint_get_rotationDriveMode)},
        {"OrvixEngine.ConfigurableJoint::set_rotationDriveMode", reinterpret_cast<const void*>(&ConfigurableJoint_set_rotationDriveMode)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_angularXDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_angularXDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_angularXDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_angularXDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_angularYZDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_angularYZDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_get_slerpDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_get_slerpDrive)},
        {"OrvixEngine.ConfigurableJoint::INTERNAL_set_slerpDrive", reinterpret_cast<const void*>(&ConfigurableJoint_INTERNAL_set_slerpDrive)},
        {"OrvixEngine.ConfigurableJoint::get_projectionMode", reinterpret_cast<const void*>(&ConfigurableJoint_get_projectionMode)},
        {"OrvixEngine.ConfigurableJoint::set_projectionMode", reinterpret_cast<const void*>(&ConfigurableJoint_set_projectionMode)},
        {"OrvixEngine.ConfigurableJoint::get_projectionDistance", reinterpret_cast<const void*>(&ConfigurableJoint_get_projectionDistance)},
        {"OrvixEngine.ConfigurableJoint::set_projectionDistance", reinterpret_cast<const void*>(&ConfigurableJoint_set_projectionDistance)},
        {"OrvixEngine.ConfigurableJoint::get_projectionAngle", reinterpret_cast<const void*>(&ConfigurableJoint_get_projectionAngle)},
        {"OrvixEngine.ConfigurableJoint::set_projectionAngle", reinterpret_cast<const void*>(&ConfigurableJoint_set_projectionAngle)},
        {"OrvixEngine.ConfigurableJoint::get_configuredInWorldSpace", reinterpret_cast<const void*>(&ConfigurableJoint_get_configuredInWorldSpace)},
        {"OrvixEngine.ConfigurableJoint::set_configuredInWorldSpace", reinterpret_cast<const void*>(&ConfigurableJoint_set_configuredInWorldSpace)},
        {"OrvixEngine.ConfigurableJoint::get_swapBodies", reinterpret_cast<const void*>(&ConfigurableJoint_get_swapBodies)},
        {"OrvixEngine.ConfigurableJoint::set_swapBodies", reinterpret_cast<const void*>(&ConfigurableJoint_set_swapBodies)},
        {"OrvixEngine.ConstantForce::INTERNAL_get_force", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_get_force)},
        {"OrvixEngine.ConstantForce::INTERNAL_set_force", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_set_force)},
        {"OrvixEngine.ConstantForce::INTERNAL_get_relativeForce", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_get_relativeForce)},
        {"OrvixEngine.ConstantForce::INTERNAL_set_relativeForce", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_set_relativeForce)},
        {"OrvixEngine.ConstantForce::INTERNAL_get_torque", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_get_torque)},
        {"OrvixEngine.ConstantForce::INTERNAL_set_torque", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_set_torque)},
        {"OrvixEngine.ConstantForce::INTERNAL_get_relativeTorque", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_get_relativeTorque)},
        {"OrvixEngine.ConstantForce::INTERNAL_set_relativeTorque", reinterpret_cast<const void*>(&ConstantForce_INTERNAL_set_relativeTorque)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
