#include <gtest/gtest.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Containers/ArchiveReadFile.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Tests/Common/HangGuard.h"
#include "Tests/Containers/ContainerTestSupport.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace archive_reader_tests
{
// Reading the bytes of archive nodes: block boundaries, nodes that span
// blocks, stored and compressed blocks through the decoded-block cache, and
// the file object that serves one node.

class ArchiveReadTest : public ContainerFileTest
{
protected:
    ArchiveReader& OpenArchive(const std::string& bytes)
    {
        m_Reader.reset(new ArchiveReader());
        EXPECT_TRUE(m_Reader->Open(Write("archive", bytes).c_str())) << m_Reader->GetOpenError();
        return *m_Reader;
    }
    // Reads [offset, offset + count); "<failed>" when the reader says so.
    std::string ReadRange(uint64_t offset, uint64_t count)
    {
        std::string out(static_cast<size_t>(count), '\0');
        uint64_t read = 0;
        if (!m_Reader->Read(offset, count, count > 0 ? &out[0] : nullptr, read))
            return "<failed>";
        out.resize(static_cast<size_t>(read));
        return out;
    }

    std::unique_ptr<ArchiveReader> m_Reader;
};

// Three files over stored blocks of 64 bytes: the middle file spans three blocks.
class StoredArchiveTest : public ArchiveReadTest
{
protected:
    void SetUp() override
    {
        ArchiveReadTest::SetUp();
        m_Data = Pattern(300, 7);
        Archive5 archive;
        archive.nodes = {{"CAB-s/head", 0, 50, 0}, {"CAB-s/middle", 50, 150, 0}, {"CAB-s/tail", 200, 100, 0}};
        archive.SetStoredData(m_Data, 64);
        OpenArchive(archive.Build());
    }
    std::string m_Data;
};

TEST_F(StoredArchiveTest, ReadsAcrossBlockBoundariesInOrder)
{
    struct Range
    {
        uint64_t offset;
        uint64_t count;
    };
    // Inside one block, exactly one block, ending and starting on a boundary,
    // spanning two and three blocks, the whole data, the last byte.
    const Range ranges[] = {{3, 10}, {64, 64}, {60, 4}, {128, 1}, {60, 10}, {50, 150}, {0, 300}, {299, 1}};
    for (const Range& r : ranges)
    {
        SCOPED_TRACE(testing::Message() << r.offset << "+" << r.count);
        EXPECT_EQ(m_Data.substr(r.offset, r.count), ReadRange(r.offset, r.count));
    }
    EXPECT_EQ(0u, m_Reader->GetBlockCacheEntryCount()) << "stored blocks bypass the cache";
}

TEST_F(StoredArchiveTest, ReadsStopAtTheEndOfTheData)
{
    EXPECT_EQ(m_Data.substr(290), ReadRange(290, 50)); // short only at the end
    EXPECT_EQ("<failed>", ReadRange(300, 0));          // at the total size, even for 0 bytes
    EXPECT_EQ("<failed>", ReadRange(301, 1));
    EXPECT_EQ("", ReadRange(50, 0));                   // the end of a node inside the data
}

TEST_F(StoredArchiveTest, FileServesOneNode)
{
    ArchiveReadFile file(*m_Reader, m_Reader->GetNodes()[1]);
    EXPECT_EQ(150u, file.Size());
    char buffer[200];
    uint64_t actual = 0;
    ASSERT_TRUE(file.ReadAt(140, 100, buffer, actual)); // clipped to the node
    EXPECT_EQ(10u, actual);
    EXPECT_EQ(m_Data.substr(190, 10), std::string(buffer, 10));
    EXPECT_EQ(150u, file.Position());

    ASSERT_TRUE(file.ReadAt(150, 5, buffer, actual)); // at the end of a node that does not end the data
    EXPECT_EQ(0u, actual);
    EXPECT_FALSE(file.ReadAt(151, 1, buffer, actual));
    EXPECT_EQ(0u, actual);
    EXPECT_EQ(150u, file.Position());

    ASSERT_TRUE(file.Seek(10, kFileSeekBegin));
    ASSERT_TRUE(file.Read(20, buffer, actual));
    EXPECT_EQ(m_Data.substr(60, 20), std::string(buffer, 20));
    EXPECT_EQ(30u, file.Position());

    EXPECT_FALSE(file.Write(1, "x", actual));
    EXPECT_FALSE(file.WriteAt(0, 1, "x", actual));
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_TRUE(file.IsValid());
    EXPECT_TRUE(file.Close());

    ArchiveReadFile last(*m_Reader, m_Reader->GetNodes()[2]);
    EXPECT_FALSE(last.ReadAt(100, 0, buffer, actual)) << "the node ends the data";
    EXPECT_EQ(100u, last.Position()) << "a failed read leaves the position where it was asked to start";
}

TEST_F(StoredArchiveTest, SeekKeepsThePositionInsideTheNode)
{
    struct Case
    {
        int64_t offset;
        uint32_t origin;
        bool ok;
        uint64_t position; // afterwards, from a start at 100
    };
    const Case cases[] = {
        {0, kFileSeekEnd, false, 100},         // the end itself
        {1, kFileSeekEnd, true, 149},          // the last byte
        {150, kFileSeekEnd, true, 0},
        {151, kFileSeekEnd, false, 100},       // before the start
        {-1, kFileSeekEnd, false, 100},
        {20, kFileSeekCurrent, true, 120},
        {-100, kFileSeekCurrent, true, 0},
        {-101, kFileSeekCurrent, false, 100},
        {50, kFileSeekCurrent, false, 100},    // the size
        {149, kFileSeekBegin, true, 149},
        {150, kFileSeekBegin, false, 100},
        {-1, kFileSeekBegin, false, 100},
        {INT64_MIN, kFileSeekCurrent, false, 100},
        {INT64_MAX, kFileSeekCurrent, false, 100},
        {7, 99, true, 7},                      // an unknown origin counts from the beginning
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " origin " << c.origin);
        ArchiveReadFile file(*m_Reader, m_Reader->GetNodes()[1]);
        ASSERT_TRUE(file.Seek(100, kFileSeekBegin));
        EXPECT_EQ(c.ok, file.Seek(c.offset, c.origin));
        EXPECT_EQ(c.position, file.Position());
    }
}

