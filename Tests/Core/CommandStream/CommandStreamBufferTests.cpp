#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <sys/syscall.h>
#include <unistd.h>
#include "Runtime/Core/Threads/CommandStreamBuffer.h"

namespace command_stream_buffer_tests
{
namespace
{
// ---------------------------------------------------------------------------
// Helpers to observe a blocked thread without timing it: a thread asleep in the
// kernel shows state 'S' in /proc; a spinning one stays 'R'.

pid_t CurrentTid()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

char ThreadState(pid_t tid)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%d/stat", static_cast<int>(tid));
    FILE* file = fopen(path, "r");
    if (file == nullptr)
        return '?';
    char buffer[512] = {};
    size_t length = fread(buffer, 1, sizeof(buffer) - 1, file);
    fclose(file);
    buffer[length] = '\0';
    // The state follows the parenthesised command name.
    const char* close = strrchr(buffer, ')');
    return close != nullptr && close[1] == ' ' ? close[2] : '?';
}

// Polls until the predicate holds; false after a generous deadline so a broken
// build fails instead of hanging.
template <class Predicate>
bool WaitUntil(Predicate predicate)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool WaitUntilAsleep(const std::atomic<pid_t>& tid, const std::atomic<bool>& returned)
{
    return WaitUntil([&] { return returned.load() || (tid.load() != 0 && ThreadState(tid.load()) == 'S'); }) &&
           !returned.load();
}

uint8_t PatternByte(uint32_t i)
{
    return static_cast<uint8_t>((i * 131u + 7u) ^ (i >> 8));
}

// ---------------------------------------------------------------------------
// Ring layout

TEST(CommandStreamBuffer, BlockPastTheEndStartsTheNextLapOnBothSides)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 1024);
    uint8_t* ring = stream.GetBuffer();
    memset(ring, 0xEE, 1024);

    uint8_t* first = stream.GetWriteDataPointer(1000);
    EXPECT_EQ(ring, first);
    memset(first, 0x11, 1000);
    stream.SubmitWrites();
    EXPECT_EQ(ring, stream.GetReadDataPointer(1000));
    stream.ReleaseReadData();

    uint8_t* wrapped = stream.GetWriteDataPointer(40);
    EXPECT_EQ(ring, wrapped) << "the block is not split at the ring's end";
    EXPECT_EQ(40u, stream.GetWritePosition());
    EXPECT_EQ(1024u, stream.GetWriteBase());
    memset(wrapped, 0x22, 40);
    stream.SubmitWrites();
    EXPECT_EQ(1024u + 40u, stream.GetWriterPublishedPosition());

    const uint8_t* read = stream.GetReadDataPointer(40);
    EXPECT_EQ(ring, read);
    EXPECT_EQ(40u, stream.GetReadPosition());
    EXPECT_EQ(1024u, stream.GetReadBase());
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(0x22, read[i]);
    // The tail of the first lap stays unused.
    for (int i = 1000; i < 1024; ++i)
        ASSERT_EQ(0xEE, ring[i]);
    stream.ReleaseReadData();
    EXPECT_EQ(1024u + 40u, stream.GetReaderPublishedPosition());
}

// A ring and its twin whose both sides already passed `lead` bytes, for each
// lead that puts the ring's end before, inside or right after a 4-byte head
// and the 12-byte value that follows it; the rings' bytes are marked.
class PairLeadTest : public ::testing::TestWithParam<uint32_t>
{
protected:
    struct Value
    {
        int32_t a, b, c;
    };
    enum { kRing = 64 };

    PairLeadTest() : stream(CommandStreamBuffer::kModeThreaded, kRing), twin(CommandStreamBuffer::kModeThreaded, kRing)
    {
        for (CommandStreamBuffer* s : {&stream, &twin})
        {
            memset(s->GetBuffer(), 0xEE, kRing);
            s->GetWriteDataPointer(GetParam());
            s->SubmitWrites();
            s->GetReadDataPointer(GetParam());
            s->ReleaseReadData();
        }
    }

    CommandStreamBuffer stream;
    CommandStreamBuffer twin;
};

