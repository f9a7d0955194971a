// Web streams fed whole containers from the test's thread while their
// decompression thread writes the files: chunking, levels, readiness,
// progress, errors, the disk-cache seam, the stream list and shutdown.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include "Runtime/Containers/UncompressedFileStream.h"
#include "Runtime/Containers/WebStream.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/HangGuard.h"
#include "Tests/Containers/Streams/StreamTestSupport.h"

namespace web_stream_tests
{
namespace
{
// Matches the amount the decompression thread takes at a time: 131072 bytes. One byte less leaves
// the thread idle until more arrives or the download completes, so the byte counts expected below
// are built from multiples of this value.
const size_t kChunk = 0x20000;
// As a piece size this gives a single Feed call: the loop's first step moves the position from 0
// to SIZE_MAX, past the end of any data, and std::min cuts the length down to what there is.
const size_t kWhole = SIZE_MAX;
const uint32_t kNoVersion[4] = {0, 0, 0, 0};

// Holds the creator's reference.
struct StreamRef
{
    // Takes the one counted reference that the destructor or Reset gives back. The count is 1
    // afterwards, which is why a further Retain in the list test brings it to 2.
    explicit StreamRef(uint32_t crc = 0, const char* cacheURL = nullptr, const uint32_t* version = kNoVersion)
        : stream(new WebStream(cacheURL, version, crc))
    {
        stream->Retain();
    }
    ~StreamRef()
    {
        if (stream != nullptr)
            stream->Release();
    }
    // Gives up the reference early, so that a test can look at what the release did. The pointer
    // is cleared to keep the destructor from releasing a second time. The reference must still be
    // held when this is called.
    void Reset()
    {
        stream->Release();
        stream = nullptr;
    }
    WebStream* operator->() const { return stream; }
    WebStream* stream;
};

// Sends `data` in pieces of at most `piece` bytes, then reports the end in a call of its own with
// no bytes. Empty data skips the loop, so the stream gets nothing but the completion. With
// `complete` false the download stays open, and a partly filled last chunk stays unprocessed.
void Feed(WebStream& stream, const std::string& data, size_t piece, bool complete = true)
{
    for (size_t at = 0; at < data.size(); at += piece)
        stream.Feed(data.data() + at, std::min(piece, data.size() - at), kWebStreamMoreData);
    if (complete)
        stream.Feed(nullptr, 0, kWebStreamDownloadComplete);
}

// Compares the stream's directory with `files` by position, so both must be in the same order. It
// reads the contents through the memory file system and must run before the stream is released,
// because the release deletes the files. A failed ASSERT leaves this helper but not the calling
// test.
void ExpectFiles(const WebStream& stream, const NamedFiles& files)
{
    std::vector<StreamFileEntry> directory;
    ASSERT_TRUE(stream.GetDirectory(directory));
    ASSERT_EQ(files.size(), directory.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].first);
        ASSERT_FALSE(directory[i].path.empty());
        EXPECT_TRUE(ReadMemoryFile(directory[i].path.c_str()) == files[i].second);
    }
}

// Raw container with three levels ending after files 0, 1 and 2.
StreamedContainer ThreeLevelRawContainer(uint32_t levelsBeforeStreaming)
{
    StreamedContainer container =
        MakeRawContainer({{"level0", Pattern(1000, 1)}, {"level1", Pattern(300000, 2)}, {"level2", Pattern(200000, 3)}});
    // The single default level is replaced by one level per file. Both numbers of a level are the
    // end of its file's data, equal here because a raw container stores its data uncompressed.
    container.form.levels.clear();
    for (const TestDirectoryEntry& entry : container.form.directory)
        container.form.levels.push_back({entry.offset + entry.size, entry.offset + entry.size});
    container.form.levelsBeforeStreaming = levelsBeforeStreaming;
    // The levels are part of the header, so changing how many there are changes the header's
    // length and with it the complete size.
    container.UpdateCompleteSize();
    return container;
}

// A raw container whose whole size is exactly `total` bytes.
StreamedContainer RawContainerOfSize(size_t total)
{
    // Measures the overhead with an empty pad file, then fills the rest with the pad. If the
    // overhead were 100 bytes, a total of 262144 would need a pad of 262044. The total must not be
    // below the overhead, or the unsigned subtraction wraps. The final check confirms that the
    // overhead did not change with the pad's length.
    StreamedContainer container = MakeRawContainer({{"a", "x"}, {"pad", ""}});
    const size_t fixed = container.Build().size();
    container = MakeRawContainer({{"a", "x"}, {"pad", Pattern(total - fixed, 8)}});
    EXPECT_EQ(total, container.Build().size());
    return container;
}

