#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/Heightmap.h"

class Camera;
class Heightmap;
class IndexBuffer;
class VertexBuffer;
class VertexDeclaration;
struct VertexInputBindings;
namespace Orvix
{
class Material;
}

// One heightmap patch of the quad tree: level 0 is the finest.
struct QuadTreeNode
{
    enum State
    {
        kHidden = 0, // an ancestor is drawn
        kSplit = 1,  // the children decide
        kDrawn = 2,
    };

    AABB localBounds;
    AABB worldBounds;
    int edgeMask = -1;
    float maxError = 1.0f;
    int state = kHidden;
    int previousState = kHidden;
    int x = 0, y = 0, level = 0;
    bool near = false; // drawn with the pass materials rather than the base map

    // Device side, kept while the node stays drawn.
    enum Flags
    {
        kRebuildVertices = 2,
        kRebuildIndices = 4,
    };
    int flags = 0;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int indexCount = 0;
    uint32_t builtVersion = 0; // the heightmap's patch version the vertices hold
};

// What a terrain draws its patches with for one camera and frame.
struct TerrainDrawSettings
{
    int layer = 0;
    bool castShadows = false;
    int reflectionProbeUsage = 0;
    int probeAnchor = 0; // instance ID, 0 for none
    Orvix::Material* const* passMaterials = nullptr;
    int passCount = 0;
    Orvix::Material* basemapMaterial = nullptr;
    int lightmapIndex[2] = {0xFFFF, 0xFFFF}; // baked, realtime
    Vector4f lightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
};

// What the level-of-detail choice needs of a camera.
struct TerrainLODView
{
    Vector3f position;
    float fieldOfView = 60.0f; // degrees, vertical
    float pixelHeight = 1.0f;  // of the camera's pixel rectangle
};

// Chooses, for one camera, which patches of one terrain's heightmap are drawn
// so that each patch's error projected on the screen stays below the pixel
// error, and keeps drawn neighbours, also across terrains, within one level.
class TerrainRenderer : public ITerrainNeighbor
{
public:
    TerrainRenderer(const Heightmap& heightmap, const Vector3f& position);
    ~TerrainRenderer() override;
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Rebuilds the nodes from the heightmap's layout, errors and bounds.
    void ReloadHeightmap(const Heightmap& heightmap);
    void ReloadErrors(const Heightmap& heightmap);
    void ReloadBounds(const Heightmap& heightmap);

    // maximumLOD levels of detail are never split below (negative: none).
    void UpdateLevelOfDetail(const TerrainLODView& view, int maximumLOD, float pixelError, float basemapDistance);
    // The adjacent terrains' renderers for the same camera (null: none);
    // patch normals along the seams take the neighbours' heights.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    const Heightmap* GetNeighborHeightmap() const override { return m_Heightmap; }
    // In the heightmap's order: 0 top, 1 right, 2 bottom, 3 left.
    const ITerrainNeighbor* GetNeighbor(int side) const override;
    void ReconcileNeighbors();

    // The node (x, y, level), also in a neighbour; null when there is none.
    QuadTreeNode* FindNode(int x, int y, int level, TerrainRenderer** owner = nullptr);
    // Updates the nodes after the level-of-detail choice and queues one
    // renderer per material of each drawn node with the camera.
    void Draw(Camera& camera, const Heightmap& heightmap, const TerrainDrawSettings& settings);
    // Draws one queued node with the pass that is set.
    void RenderNode(QuadTreeNode& node, const VertexInputBindings& bindings);
    // Releases every device buffer; they come back on demand.
    void UnloadBuffers();
    // Vertex buffers built since construction (each node rebuild counts).
    int GetVertexBuildCount() const { return m_VertexBuildCount; }
    const Vector3f& GetPosition() const { return m_Position; }

    // Bits of PatchEdgeBits set where the side is drawn at full density.
    int ComputeEdgeMask(const QuadTreeNode& node);

    int GetLevels() const { return m_Levels; }
    QuadTreeNode& GetRoot() { return m_Nodes.back(); }
    std::vector<QuadTreeNode>& GetNodes() { return m_Nodes; }
    QuadTreeNode* GetNode(int x, int y, int level);
    // The drawn nodes, root first, children in order.
    void CollectDrawn(std::vector<const QuadTreeNode*>& out);

private:
    void UpdateNode(QuadTreeNode& node, Camera& camera);
    void HideNode(QuadTreeNode& node);
    void ReleaseNode(QuadTreeNode& node);
    void SubmitNode(QuadTreeNode& node, Camera& camera);
    void BuildVertices(QuadTreeNode& node);
    IndexBuffer* GetIndexBuffer(int mask, int& indexCount);
    QuadTreeNode& Child(const QuadTreeNode& node, int i) { return m_Nodes[NodeIndex(2 * node.x + (i & 1), 2 * node.y + (i >> 1), node.level - 1)]; }
    int NodeIndex(int x, int y, int level) const;
    void Mark(QuadTreeNode& node);
    void Show(QuadTreeNode& node);
    void HideBelow(QuadTreeNode& node);
    void Reconcile(QuadTreeNode& node);
    void ForceSplit(QuadTreeNode& node);
    bool IsNear(const QuadTreeNode& node) const;
    void CollectDrawn(QuadTreeNode& node, std::vector<const QuadTreeNode*>& out);

    TerrainRenderer* m_Left = nullptr;
    TerrainRenderer* m_Top = nullptr;
    TerrainRenderer* m_Right = nullptr;
    TerrainRenderer* m_Bottom = nullptr;
    std::vector<QuadTreeNode> m_Nodes;
    int m_Levels = 0;
    Vector3f m_Position;
    Vector3f m_CameraPosition;
    int m_FinestLevel = 0;
    float m_DistanceFactor = 1.0f;
    float m_BasemapDistanceSqr = 0.0f;

    const Heightmap* m_Heightmap = nullptr; // of the current Draw
    TerrainDrawSettings m_Settings;
    std::vector<VertexBuffer*> m_FreeVertexBuffers;
    IndexBuffer* m_IndexBuffers[16] = {};
    int m_IndexCounts[16] = {};
    VertexBuffer* m_WhiteColors = nullptr; // for passes that read vertex colours
    int m_VertexBuildCount = 0;
};

// Made at module start; null before.
void CreateQuadTreeNodeRendererPool();
void DestroyQuadTreeNodeRendererPool();
