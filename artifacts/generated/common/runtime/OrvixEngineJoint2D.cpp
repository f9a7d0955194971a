// Internal calls of OrvixEngine.Joint2D, AnchoredJoint2D, the five 2D
// joints and ConstantForce2D. A managed component whose native joint is gone raises the
// null-reference exception; the native setters clamp and update the live
// Box2D joint; the constant force stores what it is given. Value types travel by reference, laid out as the native fields.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace
{
// The struct accessors below copy whole values through pointers that managed code supplies, so a
// native struct that grew would write past the managed one. Two 4-byte floats make 8 bytes. These
// checks catch added fields and padding, but not two fields that swapped places.
static_assert(sizeof(JointMotor2D) == 8, "JointMotor2D is two floats");
static_assert(sizeof(JointAngleLimits2D) == 8, "JointAngleLimits2D is two floats");
static_assert(sizeof(JointTranslationLimits2D) == 8, "JointTranslationLimits2D is two floats");
// Three 4-byte floats make 12 bytes; a fourth field would stop the build here rather than corrupt
// the caller's value.
static_assert(sizeof(JointSuspension2D) == 12, "JointSuspension2D is three floats");

// The one lookup behind every accessor below. Unlike a static_cast, the dynamic_cast yields null
// when the native object is of another type, and null stays null, so callers need a single test
// for both cases. T only has to be a class the object can be cast to, which is why ConstantForce2D
// can use these templates as well.
template<class T>
T* Joint2DOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<T*>(ScriptingObjectToObjectOrRaise(self));
}

// Plain accessors, one body per field.
template<class T, class V, V (T::*Get)() const>
V GetJoint2DValue(ScriptingObjectPtr self)
{
    // The getter is a template argument rather than a runtime one, so each instantiation is an
    // ordinary function with the plain signature a managed call needs, and its address can stand
    // in the table.
    T* joint = Joint2DOrRaise<T>(self);
    // V() is the zero value of the type: false for the bool rows and 0 for the float rows. Managed
    // code gets this defined result when there is no joint.
    return joint != nullptr ? (joint->*Get)() : V();
}

// Counterpart of GetJoint2DValue for setters that take their argument by value. Nothing is clamped
// or checked here; the value reaches the native setter as given, and without a joint it is
// dropped.
template<class T, class V, void (T::*Set)(V)>
void SetJoint2DValue(ScriptingObjectPtr self, V value)
{
    if (T* joint = Joint2DOrRaise<T>(self))
        (joint->*Set)(value);
}

// For getters that return a const reference to a struct. The result goes out through the pointer,
// since the managed side passes value types by reference; the rows that use it carry INTERNAL_get_
// names.
template<class T, class V, const V& (T::*Get)() const>
void GetJoint2DStruct(ScriptingObjectPtr self, V* value)
{
    // Without a joint the caller's struct is left untouched, not zeroed, which differs from
    // GetJoint2DValue. The pointer itself is not tested, so the caller must supply storage for a
    // V.
    if (T* joint = Joint2DOrRaise<T>(self))
        *value = (joint->*Get)();
}

// The struct is read through the pointer only once a joint has been found. The native setter
// receives a reference to the caller's memory, valid just for the duration of this call, so it
// must copy what it wants to keep.
template<class T, class V, void (T::*Set)(const V&)>
void SetJoint2DStruct(ScriptingObjectPtr self, const V* value)
{
    if (T* joint = Joint2DOrRaise<T>(self))
        (joint->*Set)(*value);
}

// Calls that take a time step.
template<class T, float (T::*Read)(float) const>
float Joint2DStepValue(ScriptingObjectPtr self, float timeStep)
{
    // The time step is handed on unchanged, with no test for zero or negative values at this
    // level. A missing joint gives 0.
    T* joint = Joint2DOrRaise<T>(self);
    return joint != nullptr ? (joint->*Read)(timeStep) : 0.0f;
}

// Separate from Joint2DStepValue because a Vector2f leaves through a pointer instead of the return
// value. T names the concrete joint, and its own GetReactionForce is the one called.
template<class T>
void Joint2DReactionForce(ScriptingObjectPtr self, float timeStep, Vector2f* value)
{
    // As with the struct getters, the output keeps its previous contents when there is no joint.
    if (T* joint = Joint2DOrRaise<T>(self))
        *value = joint->GetReactionForce(timeStep);
}

