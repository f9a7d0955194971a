/*
 * Keeps one Box2D joint in step with its component and holds the anchors that two-body joints
 * share. Loading, entering the manager and the setters lead to RecreateJoint, which drops the old
 * joint and, for an enabled component on an active object, calls the concrete class's CreateJoint.
 * That class fills a Box2D definition and passes it to CreateJointFromDefinition, directly or
 * through CreateAnchoredJoint, which adds the bodies and user data and stores the result in
 * m_Joint. A null m_Joint means there is no joint, so whatever destroys the joint must also clear
 * the pointer.
 */
#include "Runtime/Physics2D/Joints/Joint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
bool IsActiveJoint2DObject(const Orvix::GameObject* go)
{
    return go != nullptr && go->IsActiveInHierarchy();
}

// Without a component or transform the scale is (1, 1), which leaves an anchor as it was given.
Vector2f LossyScale2D(const Orvix::Component* component)
{
    const Transform* transform = component != nullptr ? component->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return Vector2f(1.0f, 1.0f);
    const Vector3f scale = transform->GetWorldScaleLossy();
    return Vector2f(scale.x, scale.y);
}

bool IsFiniteAnchor2D(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The rigidbody's body, made when missing; a body made here takes over the
// colliders that woke before it (they went to the ground body).
b2Body* BodyOfRigidbody2D(Rigidbody2D& rigidbody)
{
    if (rigidbody.GetBody() != nullptr)
        return rigidbody.GetBody();
    b2Body* body = rigidbody.CreateBody();
    if (body != nullptr)
        rigidbody.RefreshColliders();
    return body;
}
}

// The bounds do not limit a finite value: with a range of -1000000 to 1000000, 2000000 comes back
// as 2000000. Only infinities and NaN reach the clamp.
float FiniteJoint2DValue(float value, float low, float high)
{
    return std::isfinite(value) ? value : ClampPhysics2DValue(value, low, high);
}

JointMotor2D ClampJointMotor2D(const JointMotor2D& motor)
{
    return JointMotor2D(ClampPhysics2DValue(motor.m_MotorSpeed, -kJoint2DMaxValue, kJoint2DMaxValue),
                        ClampPhysics2DValue(motor.m_MaximumMotorForce, 0.0f, kJoint2DMaxValue));
}

// --- Joint2D ---------------------------------------------------------------------------------------

Joint2D::Joint2D(MemLabelIdentifier label) : Behaviour(label), m_CollideConnected(false), m_Joint(nullptr) {}

Joint2D::~Joint2D()
{
    // Deleted without being deactivated: the Box2D joint must not keep pointing here.
    if (m_Joint != nullptr && GetPhysics2DWorld() != nullptr)
        GetPhysics2DWorld()->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    // Pads after the single-byte bool so that the reference behind it starts aligned; the order of
    // these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

IMPLEMENT_OBJECT_SERIALIZE(Joint2D)
INSTANTIATE_OBJECT_TRANSFER(Joint2D)

void Joint2D::Reset()
{
    Behaviour::Reset();
    DestroyJoint(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

// In the default mode a live joint is rebuilt to take up the loaded settings; in the other modes
// it stays, and only a missing one is made.
void Joint2D::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // Adding a component resets it after it was activated, which took the joint away.
    if (mode == kAwakeDefault || m_Joint == nullptr)
        RecreateJoint(false);
}

void Joint2D::Deactivate(int operation)
{
    DestroyJoint(operation == 1 || operation == 2);
    Behaviour::Deactivate(operation);
}

void Joint2D::AddToManager()
{
    RecreateJoint(false);
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint(false);
}

// The flag is unused at this level, which keeps no reference angle; MotorizedJoint2D overrides the
// method and holds one. A repeated call finds null and returns, so Deactivate and
// RemoveFromManager can both run.
void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    // Deleting the world took the joint with it.
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

// For a disabled component or inactive object this only destroys. The enabled check is here and
// not in CanCreateJoint, so a direct call to CreateJoint skips it. m_Joint may still be null
// afterwards, for example when the connected object is inactive.
void Joint2D::RecreateJoint(bool forgetReferenceAngle)
{
    DestroyJoint(forgetReferenceAngle);
    if (IsActiveJoint2DObject(GetGameObjectPtr()) && GetEnabled())
        CreateJoint();
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    m_ConnectedRigidBody = body;
    // A rest angle measured against the previous body means nothing for the new one, so it is
    // forgotten.
    RecreateJoint(true);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    // Box2D takes this flag only from the definition, hence a new joint; the bodies are unchanged,
    // so the rest angle is kept.
    RecreateJoint(false);
}

Vector2f Joint2D::GetReactionForce(float timeStep) const
{
    // The negated comparison also turns away a NaN time step. Box2D wants the inverse step: 0.02
    // becomes 50, so an impulse of 0.2 reads as a force of 10.
    if (m_Joint == nullptr || !(timeStep >= kJoint2DMinTimeStep))
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 force = m_Joint->GetReactionForce(1.0f / timeStep);
    return Vector2f(force.x, force.y);
}

float Joint2D::GetReactionTorque(float timeStep) const
{
    if (m_Joint == nullptr || !(timeStep >= kJoint2DMinTimeStep))
        return 0.0f;
    return m_Joint->GetReactionTorque(1.0f / timeStep);
}

// Reverses the cast in CreateJointFromDefinition, so it holds only for joints whose user data was
// written there or is zero.
Joint2D* Joint2D::FromJoint(b2Joint* joint)
{
    return joint != nullptr ? reinterpret_cast<Joint2D*>(joint->GetUserData().pointer) : nullptr;
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    return m_ConnectedRigidBody.Dereference();
}

// No connected body is acceptable, since the ground body then stands in; one that is named but
// inactive blocks the joint.
bool Joint2D::CanCreateJoint() const
{
    if (!IsActiveJoint2DObject(GetGameObjectPtr()))
        return false;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    return connected == nullptr || IsActiveJoint2DObject(connected->GetGameObjectPtr());
}

// Although const, this can create missing Box2D bodies. A later call finds them in place, so
// CreateJointFromDefinition can look them up again after a concrete class has done so.
bool Joint2D::GetJointBodies(b2Body*& bodyA, b2Body*& bodyB) const
{
    bodyA = bodyB = nullptr;
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || GetPhysics2DWorld() == nullptr)
        return false;
    // A joint without a rigidbody of its own has nothing to hold.
    Rigidbody2D* own = ObjectCast<Rigidbody2D>(go->QueryComponentExactClassID(ClassID_Rigidbody2D));
    if (own == nullptr)
        return false;
    bodyA = BodyOfRigidbody2D(*own);
    Rigidbody2D* connected = GetConnectedRigidbody();
    bodyB = connected != nullptr ? BodyOfRigidbody2D(*connected) : GetPhysics2DGroundBody();
    return bodyA != nullptr && bodyB != nullptr;
}

bool Joint2D::PrepareJointBodies(b2Body*& bodyA, b2Body*& bodyB) const
{
    // Cleared here as well because a failed CanCreateJoint skips GetJointBodies, which would
    // otherwise do it.
    bodyA = bodyB = nullptr;
    return CanCreateJoint() && GetJointBodies(bodyA, bodyB);
}

void Joint2D::CreateJointFromDefinition(b2JointDef& def)
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (!IsActiveJoint2DObject(go))
        return;
    b2Body* bodyA;
    b2Body* bodyB;
    if (!GetJointBodies(bodyA, bodyB))
        return;
    // Box2D requires two different bodies. The component can name its own rigidbody as the
    // connected one, and that shows up only once both are resolved.
    if (bodyA == bodyB)
    {
        WarningStringWithContext(Format("Cannot create 2D joint on '%s' as it connects to itself.\n", go->GetName()).c_str(),
                                 GetInstanceID());
        return;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.collideConnected = m_CollideConnected;
    m_Joint = GetPhysics2DWorld()->CreateJoint(&def);
    // Box2D does not wake bodies when a joint is made; two sleeping ones would ignore the new
    // constraint until something else woke them.
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);
}

