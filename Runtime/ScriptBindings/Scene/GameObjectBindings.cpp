// Internal calls of OrvixEngine.GameObject and the component lookups of
// OrvixEngine.Component.

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Mono/Interop/ComponentQueries.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/GameObject/Primitives.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Backs the managed GameObject and Component classes with native functions, which the function at
// the bottom of the file registers by name. A typical call turns the managed self into a native
// pointer, raises a managed exception and returns a neutral value if there is none, and then hands
// the work to the scene code. Raising does not end the native function here, so each raise is
// followed by a return or by a path that yields null. Component lookups from both classes meet in
// the shared helpers at the top, which take a game object; the Component entry points first step
// from the component to its owner.
const char* const kNullTypeMessage = "Type cannot be null.";

// Two different failures end in the same null: the managed reference has no native component, or
// the component has no game object. An exception has been raised in both cases, so a caller needs
// one null test and must not raise again.
Orvix::GameObject* GameObjectOfComponentOrRaise(ScriptingRef<Orvix::Component> self)
{
    Orvix::Component* component = self.NativeOrRaise();
    // NativeOrRaise has already dealt with the exception here; the raise further down is for a
    // live component without an owner.
    if (component == nullptr)
        return nullptr;
    Orvix::GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
        RaiseMissingObjectException();
    return go;
}

// The multi-result lookup of both classes (ComponentQueries); null type
// raises. A list receives the result and null is returned, otherwise a new array.
ScriptingArrayPtr GetComponentsImplementation(Orvix::GameObject& go, ScriptingObjectPtr type, bool useSearchTypeAsArrayType,
                                              bool recursive, bool includeInactive, bool searchParents,
                                              ScriptingObjectPtr resultList, bool enabledOnly = false)
{
    // The flags travel in a request struct, so the positional booleans of the managed call are
    // given names here once. A new search option needs a field in the request and a value set
    // here, or it keeps whatever default the struct gives it.
    ComponentQueryRequest request;
    request.gameObject = &go;
    request.type = type;
    request.resultList = resultList;
    request.recursive = recursive;
    request.includeInactive = includeInactive;
    // The direction is a number, not a flag: searchParents true gives 1 and false gives 0. It is
    // independent of recursive, which is passed on unchanged even when parents are searched.
    request.direction = searchParents ? 1 : 0;
    request.arrayOfRequestedType = useSearchTypeAsArrayType;
    request.enabledOnly = enabledOnly;
    return reinterpret_cast<ScriptingArrayPtr>(GetComponents(request));
}

// Writes into the reference slot just before resultSlot. The slot is a
// local of the managed caller (GetComponent<T>'s cast helper), on its stack,
// which the non-moving collector scans as it finds it: a plain store needs no
// barrier, and the runtime's barrier call costs a thread-state switch.
void WriteFastPathResult(void* resultSlot, ScriptingObjectPtr value)
{
    // The subtraction counts in references, not bytes: with eight-byte references a resultSlot of
    // 0x1010 makes the store go to 0x1008. The managed caller must therefore keep the reference
    // directly in front of the address it passes; any change to the layout of that helper has to
    // be matched here.
    ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(resultSlot) - 1;
    *slot = value;
}

// Shared tail of both fast-path entry points. The answer goes back through the slot and not
// through a return value, so every way out must leave the slot in a defined state.
void WriteFirstComponent(Orvix::GameObject* go, ScriptingObjectPtr type, int queryKey, void* resultSlot)
{
    // Clearing comes before the tests so that both early returns leave null in the slot and not
    // whatever the caller's local held before.
    WriteFastPathResult(resultSlot, nullptr);
    // No exception is raised for a missing game object. The GameObject entry point has ruled this
    // case out, so it arises for a component without an owner, which here simply finds nothing;
    // the lookup by name raises in the same situation.
    if (go == nullptr)
        return;
    if (type == nullptr)
    {
        // The message goes through a "%s" format, so it is treated as plain text even if it should
        // one day contain a percent sign.
        RaiseArgumentException("%s", kNullTypeMessage);
        return;
    }
    // Second write to the slot: it replaces the null from above with the lookup's result.
    WriteFastPathResult(resultSlot, GetComponentFastPath(*go, type, queryKey));
}

// Common part of the two lookups by class name. The callers differ only in how they reach the game
// object, and both pass the result of a raising helper straight in.
ScriptingObjectPtr GetComponentNamed(Orvix::GameObject* go, ScriptingStringPtr name)
{
    // A null here means that the caller's helper has already raised, so the name is not even
    // converted.
    if (go == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = ICallStringToCpp(name);
    // The text is a local that owns the characters, so the pointer from c_str() stays valid for
    // the whole lookup.
    return GetComponentByName(*go, text.c_str());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}
}

