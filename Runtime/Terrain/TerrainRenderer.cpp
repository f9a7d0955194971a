/*
 * Draws a heightmap as a quadtree of 17 by 17 vertex patches whose detail follows the camera.
 * UpdateLevelOfDetail marks nodes as drawn, split or hidden, ReconcileNeighbors splits patches
 * that lie next to much finer ones, and Draw compares the marks with the previous draw and submits
 * the drawn nodes; call them in that order. Vertex and index buffers are built later, when
 * RenderNode first needs them. Nodes recycle vertex buffers through a free list and share index
 * buffers, one per combination of edges. Neighbouring terrains are linked so that their seams
 * match too.
 */
#include "Runtime/Terrain/TerrainRenderer.h"
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PatchIndices.h"

namespace
{
// Seventeen vertices a side make 16 quads, and adjacent patches repeat the vertices on their
// common edge.
const int kPatchVertexCount = 17 * 17;
const int kPatchVertexStride = 32; // position, normal, uv (read as uv0 and uv1)

// Shared by the node renderers of all terrains, created on first use.
FixedBlockAllocator* s_NodeRendererPool = nullptr;

// One drawn patch with one material, for one frame.
class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    // Builds the object inside a pool block. Null means the pool gave no block, and SubmitNode
    // then stops submitting.
    static QuadTreeNodeRenderer* Create(TerrainRenderer& renderer, QuadTreeNode& node)
    {
        CreateQuadTreeNodeRendererPool();
        void* block = s_NodeRendererPool->Allocate();
        if (block == nullptr)
            return nullptr;
        QuadTreeNodeRenderer* made = new (block) QuadTreeNodeRenderer();
        made->m_Renderer = &renderer;
        made->m_Node = &node;
        return made;
    }
    void Destroy() override
    {
        // The memory belongs to the pool, so the destructor is called by hand and the block handed
        // back; a plain delete would not match the placement new.
        this->~QuadTreeNodeRenderer();
        s_NodeRendererPool->Deallocate(this);
    }
    void Render(int, const VertexInputBindings& bindings) override
    {
        if (m_Renderer == nullptr || m_Node == nullptr)
            return;
        // Per-renderer properties have to reach the device before the draw that reads them.
        if (m_CustomProperties != nullptr)
            GetGfxDevice().SetShaderProperties(*m_CustomProperties);
        m_Renderer->RenderNode(*m_Node, bindings);
    }

private:
    QuadTreeNodeRenderer() = default;
    // Both pointers are borrowed: the terrain renderer and its node array must stay alive until
    // this has been rendered.
    TerrainRenderer* m_Renderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
};

// Describes only the channels the shader asks for, position aside, which is present regardless.
// Stream 0 interleaves position at byte 0, normal at 12 and uv at 24, 32 bytes in all; both
// texture coordinate channels read the same uv. Colour comes from stream 1.
ChannelLayout PatchLayout(uint32_t channelMask)
{
    ChannelLayout layout;
    // Zeroing leaves every channel not set below with dimension 0.
    memset(&layout, 0, sizeof(layout));
    const ChannelInfo position = {0, 0, kChannelFormatFloat, 3};
    const ChannelInfo normal = {0, 12, kChannelFormatFloat, 3};
    const ChannelInfo uv = {0, 24, kChannelFormatFloat, 2};
    const ChannelInfo colour = {1, 0, kChannelFormatByte, 4};
    layout.channels[kShaderChannelVertex] = position;
    if ((channelMask & (1u << kShaderChannelNormal)) != 0)
        layout.channels[kShaderChannelNormal] = normal;
    if ((channelMask & (1u << kShaderChannelTexCoord0)) != 0)
        layout.channels[kShaderChannelTexCoord0] = uv;
    if ((channelMask & (1u << kShaderChannelTexCoord1)) != 0)
        layout.channels[kShaderChannelTexCoord1] = uv;
    if ((channelMask & (1u << kShaderChannelColor)) != 0)
        layout.channels[kShaderChannelColor] = colour;
    return layout;
}
}

