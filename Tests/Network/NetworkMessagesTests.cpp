/*
 * Checks the byte layout of the networking messages, and what their readers do with bad input, on
 * bit streams alone, without a connection. Good messages are written, compared with bytes or sizes
 * spelt out by hand, and read back. Bad ones are made by spoiling a field, by cutting a good
 * message short or from IDs out of range. Outputs hold marker values beforehand, so a reader that
 * fails after changing part of its result is caught.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Networking/NetworkMessages.h"

namespace
{
ServerInitialization DefaultServerInit()
{
    ServerInitialization m;
    m.serverPlayerID = 0;
    m.playerID = 2;
    m.batchSize = 50;
    m.batches = {3, 4};
    return m;
}

TEST(NetworkMessages, ServerInitializationRoundTripsInItsLayout)
{
    RakNet::BitStream bs;
    WriteServerInitialization(bs, DefaultServerInit());
    // 29 bytes: the identifier 129, then seven 32-bit fields, high byte first: 1, server ID 0,
    // player ID 2, batch size 50, batch count 2 and the batches 3 and 4.
    const std::vector<unsigned> expected = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50,
                                            0,   0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    EXPECT_EQ(expected, std::vector<unsigned>(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()));
    ServerInitialization back;
    ASSERT_TRUE(ReadServerInitialization(bs, back));
    EXPECT_EQ(2, back.playerID);
    EXPECT_EQ(50, back.batchSize);
    EXPECT_EQ((std::vector<int32_t>{3, 4}), back.batches);
}

TEST(NetworkMessages, MalformedServerInitializationsAreRefusedWholly)
{
    // Each case spoils one field of a good message.
    const std::vector<std::function<void(std::vector<int32_t>&)>> spoilers = {
        [](std::vector<int32_t>& f) { f[0] = 2; },          // leading value is not 1
        [](std::vector<int32_t>& f) { f[2] = 0; },          // the server's own ID as the new player
        [](std::vector<int32_t>& f) { f[3] = 0; },          // batch size
        [](std::vector<int32_t>& f) { f[4] = 3; },          // count past the remaining bits
        [](std::vector<int32_t>& f) { f[4] = 0x7FFFFFFF; }, // huge count
        [](std::vector<int32_t>& f) { f[4] = -1; },
        [](std::vector<int32_t>& f) { f[5] = -4; },         // negative batch
        [](std::vector<int32_t>& f) { f[6] = 0x7FFFFFFF; }, // batch past the compact form
        [](std::vector<int32_t>& f) { f.pop_back(); },      // truncated
    };
    for (size_t i = 0; i < spoilers.size(); ++i)
    {
        // The good fields behind the identifier. With f[4] = 3 the message promises 96 bits of
        // batches while 64 follow.
        std::vector<int32_t> fields = {1, 0, 2, 50, 2, 3, 4};
        spoilers[i](fields);
        RakNet::BitStream bs;
        bs.WriteU8(129);
        for (int32_t f : fields)
            bs.WriteI32(f);
        ServerInitialization kept;
        // A marker no message here carries: a refused message must leave neither a new ID nor some
        // of its batches behind.
        kept.playerID = 77;
        EXPECT_FALSE(ReadServerInitialization(bs, kept)) << "case " << i;
        EXPECT_EQ(77, kept.playerID);
        EXPECT_TRUE(kept.batches.empty());
    }
}

TEST(NetworkMessages, ClientInitializationAndRemoveRPCs)
{
    RakNet::BitStream bs;
    WriteClientInitialization(bs);
    int32_t version = 0;
    ASSERT_TRUE(ReadClientInitialization(bs, version));
    EXPECT_EQ(1, version);
    RakNet::BitStream cut(bs.GetData(), 3);
    EXPECT_FALSE(ReadClientInitialization(cut, version));

    RemoveRPCsRequest any;
    RakNet::BitStream remove;
    ASSERT_TRUE(WriteRemoveRPCs(remove, any));
    // 11 bytes: identifier, player ID, two for the compact form of an unassigned view ID, and the
    // group mask.
    EXPECT_EQ(1u + 4 + 2 + 4, remove.GetNumberOfBytesUsed());
    RemoveRPCsRequest back;
    back.playerID = 5;
    ASSERT_TRUE(ReadRemoveRPCs(remove, back));
    EXPECT_EQ(-1, back.playerID);
    EXPECT_TRUE(back.viewID.IsUnassigned());
    EXPECT_EQ(0xFFFFFFFFu, back.groupMask);
    RakNet::BitStream shortRemove(remove.GetData(), remove.GetNumberOfBytesUsed() - 1);
    // Set back to 5, since the good read above left -1 there.
    back.playerID = 5;
    EXPECT_FALSE(ReadRemoveRPCs(shortRemove, back));
    EXPECT_EQ(5, back.playerID);
}

TEST(NetworkMessages, ARemoveRPCsRequestForAViewIDTheCompactFormCannotCarryWritesNothing)
{
    NetworkViewID allocated, scene, prefix;
    // Each ID goes one past a different limit: allocated number, scene number, level prefix.
    allocated.id = kMaxAllocatedViewID + 1;
    scene.type = NetworkViewID::kScene;
    scene.id = kMaxSceneViewID + 1;
    prefix.type = NetworkViewID::kScene;
    prefix.levelPrefix = kMaxViewIDLevelPrefix + 1;
    for (const NetworkViewID& id : {allocated, scene, prefix})
    {
        RemoveRPCsRequest request;
        request.viewID = id;
        RakNet::BitStream out;
        EXPECT_FALSE(WriteRemoveRPCs(out, request)) << id.ToString();
        // Not even the identifier may be in the stream, so the ID has to be checked before the
        // first write.
        EXPECT_EQ(0u, out.GetNumberOfBitsUsed()) << id.ToString();
    }
}

TEST(NetworkMessages, StateHeaderCarriesTheTimeStampAndTheView)
{
    StateHeader h;
    // Larger than 32 bits can hold, so a time cut to its low half would not compare equal.
    h.timeMs = 123456789012ull;
    h.messageID = kInitialState;
    h.viewID.id = 51;
    RakNet::BitStream bs;
    ASSERT_TRUE(WriteStateHeader(bs, h));
    bs.WriteBit(true); // the packed state goes on unaligned
    // The time stamp marker is byte 0, the time fills bytes 1 to 8, and the message ID follows at
    // byte 9.
    EXPECT_EQ(27, bs.GetData()[0]);
    EXPECT_EQ(128, bs.GetData()[9]);
    StateHeader back;
    ASSERT_TRUE(ReadStateHeader(bs, back));
    EXPECT_EQ(h.timeMs, back.timeMs);
    EXPECT_EQ(kInitialState, back.messageID);
    EXPECT_EQ(h.viewID, back.viewID);
    // Reads back the bit written behind the header, which shows that the reader stops exactly
    // where the writer did.
    bool bit = false;
    EXPECT_TRUE(bs.ReadBit(bit) && bit);

    // Other message IDs and IDs the compact form cannot carry are refused.
    StateHeader other = h;
    // The writer lets a foreign message ID through; it is the reader that refuses it.
    other.messageID = 129;
    RakNet::BitStream wrong;
    ASSERT_TRUE(WriteStateHeader(wrong, other));
    EXPECT_FALSE(ReadStateHeader(wrong, back));
    other = h;
    other.viewID.id = kMaxAllocatedViewID + 1;
    RakNet::BitStream none;
    EXPECT_FALSE(WriteStateHeader(none, other));
    EXPECT_EQ(0u, none.GetNumberOfBitsUsed());
}
} // namespace
