// Internal calls of OrvixEngine.AssetBundle, AssetBundleCreateRequest and
// AssetBundleManifest over the native bundle code.

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Open/AssetBundleCreateRequest.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Bundles/Open/AssetBundleOpeningScriptInterface.h"
#include "Runtime/Bundles/Loading/LoadAssetBundleOperation.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Mono/Interop/AsyncOperationObjects.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// An object answers a load of a managed type when its managed object is of
// that class, derives from it or implements it: script classes share one
// class ID, and an interface type has none.
class ManagedClassFilter : public AssetBundle::AssetFilter
{
public:
    explicit ManagedClassFilter(ScriptingClassPtr klass) : m_Class(klass) {}
    bool Matches(Object& object) const override { return QueryObjectOfClass(&object, m_Class) != nullptr; }

private:
    ScriptingClassPtr m_Class;
};

// The class ID that narrows the walk before the managed test: any object for
// a type that is no engine class (an interface).
int NarrowingClassID(int classID)
{
    return classID >= 0 ? classID : ClassID_Object;
}

// The bundle of a lookup (raising for one that is gone) and the type it asks
// for; false when the call answers null.
bool BundleAndTypeOrRaise(ScriptingRef<AssetBundle> self, ScriptingObjectPtr systemType, AssetBundle*& bundle,
                          QueriedSystemType& type)
{
    bundle = self.NativeOrRaise();
    if (bundle == nullptr)
        return false;
    type = QuerySystemType(systemType);
    return !type.IsMissing();
}

