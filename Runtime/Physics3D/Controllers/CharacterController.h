#pragma once
#include <cstdint>

#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Physics3D/Colliders/Collider.h"

struct AnimatorMoveRecord;
typedef struct _MonoObject* ScriptingObjectPtr;
class CharacterController;
class ControllerContactFilter;
namespace physx
{
class PxCapsuleController;
}

// One shape a move touched, as OnControllerColliderHit hands it on.
struct ControllerHitRecord
{
    Collider* collider; // the touched collider, or the touched CharacterController
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Builds the managed ControllerColliderHit for a record; installed by the
// scripting layer. Without one, native handlers still get the record.
typedef ScriptingObjectPtr (*ControllerHitObjectBuilder)(CharacterController& mover, const ControllerHitRecord& record);
EngineHookSlot<ControllerHitObjectBuilder>& GetControllerHitObjectBuilderHook();

// Class 143: moves its game object as an upright capsule that collides with
// the world but is not simulated. Scripts call Move with a displacement or
// SimpleMove with a horizontal speed (gravity added here). The kit's
// controller owns the actor and the capsule shape; the shape is this
// collider's shape. Never a trigger. Main thread.
class CharacterController : public Collider
{
public:
    explicit CharacterController(MemLabelIdentifier label);
    ~CharacterController() override;

    ORVIX_DECLARE_CLASS_ID(CharacterController)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetDefaults() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() const override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;

    // The collision flags of the move: 1 sides, 2 above, 4 below.
    uint32_t Move(const Vector3f& displacement);
    // Returns whether it stands on something.
    bool SimpleMove(const Vector3f& speed);
    // The animator's root motion (OnAnimatorMoveBuiltin).
    void ApplyRootMotion(AnimatorMoveRecord& record);

    bool IsGrounded() const { return (m_CollisionFlags & 4u) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    // Radius and the length between the cap centres, under the lossy world scale.
    void GetScaledRadiusAndHeight(float& radius, float& height) const;
    physx::PxCapsuleController* GetController() const { return m_Controller; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }

private:
    // The live kit controller, or null (also when it belonged to a scene since re-created).
    physx::PxCapsuleController* LiveController() const;
    void ApplyScaledSize();
    Vector3f WorldCenter() const;
    void ReleaseController();

    physx::PxCapsuleController* m_Controller;
    ControllerContactFilter* m_ContactFilter; // the move's pre-filter; knows this controller's own shape
    uint32_t m_ControllerGeneration; // of the manager that made m_Controller
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_FallSpeed;
    Vector3f m_Velocity;
    Vector3f m_GroundVelocity;
    uint32_t m_CollisionFlags;
    double m_LastMoveTime;
};

// The controller manager of the main scene: made with the scene, released with it.
void CreateControllerManager();
void ReleaseControllerManager();

void RegisterClass_CharacterController();
void InitializeClass_CharacterController();
