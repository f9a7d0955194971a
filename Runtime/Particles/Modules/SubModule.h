#pragma once
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialization/PPtr.h"

class ParticleSystem;
ORVIX_PPTR_TYPE_STRING(ParticleSystem)

// Sub-emitter references: two systems each for birth, collision and death.
class SubModule : public ParticleSystemModule
{
public:
    enum { kSlotCount = 6 };
    SubModule();
    DECLARE_PARTICLE_MODULE(SubModule)

    PPtr<ParticleSystem> subEmitterBirth, subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision, subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath, subEmitterDeath1;
};
