// Joints: each is one Bullet six-axis constraint, built and configured
// before every step of the scene that holds its actors.
//
// Bullet's body A is the joint's actor 1 (or the world) and body B its
// actor 0, so Bullet's relative coordinates (B seen from A) are the kit's.
// A joint takes part in a step only while every actor it names is in that
// scene, at least one of them dynamic, and it has not broken. The
// constraint is rebuilt when its bodies change (an actor was re-created or
// swapped) and its frames and axis settings are written again each step:
// a handful of setters, cheaper than tracking every change.
//
// Bullet's swing axes are Euler angles, not a cone: swing limits become
// per-axis limits, and the swing about y is held below 90 degrees.
#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "Platform/PhysicsKit/PxJoint.h"
#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// About 1.553 radians. In the x, y, z Euler order used here, the x and z angles stop being
// distinct when y reaches 90 degrees, so KitD6Joint::Configure keeps the y limit just short of
// that.
const PxReal kKitLargestSwingY = 89.0f / 180.0f * PxPi;
// Motor forces beyond this make Bullet's solver blow up in one step.
const PxReal kKitLargestMotorForce = 1e10f;
// Written back for every limit that is not soft, so an axis that was soft in an earlier step loses
// its old setting.
const PxReal kKitDefaultStopErp = 0.2f;

// Bullet numbers the six axes 0 to 2 for linear x, y, z and 3 to 5 for angular x, y, z. Only the
// two that a joint kind treats specially are named.
enum KitBulletAxis
{
    kBulletLinearX = 0,
    kBulletAngularX = 3
};
}

class KitJointCore;
// The registry does not own its joints: the KitJointCore constructor adds each one and the
// destructor takes it out. The step functions below iterate this vector directly, so nothing they
// call may create or release a joint.
std::vector<KitJointCore*>& KitJointRegistry()
{
    static std::vector<KitJointCore*> joints;
    return joints;
}

// What every joint kind shares; the solver's PxConstraint too.
class KitJointCore : public PxConstraint
{
public:
    // No Bullet object is made here. The joint only records its settings and registers itself, and
    // the first PrepareStep for a scene holding its actors builds the constraint. The stepTime
    // given here is a placeholder that PrepareStep overwrites before Configure reads it.
    KitJointCore(PxJoint& joint, PxJointConcreteType::Enum type, PxRigidActor* actor0, const PxTransform& frame0,
                 PxRigidActor* actor1, const PxTransform& frame1)
        : owner(joint), concreteType(type), breakForce(PX_MAX_F32), breakTorque(PX_MAX_F32), flags(0), minResponse(0.0f),
          stepTime(1.0f / 60.0f), bullet(nullptr), world(nullptr), worldScene(nullptr), addedWithCollision(false)
    {
        actors[0] = actor0;
        actors[1] = actor1;
        frames[0] = frame0;
        frames[1] = frame1;
        bulletBodies[0] = bulletBodies[1] = nullptr;
        KitJointRegistry().push_back(this);
    }

    ~KitJointCore() override
    {
        // The constraint has to leave its world before the memory goes, or the world would keep a
        // pointer to a deleted object.
        DestroyBullet();
        std::vector<KitJointCore*>& joints = KitJointRegistry();
        joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
    }

    PxConstraintFlags getFlags() const override { return flags; }
    void getBreakForce(PxReal& linear, PxReal& angular) const override
    {
        linear = breakForce;
        angular = breakTorque;
    }
    void setMinResponseThreshold(PxReal threshold) override { minResponse = threshold; }
    PxReal getMinResponseThreshold() const override { return minResponse; }

    // Each step, after the frames are set: the axis settings of the kind.
    virtual void Configure(btGeneric6DofSpring2Constraint& constraint) = 0;
    // The frames Bullet gets (in the bodies' centre-of-mass frames); the
    // distance joint aims them along the current separation.
    virtual void ComputeBulletFrames(btTransform& frameA, btTransform& frameB) const
    {
        frameA = BulletFrame(1, frames[1]);
        frameB = BulletFrame(0, frames[0]);
    }

    // A side's frame in the world (the world frame itself without an actor).
    PxTransform WorldFrame(int side) const
    {
        return actors[side] != nullptr ? actors[side]->getGlobalPose() * frames[side] : frames[side];
    }
    // A frame of a side's actor in Bullet's body frame of that side.
    btTransform BulletFrame(int side, const PxTransform& frame) const
    {
        // A side without an actor is attached to Bullet's fixed body, whose frame is the world, so
        // the frame passes through unchanged.
        if (actors[side] == nullptr)
            return ToBt(frame);
        const KitActorCore& core = CoreOf(*actors[side]);
        // Bullet places a body's origin at its centre of mass, while the joint frame is relative
        // to the actor. With the mass centre at (0, 1, 0), unrotated, a frame at (0, 3, 0) becomes
        // (0, 2, 0).
        if (core.type == PxActorType::eRIGID_DYNAMIC)
            return ToBt(core.cmassLocalPose.getInverse() * frame);
        // An actor that is not dynamic is also represented by the fixed body, so its pose is
        // folded into the frame. Because frames are written again each step, a new pose of such an
        // actor is picked up by the next one.
        return ToBt(core.pose * frame);
    }
    // The result is a reference made from core.object, so PrepareStep asks for it only after
    // TakesPartIn has confirmed that the actor is in the scene.
    btRigidBody& BulletBody(int side) const
    {
        if (actors[side] != nullptr)
        {
            const KitActorCore& core = CoreOf(*actors[side]);
            if (core.type == PxActorType::eRIGID_DYNAMIC)
                return *static_cast<btRigidBody*>(core.object);
        }
        return btTypedConstraint::getFixedBody();
    }

