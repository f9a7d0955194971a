/*
 * Gives a game object a Box2D body and keeps the two in step: stored settings become body
 * properties, Transform changes move the body, and animation root motion drives it. m_Body stays
 * null until the object is active and a physics world exists, so methods test it first, while the
 * serialized settings are stored even without it. ApplyMassRule decides mass, centre and inertia,
 * and has to run after Box2D calls that recompute them. Colliders and joints hang on the body, so
 * DestroyBody deals with them before the body itself goes.
 */
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The lower bound for both mass and inertia, which keeps them above zero.
const float kMinBodyMass2D = 0.0001f;
const float kMaxBodyValue2D = 1000000.0f;
// World units per axis within which TransformChanged takes a position for the one last written.
const float kTeleportTolerance2D = 0.0001f;
// OnTransformChanged bits the body reads.
const int kBodyPositionBit2D = 1;
const int kBodyRotationBit2D = 2;
const int kBodyScaleBit2D = 8;
const int kBodyParentBit2D = 32;

Object* Rigidbody2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Rigidbody2D>(label);
}

// NaN needs its own test: both comparisons below are false for it, so it would come through
// unchanged. With the range [0, 1000000], -0.5 gives 0 and NaN gives 0.
float ClampBody2D(float value, float low, float high)
{
    if (std::isnan(value))
        return low;
    return value < low ? low : (value > high ? high : value);
}

// The cast relies on InitializeClass_Rigidbody2D, which registers this handler for the Rigidbody2D
// class with an int parameter.
void HandleRigidbody2DTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetInt());
}

void HandleRigidbody2DAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (data.type == kMessageParameterAnimatorMove && data.GetRecord() != nullptr)
        static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*static_cast<AnimatorMoveRecord*>(data.GetRecord()));
}

bool IsActiveGameObject2D(const Orvix::GameObject* go)
{
    return go != nullptr && go->IsActiveInHierarchy();
}

// The joint components on a body, gathered first: re-creating one changes the body's joint list.
void CollectJoints2D(b2Body& body, dynamic_array<Joint2D*>& out)
{
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
    {
        // Joints without a component are skipped, and a component reached through several edges is
        // listed once, so callers handle it a single time.
        Joint2D* joint = Joint2D::FromJoint(edge->joint);
        if (joint != nullptr && std::find(out.begin(), out.end(), joint) == out.end())
            out.push_back(joint);
    }
}

// Box2D takes the inertia about the body origin and takes mass x |centre|^2 off
// again, asserting that something is left. An inertia below the rounding of that
// term becomes the smallest origin inertia that leaves some; one that cannot be
// told apart from an infinite term keeps the body from turning (0).
float OriginInertia2D(float inertia, float mass, const b2Vec2& center)
{
    // With inertia 1, mass 2 and centre (3, 0) the shift is 18 and the result 19, from which Box2D
    // gets 1 back. With inertia 0.0000001 the sum rounds to 18 and nothing would be left, so the
    // next float above 18 is returned.
    const float shift = mass * b2Dot(center, center);
    if (!(inertia > 0.0f) || !std::isfinite(shift))
        return 0.0f;
    float origin = inertia + shift;
    if (!(origin - shift > 0.0f))
        origin = std::nextafter(origin, std::numeric_limits<float>::infinity());
    return std::isfinite(origin) && origin - shift > 0.0f ? origin : 0.0f;
}

// One shape's mass, centre of mass and inertia about that centre.
struct ShapeMass2D
{
    float mass;
    b2Vec2 center;
    float inertia;
};

