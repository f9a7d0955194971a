#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardBaseLights.h"
#include "Runtime/SceneRendering/RenderLoops/ScreenSpaceLighting.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/RenderLoops/PassBatcher.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Rendering-path slots of a runtime shader's subshader table.
const int kPathVertexLit = 0;
const int kPathVertexLitLightmapped = 1;
const int kPathForward = 2;
// Fixed-function lights a vertex-lit object may take.
const int kDeviceLightLimit = 8;
// Reserved per queue entry: a block and three light references.
const int kBlockBytesPerEntry = 140;
const int kDefaultPixelLightCount = 4;

bool IsLightmapped(const RenderQueueEntry& entry)
{
    return (entry.lightmapIndices & 0xFFFFu) < 0xFFFEu;
}

int PassIndex(uint32_t key)
{
    return static_cast<int>(key & 0xFFu);
}

int LightModeOf(uint32_t key)
{
    return static_cast<int>((key >> 8) & 0xFFu);
}

int MaterialID(const RenderQueueEntry& entry)
{
    return entry.materialInstanceID;
}

// The comparisons both orders share once their own leading keys are equal.
// Returns -1, 0 or 1.
int CompareDrawKeys(const RenderQueueEntry& a, const RenderQueueEntry& b, uint32_t keyA, uint32_t keyB)
{
    if ((keyA & kForwardPassFirst) != (keyB & kForwardPassFirst))
        return (keyA & kForwardPassFirst) != 0 ? -1 : 1;
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices ? -1 : 1;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex ? -1 : 1;
    if (a.shaderInstanceID != b.shaderInstanceID)
        return a.shaderInstanceID < b.shaderInstanceID ? -1 : 1;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b) ? -1 : 1;
    if (PassIndex(keyA) != PassIndex(keyB))
        return PassIndex(keyA) < PassIndex(keyB) ? -1 : 1;
    return 0;
}

const ForwardLightsBlock& BlockOf(const ForwardPassList& list, uint32_t queueIndex)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(list.blocks.data() + list.blockOffsets[queueIndex]);
}

}

int CompareSortingKeyAndQueue(const RenderQueueEntry& a, const RenderQueueEntry& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    return 0;
}

int GetNodeObjectLights(const ObjectLightLists* lists, int nodeIndex, const ObjectLight*& out)
{
    out = nullptr;
    if (lists == nullptr || nodeIndex + 1 >= static_cast<int>(lists->objectLightOffsets.size()))
        return 0;
    const int first = lists->objectLightOffsets[nodeIndex];
    out = lists->objectLights.data() + first;
    return lists->objectLightOffsets[nodeIndex + 1] - first;
}

int GetNodeLightsObject(const ObjectLightLists* lists, const VisibleRenderNode& node, int nodeIndex,
                        const ObjectLight*& lights, ForwardLightsObject& object)
{
    const int count = GetNodeObjectLights(lists, nodeIndex, lights);
    object.layer = node.layer;
    object.hasLights = count > 0;
    object.worldBounds = node.worldBounds;
    return count;
}

RenderableWalk MakePassRenderableWalk(bool opaque, const ForwardFrameLights& frame)
{
    static const RenderableMap kNoRenderables;
    const CameraManager* manager = GetCameraManagerPtr();
    const RenderableMap& renderables =
        manager != nullptr && frame.cullResults != nullptr ? manager->GetRenderables() : kNoRenderables;
    const int low = opaque || frame.opaqueRenderablesPending ? 0 : kOpaqueQueueEnd;
    return RenderableWalk(renderables, low, opaque ? kOpaqueQueueEnd : kTransparentQueueEnd, frame.cullResults);
}

void DrawEntryPass(const RenderQueueEntry& entry, BaseRenderer& renderer, int pass)
{
    const VertexInputBindings* bindings =
        SetEntryPass(entry, pass, entry.subshaderIndex & kSubshaderFromShader);
    if (bindings != nullptr)
        renderer.Render(entry.subsetIndex, *bindings);
}

