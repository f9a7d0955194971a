// Readers of outside bytes: network messages, the database's messages,
// images as a script loads them, sounds, navigation tiles and shader text. Each is given what our
// own writer makes, the same cut short inside what it claims, and the same
// with a count or size claimed far past its bytes: the last two are refused
// with the reader's message, cost no memory to speak of, and leave what the
// reader was given to fill as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Platform/SoundKit/FMODKit.h"
#include "Platform/SoundKit/FMODNullOutput.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/TextureImageLoading.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/AllocationPeak.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace claimed_size_tests
{
typedef std::vector<uint8_t> Bytes;

// What one read did: whether it took the input, whether what it was given to
// fill is as it was, and what it reported besides the console.
struct Outcome
{
    bool accepted = false;
    bool untouched = false;
    std::string report;
};

struct ReaderCase
{
    const char* format;
    Bytes valid;
    size_t cutTo = 0;                      // a length inside what the input claims
    std::function<void(Bytes&)> inflate;   // a count or size claimed far past the bytes
    std::function<Outcome(const Bytes&)> read;
    const char* truncatedMessage = nullptr; // null: the reader answers false and its caller reports
    const char* inflatedMessage = nullptr;
};

Bytes BytesOf(const RakNet::BitStream& bits)
{
    return Bytes(bits.GetData(), bits.GetData() + bits.GetNumberOfBytesUsed());
}

void PutBigEndian(Bytes& bytes, size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

void PutLittleEndian32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// `width` bits of value from bit `at` on, most significant first, as the
// network kit's streams hold them.
void PutBits(Bytes& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i, ++at)
    {
        const uint8_t mask = uint8_t(0x80u >> (at % 8));
        if ((value >> (width - 1 - i)) & 1u)
            bytes[at / 8] |= mask;
        else
            bytes[at / 8] &= uint8_t(~mask);
    }
}

// The CRC a PNG chunk ends with.
uint32_t ChunkCrc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

size_t Find(const Bytes& bytes, std::initializer_list<uint8_t> marker)
{
    return size_t(std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) - bytes.begin());
}

// --- network messages ------------------------------------------------------------

ReaderCase ServerInitializationCase()
{
    ServerInitialization init;
    init.playerID = 3;
    init.batchSize = int32_t(NetworkViewIDAllocator::kBatchSize);
    init.batches = {2, 3, 4};
    RakNet::BitStream out;
    WriteServerInitialization(out, init);
    ReaderCase c;
    c.format = "server initialisation";
    c.valid = BytesOf(out);
    c.cutTo = c.valid.size() - 2;
    // The batch count: after the identifier and four ints.
    c.inflate = [](Bytes& b) { PutBigEndian(b, 17, 0x7FFFFFFF, 4); };
    c.read = [](const Bytes& b) {
        RakNet::BitStream in(b.data(), b.size());
        ServerInitialization read;
        read.playerID = -7;
        Outcome o;
        o.accepted = ReadServerInitialization(in, read);
        o.untouched = read.playerID == -7 && read.batches.empty();
        return o;
    };
    return c;
}

ReaderCase RemoteCallCase()
{
    RakNet::BitStream payload, out;
    payload.WriteU32(0x01020304);
    payload.WriteU8(5);
    EXPECT_TRUE(RakNet::WriteRPC(out, "Hit", payload, false, 0));
    ReaderCase c;
    c.format = "remote call";
    c.valid = BytesOf(out);
    c.cutTo = c.valid.size() - 3;
    // The payload's bit count: after the identifier and the name.
    c.inflate = [](Bytes& b) { PutBigEndian(b, 1 + 2 + 3, 0xFFFFFFF0u, 4); };
    c.read = [](const Bytes& b) {
        RakNet::RPCMessage read;
        read.name = "kept";
        Outcome o;
        o.accepted = RakNet::ReadRPC(b.data(), b.size(), read);
        o.untouched = read.name == "kept" && read.payload.GetNumberOfBitsUsed() == 0;
        return o;
    };
    return c;
}

// --- the database's messages -------------------------------------------------------

