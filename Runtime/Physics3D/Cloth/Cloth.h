#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class CapsuleCollider;
class SphereCollider;
struct MeshCollisionView;
namespace physx
{
class PxCloth;
class PxClothScene;
}

// How far a particle may stray from its skinned place (0 or less: fixed)
// and how far behind the surface its collision sphere sits.
struct ClothConstrainCoefficients
{
    float maxDistance;
    float collisionSphereDistance;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

// Two sphere colliders: one sphere each, joined as a tapered capsule when both exist and differ.
struct ClothSpherePair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Class 183: the mesh of the SkinnedMeshRenderer on its game object as a
// kit cloth in the cloth scene. The particles are the mesh's vertices with
// identical positions merged; every frame the renderer hands over the
// skinned vertices (target, motion and separation constraints) and takes
// the simulated ones back. Main thread.
class Cloth : public Behaviour
{
public:
    explicit Cloth(MemLabelIdentifier label);
    ~Cloth() override;

    ORVIX_DECLARE_CLASS_ID(Cloth)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override;
    void Deactivate(int operation) override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;

    // From the renderer's mesh; without a renderer or mesh it reports once and makes nothing.
    void CreateCloth();
    // From a mesh's vertices and triangles (the renderer's path, and tests');
    // `meshID` names the mesh the particles came from.
    void CreateFromMesh(int meshID, const MeshCollisionView& view);
    void ReleaseCloth();
    void ApplySettings();
    void FeedSkinnedVertices(const Vector3f* positions, const Vector3f* normals, int stride);
    void WriteBackVertices();
    void RecomputeNormals();
    void SetupColliders();
    void BuildColliderSpheres();
    void ClearTransformMotion();
    void SetEnabledFading(bool enabled, float time);

    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetUseTethers(bool value);
    bool GetUseTethers() const { return m_UseTethers; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetWorldAccelerationScale(float value);
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetCollisionMassScale(float value);
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetUseContinuousCollision(bool value);
    bool GetUseContinuousCollision() const { return m_UseContinuousCollision; }
    void SetUseVirtualParticles(bool value);
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    void SetSolverFrequency(unsigned int value);
    unsigned int GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSleepThreshold(float value);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetWorldVelocityScale(float value);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }

    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // False (reported) when the count differs from the particle records'.
    bool SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count);
    const std::vector<PPtr<CapsuleCollider>>& GetCapsuleColliders() const { return m_CapsuleColliders; }
    void SetCapsuleColliders(const std::vector<PPtr<CapsuleCollider>>& colliders);
    const std::vector<ClothSpherePair>& GetSphereColliders() const { return m_SphereColliders; }
    void SetSphereColliders(const std::vector<ClothSpherePair>& colliders);

    const std::vector<Vector3f>& GetParticlePositions() const { return m_Positions; }
    const std::vector<Vector3f>& GetParticleNormals() const { return m_Normals; }
    const std::vector<uint16_t>& GetVertexRemap() const { return m_Remap; }
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    physx::PxCloth* GetKitCloth() const { return m_Cloth; }
    const AABB& GetBounds() const { return m_Bounds; }
    float GetFade() const { return m_FadeCurrent; }
    // The spheres of the last build, in the cloth's frame: centre and radius.
    size_t GetCollisionSphereCount() const { return m_CollisionSpheres.size(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct CollisionSphere
    {
        Vector3f centre;
        float radius;
    };
    void RefreshBounds();
    // Sets or clears the cloth link of the game object's skinned mesh renderer.
    void LinkRenderer(bool linked);
    // Drops the renderer's buffers the last feed handed over.
    void ForgetSkinnedBuffers();
    void AddSleepRequest(int delta);

    float m_StretchingStiffness;
    float m_BendingStiffness;
    bool m_UseTethers;
    bool m_UseGravity;
    float m_Damping;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    float m_Friction;
    float m_CollisionMassScale;
    bool m_UseContinuousCollision;
    bool m_UseVirtualParticles;
    unsigned int m_SolverFrequency;
    float m_SleepThreshold;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<PPtr<CapsuleCollider>> m_CapsuleColliders;
    std::vector<ClothSpherePair> m_SphereColliders;

    AABB m_Bounds;
    std::vector<PPtr<SphereCollider>> m_UniqueSpheres;
    std::vector<CollisionSphere> m_CollisionSpheres;
    std::vector<std::pair<uint32_t, uint32_t>> m_CapsulePairs;
    physx::PxCloth* m_Cloth;
    physx::PxClothScene* m_Scene;
    int m_MeshID;
    uint32_t m_ParticleCount;
    uint32_t m_MeshVertexCount;
    uint32_t m_CoefficientsVertexCount; // the mesh vertex count m_Coefficients were made for
    float m_MeshExtentLength; // length of the mesh bounds' extent
    std::vector<uint16_t> m_Remap;
    std::vector<uint16_t> m_Triangles;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Normals;
    const Vector3f* m_SkinnedPositions;
    const Vector3f* m_SkinnedNormals;
    int m_SkinnedStride;
    float m_FadeCurrent;
    float m_FadeTarget;
    float m_FadeTime;
    int m_SleepRequests;
    bool m_PutToSleepByEngine;
    bool m_WakeRequested;
    bool m_TeleportPending;
    bool m_HasFixedParticles;
    bool m_MissingRendererReported;
    Vector3f m_LastPosition;
    BehaviourListNode m_LateUpdateNode;
};

// One step of the cloth scene and every cloth's write-back (late in the frame).
void UpdateClothScene();
// The cloth scene, made on first use with the physics' gravity; null without the physics.
physx::PxClothScene* GetClothScene();
void ReleaseClothScene();
// Whether the cloth scene exists: from the first cloth's request until an update finds it empty.
bool ClothSceneExists();
// The cloths' random generator: a uniform draw in [0, 1).
float ClothRandomUnit();
void ResetClothRandom();

void RegisterClass_Cloth();
