// Internal calls of OrvixEngine.Rigidbody. A managed body whose native body
// is gone raises the null-reference exception; sleepVelocity,
// sleepAngularVelocity and useConeFriction are retired: they read 0 and
// ignore writes.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include <cstdint>

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Manager/PhysicsScripting.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"

namespace
{
// The body keeps the mode in one byte; any mode but 0 must stay switched on.
uint8_t InterpolationByte(int mode)
{
    // Zero is the one mode that switches interpolation off, so it is answered first. Below this
    // line a result of 0 would turn off a body that the script asked to interpolate.
    if (mode == 0)
        return 0;
    // Modes 1 to 255 fit the byte and pass unchanged, so 2 stays 2. Anything outside becomes 1
    // instead of being cut down by the cast: 256 would be cut to 0 and read as off, and -1 would
    // turn into 255. The range test has to come before the cast for this to hold.
    return mode > 0 && mode < 256 ? static_cast<uint8_t>(mode) : 1;
}
}

// --- OrvixEngine.Rigidbody ---------------------------------------------------------------------

ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_velocity, Vector3f, native->GetVelocity())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_velocity, Vector3f, native->SetVelocity(*value))
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_angularVelocity, Vector3f, native->GetAngularVelocity())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_angularVelocity, Vector3f,
                  native->SetAngularVelocity(*value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropDrag, float, native->GetActorDrag())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropDrag, float, native->SetDrag(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropAngularDrag, float, native->GetActorAngularDrag())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropAngularDrag, float, native->SetAngularDrag(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropMass, float, native->GetActorMass())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropMass, float, native->SetMass(value))

void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(ScriptingRef<Rigidbody> self, float density)
{
    // The pointer is declared inside the condition, so the density is passed on only when a native
    // body was found. If none came back, the raise has already been done by the helper and nothing
    // more happens here. The other calls in this file that return nothing and act on a body follow
    // the same pattern.
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->SetDensity(density);
}

// The last macro argument is an expression over names the macro supplies: native is the body, and
// value is what the script passed. In these plain forms value is used directly, while the _REF
// forms take it through a pointer and write *value. A new property has to pick the form that
// matches how the managed side passes its type. Constraints and collision detection mode go
// through unchecked; of the enum properties here, only interpolation is adjusted on the way.
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropUseGravity, bool, native->GetActorUseGravity())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropUseGravity, bool, native->SetUseGravity(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropMaxDepenetrationVelocity, float,
                  native->GetMaxDepenetrationVelocity())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropMaxDepenetrationVelocity, float,
                  native->SetMaxDepenetrationVelocity(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropIsKinematic, bool, native->GetIsKinematic())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropIsKinematic, bool, native->SetIsKinematic(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropFreezeRotation, bool, native->GetFreezeRotation())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropFreezeRotation, bool, native->SetFreezeRotation(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropConstraints, ScriptingEnum<ManagedEnum::RigidbodyConstraints>, native->GetConstraints())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropConstraints, ScriptingEnum<ManagedEnum::RigidbodyConstraints>, native->SetConstraints(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropCollisionDetectionMode, ScriptingEnum<ManagedEnum::CollisionDetectionMode>, native->GetCollisionDetectionMode())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropCollisionDetectionMode, ScriptingEnum<ManagedEnum::CollisionDetectionMode>,
                  native->SetCollisionDetectionMode(value))

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingRef<Rigidbody> self, const Vector3f* force, ScriptingEnum<ManagedEnum::ForceMode> mode)
{
    // The force comes in by address and is handed over as a value, while the mode goes on exactly
    // as given: this layer checks neither its range nor the size of the vector. A limit on either
    // would have to live in Rigidbody::AddForce.
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->AddForce(*force, mode);
}

// The vector is not turned into another frame here. It reaches AddRelativeForce just as the script
// wrote it, so converting it before the call as well would risk applying the rotation twice.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptingRef<Rigidbody> self, const Vector3f* force, ScriptingEnum<ManagedEnum::ForceMode> mode)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->AddRelativeForce(*force, mode);
}

// This has exactly the same signature as the AddForce binding, so the compiler cannot tell them
// apart. The native method named here and the pairing in the registration table are what keep a
// torque from being applied as a force.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptingRef<Rigidbody> self, const Vector3f* torque, ScriptingEnum<ManagedEnum::ForceMode> mode)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->AddTorque(*torque, mode);
}

