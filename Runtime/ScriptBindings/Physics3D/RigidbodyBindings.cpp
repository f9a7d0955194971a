// Internal calls of OrvixEngine.Rigidbody. A managed body whose native body
// is gone raises the null-reference exception; sleepVelocity,
// sleepAngularVelocity and useConeFriction are retired: they read 0 and
// ignore writes.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include <cstdint>

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics3D/PhysicsScripting.h"
#include "Runtime/Physics3D/Rigidbody.h"

namespace
{
Rigidbody* RigidbodyOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<Rigidbody*>(ScriptingObjectToObjectOrRaise(self));
}

// The body keeps the mode in one byte; any mode but 0 must stay switched on.
uint8_t InterpolationByte(int mode)
{
    if (mode == 0)
        return 0;
    return mode > 0 && mode < 256 ? static_cast<uint8_t>(mode) : 1;
}
}

// --- OrvixEngine.Rigidbody ---------------------------------------------------------------------

void Rigidbody_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetVelocity(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(ScriptingObjectPtr self, Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetAngularVelocity(*value);
}

float Rigidbody_Get_Custom_PropDrag(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetDrag() : 0.0f;
}

void Rigidbody_Set_Custom_PropDrag(ScriptingObjectPtr self, float value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetDrag(value);
}

float Rigidbody_Get_Custom_PropAngularDrag(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetAngularDrag() : 0.0f;
}

void Rigidbody_Set_Custom_PropAngularDrag(ScriptingObjectPtr self, float value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetAngularDrag(value);
}

float Rigidbody_Get_Custom_PropMass(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetMass() : 0.0f;
}

void Rigidbody_Set_Custom_PropMass(ScriptingObjectPtr self, float value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetMass(value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(ScriptingObjectPtr self, float density)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetDensity(density);
}

bool Rigidbody_Get_Custom_PropUseGravity(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetUseGravity() : false;
}

void Rigidbody_Set_Custom_PropUseGravity(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetUseGravity(value);
}

float Rigidbody_Get_Custom_PropMaxDepenetrationVelocity(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetMaxDepenetrationVelocity() : 0.0f;
}

void Rigidbody_Set_Custom_PropMaxDepenetrationVelocity(ScriptingObjectPtr self, float value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetMaxDepenetrationVelocity(value);
}

bool Rigidbody_Get_Custom_PropIsKinematic(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetIsKinematic() : false;
}

void Rigidbody_Set_Custom_PropIsKinematic(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetIsKinematic(value);
}

bool Rigidbody_Get_Custom_PropFreezeRotation(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetFreezeRotation() : false;
}

void Rigidbody_Set_Custom_PropFreezeRotation(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetFreezeRotation(value);
}

int Rigidbody_Get_Custom_PropConstraints(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetConstraints() : 0;
}

void Rigidbody_Set_Custom_PropConstraints(ScriptingObjectPtr self, int value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetConstraints(value);
}

int Rigidbody_Get_Custom_PropCollisionDetectionMode(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetCollisionDetectionMode() : 0;
}

void Rigidbody_Set_Custom_PropCollisionDetectionMode(ScriptingObjectPtr self, int value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetCollisionDetectionMode(value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector3f* force, int mode)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->AddForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptingObjectPtr self, const Vector3f* force, int mode)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->AddRelativeForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptingObjectPtr self, const Vector3f* torque, int mode)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->AddTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(ScriptingObjectPtr self, const Vector3f* torque, int mode)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->AddRelativeTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position, int mode)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(ScriptingObjectPtr self, float explosionForce, const Vector3f* explosionPosition,
                                                      float explosionRadius, float upwardsModifier, int mode)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->AddExplosionForce(explosionForce, *explosionPosition, explosionRadius, upwardsModifier, mode);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    if (body == nullptr)
        return Vector3f::zero;
    Vector3f closest;
    float sqrDistance;
    body->ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(ScriptingObjectPtr self, const Vector3f* relativePoint)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetRelativePointVelocity(*relativePoint) : Vector3f::zero;
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(ScriptingObjectPtr self, const Vector3f* worldPoint)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetPointVelocity(*worldPoint) : Vector3f::zero;
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetCenterOfMass(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetWorldCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetInertiaTensorRotation(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(ScriptingObjectPtr self, Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetInertiaTensor();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetInertiaTensor(*value);
}

bool Rigidbody_Get_Custom_PropDetectCollisions(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetDetectCollisions() : false;
}

void Rigidbody_Set_Custom_PropDetectCollisions(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetDetectCollisions(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetPosition(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        *value = body->GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetRotation(*value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->MovePosition(*position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->MoveRotation(*rotation);
}

int Rigidbody_Get_Custom_PropInterpolation(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? static_cast<int>(body->GetInterpolation()) : 0;
}

void Rigidbody_Set_Custom_PropInterpolation(ScriptingObjectPtr self, int value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetInterpolation(InterpolationByte(value));
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(ScriptingObjectPtr self)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->Sleep();
}

bool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr && body->IsSleeping();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(ScriptingObjectPtr self)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->WakeUp();
}

int Rigidbody_Get_Custom_PropSolverIterationCount(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetSolverIterationCount() : 0;
}

void Rigidbody_Set_Custom_PropSolverIterationCount(ScriptingObjectPtr self, int value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetSolverIterationCount(value);
}

float Rigidbody_Get_Custom_PropSleepThreshold(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetSleepThreshold() : 0.0f;
}

void Rigidbody_Set_Custom_PropSleepThreshold(ScriptingObjectPtr self, float value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetSleepThreshold(value);
}

float Rigidbody_Get_Custom_PropMaxAngularVelocity(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    return body != nullptr ? body->GetMaxAngularVelocity() : 0.0f;
}

void Rigidbody_Set_Custom_PropMaxAngularVelocity(ScriptingObjectPtr self, float value)
{
    if (Rigidbody* body = RigidbodyOrRaise(self))
        body->SetMaxAngularVelocity(value);
}

// The retired settings: the body must exist, the value is not kept.
float Rigidbody_Get_Custom_PropRetiredFloat(ScriptingObjectPtr self)
{
    RigidbodyOrRaise(self);
    return 0.0f;
}

void Rigidbody_Set_Custom_PropRetiredFloat(ScriptingObjectPtr self, float)
{
    RigidbodyOrRaise(self);
}

bool Rigidbody_Get_Custom_PropRetiredBool(ScriptingObjectPtr self)
{
    RigidbodyOrRaise(self);
    return false;
}

void Rigidbody_Set_Custom_PropRetiredBool(ScriptingObjectPtr self, bool)
{
    RigidbodyOrRaise(self);
}

bool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(ScriptingObjectPtr self, const Vector3f* direction, ManagedRaycastHit* hitInfo, float distance)
{
    ClearManagedRaycastHit(*hitInfo);
    Rigidbody* body = RigidbodyOrRaise(self);
    RaycastHit hit;
    if (body == nullptr || !PhysicsScripting::SweepTest(*body, *direction, distance, hit))
        return false;
    WriteManagedRaycastHit(hit, *hitInfo);
    return true;
}

ScriptingArrayPtr Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(ScriptingObjectPtr self, const Vector3f* direction, float distance)
{
    Rigidbody* body = RigidbodyOrRaise(self);
    if (body == nullptr)
        return nullptr;
    return CreateManagedRaycastHitArray(PhysicsScripting::SweepTestAll(*body, *direction, distance));
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineRigidbody()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Rigidbody::INTERNAL_get_velocity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_velocity)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_velocity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_velocity)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_angularVelocity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_angularVelocity)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_angularVelocity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_angularVelocity)},
        {"OrvixEngine.Rigidbody::get_drag", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropDrag)},
        {"OrvixEngine.Rigidbody::set_drag", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropDrag)},
        {"OrvixEngine.Rigidbody::get_angularDrag", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropAngularDrag)},
        {"OrvixEngine.Rigidbody::set_angularDrag", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropAngularDrag)},
        {"OrvixEngine.Rigidbody::get_mass", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropMass)},
        {"OrvixEngine.Rigidbody::set_mass", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropMass)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_SetDensity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity)},
        {"OrvixEngine.Rigidbody::get_useGravity", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropUseGravity)},
        {"OrvixEngine.Rigidbody::set_useGravity", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropUseGravity)},
        {"OrvixEngine.Rigidbody::get_maxDepenetrationVelocity", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropMaxDepenetrationVelocity)},
        {"OrvixEngine.Rigidbody::set_maxDepenetrationVelocity", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropMaxDepenetrationVelocity)},
        {"OrvixEngine.Rigidbody::get_isKinematic", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropIsKinematic)},
        {"OrvixEngine.Rigidbody::set_isKinematic", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropIsKinematic)},
        {"OrvixEngine.Rigidbody::get_freezeRotation", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropFreezeRotation)},
        {"OrvixEngine.Rigidbody::set_freezeRotation", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropFreezeRotation)},
        {"OrvixEngine.Rigidbody::get_constraints", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropConstraints)},
        {"OrvixEngine.Rigidbody::set_constraints", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropConstraints)},
        {"OrvixEngine.Rigidbody::get_collisionDetectionMode", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropCollisionDetectionMode)},
        {"OrvixEngine.Rigidbody::set_collisionDetectionMode", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropCollisionDetectionMode)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_AddForce", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddForce)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_AddTorque", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_centerOfMass", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_centerOfMass)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_centerOfMass", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_centerOfMass)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_worldCenterOfMass", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_inertiaTensor", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_inertiaTensor", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor)},
        {"OrvixEngine.Rigidbody::get_detectCollisions", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropDetectCollisions)},
        {"OrvixEngine.Rigidbody::set_detectCollisions", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropDetectCollisions)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_position", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_position)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_position", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_position)},
        {"OrvixEngine.Rigidbody::INTERNAL_get_rotation", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_rotation)},
        {"OrvixEngine.Rigidbody::INTERNAL_set_rotation", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_rotation)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_MovePosition", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_MoveRotation", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation)},
        {"OrvixEngine.Rigidbody::get_interpolation", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropInterpolation)},
        {"OrvixEngine.Rigidbody::set_interpolation", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropInterpolation)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_Sleep", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_Sleep)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_IsSleeping", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_WakeUp", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp)},
        {"OrvixEngine.Rigidbody::get_solverIterationCount", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropSolverIterationCount)},
        {"OrvixEngine.Rigidbody::set_solverIterationCount", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropSolverIterationCount)},
        {"OrvixEngine.Rigidbody::get_sleepThreshold", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropSleepThreshold)},
        {"OrvixEngine.Rigidbody::set_sleepThreshold", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropSleepThreshold)},
        {"OrvixEngine.Rigidbody::get_maxAngularVelocity", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropMaxAngularVelocity)},
        {"OrvixEngine.Rigidbody::set_maxAngularVelocity", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropMaxAngularVelocity)},
        {"OrvixEngine.Rigidbody::get_sleepVelocity", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropRetiredFloat)},
        {"OrvixEngine.Rigidbody::set_sleepVelocity", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropRetiredFloat)},
        {"OrvixEngine.Rigidbody::get_sleepAngularVelocity", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropRetiredFloat)},
        {"OrvixEngine.Rigidbody::set_sleepAngularVelocity", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropRetiredFloat)},
        {"OrvixEngine.Rigidbody::get_useConeFriction", reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropRetiredBool)},
        {"OrvixEngine.Rigidbody::set_useConeFriction", reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropRetiredBool)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_SweepTest", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest)},
        {"OrvixEngine.Rigidbody::INTERNAL_CALL_SweepTestAll", reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
