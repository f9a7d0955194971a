/*
 * Limits particle speed once per step, either on the length of the total velocity or on each axis
 * separately. Both paths add animatedVelocity to the stored velocity, reduce the sum toward a
 * limit evaluated at the particle's normalized age, and subtract the animated part before storing.
 * Random blends draw from a generator seeded from the particle's own seed, so the same seed gives
 * the same blend in each step. Validate brings dampen into 0..1 and the limits' scalars to zero or
 * more.
 */
#include "Runtime/Particles/Modules/ClampVelocityModule.h"

#include <cmath>

#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Added to the particle's seed so that this module draws another sequence than the bare seed would
// give.
const uint32_t kClampVelocityModuleSalt = 0x13371337u;

// With value 10, limit 4 and dampen 0.25 the result is 4 * 0.25 + 10 * 0.75 = 8.5. Dampen 1 lands
// on the limit, and a NaN limit leaves the value unchanged.
inline float ReduceOverLimit(float value, float limit, float dampen)
{
    return value > limit ? limit * dampen + value * (1.0f - dampen) : value;
}

void ClampScalarToNonNegative(MinMaxCurve& curve)
{
    // A NaN scalar fails the comparison and becomes 0 as well.
    const float scalar = curve.GetScalar();
    curve.SetScalar(scalar > 0.0f ? scalar : 0.0f);
}
}

ClampVelocityModule::ClampVelocityModule() : ParticleSystemModule(false), inWorldSpace(false), separateAxis(false), dampen(1.0f) {}

template<class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
}

INSTANTIATE_OBJECT_TRANSFER(ClampVelocityModule)

void ClampVelocityModule::Validate()
{
    // The negated test also catches NaN, which would pass a plain dampen < 0.
    if (!(dampen >= 0.0f))
        dampen = 0.0f;
    else if (dampen > 1.0f)
        dampen = 1.0f;
    ClampScalarToNonNegative(x);
    ClampScalarToNonNegative(y);
    ClampScalarToNonNegative(z);
    ClampScalarToNonNegative(magnitude);
}

void ClampVelocityModule::Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                 ParticleStorage& storage, size_t first, size_t end) const
{
    if (!separateAxis)
    {
        const MinMaxCurve* curves[1] = {&magnitude};
        const ParticleCurvePath path = ChooseParticleCurvePath(curves, 1);
        for (size_t i = first; i < end; ++i)
        {
            // Stays 0 on the constant path, where no random value is needed and the generator's
            // setup is saved.
            float r1 = 0.0f;
            if (path != kParticleCurveConstant)
            {
                ParticleRandom random(storage.randomSeed[i] + kClampVelocityModuleSalt);
                r1 = random.GetFloat();
            }
            const float limit = EvaluateParticleCurvePath(magnitude, path, ParticleNormalizedAge(storage, i), r1);
            const Vector3f total = storage.velocity[i] + storage.animatedVelocity[i];
            float s = Magnitude(total);
            // A near-zero total has no usable direction; the zero vector avoids the division and
            // makes the new total exactly zero.
            const Vector3f u = s > 0.00001f ? total / s : Vector3f::zero;
            s = ReduceOverLimit(s, limit, dampen);
            storage.velocity[i] = u * s - storage.animatedVelocity[i];
        }
        return;
    }

    // Per axis: V goes into the module's space, is reduced there and comes
    // back; the animated part is taken off in the simulation space, so a
    // particle under every limit keeps its velocity.
    Matrix4x4f toSimulation, fromSimulation;
    const bool convert = ParticleModuleSpaceConversion(!inWorldSpace, mainState, state, toSimulation, fromSimulation);
    for (size_t i = first; i < end; ++i)
    {
        // All three values are drawn in a fixed order whatever the curves' modes, so changing one
        // axis does not shift the random values of the others.
        ParticleRandom random(storage.randomSeed[i] + kClampVelocityModuleSalt);
        const float r1 = random.GetFloat();
        const float r2 = random.GetFloat();
        const float r3 = random.GetFloat();
        const float t = ParticleNormalizedAge(storage, i);
        const float limits[3] = {x.Evaluate(t, r1), y.Evaluate(t, r2), z.Evaluate(t, r3)};
        Vector3f v = storage.velocity[i] + storage.animatedVelocity[i];
        if (convert)
            v = fromSimulation.MultiplyVector3(v);
        for (int axis = 0; axis < 3; ++axis)
        {
            float& c = (&v.x)[axis];
            const float reduced = ReduceOverLimit(std::fabs(c), limits[axis], dampen);
            // The limit bounds the absolute value and the sign is put back: -10 with limit 4 and
            // dampen 0.5 becomes -7.
            c = c < 0.0f ? -reduced : reduced;
        }
        if (convert)
            v = toSimulation.MultiplyVector3(v);
        storage.velocity[i] = v - storage.animatedVelocity[i];
    }
}