// Worked out with the shape moved next to the origin: Box2D's own answer is about
// the body origin, where a small shape far away has its inertia rounded away.
ShapeMass2D MassOfShape2D(const b2Shape& shape, float density)
{
    b2MassData data;
    b2Vec2 moved(0.0f, 0.0f);
    if (shape.GetType() == b2Shape::e_circle)
    {
        // A copy is moved, because the shape belongs to a live fixture.
        b2CircleShape circle = static_cast<const b2CircleShape&>(shape);
        moved = circle.m_p;
        circle.m_p.SetZero();
        circle.ComputeMass(&data, density);
    }
    else if (shape.GetType() == b2Shape::e_polygon)
    {
        b2PolygonShape polygon = static_cast<const b2PolygonShape&>(shape);
        // The first vertex becomes the origin. The centroid has to move by the same amount as the
        // vertices to stay in step with them.
        moved = polygon.m_vertices[0];
        for (int i = 0; i < polygon.m_count; ++i)
            polygon.m_vertices[i] -= moved;
        polygon.m_centroid -= moved;
        polygon.ComputeMass(&data, density);
    }
    else
    {
        // Edges and chains have no mass.
        shape.ComputeMass(&data, density);
    }
    // Moves the centre back and takes the inertia from the local origin to the centre of mass. A
    // square of side 1 and mass 1 with its first corner at the origin has 2/3 there and its centre
    // at (0.5, 0.5), so 2/3 - 1/2 leaves 1/6.
    ShapeMass2D out = {data.mass, data.center + moved, data.I - data.mass * b2Dot(data.center, data.center)};
    return out;
}

// Appends the colliders of this object and then of its descendants, depth first. The walk does not
// stop at a child that has a Rigidbody2D of its own, and it does not filter by enabled or active
// state.
void CollectColliders2D(Transform& transform, dynamic_array<Collider2D*>& out)
{
    if (Orvix::GameObject* go = transform.GetGameObjectPtr())
    {
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
        {
            if (Collider2D* collider = ObjectCast<Collider2D>(go->GetComponentAtIndex(i)))
                out.push_back(collider);
        }
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectColliders2D(transform.GetChild(i), out);
}
}

// previousPoseValid starts false, since there is no earlier pose until SavePreviousPose has run.
// The owner pointer is only stored here, because the owner is still being constructed.
Rigidbody2DInterpolation::Rigidbody2DInterpolation(Rigidbody2D* owner)
    : node(this), body(owner), previousPosition(Vector3f::zero), previousRotation(Quaternionf::identity()),
      lastWrittenPosition(Vector3f::zero), lastWrittenRotation(Quaternionf::identity()), latestPosition(Vector3f::zero),
      latestRotation(Quaternionf::identity()), savedVelocity(0.0f, 0.0f), savedAngularVelocity(0.0f), writingTransform(false),
      previousPoseValid(false), movePositionPending(false), moveRotationPending(false)
{
}

// The defaults of the serialized settings are repeated in Reset and have to match. m_Inertia is
// not read until m_InertiaOverride is set.
Rigidbody2D::Rigidbody2D(MemLabelIdentifier label)
    : Orvix::Component(label), m_Mass(1.0f), m_LinearDrag(0.0f), m_AngularDrag(0.05f), m_GravityScale(1.0f), m_FixedAngle(false),
      m_IsKinematic(false), m_Interpolate(kRigidbody2DInterpolateNone), m_SleepingMode(kRigidbody2DStartAwake),
      m_CollisionDetection(kCollisionDetection2DDiscrete), m_CenterOfMassOverride(false), m_InertiaOverride(false), m_Inertia(1.0f),
      m_Body(nullptr), m_DepthNode(this), m_Interpolation(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    Physics2DManager* manager = GetPhysics2DManager();
    // Deleted without being deactivated: nothing may reach this component through the body any more.
    if (m_Body != nullptr && GetPhysics2DWorld() != nullptr)
    {
        // CreateBody stored this component's address here; zero marks the body as having no
        // component.
        m_Body->GetUserData().pointer = 0;
        if (manager != nullptr)
            manager->RigidbodyRemoved(*this);
    }
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
}

// Carries the settings only. The centre and inertia overrides, the body and the interpolation
// state are not transferred.
template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
INSTANTIATE_OBJECT_TRANSFER(Rigidbody2D)

void Rigidbody2D::Reset()
{
    Orvix::Component::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kRigidbody2DInterpolateNone;
    m_SleepingMode = kRigidbody2DStartAwake;
    m_CollisionDetection = kCollisionDetection2DDiscrete;
}

