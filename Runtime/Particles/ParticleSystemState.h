#pragma once
#include <cstdint>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// The serialized main settings of a particle system (the modules read them).
struct ParticleSystemMainState
{
    float lengthInSec;      // one cycle, [0.1, 100000] after a transfer
    float startDelay;       // >= 0 after a transfer
    float speed;            // playback speed, >= 0 after a transfer
    uint32_t randomSeed;    // 0: a fresh seed from the process-wide counter
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool moveWithTransform; // particles live in the emitter's space (simulation space Local)

    ParticleSystemMainState();
    // The clamps every transfer ends with.
    void Clamp();
};

// One wind zone as a system update sees it (world space).
struct ParticleWindZone
{
    Vector3f position;
    Vector3f direction;
    int mode; // 0 directional, 1 spherical
    float radius;
    float strength;
};

// A collision plane of the frame, in the simulation space: n·p + distance
// is the signed distance of p, n of unit length.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float distance;
};

// The emission module's running state between steps.
struct ParticleEmissionState
{
    float interval;    // spacing of a step's continuous particles, fraction of the step
    float accumulator; // fractional particle carried to the next step, [0, 1)
    ParticleEmissionState() : interval(0.0f), accumulator(0.0f) {}
};

// One step's emission kept for the closed-form rebuild of a predictable
// system instead of its particles. 28 bytes.
struct EmissionRecord
{
    float systemTime;    // the cycle time after the step that emitted
    float age;           // seconds since then
    float offset;        // the emission accumulator after the count
    float spacing;       // step length x emission interval
    int count;
    int continuousCount; // the first this many are spread over the step
    int reserved;        // 0
};

// Playback and per-frame state; never serialized. What every frame reads
// comes first, the emitter matrices next, then what only culling, collision
// and external forces use: a steady system's frame reads four lines here.
struct ParticleSystemRuntimeState
{
    float accumulatedTime; // scaled frame time not yet consumed by steps
    float delayRemaining;
    float time;               // position in the cycle, [0, lengthInSec]
    float maxScriptedSize;
    bool playing;
    bool stopped;          // stopped (as opposed to paused) while not playing
    bool emissionStopped;  // emits nothing of its own
    bool updatingAsJob;
    bool predictableSettings;
    bool predictionInvalid;
    int jobRaycastBudget;
    ParticleEmissionState emission;
    Vector3f emitterVelocity; // world units per second; zero in local space
    Vector3f emitterScale;    // lossy world scale
    MinMaxAABB bounds;        // simulation space
    dynamic_array<EmissionRecord> emissionRecords; // analytic updates only
    Matrix4x4f localToWorld; // emitter without scale
    Matrix4x4f worldToLocal; // affine inverse of localToWorld
    int nextRayIndex;
    bool isSubEmitterTarget;
    bool culled;
    int loopCount;
    double cullTime;
    dynamic_array<ParticleWindZone> windZones; // from pre-update to the end of the frame
    dynamic_array<ParticleCollisionPlane> collisionPlanes; // from pre-update to the end of the update

    ParticleSystemRuntimeState();
};
