/*
 * Draws a list of render nodes, joining neighbours into shared draws where it can.
 * DrawNodesBatched walks the list from front to back, looks up each node's mesh and picks one of
 * three paths: a static run goes out as one draw with many ranges, a dynamic run is handed mesh by
 * mesh to the device's dynamic batch, and other nodes are drawn alone. Only adjacent nodes join,
 * so the list's order is kept and decides how well it batches. Lookups use the shader's channel
 * mask, while dynamic batches use a copy of it with the gaps filled.
 */
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"

namespace
{
// Colour and texture-coordinate channels, which the batch copies as they are.
const uint32_t kCopiedChannelBits = 0x7Cu; // bits 2-6

// Fills every gap between the lowest and highest copied channel of the mask,
// so the copied channels form one block.
uint32_t FillCopiedChannelGaps(uint32_t mask)
{
    // For example, mask 0x15 (bits 0, 2 and 4) has copied bits 2 and 4; the block is bits 2 to 4,
    // 0x1C, and the result 0x1D. Bits outside the copied range pass through unchanged.
    const uint32_t copied = mask & kCopiedChannelBits;
    // Needed as well because __builtin_ctz and __builtin_clz are undefined for zero.
    if (copied == 0)
        return mask;
    const int lowest = __builtin_ctz(copied);
    const int highest = 31 - __builtin_clz(copied);
    uint32_t block = 0;
    for (int bit = lowest; bit <= highest; ++bit)
        block |= 1u << bit;
    return mask | block;
}

uint32_t ChannelsPresent(const ChannelLayout& layout)
{
    uint32_t mask = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (layout.channels[channel].IsValid())
            mask |= 1u << channel;
    }
    return mask;
}

// A static run is drawn with its first node's buffers alone, so a node that differs in any stream,
// stride, index buffer or declaration would be drawn from the wrong data.
bool SameDrawBuffers(const MeshDrawBuffers& a, const MeshDrawBuffers& b)
{
    if (a.indexBuffer != b.indexBuffer || a.streamCount != b.streamCount || a.declaration != b.declaration)
        return false;
    for (int i = 0; i < a.streamCount; ++i)
    {
        if (a.streams[i].buffer != b.streams[i].buffer || a.streams[i].stride != b.streams[i].stride)
            return false;
    }
    return true;
}

// Everything the batcher needs of one node, looked up once.
struct NodeMesh
{
    NodeDrawInfo info;
    MeshDrawBuffers buffers;
    int submesh;
    DrawBuffersRange range;
    bool drawable; // has a mesh and draw buffers
};

bool IsTessellationActive()
{
    GfxDevice& device = GetGfxDevice();
    return device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
}

// Counts the mesh lookups that a node's stored draw info did not spare. Relaxed order is enough,
// as the count guards no other data.
std::atomic<uint64_t> s_RendererMeshLookups{0};

NodeDrawInfo AskRendererForMesh(Object* renderer, BaseRenderer* drawer)
{
    s_RendererMeshLookups.fetch_add(1, std::memory_order_relaxed);
    return GetNodeDrawInfo(renderer, drawer);
}

NodeMesh LookUpNodeMesh(const RenderNode& node, uint32_t channelMask)
{
    NodeMesh result;
    // The early returns below rely on this: they leave drawable false, and callers must test it
    // before using the buffers or the range.
    memset(&result, 0, sizeof(result));
    RendererServices& meshes = GetRendererServices();
    result.info = node.hasDrawInfo ? node.drawInfo : AskRendererForMesh(node.renderer, node.drawer);
    if (result.info.mesh == nullptr)
        return result;
    if (!meshes.GetMeshDrawBuffers(*result.info.mesh, channelMask, result.info.additionalStreams, result.buffers) ||
        result.buffers.indexBuffer == nullptr)
        return result;
    result.submesh = ClampSubmeshIndex(*result.info.mesh, node.subMeshIndex);
    if (!meshes.GetSubmeshDrawRange(*result.info.mesh, result.submesh, false, result.range))
        return result;
    result.drawable = true;
    return result;
}

// The index allowance for joining strips: one extra for the first and three for each later one.
// Strips of 10 and 7 indices thus count as 11 + 10 = 21. Other topologies need none.
uint32_t StripExtra(int topology, bool first)
{
    if (topology != kPrimitiveTriangleStrip)
        return 0;
    return first ? 1 : 3;
}

