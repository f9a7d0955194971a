#pragma once
#include <cstddef>
#include <cstdint>

// A cache of collision planes keyed by a grid cell and the dominant
// direction of the surface normal. Open addressing with triangular probing
// over a power-of-two bucket count (at least 32), kept under half full.
// Storage is under label STL. One thread at a time.
//
// Occupancy is kept in a byte per bucket rather than in reserved key values:
// every 64-bit key can come out of the hash, including the keys of cell
// (0, 0, 0) and of the outermost cell, so no key value is free to mark empty
// or deleted buckets.
class CollisionCellCache
{
public:
    enum { kMinBucketCount = 32 };

    CollisionCellCache();
    ~CollisionCellCache();
    CollisionCellCache(const CollisionCellCache&) = delete;
    CollisionCellCache& operator=(const CollisionCellCache&) = delete;

    // Inserts the entry, or replaces the plane and integers of the entry
    // already under the same key. Returns false only when memory ran out.
    [[nodiscard]] bool Store(const float position[3], const float normal[3], const float plane[4], int data0, int data1,
               float cellSize);
    // Whether the key is present; fills the outputs when it is.
    bool Lookup(const float position[3], const float normal[3], float plane[4], int* data0, int* data1,
                float cellSize) const;

    // Drops every entry and returns to the smallest table.
    void Clear();

    size_t GetEntryCount() const { return m_EntryCount; }
    size_t GetBucketCount() const { return m_BucketCount; }

    // The key of a position's cell: MurmurHash64A of (floor(x/s), floor(y/4s),
    // floor(z/s)) with its low word XORed with the normal's direction code.
    static uint64_t ComputeKey(const float position[3], const float normal[3], float cellSize);
    // 0/1 for +x/-x dominant, 2/3 for +y/-y, 4/5 for +z/-z.
    static int GetDirectionCode(const float normal[3]);

private:
    struct Entry
    {
        uint64_t key;
        float plane[4];
        int32_t data0;
        int32_t data1;
    };
    static_assert(sizeof(Entry) == 32, "32 bytes per entry");

    // Index of the key's bucket, or of the empty bucket where it would go.
    size_t FindBucket(uint64_t key, bool* found) const;
    [[nodiscard]] bool Resize(size_t bucketCount);

    Entry* m_Entries;      // m_BucketCount entries, null until the first store
    uint8_t* m_Occupied;   // 1 where m_Entries holds a live entry
    size_t m_BucketCount;  // power of two, at least kMinBucketCount
    size_t m_EntryCount;
};
