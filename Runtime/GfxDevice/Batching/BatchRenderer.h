#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class BaseRenderer;
class Object;
struct BatchVertexSource;

// Static and dynamic batching of runs of render nodes that share one pass.

enum
{
    kDynamicBatchingMaxVertices = 300,       // of one mesh
    kDynamicBatchingMaxAttributes = 900,     // vertices x channels used, of one mesh
    kDynamicBatchingMaxFirstIndices = 31999, // of the first mesh of a batch
    kDynamicBatchingMaxIndices = 32000,      // of a batch
    kDynamicBatchingMaxBatchVertices = 65536, // a batch stays below this
    kStaticBatchingMaxIndices = 49152        // of one static-batch draw
};

// What the batcher knows of a node's renderer.
struct NodeDrawInfo
{
    Object* mesh;              // null when the renderer has none
    int staticBatch;           // 0 for none
    Object* additionalStreams; // null for none
};
// A view keeps one per visible node beside its run records.
static_assert(sizeof(NodeDrawInfo) == 24, "a node's mesh is three words");
NodeDrawInfo GetNodeDrawInfo(Object& renderer);
// The same for a node's renderer: the object's (GetNodeDrawInfo), else for a
// renderer that is not an object its drawer's mesh, with neither static
// batch nor extra streams; all null without either.
NodeDrawInfo GetNodeDrawInfo(Object* renderer, BaseRenderer* drawer);
// How many nodes without a mesh of their own the batcher has asked their
// renderer for one, since the start.
uint64_t GetBatchRendererMeshLookupCount();

// The render loop's record of one thing to draw.
struct RenderNode
{
    Matrix4x4f worldMatrix;
    Object* renderer;
    int subMeshIndex;
    int transformType; // TransformType; bit 2 mirrored by an odd negative scale
    BaseRenderer* drawer = nullptr; // the renderer as drawn, set also for renderers that are not objects
    // The renderer's mesh as the loop's view records hold it, filled with
    // GetNodeDrawInfo after anything that may change it last ran; without
    // `hasDrawInfo` the batcher asks the renderer when it draws the node.
    NodeDrawInfo drawInfo = {nullptr, 0, nullptr};
    bool hasDrawInfo = false;
};
// Written once and read once per drawn node of a run.
static_assert(sizeof(RenderNode) == 120, "a run node is the matrix, the renderer and its mesh");

// min(index, submesh count - 1); 0 for a mesh without submeshes.
int ClampSubmeshIndex(Object& mesh, int index);

// The mesh has index data, at most 300 vertices, and vertices x channels
// (bits of the mask) of at most 900.
bool CanDynamicBatchMesh(Object& mesh, uint32_t channelMask, uint32_t vertexCount);

// Draws a run of nodes with one pass, batching what it can.
void DrawNodesBatched(const RenderNode* nodes, int nodeCount, bool dynamicBatching, const VertexInputBindings& bindings);

// One DrawBuffers with one range per node of a static batch.
void DrawStaticBatchRun(Object& firstMesh, const MeshDrawBuffers& buffers, const RenderNode* nodes, int nodeCount,
                        const VertexInputBindings& bindings);

// Copies indices adding (newBase - firstVertex); for strips with a non-zero
// base the previous last index and the first new one come first, joining the
// strips by degenerate triangles. Answers the indices written.
uint32_t CopyIndicesRebased(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                            uint32_t newBase, bool strip);

// The packed layout (stream 0) a batch writes: position, normal, colour,
// texture coordinates, tangent, for the channels of the mask the source has
// (position and normal and tangent as floats, the rest in their source
// format); with `addColor` a 4-byte colour the source lacks. Answers the stride.
uint32_t BuildBatchChannelLayout(const ChannelLayout& source, uint32_t channelMask, bool addColor, ChannelLayout& out);

// Writes `count` vertices of the source from `firstVertex` into
// `destination` in the batch layout: positions by the matrix, normals by its
// 3x3 part (its inverse transpose with flag bit 1), tangents by the 3x3 part
// with w kept, a white colour with flag bit 0, other channels copied.
// Answers the vertices written.
uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexSource& source,
                                uint32_t firstVertex, uint32_t count, const ChannelLayout& destinationLayout, int flags);

// The packed vertex kernel of the meshes module (TransformVerticesForBatch,
// same arguments), which TransformBatchVertices hands a run to when the
// layouts fit it: the position and its floats, the normal and tangent in
// the position's stream, the colour and texture coordinates one block in a
// stream of their own order. Null (the default) leaves every run to the
// plain loop, which gives the same vertices.
typedef void (*BatchVertexKernel)(uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount,
                                  const uint8_t* source, int normalOffset, int tangentOffset, size_t sourceStride,
                                  const uint8_t* copySource, size_t copyStride, size_t copyBytes, int flags);
EngineHookSlot<BatchVertexKernel>& GetBatchVertexKernelHook();
BatchVertexKernel GetBatchVertexKernel();