TEST_P(PairLeadTest, APairLaysOutLikeTwoWritesWhereverTheRingEnds)
{
    // A head and a 12-byte value written as a pair, read back as two requests.
    const Value value = {int32_t(GetParam()), -2, 3};
    stream.WriteValuePair(int32_t(10018), value);
    twin.WriteValueType(int32_t(10018));
    twin.WriteValueType(value);
    EXPECT_EQ(twin.GetWritePosition(), stream.GetWritePosition());
    EXPECT_EQ(twin.GetWriteBase(), stream.GetWriteBase());
    stream.SubmitWrites();
    EXPECT_EQ(10018, stream.ReadValueType<int32_t>());
    const Value read = stream.ReadValueType<Value>();
    EXPECT_EQ(value.a, read.a);
    EXPECT_EQ(value.b, read.b);
    EXPECT_EQ(value.c, read.c);
}

// Cursors keep the positions in registers; they must place and find every
// byte where the stream's own calls do.
TEST_P(PairLeadTest, CursorsPlaceAndReadLikeTheStreamsOwnCalls)
{
    const Value value = {int32_t(GetParam()), -2, 3};
    {
        CommandStreamBuffer::WriteCursor cursor(stream);
        cursor.WritePair(int32_t(10018), value);
        cursor.Write(int32_t(-7));
        memset(cursor.Reserve(8), 0x5A, 8);
        cursor.Submit();
    }
    twin.WriteValuePair(int32_t(10018), value);
    twin.WriteValueType(int32_t(-7));
    memset(twin.GetWriteDataPointer(8), 0x5A, 8);
    twin.SubmitWrites();
    ASSERT_EQ(twin.GetWritePosition(), stream.GetWritePosition());
    ASSERT_EQ(twin.GetWriteBase(), stream.GetWriteBase());
    EXPECT_EQ(0, memcmp(twin.GetBuffer(), stream.GetBuffer(), kRing));
    EXPECT_EQ(twin.GetWriterPublishedPosition(), stream.GetWriterPublishedPosition());

    CommandStreamBuffer::ReadCursor cursor(stream);
    EXPECT_EQ(10018, cursor.ReadValueType<int32_t>());
    const Value read = cursor.ReadValueType<Value>();
    EXPECT_EQ(value.a, read.a);
    EXPECT_EQ(value.b, read.b);
    EXPECT_EQ(value.c, read.c);
    EXPECT_EQ(-7, cursor.ReadValueType<int32_t>());
    EXPECT_EQ(0x5A, cursor.GetReadDataPointer(8)[7]);
    EXPECT_FALSE(cursor.HasKnownReadableData());
    twin.ReadValueType<int32_t>();
    twin.ReadValueType<Value>();
    twin.ReadValueType<int32_t>();
    twin.GetReadDataPointer(8);
    EXPECT_EQ(twin.GetReadBase() + twin.GetReadPosition(), stream.GetReadBase() + cursor.GetReadPosition());
    cursor.ReleaseReadData();
    EXPECT_EQ(twin.GetReadPosition(), stream.GetReadPosition());
    EXPECT_EQ(twin.GetReadBase() + twin.GetReadPosition(), stream.GetReaderPublishedPosition());
}

// A writer holding its position over separate calls must put every byte
// where the stream's own calls do, wrapping at the same places, and hand the
// position back at each detach so that the stream's own writes follow on.
TEST_P(PairLeadTest, AHeldWriterPlacesLikeTheStreamsOwnCallsAcrossDetaches)
{
    const Value value = {int32_t(GetParam()), -2, 3};
    CommandStreamBuffer::HeldWriter writer;
    writer.Bind(&stream);
    EXPECT_FALSE(writer.IsAttached()) << "the position is taken at the first write";
    writer.WritePair(int32_t(10018), value);
    writer.Write(int32_t(-7));
    EXPECT_TRUE(writer.IsAttached());
    EXPECT_EQ(GetParam(), stream.GetWriterPublishedPosition()) << "held writes publish nothing";
    // A flush with the span partly used: the stream's own writes come after.
    writer.Detach();
    memset(stream.GetWriteDataPointer(8), 0x5A, 8);
    writer.Write(int32_t(-8));
    writer.WritePair(int32_t(10054), value);
    writer.Detach();
    stream.SubmitWrites();

    twin.WriteValuePair(int32_t(10018), value);
    twin.WriteValueType(int32_t(-7));
    memset(twin.GetWriteDataPointer(8), 0x5A, 8);
    twin.WriteValueType(int32_t(-8));
    twin.WriteValuePair(int32_t(10054), value);
    twin.SubmitWrites();
    ASSERT_EQ(twin.GetWritePosition(), stream.GetWritePosition());
    ASSERT_EQ(twin.GetWriteBase(), stream.GetWriteBase());
    EXPECT_EQ(0, memcmp(twin.GetBuffer(), stream.GetBuffer(), kRing));
    EXPECT_EQ(twin.GetWriterPublishedPosition(), stream.GetWriterPublishedPosition());

    EXPECT_EQ(10018, stream.ReadValueType<int32_t>());
    EXPECT_EQ(value.a, stream.ReadValueType<Value>().a);
    EXPECT_EQ(-7, stream.ReadValueType<int32_t>());
    EXPECT_EQ(0x5A, stream.GetReadDataPointer(8)[0]);
    EXPECT_EQ(-8, stream.ReadValueType<int32_t>());
    EXPECT_EQ(10054, stream.ReadValueType<int32_t>());
    EXPECT_EQ(-2, stream.ReadValueType<Value>().b);
}

