#pragma once
// Definitions of OrvixDefaultAllocator; include only to instantiate it.
#include "Runtime/Core/Allocator/OrvixDefaultAllocator.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace OrvixDefaultAllocatorDetail
{
inline size_t RaiseAlignment(size_t alignment) { return alignment < 16 ? 16 : alignment; }

inline const void* GranuleStart(const void* p)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(15));
}

// The gap length word, valid whenever the block has a gap.
inline size_t GapWord(const void* user)
{
    uint32_t gap;
    memcpy(&gap, static_cast<const char*>(user) - AllocationHeader::kHeaderSize - sizeof(uint32_t), sizeof(gap));
    return gap;
}

// A small block always has a gap, so its raw start follows from the gap
// length word even while its header reads kKeptHeader.
inline void* RawOfSmallBlock(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - AllocationHeader::kHeaderSize - GapWord(user);
}

// Once a thread's own usage rose without making a new peak (others freed
// what it allocated), it looks again only after this much more.
const int64_t kPeakCheckStep = 64 * 1024;

inline void ReportForeignPointer(const char* allocatorName, const void* p)
{
    char message[160];
    snprintf(message, sizeof(message), "%s: pointer %p was not allocated here or is already freed; it is not freed",
             allocatorName, p);
    ErrorString(message);
}
}

template<class LLAlloc>
OrvixDefaultAllocator<LLAlloc>::OrvixDefaultAllocator(const char* name)
    : BaseAllocator(name)
    , m_PointerTable(&LLAlloc::Calloc, &LLAlloc::Free)
    , m_SharedUsedBytes(0)
    , m_SharedLiveBlocks(0)
    , m_Peak(0)
    , m_SlotsWithCache(0)
{
    for (std::atomic<ThreadCache*>& cache : m_ThreadCaches)
        cache.store(nullptr, std::memory_order_relaxed);
}

template<class LLAlloc>
OrvixDefaultAllocator<LLAlloc>::~OrvixDefaultAllocator()
{
    for (std::atomic<ThreadCache*>& slot : m_ThreadCaches)
    {
        ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (cache == nullptr)
            continue;
        ReleaseKept(*cache);
        cache->~ThreadCache();
        LLAlloc::Free(cache, sizeof(ThreadCache));
        slot.store(nullptr, std::memory_order_relaxed);
    }
    m_SlotsWithCache.store(0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Per-thread state and counters

template<class LLAlloc>
typename OrvixDefaultAllocator<LLAlloc>::ThreadCache* OrvixDefaultAllocator<LLAlloc>::CreateThreadCache(int slot)
{
    // Only the slot's owner creates its cache; readers of the counters load it with acquire.
    void* memory = LLAlloc::Calloc(1, sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    for (typename ThreadCache::FreeList& list : cache->lists)
        list = typename ThreadCache::FreeList{nullptr, 0};
    cache->keptBytes = 0;
    cache->usedBytes.store(0, std::memory_order_relaxed);
    cache->liveBlocks.store(0, std::memory_order_relaxed);
    cache->nextPeakCheck = 0;
    cache->leafRange = ~uintptr_t(0);
    cache->leaf = nullptr;
    m_ThreadCaches[slot].store(cache, std::memory_order_release);
    m_SlotsWithCache.fetch_or(uint64_t(1) << slot, std::memory_order_release);
    return cache;
}

template<class LLAlloc>
__attribute__((noinline)) AllocationPointerTable::Lookup OrvixDefaultAllocator<LLAlloc>::FindBlockInTable(ThreadCache* cache, const void* p) const
{
    const AllocationPointerTable::Leaf* leaf = m_PointerTable.FindLeaf(reinterpret_cast<uintptr_t>(p));
    if (leaf != nullptr && cache != nullptr)
    {
        cache->leafRange = AllocationPointerTable::LeafRange(p);
        cache->leaf = leaf;
    }
    return AllocationPointerTable::FindInLeaf(leaf, p);
}

template<class LLAlloc>
__attribute__((noinline)) void OrvixDefaultAllocator<LLAlloc>::CountSharedChange(int64_t bytes, int64_t blocks)
{
    m_SharedUsedBytes.fetch_add(bytes, std::memory_order_relaxed);
    m_SharedLiveBlocks.fetch_add(blocks, std::memory_order_relaxed);
    if (bytes > 0)
        RaisePeak(SumCounters().usedBytes);
}

template<class LLAlloc>
__attribute__((noinline)) void OrvixDefaultAllocator<LLAlloc>::CheckPeak(ThreadCache& cache, int64_t used)
{
    const int64_t total = SumCounters().usedBytes;
    const bool newPeak = total > static_cast<int64_t>(m_Peak.load(std::memory_order_relaxed));
    RaisePeak(total);
    cache.nextPeakCheck = newPeak ? used : used + OrvixDefaultAllocatorDetail::kPeakCheckStep;
}

template<class LLAlloc>
typename OrvixDefaultAllocator<LLAlloc>::Totals OrvixDefaultAllocator<LLAlloc>::SumCounters() const
{
    Totals totals = {m_SharedUsedBytes.load(std::memory_order_relaxed), m_SharedLiveBlocks.load(std::memory_order_relaxed)};
    // Only the slots that have a cache: a thread growing its usage checks the
    // peak on every allocation, so this must stay short.
    for (uint64_t slots = m_SlotsWithCache.load(std::memory_order_acquire); slots != 0; slots &= slots - 1)
    {
        const ThreadCache* cache = m_ThreadCaches[__builtin_ctzll(slots)].load(std::memory_order_acquire);
        totals.usedBytes += cache->usedBytes.load(std::memory_order_relaxed);
        totals.liveBlocks += cache->liveBlocks.load(std::memory_order_relaxed);
    }
    return totals;
}

template<class LLAlloc>
void OrvixDefaultAllocator<LLAlloc>::RaisePeak(int64_t usedBytes) const
{
    if (usedBytes <= 0)
        return;
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    while (static_cast<size_t>(usedBytes) > peak &&
           !m_Peak.compare_exchange_weak(peak, static_cast<size_t>(usedBytes), std::memory_order_relaxed))
    {
    }
}

template<class LLAlloc>
size_t OrvixDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    const int64_t used = SumCounters().usedBytes;
    return used > 0 ? static_cast<size_t>(used) : 0;
}

template<class LLAlloc>
size_t OrvixDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    const Totals totals = SumCounters();
    const int64_t reserved = totals.usedBytes + totals.liveBlocks * int64_t(kBlockOverhead);
    return reserved > 0 ? static_cast<size_t>(reserved) : 0;
}

template<class LLAlloc>
size_t OrvixDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    RaisePeak(SumCounters().usedBytes);
    return m_Peak.load(std::memory_order_relaxed);
}

