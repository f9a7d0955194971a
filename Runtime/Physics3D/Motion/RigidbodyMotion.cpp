// How a Rigidbody moves: following its transform, placed and moved by
// scripts, forces and torques in the script force modes, explosions and
// point velocities.
#include <cmath>
#include <limits>

#include "Platform/PhysicsKit/PxExtensions.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Moves a body's kit actor on behalf of transforms, scripts and animation, and reports its pose
// and velocity. Explicit placement funnels through PlaceActor, which treats a kinematic body (its
// target, by MoveKinematicTarget) differently from a simulated one (its pose); transform changes
// arrive through TransformChanged and SyncPoseFromTransform instead. Forces and torques must pass
// RigidbodyAcceptsForces and have their mode translated before the actor sees them.
// ApplyAnimatorMove sits on top and reuses these setters. Bit 0 of m_KinematicPoseFlags links the
// paths: following the transform sets it, giving a target directly clears it.
const float kUnitQuaternionTolerance = 0.01f;
// Serves as a length and a radius limit: below it a direction counts as zero and an explosion
// radius as absent.
const float kExplosionEpsilon = 1e-5f;
// Transform changes that only the sender's own pose write carries out.
const int kSkipKinematicPoseWrite = 0x10;

bool IsUsableRotation(const Quaternionf& q)
{
    // A magnitude of 0.995 passes and 1.02 fails, as does the zero quaternion. An accepted
    // rotation is handed on as it is, without being normalized.
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           std::fabs(Magnitude(q) - 1.0f) < kUnitQuaternionTolerance;
}

// The script force mode as the kit's.
physx::PxForceMode::Enum KitForceMode(int mode)
{
    switch (mode)
    {
        case kScriptImpulse: return physx::PxForceMode::eIMPULSE;
        case kScriptVelocityChange: return physx::PxForceMode::eVELOCITY_CHANGE;
        case kScriptAcceleration: return physx::PxForceMode::eACCELERATION;
        // kScriptForce lands here, and so does a mode value outside the enum.
        default: return physx::PxForceMode::eFORCE;
    }
}

// Forces (not torques) in the mass-free modes become the mass-scaled ones.
physx::PxForceMode::Enum KitForceWithMass(int mode, float mass, physx::PxVec3& force)
{
    // The kit's addForceAtPos helpers take only the force and impulse modes, so the mass is
    // multiplied in here. With mass 2, an acceleration of (0, 3, 0) becomes a force of (0, 6, 0),
    // and a velocity change becomes an impulse in the same way. The vector is changed in place, so
    // callers pass a local copy.
    const physx::PxForceMode::Enum kit = KitForceMode(mode);
    if (kit == physx::PxForceMode::eACCELERATION)
    {
        force *= mass;
        return physx::PxForceMode::eFORCE;
    }
    if (kit == physx::PxForceMode::eVELOCITY_CHANGE)
    {
        force *= mass;
        return physx::PxForceMode::eIMPULSE;
    }
    return kit;
}

// Forces act only on a body in the scene that is not kinematic.
bool RigidbodyAcceptsForces(const Rigidbody& body)
{
    // The kit accepts forces only on a dynamic actor that is in a scene and not kinematic. The
    // kinematic state is read from the actor's own flag rather than from the stored setting.
    const physx::PxRigidDynamic* actor = body.GetActor();
    return actor != nullptr && body.IsInScene() && !(actor->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC);
}
}

// A null part keeps its value from the pending target, so setting a position and then a rotation
// in the same step preserves both. The caller must have checked that the actor exists.
void Rigidbody::MoveKinematicTarget(const Vector3f* position, const Quaternionf* rotation)
{
    if (!m_IsKinematic)
        return;
    if (m_InScene)
    {
        physx::PxTransform target;
        // Without a pending target there is nothing to merge with, so the current pose supplies
        // the missing part.
        if (!m_Actor->getKinematicTarget(target))
            target = m_Actor->getGlobalPose();
        if (position != nullptr)
            target.p = ToPx(*position);
        if (rotation != nullptr)
            target.q = ToPx(*rotation);
        m_Actor->setKinematicTarget(target);
    }
    // The flag clears even outside the scene, where no target can be set.
    m_KinematicPoseFlags &= ~1;
}

