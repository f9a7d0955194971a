/*
 * Turns curves of age or speed into particle rotation. In a stepped simulation both modules add to
 * rotationalSpeed, so their contributions sum with whatever is already there. The analytic rebuild
 * skips the steps: it adds the finished angle straight to rotation, using the integral of the same
 * curve and the same per-particle random value, so the two ways describe the same motion.
 */
#include "Runtime/Particles/Modules/RotationModules.h"

#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The salts differ so that one particle gets unrelated random values in the two modules. Update
// and UpdateProcedural must share the first one, or a rebuilt particle would follow another blend
// than a stepped one.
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

void RotationModule::UpdateProcedural(ParticleStorage& storage) const
{
    const size_t count = storage.array_size();
    if (curve.GetMode() == kMinMaxScalar)
    {
        const float speed = curve.GetScalar();
        // A constant speed needs no integral: 2 rad/s with 5 s at the start and 3 s left adds 2 *
        // 2 = 4 radians. The angle is added, so a second call on the same particles would count it
        // twice.
        for (size_t i = 0; i < count; ++i)
            storage.rotation[i] += speed * (storage.startLifetime[i] - storage.lifetime[i]);
        return;
    }
    // The integrals of the forms the step evaluates: the optimized pair, or
    // splines of the curves with the scalar.
    const bool blend = curve.UsesMinCurve();
    // Integrate changes a form in place, so it works on copies and the module's curve stays usable
    // for Update.
    CubicPairCurve pairMin = curve.minForm, pairMax = curve.maxForm;
    CubicSplineCurve splineMin, splineMax;
    if (curve.IsOptimized())
    {
        CubicPairCurve::Integrate(pairMin);
        CubicPairCurve::Integrate(pairMax);
    }
    else
    {
        CubicSplineCurve::Build(splineMin, curve.minCurve, curve.GetScalar());
        CubicSplineCurve::Build(splineMax, curve.maxCurve, curve.GetScalar());
        CubicSplineCurve::Integrate(splineMin);
        CubicSplineCurve::Integrate(splineMax);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const float t = ParticleNormalizedAge(storage, i);
        const float upper = curve.IsOptimized() ? pairMax.EvaluateIntegral(t) : splineMax.EvaluateIntegral(t);
        float integral = upper;
        if (blend)
        {
            const float lower = curve.IsOptimized() ? pairMin.EvaluateIntegral(t) : splineMin.EvaluateIntegral(t);
            const float r = ParticleFixedRandom(storage.randomSeed[i], kRotationModuleSalt);
            // r is fixed for the particle's life, so blending the two integrals equals integrating
            // the blended curve.
            integral = (1.0f - r) * lower + r * upper;
        }
        // The integral runs over normalized age; the start lifetime turns it into seconds. A level
        // speed of 3 rad/s at t = 0.5 integrates to 1.5, and a 4 s lifetime makes that 6 radians,
        // or 3 rad/s for 2 s.
        storage.rotation[i] += storage.startLifetime[i] * integral;
    }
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
    // Keeps the upper end above the lower one: (2, 2) becomes (2, 2.001). The negated test also
    // replaces a NaN upper end.
    if (!(range.y >= range.x + 0.001f))
        range.y = range.x + 0.001f;
}

void RotationBySpeedModule::Update(ParticleStorage& storage, size_t first, size_t end) const
{
    if (!storage.usesRotationalSpeed)
        return;
    ForEachParticleSpeedCurveValue(storage, curve, range, kRotationBySpeedModuleSalt, first, end,
                                   [&storage](size_t i, float value) { storage.rotationalSpeed[i] += value; });
}