void CreateQuadTreeNodeRendererPool()
{
    if (s_NodeRendererPool == nullptr)
        s_NodeRendererPool = new FixedBlockAllocator(sizeof(QuadTreeNodeRenderer), 6200, kMemRenderer, 16);
}

void DestroyQuadTreeNodeRendererPool()
{
    delete s_NodeRendererPool;
    // Back to null, so a later Create makes a new pool instead of using the deleted one.
    s_NodeRendererPool = nullptr;
}

TerrainRenderer::TerrainRenderer(const Heightmap& heightmap, const Vector3f& position) : m_Position(position)
{
    ReloadHeightmap(heightmap);
}

TerrainRenderer::~TerrainRenderer()
{
    UnloadBuffers();
}

// Frees the device buffers but keeps the tree and its marks, so the next draw can rebuild from
// them.
void TerrainRenderer::UnloadBuffers()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        // Moves each node's vertex buffer to the free list, which lets the loop below delete used
        // and spare ones together. ReleaseNode clears the rebuild flags, so they are set after it.
        ReleaseNode(node);
        node.flags = QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
    }
    if (!IsGfxDevicePresent())
    {
        m_FreeVertexBuffers.clear();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    for (VertexBuffer* buffer : m_FreeVertexBuffers)
        device.DeleteVertexBuffer(buffer);
    m_FreeVertexBuffers.clear();
    for (int mask = 0; mask < 16; ++mask)
    {
        if (m_IndexBuffers[mask] != nullptr)
            device.DeleteIndexBuffer(m_IndexBuffers[mask]);
        m_IndexBuffers[mask] = nullptr;
        m_IndexCounts[mask] = 0;
    }
    if (m_WhiteColors != nullptr)
        device.DeleteVertexBuffer(m_WhiteColors);
    m_WhiteColors = nullptr;
}

// Gives the vertex buffer back for reuse. The index buffer is shared by all nodes with the same
// edge mask, so it is only forgotten, not freed. A node drawn again later gets its indices back
// because RenderNode also tests for a null index buffer.
void TerrainRenderer::ReleaseNode(QuadTreeNode& node)
{
    if (node.vertexBuffer != nullptr)
        m_FreeVertexBuffers.push_back(node.vertexBuffer);
    node.vertexBuffer = nullptr;
    node.indexBuffer = nullptr;
    node.indexCount = 0;
    node.flags &= ~(QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices);
}

// Follows previousState, the tree as it was last drawn, because that tells which nodes may still
// hold buffers; state already describes the new marking.
void TerrainRenderer::HideNode(QuadTreeNode& node)
{
    if (node.previousState == QuadTreeNode::kSplit)
        for (int i = 0; i < 4; ++i)
            HideNode(Child(node, i));
    else if (node.previousState == QuadTreeNode::kDrawn)
        ReleaseNode(node);
    node.previousState = QuadTreeNode::kHidden;
}

void TerrainRenderer::Draw(Camera& camera, const Heightmap& heightmap, const TerrainDrawSettings& settings)
{
    // Only the address is kept, and RenderNode reads through it later, so the heightmap must
    // outlive the rendering of what is submitted here.
    m_Heightmap = &heightmap;
    m_Settings = settings;
    if (!m_Nodes.empty())
        UpdateNode(GetRoot(), camera);
}

