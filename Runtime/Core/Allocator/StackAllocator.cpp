/*
 * Carves temporary allocations out of one contiguous block and sends requests that do not fit to
 * an overflow allocator. Headers hold running totals, so sizes, used bytes and live counts come
 * from subtracting one total from another. Pushing and popping move m_LastAlloc and keep
 * m_NextUser in step with it, while blocks freed out of order stay in the chain and are counted in
 * m_FreedTotals. LiveTotals may run on another thread, so slow paths bracket their changes with
 * BeginChange and EndChange, and block replacement takes m_BlockLock. The overflow peak recorded
 * by Allocate and Reallocate decides how far FrameMaintenance grows the block.
 */
#include "Runtime/Core/Allocator/StackAllocator.h"

#include <cstring>
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/SpinWait.h"

namespace
{
const size_t kGrowthDoublingLimit = 1048576;
const size_t kGrowthStep = 1048576;

// Divides rather than masks, so the alignment need not be a power of two, but it must not be zero
// and the sum must not wrap. RoundUp(20, 16) is 35 / 16 * 16 = 32.
inline size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

inline char* AlignPointer(char* p, size_t alignment)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return p + (RoundUp(a, alignment) - a);
}

// Yields a multiple of 16 that is at least 16, so 0 and 8 become 16 and 24 becomes 32. The 16-byte
// header then fits exactly or with padding in front of every user pointer.
inline size_t RaiseAlignment(size_t alignment) { return RoundUp(alignment < 16 ? 16 : alignment, 16); }

// Serialises replacing the block with a reader on another thread, which
// dereferences the top's header in it.
class BlockLockScope
{
public:
    explicit BlockLockScope(std::atomic<bool>& lock) : m_Lock(lock)
    {
        // The acquire pairs with the release store in the destructor, so whoever gets the lock
        // sees the block as the last holder left it.
        while (m_Lock.exchange(true, std::memory_order_acquire))
            SpinYield();
    }
    ~BlockLockScope() { m_Lock.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& m_Lock;
};
}

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name)
    , m_Block(nullptr)
    , m_BlockSize(0)
    , m_NextUser(nullptr)
    , m_UserLimit(0)
    , m_LastAlloc(nullptr)
    , m_Bottom{{kRaised, 0}, {}}
    , m_FreedTotals(0)
    , m_PeakLimit(TotalsOf(1) - 1)
    , m_Changes(0)
    , m_BlockLock(false)
    , m_OverflowBytes(0)
    , m_OverflowPeak(0)
{
    // Must precede SetBlock, which computes m_NextUser from the top: with m_LastAlloc still null,
    // that would read a header in front of address zero.
    SetTop(Bottom());
    if (blockSize > kMaxBlockSize)
        blockSize = kMaxBlockSize;
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    // Without a block the size is recorded as 0, which makes the user limit 0, and requests go to
    // the overflow allocator.
    SetBlock(block, block != nullptr ? blockSize : 0);
}

void StackAllocator::SetBlock(char* block, size_t size)
{
    m_Block = block;
    m_BlockSize = size;
    m_TotalReservedBytes = size;
    // A block of 100 bytes at 0x1000 has its end rounded down to 0x1060 and its limit set to
    // 0x1061. The first user pointer is 0x1010, which leaves a room of 81, so a request of 80
    // bytes still fits and one of 81 does not.
    const uintptr_t alignedEnd = reinterpret_cast<uintptr_t>(block) + (size & ~size_t(15));
    m_UserLimit.store(block != nullptr && size >= sizeof(Header) ? alignedEnd + 1 : 0, std::memory_order_relaxed);
    m_NextUser = ComputeNextUser();
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block, m_BlockSize);
}

bool StackAllocator::InBlock(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    return c >= m_Block && c < m_Block + m_BlockSize;
}

size_t StackAllocator::SizeOf(const void* p) const
{
    // A pointer that is no allocation (freed twice, or never one) may carry
    // any link: only one into the block below it, or to the bottom, is read.
    const char* below = BlockBelow(p);
    if (below != Bottom() && !(below >= m_Block + sizeof(Header) && below < p))
        return 0;
    // The subtraction leaves the size shifted up plus a count of one, and the shift drops the
    // count. With 100 bytes in one allocation below and 148 bytes in two up to here, the result is
    // 48.
    return static_cast<size_t>((HeaderOf(p)->totals - HeaderOf(below)->totals) >> kCountBits);
}

char* StackAllocator::TopEnd() const
{
    char* top = Top();
    return top != Bottom() ? top + SizeOf(top) : m_Block;
}

