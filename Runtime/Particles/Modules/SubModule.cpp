/*
 * Resolves references to sub-emitter systems into packed arrays and, during a step, makes living
 * particles emit from the birth sub-emitters. The lookups dereference the stored references,
 * whereas Update works from the snapshots held by the system and never touches the references. For
 * each snapshot and particle, Update works out how far the particle is into the emission window
 * and hands that time, with the carried accumulator, to EmitSubParticles.
 */
#include "Runtime/Particles/Modules/SubModule.h"

#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Writes the systems that resolve without gaps and returns how many there are, so out needs room
// for two and its entries past the returned count are left untouched.
int ResolveSubEmitterPair(const PPtr<ParticleSystem>& first, const PPtr<ParticleSystem>& second, ParticleSystem** out)
{
    int n = 0;
    if (ParticleSystem* a = first.Dereference())
        out[n++] = a;
    if (ParticleSystem* b = second.Dereference())
        out[n++] = b;
    return n;
}
}

SubModule::SubModule() : ParticleSystemModule(false) {}

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(subEmitterBirth, "subEmitterBirth");
    transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
    transfer.Transfer(subEmitterCollision, "subEmitterCollision");
    transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
    transfer.Transfer(subEmitterDeath, "subEmitterDeath");
    transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
}

INSTANTIATE_OBJECT_TRANSFER(SubModule)

int SubModule::GetBirthEmitters(ParticleSystem** out) const { return ResolveSubEmitterPair(subEmitterBirth, subEmitterBirth1, out); }

int SubModule::GetCollisionEmitters(ParticleSystem** out) const
{
    return ResolveSubEmitterPair(subEmitterCollision, subEmitterCollision1, out);
}

int SubModule::GetDeathEmitters(ParticleSystem** out) const { return ResolveSubEmitterPair(subEmitterDeath, subEmitterDeath1, out); }

int SubModule::GetEmitters(int kind, ParticleSystem** out) const
{
    switch (kind)
    {
    case kSubEmitterBirth:
        return GetBirthEmitters(out);
    case kSubEmitterCollision:
        return GetCollisionEmitters(out);
    case kSubEmitterDeath:
        return GetDeathEmitters(out);
    default:
        return 0;
    }
}

int SubModule::GetSubEmitters(ParticleSystem** out) const
{
    // Each call appends right after the systems already found, so out needs room for kSlotCount
    // pointers. The joined list no longer tells which kind an entry came from, and a system
    // referenced twice appears twice.
    int n = GetBirthEmitters(out);
    n += GetCollisionEmitters(out + n);
    n += GetDeathEmitters(out + n);
    return n;
}

int SubModule::CountSubEmitters(int kind) const
{
    ParticleSystem* found[kPerKind];
    return GetEmitters(kind, found);
}

void SubModule::Update(ParticleSystem& system, ParticleStorage& storage, size_t first, size_t end, float dt) const
{
    const std::vector<SubEmitterSnapshot>& births = system.GetSubEmitterSnapshots(kSubEmitterBirth);
    for (size_t k = 0; k < births.size(); ++k)
    {
        const SubEmitterSnapshot& snapshot = births[k];
        // Accumulators exist for the birth sub-emitters the storage was
        // prepared for; a storage without one counts from zero each step.
        const bool kept = static_cast<int>(k) < storage.numEmitAccumulators;
        for (size_t j = first; j < end && j < storage.array_size(); ++j)
        {
            // The particle's age at the start of the step, held at 0 for one younger than dt. With
            // a start lifetime of 5, 4.5 left and dt 0.1, it is 0.4.
            float a = storage.startLifetime[j] - storage.lifetime[j] - dt;
            if (a < 0.0f)
                a = 0.0f;
            // Time since the sub-emitter's delay ran out. The window is half open: with an age of
            // 0.4, a delay of 0.3 and a duration of 1, d is 0.1 and the particle emits, while d
            // equal to the duration does not.
            const float d = a - snapshot.startDelay;
            if (!(0.0f <= d && d < snapshot.duration))
                continue;
            ParticleEmissionState state;
            // The accumulator carries between steps what EmitSubParticles leaves in it, so it is
            // loaded before the call and stored back after it. Without the write-back, each step
            // would start again from the old value.
            state.accumulator = kept ? storage.emitAccumulator[k][j] : 0.0f;
            system.EmitSubParticles(state, snapshot, storage, kSubEmitterBirth, static_cast<int>(k), j, d, dt, snapshot.duration);
            if (kept)
                storage.emitAccumulator[k][j] = state.accumulator;
        }
    }
}
