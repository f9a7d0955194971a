// Internal calls of OrvixEngine.WheelCollider.
#include <cstddef>

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Wheels/WheelCollider.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

// OrvixEngine.WheelHit as the engine assembly lays it out.
struct ManagedWheelHit
{
    // Being static, this name takes no room in the struct and does not shift the fields below,
    // which have to line up with the managed ones.
    static constexpr const char* kManagedName = "OrvixEngine.WheelHit";
    // Field order is part of the contract with the managed struct. Adding, removing or moving a
    // field here has to be done together with the same change in the engine assembly.
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    ScriptingObjectPtr collider; // stored only through the write barrier
};
// The four vectors take 48 bytes and the three floats bring that to 60. An 8-byte pointer must
// start on a multiple of 8, so 4 bytes of padding put collider at 64 and the total at 72. The
// build stops here if a field changes the layout, and also on a host with 4-byte pointers, where
// these numbers do not hold.
static_assert(sizeof(ManagedWheelHit) == 72 && offsetof(ManagedWheelHit, collider) == 64,
              "WheelHit as the engine assembly lays it out on a 64-bit host");

// The wheel's contact is fetched into a native record and then copied field by field. A block copy
// would not do, because the native record refers to a native collider where the script expects a
// managed object.
bool WheelCollider_CUSTOM_GetGroundHit(ScriptingRef<WheelCollider> self, ManagedWheelHit* out)
{
    WheelCollider* native = self.NativeOrRaise();
    WheelGroundHit hit;
    // Three cases give the same false: no native wheel, no output record, or no ground contact.
    // The tests run in that order, so GetGroundHit is called only when its answer can be
    // delivered. In all three the script's record is left as it was, unlike the rigidbody sweep,
    // which clears it first.
    if (native == nullptr || out == nullptr || !native->GetGroundHit(hit))
        return false;
    // From here on success is certain, so the script never sees a record that is only half filled
    // because of a failed query.
    out->point = hit.point;
    out->normal = hit.normal;
    out->forwardDir = hit.forwardDir;
    out->sidewaysDir = hit.sidewaysDir;
    out->force = hit.force;
    out->forwardSlip = hit.forwardSlip;
    out->sidewaysSlip = hit.sidewaysSlip;
    // The collider is first turned into its managed object and then stored with the write barrier,
    // which tells the garbage collector about the new reference. A plain assignment would skip
    // that step; the values above are no references and need none.
    ScriptingStoreReference(&out->collider, ObjectToScriptingObject(hit.collider));
    return true;
}

// Both results are written through the caller's addresses. When the wheel is missing they stay
// untouched, so the values a script passed in remain there beside the exception.
void WheelCollider_CUSTOM_GetWorldPose(ScriptingRef<WheelCollider> self, Vector3f* position, Quaternionf* rotation)
{
    if (WheelCollider* native = self.NativeOrRaise())
        native->GetWorldPose(*position, *rotation);
}

// The two step counts are both ints and are told apart only by position: first the one for below
// the threshold, then the one for above. Neither they nor the speed are checked here.
void WheelCollider_CUSTOM_ConfigureVehicleSubsteps(ScriptingRef<WheelCollider> self, float speedThreshold, int below, int above)
{
    if (WheelCollider* native = self.NativeOrRaise())
        native->ConfigureVehicleSubsteps(speedThreshold, below, above);
}

// The spring and the two friction curves travel as whole structs. A script that wants to alter one
// member reads the struct, changes its copy and assigns it back, since there is no binding for a
// single member. The grounded state, the sprung mass and the rpm are results of the simulation and
// have getters only.
ORVIX_BINDING_GET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_get_center, Vector3f, native->GetCenter())
ORVIX_BINDING_SET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_set_center, Vector3f, native->SetCenter(*value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropRadius, float, native->SetRadius(value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropSuspensionDistance, float, native->GetSuspensionDistance())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropSuspensionDistance, float, native->SetSuspensionDistance(value))
ORVIX_BINDING_GET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring, JointSpring, native->GetSuspensionSpring())
ORVIX_BINDING_SET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring, JointSpring, native->SetSuspensionSpring(*value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropForceAppPointDistance, float, native->GetForceAppPointDistance())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropForceAppPointDistance, float, native->SetForceAppPointDistance(value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropMass, float, native->GetMass())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropMass, float, native->SetMass(value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropWheelDampingRate, float, native->GetWheelDampingRate())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropWheelDampingRate, float, native->SetWheelDampingRate(value))
ORVIX_BINDING_GET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_get_forwardFriction, WheelFrictionCurve, native->GetForwardFriction())
ORVIX_BINDING_SET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_set_forwardFriction, WheelFrictionCurve,
                      native->SetForwardFriction(*value))
