#pragma once
#include <cstdint>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"

class Camera;
class Mesh;

// A renderer that lives for one frame and belongs to no game object
// (Graphics.DrawMesh). Culled and drawn like a component renderer; its
// matrix and bounds are fixed at creation. It is its own scene node client.
class IntermediateRenderer : public BaseRenderer, public SceneNodeClient
{
public:
    ~IntermediateRenderer() override;

    // matrix and bounds never change after this; a layer above 31 becomes 0.
    // A mirroring matrix adds the odd-negative-scale bit to the transform type.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Orvix::Material> material, int layer,
                    int castShadows, bool receiveShadows);
    // A copy of the block's entries; the renderer owns it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Layer and order as in GetSortingKey; set after Initialize.
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }
    // Light-probe usage (0 off, 1 blended probes, 2 the given probe) and
    // the probe of usage 2.
    void SetLightProbe(int usage, int index)
    {
        m_LightProbeUsage = usage;
        m_LightProbeIndex = index;
    }
    int GetLightProbeUsage() const override { return m_LightProbeUsage; }
    int GetLightProbeIndex() const override { return m_LightProbeIndex; }
    // Frees the renderer the way it was allocated.
    virtual void Destroy() = 0;

    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Orvix::Material> GetMaterial(int) const override { return m_Material; }
    void UpdateTransformInfo() override {}

    // SceneNodeClient: the node is the renderer; visibility only sets its flag.
    AABB GetSceneWorldBounds() override { return GetWorldBounds(); }
    void SetSceneHandle(int) override {}
    void OnSceneBecameVisible() override { RendererBecameVisible(); }
    void OnSceneBecameInvisible() override { RendererBecameInvisible(); }
    void OnSceneWillRender() override {}
    BaseRenderer* GetSceneRenderer() override { return this; }

protected:
    IntermediateRenderer();

private:
    PPtr<Orvix::Material> m_Material;
    int m_Layer; // 0-31
    int m_LightProbeUsage = 0;
    int m_LightProbeIndex = -1;
};

// Draws one submesh of a mesh; the mesh goes null when it is destroyed first.
class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Negative submesh indices, and those not below the mesh's submesh count, become 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Orvix::Material> material,
                    int layer, int castShadows, bool receiveShadows, int submeshIndex);
    void Destroy() override;

    // Draws the stored submesh whatever the subset asked; nothing without a mesh.
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    uint32_t GetMeshHandle() const override;
    // Runs of them go to the device's batching, as mesh renderers' do.
    bool CanBatch() const override { return GetMesh() != nullptr; }
    bool CanDynamicBatch() const override { return true; }
    void RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                        const VertexInputBindings& bindings) override;
    Mesh* GetBatchMesh() const override { return GetMesh(); }
    Mesh* GetMesh() const { return m_MeshNode.IsLinked() ? m_Mesh : nullptr; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    static MeshIntermediateRenderer* Create();

protected:
    MeshIntermediateRenderer();

private:
    ListenerListNode m_MeshNode; // on the mesh's users list; the mesh unlinks it when it goes
    Mesh* m_Mesh;                // not owned; meaningful only while the node is linked
    int m_SubMeshIndex;
};

// A mesh renderer whose sorting order decides among equal distances (UI canvases).
class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    void Destroy() override;
    uint16_t GetCustomSortValue() const override { return static_cast<uint16_t>(m_SortingOrder); }

    static MeshIntermediateRendererWithDistanceSortingOrder* Create(int16_t sortingOrder);

private:
    MeshIntermediateRendererWithDistanceSortingOrder() : m_SortingOrder(0) {}
    int16_t m_SortingOrder;
};

// The renderers of one camera or of the whole scene: scene nodes and world
// bounds in two parallel arrays, which culling walks by index.
class IntermediateRenderers
{
public:
    ~IntermediateRenderers() { Clear(0); }
    void Add(IntermediateRenderer& renderer);
    // Destroys the renderers from firstIndex on.
    void Clear(int firstIndex);
    int GetCount() const { return static_cast<int>(m_SceneNodes.size()); }
    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    SceneRendererList GetList() const;

private:
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
};

// The transform type of a fixed matrix: 0 when all three axes have length
// 1 within the tolerance, 2 when one has length 0, 1 when the longest over
// the shortest is within 1 + tolerance, else 2.
int ComputeTransformType(const Matrix4x4f& matrix, float tolerance);

// Graphics.DrawMesh: the mesh's local bounds (a zero box without a mesh),
// drawn by the camera only, or by every camera of the frame when it is null.
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Orvix::Material> material, int layer, int castShadows,
                                                      bool receiveShadows, int submeshIndex, Camera* camera);
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                         PPtr<Orvix::Material> material, int layer, int castShadows,
                                                         bool receiveShadows, int submeshIndex, Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRendererWithSortingOrder(const Matrix4x4f& matrix, Mesh* mesh,
                                                                      int16_t sortingOrder, const AABB& localBounds,
                                                                      PPtr<Orvix::Material> material, int layer,
                                                                      int castShadows, bool receiveShadows,
                                                                      int submeshIndex, Camera* camera);
void AddToIntermediateRenderers(IntermediateRenderer& renderer, Camera* camera);

// The scene's list, drawn by every camera; emptied at the end of each frame.
IntermediateRenderers& GetSceneIntermediateRenderers();
// The camera's own list; null while nothing was queued for it.
IntermediateRenderers* GetCameraIntermediateRenderers(const Camera& camera);
// After the camera rendered (unless its render keeps them).
void ClearCameraIntermediateRenderers(Camera& camera);
// End of frame: the scene's list, and the lists of cameras that are gone.
void ClearFrameIntermediateRenderers();
// Runtime start-up and shutdown: the pools, and every list at shutdown.
void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