// Handles the change from previousState to state. A node that stops being drawn gives up its
// buffer, and one that replaces its children takes over by hiding the subtree below it.
void TerrainRenderer::UpdateNode(QuadTreeNode& node, Camera& camera)
{
    if (node.state == QuadTreeNode::kDrawn)
    {
        const uint32_t version = m_Heightmap->GetPatchVersion(m_Heightmap->GetPatchIndex(node.x, node.y, node.level));
        // Vertices are stale if the node was not drawn last time or its heights changed. An
        // infinite error forces a rebuild at every draw. builtVersion is written only when
        // vertices are built, so a patch submitted but not rendered is flagged again next time.
        const bool rebuild = node.previousState != QuadTreeNode::kDrawn || std::isinf(node.maxError) ||
                             version != node.builtVersion;
        if (rebuild)
        {
            node.localBounds = m_Heightmap->GetPatchBounds(node.x, node.y, node.level);
            node.worldBounds = node.localBounds;
            node.worldBounds.m_Center += m_Position;
            node.flags |= QuadTreeNode::kRebuildVertices;
        }
        // The mask depends on the neighbours' states, so it can change while the heights stay the
        // same; then only the index buffer is swapped.
        const int mask = ComputeEdgeMask(node);
        if (mask != node.edgeMask)
        {
            node.edgeMask = mask;
            node.flags |= QuadTreeNode::kRebuildIndices;
        }
        SubmitNode(node, camera);
        if (node.previousState == QuadTreeNode::kSplit)
            for (int i = 0; i < 4; ++i)
                HideNode(Child(node, i));
    }
    else if (node.state == QuadTreeNode::kSplit)
    {
        if (node.previousState == QuadTreeNode::kDrawn)
            ReleaseNode(node);
        for (int i = 0; i < 4; ++i)
            UpdateNode(Child(node, i), camera);
    }
    else
    {
        if (node.previousState == QuadTreeNode::kDrawn)
            ReleaseNode(node);
        else if (node.previousState == QuadTreeNode::kSplit)
            for (int i = 0; i < 4; ++i)
                HideNode(Child(node, i));
    }
    // Written last, since the branches above and the HideNode calls rely on the old value.
    node.previousState = node.state;
}

void TerrainRenderer::SubmitNode(QuadTreeNode& node, Camera& camera)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    // A near patch is submitted once per pass material and a distant one once with the base map.
    // Six layers in two passes give two renderers that share one node and its buffers.
    const int count = node.near ? m_Settings.passCount : 1;
    for (int i = 0; i < count; ++i)
    {
        Orvix::Material* material = node.near ? m_Settings.passMaterials[i] : m_Settings.basemapMaterial;
        QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create(*this, node);
        // The remaining passes are dropped as well for this draw.
        if (renderer == nullptr)
            return;
        renderer->Initialize(matrix, node.localBounds,
                             PPtr<Orvix::Material>(material != nullptr ? material->GetInstanceID() : 0),
                             m_Settings.layer, m_Settings.castShadows ? 2 : 0, true);
        for (int which = 0; which < 2; ++which)
        {
            // 0xFFFF stands for no lightmap in the settings; the intermediate renderer is given -1
            // instead.
            renderer->SetLightmapIndex(m_Settings.lightmapIndex[which] == 0xFFFF ? -1 : m_Settings.lightmapIndex[which], which);
            renderer->SetLightmapST(m_Settings.lightmapST[which], which);
        }
        AddToIntermediateRenderers(*renderer, &camera);
    }
}

// Called from RenderNode only, so a patch that is submitted but not rendered costs no vertex work.
void TerrainRenderer::BuildVertices(QuadTreeNode& node)
{
    GfxDevice& device = GetGfxDevice();
    // The node's own buffer joins the end of the free list and the front one is taken, so buffers
    // rotate and the one just in use is overwritten at once only when no other is free.
    if (node.vertexBuffer != nullptr)
        m_FreeVertexBuffers.push_back(node.vertexBuffer);
    node.vertexBuffer = nullptr;
    if (!m_FreeVertexBuffers.empty())
    {
        node.vertexBuffer = m_FreeVertexBuffers.front();
        m_FreeVertexBuffers.erase(m_FreeVertexBuffers.begin());
    }
    else
        node.vertexBuffer = device.CreateVertexBuffer();
    if (node.vertexBuffer == nullptr)
        return;
    // 289 vertices of 32 bytes are 9248 bytes, or 2312 floats. Normals start at float 3 and uvs at
    // float 6 of each vertex, matching PatchLayout.
    alignas(32) float staging[kPatchVertexCount * kPatchVertexStride / sizeof(float)];
    TerrainNeighbors neighbors;
    // Lets the heightmap take the adjacent terrains into account along the border; a side without
    // a neighbour stays null.
    for (int side = 0; side < 4; ++side)
        neighbors.side[side] = GetNeighbor(side);
    m_Heightmap->FillPatchVertices(staging, kPatchVertexStride, staging + 3, kPatchVertexStride, staging + 6,
                                   kPatchVertexStride, node.x, node.y, node.level, neighbors);
    device.UpdateVertexBuffer(node.vertexBuffer, kGfxBufferUsageDynamic, 0, sizeof(staging), staging, 0);
    node.builtVersion = m_Heightmap->GetPatchVersion(m_Heightmap->GetPatchIndex(node.x, node.y, node.level));
    ++m_VertexBuildCount;
}

