/*
 * Checks a cache that maps the grid cell of a position, together with a contact direction, to a
 * plane and two integers. The first two tests pin the pure functions that build the key; the
 * others run Store and Lookup on a fresh local cache and watch the entry and bucket counts.
 * Position supplies the growth and clear tests with a distinct cell per index. A lookup must pass
 * the cell size used for the store, because the size scales the position before it is hashed.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/Utilities/Collision/CollisionCellCache.h"
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"

namespace collision_cell_cache_tests
{
TEST(CollisionCellCache, DirectionCodeOfTheDominantAxis)
{
    struct Case { float n[3]; int code; };
    // The code is twice the axis index, plus one for the negative side. Ties go to the earlier
    // axis: {1, 1, 0} gives 0 for +x and {0, 1, 1} gives 2 for +y. The zero vector falls to x and,
    // not being positive, gets 1.
    const Case cases[] = {
        {{1, 0, 0}, 0},      {{-1, 0, 0}, 1},     {{0, 1, 0}, 2},     {{0, -1, 0}, 3},
        {{0, 0, 1}, 4},      {{0, 0, -1}, 5},     {{1, 1, 0}, 0},     {{-1, 1, 1}, 1},
        {{0, 1, 1}, 2},      {{0, -1, 1}, 3},     {{0.5f, -0.9f, 0.2f}, 3},
        {{0.1f, 0.2f, -0.3f}, 5}, {{0, 0, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, CollisionCellCache::GetDirectionCode(c.n)) << c.n[0] << "," << c.n[1] << "," << c.n[2];
}

TEST(CollisionCellCache, KeyHashesTheCellWithTheFixedSeedAndDirection)
{
    // Cell (1, -2, 3): y cells are four times as tall, and floor rounds down.
    const float position[3] = {1.5f, -5.0f, 3.2f};
    const float down[3] = {0, 0, -1};
    const float plusX[3] = {1, 0, 0};
    // MurmurHash64A of the three int32 with seed 0xDEADBEEF:409413374,
    // computed with the algorithm's reference source.
    const uint64_t cellHash = 0xD2AD8BE2B102975Aull;
    // The direction code is XORed into the cell hash. Down is code 5 and flips low bits, while +x
    // is code 0 and leaves the bare hash for the next check.
    EXPECT_EQ(cellHash ^ 5u, CollisionCellCache::ComputeKey(position, down, 1.0f));
    EXPECT_EQ(cellHash, CollisionCellCache::ComputeKey(position, plusX, 1.0f));
    // The y entry is -5.0 / 4 = -1.25 floored to -2; truncation toward zero would give -1 and a
    // different hash.
    const int32_t cell[3] = {1, -2, 3};
    EXPECT_EQ(cellHash, MurmurHash64A(cell, sizeof(cell), (0xDEADBEEFull << 32) | 409413374u));
    // Cell size scales positions: (3, -10, 6.4) at size 2 is the same cell.
    const float scaled[3] = {3.0f, -10.0f, 6.4f};
    EXPECT_EQ(cellHash, CollisionCellCache::ComputeKey(scaled, plusX, 2.0f));
}

// Gives each index its own cell at size 1: x runs through 17 cells, y through 13 cells of height
// 4, and z advances once per 17 * 13 = 221 indices. Index 240 becomes (-6, -16, 1.5).
static void Position(int i, float out[3])
{
    out[0] = static_cast<float>(i % 17) - 8.0f;
    out[1] = static_cast<float>((i / 17) % 13) * 4.0f - 20.0f;
    out[2] = static_cast<float>(i / 221) + 0.5f;
}

TEST(CollisionCellCache, StoreLookupAndReplace)
{
    CollisionCellCache cache;
    const float up[3] = {0, 1, 0};
    const float side[3] = {-1, 0, 0};
    const float p[3] = {2.25f, 1.0f, -3.5f};
    // Both points fall in cell (2, 0, -4): 3.9 / 4 still floors to 0, and -3.5 and -3.01 both
    // floor to -4.
    const float sameCell[3] = {2.9f, 3.9f, -3.01f};
    const float plane[4] = {0, 1, 0, -1};
    float out[4] = {};
    int a = 0, b = 0;

    EXPECT_FALSE(cache.Lookup(p, up, out, &a, &b, 1.0f));
    EXPECT_TRUE(cache.Store(p, up, plane, 11, 22, 1.0f));
    ASSERT_TRUE(cache.Lookup(sameCell, up, out, &a, &b, 1.0f));
    EXPECT_EQ(-1.0f, out[3]);
    EXPECT_EQ(11, a);
    EXPECT_EQ(22, b);
    EXPECT_FALSE(cache.Lookup(p, side, out, &a, &b, 1.0f)); // other direction, other key

    const float replaced[4] = {0, 1, 0, -2};
    EXPECT_TRUE(cache.Store(sameCell, up, replaced, 33, 44, 1.0f));
    // Same cell and same direction make the same key, so the second store overwrote the entry
    // instead of adding one.
    EXPECT_EQ(1u, cache.GetEntryCount());
    ASSERT_TRUE(cache.Lookup(p, up, out, &a, &b, 1.0f));
    EXPECT_EQ(-2.0f, out[3]);
    EXPECT_EQ(33, a);
    EXPECT_EQ(44, b);
}

TEST(CollisionCellCache, GrowsBeforeReachingHalfFullAndKeepsEntries)
{
    CollisionCellCache cache;
    const float n[3] = {0, 0, 1};
    const float plane[4] = {0, 0, 1, 0};
    EXPECT_EQ(32u, cache.GetBucketCount());
    for (int i = 0; i < 15; ++i)
    {
        float p[3];
        Position(i, p);
        ASSERT_TRUE(cache.Store(p, n, plane, i, -i, 1.0f));
    }
    EXPECT_EQ(15u, cache.GetEntryCount());
    EXPECT_EQ(32u, cache.GetBucketCount());
    float p15[3];
    Position(15, p15);
    // Fifteen entries are below half of 32. A sixteenth would make exactly half, so this store
    // doubles the table.
    ASSERT_TRUE(cache.Store(p15, n, plane, 15, -15, 1.0f));
    EXPECT_EQ(64u, cache.GetBucketCount());

    for (int i = 16; i < 1000; ++i)
    {
        float p[3];
        Position(i, p);
        ASSERT_TRUE(cache.Store(p, n, plane, i, -i, 1.0f));
    }
    // A table of 1024 holds 511 entries below half, so the 512th store already leads to 2048,
    // which lasts up to 1023.
    EXPECT_EQ(1000u, cache.GetEntryCount());
    EXPECT_EQ(2048u, cache.GetBucketCount()); // 1000 entries stay below half of 2048
    for (int i = 0; i < 1000; ++i)
    {
        float p[3], out[4];
        int a = 0, b = 0;
        Position(i, p);
        ASSERT_TRUE(cache.Lookup(p, n, out, &a, &b, 1.0f)) << i;
        EXPECT_EQ(i, a);
        EXPECT_EQ(-i, b);
    }
}

// The origin cell with a +x normal and the outermost cell hash to the values
// a sentinel-key table would reserve for deleted and empty buckets.
TEST(CollisionCellCache, OriginAndOutermostCellsAreOrdinaryKeys)
{
    CollisionCellCache cache;
    const float plusX[3] = {1, 0, 0};
    const float origin[3] = {0.25f, 0.5f, 0.75f};
    // These coordinates exceed the int32 range even after y is divided by 4: 3e10 / 4 is 7.5e9,
    // against a limit of about 2.1e9.
    const float far[3] = {3e9f, 3e10f, 1e38f};
    const float planeA[4] = {1, 0, 0, 0};
    const float planeB[4] = {1, 0, 0, -5};
    ASSERT_TRUE(cache.Store(origin, plusX, planeA, 1, 2, 1.0f));
    ASSERT_TRUE(cache.Store(far, plusX, planeB, 3, 4, 1.0f));
    EXPECT_EQ(2u, cache.GetEntryCount());
    float out[4];
    int a = 0, b = 0;
    ASSERT_TRUE(cache.Lookup(origin, plusX, out, &a, &b, 1.0f));
    EXPECT_EQ(1, a);
    ASSERT_TRUE(cache.Lookup(far, plusX, out, &a, &b, 1.0f));
    EXPECT_EQ(3, a);
    EXPECT_EQ(-5.0f, out[3]);
}

TEST(CollisionCellCache, ClearDropsEverything)
{
    CollisionCellCache cache;
    const float n[3] = {0, 1, 0};
    const float plane[4] = {0, 1, 0, 0};
    for (int i = 0; i < 40; ++i)
    {
        float p[3];
        Position(i, p);
        EXPECT_TRUE(cache.Store(p, n, plane, i, i, 1.0f));
    }
    // Forty entries have forced growth, so the check after Clear shows the table returning to its
    // first size, not merely being emptied.
    EXPECT_GT(cache.GetBucketCount(), 32u);
    cache.Clear();
    EXPECT_EQ(0u, cache.GetEntryCount());
    EXPECT_EQ(32u, cache.GetBucketCount());
    float p0[3], out[4];
    Position(0, p0);
    // Null is passed for both integers. Since this lookup misses, it covers null outputs only on
    // the path that finds nothing.
    EXPECT_FALSE(cache.Lookup(p0, n, out, nullptr, nullptr, 1.0f));
}
} // namespace collision_cell_cache_tests
