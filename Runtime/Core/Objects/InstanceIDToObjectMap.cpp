/*
 * Implements the hash table behind instance ID lookup, with FindPosition as the probe shared by
 * Find, Insert and Erase. Insert first lets ResizeDelta shrink or grow the table and only then
 * probes, because a rebuild moves the buckets. Erase leaves a marker that still counts as used, so
 * m_ElementCount minus m_DeletedCount is the live number. Rebuild resets both counts.
 */
#include "Runtime/Core/Objects/InstanceIDToObjectMap.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
const size_t kNoPosition = ~size_t(0);

// Both thresholds as fractions of the bucket count: shrink below 20 % live
// entries, grow beyond 50 % used buckets.
inline size_t ShrinkThresholdFor(size_t buckets) { return buckets / 5; }
inline size_t EnlargeThresholdFor(size_t buckets) { return buckets / 2; }

InstanceIDToObjectMap::Bucket* AllocateBuckets(size_t count, int32_t emptyKey)
{
    InstanceIDToObjectMap::Bucket* buckets = static_cast<InstanceIDToObjectMap::Bucket*>(
        MallocInternal(count * sizeof(InstanceIDToObjectMap::Bucket), 16, kMemSTL, 0, "", __LINE__));
    if (buckets == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        buckets[i].key = emptyKey;
        buckets[i].value = nullptr;
    }
    return buckets;
}
}

InstanceIDToObjectMap::InstanceIDToObjectMap(size_t requestedBuckets)
    : m_DeletedCount(0)
    , m_UseDeleted(true)
    , m_UseEmpty(true)
    , m_DeletedKey(kDeletedKey)
    , m_EmptyKey(kEmptyKey)
    , m_Buckets(nullptr)
    , m_BucketCount(0)
    , m_ElementCount(0)
    , m_ShrinkThreshold(0)
    , m_EnlargeThreshold(0)
    , m_ConsiderShrink(false)
{
    m_BucketCount = MinSize(0, requestedBuckets);
    m_Buckets = AllocateBuckets(m_BucketCount, m_EmptyKey);
    // With a count of 0, probes answer kNoPosition, and the next insertion tries to allocate again
    // through GrowFor.
    if (m_Buckets == nullptr)
        m_BucketCount = 0;
    SetThresholds();
}

InstanceIDToObjectMap::~InstanceIDToObjectMap()
{
    // Only the bucket array is released; the objects it points to are not owned here.
    FreeWithLabel(m_Buckets, kMemSTL);
}

size_t InstanceIDToObjectMap::MinSize(size_t elements, size_t minBuckets)
{
    size_t size = kMinBucketCount;
    // Elements must stay strictly below half: 15 fit in 32 buckets, 16 give 64.
    while (size < minBuckets || elements >= EnlargeThresholdFor(size))
        size *= 2;
    return size;
}

void InstanceIDToObjectMap::SetThresholds()
{
    m_ShrinkThreshold = ShrinkThresholdFor(m_BucketCount);
    m_EnlargeThreshold = EnlargeThresholdFor(m_BucketCount);
}

size_t InstanceIDToObjectMap::FindPosition(int32_t key, bool& found) const
{
    found = false;
    if (m_BucketCount == 0)
        return kNoPosition;
    const size_t mask = m_BucketCount - 1;
    size_t pos = Hash(static_cast<uint32_t>(key)) & mask;
    size_t insertPos = kNoPosition;
    for (size_t probe = 1;; ++probe)
    {
        const Bucket& b = m_Buckets[pos];
        // Ends the search, so the table must keep at least one empty bucket or an absent key would
        // probe forever.
        if (b.key == m_EmptyKey)
            return insertPos == kNoPosition ? pos : insertPos;
        if (IsDeletedBucket(b))
        {
            // Remember the first marker for reuse but probe on, since the key may sit further
            // along.
            if (insertPos == kNoPosition)
                insertPos = pos;
        }
        else if (b.key == key)
        {
            found = true;
            return pos;
        }
        // Triangular probing visits every bucket of a power-of-two table.
        pos = (pos + probe) & mask;
    }
}

const InstanceIDToObjectMap::Bucket* InstanceIDToObjectMap::Find(int32_t key) const
{
    // No live entry: answer without hashing.
    if (m_ElementCount == m_DeletedCount)
        return nullptr;
    bool found;
    size_t pos = FindPosition(key, found);
    return found ? &m_Buckets[pos] : nullptr;
}