// A disk-cache stand-in: memory storage, but the kind (and so the level
// publishing) of a disk-cache stream; or one whose storage cannot be prepared.
class TestDiskCacheStream : public UncompressedFileStream
{
public:
    // Both are static because the stream under test creates the object through the factory, which
    // leaves the test no instance to configure or ask. TearDown puts them back for the next test.
    static bool failStorage;
    static int made;
    int GetKind() const override { return kFileStreamUncompressedDiskCache; }

protected:
    bool CreateStorage() override
    {
        // Reports the failure before any memory storage exists, so nothing is written through this
        // object and the web stream has to find another place for the first chunk.
        if (failStorage)
        {
            SetError("Not enough space in cache to write file.");
            return false;
        }
        return CreateMemoryStorage();
    }
};
bool TestDiskCacheStream::failStorage = false;
int TestDiskCacheStream::made = 0;

// The factory installed for the cache tests. It also checks what the web stream passes on, so a
// test that uses it must give this URL and a version whose last number is 7; the other three
// numbers are not looked at.
FileStream* MakeTestDiskCacheStream(bool compressed, const char* url, const uint32_t version[4])
{
    EXPECT_FALSE(compressed);
    EXPECT_STREQ("https://host/bundle", url);
    EXPECT_EQ(7u, version[3]);
    ++TestDiskCacheStream::made;
    return new TestDiskCacheStream();
}

// Stops the decompression thread inside the file stream's Feed until the
// test opens it, so that the test controls when chunks come back.
struct FeedGate
{
    // Guards the three values below. The decompression thread counts and waits under it while the
    // test's thread opens the gate and reads the count.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int feeds = 0;       // Feed calls that reached the gate
    int failAtFeed = 0;  // this Feed call (1 = first) sets an error after the gate; 0 = none

    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
        feeds = 0;
        failAtFeed = 0;
    }
    // The flag changes under the mutex, so a thread that has just found the gate closed cannot
    // miss the notification. Once open, the gate lets later Feed calls straight through until
    // Reset closes it.
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    // Returns once `count` Feed calls have arrived, at once if they already have. It has no time
    // limit of its own, so tests that use it also hold a HangGuard.
    void WaitForFeeds(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return feeds >= count; });
    }
};
// One gate for the whole file, because the factory function has no parameter through which a test
// could hand its own gate to the stream.
FeedGate s_Gate;

class GatedStream : public UncompressedFileStream
{
public:
    // Counts the call, wakes WaitForFeeds, then holds the decompression thread until the gate
    // opens. The lock is dropped before the real Feed, so the test can use the gate while data is
    // written.
    void Feed(const uint8_t* bytes, size_t length) override
    {
        bool fail = false;
        {
            std::unique_lock<std::mutex> lock(s_Gate.mutex);
            ++s_Gate.feeds;
            // Decided from this call's own number, before the wait. The count is at least 1 here,
            // so the default failAtFeed of 0 matches no call.
            fail = s_Gate.feeds == s_Gate.failAtFeed;
            s_Gate.changed.notify_all();
            s_Gate.changed.wait(lock, [] { return s_Gate.open; });
        }
        // A failing call sets the error instead of writing, so its bytes do not reach the storage.
        if (fail)
            SetError("Couldn't write to the cache file!");
        else
            UncompressedFileStream::Feed(bytes, length);
    }
};

// Installed through the disk-cache factory, the one place where a test can supply its own file
// stream. The tests that use it therefore pass a cache URL.
FileStream* MakeGatedStream(bool, const char*, const uint32_t*)
{
    return new GatedStream();
}

// Feeds `bytes` one chunk per call on a thread of its own, then completes.
struct ChunkFeeder
{
    // The thread starts inside the initializer list and uses `fed` at once, which works because
    // `fed` is declared before `thread` and so is initialised first. `bytes` and the stream are
    // captured by reference and must outlive the feeder.
    ChunkFeeder(WebStream& stream, const std::string& bytes)
        : thread([this, &stream, &bytes] {
              for (size_t at = 0; at < bytes.size(); at += kChunk)
              {
                  stream.Feed(bytes.data() + at, std::min(kChunk, bytes.size() - at), kWebStreamMoreData);
                  // Counted after Feed returns, so a call that is blocked on the chunk limit does
                  // not show up. The completion call below is not counted either: 14 chunks give
                  // 14.
                  ++fed;
              }
              stream.Feed(nullptr, 0, kWebStreamDownloadComplete);
          })
    {
    }
    // Destroying a std::thread that is still joinable ends the program, so an early return from a
    // test has to be handled here. The feeder is declared after its stream, so this runs before
    // the stream is released.
    ~ChunkFeeder()
    {
        if (!thread.joinable())
            return;
        s_Gate.Open(); // after a failed assertion: let the stream drain
        thread.join();
    }
    std::atomic<int> fed{0}; // Feed calls that returned
    std::thread thread;
};

