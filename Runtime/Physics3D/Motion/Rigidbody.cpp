/*
 * Keeps a simulation actor in step with a body component: the fields hold the wanted settings, and
 * the setters store them and pass them on when an actor exists. Create makes the actor, or swaps
 * it for a new one when the body enters or leaves the scene, carrying its motion over;
 * ReleaseActor takes the colliders off before the actor goes. Mass, inertia and frozen axes meet
 * in UpdateMassDistribution, which has to run again whenever one of its inputs changes. Waking
 * goes through OnCreatedOrLoaded, whose order matters: actor, settings, pose, colliders, then the
 * depth list.
 */
#include "Runtime/Physics3D/Motion/Rigidbody.h"

#include <cmath>

#include "Platform/PhysicsKit/PxExtensions.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Wheels/WheelCollider.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// SetMass clamps to this range; CheckConsistency applies only the lower end to loaded data.
const float kMinimumMass = 1e-7f;
const float kMaximumMass = 1e9f;
// Each component given to SetInertiaTensor must be greater than this.
const float kMinimumInertia = 1.1920929e-7f;
// Until this version a body stored one freeze-rotation flag.
const int kLastVersionWithFreezeRotation = 1;

Object* RigidbodyFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Rigidbody>(label, Rigidbody::kAlignment);
}

// The record is cast without a further check, so the message type has to match before it is
// touched.
void HandleBodyAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (data.type == kMessageParameterAnimatorMove && data.GetRecord() != nullptr)
        static_cast<Rigidbody*>(receiver)->ApplyAnimatorMove(*static_cast<AnimatorMoveRecord*>(data.GetRecord()));
}

void HandleBodyTransformChanged(Object* receiver, int, MessageData& data)
{
    // Off while bodies are interpolated.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->IsBodyTransformMessageEnabled())
        return;
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt(), manager);
}

// Goes down the whole hierarchy, because colliders on child objects may belong to this body as
// well.
void BroadcastRecreateColliders(Transform* transform)
{
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessageToHierarchy(kForceRecreateCollider, data);
}
}

// The two applied values start equal to the wanted ones, so the first PushSettings does not remake
// colliders for nothing. No actor exists until Create.
Rigidbody::Rigidbody(MemLabelIdentifier label)
    : Orvix::Component(label), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_InScene(false), m_AutomaticMass(true),
      m_UseGravity(true), m_DetectCollisions(true), m_DepthNode(this), m_Actor(nullptr), m_WriteBackView{nullptr, 0, 0, false},
      m_Constraints(0), m_KinematicPoseFlags(0), m_IsKinematic(false), m_AppliedDetectCollisions(true),
      m_Interpolate(kInterpolateNone), m_CollisionDetection(0), m_AppliedCollisionDetection(0), m_Interpolation(nullptr), m_RegisteredDepth(-1), m_Vehicle(nullptr), m_WheelResults(nullptr),
      m_VehicleIndex(-1)
{
}

// The actor went in MainThreadCleanup: destructors may run on the batch-delete thread.
Rigidbody::~Rigidbody() {}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The fields just before are single bytes; the padding puts the integer that follows on its
    // boundary.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints");
    // Old data has only the one flag, which replaces whatever the constraints held: set, it
    // freezes all three rotation axes; clear, it frees everything, positions included.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastVersionWithFreezeRotation))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
INSTANTIATE_OBJECT_TRANSFER(Rigidbody)

void Rigidbody::Reset()
{
    Orvix::Component::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Interpolate = kInterpolateNone;
    m_Constraints = 0;
    m_CollisionDetection = kCollisionDetectionDiscrete;
}

// The comparison is negated so that a NaN mass fails it too and becomes the minimum.
void Rigidbody::CheckConsistency()
{
    Orvix::Component::CheckConsistency();
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    const Orvix::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy();
    // An inactive object gets an actor as well, kept outside the scene, so that settings have
    // somewhere to go.
    Create(active);
    // After a load from file, a first actor already has its basic settings from Create.
    if (!(mode & kAwakeLoadedFromFile))
        PushSettings();
    UpdateInterpolationRegistration();
    if (active)
        SyncPoseFromTransform();
    if (!m_IsKinematic)
        m_KinematicPoseFlags &= ~1;
    // Colliders below now attach to this body.
    if (mode & kAwakeActivated)
        BroadcastRecreateColliders(GetTransformPtr());
    // Has to come after Create, since replacing an actor goes through ReleaseActor, which unlinks
    // the depth node.
    UpdateDepthRegistration();
}

