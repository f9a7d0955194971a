#pragma once
#include <cstdint>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class PhysicMaterial;
class Rigidbody;
class Transform;
struct Matrix4x4f;
struct Ray;
struct RaycastHit;
namespace physx
{
class PxGeometry;
class PxRigidActor;
class PxShape;
}

// OnTransformChanged bit the colliders pass to themselves: update the
// attached body's mass whatever moved.
const int kColliderForceMassUpdate = static_cast<int>(0x80000000u);

// Class 56 (abstract): a game object's collision shape. While the game
// object is active in the hierarchy and the collider enabled, it owns one
// shape: on the actor of the nearest Rigidbody on its game object or an
// ancestor, else on a static actor of its own. Subclasses give the geometry.
//
// Every setting is kept in the collider first and pushed into the shape
// when one exists, so settings survive re-creation. Main thread.
class Collider : public Orvix::Component
{
public:
    explicit Collider(MemLabelIdentifier label);
    ~Collider() override;

    ORVIX_DECLARE_CLASS_ID(Collider)
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void MainThreadCleanup() override;
    // The game object's supported-message mask changed (SupportedMessagesDidChange).
    void OnMessageBitsChanged(uint32_t bits) override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Operations subclasses override -------------------------------------------------------
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // The attached body (the user data of the shape's actor), or null.
    virtual Rigidbody* GetRigidbody() const;
    virtual AABB GetBounds() const;
    // Builds the geometry and calls CreateWithGeometry; never attaches to `ignore`.
    virtual void Create(const Rigidbody* ignore) = 0;
    // Rebuilds the geometry from the current scale.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    // Cleanup then Create, only when a shape exists.
    virtual void ReCreate();
    virtual physx::PxShape* CreateIfNeeded();
    // The shape's world pose without scale (rotation and translation).
    virtual void ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const;
    virtual void TransformChanged(int mask);
    virtual void SetStaticActorPose();

    // --- Operations other parts call ------------------------------------------------------------
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignore) const;
    void CreateShapeOnActor(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int detectionMode,
                            bool collisionsDisabled);
    void SetCollisionsDisabled(bool disabled);
    void UpdateLayerFilter();
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterialPPtr() const { return m_Material; }
    // This collider's own copy of its material (made on first request,
    // " (Instance)" added to the name), set as its material.
    PhysicMaterial* GetMaterialInstance();
    // Kept without a shape too, and applied when one is made. <= 0 with a shape is reported.
    void SetContactOffset(float offset);
    float GetContactOffset() const { return m_ContactOffset; }
    // The shape's pose relative to the body's transform; false (reported) when not finite.
    [[nodiscard]] bool ComputeShapeLocalMatrix(const Transform& bodyTransform, Matrix4x4f& out) const;
    void UpdateAttachedBodyMass();
    void RecreateIfActive(const Rigidbody* ignore);
    void SetIgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    // Word 1 of the filter data: this collider's handle (ColliderHandles.h), word 3 zero.
    void WriteFilterIdentity(uint32_t& word1, uint32_t& word3) const;
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const;
    // The closest hit of a ray (unit direction) on this collider alone; a hit at distance 0 is none.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    bool GetEnabled() const { return m_Enabled; }
    physx::PxShape* GetShape() const { return m_Shape; }
    bool IsActiveAndEnabled() const;

protected:
    void CreateWithGeometry(const physx::PxGeometry& geometry, const Rigidbody* ignore);
    // Pushes the shape flags for the trigger flag and the actor kind.
    void ApplyShapeFlags();
    // The shape's local pose on its body, then (when asked) the body's mass.
    void UpdateShapeOnBody(int mask, bool massOnOwnGameObject);

    PPtr<PhysicMaterial> m_Material; // null: the SDK's default material
    physx::PxShape* m_Shape;         // while one exists; its user data is this collider
    bool m_IsTrigger;
    bool m_Enabled;

private:
    void FillFilterData(uint32_t& word0, uint32_t& word2, physx::PxRigidActor& actor, int detectionMode,
                        bool collisionsDisabled) const;

    dynamic_array<Collider*> m_IgnoreSet; // sorted by address, no duplicates
    float m_ContactOffset;
    uint32_t m_Handle; // ColliderHandles.h
};

// The report request of word 0 (bits 8-23) for a supported-message mask.
uint32_t ReportRequestForMessageMask(uint32_t mask);
// The collider a shape belongs to (its user data).
Collider* ColliderOfShape(const physx::PxShape* shape);

void RegisterClass_Collider();
void InitializeClass_Collider();
