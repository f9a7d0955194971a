// Internal calls of OrvixEngine.ContactPoint, and the managed Collision that
// collision messages hand to scripts. The Collision's fields are found by
// name in the runtime's metadata (the runtime orders class fields itself);
// references are stored only through the write barrier.

#include <cstring>

#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Behaviours/CollisionArguments.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Reports/PhysicsReports.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// The address of a named field inside a managed object; null when the class lacks it.
char* CollisionFieldAddress(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    // The field is looked up by name on each call and nothing is cached. A name the class lacks
    // ends as a null address, which callers test before writing, so that field keeps its initial
    // value.
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    // The cast to char* makes the offset count in bytes from the start of the managed object.
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}
}

// Works in three stages: check the record and classes, allocate both managed objects, then fill
// them. A failure in the first two returns null, so no half-allocated collision gets out.
ScriptingObjectPtr MakeManagedCollision(const MessageData& data)
{
    const CollisionRecord* record = GetCollisionRecord(data);
    MonoManager* manager = GetMonoManagerPtr();
    if (record == nullptr || manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.collision == nullptr || common.contactPoint == nullptr)
        return nullptr;
    // The view gathers what the managed object needs: contacts and their count, relative velocity,
    // rigidbody and collider.
    CollisionView view;
    BuildCollisionView(*record, view);

    // The element size is the native sizeof(ContactPoint), and the loop below copies raw bytes, so
    // the managed struct must have the same layout. With 3 contacts, elements 0 to 2 are written.
    ScriptingArrayPtr contacts = ScriptingArrayNew(common.contactPoint, sizeof(ContactPoint), static_cast<size_t>(view.contactCount));
    ScriptingObjectPtr collision = ScriptingObjectNew(common.collision);
    if (contacts == nullptr || collision == nullptr)
        return nullptr;
    // Contact points hold no references: plain copies are safe.
    for (int i = 0; i < view.contactCount; ++i)
        std::memcpy(GetScriptingArrayElementPtr(contacts, static_cast<size_t>(i), sizeof(ContactPoint)), &view.contacts[i],
                    sizeof(ContactPoint));

    // A vector is plain data, so it is copied without the write barrier that the three references
    // below need.
    if (char* velocity = CollisionFieldAddress(collision, common.collision, "m_RelativeVelocity"))
        std::memcpy(velocity, &view.relativeVelocity, sizeof(Vector3f));
    if (char* body = CollisionFieldAddress(collision, common.collision, "m_Rigidbody"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(body), ObjectToScriptingObject(view.rigidbody));
    if (char* collider = CollisionFieldAddress(collision, common.collision, "m_Collider"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(collider), ObjectToScriptingObject(view.collider));
    // The array is attached once its elements are filled. The barrier takes object pointers, hence
    // the cast from array to object.
    if (char* array = CollisionFieldAddress(collision, common.collision, "m_Contacts"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(array), reinterpret_cast<ScriptingObjectPtr>(contacts));
    return collision;
}

// The OnControllerColliderHit argument for one hit of a move.
ScriptingObjectPtr MakeManagedControllerHit(CharacterController& mover, const ControllerHitRecord& record)
{
    // A missing manager, a missing class and a failed allocation all fall through to the single
    // null test below.
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    ScriptingObjectPtr hit = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (hit == nullptr)
        return nullptr;
    // The mover comes in by reference, so its address can be taken without a null test.
    if (char* controller = CollisionFieldAddress(hit, klass, "m_Controller"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(controller), ObjectToScriptingObject(&mover));
    if (char* collider = CollisionFieldAddress(hit, klass, "m_Collider"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(collider), ObjectToScriptingObject(record.collider));
    // Table of the hit's plain values. References must stay out of it, because the loop stores by
    // memcpy and bypasses the write barrier.
    const struct
    {
        // Must equal the managed field's name; a mismatch skips that entry and the loop goes on to
        // the next.
        const char* name;
        // Points into the caller's record, which outlives the loop.
        const void* value;
        size_t size;
    } plain[] = {{"m_Point", &record.point, sizeof(Vector3f)},
                 {"m_Normal", &record.normal, sizeof(Vector3f)},
                 {"m_MoveDirection", &record.moveDirection, sizeof(Vector3f)},
                 {"m_MoveLength", &record.moveLength, sizeof(float)}};
    for (const auto& field : plain)
        if (char* at = CollisionFieldAddress(hit, klass, field.name))
            std::memcpy(at, field.value, field.size);
    return hit;
}

// --- OrvixEngine.ContactPoint ------------------------------------------------------------------

// The collider of the ID, loaded when needed; null for 0, an ID that names no
// object, or an object that is no collider.
ScriptingRef<Collider> ContactPoint_CUSTOM_ColliderFromInstanceId(int instanceID)
{
    // ID 0 means no collider, so it returns before any lookup.
    if (instanceID == 0)
        return nullptr;
    // The cast filters by type: the ID of a Rigidbody, for example, gives null here.
    Collider* collider = ObjectCast<Collider>(DereferenceInstanceID(instanceID, kDereferenceMainThread));
    return collider != nullptr ? ObjectToScriptingObject(collider) : nullptr;
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineCollision()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ContactPoint::ColliderFromInstanceId",
                         &ContactPoint_CUSTOM_ColliderFromInstanceId),
    };
    // Dividing the array's size by one entry's size gives the count, 1 at present, so new entries
    // are counted without an edit here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
