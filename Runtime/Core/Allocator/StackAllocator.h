#pragma once
#include <cstdint>
#include "Runtime/Core/Allocator/BaseAllocator.h"

// A thread's private bump allocator over one block. Allocations form a chain
// from the top down through their headers; freeing the top pops it and every
// already-freed block below it, freeing any other block only marks it. What
// does not fit goes to the allocator of label TempJobAlloc (the overflow), and
// FrameMaintenance grows the block to the peak overflow once the stack is idle.
// Used by its own thread only: no lock.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // Reports a pointer it does not own instead of freeing it.
    void  Deallocate(void* p) override;
    // False for a pointer outside the block that the overflow allocator does
    // not own either (a foreign pointer): the caller finds its owner.
    bool  TryDeallocate(void* p) override;
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    void  FrameMaintenance(bool cleanup) override;

    // Replaces the block by one of the given size; refused (false) while the
    // stack holds allocations or when the system cannot supply it.
    bool SetBlockSize(size_t size);

    size_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

    // The block size after an idle frame: from 1, doubling up to 1 MB, then in
    // steps of 1 MB, until it holds the old block and the overflow peak.
    static size_t ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak);

    // In front of every allocation: the previous top and the size shifted left
    // by one with bit 0 = freed. The header area is this size rounded up to the
    // request's alignment.
    struct Header
    {
        char* previous;
        size_t sizeAndFreed;
    };

private:
    bool InBlock(const void* p) const;
    static Header* HeaderOf(const void* p);
    static size_t SizeOf(const void* p);
    char* TopEnd() const;
    BaseAllocator* OverflowAllocator() const;
    void PopFreedBlocks();

    char* m_Block;
    size_t m_BlockSize;
    char* m_LastAlloc;          // user pointer of the top live allocation, or null
    uint64_t m_OverflowBytes;   // bytes live in the overflow allocator
    uint64_t m_OverflowPeak;
};

static_assert(sizeof(StackAllocator::Header) == 16, "stack header: 8-byte previous pointer and size word");
