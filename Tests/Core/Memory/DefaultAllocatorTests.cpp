#include <gtest/gtest.h>

#include <cstdint>
#include <atomic>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include "MemoryTestSupport.h"
#include "Runtime/Core/Allocator/AllocationPointerTable.h"
#include "Runtime/Core/Allocator/AllocatorQuarantine.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/OrvixDefaultAllocatorImpl.h"

namespace default_allocator_tests
{
namespace
{
typedef OrvixDefaultAllocator<LowLevelAllocator> DefaultAllocator;

void Fill(void* p, size_t size, unsigned seed)
{
    unsigned char* c = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        c[i] = static_cast<unsigned char>(seed + i * 7);
}

bool HasFill(const void* p, size_t size, unsigned seed)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        if (c[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    return true;
}

const size_t kFirstAllocationNodes = 3 * sizeof(AllocationPointerTable::UpperNode) +
                                     sizeof(AllocationPointerTable::LowerNode) + sizeof(AllocationPointerTable::Leaf);
}

// ---------------------------------------------------------------------------
// OrvixDefaultAllocator

TEST(OrvixDefaultAllocator, HundredByteBlockCountsAndReleasesExactly)
{
    DefaultAllocator allocator("ALLOC_TEST");
    void* p = allocator.Allocate(100, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
    EXPECT_EQ(100u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(119u, allocator.GetReservedMemorySize());
    EXPECT_EQ(19u + kFirstAllocationNodes, allocator.GetBookKeepingMemorySize());
    EXPECT_EQ(100u, allocator.GetPeakAllocatedMemorySize());
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    EXPECT_EQ(100u, allocator.GetPtrSize(p));

    allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(100u, allocator.GetPeakAllocatedMemorySize());
    // Only the table's nodes remain: they stay while the table lives.
    EXPECT_EQ(kFirstAllocationNodes, allocator.GetBookKeepingMemorySize());
}

TEST(OrvixDefaultAllocator, PeakFollowsTheHighestUsageOfOneThread)
{
    DefaultAllocator allocator("ALLOC_TEST");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(50, 16);
    allocator.Deallocate(b);
    allocator.Deallocate(a);
    void* c = allocator.Allocate(120, 16);
    EXPECT_EQ(150u, allocator.GetPeakAllocatedMemorySize());
    allocator.Deallocate(c);
}

// Counts the system heap's traffic so a test can tell kept blocks from released ones.
struct CountingLowLevelAllocator
{
    static inline int s_Mallocs = 0;
    static inline int s_Callocs = 0; // table nodes and per-thread records
    static inline int s_Frees = 0;
    static void* Malloc(size_t size)
    {
        ++s_Mallocs;
        return malloc(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        ++s_Callocs;
        return calloc(count, size);
    }
    static void* Realloc(void* p, size_t size) { return realloc(p, size); }
    static void Free(void* p, size_t)
    {
        ++s_Frees;
        free(p);
    }
};

TEST(OrvixDefaultAllocator, AFreedSmallBlockIsKeptForItsThreadAndRefusedWhenFreedAgain)
{
    typedef OrvixDefaultAllocator<CountingLowLevelAllocator> CountingAllocator;
    CountingLowLevelAllocator::s_Mallocs = CountingLowLevelAllocator::s_Callocs = CountingLowLevelAllocator::s_Frees = 0;
#if !ORVIX_DEFAULT_ALLOCATOR_KEEPS_BLOCKS
    // Sanitizer builds keep nothing: a freed block goes back to the system at
    // once, so the sanitizer sees any later use, and a second free is refused
    // from the pointer table without reading the freed block.
    {
        CountingAllocator allocator("ALLOC_COUNTING");
        void* p = allocator.Allocate(40, 16);
        allocator.Deallocate(p);
        EXPECT_EQ(1, CountingLowLevelAllocator::s_Frees);
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_FALSE(allocator.TryDeallocate(p));
        {
            LogCapture capture;
            allocator.Deallocate(p);
            EXPECT_EQ(1, capture.CountErrors());
        }
        EXPECT_EQ(nullptr, allocator.Reallocate(p, 80, 16));

        void* q = allocator.Allocate(48, 16);
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Mallocs);
        EXPECT_TRUE(allocator.Contains(q));
        allocator.Deallocate(q);
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Frees);
        allocator.ThreadCleanup();
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Frees);
    }
    EXPECT_EQ(CountingLowLevelAllocator::s_Mallocs + CountingLowLevelAllocator::s_Callocs, CountingLowLevelAllocator::s_Frees);
#else
    {
        CountingAllocator allocator("ALLOC_COUNTING");
        void* p = allocator.Allocate(40, 16);
        allocator.Deallocate(p);
        EXPECT_EQ(0, CountingLowLevelAllocator::s_Frees);
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0u, allocator.GetReservedMemorySize());
        EXPECT_FALSE(allocator.TryDeallocate(p));
        {
            LogCapture capture;
            allocator.Deallocate(p);
            EXPECT_EQ(1, capture.CountErrors());
        }
        EXPECT_EQ(nullptr, allocator.Reallocate(p, 80, 16));

        // The same size class hands the kept block out again, without the system.
        void* q = allocator.Allocate(48, 16);
        EXPECT_EQ(p, q);
        EXPECT_EQ(1, CountingLowLevelAllocator::s_Mallocs);
        EXPECT_EQ(48u, allocator.GetPtrSize(q));
        EXPECT_TRUE(allocator.Contains(q));
        // Another class does not.
        void* r = allocator.Allocate(100, 16);
        EXPECT_NE(q, r);
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Mallocs);

        // Large and over-aligned blocks go straight back to the system.
        void* large = allocator.Allocate(5000, 16);
        void* aligned = allocator.Allocate(40, 64);
        allocator.Deallocate(large);
        allocator.Deallocate(aligned);
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Frees);

