#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Particles/Modules/EmissionModule.h"

class ParticleSystem;

enum ParticleSubEmitterKind
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3
};

// A sub-emitter's emission settings as the emitting system's job sees them:
// copied on the main thread before the jobs start, so a job never reads
// another system.
struct SubEmitterSnapshot
{
    EmissionModule emission; // the target's rate curve, bursts and m_Type
    float startLifetime;     // the target's start-lifetime scalar
    float startDelay;
    float duration;          // lengthInSec, or the largest finite float when the target loops
    ParticleSystem* target;  // valid from PreUpdate to EndUpdate of the frame
};

// A queued emission into a sub-emitter, carried out on the main thread.
// 60 bytes.
struct SubEmissionRecord
{
    float emissionInterval;
    float emissionAccumulator;
    Vector3f position; // world space
    Vector3f velocity; // world space, animated velocity included
    int kind;          // ParticleSubEmitterKind
    int index;         // within its kind
    int count;
    int continuousCount;
    float interval;
    float timeOffset;  // the target's cycle time at which the interval starts
    float age;         // seconds since the record was made
};
static_assert(sizeof(SubEmissionRecord) == 60, "sub-emission record");

// The per-frame hand-off state of one emitting system.
struct ParticleSubEmitterFrame
{
    std::vector<SubEmitterSnapshot> snapshots[kSubEmitterKindCount];
    dynamic_array<SubEmissionRecord> records; // never grows past recordCapacity
    size_t recordCapacity;

    ParticleSubEmitterFrame();
    size_t GetSnapshotCount() const;
    // Queues a record unless the buffer is full (then it is dropped).
    bool Queue(const SubEmissionRecord& record);
    void Release();
};

// Records at most in one frame's buffer.
const size_t kMaxSubEmissionRecords = 1024;
