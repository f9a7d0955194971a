/*
 * Declares the two services through which other engine code reaches 3D physics, and the release
 * shared by cooked meshes. Kit objects cross this border as void pointers, so whoever creates one
 * must remember its kind and hand it to the matching release call.
 */
#pragma once
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"

// What the 3D physics offers the rest of the engine (GetPhysicsModule).
class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) override;
    void GetRigidbodyState(Object& rigidbody, RigidbodyState& out) override;
    Vector3f GetRigidbodyVelocity(Object& rigidbody) override;
    Vector3f GetGravity() override;
    void SetCapsuleColliderHeight(Object& capsuleCollider, float height) override;
    int GetColliderMaterial(Object& collider) override;
    int GetMeshColliderMesh(Object& meshCollider) override;
    // Null when cooking fails or there is no physics SDK. A mesh made with convex true belongs to
    // ReleaseConvexMesh, any other to ReleaseTriangleMesh.
    void* CreateMeshFromMesh(Object& mesh, bool convex, const Matrix4x4f& transform, int transformFlags) override;
    [[nodiscard]] bool CookMeshForPlatform(Object& mesh, bool convex, int targetPlatform, dynamic_array<uint8_t>& out) override;
    void* CreateMeshFromCookedData(bool convex, const void* data, size_t size) override;
    void ReleaseConvexMesh(void* mesh) override;
    void ReleaseTriangleMesh(void* mesh) override;
    void* CreateHeightField(const HeightFieldSamples& samples) override;
    void ReleaseHeightField(void* heightField) override;
    // The extra pointer is not read by this implementation.
    void SetClothSkinnedData(Object& cloth, Vector3f* positions, Vector3f* normals, void* extra, int stride, bool writeBack) override;
    void FreeMemory(void* block) override;
};

// Raycasts for cameras and particles (GetRaycastModule).
class PhysXRaycast : public IRaycast
{
public:
    // The hits array needs room for count results, since each segment can add one. The return
    // value tells how many were written.
    int BatchSegmentCast(const RaycastSegment* segments, int count, BatchedRaycastResult* hits, uint32_t layerMask,
                         bool staticOnly) override;
    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) override;
    void RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, dynamic_array<RaycastHit>& hits) override;
    // Null for a hit that carries no collider.
    Orvix::GameObject* GetHitGameObject(const RaycastHit& hit) override;
};

// Drops one reference on a cooked kit mesh (convex or triangle).
void ReleaseCookedMesh(void* mesh, bool convex);
