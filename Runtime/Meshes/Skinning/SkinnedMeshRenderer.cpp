#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "Runtime/Meshes/Mesh/StoredAABB.h"
#include "Runtime/Meshes/Mesh/VertexLayout.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
const SkinnedMeshAnimatorHooks* AnimatorHooks()
{
    return GetSkinnedMeshAnimatorHook().Get();
}

GfxDevice* GetGfxDevicePtr()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}

// Shown only in debug views of the stored data.
const uint32_t kSkinDebugMetaFlag = 0x800;
// Weights at or below this take no part in skinning.
const float kBlendShapeWeightEpsilon = 0.0001f;
// Records per device batch kept on the stack.
const int kStackRecords = 99;
const int kClassID_Animator = 95;


// What one skin-matrix job of an Animator-driven renderer needs; the bone
// nodes follow the record. The job holds the mesh data with the bind poses.
struct AnimatorSkinningJobData
{
    const SkinnedMeshAnimatorHooks* hooks; // as installed when the job was made
    Object* animator;
    SharedMeshData* sharedData;
    Matrix4x4f* out;
    int count;
    uint16_t rootNode;
    uint16_t nodes[1];
};

void AnimatorSkinningJob(void* userData)
{
    AnimatorSkinningJobData* data = static_cast<AnimatorSkinningJobData*>(userData);
    if (!data->hooks->ComputeSkinMatrices(*data->animator, data->nodes, data->count, data->rootNode,
                                              data->sharedData->m_BindPose.data(), data->out))
    {
        for (int i = 0; i < data->count; ++i)
            data->out[i].SetIdentity();
    }
    data->sharedData->Release();
    ORVIX_FREE(kMemTempJobAlloc, data);
}

// The per-frame list of visible, enabled renderers in active game objects.
SkinnedMeshRenderer* s_VisibleHead = nullptr;
SkinnedMeshRenderer* s_VisibleTail = nullptr;
int s_VisibleCount = 0;

// Bindings are the device's skinning job indices: small and reused.
std::vector<int> s_FreeBindings;
int s_NextBinding = 1;

int AllocateSkinBinding()
{
    if (!s_FreeBindings.empty())
    {
        const int binding = s_FreeBindings.back();
        s_FreeBindings.pop_back();
        return binding;
    }
    return s_NextBinding++;
}

Object* SkinnedMeshRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SkinnedMeshRenderer>(label);
}

void HandleSkinnedMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->ForgetCachedMesh();
}

// The mesh rebuilds what skinning reads from it (its skin caches) itself.
void HandleSkinnedMeshModified(Object*, int, MessageData&)
{
}

// Copies every channel the source layout has and the target has too, vertex
// by vertex, from the source bytes into the target's layout.
void CopyVertexChannels(const ChannelLayout& fromLayout, const VertexStream* fromStreams, const uint8_t* from,
                        const VertexData& to, int vertexCount)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& source = fromLayout.channels[c];
        const ChannelInfo& dest = to.GetChannel(c);
        if (source.dimension == 0 || dest.dimension == 0 || source.format != dest.format)
            continue;
        const size_t bytes =
            static_cast<size_t>(GetVertexChannelFormatSize(source.format)) * std::min(source.dimension, dest.dimension);
        const VertexStream& in = fromStreams[source.stream];
        const VertexStream& out = to.GetStream(dest.stream);
        for (int v = 0; v < vertexCount; ++v)
            memcpy(to.GetDataPtr() + out.offset + static_cast<size_t>(v) * out.stride + dest.offset,
                   from + in.offset + static_cast<size_t>(v) * in.stride + source.offset, bytes);
    }
}

void MergeBox(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    AABB moved;
    TransformAABB(AABB(box), matrix, moved);
    out.Encapsulate(moved.GetMin());
    out.Encapsulate(moved.GetMax());
}
}

ORVIX_DEFINE_HOOK_SLOT(SkinnedMeshAnimator, const SkinnedMeshAnimatorHooks*)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererSkinnedMesh), m_Quality(0), m_UpdateWhenOffscreen(false),
      m_AABB(Vector3f::zero, Vector3f::zero), m_DirtyAABB(true), m_SkinBinding(0), m_CachedMesh(nullptr),
      m_RootSkeletonIndex(0), m_CachedAnimator(nullptr), m_CachedBlendShapeCount(0), m_IsVisible(false),
      m_SkinnedVertexBuffer(nullptr), m_SkinnedVertexBufferUsage(-1), m_SkinnedVertexBufferSize(0), m_SourceChannels(0),
      m_SkinPending(false), m_SkinPoseBuffer(nullptr), m_MeshUserNode(this), m_VisiblePrevious(nullptr),
      m_VisibleNext(nullptr), m_InVisibleList(false)
{
    m_ClothID = 0;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Normally gone at cleanup already; a renderer never cleaned up must not stay listed.
    m_IsVisible = false;
    UpdateVisibleListMembership();
    if (!m_AnimatorSkinFence.IsEmpty())
        SyncFence(m_AnimatorSkinFence);
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", kSkinDebugMetaFlag);
    transfer.TransferWithTypeString(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", CommonString(bool),
                                    kSkinDebugMetaFlag | kMetaFlagAlignBytes);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kMetaFlagHideInEditor | kMetaFlagAlignBytes);
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    StoredAABB bounds = {m_AABB};
    transfer.Transfer(bounds, "m_AABB");
    transfer.TransferWithTypeString(m_DirtyAABB, "m_DirtyAABB", CommonString(bool),
                                    kMetaFlagHideInEditor | kMetaFlagAlignBytes);
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
INSTANTIATE_OBJECT_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f::zero, Vector3f::zero);
}

