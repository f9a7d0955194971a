/*
 * Holds what the joint kinds share: the life of the kit joint, the two joint frames, the break
 * limits and the link to the connected body. Loading an active joint calls the derived Create,
 * which makes or reuses m_Joint and then hands over to FinalizeCreate for flags, actors and
 * frames; deactivation and cleanup end in ReleaseJoint. Setters store their value and forward it
 * only while a kit joint exists. Frames start from one world anchor, axis and normal, which
 * SetupFrames expresses in the local space of each side. m_FramesSet records that this was done
 * for the current kit joint, so a repeated Create does not move the rest pose.
 */
#include "Runtime/Physics3D/Joints/Joint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/VectorOperations.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
const float kJointLargestFiniteFloat = 3.40282347e38f;
const float kJointMinimumAxisSqrLength = 1e-5f;
const int kJointSelfConnectLine = 348;

// Only positive infinity is replaced; other values pass unchanged. Both break limits start as
// infinity, so a joint nobody has configured takes this path.
float JointFiniteBreakValue(float value) { return std::isinf(value) && value > 0.0f ? kJointLargestFiniteFloat : value; }
}

// For example, 90 degrees is a quarter turn: 0.25 * 2 * pi, about 1.571.
float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.14159265358979f; }

// A NaN fails both comparisons and is returned as it is.
float JointClamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

float JointLimitContactDistance(float degrees, float span, bool clampToSpan)
{
    float c;
    if (degrees > 0.0f)
        c = clampToSpan ? JointClamp(JointRadians(degrees), 0.0f, span) : JointRadians(degrees);
    else
        c = std::min(0.1f, 0.49f * span);
    return std::max(0.2f, c);
}

// The two inputs must be perpendicular unit vectors, or the columns do not form a rotation. Axis
// (1, 0, 0) with normal (0, 1, 0) gives the third column (0, 0, 1), which is the identity. The
// final Normalize removes rounding from the conversion.
Quaternionf JointFrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    Matrix3x3f m;
    m.SetColumn(0, axis);
    m.SetColumn(1, normal);
    m.SetColumn(2, Cross(axis, normal));
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return Normalize(q);
}

Joint::Joint(MemLabelIdentifier label)
    : Orvix::Component(label), m_AutoConfigureConnectedAnchor(true), m_Joint(nullptr), m_Anchor(Vector3f::zero),
      m_ConnectedAnchor(Vector3f::zero), m_Axis(1.0f, 0.0f, 0.0f), m_FramesSet(false),
      m_BreakForce(std::numeric_limits<float>::infinity()), m_BreakTorque(std::numeric_limits<float>::infinity()),
      m_EnableCollision(false), m_EnablePreprocessing(true), m_OwnActorIndex(0)
{
}

// The kit joint went in MainThreadCleanup.
Joint::~Joint() {}

void Joint::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    // This may run again on a joint that already exists; Create then applies the current settings,
    // while an inactive object loses its kit joint.
    if (IsActiveJoint())
        Create();
    else
        ReleaseJoint();
}

void Joint::MainThreadCleanup()
{
    // Comes before the base cleanup because ReleaseJoint still looks up both bodies in order to
    // wake them.
    ReleaseJoint();
    Orvix::Component::MainThreadCleanup();
}

void Joint::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    ReleaseJoint();
}

void Joint::CheckConsistency()
{
    Orvix::Component::CheckConsistency();
    // Stored data can name the joint's own body without passing through SetConnectedBody, so the
    // same rule is enforced here, by clearing the reference without a message.
    const Rigidbody* own = GetOwnBody();
    if (own != nullptr && m_ConnectedBody.GetInstanceID() == own->GetInstanceID())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Orvix::Component::Reset();
    m_Anchor = Vector3f::zero;
    if (Orvix::GameObject* go = GetGameObjectPtr())
    {
        // Puts the anchor at the top of the rendered shape, centred on the object's own y axis.
        // Bounds with centre y 0.5 and extent y 1 give (0, 1.5, 0). Without usable bounds the
        // anchor stays at the origin.
        AABB bounds;
        if (GetRendererServices().GetRendererLocalBounds(*go, bounds) && SqrMagnitude(bounds.GetExtent()) > 0.0f)
            m_Anchor = Vector3f(0.0f, bounds.GetCenter().y + bounds.GetExtent().y, 0.0f);
    }
    m_ConnectedAnchor = Vector3f::zero;
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

bool Joint::IsActiveJoint() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

Rigidbody* Joint::GetOwnBody() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? ObjectCast<Rigidbody>(go->QueryComponentExactClassID(ClassID_Rigidbody)) : nullptr;
}