// Brings stored data into the ranges that the setters keep. A mode outside its enum falls back to
// the default rather than to the nearest value, so a sleeping mode of 7 becomes start awake.
void Rigidbody2D::CheckConsistency()
{
    Orvix::Component::CheckConsistency();
    m_Mass = ClampBody2D(m_Mass, kMinBodyMass2D, kMaxBodyValue2D);
    m_LinearDrag = ClampBody2D(m_LinearDrag, 0.0f, kMaxBodyValue2D);
    m_AngularDrag = ClampBody2D(m_AngularDrag, 0.0f, kMaxBodyValue2D);
    m_GravityScale = ClampBody2D(m_GravityScale, -kMaxBodyValue2D, kMaxBodyValue2D);
    if (m_Interpolate >= 3)
        m_Interpolate = kRigidbody2DInterpolateNone;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kRigidbody2DStartAwake;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = kCollisionDetection2DDiscrete;
}

// Returns the existing body if there is one, and null when there is no physics world. The
// definition carries the stored settings, so a body made after loading needs no setter calls.
b2Body* Rigidbody2D::CreateBody()
{
    if (m_Body != nullptr)
        return m_Body;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return nullptr;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.allowSleep = m_SleepingMode != kRigidbody2DNeverSleep;
    def.awake = m_SleepingMode != kRigidbody2DStartAsleep;
    def.fixedRotation = m_FixedAngle;
    def.bullet = m_CollisionDetection == kCollisionDetection2DContinuous;
    def.enabled = true;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.gravityScale = m_GravityScale;
    Transform* transform = GetTransformPtr();
    if (IsActiveGameObject2D(GetGameObjectPtr()) && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        const float angle = Physics2DAngleOfRotation(rotation);
        // Box2D asserts on a body made at a non-finite pose; such a body starts at the
        // origin, where the write-back also puts a body whose pose went non-finite.
        if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle))
        {
            def.position.Set(position.x, position.y);
            def.angle = angle;
        }
        // The Transform's pose is recorded even when the body had to start at the origin;
        // TransformChanged later compares new positions with it.
        m_Interpolation.lastWrittenPosition = position;
        m_Interpolation.lastWrittenRotation = rotation;
        // The first interpolated frame starts from where the body was made, not from the origin.
        m_Interpolation.latestPosition = position;
        m_Interpolation.latestRotation = rotation;
    }
    m_Body = world->CreateBody(&def);
    // The new body has no fixtures yet, so a dynamic one gets m_Mass with an inertia of 1, or 0
    // when its angle is fixed.
    ApplyMassRule();
    m_Interpolation.previousPoseValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
    return m_Body;
}

// Replaces the mass Box2D derives from the fixtures with m_Mass, while their shapes still decide
// the centre and how the mass is spread. It reads the fixture list and the stored settings afresh,
// so it can be run again after any change to them.
void Rigidbody2D::ApplyMassRule()
{
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_dynamicBody)
    {
        // Box2D gives a body that is not dynamic no mass and puts its centre at the body origin.
        m_Body->ResetMassData();
        return;
    }
    dynamic_array<ShapeMass2D> parts(kMemTempAlloc);
    float total = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Triggers and fixtures without a collider add no weight.
        const Collider2D* collider = Collider2D::FromFixture(fixture);
        if (collider == nullptr || collider->GetIsTrigger())
            continue;
        // One density serves all shapes, so they weigh by area. Its value cancels out, as the
        // total, the centre sum and the inertia sum all grow with it.
        parts.push_back(MassOfShape2D(*fixture->GetShape(), kCollider2DDensity));
        total += parts.back().mass;
        center += parts.back().mass * parts.back().center;
    }
    if (total > 0.0f)
        center *= 1.0f / total;
    else
    {
        // Without a solid shape the centre is the body origin, and a total of 1 avoids dividing by
        // zero.
        total = 1.0f;
        center.SetZero();
    }
    // The fixtures' inertia about the common centre, each moved there from its own centre.
    float originInertia = 0.0f;
    float centralInertia = 0.0f;
    for (const ShapeMass2D& part : parts)
    {
        // By the parallel axis rule, masses of 1 at (-1, 0) and (3, 0) have their centre at (1,
        // 0). They add 1 + 9 about the origin but 4 + 4 about the centre, on top of their own
        // inertias.
        originInertia += part.inertia + part.mass * b2Dot(part.center, part.center);
        const b2Vec2 arm = part.center - center;
        centralInertia += part.inertia + part.mass * b2Dot(arm, arm);
    }
    b2MassData data;
    data.mass = m_Mass;
    data.center = center;
    float inertia = 0.0f; // about the centre of mass
    if (m_FixedAngle)
        inertia = 0.0f;
    else if (originInertia > 0.0f)
    {
        // Scales the shapes' inertia to the wanted mass: with m_Mass 4 and a total of 2 it
        // doubles. The inertia and centre overrides take effect only in this branch, so not for a
        // fixed angle or a body without solid shapes.
        inertia = m_InertiaOverride ? m_Inertia : (m_Mass / total) * centralInertia;
        if (m_CenterOfMassOverride)
            data.center.Set(m_CenterOfMass.x, m_CenterOfMass.y);
    }
    else
        inertia = 1.0f;
    // SetMassData wants the inertia about the body origin, while the value so far is about the
    // centre of mass.
    data.I = OriginInertia2D(inertia, data.mass, data.center);
    m_Body->SetMassData(&data);
}