// As with the relative force, the torque is passed on unconverted and the choice of native method
// alone carries the difference from AddTorque.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(ScriptingRef<Rigidbody> self, const Vector3f* torque, ScriptingEnum<ManagedEnum::ForceMode> mode)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->AddRelativeTorque(*torque, mode);
}

// Force and position have the same pointer type, so swapping them would still compile. Their order
// has to agree in three places: the managed declaration, this parameter list and the native call.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptingRef<Rigidbody> self, const Vector3f* force, const Vector3f* position, ScriptingEnum<ManagedEnum::ForceMode> mode)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->AddForceAtPosition(*force, *position, mode);
}

// Radius and upwards modifier are neighbouring floats, and the explosion force is a float too, so
// a mix-up would go unnoticed by the compiler. The order used here is force, centre, radius,
// upwards modifier, mode, and the native call repeats it. A zero or negative radius is not
// filtered at this level.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(ScriptingRef<Rigidbody> self, float explosionForce, const Vector3f* explosionPosition,
                                                      float explosionRadius, float upwardsModifier, ScriptingEnum<ManagedEnum::ForceMode> mode)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->AddExplosionForce(explosionForce, *explosionPosition, explosionRadius, upwardsModifier, mode);
}

// The native method answers through two output arguments, and this binding turns the first of them
// into a return value. The second, a squared distance, is not passed on to the script.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptingRef<Rigidbody> self, const Vector3f* position)
{
    Rigidbody* body = NativeOrRaise<Rigidbody>(self);
    // A result has to be returned even after the raise, so a missing body gives the zero vector.
    // That value is only a filler and does not mean that the closest point is the origin.
    if (body == nullptr)
        return Vector3f::zero;
    // Both locals are there to be filled by the call below and hold nothing meaningful before it.
    // The distance is needed only because the native signature asks for it.
    Vector3f closest;
    float sqrDistance;
    body->ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

// The point is handed over in the form the script gave it, and GetRelativePointVelocity is the one
// that interprets it. The binding for GetPointVelocity has an identical signature, so the two
// differ only in the native method they call.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(ScriptingRef<Rigidbody> self, const Vector3f* relativePoint)
{
    Rigidbody* body = NativeOrRaise<Rigidbody>(self);
    // The null test comes before the dereference, so the native call is made only on a body that
    // exists; otherwise the zero vector fills the return value.
    return body != nullptr ? body->GetRelativePointVelocity(*relativePoint) : Vector3f::zero;
}

// A world-space point is expected, as the parameter name says, and no conversion is done. A script
// that holds a point relative to the body should use the call above instead of this one.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(ScriptingRef<Rigidbody> self, const Vector3f* worldPoint)
{
    Rigidbody* body = NativeOrRaise<Rigidbody>(self);
    return body != nullptr ? body->GetPointVelocity(*worldPoint) : Vector3f::zero;
}

// These values are structs, so the _REF macros are used and the setters dereference value. The
// world centre of mass has a getter only, which makes it read-only for scripts, while the local
// centre, the inertia tensor and its rotation can all be written. Tensor and tensor rotation are
// separate properties with separate native setters, so a script that replaces both makes two
// calls.
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_centerOfMass, Vector3f, native->GetCenterOfMass())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_centerOfMass, Vector3f, native->SetCenterOfMass(*value))
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass, Vector3f,
                  native->GetWorldCenterOfMass())
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation, Quaternionf,
                  native->GetInertiaTensorRotation())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation, Quaternionf,
                  native->SetInertiaTensorRotation(*value))
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor, Vector3f, native->GetInertiaTensor())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor, Vector3f,
                  native->SetInertiaTensor(*value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropDetectCollisions, bool, native->GetDetectCollisions())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropDetectCollisions, bool, native->SetDetectCollisions(value))
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_position, Vector3f, native->GetPosition())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_position, Vector3f, native->SetPosition(*value))
ORVIX_BINDING_GET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_get_rotation, Quaternionf, native->GetRotation())
ORVIX_BINDING_SET_REF(Rigidbody, Rigidbody_CUSTOM_INTERNAL_set_rotation, Quaternionf, native->SetRotation(*value))

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingRef<Rigidbody> self, const Vector3f* position)
{
    // This is kept apart from the position setter, which calls SetPosition. The two take the same
    // vector but go to different native methods, so one must not be replaced by the other to save
    // a binding.
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->MovePosition(*position);
}

