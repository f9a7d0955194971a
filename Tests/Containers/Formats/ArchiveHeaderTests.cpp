#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include "Runtime/Containers/ArchiveReader.h"
#include "Tests/Containers/ContainerTestSupport.h"

namespace archive_header_tests
{
// The archive reader's header read: every accepted form and version, the
// byte order, and containers that are cut short or contradict themselves.

namespace
{
Archive5 ThreeFileArchive()
{
    Archive5 archive;
    archive.nodes = {{"CAB-x/a", 0, 10, 0}, {"CAB-x/dir", 10, 0, kArchiveNodeDirectory}, {"CAB-x/b", 10, 30, 0}};
    archive.SetStoredData(Pattern(40, 1), 16);
    return archive;
}
} // namespace

class ArchiveHeaderTest : public ContainerFileTest
{
protected:
    // Opens the bytes as a container; the reader stays for inspection.
    bool OpenBytes(const std::string& bytes)
    {
        m_Reader.reset(new ArchiveReader());
        return m_Reader->Open(Write("container", bytes).c_str());
    }
    std::unique_ptr<ArchiveReader> m_Reader;
};

TEST_F(ArchiveHeaderTest, Version5KeepsEveryHeaderFieldAndItsTables)
{
    Archive5 archive = ThreeFileArchive();
    ASSERT_TRUE(OpenBytes(archive.Build())) << m_Reader->GetOpenError();
    const ArchiveReader& r = *m_Reader;
    EXPECT_EQ(kArchiveHeaderReadOK, r.GetHeaderReadResult());
    EXPECT_STREQ("", r.GetOpenError());
    EXPECT_EQ("OrvixArchive", r.GetSignature());
    EXPECT_EQ(5u, r.GetFormatVersion());
    EXPECT_EQ("player 7", r.GetPlayerVersion());
    EXPECT_EQ("5.0.0f4", r.GetEngineVersion());
    EXPECT_EQ(0, memcmp(r.GetHash(), "0123456789abcdef", 16));
    EXPECT_EQ(0x11223344u, r.GetHashWord());
    EXPECT_EQ(0x55667788u, r.GetHeaderWord());
    EXPECT_EQ(21u, r.GetHeaderPosition()); // right after the signature and the position itself

    ASSERT_EQ(3u, r.GetNodes().size());
    EXPECT_EQ("CAB-x/dir", r.GetNodes()[1].name);
    EXPECT_EQ(uint32_t(kArchiveNodeDirectory), r.GetNodes()[1].flags);
    EXPECT_EQ(10u, r.GetNodes()[2].offset);
    EXPECT_EQ(30u, r.GetNodes()[2].size);
    EXPECT_EQ(3u, r.GetBlockCount());
    EXPECT_EQ((std::vector<uint64_t>{0, 16, 32, 40}), r.GetBlockStarts());
    ASSERT_EQ(4u, r.GetBlocks().size());
    EXPECT_EQ(32u, r.GetBlocks()[2].offset);
    EXPECT_EQ(40u, r.GetBlocks()[3].offset);
    EXPECT_EQ(40u, r.GetTotalUncompressedSize());
}

TEST_F(ArchiveHeaderTest, HeaderContinuesAtItsPositionAndTheDataOffsetIsUsedAsStored)
{
    Archive5 archive = ThreeFileArchive();
    archive.headerPosition = 100;
    const std::string bytes = archive.Build();
    ASSERT_TRUE(OpenBytes(bytes)) << m_Reader->GetOpenError();
    EXPECT_EQ(100u, m_Reader->GetHeaderPosition());
    // The stored bytes end the file: the data offset is absolute.
    EXPECT_EQ(bytes.size() - 40, m_Reader->GetDataOffset());
    std::string out(40, '\0');
    uint64_t read = 0;
    ASSERT_TRUE(m_Reader->Read(0, 40, &out[0], read));
    EXPECT_EQ(Pattern(40, 1), out);
}

TEST_F(ArchiveHeaderTest, U64FieldsAreReadHighWordFirst)
{
    Archive5 archive;
    archive.nodes = {{"big", 2, (uint64_t(1) << 32) + 2, 0}};
    archive.SetStoredData("abcd", 4);
    std::string bytes = archive.Build();
    // The node's size as stored: 00 00 00 01 00 00 00 02.
    const size_t at = bytes.find(std::string("\0\0\0\1\0\0\0\2", 8));
    ASSERT_NE(std::string::npos, at);
    ASSERT_TRUE(OpenBytes(bytes));
    EXPECT_EQ(4294967298ull, m_Reader->GetNodes()[0].size);
    EXPECT_EQ(2u, m_Reader->GetNodes()[0].offset);
}

TEST_F(ArchiveHeaderTest, Version5WithoutBlocksOpensButNoNodeCanBeRead)
{
    Archive5 archive;
    archive.nodes = {{"a", 0, 5, 0}};
    ASSERT_TRUE(OpenBytes(archive.Build()));
    EXPECT_EQ(0u, m_Reader->GetBlockCount());
    EXPECT_TRUE(m_Reader->GetBlockStarts().empty());
    EXPECT_TRUE(m_Reader->GetBlocks().empty());
    char out[5];
    uint64_t read = 7;
    EXPECT_FALSE(m_Reader->Read(0, 5, out, read));
    EXPECT_EQ(0u, read);
    EXPECT_FALSE(m_Reader->Read(0, 0, out, read));
}

// The old forms become one block over the files that follow the stored directory.
struct OldFormCase
{
    const char* signature;
    uint32_t version;
};

class OldFormHeaderTest : public ArchiveHeaderTest, public ::testing::WithParamInterface<OldFormCase>
{
};

TEST_P(OldFormHeaderTest, BecomesOneBlockOverTheStoredDirectory)
{
    OldForm form;
    form.signature = GetParam().signature;
    form.version = GetParam().version;
    form.SetFiles({{"CAB-1", "first file"}, {"CAB-1.resS", "second"}});
    const std::string header = form.Header();
    ASSERT_TRUE(OpenBytes(form.Build())) << m_Reader->GetOpenError();

    const ArchiveReader& r = *m_Reader;
    EXPECT_STREQ(form.signature.c_str(), r.GetSignature().c_str());
    EXPECT_EQ(form.version, r.GetFormatVersion());
    EXPECT_EQ("player 3", r.GetPlayerVersion());
    EXPECT_EQ(header.size(), r.GetHeaderSize());
    if (form.version >= 4)
    {
        EXPECT_EQ(0, memcmp(r.GetHash(), "fedcba9876543210", 16));
        EXPECT_EQ(0xCAFEBABEu, r.GetHashWord());
    }
    else
    {
        EXPECT_EQ(0u, r.GetHashWord());
    }
    EXPECT_EQ(7u, r.GetHeaderWord());

    const uint32_t base = form.directory[0].offset;
    EXPECT_EQ(header.size() + base, r.GetDataOffset());
    ASSERT_EQ(2u, r.GetNodes().size());
    EXPECT_EQ("CAB-1", r.GetNodes()[0].name);
    EXPECT_EQ(0u, r.GetNodes()[0].offset);
    EXPECT_EQ(10u, r.GetNodes()[0].size);
    EXPECT_EQ(10u, r.GetNodes()[1].offset);
    EXPECT_EQ(6u, r.GetNodes()[1].size);

    EXPECT_EQ((std::vector<uint64_t>{0, 16}), r.GetBlockStarts());
    ASSERT_EQ(2u, r.GetBlocks().size());
    const bool web = form.signature == "OrvixWeb";
    EXPECT_EQ(0u, r.GetBlocks()[0].offset);
    EXPECT_EQ(web ? 1u : 0u, r.GetBlocks()[0].compressionType);
    EXPECT_EQ(1u, r.GetBlocks()[0].flags);
    EXPECT_EQ(form.levels.back().first - base, r.GetBlocks()[1].offset);
    EXPECT_EQ(0u, r.GetBlocks()[1].compressionType);
    EXPECT_EQ(0x80000000u, r.GetBlocks()[1].flags);
}

INSTANTIATE_TEST_SUITE_P(EveryOldVersion, OldFormHeaderTest,
                         ::testing::Values(OldFormCase{"OrvixRaw", 0}, OldFormCase{"OrvixRaw", 1},
                                           OldFormCase{"OrvixRaw", 2}, OldFormCase{"OrvixRaw", 3},
                                           OldFormCase{"OrvixRaw", 4}, OldFormCase{"OrvixWeb", 1},
                                           OldFormCase{"OrvixWeb", 3}, OldFormCase{"OrvixWeb", 4}));

TEST_F(ArchiveHeaderTest, OldFormWithoutLevelsOrFilesStillOpens)
{
    OldForm form;
    form.SetFiles({});
    form.levels.clear();
    form.levelsBeforeStreaming = 0;
    ASSERT_TRUE(OpenBytes(form.Build())) << m_Reader->GetOpenError();
    EXPECT_TRUE(m_Reader->GetNodes().empty());
    EXPECT_EQ(0u, m_Reader->GetBlocks()[1].offset);
}

TEST_F(ArchiveHeaderTest, OldFormNodesStayInsideTheBlockWhenTheDirectoryHasGaps)
{
    // Files listed out of data order with a gap between them: the block
    // still reaches the end of the furthest file.
    OldForm form;
    form.SetFiles({});
    const uint32_t start = 4 + 2 * (2 + 8);
    form.directory = {{"b", start + 20, 5}, {"a", start, 5}};
    form.files = "AAAAA" + std::string(15, '-') + "BBBBB";
    form.levels = {{start + 25, start + 25}};
    ASSERT_TRUE(OpenBytes(form.Build())) << m_Reader->GetOpenError();
    EXPECT_EQ(20u, m_Reader->GetNodes()[0].offset);
    EXPECT_EQ(0u, m_Reader->GetNodes()[1].offset);
    EXPECT_EQ(25u, m_Reader->GetTotalUncompressedSize());
    char out[5];
    uint64_t read = 0;
    ASSERT_TRUE(m_Reader->Read(20, 5, out, read));
    EXPECT_EQ("BBBBB", std::string(out, 5));
}

// Bad containers fail with the result that says why, and never crash.
struct BadContainerCase
{
    const char* what;
    std::string bytes;
    int result;
};

static std::vector<BadContainerCase> BadContainers()
{
    std::vector<BadContainerCase> cases;
    cases.push_back({"empty file", "", kArchiveHeaderReadShort});
    cases.push_back({"unknown signature", ByteWriter().Str("OrvixZip").U32(5).Data(), kArchiveHeaderReadUnknownForm});
    cases.push_back({"signature without end", std::string(64, 'O'), kArchiveHeaderReadUnknownForm});
    cases.push_back({"signature cut short", "OrvixAr", kArchiveHeaderReadShort});
    {
        Archive5 archive = ThreeFileArchive();
        std::string bytes = archive.Build();
        bytes[archive.headerPosition + 3] = 6; // format version 6
        cases.push_back({"format version above 5", bytes, kArchiveHeaderReadUnknownForm});
    }
    {
        // The header would continue at the signature: its text is no version.
        Archive5 archive = ThreeFileArchive();
        archive.headerPosition = 0;
        cases.push_back({"header position 0", archive.Build(), kArchiveHeaderReadUnknownForm});
    }
    {
        // Format 4 with only 10 of its 16 hash bytes before the end of the file.
        cases.push_back({"short hash", ByteWriter().Str("OrvixRaw").U32(4).Str("p").Str("e").Bytes("0123456789").Data(),
                         kArchiveHeaderReadShort});
    }
    {
        ByteWriter w;
        w.Str("OrvixArchive").U64(21).U32(5).Str("p").Str("e").Bytes(std::string(16, 'h')).U32(0).U32(0);
        const uint32_t headerSize = static_cast<uint32_t>(w.Size() + 4 - 21);
        w.U32(headerSize).U32(0).U32(0xFFFFFFFFu).U64(0).U64(4).U32(0).Str("n");
        cases.push_back({"node count beyond the file", w.Data(), kArchiveHeaderReadShort});
    }
    {
        ByteWriter w;
        w.Str("OrvixArchive").U64(21).U32(5).Str("p").Str("e").Bytes(std::string(16, 'h')).U32(0).U32(0);
        const uint32_t headerSize = static_cast<uint32_t>(w.Size() + 4 - 21);
        w.U32(headerSize).U32(0).U32(0).U32(0xFFFFFFFFu).U64(0).U64(0);
        cases.push_back({"block count 0xFFFFFFFF", w.Data(), kArchiveHeaderReadShort});
    }
    {
        Archive5 archive = ThreeFileArchive();
        archive.blockStarts = {0, 32, 16, 40};
        cases.push_back({"block starts descending", archive.Build(), kArchiveHeaderReadUnknownForm});
    }
    {
        Archive5 archive = ThreeFileArchive();
        archive.blocks[1].offset = 50;
        cases.push_back({"block records descending", archive.Build(), kArchiveHeaderReadUnknownForm});
    }
    {
        Archive5 archive = ThreeFileArchive();
        archive.nodes[0].offset = UINT64_MAX - 4;
        cases.push_back({"node end past 2^64", archive.Build(), kArchiveHeaderReadUnknownForm});
    }
    {
        OldForm form;
        form.SetFiles({{"a", "x"}});
        std::string bytes = form.Header() + ByteWriter().U32(0x7FFFFFFF).Str("a").U32(0).Data();
        cases.push_back({"old directory count beyond the file", bytes, kArchiveHeaderReadShort});
    }
    {
        ByteWriter w;
        w.Str("OrvixRaw").U32(1).Str("p").Str("e").U32(0).U32(40).U32(0).U32(0x10000000);
        cases.push_back({"level count beyond the file", w.Data(), kArchiveHeaderReadShort});
    }
    return cases;
}

TEST_F(ArchiveHeaderTest, BadContainersAreRejectedWithTheirReason)
{
    for (const BadContainerCase& c : BadContainers())
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(OpenBytes(c.bytes));
        EXPECT_EQ(c.result, m_Reader->GetHeaderReadResult());
        EXPECT_STRNE("", m_Reader->GetOpenError());
    }
}

