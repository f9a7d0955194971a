// What a system's job hands to the main thread: sub-emissions (the snapshots
// a system takes of its sub-emitters before its job runs, the triggers
// inside the job, the emission into the targets) and collision events.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/ParticleCollisionMessage.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
// Sub-emitters that emit into each other (or into themselves) on the main
// thread would otherwise recurse without end.
const int kMaxSubEmissionDepth = 8;
// Counts the EmitFromRecord calls open at this moment across all systems. It is a plain int
// without a lock, so it may be touched on the main thread alone.
int s_SubEmissionDepth = 0;

// The game object of the body an event names; null once it is gone.
Orvix::GameObject* CollisionBodyGameObject(int bodyInstanceID)
{
    Orvix::Component* body = ObjectCast<Orvix::Component>(Object::IDToPointer(bodyInstanceID));
    return body != nullptr ? body->GetGameObjectPtr() : nullptr;
}

// Without a time manager the step is zero, which EmitFromRecord takes as "do not age the new
// particles".
float SubEmissionFixedStep()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}
}

ParticleSubEmitterFrame::ParticleSubEmitterFrame() : records(kMemParticles), recordCapacity(0) {}

// SetParticles reads a zero here as the sign that no snapshots exist yet and that it has to build
// and release its own.
size_t ParticleSubEmitterFrame::GetSnapshotCount() const
{
    return snapshots[kSubEmitterBirth].size() + snapshots[kSubEmitterCollision].size() + snapshots[kSubEmitterDeath].size();
}

bool ParticleSubEmitterFrame::Queue(const SubEmissionRecord& record)
{
    // The limit is tested before the push, so the array stays within the capacity set for it. With
    // the capacity at zero, as after construction or Release, each record is refused.
    if (records.size() >= recordCapacity)
        return false;
    records.push_back(record);
    return true;
}

void ParticleSubEmitterFrame::Release()
{
    // Swapping with an empty temporary gives the vector's memory back, which clear() would not do.
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        std::vector<SubEmitterSnapshot>().swap(snapshots[kind]);
    records.clear_dealloc();
    recordCapacity = 0;
}

const std::vector<SubEmitterSnapshot>& ParticleSystem::GetSubEmitterSnapshots(int kind) const
{
    // A kind out of range gets a shared empty list, so callers can loop over the result without a
    // test of their own.
    static const std::vector<SubEmitterSnapshot> s_None;
    return kind >= 0 && kind < kSubEmitterKindCount ? m_SubFrame.snapshots[kind] : s_None;
}

int ParticleSystem::BuildSubEmitterSnapshots()
{
    // Once holdsFrameState is set, a system whose module was switched off still goes on to the
    // clearing below, so old target pointers do not stay behind.
    if (!m_Frame.holdsFrameState && !IsOn(kSubOn))
        return 0; // nothing to clear
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        m_SubFrame.snapshots[kind].clear();
    if (!IsOn(kSubOn))
        return 0;
    m_Frame.holdsFrameState = true;
    int total = 0;
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        ParticleSystem* targets[SubModule::kPerKind];
        const int n = m_SubModule->GetEmitters(kind, targets);
        // The position in this list becomes the index of a record, and ProcessSubEmissionRecords
        // uses it on a new GetEmitters result. Snapshots must therefore stay in the order
        // GetEmitters gives.
        std::vector<SubEmitterSnapshot>& list = m_SubFrame.snapshots[kind];
        list.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            ParticleSystem& target = *targets[i];
            SubEmitterSnapshot snapshot;
            snapshot.emission = target.m_EmissionModule;
            snapshot.startLifetime = target.m_InitialModule.startLifetime.GetScalar();
            snapshot.startDelay = target.m_Main.startDelay;
            // EmitSubParticles cuts an interval at this duration. For a target of 5 seconds, an
            // interval from 4.9 to 5.1 ends at 5; for a looping target the cut has no effect.
            snapshot.duration = target.m_Main.looping ? std::numeric_limits<float>::max() : target.m_Main.lengthInSec;
            snapshot.target = &target;
            list.push_back(snapshot);
            // From here on the target is fed by others: its own emission is off, it no longer
            // counts as predictable, and Play takes the branch for sub-emitter targets, which
            // leaves emissionStopped alone.
            target.m_State.emissionStopped = true;
            target.m_State.predictionInvalid = true;
            target.m_State.isSubEmitterTarget = true;
        }
        total += n;
    }
    return total;
}

