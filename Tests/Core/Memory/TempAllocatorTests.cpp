#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <vector>
#include "MemoryTestSupport.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace temp_allocator_tests
{
namespace
{
uint32_t WordBefore(const void* p, size_t back)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(p) - back, sizeof(word));
    return word;
}

void WriteWordBefore(void* p, size_t back, uint32_t word)
{
    memcpy(static_cast<char*>(p) - back, &word, sizeof(word));
}

BaseAllocator* OverflowAllocator() { return GetHeapManager().GetAllocator(kMemTempOverflow); }
}

// ---------------------------------------------------------------------------
// StackAllocator

struct FreeOrderCase
{
    const char* name;
    std::vector<int> frees;  // indices into A, B, C
    int nextLandsOn;         // index whose address the next allocation reuses, -1: none of them
    int liveAfter;
};

TEST(StackAllocator, FreeOrderMovesTheTopAsExpected)
{
    const FreeOrderCase cases[] = {
        { "B then C leaves A on top", { 1, 2 }, 1, 1 },
        { "B, C then A empties the stack", { 1, 2, 0 }, 0, 0 },
        { "C first moves the top to B", { 2 }, 2, 2 },
        { "C then A moves the top to B", { 2, 0 }, 2, 1 },
        { "A then B only marks them", { 0, 1 }, -1, 1 },
        { "A, B then C pops everything", { 0, 1, 2 }, 0, 0 },
    };
    for (const FreeOrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StackAllocator stack(65536, "ALLOC_TEST_STACK");
        void* blocks[3];
        for (void*& b : blocks)
            b = stack.Allocate(100, 16);
        for (int index : c.frees)
            stack.Deallocate(blocks[index]);
        EXPECT_EQ(c.liveAfter, stack.GetNumberOfAllocations());
        EXPECT_EQ(static_cast<size_t>(c.liveAfter) * 100, stack.GetAllocatedMemorySize());
        EXPECT_EQ(c.liveAfter == 0, stack.IsEmpty());

        void* next = stack.Allocate(100, 16);
        if (c.nextLandsOn >= 0)
        {
            EXPECT_EQ(blocks[c.nextLandsOn], next);
        }
        else
        {
            EXPECT_GT(next, blocks[2]);
        }
    }
}

// Freeing the top, inline or through the full path, gives back exactly the
// room above the block below it: the next 16-byte aligned request starts at
// that block's end rounded up to 16, whatever the freed block's alignment or
// a shrink of the block below did in between.
struct TopRoomCase
{
    const char* name;
    size_t topAlignment;
    size_t belowShrinksTo; // 0: the block below keeps its 100 bytes
    bool freesInline;      // the inline path may take it
    bool freedBelowFirst;  // a freed block sits between the two
};

TEST(StackAllocator, FreeingTheTopGivesBackExactlyItsRoom)
{
    const TopRoomCase cases[] = {
        { "plain top", 16, 0, true, false },
        { "over-aligned top", 256, 0, false, false },
        { "block below shrank", 16, 20, false, false },
        { "freed block below pops too", 16, 0, true, true },
    };
    for (const TopRoomCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StackAllocator stack(65536, "ALLOC_TEST_STACK");
        char* below = static_cast<char*>(stack.Allocate(100, 16));
        void* between = c.freedBelowFirst ? stack.Allocate(40, 16) : nullptr;
        void* top = stack.Allocate(30, c.topAlignment);
        ASSERT_TRUE(below != nullptr && top != nullptr);
        size_t belowSize = 100;
        if (c.belowShrinksTo != 0)
        {
            ASSERT_EQ(below, stack.Reallocate(below, c.belowShrinksTo, 16));
            belowSize = c.belowShrinksTo;
        }
        if (between != nullptr)
            stack.Deallocate(between);

        const bool inlined = stack.TryFreeTop(top);
        EXPECT_EQ(c.freesInline, inlined);
        if (!inlined)
            stack.Deallocate(top);
        EXPECT_EQ(1, stack.GetNumberOfAllocations());
        EXPECT_EQ(belowSize, stack.GetAllocatedMemorySize());

        const uintptr_t belowEnd = reinterpret_cast<uintptr_t>(below) + belowSize;
        char* next = static_cast<char*>(stack.TryAllocateInBlock(30));
        EXPECT_EQ(((belowEnd + 15) & ~uintptr_t(15)) + sizeof(StackAllocator::Header), reinterpret_cast<uintptr_t>(next));
        EXPECT_EQ(belowSize + 30, stack.GetAllocatedMemorySize());
        EXPECT_TRUE(stack.TryFreeTop(next));
        stack.Deallocate(below);
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
        EXPECT_EQ(130u + (c.freedBelowFirst ? 40 : 0), stack.GetPeakAllocatedMemorySize());
    }
}

TEST(StackAllocator, AllocationsAreAlignedAndInsideTheBlock)
{
    StackAllocator stack(65536, "ALLOC_TEST_STACK");
    const size_t alignments[] = { 1, 16, 32, 64, 256 };
    std::vector<void*> blocks;
    for (size_t alignment : alignments)
    {
        void* p = stack.Allocate(10, alignment);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % (alignment < 16 ? 16 : alignment));
        EXPECT_TRUE(stack.Contains(p));
        EXPECT_EQ(10u, stack.GetPtrSize(p));
        blocks.push_back(p);
    }
    EXPECT_EQ(static_cast<int>(blocks.size()) * 16, static_cast<int>(stack.GetBookKeepingMemorySize()));
    for (size_t i = blocks.size(); i-- > 0;)
        stack.Deallocate(blocks[i]);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetBookKeepingMemorySize());
}

