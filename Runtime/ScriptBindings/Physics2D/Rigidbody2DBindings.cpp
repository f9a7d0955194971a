// Internal calls of OrvixEngine.Rigidbody2D. A managed body whose native
// body is gone raises the null-reference exception; without a Box2D body the
// calls act on the stored settings or answer zero.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"

namespace
{
// Factor of pi/180 rounded to seven decimals, so 180 becomes about 3.141594. In this binding layer
// it is applied in the MoveRotation call alone; the rotation and angularVelocity accessors below
// hand their values to and from the native body unscaled. The unnamed namespace keeps the constant
// local to this translation unit.
const float kRigidbody2DBindingDegreesToRadians = 0.0174533f;
}

// --- OrvixEngine.Rigidbody2D -------------------------------------------------------------------

ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropMass, float, native->GetMass())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropMass, float, native->SetMass(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropDrag, float, native->GetLinearDrag())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropDrag, float, native->SetLinearDrag(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropAngularDrag, float, native->GetAngularDrag())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropAngularDrag, float, native->SetAngularDrag(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropGravityScale, float, native->GetGravityScale())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropGravityScale, float, native->SetGravityScale(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropInertia, float, native->GetInertia())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropInertia, float, native->SetInertia(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropRotation, float, native->GetRotation())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropRotation, float, native->SetRotation(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropAngularVelocity, float, native->GetAngularVelocity())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropAngularVelocity, float, native->SetAngularVelocity(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropIsKinematic, bool, native->GetIsKinematic())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropIsKinematic, bool, native->SetIsKinematic(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropFixedAngle, bool, native->GetFixedAngle())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropFixedAngle, bool, native->SetFixedAngle(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropSimulated, bool, native->IsSimulated())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropSimulated, bool, native->SetSimulated(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropInterpolation, ScriptingEnum<ManagedEnum::RigidbodyInterpolation2D>, native->GetInterpolation())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropInterpolation, ScriptingEnum<ManagedEnum::RigidbodyInterpolation2D>, native->SetInterpolation(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropSleepMode, ScriptingEnum<ManagedEnum::RigidbodySleepMode2D>, native->GetSleepMode())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropSleepMode, ScriptingEnum<ManagedEnum::RigidbodySleepMode2D>, native->SetSleepMode(value))
ORVIX_BINDING_GET(Rigidbody2D, Rigidbody2D_Get_Custom_PropCollisionDetectionMode, ScriptingEnum<ManagedEnum::CollisionDetectionMode2D>,
                  native->GetCollisionDetectionMode())
ORVIX_BINDING_SET(Rigidbody2D, Rigidbody2D_Set_Custom_PropCollisionDetectionMode, ScriptingEnum<ManagedEnum::CollisionDetectionMode2D>,
                  native->SetCollisionDetectionMode(value))
ORVIX_BINDING_GET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass, Vector2f, native->GetCenterOfMass())
ORVIX_BINDING_SET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass, Vector2f,
                  native->SetCenterOfMass(*value))
ORVIX_BINDING_GET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass, Vector2f,
                  native->GetWorldCenterOfMass())
ORVIX_BINDING_GET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_get_position, Vector2f, native->GetPosition())
ORVIX_BINDING_SET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_set_position, Vector2f, native->SetPosition(*value))
ORVIX_BINDING_GET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_get_velocity, Vector2f, native->GetVelocity())
ORVIX_BINDING_SET_REF(Rigidbody2D, Rigidbody2D_CUSTOM_INTERNAL_set_velocity, Vector2f, native->SetVelocity(*value))

bool Rigidbody2D_CUSTOM_IsSleeping(ScriptingRef<Rigidbody2D> self)
{
    // Resolving the handle comes first because it is the step that raises the managed exception
    // for a destroyed body. The result still has to be tested, since control can come back here
    // with a null pointer.
    Rigidbody2D* body = self.NativeOrRaise();
    // The && stops at a null pointer, so the native method is never called through one and the
    // answer is false.
    return body != nullptr && body->IsSleeping();
}

// This asks the native body directly rather than negating Rigidbody2D_CUSTOM_IsSleeping. The two
// differ for a null pointer: both return false then, so a false from one must not be read as a
// true from the other.
bool Rigidbody2D_CUSTOM_IsAwake(ScriptingRef<Rigidbody2D> self)
{
    Rigidbody2D* body = self.NativeOrRaise();
    // The null test has to stay on the left of &&, as the right side dereferences the pointer.
    return body != nullptr && body->IsAwake();
}