// Copies just the changed parts of the transform into the actor; an unchanged part keeps the
// actor's value. A kinematic body also has its target moved, and a simulated body restarts its
// interpolation.
void Rigidbody::TransformChanged(int mask, const PhysicsManager* manager)
{
    const Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const bool switchOn = manager == nullptr || manager->IsTransformMessageEnabled();
    // With the manager's switch off, an awake simulated body ignores transform changes, while
    // sleeping and kinematic bodies still follow them. A null manager counts as switched on.
    if (!m_IsKinematic && !switchOn && !m_Actor->isSleeping())
        return;
    // A scale change counts as a change of position and rotation, even when the mask holds nothing
    // else. A mask with just the rotation bit gives rotationOnly, and a mask with none of the
    // three bits leaves the actor alone.
    const bool both = (mask & (kPositionChanged | kRotationChanged)) == (kPositionChanged | kRotationChanged) || (mask & kScaleChanged);
    const bool rotationOnly = !both && (mask & kRotationChanged);
    const bool positionOnly = !both && !rotationOnly && (mask & kPositionChanged);
    if (!both && !rotationOnly && !positionOnly)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    physx::PxTransform pose = m_Actor->getGlobalPose();
    if (both || positionOnly)
        pose.p = ToPx(position);
    if (both || rotationOnly)
        pose.q = ToPx(rotation);
    if (m_IsKinematic)
    {
        if (!(mask & kSkipKinematicPoseWrite))
            m_Actor->setGlobalPose(pose, true);
        // The kit allows a kinematic target only for an actor in a scene. The target has to follow
        // the new pose, or one set earlier would pull the actor back during the next step.
        if (m_InScene)
        {
            physx::PxTransform target;
            // When both parts changed, the old target is not worth reading, because both of its
            // parts are replaced below.
            if (both || !m_Actor->getKinematicTarget(target))
                target = m_Actor->getGlobalPose();
            if (both || positionOnly)
                target.p = pose.p;
            if (both || rotationOnly)
                target.q = pose.q;
            m_Actor->setKinematicTarget(target);
        }
        m_KinematicPoseFlags |= 1;
        return;
    }
    m_Actor->setGlobalPose(pose, true);
    // The body jumped, so interpolation must not blend from the place it left.
    if (m_Interpolation != nullptr)
        m_Interpolation->reset = true;
}

// Takes position and rotation together, whatever changed and without asking the manager's switch.
// A kinematic body in the scene gets the same pose as its target, so the next step does not move
// it away.
void Rigidbody::SyncPoseFromTransform()
{
    const Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physx::PxTransform pose = ToPxTransform(position, rotation);
    if (m_IsKinematic)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        m_KinematicPoseFlags |= 1;
    }
    m_Actor->setGlobalPose(pose, true);
}