INSTANTIATE_TEST_SUITE_P(Leads, PairLeadTest, ::testing::Values(36u, 40u, 44u, 48u, 52u, 56u, 60u));

TEST(CommandStreamBuffer, ReadCursorKnowsOnlyWholePublishedCells)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 64);
    stream.WriteValueType(int32_t(1));
    stream.WriteValueType(int32_t(2));
    stream.SubmitWrites();
    stream.WriteValueType(int32_t(3)); // not published
    CommandStreamBuffer::ReadCursor cursor(stream);
    EXPECT_FALSE(cursor.HasKnownReadableData()) << "nothing looked at the writer yet";
    EXPECT_EQ(1, cursor.ReadValueType<int32_t>());
    EXPECT_TRUE(cursor.HasKnownReadableData());
    int32_t id = 0;
    ASSERT_TRUE(cursor.ReadKnownId(id));
    EXPECT_EQ(2, id);
    EXPECT_FALSE(cursor.HasKnownReadableData()) << "the unpublished cell is not known";
    id = 0;
    EXPECT_FALSE(cursor.ReadKnownId(id));
    EXPECT_EQ(0, id);
    cursor.Commit();
    EXPECT_EQ(8u, stream.GetReadPosition()) << "an unknown id is left to a checked read";
    stream.SubmitWrites();
    EXPECT_EQ(3, stream.ReadValueType<int32_t>());
}

TEST(CommandStreamBuffer, WriterStopsAtWhatTheReaderHasNotReleased)
{
    // The writer may run one ring ahead of the reader's released position and
    // no further; reading alone does not free space.
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 256);
    stream.GetWriteDataPointer(256);
    stream.SubmitWrites();
    stream.GetReadDataPointer(128);
    stream.ReleaseReadData();
    stream.GetReadDataPointer(128); // read, not released

    uint8_t* next = stream.GetWriteDataPointer(128); // wraps; the first 128 bytes are free
    EXPECT_EQ(stream.GetBuffer(), next);
    EXPECT_EQ(256u, stream.GetWriteBase());
}

TEST(CommandStreamBuffer, SizesAndDefaults)
{
    CommandStreamBuffer empty;
    EXPECT_EQ(CommandStreamBuffer::kModeReadOnly, empty.GetMode());
    EXPECT_EQ(nullptr, empty.GetBuffer());
    EXPECT_EQ(0u, empty.GetCurrentSize());
    EXPECT_EQ(10000, empty.GetSpinCount());

    CommandStreamBuffer ring(CommandStreamBuffer::kModeThreaded, 4096);
    EXPECT_EQ(4096u, ring.GetCurrentSize());
    EXPECT_EQ(2048u, ring.GetMaxInlineSize());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ring.GetBuffer()) % 64);
    ring.Destroy();
    EXPECT_EQ(CommandStreamBuffer::kModeReadOnly, ring.GetMode());
    EXPECT_EQ(nullptr, ring.GetBuffer());
    EXPECT_EQ(0u, ring.GetBufferSize());
}

