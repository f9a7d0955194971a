/*
 * Gives new particles their start values and, on later steps, adds gravity and clears the animated
 * velocity and rotational speed. Start fills slots the caller has already added, while
 * StartFromRecord grows the storage itself and leaves out particles that would already be dead.
 * Both draw from the module's generator, so SeedRandom has to come first for a repeatable result,
 * and the order of draws is part of that result. Gravity comes from the physics module, or from a
 * copy set beforehand when the update runs as a job.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Written on the main thread only while no update job runs.
bool s_JobGravitySet = false;
// Holds a meaningful value only while s_JobGravitySet is true.
Vector3f s_JobGravity;
}

// Copies the vector, so the caller's need not live on. Null switches back to asking the physics
// module.
void InitialModule::SetJobGravity(const Vector3f* worldGravity)
{
    s_JobGravitySet = worldGravity != nullptr;
    if (worldGravity != nullptr)
        s_JobGravity = *worldGravity;
}

InitialModule::InitialModule() : ParticleSystemModule(true), gravityModifier(0.0f), inheritVelocity(0.0f), maxNumParticles(1000) {}

template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    m_Enabled = true;
    TransferBase(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
}

INSTANTIATE_OBJECT_TRANSFER(InitialModule)

void InitialModule::Validate()
{
    const float lifetime = startLifetime.GetScalar();
    // NaN fails the first test and lands on the lower bound.
    startLifetime.SetScalar(!(lifetime >= 0.05f) ? 0.05f : (lifetime < 100000.0f ? lifetime : 100000.0f));
    // Negative and NaN sizes become 0.
    const float size = startSize.GetScalar();
    startSize.SetScalar(size > 0.0f ? size : 0.0f);
    if (maxNumParticles < 1)
        maxNumParticles = 0;
}

void InitialModule::SeedRandom(const ParticleSystemMainState& mainState)
{
    // A seed other than 0 repeats the same sequence; 0 takes the next counter value instead.
    generator.SetSeed(mainState.randomSeed != 0 ? mainState.randomSeed : NextSeedCounter());
}

// Initializes [first, array_size). The whole batch shares one system time, so its particles differ
// through their random draws alone.
void InitialModule::Start(const ParticleSystemMainState& mainState, ParticleStorage& storage, const Matrix4x4f& emissionMatrix,
                          size_t first, float systemTime)
{
    const size_t count = storage.array_size();
    if (first >= count)
        return;
    const float t = systemTime / mainState.lengthInSec;
    const uint32_t key = NormalizedTimeToGradientKey(t);
    // The merged-key forms once per batch, not per particle.
    MinMaxGradient::Forms colorForms;
    startColor.BuildForms(colorForms);
    // Elements 8 to 10 are the matrix's z axis and 12 to 14 its translation. The axis is taken as
    // it is, so a scaled matrix gives a velocity of other than unit length; startSpeed is not
    // applied here.
    const Vector3f direction(emissionMatrix.m_Data[8], emissionMatrix.m_Data[9], emissionMatrix.m_Data[10]);
    const Vector3f origin(emissionMatrix.m_Data[12], emissionMatrix.m_Data[13], emissionMatrix.m_Data[14]);
    for (size_t i = first; i < count; ++i)
    {
        // One draw serves colour, size, lifetime and rotation, which ties them together: a
        // particle with a high r is high on each random range. Another draw here would change all
        // later particles of a seeded system.
        const uint32_t draw = generator.Get();
        const float r = ParticleRandom::ToFloat(draw);
        const uint8_t u = ParticleRandom::ToByte(draw);
        const ColorRGBA32 color = startColor.Evaluate(colorForms, key, u);
        const float size = startSize.Evaluate(t, r);
        const float lifetime = startLifetime.Evaluate(t, r);
        storage.position[i] = origin;
        storage.velocity[i] = direction;
        // Writing zero keeps the storage's animatedVelocityZero flag true if it was set.
        storage.animatedVelocity[i] = Vector3f::zero;
        // The small floor, which also catches NaN, keeps startLifetime above 0 for code that
        // divides by it.
        storage.lifetime[i] = storage.startLifetime[i] = lifetime > 0.00001f ? lifetime : 0.00001f;
        storage.size[i] = size > 0.0f ? size : 0.0f;
        storage.rotation[i] = startRotation.Evaluate(t, r);
        if (storage.usesRotationalSpeed)
            storage.rotationalSpeed[i] = 0.0f;
        storage.color[i] = color;
        // The second draw becomes the particle's own seed, from which other modules rebuild their
        // random values.
        storage.randomSeed[i] = generator.Get();
        if (storage.usesAxisOfRotation)
            storage.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int k = 0; k < storage.numEmitAccumulators; ++k)
            storage.emitAccumulator[k][i] = 0.0f;
    }
}

void InitialModule::StartFromRecord(const ParticleSystemMainState& mainState, ParticleStorage& storage, const Matrix4x4f& emissionMatrix,
                                    const EmissionRecord& record)
{
    const float t = record.systemTime / mainState.lengthInSec;
    const uint32_t key = NormalizedTimeToGradientKey(t);
    MinMaxGradient::Forms colorForms;
    startColor.BuildForms(colorForms);
    const Vector3f direction(emissionMatrix.m_Data[8], emissionMatrix.m_Data[9], emissionMatrix.m_Data[10]);
    const Vector3f origin(emissionMatrix.m_Data[12], emissionMatrix.m_Data[13], emissionMatrix.m_Data[14]);
    // Room for the whole record at once; the particles already dead are
    // left out and the storage trimmed to those made.
    const size_t begin = storage.array_size();
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    storage.array_resize(begin + static_cast<size_t>(std::max(record.count, 0)));
    size_t i = begin;
    for (int k = 0; k < record.count; ++k)
    {
        const uint32_t draw = generator.Get();
        const float r = ParticleRandom::ToFloat(draw);
        const float evaluated = startLifetime.Evaluate(t, r);
        const float start = evaluated > 0.0f ? evaluated : 0.0f;
        float age = record.age;
        // The first continuousCount particles are spread over the step, the rest share the
        // record's age. With age 0.1, offset 0.5 and spacing 0.02, k = 2 gives 0.1 + 2.5 * 0.02 =
        // 0.15.
        if (k < record.continuousCount)
            age += (static_cast<float>(k) + record.offset) * record.spacing;
        const float lifetime = start - age;
        // A particle that has already died is never made; its first draw is spent.
        if (lifetime < 0.0f)
            continue;
        const float size = startSize.Evaluate(t, r);
        storage.position[i] = origin;
        storage.velocity[i] = direction;
        storage.animatedVelocity[i] = Vector3f::zero;
        // The remaining life is already reduced by the age, while startLifetime keeps the full
        // value so that the normalized age comes out right.
        storage.lifetime[i] = lifetime;
        storage.startLifetime[i] = start;
        storage.size[i] = size > 0.0f ? size : 0.0f;
        storage.rotation[i] = startRotation.Evaluate(t, r);
        if (storage.usesRotationalSpeed)
            storage.rotationalSpeed[i] = 0.0f;
        storage.color[i] = startColor.Evaluate(colorForms, key, ParticleRandom::ToByte(draw));
        storage.randomSeed[i] = generator.Get();
        if (storage.usesAxisOfRotation)
            storage.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < storage.numEmitAccumulators; ++a)
            storage.emitAccumulator[a][i] = 0.0f;
        // Advances for particles made, unlike k, so skipped ones leave no gaps and the final
        // resize cuts off just the unused tail.
        ++i;
    }
    storage.array_resize(i);
}

Vector3f InitialModule::ComputeGravity(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state) const
{
    // Both conditions are needed: a system updated outside a job asks the physics module even
    // while a job copy is set.
    const Vector3f world = s_JobGravitySet && state.updatingAsJob ? s_JobGravity : GetPhysicsModuleSlot().Get().GetGravity();
    Vector3f g = world * gravityModifier;
    // Velocities are in emitter space here, so world gravity has to be turned into it.
    if (mainState.moveWithTransform)
        g = state.worldToLocal.MultiplyVector3(g);
    return g;
}

void InitialModule::Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                           ParticleStorage& storage, size_t first, size_t end, float dt) const
{
    const Vector3f dv = ComputeGravity(mainState, state) * dt;
    // Compares squared lengths, so a change of up to 0.0001 is dropped; at a dt of 0.02 that is a
    // gravity of 0.005.
    if (SqrMagnitude(dv) > 1e-8f && first < end)
    {
        Vector3f* velocities = storage.velocity.data();
        for (size_t i = first; i < end; ++i)
            velocities[i] = velocities[i] + dv;
    }
    if (first < end)
    {
        // The flag saves clearing an array that is already zero. Code that writes animated
        // velocities must set it to false, or their old values survive this step.
        if (!storage.animatedVelocityZero)
        {
            std::memset(static_cast<void*>(storage.animatedVelocity.data() + first), 0, (end - first) * sizeof(Vector3f));
            // True only if the whole array was cleared; after a partial range, particles outside
            // it may still hold values.
            storage.animatedVelocityZero = first == 0 && end == storage.array_size();
        }
        // No flag tracks this array, so it is cleared on each call, provided the storage uses it.
        if (storage.usesRotationalSpeed)
            std::memset(static_cast<void*>(storage.rotationalSpeed.data() + first), 0, (end - first) * sizeof(float));
    }
}