// Built on first use and kept for all nodes with this mask, so at most sixteen exist. On failure
// it returns null and leaves indexCount untouched, and the next call tries again.
IndexBuffer* TerrainRenderer::GetIndexBuffer(int mask, int& indexCount)
{
    mask &= 15;
    if (m_IndexBuffers[mask] == nullptr)
    {
        const std::vector<uint16_t>& triangles = GetPatchTriangles(mask);
        GfxDevice& device = GetGfxDevice();
        m_IndexBuffers[mask] = device.CreateIndexBuffer();
        if (m_IndexBuffers[mask] == nullptr)
            return nullptr;
        device.UpdateIndexBuffer(m_IndexBuffers[mask], kGfxBufferUsageStatic, 0, triangles.size() * sizeof(uint16_t),
                                 triangles.data(), 0);
        m_IndexCounts[mask] = static_cast<int>(triangles.size());
    }
    indexCount = m_IndexCounts[mask];
    return m_IndexBuffers[mask];
}

void TerrainRenderer::RenderNode(QuadTreeNode& node, const VertexInputBindings& bindings)
{
    if (m_Heightmap == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // With several passes the first one rendered does the building, and the others find the flags
    // cleared. A null buffer triggers another attempt even without the flag.
    if ((node.flags & QuadTreeNode::kRebuildVertices) != 0 || node.vertexBuffer == nullptr)
    {
        BuildVertices(node);
        node.flags &= ~QuadTreeNode::kRebuildVertices;
    }
    if ((node.flags & QuadTreeNode::kRebuildIndices) != 0 || node.indexBuffer == nullptr)
    {
        node.indexBuffer = GetIndexBuffer(node.edgeMask, node.indexCount);
        node.flags &= ~QuadTreeNode::kRebuildIndices;
    }
    if (node.vertexBuffer == nullptr || node.indexBuffer == nullptr || node.indexCount == 0)
        return;
    VertexStreamSource streams[2] = {{node.vertexBuffer, kPatchVertexStride}, {nullptr, 4}};
    int streamCount = 1;
    // Terrain vertices carry no colour, so a shader that reads one gets a second stream of opaque
    // white, made once and shared by all patches.
    if ((bindings.channelMask & (1u << kShaderChannelColor)) != 0)
    {
        if (m_WhiteColors == nullptr)
        {
            std::vector<uint32_t> white(kPatchVertexCount, 0xFFFFFFFFu);
            m_WhiteColors = device.CreateVertexBuffer();
            if (m_WhiteColors != nullptr)
                device.UpdateVertexBuffer(m_WhiteColors, kGfxBufferUsageStatic, 0, white.size() * 4, white.data(), 0);
        }
        streams[1].buffer = m_WhiteColors;
        streamCount = m_WhiteColors != nullptr ? 2 : 1;
    }
    // If the white buffer could not be made, the colour bit is removed so that the declaration
    // does not refer to a stream that is not bound.
    const uint32_t mask = streamCount == 2 ? bindings.channelMask : bindings.channelMask & ~(1u << kShaderChannelColor);
    DrawBuffersRange range;
    // Fields not set below, such as starting offsets, must be zero because each patch uses its
    // buffers from the beginning.
    memset(&range, 0, sizeof(range));
    range.topology = kPrimitiveTriangles;
    range.indexCount = static_cast<uint32_t>(node.indexCount);
    range.vertexCount = kPatchVertexCount;
    device.DrawBuffers(node.indexBuffer, streams, streamCount, &range, 1, device.GetVertexDeclaration(PatchLayout(mask)),
                       bindings);
}

// Levels are stored one after another from the finest, level 0, to the single root. With m_Levels
// = 2 they hold 16, 4 and 1 nodes, so node (1, 0) of level 1 is at 16 + 1 = 17 and the root at 20.
int TerrainRenderer::NodeIndex(int x, int y, int level) const
{
    int offset = 0;
    for (int i = 0; i < level; ++i)
        offset += 1 << (2 * (m_Levels - i));
    return offset + x + y * (1 << (m_Levels - level));
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    if (level < 0 || level > m_Levels)
        return nullptr;
    // A level has n by n nodes, and n halves with each coarser level: with m_Levels = 2 it is 4, 2
    // and 1.
    const int n = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= n || y >= n)
        return nullptr;
    return &m_Nodes[NodeIndex(x, y, level)];
}

