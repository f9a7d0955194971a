#pragma once
#include <cstdint>
#include <typeinfo>
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/RenderLoops/PassSortKeys.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"

class BaseRenderer;
class Object;
class PassBatcher;
class RenderLoop;
struct ActiveLight;
struct ActiveLights;
struct ForwardLightsBlock;
struct CameraCullingResults;
struct ObjectLight;
struct ObjectLightLists;
struct SphericalHarmonicsL2;
struct VisibleRenderNode;
struct NodeDrawInfo;
struct ShadowCullData;
class ShadowMapCache;

// One pass of one queue entry: the entry and the key.
struct ForwardPassEntry
{
    uint32_t queueIndex;
    uint32_t key; // bits 0-7 pass, 8-15 light mode, bit 24 first pass, bit 25 two or more passes
};
// Sorting moves only these two words.
static_assert(sizeof(ForwardPassEntry) == 8, "a pass entry is two 32-bit words");

enum
{
    kForwardPassFirst = 1u << 24,
    kForwardPassMultiple = 1u << 25
};

// The pass list of a queue, with each entry's light block.
struct ForwardPassList
{
    dynamic_array<int> blockOffsets;  // per queue entry; -1 for an entry that is not drawn
    dynamic_array<uint8_t> blocks;    // ForwardLightsBlock records
    dynamic_array<ForwardPassEntry> passes;
    PassSortScratch sort;
};

// What the pass list is built from besides the queue.
// What the run test and the run draw read of a visible node's renderer,
// gathered once per pass list into one flat array, so comparing neighbours
// does not reach into every renderer object again.
struct RunNodeRecord
{
    BaseRenderer* renderer;
    Object* object;                  // the renderer as an object; null for a renderer that is none
    const std::type_info* type;      // the renderer's class
    Vector4f lightmapST[2];          // static and dynamic
    uint32_t propertiesHash;         // of its own shader properties; 0 without
    uint8_t rendererType;
    uint8_t flags;                   // kRunNode* bits
    uint8_t unused[2];
};
enum
{
    kRunNodeCanBatch = 1 << 0,        // BaseRenderer::CanBatch
    kRunNodeCanDynamicBatch = 1 << 1, // BaseRenderer::CanDynamicBatch
    kRunNodeReceivesShadows = 1 << 2, // BaseRenderer::GetReceiveShadows
    kRunNodeBlendsProbes = 1 << 3,    // its reflection probes are its own, not the default blend
    kRunNodeShadowsOnly = 1 << 4,     // it casts shadows and draws nothing else
};
static_assert(sizeof(RunNodeRecord) == 64, "a run record is one cache line");
// Fills the record of the renderer.
void FillRunNodeRecord(BaseRenderer& renderer, RunNodeRecord& out);
// How many records FillRunNodeRecord has filled since the start.
uint64_t GetRunNodeRecordFillCount();
// The view's records, one per visible node of its cull (a null renderer
// for a node without one), filled on the first call after the cull and
// read by every loop of the view; null without a cull output.
// Refilled in place after a camera's command buffers or image filters ran
// (GetRenderLoopOutsideRunCount changed): the loop after them sees what
// they changed in the same frame.
const RunNodeRecord* GetViewRunRecords(CameraCullingResults& results);
// Beside the view's records and filled and refilled with them: each node's
// mesh as the batcher draws it (GetNodeDrawInfo; all null for a node
// without a renderer). Kept apart so the run test's record stays one line.
const NodeDrawInfo* GetViewRunMeshes(CameraCullingResults& results);

