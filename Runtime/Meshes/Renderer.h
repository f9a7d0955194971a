#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Shaders/Material.h"

class Transform;

// Class 25 (abstract): what every drawable component has in common: the
// drawable core, its materials and the submesh each draws, the enabled flag,
// the light probe setting, and the sorting layer and order. Nothing draws yet:
// the renderer scene, culling and the render loops that read these come
// later, so enabling only stores the flag and the visibility wish.
class Renderer : public Orvix::Component, public BaseRenderer
{
public:
    Renderer(MemLabelIdentifier label, RendererType type);
    ~Renderer() override;

    int GetClassIDVirtual() const override { return ClassID_Renderer; }
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void WillDestroyComponent() override;

    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled);
    // A derived class clears the wish while it has nothing to draw.
    void SetVisible(bool wish) { m_VisibilityWish = wish; }
    bool IsEnabledAndActive() const;

    // --- Materials ------------------------------------------------------------------------------
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // Unchecked: callers keep the index below the count.
    PPtr<Orvix::Material> GetMaterial(int index) const { return m_Materials[index]; }
    void SetMaterial(PPtr<Orvix::Material> material, int index) { m_Materials[index] = material; }
    // New slots are empty; the subset indices follow when in use.
    void SetMaterialCount(int count);
    // The renderer's own instance of the material of the slot (made once,
    // then stored in the slot, growing the count when needed).
    Orvix::Material* GetAndInstantiateMaterial(int index);

    int GetSubsetIndex(int index) const { return m_SubsetIndices.empty() ? index : static_cast<int>(m_SubsetIndices[index]); }
    void SetSubsetIndex(int index, int subset);
    void ResizeSubsetIndices();
    void ClearSubsetIndices() { m_SubsetIndices.clear(); }
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }

    // --- Sorting ------------------------------------------------------------------------------
    int GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int id);
    int GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);

    // --- Stored settings ----------------------------------------------------------------------
    int GetLightProbeUsage() const { return m_LightProbeUsage; }
    void SetLightProbeUsage(int usage) { m_LightProbeUsage = usage; }
    int GetStaticBatchRootInstanceID() const { return m_StaticBatchRoot.GetInstanceID(); }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

private:
    void UpdateSortingKey();
    void UpdateSortingLayerValue();

    int m_LightProbeUsage;                  // stored as the flag m_UseLightProbes (== 1)

    std::vector<PPtr<Orvix::Material> > m_Materials; // one per drawn submesh
    std::vector<uint32_t> m_SubsetIndices;            // empty, or as long as m_Materials
    PPtr<Transform> m_StaticBatchRoot;
    uint8_t m_Enabled;
    bool m_VisibilityWish;
    int m_SortingLayerID;
    int16_t m_SortingOrder;
    uint16_t m_SortingLayerValue; // position of the layer relative to the default layer
};

void RegisterClass_Renderer();