// The inline fit at the block's end: a request that ends exactly at the end
// fits, nothing more does, not even an empty request once the top reaches the
// end, nor anything on a retired stack or on the one a thread without a stack
// holds.
TEST(StackAllocator, InlineFitStopsAtTheBlockEnd)
{
    StackAllocator stack(64, "ALLOC_TEST_STACK");
    EXPECT_EQ(nullptr, stack.TryAllocateInBlock(49));
    char* whole = static_cast<char*>(stack.TryAllocateInBlock(48));
    ASSERT_NE(nullptr, whole);
    EXPECT_TRUE(stack.Contains(whole + 47));
    EXPECT_EQ(nullptr, stack.TryAllocateInBlock(0));
    EXPECT_EQ(nullptr, stack.TryAllocateInBlock(1));
    EXPECT_TRUE(stack.TryFreeTop(whole));
    char* empty = static_cast<char*>(stack.TryAllocateInBlock(0));
    EXPECT_EQ(whole, empty);
    EXPECT_TRUE(stack.TryFreeTop(empty));

    stack.Retire();
    for (size_t size : { size_t(0), size_t(1), size_t(16), ~size_t(0) })
        EXPECT_EQ(nullptr, stack.TryAllocateInBlock(size));

    std::thread([] {
        StackAllocator* none = t_ThreadTempAllocator;
        ASSERT_NE(nullptr, none);
        EXPECT_EQ(nullptr, GetHeapManager().GetTempAllocator()->GetCurrentAllocator());
        for (size_t size : { size_t(0), size_t(1), size_t(16), ~size_t(0) })
            EXPECT_EQ(nullptr, none->TryAllocateInBlock(size));
        int local = 0;
        EXPECT_FALSE(none->TryFreeTop(nullptr));
        EXPECT_FALSE(none->TryFreeTop(&local));
        ORVIX_FREE(kMemTempAlloc, nullptr);
    }).join();
}

TEST(StackAllocator, RequestThatDoesNotFitGoesToTheJobAllocator)
{
    StackAllocator stack(4096, "ALLOC_TEST_STACK");
    BaseAllocator* job = GetHeapManager().GetAllocator(kMemTempJobAlloc);
    size_t jobUsed = job->GetAllocatedMemorySize();
    void* small = stack.Allocate(1000, 16);
    void* big = stack.Allocate(5000, 16);
    ASSERT_NE(nullptr, big);
    EXPECT_TRUE(job->Contains(big));
    EXPECT_TRUE(stack.Contains(big)); // through the job allocator
    EXPECT_EQ(5000u, stack.GetPtrSize(big));
    EXPECT_EQ(5000u, stack.GetOverflowBytes());
    EXPECT_EQ(1000u, stack.GetAllocatedMemorySize());

    stack.Deallocate(big);
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    EXPECT_EQ(5000u, stack.GetOverflowPeak());
    EXPECT_EQ(ThreadsafeLinearAllocator::kFreedMarker, WordBefore(big, 4));
    EXPECT_EQ(jobUsed, job->GetAllocatedMemorySize());
    stack.Deallocate(small);
}

