#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include <cstdint>
#include <vector>
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Shaders/Material.h"

class Transform;
class LODGroup;

// Class 25 (abstract): what every drawable component has in common: the
// drawable core, its materials and the submesh each draws, the enabled flag
// and its membership of the culling scene, the transform and bounds the
// render loop reads, the property block, the light probe setting, and the
// sorting layer and order.
//
// Scene membership: adding is deferred and removing is immediate. An enabled
// renderer is queued on a process-wide list that ProcessPendingSceneUpdates
// (the pre-render step) walks before culling, so renderers enabled during a
// frame join together; a disabled one leaves at once and never draws again.
class Renderer;
// Told when a renderer linked to a LOD group goes; installed by the area that owns LOD groups.
typedef void (*LODGroupUnlinkFunction)(LODGroup& group, Renderer& renderer);
EngineHookSlot<LODGroupUnlinkFunction>& GetLODGroupUnlinkHook();

class Renderer : public Orvix::Component, public BaseRenderer
{
public:
    Renderer(MemLabelIdentifier label, RendererType type);
    ~Renderer() override;

    ORVIX_DECLARE_CLASS_ID(Renderer)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(int operation) override;

    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled);
    // Stores the wish (a derived class clears it while it has nothing to
    // draw) and updates the scene membership.
    void SetVisible(bool wish);
    bool IsEnabledAndActive() const;

    // --- Culling scene --------------------------------------------------------------------------
    // -1 while not in the scene.
    int GetSceneHandle() const { return m_SceneHandle; }
    // The scene moved the renderer's node.
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }
    void SceneWentAway() override;
    bool IsQueuedForSceneUpdate() const;
    // true: queues the renderer (at the front) unless queued; false: unqueues it.
    void QueueSceneUpdate(bool queue);
    // Every queued renderer, most recently queued first, is unqueued and its
    // membership updated; one that queues itself again waits for the next pass.
    static void ProcessPendingSceneUpdates();
    virtual void UpdateSceneMembership();
    void AddToScene();
    void RemoveFromScene();
    // Writes bounds, layer, the cull-callback flag and the LOD fields into the scene node.
    void UpdateSceneInfo();
    // The LOD group that lists the renderer sets its index and the mask of
    // the group's levels that hold the renderer (0, 0 without a group); the
    // scene node follows at once when the renderer is in the scene.
    void SetLODGroupInfo(int groupIndex, uint32_t lodMask);
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    uint32_t GetLODMask() const { return m_LODMask; }
    void UpdateLODInfo();
    // The LOD group that linked the renderer, or null; a renderer stays with
    // the first group that lists it. The group is told when the renderer goes.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // Both fire the object event of their kind to the renderer's listeners
    // and send the script message.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // Sends OnWillRenderObject to the game object's scripts.
    void RendererWillRender() override;
    bool WantsWillRenderCallback() const override;
    int GetLayer() const override;

    // --- Transform and bounds -------------------------------------------------------------------
    // The game object's transform; while the renderer draws part of a static
    // batch (it has subset indices), the batch root's, or null for identity.
    Transform* GetTransform() const;
    void UpdateTransformInfo() override;
    // Recomputes the local bounds; the derived classes fill them.
    virtual void UpdateLocalAABB() {}
    // The transform moved: world matrix and bounds are recomputed when read.
    void TransformChanged();
    // The bounds changed; the scene refreshes the node before the next cull.
    void SetDirty();

    // --- Property block -------------------------------------------------------------------------
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies the renderer's block out; without one the output is emptied.
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    MaterialPropertyBlock& GetOrCreatePropertyBlock();
    void ClearPropertyBlock();

    // --- Materials ------------------------------------------------------------------------------
    void FetchDrawFields() const override;
    const void* GetMaterialReferencesAddress() const override
    {
        return m_Materials.empty() ? nullptr : m_Materials.data();
    }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // Unchecked: callers keep the index below the count.
    PPtr<Orvix::Material> GetMaterial(int index) const override { return m_Materials[index]; }
    void SetMaterial(PPtr<Orvix::Material> material, int index) { m_Materials[index] = material; }
    // New slots are empty; the subset indices follow when in use.
    void SetMaterialCount(int count);
    // The renderer's own instance of the material of the slot (made once,
    // then stored in the slot, growing the count when needed).
    Orvix::Material* GetAndInstantiateMaterial(int index);

    int GetSubsetIndex(int index) const override
    {
        return m_SubsetIndices.empty() ? index : static_cast<int>(m_SubsetIndices[index]);
    }
    void SetSubsetIndex(int index, int subset);
    void ResizeSubsetIndices();
    void ClearSubsetIndices();
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }

    // --- Sorting ------------------------------------------------------------------------------
    int GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int id);
    int GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);

    // --- Stored settings ----------------------------------------------------------------------
    int GetLightProbeUsage() const override { return m_LightProbeUsage; }
    void SetLightProbeUsage(int usage) { m_LightProbeUsage = usage; }
    int GetStaticBatchRootInstanceID() const { return m_StaticBatchRoot.GetInstanceID(); }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

private:
    void UpdateSortingKey();
    void UpdateSortingLayerValue();

    int m_LightProbeUsage;                  // stored as the flag m_UseLightProbes (== 1)
    int m_SceneHandle;                      // -1 while not in the scene
    uint16_t m_LODGroupIndex;               // of the LOD group that lists the renderer
    uint32_t m_LODMask;                     // bit i: that group's level i holds the renderer; 0 without a group
    LODGroup* m_LODGroup;                   // linked group; null for none
    // Links of the pending scene-update list; unlinked: both null and not the head.
    Renderer* m_PendingPrevious;
    Renderer* m_PendingNext;
    // On that list. Kept apart from the links so that asking touches only the
    // renderer: the batch delete thread destroys renderers the main thread
    // took off the list while it queues others.
    bool m_QueuedForSceneUpdate;

    PPtr<Transform> m_StaticBatchRoot;
    uint8_t m_Enabled;
    bool m_VisibilityWish;
    int m_SortingLayerID;
    int16_t m_SortingOrder;
    uint16_t m_SortingLayerValue; // position of the layer relative to the default layer
    // Last, beside what the derived classes keep for the loops (FetchDrawFields).
    std::vector<PPtr<Orvix::Material> > m_Materials; // one per drawn submesh
    std::vector<uint32_t> m_SubsetIndices;            // empty, or as long as m_Materials
};

void RegisterClass_Renderer();
void InitializeClass_Renderer();