    bool TakesPartIn(const KitScene& scene) const
    {
        if (flags & PxConstraintFlag::eBROKEN)
            return false;
        // Requiring a dynamic actor also ensures that the two sides never both resolve to the
        // shared fixed body. A dynamic actor joined to null gives true; two static actors give
        // false.
        bool dynamic = false;
        for (PxRigidActor* actor : actors)
        {
            if (actor == nullptr)
                continue;
            const KitActorCore& core = CoreOf(*actor);
            if (core.scene != &scene)
                return false;
            dynamic = dynamic || core.type == PxActorType::eRIGID_DYNAMIC;
        }
        return dynamic;
    }

    // Detaches the constraint but keeps the object, so a later PrepareStep can add it again
    // without building a new one. Calling it on a detached joint does nothing harmful. Clearing
    // worldScene also makes KitJointsAfterStep pass over the joint.
    void RemoveFromWorld()
    {
        if (world != nullptr && bullet != nullptr)
            world->removeConstraint(bullet);
        world = nullptr;
        worldScene = nullptr;
    }

    void DestroyBullet()
    {
        RemoveFromWorld();
        delete bullet;
        bullet = nullptr;
        bulletBodies[0] = bulletBodies[1] = nullptr;
    }

    void PrepareStep(KitScene& scene, btDiscreteDynamicsWorld& dynamicsWorld, PxReal dt)
    {
        // Stored first because Configure turns soft limits into solver parameters with it.
        stepTime = dt;
        if (!TakesPartIn(scene))
        {
            // Each scene's step visits every joint in the registry, including those of other
            // scenes. Only the scene the constraint was added to may detach it; otherwise stepping
            // one scene would pull joints out of another.
            if (worldScene == &scene)
                RemoveFromWorld();
            return;
        }
        btRigidBody& bodyA = BulletBody(1);
        btRigidBody& bodyB = BulletBody(0);
        // A Bullet constraint holds references to its bodies and cannot be pointed at others, so a
        // different body on either side means a new constraint. Note the crossed indices:
        // bulletBodies[0] belongs to actors[1].
        if (bullet != nullptr && (bulletBodies[0] != &bodyA || bulletBodies[1] != &bodyB))
            DestroyBullet();
        btTransform frameA, frameB;
        ComputeBulletFrames(frameA, frameB);
        if (bullet == nullptr)
        {
            // RO_XYZ is the rotation order that KitEulerXYZ assumes when it computes drive
            // targets; the two have to change together.
            bullet = new btGeneric6DofSpring2Constraint(bodyA, bodyB, frameA, frameB, RO_XYZ);
            // Bullet keeps this address and writes the solved loads through it, so the core must
            // stay in place for as long as the constraint exists.
            bullet->setJointFeedback(&feedback);
            bullet->enableFeedback(true);
            bulletBodies[0] = &bodyA;
            bulletBodies[1] = &bodyB;
        }
        else
        {
            bullet->setFrames(frameA, frameB);
        }
        Configure(*bullet);
        const bool collision = (flags & PxConstraintFlag::eCOLLISION_ENABLED) != 0;
        // Whether linked bodies collide is fixed when a constraint is added to the world, so a
        // changed flag takes effect only by removing and adding it again.
        if (world != nullptr && addedWithCollision != collision)
            RemoveFromWorld();
        if (world == nullptr)
        {
            // The second argument means the opposite of the flag: it disables collision between
            // the linked bodies.
            dynamicsWorld.addConstraint(bullet, !collision);
            world = &dynamicsWorld;
            worldScene = &scene;
            addedWithCollision = collision;
        }
        // The solver writes feedback only for constraints it works on. Without clearing, a joint
        // whose bodies sleep through this step would show CheckBreak the load of an earlier one.
        feedback.m_appliedForceBodyA.setZero();
        feedback.m_appliedTorqueBodyA.setZero();
        feedback.m_appliedForceBodyB.setZero();
        feedback.m_appliedTorqueBodyB.setZero();
    }

    // True when the step's force or torque (about the joint frame) broke the joint.
    bool CheckBreak()
    {
        if (bullet == nullptr || world == nullptr)
            return false;
        // Loads are read from body B, which is actor 0, unless that side is the fixed body. Since
        // one side must be dynamic to take part, the body chosen here is a real one.
        const bool useB = bulletBodies[1] != &btTypedConstraint::getFixedBody();
        const btRigidBody& body = useB ? *bulletBodies[1] : *bulletBodies[0];
        const btVector3 force = useB ? feedback.m_appliedForceBodyB : feedback.m_appliedForceBodyA;
        const btVector3 torque = useB ? feedback.m_appliedTorqueBodyB : feedback.m_appliedTorqueBodyA;
        // Bullet's B is the joint's side 0 and its A is side 1, hence the swapped index.
        const btVector3 anchor = ToBt(WorldFrame(useB ? 0 : 1).p);
        // Bullet reports torque about the centre of mass, so the lever arm of the force is taken
        // out. With the mass centre at the origin, the anchor at (0, 1, 0) and a force of (10, 0,
        // 0), the reported torque is (0, 0, -10); the cross product adds (0, 0, 10) and leaves
        // zero. A plain pull therefore does not count as torque.
        const btVector3 torqueAtAnchor = torque + (body.getCenterOfMassPosition() - anchor).cross(force);
        // A load equal to its threshold still holds, and so does one that is not a number, because
        // the tests are negated comparisons.
        if (!(force.length() > breakForce) && !(torqueAtAnchor.length() > breakTorque))
            return false;
        // From here on TakesPartIn returns false, so the joint is never added again. The Bullet
        // object itself stays until DestroyBullet runs.
        flags |= PxConstraintFlag::eBROKEN;
        RemoveFromWorld();
        return true;
    }

