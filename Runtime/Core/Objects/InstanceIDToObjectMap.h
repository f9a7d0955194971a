#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/FlatHashMap.h"

class Object;

// Open-addressing map from instance ID to object: one flat bucket array, an
// integer hash and triangular probing, so resolving a reference never
// allocates. Erased keys leave deleted markers that are dropped only when the
// table is rebuilt (on growth, or by the shrink check of the next insertion).
//
// The map itself does no locking; the process-wide instance goes through
// Object's accessors, which guard it.
class InstanceIDToObjectMap
{
public:
    struct Bucket
    {
        int32_t key;
        Object* value;
    };

    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
        kMinBucketCount = 32,
        kDefaultBucketCount = 0x20000
    };

    // Starts with the smallest power of two (at least 32) that holds the
    // requested number of buckets.
    explicit InstanceIDToObjectMap(size_t requestedBuckets = kDefaultBucketCount);
    ~InstanceIDToObjectMap();

    // The bucket holding the key, or null when absent. Never allocates.
    const Bucket* Find(int32_t key) const;
    // The object registered under the key, or null. Inline: every object
    // reference resolves through it.
    Object* Lookup(int32_t key) const;
    // False (and no change) when the key is already present. The two marker
    // keys (-1, -2) are never stored.
    [[nodiscard]] bool Insert(int32_t key, Object* value);
    // 1 when the key was present.
    size_t Erase(int32_t key);
    // Room for `count` more insertions without a rebuild; at most one rebuild
    // here, and a shrink check left by erasures is dropped so that it cannot
    // shrink the table just before it is filled again.
    void Reserve(size_t count);

    // Live entries only, in bucket order.
    class const_iterator
    {
    public:
        const Bucket& operator*() const { return *m_Bucket; }
        const Bucket* operator->() const { return m_Bucket; }
        const_iterator& operator++() { ++m_Bucket; Skip(); return *this; }
        bool operator==(const const_iterator& o) const { return m_Bucket == o.m_Bucket; }
        bool operator!=(const const_iterator& o) const { return m_Bucket != o.m_Bucket; }
    private:
        friend class InstanceIDToObjectMap;
        const_iterator(const InstanceIDToObjectMap* map, const Bucket* b) : m_Map(map), m_Bucket(b) { Skip(); }
        void Skip();
        const InstanceIDToObjectMap* m_Map;
        const Bucket* m_Bucket;
    };
    const_iterator begin() const { return const_iterator(this, m_Buckets); }
    const_iterator end() const { return const_iterator(this, m_Buckets + m_BucketCount); }

    size_t size() const { return m_ElementCount - m_DeletedCount; }
    size_t GetBucketCount() const { return m_BucketCount; }
    size_t GetDeletedCount() const { return m_DeletedCount; }

    // Robert Jenkins' 32-bit integer mix.
    static uint32_t Hash(uint32_t a) { return FlatHashMixInt(a); }

private:
    InstanceIDToObjectMap(const InstanceIDToObjectMap&) = delete;
    InstanceIDToObjectMap& operator=(const InstanceIDToObjectMap&) = delete;

    bool IsDeletedBucket(const Bucket& b) const { return m_UseDeleted && m_DeletedCount > 0 && b.key == m_DeletedKey; }
    bool IsLiveBucket(const Bucket& b) const { return b.key != m_EmptyKey && !IsDeletedBucket(b); }
    // Probes for the key: the bucket holding it (found = true), else the
    // insertion position (first deleted bucket met, or the empty one).
    size_t FindPosition(int32_t key, bool& found) const;
    void ResizeDelta(size_t delta);
    void GrowFor(size_t delta);
    void MaybeShrink();
    void Rebuild(size_t newBucketCount);
    static size_t MinSize(size_t elements, size_t minBuckets);
    void SetThresholds();

    // Field order follows the map's record; sizes here are 64-bit.
    uint32_t m_DeletedCount;   // buckets holding the deleted key
    bool m_UseDeleted;         // the deleted key is set
    bool m_UseEmpty;           // the empty key is set
    int32_t m_DeletedKey;      // -2, value null
    int32_t m_EmptyKey;        // -1, value null
    Bucket* m_Buckets;         // label STL, alignment 16
    size_t m_BucketCount;      // power of two, at least 32
    size_t m_ElementCount;     // live entries plus deleted markers
    size_t m_ShrinkThreshold;  // 20 % of the bucket count
    size_t m_EnlargeThreshold; // 50 % of the bucket count
    bool m_ConsiderShrink;     // set by Erase, cleared by the next shrink check
};

inline Object* InstanceIDToObjectMap::Lookup(int32_t key) const
{
    // No live entry: answer without hashing (a table without buckets has none).
    if (m_ElementCount == m_DeletedCount)
        return nullptr;
    // The probe of FindPosition without the insertion bookkeeping. Deleted
    // and empty buckets hold null, so meeting the marker keys themselves
    // answers null as FindPosition would.
    const size_t mask = m_BucketCount - 1;
    size_t pos = Hash(static_cast<uint32_t>(key)) & mask;
    for (size_t probe = 1;; ++probe)
    {
        const Bucket& b = m_Buckets[pos];
        if (b.key == key)
            return b.value;
        if (b.key == m_EmptyKey)
            return nullptr;
        pos = (pos + probe) & mask;
    }
}
