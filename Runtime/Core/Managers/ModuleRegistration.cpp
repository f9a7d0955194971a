/*
 * Keeps the lists of callbacks that modules add for start, class registration and cleanup, and
 * runs them at the matching engine stage. RegisterAllClasses records the core classes, registers
 * the modules once and then runs the class registration callbacks. Modules pair a start with a
 * cleanup through AddModuleLifetime. A flag remembers whether the start list has run, so lifetimes
 * that arrive or leave later are started or cleaned up on the spot.
 */
#include "Runtime/Core/Managers/ModuleRegistration.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/CallbackArray.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"

namespace
{
typedef CallbackArray<ModuleCallback, kModuleListLength> ModuleCallbackArray;
ModuleCallbackArray s_ModuleCallbacks[kModuleCallbackListCount];
bool s_ModulesRegistered = false;
bool s_ManagersStarted = false;

// The module whose start added each lifetime, so the slots its managers fill
// at engine start name it as their owner.
struct LifetimeOwner
{
    // Doubles as the lookup key; null marks a free entry.
    ModuleCallback start;
    const char* module;
};
LifetimeOwner s_LifetimeOwners[kModuleListLength];

// Null when no module was recorded for this start callback.
const char* LifetimeOwnerOf(ModuleCallback start)
{
    for (const LifetimeOwner& owner : s_LifetimeOwners)
        if (owner.start == start)
            return owner.module;
    return nullptr;
}

void SetLifetimeOwner(ModuleCallback start, const char* module)
{
    for (LifetimeOwner& owner : s_LifetimeOwners)
    {
        // With a module name, the first entry that matches or is free is taken. With a null name
        // only a matching entry qualifies, and it is reset to free. If nothing qualifies, the
        // table stays as it is.
        if (owner.start == start || (module != nullptr && owner.start == nullptr))
        {
            owner = module != nullptr ? LifetimeOwner{start, module} : LifetimeOwner{nullptr, nullptr};
            return;
        }
    }
}

const char* const kModuleListNames[kModuleCallbackListCount] = {"module start", "module class registration",
                                                                 "module cleanup"};

// Guards the array accesses below, since an enum variable can hold a value outside its named
// lists.
bool IsValidList(ModuleCallbackList list)
{
    return list >= 0 && list < kModuleCallbackListCount;
}

// The core classes in the order RegisterAllClasses records them; the
// callbacks then run in class-ID order.
const int kCoreClasses[] = {
    ClassID_GameObject, ClassID_Component, ClassID_LevelGameManager, ClassID_Transform,
    ClassID_RectTransform, ClassID_TimeManager, ClassID_GlobalGameManager, ClassID_Behaviour,
    ClassID_GameManager, ClassID_InputManager, ClassID_EditorExtension, ClassID_Camera, ClassID_Material,
    ClassID_Mesh, ClassID_MeshRenderer, ClassID_MeshFilter, ClassID_Renderer, ClassID_Texture,
    ClassID_Texture2D, ClassID_OcclusionPortal, ClassID_Skybox, ClassID_QualitySettings, ClassID_Shader,
    ClassID_TextAsset, ClassID_ComputeShader, ClassID_TagManager, ClassID_RenderTexture, ClassID_Cubemap,
    ClassID_GUILayer, ClassID_ScriptMapper, ClassID_TrailRenderer, ClassID_DelayedCallManager, ClassID_Light,
    ClassID_CGProgram, ClassID_ShaderVariantCollection, ClassID_ResourceManager, ClassID_Texture3D,
    ClassID_Projector, ClassID_LineRenderer, ClassID_Flare, ClassID_Halo, ClassID_LensFlare,
    ClassID_FlareLayer, ClassID_HaloLayer, ClassID_HaloManager, ClassID_PreloadData, ClassID_LightmapSettings,
    ClassID_RenderSettings, ClassID_NamedObject, ClassID_GUITexture, ClassID_GUIElement,
    ClassID_SkinnedMeshRenderer, ClassID_BuildSettings, ClassID_AssetBundle, ClassID_AssetBundleManifest,
    ClassID_RuntimeInitializeOnLoadManager, ClassID_OcclusionArea, ClassID_GraphicsSettings,
    ClassID_PlayerSettings, ClassID_SubstanceArchive, ClassID_ProceduralMaterial, ClassID_ProceduralTexture,
    ClassID_LODGroup, ClassID_LightProbeGroup, ClassID_WindZone, ClassID_ReflectionProbe,
    ClassID_SpeedTreeWindAsset, ClassID_BillboardAsset, ClassID_BillboardRenderer, ClassID_MonoScript,
    ClassID_MonoManager, ClassID_MonoBehaviour, ClassID_NetworkView, ClassID_NetworkManager,
    ClassID_MasterServerInterface, ClassID_SpriteRenderer, ClassID_Sprite, ClassID_SparseTexture,
    ClassID_LightProbes
};
// Makes a class added or dropped by accident fail the build; the number has to change together
// with the list.
static_assert(sizeof(kCoreClasses) / sizeof(kCoreClasses[0]) == 79, "79 core classes");
}