// Shares one native setter with Rigidbody2D_CUSTOM_WakeUp: true puts the body to sleep and false
// wakes it. A change to SetSleeping therefore affects both managed calls.
void Rigidbody2D_CUSTOM_Sleep(ScriptingRef<Rigidbody2D> self)
{
    // The pointer is declared inside the condition, so it exists only where it is known to be
    // non-null. With a null result the call ends without touching any state, and the function has
    // no return value to report that.
    if (Rigidbody2D* body = self.NativeOrRaise())
        body->SetSleeping(true);
}

// The counterpart of Rigidbody2D_CUSTOM_Sleep, passing false to the same setter.
void Rigidbody2D_CUSTOM_WakeUp(ScriptingRef<Rigidbody2D> self)
{
    if (Rigidbody2D* body = self.NativeOrRaise())
        body->SetSleeping(false);
}

// The vector arrives by pointer, not by value, as in the other INTERNAL_CALL functions that take a
// Vector2f. The managed declaration has to pass it by reference to match; a mismatch would not be
// noticed by the C++ compiler.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingRef<Rigidbody2D> self, const Vector2f* position)
{
    // This uses the free template form of NativeOrRaise, with the type named explicitly, where the
    // calls without the INTERNAL_CALL prefix use the member form. The position is dereferenced
    // only after the body has resolved, so for a null body the pointer is not read.
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        body->MovePosition(*position);
}

// Takes the angle in degrees and converts it before the native call, which makes it the one
// function here that changes a value on its way through. Moving the conversion into
// Rigidbody2D::MoveRotation would require dropping it here, or the angle would be scaled twice.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingRef<Rigidbody2D> self, float angle)
{
    // An angle of 90 reaches the native method as 90 * 0.0174533, about 1.570797, and -45 as about
    // -0.785399. The angle is not wrapped first, so 450 becomes about 7.853985 and keeps its full
    // turn.
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        body->MoveRotation(angle * kRigidbody2DBindingDegreesToRadians);
}

// The force comes by pointer, while the mode comes by value in a ScriptingEnum wrapper typed to
// ForceMode2D. The wrapper is handed on as it is, so it must stay convertible to whatever
// parameter type the native AddForce declares.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptingRef<Rigidbody2D> self, const Vector2f* force, ScriptingEnum<ManagedEnum::ForceMode2D> mode)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        body->AddForce(*force, mode);
}

// Has the same signature as Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce and differs only in the
// native method it picks. No rotation of the vector happens here; any change of frame is left to
// AddRelativeForce.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptingRef<Rigidbody2D> self, const Vector2f* force, ScriptingEnum<ManagedEnum::ForceMode2D> mode)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        body->AddRelativeForce(*force, mode);
}

// Force and position have the same type, so swapping them here, in the native call or in the
// managed declaration would still compile. The order is force, then position, then mode.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptingRef<Rigidbody2D> self, const Vector2f* force, const Vector2f* position, ScriptingEnum<ManagedEnum::ForceMode2D> mode)
{
    // Both vectors are read after the body has resolved, and the native method receives the mode
    // unchanged.
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        body->AddForceAtPosition(*force, *position, mode);
}

// Torque is a single float, so it is passed by value and the managed method can be bound under its
// plain name, AddTorque, without an INTERNAL_CALL wrapper name.
void Rigidbody2D_CUSTOM_AddTorque(ScriptingRef<Rigidbody2D> self, float torque, ScriptingEnum<ManagedEnum::ForceMode2D> mode)
{
    if (Rigidbody2D* body = self.NativeOrRaise())
        body->AddTorque(torque, mode);
}

// First of six queries with one shape: a vector in through value, a vector out through result, and
// the computation left to the native method of the same name. The answer goes through a pointer
// because the function itself returns void. All six signatures are identical, so binding one under
// another's name would compile and show up only as wrong results.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(ScriptingRef<Rigidbody2D> self, const Vector2f* value, Vector2f* result)
{
    // The result is written only when the body resolves. For a null body the caller's variable
    // keeps the contents it had, so this path does not produce a zero vector by itself.
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        *result = body->GetPoint(*value);
}

// Differs from the GetPoint call above only in the native method used; the two are separate entry
// points and neither is computed from the other.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(ScriptingRef<Rigidbody2D> self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        *result = body->GetRelativePoint(*value);
}

// Goes to GetVector rather than GetPoint, keeping directions apart from positions. The choice
// matters because both accept a Vector2f and the types cannot tell them apart.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(ScriptingRef<Rigidbody2D> self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        *result = body->GetVector(*value);
}

// Pairs with the GetVector call as GetRelativePoint pairs with GetPoint, again leaving result
// unwritten when no body is resolved.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(ScriptingRef<Rigidbody2D> self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        *result = body->GetRelativeVector(*value);
}