// The colliders are cleaned up but not attached elsewhere, as the body is going away for good.
void Rigidbody::MainThreadCleanup()
{
    ReleaseActor(false);
    Orvix::Component::MainThreadCleanup();
}

void Rigidbody::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    // A fresh actor outside the scene; the colliders move away.
    if (operation != 2)
        Create(false);
    // Needed here as well as in ReleaseActor, because operation 2 leaves the actor alone and
    // Create does nothing for a body already outside the scene.
    m_DepthNode.Unlink();
}

// The report requests live in each shape's filter word beside the layer. Only the layer bits are
// kept; the rest is worked out again from the new message mask.
void Rigidbody::OnMessageBitsChanged(uint32_t bits)
{
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    CollectShapes(colliders);
    for (Collider* collider : colliders)
    {
        physx::PxShape* shape = collider->GetShape();
        physx::PxFilterData data = shape->getSimulationFilterData();
        data.word0 = (data.word0 & kFilterLayerMask) | ReportRequestForMessageMask(bits);
        shape->setSimulationFilterData(data);
    }
}

// --- The actor ------------------------------------------------------------------------------------------

void Rigidbody::CollectShapes(dynamic_array<Collider*>& colliders) const
{
    colliders.clear();
    if (m_Actor == nullptr)
        return;
    dynamic_array<physx::PxShape*> shapes(kMemTempAlloc);
    shapes.resize_uninitialized(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), static_cast<physx::PxU32>(shapes.size()), 0);
    for (physx::PxShape* shape : shapes)
    {
        if (Collider* collider = ColliderOfShape(shape))
            colliders.push_back(collider);
    }
}

// Does nothing if the actor is already on the wanted side. Otherwise a new actor is made before
// the old one is given up, so if the kit or scene is absent or creation fails, the body keeps what
// it had.
void Rigidbody::Create(bool inScene)
{
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    physx::PxPhysics* sdk = GetPhysicsSDK();
    physx::PxScene* scene = GetPhysicsScene();
    if (sdk == nullptr || scene == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    physx::PxTransform pose;
    if (const Transform* transform = GetTransformPtr())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        pose = ToPxTransform(position, rotation);
    }
    // A replaced actor hands on its own pose, which may differ from the transform's; the transform
    // counts only for the first actor.
    physx::PxRigidDynamic* actor = sdk->createRigidDynamic(m_Actor != nullptr ? m_Actor->getGlobalPose() : pose);
    if (actor == nullptr)
        return;
    actor->setSolverIterationCounts(static_cast<physx::PxU32>(manager != nullptr ? manager->GetSolverIterationCount() : 6), 1);
    actor->setSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    actor->userData = this;

    if (m_Actor != nullptr)
    {
        physx::PxRigidDynamic& old = *m_Actor;
        // Everything to be carried over is read now, because ReleaseActor below destroys the old
        // actor.
        const physx::PxTransform centerOfMass = old.getCMassLocalPose();
        const physx::PxVec3 inertia = old.getMassSpaceInertiaTensor();
        const physx::PxVec3 velocity = old.getLinearVelocity();
        const physx::PxVec3 angularVelocity = old.getAngularVelocity();
        physx::PxU32 positionIterations, velocityIterations;
        old.getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = old.getSleepThreshold();
        ReleaseActor(true);
        m_InScene = inScene;
        m_Actor = actor;
        // These setters switch automatic mass off, so they may run only if it is off already. In
        // automatic mode PushSettings derives the values instead.
        if (!m_AutomaticMass)
        {
            SetCenterOfMass(FromPx(centerOfMass.p));
            SetInertiaTensorRotation(FromPx(centerOfMass.q));
            SetInertiaTensor(FromPx(inertia));
        }
        actor->setLinearVelocity(velocity, true);
        actor->setAngularVelocity(angularVelocity, true);
        // Puts back the body's own counts over the manager's defaults set above.
        actor->setSolverIterationCounts(positionIterations, 1);
        actor->setSleepThreshold(sleepThreshold);
        PushSettings();
    }
    else
    {
        m_InScene = inScene;
        m_Actor = actor;
        // Starting values until colliders attach and the mass distribution is worked out from
        // their shapes.
        actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f));
        actor->setMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
    }
    if (inScene)
    {
        scene->addActor(*actor);
        if (const Orvix::GameObject* go = GetGameObjectPtr())
            OnMessageBitsChanged(go->GetSupportedMessages());
    }
    UpdateInterpolationRegistration();
}

