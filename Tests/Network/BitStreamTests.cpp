/*
 * Pins down the exact bytes that BitStream, StringCompressor and the address functions put on the
 * wire, and how they refuse bad input. Most tests write values, compare the bytes with a literal
 * list, then read the same stream back, which works because reading starts at the first bit
 * whatever was written. The failure tests share one rule: a refused read returns false and leaves
 * the read position where it was. Offsets and lengths are counted in bits in BitStream and in
 * bytes in strings and byte runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/StringCompressor.h"
#include "Platform/NetKit/SystemAddress.h"

using RakNet::BitStream;

namespace
{
std::vector<unsigned> Bytes(const BitStream& bs)
{
    // A partly filled last byte counts as used, so its padding bits are compared too. Widening to
    // unsigned lets a failure print numbers instead of characters.
    return std::vector<unsigned>(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed());
}

TEST(BitStream, RightAlignedBitsTakeTheLowByteFirst)
{
    // A field wider than 8 bits sends its low byte first, then the remaining high bits. For 0x1234
    // in 14 bits after the markers 01, the bits are 01, 00110100 (0x34) and 010010 (0x12), which
    // pack into 0x4D 0x12.
    struct Case
    {
        bool prefix0, prefix1;
        uint32_t first;
        uint32_t firstBits;
        uint32_t second;
        uint32_t secondBits;
        std::vector<unsigned> expected;
    };
    // Two marker bits and two right-aligned fields, as compact IDs are laid out.
    const Case cases[] = {
        {false, false, 1, 4, 256, 10, {0x04, 0x01}},
        {false, false, 15, 4, 1023, 10, {0x3F, 0xFF}},
        {false, true, 16383, 14, 0, 0, {0x7F, 0xFF}},
        {false, true, 0x1234, 14, 0, 0, {0x4D, 0x12}},
    };
    for (const Case& c : cases)
    {
        BitStream bs;
        bs.WriteBit(c.prefix0);
        bs.WriteBit(c.prefix1);
        bs.WriteBitsValue(c.first, c.firstBits);
        // A width of 0 adds no bits: in the last two cases 2 + 14 bits already fill both expected
        // bytes.
        bs.WriteBitsValue(c.second, c.secondBits);
        EXPECT_EQ(c.expected, Bytes(bs)) << c.first << "/" << c.second;

        // b0 starts as true because each case writes false there, so a read that leaves its output
        // alone is noticed.
        bool b0 = true, b1 = false;
        uint32_t first = 0, second = 0;
        ASSERT_TRUE(bs.ReadBit(b0) && bs.ReadBit(b1));
        ASSERT_TRUE(bs.ReadBitsValue(first, c.firstBits));
        ASSERT_TRUE(bs.ReadBitsValue(second, c.secondBits));
        EXPECT_EQ(c.prefix0, b0);
        EXPECT_EQ(c.prefix1, b1);
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.second, second);
    }
}

TEST(BitStream, ValuesAreBigEndianEvenWhenUnaligned)
{
    BitStream bs;
    bs.WriteU32(0x01020304);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4}), Bytes(bs));

    BitStream odd;
    // One leading bit pushes every later value off the byte boundary. The reads below must follow
    // the order of the writes, as the stream carries no types.
    odd.WriteBit(true);
    odd.WriteU16(0xABCD);
    odd.WriteU64(0x1122334455667788ull);
    odd.WriteFloat(-2.5f);
    odd.WriteI32(-7);
    bool bit = false;
    uint16_t u16 = 0;
    uint64_t u64 = 0;
    float f = 0;
    int32_t i32 = 0;
    ASSERT_TRUE(odd.ReadBit(bit) && odd.ReadU16(u16) && odd.ReadU64(u64) && odd.ReadFloat(f) && odd.ReadI32(i32));
    EXPECT_TRUE(bit);
    EXPECT_EQ(0xABCD, u16);
    EXPECT_EQ(0x1122334455667788ull, u64);
    EXPECT_EQ(-2.5f, f);
    EXPECT_EQ(-7, i32);
    // The 145 bits written take up 19 bytes. The unread count goes by bits, so it ends at 0 and
    // not at the 7 bits of padding.
    EXPECT_EQ(0u, odd.GetNumberOfUnreadBits());
}

TEST(BitStream, ReadsPastTheEndFailAndKeepThePosition)
{
    const unsigned char data[] = {0x12, 0x34, 0x56};
    BitStream bs(data, sizeof(data));
    uint32_t u32 = 99;
    EXPECT_FALSE(bs.ReadU32(u32));
    EXPECT_EQ(99u, u32);
    EXPECT_EQ(0u, bs.GetReadOffset());
    uint32_t bits = 0;
    // The buffer holds 24 bits, so 25 is the smallest request that has to fail.
    EXPECT_FALSE(bs.ReadBitsValue(bits, 25));
    EXPECT_FALSE(bs.IgnoreBits(25));
    uint16_t u16 = 0;
    EXPECT_TRUE(bs.ReadU16(u16));
    EXPECT_EQ(0x1234, u16);
    EXPECT_EQ(8u, bs.GetNumberOfUnreadBits());
}

TEST(BitStream, ByteRunsMatchAPlainBitWriterFromEveryOffset)
{
    std::vector<unsigned char> source(1000);
    // 151 is odd, so any 256 bytes in a row are all different and a shifted or swapped byte cannot
    // match by chance.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 151 + 7);
    for (uint32_t lead = 0; lead < 8; ++lead)
    {
        for (size_t length : {0, 1, 7, 8, 9, 63, 1000})
        {
            SCOPED_TRACE(testing::Message() << "lead " << lead << " length " << length);
            // A run between set lead bits and a value behind it, so stray or
            // lost bits on either side show.
            BitStream runs, plain;
            // Only the low `lead` bits of 0xFF are written; with lead 0 the run starts on a byte
            // boundary.
            runs.WriteBitsValue(0xFFu, lead);
            plain.WriteBitsValue(0xFFu, lead);
            runs.WriteBytes(source.data(), length);
            for (size_t i = 0; i < length; ++i)
                for (int b = 7; b >= 0; --b)
                    plain.WriteBit(((source[i] >> b) & 1u) != 0);
            runs.WriteU16(0xA5C3);
            plain.WriteU16(0xA5C3);
            // Bit counts are compared first, because two streams can fill the same number of bytes
            // and still differ by a few bits.
            ASSERT_EQ(plain.GetNumberOfBitsUsed(), runs.GetNumberOfBitsUsed());
            ASSERT_EQ(Bytes(plain), Bytes(runs));

            // Read from a buffer of exactly the used bytes.
            BitStream in(runs.GetData(), runs.GetNumberOfBytesUsed());
            ASSERT_TRUE(in.IgnoreBits(lead));
            // The extra byte is a guard behind the run, and it keeps the buffer non-empty when
            // length is 0.
            std::vector<unsigned char> back(length + 1, 0xEE);
            ASSERT_TRUE(in.ReadBytes(back.data(), length));
            EXPECT_TRUE(std::equal(source.begin(), source.begin() + length, back.begin()));
            EXPECT_EQ(0xEE, back[length]) << "nothing past the run is written";
            uint16_t value = 0;
            ASSERT_TRUE(in.ReadU16(value));
            EXPECT_EQ(0xA5C3, value);
        }
    }
}

TEST(BitStream, ByteRunsPastTheEndFailAndKeepThePosition)
{
    const unsigned char data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (uint32_t lead : {0u, 3u})
    {
        BitStream bs(data, sizeof(data));
        ASSERT_TRUE(bs.IgnoreBits(lead));
        // With lead 0 this is 88 / 8 = 11 bytes; with lead 3 it is 85 / 8 = 10, and 5 bits stay
        // unread.
        const size_t whole = (sizeof(data) * 8 - lead) / 8;
        std::vector<unsigned char> out(sizeof(data) + 1, 0xEE);
        // One byte too many, and lengths whose bit count wraps round.
        for (size_t bad : {whole + 1, SIZE_MAX, SIZE_MAX / 8 + 1})
        {
            // SIZE_MAX / 8 + 1 times 8 is exactly 0 in size_t, so a check made on the multiplied
            // bit count would take it for an empty run that fits.
            EXPECT_FALSE(bs.ReadBytes(out.data(), bad)) << bad;
            EXPECT_EQ(lead, bs.GetReadOffset());
            EXPECT_EQ(0xEE, out[0]);
        }
        EXPECT_TRUE(bs.ReadBytes(out.data(), whole));
        EXPECT_EQ(lead + whole * 8, bs.GetReadOffset());
    }
}

TEST(StringCompressor, LengthThenUtf8AndTheBoundIsRefusedOnBothEnds)
{
    BitStream bs;
    ASSERT_TRUE(RakNet::StringCompressor::EncodeString("h\xC3\xA9", 0, bs));
    // The length counts bytes, not characters: the two characters take 3 bytes. It comes first as
    // 16 bits, high byte first.
    EXPECT_EQ((std::vector<unsigned>{0x00, 0x03, 'h', 0xC3, 0xA9}), Bytes(bs));
    std::string back;
    ASSERT_TRUE(RakNet::StringCompressor::DecodeString(back, 0, bs));
    EXPECT_EQ("h\xC3\xA9", back);

    BitStream longest;
    EXPECT_TRUE(RakNet::StringCompressor::EncodeString(std::string(4095, 'x'), 0, longest));
    ASSERT_TRUE(RakNet::StringCompressor::DecodeString(back, 0, longest));
    EXPECT_EQ(4095u, back.size());

    BitStream tooLong;
    EXPECT_FALSE(RakNet::StringCompressor::EncodeString(std::string(4096, 'x'), 0, tooLong));
    // The length is checked before anything is written, so a refused string leaves no stray prefix
    // in the stream.
    EXPECT_EQ(0u, tooLong.GetNumberOfBitsUsed());

    // A peer claiming 4096 bytes, or more than it sent, is refused.
    struct Case
    {
        uint16_t claimed;
        size_t sent;
    };
    // In the first case all 4096 bytes are there, so only the length limit can refuse it. The
    // other two are within or over the limit but lack the data.
    const Case bad[] = {{4096, 4096}, {10, 9}, {0xFFFF, 4}};
    for (const Case& c : bad)
    {
        BitStream in;
        in.WriteU16(c.claimed);
        in.WriteBytes(std::string(c.sent, 'y').data(), c.sent);
        std::string kept = "kept";
        EXPECT_FALSE(RakNet::StringCompressor::DecodeString(kept, 0, in)) << c.claimed;
        EXPECT_EQ("kept", kept);
        // The prefix itself was readable, yet the position goes back to before it.
        EXPECT_EQ(0u, in.GetReadOffset());
    }
}

TEST(SystemAddress, WireFormInvertsTheAddressBytesThenTheBigEndianPort)
{
    RakNet::SystemAddress address;
    ASSERT_TRUE(address.SetBinaryAddress("127.0.0.1"));
    address.port = 25000;
    BitStream bs;
    RakNet::WriteAddress(bs, address);
    EXPECT_EQ((std::vector<unsigned>{0x80, 0xFF, 0xFF, 0xFE, 0x61, 0xA8}), Bytes(bs));
    RakNet::SystemAddress back;
    ASSERT_TRUE(RakNet::ReadAddress(bs, back));
    EXPECT_EQ(address, back);
    EXPECT_EQ("127.0.0.1:25000", back.ToString());

    // Five of the six bytes cut the port in half.
    BitStream shortStream(bs.GetData(), 5);
    EXPECT_FALSE(RakNet::ReadAddress(shortStream, back));
    EXPECT_FALSE(address.SetBinaryAddress("localhost"));
}
} // namespace
