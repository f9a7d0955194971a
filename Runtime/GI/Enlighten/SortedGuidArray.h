#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

// GI GUIDs are ordered by the unsigned little-endian word in bytes 0-7, then
// the one in bytes 8-15.
inline bool GuidLess(const Hash128& a, const Hash128& b)
{
    return a.hashData.u64[0] != b.hashData.u64[0] ? a.hashData.u64[0] < b.hashData.u64[0]
                                                   : a.hashData.u64[1] < b.hashData.u64[1];
}

// The 128-bit SpookyHash chain over the GUIDs of records in order; zero for none.
Hash128 HashGuidSequence(const Hash128* firstGuid, size_t count, size_t stride);

// Records that begin with a GUID (`Hash128 guid` as the first member), kept
// sorted on demand, with a cached hash of their GUIDs: two arrays with the
// same GUIDs compare equal whatever else their records hold.
template<class Record>
class SortedGuidArray
{
public:
    SortedGuidArray() : m_Records(kMemGI) {}

    size_t size() const { return m_Records.size(); }
    bool empty() const { return m_Records.empty(); }
    const Record& operator[](size_t i) const { return m_Records[i]; }
    Record& operator[](size_t i) { return m_Records[i]; }
    const Record* begin() const { return m_Records.begin(); }
    const Record* end() const { return m_Records.end(); }

    void Add(const Record& record)
    {
        m_Records.push_back(record);
        MarkChanged();
    }
    void AppendRange(const Record* first, const Record* last)
    {
        for (; first != last; ++first)
            m_Records.push_back(*first);
        MarkChanged();
    }
    // The contents become these GUIDs, the rest of each record zero.
    void AssignGuids(const Hash128* first, const Hash128* last)
    {
        m_Records.clear_dealloc();
        for (; first != last; ++first)
        {
            Record record = Record();
            record.guid = *first;
            m_Records.push_back(record);
        }
        MarkChanged();
    }
    // Frees the storage; the hash is recomputed (zero) on demand.
    void Clear()
    {
        m_Records.clear_dealloc();
        MarkChanged();
    }
    // Empties it, keeping the storage for reuse.
    void ClearKeepingStorage()
    {
        m_Records.clear();
        MarkChanged();
    }
    // Swaps the last record into `index` and drops the last.
    void RemoveAtUnordered(size_t index)
    {
        m_Records[index] = m_Records.back();
        m_Records.pop_back();
        MarkChanged();
    }
    void MarkChanged()
    {
        m_NeedsSort = true;
        m_HashStale = true;
    }

    // Sorts by GUID and keeps the first record of each run of equal GUIDs.
    void EnsureSorted()
    {
        if (m_NeedsSort && m_Records.size() >= 2)
        {
            const auto less = [](const Record& a, const Record& b) { return GuidLess(a.guid, b.guid); };
            // Short arrays (a scene's lights, sorted every frame they change)
            // take a stable insertion sort: stable_sort would allocate its buffer.
            if (m_Records.size() <= kInsertionSortMost)
            {
                for (size_t i = 1; i < m_Records.size(); ++i)
                {
                    const Record moving = m_Records[i];
                    size_t j = i;
                    for (; j > 0 && less(moving, m_Records[j - 1]); --j)
                        m_Records[j] = m_Records[j - 1];
                    m_Records[j] = moving;
                }
            }
            else
                std::stable_sort(m_Records.begin(), m_Records.end(), less);
            Record* last = std::unique(m_Records.begin(), m_Records.end(),
                                       [](const Record& a, const Record& b) { return a.guid == b.guid; });
            m_Records.resize_uninitialized(static_cast<size_t>(last - m_Records.begin()));
        }
        m_NeedsSort = false;
    }

    const Hash128& GetHash()
    {
        if (m_HashStale)
        {
            EnsureSorted();
            m_Hash = m_Records.empty() ? Hash128()
                                       : HashGuidSequence(&m_Records[0].guid, m_Records.size(), sizeof(Record));
            m_HashStale = false;
        }
        return m_Hash;
    }

    // Index of the first record whose GUID is not less than `guid` (sorts first).
    size_t LowerBound(const Hash128& guid)
    {
        EnsureSorted();
        const Record* found = std::lower_bound(m_Records.begin(), m_Records.end(), guid,
                                               [](const Record& r, const Hash128& g) { return GuidLess(r.guid, g); });
        return static_cast<size_t>(found - m_Records.begin());
    }
    bool Contains(const Hash128& guid)
    {
        const size_t i = LowerBound(guid);
        return i < m_Records.size() && m_Records[i].guid == guid;
    }

    template<class Other>
    bool HasSameGuids(SortedGuidArray<Other>& other)
    {
        return GetHash() == other.GetHash();
    }

private:
    static const size_t kInsertionSortMost = 32;
    dynamic_array<Record> m_Records;
    Hash128 m_Hash;
    bool m_NeedsSort = false;
    bool m_HashStale = false;
};

// The record kinds in use.
struct GuidRecord
{
    Hash128 guid;
};

// Walks two sorted arrays together in GUID order: a record whose GUID is only
// in `a` goes to onlyInA, one only in `b` to onlyInB; GUIDs in both are skipped.
template<class A, class B, class OnlyInA, class OnlyInB>
void DiffSortedGuids(SortedGuidArray<A>& a, SortedGuidArray<B>& b, OnlyInA onlyInA, OnlyInB onlyInB)
{
    a.EnsureSorted();
    b.EnsureSorted();
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        if (j == b.size() || (i < a.size() && GuidLess(a[i].guid, b[j].guid)))
            onlyInA(a[i++]);
        else if (i == a.size() || GuidLess(b[j].guid, a[i].guid))
            onlyInB(b[j++]);
        else
        {
            ++i;
            ++j;
        }
    }
}