TEST_F(ArchiveReadTest, OldStoredFormReadsItsFiles)
{
    OldForm form;
    form.version = 2;
    form.SetFiles({{"CAB-old", "serialized bytes"}, {"CAB-old.resS", Pattern(3000, 3)}});
    ArchiveReader& reader = OpenArchive(form.Build());
    ASSERT_EQ(2u, reader.GetNodes().size());
    const ArchiveNode& second = reader.GetNodes()[1];
    EXPECT_EQ(Pattern(3000, 3), ReadRange(second.offset, second.size));
    EXPECT_EQ("serialized bytes", ReadRange(0, 16));
}

TEST_F(ArchiveReadTest, CompressedBlocksWithoutADecompressorCannotBeReadButOthersCan)
{
    // Block 1 claims compression type 1 with stored and uncompressed lengths
    // that differ; no codec exists for it. Block 2 names a type without a slot.
    const std::string a = Pattern(32, 1);
    const std::string c = Pattern(32, 3);
    Archive5 archive;
    archive.nodes = {{"a", 0, 32, 0}, {"b", 32, 32, 0}, {"c", 64, 32, 0}, {"d", 96, 8, 0}};
    archive.blockStarts = {0, 32, 64, 96, 104};
    archive.blocks = {{0, 0, 0}, {32, 1, 0}, {52, 0, 0}, {84, 9, 0}, {92, 0, 0}};
    archive.stored = a + std::string(20, 'z') + c + std::string(8, 'q');
    OpenArchive(archive.Build());

    EXPECT_EQ(a, ReadRange(0, 32));
    EXPECT_EQ("<failed>", ReadRange(32, 32));
    EXPECT_EQ(c, ReadRange(64, 32));
    EXPECT_EQ("<failed>", ReadRange(96, 8));
    // A read that reaches the unreadable block keeps the bytes before it.
    std::string out(64, '\0');
    uint64_t read = 0;
    EXPECT_FALSE(m_Reader->Read(0, 64, &out[0], read));
    EXPECT_EQ(32u, read);
    EXPECT_EQ(a, out.substr(0, 32));
}

