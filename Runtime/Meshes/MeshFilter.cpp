/*
 * Holds a game object's mesh reference and passes it on to the MeshRenderer on the same object.
 * The mesh is passed on after loading, when a component is added and when a new mesh is set, so
 * filter and renderer may arrive in either order. GetInstantiatedMesh marks a mesh as the filter's
 * own by storing the filter's instance ID in it.
 */
#include "Runtime/Meshes/MeshFilter.h"

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
// Meta flag of m_Mesh.
const uint32_t kMeshFilterMeshMetaFlags = 0x800;

Object* MeshFilterFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MeshFilter>(label);
}

// Covers a renderer added after the filter: it had no chance to receive the mesh when the filter
// was loaded.
void HandleFilterComponentAdded(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderers();
}

// Null when the filter has no game object yet or the object has no MeshRenderer, so callers test
// the result.
MeshRenderer* MeshRendererOf(const MeshFilter& filter)
{
    Orvix::GameObject* go = filter.GetGameObjectPtr();
    return go != nullptr ? ObjectCast<MeshRenderer>(go->QueryComponentExactClassID(ClassID_MeshRenderer)) : nullptr;
}
}

MeshFilter::MeshFilter(MemLabelIdentifier label) : Orvix::Component(label) {}

MeshFilter::~MeshFilter() {}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshFilterMeshMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
INSTANTIATE_OBJECT_TRANSFER(MeshFilter)

void MeshFilter::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    AssignMeshToRenderers();
}

void MeshFilter::AssignMeshToRenderers()
{
    MeshRenderer* renderer = MeshRendererOf(*this);
    // The comparison makes repeated calls cheap, since loading and each added component lead here.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // No comparison is needed: the renderer itself returns early when the mesh it resolves is the
    // one it has cached.
    if (MeshRenderer* renderer = MeshRendererOf(*this))
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

// A mesh already made for this filter is the answer. Otherwise a mesh with
// vertex data would be copied; meshes hold none yet, so the filter's own
// mesh (or a new one when it has none) becomes the filter's: reset, named
// after the filter and owned by it.
Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    // The owner ID makes later calls return the same mesh without resetting it again.
    if (mesh != nullptr && mesh->GetInstanceOwner() == GetInstanceID())
        return mesh;
    if (mesh == nullptr)
    {
        mesh = Mesh::Create();
        if (mesh == nullptr)
            return nullptr;
    }
    else
    {
        mesh->Reset();
        mesh->OnCreatedOrLoaded(kAwakeInstantiated);
    }
    // Name and owner are set before SetSharedMesh, so the renderer receives a finished mesh.
    mesh->SetName(GetName());
    mesh->SetInstanceOwner(GetInstanceID());
    // Only a newly created mesh gets past this test; a reset one is already the one m_Mesh refers
    // to.
    if (mesh->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

void RegisterClass_MeshFilter()
{
    // The parent's record comes first because the registration below names it as the base class.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_MeshFilter, ClassID_Component, "MeshFilter", sizeof(MeshFilter), MeshFilterFactory, false,
                          false);
}

void InitializeClass_MeshFilter()
{
    RegisterMessageHandler(ClassID_MeshFilter, kOnDidAddComponent, &HandleFilterComponentAdded, ClassID_Component);
}
