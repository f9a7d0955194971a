// Internal calls of the 2D physics components: OrvixEngine.Joint2D,
// AnchoredJoint2D and the five 2D joints, ConstantForce2D, Effector2D and the
// effectors. A managed component whose native joint is gone raises the
// null-reference exception; the native setters clamp and update the live
// Box2D joint; the constant force stores what it is given, the effectors clamp. Value types travel by reference, laid out as the native fields.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace
{
static_assert(sizeof(JointMotor2D) == 8, "JointMotor2D is two floats");
static_assert(sizeof(JointAngleLimits2D) == 8, "JointAngleLimits2D is two floats");
static_assert(sizeof(JointTranslationLimits2D) == 8, "JointTranslationLimits2D is two floats");
static_assert(sizeof(JointSuspension2D) == 12, "JointSuspension2D is three floats");

// Plain accessors, one body per field.
template<class T, class V, V (T::*Get)() const>
V GetComponent2DValue(ScriptingObjectPtr self)
{
    T* joint = NativeOrRaise<T>(self);
    return joint != nullptr ? (joint->*Get)() : V();
}

template<class T, class V, void (T::*Set)(V)>
void SetComponent2DValue(ScriptingObjectPtr self, V value)
{
    if (T* joint = NativeOrRaise<T>(self))
        (joint->*Set)(value);
}

template<class T, class V, const V& (T::*Get)() const>
void GetComponent2DStruct(ScriptingObjectPtr self, V* value)
{
    if (T* joint = NativeOrRaise<T>(self))
        *value = (joint->*Get)();
}

template<class T, class V, void (T::*Set)(const V&)>
void SetComponent2DStruct(ScriptingObjectPtr self, const V* value)
{
    if (T* joint = NativeOrRaise<T>(self))
        (joint->*Set)(*value);
}

// Calls that take a time step.
template<class T, float (T::*Read)(float) const>
float Joint2DStepValue(ScriptingObjectPtr self, float timeStep)
{
    T* joint = NativeOrRaise<T>(self);
    return joint != nullptr ? (joint->*Read)(timeStep) : 0.0f;
}

template<class T>
void Joint2DReactionForce(ScriptingObjectPtr self, float timeStep, Vector2f* value)
{
    if (T* joint = NativeOrRaise<T>(self))
        *value = joint->GetReactionForce(timeStep);
}

ScriptingObjectPtr Joint2D_Get_Custom_PropConnectedBody(ScriptingObjectPtr self)
{
    Joint2D* joint = NativeOrRaise<Joint2D>(self);
    Rigidbody2D* body = joint != nullptr ? joint->GetConnectedBody().Dereference() : nullptr;
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

void Joint2D_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Joint2D* joint = NativeOrRaise<Joint2D>(self);
    if (joint == nullptr)
        return;
    Rigidbody2D* body = value != nullptr ? dynamic_cast<Rigidbody2D*>(ScriptingObjectToObject(value)) : nullptr;
    joint->SetConnectedBody(PPtr<Rigidbody2D>(body));
}

template<class T>
int Joint2DLimitState(ScriptingObjectPtr self)
{
    T* joint = NativeOrRaise<T>(self);
    return joint != nullptr ? joint->GetLimitState() : 0;
}
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineJoint2D()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Joint2D::get_connectedBody", &Joint2D_Get_Custom_PropConnectedBody),
        BindInternalCall("OrvixEngine.Joint2D::set_connectedBody", &Joint2D_Set_Custom_PropConnectedBody),
        BindInternalCall("OrvixEngine.Joint2D::get_collideConnected",
                         &GetComponent2DValue<Joint2D, bool, &Joint2D::GetCollideConnected>),
        BindInternalCall("OrvixEngine.Joint2D::set_collideConnected",
                         &SetComponent2DValue<Joint2D, bool, &Joint2D::SetCollideConnected>),

        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_get_anchor",
                         &GetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::GetAnchor>),
        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_set_anchor",
                         &SetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::SetAnchor>),
        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor",
                         &GetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::GetConnectedAnchor>),
        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor",
                         &SetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::SetConnectedAnchor>),

        BindInternalCall("OrvixEngine.DistanceJoint2D::get_distance",
                         &GetComponent2DValue<DistanceJoint2D, float, &DistanceJoint2D::GetDistance>),
        BindInternalCall("OrvixEngine.DistanceJoint2D::set_distance",
                         &SetComponent2DValue<DistanceJoint2D, float, &DistanceJoint2D::SetDistance>),
        BindInternalCall("OrvixEngine.DistanceJoint2D::get_maxDistanceOnly",
                         &GetComponent2DValue<DistanceJoint2D, bool, &DistanceJoint2D::GetMaxDistanceOnly>),
        BindInternalCall("OrvixEngine.DistanceJoint2D::set_maxDistanceOnly",
                         &SetComponent2DValue<DistanceJoint2D, bool, &DistanceJoint2D::SetMaxDistanceOnly>),
        BindInternalCall("OrvixEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                         &Joint2DReactionForce<DistanceJoint2D>),
        BindInternalCall("OrvixEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque",
                         &Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>),

        BindInternalCall("OrvixEngine.SpringJoint2D::get_distance",
                         &GetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::GetDistance>),
        BindInternalCall("OrvixEngine.SpringJoint2D::set_distance",
                         &SetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::SetDistance>),
        BindInternalCall("OrvixEngine.SpringJoint2D::get_dampingRatio",
                         &GetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::GetDampingRatio>),
        BindInternalCall("OrvixEngine.SpringJoint2D::set_dampingRatio",
                         &SetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::SetDampingRatio>),
        BindInternalCall("OrvixEngine.SpringJoint2D::get_frequency",
                         &GetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::GetFrequency>),
        BindInternalCall("OrvixEngine.SpringJoint2D::set_frequency",
                         &SetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::SetFrequency>),
        BindInternalCall("OrvixEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                         &Joint2DReactionForce<SpringJoint2D>),
        BindInternalCall("OrvixEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque",
                         &Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>),

        BindInternalCall("OrvixEngine.HingeJoint2D::get_useMotor",
                         &GetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::GetUseMotor>),
        BindInternalCall("OrvixEngine.HingeJoint2D::set_useMotor",
                         &SetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::SetUseMotor>),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_useLimits",
                         &GetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::GetUseLimits>),
        BindInternalCall("OrvixEngine.HingeJoint2D::set_useLimits",
                         &SetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::SetUseLimits>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_get_motor",
                         &GetComponent2DStruct<HingeJoint2D, JointMotor2D, &HingeJoint2D::GetMotor>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_set_motor",
                         &SetComponent2DStruct<HingeJoint2D, JointMotor2D, &HingeJoint2D::SetMotor>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_get_limits",
                         &GetComponent2DStruct<HingeJoint2D, JointAngleLimits2D, &HingeJoint2D::GetLimits>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_set_limits",
                         &SetComponent2DStruct<HingeJoint2D, JointAngleLimits2D, &HingeJoint2D::SetLimits>),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_limitState", &Joint2DLimitState<HingeJoint2D>),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_referenceAngle",
                         &GetComponent2DValue<HingeJoint2D, float, &HingeJoint2D::GetReferenceAngle>),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_jointAngle",
                         &GetComponent2DValue<HingeJoint2D, float, &HingeJoint2D::GetJointAngle>),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_jointSpeed",
                         &GetComponent2DValue<HingeJoint2D, float, &HingeJoint2D::GetJointSpeed>),
        BindInternalCall("OrvixEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                         &Joint2DReactionForce<HingeJoint2D>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque",
                         &Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque",
                         &Joint2DStepValue<HingeJoint2D, &HingeJoint2D::GetMotorTorque>),

        BindInternalCall("OrvixEngine.SliderJoint2D::get_angle",
                         &GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetAngle>),
        BindInternalCall("OrvixEngine.SliderJoint2D::set_angle",
                         &SetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::SetAngle>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_useMotor",
                         &GetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::GetUseMotor>),
        BindInternalCall("OrvixEngine.SliderJoint2D::set_useMotor",
                         &SetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::SetUseMotor>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_useLimits",
                         &GetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::GetUseLimits>),
        BindInternalCall("OrvixEngine.SliderJoint2D::set_useLimits",
                         &SetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::SetUseLimits>),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_get_motor",
                         &GetComponent2DStruct<SliderJoint2D, JointMotor2D, &SliderJoint2D::GetMotor>),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_set_motor",
                         &SetComponent2DStruct<SliderJoint2D, JointMotor2D, &SliderJoint2D::SetMotor>),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_get_limits",
                         &GetComponent2DStruct<SliderJoint2D, JointTranslationLimits2D, &SliderJoint2D::GetLimits>),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_set_limits",
                         &SetComponent2DStruct<SliderJoint2D, JointTranslationLimits2D, &SliderJoint2D::SetLimits>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_limitState", &Joint2DLimitState<SliderJoint2D>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_referenceAngle",
                         &GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetReferenceAngle>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_jointTranslation",
                         &GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetJointTranslation>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_jointSpeed",
                         &GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetJointSpeed>),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce",
                         &Joint2DStepValue<SliderJoint2D, &SliderJoint2D::GetMotorForce>),

        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_get_suspension",
                         &GetComponent2DStruct<WheelJoint2D, JointSuspension2D, &WheelJoint2D::GetSuspension>),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_set_suspension",
                         &SetComponent2DStruct<WheelJoint2D, JointSuspension2D, &WheelJoint2D::SetSuspension>),
        BindInternalCall("OrvixEngine.WheelJoint2D::get_useMotor",
                         &GetComponent2DValue<WheelJoint2D, bool, &WheelJoint2D::GetUseMotor>),
        BindInternalCall("OrvixEngine.WheelJoint2D::set_useMotor",
                         &SetComponent2DValue<WheelJoint2D, bool, &WheelJoint2D::SetUseMotor>),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_get_motor",
                         &GetComponent2DStruct<WheelJoint2D, JointMotor2D, &WheelJoint2D::GetMotor>),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_set_motor",
                         &SetComponent2DStruct<WheelJoint2D, JointMotor2D, &WheelJoint2D::SetMotor>),
        BindInternalCall("OrvixEngine.WheelJoint2D::get_jointTranslation",
                         &GetComponent2DValue<WheelJoint2D, float, &WheelJoint2D::GetJointTranslation>),
        BindInternalCall("OrvixEngine.WheelJoint2D::get_jointSpeed",
                         &GetComponent2DValue<WheelJoint2D, float, &WheelJoint2D::GetJointSpeed>),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque",
                         &Joint2DStepValue<WheelJoint2D, &WheelJoint2D::GetMotorTorque>),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

