#pragma once
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

// A pooled heap: requests well below the pool size are served from TLSF heaps
// inside pools taken from the system (LLAlloc); the most recently successful
// pool is tried first. Everything else becomes a large allocation of its own
// with an AllocationHeader. Requests whose rounded size is below the small
// threshold use their own list of pools, so small and large pools do not mix.
//
// The definitions live in DynamicHeapAllocatorImpl.h: the engine instantiates
// it for LowLevelAllocator only, tests may instantiate it for a stand-in.
template<class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t smallAllocationThreshold, bool useLocking, const char* name);
    // Frees every pool and every large allocation still live.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // A pointer it does not own answers null and is left alone.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // A pointer it does not own is reported, never freed.
    void  Deallocate(void* p) override;
    [[nodiscard]] bool  TryDeallocate(void* p) override;
    // Anywhere inside a pool, or a large allocation's user pointer.
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    // Runs the heap check and walk over every pool; false when a pool is damaged.
    [[nodiscard]] bool  CheckIntegrity() override;

    // The size a request is raised to before the TLSF search: the alignment,
    // then above 32 bytes the step of its TLSF size class, 2^(floor(log2) - 5).
    static size_t RoundUpRequestSize(size_t size, size_t alignment);

    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsfPool;
        void* memory;
        size_t size;
        int allocationCount; // live allocations in this pool
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* allocation; // raw block
        void* userPtr;
        size_t allocationSize; // raw size
        size_t size;           // requested size
    };

private:
    // Circular doubly-linked list around a sentinel head the allocator holds.
    struct PoolList
    {
        PoolElement head;
    };

    void InitList(PoolList& list);
    bool IsEmpty(const PoolList& list) const { return list.head.next == &list.head; }
    void Unlink(PoolElement* pool);
    void PushFront(PoolList& list, PoolElement* pool);
    PoolElement* FindPoolContaining(const void* p);
    LargeAllocation* FindLargeAllocation(const void* p);
    void* AllocateFromPool(PoolElement* pool, size_t size, size_t alignment);
    PoolElement* CreatePool(PoolList& list, size_t requestSize);
    void DestroyPool(PoolElement* pool);
    void* AllocateLarge(size_t size, size_t alignment);
    bool NeedsLockForQuery() const;

    size_t m_SmallAllocationThreshold;
    PoolList m_SmallTLSFPools;
    PoolList m_LargeTLSFPools;
    Mutex m_DHAMutex;
    bool m_UseLocking;
    size_t m_RequestedPoolSize;
    LargeAllocation* m_FirstLargeAllocation;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