namespace
{
BaseRenderer* RendererOf(const ForwardFrameLights& frame, const RenderQueueEntry& entry)
{
    SceneNodeClient* client = frame.nodes[entry.nodeIndex].renderer;
    return client != nullptr ? client->GetSceneRenderer() : nullptr;
}

// The entry's record: the frame's, else `scratch` filled from its
// renderer; null without a renderer.
const RunNodeRecord* RecordOf(const ForwardFrameLights& frame, const RenderQueueEntry& entry, RunNodeRecord& scratch)
{
    if (frame.runRecords != nullptr)
    {
        const RunNodeRecord& record = frame.runRecords[entry.nodeIndex];
        return record.renderer != nullptr ? &record : nullptr;
    }
    BaseRenderer* renderer = RendererOf(frame, entry);
    if (renderer == nullptr)
        return nullptr;
    FillRunNodeRecord(*renderer, scratch);
    return &scratch;
}

// Billboards and meshes batch in lit passes too: everything the loop sets
// per object before a draw must then be the same for both, so the head's
// set-up serves the whole run.
bool SameObjectState(const ForwardFrameLights& frame, const RenderQueueEntry& a, const RenderQueueEntry& b,
                     const RunNodeRecord& ra, const RunNodeRecord& rb, bool compareProbes,
                     const ReflectionProbeBlendData* probesA)
{
    if (a.lightmapIndices != b.lightmapIndices || ra.propertiesHash != rb.propertiesHash ||
        !(ra.lightmapST[0] == rb.lightmapST[0]) || !(ra.lightmapST[1] == rb.lightmapST[1]))
        return false;
    // Renderers that blend no probes of their own both take the default blend.
    if (!compareProbes || ((ra.flags | rb.flags) & kRunNodeBlendsProbes) == 0)
        return true;
    // With no probe cube both take the default blend at full weight.
    if ((ra.flags & rb.flags & kRunNodeBlendsProbes) != 0 && !RendererReflectionBlendsMayDiffer())
        return true;
    ReflectionProbeBlendData probesB;
    const bool hasB = GetRendererReflectionProbes(*rb.renderer, frame.nodes[b.nodeIndex].worldBounds, probesB);
    return hasB == (probesA != nullptr) && (!hasB || memcmp(probesA, &probesB, sizeof(probesB)) == 0);
}

// Whether the head's light set-up serves the other pass too: the same
// lights and the same ambient bit for bit.
bool SameRunLights(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return SameForwardLightsBlock(*a, *b) && memcmp(&a->sh, &b->sh, sizeof(a->sh)) == 0;
}

// Whether a base pass samples the main light's shadows for the object;
// the head's shadow set-up serves its whole run.
bool ReceivesShadowsAt(const ForwardFrameLights& frame, const RunNodeRecord& record, const VisibleRenderNode& node)
{
    return frame.shadowCull != nullptr && (record.flags & kRunNodeReceivesShadows) != 0 &&
           IsInsideShadowRegion(*frame.shadowCull, node.worldBounds);
}

bool IsMeshRunRenderer(int type)
{
    return type == kRendererMesh || type == kRendererIntermediate;
}

// Renderers that draw runs of their own class as one batch: particles in
// unlit passes, billboards (of renderers or terrain trees) with a batch
// material in any pass but the per-light additive one, and meshes in any
// but the additive one when it is their object's only pass (an object's
// passes must lay down the same depth, which a batch's world-space
// vertices need not), their shader allows batching at this LOD fade and
// the build batches (else they draw one by one, each with its own set-up).
bool CanDrawInRun(const RunNodeRecord* record, const RunPass& pass, const RunPassSource& list,
                  const RenderQueueEntry& entry, float lodFade, bool dynamicBatching)
{
    if (record == nullptr || pass.lightMode == Glintor::kLightModeForwardAdd)
        return false;
    if (record->rendererType == kRendererBillboard)
        return (record->flags & kRunNodeCanDynamicBatch) != 0;
    if (IsMeshRunRenderer(record->rendererType))
        return list.batchesMeshes && !pass.multiplePasses && dynamicBatching && (record->flags & kRunNodeCanBatch) != 0 &&
               (entry.shader == nullptr || !IsBatchingDisabled(*entry.shader, lodFade));
    return record->rendererType == kRendererParticleSystem && (record->flags & kRunNodeCanBatch) != 0 &&
           pass.lightMode != Glintor::kLightModeForwardBase;
}

bool IsVertexLitLightMode(int mode)
{
    return mode >= Glintor::kLightModeVertex && mode <= Glintor::kLightModeVertexLMRGBM;
}

// The run test and the run draw read the queue entries, nodes and records
// in pass order, far from their order in memory: asking for the entry of
// the pass 2 * kFetchAhead ahead, and for the node and record of the pass
// kFetchAhead ahead (whose entry has arrived by then), hides most of the wait.
const size_t kFetchAhead = 8;
void FetchAhead(const RunPassSource& list, const dynamic_array<RenderQueueEntry>& queue,
                const ForwardFrameLights& frame, size_t index, size_t count, bool meshes)
{
    if (index + 2 * kFetchAhead < count)
    {
        const char* entry = reinterpret_cast<const char*>(&queue[list.QueueIndexAt(index + 2 * kFetchAhead)]);
        __builtin_prefetch(entry);
        __builtin_prefetch(entry + sizeof(RenderQueueEntry) - 1);
    }
    if (index + kFetchAhead < count)
    {
        list.FetchPass(index + kFetchAhead);
        const int node = queue[list.QueueIndexAt(index + kFetchAhead)].nodeIndex;
        __builtin_prefetch(&frame.nodes[node]);
        if (frame.runRecords != nullptr)
            __builtin_prefetch(&frame.runRecords[node]);
        if (meshes && frame.runMeshes != nullptr)
            __builtin_prefetch(&frame.runMeshes[node]);
    }
}

// The forward pass list as the run test reads it: base and vertex-lit
// passes set up lights of their own.
class ForwardRunPasses : public RunPassSource
{
public:
    ForwardRunPasses(const ForwardPassList& list, bool meshes) : RunPassSource(true, meshes), m_List(list) {}
    size_t Count() const override { return m_List.passes.size(); }
    RunPass At(size_t index) const override
    {
        const ForwardPassEntry& pass = m_List.passes[index];
        const int mode = LightModeOf(pass.key);
        const bool lit = mode == Glintor::kLightModeForwardBase || IsVertexLitLightMode(mode);
        return RunPass{pass.queueIndex, PassIndex(pass.key), mode, lit ? &BlockOf(m_List, pass.queueIndex) : nullptr,
                       (pass.key & kForwardPassMultiple) != 0};
    }
    uint32_t QueueIndexAt(size_t index) const override { return m_List.passes[index].queueIndex; }
    // The light block: 128 bytes and the lights' indices after them.
    void FetchPass(size_t index) const override
    {
        const int offset = m_List.blockOffsets[m_List.passes[index].queueIndex];
        if (offset < 0)
            return;
        const uint8_t* block = m_List.blocks.data() + offset;
        __builtin_prefetch(block);
        __builtin_prefetch(block + 64);
        __builtin_prefetch(block + 128);
    }

private:
    const ForwardPassList& m_List;
};
}

size_t BatchableRunLength(const RunPassSource& list, const dynamic_array<RenderQueueEntry>& queue,
                          const ForwardFrameLights& frame, size_t first)
{
    const RunPass head = list.At(first);
    const RenderQueueEntry& a = queue[head.queueIndex];
    RunNodeRecord headScratch, otherScratch;
    const RunNodeRecord* record = RecordOf(frame, a, headScratch);
    const float lodFade = frame.nodes[a.nodeIndex].lodFade;
    const bool dynamicBatching = IsDynamicBatchingEnabled();
    if (!CanDrawInRun(record, head, list, a, lodFade, dynamicBatching))
        return 1;
    const bool perObject = record->rendererType == kRendererBillboard || IsMeshRunRenderer(record->rendererType);
    const bool compareProbes = perObject && list.appliesReflectionProbes;
    ReflectionProbeBlendData headProbes;
    const bool headHasProbes = compareProbes && GetRendererReflectionProbes(*record->renderer,
                                                                            frame.nodes[a.nodeIndex].worldBounds, headProbes);
    const bool basePass = head.lightMode == Glintor::kLightModeForwardBase;
    const bool headReceives = basePass && ReceivesShadowsAt(frame, *record, frame.nodes[a.nodeIndex]);
    size_t end = first + 1;
    const size_t count = list.Count();
    for (; end < count; ++end)
    {
        FetchAhead(list, queue, frame, end, count, false);
        const RunPass next = list.At(end);
        const RenderQueueEntry& b = queue[next.queueIndex];
        // The entries' own fields first: they break most runs without the records.
        if (b.material != a.material || b.subshaderIndex != a.subshaderIndex || next.pass != head.pass ||
            next.lightMode != head.lightMode || frame.nodes[b.nodeIndex].lodFade != lodFade)
            break;
        const RunNodeRecord* other = RecordOf(frame, b, otherScratch);
        if (other == nullptr || *other->type != *record->type ||
            !CanDrawInRun(other, next, list, b, lodFade, dynamicBatching) || !SameRunLights(head.lights, next.lights) ||
            (basePass && ReceivesShadowsAt(frame, *other, frame.nodes[b.nodeIndex]) != headReceives) ||
            (perObject && !SameObjectState(frame, a, b, *record, *other, compareProbes,
                                           headHasProbes ? &headProbes : nullptr)))
            break;
    }
    return end - first;
}

