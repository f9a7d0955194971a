/*
 * Runs the 2D world through a fixed step and carries the results to the transforms. FixedUpdate
 * runs effectors, saves poses for smoothing, steps Box2D, writes awake bodies back bucket by
 * bucket and only then dispatches contact callbacks; Interpolate later moves smoothed bodies
 * between steps. The depth buckets hold the registered bodies, while the interpolation list is
 * derived from them and rebuilt during write-back when m_ListsDirty is set. Ignored collider pairs
 * are kept here too, and touch queries are passed on to the contact listener.
 */
#include "Runtime/Physics2D/World/Physics2DManager.h"

#include "Runtime/Physics2D/Effectors/Effector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <cmath>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// A plain pointer set from outside; nothing here creates or deletes the manager through it, and it
// is null until set.
Physics2DManager* s_Physics2DManagerInstance = nullptr;

// Slower spins are treated as no rotation by Physics2DExtrapolatePose, which then skips building a
// quaternion.
const float kMinExtrapolatedAngularSpeed = 1e-6f; // degrees per second
const float kDegreesToRadians2D = 0.017453292f;

// The result can be null, so callers test it: the touch queries then answer false and the
// notifications do nothing.
CollisionListener2D* ContactListener2D()
{
    return GetPhysics2DWorldRecord().listener;
}

// Static bodies never move and never touch each other, so a world of them
// alone (the ground body at least) has nothing to step, where Box2D would
// still walk its lists and read its clocks several times.
bool AnyBodyMoves(b2World& world)
{
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // One kinematic or dynamic body is enough, so the walk ends at the first one found.
        if (body->GetType() != b2_staticBody)
            return true;
    }
    return false;
}

bool IsFinitePose2D(float x, float y, float a)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(a);
}
}

Physics2DManager* GetPhysics2DManagerInstance()
{
    return s_Physics2DManagerInstance;
}

void SetPhysics2DManagerInstance(Physics2DManager* manager)
{
    s_Physics2DManagerInstance = manager;
}

Physics2DManager::Physics2DManager()
    : m_ColliderClassIDs(kMemPhysics2D), m_ListsDirty(true),
      m_StepCount(0)
{
    // If the collider base class is not registered, the list of class IDs stays empty.
    if (Object::GetClassRecord(ClassID_Collider2D) != nullptr)
        Object::ListDerivedClassIDs(ClassID_Collider2D, m_ColliderClassIDs, true);
}

Physics2DManager::~Physics2DManager()
{
    // The list nodes live inside the bodies, so clearing detaches them without deleting any body.
    m_DepthBuckets.Clear();
    m_Interpolated.Clear();
}

void Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    const Transform* transform = body.GetTransformPtr();
    // A body without a transform goes into bucket 0. The depth is read once, here, so the bucket
    // does not follow later hierarchy changes by itself.
    m_DepthBuckets.Add(transform != nullptr ? transform->GetDepth() : 0, body.GetDepthNode());
    // The body joins the interpolation list only at the next write-back, which rebuilds that list.
    m_ListsDirty = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    // A body off both lists changes nothing. That is every body deleted on the
    // batch-delete thread (deactivated on the main thread first), whose
    // destructor must not touch the manager.
    if (!body.GetDepthNode().IsLinked() && !body.GetInterpolationRecord().node.IsLinked())
        return;
    body.GetDepthNode().Unlink();
    body.GetInterpolationRecord().node.Unlink();
    m_ListsDirty = true;
}

int Physics2DManager::GetDepthBucketOf(const Rigidbody2D& body) const
{
    // Linear search over the buckets, giving -1 for an unlisted body. A match ends the outer loop,
    // though the current bucket is still walked to its end.
    int found = -1;
    for (int i = 0; i < kPhysics2DDepthBucketCount && found < 0; ++i)
    {
        // The const_cast is there only to reach the list walk; the lambda changes nothing in the
        // lists.
        const_cast<DepthOrderedLists<Rigidbody2D>&>(m_DepthBuckets).List(i).ForEach([&](Rigidbody2D& listed) {
            if (&listed == &body)
                found = i;
        });
    }
    return found;
}

bool Physics2DManager::IsInterpolationListed(const Rigidbody2D& body) const
{
    return body.GetInterpolationRecord().node.IsLinked();
}

bool Physics2DManager::IsTouching(const Collider2D* a, const Collider2D* b) const
{
    const CollisionListener2D* listener = ContactListener2D();
    return listener != nullptr && listener->IsTouching(a, b);
}