// Safe to call without an actor, when only the depth node is unlinked. The colliders, wheels
// included, are gathered before the first Cleanup, because afterwards the actor's shapes and the
// vehicle's slots can no longer be relied on to name them.
void Rigidbody::ReleaseActor(bool reattachColliders)
{
    if (m_Actor != nullptr)
    {
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        CollectShapes(colliders);
        // Wheels have no shape: the vehicle's slots name them.
        if (m_Vehicle != nullptr)
        {
            for (physx::PxU32 w = 0; w < m_Vehicle->mWheelsSimData.getNbWheels(); ++w)
            {
                if (Collider* wheel = static_cast<WheelCollider*>(m_Vehicle->mWheelsDynData.getUserData(w)))
                    colliders.push_back(wheel);
            }
        }
        for (Collider* collider : colliders)
            collider->Cleanup();
        physx::PxRigidDynamic* actor = m_Actor;
        // Cleared before the actor is destroyed, so that code reached from here on finds a body
        // without an actor instead of a dying one.
        m_Actor = nullptr;
        if (physx::PxScene* scene = actor->getScene())
            scene->removeActor(*actor, true);
        actor->release();
        m_InScene = false;
        // To the next body up or to static actors, never back to this one.
        if (reattachColliders)
        {
            for (Collider* collider : colliders)
                collider->RecreateIfActive(this);
        }
        delete m_Interpolation;
        m_Interpolation = nullptr;
        // No shapes are left that were made with older values, so nothing is pending. The next
        // collider to attach is made with the current ones.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    m_DepthNode.Unlink();
}

// Detaches the wheels and drops this body's links to the vehicle. The result array is owned here
// and freed; the vehicle itself is not released by this method.
void Rigidbody::ForgetVehicle()
{
    if (m_Vehicle != nullptr)
    {
        for (physx::PxU32 w = 0; w < m_Vehicle->mWheelsSimData.getNbWheels(); ++w)
        {
            if (WheelCollider* wheel = static_cast<WheelCollider*>(m_Vehicle->mWheelsDynData.getUserData(w)))
                wheel->Detach();
        }
    }
    delete[] m_WheelResults;
    m_WheelResults = nullptr;
    m_Vehicle = nullptr;
    m_VehicleIndex = -1;
}

// The load on each wheel depends on the mass and the centre of mass, so the methods that change
// either of them call this.
void Rigidbody::UpdateWheelSprungMasses()
{
    if (m_Vehicle != nullptr && m_Actor != nullptr)
        WheelCollider::RecomputeSprungMasses(*this, *m_Vehicle, m_Mass);
}

// The kinematic state goes first, because the mass calculation behind SetMass branches on it and a
// change makes the colliders again.
void Rigidbody::PushSettings()
{
    if (m_Actor == nullptr)
        return;
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    m_Actor->setLinearDamping(m_Drag);
    m_Actor->setAngularDamping(m_AngularDrag);
    m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_DetectCollisions);
    // The two calls before may have made new shapes, so the inertia and the frozen axes are
    // settled once more at the end.
    if (m_Constraints != 0)
        UpdateMassDistribution();
}

// Works out centre of mass and inertia from the attached shapes, unless they were set by hand. A
// kinematic body takes only the mass, since forces do not turn it.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_AutomaticMass)
        return;
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    CollectShapes(colliders);
    // The kit's calculation leaves trigger shapes out, so it needs at least one other shape to
    // work from. A body without colliders ends up in the second branch too.
    bool solid = false;
    for (Collider* collider : colliders)
        solid = solid || !(collider->GetShape()->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE);
    if (solid)
    {
        physx::PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, nullptr, false);
    }
    else
    {
        // Only triggers: the given mass, the centre at the origin, unit inertia.
        m_Actor->setMass(m_Mass);
        physx::PxTransform centerOfMass = m_Actor->getCMassLocalPose();
        centerOfMass.p = physx::PxVec3(0.0f);
        m_Actor->setCMassLocalPose(centerOfMass);
        m_Actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f));
    }
    // Must follow the calculation above, which gives frozen rotation axes their inertia back.
    if (m_Constraints != 0)
        ApplyConstraints();
    UpdateWheelSprungMasses();
}

