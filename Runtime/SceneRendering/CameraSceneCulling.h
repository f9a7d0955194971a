#pragma once
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/SceneRendering/ObjectLightCulling.h"
#include "Runtime/SceneRendering/RendererScene.h"

class Camera;

// A camera's cull of the renderer scene and its lights, as the camera's
// results record keeps it.
struct CameraSceneCullOutput
{
    SceneCullingParameters parameters;
    SceneCullingResults scene;
    ActiveLights lights;                  // empty unless the cull needs lighting
    dynamic_array<Vector4f> lightSpheres; // of the point and spot lights, by lightIndex
    ObjectLightLists objectLights;        // per visible node
    // The global LOD manager's selection for this camera: one mask and one
    // fade per record, kept across frames with the output.
    dynamic_array<uint8_t> lodMasks;
    dynamic_array<float> lodFades;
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
