#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class Light;
class Object;
struct AABB;
struct ActiveLight;
struct ActiveLights;
struct ShadowCascadeValues;
struct KeywordMask;
struct NodeDrawInfo;
struct SceneCullingResults;
namespace OcclusionKit
{
class Data;
class Visibility;
}

// What decides a shadow map's size. Rect sizes are the light's screen
// rectangle in pixels (spot and point lights).
struct ShadowMapSizeRequest
{
    int lightType = 1;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float lightRectWidth = 0.0f;
    float lightRectHeight = 0.0f;
    int resolutionShift = 0;       // 3 - the light's resolution (0 low .. 3 very high)
    int cascadeCount = 1;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 0;
    int maxCubeMapSize = 0;
};

// The map's width and height before the memory budget: the screen-based
// size shifted down by the resolution, kept within the type's bounds (the
// caps double from 480 MB of video memory). Two directional cascades sit
// side by side in a map half as high.
void CalculateShadowMapSize(const ShadowMapSizeRequest& request, int& outWidth, int& outHeight);

// Halves the size while its estimated memory is not below 30 percent of the
// video memory left; false when the result is 4 pixels or smaller.
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, float videoMemoryMB,
                                float allocatedKB);

// The light's resolution setting, or the quality level's when it is -1.
int GetLightShadowResolution(Light& light);

// The build has shadows, the device draws them and the quality level asks
// for them (a directional light also needs a shadow distance above 0).
bool ShadowsEnabledForLight(int lightType);
// Soft shadows also need the build's soft shadows, a device that does not
// disable them and quality shadows above 1.
bool SoftShadowsEnabled();

// Clears SHADOWS_* and sets SHADOWS_OFF.
void SetNoShadowsKeywords(KeywordMask& keywords);
void SetShadowsKeywords(KeywordMask& keywords, int lightType, int shadowType, bool screenSpace, bool softAllowed);

// (1 - strength, far / radius, fade scale, fade offset) for "_LightShadowData".
Vector4f CalculateShadowFadeParams(float cameraFar, float strength, float radius, float distance);

struct SceneNode;
struct SceneLODArray;

// What a shadow map needs of the camera.
struct ShadowCullData
{
    Camera* camera = nullptr;
    Vector3f cameraPosition;
    Vector3f cameraForward;
    Vector3f cameraRight;
    Vector3f cameraUp;
    float nearClip = 0.3f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float shadowDistance = 0.0f; // min(quality shadow distance, camera far)
    float farClip = 1000.0f;
    // Stable fit: the sphere the shadows fill (and fade out at); close fit
    // keeps the centre at zero and the radius at 1e15.
    Vector3f shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float shadowFadeRadius = 1e15f;
    bool stableFit = false;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The camera's per-layer cull distances (0: no limit), spherical from
    // its position or planar along its view; casters past them cast nothing.
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    Vector3f layerCullPlaneNormal = Vector3f(0.0f, 0.0f, 0.0f); // the far plane's normal
    float layerCullPlanarBase = 0.0f;                           // added to a layer's distance
    // The camera renders forward: lightmapped renderers cast no realtime
    // shadow of a light baked into their lightmaps.
    bool forwardPath = false;
    // The camera frustum with its far plane at the shadow distance.
    CameraPlane frustumPlanes[kFrustumPlaneCount] = {};
    Matrix4x4f shadowClipToWorld;
    // The camera's level-of-detail selection: a renderer of a level the
    // camera does not show casts no shadow. Null: every level casts.
    const uint8_t* lodMasks = nullptr;
    int lodMaskCount = 0;
    // The terrains' tree entries of the camera's cull (its list 4), which
    // cast as the scene's renderers and the intermediate ones do, and the
    // LOD arrays their nodes name (1 on: the terrains' tree sets). Null: no
    // trees cast.
    const SceneNode* treeNodes = nullptr;
    const AABB* treeBounds = nullptr;
    int treeCount = 0;
    const SceneLODArray* lodArrays = nullptr;
    int lodArrayCount = 0;
    // The camera's occlusion answer and what it sees (the receivers): a
    // directional light's casters whose shadow cannot reach a visible cell
    // or receiver are left out. Null: the caster planes alone decide.
    const OcclusionKit::Visibility* occlusionVisibility = nullptr;
    const OcclusionKit::Data* occlusionData = nullptr;
    const AABB* receivers = nullptr;
    int receiverCount = 0;
    // The camera's visible nodes and each one's mesh as the view's records
    // hold it (GetViewRunMeshes): a caster the camera sees draws with that
    // mesh. Null: every caster's renderer is asked when it is drawn.
    const SceneCullingResults* visibleScene = nullptr;
    const NodeDrawInfo* visibleMeshes = nullptr;
};
// Whether an object or a light volume lies where shadows are drawn: with
// stable fit inside the fade sphere, else not wholly past the frustum's far
// plane at the shadow distance.
bool IsInsideShadowRegion(const ShadowCullData& cull, const AABB& box);