class WebStreamTest : public StreamTest
{
protected:
    // Undoes the global state these tests share: the gate, the factory and the two static members.
    // The test's local streams and feeders are already destroyed when this runs.
    void TearDown() override
    {
        s_Gate.Open(); // a failed assertion must not leave a thread at the gate
        s_Gate.Reset();
        SetDiskCacheFileStreamFactory(nullptr);
        TestDiskCacheStream::failStorage = false;
        TestDiskCacheStream::made = 0;
        StreamTest::TearDown();
    }
};
} // namespace

TEST_F(WebStreamTest, WholeAndPiecewiseFeedsGiveTheSameFiles)
{
    const NamedFiles files = SampleFiles();
    for (const StreamedContainer& container : {MakeRawContainer(files), MakeWebContainer(files)})
    {
        const std::string bytes = container.Build();
        // The sizes cover one call for everything, pieces that split the header fields, 65521,
        // which does not divide a chunk evenly (two pieces end 30 bytes short of it), exactly one
        // chunk, and one byte more, which spills into the next chunk.
        for (size_t piece : {kWhole, size_t(1), size_t(3), size_t(65521), kChunk, kChunk + 1})
        {
            SCOPED_TRACE(container.form.signature + " in pieces of " + std::to_string(piece));
            StreamRef stream(container.FilesCRC());
            Feed(*stream.stream, bytes, piece);
            // Waits for the thread to finish and then does the update on this thread, which
            // publishes the level and takes the stream off the list.
            stream->WaitAndUpdateStream();
            ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
            EXPECT_TRUE(stream->IsFinished());
            EXPECT_TRUE(stream->IsReady());
            EXPECT_EQ(1, stream->GetPublishedLevels());
            EXPECT_FALSE(stream->IsListed());
            // The count covers the data section; the header's bytes are not part of it.
            EXPECT_EQ(container.dataSection.size(), stream->GetBytesConsumed());
            EXPECT_EQ(container.form.signature == "OrvixWeb" ? kFileStreamCompressedMemory
                                                             : kFileStreamUncompressedMemory,
                      stream->GetFileStreamKind());
            ExpectFiles(*stream.stream, files);
            stream.Reset();
            EXPECT_FALSE(DirectoryExists("mem:/CAB-sample"));
        }
    }
}

TEST_F(WebStreamTest, ASmallContainerIsProcessedAsOneChunk)
{
    const StreamedContainer container = MakeRawContainer({{"f", "tiny"}});
    const std::string bytes = container.Build();
    ASSERT_LT(bytes.size(), 100u);
    StreamRef stream;
    // Data and completion arrive in the same call. The container is far smaller than a chunk, so
    // the completion is what makes the thread take it.
    stream->Feed(bytes.data(), bytes.size(), kWebStreamDownloadComplete);
    stream->WaitAndUpdateStream();
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ("tiny", ReadMemoryFile("mem:/OrvixWebStream-1/f"));
    EXPECT_EQ(container.form.version, stream->GetHeader().formatVersion);
    EXPECT_EQ(container.form.engineVersion, stream->GetHeader().engineVersion.c_str());
}

TEST_F(WebStreamTest, TheThreadTakesOnlyFullChunksUntilTheDownloadIsComplete)
{
    const StreamedContainer container = ThreeLevelRawContainer(1);
    const std::string bytes = container.Build();
    StreamRef stream;
    // Sent byte by byte up to one byte short of a chunk, so a thread that acted on a partial chunk
    // would show it here.
    Feed(*stream.stream, bytes.substr(0, kChunk - 1), 1, false);
    // There is no event to wait for when nothing should happen, so the thread gets some time to do
    // the wrong thing. A slow machine can hide an error here but cannot cause a false failure.
    Thread::Sleep(0.2);
    EXPECT_FALSE(stream->IsHeaderParsed());
    EXPECT_EQ(0u, stream->GetBytesConsumed());

    Feed(*stream.stream, bytes.substr(kChunk - 1, 1), 1, false);
    ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() != 0; }));
    // The header comes out of the first chunk, so the data consumed is 131072 minus the header's
    // size.
    EXPECT_EQ(kChunk - container.Header().size(), stream->GetBytesConsumed());

    Feed(*stream.stream, bytes.substr(kChunk), 4099);
    stream->WaitAndUpdateStream();
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(3, stream->GetPublishedLevels());
}