bool InstanceIDToObjectMap::Insert(int32_t key, Object* value)
{
    // A stored -1 would read as an empty bucket and cut off the keys probed past it.
    if (key == m_EmptyKey || key == m_DeletedKey)
        return false;
    ResizeDelta(1);
    bool found;
    size_t pos = FindPosition(key, found);
    if (found || pos == kNoPosition)
        return false;
    Bucket& b = m_Buckets[pos];
    // A reused marker is already part of m_ElementCount, so only the deleted count changes.
    if (IsDeletedBucket(b))
        --m_DeletedCount;
    else
        ++m_ElementCount;
    b.key = key;
    b.value = value;
    return true;
}

size_t InstanceIDToObjectMap::Erase(int32_t key)
{
    if (m_ElementCount == m_DeletedCount)
        return 0;
    bool found;
    size_t pos = FindPosition(key, found);
    if (!found)
        return 0;
    // Marking the bucket empty instead would hide keys whose probe sequence passed through it.
    m_Buckets[pos].key = m_DeletedKey;
    m_Buckets[pos].value = nullptr;
    ++m_DeletedCount;
    m_ConsiderShrink = true;
    return 1;
}

void InstanceIDToObjectMap::Reserve(size_t count)
{
    m_ConsiderShrink = false;
    GrowFor(count);
}

void InstanceIDToObjectMap::ResizeDelta(size_t delta)
{
    if (m_ConsiderShrink)
        MaybeShrink();
    GrowFor(delta);
}

void InstanceIDToObjectMap::GrowFor(size_t delta)
{
    if (m_BucketCount > kMinBucketCount && m_ElementCount + delta <= m_EnlargeThreshold)
        return;
    // Reached for small or over-full tables, and for a table without buckets, where any size is
    // larger than 0.
    if (MinSize(m_ElementCount + delta, 0) <= m_BucketCount)
        return;
    // Deleted markers are dropped by the rebuild, so size for live entries.
    Rebuild(MinSize(m_ElementCount - m_DeletedCount + delta, 0));
}

void InstanceIDToObjectMap::MaybeShrink()
{
    const size_t live = m_ElementCount - m_DeletedCount;
    if (live < m_ShrinkThreshold && m_BucketCount > kMinBucketCount)
    {
        // With 131072 buckets and 1000 live entries, halving stops at 4096, since 5000 is no
        // longer below it. Live entries then fill under 40 % of the table, leaving room before it
        // grows again.
        size_t size = m_BucketCount / 2;
        while (size > kMinBucketCount && live * 5 < size) // live below 20 % of size
            size /= 2;
        Rebuild(size);
    }
    m_ConsiderShrink = false;
}

// Moves the live entries into a fresh array, which invalidates bucket pointers and iterators
// obtained earlier.
void InstanceIDToObjectMap::Rebuild(size_t newBucketCount)
{
    Bucket* buckets = AllocateBuckets(newBucketCount, m_EmptyKey);
    if (buckets == nullptr)
        return; // out of memory was reported; keep the current table
    const size_t mask = newBucketCount - 1;
    size_t live = 0;
    for (size_t i = 0; i < m_BucketCount; ++i)
    {
        const Bucket& b = m_Buckets[i];
        if (!IsLiveBucket(b))
            continue;
        size_t pos = Hash(static_cast<uint32_t>(b.key)) & mask;
        // Keys in the old table are unique, so finding an empty bucket is enough, without
        // comparing keys.
        for (size_t probe = 1; buckets[pos].key != m_EmptyKey; ++probe)
            pos = (pos + probe) & mask;
        buckets[pos] = b;
        ++live;
    }
    FreeWithLabel(m_Buckets, kMemSTL);
    m_Buckets = buckets;
    m_BucketCount = newBucketCount;
    m_ElementCount = live;
    // Cleared only after the copy, because IsLiveBucket recognises markers only while this count
    // is above zero.
    m_DeletedCount = 0;
    SetThresholds();
}

void InstanceIDToObjectMap::const_iterator::Skip()
{
    const Bucket* end = m_Map->m_Buckets + m_Map->m_BucketCount;
    // The end test comes first so that the position past the last bucket is never read.
    while (m_Bucket != end && !m_Map->IsLiveBucket(*m_Bucket))
        ++m_Bucket;
}
