#pragma once
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics3D/Colliders/Collider.h"

class TerrainData;
namespace physx
{
class PxRigidStatic;
}

// Class 154: a terrain's heights as one static height-field shape. The
// terrain module owns the height field; the collider reaches it through the
// terrain manager and recreates its shape whenever the heightmap rebuilds
// it. Only the game object's position moves the shape: rotation and scale
// leave the terrain axis-aligned at its own size.
class TerrainCollider : public Collider
{
public:
    explicit TerrainCollider(MemLabelIdentifier label);
    ~TerrainCollider() override;

    ORVIX_DECLARE_CLASS_ID(TerrainCollider)
    DECLARE_OBJECT_SERIALIZE()

    bool SupportsIsTrigger() const override { return false; }
    // Terrain colliders are never triggers: setting one is reported and ignored.
    void SetIsTrigger(bool trigger) override;
    bool GetIsTrigger() const override { return false; }
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const override;
    void TransformChanged(int mask) override;
    void SetStaticActorPose() override;

    // A changed reference rebuilds the shape (when active); the same one does nothing.
    void SetTerrainData(PPtr<TerrainData> data);
    PPtr<TerrainData> GetTerrainDataPPtr() const { return m_TerrainData; }
    // The terrain data object, or null.
    Object* GetTerrainData() const;
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    // 1 / terrain size per axis, from the last shape made.
    const Vector3f& GetInvTerrainSize() const { return m_InvTerrainSize; }
    // Where a world point lies over the terrain, 0..1 across its width and length.
    Vector2f ComputeTextureCoord(const Vector3f& point) const;
    // Side of the square grid of static actors holding the tree shapes (0 without tree colliders),
    // and the actors made so far (cells without trees have none).
    int GetTreeCellGridSize() const { return m_TreeCellGridSize; }
    // ceil(sqrt(treeCount / 64)): about 64 trees per cell.
    static int GetTreeCellGridSizeFor(int treeCount);
    const std::vector<physx::PxRigidStatic*>& GetTreeCells() const { return m_TreeCells; }

private:
    void UnlinkFromHeightmap();
    // Static shapes for the trees' prefab primitives, about 64 trees per actor.
    void CreateTreeColliders(Object& data);
    void ReleaseTreeColliders();

    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders;
    Vector3f m_InvTerrainSize;
    int m_LinkedDataID; // the terrain data whose heightmap tells this collider of rebuilds; 0 for none
    std::vector<physx::PxRigidStatic*> m_TreeCells; // row-major by z then x; null until a tree lands there
    int m_TreeCellGridSize;
};

void RegisterClass_TerrainCollider();
void InitializeClass_TerrainCollider();
