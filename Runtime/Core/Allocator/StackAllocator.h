#pragma once
#include <atomic>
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
    // The common cases, inline for the memory manager's fast path: a 16-byte
    // aligned request that fits the block, and freeing the top allocation.
    // Anything else answers null (false) and goes through Allocate
    // (TryDeallocate), which handle every case.
    void* TryAllocateInBlock(size_t size);
    bool  TryFreeTop(void* p);
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // Reports a pointer it does not own instead of freeing it.
    void  Deallocate(void* p) override;
    // False for a pointer outside the block that the overflow allocator does
    // not own either (a foreign pointer): the caller finds its owner.
    bool  TryDeallocate(void* p) override;
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    void  FrameMaintenance(bool cleanup) override;
    // One header per live allocation; derived rather than counted on the fast path.
    size_t GetBookKeepingMemorySize() const override { return static_cast<size_t>(m_NumAllocations) * sizeof(Header); }

    // Replaces the block by one of the given size; refused (false) while the
    // stack holds allocations or when the system cannot supply it.
    bool SetBlockSize(size_t size);
    // From now on nothing more fits: every request overflows. The manager's
    // shutdown retires the stacks of threads still running this way.
    void Retire() { m_HeaderLimit.store(0, std::memory_order_relaxed); }

    size_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

    // The block size after an idle frame: from 1, doubling up to 1 MB, then in
    // steps of 1 MB, until it holds the old block and the overflow peak.
    static size_t ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak);

    // In front of every allocation: the previous top and the size shifted left
    // by two, with bit 0 = freed and bit 1 = kRaised. The header area is this
    // size rounded up to the request's alignment.
    struct Header
    {
        char* previous;
        size_t sizeAndFreed;
    };
    // The header does not start where the previous top's room began (an
    // over-aligned request, or a block below that shrank since): freeing it
    // must find the room from the block below.
    static constexpr size_t kRaised = 2;
    static constexpr int kSizeShift = 2;

private:
    bool InBlock(const void* p) const;
    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static size_t SizeOf(const void* p);
    char* TopEnd() const;
    // Where the room above the top starts: the top's end rounded up to 16 bytes.
    char* ComputeFreeStart() const;
    BaseAllocator* OverflowAllocator() const;
    // Makes user (header area already reserved in front of it) the top allocation.
    void* PushAllocation(char* user, size_t size);
    void PopFreedBlocks()
    {
        while (m_LastAlloc != nullptr && (HeaderOf(m_LastAlloc)->sizeAndFreed & 1) != 0)
            m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
        m_FreeStart = ComputeFreeStart();
    }

    // Sets the block and where the fast path's room ends.
    void SetBlock(char* block, size_t size);

    char* m_Block;
    size_t m_BlockSize;
    // The top's end rounded up to 16 bytes (the block's start, rounded, when
    // empty): kept so that an allocation reads no header and freeing the top
    // restores it from the freed header's address alone. Not next to
    // m_LastAlloc: the compiler would pair their stores into one 16-byte
    // store, which the next allocation's 8-byte loads cannot forward from.
    char* m_FreeStart;
    // The last address a 16-byte aligned header may start at with no room
    // after it: the block's end rounded down to 16 bytes, less a header.
    // 0 once the manager stopped serving from thread stacks (nothing fits
    // then, however full the stack is). Stored by the thread that shuts the
    // manager down, hence atomic.
    std::atomic<uintptr_t> m_HeaderLimit;
    char* m_LastAlloc;          // user pointer of the top live allocation, or null
    uint64_t m_OverflowBytes;   // bytes live in the overflow allocator
    uint64_t m_OverflowPeak;
};

static_assert(sizeof(StackAllocator::Header) == 16, "stack header: 8-byte previous pointer and size word");

// The calling thread's stack, null without one: the per-thread value that
// TLSAllocator<StackAllocator> manages. GNU __thread rather than thread_local:
// the memory manager's inline fast path reads it everywhere, where an extern
// thread_local would cost a call to its initialisation wrapper.
extern __thread StackAllocator* t_ThreadTempAllocator;

inline void* StackAllocator::TryAllocateInBlock(size_t size)
{
    // With 16-byte alignment the header area is the header itself, and from
    // a 16-byte aligned start "size + header rounded up to 16 bytes fits
    // before the block's end" is "size + header fits before the end rounded
    // down to 16 bytes", which no top passes.
    char* start = m_FreeStart;
    // Bytes after a header placed at start. Signed: a retired stack's limit
    // lies below its top.
    const ptrdiff_t room =
        static_cast<ptrdiff_t>(m_HeaderLimit.load(std::memory_order_relaxed) - reinterpret_cast<uintptr_t>(start));
    if (room < 0 || size > static_cast<size_t>(room))
        return nullptr;
    // The header starts at the free start: not raised.
    Header* header = reinterpret_cast<Header*>(start);
    char* user = start + sizeof(Header);
    header->previous = m_LastAlloc;
    header->sizeAndFreed = size << kSizeShift;
    m_LastAlloc = user;
    m_FreeStart = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(user) + size + 15) & ~uintptr_t(15));
    m_TotalRequestedBytes += size;
    ++m_NumAllocations;
    UpdatePeak();
    return user;
}

inline bool StackAllocator::TryFreeTop(void* p)
{
    // The top is never a freed block (freeing pops those), so no freed-bit test.
    if (p == nullptr || p != m_LastAlloc)
        return false;
    Header* header = HeaderOf(p);
    const size_t sizeAndFreed = header->sizeAndFreed;
    if (__builtin_expect((sizeAndFreed & kRaised) != 0, 0))
        return false;
    char* previous = header->previous;
    m_TotalRequestedBytes -= sizeAndFreed >> kSizeShift;
    --m_NumAllocations;
    m_LastAlloc = previous;
    // Not raised: the room began at this header.
    m_FreeStart = reinterpret_cast<char*>(header);
    if (__builtin_expect(previous != nullptr && (HeaderOf(previous)->sizeAndFreed & 1) != 0, 0))
        PopFreedBlocks();
    return true;
}