struct ForwardFrameLights
{
    const VisibleRenderNode* nodes;
    const ActiveLights* lights;
    const ObjectLightLists* objectLights; // null: no object has lights
    int pixelLightCount;
    const SphericalHarmonicsL2* ambient;  // null: none
    bool hasLightProbes = false;          // the lightmap settings hold probes: renderers may take theirs
    CameraCullingResults* cullResults = nullptr; // handed to the renderables; null: none are drawn
    ShadowMapCache* shadows = nullptr;            // the render's shadow maps; null: every light unshadowed
    const ShadowCullData* shadowCull = nullptr;
    // No forward opaque pass ran (a screen-space loop handed nothing back):
    // the transparent pass's walk starts at the opaque range's renderables.
    bool opaqueRenderablesPending = false;
    // One record per visible node, filled for the nodes of the pass list being
    // drawn; null: the run test reads the renderers.
    const RunNodeRecord* runRecords = nullptr;
    // With the records, the nodes' meshes (GetViewRunMeshes).
    const NodeDrawInfo* runMeshes = nullptr;
};
// Brings the frame's view records up to date before a loop reads them,
// after a point where command buffers or scripts may have run.
void RefreshViewRunRecords(const ForwardFrameLights& frame);

// The renderables of one pass, drawn in queue order as the pass reaches
// their queues. The walk starts at the pass's low bound: were it to start
// at the first renderable, the transparent pass would draw the renderables
// below 2501 a second time.
class RenderableWalk
{
public:
    RenderableWalk(const RenderableMap& renderables, int lowQueue, int highQueue, CameraCullingResults* cullResults);
    // Before an entry of this queue: the renderables up to it. True when
    // it drew any.
    bool CatchUp(int queue);
    // Whether CatchUp(queue) would draw any.
    bool WouldDrawUpTo(int queue) const;
    // After the last entry: the rest of the pass's range.
    void Finish();

private:
    bool DrawUpTo(int queue);

    RenderableMap::const_iterator m_Next;
    RenderableMap::const_iterator m_End;
    int m_HighQueue;
    CameraCullingResults* m_CullResults;
};

// Whether a pass of this light mode draws in the forward loop; never when
// it requires an option (PassOption bits) outside `optionMask`.
bool IsForwardPassEnabled(unsigned optionMask, int requiredOptions, int lightMode, bool lightmapped, bool vertexLit,
                          bool hasPixelLights);
// The opaque order puts every base pass of a queue before its additive
// passes; the transparent one draws each object whole, far to near.
bool ForwardOpaquePassLess(const RenderQueueEntry* queue, const ForwardPassEntry& a, const ForwardPassEntry& b);
bool ForwardTransparentPassLess(const RenderQueueEntry* queue, const ForwardPassEntry& a, const ForwardPassEntry& b);

// Chooses each entry's subshader (forward, else vertex-lit; entries with
// neither are left out), its lights and its passes, and sorts the passes.
void BuildForwardPasses(dynamic_array<RenderQueueEntry>& queue, bool opaque, const ForwardFrameLights& frame,
                        ForwardPassList& out);
// The fade an additive pass draws pixel light j with: the last pixel light's own, else 1.
float GetForwardAddLightFade(int light, int pixelLightCount, float lastPixelLightFade);

// Both loops' orders start with the sorting layer and order, then the queue; -1, 0 or 1.
int CompareSortingKeyAndQueue(const RenderQueueEntry& a, const RenderQueueEntry& b);
// The pass orders both loops share around their own draw-key comparison
// (-1, 0 or 1): opaque passes by draw state, then near to far; transparent
// ones far to near, then by draw state; the queue indices break ties.
bool OpaquePassOrder(const RenderQueueEntry& a, const RenderQueueEntry& b, int drawKeyOrder, uint32_t indexA,
                     uint32_t indexB);
bool TransparentPassOrder(const RenderQueueEntry& a, const RenderQueueEntry& b, int drawKeyOrder, uint32_t indexA,
                          uint32_t indexB);
// The node's lights from the per-object culling, most important first; their count (0 without lists).
int GetNodeObjectLights(const ObjectLightLists* lists, int nodeIndex, const ObjectLight*& out);
// The node's lights as GetNodeObjectLights gives them, with what both forward
// loops tell the light query alike about the node: its layer, its bounds and
// whether any light touches it. The loop fills in the rest.
struct ForwardLightsObject;
int GetNodeLightsObject(const ObjectLightLists* lists, const VisibleRenderNode& node, int nodeIndex,
                        const ObjectLight*& lights, ForwardLightsObject& object);