TEST(CommandStreamBuffer, RingSizeOutOfRangeIsRefused)
{
    CommandStreamBuffer stream;
    EXPECT_FALSE(stream.Create(CommandStreamBuffer::kModeThreaded, 0));
    EXPECT_FALSE(stream.Create(CommandStreamBuffer::kModeThreaded, CommandStreamBuffer::kMaxRingSize + 4));
    EXPECT_EQ(nullptr, stream.GetBuffer());
}

// ---------------------------------------------------------------------------
// Growable recording

TEST(CommandStreamBuffer, GrowableBufferGrowsByAtLeastTheMinimum)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeGrowable, 100);
    for (uint32_t i = 0; i < 25; ++i)
        stream.WriteValueType<uint32_t>(i);
    EXPECT_EQ(100u, stream.GetBufferSize()) << "an exact fit does not grow";
    EXPECT_EQ(100u, stream.GetCurrentSize());

    uint8_t* block = stream.GetWriteDataPointer(20);
    EXPECT_EQ(100u + 8192u, stream.GetBufferSize());
    EXPECT_EQ(stream.GetBuffer() + 100, block);
    EXPECT_EQ(120u, stream.GetCurrentSize());
    // The recording survives the move.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(stream.GetBuffer());
    for (uint32_t i = 0; i < 25; ++i)
        ASSERT_EQ(i, words[i]);
}

TEST(CommandStreamBuffer, GrowableBufferGrowsByALargeWrite)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeGrowable, 100);
    stream.GetWriteDataPointer(10000);
    EXPECT_EQ(10100u, stream.GetBufferSize());
    EXPECT_EQ(10000u, stream.GetCurrentSize());
}

TEST(CommandStreamBuffer, GrowableRecordingReplaysThroughAReadOnlyView)
{
    CommandStreamBuffer recording(CommandStreamBuffer::kModeGrowable, 0);
    for (uint32_t i = 0; i < 5000; ++i)
        recording.WriteValueType<uint32_t>(i * 3);
    ASSERT_EQ(20000u, recording.GetCurrentSize());

    CommandStreamBuffer replay;
    replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(i * 3, replay.ReadValueType<uint32_t>());

    const uint32_t blockSize = recording.GetBufferSize();
    recording.ResetGrowable();
    EXPECT_EQ(0u, recording.GetCurrentSize());
    recording.WriteValueType<uint32_t>(77);
    EXPECT_EQ(77u, *reinterpret_cast<const uint32_t*>(recording.GetBuffer()));
    EXPECT_EQ(blockSize, recording.GetBufferSize()) << "recording again reuses the block";
}

TEST(CommandStreamBuffer, WriteCursorGrowsARecordingAndAViewReplaysIt)
{
    struct Words
    {
        uint32_t w[8];
    };
    CommandStreamBuffer recording(CommandStreamBuffer::kModeGrowable, 100);
    const uint32_t kRecords = 3000; // 36 bytes each: the block moves many times
    {
        CommandStreamBuffer::WriteCursor cursor(recording);
        for (uint32_t i = 0; i < kRecords; ++i)
        {
            const Words words = {{i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, ~i}};
            cursor.WritePair(i, words);
        }
    }
    ASSERT_EQ(kRecords * 36u, recording.GetCurrentSize());

    CommandStreamBuffer replay;
    replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
    CommandStreamBuffer::ReadCursor cursor(replay);
    uint32_t records = 0;
    do
    {
        const uint32_t head = cursor.ReadValueType<uint32_t>();
        const uint32_t* words = reinterpret_cast<const uint32_t*>(cursor.GetReadDataPointer(32));
        ASSERT_EQ(records, head);
        ASSERT_EQ(records + 3, words[3]);
        ASSERT_EQ(~records, words[7]);
        ++records;
    } while (cursor.HasKnownReadableData());
    EXPECT_EQ(kRecords, records);
}

TEST(CommandStreamBuffer, AViewMadeAgainReadsFromItsStart)
{
    // A reader may hand its position back to a view after the view was
    // destroyed (a list that ended while it was read); a view made over the
    // next block must not start there.
    const uint32_t first[4] = {1, 2, 3, 4};
    const uint32_t second[2] = {7, 8};
    CommandStreamBuffer view;
    view.CreateReadOnly(first, sizeof(first));
    {
        CommandStreamBuffer::ReadCursor cursor(view);
        cursor.GetReadDataPointer(12);
        view.Destroy();
    }
    view.CreateReadOnly(second, sizeof(second));
    EXPECT_EQ(0u, view.GetReadPosition());
    EXPECT_EQ(7u, view.ReadValueType<uint32_t>());
    EXPECT_EQ(8u, view.ReadValueType<uint32_t>());
}

