#include <gtest/gtest.h>
#include <list>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Allocator/PoolNodeAllocator.h"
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

typedef std::set<int, std::less<int>, PoolNodeAllocator<int, OwnedPoolSource> > PooledSet;

TEST(PoolNodeAllocator, NodesComeFromThePoolAndAFreedOneIsTakenAgain)
{
    FixedBlockAllocator pool(64, 4096, kMemPoolAlloc, 16);
    PooledSet set{PoolNodeAllocator<int, OwnedPoolSource>(OwnedPoolSource(pool))};
    for (int i = 0; i < 100; ++i)
        set.insert(i);
    // 64 blocks a page: the nodes filled one page and began a second.
    EXPECT_EQ(2u, pool.GetPageCount());
    const int* node = &*set.find(50);
    set.erase(50);
    set.insert(1000);
    EXPECT_EQ(node, &*set.find(1000)) << "the freed node's block comes first";
    set.clear();
    EXPECT_EQ(2u, pool.GetPageCount()) << "pages stay with the pool";
}

TEST(PoolNodeAllocator, WhatTheBlocksCannotHoldComesFromTheMemoryManager)
{
    struct Large
    {
        char bytes[200];
    };
    FixedBlockAllocator pool(64, 4096, kMemPoolAlloc, 16);
    std::map<int, Large, std::less<int>, PoolNodeAllocator<std::pair<const int, Large>, OwnedPoolSource> > map{
        PoolNodeAllocator<std::pair<const int, Large>, OwnedPoolSource>(OwnedPoolSource(pool))};
    for (int i = 0; i < 10; ++i)
        map[i].bytes[0] = char(i);
    std::vector<int, PoolNodeAllocator<int, OwnedPoolSource> > array{PoolNodeAllocator<int, OwnedPoolSource>(OwnedPoolSource(pool))};
    array.assign(1000, 7);
    EXPECT_EQ(0u, pool.GetPageCount());
    EXPECT_EQ(9, map[9].bytes[0]);
    EXPECT_EQ(7, array[999]);
}

// A pool that can go away, as a shared one does at runtime shutdown.
FixedBlockAllocator* s_VanishingPool = nullptr;
struct VanishingPoolSource
{
    FixedBlockAllocator* ForAllocate() const { return s_VanishingPool; }
    FixedBlockAllocator* ForDeallocate() const { return s_VanishingPool; }
    bool operator==(const VanishingPoolSource&) const { return true; }
};

TEST(PoolNodeAllocator, WithoutItsPoolANodeCannotBeHadAndOneGivenBackIsLeftAlone)
{
    PoolNodeAllocator<int, VanishingPoolSource> allocator;
    alignas(FixedBlockAllocator) unsigned char storage[sizeof(FixedBlockAllocator)];
    s_VanishingPool = new (storage) FixedBlockAllocator(64, 4096, kMemPoolAlloc, 16);
    int* node = allocator.allocate(1);
    EXPECT_EQ(1u, s_VanishingPool->GetPageCount());
    // The pool and its pages go; the node went down with them and is not
    // touched when it is given back.
    s_VanishingPool->~FixedBlockAllocator();
    s_VanishingPool = nullptr;
    allocator.deallocate(node, 1);

    std::list<int, PoolNodeAllocator<int, VanishingPoolSource> > list;
    EXPECT_THROW(list.push_back(1), std::bad_alloc);
    EXPECT_TRUE(list.empty());
}
} // namespace fixed_block_allocator_tests
