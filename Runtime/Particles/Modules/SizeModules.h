#pragma once
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleStorage;

// Size over lifetime: multiplies the drawn sizes by a curve of the age.
class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();
    DECLARE_PARTICLE_MODULE(SizeModule)

    void Update(const ParticleStorage& storage, float* renderSizes, size_t first, size_t end) const;

    MinMaxCurve curve;
};

// Size by speed: multiplies the drawn sizes by a curve of the mapped speed.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();
    DECLARE_PARTICLE_MODULE(SizeBySpeedModule)

    void Validate();
    void Update(const ParticleStorage& storage, float* renderSizes, size_t first, size_t end) const;

    MinMaxCurve curve;
    Vector2f range;
};

// |velocity + animatedVelocity| of particle i through speed * scale + offset, clamped to [0, 1].
float ParticleSpeedToCurveTime(const ParticleStorage& storage, size_t i, float scale, float offset);

// A by-speed module's curve for the particles first to end: visit(i, value)
// with its value at each one's speed through range, with the particle's
// fixed random value of the module's salt.
template<class Visit>
void ForEachParticleSpeedCurveValue(const ParticleStorage& storage, const MinMaxCurve& curve, const Vector2f& range,
                                    uint32_t salt, size_t first, size_t end, Visit visit)
{
    float scale, offset;
    RangeToScaleOffset(range, scale, offset);
    const MinMaxCurve* curves[1] = {&curve};
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 1);
    for (size_t i = first; i < end; ++i)
    {
        const float t = ParticleSpeedToCurveTime(storage, i, scale, offset);
        visit(i, EvaluateParticleCurveFixed(curve, path, t, storage, i, salt));
    }
}