bool AddModuleCallback(ModuleCallbackList list, ModuleCallback callback)
{
    // The list is checked first, so a bad value returns false before it can index either array.
    return IsValidList(list) && s_ModuleCallbacks[list].Add(callback, kModuleListNames[list]);
}

void RemoveModuleCallback(ModuleCallbackList list, ModuleCallback callback)
{
    if (IsValidList(list))
        s_ModuleCallbacks[list].Remove(callback);
}

void RecordModuleClasses(const int* classIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RecordClassCallbacks(classIDs[i]);
}

void RunModuleCallbacks(ModuleCallbackList list, void* argument)
{
    if (!IsValidList(list))
        return;
    // Cleared before the cleanup callbacks run, so a RemoveModuleLifetime call made from one of
    // them does not run its cleanup a second time.
    if (list == kModuleCleanupList)
        s_ManagersStarted = false;
    // Only the start list needs an owner name set around each callback; the other lists run in one
    // go.
    if (list != kModuleStartList)
    {
        s_ModuleCallbacks[list].Run(argument);
        return;
    }
    s_ManagersStarted = true;
    for (int i = 0; i < ModuleCallbackArray::GetCapacity(); ++i)
    {
        // Walks the full capacity and skips empty positions, so gaps do not end the loop early.
        ModuleCallback start = s_ModuleCallbacks[list].At(i);
        if (start == nullptr)
            continue;
        // Names the owning module for the duration of this one callback, then resets it so the
        // next callback cannot inherit it.
        SetInstallingEngineModule(LifetimeOwnerOf(start));
        start(argument);
        SetInstallingEngineModule(nullptr);
    }
}

void AddModuleLifetime(ModuleCallback start, ModuleCallback cleanup)
{
    AddModuleCallback(kModuleStartList, start);
    AddModuleCallback(kModuleCleanupList, cleanup);
    const char* module = GetInstallingEngineModule();
    // Without a module being installed the name is empty, and the lifetime is left without an
    // owner.
    if (start != nullptr && module[0] != '\0')
        SetLifetimeOwner(start, module);
    // The start stage has already passed, so waiting for the list to run would leave this module
    // unstarted. The callback gets a null argument here.
    if (s_ManagersStarted && start != nullptr)
        start(nullptr);
}

void RemoveModuleLifetime(ModuleCallback start, ModuleCallback cleanup)
{
    // Cleanup runs only if the managers are started, and before the callbacks are removed.
    // Otherwise there is nothing to undo.
    if (s_ManagersStarted && cleanup != nullptr)
        cleanup(nullptr);
    RemoveModuleCallback(kModuleCleanupList, cleanup);
    RemoveModuleCallback(kModuleStartList, start);
    SetLifetimeOwner(start, nullptr);
}

// True from the moment the start list begins to run until the cleanup list begins.
bool AreModuleManagersStarted()
{
    return s_ManagersStarted;
}

int GetModuleCallbackCount(ModuleCallbackList list)
{
    return IsValidList(list) ? s_ModuleCallbacks[list].Size() : 0;
}

// Counts only the callbacks in the list that belong to the given module.
int GetModuleCallbackCount(ModuleCallbackList list, const char* module)
{
    return IsValidList(list) ? s_ModuleCallbacks[list].SizeOwnedBy(module) : 0;
}

void ClearModuleCallbacks(ModuleCallbackList list)
{
    if (IsValidList(list))
        s_ModuleCallbacks[list].Clear();
}

void RegisterModulesOnce()
{
    if (s_ModulesRegistered)
        return;
    // Set before the work begins, so a nested call made during registration returns at once
    // instead of registering everything twice.
    s_ModulesRegistered = true;
    RegisterEngineModules();
    ExecuteRuntimeInitializations();
}

bool AreModulesRegistered()
{
    return s_ModulesRegistered;
}

void RegisterAllClasses()
{
    for (size_t i = 0; i < sizeof(kCoreClasses) / sizeof(kCoreClasses[0]); ++i)
        RecordClassCallbacks(kCoreClasses[i]);
    // Must precede the run below, so that class registration callbacks added by the modules are in
    // the list by then. A repeated call skips this step but still runs the callbacks again.
    RegisterModulesOnce();
    // Gives the callbacks a valid, non-null argument; its value is not read afterwards.
    int scratch = 0;
    RunModuleCallbacks(kModuleClassRegistrationList, &scratch);
}
