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
    // A stack without a block whose top no pointer matches: the inline paths
    // refuse everything on it. Constant-initialised, so a thread without a
    // stack of its own can point at it from its first instruction on.
    struct RefuseAllTag
    {
    };
    constexpr explicit StackAllocator(RefuseAllTag)
        : BaseAllocator("ALLOC_TEMP_NONE", 0)
        , m_Block(nullptr)
        , m_BlockSize(0)
        , m_NextUser(nullptr)
        , m_UserLimit(0)
        , m_LastAlloc(m_Bottom.user)
        , m_Bottom{{kRaised, 0}, {}}
        , m_FreedTotals(0)
        , m_PeakLimit(~uint64_t(0))
        , m_Changes(0)
        , m_BlockLock(false)
        , m_OverflowBytes(0)
        , m_OverflowPeak(0)
    {
    }
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // The common cases, inline for the memory manager's fast path: a 16-byte
    // aligned request that fits the block, and freeing the top allocation.
    // Anything else answers null (false) and goes through Allocate
    // (TryDeallocate), which handle every case.
    void* TryAllocateInBlock(size_t size);
    [[nodiscard]] bool  TryFreeTop(void* p);
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // Reports a pointer it does not own instead of freeing it.
    void  Deallocate(void* p) override;
    // False for a pointer outside the block that the overflow allocator does
    // not own either (a foreign pointer): the caller finds its owner.
    [[nodiscard]] bool  TryDeallocate(void* p) override;
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    void  FrameMaintenance(bool cleanup) override;

    // Used bytes and live count come from the top's running totals, so the
    // fast paths keep no counters. Any thread may read them (the statistics
    // sum every thread's stack while those threads run).
    size_t GetAllocatedMemorySize() const override;
    int    GetNumberOfAllocations() const override;
    // One header per live allocation.
    size_t GetBookKeepingMemorySize() const override;

    // Replaces the block by one of the given size; refused (false) while the
    // stack holds allocations, above kMaxBlockSize, or when the system cannot
    // supply it.
    [[nodiscard]] bool SetBlockSize(size_t size);
    // From now on nothing more fits: every request overflows. The manager's
    // shutdown retires the stacks of threads still running this way.
    void Retire() { m_UserLimit.store(0, std::memory_order_relaxed); }

    size_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_LastAlloc == Bottom(); }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

    // The block size after an idle frame: from 1, doubling up to 1 MB, then in
    // steps of 1 MB, until it holds the old block and the overflow peak; never
    // above kMaxBlockSize.
    static size_t ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak);

    // In front of every allocation: the link (the previous top's user
    // pointer, with kFreed, kRaised and kBelowFreed in its low bits) and the running
    // totals of the chain up to and including this allocation (freed ones
    // still in the chain included): used bytes shifted left by kCountBits,
    // plus the live count. An allocation's size is its totals less those of
    // the one below. The header area is this size rounded up to the
    // request's alignment.
    struct Header
    {
        uintptr_t link;
        uint64_t totals;
    };
    static constexpr uintptr_t kFreed = 1;
    // The header does not start where the previous top's room began (an
    // over-aligned request, or a block below that shrank since): freeing it
    // must find the room from the block below.
    static constexpr uintptr_t kRaised = 2;
    // The allocation right below this one is freed: freeing this one pops
    // that too. Kept here so that freeing the top reads no other header.
    // Set only where this header starts where the room above the freed one
    // began; a raised header takes the full free path anyway.
    static constexpr uintptr_t kBelowFreed = 4;
    static constexpr uintptr_t kLinkBits = kFreed | kRaised | kBelowFreed;
    static constexpr int kCountBits = 30;
    // Bounds what the totals word holds: at most 2^29 headers and 2^33 bytes.
    static constexpr size_t kMaxBlockSize = size_t(1) << 33;