Rigidbody* Joint::GetConnectedBodyPtr() const { return m_ConnectedBody; }

physx::PxRigidActor* Joint::GetOwnActor() const
{
    Rigidbody* body = GetOwnBody();
    if (body == nullptr)
        return nullptr;
    // The body is asked to create itself before its actor is read, so the joint does not depend on
    // the body having been set up earlier.
    body->Create(true);
    return body->GetActor();
}

physx::PxRigidActor* Joint::GetConnectedActor() const
{
    Rigidbody* body = GetConnectedBodyPtr();
    // A connected body on an inactive object is treated as absent, which ties the joint to the
    // world for now. FinalizeCreate makes the same test, so the two agree on the actor.
    if (body == nullptr || body->GetGameObjectPtr() == nullptr || !body->GetGameObjectPtr()->IsActiveInHierarchy())
        return nullptr;
    body->Create(true);
    return body->GetActor();
}

bool Joint::EnsureKitJoint(JointKitKind kind)
{
    // An existing joint is accepted whatever its kind. A caller that needs another kind must
    // release the old one first.
    if (m_Joint != nullptr)
        return true;
    physx::PxPhysics* sdk = GetPhysicsSDK();
    physx::PxRigidActor* own = GetOwnActor();
    if (sdk == nullptr || own == nullptr)
        return false;
    physx::PxRigidActor* connected = GetConnectedActor();
    // Identity frames only fill the arguments; the real ones come from SetupFrames through
    // FinalizeCreate.
    const physx::PxTransform identity;
    switch (kind)
    {
    case kJointKitFixed: m_Joint = physx::PxFixedJointCreate(*sdk, own, identity, connected, identity); break;
    case kJointKitRevolute: m_Joint = physx::PxRevoluteJointCreate(*sdk, own, identity, connected, identity); break;
    case kJointKitDistance: m_Joint = physx::PxDistanceJointCreate(*sdk, own, identity, connected, identity); break;
    case kJointKitD6: m_Joint = physx::PxD6JointCreate(*sdk, own, identity, connected, identity); break;
    }
    return m_Joint != nullptr;
}

physx::PxD6Joint* KitD6Of(physx::PxJoint* joint)
{
    return joint != nullptr && joint->getConcreteType() == physx::PxJointConcreteType::eD6 ? static_cast<physx::PxD6Joint*>(joint)
                                                                                          : nullptr;
}

// --- Setters ------------------------------------------------------------------------------------------