void DrawEntryRun(const RunPassSource& list, const dynamic_array<RenderQueueEntry>& queue,
                  const ForwardFrameLights& frame, size_t first, size_t count)
{
    const RunPass headPass = list.At(first);
    const RenderQueueEntry& head = queue[headPass.queueIndex];
    const VertexInputBindings* bindings =
        SetEntryPass(head, headPass.pass, head.subshaderIndex & kSubshaderFromShader);
    if (bindings == nullptr)
        return;
    dynamic_array<RenderNode> local(kMemTempAlloc);
    dynamic_array<RenderNode>& nodes = GetRunNodes(frame, local);
    nodes.resize_uninitialized(count);
    RunNodeRecord scratch;
    for (size_t k = 0; k < count; ++k)
    {
        FetchAhead(list, queue, frame, first + k, first + count, true);
        // The record asked for kFetchAhead passes ahead has arrived by the time
        // its pass is half that far ahead: ask for its renderer's matrix now.
        if (frame.runRecords != nullptr && k + kFetchAhead / 2 < count)
        {
            const RunNodeRecord& ahead = frame.runRecords[queue[list.QueueIndexAt(first + k + kFetchAhead / 2)].nodeIndex];
            if (ahead.renderer != nullptr)
            {
                const char* matrix = static_cast<const char*>(ahead.renderer->GetTransformCacheAddress());
                __builtin_prefetch(matrix);
                __builtin_prefetch(matrix + 64);
                __builtin_prefetch(matrix + 127);
            }
        }
        const RenderQueueEntry& entry = queue[list.QueueIndexAt(first + k)];
        const RunNodeRecord& record = *RecordOf(frame, entry, scratch);
        BaseRenderer* renderer = record.renderer;
        nodes[k].worldMatrix = renderer->GetWorldMatrix();
        nodes[k].renderer = record.object;
        nodes[k].subMeshIndex = entry.subsetIndex;
        nodes[k].transformType = renderer->GetTransformType();
        nodes[k].drawer = renderer;
        nodes[k].hasDrawInfo = frame.runMeshes != nullptr && frame.runRecords != nullptr;
        if (nodes[k].hasDrawInfo)
            nodes[k].drawInfo = frame.runMeshes[entry.nodeIndex];
    }
    RendererOf(frame, head)->RenderMultiple(nodes.data(), static_cast<int>(count), IsDynamicBatchingEnabled(), *bindings);
}

namespace
{
std::atomic<uint64_t> s_RunNodeRecordFills{0};

// The renderer as an object (null for one that is none). Within one most
// derived class the cast moves every renderer's pointer by the same
// amount, so it is worked out once per run of renderers of one class.
Object* RendererAsObject(BaseRenderer& renderer, const std::type_info& type)
{
    static thread_local const std::type_info* s_Type = nullptr;
    static thread_local ptrdiff_t s_Offset = 0;
    static thread_local bool s_IsObject = false;
    if (s_Type != &type && (s_Type == nullptr || *s_Type != type))
    {
        Object* object = dynamic_cast<Object*>(&renderer);
        s_Type = &type;
        s_IsObject = object != nullptr;
        s_Offset = object != nullptr ? reinterpret_cast<char*>(object) - reinterpret_cast<char*>(&renderer) : 0;
    }
    return s_IsObject ? reinterpret_cast<Object*>(reinterpret_cast<char*>(&renderer) + s_Offset) : nullptr;
}
}

uint64_t GetRunNodeRecordFillCount()
{
    return s_RunNodeRecordFills.load(std::memory_order_relaxed);
}

namespace
{
bool ViewRunRecordsCurrent(const CameraSceneCullOutput& output, uint32_t outsideRuns)
{
    return output.runRecordsFilled && output.runRecordsOutsideRuns == outsideRuns &&
           output.runRecords.size() == output.scene.nodes.size();
}

void BeginViewRunRecords(CameraSceneCullOutput& output)
{
    output.runRecords.resize_uninitialized(output.scene.nodes.size());
    output.runMeshes.resize_uninitialized(output.scene.nodes.size());
}

void FillViewRunRecord(CameraSceneCullOutput& output, int n, BaseRenderer* renderer)
{
    RunNodeRecord& record = output.runRecords[n];
    if (renderer != nullptr)
    {
        FillRunNodeRecord(*renderer, record);
        // The fill has just read the renderer: its mesh costs little now
        // and saves the draw a second visit to every renderer.
        output.runMeshes[n] = GetNodeDrawInfo(record.object, renderer);
    }
    else
    {
        record.renderer = nullptr;
        output.runMeshes[n] = NodeDrawInfo{nullptr, 0, nullptr};
    }
}

void FillViewRunRecordAt(void* output, int n, BaseRenderer* renderer)
{
    FillViewRunRecord(*static_cast<CameraSceneCullOutput*>(output), n, renderer);
}

void FinishViewRunRecords(CameraSceneCullOutput& output, uint32_t outsideRuns)
{
    output.runRecordsFilled = true;
    output.runRecordsOutsideRuns = outsideRuns;
}
}

const RunNodeRecord* GetViewRunRecords(CameraCullingResults& results)
{
    CameraSceneCullOutput* output = results.sceneOutput;
    if (output == nullptr)
        return nullptr;
    const dynamic_array<VisibleRenderNode>& nodes = output->scene.nodes;
    // A script or command buffer that ran since may have changed a renderer:
    // the loops draw what the renderers hold when they draw.
    const uint32_t outsideRuns = GetRenderLoopOutsideRunCount();
    if (!ViewRunRecordsCurrent(*output, outsideRuns))
    {
        BeginViewRunRecords(*output);
        const int count = static_cast<int>(nodes.size());
        for (int n = 0; n < count; ++n)
        {
            FetchRenderNodesAhead(nodes.data(), n, count, kFetchNodeFields);
            FillViewRunRecord(*output, n, nodes[n].renderer != nullptr ? nodes[n].renderer->GetSceneRenderer() : nullptr);
        }
        FinishViewRunRecords(*output, outsideRuns);
    }
    return output->runRecords.data();
}

const NodeDrawInfo* GetViewRunMeshes(CameraCullingResults& results)
{
    if (GetViewRunRecords(results) == nullptr)
        return nullptr;
    return results.sceneOutput->runMeshes.data();
}

void RefreshViewRunRecords(const ForwardFrameLights& frame)
{
    if (frame.runRecords != nullptr && frame.cullResults != nullptr)
        GetViewRunRecords(*frame.cullResults);
}

void FillRunNodeRecord(BaseRenderer& renderer, RunNodeRecord& out)
{
    s_RunNodeRecordFills.fetch_add(1, std::memory_order_relaxed);
    out.renderer = &renderer;
    out.type = &typeid(renderer);
    out.object = RendererAsObject(renderer, *out.type);
    out.lightmapST[0] = renderer.GetLightmapST(kLightmapStatic);
    out.lightmapST[1] = renderer.GetLightmapST(kLightmapDynamic);
    out.propertiesHash = RendererPropertiesHash(renderer);
    out.rendererType = static_cast<uint8_t>(renderer.GetRendererType());
    out.flags = static_cast<uint8_t>((renderer.CanBatch() ? kRunNodeCanBatch : 0) |
                                     (renderer.CanDynamicBatch() ? kRunNodeCanDynamicBatch : 0) |
                                     (renderer.GetReceiveShadows() ? kRunNodeReceivesShadows : 0) |
                                     (renderer.GetReflectionProbeUsage() > 0 ? kRunNodeBlendsProbes : 0) |
                                     (renderer.GetCastShadows() == BaseRenderer::kCastShadowsOnly ? kRunNodeShadowsOnly : 0));
    out.unused[0] = out.unused[1] = 0;
}