private:
    bool InBlock(const void* p) const;
    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static char* BlockBelow(const void* p) { return reinterpret_cast<char*>(HeaderOf(p)->link & ~kLinkBits); }
    // What one allocation adds to the totals: its size and one live block.
    static constexpr uint64_t TotalsOf(size_t size) { return (static_cast<uint64_t>(size) << kCountBits) + 1; }
    size_t SizeOf(const void* p) const;
    // The empty stack's top: a header of its own, never freed, marked raised
    // so that neither free path takes it for an allocation.
    char* Bottom() const { return const_cast<char*>(m_Bottom.user); }
    char* Top() const { return m_LastAlloc; }
    char* TopEnd() const;
    // Where the next 16-byte aligned allocation's user pointer goes: a header
    // past the top's end rounded up to 16 bytes.
    char* ComputeNextUser() const;
    BaseAllocator* OverflowAllocator() const;
    // Makes user (header area already reserved in front of it) the top allocation.
    void* PushAllocation(char* user, size_t size);
    void SetTop(char* user) { __atomic_store_n(&m_LastAlloc, user, __ATOMIC_RELEASE); }
    // Pops the top and every freed allocation under it.
    void PopTop();
    // Used bytes and live count, packed as in a header, for any thread.
    uint64_t LiveTotals() const;
    // Called when an allocation's totals reach m_PeakLimit.
    void RaisePeak(uint64_t totals);
    void UpdatePeakLimit();
    // The slow paths that change the freed totals or rewrite totals below the
    // top run between these, so that a reader on another thread can tell.
    void BeginChange() { m_Changes.store(m_Changes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); std::atomic_thread_fence(std::memory_order_release); }
    void EndChange() { m_Changes.store(m_Changes.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Sets the block and where the fast path's room ends.
    void SetBlock(char* block, size_t size);

    char* m_Block;
    size_t m_BlockSize;
    // ComputeNextUser(), kept so that an allocation reads nothing of the top
    // but its totals and freeing the top restores it from the freed pointer
    // alone. Not next to m_LastAlloc: the compiler would pair their stores
    // into one 16-byte store, which the next allocation's 8-byte loads cannot
    // forward from.
    char* m_NextUser;
    // One past the last address a 16-byte aligned user pointer may take with
    // no room after it (the block's end rounded down to 16 bytes), so that a
    // request fits exactly when it is below the room, an empty one included.
    // 0 once the manager stopped serving from thread stacks (nothing fits
    // then, however full the stack is). Stored by the thread that shuts the
    // manager down, hence atomic.
    std::atomic<uintptr_t> m_UserLimit;
    // User pointer of the top live allocation, or Bottom(). Only its thread
    // stores it, atomically and after the top's header, for the statistics
    // reader; that thread's own loads are plain.
    char* m_LastAlloc;
    // The bottom's header, and its user pointer as an array so that the
    // constant initialiser can take its address.
    struct BottomSlot
    {
        Header header;
        char user[1];
    } m_Bottom;
    // The totals of the freed allocations still in the chain.
    std::atomic<uint64_t> m_FreedTotals;
    // Totals at which an allocation raises the peak: (peak + 1) bytes over
    // the freed totals.
    uint64_t m_PeakLimit;
    std::atomic<uint32_t> m_Changes;  // odd while a slow path changes totals
    // Held while the block is replaced, and by a reader on another thread,
    // which reads a header in it.
    mutable std::atomic<bool> m_BlockLock;
    uint64_t m_OverflowBytes;   // bytes live in the overflow allocator
    uint64_t m_OverflowPeak;
};

static_assert(sizeof(StackAllocator::Header) == 16, "stack header: 8-byte link and totals word");

// The calling thread's stack: the per-thread value that
// TLSAllocator<StackAllocator> manages. Never null: a thread without a stack
// holds a shared one that refuses everything, so the inline paths test no
// pointer. GNU __thread rather than thread_local: the memory manager's inline
// fast path reads it everywhere, where an extern thread_local would cost a
// call to its initialisation wrapper.
extern __thread StackAllocator* t_ThreadTempAllocator;

inline void* StackAllocator::TryAllocateInBlock(size_t size)
{
    // With 16-byte alignment the header area is the header itself, and from
    // a 16-byte aligned user pointer "size + header rounded up to 16 bytes
    // fits before the block's end" is "size fits before the end rounded down
    // to 16 bytes", which no top passes.
    char* user = m_NextUser;
    // Signed: a retired stack's limit lies below its top, and so does a full
    // one's. Clamped rather than tested, so that the fit costs one branch.
    const ptrdiff_t room =
        static_cast<ptrdiff_t>(m_UserLimit.load(std::memory_order_relaxed) - reinterpret_cast<uintptr_t>(user));
    const size_t available = room < 0 ? 0 : static_cast<size_t>(room);
    if (__builtin_expect(size >= available, 0))
        return nullptr;
    // Within a block: saves the caller a test for null.
    if (user == nullptr)
        __builtin_unreachable();
    // The header starts where the room does: not raised.
    char* top = Top();
    const uint64_t totals = HeaderOf(top)->totals + TotalsOf(size);
    Header* header = HeaderOf(user);
    // A block allocated and freed again and again at the same place finds its
    // link there already. Not storing it then lets freeing read the link
    // without waiting for this allocation's read of the top, which waited in
    // turn for the last free's store of it: the pair costs one store-to-load
    // trip instead of two.
    if (__atomic_load_n(&header->link, __ATOMIC_RELAXED) != reinterpret_cast<uintptr_t>(top))
        __atomic_store_n(&header->link, reinterpret_cast<uintptr_t>(top), __ATOMIC_RELAXED);
    // The totals apart from the link, never one 16-byte store with it:
    // freeing loads the link alone.
    __atomic_store_n(&header->totals, totals, __ATOMIC_RELAXED);
    SetTop(user);
    m_NextUser = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(user) + size + 15 + sizeof(Header)) & ~uintptr_t(15));
    if (__builtin_expect(totals >= m_PeakLimit, 0))
        RaisePeak(totals);
    return user;
}

inline bool StackAllocator::TryFreeTop(void* p)
{
    // The top is never null and never a freed block (freeing pops those); the
    // bottom is marked raised. A freed block below is popped by the full path.
    if (__builtin_expect(p != Top(), 0))
        return false;
    const uintptr_t link = HeaderOf(p)->link;
    if (__builtin_expect((link & (kRaised | kBelowFreed)) != 0, 0))
    {
        if ((link & kRaised) != 0)
            return false;
        PopTop();
        return true;
    }
    SetTop(reinterpret_cast<char*>(link));
    // Not raised: the room began at this header.
    m_NextUser = static_cast<char*>(p);
    return true;
}