// The names an asset bundle or a manifest lists, as a managed string array.
template<class Owner>
ScriptingArrayPtr OwnedNameList(ScriptingRef<Owner> self, void (Owner::*list)(AssetBundleNameArray&) const)
{
    Owner* owner = self.NativeOrRaise();
    if (owner == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    AssetBundleNameArray names;
    (owner->*list)(names);
    return StringsToScriptingArray(names.data(), names.size());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayPtr ManifestDependencyList(ScriptingRef<AssetBundleManifest> self, ScriptingStringPtr name,
                                         void (AssetBundleManifest::*list)(const char*, AssetBundleNameArray&) const)
{
    AssetBundleManifest* manifest = self.NativeOrRaise();
    if (manifest == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    AssetBundleNameArray names;
    (manifest->*list)(ICallStringToCpp(name).c_str(), names);
    return StringsToScriptingArray(names.data(), names.size());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// A new managed request over the load, holding the bundle, the very name string and the type.
ScriptingObjectPtr BundleLoadRequest(ScriptingRef<AssetBundle> self, ScriptingStringPtr name, ScriptingObjectPtr systemType,
                                     bool withSubAssets)
{
    AssetBundle* bundle = self.NativeOrRaise();
    if (bundle == nullptr)
        return nullptr;
    LoadAssetBundleOperation* operation = bundle->LoadAssetAsync(ICallStringToCpp(name).c_str(), withSubAssets);
    ScriptingObjectPtr request = CreateAsyncOperationObject(operation, kCommon_assetBundleRequest);
    SetScriptingObjectReferenceField(request, "m_AssetBundle", self);
    SetScriptingObjectReferenceField(request, "m_Path", reinterpret_cast<ScriptingObjectPtr>(name));
    SetScriptingObjectReferenceField(request, "m_Type", systemType);
    return request;
}

// The old loading calls answer null: scripts use the LoadAsset family.
ScriptingObjectPtr AssetBundle_CUSTOM_Load(ScriptingRef<AssetBundle>, ScriptingStringPtr, ScriptingRef<ManagedClass::Type>)
{
    return nullptr;
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAll(ScriptingRef<AssetBundle>, ScriptingRef<ManagedClass::Type>)
{
    return nullptr;
}
}

// --- Opening ------------------------------------------------------------------------------

ScriptingRef<ManagedClass::AssetBundleCreateRequest> AssetBundle_CUSTOM_CreateFromMemory(ScriptingArrayOf<uint8_t> binary)
{
    if (binary == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const size_t length = GetScriptingArrayLength(binary);
    AssetBundleCreateRequest* request =
        AssetBundleScriptInterface::CreateFromMemory(GetScriptingArrayElementPtr(binary, 0, 1), length);
    return CreateAsyncOperationObject(request, kCommon_assetBundleCreateRequest);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<AssetBundle> AssetBundle_CUSTOM_CreateFromMemoryImmediate(ScriptingArrayOf<uint8_t> binary)
{
    if (binary == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const size_t length = GetScriptingArrayLength(binary);
    return ObjectToScriptingObject(
        AssetBundleScriptInterface::CreateFromMemoryImmediate(GetScriptingArrayElementPtr(binary, 0, 1), length));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<AssetBundle> AssetBundle_CUSTOM_CreateFromFile(ScriptingStringPtr path)
{
    ORVIX_ICALL_GUARD_BEGIN
    return ObjectToScriptingObject(AssetBundleScriptInterface::CreateFromFile(ICallStringToCpp(path).c_str()));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// --- Contents -----------------------------------------------------------------------------

ORVIX_BINDING_GET(AssetBundle, AssetBundle_Get_Custom_PropMainAsset, ScriptingRef<Object>,
                  ObjectToScriptingObject(native->GetMainAsset()))

bool AssetBundle_CUSTOM_Contains(ScriptingRef<AssetBundle> self, ScriptingStringPtr name)
{
    AssetBundle* bundle = self.NativeOrRaise();
    if (bundle == nullptr)
        return false;
    ORVIX_ICALL_GUARD_BEGIN
    return bundle->Contains(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

ScriptingRef<Object> AssetBundle_CUSTOM_LoadAsset_Internal(ScriptingRef<AssetBundle> self, ScriptingStringPtr name,
                                                         ScriptingRef<ManagedClass::Type> systemType)
{
    AssetBundle* bundle = nullptr;
    QueriedSystemType type{};
    if (!BundleAndTypeOrRaise(self, systemType, bundle, type) || type.klass == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const ManagedClassFilter filter(type.klass);
    return QueryObjectOfClass(bundle->LoadAsset(ICallStringToCpp(name).c_str(), NarrowingClassID(type.classID), &filter),
                              type.klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayOf<Object> AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal(ScriptingRef<AssetBundle> self, ScriptingStringPtr name,
                                                                     ScriptingRef<ManagedClass::Type> systemType)
{
    AssetBundle* bundle = nullptr;
    QueriedSystemType type{};
    if (!BundleAndTypeOrRaise(self, systemType, bundle, type))
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    dynamic_array<Object*> found(kMemTempAlloc);
    const ManagedClassFilter filter(type.klass);
    if (type.klass != nullptr)
        bundle->LoadAssetWithSubAssets(ICallStringToCpp(name).c_str(), NarrowingClassID(type.classID), found, &filter);
    return QueryObjectsOfClass(found, type.klass);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<ManagedClass::AssetBundleRequest> AssetBundle_CUSTOM_LoadAssetAsync_Internal(ScriptingRef<AssetBundle> self, ScriptingStringPtr name,
                                                              ScriptingRef<ManagedClass::Type> systemType)
{
    ORVIX_ICALL_GUARD_BEGIN
    return BundleLoadRequest(self, name, systemType, false);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<ManagedClass::AssetBundleRequest> AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal(ScriptingRef<AssetBundle> self,
                                                                           ScriptingStringPtr name,
                                                                           ScriptingRef<ManagedClass::Type> systemType)
{
    ORVIX_ICALL_GUARD_BEGIN
    return BundleLoadRequest(self, name, systemType, true);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void AssetBundle_CUSTOM_Unload(ScriptingRef<AssetBundle> self, bool unloadAllLoadedObjects)
{
    if (AssetBundle* bundle = self.NativeOrRaise())
        (void)bundle->Unload(unloadAllLoadedObjects);
}

ScriptingArrayOf<ScriptingStringPtr> AssetBundle_CUSTOM_GetAllAssetNames(ScriptingRef<AssetBundle> self)
{
    return OwnedNameList(self, &AssetBundle::GetAllAssetNames);
}

ScriptingArrayOf<ScriptingStringPtr> AssetBundle_CUSTOM_GetAllScenePaths(ScriptingRef<AssetBundle> self)
{
    return OwnedNameList(self, &AssetBundle::GetAllScenePaths);
}

// --- The create request -------------------------------------------------------------------

// A request's operation; a handle without one raises rather than being read.
typedef ScriptingSharedHandleRef<ManagedClass::AssetBundleCreateRequest, AsyncOperation, &AsyncOperationSlotOfObject,
                                 AssetBundleCreateRequest>
    AssetBundleCreateRequestHandleRef;

ScriptingRef<AssetBundle> AssetBundleCreateRequest_Get_Custom_PropAssetBundle(AssetBundleCreateRequestHandleRef self)
{
    AssetBundleCreateRequest* request = self.HandleOrRaise("GetRef");
    if (request == nullptr)
        return nullptr;
    return ObjectToScriptingObject(AssetBundleCreateRequestScriptInterface::get_assetBundle(*request));
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(AssetBundleCreateRequestHandleRef self)
{
    if (AssetBundleCreateRequest* request = self.HandleOrRaise("GetRef"))
        AssetBundleCreateRequestScriptInterface::DisableCompatibilityChecks(*request);
}

// --- The manifest -----------------------------------------------------------------------------

ScriptingArrayOf<ScriptingStringPtr> AssetBundleManifest_CUSTOM_GetAllAssetBundles(ScriptingRef<AssetBundleManifest> self)
{
    return OwnedNameList(self, &AssetBundleManifest::GetAllAssetBundles);
}

ScriptingArrayOf<ScriptingStringPtr> AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant(ScriptingRef<AssetBundleManifest> self)
{
    return OwnedNameList(self, &AssetBundleManifest::GetAllAssetBundlesWithVariant);
}

Hash128 AssetBundleManifest_CUSTOM_GetAssetBundleHash(ScriptingRef<AssetBundleManifest> self, ScriptingStringPtr name)
{
    AssetBundleManifest* manifest = self.NativeOrRaise();
    if (manifest == nullptr)
        return Hash128();
    ORVIX_ICALL_GUARD_BEGIN
    return manifest->GetAssetBundleHash(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return Hash128();
}

ScriptingArrayOf<ScriptingStringPtr> AssetBundleManifest_CUSTOM_GetDirectDependencies(ScriptingRef<AssetBundleManifest> self, ScriptingStringPtr name)
{
    return ManifestDependencyList(self, name, &AssetBundleManifest::GetDirectDependencies);
}

ScriptingArrayOf<ScriptingStringPtr> AssetBundleManifest_CUSTOM_GetAllDependencies(ScriptingRef<AssetBundleManifest> self, ScriptingStringPtr name)
{
    return ManifestDependencyList(self, name, &AssetBundleManifest::GetAllDependencies);
}

void RegisterInternalCalls_OrvixEngineAssetBundle()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.AssetBundle::CreateFromMemory", &AssetBundle_CUSTOM_CreateFromMemory),
        BindInternalCall("OrvixEngine.AssetBundle::CreateFromMemoryImmediate",
                         &AssetBundle_CUSTOM_CreateFromMemoryImmediate),
        BindInternalCall("OrvixEngine.AssetBundle::CreateFromFile", &AssetBundle_CUSTOM_CreateFromFile),
        BindInternalCall("OrvixEngine.AssetBundle::get_mainAsset", &AssetBundle_Get_Custom_PropMainAsset),
        BindInternalCall("OrvixEngine.AssetBundle::Contains", &AssetBundle_CUSTOM_Contains),
        BindInternalCall("OrvixEngine.AssetBundle::Load", &AssetBundle_CUSTOM_Load),
        BindInternalCall("OrvixEngine.AssetBundle::LoadAsync", &AssetBundle_CUSTOM_Load),
        BindInternalCall("OrvixEngine.AssetBundle::LoadAll", &AssetBundle_CUSTOM_LoadAll),
        BindInternalCall("OrvixEngine.AssetBundle::LoadAsset_Internal", &AssetBundle_CUSTOM_LoadAsset_Internal),
        BindInternalCall("OrvixEngine.AssetBundle::LoadAssetAsync_Internal",
                         &AssetBundle_CUSTOM_LoadAssetAsync_Internal),
        BindInternalCall("OrvixEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                         &AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal),
        BindInternalCall("OrvixEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal",
                         &AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal),
        BindInternalCall("OrvixEngine.AssetBundle::Unload", &AssetBundle_CUSTOM_Unload),
        BindInternalCall("OrvixEngine.AssetBundle::GetAllAssetNames", &AssetBundle_CUSTOM_GetAllAssetNames),
        BindInternalCall("OrvixEngine.AssetBundle::GetAllScenePaths", &AssetBundle_CUSTOM_GetAllScenePaths),
        BindInternalCall("OrvixEngine.AssetBundleCreateRequest::get_assetBundle",
                         &AssetBundleCreateRequest_Get_Custom_PropAssetBundle),
        BindInternalCall("OrvixEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                         &AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks),
        BindInternalCall("OrvixEngine.AssetBundleManifest::GetAllAssetBundles",
                         &AssetBundleManifest_CUSTOM_GetAllAssetBundles),
        BindInternalCall("OrvixEngine.AssetBundleManifest::GetAllAssetBundlesWithVariant",
                         &AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant),
        BindInternalCall("OrvixEngine.AssetBundleManifest::GetAssetBundleHash",
                         &AssetBundleManifest_CUSTOM_GetAssetBundleHash),
        BindInternalCall("OrvixEngine.AssetBundleManifest::GetDirectDependencies",
                         &AssetBundleManifest_CUSTOM_GetDirectDependencies),
        BindInternalCall("OrvixEngine.AssetBundleManifest::GetAllDependencies",
                         &AssetBundleManifest_CUSTOM_GetAllDependencies),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