RakNet::DatabaseTable HostTable()
{
    RakNet::DatabaseTable table;
    table.columns = {{"Name", RakNet::DatabaseCell::kString}, {"Port", RakNet::DatabaseCell::kNumeric}};
    for (uint32_t r = 0; r < 3; ++r)
    {
        RakNet::DatabaseRow row;
        row.rowID = r + 1;
        row.cells.resize(2);
        row.cells[0].present = true;
        row.cells[0].bytes = "host " + std::to_string(r);
        row.cells[1].present = true;
        row.cells[1].number = 25000 + r;
        table.rows.push_back(row);
    }
    return table;
}

ReaderCase DatabaseTableCase()
{
    RakNet::BitStream out;
    RakNet::WriteDatabaseTable(out, HostTable());
    ReaderCase c;
    c.format = "database table";
    c.valid = BytesOf(out);
    c.cutTo = c.valid.size() - 6;
    // The row count: after the identifier, the column count and the columns.
    c.inflate = [](Bytes& b) {
        const size_t at = 1 + 2 + (2 + 4 + 1) + (2 + 4 + 1);
        PutBigEndian(b, at, 0x7FFFFFFF, 4);
    };
    c.read = [](const Bytes& b) {
        RakNet::BitStream in(b.data(), b.size());
        EXPECT_TRUE(in.IgnoreBits(8));
        RakNet::DatabaseTable read;
        read.columns.resize(1);
        read.columns[0].name = "kept";
        Outcome o;
        o.accepted = RakNet::ReadDatabaseTable(in, read);
        o.untouched = read.columns.size() == 1 && read.columns[0].name == "kept" && read.rows.empty();
        return o;
    };
    return c;
}

ReaderCase DatabaseUpdateCase()
{
    std::vector<RakNet::DatabaseUpdateCell> cells(2);
    cells[0].column = "Name";
    cells[0].cell.type = RakNet::DatabaseCell::kString;
    cells[0].cell.bytes = "arena";
    cells[1].column = "Port";
    cells[1].cell.number = 80;
    RakNet::BitStream out;
    RakNet::WriteDatabaseUpdate(out, "hosts", true, 9, cells);
    ReaderCase c;
    c.format = "database row update";
    c.valid = BytesOf(out);
    c.cutTo = c.valid.size() - 4;
    // The cell count, after the identifier, the version, the table's name,
    // the row-ID bit and the row ID.
    c.inflate = [](Bytes& b) { PutBits(b, 8 + 24 + 16 + 8 * 5 + 1 + 32, 0xFFFF, 16); };
    c.read = [](const Bytes& b) {
        RakNet::BitStream in(b.data(), b.size());
        EXPECT_TRUE(in.IgnoreBits(8));
        std::string table = "kept";
        bool hasRowID = false;
        uint32_t rowID = 77;
        std::vector<RakNet::DatabaseUpdateCell> read(1);
        Outcome o;
        o.accepted = RakNet::ReadDatabaseUpdate(in, table, hasRowID, rowID, read);
        o.untouched = table == "kept" && !hasRowID && rowID == 77 && read.size() == 1;
        return o;
    };
    return c;
}

// --- images ---------------------------------------------------------------------------

// Loaded as a script's LoadImage loads it into a texture's data, which an
// upload in flight also holds: a refusal leaves the 8 x 8 placeholder, and
// the held bytes are never written.
Outcome LoadImage(const Bytes& b)
{
    using namespace Orvix;
    SharedTextureData* texture = SharedTextureData::Create(2, 2, kTexFormatAlpha8, 4, 1, false, true, kMemTexture);
    SharedTextureData* upload = texture;
    upload->AddRef();
    const uint8_t held = upload->GetData()[0];
    Outcome o;
    o.accepted = LoadImageIntoTextureData(b.data(), b.size(), false, texture);
    o.untouched = upload->GetData()[0] == held && texture != upload && texture->GetWidth() == 8 &&
                  texture->GetHeight() == 8 && texture->GetFormat() == kTexFormatRGB24;
    texture->Release();
    upload->Release();
    return o;
}

void FillRamp(Orvix::OwnedImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth() * 3; ++x)
            image.GetRowPtr(y)[x] = uint8_t(x * 7 + y * 13);
}