char* StackAllocator::ComputeNextUser() const
{
    return AlignPointer(TopEnd(), 16) + sizeof(Header);
}

void StackAllocator::RaisePeak(uint64_t totals)
{
    // Blocks freed below the top are still part of the running totals, so their share comes off
    // before the comparison with the peak.
    const size_t used = static_cast<size_t>((totals - m_FreedTotals.load(std::memory_order_relaxed)) >> kCountBits);
    if (used > m_PeakRequestedBytes)
        m_PeakRequestedBytes = used;
    UpdatePeakLimit();
}

void StackAllocator::UpdatePeakLimit()
{
    // Works out to (peak + 1) shifted by kCountBits, plus the freed totals. With a peak of 100 and
    // nothing freed, three allocations of 100 bytes together stay below it, while 101 bytes reach
    // it whatever the count. It depends on m_FreedTotals and has to be recomputed whenever that
    // changes.
    m_PeakLimit = TotalsOf(m_PeakRequestedBytes + 1) - 1 + m_FreedTotals.load(std::memory_order_relaxed);
}

void* StackAllocator::PushAllocation(char* user, size_t size)
{
    Header* header = HeaderOf(user);
    char* top = Top();
    const uint64_t totals = HeaderOf(top)->totals + TotalsOf(size);
    // If the top ends at 0x1010 and the request is aligned to 64, the room starts at 0x1040 and
    // user is 0x1080, while m_NextUser is 0x1020. The mark keeps TryFreeTop from taking this
    // header for the start of the room.
    const uintptr_t raised = user != m_NextUser ? kRaised : 0;
    __atomic_store_n(&header->link, reinterpret_cast<uintptr_t>(top) | raised, __ATOMIC_RELAXED);
    __atomic_store_n(&header->totals, totals, __ATOMIC_RELAXED);
    // Comes after both header words: its release store is what lets a reader that acquires the new
    // top see them filled in.
    SetTop(user);
    m_NextUser = AlignPointer(user + size, 16) + sizeof(Header);
    if (totals >= m_PeakLimit)
        RaisePeak(totals);
    return user;
}

void StackAllocator::PopTop()
{
    BeginChange();
    char* top = BlockBelow(Top());
    uint64_t freed = m_FreedTotals.load(std::memory_order_relaxed);
    // The bottom's link carries kRaised but not kFreed, so the walk ends there at the latest. Each
    // block dropped takes its share out of the freed totals, since the new top's totals no longer
    // include it.
    while ((HeaderOf(top)->link & kFreed) != 0)
    {
        char* below = BlockBelow(top);
        freed -= HeaderOf(top)->totals - HeaderOf(below)->totals;
        top = below;
    }
    m_FreedTotals.store(freed, std::memory_order_relaxed);
    SetTop(top);
    EndChange();
    // Recomputed from the new top's end, because several blocks may have gone and the popped
    // header may have been raised, so its position does not tell where the room begins.
    m_NextUser = ComputeNextUser();
    UpdatePeakLimit();
}

uint64_t StackAllocator::LiveTotals() const
{
    const uint64_t countMask = (uint64_t(1) << kCountBits) - 1;
    // Held for the whole read, so the owner cannot release the block while a header in it is being
    // loaded.
    BlockLockScope lock(m_BlockLock);
    for (int implausible = 0;;)
    {
        const uint32_t changes = m_Changes.load(std::memory_order_acquire);
        char* top = __atomic_load_n(&m_LastAlloc, __ATOMIC_ACQUIRE);
        const uint64_t totals = __atomic_load_n(&HeaderOf(top)->totals, __ATOMIC_RELAXED);
        const uint64_t freed = m_FreedTotals.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // The same top before and after, and no slow path in between: the
        // two words belong to one state.
        if ((changes & 1) != 0 || m_Changes.load(std::memory_order_relaxed) != changes ||
            __atomic_load_n(&m_LastAlloc, __ATOMIC_RELAXED) != top)
        {
            SpinYield();
            continue;
        }
        // The top's header may still have been overwritten and rewritten in
        // between (the owner popped below it and pushed back to the same
        // place): out-of-range totals are read again. A stack damaged by a
        // bad free keeps them, so the retries are bounded.
        const uint64_t live = totals - freed;
        // The counts are compared separately because a borrow out of the low bits would spoil the
        // byte part of the difference. Only implausible values use up the 16 tries; retries caused
        // by a change in progress do not count.
        if ((totals >= freed && (totals & countMask) >= (freed & countMask) && (live >> kCountBits) <= m_BlockSize) ||
            ++implausible == 16)
            return live;
        SpinYield();
    }
}

