// Internal calls of the 2D physics components: OrvixEngine.Joint2D,
// AnchoredJoint2D and the five 2D joints, ConstantForce2D, Effector2D and the
// effectors. A managed component whose native joint is gone raises the
// null-reference exception; the native setters clamp and update the live
// Box2D joint; the constant force stores what it is given, the effectors clamp. Value types travel by reference, laid out as the native fields.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"
#include "Runtime/Physics2D/Bodies/ConstantForce2D.h"
#include "Runtime/Physics2D/Joints/DistanceJoint2D.h"
#include "Runtime/Physics2D/Joints/HingeJoint2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"
#include "Runtime/Physics2D/Effectors/PointEffector2D.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"
#include "Runtime/Physics2D/Joints/WheelJoint2D.h"

namespace
{
// The hinge, slider and wheel motor accessors hand this struct over by reference, so the managed
// caller's memory is read or written directly as a native JointMotor2D. Two 4-byte floats give 8
// bytes; an added field would make it 12, and an assignment through the reference would then run
// past the caller's 8. The assertion stops such a change at compile time. It checks size only:
// swapping the two floats still gives 8 and compiles, so the field order has to be kept equal to
// the managed struct by hand.
static_assert(sizeof(JointMotor2D) == 8, "JointMotor2D is two floats");
// Used by the hinge limit accessors, which copy the whole struct in one assignment. A change to
// its fields has to be made in the managed struct at the same time, because both sides look at the
// same 8 bytes.
static_assert(sizeof(JointAngleLimits2D) == 8, "JointAngleLimits2D is two floats");
// The slider's limits have the same size as the hinge's angle limits, so this check cannot tell
// one struct from the other. What keeps them apart is the type named in each accessor:
// JointAngleLimits2D for the hinge, JointTranslationLimits2D for the slider.
static_assert(sizeof(JointTranslationLimits2D) == 8, "JointTranslationLimits2D is two floats");
// Three 4-byte floats with no padding, 3 * 4 = 12. The wheel joint's suspension getter writes this
// many bytes through the reference and its setter reads as many, so the managed struct must hold
// the same three floats in the same order.
static_assert(sizeof(JointSuspension2D) == 12, "JointSuspension2D is three floats");

// Calls that take a time step.
template<class T, float (T::*Read)(float) const>
float Joint2DStepValue(ScriptingRef<T> self, float timeStep)
{
    // Read is a template argument, so each native method gets its own plain function whose address
    // can go into the registration table. T must be the class that declares the method, since a
    // pointer to a base class member is not converted to a derived one when used as a template
    // argument. That is why the reaction torque entries use Joint2D as T even for the distance,
    // spring and hinge joints, while the motor reads name HingeJoint2D, SliderJoint2D or
    // WheelJoint2D.
    T* joint = self.NativeOrRaise();
    // The time step goes to the joint unchanged: 0.02 arrives as 0.02, not as a rate of 50, and
    // zero is passed on as well. When there is no native joint the function still has to return a
    // float, so it gives 0 alongside the raised exception; a caller should not read that 0 as a
    // measured torque or force.
    return joint != nullptr ? (joint->*Read)(timeStep) : 0.0f;
}

// The force is a two-float value, so it goes out through a pointer instead of the return value,
// unlike the torque in Joint2DStepValue. T is the concrete joint class here, and GetReactionForce
// is looked up on it by ordinary name lookup, so an inherited method works too. The pointer itself
// is not tested: the caller must supply storage for one Vector2f.
template<class T>
void Joint2DReactionForce(ScriptingRef<T> self, float timeStep, Vector2f* value)
{
    // The write happens only when a native joint was found. Otherwise *value keeps whatever the
    // caller had put there, so after the exception its content says nothing about the joint.
    if (T* joint = self.NativeOrRaise())
        *value = joint->GetReactionForce(timeStep);
}

// Written out by hand instead of through ORVIX_BINDING_GET because the result is an object
// reference, which takes two more steps: resolving the stored pointer to a native body, then
// turning that body into its managed object. Two different cases end in a null result: a missing
// joint, which also raises, and a joint without a resolvable body, for which nothing is raised
// here.
ScriptingRef<Rigidbody2D> Joint2D_Get_Custom_PropConnectedBody(ScriptingRef<Joint2D> self)
{
    // Self is typed as the base Joint2D, so this one function serves the derived joints too; the
    // property is registered once, under Joint2D.
    Joint2D* joint = self.NativeOrRaise();
    // The joint keeps its connected body as a PPtr, which is resolved on each read instead of
    // being cached here. The conditional keeps GetConnectedBody from being called on a null joint
    // and folds both empty cases into one null body.
    Rigidbody2D* body = joint != nullptr ? joint->GetConnectedBody().Dereference() : nullptr;
    // Only a real body is converted to a managed object. No connected body is an ordinary state
    // for a joint, so it reaches the script as a plain null reference and not as an exception.
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

// The two references are treated differently. Self must have a native joint, or the null-reference
// exception is raised and nothing changes. Value may be null, and that null is passed on to the
// joint as an empty body pointer, so a script can assign null to connectedBody.
void Joint2D_Set_Custom_PropConnectedBody(ScriptingRef<Joint2D> self, ScriptingRef<Rigidbody2D> value)
{
    // The joint is resolved before the value is looked at, so a call on a dead joint raises for
    // the joint whatever body was passed.
    Joint2D* joint = self.NativeOrRaise();
    // Raising is not relied on to leave this function: the test is what keeps SetConnectedBody
    // from being called through a null pointer. There is no result to fill in, so a bare return is
    // enough.
    if (joint == nullptr)
        return;
    // The null test is on the managed reference and comes before the conversion, so
    // ScriptingObjectToObject is never called with a null argument. The conversion yields a
    // general native object, and ObjectCast narrows it to the Rigidbody2D that the joint expects.
    // NativeOrRaise is deliberately not the route for this argument, since it would turn a
    // permitted null into an exception.
    Rigidbody2D* body = value != nullptr ? ObjectCast<Rigidbody2D>(ScriptingObjectToObject(value)) : nullptr;
    // This call is made for a null body as well; skipping it would leave the old connection in
    // place when a script assigns null. The raw pointer is wrapped because the joint takes a PPtr,
    // the same form the getter reads back and dereferences.
    joint->SetConnectedBody(PPtr<Rigidbody2D>(body));
}

// Shared by the hinge and slider joints, the two classes registered with a limitState property. T
// has to offer GetLimitState, with a result that can stand beside the integer 0 in one conditional
// expression and then convert to the managed enum wrapper. No translation is done on the way, so
// the numbers the native joint returns must be the ones the managed JointLimitState2D uses;
// renumbering one side alone would make scripts see the wrong state.
template<class T>
ScriptingEnum<ManagedEnum::JointLimitState2D> Joint2DLimitState(ScriptingRef<T> self)
{
    // T is the concrete joint here, in contrast to the reaction torque entries, because the state
    // is read through a normal member call and not through a member pointer fixed in the template
    // arguments.
    T* joint = self.NativeOrRaise();
    // The 0 only fills the return value when no native joint exists and the exception has been
    // raised. It is a number of the same enum type as a real answer, so the exception, not the
    // value, marks the failure.
    return joint != nullptr ? joint->GetLimitState() : 0;
}
}

// --- Plain properties ---------------------------------------------------------------------------
ORVIX_BINDING_GET(Joint2D, Joint2D_get_collideConnected, bool, native->GetCollideConnected())
ORVIX_BINDING_SET(Joint2D, Joint2D_set_collideConnected, bool, native->SetCollideConnected(value))
ORVIX_BINDING_GET_REF(AnchoredJoint2D, AnchoredJoint2D_INTERNAL_get_anchor, Vector2f, native->GetAnchor())
ORVIX_BINDING_SET_REF(AnchoredJoint2D, AnchoredJoint2D_INTERNAL_set_anchor, Vector2f, native->SetAnchor(*value))
ORVIX_BINDING_GET_REF(AnchoredJoint2D, AnchoredJoint2D_INTERNAL_get_connectedAnchor, Vector2f,
                  native->GetConnectedAnchor())
ORVIX_BINDING_SET_REF(AnchoredJoint2D, AnchoredJoint2D_INTERNAL_set_connectedAnchor, Vector2f,
                  native->SetConnectedAnchor(*value))
ORVIX_BINDING_GET(DistanceJoint2D, DistanceJoint2D_get_distance, float, native->GetDistance())
ORVIX_BINDING_SET(DistanceJoint2D, DistanceJoint2D_set_distance, float, native->SetDistance(value))
ORVIX_BINDING_GET(DistanceJoint2D, DistanceJoint2D_get_maxDistanceOnly, bool, native->GetMaxDistanceOnly())
ORVIX_BINDING_SET(DistanceJoint2D, DistanceJoint2D_set_maxDistanceOnly, bool, native->SetMaxDistanceOnly(value))
ORVIX_BINDING_GET(SpringJoint2D, SpringJoint2D_get_distance, float, native->GetDistance())
ORVIX_BINDING_SET(SpringJoint2D, SpringJoint2D_set_distance, float, native->SetDistance(value))
ORVIX_BINDING_GET(SpringJoint2D, SpringJoint2D_get_dampingRatio, float, native->GetDampingRatio())
ORVIX_BINDING_SET(SpringJoint2D, SpringJoint2D_set_dampingRatio, float, native->SetDampingRatio(value))
ORVIX_BINDING_GET(SpringJoint2D, SpringJoint2D_get_frequency, float, native->GetFrequency())
ORVIX_BINDING_SET(SpringJoint2D, SpringJoint2D_set_frequency, float, native->SetFrequency(value))
ORVIX_BINDING_GET(HingeJoint2D, HingeJoint2D_get_useMotor, bool, native->GetUseMotor())
ORVIX_BINDING_SET(HingeJoint2D, HingeJoint2D_set_useMotor, bool, native->SetUseMotor(value))
ORVIX_BINDING_GET(HingeJoint2D, HingeJoint2D_get_useLimits, bool, native->GetUseLimits())
ORVIX_BINDING_SET(HingeJoint2D, HingeJoint2D_set_useLimits, bool, native->SetUseLimits(value))
ORVIX_BINDING_GET_REF(HingeJoint2D, HingeJoint2D_INTERNAL_get_motor, JointMotor2D, native->GetMotor())
ORVIX_BINDING_SET_REF(HingeJoint2D, HingeJoint2D_INTERNAL_set_motor, JointMotor2D, native->SetMotor(*value))
ORVIX_BINDING_GET_REF(HingeJoint2D, HingeJoint2D_INTERNAL_get_limits, JointAngleLimits2D, native->GetLimits())
ORVIX_BINDING_SET_REF(HingeJoint2D, HingeJoint2D_INTERNAL_set_limits, JointAngleLimits2D, native->SetLimits(*value))
ORVIX_BINDING_GET(HingeJoint2D, HingeJoint2D_get_referenceAngle, float, native->GetReferenceAngle())
ORVIX_BINDING_GET(HingeJoint2D, HingeJoint2D_get_jointAngle, float, native->GetJointAngle())
ORVIX_BINDING_GET(HingeJoint2D, HingeJoint2D_get_jointSpeed, float, native->GetJointSpeed())
ORVIX_BINDING_GET(SliderJoint2D, SliderJoint2D_get_angle, float, native->GetAngle())
ORVIX_BINDING_SET(SliderJoint2D, SliderJoint2D_set_angle, float, native->SetAngle(value))
ORVIX_BINDING_GET(SliderJoint2D, SliderJoint2D_get_useMotor, bool, native->GetUseMotor())
ORVIX_BINDING_SET(SliderJoint2D, SliderJoint2D_set_useMotor, bool, native->SetUseMotor(value))
ORVIX_BINDING_GET(SliderJoint2D, SliderJoint2D_get_useLimits, bool, native->GetUseLimits())
ORVIX_BINDING_SET(SliderJoint2D, SliderJoint2D_set_useLimits, bool, native->SetUseLimits(value))
ORVIX_BINDING_GET_REF(SliderJoint2D, SliderJoint2D_INTERNAL_get_motor, JointMotor2D, native->GetMotor())
ORVIX_BINDING_SET_REF(SliderJoint2D, SliderJoint2D_INTERNAL_set_motor, JointMotor2D, native->SetMotor(*value))
ORVIX_BINDING_GET_REF(SliderJoint2D, SliderJoint2D_INTERNAL_get_limits, JointTranslationLimits2D, native->GetLimits())
ORVIX_BINDING_SET_REF(SliderJoint2D, SliderJoint2D_INTERNAL_set_limits, JointTranslationLimits2D,
                  native->SetLimits(*value))
ORVIX_BINDING_GET(SliderJoint2D, SliderJoint2D_get_referenceAngle, float, native->GetReferenceAngle())
ORVIX_BINDING_GET(SliderJoint2D, SliderJoint2D_get_jointTranslation, float, native->GetJointTranslation())
ORVIX_BINDING_GET(SliderJoint2D, SliderJoint2D_get_jointSpeed, float, native->GetJointSpeed())
ORVIX_BINDING_GET_REF(WheelJoint2D, WheelJoint2D_INTERNAL_get_suspension, JointSuspension2D, native->GetSuspension())
ORVIX_BINDING_SET_REF(WheelJoint2D, WheelJoint2D_INTERNAL_set_suspension, JointSuspension2D,
                  native->SetSuspension(*value))
ORVIX_BINDING_GET(WheelJoint2D, WheelJoint2D_get_useMotor, bool, native->GetUseMotor())
ORVIX_BINDING_SET(WheelJoint2D, WheelJoint2D_set_useMotor, bool, native->SetUseMotor(value))
ORVIX_BINDING_GET_REF(WheelJoint2D, WheelJoint2D_INTERNAL_get_motor, JointMotor2D, native->GetMotor())
ORVIX_BINDING_SET_REF(WheelJoint2D, WheelJoint2D_INTERNAL_set_motor, JointMotor2D, native->SetMotor(*value))
ORVIX_BINDING_GET(WheelJoint2D, WheelJoint2D_get_jointTranslation, float, native->GetJointTranslation())
ORVIX_BINDING_GET(WheelJoint2D, WheelJoint2D_get_jointSpeed, float, native->GetJointSpeed())
ORVIX_BINDING_GET_REF(ConstantForce2D, ConstantForce2D_INTERNAL_get_force, Vector2f, native->GetForce())
ORVIX_BINDING_SET_REF(ConstantForce2D, ConstantForce2D_INTERNAL_set_force, Vector2f, native->SetForce(*value))
ORVIX_BINDING_GET_REF(ConstantForce2D, ConstantForce2D_INTERNAL_get_relativeForce, Vector2f, native->GetRelativeForce())
ORVIX_BINDING_SET_REF(ConstantForce2D, ConstantForce2D_INTERNAL_set_relativeForce, Vector2f,
                  native->SetRelativeForce(*value))
ORVIX_BINDING_GET(ConstantForce2D, ConstantForce2D_get_torque, float, native->GetTorque())
ORVIX_BINDING_SET(ConstantForce2D, ConstantForce2D_set_torque, float, native->SetTorque(value))
ORVIX_BINDING_GET(Effector2D, Effector2D_get_colliderMask, int, native->GetColliderMask())
ORVIX_BINDING_SET(Effector2D, Effector2D_set_colliderMask, int, native->SetColliderMask(value))
ORVIX_BINDING_GET(Effector2D, Effector2D_get_requiresCollider, bool, native->GetRequiresCollider())
ORVIX_BINDING_GET(Effector2D, Effector2D_get_designedForTrigger, bool, native->GetDesignedForTrigger())
ORVIX_BINDING_GET(Effector2D, Effector2D_get_designedForNonTrigger, bool, native->GetDesignedForNonTrigger())
ORVIX_BINDING_GET(AreaEffector2D, AreaEffector2D_get_forceDirection, float, native->GetForceDirection())
ORVIX_BINDING_SET(AreaEffector2D, AreaEffector2D_set_forceDirection, float, native->SetForceDirection(value))
ORVIX_BINDING_GET(AreaEffector2D, AreaEffector2D_get_forceMagnitude, float, native->GetForceMagnitude())
ORVIX_BINDING_SET(AreaEffector2D, AreaEffector2D_set_forceMagnitude, float, native->SetForceMagnitude(value))
ORVIX_BINDING_GET(AreaEffector2D, AreaEffector2D_get_forceVariation, float, native->GetForceVariation())
ORVIX_BINDING_SET(AreaEffector2D, AreaEffector2D_set_forceVariation, float, native->SetForceVariation(value))
ORVIX_BINDING_GET(AreaEffector2D, AreaEffector2D_get_drag, float, native->GetDrag())
ORVIX_BINDING_SET(AreaEffector2D, AreaEffector2D_set_drag, float, native->SetDrag(value))
ORVIX_BINDING_GET(AreaEffector2D, AreaEffector2D_get_angularDrag, float, native->GetAngularDrag())
ORVIX_BINDING_SET(AreaEffector2D, AreaEffector2D_set_angularDrag, float, native->SetAngularDrag(value))
ORVIX_BINDING_GET(AreaEffector2D, AreaEffector2D_get_forceTarget, ScriptingEnum<ManagedEnum::EffectorSelection2D>, native->GetForceTarget())
ORVIX_BINDING_SET(AreaEffector2D, AreaEffector2D_set_forceTarget, ScriptingEnum<ManagedEnum::EffectorSelection2D>, native->SetForceTarget(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_forceMagnitude, float, native->GetForceMagnitude())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_forceMagnitude, float, native->SetForceMagnitude(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_forceVariation, float, native->GetForceVariation())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_forceVariation, float, native->SetForceVariation(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_distanceScale, float, native->GetDistanceScale())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_distanceScale, float, native->SetDistanceScale(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_drag, float, native->GetDrag())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_drag, float, native->SetDrag(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_angularDrag, float, native->GetAngularDrag())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_angularDrag, float, native->SetAngularDrag(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_forceSource, ScriptingEnum<ManagedEnum::EffectorSelection2D>, native->GetForceSource())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_forceSource, ScriptingEnum<ManagedEnum::EffectorSelection2D>, native->SetForceSource(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_forceTarget, ScriptingEnum<ManagedEnum::EffectorSelection2D>, native->GetForceTarget())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_forceTarget, ScriptingEnum<ManagedEnum::EffectorSelection2D>, native->SetForceTarget(value))
ORVIX_BINDING_GET(PointEffector2D, PointEffector2D_get_forceMode, ScriptingEnum<ManagedEnum::EffectorForceMode2D>, native->GetForceMode())
ORVIX_BINDING_SET(PointEffector2D, PointEffector2D_set_forceMode, ScriptingEnum<ManagedEnum::EffectorForceMode2D>, native->SetForceMode(value))
ORVIX_BINDING_GET(PlatformEffector2D, PlatformEffector2D_get_oneWay, bool, native->GetOneWay())
ORVIX_BINDING_SET(PlatformEffector2D, PlatformEffector2D_set_oneWay, bool, native->SetOneWay(value))
ORVIX_BINDING_GET(PlatformEffector2D, PlatformEffector2D_get_sideFriction, bool, native->GetSideFriction())
ORVIX_BINDING_SET(PlatformEffector2D, PlatformEffector2D_set_sideFriction, bool, native->SetSideFriction(value))
ORVIX_BINDING_GET(PlatformEffector2D, PlatformEffector2D_get_sideBounce, bool, native->GetSideBounce())
ORVIX_BINDING_SET(PlatformEffector2D, PlatformEffector2D_set_sideBounce, bool, native->SetSideBounce(value))
ORVIX_BINDING_GET(PlatformEffector2D, PlatformEffector2D_get_sideAngleVariance, float, native->GetSideAngleVariance())
ORVIX_BINDING_SET(PlatformEffector2D, PlatformEffector2D_set_sideAngleVariance, float,
                  native->SetSideAngleVariance(value))
ORVIX_BINDING_GET(SurfaceEffector2D, SurfaceEffector2D_get_speed, float, native->GetSpeed())
ORVIX_BINDING_SET(SurfaceEffector2D, SurfaceEffector2D_set_speed, float, native->SetSpeed(value))
ORVIX_BINDING_GET(SurfaceEffector2D, SurfaceEffector2D_get_speedVariation, float, native->GetSpeedVariation())
ORVIX_BINDING_SET(SurfaceEffector2D, SurfaceEffector2D_set_speedVariation, float, native->SetSpeedVariation(value))

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineJoint2D()
{
    // Each entry pairs a managed method name, written as namespace, class and method, with the
    // native function that answers it. The text is what the runtime matches, and nothing in the
    // table compares it with the function beside it, so a renamed managed method needs its string
    // changed too. Shared properties appear once, under the class that declares them:
    // connectedBody under Joint2D, the anchors under AnchoredJoint2D. Reaction calls are listed
    // per joint class under separate managed names, yet the three torque entries point at the same
    // Joint2D instantiation.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Joint2D::get_connectedBody", &Joint2D_Get_Custom_PropConnectedBody),
        BindInternalCall("OrvixEngine.Joint2D::set_connectedBody", &Joint2D_Set_Custom_PropConnectedBody),
        BindInternalCall("OrvixEngine.Joint2D::get_collideConnected", &Joint2D_get_collideConnected),
        BindInternalCall("OrvixEngine.Joint2D::set_collideConnected", &Joint2D_set_collideConnected),

        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_get_anchor", &AnchoredJoint2D_INTERNAL_get_anchor),
        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_set_anchor", &AnchoredJoint2D_INTERNAL_set_anchor),
        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor",
                         &AnchoredJoint2D_INTERNAL_get_connectedAnchor),
        BindInternalCall("OrvixEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor",
                         &AnchoredJoint2D_INTERNAL_set_connectedAnchor),

