#pragma once
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleStorage;
struct MinMaxAABB;
struct Matrix4x4f;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;

// Velocity over lifetime: adds a per-axis curve of the normalized age to the
// animated velocity, in world or emitter space.
class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule();
    DECLARE_PARTICLE_MODULE(VelocityModule)

    void Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                size_t first, size_t end) const;
    // The analytic rebuild: every particle is displaced by the integral of
    // the curves over its age and carries their current value.
    void UpdateProcedural(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage) const;
    // Displacement box over the longest life L.
    void GetBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float L) const;

    MinMaxCurve x, y, z;
    bool inWorldSpace;
};
