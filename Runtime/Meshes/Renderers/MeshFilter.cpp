/*
 * Passes a filter's mesh on to the MeshRenderer and the mesh particle emitter of the same game
 * object. Loading and the component-added message go through AssignMeshToRenderers, which leaves a
 * receiver alone when it already holds this mesh, while SetSharedMesh stores a new mesh and hands
 * it over without comparing. GetInstantiatedMesh swaps the mesh for one whose instance owner is
 * this filter. The receivers are looked up at each call, so no pointer to them is kept here.
 */
#include "Runtime/Meshes/Renderers/MeshFilter.h"

#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Meta flag of m_Mesh.
const uint32_t kMeshFilterMeshMetaFlags = 0x800;

Object* MeshFilterFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MeshFilter>(label);
}

// A renderer or emitter added after the filter was loaded gets its mesh here.
void HandleFilterComponentAdded(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderers();
}

// Matches the exact class ID, so a component of a class derived from MeshRenderer is not found.
// Null without a game object or renderer, which callers take as nothing to update.
MeshRenderer* MeshRendererOf(const MeshFilter& filter)
{
    Orvix::GameObject* go = filter.GetGameObjectPtr();
    return go != nullptr ? ObjectCast<MeshRenderer>(go->QueryComponentExactClassID(ClassID_MeshRenderer)) : nullptr;
}

// The legacy mesh particle emitter beside the filter, which takes its mesh too.
Orvix::Component* MeshEmitterOf(const MeshFilter& filter)
{
    Orvix::GameObject* go = filter.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentByType(ClassID_MeshParticleEmitter) : nullptr;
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
    // The renderer does not serialize its own mesh reference, so after a load it has no mesh until
    // the filter hands it over.
    AssignMeshToRenderers();
}

void MeshFilter::AssignMeshToRenderers()
{
    MeshRenderer* renderer = MeshRendererOf(*this);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
    if (Orvix::Component* emitter = MeshEmitterOf(*this))
    {
        IParticleSystem& particles = GetParticleSystemModuleSlot().Get();
        int current = 0;
        // An emitter for which GetEmitterMesh returns false is left alone; otherwise instance IDs
        // are compared, so no mesh object has to be resolved here.
        if (particles.GetEmitterMesh(*emitter, current) && current != m_Mesh.GetInstanceID())
            particles.SetEmitterMesh(*emitter, m_Mesh.GetInstanceID());
    }
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Not compared first: a renderer that already holds this reference resolves it again, and
    // stops there if the result is the mesh it has cached.
    if (MeshRenderer* renderer = MeshRendererOf(*this))
        renderer->SetSharedMesh(m_Mesh);
    if (Orvix::Component* emitter = MeshEmitterOf(*this))
        GetParticleSystemModuleSlot().Get().SetEmitterMesh(*emitter, m_Mesh.GetInstanceID());
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

// A mesh already made for this filter is the answer. A shared mesh with
// vertex data is copied, so editing the instance never changes the asset
// other filters draw; a mesh without CPU data (or none) cannot be copied, so
// it is reset and becomes the filter's own, named after the filter.
Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    // Ownership is an instance ID kept in the mesh, so a second call returns the same mesh, while
    // another filter with the same reference has a different ID and does not take the mesh for its
    // own.
    if (mesh != nullptr && mesh->GetInstanceOwner() == GetInstanceID())
        return mesh;
    // Outside play mode nothing destroys the instance again: it stays behind.
    if (!IsPlayModeActive())
        ErrorStringWithContext("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                               "Please use MeshFilter.sharedMesh instead.",
                               GetInstanceID());
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = Mesh::Create();
        if (copy == nullptr || !CopySerialized(*mesh, *copy))
            return nullptr;
        // A mesh named Rock gives a copy named Rock Instance. Name and owner are set before
        // SetSharedMesh, so the receivers get a finished mesh.
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->SetInstanceOwner(GetInstanceID());
        SetSharedMesh(PPtr<Mesh>(copy));
        return copy;
    }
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
    mesh->SetName(GetName());
    mesh->SetInstanceOwner(GetInstanceID());
    // A mesh that was reset is the same object under the same ID, and m_Mesh already names it.
    // Only a newly created mesh has to be stored and handed over.
    if (mesh->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

void RegisterClass_MeshFilter()
{
    // The base class record must exist before the derived class is registered, so it is made here
    // if nobody has done it yet.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_MeshFilter, ClassID_Component, "MeshFilter", sizeof(MeshFilter), MeshFilterFactory, false,
                          false);
}

void InitializeClass_MeshFilter()
{
    RegisterMessageHandler(ClassID_MeshFilter, kOnDidAddComponent, &HandleFilterComponentAdded, ClassID_Component);
}
