#pragma once
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"

#include <typeinfo>

class BaseRenderer;
class Object;
struct RunNodeRecord;
struct ForwardFrameLights;
namespace Glintor { class RuntimeShader; }
struct VertexInputBindings;

// Whether the build lets the loops merge runs of small meshes (on without
// build settings).
bool IsDynamicBatchingEnabled();

// Mesh renderers and Graphics.DrawMesh renderers that are not statically
// batched may be drawn in a run through their RenderMultiple.
bool CanRendererBatch(const BaseRenderer& renderer);

// The shader keeps its objects apart: always, or while they fade.
bool IsBatchingDisabled(const Glintor::RuntimeShader& shader, float lodFade);

// The camera's kept array for a batched run's nodes; `fallback` without one.
dynamic_array<RenderNode>& GetRunNodes(const ForwardFrameLights& frame, dynamic_array<RenderNode>& fallback);

// The hash of the renderer's own shader properties; 0 without any.
uint32_t RendererPropertiesHash(const BaseRenderer& renderer);

// Gathers consecutive draws of one set-up pass by renderers of one kind
// that can be batched and hands them to the first one's RenderMultiple;
// anything else draws at once. The caller flushes before it changes what
// the pending draws read (the pass, keywords, per-object values, bias).
class PassBatcher
{
public:
    // `nodes` holds the pending run; kept by the caller from frame to frame.
    explicit PassBatcher(dynamic_array<RenderNode>& nodes);
    ~PassBatcher() { Flush(); }
    PassBatcher(const PassBatcher&) = delete;
    PassBatcher& operator=(const PassBatcher&) = delete;

    // Draws (or keeps for the run) the subset with the pass set up last;
    // without `mayBatch`, or when the build does not batch, it draws at once.
    void Add(BaseRenderer& renderer, int subset, const VertexInputBindings& bindings, bool mayBatch = true);
    // The same with what the renderer's record holds read from the record,
    // and its mesh from `mesh` (its entry of GetViewRunMeshes; null: the
    // batcher asks the renderer).
    void Add(const RunNodeRecord& record, int subset, const VertexInputBindings& bindings, bool mayBatch = true,
             const NodeDrawInfo* mesh = nullptr);
    // The same with the renderer as an object, its class and whether it can
    // batch (CanRendererBatch) read before.
    void Add(BaseRenderer& renderer, Object* object, const std::type_info& type, bool canBatch, int subset,
             const VertexInputBindings& bindings, bool mayBatch, const NodeDrawInfo* mesh = nullptr);
    void Flush();

private:

    dynamic_array<RenderNode>& m_Nodes;
    const bool m_Enabled;
    BaseRenderer* m_Head = nullptr;
    const std::type_info* m_HeadType = nullptr;
    const VertexInputBindings* m_Bindings = nullptr;
};