ScriptingObjectPtr Joint2D_Get_Custom_PropConnectedBody(ScriptingObjectPtr self)
{
    Joint2D* joint = Joint2DOrRaise<Joint2D>(self);
    // The joint holds its body as a PPtr, which has to be resolved to a live object first. A
    // missing joint and a reference that resolves to nothing both end as a null body.
    Rigidbody2D* body = joint != nullptr ? joint->GetConnectedBody().Dereference() : nullptr;
    // The null test comes before the conversion, so managed code sees a null connected body
    // instead of an exception; only a missing joint goes through the raising lookup.
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

void Joint2D_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // The joint is looked up first, so a missing joint ends the call before the new body is
    // examined.
    Joint2D* joint = Joint2DOrRaise<Joint2D>(self);
    if (joint == nullptr)
        return;
    // The body uses the lookup without OrRaise because null is a legal value here: it clears the
    // connection. An object that is not a Rigidbody2D also becomes null through the dynamic_cast,
    // and so clears it too.
    Rigidbody2D* body = value != nullptr ? dynamic_cast<Rigidbody2D*>(ScriptingObjectToObject(value)) : nullptr;
    joint->SetConnectedBody(PPtr<Rigidbody2D>(body));
}

// Apart from GetJoint2DValue so that the native state can convert to the int that managed code
// receives; that template would demand a getter whose return type is exactly V. Without a joint
// the state is 0.
template<class T>
int Joint2DLimitState(ScriptingObjectPtr self)
{
    T* joint = Joint2DOrRaise<T>(self);
    return joint != nullptr ? joint->GetLimitState() : 0;
}

