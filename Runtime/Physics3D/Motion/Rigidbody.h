#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Collider;
struct InterpolationRecord;
class PhysicsManager;
struct MessageData;
namespace physx
{
class PxRigidDynamic;
class PxVehicleNoDrive;
struct PxWheelQueryResult;
}

// m_Constraints bits.
enum RigidbodyConstraints
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezePosition = 14,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 112
};

// m_CollisionDetection.
enum CollisionDetectionMode
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,
    kCollisionDetectionContinuousDynamic = 2
};

// The script ForceMode values.
enum ScriptForceMode
{
    kScriptForce = 0,
    kScriptImpulse = 1,
    kScriptVelocityChange = 2,
    kScriptAcceleration = 5
};

struct AnimatorMoveRecord;

// Class 54: a simulated body. It owns one dynamic actor; every collider
// attached to it (on its game object or below) is a shape of that actor.
// Settings are stored first and pushed into the actor when one exists; an
// inactive body keeps an actor outside the scene. Main thread.
class Rigidbody : public Orvix::Component
{
public:
    explicit Rigidbody(MemLabelIdentifier label);
    ~Rigidbody() override;

    ORVIX_DECLARE_CLASS_ID(Rigidbody)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void MainThreadCleanup() override;
    void Deactivate(int operation) override;
    // SupportedMessagesDidChange.
    void OnMessageBitsChanged(uint32_t bits) override;

    // --- The actor (Rigidbody.cpp) -------------------------------------------------------------
    void Create(bool inScene);
    void ReleaseActor(bool reattachColliders);
    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }
    void UpdateMassDistribution();
    void ApplyConstraints();
    void UpdateInterpolationRegistration();
    void UpdateDepthRegistration();

    // --- Settings ---------------------------------------------------------------------------------
    // Clamped to [1e-7, 1e9].
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetFreezeRotation(bool freeze);
    bool GetFreezeRotation() const { return (m_Constraints & kFreezeRotation) == kFreezeRotation; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(uint8_t interpolation);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    // What scripts read: the actor's own values, which SetDensity and the
    // kit's range checks may have made differ from the stored fields (those
    // without an actor).
    float GetActorMass() const;
    float GetActorDrag() const;
    float GetActorAngularDrag() const;
    bool GetActorUseGravity() const;
    // Turn automatic mass off for good.
    void SetCenterOfMass(const Vector3f& center);
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    // Every component must be above 1.1920929e-7 (reported otherwise).
    void SetInertiaTensor(const Vector3f& tensor);
    void SetDensity(float density);
    bool HasAutomaticMass() const { return m_AutomaticMass; }
    // Read from the actor: zero (identity) without one.
    Vector3f GetCenterOfMass() const;
    Quaternionf GetInertiaTensorRotation() const;
    Vector3f GetInertiaTensor() const;

    // --- Kept by the actor alone: writes without one are dropped, reads give 0 ----------------
    void SetMaxDepenetrationVelocity(float velocity);
    float GetMaxDepenetrationVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetSleepThreshold(float threshold);
    float GetSleepThreshold() const;
    // Clamped to [1, 255], the kit's range.
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const;
    void Sleep();
    // A body outside the scene counts as sleeping.
    bool IsSleeping() const;

    // --- Motion (RigidbodyMotion.cpp) ----------------------------------------------------------
    // `manager`: the physics manager whose write-back switches apply (null: none).
    void TransformChanged(int mask, const PhysicsManager* manager);
    void SyncPoseFromTransform();
    void SetPosition(const Vector3f& position);
    // Not unit length within 0.01, or not finite: reported, nothing changes.
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void WakeUp();
    // A script ForceMode value.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& center, float radius, float upwardsModifier, int mode);
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const;
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& offset) const;
    // Reads from the actor (zero without one).
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // An Animator's root motion (OnAnimatorMoveBuiltin): moves a kinematic
    // body, or steers a simulated one by velocity; marks the record applied.
    void ApplyAnimatorMove(AnimatorMoveRecord& record);

    // --- The vehicle of the wheels attached to this body (WheelCollider.cpp) ---------------------------
    physx::PxVehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    physx::PxWheelQueryResult* GetWheelResults() const { return m_WheelResults; }
    void SetVehicle(physx::PxVehicleNoDrive* vehicle, physx::PxWheelQueryResult* results)
    {
        m_Vehicle = vehicle;
        m_WheelResults = results;
    }
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    // The registry freed the vehicle with its scene: the wheels detach.
    void ForgetVehicle();

    // Kinematic pose flag bit 0: the actor was last posed from the transform.
    int GetKinematicPoseFlags() const { return m_KinematicPoseFlags; }
    InterpolationRecord* GetInterpolationRecord() const { return m_Interpolation; }
    IntrusiveListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }

    // What the pose write-back derives from the game object's components and
    // message mask, kept beside the actor so a step reads neither the game
    // object nor the message tables per body. Valid while `version` equals
    // the renderer node inputs' version, which every change to a component
    // list, a component's owner, a script or the message tables moves.
    enum
    {
        kWriteBackOtherTaker = 1,    // an OnTransformChanged handler that acts on the pose
        kWriteBackOwnTaker = 2,      // the body's own handler (quiet while awake and not kinematic)
        kWriteBackColliderTaker = 4, // a collider's handler (quiet during the write-back)
        kWriteBackVelocityTaker = 8  // the mask has OnDidVelocityChange
    };
    struct WriteBackView
    {
        Transform* transform;
        uint32_t version;
        uint8_t takers;
        bool valid;
    };
    WriteBackView& GetWriteBackView() { return m_WriteBackView; }
    // The alignment bodies are made with, so the write-back's fields share one line.
    static constexpr size_t kAlignment = 64;

private:
    void PushSettings();
    void SetCollidersToRecreate();
    // Sprung masses follow the body's mass and centre of mass.
    void UpdateWheelSprungMasses();
    void CollectShapes(dynamic_array<Collider*>& colliders) const;
    // Places the actor (or, moving a kinematic body, only its target) with the given parts.
    void PlaceActor(const Vector3f* position, const Quaternionf* rotation, bool move);
    // A kinematic body's target takes the given parts; the pose flag clears.
    void MoveKinematicTarget(const Vector3f* position, const Quaternionf* rotation);

    // A body starts on a cache line (kAlignment); the pose write-back reads
    // only the second line: from the depth node to the kinematic flag.
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InScene;
    bool m_AutomaticMass;
    bool m_UseGravity;
    bool m_DetectCollisions;
    IntrusiveListNode<Rigidbody> m_DepthNode;
    physx::PxRigidDynamic* m_Actor; // its user data is this body
    WriteBackView m_WriteBackView;
    int m_Constraints;
    int m_KinematicPoseFlags;
    bool m_IsKinematic;
    bool m_AppliedDetectCollisions;
    uint8_t m_Interpolate;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    InterpolationRecord* m_Interpolation; // owned; null without interpolation
    int m_RegisteredDepth;                // the depth the node was listed at
    physx::PxVehicleNoDrive* m_Vehicle;   // null without wheels
    physx::PxWheelQueryResult* m_WheelResults; // one per vehicle slot; freed with the vehicle
    int m_VehicleIndex;                   // in the vehicle registry, -1 without a vehicle
};

void RegisterClass_Rigidbody();
void InitializeClass_Rigidbody();
