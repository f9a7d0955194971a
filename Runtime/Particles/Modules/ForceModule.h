#pragma once
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleRandom.h"

class ParticleStorage;
struct MinMaxAABB;
struct Matrix4x4f;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;

// Force over lifetime: a per-axis acceleration of the normalized age added
// to the particles' own velocity, in world or emitter space.
class ForceModule : public ParticleSystemModule
{
public:
    ForceModule();
    DECLARE_PARTICLE_MODULE(ForceModule)

    // Not const: with randomizePerFrame the module's generator advances.
    void Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                size_t first, size_t end, float dt);
    // The analytic rebuild: every particle gains the first integral of the
    // curves over its age as velocity and the second as displacement.
    void UpdateProcedural(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage) const;
    // Displacement box over the longest life L (second integral of the curves).
    void GetBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float L) const;

    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    ParticleRandom generator; // only with randomizePerFrame; never reseeded
};

// The scene's wind zones pushing the particles, scaled by a multiplier.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();
    DECLARE_PARTICLE_MODULE(ExternalForcesModule)

    // Fills the state's wind-zone records (main thread, before the job).
    void CollectWindZones(ParticleSystemRuntimeState& state) const;
    static void ReleaseWindZones(ParticleSystemRuntimeState& state);
    void Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                size_t first, size_t end, float dt) const;

    float multiplier;
};
