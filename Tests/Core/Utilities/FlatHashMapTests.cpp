/*
 * Checks an open-addressed hash map through insertion, lookup, erasure, resizing and iteration.
 * Insert returns a pointer to the value and whether the key was new, Find returns a pointer or
 * null, and tests write through these pointers to show that they reach the stored value. IntMap
 * uses the default hash, while ChainMap forces collisions to stress probing and erased slots. The
 * last test replays random operations on a standard map as a model.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Utilities/Containers/FlatHashMap.h"

namespace flat_hash_map_tests
{
typedef FlatHashMap<int32_t, int32_t> IntMap;

// Every key lands on slot 0: the whole table is one probe chain.
struct SameSlotHash
{
    uint32_t operator()(int32_t) const { return 0; }
};
typedef FlatHashMap<int32_t, int32_t, SameSlotHash> ChainMap;

// Copies into an ordered map, so comparisons do not depend on the order of the slots.
std::map<int32_t, int32_t> Contents(const IntMap& map)
{
    std::map<int32_t, int32_t> out;
    map.ForEach([&](int32_t key, int32_t value) { out[key] = value; });
    return out;
}

TEST(FlatHashMap, AnyKeyValueIsStoredIncludingTheOnesMarkerDesignsReserve)
{
    IntMap map;
    // The value key / 2 + 7 stays in range for both extremes, whereas INT_MAX + 7 would overflow.
    const int32_t keys[] = {0, -1, -2, INT_MIN, INT_MAX, 1};
    for (int32_t key : keys)
        EXPECT_TRUE(map.Insert(key, key / 2 + 7).second) << key;
    EXPECT_EQ(6u, map.Size());
    for (int32_t key : keys)
    {
        ASSERT_NE(nullptr, map.Find(key)) << key;
        EXPECT_EQ(key / 2 + 7, *map.Find(key)) << key;
    }
    EXPECT_EQ(nullptr, map.Find(2));
}

TEST(FlatHashMap, ASecondInsertOfAKeyKeepsTheFirstValueAndPointsAtIt)
{
    IntMap map;
    ASSERT_TRUE(map.Insert(5, 50).second);
    // A refused insert still returns a usable pointer, to the value already stored, and a write
    // through it changes the map.
    const std::pair<int32_t*, bool> again = map.Insert(5, 99);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(50, *again.first);
    *again.first = 51;
    EXPECT_EQ(51, *map.Find(5));
    EXPECT_EQ(1u, map.Size());
}

TEST(FlatHashMap, AnEmptyMapAnswersWithoutStorage)
{
    IntMap map;
    // No slots exist before the first insert, so lookup and erasure have to cope with a table of
    // size zero.
    EXPECT_EQ(nullptr, map.Find(0));
    EXPECT_FALSE(map.Erase(0));
    EXPECT_EQ(0u, map.GetSlotCount());
    map.ShrinkToFit();
    EXPECT_EQ(0u, map.GetSlotCount());
}

TEST(FlatHashMap, ErasingInsideAProbeChainKeepsTheEntriesBehindItFindable)
{
    ChainMap map;
    for (int32_t key = 0; key < 10; ++key)
        ASSERT_TRUE(map.Insert(key, key * 10).second);
    // Keys 3 and 0 sit in the middle and at the head of the chain. A search for 9 must pass over
    // both erased slots and not stop there as if they were empty.
    EXPECT_TRUE(map.Erase(3));
    EXPECT_TRUE(map.Erase(0));
    EXPECT_FALSE(map.Erase(3));
    for (int32_t key = 0; key < 10; ++key)
    {
        if (key == 0 || key == 3)
            EXPECT_EQ(nullptr, map.Find(key)) << key;
        else
            EXPECT_EQ(key * 10, *map.Find(key)) << key;
    }
    // An erased slot is reused, and the key is not found twice.
    ASSERT_TRUE(map.Insert(3, 33).second);
    // Insert may not settle for the first erased slot it meets; it has to search the rest of the
    // chain, or key 9 would be stored twice.
    EXPECT_FALSE(map.Insert(9, 0).second) << "a key behind the reused slot is still known";
    EXPECT_EQ(33, *map.Find(3));
    EXPECT_EQ(9u, map.Size());
}

TEST(FlatHashMap, GrowthKeepsEveryEntryAndTheTableAtMostHalfFull)
{
    IntMap map;
    for (int32_t key = 0; key < 5000; ++key)
        ASSERT_TRUE(map.Insert(key * 7919, key).second);
    EXPECT_EQ(5000u, map.Size());
    // Holding 5000 entries at no more than half full takes at least 10000 slots.
    EXPECT_LE(map.Size() * 2, map.GetSlotCount());
    for (int32_t key = 0; key < 5000; ++key)
        ASSERT_NE(nullptr, map.Find(key * 7919)) << key;
}

TEST(FlatHashMap, ChurnOfShortLivedKeysDoesNotGrowTheTable)
{
    // Erased slots count towards the load, so they are dropped by a rehash
    // at the same size instead of piling up until lookups never end.
    IntMap map;
    for (int32_t key = 0; key < 20000; ++key)
    {
        ASSERT_TRUE(map.Insert(key, key).second);
        ASSERT_TRUE(map.Erase(key));
    }
    EXPECT_EQ(0u, map.Size());
    EXPECT_EQ(size_t(IntMap::kMinSlotCount), map.GetSlotCount());
    EXPECT_EQ(nullptr, map.Find(19999));
}

TEST(FlatHashMap, ReserveKeepsValuePointersUntilTheReservedCountIsPassed)
{
    IntMap map;
    map.Reserve(1000);
    // A thousand entries at half full need 2000 slots, so the inserts below fit without a rehash.
    // A rehash would move the values and leave first dangling.
    const size_t slots = map.GetSlotCount();
    ASSERT_GE(slots, 2000u);
    int32_t* first = map.Insert(1, 1).first;
    for (int32_t key = 2; key <= 1000; ++key)
        map.Insert(key, key);
    EXPECT_EQ(slots, map.GetSlotCount());
    EXPECT_EQ(first, map.Find(1));
}

TEST(FlatHashMap, ShrinkToFitAndClearGiveRoomBack)
{
    IntMap map;
    for (int32_t key = 0; key < 1000; ++key)
        map.Insert(key, key);
    for (int32_t key = 0; key < 990; ++key)
        map.Erase(key);
    // The ten survivors are rehashed into the smallest table, and the comparison below shows that
    // none was lost on the way.
    map.ShrinkToFit();
    EXPECT_EQ(size_t(IntMap::kMinSlotCount), map.GetSlotCount());
    EXPECT_EQ((std::map<int32_t, int32_t>{{990, 990}, {991, 991}, {992, 992}, {993, 993}, {994, 994}, {995, 995},
                                          {996, 996}, {997, 997}, {998, 998}, {999, 999}}),
              Contents(map));
    map.Clear();
    EXPECT_EQ(0u, map.Size());
    // Clear gives up all slots, while ShrinkToFit stopped at the minimum because entries remained.
    EXPECT_EQ(0u, map.GetSlotCount());
    EXPECT_EQ(nullptr, map.Find(995));
}

TEST(FlatHashMap, TheVisitorMayEraseAndEveryEntryIsVisitedOnce)
{
    ChainMap chained; // erasures inside one chain are the hard case
    IntMap spread;
    for (int32_t key = 0; key < 12; ++key)
    {
        chained.Insert(key, key);
        spread.Insert(key * 31, key);
    }
    std::vector<int32_t> visited;
    chained.ForEach([&](int32_t key, int32_t&) {
        visited.push_back(key);
        chained.Erase(key);
        if (key == 4)
            chained.Erase(7); // one not visited yet
    });
    // Twelve keys less key 7, which the visit of key 4 erased before its turn came.
    EXPECT_EQ(11u, visited.size());
    EXPECT_TRUE(chained.Empty());

    int count = 0;
    spread.ForEach([&](int32_t key, int32_t& value) {
        ++count;
        // The value is a reference into the table, so the change persists for entries that stay.
        // It is tested before Erase, after which it must not be used.
        value += 100;
        if (value % 2 == 0)
            spread.Erase(key);
    });
    EXPECT_EQ(12, count);
    // Values become 100 to 111 and the six even ones are erased. Key 31 held 1, so it survives
    // with 101.
    EXPECT_EQ(6u, spread.Size());
    EXPECT_EQ(101, *spread.Find(31));
}

TEST(FlatHashMap, AgreesWithAStandardMapOverRandomOperations)
{
    // A fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(1234);
    IntMap map;
    std::unordered_map<int32_t, int32_t> model;
    for (int step = 0; step < 50000; ++step)
    {
        // Keys run from -300 to 299, few enough for 50000 steps to hit present and absent keys
        // often. The cast comes before the subtraction because the generator's result is unsigned
        // and would wrap below zero.
        const int32_t key = static_cast<int32_t>(random() % 600) - 300;
        switch (random() % 3)
        {
            case 0:
            {
                const bool inserted = map.Insert(key, step).second;
                // emplace also leaves an existing value alone, so both maps keep the step number
                // of the first insertion.
                EXPECT_EQ(model.emplace(key, step).second, inserted) << step;
                break;
            }
            case 1: EXPECT_EQ(model.erase(key) == 1, map.Erase(key)) << step; break;
            default:
            {
                const int32_t* found = map.Find(key);
                const auto it = model.find(key);
                // Stops the test on a mismatch, so the iterator is not dereferenced below when the
                // model lacks the key.
                ASSERT_EQ(it != model.end(), found != nullptr) << step;
                if (found != nullptr)
                {
                    EXPECT_EQ(it->second, *found) << step;
                }
            }
        }
        ASSERT_EQ(model.size(), map.Size()) << step;
    }
}
} // namespace flat_hash_map_tests
