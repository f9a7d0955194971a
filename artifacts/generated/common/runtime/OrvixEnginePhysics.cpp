// Internal calls of OrvixEngine.Physics: settings, layer filters and the
// scene queries. Value types arrive by pointer; hit records are written
// through PhysicsHitRecords.h.

#include "artifacts/generated/common/runtime/PhysicsHitRecords.h"

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsScripting.h"

// --- Settings -----------------------------------------------------------------------------------

void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    // The output is written on either path, so a caller without a physics manager reads a zero
    // vector instead of whatever its struct held before.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f::zero;
}

// Writes through the manager only. With no manager the new value is dropped without an error, and
// the getter goes on answering zero.
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetGravity(*value);
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // Like the gravity setter, this does nothing when there is no manager. The layer numbers go on
    // exactly as the script gave them.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    // The short circuit keeps the manager call from running on a null pointer. Without a manager
    // the answer is false, meaning that no pair of layers counts as ignored.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetIgnoreLayerCollision(layer1, layer2);
}

// --- Queries ------------------------------------------------------------------------------------

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ManagedRaycastHit* hitInfo,
                                                   float distance, int layerMask)
{
    // Cleared before the query, so that a miss hands the script an emptied record and not the data
    // of an earlier hit in the same variable.
    ClearManagedRaycastHit(*hitInfo);
    // The query fills this native record. The managed one is written from it only after a hit, so
    // the two layouts need not agree.
    RaycastHit hit;
    if (!PhysicsScripting::Raycast(*origin, *direction, distance, layerMask, hit))
        return false;
    WriteManagedRaycastHit(hit, *hitInfo);
    return true;
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    // The yes or no form of the raycast: it takes no hit record, so nothing is cleared or
    // converted.
    return PhysicsScripting::RaycastTest(*origin, *direction, distance, layerMask);
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                                          int layerMask)
{
    // The query result is converted within the same expression, so a temporary list lives until
    // the managed array has been built.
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
    // Each name must match its managed method, and each function's parameters must match the
    // managed signature: the cast to a plain pointer drops the type, so the compiler cannot catch
    // a mismatch.
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Physics::INTERNAL_get_gravity", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_get_gravity)},
        {"OrvixEngine.Physics::INTERNAL_set_gravity", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_set_gravity)},
        {"OrvixEngine.Physics::IgnoreLayerCollision", reinterpret_cast<const void*>(&Physics_CUSTOM_IgnoreLayerCollision)},
        {"OrvixEngine.Physics::GetIgnoreLayerCollision", reinterpret_cast<const void*>(&Physics_CUSTOM_GetIgnoreLayerCollision)},
        {"OrvixEngine.Physics::INTERNAL_CALL_Internal_Raycast",
         reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast)},
        {"OrvixEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
         reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest)},
        {"OrvixEngine.Physics::INTERNAL_CALL_RaycastAll", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_RaycastAll)},
        {"OrvixEngine.Physics::INTERNAL_CALL_OverlapSphere", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_OverlapSphere)},
        {"OrvixEngine.Physics::INTERNAL_CALL_CheckSphere", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CheckSphere)},
    };
    // The count comes from the array itself, nine here, so a new row needs no second edit.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