// Walks the steps of the frame and adds up the particles present in each, as if none died. With 10
// particles, dt 0.05, step 0.02 and no emission, two steps give 20, and the final 5 + 10 make 35.
int ParticleSystem::EstimateSubEmissions(float dt, bool useFixedStep) const
{
    const float step = ComputeStepSize(useFixedStep, dt);
    int64_t n = static_cast<int64_t>(m_Particles.array_size());
    // Written as a negation so that NaN is caught along with zero and negative steps; with such a
    // step, remaining would not shrink and the loop below might not end.
    if (!(step > 0.0f) || step > dt)
        return static_cast<int>(std::min<int64_t>(5 + n, std::numeric_limits<int>::max()));
    int64_t sum = 0;
    float remaining = dt;
    float prev = m_State.time;
    const float length = m_Main.lengthInSec;
    // The counting runs on a local emission state, so the estimate leaves the system's own
    // accumulators untouched.
    ParticleEmissionState scratch;
    do
    {
        remaining -= step;
        float after = prev + (dt - remaining);
        float stepLength = step;
        if (m_Main.looping)
            after = std::fmod(after, length);
        else
        {
            after = std::min(after, length);
            stepLength = after - prev;
        }
        if (m_EmissionModule.GetEnabled())
        {
            int count = 0, continuousCount = 0;
            m_EmissionModule.ComputeEmitCount(scratch, m_State.emitterVelocity, prev, after, stepLength, length, count, continuousCount);
            n += count;
        }
        sum += n;
        prev = after;
    } while (remaining >= step && sum < std::numeric_limits<int>::max());
    // The sum is kept in 64 bits and limited before the cast, so large counts end at the int
    // maximum instead of wrapping.
    return static_cast<int>(std::min<int64_t>(sum + 5 + n, std::numeric_limits<int>::max()));
}

void ParticleSystem::EmitSubParticles(ParticleEmissionState& state, const SubEmitterSnapshot& snapshot, ParticleStorage& storage, int kind,
                                      int index, size_t j, float timeOffset, float interval, float duration)
{
    Vector3f position = storage.position[j];
    Vector3f velocity = storage.velocity[j] + storage.animatedVelocity[j];
    // Particles of a system that moves with its transform are stored in emitter space, while a
    // record carries world space, so that any target can convert it to its own.
    if (m_Main.moveWithTransform)
    {
        position = m_State.localToWorld.MultiplyPoint3(position);
        velocity = m_State.localToWorld.MultiplyVector3(velocity);
    }
    int count = 0, continuousCount = 0;
    const float end = std::min(timeOffset + interval, duration);
    snapshot.emission.ComputeEmitCount(state, velocity, timeOffset, end, interval, duration, count, continuousCount);
    if (count == 0)
        return;
    SubEmissionRecord record;
    // Both values are read after ComputeEmitCount has had the state, and EmitFromRecord passes
    // them on to StartNewParticles. Copying them earlier would lose whatever that call changed.
    record.emissionInterval = state.interval;
    record.emissionAccumulator = state.accumulator;
    record.position = position;
    record.velocity = velocity;
    record.kind = kind;
    record.index = index;
    record.count = count;
    record.continuousCount = continuousCount;
    record.interval = interval;
    record.timeOffset = timeOffset;
    record.age = 0.0f;
    // A job must not touch another system, so it queues the request. On the main thread the
    // emission happens at once, but into the target's staging storage: its live arrays are not
    // resized here, even if the target is the system whose particles are being walked.
    if (m_State.updatingAsJob)
        m_SubFrame.Queue(record);
    else
        EmitFromRecord(*snapshot.target, record, snapshot.target->m_Staging);
}

void ParticleSystem::TriggerSubEmitters(ParticleStorage& storage, int kind, size_t j)
{
    const std::vector<SubEmitterSnapshot>& list = m_SubFrame.snapshots[kind];
    for (size_t k = 0; k < list.size(); ++k)
    {
        // Each trigger gets a new emission state, so particles that die or collide in the same
        // step do not share accumulator remainders.
        ParticleEmissionState fresh;
        EmitSubParticles(fresh, list[k], storage, kind, static_cast<int>(k), j, 0.0f, 0.0001f, 1.0f);
    }
}

