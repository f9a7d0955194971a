#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;

// The Mesh trees of a terrain split by vertical planes into leaves of a few
// hundred trees, so a far leaf is one draw of camera-facing quads whose
// order is re-sorted only when the camera moves to another side of it.
struct TreeQuadtreeNode
{
    std::vector<int32_t> trees; // a leaf's instances; empty in inner nodes
    AABB bounds;
    int32_t sortedCell = -1; // view cell the quad order was sorted for
    int32_t viewCell = -1;
    Mesh* batchMesh = nullptr; // a leaf's quads, owned by the tree renderer
    int32_t batchState = 0;    // 1 drawn this frame, -1 drawn last frame only, 0 no batch mesh
    Vector3f splitNormal = Vector3f(1, 0, 0);
    float splitDistance = 0.0f;
    std::unique_ptr<TreeQuadtreeNode> positiveChild;
    std::unique_ptr<TreeQuadtreeNode> negativeChild;

    bool IsLeaf() const { return positiveChild == nullptr; }
};

// The trees and prototypes a quadtree is built over, and where the terrain lies.
struct TreeQuadtreeSource
{
    const std::vector<TreeInstance>* instances;
    const std::vector<TreePrototypeRenderData>* prototypes;
    Vector3f terrainPosition;
    Vector3f terrainSize;

    Vector3f WorldPosition(int tree) const;
    AABB WorldBounds(int tree) const;
};

// Null when no tree is of kind Mesh.
std::unique_ptr<TreeQuadtreeNode> BuildQuadtree(const TreeQuadtreeSource& source, int capacity);
// Adds the last instance: false when its leaf is full (twice the capacity)
// and the caller must rebuild.
[[nodiscard]] bool InsertIntoQuadtree(TreeQuadtreeNode& root, const TreeQuadtreeSource& source, int capacity);

// The leaf a tree standing at p belongs to (where an insertion would put it).
TreeQuadtreeNode& FindQuadtreeLeaf(TreeQuadtreeNode& root, const Vector3f& p);

// The camera's cell around a node's box: 4 inside, 0-8 row by row from the far side.
int ComputeViewCell(const AABB& bounds, const Vector3f& camera);
// Recomputes the view cell and, when it changed, writes the quads' indices
// back to front into `indices`; false when the order is unchanged.
bool SortNodeQuads(TreeQuadtreeNode& node, const TreeQuadtreeSource& source, const Vector3f& camera,
                   std::vector<uint16_t>& indices);

struct TreeBillboardVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv0[2]; // atlas x, vertical offset
    float uv1[2]; // horizontal and vertical corner offsets
};
static_assert(sizeof(TreeBillboardVertex) == 32, "billboard vertex is 32 bytes");

// Four vertices per listed tree; `atlasRects` holds each prototype's image
// rectangle (x, y, width, height). Returns the quads' bounds.
AABB BuildBillboardQuads(const TreeQuadtreeSource& source, const std::vector<int32_t>& trees,
                         const std::vector<Rectf>& atlasRects, std::vector<TreeBillboardVertex>& vertices);
// The six indices of each quad in list order.
void WriteQuadIndices(int quadCount, std::vector<uint16_t>& indices);
