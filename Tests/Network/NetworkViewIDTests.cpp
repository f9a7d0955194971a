/*
 * Checks view IDs in two roles: as values packed into a bit stream, and as numbers handed out in
 * batches of 50. The packing tests write an ID, compare its size and read it back, then try IDs
 * that are too large and streams that are too short. The allocator tests pair a server, which
 * assigns numbered batches to players, with a client, which is told the numbers it received. Batch
 * n covers IDs n * 50 to n * 50 + 49, and both sides derive an ID's owner from that.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Tests/Common/CapturedConsole.h"

namespace
{
NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID v;
    v.id = id;
    v.levelPrefix = prefix;
    v.type = NetworkViewID::kScene;
    return v;
}

// The type and level prefix keep their defaults, so Allocated(0) equals the unassigned ID.
NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID v;
    v.id = id;
    return v;
}

TEST(NetworkViewID, CompactFormsPickTheShortestThatFitsAndReadBack)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
        std::vector<unsigned> bytes; // empty: not checked
    };
    // Scene(256, 1) packs as 00 for a short scene ID, 0001 for the prefix, then the ID's low byte
    // 00000000 and its top two bits 01, which gives 04 01. That leaves 10 bits for the ID and 4
    // for the prefix, so 1024 or prefix 16 needs the long form. Short allocated IDs start with 01
    // and have 14 bits, up to 16383.
    const Case cases[] = {
        {Scene(256, 1), 16, {0x04, 0x01}},
        {Scene(1023, 15), 16, {0x3F, 0xFF}},
        {Scene(1024, 15), 32, {}},
        {Scene(5, 16), 32, {}},
        {Scene(kMaxSceneViewID, kMaxViewIDLevelPrefix), 32, {}},
        {Allocated(16383), 16, {0x7F, 0xFF}},
        {Allocated(16384), 32, {}},
        {Allocated(kMaxAllocatedViewID), 32, {}},
        {NetworkViewID(), 16, {0x40, 0x00}},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream bs;
        ASSERT_TRUE(WriteCompactViewID(bs, c.id)) << c.id.ToString();
        EXPECT_EQ(c.bits, bs.GetNumberOfBitsUsed()) << c.id.ToString();
        if (!c.bytes.empty())
        {
            EXPECT_EQ(c.bytes, std::vector<unsigned>(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()));
        }
        // The target starts as an ID that matches no case, so a read that leaves a field untouched
        // fails the comparison.
        NetworkViewID back = Scene(9, 9);
        ASSERT_TRUE(ReadCompactViewID(bs, back));
        EXPECT_EQ(c.id, back) << c.id.ToString() << " read as " << back.ToString();
    }
}

TEST(NetworkViewID, IdsBeyondTheCompactFormAreLeftOut)
{
    // Each case is one past a single limit: the scene ID, the level prefix and the allocated ID.
    const NetworkViewID cases[] = {Scene(kMaxSceneViewID + 1, 0), Scene(1, kMaxViewIDLevelPrefix + 1),
                                   Allocated(kMaxAllocatedViewID + 1)};
    for (const NetworkViewID& id : cases)
    {
        RakNet::BitStream bs;
        EXPECT_FALSE(WriteCompactViewID(bs, id)) << id.ToString();
        // The refusal must come before the first bit, or the stream would be left with half an ID
        // in it.
        EXPECT_EQ(0u, bs.GetNumberOfBitsUsed());
    }
}

TEST(NetworkViewID, ShortStreamsReadAsUnassigned)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        uint32_t dropBits; // read first, to leave an odd count
    };
    const Case cases[] = {
        {{0x04, 0x01}, 1},             // 15 bits left
        {{0x80, 0x00, 0x00}, 0},       // long form with 22 bits after the first two
        {{0xC0, 0, 0, 0, 0, 0, 0}, 0}, // reserved long form short of 62 bits
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream bs(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(bs.IgnoreBits(c.dropBits));
        // The target starts out assigned, so a failed read has to reset it and not just report
        // failure.
        NetworkViewID v = Scene(3, 3);
        EXPECT_FALSE(ReadCompactViewID(bs, v));
        EXPECT_TRUE(v.IsUnassigned()) << v.ToString();
    }
    // The reserved long form with enough bits reads its kind, with zero ID.
    const unsigned char reserved[8] = {0xE0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    RakNet::BitStream bs(reserved, sizeof(reserved));
    NetworkViewID v = Scene(3, 3);
    EXPECT_TRUE(ReadCompactViewID(bs, v));
    EXPECT_EQ(Allocated(0), v);
}

TEST(NetworkViewID, TextForms)
{
    EXPECT_EQ("SceneID: 7 Level Prefix: 2", Scene(7, 2).ToString());
    EXPECT_EQ("AllocatedID: 51", Allocated(51).ToString());
}

TEST(NetworkViewIDAllocator, ServerBatchesSkipIdZeroAndClientsGetTwoByDefault)
{
    NetworkViewIDAllocator server;
    server.ResetForServer(100, 0);
    EXPECT_EQ(0, server.NewBatchForPlayer(0));
    // Batch 0 has 50 IDs, but ID 0 means unassigned, so 49 are usable and the first is 1.
    EXPECT_EQ(49u, server.GetFreeCount());
    EXPECT_EQ(1u, server.AllocateViewID().id);

    // A client asking with the defaults: (100 - 1) / 50 + 1 batches.
    NetworkViewIDAllocator fresh;
    fresh.ResetForClient(50, 100, 0, 1);
    EXPECT_EQ(2, fresh.BatchesNeeded());
    // Batch numbers run on across all players: player 1 gets batch 1, and the server's next one is
    // 2.
    EXPECT_EQ(1, server.NewBatchForPlayer(1));
    EXPECT_EQ(2, server.NewBatchForPlayer(0));
    ASSERT_TRUE(fresh.AddReceivedBatch(1, false));
    EXPECT_EQ(1, fresh.BatchesNeeded());
    // Batches asked for but not yet received count as covered, so the client does not ask twice. A
    // batch received with true settles one such request.
    fresh.AddRequestedBatches(1);
    EXPECT_EQ(0, fresh.BatchesNeeded());
    ASSERT_TRUE(fresh.AddReceivedBatch(3, true));
    EXPECT_EQ(0, fresh.GetRequestedBatches());
    EXPECT_EQ(50u, fresh.AllocateViewID().id);

    // The server's batch 2 is IDs 100 to 149, after the rest of batch 0.
    for (uint32_t expected = 2; expected <= 49; ++expected)
        ASSERT_EQ(expected, server.AllocateViewID().id);
    for (uint32_t expected = 100; expected <= 149; ++expected)
        ASSERT_EQ(expected, server.AllocateViewID().id);

    // All 99 of the server's IDs are used up now: 1 to 49 and 100 to 149. The allocator takes no
    // new batch by itself but returns the unassigned ID and logs an error.
    CapturedConsole console;
    EXPECT_TRUE(server.AllocateViewID().IsUnassigned());
    EXPECT_TRUE(console.Contains("Failed to allocate view id because no NetworkView's were available to allocate "
                                 "from. You should increase the minimum client NetworkViewID count."))
        << console.Text();
}

TEST(NetworkViewIDAllocator, OwnersFollowTheBatches)
{
    NetworkViewIDAllocator server;
    server.ResetForServer(100, 0);
    ASSERT_EQ(0, server.NewBatchForPlayer(0));
    ASSERT_EQ(1, server.NewBatchForPlayer(4));
    // 49 / 50 is batch 0 and 50 / 50 is batch 1, held by player 4. Batch 2 was never handed out,
    // so the server answers -1 for ID 100.
    EXPECT_EQ(0, server.FindOwner(Allocated(49)));
    EXPECT_EQ(4, server.FindOwner(Allocated(50)));
    EXPECT_EQ(-1, server.FindOwner(Allocated(100)));
    // Allocated ID 60 would be player 4's. A scene ID with the same number is the server's, as
    // batches do not apply to it.
    EXPECT_EQ(0, server.FindOwner(Scene(60, 1)));

    NetworkViewIDAllocator client;
    client.ResetForClient(50, 100, 0, 4);
    ASSERT_TRUE(client.AddReceivedBatch(1, false));
    EXPECT_EQ(4, client.FindOwner(Allocated(99)));
    // A client knows only its own batches and takes the server to own every other ID.
    EXPECT_EQ(0, client.FindOwner(Allocated(100)));
}

TEST(NetworkViewIDAllocator, BatchesAreCappedPerPlayerAndByTheCompactForm)
{
    NetworkViewIDAllocator server;
    server.ResetForServer(100, 0);
    for (uint32_t i = 0; i < NetworkViewIDAllocator::kMaxBatchesPerPlayer; ++i)
        ASSERT_GE(server.NewBatchForPlayer(7), 0);
    {
        // The block ends this capture before the second one below begins.
        CapturedConsole console;
        EXPECT_EQ(-1, server.NewBatchForPlayer(7));
        EXPECT_TRUE(console.Contains("No view id batch left for player 7")) << console.Text();
    }
    EXPECT_GE(server.NewBatchForPlayer(8), 0) << "another player still gets batches";

    NetworkViewIDAllocator client;
    client.ResetForClient(50, 100, 0, 1);
    CapturedConsole console;
    // Batch numbers run from 0 to kMaxBatches - 1. The second call tries a number whose first ID,
    // 50 times as large, would not fit in 32 bits.
    EXPECT_FALSE(client.AddReceivedBatch(NetworkViewIDAllocator::kMaxBatches, false));
    EXPECT_FALSE(client.AddReceivedBatch(0xFFFFFFFFu, false));
    EXPECT_TRUE(client.AddReceivedBatch(NetworkViewIDAllocator::kMaxBatches - 1, false));
    EXPECT_FALSE(client.AddReceivedBatch(NetworkViewIDAllocator::kMaxBatches - 1, false)) << "held already";
    EXPECT_EQ(3, console.Count("Refused view id batch")) << console.Text();
    EXPECT_LE(client.AllocateViewID().id, kMaxAllocatedViewID);
    // One ID was taken above, so 49 free ones make up a single batch. The refused duplicate added
    // nothing.
    EXPECT_EQ(50u, client.GetFreeCount() + 1);
}
} // namespace
