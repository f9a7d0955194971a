#include "Runtime/Particles/Modules/RotationModules.h"

#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/SerializeMacros.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
const uint32_t kRotationModuleSalt = 0x6AED452Eu;
const uint32_t kRotationBySpeedModuleSalt = 0xDEC4AEA1u;
}

RotationModule::RotationModule() : ParticleSystemModule(false) {}

template<class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
}

INSTANTIATE_OBJECT_TRANSFER(RotationModule)

void RotationModule::Update(ParticleStorage& storage, size_t first, size_t end) const
{
    if (!storage.usesRotationalSpeed)
        return;
    const MinMaxCurve* curves[1] = {&curve};
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 1);
    for (size_t i = first; i < end; ++i)
        storage.rotationalSpeed[i] += EvaluateParticleCurveFixed(curve, path, ParticleNormalizedAge(storage, i), storage, i, kRotationModuleSalt);
}

RotationBySpeedModule::RotationBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

template<class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
}

INSTANTIATE_OBJECT_TRANSFER(RotationBySpeedModule)

void RotationBySpeedModule::Validate()
{
    if (!(range.y >= range.x + 0.001f))
        range.y = range.x + 0.001f;
}

void RotationBySpeedModule::Update(ParticleStorage& storage, size_t first, size_t end) const
{
    if (!storage.usesRotationalSpeed)
        return;
    float scale, offset;
    RangeToScaleOffset(range, scale, offset);
    const MinMaxCurve* curves[1] = {&curve};
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 1);
    for (size_t i = first; i < end; ++i)
    {
        const float t = ParticleSpeedToCurveTime(storage, i, scale, offset);
        storage.rotationalSpeed[i] += EvaluateParticleCurveFixed(curve, path, t, storage, i, kRotationBySpeedModuleSalt);
    }
}