        allocator.Deallocate(q);
        allocator.Deallocate(r);
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Frees);
        // The thread's clean-up gives what it kept back.
        allocator.ThreadCleanup();
        EXPECT_EQ(4, CountingLowLevelAllocator::s_Frees);
        EXPECT_FALSE(allocator.Contains(q));

        void* kept = allocator.Allocate(16, 16);
        allocator.Deallocate(kept);
    }
    // And the allocator's destruction what is still kept, and its records.
    EXPECT_EQ(CountingLowLevelAllocator::s_Mallocs + CountingLowLevelAllocator::s_Callocs, CountingLowLevelAllocator::s_Frees);
#endif
}

// The call-free pair the memory manager's entry points try first serves and
// keeps exactly what the full pair would, and refuses everything else (no
// cache yet, a peak to check, a full class, a block freed twice) without
// changing anything, so the full path sees the state it always saw.
TEST(OrvixDefaultAllocator, CallFreePathsServeOnlyTheKeptCaseAndRefuseTheRestUntouched)
{
    typedef OrvixDefaultAllocator<CountingLowLevelAllocator> CountingAllocator;
    CountingLowLevelAllocator::s_Mallocs = CountingLowLevelAllocator::s_Callocs = CountingLowLevelAllocator::s_Frees = 0;
    {
        CountingAllocator allocator("ALLOC_COUNTING");
        EXPECT_EQ(nullptr, allocator.TryAllocateKeptWithoutCall(40)); // this thread has no cache yet
        void* p = allocator.Allocate(40, 16);
        ASSERT_NE(nullptr, p);
        EXPECT_FALSE(allocator.TryKeepWithoutCall(static_cast<char*>(p) + 16));
#if !ORVIX_DEFAULT_ALLOCATOR_KEEPS_BLOCKS || defined(ORVIX_ALLOCATOR_QUARANTINE)
        // Nothing is kept here, or keeping runs checks: always the full path's.
        EXPECT_FALSE(allocator.TryKeepWithoutCall(p));
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(40u, allocator.GetAllocatedMemorySize());
        allocator.Deallocate(p);
        EXPECT_EQ(nullptr, allocator.TryAllocateKeptWithoutCall(40));
#else
        // Its table leaf is not the one this thread looked up last (none yet).
        EXPECT_FALSE(allocator.TryKeepWithoutCall(p));
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(40u, allocator.GetAllocatedMemorySize());
        allocator.Deallocate(p);
        EXPECT_EQ(0, CountingLowLevelAllocator::s_Frees);
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        {
            // Freed twice: refused as it was, and the full path reports it.
            LogCapture capture;
            EXPECT_FALSE(allocator.TryKeepWithoutCall(p));
            EXPECT_EQ(0, capture.CountErrors());
            allocator.Deallocate(p);
            EXPECT_EQ(1, capture.CountErrors());
        }

        // 48 bytes would pass the peak of 40: the full path's, which raises it.
        EXPECT_EQ(nullptr, allocator.TryAllocateKeptWithoutCall(48));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        void* q = allocator.Allocate(48, 16);
        EXPECT_EQ(p, q);
        EXPECT_EQ(48u, allocator.GetPeakAllocatedMemorySize());
        EXPECT_TRUE(allocator.TryKeepWithoutCall(q));
        // Up to the peak, the kept block comes back without the full path.
        void* r = allocator.TryAllocateKeptWithoutCall(48);
        EXPECT_EQ(q, r);
        EXPECT_EQ(48u, allocator.GetPtrSize(r));
        EXPECT_TRUE(allocator.Contains(r));
        EXPECT_EQ(48u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        EXPECT_EQ(1, CountingLowLevelAllocator::s_Mallocs);
        EXPECT_EQ(nullptr, allocator.TryAllocateKeptWithoutCall(100)); // nothing kept in that class
        allocator.Deallocate(r);

        // A full class: the block beyond it is refused untouched and released by the full path.
        const int kept = static_cast<int>(OrvixDefaultAllocatorDetail::kMaxKeptBlocksPerClass);
        std::vector<void*> blocks;
        for (int i = 0; i <= kept; ++i)
            blocks.push_back(allocator.Allocate(16, 16));
        const int frees = CountingLowLevelAllocator::s_Frees;
        for (int i = 0; i < kept; ++i)
        {
            if (!allocator.TryKeepWithoutCall(blocks[i])) // another table leaf
            {
                EXPECT_TRUE(allocator.Contains(blocks[i]));
                allocator.Deallocate(blocks[i]);
            }
        }
        EXPECT_EQ(frees, CountingLowLevelAllocator::s_Frees);
        EXPECT_FALSE(allocator.TryKeepWithoutCall(blocks[kept]));
        EXPECT_TRUE(allocator.Contains(blocks[kept]));
        EXPECT_EQ(16u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        allocator.Deallocate(blocks[kept]);
        EXPECT_EQ(frees + 1, CountingLowLevelAllocator::s_Frees);
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
#endif
    }
    EXPECT_EQ(CountingLowLevelAllocator::s_Mallocs + CountingLowLevelAllocator::s_Callocs, CountingLowLevelAllocator::s_Frees);
}

#if defined(ORVIX_SANITIZE_KEPT_BLOCKS) && defined(__SANITIZE_ADDRESS__)
// A sanitizer build that keeps blocks poisons each while it waits, the
// free list's link word included, so a write after free into it is reported.
TEST(OrvixDefaultAllocator, AKeptBlockIsPoisonedUntilItIsHandedOutAgain)
{
    DefaultAllocator allocator("ALLOC_TEST");
    for (size_t size : {size_t(1), size_t(100), size_t(4096)})
    {
        SCOPED_TRACE(size);
        char* p = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(nullptr, __asan_region_is_poisoned(p, size));
        allocator.Deallocate(p);
        const size_t capacity = DefaultAllocator::SizeClassCapacity(DefaultAllocator::SizeClassOf(size));
        EXPECT_TRUE(__asan_address_is_poisoned(p));
        EXPECT_TRUE(__asan_address_is_poisoned(p + capacity - 1));
        char* q = static_cast<char*>(allocator.Allocate(size, 16));
        EXPECT_EQ(p, q);
        EXPECT_EQ(nullptr, __asan_region_is_poisoned(q, size));
        allocator.Deallocate(q);
    }
    allocator.ThreadCleanup();
}
#endif

TEST(OrvixDefaultAllocator, ABlockFreedOnAnotherThreadIsCountedAndKeptThere)
{
    typedef OrvixDefaultAllocator<CountingLowLevelAllocator> CountingAllocator;
    CountingLowLevelAllocator::s_Mallocs = CountingLowLevelAllocator::s_Callocs = CountingLowLevelAllocator::s_Frees = 0;
    CountingAllocator allocator("ALLOC_COUNTING");
    void* p = allocator.Allocate(200, 16);
#if !ORVIX_DEFAULT_ALLOCATOR_KEEPS_BLOCKS
    // Counted on the freeing thread and given back at once, not kept there.
    std::thread([&allocator, p] {
        EXPECT_TRUE(allocator.TryDeallocate(p));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        EXPECT_EQ(1, CountingLowLevelAllocator::s_Frees);
        void* q = allocator.Allocate(200, 16);
        EXPECT_EQ(2, CountingLowLevelAllocator::s_Mallocs);
        allocator.Deallocate(q);
        allocator.ThreadCleanup();
    }).join();
    EXPECT_EQ(2, CountingLowLevelAllocator::s_Frees);
    EXPECT_FALSE(allocator.Contains(p));
#else
    std::thread([&allocator, p] {
        EXPECT_TRUE(allocator.TryDeallocate(p));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        // Kept by this thread: handed out here again.
        void* q = allocator.Allocate(200, 16);
        EXPECT_EQ(p, q);
        allocator.Deallocate(q);
        allocator.ThreadCleanup();
    }).join();
    EXPECT_EQ(1, CountingLowLevelAllocator::s_Frees);
    EXPECT_FALSE(allocator.Contains(p));
    // Not kept here: this thread's request takes a new block.
    void* r = allocator.Allocate(200, 16);
    EXPECT_EQ(2, CountingLowLevelAllocator::s_Mallocs);
    allocator.Deallocate(r);
#endif
}

TEST(OrvixDefaultAllocator, AReallocatedBlockIsKeptInTheClassOfItsNewSize)
{
    DefaultAllocator allocator("ALLOC_TEST");
    const size_t sizes[] = { 40, 200, 1000, 4096, 3000, 24 };
    void* p = allocator.Allocate(sizes[0], 16);
    for (size_t i = 1; i < sizeof(sizes) / sizeof(sizes[0]); ++i)
    {
        SCOPED_TRACE(sizes[i]);
        Fill(p, sizes[i - 1] < sizes[i] ? sizes[i - 1] : sizes[i], unsigned(i));
        p = allocator.Reallocate(p, sizes[i], 16);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(HasFill(p, sizes[i - 1] < sizes[i] ? sizes[i - 1] : sizes[i], unsigned(i)));
        // Freed, kept, and handed out again for the largest size of its class,
        // which must fit. Sanitizer builds give it back to the system instead.
        allocator.Deallocate(p);
        const size_t capacity = DefaultAllocator::SizeClassCapacity(DefaultAllocator::SizeClassOf(sizes[i]));
#if !ORVIX_DEFAULT_ALLOCATOR_KEEPS_BLOCKS
        EXPECT_FALSE(allocator.Contains(p));
        void* q = allocator.Allocate(capacity, 16);
#else
        void* q = allocator.Allocate(capacity, 16);
        EXPECT_EQ(p, q);
#endif
        memset(q, 0x5A, capacity);
        p = allocator.Reallocate(q, sizes[i], 16);
        ASSERT_NE(nullptr, p);
    }
    allocator.Deallocate(p);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(OrvixDefaultAllocator, SizeClassesCoverEverySmallSizeWithoutGaps)
{
    int previousClass = 0;
    for (size_t size = 1; size <= DefaultAllocator::kMaxCachedSize; ++size)
    {
        const int sizeClass = DefaultAllocator::SizeClassOf(size);
        ASSERT_GE(sizeClass, previousClass) << size;
        ASSERT_LE(sizeClass, previousClass + 1) << size;
        ASSERT_LT(sizeClass, static_cast<int>(DefaultAllocator::kSizeClassCount)) << size;
        ASSERT_GE(DefaultAllocator::SizeClassCapacity(sizeClass), size) << size;
        if (sizeClass > 0)
        {
            ASSERT_LT(DefaultAllocator::SizeClassCapacity(sizeClass - 1), size) << size;
        }
        previousClass = sizeClass;
    }
    EXPECT_EQ(DefaultAllocator::kSizeClassCount - 1, DefaultAllocator::SizeClassOf(DefaultAllocator::kMaxCachedSize));
}

TEST(OrvixDefaultAllocator, ContainsOnlyLiveBlocksUpToTheirFirstGranule)
{
    DefaultAllocator allocator("ALLOC_TEST");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    char* q = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(allocator.Contains(p + 15));  // same 16-byte granule
    EXPECT_FALSE(allocator.Contains(p + 16)); // next granule
    EXPECT_FALSE(allocator.Contains(p - 4));  // the header
    int local = 0;
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(reinterpret_cast<void*>(uintptr_t(1) << 50))); // beyond user space

    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_TRUE(allocator.Contains(q));
    EXPECT_FALSE(allocator.TryDeallocate(p)); // already freed
    EXPECT_TRUE(allocator.TryDeallocate(q));
    EXPECT_FALSE(allocator.Contains(q));
}

TEST(OrvixDefaultAllocator, InteriorOrForeignPointersAreReportedNotFreed)
{
    DefaultAllocator allocator("ALLOC_TEST");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    void* foreign = malloc(64);
    {
        LogCapture capture;
        allocator.Deallocate(p + 1);
        allocator.Deallocate(foreign);
        EXPECT_EQ(2, capture.CountErrors());
    }
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    EXPECT_EQ(nullptr, allocator.Reallocate(foreign, 128, 16));
    free(foreign);
    allocator.Deallocate(p);
}

TEST(OrvixDefaultAllocator, HeaderRecordsGapAndFillsIt)
{
    DefaultAllocator allocator("ALLOC_TEST");
    const size_t alignments[] = { 16, 32, 64, 128, 4096 };
    for (size_t alignment : alignments)
    {
        SCOPED_TRACE(alignment);
        unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(40, alignment));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignment);
        uint32_t word;
        memcpy(&word, p - 4, 4);
        EXPECT_EQ(40u, word >> 1);
        if (word & 1)
        {
            uint32_t gap;
            memcpy(&gap, p - 8, 4);
            ASSERT_GE(gap, 4u);
            ASSERT_LT(gap, alignment);
            for (uint32_t i = 0; i + 4 < gap; ++i)
                EXPECT_EQ(0xAA, p[-4 - static_cast<int>(gap) + static_cast<int>(i)]);
        }
        allocator.Deallocate(p);
    }
}

