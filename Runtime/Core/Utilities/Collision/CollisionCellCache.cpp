/*
 * Caches a plane and two integers per grid cell and dominant normal direction in an open-addressed
 * hash table. Store and Lookup both turn position, normal and cell size into a 64-bit key through
 * ComputeKey and find its bucket with FindBucket, so an entry is found again only with a cell size
 * that yields the same key. The two parallel arrays are allocated by the first Store and replaced
 * together by Resize.
 */
#include "Runtime/Core/Utilities/Collision/CollisionCellCache.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include <cmath>
#include <cstring>

static const uint64_t kCellHashSeed = (static_cast<uint64_t>(0xDEADBEEFu) << 32) | 409413374u;

// floor() into int32 with the out-of-range and NaN cases defined: far cells
// clamp to the outermost one.
static int32_t CellCoordinate(float value)
{
    float f = std::floor(value);
    // Only NaN differs from itself; it must be caught here because both range tests below are
    // false for it.
    if (!(f == f))
        return 0;
    // 2^31 is the first float above the int32 range, hence >= here, while -2^31 itself still
    // converts and is let through below.
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

int CollisionCellCache::GetDirectionCode(const float normal[3])
{
    const float ax = std::fabs(normal[0]);
    const float ay = std::fabs(normal[1]);
    const float az = std::fabs(normal[2]);
    // Ties go to x, then y; a zero normal therefore yields code 1.
    if (ax >= ay && ax >= az)
        return normal[0] > 0.0f ? 0 : 1;
    if (ay >= az)
        return normal[1] > 0.0f ? 2 : 3;
    return normal[2] > 0.0f ? 4 : 5;
}

uint64_t CollisionCellCache::ComputeKey(const float position[3], const float normal[3], float cellSize)
{
    int32_t cell[3];
    cell[0] = CellCoordinate(position[0] / cellSize);
    // Cells are four times as tall in y: with cellSize 2, position (5, 9, -1) falls in cell (2, 1,
    // -1).
    cell[1] = CellCoordinate(position[1] / (4.0f * cellSize));
    cell[2] = CellCoordinate(position[2] / cellSize);
    uint64_t hash = MurmurHash64A(cell, sizeof(cell), kCellHashSeed);
    // Codes 0 to 5 change only the low three bits, so a cell's directions share a home bucket and
    // are told apart by probing.
    return hash ^ static_cast<uint64_t>(GetDirectionCode(normal));
}

CollisionCellCache::CollisionCellCache()
    : m_Entries(nullptr), m_Occupied(nullptr), m_BucketCount(kMinBucketCount), m_EntryCount(0)
{
}

CollisionCellCache::~CollisionCellCache()
{
    FreeWithLabel(m_Entries, kMemSTL);
    FreeWithLabel(m_Occupied, kMemSTL);
}

void CollisionCellCache::Clear()
{
    FreeWithLabel(m_Entries, kMemSTL);
    FreeWithLabel(m_Occupied, kMemSTL);
    m_Entries = nullptr;
    m_Occupied = nullptr;
    m_BucketCount = kMinBucketCount;
    m_EntryCount = 0;
}

// Needs allocated arrays and at least one free bucket, or a missing key would loop forever. From
// home bucket 30 of 32 the probe visits 30, 31, 1, 4.
size_t CollisionCellCache::FindBucket(uint64_t key, bool* found) const
{
    // Home bucket from the high word, then steps of 1, 2, 3 ...: with a
    // power-of-two count this visits every bucket.
    const size_t mask = m_BucketCount - 1;
    size_t index = static_cast<size_t>(key >> 32) & mask;
    for (size_t step = 1;; ++step)
    {
        if (!m_Occupied[index])
        {
            *found = false;
            return index;
        }
        if (m_Entries[index].key == key)
        {
            *found = true;
            return index;
        }
        index = (index + step) & mask;
    }
}

bool CollisionCellCache::Resize(size_t bucketCount)
{
    Entry* entries = static_cast<Entry*>(MallocInternal(bucketCount * sizeof(Entry), 16, kMemSTL,
                                                        kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    uint8_t* occupied = static_cast<uint8_t*>(MallocInternal(bucketCount, 16, kMemSTL,
                                                             kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    // Nothing in the table has changed yet, so a failed growth leaves the old entries usable.
    if (entries == nullptr || occupied == nullptr)
    {
        FreeWithLabel(entries, kMemSTL);
        FreeWithLabel(occupied, kMemSTL);
        return false;
    }
    memset(occupied, 0, bucketCount);

    Entry* oldEntries = m_Entries;
    uint8_t* oldOccupied = m_Occupied;
    const size_t oldCount = oldEntries != nullptr ? m_BucketCount : 0;
    m_Entries = entries;
    m_Occupied = occupied;
    m_BucketCount = bucketCount;
    for (size_t i = 0; i < oldCount; ++i)
    {
        if (!oldOccupied[i])
            continue;
        bool found;
        // Keys in the old table are distinct, so this always lands on an empty bucket.
        size_t index = FindBucket(oldEntries[i].key, &found);
        m_Entries[index] = oldEntries[i];
        m_Occupied[index] = 1;
    }
    FreeWithLabel(oldEntries, kMemSTL);
    FreeWithLabel(oldOccupied, kMemSTL);
    return true;
}

bool CollisionCellCache::Store(const float position[3], const float normal[3], const float plane[4], int data0,
                               int data1, float cellSize)
{
    const uint64_t key = ComputeKey(position, normal, cellSize);
    if (m_Entries == nullptr && !Resize(m_BucketCount))
        return false;

    bool found;
    size_t index = FindBucket(key, &found);
    if (!found)
    {
        // Keep the live entries, this one included, under half the buckets.
        size_t wanted = m_BucketCount;
        // With 32 buckets the 15th entry still fits (15 < 16); the 16th doubles the table to 64.
        while ((m_EntryCount + 1) >= wanted / 2)
            wanted *= 2;
        if (wanted != m_BucketCount)
        {
            if (!Resize(wanted))
                return false;
            // The earlier index belonged to the old bucket layout.
            index = FindBucket(key, &found);
        }
        m_Occupied[index] = 1;
        m_Entries[index].key = key;
        ++m_EntryCount;
    }
    Entry& e = m_Entries[index];
    memcpy(e.plane, plane, sizeof(e.plane));
    e.data0 = data0;
    e.data1 = data1;
    return true;
}

bool CollisionCellCache::Lookup(const float position[3], const float normal[3], float plane[4], int* data0,
                                int* data1, float cellSize) const
{
    // The bucket count is 32 even before any storage exists, so it cannot serve as this test.
    if (m_Entries == nullptr)
        return false;
    bool found;
    size_t index = FindBucket(ComputeKey(position, normal, cellSize), &found);
    if (!found)
        return false;
    const Entry& e = m_Entries[index];
    memcpy(plane, e.plane, sizeof(e.plane));
    if (data0 != nullptr)
        *data0 = e.data0;
    if (data1 != nullptr)
        *data1 = e.data1;
    return true;
}