    // Must be called while the actor can still report its pose and its Bullet body still exists. A
    // released actor is replaced by the world; one that merely leaves its scene stays named by the
    // joint, which resumes once its actors share a scene again.
    void ActorLeaving(const PxRigidActor& actor, bool released)
    {
        for (int side = 0; side < 2; ++side)
        {
            if (actors[side] != &actor)
                continue;
            if (released)
            {
                // The side holds on to the world where its actor last was,
                // rather than reading its actor-space frame as a world frame.
                DestroyBullet();
                // With the actor at (5, 0, 0), unrotated, and a local frame at (1, 0, 0), the side
                // ends up anchored at (6, 0, 0) in the world. The pose has to be read before the
                // actor pointer is cleared.
                frames[side] = actor.getGlobalPose() * frames[side];
                actors[side] = nullptr;
            }
            else
            {
                // A constraint must not stay in a world that one of its bodies is leaving. If the
                // actor comes back with a different body, PrepareStep notices and rebuilds.
                RemoveFromWorld();
            }
        }
    }

    void WakeActors() const
    {
        for (PxRigidActor* actor : actors)
        {
            // Sleeping bodies are not simulated, so a body resting on this joint would hang in
            // place after the joint is gone. Actors outside a scene have no simulation to wake in
            // and are skipped.
            if (actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC && actor->getScene() != nullptr)
                static_cast<PxRigidDynamic*>(actor)->wakeUp();
        }
    }

    // The same object seen as a PxJoint; KitJointsAfterStep hands it out with the break report.
    PxJoint& owner;
    PxJointConcreteType::Enum concreteType;
    PxRigidActor* actors[2]; // null: the world
    // Relative to the actor of the same index, or in world space where that actor is null.
    // ActorLeaving converts from the first meaning to the second.
    PxTransform frames[2];
    PxReal breakForce;
    PxReal breakTorque;
    PxConstraintFlags flags;
    PxReal minResponse; // kept for the caller
    PxReal stepTime;    // of the step being prepared: soft limits depend on it
    btGeneric6DofSpring2Constraint* bullet;
    btRigidBody* bulletBodies[2]; // A (actor 1 side), B (actor 0 side) that bullet was made with
    btDiscreteDynamicsWorld* world; // where bullet is added, or null
    KitScene* worldScene;
    // The collision setting that bullet was last added with, compared with the flags each step to
    // decide whether it must be added again.
    bool addedWithCollision;
    btJointFeedback feedback;
};

// Has to run before the Bullet world is stepped, so that constraints are attached and carry the
// current frames, limits and drives.
void KitJointsBeforeStep(KitScene& scene, btDiscreteDynamicsWorld& world, PxReal dt)
{
    for (KitJointCore* joint : KitJointRegistry())
        joint->PrepareStep(scene, world, dt);
}

// Runs after the world has been stepped, when the feedback holds that step's loads.
void KitJointsAfterStep(KitScene& scene, std::vector<PxConstraintInfo>& broken)
{
    for (KitJointCore* joint : KitJointRegistry())
    {
        // worldScene is tested first because CheckBreak clears it when the joint breaks. The
        // record keeps raw pointers to the joint, so it is usable only while the joint lives.
        if (joint->worldScene == &scene && joint->CheckBreak())
            broken.push_back(PxConstraintInfo{joint, &joint->owner, static_cast<PxU32>(joint->concreteType)});
    }
}

void KitJointsActorLeaving(const PxRigidActor& actor, bool released)
{
    for (KitJointCore* joint : KitJointRegistry())
        joint->ActorLeaving(actor, released);
}

