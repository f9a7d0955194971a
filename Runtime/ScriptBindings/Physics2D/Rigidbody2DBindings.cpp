// Internal calls of OrvixEngine.Rigidbody2D. A managed body whose native
// body is gone raises the null-reference exception; without a Box2D body the
// calls act on the stored settings or answer zero.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
const float kRigidbody2DBindingDegreesToRadians = 0.0174533f;

Rigidbody2D* Rigidbody2DOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<Rigidbody2D*>(ScriptingObjectToObjectOrRaise(self));
}
}

// --- OrvixEngine.Rigidbody2D -------------------------------------------------------------------

float Rigidbody2D_Get_Custom_PropMass(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetMass() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropMass(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetMass(value);
}

float Rigidbody2D_Get_Custom_PropDrag(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetLinearDrag() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropDrag(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetLinearDrag(value);
}

float Rigidbody2D_Get_Custom_PropAngularDrag(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetAngularDrag() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropAngularDrag(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetAngularDrag(value);
}

float Rigidbody2D_Get_Custom_PropGravityScale(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetGravityScale() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropGravityScale(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetGravityScale(value);
}

float Rigidbody2D_Get_Custom_PropInertia(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetInertia() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropInertia(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetInertia(value);
}

float Rigidbody2D_Get_Custom_PropRotation(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetRotation() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropRotation(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetRotation(value);
}

float Rigidbody2D_Get_Custom_PropAngularVelocity(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetAngularVelocity() : 0.0f;
}

void Rigidbody2D_Set_Custom_PropAngularVelocity(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetAngularVelocity(value);
}

bool Rigidbody2D_Get_Custom_PropIsKinematic(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetIsKinematic() : false;
}

void Rigidbody2D_Set_Custom_PropIsKinematic(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetIsKinematic(value);
}

bool Rigidbody2D_Get_Custom_PropFixedAngle(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetFixedAngle() : false;
}

void Rigidbody2D_Set_Custom_PropFixedAngle(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetFixedAngle(value);
}

bool Rigidbody2D_Get_Custom_PropSimulated(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->IsSimulated() : false;
}

void Rigidbody2D_Set_Custom_PropSimulated(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetSimulated(value);
}

int Rigidbody2D_Get_Custom_PropInterpolation(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetInterpolation() : 0;
}

void Rigidbody2D_Set_Custom_PropInterpolation(ScriptingObjectPtr self, int value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetInterpolation(value);
}

int Rigidbody2D_Get_Custom_PropSleepMode(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetSleepMode() : 0;
}

void Rigidbody2D_Set_Custom_PropSleepMode(ScriptingObjectPtr self, int value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetSleepMode(value);
}

int Rigidbody2D_Get_Custom_PropCollisionDetectionMode(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr ? body->GetCollisionDetectionMode() : 0;
}

void Rigidbody2D_Set_Custom_PropCollisionDetectionMode(ScriptingObjectPtr self, int value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetCollisionDetectionMode(value);
}

void Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *value = body->GetCenterOfMass();
}

void Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, const Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetCenterOfMass(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass(ScriptingObjectPtr self, Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *value = body->GetWorldCenterOfMass();
}

void Rigidbody2D_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *value = body->GetPosition();
}

void Rigidbody2D_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetPosition(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *value = body->GetVelocity();
}

void Rigidbody2D_CUSTOM_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector2f* value)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetVelocity(*value);
}

bool Rigidbody2D_CUSTOM_IsSleeping(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr && body->IsSleeping();
}

bool Rigidbody2D_CUSTOM_IsAwake(ScriptingObjectPtr self)
{
    Rigidbody2D* body = Rigidbody2DOrRaise(self);
    return body != nullptr && body->IsAwake();
}

void Rigidbody2D_CUSTOM_Sleep(ScriptingObjectPtr self)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetSleeping(true);
}

void Rigidbody2D_CUSTOM_WakeUp(ScriptingObjectPtr self)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->SetSleeping(false);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector2f* position)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->MovePosition(*position);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, float angle)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->MoveRotation(angle * kRigidbody2DBindingDegreesToRadians);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector2f* force, int mode)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->AddForce(*force, mode);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptingObjectPtr self, const Vector2f* force, int mode)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->AddRelativeForce(*force, mode);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector2f* force, const Vector2f* position, int mode)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->AddForceAtPosition(*force, *position, mode);
}

