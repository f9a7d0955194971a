#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Allocator/AllocationPointerTable.h"
#include "Runtime/Core/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#ifdef ORVIX_ALLOCATOR_QUARANTINE
#include "Runtime/Core/Allocator/AllocatorQuarantine.h"
#endif
#if defined(ORVIX_SANITIZE_KEPT_BLOCKS) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// The general allocator behind most labels: every block comes from the system
// heap (LLAlloc) with an AllocationHeader in front, and every live user pointer
// is recorded in a pointer table, so ownership is answered without touching
// memory the allocator does not own.
//
// No lock on any path. Small blocks (16-byte alignment, up to kMaxCachedSize
// bytes) are kept by the thread that frees them, per size class, and handed
// out again by that thread: such a block stays recorded in the table while
// it waits, and its header word reads 0 (no live block has that header, since
// a small block always has an alignment gap), so it is not owned until it is
// handed out again; freeing it a second time finds the 0 and is refused.
// Other blocks are marked in the table and go back to the system when freed;
// removing the pointer from the table (an atomic AND) is their claim, so of
// two racing frees of such a block exactly one releases it.
//
// The small block's claim is a plain load and store, not a compare-and-swap:
// the swap would be most of the cost of a free. A double free is therefore
// caught unless the two frees run at the same instant on two threads.
//
// Counters are kept per thread (the thread's share of used bytes and live
// blocks, written only by that thread) and summed when read; reserved and
// bookkeeping bytes follow from them (kBlockOverhead per live block). The
// peak is exact for one thread; with several it is checked whenever a
// thread's own usage reaches a new high, and whenever it is read.
//
// The definitions live in OrvixDefaultAllocatorImpl.h: the engine instantiates
// it for LowLevelAllocator only, tests may instantiate it for a stand-in.
namespace OrvixDefaultAllocatorDetail
{
// Every user pointer is 16-byte aligned; anything else is not a block start.
inline bool IsBlockStart(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// The header word just before the user pointer, read and written atomically:
// other threads test it while the block waits in a thread's cache.
inline uint32_t* HeaderWord(const void* user)
{
    return reinterpret_cast<uint32_t*>(const_cast<char*>(static_cast<const char*>(user)) - AllocationHeader::kHeaderSize);
}
inline uint32_t LoadHeader(const void* user) { return __atomic_load_n(HeaderWord(user), __ATOMIC_ACQUIRE); }
inline void StoreHeader(void* user, uint32_t word) { __atomic_store_n(HeaderWord(user), word, __ATOMIC_RELEASE); }
// Header word of a block waiting in a thread's cache.
const uint32_t kKeptHeader = 0;
// Takes a live small block (its header `header`) for freeing; false when it is kept already.
[[nodiscard]] inline bool ClaimHeader(void* user, uint32_t header)
{
    if (header == kKeptHeader || __atomic_load_n(HeaderWord(user), __ATOMIC_RELAXED) != header)
        return false;
    __atomic_store_n(HeaderWord(user), kKeptHeader, __ATOMIC_RELAXED);
    return true;
}

// The largest number of blocks a thread keeps per size class, and of bytes in all.
// Under AddressSanitizer none: a kept block is still allocated to it, so a
// write after free into one would go unreported and could break the free list.
// A sanitizer build made to test the cache itself (ORVIX_SANITIZE_KEPT_BLOCKS)
// keeps them and poisons each while it is kept, so such a write is reported.
#if defined(ORVIX_SANITIZE) && !defined(ORVIX_SANITIZE_KEPT_BLOCKS)
#define ORVIX_DEFAULT_ALLOCATOR_KEEPS_BLOCKS 0
const uint32_t kMaxKeptBlocksPerClass = 0;
#else
#define ORVIX_DEFAULT_ALLOCATOR_KEEPS_BLOCKS 1
const uint32_t kMaxKeptBlocksPerClass = 64;
#endif
const size_t kMaxKeptBytes = 256 * 1024;

#if defined(ORVIX_SANITIZE_KEPT_BLOCKS) && defined(__SANITIZE_ADDRESS__)
inline void PoisonKeptBlock(void* user, size_t capacity) { __asan_poison_memory_region(user, capacity); }
inline void UnpoisonKeptBlock(void* user, size_t capacity) { __asan_unpoison_memory_region(user, capacity); }
#else
inline void PoisonKeptBlock(void*, size_t) {}
inline void UnpoisonKeptBlock(void*, size_t) {}
#endif
}

template<class LLAlloc>
class OrvixDefaultAllocator : public BaseAllocator
{
public:
    // Counted per block in bookkeeping and reserved bytes (the header and the
    // minimal alignment slack), whatever the alignment.
    static constexpr size_t kBlockOverhead = 19;
    // Largest request kept per thread after it is freed.
    static constexpr size_t kMaxCachedSize = 4096;