// Holds frozen position axes at the transform and makes frozen rotation axes immovable. Say only Y
// is frozen, with no rotation and the centre of mass at (0, 1, 0): an actor at height 5 with its
// transform at 3 has its centre at 6 and the held one at 4. The centre moves to 4, the Y velocity
// becomes 0, and the actor ends at 4 - 1 = 3.
void Rigidbody::ApplyConstraints()
{
    const Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const physx::PxTransform centerOfMass = m_Actor->getCMassLocalPose();
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physx::PxTransform pose = m_Actor->getGlobalPose();
    physx::PxVec3 velocity = m_Actor->getLinearVelocity();
    physx::PxVec3 center = pose.p + pose.q.rotate(centerOfMass.p);
    // Where the transform would put the centre of mass.
    const physx::PxVec3 held = ToPx(position) + ToPx(rotation).rotate(centerOfMass.p);
    const int positionBits[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_Constraints & positionBits[axis])
        {
            center[axis] = held[axis];
            velocity[axis] = 0.0f;
        }
    }
    // A kinematic body is moved by its target pose, not by a velocity.
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(velocity, false);
    if (m_Constraints & kFreezeRotation)
    {
        physx::PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        // The inertia is stored along the axes of the mass frame, so the world spin is turned into
        // that frame, cut there and turned back. The frozen axes are therefore the mass frame's,
        // not the world's.
        const physx::PxQuat frame = pose.q * centerOfMass.q;
        physx::PxVec3 spin = frame.rotateInv(m_Actor->getAngularVelocity());
        const int rotationBits[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The solver takes zero inertia as infinite: no torque turns that axis. An axis
            // already at zero is skipped, so repeating the call does not wake the body through
            // setAngularVelocity.
            if ((m_Constraints & rotationBits[axis]) && inertia[axis] > 0.0f)
            {
                inertia[axis] = 0.0f;
                spin[axis] = 0.0f;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(frame.rotate(spin), true);
        }
    }
    // The corrected point is the centre of mass, while the actor's pose is its origin, so the
    // rotated offset comes off again.
    m_Actor->setGlobalPose(physx::PxTransform(center - pose.q.rotate(centerOfMass.p), pose.q), false);
}

// Brings the record in line with the setting and the scene state. It can be called any number of
// times: an existing record is kept, and one no longer wanted is deleted.
void Rigidbody::UpdateInterpolationRegistration()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate == kInterpolateNone || !m_InScene || manager == nullptr)
    {
        delete m_Interpolation;
        m_Interpolation = nullptr;
        return;
    }
    if (m_Interpolation == nullptr)
    {
        m_Interpolation = new InterpolationRecord(this);
        manager->AddInterpolationRecord(*m_Interpolation);
    }
}

void Rigidbody::UpdateDepthRegistration()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const Transform* transform = GetTransformPtr();
    const int depth = transform != nullptr ? transform->GetDepth() : 0;
    // A body woken twice at the same depth stays where it is (and is reported once).
    if (m_DepthNode.IsLinked() && depth == m_RegisteredDepth)
        return;
    m_DepthNode.Unlink();
    // A body outside the scene stays unlinked, and the recorded depth then no longer counts,
    // because the test above also asks for a linked node.
    if (m_InScene && manager != nullptr && transform != nullptr)
    {
        manager->AddRigidbodyToDepthList(depth, m_DepthNode);
        m_RegisteredDepth = depth;
    }
}

// --- Settings ---------------------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass)
{
    m_Mass = !(mass >= kMinimumMass) ? kMinimumMass : (mass > kMaximumMass ? kMaximumMass : mass);
    if (m_Actor == nullptr)
        return;
    if (m_AutomaticMass)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
    // Repeated here because UpdateMassDistribution returns before its own wheel update for a
    // kinematic body, and is not called at all when the mass distribution was set by hand.
    UpdateWheelSprungMasses();
}

// Without an actor the value is only stored; Create hands it over later.
void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        // A sleeping body would hang in the air when gravity comes back. The test needs the old
        // setting, so the field is assigned last.
        if (use && !m_UseGravity && m_InScene && !m_IsKinematic)
            m_Actor->wakeUp();
        m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    const bool current = (m_Actor->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC) != 0;
    // The actor's own flag decides, not the field, so PushSettings can repeat the call without
    // remaking the colliders.
    if (current == kinematic)
        return;
    // The flag changes before the colliders are made again, so that they
    // take the new kind of body (a concave mesh simulates only on a kinematic one).
    m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, kinematic);
    if (m_InScene)
        BroadcastRecreateColliders(GetTransformPtr());
    UpdateInterpolationRegistration();
    // The inertia has to be worked out afresh, as a body that was kinematic got only its mass.
    UpdateMassDistribution();
    // The broadcast runs the receivers' code, so the actor is checked again and the field is read
    // back from its flag.
    if (m_Actor == nullptr)
        return;
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC) != 0;
    m_KinematicPoseFlags &= ~1;
    if (!m_IsKinematic && m_InScene)
        m_Actor->wakeUp();
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // True only if an axis is released: going from X and Y to Y alone wakes the body, adding Z
    // does not. A sleeping body would otherwise not respond to its new freedom.
    if ((m_Constraints & ~constraints) != 0 && m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->wakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

// Changes the three rotation bits together and leaves the position bits as they are.
void Rigidbody::SetFreezeRotation(bool freeze)
{
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation));
}