// Whether a further node joins the dynamic run started by `first`.
bool JoinsDynamicRun(const RenderNode& node, const NodeMesh& candidate, const NodeMesh& first,
                     const BatchVertexSource& firstSource, uint32_t batchMask, uint32_t totalVertices,
                     uint32_t totalIndices, BatchVertexSource& outSource, const uint16_t*& outIndices)
{
    if ((node.transformType & 4) != 0 || !candidate.drawable || candidate.info.staticBatch != 0 ||
        candidate.info.additionalStreams != nullptr || candidate.range.topology != first.range.topology)
        return false;
    if (!CanDynamicBatchMesh(*candidate.info.mesh, batchMask, candidate.range.vertexCount))
        return false;
    // The limits differ at the edge: the vertex total must stay below its maximum, while the index
    // total may reach it.
    if (totalVertices + candidate.range.vertexCount >= kDynamicBatchingMaxBatchVertices ||
        totalIndices + candidate.range.indexCount + StripExtra(candidate.range.topology, false) > kDynamicBatchingMaxIndices)
        return false;
    if (!GetRendererServices().GetMeshBatchSource(*candidate.info.mesh, candidate.submesh, outSource, outIndices))
        return false;
    // The batch has a single vertex layout, built from the first mesh, so the copied channels must
    // agree in format and dimension. Channels outside the batch mask don't matter.
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if ((batchMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& a = firstSource.layout.channels[channel];
        const ChannelInfo& b = outSource.layout.channels[channel];
        if (a.format != b.format || a.dimension != b.dimension)
            return false;
    }
    // Both meshes must supply the same requested channels. One that both lack is no obstacle, and
    // DrawDynamicRun relies on this when it decides about default colours.
    return (ChannelsPresent(firstSource.layout) & batchMask) == (ChannelsPresent(outSource.layout) & batchMask);
}

void DrawNodeIndividually(const RenderNode& node, const NodeMesh& mesh, const MaterialPropertyBlock* properties,
                          const VertexInputBindings& bindings)
{
    GfxDevice& device = GetGfxDevice();
    if (properties != nullptr)
        device.SetShaderProperties(*properties);
    SetDeviceWorldMatrix(node.worldMatrix, node.transformType);
    DrawSubmesh(mesh.buffers, *mesh.info.mesh, bindings, mesh.submesh);
}

// What the batch writes of one node of a dynamic run.
struct DynamicRunMesh
{
    BatchVertexSource source;
    const uint16_t* indices;
    Object* mesh;
    DrawBuffersRange range;
};

// The run being gathered, kept from run to run on the thread that draws, so
// runs after the first large one take nothing from the heap.
std::vector<DynamicRunMesh>& GetDynamicRunMeshes()
{
    thread_local std::vector<DynamicRunMesh> meshes;
    return meshes;
}

// Tries a dynamic batch from node `start`; answers the nodes it drew (0: none).
int DrawDynamicRun(const RenderNode* nodes, int start, int nodeCount, const NodeMesh& first, uint32_t mask,
                   uint32_t batchMask, const VertexInputBindings& bindings)
{
    // Works in two passes, since BeginDynamicBatching needs the vertex and index totals up front:
    // first the run is gathered and summed, then each mesh is handed to the device. Returning 0
    // leaves the caller to draw the node alone.
    RendererServices& meshes = GetRendererServices();
    if ((nodes[start].transformType & 4) != 0 || first.range.topology == kPrimitiveLineStrip ||
        first.info.additionalStreams != nullptr || first.range.indexCount > kDynamicBatchingMaxFirstIndices ||
        !CanDynamicBatchMesh(*first.info.mesh, batchMask, first.range.vertexCount))
        return 0;
    std::vector<DynamicRunMesh>& run = GetDynamicRunMeshes();
    run.clear();
    DynamicRunMesh head;
    head.mesh = first.info.mesh;
    head.range = first.range;
    if (!meshes.GetMeshBatchSource(*first.info.mesh, first.submesh, head.source, head.indices))
        return 0;
    run.push_back(head);
    uint32_t totalVertices = first.range.vertexCount;
    uint32_t totalIndices = first.range.indexCount + StripExtra(first.range.topology, true);
    int end = start + 1;
    while (end < nodeCount)
    {
        // Every candidate is compared with the head of the run, not with its neighbour, because
        // the head fixes the topology and the layout.
        const NodeMesh candidate = LookUpNodeMesh(nodes[end], mask);
        DynamicRunMesh next;
        next.indices = nullptr;
        if (!JoinsDynamicRun(nodes[end], candidate, first, head.source, batchMask, totalVertices, totalIndices,
                             next.source, next.indices))
            break;
        next.mesh = candidate.info.mesh;
        next.range = candidate.range;
        run.push_back(next);
        totalVertices += candidate.range.vertexCount;
        totalIndices += candidate.range.indexCount + StripExtra(candidate.range.topology, false);
        ++end;
    }
    // A lone node gains nothing from being copied. No batch has been begun at this point, so
    // backing out needs no cleanup.
    if (end - start < 2)
        return 0;

    GfxDevice& device = GetGfxDevice();
    // Looking at the head alone is enough: the joined meshes have the same requested channels, so
    // either all of them lack colour or none does.
    const bool addColor = (batchMask & (1u << kShaderChannelColor)) != 0 &&
                          !head.source.layout.channels[kShaderChannelColor].IsValid() && meshes.AllowsBatchDefaultColors();
    ChannelLayout layout;
    const uint32_t stride = BuildBatchChannelLayout(head.source.layout, batchMask, addColor, layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    device.BeginDynamicBatching(bindings, batchMask, stride, declaration, totalVertices, totalIndices, first.range.topology);
    const bool usesNormals = (batchMask & (1u << kShaderChannelNormal)) != 0;
    for (int i = 0; i < end - start; ++i)
    {
        const DynamicRunMesh& mesh = run[size_t(i)];
        // The node's transform bit 2 matters only when the batch carries normals; flag 1 tells the
        // device that the layout has an added colour channel.
        const int flags = (usesNormals ? (nodes[start + i].transformType & 2) : 0) | (addColor ? 1 : 0);
        device.DynamicBatchMesh(nodes[start + i].worldMatrix, mesh.source, mesh.range.firstVertex, mesh.range.vertexCount,
                                mesh.indices, mesh.range.indexCount, flags);
        // The data stays alive until the device has used it.
        device.ReleaseSharedMeshData(meshes.AcquireSharedMeshData(*mesh.mesh));
    }
    device.EndDynamicBatching(0);
    return end - start;
}
}

uint64_t GetBatchRendererMeshLookupCount()
{
    return s_RendererMeshLookups.load(std::memory_order_relaxed);
}

NodeDrawInfo GetNodeDrawInfo(Object& renderer)
{
    NodeDrawInfo info;
    info.mesh = GetRendererServices().GetRendererMesh(renderer, info.staticBatch, info.additionalStreams);
    return info;
}

NodeDrawInfo GetNodeDrawInfo(Object* renderer, BaseRenderer* drawer)
{
    if (renderer != nullptr)
        return GetNodeDrawInfo(*renderer);
    // A drawer supplies only a mesh. Static batch 0 and no additional streams keep such a node off
    // the static path.
    NodeDrawInfo info = {nullptr, 0, nullptr};
    if (drawer != nullptr)
        info.mesh = GetRendererServices().GetDrawerMesh(*drawer);
    return info;
}

int ClampSubmeshIndex(Object& mesh, int index)
{
    const int count = GetRendererServices().GetSubmeshCount(mesh);
    // Without submeshes count - 1 would be -1, so this answers 0. With three submeshes, index -1
    // gives 0, 1 stays 1 and 5 gives 2.
    if (count <= 0)
        return 0;
    return index < count - 1 ? (index < 0 ? 0 : index) : count - 1;
}

// The mesh must offer 16-bit indices and pass two size limits, one on vertices and one on vertices
// times channels. Callers pass the gap-filled mask, so filled channels count too: 100 vertices
// with 0x1D make 400 attributes, where 0x15 would make 300.
bool CanDynamicBatchMesh(Object& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    BatchVertexSource source;
    const uint16_t* indices = nullptr;
    if (!GetRendererServices().GetMeshBatchSource(mesh, 0, source, indices) || indices == nullptr)
        return false;
    return vertexCount <= kDynamicBatchingMaxVertices &&
           vertexCount * uint32_t(CountBits(channelMask)) <= kDynamicBatchingMaxAttributes;
}

void DrawStaticBatchRun(Object& firstMesh, const MeshDrawBuffers& buffers, const RenderNode* nodes, int nodeCount,
                        const VertexInputBindings& bindings)
{
    (void)firstMesh;
    GfxDevice& device = GetGfxDevice();
    // One matrix serves the whole run, so the caller must pass only nodes of the same static batch
    // and draw buffers.
    SetDeviceWorldMatrix(nodes[0].worldMatrix, 0);
    const bool tessellation = IsTessellationActive();
    // As many ranges as fit in 1984 bytes stay on the stack. Longer runs use temporary memory
    // sized by nodeCount, which suffices because a node adds at most one range.
    enum { kStackRanges = 124 * 16 / sizeof(DrawBuffersRange) };
    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    if (nodeCount > kStackRanges)
    {
        heapRanges.resize_uninitialized(nodeCount);
        ranges = heapRanges.data();
    }
    int rangeCount = 0;
    int primitives = 0;
    int vertices = 0;
    RendererServices& meshes = GetRendererServices();
    for (int i = 0; i < nodeCount; ++i)
    {
        if (nodes[i].renderer == nullptr)
            continue;
        const NodeDrawInfo info = nodes[i].hasDrawInfo ? nodes[i].drawInfo : AskRendererForMesh(nodes[i].renderer, nullptr);
        if (info.mesh == nullptr)
            continue;
        // The slot is claimed only by the increment at the end of the loop body. If the range
        // query fails, the next node clears and reuses it, so the array has no holes.
        DrawBuffersRange& range = ranges[rangeCount];
        memset(&range, 0, sizeof(range));
        // Passes the current tessellation state, whereas LookUpNodeMesh asks with false, so the
        // range is fetched again here and not taken from the gathering step.
        if (!meshes.GetSubmeshDrawRange(*info.mesh, ClampSubmeshIndex(*info.mesh, nodes[i].subMeshIndex), tessellation, range))
            continue;
        primitives += GetPrimitiveCount(static_cast<int>(range.indexCount), range.topology);
        vertices += static_cast<int>(range.vertexCount);
        ++rangeCount;
    }
    if (rangeCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, rangeCount, buffers.declaration,
                       bindings);
    device.AddBatchStats(primitives, vertices, rangeCount);
}

void DrawNodesBatched(const RenderNode* nodes, int nodeCount, bool dynamicBatching, const VertexInputBindings& bindings)
{
    // Must come before the properties are chosen, which reads the first node.
    if (nodeCount <= 0)
        return;
    const uint32_t mask = bindings.channelMask;
    const uint32_t batchMask = FillCopiedChannelGaps(mask);
    RendererServices& meshes = GetRendererServices();
    // The first node's properties, from its renderer or else its drawer, apply to the whole list,
    // so nodes with different properties must not be passed together.
    const MaterialPropertyBlock* properties =
        nodes[0].renderer != nullptr ? meshes.GetRendererCustomProperties(*nodes[0].renderer)
        : nodes[0].drawer != nullptr ? meshes.GetDrawerCustomProperties(*nodes[0].drawer)
                                     : nullptr;
    if (properties != nullptr)
        GetGfxDevice().SetShaderProperties(*properties);

    int i = 0;
    while (i < nodeCount)
    {
        const NodeMesh first = LookUpNodeMesh(nodes[i], mask);
        // A node without a mesh or buffers is passed over. It also ends a run that reaches it, so
        // the nodes on either side are not joined.
        if (!first.drawable)
        {
            ++i;
            continue;
        }
        // A node of a static batch stays on this path even when no neighbour joins it; it is then
        // drawn as a run of one and never tried as a dynamic batch.
        if (first.info.staticBatch != 0)
        {
            uint32_t total = first.range.indexCount + StripExtra(first.range.topology, true);
            int end = i + 1;
            while (end < nodeCount)
            {
                const NodeMesh next = LookUpNodeMesh(nodes[end], mask);
                if (!next.drawable || next.info.staticBatch != first.info.staticBatch ||
                    next.range.topology != first.range.topology || !SameDrawBuffers(next.buffers, first.buffers))
                    break;
                const uint32_t added = next.range.indexCount + StripExtra(next.range.topology, false);
                // The total may equal the limit but not pass it. The first node is not tested, so
                // one that is too large by itself is still drawn, alone. The node that does not
                // fit starts the next run.
                if (total + added > kStaticBatchingMaxIndices)
                    break;
                total += added;
                ++end;
            }
            DrawStaticBatchRun(*first.info.mesh, first.buffers, nodes + i, end - i, bindings);
            // The end is at least i + 1, so the outer loop moves on even after a run of one.
            i = end;
            continue;
        }
        if (dynamicBatching)
        {
            const int drawn = DrawDynamicRun(nodes, i, nodeCount, first, mask, batchMask, bindings);
            if (drawn > 0)
            {
                i += drawn;
                continue;
            }
        }
        // Reached when dynamic batching is off or DrawDynamicRun answered 0. Only this node is
        // consumed, so the next one gets its own chance to start a run.
        DrawNodeIndividually(nodes[i], first, properties, bindings);
        ++i;
    }
}