bool IsForwardPassEnabled(unsigned optionMask, int requiredOptions, int lightMode, bool lightmapped, bool vertexLit,
                          bool hasPixelLights)
{
    if ((static_cast<unsigned>(requiredOptions) & ~optionMask) != 0)
        return false;
    if (vertexLit)
    {
        switch (lightMode)
        {
        case Glintor::kLightModeAlways:
            return true;
        case Glintor::kLightModeVertex:
            return !lightmapped;
        case Glintor::kLightModeVertexLM:
            return lightmapped; // RGBM lightmaps are not a capability of the devices here
        default:
            return false;
        }
    }
    if (lightMode == Glintor::kLightModeForwardAdd)
        return hasPixelLights;
    return lightMode == Glintor::kLightModeAlways || lightMode == Glintor::kLightModeForwardBase;
}

bool OpaquePassOrder(const RenderQueueEntry& ea, const RenderQueueEntry& eb, int drawKeyOrder, uint32_t indexA,
                     uint32_t indexB)
{
    const int leading = CompareSortingKeyAndQueue(ea, eb);
    if (leading != 0)
        return leading < 0;
    if (drawKeyOrder != 0)
        return drawKeyOrder < 0;
    if (ea.sortDistance != eb.sortDistance)
        return ea.sortDistance > eb.sortDistance;
    if (ea.extraSortValue != eb.extraSortValue)
        return ea.extraSortValue > eb.extraSortValue;
    return indexA < indexB;
}

bool TransparentPassOrder(const RenderQueueEntry& ea, const RenderQueueEntry& eb, int drawKeyOrder, uint32_t indexA,
                          uint32_t indexB)
{
    const int leading = CompareSortingKeyAndQueue(ea, eb);
    if (leading != 0)
        return leading < 0;
    if (ea.sortDistance != eb.sortDistance)
        return ea.sortDistance < eb.sortDistance;
    if (ea.extraSortValue != eb.extraSortValue)
        return ea.extraSortValue < eb.extraSortValue;
    if (ea.materialIndex != eb.materialIndex)
        return ea.materialIndex < eb.materialIndex;
    if (drawKeyOrder != 0)
        return drawKeyOrder < 0;
    return indexA < indexB;
}

bool ForwardOpaquePassLess(const RenderQueueEntry* queue, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderQueueEntry& ea = queue[a.queueIndex];
    const RenderQueueEntry& eb = queue[b.queueIndex];
    return OpaquePassOrder(ea, eb, CompareDrawKeys(ea, eb, a.key, b.key), a.queueIndex, b.queueIndex);
}

bool ForwardTransparentPassLess(const RenderQueueEntry* queue, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderQueueEntry& ea = queue[a.queueIndex];
    const RenderQueueEntry& eb = queue[b.queueIndex];
    return TransparentPassOrder(ea, eb, CompareDrawKeys(ea, eb, a.key, b.key), a.queueIndex, b.queueIndex);
}

void BuildForwardPasses(dynamic_array<RenderQueueEntry>& queue, bool opaque, const ForwardFrameLights& frame,
                        ForwardPassList& out)
{
    out.blockOffsets.clear();
    out.blocks.clear();
    out.passes.clear();
    out.blockOffsets.reserve(queue.size());
    out.blocks.reserve(queue.size() * kBlockBytesPerEntry);
    const ObjectLightLists* lists = frame.objectLights;
    const unsigned optionMask = GetQualityPassOptionMask();
    for (size_t k = 0; k < queue.size(); ++k)
    {
        RenderQueueEntry& entry = queue[k];
        out.blockOffsets.push_back(-1);
        const VisibleRenderNode& node = frame.nodes[entry.nodeIndex];
        const Glintor::RuntimeShader* shader = entry.shader;
        if (shader == nullptr || shader->GetSubShaderCount() == 0)
            continue;
        const bool lightmapped = IsLightmapped(entry);
        int flags = lightmapped ? kForwardLightsLightmapped : 0;
        int subShader = entry.subshaderIndex & kSubshaderFromShader;
        if (subShader == kSubshaderFromShader)
        {
            subShader = shader->m_PathSubShader[kPathForward];
            if (subShader == -1)
            {
                subShader = shader->m_PathSubShader[lightmapped ? kPathVertexLitLightmapped : kPathVertexLit];
                flags |= kForwardLightsVertexLit;
            }
            if (subShader == -1)
                continue;
        }
        if (subShader >= shader->GetSubShaderCount())
            continue;
        entry.subshaderIndex = static_cast<uint16_t>((entry.subshaderIndex & kSubshaderMirroredBit) | subShader);
        const Glintor::SubShader& sub = shader->GetSubShader(subShader);
        if ((flags & kForwardLightsVertexLit) == 0 && !sub.m_HasForwardAddPass)
            flags |= kForwardLightsNoPixelLights;

        const ObjectLight* objectLights = nullptr;
        ForwardLightsObject object;
        const int lightCount = GetNodeLightsObject(lists, node, entry.nodeIndex, objectLights, object);
        object.flags = flags;
        object.pixelLightCount = frame.pixelLightCount;
        object.deviceLightLimit = kDeviceLightLimit;
        object.ambient = frame.ambient;
        SphericalHarmonicsL2 probe;
        // Only light probes need the renderer: without them the pass build never reaches it.
        BaseRenderer* renderer = frame.hasLightProbes && node.renderer != nullptr ? node.renderer->GetSceneRenderer() : nullptr;
        object.usesProbes = renderer != nullptr && RendererUsesLightProbes(*renderer, true, true);
        if (object.usesProbes && GetRendererLightProbeSH(*renderer, node.worldBounds.GetCenter(), probe))
            object.probe = &probe;
        const size_t offset = ComputeForwardLightsForObject(out.blocks, objectLights, lightCount, *frame.lights, object);
        out.blockOffsets[k] = static_cast<int>(offset);
        const bool hasPixelLights = BlockOf(out, static_cast<uint32_t>(k)).numPixelLights != 0;

        const bool vertexLit = (flags & kForwardLightsVertexLit) != 0;
        int accepted = 0;
        for (int p = 0; p < sub.m_PassCount && accepted < 2; ++p)
            accepted += IsForwardPassEnabled(optionMask, sub.m_Passes[p]->GetRequiredOptions(),
                                             sub.m_Passes[p]->m_State.m_LightMode, lightmapped, vertexLit, hasPixelLights);
        bool first = true;
        for (int p = 0; p < sub.m_PassCount; ++p)
        {
            const int mode = sub.m_Passes[p]->m_State.m_LightMode;
            if (!IsForwardPassEnabled(optionMask, sub.m_Passes[p]->GetRequiredOptions(), mode, lightmapped, vertexLit,
                                      hasPixelLights))
                continue;
            uint32_t key = static_cast<uint32_t>(p) | (static_cast<uint32_t>(mode) << 8);
            if (first)
                key |= kForwardPassFirst;
            if (accepted >= 2)
                key |= kForwardPassMultiple;
            first = false;
            out.passes.push_back(ForwardPassEntry{static_cast<uint32_t>(k), key});
        }
    }
    const RenderQueueEntry* entries = queue.data();
    if (SortPassEntries(entries, out.passes.data(), out.passes.size(),
                        opaque ? kForwardOpaquePassOrder : kForwardTransparentPassOrder, out.sort))
        return;
    // Too many distinct values for one key: the comparators, in the same order.
    if (opaque)
        std::sort(out.passes.begin(), out.passes.end(),
                  [entries](const ForwardPassEntry& a, const ForwardPassEntry& b) { return ForwardOpaquePassLess(entries, a, b); });
    else
        std::sort(out.passes.begin(), out.passes.end(), [entries](const ForwardPassEntry& a, const ForwardPassEntry& b) {
            return ForwardTransparentPassLess(entries, a, b);
        });
}

