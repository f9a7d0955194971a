/*
 * Draws submeshes of a cached mesh and keeps that cache in step with the mesh reference.
 * SetSharedMesh and loading both end in UpdateCachedMesh, which resolves the reference and links
 * m_MeshNode into the mesh's users list. The mesh's messages come back through the handlers:
 * deletion drops the cache, and other changes mark the transform and bounds dirty. Drawing,
 * bounds, batch index and mesh handle read the mesh through GetCachedMesh and have an answer for
 * null.
 */
#include "Runtime/Meshes/Renderers/MeshRenderer.h"

#include <algorithm>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* MeshRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MeshRenderer>(label);
}

void HandleRendererMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->ForgetCachedMesh();
}

void HandleRendererMeshChanged(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->TransformChanged();
}
}

MeshRenderer::MeshRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererMesh), m_MeshNode(this), m_CachedMesh(nullptr), m_TreeProperties(false)
{
}

MeshRenderer::~MeshRenderer() {}

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", kMetaFlagHideInEditor);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
INSTANTIATE_OBJECT_TRANSFER(MeshRenderer)

void MeshRenderer::MainThreadCleanup()
{
    // Unlinked first, so the mesh's users list no longer holds a node of a renderer that is going
    // away.
    m_MeshNode.Clear();
    m_CachedMesh = nullptr;
    Renderer::MainThreadCleanup();
}

void MeshRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Renderer::OnCreatedOrLoaded(mode);
    // Either order with the filter's hand-over works: a mesh set earlier is resolved again and
    // stays cached, and one set later arrives through SetSharedMesh.
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Subset indices are dropped only when a mesh was cached before. The first mesh after a load finds
// nothing cached, so the indices read from the file survive.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    // Compared through GetCachedMesh, not m_CachedMesh: once the old mesh has unlinked the node
    // this is null, so a new mesh at the same address is still linked and cached.
    if (mesh == GetCachedMesh())
        return;
    // Static-batch subsets belong to the old mesh.
    if (GetCachedMesh() != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    // Clearing the subset indices moves GetTransform from the batch root back to the renderer's
    // own transform, so the matrix must be fetched again as well as the bounds.
    TransformChanged();
    // The node leaves the old list before it joins the new one. With a null mesh it stays
    // unlinked.
    m_MeshNode.Clear();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::ForgetCachedMesh()
{
    // Only the resolved pointer goes; m_Mesh keeps its reference.
    m_CachedMesh = nullptr;
    SetDirty();
}

void MeshRenderer::Render(int subsetIndex, const VertexInputBindings& bindings)
{
    Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr)
        return;
    // The block has to reach the device before the draw that reads it.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderProperties(*m_CustomProperties);
    DrawMeshSubmesh(bindings, *mesh, subsetIndex, m_AdditionalVertexStreams.Dereference());
}

void MeshRenderer::UpdateLocalAABB()
{
    const Mesh* mesh = GetCachedMesh();
    if (mesh == nullptr)
    {
        m_LocalAABB = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const size_t submeshCount = mesh->GetSubMeshCount();
    // Without submeshes the whole mesh's bounds are used, which also keeps submeshCount - 1 below
    // from wrapping around.
    if (GetSubsetIndices().empty() || submeshCount == 0)
    {
        m_LocalAABB = mesh->GetLocalAABB();
        return;
    }
    // Subsets past the last submesh draw the last one, so they bound it too.
    if (GetMaterialCount() == 1)
    {
        // For example, subset 5 of a mesh with 3 submeshes takes min(5, 2), the bounds of submesh
        // 2.
        m_LocalAABB = mesh->GetSubMesh(std::min<size_t>(GetSubsetIndex(0), submeshCount - 1)).localAABB;
        return;
    }
    MinMaxAABB box;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        const AABB& sub = mesh->GetSubMesh(std::min<size_t>(GetSubsetIndex(i), submeshCount - 1)).localAABB;
        box.Encapsulate(sub.GetMin());
        box.Encapsulate(sub.GetMax());
    }
    // With no materials the loop adds nothing, and a box that is not valid becomes a zero-size one
    // at the local origin.
    m_LocalAABB = box.IsValid() ? AABB(box) : AABB(Vector3f::zero, Vector3f::zero);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    const Mesh* mesh = GetCachedMesh();
    return mesh != nullptr && !GetSubsetIndices().empty() ? mesh->GetInstanceID() : 0;
}

void MeshRenderer::RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                                  const VertexInputBindings& bindings)
{
    DrawNodesBatched(nodes, nodeCount, dynamicBatching && CanDynamicBatch(), bindings);
}

uint32_t MeshRenderer::GetMeshHandle() const
{
    const Mesh* mesh = GetCachedMesh();
    return mesh != nullptr ? mesh->GetMeshHandle() : 0;
}

void MeshRenderer::FetchDrawFields() const
{
    // Prefetches are hints: they change no result, only which cache lines are likely to be loaded
    // when drawing starts.
    Renderer::FetchDrawFields();
    // The cached mesh and its link, and the additional streams and tree flag after them.
    __builtin_prefetch(&m_MeshNode);
    __builtin_prefetch(&m_TreeProperties);
}

void RegisterClass_MeshRenderer()
{
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_MeshRenderer, ClassID_Renderer, "MeshRenderer", sizeof(MeshRenderer), MeshRendererFactory,
                          false, true);
}

void InitializeClass_MeshRenderer()
{
    RegisterMessageHandler(ClassID_MeshRenderer, kOnDidModifyMeshDelete, &HandleRendererMeshDeleted, ClassID_Mesh);
    RegisterMessageHandler(ClassID_MeshRenderer, kOnDidModifyMeshBounds, &HandleRendererMeshChanged, kMessageParameterNone);
    RegisterMessageHandler(ClassID_MeshRenderer, kOnDidModifyMesh, &HandleRendererMeshChanged, kMessageParameterNone);
}