// F is deduced, so one helper takes functions of any signature. Each template row spells out all
// its arguments, which leaves a single function whose address can be taken.
template<class F>
const void* Joint2DBody(F function)
{
    // Turning a function pointer into a data pointer discards its type. A row whose body does not
    // fit the managed signature still compiles, so the name and the body must be matched by hand.
    return reinterpret_cast<const void*>(function);
}
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineJoint2D()
{
    // The class named in a row must itself declare the accessor: a pointer to an inherited member
    // has the base class's type, and a template argument is not converted from base to derived.
    // The reaction torque rows of the distance, spring and hinge joints therefore name Joint2D and
    // share one instantiation. Names with INTERNAL_get_ or INTERNAL_set_ go to the struct
    // templates, INTERNAL_CALL_ names to Joint2DStepValue.
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Joint2D::get_connectedBody", Joint2DBody(&Joint2D_Get_Custom_PropConnectedBody)},
        {"OrvixEngine.Joint2D::set_connectedBody", Joint2DBody(&Joint2D_Set_Custom_PropConnectedBody)},
        {"OrvixEngine.Joint2D::get_collideConnected", Joint2DBody(&GetJoint2DValue<Joint2D, bool, &Joint2D::GetCollideConnected>)},
        {"OrvixEngine.Joint2D::set_collideConnected", Joint2DBody(&SetJoint2DValue<Joint2D, bool, &Joint2D::SetCollideConnected>)},

        {"OrvixEngine.AnchoredJoint2D::INTERNAL_get_anchor",
         Joint2DBody(&GetJoint2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::GetAnchor>)},
        {"OrvixEngine.AnchoredJoint2D::INTERNAL_set_anchor",
         Joint2DBody(&SetJoint2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::SetAnchor>)},
        {"OrvixEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor",
         Joint2DBody(&GetJoint2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::GetConnectedAnchor>)},
        {"OrvixEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor",
         Joint2DBody(&SetJoint2DStruct<AnchoredJoint2D, Vector2f, &AnchoredJoint2D::SetConnectedAnchor>)},

        {"OrvixEngine.DistanceJoint2D::get_distance", Joint2DBody(&GetJoint2DValue<DistanceJoint2D, float, &DistanceJoint2D::GetDistance>)},
        {"OrvixEngine.DistanceJoint2D::set_distance", Joint2DBody(&SetJoint2DValue<DistanceJoint2D, float, &DistanceJoint2D::SetDistance>)},
        {"OrvixEngine.DistanceJoint2D::get_maxDistanceOnly",
         Joint2DBody(&GetJoint2DValue<DistanceJoint2D, bool, &DistanceJoint2D::GetMaxDistanceOnly>)},
        {"OrvixEngine.DistanceJoint2D::set_maxDistanceOnly",
         Joint2DBody(&SetJoint2DValue<DistanceJoint2D, bool, &DistanceJoint2D::SetMaxDistanceOnly>)},
        {"OrvixEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
         Joint2DBody(&Joint2DReactionForce<DistanceJoint2D>)},
        {"OrvixEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque",
         Joint2DBody(&Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>)},

        {"OrvixEngine.SpringJoint2D::get_distance", Joint2DBody(&GetJoint2DValue<SpringJoint2D, float, &SpringJoint2D::GetDistance>)},
        {"OrvixEngine.SpringJoint2D::set_distance", Joint2DBody(&SetJoint2DValue<SpringJoint2D, float, &SpringJoint2D::SetDistance>)},
        {"OrvixEngine.SpringJoint2D::get_dampingRatio", Joint2DBody(&GetJoint2DValue<SpringJoint2D, float, &SpringJoint2D::GetDampingRatio>)},
        {"OrvixEngine.SpringJoint2D::set_dampingRatio", Joint2DBody(&SetJoint2DValue<SpringJoint2D, float, &SpringJoint2D::SetDampingRatio>)},
        {"OrvixEngine.SpringJoint2D::get_frequency", Joint2DBody(&GetJoint2DValue<SpringJoint2D, float, &SpringJoint2D::GetFrequency>)},
        {"OrvixEngine.SpringJoint2D::set_frequency", Joint2DBody(&SetJoint2DValue<SpringJoint2D, float, &SpringJoint2D::SetFrequency>)},
        {"OrvixEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce", Joint2DBody(&Joint2DReactionForce<SpringJoint2D>)},
        {"OrvixEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque",
         Joint2DBody(&Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>)},

        {"OrvixEngine.HingeJoint2D::get_useMotor", Joint2DBody(&GetJoint2DValue<HingeJoint2D, bool, &HingeJoint2D::GetUseMotor>)},
        {"OrvixEngine.HingeJoint2D::set_useMotor", Joint2DBody(&SetJoint2DValue<HingeJoint2D, bool, &HingeJoint2D::SetUseMotor>)},
        {"OrvixEngine.HingeJoint2D::get_useLimits", Joint2DBody(&GetJoint2DValue<HingeJoint2D, bool, &HingeJoint2D::GetUseLimits>)},
        {"OrvixEngine.HingeJoint2D::set_useLimits", Joint2DBody(&SetJoint2DValue<HingeJoint2D, bool, &HingeJoint2D::SetUseLimits>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_get_motor", Joint2DBody(&GetJoint2DStruct<HingeJoint2D, JointMotor2D, &HingeJoint2D::GetMotor>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_set_motor", Joint2DBody(&SetJoint2DStruct<HingeJoint2D, JointMotor2D, &HingeJoint2D::SetMotor>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_get_limits",
         Joint2DBody(&GetJoint2DStruct<HingeJoint2D, JointAngleLimits2D, &HingeJoint2D::GetLimits>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_set_limits",
         Joint2DBody(&SetJoint2DStruct<HingeJoint2D, JointAngleLimits2D, &HingeJoint2D::SetLimits>)},
        {"OrvixEngine.HingeJoint2D::get_limitState", Joint2DBody(&Joint2DLimitState<HingeJoint2D>)},
        {"OrvixEngine.HingeJoint2D::get_referenceAngle", Joint2DBody(&GetJoint2DValue<HingeJoint2D, float, &HingeJoint2D::GetReferenceAngle>)},
        {"OrvixEngine.HingeJoint2D::get_jointAngle", Joint2DBody(&GetJoint2DValue<HingeJoint2D, float, &HingeJoint2D::GetJointAngle>)},
        {"OrvixEngine.HingeJoint2D::get_jointSpeed", Joint2DBody(&GetJoint2DValue<HingeJoint2D, float, &HingeJoint2D::GetJointSpeed>)},
        {"OrvixEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce", Joint2DBody(&Joint2DReactionForce<HingeJoint2D>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque",
         Joint2DBody(&Joint2DStepValue<Joint2D, &Joint2D::GetReactionTorque>)},
        {"OrvixEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque", Joint2DBody(&Joint2DStepValue<HingeJoint2D, &HingeJoint2D::GetMotorTorque>)},

        {"OrvixEngine.SliderJoint2D::get_angle", Joint2DBody(&GetJoint2DValue<SliderJoint2D, float, &SliderJoint2D::GetAngle>)},
        {"OrvixEngine.SliderJoint2D::set_angle", Joint2DBody(&SetJoint2DValue<SliderJoint2D, float, &SliderJoint2D::SetAngle>)},
        {"OrvixEngine.SliderJoint2D::get_useMotor", Joint2DBody(&GetJoint2DValue<SliderJoint2D, bool, &SliderJoint2D::GetUseMotor>)},
        {"OrvixEngine.SliderJoint2D::set_useMotor", Joint2DBody(&SetJoint2DValue<SliderJoint2D, bool, &SliderJoint2D::SetUseMotor>)},
        {"OrvixEngine.SliderJoint2D::get_useLimits", Joint2DBody(&GetJoint2DValue<SliderJoint2D, bool, &SliderJoint2D::GetUseLimits>)},
        {"OrvixEngine.SliderJoint2D::set_useLimits", Joint2DBody(&SetJoint2DValue<SliderJoint2D, bool, &SliderJoint2D::SetUseLimits>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_get_motor",
         Joint2DBody(&GetJoint2DStruct<SliderJoint2D, JointMotor2D, &SliderJoint2D::GetMotor>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_set_motor",
         Joint2DBody(&SetJoint2DStruct<SliderJoint2D, JointMotor2D, &SliderJoint2D::SetMotor>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_get_limits",
         Joint2DBody(&GetJoint2DStruct<SliderJoint2D, JointTranslationLimits2D, &SliderJoint2D::GetLimits>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_set_limits",
         Joint2DBody(&SetJoint2DStruct<SliderJoint2D, JointTranslationLimits2D, &SliderJoint2D::SetLimits>)},
        {"OrvixEngine.SliderJoint2D::get_limitState", Joint2DBody(&Joint2DLimitState<SliderJoint2D>)},
        {"OrvixEngine.SliderJoint2D::get_referenceAngle",
         Joint2DBody(&GetJoint2DValue<SliderJoint2D, float, &SliderJoint2D::GetReferenceAngle>)},
        {"OrvixEngine.SliderJoint2D::get_jointTranslation",
         Joint2DBody(&GetJoint2DValue<SliderJoint2D, float, &SliderJoint2D::GetJointTranslation>)},
        {"OrvixEngine.SliderJoint2D::get_jointSpeed", Joint2DBody(&GetJoint2DValue<SliderJoint2D, float, &SliderJoint2D::GetJointSpeed>)},
        {"OrvixEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce", Joint2DBody(&Joint2DStepValue<SliderJoint2D, &SliderJoint2D::GetMotorForce>)},

        {"OrvixEngine.WheelJoint2D::INTERNAL_get_suspension",
         Joint2DBody(&GetJoint2DStruct<WheelJoint2D, JointSuspension2D, &WheelJoint2D::GetSuspension>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_set_suspension",
         Joint2DBody(&SetJoint2DStruct<WheelJoint2D, JointSuspension2D, &WheelJoint2D::SetSuspension>)},
        {"OrvixEngine.WheelJoint2D::get_useMotor", Joint2DBody(&GetJoint2DValue<WheelJoint2D, bool, &WheelJoint2D::GetUseMotor>)},
        {"OrvixEngine.WheelJoint2D::set_useMotor", Joint2DBody(&SetJoint2DValue<WheelJoint2D, bool, &WheelJoint2D::SetUseMotor>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_get_motor", Joint2DBody(&GetJoint2DStruct<WheelJoint2D, JointMotor2D, &WheelJoint2D::GetMotor>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_set_motor", Joint2DBody(&SetJoint2DStruct<WheelJoint2D, JointMotor2D, &WheelJoint2D::SetMotor>)},
        {"OrvixEngine.WheelJoint2D::get_jointTranslation",
         Joint2DBody(&GetJoint2DValue<WheelJoint2D, float, &WheelJoint2D::GetJointTranslation>)},
        {"OrvixEngine.WheelJoint2D::get_jointSpeed", Joint2DBody(&GetJoint2DValue<WheelJoint2D, float, &WheelJoint2D::GetJointSpeed>)},
        {"OrvixEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque", Joint2DBody(&Joint2DStepValue<WheelJoint2D, &WheelJoint2D::GetMotorTorque>)},
    };
    // The count is computed from the array, so added rows are registered without another edit.
    // This works only while kEntries is a true array and not a pointer.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// A registration of its own, so it has to be called in addition to the joint one; neither function
// calls the other.
void RegisterInternalCalls_OrvixEngineConstantForce2D()
{
    // Reuses the joint accessors: the two vectors travel through pointers and the torque as a
    // plain float. A missing component therefore reads as torque 0, while the vector getters leave
    // the caller's value as it was.
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.ConstantForce2D::INTERNAL_get_force",
         Joint2DBody(&GetJoint2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::GetForce>)},
        {"OrvixEngine.ConstantForce2D::INTERNAL_set_force",
         Joint2DBody(&SetJoint2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::SetForce>)},
        {"OrvixEngine.ConstantForce2D::INTERNAL_get_relativeForce",
         Joint2DBody(&GetJoint2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::GetRelativeForce>)},
        {"OrvixEngine.ConstantForce2D::INTERNAL_set_relativeForce",
         Joint2DBody(&SetJoint2DStruct<ConstantForce2D, Vector2f, &ConstantForce2D::SetRelativeForce>)},
        {"OrvixEngine.ConstantForce2D::get_torque", Joint2DBody(&GetJoint2DValue<ConstantForce2D, float, &ConstantForce2D::GetTorque>)},
        {"OrvixEngine.ConstantForce2D::set_torque", Joint2DBody(&SetJoint2DValue<ConstantForce2D, float, &ConstantForce2D::SetTorque>)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