TEST(CommandStreamBuffer, GrowableBlockReachesAnAlignedChunkThatStartsPastItsEnd)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeGrowable, 120);
    for (uint32_t i = 0; i < 26; ++i)
        stream.WriteValueType<uint32_t>(i);
    std::vector<uint8_t> source(10000);
    for (uint32_t i = 0; i < source.size(); ++i)
        source[i] = PatternByte(i);
    // The size word ends at 108; the chunk is aligned to 128, past the block.
    stream.WriteStreamingData(source.data(), 10000, 64, 10000);
    ASSERT_EQ(128u + 10048u + 4u, stream.GetCurrentSize());
    EXPECT_GE(stream.GetBufferSize(), stream.GetCurrentSize());

    CommandStreamBuffer replay;
    replay.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    for (uint32_t i = 0; i < 26; ++i)
        ASSERT_EQ(i, replay.ReadValueType<uint32_t>());
    std::vector<uint8_t> received(10000);
    replay.ReadStreamingData(received.data(), 10000, 64, 10000);
    EXPECT_TRUE(received == source);
    EXPECT_EQ(stream.GetCurrentSize(), replay.GetReadPosition());
}

// ---------------------------------------------------------------------------
// Read-only views

TEST(CommandStreamBuffer, ReadOnlyViewIsReadableAtOnceAndLeftUntouched)
{
    uint32_t data[16];
    for (uint32_t i = 0; i < 16; ++i)
        data[i] = 0xA0000000u + i;
    uint32_t copy[16];
    memcpy(copy, data, sizeof(data));

    CommandStreamBuffer view;
    view.CreateReadOnly(data, sizeof(data));
    for (uint32_t i = 0; i < 16; ++i)
        ASSERT_EQ(0xA0000000u + i, view.ReadValueType<uint32_t>());
    view.Destroy();
    EXPECT_EQ(0, memcmp(copy, data, sizeof(data)));
    EXPECT_EQ(nullptr, view.GetBuffer());
}

using CommandStreamBufferDeathTest = ::testing::Test;