namespace
{
void KitSetAxisLimit(btGeneric6DofSpring2Constraint& c, int axis, PxReal lower, PxReal upper, const PxJointLimitParameters* soft,
                     PxReal dt)
{
    c.setLimit(axis, lower, upper);
    // Bounce and the stop parameters below persist on the constraint between steps, so each call
    // writes all of them, even to their neutral values.
    c.setBounce(axis, soft != nullptr ? soft->restitution : 0.0f);
    if (soft != nullptr && soft->isSoft())
    {
        // A spring of stiffness k and damping d as error reduction and mixing.
        const PxReal erp = dt * soft->stiffness / (dt * soft->stiffness + soft->damping);
        // With dt = 1/60, stiffness 600 and damping 10, dt * stiffness is 10, so erp is 10 / 20 =
        // 0.5 and cfm is 1 / 20 = 0.05. Stiffer springs correct more of the error per step and
        // yield less. The divisor must be above zero, which a positive damping, or a positive
        // stiffness with a positive dt, ensures.
        const PxReal cfm = 1.0f / (dt * soft->stiffness + soft->damping);
        c.setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
        c.setParam(BT_CONSTRAINT_STOP_CFM, cfm, axis);
    }
    else
    {
        c.setParam(BT_CONSTRAINT_STOP_ERP, kKitDefaultStopErp, axis);
        c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
    }
}

// Equal bounds hold the axis at zero. The time step is passed as 0 because it is read only for
// soft limits.
void KitLockAxis(btGeneric6DofSpring2Constraint& c, int axis) { KitSetAxisLimit(c, axis, 0.0f, 0.0f, nullptr, 0.0f); }
// Bullet takes a lower bound above the upper one as no limit.
void KitFreeAxis(btGeneric6DofSpring2Constraint& c, int axis) { KitSetAxisLimit(c, axis, 1.0f, -1.0f, nullptr, 0.0f); }

// The constraint outlives the step, so springs and motors switched on earlier stay on until
// cleared. Each Configure calls this for an axis before enabling anything on it.
void KitNoDrive(btGeneric6DofSpring2Constraint& c, int axis)
{
    c.enableSpring(axis, false);
    c.enableMotor(axis, false);
}

bool KitValidJointActors(const char* function, PxRigidActor* actor0, PxRigidActor* actor1, const PxTransform& frame0,
                         const PxTransform& frame1)
{
    // A null actor counts as not dynamic, so two null actors are refused here, and the equality
    // test below can only match one real actor named twice.
    const bool dynamic0 = actor0 != nullptr && actor0->getType() == PxActorType::eRIGID_DYNAMIC;
    const bool dynamic1 = actor1 != nullptr && actor1->getType() == PxActorType::eRIGID_DYNAMIC;
    if (!dynamic0 && !dynamic1)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: at least one actor must be dynamic", function);
        return false;
    }
    if (actor0 == actor1)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the two actors must differ", function);
        return false;
    }
    if (!frame0.isValid() || !frame1.isValid())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: a local frame is not a valid pose", function);
        return false;
    }
    return true;
}

// The PxJoint part of every kind, over the core.
template<class Base>
class KitJointImpl : public Base, public KitJointCore
{
public:
    KitJointImpl(PxJointConcreteType::Enum type, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1,
                 const PxTransform& frame1)
        : KitJointCore(*this, type, actor0, frame0, actor1, frame1)
    {
    }

    void release() override
    {
        // Has to come before the deletion, which takes the actor pointers with it.
        WakeActors();
        KitDelete(this);
    }
    PxJointConcreteType::Enum getConcreteType() const override { return concreteType; }
    // Bullet is not touched here: the next PrepareStep sees that the bodies differ and rebuilds,
    // or detaches the joint if the new actors do not qualify. The local frames are kept and now
    // apply to the new actors. A refused pair leaves the old one in place.
    void setActors(PxRigidActor* actor0, PxRigidActor* actor1) override
    {
        if (!KitValidJointActors("PxJoint::setActors", actor0, actor1, frames[0], frames[1]))
            return;
        actors[0] = actor0;
        actors[1] = actor1;
    }
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const override
    {
        actor0 = actors[0];
        actor1 = actors[1];
    }
    void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose) override
    {
        if (!pose.isValid())
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxJoint::setLocalPose: the pose is not valid");
            return;
        }
        frames[actor == PxJointActorIndex::eACTOR1 ? 1 : 0] = pose;
    }
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const override
    {
        return frames[actor == PxJointActorIndex::eACTOR1 ? 1 : 0];
    }
    void setBreakForce(PxReal force, PxReal torque) override
    {
        // Written as negated comparisons so that NaN is refused along with negative values. Zero
        // is accepted and means that the smallest load breaks the joint.
        if (!(force >= 0.0f) || !(torque >= 0.0f))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxJoint::setBreakForce: the thresholds must not be negative");
            return;
        }
        breakForce = force;
        breakTorque = torque;
    }
    // The qualified name is needed: an unqualified call would find this override again and recurse
    // without end.
    void getBreakForce(PxReal& force, PxReal& torque) const override { KitJointCore::getBreakForce(force, torque); }
    // A caller can neither clear the broken bit nor set it, since it is masked out of the value
    // and taken from the current flags. Only CheckBreak sets it.
    void setConstraintFlags(PxConstraintFlags value) override
    {
        // Broken stays broken.
        flags = static_cast<PxConstraintFlags>((value & ~PxConstraintFlag::eBROKEN) | (flags & PxConstraintFlag::eBROKEN));
    }
    void setConstraintFlag(PxConstraintFlag::Enum flag, bool value) override
    {
        // Goes through setConstraintFlags so that the rule for the broken bit holds here as well.
        setConstraintFlags(static_cast<PxConstraintFlags>(value ? (flags | flag) : (flags & ~flag)));
    }
    PxConstraintFlags getConstraintFlags() const override { return flags; }
    // The joint is its own constraint object, so the pointer is valid only until release() and
    // must not be deleted separately.
    PxConstraint* getConstraint() const override { return const_cast<KitJointImpl*>(this); }
};

class KitFixedJoint : public KitJointImpl<PxFixedJoint>
{
public:
    KitFixedJoint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : KitJointImpl<PxFixedJoint>(PxJointConcreteType::eFIXED, a0, f0, a1, f1)
    {
    }
    void Configure(btGeneric6DofSpring2Constraint& c) override
    {
        // With all six axes held at zero, the two joint frames are kept coincident; any offset
        // between the actors comes from the frames themselves.
        for (int axis = 0; axis < 6; ++axis)
        {
            KitLockAxis(c, axis);
            KitNoDrive(c, axis);
        }
    }
};

