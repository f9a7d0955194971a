/*
 * Writes serialized files into memory, changes chosen bytes where a case needs it, and opens the
 * result again to check which files are accepted and what they yield. Bytes flow from a
 * SerializedFileWriter into a dynamic_array, then through a memory reader into a SerializedFile
 * wrapped by OpenedFile. The array must outlive that wrapper, and IsOpen must be checked before
 * the file is used. Rejections are judged by the failed open and often by the captured message
 * text, object reads by the target's fields and by whether the type tree was used. The
 * ScriptedBehaviour tests also share a static switch that shapes both writing and reading, so its
 * value at each step matters.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Serialization/SerializedFile/SerializedFileTestSupport.h"

namespace serialized_file_format_tests
{
namespace
{
// Opens bytes kept alive by the caller; null when the file is rejected.
class OpenedFile
{
public:
    // Opening happens in the constructor, so a temporary such as OpenedFile(bytes).IsOpen() opens,
    // answers and releases within one expression. The options are the reader's and are not stored
    // in the bytes.
    OpenedFile(const dynamic_array<uint8_t>& bytes, uint32_t options = 0) : m_File(new SerializedFile())
    {
        ResourceImage* const none[3] = {nullptr, nullptr, nullptr};
        if (!m_File->OpenFromReader(new MemoryCacheReader(bytes.data(), uint32_t(bytes.size())), none, options, 0, -1))
        {
            // A rejected file is released at once and the pointer cleared, so IsOpen reports false
            // and the destructor does not release it a second time.
            m_File->Release();
            m_File = nullptr;
        }
    }
    ~OpenedFile()
    {
        if (m_File != nullptr)
            m_File->Release();
    }
    // Gives a null pointer after a rejected open, which is why tests assert IsOpen before the
    // first use of the arrow.
    SerializedFile* operator->() const { return m_File; }
    bool IsOpen() const { return m_File != nullptr; }

private:
    SerializedFile* m_File;
};

// Builds the value from single bytes, so the result does not depend on the host: bytes 00 00 00 0E
// give 14. The caller must make sure that four bytes exist from the given offset.
uint32_t ReadBE32(const dynamic_array<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}
void WriteBE32(dynamic_array<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}
// Copies the bytes in host order, so it matches little-endian files on a little-endian host. Using
// memcpy allows odd offsets such as metadata start + 37, where a cast pointer would be misaligned.
template<class T>
T ReadLE(const dynamic_array<uint8_t>& bytes, size_t at)
{
    T value;
    memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// A file of raw objects with a script reference and an external.
dynamic_array<uint8_t> MakeRawFile(SerializedFileWriterOptions options)
{
    SerializedFileWriter writer(options);
    // The returned index counts from one: the first external gets 1 and is later found as
    // GetExternal(0). AddScriptType takes that same index.
    int external = writer.FindOrAddExternal("other/file.assets", GUIDWords{{1, 2, 3, 4}}, 3);
    int script = writer.AddScriptType(external, 77);
    const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Path IDs go in as 5, 2, 9, deliberately unsorted, so that a reader of the table can tell
    // sorted order (2, 5, 9) from insertion order.
    writer.AddRawObject(5, ClassID_TextAsset, ClassID_TextAsset, data, 12);
    writer.AddRawObject(2, ClassID_TextAsset, ClassID_TextAsset, data, 5);
    writer.AddRawObject(9, ClassID_MonoBehaviour, -1, data, 8, int16_t(script));
    dynamic_array<uint8_t> bytes;
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns the bytes.
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

// Path IDs follow the position in the list, starting at 1, so a single asset is read back as
// object 1. The same asset may be listed twice and then gets two entries.
dynamic_array<uint8_t> WriteAssets(const SerializedFileWriterOptions& options, std::vector<FileTestAsset*> assets)
{
    SerializedFileWriter writer(options);
    for (size_t i = 0; i < assets.size(); ++i)
        EXPECT_TRUE(writer.AddObject(int64_t(i + 1), *assets[i]));
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

class SerializedFileFormat : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so the registration has to tolerate repeated calls.
    void SetUp() override { EnsureFileTestClassesRegistered(); }
};
}

// Pins the header layout by raw offsets: the file size at 4, the version at 8 and the byte-order
// byte at 16, where 0 means little-endian.
TEST_F(SerializedFileFormat, HeaderIsBigEndianAndStreamsShorterThanAHeaderAreRejected)
{
    dynamic_array<uint8_t> bytes = MakeRawFile(SerializedFileWriterOptions());
    EXPECT_EQ(14u, ReadBE32(bytes, 8));
    EXPECT_EQ(bytes.size(), ReadBE32(bytes, 4));
    EXPECT_EQ(0u, bytes[16]);
    EXPECT_TRUE(OpenedFile(bytes).IsOpen());

    CapturedMessages messages;
    dynamic_array<uint8_t> shortStream;
    // 19 bytes is one short of the 20-byte header, so the open must fail before any header field
    // can be relied on.
    shortStream.assign(bytes.begin(), bytes.begin() + 19);
    EXPECT_FALSE(OpenedFile(shortStream).IsOpen());
    dynamic_array<uint8_t> truncated;
    // Only the last byte is dropped, so the header is intact and still states the full size N
    // while the stream holds N - 1.
    truncated.assign(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(OpenedFile(truncated).IsOpen()); // the file size exceeds the stream
}

TEST_F(SerializedFileFormat, AcceptsVersionZeroAndRejectsVersionsOneAndFifteen)
{
    // Version 0: metadata at the end, preceded by its byte-order byte.
    const uint32_t metadataProper[3] = {0, 0, 0}; // type count, object count, external count
    // Built by hand: 20 header bytes, 1 byte-order byte and three 4-byte counts make 33 bytes in
    // all.
    dynamic_array<uint8_t> old;
    old.resize_initialized(20, 0);
    old.push_back(0); // little-endian
    // The words are copied in host order, which makes no difference here because all three are
    // zero.
    const uint8_t* words = reinterpret_cast<const uint8_t*>(metadataProper);
    old.insert(old.end(), words, words + sizeof(metadataProper));
    // The metadata size is 13: the byte-order byte plus 12 bytes of counts. Counted back from the
    // file size, 33 - 13 = 20, which is exactly where the byte-order byte was put.
    WriteBE32(old, 0, 13);
    WriteBE32(old, 4, uint32_t(old.size()));
    WriteBE32(old, 8, 0);
    OpenedFile versionZero(old);
    ASSERT_TRUE(versionZero.IsOpen());
    EXPECT_EQ(0u, versionZero->GetFormatVersion());
    EXPECT_TRUE(versionZero->GetObjects().empty());

    CapturedMessages messages;
    dynamic_array<uint8_t> bytes = MakeRawFile(SerializedFileWriterOptions());
    // 1 and 15 lie just beyond the accepted versions 0 and 14. 0xFFFFFFFF would be -1 as a signed
    // number and so pass a check against the upper bound alone.
    for (uint32_t version : {1u, 15u, 0xFFFFFFFFu})
    {
        // Each version is patched into a fresh copy, so the version word is the sole difference
        // from a file that opens.
        dynamic_array<uint8_t> copy = bytes;
        WriteBE32(copy, 8, version);
        EXPECT_FALSE(OpenedFile(copy).IsOpen()) << version;
    }
}

// Writes the same content in both byte orders and compares the parsed tables entry by entry, so a
// field that misses its byte swap shows up as a difference.
TEST_F(SerializedFileFormat, BigAndLittleEndianCopiesGiveTheSameTables)
{
    SerializedFileWriterOptions big;
    big.bigEndian = true;
    dynamic_array<uint8_t> littleBytes = MakeRawFile(SerializedFileWriterOptions());
    dynamic_array<uint8_t> bigBytes = MakeRawFile(big);
    EXPECT_EQ(1u, bigBytes[16]);
    EXPECT_EQ(ReadBE32(littleBytes, 0), ReadBE32(bigBytes, 0)); // header words big-endian in both
    OpenedFile little(littleBytes), bigFile(bigBytes);
    ASSERT_TRUE(little.IsOpen());
    ASSERT_TRUE(bigFile.IsOpen());
    EXPECT_TRUE(bigFile->IsBigEndian());

    // The count is asserted first because the loop below indexes both tables with the same i.
    ASSERT_EQ(3u, little->GetObjects().size());
    ASSERT_EQ(little->GetObjects().size(), bigFile->GetObjects().size());
    for (size_t i = 0; i < little->GetObjects().size(); ++i)
    {
        const ObjectTableEntry& a = little->GetObjects()[i];
        const ObjectTableEntry& b = bigFile->GetObjects()[i];
        EXPECT_EQ(a.pathID, b.pathID);
        EXPECT_EQ(a.byteStart, b.byteStart);
        EXPECT_EQ(a.byteSize, b.byteSize);
        EXPECT_EQ(a.typeID, b.typeID);
        EXPECT_EQ(a.classID, b.classID);
        EXPECT_EQ(a.scriptTypeIndex, b.scriptTypeIndex);
    }
    EXPECT_EQ(2, little->GetObjects()[0].pathID); // sorted by path ID
    EXPECT_EQ(9, little->GetObjects()[2].pathID);
    ASSERT_EQ(1u, bigFile->GetScriptTypes().size());
    // Local file index 1 points to the external at position 0, so the stored index is one higher
    // than the position in the external table.
    EXPECT_EQ(1, bigFile->GetScriptTypes()[0].localFileIndex);
    EXPECT_EQ(77, bigFile->GetScriptTypes()[0].pathID);
    ASSERT_EQ(1u, bigFile->GetExternalCount());
    EXPECT_STREQ("other/file.assets", bigFile->GetExternal(0).pathName.c_str());
    EXPECT_EQ(3u, bigFile->GetExternal(0).type);
    EXPECT_TRUE(bigFile->GetExternal(0).guid == (GUIDWords{{1, 2, 3, 4}}));
    EXPECT_EQ(little->GetTypes().size(), bigFile->GetTypes().size());
}

TEST_F(SerializedFileFormat, ObjectDataReadsTheSameInBothByteOrders)
{
    FileTestAsset* source = MakeRuntimeObject<FileTestAsset>();
    source->SetName("rock");
    // All four bytes differ, so a missing swap would give 0x04030201 instead. The list adds a
    // negative number and 70000, which does not fit in 16 bits.
    source->m_Value = 0x01020304;
    source->m_Values.push_back(-5);
    source->m_Values.push_back(70000);
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        dynamic_array<uint8_t> bytes = WriteAssets(options, {source});
        OpenedFile file(bytes);
        ASSERT_TRUE(file.IsOpen());
        FileTestAsset* target = MakeRuntimeObject<FileTestAsset>();
        // Preset to the opposite of the expected result, so the check below also proves that the
        // read wrote the flag.
        bool usedTypeTree = true;
        // Created anew in each pass, so the expected count of zero applies to one byte order at a
        // time.
        CapturedMessages messages;
        file->ReadObjectData(1, *target, kDereferenceThreadSafe, true, nullptr, &usedTypeTree);
        EXPECT_EQ(0u, messages.Count()) << bigEndian;
        EXPECT_FALSE(usedTypeTree);
        EXPECT_TRUE(target->IsPersistent());
        EXPECT_STREQ("rock", target->GetName());
        EXPECT_EQ(0x01020304, target->m_Value);
        ASSERT_EQ(2u, target->m_Values.size());
        EXPECT_EQ(70000, target->m_Values[1]);
        DeleteObject(target);
    }
    DeleteObject(source);
}

// Checks the object table at raw offsets from the metadata start, because a writer and a reader
// that shared the same layout mistake would still agree with each other.
TEST_F(SerializedFileFormat, Version14AlignsPathIDsFromTheMetadataStartVersion13DoesNot)
{
    // Metadata: "5.0.0f4\0" (8) + platform (4) + flag (1) + type count (4) +
    // one type entry (20) = 37; v13 adds the step-over word (41).
    const uint8_t data[4] = {0, 0, 0, 0};
    SerializedFileWriterOptions v14;
    SerializedFileWriter writer14(v14);
    // The path ID needs more than 32 bits: if only its low half were stored, it would come back as
    // 3.
    writer14.AddRawObject((int64_t(1) << 32) + 3, ClassID_TextAsset, ClassID_TextAsset, data, 4);
    dynamic_array<uint8_t> bytes14;
    ASSERT_TRUE(writer14.Write(bytes14));
    const size_t meta = kSerializedFileHeaderSize;
    EXPECT_EQ(1u, ReadLE<uint32_t>(bytes14, meta + 37)); // object count at 37, ends at 41
    EXPECT_EQ(0, bytes14[meta + 41] | bytes14[meta + 42] | bytes14[meta + 43]); // 3 padding bytes
    // The object count ends at 41 and the path ID starts at 44, a multiple of 4 but not of 8. The
    // alignment is thus four bytes, not the size of the 64-bit ID.
    EXPECT_EQ((int64_t(1) << 32) + 3, ReadLE<int64_t>(bytes14, meta + 44));
    OpenedFile file14(bytes14);
    ASSERT_TRUE(file14.IsOpen());
    EXPECT_EQ((int64_t(1) << 32) + 3, file14->GetObjects()[0].pathID);

    SerializedFileWriterOptions v13;
    v13.version = 13;
    SerializedFileWriter writer13(v13);
    writer13.AddRawObject(-1, ClassID_TextAsset, ClassID_TextAsset, data, 4);
    dynamic_array<uint8_t> bytes13;
    ASSERT_TRUE(writer13.Write(bytes13));
    // The extra word in version 13 moves the object count from 37 to 41, so the first path ID
    // follows at 45 without padding.
    EXPECT_EQ(1u, ReadLE<uint32_t>(bytes13, meta + 41));
    EXPECT_EQ(0xFFFFFFFFu, ReadLE<uint32_t>(bytes13, meta + 45)); // no padding: 32-bit path ID at 45
    OpenedFile file13(bytes13);
    ASSERT_TRUE(file13.IsOpen());
    // The stored word 0xFFFFFFFF must widen to -1. Zero extension would give 4294967295 and the
    // object could not be found under its own ID.
    EXPECT_EQ(-1, file13->GetObjects()[0].pathID); // sign-extended
}

// Without type trees the object bytes can be read only with the layout they were written in, so
// the engine version must match. The cases show when the check applies and what counts as a match.
TEST_F(SerializedFileFormat, TypelessFilesNeedTheExpectedEngineVersion)
{
    const uint8_t data[4] = {0, 0, 0, 0};
    struct Case
    {
        const char* version;
        bool withObject;
        uint32_t options;
        bool opens;
    } cases[] = {
        {"5.0.0f4", true, 0, true},
        {"5.0.1", true, 0, false},
        {"", true, 0, false},
        {"anything\n2", true, 0, true},
        {"anything\n3", true, 0, false},
        {"5.0.1", false, 0, true},                                  // empty object table
        {"5.0.1", true, kSerializedFileIsBuiltinResources, true},   // built-in resources
    };
    for (const Case& c : cases)
    {
        SerializedFileWriterOptions options;
        options.engineVersion = c.version;
        SerializedFileWriter writer(options);
        if (c.withObject)
            writer.AddRawObject(1, ClassID_TextAsset, ClassID_TextAsset, data, 4);
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        CapturedMessages messages;
        EXPECT_EQ(c.opens, OpenedFile(bytes, c.options).IsOpen()) << c.version;
        if (!c.opens)
        {
            // The message quotes the whole stored version string, including an empty one or one
            // that contains a newline.
            std::string expected = std::string("Invalid serialized file version. File: \"MemoryStream\". Expected "
                                               "version: 5.0.0f4. Actual version: ") + c.version + ".";
            EXPECT_TRUE(messages.Contains(expected.c_str())) << c.version;
        }
    }

    // With type trees the version string is not checked.
    FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
    SerializedFileWriterOptions typed;
    // This same version was refused above for a file with an object and no type trees, so the type
    // trees alone make the difference.
    typed.engineVersion = "5.0.1";
    typed.typeTrees = true;
    dynamic_array<uint8_t> bytes = WriteAssets(typed, {asset});
    EXPECT_TRUE(OpenedFile(bytes).IsOpen());
    DeleteObject(asset);
}

TEST_F(SerializedFileFormat, OtherBuildTargetsAreRejected)
{
    SerializedFileWriterOptions options;
    // No object is added, and an otherwise default empty file opens, so the build target is the
    // one cause left for the rejection.
    options.targetPlatform = 5;
    SerializedFileWriter writer(options);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    CapturedMessages messages;
    EXPECT_FALSE(OpenedFile(bytes).IsOpen());
    EXPECT_TRUE(messages.Contains("The file can not be loaded because it was created for another build target that is "
                                  "not compatible with this platform.\nPlease make sure to build AssetBundles using the "
                                  "build target platform that it is used by.\nFile's Build target is: 5\n"));
}

TEST_F(SerializedFileFormat, AnObjectMayEndExactlyAtTheLimitButNotOneBytePast)
{
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    SerializedFileWriter writer;
    writer.AddRawObject(1, ClassID_TextAsset, ClassID_TextAsset, data, 6);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    // The path ID takes 8 bytes and the start 4, so the size lies 44 + 8 + 4 = 56 bytes into the
    // metadata, at byte 76 of the file.
    const size_t sizeField = kSerializedFileHeaderSize + 44 + 8 + 4; // path ID at 44, then start, then size
    ASSERT_EQ(6u, ReadLE<uint32_t>(bytes, sizeField));
    OpenedFile exact(bytes);
    ASSERT_TRUE(exact.IsOpen());
    const ObjectTableEntry& entry = exact->GetObjects()[0];
    // The start offset counts from the beginning of the file here, so start plus size can be
    // compared with the file size directly.
    EXPECT_EQ(bytes.size(), size_t(entry.byteStart) + size_t(entry.byteSize)); // ends at the file size

    CapturedMessages messages;
    // Growing the size from 6 to 7 puts the object's end one byte past the file size while the
    // stream itself keeps its length.
    uint32_t larger = 7;
    memcpy(bytes.data() + sizeField, &larger, 4);
    EXPECT_FALSE(OpenedFile(bytes).IsOpen());
    EXPECT_EQ(1u, messages.Count());
}

// Old class numbers stored in a file must come back as their present ones. The TextAsset case is
// the control: an ID that is not retired passes through unchanged.
TEST_F(SerializedFileFormat, RetiredClassIDsAreSubstituted)
{
    const uint8_t data[4] = {0, 0, 0, 0};
    struct Case
    {
        int stored;
        int expected;
    } cases[] = {{241, ClassID_AudioMixer}, {243, ClassID_AudioMixerGroup}, {245, ClassID_AudioMixerSnapshot},
                 {1012, 1011}, {ClassID_TextAsset, ClassID_TextAsset}};
    SerializedFileWriter writer;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        writer.AddRawObject(int64_t(i + 1), cases[i].stored, cases[i].stored, data, 4);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    OpenedFile file(bytes);
    ASSERT_TRUE(file.IsOpen());
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].expected, file->GetObjectClassID(int64_t(i + 1))) << cases[i].stored;
    // 1011 lies outside the class table: listed as not creatable, no crash.
    dynamic_array<int64_t> creatable;
    // Case 1012 is the fourth entry and so has path ID 4. It must be missing from this list
    // although the object itself is in the table.
    file->ListCreatablePathIDs(creatable);
    for (int64_t pathID : creatable)
        EXPECT_NE(4, pathID);
}

// The script reference turns a behaviour into a terrain only if both the script's path ID and its
// external match. The external matches by its exact lower-case path or by its GUID, as the third
// case shows with an unrelated path.
TEST_F(SerializedFileFormat, TheTerrainScriptOfTheDefaultResourcesReadsAsTerrain)
{
    const uint8_t data[4] = {0, 0, 0, 0};
    struct Case
    {
        const char* externalPath;
        GUIDWords guid;
        int64_t scriptPathID;
        int expectedClass;
    } cases[] = {
        {"library/orvix default resources", GUIDWords{{0, 0, 0, 0}}, 12000, ClassID_Terrain},
        {"Library/Orvix Default Resources", GUIDWords{{0, 0, 0, 0}}, 12000, ClassID_MonoBehaviour}, // case-sensitive
        {"somewhere/else", GUIDWords{{0, 0, 14, 0}}, 12000, ClassID_Terrain},
        {"library/orvix default resources", GUIDWords{{0, 0, 0, 0}}, 12001, ClassID_MonoBehaviour},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer;
        int external = writer.FindOrAddExternal(c.externalPath, c.guid);
        int script = writer.AddScriptType(external, c.scriptPathID);
        writer.AddRawObject(1, ClassID_MonoBehaviour, -1, data, 4, int16_t(script));
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        OpenedFile file(bytes);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(c.expectedClass, file->GetObjectClassID(1)) << c.externalPath;
        const bool terrain = c.expectedClass == ClassID_Terrain;
        // A behaviour turned into terrain loses its script index, so both the table entry and the
        // creation info report -1. An ordinary behaviour keeps the index and names the external
        // file of its script.
        EXPECT_EQ(terrain ? -1 : script, file->GetObjects()[0].scriptTypeIndex);
        int classID, scriptFile;
        int64_t scriptPath;
        MemLabelIdentifier label;
        ASSERT_TRUE(file->GetCreationInfo(1, classID, scriptFile, scriptPath, label));
        EXPECT_EQ(terrain ? -1 : external, scriptFile);
        EXPECT_EQ(kMemBaseObject, label);
    }
}

TEST_F(SerializedFileFormat, CorruptCountsAndIndicesAreRejectedWithAMessage)
{
    dynamic_array<uint8_t> bytes = MakeRawFile(SerializedFileWriterOptions());
    const size_t meta = kSerializedFileHeaderSize;
    // Type count (after version string, platform and flag).
    struct Patch
    {
        size_t at;
        uint32_t value;
    } patches[] = {
        {meta + 13, 0x7FFFFFFF}, // type count
        {meta + 13, 0xFFFFFFFF},
    };
    for (const Patch& p : patches)
    {
        dynamic_array<uint8_t> copy = bytes;
        memcpy(copy.data() + p.at, &p.value, 4);
        // Declared inside the loop so that each patch has to produce a message of its own.
        CapturedMessages messages;
        EXPECT_FALSE(OpenedFile(copy).IsOpen());
        EXPECT_GE(messages.Count(), 1u);
    }

    // An object naming a script type that does not exist.
    const uint8_t data[4] = {0, 0, 0, 0};
    SerializedFileWriter writer;
    // Script index 3 is given although no script type was added. The writer accepts this, so the
    // range check being tested is the reader's.
    writer.AddRawObject(1, ClassID_MonoBehaviour, -1, data, 4, 3);
    dynamic_array<uint8_t> dangling;
    ASSERT_TRUE(writer.Write(dangling));
    CapturedMessages messages;
    EXPECT_FALSE(OpenedFile(dangling).IsOpen());
    EXPECT_TRUE(messages.Contains("script type that does not exist"));
}

// Damages the file at each possible place. Truncated copies must be refused, while a changed byte
// may still leave a file that opens, so there the test only requires that opening and reading run
// to the end.
TEST_F(SerializedFileFormat, EveryTruncationAndByteFlipOfTheMetadataFailsCleanly)
{
    FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
    asset->m_Values.push_back(3);
    SerializedFileWriterOptions typed;
    typed.typeTrees = true;
    dynamic_array<uint8_t> bytes = WriteAssets(typed, {asset});
    // The first header word holds the metadata size, and in this version the metadata directly
    // follows the header, so the sum is the first byte after it.
    const uint32_t metadataEnd = kSerializedFileHeaderSize + ReadBE32(bytes, 0);
    CapturedMessages messages;
    for (uint32_t cut = 0; cut < bytes.size(); ++cut)
    {
        dynamic_array<uint8_t> copy;
        copy.assign(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(OpenedFile(copy).IsOpen()) << cut;
    }
    for (uint32_t at = kSerializedFileHeaderSize; at < metadataEnd; ++at)
    {
        // A value can equal the byte already there, leaving the copy unchanged, which is one
        // reason a successful open is not treated as an error.
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x00)})
        {
            dynamic_array<uint8_t> copy = bytes;
            copy[at] = value;
            OpenedFile file(copy);
            if (!file.IsOpen())
                continue;
            // Files that still open have each object read as well, since a damaged type tree or
            // size may matter only when object data is transferred.
            for (const ObjectTableEntry& entry : file->GetObjects())
            {
                FileTestAsset* target = MakeRuntimeObject<FileTestAsset>();
                file->ReadObjectData(entry.pathID, *target, kDereferenceThreadSafe, false, nullptr, nullptr);
                DeleteObject(target);
            }
        }
    }
    DeleteObject(asset);
}

// The comparison of the stored layout with the running one waits for the first read: layoutState
// is -1 after opening and 0 once the layouts are found equal. An equal layout is read sequentially
// even though a type tree is present.
TEST_F(SerializedFileFormat, TypeTreesEqualToTheBuildsLayoutAreReadSequentially)
{
    FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
    asset->m_Value = 41;
    SerializedFileWriterOptions typed;
    typed.typeTrees = true;
    dynamic_array<uint8_t> bytes = WriteAssets(typed, {asset, asset});
    OpenedFile file(bytes);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file->HasTypeTrees());
    ASSERT_NE(nullptr, file->GetObjectTypeTree(1));
    EXPECT_EQ(-1, file->GetTypes().at(ClassID_TextAsset).layoutState);
    FileTestAsset* target = MakeRuntimeObject<FileTestAsset>();
    bool usedTypeTree = true;
    TypeTree* tree = nullptr;
    file->ReadObjectData(2, *target, kDereferenceThreadSafe, true, &tree, &usedTypeTree);
    EXPECT_EQ(0, file->GetTypes().at(ClassID_TextAsset).layoutState);
    EXPECT_FALSE(usedTypeTree);
    // The tree handed out through the pointer is the one the file holds, not a copy, so the caller
    // must not delete it.
    EXPECT_EQ(file->GetObjectTypeTree(2), tree);
    EXPECT_EQ(41, target->m_Value);
    DeleteObject(target);
    DeleteObject(asset);
}

// Opens a first file merely to learn the asset's true bytes, then stores them again with four
// extra bytes, so a sequential read stops short of the recorded size.
TEST_F(SerializedFileFormat, ASequentialReadOfTheWrongSizeReportsTheMismatch)
{
    FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
    dynamic_array<uint8_t> objectBytes;
    {
        SerializedFileWriter writer;
        writer.AddObject(1, *asset);
        ASSERT_TRUE(writer.Write(objectBytes));
    }
    OpenedFile original(objectBytes);
    ASSERT_TRUE(original.IsOpen());
    // A copy of the entry, since its size is needed again for the expected message at the end.
    const ObjectTableEntry entry = original->GetObjects()[0];
    std::vector<uint8_t> data(objectBytes.begin() + entry.byteStart, objectBytes.begin() + entry.byteStart + entry.byteSize);
    // If the asset takes N bytes, the new object has N + 4, and the message must say that N were
    // read and N + 4 expected.
    data.resize(data.size() + 4, 0);
    SerializedFileWriter writer;
    writer.AddRawObject(1, ClassID_TextAsset, ClassID_TextAsset, data.data(), uint32_t(data.size()));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    OpenedFile file(bytes);
    ASSERT_TRUE(file.IsOpen());
    CapturedMessages messages;
    file->ReadObjectData(1, *asset, kDereferenceThreadSafe, true, nullptr, nullptr);
    std::string expected = "Mismatched serialization in the builtin class 'TextAsset'. (Read " +
                           std::to_string(entry.byteSize) + " bytes but expected " + std::to_string(data.size()) + " bytes)";
    EXPECT_TRUE(messages.Contains(expected.c_str())) << (messages.Count() ? messages.All()[0] : std::string());
    DeleteObject(asset);
}

TEST_F(SerializedFileFormat, AReadRefusedForACorruptArrayCountNeverReportsANegativeSize)
{
    FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
    asset->m_Value = 0x11223344;
    // Distinctive bytes make the search below hit this array: a count of 1 followed by 88 77 66
    // 55, the little-endian form of 0x55667788.
    asset->m_Values.push_back(int32_t(0x55667788));
    SerializedFileWriterOptions typed;
    typed.typeTrees = true;
    dynamic_array<uint8_t> bytes = WriteAssets(typed, {asset});
    // The stored m_Values count sits right before its one element.
    const uint8_t element[8] = {1, 0, 0, 0, 0x88, 0x77, 0x66, 0x55};
    const uint8_t* found = std::search(bytes.begin(), bytes.end(), element, element + 8);
    ASSERT_NE(bytes.end(), found);
    // At four bytes per element this count needs 0x1FFFFFFFC bytes, which cuts to 0xFFFFFFFC in 32
    // bits, or -4 when signed. A reported size must not come from such a wrapped value.
    const uint32_t corruptCount = 0x7FFFFFFF; // far more elements than the object holds
    memcpy(bytes.data() + (found - bytes.begin()), &corruptCount, 4);

    OpenedFile file(bytes);
    ASSERT_TRUE(file.IsOpen());
    // Read by field name, as a stored layout that differs from the build's would be.
    file->FindOrAddType(ClassID_TextAsset).layoutState = 1;
    FileTestAsset* target = MakeRuntimeObject<FileTestAsset>();
    CapturedMessages messages;
    bool usedTypeTree = false;
    file->ReadObjectData(1, *target, kDereferenceThreadSafe, true, nullptr, &usedTypeTree);
    EXPECT_TRUE(usedTypeTree);
    EXPECT_TRUE(target->m_Values.empty());
    EXPECT_TRUE(messages.Contains("is corrupted!"));
    const char* const prefix = "Mismatched serialization in the builtin class 'TextAsset'. (Read ";
    // Records that a mismatch message was seen at all. Without it the loop would pass when no
    // message had the prefix.
    bool reported = false;
    for (const std::string& message : messages.All())
    {
        const size_t at = message.find(prefix);
        if (at == std::string::npos)
            continue;
        reported = true;
        const char first = message[at + strlen(prefix)];
        // The character right after the prefix begins the reported size, so a minus sign there
        // fails the check.
        EXPECT_TRUE(first >= '0' && first <= '9') << message;
    }
    EXPECT_TRUE(reported);
    DeleteObject(target);
    DeleteObject(asset);
}

TEST_F(SerializedFileFormat, BuiltinResourceObjectsCarryAllHideFlags)
{
    FileTestAsset* asset = MakeRuntimeObject<FileTestAsset>();
    dynamic_array<uint8_t> bytes = WriteAssets(SerializedFileWriterOptions(), {asset});
    // The flag is given when opening, not when writing, so the same bytes opened without it would
    // not be treated as built-in resources.
    OpenedFile file(bytes, kSerializedFileIsBuiltinResources);
    ASSERT_TRUE(file.IsOpen());
    FileTestAsset* target = MakeRuntimeObject<FileTestAsset>();
    file->ReadObjectData(1, *target, kDereferenceThreadSafe, true, nullptr, nullptr);
    EXPECT_EQ(0x3F, target->GetHideFlags());
    // The one object has path ID 1, so the last path ID is 1. The empty file below shows that 0 is
    // returned when there are no objects.
    EXPECT_EQ(0, file->GetLastPathID() - 1);
    DeleteObject(target);
    DeleteObject(asset);

    SerializedFileWriter empty;
    dynamic_array<uint8_t> emptyBytes;
    ASSERT_TRUE(empty.Write(emptyBytes));
    OpenedFile emptyFile(emptyBytes);
    ASSERT_TRUE(emptyFile.IsOpen());
    EXPECT_EQ(0, emptyFile->GetLastPathID());
}

namespace
{
// A behaviour whose script reference follows fixed-size fields, or a
// variable-sized one when `withName` is set.
class ScriptedBehaviour : public EditorExtension
{
public:
    explicit ScriptedBehaviour(MemLabelIdentifier label) : EditorExtension(label) {}
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }
    TEST_OBJECT_SERIALIZE()

    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(m_Enabled, "m_Enabled", kMetaFlagAlignBytes);
        if (withName)
            t.Transfer(m_Name, "m_Name");
        t.Transfer(m_Count, "m_Count");
        t.Transfer(m_Script, "m_Script");
        t.Transfer(m_After, "m_After");
    }

    // Static, so it applies to all instances and to writing and reading alike. It outlives a test,
    // so each test that uses this class sets it before transferring.
    static bool withName;
    uint8_t m_Enabled = 1;
    EngineString m_Name;
    int32_t m_Count = 0;
    PPtr<Object> m_Script;
    int32_t m_After = 0;
};
bool ScriptedBehaviour::withName = false;

// Stands in for the persistent manager while writing: every ID names path ID
// (ID / 2) of external 2.
class ScriptReferences : public IPersistentManagerServices
{
public:
    ScriptReferences() { SetPersistentManagerServices(this); }
    ~ScriptReferences() override { SetPersistentManagerServices(nullptr); }
    LocalIdentifier InstanceIDToLocal(int instanceID) override { return LocalIdentifier{2, instanceID / 2}; }
};
}

// Version 10 files get their script table from the m_Script field, located through the type tree.
// With only fixed-size fields before it this works, but a string ahead of it makes the position
// vary, and the whole file is refused.
TEST_F(SerializedFileFormat, OldFormatsRecoverScriptReferencesFromTheTypeTree)
{
    for (bool withName : {false, true})
    {
        ScriptedBehaviour::withName = withName;
        ScriptedBehaviour* behaviour = MakeRuntimeObject<ScriptedBehaviour>();
        // The ID is 690, which the services map to path ID 690 / 2 = 345 in file 2, the pair
        // expected in the recovered script table.
        behaviour->m_Script.SetInstanceID(2 * 345);
        SerializedFileWriterOptions options;
        options.version = 10;
        options.typeTrees = true;
        dynamic_array<uint8_t> bytes;
        {
            ScriptReferences references;
            SerializedFileWriter writer(options);
            ASSERT_TRUE(writer.AddObject(4, *behaviour));
            ASSERT_TRUE(writer.Write(bytes));
        }
        CapturedMessages messages;
        OpenedFile file(bytes);
        if (withName)
        {
            EXPECT_FALSE(file.IsOpen());
            EXPECT_TRUE(messages.Contains("Script extraction failure"));
        }
        else
        {
            ASSERT_TRUE(file.IsOpen());
            EXPECT_TRUE(file->HasTypeTrees());
            ASSERT_EQ(1u, file->GetScriptTypes().size());
            EXPECT_EQ(2, file->GetScriptTypes()[0].localFileIndex);
            EXPECT_EQ(345, file->GetScriptTypes()[0].pathID);
            // The object must also be linked to the recovered entry, so its script index becomes
            // 0, the first and only one in the table.
            EXPECT_EQ(0, file->GetObjects()[0].scriptTypeIndex);
        }
        DeleteObject(behaviour);
    }
    ScriptedBehaviour::withName = false;
}

// The stored object has m_Name ahead of m_Count, while the reading class does not. A sequential
// read would take bytes of the string for m_Count, so correct values prove that the fields were
// matched by name.
TEST_F(SerializedFileFormat, AStoredLayoutThatDiffersIsReadByFieldName)
{
    ScriptedBehaviour::withName = true;
    ScriptedBehaviour* written = MakeRuntimeObject<ScriptedBehaviour>();
    written->m_Name = "extra field";
    written->m_Count = 12;
    written->m_After = 34;
    SerializedFileWriterOptions typed;
    typed.typeTrees = true;
    SerializedFileWriter writer(typed);
    ASSERT_TRUE(writer.AddObject(1, *written));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));

    // Must come after the write and before the read, because the switch shapes both layouts and
    // only this change makes them differ.
    ScriptedBehaviour::withName = false; // the running layout lacks m_Name
    OpenedFile file(bytes);
    ASSERT_TRUE(file.IsOpen());
    ScriptedBehaviour* target = MakeRuntimeObject<ScriptedBehaviour>();
    bool usedTypeTree = false;
    CapturedMessages messages;
    file->ReadObjectData(1, *target, kDereferenceThreadSafe, true, nullptr, &usedTypeTree);
    EXPECT_TRUE(usedTypeTree);
    // State 1 records that the stored layout was compared and found to differ. The extra field is
    // skipped without any message.
    EXPECT_EQ(1, file->GetTypes().at(ClassID_MonoBehaviour).layoutState);
    EXPECT_EQ(12, target->m_Count);
    EXPECT_EQ(34, target->m_After);
    EXPECT_EQ(0u, messages.Count());
    DeleteObject(target);
    DeleteObject(written);
}

// Writes objects of two more classes with their type trees and requires that the file opens
// without a complaint about an invalid header.
TEST_F(SerializedFileFormat, StandInClassesKeepReadableTypeTrees)
{
    EnsureClassesRegistered();
    SerializedFileWriterOptions typed;
    typed.typeTrees = true;
    SerializedFileWriter writer(typed);
    std::vector<Object*> objects;
    for (int classID : {ClassID_Material, ClassID_Texture2D})
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object) << classID;
        objects.push_back(object);
        // The size is taken after the push, so the path IDs are 1 and 2.
        EXPECT_TRUE(writer.AddObject(int64_t(objects.size()), *object));
    }
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    CapturedMessages messages;
    EXPECT_TRUE(OpenedFile(bytes).IsOpen());
    EXPECT_FALSE(messages.Contains("Header is invalid"));
    for (Object* object : objects)
        DestroySingleObject(object);
}
} // namespace serialized_file_format_tests