void ParticleSystem::ProcessSubEmissionRecords()
{
    if (m_SubFrame.records.empty())
        return;
    // The records leave the buffer first: emitting may trigger this system
    // again, and those requests must not land in the array being walked.
    dynamic_array<SubEmissionRecord> records(kMemParticles);
    records.swap(m_SubFrame.records);
    // Zero capacity makes Queue refuse records until a new capacity is set.
    m_SubFrame.recordCapacity = 0;
    ParticleSystem* targets[kSubEmitterKindCount][SubModule::kPerKind];
    int counts[kSubEmitterKindCount];
    // Targets are looked up again instead of through the snapshots' raw pointers. The list may
    // have become shorter since the job ran, which is why each record's index is checked against
    // the new count.
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        counts[kind] = m_SubModule->GetEmitters(kind, targets[kind]);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const SubEmissionRecord& record = records[i];
        if (record.kind < 0 || record.kind >= kSubEmitterKindCount || record.index < 0 || record.index >= counts[record.kind])
            continue;
        ParticleSystem* target = targets[record.kind][record.index];
        EmitFromRecord(*target, record, target->m_Particles);
    }
}

void ParticleSystem::EmitFromRecord(ParticleSystem& target, const SubEmissionRecord& record, ParticleStorage& storage)
{
    // This return comes before the counter is raised. Past it there must be no early exit, or the
    // depth would stay too high and later emissions would be refused.
    if (record.count < 1 || s_SubEmissionDepth >= kMaxSubEmissionDepth)
        return;
    ++s_SubEmissionDepth;
    const float speed = Magnitude(record.velocity);
    const Vector3f direction = speed > 0.00001f ? record.velocity / speed : Vector3f::zero;
    // The up vector is blended to suit the direction: moving along z gives a = 1 and up = y,
    // moving along x gives a = 0 and up = z. If no rotation can be made, as reported by the call
    // below, the identity is used.
    const float a = std::fabs(Dot(direction, Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - a) + Vector3f(0.0f, 1.0f, 0.0f) * a;
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(direction, up, rotation))
        rotation.SetIdentity();
    Matrix4x4f matrix(rotation);
    matrix.m_Data[12] = record.position.x;
    matrix.m_Data[13] = record.position.y;
    matrix.m_Data[14] = record.position.z;
    Vector3f parentVelocity = record.velocity;
    if (target.m_Main.moveWithTransform)
    {
        // A target that has not run a frame yet has no matrices of its own.
        target.SetEmitterMatricesFromTransform();
        // The emitter placed at the parent particle is moved into the target's own space, where
        // the target keeps its particles.
        matrix = target.m_State.worldToLocal * matrix;
        parentVelocity = target.m_State.worldToLocal.MultiplyVector3(parentVelocity);
    }
    float cycleTime = record.timeOffset;
    if (target.m_Main.looping)
        cycleTime = std::fmod(cycleTime, target.m_Main.lengthInSec);

    const int64_t n = static_cast<int64_t>(storage.array_size());
    // With 95 particles, a request for 10 and a maximum of 100, the storage grows to 100 and
    // particles 95 to 99 are started. If the maximum was lowered to 100 while 120 exist, the
    // storage is cut to 100, first is 100 and nothing starts.
    int64_t newCount = std::min<int64_t>(n + record.count, target.m_InitialModule.GetMaxParticleCount());
    if (newCount < 0)
        newCount = 0;
    storage.array_resize(static_cast<size_t>(newCount));
    const size_t first = static_cast<size_t>(std::min(newCount, n));
    ParticleEmissionState emission;
    emission.interval = record.emissionInterval;
    emission.accumulator = record.emissionAccumulator;
    target.StartNewParticles(storage, first, matrix, parentVelocity, record.interval, cycleTime, record.continuousCount, 0.0f, emission);
    // A storage that held nothing may belong to a target outside the live list, where the new
    // particles would not be updated.
    if (first == 0)
        target.WakeForEmission();

    const float f = SubEmissionFixedStep();
    // Catches up the time since the record was made, for the new particles only. An age of 0.05
    // with a step of 0.02 runs two steps and leaves 0.01 over. The guard keeps a zero step from
    // looping for ever.
    if (f > 0.0001f)
    {
        for (float age = record.age; age >= f; age -= f)
            target.UpdateStep(storage, first, f);
    }
    --s_SubEmissionDepth;
}

