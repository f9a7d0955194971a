// File streams fed directly with a container's data section, on the test's
// own thread: directory parsing, file writing into "mem:/", CRC and errors.
#include <cstdio>
#include <map>
#include <memory>
#include "Runtime/Containers/CompressedFileStream.h"
#include "Runtime/Containers/UncompressedFileStream.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Containers/Streams/StreamTestSupport.h"

namespace file_stream_tests
{
namespace
{
// As a piece size this feeds everything in one call: FeedInPieces takes the smaller of the piece
// and what is left, and adding SIZE_MAX to the start position 0 ends its loop without wrapping.
const size_t kWhole = SIZE_MAX;

// The signature picks the stream class. A raw data section does not state its own length, so that
// stream is told it before any byte is fed; a compressed one takes it from its LZMA header. The
// size given is the container's whole data section, even where a test goes on to feed less.
std::unique_ptr<FileStream> MakeStreamFor(const StreamedContainer& container)
{
    if (container.form.signature == "OrvixWeb")
        return std::unique_ptr<FileStream>(new CompressedFileStreamMemory());
    UncompressedFileStream* raw = new UncompressedFileStream();
    raw->SetExpectedSize(static_cast<uint32_t>(container.dataSection.size()));
    return std::unique_ptr<FileStream>(raw);
}

// Lower-case hex without leading zeros, the form the stream's CRC message uses: 0xabcd gives
// "abcd", not "0000abcd".
std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "%x", value);
    return text;
}

// Every listed file exists under the storage directory with its bytes.
void ExpectFilesWritten(const FileStream& stream, const NamedFiles& files, const std::string& storage)
{
    std::vector<StreamFileEntry> directory;
    stream.GetDirectory(directory);
    // The loop indexes both lists with the same i, so a different count has to stop here. ASSERT
    // leaves just this helper; the calling test goes on.
    ASSERT_EQ(files.size(), directory.size());
    uint64_t total = 0;
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].first);
        EXPECT_EQ(files[i].first, directory[i].name.c_str());
        EXPECT_EQ(storage + "/" + files[i].first, directory[i].path.c_str());
        // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of thousands of
        // bytes. An absent file reads as "<missing>", so an empty file must really exist to match
        // "".
        EXPECT_TRUE(ReadMemoryFile(directory[i].path.c_str()) == files[i].second);
        total += files[i].second.size();
    }
    // Written bytes count the files' contents and not the directory in front of them: for
    // SampleFiles that is 70000 + 300001 + 0 + 4093 = 374094.
    EXPECT_EQ(total, stream.GetWrittenBytes());
}

// A directory written by hand, for layouts the builder does not make.
std::string Directory(const std::vector<TestDirectoryEntry>& entries)
{
    // The layout is a 32-bit entry count, then for each entry its name with a closing zero, its
    // offset and its size. An entry thus takes the name's length plus 9 bytes, and offsets count
    // from the start of the plain data, directory included.
    ByteWriter writer;
    writer.U32(static_cast<uint32_t>(entries.size()));
    for (const TestDirectoryEntry& entry : entries)
        writer.Str(entry.name).U32(entry.offset).U32(entry.size);
    return writer.Data();
}

// The inherited TearDown fails a test that leaves files in memory. It runs after the test body has
// returned, so streams held in local variables have already been destroyed and have removed their
// folders.
class FileStreamTest : public StreamTest
{
};
} // namespace

