// The scene rendering area's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/LightSprites.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/Core/Services/WindZoneServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/SceneRendering/RenderLoops/DepthPasses.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/SceneRendering/Probes/LightProbeGroup.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Effects/Halo.h"
#include "Runtime/SceneRendering/Effects/LensFlare.h"
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"
#include "Runtime/SceneRendering/Effects/Projector.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/SceneRenderingServices.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"
#include "Runtime/SceneRendering/Sky/Skybox.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"

namespace
{
// Reports false without quality settings. It takes no arguments because it goes into
// kDepthTextures as a plain function pointer.
bool QualitySoftParticles()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softParticles;
}

// Answers from the current quality level and the level's render settings;
// where a manager is missing, the service's own defaults.
class SceneRenderingServices : public RenderSettingsServices
{
public:
    // Lets a caller tell real quality values from the defaults that the getters below fall back
    // on.
    bool HasQualitySettings() override { return GetQualitySettingsPtr() != nullptr; }
    int GetVSyncCount() override
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        // Naming the base class calls its version directly, without virtual dispatch, so the
        // default stays defined in one place. The other getters that fall back do the same.
        return quality != nullptr ? quality->GetCurrent().vSyncCount : RenderSettingsServices::GetVSyncCount();
    }
    int GetAntiAliasing() override
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent().antiAliasing : RenderSettingsServices::GetAntiAliasing();
    }
    void ApplyCurrentQualityLevel() override
    {
        if (QualitySettings* quality = GetQualitySettingsPtr())
            quality->ApplySettings(-1, false);
    }
    int GetPixelLightCount() override
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent().pixelLightCount : RenderSettingsServices::GetPixelLightCount();
    }
    // The leading :: is needed: without it the name would resolve to this member, which would call
    // itself without end.
    unsigned GetQualityPassOptionMask() override { return ::GetQualityPassOptionMask(); }
    void SetPixelLightCount(int count) override
    {
        // Without quality settings the count is dropped, so a following GetPixelLightCount still
        // gives the service default.
        if (QualitySettings* quality = GetQualitySettingsPtr())
            quality->SetPixelLightCount(count);
    }
    int GetParticleRaycastBudget() override
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent().particleRaycastBudget
                                  : RenderSettingsServices::GetParticleRaycastBudget();
    }
    int GetBlendWeights() override
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent().blendWeights : RenderSettingsServices::GetBlendWeights();
    }
    float GetHaloStrength() override
    {
        // Halo, flare and ambient values come from the render settings, not from the quality
        // level, so they can fall back to defaults while the quality values are real, and the
        // other way round.
        RenderSettings* settings = GetRenderSettingsPtr();
        return settings != nullptr ? settings->m_HaloStrength : RenderSettingsServices::GetHaloStrength();
    }
    float GetFlareStrength() override
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        return settings != nullptr ? settings->m_FlareStrength : RenderSettingsServices::GetFlareStrength();
    }
    float GetFlareFadeSpeed() override
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        return settings != nullptr ? settings->m_FlareFadeSpeed : RenderSettingsServices::GetFlareFadeSpeed();
    }
    Object* ResolveSpotCookie() override
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        // Unlike the getters around it, this one answers null rather than the base class's result
        // when there are no render settings.
        return settings != nullptr ? settings->ResolveSpotCookie() : nullptr;
    }
    void ReleaseCullingDeviceObjects() override { ReleaseSkyboxMeshBuffers(); }
    void RendererSceneEndFrame() override { ClearFrameIntermediateRenderers(); }
    void RendererSceneBeginFrameUpdate() override
    {
        // The scene compares last frame's visibility with this frame's and then shifts the bits,
        // so this belongs once at the start of a frame, before any camera marks what it sees.
        if (RendererScene* scene = GetRendererScenePtr())
            scene->NotifyBecameInvisible();
    }
    int GetLightmapCount(Object& settings) override
    {
        // The caller passes a plain Object, so the type is checked here: an object that is not
        // LightmapSettings counts as having no lightmaps.
        LightmapSettings* lightmaps = ObjectCast<LightmapSettings>(&settings);
        return lightmaps != nullptr ? lightmaps->GetLightmapCount() : 0;
    }
    int GetLightmapsMode(Object& settings) override
    {
        LightmapSettings* lightmaps = ObjectCast<LightmapSettings>(&settings);
        return lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    }
    void AppendLightmaps(Object& current, Object& loaded) override
    {
        LightmapSettings* to = ObjectCast<LightmapSettings>(&current);
        LightmapSettings* from = ObjectCast<LightmapSettings>(&loaded);
        // Both objects must be LightmapSettings, otherwise nothing is appended. The loaded
        // lightmaps go into the current settings; the loaded object is only read.
        if (to != nullptr && from != nullptr)
            to->AppendLightmaps(from->GetLightmaps());
    }
    // The stored 16-bit indices, so "none" (0xFFFF) is never taken for a lightmap.
    bool GetLightmapIndices(Object& object, int& index0, int& index1) override
    {
        const Renderer* renderer = ObjectCast<Renderer>(&object);
        // On failure both outputs are left untouched, so the caller must check the result before
        // reading them.
        if (renderer == nullptr)
            return false;
        // The mask keeps the low 16 bits as a non-negative number: 5 stays 5, while -1 would
        // become 65535 (0xFFFF).
        index0 = renderer->GetLightmapIndex(kLightmapStatic) & 0xFFFF;
        index1 = renderer->GetLightmapIndex(kLightmapDynamic) & 0xFFFF;
        return true;
    }
    void SetLightmapIndex(Object& object, int which, int value) override
    {
        // The argument order flips here: the service takes which and then value, the renderer
        // takes value and then which. Both are integers, so a mix-up would compile silently.
        if (Renderer* renderer = ObjectCast<Renderer>(&object))
            renderer->SetLightmapIndex(value, which);
    }
    ColorRGBAf GetAmbientSkyColorLinear() override
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        return settings != nullptr ? settings->GetAmbientSkyColorLinear() : RenderSettingsServices::GetAmbientSkyColorLinear();
    }
};