// The twist angle about x of a relative rotation, in (-pi, pi].
PxReal KitTwistAngle(const PxQuat& relative)
{
    // The doubled angle can lie anywhere in (-2 pi, 2 pi], so one wrap is enough. A turn of 200
    // degrees comes out as -160. A quaternion and its negation give the same result: for 90
    // degrees the negated form yields -270, which wraps back to 90. The y and z parts, the swing,
    // are ignored.
    PxReal angle = 2.0f * std::atan2(relative.x, relative.w);
    if (angle > PxPi)
        angle -= 2.0f * PxPi;
    else if (angle <= -PxPi)
        angle += 2.0f * PxPi;
    return angle;
}

class KitRevoluteJoint : public KitJointImpl<PxRevoluteJoint>
{
public:
    KitRevoluteJoint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : KitJointImpl<PxRevoluteJoint>(PxJointConcreteType::eREVOLUTE, a0, f0, a1, f1), mDriveVelocity(0.0f),
          mDriveForceLimit(PX_MAX_F32), mFlags(0)
    {
    }

    PxReal getAngle() const override
    {
        // The rotation of frame 0 seen from frame 1, taken from the actors' poses, so it also
        // works when no Bullet constraint exists.
        return KitTwistAngle(WorldFrame(1).q.getConjugate() * WorldFrame(0).q);
    }
    PxReal getVelocity() const override
    {
        PxVec3 w[2];
        for (int side = 0; side < 2; ++side)
        {
            w[side] = actors[side] != nullptr && actors[side]->getType() == PxActorType::eRIGID_DYNAMIC
                          ? static_cast<PxRigidDynamic*>(actors[side])->getAngularVelocity()
                          : PxVec3(0.0f);
        }
        // Only the part of the relative spin along frame 1's x axis counts. With that axis along
        // world x, spins of (3, 0, 0) and (1, 0, 0) give 2. Sides that are not dynamic contribute
        // zero.
        return (w[0] - w[1]).dot(WorldFrame(1).q.getBasisVector0());
    }
    void setLimit(const PxJointAngularLimitPair& limits) override
    {
        // The negated test also refuses NaN. An accepted pair is used from the next Configure on,
        // and only while eLIMIT_ENABLED is set.
        if (!(limits.lower <= limits.upper))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRevoluteJoint::setLimit: lower is above upper");
            return;
        }
        mLimit = limits;
    }
    PxJointAngularLimitPair getLimit() const override { return mLimit; }
    void setDriveVelocity(PxReal velocity) override { mDriveVelocity = velocity; }
    PxReal getDriveVelocity() const override { return mDriveVelocity; }
    void setDriveForceLimit(PxReal limit) override { mDriveForceLimit = limit; }
    PxReal getDriveForceLimit() const override { return mDriveForceLimit; }
    void setRevoluteJointFlags(PxRevoluteJointFlags value) override { mFlags = value; }
    void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value) override
    {
        mFlags = static_cast<PxRevoluteJointFlags>(value ? (mFlags | flag) : (mFlags & ~flag));
    }
    PxRevoluteJointFlags getRevoluteJointFlags() const override { return mFlags; }

    void Configure(btGeneric6DofSpring2Constraint& c) override
    {
        for (int axis = 0; axis < 6; ++axis)
        {
            KitNoDrive(c, axis);
            // Everything but the twist is locked; the twist axis is either limited or freed just
            // below, so it never keeps last step's limits.
            if (axis != kBulletAngularX)
                KitLockAxis(c, axis);
        }
        if (mFlags & PxRevoluteJointFlag::eLIMIT_ENABLED)
            KitSetAxisLimit(c, kBulletAngularX, mLimit.lower, mLimit.upper, &mLimit, stepTime);
        else
            KitFreeAxis(c, kBulletAngularX);
        if (mFlags & PxRevoluteJointFlag::eDRIVE_ENABLED)
        {
            c.enableMotor(kBulletAngularX, true);
            c.setTargetVelocity(kBulletAngularX, mDriveVelocity);
            // The default force limit is PX_MAX_F32, which would otherwise reach the solver
            // unchanged; it is cut to 1e10 here.
            c.setMaxMotorForce(kBulletAngularX, std::min(mDriveForceLimit, kKitLargestMotorForce));
        }
    }

private:
    PxJointAngularLimitPair mLimit;
    PxReal mDriveVelocity;
    PxReal mDriveForceLimit;
    PxRevoluteJointFlags mFlags;
};

// The rotation taking x to a unit direction.
PxQuat KitRotationFromX(const PxVec3& direction)
{
    const PxVec3 x(1.0f, 0.0f, 0.0f);
    const PxReal d = x.dot(direction);
    // Nearly parallel to x: the cross product is almost zero, so the identity is returned
    // directly.
    if (d > 0.999999f)
        return PxQuat();
    // Opposite to x, both the cross product and 1 + d vanish and there is nothing to normalise. A
    // half turn about any axis perpendicular to x would do; y is used.
    if (d < -0.999999f)
        return PxQuat(PxPi, PxVec3(0.0f, 1.0f, 0.0f));
    const PxVec3 axis = x.cross(direction);
    // The cross product with 1 + d as the scalar part is the wanted rotation before normalising.
    // For the direction (0, 1, 0), d is 0 and the axis is (0, 0, 1), giving (0, 0, 0.707, 0.707),
    // a quarter turn about z.
    return PxQuat(axis.x, axis.y, axis.z, 1.0f + d).getNormalized();
}

