/*
 * Checks SortedGuidArray, which gathers records in any order and then treats them as a set sorted
 * by GUID. Comparing, hashing and EnsureSorted bring the array into order and drop repeated GUIDs.
 * The tests call EnsureSorted themselves before they index, search or take the size of a filled
 * array. Records may carry more than the GUID, and the value in GuidAndInt shows which of several
 * equal ones was kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/GI/Enlighten/SortedGuidArray.h"

namespace guid_array_tests
{
// The low word goes first and decides the order; the high word only breaks ties. So Guid(1, 9)
// sorts before Guid(2, 0).
Hash128 Guid(uint64_t low, uint64_t high)
{
    Hash128 guid;
    guid.hashData.u64[0] = low;
    guid.hashData.u64[1] = high;
    return guid;
}

struct GuidAndInt
{
    Hash128 guid;
    int value;
};

TEST(SortedGuidArray, EqualSetsInAnyOrderHashTheSameAndAnEmptyOneHashesZero)
{
    const Hash128 a = Guid(1, 9), b = Guid(2, 0), c = Guid(2, 1);
    SortedGuidArray<GuidRecord> first;
    for (const Hash128& g : {a, b, c})
        first.Add(GuidRecord{g});
    SortedGuidArray<GuidAndInt> second;
    // The second array has another order, another record type and a twice, yet equals the first.
    // Neither array was sorted by the test, so the comparison has to do that itself.
    for (const Hash128& g : {c, a, b, a})
        second.Add(GuidAndInt{g, 7});
    EXPECT_TRUE(first.HasSameGuids(second));
    EXPECT_TRUE(first.GetHash().IsValid());

    SortedGuidArray<GuidRecord> other;
    for (const Hash128& g : {a, b})
        other.Add(GuidRecord{g});
    EXPECT_FALSE(first.HasSameGuids(other));

    SortedGuidArray<GuidRecord> empty;
    EXPECT_FALSE(empty.GetHash().IsValid());
    first.Clear();
    EXPECT_FALSE(first.GetHash().IsValid());
    EXPECT_EQ(0u, first.size());
}

// The hash chains SpookyHash over each GUID from zero, in GUID order.
TEST(SortedGuidArray, TheHashChainsEachGuidInOrder)
{
    const Hash128 a = Guid(5, 0), b = Guid(6, 0);
    SortedGuidArray<GuidRecord> array;
    array.Add(GuidRecord{b});
    array.Add(GuidRecord{a});
    // The two words are both seed and result: the hash of a, started from zero, seeds the hash of
    // b. Swapping the calls would give another value, so the match shows that the array hashed a
    // first although b was added first.
    uint64_t h1 = 0, h2 = 0;
    ComputeSpookyHash128(&a, 16, &h1, &h2);
    ComputeSpookyHash128(&b, 16, &h1, &h2);
    EXPECT_EQ(Guid(h1, h2), array.GetHash());
}

// Order is by the little-endian words, not by bytes: 0x0100 in the first
// word sorts after 0x0002, though its first byte is smaller.
TEST(SortedGuidArray, EnsureSortedOrdersByWordsAndKeepsTheFirstOfEachRun)
{
    SortedGuidArray<GuidAndInt> array;
    array.Add(GuidAndInt{Guid(0x0100, 0), 1});
    array.Add(GuidAndInt{Guid(0x0002, 5), 2});
    array.Add(GuidAndInt{Guid(0x0100, 0), 3});
    array.Add(GuidAndInt{Guid(0x0002, 4), 4});
    // The values 1, 2, 3, 4 in order of adding become 4, 2, 1: record 3 repeats the GUID of record
    // 1 and is dropped.
    array.EnsureSorted();
    ASSERT_EQ(3u, array.size());
    EXPECT_EQ(Guid(0x0002, 4), array[0].guid);
    EXPECT_EQ(Guid(0x0002, 5), array[1].guid);
    EXPECT_EQ(Guid(0x0100, 0), array[2].guid);
    EXPECT_EQ(1, array[2].value);
    EXPECT_EQ(1u, array.LowerBound(Guid(0x0002, 5)));
    EXPECT_EQ(3u, array.LowerBound(Guid(0x0200, 0)));
    EXPECT_TRUE(array.Contains(Guid(0x0100, 0)));
    // This GUID sorts after the last record, so its lower bound is 3, the size of the array. The
    // search must not read a record there.
    EXPECT_FALSE(array.Contains(Guid(0x0100, 1)));
}

// Short and long arrays sort alike: by GUID, the first-added record of each
// run of equal GUIDs kept.
TEST(SortedGuidArray, ShortAndLongArraysKeepTheFirstOfEachRunInGuidOrder)
{
    for (int count : {2, 7, 32, 33, 90})
    {
        SortedGuidArray<GuidAndInt> array;
        std::vector<GuidAndInt> added;
        uint32_t seed = 12345u + static_cast<uint32_t>(count);
        for (int i = 0; i < count; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // At most 11 x 3 = 33 different GUIDs can occur, so with 90 records at least 57 are
            // repeats. The value is the index of adding, which tells the first of a run from later
            // ones.
            const GuidAndInt record{Guid((seed >> 8) % 11, (seed >> 20) % 3), i};
            array.Add(record);
            added.push_back(record);
        }
        array.EnsureSorted();
        // The expected result is built the slow way, by a scan that keeps a record only if its
        // GUID is new. The GUIDs are then distinct, so std::sort gives one possible order even
        // though it is not stable.
        std::vector<GuidAndInt> expected;
        for (const GuidAndInt& record : added)
        {
            bool seen = false;
            for (const GuidAndInt& kept : expected)
                seen = seen || kept.guid == record.guid;
            if (!seen)
                expected.push_back(record);
        }
        std::sort(expected.begin(), expected.end(),
                  [](const GuidAndInt& a, const GuidAndInt& b) { return GuidLess(a.guid, b.guid); });
        ASSERT_EQ(expected.size(), array.size()) << count << " records";
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i].guid, array[i].guid) << count << " records, at " << i;
            EXPECT_EQ(expected[i].value, array[i].value) << count << " records, at " << i;
        }
    }
}

TEST(SortedGuidArray, AssignGuidsReplacesTheContents)
{
    SortedGuidArray<GuidAndInt> array;
    array.Add(GuidAndInt{Guid(9, 9), 3});
    const Hash128 guids[] = {Guid(2, 0), Guid(1, 0)};
    array.AssignGuids(guids, guids + 2);
    array.EnsureSorted();
    ASSERT_EQ(2u, array.size());
    EXPECT_EQ(Guid(1, 0), array[0].guid);
    // A record made from a bare GUID has its other fields zeroed; the 3 belonged to the record
    // that was replaced.
    EXPECT_EQ(0, array[0].value);
}
}
