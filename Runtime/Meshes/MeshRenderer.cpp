/*
 * Keeps the mesh to draw twice, as a reference and as a cached raw pointer, and enlists a list
 * node with that mesh as one of its users. Loading and SetSharedMesh both end in UpdateCachedMesh,
 * which moves the node whenever the resolved mesh changes. A message about the mesh's deletion
 * clears the raw pointer again.
 */
#include "Runtime/Meshes/MeshRenderer.h"

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/TransferFunctions.h"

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
}

MeshRenderer::MeshRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererMesh), m_MeshNode(this), m_CachedMesh(nullptr)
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
    // The node leaves the mesh's user list before the base class cleans up.
    m_MeshNode.Clear();
    m_CachedMesh = nullptr;
    Renderer::MainThreadCleanup();
}

void MeshRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Renderer::OnCreatedOrLoaded(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// On the first call after loading the cached pointer is still null, so subset indices read with
// the renderer survive; only replacing an earlier mesh clears them.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == GetCachedMesh())
        return;
    // Static-batch subsets belong to the old mesh.
    if (GetCachedMesh() != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    // The node is taken off the old mesh's list before it joins another; with a null mesh it stays
    // in none.
    m_MeshNode.Clear();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::ForgetCachedMesh()
{
    // The reference in m_Mesh is kept, so a later UpdateCachedMesh resolves it afresh.
    m_CachedMesh = nullptr;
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
}