void Joint::UpdateFrames(int flags)
{
    // Doing nothing without a kit joint loses no change, as the next joint builds its frames from
    // the stored values.
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupFrames(flags);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // Both rotations are rebuilt from one world frame, so the bodies' relative orientation at this
    // moment becomes the new rest orientation.
    UpdateFrames(kJointFrameRotations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    // Rotations are left out on purpose of the flags: moving the anchor keeps the rest orientation
    // as it was.
    UpdateFrames(kJointFramePositions);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    // While auto-configuration is on, an active joint derives the connected anchor again during
    // this update and overwrites the value just given.
    UpdateFrames(kJointFramePositions);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    UpdateFrames(kJointFrameAll);
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value;
    if (m_Joint != nullptr)
        m_Joint->setConstraintFlag(physx::PxConstraintFlag::eCOLLISION_ENABLED, value);
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value;
    if (m_Joint == nullptr)
        return;
    // The kit's flag has the opposite sense, hence the negation. The response threshold goes with
    // it: zero with preprocessing, 1e-8 without.
    m_Joint->setConstraintFlag(physx::PxConstraintFlag::eDISABLE_PREPROCESSING, !value);
    m_Joint->getConstraint()->setMinResponseThreshold(value ? 0.0f : 1e-8f);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes force and torque in one call, so each of the two setters has to send the
    // other's stored value along with its own.
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(JointFiniteBreakValue(m_BreakForce), JointFiniteBreakValue(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(JointFiniteBreakValue(m_BreakForce), JointFiniteBreakValue(m_BreakTorque));
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body.GetInstanceID() != m_ConnectedBody.GetInstanceID())
    {
        const Rigidbody* own = GetOwnBody();
        const Rigidbody* given = body;
        if (own != nullptr && given == own)
            ReportMessageAtLine("It is illegal for a joint to connect a rigid body to itself.", kLogModeError,
                                kJointSelfConnectLine);
        else
            m_ConnectedBody = body;
    }
    // The old kit joint is not released here. Create reaches FinalizeCreate, which notices that
    // the actor differs, swaps it and rebuilds the frames.
    if (IsActiveJoint())
        Create();
}

// --- Frames ---------------------------------------------------------------------------------------------

void Joint::BuildWorldFrame(const Vector3f& localAxis, const Vector3f& localNormal, bool inWorldSpace, Vector3f& anchor,
                            Vector3f& axis, Vector3f& normal) const
{
    // The threshold applies to the squared length, so axes shorter than about 0.0032 count as
    // degenerate.
    axis = SqrMagnitude(localAxis) < kJointMinimumAxisSqrLength ? Vector3f(1.0f, 0.0f, 0.0f) : localAxis;
    normal = localNormal;
    OrthoNormalize(axis, normal);
    const Transform* transform = GetTransformPtr();
    // The anchor is always local and always converted; inWorldSpace concerns the axis and normal
    // alone.
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    if (transform == nullptr || inWorldSpace)
        return;
    axis = transform->TransformDirection(axis);
    normal = transform->TransformDirection(normal);
}

void Joint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // The fallback is needed here as well as in BuildWorldFrame, because the cross product must
    // use the axis that will really be used. An anchor at the origin or on the axis makes that
    // product zero, and the normal is then whatever OrthoNormalize supplies.
    const Vector3f localAxis = SqrMagnitude(m_Axis) < kJointMinimumAxisSqrLength ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    BuildWorldFrame(localAxis, Cross(localAxis, m_Anchor), false, anchor, axis, normal);
}

Vector3f Joint::ComputeConnectedAnchor(bool autoConfigure)
{
    const Rigidbody* connected = GetConnectedBodyPtr();
    const Transform* c = connected != nullptr ? connected->GetTransformPtr() : nullptr;
    // Auto-configuration writes m_ConnectedAnchor, which is why this method is not const. With the
    // anchor at world (2, 3, 0) and an unrotated, unscaled connected body at (2, 0, 0), it stores
    // (0, 3, 0) and returns (2, 3, 0). Without a connected body the stored value is a world
    // position.
    if (autoConfigure)
    {
        const Transform* own = GetTransformPtr();
        const Vector3f world = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
        m_ConnectedAnchor = c != nullptr ? c->InverseTransformPoint(world) : world;
    }
    return c != nullptr ? c->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupFrames(int flags)
{
    const Transform* t = GetTransformPtr();
    if (m_Joint == nullptr || t == nullptr)
        return;
    Vector3f worldAnchor, worldAxis, worldNormal;
    CalculateWorldFrame(worldAnchor, worldAxis, worldNormal);
    const Vector3f connectedAnchor = ComputeConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Rigidbody* connected = GetConnectedBodyPtr();
    const Transform* c = connected != nullptr ? connected->GetTransformPtr() : nullptr;

    // With swapped bodies the own side is the kit's second actor, so both indices are chosen
    // together and the rest of the method need not care.
    const physx::PxJointActorIndex::Enum own = m_OwnActorIndex == 1 ? physx::PxJointActorIndex::eACTOR1 : physx::PxJointActorIndex::eACTOR0;
    const physx::PxJointActorIndex::Enum other = m_OwnActorIndex == 1 ? physx::PxJointActorIndex::eACTOR0 : physx::PxJointActorIndex::eACTOR1;
    // Starts from the pose the kit already has, so a part not named in flags survives the write
    // below.
    physx::PxTransform pose0 = m_Joint->getLocalPose(own);
    // The world offset is only turned into the body's directions, so the length that scale gave it
    // is kept. An anchor of (0, 1, 0) under a scale of 2 becomes (0, 2, 0).
    if (flags & kJointFramePositions)
        pose0.p = ToPx(t->InverseTransformDirection(worldAnchor - t->GetPosition()));
    if (flags & kJointFrameRotations)
    {
        const Vector3f a = t->InverseTransformDirection(worldAxis);
        const Vector3f n = t->InverseTransformDirection(worldNormal);
        pose0.q = ToPx(JointFrameRotation(a, n));
    }
    m_Joint->setLocalPose(own, pose0);

    physx::PxTransform pose1 = m_Joint->getLocalPose(other);
    if (flags & kJointFramePositions)
        pose1.p = ToPx(c != nullptr ? c->InverseTransformDirection(connectedAnchor - c->GetPosition()) : connectedAnchor);
    if (flags & kJointFrameRotations)
    {
        // Uses the same world axis and normal as the own side, so the two frames coincide in
        // orientation now. With no connected body, world space itself is the other side's local
        // space.
        const Vector3f a = c != nullptr ? c->InverseTransformDirection(worldAxis) : worldAxis;
        const Vector3f n = c != nullptr ? c->InverseTransformDirection(worldNormal) : worldNormal;
        pose1.q = ToPx(JointFrameRotation(a, n));
    }
    m_Joint->setLocalPose(other, pose1);
}

void Joint::FinalizeCreate(int ownActorIndex)
{
    if (m_Joint == nullptr)
        return;
    // Must be set before any SetupFrames call below, which reads it to tell the two sides apart.
    m_OwnActorIndex = ownActorIndex;
    m_Joint->setBreakForce(JointFiniteBreakValue(m_BreakForce), JointFiniteBreakValue(m_BreakTorque));
    m_Joint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_Joint->setConstraintFlag(physx::PxConstraintFlag::eCOLLISION_ENABLED, m_EnableCollision);

    physx::PxRigidActor* actors[2];
    m_Joint->getActors(actors[0], actors[1]);
    bool changed = false;
    if (Rigidbody* body = GetOwnBody())
    {
        // Create and the pose sync come first because the actor may have been replaced since the
        // joint was made, and its pose should match the transform the frames are computed from.
        body->Create(true);
        body->SyncPoseFromTransform();
        if (actors[ownActorIndex] != body->GetActor())
        {
            actors[ownActorIndex] = body->GetActor();
            changed = true;
        }
    }
    physx::PxRigidActor* other = nullptr;
    Rigidbody* connected = GetConnectedBodyPtr();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObjectPtr()->IsActiveInHierarchy())
    {
        connected->Create(true);
        connected->SyncPoseFromTransform();
        other = connected->GetActor();
    }
    if (actors[1 - ownActorIndex] != other)
    {
        actors[1 - ownActorIndex] = other;
        changed = true;
    }
    // Local poses are relative to the actors, so a new actor on either side makes the old frames
    // meaningless and both are computed again.
    if (changed)
    {
        m_Joint->setActors(actors[0], actors[1]);
        SetupFrames(kJointFrameAll);
    }
    // A fresh joint usually already has the right actors, so the block above is skipped and this
    // one replaces the identity frames. Later calls with unchanged actors leave the frames alone
    // and so keep the rest pose.
    if (!m_FramesSet)
    {
        SetupFrames(kJointFrameAll);
        m_FramesSet = true;
    }
}

void Joint::ReleaseJoint()
{
    if (m_Joint == nullptr)
        return;
    m_Joint->release();
    m_Joint = nullptr;
    // Cleared together with m_Joint, or the next kit joint would keep its identity frames.
    m_FramesSet = false;
    // Sleeping bodies would not notice that the constraint is gone, so both are woken after the
    // release. The early return above means a call without a kit joint wakes nobody.
    if (Rigidbody* connected = GetConnectedBodyPtr())
        connected->WakeUp();
    if (Rigidbody* own = GetOwnBody())
        own->WakeUp();
}

void RegisterClass_Joint()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    // The factory is null because Create is pure virtual, so a plain Joint cannot be instantiated.
    Object::RegisterClass(ClassID_Joint, ClassID_Component, "Joint", sizeof(Joint), nullptr, true, false);
}
