// Internal calls of OrvixEngine.Collider and its box, sphere and capsule
// colliders. A
// managed collider whose native collider is gone raises the null-reference
// exception.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics3D/Collider.h"
#include "Runtime/Physics3D/MeshCollider.h"
#include "Runtime/Physics3D/PhysicsScripting.h"
#include "Runtime/Physics3D/PrimitiveColliders.h"
#include "Runtime/Physics3D/Rigidbody.h"

namespace
{
Collider* ColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<Collider*>(ScriptingObjectToObjectOrRaise(self));
}

BoxCollider* BoxColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<BoxCollider*>(ScriptingObjectToObjectOrRaise(self));
}

SphereCollider* SphereColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<SphereCollider*>(ScriptingObjectToObjectOrRaise(self));
}

CapsuleCollider* CapsuleColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<CapsuleCollider*>(ScriptingObjectToObjectOrRaise(self));
}

MeshCollider* MeshColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<MeshCollider*>(ScriptingObjectToObjectOrRaise(self));
}

PrimitiveCollider* PrimitiveColliderOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<PrimitiveCollider*>(ScriptingObjectToObjectOrRaise(self));
}
}

// --- OrvixEngine.Collider ----------------------------------------------------------------------

bool Collider_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    Collider* collider = ColliderOrRaise(self);
    return collider != nullptr && collider->GetEnabled();
}

void Collider_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value)
{
    if (Collider* collider = ColliderOrRaise(self))
        collider->SetEnabled(value);
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Collider* collider = ColliderOrRaise(self);
    Rigidbody* body = collider != nullptr ? collider->GetRigidbody() : nullptr;
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

bool Collider_Get_Custom_PropIsTrigger(ScriptingObjectPtr self)
{
    Collider* collider = ColliderOrRaise(self);
    return collider != nullptr && collider->GetIsTrigger();
}

void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool value)
{
    if (Collider* collider = ColliderOrRaise(self))
        collider->SetIsTrigger(value);
}

float Collider_Get_Custom_PropContactOffset(ScriptingObjectPtr self)
{
    Collider* collider = ColliderOrRaise(self);
    return collider != nullptr ? collider->GetContactOffset() : 0.0f;
}

void Collider_Set_Custom_PropContactOffset(ScriptingObjectPtr self, float value)
{
    if (Collider* collider = ColliderOrRaise(self))
        collider->SetContactOffset(value);
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    Collider* collider = ColliderOrRaise(self);
    if (collider == nullptr)
        return Vector3f::zero;
    Vector3f closest;
    float sqrDistance;
    collider->ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* value)
{
    if (Collider* collider = ColliderOrRaise(self))
        *value = collider->GetBounds();
}

bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, const Ray* ray, ManagedRaycastHit* hitInfo,
                                                    float maxDistance)
{
    ClearManagedRaycastHit(*hitInfo);
    Collider* collider = ColliderOrRaise(self);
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
    if (PrimitiveCollider* collider = PrimitiveColliderOrRaise(self))
        *value = collider->GetCenter();
}

void PrimitiveCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value)
{
    if (PrimitiveCollider* collider = PrimitiveColliderOrRaise(self))
        collider->SetCenter(*value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value)
{
    if (BoxCollider* box = BoxColliderOrRaise(self))
        *value = box->GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value)
{
    if (BoxCollider* box = BoxColliderOrRaise(self))
        box->SetSize(*value);
}

// --- OrvixEngine.SphereCollider and OrvixEngine.CapsuleCollider ---------------------------------

float SphereCollider_Get_Custom_PropRadius(ScriptingObjectPtr self)
{
    SphereCollider* sphere = SphereColliderOrRaise(self);
    return sphere != nullptr ? sphere->GetRadius() : 0.0f;
}

void SphereCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value)
{
    if (SphereCollider* sphere = SphereColliderOrRaise(self))
        sphere->SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropRadius(ScriptingObjectPtr self)
{
    CapsuleCollider* capsule = CapsuleColliderOrRaise(self);
    return capsule != nullptr ? capsule->GetRadius() : 0.0f;
}

void CapsuleCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value)
{
    if (CapsuleCollider* capsule = CapsuleColliderOrRaise(self))
        capsule->SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropHeight(ScriptingObjectPtr self)
{
    CapsuleCollider* capsule = CapsuleColliderOrRaise(self);
    return capsule != nullptr ? capsule->GetHeight() : 0.0f;
}

void CapsuleCollider_Set_Custom_PropHeight(ScriptingObjectPtr self, float value)
{
    if (CapsuleCollider* capsule = CapsuleColliderOrRaise(self))
        capsule->SetHeight(value);
}

int CapsuleCollider_Get_Custom_PropDirection(ScriptingObjectPtr self)
{
    CapsuleCollider* capsule = CapsuleColliderOrRaise(self);
    return capsule != nullptr ? capsule->GetDirection() : 0;
}

void CapsuleCollider_Set_Custom_PropDirection(ScriptingObjectPtr self, int value)
{
    if (CapsuleCollider* capsule = CapsuleColliderOrRaise(self))
        capsule->SetDirection(value);
}

// --- Registration ------------------------------------------------------------------------------

// --- OrvixEngine.MeshCollider ------------------------------------------------------------------

ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    MeshCollider* collider = MeshColliderOrRaise(self);
    return collider != nullptr ? ObjectToScriptingObject(collider->GetSharedMeshObject()) : nullptr;
}