struct GapChangeCase
{
    size_t firstOffset;
    size_t secondOffset;
    size_t firstAlignment;
    size_t secondAlignment;
    size_t oldSize;
    size_t newSize;
};

TEST(OrvixDefaultAllocator, ReallocateKeepsContentsWhenTheGapChanges)
{
    typedef OrvixDefaultAllocator<ShiftingLowLevelAllocator> ShiftingAllocator;
    const GapChangeCase cases[] = {
        { 0, 16, 64, 64, 200, 300 },  // grow, gap 60 -> 44
        { 16, 0, 64, 64, 300, 200 },  // shrink, gap 44 -> 60
        { 48, 32, 64, 64, 500, 500 }, // same size, gap 12 -> 28
        { 0, 0, 64, 16, 400, 100 },   // smaller alignment: gap 60 -> 12, old gap beyond the new raw size
        { 0, 16, 16, 64, 100, 400 },  // larger alignment
    };
    for (const GapChangeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.firstOffset << "->" << c.secondOffset << " size " << c.oldSize << "->"
                                        << c.newSize);
        ShiftingAllocator allocator("ALLOC_SHIFTING");
        ShiftingLowLevelAllocator::s_Offset = c.firstOffset;
        void* p = allocator.Allocate(c.oldSize, c.firstAlignment);
        ASSERT_NE(nullptr, p);
        Fill(p, c.oldSize, 3);
        ShiftingLowLevelAllocator::s_Offset = c.secondOffset;
        void* q = allocator.Reallocate(p, c.newSize, c.secondAlignment);
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % c.secondAlignment);
        EXPECT_TRUE(HasFill(q, c.oldSize < c.newSize ? c.oldSize : c.newSize, 3));
        EXPECT_EQ(c.newSize, allocator.GetPtrSize(q));
        EXPECT_EQ(c.newSize, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(c.newSize + 19, allocator.GetReservedMemorySize());
        EXPECT_TRUE(allocator.Contains(q));
        EXPECT_FALSE(allocator.Contains(p));
        allocator.Deallocate(q);
        EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    }
    ShiftingLowLevelAllocator::s_Offset = 0;
}

