/*
 * Holds the pointer to the current 2D manager, steps the Box2D world, remembers the collider pairs
 * told to ignore each other and does the pose maths for transforms drawn between steps. The
 * pointer and the pair set are shared state without a lock. The pose functions are free functions
 * that touch no manager state, so a caller passes in all they need. Pairs are kept by instance ID,
 * so a collider has to be forgotten before its ID could name something else.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <box2d/b2_world.h>
#include <cmath>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Scene/TimeManager.h"

namespace
{
Physics2DManager* s_Physics2DManagerInstance = nullptr;

// NaN fails both comparisons and comes back unchanged.
float ClampUnit(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

const float kMinExtrapolatedAngularSpeed = 1e-6f; // degrees per second
const float kDegreesToRadians2D = 0.017453292f;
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
    : m_ColliderClassIDs(kMemPhysics2D), m_TransformMessageEnabled(true), m_ListsDirty(true), m_StepCount(0)
{
    // With the base class unregistered the list stays empty, so class registration has to come
    // before the manager is made.
    if (Object::GetClassRecord(ClassID_Collider2D) != nullptr)
        Object::ListDerivedClassIDs(ClassID_Collider2D, m_ColliderClassIDs, true);
}

Physics2DManager::~Physics2DManager() {}

void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    // The collider handlers read the flag and return while it is off.
    m_TransformMessageEnabled = enabled;
}

Physics2DManager::ColliderPairKey Physics2DManager::MakePairKey(const Collider2D& a, const Collider2D& b)
{
    // Ordering the IDs gives (a, b) and (b, a) one key: IDs 9 and 4 make (4, 9) either way.
    const int ia = a.GetInstanceID();
    const int ib = b.GetInstanceID();
    return ia < ib ? ColliderPairKey(ia, ib) : ColliderPairKey(ib, ia);
}

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const ColliderPairKey key = MakePairKey(*a, *b);
    // Ignoring always goes on to the refilter, while lifting an ignore that was never set returns
    // early and leaves the fixtures alone.
    if (ignore)
        m_IgnoredPairs.insert(key);
    else if (m_IgnoredPairs.erase(key) == 0)
        return;
    a->RefilterFixtures();
    b->RefilterFixtures();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(MakePairKey(*a, *b)) != 0;
}

void Physics2DManager::ForgetCollider(const Collider2D& collider)
{
    // The set is sorted by the lower ID, and this collider may be either half of a key, so the
    // whole set is walked. erase returns the next iterator, which keeps the loop valid.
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
    // The cast gives null for a missing time manager too, and the step is then 0.02 seconds.
    const TimeManager* time = dynamic_cast<TimeManager*>(GetManagerFromContext(kTimeManagerIndex));
    FixedUpdate(time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
}

void Physics2DManager::FixedUpdate(float dt)
{
    b2World* world = GetPhysics2DWorld();
    // Without a world nothing is stepped and the step count stays as it was.
    if (world == nullptr)
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    world->Step(dt, velocityIterations, positionIterations);
    ++m_StepCount;
    SetTransformMessageEnabled(false);
    m_ListsDirty = false;
    SetTransformMessageEnabled(true);
}

void Physics2DManager::Interpolate() {}

float Physics2DAngleOfRotation(const Quaternionf& rotation)
{
    // q and -q are the same rotation but can give angles a full turn apart, so compare results
    // modulo 2π.
    return 2.0f * std::atan2(rotation.z, rotation.w);
}

Quaternionf Physics2DRotationZ(float angleRadians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angleRadians * 0.5f), std::cos(angleRadians * 0.5f));
}

Quaternionf Physics2DRotationWithAngle(const Quaternionf& worldRotation, float angleRadians)
{
    const float current = Physics2DAngleOfRotation(worldRotation);
    // Read from right to left: the present turn about z is undone, leaving the tilt, then the new
    // angle is applied about world z.
    return Physics2DRotationZ(angleRadians) * Physics2DRotationZ(-current) * worldRotation;
}

void Physics2DInterpolatePose(const Vector3f& previousPosition, const Quaternionf& previousRotation, const Vector3f& latestPosition,
                              const Quaternionf& latestRotation, float t, Vector3f& position, Quaternionf& rotation)
{
    const float s = ClampUnit(t);
    position = previousPosition * (1.0f - s) + latestPosition * s;
    rotation = Slerp(previousRotation, latestRotation, s);
}

void Physics2DExtrapolatePose(const Vector3f& latestPosition, const Quaternionf& latestRotation, const Vector2f& velocity,
                              float angularVelocityDegrees, float elapsed, Vector3f& position, Quaternionf& rotation)
{
    position = Vector3f(latestPosition.x + velocity.x * elapsed, latestPosition.y + velocity.y * elapsed, latestPosition.z);
    rotation = latestRotation;
    // Below the threshold the latest rotation is kept exactly. Above it, 90 degrees per second
    // over 0.02 seconds turns the pose by 1.8 degrees.
    if (std::fabs(angularVelocityDegrees) > kMinExtrapolatedAngularSpeed)
        rotation = Physics2DRotationZ(angularVelocityDegrees * kDegreesToRadians2D * elapsed) * latestRotation;
}

float Physics2DInterpolationFraction(double frameTime, double lastFixedTime, float fixedDeltaTime)
{
    // Written negated so that a NaN step also returns 1, the latest pose. A step of 0.02 with 0.01
    // elapsed gives 0.5.
    if (!(fixedDeltaTime > 0.0f))
        return 1.0f;
    const float elapsed = static_cast<float>(frameTime) - static_cast<float>(lastFixedTime);
    return ClampUnit(elapsed / fixedDeltaTime);
}
