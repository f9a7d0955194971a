#pragma once
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleStorage;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;

// Limit velocity over lifetime: removes a dampen fraction of the excess over
// a speed limit, or over per-axis limits, once per step. The limit applies to
// velocity plus animated velocity; only the velocity is rewritten.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule();
    DECLARE_PARTICLE_MODULE(ClampVelocityModule)

    void Validate();
    void Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                size_t first, size_t end) const;

    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen; // 0..1
};