    explicit OrvixDefaultAllocator(const char* name);
    // Gives every kept block back to the system (no other thread may use it by then).
    ~OrvixDefaultAllocator() override;

    // Requests of 2^31 bytes or more fail: the header keeps 31 bits of size.
    void* Allocate(size_t size, size_t alignment) override;
    // A pointer this allocator does not own answers null and is left alone.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // A pointer this allocator does not own is reported, never freed.
    void  Deallocate(void* p) override;
    [[nodiscard]] bool  TryDeallocate(void* p) override;
    // True for a live block's start and for the rest of its 16-byte granule.
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    int    GetNumberOfAllocations() const override;

    // The calling thread gives the blocks it keeps back to the system.
    void ThreadCleanup() override;

    // The common cases, always inline (the memory manager's and this class's
    // entry points are built around them): a 16-byte aligned
    // request of at most kMaxCachedSize bytes served from this thread's kept
    // blocks (null when there is none), and freeing a small block into them
    // (false for anything else: TryDeallocate then decides).
    void* TryAllocateKept(size_t size);
    [[nodiscard]] bool  TryKeep(void* p);
    // The same two without any call, for entry points that should need no
    // stack frame: they also answer null (false) when the thread has no cache
    // yet, when the allocation would have the peak checked, when the block's
    // table leaf is not the one the thread used last, or when the thread's
    // kept blocks are full. Nothing has changed then, and the caller takes the
    // full path.
    void* TryAllocateKeptWithoutCall(size_t size);
    [[nodiscard]] bool  TryKeepWithoutCall(void* p);

    // Size classes of the kept blocks: 16-byte steps up to 256 bytes, 64-byte
    // steps up to 1,024 and 256-byte steps up to 4,096.
    enum { kSizeClassCount = 40 };
    static int SizeClassOf(size_t size)
    {
        if (size <= 256)
            return size == 0 ? 0 : int((size + 15) >> 4) - 1;
        if (size <= 1024)
            return 15 + int((size - 256 + 63) >> 6);
        return 27 + int((size - 1024 + 255) >> 8);
    }
    static size_t SizeClassCapacity(int sizeClass)
    {
        if (sizeClass < 16)
            return size_t(sizeClass + 1) << 4;
        if (sizeClass < 28)
            return 256 + (size_t(sizeClass - 15) << 6);
        return 1024 + (size_t(sizeClass - 27) << 8);
    }

    // One thread's state, in a slot of its own (see AllocatorThreadSlot.h).
    struct ThreadCache
    {
        struct FreeList
        {
            void* head;       // user pointers, linked through their first word
            uint32_t count;
        };
        FreeList lists[kSizeClassCount];
        size_t keptBytes;                 // raw bytes in the lists
        std::atomic<int64_t> usedBytes;   // allocated minus freed by this thread
        std::atomic<int64_t> liveBlocks;
        int64_t nextPeakCheck;            // usedBytes above this checks the peak
        // The table leaf of the last block this thread freed: frees tend to
        // stay in one 8 KB range, and a leaf stays valid while the table lives.
        uintptr_t leafRange;
        const AllocationPointerTable::Leaf* leaf;
    };

private:
    struct Totals
    {
        int64_t usedBytes;
        int64_t liveBlocks;
    };