bool Physics2DManager::IsTouchingLayers(const Collider2D* collider, int layerMask) const
{
    const CollisionListener2D* listener = ContactListener2D();
    return listener != nullptr && listener->IsTouchingLayers(collider, layerMask);
}

void Physics2DManager::ColliderShapesDestroyed(const Collider2D& collider, int state)
{
    if (CollisionListener2D* listener = ContactListener2D())
        listener->ColliderShapesDestroyed(collider, state);
}

void Physics2DManager::ColliderDeactivated(const Collider2D& collider)
{
    if (CollisionListener2D* listener = ContactListener2D())
        listener->ColliderDeactivated(collider);
}

void Physics2DManager::RigidbodyRemoved(const Rigidbody2D& body)
{
    if (CollisionListener2D* listener = ContactListener2D())
        listener->RigidbodyRemoved(body);
}

void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    // The collider handlers read the flag and return while it is off.
    m_Switches.transform = enabled;
}

// Puts the smaller instance ID first so that argument order does not matter: IDs 42 and -10 give
// (-10, 42) either way round. Each lookup and change for a single pair relies on this order.
Physics2DManager::ColliderPairKey Physics2DManager::MakePairKey(const Collider2D& a, const Collider2D& b)
{
    const int ia = a.GetInstanceID();
    const int ib = b.GetInstanceID();
    return ia < ib ? ColliderPairKey(ia, ib) : ColliderPairKey(ib, ia);
}

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const ColliderPairKey key = MakePairKey(*a, *b);
    if (ignore)
        m_IgnoredPairs.insert(key);
    else if (m_IgnoredPairs.erase(key) == 0)
        return;
    // Box2D keeps existing contacts until their fixtures are refiltered, so without this a pair
    // already in contact would not notice the change. It comes after the set is updated so that
    // filtering sees the new state.
    a->RefilterFixtures();
    b->RefilterFixtures();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(MakePairKey(*a, *b)) != 0;
}