        BindInternalCall("OrvixEngine.DistanceJoint2D::get_distance", &DistanceJoint2D_get_distance),
        BindInternalCall("OrvixEngine.DistanceJoint2D::set_distance", &DistanceJoint2D_set_distance),
        BindInternalCall("OrvixEngine.DistanceJoint2D::get_maxDistanceOnly", &DistanceJoint2D_get_maxDistanceOnly),
        BindInternalCall("OrvixEngine.DistanceJoint2D::set_maxDistanceOnly", &DistanceJoint2D_set_maxDistanceOnly),
        BindInternalCall("OrvixEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                         &Joint2DReactionForce<DistanceJoint2D>),
        BindInternalCall("OrvixEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque",
                         &Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>),

        BindInternalCall("OrvixEngine.SpringJoint2D::get_distance", &SpringJoint2D_get_distance),
        BindInternalCall("OrvixEngine.SpringJoint2D::set_distance", &SpringJoint2D_set_distance),
        BindInternalCall("OrvixEngine.SpringJoint2D::get_dampingRatio", &SpringJoint2D_get_dampingRatio),
        BindInternalCall("OrvixEngine.SpringJoint2D::set_dampingRatio", &SpringJoint2D_set_dampingRatio),
        BindInternalCall("OrvixEngine.SpringJoint2D::get_frequency", &SpringJoint2D_get_frequency),
        BindInternalCall("OrvixEngine.SpringJoint2D::set_frequency", &SpringJoint2D_set_frequency),
        BindInternalCall("OrvixEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                         &Joint2DReactionForce<SpringJoint2D>),
        BindInternalCall("OrvixEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque",
                         &Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>),

        BindInternalCall("OrvixEngine.HingeJoint2D::get_useMotor", &HingeJoint2D_get_useMotor),
        BindInternalCall("OrvixEngine.HingeJoint2D::set_useMotor", &HingeJoint2D_set_useMotor),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_useLimits", &HingeJoint2D_get_useLimits),
        BindInternalCall("OrvixEngine.HingeJoint2D::set_useLimits", &HingeJoint2D_set_useLimits),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_get_motor", &HingeJoint2D_INTERNAL_get_motor),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_set_motor", &HingeJoint2D_INTERNAL_set_motor),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_get_limits", &HingeJoint2D_INTERNAL_get_limits),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_set_limits", &HingeJoint2D_INTERNAL_set_limits),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_limitState", &Joint2DLimitState<HingeJoint2D>),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_referenceAngle", &HingeJoint2D_get_referenceAngle),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_jointAngle", &HingeJoint2D_get_jointAngle),
        BindInternalCall("OrvixEngine.HingeJoint2D::get_jointSpeed", &HingeJoint2D_get_jointSpeed),
        BindInternalCall("OrvixEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                         &Joint2DReactionForce<HingeJoint2D>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque",
                         &Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>),
        BindInternalCall("OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque",
                         &Joint2DStepValue<HingeJoint2D, &HingeJoint2D::GetMotorTorque>),

        BindInternalCall("OrvixEngine.SliderJoint2D::get_angle", &SliderJoint2D_get_angle),
        BindInternalCall("OrvixEngine.SliderJoint2D::set_angle", &SliderJoint2D_set_angle),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_useMotor", &SliderJoint2D_get_useMotor),
        BindInternalCall("OrvixEngine.SliderJoint2D::set_useMotor", &SliderJoint2D_set_useMotor),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_useLimits", &SliderJoint2D_get_useLimits),
        BindInternalCall("OrvixEngine.SliderJoint2D::set_useLimits", &SliderJoint2D_set_useLimits),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_get_motor", &SliderJoint2D_INTERNAL_get_motor),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_set_motor", &SliderJoint2D_INTERNAL_set_motor),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_get_limits", &SliderJoint2D_INTERNAL_get_limits),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_set_limits", &SliderJoint2D_INTERNAL_set_limits),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_limitState", &Joint2DLimitState<SliderJoint2D>),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_referenceAngle", &SliderJoint2D_get_referenceAngle),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_jointTranslation", &SliderJoint2D_get_jointTranslation),
        BindInternalCall("OrvixEngine.SliderJoint2D::get_jointSpeed", &SliderJoint2D_get_jointSpeed),
        BindInternalCall("OrvixEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce",
                         &Joint2DStepValue<SliderJoint2D, &SliderJoint2D::GetMotorForce>),

        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_get_suspension", &WheelJoint2D_INTERNAL_get_suspension),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_set_suspension", &WheelJoint2D_INTERNAL_set_suspension),
        BindInternalCall("OrvixEngine.WheelJoint2D::get_useMotor", &WheelJoint2D_get_useMotor),
        BindInternalCall("OrvixEngine.WheelJoint2D::set_useMotor", &WheelJoint2D_set_useMotor),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_get_motor", &WheelJoint2D_INTERNAL_get_motor),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_set_motor", &WheelJoint2D_INTERNAL_set_motor),
        BindInternalCall("OrvixEngine.WheelJoint2D::get_jointTranslation", &WheelJoint2D_get_jointTranslation),
        BindInternalCall("OrvixEngine.WheelJoint2D::get_jointSpeed", &WheelJoint2D_get_jointSpeed),
        BindInternalCall("OrvixEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque",
                         &Joint2DStepValue<WheelJoint2D, &WheelJoint2D::GetMotorTorque>),
    };
    // The count is worked out from the array, so a new entry is included without a number to
    // update. Here the groups give 4 + 4 + 6 + 8 + 15 + 15 + 9 = 61 entries. The division only
    // works while kEntries is a true array in this scope; on a pointer, sizeof would give the size
    // of the pointer.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Like the other two registration functions, this one sits outside the unnamed namespace so that