// Makes the body once the object is active. A body made here already has its settings from the
// definition; the block below is for other kinds of awakening, where stored values may have
// changed under a live body.
void Rigidbody2D::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    bool made = false;
    if (IsActiveGameObject2D(GetGameObjectPtr()) && m_Body == nullptr)
        made = CreateBody() != nullptr;
    if ((mode & (kAwakeLoadedFromFile | kAwakeInstantiated)) == 0)
    {
        m_Mass = ClampBody2D(m_Mass, kMinBodyMass2D, kMaxBodyValue2D);
        ApplyMassRule();
        SetLinearDrag(m_LinearDrag);
        SetAngularDrag(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
        {
            {
                // SetFixedRotation makes Box2D recompute the mass data when the flag changes. The
                // inner scope ends the shield before ApplyMassRule sets the component's own
                // values.
                Box2DMassResetShield2D shield(*m_Body);
                m_Body->SetFixedRotation(m_FixedAngle);
            }
            ApplyMassRule();
            m_Body->SetBullet(m_CollisionDetection == kCollisionDetection2DContinuous);
        }
        m_Interpolation.previousPoseValid = false;
        SetSleepMode(m_SleepingMode);
        // Applying the settings wakes the body; one just made to start asleep stays so.
        if (made && m_SleepingMode == kRigidbody2DStartAsleep)
            m_Body->SetAwake(false);
    }
    // A new body takes over the colliders below it, whichever awoke first.
    if (made || (mode & kAwakeInstantiated) != 0)
        RefreshColliders();
}

void Rigidbody2D::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    DestroyBody(operation);
}

// Covers three states: no body, a body that went with its world, and a live one. In each the
// component leaves the manager and m_Body ends up null, so a second call is harmless.
void Rigidbody2D::DestroyBody(int operation)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (m_Body == nullptr)
    {
        if (manager != nullptr)
            manager->RemoveRigidbody(*this);
        return;
    }
    if (GetPhysics2DWorld() == nullptr)
    {
        // Deleting the world took the body with it.
        m_Body = nullptr;
        if (manager != nullptr)
            manager->RemoveRigidbody(*this);
        return;
    }
    // The colliders are gathered first, because re-creating or destroying them changes the fixture
    // list being walked. A collider with several fixtures is listed once.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = Collider2D::FromFixture(fixture);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    const bool active = IsActiveGameObject2D(GetGameObjectPtr());
    for (Collider2D* collider : colliders)
    {
        // If the object is still active, only this component is going and its colliders live on,
        // so they are made again with this body named as the one leaving. Otherwise their fixtures
        // just go.
        if (active)
            collider->RecreateCollider(false, this);
        else
            collider->DestroyFixtures(false);
    }
    if (manager != nullptr)
        manager->RigidbodyRemoved(*this);
    // Box2D destroys a body's joints along with it, so the Joint2D components have to let go of
    // theirs before that.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    CollectJoints2D(*m_Body, joints);
    for (Joint2D* joint : joints)
        joint->DestroyJoint(operation == 1 || operation == 2);
    GetPhysics2DWorld()->DestroyBody(m_Body);
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
}

