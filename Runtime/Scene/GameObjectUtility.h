#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/EngineString.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
class Transform;
// Managed-runtime handles (ScriptingRuntime.h).
typedef struct _MonoObject* ScriptingObjectPtr;
typedef struct _MonoString* ScriptingStringPtr;
typedef struct _MonoClass* ScriptingClassPtr;

namespace Orvix
{
class GameObject;
class Component;
}

// Putting components on game objects and taking objects away.
//
// Adding follows the component rule tables (required components, conflicting
// components, classes allowed several times on one game object), which are
// built on first use. Destroying goes through the guards of
// DestroyObjectWithChecks; whole hierarchies leave the instance-ID map at once
// and are handed to the "BatchDeleteObjects" thread, which runs the
// destructors and frees the memory off the main thread.
//
// Everything here runs on the main thread.

// --- Creation --------------------------------------------------------------------

// A new run-time game object: hide flags, Reset, name,
// OnCreatedOrLoaded(kAwakeInstantiated), activation when asked, then the named
// components (a null-terminated list; every failed add is reported as an error).
Orvix::GameObject* CreateGameObjectWithComponents(const char* name, bool activate, int hideFlags,
                                                  const char* firstComponent, ...);
// Active, hide flags left alone.
Orvix::GameObject* CreateGameObject(const char* name, const char* firstComponent, ...);
// A scripted "new GameObject(name)": "New Game Object" for null, with a Transform.
Orvix::GameObject* Internal_CreateGameObject(const char* name);
// AddComponentByName for each name of the null-terminated list; failures are
// reported as errors with the game object as context.
void AddComponentsByName(Orvix::GameObject& go, const char* firstComponent, ...);

// --- Adding --------------------------------------------------------------------------

// By class name ("OrvixEngine." prefix allowed); a name that is no engine
// class is tried as a script class. Null with the reason in `error`.
Orvix::Component* AddComponentByName(Orvix::GameObject& go, const char* className, EngineString* error);
// The requested component after every component it requires was added
// (required ones first); null with the reason in `error` (when given).
Orvix::Component* AddComponent(Orvix::GameObject& go, int classID, ScriptingClassPtr scriptClass, EngineString* error);
inline Orvix::Component* AddComponent(Orvix::GameObject& go, int classID, EngineString* error)
{
    return AddComponent(go, classID, nullptr, error);
}
// Scripts' AddComponent(Type): the component's managed object, or null (the
// reason is logged).
ScriptingObjectPtr AddComponentWithType(Orvix::GameObject& go, ScriptingObjectPtr systemType);
// Scripts' AddComponent(string): failures are logged with the game object as context.
Orvix::Component* AddComponentInternal(Orvix::GameObject& go, const char* className);

// Creates one component and attaches it, without the rule checks: refuses a
// second Transform, then Reset, attach, script set-up, Reset, ResetDefaults,
// a single Transform at index 0, OnCreatedOrLoaded(kAwakeInstantiated). Null
// (with a reason in `error`, or none when a script destroyed the component)
// on failure.
Orvix::Component* ProduceAndAttachComponent(Orvix::GameObject& go, int classID, ScriptingClassPtr scriptClass,
                                            Object* scriptRecord, EngineString* error);

// The rule tables. Unknown classes get an empty list.
const dynamic_array<int>& GetRequiredComponents(int classID);
const dynamic_array<int>& GetConflictingComponents(int classID);
bool IsMultipleAllowed(int classID);
// False when a component of the class (or a derived one) is there already and
// the class is not allowed several times, or when a component conflicts.
bool CanAddComponentOfClass(const Orvix::GameObject& go, int classID);
// The first component of the game object that conflicts with the class, or null.
Orvix::Component* FindConflictingComponent(const Orvix::GameObject& go, int classID);

// --- Removing and destroying ---------------------------------------------------------

// Whether the component may leave its game object: no Transform, and nothing
// that depends on it unless another component of its kind stays. With a
// replacement class ID (-1: none) script requirements that the replacement
// satisfies do not count. The reason goes to `error` (cleared on success).
bool CanRemoveComponent(const Orvix::Component& component, int replacementClassID, EngineString* error);

