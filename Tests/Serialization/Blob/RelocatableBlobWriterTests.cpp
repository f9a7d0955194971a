#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Serialization/Blob/RelocatableBlobWriter.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace relocatable_blob_writer_tests
{
namespace
{
int64_t OffsetAt(const dynamic_array<uint8_t>& buffer, uint32_t position, bool wide)
{
    if (wide)
    {
        int64_t v;
        memcpy(&v, buffer.data() + position, 8);
        return v;
    }
    int32_t v;
    memcpy(&v, buffer.data() + position, 4);
    return v;
}

// A root block with two offset pointers to 32-byte float arrays.
struct TwoArrays
{
    float first[8];
    float second[8];
};
}

TEST(RelocatableBlobWriter, OffsetPointerWidthPerTargetPlatform)
{
    struct Case { int platform; uint32_t width; bool wide; };
    const Case cases[] = {
        {9, 4, false},
        {19, 8, true},
        {24, 8, true},
        {25, 8, true},
        // No target: the blob is used by this process, so the offset and the
        // debug slot are host pointers (8 bytes together on a 32-bit host).
        {-2, static_cast<uint32_t>(2 * sizeof(void*)), sizeof(void*) == 8},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> buffer;
        RelocatableBlobWriter writer(buffer, 0, c.platform);
        EXPECT_EQ(c.width, writer.GetOffsetPointerSize()) << c.platform;
        EXPECT_EQ(c.wide, writer.Uses64BitOffsets()) << c.platform;
        EXPECT_EQ(c.platform == -2, writer.HasDebugPointerSlot()) << c.platform;
        writer.PushBlock(32, nullptr, 16);
        writer.WriteOffsetPointer(false, nullptr, 4);
        EXPECT_EQ(c.width, writer.GetCursorPosition()) << c.platform;
    }
}

TEST(RelocatableBlobWriter, NullPointerWritesZeroAndLaysNothingOut)
{
    dynamic_array<uint8_t> buffer;
    RelocatableBlobWriter writer(buffer, 0, 9);
    writer.PushBlock(8, nullptr, 4);
    buffer[0] = 0xEE; // the offset must overwrite this
    BlobOffsetReference reference;
    writer.WriteOffsetPointer(false, &reference, 16);
    EXPECT_EQ(8u, buffer.size());
    EXPECT_EQ(0, OffsetAt(buffer, 0, false));
    EXPECT_EQ(static_cast<uint32_t>(kNullOffsetReference), reference.fieldPosition);
    EXPECT_EQ(static_cast<uint32_t>(kNullOffsetReference), reference.targetPosition);
    EXPECT_EQ(static_cast<uint32_t>(kNullOffsetReference), reference.lengthBeforeTarget);
    EXPECT_FALSE(writer.IsStartingBlock());
}

TEST(RelocatableBlobWriter, PointerDesignatesItsAlignedTarget)
{
    dynamic_array<uint8_t> buffer;
    RelocatableBlobWriter writer(buffer, 0, 9);
    writer.PushBlock(12, nullptr, 16);
    int32_t header = 7;
    writer.TransferBasicData(header);
    const int32_t values[3] = {1, 2, 3};
    writer.TransferOffsetArray(values, 3, 16);
    writer.PopBlock();
    // Root: header at 0, pointer at 4; the array at 16 (12 rounded up to 16).
    ASSERT_EQ(28u, buffer.size());
    EXPECT_EQ(12, OffsetAt(buffer, 4, false));
    int32_t read[3];
    memcpy(read, buffer.data() + 16, sizeof(read));
    EXPECT_EQ(3, read[2]);
}

TEST(RelocatableBlobWriter, IdenticalBlocksAreShared)
{
    TwoArrays data;
    for (int i = 0; i < 8; ++i)
        data.first[i] = data.second[i] = 1.5f * i + 1.0f;
    for (bool share : {false, true})
    {
        dynamic_array<uint8_t> buffer;
        RelocatableBlobWriter writer(buffer, 0, 9);
        writer.SetShareIdenticalBlocks(share);
        writer.PushBlock(8, &data, 16);
        writer.TransferOffsetArray(data.first, 8, 16);
        writer.TransferOffsetArray(data.second, 8, 16);
        writer.PopBlock();
        if (!share)
        {
            EXPECT_EQ(16u + 32 + 32, buffer.size());
            continue;
        }
        // One copy at 16; both pointers designate it.
        ASSERT_EQ(16u + 32, buffer.size());
        EXPECT_EQ(16, OffsetAt(buffer, 0, false));
        EXPECT_EQ(12, OffsetAt(buffer, 4, false));
        EXPECT_EQ(0, memcmp(buffer.data() + 16, data.first, 32));
    }
}

TEST(RelocatableBlobWriter, SharingNeverDesignatesBytesThatAreCutOff)
{
    // The root's own zero tail followed by a zero block looks like an earlier
    // copy that runs into the block itself; sharing it would cut the block off
    // and leave the pointer designating bytes past the end of the blob.
    dynamic_array<uint8_t> buffer;
    RelocatableBlobWriter writer(buffer, 0, 9);
    writer.SetShareIdenticalBlocks(true);
    writer.PushBlock(8, nullptr, 4); // pointer at 0, zeros at 4..8
    const int32_t zeros[4] = {0, 0, 0, 0};
    writer.TransferOffsetArray(zeros, 4, 4); // target at 8
    writer.PopBlock();
    ASSERT_EQ(24u, buffer.size()) << "no copy lies wholly in the kept bytes: nothing is shared";
    EXPECT_EQ(8, OffsetAt(buffer, 0, false));
}

TEST(RelocatableBlobWriter, SwappedOffsetsAndValuesAreBigEndian)
{
    dynamic_array<uint8_t> buffer;
    RelocatableBlobWriter writer(buffer, kSwapEndianess, 9);
    writer.PushBlock(16, nullptr, 16);
    uint8_t skip[4] = {0, 0, 0, 0};
    writer.WriteValue(skip, 4);
    uint16_t half = 0x1234;
    writer.TransferBasicData(half);
    writer.WriteOffset(8, 16, 0);
    const uint8_t expected[] = {0, 0, 0, 0, 0x12, 0x34, 0, 0, 0x00, 0x00, 0x00, 0x10};
    EXPECT_EQ(0, memcmp(expected, buffer.data(), sizeof(expected)));

    dynamic_array<uint8_t> wide;
    RelocatableBlobWriter wideWriter(wide, kSwapEndianess, 24);
    wideWriter.PushBlock(8, nullptr, 8);
    wideWriter.WriteOffset(0, 16, 0);
    const uint8_t expectedWide[] = {0, 0, 0, 0, 0, 0, 0, 0x10};
    EXPECT_EQ(0, memcmp(expectedWide, wide.data(), 8));
}

TEST(RelocatableBlobWriter, BlockOverflowIsRefused)
{
    dynamic_array<uint8_t> buffer;
    RelocatableBlobWriter writer(buffer, 0, 9);
    writer.PushBlock(4, nullptr, 4);
    int32_t fits = 1;
    writer.TransferBasicData(fits);
    CapturedMessages messages;
    int32_t overflows = 2;
    writer.TransferBasicData(overflows);
    EXPECT_EQ(4u, buffer.size());
    EXPECT_EQ(1, OffsetAt(buffer, 0, false));
    EXPECT_EQ(1u, messages.Count());
}
} // namespace relocatable_blob_writer_tests