void RegisterInternalCalls_OrvixEngineConstantForce2D()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_get_force",
                         &GetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::GetForce>),
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_set_force",
                         &SetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::SetForce>),
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_get_relativeForce",
                         &GetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::GetRelativeForce>),
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_set_relativeForce",
                         &SetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::SetRelativeForce>),
        BindInternalCall("OrvixEngine.ConstantForce2D::get_torque",
                         &GetComponent2DValue<ConstantForce2D, float, &ConstantForce2D::GetTorque>),
        BindInternalCall("OrvixEngine.ConstantForce2D::set_torque",
                         &SetComponent2DValue<ConstantForce2D, float, &ConstantForce2D::SetTorque>),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

void RegisterInternalCalls_OrvixEngineEffector2D()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Effector2D::get_colliderMask",
                         &GetComponent2DValue<Effector2D, int, &Effector2D::GetColliderMask>),
        BindInternalCall("OrvixEngine.Effector2D::set_colliderMask",
                         &SetComponent2DValue<Effector2D, int, &Effector2D::SetColliderMask>),
        BindInternalCall("OrvixEngine.Effector2D::get_requiresCollider",
                         &GetComponent2DValue<Effector2D, bool, &Effector2D::GetRequiresCollider>),
        BindInternalCall("OrvixEngine.Effector2D::get_designedForTrigger",
                         &GetComponent2DValue<Effector2D, bool, &Effector2D::GetDesignedForTrigger>),
        BindInternalCall("OrvixEngine.Effector2D::get_designedForNonTrigger",
                         &GetComponent2DValue<Effector2D, bool, &Effector2D::GetDesignedForNonTrigger>),

        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceDirection",
                         &GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetForceDirection>),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceDirection",
                         &SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetForceDirection>),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceMagnitude",
                         &GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetForceMagnitude>),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceMagnitude",
                         &SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetForceMagnitude>),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceVariation",
                         &GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetForceVariation>),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceVariation",
                         &SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetForceVariation>),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_drag",
                         &GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetDrag>),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_drag",
                         &SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetDrag>),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_angularDrag",
                         &GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetAngularDrag>),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_angularDrag",
                         &SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetAngularDrag>),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceTarget",
                         &GetComponent2DValue<AreaEffector2D, int, &AreaEffector2D::GetForceTarget>),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceTarget",
                         &SetComponent2DValue<AreaEffector2D, int, &AreaEffector2D::SetForceTarget>),

        BindInternalCall("OrvixEngine.PointEffector2D::get_forceMagnitude",
                         &GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetForceMagnitude>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceMagnitude",
                         &SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetForceMagnitude>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceVariation",
                         &GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetForceVariation>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceVariation",
                         &SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetForceVariation>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_distanceScale",
                         &GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetDistanceScale>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_distanceScale",
                         &SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetDistanceScale>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_drag",
                         &GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetDrag>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_drag",
                         &SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetDrag>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_angularDrag",
                         &GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetAngularDrag>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_angularDrag",
                         &SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetAngularDrag>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceSource",
                         &GetComponent2DValue<PointEffector2D, int, &PointEffector2D::GetForceSource>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceSource",
                         &SetComponent2DValue<PointEffector2D, int, &PointEffector2D::SetForceSource>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceTarget",
                         &GetComponent2DValue<PointEffector2D, int, &PointEffector2D::GetForceTarget>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceTarget",
                         &SetComponent2DValue<PointEffector2D, int, &PointEffector2D::SetForceTarget>),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceMode",
                         &GetComponent2DValue<PointEffector2D, int, &PointEffector2D::GetForceMode>),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceMode",
                         &SetComponent2DValue<PointEffector2D, int, &PointEffector2D::SetForceMode>),

        BindInternalCall("OrvixEngine.PlatformEffector2D::get_oneWay",
                         &GetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::GetOneWay>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_oneWay",
                         &SetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::SetOneWay>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::get_sideFriction",
                         &GetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::GetSideFriction>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_sideFriction",
                         &SetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::SetSideFriction>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::get_sideBounce",
                         &GetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::GetSideBounce>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_sideBounce",
                         &SetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::SetSideBounce>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::get_sideAngleVariance",
                         &GetComponent2DValue<PlatformEffector2D, float, &PlatformEffector2D::GetSideAngleVariance>),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_sideAngleVariance",
                         &SetComponent2DValue<PlatformEffector2D, float, &PlatformEffector2D::SetSideAngleVariance>),

        BindInternalCall("OrvixEngine.SurfaceEffector2D::get_speed",
                         &GetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::GetSpeed>),
        BindInternalCall("OrvixEngine.SurfaceEffector2D::set_speed",
                         &SetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::SetSpeed>),
        BindInternalCall("OrvixEngine.SurfaceEffector2D::get_speedVariation",
                         &GetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::GetSpeedVariation>),
        BindInternalCall("OrvixEngine.SurfaceEffector2D::set_speedVariation",
                         &SetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::SetSpeedVariation>),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
