/*
 * Turns a render queue into a sorted list of vertex-lit passes and draws it. BuildVertexLitPasses
 * resolves a subshader for each entry, appends the entry's light record and one pass per enabled
 * shader pass, then sorts. RenderVertexLit walks that list, sets up lightmap, matrix and lights
 * per object, and draws either a single pass or a whole run of batchable ones. Passes refer to
 * their object by queue index, and light records are found through an offset table parallel to the
 * queue, so the queue must keep its order and size from the build until drawing ends.
 */
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"

#include <algorithm>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardBaseLights.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/Culling/ObjectLightCulling.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Rendering-path slots of a runtime shader's subshader table.
const int kVertexLitSlot = 0;
const int kVertexLitLightmappedSlot = 1;
// Fixed-function lights of the devices here.
const int kVertexLitDeviceLights = 8;
// Reserved per queue entry: a light record and a few references.
const int kLightBytesPerEntry = 144;

int VertexLitPass(uint32_t key)
{
    // The low eight bits are the pass index and the flags sit above them: key 0x20003 is pass 3 of
    // an object with several drawn passes.
    return static_cast<int>(key & 0xFFu);
}

int VertexLitMaterialID(const RenderQueueEntry& entry)
{
    return entry.materialInstanceID;
}

// The tail both orders share; -1, 0 or 1.
int CompareVertexLitDrawKeys(const RenderQueueEntry& a, const RenderQueueEntry& b, uint32_t keyA, uint32_t keyB)
{
    // First passes sort ahead of later ones, so when everything compared earlier is equal, the
    // objects' first passes are drawn before any of their further passes.
    if ((keyA & kVertexLitPassFirst) != (keyB & kVertexLitPassFirst))
        return (keyA & kVertexLitPassFirst) != 0 ? -1 : 1;
    // Both lightmap indices share one word, and just the low half, the static one, takes part in
    // the order.
    const uint32_t lightmapA = a.lightmapIndices & 0xFFFFu, lightmapB = b.lightmapIndices & 0xFFFFu;
    if (lightmapA != lightmapB)
        return lightmapA < lightmapB ? -1 : 1;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex ? -1 : 1;
    if (VertexLitMaterialID(a) != VertexLitMaterialID(b))
        return VertexLitMaterialID(a) < VertexLitMaterialID(b) ? -1 : 1;
    if (VertexLitPass(keyA) != VertexLitPass(keyB))
        return VertexLitPass(keyA) < VertexLitPass(keyB) ? -1 : 1;
    // Zero means the two passes agree in all of these keys; the callers hand on the queue indices
    // beside this result.
    return 0;
}

// Valid for entries whose offset is not -1. The reference points into the list's byte array, so it
// must not be held while records are still being appended.
const ForwardLightsBlock& LightsOf(const VertexLitPassList& list, uint32_t queueIndex)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(list.lights.data() + list.lightOffsets[queueIndex]);
}

// The lightmaps the lightmap settings hold; 0 without them.
int CurrentLightmapCount()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapCount() : 0;
}

// The vertex-lit pass list as the run test reads it: every pass sets up the
// object's own vertex lights, and no pass sets reflection probes.
class VertexLitRunPasses : public RunPassSource
{
public:
    // Keeps references to the list and the queue, so both must outlive this object and stay
    // unchanged while it is in use.
    VertexLitRunPasses(const VertexLitPassList& list, const dynamic_array<RenderQueueEntry>& queue)
        : RunPassSource(false, true), m_List(list), m_Queue(queue)
    {
    }
    size_t Count() const override { return m_List.passes.size(); }
    RunPass At(size_t index) const override
    {
        const VertexLitPassEntry& pass = m_List.passes[index];
        const RenderQueueEntry& entry = m_Queue[pass.queueIndex];
        const int passIndex = VertexLitPass(pass.key);
        // The build wrote the resolved index back into the entry, so masking off the mirrored bit
        // is enough here. Entries without a shader or a usable subshader have no passes and never
        // get this far.
        const Glintor::SubShader& sub = entry.shader->GetSubShader(entry.subshaderIndex & kSubshaderFromShader);
        // The light pointer is null when the frame had no lights at the time of the build, since
        // the offset then stayed -1.
        return RunPass{pass.queueIndex, passIndex, sub.m_Passes[passIndex]->m_State.m_LightMode,
                       m_List.lightOffsets[pass.queueIndex] >= 0 ? &LightsOf(m_List, pass.queueIndex) : nullptr,
                       (pass.key & kVertexLitPassMultiple) != 0};
    }
    uint32_t QueueIndexAt(size_t index) const override { return m_List.passes[index].queueIndex; }

private:
    const VertexLitPassList& m_List;
    const dynamic_array<RenderQueueEntry>& m_Queue;
};
}

