#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "Platform/PhysicsKit/KitSlotPool.h"

namespace slot_pool_tests
{
using physx::KitSlotPool;

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

TEST(KitSlotPool, FreedSlotsComeBackLowestFirstAndSlotsSitOnAnOddNumberOfCacheLines)
{
    KitSlotPool pool(100, 64, "test slots");
    // Two lines' worth takes three: an odd stride spreads a field of every
    // slot over all the cache's sets.
    EXPECT_EQ(192u, pool.SlotSize());
    std::vector<void*> slots;
    for (int i = 0; i < 6; ++i)
        slots.push_back(pool.Allocate());
    for (size_t i = 0; i < slots.size(); ++i)
    {
        ASSERT_NE(nullptr, slots[i]);
        EXPECT_EQ(0u, Address(slots[i]) % 64);
        // Made one after another, they sit side by side.
        EXPECT_EQ(Address(slots[0]) + i * pool.SlotSize(), Address(slots[i]));
    }
    // Freed in the order a free list would hand back the wrong way round.
    ASSERT_TRUE(pool.Free(slots[1]));
    ASSERT_TRUE(pool.Free(slots[4]));
    ASSERT_TRUE(pool.Free(slots[3]));
    EXPECT_EQ(3u, pool.UsedCount());
    EXPECT_EQ(slots[1], pool.Allocate());
    EXPECT_EQ(slots[3], pool.Allocate());
    EXPECT_EQ(slots[4], pool.Allocate());
    EXPECT_EQ(Address(slots[5]) + pool.SlotSize(), Address(pool.Allocate()));
    EXPECT_EQ(7u, pool.UsedCount());
}

TEST(KitSlotPool, GrowsByChunksAndRefillsTheEarliestChunkFirst)
{
    KitSlotPool pool(48, 10, "test slots"); // 64 slots of 64 bytes a chunk
    EXPECT_EQ(64u, pool.SlotSize());
    std::vector<void*> slots;
    std::set<uintptr_t> lines;
    for (int i = 0; i < 200; ++i)
    {
        void* slot = pool.Allocate();
        ASSERT_NE(nullptr, slot);
        ASSERT_TRUE(pool.Owns(slot));
        ASSERT_TRUE(lines.insert(Address(slot)).second) << "slot " << i << " handed out twice";
        slots.push_back(slot);
    }
    EXPECT_EQ(200u, pool.UsedCount());
    // A slot of the third chunk and one of the first: the first chunk's goes out first.
    ASSERT_TRUE(pool.Free(slots[150]));
    ASSERT_TRUE(pool.Free(slots[10]));
    EXPECT_EQ(slots[10], pool.Allocate());
    EXPECT_EQ(slots[150], pool.Allocate());
    for (void* slot : slots)
        ASSERT_TRUE(pool.Free(slot));
    EXPECT_EQ(0u, pool.UsedCount());
    EXPECT_EQ(slots[0], pool.Allocate());
}

TEST(KitSlotPool, ForeignBlocksAreRefusedAndRepeatedOrInnerFreesChangeNothing)
{
    KitSlotPool pool(64, 64, "test slots");
    int local = 0;
    EXPECT_FALSE(pool.Free(&local)); // no chunk yet
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_FALSE(pool.Owns(&local));
    EXPECT_FALSE(pool.Free(&local));
    EXPECT_FALSE(pool.Free(nullptr));
    // Inside a slot in use: ours, but not a slot start, so a stays in use.
    EXPECT_TRUE(pool.Free(static_cast<unsigned char*>(a) + 8));
    EXPECT_EQ(2u, pool.UsedCount());
    ASSERT_TRUE(pool.Free(a));
    EXPECT_TRUE(pool.Free(a));
    EXPECT_EQ(1u, pool.UsedCount());
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_NE(b, pool.Allocate()); // b never came free
    EXPECT_EQ(3u, pool.UsedCount());
}
}
