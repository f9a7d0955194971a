#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/FileSystems/MemoryFileData.h"
#include "Runtime/FileSystems/MemoryFileSystem.h"
#include "Tests/FileSystems/MemoryFileSystem/MemoryFileSystemFixture.h"

namespace memory_file_data_tests
{
// Owns one reference on fresh contents for the length of a test.
class BlockDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = MultiBlocksMemoryFileData::Create(kMemFile);
        ASSERT_NE(nullptr, data);
    }
    void TearDown() override { data->Release(); }

    void WriteAll(uint64_t position, const std::string& bytes)
    {
        ASSERT_EQ(bytes.size(), data->Write(position, bytes.size(), bytes.data()));
    }
    std::string ReadBack(uint64_t position, uint64_t count)
    {
        std::string bytes(static_cast<size_t>(count), '\x7f');
        const uint64_t read = data->Read(position, count, &bytes[0]);
        bytes.resize(static_cast<size_t>(read));
        return bytes;
    }

    MultiBlocksMemoryFileData* data = nullptr;
};

TEST_F(BlockDataTest, WritingGrowsByBlocksAndReadsStopAtTheSize)
{
    EXPECT_EQ(4096u, data->GetBlockSize());
    const std::string bytes = Pattern(5000);
    WriteAll(0, bytes);
    EXPECT_EQ(5000u, data->Size());
    EXPECT_EQ(2u, data->GetAllocatedBlockCount());

    EXPECT_EQ(bytes.substr(4990), ReadBack(4990, 100)); // 10 bytes left
    EXPECT_EQ("", ReadBack(5000, 100));
    EXPECT_EQ("", ReadBack(6000, 1));
    EXPECT_EQ(bytes, ReadBack(0, 5000));

    EXPECT_EQ(0u, data->Write(100, 0, "x"));
    EXPECT_EQ(5000u, data->Size());
}

TEST_F(BlockDataTest, PiecesAcrossBlockBoundariesReadBackExactly)
{
    const std::string bytes = Pattern(20000, 3);
    for (size_t at = 0; at < bytes.size(); at += 777)
        WriteAll(at, bytes.substr(at, 777));
    std::string joined;
    for (uint64_t at = 0; at < bytes.size(); at += 1234)
        joined += ReadBack(at, 1234);
    EXPECT_EQ(bytes, joined);

    // Overwriting in the middle changes only those bytes.
    WriteAll(4090, "ABCDEFGHIJKL");
    std::string expected = bytes;
    expected.replace(4090, 12, "ABCDEFGHIJKL");
    EXPECT_EQ(expected, ReadBack(0, 20000));
}

TEST_F(BlockDataTest, SparseWritesUseBlocksOnlyWhereWrittenAndReadZerosElsewhere)
{
    // Into the middle of a fresh block: the bytes around it in that block
    // were never written and must read as zeros, not as whatever was there.
    WriteAll(3 * 4096 + 100, "xyz");
    EXPECT_EQ(3u * 4096 + 103, data->Size());
    EXPECT_EQ(1u, data->GetAllocatedBlockCount());
    EXPECT_GE(data->GetBlockListLength(), 4u);

    std::string expected(3 * 4096 + 103, '\0');
    expected.replace(3 * 4096 + 100, 3, "xyz");
    EXPECT_EQ(expected, ReadBack(0, 100000));
}

TEST_F(BlockDataTest, SetSizeCutsKeepsAndGrowsWithZeros)
{
    const std::string bytes = Pattern(5000);
    WriteAll(0, bytes);
    data->SetSize(4500);
    EXPECT_EQ(4500u, data->Size());
    EXPECT_EQ(bytes.substr(0, 4500), ReadBack(0, 5000));
    EXPECT_EQ(2u, data->GetAllocatedBlockCount());

    // Growing again must not bring the cut bytes back.
    data->SetSize(5000);
    EXPECT_EQ(bytes.substr(0, 4500) + std::string(500, '\0'), ReadBack(0, 5000));

    // Nor may a write beyond the end after a cut.
    data->SetSize(4500);
    WriteAll(4800, "!");
    std::string expected = bytes.substr(0, 4500) + std::string(300, '\0') + "!";
    EXPECT_EQ(expected, ReadBack(0, 10000));

    // Blocks that hold nothing below the size are freed.
    data->SetSize(4096);
    EXPECT_EQ(1u, data->GetAllocatedBlockCount());
    EXPECT_EQ(1u, data->GetBlockListLength());
    data->SetSize(0);
    EXPECT_EQ(0u, data->GetAllocatedBlockCount());
    EXPECT_EQ("", ReadBack(0, 10));
}

