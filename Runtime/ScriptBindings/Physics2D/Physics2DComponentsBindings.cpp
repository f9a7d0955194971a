// Internal calls of the 2D physics components: OrvixEngine.Joint2D,
// AnchoredJoint2D and the five 2D joints, ConstantForce2D, Effector2D and the
// effectors. A managed component whose native joint is gone raises the
// null-reference exception; the native setters clamp and update the live
// Box2D joint; the constant force stores what it is given, the effectors clamp. Value types travel by reference, laid out as the native fields.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/InternalCalls.h"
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

template<class T>
T* Component2DOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<T*>(ScriptingObjectToObjectOrRaise(self));
}

// Plain accessors, one body per field.
template<class T, class V, V (T::*Get)() const>
V GetComponent2DValue(ScriptingObjectPtr self)
{
    T* joint = Component2DOrRaise<T>(self);
    return joint != nullptr ? (joint->*Get)() : V();
}

template<class T, class V, void (T::*Set)(V)>
void SetComponent2DValue(ScriptingObjectPtr self, V value)
{
    if (T* joint = Component2DOrRaise<T>(self))
        (joint->*Set)(value);
}

template<class T, class V, const V& (T::*Get)() const>
void GetComponent2DStruct(ScriptingObjectPtr self, V* value)
{
    if (T* joint = Component2DOrRaise<T>(self))
        *value = (joint->*Get)();
}

template<class T, class V, void (T::*Set)(const V&)>
void SetComponent2DStruct(ScriptingObjectPtr self, const V* value)
{
    if (T* joint = Component2DOrRaise<T>(self))
        (joint->*Set)(*value);
}

// Calls that take a time step.
template<class T, float (T::*Read)(float) const>
float Joint2DStepValue(ScriptingObjectPtr self, float timeStep)
{
    T* joint = Component2DOrRaise<T>(self);
    return joint != nullptr ? (joint->*Read)(timeStep) : 0.0f;
}

template<class T>
void Joint2DReactionForce(ScriptingObjectPtr self, float timeStep, Vector2f* value)
{
    if (T* joint = Component2DOrRaise<T>(self))
        *value = joint->GetReactionForce(timeStep);
}

ScriptingObjectPtr Joint2D_Get_Custom_PropConnectedBody(ScriptingObjectPtr self)
{
    Joint2D* joint = Component2DOrRaise<Joint2D>(self);
    Rigidbody2D* body = joint != nullptr ? joint->GetConnectedBody().Dereference() : nullptr;
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

void Joint2D_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Joint2D* joint = Component2DOrRaise<Joint2D>(self);
    if (joint == nullptr)
        return;
    Rigidbody2D* body = value != nullptr ? dynamic_cast<Rigidbody2D*>(ScriptingObjectToObject(value)) : nullptr;
    joint->SetConnectedBody(PPtr<Rigidbody2D>(body));
}

template<class T>
int Joint2DLimitState(ScriptingObjectPtr self)
{
    T* joint = Component2DOrRaise<T>(self);
    return joint != nullptr ? joint->GetLimitState() : 0;
}