// Makes the usable colliders on this object and below it again, so that each can settle on its
// body afresh. Disabled or inactive ones are left alone.
void Rigidbody2D::RefreshColliders()
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    CollectColliders2D(*transform, colliders);
    for (Collider2D* collider : colliders)
    {
        if (collider->GetEnabled() && collider->IsGameObjectActive())
            collider->RecreateCollider(false, nullptr);
    }
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    CollectJoints2D(*m_Body, joints);
    for (Joint2D* joint : joints)
        joint->RecreateJoint(false);
}

// Puts the body at the origin at rest. Clearing the velocities matters as much as the pose, since
// a non-finite velocity would spoil the pose again on the next step.
void Rigidbody2D::ResetInvalidPose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJoints();
}

// Has to run before latestPosition and latestRotation take the new step's result, or both ends of
// the interpolation would be the same pose.
void Rigidbody2D::SavePreviousPose()
{
    m_Interpolation.previousPosition = m_Interpolation.latestPosition;
    m_Interpolation.previousRotation = m_Interpolation.latestRotation;
    m_Interpolation.previousPoseValid = true;
}

// Finds the nearest active Rigidbody2D, starting with the object itself and going up through its
// parents; null means there is none. An inactive or skipped one does not end the search, so a body
// further up can still be found. The skip argument lets a caller look past a body that is going
// away.
Rigidbody2D* Rigidbody2D::FindAttachedRigidbody(const Orvix::GameObject& go, const Rigidbody2D* skip)
{
    Rigidbody2D* own = ObjectCast<Rigidbody2D>(go.QueryComponentExactClassID(ClassID_Rigidbody2D));
    if (own != nullptr && own != skip && go.IsActiveInHierarchy())
        return own;
    for (Transform* t = go.GetTransform().GetParent(); t != nullptr; t = t->GetParent())
    {
        const Orvix::GameObject* parent = t->GetGameObjectPtr();
        if (parent == nullptr)
            continue;
        Rigidbody2D* body = ObjectCast<Rigidbody2D>(parent->QueryComponentExactClassID(ClassID_Rigidbody2D));
        if (body != nullptr && body != skip && parent->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

// Carries a Transform change over to the body. The mask is a sum of bits: 3 means position and
// rotation, 8 scale alone. The manager's two message switches decide whether the change is heeded
// at all.
void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool messagesOn = manager == nullptr || manager->IsTransformMessageEnabled();
    if (manager != nullptr && !manager->IsBodyTransformMessageEnabled())
        return;
    // With messages off, a change is ignored while the Transform is being written for the body, or
    // when the body is dynamic and awake and so is moved by the simulation. Sleeping and kinematic
    // bodies still follow.
    if (!messagesOn && (m_Interpolation.writingTransform || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((mask & kBodyParentBit2D) != 0 && manager != nullptr)
        manager->AddRigidbody(*this);
    Vector3f position;
    Quaternionf rotation;
    if (!GetComponentWorldPose(*this, position, rotation))
        return;
    bool teleport = false;
    if ((mask & kBodyPositionBit2D) != 0)
    {
        // With interpolation on and a valid previous pose, a position close to the last written
        // one is not a teleport. If x was last written as 2, then 2.00005 passes as the body's
        // own, while 2.5 is a teleport.
        const bool ownInterpolation = m_Interpolate == kRigidbody2DInterpolate && m_Interpolation.previousPoseValid &&
                                      std::fabs(position.x - m_Interpolation.lastWrittenPosition.x) <= kTeleportTolerance2D &&
                                      std::fabs(position.y - m_Interpolation.lastWrittenPosition.y) <= kTeleportTolerance2D;
        teleport = !ownInterpolation;
    }
    if ((mask & (kBodyPositionBit2D | kBodyRotationBit2D)) == 0)
    {
        // The body itself has no scale to update, so a scale change only makes the joints again; a
        // change of parent alone ends here too.
        if ((mask & kBodyScaleBit2D) != 0)
            RecreateJoints();
        return;
    }
    m_Interpolation.latestPosition = position;
    m_Interpolation.latestRotation = rotation;
    m_Interpolation.lastWrittenPosition = position;
    m_Interpolation.lastWrittenRotation = rotation;
    // A part that did not change is taken from the body, not the Transform, because an
    // interpolated Transform can differ from the body's true pose.
    const b2Vec2 bodyPosition = (mask & kBodyPositionBit2D) != 0 ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
    const float angle = (mask & kBodyRotationBit2D) != 0 ? Physics2DAngleOfRotation(rotation) : m_Body->GetAngle();
    if ((mask & kBodyRotationBit2D) != 0 || teleport)
    {
        m_Body->SetTransform(bodyPosition, angle);
        // SetTransform does not wake a sleeping body by itself.
        m_Body->SetAwake(true);
    }
    if (messagesOn)
    {
        if (teleport)
            m_Interpolation.previousPoseValid = false;
        if ((mask & kBodyPositionBit2D) != 0)
            ApplyPendingVelocity();
        if ((mask & kBodyRotationBit2D) != 0)
            ApplyPendingAngularVelocity();
    }
    RecreateJoints();
}

// Uses the record once: it is marked applied at the end, and an applied one is skipped. Without a
// body it stays unmarked. A kinematic body is moved directly, while a dynamic one gets a velocity
// so that it still collides on its way.
void Rigidbody2D::ApplyRootMotion(AnimatorMoveRecord& record)
{
    if (m_Body == nullptr || record.applied)
        return;
    const float angle = Physics2DAngleOfRotation(record.targetRotation);
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 moved = m_Body->GetPosition() + b2Vec2(record.deltaPosition.x, record.deltaPosition.y);
        m_Body->SetTransform(moved, angle);
    }
    else if (m_Body->GetType() == b2_dynamicBody)
    {
        const Transform* transform = GetTransformPtr();
        const Quaternionf r = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
        const Quaternionf inverse = Inverse(r);
        const Vector2f current = GetVelocity();
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the frame's movement into a velocity. Without a time manager the factor is 0 and
        // the animation adds no speed.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Vector3f localVelocity = RotateVectorByQuat(inverse, Vector3f(current.x, current.y, 0.0f));
        const Vector3f localDelta = RotateVectorByQuat(inverse, record.deltaPosition * inverseDelta);
        // The animation drives the motion; the gravity weight keeps that share of the body's own vertical motion.
        const float w = record.gravityWeight;
        // Blends only the local y axis. With a weight of 0.25, a body velocity of -4 and an
        // animation velocity of 2, y becomes -1 + 1.5 = 0.5.
        const Vector3f local(localDelta.x, w * localVelocity.y + (1.0f - w) * localDelta.y, localDelta.z);
        const Vector3f world = RotateVectorByQuat(r, local);
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (m_GravityScale > 0.0f && settings != nullptr)
        {
            const Vector2f g = settings->GetGravity();
            // Cancels the share of gravity that the animation replaces. With a weight of 0.25,
            // scale 1 and mass 2, k is -1.5, so a gravity of -9.81 gives an upward force of 14.715
            // against a pull of 19.62, leaving a quarter of it.
            const float k = -(1.0f - w) * m_GravityScale * m_Mass;
            AddForce(Vector2f(g.x * k, g.y * k), kForceMode2DForce);
        }
        if (world.x != 0.0f || world.y != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
        MoveRotation(angle);
    }
    m_Body->SetAwake(true);
    record.applied = true;
}

// --- Settings --------------------------------------------------------------------------------------

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampBody2D(mass, kMinBodyMass2D, kMaxBodyValue2D);
    ApplyMassRule();
}

// While a position move is pending the body's damping is left alone and only m_LinearDrag takes
// the new value. SetAngularDrag does the same for a pending rotation, and SetGravityScale for a
// pending position move.
void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = ClampBody2D(drag, 0.0f, kMaxBodyValue2D);
    if (m_Body != nullptr && !m_Interpolation.movePositionPending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampBody2D(drag, 0.0f, kMaxBodyValue2D);
    if (m_Body != nullptr && !m_Interpolation.moveRotationPending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampBody2D(scale, -kMaxBodyValue2D, kMaxBodyValue2D);
    if (m_Body != nullptr && !m_Interpolation.movePositionPending)
    {
        m_Body->SetGravityScale(m_GravityScale);
        // A sleeping body would not feel the new gravity; a scale of 0 gives no reason to wake it.
        if (m_GravityScale != 0.0f)
            m_Body->SetAwake(true);
    }
}

// SetType makes Box2D recompute the mass data, so ApplyMassRule has to follow it.
void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    {
        Box2DMassResetShield2D shield(*m_Body);
        m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    }
    ApplyMassRule();
    m_Body->SetAwake(true);
    if (!kinematic)
        return;
    if (m_Interpolation.movePositionPending || m_Interpolation.moveRotationPending)
    {
        // With a move pending, the saved velocities are cleared and the body's current one is left
        // to the move.
        m_Interpolation.savedVelocity = Vector2f(0.0f, 0.0f);
        m_Interpolation.savedAngularVelocity = 0.0f;
    }
    else
    {
        // Box2D keeps moving a kinematic body at its last velocity, with no damping to slow it, so
        // it would drift on.
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixed)
{
    m_FixedAngle = fixed;
    if (m_Body == nullptr)
        return;
    {
        Box2DMassResetShield2D shield(*m_Body);
        m_Body->SetFixedRotation(fixed);
    }
    ApplyMassRule();
}

void Rigidbody2D::SetInterpolation(int mode)
{
    m_Interpolate = static_cast<uint8_t>(mode);
    // Drops the old pose, so the new mode does not blend from one saved before the change.
    m_Interpolation.previousPoseValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->MarkListsDirty();
}

// Box2D wakes a body that may no longer sleep. Start asleep only permits sleep here; putting a new
// body to sleep is left to its creation.
void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = static_cast<uint8_t>(mode);
    if (m_Body != nullptr)
        m_Body->SetSleepingAllowed(mode != kRigidbody2DNeverSleep);
}

void Rigidbody2D::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = static_cast<uint8_t>(mode);
    if (m_Body != nullptr)
        m_Body->SetBullet(mode == kCollisionDetection2DContinuous);
}

// Needs a live body; without one the value is dropped, not kept for later. Once set, the override
// stays in force when the shapes change, and DestroyBody does not clear it.
void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr)
        return;
    m_CenterOfMass = center;
    m_CenterOfMassOverride = true;
    ApplyMassRule();
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2& c = m_Body->GetLocalCenter();
    return Vector2f(c.x, c.y);
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2& c = m_Body->GetWorldCenter();
    return Vector2f(c.x, c.y);
}

