#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Containers/ArchiveFormat.h"
#include "Tests/Containers/ContainerTestSupport.h"

namespace web_stream_header_tests
{
// The streamed side of the container family: the header as the web-stream
// reader parses it from the first bytes it has, the directory at the start
// of the plain data, and the LZMA-alone header of a compressed data section.

namespace
{
WebStreamHeaderResult Parse(const std::string& bytes, WebStreamHeader& header)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(bytes.data());
    return ParseWebStreamHeader(start, start + bytes.size(), header);
}

OldForm TwoLevelForm(const char* signature, uint32_t version)
{
    OldForm form;
    form.signature = signature;
    form.version = version;
    form.levelsBeforeStreaming = 1;
    form.levels = {{100, 300}, {250, 900}};
    form.completeFileSize = 4321;
    return form;
}
} // namespace

TEST(WebStreamHeader, ParsesEveryFieldOfBothSignatures)
{
    for (const char* signature : {"OrvixRaw", "OrvixWeb"})
    {
        SCOPED_TRACE(signature);
        const OldForm form = TwoLevelForm(signature, 3);
        const std::string header = form.Header();
        WebStreamHeader parsed;
        ASSERT_EQ(kWebStreamHeaderParsed, Parse(header + "data follows", parsed));
        EXPECT_TRUE(parsed.parsed);
        EXPECT_EQ(std::string(signature) == "OrvixWeb", parsed.compressed);
        EXPECT_EQ(3u, parsed.formatVersion);
        EXPECT_EQ("player 3", parsed.playerVersion);
        EXPECT_EQ("5.0.0f4", parsed.engineVersion);
        EXPECT_EQ(7u, parsed.headerWord);
        EXPECT_EQ(header.size(), parsed.headerSize);
        EXPECT_EQ(1u, parsed.levelsBeforeStreaming);
        ASSERT_EQ(2u, parsed.levels.size());
        EXPECT_EQ(250u, parsed.levels[1].compressedEnd);
        EXPECT_EQ(900u, parsed.levels[1].uncompressedEnd);
        EXPECT_EQ(4321u, parsed.completeFileSize);
    }
}

TEST(WebStreamHeader, OptionalWordsFollowTheFormatVersion)
{
    struct Case
    {
        uint32_t version;
        uint32_t completeFileSize;
    };
    // Below 2 there is no file size; from 3 a reserved word follows it.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 4321}, Case{3, 4321}})
    {
        SCOPED_TRACE(c.version);
        const std::string header = TwoLevelForm("OrvixRaw", c.version).Header();
        WebStreamHeader parsed;
        parsed.completeFileSize = 99;
        ASSERT_EQ(kWebStreamHeaderParsed, Parse(header, parsed));
        EXPECT_EQ(c.completeFileSize, parsed.completeFileSize);
        EXPECT_EQ(header.size(), parsed.headerSize);
    }
}

TEST(WebStreamHeader, DataStartsAtTheHeaderSizeWhateverTheFieldsOccupy)
{
    OldForm form = TwoLevelForm("OrvixRaw", 1);
    std::string header = form.Header();
    const size_t sizeAt = header.size() - 4 - 8 - 8 - 4 - 4; // the header size field
    const uint32_t padded = static_cast<uint32_t>(header.size() + 6);
    for (int i = 0; i < 4; ++i)
        header[sizeAt + i] = static_cast<char>(padded >> (24 - 8 * i));
    WebStreamHeader parsed;
    ASSERT_EQ(kWebStreamHeaderParsed, Parse(header + "pppppp", parsed));
    EXPECT_EQ(padded, parsed.headerSize);
}

TEST(WebStreamHeader, AskForMoreBytesUntilTheWholeHeaderIsThere)
{
    const std::string header = TwoLevelForm("OrvixWeb", 3).Header();
    for (size_t length = 0; length < header.size(); ++length)
    {
        SCOPED_TRACE(length);
        WebStreamHeader parsed;
        EXPECT_EQ(kWebStreamHeaderNeedsMoreData, Parse(header.substr(0, length), parsed));
        EXPECT_FALSE(parsed.parsed);
    }
}

TEST(WebStreamHeader, AHeaderSizeBeyondTheBytesAtHandNeedsMoreEvenWithAllFixedFields)
{
    OldForm form = TwoLevelForm("OrvixRaw", 3);
    std::string header = form.Header();
    const uint32_t claimed = static_cast<uint32_t>(header.size() + 1);
    const size_t sizeAt = header.size() - 4 - 8 - 8 - 4 - 4 - 4 - 4;
    for (int i = 0; i < 4; ++i)
        header[sizeAt + i] = static_cast<char>(claimed >> (24 - 8 * i));
    WebStreamHeader parsed;
    EXPECT_EQ(kWebStreamHeaderNeedsMoreData, Parse(header, parsed));
    EXPECT_EQ(kWebStreamHeaderParsed, Parse(header + "x", parsed));
}

