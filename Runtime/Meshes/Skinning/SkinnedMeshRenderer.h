#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include <cstdint>
#include <vector>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/ListenerList.h"

class GPUSkinPoseBuffer;
class JobBatchDispatcher;
class VertexBuffer;
struct SkinMeshInfo;

// Flags of SkinnedMeshRenderer::PrepareSkin.
enum
{
    kSkinLeaveVertexBuffer = 1, // the caller writes the result elsewhere (baking)
    kSkinToClothVertices = 2,   // the result goes to m_ClothVertices
    kSkinMayUseDevice = 8       // device (transform-feedback) skinning may be chosen
};

// Where an Animator's skeleton drives the bones of renderers without bone
// transforms. Until the animation module installs these, such renderers skin
// without bones (blend shapes only).
struct SkinnedMeshAnimatorHooks
{
    // The skeleton node index of every name hash; false when one is missing
    // (the animation module reports it).
    bool (*MapBoneHashes)(Object& animator, const uint32_t* hashes, int count, uint16_t* outIndices);
    // Writes `count` skin matrices (pose relative to the root node times the
    // bind poses) for the skeleton indices; false when it cannot.
    // May run on a job worker, after the job the Animator's fence held.
    bool (*ComputeSkinMatrices)(Object& animator, const uint16_t* skeletonIndices, int count, uint16_t rootIndex,
                                const Matrix4x4f* bindPoses, Matrix4x4f* out);
    // The Animator's fence of the last job reading its pose: the skin-matrix
    // job runs after it and then takes its place.
    JobFence* (*GetEvaluationFence)(Object& animator);
};
// Installed by the animation module; empty, skinned meshes keep their bind pose.
EngineHookSlot<const SkinnedMeshAnimatorHooks*>& GetSkinnedMeshAnimatorHook();

// Class 137: draws a mesh deformed every frame by bones (transforms) and by
// blend shapes weighted per renderer. The visible ones are skinned once a
// frame as jobs into their own vertex buffer (UpdateAllSkinnedMeshes); a draw
// waits for its renderer's job.
class SkinnedMeshRenderer : public Renderer
{
public:
    explicit SkinnedMeshRenderer(MemLabelIdentifier label);
    ~SkinnedMeshRenderer() override;

    ORVIX_DECLARE_CLASS_ID(SkinnedMeshRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void UpdateTransformInfo() override;
    void UpdateSceneMembership() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    uint32_t GetMeshHandle() const override;

    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    // The bound mesh (m_Mesh at the last rebind); null after its deletion.
    Mesh* GetCachedMesh() const { return m_MeshUserNode.IsLinked() ? m_CachedMesh : nullptr; }
    void UpdateCachedMesh();
    void ForgetCachedMesh();

    const std::vector<PPtr<Transform> >& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform> >& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    // The root bone when it is loaded, else the renderer's own transform.
    Transform* GetActualRootBone() const;
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    // m_Quality, or the current quality level's bone count when it is 0.
    int GetEffectiveQuality() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    AABB GetLocalBounds();
    void SetLocalBounds(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // Writes the current deformed shape into `target`, in the renderer's own
    // space without scale (the root bone is ignored while baking).
    void BakeMesh(Mesh& target);

    // The world matrix of every bone transform (identity for those that do
    // not resolve); false when none resolves or `count` is outside 1..bones.
    // Without bone transforms, the bones of the Animator's skeleton (false
    // when there is none to bind to).
    [[nodiscard]] bool GetBoneMatrices(int count, Matrix4x4f* out);
    // The job record of this frame's skinning, or null when there is nothing
    // to skin (see the flags above).
    SkinMeshInfo* PrepareSkin(int flags, JobBatchDispatcher* batch);

    // The per-frame skinning of every visible renderer without a cloth.
    static void UpdateAllSkinnedMeshes();
    // The cloth path, before the cloth step: skins every visible renderer
    // with a cloth into its cloth vertices and hands them to the cloth;
    // `out` gets the renderers handled.
    static void UpdateAllClothSkinnedMeshes(std::vector<SkinnedMeshRenderer*>& out);
    // After the cloth step: the simulated vertices into each renderer's
    // vertex buffer, and its bounds from them.
    static void UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& renderers);

    // The cloth this renderer hands its skinned vertices to; null for none.
    Object* GetCloth() const { return m_ClothID != 0 ? Object::IDToPointer(m_ClothID) : nullptr; }
    void SetCloth(Object* cloth);
    const std::vector<uint8_t>& GetClothVertices() const { return m_ClothVertices; }
    // After a mesh change with a cloth attached: skins the new mesh at once
    // and hands it to the cloth, which rebuilds from it and writes its
    // particles back into the cloth vertices.
    void ReskinForCloth();
    // Renderers in the per-frame list, in list order.
    static int GetVisibleCount();

    // Held while a job may still write the vertex buffer: the binding to release.
    int GetSkinBinding() const { return m_SkinBinding; }
    VertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    // Binds to the Animator above when bones come from a skeleton (a seam for the animation module).
    void BindToAnimator();

private:
    bool SkinNow();
    // Passes the cloth vertices (positions, normals when present, stride) to the cloth.
    void HandSkinToCloth(const SkinMeshInfo& info, bool writeBack);
    // Hands the record to the device: skins it on the device at once, or
    // appends a CPU job record for ScheduleSkinningJobs. False when nothing was appended.
    [[nodiscard]] bool QueueSkinOnDevice(SkinMeshInfo* info, bool lastDeviceRecord, struct SkinningJobRecord* out);
    void ReleaseSkinBinding();
    void DropAnimatorBinding();
    bool GetAnimatorBoneMatrices(int count, Matrix4x4f* out);
    // Queues the job writing the record's skin matrices from the Animator's
    // pose, after the job its fence holds; false when it cannot be made.
    [[nodiscard]] bool ScheduleAnimatorSkinning(Mesh& mesh, int boneCount, SkinMeshInfo* info, JobBatchDispatcher* batch);
    static void OnAnimatorEvent(void* userData, Object* animator, int eventKind);
    void UpdateVisibleListMembership();
    bool CanSkinOnDevice() const;
    bool IsSkinned(const Mesh* mesh) const;
    // Merged per-bone boxes under the bone matrices times `base`; false without one.
    bool CalculateBoneBounds(const Matrix4x4f& base, MinMaxAABB& out);

    // Stored.
    int m_Quality;
    bool m_UpdateWhenOffscreen;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform> > m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB;

    // In memory only.
    JobFence m_AnimatorSkinFence;
    int m_SkinBinding;
    Mesh* m_CachedMesh;
    std::vector<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex;
    Object* m_CachedAnimator;
    int m_CachedBlendShapeCount;
    bool m_IsVisible;
    VertexBuffer* m_SkinnedVertexBuffer;
    int m_SkinnedVertexBufferUsage;
    size_t m_SkinnedVertexBufferSize;
    std::vector<uint8_t> m_ClothVertices;
    int m_ClothID; // by instance ID: a cloth destroyed without unlinking is simply gone
    uint32_t m_SourceChannels;
    bool m_SkinPending;
    GPUSkinPoseBuffer* m_SkinPoseBuffer;
    ListenerListNode m_MeshUserNode;
    SkinnedMeshRenderer* m_VisiblePrevious; // links of the per-frame list
    SkinnedMeshRenderer* m_VisibleNext;
    bool m_InVisibleList;
};

void RegisterClass_SkinnedMeshRenderer();
void InitializeClass_SkinnedMeshRenderer();
void CleanupClass_SkinnedMeshRenderer();