TEST(OrvixDefaultAllocator, FailedReallocateKeepsTheOldBlockRecorded)
{
    typedef OrvixDefaultAllocator<LimitedLowLevelAllocator> LimitedAllocator;
    LimitedLowLevelAllocator::Reset();
    LimitedAllocator allocator("ALLOC_LIMITED");
    void* p = allocator.Allocate(100, 16);
    Fill(p, 100, 9);
    LimitedLowLevelAllocator::s_Limit = 1000;
    EXPECT_EQ(nullptr, allocator.Reallocate(p, 5000, 16));
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(HasFill(p, 100, 9));
    EXPECT_EQ(100u, allocator.GetAllocatedMemorySize());
    allocator.Deallocate(p);
    LimitedLowLevelAllocator::Reset();
}

TEST(OrvixDefaultAllocator, SizesOfTwoGigabytesOrMoreNeverReachTheSystem)
{
    typedef OrvixDefaultAllocator<LimitedLowLevelAllocator> LimitedAllocator;
    LimitedLowLevelAllocator::Reset();
    LimitedLowLevelAllocator::s_Limit = 0; // refuse everything that does reach it
    LimitedAllocator allocator("ALLOC_LIMITED");

    EXPECT_EQ(nullptr, allocator.Allocate(0x7FFFFFFFu, 16));
    EXPECT_EQ(1, LimitedLowLevelAllocator::s_MallocCalls);
    EXPECT_EQ(0x7FFFFFFFu + 19u, LimitedLowLevelAllocator::s_LastMallocSize);

    EXPECT_EQ(nullptr, allocator.Allocate(0x80000000u, 16));
    EXPECT_EQ(nullptr, allocator.Allocate(~size_t(0) - 8, 16)); // would wrap the raw size
    EXPECT_EQ(1, LimitedLowLevelAllocator::s_MallocCalls);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    LimitedLowLevelAllocator::Reset();
}

TEST(OrvixDefaultAllocator, FailingSystemHeapLeavesCountersUntouched)
{
    OrvixDefaultAllocator<FailingLowLevelAllocator> allocator("ALLOC_FAILING");
    EXPECT_EQ(nullptr, allocator.Allocate(100, 16));
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}

TEST(OrvixDefaultAllocator, CountersStayExactUnderConcurrentUse)
{
    DefaultAllocator allocator("ALLOC_TEST");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&allocator, t] {
            std::vector<void*> live;
            for (int i = 0; i < 5000; ++i)
            {
                live.push_back(allocator.Allocate(8 + (i + t) % 200, 16));
                if (i % 3 == 0)
                {
                    allocator.Deallocate(live.front());
                    live.erase(live.begin());
                }
                if (i % 5 == 0 && !live.empty())
                    live.back() = allocator.Reallocate(live.back(), 300, 32);
            }
            for (void* p : live)
                ASSERT_TRUE(allocator.TryDeallocate(p));
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

// A block a stress test holds: its bytes are Fill(p, size, seed) while it is out.
struct HeldBlock
{
    unsigned char* p;
    size_t size;
    unsigned seed;
};

// Blocks the threads of a stress test hand to each other.
class Mailbox
{
public:
    void Post(const HeldBlock& b)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Blocks.push_back(b);
    }
    // Takes the block at `pick` (modulo the count; the last posted for ~0u); false when none waits.
    bool Take(unsigned pick, HeldBlock& b)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Blocks.empty())
            return false;
        const size_t at = pick == ~0u ? m_Blocks.size() - 1 : pick % m_Blocks.size();
        b = m_Blocks[at];
        m_Blocks[at] = m_Blocks.back();
        m_Blocks.pop_back();
        return true;
    }
    // What is left once the threads are done.
    const std::vector<HeldBlock>& Left() const { return m_Blocks; }

