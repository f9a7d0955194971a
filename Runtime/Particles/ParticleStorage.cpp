/*
 * Keeps a system's particles as parallel arrays that mostly borrow regions of one 16-byte-aligned
 * block, and beside them a two-buffer store of collision events. Resizing and reserving go through
 * one growth step that lays out a new block, copies the used arrays into it and only then frees
 * the old one. Pointers into the arrays therefore do not survive a growth. The usage flags decide
 * which optional arrays take part in resizing, copying, swapping and merging, so a new array has
 * to be added to each of those paths.
 */
#include "Runtime/Particles/ParticleStorage.h"

#include <algorithm>
#include <cstring>

const Vector3f ParticleStorage::kDefaultAxisOfRotation(0.0f, 0.0f, 1.0f);

CollisionEventStore::CollisionEventStore() : events{dynamic_array<ParticleCollisionEventRecord>(kMemParticles), dynamic_array<ParticleCollisionEventRecord>(kMemParticles)}, currentIndex(0) {}

// Brings records with the same body next to each other. The order within one body is unspecified,
// since std::sort is not stable. It works on the buffer being written, so it has to run before
// Flip for readers to see sorted events.
void CollisionEventStore::SortCurrentByBody()
{
    dynamic_array<ParticleCollisionEventRecord>& current = events[currentIndex];
    std::sort(current.begin(), current.end(),
              [](const ParticleCollisionEventRecord& a, const ParticleCollisionEventRecord& b) { return a.bodyInstanceID < b.bodyInstanceID; });
}

// Makes the buffer just written the completed one and empties the other for writing. With
// currentIndex 0, the index becomes 1 and events[1] is cleared, while events[0] is what
// GetCompleted now returns. Pointers obtained from GetCompleted before the call are invalid
// afterwards.
void CollisionEventStore::Flip()
{
    currentIndex = (currentIndex + 1) % 2;
    events[currentIndex].clear_dealloc();
}

void CollisionEventStore::Clear()
{
    events[0].clear_dealloc();
    events[1].clear_dealloc();
}

// The block starts out null with capacity 0, so the first resize or reserve above zero allocates
// it. animatedVelocityZero starts false, which makes no promise about the array until something
// has zeroed it.
ParticleStorage::ParticleStorage()
    : animatedVelocityZero(false), usesAxisOfRotation(false), usesRotationalSpeed(false), usesCollisionEvents(false),
      numEmitAccumulators(0), position(kMemParticles), velocity(kMemParticles), lifetime(kMemParticles),
      animatedVelocity(kMemParticles), rotation(kMemParticles), rotationalSpeed(kMemParticles), axisOfRotation(kMemParticles),
      size(kMemParticles), color(kMemParticles), randomSeed(kMemParticles), startLifetime(kMemParticles),
      emitAccumulator{dynamic_array<float>(kMemParticles), dynamic_array<float>(kMemParticles)}, m_Block(nullptr),
      m_BlockCapacity(0)
{
}

ParticleStorage::~ParticleStorage()
{
    // The arrays only forget borrowed storage.
    if (m_Block != nullptr)
        FreeWithLabel(m_Block, kMemParticles);
}

// Calls f(array, used) for every array, in the block's order: what every
// step reads, what it reads when switched on, then what emission and drawing read.
template<class F>
void ParticleStorage::ForEachArray(F&& f)
{
    f(position, true);
    f(velocity, true);
    f(lifetime, true);
    f(animatedVelocity, true);
    f(rotation, true);
    f(rotationalSpeed, usesRotationalSpeed);
    f(axisOfRotation, usesAxisOfRotation);
    f(size, true);
    f(color, true);
    f(randomSeed, true);
    f(startLifetime, true);
    // Both accumulators are visited even when switched off, so the callback also gets to see the
    // unused ones.
    for (int k = 0; k < 2; ++k)
        f(emitAccumulator[k], k < numEmitAccumulators);
}

