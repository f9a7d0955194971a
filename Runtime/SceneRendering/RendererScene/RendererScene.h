#pragma once
#include <cstdint>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class BaseRenderer;
namespace OcclusionKit
{
class Data;
class GateStates;
class Visibility;
}

// What the scene asks of a renderer it holds. The scene keeps only this
// interface: culling reads the node arrays and never the renderer, and the
// callbacks run on the main thread after the culling jobs are done.
class SceneNodeClient
{
public:
    virtual ~SceneNodeClient() {}
    virtual AABB GetSceneWorldBounds() = 0;
    // The scene moved the renderer's node (or took it out: -1).
    virtual void SetSceneHandle(int handle) = 0;
    // Visibility changes: at most one became-visible per renderer and frame.
    virtual void OnSceneBecameVisible() = 0;
    virtual void OnSceneBecameInvisible() = 0;
    // Sent before a camera draws it when its node asks for the callback.
    virtual void OnSceneWillRender() = 0;
    // What the render loops draw; null for a node without a renderer (or whose renderer left).
    virtual BaseRenderer* GetSceneRenderer() { return nullptr; }
};

// -1: not in the scene.
typedef int SceneHandle;
const SceneHandle kInvalidSceneHandle = -1;

// One renderer in the scene: what culling needs without touching the renderer.
struct SceneNode
{
    SceneNodeClient* renderer; // null for an empty static slot
    int32_t layer;             // 0-31
    int32_t occlusionIndex;    // -1: none
    uint16_t lodArrayIndex;    // which of the culling parameters' LOD arrays: 0 the scene's, 1 on the terrains' tree sets
    uint16_t lodGroupIndex;
    uint32_t lodMask;          // bit i: the renderer belongs to LOD level i; 0 not under a LOD group
    uint8_t needsCullCallback; // the game object takes OnWillRenderObject
    uint8_t boundsDirty;       // queued in the dirty-bounds list
    uint8_t removed;           // removal requested while locked: culling skips it
    uint8_t hidden;            // its owner shows nothing of it (a terrain tree scaled to nothing): culling skips it
};

// Bits of a node's visibility byte.
enum SceneVisibilityBits
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4
};

// The lists a camera culls: 0 static scene nodes, 1 dynamic scene nodes,
// 2 the scene's intermediate renderers, 3 the camera's, 4 the terrain's.
enum { kSceneRendererListCount = 5, kSceneLayerCount = 32 };

// One LOD group manager's choice for a camera: an active-level mask and a
// fade per group. Nodes name their array by lodArrayIndex.
struct SceneLODArray
{
    const uint8_t* masks;
    const float* fades;
    int groupCount;
};

struct SceneRendererList
{
    const AABB* bounds;
    const SceneNode* nodes;
    int count;
};

typedef void (*SceneCustomCullFunction)(const SceneNode* nodes, const AABB* bounds, int* indices, int& count,
                                        void* userData);

// What a camera's cull reads.
struct SceneCullingParameters
{
    uint32_t cullingMask = 0xFFFFFFFFu;
    CameraPlane planes[10];
    int planeCount = 0;
    // Per-layer distances: mode 0 none, 1 planar (the distance is the
    // plane's distance term along layerCullPlaneNormal), 2 spherical (0: no limit).
    float layerCullDistances[kSceneLayerCount] = {};
    int layerCullMode = 0;
    Vector3f layerCullPlaneNormal;
    Vector3f cameraPosition;
    // The LOD arrays nodes name: 0 the scene's manager, then the terrains'
    // tree sets of this cull. A node under a LOD group whose array or group
    // is missing stays hidden.
    const SceneLODArray* lodArrays = nullptr;
    int lodArrayCount = 0;
    SceneRendererList lists[kSceneRendererListCount] = {};
    SceneCustomCullFunction customCull = nullptr;
    void* customCullUserData = nullptr;
    // Occlusion: used when asked and the level's data is loaded; list 0
    // then holds the data's static objects in its order.
    bool useOcclusion = false;
    const OcclusionKit::Data* occlusionData = nullptr;
    const OcclusionKit::GateStates* gateStates = nullptr;
    float worldToClip[16] = {};
};

// A renderer that survived culling, in list order.
struct VisibleRenderNode
{
    SceneNodeClient* renderer;
    AABB worldBounds;
    int layer;
    float lodFade;
};