// Blocks that go through the decoded-block cache, with the doubling codec.
class CompressedArchiveTest : public ArchiveReadTest
{
protected:
    void SetUp() override
    {
        ArchiveReadTest::SetUp();
        DoublingDecompressor::ResetCounters();
        ReplaceHook(GetDecompressorFactoryHook(), &DoublingFactory);
    }
    // One block per piece; `steps` marks blocks decoded in steps.
    std::string Build(const std::vector<std::string>& pieces, const std::vector<bool>& steps)
    {
        Archive5 archive;
        uint64_t start = 0;
        uint64_t storedOffset = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            archive.nodes.push_back({"n" + std::to_string(i), start, pieces[i].size(), 0});
            archive.blockStarts.push_back(start);
            archive.blocks.push_back({storedOffset, kDoublingCompression, steps[i] ? 1u : 0u});
            const std::string encoded = DoublingDecompressor::Encode(pieces[i]);
            archive.stored += encoded;
            start += pieces[i].size();
            storedOffset += encoded.size();
            m_Data += pieces[i];
        }
        archive.blockStarts.push_back(start);
        archive.blocks.push_back({storedOffset, 0, 0});
        return archive.Build();
    }
    std::string m_Data;
};

TEST_F(CompressedArchiveTest, WholeBlocksAreDecodedOnceAndShared)
{
    OpenArchive(Build({Pattern(1000, 1), Pattern(500, 2)}, {false, false}));
    EXPECT_EQ(m_Data.substr(10, 100), ReadRange(10, 100));
    EXPECT_EQ(m_Data.substr(900, 100), ReadRange(900, 100));
    EXPECT_EQ(1, DoublingDecompressor::wholeDecodes.load()) << "the second read finds the decoded block";
    EXPECT_EQ(m_Data.substr(990, 20), ReadRange(990, 20)); // spans into the second block
    EXPECT_EQ(2, DoublingDecompressor::wholeDecodes.load());
    EXPECT_EQ(2u, m_Reader->GetBlockCacheEntryCount()) << "entries used within 0.5 s are not recycled";
    EXPECT_EQ(m_Data, ReadRange(0, 1500));
    EXPECT_EQ(2, DoublingDecompressor::wholeDecodes.load());
    EXPECT_EQ(0, DoublingDecompressor::statesCreated.load());
}

TEST_F(CompressedArchiveTest, StepBlocksDecodeInWindowsAndStartOverToGoBack)
{
    // 200000 bytes: four windows of at most 64 KiB.
    OpenArchive(Build({Pattern(200000, 5)}, {true}));
    EXPECT_EQ(m_Data.substr(0, 1000), ReadRange(0, 1000));
    EXPECT_EQ(1, DoublingDecompressor::statesCreated.load());

    // Forward from the window in hand: later windows are decoded as needed.
    EXPECT_EQ(m_Data.substr(65500, 200), ReadRange(65500, 200)); // spans the first window's end
    EXPECT_EQ(m_Data.substr(150000, 50000), ReadRange(150000, 50000));
    const int stepsForward = DoublingDecompressor::steps.load();

    // Back before the window: the block is decoded again from its start.
    EXPECT_EQ(m_Data.substr(10, 10), ReadRange(10, 10));
    EXPECT_GT(DoublingDecompressor::steps.load(), stepsForward);
    EXPECT_EQ(m_Data, ReadRange(0, 200000));

    m_Reader.reset();
    EXPECT_EQ(DoublingDecompressor::statesCreated.load(), DoublingDecompressor::statesDestroyed.load());
}