TEST(StackAllocator, ForeignPointerIsNotTakenForAnOverflowBlock)
{
    StackAllocator stack(4096, "ALLOC_TEST_STACK");
    void* foreign = MallocInternal(64, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_FALSE(stack.TryDeallocate(foreign));
    EXPECT_TRUE(GetHeapManager().GetAllocator(kMemDefault)->Contains(foreign));
    FreeWithLabel(foreign, kMemDefault);
}

struct GrowthCase
{
    size_t blockSize;
    uint64_t overflowPeak;
    size_t grown;
};

TEST(StackAllocator, GrownBlockSizeDoublesThenStepsByAMegabyte)
{
    const GrowthCase cases[] = {
        { 65536, 70000, 262144 },       // 131,072 is below 135,536
        { 65536, 1000, 131072 },
        { 65536, 65536, 131072 },
        { 1048576, 1, 2097152 },
        { 1048576, 2097152, 3145728 },  // past 1 MB: 1 MB steps
        { 262144, 5000000, 6291456 },   // 5,262,144: 1 MB, 2 MB ... 6 MB
        { StackAllocator::kMaxBlockSize - 1048576, 5000000000ull, StackAllocator::kMaxBlockSize },
        { StackAllocator::kMaxBlockSize, 1, StackAllocator::kMaxBlockSize },
    };
    for (const GrowthCase& c : cases)
        EXPECT_EQ(c.grown, StackAllocator::ComputeGrownBlockSize(c.blockSize, c.overflowPeak))
            << c.blockSize << " + " << c.overflowPeak;
}

TEST(StackAllocator, FrameMaintenanceGrowsOnlyAnIdleStackThatOverflowed)
{
    StackAllocator stack(65536, "ALLOC_TEST_STACK");
    stack.FrameMaintenance(false); // never overflowed
    EXPECT_EQ(65536u, stack.GetBlockSize());

    void* keep = stack.Allocate(16, 16);
    void* over = stack.Allocate(70000, 16);
    stack.Deallocate(over);
    stack.FrameMaintenance(false); // not empty
    EXPECT_EQ(65536u, stack.GetBlockSize());
    stack.Deallocate(keep);

    stack.FrameMaintenance(false);
    EXPECT_EQ(262144u, stack.GetBlockSize());
    EXPECT_EQ(262144u, stack.GetReservedMemorySize());
    EXPECT_EQ(0u, stack.GetOverflowPeak());
    void* fits = stack.Allocate(70000, 16);
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    stack.Deallocate(fits);
}

TEST(StackAllocator, ReallocateInPlaceOrByCopy)
{
    StackAllocator stack(65536, "ALLOC_TEST_STACK");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    memset(a, 'a', 100);
    memset(b, 'b', 100);

    // The top grows where it is.
    EXPECT_EQ(b, stack.Reallocate(b, 4000, 16));
    EXPECT_EQ(4000u, stack.GetPtrSize(b));
    EXPECT_EQ(4100u, stack.GetAllocatedMemorySize());

    // Below the top: shrinking stays, growing moves.
    EXPECT_EQ(a, stack.Reallocate(a, 50, 16));
    char* moved = static_cast<char*>(stack.Reallocate(a, 200, 16));
    EXPECT_NE(a, moved);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ('a', moved[i]);
    EXPECT_EQ(2, stack.GetNumberOfAllocations());

    // Too large for the block: into the overflow, contents kept.
    char* out = static_cast<char*>(stack.Reallocate(b, 100000, 16));
    ASSERT_NE(nullptr, out);
    EXPECT_TRUE(GetHeapManager().GetAllocator(kMemTempJobAlloc)->Contains(out));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ('b', out[i]);
    stack.Deallocate(out);
    stack.Deallocate(moved);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, DoubleFreeIsReported)
{
    StackAllocator stack(65536, "ALLOC_TEST_STACK");
    void* a = stack.Allocate(10, 16);
    void* b = stack.Allocate(10, 16);
    stack.Deallocate(a);
    LogCapture capture;
    stack.Deallocate(a);
    EXPECT_EQ(1, capture.CountErrors());
    EXPECT_EQ(1, stack.GetNumberOfAllocations());
    stack.Deallocate(b);
}

// Blocks freed below the top stay until the top comes down to them: freeing
// the top, inline or through the full path, then pops every freed block under
// it, even when the top is over-aligned or a stale header of an earlier top
// lies in the padding under it.
struct FreedBelowCase
{
    const char* name;
    std::vector<size_t> alignments;  // pushed in order above a 100-byte base
    std::vector<int> freedBelow;     // indices freed while below the top
    bool staleHeaderUnderTop;        // a freed 16-byte top once sat where the top's room began
    bool freesInline;
};

TEST(StackAllocator, FreeingTheTopPopsTheFreedBlocksUnderIt)
{
    const FreedBelowCase cases[] = {
        { "one freed block", { 16, 16 }, { 0 }, false, true },
        { "two freed blocks", { 16, 16, 16 }, { 1, 0 }, false, true },
        { "freed in push order", { 16, 16, 16 }, { 0, 1 }, false, true },
        { "over-aligned top", { 16, 256 }, { 0 }, false, false },
        { "over-aligned freed block", { 256, 16 }, { 0 }, false, true },
        { "stale header under an over-aligned top", { 16, 256 }, { 0 }, true, false },
    };
    for (const FreedBelowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StackAllocator stack(65536, "ALLOC_TEST_STACK");
        char* base = static_cast<char*>(stack.Allocate(100, 16));
        std::vector<char*> blocks;
        for (size_t i = 0; i < c.alignments.size(); ++i)
        {
            if (c.staleHeaderUnderTop && i + 1 == c.alignments.size())
            {
                EXPECT_TRUE(stack.TryFreeTop(stack.Allocate(8, 16)));
            }
            blocks.push_back(static_cast<char*>(stack.Allocate(40, c.alignments[i])));
            ASSERT_NE(nullptr, blocks.back());
        }
        for (int index : c.freedBelow)
            stack.Deallocate(blocks[static_cast<size_t>(index)]);
        EXPECT_EQ(static_cast<int>(blocks.size() - c.freedBelow.size()) + 1, stack.GetNumberOfAllocations());

        const bool inlined = stack.TryFreeTop(blocks.back());
        EXPECT_EQ(c.freesInline, inlined);
        if (!inlined)
            stack.Deallocate(blocks.back());
        EXPECT_EQ(1, stack.GetNumberOfAllocations());
        EXPECT_EQ(100u, stack.GetAllocatedMemorySize());
        EXPECT_EQ(base + 128, stack.TryAllocateInBlock(30));
        EXPECT_EQ(130u, stack.GetAllocatedMemorySize());
        EXPECT_EQ(100u + 40 * blocks.size(), stack.GetPeakAllocatedMemorySize());
    }
}

// The memory manager's inline entry points on the thread's stack: a block
// freed under the top is popped with it, the statistics stay exact and the
// next request reuses the freed room.
TEST(StackAllocator, EntryPointsPopAFreedBlockWithTheTop)
{
    StackAllocator* stack = GetHeapManager().GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);
    const size_t used = stack->GetAllocatedMemorySize();
    const int count = stack->GetNumberOfAllocations();
    void* a = ORVIX_MALLOC(kMemTempAlloc, 64);
    void* b = ORVIX_MALLOC(kMemTempAlloc, 48);
    void* c = ORVIX_MALLOC(kMemTempAlloc, 32);
    ASSERT_TRUE(stack->Contains(a) && stack->Contains(b) && stack->Contains(c));
    ORVIX_FREE(kMemTempAlloc, b);
    EXPECT_EQ(used + 96, stack->GetAllocatedMemorySize());
    ORVIX_FREE(kMemTempAlloc, c);
    EXPECT_EQ(used + 64, stack->GetAllocatedMemorySize());
    EXPECT_EQ(count + 1, stack->GetNumberOfAllocations());
    void* d = ORVIX_MALLOC(kMemTempAlloc, 16);
    EXPECT_EQ(b, d);
    ORVIX_FREE(kMemTempAlloc, d);
    ORVIX_FREE(kMemTempAlloc, a);
    EXPECT_EQ(used, stack->GetAllocatedMemorySize());
    EXPECT_EQ(count, stack->GetNumberOfAllocations());
}