size_t StackAllocator::GetAllocatedMemorySize() const
{
    return static_cast<size_t>(LiveTotals() >> kCountBits);
}

int StackAllocator::GetNumberOfAllocations() const
{
    return static_cast<int>(LiveTotals() & ((uint64_t(1) << kCountBits) - 1));
}

size_t StackAllocator::GetBookKeepingMemorySize() const
{
    return static_cast<size_t>(GetNumberOfAllocations()) * sizeof(Header);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetHeapManager().GetAllocator(kMemTempJobAlloc);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = RaiseAlignment(alignment);
    // An alignment of 64 reserves 64 bytes for the 16-byte header. Since start and this area are
    // both multiples of the alignment, their sum is an aligned user pointer.
    size_t headerArea = RoundUp(sizeof(Header), alignment);
    char* start = AlignPointer(TopEnd(), alignment);
    char* end = m_Block + m_BlockSize;
    // For larger alignments the size is compared with the block size first, so that adding the
    // header area to it cannot wrap around.
    if (alignment == 16)
    {
        if (void* p = TryAllocateInBlock(size))
            return p;
    }
    else if (start >= m_Block && start < end && size <= m_BlockSize &&
             static_cast<size_t>(end - start) >= RoundUp(size + headerArea, alignment))
    {
        return PushAllocation(start + headerArea, size);
    }

    BaseAllocator* overflow = OverflowAllocator();
    void* p = overflow->Allocate(size, alignment);
    if (p != nullptr)
    {
        // Counts the size the overflow allocator reports, not the one requested, because
        // TryDeallocate subtracts the same measure and the balance must return to 0 before the
        // block can grow.
        m_OverflowBytes += overflow->GetPtrSize(p);
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
    }
    return p;
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (!InBlock(p))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (!overflow->Contains(p))
            return false;
        // Read before the memory is released, as the pointer can no longer be asked about
        // afterwards.
        uint64_t size = overflow->GetPtrSize(p);
        m_OverflowBytes = size < m_OverflowBytes ? m_OverflowBytes - size : 0;
        overflow->Deallocate(p);
        return true;
    }

    Header* header = HeaderOf(p);
    if ((header->link & kFreed) != 0)
    {
        ErrorString("Temporary allocation freed twice");
        return true;
    }
    if (p == Top())
    {
        PopTop();
        return true;
    }
    // Below the top: marked, and its share of the totals counted as freed
    // until the top comes down to it.
    const size_t size = SizeOf(p);
    // With blocks of 32, 16 and 8 bytes from the bottom up, freeing the middle one leaves the
    // top's totals at 56 bytes and 3 blocks. The freed totals become 16 bytes and 1 block, so
    // readers see 40 bytes in 2 blocks.
    BeginChange();
    m_FreedTotals.store(m_FreedTotals.load(std::memory_order_relaxed) + TotalsOf(size), std::memory_order_relaxed);
    __atomic_store_n(&header->link, header->link | kFreed, __ATOMIC_RELAXED);
    // The allocation above starts where p's room begins unless it is raised;
    // what lies there for a raised one is padding that no header reads.
    char* above = AlignPointer(static_cast<char*>(p) + size, 16) + sizeof(Header);
    // Without this mark TryFreeTop would pop the block above and make p, already freed, the new
    // top.
    if (above <= Top() && (HeaderOf(above)->link & ~kLinkBits) == reinterpret_cast<uintptr_t>(p))
        __atomic_store_n(&HeaderOf(above)->link, HeaderOf(above)->link | kBelowFreed, __ATOMIC_RELAXED);
    EndChange();
    UpdatePeakLimit();
    return true;
}