namespace
{
const size_t kBlockAlignment = 16;

// Bytes for one array's region, rounded up so that the next region starts aligned. Five 12-byte
// vectors take 60 bytes, and (60 + 15) & ~15 gives 64.
size_t RegionBytes(size_t capacity, size_t elementSize)
{
    return (capacity * elementSize + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}
}

void ParticleStorage::GrowBlock(size_t capacity)
{
    // No used array may be larger than its new region, so the capacity is first raised to the
    // largest current size.
    ForEachArray([&](const auto& array, bool used) {
        if (used)
            capacity = std::max(capacity, array.size());
    });
    size_t bytes = 0;
    ForEachArray([&](const auto& array, bool used) {
        if (used)
            bytes += RegionBytes(capacity, sizeof(array[0]));
    });
    if (capacity > (~size_t(0) >> 8)) // the sum above would have wrapped
        DynamicArrayOutOfMemory(static_cast<size_t>(-1));
    char* block = static_cast<char*>(MallocInternal(bytes, kBlockAlignment, kMemParticles, 0, "", __LINE__));
    if (block == nullptr)
        DynamicArrayOutOfMemory(bytes);
    // This walk has to match the summing walk above in order, flags and rounding, or the regions
    // would run past the allocated bytes.
    char* at = block;
    ForEachArray([&](auto& array, bool used) {
        typedef typename std::remove_reference<decltype(array[0])>::type T;
        if (!used)
        {
            // Nothing borrows from a freed block.
            if (!array.owns_data())
                array.clear_dealloc();
            return;
        }
        T* region = reinterpret_cast<T*>(at);
        at += RegionBytes(capacity, sizeof(T));
        const size_t n = array.size();
        // An empty array may have no storage, and memcpy must not be given a null pointer even for
        // zero bytes.
        if (n != 0)
            memcpy(static_cast<void*>(region), array.data(), n * sizeof(T));
        array.assign_external(region, n, capacity); // frees owned storage
    });
    // The old block can go only now, because the arrays were still borrowing from it while they
    // were copied.
    if (m_Block != nullptr)
        FreeWithLabel(m_Block, kMemParticles);
    m_Block = block;
    m_BlockCapacity = capacity;
}

// Growing before any array is resized keeps a borrowed array from outgrowing its region. With
// capacity 100, n = 101 gives a block for 150, while n = 400 gives exactly 400. Shrinking leaves
// the block as it is. New elements of the arrays resized uninitialized hold garbage until the
// caller writes them.
void ParticleStorage::array_resize(size_t n)
{
    // Growing by half again keeps a system that emits a few particles a
    // step from moving its arrays every step.
    if (n > m_BlockCapacity)
        GrowBlock(std::max(n, m_BlockCapacity + m_BlockCapacity / 2));
    position.resize_uninitialized(n);
    velocity.resize_uninitialized(n);
    if (animatedVelocityZero)
        animatedVelocity.resize_initialized(n, Vector3f::zero);
    else
        animatedVelocity.resize_uninitialized(n);
    if (usesAxisOfRotation)
        axisOfRotation.resize_initialized(n, kDefaultAxisOfRotation);
    rotation.resize_uninitialized(n);
    if (usesRotationalSpeed)
        rotationalSpeed.resize_initialized(n, 0.0f);
    size.resize_uninitialized(n);
    color.resize_uninitialized(n);
    randomSeed.resize_uninitialized(n);
    lifetime.resize_uninitialized(n);
    startLifetime.resize_uninitialized(n);
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k].resize_initialized(n, 0.0f);
}

// Reserves exactly n, without the extra half of array_resize. The calls after the growth matter
// when the block is already large enough but an optional array still has storage of its own, which
// may be smaller.
void ParticleStorage::array_reserve(size_t n)
{
    if (n > m_BlockCapacity)
        GrowBlock(n);
    position.reserve(n);
    velocity.reserve(n);
    animatedVelocity.reserve(n);
    if (usesAxisOfRotation)
        axisOfRotation.reserve(n);
    rotation.reserve(n);
    if (usesRotationalSpeed)
        rotationalSpeed.reserve(n);
    size.reserve(n);
    color.reserve(n);
    randomSeed.reserve(n);
    lifetime.reserve(n);
    startLifetime.reserve(n);
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k].reserve(n);
}

// animatedVelocityZero needs no update here, because copying within an all-zero array leaves it
// all zero.
void ParticleStorage::element_assign(size_t i, size_t j)
{
    position[i] = position[j];
    velocity[i] = velocity[j];
    animatedVelocity[i] = animatedVelocity[j];
    if (usesAxisOfRotation)
        axisOfRotation[i] = axisOfRotation[j];
    rotation[i] = rotation[j];
    if (usesRotationalSpeed)
        rotationalSpeed[i] = rotationalSpeed[j];
    size[i] = size[j];
    color[i] = color[j];
    randomSeed[i] = randomSeed[j];
    lifetime[i] = lifetime[j];
    startLifetime[i] = startLifetime[j];
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = emitAccumulator[k][j];
}