private:
    std::mutex m_Lock;
    std::vector<HeldBlock> m_Blocks;
};

// Keeps b among the thread's own blocks or posts it for another thread; past
// `limit` own blocks the oldest is released.
template<class Release>
void HoldOrPost(const HeldBlock& b, bool post, std::vector<HeldBlock>& mine, Mailbox& mailbox, size_t limit, Release release)
{
    if (post)
        mailbox.Post(b);
    else
        mine.push_back(b);
    if (mine.size() > limit)
    {
        release(mine.front());
        mine.erase(mine.begin());
    }
}

// Holds every block given back to the system in a quarantine that reports
// any write into one of them.
struct QuarantiningLowLevelAllocator
{
    static inline AllocatorQuarantine::Entry s_Entries[1 << 17];
    static inline AllocatorQuarantine s_Quarantine{s_Entries, sizeof(s_Entries) / sizeof(s_Entries[0]), size_t(64) << 20};

    static void* Malloc(size_t size) { return malloc(size); }
    static void* Calloc(size_t count, size_t size) { return calloc(count, size); }
    // Always moves, so the old block is held too.
    static void* Realloc(void* p, size_t size)
    {
        void* q = malloc(size);
        if (q != nullptr && p != nullptr)
        {
            const size_t old = malloc_usable_size(p);
            memcpy(q, p, old < size ? old : size);
            s_Quarantine.Hold(p);
        }
        return q;
    }
    static void Free(void* p, size_t) { s_Quarantine.Hold(p); }
};

// Threads allocate every kind of block (small, large, over-aligned), write
// them whole, reallocate some, and free them on their own thread or hand them
// to another to free; threads end (some after their clean-up, some without)
// and new ones take their slots over. No block is handed to two owners, and
// nothing is written to a block once the system has it back.
TEST(OrvixDefaultAllocator, NothingIsWrittenToABlockAfterTheSystemHasItBack)
{
    typedef OrvixDefaultAllocator<QuarantiningLowLevelAllocator> Allocator;
    Mailbox mailbox;
    std::atomic<int> damaged(0);
    {
        Allocator allocator("ALLOC_QUARANTINE");
        auto work = [&](unsigned seed) {
            std::vector<HeldBlock> mine;
            unsigned state = seed * 2654435761u + 1;
            auto next = [&state] { return state = state * 1664525u + 1013904223u; };
            auto release = [&](const HeldBlock& b) {
                if (!HasFill(b.p, b.size, b.seed))
                    damaged.fetch_add(1);
                allocator.Deallocate(b.p);
            };
            for (int i = 0; i < 3000; ++i)
            {
                const unsigned r = next();
                const size_t size = (r >> 8) % 16 == 0 ? 4097 + (r >> 12) % 20000 : 1 + (r >> 12) % 4096;
                const size_t alignment = (r >> 4) % 8 == 0 ? 64 : 16;
                HeldBlock b = {static_cast<unsigned char*>(allocator.Allocate(size, alignment)), size, r};
                ASSERT_NE(nullptr, b.p);
                Fill(b.p, b.size, b.seed);
                if ((r >> 20) % 7 == 0)
                {
                    const size_t grown = 1 + (next() >> 12) % 6000;
                    b.p = static_cast<unsigned char*>(allocator.Reallocate(b.p, grown, 16));
                    ASSERT_NE(nullptr, b.p);
                    if (!HasFill(b.p, b.size < grown ? b.size : grown, b.seed))
                        damaged.fetch_add(1);
                    b.size = grown;
                    Fill(b.p, b.size, b.seed);
                }
                HoldOrPost(b, (r >> 24) % 2 == 0, mine, mailbox, 64, release);
                HeldBlock other;
                if (i % 4 == 0 && mailbox.Take(~0u, other))
                    release(other);
            }
            for (const HeldBlock& b : mine)
                release(b);
            if (seed % 2 == 0)
                allocator.ThreadCleanup();
        };
        for (unsigned round = 0; round < 6; ++round)
        {
            std::vector<std::thread> threads;
            for (unsigned t = 0; t < 6; ++t)
                threads.emplace_back(work, round * 6 + t);
            for (std::thread& t : threads)
                t.join();
        }
        for (const HeldBlock& b : mailbox.Left())
        {
            if (!HasFill(b.p, b.size, b.seed))
                damaged.fetch_add(1);
            allocator.Deallocate(b.p);
        }
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    }
    EXPECT_EQ(0, damaged.load()) << "blocks whose contents changed while they were live";
    QuarantiningLowLevelAllocator::s_Quarantine.ReleaseAll();
    EXPECT_EQ(0u, QuarantiningLowLevelAllocator::s_Quarantine.GetDamagedCount())
        << "blocks written after they were given back (the lines above show where)";
}

// Stands in for the system heap with a guard past every block it hands out
// and a record of the blocks it has out: a write past the size the allocator
// asked for, and a realloc or free of a block the system does not have out,
// are counted, and so is anything still out when the allocator is gone.
struct GuardedLowLevelAllocator
{
    static const size_t kGuardSize = 32;
    static const unsigned char kGuardByte = 0x5C;
    static inline std::mutex s_Lock;
    static inline std::map<uintptr_t, size_t> s_Out;
    static inline std::atomic<int> s_BrokenGuards{0};
    static inline std::atomic<int> s_UnknownBlocks{0};