TEST_F(FileStreamTest, AnyPieceSizeWritesTheSameFilesIntoMemory)
{
    const NamedFiles files = SampleFiles();
    const StreamedContainer containers[] = {MakeRawContainer(files), MakeWebContainer(files)};
    for (const StreamedContainer& container : containers)
    {
        // The sizes put piece borders at many different places: inside numbers and names of the
        // directory, inside files, and at or just off powers of two. Pieces of 1 and 7 are shorter
        // than the 13-byte LZMA header, which is why FeedDataSection is used here: it lengthens
        // the first piece to 13.
        for (size_t piece : {kWhole, size_t(1), size_t(7), size_t(4093), size_t(65537), size_t(0x40000), size_t(300007)})
        {
            SCOPED_TRACE(container.form.signature + " in pieces of " + std::to_string(piece));
            std::unique_ptr<FileStream> stream = MakeStreamFor(container);
            FeedDataSection(*stream, container.dataSection, piece, container.form.signature == "OrvixWeb");
            // Processed size counts plain bytes, not the compressed bytes fed. It must be complete
            // before Finish, so no decoded data may be held back until then.
            EXPECT_EQ(container.plain.size(), stream->GetProcessedSize());
            EXPECT_EQ(stream->GetExpectedSize(), stream->GetProcessedSize());
            stream->Finish();
            ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
            // Each round can expect the same folder name because the stream of the round before
            // was destroyed and gave it up; while that stream lived, this one would get a numbered
            // folder.
            EXPECT_EQ("mem:/CAB-sample", std::string(stream->GetStorageDirectory().c_str()));
            ExpectFilesWritten(*stream, files, "mem:/CAB-sample");
            // The lock file lies beside the stream's files but is not an entry of its directory,
            // so ExpectFilesWritten does not see it.
            EXPECT_TRUE(FileExists("mem:/CAB-sample/__lock"));
            // Destroying the stream is what removes its folder, so this must come after the files
            // are read and before the folder is looked for.
            stream.reset();
            EXPECT_FALSE(DirectoryExists("mem:/CAB-sample"));
        }
    }
}

TEST_F(FileStreamTest, KindsAndSizesOfBothFamilies)
{
    const StreamedContainer web = MakeWebContainer({{"a", "bytes"}});
    CompressedFileStreamMemory compressed;
    EXPECT_EQ(kFileStreamCompressedMemory, compressed.GetKind());
    // The compressed stream's expected size comes from the data itself, so it can be compared only
    // after the header has been fed.
    FeedInPieces(compressed, web.dataSection, kWhole);
    EXPECT_EQ(web.plain.size(), compressed.GetExpectedSize());

    UncompressedFileStream raw;
    EXPECT_EQ(kFileStreamUncompressedMemory, raw.GetKind());
    raw.SetExpectedSize(1234);
    EXPECT_EQ(1234u, raw.GetExpectedSize());
    EXPECT_FALSE(IsDiskCacheFileStreamKind(compressed.GetKind()));
    EXPECT_TRUE(IsDiskCacheFileStreamKind(kFileStreamCompressedDiskCache));
    EXPECT_TRUE(IsDiskCacheFileStreamKind(kFileStreamUncompressedDiskCache));
}

// Directories of 2048 entries whose size is exactly one decoded step, and of
// 6000 entries spanning three steps.
TEST_F(FileStreamTest, DirectoriesAtAndAcrossDecodedStepBoundaries)
{
    struct Case
    {
        int entries;
        bool exactStep;
    };
    // 2048 entries of 128 bytes fill 0x40000 bytes by themselves, and the count adds 4, so the
    // exact case has to save 4 bytes in its last name. 6000 entries give 4 + 6000 * 128 = 768004
    // bytes, which lies between two steps (524288) and three (786432).
    for (const Case& c : {Case{2048, true}, Case{6000, false}})
    {
        SCOPED_TRACE(c.entries);
        NamedFiles files;
        for (int i = 0; i < c.entries; ++i)
        {
            // The letter and five digits make 6 characters, and 113 more make 119. With the
            // closing zero and two 32-bit numbers an entry comes to 128 bytes. The number stands
            // in front, so names stay distinct even when the last one is shortened.
            char name[16];
            snprintf(name, sizeof(name), "f%05d", i);
            // 119-character names: each entry takes 128 bytes.
            files.push_back({std::string(name) + std::string(113, 'n'), Pattern(size_t(i % 3) * 5, uint32_t(i))});
        }
        if (c.exactStep)
            files.back().first.resize(115); // 4 + 2047 * 128 + 124 = 0x40000
        const StreamedContainer container = MakeWebContainer(files);
        // The first file starts right behind the directory, so its offset is also the directory's
        // size.
        const uint32_t directorySize = container.form.directory[0].offset;
        if (c.exactStep)
            ASSERT_EQ(0x40000u, directorySize);
        else
            ASSERT_GT(directorySize, 2u * 0x40000u);

        // A single feed makes the stream go through all decoded steps within one call; pieces of
        // 999 bytes make it keep a partly read directory from call to call.
        for (size_t piece : {kWhole, size_t(999)})
        {
            CompressedFileStreamMemory stream;
            FeedInPieces(stream, container.dataSection, piece);
            stream.Finish();
            ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
            // The first file's name has no bundle-like part, so the folder is numbered. The number
            // is 1 in every round because the stream dies at the end of the loop body.
            ExpectFilesWritten(stream, files, "mem:/OrvixWebStream-1");
        }
    }
}