// Used bytes, live count, bookkeeping, peak and every block's size follow a
// plain model through a long mix of pushes (inline and full path, plain and
// over-aligned), frees in any order, and in-place and moving reallocations.
TEST(StackAllocator, StatisticsFollowEveryMixOfOperations)
{
    struct Live
    {
        char* p;
        size_t size;
        unsigned char fill;
    };
    // Large enough that the holes out-of-order frees leave never push the
    // top past the end: an overflow block is not counted here.
    StackAllocator stack(16 << 20, "ALLOC_TEST_STACK");
    std::mt19937 random(20261220u);
    std::vector<Live> live;
    size_t used = 0, peak = 0;
    const size_t alignments[] = { 16, 16, 16, 64, 256 };
    for (int step = 0; step < 20000; ++step)
    {
        SCOPED_TRACE(step);
        const unsigned action = random() % 100;
        if (live.empty() || (action < 45 && live.size() < 200))
        {
            const size_t size = random() % 600;
            const size_t alignment = alignments[random() % 5];
            char* p = nullptr;
            if (alignment == 16 && (random() & 1) != 0)
                p = static_cast<char*>(stack.TryAllocateInBlock(size));
            if (p == nullptr)
                p = static_cast<char*>(stack.Allocate(size, alignment));
            ASSERT_NE(nullptr, p);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignment);
            const unsigned char fill = static_cast<unsigned char>(step);
            memset(p, fill, size);
            live.push_back({ p, size, fill });
            used += size;
        }
        else if (action < 85)
        {
            // Mostly the newest blocks, sometimes any.
            const size_t index = (random() & 3) != 0 ? live.size() - 1 - random() % std::min<size_t>(live.size(), 3)
                                                     : random() % live.size();
            const Live gone = live[index];
            for (size_t i = 0; i < gone.size; ++i)
                ASSERT_EQ(gone.fill, static_cast<unsigned char>(gone.p[i]));
            if (!stack.TryFreeTop(gone.p))
                stack.Deallocate(gone.p);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
            used -= gone.size;
        }
        else
        {
            const size_t index = random() % live.size();
            Live& block = live[index];
            const size_t size = (random() & 1) != 0 ? block.size / 2 : block.size + random() % 300;
            char* q = static_cast<char*>(stack.Reallocate(block.p, size, 16));
            ASSERT_NE(nullptr, q);
            for (size_t i = 0; i < std::min(size, block.size); ++i)
                ASSERT_EQ(block.fill, static_cast<unsigned char>(q[i]));
            memset(q, block.fill, size);
            if (q != block.p) // both were live for a moment
                peak = std::max(peak, used + size);
            used = used - block.size + size;
            block.p = q;
            block.size = size;
        }
        peak = std::max(peak, used);
        ASSERT_EQ(used, stack.GetAllocatedMemorySize());
        ASSERT_EQ(static_cast<int>(live.size()), stack.GetNumberOfAllocations());
        ASSERT_EQ(live.size() * sizeof(StackAllocator::Header), stack.GetBookKeepingMemorySize());
        ASSERT_EQ(peak, stack.GetPeakAllocatedMemorySize());
        ASSERT_EQ(live.empty(), stack.IsEmpty());
        if (step % 64 == 0)
        {
            for (const Live& block : live)
                ASSERT_EQ(block.size, stack.GetPtrSize(block.p));
        }
    }
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    while (!live.empty())
    {
        stack.Deallocate(live.front().p);
        live.erase(live.begin());
    }
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_EQ(peak, stack.GetPeakAllocatedMemorySize());
}

TEST(StackAllocator, BlockLargerThanTheTotalsCanHoldIsRefused)
{
    StackAllocator stack(4096, "ALLOC_TEST_STACK");
    EXPECT_FALSE(stack.SetBlockSize(StackAllocator::kMaxBlockSize + 1));
    EXPECT_EQ(4096u, stack.GetBlockSize());
    void* p = stack.Allocate(100, 16);
    EXPECT_TRUE(stack.Contains(p));
    stack.Deallocate(p);
}

// A stale pointer whose header a later allocation overwrote: its size is
// read without following the garbage link.
TEST(StackAllocator, StalePointerSizeDoesNotFollowAnOverwrittenLink)
{
    StackAllocator stack(65536, "ALLOC_TEST_STACK");
    void* below = stack.Allocate(32, 16);
    void* stale = stack.Allocate(64, 16);
    stack.Deallocate(stale);
    stack.Deallocate(below);
    char* over = static_cast<char*>(stack.Allocate(256, 16));
    ASSERT_EQ(below, over);
    memset(over, 0xAB, 256);
    EXPECT_EQ(0u, stack.GetPtrSize(stale));
    EXPECT_EQ(256u, stack.GetPtrSize(over));
    EXPECT_EQ(256u, stack.GetAllocatedMemorySize());
    stack.Deallocate(over);
    EXPECT_TRUE(stack.IsEmpty());
}