void StackAllocator::Deallocate(void* p)
{
    if (!TryDeallocate(p))
        ErrorString("Temporary allocation freed on a thread that does not own it; it is not freed");
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    alignment = RaiseAlignment(alignment);

    if (!InBlock(p))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (!overflow->Contains(p))
            return nullptr;
        uint64_t oldSize = overflow->GetPtrSize(p);
        void* q = overflow->Reallocate(p, size, alignment);
        if (q == nullptr)
            return nullptr;
        uint64_t newSize = overflow->GetPtrSize(q);
        // Adds before subtracting so that the unsigned value does not dip below zero: 100 live
        // bytes with a block going from 40 to 70 give 130.
        m_OverflowBytes = m_OverflowBytes + newSize > oldSize ? m_OverflowBytes + newSize - oldSize : 0;
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
        return q;
    }

    size_t oldSize = SizeOf(p);
    char* end = m_Block + m_BlockSize;
    char* freeStart = AlignPointer(TopEnd(), alignment);
    size_t freeBytes = freeStart < end ? static_cast<size_t>(end - freeStart) : 0;
    bool aligned = reinterpret_cast<uintptr_t>(p) % alignment == 0;
    char* top = Top();
    // The allocation right above p, and whether p is in the chain at all.
    char* above = nullptr;
    char* found = top;
    // Costs one step per allocation above p. Ending at the bottom means p is not in the chain, and
    // the in-place path is then refused.
    while (found != p && found != Bottom())
    {
        above = found;
        found = BlockBelow(found);
    }
    // Only the top can grow in place, as any other block has a neighbour behind it; shrinking
    // works anywhere in the chain. If the top has 32 bytes at 0x1010 and the block ends at 0x1100,
    // 208 bytes are free and sizes up to 239 are accepted.
    if (found == p && (p == top || oldSize >= size) && aligned && size < freeBytes + oldSize)
    {
        // The size lives in the totals of this allocation and of every one
        // above it.
        BeginChange();
        for (char* block = top;; block = BlockBelow(block))
        {
            Header* header = HeaderOf(block);
            // Shifting p and all blocks above it by the same difference changes p's size alone.
            // With 32, 16 and 8 bytes, shrinking the middle one to 10 turns the byte totals 48 and
            // 56 into 42 and 50, and the last block still measures 8.
            __atomic_store_n(&header->totals, header->totals - TotalsOf(oldSize) + TotalsOf(size), __ATOMIC_RELAXED);
            if (block == p)
                break;
        }
        // The allocation above no longer starts where this one's room begins.
        if (above != nullptr && size < oldSize)
            __atomic_store_n(&HeaderOf(above)->link, HeaderOf(above)->link | kRaised, __ATOMIC_RELAXED);
        EndChange();
        if (p == top)
        {
            // Needed only for the top: bytes given up by a lower block stay unused until the
            // blocks above it are popped.
            m_NextUser = ComputeNextUser();
            const uint64_t totals = HeaderOf(top)->totals;
            if (totals >= m_PeakLimit)
                RaisePeak(totals);
        }
        return p;
    }

    return MoveToNewBlock(p, oldSize, size, alignment);
}

bool StackAllocator::Contains(const void* p)
{
    // The top lies in the block.
    if (!IsEmpty() && InBlock(p))
        return true;
    return OverflowAllocator()->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p)
{
    return InBlock(p) ? SizeOf(p) : OverflowAllocator()->GetPtrSize(p);
}

size_t StackAllocator::ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak)
{
    // A block of 65536 bytes with a peak of 100000 needs 165536 and gets 262144. A block of
    // 1048576 with a peak of 500000 passes the doubling limit and gets 2097152.
    uint64_t target = overflowPeak + blockSize;
    uint64_t size = 1;
    while (size < target && size < kMaxBlockSize)
        size = size < kGrowthDoublingLimit ? size * 2 : size + kGrowthStep;
    return static_cast<size_t>(size < kMaxBlockSize ? size : kMaxBlockSize);
}

void StackAllocator::FrameMaintenance(bool)
{
    // A peak of 0 means the block has sufficed since it was last replaced. Live overflow memory
    // postpones the growth, because the peak may still rise.
    if (!IsEmpty() || m_OverflowBytes != 0 || m_OverflowPeak == 0)
        return;
    size_t newSize = ComputeGrownBlockSize(m_BlockSize, m_OverflowPeak);
    if (newSize <= m_BlockSize)
        return; // at the largest block already
    // Obtained before the old block is given up, so a failure leaves the stack usable and the
    // recorded peak in place.
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(newSize));
    if (block == nullptr)
        return; // keep the old block; try again next frame
    char* old = m_Block;
    const size_t oldSize = m_BlockSize;
    {
        BlockLockScope lock(m_BlockLock);
        SetBlock(block, newSize);
    }
    // Released only after the swap under the lock: a reader that held the lock before it may have
    // been loading the header of a top popped meanwhile.
    LowLevelAllocator::Free(old, oldSize);
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

bool StackAllocator::SetBlockSize(size_t size)
{
    if (!IsEmpty())
    {
        ErrorString("The temporary allocator's size can only change while it holds no allocation");
        return false;
    }
    if (size == 0 || size > kMaxBlockSize)
        return false;
    // Taken before the reallocation itself, since that call may already move or release the memory
    // a reader is looking at. A null result returns before SetBlock and leaves the fields
    // unchanged.
    BlockLockScope lock(m_BlockLock);
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, size));
    if (block == nullptr)
        return false;
    SetBlock(block, size);
    return true;
}
