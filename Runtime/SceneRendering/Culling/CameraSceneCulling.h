#pragma once
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/SceneRendering/Culling/ObjectLightCulling.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"

class Camera;
class LODGroupManager;

// What the terrain module adds to a camera's cull (renderer list 4): its
// tree entries with their world bounds, and the LOD group managers the
// entries name from LOD array 1 on. Kept with the cull's output, so a cull
// started from inside another one keeps its own.
struct TerrainCullingInput
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;
    dynamic_array<const LODGroupManager*> lodManagers; // LOD array 1 + i
    // One run of nodes per terrain: whose they are, for the terrain module
    // after the cull (owner is its renderer's serial, checked before use).
    struct Run
    {
        int terrain; // instance ID
        uint32_t owner;
        int first, count;
    };
    dynamic_array<Run> runs;
    dynamic_array<uint8_t> marks; // per node: made ready for drawing
    void Clear()
    {
        nodes.clear();
        bounds.clear();
        lodManagers.clear();
        runs.clear();
        marks.clear();
    }
};

// A camera's cull of the renderer scene and its lights, as the camera's
// results record keeps it.
struct CameraSceneCullOutput
{
    SceneCullingParameters parameters;
    SceneCullingResults scene;
    ActiveLights lights;                  // empty unless the cull needs lighting
    dynamic_array<Vector4f> lightSpheres; // of the point and spot lights, by lightIndex
    ObjectLightLists objectLights;        // per visible node
    dynamic_array<ObjectLightNodeInfo> objectLightInfo; // what the object light cull reads per node
    // The global LOD manager's selection for this camera: one mask and one
    // fade per record, kept across frames with the output.
    dynamic_array<uint8_t> lodMasks;
    dynamic_array<float> lodFades;
    // The camera's shadow set-up at the cull, the boxes of what it sees
    // (the occlusion cull's receivers) and one record per shadowed light,
    // whose caster jobs run on while the camera goes on; waited for before
    // the output is culled again or released.
    ShadowCullData shadowCull;
    std::vector<AABB> shadowReceivers;
    std::vector<std::unique_ptr<ShadowedLight>> shadowedLights;
    TerrainCullingInput terrain;
    // The terrains' tree sets' selections, one run per set, and the arrays
    // the culling parameters point at (0 the global manager's).
    dynamic_array<uint8_t> terrainLODMasks;
    dynamic_array<float> terrainLODFades;
    dynamic_array<SceneLODArray> lodArrays;
    // The draw's working lists, kept with their storage from frame to frame.
    RenderQueues queues;
    ForwardPassList forwardPasses;
    VertexLitPassList vertexLitPasses;
    dynamic_array<RenderNode> runNodes; // the batched run being drawn
    dynamic_array<RunNodeRecord> runRecords; // one per visible node, read by the view's loops
    dynamic_array<NodeDrawInfo> runMeshes;   // beside them: each node's mesh, filled with them
    bool runRecordsFilled = false;           // since the last cull
    uint32_t runRecordsOutsideRuns = 0;      // the outside-run count they were filled at
    // The screen-space loops' geometry draws: bits 0-31 the queue index,
    // 32-39 the pass, 40-47 the stencil byte, bit 48 more than one pass.
    dynamic_array<uint64_t> geometryDraws;
    ShadowMapCache shadowMaps; // emptied when the camera is done with its maps
};

// The selection's inputs from the camera.
struct LODParameters;
void FillLODParameters(const Camera& camera, LODParameters& out);

// The camera's culling parameters: its mask, frustum planes and layer distances.
void FillSceneCullingParameters(const Camera& camera, SceneCullingParameters& out);

// The cull the cameras run (installed by the module): scene renderers, then,
// when the cull needs lighting, the lights and each visible renderer's lights.
CameraSceneCullOutput* CullCameraScene(Camera& camera, int cullFlags, CameraSceneCullOutput* reuse);
void ReleaseCameraSceneCull(CameraSceneCullOutput* output);
// Frees the output a release keeps for the next cull (at cleanup).
void ReleaseKeptCameraSceneCull();
// The cull's level selection and terrain trees, for the shadows' casters.
void SetupShadowCullLevelsAndTrees(const CameraSceneCullOutput& output, ShadowCullData& out);