// Another thread reads the statistics while the owner pushes, frees out of
// order, reallocates in place and grows its block: every value read is one
// the stack actually passed through.
TEST(StackAllocator, ReaderOnAnotherThreadSeesOnlyRealStates)
{
    StackAllocator stack(4096, "ALLOC_TEST_STACK");
    // Sizes whose sums are all distinct, so a mix of two states shows.
    auto cycle = [&stack](const std::function<void()>& observe) {
        char* a = static_cast<char*>(stack.Allocate(100, 16));
        observe();
        char* b = static_cast<char*>(stack.Allocate(210, 64));
        observe();
        char* c = static_cast<char*>(stack.Allocate(430, 16));
        observe();
        stack.Reallocate(c, 870, 16); // the top grows in place
        observe();
        stack.Reallocate(a, 30, 16);  // below the top: shrinks in place
        observe();
        stack.Deallocate(b);          // marked only
        observe();
        if (!stack.TryFreeTop(c))     // pops c and b
            stack.Deallocate(c);
        observe();
        stack.Deallocate(a);
        observe();
    };
    std::set<size_t> usedStates{ 0 };
    std::set<int> countStates{ 0 };
    cycle([&] {
        usedStates.insert(stack.GetAllocatedMemorySize());
        countStates.insert(stack.GetNumberOfAllocations());
    });
    ASSERT_EQ(8u, usedStates.size());

    std::atomic<bool> done(false);
    std::thread owner([&] {
        for (int i = 0; i < 20000; ++i)
        {
            cycle([] {});
            if (i % 2000 == 0)
            {
                // Overflow, then grow the block at the idle point.
                void* over = stack.Allocate(stack.GetBlockSize() + 1, 16);
                stack.Deallocate(over);
                stack.FrameMaintenance(false);
            }
        }
        done = true;
    });
    int reads = 0, strays = 0;
    while (!done)
    {
        if (usedStates.count(stack.GetAllocatedMemorySize()) == 0)
            ++strays;
        if (countStates.count(stack.GetNumberOfAllocations()) == 0)
            ++strays;
        ++reads;
    }
    owner.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(0, strays);
    EXPECT_GT(stack.GetBlockSize(), 4096u);
    EXPECT_TRUE(stack.IsEmpty());
}

// ---------------------------------------------------------------------------
// TLSAllocator

TEST(TLSAllocator, ThreadWithoutAStackGetsNothing)
{
    TLSAllocator<StackAllocator>* temp = GetHeapManager().GetTempAllocator();
    std::thread([temp] {
        EXPECT_FALSE(temp->IsAvailable());
        EXPECT_EQ(nullptr, temp->Allocate(16, 16));
        EXPECT_EQ(nullptr, temp->Reallocate(nullptr, 16, 16));
        int local = 0;
        EXPECT_FALSE(temp->TryDeallocate(&local));
        EXPECT_FALSE(temp->Contains(&local));
        temp->FrameMaintenance(false);
    }).join();
}

TEST(TLSAllocator, EachThreadHasItsOwnStackAndTheStatisticsSumThem)
{
    TLSAllocator<StackAllocator>* temp = GetHeapManager().GetTempAllocator();
    size_t used = temp->GetAllocatedMemorySize();
    void* mainBlock = temp->Allocate(300, 16);
    EXPECT_EQ(used + 300, temp->GetAllocatedMemorySize());

    std::atomic<int> step(0);
    void* workerBlock = nullptr;
    std::thread worker([&] {
        GetHeapManager().ThreadInitialize(0);
        workerBlock = temp->Allocate(500, 16);
        EXPECT_FALSE(temp->Contains(mainBlock)); // another thread's stack
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        temp->Deallocate(workerBlock);
        GetHeapManager().ThreadCleanup();
    });
    while (step != 1)
        std::this_thread::yield();
    EXPECT_EQ(used + 800, temp->GetAllocatedMemorySize());
    EXPECT_FALSE(temp->Contains(workerBlock));
    step = 2;
    worker.join();
    EXPECT_EQ(used + 300, temp->GetAllocatedMemorySize());
    temp->Deallocate(mainBlock);
}

TEST(TLSAllocator, OnlyOneInstanceIsAllowed)
{
    LogCapture capture;
    {
        TLSAllocator<StackAllocator> second("ALLOC_SECOND_TLS");
    }
    ASSERT_EQ(1u, capture.Messages().size());
    EXPECT_EQ("Only one instance of the TLS allocator is allowed because of TLS implementation", capture.Messages()[0].text);
}

// ---------------------------------------------------------------------------
// ThreadsafeLinearAllocator

TEST(ThreadsafeLinearAllocator, AllocationsCarryTheLinearHeader)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEST_JOB");
    void* p = job.Allocate(1000, 64);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 64);
    EXPECT_EQ(1000u, WordBefore(p, 12));
    uint32_t location = WordBefore(p, 8);
    EXPECT_EQ(0u, location & 1);           // not an overflow
    EXPECT_EQ(0u, (location >> 1) & 0xFF); // block 0
    EXPECT_GE(location >> 9, 12u);         // user - raw start
    EXPECT_EQ(ThreadsafeLinearAllocator::kLiveMarker, WordBefore(p, 4));
    EXPECT_EQ(1000u, job.GetPtrSize(p));
    EXPECT_TRUE(job.Contains(p));
    EXPECT_EQ(262144u, job.GetReservedMemorySize());
    EXPECT_EQ(1000u + 64 + 11, job.GetAllocatedMemorySize());

    job.Deallocate(p);
    EXPECT_EQ(ThreadsafeLinearAllocator::kFreedMarker, WordBefore(p, 4));
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
}