// --- OrvixEngine.Component --------------------------------------------------------------------
void Component_CUSTOM_GetComponentFastPath(ScriptingRef<Orvix::Component> self, ScriptingRef<ManagedClass::Type> type, int queryKey, void* resultSlot)
{
    // Native() is used instead of NativeOrRaise() because the slot has to be cleared before the
    // exception is raised. The raising variant would reverse that order.
    Orvix::Component* component = self.Native();
    if (component == nullptr)
    {
        // The managed caller's local gets a defined value even on the failing path.
        WriteFastPathResult(resultSlot, nullptr);
        RaiseMissingObjectException();
        return;
    }
    // The owner is passed on without a null test, since WriteFirstComponent accepts null and
    // leaves the cleared slot as the answer.
    WriteFirstComponent(component->GetGameObjectPtr(), type, queryKey, resultSlot);
}

// There is no self parameter: the key is worked out from the type alone and does not depend on a
// particular component. The fast-path calls take an integer of the same name next to the type.
int Component_CUSTOM_GetComponentQueryKey(ScriptingRef<ManagedClass::Type> type)
{
    return GetComponentQueryKey(type);
}

ScriptingRef<Orvix::Component> Component_CUSTOM_GetComponent(ScriptingRef<Orvix::Component> self, ScriptingStringPtr name)
{
    // The inner call may raise and return null; GetComponentNamed then returns null without doing
    // anything more.
    return GetComponentNamed(GameObjectOfComponentOrRaise(self), name);
}

namespace
{
// The component's own game object's components of the type into the list;
// `enabledOnly` leaves out the behaviours that are disabled or not active
// and enabled.
void FillComponentList(ScriptingRef<Orvix::Component> self, ScriptingObjectPtr type, ScriptingObjectPtr results, bool enabledOnly)
{
    Orvix::GameObject* go = GameObjectOfComponentOrRaise(self);
    // The exception is already pending, and the caller's list is left as it was.
    if (go == nullptr)
        return;
    // The four fixed flags mean: no array of the requested type, no recursion, inactive objects
    // included, no search through parents. The array flag is of no consequence to the caller,
    // because the result goes into the list and the returned pointer is dropped.
    ORVIX_ICALL_GUARD_BEGIN
    GetComponentsImplementation(*go, type, false, false, true, false, results, enabledOnly);
    ORVIX_ICALL_GUARD_END
}
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingRef<Orvix::Component> self, ScriptingRef<ManagedClass::Type> type, ScriptingObjectPtr results)
{
    // With enabledOnly false, disabled behaviours are delivered too.
    FillComponentList(self, type, results, false);
}

void Component_CUSTOM_GetEnabledComponentsForListInternal(ScriptingRef<Orvix::Component> self, ScriptingRef<ManagedClass::Type> type,
                                                          ScriptingObjectPtr results)
{
    // The same query as the plain list call apart from the last flag, so a change to the search
    // rules in FillComponentList affects both.
    FillComponentList(self, type, results, true);
}

// --- OrvixEngine.GameObject -------------------------------------------------------------------
ScriptingRef<Orvix::GameObject> GameObject_CUSTOM_CreatePrimitive(ScriptingEnum<ManagedEnum::PrimitiveType> type)
{
    // The managed enum is handed to the native function directly, with no range check at this
    // level.
    return ObjectToScriptingObject(CreatePrimitive(type));
}

