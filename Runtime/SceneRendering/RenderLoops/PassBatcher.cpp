/*
 * Turns a stream of single-subset draws into runs: each eligible draw becomes a node in an array
 * the caller owns, and a run goes out through RenderMultiple on its first renderer. The Add
 * overloads funnel into the longest one, which lets a draw join the pending run, start another or
 * go out at once. A different renderer class, other bindings or a draw that may not batch flushes
 * first, so runs and single draws are issued in the order they were added. The run's first
 * renderer, type and bindings are held by pointer and must stay alive until the flush.
 */
#include "Runtime/SceneRendering/RenderLoops/PassBatcher.h"

#include <typeinfo>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"

bool IsDynamicBatchingEnabled()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->enableDynamicBatching;
}

bool CanRendererBatch(const BaseRenderer& renderer)
{
    const RendererType type = renderer.GetRendererType();
    return (type == kRendererMesh || type == kRendererIntermediate) && renderer.CanBatch();
}

bool IsBatchingDisabled(const Glintor::RuntimeShader& shader, float lodFade)
{
    // With the value 2 the answer depends on the object: a fade of 0 still batches, a fade of 0.5
    // does not.
    return shader.m_DisableBatching == 1 || (shader.m_DisableBatching == 2 && lodFade != 0.0f);
}

dynamic_array<RenderNode>& GetRunNodes(const ForwardFrameLights& frame, dynamic_array<RenderNode>& fallback)
{
    return frame.cullResults != nullptr && frame.cullResults->sceneOutput != nullptr
               ? frame.cullResults->sceneOutput->runNodes
               : fallback;
}

uint32_t RendererPropertiesHash(const BaseRenderer& renderer)
{
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    return block != nullptr ? block->GetHash() : 0u;
}

PassBatcher::PassBatcher(dynamic_array<RenderNode>& nodes) : m_Nodes(nodes), m_Enabled(IsDynamicBatchingEnabled())
{
    // Drops nodes left by an earlier user of the array. Two batchers must not share one array at a
    // time, since constructing the second would empty the first one's run.
    m_Nodes.clear();
}

void PassBatcher::Add(BaseRenderer& renderer, int subset, const VertexInputBindings& bindings, bool mayBatch)
{
    const bool canBatch = CanRendererBatch(renderer);
    // The object pointer is only stored in the nodes of a run, so the cast is spared for renderers
    // that cannot join one.
    Add(renderer, canBatch ? dynamic_cast<Object*>(&renderer) : nullptr, typeid(renderer), canBatch, subset, bindings,
        mayBatch);
}

void PassBatcher::Add(const RunNodeRecord& record, int subset, const VertexInputBindings& bindings, bool mayBatch,
                      const NodeDrawInfo* mesh)
{
    const bool canBatch = (record.rendererType == kRendererMesh || record.rendererType == kRendererIntermediate) &&
                          (record.flags & kRunNodeCanBatch) != 0;
    Add(*record.renderer, record.object, *record.type, canBatch, subset, bindings, mayBatch, mesh);
}

void PassBatcher::Add(BaseRenderer& renderer, Object* object, const std::type_info& type, bool canBatch, int subset,
                      const VertexInputBindings& bindings, bool mayBatch, const NodeDrawInfo* mesh)
{
    const bool batch = m_Enabled && mayBatch && canBatch;
    // Bindings are compared by address, so equal contents in two objects still split the run. The
    // flush comes before an immediate draw too, or that draw would overtake the pending ones.
    if (m_Head != nullptr && (!batch || &bindings != m_Bindings || type != *m_HeadType))
        Flush();
    if (!batch)
    {
        GetGfxDevice().SetWorldMatrixAndWinding(renderer.GetWorldMatrix(), renderer.GetTransformType());
        renderer.Render(subset, bindings);
        return;
    }
    if (m_Head == nullptr)
    {
        m_Head = &renderer;
        m_HeadType = &type;
        m_Bindings = &bindings;
    }
    RenderNode& node = m_Nodes.push_back();
    node.worldMatrix = renderer.GetWorldMatrix();
    node.renderer = object;
    node.subMeshIndex = subset;
    node.transformType = renderer.GetTransformType();
    node.drawer = &renderer;
    node.hasDrawInfo = mesh != nullptr;
    node.drawInfo = mesh != nullptr ? *mesh : NodeDrawInfo{nullptr, 0, nullptr};
}

void PassBatcher::Flush()
{
    // Head and nodes are filled together in Add, so a null head means nothing is pending and
    // flushing again does nothing.
    if (m_Head == nullptr)
        return;
    // A run of one takes the plain path, which needs the world matrix set on the device first; a
    // longer run passes its matrices in the nodes.
    if (m_Nodes.size() == 1)
    {
        GetGfxDevice().SetWorldMatrixAndWinding(m_Nodes[0].worldMatrix, m_Nodes[0].transformType);
        m_Head->Render(m_Nodes[0].subMeshIndex, *m_Bindings);
    }
    else
        m_Head->RenderMultiple(m_Nodes.data(), static_cast<int>(m_Nodes.size()), true, *m_Bindings);
    m_Nodes.clear();
    m_Head = nullptr;
    m_HeadType = nullptr;
    m_Bindings = nullptr;
}