void ParticleStorage::element_swap(size_t i, size_t j)
{
    std::swap(position[i], position[j]);
    std::swap(velocity[i], velocity[j]);
    std::swap(animatedVelocity[i], animatedVelocity[j]);
    if (usesAxisOfRotation)
        std::swap(axisOfRotation[i], axisOfRotation[j]);
    std::swap(rotation[i], rotation[j]);
    if (usesRotationalSpeed)
        std::swap(rotationalSpeed[i], rotationalSpeed[j]);
    std::swap(size[i], size[j]);
    std::swap(color[i], color[j]);
    std::swap(randomSeed[i], randomSeed[j]);
    std::swap(lifetime[i], lifetime[j]);
    std::swap(startLifetime[i], startLifetime[j]);
    for (int k = 0; k < numEmitAccumulators; ++k)
        std::swap(emitAccumulator[k][i], emitAccumulator[k][j]);
}

// The destination's flags decide which optional arrays are written, and values the source lacks
// are filled with defaults. Where a with... argument is false, the destination elements keep what
// they held, which after array_resize is the default axis or zero for new elements. Collision
// events are not merged.
void ParticleStorage::array_merge_preallocated(const ParticleStorage& other, size_t n, bool withAxisOfRotation,
                                               bool withEmitAccumulators)
{
    const size_t count = other.array_size();
    // A source whose animated velocities may be non-zero ends the all-zero guarantee here. An
    // empty source copies nothing, so its flag is ignored.
    if (count > 0 && !other.animatedVelocityZero)
        animatedVelocityZero = false;
    for (size_t s = 0; s < count; ++s)
    {
        const size_t d = n + s;
        position[d] = other.position[s];
        velocity[d] = other.velocity[s];
        animatedVelocity[d] = other.animatedVelocity[s];
        if (withAxisOfRotation && usesAxisOfRotation)
            axisOfRotation[d] = other.usesAxisOfRotation ? other.axisOfRotation[s] : kDefaultAxisOfRotation;
        rotation[d] = other.rotation[s];
        if (usesRotationalSpeed)
            rotationalSpeed[d] = other.usesRotationalSpeed ? other.rotationalSpeed[s] : 0.0f;
        size[d] = other.size[s];
        color[d] = other.color[s];
        randomSeed[d] = other.randomSeed[s];
        lifetime[d] = other.lifetime[s];
        startLifetime[d] = other.startLifetime[s];
        if (withEmitAccumulators)
        {
            for (int k = 0; k < numEmitAccumulators; ++k)
                emitAccumulator[k][d] = k < other.numEmitAccumulators ? other.emitAccumulator[k][s] : 0.0f;
        }
    }
}

// The array gets storage of its own here and moves into the block at the next growth. The early
// return keeps a repeated call from resetting axes already in use.
void ParticleStorage::SetUsesAxisOfRotation()
{
    if (usesAxisOfRotation)
        return;
    usesAxisOfRotation = true;
    axisOfRotation.resize_initialized(array_size(), kDefaultAxisOfRotation);
    for (size_t i = 0; i < axisOfRotation.size(); ++i)
        axisOfRotation[i] = kDefaultAxisOfRotation;
}

void ParticleStorage::SetUsesRotationalSpeed()
{
    if (usesRotationalSpeed)
        return;
    usesRotationalSpeed = true;
    rotationalSpeed.resize_initialized(array_size(), 0.0f);
    for (size_t i = 0; i < rotationalSpeed.size(); ++i)
        rotationalSpeed[i] = 0.0f;
}

// The count only ever rises: asking for 1 when 2 are in use changes nothing, and asking for 5 is
// clamped to 2. Going from 1 to 2 zeroes only the second accumulator, so the first keeps its
// running values.
void ParticleStorage::SetUsesEmitAccumulator(int count)
{
    count = std::min(std::max(count, 0), 2);
    for (int k = numEmitAccumulators; k < count; ++k)
    {
        emitAccumulator[k].resize_initialized(array_size(), 0.0f);
        for (size_t i = 0; i < emitAccumulator[k].size(); ++i)
            emitAccumulator[k][i] = 0.0f;
    }
    numEmitAccumulators = std::max(numEmitAccumulators, count);
}

// Unlike the optional arrays, this can be switched off again. Doing so drops the events of both
// buffers, so completed ones can no longer be read either.
void ParticleStorage::SetUsesCollisionEvents(bool uses)
{
    if (!uses && usesCollisionEvents)
        collisionEvents.Clear();
    usesCollisionEvents = uses;
}