class KitDistanceJoint : public KitJointImpl<PxDistanceJoint>
{
public:
    // The maximum distance starts enabled and at 0, so until it is changed the joint draws its two
    // anchors together.
    KitDistanceJoint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : KitJointImpl<PxDistanceJoint>(PxJointConcreteType::eDISTANCE, a0, f0, a1, f1), mMin(0.0f), mMax(0.0f),
          mTolerance(0.025f), mStiffness(0.0f), mDamping(0.0f), mFlags(PxDistanceJointFlag::eMAX_DISTANCE_ENABLED)
    {
    }

    PxReal getDistance() const override { return (WorldFrame(0).p - WorldFrame(1).p).magnitude(); }
    void setMinDistance(PxReal d) override { mMin = d; }
    PxReal getMinDistance() const override { return mMin; }
    void setMaxDistance(PxReal d) override { mMax = d; }
    PxReal getMaxDistance() const override { return mMax; }
    void setTolerance(PxReal t) override { mTolerance = t; }
    PxReal getTolerance() const override { return mTolerance; }
    void setStiffness(PxReal s) override { mStiffness = s; }
    PxReal getStiffness() const override { return mStiffness; }
    void setDamping(PxReal d) override { mDamping = d; }
    PxReal getDamping() const override { return mDamping; }
    void setDistanceJointFlags(PxDistanceJointFlags value) override { mFlags = value; }
    void setDistanceJointFlag(PxDistanceJointFlag::Enum flag, bool value) override
    {
        mFlags = static_cast<PxDistanceJointFlags>(value ? (mFlags | flag) : (mFlags & ~flag));
    }
    PxDistanceJointFlags getDistanceJointFlags() const override { return mFlags; }

    // Both frames are aimed along the current separation, so Bullet's
    // linear x is the distance this step.
    void ComputeBulletFrames(btTransform& frameA, btTransform& frameB) const override
    {
        const PxVec3 p0 = WorldFrame(0).p;
        const PxVec3 p1 = WorldFrame(1).p;
        const PxVec3 separation = p0 - p1;
        const PxReal length = separation.magnitude();
        // Anchors that nearly coincide have no usable direction, and dividing by their distance
        // would blow up, so the frames then keep the world's axes.
        const PxQuat aim = length > 1e-6f ? KitRotationFromX(separation * (1.0f / length)) : PxQuat();
        // Both frames share one rotation, so frame B sits at (length, 0, 0) as seen from A. With
        // p1 at the origin and p0 at (0, 3, 0), x is turned onto world y and linear x reads 3.
        // LocalOf goes from world to actor space, then BulletFrame to Bullet's body space.
        frameA = BulletFrame(1, LocalOf(1, PxTransform(p1, aim)));
        frameB = BulletFrame(0, LocalOf(0, PxTransform(p0, aim)));
    }

    void Configure(btGeneric6DofSpring2Constraint& c) override
    {
        for (int axis = 0; axis < 6; ++axis)
        {
            KitNoDrive(c, axis);
            // Only the distance is constrained: the anchors may circle each other and the bodies
            // may turn freely. Re-aiming the frames each step keeps the x axis on the line between
            // the anchors.
            if (axis != kBulletLinearX)
                KitFreeAxis(c, axis);
        }
        const PxReal distance = getDistance();
        const bool minOn = (mFlags & PxDistanceJointFlag::eMIN_DISTANCE_ENABLED) != 0;
        const bool maxOn = (mFlags & PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) != 0;
        if (mFlags & PxDistanceJointFlag::eSPRING_ENABLED)
        {
            // The spring acts only outside the range, towards its nearer end.
            KitFreeAxis(c, kBulletLinearX);
            // Starting from the current distance lets an unchanged target mean "inside the range",
            // so the exact comparison below is reliable. With a maximum of 5, a distance of 7
            // gives target 5 and a spring; a distance of 3 leaves the axis free.
            PxReal target = distance;
            if (maxOn && distance > mMax)
                target = mMax;
            else if (minOn && distance < mMin)
                target = mMin;
            if (target != distance)
            {
                c.enableSpring(kBulletLinearX, true);
                c.setStiffness(kBulletLinearX, mStiffness);
                c.setDamping(kBulletLinearX, mDamping);
                c.setEquilibriumPoint(kBulletLinearX, target);
            }
            // With the spring enabled the range is not a hard stop, so the limits below are
            // skipped.
            return;
        }
        // A disabled end is replaced by an open one: with only a minimum of 2, the range runs from
        // 2 to PX_MAX_F32.
        const PxReal lower = minOn ? mMin : 0.0f;
        const PxReal upper = maxOn ? mMax : PX_MAX_F32;
        if (minOn || maxOn)
            KitSetAxisLimit(c, kBulletLinearX, lower, upper, nullptr, 0.0f);
        else
            KitFreeAxis(c, kBulletLinearX);
    }

private:
    // A world frame in a side's actor frame.
    PxTransform LocalOf(int side, const PxTransform& world) const
    {
        // The inverse of what WorldFrame does for the same side; without an actor both leave the
        // frame as it is.
        return actors[side] != nullptr ? actors[side]->getGlobalPose().getInverse() * world : world;
    }

    PxReal mMin;
    PxReal mMax;
    PxReal mTolerance;
    PxReal mStiffness;
    PxReal mDamping;
    PxDistanceJointFlags mFlags;
};