TEST_F(CompressedArchiveTest, CorruptStoredBytesFailTheirBlockOnly)
{
    const std::string good = Pattern(300, 1);
    Archive5 archive;
    archive.nodes = {{"bad", 0, 300, 0}, {"good", 300, 300, 0}};
    archive.blockStarts = {0, 300, 600};
    std::string broken = DoublingDecompressor::Encode(good);
    broken.replace(101, 1, "X"); // a pair that no longer matches
    archive.stored = broken + DoublingDecompressor::Encode(good);
    archive.blocks = {{0, kDoublingCompression, 0}, {600, kDoublingCompression, 0}, {1200, 0, 0}};
    OpenArchive(archive.Build());

    EXPECT_EQ("<failed>", ReadRange(0, 10));
    EXPECT_EQ("<failed>", ReadRange(0, 10)) << "a failed fill leaves nothing behind to hand out";
    EXPECT_EQ(good, ReadRange(300, 300));

    // Stored bytes that decode to fewer bytes than the block holds fail as well.
    archive.blocks[1].offset = 602;
    OpenArchive(archive.Build());
    EXPECT_EQ("<failed>", ReadRange(300, 1));
}

TEST_F(CompressedArchiveTest, EntriesAreRecycledAfterHalfASecondAndDropTheirDecoderState)
{
    OpenArchive(Build({Pattern(5000, 1), Pattern(5000, 2), Pattern(5000, 3)}, {true, true, false}));
    EXPECT_EQ(m_Data.substr(100, 10), ReadRange(100, 10));
    EXPECT_EQ(1u, m_Reader->GetBlockCacheEntryCount());
    Thread::Sleep(0.6);
    // The step entry of block 0 is free and old enough: block 1 takes it over.
    EXPECT_EQ(m_Data.substr(5100, 10), ReadRange(5100, 10));
    EXPECT_EQ(1u, m_Reader->GetBlockCacheEntryCount());
    EXPECT_EQ(2, DoublingDecompressor::statesCreated.load());
    EXPECT_EQ(1, DoublingDecompressor::statesDestroyed.load()) << "the old block's state goes with the rebinding";
    Thread::Sleep(0.6);
    // A whole block reuses it too, and the state of block 1 goes.
    EXPECT_EQ(m_Data.substr(10100, 10), ReadRange(10100, 10));
    EXPECT_EQ(1u, m_Reader->GetBlockCacheEntryCount());
    EXPECT_EQ(2, DoublingDecompressor::statesDestroyed.load());
}