void SetupLODFade(float fade)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().SetLODFade(std::fabs(fade));
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    keywords.Set(kKeywordLODFadePercentage, fade < 0.0f);
    keywords.Set(kKeywordLODFadeCrossfade, fade > 0.0f);
}

void ForwardObjectState::Forget()
{
    m_HasLODFade = m_HasLightmaps = m_HasLightmapST = m_HasSH = m_HasProbes = false;
}

void ForwardObjectState::FlushBatch()
{
    if (m_Batcher != nullptr)
        m_Batcher->Flush();
}

void ForwardObjectState::ApplyLODFade(float fade)
{
    if (m_HasLODFade && fade == m_LODFade)
        return;
    FlushBatch();
    SetupLODFade(fade);
    m_LODFade = fade;
    m_HasLODFade = true;
}

void ForwardObjectState::ApplyLightmaps(uint32_t lightmapIndices)
{
    if (m_HasLightmaps && lightmapIndices == m_LightmapIndices)
        return;
    FlushBatch();
    SetupObjectLightmaps(lightmapIndices);
    m_LightmapIndices = lightmapIndices;
    m_HasLightmaps = true;
}

void ForwardObjectState::ApplyLightmapST(const BaseRenderer& renderer)
{
    const Vector4f st[2] = {renderer.GetLightmapST(kLightmapStatic), renderer.GetLightmapST(kLightmapDynamic)};
    if (m_HasLightmapST && memcmp(st, m_LightmapST, sizeof(st)) == 0)
        return;
    FlushBatch();
    ::ApplyLightmapST(renderer);
    m_LightmapST[0] = st[0];
    m_LightmapST[1] = st[1];
    m_HasLightmapST = true;
}

void ForwardObjectState::ApplyLightmapST(const RunNodeRecord& record)
{
    if (m_HasLightmapST && memcmp(record.lightmapST, m_LightmapST, sizeof(m_LightmapST)) == 0)
        return;
    FlushBatch();
    ::ApplyLightmapST(*record.renderer);
    m_LightmapST[0] = record.lightmapST[0];
    m_LightmapST[1] = record.lightmapST[1];
    m_HasLightmapST = true;
}

void ForwardObjectState::ApplySH(const SphericalHarmonicsL2& sh)
{
    if (m_HasSH && memcmp(sh.sh, m_SH.sh, sizeof(sh.sh)) == 0)
        return;
    FlushBatch();
    ApplyObjectSphericalHarmonics(sh);
    m_SH = sh;
    m_HasSH = true;
}

void ForwardObjectState::ApplyReflectionProbes(const ReflectionProbeBlendData& data)
{
    if (m_HasProbes && memcmp(&data, &m_Probes, sizeof(data)) == 0)
        return;
    FlushBatch();
    ApplyReflectionProbeBlendData(data);
    m_Probes = data;
    m_HasProbes = true;
}

ForwardDrawState ForwardDrawState::Nothing()
{
    ForwardDrawState state;
    state.key = DrawStateKey::Empty();
    state.lightMode = Glintor::kLightModeCount;
    state.pass = -1;
    state.lights = nullptr;
    state.receivesShadows = false;
    return state;
}

bool SameForwardLightsBlock(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    if (a.mainLight != b.mainLight || a.numPixelLights != b.numPixelLights || a.numVertexLights != b.numVertexLights ||
        std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 0.000001f ||
        std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) > 0.000001f)
        return false;
    const size_t lights = static_cast<size_t>(a.numPixelLights + a.numVertexLights);
    return memcmp(a.GetLights(), b.GetLights(), lights * sizeof(int32_t)) == 0;
}

bool SameForwardDrawState(const ForwardDrawState& a, const ForwardDrawState& b)
{
    if (DrawStateKey::Differs(a.key, b.key) || a.lights == nullptr || b.lights == nullptr)
        return false;
    return a.lightMode == b.lightMode && a.pass == b.pass && a.receivesShadows == b.receivesShadows &&
           (a.lights == b.lights || SameForwardLightsBlock(*a.lights, *b.lights));
}

DrawStateKey FillDrawStateKey(const RenderQueueEntry& entry, float lodFade, uint32_t propertiesHash)
{
    DrawStateKey key;
    key.material = entry.material;
    key.shader = entry.shader;
    key.propertyBlockHash = propertiesHash;
    key.subshaderIndex = entry.subshaderIndex & kSubshaderFromShader;
    key.mirrored = (entry.subshaderIndex & kSubshaderMirroredBit) != 0 ? 1 : 0;
    key.lodFade = lodFade;
    key.lightmapWord = entry.lightmapIndices;
    return key;
}

float GetForwardAddLightFade(int light, int pixelLightCount, float lastPixelLightFade)
{
    return light == pixelLightCount - 1 ? lastPixelLightFade : 1.0f;
}

