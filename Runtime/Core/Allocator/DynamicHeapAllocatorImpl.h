/*
 * Serves a request from a TLSF pool or as a separately tracked large block, and finds the owner
 * again from the address alone. Allocate picks the small or large pool list by rounded size, tries
 * existing pools, may create one, and otherwise calls AllocateLarge. TryDeallocate and Reallocate
 * search the pools first, then the large list, and a pool is destroyed when a free leaves it
 * without live allocations. The lists and the inherited counters share one mutex, which must be
 * re-entrant because Reallocate calls Allocate and TryDeallocate while holding it.
 */
#pragma once
// Definitions of DynamicHeapAllocator; include only to instantiate it.
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "Platform/TLSF/tlsf.h"
#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

namespace DynamicHeapAllocatorDetail
{
// Locks only when asked to: the fallback locks, a single-threaded heap need not.
class OptionalLock
{
public:
    // The decision is kept as a null or non-null pointer, so the destructor unlocks exactly when
    // the constructor locked.
    OptionalLock(Mutex& mutex, bool enabled) : m_Mutex(enabled ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~OptionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
private:
    Mutex* m_Mutex;
};

// x must not be zero, for which __builtin_clzll is undefined; the caller passes values above 32.
// For 1104 there are 53 leading zeros, which gives 10.
inline size_t FloorLog2(size_t x) { return 63u - size_t(__builtin_clzll((unsigned long long)x)); }

inline void ReportForeignPointer(const char* allocatorName, const void* p)
{
    char message[160];
    // Only the address is printed and nothing is read through p, so a dangling pointer can be
    // reported too.
    snprintf(message, sizeof(message), "%s: pointer %p was not allocated here or is already freed; it is not freed",
             allocatorName, p);
    ErrorString(message);
}

// Has the signature tlsf_walk_heap expects. The user argument points to a size_t counter, and used
// and free blocks count alike.
inline void CountWalkedBlock(void*, size_t, int, void* user) { ++*static_cast<size_t*>(user); }
}

// For size 1100 and alignment 16 the first rounding gives 1104; its log2 is 10, so the step is 32
// and the result is 1120. With a power-of-two alignment the second rounding cannot undo the first,
// because of step and alignment the larger is a multiple of the smaller.
template<class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::RoundUpRequestSize(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    // From 33 up the logarithm is at least 5, so the shift count below cannot go negative.
    if (rounded > 32)
    {
        size_t step = size_t(1) << (DynamicHeapAllocatorDetail::FloorLog2(rounded) - 5);
        rounded = (rounded + step - 1) & ~(step - 1);
    }
    return rounded;
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t smallAllocationThreshold, bool useLocking,
                                                    const char* name)
    : BaseAllocator(name)
    , m_SmallAllocationThreshold(smallAllocationThreshold)
    , m_UseLocking(useLocking)
    , m_RequestedPoolSize(poolSize)
    , m_FirstLargeAllocation(nullptr)
{
    // Each sentinel points at itself, so the allocator must stay at the address where it was
    // built. No pool memory is taken until a request needs it.
    InitList(m_SmallTLSFPools);
    InitList(m_LargeTLSFPools);
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    // The lock is released at the end of this body, before the mutex member itself is destroyed.
    MutexAutoLock lock(m_DHAMutex);
    // DestroyPool unlinks its pool, so head.next advances on each pass. Allocations still live in
    // a pool go with it.
    while (!IsEmpty(m_SmallTLSFPools))
        DestroyPool(m_SmallTLSFPools.head.next);
    while (!IsEmpty(m_LargeTLSFPools))
        DestroyPool(m_LargeTLSFPools.head.next);
    while (m_FirstLargeAllocation != nullptr)
    {
        LargeAllocation* large = m_FirstLargeAllocation;
        // The head moves on first because the next pointer lives in the record about to be freed.
        m_FirstLargeAllocation = large->next;
        LLAlloc::Free(large->allocation, large->allocationSize);
        LLAlloc::Free(large, sizeof(LargeAllocation));
    }
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::InitList(PoolList& list)
{
    memset(&list.head, 0, sizeof(list.head));
    list.head.prev = &list.head;
    list.head.next = &list.head;
}

// The sentinel guarantees that both neighbours exist, so the first and last pool need no special
// case.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolElement* pool)
{
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    pool->prev = pool->next = pool;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, PoolElement* pool)
{
    pool->prev = &list.head;
    pool->next = list.head.next;
    list.head.next->prev = pool;
    list.head.next = pool;
}

// Linear search over both lists, so a free need not know which size class served it. The range is
// half-open: the address just past a pool does not belong to it. The caller handles locking.
template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::FindPoolContaining(const void* p)
{
    const char* c = static_cast<const char*>(p);
    PoolList* lists[2] = { &m_SmallTLSFPools, &m_LargeTLSFPools };
    for (PoolList* list : lists)
    {
        for (PoolElement* pool = list->head.next; pool != &list->head; pool = pool->next)
        {
            const char* begin = static_cast<const char*>(pool->memory);
            if (c >= begin && c < begin + pool->size)
                return pool;
        }
    }
    return nullptr;
}

template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeAllocation* DynamicHeapAllocator<LLAlloc>::FindLargeAllocation(const void* p)
{
    for (LargeAllocation* large = m_FirstLargeAllocation; large != nullptr; large = large->next)
        if (large->userPtr == p)
            return large;
    return nullptr;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(PoolElement* pool, size_t size, size_t alignment)
{
    // A full pool answers null and leaves the counters untouched, so Allocate can simply try the
    // next one.
    void* p = tlsf_memalign(pool->tlsfPool, alignment, size);
    if (p == nullptr)
        return nullptr;
    ++pool->allocationCount;
    // Counts the real TLSF block size rather than the request, because TryDeallocate can read back
    // and subtract only that same figure.
    m_TotalRequestedBytes += tlsf_block_size(p);
    UpdatePeak();
    ++m_NumAllocations;
    return p;
}

template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list, size_t requestSize)
{
    // Settle for a smaller pool while the system refuses, as long as it still
    // holds at least twice the request.
    size_t wanted = m_RequestedPoolSize;
    void* memory = LLAlloc::Malloc(wanted);
    // With 1 MiB pools and a 100 KiB request, the sizes tried are 1 MiB, 512 KiB and 256 KiB; 128
    // KiB is not above 200 KiB, so the loop ends there.
    while (memory == nullptr && wanted / 2 > 2 * requestSize)
    {
        wanted /= 2;
        memory = LLAlloc::Malloc(wanted);
    }
    if (memory == nullptr)
        return nullptr;

    PoolElement* pool = static_cast<PoolElement*>(LLAlloc::Malloc(sizeof(PoolElement)));
    // A null here covers both a missing record and a failed tlsf_create, so one branch below
    // undoes whatever was obtained.
    void* tlsf = pool != nullptr ? tlsf_create(memory, wanted) : nullptr;
    if (tlsf == nullptr)
    {
        if (pool != nullptr)
            LLAlloc::Free(pool, sizeof(PoolElement));
        LLAlloc::Free(memory, wanted);
        return nullptr;
    }
    memset(pool, 0, sizeof(PoolElement));
    pool->tlsfPool = tlsf;
    pool->memory = memory;
    pool->size = wanted;
    m_TotalReservedBytes += wanted;
    PushFront(list, pool);
    return pool;
}

// The TLSF control data lies inside the pool memory, so it is destroyed before that memory is
// freed. The record goes last, since its fields are read until then.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::DestroyPool(PoolElement* pool)
{
    Unlink(pool);
    tlsf_destroy(pool->tlsfPool);
    m_TotalReservedBytes -= pool->size;
    LLAlloc::Free(pool->memory, pool->size);
    LLAlloc::Free(pool, sizeof(PoolElement));
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, size_t alignment)
{
    // Must come before RawSize, so that a size too big to carry header and padding is refused
    // before the sum is made.
    if (!AllocationHeader::SizeFits(size, alignment))
        return nullptr;
    // The tracking record is obtained before the block, so a failure of the block has only this
    // record to give back.
    LargeAllocation* large = static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation)));
    if (large == nullptr)
        return nullptr;
    memset(large, 0, sizeof(LargeAllocation));
    size_t rawSize = AllocationHeader::RawSize(size, alignment);
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
    {
        PrintConsoleLog("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
        LLAlloc::Free(large, sizeof(LargeAllocation));
        return nullptr;
    }
    large->allocation = raw;
    large->allocationSize = rawSize;
    large->size = size;
    // Reserved and requested totals grow by the user size, while header and padding go to the
    // bookkeeping total. TryDeallocate subtracts the same amounts from the values stored in the
    // record.
    m_TotalReservedBytes += size;
    large->next = m_FirstLargeAllocation;
    m_FirstLargeAllocation = large;
    large->userPtr = AllocationHeader::Write(raw, size, alignment);
    m_TotalRequestedBytes += size;
    m_BookKeepingMemoryUsage += rawSize - size;
    UpdatePeak();
    ++m_NumAllocations;
    return large->userPtr;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    DynamicHeapAllocatorDetail::OptionalLock lock(m_DHAMutex, m_UseLocking);

    size_t rounded = RoundUpRequestSize(size, alignment);
    // Only the list is chosen by rounded size; the limits below compare the original size with the
    // pool size.
    PoolList& list = rounded < m_SmallAllocationThreshold ? m_SmallTLSFPools : m_LargeTLSFPools;

    if (size < m_RequestedPoolSize && !IsEmpty(list))
    {
        if (void* p = AllocateFromPool(list.head.next, rounded, alignment))
            return p;
    }
    // With 1 MiB pools, a 300 KiB request tries just the front pool and then becomes a large
    // allocation, while a 200 KiB one also tries the other pools and may create a new one.
    if (size < m_RequestedPoolSize / 4)
    {
        // The first pool just failed; try the others from the back, and move
        // the one that serves to the front so it is tried first next time.
        for (PoolElement* pool = list.head.prev; pool != &list.head && pool != list.head.next; pool = pool->prev)
        {
            if (void* p = AllocateFromPool(pool, rounded, alignment))
            {
                // Taken even when m_UseLocking is false, because a query from another thread walks
                // this list under the mutex and must not meet it half relinked.
                MutexAutoLock moveLock(m_DHAMutex);
                Unlink(pool);
                PushFront(list, pool);
                return p;
            }
        }
        if (2 * size < m_RequestedPoolSize)
        {
            if (PoolElement* pool = CreatePool(list, size))
            {
                if (void* p = AllocateFromPool(pool, rounded, alignment))
                    return p;
            }
        }
    }
    // Passes the original size, since the rounding serves only the TLSF search.
    return AllocateLarge(size, alignment);
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* p)
{
    // Null counts as handled, so Deallocate stays silent about it.
    if (p == nullptr)
        return true;
    DynamicHeapAllocatorDetail::OptionalLock lock(m_DHAMutex, m_UseLocking);

    if (PoolElement* pool = FindPoolContaining(p))
    {
        // The block size has to be read before tlsf_free gives the block up.
        m_TotalRequestedBytes -= tlsf_block_size(p);
        --m_NumAllocations;
        tlsf_free(pool->tlsfPool, p);
        if (--pool->allocationCount == 0)
            DestroyPool(pool);
        return true;
    }

    // Walks the links rather than the records, so removing the first entry and a later one is the
    // same assignment.
    LargeAllocation** link = &m_FirstLargeAllocation;
    while (*link != nullptr && (*link)->userPtr != p)
        link = &(*link)->next;
    LargeAllocation* large = *link;
    if (large == nullptr)
        return false;
    m_TotalRequestedBytes -= large->size;
    m_BookKeepingMemoryUsage -= large->allocationSize - large->size;
    --m_NumAllocations;
    *link = large->next;
    m_TotalReservedBytes -= large->size;
    LLAlloc::Free(large->allocation, large->allocationSize);
    LLAlloc::Free(large, sizeof(LargeAllocation));
    return true;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* p)
{
    if (!TryDeallocate(p))
        DynamicHeapAllocatorDetail::ReportForeignPointer(GetName(), p);
}