void SkinnedMeshRenderer::MainThreadCleanup()
{
    ReleaseSkinBinding();
    m_MeshUserNode.Clear();
    m_CachedMesh = nullptr;
    m_IsVisible = false;
    UpdateVisibleListMembership();
    DropAnimatorBinding();
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr)
    {
        if (m_SkinPoseBuffer != nullptr)
            device->DeleteGPUSkinPoseBuffer(m_SkinPoseBuffer);
        if (m_SkinnedVertexBuffer != nullptr)
            device->DeleteVertexBuffer(m_SkinnedVertexBuffer);
    }
    m_SkinPoseBuffer = nullptr;
    m_SkinnedVertexBuffer = nullptr;
    Renderer::MainThreadCleanup();
}

void SkinnedMeshRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (m_SkinPoseBuffer == nullptr && device != nullptr)
        m_SkinPoseBuffer = device->CreateGPUSkinPoseBuffer();
    Renderer::OnCreatedOrLoaded(mode);
    UpdateCachedMesh();
    UpdateVisibleListMembership();
    TransformChanged();
}

void SkinnedMeshRenderer::Deactivate(int operation)
{
    Renderer::Deactivate(operation);
    UpdateVisibleListMembership();
    DropAnimatorBinding();
}

void SkinnedMeshRenderer::UpdateSceneMembership()
{
    if (GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() &&
        (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        QueueSceneUpdate(true);
        TransformChanged();
    }
    UpdateVisibleListMembership();
    Renderer::UpdateSceneMembership();
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    m_IsVisible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    UpdateVisibleListMembership();
    m_SkinPending = true;
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    m_IsVisible = false;
    UpdateVisibleListMembership();
}

void SkinnedMeshRenderer::UpdateVisibleListMembership()
{
    const bool wanted = m_IsVisible && IsEnabledAndActive();
    if (wanted == m_InVisibleList)
        return;
    if (wanted)
    {
        m_VisiblePrevious = s_VisibleTail;
        m_VisibleNext = nullptr;
        if (s_VisibleTail != nullptr)
            s_VisibleTail->m_VisibleNext = this;
        else
            s_VisibleHead = this;
        s_VisibleTail = this;
        ++s_VisibleCount;
    }
    else
    {
        if (m_VisiblePrevious != nullptr)
            m_VisiblePrevious->m_VisibleNext = m_VisibleNext;
        else
            s_VisibleHead = m_VisibleNext;
        if (m_VisibleNext != nullptr)
            m_VisibleNext->m_VisiblePrevious = m_VisiblePrevious;
        else
            s_VisibleTail = m_VisiblePrevious;
        m_VisiblePrevious = m_VisibleNext = nullptr;
        --s_VisibleCount;
    }
    m_InVisibleList = wanted;
}

int SkinnedMeshRenderer::GetVisibleCount()
{
    return s_VisibleCount;
}

// --- Mesh and bones ------------------------------------------------------------------------------

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Dereference();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    const bool changed = mesh != GetCachedMesh();
    if (changed)
    {
        // A job may still write the vertex buffer from the old mesh.
        ReleaseSkinBinding();
        m_CachedMesh = mesh;
        SetDirty();
        m_TransformDirty = true;
        m_MeshUserNode.Clear();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUserNode);
    }
    m_CachedBlendShapeCount = mesh != nullptr ? static_cast<int>(mesh->GetBlendShapeData().channels.size()) : 0;
    DropAnimatorBinding();
    // Last, so the skin reads the new mesh's blend-shape count, not the old one's.
    if (changed && mesh != nullptr && GetCloth() != nullptr)
        ReskinForCloth();
}

void SkinnedMeshRenderer::ForgetCachedMesh()
{
    ReleaseSkinBinding();
    m_MeshUserNode.Clear();
    m_CachedMesh = nullptr;
    m_CachedBlendShapeCount = 0;
    SetDirty();
}