void RenderForward(RenderLoop& loop, dynamic_array<RenderQueueEntry>& queue, bool opaque,
                   const ForwardFrameLights& frameLights, bool clear, bool leftovers)
{
    if (!IsGfxDevicePresent())
        return;
    // The camera's kept lists where there are; the passes are done with them before this returns.
    ForwardPassList local;
    CameraSceneCullOutput* output = frameLights.cullResults != nullptr ? frameLights.cullResults->sceneOutput : nullptr;
    ForwardPassList& list = output != nullptr ? output->forwardPasses : local;
    ForwardFrameLights frame = frameLights;
    BuildForwardPasses(queue, opaque, frame, list);
    const ForwardRunPasses runs(list, !leftovers);
    GfxDevice& device = GetGfxDevice();
    if (frame.shadowCull != nullptr)
        PushShadowFadeCenter(*frame.shadowCull);
    BeginObjectPass(loop, opaque, clear);
    // The view's records, filled by the first loop of the view that reads
    // them and again after what ran outside the loops since.
    if (output != nullptr && frame.nodes == output->scene.nodes.data())
    {
        frame.runRecords = GetViewRunRecords(*frame.cullResults);
        frame.runMeshes = GetViewRunMeshes(*frame.cullResults);
    }

    RenderableWalk walk = MakePassRenderableWalk(opaque, frame);
    SphericalHarmonicsL2 noAmbient;
    noAmbient.SetZero();
    ForwardObjectState state;
    ForwardDrawState drawn = ForwardDrawState::Nothing();
    RunNodeRecord recordScratch;
    // The probe blend of the last renderer drawn: an object's passes in a
    // row share it. Without probe cubes to blend, a renderer that blends
    // probes takes the default blend at full weight and any other the
    // default blend as it is, so one look-up of each serves the whole loop.
    const BaseRenderer* probesOf = nullptr;
    bool hasProbes = false;
    ReflectionProbeBlendData ownProbes;
    const ReflectionProbeBlendData* probes = &ownProbes;
    const bool probesMayDiffer = RendererReflectionBlendsMayDiffer();
    bool sharedProbesKnown[2] = {false, false};
    bool sharedHasProbes[2] = {false, false};
    ReflectionProbeBlendData sharedProbes[2];
    // The additive passes of one renderer, and of the next, mostly share
    // their light textures.
    ForwardLightTextureMemo lightTexture;
    // Point and spot lights' additive draws are scissored to the lights'
    // rectangles; the scissor the pass began with comes back after each.
    // A run of scissored draws keeps the scissor on, each with its own
    // rectangle; it is restored before the next draw that is not scissored.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    bool scissorChanged = false;
    const auto restoreScissor = [&]() {
        if (scissorChanged)
            SetScissorEnabled(scissorWasOn, savedScissor);
        scissorChanged = false;
    };
    const size_t passCount = list.passes.size();
    for (size_t p = 0; p < passCount; ++p)
    {
        const ForwardPassEntry& pass = list.passes[p];
        const RenderQueueEntry& entry = queue[pass.queueIndex];
        // A renderer's additive passes come long after its base pass, when
        // the driver's work in between has pushed its lines out: the records
        // ahead and the next renderer are asked of the memory now.
        FetchAhead(runs, queue, frame, p, passCount, false);
        if (frame.runRecords != nullptr && p + 1 < passCount)
            if (const BaseRenderer* next = frame.runRecords[queue[list.passes[p + 1].queueIndex].nodeIndex].renderer)
            {
                next->FetchDrawFieldsHead();
                next->FetchTransformFields();
            }
        if (walk.WouldDrawUpTo(entry.queue))
            restoreScissor();
        if (walk.CatchUp(entry.queue))
        {
            state.Forget();
            drawn = ForwardDrawState::Nothing();
        }
        BaseRenderer* renderer = RendererOf(frame, entry);
        if (renderer == nullptr)
            continue;
        const size_t run = BatchableRunLength(runs, queue, frame, p);
        const ForwardLightsBlock& block = BlockOf(list, pass.queueIndex);
        const int mode = LightModeOf(pass.key);
        state.ApplyLODFade(frame.nodes[entry.nodeIndex].lodFade);
        state.ApplyLightmaps(entry.lightmapIndices);
        if (frame.runRecords != nullptr)
            state.ApplyLightmapST(frame.runRecords[entry.nodeIndex]);
        else
            state.ApplyLightmapST(*renderer);
        if (renderer != probesOf)
        {
            probesOf = renderer;
            const AABB& bounds = frame.nodes[entry.nodeIndex].worldBounds;
            if (probesMayDiffer)
            {
                hasProbes = GetRendererReflectionProbes(*renderer, bounds, ownProbes);
                probes = &ownProbes;
            }
            else
            {
                const int blends = renderer->GetReflectionProbeUsage() > 0 ? 1 : 0;
                if (!sharedProbesKnown[blends])
                {
                    sharedHasProbes[blends] = GetRendererReflectionProbes(*renderer, bounds, sharedProbes[blends]);
                    sharedProbesKnown[blends] = true;
                }
                hasProbes = sharedHasProbes[blends];
                probes = &sharedProbes[blends];
            }
        }
        if (hasProbes)
            state.ApplyReflectionProbes(*probes);
        device.SetWorldMatrixAndWinding(renderer->GetWorldMatrix(), renderer->GetTransformType());
        if (mode == Glintor::kLightModeForwardAdd)
        {
            // One draw per further pixel light, additively; the lights it
            // sets up are no base pass's.
            drawn = ForwardDrawState::Nothing();
            state.ApplySH(noAmbient);
            const int32_t* lights = block.GetLights();
            for (int j = 0; j < block.numPixelLights; ++j)
            {
                const ActiveLight& light = frame.lights->lights[lights[j]];
                ApplyLightShadows(frame, &light, &frame.nodes[entry.nodeIndex]);
                SetupForwardAddLight(light, GetForwardAddLightFade(j, block.numPixelLights, block.lastPixelLightFade),
                                     lightTexture);
                if (light.type != kLightTypeDirectional)
                {
                    SetLightScissorRect(light.screenRect, loop.GetTargetRect(), false);
                    scissorChanged = true;
                }
                else
                    restoreScissor();
                DrawEntryPass(entry, *renderer, PassIndex(pass.key));
            }
            continue;
        }
        restoreScissor();
        const VisibleRenderNode& node = frame.nodes[entry.nodeIndex];
        const RunNodeRecord* record = RecordOf(frame, entry, recordScratch);
        ForwardDrawState drawState;
        drawState.key = FillDrawStateKey(entry, node.lodFade, record->propertiesHash);
        drawState.lightMode = mode;
        drawState.pass = PassIndex(pass.key);
        drawState.lights = &block;
        // Only a base pass samples shadows.
        drawState.receivesShadows = mode == Glintor::kLightModeForwardBase && ReceivesShadowsAt(frame, *record, node);
        // The lights and shadows the last pass set up serve an equal state.
        const bool lightsChanged = !SameForwardDrawState(drawState, drawn);
        drawn = drawState;
        if (mode == Glintor::kLightModeForwardBase)
        {
            if (lightsChanged)
            {
                SetupForwardBaseLights(block, *frame.lights);
                ApplyLightShadows(frame, block.mainLight >= 0 ? &frame.lights->lights[block.mainLight] : nullptr,
                                  &node);
            }
            state.ApplySH(block.sh);
        }
        else if (IsVertexLitLightMode(mode))
        {
            // A shader without forward passes: its vertex-lit ones, lit by the block's vertex lights.
            if (lightsChanged)
                SetupVertexLitLights(block, *frame.lights);
            state.ApplySH(noAmbient);
        }
        else
        {
            if (lightsChanged)
                device.DisableLights(0);
            state.ApplySH(noAmbient);
        }
        if (run > 1)
        {
            DrawEntryRun(runs, queue, frame, p, run);
            // A batch draws through its renderer's own code, which may set values of its own.
            state.Forget();
            drawn = ForwardDrawState::Nothing();
            p += run - 1;
            continue;
        }
        DrawEntryPass(entry, *renderer, PassIndex(pass.key));
    }
    restoreScissor();
    EndObjectPass(loop, walk, opaque);
}