// The camera depths (near .. far) where the cascades split, and their
// fractions of that range: two cascades split at the quality level's
// shadowCascade2Split, four at its shadowCascade4Split. Entries past the
// count are left as they were.
void CalculateCascadeSplits(float nearPlane, float farPlane, int cascadeCount, float outDistances[5],
                            float outFractions[5]);

// Columns and rows of the cascade tiles in one map, by cascade count 1-4.
void GetCascadeLayout(int cascadeCount, int& outColumns, int& outRows);

// One cascade of a directional light's map.
struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f worldToView;
    Matrix4x4f projection;
    float texelSizeX = 0.0f, texelSizeY = 0.0f; // world units per texel of its tile
    float nearPlane = 0.0f, farPlane = 0.0f;     // of its orthographic projection
    Vector3f sphereCentre = Vector3f(0.0f, 0.0f, 0.0f); // the split sphere (stable fit)
    float sphereRadius = 0.0f;
    float minViewDistance = 0.0f, maxViewDistance = 0.0f; // the camera depths it covers
    Matrix4x4f worldToShadow; // into its tile of the map
};

// A directional light's cascades for the camera: each covers the camera's
// view between two split fractions (of `splitFractions`, cascadeCount + 1
// entries) in its tile of a mapWidth x mapHeight map. The light travels
// along `lightForward` with `lightRight` and `lightUp` across its map;
// `casterBounds` holds its casters.
// Cascades with nothing to shadow are invalid and take the matrix of the
// first valid one. Returns the number of valid cascades.
int CalculateDirectionalCascades(const ShadowCullData& cull, const Vector3f& lightRight, const Vector3f& lightUp,
                                 const Vector3f& lightForward, const AABB& casterBounds, int mapWidth, int mapHeight, int cascadeCount, const float splitFractions[5],
                                 ShadowCascadeInfo outCascades[4]);

// The cascades each caster box is drawn into (bit c for cascade c): with
// stable fit those whose split circle its sphere meets across the light,
// with more cascades those whose caster planes it is inside.
void AssignCastersToCascades(const AABB* boxes, int count, const ShadowCascadeInfo* cascades, int cascadeCount,
                             const ShadowCullData& cull, const Vector3f& lightRight, const Vector3f& lightUp,
                             const Vector3f& lightForward, uint8_t* outMasks);
void SetupShadowCullData(Camera& camera, ShadowCullData& out);
// The cull's occlusion answer, and the boxes of what it saw as receivers
// (kept in `receivers`, which must outlive `out`); nothing without an answer.
void SetupShadowCullOcclusion(const SceneCullingResults& scene, ShadowCullData& out, std::vector<AABB>& receivers);

// A directional light's casters among the boxes (travelling along
// `lightForward`): inside the planes that bound what can shadow the
// camera's view and, with the camera's occlusion answer, able to shadow
// what it sees. Writes their indices in order; returns the count.
int CullDirectionalShadowCasters(const ShadowCullData& cull, const Vector3f& lightForward, const AABB* boxes, int count,
                                 int* outIndices);
// The boxes inside the planes, in order, tested in job ranges of at least
// kMinimumShadowCastersPerJob on the job system (in place without one).
enum { kMinimumShadowCastersPerJob = 4096 };
int CullShadowCasterBoxesInJobs(const AABB* boxes, int count, const CameraPlane* planes, int planeCount,
                                int* outIndices);

// How far ahead of the camera a stable-fit shadow sphere sits, as a share of
// the shadow distance: 0.4 for an orthographic camera, else 0.4 (1 - fov / 180) within 0..0.4.
float GetShadowSphereOffset(bool orthographic, float fieldOfView);
// The stable-fit shadow sphere of the camera (ahead of it by the sphere
// offset of the shadow distance); false, leaving both as they are, with close fit.
bool ComputeShadowFadeSphere(const Camera& camera, Vector3f& outCentre, float& outRadius);
// Where shadows fade from: (camera position, 0) to fade by view depth, or
// with stable fit (sphere centre, 1) to fade by the distance from it; with
// the fade distance and radius for CalculateShadowFadeParams.
Vector4f SetupShadowFadeCenter(const ShadowCullData& cull, float& outDistance, float& outRadius);
// The fade values of the camera's shadows at full strength ("orvix_LightmapFade").
Vector4f CameraShadowFadeParams(const ShadowCullData& cull);
// "orvix_ShadowFadeCenterAndType" for the passes that sample shadows.
void PushShadowFadeCenter(const ShadowCullData& cull);


