#include "Runtime/Terrain/TerrainRenderer.h"
#include <cmath>
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PatchIndices.h"

TerrainRenderer::TerrainRenderer(const Heightmap& heightmap, const Vector3f& position) : m_Position(position)
{
    ReloadHeightmap(heightmap);
}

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
    const int n = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= n || y >= n)
        return nullptr;
    return &m_Nodes[NodeIndex(x, y, level)];
}

void TerrainRenderer::ReloadHeightmap(const Heightmap& heightmap)
{
    m_Levels = heightmap.GetLevels();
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
        node.worldBounds.m_Center += m_Position;
    }
}

bool TerrainRenderer::IsNear(const QuadTreeNode& node) const
{
    return SqrDistancePointAABB(m_CameraPosition, node.worldBounds) < m_BasemapDistanceSqr;
}

void TerrainRenderer::UpdateLevelOfDetail(const TerrainLODView& view, int maximumLOD, float pixelError,
                                          float basemapDistance)
{
    m_FinestLevel = maximumLOD >= 0 ? std::min(m_Levels, maximumLOD) : 0;
    const float t = std::tan(view.fieldOfView * 3.14159265f / 360.0f);
    m_DistanceFactor = view.pixelHeight / (2.0f * pixelError * std::fabs(t));
    m_BasemapDistanceSqr = basemapDistance * basemapDistance;
    m_CameraPosition = view.position;
    Mark(GetRoot());
}

void TerrainRenderer::HideBelow(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int i = 0; i < 4; ++i)
    {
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
    node.near = IsNear(node);
    HideBelow(node);
}

void TerrainRenderer::Mark(QuadTreeNode& node)
{
    const float distanceSqr = SqrDistancePointAABB(m_CameraPosition, node.worldBounds);
    const float allowed = node.maxError * m_DistanceFactor;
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
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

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
const int kSideDx[4] = {-1, 1, 0, 0};
const int kSideDy[4] = {0, 0, 1, -1};
const int kSideBits[4] = {kPatchEdgeMinusX, kPatchEdgePlusX, kPatchEdgePlusY, kPatchEdgeMinusY};
}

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
        if (across == nullptr || across->state != QuadTreeNode::kHidden || across->level == owner->m_Levels)
            continue;
        QuadTreeNode& parent = owner->m_Nodes[owner->NodeIndex(across->x / 2, across->y / 2, across->level + 1)];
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
    if (parent.state == QuadTreeNode::kHidden)
        ForceSplit(parent);
    if (parent.state != QuadTreeNode::kDrawn)
        return;
    parent.state = QuadTreeNode::kSplit;
    for (int i = 0; i < 4; ++i)
        Show(m_Nodes[NodeIndex(2 * parent.x + (i & 1), 2 * parent.y + (i >> 1), parent.level - 1)]);
    for (int i = 0; i < 4; ++i)
        Reconcile(m_Nodes[NodeIndex(2 * parent.x + (i & 1), 2 * parent.y + (i >> 1), parent.level - 1)]);
}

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