// Bullet's Euler angles (x, then y, then z) of a rotation.
btVector3 KitEulerXYZ(const PxQuat& q)
{
    const btMatrix3x3 m(ToBt(q));
    // For this order m[0][2] is the sine of the y angle. Rounding can push it slightly past 1,
    // where asin would return NaN, hence the clamp.
    const btScalar y = std::asin(std::max(btScalar(-1.0), std::min(btScalar(1.0), m[0][2])));
    // Both atan2 calls divide out the cosine of y. For a quarter turn about x, m[1][2] is -1 and
    // m[2][2] is 0, so the first angle is 90 degrees and the others are 0.
    return btVector3(std::atan2(-m[1][2], m[2][2]), y, std::atan2(-m[0][1], m[0][0]));
}

class KitD6Joint : public KitJointImpl<PxD6Joint>
{
public:
    KitD6Joint(PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
        : KitJointImpl<PxD6Joint>(PxJointConcreteType::eD6, a0, f0, a1, f1), mFlags(0), mProjectionLinear(1e10f),
          mProjectionAngular(PxPi)
    {
        // A new joint behaves like a fixed one until setMotion releases some of its axes.
        for (PxD6Motion::Enum& motion : mMotions)
            motion = PxD6Motion::eLOCKED;
    }

    void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum type) override
    {
        // The axis indexes mMotions directly, so it is checked before anything is written.
        if (axis < 0 || axis >= PxD6Axis::eCOUNT || type < PxD6Motion::eLOCKED || type > PxD6Motion::eFREE)
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxD6Joint::setMotion: axis %d or motion %d is out of range",
                         static_cast<int>(axis), static_cast<int>(type));
            return;
        }
        mMotions[axis] = type;
    }
    PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const override
    {
        return axis >= 0 && axis < PxD6Axis::eCOUNT ? mMotions[axis] : PxD6Motion::eLOCKED;
    }
    void setLinearLimit(const PxJointLinearLimit& limit) override
    {
        if (!(limit.value >= 0.0f))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxD6Joint::setLinearLimit: the extent must not be negative");
            return;
        }
        mLinearLimit = limit;
    }
    PxJointLinearLimit getLinearLimit() const override { return mLinearLimit; }
    void setTwistLimit(const PxJointAngularLimitPair& limit) override
    {
        if (!(limit.lower <= limit.upper) || !(limit.lower >= -2.0f * PxPi) || !(limit.upper <= 2.0f * PxPi))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxD6Joint::setTwistLimit: the pair is out of order or range");
            return;
        }
        mTwistLimit = limit;
    }
    PxJointAngularLimitPair getTwistLimit() const override { return mTwistLimit; }
    void setSwingLimit(const PxJointLimitCone& limit) override
    {
        // Both ends of the range are excluded. A y angle of 2.0 is accepted and returned by
        // getSwingLimit as given, but Configure applies at most about 1.553.
        if (!(limit.yAngle > 0.0f && limit.yAngle < PxPi) || !(limit.zAngle > 0.0f && limit.zAngle < PxPi))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxD6Joint::setSwingLimit: the angles must lie in (0, pi)");
            return;
        }
        mSwingLimit = limit;
    }
    PxJointLimitCone getSwingLimit() const override { return mSwingLimit; }
    void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive) override
    {
        // The negated comparisons refuse NaN as well as negative values, and a refused drive
        // leaves the previous one in force.
        if (index < 0 || index >= PxD6Drive::eCOUNT || !(drive.stiffness >= 0.0f) || !(drive.damping >= 0.0f) ||
            !(drive.forceLimit >= 0.0f))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxD6Joint::setDrive: drive %d is not valid", static_cast<int>(index));
            return;
        }
        mDrives[index] = drive;
    }
    PxD6JointDrive getDrive(PxD6Drive::Enum index) const override
    {
        return index >= 0 && index < PxD6Drive::eCOUNT ? mDrives[index] : PxD6JointDrive();
    }
    void setD6JointFlag(PxD6JointFlag::Enum flag, bool value) override
    {
        mFlags = static_cast<PxD6JointFlags>(value ? (mFlags | flag) : (mFlags & ~flag));
    }
    PxD6JointFlags getD6JointFlags() const override { return mFlags; }
    void setDrivePosition(const PxTransform& pose) override
    {
        if (!pose.isFinite())
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxD6Joint::setDrivePosition: the pose is not finite");
            return;
        }
        // Only finiteness was checked above, so the rotation is brought to unit length here, as
        // the matrix and angles made from it in KitEulerXYZ need.
        mDrivePose = PxTransform(pose.p, pose.q.getNormalized());
    }
    PxTransform getDrivePosition() const override { return mDrivePose; }
    void setDriveVelocity(const PxVec3& linear, const PxVec3& angular) override
    {
        mDriveLinear = linear;
        mDriveAngular = angular;
    }
    void getDriveVelocity(PxVec3& linear, PxVec3& angular) const override
    {
        linear = mDriveLinear;
        angular = mDriveAngular;
    }
    void setProjectionLinearTolerance(PxReal t) override { mProjectionLinear = t; }
    PxReal getProjectionLinearTolerance() const override { return mProjectionLinear; }
    void setProjectionAngularTolerance(PxReal t) override { mProjectionAngular = t; }
    PxReal getProjectionAngularTolerance() const override { return mProjectionAngular; }

    void Configure(btGeneric6DofSpring2Constraint& c) override
    {
        // The three linear axes share one extent and are limited symmetrically: a value of 2
        // allows -2 to 2 on each axis whose motion is limited.
        for (int axis = 0; axis < 3; ++axis)
            ConfigureAxis(c, axis, -mLinearLimit.value, mLinearLimit.value, mLinearLimit);
        ConfigureAxis(c, 3, mTwistLimit.lower, mTwistLimit.upper, mTwistLimit);
        const PxReal y = std::min(mSwingLimit.yAngle, kKitLargestSwingY);
        ConfigureAxis(c, 4, -y, y, mSwingLimit);
        ConfigureAxis(c, 5, -mSwingLimit.zAngle, mSwingLimit.zAngle, mSwingLimit);

        // The rotation target is split into one angle per axis because Bullet's springs act on
        // each angular axis separately.
        const btVector3 angles = KitEulerXYZ(mDrivePose.q);
        const PxD6JointDrive& slerp = mDrives[PxD6Drive::eSLERP];
        const bool useSlerp = (mFlags & PxD6JointFlag::eSLERP_DRIVE) != 0;
        for (int axis = 0; axis < 6; ++axis)
        {
            const PxD6JointDrive* drive;
            PxReal target, velocity;
            if (axis < 3)
            {
                // The axis number doubles as the drive index, which relies on the x, y and z
                // drives being the first three in PxD6Drive.
                drive = &mDrives[axis];
                target = (&mDrivePose.p.x)[axis];
                velocity = (&mDriveLinear.x)[axis];
            }
            else
            {
                // The slerp drive, when enabled, replaces both the twist and the swing drive.
                // Otherwise axis 3 uses the twist drive and axes 4 and 5 share the swing drive;
                // axis 5, for instance, takes its target from angles[2].
                drive = useSlerp ? &slerp : &mDrives[axis == 3 ? PxD6Drive::eTWIST : PxD6Drive::eSWING];
                target = angles[axis - 3];
                velocity = (&mDriveAngular.x)[axis - 3];
            }
            KitNoDrive(c, axis);
            // A stiffness of zero means no position target, so the drive pose is ignored on this
            // axis.
            if (drive->stiffness > 0.0f)
            {
                c.enableSpring(axis, true);
                c.setStiffness(axis, drive->stiffness);
                c.setDamping(axis, drive->damping);
                c.setEquilibriumPoint(axis, target);
            }
            // The motor needs both a positive damping and a non-zero velocity component. It is
            // independent of the spring above, so an axis can have either, both or neither.
            if (drive->damping > 0.0f && velocity != 0.0f)
            {
                c.enableMotor(axis, true);
                c.setTargetVelocity(axis, velocity);
                c.setMaxMotorForce(axis, std::min(drive->forceLimit, kKitLargestMotorForce));
            }
        }
    }

