// Internal calls of OrvixEngine.Resources over the resource manager.

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/Interop/AsyncOperationObjects.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ComponentQueries.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// An entry answers a load of a managed type when it is of that type; a game
// object answers with its first component of it. Script classes share one
// class ID, so the test is on the managed class, entry by entry.
class ManagedTypeFilter : public ResourceManager::EntryFilter
{
public:
    // The three values are one managed type in the forms the tests need: the type object for the
    // component lookup, the class for the managed test and the class ID for the native one.
    ManagedTypeFilter(ScriptingObjectPtr type, ScriptingClassPtr klass, int classID)
        : m_Type(type), m_Class(klass), m_ClassID(classID)
    {
    }
    // The object returned can differ from the entry: it is the entry itself, a component of it, or
    // null to turn the entry down.
    Object* Accept(Object& entry) const override
    {
        // The class ID test comes first, so the managed class is looked at only for entries whose
        // native class fits. Two unrelated script types both pass the first half; the second half
        // tells them apart.
        if (Object::IsDerivedFromClassID(entry.GetClassID(), m_ClassID) && QueryObjectOfClass(&entry, m_Class) != nullptr)
            return &entry;
        // Reached when the entry itself is not of the type. A prefab asked for as one of its
        // component types is answered here, with the component and not the game object.
        if (Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(&entry))
            return ScriptingObjectToObject(GetComponentFastPath(*go, m_Type));
        return nullptr;
    }

private:
    ScriptingObjectPtr m_Type;
    ScriptingClassPtr m_Class;
    // Never negative when Accept runs through the calls below: both test the ID before they start
    // a load.
    int m_ClassID;
};
}

ScriptingRef<Object> Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingRef<ManagedClass::Type> systemType)
{
    const QueriedSystemType type = QuerySystemType(systemType);
    if (type.IsMissing())
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    ResourceManager* resources = GetResourceManagerPtr();
    // A type without a native class ID, or a run without a manager, gives a quiet null and not an
    // exception.
    if (type.classID < 0 || resources == nullptr)
        return nullptr;
    // The load receives the address of this local, so the filter has to stay alive until the load
    // returns.
    const ManagedTypeFilter filter(systemType, type.klass, type.classID);
    // The converted path is a temporary that lives to the end of this statement. Keeping only its
    // c_str() in a variable would leave a dangling pointer. The class test applies to what the
    // filter answered, so a component is checked as a component.
    return QueryObjectOfClass(resources->Load(ICallStringToCpp(path).c_str(), type.classID, &filter), type.klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayOf<Object> Resources_CUSTOM_LoadAll(ScriptingStringPtr path, ScriptingRef<ManagedClass::Type> systemType)
{
    const QueriedSystemType type = QuerySystemType(systemType);
    if (type.IsMissing())
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    dynamic_array<Object*> found(kMemTempAlloc);
    ResourceManager* resources = GetResourceManagerPtr();
    const ManagedTypeFilter filter(systemType, type.klass, type.classID);
    // When the load is skipped, the list stays empty and still goes through the conversion below,
    // so this case does not take the early null return that Load uses.
    if (type.classID >= 0 && resources != nullptr)
        resources->LoadAll(ICallStringToCpp(path).c_str(), type.classID, found, &filter);
    return QueryObjectsOfClass(found, type.klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// No type query and no filter are used here: the operation is created from the path alone, and the
// type travels on the request object.
ScriptingRef<ManagedClass::ResourceRequest> Resources_CUSTOM_LoadAsync(ScriptingStringPtr path, ScriptingRef<ManagedClass::Type> systemType)
{
    ORVIX_ICALL_GUARD_BEGIN
    LoadResourceOperation* operation = LoadResourceOperation::Create(ICallStringToCpp(path).c_str());
    ScriptingObjectPtr request = CreateAsyncOperationObject(operation, kCommon_resourceRequest);
    // Both fields are found by name, so the strings must match the field names of the managed
    // request class. A managed string is itself an object, so the cast changes only the pointer
    // type.
    SetScriptingObjectReferenceField(request, "m_Path", reinterpret_cast<ScriptingObjectPtr>(path));
    SetScriptingObjectReferenceField(request, "m_Type", systemType);
    return request;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<Object> Resources_CUSTOM_GetBuiltinResource(ScriptingRef<ManagedClass::Type> systemType, ScriptingStringPtr path)
{
    const QueriedSystemType type = QuerySystemType(systemType);
    if (type.IsMissing())
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString name = ICallStringToCpp(path);
    // Tested before the class ID, so an empty name raises even for a type that would otherwise
    // give a quiet null.
    if (name.empty())
    {
        RaiseArgumentException("Invalid path");
        return nullptr;
    }
    if (type.classID < 0)
        return nullptr;
    return QueryObjectOfClass(GetBuiltinResource<Object>(type.classID, name.c_str()), type.klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayOf<Object> Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingRef<ManagedClass::Type> systemType)
{
    // The type is handed on as it came, without the query the loads make first; the mode argument
    // sets how wide the search is.
    return FindAllObjectsOfType(systemType, kFindAnything);
}

void Resources_CUSTOM_UnloadAsset(ScriptingRef<Object> asset)
{
    // A reference that yields no native object makes the call do nothing, and no exception is
    // raised here.
    if (Object* object = ScriptingObjectToObject(asset))
        UnloadAssetFromScript(object);
}

ScriptingRef<ManagedClass::AsyncOperation> Resources_CUSTOM_UnloadUnusedAssets()
{
    return CreateAsyncOperationObject(UnloadUnusedAssetsOperation::Create(1), kCommon_asyncOperation);
}

void RegisterInternalCalls_OrvixEngineResources()
{
    // Each name is the key that ties a managed method to its function, so a renamed method needs
    // its string changed too, and the parameters must keep the managed order.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Resources::Load", &Resources_CUSTOM_Load),
        BindInternalCall("OrvixEngine.Resources::LoadAll", &Resources_CUSTOM_LoadAll),
        BindInternalCall("OrvixEngine.Resources::LoadAsync", &Resources_CUSTOM_LoadAsync),
        BindInternalCall("OrvixEngine.Resources::GetBuiltinResource", &Resources_CUSTOM_GetBuiltinResource),
        BindInternalCall("OrvixEngine.Resources::FindObjectsOfTypeAll", &Resources_CUSTOM_FindObjectsOfTypeAll),
        BindInternalCall("OrvixEngine.Resources::UnloadAsset", &Resources_CUSTOM_UnloadAsset),
        BindInternalCall("OrvixEngine.Resources::UnloadUnusedAssets", &Resources_CUSTOM_UnloadUnusedAssets),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
