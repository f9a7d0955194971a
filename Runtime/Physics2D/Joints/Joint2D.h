#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class b2Body;
class b2Joint;
struct b2JointDef;
struct b2Vec2;

// Degrees in the components, radians in Box2D.
const float kJoint2DDegreesToRadians = 0.017453292f;
const float kJoint2DRadiansToDegrees = 57.29578f;
// Time steps below this give no reaction, motor force or torque.
const float kJoint2DMinTimeStep = 0.0001f;
const float kJoint2DMaxValue = 1000000.0f;

// Speed (degrees per second for turning joints) and the force or torque that reaches it.
struct JointMotor2D
{
    float m_MotorSpeed;
    float m_MaximumMotorForce;

    JointMotor2D() : m_MotorSpeed(0.0f), m_MaximumMotorForce(10000.0f) {}
    JointMotor2D(float speed, float maximumForce) : m_MotorSpeed(speed), m_MaximumMotorForce(maximumForce) {}
    static const char* GetTypeString() { return "JointMotor2D"; }
    // Shared by every joint with a motor.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

// Speed clamped to [-1000000, 1000000], force to [0, 1000000]; NaN takes the top.
JointMotor2D ClampJointMotor2D(const JointMotor2D& motor);
// The value when finite, else clamped: what Box2D is handed from settings stored unclamped.
float FiniteJoint2DValue(float value, float low, float high);

// Class 230 (abstract): ties the Rigidbody2D of its game object to a
// connected Rigidbody2D, or to the world's ground body, through one Box2D
// joint. The joint exists exactly while the component is enabled, its game
// object active, the connected body (if any) active and the two bodies
// differ; the joint's user data is the component. Main thread.
class Joint2D : public Behaviour
{
public:
    explicit Joint2D(MemLabelIdentifier label);
    ~Joint2D() override;

    ORVIX_DECLARE_CLASS_ID(Joint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Kinds 1 (component removed) and 2 (object destroyed) forget a kept reference angle.
    void Deactivate(int operation) override;

    // Each concrete class checks CanCreateJoint, fills its definition and calls CreateJointFromDefinition.
    virtual void CreateJoint() = 0;
    virtual void DestroyJoint(bool forgetReferenceAngle);
    void RecreateJoint(bool forgetReferenceAngle);
    // A spring given by frequency and damping ratio takes its stiffness from the bodies'
    // masses as they are now; the 2D manager calls this before every step.
    virtual void UpdateSpringStiffness() {}

    void SetConnectedBody(PPtr<Rigidbody2D> body);
    PPtr<Rigidbody2D> GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetCollideConnected(bool collide);
    bool GetCollideConnected() const { return m_CollideConnected; }
    b2Joint* GetJoint() const { return m_Joint; }

    // (0, 0) and 0 without a joint or for a time step below 0.0001.
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

    // The component in a Box2D joint's user data, or null.
    static Joint2D* FromJoint(b2Joint* joint);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

    // The game object is active, and so is the connected rigidbody's when one is named.
    bool CanCreateJoint() const;
    // The rigidbody m_ConnectedRigidBody names, or null.
    Rigidbody2D* GetConnectedRigidbody() const;
    // Body A (the own rigidbody's, made when missing) and body B (the connected one's, or the
    // ground body); false when there is no world or no own rigidbody.
    [[nodiscard]] bool GetJointBodies(b2Body*& bodyA, b2Body*& bodyB) const;
    // CanCreateJoint, then GetJointBodies.
    [[nodiscard]] bool PrepareJointBodies(b2Body*& bodyA, b2Body*& bodyB) const;
    // Bodies, user data and collide flag onto `def`, then the joint; both bodies woken.
    void CreateJointFromDefinition(b2JointDef& def);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
    b2Joint* m_Joint;
};

// Class 229 (abstract): a joint with an anchor on each body, given in the
// local space of its game object before scale (world space for the ground).
class AnchoredJoint2D : public Joint2D
{
public:
    explicit AnchoredJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

protected:
    // The anchors scaled by the lossy scale of their transforms, as Box2D's local anchors.
    void GetScaledAnchors(Vector2f& anchorA, Vector2f& anchorB) const;
    // The scaled anchors into the definition's own anchor members, then CreateJointFromDefinition.
    void CreateAnchoredJoint(b2JointDef& def, b2Vec2& localAnchorA, b2Vec2& localAnchorB);

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

void RegisterClass_Joint2D();
void RegisterClass_AnchoredJoint2D();