private:
    void ConfigureAxis(btGeneric6DofSpring2Constraint& c, int axis, PxReal lower, PxReal upper, const PxJointLimitParameters& soft)
    {
        // The bounds and softness count only for a limited axis. The motion is looked up by
        // Bullet's axis number, so PxD6Axis has to list its axes in Bullet's order: x, y, z,
        // twist, then the two swings.
        switch (mMotions[axis])
        {
        case PxD6Motion::eLOCKED: KitLockAxis(c, axis); break;
        case PxD6Motion::eFREE: KitFreeAxis(c, axis); break;
        case PxD6Motion::eLIMITED: KitSetAxisLimit(c, axis, lower, upper, &soft, stepTime); break;
        }
    }

    PxD6Motion::Enum mMotions[PxD6Axis::eCOUNT];
    PxJointLinearLimit mLinearLimit;
    PxJointAngularLimitPair mTwistLimit;
    PxJointLimitCone mSwingLimit;
    PxD6JointDrive mDrives[PxD6Drive::eCOUNT];
    PxD6JointFlags mFlags;
    // The rotation is kept at unit length by setDrivePosition.
    PxTransform mDrivePose;
    PxVec3 mDriveLinear;
    PxVec3 mDriveAngular;
    PxReal mProjectionLinear;  // kept for the caller
    PxReal mProjectionAngular; // kept for the caller
};

// Refused arguments return null before anything is constructed or registered. On success the joint
// has registered itself and takes effect at the next step of its actors' scene; release() ends it.
template<class Joint>
Joint* KitCreateJoint(const char* function, PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
{
    if (!KitValidJointActors(function, a0, a1, f0, f1))
        return nullptr;
    return KitNew<Joint>(a0, f0, a1, f1);
}
}

// The physics object is not used: joints find their scene through their actors.
PxFixedJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
{
    return KitCreateJoint<KitFixedJoint>("PxFixedJointCreate", a0, f0, a1, f1);
}

PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics&, PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
{
    return KitCreateJoint<KitRevoluteJoint>("PxRevoluteJointCreate", a0, f0, a1, f1);
}

PxDistanceJoint* PxDistanceJointCreate(PxPhysics&, PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
{
    return KitCreateJoint<KitDistanceJoint>("PxDistanceJointCreate", a0, f0, a1, f1);
}

PxD6Joint* PxD6JointCreate(PxPhysics&, PxRigidActor* a0, const PxTransform& f0, PxRigidActor* a1, const PxTransform& f1)
{
    // The name is passed along so that a refused call is reported under the function the caller
    // used.
    return KitCreateJoint<KitD6Joint>("PxD6JointCreate", a0, f0, a1, f1);
}
}