TEST_F(WebStreamTest, LevelsArePublishedAsTheirDataIsWritten)
{
    const StreamedContainer container = ThreeLevelRawContainer(2);
    const std::string bytes = container.Build();
    StreamRef stream;
    EXPECT_EQ(0.0f, stream->GetStreamingProgress());
    EXPECT_FALSE(stream->IsReady());

    // Two full chunks: past level 0's end, not yet at level 1's.
    const uint32_t level1End = container.form.levels[1].second;
    ASSERT_LT(2 * kChunk - container.Header().size(), level1End);
    // The 10 extra bytes stay in a partial third chunk and must not count as consumed, which the
    // next line checks with an exact number.
    Feed(*stream.stream, bytes.substr(0, 2 * kChunk + 10), 5000, false);
    ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() == 2 * kChunk - container.Header().size(); }));
    // The thread writes the data, but levels are published by an update call, so the published
    // count is read after one.
    WebStream::UpdateAllStreams();
    EXPECT_EQ(1, stream->GetPublishedLevels());
    // Two levels are required before the start and one is published.
    EXPECT_FALSE(stream->CanStart());
    EXPECT_FALSE(stream->IsReady());
    EXPECT_EQ(1.0f, stream->GetProgressForLevel(0));
    // Progress towards a level is the bytes consumed divided by the level's end, here roughly
    // 262000 / 301000, or 0.87. The overall streaming progress has the same value because level 1
    // is the last one required before the start.
    const float expected = float(stream->GetBytesConsumed()) / float(container.form.levels[1].first);
    EXPECT_FLOAT_EQ(expected, stream->GetProgressForLevel(1));
    EXPECT_FLOAT_EQ(expected, stream->GetStreamingProgress());
    EXPECT_TRUE(stream->IsListed());

    Feed(*stream.stream, bytes.substr(2 * kChunk + 10), 5000);
    stream->WaitAndUpdateStream();
    EXPECT_EQ(3, stream->GetPublishedLevels());
    EXPECT_TRUE(stream->CanStart());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(1.0f, stream->GetProgressForLevel(2));
    EXPECT_FALSE(stream->IsListed());
}

TEST_F(WebStreamTest, ProgressOfALevelOutOfRangeIsReportedAndZero)
{
    const StreamedContainer container = ThreeLevelRawContainer(0);
    StreamRef stream;
    Feed(*stream.stream, container.Build(), kWhole);
    stream->WaitAndUpdateStream();
    // The nearest invalid index on each side: the container has levels 0 to 2.
    for (int level : {-1, 3})
    {
        // A new capture in each round restarts the count, so one message is expected for each
        // index.
        CapturedConsole console;
        EXPECT_EQ(0.0f, stream->GetProgressForLevel(level));
        EXPECT_EQ(1, console.Count("GetProgressForLevel level index is out of range"));
    }
    // No level must be waited for: the level before the first is out of range too.
    CapturedConsole console;
    EXPECT_EQ(0.0f, stream->GetStreamingProgress());
    EXPECT_EQ(1, console.Count("GetProgressForLevel level index is out of range"));
}

TEST_F(WebStreamTest, AContainerWithoutLevelsIsReadyOnceComplete)
{
    StreamedContainer container = MakeRawContainer({{"a", Pattern(300000, 4)}});
    container.form.levels.clear();
    container.form.levelsBeforeStreaming = 0;
    container.UpdateCompleteSize();
    StreamRef stream;
    Feed(*stream.stream, container.Build(), 50000, false);
    // Reaching a full chunk's worth of data takes two chunks, because the header uses up part of
    // the first. The rest of the 300000 bytes waits in a partial chunk for the completion.
    ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() >= kChunk; }));
    WebStream::UpdateAllStreams();
    // With no levels to publish, data that has already arrived does not make the stream ready; the
    // end of the download does.
    EXPECT_FALSE(stream->IsReady());
    EXPECT_TRUE(stream->IsListed());

    stream->Feed(nullptr, 0, kWebStreamDownloadComplete);
    stream->WaitAndUpdateStream();
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_TRUE(stream->IsReady());
    EXPECT_FALSE(stream->IsListed());
}