TEST_F(BlockDataTest, GrowingAnEmptyFileBySetSizeAddsNoBlocks)
{
    data->SetSize(8192);
    EXPECT_EQ(8192u, data->Size());
    EXPECT_EQ(0u, data->GetAllocatedBlockCount());
    EXPECT_EQ(std::string(8192, '\0'), ReadBack(0, 9000));
}

TEST_F(BlockDataTest, WritesWhoseEndCannotBeHeldFailWithoutChange)
{
    WriteAll(0, "keep");
    EXPECT_EQ(0u, data->Write(UINT64_MAX - 1, 4, "ab")); // the end does not fit 64 bits
    EXPECT_EQ(0u, data->Write(uint64_t(1) << 50, 1, "x"));  // far beyond any block list
    EXPECT_EQ(4u, data->Size());
    EXPECT_EQ("keep", ReadBack(0, 10));
}

TEST_F(BlockDataTest, LockContiguousHandsOutAllBytes)
{
    void* pointer = reinterpret_cast<void*>(1);
    ASSERT_TRUE(data->LockContiguous(pointer));
    EXPECT_EQ(nullptr, pointer); // empty
    data->UnlockContiguous(pointer);

    // One block: the block itself, which the unlock keeps.
    WriteAll(0, "small");
    ASSERT_TRUE(data->LockContiguous(pointer));
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(0, memcmp(pointer, "small", 5));
    data->UnlockContiguous(pointer);
    EXPECT_EQ("small", ReadBack(0, 5));

    // Several blocks: a copy of them all.
    const std::string bytes = Pattern(9000);
    WriteAll(0, bytes);
    ASSERT_TRUE(data->LockContiguous(pointer));
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(0, memcmp(pointer, bytes.data(), bytes.size()));
    data->UnlockContiguous(pointer);
    EXPECT_EQ(bytes, ReadBack(0, 9000));
}

TEST_F(BlockDataTest, LockContiguousOnSizeWithoutBlocksGivesZeros)
{
    // The caller reads `size` bytes from the pointer: null would crash it.
    data->SetSize(100);
    void* pointer = nullptr;
    ASSERT_TRUE(data->LockContiguous(pointer));
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(std::string(100, '\0'), std::string(static_cast<const char*>(pointer), 100));
    data->UnlockContiguous(pointer);
    EXPECT_EQ(std::string(100, '\0'), ReadBack(0, 100));
}