// --- AnchoredJoint2D -------------------------------------------------------------------------------

AnchoredJoint2D::AnchoredJoint2D(MemLabelIdentifier label) : Joint2D(label), m_Anchor(0.0f, 0.0f), m_ConnectedAnchor(0.0f, 0.0f) {}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaFlagVectorValue);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaFlagVectorValue);
}

IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)
INSTANTIATE_OBJECT_TRANSFER(AnchoredJoint2D)

void AnchoredJoint2D::Reset()
{
    Joint2D::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

// One bad component discards the whole anchor: (NaN, 3) becomes (0, 0), not (0, 3).
void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    if (!IsFiniteAnchor2D(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFiniteAnchor2D(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Without a live joint, storing is enough, because the next creation reads the anchor.
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void AnchoredJoint2D::GetScaledAnchors(Vector2f& anchorA, Vector2f& anchorB) const
{
    // The setters store what they are given; Box2D never gets a non-finite anchor.
    const Vector2f own = LossyScale2D(this);
    // Scaled per axis: an anchor of (1, 2) under a scale of (2, 0.5) becomes (2, 1).
    anchorA = IsFiniteAnchor2D(m_Anchor) ? Vector2f(m_Anchor.x * own.x, m_Anchor.y * own.y) : Vector2f(0.0f, 0.0f);
    const Rigidbody2D* connected = GetConnectedRigidbody();
    const Vector2f other = connected != nullptr ? LossyScale2D(connected) : Vector2f(1.0f, 1.0f);
    anchorB = IsFiniteAnchor2D(m_ConnectedAnchor) ? Vector2f(m_ConnectedAnchor.x * other.x, m_ConnectedAnchor.y * other.y)
                                                  : Vector2f(0.0f, 0.0f);
}

// The two anchor references must be members of the very definition passed as `def`; the base
// b2JointDef has no anchors, and they have to be filled before the joint is created from it.
void AnchoredJoint2D::CreateAnchoredJoint(b2JointDef& def, b2Vec2& localAnchorA, b2Vec2& localAnchorB)
{
    Vector2f a, b;
    GetScaledAnchors(a, b);
    localAnchorA.Set(a.x, a.y);
    localAnchorB.Set(b.x, b.y);
    CreateJointFromDefinition(def);
}

// The parent class is registered on demand, so callers need not order these functions. The factory
// is null because CreateJoint is pure virtual.
void RegisterClass_Joint2D()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Joint2D, ClassID_Behaviour, "Joint2D", sizeof(Joint2D), nullptr, true, false);
}

void RegisterClass_AnchoredJoint2D()
{
    if (Object::GetClassRecord(ClassID_Joint2D) == nullptr)
        RegisterClassByID(ClassID_Joint2D);
    Object::RegisterClass(ClassID_AnchoredJoint2D, ClassID_Joint2D, "AnchoredJoint2D", sizeof(AnchoredJoint2D), nullptr, true, false);
}
