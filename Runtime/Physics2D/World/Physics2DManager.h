#pragma once
#include <set>
#include <utility>

#include "Runtime/PhysicsBodies/BodyWriteBack.h"
#include "Runtime/PhysicsBodies/DepthOrderedLists.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics2D.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"

class Collider2D;
class Effector2D;
class Rigidbody2D;
class Object;
struct Ray;
struct Rigidbody2DInterpolation;

enum
{
    kPhysics2DDepthBucketCount = DepthOrderedLists<Rigidbody2D>::kCount
};

// Drives the 2D world: the fixed step, the write-back of body poses by
// hierarchy depth (parents first) and the per-frame interpolation.
// One instance, made at module start; main thread only.

class Physics2DManager : public IPhysics2D
{
public:
    Physics2DManager();
    ~Physics2DManager() override;

    // One fixed step of `dt` seconds (the time manager's fixed step when none is given).
    void FixedUpdate();
    void FixedUpdate(float dt);
    void Interpolate();

    // Switches OnTransformChanged of every collider class off or on.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_Switches.transform; }
    // Off while interpolation writes transforms: rigidbodies ignore those changes.
    bool IsBodyTransformMessageEnabled() const { return m_Switches.body; }

    // A rigidbody with a body is filed by the depth of its transform (at most 63).
    void AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);
    // Effectors in the list get their fixed update at the start of each step while they hold contacts.
    void AddEffector(Effector2D& effector);
    void RemoveEffector(Effector2D& effector);
    // The next step rebuilds the interpolation list.
    void MarkListsDirty() { m_ListsDirty = true; }
    // The bucket a rigidbody is filed in, or -1.
    int GetDepthBucketOf(const Rigidbody2D& body) const;
    bool IsInterpolationListed(const Rigidbody2D& body) const;

    // Forwarders to the contact listener.
    bool IsTouching(const Collider2D* a, const Collider2D* b) const;
    bool IsTouchingLayers(const Collider2D* collider, int layerMask) const;
    void ColliderShapesDestroyed(const Collider2D& collider, int state);
    void ColliderDeactivated(const Collider2D& collider);
    void RigidbodyRemoved(const Rigidbody2D& body);
    // Null or identical colliders change nothing. A change makes Box2D ask
    // the pair filter again for both colliders' fixtures.
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    // Drops every ignored pair that names the collider.
    void ForgetCollider(const Collider2D& collider);

    // --- Queries (Physics2DQueries.cpp) ---------------------------------------------------------
    // Buffer forms write at most `capacity` hits and return how many; All
    // forms fill `out` (emptied first) and return its size. Filters: layer
    // bits of the collider's game object, and the world z range of its
    // transform (reversed ranges are swapped).
    int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth, RaycastHit2D* buffer,
                 int capacity) const;
    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    dynamic_array<RaycastHit2D>& out) const;
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth,
                RaycastHit2D* buffer, int capacity) const;
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth, float maxDepth,
                   dynamic_array<RaycastHit2D>& out) const;
    int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, RaycastHit2D* buffer, int capacity) const;
    int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask, float minDepth,
                      float maxDepth, dynamic_array<RaycastHit2D>& out) const;
    int BoxCast(const Vector2f& origin, const Vector2f& size, float angleDegrees, const Vector2f& direction, float distance,
                int layerMask, float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity) const;
    int BoxCastAll(const Vector2f& origin, const Vector2f& size, float angleDegrees, const Vector2f& direction, float distance,
                   int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& out) const;
    // Where a 3D ray crosses each collider's plane inside the collider, in the order the ray meets them.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask, RaycastHit2D* buffer,
                           int capacity) const;
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              dynamic_array<RaycastHit2D>& out) const;
    // Overlaps answer colliders by the z of their transform, lowest first.
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth) const;
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, dynamic_array<Collider2D*>& out) const;
    Collider2D* OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth) const;
    int OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                         dynamic_array<Collider2D*>& out) const;
    Collider2D* OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth) const;
    int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                       dynamic_array<Collider2D*>& out) const;
    // The game object a hit names: its collider's rigidbody's, else the collider's own; null without a collider.
    Object* GetRaycastHitGameObject(const RaycastHit2D& hit) const;

    const dynamic_array<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }
    int GetStepCount() const { return m_StepCount; }

private:
    typedef std::pair<int, int> ColliderPairKey; // instance IDs, the lower first
    static ColliderPairKey MakePairKey(const Collider2D& a, const Collider2D& b);

    void WriteBack(Rigidbody2D& body, float dt);

    std::set<ColliderPairKey> m_IgnoredPairs;
    DepthOrderedLists<Rigidbody2D> m_DepthBuckets; // written back bucket 0 first
    IntrusiveList<Rigidbody2DInterpolation> m_Interpolated; // records of interpolating or extrapolating bodies
    IntrusiveList<Effector2D> m_Effectors;
    dynamic_array<int> m_ColliderClassIDs; // every concrete class derived from Collider2D
    TransformMessageSwitches m_Switches;
    bool m_ListsDirty;
    int m_StepCount;
};

// The manager made at module start, or null.
Physics2DManager* GetPhysics2DManagerInstance();
// A camera's 2D pick with a unit-direction ray: the game object (the
// rigidbody's, else the collider's) of the first collider whose plane the ray
// crosses inside it within distance, on the mask's layers. Null without the
// module or a hit.
Object* Physics2DRaycastTry(const Ray& ray, float distance, int layerMask);
void SetPhysics2DManagerInstance(Physics2DManager* manager);

// The rotation the write-back gives a transform whose world rotation is
// `worldRotation` when its body's angle is `angleRadians`: the angle
// replaces the rotation about z, and any tilt about x and y stays.
Quaternionf Physics2DRotationWithAngle(const Quaternionf& worldRotation, float angleRadians);
// The angle about z of a rotation: 2·atan2(q.z, q.w).
float Physics2DAngleOfRotation(const Quaternionf& rotation);
// [low, high]; NaN gives high.
float ClampPhysics2DValue(float value, float low, float high);
// Rotation by `angleRadians` about z.
Quaternionf Physics2DRotationZ(float angleRadians);

// Where an interpolating transform stands `t` (clamped to [0, 1]) of the way
// from the previous to the latest pose.
void Physics2DInterpolatePose(const Vector3f& previousPosition, const Quaternionf& previousRotation, const Vector3f& latestPosition,
                              const Quaternionf& latestRotation, float t, Vector3f& position, Quaternionf& rotation);
// Where an extrapolating transform stands `elapsed` seconds after its latest
// pose, moving at `velocity` (units/s) and `angularVelocityDegrees` (degrees/s).
void Physics2DExtrapolatePose(const Vector3f& latestPosition, const Quaternionf& latestRotation, const Vector2f& velocity,
                              float angularVelocityDegrees, float elapsed, Vector3f& position, Quaternionf& rotation);
// The fraction of a fixed step the frame stands at, clamped to [0, 1].
float Physics2DInterpolationFraction(double frameTime, double lastFixedTime, float fixedDeltaTime);