// startup code in another source file can call it. The three share no state and each has its own
// kEntries, so nothing here requires them to run in a particular order. What matters is that
// registration comes before a script first uses one of these methods.
void RegisterInternalCalls_OrvixEngineConstantForce2D()
{
    // The names show how a value travels. The force and relative force are Vector2f structs, so
    // their accessors carry the INTERNAL_ prefix and pass a reference; the torque is a single
    // float, passed and returned directly under the plain property name. A property changed from
    // one form to the other needs its macro, its function name and its string changed together.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_get_force", &ConstantForce2D_INTERNAL_get_force),
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_set_force", &ConstantForce2D_INTERNAL_set_force),
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_get_relativeForce",
                         &ConstantForce2D_INTERNAL_get_relativeForce),
        BindInternalCall("OrvixEngine.ConstantForce2D::INTERNAL_set_relativeForce",
                         &ConstantForce2D_INTERNAL_set_relativeForce),
        BindInternalCall("OrvixEngine.ConstantForce2D::get_torque", &ConstantForce2D_get_torque),
        BindInternalCall("OrvixEngine.ConstantForce2D::set_torque", &ConstantForce2D_set_torque),
    };
    // Three properties with a getter and a setter each make six entries, so the division passes 6.
    // The array is static, which means its entries stay valid after this function returns.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Covers the base Effector2D and the four concrete effectors in one call. The accessors it
