#pragma once
#include <cstddef>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Transform;
class ParticleStorage;
class ParticleSystem;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;
struct CollisionPlaneCache;

// The plane a particle may collide with in the current step; kept in an
// array parallel to the particles so that removal by swap keeps it aligned.
struct CollisionCandidate
{
    Vector3f normal;
    float distance;          // the largest float: none
    bool exact;              // from a ray of this step (not from the cache)
    int colliderInstanceID;  // -1 or 0: none (planes use 0)
    int bodyInstanceID;
};

// Collision settings: planes given by transforms, or the physics world.
// Update runs in the system's job; PreUpdate (the plane list) on the main
// thread before it.
class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxPlanes = 6 };
    enum { kCollisionPlanes = 0, kCollisionWorld = 1 };

    CollisionModule();
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;
    DECLARE_PARTICLE_MODULE(CollisionModule)

    void Validate();
    // The frame's planes into the runtime state (main thread).
    void PreUpdate(const ParticleSystemMainState& mainState, ParticleSystemRuntimeState& state) const;
    static void ReleasePlanes(ParticleSystemRuntimeState& state);
    // One step of [first, count), after the particles moved.
    void Update(const ParticleSystemMainState& mainState, ParticleSystemRuntimeState& state, ParticleSystem& system,
                ParticleStorage& storage, size_t first, float dt);
    // Moves particle i back to the contact c and reflects the rest of its
    // step and its velocity (v: velocity plus animated velocity).
    void CollideParticle(ParticleStorage& storage, size_t i, const Vector3f& c, const Vector3f& n, const Vector3f& v) const;

    // Of the last step: rays cast, particles left to the cache, candidates.
    int GetRaysCast() const { return m_RaysCast; }
    int GetCachedParticleCount() const { return m_CachedParticles; }
    int GetCandidateCount() const { return m_CandidatesFound; }
    size_t GetCacheSize() const;

    int type;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen;                // 0..1
    float bounce;                // 0..2
    float energyLossOnCollision; // 0..1
    float minKillSpeed;
    float particleRadius;        // >= 0.01
    BitField collidesWith;
    int quality;                 // 0 exact, 1 cached, 2 cached with rays every fifth frame
    float voxelSize;
    bool collisionMessages;

private:
    void FindPlaneCandidates(const ParticleSystemRuntimeState& state, const ParticleStorage& storage, size_t first);
    void FindWorldCandidates(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, const ParticleStorage& storage,
                             size_t first, size_t rayStart, int budget, float dt);
    void Resolve(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleSystem& system,
                 ParticleStorage& storage, size_t first, float dt);

    CollisionPlaneCache* m_Cache; // world hits of the cached qualities; lives as long as the module
    dynamic_array<CollisionCandidate> m_Candidates;
    int m_RaysCast;
    int m_CachedParticles;
    int m_CandidatesFound;
};