TEST(CommandStreamBufferDeathTest, ImpossibleRequestsStopInsteadOfHanging)
{
    // The report goes to the console (standard output); the process aborts.
    EXPECT_EXIT(
        {
            CommandStreamBuffer ring(CommandStreamBuffer::kModeThreaded, 256);
            ring.GetWriteDataPointer(260);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(
        {
            uint32_t data[4] = {};
            CommandStreamBuffer view;
            view.CreateReadOnly(data, sizeof(data));
            view.GetReadDataPointer(16);
            view.GetReadDataPointer(4);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(
        {
            uint32_t data[4] = {};
            CommandStreamBuffer view;
            view.CreateReadOnly(data, sizeof(data));
            view.GetWriteDataPointer(4);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

// ---------------------------------------------------------------------------
// Two threads

struct RingCase
{
    uint32_t ringSize;
    uint32_t startCounter; // absolute position both sides start from
    int spinCount;
};

void PrintTo(const RingCase& c, std::ostream* os)
{
    *os << "ring " << c.ringSize << ", counters from " << c.startCounter << ", spins " << c.spinCount;
}

// A small ring set up from the case; records of up to half of it.
class CommandStreamRingTest : public ::testing::TestWithParam<RingCase>
{
protected:
    CommandStreamRingTest() : stream(CommandStreamBuffer::kModeThreaded, GetParam().ringSize)
    {
        stream.SetSpinCount(GetParam().spinCount);
        stream.StartCountersAt(GetParam().startCounter);
    }

    enum { kRecords = 20000 };
    CommandStreamBuffer stream;
    const uint32_t maxWords = GetParam().ringSize / 4 / 2 - 1;
};

// Record r's length in words, and its words: the next values of a running count.
uint32_t RecordWords(uint32_t r, uint32_t maxWords)
{
    return (r * 7u) % maxWords;
}

void FillRecord(uint8_t* out, uint32_t words, uint32_t& value)
{
    uint32_t* word = reinterpret_cast<uint32_t*>(out);
    for (uint32_t w = 0; w < words; ++w)
        word[w] = value++;
}

// Records of varying length (a count word, then that many words) stream
// through a small ring; every wrap, fill and drain happens many times. As the
// stream's users do, the writer submits after each record and the reader
// releases after each one: a side that waits while holding unsubmitted or
// unreleased data can starve the other.
TEST_P(CommandStreamRingTest, VariableRecordsArriveIntactAndInOrder)
{

    std::thread writer([&] {
        uint32_t value = 0;
        for (uint32_t r = 0; r < kRecords; ++r)
        {
            uint32_t words = RecordWords(r, maxWords);
            stream.WriteValueType<uint32_t>(words);
            FillRecord(stream.GetWriteDataPointer(words * 4), words, value);
            stream.SubmitWrites();
        }
    });

    uint32_t expected = 0;
    bool intact = true;
    for (uint32_t r = 0; r < kRecords && intact; ++r)
    {
        uint32_t words = stream.ReadValueType<uint32_t>();
        if (words != RecordWords(r, maxWords))
        {
            ADD_FAILURE() << "record " << r << " has length " << words;
            intact = false;
            break;
        }
        const uint32_t* in = reinterpret_cast<const uint32_t*>(stream.GetReadDataPointer(words * 4));
        for (uint32_t w = 0; w < words; ++w)
        {
            if (in[w] != expected++)
            {
                ADD_FAILURE() << "record " << r << " word " << w << " corrupted";
                intact = false;
                break;
            }
        }
        stream.ReleaseReadData();
    }
    writer.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(stream.GetWriterPublishedPosition(), stream.GetReaderPublishedPosition());
}

// The same traffic through cursors, as the device client and worker use
// them: the writer keeps one cursor over a batch of records and submits at
// its end; the reader keeps one over a run while published bytes are known
// to wait, releasing through it after each record (a reader that waits
// holding a ring's worth of unreleased reads would starve the writer).
TEST_P(CommandStreamRingTest, RecordsThroughCursorsArriveIntactAndInOrder)
{
    const uint32_t kBatch = 5;

    std::thread writer([&] {
        uint32_t value = 0;
        for (uint32_t r = 0; r < kRecords;)
        {
            CommandStreamBuffer::WriteCursor cursor(stream);
            for (uint32_t end = r + kBatch; r < end && r < kRecords; ++r)
            {
                uint32_t words = RecordWords(r, maxWords);
                cursor.WritePair(words, value);
                FillRecord(cursor.Reserve(words * 4), words, value);
            }
            cursor.Submit();
        }
    });

    uint32_t expected = 0;
    bool intact = true;
    for (uint32_t r = 0; r < kRecords && intact;)
    {
        CommandStreamBuffer::ReadCursor cursor(stream);
        do
        {
            const uint32_t words = cursor.ReadValueType<uint32_t>();
            const uint32_t first = cursor.ReadValueType<uint32_t>();
            if (words != RecordWords(r, maxWords) || first != expected)
            {
                ADD_FAILURE() << "record " << r << " has length " << words << " and first value " << first;
                intact = false;
                break;
            }
            const uint32_t* in = reinterpret_cast<const uint32_t*>(cursor.GetReadDataPointer(words * 4));
            for (uint32_t w = 0; w < words && intact; ++w)
                if (in[w] != expected++)
                {
                    ADD_FAILURE() << "record " << r << " word " << w << " corrupted";
                    intact = false;
                }
            ++r;
            cursor.ReleaseReadData();
        } while (intact && r < kRecords && cursor.HasKnownReadableData());
    }
    writer.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(stream.GetWriterPublishedPosition(), stream.GetReaderPublishedPosition());
}

INSTANTIATE_TEST_SUITE_P(Rings, CommandStreamRingTest,
                         ::testing::Values(RingCase{256, 0, 10000}, RingCase{256, 0, 0}, RingCase{1024, 0, 50},
                                           // counters cross 2^32 within the first laps
                                           RingCase{256, 0xFFFFFF00u, 0}, RingCase{1024, 0xFFFFF000u, 10000}));

struct StreamingCase
{
    uint32_t alignment;
    uint32_t startCounter;
};

void PrintTo(const StreamingCase& c, std::ostream* os)
{
    *os << "alignment " << c.alignment << ", counters from " << c.startCounter;
}

class CommandStreamStreamingTest : public ::testing::TestWithParam<StreamingCase> {};

TEST_P(CommandStreamStreamingTest, BlockLargerThanTheRingFlowsThroughInChunks)
{
    const StreamingCase c = GetParam();
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 4096);
    stream.StartCountersAt(c.startCounter);
    std::vector<uint8_t> source(10000);
    for (uint32_t i = 0; i < source.size(); ++i)
        source[i] = PatternByte(i);

    std::thread writer([&] {
        stream.WriteValueType<uint32_t>(0x5EED);
        stream.WriteStreamingData(source.data(), 10000, c.alignment, 1024);
        stream.WriteValueType<uint32_t>(0xE7D);
        stream.WriteStreamingData(source.data(), 6000, c.alignment, 1024); // skipped by the reader
        stream.WriteValueType<uint32_t>(0xE7E);
        stream.SubmitWrites();
    });

    EXPECT_EQ(0x5EEDu, stream.ReadValueType<uint32_t>());
    std::vector<uint8_t> received(10000, 0);
    stream.ReadStreamingData(received.data(), 10000, c.alignment, 1024);
    EXPECT_EQ(0xE7Du, stream.ReadValueType<uint32_t>());
    stream.ReadStreamingData(nullptr, 6000, c.alignment, 1024);
    EXPECT_EQ(0xE7Eu, stream.ReadValueType<uint32_t>());
    stream.ReleaseReadData();
    writer.join();
    EXPECT_TRUE(received == source);
}

INSTANTIATE_TEST_SUITE_P(Alignments, CommandStreamStreamingTest,
                         ::testing::Values(StreamingCase{4, 0}, StreamingCase{16, 0}, StreamingCase{64, 0xFFFFF800u}));

TEST(CommandStreamBuffer, StreamingLayoutIsSizeThenChunksWithMarkers)
{
    CommandStreamBuffer recording(CommandStreamBuffer::kModeGrowable, 0);
    uint8_t source[10];
    for (int i = 0; i < 10; ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    recording.WriteStreamingData(source, 10, 4, 8);
    // size, 8 bytes, marker, 2 bytes padded to 4, marker
    ASSERT_EQ(4u + 8u + 4u + 4u + 4u, recording.GetCurrentSize());
    const uint8_t* bytes = recording.GetBuffer();
    uint32_t word;
    memcpy(&word, bytes, 4);
    EXPECT_EQ(10u, word);
    EXPECT_EQ(0, memcmp(bytes + 4, source, 8));
    memcpy(&word, bytes + 12, 4);
    EXPECT_EQ(1234u, word);
    EXPECT_EQ(0, memcmp(bytes + 16, source + 8, 2));
    memcpy(&word, bytes + 20, 4);
    EXPECT_EQ(1234u, word);
}

// ---------------------------------------------------------------------------
// Sleeping and waking

TEST(CommandStreamBuffer, ReaderOnAnEmptyRingSleepsUntilSubmit)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 1024);
    stream.SetSpinCount(100);
    stream.WriteValueType<uint32_t>(42); // written, not submitted

    std::atomic<pid_t> tid(0);
    std::atomic<bool> returned(false);
    uint32_t value = 0;
    std::thread reader([&] {
        tid.store(CurrentTid());
        value = stream.ReadValueType<uint32_t>();
        returned.store(true);
    });

    // Past its spins the reader blocks in the kernel instead of polling, and
    // the unsubmitted value never reached it.
    bool asleep = WaitUntilAsleep(tid, returned);
    EXPECT_TRUE(asleep) << "reader returned or never went to sleep";
    EXPECT_FALSE(returned.load());

    stream.SubmitWrites();
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); })) << "SubmitWrites did not wake the reader";
    if (!returned.load())
    {
        stream.WakeReader();
        stream.SubmitWrites();
    }
    reader.join();
    EXPECT_EQ(42u, value);
    EXPECT_GT(stream.GetReaderWaitTime(), 0.0);
    EXPECT_EQ(0.0, stream.GetWriterWaitTime());
}

TEST(CommandStreamBuffer, WriterOnAFullRingSleepsUntilOneRelease)
{
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 1024);
    stream.SetSpinCount(100);

    std::atomic<pid_t> tid(0);
    std::atomic<bool> filled(false);
    std::atomic<bool> returned(false);
    std::thread writer([&] {
        tid.store(CurrentTid());
        for (uint32_t i = 0; i < 256; ++i)
            stream.WriteValueType<uint32_t>(i);
        stream.SubmitWrites();
        filled.store(true);
        stream.WriteValueType<uint32_t>(256); // the ring is full: waits
        stream.SubmitWrites();
        returned.store(true);
    });

    ASSERT_TRUE(WaitUntil([&] { return filled.load(); }));
    bool asleep = WaitUntilAsleep(tid, returned);
    EXPECT_TRUE(asleep) << "writer returned or never went to sleep";

    EXPECT_EQ(0u, stream.ReadValueType<uint32_t>());
    stream.ReleaseReadData(); // one release frees 4 bytes: enough
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); })) << "ReleaseReadData did not wake the writer";

    for (uint32_t i = 1; i <= 256; ++i)
        ASSERT_EQ(i, stream.ReadValueType<uint32_t>());
    stream.ReleaseReadData();
    writer.join();
    EXPECT_GT(stream.GetWriterWaitTime(), 0.0);
}
}