// The renderables of the opaque or transparent queue range; none without cull results.
RenderableWalk MakePassRenderableWalk(bool opaque, const ForwardFrameLights& frame);
// The forward and vertex-lit passes begin alike: the loop's view, the
// camera's clear when asked, the ambient, the command buffers before the
// opaque or transparent objects; and end with the rest of the renderables,
// the view again and the command buffers after.
void BeginObjectPass(RenderLoop& loop, bool opaque, bool clear);
void EndObjectPass(RenderLoop& loop, RenderableWalk& walk, bool opaque);

// Sets the pass of the entry's subshader and draws the renderer's subset with it.
void DrawEntryPass(const RenderQueueEntry& entry, BaseRenderer& renderer, int pass);

// One pass of a loop's pass list as the run test reads it.
struct RunPass
{
    uint32_t queueIndex;
    int pass;
    int lightMode;
    const ForwardLightsBlock* lights; // the lights the loop sets up for this pass; null: none
    bool multiplePasses;              // the object draws further passes
};

// A loop's pass list, read by the run test and the run draw.
class RunPassSource
{
public:
    RunPassSource(bool probes, bool meshes) : appliesReflectionProbes(probes), batchesMeshes(meshes) {}
    virtual ~RunPassSource() = default;
    virtual size_t Count() const = 0;
    virtual RunPass At(size_t index) const = 0;
    // At(index).queueIndex without the rest.
    virtual uint32_t QueueIndexAt(size_t index) const = 0;
    // Asks the memory for what At(index) reads besides the pass list.
    virtual void FetchPass(size_t /*index*/) const {}
    // The loop sets each object's reflection probes, so a run's must match.
    const bool appliesReflectionProbes;
    // Meshes may form runs: not in the forward pass after a screen-space
    // loop, whose objects are drawn again into its depth.
    const bool batchesMeshes;
};

// How many passes from `first` on draw as one run: renderers of one kind
// that can (billboards with a batch material; particles in unlit passes;
// mesh and Graphics.DrawMesh renderers not statically batched, in the only
// pass their object draws, of a shader that allows batching), with one
// material, subshader and pass, the same LOD fade and lights, and for
// billboards and meshes the same lightmaps, scale-offsets, own properties
// and, where the loop sets them, reflection probes.
size_t BatchableRunLength(const RunPassSource& list, const dynamic_array<RenderQueueEntry>& queue,
                          const ForwardFrameLights& frame, size_t first);
// Sets the run's pass once and hands its renderers to the first one's RenderMultiple.
void DrawEntryRun(const RunPassSource& list, const dynamic_array<RenderQueueEntry>& queue,
                  const ForwardFrameLights& frame, size_t first, size_t count);

// What the forward loop remembers of its last draw: a base, vertex-lit or
// unlit pass whose state equals it keeps the lights and shadows the last
// one set up.
struct ForwardDrawState
{
    DrawStateKey key;
    int lightMode;
    int pass;
    const ForwardLightsBlock* lights; // null: nothing is remembered
    bool receivesShadows;

    // Before the first draw and after drawing done outside the loop's own set-up.
    static ForwardDrawState Nothing();
};
// The draw-state keys do not differ, both blocks exist and light alike,
// and light mode, pass and receivesShadows are equal.
bool SameForwardDrawState(const ForwardDrawState& a, const ForwardDrawState& b);
// The same main light, light counts and light references; fades at most 0.000001 apart.
bool SameForwardLightsBlock(const ForwardLightsBlock& a, const ForwardLightsBlock& b);
// The draw-state key of a queue entry: `propertiesHash` is its renderer's own properties' hash.
DrawStateKey FillDrawStateKey(const RenderQueueEntry& entry, float lodFade, uint32_t propertiesHash);

