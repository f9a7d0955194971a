// Internal calls of OrvixEngine.Collider and its box, sphere and capsule
// colliders. A
// managed collider whose native collider is gone raises the null-reference
// exception.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics3D/Collider.h"
#include "Runtime/Physics3D/MeshCollider.h"
#include "Runtime/Physics3D/PhysicsScripting.h"
#include "Runtime/Physics3D/PrimitiveColliders.h"
#include "Runtime/Physics3D/Rigidbody.h"


// --- OrvixEngine.Collider ----------------------------------------------------------------------

bool Collider_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    Collider* collider = NativeOrRaise<Collider>(self);
    return collider != nullptr && collider->GetEnabled();
}

void Collider_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value)
{
    if (Collider* collider = NativeOrRaise<Collider>(self))
        collider->SetEnabled(value);
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Collider* collider = NativeOrRaise<Collider>(self);
    Rigidbody* body = collider != nullptr ? collider->GetRigidbody() : nullptr;
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

bool Collider_Get_Custom_PropIsTrigger(ScriptingObjectPtr self)
{
    Collider* collider = NativeOrRaise<Collider>(self);
    return collider != nullptr && collider->GetIsTrigger();
}

void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool value)
{
    if (Collider* collider = NativeOrRaise<Collider>(self))
        collider->SetIsTrigger(value);
}

float Collider_Get_Custom_PropContactOffset(ScriptingObjectPtr self)
{
    Collider* collider = NativeOrRaise<Collider>(self);
    return collider != nullptr ? collider->GetContactOffset() : 0.0f;
}

void Collider_Set_Custom_PropContactOffset(ScriptingObjectPtr self, float value)
{
    if (Collider* collider = NativeOrRaise<Collider>(self))
        collider->SetContactOffset(value);
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    Collider* collider = NativeOrRaise<Collider>(self);
    if (collider == nullptr)
        return Vector3f::zero;
    Vector3f closest;
    float sqrDistance;
    collider->ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* value)
{
    if (Collider* collider = NativeOrRaise<Collider>(self))
        *value = collider->GetBounds();
}

bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, const Ray* ray, ManagedRaycastHit* hitInfo,
                                                    float maxDistance)
{
    ClearManagedRaycastHit(*hitInfo);
    Collider* collider = NativeOrRaise<Collider>(self);
    Vector3f direction;
    if (collider == nullptr || !PhysicsScripting::NormalizeCastDirection(ray->GetDirection(), direction))
        return false;
    RaycastHit hit;
    if (!collider->Raycast(Ray(ray->GetOrigin(), direction), maxDistance, hit))
        return false;
    WriteManagedRaycastHit(hit, *hitInfo);
    return true;
}

// --- OrvixEngine.BoxCollider -------------------------------------------------------------------

// The centre of a box, sphere or capsule.
void PrimitiveCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value)
{
    if (PrimitiveCollider* collider = NativeOrRaise<PrimitiveCollider>(self))
        *value = collider->GetCenter();
}

void PrimitiveCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value)
{
    if (PrimitiveCollider* collider = NativeOrRaise<PrimitiveCollider>(self))
        collider->SetCenter(*value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value)
{
    if (BoxCollider* box = NativeOrRaise<BoxCollider>(self))
        *value = box->GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value)
{
    if (BoxCollider* box = NativeOrRaise<BoxCollider>(self))
        box->SetSize(*value);
}

// --- OrvixEngine.SphereCollider and OrvixEngine.CapsuleCollider ---------------------------------

float SphereCollider_Get_Custom_PropRadius(ScriptingObjectPtr self)
{
    SphereCollider* sphere = NativeOrRaise<SphereCollider>(self);
    return sphere != nullptr ? sphere->GetRadius() : 0.0f;
}

void SphereCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value)
{
    if (SphereCollider* sphere = NativeOrRaise<SphereCollider>(self))
        sphere->SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropRadius(ScriptingObjectPtr self)
{
    CapsuleCollider* capsule = NativeOrRaise<CapsuleCollider>(self);
    return capsule != nullptr ? capsule->GetRadius() : 0.0f;
}

void CapsuleCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value)
{
    if (CapsuleCollider* capsule = NativeOrRaise<CapsuleCollider>(self))
        capsule->SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropHeight(ScriptingObjectPtr self)
{
    CapsuleCollider* capsule = NativeOrRaise<CapsuleCollider>(self);
    return capsule != nullptr ? capsule->GetHeight() : 0.0f;
}

void CapsuleCollider_Set_Custom_PropHeight(ScriptingObjectPtr self, float value)
{
    if (CapsuleCollider* capsule = NativeOrRaise<CapsuleCollider>(self))
        capsule->SetHeight(value);
}

int CapsuleCollider_Get_Custom_PropDirection(ScriptingObjectPtr self)
{
    CapsuleCollider* capsule = NativeOrRaise<CapsuleCollider>(self);
    return capsule != nullptr ? capsule->GetDirection() : 0;
}

void CapsuleCollider_Set_Custom_PropDirection(ScriptingObjectPtr self, int value)
{
    if (CapsuleCollider* capsule = NativeOrRaise<CapsuleCollider>(self))
        capsule->SetDirection(value);
}

// --- Registration ------------------------------------------------------------------------------

// --- OrvixEngine.MeshCollider ------------------------------------------------------------------

ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    MeshCollider* collider = NativeOrRaise<MeshCollider>(self);
    return collider != nullptr ? ObjectToScriptingObject(collider->GetSharedMeshObject()) : nullptr;
}