// A held span ends where the reader's release ended when it was taken. A
// value straddling that end (not the ring's) waits for the reader, having
// handed over what it held, and then lands in place rather than wrapping.
TEST(CommandStreamBuffer, AHeldWriterWaitsAtItsSpansEndAndGoesOnInPlace)
{
    struct Record
    {
        int32_t a, b, c;
    };
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 64);
    stream.SetSpinCount(100);
    memset(stream.GetWriteDataPointer(48), 0, 48);
    stream.SubmitWrites();
    stream.GetReadDataPointer(32);
    stream.ReleaseReadData();
    stream.GetReadDataPointer(16); // read, not released: the next lap may reach 32

    std::atomic<pid_t> tid(0);
    std::atomic<bool> returned(false);
    std::thread writer([&] {
        tid.store(CurrentTid());
        CommandStreamBuffer::HeldWriter held;
        held.Bind(&stream);
        held.Write(Record{1, 1, 1}); // [48, 60)
        held.Write(Record{2, 2, 2}); // wraps: [0, 12) of the next lap
        held.Write(Record{3, 3, 3}); // [12, 24)
        held.Write(Record{4, 4, 4}); // [24, 36) passes the released 32: waits
        held.Detach();
        stream.SubmitWrites();
        returned.store(true);
    });
    bool asleep = WaitUntilAsleep(tid, returned);
    EXPECT_TRUE(asleep) << "the writer returned or never went to sleep";

    // Handed over before the wait, or reader and writer would wait on each other.
    for (int32_t i = 1; i <= 3; ++i)
        ASSERT_EQ(i, stream.ReadValueType<Record>().c);
    EXPECT_EQ(24u, stream.GetReadPosition());
    stream.ReleaseReadData();
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); })) << "the release did not wake the writer";
    writer.join();
    EXPECT_EQ(36u, stream.GetWritePosition()) << "the straddling value moved";
    EXPECT_EQ(64u, stream.GetWriteBase());
    EXPECT_EQ(4, stream.ReadValueType<Record>().b);
    EXPECT_EQ(64u + 36u, stream.GetWriterPublishedPosition());
}

TEST(CommandStreamBuffer, AWriterThatFillsTheRingUnsubmittedHandsItsWritesToTheReader)
{
    // More than a ring of values written with no submit of the writer's own:
    // the writer must publish before it waits for space, or both sides wait.
    CommandStreamBuffer stream(CommandStreamBuffer::kModeThreaded, 1024);
    stream.SetSpinCount(100);
    const uint32_t count = 1000; // 4000 bytes
    std::thread writer([&] {
        for (uint32_t i = 0; i < count; ++i)
            stream.WriteValueType<uint32_t>(i);
        stream.SubmitWrites();
    });
    for (uint32_t i = 0; i < count; ++i)
    {
        ASSERT_EQ(i, stream.ReadValueType<uint32_t>());
        if (i % 64 == 63)
            stream.ReleaseReadData();
    }
    stream.ReleaseReadData();
    writer.join();
}
} // namespace command_stream_buffer_tests