TEST_F(FileStreamTest, ZeroSizeFilesAreCreatedEmptyWhereverTheyLie)
{
    // No byte ever arrives for an empty file, so its creation cannot depend on data reaching it.
    // The last one is the hardest: it starts exactly where the plain data ends.
    const NamedFiles files = {{"first-empty", ""}, {"data", Pattern(5000, 9)}, {"middle-empty", ""},
                              {"more", Pattern(17, 4)}, {"last-empty", ""}};
    for (const StreamedContainer& container : {MakeRawContainer(files), MakeWebContainer(files)})
    {
        // A piece of 5000 equals the size of "data", so files and pieces have the same length but
        // different borders, as the directory shifts the files.
        for (size_t piece : {kWhole, size_t(1), size_t(5000)})
        {
            SCOPED_TRACE(container.form.signature + " " + std::to_string(piece));
            std::unique_ptr<FileStream> stream = MakeStreamFor(container);
            FeedDataSection(*stream, container.dataSection, piece, container.form.signature == "OrvixWeb");
            stream->Finish();
            ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
            ExpectFilesWritten(*stream, files, "mem:/OrvixWebStream-1");
            EXPECT_TRUE(FileExists("mem:/OrvixWebStream-1/last-empty"));
        }
    }
}

// The plain data is kept until the directory parses; a file that begins
// before that point gets those bytes too, not only the last piece's.
TEST_F(FileStreamTest, AFileCoveringTheDirectoryGetsAllItsBytes)
{
    // This first directory serves just to measure the size. Offsets and sizes have a fixed width,
    // so the real values give the same length: 4 + 2 * (5 + 1 + 8) = 32 bytes. "whole" then covers
    // bytes 0 to 36 and "after" bytes 37 to 39.
    const std::string directory = Directory({{"whole", 0, 0}, {"after", 0, 5}});
    const uint32_t size = static_cast<uint32_t>(directory.size());
    const std::string plain = Directory({{"whole", 0, size + 5}, {"after", size + 5, 3}}) + "12345" + "abc";
    UncompressedFileStream stream;
    stream.SetExpectedSize(static_cast<uint32_t>(plain.size()));
    // With one byte per feed, the 32 directory bytes that also belong to "whole" have all come in
    // earlier calls or in the very call that completes the directory.
    FeedInPieces(stream, plain, 1);
    stream.Finish();
    ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
    EXPECT_EQ(plain.substr(0, size + 5), ReadMemoryFile("mem:/OrvixWebStream-1/whole"));
    EXPECT_EQ("abc", ReadMemoryFile("mem:/OrvixWebStream-1/after"));
}

TEST_F(FileStreamTest, AFileSpanningThreeFeedsIsCompleteAfterTheThird)
{
    const NamedFiles files = {{"a", Pattern(10, 1)}, {"big", Pattern(300, 2)}, {"c", Pattern(10, 3)}};
    const StreamedContainer container = MakeRawContainer(files);
    const uint32_t bigStart = container.form.directory[1].offset;
    UncompressedFileStream stream;
    stream.SetExpectedSize(static_cast<uint32_t>(container.plain.size()));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(container.plain.data());
    // The directory takes 4 + 10 + 12 + 10 = 36 bytes and "a" takes 10, so "big" starts at 46 and
    // the cuts are 0, 146, 246 and 356. The first feed holds the directory, all of "a" and 100
    // bytes of "big"; the second lies wholly inside "big"; the third brings its last 100 bytes and
    // "c".
    const size_t cuts[] = {0, bigStart + 100u, bigStart + 200u, container.plain.size()};

    std::vector<StreamFileEntry> directory;
    for (int feed = 0; feed < 3; ++feed)
    {
        stream.Feed(bytes + cuts[feed], cuts[feed + 1] - cuts[feed]);
        stream.GetDirectory(directory);
        // The same vector is passed after each feed and must still hold three entries, so
        // GetDirectory replaces its contents instead of appending to them.
        ASSERT_EQ(3u, directory.size());
        EXPECT_FALSE(directory[0].path.empty());
        // An entry's path stays empty until the file is complete, so callers can use it to tell
        // which files are ready to read before the stream has finished.
        EXPECT_EQ(feed == 2, !directory[1].path.empty()) << "after feed " << feed;
    }
    EXPECT_EQ(files[1].second, ReadMemoryFile("mem:/OrvixWebStream-1/big"));
    stream.Finish();
    EXPECT_FALSE(stream.HasError());
}

