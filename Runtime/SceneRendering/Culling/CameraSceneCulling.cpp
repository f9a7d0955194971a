#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"

void FillSceneCullingParameters(const Camera& camera, SceneCullingParameters& out)
{
    out.cullingMask = camera.GetCullingMask();
    float baseFar = 0.0f;
    camera.CalculateFrustumPlanes(out.planes, camera.GetWorldToClipMatrix(), camera.GetFar(), baseFar, false);
    out.planeCount = kFrustumPlaneCount;
    float distances[kCameraLayerCount];
    out.layerCullMode = camera.CalculateLayerCullDistances(distances);
    for (int i = 0; i < kSceneLayerCount; ++i)
        out.layerCullDistances[i] = distances[i];
    // Planar distances are the far plane's distance term for each layer.
    const CameraPlane& far = out.planes[kFrustumPlaneFar];
    out.layerCullPlaneNormal = Vector3f(far.a, far.b, far.c);
    out.cameraPosition = camera.GetPosition();
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    for (int i = 0; i < 16; ++i)
        out.worldToClip[i] = worldToClip.m_Data[i];
}

void FillLODParameters(const Camera& camera, LODParameters& out)
{
    out.isOrthographic = camera.GetOrthographic();
    out.cameraPosition = camera.GetPosition();
    out.fieldOfView = camera.GetFov();
    out.orthoSize = camera.GetOrthographicSize();
}

namespace
{
// The LOD arrays of the cull: the global manager's (0), then each terrain
// tree set's in the order the terrain module listed them. Computed once
// before the jobs, which only read them.
void CalculateCameraLODMasks(const Camera& camera, CameraSceneCullOutput& output)
{
    LODParameters lod;
    FillLODParameters(camera, lod);
    output.lodArrays.clear();
    const LODGroupManager* manager = GetLODGroupManagerPtr();
    const int count = manager != nullptr ? manager->GetRecordCount() : 0;
    output.lodMasks.resize_uninitialized(count);
    output.lodFades.resize_uninitialized(count);
    if (manager != nullptr)
        manager->CalculateLODMasks(lod, output.lodMasks.data(), output.lodFades.data());
    output.lodArrays.push_back(SceneLODArray{output.lodMasks.data(), output.lodFades.data(), count});

    const dynamic_array<const LODGroupManager*>& sets = output.terrain.lodManagers;
    size_t total = 0;
    for (const LODGroupManager* set : sets)
        total += static_cast<size_t>(set->GetRecordCount());
    output.terrainLODMasks.resize_uninitialized(total);
    output.terrainLODFades.resize_uninitialized(total);
    size_t offset = 0;
    for (const LODGroupManager* set : sets)
    {
        const int records = set->GetRecordCount();
        uint8_t* masks = output.terrainLODMasks.data() + offset;
        float* fades = output.terrainLODFades.data() + offset;
        set->CalculateLODMasks(lod, masks, fades);
        output.lodArrays.push_back(SceneLODArray{masks, fades, records});
        offset += static_cast<size_t>(records);
    }
    output.parameters.lodArrays = output.lodArrays.data();
    output.parameters.lodArrayCount = static_cast<int>(output.lodArrays.size());
}

void FillLightCullingCamera(const Camera& camera, const SceneCullingParameters& parameters, LightCullingCamera& out)
{
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        out.cullingPlanes[i] = parameters.planes[i];
    out.worldToClip = camera.GetWorldToClipMatrix();
    out.position = camera.GetPosition();
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    out.forward = NormalizeSafe(-back, Vector3f(0.0f, 0.0f, 1.0f));
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.projectionNear = camera.GetProjectionNear();
    QualitySettings* quality = GetQualitySettingsPtr();
    out.shadowDistance = quality != nullptr ? quality->GetCurrentShadowDistance() : 0.0f;
    out.cullingMask = camera.GetCullingMask();
    out.shadowStableFit = ComputeShadowFadeSphere(camera, out.shadowFadeCenter, out.shadowFadeRadius);
}
}

namespace
{
// The last released output, kept with its arrays' capacity for the next
// cull, so that a warm frame allocates no culling storage. Main thread only.
CameraSceneCullOutput* s_KeptOutput = nullptr;

// What a fresh output holds where a cull sets up no shadows.
void ClearShadowCull(CameraSceneCullOutput& output)
{
    output.shadowCull = ShadowCullData();
    output.shadowReceivers.clear();
}
}

void ReleaseKeptCameraSceneCull()
{
    delete s_KeptOutput;
    s_KeptOutput = nullptr;
}