void BeginObjectPass(RenderLoop& loop, bool opaque, bool clear)
{
    GetGfxDevice().SetViewMatrix(loop.GetWorldToCamera());
    if (clear)
        loop.GetCamera().Clear(false);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->PushAmbientToDevice();
    ExecuteCameraCommandBuffers(loop.GetCamera(), opaque ? kCommandPointBeforeForwardOpaque : kCommandPointBeforeForwardAlpha);
}

void EndObjectPass(RenderLoop& loop, RenderableWalk& walk, bool opaque)
{
    walk.Finish();
    GetGfxDevice().SetViewMatrix(loop.GetWorldToCamera());
    ExecuteCameraCommandBuffers(loop.GetCamera(), opaque ? kCommandPointAfterForwardOpaque : kCommandPointAfterForwardAlpha);
}

RenderableWalk::RenderableWalk(const RenderableMap& renderables, int lowQueue, int highQueue,
                               CameraCullingResults* cullResults)
    : m_Next(renderables.lower_bound(lowQueue)), m_End(renderables.end()), m_HighQueue(highQueue),
      m_CullResults(cullResults)
{
}

bool RenderableWalk::CatchUp(int queue)
{
    return DrawUpTo(queue < m_HighQueue ? queue : m_HighQueue - 1);
}

bool RenderableWalk::WouldDrawUpTo(int queue) const
{
    const int limit = queue < m_HighQueue ? queue : m_HighQueue - 1;
    return m_CullResults != nullptr && m_Next != m_End && m_Next->first <= limit;
}

void RenderableWalk::Finish()
{
    DrawUpTo(m_HighQueue - 1);
}

bool RenderableWalk::DrawUpTo(int queue)
{
    bool drew = false;
    for (; m_Next != m_End && m_Next->first <= queue; ++m_Next)
    {
        if (m_CullResults != nullptr)
        {
            m_Next->second->RenderRenderable(*m_CullResults, &Glintor::GetGlobalShaderState().m_Sheet);
            drew = true;
        }
    }
    return drew;
}

namespace
{
// Whether the light needs a map of this render that the cache lacks.
bool NeedsShadowMap(const ActiveLight& light, ShadowMapCache& cache)
{
    return NeedsShadowCasters(light) && ShadowMapCache::Find(cache, light.light) == nullptr;
}

// The light's map into the cache; with `collect` a sun's cascaded map is
// collected into a screen-space texture over the bound camera depth.
void RenderLightShadowMap(Camera& camera, const ActiveLight& light, const ShadowCullData& cull, ShadowMapCache& cache,
                          bool collect)
{
    Matrix4x4f matrices[4];
    ShadowCascadeValues cascades;
    Object* map = RenderShadowMap(cull, light, matrices, collect, &cascades);
    if (collect && map != nullptr)
    {
        // The collector reads the camera's matrices and depth.
        camera.SetupRender(GetShaderServices().GetGlobalProperties(), 0);
        SetCascadeShaderParams(matrices, cascades);
        map = CollectScreenSpaceShadows(camera, map, matrices[0], light, cull);
        cascades.screenSpace = map != nullptr;
    }
    ShadowMapCache::Insert(cache, cascades, light.light, map, matrices);
}
}

void RenderLightShadowMaps(RenderLoop& loop, const ActiveLights& lights, const ShadowCullData& cull,
                           ShadowMapCache& cache, bool collectMainLight, bool leaveSuns)
{
    bool rendered = false;
    Camera& camera = loop.GetCamera();
    for (size_t i = 0; i < lights.lights.size(); ++i)
    {
        const ActiveLight& light = lights.lights[i];
        if (!NeedsShadowMap(light, cache) || (leaveSuns && light.type == kLightTypeDirectional))
            continue;
        // Only the main light's base pass samples a collected map; further
        // suns draw in additive passes that read their own map.
        const bool collect = collectMainLight && i == 0 && lights.hasMainLight && light.type == kLightTypeDirectional &&
                             camera.GetDepthTexture() != nullptr;
        RenderLightShadowMap(camera, light, cull, cache, collect);
        rendered = true;
    }
    // Back to the camera's target, viewport and matrices.
    if (rendered)
        camera.SetupRender(GetShaderServices().GetGlobalProperties(), kRenderFlagSetRenderTarget);
}

void RenderSunShadowMaps(RenderLoop& loop, const ActiveLights& lights, const ShadowCullData& cull, ShadowMapCache& cache,
                         bool collect)
{
    bool rendered = false;
    Camera& camera = loop.GetCamera();
    collect = collect && DeviceHasShadowCollectorPass();
    for (const ActiveLight& light : lights.lights)
    {
        if (light.type != kLightTypeDirectional || !NeedsShadowMap(light, cache))
            continue;
        RenderLightShadowMap(camera, light, cull, cache, collect);
        rendered = true;
    }
    // The camera's matrices and viewport again; the loop sets its own targets.
    if (rendered)
        camera.SetupRender(GetShaderServices().GetGlobalProperties(), 0);
}

bool ForwardCollectsScreenSpaceShadows(CameraCullingResults& results)
{
    // Only the forward loop collects: the vertex-lit loop draws no shadows.
    return results.renderingPath == kRenderPathForward && results.shaderReplace.shaderInstanceID == 0 &&
           results.sceneOutput != nullptr &&
           results.sceneOutput->lights.anyDirectionalShadows && ShadowsEnabledForLight(kLightTypeDirectional) &&
           DeviceHasShadowCollectorPass();
}

void ApplyLightShadows(const ForwardFrameLights& frame, const ActiveLight* light, const VisibleRenderNode* node)
{
    const CachedShadowMap* cached =
        frame.shadows != nullptr && light != nullptr ? ShadowMapCache::Find(*frame.shadows, light->light) : nullptr;
    if (cached == nullptr || cached->shadowMap == nullptr || frame.shadowCull == nullptr)
    {
        SetNoShadowsKeywords(Glintor::GetGlobalShaderState().m_Keywords);
        return;
    }
    if (node != nullptr)
    {
        bool refuses = false;
        if (frame.runRecords != nullptr)
        {
            const RunNodeRecord& record = frame.runRecords[node - frame.nodes];
            refuses = record.renderer != nullptr && (record.flags & kRunNodeReceivesShadows) == 0;
        }
        else if (BaseRenderer* renderer = node->renderer != nullptr ? node->renderer->GetSceneRenderer() : nullptr)
            refuses = !renderer->GetReceiveShadows();
        if (refuses || !IsInsideShadowRegion(*frame.shadowCull, node->worldBounds))
        {
            SetNoShadowsKeywords(Glintor::GetGlobalShaderState().m_Keywords);
            return;
        }
    }
    if (cached->screenSpace)
        SetupScreenSpaceShadowReceiving(*light, cached->shadowMap);
    else
        SetupShadowReceiving(*light, cached->shadowMap, cached->worldToShadow[0], *frame.shadowCull);
}