ReaderCase PNGCase()
{
    Orvix::OwnedImage image(8, 8, Orvix::kTexFormatRGB24);
    FillRamp(image);
    dynamic_array<uint8_t> file;
    EXPECT_TRUE(Orvix::EncodeImageToPNG(image, file));
    ReaderCase c;
    c.format = "PNG";
    c.valid.assign(file.begin(), file.end());
    c.cutTo = c.valid.size() / 2;
    c.inflate = [](Bytes& b) {
        const size_t ihdr = 8 + 4; // after the signature and the chunk's length
        PutBigEndian(b, ihdr + 4, 16384, 4);
        PutBigEndian(b, ihdr + 8, 16384, 4);
        PutBigEndian(b, ihdr + 4 + 13, ChunkCrc(b.data() + ihdr, 17), 4);
    };
    c.read = &LoadImage;
    c.truncatedMessage = "PNG decode failed: data truncated";
    c.inflatedMessage = "PNG decode failed: image declares 16384 x 16384 pixels, more than its";
    return c;
}

ReaderCase JPEGCase()
{
    Orvix::OwnedImage image(16, 16, Orvix::kTexFormatRGB24);
    FillRamp(image);
    dynamic_array<uint8_t> file;
    EXPECT_TRUE(Orvix::EncodeImageToJPEG(image, file, 90));
    ReaderCase c;
    c.format = "JPEG";
    c.valid.assign(file.begin(), file.end());
    // Inside the tables: a cut in the coded data still loads, grey below the cut.
    c.cutTo = Find(c.valid, {0xFF, 0xC0});
    c.inflate = [](Bytes& b) {
        const size_t frame = Find(b, {0xFF, 0xC0});
        PutBigEndian(b, frame + 5, 16000, 2);
        PutBigEndian(b, frame + 7, 16000, 2);
    };
    c.read = &LoadImage;
    c.truncatedMessage = "JPEG decode failed";
    c.inflatedMessage = "JPEG decode failed: image declares 16000 x 16000 pixels, more than its";
    return c;
}

// --- sounds ---------------------------------------------------------------------------

FMOD::System* SoundSystem()
{
    static FMOD::System* system = [] {
        FMOD::System* made = nullptr;
        FMODNullOutput::DeviceSettings settings;
        settings.pacing = FMODNullOutput::kPacingOnRequest;
        FMODNullOutput::SetDeviceSettings(settings);
        EXPECT_EQ(FMOD_OK, FMOD::System_Create(&made));
        EXPECT_EQ(FMOD_OK, made->init(4, FMOD_INIT_NORMAL, nullptr));
        return made;
    }();
    return system;
}

// A mono 16-bit WAV of 200 frames.
Bytes WAVFile()
{
    const uint32_t dataBytes = 400;
    Bytes b(44 + dataBytes, 0);
    memcpy(&b[0], "RIFF", 4);
    PutLittleEndian32(b, 4, 36 + dataBytes);
    memcpy(&b[8], "WAVEfmt ", 8);
    PutLittleEndian32(b, 16, 16);
    b[20] = 1;  // PCM
    b[22] = 1;  // mono
    PutLittleEndian32(b, 24, 8000);
    PutLittleEndian32(b, 28, 16000);
    b[32] = 2;  // block align
    b[34] = 16; // bits
    memcpy(&b[36], "data", 4);
    PutLittleEndian32(b, 40, dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i)
        b[44 + i] = uint8_t(i * 37);
    return b;
}

ReaderCase WAVCase()
{
    ReaderCase c;
    c.format = "WAV sound";
    c.valid = WAVFile();
    c.cutTo = c.valid.size() - 100;
    c.inflate = [](Bytes& b) { PutLittleEndian32(b, 40, 0x7FFFFF00u); };
    c.read = [](const Bytes& b) {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(b.size());
        FMOD::Sound* sound = nullptr;
        const FMOD_RESULT result = SoundSystem()->createSound(reinterpret_cast<const char*>(b.data()),
                                                              FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_2D | FMOD_CREATESAMPLE,
                                                              &info, &sound);
        Outcome o;
        o.accepted = result == FMOD_OK;
        o.untouched = sound == nullptr;
        o.report = "result " + std::to_string(int(result));
        if (sound != nullptr)
            sound->release();
        return o;
    };
    return c;
}

// --- navigation tiles -------------------------------------------------------------------

