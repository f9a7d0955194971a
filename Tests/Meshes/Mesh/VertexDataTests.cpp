/*
 * Checks how a vertex block is laid out, resized, converted, copied and serialized. Resize works
 * out streams, offsets and strides from a channel mask, stream masks and formats, and the tests
 * then look at the layout or at the bytes behind it. FillPositions and ExpectPositions share one
 * formula based on the vertex number, so they show whether data followed its vertex when the
 * layout changed. Old or broken stored records are assembled byte by byte with StoredRecord and
 * read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace vertex_data_tests
{
const uint32_t kPosNormalUV0 = (1u << VertexChannel::Position) | (1u << VertexChannel::Normal) | (1u << VertexChannel::UV0);
const uint32_t kColorBit = 1u << VertexChannel::Color;

void Layout(VertexData& data, uint32_t count, uint32_t channels, const uint32_t* streams = kDefaultStreamMasks)
{
    // The stream masks decide which channels share a stream. With the default masks the channels
    // used here all go into stream 0.
    data.Resize(count, channels, 0, streams, kDefaultChannelFormats);
}

TEST(VertexDataLayout, SingleStreamOffsetsAndStride)
{
    struct Case
    {
        uint32_t channels;
        int offsets[4]; // position, normal, colour (-1 absent), UV0
        int stride;
    };
    // Position and normal take 12 bytes each and UV0 takes 8, a stride of 32. A colour adds 4
    // bytes between normal and UV0, which moves UV0 from 24 to 28 and the stride to 36.
    const Case cases[] = {{kPosNormalUV0, {0, 12, -1, 24}, 32}, {kPosNormalUV0 | kColorBit, {0, 12, 24, 28}, 36}};
    for (const Case& c : cases)
    {
        VertexData data;
        Layout(data, 4, c.channels);
        const int channels[] = {VertexChannel::Position, VertexChannel::Normal, VertexChannel::Color, VertexChannel::UV0};
        for (int i = 0; i < 4; ++i)
        {
            if (c.offsets[i] < 0)
            {
                EXPECT_FALSE(data.HasChannel(channels[i]));
                // A channel that is not in the mask is recognised by its dimension of zero.
                EXPECT_EQ(0, data.GetChannel(channels[i]).dimension);
                continue;
            }
            EXPECT_EQ(c.offsets[i], data.GetChannel(channels[i]).offset) << "channel " << channels[i];
        }
        EXPECT_EQ(c.stride, data.GetStream(0).stride);
        EXPECT_EQ(static_cast<uint32_t>(c.stride * 4), data.GetDataSize());
    }
}

TEST(VertexDataLayout, SkinnedStreamsStartOnSixteenByteBoundaries)
{
    const uint32_t channels = (1u << VertexChannel::Position) | (1u << VertexChannel::Normal) |
                              (1u << VertexChannel::Tangent) | kColorBit | (1u << VertexChannel::UV0);
    struct Case
    {
        uint32_t count;
        uint32_t stream1Offset;
        uint32_t dataSize;
    };
    // Stream 0 holds position, normal and tangent, 12 + 12 + 16 = 40 bytes, and stream 1 holds
    // colour and UV0, 4 + 8 = 12. For 100 vertices stream 0 ends at 4000, already a multiple of
    // 16. For 101 it ends at 4040, so stream 1 starts at 4048. The end of the block is not rounded
    // up: 4048 + 1212 = 5260.
    const Case cases[] = {{100, 4000, 5200}, {101, 4048, 4048 + 12 * 101}};
    for (const Case& c : cases)
    {
        VertexData data;
        Layout(data, c.count, channels, kSkinnedStreamMasks);
        EXPECT_EQ(40, data.GetStream(0).stride);
        EXPECT_EQ(12, data.GetStream(1).stride);
        EXPECT_EQ(c.stream1Offset, data.GetStream(1).offset) << c.count;
        EXPECT_EQ(c.dataSize, data.GetDataSize()) << c.count;
        // Stream offsets count from the start of the block, so an aligned offset gives an aligned
        // address only if the block itself is aligned.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data.GetDataPtr()) % kVertexDataAlignment);
    }
}

// With no vertices there is nothing to allocate, yet the mask and the stride of 32 must still
// describe the layout.
TEST(VertexDataLayout, ZeroVerticesKeepLayoutWithoutBlock)
{
    VertexData data;
    Layout(data, 0, kPosNormalUV0);
    EXPECT_EQ(nullptr, data.GetDataPtr());
    EXPECT_EQ(kPosNormalUV0, data.GetChannelMask());
    EXPECT_EQ(32, data.GetStream(0).stride);
}

// Fills every byte of the block with its vertex number, so moved data shows.
void FillPositions(VertexData& data)
{
    // Only the position channel is written, and vertex 3, for example, gets (3, 3.5, -3). The
    // iterator finds a vertex by stream offset and stride, so the same code serves any stream
    // arrangement.
    VertexChannelIterator it = data.GetChannelIterator(VertexChannel::Position);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
    {
        float p[3] = {float(v), float(v) + 0.5f, -float(v)};
        memcpy(it.At(v), p, sizeof(p));
    }
}

void ExpectPositions(const VertexData& data, uint32_t count)
{
    VertexChannelIterator it = data.GetChannelIterator(VertexChannel::Position);
    // `count` may be below the vertex count: after growing, only the vertices filled earlier have
    // known values. Exact comparison is right here, since the floats are moved and not converted.
    for (uint32_t v = 0; v < count; ++v)
    {
        float p[3];
        memcpy(p, it.At(v), sizeof(p));
        EXPECT_EQ(float(v), p[0]);
        EXPECT_EQ(float(v) + 0.5f, p[1]);
        EXPECT_EQ(-float(v), p[2]);
    }
}

TEST(VertexDataResize, GrowingKeepsExistingVerticesInOneAndTwoStreams)
{
    const uint32_t* streamSets[] = {kDefaultStreamMasks, kSkinnedStreamMasks};
    for (const uint32_t* streams : streamSets)
    {
        VertexData data;
        Layout(data, 10, kPosNormalUV0 | kColorBit, streams);
        FillPositions(data);
        // A channel mask of 0 keeps the channels the data already has. With two streams, stream 1
        // has to move as well: stream 0 takes 24 bytes a vertex, so its end goes from 240 to 480.
        data.Resize(20, 0, 0, streams, kDefaultChannelFormats);
        EXPECT_EQ(20u, data.GetVertexCount());
        ExpectPositions(data, 10);
    }
    // Moving from one stream to two converts through a new block.
    VertexData data;
    Layout(data, 10, kPosNormalUV0);
    FillPositions(data);
    // The count stays the same but the position stride drops from 32 to 24, so vertex 9 moves from
    // byte 288 to byte 216.
    data.Resize(10, 0, 0, kSkinnedStreamMasks, kDefaultChannelFormats);
    EXPECT_NE(0u, data.GetStream(1).offset);
    ExpectPositions(data, 10);
}

// One float written into a Float32 x 1 source channel, converted into a
// destination of the given format.
struct ConversionCase
{
    float value;
    int format;
    int expected; // byte value (signed for SNorm8)
};

int ConvertOne(float value, int format)
{
    // The empty initialisers leave the other channels with dimension 0, that is, absent.
    ChannelInfo from[VertexChannel::Count] = {};
    ChannelInfo to[VertexChannel::Count] = {};
    // A channel record reads stream, offset, format, dimension; a stream below reads channel mask,
    // offset, stride.
    from[0] = ChannelInfo{0, 0, VertexComponentFormat::Float32, 1};
    to[0] = ChannelInfo{0, 0, static_cast<uint8_t>(format), 1};
    VertexStream fromStreams[kVertexStreamCount] = {{1, 0, 4}};
    VertexStream toStreams[kVertexStreamCount] = {{1, 0, 1}};
    uint8_t source[4];
    memcpy(source, &value, 4);
    // 0x5A is 90, which no case expects, so a conversion that writes nothing is noticed.
    uint8_t dest = 0x5A;
    CopyVertexChannels(1, 1, fromStreams, from, source, toStreams, to, &dest);
    // The byte is read as signed for SNorm8, so that 0x81 comes back as -127 and not 129.
    return format == VertexComponentFormat::SNorm8 ? static_cast<int8_t>(dest) : dest;
}

TEST(VertexDataConversion, FloatToNormalisedBytes)
{
    // Values are clamped first, then scaled by 255 or 127 and rounded to the nearest step, with
    // halves going away from zero: 0.5 gives 127.5 and so 128, or 63.5 and so 64, and -0.5 gives
    // -64. The lowest signed result is -127, not -128.
    const ConversionCase cases[] = {
        {1.5f, VertexComponentFormat::UNorm8, 255},  {-0.2f, VertexComponentFormat::UNorm8, 0},
        {0.5f, VertexComponentFormat::UNorm8, 128},  {2.0f, VertexComponentFormat::SNorm8, 127},
        {-3.0f, VertexComponentFormat::SNorm8, -127}, {0.5f, VertexComponentFormat::SNorm8, 64},
        {-0.5f, VertexComponentFormat::SNorm8, -64},  {-1.0f, VertexComponentFormat::SNorm8, -127},
        {0.0f, VertexComponentFormat::SNorm8, 0},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(c.expected, ConvertOne(c.value, c.format)) << c.value << " to format " << c.format;
}

TEST(VertexDataConversion, UnsupportedPairLogsAndLeavesBytes)
{
    ChannelInfo from[VertexChannel::Count] = {};
    ChannelInfo to[VertexChannel::Count] = {};
    from[0] = ChannelInfo{0, 0, VertexComponentFormat::Float32, 2};
    to[0] = ChannelInfo{0, 0, VertexComponentFormat::Float16, 2};
    // Channel 1 is copied although channel 0 cannot be.
    from[1] = ChannelInfo{0, 8, VertexComponentFormat::Float32, 1};
    // In the source the single float follows two floats, at byte 8. In the destination it follows
    // two 16-bit values, at byte 4.
    to[1] = ChannelInfo{0, 4, VertexComponentFormat::Float32, 1};
    VertexStream fromStreams[kVertexStreamCount] = {{3, 0, 12}};
    VertexStream toStreams[kVertexStreamCount] = {{3, 0, 8}};
    const float source[3] = {1.0f, 2.0f, 7.0f};
    uint8_t dest[8];
    // A marker in all the bytes, so that the four belonging to the unsupported channel can be seen
    // to be untouched.
    memset(dest, 0xAB, sizeof(dest));
    CapturedMessages messages;
    CopyVertexChannels(1, 3, fromStreams, from, reinterpret_cast<const uint8_t*>(source), toStreams, to, dest);
    EXPECT_EQ(1u, messages.CountOf("Unsupported conversion of vertex formats"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0xAB, dest[i]);
    float copied;
    memcpy(&copied, dest + 4, 4);
    EXPECT_EQ(7.0f, copied);
}

TEST(VertexDataConversion, DimensionsShrinkAndZeroFill)
{
    // A format entry gives component format and dimension: here position as four floats, and two
    // in the narrow layout. The remaining entries are zero, and the tests place only channel 0.
    const ChannelFormat wide[VertexChannel::Count] = {{0, 4}};
    const ChannelFormat narrow[VertexChannel::Count] = {{0, 2}};
    VertexData four;
    four.Resize(1, 1, 0, kDefaultStreamMasks, wide);
    const float v4[4] = {1, 2, 3, 4};
    memcpy(four.GetDataPtr(), v4, sizeof(v4));
    VertexData two;
    two.Resize(1, 1, 0, kDefaultStreamMasks, narrow);
    four.CopyChannelsTo(1, 1, two);
    float out2[2];
    memcpy(out2, two.GetDataPtr(), sizeof(out2));
    EXPECT_EQ(1.0f, out2[0]);
    EXPECT_EQ(2.0f, out2[1]);

    VertexData back;
    back.Resize(1, 1, 0, kDefaultStreamMasks, wide);
    // Filled with 0xFF so that the zeros expected in the third and fourth components must have
    // been written by the copy.
    memset(back.GetDataPtr(), 0xFF, 16);
    two.CopyChannelsTo(1, 1, back);
    float out4[4];
    memcpy(out4, back.GetDataPtr(), sizeof(out4));
    EXPECT_EQ(1.0f, out4[0]);
    EXPECT_EQ(2.0f, out4[1]);
    EXPECT_EQ(0.0f, out4[2]);
    EXPECT_EQ(0.0f, out4[3]);
}

TEST(VertexDataConversion, HalfAndBytesToFloat)
{
    const ChannelFormat halves[VertexChannel::Count] = {{VertexComponentFormat::Float16, 4}};
    VertexData source;
    source.Resize(1, 1, 0, kDefaultStreamMasks, halves);
    const uint16_t h[4] = {0x3C00, 0xC000, 0x0001, 0x7C00}; // 1, -2, smallest subnormal, +inf
    memcpy(source.GetDataPtr(), h, sizeof(h));
    VertexData dest;
    // The default position has three components, so the fourth half, the infinity, has no place in
    // the destination.
    dest.Resize(1, 1, 0, kDefaultStreamMasks, kDefaultChannelFormats);
    source.CopyChannelsTo(1, 1, dest);
    float out[3];
    memcpy(out, dest.GetDataPtr(), sizeof(out));
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_EQ(-2.0f, out[1]);
    // This is 2 to the power -24. A conversion that turned subnormal halves into zero would fail
    // here.
    EXPECT_FLOAT_EQ(5.9604645e-8f, out[2]);
}

TEST(VertexDataDefaults, AppendedColoursAreWhiteOthersZero)
{
    VertexData data;
    Layout(data, 3, kPosNormalUV0 | kColorBit);
    // 0x11 is neither of the default bytes, 0xFF and 0. Old content, white and zero can therefore
    // be told apart.
    memset(data.GetDataPtr(), 0x11, data.GetDataSize());
    // Starts at vertex 1 and covers two vertices, so vertex 0 must keep its bytes.
    data.InitChannelDefaults(1, 2, kAllVertexChannelsMask);
    const VertexChannelIterator color = data.GetChannelIterator(VertexChannel::Color);
    const VertexChannelIterator uv = data.GetChannelIterator(VertexChannel::UV0);
    EXPECT_EQ(0x11, color.At(0)[0]);
    for (uint32_t v = 1; v < 3; ++v)
    {
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(0xFF, color.At(v)[b]);
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(0, uv.At(v)[b]);
    }
}

TEST(VertexDataCopy, SubsetKeepsOnlyMaskedChannels)
{
    VertexData data;
    Layout(data, 5, kPosNormalUV0);
    FillPositions(data);
    VertexData copy;
    // Dropping normal and UV0 shrinks the stride from 32 to 12, so the positions have to be packed
    // anew and cannot be copied as one run.
    copy.CopySubset(data, 1u << VertexChannel::Position);
    EXPECT_EQ(1u << VertexChannel::Position, copy.GetChannelMask());
    EXPECT_EQ(12, copy.GetStream(0).stride);
    ExpectPositions(copy, 5);
}

TEST(VertexDataSerialization, RoundTripInBothByteOrders)
{
    VertexData data;
    Layout(data, 3, kPosNormalUV0 | kColorBit);
    FillPositions(data);
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        dynamic_array<uint8_t> bytes = WriteSequential(data, flags);
        VertexData back;
        ReadSequential(back, bytes, flags);
        EXPECT_EQ(data.GetChannelMask(), back.GetChannelMask());
        EXPECT_EQ(data.GetDataSize(), back.GetDataSize());
        ASSERT_NE(nullptr, back.GetDataPtr());
        // In the swapped pass this also shows that writing left the source as it was: bytes
        // swapped in place and not restored would differ from those read back.
        EXPECT_EQ(0, memcmp(data.GetDataPtr(), back.GetDataPtr(), data.GetDataSize())) << flags;
    }
}

// A stored record: mask, count, channel records, data bytes.
dynamic_array<uint8_t> StoredRecord(uint32_t mask, uint32_t count, const std::vector<ChannelInfo>& channels,
                                    uint32_t dataSize)
{
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        // Lowest byte first, whatever the host's byte order. Records built here are therefore read
        // with flags 0.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(mask);
    put32(count);
    // The number of channel records tells the reader which layout it has. The tests use 0, 3, 6
    // and 8.
    put32(static_cast<uint32_t>(channels.size()));
    for (const ChannelInfo& c : channels)
    {
        out.push_back(c.stream);
        out.push_back(c.offset);
        out.push_back(c.format);
        out.push_back(c.dimension);
    }
    put32(dataSize);
    out.resize(out.size() + dataSize, 0);
    return ToBytes(out);
}

TEST(VertexDataSerialization, OlderChannelCounts)
{
    const ChannelInfo pos = {0, 0, VertexComponentFormat::Float32, 3};
    const ChannelInfo color = {0, 12, VertexComponentFormat::UNorm8, 1};
    const ChannelInfo tangent = {0, 16, VertexComponentFormat::Float32, 4};
    const ChannelInfo none = {0, 0, 0, 0};
    {
        // Six records: the sixth is the tangent; a UNorm8 colour gets four components.
        VertexData data;
        // Mask 0x85 has bits 0, 2 and 7: position, colour and tangent. They take 12 + 4 + 16 = 32
        // bytes a vertex, and the sixth record, at position 5, has to end up at the tangent's
        // channel.
        ReadSequential(data, StoredRecord(0x85, 2, {pos, none, color, none, none, tangent}, 2 * 32), 0);
        EXPECT_EQ(0x85u, data.GetChannelMask());
        EXPECT_EQ(4, data.GetChannel(VertexChannel::Color).dimension);
        EXPECT_EQ(4, data.GetChannel(VertexChannel::Tangent).dimension);
        EXPECT_TRUE(data.StoredSizeMatchesLayout());
    }
    {
        // No records: mask bit 5 is the old tangent bit.
        VertexData data;
        // 0x21 has bits 0 and 5, and bit 5 must move to bit 7, giving 0x81. Without records the
        // default formats apply: a position of 12 bytes, then a tangent of 16 at offset 12, 28 in
        // all.
        ReadSequential(data, StoredRecord(0x21, 2, {}, 2 * 28), 0);
        EXPECT_EQ(0x81u, data.GetChannelMask());
        EXPECT_EQ(3, data.GetChannel(VertexChannel::Position).dimension);
        EXPECT_EQ(4, data.GetChannel(VertexChannel::Tangent).dimension);
        EXPECT_EQ(12, data.GetChannel(VertexChannel::Tangent).offset);
    }
    {
        CapturedMessages messages;
        VertexData data;
        // Three records match no known layout, so no channel is taken over. The data bytes must
        // still be consumed, or whatever follows the record in a stream would be read from the
        // wrong place.
        ReadSequential(data, StoredRecord(0x1, 1, {pos, pos, pos}, 12), 0);
        EXPECT_TRUE(messages.Contains("Unknown shader channel count"));
        EXPECT_EQ(0u, data.GetChannelMask());
        EXPECT_EQ(12u, data.GetDataSize()); // the bytes are still read
    }
}

// Records naming no real stream, format or dimension do not place their
// channel; the stored mask then lays the channels out with default formats.
TEST(VertexDataSerialization, BrokenRecordsFallBackToDefaultFormats)
{
    const ChannelInfo none = {0, 0, 0, 0};
    // One fault per record: stream 9, then format 7, then dimension 200, with the other members
    // being ordinary values.
    const ChannelInfo broken[] = {{9, 0, VertexComponentFormat::Float32, 3},
                                  {0, 0, 7, 3},
                                  {0, 0, VertexComponentFormat::Float32, 200}};
    for (const ChannelInfo& bad : broken)
    {
        VertexData data;
        // Eight records are a count the reader accepts, so the bad record itself is what is
        // tested. The 12 stored bytes fit one position of three floats, the layout the fallback
        // gives.
        ReadSequential(data, StoredRecord(0x1, 1, {bad, none, none, none, none, none, none, none}, 12), 0);
        EXPECT_EQ(1u, data.GetStream(0).channelMask);
        EXPECT_EQ(12, data.GetStream(0).stride);
        EXPECT_TRUE(data.StoredSizeMatchesLayout());
    }
}

TEST(VertexDataSwap, SwapsMultiByteComponentsOnly)
{
    VertexData data;
    Layout(data, 1, (1u << VertexChannel::Position) | kColorBit);
    uint8_t* p = data.GetDataPtr();
    for (int i = 0; i < 16; ++i)
        p[i] = static_cast<uint8_t>(i);
    data.SwapEndianness();
    // The three position floats are each reversed within their four bytes. The colour at bytes 12
    // to 15 consists of single bytes and stays as it is. The swap works in place, so the pointer
    // taken before it still shows the result.
    const uint8_t expected[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 12, 13, 14, 15};
    EXPECT_EQ(0, memcmp(expected, p, 16));
}
}
