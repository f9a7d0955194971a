/*
 * Drives a heap that serves a request either from a TLSF pool or as a separate large allocation,
 * and checks which way it goes. The tests read that choice off the byte counts: a pool adds its
 * whole size to the reserved count, a large allocation only its own size. Tests that allocate
 * build their own heap, so its counts start at zero. The LimitedHeap tests also depend on a static
 * limit that makes the low-level allocator refuse big requests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include "MemoryTestSupport.h"
#include "Platform/TLSF/tlsf.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocatorImpl.h"

namespace dynamic_heap_allocator_tests
{
namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
typedef DynamicHeapAllocator<LimitedLowLevelAllocator> LimitedHeapAllocator;
// 1 MB; a quarter of it, 262144 bytes, is where a request can become a large allocation.
const size_t kPoolSize = 1048576;

// s_Limit is static and outlives a single heap, so it is reset on both sides of a test; a limit
// left behind would cause refusals in later tests.
class LimitedHeap : public ::testing::Test
{
protected:
    void SetUp() override { LimitedLowLevelAllocator::Reset(); }
    void TearDown() override { LimitedLowLevelAllocator::Reset(); }
};
}

struct RoundingCase
{
    size_t size;
    size_t alignment;
    size_t rounded;
};

// The step grows with the size. 5000 lies between 4096 and 8192, where a step is 4096 / 32 = 128,
// so it becomes 40 * 128 = 5120; 100000 becomes 49 * 2048 = 100352. A larger alignment wins over
// the step: 40 at 64 gives 64.
TEST(DynamicHeapAllocator, RoundsRequestsToTheirSizeClassStep)
{
    const RoundingCase cases[] = {
        { 1, 16, 16 },      { 32, 16, 32 },       { 33, 16, 48 },     { 100, 16, 112 },
        { 1000, 16, 1008 }, { 1008, 16, 1008 },   { 5000, 16, 5120 }, { 100000, 16, 100352 },
        { 40, 64, 64 },     { 1000, 64, 1024 },   { 0, 16, 0 },
    };
    for (const RoundingCase& c : cases)
        EXPECT_EQ(c.rounded, HeapAllocator::RoundUpRequestSize(c.size, c.alignment)) << c.size << "/" << c.alignment;
}

TEST(DynamicHeapAllocator, LargeRequestsBypassThePools)
{
    HeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    void* large = heap.Allocate(600 * 1024, 16);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(600u * 1024, heap.GetReservedMemorySize()); // no pool was created
    EXPECT_EQ(600u * 1024, heap.GetAllocatedMemorySize());
    EXPECT_EQ(19u, heap.GetBookKeepingMemorySize());      // raw size - size
    EXPECT_EQ(600u * 1024, heap.GetPtrSize(large));
    EXPECT_TRUE(heap.Contains(large));
    // A large allocation is recognised only by its start address, unlike a pool, which claims any
    // address inside it.
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    // At least a quarter of the pool size but below it: also large while no pool has room.
    void* quarter = heap.Allocate(300 * 1024, 16);
    EXPECT_EQ(900u * 1024, heap.GetReservedMemorySize());

    heap.Deallocate(large);
    heap.Deallocate(quarter);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_EQ(0u, heap.GetBookKeepingMemorySize());
    EXPECT_FALSE(heap.Contains(large));
}

TEST(DynamicHeapAllocator, PoolIsCreatedOnDemandAndReleasedWithItsLastBlock)
{
    HeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    void* a = heap.Allocate(100 * 1024, 16);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(kPoolSize, heap.GetReservedMemorySize());
    // The heap counts the block TLSF really handed out, which can exceed the request, so the exact
    // value has to come from TLSF.
    EXPECT_EQ(tlsf_block_size(a), heap.GetAllocatedMemorySize());
    EXPECT_GE(heap.GetAllocatedMemorySize(), 100u * 1024);

    void* b = heap.Allocate(1000, 16);
    EXPECT_EQ(kPoolSize, heap.GetReservedMemorySize()); // same pool
    EXPECT_GE(tlsf_block_size(b), 1008u);
    EXPECT_TRUE(heap.Contains(static_cast<char*>(a) + 5)); // anywhere inside a pool
    EXPECT_EQ(2, heap.GetNumberOfAllocations());
    EXPECT_TRUE(heap.CheckIntegrity());

    heap.Deallocate(a);
    EXPECT_EQ(kPoolSize, heap.GetReservedMemorySize());
    heap.Deallocate(b);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_FALSE(heap.Contains(a));
}

TEST(DynamicHeapAllocator, FullPoolLeadsToAnotherPool)
{
    HeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    std::vector<void*> blocks;
    // 200 KB is under the 256 KB quarter, so these requests stay in pools instead of turning into
    // large allocations.
    for (int i = 0; i < 12; ++i) // 12 x 200 KB cannot fit one 1 MB pool
        blocks.push_back(heap.Allocate(200 * 1024, 16));
    EXPECT_GE(heap.GetReservedMemorySize(), 2 * kPoolSize);
    EXPECT_EQ(0u, heap.GetReservedMemorySize() % kPoolSize);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : blocks)
        EXPECT_TRUE(heap.TryDeallocate(p));
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, SmallAndLargeRequestsUseSeparatePools)
{
    // The 256 separates small from larger requests: 64 and 4096 bytes get a pool each, although
    // the first pool is almost empty when the second is created.
    HeapAllocator heap(kPoolSize, 256, false, "ALLOC_TEST");
    void* small = heap.Allocate(64, 16);
    EXPECT_EQ(kPoolSize, heap.GetReservedMemorySize());
    void* bigger = heap.Allocate(4096, 16);
    EXPECT_EQ(2 * kPoolSize, heap.GetReservedMemorySize());
    heap.Deallocate(small);
    heap.Deallocate(bigger);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

struct HeapReallocCase
{
    size_t oldSize;
    size_t newSize;
};

TEST(DynamicHeapAllocator, ReallocateKeepsContents)
{
    // The last two pairs cross the border between pool and large allocation, once in each
    // direction.
    const HeapReallocCase cases[] = { { 100, 5000 }, { 5000, 100 }, { 1000, 700 * 1024 }, { 700 * 1024, 300 } };
    HeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    for (const HeapReallocCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.oldSize << "->" << c.newSize);
        char* p = static_cast<char*>(heap.Allocate(c.oldSize, 16));
        // 13 is odd, so the pattern repeats only after 256 bytes and a copy shifted by less than
        // that shows up.
        for (size_t i = 0; i < c.oldSize; ++i)
            p[i] = static_cast<char>(i * 13);
        char* q = static_cast<char*>(heap.Reallocate(p, c.newSize, 16));
        ASSERT_NE(nullptr, q);
        size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<char>(i * 13), q[i]) << i;
        EXPECT_GE(heap.GetPtrSize(q), c.newSize);
        EXPECT_EQ(1, heap.GetNumberOfAllocations());
        heap.Deallocate(q);
    }
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());

    void* foreign = malloc(32);
    EXPECT_EQ(nullptr, heap.Reallocate(foreign, 64, 16));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    free(foreign);
}

TEST_F(LimitedHeap, PoolShrinksWhileTheSystemRefuses)
{
    LimitedLowLevelAllocator::s_Limit = 300 * 1024;
    LimitedHeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    void* p = heap.Allocate(100 * 1024, 16); // 1 MB and 512 KB refused, 256 KB taken
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(262144u, heap.GetReservedMemorySize());
    heap.Deallocate(p);

    // Halving would go below twice the request: a large allocation instead.
    LimitedLowLevelAllocator::s_Limit = 150 * 1024;
    // 256 KB is still more than twice the request but over the limit; the next half, 128 KB, is
    // under 200 KB, so no pool is made and 100 KB is taken directly.
    p = heap.Allocate(100 * 1024, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(100u * 1024, heap.GetReservedMemorySize());
    heap.Deallocate(p);
}

TEST_F(LimitedHeap, LargeAllocationFailurePrintsAndReturnsNull)
{
    LimitedLowLevelAllocator::s_Limit = 1024;
    LimitedHeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    LogCapture capture;
    EXPECT_EQ(nullptr, heap.Allocate(600 * 1024, 16));
    EXPECT_EQ("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n", capture.Console());
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
}

TEST(DynamicHeapAllocator, ForeignPointerIsReportedNotFreed)
{
    HeapAllocator heap(kPoolSize, 0, true, "ALLOC_TEST");
    // Keeps a pool alive, so the foreign pointer is looked up against a real pool.
    void* kept = heap.Allocate(64, 16);
    void* foreign = malloc(64);
    LogCapture capture;
    heap.Deallocate(foreign);
    EXPECT_EQ(1, capture.CountErrors());
    EXPECT_EQ(1, heap.GetNumberOfAllocations());
    free(foreign);
    heap.Deallocate(kept);
}
} // namespace dynamic_heap_allocator_tests
