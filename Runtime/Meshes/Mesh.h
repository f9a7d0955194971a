#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scene/ListenerList.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Serialization/SerializeMacros.h"

class Mesh;
ORVIX_PPTR_TYPE_STRING(Mesh)

enum MeshTopology
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5
};

// One submesh: a range of the index data and the vertices it uses.
struct SubMesh
{
    uint32_t firstByte;   // offset of the first index in the index data (a multiple of 2)
    uint32_t indexCount;
    int32_t topology;     // MeshTopology
    uint32_t firstVertex; // 0 and 0 for an empty submesh
    uint32_t vertexCount;
    AABB localAABB;

    SubMesh() : firstByte(0), indexCount(0), topology(kMeshTopologyTriangles), firstVertex(0), vertexCount(0) {}

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 43: the geometry asset. This first slice holds what an empty mesh
// has (one empty submesh, the readability and usage flags, the local
// bounds) and the list of the components that use the mesh; vertex data,
// editing and device buffers come later.
class Mesh : public NamedObject
{
public:
    explicit Mesh(MemLabelIdentifier label);
    ~Mesh() override;

    int GetClassIDVirtual() const override { return ClassID_Mesh; }
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;

    // A new mesh made from code (a new instance ID, reset, created).
    static Mesh* Create();

    bool GetIsReadable() const { return m_IsReadable; }
    int GetVertexCount() const { return 0; }
    size_t GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SubMeshes[index]; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }

    // The filter this mesh was instantiated for; 0 for none.
    int GetInstanceOwner() const { return m_InstanceOwner; }
    void SetInstanceOwner(int ownerInstanceID) { m_InstanceOwner = ownerInstanceID; }

    // Components that use the mesh; they hear "OnDidModifyMeshDelete" when it goes.
    void AddObjectUser(ListenerListNode& node) { m_ObjectUsers.AddNode(node); }
    size_t GetObjectUserCount() const { return m_ObjectUsers.size(); }

private:
    std::vector<SubMesh> m_SubMeshes; // one empty submesh for a new mesh
    uint8_t m_MeshCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    int m_MeshUsageFlags;
    AABB m_LocalAABB;
    int m_InstanceOwner;              // not serialized
    ListenerList m_ObjectUsers;
};

void RegisterClass_Mesh();
