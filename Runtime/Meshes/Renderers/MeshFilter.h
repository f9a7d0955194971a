#pragma once
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

// Class 33: names the mesh its game object's MeshRenderer draws, and hands
// it over whenever it changes or a renderer is added.
class MeshFilter : public Orvix::Component
{
public:
    explicit MeshFilter(MemLabelIdentifier label);
    ~MeshFilter() override;

    ORVIX_DECLARE_CLASS_ID(MeshFilter)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    PPtr<Mesh> GetMeshPPtr() const { return m_Mesh; }
    // Stores the mesh and gives it to the game object's MeshRenderer.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The mesh made unique to this filter (see the definition).
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // Gives the mesh to the MeshRenderer when that holds another one.
    void AssignMeshToRenderers();

private:
    PPtr<Mesh> m_Mesh; // null by default
};

void RegisterClass_MeshFilter();
void InitializeClass_MeshFilter();