TEST_F(WebStreamTest, WithACRCTheStreamIsReadyOnlyOnceFinished)
{
    // Exactly two chunks: all data processed before the download is complete.
    const StreamedContainer container = RawContainerOfSize(2 * kChunk);
    // A checksum of 0 means that none is checked, so the two rounds differ in that alone.
    for (uint32_t crc : {0u, container.FilesCRC()})
    {
        SCOPED_TRACE(crc);
        StreamRef stream(crc);
        Feed(*stream.stream, container.Build(), 10000, false);
        ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() == container.dataSection.size(); }));
        // Both rounds publish the level here, because all its data is written. The checksum holds
        // back IsReady, not the publishing: it can be compared only once the download is known to
        // be complete.
        stream->UpdateStream();
        EXPECT_EQ(1, stream->GetPublishedLevels());
        EXPECT_FALSE(stream->IsFinished());
        EXPECT_EQ(crc == 0, stream->IsReady());

        stream->Feed(nullptr, 0, kWebStreamDownloadComplete);
        stream->WaitAndUpdateStream();
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    }
}

TEST_F(WebStreamTest, FailuresEndTheStreamWithTheirMessage)
{
    const NamedFiles files = SampleFiles();
    const StreamedContainer web = MakeWebContainer(files);
    const StreamedContainer raw = MakeRawContainer(files);
    std::string corruptLzma = web.Build();
    // Changes a byte behind the header, so the header still parses and the failure comes from the
    // decompressor.
    corruptLzma[web.Header().size() + 13] = '\x01';
    std::string notAContainer = raw.Build();
    // The replacement is as long as the signature it overwrites, so the remaining fields keep
    // their positions.
    notAContainer.replace(0, 8, "OrvixZip");
    StreamedContainer badDirectory = MakeRawContainer(files);
    badDirectory.form.directory[1].offset = 5; // before the first file's end
    // The directory is stored inside the data, so the change has to be carried through in this
    // order: the plain data is built from the form, then the data section from the plain data. A
    // raw container stores the two alike.
    badDirectory.plain = badDirectory.form.PlainData();
    badDirectory.dataSection = badDirectory.plain;
    // A header that does not fit in the first chunk.
    StreamedContainer hugeHeader = MakeRawContainer(files);
    // Enough levels to push the header past one chunk; the assertion before the loop confirms it,
    // since the case would otherwise test nothing.
    hugeHeader.form.levels.assign(20000, {hugeHeader.form.levels[0]});
    hugeHeader.form.levelsBeforeStreaming = 1;
    hugeHeader.UpdateCompleteSize();

    struct Case
    {
        const char* what;
        std::string bytes;
        uint32_t crc;
        std::string error;
    };
    const Case cases[] = {
        {"not a container", notAContainer, 0, "Invalid Orvix Web File (Can't parse header)."},
        {"header beyond the first chunk", hugeHeader.Build(), 0, "Invalid Orvix Web File (Can't parse header)."},
        {"nothing at all", "", 0, "Invalid Orvix Web File (Can't parse header)."},
        {"corrupt LZMA data", corruptLzma, 0, "Invalid Orvix Web File (Decompression Failure)."},
        {"truncated raw", raw.Build().substr(0, raw.Build().size() - 1000), 0, "Bad file length."},
        {"truncated LZMA", web.Build().substr(0, web.Build().size() - 1000), 0, "Bad file length."},
        {"bad directory", badDirectory.Build(), 0, "Invalid Orvix Web File (Can't read Directory)."},
        {"wrong CRC", raw.Build(), 0xabcdef,
         "CRC Mismatch. Provided abcdef, calculated " + [&] {
             char hex[16];
             snprintf(hex, sizeof(hex), "%x", raw.FilesCRC());
             return std::string(hex);
         }() + " from downloaded data. Will not load AssetBundle"},
    };
    ASSERT_GT(hugeHeader.Header().size(), kChunk);
    for (const Case& c : cases)
    {
        for (size_t piece : {kWhole, size_t(4096)})
        {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            StreamRef stream(c.crc);
            Feed(*stream.stream, c.bytes, piece);
            stream->WaitAndUpdateStream();
            EXPECT_TRUE(stream->HasError());
            EXPECT_EQ(c.error, stream->GetError().c_str());
            // A failed stream counts as ready, so that code polling for readiness stops waiting.
            // Ready therefore does not mean usable: callers have to look at HasError as well.
            EXPECT_TRUE(stream->IsReady());
            // No level is published even in the cases where valid data came before the failure,
            // such as the truncated containers.
            EXPECT_EQ(0, stream->GetPublishedLevels());
            EXPECT_FALSE(stream->IsThreadRunning());
        }
    }
}

