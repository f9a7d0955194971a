#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class b2Body;
class Rigidbody2D;
ORVIX_PPTR_TYPE_STRING(Rigidbody2D)
struct AnimatorMoveRecord;
namespace Orvix
{
class GameObject;
}

enum RigidbodyInterpolation2D
{
    kRigidbody2DInterpolateNone = 0,
    kRigidbody2DInterpolate = 1,
    kRigidbody2DExtrapolate = 2
};

enum RigidbodySleepMode2D
{
    kRigidbody2DNeverSleep = 0,
    kRigidbody2DStartAwake = 1,
    kRigidbody2DStartAsleep = 2
};

enum CollisionDetectionMode2D
{
    kCollisionDetection2DDiscrete = 0,
    kCollisionDetection2DContinuous = 1
};

// ForceMode2D: 0 a force over the next step, anything else an impulse.
enum ForceMode2D
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1
};

// The poses a rigidbody's transform was given, for interpolation, and the
// velocities a scripted move put aside until the next step is done.
struct Rigidbody2DInterpolation
{
    explicit Rigidbody2DInterpolation(Rigidbody2D* owner);

    IntrusiveListNode<Rigidbody2DInterpolation> node; // in the manager's interpolation list
    Rigidbody2D* body;
    Vector3f previousPosition;
    Quaternionf previousRotation;
    Vector3f lastWrittenPosition; // what the engine itself last wrote into the transform
    Quaternionf lastWrittenRotation;
    Vector3f latestPosition; // written after the last fixed step
    Quaternionf latestRotation;
    Vector2f savedVelocity;
    float savedAngularVelocity; // radians per second
    bool writingTransform;
    bool previousPoseValid;
    bool movePositionPending;
    bool moveRotationPending;
};

// Class 50: one Box2D body for its game object. Colliders of the game
// object and of its descendants put their fixtures on it; the 2D manager
// writes its pose back to the transform after each step. Settings are kept
// in the component and pushed into the body while there is one. Main thread.
class Rigidbody2D : public Orvix::Component
{
public:
    explicit Rigidbody2D(MemLabelIdentifier label);
    ~Rigidbody2D() override;

    ORVIX_DECLARE_CLASS_ID(Rigidbody2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // --- The body (Rigidbody2D.cpp) ------------------------------------------------------------
    b2Body* CreateBody();
    b2Body* GetBody() const { return m_Body; }
    // Mass, centre of mass and inertia by the engine's rule: the fixtures
    // give the distribution, m_Mass the amount; triggers count for nothing.
    void ApplyMassRule();
    void RefreshColliders();
    void RecreateJoints();
    void ResetInvalidPose();
    void SavePreviousPose();
    void TransformChanged(int mask);
    // Root motion from an animator on the game object; nothing once the record was applied.
    void ApplyRootMotion(AnimatorMoveRecord& record);
    // The rigidbody of the game object, else of the nearest ancestor, whose
    // game object is active; never `skip`.
    static Rigidbody2D* FindAttachedRigidbody(const Orvix::GameObject& go, const Rigidbody2D* skip);

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetLinearDrag(float drag);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetFixedAngle(bool fixed);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolate; }
    void SetSleepMode(int mode);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // Body-local; nothing without a body.
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetCenterOfMass() const;
    Vector2f GetWorldCenterOfMass() const;
    void SetInertia(float inertia);
    float GetInertia() const;
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void SetSleeping(bool sleeping);
    bool IsSimulated() const;
    void SetSimulated(bool simulated);

    // --- Motion (Rigidbody2DMotion.cpp) --------------------------------------------------------
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const; // degrees
    void SetRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const; // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode);
    void AddTorque(float torque, int mode);
    Vector2f GetPoint(const Vector2f& worldPoint) const;
    Vector2f GetRelativePoint(const Vector2f& localPoint) const;
    Vector2f GetVector(const Vector2f& worldVector) const;
    Vector2f GetRelativeVector(const Vector2f& localVector) const;
    Vector2f GetPointVelocity(const Vector2f& worldPoint) const;
    Vector2f GetRelativePointVelocity(const Vector2f& localPoint) const;
    void MovePosition(const Vector2f& target);
    void MoveRotation(float targetRadians);
    void ApplyPendingVelocity();
    void ApplyPendingAngularVelocity();

    Rigidbody2DInterpolation& GetInterpolationRecord() { return m_Interpolation; }
    const Rigidbody2DInterpolation& GetInterpolationRecord() const { return m_Interpolation; }
    IntrusiveListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }

private:
    void DestroyBody(int operation);

    // Serialized, in transfer order.
    float m_Mass;         // [0.0001, 1000000]
    float m_LinearDrag;   // [0, 1000000]
    float m_AngularDrag;  // [0, 1000000]
    float m_GravityScale; // [-1000000, 1000000]
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;        // RigidbodyInterpolation2D
    uint8_t m_SleepingMode;       // RigidbodySleepMode2D
    uint8_t m_CollisionDetection; // CollisionDetectionMode2D

    bool m_CenterOfMassOverride;
    bool m_InertiaOverride;
    Vector2f m_CenterOfMass; // body-local
    float m_Inertia;
    b2Body* m_Body; // user data: this component; null while there is none
    IntrusiveListNode<Rigidbody2D> m_DepthNode;
    Rigidbody2DInterpolation m_Interpolation;
};

void RegisterClass_Rigidbody2D();
void InitializeClass_Rigidbody2D();
