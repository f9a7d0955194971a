// Internal calls of OrvixEngine.Physics: settings, layer filters and the
// scene queries. Value types arrive by pointer; hit records are written
// through PhysicsHitRecords.h.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsScripting.h"

// --- Settings -----------------------------------------------------------------------------------

void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f::zero;
}

void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetGravity(*value);
}

float Physics_Get_Custom_PropDefaultContactOffset()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

void Physics_Set_Custom_PropDefaultContactOffset(float value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetDefaultContactOffset(value);
}

float Physics_Get_Custom_PropBounceThreshold()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetBounceThreshold() : 0.0f;
}

void Physics_Set_Custom_PropBounceThreshold(float value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetBounceThreshold(value);
}

int Physics_Get_Custom_PropSolverIterationCount()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetSolverIterationCount() : 0;
}

void Physics_Set_Custom_PropSolverIterationCount(int value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetSolverIterationCount(value);
}

float Physics_Get_Custom_PropSleepThreshold()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetSleepThreshold() : 0.0f;
}

void Physics_Set_Custom_PropSleepThreshold(float value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetSleepThreshold(value);
}

// Settings the kit has no use for: they read 0 and take nothing.
float Physics_Get_Custom_PropRetiredSetting()
{
    return 0.0f;
}

void Physics_Set_Custom_PropRetiredSetting(float /*value*/)
{
}

void Physics_CUSTOM_IgnoreCollision(ScriptingRef<Collider> collider1, ScriptingRef<Collider> collider2, bool ignore)
{
    // The exception names the argument that has no collider behind it.
    Collider* first = collider1.Native();
    if (first == nullptr)
    {
        RaiseNullException("Physics.IgnoreCollision: collider1 is null or has been destroyed.");
        return;
    }
    Collider* second = collider2.Native();
    if (second == nullptr)
    {
        RaiseNullException("Physics.IgnoreCollision: collider2 is null or has been destroyed.");
        return;
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->IgnoreCollision(*first, *second, ignore);
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetIgnoreLayerCollision(layer1, layer2);
}

// --- Queries ------------------------------------------------------------------------------------

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ManagedRaycastHit* hitInfo,
                                                   float distance, int layerMask)
{
    ClearManagedRaycastHit(*hitInfo);
    RaycastHit hit;
    if (!PhysicsScripting::Raycast(*origin, *direction, distance, layerMask, hit))
        return false;
    WriteManagedRaycastHit(hit, *hitInfo);
    return true;
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius,
                                                       const Vector3f* direction, ManagedRaycastHit* hitInfo, float distance,
                                                       int layerMask)
{
    ClearManagedRaycastHit(*hitInfo);
    RaycastHit hit;
    if (!PhysicsScripting::CapsuleCast(*point1, *point2, radius, *direction, distance, layerMask, hit))
        return false;
    WriteManagedRaycastHit(hit, *hitInfo);
    return true;
}

ScriptingArrayOf<ManagedRaycastHit> Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius,
                                                              const Vector3f* direction, float distance, int layerMask)
{
    return CreateManagedRaycastHitArray(PhysicsScripting::CapsuleCastAll(*point1, *point2, radius, *direction, distance, layerMask));
}

bool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask)
{
    return PhysicsScripting::CheckCapsule(*start, *end, radius, layerMask);
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    return PhysicsScripting::RaycastTest(*origin, *direction, distance, layerMask);
}

ScriptingArrayOf<ManagedRaycastHit> Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                                          int layerMask)
{
    return CreateManagedRaycastHitArray(PhysicsScripting::RaycastAll(*origin, *direction, distance, layerMask));
}

ScriptingArrayOf<Collider> Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask)
{
    return CreateManagedColliderArray(PhysicsScripting::OverlapSphere(*position, radius, layerMask));
}

bool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius, int layerMask)
{
    return PhysicsScripting::CheckSphere(*position, radius, layerMask);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEnginePhysics()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Physics::INTERNAL_get_gravity", &Physics_CUSTOM_INTERNAL_get_gravity),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_set_gravity", &Physics_CUSTOM_INTERNAL_set_gravity),
        BindInternalCall("OrvixEngine.Physics::get_defaultContactOffset", &Physics_Get_Custom_PropDefaultContactOffset),
        BindInternalCall("OrvixEngine.Physics::set_defaultContactOffset", &Physics_Set_Custom_PropDefaultContactOffset),
        BindInternalCall("OrvixEngine.Physics::get_bounceThreshold", &Physics_Get_Custom_PropBounceThreshold),
        BindInternalCall("OrvixEngine.Physics::set_bounceThreshold", &Physics_Set_Custom_PropBounceThreshold),
        BindInternalCall("OrvixEngine.Physics::get_solverIterationCount", &Physics_Get_Custom_PropSolverIterationCount),
        BindInternalCall("OrvixEngine.Physics::set_solverIterationCount", &Physics_Set_Custom_PropSolverIterationCount),
        BindInternalCall("OrvixEngine.Physics::get_sleepThreshold", &Physics_Get_Custom_PropSleepThreshold),
        BindInternalCall("OrvixEngine.Physics::set_sleepThreshold", &Physics_Set_Custom_PropSleepThreshold),
        BindInternalCall("OrvixEngine.Physics::get_minPenetrationForPenalty", &Physics_Get_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::set_minPenetrationForPenalty", &Physics_Set_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::get_sleepVelocity", &Physics_Get_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::set_sleepVelocity", &Physics_Set_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::get_sleepAngularVelocity", &Physics_Get_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::set_sleepAngularVelocity", &Physics_Set_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::get_maxAngularVelocity", &Physics_Get_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::set_maxAngularVelocity", &Physics_Set_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::get_penetrationPenaltyForce", &Physics_Get_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::set_penetrationPenaltyForce", &Physics_Set_Custom_PropRetiredSetting),
        BindInternalCall("OrvixEngine.Physics::IgnoreCollision", &Physics_CUSTOM_IgnoreCollision),
        BindInternalCall("OrvixEngine.Physics::IgnoreLayerCollision", &Physics_CUSTOM_IgnoreLayerCollision),
        BindInternalCall("OrvixEngine.Physics::GetIgnoreLayerCollision", &Physics_CUSTOM_GetIgnoreLayerCollision),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                         &Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast",
                         &Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_CapsuleCastAll",
                         &Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_CheckCapsule", &Physics_CUSTOM_INTERNAL_CALL_CheckCapsule),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
                         &Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_OverlapSphere",
                         &Physics_CUSTOM_INTERNAL_CALL_OverlapSphere),
        BindInternalCall("OrvixEngine.Physics::INTERNAL_CALL_CheckSphere", &Physics_CUSTOM_INTERNAL_CALL_CheckSphere),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
