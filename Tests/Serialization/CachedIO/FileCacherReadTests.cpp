/*
 * Checks how a file cacher turns block requests into asynchronous reads, and how it behaves when
 * the file is empty, missing or shorter than expected. The fixture provides a temporary folder and
 * a running read manager, which the cachers need for their whole lives. A recording subclass
 * exposes the requests on their way to that manager, so the tests can see read-ahead and reuse of
 * slots. Other tests drive the cacher through a BlockReader or read past the cache with
 * ReadUncached.
 */
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/Serialization/CachedIO/BlockReader.h"
#include "Runtime/Serialization/CachedIO/FileCacherRead.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace file_cacher_read_tests
{
// Records the requests the cacher hands to the read manager.
class RecordingFileCacher : public FileCacherRead
{
public:
    RecordingFileCacher(const char* path, uint32_t cacheSize) : FileCacherRead(path, cacheSize) {}
    struct Queued
    {
        uint64_t offset;
        uint32_t size;
    };
    std::vector<Queued> queued;

protected:
    // Offset and size are copied before forwarding, so the record does not depend on the request
    // object afterwards. A request made from the base constructor would not arrive here, since
    // virtual calls do not reach a derived class during construction.
    void QueueRequest(AsyncReadRequest& request) override
    {
        queued.push_back({request.offset, request.size});
        FileCacherRead::QueueRequest(request);
    }
};

class FileCacherTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The manager starts after the folder exists and stops before the folder goes, so no read
        // is running when the files are removed.
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        TempFolderTest::TearDown();
    }
    std::string MakeFile(const std::string& name, size_t size)
    {
        // Returns the written contents for comparison. The i / 256 term makes blocks differ: byte
        // 0 is 0, byte 256 is 1.
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 13 + i / 256);
        WriteFile(name, data);
        return data;
    }
};

TEST_F(FileCacherTest, BlockRequestsOfA300ByteFile)
{
    const std::string data = MakeFile("f300", 300);
    RecordingFileCacher cacher(P("f300").c_str(), 256);
    EXPECT_EQ(300u, cacher.GetFileLength());
    EXPECT_EQ(P("f300"), cacher.GetPathName());

    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // A single acquire queues two reads: the block asked for and the one after it, cut to the 300
    // - 256 = 44 bytes the file still has.
    ASSERT_TRUE(cacher.AcquireBlock(0, begin, end));
    // Block 0 into slot 1, then block 1 (44 bytes) ahead into slot 0.
    ASSERT_EQ(2u, cacher.queued.size());
    EXPECT_EQ(0u, cacher.queued[0].offset);
    EXPECT_EQ(256u, cacher.queued[0].size);
    EXPECT_EQ(256u, cacher.queued[1].offset);
    EXPECT_EQ(44u, cacher.queued[1].size);
    EXPECT_EQ(0, cacher.GetSlotBlock(1));
    EXPECT_EQ(1, cacher.GetSlotBlock(0));
    EXPECT_TRUE(cacher.IsSlotLocked(1));
    ASSERT_EQ(256, end - begin);
    EXPECT_EQ(0, memcmp(begin, data.data(), 256));
    cacher.ReleaseBlock(0);
    // Releasing unlocks the slot but does not drop its data; the slot may now be reused for
    // another block.
    EXPECT_FALSE(cacher.IsSlotLocked(1));

    // Block 1 was read ahead, so this call takes it from slot 0 without a new request.
    ASSERT_TRUE(cacher.AcquireBlock(1, begin, end));
    EXPECT_EQ(2u, cacher.queued.size()); // block 2 would start past the end
    ASSERT_EQ(44, end - begin);
    EXPECT_EQ(0, memcmp(begin, data.data() + 256, 44));
    EXPECT_TRUE(cacher.IsSlotLocked(0));
    cacher.ReleaseBlock(1);

    // The same block again: served from its slot.
    ASSERT_TRUE(cacher.AcquireBlock(1, begin, end));
    cacher.ReleaseBlock(1);
    ASSERT_TRUE(cacher.AcquireBlock(1, begin, end));
    cacher.ReleaseBlock(1);
    EXPECT_EQ(2u, cacher.queued.size());

    // Past the end: no request, no bytes.
    ASSERT_TRUE(cacher.AcquireBlock(5, begin, end));
    EXPECT_EQ(begin, end);
    cacher.ReleaseBlock(5);
    EXPECT_EQ(2u, cacher.queued.size());
}