TEST(ThreadsafeLinearAllocator, LargeRequestsGoStraightToTheOverflowLabel)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEST_JOB");
    size_t overflowUsed = OverflowAllocator()->GetAllocatedMemorySize();
    char* p = static_cast<char*>(job.Allocate(300000, 16));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1, job.GetNumberOfOverflowAllocations());
    EXPECT_EQ(1u, WordBefore(p, 8) & 1);
    EXPECT_EQ(overflowUsed + 300000 + 16 + 11, OverflowAllocator()->GetAllocatedMemorySize());
    EXPECT_TRUE(OverflowAllocator()->Contains(p - 16));
    EXPECT_TRUE(job.Contains(p));
    EXPECT_FALSE(job.Contains(p + 16));
    EXPECT_EQ(0u, job.GetAllocatedMemorySize()); // blocks only
    memset(p, 1, 300000);

    job.Deallocate(p);
    EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());
    EXPECT_EQ(overflowUsed, OverflowAllocator()->GetAllocatedMemorySize());
    EXPECT_FALSE(job.Contains(p));
}

TEST(ThreadsafeLinearAllocator, OverflowsOnceEveryBlockIsFullUntilOneEmpties)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEST_JOB");
    std::vector<void*> full;
    for (int i = 0; i < 64; ++i) // one per block: two do not fit a block
        full.push_back(job.Allocate(200000, 16));
    EXPECT_EQ(64, job.GetNumberOfBlocks());
    EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());

    void* over = job.Allocate(200000, 16);
    void* smallOver = job.Allocate(100, 16);
    EXPECT_EQ(2, job.GetNumberOfOverflowAllocations());
    EXPECT_EQ(64, job.GetNumberOfBlocks());

    // The emptied block becomes current at once and starts again at its base.
    job.Deallocate(full[10]);
    void* reused = job.Allocate(100, 16);
    EXPECT_EQ(full[10], reused);
    EXPECT_EQ(2, job.GetNumberOfOverflowAllocations());

    job.Deallocate(reused);
    job.Deallocate(over);
    job.Deallocate(smallOver);
    for (int i = 0; i < 64; ++i)
        if (i != 10)
            job.Deallocate(full[i]);
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
    EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());
    EXPECT_EQ(64u * 262144, job.GetReservedMemorySize()); // blocks are kept
}

TEST(ThreadsafeLinearAllocator, CurrentBlockIsNotRewoundWhenItEmpties)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEST_JOB");
    void* a = job.Allocate(100, 16);
    job.Deallocate(a);
    void* b = job.Allocate(100, 16);
    EXPECT_GT(b, a);
    job.Deallocate(b);
}

TEST(ThreadsafeLinearAllocator, DamagedOrFreedMarkerIsReportedAndNotTrusted)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEST_JOB");
    void* p = job.Allocate(100, 16);
    void* keep = job.Allocate(100, 16);
    size_t used = job.GetAllocatedMemorySize();

    WriteWordBefore(p, 4, 0x12345678);
    {
        LogCapture capture;
        job.Deallocate(p);
        EXPECT_EQ(1, capture.CountErrors());
    }
    EXPECT_EQ(used, job.GetAllocatedMemorySize()); // the block's count was not touched

    WriteWordBefore(p, 4, ThreadsafeLinearAllocator::kLiveMarker);
    job.Deallocate(p);
    {
        LogCapture capture;
        job.Deallocate(p); // freed twice
        EXPECT_EQ(1, capture.CountErrors());
    }
    job.Deallocate(keep);
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
}

TEST(ThreadsafeLinearAllocator, ReallocateKeepsALargeEnoughBlock)
{
    ThreadsafeLinearAllocator job(262144, 64, "ALLOC_TEST_JOB");
    char* p = static_cast<char*>(job.Allocate(500, 16));
    memset(p, 'x', 500);
    EXPECT_EQ(p, job.Reallocate(p, 300, 16));
    EXPECT_EQ(500u, job.GetPtrSize(p)); // the stored size stays
    char* q = static_cast<char*>(job.Reallocate(p, 2000, 16));
    ASSERT_NE(p, q);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ('x', q[i]);
    EXPECT_EQ(ThreadsafeLinearAllocator::kFreedMarker, WordBefore(p, 4));
    job.Deallocate(q);

    void* foreign = MallocInternal(64, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_EQ(nullptr, job.Reallocate(foreign, 128, 16));
    EXPECT_FALSE(job.TryDeallocate(foreign));
    FreeWithLabel(foreign, kMemDefault);
}

// Short-lived blocks freed where they were allocated: the thread's chunk
// starts over when full, instead of moving on through the block and on to a
// second one; a block still live in the chunk (or freed on another thread)
// keeps it from starting over.
TEST(ThreadsafeLinearAllocator, FullChunkWithNothingLiveStartsOver)
{
    const size_t kChunkSize = 262144 / 16;
    const size_t kPairs = 40 * 262144 / (256 + 27); // far more than one block holds
    {
        ThreadsafeLinearAllocator job(262144, 4, "ALLOC_TEST_JOB");
        void* first = job.Allocate(256, 16);
        job.Deallocate(first);
        int backToFirst = 0;
        for (size_t i = 0; i < kPairs; ++i)
        {
            void* p = job.Allocate(256, 16);
            ASSERT_NE(nullptr, p);
            backToFirst += p == first;
            job.Deallocate(p);
        }
        EXPECT_EQ(1, job.GetNumberOfBlocks());
        EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());
        EXPECT_GE(backToFirst, int(kPairs * (256 + 27) / kChunkSize) - 1);
    }
    {
        ThreadsafeLinearAllocator job(262144, 4, "ALLOC_TEST_JOB");
        char* keep = static_cast<char*>(job.Allocate(100, 16));
        memset(keep, 'k', 100);
        for (size_t i = 0; i < kPairs; ++i)
        {
            char* p = static_cast<char*>(job.Allocate(256, 16));
            ASSERT_NE(nullptr, p);
            ASSERT_TRUE(p + 256 <= keep - ThreadsafeLinearAllocator::kHeaderSize ||
                        p - ThreadsafeLinearAllocator::kHeaderSize >= keep + 100);
            memset(p, 'x', 256);
            job.Deallocate(p);
        }
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ('k', keep[i]);
        // The chunk holding keep was given up; the next one starts over.
        EXPECT_EQ(1, job.GetNumberOfBlocks());
        job.Deallocate(keep);
    }
}