// Follows realloc: null allocates, size zero frees and returns null, and a failed move leaves the
// old block valid. A large allocation always moves, and may land in a pool if the new size is
// small enough.
template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    if (alignment < 16)
        alignment = 16;
    DynamicHeapAllocatorDetail::OptionalLock lock(m_DHAMutex, m_UseLocking);

    size_t oldSize;
    if (PoolElement* pool = FindPoolContaining(p))
    {
        oldSize = tlsf_block_size(p);
        size_t rounded = (size + alignment - 1) / alignment * alignment;
        // On null the code falls through to allocate, copy and free, which still reads p, so a
        // failed attempt must leave the old block intact.
        if (void* q = tlsf_realloc_aligned(pool->tlsfPool, p, alignment, rounded))
        {
            // The allocation count stays as it is, since one live block replaces another.
            m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + tlsf_block_size(q);
            UpdatePeak();
            return q;
        }
    }
    else if (LargeAllocation* large = FindLargeAllocation(p))
        oldSize = large->size;
    else
        return nullptr;

    void* q = Allocate(size, alignment);
    if (q == nullptr)
        return nullptr;
    // Copies the smaller of both sizes: going from 4000 to 100 bytes copies 100, and growing never
    // reads past the old block.
    memcpy(q, p, oldSize < size ? oldSize : size);
    TryDeallocate(p);
    return q;
}

