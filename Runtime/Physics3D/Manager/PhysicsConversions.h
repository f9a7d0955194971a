/*
 * Copies components one for one between the engine's math types and the kit's, with no change of
 * scale or axes. Quaternions keep the x, y, z, w order and are not normalized, so callers must
 * pass unit rotations.
 */
#pragma once
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// Between the engine's math types and the kit's.
inline physx::PxVec3 ToPx(const Vector3f& v) { return physx::PxVec3(v.x, v.y, v.z); }
inline Vector3f FromPx(const physx::PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
inline physx::PxQuat ToPx(const Quaternionf& q) { return physx::PxQuat(q.x, q.y, q.z, q.w); }
inline Quaternionf FromPx(const physx::PxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
inline physx::PxTransform ToPxTransform(const Vector3f& position, const Quaternionf& rotation)
{
    return physx::PxTransform(ToPx(position), ToPx(rotation));
}