// The inline chunk path must hand out and free exactly as the full path does:
// twin allocators fed the same requests, one through each, end up with the
// same layout, headers and statistics.
TEST(ThreadsafeLinearAllocator, ChunkFastPathMatchesTheFullPath)
{
    ThreadsafeLinearAllocator full(262144, 4, "ALLOC_TEST_JOB");
    ThreadsafeLinearAllocator fast(262144, 4, "ALLOC_TEST_JOB");
    EXPECT_EQ(nullptr, fast.TryAllocateInChunk(16)); // no chunk held yet
    char* fullBase = static_cast<char*>(full.Allocate(8, 16));
    char* fastBase = static_cast<char*>(fast.Allocate(8, 16));
    ASSERT_TRUE(fullBase != nullptr && fastBase != nullptr);

    const size_t sizes[] = { 1, 15, 16, 100, 1000, 4000 };
    std::vector<char*> fullBlocks, fastBlocks;
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        char* f = static_cast<char*>(full.Allocate(size, 16));
        char* q = static_cast<char*>(fast.TryAllocateInChunk(size));
        ASSERT_TRUE(f != nullptr && q != nullptr);
        EXPECT_EQ(f - fullBase, q - fastBase);
        EXPECT_EQ(0, memcmp(f - ThreadsafeLinearAllocator::kHeaderSize, q - ThreadsafeLinearAllocator::kHeaderSize,
                            ThreadsafeLinearAllocator::kHeaderSize));
        EXPECT_EQ(full.GetAllocatedMemorySize(), fast.GetAllocatedMemorySize());
        fullBlocks.push_back(f);
        fastBlocks.push_back(q);
    }
    // More than the chunk has left: the full path's to serve.
    EXPECT_EQ(nullptr, fast.TryAllocateInChunk(ThreadsafeLinearAllocator::kMaxChunkSize));

    for (size_t i = 0; i < fullBlocks.size(); i += 2)
    {
        full.Deallocate(fullBlocks[i]);
        EXPECT_TRUE(fast.TryFreeInChunk(fastBlocks[i]));
        EXPECT_EQ(ThreadsafeLinearAllocator::kFreedMarker, WordBefore(fastBlocks[i], 4));
    }
    EXPECT_EQ(full.GetAllocatedMemorySize(), fast.GetAllocatedMemorySize());

    // Refused, and left to the full path to report: a freed block, a damaged
    // marker, and a pointer outside the calling thread's chunk.
    EXPECT_FALSE(fast.TryFreeInChunk(fastBlocks[0]));
    WriteWordBefore(fastBlocks[1], 4, 0x12345678);
    EXPECT_FALSE(fast.TryFreeInChunk(fastBlocks[1]));
    EXPECT_FALSE(fast.TryFreeInChunk(fullBlocks[3]));
    {
        LogCapture capture;
        fast.Deallocate(fastBlocks[1]);
        EXPECT_EQ(1, capture.CountErrors());
    }
    WriteWordBefore(fastBlocks[1], 4, ThreadsafeLinearAllocator::kLiveMarker);
    for (size_t i = 1; i < fullBlocks.size(); i += 2)
    {
        full.Deallocate(fullBlocks[i]);
        EXPECT_TRUE(fast.TryFreeInChunk(fastBlocks[i]));
    }
    full.Deallocate(fullBase);
    fast.Deallocate(fastBase);
    EXPECT_EQ(0u, fast.GetAllocatedMemorySize());
    EXPECT_EQ(full.GetAllocatedMemorySize(), fast.GetAllocatedMemorySize());

    // Blocks too small for chunks: nothing for the fast path.
    ThreadsafeLinearAllocator unchunked(2048, 2, "ALLOC_TEST_JOB");
    void* p = unchunked.Allocate(16, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(nullptr, unchunked.TryAllocateInChunk(16));
    EXPECT_FALSE(unchunked.TryFreeInChunk(p));
    unchunked.Deallocate(p);
}

// Through the memory manager's entry points the job label takes the chunk
// path; a damaged block must still be reported once and not freed.
TEST(ThreadsafeLinearAllocator, EntryPointsStillReportADamagedBlock)
{
    char* p = static_cast<char*>(MallocInternal(40, 16, kMemTempJobAlloc, 0, "", __LINE__));
    char* keep = static_cast<char*>(MallocInternal(40, 16, kMemTempJobAlloc, 0, "", __LINE__));
    ASSERT_TRUE(p != nullptr && keep != nullptr);
    EXPECT_EQ(40u, WordBefore(p, 12));
    EXPECT_EQ(ThreadsafeLinearAllocator::kLiveMarker, WordBefore(p, 4));
    WriteWordBefore(p, 4, 0x12345678);
    {
        LogCapture capture;
        FreeWithLabel(p, kMemTempJobAlloc);
        EXPECT_EQ(1, capture.CountErrors());
    }
    WriteWordBefore(p, 4, ThreadsafeLinearAllocator::kLiveMarker);
    FreeWithLabel(p, kMemTempJobAlloc);
    EXPECT_EQ(ThreadsafeLinearAllocator::kFreedMarker, WordBefore(p, 4));
    {
        LogCapture capture;
        FreeWithLabel(p, kMemTempJobAlloc); // twice
        EXPECT_EQ(1, capture.CountErrors());
    }
    FreeWithLabel(keep, kMemTempJobAlloc);
}

