#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Transform/Transform.h"

using Orvix::GameObject;

namespace
{
MonoBehaviour* NewScriptObject()
{
    MonoBehaviour* behaviour = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
    if (behaviour != nullptr && Object::AssignNewInstanceID(behaviour) == nullptr)
    {
        DeleteObjectWithoutCleanup(behaviour);
        return nullptr;
    }
    return behaviour;
}

// The script object of a scriptable-object class, awake; its managed instance.
ScriptingObjectPtr MakeScriptableObject(ScriptingClassPtr klass, MonoScript* script, ScriptingObjectPtr instance)
{
    MonoBehaviour* behaviour = NewScriptObject();
    if (behaviour == nullptr)
        return nullptr;
    if (script != nullptr)
        behaviour->SetScript(PPtr<MonoScript>(script), instance);
    else
        behaviour->SetScriptClass(klass, instance);
    behaviour->ResetAndAwake();
    return behaviour->GetInstance();
}

void CollectBehaviourIDs(GameObject& go, dynamic_array<int>& ids)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Behaviour* behaviour = ObjectCast<Behaviour>(&go.GetComponentAtIndex(i)))
            ids.push_back(behaviour->GetInstanceID());
    }
}
}

ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr managed, Object* object)
{
    if (managed == nullptr || object == nullptr)
        return nullptr;
    LockObjectRegistry();
    ScriptingObjectPtr bound = object->GetCachedScriptingObject();
    if (bound == nullptr)
    {
        SetScriptingObjectCachedPtr(managed, object);
        SetScriptingObjectInstanceID(managed, object->GetInstanceID());
        object->SetCachedScriptingObject(managed);
        bound = managed;
    }
    UnlockObjectRegistry();
    return bound;
}

ScriptingObjectPtr ObjectToScriptingObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    // A script component's instance is made by the component itself; a
    // script object loaded before its script asset makes it now.
    const int classID = object->GetClassID();
    if (classID == ClassID_MonoBehaviour)
    {
        GetScriptingServices().PrepareLoadedScripts(&object, 1);
        return object->GetCachedScriptingObject();
    }
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingObjectPtr managed = manager != nullptr ? manager->CreateManagedObjectForClassID(classID) : nullptr;
    return managed != nullptr ? BindScriptingObject(managed, object) : nullptr;
}

ScriptingObjectPtr TransformScriptingObjectOf(Orvix::GameObject& go)
{
    Transform* transform = go.GetTransformComponent();
    if (transform == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = transform->GetCachedScriptingObject())
        return cached;
    return ObjectToScriptingObject(transform);
}

ScriptingObjectPtr InstanceIDToScriptingObject(int instanceID)
{
    return ObjectToScriptingObject(DereferenceInstanceID(instanceID, kDereferenceMainThread));
}

Object* ScriptingObjectToObject(ScriptingObjectPtr managed)
{
    return static_cast<Object*>(GetScriptingObjectCachedPtr(managed));
}

int ScriptingObjectToInstanceID(ScriptingObjectPtr managed)
{
    Object* object = ScriptingObjectToObject(managed);
    return object != nullptr ? object->GetInstanceID() : 0;
}

Object* ScriptingObjectToObjectOrRaise(ScriptingObjectPtr managed)
{
    Object* object = ScriptingObjectToObject(managed);
    if (object == nullptr)
        RaiseMissingObjectException();
    return object;
}

int ClassIDOfScriptingClass(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.engineObject == nullptr || !ScriptingClassIsSubclassOf(klass, common.engineObject))
        return -1;
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (current == common.scriptableObject)
            name = "MonoBehaviour";
        const int classID = Object::GetClassIDByName(name);
        if (classID < 0)
            continue;
        // Both sides must agree on being a script class.
        const bool managedIsScript = (common.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(current, common.monoBehaviour)) ||
                                     (common.scriptableObject != nullptr && ScriptingClassIsSubclassOf(current, common.scriptableObject));
        const bool nativeIsScript = Object::IsDerivedFromClassID(classID, ClassID_MonoBehaviour);
        if (managedIsScript == nativeIsScript)
            return classID;
    }
    return -1;
}

ScriptingClassPtr GetScriptingClassOfClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

ScriptingArrayPtr CreateScriptingArray(ScriptingObjectPtr const* objects, size_t count, ScriptingClassPtr klass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), count);
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, objects[i]);
    return array;
}

ScriptingArrayPtr CreateScriptingStringArray(const std::vector<std::string>& texts)
{
    std::vector<ScriptingObjectPtr> strings;
    strings.reserve(texts.size());
    for (const std::string& text : texts)
        strings.push_back(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text.c_str())));
    return CreateScriptingArray(strings.data(), strings.size(), reinterpret_cast<ScriptingClassPtr>(mono_get_string_class()));
}

void SetScriptingObjectField(ScriptingObjectPtr object, const char* name, const void* value)
{
    MonoObject* managed = reinterpret_cast<MonoObject*>(object);
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(managed), name))
        mono_field_set_value(managed, field, const_cast<void*>(value));
}