// The device's LOD fade becomes |fade|; a fade above 0 switches
// LOD_FADE_CROSSFADE on, below 0 LOD_FADE_PERCENTAGE, 0 neither.
void SetupLODFade(float fade);

// What a loop last wrote of an object's own values: a pass whose object
// shares them writes nothing. One record serves one loop call; drawing done
// outside the loop between passes (renderables) must Forget it.
class ForwardObjectState
{
public:
    void Forget();
    void ApplyLODFade(float fade);
    void ApplyLightmaps(uint32_t lightmapIndices);
    // The renderer's static and dynamic lightmap scale-offsets.
    void ApplyLightmapST(const BaseRenderer& renderer);
    // The same from the renderer's record; the renderer is read only on a change.
    void ApplyLightmapST(const RunNodeRecord& record);
    // Compared bit for bit with the last applied coefficients.
    void ApplySH(const SphericalHarmonicsL2& sh);
    // Compared byte for byte with the last applied record.
    void ApplyReflectionProbes(const ReflectionProbeBlendData& data);
    // Draws the batcher's pending run before any value changes under it.
    void SetBatcher(PassBatcher* batcher) { m_Batcher = batcher; }

private:
    void FlushBatch();

    PassBatcher* m_Batcher = nullptr;
    bool m_HasLODFade = false;
    bool m_HasLightmaps = false;
    bool m_HasLightmapST = false;
    bool m_HasSH = false;
    bool m_HasProbes = false;
    float m_LODFade = 0.0f;
    uint32_t m_LightmapIndices = 0;
    Vector4f m_LightmapST[2];
    SphericalHarmonicsL2 m_SH;
    ReflectionProbeBlendData m_Probes;
};

// Draws the queue with forward shading; clears the camera's target first when asked.
// `leftovers`: the objects a screen-space loop sent back, drawn unbatched.
void RenderForward(RenderLoop& loop, dynamic_array<RenderQueueEntry>& queue, bool opaque,
                   const ForwardFrameLights& frame, bool clear, bool leftovers = false);

// The shadow map of every active light that casts shadows in view, each
// drawn once per camera render (the cache keeps it for later passes); then
// the camera's target is active again.
// With `collectMainLight` the main directional light's cascaded map is
// collected into a screen-space texture over the camera's depth texture;
// with `leaveSuns` directional lights are left to RenderSunShadowMaps.
void RenderLightShadowMaps(RenderLoop& loop, const ActiveLights& lights, const ShadowCullData& cull,
                           ShadowMapCache& cache, bool collectMainLight = false, bool leaveSuns = false);
// The light pre-pass and deferred loops' suns, once their depth is made:
// each shadowed sun gets its cascaded map collected into a screen-space
// texture over that depth with `collect` (the loop's depth is bound as
// "_CameraDepthTexture") when the device has the collector, else a single
// map. The camera's matrices and viewport are set again after; the render
// target is left to the loop.
void RenderSunShadowMaps(RenderLoop& loop, const ActiveLights& lights, const ShadowCullData& cull, ShadowMapCache& cache,
                         bool collect);
// Whether a forward render of these results collects its sun's shadows in
// screen space (and so needs the camera's depth texture).
bool ForwardCollectsScreenSpaceShadows(CameraCullingResults& results);
// The receivers' shadow keywords and values for the light (null: none):
// its cached map, or SHADOWS_OFF; also SHADOWS_OFF for a receiver
// (`node`, may be null) that takes no shadows or lies outside where they are drawn.
void ApplyLightShadows(const ForwardFrameLights& frame, const ActiveLight* light,
                       const VisibleRenderNode* node = nullptr);

// The render-loop dispatch: queues from the cull, the opaque pass, the sky,
// then the transparent pass.
void RenderSceneLoop(RenderLoop& loop, int renderingPath, CameraCullingResults& results);

// Before each camera renders, the billboard batches follow edits of their
// assets and the quality level's choice of facing the camera's position.
void StartBillboardBatchRefresh();
void StopBillboardBatchRefresh();