TEST_F(ArchiveHeaderTest, EveryCutOfTheHeaderAndTablesFailsAsShort)
{
    Archive5 archive = ThreeFileArchive();
    archive.headerPosition = 40;
    const std::string bytes = archive.Build();
    const size_t tablesEnd = bytes.size() - archive.stored.size();
    for (size_t length = 0; length < tablesEnd; ++length)
    {
        SCOPED_TRACE(length);
        ASSERT_FALSE(OpenBytes(bytes.substr(0, length)));
        EXPECT_EQ(kArchiveHeaderReadShort, m_Reader->GetHeaderReadResult());
    }
    EXPECT_TRUE(OpenBytes(bytes.substr(0, tablesEnd))) << "the stored data is not read at open";

    OldForm form;
    form.version = 4;
    form.SetFiles({{"CAB-2", "abc"}, {"b", "de"}});
    const std::string old = form.Build();
    const size_t directoryEnd = old.size() - form.files.size();
    for (size_t length = 0; length < directoryEnd; ++length)
    {
        SCOPED_TRACE(length);
        ASSERT_FALSE(OpenBytes(old.substr(0, length)));
        EXPECT_EQ(kArchiveHeaderReadShort, m_Reader->GetHeaderReadResult());
    }
}

TEST_F(ArchiveHeaderTest, CorruptedBytesNeverCrashTheOpenOrTheReads)
{
    Archive5 archive = ThreeFileArchive();
    const std::string good = archive.Build();
    const size_t tablesEnd = good.size() - archive.stored.size();
    const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    int opened = 0;
    for (size_t at = 0; at < tablesEnd; ++at)
    {
        for (uint8_t value : values)
        {
            std::string bytes = good;
            bytes[at] = static_cast<char>(value);
            if (!OpenBytes(bytes))
                continue;
            ++opened;
            // Whatever the tables say now, reading every node stays in bounds.
            for (const ArchiveNode& node : m_Reader->GetNodes())
            {
                std::string out(64, '\0');
                uint64_t read = 0;
                // A damaged archive may refuse the read; the bound below is what counts.
                (void)m_Reader->Read(node.offset, std::min<uint64_t>(node.size, out.size()), &out[0], read);
                EXPECT_LE(read, out.size());
            }
        }
    }
    EXPECT_GT(opened, 0); // corruptions of uninterpreted fields still open
}

TEST_F(ArchiveHeaderTest, MissingFileAndSecondOpenFail)
{
    ArchiveReader missing;
    EXPECT_FALSE(missing.Open((m_Root + "/nothing").c_str()));
    EXPECT_STRNE("", missing.GetOpenError());

    ASSERT_TRUE(OpenBytes(ThreeFileArchive().Build()));
    EXPECT_FALSE(m_Reader->Open((m_Root + "/container").c_str()));
    EXPECT_EQ(3u, m_Reader->GetNodes().size()); // the first open's tables stay
}
} // namespace archive_header_tests