// Once the stream has failed, a feeder blocked on the chunk limit gives up
// and the rest of its bytes are dropped.
TEST_F(WebStreamTest, AFeederStopsCopyingAfterAnError)
{
    std::string bytes = MakeRawContainer({{"a", "b"}}).Build();
    bytes.replace(0, 8, "Whatever");
    // Forty chunks go far past the limit on chunks in flight, so this single Feed call could not
    // return if the failed thread left it waiting.
    bytes += Pattern(40 * kChunk, 3);
    StreamRef stream;
    // Feed returns the state it was given even though most of the bytes were dropped; the failure
    // shows in the stream's error.
    EXPECT_EQ(kWebStreamDownloadComplete, stream->Feed(bytes.data(), bytes.size(), kWebStreamDownloadComplete));
    stream->WaitAndUpdateStream();
    EXPECT_EQ("Invalid Orvix Web File (Can't parse header).", std::string(stream->GetError().c_str()));
    // Chunks that come back are kept for reuse, but at most four of them, however many were in
    // flight.
    EXPECT_LE(WebStream::GetSpareChunkCount(), 4);
}

TEST_F(WebStreamTest, OldRawContainersWithoutASizeStillComplete)
{
    const NamedFiles files = {{"a", Pattern(5000, 1)}, {"b", Pattern(7, 2)}};
    for (uint32_t version : {0u, 1u})
    {
        SCOPED_TRACE(version);
        const StreamedContainer container = MakeRawContainer(files, version);
        StreamRef stream;
        // The container is smaller than one chunk, so it is processed as a whole when the
        // completion arrives.
        Feed(*stream.stream, container.Build(), 1000);
        stream->WaitAndUpdateStream();
        EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
        ExpectFiles(*stream.stream, files);
    }
}

TEST_F(WebStreamTest, ACacheURLWithoutADiskCacheFailsClearly)
{
    const StreamedContainer container = MakeRawContainer({{"a", "b"}});
    const uint32_t version[4] = {1, 2, 3, 7};
    // The URL asks for a disk-cache stream while no factory is installed. The stream fails instead
    // of quietly using memory, and the kind of -1 below shows that no file stream exists.
    StreamRef stream(0, "https://host/bundle", version);
    Feed(*stream.stream, container.Build(), kWhole);
    stream->WaitAndUpdateStream();
    EXPECT_EQ("Couldn't store the download in the cache: no disk-cache file stream is available.",
              std::string(stream->GetError().c_str()));
    EXPECT_EQ(-1, stream->GetFileStreamKind());
}

TEST_F(WebStreamTest, ADiskCacheStreamPublishesOnlyOnceFinished)
{
    SetDiskCacheFileStreamFactory(MakeTestDiskCacheStream);
    const StreamedContainer container = RawContainerOfSize(2 * kChunk);
    const uint32_t version[4] = {1, 2, 3, 7};
    StreamRef stream(0, "https://host/bundle", version);
    Feed(*stream.stream, container.Build(), kChunk, false);
    ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() == container.dataSection.size(); }));
    // With all its data consumed, a memory stream would publish its level in this update, as the
    // checksum test shows. The disk-cache kind waits for the end of the download.
    WebStream::UpdateAllStreams();
    EXPECT_EQ(kFileStreamUncompressedDiskCache, stream->GetFileStreamKind());
    EXPECT_EQ(0, stream->GetPublishedLevels());
    EXPECT_FALSE(stream->IsReady());

    stream->Feed(nullptr, 0, kWebStreamDownloadComplete);
    stream->WaitAndUpdateStream();
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(1, stream->GetPublishedLevels());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ("https://host/bundle", std::string(stream->GetCacheURL().c_str()));
}

TEST_F(WebStreamTest, ACacheThatCannotTakeTheFirstChunkFallsBackToMemory)
{
    SetDiskCacheFileStreamFactory(MakeTestDiskCacheStream);
    TestDiskCacheStream::failStorage = true;
    const NamedFiles files = {{"a", Pattern(1000, 1)}};
    const StreamedContainer container = MakeRawContainer(files);
    const uint32_t version[4] = {1, 2, 3, 7};
    // The checksum, together with the file comparison at the end, shows that the first chunk was
    // written in full to the memory stream after the cache refused it.
    StreamRef stream(container.FilesCRC(), "https://host/bundle", version);
    Feed(*stream.stream, container.Build(), kWhole);
    stream->WaitAndUpdateStream();
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    // The factory is asked once; the replacement does not come from it.
    EXPECT_EQ(1, TestDiskCacheStream::made);
    EXPECT_EQ(kFileStreamUncompressedMemory, stream->GetFileStreamKind());
    // The URL is cleared with the fallback, so the stream no longer presents itself as cached.
    EXPECT_TRUE(stream->GetCacheURL().empty());
    EXPECT_EQ(1, stream->GetPublishedLevels());
    ExpectFiles(*stream.stream, files);
}