    // The calling thread's cache, created on first use; null without a slot.
    ThreadCache* GetThreadCache()
    {
        const int slot = GetAllocatorThreadSlot();
        if (slot < 0)
            return nullptr;
        ThreadCache* cache = m_ThreadCaches[slot].load(std::memory_order_relaxed);
        return __builtin_expect(cache != nullptr, 1) ? cache : CreateThreadCache(slot);
    }
    ThreadCache* CreateThreadCache(int slot);
    // The calling thread's cache if it has one already; never creates it.
    ThreadCache* FindThreadCache()
    {
        const int slot = t_AllocatorThreadSlot - 1;
        return slot >= 0 ? m_ThreadCaches[slot].load(std::memory_order_relaxed) : nullptr;
    }
    // Hands out the size class's first kept block with its header written and
    // counted (the peak left to the caller), or null.
    void* PopKept(ThreadCache* cache, size_t size);
    // Whether the class and the byte budget have room for one more block,
    // and keeping p (claimed already) there.
    static bool CanKeep(const ThreadCache* cache, int sizeClass, size_t rawSize);
    void PushKept(ThreadCache* cache, void* p, int sizeClass, size_t rawSize);
    // The thread's counters without the peak check.
    static void CountOwnChange(ThreadCache* cache, int64_t bytes, int64_t blocks);
    AllocationPointerTable::Lookup FindBlock(ThreadCache* cache, const void* p) const;
    AllocationPointerTable::Lookup FindBlockInTable(ThreadCache* cache, const void* p) const;
    void* AllocateFromSystem(size_t size, size_t alignment);
    bool ReleaseMarkedBlock(ThreadCache* cache, void* p);
    void ReleaseSmallBlock(void* user, size_t rawSize);
    void CheckPeak(ThreadCache& cache, int64_t used);
    void CountChange(ThreadCache* cache, int64_t bytes, int64_t blocks);
    void CountSharedChange(int64_t bytes, int64_t blocks);
    Totals SumCounters() const;
    void RaisePeak(int64_t usedBytes) const;
    void ReleaseKept(ThreadCache& cache);
    void ReleaseToSystem(void* raw, size_t rawSize);