ScriptingRef<Orvix::Component> GameObject_CUSTOM_GetComponent(ScriptingRef<Orvix::GameObject> self, ScriptingRef<ManagedClass::Type> type)
{
    // This variant returns its result normally, so it can use the raising conversion; there is no
    // slot to clear first.
    Orvix::GameObject* go = self.NativeOrRaise();
    if (go == nullptr)
        return nullptr;
    // Tested after self, so a call with both a missing object and a null type reports the missing
    // object.
    if (type == nullptr)
    {
        RaiseArgumentException("%s", kNullTypeMessage);
        return nullptr;
    }
    // The lookup is called without a query key here, unlike in the slot variant, which receives
    // one from managed code. The return behind the guard supplies the value if the guarded block
    // is left without returning.
    ORVIX_ICALL_GUARD_BEGIN
    return GetComponentFastPath(*go, type);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void GameObject_CUSTOM_GetComponentFastPath(ScriptingRef<Orvix::GameObject> self, ScriptingRef<ManagedClass::Type> type, int queryKey, void* resultSlot)
{
    // Same order as in the Component version: resolve without raising, clear the slot, then raise.
    Orvix::GameObject* go = self.Native();
    if (go == nullptr)
    {
        WriteFastPathResult(resultSlot, nullptr);
        RaiseMissingObjectException();
        return;
    }
    // The pointer is known to be valid from here on, so the null branch inside WriteFirstComponent
    // is not taken.
    ORVIX_ICALL_GUARD_BEGIN
    WriteFirstComponent(go, type, queryKey, resultSlot);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Orvix::Component> GameObject_CUSTOM_GetComponentByName(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr name)
{
    return GetComponentNamed(self.NativeOrRaise(), name);
}

ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingRef<Orvix::GameObject> self, ScriptingRef<ManagedClass::Type> type,
                                                          bool useSearchTypeAsArrayType, bool recursive, bool includeInactive,
                                                          bool searchParents, ScriptingObjectPtr resultList)
{
    Orvix::GameObject* go = self.NativeOrRaise();
    if (go == nullptr)
        return nullptr;
    // enabledOnly is left at its default of false, so this entry point does not filter out
    // disabled behaviours. A null type is not tested here but left to the shared query.
    ORVIX_ICALL_GUARD_BEGIN
    return GetComponentsImplementation(*go, type, useSearchTypeAsArrayType, recursive, includeInactive, searchParents,
                                       resultList);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<Orvix::Component> GameObject_CUSTOM_AddComponentInternal(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr className)
{
    Orvix::GameObject* go = self.NativeOrRaise();
    if (go == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString name = ICallStringToCpp(className);
    // Receives the reason for a refusal from AddComponentByName; it is read only when no component
    // comes back.
    EngineString error;
    Orvix::Component* component = AddComponentByName(*go, name.c_str(), &error);
    if (component == nullptr)
    {
        // A refused component is reported in the log, not as a managed exception, so a script sees
        // just a null result. The game object's instance ID goes along with the message to tie it
        // to the object concerned.
        ReportMessageAtLine(error.c_str(), kLogModeLog, 37, go->GetInstanceID());
        return nullptr;
    }
    return ObjectToScriptingObject(component);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<Orvix::Component> GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingRef<Orvix::GameObject> self, ScriptingRef<ManagedClass::Type> type)
{
    Orvix::GameObject* go = self.NativeOrRaise();
    if (go == nullptr)
        return nullptr;
    // In contrast to the variant by name, the result is passed straight through and nothing is
    // logged here on failure.
    ORVIX_ICALL_GUARD_BEGIN
    return AddComponentWithType(*go, type);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<Transform> GameObject_Get_Custom_PropTransform(ScriptingRef<Orvix::GameObject> self)
{
    Orvix::GameObject* go = self.NativeOrRaise();
    if (go == nullptr)
        return nullptr;
    // The helper returns the scripting object itself, so no ObjectToScriptingObject call is needed
    // as in the other getters.
    return TransformScriptingObjectOf(*go);
}

// The last macro argument is an expression over native, the resolved game object, and in setters
// also over value, the incoming argument. Both names come from the macro and must be spelled
// exactly so.
ORVIX_BINDING_GET(Orvix::GameObject, GameObject_Get_Custom_PropLayer, int, static_cast<int>(native->GetLayer()))
ORVIX_BINDING_SET(Orvix::GameObject, GameObject_Set_Custom_PropLayer, int, native->SetLayer(value))
ORVIX_BINDING_GET(Orvix::GameObject, GameObject_Get_Custom_PropActiveInHierarchy, bool, native->IsActiveInHierarchy())

void GameObject_CUSTOM_SetActive(ScriptingRef<Orvix::GameObject> self, bool value)
{
    // Declaring the pointer in the condition limits the call to a resolved object; otherwise the
    // exception from NativeOrRaise is the only effect.
    if (Orvix::GameObject* go = self.NativeOrRaise())
        go->SetActive(value);
}

// Reads the object's own flag through IsActive(), whereas the getter above asks
// IsActiveInHierarchy(). The two can differ for an active child of an inactive parent.
ORVIX_BINDING_GET(Orvix::GameObject, GameObject_Get_Custom_PropActiveSelf, bool, native->IsActive())

void GameObject_CUSTOM_SetActiveRecursively(ScriptingRef<Orvix::GameObject> self, bool state)
{
    if (Orvix::GameObject* go = self.NativeOrRaise())
        go->SetActiveRecursively(state);
}

// Static flags are not supported by the player.
bool GameObject_Get_Custom_PropIsStatic(ScriptingRef<Orvix::GameObject> self)
{
    // Called for its exception alone and the pointer is dropped: a missing object still raises,
    // although the answer would be false in any case.
    self.NativeOrRaise();
    return false;
}

void GameObject_Set_Custom_PropIsStatic(ScriptingRef<Orvix::GameObject> self, bool)
{
    // The value parameter is unnamed and ignored, so setting true and reading back gives false.
    // The check on self remains, as in the getter.
    self.NativeOrRaise();
}

ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingRef<Orvix::GameObject> self)
{
    Orvix::GameObject* go = self.NativeOrRaise();
    if (go == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString& name = TagToString(go->GetTag());
    // An empty name is how a tag number without a name shows itself. It raises instead of handing
    // an empty string to the script.
    if (name.empty())
    {
        RaiseOrvixException("GameObject has undefined tag!");
        return nullptr;
    }
    return ScriptingStringFromEngineString(name);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void GameObject_Set_Custom_PropTag(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr value)
{
    // The tag is converted before self is looked at. If both the name and the object are bad, the
    // object is therefore not examined.
    ORVIX_ICALL_GUARD_BEGIN
    const int tag = TagFromName(value);
    // A negative number stands for a name that could not be turned into a tag; the object keeps
    // its present tag.
    if (tag < 0)
        return;
    if (Orvix::GameObject* go = self.NativeOrRaise())
        go->SetTag(tag);
    ORVIX_ICALL_GUARD_END
}

// The tag is converted first: its exceptions come before the missing-object one.
bool GameObject_CUSTOM_CompareTag(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr tag)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int tagNumber = TagFromName(tag);
    if (tagNumber < 0)
        return false;
    Orvix::GameObject* go = self.NativeOrRaise();
    // The null test must come first, as && then skips GetTag() for a missing object and the result
    // is false.
    return go != nullptr && go->GetTag() == tagNumber;
    ORVIX_ICALL_GUARD_END
    return false;
}

ScriptingRef<Orvix::GameObject> GameObject_CUSTOM_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int tagNumber = TagFromName(tag);
    // Stops before the search, so a failed conversion does not look for objects carrying a
    // negative tag.
    if (tagNumber < 0)
        return nullptr;
    return ObjectToScriptingObject(FindGameObjectWithTag(tagNumber));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayOf<Orvix::GameObject> GameObject_CUSTOM_FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int tagNumber = TagFromName(tag);
    // An unusable tag gives a null array, while a usable tag that no object carries goes on and
    // requests an array of length 0.
    if (tagNumber < 0)
        return nullptr;
    // The work is done in two steps: collect native pointers first, then convert them. Creating
    // the managed array last means its length is known exactly.
    dynamic_array<Orvix::GameObject*> found;
    FindGameObjectsWithTag(tagNumber, found);
    dynamic_array<ScriptingObjectPtr> managed;
    // One allocation is enough, because exactly one managed reference is added for each object
    // found. Element i of the result matches element i of the search.
    managed.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        managed.push_back(ObjectToScriptingObject(found[i]));
    // The element class is given explicitly, so the array is typed as GameObject even when it has
    // no elements to infer it from.
    return CreateScriptingArray(managed.data(), managed.size(), GetScriptingClassOfClassID(ClassID_GameObject));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr name)
{
    // A null name gets the default text, and the test keeps null away from the string conversion.
    // An empty but non-null string is not replaced.
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = name != nullptr ? ICallStringToCpp(name) : EngineString("New Game Object");
    // Here the managed object exists first and the native one is made for it, so the two are
    // joined with BindScriptingObject instead of asking for a scripting object. Without that call
    // self would have no link to the new game object.
    Orvix::GameObject* go = Internal_CreateGameObject(text.c_str());
    if (go != nullptr)
        BindScriptingObject(self, go);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Orvix::GameObject> GameObject_CUSTOM_Find(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString path = ICallStringToCpp(name);
    Transform* found = Transform::FindFromRoot(path.c_str());
    // The search yields a transform, so the game object has to be fetched from it. The null test
    // guards that member call; no match returns null without an exception.
    return found != nullptr ? ObjectToScriptingObject(found->GetGameObjectPtr()) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void RegisterInternalCalls_OrvixEngineGameObject()
{
    // Each text must match the managed class and method exactly, since it is the link between the
    // two sides. Several names share one function: get_active and get_activeInHierarchy,
    // set_active and SetActive, get_isStatic and get_isStaticBatchable. Changing such a function
    // changes all its names. The table is static and so is built once, on the first call.
    static const InternalCallEntry kEntries[] = {
        BindQuickInternalCall("OrvixEngine.Component::GetComponentFastPath", &Component_CUSTOM_GetComponentFastPath),
        BindQuickInternalCall("OrvixEngine.Component::GetComponentQueryKey", &Component_CUSTOM_GetComponentQueryKey),
        BindInternalCall("OrvixEngine.Component::GetComponent", &Component_CUSTOM_GetComponent),
        BindQuickInternalCall("OrvixEngine.Component::GetComponentsForListInternal",
                         &Component_CUSTOM_GetComponentsForListInternal),
        BindQuickInternalCall("OrvixEngine.Component::GetEnabledComponentsForListInternal",
                              &Component_CUSTOM_GetEnabledComponentsForListInternal),
        BindInternalCall("OrvixEngine.GameObject::CreatePrimitive", &GameObject_CUSTOM_CreatePrimitive),
        BindQuickInternalCall("OrvixEngine.GameObject::GetComponent", &GameObject_CUSTOM_GetComponent),
        BindQuickInternalCall("OrvixEngine.GameObject::GetComponentFastPath", &GameObject_CUSTOM_GetComponentFastPath),
        BindInternalCall("OrvixEngine.GameObject::GetComponentByName", &GameObject_CUSTOM_GetComponentByName),
        BindQuickInternalCall("OrvixEngine.GameObject::GetComponentsInternal", &GameObject_CUSTOM_GetComponentsInternal),
        BindInternalCall("OrvixEngine.GameObject::AddComponentInternal", &GameObject_CUSTOM_AddComponentInternal),
        BindInternalCall("OrvixEngine.GameObject::Internal_AddComponentWithType",
                         &GameObject_CUSTOM_Internal_AddComponentWithType),
        BindQuickInternalCall("OrvixEngine.GameObject::get_transform", &GameObject_Get_Custom_PropTransform),
        BindQuickInternalCall("OrvixEngine.GameObject::get_layer", &GameObject_Get_Custom_PropLayer),
        BindInternalCall("OrvixEngine.GameObject::set_layer", &GameObject_Set_Custom_PropLayer),
        BindInternalCall("OrvixEngine.GameObject::get_active", &GameObject_Get_Custom_PropActiveInHierarchy),
        BindInternalCall("OrvixEngine.GameObject::set_active", &GameObject_CUSTOM_SetActive),
        BindInternalCall("OrvixEngine.GameObject::SetActive", &GameObject_CUSTOM_SetActive),
        BindQuickInternalCall("OrvixEngine.GameObject::get_activeSelf", &GameObject_Get_Custom_PropActiveSelf),
        BindQuickInternalCall("OrvixEngine.GameObject::get_activeInHierarchy", &GameObject_Get_Custom_PropActiveInHierarchy),
        BindInternalCall("OrvixEngine.GameObject::SetActiveRecursively", &GameObject_CUSTOM_SetActiveRecursively),
        BindInternalCall("OrvixEngine.GameObject::get_isStatic", &GameObject_Get_Custom_PropIsStatic),
        BindInternalCall("OrvixEngine.GameObject::set_isStatic", &GameObject_Set_Custom_PropIsStatic),
        BindInternalCall("OrvixEngine.GameObject::get_isStaticBatchable", &GameObject_Get_Custom_PropIsStatic),
        BindInternalCall("OrvixEngine.GameObject::get_tag", &GameObject_Get_Custom_PropTag),
        BindInternalCall("OrvixEngine.GameObject::set_tag", &GameObject_Set_Custom_PropTag),
        BindInternalCall("OrvixEngine.GameObject::CompareTag", &GameObject_CUSTOM_CompareTag),
        BindInternalCall("OrvixEngine.GameObject::FindGameObjectWithTag", &GameObject_CUSTOM_FindGameObjectWithTag),
        BindInternalCall("OrvixEngine.GameObject::FindGameObjectsWithTag", &GameObject_CUSTOM_FindGameObjectsWithTag),
        BindInternalCall("OrvixEngine.GameObject::Internal_CreateGameObject",
                         &GameObject_CUSTOM_Internal_CreateGameObject),
        BindInternalCall("OrvixEngine.GameObject::Find", &GameObject_CUSTOM_Find),
    };
    // The count is computed from the array, so an entry can be added without adjusting a number.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