TEST_F(WebStreamTest, StreamsLeaveTheListWhenDoneOrReleased)
{
    // The list is shared by the whole process, so the test compares with the count at its start.
    const int before = WebStream::GetListedStreamCount();
    const StreamedContainer container = MakeRawContainer({{"a", "1"}});
    StreamRef done;
    StreamRef pending;
    StreamRef released;
    EXPECT_EQ(before + 3, WebStream::GetListedStreamCount());

    released->Retain();
    EXPECT_EQ(2, released->GetReferenceCount());
    released->Release();
    EXPECT_EQ(1, released->GetReferenceCount());
    // The last release takes a stream off the list even though it was never fed.
    released.Reset();
    EXPECT_EQ(before + 2, WebStream::GetListedStreamCount());

    Feed(*done.stream, container.Build(), kWhole);
    // It has all its bytes but no completion, so it is not finished and has to stay listed.
    Feed(*pending.stream, container.Build(), kWhole, false);
    // A stream leaves the list in an update that finds it finished, so the update has to come
    // after this wait.
    ASSERT_TRUE(WaitUntil([&] { return done->IsFinished(); }));
    WebStream::UpdateAllStreams(); // `done` unlists itself during the walk
    EXPECT_FALSE(done->IsListed());
    EXPECT_TRUE(pending->IsListed());
    EXPECT_EQ(before + 1, WebStream::GetListedStreamCount());
    EXPECT_EQ(1, done->GetPublishedLevels());
}

TEST_F(WebStreamTest, ReleasingAStreamWithPendingDataStopsItsThreadAndDeletesItsFiles)
{
    const StreamedContainer container = ThreeLevelRawContainer(1);
    const std::string bytes = container.Build();
    StreamRef stream;
    // Three full chunks are consumed and 77 bytes stay behind, so the release meets a thread that
    // is waiting and a chunk that is partly filled.
    Feed(*stream.stream, bytes.substr(0, 3 * kChunk + 77), 10000, false);
    ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() == 3 * kChunk - container.Header().size(); }));
    EXPECT_TRUE(stream->IsThreadRunning());
    EXPECT_TRUE(FileExists("mem:/OrvixWebStream-1/level0"));
    // The release stops and joins the thread before the files go; both must have happened when it
    // returns, as the directory is checked right after it.
    stream.Reset();
    EXPECT_FALSE(DirectoryExists("mem:/OrvixWebStream-1"));
    EXPECT_LE(WebStream::GetSpareChunkCount(), 4);
}

TEST_F(WebStreamTest, AbortingAllStreamsJoinsTheirThreadsWhileOwnersKeepThem)
{
    const StreamedContainer container = ThreeLevelRawContainer(1);
    const std::string bytes = container.Build();
    StreamRef first;
    StreamRef second;
    Feed(*first.stream, bytes.substr(0, kChunk + 5), 1000, false);
    // Ten bytes do not fill a chunk, so this thread is still waiting for its first one when the
    // abort comes.
    Feed(*second.stream, bytes.substr(0, 10), 1, false);
    ASSERT_TRUE(WaitUntil([&] { return first->GetBytesConsumed() != 0; }));

    WebStream::AbortAllStreams();
    EXPECT_FALSE(first->IsThreadRunning());
    EXPECT_FALSE(second->IsThreadRunning());
    // The abort ends the thread and drops the file stream with its files, but leaves the
    // references alone. The owner still has to release the stream.
    EXPECT_EQ(1, first->GetReferenceCount());
    EXPECT_EQ(-1, first->GetFileStreamKind());
    EXPECT_TRUE(ListMemoryFiles().empty());
    // Feeding an aborted stream returns at once.
    EXPECT_EQ(kWebStreamMoreData, first->Feed(bytes.data(), bytes.size(), kWebStreamMoreData));
    first->UpdateStream();
    // No update ran before the abort, so level 0 was written but not published, and an update
    // afterwards must not publish it.
    EXPECT_EQ(0, first->GetPublishedLevels());
}