template<class LLAlloc>
size_t OrvixDefaultAllocator<LLAlloc>::GetBookKeepingMemorySize() const
{
    const int64_t live = SumCounters().liveBlocks;
    return (live > 0 ? static_cast<size_t>(live) * kBlockOverhead : 0) + m_PointerTable.GetNodeBytes();
}

template<class LLAlloc>
int OrvixDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    return static_cast<int>(SumCounters().liveBlocks);
}

// ---------------------------------------------------------------------------
// Kept blocks

template<class LLAlloc>
void OrvixDefaultAllocator<LLAlloc>::ReleaseToSystem(void* raw, size_t rawSize)
{
    LLAlloc::Free(raw, rawSize);
}

template<class LLAlloc>
__attribute__((noinline)) void OrvixDefaultAllocator<LLAlloc>::ReleaseSmallBlock(void* user, size_t rawSize)
{
    m_PointerTable.Remove(user);
    ReleaseToSystem(OrvixDefaultAllocatorDetail::RawOfSmallBlock(user), rawSize);
}

template<class LLAlloc>
void OrvixDefaultAllocator<LLAlloc>::ReleaseKept(ThreadCache& cache)
{
    for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass)
    {
        typename ThreadCache::FreeList& list = cache.lists[sizeClass];
        while (list.head != nullptr)
        {
            void* user = list.head;
            OrvixDefaultAllocatorDetail::UnpoisonKeptBlock(user, SizeClassCapacity(sizeClass));
            memcpy(&list.head, user, sizeof(void*));
            m_PointerTable.Remove(user);
            ReleaseToSystem(OrvixDefaultAllocatorDetail::RawOfSmallBlock(user), SizeClassCapacity(sizeClass) + kBlockOverhead);
        }
        list.count = 0;
    }
    cache.keptBytes = 0;
}

template<class LLAlloc>
void OrvixDefaultAllocator<LLAlloc>::ThreadCleanup()
{
    const int slot = GetAllocatorThreadSlot();
    if (slot < 0)
        return;
    if (ThreadCache* cache = m_ThreadCaches[slot].load(std::memory_order_relaxed))
        ReleaseKept(*cache);
}

// ---------------------------------------------------------------------------
// Allocation

template<class LLAlloc>
void* OrvixDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    if (alignment <= 16 && size <= kMaxCachedSize)
    {
        if (void* user = TryAllocateKept(size))
            return user;
    }
    return AllocateFromSystem(size, alignment);
}

template<class LLAlloc>
__attribute__((noinline)) void* OrvixDefaultAllocator<LLAlloc>::AllocateFromSystem(size_t size, size_t alignment)
{
    alignment = OrvixDefaultAllocatorDetail::RaiseAlignment(alignment);
    if (!AllocationHeader::SizeFits(size, alignment))
        return nullptr;
    const bool small = alignment == 16 && size <= kMaxCachedSize;
    const size_t rawSize =
        small ? SizeClassCapacity(SizeClassOf(size)) + kBlockOverhead : AllocationHeader::RawSize(size, alignment);
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);
    // A block without a gap could not show the kept header; it is marked like a large one.
    const bool keepable = small && AllocationHeader::GetGap(user) != 0;
    if (!m_PointerTable.Insert(user, !keepable))
    {
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    CountChange(GetThreadCache(), static_cast<int64_t>(size), 1);
    return user;
}