TEST_F(BlockDataTest, ConcurrentWritersOfDisjointRangesAllLand)
{
    // Each thread grows the block list as it goes; the list is shared.
    const int kThreads = 4;
    const size_t kPiece = 1500; // not a block multiple: pieces share blocks
    const int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([this, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                const uint64_t at = (uint64_t(round) * kThreads + t) * kPiece;
                const std::string piece(kPiece, static_cast<char>('a' + t));
                data->Write(at, piece.size(), piece.data());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_EQ(uint64_t(kThreads) * kRounds * kPiece, data->Size());
    const std::string all = ReadBack(0, data->Size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        const char expected = static_cast<char>('a' + (i / kPiece) % kThreads);
        ASSERT_EQ(expected, all[i]) << "byte " << i;
    }
}

// ---------------------------------------------------------------------------

TEST(MemoryFile, HoldsAReferenceOnSharedContentsUntilClosed)
{
    MultiBlocksMemoryFileData* data = MultiBlocksMemoryFileData::Create(kMemFile);
    ASSERT_NE(nullptr, data);
    MemoryFile* file = MemoryFile::Create(data, kFileReadWritePermission, kMemFile);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(2, data->GetRefCount());
    EXPECT_TRUE(file->IsValid());

    uint64_t actual = 0;
    EXPECT_TRUE(file->Write(3, "abc", actual));
    EXPECT_EQ(3u, data->Size()); // the shared contents changed

    EXPECT_TRUE(file->Close());
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_FALSE(file->IsValid());
    char byte = 0;
    EXPECT_FALSE(file->Read(1, &byte, actual));
    EXPECT_EQ(0u, file->Size());
    MemoryFile::Destroy(file);
    EXPECT_EQ(1, data->GetRefCount());
    data->Release();

    // Without contents it makes its own.
    MemoryFile* own = MemoryFile::Create(nullptr, kFileReadWritePermission, kMemFile);
    ASSERT_TRUE(own->IsValid());
    EXPECT_TRUE(own->WriteAt(10, 2, "zz", actual));
    EXPECT_EQ(12u, own->Size());
    EXPECT_EQ(12u, own->Position());
    MemoryFile::Destroy(own);
}

TEST(MemoryFile, ModesGateReadingWritingAndCutting)
{
    struct Case
    {
        uint32_t mode;
        bool reads;
        bool writes;
    };
    const Case cases[] = {
        {kFileReadPermission, true, false},
        {kFileWritePermission, false, true},
        {kFileReadWritePermission, true, true},
        {kFileAppendPermission, false, true},
    };
    for (const Case& c : cases)
    {
        MultiBlocksMemoryFileData* data = MultiBlocksMemoryFileData::Create(kMemFile);
        data->Write(0, 4, "data");
        MemoryFile* file = MemoryFile::Create(data, c.mode, kMemFile);
        char buffer[4];
        uint64_t actual = 99;
        EXPECT_EQ(c.reads, file->ReadAt(0, 4, buffer, actual)) << "mode " << c.mode;
        EXPECT_EQ(c.reads ? 4u : 0u, actual) << "mode " << c.mode;
        EXPECT_EQ(c.writes, file->WriteAt(0, 1, "D", actual)) << "mode " << c.mode;
        EXPECT_EQ(c.writes, file->SetLength(2)) << "mode " << c.mode;
        EXPECT_EQ(c.writes ? 2u : 4u, data->Size()) << "mode " << c.mode;
        MemoryFile::Destroy(file);
        data->Release();
    }
}

TEST(MemoryFile, SeekCountsFromTheEndBackwardsAndNeverPassesTheSize)
{
    struct Case
    {
        uint64_t start;
        int64_t offset;
        uint32_t origin;
        bool ok;
        uint64_t position;
    };
    const Case cases[] = {
        {0, 10, kFileSeekEnd, true, 90},
        {0, 0, kFileSeekEnd, true, 100},
        {0, 100, kFileSeekEnd, true, 0},
        {0, 101, kFileSeekEnd, false, 0},   // before the start
        {30, -1, kFileSeekEnd, false, 30},  // past the end
        {20, 5, kFileSeekCurrent, true, 25},
        {20, -20, kFileSeekCurrent, true, 0},
        {20, -21, kFileSeekCurrent, false, 20},
        {20, 81, kFileSeekCurrent, false, 20},
        {20, 100, kFileSeekBegin, true, 100},
        {20, 101, kFileSeekBegin, false, 20},
        {20, 7, 9, true, 7}, // unknown origins count from the beginning
    };
    MultiBlocksMemoryFileData* data = MultiBlocksMemoryFileData::Create(kMemFile);
    data->SetSize(100);
    for (const Case& c : cases)
    {
        MemoryFile file(data, kFileReadPermission, kMemFile);
        ASSERT_TRUE(file.Seek(static_cast<int64_t>(c.start), kFileSeekBegin));
        EXPECT_EQ(c.ok, file.Seek(c.offset, c.origin)) << c.start << " " << c.offset << " " << c.origin;
        EXPECT_EQ(c.position, file.Position()) << c.start << " " << c.offset << " " << c.origin;
    }
    data->Release();
}

TEST(MemoryFile, ReadsAndWritesMoveThePosition)
{
    MemoryFile file(nullptr, kFileReadWritePermission, kMemFile);
    uint64_t actual = 0;
    EXPECT_TRUE(file.Write(6, "abcdef", actual));
    EXPECT_EQ(6u, file.Position());
    ASSERT_TRUE(file.Seek(2, kFileSeekBegin));
    char buffer[8] = {};
    EXPECT_TRUE(file.Read(8, buffer, actual));
    EXPECT_EQ(4u, actual);
    EXPECT_STREQ("cdef", buffer);
    EXPECT_EQ(6u, file.Position());
    EXPECT_TRUE(file.Read(8, buffer, actual)); // at the end: nothing, but no failure
    EXPECT_EQ(0u, actual);
    EXPECT_TRUE(file.ReadAt(1, 2, buffer, actual));
    EXPECT_EQ(3u, file.Position());
}
} // namespace memory_file_data_tests