// Works like SetCenterOfMass: it is ignored without a body, and otherwise replaces the inertia
// worked out from the shapes. The value is about the centre of mass.
void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr)
        return;
    m_Inertia = ClampBody2D(inertia, kMinBodyMass2D, kMaxBodyValue2D);
    m_InertiaOverride = true;
    ApplyMassRule();
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // An override is returned as stored, even when a fixed angle or a kinematic body keeps it from
    // being used.
    if (m_InertiaOverride)
        return m_Inertia;
    // Box2D answers about the body origin.
    const b2Vec2& c = m_Body->GetLocalCenter();
    // With 19 about the origin, mass 2 and centre (3, 0), this gives 19 - 18 = 1, undoing the
    // shift that OriginInertia2D added.
    return m_Body->GetInertia() - m_Body->GetMass() * b2Dot(c, c);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

// Putting a body to sleep also clears its velocities and pending forces in Box2D, so waking it
// does not resume the motion.
void Rigidbody2D::SetSleeping(bool sleeping)
{
    if (m_Body != nullptr)
        m_Body->SetAwake(!sleeping);
}

bool Rigidbody2D::IsSimulated() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

// Box2D leaves a disabled body out of simulation and collision. The state lives only in the body,
// so one made later starts enabled again.
void Rigidbody2D::SetSimulated(bool simulated)
{
    if (m_Body != nullptr)
        m_Body->SetEnabled(simulated);
}

void RegisterClass_Rigidbody2D()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_Rigidbody2D, ClassID_Component, "Rigidbody2D", sizeof(Rigidbody2D), &Rigidbody2DFactory, false, true);
}

// The parameter types named here have to match what the two handlers read from the message.
void InitializeClass_Rigidbody2D()
{
    RegisterMessageHandler(ClassID_Rigidbody2D, kOnTransformChanged, &HandleRigidbody2DTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Rigidbody2D, kOnAnimatorMoveBuiltin, &HandleRigidbody2DAnimatorMove, kMessageParameterAnimatorMove);
}
