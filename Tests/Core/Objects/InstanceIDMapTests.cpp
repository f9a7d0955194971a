/*
 * Tests the hash map from instance ID to object pointer: its hash, its probing past occupied and
 * deleted buckets, and the moments when it changes size. Table sizes are powers of two, and the
 * masked hash picks the first bucket. Erasing leaves a deleted marker and keeps the size; growing,
 * shrinking and clearing out markers happen on a later Insert or Reserve. The tests watch this
 * through the bucket count, the deleted count and bucket addresses.
 */
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "Runtime/Core/Objects/InstanceIDToObjectMap.h"

namespace instanceid_map_tests
{
namespace
{
// Makes a distinct, non-null pointer for each n from 1 up. It points to no object, so it may be
// compared but never dereferenced.
Object* Fake(uintptr_t n) { return reinterpret_cast<Object*>(n * 16); }

// Keys whose first probe lands in the same bucket of a table of `buckets`.
std::vector<int> KeysSharingFirstBucket(size_t buckets, size_t count)
{
    std::vector<int> keys;
    // Masking with buckets - 1 equals a modulo only for a power of two. Key 10 sets the wanted
    // bucket, so it is the first key returned.
    const uint32_t wanted = InstanceIDToObjectMap::Hash(10) & (buckets - 1);
    for (int key = 10; keys.size() < count; key += 2)
    {
        if ((InstanceIDToObjectMap::Hash(uint32_t(key)) & (buckets - 1)) == wanted)
            keys.push_back(key);
    }
    return keys;
}
}

TEST(InstanceIDToObjectMap, HashIsJenkinsIntegerMix)
{
    EXPECT_EQ(0x6B4ED927u, InstanceIDToObjectMap::Hash(0));
    EXPECT_EQ(0xB48681B6u, InstanceIDToObjectMap::Hash(1));
    // Negative IDs are hashed by their unsigned bit pattern, here 0xFFFFFFF4.
    EXPECT_EQ(0x8A5E3B9Bu, InstanceIDToObjectMap::Hash(uint32_t(-12)));
    EXPECT_EQ(0xF4D2674Du, InstanceIDToObjectMap::Hash(10000));
}

TEST(InstanceIDToObjectMap, StartsAtRequestedPowerOfTwo)
{
    EXPECT_EQ(131072u, InstanceIDToObjectMap().GetBucketCount());
    // A request of 0 is raised to 32, and 33 is rounded up to the next power of two, 64.
    EXPECT_EQ(32u, InstanceIDToObjectMap(0).GetBucketCount());
    EXPECT_EQ(64u, InstanceIDToObjectMap(33).GetBucketCount());
}

TEST(InstanceIDToObjectMap, InsertFindEraseAndDuplicateInsert)
{
    InstanceIDToObjectMap map(32);
    EXPECT_EQ(nullptr, map.Find(-12));
    EXPECT_TRUE(map.Insert(-12, Fake(1)));
    EXPECT_TRUE(map.Insert(10002, Fake(2)));
    EXPECT_EQ(Fake(1), map.Lookup(-12));
    EXPECT_EQ(Fake(2), map.Lookup(10002));

    // Inserting a present key fails and keeps the old pointer, so Fake(1) stays and the size
    // remains 2.
    EXPECT_FALSE(map.Insert(-12, Fake(3)));
    EXPECT_EQ(Fake(1), map.Lookup(-12));
    EXPECT_EQ(2u, map.size());

    EXPECT_EQ(1u, map.Erase(-12));
    EXPECT_EQ(0u, map.Erase(-12));
    EXPECT_EQ(nullptr, map.Find(-12));
    EXPECT_EQ(Fake(2), map.Lookup(10002));
    EXPECT_EQ(1u, map.size());
}

TEST(InstanceIDToObjectMap, MarkerKeysAreNeverStored)
{
    InstanceIDToObjectMap map(32);
    // These two values mark unused buckets; stored as real keys, such entries would look empty or
    // deleted to a search.
    EXPECT_FALSE(map.Insert(InstanceIDToObjectMap::kEmptyKey, Fake(1)));
    EXPECT_FALSE(map.Insert(InstanceIDToObjectMap::kDeletedKey, Fake(1)));
    EXPECT_EQ(0u, map.size());
}

TEST(InstanceIDToObjectMap, EraseAllThenInsertShrinksTo32Buckets)
{
    InstanceIDToObjectMap map;
    // 100 keys, -12 down to -210. Adding them to the large table does not shrink it, however empty
    // it is; the shrink comes with the first insertion after the erasures.
    for (int id = -12; id > -12 - 2 * 100; id -= 2)
        EXPECT_TRUE(map.Insert(id, Fake(1)));
    for (int id = -12; id > -12 - 2 * 100; id -= 2)
        map.Erase(id);
    EXPECT_EQ(131072u, map.GetBucketCount()); // erasing never moves buckets
    EXPECT_EQ(nullptr, map.Find(-12));

    EXPECT_TRUE(map.Insert(-500, Fake(7)));
    EXPECT_EQ(32u, map.GetBucketCount());
    EXPECT_EQ(0u, map.GetDeletedCount());
    EXPECT_EQ(Fake(7), map.Lookup(-500));
    EXPECT_EQ(nullptr, map.Find(-12));
}

TEST(InstanceIDToObjectMap, ShrinkStopsWhereLiveEntriesReachTwentyPercent)
{
    InstanceIDToObjectMap map;
    for (int id = 2; id <= 2 * 1000; id += 2)
        EXPECT_TRUE(map.Insert(id, Fake(1)));
    // Starts at 62, so the 30 keys 2 to 60 stay.
    for (int id = 2 * 31; id <= 2 * 1000; id += 2)
        map.Erase(id); // 30 live entries remain
    // At 256 buckets 20 % is 51.2, still more than 30, so the table is halved once more to 128.
    EXPECT_TRUE(map.Insert(1, Fake(2)));
    // Halving stops at 128: the first size whose 20 % (25.6) no longer exceeds the 30 live entries.
    EXPECT_EQ(128u, map.GetBucketCount());
    for (int id = 2; id < 2 * 31; id += 2)
        EXPECT_EQ(Fake(1), map.Lookup(id));
}

TEST(InstanceIDToObjectMap, GrowsBeyondHalfFull)
{
    InstanceIDToObjectMap map(32);
    // Fifteen entries stay within 32 buckets; the sixteenth, key 200, would fill half of them and
    // doubles the table.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(map.Insert(100 + 2 * i, Fake(i + 1)));
    EXPECT_EQ(32u, map.GetBucketCount());
    EXPECT_TRUE(map.Insert(200, Fake(99)));
    EXPECT_EQ(64u, map.GetBucketCount());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Fake(i + 1), map.Lookup(100 + 2 * i));
    EXPECT_EQ(Fake(99), map.Lookup(200));
}