void Rigidbody2D_CUSTOM_AddTorque(ScriptingObjectPtr self, float torque, int mode)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        body->AddTorque(torque, mode);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *result = body->GetPoint(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *result = body->GetRelativePoint(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *result = body->GetVector(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *result = body->GetRelativeVector(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *result = body->GetPointVelocity(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    if (Rigidbody2D* body = Rigidbody2DOrRaise(self))
        *result = body->GetRelativePointVelocity(*value);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineRigidbody2D()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Rigidbody2D::get_mass", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropMass)},
        {"OrvixEngine.Rigidbody2D::set_mass", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropMass)},
        {"OrvixEngine.Rigidbody2D::get_drag", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropDrag)},
        {"OrvixEngine.Rigidbody2D::set_drag", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropDrag)},
        {"OrvixEngine.Rigidbody2D::get_angularDrag", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropAngularDrag)},
        {"OrvixEngine.Rigidbody2D::set_angularDrag", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropAngularDrag)},
        {"OrvixEngine.Rigidbody2D::get_gravityScale", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropGravityScale)},
        {"OrvixEngine.Rigidbody2D::set_gravityScale", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropGravityScale)},
        {"OrvixEngine.Rigidbody2D::get_inertia", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropInertia)},
        {"OrvixEngine.Rigidbody2D::set_inertia", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropInertia)},
        {"OrvixEngine.Rigidbody2D::get_rotation", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropRotation)},
        {"OrvixEngine.Rigidbody2D::set_rotation", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropRotation)},
        {"OrvixEngine.Rigidbody2D::get_angularVelocity", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropAngularVelocity)},
        {"OrvixEngine.Rigidbody2D::set_angularVelocity", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropAngularVelocity)},
        {"OrvixEngine.Rigidbody2D::get_isKinematic", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropIsKinematic)},
        {"OrvixEngine.Rigidbody2D::set_isKinematic", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropIsKinematic)},
        {"OrvixEngine.Rigidbody2D::get_fixedAngle", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropFixedAngle)},
        {"OrvixEngine.Rigidbody2D::set_fixedAngle", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropFixedAngle)},
        {"OrvixEngine.Rigidbody2D::get_simulated", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropSimulated)},
        {"OrvixEngine.Rigidbody2D::set_simulated", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropSimulated)},
        {"OrvixEngine.Rigidbody2D::get_interpolation", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropInterpolation)},
        {"OrvixEngine.Rigidbody2D::set_interpolation", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropInterpolation)},
        {"OrvixEngine.Rigidbody2D::get_sleepMode", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropSleepMode)},
        {"OrvixEngine.Rigidbody2D::set_sleepMode", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropSleepMode)},
        {"OrvixEngine.Rigidbody2D::get_collisionDetectionMode", reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropCollisionDetectionMode)},
        {"OrvixEngine.Rigidbody2D::set_collisionDetectionMode", reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropCollisionDetectionMode)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_get_centerOfMass", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_set_centerOfMass", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_get_worldCenterOfMass", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_get_position", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_get_position)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_set_position", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_set_position)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_get_velocity", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_get_velocity)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_set_velocity", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_set_velocity)},
        {"OrvixEngine.Rigidbody2D::IsSleeping", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_IsSleeping)},
        {"OrvixEngine.Rigidbody2D::IsAwake", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_IsAwake)},
        {"OrvixEngine.Rigidbody2D::Sleep", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_Sleep)},
        {"OrvixEngine.Rigidbody2D::WakeUp", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_WakeUp)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_MovePosition", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_MoveRotation", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_AddForce", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_AddRelativeForce", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition)},
        {"OrvixEngine.Rigidbody2D::AddTorque", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_AddTorque)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity)},
        {"OrvixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity", reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
