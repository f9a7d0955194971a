// Internal calls of OrvixEngine.Collider and its box, sphere and capsule
// colliders. A
// managed collider whose native collider is gone raises the null-reference
// exception.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Meshes/MeshCollider.h"
#include "Runtime/Physics3D/Manager/PhysicsScripting.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"


// --- OrvixEngine.Collider ----------------------------------------------------------------------

ORVIX_BINDING_GET(Collider, Collider_Get_Custom_PropEnabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(Collider, Collider_Set_Custom_PropEnabled, bool, native->SetEnabled(value))

ScriptingRef<Rigidbody> Collider_Get_Custom_PropAttachedRigidbody(ScriptingRef<Collider> self)
{
    Collider* collider = self.NativeOrRaise();
    Rigidbody* body = collider != nullptr ? collider->GetRigidbody() : nullptr;
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

ORVIX_BINDING_GET(Collider, Collider_Get_Custom_PropIsTrigger, bool, native->GetIsTrigger())
ORVIX_BINDING_SET(Collider, Collider_Set_Custom_PropIsTrigger, bool, native->SetIsTrigger(value))
ORVIX_BINDING_GET(Collider, Collider_Get_Custom_PropContactOffset, float, native->GetContactOffset())
ORVIX_BINDING_SET(Collider, Collider_Set_Custom_PropContactOffset, float, native->SetContactOffset(value))

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptingRef<Collider> self, const Vector3f* position)
{
    Collider* collider = NativeOrRaise<Collider>(self);
    if (collider == nullptr)
        return Vector3f::zero;
    Vector3f closest;
    float sqrDistance;
    collider->ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

ORVIX_BINDING_GET_REF(Collider, Collider_CUSTOM_INTERNAL_get_bounds, AABB, native->GetBounds())

bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptingRef<Collider> self, const Ray* ray, ManagedRaycastHit* hitInfo,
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

// The centre of a box, sphere or capsule. The shared base has no class ID of
// its own, so the three classes are tested one by one.
static PrimitiveCollider* PrimitiveColliderOrRaise(ScriptingRef<Collider> self)
{
    Collider* collider = self.NativeOrRaise();
    if (collider == nullptr)
        return nullptr;
    if (BoxCollider* box = ObjectCast<BoxCollider>(collider))
        return box;
    if (SphereCollider* sphere = ObjectCast<SphereCollider>(collider))
        return sphere;
    if (CapsuleCollider* capsule = ObjectCast<CapsuleCollider>(collider))
        return capsule;
    RaiseMissingObjectException();
    return nullptr;
}

void PrimitiveCollider_CUSTOM_INTERNAL_get_center(ScriptingRef<Collider> self, Vector3f* value)
{
    if (PrimitiveCollider* native = PrimitiveColliderOrRaise(self))
        *value = native->GetCenter();
}

void PrimitiveCollider_CUSTOM_INTERNAL_set_center(ScriptingRef<Collider> self, const Vector3f* value)
{
    if (PrimitiveCollider* native = PrimitiveColliderOrRaise(self))
        native->SetCenter(*value);
}
ORVIX_BINDING_GET_REF(BoxCollider, BoxCollider_CUSTOM_INTERNAL_get_size, Vector3f, native->GetSize())
ORVIX_BINDING_SET_REF(BoxCollider, BoxCollider_CUSTOM_INTERNAL_set_size, Vector3f, native->SetSize(*value))

// --- OrvixEngine.SphereCollider and OrvixEngine.CapsuleCollider ---------------------------------

ORVIX_BINDING_GET(SphereCollider, SphereCollider_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(SphereCollider, SphereCollider_Set_Custom_PropRadius, float, native->SetRadius(value))
ORVIX_BINDING_GET(CapsuleCollider, CapsuleCollider_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(CapsuleCollider, CapsuleCollider_Set_Custom_PropRadius, float, native->SetRadius(value))
ORVIX_BINDING_GET(CapsuleCollider, CapsuleCollider_Get_Custom_PropHeight, float, native->GetHeight())
ORVIX_BINDING_SET(CapsuleCollider, CapsuleCollider_Set_Custom_PropHeight, float, native->SetHeight(value))
ORVIX_BINDING_GET(CapsuleCollider, CapsuleCollider_Get_Custom_PropDirection, int, native->GetDirection())
ORVIX_BINDING_SET(CapsuleCollider, CapsuleCollider_Set_Custom_PropDirection, int, native->SetDirection(value))

// --- Registration ------------------------------------------------------------------------------

// --- OrvixEngine.MeshCollider ------------------------------------------------------------------

ORVIX_BINDING_GET(MeshCollider, MeshCollider_Get_Custom_PropSharedMesh, ScriptingRef<Mesh>,
                  ObjectToScriptingObject(native->GetSharedMeshObject()))
ORVIX_BINDING_SET(MeshCollider, MeshCollider_Set_Custom_PropSharedMesh, ScriptingRef<Mesh>,
                  native->SetSharedMesh(PPtr<Mesh>(ScriptingObjectToInstanceID(value))))
ORVIX_BINDING_GET(MeshCollider, MeshCollider_Get_Custom_PropConvex, bool, native->GetConvex())
ORVIX_BINDING_SET(MeshCollider, MeshCollider_Set_Custom_PropConvex, bool, native->SetConvex(value))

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
        BindInternalCall("OrvixEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
                         &Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
        BindInternalCall("OrvixEngine.Collider::INTERNAL_get_bounds", &Collider_CUSTOM_INTERNAL_get_bounds),
        BindInternalCall("OrvixEngine.Collider::INTERNAL_CALL_Internal_Raycast",
                         &Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
        BindInternalCall("OrvixEngine.MeshCollider::get_sharedMesh", &MeshCollider_Get_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.MeshCollider::set_sharedMesh", &MeshCollider_Set_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.MeshCollider::get_convex", &MeshCollider_Get_Custom_PropConvex),
        BindInternalCall("OrvixEngine.MeshCollider::set_convex", &MeshCollider_Set_Custom_PropConvex),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_get_center", &PrimitiveCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_set_center", &PrimitiveCollider_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_get_size", &BoxCollider_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.BoxCollider::INTERNAL_set_size", &BoxCollider_CUSTOM_INTERNAL_set_size),
        BindInternalCall("OrvixEngine.SphereCollider::INTERNAL_get_center",
                         &PrimitiveCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.SphereCollider::INTERNAL_set_center",
                         &PrimitiveCollider_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.SphereCollider::get_radius", &SphereCollider_Get_Custom_PropRadius),
        BindInternalCall("OrvixEngine.SphereCollider::set_radius", &SphereCollider_Set_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CapsuleCollider::INTERNAL_get_center",
                         &PrimitiveCollider_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.CapsuleCollider::INTERNAL_set_center",
                         &PrimitiveCollider_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.CapsuleCollider::get_radius", &CapsuleCollider_Get_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CapsuleCollider::set_radius", &CapsuleCollider_Set_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CapsuleCollider::get_height", &CapsuleCollider_Get_Custom_PropHeight),
        BindInternalCall("OrvixEngine.CapsuleCollider::set_height", &CapsuleCollider_Set_Custom_PropHeight),
        BindInternalCall("OrvixEngine.CapsuleCollider::get_direction", &CapsuleCollider_Get_Custom_PropDirection),
        BindInternalCall("OrvixEngine.CapsuleCollider::set_direction", &CapsuleCollider_Set_Custom_PropDirection),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