template<class LLAlloc>
bool OrvixDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    if (TryKeep(p))
        return true;
    if (!OrvixDefaultAllocatorDetail::IsBlockStart(p))
        return false;
    ThreadCache* cache = GetThreadCache();
    return FindBlock(cache, p) == AllocationPointerTable::kRecordedMarked && ReleaseMarkedBlock(cache, p);
}

template<class LLAlloc>
__attribute__((noinline)) bool OrvixDefaultAllocator<LLAlloc>::ReleaseMarkedBlock(ThreadCache* cache, void* p)
{
    if (!m_PointerTable.Remove(p))
        return false;
    // Removing it was the claim: the block is this call's to release.
    const size_t size = AllocationHeader::GetSize(p);
    void* raw = AllocationHeader::GetRaw(p);
    CountChange(cache, -static_cast<int64_t>(size), -1);
    ReleaseToSystem(raw, static_cast<size_t>(static_cast<char*>(p) - static_cast<char*>(raw)) + size);
    return true;
}

template<class LLAlloc>
void OrvixDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (p == nullptr || TryDeallocate(p))
        return;
    OrvixDefaultAllocatorDetail::ReportForeignPointer(GetName(), p);
}

template<class LLAlloc>
void* OrvixDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, size_t alignment)
{
    using namespace OrvixDefaultAllocatorDetail;
    if (p == nullptr)
        return Allocate(size, alignment);
    alignment = RaiseAlignment(alignment);
    if (!AllocationHeader::SizeFits(size, alignment) || !IsBlockStart(p))
        return nullptr;

    // Claim the block as a free would: from here until it is recorded again
    // its address is in no table, so if the system realloc frees it and hands
    // it to another request, that request records it without interference.
    const AllocationPointerTable::Lookup lookup = m_PointerTable.Find(p);
    if (lookup == AllocationPointerTable::kAbsent)
        return nullptr;
    uint32_t header = kKeptHeader;
    if (lookup == AllocationPointerTable::kRecorded)
    {
        header = LoadHeader(p);
        if (!ClaimHeader(p, header))
            return nullptr;
        m_PointerTable.Remove(p);
    }
    else
    {
        if (!m_PointerTable.Remove(p))
            return nullptr;
        header = LoadHeader(p);
    }

    const size_t oldSize = header >> 1;
    const size_t oldGap = (header & 1u) != 0 ? GapWord(p) : 0;
    void* oldRaw = static_cast<char*>(p) - AllocationHeader::kHeaderSize - oldGap;
    const size_t kept = oldSize < size ? oldSize : size;
    const bool small = alignment == 16 && size <= kMaxCachedSize;
    // The kept bytes still sit at the old gap until moved; with a smaller new
    // alignment they may lie beyond the new raw size, so ask for that much.
    size_t rawSize = small ? SizeClassCapacity(SizeClassOf(size)) + kBlockOverhead : AllocationHeader::RawSize(size, alignment);
    const size_t keptEnd = oldGap + AllocationHeader::kHeaderSize + kept;
    if (rawSize < keptEnd)
        rawSize = keptEnd;

    void* newRaw = LLAlloc::Realloc(oldRaw, rawSize);
    if (newRaw == nullptr)
    {
        // The old block is untouched: record it again as it was.
        StoreHeader(p, header);
        // The table held this block a moment ago, so its node is there to be had.
        (void)m_PointerTable.Insert(p, lookup == AllocationPointerTable::kRecordedMarked);
        return nullptr;
    }

    const size_t newGap = AllocationHeader::ComputeGap(newRaw, alignment);
    char* base = static_cast<char*>(newRaw) + AllocationHeader::kHeaderSize;
    if (newGap != oldGap)
        memmove(base + newGap, base + oldGap, kept);
    void* user = AllocationHeader::Write(newRaw, size, alignment);
    ThreadCache* cache = GetThreadCache();
    if (!m_PointerTable.Insert(user, !(small && newGap != 0)))
    {
        // The data moved but cannot be recorded: hand it out untracked
        // rather than lose it; freeing it later is reported, not done.
        CountChange(cache, -static_cast<int64_t>(oldSize), -1);
        ErrorString("Could not record a reallocated block: it will not be freed");
        return user;
    }
    CountChange(cache, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
    return user;
}

template<class LLAlloc>
bool OrvixDefaultAllocator<LLAlloc>::Contains(const void* p)
{
    using namespace OrvixDefaultAllocatorDetail;
    const AllocationPointerTable::Lookup lookup = m_PointerTable.Find(p);
    if (lookup == AllocationPointerTable::kAbsent)
        return false;
    return lookup == AllocationPointerTable::kRecordedMarked || LoadHeader(GranuleStart(p)) != kKeptHeader;
}

template<class LLAlloc>
size_t OrvixDefaultAllocator<LLAlloc>::GetPtrSize(const void* p)
{
    return OrvixDefaultAllocatorDetail::LoadHeader(p) >> 1;
}
