#pragma once
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Rigidbody;
class Transform;
ORVIX_PPTR_TYPE_STRING(Rigidbody)
namespace physx
{
class PxJoint;
class PxD6Joint;
class PxRigidActor;
}

// The kinds of kit joint the joint classes make.
enum JointKitKind
{
    kJointKitFixed,
    kJointKitRevolute,
    kJointKitDistance,
    kJointKitD6
};

// Bits of UpdateFrames and SetupFrames.
enum JointFrameParts
{
    kJointFrameRotations = 1,
    kJointFramePositions = 2,
    kJointFrameAll = 3
};

// Class 57: connects the Rigidbody of its game object to a connected body
// (or the world) through one kit joint. The base computes both joint frames
// from anchor and axis: the frame's x axis is the joint axis, y the normal,
// z their cross product, and at set-up both frames share one world
// orientation, so the bodies' relative pose then is the rest pose.
// Derived classes choose the joint kind and map their settings. Main thread.
class Joint : public Orvix::Component
{
public:
    explicit Joint(MemLabelIdentifier label);
    ~Joint() override;

    ORVIX_DECLARE_CLASS_ID(Joint)
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void MainThreadCleanup() override;
    void Deactivate(int operation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    virtual void SetEnableCollision(bool value);
    // The world anchor and the two unit frame axes (x and y of the joint frame).
    virtual void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Makes the kit joint, or re-applies every setting to the existing one.
    virtual void Create() = 0;
    // Re-sets the frames (JointFrameParts) when active with a kit joint.
    virtual void UpdateFrames(int flags);

    void SetEnablePreprocessing(bool value);
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    // +infinity is sent to the kit as the largest finite float.
    void SetBreakForce(float force);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakTorque(float torque);
    float GetBreakTorque() const { return m_BreakTorque; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    // The own body is refused (reported); either way the joint is re-made when active.
    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }

    // The kit joint, or null (inactive, no body, or not made yet).
    physx::PxJoint* GetKitJoint() const { return m_Joint; }

protected:
    template<class TransferFunction>
    void TransferBlockA(TransferFunction& transfer, bool withAnchors, bool withAxis);
    template<class TransferFunction>
    void TransferBlockB(TransferFunction& transfer);

    // The world frame from a local axis and normal (orthonormalised here;
    // a degenerate axis becomes (1, 0, 0)); rotated by the transform unless
    // they are world directions already.
    void BuildWorldFrame(const Vector3f& localAxis, const Vector3f& localNormal, bool inWorldSpace, Vector3f& anchor,
                         Vector3f& axis, Vector3f& normal) const;
    // Makes a kit joint of the kind between the own actor and the connected
    // one (identity frames) unless one exists; false when none could be made.
    [[nodiscard]] bool EnsureKitJoint(JointKitKind kind);
    void SetupFrames(int flags);
    // The common tail of every Create: thresholds, flags, actors and frames.
    void FinalizeCreate(int ownActorIndex);
    void ReleaseJoint();
    // World position of the connected anchor; with autoConfigure it is first
    // re-derived from the anchor.
    Vector3f ComputeConnectedAnchor(bool autoConfigure);
    bool IsActiveJoint() const;
    Rigidbody* GetOwnBody() const;
    Rigidbody* GetConnectedBodyPtr() const;
    // The actors a new kit joint starts with (own one may be null without a body).
    physx::PxRigidActor* GetOwnActor() const;
    physx::PxRigidActor* GetConnectedActor() const;

    bool m_AutoConfigureConnectedAnchor;
    physx::PxJoint* m_Joint; // its userData is this joint
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis; // not normalised in storage
    bool m_FramesSet; // false whenever m_Joint is null
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    bool m_EnablePreprocessing;
    PPtr<Rigidbody> m_ConnectedBody;
    int m_OwnActorIndex; // 0, or 1 for swapped bodies
};

// The frames' rotation from a unit axis and a unit normal (columns a, n, a x n).
Quaternionf JointFrameRotation(const Vector3f& axis, const Vector3f& normal);

// The joint as a D6 joint, or null for another kind.
physx::PxD6Joint* KitD6Of(physx::PxJoint* joint);

// Degrees as the kit takes them: value / 360 * 2 pi.
float JointRadians(float degrees);
// A limit's contact distance: radians(degrees) when that is positive (held
// within [0, span] when asked), else min(0.1, 0.49 * span); never below 0.2.
float JointLimitContactDistance(float degrees, float span, bool clampToSpan);
// Clamps a value into [low, high].
float JointClamp(float value, float low, float high);

void RegisterClass_Joint();
