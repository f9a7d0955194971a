#pragma once
#include <cstddef>
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class ParticleSystem;
class ParticleStorage;
ORVIX_PPTR_TYPE_STRING(ParticleSystem)

// Sub-emitter references: two systems each for birth, collision and death.
// Resolving happens on the main thread; the job reads only the snapshots the
// system took of the resolved targets.
class SubModule : public ParticleSystemModule
{
public:
    enum { kSlotCount = 6, kPerKind = 2 };
    SubModule();
    DECLARE_PARTICLE_MODULE(SubModule)

    // The resolved systems of one kind, first then second, missing ones
    // skipped (so a missing first makes the second index 0). Returns 0..2.
    int GetBirthEmitters(ParticleSystem** out) const;
    int GetCollisionEmitters(ParticleSystem** out) const;
    int GetDeathEmitters(ParticleSystem** out) const;
    // Of kind 0 birth, 1 collision, 2 death; any other kind gives 0.
    int GetEmitters(int kind, ParticleSystem** out) const;
    // Birth, collision and death joined (0..6 systems).
    int GetSubEmitters(ParticleSystem** out) const;
    int CountSubEmitters(int kind) const;

    // The birth test of [first, end) for one step of length dt.
    void Update(ParticleSystem& system, ParticleStorage& storage, size_t first, size_t end, float dt) const;

    PPtr<ParticleSystem> subEmitterBirth, subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision, subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath, subEmitterDeath1;
};