// registers are made by the binding macros above, so a new effector property takes two edits: a
// macro line that defines the function and an entry here that gives it its managed name. With only
// the first, the code still compiles but the managed method is left without a native function.
void RegisterInternalCalls_OrvixEngineEffector2D()
{
    // requiresCollider, designedForTrigger and designedForNonTrigger have getters only, so scripts
    // can read them but not change them through this table. Settings with the same name on
    // different effectors, such as drag and forceTarget on the area and point effectors, have
    // separate entries and separate functions, because each one calls the setter or getter of its
    // own native class. When copying a line between the groups, both the string and the function
    // must take the new class name.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Effector2D::get_colliderMask", &Effector2D_get_colliderMask),
        BindInternalCall("OrvixEngine.Effector2D::set_colliderMask", &Effector2D_set_colliderMask),
        BindInternalCall("OrvixEngine.Effector2D::get_requiresCollider", &Effector2D_get_requiresCollider),
        BindInternalCall("OrvixEngine.Effector2D::get_designedForTrigger", &Effector2D_get_designedForTrigger),
        BindInternalCall("OrvixEngine.Effector2D::get_designedForNonTrigger", &Effector2D_get_designedForNonTrigger),

        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceDirection", &AreaEffector2D_get_forceDirection),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceDirection", &AreaEffector2D_set_forceDirection),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceMagnitude", &AreaEffector2D_get_forceMagnitude),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceMagnitude", &AreaEffector2D_set_forceMagnitude),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceVariation", &AreaEffector2D_get_forceVariation),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceVariation", &AreaEffector2D_set_forceVariation),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_drag", &AreaEffector2D_get_drag),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_drag", &AreaEffector2D_set_drag),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_angularDrag", &AreaEffector2D_get_angularDrag),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_angularDrag", &AreaEffector2D_set_angularDrag),
        BindInternalCall("OrvixEngine.AreaEffector2D::get_forceTarget", &AreaEffector2D_get_forceTarget),
        BindInternalCall("OrvixEngine.AreaEffector2D::set_forceTarget", &AreaEffector2D_set_forceTarget),

        BindInternalCall("OrvixEngine.PointEffector2D::get_forceMagnitude", &PointEffector2D_get_forceMagnitude),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceMagnitude", &PointEffector2D_set_forceMagnitude),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceVariation", &PointEffector2D_get_forceVariation),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceVariation", &PointEffector2D_set_forceVariation),
        BindInternalCall("OrvixEngine.PointEffector2D::get_distanceScale", &PointEffector2D_get_distanceScale),
        BindInternalCall("OrvixEngine.PointEffector2D::set_distanceScale", &PointEffector2D_set_distanceScale),
        BindInternalCall("OrvixEngine.PointEffector2D::get_drag", &PointEffector2D_get_drag),
        BindInternalCall("OrvixEngine.PointEffector2D::set_drag", &PointEffector2D_set_drag),
        BindInternalCall("OrvixEngine.PointEffector2D::get_angularDrag", &PointEffector2D_get_angularDrag),
        BindInternalCall("OrvixEngine.PointEffector2D::set_angularDrag", &PointEffector2D_set_angularDrag),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceSource", &PointEffector2D_get_forceSource),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceSource", &PointEffector2D_set_forceSource),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceTarget", &PointEffector2D_get_forceTarget),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceTarget", &PointEffector2D_set_forceTarget),
        BindInternalCall("OrvixEngine.PointEffector2D::get_forceMode", &PointEffector2D_get_forceMode),
        BindInternalCall("OrvixEngine.PointEffector2D::set_forceMode", &PointEffector2D_set_forceMode),

        BindInternalCall("OrvixEngine.PlatformEffector2D::get_oneWay", &PlatformEffector2D_get_oneWay),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_oneWay", &PlatformEffector2D_set_oneWay),
        BindInternalCall("OrvixEngine.PlatformEffector2D::get_sideFriction", &PlatformEffector2D_get_sideFriction),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_sideFriction", &PlatformEffector2D_set_sideFriction),
        BindInternalCall("OrvixEngine.PlatformEffector2D::get_sideBounce", &PlatformEffector2D_get_sideBounce),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_sideBounce", &PlatformEffector2D_set_sideBounce),
        BindInternalCall("OrvixEngine.PlatformEffector2D::get_sideAngleVariance",
                         &PlatformEffector2D_get_sideAngleVariance),
        BindInternalCall("OrvixEngine.PlatformEffector2D::set_sideAngleVariance",
                         &PlatformEffector2D_set_sideAngleVariance),

        BindInternalCall("OrvixEngine.SurfaceEffector2D::get_speed", &SurfaceEffector2D_get_speed),
        BindInternalCall("OrvixEngine.SurfaceEffector2D::set_speed", &SurfaceEffector2D_set_speed),
        BindInternalCall("OrvixEngine.SurfaceEffector2D::get_speedVariation", &SurfaceEffector2D_get_speedVariation),
        BindInternalCall("OrvixEngine.SurfaceEffector2D::set_speedVariation", &SurfaceEffector2D_set_speedVariation),
    };
    // Here the groups add up to 5 + 12 + 16 + 8 + 4 = 45 entries. The table is built on the first
    // call and kept, but this line runs on each call, so calling the function again hands the same
    // entries over again.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