template<class F>
const void* Component2DBody(F function)
{
    return reinterpret_cast<const void*>(function);
}
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineJoint2D()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Joint2D::get_connectedBody", Component2DBody(&Joint2D_Get_Custom_PropConnectedBody)},
        {"OrvixEngine.Joint2D::set_connectedBody", Component2DBody(&Joint2D_Set_Custom_PropConnectedBody)},
        {"OrvixEngine.Joint2D::get_collideConnected", Component2DBody(&GetComponent2DValue<Joint2D, bool, &Joint2D::GetCollideConnected>)},
        {"OrvixEngine.Joint2D::set_collideConnected", Component2DBody(&SetComponent2DValue<Joint2D, bool, &Joint2D::SetCollideConnected>)},

        {"OrvixEngine.AnchoredJoint2D::INTERNAL_get_anchor",
         Component2DBody(&GetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::GetAnchor>)},
        {"OrvixEngine.AnchoredJoint2D::INTERNAL_set_anchor",
         Component2DBody(&SetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::SetAnchor>)},
        {"OrvixEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor",
         Component2DBody(&GetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::GetConnectedAnchor>)},
        {"OrvixEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor",
         Component2DBody(&SetComponent2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::SetConnectedAnchor>)},

        {"OrvixEngine.DistanceJoint2D::get_distance", Component2DBody(&GetComponent2DValue<DistanceJoint2D, float, &DistanceJoint2D::GetDistance>)},
        {"OrvixEngine.DistanceJoint2D::set_distance", Component2DBody(&SetComponent2DValue<DistanceJoint2D, float, &DistanceJoint2D::SetDistance>)},
        {"OrvixEngine.DistanceJoint2D::get_maxDistanceOnly",
         Component2DBody(&GetComponent2DValue<DistanceJoint2D, bool, &DistanceJoint2D::GetMaxDistanceOnly>)},
        {"OrvixEngine.DistanceJoint2D::set_maxDistanceOnly",
         Component2DBody(&SetComponent2DValue<DistanceJoint2D, bool, &DistanceJoint2D::SetMaxDistanceOnly>)},
        {"OrvixEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
         Component2DBody(&Joint2DReactionForce<DistanceJoint2D>)},
        {"OrvixEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque",
         Component2DBody(&Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>)},

        {"OrvixEngine.SpringJoint2D::get_distance", Component2DBody(&GetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::GetDistance>)},
        {"OrvixEngine.SpringJoint2D::set_distance", Component2DBody(&SetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::SetDistance>)},
        {"OrvixEngine.SpringJoint2D::get_dampingRatio", Component2DBody(&GetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::GetDampingRatio>)},
        {"OrvixEngine.SpringJoint2D::set_dampingRatio", Component2DBody(&SetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::SetDampingRatio>)},
        {"OrvixEngine.SpringJoint2D::get_frequency", Component2DBody(&GetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::GetFrequency>)},
        {"OrvixEngine.SpringJoint2D::set_frequency", Component2DBody(&SetComponent2DValue<SpringJoint2D, float, &SpringJoint2D::SetFrequency>)},
        {"OrvixEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce", Component2DBody(&Joint2DReactionForce<SpringJoint2D>)},
        {"OrvixEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque",
         Component2DBody(&Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>)},

        {"OrvixEngine.HingeJoint2D::get_useMotor", Component2DBody(&GetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::GetUseMotor>)},
        {"OrvixEngine.HingeJoint2D::set_useMotor", Component2DBody(&SetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::SetUseMotor>)},
        {"OrvixEngine.HingeJoint2D::get_useLimits", Component2DBody(&GetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::GetUseLimits>)},
        {"OrvixEngine.HingeJoint2D::set_useLimits", Component2DBody(&SetComponent2DValue<HingeJoint2D, bool, &HingeJoint2D::SetUseLimits>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_get_motor", Component2DBody(&GetComponent2DStruct<HingeJoint2D, JointMotor2D, &HingeJoint2D::GetMotor>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_set_motor", Component2DBody(&SetComponent2DStruct<HingeJoint2D, JointMotor2D, &HingeJoint2D::SetMotor>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_get_limits",
         Component2DBody(&GetComponent2DStruct<HingeJoint2D, JointAngleLimits2D, &HingeJoint2D::GetLimits>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_set_limits",
         Component2DBody(&SetComponent2DStruct<HingeJoint2D, JointAngleLimits2D, &HingeJoint2D::SetLimits>)},
        {"OrvixEngine.HingeJoint2D::get_limitState", Component2DBody(&Joint2DLimitState<HingeJoint2D>)},
        {"OrvixEngine.HingeJoint2D::get_referenceAngle", Component2DBody(&GetComponent2DValue<HingeJoint2D, float, &HingeJoint2D::GetReferenceAngle>)},
        {"OrvixEngine.HingeJoint2D::get_jointAngle", Component2DBody(&GetComponent2DValue<HingeJoint2D, float, &HingeJoint2D::GetJointAngle>)},
        {"OrvixEngine.HingeJoint2D::get_jointSpeed", Component2DBody(&GetComponent2DValue<HingeJoint2D, float, &HingeJoint2D::GetJointSpeed>)},
        {"OrvixEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce", Component2DBody(&Joint2DReactionForce<HingeJoint2D>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque",
         Component2DBody(&Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque", Component2DBody(&Joint2DStepValue<HingeJoint2D, &HingeJoint2D::GetMotorTorque>)},

        {"OrvixEngine.SliderJoint2D::get_angle", Component2DBody(&GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetAngle>)},
        {"OrvixEngine.SliderJoint2D::set_angle", Component2DBody(&SetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::SetAngle>)},
        {"OrvixEngine.SliderJoint2D::get_useMotor", Component2DBody(&GetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::GetUseMotor>)},
        {"OrvixEngine.SliderJoint2D::set_useMotor", Component2DBody(&SetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::SetUseMotor>)},
        {"OrvixEngine.SliderJoint2D::get_useLimits", Component2DBody(&GetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::GetUseLimits>)},
        {"OrvixEngine.SliderJoint2D::set_useLimits", Component2DBody(&SetComponent2DValue<SliderJoint2D, bool, &SliderJoint2D::SetUseLimits>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_get_motor",
         Component2DBody(&GetComponent2DStruct<SliderJoint2D, JointMotor2D, &SliderJoint2D::GetMotor>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_set_motor",
         Component2DBody(&SetComponent2DStruct<SliderJoint2D, JointMotor2D, &SliderJoint2D::SetMotor>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_get_limits",
         Component2DBody(&GetComponent2DStruct<SliderJoint2D, JointTranslationLimits2D, &SliderJoint2D::GetLimits>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_set_limits",
         Component2DBody(&SetComponent2DStruct<SliderJoint2D, JointTranslationLimits2D, &SliderJoint2D::SetLimits>)},
        {"OrvixEngine.SliderJoint2D::get_limitState", Component2DBody(&Joint2DLimitState<SliderJoint2D>)},
        {"OrvixEngine.SliderJoint2D::get_referenceAngle",
         Component2DBody(&GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetReferenceAngle>)},
        {"OrvixEngine.SliderJoint2D::get_jointTranslation",
         Component2DBody(&GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetJointTranslation>)},
        {"OrvixEngine.SliderJoint2D::get_jointSpeed", Component2DBody(&GetComponent2DValue<SliderJoint2D, float, &SliderJoint2D::GetJointSpeed>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce", Component2DBody(&Joint2DStepValue<SliderJoint2D, &SliderJoint2D::GetMotorForce>)},

        {"OrvixEngine.WheelJoint2D::INTERNAL_get_suspension",
         Component2DBody(&GetComponent2DStruct<WheelJoint2D, JointSuspension2D, &WheelJoint2D::GetSuspension>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_set_suspension",
         Component2DBody(&SetComponent2DStruct<WheelJoint2D, JointSuspension2D, &WheelJoint2D::SetSuspension>)},
        {"OrvixEngine.WheelJoint2D::get_useMotor", Component2DBody(&GetComponent2DValue<WheelJoint2D, bool, &WheelJoint2D::GetUseMotor>)},
        {"OrvixEngine.WheelJoint2D::set_useMotor", Component2DBody(&SetComponent2DValue<WheelJoint2D, bool, &WheelJoint2D::SetUseMotor>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_get_motor", Component2DBody(&GetComponent2DStruct<WheelJoint2D, JointMotor2D, &WheelJoint2D::GetMotor>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_set_motor", Component2DBody(&SetComponent2DStruct<WheelJoint2D, JointMotor2D, &WheelJoint2D::SetMotor>)},
        {"OrvixEngine.WheelJoint2D::get_jointTranslation",
         Component2DBody(&GetComponent2DValue<WheelJoint2D, float, &WheelJoint2D::GetJointTranslation>)},
        {"OrvixEngine.WheelJoint2D::get_jointSpeed", Component2DBody(&GetComponent2DValue<WheelJoint2D, float, &WheelJoint2D::GetJointSpeed>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque", Component2DBody(&Joint2DStepValue<WheelJoint2D, &WheelJoint2D::GetMotorTorque>)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

void RegisterInternalCalls_OrvixEngineConstantForce2D()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.ConstantForce2D::INTERNAL_get_force",
         Component2DBody(&GetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::GetForce>)},
        {"OrvixEngine.ConstantForce2D::INTERNAL_set_force",
         Component2DBody(&SetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::SetForce>)},
        {"OrvixEngine.ConstantForce2D::INTERNAL_get_relativeForce",
         Component2DBody(&GetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::GetRelativeForce>)},
        {"OrvixEngine.ConstantForce2D::INTERNAL_set_relativeForce",
         Component2DBody(&SetComponent2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::SetRelativeForce>)},
        {"OrvixEngine.ConstantForce2D::get_torque", Component2DBody(&GetComponent2DValue<ConstantForce2D, float, &ConstantForce2D::GetTorque>)},
        {"OrvixEngine.ConstantForce2D::set_torque", Component2DBody(&SetComponent2DValue<ConstantForce2D, float, &ConstantForce2D::SetTorque>)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

void RegisterInternalCalls_OrvixEngineEffector2D()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Effector2D::get_colliderMask", Component2DBody(&GetComponent2DValue<Effector2D, int, &Effector2D::GetColliderMask>)},
        {"OrvixEngine.Effector2D::set_colliderMask", Component2DBody(&SetComponent2DValue<Effector2D, int, &Effector2D::SetColliderMask>)},
        {"OrvixEngine.Effector2D::get_requiresCollider",
         Component2DBody(&GetComponent2DValue<Effector2D, bool, &Effector2D::GetRequiresCollider>)},
        {"OrvixEngine.Effector2D::get_designedForTrigger",
         Component2DBody(&GetComponent2DValue<Effector2D, bool, &Effector2D::GetDesignedForTrigger>)},
        {"OrvixEngine.Effector2D::get_designedForNonTrigger",
         Component2DBody(&GetComponent2DValue<Effector2D, bool, &Effector2D::GetDesignedForNonTrigger>)},

        {"OrvixEngine.AreaEffector2D::get_forceDirection",
         Component2DBody(&GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetForceDirection>)},
        {"OrvixEngine.AreaEffector2D::set_forceDirection",
         Component2DBody(&SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetForceDirection>)},
        {"OrvixEngine.AreaEffector2D::get_forceMagnitude",
         Component2DBody(&GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetForceMagnitude>)},
        {"OrvixEngine.AreaEffector2D::set_forceMagnitude",
         Component2DBody(&SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetForceMagnitude>)},
        {"OrvixEngine.AreaEffector2D::get_forceVariation",
         Component2DBody(&GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetForceVariation>)},
        {"OrvixEngine.AreaEffector2D::set_forceVariation",
         Component2DBody(&SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetForceVariation>)},
        {"OrvixEngine.AreaEffector2D::get_drag", Component2DBody(&GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetDrag>)},
        {"OrvixEngine.AreaEffector2D::set_drag", Component2DBody(&SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetDrag>)},
        {"OrvixEngine.AreaEffector2D::get_angularDrag",
         Component2DBody(&GetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::GetAngularDrag>)},
        {"OrvixEngine.AreaEffector2D::set_angularDrag",
         Component2DBody(&SetComponent2DValue<AreaEffector2D, float, &AreaEffector2D::SetAngularDrag>)},
        {"OrvixEngine.AreaEffector2D::get_forceTarget",
         Component2DBody(&GetComponent2DValue<AreaEffector2D, int, &AreaEffector2D::GetForceTarget>)},
        {"OrvixEngine.AreaEffector2D::set_forceTarget",
         Component2DBody(&SetComponent2DValue<AreaEffector2D, int, &AreaEffector2D::SetForceTarget>)},

        {"OrvixEngine.PointEffector2D::get_forceMagnitude",
         Component2DBody(&GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetForceMagnitude>)},
        {"OrvixEngine.PointEffector2D::set_forceMagnitude",
         Component2DBody(&SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetForceMagnitude>)},
        {"OrvixEngine.PointEffector2D::get_forceVariation",
         Component2DBody(&GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetForceVariation>)},
        {"OrvixEngine.PointEffector2D::set_forceVariation",
         Component2DBody(&SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetForceVariation>)},
        {"OrvixEngine.PointEffector2D::get_distanceScale",
         Component2DBody(&GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetDistanceScale>)},
        {"OrvixEngine.PointEffector2D::set_distanceScale",
         Component2DBody(&SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetDistanceScale>)},
        {"OrvixEngine.PointEffector2D::get_drag", Component2DBody(&GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetDrag>)},
        {"OrvixEngine.PointEffector2D::set_drag", Component2DBody(&SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetDrag>)},
        {"OrvixEngine.PointEffector2D::get_angularDrag",
         Component2DBody(&GetComponent2DValue<PointEffector2D, float, &PointEffector2D::GetAngularDrag>)},
        {"OrvixEngine.PointEffector2D::set_angularDrag",
         Component2DBody(&SetComponent2DValue<PointEffector2D, float, &PointEffector2D::SetAngularDrag>)},
        {"OrvixEngine.PointEffector2D::get_forceSource",
         Component2DBody(&GetComponent2DValue<PointEffector2D, int, &PointEffector2D::GetForceSource>)},
        {"OrvixEngine.PointEffector2D::set_forceSource",
         Component2DBody(&SetComponent2DValue<PointEffector2D, int, &PointEffector2D::SetForceSource>)},
        {"OrvixEngine.PointEffector2D::get_forceTarget",
         Component2DBody(&GetComponent2DValue<PointEffector2D, int, &PointEffector2D::GetForceTarget>)},
        {"OrvixEngine.PointEffector2D::set_forceTarget",
         Component2DBody(&SetComponent2DValue<PointEffector2D, int, &PointEffector2D::SetForceTarget>)},
        {"OrvixEngine.PointEffector2D::get_forceMode",
         Component2DBody(&GetComponent2DValue<PointEffector2D, int, &PointEffector2D::GetForceMode>)},
        {"OrvixEngine.PointEffector2D::set_forceMode",
         Component2DBody(&SetComponent2DValue<PointEffector2D, int, &PointEffector2D::SetForceMode>)},

        {"OrvixEngine.PlatformEffector2D::get_oneWay",
         Component2DBody(&GetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::GetOneWay>)},
        {"OrvixEngine.PlatformEffector2D::set_oneWay",
         Component2DBody(&SetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::SetOneWay>)},
        {"OrvixEngine.PlatformEffector2D::get_sideFriction",
         Component2DBody(&GetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::GetSideFriction>)},
        {"OrvixEngine.PlatformEffector2D::set_sideFriction",
         Component2DBody(&SetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::SetSideFriction>)},
        {"OrvixEngine.PlatformEffector2D::get_sideBounce",
         Component2DBody(&GetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::GetSideBounce>)},
        {"OrvixEngine.PlatformEffector2D::set_sideBounce",
         Component2DBody(&SetComponent2DValue<PlatformEffector2D, bool, &PlatformEffector2D::SetSideBounce>)},
        {"OrvixEngine.PlatformEffector2D::get_sideAngleVariance",
         Component2DBody(&GetComponent2DValue<PlatformEffector2D, float, &PlatformEffector2D::GetSideAngleVariance>)},
        {"OrvixEngine.PlatformEffector2D::set_sideAngleVariance",
         Component2DBody(&SetComponent2DValue<PlatformEffector2D, float, &PlatformEffector2D::SetSideAngleVariance>)},

        {"OrvixEngine.SurfaceEffector2D::get_speed", Component2DBody(&GetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::GetSpeed>)},
        {"OrvixEngine.SurfaceEffector2D::set_speed", Component2DBody(&SetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::SetSpeed>)},
        {"OrvixEngine.SurfaceEffector2D::get_speedVariation",
         Component2DBody(&GetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::GetSpeedVariation>)},
        {"OrvixEngine.SurfaceEffector2D::set_speedVariation",
         Component2DBody(&SetComponent2DValue<SurfaceEffector2D, float, &SurfaceEffector2D::SetSpeedVariation>)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