void TerrainRenderer::ReloadHeightmap(const Heightmap& heightmap)
{
    // Saves the vertex buffers to the free list before the nodes holding them are overwritten.
    // Node pointers obtained earlier are invalid after the assignment.
    for (QuadTreeNode& node : m_Nodes)
        ReleaseNode(node);
    m_Levels = heightmap.GetLevels();
    // The root has the highest index, so its index plus one is the node count.
    m_Nodes.assign(NodeIndex(0, 0, m_Levels) + 1, QuadTreeNode());
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Nodes[NodeIndex(x, y, level)];
                node.x = x;
                node.y = y;
                node.level = level;
            }
    }
    ReloadErrors(heightmap);
    ReloadBounds(heightmap);
}

void TerrainRenderer::ReloadErrors(const Heightmap& heightmap)
{
    for (QuadTreeNode& node : m_Nodes)
        node.maxError = heightmap.GetPatchError(node.x, node.y, node.level);
}

void TerrainRenderer::ReloadBounds(const Heightmap& heightmap)
{
    for (QuadTreeNode& node : m_Nodes)
    {
        node.localBounds = heightmap.GetPatchBounds(node.x, node.y, node.level);
        node.worldBounds = node.localBounds;
        // Patches are only translated, so moving the centre is enough; the extents stay as they
        // are.
        node.worldBounds.m_Center += m_Position;
    }
}

bool TerrainRenderer::IsNear(const QuadTreeNode& node) const
{
    // Measured to the nearest point of the box in squared units, so a camera inside the box is at
    // distance 0 and no square root is needed.
    return SqrDistancePointAABB(m_CameraPosition, node.worldBounds) < m_BasemapDistanceSqr;
}

void TerrainRenderer::UpdateLevelOfDetail(const TerrainLODView& view, int maximumLOD, float pixelError,
                                          float basemapDistance)
{
    // A negative maximum means no limit. Otherwise patches are not split below that level, and the
    // root is the coarsest choice.
    m_FinestLevel = maximumLOD >= 0 ? std::min(m_Levels, maximumLOD) : 0;
    // Degrees times pi over 360 is half the view angle in radians. At 60 degrees, 1080 pixels and
    // an allowed error of 5, the factor is 1080 / (10 * 0.577), about 187, so a patch with height
    // error 2 is split within about 374 units.
    const float t = std::tan(view.fieldOfView * 3.14159265f / 360.0f);
    m_DistanceFactor = view.pixelHeight / (2.0f * pixelError * std::fabs(t));
    m_BasemapDistanceSqr = basemapDistance * basemapDistance;
    m_CameraPosition = view.position;
    Mark(GetRoot());
}