// A shadowed light of a camera's cull: its casters among the scene's
// renderers, culled on the job system from the cull on, over the boxes as
// the cull saw them. RenderShadowMap waits on `fence` before it reads them;
// the destructor waits too. A view keeps its records from cull to cull, so
// their arrays, grown once to the scene, serve every later frame.
struct ShadowCasterCullJob;
namespace ShadowsInternal
{
struct ShadowMapLists;
}
struct ShadowedLight
{
    ShadowedLight();
    ~ShadowedLight();
    ShadowedLight(const ShadowedLight&) = delete;
    ShadowedLight& operator=(const ShadowedLight&) = delete;

    int activeLightIndex = -1;
    // The scene's node bounds at the cull, then those of the cull's
    // terrain trees (its list 4, from `sceneCount` on).
    std::vector<AABB> boxes;
    int sceneCount = 0;
    std::vector<int> casters; // indices into `boxes`; the first WaitForShadowCasters() are the casters
    JobFence fence;
    std::unique_ptr<ShadowCasterCullJob> job;
    // What drawing the light's map gathers and sorts.
    std::unique_ptr<ShadowsInternal::ShadowMapLists> lists;
};
// Whether RenderShadowMap draws the light's map for the camera.
bool NeedsShadowCasters(const ActiveLight& light);
// One record per light that needs casters (the first ones of `out`, which
// the lights' `shadowedLight` then point into; records past those are
// spare), its cull started after the camera's
// scene cull over the scene's renderers and the terrain trees of `cull`:
// suns by the caster planes of the shadow-limited frustum and the
// occlusion answer in `cull`, spot and point lights by their bounds.
void ScheduleShadowCasterCulling(const ShadowCullData& cull, ActiveLights& lights,
                                 std::vector<std::unique_ptr<ShadowedLight>>& out);
// Waits for every record's jobs and drops the lights' pointers to them; the
// records stay in `records`, spare, for the next cull.
void ReleaseShadowedLights(ActiveLights& lights, std::vector<std::unique_ptr<ShadowedLight>>& records);
// Waits for the record's jobs; the number of casters.
int WaitForShadowCasters(ShadowedLight& record);

// Whether the device collects a sun's cascaded map into a screen-space
// texture: it samples depth textures and the collector shader is loaded.
bool DeviceHasShadowCollectorPass();

// Renders the light's shadow map into a temporary render texture (named
// "Shadowmap") and writes its world-to-shadow matrices (one per cascade of a
// directional light; spot and point lights use the first). A directional
// light gets the quality level's cascades only when `screenSpace` (its map
// is collected into the screen afterwards), else one. Null when the light
// gets none: no casters, no shadow-caster pass, a format or size the device
// cannot make. The caller releases the texture; the device's target is left
// on the map. `outCascades` (may be null) takes the splits and spheres.
Object* RenderShadowMap(const ShadowCullData& cull, const ActiveLight& light, Matrix4x4f outMatrices[4],
                        bool screenSpace = false, ShadowCascadeValues* outCascades = nullptr);

// The receivers' values of a cascaded map: matrices 1-3, the split
// distances and spheres, the cascade scales and SHADOWS_SINGLE_CASCADE.
void SetCascadeShaderParams(const Matrix4x4f matrices[4], const ShadowCascadeValues& cascades);

// Collects the directional light's map into a screen-sized ARGB32 texture
// ("Screenspace ShadowMap") over the camera's depth texture: red holds the
// light's attenuation by shadow (1 lit). Releases the map; returns the new
// texture, or null (map released too) when it cannot be drawn.
Object* CollectScreenSpaceShadows(Camera& camera, Object* shadowMap, const Matrix4x4f& worldToShadow,
                                  const ActiveLight& light, const ShadowCullData& cull);

// The receivers' values of one shadowed light: the map, the first matrix,
// the fade and the keywords (SHADOWS_OFF without a map).
void SetupShadowReceiving(const ActiveLight& light, Object* shadowMap, const Matrix4x4f& worldToShadow,
                          const ShadowCullData& cull);
// The receivers' values of a collected screen-space map (SHADOWS_SCREEN).
void SetupScreenSpaceShadowReceiving(const ActiveLight& light, Object* screenShadows);
