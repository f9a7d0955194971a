#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// One world collision of a particle as the collision module records it. 44 bytes.
struct ParticleCollisionEventRecord
{
    Vector3f intersection; // world space
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID; // sort key; its game object takes part in the messages
};
static_assert(sizeof(ParticleCollisionEventRecord) == 44, "collision event record");

// A collision event as scripts receive it. 40 bytes.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
};
static_assert(sizeof(ParticleCollisionEvent) == 40, "collision event");

// Two arrays: the one being written this frame (currentIndex) and the one
// completed last frame, which scripts read.
struct CollisionEventStore
{
    dynamic_array<ParticleCollisionEventRecord> events[2];
    int currentIndex;

    CollisionEventStore();
    void Add(const ParticleCollisionEventRecord& record) { events[currentIndex].push_back(record); }
    void SortCurrentByBody();
    void Flip();
    void Clear();
    size_t GetCompletedCount() const { return events[(currentIndex + 1) % 2].size(); }
    const ParticleCollisionEventRecord* GetCompleted() const { return events[(currentIndex + 1) % 2].data(); }
};

// The particles of a system as parallel arrays: particle i is element i of
// every used array, and every used array has the particle count as its
// size. The optional arrays are switched on by the modules that need them
// and never off again.
//
// The used arrays share one block, the step's arrays first: a frame over
// many systems then touches a system's particles in one or two pages, not
// in as many as the heap scattered separate arrays over. An optional array
// switched on later keeps storage of its own until the block next grows.
class ParticleStorage
{
public:
    ParticleStorage();
    ~ParticleStorage();
    ParticleStorage(const ParticleStorage&) = delete;
    ParticleStorage& operator=(const ParticleStorage&) = delete;

    size_t array_size() const { return position.size(); }
    // Every used array to n elements; new elements of the optional arrays
    // (rotational speed, emit accumulators) are zero, and so are those of
    // the animated velocities while animatedVelocityZero holds.
    void array_resize(size_t n);
    void array_reserve(size_t n);
    // Copies particle j over particle i.
    void element_assign(size_t i, size_t j);
    void element_swap(size_t i, size_t j);
    // Writes the particles of `other` from index n on; the arrays must
    // already hold n + other.array_size() elements.
    void array_merge_preallocated(const ParticleStorage& other, size_t n, bool withAxisOfRotation, bool withEmitAccumulators);

    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    void SetUsesEmitAccumulator(int count);
    void SetUsesCollisionEvents(bool uses);

    // The axis every particle gets when axes of rotation are switched on.
    static const Vector3f kDefaultAxisOfRotation;

    // The flags and the arrays every step reads first: the walks over many
    // systems fetch two lines of each storage's own fields, not five.
    //
    // Every element of animatedVelocity is zero (all bits). The step's
    // zeroing sets it and is left out while it holds, and the integration
    // then reads no animated velocities: most systems have no module that
    // writes them. Whatever writes other values into the array clears it.
    bool animatedVelocityZero;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool usesCollisionEvents;
    int numEmitAccumulators; // 0..2
    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<float> lifetime;            // seconds left
    dynamic_array<Vector3f> animatedVelocity; // written by the modules each step
    dynamic_array<float> rotation;            // radians
    dynamic_array<float> rotationalSpeed;     // only while usesRotationalSpeed
    dynamic_array<Vector3f> axisOfRotation;   // only while usesAxisOfRotation
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;       // fixed for the particle's life
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[2];  // the first numEmitAccumulators
    CollisionEventStore collisionEvents;

private:
    // Moves every used array into a new block with room for `capacity`
    // particles and frees the old one.
    void GrowBlock(size_t capacity);
    template<class F> void ForEachArray(F&& f);

    void* m_Block;          // the arrays that borrow storage borrow it here
    size_t m_BlockCapacity; // particles
};
