#pragma once
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Collider;
class Rigidbody;

// What the script interface's internal calls ask of the 3D physics, with
// the rules the calls share, so that each binding only converts arguments
// and results: a cast direction of length 1e-5 or less casts nothing (false,
// or an empty list) and is otherwise normalised; hit records have their
// collider cleared first; without a physics manager nothing is hit.
// The lists stay valid until the next query of the same kind. Main thread.
namespace PhysicsScripting
{
// False for a direction too short to cast along.
[[nodiscard]] bool NormalizeCastDirection(const Vector3f& direction, Vector3f& unitDirection);

bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask, RaycastHit& hit);
bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask);
const dynamic_array<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask);
bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, float maxDistance,
                 int layerMask, RaycastHit& hit);
const dynamic_array<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                const Vector3f& direction, float maxDistance, int layerMask);
bool CheckSphere(const Vector3f& position, float radius, int layerMask);
bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask);
const dynamic_array<Collider*>& OverlapSphere(const Vector3f& position, float radius, int layerMask);
// The body's shapes swept, filtered by its game object's layer.
bool SweepTest(Rigidbody& body, const Vector3f& direction, float maxDistance, RaycastHit& hit);
const dynamic_array<RaycastHit>& SweepTestAll(Rigidbody& body, const Vector3f& direction, float maxDistance);
}