void Rigidbody::SetCollidersToRecreate()
{
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    CollectShapes(colliders);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

// Compared with the mode the current shapes were made for, so setting the same mode twice costs
// nothing.
void Rigidbody::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = mode;
    if (mode == m_AppliedCollisionDetection)
        return;
    // Recorded before the colliders are remade, so that a call with the same mode from in there
    // returns at once.
    m_AppliedCollisionDetection = mode;
    SetCollidersToRecreate();
}

// Works like the collision detection mode: the colliders are made again only when the value
// differs from the applied one.
void Rigidbody::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (detect == m_AppliedDetectCollisions)
        return;
    m_AppliedDetectCollisions = detect;
    SetCollidersToRecreate();
}

void Rigidbody::SetInterpolation(uint8_t interpolation)
{
    m_Interpolate = interpolation;
    UpdateInterpolationRegistration();
}

// From here on the mass distribution counts as set by hand, and collider changes no longer
// overwrite it. Only the position of the mass frame changes; its rotation stays.
void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    m_AutomaticMass = false;
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getCMassLocalPose();
    pose.p = ToPx(center);
    m_Actor->setCMassLocalPose(pose);
    UpdateWheelSprungMasses();
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMass = false;
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getCMassLocalPose();
    pose.q = ToPx(rotation);
    m_Actor->setCMassLocalPose(pose);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_AutomaticMass = false;
    // Negated so that a NaN component is refused along with zero and negative ones.
    if (!(tensor.x > kMinimumInertia && tensor.y > kMinimumInertia && tensor.z > kMinimumInertia))
    {
        ErrorStringWithContext("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToPx(tensor));
}

void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr)
        physx::PxRigidBodyExt::updateMassAndInertia(*m_Actor, density, nullptr, false);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getCMassLocalPose().p) : Vector3f::zero;
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getCMassLocalPose().q) : Quaternionf::identity();
}

// An axis frozen by ApplyConstraints reads 0 here.
Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getMassSpaceInertiaTensor()) : Vector3f::zero;
}

// Held by the actor alone, with no field behind it: without an actor the call has no effect and
// the getter returns 0.
void Rigidbody::SetMaxDepenetrationVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxDepenetrationVelocity(velocity);
}

float Rigidbody::GetMaxDepenetrationVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxDepenetrationVelocity() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

// Also kept only on the actor, but Create copies it to a replacement.
void Rigidbody::SetSleepThreshold(float threshold)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepThreshold(threshold);
}

float Rigidbody::GetSleepThreshold() const
{
    return m_Actor != nullptr ? m_Actor->getSleepThreshold() : 0.0f;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor == nullptr)
        return;
    // The solver accepts 1 to 255, so 0 becomes 1 and 300 becomes 255. Velocity iterations stay at
    // 1 throughout.
    const int clamped = count < 1 ? 1 : (count > 255 ? 255 : count);
    m_Actor->setSolverIterationCounts(static_cast<physx::PxU32>(clamped), 1);
}

int Rigidbody::GetSolverIterationCount() const
{
    if (m_Actor == nullptr)
        return 0;
    physx::PxU32 positionIterations = 0, velocityIterations = 0;
    m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
    return static_cast<int>(positionIterations);
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->putToSleep();
}

// A body with no actor, or outside the scene, counts as sleeping because nothing moves it.
bool Rigidbody::IsSleeping() const
{
    return m_Actor == nullptr || !m_InScene || m_Actor->isSleeping();
}

void RegisterClass_Rigidbody()
{
    // The base class has to be on record before a class deriving from it is registered.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_Rigidbody, ClassID_Component, "Rigidbody", sizeof(Rigidbody), &RigidbodyFactory, false, true);
}

void InitializeClass_Rigidbody()
{
    // The parameter types given here must match what the handlers read from the message: an
    // integer mask for the transform, a record for the animator.
    RegisterMessageHandler(ClassID_Rigidbody, kOnTransformChanged, &HandleBodyTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Rigidbody, kOnAnimatorMoveBuiltin, &HandleBodyAnimatorMove, kMessageParameterAnimatorMove);
}