// A batch of insertions after a reservation never rebuilds the table:
// from empty, and after erasures that would otherwise shrink the table
// at the first insertion and grow it again before the batch ends.
TEST(InstanceIDToObjectMap, ReserveSizesOnceForTheBatch)
{
    InstanceIDToObjectMap map(32);
    map.Reserve(1000);
    // 1024 buckets would be more than half full with 1000 entries, so the next power of two is
    // taken.
    EXPECT_EQ(2048u, map.GetBucketCount());
    for (int id = 2; id <= 2 * 1000; id += 2)
        EXPECT_TRUE(map.Insert(id, Fake(1)));
    EXPECT_EQ(2048u, map.GetBucketCount());

    // A few erasures leave room: no rebuild, and no shrink at the next insertion.
    for (int id = 2; id <= 2 * 990; id += 2)
        map.Erase(id);
    // 10 live entries, 990 markers and 10 more to come make 1010, still under half of 2048, so the
    // markers may stay.
    map.Reserve(10);
    EXPECT_EQ(990u, map.GetDeletedCount());
    EXPECT_TRUE(map.Insert(3000, Fake(3)));
    EXPECT_EQ(2048u, map.GetBucketCount());
    EXPECT_EQ(Fake(3), map.Lookup(3000));
    EXPECT_EQ(Fake(1), map.Lookup(2 * 1000));
    map.Erase(3000);

    // Erased: without the reservation the next insertion would shrink to 32.
    for (int id = 2; id <= 2 * 1000; id += 2)
        map.Erase(id);
    map.Reserve(1000);
    EXPECT_EQ(0u, map.GetDeletedCount()); // the markers would have filled the table: rebuilt here
    EXPECT_TRUE(map.Insert(4000, Fake(2)));
    EXPECT_EQ(2048u, map.GetBucketCount());
    for (int id = 4002; id < 4000 + 2 * 1000; id += 2)
        EXPECT_TRUE(map.Insert(id, Fake(2)));
    EXPECT_EQ(2048u, map.GetBucketCount());
    EXPECT_EQ(1000u, map.size());
    for (int id = 4000; id < 4000 + 2 * 1000; id += 2)
        EXPECT_EQ(Fake(2), map.Lookup(id));
    EXPECT_EQ(nullptr, map.Find(2));
}

