// Internal calls of OrvixEngine.RaycastHit, and the conversion of native hit
// records into managed ones that the physics bindings share.

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Queries/PhysicsQueries.h"

namespace
{
ScriptingClassPtr CommonPhysicsClass(ScriptingClassPtr CommonScriptingClasses::*member)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}
}

void ClearManagedRaycastHit(ManagedRaycastHit& out)
{
    ScriptingStoreReference(&out.collider, nullptr);
}

void WriteManagedRaycastHit(const RaycastHit& in, ManagedRaycastHit& out)
{
    out.point = in.point;
    out.normal = in.normal;
    out.faceID = static_cast<int32_t>(in.faceID);
    out.distance = in.distance;
    out.uv = in.uv;
    ScriptingStoreReference(&out.collider, ObjectToScriptingObject(in.collider));
}

ScriptingArrayPtr CreateManagedRaycastHitArray(const dynamic_array<RaycastHit>& hits)
{
    ScriptingClassPtr klass = CommonPhysicsClass(&CommonScriptingClasses::raycastHit);
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ManagedRaycastHit), hits.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < hits.size(); ++i)
        WriteManagedRaycastHit(hits[i], *static_cast<ManagedRaycastHit*>(GetScriptingArrayElementPtr(array, i, sizeof(ManagedRaycastHit))));
    return array;
}

ScriptingArrayPtr CreateManagedColliderArray(const dynamic_array<Collider*>& colliders)
{
    ScriptingClassPtr klass = CommonPhysicsClass(&CommonScriptingClasses::collider);
    if (klass == nullptr)
        return nullptr;
    dynamic_array<ScriptingObjectPtr> objects(kMemTempAlloc);
    for (Collider* collider : colliders)
        objects.push_back(ObjectToScriptingObject(collider));
    return CreateScriptingArray(objects.data(), objects.size(), klass);
}

// --- OrvixEngine.RaycastHit ------------------------------------------------------------------

void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2f* result, ScriptingRef<Collider> collider, const Vector2f* uv,
                                                              const Vector3f* point, int triangle, int channel)
{
    const Collider* native = ObjectCast<Collider>(ScriptingObjectToObject(collider));
    *result = CalculateRaycastTexCoord(native, *uv, *point, triangle, channel);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineRaycastHit()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord",
                         &RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
