#pragma once
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Scene/GameObject/ListenerList.h"

class Mesh;

// Class 64: a mesh as a convex hull or a triangle mesh. The cooked mesh is
// normally the mesh's shared one (the renderer service keeps it) with the
// transform's scale as the mesh scale; a scale that cannot be expressed so
// (mirrored, or skewed by more than 0.01) bakes a private mesh with the
// scale applied, released with the shape.
class MeshCollider : public Collider
{
public:
    explicit MeshCollider(MemLabelIdentifier label);
    ~MeshCollider() override;

    ORVIX_DECLARE_CLASS_ID(MeshCollider)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;

    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;
    // True on a concave collider is refused (reported).
    void SetIsTrigger(bool trigger) override;

    // Making a trigger concave is refused (reported).
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The mesh object (the physics does not know the Mesh class), or null.
    Object* GetSharedMeshObject() const;
    // The cooked mesh to use (null when the mesh is missing or unusable) and its scale.
    void* GetMeshAndScale(Vector3f& scale);
    // Whether the current shape uses the mesh's shared cooked mesh.
    bool UsesSharedMesh() const { return m_SharedMesh; }
    // Whether the current shape's triangles were cooked with their winding
    // turned (a mirrored, concave copy): its hits' barycentrics name the
    // source triangle's corners 0, 2, 1.
    bool HasFlippedTriangles() const { return m_FlippedTriangles; }

private:
    bool m_Convex;
    bool m_SharedMesh;
    bool m_FlippedTriangles;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_BuiltMesh; // what the current shape was made from
    ListenerListNode m_MeshUserNode; // on the mesh's user list: its destruction drops the shape
    DeferredError m_Warning; // the concave-on-a-simulated-body warning
};

void RegisterClass_MeshCollider();
void InitializeClass_MeshCollider();
