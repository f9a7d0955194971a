// Every way the header and metadata reader refuses a file, each on a
// hand-made file, and the one message that names what is wrong.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Tests/Serialization/SerializedFile/SerializedFileTestSupport.h"

namespace serialized_file_refusal_tests
{
namespace
{
// Little-endian metadata (and the rest of the file) written field by field.
class ByteWriter
{
public:
    // The writer keeps a reference, so the array must outlive it. Size() is the length of the
    // whole array: begun on an empty one, it is also the file position of the next byte to be
    // written.
    explicit ByteWriter(dynamic_array<uint8_t>& out) : m_Out(out) {}
    void U8(uint8_t value) { m_Out.push_back(value); }
    // U16, U32 and S64 copy the value's bytes as they lie in memory, so the output is
    // little-endian only on a little-endian host.
    void U16(uint16_t value) { Raw(&value, 2); }
    void U32(uint32_t value) { Raw(&value, 4); }
    void S64(int64_t value) { Raw(&value, 8); }
    // No length is stored; the extra byte is the terminating null that marks the end of the text.
    // An empty string is therefore one zero byte, not nothing.
    void String(const char* text) { Raw(text, strlen(text) + 1); }
    void Zeros(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            U8(0);
    }
    size_t Size() const { return m_Out.size(); }

private:
    void Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }
    dynamic_array<uint8_t>& m_Out;
};

// The header words are big-endian even where the metadata is little-endian. The shift falls from
// 24 to 0, so the high byte lands first: 140 (0x8C) becomes 00 00 00 8C. The array must already
// reach to at + 4.
void SetBigEndian32(dynamic_array<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}
void SetLittleEndian32(dynamic_array<uint8_t>& bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

// The values are byte positions within the header, not word numbers, so SetHeader can pass them on
// as they are.
enum HeaderWord
{
    kMetadataSizeWord = 0,
    kFileSizeWord = 4,
    kVersionWord = 8,
    kDataOffsetWord = 12
};

// A valid little-endian file, with the file positions of the fields that the
// cases change.
struct Fixture
{
    // The positions below hold only for the bytes as the maker wrote them. The cases therefore
    // overwrite values in place or cut the end, and never insert anything.
    dynamic_array<uint8_t> bytes;
    uint32_t baseOffset = 0;
    // With one type the version 14 positions are 33 for the type count, 37 for the type entry, 57
    // for the object count, 64 for the object entry, 88 for the script count and 92 for the
    // external count. The version 8 maker sets only byteOrderAt and leaves the others 0, where
    // Set32 would write into the header.
    size_t typeCountAt = 0;
    size_t typeEntryAt = 0;
    size_t objectCountAt = 0;
    size_t objectEntryAt = 0; // its path ID; start, size, type, class and script index follow
    size_t scriptCountAt = 0;
    size_t externalCountAt = 0;
    size_t byteOrderAt = 0;

    void SetHeader(HeaderWord word, uint32_t value) { SetBigEndian32(bytes, word, value); }
    void Set32(size_t at, uint32_t value) { SetLittleEndian32(bytes, at, value); }
    // The metadata ends `at` (a file position) as far as the reader knows.
    void EndMetadataAt(size_t at) { SetHeader(kMetadataSizeWord, uint32_t(at - kSerializedFileHeaderSize)); }
};

// Version 14: "5.0.0f4", platform 9, no type trees, type(s) of TextAsset, one
// 4-byte TextAsset at path ID 1, no script types, one external. 140 bytes;
// the metadata ends at 131 and the data starts at 136.
Fixture MakeVersion14File(int typeCount = 1)
{
    Fixture f;
    ByteWriter out(f.bytes);
    // The header is blank at first because its sizes and offsets are known only once the rest is
    // written; the SetHeader calls at the end fill it in.
    out.Zeros(kSerializedFileHeaderSize);
    out.String(kExpectedEngineVersion);
    out.U32(kSupportedTargetPlatform);
    out.U8(0); // no type trees
    f.typeCountAt = out.Size();
    out.U32(uint32_t(typeCount));
    f.typeEntryAt = out.Size();
    for (int i = 0; i < typeCount; ++i)
    {
        out.U32(ClassID_TextAsset);
        out.Zeros(16); // type hash
    }
    f.objectCountAt = out.Size();
    out.U32(1);
    // The padding is counted from the end of the header, not from the start of the file. With one
    // type the count ends at 61, 41 bytes into the metadata, so 3 zeros bring the entry to 64. The
    // outer % 4 turns a padding of 4 into 0.
    out.Zeros((4 - (out.Size() - kSerializedFileHeaderSize) % 4) % 4);
    // An object entry takes 24 bytes, here 64 to 88. The case that ends the metadata at 57 + 4 +
    // 24 = 85 leaves room for an entry standing right behind the count, but not for one behind the
    // 3 padding bytes.
    f.objectEntryAt = out.Size();
    out.S64(1);
    out.U32(0); // start within the data
    out.U32(4); // size
    out.U32(ClassID_TextAsset);
    out.U16(ClassID_TextAsset);
    out.U16(0xFFFF); // no script
    f.scriptCountAt = out.Size();
    out.U32(0);
    f.externalCountAt = out.Size();
    out.U32(1);
    out.String(""); // asset path
    out.Zeros(16);  // GUID
    out.U32(0);     // type
    out.String("other.assets");
    out.String("");
    // Taken before the next padding, so that the stated metadata size is 131 - 20 = 111 and leaves
    // the filler out.
    const size_t metadataEnd = out.Size();
    // This alignment does count from the start of the file: 131 % 8 is 3, so 5 zeros follow and
    // the data starts at 136.
    out.Zeros((8 - metadataEnd % 8) % 8);
    const size_t dataOffset = out.Size();
    // These four bytes are the whole data area, so an object size of 5 already runs past it.
    out.U32(0xDEADBEEF);
    f.SetHeader(kMetadataSizeWord, uint32_t(metadataEnd - kSerializedFileHeaderSize));
    f.SetHeader(kFileSizeWord, uint32_t(f.bytes.size()));
    f.SetHeader(kVersionWord, 14);
    f.SetHeader(kDataOffsetWord, uint32_t(dataOffset));
    // In this version the byte-order byte belongs to the header and follows its four words. The
    // blank header has already set it to 0, little-endian.
    f.byteOrderAt = 16;
    return f;
}

// Version 8: the metadata at the end, after its byte-order byte, with empty
// tables. 50 bytes; the byte-order byte stands at 20.
Fixture MakeVersion8File()
{
    Fixture f;
    ByteWriter out(f.bytes);
    out.Zeros(kSerializedFileHeaderSize);
    f.byteOrderAt = out.Size();
    out.U8(0);
    out.String(kExpectedEngineVersion);
    out.U32(kSupportedTargetPlatform);
    out.U32(0); // types
    out.U32(0); // stepped over
    out.U32(0); // objects
    out.U32(0); // externals
    out.String("");
    // The byte-order byte is the first byte of the metadata here and counts towards its size: 50 -
    // 20 = 30.
    f.SetHeader(kMetadataSizeWord, uint32_t(f.bytes.size() - f.byteOrderAt));
    f.SetHeader(kFileSizeWord, uint32_t(f.bytes.size()));
    f.SetHeader(kVersionWord, 8);
    return f;
}

// Opens the fixture's bytes; the file is released again at once.
bool Opens(const Fixture& f)
{
    SerializedFile* file = new SerializedFile();
    ResourceImage* const none[3] = {nullptr, nullptr, nullptr};
    // The reader is given a pointer to the fixture's own bytes, so the fixture has to outlive the
    // file.
    const bool opened = file->OpenFromReader(new MemoryCacheReader(f.bytes.data(), uint32_t(f.bytes.size())), none,
                                             0, f.baseOffset, -1);
    file->Release();
    return opened;
}

struct RefusalCase
{
    const char* name;
    Fixture (*make)();
    // Null where the maker's file is already the one to refuse. A plain function pointer will do
    // because the lambdas capture nothing.
    void (*change)(Fixture& f);
    // Only the middle of the expected message: the test puts the file name before it and the full
    // stop after it.
    const char* reason;
};

// The table holds pointers to functions without parameters. A default argument is not part of a
// function's type, so MakeVersion14File itself does not fit there.
Fixture MakeDefaultVersion14File()
{
    return MakeVersion14File();
}
Fixture MakeVersion14FileWithTwoTypes()
{
    return MakeVersion14File(2);
}

// Several limits are missed by a single byte: 141 against a 140-byte file, or a metadata size of
// 121, which behind the 20-byte header ends at 141. EndMetadataAt lowers only the stated size and
// leaves the bytes in place, so a reader that ran on would find valid data. A new case must pass
// the checks that come before its own, since exactly one message is expected.
const RefusalCase kRefusalCases[] = {
    // Header.
    {"stream of 19 bytes", MakeDefaultVersion14File, [](Fixture& f) { f.bytes.resize_initialized(19); },
     "the stream is too short for a header"},
    {"base offset past the stream", MakeDefaultVersion14File, [](Fixture& f) { f.baseOffset = 141; },
     "the file starts at offset 141, past the end of its 140-byte stream"},
    {"metadata size 0xFFFFFFFF", MakeDefaultVersion14File,
     [](Fixture& f) { f.SetHeader(kMetadataSizeWord, 0xFFFFFFFFu); }, "the metadata size is invalid (0xFFFFFFFF)"},
    {"version 1", MakeDefaultVersion14File, [](Fixture& f) { f.SetHeader(kVersionWord, 1); },
     "unsupported format version 1"},
    {"version 15", MakeDefaultVersion14File, [](Fixture& f) { f.SetHeader(kVersionWord, 15); },
     "unsupported format version 15"},
    {"file size past the stream", MakeDefaultVersion14File, [](Fixture& f) { f.SetHeader(kFileSizeWord, 141); },
     "the file is larger than its stream"},
    {"data offset past the file", MakeDefaultVersion14File, [](Fixture& f) { f.SetHeader(kDataOffsetWord, 141); },
     "the data offset 141 lies past the end of the 140-byte file"},
    {"metadata past the file", MakeDefaultVersion14File, [](Fixture& f) { f.SetHeader(kMetadataSizeWord, 121); },
     "the metadata is larger than the file"},
    {"byte order 2", MakeDefaultVersion14File, [](Fixture& f) { f.bytes[f.byteOrderAt] = 2; },
     "invalid byte order 2"},
    // Old placement: metadata at the end of the file.
    {"old format, metadata size 0", MakeVersion8File, [](Fixture& f) { f.SetHeader(kMetadataSizeWord, 0); },
     "the metadata is empty: it lacks the byte-order byte"},
    {"old format, file size past the stream", MakeVersion8File, [](Fixture& f) { f.SetHeader(kFileSizeWord, 51); },
     "the file is larger than its stream"},
    {"old format, metadata larger than the file", MakeVersion8File,
     [](Fixture& f) { f.SetHeader(kMetadataSizeWord, 51); }, "the metadata is larger than the file"},
    {"old format, byte order 7", MakeVersion8File, [](Fixture& f) { f.bytes[f.byteOrderAt] = 7; },
     "invalid byte order 7"},
    // Metadata.
    {"ends after the version string", MakeDefaultVersion14File, [](Fixture& f) { f.EndMetadataAt(28); },
     "the metadata ends before the target platform"},
    {"ends after the type-tree flag", MakeDefaultVersion14File, [](Fixture& f) { f.EndMetadataAt(f.typeCountAt); },
     "the metadata ends before the type table"},
    {"type count beyond the metadata", MakeDefaultVersion14File,
     [](Fixture& f) { f.Set32(f.typeCountAt, 0x7FFFFFFF); }, "the type table is larger than the metadata"},
    {"script type entry cut short", MakeDefaultVersion14File,
     [](Fixture& f) {
         f.Set32(f.typeEntryAt, uint32_t(-1)); // a script type also carries a script hash: 36 bytes
         // 30 bytes would hold a plain entry of 4 + 16 = 20 bytes but not the 36 of a script type,
         // so the refusal shows that the reader took the longer layout.
         f.EndMetadataAt(f.typeEntryAt + 30);
     },
     "the type table ends early"},
    {"type stored twice", MakeVersion14FileWithTwoTypes, nullptr, "type 49 is stored twice"},
    {"ends after the type table", MakeDefaultVersion14File, [](Fixture& f) { f.EndMetadataAt(f.objectCountAt); },
     "the metadata ends before the object table"},
    {"object count beyond the metadata", MakeDefaultVersion14File,
     [](Fixture& f) { f.Set32(f.objectCountAt, 0x10000000); }, "the object table is larger than the metadata"},
    {"object entry cut by its path ID's padding", MakeDefaultVersion14File,
     [](Fixture& f) { f.EndMetadataAt(f.objectCountAt + 4 + 24); }, "the object table ends early"},
    {"object start beyond 2 GB", MakeDefaultVersion14File,
     [](Fixture& f) { f.Set32(f.objectEntryAt + 8, 0x80000000u); }, "object 1 starts beyond 2 GB"},
    {"object size beyond 2 GB", MakeDefaultVersion14File,
     [](Fixture& f) { f.Set32(f.objectEntryAt + 12, 0x80000000u); }, "object 1 is larger than 2 GB"},
    {"object one byte past the data", MakeDefaultVersion14File, [](Fixture& f) { f.Set32(f.objectEntryAt + 12, 5); },
     "object 1 ends past the object data"},
    {"ends after the object table", MakeDefaultVersion14File, [](Fixture& f) { f.EndMetadataAt(f.scriptCountAt); },
     "the metadata ends before the script type table"},
    {"script type count beyond the metadata", MakeDefaultVersion14File,
     [](Fixture& f) { f.Set32(f.scriptCountAt, 0x7FFFFFFF); }, "the script type table is larger than the metadata"},
    {"ends after the script types", MakeDefaultVersion14File,
     [](Fixture& f) { f.EndMetadataAt(f.externalCountAt); }, "the metadata ends before the externals table"},
    {"external count beyond the metadata", MakeDefaultVersion14File,
     [](Fixture& f) { f.Set32(f.externalCountAt, 0x7FFFFFFF); }, "the externals table is larger than the metadata"},
    {"external cut inside its GUID", MakeDefaultVersion14File,
     [](Fixture& f) { f.EndMetadataAt(f.externalCountAt + 4 + 1 + 10); }, "the externals table ends early"},
    {"object naming a missing script type", MakeDefaultVersion14File,
     [](Fixture& f) {
         // The script index is the last field of the entry, behind 8 + 4 + 4 + 4 + 2 = 22 bytes.
         // The two writes turn 0xFFFF, no script, into 3.
         f.bytes[f.objectEntryAt + 22] = 3; // script index 3 of none
         f.bytes[f.objectEntryAt + 23] = 0;
     },
     "an object names a script type that does not exist"},
};

class SerializedFileRefusal : public ::testing::Test
{
protected:
    void SetUp() override { EnsureFileTestClassesRegistered(); }
};
}

TEST_F(SerializedFileRefusal, TheFixturesOpenAsTheyAreWritten)
{
    CapturedMessages messages;
    const Fixture v14 = MakeVersion14File();
    EXPECT_EQ(140u, v14.bytes.size());
    EXPECT_TRUE(Opens(v14));
    const Fixture v8 = MakeVersion8File();
    EXPECT_EQ(50u, v8.bytes.size());
    EXPECT_TRUE(Opens(v8));
    // The streamed text is evaluated only when the check fails, so All()[0] is not touched while
    // the list is empty.
    EXPECT_EQ(0u, messages.Count()) << messages.All()[0];
}

TEST_F(SerializedFileRefusal, EachRefusalNamesWhatIsWrongOnce)
{
    for (const RefusalCase& c : kRefusalCases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that no change carries over into the next.
        Fixture f = c.make();
        if (c.change != nullptr)
            c.change(f);
        CapturedMessages messages;
        EXPECT_FALSE(Opens(f));
        // Must be an ASSERT, because All()[0] below needs a message to exist. A failure here ends
        // the whole test, and the remaining cases do not run.
        ASSERT_EQ(1u, messages.Count());
        EXPECT_EQ(std::string("Failed to read the serialized file \"MemoryStream\": ") + c.reason + ".",
                  messages.All()[0]);
    }
}

TEST_F(SerializedFileRefusal, AFileWithoutAStreamIsRefusedWithAReason)
{
    SerializedFile* file = new SerializedFile();
    CapturedMessages messages;
    EXPECT_FALSE(file->ReadHeaderAndMetadata());
    // Released before the ASSERT, which would otherwise return early and leak the file.
    file->Release();
    ASSERT_EQ(1u, messages.Count());
    // Without a stream there is no name to report, so the quotes stay empty where the cases above
    // show "MemoryStream".
    EXPECT_EQ("Failed to read the serialized file \"\": there is no stream to read.", messages.All()[0]);
}
} // namespace serialized_file_refusal_tests