void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (MeshCollider* collider = MeshColliderOrRaise(self))
        collider->SetSharedMesh(PPtr<Mesh>(ScriptingObjectToInstanceID(value)));
}

bool MeshCollider_Get_Custom_PropConvex(ScriptingObjectPtr self)
{
    MeshCollider* collider = MeshColliderOrRaise(self);
    return collider != nullptr && collider->GetConvex();
}

void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, bool value)
{
    if (MeshCollider* collider = MeshColliderOrRaise(self))
        collider->SetConvex(value);
}

void RegisterInternalCalls_OrvixEngineCollider()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Collider::get_enabled", reinterpret_cast<const void*>(&Collider_Get_Custom_PropEnabled)},
        {"OrvixEngine.Collider::set_enabled", reinterpret_cast<const void*>(&Collider_Set_Custom_PropEnabled)},
        {"OrvixEngine.Collider::get_attachedRigidbody", reinterpret_cast<const void*>(&Collider_Get_Custom_PropAttachedRigidbody)},
        {"OrvixEngine.Collider::get_isTrigger", reinterpret_cast<const void*>(&Collider_Get_Custom_PropIsTrigger)},
        {"OrvixEngine.Collider::set_isTrigger", reinterpret_cast<const void*>(&Collider_Set_Custom_PropIsTrigger)},
        {"OrvixEngine.Collider::get_contactOffset", reinterpret_cast<const void*>(&Collider_Get_Custom_PropContactOffset)},
        {"OrvixEngine.Collider::set_contactOffset", reinterpret_cast<const void*>(&Collider_Set_Custom_PropContactOffset)},
        {"OrvixEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
         reinterpret_cast<const void*>(&Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds)},
        {"OrvixEngine.Collider::INTERNAL_get_bounds", reinterpret_cast<const void*>(&Collider_CUSTOM_INTERNAL_get_bounds)},
        {"OrvixEngine.Collider::INTERNAL_CALL_Internal_Raycast",
         reinterpret_cast<const void*>(&Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast)},
        {"OrvixEngine.MeshCollider::get_sharedMesh", reinterpret_cast<const void*>(&MeshCollider_Get_Custom_PropSharedMesh)},
        {"OrvixEngine.MeshCollider::set_sharedMesh", reinterpret_cast<const void*>(&MeshCollider_Set_Custom_PropSharedMesh)},
        {"OrvixEngine.MeshCollider::get_convex", reinterpret_cast<const void*>(&MeshCollider_Get_Custom_PropConvex)},
        {"OrvixEngine.MeshCollider::set_convex", reinterpret_cast<const void*>(&MeshCollider_Set_Custom_PropConvex)},
        {"OrvixEngine.BoxCollider::INTERNAL_get_center", reinterpret_cast<const void*>(&PrimitiveCollider_CUSTOM_INTERNAL_get_center)},
        {"OrvixEngine.BoxCollider::INTERNAL_set_center", reinterpret_cast<const void*>(&PrimitiveCollider_CUSTOM_INTERNAL_set_center)},
        {"OrvixEngine.BoxCollider::INTERNAL_get_size", reinterpret_cast<const void*>(&BoxCollider_CUSTOM_INTERNAL_get_size)},
        {"OrvixEngine.BoxCollider::INTERNAL_set_size", reinterpret_cast<const void*>(&BoxCollider_CUSTOM_INTERNAL_set_size)},
        {"OrvixEngine.SphereCollider::INTERNAL_get_center", reinterpret_cast<const void*>(&PrimitiveCollider_CUSTOM_INTERNAL_get_center)},
        {"OrvixEngine.SphereCollider::INTERNAL_set_center", reinterpret_cast<const void*>(&PrimitiveCollider_CUSTOM_INTERNAL_set_center)},
        {"OrvixEngine.SphereCollider::get_radius", reinterpret_cast<const void*>(&SphereCollider_Get_Custom_PropRadius)},
        {"OrvixEngine.SphereCollider::set_radius", reinterpret_cast<const void*>(&SphereCollider_Set_Custom_PropRadius)},
        {"OrvixEngine.CapsuleCollider::INTERNAL_get_center", reinterpret_cast<const void*>(&PrimitiveCollider_CUSTOM_INTERNAL_get_center)},
        {"OrvixEngine.CapsuleCollider::INTERNAL_set_center", reinterpret_cast<const void*>(&PrimitiveCollider_CUSTOM_INTERNAL_set_center)},
        {"OrvixEngine.CapsuleCollider::get_radius", reinterpret_cast<const void*>(&CapsuleCollider_Get_Custom_PropRadius)},
        {"OrvixEngine.CapsuleCollider::set_radius", reinterpret_cast<const void*>(&CapsuleCollider_Set_Custom_PropRadius)},
        {"OrvixEngine.CapsuleCollider::get_height", reinterpret_cast<const void*>(&CapsuleCollider_Get_Custom_PropHeight)},
        {"OrvixEngine.CapsuleCollider::set_height", reinterpret_cast<const void*>(&CapsuleCollider_Set_Custom_PropHeight)},
        {"OrvixEngine.CapsuleCollider::get_direction", reinterpret_cast<const void*>(&CapsuleCollider_Get_Custom_PropDirection)},
        {"OrvixEngine.CapsuleCollider::set_direction", reinterpret_cast<const void*>(&CapsuleCollider_Set_Custom_PropDirection)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