TEST_F(CompressedArchiveTest, ManyThreadsReadOneArchive)
{
    // Stored, whole and step blocks mixed; every thread reads ranges that
    // cross blocks and compares them with the plain data.
    Archive5 archive;
    const std::vector<std::string> pieces = {Pattern(70000, 1), Pattern(3000, 2), Pattern(90000, 3), Pattern(4000, 4)};
    const uint32_t types[] = {kDoublingCompression, kDoublingCompression, kDoublingCompression, 0};
    const uint32_t flags[] = {1, 0, 1, 0};
    uint64_t start = 0;
    uint64_t storedOffset = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        archive.blockStarts.push_back(start);
        archive.blocks.push_back({storedOffset, types[i], flags[i]});
        const std::string stored = types[i] == 0 ? pieces[i] : DoublingDecompressor::Encode(pieces[i]);
        archive.stored += stored;
        storedOffset += stored.size();
        start += pieces[i].size();
        m_Data += pieces[i];
    }
    archive.blockStarts.push_back(start);
    archive.blocks.push_back({storedOffset, 0, 0});
    archive.nodes = {{"all", 0, start, 0}};
    OpenArchive(archive.Build());

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back([this, t, &mismatches]() {
            uint32_t state = 1234u + t;
            for (int i = 0; i < 60; ++i)
            {
                state = state * 1103515245u + 12345u;
                const uint64_t offset = (state >> 8) % m_Data.size();
                const uint64_t count = std::min<uint64_t>(1 + (state % 20000), m_Data.size() - offset);
                std::string out(static_cast<size_t>(count), '\0');
                uint64_t read = 0;
                if (!m_Reader->Read(offset, count, &out[0], read) || read != count ||
                    out != m_Data.substr(static_cast<size_t>(offset), static_cast<size_t>(count)))
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}

TEST_F(ArchiveReadTest, EnumerateNodesListsTheFirstRunOfMatchingNames)
{
    Archive5 archive;
    archive.nodes = {{"abc/x", 0, 1, 0},
                     {"abc/y", 1, 1, 0},
                     {"abd", 2, 1, 0},
                     {"abc/z", 3, 1, 0},
                     {"abc/.hidden", 4, 1, 0},
                     {"dir", 4, 0, kArchiveNodeDirectory},
                     {std::string(1500, 'L'), 4, 1, 0}};
    archive.SetStoredData("12345", 5);
    ArchiveReader& reader = OpenArchive(archive.Build());

    dynamic_array<FileEntryInfo> listing(kMemFile);
    ASSERT_TRUE(reader.EnumerateNodes("abc", &listing, 0));
    ASSERT_EQ(2u, listing.size());
    EXPECT_STREQ("abc/x", listing[0].path);
    EXPECT_STREQ("abc/y", listing[1].path);
    EXPECT_FALSE(listing[0].isDirectory);

    listing.clear();
    ASSERT_TRUE(reader.EnumerateNodes("", &listing, 0));
    ASSERT_EQ(7u, listing.size());
    EXPECT_TRUE(listing[5].isDirectory);
    EXPECT_EQ(1039u, strlen(listing[6].path)) << "cut to the path buffer and terminated";

    listing.clear();
    ASSERT_TRUE(reader.EnumerateNodes(nullptr, &listing, kEnumerateSkipDotNames | kEnumerateSkipDirectories));
    EXPECT_EQ(5u, listing.size()) << "no dot name, no directory";

    EXPECT_FALSE(reader.EnumerateNodes("", nullptr, 0));
    ArchiveReader empty;
    EXPECT_TRUE(empty.EnumerateNodes("abc", &listing, 0));
}

// The doubling codec, except that a whole decode stops at a gate until the
// test opens it: other readers of the block meanwhile find it being filled.
class GatedDecompressor : public DoublingDecompressor
{
public:
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool open;
    static int arrived;

    bool DecodeWhole(const uint8_t* source, size_t& sourceLength, uint8_t* destination,
                     size_t& destinationLength) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++arrived;
            changed.notify_all();
            changed.wait(lock, [] { return open; });
        }
        return DoublingDecompressor::DecodeWhole(source, sourceLength, destination, destinationLength);
    }
};
std::mutex GatedDecompressor::mutex;
std::condition_variable GatedDecompressor::changed;
bool GatedDecompressor::open = false;
int GatedDecompressor::arrived = 0;

Decompressor* GatedFactory(uint32_t type, int)
{
    return type == kDoublingCompression ? new GatedDecompressor() : nullptr;
}