TEST(InstanceIDToObjectMap, InsertReusesDeletedBucketOnProbePath)
{
    InstanceIDToObjectMap map(32);
    std::vector<int> keys = KeysSharingFirstBucket(32, 3);
    EXPECT_TRUE(map.Insert(keys[0], Fake(1)));
    EXPECT_TRUE(map.Insert(keys[1], Fake(2))); // probes past keys[0]
    // The bucket address stays comparable because nothing below rebuilds the table: three entries
    // fit easily in 32 buckets.
    const InstanceIDToObjectMap::Bucket* firstBucket = map.Find(keys[0]);
    map.Erase(keys[0]);
    EXPECT_EQ(1u, map.GetDeletedCount());

    // keys[2] starts at the bucket keys[0] left behind and takes it over, so the deleted count
    // falls from 1 to 0.
    EXPECT_TRUE(map.Insert(keys[2], Fake(3)));
    EXPECT_EQ(0u, map.GetDeletedCount());
    EXPECT_EQ(firstBucket, map.Find(keys[2]));
    EXPECT_EQ(Fake(2), map.Lookup(keys[1]));
}

TEST(InstanceIDToObjectMap, LookupsPassDeletedBucketsOnProbePath)
{
    InstanceIDToObjectMap map(32);
    std::vector<int> keys = KeysSharingFirstBucket(32, 3);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(map.Insert(keys[i], Fake(i + 1)));
    // The bucket must become deleted, not empty: a search ends at an empty bucket and would miss
    // keys[2] further along the same path.
    map.Erase(keys[1]);
    EXPECT_EQ(Fake(3), map.Lookup(keys[2]));
    EXPECT_EQ(nullptr, map.Find(keys[1]));
    EXPECT_EQ(nullptr, map.Lookup(keys[1]));
    // The marker keys meet empty and deleted buckets on their probe: null.
    EXPECT_EQ(nullptr, map.Lookup(InstanceIDToObjectMap::kEmptyKey));
    EXPECT_EQ(nullptr, map.Lookup(InstanceIDToObjectMap::kDeletedKey));
}

TEST(InstanceIDToObjectMap, IterationVisitsLiveEntriesOnly)
{
    InstanceIDToObjectMap map(32);
    for (int id = 2; id <= 20; id += 2)
        EXPECT_TRUE(map.Insert(id, Fake(id)));
    map.Erase(4);
    map.Erase(10);
    std::set<int> seen;
    // The erased 4 and 10 leave markers behind, which iteration must skip along with empty
    // buckets. Entries come in bucket order, not key order, so they are gathered in a set.
    for (InstanceIDToObjectMap::const_iterator it = map.begin(); it != map.end(); ++it)
    {
        // Each value was built from its own key, so a mismatched pair would show here.
        EXPECT_EQ(Fake(it->key), it->value);
        seen.insert(it->key);
    }
    EXPECT_EQ((std::set<int>{2, 6, 8, 12, 14, 16, 18, 20}), seen);
}
} // namespace instanceid_map_tests