ORVIX_BINDING_GET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction, WheelFrictionCurve,
                      native->GetSidewaysFriction())
ORVIX_BINDING_SET_REF(WheelCollider, WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction, WheelFrictionCurve,
                      native->SetSidewaysFriction(*value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropMotorTorque, float, native->GetMotorTorque())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropMotorTorque, float, native->SetMotorTorque(value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropBrakeTorque, float, native->GetBrakeTorque())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropBrakeTorque, float, native->SetBrakeTorque(value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropSteerAngle, float, native->GetSteerAngle())
ORVIX_BINDING_SET(WheelCollider, WheelCollider_Set_Custom_PropSteerAngle, float, native->SetSteerAngle(value))
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropIsGrounded, bool, native->IsGrounded())
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropSprungMass, float, native->GetSprungMass())
ORVIX_BINDING_GET(WheelCollider, WheelCollider_Get_Custom_PropRpm, float, native->GetRpm())

void RegisterInternalCalls_OrvixEngineWheelCollider()
{
    // ORVIX_BIND_PROPERTY takes the class name, the bare property name and both accessors, so it
    // suits properties that can be read and written under plain names. Struct properties use the
    // INTERNAL_ names, and read-only ones have no setter to give, so these are bound entry by
    // entry.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_get_center", &WheelCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_set_center", &WheelCollider_CUSTOM_INTERNAL_set_center),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "radius", WheelCollider_Get_Custom_PropRadius, WheelCollider_Set_Custom_PropRadius),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "suspensionDistance", WheelCollider_Get_Custom_PropSuspensionDistance,
                            WheelCollider_Set_Custom_PropSuspensionDistance),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_get_suspensionSpring", &WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_set_suspensionSpring", &WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "forceAppPointDistance", WheelCollider_Get_Custom_PropForceAppPointDistance,
                            WheelCollider_Set_Custom_PropForceAppPointDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "mass", WheelCollider_Get_Custom_PropMass, WheelCollider_Set_Custom_PropMass),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "wheelDampingRate", WheelCollider_Get_Custom_PropWheelDampingRate,
                            WheelCollider_Set_Custom_PropWheelDampingRate),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_get_forwardFriction", &WheelCollider_CUSTOM_INTERNAL_get_forwardFriction),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_set_forwardFriction", &WheelCollider_CUSTOM_INTERNAL_set_forwardFriction),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_get_sidewaysFriction", &WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction),
        BindInternalCall("OrvixEngine.WheelCollider::INTERNAL_set_sidewaysFriction", &WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "motorTorque", WheelCollider_Get_Custom_PropMotorTorque,
                            WheelCollider_Set_Custom_PropMotorTorque),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "brakeTorque", WheelCollider_Get_Custom_PropBrakeTorque,
                            WheelCollider_Set_Custom_PropBrakeTorque),
        ORVIX_BIND_PROPERTY("OrvixEngine.WheelCollider", "steerAngle", WheelCollider_Get_Custom_PropSteerAngle,
                            WheelCollider_Set_Custom_PropSteerAngle),
        BindInternalCall("OrvixEngine.WheelCollider::get_isGrounded", &WheelCollider_Get_Custom_PropIsGrounded),
        BindInternalCall("OrvixEngine.WheelCollider::ConfigureVehicleSubsteps", &WheelCollider_CUSTOM_ConfigureVehicleSubsteps),
        BindInternalCall("OrvixEngine.WheelCollider::get_sprungMass", &WheelCollider_Get_Custom_PropSprungMass),
        BindInternalCall("OrvixEngine.WheelCollider::GetGroundHit", &WheelCollider_CUSTOM_GetGroundHit),
        BindInternalCall("OrvixEngine.WheelCollider::GetWorldPose", &WheelCollider_CUSTOM_GetWorldPose),
        BindInternalCall("OrvixEngine.WheelCollider::get_rpm", &WheelCollider_Get_Custom_PropRpm),
    };
    // Dividing the sizes counts the entries after the macros have been expanded, so the total is
    // right however many entries one property line produces.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