TEST_F(FileStreamTest, MemoryDirectoryIsNamedAfterTheBundleOrNumbered)
{
    struct Case
    {
        const char* firstName;
        const char* storage;
    };
    // The folder takes the last path component of the first file's name if that contains a
    // bundle-like part, which need not be at its start, as "my-CustomAssetBundle-9" shows.
    // Otherwise it is numbered.
    const Case cases[] = {
        {"a/CAB-12", "mem:/CAB-12"},
        {"x", "mem:/OrvixWebStream-1"},
        {"BuildPlayer-Level1", "mem:/BuildPlayer-Level1"},
        {"dir/my-CustomAssetBundle-9", "mem:/my-CustomAssetBundle-9"},
        {"CAB-folder/inner", "mem:/OrvixWebStream-1"}, // only the last component counts
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstName);
        const StreamedContainer container = MakeRawContainer({{c.firstName, "abc"}, {"second", "de"}});
        std::unique_ptr<FileStream> stream = MakeStreamFor(container);
        FeedInPieces(*stream, container.dataSection, kWhole);
        stream->Finish();
        EXPECT_EQ(c.storage, std::string(stream->GetStorageDirectory().c_str()));
        // Only the folder's name is shortened to the last component. The file keeps its full name
        // below it, as in "mem:/CAB-12/a/CAB-12".
        EXPECT_EQ("abc", ReadMemoryFile(std::string(c.storage) + "/" + c.firstName));
    }

    // Names in use are not taken again while their streams live.
    const StreamedContainer bundle = MakeRawContainer({{"CAB-7", "x"}});
    std::unique_ptr<FileStream> first = MakeStreamFor(bundle);
    std::unique_ptr<FileStream> second = MakeStreamFor(bundle);
    std::unique_ptr<FileStream> third = MakeStreamFor(bundle);
    // The name depends on the first entry, which is known only from fed data, so the order of
    // these feeds decides who gets "CAB-7" and who gets which number.
    FeedInPieces(*first, bundle.dataSection, kWhole);
    FeedInPieces(*second, bundle.dataSection, kWhole);
    FeedInPieces(*third, bundle.dataSection, kWhole);
    EXPECT_EQ("mem:/CAB-7", std::string(first->GetStorageDirectory().c_str()));
    EXPECT_EQ("mem:/OrvixWebStream-1", std::string(second->GetStorageDirectory().c_str()));
    EXPECT_EQ("mem:/OrvixWebStream-2", std::string(third->GetStorageDirectory().c_str()));
    // Removing the middle stream must take away its own folder alone; the two reads below check
    // that its neighbours keep their files.
    second.reset();
    EXPECT_EQ("x", ReadMemoryFile("mem:/CAB-7/CAB-7"));
    EXPECT_EQ("x", ReadMemoryFile("mem:/OrvixWebStream-2/CAB-7"));
}

// A file entry keeps the first 1039 characters of a path. A name whose path
// would be cut is not written there, where two such names would meet in one
// file; the other files are still written.
TEST_F(FileStreamTest, ANameWhosePathWouldBeCutFailsTheStreamWithoutWritingIt)
{
    // The two long names differ just in their 1105th character. Behind the 22 characters of
    // "mem:/OrvixWebStream-1/" that lies far beyond the 1039 a path can hold, so both paths would
    // be cut to the same text.
    const std::string longName = "CAB-" + std::string(1100, 'n');
    const StreamedContainer container = MakeRawContainer({{longName + "1", "abc"}, {longName + "2", "de"}, {"short", "f"}});
    std::unique_ptr<FileStream> stream = MakeStreamFor(container);
    FeedInPieces(*stream, container.dataSection, kWhole);
    stream->Finish();
    EXPECT_EQ("Couldn't open the cache file!", std::string(stream->GetError().c_str()));
    // The bundle's folder, named after the first file, would be cut too: a numbered one is taken.
    EXPECT_EQ("mem:/OrvixWebStream-1", std::string(stream->GetStorageDirectory().c_str()));
    std::vector<StreamFileEntry> directory;
    stream->GetDirectory(directory);
    ASSERT_EQ(3u, directory.size());
    // The empty path is how a caller learns which entries were not written, since the stream's
    // error text names no file.
    EXPECT_TRUE(directory[0].path.empty());
    EXPECT_TRUE(directory[1].path.empty());
    EXPECT_EQ("f", ReadMemoryFile("mem:/OrvixWebStream-1/short"));
    // Of the three files only "short" with its single byte counts as written.
    EXPECT_EQ(1u, stream->GetWrittenBytes());
}

