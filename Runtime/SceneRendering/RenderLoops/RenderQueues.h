#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

struct VisibleRenderNode;
struct VertexInputBindings;
class BaseRenderer;
class Shader;
namespace Orvix { class Material; }
namespace Glintor { class RuntimeShader; }

enum
{
    kQueueSplit = 2500,        // entries up to this queue are opaque
    kOpaqueQueueEnd = 2501,    // the opaque pass draws [0, 2501)
    kTransparentQueueEnd = 5000,
    kSubshaderMirroredBit = 0x8000,
    kSubshaderFromShader = 0x7FFF // the material shader's own choice
};

// One visible renderer's material, with everything the sorts compare, so
// sorting never touches the renderers.
struct RenderQueueEntry
{
    Orvix::Material* material;           // the hidden internal material for an empty slot
    int16_t queue;
    uint16_t subsetIndex;
    uint16_t subshaderIndex;             // low 15 bits: subshader; bit 15: the node is mirrored
    int16_t materialIndex;
    uint32_t lightmapIndices;            // static low half, dynamic high half; 0xFFFF none
    int32_t staticBatchIndex;
    float sortDistance;
    float viewDepth;                     // distance in front of the camera
    int nodeIndex;                       // into the cull's visible nodes
    int shaderInstanceID;
    const Glintor::RuntimeShader* shader; // the replacement's when there is one
    Shader* replacement;                  // drawn with the material's properties; null: the material's own shader
    int materialInstanceID;               // the material's, 0 without one: the sorts read no material
    uint32_t sortingKey;
    uint16_t extraSortValue;
};
// The sorts move and compare these: the size stays what it was.
static_assert(sizeof(RenderQueueEntry) == 72, "a queue entry is 72 bytes");

struct RenderQueues
{
    dynamic_array<RenderQueueEntry> opaque;      // queue at most 2500
    dynamic_array<RenderQueueEntry> transparent; // queue above 2500
};

// What the queues need of the camera.
struct RenderQueueView
{
    Matrix4x4f worldToCamera;
    Vector3f cameraPosition;
    bool sortByViewDepth; // else minus the squared distance to the camera
    Shader* replacement = nullptr; // the render's replacement shader, if any
    int replacementTagID = -1;     // -1: every material takes its first subshader
};

// The renderer's material in slot i; the hidden internal material for an
// empty slot; null only when that is missing too.
Orvix::Material* GetDrawnMaterial(BaseRenderer& renderer, int i);

// Appends one entry per visible node and material: renderers that only
// cast shadows (m_CastShadows 3) get none; a material's custom queue, when
// set, decides its queue, else its shader's. With a replacement shader a
// material draws with the replacement subshader its tag picks (and is left
// out when none does), in that subshader's queue.
// `transparentOnly` leaves the opaque queue alone.
// A loop that reads the same renderers joins the build's walk through the
// visitor: it is called for every node in order, with the node's renderer
// (null for none), while the build has that renderer's lines at hand.
struct RenderQueueNodeVisitor
{
    void (*visit)(void* context, int node, BaseRenderer* renderer);
    void* context;
};
void BuildRenderQueues(const RenderQueueView& view, const VisibleRenderNode* nodes, int count, RenderQueues& out,
                       bool transparentOnly = false, const RenderQueueNodeVisitor* visitor = nullptr);

// The loops that walk a view's nodes in order reach each node's renderer
// through the scene's node, and its material references through the
// renderer: called for node n, this asks the memory for the scene node
// 4 steps ahead, the renderer's fields 3 and 2 steps ahead (the first lines,
// then what its class keeps, BaseRenderer::FetchDrawFields) and, for a loop
// that reads them, its material references one step ahead, or its
// transform and local bounds with its first lines: each once the one before
// it has arrived.
enum { kRenderNodeFetchStep = 4 };
enum RenderNodeFetch { kFetchNodeFields, kFetchNodeMaterials, kFetchNodeTransforms };
void FetchRenderNodesAhead(const VisibleRenderNode* nodes, int n, int count, RenderNodeFetch what);

// Sets up the pass of the entry's subshader: the material's own, or the
// replacement's with the material's properties. Null when it cannot draw.
const VertexInputBindings* SetEntryPass(const RenderQueueEntry& entry, int pass, int subShader);