    static void Guard(void* p, size_t size) { memset(static_cast<char*>(p) + size, kGuardByte, kGuardSize); }
    static bool GuardIntact(const void* p, size_t size)
    {
        const unsigned char* guard = static_cast<const unsigned char*>(p) + size;
        for (size_t i = 0; i < kGuardSize; ++i)
            if (guard[i] != kGuardByte)
                return false;
        return true;
    }
    // Under s_Lock: takes p off the record, checking its guard; false when it is not out.
    static bool TakeBack(void* p)
    {
        const auto it = s_Out.find(reinterpret_cast<uintptr_t>(p));
        if (it == s_Out.end())
        {
            s_UnknownBlocks.fetch_add(1);
            return false;
        }
        if (!GuardIntact(p, it->second))
            s_BrokenGuards.fetch_add(1);
        s_Out.erase(it);
        return true;
    }
    static void* Record(void* p, size_t size)
    {
        if (p == nullptr)
            return nullptr;
        Guard(p, size);
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Out[reinterpret_cast<uintptr_t>(p)] = size;
        return p;
    }
    static void* Malloc(size_t size) { return Record(malloc(size + kGuardSize), size); }
    static void* Calloc(size_t count, size_t size) { return Record(calloc(1, count * size + kGuardSize), count * size); }
    static void* Realloc(void* p, size_t size)
    {
        // Under the lock throughout: a block the system frees while moving
        // may be handed to another thread before it is taken off the record.
        std::lock_guard<std::mutex> lock(s_Lock);
        if (!TakeBack(p))
            return nullptr;
        void* q = realloc(p, size + kGuardSize);
        if (q == nullptr)
        {
            s_Out[reinterpret_cast<uintptr_t>(p)] = size;
            return nullptr;
        }
        Guard(q, size);
        s_Out[reinterpret_cast<uintptr_t>(q)] = size;
        return q;
    }
    static void Free(void* p, size_t)
    {
        if (p == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(s_Lock);
            if (!TakeBack(p))
                return;
        }
        free(p);
    }
};

// The user blocks the allocator has handed out and not had back: a block that
// overlaps one still out was handed to two owners.
class HandedOutBlocks
{
public:
    void Take(const void* p, size_t size)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(p);
        const uintptr_t end = start + (size != 0 ? size : 1);
        std::lock_guard<std::mutex> lock(m_Lock);
        auto next = m_Blocks.lower_bound(start);
        if ((next != m_Blocks.end() && next->first < end) || (next != m_Blocks.begin() && std::prev(next)->second > start))
            m_Overlaps.fetch_add(1);
        m_Blocks[start] = end;
    }
    void Give(const void* p)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Blocks.erase(reinterpret_cast<uintptr_t>(p));
    }
    int Overlaps() const { return m_Overlaps.load(); }

private:
    std::mutex m_Lock;
    std::map<uintptr_t, uintptr_t> m_Blocks;
    std::atomic<int> m_Overlaps{0};
};

// Sizes at the edges of the kept classes and of what is kept at all.
const size_t kEdgeSizes[] = {1, 15, 16, 17, 255, 256, 257, 1023, 1024, 1025, 4095, 4096, 4097};

// Threads allocate, reallocate and free each other's blocks through every
// entry (the full calls and the call-free ones the memory manager tries
// first), at the size classes' edges and with alignments both sides of 16;
// they end with blocks kept (some after their clean-up, some without) and new
// ones take their slots over; in one round more threads live than there are
// slots, so blocks pass between threads with a cache and threads without.
// Every live block holds a pattern of its own and its header its size: no
// block is handed to two owners, none is changed while out, and no write
// lands past the block the system gave.
TEST(OrvixDefaultAllocator, BlocksPassedBetweenThreadsAreNeverHandedOutTwiceNorWrittenPastTheirSystemBlock)
{
    typedef OrvixDefaultAllocator<GuardedLowLevelAllocator> Allocator;
    Mailbox mailbox;
    HandedOutBlocks handedOut;
    std::atomic<int> damaged(0);
    std::atomic<int> wrongSizes(0);
    std::atomic<int> refused(0);
    {
        Allocator allocator("ALLOC_GUARDED");
        auto check = [&](const HeldBlock& b) {
            if (!HasFill(b.p, b.size, b.seed))
                damaged.fetch_add(1);
            if (allocator.GetPtrSize(b.p) != b.size)
                wrongSizes.fetch_add(1);
        };
        std::atomic<unsigned> started(0);
        auto work = [&](unsigned seed, unsigned threadCount, int steps) {
            // All of a round's threads live before any takes a slot.
            started.fetch_add(1);
            while (started.load() < threadCount)
                std::this_thread::yield();
            std::vector<HeldBlock> mine;
            unsigned state = seed * 2654435761u + 7;
            auto next = [&state] { return state = state * 1664525u + 1013904223u; };
            auto pickSize = [&next] {
                const unsigned r = next();
                if ((r >> 28) < 6)
                    return kEdgeSizes[(r >> 8) % (sizeof(kEdgeSizes) / sizeof(kEdgeSizes[0]))];
                return (r >> 27) == 31 ? 4097 + size_t(r >> 8) % 12000 : 1 + size_t(r >> 8) % 4096;
            };
            auto pickAlignment = [&next] {
                const unsigned r = next() >> 24;
                return r < 16 ? size_t(64) : r < 32 ? size_t(32) : r < 48 ? size_t(8) : size_t(16);
            };
            auto release = [&](const HeldBlock& b) {
                check(b);
                handedOut.Give(b.p);
                const bool kept = (next() >> 30) < 2 && allocator.TryKeepWithoutCall(b.p);
                if (!kept && !allocator.TryDeallocate(b.p))
                    refused.fetch_add(1);
            };
            for (int i = 0; i < steps; ++i)
            {
                const unsigned r = next();
                HeldBlock b = {nullptr, pickSize(), r};
                const size_t alignment = pickAlignment();
                if ((r >> 29) < 3 && alignment <= 16 && b.size <= Allocator::kMaxCachedSize)
                    b.p = static_cast<unsigned char*>(allocator.TryAllocateKeptWithoutCall(b.size));
                if (b.p == nullptr)
                    b.p = static_cast<unsigned char*>(allocator.Allocate(b.size, alignment));
                ASSERT_NE(nullptr, b.p);
                ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(b.p) % (alignment < 16 ? 16 : alignment));
                handedOut.Take(b.p, b.size);
                Fill(b.p, b.size, b.seed);
                HoldOrPost(b, (r >> 4) % 4 == 0, mine, mailbox, 48, release);
                // A block of another thread's: freed here, or reallocated here
                // and handed on again.
                HeldBlock other;
                if (i % 3 != 0 || !mailbox.Take(next(), other))
                    continue;
                if ((next() >> 30) == 0)
                {
                    release(other);
                    continue;
                }
                check(other);
                handedOut.Give(other.p);
                const size_t size = pickSize();
                unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(other.p, size, pickAlignment()));
                ASSERT_NE(nullptr, moved);
                handedOut.Take(moved, size);
                if (!HasFill(moved, other.size < size ? other.size : size, other.seed))
                    damaged.fetch_add(1);
                other = {moved, size, next()};
                Fill(other.p, other.size, other.seed);
                mailbox.Post(other);
            }
            for (const HeldBlock& b : mine)
                release(b);
            if (seed % 3 == 0)
                allocator.ThreadCleanup();
        };
        auto runRound = [&](unsigned first, unsigned threadCount, int steps) {
            started.store(0);
            std::vector<std::thread> threads;
            for (unsigned t = 0; t < threadCount; ++t)
                threads.emplace_back(work, first + t, threadCount, steps);
            for (std::thread& t : threads)
                t.join();
        };
        for (unsigned round = 0; round < 8; ++round)
            runRound(round * 8, 8, 2500);
        runRound(100, kMaxAllocatorThreadSlots + 8, 400);
        for (const HeldBlock& b : mailbox.Left())
        {
            check(b);
            handedOut.Give(b.p);
            allocator.Deallocate(b.p);
        }
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    }
    EXPECT_EQ(0, handedOut.Overlaps()) << "blocks handed out while a block over the same bytes was still out";
    EXPECT_EQ(0, damaged.load()) << "blocks whose contents changed while they were out";
    EXPECT_EQ(0, wrongSizes.load()) << "blocks whose header no longer held their size";
    EXPECT_EQ(0, refused.load()) << "frees of live blocks that were refused";
    EXPECT_EQ(0, GuardedLowLevelAllocator::s_BrokenGuards.load()) << "writes past the end of a system block";
    EXPECT_EQ(0, GuardedLowLevelAllocator::s_UnknownBlocks.load()) << "system blocks freed or moved twice";
    EXPECT_EQ(0u, GuardedLowLevelAllocator::s_Out.size()) << "system blocks never given back";
}