// The guarded destroy of scripts, delayed calls and engine code: refusals are
// reported as errors and destroy nothing. Null is ignored.
void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck = false);
// Deactivates, announces and unlinks the hierarchy, then batches it for deletion.
void DestroyGameObjectHierarchy(Orvix::GameObject& go);

// Called for each game object of a hierarchy about to be destroyed (before
// WillDestroyGameObject); null when none is installed.
typedef void (*DestroyGameObjectHook)(Orvix::GameObject& go);
void SetDestroyGameObjectHook(DestroyGameObjectHook hook);

// Up to kMaxDeleteBatchSize objects that leave the instance-ID map together
// (EndDeleteBatch) and are then deleted by the batch-delete thread. While
// the thread runs, the pointer slots live inside its command stream; without
// the thread they live in `localSlots` and EndDeleteBatch deletes on the spot.
enum { kMaxDeleteBatchSize = 256 };
struct DeleteBatch
{
    uint32_t capacity;   // at most kMaxDeleteBatchSize
    uint32_t count;
    void* slots;         // `capacity` object pointers; in the stream they may sit
                         // at 4-byte positions, so they are copied in and out
    bool inStream;       // slots reserved in the batch-delete stream
    Object* localSlots[kMaxDeleteBatchSize];
};
void BeginDeleteBatch(DeleteBatch& batch, size_t objectCount);
// A persistent object is first detached from its file (recorded as destroyed).
// A full batch is ended and a new one begun.
void AddToDeleteBatch(Object* object, DeleteBatch& batch);
// Every object leaves the map under the object registry lock; then the batch
// goes to the thread.
void EndDeleteBatch(DeleteBatch& batch);
// Deletes the loaded objects of the IDs (never loads), in batches of at most 256.
void DeleteObjectsByInstanceID(const int* instanceIDs, size_t count);

// The "BatchDeleteObjects" thread: started during engine initialisation,
// stopped (after it deleted everything handed to it) during engine cleanup.
// Starting a running thread does nothing.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// Diagnostics: called on the main thread with the number of objects of each
// batch handed over (EndDeleteBatch); null removes it.
typedef void (*DeleteBatchObserver)(uint32_t objectCount);
void SetDeleteBatchObserver(DeleteBatchObserver observer);

// --- Messages and lookups -----------------------------------------------------------

// The broadcast to every active game object (BroadcastToActiveGameObjects)
// lives with the player's messages, Runtime/Scene/Player/BroadcastMessages.h.

// Reset and ResetDefaults, then OnCreatedOrLoaded(kAwakeDefault), on a freshly made object.
void ResetAndAwakeNewObject(Object& object);

// From the game object up through its parents: the first component of exactly the class.
Orvix::Component* FindComponentInParents(Orvix::GameObject& go, int classID);
// Components derived from the class on the game object (when it is active in
// the hierarchy or includeInactive) and, recursively, on every child.
void GetComponentsInChildren(Orvix::GameObject& go, bool includeInactive, int classID,
                             dynamic_array<Orvix::Component*>& out);
// Every object whatever its activity: derived classes, or exactly the class.
void GetComponentsInChildrenDerived(Orvix::GameObject& go, int classID, dynamic_array<Orvix::Component*>& out);
void GetComponentsInChildrenExactClass(Orvix::GameObject& go, int classID, dynamic_array<Orvix::Component*>& out);
// For script components (114), the first whose script class is the record's
// class or derives from it; else the first component derived from the class.
Orvix::Component* GetComponentWithScript(Orvix::GameObject& go, int classID, Object* scriptRecord);
// The component's script class (script components) or its class's managed
// class is the given class or derives from it.
bool IsComponentOfScriptClass(const Orvix::Component& component, ScriptingClassPtr scriptClass);

Orvix::GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, dynamic_array<Orvix::GameObject*>& out);
// The enabled Camera of the first active "MainCamera" game object that has
// one, in active-list order; null when none.
Orvix::Component* FindMainCamera();
// The tag number of a managed name; raises (and answers -1) for null or unknown names.
int TagFromName(ScriptingStringPtr name);
// "Name (OrvixEngine.Class)" or "Name (Script.FullName)"; "null" for null.
EngineString ObjectToString(Object* object);
void OpenConsoleFile();
