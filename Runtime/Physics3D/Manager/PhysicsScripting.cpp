/*
 * Puts script queries to the physics manager once their preconditions hold. Casts and sweeps go
 * through CastManager, which folds two conditions, a usable direction and an existing manager,
 * into one pointer, so null there means that nothing is hit. Overlap and check queries have no
 * direction and ask for the manager alone. List queries return a reference, either to the list the
 * manager reuses or to a constant empty one kept here.
 */
#include "Runtime/Physics3D/Manager/PhysicsScripting.h"

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
const dynamic_array<RaycastHit>& NoHits()
{
    // Static because the caller receives a reference: a local list would be gone by the time it is
    // read.
    static const dynamic_array<RaycastHit> s_NoHits(kMemPhysics);
    return s_NoHits;
}

const dynamic_array<Collider*>& NoColliders()
{
    static const dynamic_array<Collider*> s_NoColliders(kMemPhysics);
    return s_NoColliders;
}

// The manager when the direction can be cast along, with the unit direction.
PhysicsManager* CastManager(const Vector3f& direction, Vector3f& unit)
{
    // The unit vector is written only when the direction is long enough, so callers must test the
    // returned pointer before reading it.
    return PhysicsScripting::NormalizeCastDirection(direction, unit) ? GetPhysicsManagerPtr() : nullptr;
}
}

namespace PhysicsScripting
{
bool NormalizeCastDirection(const Vector3f& direction, Vector3f& unitDirection)
{
    const float length = Magnitude(direction);
    // Negated so that a NaN length is refused too; length <= epsilon would be false for NaN and
    // let it through.
    if (!(length > Vector3f::epsilon))
        return false;
    // Dividing by the length keeps maxDistance a true distance: (0, 3, 4) has length 5 and becomes
    // (0, 0.6, 0.8).
    unitDirection = direction / length;
    return true;
}

bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask, RaycastHit& hit)
{
    // Cleared before the early outs, so a refused cast cannot leave the collider of an earlier
    // query in a reused record.
    hit.collider = nullptr;
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    return manager != nullptr && manager->Raycast(Ray(origin, unit), maxDistance, hit, layerMask);
}

bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    return manager != nullptr && manager->RaycastTest(Ray(origin, unit), maxDistance, layerMask);
}

const dynamic_array<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    // Both branches are references to the same const type, so the conditional yields a reference
    // and no temporary list is made.
    return manager != nullptr ? manager->RaycastAll(Ray(origin, unit), maxDistance, layerMask) : NoHits();
}

bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, float maxDistance,
                 int layerMask, RaycastHit& hit)
{
    hit.collider = nullptr;
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    return manager != nullptr && manager->CapsuleCast(point1, point2, radius, unit, maxDistance, hit, layerMask);
}

const dynamic_array<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                const Vector3f& direction, float maxDistance, int layerMask)
{
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    return manager != nullptr ? manager->CapsuleCastAll(point1, point2, radius, unit, maxDistance, layerMask) : NoHits();
}

bool CheckSphere(const Vector3f& position, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->CheckSphere(position, radius, layerMask);
}

bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->CheckCapsule(start, end, radius, layerMask);
}

const dynamic_array<Collider*>& OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->OverlapSphere(position, radius, layerMask) : NoColliders();
}

bool SweepTest(Rigidbody& body, const Vector3f& direction, float maxDistance, RaycastHit& hit)
{
    hit.collider = nullptr;
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    const Orvix::GameObject* go = body.GetGameObjectPtr();
    // A sweep takes no mask from the caller; the game object's layer stands in for it, and a body
    // without a game object is swept as layer 0.
    return manager != nullptr && manager->SweepBody(body, unit, maxDistance, hit, go != nullptr ? static_cast<int>(go->GetLayer()) : 0);
}

const dynamic_array<RaycastHit>& SweepTestAll(Rigidbody& body, const Vector3f& direction, float maxDistance)
{
    Vector3f unit;
    PhysicsManager* manager = CastManager(direction, unit);
    const Orvix::GameObject* go = body.GetGameObjectPtr();
    return manager != nullptr ? manager->SweepBodyAll(body, unit, maxDistance, go != nullptr ? static_cast<int>(go->GetLayer()) : 0)
                              : NoHits();
}
}
