// Internal calls of OrvixEngine.Physics: settings, layer filters and the
// scene queries. Value types arrive by pointer; hit records are written
// through PhysicsHitRecords.h.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics3D/Collider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsScripting.h"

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

void Physics_CUSTOM_IgnoreCollision(ScriptingObjectPtr collider1, ScriptingObjectPtr collider2, bool ignore)
{
    Collider* first = dynamic_cast<Collider*>(ScriptingObjectToObjectOrRaise(collider1));
    if (first == nullptr)
        return;
    Collider* second = dynamic_cast<Collider*>(ScriptingObjectToObjectOrRaise(collider2));
    if (second == nullptr)
        return;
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

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius,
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

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                                          int layerMask)
{
    return CreateManagedRaycastHitArray(PhysicsScripting::RaycastAll(*origin, *direction, distance, layerMask));
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask)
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
        {"OrvixEngine.Physics::INTERNAL_get_gravity", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_get_gravity)},
        {"OrvixEngine.Physics::INTERNAL_set_gravity", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_set_gravity)},
        {"OrvixEngine.Physics::get_defaultContactOffset", reinterpret_cast<const void*>(&Physics_Get_Custom_PropDefaultContactOffset)},
        {"OrvixEngine.Physics::set_defaultContactOffset", reinterpret_cast<const void*>(&Physics_Set_Custom_PropDefaultContactOffset)},
        {"OrvixEngine.Physics::get_bounceThreshold", reinterpret_cast<const void*>(&Physics_Get_Custom_PropBounceThreshold)},
        {"OrvixEngine.Physics::set_bounceThreshold", reinterpret_cast<const void*>(&Physics_Set_Custom_PropBounceThreshold)},
        {"OrvixEngine.Physics::get_solverIterationCount", reinterpret_cast<const void*>(&Physics_Get_Custom_PropSolverIterationCount)},
        {"OrvixEngine.Physics::set_solverIterationCount", reinterpret_cast<const void*>(&Physics_Set_Custom_PropSolverIterationCount)},
        {"OrvixEngine.Physics::get_sleepThreshold", reinterpret_cast<const void*>(&Physics_Get_Custom_PropSleepThreshold)},
        {"OrvixEngine.Physics::set_sleepThreshold", reinterpret_cast<const void*>(&Physics_Set_Custom_PropSleepThreshold)},
        {"OrvixEngine.Physics::get_minPenetrationForPenalty", reinterpret_cast<const void*>(&Physics_Get_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::set_minPenetrationForPenalty", reinterpret_cast<const void*>(&Physics_Set_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::get_sleepVelocity", reinterpret_cast<const void*>(&Physics_Get_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::set_sleepVelocity", reinterpret_cast<const void*>(&Physics_Set_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::get_sleepAngularVelocity", reinterpret_cast<const void*>(&Physics_Get_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::set_sleepAngularVelocity", reinterpret_cast<const void*>(&Physics_Set_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::get_maxAngularVelocity", reinterpret_cast<const void*>(&Physics_Get_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::set_maxAngularVelocity", reinterpret_cast<const void*>(&Physics_Set_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::get_penetrationPenaltyForce", reinterpret_cast<const void*>(&Physics_Get_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::set_penetrationPenaltyForce", reinterpret_cast<const void*>(&Physics_Set_Custom_PropRetiredSetting)},
        {"OrvixEngine.Physics::IgnoreCollision", reinterpret_cast<const void*>(&Physics_CUSTOM_IgnoreCollision)},
        {"OrvixEngine.Physics::IgnoreLayerCollision", reinterpret_cast<const void*>(&Physics_CUSTOM_IgnoreLayerCollision)},
        {"OrvixEngine.Physics::GetIgnoreLayerCollision", reinterpret_cast<const void*>(&Physics_CUSTOM_GetIgnoreLayerCollision)},
        {"OrvixEngine.Physics::INTERNAL_CALL_Internal_Raycast",
         reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast)},
        {"OrvixEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast",
         reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast)},
        {"OrvixEngine.Physics::INTERNAL_CALL_CapsuleCastAll", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll)},
        {"OrvixEngine.Physics::INTERNAL_CALL_CheckCapsule", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CheckCapsule)},
        {"OrvixEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
         reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest)},
        {"OrvixEngine.Physics::INTERNAL_CALL_RaycastAll", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_RaycastAll)},
        {"OrvixEngine.Physics::INTERNAL_CALL_OverlapSphere", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_OverlapSphere)},
        {"OrvixEngine.Physics::INTERNAL_CALL_CheckSphere", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CheckSphere)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
