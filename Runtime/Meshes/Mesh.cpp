/*
 * Creates, serializes and tears down the mesh asset, and registers its class with the factory that
 * makes instances by class. A mesh made from code gets its instance ID, is reset and is then told
 * it was created, in that order; one made by the factory is only constructed here. One Transfer
 * template per type describes its stored fields, with bounds going through a small wrapper.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
Object* MeshFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Mesh>(label);
}

// The bounds as stored: m_Center, then m_Extent.
struct StoredAABB
{
    // A reference, so that a read through the wrapper fills the caller's box directly; the wrapper
    // must not outlive that box.
    AABB& box;

    static const char* GetTypeString() { return CommonString(AABB); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center");
        transfer.Transfer(box.m_Extent, "m_Extent");
    }
};
}

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    StoredAABB bounds = {localAABB};
    transfer.Transfer(bounds, "localAABB");
}

Mesh::Mesh(MemLabelIdentifier label)
    : NamedObject(label), m_SubMeshes(1), m_MeshCompression(0), m_IsReadable(true), m_KeepVertices(false),
      m_KeepIndices(false), m_MeshUsageFlags(0), m_InstanceOwner(0), m_ObjectUsers(this)
{
}

Mesh::~Mesh() {}

Mesh* Mesh::Create()
{
    Mesh* mesh = NewObjectWithLabel<Mesh>(kMemBaseObject);
    if (mesh == nullptr || Object::AssignNewInstanceID(mesh) == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->OnCreatedOrLoaded(kAwakeInstantiated);
    return mesh;
}

// The users forget the mesh before it goes; they unlink themselves or are
// unlinked here.
void Mesh::MainThreadCleanup()
{
    // The message has to go out before Clear, which empties the list and would leave nobody to
    // hear it.
    m_ObjectUsers.SendMessage(kOnDidModifyMeshDelete);
    m_ObjectUsers.Clear();
    NamedObject::MainThreadCleanup();
}

// The stored form keeps the fields of an empty mesh in their file order;
// the vertex, index, skin and blend-shape fields join with the mesh data.
template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes");
    transfer.Transfer(m_MeshCompression, "m_MeshCompression");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_KeepVertices, "m_KeepVertices");
    // The four one-byte fields end here; starting on a four-byte boundary they fill 4 bytes, so
    // the bounds follow without padding. Adding or removing one would change that.
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaFlagAlignBytes);
    StoredAABB bounds = {m_LocalAABB};
    transfer.Transfer(bounds, "m_LocalAABB");
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
INSTANTIATE_OBJECT_TRANSFER(Mesh)

void RegisterClass_Mesh()
{
    // The base class is registered only when its record is missing, so this works whether or not
    // NamedObject was registered earlier.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Mesh, ClassID_NamedObject, "Mesh", sizeof(Mesh), MeshFactory, false, false);
}
