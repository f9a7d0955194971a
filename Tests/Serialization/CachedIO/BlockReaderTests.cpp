/*
 * Pins down how a block cursor moves through cached blocks and what happens at their edges. The
 * reading tests open a BlockReader on a memory cacher with BeginReading, read or move, and close
 * with End, whose returned position shows how far the cursor really got. A recording cacher tells
 * bytes served from locked blocks from bytes fetched uncached, and a log recorder counts the
 * reports. The round-trip tests share one layout: WriteRecord produces it, CheckRecord reads it
 * back and kRecordLength states its size, so the three must change together.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Serialization/CachedIO/BlockReader.h"
#include "Runtime/Serialization/CachedIO/BlockWriter.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace block_reader_tests
{
// Compared by equality, so changing this wording, or the name MemoryStream that the memory cacher
// reports, breaks the range tests. The file check and the range check both report this same text,
// so the tests tell them apart by the number of reports.
static const char* const kCorrupted =
    "The file 'MemoryStream' is corrupted! Remove it and launch orvix again!\n[Position out of bounds!]";

static std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The step of 7 repeats after 256 bytes, so without i / 256 all blocks would be equal and a
    // read from the wrong block would pass. With it, byte 0 is 1 while byte 256 is 1792 + 1 + 1,
    // which wraps to 2.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256 + 1); // never 0, differs per block
    return bytes;
}

// A memory reader that records what the cursor asks of it.
class RecordingMemoryReader : public MemoryCacheReader
{
public:
    // The base reader works on the vector's own memory, not on a copy, so the vector must outlive
    // this object and must not be resized meanwhile.
    RecordingMemoryReader(const std::vector<uint8_t>& bytes)
        : MemoryCacheReader(bytes.data(), static_cast<uint32_t>(bytes.size())) {}
    bool AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) override
    {
        // Recorded before forwarding, so a refused request is listed too, and a block locked twice
        // appears twice.
        acquired.push_back(block);
        return MemoryCacheReader::AcquireBlock(block, begin, end);
    }
    bool ReadUncached(void* data, uint32_t position, uint32_t size) override
    {
        uncached.push_back({position, size});
        return MemoryCacheReader::ReadUncached(data, position, size);
    }
    std::vector<uint32_t> acquired;
    // Position and size in bytes, in the order of the calls.
    std::vector<std::pair<uint32_t, uint32_t>> uncached;
};

TEST(BlockReader, ValueAcrossABlockEndIsAssembledFromBothBlocks)
{
    const std::vector<uint8_t> bytes = Pattern(512);
    MemoryCacheReader cacher(bytes.data(), 512);
    BlockReader reader;
    reader.BeginReading(cacher, 0, 512);
    // Bytes 254 and 255 end block 0 and bytes 256 and 257 start block 1, so the 4-byte read must
    // leave the cursor 2 bytes into block 1.
    reader.SetAbsolutePosition(254);
    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected;
    // memcpy gives the expected value in host byte order without a misaligned load from offset
    // 254.
    memcpy(&expected, &bytes[254], 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(1, reader.blockIndex);
    EXPECT_EQ(2, reader.cur - reader.blockBegin);
    EXPECT_EQ(258u, reader.GetAbsolutePosition());
    EXPECT_EQ(258u, reader.End());
    EXPECT_FALSE(reader.IsOutOfBounds());
    // End gives the locked block back, so the count is checked after it.
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(BlockReader, ReadEndingAtTheBlockEndStaysOnTheFastPath)
{
    const std::vector<uint8_t> bytes = Pattern(512);
    RecordingMemoryReader cacher(bytes);
    BlockReader reader;
    // The last argument is a length, not an end: the range runs from 252 to 512, and the first
    // 4-byte read ends exactly at 256.
    reader.BeginReading(cacher, 252, 260);
    uint32_t value;
    reader.Read(value);
    // The cursor may rest on the end of its block. Locking block 1 already here would fetch a
    // block that a reader stopping at this point does not need.
    EXPECT_EQ(reader.blockEnd, reader.cur);
    EXPECT_EQ((std::vector<uint32_t>{0}), cacher.acquired);
    uint8_t next;
    reader.Read(next); // slow path: locks block 1
    EXPECT_EQ(bytes[256], next);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), cacher.acquired);
    reader.End();
}

TEST(BlockReader, OneBytePastTheRangeEndIsReportedOnceAndYieldsZero)
{
    const std::vector<uint8_t> bytes = Pattern(1024);
    MemoryCacheReader cacher(bytes.data(), 1024);
    LogRecorder log;
    BlockReader reader;
    reader.BeginReading(cacher, 0, 10);
    uint8_t buffer[10];
    reader.ReadDirect(buffer, 10);
    EXPECT_EQ(0, memcmp(buffer, bytes.data(), 10));
    EXPECT_TRUE(log.Errors().empty());

    // Preset to a nonzero value, so the zero below proves that the failed read wrote its output.
    uint8_t past = 0xEE;
    reader.Read(past);
    EXPECT_EQ(0, past);
    std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(kCorrupted, errors[0]);
    EXPECT_TRUE(reader.IsOutOfBounds());

    // Bytes the locked block holds are still served...
    uint8_t inside = 0;
    // The report is sticky but the cursor still works: this moves it to 3 and leaves it at 4 after
    // the byte.
    reader.ReadByteAt(inside, 3);
    EXPECT_EQ(bytes[3], inside);
    // ...every slow-path read yields zeros without advancing, and no new report.
    uint64_t crossing = 1;
    // Eight bytes from position 4 would end at 12, beyond the range end at 10. The whole value
    // becomes zero, including the six bytes that lie in range, and the cursor stays at 4.
    reader.Read(crossing);
    EXPECT_EQ(0u, crossing);
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_EQ(4u, reader.End()); // not the expected 11: the caller sees the failure
}

TEST(BlockReader, ReadPastFileAndRangeReportsTwice)
{
    const std::vector<uint8_t> bytes = Pattern(300);
    MemoryCacheReader cacher(bytes.data(), 300);
    LogRecorder log;
    BlockReader reader;
    reader.BeginReading(cacher, 256, 44);
    // The read covers 298 to 302, while the file and the range both end at 300. Each of the two
    // checks reports its own violation.
    reader.SetAbsolutePosition(298);
    uint32_t value = 5;
    reader.Read(value);
    EXPECT_EQ(0u, value);
    std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(kCorrupted, errors[0]);
    EXPECT_EQ(kCorrupted, errors[1]);
}

TEST(BlockReader, ReadBeforeTheRangeStartIsReportedAndNeverServedFromBeforeTheBlock)
{
    const std::vector<uint8_t> bytes = Pattern(1024);
    MemoryCacheReader cacher(bytes.data(), 1024);
    LogRecorder log;
    BlockReader reader;
    // The range is 300 to 400, so the reader starts in block 1. Position 200 lies inside the file
    // but in block 0, so the range check alone fires and one report is expected.
    reader.BeginReading(cacher, 300, 100);
    uint32_t value = 9;
    reader.ReadUInt32At(value, 200); // in the block before: position < rangeStart
    EXPECT_EQ(0u, value);
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ(kCorrupted, log.Errors()[0]);
    // The cursor now points before the locked block; a typed read must not
    // copy the memory there.
    uint32_t after = 9;
    // A check of the remaining bytes against the block end is not enough here: a cursor before the
    // block start passes it. The read must test the start as well.
    reader.Read(after);
    EXPECT_EQ(0u, after);
    reader.End();
}

TEST(BlockReader, ReadDirectMovesWholeBlocksPastTheCache)
{
    const std::vector<uint8_t> bytes = Pattern(2048);
    RecordingMemoryReader cacher(bytes);
    BlockReader reader;
    reader.BeginReading(cacher, 0, 2048);
    reader.SetAbsolutePosition(246); // 10 bytes before a 256-byte boundary
    std::vector<uint8_t> out(1000, 0);
    // After the 10 bytes that complete block 0, 990 remain. They hold three whole blocks (768
    // bytes, positions 256 to 1024) and a tail of 222, which leaves the cursor at 1024 + 222 =
    // 1246.
    reader.ReadDirect(out.data(), 1000);
    EXPECT_EQ(0, memcmp(out.data(), &bytes[246], 1000));
    // 10 bytes from block 0 (already locked), 768 uncached, 222 from block 4.
    ASSERT_EQ(1u, cacher.uncached.size());
    EXPECT_EQ(256u, cacher.uncached[0].first);
    EXPECT_EQ(768u, cacher.uncached[0].second);
    // Blocks 1 to 3 must not show up here: they went straight into the caller's buffer without
    // being locked.
    EXPECT_EQ((std::vector<uint32_t>{0, 4}), cacher.acquired);
    EXPECT_EQ(1246u, reader.GetAbsolutePosition());
    uint8_t next;
    // Shows that block 4 is still usable after the direct read and that the cursor is in step with
    // it.
    reader.Read(next);
    EXPECT_EQ(bytes[1246], next);
    EXPECT_EQ(1247u, reader.End());
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(BlockReader, ReadDirectNearTheFileEndUsesTheCacheForTheTail)
{
    const std::vector<uint8_t> bytes = Pattern(700);
    RecordingMemoryReader cacher(bytes);
    BlockReader reader;
    reader.BeginReading(cacher, 0, 700);
    std::vector<uint8_t> out(700);
    // The read starts on a block boundary, so the two whole blocks (512 bytes) go uncached in one
    // request. The remaining 188 bytes do not fill a block and come through the cache.
    reader.ReadDirect(out.data(), 700);
    EXPECT_EQ(0, memcmp(out.data(), bytes.data(), 700));
    ASSERT_EQ(1u, cacher.uncached.size());
    EXPECT_EQ(0u, cacher.uncached[0].first);
    EXPECT_EQ(512u, cacher.uncached[0].second);
    EXPECT_EQ(700u, reader.End());

    // Out of range as a whole: zeros, one report, no advance.
    LogRecorder log;
    BlockReader second;
    // This range is 600 to 700, so a 200-byte read would end at 800. Although the first 100 bytes
    // exist, none of them is delivered.
    second.BeginReading(cacher, 600, 100);
    std::vector<uint8_t> big(200, 0xAA);
    second.ReadDirect(big.data(), 200);
    EXPECT_EQ(std::vector<uint8_t>(200, 0), big);
    EXPECT_EQ(2u, log.Errors().size()); // past the file and past the range
    EXPECT_EQ(600u, second.End());
}

// A file that shrank after it was opened: its length still claims more, but
// a block holds only what is left. Whatever a read needs beyond that must
// come out as zeros, not as what the memory held before (raw arrays are read
// into memory that is not cleared first).
TEST(BlockReader, BytesAShortBlockLacksReadAsZeros)
{
    class ShrunkReader : public RecordingMemoryReader
    {
    public:
        using RecordingMemoryReader::RecordingMemoryReader;
        // Claims more than the 520 bytes present, so reads up to 800 pass the length check and
        // reach block 2, which starts at 512 and holds 8 bytes.
        uint32_t GetFileLength() const override { return 800; }
    };
    const std::vector<uint8_t> bytes = Pattern(520);
    ShrunkReader cacher(bytes);
    {
        // A value that starts in a full block and ends in the short one.
        BlockReader reader;
        reader.BeginReading(cacher, 0, 800);
        reader.SetAbsolutePosition(508);
        uint8_t value[16];
        memset(value, 0xAA, sizeof(value));
        // Four bytes come from block 1 and eight from block 2, which makes 12 real bytes. The last
        // four must be cleared by the reader; the 0xAA filling would show through otherwise.
        reader.ReadAcrossBlocks(value, sizeof(value));
        EXPECT_EQ(0, memcmp(value, &bytes[508], 12));
        EXPECT_EQ(std::vector<uint8_t>(4, 0), std::vector<uint8_t>(value + 12, value + 16));
        reader.End();
    }
    {
        // A direct read that runs past what the last block holds.
        BlockReader reader;
        reader.BeginReading(cacher, 0, 800);
        std::vector<uint8_t> out(700, 0xAA);
        // Blocks 0 and 1 supply 512 bytes and the short block 8 more, so 520 are real and the
        // other 180 must be zeros.
        reader.ReadDirect(out.data(), 700);
        EXPECT_EQ(0, memcmp(out.data(), bytes.data(), 520));
        EXPECT_EQ(std::vector<uint8_t>(180, 0), std::vector<uint8_t>(out.begin() + 520, out.end()));
        reader.End();
    }
}

TEST(BlockReader, SkipAlignAndPositionedReads)
{
    const std::vector<uint8_t> bytes = Pattern(1024);
    MemoryCacheReader cacher(bytes.data(), 1024);
    BlockReader reader;
    reader.BeginReading(cacher, 0, 1024);
    reader.Skip(5);
    // Align rounds the position up to a multiple of 4, here from 5 to 8.
    reader.Align();
    EXPECT_EQ(8u, reader.GetAbsolutePosition());
    // 8 + 600 = 608 lies in block 2, which spans 512 to 768.
    reader.Skip(600); // past the block: relocks
    EXPECT_EQ(608u, reader.GetAbsolutePosition());
    EXPECT_EQ(2, reader.blockIndex);
    uint8_t b;
    reader.Read(b);
    EXPECT_EQ(bytes[608], b);

    uint16_t u16;
    // A positioned read moves the cursor for good: it continues after the value, at 102, and does
    // not return to 608.
    reader.ReadUInt16At(u16, 100); // another block: the slow path relocks
    uint16_t expected16;
    memcpy(&expected16, &bytes[100], 2);
    EXPECT_EQ(expected16, u16);
    EXPECT_EQ(102u, reader.GetAbsolutePosition());
    uint64_t u64;
    // Four bytes lie on each side of the block end at 256.
    reader.ReadUInt64At(u64, 252); // across the block end
    uint64_t expected64;
    memcpy(&expected64, &bytes[252], 8);
    EXPECT_EQ(expected64, u64);
    int8_t s8;
    reader.ReadSInt8At(s8, 1000);
    EXPECT_EQ(static_cast<int8_t>(bytes[1000]), s8);
    EXPECT_FALSE(reader.IsOutOfBounds());
    reader.End();
}

TEST(BlockReader, ResourceImageData)
{
    const std::vector<uint8_t> bytes = Pattern(16);
    MemoryCacheReader cacher(bytes.data(), 16);
    BlockReader reader;
    reader.BeginReading(cacher, 0, 16);
    LogRecorder log;
    // Without an image the fetch returns null and logs, unlike a failed stream read, which fills
    // its output with zeros.
    EXPECT_EQ(nullptr, reader.FetchResourceImageData(0, 4));
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("Resource image for 'MemoryStream' couldn't be loaded!", log.Errors()[0]);

    uint8_t imageBytes[32] = {};
    ResourceImage image;
    image.data = imageBytes;
    image.size = 32;
    reader.SetResourceImage(&image);
    // Offset and size may reach the image's end exactly: 8 + 24 = 32 passes, while 8 + 25 = 33 is
    // refused.
    EXPECT_EQ(imageBytes + 8, reader.FetchResourceImageData(8, 24));
    EXPECT_EQ(nullptr, reader.FetchResourceImageData(8, 25)); // past the image
    ResourceImage streamed;                                    // path only
    reader.SetResourceImage(&streamed);
    // Even a request for zero bytes fails when the image has no data in memory, so callers must
    // not read null as an empty result.
    EXPECT_EQ(nullptr, reader.FetchResourceImageData(0, 0));
    // Three failed fetches, three reports; the successful one logs nothing.
    EXPECT_EQ(3u, log.Errors().size());

    ResourceImage* images[3] = {&image, nullptr, &streamed};
    // Three slots are taken over by index, and a null entry stays null and does not shift the
    // later ones.
    reader.SetResourceImageInfo(images);
    EXPECT_EQ(&image, reader.resourceImageInfo[0]);
    EXPECT_EQ(nullptr, reader.resourceImageInfo[1]);
    EXPECT_EQ(&streamed, reader.resourceImageInfo[2]);
    reader.End();
}

TEST(MemoryCachers, NamesLengthsAndAddresses)
{
    const std::vector<uint8_t> bytes = Pattern(300);
    MemoryCacheReader reader(bytes.data(), 300);
    EXPECT_STREQ("MemoryStream", reader.GetPathName());
    EXPECT_EQ(300u, reader.GetFileLength());
    EXPECT_EQ(256u, reader.GetBlockSize());
    EXPECT_EQ(bytes.data(), reader.GetAddressOfMemory());
    uint8_t* begin;
    uint8_t* end;
    EXPECT_TRUE(reader.AcquireBlock(1, begin, end));
    // Block 1 holds what is left after the first 256 of 300 bytes.
    EXPECT_EQ(44, end - begin);
    reader.ReleaseBlock(1);
    // Acquiring past the end succeeds with an empty range, so a caller must compare begin with end
    // and not rely on the result alone. The block still has to be released.
    EXPECT_TRUE(reader.AcquireBlock(2, begin, end)); // past the end: empty
    EXPECT_EQ(begin, end);
    reader.ReleaseBlock(2);

    uint8_t block0[4] = {1, 2, 3, 4};
    uint8_t block1[4] = {5, 6, 7, 8};
    uint8_t* blocks[2] = {block0, block1};
    // The length is 6 with blocks of 4 bytes, so the bytes 7 and 8 in the second block lie outside
    // the file.
    MemoryCacherReadBlocks blockReader(blocks, 6, 4);
    EXPECT_STREQ("none", blockReader.GetPathName());
    EXPECT_EQ(6u, blockReader.GetFileLength());
    // This is the address of the first block alone. The blocks are separate arrays, so it must not
    // be used to reach byte 4 and beyond.
    EXPECT_EQ(block0, blockReader.GetAddressOfMemory());
    uint8_t out[5] = {};
    // Takes 2, 3, 4 from the first block and 5, 6 from the second, and ends exactly at the length.
    // Three bytes from position 4 would end at 7 and are refused.
    EXPECT_TRUE(blockReader.ReadUncached(out, 1, 5));
    EXPECT_EQ(0, memcmp(out, "\x02\x03\x04\x05\x06", 5));
    EXPECT_FALSE(blockReader.ReadUncached(out, 4, 3)); // past the length

    dynamic_array<uint8_t> array;
    MemoryCacheWriter writer(array);
    LogRecorder log;
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("GetAddressOfMemory called on CacheWriterBase which does not support it", log.Errors()[0]);
}

// Writes a record that crosses several blocks and reads it back.
static void WriteRecord(BlockWriter& writer)
{
    const uint8_t one = 0xA1;
    const uint32_t four = 0xDEADBEEF;
    const uint64_t eight = 0x0102030405060708ull;
    writer.Write(one);
    // Pads the single byte to 4, so the entries start at offset 4.
    writer.Align();
    // Entries of 12 bytes drift against the 256-byte blocks. Entry 63 starts at 760, so its 8-byte
    // value covers 764 to 772 and is split at 768.
    for (int i = 0; i < 100; ++i)
    {
        // Adding i makes each entry unique, so a skipped or repeated one is noticed.
        writer.Write(four + static_cast<uint32_t>(i));
        writer.Write(eight);
    }
    std::vector<uint8_t> blob(700);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<uint8_t>(i);
    // Larger than a block, so this write has to be split. It covers 1204 to 1904 and crosses three
    // block ends.
    writer.Write(blob.data(), static_cast<uint32_t>(blob.size()));
    // A last byte shows that the position is still right after the bulk write.
    writer.Write(one);
}

// Repeats the steps of WriteRecord in the same order, including the Align. A failing ASSERT leaves
// this helper but not the calling test.
static void CheckRecord(CacheReaderBase& cacher, uint32_t length)
{
    BlockReader reader;
    reader.BeginReading(cacher, 0, length);
    uint8_t one;
    reader.Read(one);
    EXPECT_EQ(0xA1, one);
    reader.Align();
    for (int i = 0; i < 100; ++i)
    {
        uint32_t four;
        uint64_t eight;
        reader.Read(four);
        reader.Read(eight);
        ASSERT_EQ(0xDEADBEEF + static_cast<uint32_t>(i), four) << i;
        ASSERT_EQ(0x0102030405060708ull, eight) << i;
    }
    std::vector<uint8_t> blob(700);
    reader.ReadDirect(blob.data(), 700);
    for (size_t i = 0; i < blob.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(i), blob[i]) << i;
    reader.Read(one);
    EXPECT_EQ(0xA1, one);
    EXPECT_EQ(length, reader.End());
    EXPECT_FALSE(reader.IsOutOfBounds());
}

// One byte padded to 4, 100 entries of 4 + 8 bytes, the blob and the closing byte: 1905 in total.
static const uint32_t kRecordLength = 4 + 100 * 12 + 700 + 1;

TEST(BlockWriter, MemoryCacheWriterRoundTripAndExactStorage)
{
    dynamic_array<uint8_t> array;
    MemoryCacheWriter cacher(array);
    BlockWriter writer;
    writer.BeginWriting(cacher);
    WriteRecord(writer);
    EXPECT_EQ(kRecordLength, writer.GetPosition());
    EXPECT_TRUE(writer.FinishWriting());
    EXPECT_EQ(kRecordLength, array.size());
    // The 1905 bytes touch eight blocks, which span 2048. Finishing must leave neither size nor
    // spare capacity beyond the record.
    EXPECT_EQ(kRecordLength, array.capacity());
    EXPECT_EQ(0, cacher.GetLockCount());
    EXPECT_EQ(0, array[1]); // alignment padding is zero

    MemoryCacheReader reader(array);
    CheckRecord(reader, kRecordLength);
}

TEST(BlockWriter, BlockMemoryCacheWriterRoundTrip)
{
    BlockMemoryCacheWriter cacher(kMemFile);
    EXPECT_STREQ("MemoryStream", cacher.GetPathName());
    BlockWriter writer;
    writer.BeginWriting(cacher);
    WriteRecord(writer);
    EXPECT_TRUE(writer.FinishWriting());
    EXPECT_EQ(kRecordLength, cacher.GetFileLength());
    // 1905 / 256 is 7, plus one block for the remaining 113 bytes: 8.
    EXPECT_EQ(kRecordLength / 256 + 1, cacher.GetBlockCount());

    // The reader uses the writer's blocks in place, so it must be done before the calls below drop
    // some of them.
    MemoryCacherReadBlocks reader(cacher.GetCacheBlocks(), cacher.GetFileLength(), 256);
    CheckRecord(reader, kRecordLength);

    // The count is length / 256 + 1 here too: an exact multiple such as 512 keeps three blocks,
    // not two, and 100 keeps one.
    EXPECT_TRUE(cacher.FinishWriting(512));
    EXPECT_EQ(3u, cacher.GetBlockCount());
    EXPECT_TRUE(cacher.FinishWriting(100));
    EXPECT_EQ(1u, cacher.GetBlockCount());
}

TEST(BlockWriter, ExactBlockFillMovesOnAndOversizedPiecesAreRefused)
{
    dynamic_array<uint8_t> array;
    MemoryCacheWriter cacher(array);
    BlockWriter writer;
    writer.BeginWriting(cacher);
    std::vector<uint8_t> full(256, 0x11);
    writer.Write(full.data(), 256); // fills block 0 exactly
    // The writer moves on as soon as a block is full, whereas the reader waits at the block end
    // until its next read.
    EXPECT_EQ(1, writer.blockIndex);
    EXPECT_EQ(writer.blockBegin, writer.cur);
    EXPECT_EQ(256u, writer.GetPosition());

    std::vector<uint8_t> tooBig(257, 0x22);
    // One piece may be at most one block long; 257 bytes are refused whole, not cut to 256.
    writer.WriteAcrossBlocks(tooBig.data(), 257);
    EXPECT_EQ(256u, writer.GetPosition()); // nothing written

    writer.SetPosition(10); // backwards: stays
    EXPECT_EQ(256u, writer.GetPosition());
    // 300 is in the current block 1, so the cursor moves there. 800 is in block 3 and too far
    // ahead.
    writer.SetPosition(300);
    EXPECT_EQ(300u, writer.GetPosition());
    writer.SetPosition(800); // two blocks ahead: stays
    EXPECT_EQ(300u, writer.GetPosition());
    EXPECT_TRUE(writer.FinishWriting());
    // The length follows the position, so the 44 bytes skipped by SetPosition count although
    // nothing was written to them.
    EXPECT_EQ(300u, array.size());
}
} // namespace block_reader_tests