// More than nine chunks in flight: the feeder waits until the thread gives
// one back, and is woken by it. While the thread is held, the feeder cannot
// get past the ninth chunk; once released, everything arrives. A lost
// wake-up leaves the feeder waiting for good (the guard ends the run).
TEST_F(WebStreamTest, AThrottledFeederIsWokenWhenTheThreadGivesAChunkBack)
{
    SetDiskCacheFileStreamFactory(MakeGatedStream);
    // Five chunks more than may be in flight, so the feeder has to be woken several times to
    // finish.
    const StreamedContainer container = RawContainerOfSize(14 * kChunk);
    const std::string bytes = container.Build();
    HangGuard guard("a throttled feeder");
    StreamRef stream(0, "https://host/gated", kNoVersion);
    ChunkFeeder feeder(*stream.stream, bytes);

    // The chunk held at the gate counts as in flight: with it and eight more waiting, the tenth
    // Feed call blocks.
    s_Gate.WaitForFeeds(1); // the thread holds the first chunk
    while (feeder.fed.load() < 9)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // lets the feeder reach its wait
    EXPECT_EQ(9, feeder.fed.load()) << "nine chunks in flight: the tenth waits";

    s_Gate.Open();
    // The feeder's thread also sends the completion, so it is joined before the test waits for the
    // stream to finish.
    feeder.thread.join();
    stream->WaitAndUpdateStream();
    EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(14, feeder.fed.load());
    EXPECT_EQ(container.dataSection.size(), stream->GetBytesConsumed());
    EXPECT_TRUE(stream->IsReady());
}

// A feeder waiting for room stops waiting when the thread fails: the rest of
// its bytes are dropped and Feed returns.
TEST_F(WebStreamTest, AThrottledFeederStopsWaitingWhenTheThreadFails)
{
    SetDiskCacheFileStreamFactory(MakeGatedStream);
    // Set before the stream exists and starts its thread, because this write does not take the
    // gate's mutex.
    s_Gate.failAtFeed = 2;
    const StreamedContainer container = RawContainerOfSize(14 * kChunk);
    const std::string bytes = container.Build();
    HangGuard guard("a feeder behind a failed stream");
    StreamRef stream(0, "https://host/gated", kNoVersion);
    ChunkFeeder feeder(*stream.stream, bytes);

    s_Gate.WaitForFeeds(1);
    while (feeder.fed.load() < 9)
        std::this_thread::yield();
    // The first chunk is written normally. The second sets the error, which must wake the feeder
    // although no further chunks are given back.
    s_Gate.Open(); // the second chunk fails
    feeder.thread.join();
    stream->WaitAndUpdateStream();
    EXPECT_EQ("Couldn't write to the cache file!", std::string(stream->GetError().c_str()));
    // A chunk whose write failed is not counted, so the result is one chunk less the header.
    EXPECT_EQ(kChunk - container.Header().size(), stream->GetBytesConsumed()) << "only the first chunk";
}

// The thread sleeps while no chunk is full and wakes for each change: a
// chunk filled by the last of many small pieces, the end of the download,
// and, on an idle stream, its release.
TEST_F(WebStreamTest, TheThreadWakesForAFullChunkTheEndAndARelease)
{
    // The files' data alone fills three chunks; header and directory push the container into a
    // fourth, partial one that goes out with the completion.
    const NamedFiles files = {{"a", Pattern(3 * kChunk, 1)}};
    const StreamedContainer container = MakeRawContainer(files);
    const std::string bytes = container.Build();
    HangGuard guard("a waiting decompression thread");
    {
        StreamRef stream;
        Feed(*stream.stream, bytes.substr(0, kChunk - 1), 4096, false);
        Feed(*stream.stream, bytes.substr(kChunk - 1, 1), 1, false); // fills the first chunk
        ASSERT_TRUE(WaitUntil([&] { return stream->GetBytesConsumed() != 0; }));
        Feed(*stream.stream, bytes.substr(kChunk), 5000, false);
        stream->Feed(nullptr, 0, kWebStreamDownloadComplete); // the partial last chunk goes with the end
        stream->WaitAndUpdateStream();
        EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
        ExpectFiles(*stream.stream, files);
    }
    {
        StreamRef idle;
        // Too little for the thread to take, so the release has to wake it from its wait;
        // otherwise the join would block until the guard ends the run.
        Feed(*idle.stream, bytes.substr(0, 100), 100, false);
        idle.Reset(); // joins a thread that waits for more
    }
}
} // namespace web_stream_tests