// Nothing below a hidden node is visible, so the walk can stop at a child that is already hidden.
void TerrainRenderer::HideBelow(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int i = 0; i < 4; ++i)
    {
        // Bit 0 of i selects the column and bit 1 the row: child 3 of node (x, y) is (2x + 1, 2y +
        // 1) one level finer.
        QuadTreeNode& child = m_Nodes[NodeIndex(2 * node.x + (i & 1), 2 * node.y + (i >> 1), node.level - 1)];
        if (child.state == QuadTreeNode::kHidden)
            continue;
        child.state = QuadTreeNode::kHidden;
        HideBelow(child);
    }
}

void TerrainRenderer::Show(QuadTreeNode& node)
{
    node.state = QuadTreeNode::kDrawn;
    // The choice between pass materials and base map is made anew whenever a node becomes drawn,
    // using the camera position from UpdateLevelOfDetail.
    node.near = IsNear(node);
    HideBelow(node);
}

void TerrainRenderer::Mark(QuadTreeNode& node)
{
    const float distanceSqr = SqrDistancePointAABB(m_CameraPosition, node.worldBounds);
    const float allowed = node.maxError * m_DistanceFactor;
    // An infinite error never passes the distance test, so such a node is split until the finest
    // allowed level. That level is at least 0, which also ends the recursion.
    if (distanceSqr > allowed * allowed || node.level <= m_FinestLevel)
    {
        Show(node);
        return;
    }
    node.state = QuadTreeNode::kSplit;
    for (int i = 0; i < 4; ++i)
        Mark(m_Nodes[NodeIndex(2 * node.x + (i & 1), 2 * node.y + (i >> 1), node.level - 1)]);
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    // Setting the same neighbours again must not cost a rebuild of every patch.
    if (left == m_Left && top == m_Top && right == m_Right && bottom == m_Bottom)
        return;
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    // The normals along the seams change: every drawn patch builds its vertices again.
    for (QuadTreeNode& node : m_Nodes)
        node.builtVersion = ~0u;
}

// Sides run top, right, bottom, left, which differs from the order of the kSide tables; the two
// numberings must not be mixed.
const ITerrainNeighbor* TerrainRenderer::GetNeighbor(int side) const
{
    switch (side)
    {
    case 0: return m_Top;
    case 1: return m_Right;
    case 2: return m_Bottom;
    case 3: return m_Left;
    default: return nullptr;
    }
}

// Finds a node whose coordinates may lie one step outside this terrain. With n = 4, x = -1 and y =
// 2 lead to node (3, 2) of the left neighbour. Returns null where no neighbour is linked or the
// neighbour lacks that level; owner is written only on success.
QuadTreeNode* TerrainRenderer::FindNode(int x, int y, int level, TerrainRenderer** owner)
{
    TerrainRenderer* r = this;
    // Each step crosses at most one border; a corner needs two.
    for (int steps = 0; r != nullptr && level >= 0 && level <= r->m_Levels && steps < 3; ++steps)
    {
        const int n = 1 << (r->m_Levels - level);
        if (x >= 0 && y >= 0 && x < n && y < n)
        {
            if (owner != nullptr)
                *owner = r;
            return &r->m_Nodes[r->NodeIndex(x, y, level)];
        }
        if (x == -1)
        {
            r = r->m_Left;
            x = n - 1;
        }
        else if (x == n)
        {
            r = r->m_Right;
            x = 0;
        }
        else if (y == n)
        {
            r = r->m_Top;
            y = 0;
        }
        else if (y == -1)
        {
            r = r->m_Bottom;
            y = n - 1;
        }
        else
            return nullptr;
    }
    return nullptr;
}

namespace
{
// The three tables are parallel: entry i holds the step to a side and the mask bit for that same
// side.
const int kSideDx[4] = {-1, 1, 0, 0};
const int kSideDy[4] = {0, 0, 1, -1};
const int kSideBits[4] = {kPatchEdgeMinusX, kPatchEdgePlusX, kPatchEdgePlusY, kPatchEdgeMinusY};
}

