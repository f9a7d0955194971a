#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class Collider;

// OrvixEngine.RaycastHit as scripts hold it: the native record's values with
// the managed Collider in place of the native one. The native record is
// never copied in whole: its last field is a native pointer.
struct ManagedRaycastHit
{
    static constexpr const char* kManagedName = "OrvixEngine.RaycastHit";
    Vector3f point;
    Vector3f normal;
    int32_t faceID; // -1 when the hit shape is no triangle mesh
    float distance;
    Vector2f uv;
    ScriptingObjectPtr collider; // stored only through the write barrier
};
static_assert(sizeof(ManagedRaycastHit) == 48 && offsetof(ManagedRaycastHit, collider) == 40,
              "RaycastHit as the engine assembly lays it out on a 64-bit host");

// Clears the record's collider, as every query does before it runs.
void ClearManagedRaycastHit(ManagedRaycastHit& out);
// Fills every field; the collider becomes its managed object.
void WriteManagedRaycastHit(const RaycastHit& in, ManagedRaycastHit& out);
// A managed RaycastHit[] of the hits, in order; null without the class.
ScriptingArrayPtr CreateManagedRaycastHitArray(const dynamic_array<RaycastHit>& hits);
// A managed Collider[] of the colliders, in order.
ScriptingArrayPtr CreateManagedColliderArray(const dynamic_array<Collider*>& colliders);