ReaderCase NavigationTileCase()
{
    const NavMeshTest::TileBlob blob = NavMeshTest::MakeGridTile(0, 0, 4.0f, 2);
    ReaderCase c;
    c.format = "navigation tile";
    c.valid.assign(blob.data(), blob.data() + blob.size());
    c.cutTo = c.valid.size() - 16;
    c.inflate = [](Bytes& b) {
        TileHeader header;
        memcpy(&header, b.data(), sizeof(header));
        header.polyCount = 0x7FFFFFFF;
        memcpy(b.data(), &header, sizeof(header));
    };
    c.read = [](const Bytes& b) {
        // Tiles are read in place from 4-byte aligned blocks.
        std::vector<uint32_t> words((b.size() + 3) / 4);
        memcpy(words.data(), b.data(), b.size());
        dtNavMesh* mesh = dtNavMesh::Create();
        Outcome o;
        PolyRef base = 0;
        o.accepted = mesh->init(NavMeshTest::DefaultParams()) == kNavStatusSuccess &&
                     mesh->attachTile(reinterpret_cast<uint8_t*>(words.data()), int(b.size()), 0, 0, &base) ==
                         kNavStatusSuccess;
        o.untouched = mesh->tileAt(0, 0, 0) == nullptr;
        dtNavMesh::Destroy(mesh);
        return o;
    };
    return c;
}

// --- shader text ---------------------------------------------------------------------

ReaderCase ShaderTextCase()
{
    const std::string text = "Shader \"Checked/Plain\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } "
                             "SubShader { Pass { Color [_Color] } } }";
    ReaderCase c;
    c.format = "shader text";
    c.valid.assign(text.begin(), text.end());
    c.cutTo = text.find("SubShader");
    // The text's length is its only count: one past the scanner's limit.
    c.inflate = [](Bytes& b) { b.resize(Glintor::kMaxShaderTextLength + 1, ' '); };
    c.read = [](const Bytes& b) {
        Glintor::ShaderErrors errors;
        Glintor::ParserShader* parsed =
            Glintor::ParseShaderText(reinterpret_cast<const char*>(b.data()), b.size(), kGfxRendererNull, errors);
        Outcome o;
        o.accepted = parsed != nullptr && !HasShaderErrors(errors);
        o.untouched = parsed == nullptr;
        for (const Glintor::ShaderErrorEntry& e : errors.entries)
            o.report += e.message + "\n";
        delete parsed;
        return o;
    };
    c.truncatedMessage = "Parse error";
    c.inflatedMessage = "Parse error: shader text too long";
    return c;
}

TEST(ClaimedSize, EachReaderRefusesCutAndInflatedInputsBeforeSizingAnythingFromThem)
{
    // Far below what the inflated claims would cost (a gigabyte and more),
    // far above what any of these small inputs needs.
    const size_t kLimit = 16u << 20;
    const ReaderCase cases[] = {ServerInitializationCase(), RemoteCallCase(), DatabaseTableCase(), DatabaseUpdateCase(),
                                PNGCase(), JPEGCase(), WAVCase(), NavigationTileCase(), ShaderTextCase()};
    for (const ReaderCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        {
            CapturedConsole console;
            const Outcome good = c.read(c.valid);
            EXPECT_TRUE(good.accepted) << console.Text() << good.report;
        }
        Bytes cut(c.valid.begin(), c.valid.begin() + long(c.cutTo));
        Bytes inflated = c.valid;
        c.inflate(inflated);
        ASSERT_NE(c.valid, inflated);
        const struct
        {
            const char* what;
            const Bytes* bytes;
            const char* message;
        } inputs[] = {{"cut short", &cut, c.truncatedMessage}, {"count inflated", &inflated, c.inflatedMessage}};
        for (const auto& input : inputs)
        {
            CapturedConsole console;
            AllocationPeak peak;
            peak.Begin();
            const Outcome o = c.read(*input.bytes);
            const size_t used = peak.Bytes();
            EXPECT_FALSE(o.accepted) << input.what;
            EXPECT_TRUE(o.untouched) << input.what << ": half applied";
            EXPECT_LT(used, kLimit) << input.what;
            if (input.message != nullptr)
            {
                EXPECT_NE(std::string::npos, (console.Text() + o.report).find(input.message))
                    << input.what << ": " << console.Text() << o.report;
            }
        }
    }
}
}