// ---------------------------------------------------------------------------
// AllocatorQuarantine

TEST(AllocatorQuarantine, ABlockWrittenAfterItWasHeldIsCountedWhenItLeaves)
{
    AllocatorQuarantine::Entry entries[2];
    AllocatorQuarantine quarantine(entries, 2, 1 << 20);
    char* blocks[3];
    for (char*& block : blocks)
    {
        block = static_cast<char*>(malloc(64));
        quarantine.Hold(block);
    }
    // The first left when the third came: it was intact.
    EXPECT_EQ(0u, quarantine.GetDamagedCount());
    // A 32-bit zero into a held block, as a stale pointer would write it.
    const uint32_t zero = 0;
    memcpy(blocks[2] + 8, &zero, sizeof(zero));
    quarantine.CheckAll();
    EXPECT_EQ(1u, quarantine.GetDamagedCount());
    quarantine.ReleaseAll();
    EXPECT_EQ(2u, quarantine.GetDamagedCount());
}

TEST(AllocatorQuarantine, OverItsByteBudgetTheOldestBlockLeavesAndIsChecked)
{
    AllocatorQuarantine::Entry entries[16];
    AllocatorQuarantine quarantine(entries, 16, 1000);
    char* first = static_cast<char*>(malloc(600));
    quarantine.Hold(first);
    first[599] = 1; // written while held
    EXPECT_EQ(0u, quarantine.GetDamagedCount());
    quarantine.Hold(malloc(600)); // 1,200 bytes: the first leaves
    EXPECT_EQ(1u, quarantine.GetDamagedCount());
    quarantine.ReleaseAll();
    EXPECT_EQ(1u, quarantine.GetDamagedCount());
}

TEST(AllocatorQuarantine, AKeptBlockTellsAWriteAfterItsFreeFromAnIntactOne)
{
    alignas(16) unsigned char block[64];
    memset(block, 0x11, sizeof(block));
    for (size_t capacity : {size_t(16), size_t(32), size_t(64)})
    {
        SCOPED_TRACE(capacity);
        AllocatorQuarantine::MarkKeptBlock(block, capacity);
        // The link word is the free list's: writing it is no fault.
        memset(block, 0x22, 8);
        EXPECT_TRUE(AllocatorQuarantine::CheckKeptBlock(block, capacity));
        block[capacity - 1] = 0;
        EXPECT_FALSE(AllocatorQuarantine::CheckKeptBlock(block, capacity));
    }
}

// ---------------------------------------------------------------------------
// AllocationPointerTable

TEST(AllocationPointerTable, CoversTheWholeUserAddressSpace)
{
    AllocationPointerTable table(&LowLevelAllocator::Calloc, &LowLevelAllocator::Free);
    const uintptr_t addresses[] = { 0x10, 0x1000, 0x55555555a000, 0x7ffff7a00010, 0x7ffffffffff0 };
    for (uintptr_t a : addresses)
        ASSERT_TRUE(table.Insert(reinterpret_cast<void*>(a)));
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(table.Contains(reinterpret_cast<void*>(a)));
        EXPECT_FALSE(table.Contains(reinterpret_cast<void*>(a + 16)));
    }
    // Differs only in bits 32-47: a 32-bit table would confuse them.
    EXPECT_FALSE(table.Contains(reinterpret_cast<void*>(0x7fff00000010)));
    EXPECT_FALSE(table.Insert(reinterpret_cast<void*>(uintptr_t(1) << 48)));

    for (uintptr_t a : addresses)
        EXPECT_TRUE(table.Remove(reinterpret_cast<void*>(a)));
    EXPECT_FALSE(table.Remove(reinterpret_cast<void*>(addresses[0])));
    for (uintptr_t a : addresses)
        EXPECT_FALSE(table.Contains(reinterpret_cast<void*>(a)));
}