TEST_F(FileCacherTest, AnEmptyFileIssuesNoRequest)
{
    WriteFile("empty", "");
    RecordingFileCacher cacher(P("empty").c_str(), 256);
    EXPECT_EQ(0u, cacher.GetFileLength());
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // With a length of 0 even block 0 lies past the end, so the result is success with an empty
    // range.
    EXPECT_TRUE(cacher.AcquireBlock(0, begin, end));
    EXPECT_EQ(begin, end);
    cacher.ReleaseBlock(0);
    EXPECT_TRUE(cacher.queued.empty());

    // A missing file looks just like an empty one here: length 0 and a successful acquire. A
    // caller that must know the difference has to check for the file itself.
    RecordingFileCacher missing(P("missing").c_str(), 256);
    EXPECT_EQ(0u, missing.GetFileLength());
    EXPECT_TRUE(missing.AcquireBlock(0, begin, end));
    EXPECT_EQ(begin, end);
    EXPECT_TRUE(missing.queued.empty());
}

TEST_F(FileCacherTest, SequentialReadingThroughABlockReader)
{
    const std::string data = MakeFile("big", 5000);
    FileCacherRead cacher(P("big").c_str(), 512);
    BlockReader reader;
    reader.BeginReading(cacher, 0, 5000);
    std::string out(5000, '\0');
    for (size_t i = 0; i < 1000; ++i)
        reader.Read(reinterpret_cast<uint8_t&>(out[i]));
    // From 1000, 24 bytes finish block 1, five whole blocks cover 1024 to 3584, and the last 416
    // bytes come from block 7. The reads after it continue in that block at 4000.
    reader.ReadDirect(&out[1000], 3000); // whole blocks past the cache
    for (size_t i = 4000; i < 5000; i += 4)
        reader.Read(reinterpret_cast<uint32_t&>(*reinterpret_cast<uint32_t*>(&out[i])));
    EXPECT_EQ(5000u, reader.End());
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(data, out);
}

TEST_F(FileCacherTest, AFailedBlockReadIsReportedNotHandedOut)
{
    MakeFile("shrinks", 600);
    LogRecorder log;
    {
        FileCacherRead cacher(P("shrinks").c_str(), 256);
        // The cacher keeps the length of 600 it took when opened, so it asks for a full block that
        // is no longer there.
        ASSERT_EQ(0, truncate(P("shrinks").c_str(), 100)); // after the length was taken

        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        EXPECT_FALSE(cacher.AcquireBlock(0, begin, end)); // 256 asked, 100 there
        EXPECT_EQ(begin, end);
        // A failed acquire is paired with a release as well.
        cacher.ReleaseBlock(0);
        std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("Could not read 256 bytes at position 0 of the file '" + P("shrinks") + "'", errors[0]);

        // Through a reader: zeros, and the position stops short.
        BlockReader reader;
        reader.BeginReading(cacher, 0, 600);
        uint32_t value = 7;
        reader.Read(value);
        EXPECT_EQ(0u, value);
        EXPECT_TRUE(reader.IsOutOfBounds());
        // The stopped position is how a caller notices the failure, as the value itself is just
        // zero.
        EXPECT_NE(600u, reader.End());
    }
}

TEST_F(FileCacherTest, UncachedReadPastTheEndIsReported)
{
    MakeFile("small", 300);
    FileCacherRead cacher(P("small").c_str(), 256);
    LogRecorder log;
    std::vector<uint8_t> out(512);
    // 300 - 0 is less than 512, so the range check logs first, and the failed read then logs with
    // position and path.
    EXPECT_FALSE(cacher.ReadUncached(out.data(), 0, 512));
    std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("m_FileSize - position < size", errors[0]);
    EXPECT_EQ("Could not read 512 bytes at position 0 of the file '" + P("small") + "'", errors[1]);

    // 44 + 256 = 300 ends exactly at the file end and is accepted without a report.
    EXPECT_TRUE(cacher.ReadUncached(out.data(), 44, 256));
    EXPECT_EQ(2u, log.Errors().size());

    EXPECT_EQ(nullptr, cacher.GetAddressOfMemory());
    ASSERT_EQ(3u, log.Errors().size());
    EXPECT_EQ("GetAddressOfMemory called on CacheReaderBase which does not support it", log.Errors()[2]);
}

TEST_F(FileCacherTest, DestructionClosesTheFileInTheReadManager)
{
    TestMemoryHandler handler("tc:", "Cacher");
    GetFileSystem().Mount(&handler);
    handler.PutFile("file", std::string(1000, 'x'));
    {
        FileCacherRead cacher("tc:/file", 256);
        EXPECT_STREQ("tc:/file", cacher.GetPathName());
        EXPECT_EQ(1000u, cacher.GetFileLength());
        uint8_t* begin;
        uint8_t* end;
        // Block 2 covers 512 to 768, well inside the 1000 bytes, so it is full.
        ASSERT_TRUE(cacher.AcquireBlock(2, begin, end));
        EXPECT_EQ(256, end - begin);
        cacher.ReleaseBlock(2);
        // Releasing the block does not close the file: the handle stays open as long as the cacher
        // lives.
        EXPECT_EQ(1, handler.OpenNow("file"));
    }
    EXPECT_EQ(0, handler.OpenNow("file"));
    GetFileSystem().Unmount(&handler);
}
} // namespace file_cacher_read_tests