// The null check here also covers MoveKinematicTarget, which uses the actor unchecked. For a
// simulated body, move decides only whether interpolation restarts: a set marks it for reset, a
// move leaves it running so the change is smoothed. The pose is written at once in both cases.
void Rigidbody::PlaceActor(const Vector3f* position, const Quaternionf* rotation, bool move)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        MoveKinematicTarget(position, rotation);
        // A kinematic body reaches a move's target during the next step.
        if (move)
            return;
    }
    else if (!move && m_Interpolation != nullptr)
    {
        m_Interpolation->reset = true;
    }
    physx::PxTransform pose = m_Actor->getGlobalPose();
    if (position != nullptr)
        pose.p = ToPx(*position);
    if (rotation != nullptr)
        pose.q = ToPx(*rotation);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    PlaceActor(&position, nullptr, false);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!IsUsableRotation(rotation))
    {
        ErrorStringWithContext("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    PlaceActor(nullptr, &rotation, false);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    PlaceActor(&position, nullptr, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!IsUsableRotation(rotation))
    {
        ErrorStringWithContext("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    PlaceActor(nullptr, &rotation, true);
}

void Rigidbody::WakeUp()
{
    // The kit permits wakeUp only on an actor in a scene that is not kinematic.
    if (m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->wakeUp();
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (!RigidbodyAcceptsForces(*this))
        return;
    physx::PxVec3 f = ToPx(force);
    const physx::PxForceMode::Enum kit = KitForceWithMass(mode, m_Mass, f);
    m_Actor->addForce(f, kit, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (!RigidbodyAcceptsForces(*this))
        return;
    physx::PxVec3 f = ToPx(force);
    const physx::PxForceMode::Enum kit = KitForceWithMass(mode, m_Mass, f);
    // Applying the local force at the centre of mass makes it push without turning the body.
    physx::PxRigidBodyExt::addLocalForceAtLocalPos(*m_Actor, f, m_Actor->getCMassLocalPose().p, kit, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    // Torques keep their mode: addTorque takes the mass-free modes itself, and the mass would be
    // the wrong factor for a rotation.
    if (RigidbodyAcceptsForces(*this))
        m_Actor->addTorque(ToPx(torque), KitForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    // The torque is given in the body's axes, so it is turned into world space first.
    if (RigidbodyAcceptsForces(*this))
        m_Actor->addTorque(m_Actor->getGlobalPose().q.rotate(ToPx(torque)), KitForceMode(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (!RigidbodyAcceptsForces(*this))
        return;
    physx::PxVec3 f = ToPx(force);
    const physx::PxForceMode::Enum kit = KitForceWithMass(mode, m_Mass, f);
    physx::PxRigidBodyExt::addForceAtPos(*m_Actor, f, ToPx(position), kit, true);
}

// Pushes the body at the point of its bounds nearest to the centre, with a force that fades
// linearly to zero at the radius. Kinematic bodies are turned away later, in AddForceAtPosition.
void Rigidbody::AddExplosionForce(float force, const Vector3f& center, float radius, float upwardsModifier, int mode)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    Vector3f point;
    float sqrDistance;
    ClosestPointOnBounds(center, point, sqrDistance);
    Vector3f shiftedCenter = center;
    if (upwardsModifier != 0.0f)
    {
        // The point moves with the lowered centre; the falloff keeps the first distance.
        shiftedCenter = center - Vector3f(0.0f, upwardsModifier, 0.0f);
        float unused;
        ClosestPointOnBounds(shiftedCenter, point, unused);
    }
    float falloff = 1.0f;
    if (radius > kExplosionEpsilon)
    {
        // With radius 10 and a squared distance of 16 the ratio is 0.4, leaving 0.6 of the force.
        // Beyond the radius the ratio is capped at 1 and the force is zero; a radius of about zero
        // skips this and keeps full force.
        const float ratio = std::sqrt(sqrDistance) / radius;
        falloff = 1.0f - (ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio));
    }
    Vector3f direction = point - shiftedCenter;
    // A centre inside the bounds is its own closest point and gives no direction. The push then
    // goes towards the centre of mass, or straight up if that coincides too.
    if (Magnitude(direction) > kExplosionEpsilon)
        direction = Normalize(direction);
    else if (Magnitude(GetWorldCenterOfMass() - shiftedCenter) > kExplosionEpsilon)
        direction = Normalize(GetWorldCenterOfMass() - shiftedCenter);
    else
        direction = Vector3f::yAxis;
    AddForceAtPosition(direction * force * falloff, point, mode);
}

// Finds the nearest point over the world boxes of the body's shapes, not over their exact
// surfaces. Without an actor the point itself comes back with an infinite distance.
void Rigidbody::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const
{
    sqrDistance = std::numeric_limits<float>::infinity();
    if (m_Actor == nullptr)
    {
        closest = point;
        return;
    }
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    CollectShapes(colliders);
    if (colliders.empty())
    {
        closest = GetWorldCenterOfMass();
        sqrDistance = SqrMagnitude(closest - point);
        return;
    }
    for (const Collider* collider : colliders)
    {
        const physx::PxShape& shape = *collider->GetShape();
        // The factor 1.0 keeps the boxes unenlarged; the kit's default would grow them slightly.
        const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(
            shape.getGeometry().any(), m_Actor->getGlobalPose() * shape.getLocalPose(), 1.0f);
        Vector3f candidate;
        float distance;
        CalculateClosestPointOnAABB(point, AABB(FromPx(bounds.getCenter()), FromPx(bounds.getExtents())), candidate, distance);
        if (distance < sqrDistance)
        {
            sqrDistance = distance;
            closest = candidate;
        }
    }
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f::zero;
    return FromPx(m_Actor->getGlobalPose().transform(m_Actor->getCMassLocalPose().p));
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? FromPx(physx::PxRigidBodyExt::getVelocityAtPos(*m_Actor, ToPx(worldPoint))) : Vector3f::zero;
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& offset) const
{
    if (m_Actor == nullptr)
        return Vector3f::zero;
    // The offset is taken as it is, not turned by the body's rotation.
    return FromPx(physx::PxRigidBodyExt::getVelocityAtPos(*m_Actor, m_Actor->getGlobalPose().p + ToPx(offset)));
}

float Rigidbody::GetActorMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

float Rigidbody::GetActorDrag() const
{
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

float Rigidbody::GetActorAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

bool Rigidbody::GetActorUseGravity() const
{
    // The kit stores the opposite sense, a flag that disables gravity.
    return m_Actor != nullptr ? !(m_Actor->getActorFlags() & physx::PxActorFlag::eDISABLE_GRAVITY) : m_UseGravity;
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getLinearVelocity()) : Vector3f::zero;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // The last argument wakes a sleeping actor, so the new velocity takes effect.
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToPx(velocity), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getAngularVelocity()) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToPx(velocity), true);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().p) : Vector3f::zero;
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

void Rigidbody::ApplyAnimatorMove(AnimatorMoveRecord& record)
{
    // The applied mark makes a record count once. Without an actor it stays unmarked.
    if (m_Actor == nullptr || record.applied)
        return;
    if (m_IsKinematic)
    {
        // SetRotation merges with the target that SetPosition has just written, so the new
        // position survives the second call.
        SetPosition(GetPosition() + record.deltaPosition);
        SetRotation(record.targetRotation);
    }
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the frame's displacement into a velocity: 0.1 units at an inverse delta of 50 is 5
        // units per second.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        const Quaternionf r = GetRotation();
        const Quaternionf inverse = Inverse(r);
        const Vector3f localAnimated = RotateVectorByQuat(inverse, record.deltaPosition * inverseDelta);
        const Vector3f localCurrent = RotateVectorByQuat(inverse, GetVelocity());
        // The gravity weight keeps that share of the body's own vertical motion;
        // the rest of gravity's pull is cancelled so the animation carries it.
        const float w = record.gravityWeight;
        // The blend happens in the body's own axes, so y is the body's up. With w = 0.25, a
        // current -4 and an animated 2 give -1 + 1.5 = 0.5.
        const Vector3f local(localAnimated.x, w * localCurrent.y + (1.0f - w) * localAnimated.y, localAnimated.z);
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (m_UseGravity && manager != nullptr)
            AddForce(manager->GetGravity() * -(1.0f - w), kScriptForce);
        SetVelocity(RotateVectorByQuat(r, local));
        MoveRotation(record.targetRotation);
    }
    record.applied = true;
}