void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (MeshCollider* collider = NativeOrRaise<MeshCollider>(self))
        collider->SetSharedMesh(PPtr<Mesh>(ScriptingObjectToInstanceID(value)));
}

bool MeshCollider_Get_Custom_PropConvex(ScriptingObjectPtr self)
{
    MeshCollider* collider = NativeOrRaise<MeshCollider>(self);
    return collider != nullptr && collider->GetConvex();
}

void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, bool value)
{
    if (MeshCollider* collider = NativeOrRaise<MeshCollider>(self))
        collider->SetConvex(value);
}

void RegisterInternalCalls_OrvixEngineCollider()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Collider::get_enabled", &Collider_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Collider::set_enabled", &Collider_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Collider::get_attachedRigidbody", &Collider_Get_Custom_PropAttachedRigidbody),
        BindInternalCall("OrvixEngine.Collider::get_isTrigger", &Collider_Get_Custom_PropIsTrigger),
        BindInternalCall("OrvixEngine.Collider::set_isTrigger", &Collider_Set_Custom_PropIsTrigger),
        BindInternalCall("OrvixEngine.Collider::get_contactOffset", &Collider_Get_Custom_PropContactOffset),
        BindInternalCall("OrvixEngine.Collider::set_contactOffset", &Collider_Set_Custom_PropContactOffset),
        BindInternalCall("OrvixEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds", &Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
        BindInternalCall("OrvixEngine.Collider::INTERNAL_get_bounds", &Collider_CUSTOM_INTERNAL_get_bounds),
        BindInternalCall("OrvixEngine.Collider::INTERNAL_CALL_Internal_Raycast", &Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
        BindInternalCall("OrvixEngine.MeshCollider::get_sharedMesh", &MeshCollider_Get_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.MeshCollider::set_sharedMesh", &MeshCollider_Set_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.MeshCollider::get_convex", &MeshCollider_Get_Custom_PropConvex),
        BindInternalCall("OrvixEngine.MeshCollider::set_convex", &MeshCollider_Set_Custom_PropConvex),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_get_center", &PrimitiveCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_set_center", &PrimitiveCollider_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_get_size", &BoxCollider_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_set_size", &BoxCollider_CUSTOM_INTERNAL_set_size),
        BindInternalCall("OrvixEngine.SphereCollider::INTERNAL_get_center", &PrimitiveCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.SphereCollider::INTERNAL_set_center", &PrimitiveCollider_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.SphereCollider::get_radius", &SphereCollider_Get_Custom_PropRadius),
        BindInternalCall("OrvixEngine.SphereCollider::set_radius", &SphereCollider_Set_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CapsuleCollider::INTERNAL_get_center", &PrimitiveCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.CapsuleCollider::INTERNAL_set_center", &PrimitiveCollider_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.CapsuleCollider::get_radius", &CapsuleCollider_Get_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CapsuleCollider::set_radius", &CapsuleCollider_Set_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CapsuleCollider::get_height", &CapsuleCollider_Get_Custom_PropHeight),
        BindInternalCall("OrvixEngine.CapsuleCollider::set_height", &CapsuleCollider_Set_Custom_PropHeight),
        BindInternalCall("OrvixEngine.CapsuleCollider::get_direction", &CapsuleCollider_Get_Custom_PropDirection),
        BindInternalCall("OrvixEngine.CapsuleCollider::set_direction", &CapsuleCollider_Set_Custom_PropDirection),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
