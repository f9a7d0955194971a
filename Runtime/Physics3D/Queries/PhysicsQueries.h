#pragma once
#include <cstdint>
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Vector2.h"

class Collider;

// The filter of every scene query: the layer mask, the triggers setting, an
// actor to ignore, and (post-filter) no hits at distance 0 or less.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(uint32_t layerMask, bool block, const physx::PxRigidActor* ignore = nullptr)
        : m_PostFilterResult(block ? physx::PxQueryHitType::eBLOCK : physx::PxQueryHitType::eTOUCH), m_Ignore(ignore),
          m_LayerMask(layerMask), m_PreFilterBlocks(block) {}

    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& queryData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& queryData, const physx::PxQueryHit& hit) override;

private:
    physx::PxQueryHitType::Enum m_PostFilterResult;
    const physx::PxRigidActor* m_Ignore;
    uint32_t m_LayerMask;
    bool m_PreFilterBlocks;
};

// A kit hit as the engine's record: the source mesh's triangle for mesh
// colliders, the collider from the shape's user data.
void ConvertRaycastHit(const physx::PxRaycastHit& in, RaycastHit& out);
void ConvertSweepHit(const physx::PxSweepHit& in, RaycastHit& out);

// Texture coordinate at a hit: interpolated from a mesh collider's mesh
// (channel 1: the second set when there is one, else the first), (0, 0)
// for anything else or anything missing.
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& uv, const Vector3f& point, int triangleIndex,
                                  int channel);
