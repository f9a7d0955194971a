#pragma once
#include <set>
#include <utility>

#include "Runtime/Core/Managers/Interfaces/IPhysics2D.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// Drives the 2D world: the fixed step and the per-frame interpolation.
// One instance, made at module start; main thread only.
class Collider2D;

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
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    // Null or identical colliders change nothing. A change makes Box2D ask
    // the pair filter again for both colliders' fixtures.
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    // Drops every ignored pair that names the collider.
    void ForgetCollider(const Collider2D& collider);

    const dynamic_array<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }
    int GetStepCount() const { return m_StepCount; }

private:
    typedef std::pair<int, int> ColliderPairKey; // instance IDs, the lower first
    static ColliderPairKey MakePairKey(const Collider2D& a, const Collider2D& b);

    std::set<ColliderPairKey> m_IgnoredPairs;
    dynamic_array<int> m_ColliderClassIDs; // every concrete class derived from Collider2D
    bool m_TransformMessageEnabled;
    bool m_ListsDirty;
    int m_StepCount;
};

// The manager made at module start, or null.
Physics2DManager* GetPhysics2DManagerInstance();
void SetPhysics2DManagerInstance(Physics2DManager* manager);

// The rotation the write-back gives a transform whose world rotation is
// `worldRotation` when its body's angle is `angleRadians`: the angle
// replaces the rotation about z, and any tilt about x and y stays.
Quaternionf Physics2DRotationWithAngle(const Quaternionf& worldRotation, float angleRadians);
// The angle about z of a rotation: 2·atan2(q.z, q.w).
float Physics2DAngleOfRotation(const Quaternionf& rotation);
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