uint32_t SkinnedMeshRenderer::GetMeshHandle() const
{
    const Mesh* mesh = GetCachedMesh();
    return mesh != nullptr ? mesh->GetMeshHandle() : 0;
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform> >& bones)
{
    if (&bones != &m_Bones)
        m_Bones = bones;
    if (!m_Bones.empty())
        DropAnimatorBinding();
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (m_RootBone.GetInstanceID() != 0)
    {
        if (Transform* root = ObjectCast<Transform>(Object::IDToPointer(m_RootBone.GetInstanceID())))
            return root;
    }
    return GetTransform();
}

int SkinnedMeshRenderer::GetEffectiveQuality() const
{
    if (m_Quality != 0)
        return m_Quality;
    const int weights = GetRenderSettingsServices().GetBlendWeights();
    return weights == 1 || weights == 2 ? weights : 4;
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    QueueSceneUpdate(GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy());
    SetDirty();
}

void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

AABB SkinnedMeshRenderer::GetLocalBounds()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_LocalAABB : m_AABB;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    const int count = std::min(static_cast<int>(m_BlendShapeWeights.size()), m_CachedBlendShapeCount);
    return index >= 0 && index < count ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (index < 0 || index >= m_CachedBlendShapeCount)
    {
        ErrorString(Format("Array index (%d) is out of bounds (size=%d)", index,
                           static_cast<int>(m_BlendShapeWeights.size())).c_str());
        return;
    }
    if (static_cast<size_t>(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(m_CachedBlendShapeCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

// --- Animator seam -------------------------------------------------------------------------------

void SkinnedMeshRenderer::DropAnimatorBinding()
{
    if (!m_AnimatorSkinFence.IsEmpty())
        SyncFence(m_AnimatorSkinFence);
    if (m_CachedAnimator != nullptr)
        GetEventManager().RemoveEvent(m_CachedAnimator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    m_SkeletonIndices.clear();
    m_CachedAnimator = nullptr;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    // The Animator rebinds (its skeleton may differ) or goes.
    if (eventKind == kEventAnimatorDataReleased || eventKind == kEventObjectDestroyed)
        static_cast<SkinnedMeshRenderer*>(userData)->DropAnimatorBinding();
}

void SkinnedMeshRenderer::BindToAnimator()
{
    DropAnimatorBinding();
    Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr)
        return;
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetSharedMeshData().m_BindPose.size())
    {
        ErrorStringWithContext("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    if (AnimatorHooks() == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Object* animator = nullptr;
    Transform* animatorTransform = &GetGameObject().GetTransform();
    for (; animatorTransform != nullptr; animatorTransform = animatorTransform->GetParent())
        if ((animator = animatorTransform->GetGameObject().QueryComponentByType(kClassID_Animator)) != nullptr)
            break;
    if (animator == nullptr)
        return;
    // The mesh is skinned relative to its root bone's node, or to the node
    // of its own path when it names none.
    m_RootSkeletonIndex = 0;
    if (animatorTransform != &GetGameObject().GetTransform())
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        if (rootHash == 0)
        {
            const Transform& own = GetGameObject().GetTransform();
            const EngineString path = own.GetPathFrom(animatorTransform);
            rootHash = ComputeCRC32(path.c_str(), path.size());
        }
        if (rootHash == 0 || !AnimatorHooks()->MapBoneHashes(*animator, &rootHash, 1, &m_RootSkeletonIndex))
            return;
    }
    m_CachedAnimator = animator;
    if (!GetEventManager().AddEvent(animator, &SkinnedMeshRenderer::OnAnimatorEvent, this))
        ErrorString("SkinnedMeshRenderer could not listen to its Animator: out of event memory");
    m_SkeletonIndices.resize(hashes.size());
    if (!AnimatorHooks()->MapBoneHashes(*animator, hashes.data(), static_cast<int>(hashes.size()),
                                        m_SkeletonIndices.data()))
        m_SkeletonIndices.clear();
}

bool SkinnedMeshRenderer::ScheduleAnimatorSkinning(Mesh& mesh, int boneCount, SkinMeshInfo* info, JobBatchDispatcher* batch)
{
    if (AnimatorHooks() == nullptr || m_CachedAnimator == nullptr || boneCount < 1 ||
        m_SkeletonIndices.size() < static_cast<size_t>(boneCount))
        return false;
    AnimatorSkinningJobData* data = static_cast<AnimatorSkinningJobData*>(ORVIX_MALLOC_NULL(
        kMemTempJobAlloc, sizeof(AnimatorSkinningJobData) + sizeof(uint16_t) * static_cast<size_t>(boneCount)));
    if (data == nullptr)
        return false;
    data->hooks = AnimatorHooks();
    data->animator = m_CachedAnimator;
    data->sharedData = &mesh.AcquireSharedMeshData();
    data->out = info->cachedPose;
    data->count = boneCount;
    data->rootNode = m_RootSkeletonIndex;
    std::copy(m_SkeletonIndices.begin(), m_SkeletonIndices.begin() + boneCount, data->nodes);
    JobFence* animatorFence = AnimatorHooks()->GetEvaluationFence(*m_CachedAnimator);
    const JobFence dependency = animatorFence != nullptr ? *animatorFence : JobFence();
    JobFence fence;
    if (GetJobScheduler() == nullptr)
        AnimatorSkinningJob(data); // tools and tests without workers: nothing runs before it
    else if (batch != nullptr)
        batch->ScheduleJob(fence, &AnimatorSkinningJob, data, dependency);
    else
        ScheduleJob(fence, &AnimatorSkinningJob, data, dependency);
    // The chain goes on from this job: skins of other renderers on the same
    // Animator follow it, and the Animator waits for it before posing again.
    if (animatorFence != nullptr)
        *animatorFence = fence;
    m_AnimatorSkinFence = fence;
    info->fence = fence;
    return true;
}

// --- Bone matrices and bounds --------------------------------------------------------------------

bool SkinnedMeshRenderer::GetBoneMatrices(int count, Matrix4x4f* out)
{
    const Mesh* mesh = GetCachedMesh();
    if (m_Bones.empty() && mesh != nullptr && !mesh->GetSharedMeshData().m_BindPose.empty())
        return GetAnimatorBoneMatrices(count, out);
    if (count < 1 || static_cast<size_t>(count) > m_Bones.size())
        return false;
    bool resolved = false;
    for (int i = 0; i < count; ++i)
    {
        const Transform* bone = ObjectCast<Transform>(Object::IDToPointer(m_Bones[i].GetInstanceID()));
        if (bone != nullptr)
        {
            out[i] = bone->GetLocalToWorldMatrix();
            resolved = true;
        }
        else
            out[i].SetIdentity();
    }
    return resolved;
}

bool SkinnedMeshRenderer::GetAnimatorBoneMatrices(int count, Matrix4x4f* out)
{
    if (m_SkeletonIndices.empty())
        BindToAnimator();
    if (count < 1 || static_cast<size_t>(count) > m_SkeletonIndices.size() || AnimatorHooks() == nullptr ||
        m_CachedAnimator == nullptr)
        return false;
    // The Animator gives the bones relative to the mesh's root node, on which
    // this renderer's root stands: in the world they are seen from there.
    std::vector<Matrix4x4f> identities(count);
    if (!AnimatorHooks()->ComputeSkinMatrices(*m_CachedAnimator, m_SkeletonIndices.data(), count, m_RootSkeletonIndex,
                                              identities.data(), out))
        return false;
    Matrix4x4f rootWorld;
    if (const Transform* root = GetActualRootBone())
        rootWorld.SetTR(root->GetPosition(), root->GetRotation());
    for (int i = 0; i < count; ++i)
        out[i] = rootWorld * out[i];
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f& base, MinMaxAABB& out)
{
    Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr)
        return false;
    const SharedMeshData& data = mesh->GetSharedMeshData();
    const int boneCount = static_cast<int>(data.m_BindPose.size());
    if (boneCount == 0 || data.m_Skin.empty())
        return false;
    std::vector<Matrix4x4f> bones(boneCount);
    if (!GetBoneMatrices(boneCount, bones.data()))
        return false;
    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    if (boxes.empty())
        return false;
    out.Init();
    for (int i = 0; i < boneCount; ++i)
    {
        if (boxes[i].IsValid())
            MergeBox(boxes[i], base * bones[i], out);
    }
    return out.IsValid();
}

bool SkinnedMeshRenderer::IsSkinned(const Mesh* mesh) const
{
    return mesh == nullptr || !mesh->GetSharedMeshData().m_Skin.empty();
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    const Transform* root = GetActualRootBone();
    const Mesh* mesh = GetCachedMesh();
    const Vector3f position = root != nullptr ? root->GetPosition() : Vector3f::zero;
    const Quaternionf rotation = root != nullptr ? root->GetRotation() : Quaternionf::identity();
    const int rootType = root != nullptr ? root->CalculateTransformType() : 0;
    const bool skinned = IsSkinned(mesh);
    const Matrix4x4f rootMatrix = root != nullptr ? root->GetLocalToWorldMatrix() : Matrix4x4f();
    if (skinned || GetCloth() != nullptr || rootType == 0)
    {
        m_WorldMatrix.SetTR(position, rotation);
        m_TransformType = rootType & 4;
    }
    else
    {
        m_WorldMatrix = rootMatrix;
        m_TransformType = root != nullptr ? root->CalculateTransformType() : 0;
    }
    if (GetEffectiveQuality() != 1)
        m_TransformType |= 2;

    Matrix4x4f inverseNoScale;
    inverseNoScale.SetTRInverse(position, rotation);
    if (m_UpdateWhenOffscreen && skinned)
    {
        MinMaxAABB world;
        if (CalculateBoneBounds(Matrix4x4f(), world))
        {
            m_WorldAABB = AABB(world);
            TransformAABB(m_WorldAABB, inverseNoScale, m_LocalAABB);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        MinMaxAABB local;
        if (!skinned && mesh != nullptr)
        {
            m_AABB = mesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (root != nullptr && CalculateBoneBounds(root->GetWorldToLocalMatrix(), local))
        {
            m_AABB = AABB(local);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB(Vector3f::zero, Vector3f::zero);
    }
    if (rootType != 0)
    {
        TransformAABB(m_AABB, rootMatrix, m_WorldAABB);
        TransformAABB(m_AABB, inverseNoScale * rootMatrix, m_LocalAABB);
    }
    else
    {
        m_LocalAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, m_WorldAABB);
    }
}

// --- Skin preparation ----------------------------------------------------------------------------

bool SkinnedMeshRenderer::CanSkinOnDevice() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return m_SkinPoseBuffer != nullptr && settings != nullptr && settings->gpuSkinning &&
           GetGraphicsCaps().hasGPUSkinning;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkin(int flags, JobBatchDispatcher* batch)
{
    m_SkinPending = false;
    Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const SharedMeshData& data = mesh->GetSharedMeshData();
    const VertexData& vertices = data.m_VertexData;
    const int vertexCount = static_cast<int>(vertices.GetVertexCount());
    if (vertexCount == 0 || vertices.GetDataPtr() == nullptr)
        return nullptr;
    // The kernels read and write the positions at the start of stream 0 (a
    // transformed copy may bring another layout until the next upload).
    const ChannelInfo& positions = vertices.GetChannel(VertexChannel::Position);
    if (!positions.IsValid() || positions.stream != 0 || positions.offset != 0)
        return nullptr;

    int blendCount = std::min(static_cast<int>(m_BlendShapeWeights.size()), m_CachedBlendShapeCount);
    while (blendCount > 0 && !(m_BlendShapeWeights[blendCount - 1] > kBlendShapeWeightEpsilon))
        --blendCount;

    int boneCount = static_cast<int>(data.m_BindPose.size());
    if (boneCount > 0 && !mesh->ValidateBoneIndices())
    {
        ErrorStringWithContext("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    bool animatorBones = false;
    if (boneCount > 0 && !data.m_Skin.empty())
    {
        if (m_Bones.empty())
        {
            if (m_SkeletonIndices.empty())
                BindToAnimator();
            animatorBones = !m_SkeletonIndices.empty();
            if (!animatorBones)
                boneCount = 0;
        }
        else if (m_Bones.size() < static_cast<size_t>(boneCount))
            return nullptr;
    }
    else
        boneCount = 0;

    const bool onDevice = boneCount > 0 && blendCount == 0 && (flags & kSkinMayUseDevice) != 0 && CanSkinOnDevice();
    m_SourceChannels = vertices.GetChannelMask();
    SkinMeshInfo* info = AllocateSkinMeshInfo(boneCount, blendCount);
    info->vertexCount = vertexCount;
    info->memExport = onDevice;

    const Transform* root = GetActualRootBone();
    Matrix4x4f rootInverse;
    if (root != nullptr)
        rootInverse.SetTRInverse(root->GetPosition(), root->GetRotation());
    if (boneCount > 0)
    {
        info->bonesPerVertex = GetEffectiveQuality();
        info->influences = mesh->GetSkinForBoneCount(info->bonesPerVertex);
        bool posed = info->influences != nullptr;
        if (posed && animatorBones)
            posed = ScheduleAnimatorSkinning(*mesh, boneCount, info, batch);
        else if (posed)
        {
            posed = GetBoneMatrices(boneCount, info->cachedPose);
            if (posed)
                MultiplyMatrixArrayWithBase4x4(rootInverse, info->cachedPose, data.m_BindPose.data(), info->cachedPose,
                                               boneCount);
        }
        if (!posed)
        {
            FreeSkinMeshInfo(info);
            return nullptr;
        }
    }
    else
    {
        // Without bones the vertices keep their stored shape; a cloth takes
        // them with the root's world scale (its frame has the root's axes and
        // scale, no translation). With blend shapes there is no room for it.
        if (blendCount == 0 && root != nullptr && GetCloth() != nullptr)
        {
            Matrix3x3f scale;
            root->GetWorldScale(scale);
            *info->cachedPose = Matrix4x4f(scale);
        }
        else
            info->cachedPose = nullptr;
    }
    if (blendCount > 0)
    {
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + blendCount, info->blendshapeWeights);
        info->blendshapes = &mesh->GetBlendShapeData();
    }

    const VertexStream& stream = vertices.GetStream(0);
    info->inVertices = vertices.GetDataPtr() + stream.offset;
    info->inStride = info->outStride = stream.stride;
    const size_t bufferSize = static_cast<size_t>(stream.stride) * vertexCount;

    if ((flags & kSkinLeaveVertexBuffer) == 0)
    {
        GfxDevice& device = GetGfxDevice();
        if (m_SkinnedVertexBuffer == nullptr)
            m_SkinnedVertexBuffer = device.CreateVertexBuffer();
        const int usage = onDevice ? kGfxBufferUsageTransformFeedback
                                   : (device.GetRenderer() == kGfxRendererNone ? kGfxBufferUsageStream
                                                                               : kGfxBufferUsageDynamic);
        if (m_SkinnedVertexBuffer != nullptr && (usage != m_SkinnedVertexBufferUsage || bufferSize != m_SkinnedVertexBufferSize))
        {
            ReleaseSkinBinding();
            device.UpdateVertexBuffer(m_SkinnedVertexBuffer, usage, 0, bufferSize, nullptr, 0);
            m_SkinnedVertexBufferUsage = usage;
            m_SkinnedVertexBufferSize = bufferSize;
        }
    }
    if (onDevice)
    {
        info->deviceInfluences = mesh->GetSkinBuffer(info->bonesPerVertex);
        return info;
    }
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    // Only stream 0 is deformed; a channel laid out in another stream (a
    // transformed copy keeps its source's layout until the next upload) has
    // offsets that mean nothing inside it.
    info->skinNormals = normal.dimension != 0 && normal.stream == 0;
    info->skinTangents = tangent.dimension != 0 && tangent.stream == 0;
    info->normalOffset = normal.offset;
    info->tangentOffset = tangent.offset;
    if ((flags & kSkinToClothVertices) != 0)
    {
        m_ClothVertices.resize(bufferSize);
        info->outVertices = m_ClothVertices.data();
    }
    return info;
}

// --- Queuing on the device -----------------------------------------------------------------------

void SkinnedMeshRenderer::ReleaseSkinBinding()
{
    if (m_SkinBinding == 0)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->WaitSkinningJob(static_cast<uint32_t>(m_SkinBinding));
    s_FreeBindings.push_back(m_SkinBinding);
    m_SkinBinding = 0;
}

bool SkinnedMeshRenderer::QueueSkinOnDevice(SkinMeshInfo* info, bool lastDeviceRecord, SkinningJobRecord* out)
{
    ReleaseSkinBinding();
    GfxDevice& device = GetGfxDevice();
    Mesh* mesh = GetCachedMesh();
    if (info->memExport)
    {
        if (!info->fence.IsEmpty())
            SyncFence(info->fence);
        device.UpdateSkinPoseBuffer(m_SkinPoseBuffer, info->cachedPose, info->boneCount);
        MeshDrawBuffers buffers;
        memset(&buffers, 0, sizeof(buffers));
        if (mesh != nullptr)
            mesh->GetDrawBuffers(buffers, m_SourceChannels, nullptr);
        if (buffers.streamCount > 0 && buffers.streams[0].buffer != nullptr && info->deviceInfluences != nullptr)
        {
            device.RunGpuSkinning(buffers.streams[0], static_cast<VertexBuffer*>(info->deviceInfluences),
                                  m_SkinPoseBuffer, m_SkinnedVertexBuffer, info->vertexCount, info->bonesPerVertex,
                                  m_SourceChannels, lastDeviceRecord);
        }
        FreeSkinMeshInfo(info);
        return false;
    }
    if (m_SkinnedVertexBuffer == nullptr || mesh == nullptr)
    {
        FreeSkinMeshInfo(info);
        return false;
    }
    // The job keeps the data it reads alive through mesh edits.
    info->sharedData = &mesh->AcquireSharedMeshData();
    m_SkinBinding = AllocateSkinBinding();
    out->jobIndex = static_cast<uint32_t>(m_SkinBinding);
    // The record begins with its destination slot.
    out->destinationAddress = &info->deviceOutput;
    out->buffer = m_SkinnedVertexBuffer;
    out->writeOffset = 0;
    out->writeSize = static_cast<uint32_t>(m_SkinnedVertexBufferSize);
    return true;
}

bool SkinnedMeshRenderer::SkinNow()
{
    SkinMeshInfo* info = PrepareSkin(0, nullptr);
    if (info == nullptr)
        return false;
    SkinningJobRecord record;
    memset(&record, 0, sizeof(record));
    if (QueueSkinOnDevice(info, true, &record))
        GetGfxDevice().ScheduleSkinningJobs(&DeformSkinnedMeshJob, &record, 1);
    return true;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes()
{
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinMeshInfo*> infos;
    int lastDevice = -1;
    {
        JobBatchDispatcher batch(0, JobBatchDispatcher::kBatchSizeManual);
        for (SkinnedMeshRenderer* r = s_VisibleHead; r != nullptr; r = r->m_VisibleNext)
        {
            if (r->GetCloth() != nullptr)
                continue;
            if (SkinMeshInfo* info = r->PrepareSkin(kSkinMayUseDevice, &batch))
            {
                if (info->memExport)
                    lastDevice = static_cast<int>(infos.size());
                renderers.push_back(r);
                infos.push_back(info);
            }
        }
        batch.KickJobs();
    }
    if (infos.empty())
        return;
    SkinningJobRecord stackRecords[kStackRecords];
    std::vector<SkinningJobRecord> heapRecords;
    SkinningJobRecord* records = stackRecords;
    if (infos.size() > static_cast<size_t>(kStackRecords))
    {
        heapRecords.resize(infos.size());
        records = heapRecords.data();
    }
    int count = 0;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        memset(&records[count], 0, sizeof(SkinningJobRecord));
        if (renderers[i]->QueueSkinOnDevice(infos[i], static_cast<int>(i) == lastDevice, &records[count]))
            ++count;
    }
    if (count > 0)
        GetGfxDevice().ScheduleSkinningJobs(&DeformSkinnedMeshJob, records, count);
}

// --- Cloth ---------------------------------------------------------------------------------------

void SkinnedMeshRenderer::SetCloth(Object* cloth)
{
    const int id = cloth != nullptr ? cloth->GetInstanceID() : 0;
    if (id == m_ClothID)
        return;
    m_ClothID = id;
    m_SkinPending = true;
}

void SkinnedMeshRenderer::HandSkinToCloth(const SkinMeshInfo& info, bool writeBack)
{
    Object* cloth = GetCloth();
    if (cloth == nullptr || m_ClothVertices.empty() || !GetPhysicsModuleSlot().IsInstalled())
        return;
    uint8_t* base = m_ClothVertices.data();
    Vector3f* normals = info.skinNormals ? reinterpret_cast<Vector3f*>(base + info.normalOffset) : nullptr;
    void* tangents = info.skinTangents ? base + info.tangentOffset : nullptr;
    // Positions lead each vertex of stream 0.
    GetPhysicsModuleSlot().Get().SetClothSkinnedData(*cloth, reinterpret_cast<Vector3f*>(base), normals, tangents,
                                                    info.outStride, writeBack);
}

void SkinnedMeshRenderer::ReskinForCloth()
{
    SkinMeshInfo* info = PrepareSkin(kSkinLeaveVertexBuffer | kSkinToClothVertices, nullptr);
    if (info == nullptr)
        return;
    DeformSkinnedMesh(*info);
    HandSkinToCloth(*info, true);
    FreeSkinMeshInfo(info);
}

void SkinnedMeshRenderer::UpdateAllClothSkinnedMeshes(std::vector<SkinnedMeshRenderer*>& out)
{
    out.clear();
    for (SkinnedMeshRenderer* r = s_VisibleHead; r != nullptr; r = r->m_VisibleNext)
    {
        if (r->GetCloth() == nullptr)
            continue;
        // Also makes the vertex buffer the simulated vertices go to.
        SkinMeshInfo* info = r->PrepareSkin(kSkinToClothVertices, nullptr);
        if (info == nullptr)
            continue;
        DeformSkinnedMesh(*info);
        r->HandSkinToCloth(*info, false);
        FreeSkinMeshInfo(info);
        out.push_back(r);
    }
}

void SkinnedMeshRenderer::UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    GfxDevice* device = GetGfxDevicePtr();
    for (SkinnedMeshRenderer* r : renderers)
    {
        const size_t bytes = r->m_ClothVertices.size();
        const Transform* root = r->GetActualRootBone();
        const Mesh* mesh = r->GetCachedMesh();
        if (bytes == 0 || mesh == nullptr || root == nullptr)
            continue;
        if (device != nullptr && r->m_SkinnedVertexBuffer != nullptr && bytes == r->m_SkinnedVertexBufferSize)
        {
            r->ReleaseSkinBinding();
            if (void* mapped = device->BeginVertexBufferWrite(r->m_SkinnedVertexBuffer, 0, bytes))
            {
                memcpy(mapped, r->m_ClothVertices.data(), bytes);
                device->EndVertexBufferWrite(r->m_SkinnedVertexBuffer, bytes);
            }
            else
                device->UpdateVertexBuffer(r->m_SkinnedVertexBuffer, r->m_SkinnedVertexBufferUsage, 0, bytes,
                                           r->m_ClothVertices.data(), 0);
        }
        // Bounds in the root's local space: the vertices are in its frame
        // without translation, scale applied.
        const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
        const int stride = vertices.GetStream(0).stride;
        const int count = stride > 0 ? static_cast<int>(bytes / static_cast<size_t>(stride)) : 0;
        Matrix4x4f toLocal = root->GetWorldToLocalMatrix() * root->GetLocalToWorldMatrixNoScale();
        MinMaxAABB box;
        for (int i = 0; i < count; ++i)
        {
            Vector3f p;
            memcpy(&p, r->m_ClothVertices.data() + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof(p));
            box.Encapsulate(toLocal.MultiplyPoint3(p));
        }
        if (count > 0)
        {
            r->m_AABB = AABB(box);
            r->m_DirtyAABB = false;
            r->SetDirty();
        }
    }
}

// --- Drawing -------------------------------------------------------------------------------------

void SkinnedMeshRenderer::Render(int subsetIndex, const VertexInputBindings& bindings)
{
    Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr)
        return;
    if ((m_SkinPending || m_SkinnedVertexBuffer == nullptr) && !SkinNow())
        return;
    if (m_SkinnedVertexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties != nullptr)
        device.SetShaderProperties(*m_CustomProperties);
    ReleaseSkinBinding();
    MeshDrawBuffers buffers;
    memset(&buffers, 0, sizeof(buffers));
    mesh->GetDrawBuffers(buffers, bindings.channelMask, nullptr);
    if (buffers.streamCount == 0 || buffers.indexBuffer == nullptr)
        return;
    buffers.streams[0].buffer = m_SkinnedVertexBuffer;
    DrawSubmesh(buffers, *mesh, bindings, subsetIndex);
}

// --- Baking --------------------------------------------------------------------------------------

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr)
        return;
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo* info = PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    if (info != nullptr)
    {
        const SharedMeshData& source = mesh->GetSharedMeshData();
        if (&target != mesh)
        {
            target.SetBoneWeights(nullptr, 0);
            target.SetBindposes(nullptr, 0);
        }
        const VertexData& from = source.m_VertexData;
        std::vector<uint8_t> skinned(static_cast<size_t>(info->outStride) * info->vertexCount);
        info->outVertices = skinned.data();
        DeformSkinnedMesh(*info);
        // The source as it is (the target may be the source), with the
        // deformed stream 0 in place; then channel by channel into the
        // target's own layout.
        const ChannelLayout fromLayout = from.GetChannelLayout();
        VertexStream fromStreams[kVertexStreamCount];
        std::copy(from.GetStreams(), from.GetStreams() + kVertexStreamCount, fromStreams);
        std::vector<uint8_t> whole(from.GetDataPtr(), from.GetDataPtr() + from.GetDataSize());
        if (fromStreams[0].offset + skinned.size() <= whole.size())
            memcpy(whole.data() + fromStreams[0].offset, skinned.data(), skinned.size());
        ChannelFormat formats[VertexChannel::Count];
        from.GetChannelFormats(formats);
        if (target.SetVertexCountAndChannelFormats(info->vertexCount, m_SourceChannels, m_SourceChannels, formats))
            CopyVertexChannels(fromLayout, fromStreams, whole.data(), target.GetVertexData(), info->vertexCount);
        FreeSkinMeshInfo(info);
        if (&target != mesh)
        {
            target.SetSubMeshCount(mesh->GetSubMeshCount(), false);
            std::vector<uint32_t> indices;
            for (size_t s = 0; s < mesh->GetSubMeshCount(); ++s)
            {
                mesh->GetIndices(s, indices);
                target.SetIndicesFromInts(s, indices.data(), static_cast<uint32_t>(indices.size()),
                                          mesh->GetSubMesh(s).topology);
            }
        }
        target.MarkDataChanged(m_SourceChannels, true);
        const Transform* own = GetTransform();
        MinMaxAABB box;
        if (own != nullptr && CalculateBoneBounds(own->GetWorldToLocalMatrixNoScale(), box))
            target.SetBounds(AABB(box));
    }
    m_RootBone = savedRoot;
}

void RegisterClass_SkinnedMeshRenderer()
{
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_SkinnedMeshRenderer, ClassID_Renderer, "SkinnedMeshRenderer",
                          sizeof(SkinnedMeshRenderer), SkinnedMeshRendererFactory, false, true);
}

void InitializeClass_SkinnedMeshRenderer()
{
    RegisterMessageHandler(ClassID_SkinnedMeshRenderer, kOnDidModifyMeshDelete, &HandleSkinnedMeshDeleted, ClassID_Mesh);
    RegisterMessageHandler(ClassID_SkinnedMeshRenderer, kOnDidModifyMesh, &HandleSkinnedMeshModified,
                           kMessageParameterNone);
}

void CleanupClass_SkinnedMeshRenderer()
{
    s_FreeBindings.clear();
    s_FreeBindings.shrink_to_fit();
}
