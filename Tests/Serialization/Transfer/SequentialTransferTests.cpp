/*
 * Checks the exact bytes that sequential writing produces and that sequential reading takes back,
 * in both byte orders. It covers plain fields, alignment, arrays, strings, object references,
 * typeless blocks and arrays held in a resource image. Corrupt counts must be reported and leave
 * the target empty. The RemapTransfer tests at the end run the same kind of Transfer method with a
 * visitor that hands object references to a functor. References in file-local form go through a
 * globally registered identifier service, so a fake one has to be alive while they are written and
 * read.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace sequential_transfer_tests
{
namespace
{
// Matched as a fragment of the reported message, so the name in front of the quote does not
// matter.
const char kCorrupted[] = "' is corrupted! Remove it and launch orvix again!";

// The widths in order are 1, 1, 2, 4, 4, 8 and 8, which makes 28 bytes. The byte-order test
// repeats this list, so a change to the fields has to be made there too.
struct Basics
{
    bool flag = true;
    uint8_t byte = 0xAB;
    int16_t half = -2;
    int32_t word = 0x01020304;
    float single = 1.5f;
    int64_t wide = 0x0102030405060708ll;
    double precise = -0.25;
    static const char* GetTypeString() { return "Basics"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(flag, "flag");
        t.Transfer(byte, "byte");
        t.Transfer(half, "half");
        t.Transfer(word, "word");
        t.Transfer(single, "single");
        t.Transfer(wide, "wide");
        t.Transfer(precise, "precise");
    }
};

// Shows both ways to pad: an explicit Align call after a, and the align flag on tail, which pads
// after that field. The array carries no flag, so tail follows its last element directly.
struct Aligned
{
    uint8_t a = 7;
    int32_t b = 9;
    EngineString text;
    dynamic_array<int16_t> shorts;
    uint8_t tail = 5;
    static const char* GetTypeString() { return "Aligned"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Align();
        t.Transfer(b, "b");
        t.Transfer(text, "text");
        t.Transfer(shorts, "shorts");
        t.Transfer(tail, "tail", kMetaFlagAlignBytes);
    }
};

struct Reference
{
    PPtr<Object> target;
    static const char* GetTypeString() { return "Reference"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(target, "target", kMetaFlagStrongPPtr); }
};

// Maps the instance ID 1234 to (file 1, path 42) and back.
class FakeFileIdentifiers : public IPersistentManagerServices
{
public:
    // Construction registers this object globally and destruction clears the registration to null.
    // Keep one instance at a time, in a scope that covers the transfers needing it.
    FakeFileIdentifiers() { SetPersistentManagerServices(this); }
    ~FakeFileIdentifiers() override { SetPersistentManagerServices(nullptr); }
    LocalIdentifier InstanceIDToLocal(int instanceID) override
    {
        // Other IDs map to {0, 0}, and LocalToInstanceID maps every pair except (1, 42) to 0.
        return instanceID == 1234 ? LocalIdentifier{1, 42} : LocalIdentifier{0, 0};
    }
    int LocalToInstanceID(const LocalIdentifier& identifier) override
    {
        return identifier.localFileIndex == 1 && identifier.pathID == 42 ? 1234 : 0;
    }
};

std::vector<uint8_t> Reversed(std::vector<uint8_t> bytes) { return std::vector<uint8_t>(bytes.rbegin(), bytes.rend()); }
}

TEST(SequentialTransfer, BasicFieldsLittleEndianAndReversed)
{
    Basics value;
    std::vector<uint8_t> little = ToVector(WriteSequential(value, 0));
    // -2 is FE FF, 1.5f is 0x3FC00000 and -0.25 is 0xBFD0000000000000. The 64-bit integer starts
    // at offset 12, which is no multiple of 8, so fields follow each other without natural
    // alignment.
    const std::vector<uint8_t> expected = {
        0x01, 0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F,
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF};
    EXPECT_EQ(expected, little);

    std::vector<uint8_t> big = ToVector(WriteSequential(value, kSwapEndianess));
    // Every multi-byte value reversed in place; single bytes stay.
    const size_t widths[] = {1, 1, 2, 4, 4, 8, 8};
    size_t offset = 0;
    for (size_t width : widths)
    {
        std::vector<uint8_t> field(little.begin() + offset, little.begin() + offset + width);
        std::vector<uint8_t> swapped(big.begin() + offset, big.begin() + offset + width);
        EXPECT_EQ(Reversed(field), swapped) << "field at " << offset;
        offset += width;
    }

    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        Basics read;
        // The defaults equal the expected values, so they are cleared first. Otherwise a read that
        // did nothing would pass.
        read.flag = false; read.byte = 0; read.half = 0; read.word = 0; read.single = 0; read.wide = 0; read.precise = 0;
        uint32_t end = ReadSequential(read, ToBytes(flags ? big : little), flags);
        EXPECT_EQ(28u, end);
        EXPECT_TRUE(read.flag);
        EXPECT_EQ(0xAB, read.byte);
        EXPECT_EQ(-2, read.half);
        EXPECT_EQ(0x01020304, read.word);
        EXPECT_EQ(1.5f, read.single);
        EXPECT_EQ(0x0102030405060708ll, read.wide);
        EXPECT_EQ(-0.25, read.precise);
    }
}

TEST(SequentialTransfer, ReversedIntReadsFromBigEndianBytes)
{
    int32_t value = 0;
    // Taken from the most significant byte these are 1 * 256 + 2 = 258. Without swapping, the last
    // two bytes become the high ones, which gives 0x02010000.
    dynamic_array<uint8_t> bytes = ToBytes({0x00, 0x00, 0x01, 0x02});
    ReadSequential(value, bytes, kSwapEndianess);
    EXPECT_EQ(258, value);
    ReadSequential(value, bytes, 0);
    EXPECT_EQ(0x02010000, value);
}

TEST(SequentialTransfer, AlignmentPadsTheAbsolutePositionWithZeros)
{
    Aligned value;
    value.text = "abcde";
    value.shorts.push_back(0x1122);
    std::vector<uint8_t> bytes = ToVector(WriteSequential(value, 0));
    // The string starts at offset 8 and its text ends at 17, so three zeros bring it to 20. The
    // array ends at 26, tail takes one byte and a single zero completes 28.
    const std::vector<uint8_t> expected = {
        0x07, 0x00, 0x00, 0x00,             // a, padding
        0x09, 0x00, 0x00, 0x00,             // b
        0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 0x00, 0x00, 0x00, // string + padding
        0x01, 0x00, 0x00, 0x00, 0x22, 0x11, // one short, no padding
        0x05, 0x00};                        // tail, aligned after itself
    EXPECT_EQ(expected, bytes);

    // An object that starts 4 bytes into the source aligns on absolute positions too.
    std::vector<uint8_t> shifted = {0xEE, 0xEE, 0xEE, 0xEE};
    shifted.insert(shifted.end(), bytes.begin(), bytes.end());
    Aligned read;
    read.a = 0; read.b = 0; read.tail = 0;
    // The last argument is the start offset. The returned end counts from the beginning of the
    // source, so it is 4 + 28 = 32 and not the object's own length.
    uint32_t end = ReadSequential(read, ToBytes(shifted), 0, 4);
    EXPECT_EQ(shifted.size(), end);
    EXPECT_EQ(7, read.a);
    EXPECT_EQ(9, read.b);
    EXPECT_STREQ("abcde", read.text.c_str());
    ASSERT_EQ(1u, read.shorts.size());
    EXPECT_EQ(0x1122, read.shorts[0]);
    EXPECT_EQ(5, read.tail);
}

TEST(SequentialTransfer, ArraysAndStringsRoundTripInBothByteOrders)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        Aligned value;
        value.text = "";
        for (int i = 0; i < 300; ++i) // crosses several 256-byte blocks
            value.shorts.push_back(static_cast<int16_t>(i * 3 - 100));
        dynamic_array<uint8_t> bytes = WriteSequential(value, flags);
        // An empty string costs its 4-byte count and no padding. The 300 shorts take 600 bytes
        // after their own count, and tail is one byte padded to four.
        EXPECT_EQ(4u + 4 + 4 + 4 + 600 + 4, bytes.size());
        Aligned read;
        // Reading an empty string has to replace the earlier text, not leave it standing.
        read.text = "stale";
        uint32_t end = ReadSequential(read, bytes, flags);
        EXPECT_EQ(bytes.size(), end);
        EXPECT_TRUE(read.text.empty());
        ASSERT_EQ(300u, read.shorts.size());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(static_cast<int16_t>(i * 3 - 100), read.shorts[i]) << i;
    }
}

TEST(SequentialTransfer, ReferenceLayouts)
{
    // A null reference in file-local form is 12 zero bytes.
    Reference null;
    // The fake identifier service is created further down, so this null reference is written
    // before the test has registered one.
    EXPECT_EQ(std::vector<uint8_t>(12, 0), ToVector(WriteSequential(null, kReadWriteFromSerializedFile)));

    // Without the flag: the instance ID, then 8 zero bytes.
    Reference plain;
    plain.target.SetInstanceID(-1234);
    // -1234 is 0xFFFFFB2E, stored low byte first. The ID goes out unchanged because no file lookup
    // takes place without the flag.
    const std::vector<uint8_t> plainBytes = {0x2E, 0xFB, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(plainBytes, ToVector(WriteSequential(plain, 0)));
    Reference plainRead;
    ReadSequential(plainRead, ToBytes(plainBytes), 0);
    EXPECT_EQ(-1234, plainRead.target.GetInstanceID());

    // With the flag the persistent manager turns the ID into (file, path) and back.
    FakeFileIdentifiers identifiers;
    // The identifiers object above lives to the end of the test, so it serves both the write, 1234
    // to (1, 42), and the read back to 1234.
    Reference stored;
    stored.target.SetInstanceID(1234);
    for (uint32_t swap : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        const uint32_t flags = kReadWriteFromSerializedFile | swap;
        std::vector<uint8_t> bytes = ToVector(WriteSequential(stored, flags));
        // The 4-byte file index and the 8-byte path are swapped separately. That is why the 1 ends
        // up in byte 3 and the 42 in byte 11.
        std::vector<uint8_t> expected = swap ? std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 42}
                                             : std::vector<uint8_t>{1, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(expected, bytes);
        Reference read;
        ReadSequential(read, ToBytes(bytes), flags);
        EXPECT_EQ(1234, read.target.GetInstanceID());
    }
}

TEST(SequentialTransfer, TypelessDataOfSizeZeroNeitherReadsNorAligns)
{
    dynamic_array<uint8_t> bytes = ToBytes({0x11, 0x22, 0x33, 0x44, 0x55});
    MemoryCacheReader cache(bytes);
    SequentialReader reader(0, kMemDefault);
    reader.BeginReading(cache, 0, 5);
    uint8_t first = 0;
    reader.TransferBasicData(first);
    // The position is 1 here. If the empty block aligned, it would move on to 4 and the next read
    // would return 0x55 instead of 0x22.
    reader.TransferTypelessData(0, nullptr);
    uint8_t second = 0;
    reader.TransferBasicData(second);
    EXPECT_EQ(0x22, second);

    // A non-empty block aligns after its bytes.
    uint8_t data[1] = {0};
    // The block takes the byte at offset 2, which leaves the position at 3, and the padding then
    // moves it to 4.
    reader.TransferTypelessData(1, data);
    EXPECT_EQ(0x33, data[0]);
    EXPECT_EQ(4u, reader.GetCache().GetAbsolutePosition());
    reader.End();
}

TEST(SequentialTransfer, TypelessBlockRoundTrip)
{
    dynamic_array<uint8_t> bytes;
    {
        // The writer and its cache go out of scope before the bytes are measured and read.
        MemoryCacheWriter cache(bytes);
        SequentialWriter writer(0);
        writer.BeginWriting(cache);
        uint32_t size = 5;
        uint8_t payload[5] = {1, 2, 3, 4, 5};
        // The size goes first and the payload second, as two separate calls. Five payload bytes
        // are padded to eight, so the total is 4 + 8 + 4 = 16, and the reader below has to make
        // the same calls in the same order.
        writer.TransferTypeless(&size, "m_Data");
        writer.TransferTypelessData(size, payload);
        int32_t after = 77;
        writer.TransferBasicData(after);
        EXPECT_TRUE(writer.FinishWriting());
    }
    EXPECT_EQ(4u + 8 + 4, bytes.size());
    MemoryCacheReader cache(bytes);
    SequentialReader reader(0, kMemDefault);
    reader.BeginReading(cache, 0, static_cast<uint32_t>(bytes.size()));
    uint32_t size = 0;
    reader.TransferTypeless(&size, "m_Data");
    // A fatal check, because the size just read decides how many bytes go into the five-byte
    // payload array.
    ASSERT_EQ(5u, size);
    uint8_t payload[5] = {0};
    reader.TransferTypelessData(size, payload);
    int32_t after = 0;
    reader.TransferBasicData(after);
    EXPECT_EQ(5, payload[4]);
    EXPECT_EQ(77, after);
}

TEST(SequentialTransfer, StoredCountsBeyondTheDataAllocateNothing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first case claims 0x7FFFFFFF shorts with four bytes left, the second 0xF0000000
    // characters with one byte left. The third claims three shorts, 6 bytes, where 4 remain, so
    // the limit is tested right at its edge as well as far beyond it.
    const Case cases[] = {
        {"basic elements", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}},
        {"string", {0x00, 0x00, 0x00, 0xF0, 'a'}},
        {"count one past the data", {0x03, 0x00, 0x00, 0x00, 1, 0, 2, 0}},
    };
    for (const Case& c : cases)
    {
        CapturedMessages messages;
        Aligned read; // text and shorts are read from the start for these cases
        // This element must be gone after a failed array read, which shows that the target is
        // emptied rather than left as it was.
        read.shorts.push_back(1);
        dynamic_array<uint8_t> bytes = ToBytes(c.bytes);
        MemoryCacheReader source(bytes);
        SequentialReader reader(0, kMemDefault);
        reader.BeginReading(source, 0, static_cast<uint32_t>(bytes.size()));
        if (std::string(c.what) == "string")
            reader.Transfer(read.text, "text");
        else
            reader.Transfer(read.shorts, "shorts");
        reader.End();
        // The string case does not touch shorts, so the element added above is still there and the
        // check lets that case through.
        EXPECT_TRUE(read.shorts.empty() || std::string(c.what) == "string") << c.what;
        EXPECT_TRUE(read.text.empty()) << c.what;
        EXPECT_TRUE(messages.Contains(kCorrupted)) << c.what;
        EXPECT_TRUE(messages.Contains("MemoryStream")) << c.what;
    }
}

TEST(SequentialTransfer, ArrayFromAnArmedResourceImage)
{
    ResourceImage image;
    uint8_t payload[16] = {0};
    const int32_t values[3] = {10, -20, 30};
    // The values sit 4 bytes into the image, matching the byte offset stored in the stream.
    memcpy(payload + 4, values, sizeof(values));
    image.data = payload;
    image.size = sizeof(payload);

    // count 3, byte offset 4, then a plain array that must not use the image.
    dynamic_array<uint8_t> bytes = ToBytes({3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0});
    MemoryCacheReader cache(bytes);
    SequentialReader reader(0, kMemDefault);
    reader.BeginReading(cache, 0, static_cast<uint32_t>(bytes.size()));
    // The image is set on the reader's own cache, after BeginReading has attached it to the
    // source.
    reader.GetCache().SetResourceImage(&image);
    dynamic_array<int32_t> fromImage, fromStream;
    reader.Transfer(fromImage, "image");
    // The image serves one array. If it were still in use here, the 9 would be taken as a byte
    // offset instead of as the single element.
    reader.Transfer(fromStream, "stream");
    // Both arrays take eight bytes from the stream: count and offset for the first, count and one
    // element for the second.
    EXPECT_EQ(16u, reader.End());
    ASSERT_EQ(3u, fromImage.size());
    EXPECT_EQ(-20, fromImage[1]);
    ASSERT_EQ(1u, fromStream.size());
    EXPECT_EQ(9, fromStream[0]);
}

namespace
{
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Records the call and returns a shifted ID, so a value that was written back is easy to tell
    // from one left alone: 2 becomes 1002.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t> > seen;
};

// Holds one flagged reference, an array of references without flags and a plain integer, which the
// visitor has to pass over.
struct TwoReferences
{
    PPtr<Object> strong;
    dynamic_array<PPtr<Object> > weak;
    int32_t plain = 5;
    static const char* GetTypeString() { return "TwoReferences"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(strong, "strong", kMetaFlagStrongPPtr);
        t.Transfer(weak, "weak");
        t.Transfer(plain, "plain");
    }
};
}

TEST(RemapTransfer, MetaFlagStackAccumulates)
{
    PPtrRemapTransfer remap(0, false);
    EXPECT_EQ(0u, remap.GetCurrentMetaFlags());
    // Each push combines the new flags with those already in force, so 0x40 and 0x10000 give
    // 0x10040, and a pop brings back the previous combination.
    remap.PushMetaFlag(0x40);
    remap.PushMetaFlag(0x10000);
    EXPECT_EQ(0x10040u, remap.GetCurrentMetaFlags());
    remap.PopMetaFlag();
    EXPECT_EQ(0x40u, remap.GetCurrentMetaFlags());
    remap.PopMetaFlag();
    EXPECT_EQ(0u, remap.GetCurrentMetaFlags());
    remap.PopMetaFlag(); // unbalanced: stays at the base entry
    EXPECT_EQ(0u, remap.GetCurrentMetaFlags());
}

TEST(RemapTransfer, VisitsEveryReferenceWithItsFlagsAndWritesBackOnlyWhenAsked)
{
    for (bool writeBack : {false, true})
    {
        TwoReferences value;
        value.strong.SetInstanceID(2);
        value.weak.push_back(PPtr<Object>(4));
        value.weak.push_back(PPtr<Object>());
        RecordingFunctor functor;
        PPtrRemapTransfer remap(0, writeBack);
        // The functor is handed over by address and must stay alive until the transfer is done.
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(value, "Base");
        // Fatal, because the next lines index three entries. The null reference counts as well: it
        // is reported with ID 0.
        ASSERT_EQ(3u, functor.seen.size());
        EXPECT_EQ(std::make_pair(2, 0x40u), functor.seen[0]);
        EXPECT_EQ(std::make_pair(4, 0u), functor.seen[1]);
        EXPECT_EQ(std::make_pair(0, 0u), functor.seen[2]);
        EXPECT_EQ(writeBack ? 1002 : 2, value.strong.GetInstanceID());
        EXPECT_EQ(writeBack ? 1004 : 4, value.weak[0].GetInstanceID());
        EXPECT_EQ(5, value.plain);
        // The flags pushed for the strong reference must be popped again, or they would leak into
        // the fields after it.
        EXPECT_EQ(0u, remap.GetCurrentMetaFlags());
    }
}
} // namespace sequential_transfer_tests
