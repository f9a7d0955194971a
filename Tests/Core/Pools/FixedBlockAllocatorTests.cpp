#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace fixed_block_allocator_tests
{
TEST(FixedBlockAllocator, TwelveByteBlocksFill341PerPage)
{
    FixedBlockAllocator pool(12, 4096, kMemPoolAlloc, 16);
    EXPECT_EQ(341u, pool.GetBlocksPerPage());
    EXPECT_EQ(0u, pool.GetPageCount());
    std::vector<void*> blocks;
    for (int i = 0; i < 341; ++i)
        blocks.push_back(pool.Allocate());
    EXPECT_EQ(1u, pool.GetPageCount());
    blocks.push_back(pool.Allocate());
    EXPECT_EQ(2u, pool.GetPageCount());
    for (void* b : blocks)
        ASSERT_NE(nullptr, b);
}

TEST(FixedBlockAllocator, SizesAreRaisedAndRounded)
{
    FixedBlockAllocator tiny(2, 5000, kMemPoolAlloc, 16);
    // The free-list link needs one pointer (8 bytes here, 4 on a 32-bit target).
    EXPECT_EQ(sizeof(void*), tiny.GetBlockSize());
    EXPECT_EQ(8192u, tiny.GetPageSize());
    EXPECT_EQ(8192u / sizeof(void*), tiny.GetBlocksPerPage());
}

TEST(FixedBlockAllocator, LargerRequestIsReportedAndRefused)
{
    FixedBlockAllocator pool(12, 4096, kMemPoolAlloc, 16);
    CapturedConsole console;
    EXPECT_EQ(nullptr, pool.Allocate(20));
    EXPECT_TRUE(console.Contains("requested larger amount than block size! requested: 20, blocksize: 12")) << console.Text();
    EXPECT_EQ(0u, pool.GetPageCount());
    EXPECT_NE(nullptr, pool.Allocate(12));
}

TEST(FixedBlockAllocator, BlocksComeInAddressOrderAndFreedOnesFirst)
{
    FixedBlockAllocator pool(24, 4096, kMemPoolAlloc, 16);
    char* first = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);
    char* previous = first;
    for (int i = 1; i < 10; ++i)
    {
        char* next = static_cast<char*>(pool.Allocate());
        EXPECT_EQ(previous + 24, next);
        previous = next;
    }
    pool.Deallocate(first + 48);
    EXPECT_EQ(first + 48, pool.Allocate());
    pool.Deallocate(nullptr);
    EXPECT_EQ(previous + 24, pool.Allocate());
}

TEST(FixedBlockAllocator, NewPagesLinkToTheRemainingFreeBlocks)
{
    FixedBlockAllocator pool(2048, 4096, kMemPoolAlloc, 16);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate(); // second page
    EXPECT_EQ(2u, pool.GetPageCount());
    pool.Deallocate(a);
    pool.Deallocate(b);
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_NE(nullptr, pool.Allocate()); // the rest of the second page
    EXPECT_EQ(2u, pool.GetPageCount());
    (void)c;
}

TEST(FixedBlockAllocator, ResetFreesEveryPage)
{
    FixedBlockAllocator pool(64, 4096, kMemPoolAlloc, 16);
    for (int i = 0; i < 200; ++i)
        pool.Allocate();
    EXPECT_EQ(4u, pool.GetPageCount());
    pool.Reset();
    EXPECT_EQ(0u, pool.GetPageCount());
    EXPECT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(1u, pool.GetPageCount());
}

TEST(FixedBlockAllocator, SharedPoolsJoinTheProcessList)
{
    size_t before = GetRegisteredFixedSizeAllocatorCount();
    void* memory = AllocateObjectMemory(sizeof(FixedBlockAllocator), kMemPoolAlloc);
    FixedBlockAllocator* pool = new (memory) FixedBlockAllocator(32, 32768, kMemPoolAlloc, 16);
    RegisterFixedSizeAllocator(pool);
    EXPECT_EQ(before + 1, GetRegisteredFixedSizeAllocatorCount());
    EXPECT_NE(nullptr, pool->Allocate());
    // The list's runtime cleanup destroys it at shutdown.
}
} // namespace fixed_block_allocator_tests