    AllocationPointerTable m_PointerTable;
    std::atomic<ThreadCache*> m_ThreadCaches[kMaxAllocatorThreadSlots];
    static_assert(kMaxAllocatorThreadSlots <= 64, "the slots with a cache are one 64-bit mask");
    std::atomic<int64_t> m_SharedUsedBytes;  // threads without a slot
    std::atomic<int64_t> m_SharedLiveBlocks;
    mutable std::atomic<size_t> m_Peak;
    std::atomic<uint64_t> m_SlotsWithCache; // bit n: m_ThreadCaches[n] exists
};

template<class LLAlloc>
inline __attribute__((always_inline)) AllocationPointerTable::Lookup OrvixDefaultAllocator<LLAlloc>::FindBlock(ThreadCache* cache, const void* p) const
{
    if (cache == nullptr || cache->leafRange != AllocationPointerTable::LeafRange(p))
        return FindBlockInTable(cache, p);
    return AllocationPointerTable::FindInLeaf(cache->leaf, p);
}

template<class LLAlloc>
inline __attribute__((always_inline)) void OrvixDefaultAllocator<LLAlloc>::CountChange(ThreadCache* cache, int64_t bytes, int64_t blocks)
{
    if (cache == nullptr)
    {
        CountSharedChange(bytes, blocks);
        return;
    }
    CountOwnChange(cache, bytes, blocks);
    const int64_t used = cache->usedBytes.load(std::memory_order_relaxed);
    if (bytes > 0 && used > cache->nextPeakCheck)
        CheckPeak(*cache, used);
}

template<class LLAlloc>
inline __attribute__((always_inline)) void OrvixDefaultAllocator<LLAlloc>::CountOwnChange(ThreadCache* cache, int64_t bytes, int64_t blocks)
{
    // Only this thread writes its cache's counters: no read-modify-write needed.
    cache->usedBytes.store(cache->usedBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    cache->liveBlocks.store(cache->liveBlocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
}

template<class LLAlloc>
inline __attribute__((always_inline)) void* OrvixDefaultAllocator<LLAlloc>::PopKept(ThreadCache* cache, size_t size)
{
    const int sizeClass = SizeClassOf(size);
    typename ThreadCache::FreeList& list = cache->lists[sizeClass];
    void* user = list.head;
    if (user == nullptr)
        return nullptr;
    OrvixDefaultAllocatorDetail::UnpoisonKeptBlock(user, SizeClassCapacity(sizeClass));
#ifdef ORVIX_ALLOCATOR_QUARANTINE
    AllocatorQuarantine::CheckKeptBlock(user, SizeClassCapacity(sizeClass));
#endif
    __builtin_memcpy(&list.head, user, sizeof(void*));
    --list.count;
    cache->keptBytes -= SizeClassCapacity(sizeClass) + kBlockOverhead;
    OrvixDefaultAllocatorDetail::StoreHeader(user, static_cast<uint32_t>(size << 1) | 1u);
    CountOwnChange(cache, static_cast<int64_t>(size), 1);
    return user;
}

template<class LLAlloc>
inline __attribute__((always_inline)) bool OrvixDefaultAllocator<LLAlloc>::CanKeep(const ThreadCache* cache, int sizeClass, size_t rawSize)
{
    return cache->lists[sizeClass].count < OrvixDefaultAllocatorDetail::kMaxKeptBlocksPerClass &&
           cache->keptBytes + rawSize <= OrvixDefaultAllocatorDetail::kMaxKeptBytes;
}

template<class LLAlloc>
inline __attribute__((always_inline)) void OrvixDefaultAllocator<LLAlloc>::PushKept(ThreadCache* cache, void* p, int sizeClass, size_t rawSize)
{
    typename ThreadCache::FreeList& list = cache->lists[sizeClass];
    __builtin_memcpy(p, &list.head, sizeof(void*));
    list.head = p;
    ++list.count;
    cache->keptBytes += rawSize;
#ifdef ORVIX_ALLOCATOR_QUARANTINE
    AllocatorQuarantine::MarkKeptBlock(p, SizeClassCapacity(sizeClass));
#endif
    OrvixDefaultAllocatorDetail::PoisonKeptBlock(p, SizeClassCapacity(sizeClass));
}

template<class LLAlloc>
inline __attribute__((always_inline)) void* OrvixDefaultAllocator<LLAlloc>::TryAllocateKept(size_t size)
{
    ThreadCache* cache = GetThreadCache();
    void* user = cache != nullptr ? PopKept(cache, size) : nullptr;
    if (user != nullptr && cache->usedBytes.load(std::memory_order_relaxed) > cache->nextPeakCheck)
        CheckPeak(*cache, cache->usedBytes.load(std::memory_order_relaxed));
    return user;
}

template<class LLAlloc>
inline __attribute__((always_inline)) void* OrvixDefaultAllocator<LLAlloc>::TryAllocateKeptWithoutCall(size_t size)
{
#ifdef ORVIX_ALLOCATOR_QUARANTINE
    return nullptr;
#endif
    ThreadCache* cache = FindThreadCache();
    if (cache == nullptr ||
        cache->usedBytes.load(std::memory_order_relaxed) + static_cast<int64_t>(size) > cache->nextPeakCheck)
        return nullptr;
    return PopKept(cache, size);
}

template<class LLAlloc>
inline __attribute__((always_inline)) bool OrvixDefaultAllocator<LLAlloc>::TryKeep(void* p)
{
    using namespace OrvixDefaultAllocatorDetail;
    if (!IsBlockStart(p))
        return false;
    ThreadCache* cache = GetThreadCache();
    if (FindBlock(cache, p) != AllocationPointerTable::kRecorded)
        return false;
    const uint32_t header = LoadHeader(p);
    if (!ClaimHeader(p, header))
        return false; // kept already: freed twice
    const size_t size = header >> 1;
    CountChange(cache, -static_cast<int64_t>(size), -1);
    const int sizeClass = SizeClassOf(size);
    const size_t rawSize = SizeClassCapacity(sizeClass) + kBlockOverhead;
    if (cache != nullptr && CanKeep(cache, sizeClass, rawSize))
        PushKept(cache, p, sizeClass, rawSize);
    else
        ReleaseSmallBlock(p, rawSize);
    return true;
}

template<class LLAlloc>
inline __attribute__((always_inline)) bool OrvixDefaultAllocator<LLAlloc>::TryKeepWithoutCall(void* p)
{
    using namespace OrvixDefaultAllocatorDetail;
#ifdef ORVIX_ALLOCATOR_QUARANTINE
    return false;
#endif
    if (!IsBlockStart(p))
        return false;
    ThreadCache* cache = FindThreadCache();
    if (cache == nullptr || cache->leafRange != AllocationPointerTable::LeafRange(p) ||
        AllocationPointerTable::FindInLeaf(cache->leaf, p) != AllocationPointerTable::kRecorded)
        return false;
    const uint32_t header = LoadHeader(p);
    if (header == kKeptHeader)
        return false; // freed twice: the full path reports it
    const size_t size = header >> 1;
    const int sizeClass = SizeClassOf(size);
    const size_t rawSize = SizeClassCapacity(sizeClass) + kBlockOverhead;
    if (!CanKeep(cache, sizeClass, rawSize))
        return false;
    // The claim: from here the block is this call's.
    __atomic_store_n(HeaderWord(p), kKeptHeader, __ATOMIC_RELAXED);
    CountOwnChange(cache, -static_cast<int64_t>(size), -1);
    PushKept(cache, p, sizeClass, rawSize);
    return true;
}

extern template class OrvixDefaultAllocator<LowLevelAllocator>;
