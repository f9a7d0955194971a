#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"

class MinMaxCurve;
class ParticleStorage;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;

// How the modules with several curves evaluate them, chosen once per call
// from the curves' modes and optimized forms.
enum ParticleCurvePath
{
    kParticleCurveConstant = 0,       // every curve constant: its scalar
    kParticleCurveOptimizedRandom = 1, // every curve optimized and random: blend of the two forms
    kParticleCurveOptimized = 2,      // every curve optimized: the upper form
    kParticleCurveFull = 3            // scalar x maxCurve, blended with minCurve in the two-curves mode
};

ParticleCurvePath ChooseParticleCurvePath(const MinMaxCurve* const* curves, int count);
float EvaluateParticleCurvePath(const MinMaxCurve& curve, ParticleCurvePath path, float t, float r);

// One curve at t for particle i with its fixed random value (the first draw
// of a generator seeded with its seed plus `salt`; none for constants).
float EvaluateParticleCurveFixed(const MinMaxCurve& curve, ParticleCurvePath path, float t, const ParticleStorage& storage, size_t i,
                                 uint32_t salt);

// Three curves (x, y, z) for particle i with its fixed random values (the
// first three draws of a generator seeded with its seed plus `salt`).
Vector3f EvaluateParticleCurveTriple(const MinMaxCurve* const curves[3], ParticleCurvePath path, const ParticleStorage& storage, size_t i,
                                     uint32_t salt);

// (startLifetime - lifetime) / startLifetime of particle i.
float ParticleNormalizedAge(const ParticleStorage& storage, size_t i);

// The conversion from a module's space to the simulation space. A module
// in local space (moduleLocal) on a world-space system turns by the
// emitter's matrix; a world-space module on a local system by its inverse.
// False when the spaces agree (no conversion).
bool ParticleModuleSpaceConversion(bool moduleLocal, const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                   Matrix4x4f& toSimulation, Matrix4x4f& fromSimulation);
