/*
 * Writes remote calls into a BitStream with WriteRPC, copies out the bytes and parses them again
 * with ReadRPC, so that each side is checked against the other and against literal bytes. The
 * refusal cases start from one good message and damage or cut it. A failed read must leave the
 * caller's message as it was, and a failed write must leave the stream empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/RemoteProcedureCall.h"

namespace
{
std::vector<unsigned char> BytesOf(const RakNet::BitStream& b)
{
    return std::vector<unsigned char>(b.GetData(), b.GetData() + b.GetNumberOfBytesUsed());
}

TEST(RemoteProcedureCall, NameTimeAndPayloadBitsRoundTrip)
{
    for (bool withTime : {false, true})
    {
        RakNet::BitStream payload;
        payload.WriteI32(-7);
        payload.WriteBit(true);
        payload.WriteBitsValue(5, 3); // 36 bits: not a whole number of bytes
        RakNet::BitStream out;
        ASSERT_TRUE(RakNet::WriteRPC(out, "Fire", payload, withTime, 123456789));
        // The first byte names the form: 27 with a time, 11 without.
        EXPECT_EQ(withTime ? 27 : 11, out.GetData()[0]);

        const std::vector<unsigned char> bytes = BytesOf(out);
        RakNet::RPCMessage m;
        ASSERT_TRUE(RakNet::ReadRPC(bytes.data(), bytes.size(), m));
        EXPECT_EQ(withTime, m.hasTime);
        // Without the time flag the 123456789 passed to WriteRPC is dropped, and the field reads
        // back as 0.
        EXPECT_EQ(withTime ? 123456789u : 0u, m.timeMs);
        EXPECT_EQ("Fire", m.name);
        EXPECT_EQ(36u, m.payload.GetNumberOfBitsUsed());
        int32_t i = 0;
        bool bit = false;
        uint32_t three = 0;
        EXPECT_TRUE(m.payload.ReadI32(i) && m.payload.ReadBit(bit) && m.payload.ReadBitsValue(three, 3));
        EXPECT_EQ(-7, i);
        EXPECT_TRUE(bit);
        EXPECT_EQ(5u, three);
    }
}

TEST(RemoteProcedureCall, MalformedMessagesAreRefused)
{
    RakNet::BitStream payload;
    payload.WriteI32(1);
    RakNet::BitStream out;
    ASSERT_TRUE(RakNet::WriteRPC(out, "Go", payload, false, 0));
    const std::vector<unsigned char> good = BytesOf(out);
    // 11, u16 2, "Go", u32 32, 4 payload bytes.
    ASSERT_EQ(13u, good.size());

    std::vector<unsigned char> longCount = good;
    // Bytes 5 to 8 hold the bit count with the lowest byte last, so this turns 32 into 33.
    longCount[8] = 33; // one bit more than follows
    std::vector<unsigned char> wrongID = good;
    wrongID[0] = 12;
    // The six-byte prefix ends inside the bit count; the seven-byte message is complete but has an
    // empty name.
    const std::vector<unsigned char> cases[] = {
        longCount, wrongID, std::vector<unsigned char>(good.begin(), good.begin() + 6), {11, 0, 0, 0, 0, 0, 0},
        {27, 0, 0, 0}, {}};
    for (const std::vector<unsigned char>& bytes : cases)
    {
        RakNet::RPCMessage m;
        m.name = "kept";
        EXPECT_FALSE(RakNet::ReadRPC(bytes.data(), bytes.size(), m)) << bytes.size();
        EXPECT_EQ("kept", m.name);
    }

    RakNet::BitStream refused;
    EXPECT_FALSE(RakNet::WriteRPC(refused, "", payload, false, 0));
    // A u16 length could express 300, so the writer's limit on names is a tighter one.
    EXPECT_FALSE(RakNet::WriteRPC(refused, std::string(300, 'x'), payload, false, 0));
    EXPECT_EQ(0u, refused.GetNumberOfBitsUsed());
}
}