// Lifetimes add up along a chain: with base 2, a sub-emitter of at most 3 and one below it of at
// most 1, the values are 5 and 6 and the result is 6. Without sub-emitters the result is 0, not
// base.
float ParticleSystem::GetMaxSubEmitterLifetime(float base) const
{
    std::vector<const ParticleSystem*> chain(1, this);
    return MaxSubEmitterLifetimeAlong(base, chain);
}

// Systems already on the chain are skipped, so that sub-emitters that lead
// back into the chain end the walk instead of recursing for ever.
float ParticleSystem::MaxSubEmitterLifetimeAlong(float base, std::vector<const ParticleSystem*>& chain) const
{
    ParticleSystem* subs[SubModule::kSlotCount];
    const int n = m_SubModule->GetSubEmitters(subs);
    float result = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const ParticleSystem* sub = subs[i];
        if (std::find(chain.begin(), chain.end(), sub) != chain.end())
            continue;
        const float v = base + sub->m_InitialModule.startLifetime.FindRange().y;
        result = std::max(result, v);
        chain.push_back(sub);
        result = std::max(result, sub->MaxSubEmitterLifetimeAlong(v, chain));
        // The chain holds just the current path, so a system reached through two separate branches
        // is counted in both.
        chain.pop_back();
    }
    return result;
}

void ParticleSystem::SendCollisionMessages()
{
    const CollisionEventStore& store = m_Particles.collisionEvents;
    const size_t n = store.GetCompletedCount();
    if (n == 0)
        return;
    // Handlers run scripts: the events are walked from a copy.
    dynamic_array<ParticleCollisionEventRecord> events(kMemParticles);
    events.assign(store.GetCompleted(), store.GetCompleted() + n);
    // A handler may destroy this system, so after the first message it is reached through its ID
    // and not through this.
    const int selfID = GetInstanceID();
    bool delivered = false;
    int lastBody = 0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const int body = events[i].bodyInstanceID;
        // Repeats are dropped only within a run: bodies 7, 7, 9, 7 are handled three times. The
        // delivered flag lets the first event through even if its ID equals the initial lastBody.
        if (delivered && body == lastBody)
            continue;
        delivered = true;
        lastBody = body;
        ParticleSystem* self = ObjectCast<ParticleSystem>(Object::IDToPointer(selfID));
        Orvix::GameObject* own = self != nullptr ? self->GetGameObjectPtr() : nullptr;
        Orvix::GameObject* other = CollisionBodyGameObject(body);
        if (own == nullptr)
            return; // destroyed by a handler
        if (other == nullptr)
            continue;
        SendParticleCollision(*own, *other);
        // The first message may have destroyed either object, so both are looked up again. The old
        // self pointer is merely compared until the look-up has confirmed it.
        other = CollisionBodyGameObject(body);
        own = self == ObjectCast<ParticleSystem>(Object::IDToPointer(selfID)) ? self->GetGameObjectPtr() : nullptr;
        if (other == nullptr || own == nullptr)
            continue;
        SendParticleCollision(*other, *own);
    }
}

// Copies the first unbroken run of events for the given object, up to max. With events for A, B,
// B, A, asking for B gives two and asking for A gives one.
int ParticleSystem::GetCollisionEvents(int gameObjectInstanceID, ParticleCollisionEvent* out, int max) const
{
    const CollisionEventStore& store = m_Particles.collisionEvents;
    const ParticleCollisionEventRecord* events = store.GetCompleted();
    const size_t n = store.GetCompletedCount();
    if (out == nullptr || max <= 0)
        return 0;
    size_t i = 0;
    for (; i < n; ++i)
    {
        const Orvix::GameObject* go = CollisionBodyGameObject(events[i].bodyInstanceID);
        if (go != nullptr && go->GetInstanceID() == gameObjectInstanceID)
            break;
    }
    int copied = 0;
    for (; i < n && copied < max; ++i)
    {
        const Orvix::GameObject* go = CollisionBodyGameObject(events[i].bodyInstanceID);
        if (go == nullptr || go->GetInstanceID() != gameObjectInstanceID)
            break;
        ParticleCollisionEvent& e = out[copied++];
        e.intersection = events[i].intersection;
        e.normal = events[i].normal;
        e.velocity = events[i].velocity;
        e.colliderInstanceID = events[i].colliderInstanceID;
    }
    return copied;
}