// Here value is a point but result is a velocity, although both are Vector2f. The outcome depends
// on the body's motion at the time of the call, so it should not be kept across changes to the
// body.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(ScriptingRef<Rigidbody2D> self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        *result = body->GetPointVelocity(*value);
}

// Takes its point in the form expected by the native GetRelativePointVelocity and passes it on
// without first converting it through GetRelativePoint.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(ScriptingRef<Rigidbody2D> self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = NativeOrRaise<Rigidbody2D>(self))
        *result = body->GetRelativePointVelocity(*value);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineRigidbody2D()
{
    // Pairs each managed method name with its native function. The name is the lookup key, made of
    // namespace, class and method, so it must match the managed declaration exactly, including the
    // INTERNAL_ prefixes and the doubled class name in the six point and vector queries. A
    // misspelling compiles and fails only when the managed method is called. A new binding needs
    // both its function above and a row here; worldCenterOfMass has only a getter row because no
    // setter is defined. Being static, the table is built on the first call and stays valid until
    // the program ends.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Rigidbody2D::get_mass", &Rigidbody2D_Get_Custom_PropMass),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_mass", &Rigidbody2D_Set_Custom_PropMass),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_drag", &Rigidbody2D_Get_Custom_PropDrag),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_drag", &Rigidbody2D_Set_Custom_PropDrag),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_angularDrag", &Rigidbody2D_Get_Custom_PropAngularDrag),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_angularDrag", &Rigidbody2D_Set_Custom_PropAngularDrag),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_gravityScale", &Rigidbody2D_Get_Custom_PropGravityScale),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_gravityScale", &Rigidbody2D_Set_Custom_PropGravityScale),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_inertia", &Rigidbody2D_Get_Custom_PropInertia),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_inertia", &Rigidbody2D_Set_Custom_PropInertia),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_rotation", &Rigidbody2D_Get_Custom_PropRotation),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_rotation", &Rigidbody2D_Set_Custom_PropRotation),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_angularVelocity", &Rigidbody2D_Get_Custom_PropAngularVelocity),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_angularVelocity", &Rigidbody2D_Set_Custom_PropAngularVelocity),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_isKinematic", &Rigidbody2D_Get_Custom_PropIsKinematic),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_isKinematic", &Rigidbody2D_Set_Custom_PropIsKinematic),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_fixedAngle", &Rigidbody2D_Get_Custom_PropFixedAngle),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_fixedAngle", &Rigidbody2D_Set_Custom_PropFixedAngle),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_simulated", &Rigidbody2D_Get_Custom_PropSimulated),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_simulated", &Rigidbody2D_Set_Custom_PropSimulated),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_interpolation", &Rigidbody2D_Get_Custom_PropInterpolation),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_interpolation", &Rigidbody2D_Set_Custom_PropInterpolation),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_sleepMode", &Rigidbody2D_Get_Custom_PropSleepMode),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_sleepMode", &Rigidbody2D_Set_Custom_PropSleepMode),
        BindInternalCall("OrvixEngine.Rigidbody2D::get_collisionDetectionMode",
                         &Rigidbody2D_Get_Custom_PropCollisionDetectionMode),
        BindInternalCall("OrvixEngine.Rigidbody2D::set_collisionDetectionMode",
                         &Rigidbody2D_Set_Custom_PropCollisionDetectionMode),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_get_centerOfMass",
                         &Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_set_centerOfMass",
                         &Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_get_worldCenterOfMass",
                         &Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_get_position", &Rigidbody2D_CUSTOM_INTERNAL_get_position),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_set_position", &Rigidbody2D_CUSTOM_INTERNAL_set_position),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_get_velocity", &Rigidbody2D_CUSTOM_INTERNAL_get_velocity),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_set_velocity", &Rigidbody2D_CUSTOM_INTERNAL_set_velocity),
        BindInternalCall("OrvixEngine.Rigidbody2D::IsSleeping", &Rigidbody2D_CUSTOM_IsSleeping),
        BindInternalCall("OrvixEngine.Rigidbody2D::IsAwake", &Rigidbody2D_CUSTOM_IsAwake),
        BindInternalCall("OrvixEngine.Rigidbody2D::Sleep", &Rigidbody2D_CUSTOM_Sleep),
        BindInternalCall("OrvixEngine.Rigidbody2D::WakeUp", &Rigidbody2D_CUSTOM_WakeUp),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_MovePosition",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_MoveRotation",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_AddForce", &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_AddRelativeForce",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
        BindInternalCall("OrvixEngine.Rigidbody2D::AddTorque", &Rigidbody2D_CUSTOM_AddTorque),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity),
        BindInternalCall("OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity",
                         &Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity),
    };
    // The count comes from the array itself, so adding or removing a row needs no second edit.
    // This works only while kEntries is a true array in this scope; with a pointer the division
    // would give a wrong count.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
