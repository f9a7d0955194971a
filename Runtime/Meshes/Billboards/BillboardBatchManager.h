#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Meshes/Billboards/BillboardAsset.h"

class MaterialPropertyBlock;
class Mesh;

// Groups the billboard assets in use, up to four assets and 32 images to a
// batch sharing one generated material that carries every asset's size and
// atlas layout, gives each asset a render mesh, and records batched
// billboard instances for one dynamically batched draw. Main thread.
class BillboardBatchManager
{
public:
    enum
    {
        kMaxSlots = 4,
        kMaxImages = 32,
        kInstanceWords = 8,
        kBatchVertexStride = 40,
        kBatchChannelMask = 29, // position, colour, uv0, uv1
    };

    BillboardBatchManager();
    ~BillboardBatchManager();
    BillboardBatchManager(const BillboardBatchManager&) = delete;
    BillboardBatchManager& operator=(const BillboardBatchManager&) = delete;

    // A user (renderer, terrain prototype) takes or drops an asset.
    void AddBillboardAsset(int assetID);
    void RemoveBillboardAsset(int assetID);

    // Null when the asset has no entry or no batch.
    Orvix::Material* GetRendererMaterial(int assetID);
    Orvix::Material* GetTreeMaterial(int assetID);
    Mesh* GetRenderMesh(int assetID);
    // The slot of the asset in its batch; -1 without one.
    int GetSlot(int assetID) const;
    int GetBatchCount() const { return static_cast<int>(m_Batches.size()); }
    // The assets of the asset's batch (its own included); 0 without one.
    int GetBatchAssetCount(int assetID) const;

    // Erases the entries no user holds any more.
    void PurgeUnusedAssets();
    // Retries waiting assets and follows edits of assets in batches.
    void RefreshBatches(bool faceCameraPosition);
    // The camera vectors the billboard shaders turn the quads with.
    void SetCameraProperties(MaterialPropertyBlock& block, const Matrix4x4f& cameraToWorld) const;
    // Everything one asset's billboard needs drawn for a camera, into block.
    void MakeMaterialProperties(MaterialPropertyBlock& block, const BillboardAsset& asset,
                                const Matrix4x4f& cameraToWorld, float a, float b, float c) const;

    // One batched draw: false when no batch uses the material.
    bool BeginBatch(Orvix::Material* material, const VertexInputBindings& bindings);
    void AddInstance(int assetID, const Vector3f& position, float scaleX, float scaleY, float rotation, float extra);
    void EndBatch();
    // Instances recorded since BeginBatch.
    int GetRecordedInstanceCount() const { return static_cast<int>(m_Instances.size() / kInstanceWords); }

    // Writes the vertices and rebased indices of the recorded instances, for
    // the device's billboard batching; slots: four BillboardAssetData (null
    // where empty). Returns the instance count.
    static int ExpandBillboardInstances(void* vertices, uint16_t* indices, uint32_t vertexBase, const void* slots,
                                        int slotCount, const void* words, int wordCount, uint32_t& outVertices,
                                        uint32_t& outIndices);

private:
    struct Batch;
    struct Entry
    {
        int key = 0;
        int references = 0;
        uint32_t materialHash = 0;
        uint32_t meshHash = 0;
        Batch* batch = nullptr;
        BillboardAssetData data;
        PPtr<Orvix::Material> material;
        Mesh* renderMesh = nullptr;
        // The device fence after the last draw that reads data (0: none).
        uint32_t cpuFence = 0;
    };
    struct Batch
    {
        uint32_t key = 0;
        Orvix::Material* rendererMaterial = nullptr;
        bool rendererMaterialDirty = true;
        Orvix::Material* treeMaterial = nullptr;
        bool treeMaterialDirty = true;
        std::vector<Entry*> slots;
    };

    bool AssignBatch(Entry& entry);
    // Waits until no queued draw reads the entry's data copy.
    static void WaitForReaders(Entry& entry);
    void RemoveFromBatch(Entry& entry);
    static uint32_t ComputeBatchKey(Orvix::Material* material);
    void BuildBatchMaterial(Batch& batch, Orvix::Material*& material);
    static void SetAssetProperties(Orvix::Material* material, std::map<int, Vector4f>* out,
                                   const BillboardAssetData& data, int slot, int& image);
    static Mesh* CreateRenderMesh(const BillboardAssetData& data, int slot);
    static int ImageTotal(const Batch& batch, const Entry* except);
    Entry* FindEntry(int assetID);
    const Entry* FindEntry(int assetID) const;

    std::map<int, Entry> m_Assets;
    std::set<Batch*> m_Batches;
    bool m_FaceCameraPosition = false;
    Batch* m_Current = nullptr;
    VertexInputBindings m_Bindings;
    std::vector<uint32_t> m_Instances;
    uint32_t m_VertexTotal = 0;
    uint32_t m_IndexTotal = 0;
};

// The process's manager, made on first use.
BillboardBatchManager& GetBillboardBatchManager();
// Null while no user has asked for it.
BillboardBatchManager* GetBillboardBatchManagerPtr();
void DestroyBillboardBatchManager();