// With locking off, the main thread queries without the mutex, but other threads still take it.
template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::NeedsLockForQuery() const
{
    return m_UseLocking || !CurrentThreadIsMainThread();
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* p)
{
    DynamicHeapAllocatorDetail::OptionalLock lock(m_DHAMutex, NeedsLockForQuery());
    return FindPoolContaining(p) != nullptr || FindLargeAllocation(p) != nullptr;
}

template<class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* p)
{
    DynamicHeapAllocatorDetail::OptionalLock lock(m_DHAMutex, NeedsLockForQuery());
    // For pool memory the answer is the TLSF block size, which can exceed the size asked for.
    if (FindPoolContaining(p) != nullptr)
        return tlsf_block_size(const_cast<void*>(p));
    return AllocationHeader::GetSize(p);
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    // Locks whatever m_UseLocking says, as the whole of both lists is walked.
    MutexAutoLock lock(m_DHAMutex);
    bool sound = true;
    PoolList* lists[2] = { &m_SmallTLSFPools, &m_LargeTLSFPools };
    for (PoolList* list : lists)
    {
        for (PoolElement* pool = list->head.next; pool != &list->head; pool = pool->next)
        {
            // A damaged pool does not end the loop; the remaining pools are still checked.
            if (tlsf_check(pool->tlsfPool) != 0)
                sound = false;
            size_t blocks = 0;
            tlsf_walk_heap(pool->tlsfPool, &DynamicHeapAllocatorDetail::CountWalkedBlock, &blocks);
        }
    }
    return sound;
}
