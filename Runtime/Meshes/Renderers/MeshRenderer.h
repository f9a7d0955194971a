#pragma once
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/ListenerList.h"

// Class 23: draws the mesh its game object's MeshFilter names, one submesh
// per material. It keeps the resolved mesh and is on that mesh's users
// list, so the mesh's deletion reaches it.
class MeshRenderer : public Renderer
{
public:
    explicit MeshRenderer(MemLabelIdentifier label);
    ~MeshRenderer() override;

    ORVIX_DECLARE_CLASS_ID(MeshRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // The filter's mesh: stored, then followed (UpdateCachedMesh).
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The mesh drawn: the reference resolved, null after the mesh was
    // deleted. A mesh unlinks its users when it goes, so an unlinked node
    // means no mesh even if the deletion message was not delivered.
    Mesh* GetCachedMesh() const { return m_MeshNode.IsLinked() ? m_CachedMesh : nullptr; }
    void UpdateCachedMesh();
    // The mesh has gone.
    void ForgetCachedMesh();

    // Draws the subset (clamped to the mesh's last submesh) of the cached
    // mesh with the property block, the additional mesh's streams appended.
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    // The cached mesh's bounds; with subset indices, those of the submeshes drawn.
    void UpdateLocalAABB() override;
    // The cached mesh's instance ID while drawing part of a static batch, else 0.
    int GetStaticBatchIndex() const override;
    // Statically batched renderers are drawn by their batch's ranges instead.
    bool CanBatch() const override { return GetStaticBatchIndex() == 0; }
    bool CanDynamicBatch() const override { return !m_TreeProperties; }
    // The run through the device's batching (DrawNodesBatched); merged only
    // when allowed and this renderer may be dynamically batched.
    void RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                        const VertexInputBindings& bindings) override;
    uint32_t GetMeshHandle() const override;
    void FetchDrawFields() const override;

    // Set while a tree keeps per-renderer values in the property block,
    // which a merged batch would lose.
    bool HasTreeProperties() const { return m_TreeProperties; }
    void SetTreeProperties(bool set) { m_TreeProperties = set; }

    int GetAdditionalVertexStreamsInstanceID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    void SetAdditionalVertexStreamsInstanceID(int instanceID) { m_AdditionalVertexStreams.SetInstanceID(instanceID); }

private:
    ListenerListNode m_MeshNode; // on the cached mesh's users list
    Mesh* m_CachedMesh;          // not owned; null without a mesh
    PPtr<Mesh> m_Mesh;           // copied from the MeshFilter; not serialized
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_TreeProperties;
};

void RegisterClass_MeshRenderer();
void InitializeClass_MeshRenderer();
