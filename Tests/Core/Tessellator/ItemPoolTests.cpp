#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include "Runtime/Core/Tessellator/ItemPool.h"
#include "Tests/Core/Tessellator/TessTestSupport.h"

namespace item_pool_tests
{
namespace
{
struct ItemPoolFixture : ::testing::Test
{
    CountingAllocator alloc;
    TessellatorSettings settings = alloc.Settings();
};
}

TEST_F(ItemPoolFixture, SixteenthAllocationOfSixteenItemBlockAddsSecondBlockFirst)
{
    ItemPool* pool = ItemPool::Create(&settings, "Test", 24, 16);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(alloc.allocations, 2); // the record and the first block

    std::vector<char*> items;
    for (int i = 0; i < 15; ++i)
        items.push_back(static_cast<char*>(pool->Alloc()));
    EXPECT_EQ(alloc.allocations, 2);
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(items[i], items[0] + 24 * i) << "consecutive items in address order";

    char* sixteenth = static_cast<char*>(pool->Alloc());
    EXPECT_EQ(alloc.allocations, 3);
    EXPECT_NE(sixteenth, items[0] + 24 * 15) << "comes from the new block, not the old block's last item";

    // The new block's items follow in address order; all items are distinct.
    char* next = static_cast<char*>(pool->Alloc());
    EXPECT_EQ(next, sixteenth + 24);
    std::set<char*> unique(items.begin(), items.end());
    unique.insert(sixteenth);
    unique.insert(next);
    EXPECT_EQ(unique.size(), 17u);

    pool->Destroy();
    EXPECT_EQ(alloc.Live(), 0);
}

TEST_F(ItemPoolFixture, FreedItemIsReusedFirst)
{
    ItemPool* pool = ItemPool::Create(&settings, "Test", 16, 16);
    ASSERT_NE(pool, nullptr);
    void* a = pool->Alloc();
    void* b = pool->Alloc();
    pool->Free(a);
    EXPECT_EQ(pool->Alloc(), a);
    EXPECT_NE(pool->Alloc(), b);
    pool->Destroy();
    EXPECT_EQ(alloc.Live(), 0);
}

TEST_F(ItemPoolFixture, BlockSizeIsClampedAndItemsHoldAlignedPointers)
{
    struct Case { size_t itemSize; int perBlock; size_t expectedSize; int expectedPerBlock; };
    const Case cases[] = {
        {1, 1, sizeof(void*), 16},
        {12, 100000, 16, 4096},
        {40, 100, 40, 100},
    };
    for (const Case& c : cases)
    {
        ItemPool* pool = ItemPool::Create(&settings, "Test", c.itemSize, c.perBlock);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->GetItemSize(), c.expectedSize);
        EXPECT_EQ(pool->GetItemsPerBlock(), c.expectedPerBlock);
        for (int i = 0; i < c.expectedPerBlock * 2 + 3; ++i)
        {
            void* item = pool->Alloc();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % alignof(void*), 0u);
        }
        pool->Destroy();
    }
    EXPECT_EQ(alloc.Live(), 0);
}

TEST_F(ItemPoolFixture, FailedAllocationsReturnNullAndLeakNothing)
{
    // Record allocation fails.
    alloc.failAt = 0;
    EXPECT_EQ(ItemPool::Create(&settings, "Test", 16, 16), nullptr);
    EXPECT_EQ(alloc.Live(), 0);

    // First block fails: the record is given back.
    alloc.attempts = 0;
    alloc.failAt = 1;
    EXPECT_EQ(ItemPool::Create(&settings, "Test", 16, 16), nullptr);
    EXPECT_EQ(alloc.Live(), 0);

    // A later block fails: Alloc returns null, the pool stays usable.
    alloc.attempts = 0;
    alloc.failAt = 2;
    ItemPool* pool = ItemPool::Create(&settings, "Test", 16, 16);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 15; ++i)
        ASSERT_NE(pool->Alloc(), nullptr);
    EXPECT_EQ(pool->Alloc(), nullptr);
    EXPECT_NE(pool->Alloc(), nullptr); // the next attempt succeeds
    pool->Destroy();
    EXPECT_EQ(alloc.Live(), 0);
}
} // namespace item_pool_tests