TEST(AllocationPointerTable, KeepsAnEmptiedLeafForItsRangeAndRecordsMarks)
{
    AllocationPointerTable table(&LowLevelAllocator::Calloc, &LowLevelAllocator::Free);
    // Two granules of one leaf (a leaf spans 8 KB), one of another.
    EXPECT_TRUE(table.Insert(reinterpret_cast<void*>(0x20000010)));
    EXPECT_EQ(kFirstAllocationNodes, table.GetNodeBytes());
    EXPECT_TRUE(table.Insert(reinterpret_cast<void*>(0x20001ff0), true));
    EXPECT_EQ(kFirstAllocationNodes, table.GetNodeBytes());
    EXPECT_TRUE(table.Insert(reinterpret_cast<void*>(0x20002000)));
    EXPECT_EQ(kFirstAllocationNodes + sizeof(AllocationPointerTable::Leaf), table.GetNodeBytes());

    EXPECT_EQ(AllocationPointerTable::kRecorded, table.Find(reinterpret_cast<void*>(0x20000010)));
    EXPECT_EQ(AllocationPointerTable::kRecordedMarked, table.Find(reinterpret_cast<void*>(0x20001ff0)));
    EXPECT_EQ(AllocationPointerTable::kAbsent, table.Find(reinterpret_cast<void*>(0x20001fe0)));

    // Readers hold no lock, so the emptied leaf stays for the next block of its range.
    table.Remove(reinterpret_cast<void*>(0x20000010));
    table.Remove(reinterpret_cast<void*>(0x20001ff0));
    EXPECT_EQ(kFirstAllocationNodes + sizeof(AllocationPointerTable::Leaf), table.GetNodeBytes());
    EXPECT_TRUE(table.Contains(reinterpret_cast<void*>(0x20002000)));
    // A removed mark does not outlive its pointer.
    EXPECT_TRUE(table.Insert(reinterpret_cast<void*>(0x20001ff0)));
    EXPECT_EQ(AllocationPointerTable::kRecorded, table.Find(reinterpret_cast<void*>(0x20001ff0)));
    EXPECT_EQ(kFirstAllocationNodes + sizeof(AllocationPointerTable::Leaf), table.GetNodeBytes());
}

TEST(AllocationPointerTable, ConcurrentInsertsAllLandAndRacingRemovalsSucceedOnce)
{
    AllocationPointerTable table(&LowLevelAllocator::Calloc, &LowLevelAllocator::Free);
    const int kThreads = 4;
    const uintptr_t kPerThread = 4096;
    // Interleaved granules: every thread writes into every leaf word and node.
    auto address = [](int thread, uintptr_t i) { return reinterpret_cast<void*>(0x40000000 + (i * kThreads + thread) * 16); };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&table, &address, t] {
            for (uintptr_t i = 0; i < kPerThread; ++i)
                EXPECT_TRUE(table.Insert(address(t, i)));
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (uintptr_t i = 0; i < kPerThread; ++i)
            ASSERT_TRUE(table.Contains(address(t, i)));

    // Every thread tries to remove every pointer: each goes exactly once.
    std::atomic<int> removed(0);
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int owner = 0; owner < kThreads; ++owner)
                for (uintptr_t i = 0; i < kPerThread; ++i)
                    if (table.Remove(address(owner, i)))
                        removed.fetch_add(1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(kThreads * static_cast<int>(kPerThread), removed.load());
}

// ---------------------------------------------------------------------------
// IphoneNewLabelAllocator

TEST(IphoneNewLabelAllocator, OwnsExactlyItsLiveBlocksAndCountsNothing)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    char* p = static_cast<char*>(allocator.Allocate(100, 16));
    char* aligned = static_cast<char*>(allocator.Allocate(100, 256));
    void* foreign = malloc(100);
    ASSERT_TRUE(p != nullptr && aligned != nullptr);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 256);

    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(allocator.Contains(aligned));
    EXPECT_FALSE(allocator.Contains(p + 1));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_GE(allocator.GetPtrSize(p), 100u);
    EXPECT_EQ(0u, allocator.GetPtrSize(foreign));
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());

    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    {
        LogCapture capture;
        allocator.Deallocate(foreign);
        EXPECT_EQ(1, capture.CountErrors());
    }
    free(foreign); // still ours to free

    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_TRUE(allocator.TryDeallocate(aligned));
    EXPECT_FALSE(allocator.Contains(aligned));
}

struct NewDeleteReallocCase
{
    size_t alignment;
    size_t oldSize;
    size_t newSize;
};

TEST(IphoneNewLabelAllocator, ReallocateKeepsContentsAndOwnership)
{
    const NewDeleteReallocCase cases[] = { { 16, 100, 100000 }, { 16, 5000, 10 }, { 64, 100, 3000 }, { 128, 3000, 50 } };
    IphoneNewLabelAllocator allocator("IOS new_delete");
    for (const NewDeleteReallocCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.alignment << ": " << c.oldSize << "->" << c.newSize);
        void* p = allocator.Allocate(c.oldSize, c.alignment);
        Fill(p, c.oldSize, 5);
        void* q = allocator.Reallocate(p, c.newSize, c.alignment);
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % c.alignment);
        EXPECT_TRUE(HasFill(q, c.oldSize < c.newSize ? c.oldSize : c.newSize, 5));
        EXPECT_TRUE(allocator.Contains(q));
        if (q != p)
        {
            EXPECT_FALSE(allocator.Contains(p));
        }
        allocator.Deallocate(q);
    }
    void* foreign = malloc(16);
    EXPECT_EQ(nullptr, allocator.Reallocate(foreign, 64, 16));
    free(foreign);
}
} // namespace default_allocator_tests