TEST_F(FileStreamTest, TheCRCCoversTheFilesBytesInDirectoryOrder)
{
    const NamedFiles files = {{"one", Pattern(100, 1)}, {"two", Pattern(200000, 2)}, {"three", "3"}};
    for (const StreamedContainer& container : {MakeRawContainer(files), MakeWebContainer(files)})
    {
        SCOPED_TRACE(container.form.signature);
        // The right value is computed over the files' bytes without the directory, so a stream
        // that included the directory would fail the first case.
        const uint32_t right = container.FilesCRC();
        struct Case
        {
            uint32_t expected;
            std::string error;
        };
        const Case cases[] = {
            {right, ""},
            {0, ""}, // no check
            {0x1234abcd, "CRC Mismatch. Provided 1234abcd, calculated " + Hex(right) +
                             " from downloaded data. Will not load AssetBundle"},
        };
        for (const Case& c : cases)
        {
            // With pieces of 777 bytes the 200000 bytes of "two" come in many parts, so the CRC
            // has to be carried on from feed to feed and from file to file.
            for (size_t piece : {kWhole, size_t(777)})
            {
                std::unique_ptr<FileStream> stream = MakeStreamFor(container);
                stream->SetExpectedCRC(c.expected);
                FeedInPieces(*stream, container.dataSection, piece);
                stream->Finish();
                // For the first two cases this also requires an empty error text, not merely that
                // no error is flagged.
                EXPECT_EQ(c.error, stream->GetError().c_str());
                EXPECT_EQ(!c.error.empty(), stream->HasError());
            }
        }
    }
}