// Runs `steps` on a thread of its own, one at a time: each call of Next()
// runs the next step there and waits for it.
class StepThread
{
public:
    explicit StepThread(std::vector<std::function<void()>> steps)
        : m_Steps(std::move(steps)), m_Requested(0), m_Done(0), m_Thread([this] { Run(); })
    {
    }
    ~StepThread()
    {
        while (m_Done.load() < static_cast<int>(m_Steps.size()))
            Next();
        m_Thread.join();
    }
    void Next()
    {
        const int step = m_Requested.fetch_add(1) + 1;
        while (m_Done.load() < step)
            std::this_thread::yield();
    }

private:
    void Run()
    {
        for (int step = 1; step <= static_cast<int>(m_Steps.size()); ++step)
        {
            while (m_Requested.load() < step)
                std::this_thread::yield();
            m_Steps[step - 1]();
            m_Done.store(step);
        }
    }

    std::vector<std::function<void()>> m_Steps;
    std::atomic<int> m_Requested;
    std::atomic<int> m_Done;
    std::thread m_Thread;
};

TEST(ThreadsafeLinearAllocator, BlockUnderAThreadsChunkIsNotReused)
{
    ThreadsafeLinearAllocator job(4096, 2, "ALLOC_TEST_JOB");
    char* p = nullptr;
    StepThread worker({ [&] {
                           p = static_cast<char*>(job.Allocate(100, 16));
                           memset(p, 'w', 100);
                       },
                        [&] {
                            job.Deallocate(p);
                            job.ThreadCleanup();
                        } });
    worker.Next();
    ASSERT_NE(nullptr, p);

    // Only the worker's allocation is left in block 0 once a is freed; the
    // third large request must overflow rather than rewind block 0 under it.
    void* a = job.Allocate(3000, 16);
    void* b = job.Allocate(3000, 16);
    job.Deallocate(a);
    void* c = job.Allocate(3000, 16);
    ASSERT_TRUE(b != nullptr && c != nullptr);
    memset(c, 'c', 3000);
    EXPECT_EQ(2, job.GetNumberOfBlocks());
    EXPECT_EQ(1, job.GetNumberOfOverflowAllocations());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ('w', p[i]);

    worker.Next();
    job.Deallocate(b);
    job.Deallocate(c);
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
    EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());
    // Block 0 emptied while every request overflowed: it is current again.
    void* d = job.Allocate(3000, 16);
    EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());
    job.Deallocate(d);
}

TEST(ThreadsafeLinearAllocator, FreesOnEitherThreadSettleTheCount)
{
    ThreadsafeLinearAllocator job(262144, 4, "ALLOC_TEST_JOB");
    std::vector<void*> blocks;
    StepThread worker({ [&] {
                           for (int i = 0; i < 10; ++i)
                               blocks.push_back(job.Allocate(100, 16));
                       },
                        [&] {
                            for (int i = 5; i < 10; ++i)
                                job.Deallocate(blocks[i]);
                        },
                        [&] { job.ThreadCleanup(); } });
    worker.Next();
    const size_t handedOut = 10 * (100 + 16 + 11);
    EXPECT_EQ(handedOut, job.GetAllocatedMemorySize());
    for (int i = 0; i < 5; ++i)
        job.Deallocate(blocks[i]); // not this thread's chunk
    EXPECT_EQ(handedOut, job.GetAllocatedMemorySize());
    worker.Next();
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
    worker.Next();
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
    // The block is not rewound while it stays current: what was handed out counts again.
    void* again = job.Allocate(100, 16);
    EXPECT_EQ(handedOut + 100 + 16 + 11, job.GetAllocatedMemorySize());
    job.Deallocate(again);
}

TEST(ThreadsafeLinearAllocator, AllocatesAndFreesAcrossThreads)
{
    ThreadsafeLinearAllocator job(4096, 8, "ALLOC_TEST_JOB"); // small: switches and overflows often
    std::vector<std::thread> threads;
    std::atomic<int> corrupt(0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&job, &corrupt, t] {
            std::vector<unsigned char*> live;
            for (int i = 0; i < 20000; ++i)
            {
                size_t size = 8 + (i * 31 + t) % 900;
                unsigned char* p = static_cast<unsigned char*>(job.Allocate(size, 16));
                memset(p, t + 1, size);
                live.push_back(p);
                if (live.size() > 6)
                {
                    unsigned char* old = live.front();
                    live.erase(live.begin());
                    for (size_t k = 0; k < job.GetPtrSize(old); ++k)
                        if (old[k] != t + 1)
                        {
                            ++corrupt;
                            break;
                        }
                    job.Deallocate(old);
                }
            }
            for (unsigned char* p : live)
                job.Deallocate(p);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, corrupt.load());
    EXPECT_EQ(0u, job.GetAllocatedMemorySize());
    EXPECT_EQ(0, job.GetNumberOfOverflowAllocations());
    EXPECT_LE(job.GetNumberOfBlocks(), 8);
}
} // namespace temp_allocator_tests
