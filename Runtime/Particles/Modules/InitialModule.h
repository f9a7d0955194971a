#pragma once
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleRandom.h"

class ParticleStorage;
struct Matrix4x4f;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;
struct EmissionRecord;

// Start values of new particles (lifetime, speed, colour, size, rotation),
// gravity, the inherited share of the emitter velocity and the particle
// budget. Always acts; owns the generator every particle's seed comes from.
class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();
    DECLARE_PARTICLE_MODULE(InitialModule)

    void Validate();
    void SeedRandom(const ParticleSystemMainState& mainState);
    // Start values for [first, count) at system time `systemTime`.
    void Start(const ParticleSystemMainState& mainState, ParticleStorage& storage, const Matrix4x4f& emissionMatrix, size_t first,
               float systemTime);
    // Appends the record's particles that are still alive, advanced by
    // nothing yet: their age is startLifetime - lifetime.
    void StartFromRecord(const ParticleSystemMainState& mainState, ParticleStorage& storage, const Matrix4x4f& emissionMatrix,
                         const EmissionRecord& record);
    // Simulation-space gravity; zero without a physics module. A system's
    // update job uses the world gravity the frame read when it started its
    // jobs; everything else reads the physics module.
    Vector3f ComputeGravity(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state) const;
    // Main thread, around the frame's update jobs: the world gravity they
    // use, read once for all systems; nullptr once they are done.
    static void SetJobGravity(const Vector3f* worldGravity);
    // Gravity into the velocities; animated velocities and spins cleared.
    void Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                size_t first, size_t end, float dt) const;

    // Ahead of the curves: the gravity every step reads shares a line with
    // the switch and the start lifetime's scalar and kept range.
    float gravityModifier;
    float inheritVelocity;
    int maxNumParticles; // scripts may store a negative value
    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    // The particle budget as a size: a negative setting allows none.
    int GetMaxParticleCount() const { return maxNumParticles > 0 ? maxNumParticles : 0; }
    ParticleRandom generator; // not serialized
};