// Lives for the whole program, since its address is handed to the services slot at start and again
// at stop to take it out.
SceneRenderingServices s_SceneRenderingServices;

// Before each camera draws, the billboard batches follow edits of their
// assets and the quality level's choice of facing the camera's position.
void RefreshBillboardBatches(Camera& camera)
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    // Skips a camera whose mask is exactly bit 31 and nothing else. A mask with that bit plus
    // others, such as 0xFFFFFFFF, still refreshes the batches.
    if (manager == nullptr || camera.GetCullingMask() == 0x80000000u)
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Purging comes first, so the refresh does not spend work on batches of assets that are no
    // longer used.
    manager->PurgeUnusedAssets();
    // Without quality settings the flag is false, so billboards do not turn towards the camera's
    // position.
    manager->RefreshBatches(quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition);
}

// Then the billboard renderers take what the batches now hold.
void RefreshBillboardRenderers(Camera&)
{
    // Runs even for the camera mask that the batch refresh skips; the renderers then take the
    // batches as they were last left.
    if (BillboardRendererRegistry* registry = GetBillboardRendererRegistryPtr())
        registry->Refresh();
}
}

void StartBillboardBatchRefresh()
{
    // Removing first means a repeated start does not leave either callback registered twice. On
    // the first start there is nothing to remove.
    StopBillboardBatchRefresh();
    // The batches are registered ahead of the renderers because the renderers read what the batch
    // refresh produces; swapped, they could show the previous state of the batches.
    AddCameraEventCallback(kCameraEventBeforeCameraRender, &RefreshBillboardBatches);
    AddCameraEventCallback(kCameraEventBeforeCameraRender, &RefreshBillboardRenderers);
}

void StopBillboardBatchRefresh()
{
    // Each removal must name the same event and function as its registration, so a callback added
    // in the start function needs its counterpart here.
    RemoveCameraEventCallback(kCameraEventBeforeCameraRender, &RefreshBillboardBatches);
    RemoveCameraEventCallback(kCameraEventBeforeCameraRender, &RefreshBillboardRenderers);
}

namespace
{
void UpdateReflectionProbes()
{
    // The hook can fire while no manager exists, since the manager is created and destroyed by its
    // own runtime steps; the update is then skipped.
    if (ReflectionProbeManager* probes = GetReflectionProbesPtr())
        probes->Update();
}
}

// Gives out the same object that the start function installs, typed as the service interface so
// callers do not depend on the class above.
RenderSettingsServices& GetSceneRenderingServices()
{
    return s_SceneRenderingServices;
}

