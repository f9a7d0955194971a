#pragma once
#include <map>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Meshes/Mesh/UIVertex.h"

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
enum UIStencilState
{
    kStencilPlain = 0,
    kStencilMask = 1,   // opens a stencil region
    kStencilUnmask = 2  // closes it
};

// One entry of a canvas's element list: a drawn renderer (or a mask's closing
// element) or the placeholder of a nested canvas.
struct UIRenderElement
{
    int material;            // instance ID; 0 for none
    int texture;             // instance ID for "_MainTex"; 0 for none
    int order;               // position in the list (closing element: its opening element's, or -1)
    Matrix4x4f matrix;       // renderer space to root-canvas space
    MinMaxAABB bounds;       // of the vertex positions, renderer space
    Rectf rect;              // extent in root-canvas space
    ColorRGBAf color;
    float alpha;             // product of the canvas groups between renderer and canvas
    const UIVertex* vertices; // owned by the renderer
    int vertexCount;         // whole quads
    int stencilState;        // UIStencilState
    bool isNestedCanvas;

    UIRenderElement();
};

// The meshes a canvas draws, one record per mesh index. The three arrays
// hold one entry per submesh.
struct CanvasBatchedMesh
{
    dynamic_array<int> materials;
    dynamic_array<MaterialPropertyBlock*> propertyBlocks; // owned; null for none
    Mesh* mesh;                                           // owned; "BatchedMesh"
    dynamic_array<bool> nestedCanvasAt;

    CanvasBatchedMesh() : mesh(nullptr) {}
};
typedef std::map<int, CanvasBatchedMesh> CanvasBatchedMeshMap;

// Scratch key of one input element.
struct UIElementSortKey
{
    int depth; // -1: not drawn
    int index;
    int order;
    int material;
    int texture;
};

// A run of sorted elements that draws as one submesh.
struct UIBatch
{
    int vertexCount;
    const UIRenderElement* first;
    int count;
    bool drawable; // false for a nested canvas's placeholder
};

enum
{
    kMaxCanvasMeshVertices = 65535
};

// Rebuilds every mesh of one canvas from its element list. A count of 0
// leaves entry 0 with an empty mesh.
void BuildCanvasBatches(const UIRenderElement* elements, int count, float canvasAlpha, CanvasBatchedMeshMap& meshes);
// Destroys every entry's mesh and property blocks; the entries stay.
void ReleaseBatchedMeshes(CanvasBatchedMeshMap& meshes);
// Destroys the meshes and drops the entries.
void DestroyBatchedMeshes(CanvasBatchedMeshMap& meshes);
// Number of submeshes over all entries.
int CountCanvasBatches(const CanvasBatchedMeshMap& meshes);

// The steps, exposed for tests and benchmarks.
void ComputeElementDepths(const UIRenderElement* elements, int count, UIElementSortKey* keys);
int SortAndFilterElements(const UIRenderElement* elements, int count, UIRenderElement* out);
void CollectBatchRuns(const UIRenderElement* first, const UIRenderElement* end, dynamic_array<UIBatch>& batches);
void BuildBatchedMesh(const UIBatch* batches, int batchCount, CanvasBatchedMesh& entry, float canvasAlpha);

// Colour packing of the batcher: negative channels 0, above 1 255, else v x 255 + 0.5 truncated.
ColorRGBA32 PackUIColor(const ColorRGBAf& color);
}