TEST_F(FileStreamTest, BrokenLzmaDataEndsWithItsErrorAndStopsTheStream)
{
    const StreamedContainer container = MakeWebContainer(SampleFiles());
    std::string badProperties = container.dataSection;
    // 0xe1 is 225, one more than the largest valid value, 9 * 5 * 5 - 1 = 224.
    badProperties[0] = '\xe1'; // lc/lp/pb beyond 9 * 5 * 5
    std::string badFirstByte = container.dataSection;
    // The header has 5 property bytes and 8 size bytes, so index 13 is the first coded byte.
    badFirstByte[13] = '\x01'; // the range coder's first byte is always 0
    std::string corruptMiddle = container.dataSection;
    // Subtracting from 0xff is sure to change a byte, because no whole number equals 255 minus
    // itself. The data section must be longer than 2400 bytes for these indices.
    for (size_t i = 2000; i < 2400; ++i)
        corruptMiddle[i] = static_cast<char>(0xff - corruptMiddle[i]);

    struct Case
    {
        const char* what;
        std::string data;
        std::string error; // empty: any error
    };
    // The property text in the second case is the five header bytes in hex: the bad e1, then the
    // dictionary size 1 << 16 with its low byte first, 00 00 01 00. The short header reports "got
    // 5" because all its bytes come in one feed.
    const Case cases[] = {
        {"short header", container.dataSection.substr(0, 5),
         "Invalid Orvix Web File (LZMA header to short, got 5, needed 13)."},
        {"bad properties", badProperties,
         "Invalid Orvix Web File (Couldn't Decode LZMA Header, Error 4, props: e100000100)"},
        {"bad first byte", badFirstByte, "Invalid Orvix Web File (Decompression Failure)."},
        {"corrupt middle", corruptMiddle, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompressedFileStreamMemory stream;
        // Corrupt bytes may still decode to something of the right length. The CRC makes sure that
        // such a stream fails at Finish too, which is why the last case accepts any error.
        stream.SetExpectedCRC(container.FilesCRC());
        FeedInPieces(stream, c.data, 4096);
        stream.Finish();
        ASSERT_TRUE(stream.HasError());
        if (!c.error.empty())
        {
            EXPECT_EQ(c.error, stream.GetError().c_str());
        }
        // Nothing more is taken once failed.
        const uint32_t processed = stream.GetProcessedSize();
        // The intact data is offered here, so an unchanged size shows that the failure itself
        // stops the stream, not the quality of the new bytes.
        FeedInPieces(stream, container.dataSection, kWhole);
        EXPECT_EQ(processed, stream.GetProcessedSize());
    }
}

TEST_F(FileStreamTest, BadDirectoriesFailAsSoonAsTheyAreRead)
{
    struct Case
    {
        const char* what;
        std::string plain;
    };
    const std::string body(64, 'b');
    // Two one-letter entries take 24 bytes, so the offsets from 30 on lie behind the directory and
    // each case has just the flaw it names. With the 64 body bytes the plain data is 88 bytes
    // long: "b" at 34 with 4000 bytes runs past it, and in the overlapping case "a" covers 30 to
    // 37 while "b" starts at 34.
    const Case cases[] = {
        {"out of data order", Directory({{"a", 40, 4}, {"b", 30, 4}}) + body},
        {"overlapping", Directory({{"a", 30, 8}, {"b", 34, 4}}) + body},
        {"leaves its folder", Directory({{"../evil", 30, 4}}) + body},
        {"absolute name", Directory({{"/etc/x", 30, 4}}) + body},
        {"past the end of the data", Directory({{"a", 30, 4}, {"b", 34, 4000}}) + body},
        {"more entries than the data holds", ByteWriter().U32(0x10000000).Data() + body},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UncompressedFileStream raw;
        raw.SetExpectedSize(static_cast<uint32_t>(c.plain.size()));
        FeedInPieces(raw, c.plain, 1);
        // Finish has not been called, so the error must come from Feed.
        EXPECT_EQ("Invalid Orvix Web File (Can't read Directory).", std::string(raw.GetError().c_str()));
        EXPECT_TRUE(raw.GetStorageDirectory().empty());

        CompressedFileStreamMemory compressed;
        FeedDataSection(compressed, LzmaAloneEncode(c.plain), 3, true);
        EXPECT_EQ("Invalid Orvix Web File (Can't read Directory).", std::string(compressed.GetError().c_str()));
        // Both streams are still alive here, so an empty list means that neither created anything,
        // not that it was cleaned up afterwards.
        EXPECT_TRUE(ListMemoryFiles().empty());
    }
}

// The directory itself is read before the rest has arrived: a count that no
// amount of this stream's data can hold fails at once.
TEST_F(FileStreamTest, AnImpossibleEntryCountFailsWithoutWaitingForMoreData)
{
    UncompressedFileStream raw;
    raw.SetExpectedSize(1000);
    // The smallest entry is an empty name's closing zero and two 32-bit numbers, 9 bytes, so 4 +
    // 200 * 9 = 1804 exceeds the expected 1000. The 100 entries below need at least 904 and could
    // still arrive, so that stream has to wait without an error.
    const std::string count = ByteWriter().U32(200).Data(); // 200 entries take at least 1804 bytes
    FeedInPieces(raw, count, kWhole);
    EXPECT_TRUE(raw.HasError());

    UncompressedFileStream fits;
    fits.SetExpectedSize(1000);
    FeedInPieces(fits, ByteWriter().U32(100).Data(), kWhole);
    EXPECT_FALSE(fits.HasError());
}

TEST_F(FileStreamTest, DataThatEndsEarlyFailsAtFinish)
{
    const NamedFiles files = {{"a", Pattern(3000, 1)}, {"b", Pattern(3000, 2)}};
    const StreamedContainer web = MakeWebContainer(files);
    const StreamedContainer raw = MakeRawContainer(files);
    struct Case
    {
        const char* what;
        const StreamedContainer& container;
        size_t bytes;
        const char* error;
    };
    // The raw plain data is 24 bytes of directory and 6000 of files, so 10 bytes end inside the
    // first entry and 5924 inside "b". 16 compressed bytes are the header and 3 coded bytes, too
    // few for the range coder, which reads 5 before it can decode.
    const Case cases[] = {
        {"raw inside the directory", raw, 10, "Invalid Orvix Web File (Can't read Directory)."},
        {"raw inside a file", raw, raw.plain.size() - 100,
         "Invalid Orvix Web File (File data missing at the end of the stream)."},
        {"compressed inside the directory", web, 16, "Invalid Orvix Web File (Can't read Directory)."},
        {"compressed inside a file", web, web.dataSection.size() / 2,
         "Invalid Orvix Web File (File data missing at the end of the stream)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FileStream> stream = MakeStreamFor(c.container);
        FeedInPieces(*stream, c.container.dataSection.substr(0, c.bytes), 1000);
        // Until Finish is called the rest might still come, so data that stops early is not yet an
        // error.
        EXPECT_FALSE(stream->HasError()) << stream->GetError().c_str();
        EXPECT_NE(stream->GetExpectedSize(), stream->GetProcessedSize());
        stream->Finish();
        EXPECT_EQ(c.error, std::string(stream->GetError().c_str()));
    }
}

TEST_F(FileStreamTest, OnlyTheLowWordOfTheLzmaSizeCounts)
{
    // A directory of no entries and 12 more bytes: 16 bytes of plain data.
    const std::string plain = ByteWriter().U32(0).Data() + "twelve bytes";
    std::string data = LzmaAloneEncode(plain);
    // The size field is 8 bytes with the low byte first: the low word is 16 and the high word 1.
    // The explicit length is needed because a plain C string would end at the first zero byte.
    const std::string size = std::string("\x10\x00\x00\x00\x01\x00\x00\x00", 8);
    data.replace(5, 8, size);
    CompressedFileStreamMemory stream;
    FeedInPieces(stream, data, kWhole);
    EXPECT_EQ(16u, stream.GetExpectedSize());
    EXPECT_EQ(16u, stream.GetProcessedSize());
    stream.Finish();
    EXPECT_FALSE(stream.HasError()) << stream.GetError().c_str();
}

// The dictionary a header states is only an upper bound: a stream of known
// size never needs more than that size, however much the header asks for.
TEST_F(FileStreamTest, AHugeStatedDictionaryIsNotAllocatedForASmallStream)
{
    const NamedFiles files = {{"a", Pattern(3000, 5)}, {"b", "bb"}};
    const StreamedContainer container = MakeWebContainer(files);
    std::string data = container.dataSection;
    data.replace(1, 4, std::string("\x00\x00\x00\x40", 4)); // 1 GiB
    BaseAllocator* allocator = GetHeapManager().GetAllocator(kMemFile);
    ASSERT_NE(nullptr, allocator);

    CompressedFileStreamMemory stream;
    // Measured after the stream is built, so the difference covers just what reading the header
    // allocates. The 13 header bytes are fed alone for the same reason.
    const size_t before = allocator->GetAllocatedMemorySize();
    FeedInPieces(stream, data.substr(0, 13), kWhole);
    // The plain data is 3026 bytes, so a buffer bounded by it stays far below this limit of 1 MiB,
    // while the stated dictionary would exceed it a thousandfold.
    EXPECT_LT(allocator->GetAllocatedMemorySize() - before, size_t(1) << 20);
    // The rest must still decode correctly with the smaller buffer.
    FeedInPieces(stream, data.substr(13), 500);
    stream.Finish();
    ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
    ExpectFilesWritten(stream, files, "mem:/OrvixWebStream-1");
}

TEST_F(FileStreamTest, BytesAfterTheStatedSizeAreIgnored)
{
    const NamedFiles files = {{"a", Pattern(1000, 5)}};
    const StreamedContainer container = MakeWebContainer(files);
    CompressedFileStreamMemory stream;
    // Pieces of 333 bytes bring further feeds made up wholly of surplus bytes after the stream is
    // complete; these must neither raise an error nor count as processed.
    FeedInPieces(stream, container.dataSection + Pattern(5000, 77), 333);
    EXPECT_EQ(container.plain.size(), stream.GetProcessedSize());
    stream.Finish();
    ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
    ExpectFilesWritten(stream, files, "mem:/OrvixWebStream-1");
}

TEST_F(FileStreamTest, AStreamOfUnknownSizeEndsAtItsEndMark)
{
    const NamedFiles files = {{"a", Pattern(90000, 5)}, {"b", "bb"}};
    const StreamedContainer container = MakeWebContainer(files, 1u << 16, kLzmaSizeUnknown);

    CompressedFileStreamMemory whole;
    FeedInPieces(whole, container.dataSection, 1000);
    EXPECT_EQ(container.plain.size(), whole.GetProcessedSize());
    // The header gives no size, so the expected size can match only once the end mark has been
    // reached.
    EXPECT_EQ(whole.GetProcessedSize(), whole.GetExpectedSize());
    whole.Finish();
    ASSERT_FALSE(whole.HasError()) << whole.GetError().c_str();
    ExpectFilesWritten(whole, files, "mem:/OrvixWebStream-1");

    // Without its end mark the stream never counts as complete.
    CompressedFileStreamMemory cut;
    FeedInPieces(cut, container.dataSection.substr(0, container.dataSection.size() - 20), 1000);
    EXPECT_NE(cut.GetProcessedSize(), cut.GetExpectedSize());
}

TEST_F(FileStreamTest, PlainDataBeyondTheExpectedSizeIsLoggedAndDropped)
{
    // A directory of no entries, then bytes that belong to no file.
    const std::string plain = ByteWriter().U32(0).Data() + Pattern(30, 1);
    UncompressedFileStream stream;
    stream.SetExpectedSize(10);
    CapturedConsole console;
    // The size is checked against what earlier feeds have processed. Nothing was processed before
    // this feed, so its 20 bytes are all taken although 10 were expected; the next feed finds 20
    // against 10, logs it and drops its 14 bytes.
    FeedInPieces(stream, plain.substr(0, 20), kWhole);
    EXPECT_FALSE(console.Contains("Processing more than expected"));
    ASSERT_FALSE(stream.HasError()) << stream.GetError().c_str();
    FeedInPieces(stream, plain.substr(20), kWhole);
    EXPECT_TRUE(console.Contains("Processing more than expected, 20 < 10")) << console.Text();
    EXPECT_EQ(20u, stream.GetProcessedSize());
}

// Streams with an 8 MiB dictionary share one kept buffer; a second stream
// decoding at the same time must get a buffer of its own.
TEST_F(FileStreamTest, StreamsWithEightMiBDictionariesDecodeSideBySide)
{
    const NamedFiles filesA = {{"CAB-a", Pattern(200000, 11)}, {"a2", std::string(100000, 'a')}};
    const NamedFiles filesB = {{"CAB-b", Pattern(150000, 12)}, {"b2", std::string(120000, 'b')}};
    const StreamedContainer a = MakeWebContainer(filesA, 0x800000);
    const StreamedContainer b = MakeWebContainer(filesB, 0x800000);
    // Makes sure that the encoder stated 0x800000, low byte first, since the test is about streams
    // with exactly this dictionary size.
    ASSERT_EQ(std::string("\x00\x00\x80\x00", 4), a.dataSection.substr(1, 4));

    // The second round starts after both streams of the first are destroyed, so it also covers
    // taking up a buffer that was used before.
    for (int round = 0; round < 2; ++round)
    {
        CompressedFileStreamMemory streamA;
        CompressedFileStreamMemory streamB;
        const size_t piece = 10000;
        for (size_t at = 0; at < std::max(a.dataSection.size(), b.dataSection.size()); at += piece)
        {
            // The two data sections differ in length, and substr throws when it starts beyond the
            // end, so the shorter stream drops out of the loop early.
            if (at < a.dataSection.size())
                FeedInPieces(streamA, a.dataSection.substr(at, piece), kWhole);
            if (at < b.dataSection.size())
                FeedInPieces(streamB, b.dataSection.substr(at, piece), kWhole);
        }
        streamA.Finish();
        streamB.Finish();
        ASSERT_FALSE(streamA.HasError()) << streamA.GetError().c_str();
        ASSERT_FALSE(streamB.HasError()) << streamB.GetError().c_str();
        ExpectFilesWritten(streamA, filesA, "mem:/CAB-a");
        ExpectFilesWritten(streamB, filesB, "mem:/CAB-b");
    }
}

TEST_F(FileStreamTest, ACancelledStreamTakesNothingMoreAndFinishesNothing)
{
    const StreamedContainer container = MakeWebContainer(SampleFiles());
    for (const StreamedContainer& c : {container, MakeRawContainer(SampleFiles())})
    {
        std::unique_ptr<FileStream> stream = MakeStreamFor(c);
        // A CRC meant not to match, so that a check made in spite of the cancel would show up as
        // an error.
        stream->SetExpectedCRC(0x12345678);
        const size_t half = c.dataSection.size() / 2;
        FeedInPieces(*stream, c.dataSection.substr(0, half), kWhole);
        const uint32_t processed = stream->GetProcessedSize();
        stream->Cancel();
        EXPECT_TRUE(stream->IsCancelled());
        FeedInPieces(*stream, c.dataSection.substr(half), kWhole);
        EXPECT_EQ(processed, stream->GetProcessedSize());
        // Half of the data was not taken, so Finish would otherwise report file data missing at
        // the end.
        stream->Finish();
        EXPECT_FALSE(stream->HasError()); // no CRC verdict on a cancelled stream
        // Cancelling leaves the folder in place; it goes away when the stream is destroyed.
        EXPECT_TRUE(DirectoryExists("mem:/CAB-sample"));
    }
}
} // namespace file_stream_tests