// What a camera's cull writes.
struct SceneCullingResults
{
    SceneCullingResults() = default;
    ~SceneCullingResults();
    SceneCullingResults(const SceneCullingResults&) = delete;
    SceneCullingResults& operator=(const SceneCullingResults&) = delete;

    dynamic_array<int> visible[kSceneRendererListCount]; // indices into each list, in order
    dynamic_array<VisibleRenderNode> nodes;
    dynamic_array<SceneNodeClient*> willRender;
    // The cull went through the occlusion data (false when not asked, without
    // data, or when the camera stood in no cell).
    bool usedOcclusion = false;
    // The occlusion answer the cull used, kept for the camera's light and
    // shadow-caster culling in the same frame (owned; null when unused).
    OcclusionKit::Visibility* occlusionVisibility = nullptr;
    const OcclusionKit::Data* occlusionData = nullptr;
    void ReleaseOcclusion();
};

// The one registry of renderers that cameras cull. Removal swaps the last
// node into the freed slot; while callbacks run (the scene is locked)
// removals are queued and additions refused. Without baked occlusion data
// every node is in the dynamic range; with it the first nodes stand for the
// data's static objects in its order (slots whose renderer is gone stay
// empty so the indices hold).
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();

    // -1 while locked; the renderer then stays out.
    SceneHandle AddRenderer(SceneNodeClient& renderer, int layer);
    // The node's renderer; null (reported) for a handle that is not in the scene.
    SceneNodeClient* RemoveRenderer(SceneHandle handle);
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsAddRemoveLocked() const { return m_PreventAddRemoveCount != 0; }
    void ApplyPendingRemovals();
    // The renderer's bounds changed: refreshed before the next cull.
    void SetBoundsDirty(SceneHandle handle);
    void UpdateDirtyBounds();
    void SetLayer(SceneHandle handle, int layer);
    void SetLOD(SceneHandle handle, int groupIndex, uint32_t lodMask);
    void SetNeedsCullCallback(SceneHandle handle, bool needs);
    // Start of frame: renderers seen last frame but not this one hear it; then the bits shift.
    void NotifyBecameInvisible();
    // After a camera's cull: marks what lists 0 and 1 saw and sends became-visible once.
    void MarkVisible(const SceneCullingResults& results);
    // An occlusion portal's state reaches the occlusion module's gate.
    void SetPortalOpen(int portalIndex, bool open);
    // The level's occlusion data changed: the static range is rebuilt before the next cull.
    void SetOcclusionDirty();
    void RebuildOcclusionIfDirty();
    // Drops the static range: empty slots go, the data and gates are let go.
    void ClearOcclusion();
    const OcclusionKit::Data* GetOcclusionData() const { return m_OcclusionData; }
    const OcclusionKit::GateStates* GetGateStates() const { return m_GateStates; }

    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    int GetStaticObjectCount() const { return m_StaticCount; }
    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[handle]; }
    const AABB& GetBounds(SceneHandle handle) const { return m_Bounds[handle]; }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[handle]; }
    // Lists 0 (static, empty without occlusion data) and 1 (dynamic) for the culling parameters.
    SceneRendererList GetStaticList() const;
    SceneRendererList GetDynamicList() const;

private:
    dynamic_array<int> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int> m_DirtyBounds;
    int m_PreventAddRemoveCount;
    const OcclusionKit::Data* m_OcclusionData; // the level's scene settings own it
    OcclusionKit::GateStates* m_GateStates;
    int m_StaticCount;
    bool m_OcclusionDirty;

    void RebuildOcclusion();
    void SwapNodes(int a, int b);
};

RendererScene* GetRendererScenePtr();
RendererScene& GetRendererScene();
void CreateRendererScene();
void DestroyRendererScene();

// One camera's scene culling: the five lists in jobs (at least 256 items,
// at most min(16, 2 x workers + 2) jobs a list), then the visible render
// nodes, the visibility bits of the scene and OnWillRenderObject. The scene
// is not touched between scheduling and the waits.
void CullScene(const SceneCullingParameters& parameters, SceneCullingResults& results);

// The tests culling applies to one node.
bool IsNodeVisibleByLayerAndLOD(const SceneNode& node, const SceneCullingParameters& parameters);
bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters);
bool IsBoxInsidePlanes(const AABB& box, const CameraPlane* planes, int count);