ScriptingObjectPtr GetOrCreateRecordObject(void* record, ScriptingRecordHandle& handle, ScriptingClassPtr klass)
{
    if (ScriptingObjectPtr live = ScriptingGCHandleGetTarget(handle.gcHandle))
        return live;
    ScriptingGCHandleFree(handle.gcHandle);
    handle.gcHandle = 0;
    ScriptingObjectPtr managed = ScriptingObjectNew(klass);
    if (managed == nullptr)
        return nullptr;
    handle.gcHandle = ScriptingGCHandleNew(managed);
    // The record's address lives in the object's first field.
    MonoClassField* first = nullptr;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(reinterpret_cast<MonoClass*>(klass), &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
        {
            first = field;
            break;
        }
    }
    if (first != nullptr)
        memcpy(reinterpret_cast<char*>(managed) + mono_field_get_offset(first), &record, sizeof(record));
    return managed;
}

// --- Scriptable objects ---------------------------------------------------------------------

ScriptingObjectPtr CreateScriptableObject(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    return MakeScriptableObject(klass, nullptr, nullptr);
}

ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    char message[512];
    if (script == nullptr)
    {
        snprintf(message, sizeof(message), "Instance of %s couldn't be created because there is no script with that name.",
                 className);
        ErrorString(message);
        return nullptr;
    }
    const int type = script->GetScriptType();
    if (type == kScriptTypeScriptableObject && script->GetClass() != nullptr)
        return MakeScriptableObject(script->GetClass(), script, nullptr);
    if (type == kScriptTypeScriptableObject)
        snprintf(message, sizeof(message), "Instance of %s couldn't be created. All script needs to successfully compile first!",
                 className);
    else
        snprintf(message, sizeof(message),
                 "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className);
    ErrorString(message);
    return nullptr;
}

void ConstructScriptableObject(ScriptingObjectPtr managed)
{
    if (managed == nullptr || GetInstanceIDFromScriptingObject(managed) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(managed);
    const char* namespaze = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const bool hasNamespace = namespaze != nullptr && namespaze[0] != '\0';
    char message[512];
    snprintf(message, sizeof(message), "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
             hasNamespace ? namespaze : "", hasNamespace ? "." : "", name, name);
    WarningString(message);
    MakeScriptableObject(klass, nullptr, managed);
}

// --- Destruction ------------------------------------------------------------------------------

void DestroyObjectFromScript(Object* object, float delay)
{
    if (!IsPlayModeActive())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really "
                    "want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        // Every OnDisable may destroy at once any of these behaviours, their
        // game objects or the object itself: the behaviours are listed by
        // instance ID first and each is resolved again before it is disabled.
        const int objectID = object->GetInstanceID();
        dynamic_array<int> behaviours(kMemTempAlloc);
        if (ObjectCast<Behaviour>(object) != nullptr)
            behaviours.push_back(objectID);
        else if (GameObject* go = ObjectCast<GameObject>(object))
        {
            CollectBehaviourIDs(*go, behaviours);
            if (Transform* transform = go->GetTransformComponent())
            {
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        CollectBehaviourIDs(*child, behaviours);
                }
            }
        }
        for (int id : behaviours)
        {
            if (Behaviour* behaviour = ObjectCast<Behaviour>(Object::IDToPointer(id)))
                behaviour->SetEnabled(false);
        }
        object = Object::IDToPointer(objectID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object, bool /*allowDestroyingAssets*/)
{
    DestroyObjectWithChecks(object);
}

void UnloadAssetFromScript(Object* object)
{
    if (object != nullptr)
        DeleteObjectLocked(object);
}

// --- Finding objects --------------------------------------------------------------------------

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = ClassIDOfScriptingClass(klass);
    if (classID < 0 || Object::GetClassRecord(classID) == nullptr)
    {
        EngineString message("FindAllObjectsOfType: The type has to be derived from OrvixEngine.Object. Type is ");
        message += ScriptingClassGetName(klass);
        message += ".";
        ErrorString(message.c_str());
        return nullptr;
    }

    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &ids, true);
    dynamic_array<ScriptingObjectPtr> kept(kMemTempAlloc);
    kept.reserve(ids.size());
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        if ((object->GetHideFlags() & kHideFlagDontSave) != 0 && mode != kFindAnything)
            continue;
        if (mode == kFindSceneObjects)
        {
            if (object->IsPersistent())
                continue;
            if (GameObject* go = ObjectCast<GameObject>(object))
            {
                if (!go->IsActiveInHierarchy())
                    continue;
            }
            else if (Orvix::Component* component = ObjectCast<Orvix::Component>(object))
            {
                GameObject* owner = component->GetGameObjectPtr();
                const MonoBehaviour* script = ObjectCast<MonoBehaviour>(component);
                const bool freeStanding = script != nullptr && owner == nullptr &&
                                          script->GetScriptType() == kScriptTypeScriptableObject;
                if (!freeStanding && (owner == nullptr || !owner->IsActiveInHierarchy()))
                    continue;
            }
        }
        ScriptingObjectPtr managed = ObjectToScriptingObject(object);
        if (managed == nullptr)
            continue;
        ScriptingClassPtr managedClass = ScriptingObjectGetClass(managed);
        if (managedClass == klass || ScriptingClassIsSubclassOf(managedClass, klass))
            kept.push_back(managed);
    }
    return CreateScriptingArray(kept.data(), kept.size(), klass);
}