// The same split holds for rotation: the property setter calls SetRotation and this call goes to
// MoveRotation. The quaternion is passed as it is, with no normalising at this level.
void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingRef<Rigidbody> self, const Quaternionf* rotation)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->MoveRotation(*rotation);
}

// Reading widens the native value to int before it becomes the managed enum. Writing goes the
// other way through InterpolationByte, so a script that sets 300 hands 1 to the body, while one
// that sets 0 hands over 0. The two directions are therefore not exact mirrors for values outside
// 0 to 255.
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropInterpolation, ScriptingEnum<ManagedEnum::RigidbodyInterpolation>, static_cast<int>(native->GetInterpolation()))
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropInterpolation, ScriptingEnum<ManagedEnum::RigidbodyInterpolation>,
                  native->SetInterpolation(InterpolationByte(value)))

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(ScriptingRef<Rigidbody> self)
{
    // Nothing is returned, so a script that wants to know whether the body is now at rest has to
    // ask through IsSleeping.
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->Sleep();
}

// Sleep state is asked from the body on each call; the binding keeps no copy that Sleep or WakeUp
// would need to refresh.
bool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(ScriptingRef<Rigidbody> self)
{
    Rigidbody* body = NativeOrRaise<Rigidbody>(self);
    // The short circuit keeps IsSleeping from being called on null. A missing body thus yields
    // false, the same answer as a body that is awake, and only the raised exception tells them
    // apart.
    return body != nullptr && body->IsSleeping();
}

// Counterpart of the Sleep binding, with the same handling of a missing body: the exception is
// raised and no state changes.
void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(ScriptingRef<Rigidbody> self)
{
    if (Rigidbody* body = NativeOrRaise<Rigidbody>(self))
        body->WakeUp();
}

// The iteration count is the only int in this group; the thresholds and limits are floats. No
// value is clamped here, so a negative count or threshold arrives at the native setter as written.
// The sleep threshold bound here is the live setting, in contrast to the two retired sleep
// velocities below.
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropSolverIterationCount, int, native->GetSolverIterationCount())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropSolverIterationCount, int, native->SetSolverIterationCount(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropSleepThreshold, float, native->GetSleepThreshold())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropSleepThreshold, float, native->SetSleepThreshold(value))
ORVIX_BINDING_GET(Rigidbody, Rigidbody_Get_Custom_PropMaxAngularVelocity, float, native->GetMaxAngularVelocity())
ORVIX_BINDING_SET(Rigidbody, Rigidbody_Set_Custom_PropMaxAngularVelocity, float, native->SetMaxAngularVelocity(value))

// The retired settings: the body must exist, the value is not kept.
float Rigidbody_Get_Custom_PropRetiredFloat(ScriptingRef<Rigidbody> self)
{
    // The result is thrown away on purpose: the call is made for its exception. Without it,
    // reading a retired property of a destroyed body would quietly give 0, unlike the other
    // properties of the class.
    self.NativeOrRaise();
    return 0.0f;
}

// The float has no name because it is never read. It must stay in the signature all the same,
// since the managed setter passes it. One function serves both sleepVelocity and
// sleepAngularVelocity.
void Rigidbody_Set_Custom_PropRetiredFloat(ScriptingRef<Rigidbody> self, float)
{
    self.NativeOrRaise();
}

// A bool version is needed beside the float one because the return type has to match the managed
// property. It stands behind useConeFriction, which reads false whatever was written before.
bool Rigidbody_Get_Custom_PropRetiredBool(ScriptingRef<Rigidbody> self)
{
    self.NativeOrRaise();
    return false;
}

// Like the float setter, this one resolves the body for the exception and drops the value, so
// scripts that still assign the property keep running.
void Rigidbody_Set_Custom_PropRetiredBool(ScriptingRef<Rigidbody> self, bool)
{
    self.NativeOrRaise();
}

