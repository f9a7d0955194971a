// Internal calls of OrvixEngine.Resources over the resource manager.

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/AsyncOperationObjects.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjectQueries.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"

ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = nullptr;
    const int classID = QueryClassIDOfSystemType(systemType, klass);
    if (classID == kQueryTypeMissing)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    ResourceManager* resources = GetResourceManagerPtr();
    if (classID < 0 || resources == nullptr)
        return nullptr;
    return QueryObjectOfClass(resources->Load(ICallStringToCpp(path).c_str(), classID), klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ScriptingStringPtr path, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = nullptr;
    const int classID = QueryClassIDOfSystemType(systemType, klass);
    if (classID == kQueryTypeMissing)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    dynamic_array<Object*> found(kMemTempAlloc);
    ResourceManager* resources = GetResourceManagerPtr();
    if (classID >= 0 && resources != nullptr)
        resources->LoadAll(ICallStringToCpp(path).c_str(), classID, found);
    return QueryObjectsOfClass(found, klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingObjectPtr Resources_CUSTOM_LoadAsync(ScriptingStringPtr path, ScriptingObjectPtr systemType)
{
    ORVIX_ICALL_GUARD_BEGIN
    LoadResourceOperation* operation = LoadResourceOperation::Create(ICallStringToCpp(path).c_str());
    ScriptingObjectPtr request = CreateAsyncOperationObject(operation, kCommon_resourceRequest);
    SetScriptingObjectReferenceField(request, "m_Path", reinterpret_cast<ScriptingObjectPtr>(path));
    SetScriptingObjectReferenceField(request, "m_Type", systemType);
    return request;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr systemType, ScriptingStringPtr path)
{
    ScriptingClassPtr klass = nullptr;
    const int classID = QueryClassIDOfSystemType(systemType, klass);
    if (classID == kQueryTypeMissing)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString name = ICallStringToCpp(path);
    if (name.empty())
    {
        RaiseArgumentException("Invalid path");
        return nullptr;
    }
    if (classID < 0)
        return nullptr;
    return QueryObjectOfClass(GetBuiltinResource<Object>(classID, name.c_str()), klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingObjectPtr systemType)
{
    return FindAllObjectsOfType(systemType, kFindAnything);
}

void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset)
{
    if (Object* object = ScriptingObjectToObject(asset))
        UnloadAssetFromScript(object);
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    return CreateAsyncOperationObject(UnloadUnusedAssetsOperation::Create(1), kCommon_asyncOperation);
}

void RegisterInternalCalls_OrvixEngineResources()
{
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