// Readers that need a whole block another thread is filling wait for it and
// are woken when the fill ends; none decodes the block a second time. A lost
// wake-up would leave them waiting for good (the guard ends the run).
TEST_F(CompressedArchiveTest, ReadersOfABlockBeingFilledAreWokenWhenTheFillEnds)
{
    OpenArchive(Build({Pattern(5000, 1), Pattern(3000, 2)}, {false, false}));
    ReplaceHook(GetDecompressorFactoryHook(), &GatedFactory); // the reader makes its codec on first use, after this
    {
        std::lock_guard<std::mutex> lock(GatedDecompressor::mutex);
        GatedDecompressor::open = false;
        GatedDecompressor::arrived = 0;
    }
    HangGuard guard("readers waiting for a block fill");
    std::string filled;
    std::thread filler([&] { filled = ReadRange(0, 100); });
    {
        std::unique_lock<std::mutex> lock(GatedDecompressor::mutex);
        GatedDecompressor::changed.wait(lock, [] { return GatedDecompressor::arrived == 1; });
    }
    const int kWaiters = 4;
    std::vector<std::string> results(kWaiters);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&, i] {
            std::string out(1000, '\0');
            uint64_t read = 0;
            if (m_Reader->Read(1000 * i, 1000, &out[0], read) && read == 1000)
                results[i] = out;
        });
    // Lets the waiters reach their wait; the outcome does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> lock(GatedDecompressor::mutex);
        GatedDecompressor::open = true;
    }
    GatedDecompressor::changed.notify_all();
    filler.join();
    for (std::thread& waiter : waiters)
        waiter.join();

    EXPECT_EQ(m_Data.substr(0, 100), filled);
    for (int i = 0; i < kWaiters; ++i)
        EXPECT_EQ(m_Data.substr(1000 * i, 1000), results[i]) << i;
    EXPECT_EQ(1, DoublingDecompressor::wholeDecodes.load()) << "the waiters used the block the filler decoded";
    EXPECT_EQ(1, GatedDecompressor::arrived);
}

// A whole block whose tables claim more bytes than such a block may hold,
// or stored bytes past the end of the file, fails with an error that names
// it before any buffer is sized for the claim; the other blocks still read.
TEST_F(CompressedArchiveTest, AHugeClaimedBlockLengthIsAnErrorNotAnAllocation)
{
    const std::string plain = Pattern(100, 1);
    const std::string encoded = DoublingDecompressor::Encode(plain);
    const uint64_t kOverLimit = ArchiveReader::kMaxWholeBlockLength + 1;
    struct Case
    {
        uint64_t uncompressed; // what block 0 claims
        uint64_t stored;
        const char* message;
    };
    const Case cases[] = {
        {kOverLimit, encoded.size(), "block 0 claims 268435457 uncompressed bytes, more than the 268435456"},
        {uint64_t(3) << 29, encoded.size(), "block 0 claims 1610612736 uncompressed bytes"}, // the allocator would give it
        {uint64_t(1) << 40, encoded.size(), "block 0 claims 1099511627776 uncompressed bytes"},
        {plain.size(), uint64_t(3) << 29, "block 0 claims 1610612736 stored bytes that end at"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Archive5 archive;
        archive.nodes = {{"huge", 0, 10, 0}, {"after", c.uncompressed, plain.size(), 0}};
        archive.blockStarts = {0, c.uncompressed, c.uncompressed + plain.size()};
        archive.blocks = {{0, kDoublingCompression, 0}, {c.stored, 0, 0}, {c.stored + plain.size(), 0, 0}};
        archive.stored = encoded + plain;
        OpenArchive(archive.Build());
        DoublingDecompressor::ResetCounters();
        ClearReportMessageOnce();
        LogRecorder log;
        BaseAllocator* allocator = GetHeapManager().GetAllocator(kMemFile);
        ASSERT_NE(nullptr, allocator);
        const size_t peakBefore = allocator->GetPeakAllocatedMemorySize();

        EXPECT_EQ("<failed>", ReadRange(0, 10));
        EXPECT_EQ("<failed>", ReadRange(0, 10)) << "and again, without a second report";

        EXPECT_LT(allocator->GetPeakAllocatedMemorySize(), peakBefore + (size_t(1) << 20)) << "nothing sized for the claim";
        EXPECT_EQ(0, DoublingDecompressor::wholeDecodes.load());
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(1u, errors.size());
        EXPECT_NE(std::string::npos, errors[0].find(c.message)) << errors[0];
        EXPECT_NE(std::string::npos, errors[0].find(m_Root)) << "names the archive";
        if (c.stored == encoded.size()) // else the next block's bytes lie past the end of the file too
        {
            EXPECT_EQ(plain, ReadRange(c.uncompressed, plain.size())) << "the next block still reads";
        }
    }
}
} // namespace archive_reader_tests
