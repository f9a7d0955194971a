#include "Runtime/Core/Managers/ModuleRegistration.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/CallbackArray.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"

namespace
{
typedef CallbackArray<ModuleCallback, kModuleListLength> ModuleCallbackArray;
ModuleCallbackArray s_ModuleCallbacks[kModuleCallbackListCount];
bool s_ModulesRegistered = false;

const char* const kModuleListNames[kModuleCallbackListCount] = {"module start", "module class registration",
                                                                 "module cleanup"};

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
static_assert(sizeof(kCoreClasses) / sizeof(kCoreClasses[0]) == 79, "79 core classes");
}

bool AddModuleCallback(ModuleCallbackList list, ModuleCallback callback)
{
    return IsValidList(list) && s_ModuleCallbacks[list].Add(callback, kModuleListNames[list]);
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
    s_ModuleCallbacks[list].Run(argument);
}

int GetModuleCallbackCount(ModuleCallbackList list)
{
    return IsValidList(list) ? s_ModuleCallbacks[list].Size() : 0;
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
    RegisterModulesOnce();
    int scratch = 0;
    RunModuleCallbacks(kModuleClassRegistrationList, &scratch);
}