// A set bit means the patch keeps its full edge there. It is cleared only where the node across is
// hidden, as it is when a coarser patch covers that area; a finer or missing neighbour leaves it
// set, because the finer side does the adapting.
int TerrainRenderer::ComputeEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int i = 0; i < 4; ++i)
    {
        const QuadTreeNode* across = FindNode(node.x + kSideDx[i], node.y + kSideDy[i], node.level);
        if (across == nullptr || across->state != QuadTreeNode::kHidden)
            mask |= kSideBits[i];
    }
    return mask;
}

// Run after every linked terrain has been marked for the same camera, because it reads their
// states and may split their patches as well.
void TerrainRenderer::ReconcileNeighbors()
{
    Reconcile(GetRoot());
}

void TerrainRenderer::Reconcile(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kSplit)
    {
        for (int i = 0; i < 4; ++i)
            Reconcile(m_Nodes[NodeIndex(2 * node.x + (i & 1), 2 * node.y + (i >> 1), node.level - 1)]);
        return;
    }
    if (node.state != QuadTreeNode::kDrawn)
        return;
    for (int i = 0; i < 4; ++i)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* across = FindNode(node.x + kSideDx[i], node.y + kSideDy[i], node.level, &owner);
        // A visible node across is of the same level or finer and needs nothing. A root has no
        // parent to look at, so it is skipped.
        if (across == nullptr || across->state != QuadTreeNode::kHidden || across->level == owner->m_Levels)
            continue;
        QuadTreeNode& parent = owner->m_Nodes[owner->NodeIndex(across->x / 2, across->y / 2, across->level + 1)];
        // A hidden parent means the patch across is at least two levels coarser. For a drawn level
        // 0 patch beside a level 3 one, it is split until level 1 is drawn there, leaving one
        // level of difference.
        if (parent.state == QuadTreeNode::kHidden)
            owner->ForceSplit(parent);
    }
}

// Splits the drawn ancestor covering node until node itself is drawn.
void TerrainRenderer::ForceSplit(QuadTreeNode& node)
{
    if (node.level >= m_Levels)
        return;
    QuadTreeNode& parent = m_Nodes[NodeIndex(node.x / 2, node.y / 2, node.level + 1)];
    // Works from the coarse end: the recursion first gets the parent drawn, so each call has to
    // split just one node. If no ancestor is drawn, the test below ends it without a change.
    if (parent.state == QuadTreeNode::kHidden)
        ForceSplit(parent);
    if (parent.state != QuadTreeNode::kDrawn)
        return;
    parent.state = QuadTreeNode::kSplit;
    for (int i = 0; i < 4; ++i)
        Show(m_Nodes[NodeIndex(2 * parent.x + (i & 1), 2 * parent.y + (i >> 1), parent.level - 1)]);
    // The four new patches are finer than the one they replace and may now lie beside patches that
    // are too coarse for them, so the check spreads outwards. All four are shown first, so they
    // see each other as drawn.
    for (int i = 0; i < 4; ++i)
        Reconcile(m_Nodes[NodeIndex(2 * parent.x + (i & 1), 2 * parent.y + (i >> 1), parent.level - 1)]);
}

// Appends to out without clearing it. The pointers refer to the node array and last until the next
// ReloadHeightmap.
void TerrainRenderer::CollectDrawn(std::vector<const QuadTreeNode*>& out)
{
    CollectDrawn(GetRoot(), out);
}

void TerrainRenderer::CollectDrawn(QuadTreeNode& node, std::vector<const QuadTreeNode*>& out)
{
    if (node.state == QuadTreeNode::kDrawn)
        out.push_back(&node);
    else if (node.state == QuadTreeNode::kSplit)
        for (int i = 0; i < 4; ++i)
            CollectDrawn(m_Nodes[NodeIndex(2 * node.x + (i & 1), 2 * node.y + (i >> 1), node.level - 1)], out);
}
