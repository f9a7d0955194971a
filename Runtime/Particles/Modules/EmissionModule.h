#pragma once
#include <cstdint>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

struct ParticleEmissionState;

// How many particles a step creates: a rate per second of system time or
// per unit the emitter travels, plus up to four bursts at fixed cycle times.
class EmissionModule : public ParticleSystemModule
{
public:
    enum { kMaxBursts = 4 };
    enum { kEmissionRateOverTime = 0, kEmissionRateOverDistance = 1 };

    EmissionModule();
    DECLARE_PARTICLE_MODULE(EmissionModule)

    void Validate();
    // Counts for the step from system time t0 to t1 (t1 < t0: the cycle
    // wrapped) of length dt; rewrites the state. count includes bursts,
    // continuousCount is the rate particles alone.
    void ComputeEmitCount(ParticleEmissionState& state, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                          float duration, int& count, int& continuousCount) const;
    // Bursts actually held: m_BurstCount, at most four.
    int GetUsedBurstCount() const;

    int m_Type;               // 0 rate over time, any other rate over distance
    MinMaxCurve rate;
    float burstTimes[kMaxBursts];
    uint16_t burstCounts[kMaxBursts];
    uint8_t m_BurstCount;     // stored as read; only the first four exist
};
