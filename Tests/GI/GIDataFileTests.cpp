/*
 * Builds small GI data files byte by byte, loads them through a RadiosityDataStore and checks the
 * loaded data, the console messages and the allocator's live count. A test writes its files first,
 * then loads, then looks the system up by the one shared GUID. Failed loads must leave no entry
 * and no live allocation behind. The last two tests drive OrvixGeoStream directly on a file of
 * their own, without the store.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/GIKit/KitObjects.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/OrvixGeoStream.h"
#include "Runtime/GI/Enlighten/RadiosityDataStore.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/GI/GIFileFixtures.h"

namespace gi_data_file_tests
{
using namespace GIFileFixtures;

class GIDataFileTest : public GIFolderTest
{
protected:
    // Tagged kinds carry a platform suffix in their name, as in `.rsc.neo`. Here rsc, iws and rpc
    // are written tagged; rnt, ecm and vis are not.
    void Write(const char* kind, bool tagged, const Bytes& bytes) { WriteGIFile(root, TestGuid(), kind, tagged, bytes); }
    // A core whose albedo texture is 4 x 2, a 2 x 1 normal texture and a texel ID map of 0 x 5.
    void WriteSystem()
    {
        Write("rsc", true, SystemCore(4, 2, 8, Hash128()));
        // Width and height come first, then one 32-bit value per texel: 7 is texel 0 and 9 is
        // texel 1.
        Write("rnt", false, Bytes().U32(2).U32(1).U32(7).U32(9));
        Write("ecm", false, Bytes().U32(0).U32(5));
    }

    // GoogleTest builds a new fixture for each test, so nothing loaded by one test is seen by the
    // next.
    RadiosityDataStore store;
};

TEST(GIDataFolder, TheFolderSitsBesideTheSceneAndUnsafeNamesHaveNone)
{
    // The last part of the scene path is replaced by Lightmaps, so A/B/Level1 gives A/B/Lightmaps.
    EXPECT_EQ(PathToAbsolute("Scenes/Lightmaps"), GetGIDataFolder("Scenes/Level1"));
    EXPECT_EQ(PathToAbsolute("A/B/Lightmaps"), GetGIDataFolder("A/B/Level1"));
    EXPECT_EQ(PathToAbsolute("Lightmaps"), GetGIDataFolder("mainData"));
    for (const char* unsafe : {"", "../Level1", "Scenes/../../Level1", "/abs/Level1", "Scenes//Level1", "..", "Scenes/"})
        EXPECT_EQ("", GetGIDataFolder(unsafe)) << unsafe;
}

TEST(GIDataFolder, FileNamesAndPlatformTags)
{
    // The subfolder is the first two hex digits of the GUID.
    EXPECT_EQ("3f/3f0a1122334455667788990011223344.rsc.neo", GetGIFileName(TestGuid(), "rsc", true));
    EXPECT_EQ("3f/3f0a1122334455667788990011223344.vis", GetGIFileName(TestGuid(), "vis", false));
    // The table starts at index -2, hence the offset of 2 below: -1 and 5 both give "neo", while
    // -2 and 6 lie outside the known range and give "nil".
    const char* expected[] = {"nil", "neo", "ref", "sse", "360", "ps3", "wiu", "neo", "nil"};
    for (int index = -2; index <= 6; ++index)
        EXPECT_STREQ(expected[index + 2], GetGIPlatformTag(index)) << index;
}

TEST_F(GIDataFileTest, ASystemLoadsItsCoreNormalsAndTexelIds)
{
    WriteSystem();
    CapturedConsole console;
    ASSERT_TRUE(store.LoadSystemCore(folder, TestGuid())) << console.Text();
    RadiosityData* data = store.FindSystemData(TestGuid());
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, data->systemCore);
    ASSERT_EQ(3u, data->systemCore->blocks.size());
    EXPECT_EQ(8u, data->systemCore->blocks[0].length);
    EXPECT_EQ(nullptr, data->systemCore->blocks[1].data); // optional, not asked for
    ASSERT_NE(nullptr, data->normalTexture);
    EXPECT_EQ(2, data->normalTexture->width);
    EXPECT_EQ(9u, data->normalTexture->texels[1]);
    ASSERT_NE(nullptr, data->texelIdMap);
    EXPECT_EQ(5, data->texelIdMap->height);
    // A map of 0 x 5 has no values to store, so the map object exists but its value pointer stays
    // null.
    EXPECT_EQ(nullptr, data->texelIdMap->values);
    EXPECT_TRUE(store.GetLoadedSystems().Contains(TestGuid()));
    EXPECT_EQ("", console.Text());

    // Both run-time buffers come with the first asked for, zeroed, 4 x 2 texels.
    uint8_t* albedo = static_cast<uint8_t*>(store.GetAlbedoBuffer(*data));
    ASSERT_NE(nullptr, albedo);
    EXPECT_NE(nullptr, data->emissiveTextureData);
    // 4 x 2 texels of 4 bytes each make the 32 bytes compared.
    EXPECT_EQ(std::vector<uint8_t>(32, 0), std::vector<uint8_t>(albedo, albedo + 32));
    EXPECT_EQ(albedo, store.GetAlbedoBuffer(*data));
    store.ClearAll();
    EXPECT_EQ(0, allocator.live);
}

TEST_F(GIDataFileTest, AMissingFileAndABadFrameAreReported)
{
    CapturedConsole console;
    EXPECT_FALSE(store.LoadInputWorkspace(folder, TestGuid()));
    EXPECT_EQ(1, console.Count("Failed opening GI file: '3f/3f0a1122334455667788990011223344.iws.neo'.\n"))
        << console.Text();

    // Each frame has one thing wrong: the tag, a version one too low or a version one too high.
    // Version 15 has to match exactly.
    const struct
    {
        uint32_t tag;
        uint32_t version;
    } frames[] = {{0xAD105175u, 15}, {Enlighten::kKitObjectTag, 14}, {Enlighten::kKitObjectTag, 16}};
    for (const auto& frame : frames)
    {
        Bytes file;
        file.U32(frame.tag).U32(frame.version).Zeros(16).Block(4);
        // With the block above this makes six, as many as the good file below has, so only the
        // frame can be the cause of the failure.
        for (int i = 0; i < 5; ++i)
            file.Block(0);
        Write("iws", true, file);
        EXPECT_FALSE(store.LoadInputWorkspace(folder, TestGuid()));
    }
    EXPECT_EQ(3, console.Count("Failed reading from: '3f/3f0a1122334455667788990011223344.iws.neo'.\n"))
        << console.Text();
    EXPECT_EQ(nullptr, store.FindSystemData(TestGuid()));
    EXPECT_EQ(0, allocator.live);

    Bytes good;
    good.Header(15, 16).Block(4).Block(3).Block(3).Block(6, 0x11).Block(1).Block(1);
    Write("iws", true, good);
    ASSERT_TRUE(store.LoadInputWorkspace(folder, TestGuid()));
    const Enlighten::InputWorkspace* workspace = store.FindSystemData(TestGuid())->inputWorkspace;
    ASSERT_NE(nullptr, workspace);
    // The file does hold 3 bytes for this block, but an optional block that was not asked for is
    // skipped. The reader must still step over its length, or block 3 would not come out right.
    EXPECT_EQ(nullptr, workspace->blocks[1].data);
    ASSERT_EQ(6u, workspace->blocks[3].length); // the third optional block
    EXPECT_EQ(0x11, static_cast<const uint8_t*>(workspace->blocks[3].data)[5]);
}

TEST_F(GIDataFileTest, AMissingNormalTextureDropsTheWholeSystem)
{
    WriteSystem();
    std::filesystem::remove(root + "/Scenes/Lightmaps/" + GetGIFileName(TestGuid(), "rnt", false).c_str());
    // The length says 3 bytes and four follow; the spare byte does not make the load fail.
    Write("vis", false, Bytes().U32(3).U32(0x00ABCDEF));
    CapturedConsole console;
    // Visibility goes in first so that the system already holds something. The failing core load
    // must drop that as well, which the null lookup and the live count of 0 show.
    ASSERT_TRUE(store.LoadVisibility(folder, TestGuid()));
    EXPECT_FALSE(store.LoadSystemCore(folder, TestGuid()));
    EXPECT_EQ(nullptr, store.FindSystemData(TestGuid()));
    EXPECT_FALSE(store.GetLoadedSystems().Contains(TestGuid()));
    EXPECT_EQ(1, console.Count("Failed opening GI file: '3f/3f0a1122334455667788990011223344.rnt'.\n"));
    EXPECT_EQ(0, allocator.live);
}

// Short files and sizes that overflow 32 bits or run past the file fail,
// free what they read, and never ask for more memory than the file holds.
TEST_F(GIDataFileTest, ShortAndOversizedFilesAreRefused)
{
    WriteSystem();
    // Several sizes look harmless once multiplied in 32 bits: 0x40000000 x 0x40000000 x 4 and
    // 65536 x 65536 both wrap to 0. 0xFFFFFFFD is -3 when signed, and -3 x -3 gives 9 values,
    // exactly the 36 bytes present, so the sign of each side has to be checked before the product.
    const struct
    {
        const char* kind;
        Bytes bytes;
    } cases[] = {
        {"rnt", Bytes().U32(2).U32(1).U32(7).U16(0).Zeros(1)},         // one byte short
        {"rnt", Bytes().U32(0x40000000).U32(0x40000000).U32(1)},      // w x h x 4 overflows 32 bits
        {"rnt", Bytes().U32(0xFFFFFFFF).U32(1)},                      // negative width
        {"ecm", Bytes().U32(65536).U32(65536).U32(1)},                // values past the file
        {"ecm", Bytes().U32(1)},                                      // no height
        {"ecm", Bytes().U32(0x84000000).U32(0)},                      // negative width, no values
        {"ecm", Bytes().U32(0xFFFFFFFD).U32(0xFFFFFFFD).Zeros(36)},   // two negatives, nine values
        {"vis", Bytes().U32(0x7FFFFFFF).U32(1)},                      // length past the file
        {"vis", Bytes().U32(5).U32(1)},                               // one byte short
        {"rsc", Bytes().Header(32, 48).Block(4).U16(1).U16(1).U32(0x7FFFFFF0)}, // skipped block past the file
    };
    for (const auto& c : cases)
    {
        // Rewriting the whole system replaces the file broken by the previous case, so only the
        // current kind is bad.
        WriteSystem();
        Write(c.kind, std::string(c.kind) == "rsc", c.bytes);
        CapturedConsole console;
        allocator.largest = 0;
        // The rnt and ecm files have no loader of their own here; they are read as part of the
        // system core.
        const bool loaded = std::string(c.kind) == "vis" ? store.LoadVisibility(folder, TestGuid())
                                                          : store.LoadSystemCore(folder, TestGuid());
        EXPECT_FALSE(loaded) << c.kind;
        EXPECT_EQ(1, console.Count("Failed reading from: '3f/")) << c.kind << console.Text();
        // The largest single request stays small only if a length is checked against the file
        // before memory is asked for.
        EXPECT_LE(allocator.largest, 256u) << c.kind;
        EXPECT_EQ(nullptr, store.FindSystemData(TestGuid())) << c.kind;
        EXPECT_EQ(0, allocator.live) << c.kind;
    }
}

TEST_F(GIDataFileTest, CommitProbeSetsMovesTheNewOnesIntoUse)
{
    Bytes core;
    core.Header(27, 128);
    for (int i = 0; i < 5; ++i)
        core.Block(4);
    Write("rpc", true, core);
    ASSERT_TRUE(store.LoadProbeSetCore(folder, TestGuid()));
    ASSERT_NE(nullptr, store.FindProbeSetCore(TestGuid()));
    EXPECT_EQ(5u, (*store.FindProbeSetCore(TestGuid()))->blocks.size());
    const Hash128 other = StringToHash128("01");
    // This set counts as in use before the commit, which must add the new one without losing it.
    store.GetProbeSetsInUse().Add(GuidRecord{other});
    store.CommitProbeSets();
    EXPECT_TRUE(store.GetNewProbeSets().empty());
    EXPECT_TRUE(store.GetProbeSetsInUse().Contains(TestGuid()));
    EXPECT_TRUE(store.GetProbeSetsInUse().Contains(other));
    store.ClearProbeSets();
    EXPECT_EQ(0, allocator.live);
}

// A read inside the buffered block is served from it; one that straddles a
// 4096-byte boundary goes to the file (changed behind the stream here).
TEST_F(GIDataFileTest, TheStreamServesSmallReadsFromItsBlock)
{
    const std::string path = root + "/stream.bin";
    {
        std::vector<uint8_t> bytes(8192);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileReadPermission));
    OrvixGeoStream stream(file);
    EXPECT_EQ(8192u, stream.GetSize());
    uint8_t first = 0;
    ASSERT_EQ(1u, stream.Read(&first, 1, 1));
    {
        // The first read has already buffered the start of the file, so these changes reach only
        // reads that go to the file. Leaving the scope closes the patch file and writes its bytes
        // out.
        std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(10);
        patch.put(static_cast<char>(0xEE));
        patch.seekp(4094);
        patch.write("\x01\x02\x03\x04", 4);
    }
    uint32_t straddling = 0;
    stream.SetPosition(4094);
    ASSERT_EQ(1u, stream.Read(&straddling, 4, 1));
    // Bytes 01 02 03 04 read as a little-endian number. The old bytes at 4094 and 4095 were 0xF2
    // and 0xF9, so this value cannot come from the buffered block.
    EXPECT_EQ(0x04030201u, straddling);
    EXPECT_EQ(4098u, stream.GetPosition());
    uint8_t cached = 0;
    stream.SetPosition(10);
    ASSERT_EQ(1u, stream.Read(&cached, 1, 1));
    // 10 x 7 = 70 is the value from before the patch, so the block also survived the straddling
    // read.
    EXPECT_EQ(static_cast<uint8_t>(70), cached);

    uint32_t pastEnd = 0;
    // Two bytes remain before the end at 8192. A 4-byte item does not fit, so the read counts 0
    // items, leaves the position alone and clears the ok state.
    stream.SetPosition(8190);
    EXPECT_EQ(0u, stream.Read(&pastEnd, 4, 1));
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(8190u, stream.GetPosition());
}

TEST_F(GIDataFileTest, TheStreamWritesSmallAndLargePiecesAndFlushesAtTheEnd)
{
    const std::string path = root + "/written.bin";
    std::vector<uint8_t> large(5000, 0x5A);
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileReadWritePermission));
        // Declared after the file, the stream is destroyed first and can still flush into it while
        // it is open.
        OrvixGeoStream stream(file);
        EXPECT_EQ(2u, stream.Write("ab", 1, 2));
        // One item of 5000 bytes, more than a 4096-byte block, so the result is 1; the writes
        // around it count single bytes.
        EXPECT_EQ(1u, stream.Write(large.data(), large.size(), 1));
        EXPECT_EQ(3u, stream.Write("xyz", 1, 3));
        EXPECT_TRUE(stream.IsOk());
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(5005u, text.size());
    EXPECT_EQ("ab", text.substr(0, 2));
    // 'Z' is 0x5A, and offset 5001 is the last byte of the large piece, after the 2 bytes of "ab".
    EXPECT_EQ('Z', text[2 + 4999]);
    EXPECT_EQ("xyz", text.substr(5002));
}
}
