/*
 * Scales the drawn sizes of particles by a curve factor, one module reading the curve at
 * normalized age and the other at a speed mapped into curve time. Both multiply into the caller's
 * renderSizes array, so it must already hold base sizes, and running both compounds their factors.
 * Each module has its own salt, so a particle's random blend in one is separate from its blend in
 * the other.
 */
#include "Runtime/Particles/Modules/SizeModules.h"

#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kSizeModuleSalt = 0x8D2C8431u;
const uint32_t kSizeBySpeedModuleSalt = 0xF3857F6Fu;

// The comparison is false for NaN as well as for negatives, so both give a factor of 0 and the
// particle shrinks to nothing instead of turning inside out.
inline float NonNegativeFactor(float v) { return v > 0.0f ? v : 0.0f; }
}

float ParticleSpeedToCurveTime(const ParticleStorage& storage, size_t i, float scale, float offset)
{
    // With scale 0.5 and offset -0.5, a speed of 2 gives time 0.5, while a speed of 4 gives 1.5
    // and is held at 1.
    const float t = Magnitude(storage.velocity[i] + storage.animatedVelocity[i]) * scale + offset;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

SizeModule::SizeModule() : ParticleSystemModule(false) {}

template<class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
}

INSTANTIATE_OBJECT_TRANSFER(SizeModule)

void SizeModule::Update(const ParticleStorage& storage, float* renderSizes, size_t first, size_t end) const
{
    const MinMaxCurve* curves[1] = {&curve};
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 1);
    for (size_t i = first; i < end; ++i)
        renderSizes[i] *= NonNegativeFactor(EvaluateParticleCurveFixed(curve, path, ParticleNormalizedAge(storage, i), storage, i, kSizeModuleSalt));
}

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

template<class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
}

INSTANTIATE_OBJECT_TRANSFER(SizeBySpeedModule)

void SizeBySpeedModule::Validate()
{
    // The negated test also catches a NaN lower end. Only the lower end moves: a range of (2, 1)
    // becomes (0.999, 1).
    if (!(range.x <= range.y - 0.001f))
        range.x = range.y - 0.001f;
}

void SizeBySpeedModule::Update(const ParticleStorage& storage, float* renderSizes, size_t first, size_t end) const
{
    ForEachParticleSpeedCurveValue(storage, curve, range, kSizeBySpeedModuleSalt, first, end,
                                   [renderSizes](size_t i, float value) { renderSizes[i] *= NonNegativeFactor(value); });
}