bool IsVertexLitPassEnabled(unsigned optionMask, int requiredOptions, int lightMode, bool lightmapped)
{
    return IsForwardPassEnabled(optionMask, requiredOptions, lightMode, lightmapped, true, false);
}

bool VertexLitOpaquePassLess(const RenderQueueEntry* queue, const VertexLitPassEntry& a, const VertexLitPassEntry& b)
{
    const RenderQueueEntry& ea = queue[a.queueIndex];
    const RenderQueueEntry& eb = queue[b.queueIndex];
    // The shared tail is worked out first and handed in as a finished result; the transparent
    // comparator does the same with its own ordering function, so a change to the tail affects
    // both.
    return OpaquePassOrder(ea, eb, CompareVertexLitDrawKeys(ea, eb, a.key, b.key), a.queueIndex, b.queueIndex);
}

bool VertexLitTransparentPassLess(const RenderQueueEntry* queue, const VertexLitPassEntry& a,
                                  const VertexLitPassEntry& b)
{
    const RenderQueueEntry& ea = queue[a.queueIndex];
    const RenderQueueEntry& eb = queue[b.queueIndex];
    return TransparentPassOrder(ea, eb, CompareVertexLitDrawKeys(ea, eb, a.key, b.key), a.queueIndex, b.queueIndex);
}

// Rewrites the subshader index of the entries it accepts, which is why the queue is not const. The
// output list may hold an earlier build, so its arrays are emptied before anything is added.
void BuildVertexLitPasses(dynamic_array<RenderQueueEntry>& queue, bool opaque, const ForwardFrameLights& frame,
                          int lightmapCount, VertexLitPassList& out)
{
    out.lightOffsets.clear();
    out.lights.clear();
    out.passes.clear();
    out.lightOffsets.reserve(queue.size());
    out.passes.reserve(queue.size());
    out.lights.reserve(queue.size() * kLightBytesPerEntry);
    const ObjectLightLists* lists = frame.objectLights;
    const unsigned optionMask = GetQualityPassOptionMask();
    for (size_t k = 0; k < queue.size(); ++k)
    {
        RenderQueueEntry& entry = queue[k];
        // Pushed before any of the early exits so that the table keeps one slot per queue entry; a
        // skipped entry keeps -1 and gets no pass.
        out.lightOffsets.push_back(-1);
        const Glintor::RuntimeShader* shader = entry.shader;
        if (shader == nullptr || shader->GetSubShaderCount() == 0)
            continue;
        // Unlike the forward loop, an index past the table (0xFFFE and 0xFFFF too) has no lightmap.
        const bool lightmapped = static_cast<int>(entry.lightmapIndices & 0xFFFFu) < lightmapCount;
        // The same constant is the mask for the index bits and, with all of them set, the mark for
        // "ask the shader". In that case the table slot depends on whether the object is
        // lightmapped.
        int subShader = entry.subshaderIndex & kSubshaderFromShader;
        if (subShader == kSubshaderFromShader)
            subShader = shader->m_PathSubShader[lightmapped ? kVertexLitLightmappedSlot : kVertexLitSlot];
        // Covers a path slot that holds a negative index as well as an entry that names a
        // subshader past the end.
        if (subShader < 0 || subShader >= shader->GetSubShaderCount())
            continue;
        // Stores the choice for the drawing code, which reads the index from the entry again, and
        // keeps the mirrored bit as it was.
        entry.subshaderIndex = static_cast<uint16_t>((entry.subshaderIndex & kSubshaderMirroredBit) | subShader);
        const Glintor::SubShader& sub = shader->GetSubShader(subShader);

        const VisibleRenderNode& node = frame.nodes[entry.nodeIndex];
        const ObjectLight* objectLights = nullptr;
        ForwardLightsObject object;
        const int lightCount = GetNodeLightsObject(lists, node, entry.nodeIndex, objectLights, object);
        object.flags = kForwardLightsVertexLit | (lightmapped ? kForwardLightsLightmapped : 0);
        object.pixelLightCount = 0;
        object.deviceLightLimit = kVertexLitDeviceLights;
        object.ambient = nullptr;
        // An offset is stored rather than a pointer because the byte array can move when a later
        // entry's record makes it grow.
        if (frame.lights != nullptr)
            out.lightOffsets[k] = static_cast<int>(
                ComputeForwardLightsForObject(out.lights, objectLights, lightCount, *frame.lights, object));

        // Counting stops at two, as the keys just need to tell one drawn pass from several. With
        // passes 0, 2 and 3 enabled, the keys become 0x30000, 0x20002 and 0x20003.
        int accepted = 0;
        for (int p = 0; p < sub.m_PassCount && accepted < 2; ++p)
            accepted += IsVertexLitPassEnabled(optionMask, sub.m_Passes[p]->GetRequiredOptions(),
                                               sub.m_Passes[p]->m_State.m_LightMode, lightmapped);
        bool first = true;
        for (int p = 0; p < sub.m_PassCount; ++p)
        {
            if (!IsVertexLitPassEnabled(optionMask, sub.m_Passes[p]->GetRequiredOptions(),
                                        sub.m_Passes[p]->m_State.m_LightMode, lightmapped))
                continue;
            uint32_t key = static_cast<uint32_t>(p);
            // The flag goes to the first enabled pass, which need not be pass 0: if pass 0 is
            // filtered out, pass 1 can carry it.
            if (first)
                key |= kVertexLitPassFirst;
            if (accepted >= 2)
                key |= kVertexLitPassMultiple;
            first = false;
            out.passes.push_back(VertexLitPassEntry{static_cast<uint32_t>(k), key});
        }
    }
    const RenderQueueEntry* entries = queue.data();
    if (SortPassEntries(entries, out.passes.data(), out.passes.size(),
                        opaque ? kVertexLitOpaquePassOrder : kVertexLitTransparentPassOrder, out.sort))
        return;
    // Too many distinct values for one key: the comparators, in the same order.
    if (opaque)
        std::sort(out.passes.begin(), out.passes.end(), [entries](const VertexLitPassEntry& a, const VertexLitPassEntry& b) {
            return VertexLitOpaquePassLess(entries, a, b);
        });
    else
        std::sort(out.passes.begin(), out.passes.end(), [entries](const VertexLitPassEntry& a, const VertexLitPassEntry& b) {
            return VertexLitTransparentPassLess(entries, a, b);
        });
}