// The binding takes the hit record before the distance, following the managed call, while the
// native sweep takes the distance first and the hit last. The native result goes into a local hit
// and is translated for the script only on success.
bool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(ScriptingRef<Rigidbody> self, const Vector3f* direction, ManagedRaycastHit* hitInfo, float distance)
{
    // Clearing comes first so that both ways of returning false, a missing body and a sweep that
    // meets nothing, leave the script with an empty record instead of what its variable held
    // before.
    ClearManagedRaycastHit(*hitInfo);
    Rigidbody* body = NativeOrRaise<Rigidbody>(self);
    RaycastHit hit;
    // The order of the two tests matters: *body may be formed only once null is ruled out.
    // Direction and distance go on unchanged, so a zero direction or a negative distance is for
    // SweepTest to deal with.
    if (body == nullptr || !PhysicsScripting::SweepTest(*body, *direction, distance, hit))
        return false;
    // Reached only after a hit, so the local record has been filled by the sweep. The managed
    // record has its own layout, which is why it is written by a helper and not assigned.
    WriteManagedRaycastHit(hit, *hitInfo);
    return true;
}

// Unlike SweepTest, this one has no record to clear, because the whole result is a new managed
// array.
ScriptingArrayOf<ManagedRaycastHit> Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(ScriptingRef<Rigidbody> self, const Vector3f* direction, float distance)
{
    Rigidbody* body = NativeOrRaise<Rigidbody>(self);
    // Null is returned only for a missing body. A sweep that finds nothing still goes on to the
    // array helper below with an empty result, so the two cases take different paths.
    if (body == nullptr)
        return nullptr;
    // The native results live in a temporary that lasts until the end of this statement, long
    // enough for the helper to build the managed array from them.
    return CreateManagedRaycastHitArray(PhysicsScripting::SweepTestAll(*body, *direction, distance));
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineRigidbody()
{
    // Each string is the full managed name that Mono looks up, namespace, class and method, so it
    // must match the declaration in the engine assembly letter for letter. Struct properties use
    // the INTERNAL_get_ and INTERNAL_set_ names and simple ones plain get_ and set_. Many
    // functions share a signature, for example AddForce and AddTorque, so a name paired with the
    // wrong one still compiles. The retired float functions appear twice, once for each sleep
    // velocity.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_velocity", &Rigidbody_CUSTOM_INTERNAL_get_velocity),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_velocity", &Rigidbody_CUSTOM_INTERNAL_set_velocity),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_angularVelocity",
                         &Rigidbody_CUSTOM_INTERNAL_get_angularVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_angularVelocity",
                         &Rigidbody_CUSTOM_INTERNAL_set_angularVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::get_drag", &Rigidbody_Get_Custom_PropDrag),
        BindInternalCall("OrvixEngine.Rigidbody::set_drag", &Rigidbody_Set_Custom_PropDrag),
        BindInternalCall("OrvixEngine.Rigidbody::get_angularDrag", &Rigidbody_Get_Custom_PropAngularDrag),
        BindInternalCall("OrvixEngine.Rigidbody::set_angularDrag", &Rigidbody_Set_Custom_PropAngularDrag),
        BindInternalCall("OrvixEngine.Rigidbody::get_mass", &Rigidbody_Get_Custom_PropMass),
        BindInternalCall("OrvixEngine.Rigidbody::set_mass", &Rigidbody_Set_Custom_PropMass),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_SetDensity", &Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity),
        BindInternalCall("OrvixEngine.Rigidbody::get_useGravity", &Rigidbody_Get_Custom_PropUseGravity),
        BindInternalCall("OrvixEngine.Rigidbody::set_useGravity", &Rigidbody_Set_Custom_PropUseGravity),
        BindInternalCall("OrvixEngine.Rigidbody::get_maxDepenetrationVelocity",
                         &Rigidbody_Get_Custom_PropMaxDepenetrationVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::set_maxDepenetrationVelocity",
                         &Rigidbody_Set_Custom_PropMaxDepenetrationVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::get_isKinematic", &Rigidbody_Get_Custom_PropIsKinematic),
        BindInternalCall("OrvixEngine.Rigidbody::set_isKinematic", &Rigidbody_Set_Custom_PropIsKinematic),
        BindInternalCall("OrvixEngine.Rigidbody::get_freezeRotation", &Rigidbody_Get_Custom_PropFreezeRotation),
        BindInternalCall("OrvixEngine.Rigidbody::set_freezeRotation", &Rigidbody_Set_Custom_PropFreezeRotation),
        BindInternalCall("OrvixEngine.Rigidbody::get_constraints", &Rigidbody_Get_Custom_PropConstraints),
        BindInternalCall("OrvixEngine.Rigidbody::set_constraints", &Rigidbody_Set_Custom_PropConstraints),
        BindInternalCall("OrvixEngine.Rigidbody::get_collisionDetectionMode",
                         &Rigidbody_Get_Custom_PropCollisionDetectionMode),
        BindInternalCall("OrvixEngine.Rigidbody::set_collisionDetectionMode",
                         &Rigidbody_Set_Custom_PropCollisionDetectionMode),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_AddForce", &Rigidbody_CUSTOM_INTERNAL_CALL_AddForce),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_AddTorque", &Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_centerOfMass",
                         &Rigidbody_CUSTOM_INTERNAL_get_centerOfMass),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_centerOfMass",
                         &Rigidbody_CUSTOM_INTERNAL_set_centerOfMass),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_worldCenterOfMass",
                         &Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation",
                         &Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation",
                         &Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_inertiaTensor",
                         &Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_inertiaTensor",
                         &Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor),
        BindInternalCall("OrvixEngine.Rigidbody::get_detectCollisions", &Rigidbody_Get_Custom_PropDetectCollisions),
        BindInternalCall("OrvixEngine.Rigidbody::set_detectCollisions", &Rigidbody_Set_Custom_PropDetectCollisions),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_position", &Rigidbody_CUSTOM_INTERNAL_get_position),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_position", &Rigidbody_CUSTOM_INTERNAL_set_position),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_get_rotation", &Rigidbody_CUSTOM_INTERNAL_get_rotation),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_set_rotation", &Rigidbody_CUSTOM_INTERNAL_set_rotation),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_MovePosition",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation),
        BindInternalCall("OrvixEngine.Rigidbody::get_interpolation", &Rigidbody_Get_Custom_PropInterpolation),
        BindInternalCall("OrvixEngine.Rigidbody::set_interpolation", &Rigidbody_Set_Custom_PropInterpolation),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_Sleep", &Rigidbody_CUSTOM_INTERNAL_CALL_Sleep),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_IsSleeping", &Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_WakeUp", &Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp),
        BindInternalCall("OrvixEngine.Rigidbody::get_solverIterationCount",
                         &Rigidbody_Get_Custom_PropSolverIterationCount),
        BindInternalCall("OrvixEngine.Rigidbody::set_solverIterationCount",
                         &Rigidbody_Set_Custom_PropSolverIterationCount),
        BindInternalCall("OrvixEngine.Rigidbody::get_sleepThreshold", &Rigidbody_Get_Custom_PropSleepThreshold),
        BindInternalCall("OrvixEngine.Rigidbody::set_sleepThreshold", &Rigidbody_Set_Custom_PropSleepThreshold),
        BindInternalCall("OrvixEngine.Rigidbody::get_maxAngularVelocity", &Rigidbody_Get_Custom_PropMaxAngularVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::set_maxAngularVelocity", &Rigidbody_Set_Custom_PropMaxAngularVelocity),
        BindInternalCall("OrvixEngine.Rigidbody::get_sleepVelocity", &Rigidbody_Get_Custom_PropRetiredFloat),
        BindInternalCall("OrvixEngine.Rigidbody::set_sleepVelocity", &Rigidbody_Set_Custom_PropRetiredFloat),
        BindInternalCall("OrvixEngine.Rigidbody::get_sleepAngularVelocity", &Rigidbody_Get_Custom_PropRetiredFloat),
        BindInternalCall("OrvixEngine.Rigidbody::set_sleepAngularVelocity", &Rigidbody_Set_Custom_PropRetiredFloat),
        BindInternalCall("OrvixEngine.Rigidbody::get_useConeFriction", &Rigidbody_Get_Custom_PropRetiredBool),
        BindInternalCall("OrvixEngine.Rigidbody::set_useConeFriction", &Rigidbody_Set_Custom_PropRetiredBool),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_SweepTest", &Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest),
        BindInternalCall("OrvixEngine.Rigidbody::INTERNAL_CALL_SweepTestAll",
                         &Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll),
    };
    // The count is worked out from the array itself, so a new entry needs no second edit. This
    // works only while kEntries is a real array; for a pointer the division would give a wrong
    // count.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
