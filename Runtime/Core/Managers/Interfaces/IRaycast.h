#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Collider;
struct Ray;
struct RaycastSegment;
namespace Orvix
{
class GameObject;
}

// One hit of a 3D ray or sweep: the same fields in the same order as the
// managed RaycastHit, whose collider slot the scripting side fills with the
// managed collider (never with this native pointer).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;   // the source mesh's triangle for a mesh collider; all bits set otherwise
    float distance;
    Vector2f uv;       // barycentric coordinates in the hit triangle; (0, 0) for sweeps
    Collider* collider;
};
static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, collider) == 40, "RaycastHit: 40 bytes of values, then the collider");

// The result of one segment of BatchSegmentCast. 36 bytes.
struct BatchedRaycastResult
{
    int segmentIndex;
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID;
    int bodyOrColliderInstanceID; // the collider's Rigidbody, or the collider when it has none
};
static_assert(sizeof(BatchedRaycastResult) == 36, "nine 32-bit words");

// Interface of 3D raycasts for cameras and particles (installed by the PhysicsManager class
// initialise callback). Core code reaches it through GetRaycastModuleSlot(); until the module
// installs its implementation this base answers, doing nothing. Main thread.
class IRaycast
{
public:
    virtual ~IRaycast() {}

    // Casts every segment (start and end points) against the colliders of
    // the mask (static ones only when asked); `hits` holds one result per
    // segment. Returns the number of results written.
    virtual int BatchSegmentCast(const RaycastSegment* /*segments*/, int /*count*/, BatchedRaycastResult* /*hits*/,
                                 uint32_t /*layerMask*/, bool /*staticOnly*/)
    {
        return 0;
    }
    // The closest hit of a ray with a unit direction.
    [[nodiscard]] virtual bool Raycast(const Ray& /*ray*/, float /*maxDistance*/, uint32_t /*layerMask*/, RaycastHit& /*hit*/) { return false; }
    // Appends every hit.
    virtual void RaycastAll(const Ray& /*ray*/, float /*maxDistance*/, uint32_t /*layerMask*/, dynamic_array<RaycastHit>& /*hits*/) {}
    // The game object of the hit collider's Rigidbody, else of the collider; null without a collider.
    virtual Orvix::GameObject* GetHitGameObject(const RaycastHit& /*hit*/) { return nullptr; }
};

EngineServiceSlot<IRaycast>& GetRaycastModuleSlot();
