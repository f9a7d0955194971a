#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Renderers/Renderer.h"

class Mesh;

// Class 227: draws one billboard asset at its game object's position, scaled
// by the object's scale and turned about the vertical axis by its rotation,
// with the batch material and render mesh the billboard batch manager keeps
// for the asset; runs of billboards draw as one batch.
class BillboardRenderer : public Renderer
{
public:
    explicit BillboardRenderer(MemLabelIdentifier label);
    ~BillboardRenderer() override;

    ORVIX_DECLARE_CLASS_ID(BillboardRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;

    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }
    void SetBillboard(PPtr<BillboardAsset> asset);

    void UpdateSceneMembership() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    int GetMaterialCount() const override { return 1; }
    PPtr<Orvix::Material> GetMaterial(int index) const override;
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    bool CanBatch() const override { return true; }
    bool CanDynamicBatch() const override { return GetBatchMaterial() != nullptr; }
    void RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                        const VertexInputBindings& bindings) override;

    bool IsRegistered() const { return m_Registered; }
    float GetBillboardScaleX() const { return m_ScaleX; }
    float GetBillboardScaleY() const { return m_ScaleY; }
    float GetBillboardRotation() const { return m_Rotation; }
    // The tree wind's phase for this billboard, set by its tree before each
    // draw; the shader sways the quad by it.
    float GetWindValue() const { return m_Extra; }
    void SetWindValue(float value) { m_Extra = value; }

    // The batch material and render mesh its asset's registry record last
    // handed it; null before the first refresh after registering.
    Orvix::Material* GetBatchMaterial() const;
    Mesh* GetRenderMesh() const;

private:
    friend class BillboardRendererRegistry;
    void Register();
    void Unregister();
    void SetBatchData(PPtr<Orvix::Material> material, PPtr<Mesh> mesh);
    void ApplyCameraProperties() const;
    void RenderSingle(const VertexInputBindings& bindings) const;

    PPtr<BillboardAsset> m_Billboard;
    // Held by instance ID: a batch can go while a record still names it.
    PPtr<Orvix::Material> m_BatchMaterial;
    PPtr<Mesh> m_RenderMesh;
    bool m_Registered;
    float m_ScaleX;
    float m_ScaleY;
    float m_Rotation; // radians about the vertical axis, [0, 2 pi)
    float m_Extra; // the instance data's fourth value: the wind phase
};

// The registered billboard renderers by asset. Before each camera draws,
// after the batch manager's own refresh, every asset's renderers are handed
// the batch material and render mesh the manager now has for it, only when
// they changed since the last refresh. Main thread.
class BillboardRendererRegistry
{
public:
    // Links the renderer at the end of its asset's record; a known asset
    // gives it the record's last material and mesh.
    void Register(BillboardRenderer& renderer);
    void Unregister(BillboardRenderer& renderer);
    void Refresh();
    int GetRecordCount() const { return static_cast<int>(m_Records.size()); }

private:
    struct Record
    {
        std::vector<BillboardRenderer*> renderers;
        // False until a refresh stored the first values: no real pair
        // equals "none yet", so that refresh always hands them out.
        bool handedOut = false;
        PPtr<Orvix::Material> material;
        PPtr<Mesh> mesh;
    };
    std::map<int, Record> m_Records;
};

// Made on first use.
BillboardRendererRegistry& GetBillboardRendererRegistry();
// Null until something registered.
BillboardRendererRegistry* GetBillboardRendererRegistryPtr();
void DestroyBillboardRendererRegistry();

// Cuts a list of billboards (their render meshes' vertex and index counts)
// into runs drawn as one batch each: a run ends before the billboard that
// would take it past 65,535 vertices (16-bit indices) or 32,000 indices;
// without batching every billboard is a run. Fills the index one past each
// run's last billboard.
void SplitBillboardRuns(const uint32_t* vertexCounts, const uint32_t* indexCounts, int count, bool batching,
                        std::vector<int>& runEnds);

// Hands the device the billboard camera vectors of the camera whose view it holds.
void ApplyBillboardCameraProperties();

void RegisterClass_BillboardRenderer();