TEST(WebStreamHeader, InvalidHeadersAreToldApartFromShortOnes)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"archive signature", Archive5().Build()});
    cases.push_back({"unknown signature", ByteWriter().Str("Bogus").U32(3).Data()});
    cases.push_back({"no signature can start like this", "Xrvix"});
    {
        OldForm form = TwoLevelForm("OrvixRaw", 3);
        form.levelsBeforeStreaming = 3;
        cases.push_back({"more levels before streaming than levels", form.Header()});
    }
    {
        // The header size says 20 bytes, the fixed fields alone take more.
        ByteWriter w;
        w.Str("OrvixRaw").U32(3).Str("p").Str("e").U32(0).U32(20).PadTo(64);
        cases.push_back({"header size smaller than its fields", w.Data()});
    }
    {
        // A level count whose levels would run past the header into the data.
        ByteWriter w;
        w.Str("OrvixRaw").U32(1).Str("p").Str("e").U32(0);
        const size_t sizeAt = w.Size();
        w.U32(0).U32(0).U32(0x20000000);
        w.PatchU32(sizeAt, static_cast<uint32_t>(w.Size()));
        w.PadTo(4096);
        cases.push_back({"levels past the header size", w.Data()});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WebStreamHeader parsed;
        EXPECT_EQ(kWebStreamHeaderInvalid, Parse(c.bytes, parsed));
        EXPECT_FALSE(parsed.parsed);
    }
}

TEST(StreamDirectory, ParsesEntriesAndItsOwnSize)
{
    OldForm form;
    form.SetFiles({{"a/CAB-12", "0123"}, {"CAB-12.resS", ""}, {"x", "zz"}});
    const std::string plain = form.PlainData();
    const uint8_t* start = reinterpret_cast<const uint8_t*>(plain.data());
    std::vector<StreamDirectoryEntry> entries;
    size_t directorySize = 0;
    ASSERT_EQ(kStreamDirectoryParsed, ParseStreamDirectory(start, start + plain.size(), entries, &directorySize));
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("a/CAB-12", entries[0].name);
    EXPECT_EQ(directorySize, entries[0].offset);
    EXPECT_EQ(4u, entries[0].size);
    EXPECT_EQ(0u, entries[1].size);
    EXPECT_EQ(directorySize + 4, entries[2].offset);
    EXPECT_EQ(plain.size() - form.files.size(), directorySize);

    // Any cut inside the directory waits for more data.
    for (size_t length = 0; length < directorySize; ++length)
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(kStreamDirectoryIncomplete, ParseStreamDirectory(start, start + length, entries));
    }
}

TEST(StreamDirectory, DirectoriesThatNoDataCanFixAreInvalid)
{
    struct Case
    {
        const char* what;
        std::vector<TestDirectoryEntry> entries;
    };
    const std::vector<Case> cases = {
        {"parent component", {{"../escape", 40, 1}}},
        {"inner parent component", {{"a/../../b", 40, 1}}},
        {"absolute name", {{"/etc/x", 40, 1}}},
        {"empty name", {{"", 40, 1}}},
        {"empty component", {{"a//b", 40, 1}}},
        {"dot component", {{"./a", 40, 1}}},
        {"backslash", {{"a\\..\\b", 40, 1}}},
        {"end beyond 4 GiB", {{"a", 0xFFFFFFF0u, 0x20}}},
        {"out of data order", {{"a", 60, 5}, {"b", 40, 5}}},
        {"overlapping", {{"a", 40, 10}, {"b", 45, 5}}},
        {"one file twice", {{"a/b", 40, 1}, {"a/b", 50, 1}}},
        {"one memory file twice, in two cases", {{"Data", 40, 1}, {"dATa", 50, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OldForm form;
        form.directory = c.entries;
        const std::string plain = form.PlainData() + std::string(100, '.');
        const uint8_t* start = reinterpret_cast<const uint8_t*>(plain.data());
        std::vector<StreamDirectoryEntry> entries;
        EXPECT_EQ(kStreamDirectoryInvalid, ParseStreamDirectory(start, start + plain.size(), entries));
    }
}

TEST(StreamDirectory, SafeNamesStayInsideTheirFolder)
{
    EXPECT_TRUE(IsSafeContainerFileName("CAB-1"));
    EXPECT_TRUE(IsSafeContainerFileName("a/CAB-12"));
    EXPECT_TRUE(IsSafeContainerFileName("..hidden"));
    EXPECT_TRUE(IsSafeContainerFileName(".resS"));
    EXPECT_FALSE(IsSafeContainerFileName("a/"));
    EXPECT_FALSE(IsSafeContainerFileName(".."));
    EXPECT_FALSE(IsSafeContainerFileName("x/mem:/CAB-v/CAB-v")); // would name a file of the memory file system
    EXPECT_FALSE(IsSafeContainerFileName(nullptr));
}

TEST(LzmaAloneHeader, FieldsAreLittleEndianAndTheFullSizeIsKept)
{
    const uint8_t bytes[13] = {0x5D, 0x00, 0x00, 0x80, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    LzmaAloneHeader header;
    ASSERT_TRUE(ParseLzmaAloneHeader(bytes, sizeof(bytes), header));
    EXPECT_EQ(0x5D, header.properties[0]);
    EXPECT_EQ(0x80, header.properties[3]);
    EXPECT_EQ(0x00800000u, header.dictionarySize);
    EXPECT_EQ(16u, static_cast<uint32_t>(header.uncompressedSize)); // what a 32-bit decoder uses
    EXPECT_EQ(0x0000000100000010ull, header.uncompressedSize);
    EXPECT_FALSE(ParseLzmaAloneHeader(bytes, 12, header));
}
} // namespace web_stream_header_tests