namespace
{
// The classes whose registration StartSceneRendering overrides, used at stop to undo them all in
// one call. The two must be kept in step: a class overridden there but left out here would keep
// its override after the module stops.
const int kSceneRenderingClasses[] = {
    ClassID_SceneSettings,   ClassID_QualitySettings,    ClassID_GraphicsSettings, ClassID_RenderSettings,
    ClassID_LightmapSettings, ClassID_Skybox,            ClassID_LightProbeGroup,  ClassID_Projector,
    ClassID_ReflectionProbe, ClassID_HaloManager,        ClassID_Halo,             ClassID_HaloLayer,
    ClassID_Flare,           ClassID_LensFlare,          ClassID_FlareLayer,       ClassID_OcclusionArea,
    ClassID_OcclusionPortal, ClassID_WindZone,           ClassID_SpeedTreeWindAsset, ClassID_LODGroup};

// Filled by position, so the order must match the members of CameraDepthTextureFunctions. The hook
// is given this table's address, which is why it is a static constant and not a local.
const CameraDepthTextureFunctions kDepthTextures = {&RenderCameraDepth, &CameraDepthNormalsShaderSupported,
                                                    &RenderCameraDepthNormals, &QualitySoftParticles,
                                                    &ForwardCollectsScreenSpaceShadows};

// Wires the area into the engine: class registrations, hooks, service slots and pairs of runtime
// create and destroy steps. The managers themselves are not created here but by those pairs.
// Everything added here needs its counterpart in StopSceneRendering.
void StartSceneRendering()
{
    OverrideRegisterClassFunction(ClassID_SceneSettings, &RegisterClass_SceneSettings);
    OverrideRegisterClassFunction(ClassID_QualitySettings, &RegisterClass_QualitySettings);
    OverrideRegisterClassFunction(ClassID_GraphicsSettings, &RegisterClass_GraphicsSettings);
    // Shader preloading is tied to the graphics-initialized event instead of being done here,
    // because it needs a working graphics device.
    AddEngineEventCallback(kEngineEventGraphicsInitialized, &PreloadGraphicsSettingsShaders);
    GetAlwaysIncludedShadersReaderHook().Install(&ReadAlwaysIncludedShaders);
    OverrideRegisterClassFunction(ClassID_RenderSettings, &RegisterClass_RenderSettings);
    OverrideRegisterClassFunction(ClassID_LightmapSettings, &RegisterClass_LightmapSettings);
    OverrideRegisterClassFunction(ClassID_Skybox, &RegisterClass_Skybox);
    OverrideRegisterClassFunction(ClassID_LightProbeGroup, &RegisterClass_LightProbeGroup);
    OverrideRegisterClassFunction(ClassID_Projector, &RegisterClass_Projector);
    OverrideRegisterClassFunction(ClassID_ReflectionProbe, &RegisterClass_ReflectionProbe);
    OverrideRegisterClassFunction(ClassID_HaloManager, &RegisterClass_HaloManager);
    // Halo, LensFlare and LODGroup pass a third function, a class initializer, besides the
    // registration that every class here has.
    OverrideRegisterClassFunction(ClassID_Halo, &RegisterClass_Halo, &InitializeClass_Halo);
    OverrideRegisterClassFunction(ClassID_HaloLayer, &RegisterClass_HaloLayer);
    OverrideRegisterClassFunction(ClassID_Flare, &RegisterClass_Flare);
    OverrideRegisterClassFunction(ClassID_LensFlare, &RegisterClass_LensFlare, &InitializeClass_LensFlare);
    OverrideRegisterClassFunction(ClassID_FlareLayer, &RegisterClass_FlareLayer);
    OverrideRegisterClassFunction(ClassID_OcclusionArea, &RegisterClass_OcclusionArea);
    OverrideRegisterClassFunction(ClassID_OcclusionPortal, &RegisterClass_OcclusionPortal);
    AddRuntimeInitializeAndCleanup(CreateReflectionProbeManager, DestroyReflectionProbeManager);
    GetAfterOffscreenCamerasHook().Install(&UpdateReflectionProbes);
    // Installs the address of one shared registry; the stop passes the same address, so
    // GetSceneLightSprites must keep returning the same object.
    GetLightSpriteRegistrySlot().Install(&GetSceneLightSprites());
    OverrideRegisterClassFunction(ClassID_WindZone, &RegisterClass_WindZone);
    GetWindZoneServicesSlot().Install(&GetSceneWindZoneServices());
    OverrideRegisterClassFunction(ClassID_SpeedTreeWindAsset, &RegisterClass_SpeedTreeWindAsset);
    OverrideRegisterClassFunction(ClassID_LODGroup, &RegisterClass_LODGroup, &InitializeClass_LODGroup);
    GetLODGroupUnlinkHook().Install(&UnlinkRendererFromLODGroup);
    AddRuntimeInitializeAndCleanup(CreateGlobalLODGroupManager, DestroyGlobalLODGroupManager);
    // Registers the scene after the LOD group manager, whose choices scene nodes refer to through
    // their LOD group index.
    AddRuntimeInitializeAndCleanup(CreateRendererScene, DestroyRendererScene);
    // A cleanup without a create step: the null takes the place of the start function.
    AddRuntimeInitializeAndCleanup(nullptr, ReleaseKeptCameraSceneCull);
    AddRuntimeInitializeAndCleanup(CreateSpeedTreeWindManager, DestroySpeedTreeWindManager);
    // Camera callbacks follow the runtime's start and cleanup, so they are not registered by this
    // function directly.
    AddRuntimeInitializeAndCleanup(StartBillboardBatchRefresh, StopBillboardBatchRefresh);
    AddRuntimeInitializeAndCleanup(CreateIntermediateRendererPools, DestroyIntermediateRendererPools);
    // The cull hook and the release hook belong together: one produces a camera's cull results,
    // the other lets them go.
    GetCameraSceneCullHook().Install(&CullCameraScene);
    GetCameraSceneCullReleaseHook().Install(&ReleaseCameraSceneCull);
    GetSceneRenderLoopHook().Install(&RenderSceneLoop);
    GetCameraDepthTexturesHook().Install(&kDepthTextures);
    // From here on, renderers that go through the services slot reach the renderer scene.
    GetRendererSceneServicesSlot().Install(&GetSceneRendererSceneServices());
    GetRenderSettingsServicesSlot().Install(&s_SceneRenderingServices);
}

// The kept cull output has no start step, so the stop frees it itself.
void StopSceneRendering()
{
    // Undoes the start in reverse order, so the services and hooks that lead callers here are
    // taken out before the steps behind them. Each Uninstall names the same function or object
    // that was installed.
    GetRenderSettingsServicesSlot().Uninstall(&s_SceneRenderingServices);
    GetRendererSceneServicesSlot().Uninstall(&GetSceneRendererSceneServices());
    GetCameraDepthTexturesHook().Uninstall(&kDepthTextures);
    GetSceneRenderLoopHook().Uninstall(&RenderSceneLoop);
    GetCameraSceneCullReleaseHook().Uninstall(&ReleaseCameraSceneCull);
    GetCameraSceneCullHook().Uninstall(&CullCameraScene);
    RemoveRuntimeInitializeAndCleanup(CreateIntermediateRendererPools, DestroyIntermediateRendererPools);
    RemoveRuntimeInitializeAndCleanup(StartBillboardBatchRefresh, StopBillboardBatchRefresh);
    RemoveRuntimeInitializeAndCleanup(CreateSpeedTreeWindManager, DestroySpeedTreeWindManager);
    // The pair has to be given exactly as it was added, null included, to name the same entry.
    RemoveRuntimeInitializeAndCleanup(nullptr, ReleaseKeptCameraSceneCull);
    ReleaseKeptCameraSceneCull();
    RemoveRuntimeInitializeAndCleanup(CreateRendererScene, DestroyRendererScene);
    RemoveRuntimeInitializeAndCleanup(CreateGlobalLODGroupManager, DestroyGlobalLODGroupManager);
    GetLODGroupUnlinkHook().Uninstall(&UnlinkRendererFromLODGroup);
    GetWindZoneServicesSlot().Uninstall(&GetSceneWindZoneServices());
    GetLightSpriteRegistrySlot().Uninstall(&GetSceneLightSprites());
    GetAfterOffscreenCamerasHook().Uninstall(&UpdateReflectionProbes);
    RemoveRuntimeInitializeAndCleanup(CreateReflectionProbeManager, DestroyReflectionProbeManager);
    GetAlwaysIncludedShadersReaderHook().Uninstall(&ReadAlwaysIncludedShaders);
    RemoveEngineEventCallback(kEngineEventGraphicsInitialized, &PreloadGraphicsSettingsShaders);
    // The count is computed from the array, here 20 entries, so adding a class to the list needs
    // no change in this call.
    RemoveRegisterClassOverrides(kSceneRenderingClasses,
                                 sizeof(kSceneRenderingClasses) / sizeof(kSceneRenderingClasses[0]));
}
}

// Only declares the module by name with its two functions; nothing of the area is registered until
// the start function is called.
void RegisterEngineModule_SceneRendering()
{
    DeclareEngineModule({"SceneRendering", &StartSceneRendering, &StopSceneRendering});
}
