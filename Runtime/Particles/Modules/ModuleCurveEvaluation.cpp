/*
 * Picks one evaluation path for a group of curves, then evaluates them per particle along it. A
 * caller chooses the path once, ahead of its loop, and passes it to the per-particle functions,
 * which supply the random values and end in EvaluateParticleCurvePath. Those values are derived
 * from the particle's stored seed plus a salt, so no state is kept between calls.
 */
#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"

ParticleCurvePath ChooseParticleCurvePath(const MinMaxCurve* const* curves, int count)
{
    bool allConstant = true, allOptimized = true, allRandom = true;
    for (int i = 0; i < count; ++i)
    {
        allConstant = allConstant && curves[i]->GetMode() == kMinMaxScalar;
        allOptimized = allOptimized && curves[i]->IsOptimized();
        allRandom = allRandom && curves[i]->UsesMinCurve();
    }
    // Constant is tested first because it needs neither an age nor a random value. With count 0
    // all three flags stay true, so this path is returned as well.
    if (allConstant)
        return kParticleCurveConstant;
    if (allOptimized)
        return allRandom ? kParticleCurveOptimizedRandom : kParticleCurveOptimized;
    return kParticleCurveFull;
}

float EvaluateParticleCurvePath(const MinMaxCurve& curve, ParticleCurvePath path, float t, float r)
{
    switch (path)
    {
        case kParticleCurveConstant: return curve.scalar;
        // r weighs the two forms: with r = 0.25, a lower value of 2 and an upper one of 6, the
        // result is 0.75 * 2 + 0.25 * 6 = 3. The scalar is not applied here, so the forms must
        // already contain it.
        case kParticleCurveOptimizedRandom: return (1.0f - r) * curve.minForm.Evaluate(t) + r * curve.maxForm.Evaluate(t);
        case kParticleCurveOptimized: return curve.maxForm.Evaluate(t);
        default:
        {
            const float upper = curve.scalar * EvaluateCurveAt(curve.maxCurve, t);
            if (curve.GetMode() != kMinMaxTwoCurves)
                return upper;
            return (1.0f - r) * curve.scalar * EvaluateCurveAt(curve.minCurve, t) + r * upper;
        }
    }
}

float ParticleNormalizedAge(const ParticleStorage& storage, size_t i)
{
    // 5 s at the start with 3 s left gives 0.4. startLifetime[i] is the divisor and must not be
    // zero.
    return (storage.startLifetime[i] - storage.lifetime[i]) / storage.startLifetime[i];
}

bool ParticleModuleSpaceConversion(bool moduleLocal, const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                   Matrix4x4f& toSimulation, Matrix4x4f& fromSimulation)
{
    const bool simulationLocal = mainState.moveWithTransform;
    if (moduleLocal == simulationLocal)
    {
        toSimulation.SetIdentity();
        fromSimulation.SetIdentity();
        return false;
    }
    toSimulation = moduleLocal ? state.localToWorld : state.worldToLocal;
    fromSimulation = moduleLocal ? state.worldToLocal : state.localToWorld;
    return true;
}

Vector3f EvaluateParticleCurveTriple(const MinMaxCurve* const curves[3], ParticleCurvePath path, const ParticleStorage& storage, size_t i,
                                     uint32_t salt)
{
    float r[3] = {0.0f, 0.0f, 0.0f};
    if (path != kParticleCurveConstant)
    {
        // Reseeding from the particle's own seed yields the same three values on every call, so a
        // particle keeps its place between the curves for its whole life.
        ParticleRandom random(storage.randomSeed[i] + salt);
        r[0] = random.GetFloat();
        r[1] = random.GetFloat();
        r[2] = random.GetFloat();
    }
    const float t = ParticleNormalizedAge(storage, i);
    return Vector3f(EvaluateParticleCurvePath(*curves[0], path, t, r[0]), EvaluateParticleCurvePath(*curves[1], path, t, r[1]),
                    EvaluateParticleCurvePath(*curves[2], path, t, r[2]));
}

float EvaluateParticleCurveFixed(const MinMaxCurve& curve, ParticleCurvePath path, float t, const ParticleStorage& storage, size_t i,
                                 uint32_t salt)
{
    const float r = path == kParticleCurveConstant ? 0.0f : ParticleFixedRandom(storage.randomSeed[i], salt);
    return EvaluateParticleCurvePath(curve, path, t, r);
}