void RenderSceneLoop(RenderLoop& loop, int renderingPath, CameraCullingResults& results)
{
    CameraSceneCullOutput& output = *results.sceneOutput;
    RenderQueueView view;
    view.worldToCamera = loop.GetWorldToCamera();
    view.cameraPosition = loop.GetCameraPosition();
    view.sortByViewDepth = loop.SortsByViewDepth();
    const char* tag = results.shaderReplace.tag.c_str();
    view.replacementTagID = tag[0] != '\0' ? GetShaderTagID(tag) : -1;
    view.replacement = ObjectCast<Shader>(Object::IDToPointer(results.shaderReplace.shaderInstanceID));
    RenderQueues& queues = output.queues;
    queues.opaque.clear();
    queues.transparent.clear();
    const int nodeCount = static_cast<int>(output.scene.nodes.size());
    // A replacement that does not resolve draws no object rather than the materials' own shaders.
    const uint32_t queuesBuiltAtOutsideRuns = GetRenderLoopOutsideRunCount();
    if (results.shaderReplace.shaderInstanceID == 0 || view.replacement != nullptr)
    {
        // The view's records are filled in the build's walk when they are due:
        // both read the same renderers, and nothing runs between the two.
        const bool fillRecords = !ViewRunRecordsCurrent(output, queuesBuiltAtOutsideRuns);
        if (fillRecords)
            BeginViewRunRecords(output);
        const RenderQueueNodeVisitor records{&FillViewRunRecordAt, &output};
        BuildRenderQueues(view, output.scene.nodes.data(), nodeCount, queues, false, fillRecords ? &records : nullptr);
        if (fillRecords)
            FinishViewRunRecords(output, queuesBuiltAtOutsideRuns);
    }
    // Command buffers and after-opaque filters run scripts' and callers' code
    // between the opaque and transparent passes: a material or shader the
    // transparent entries point at may have been swapped or destroyed. When
    // any ran since the build, the transparent queue is built again from the
    // renderers as they are now, as the view's records are refilled.
    auto refreshTransparentQueue = [&]() {
        if (GetRenderLoopOutsideRunCount() == queuesBuiltAtOutsideRuns)
            return;
        queues.transparent.clear();
        view.replacement = ObjectCast<Shader>(Object::IDToPointer(results.shaderReplace.shaderInstanceID));
        if (results.shaderReplace.shaderInstanceID == 0 || view.replacement != nullptr)
            BuildRenderQueues(view, output.scene.nodes.data(), nodeCount, queues, true);
    };

    ForwardFrameLights frame;
    frame.nodes = output.scene.nodes.data();
    frame.lights = &output.lights;
    const bool hasLists = static_cast<int>(output.objectLights.objectLightOffsets.size()) == nodeCount + 1;
    frame.objectLights = hasLists && !output.lights.lights.empty() ? &output.objectLights : nullptr;
    const QualitySettings* quality = GetQualitySettingsPtr();
    frame.pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : kDefaultPixelLightCount;
    const RenderSettings* settings = GetRenderSettingsPtr();
    frame.ambient = settings != nullptr ? &settings->GetEffectiveAmbientProbe() : nullptr;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    frame.hasLightProbes = lightmaps != nullptr && lightmaps->HasLightProbes();
    frame.cullResults = &results;
    frame.runRecords = GetViewRunRecords(results);
    frame.runMeshes = GetViewRunMeshes(results);

    if (renderingPath == kRenderPathVertexLit)
    {
        // No shadows and no pixel lights: both queues with the vertex-lit passes.
        RenderVertexLit(loop, queues.opaque, true, frame, true);
        RenderCameraSkybox(loop.GetCamera());
        RenderImageFilters(loop, loop.GetCamera().GetTargetTexture(), true);
        refreshTransparentQueue();
        RenderVertexLit(loop, queues.transparent, false, frame, false);
        ReleaseShadowedLights(output.lights, output.shadowedLights);
        return;
    }
    ShadowMapCache* shadows = &output.shadowMaps;
    ShadowCullData shadowCull;
    SetupShadowCullData(loop.GetCamera(), shadowCull);
    SetupShadowCullLevelsAndTrees(output, shadowCull);
    std::vector<AABB> receivers;
    SetupShadowCullOcclusion(output.scene, shadowCull, receivers);
    shadowCull.visibleScene = &output.scene;
    shadowCull.visibleMeshes = frame.runMeshes;
    // The screen-space loops draw their suns' maps once their depth is made.
    const bool screenSpacePath = renderingPath == kRenderPathPrePass || renderingPath == kRenderPathDeferred;
    RenderLightShadowMaps(loop, output.lights, shadowCull, *shadows,
                          renderingPath == kRenderPathForward && ForwardCollectsScreenSpaceShadows(results),
                          screenSpacePath);
    frame.shadows = shadows;
    frame.shadowCull = &shadowCull;
    LightPrePassOutput screenSpace;
    if (screenSpacePath)
    {
        // What has no subshader for the path comes back for the forward loop.
        dynamic_array<RenderQueueEntry> forwardQueue;
        const bool linear = GetActiveColorSpace() == kLinearColorSpace;
        if (renderingPath == kRenderPathPrePass)
            RenderLightPrePass(loop, queues.opaque, forwardQueue, frame, linear, screenSpace);
        else
            RenderDeferredShading(loop, queues.opaque, forwardQueue, frame, linear, screenSpace);
        // The forward pass and its command-buffer points run only for what came back.
        if (forwardQueue.empty())
            frame.opaqueRenderablesPending = true;
        else
        {
            RenderForward(loop, forwardQueue, true, frame, false, true);
            RenderForwardObjectsIntoDepthNormals(loop, screenSpace, forwardQueue, frame, true);
        }
    }
    else
        RenderForward(loop, queues.opaque, true, frame, true);
    RenderCameraSkybox(loop.GetCamera());
    RenderImageFilters(loop, loop.GetCamera().GetTargetTexture(), true);
    refreshTransparentQueue();
    RenderForward(loop, queues.transparent, false, frame, false);
    // The transparent objects the forward loop drew join a screen-space
    // loop's depth-normals texture too (its depth pass skips them).
    if (screenSpacePath)
        RenderForwardObjectsIntoDepthNormals(loop, screenSpace, queues.transparent, frame, false);
    // The camera is done with its shadow maps: back to the pool.
    ShadowMapCache::Clear(*shadows);
    SetNoShadowsKeywords(Glintor::GetGlobalShaderState().m_Keywords);
    // Caster jobs of lights no map was drawn for finish before another
    // camera's cull can change what they read.
    ReleaseShadowedLights(output.lights, output.shadowedLights);
}