CameraSceneCullOutput* CullCameraScene(Camera& camera, int cullFlags, CameraSceneCullOutput* reuse)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return reuse;
    CameraSceneCullOutput* output = reuse;
    if (output == nullptr)
    {
        output = s_KeptOutput != nullptr ? s_KeptOutput : new CameraSceneCullOutput();
        s_KeptOutput = nullptr;
    }
    // The last cull's caster jobs read the scene: done before it changes.
    ReleaseShadowedLights(output->lights, output->shadowedLights);
    // The shadow set-up fills only what the cull uses: the rest starts as in a new output.
    ClearShadowCull(*output);
    // Removals the last camera's callbacks asked for take effect before anything reads the nodes.
    RefreshRendererSceneNodes();
    scene->RebuildOcclusionIfDirty();
    scene->UpdateDirtyBounds();
    SceneCullingParameters& parameters = output->parameters;
    parameters = SceneCullingParameters();
    FillSceneCullingParameters(camera, parameters);
    parameters.useOcclusion = (cullFlags & kCullFlagOcclusionCull) != 0;
    parameters.occlusionData = scene->GetOcclusionData();
    parameters.gateStates = scene->GetGateStates();
    parameters.lists[0] = scene->GetStaticList();
    parameters.lists[1] = scene->GetDynamicList();
    // Terrain patches join the camera's intermediate renderers before those
    // are culled; terrain trees are the terrain's own list, with the LOD
    // sets their entries name.
    ITerrainManager& terrains = GetTerrainManagerModuleSlot().Get();
    terrains.CullAllTerrains(camera);
    TerrainCullingInput& trees = output->terrain;
    trees.Clear();
    terrains.CollectTreeCullingInput(camera, trees);
    CalculateCameraLODMasks(camera, *output);
    parameters.lists[2] = GetSceneIntermediateRenderers().GetList();
    if (const IntermediateRenderers* own = GetCameraIntermediateRenderers(camera))
        parameters.lists[3] = own->GetList();
    parameters.lists[4] = SceneRendererList{trees.bounds.data(), trees.nodes.data(), static_cast<int>(trees.nodes.size())};
    CullScene(parameters, output->scene);
    output->runRecordsFilled = false;
    // The visible trees are made ready for drawing (their wind) once per entry.
    terrains.AfterSceneCulling(camera, trees, output->scene);

    output->lights.Clear();
    output->lightSpheres.clear();
    if ((cullFlags & kCullFlagNeedsLighting) != 0)
    {
        LightCullingCamera lightCamera;
        FillLightCullingCamera(camera, parameters, lightCamera);
        lightCamera.occlusionVisibility = output->scene.occlusionVisibility;
        lightCamera.occlusionData = output->scene.occlusionData;
        CullLightsForCamera(lightCamera, output->lights, output->lightSpheres);
        // The shadowed lights' casters are culled in jobs that run on through
        // the object light cull until the shadow maps are drawn. A vertex-lit
        // camera draws none.
        if (camera.GetRenderingPath() != kRenderPathVertexLit)
        {
            SetupShadowCullData(camera, output->shadowCull);
            SetupShadowCullLevelsAndTrees(*output, output->shadowCull);
            SetupShadowCullOcclusion(output->scene, output->shadowCull, output->shadowReceivers);
            ScheduleShadowCasterCulling(output->shadowCull, output->lights, output->shadowedLights);
        }
        const int nodeCount = static_cast<int>(output->scene.nodes.size());
        BuildObjectLightNodeInfo(output->scene.nodes.data(), nodeCount, camera.CalculateRenderingPath(),
                                 output->objectLightInfo);
        JobFence fence;
        ScheduleObjectLightCulling(fence, output->scene.nodes.data(), output->objectLightInfo.data(), nodeCount,
                                   output->lights, output->objectLights);
        SyncFence(fence);
    }
    else
    {
        // A kept output holds another cull's lists: none are left for this one.
        output->objectLights.objectLightOffsets.clear();
        output->objectLights.objectLights.clear();
        output->objectLights.hasLights.clear();
        output->objectLightInfo.clear();
    }
    return output;
}

void SetupShadowCullLevelsAndTrees(const CameraSceneCullOutput& output, ShadowCullData& out)
{
    out.lodMasks = output.lodMasks.data();
    out.lodMaskCount = static_cast<int>(output.lodMasks.size());
    out.treeNodes = output.terrain.nodes.data();
    out.treeBounds = output.terrain.bounds.data();
    out.treeCount = static_cast<int>(output.terrain.nodes.size());
    out.lodArrays = output.lodArrays.data();
    out.lodArrayCount = static_cast<int>(output.lodArrays.size());
}

void ReleaseCameraSceneCull(CameraSceneCullOutput* output)
{
    if (output == nullptr)
        return;
    ReleaseShadowedLights(output->lights, output->shadowedLights);
    // Nothing it keeps may outlive the frame's occlusion data.
    output->scene.ReleaseOcclusion();
    if (s_KeptOutput == nullptr)
        s_KeptOutput = output;
    else
        delete output;
}