void RenderVertexLit(RenderLoop& loop, dynamic_array<RenderQueueEntry>& queue, bool opaque,
                     const ForwardFrameLights& frame, bool clear)
{
    if (!IsGfxDevicePresent())
        return;
    // The camera's kept lists where there are; the passes are done with them before this returns.
    VertexLitPassList local;
    CameraSceneCullOutput* output = frame.cullResults != nullptr ? frame.cullResults->sceneOutput : nullptr;
    VertexLitPassList& list = output != nullptr ? output->vertexLitPasses : local;
    BuildVertexLitPasses(queue, opaque, frame, CurrentLightmapCount(), list);
    GfxDevice& device = GetGfxDevice();
    // Runs even when the list came out empty, so a requested clear of the target still happens.
    BeginObjectPass(loop, opaque, clear);
    RefreshViewRunRecords(frame);

    const VertexLitRunPasses runs(list, queue);
    RenderableWalk walk = MakePassRenderableWalk(opaque, frame);
    // Remembers per-object settings from one pass to the next. It is told to forget them when the
    // walk's CatchUp returns true and after a batched run, so that the next object's settings are
    // applied afresh.
    ForwardObjectState state;
    for (size_t p = 0; p < list.passes.size(); ++p)
    {
        const VertexLitPassEntry& pass = list.passes[p];
        const RenderQueueEntry& entry = queue[pass.queueIndex];
        if (walk.CatchUp(entry.queue))
            state.Forget();
        SceneNodeClient* client = frame.nodes[entry.nodeIndex].renderer;
        BaseRenderer* renderer = client != nullptr ? client->GetSceneRenderer() : nullptr;
        // An entry whose node no longer leads to a renderer is passed over, one pass at a time.
        if (renderer == nullptr)
            continue;
        state.ApplyLODFade(frame.nodes[entry.nodeIndex].lodFade);
        state.ApplyLightmaps(entry.lightmapIndices);
        state.ApplyLightmapST(*renderer);
        device.SetWorldMatrixAndWinding(renderer->GetWorldMatrix(), renderer->GetTransformType());
        // Without a light record the object gets zero lights set explicitly, so it does not keep
        // those of the object drawn before it.
        if (list.lightOffsets[pass.queueIndex] >= 0 && frame.lights != nullptr)
            SetupVertexLitLights(LightsOf(list, pass.queueIndex), *frame.lights);
        else
            SetupVertexLights(nullptr, 0);
        const size_t run = BatchableRunLength(runs, queue, frame, p);
        if (run > 1)
        {
            DrawEntryRun(runs, queue, frame, p, run);
            state.Forget();
            // The loop's own increment supplies the last step: a run of 3 starting at pass 4 draws
            // 4, 5 and 6, sets p to 6, and the loop goes on at 7.
            p += run - 1;
            continue;
        }
        DrawEntryPass(entry, *renderer, VertexLitPass(pass.key));
    }
    EndObjectPass(loop, walk, opaque);
}