// Drops each pair that names the collider, so no entry outlives it. The whole set is scanned
// because the ID may be either half of a key and the set is sorted by the first half.
void Physics2DManager::ForgetCollider(const Collider2D& collider)
{
    const int id = collider.GetInstanceID();
    for (std::set<ColliderPairKey>::iterator it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
    {
        if (it->first == id || it->second == id)
            it = m_IgnoredPairs.erase(it);
        else
            ++it;
    }
}

void Physics2DManager::FixedUpdate()
{
    const TimeManager* time = ObjectCast<TimeManager>(GetManagerFromContext(kTimeManagerIndex));
    // Without a time manager the step falls back to 0.02 seconds, or 50 steps per second.
    FixedUpdate(time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
}

void Physics2DManager::AddEffector(Effector2D& effector)
{
    m_Effectors.PushBack(effector.GetManagerNode());
}

void Physics2DManager::RemoveEffector(Effector2D& effector)
{
    effector.GetManagerNode().Unlink();
}

// The order of the stages matters: poses are saved before the step changes them, and callbacks run
// after the transforms have been written. With no world nothing happens and the step count does
// not advance.
void Physics2DManager::FixedUpdate(float dt)
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    // Effectors run before the step so that what they do to bodies takes part in it. Those without
    // contacts are skipped.
    m_Effectors.ForEach([dt](Effector2D& effector) {
        if (!effector.GetContacts().empty())
            effector.FixedUpdate(dt);
    });
    // Keeps the pose before the step as the starting point for Interpolate. A listed body whose
    // interpolation is now off loses its valid flag, so an old pose cannot be used if smoothing is
    // switched back on.
    m_Interpolated.ForEach([](Rigidbody2DInterpolation& record) {
        Rigidbody2D& body = *record.body;
        if (body.GetBody() == nullptr || !body.GetBody()->IsEnabled())
            return;
        if (body.GetInterpolation() != kRigidbody2DInterpolateNone)
            body.SavePreviousPose();
        else
            record.previousPoseValid = false;
    });
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The fallbacks of 8 and 3 match the defaults set by Physics2DSettings::Reset.
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
    {
        // Joints that have no component are passed over. The stiffness is refreshed ahead of the
        // step because the solver uses it there.
        if (Joint2D* component = Joint2D::FromJoint(joint))
            component->UpdateSpringStiffness();
    }
    if (AnyBodyMoves(*world))
        world->Step(dt, velocityIterations, positionIterations);
    // Box2D makes no contacts between two bodies when neither is dynamic, so the listener handles
    // those pairs itself. This runs even when the step was skipped.
    if (CollisionListener2D* listener = ContactListener2D())
        listener->UpdateNonDynamicPairs(*world);
    ++m_StepCount;

    {
        // The scope ends with this block, before the callbacks, so transform changes made by
        // callbacks fall outside it.
        ScopedBodyWriteBack writing(m_Switches, false);
        // Emptied here and refilled by WriteBack during the walk below. The dirty flag is cleared
        // only after the walk, because WriteBack reads it for each body.
        if (m_ListsDirty)
            m_Interpolated.Clear();
        m_DepthBuckets.ForEach([this, dt](Rigidbody2D& body) { WriteBack(body, dt); });
        m_ListsDirty = false;
    }

    if (CollisionListener2D* listener = ContactListener2D())
    {
        // The earlier state is saved and put back rather than set to false, so a restriction
        // already in force survives the dispatch. Immediate destruction is held off because
        // callbacks run while the listener is working through its contacts.
        const bool wasDisallowed = GetDestroyImmediateDisallowed();
        SetDestroyImmediateDisallowed(true);
        listener->DispatchContacts();
        SetDestroyImmediateDisallowed(wasDisallowed);
    }
}

void Physics2DManager::WriteBack(Rigidbody2D& rigidbody, float dt)
{
    b2Body* body = rigidbody.GetBody();
    if (body == nullptr || !body->IsEnabled())
        return;
    Rigidbody2DInterpolation& record = rigidbody.GetInterpolationRecord();
    // Read before the pending velocities are applied, so the gravity offset below uses the flag as
    // it stood after the step.
    const bool moved = record.movePositionPending;
    rigidbody.ApplyPendingVelocity();
    rigidbody.ApplyPendingAngularVelocity();
    // Done before the sleep check so that a sleeping body is listed too. Otherwise it would wake
    // up unlisted and stay unsmoothed until the lists next became dirty.
    if (m_ListsDirty && rigidbody.GetInterpolation() != kRigidbody2DInterpolateNone)
        m_Interpolated.PushBack(record.node);
    // A sleeping body has not moved, so its transform is left as it is. The test follows the
    // pending velocities because setting a non-zero velocity wakes a Box2D body.
    if (!body->IsAwake())
        return;
    float x = body->GetPosition().x;
    float y = body->GetPosition().y;
    float a = body->GetAngle();
    // Static and kinematic bodies have zero mass in Box2D; the test keeps them out of the
    // division. The offset goes to the transform only, not to the body.
    if (moved && body->GetMass() > 0.0f)
    {
        // The transform shows where gravity would have taken the moved body.
        const b2Vec2 g = body->GetWorld()->GetGravity();
        const float k = body->GetGravityScale() * dt / body->GetMass();
        x += g.x * k;
        y += g.y * k;
    }
    // A NaN or infinite pose would spread through the transform hierarchy. After the reset the
    // pose is read again from the body, which also drops any gravity offset added above.
    if (!IsFinitePose2D(x, y, a))
    {
        rigidbody.ResetInvalidPose();
        x = body->GetPosition().x;
        y = body->GetPosition().y;
        a = body->GetAngle();
    }
    Transform* transform = rigidbody.GetTransformPtr();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    // The current pose is read first because the simulation knows only x, y and the angle; depth
    // and any tilt out of the plane must be kept.
    transform->GetPositionAndRotation(position, rotation);
    position.x = x;
    position.y = y;
    rotation = Physics2DRotationWithAngle(rotation, a);
    // Marks the transform change as the manager's own while it is being made; it has to be cleared
    // again afterwards.
    record.writingTransform = true;
    transform->SetPositionAndRotation(position, rotation);
    // The latest pose is the simulated one, and the last written pose is what the transform was
    // given. They agree here and drift apart when Interpolate writes a smoothed pose.
    record.latestPosition = position;
    record.latestRotation = rotation;
    record.lastWrittenPosition = position;
    record.lastWrittenRotation = rotation;
    record.writingTransform = false;
}

void Physics2DManager::Interpolate()
{
    if (m_Interpolated.Empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    ScopedBodyWriteBack writing(m_Switches, true);
    const float elapsed = static_cast<float>(time->GetCurTime()) - static_cast<float>(time->GetFixedTime());
    const float t = Physics2DInterpolationFraction(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
    m_Interpolated.ForEach([elapsed, t](Rigidbody2DInterpolation& record) {
        Rigidbody2D& rigidbody = *record.body;
        const b2Body* body = rigidbody.GetBody();
        Transform* transform = rigidbody.GetTransformPtr();
        // Extrapolation uses no previous pose but still waits for a valid one, so either mode
        // starts only after a step has saved it.
        if (body == nullptr || transform == nullptr || !body->IsEnabled() || !record.previousPoseValid || rigidbody.IsSleeping())
            return;
        Vector3f position;
        Quaternionf rotation;
        // Interpolation blends between the last two simulated poses, so it shows the body slightly
        // late. Extrapolation carries the latest pose forward by its velocity, so it can overshoot
        // when the next step changes direction.
        if (rigidbody.GetInterpolation() == kRigidbody2DInterpolate)
            Physics2DInterpolatePose(record.previousPosition, record.previousRotation, record.latestPosition, record.latestRotation, t,
                                     position, rotation);
        else if (rigidbody.GetInterpolation() == kRigidbody2DExtrapolate)
            Physics2DExtrapolatePose(record.latestPosition, record.latestRotation, rigidbody.GetVelocity(), rigidbody.GetAngularVelocity(),
                                     elapsed, position, rotation);
        else
            return;
        record.writingTransform = true;
        transform->SetPositionAndRotation(position, rotation);
        // The latest pose is left untouched, so the next frame starts again from simulated data
        // and smoothing errors do not build up.
        record.lastWrittenPosition = position;
        record.lastWrittenRotation = rotation;
        record.writingTransform = false;
    });
}

float ClampPhysics2DValue(float value, float low, float high)
{
    // NaN gives the upper bound here; without this test it would fail both comparisons and be
    // returned.
    if (std::isnan(value))
        return high;
    return value < low ? low : (value > high ? high : value);
}

float Physics2DAngleOfRotation(const Quaternionf& rotation)
{
    // Recovers the turn about z from the half-angle form: z and w both 0.7071 give atan2 of 45
    // degrees, doubled to 90. The result is in radians and may lie outside plus or minus pi.
    return 2.0f * std::atan2(rotation.z, rotation.w);
}

Quaternionf Physics2DRotationZ(float angleRadians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angleRadians * 0.5f), std::cos(angleRadians * 0.5f));
}

// Removes the present turn about world z and then applies the wanted one, leaving any tilt in
// place. Going from 30 to 90 degrees turns the rotation by -30 and then 90, a net 60. The factors
// stand on the left so that they act about the world axis.
Quaternionf Physics2DRotationWithAngle(const Quaternionf& worldRotation, float angleRadians)
{
    const float current = Physics2DAngleOfRotation(worldRotation);
    return Physics2DRotationZ(angleRadians) * Physics2DRotationZ(-current) * worldRotation;
}

void Physics2DInterpolatePose(const Vector3f& previousPosition, const Quaternionf& previousRotation, const Vector3f& latestPosition,
                              const Quaternionf& latestRotation, float t, Vector3f& position, Quaternionf& rotation)
{
    BlendBodyPose(previousPosition, previousRotation, latestPosition, latestRotation, t, position, rotation);
}

void Physics2DExtrapolatePose(const Vector3f& latestPosition, const Quaternionf& latestRotation, const Vector2f& velocity,
                              float angularVelocityDegrees, float elapsed, Vector3f& position, Quaternionf& rotation)
{
    // Moves x and y only and keeps z: from x = 1 at 3 units per second, 0.01 seconds later x is
    // 1.03.
    position = Vector3f(latestPosition.x + velocity.x * elapsed, latestPosition.y + velocity.y * elapsed, latestPosition.z);
    rotation = latestRotation;
    // The speed is in degrees per second, so it is converted first: 90 over 0.01 seconds is 0.9
    // degrees, about 0.0157 radians.
    if (std::fabs(angularVelocityDegrees) > kMinExtrapolatedAngularSpeed)
        rotation = Physics2DRotationZ(angularVelocityDegrees * kDegreesToRadians2D * elapsed) * latestRotation;
}

float Physics2DInterpolationFraction(double frameTime, double lastFixedTime, float fixedDeltaTime)
{
    return BodyInterpolationFraction(frameTime, lastFixedTime, fixedDeltaTime);
}
