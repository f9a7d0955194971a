/*
 * Exercises volume and sparse textures against a device that records calls, so each test can
 * compare what a texture sent down with what it reports about itself. The fixture installs that
 * device and switches on the capabilities the textures ask about; tests then create objects
 * through the fixture, call them, and read the recorded vectors or the captured console text.
 * Capabilities are shared global state, so a test may switch one off midway to see the texture
 * react. Refusals are checked twice over: by the message logged and by the state or device records
 * staying unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Textures/Texture/SparseTexture.h"
#include "Runtime/Textures/Texture/Texture3D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace texture3d_tests
{
// Records volume uploads and sparse textures with their tiles; tiles are 256 x 128.
class VolumeRecordingDevice : public RecordingGfxDevice
{
public:
    // One recorded tile call. Only whether the data pointer was non-null is kept, not the bytes,
    // so tests can tell an upload from an unload but can't inspect the contents.
    struct Tile
    {
        int x, y, mip;
        bool hasData;
        size_t size;
        int rowPitch;
    };
    void UploadTexture3D(TextureID, const uint8_t*, size_t dataSize, int, int, int, int, int mipCount,
                         uint32_t flags) override
    {
        // The cast of mipCount is needed because a braced list does not allow an int variable to
        // narrow to size_t. Tests index this order directly: 0 is size, 1 is mips, 2 is flags.
        uploads.push_back({dataSize, size_t(mipCount), size_t(flags)});
    }
    // The returned size is what the texture later reports as its tile width and height, and the
    // tile arithmetic in the tests below rests on it.
    SparseTextureTileSize CreateSparseTexture(TextureID, int, int, int, int mipCount, int) override
    {
        sparseMipCounts.push_back(mipCount);
        return SparseTextureTileSize{256, 128};
    }
    void UploadSparseTextureTile(TextureID, int x, int y, int mip, const uint8_t* data, size_t size, int rowPitch) override
    {
        tiles.push_back(Tile{x, y, mip, data != nullptr, size, rowPitch});
    }
    std::vector<std::vector<size_t>> uploads; // data size, mip count, flags
    std::vector<int> sparseMipCounts;
    std::vector<Tile> tiles;
};

class Texture3DTest : public ::testing::Test
{
protected:
    // Reads the three capabilities before forcing them on, so that TearDown can put the earlier
    // values back for tests that run later in the same process.
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        SetGfxDevice(&device);
        saved3D = GetGraphicsCaps().has3DTexture;
        savedSparse = GetGraphicsCaps().hasSparseTextures;
        savedFormat = GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatRGBA32];
        GetGraphicsCaps().has3DTexture = true;
        GetGraphicsCaps().hasSparseTextures = true;
        GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatRGBA32] = true;
    }
    void TearDown() override
    {
        // Objects are destroyed while the recording device is still installed and the capabilities
        // are still as the test left them; the device pointer is cleared last, before the member
        // it points to goes away.
        for (Object* object : made)
            DestroyObjectWithChecks(object);
        GetGraphicsCaps().has3DTexture = saved3D;
        GetGraphicsCaps().hasSparseTextures = savedSparse;
        GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatRGBA32] = savedFormat;
        SetGfxDevice(nullptr);
    }
    // Builds an object of a class derived from Object, gives it an instance ID and resets it to
    // defaults. The fixture keeps the pointer and destroys it in TearDown, so a test must not
    // destroy the result itself.
    template<class T>
    T& Make()
    {
        T* texture = NewObjectWithLabel<T>(kMemBaseObject);
        Object::AssignNewInstanceID(texture);
        texture->Reset();
        made.push_back(texture);
        return *texture;
    }

    // GoogleTest constructs a new fixture for each test, so the recorded lists start empty and
    // indices such as tiles[0] count from that test's own first call.
    VolumeRecordingDevice device;
    std::vector<Object*> made;
    bool saved3D = false;
    bool savedSparse = false;
    bool savedFormat = false;
};

TEST_F(Texture3DTest, BadDescriptionsAreRefusedAndLeaveTheTextureAsItWas)
{
    // Each row trips one check. 2048 x 1 x 1 has only power-of-two sides, so it gets as far as the
    // range check, while a width of 0 is reported as a non-power of two.
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    } cases[] = {
        {16, 16, 12, Orvix::kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {2048, 1, 1, Orvix::kTexFormatRGBA32, "Texture3D has out of range width / height / depth"},
        {4, 4, 4, Orvix::kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4, 4, 4, 0, "Invalid texture format for Texture3D"},
        {0, 4, 4, Orvix::kTexFormatRGBA32, "Texture3D has non-power of two size"},
    };
    Texture3D& texture = Make<Texture3D>();
    // The known good state: 2 x 2 x 2 texels of one byte each make the 8 bytes that must survive
    // every refused call below.
    ASSERT_TRUE(texture.InitTexture3D(2, 2, 2, Orvix::kTexFormatAlpha8, false));
    for (const Case& c : cases)
    {
        // A new capture for each row, since some rows expect the same message and an earlier one
        // must not satisfy a later check.
        CapturedConsole console;
        EXPECT_FALSE(texture.InitTexture3D(c.width, c.height, c.depth, c.format, false)) << c.message;
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        EXPECT_EQ(2, texture.GetDepth());
        EXPECT_EQ(8u, texture.GetDataSize());
    }
}

TEST_F(Texture3DTest, AMipChainOfAVolumeHalvesEverySide)
{
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture3D(4, 4, 4, Orvix::kTexFormatRGBA32, true));
    EXPECT_EQ(3, texture.CountMipmaps());
    EXPECT_EQ(292u, texture.GetDataSize()) << "256 + 32 + 4";
    // The last byte of the last level, showing that the 0xCD fill of a new texture reaches the end
    // of the whole chain and not just level 0.
    EXPECT_EQ(0xCD, texture.GetData()[291]);
    EXPECT_EQ(8u, texture.GetLevelPixelCount(1));
    EXPECT_EQ(0.25f, texture.GetTexelSizeX());

    // Without mips the size is level 0 alone: 8 x 4 x 2 texels x 4 bytes = 256.
    Texture3D& flat = Make<Texture3D>();
    ASSERT_TRUE(flat.InitTexture3D(8, 4, 2, Orvix::kTexFormatRGBA32, false));
    EXPECT_EQ(1, flat.CountMipmaps());
    EXPECT_EQ(256u, flat.GetDataSize());
}

// Level 1 of 4 x 4 x 4 is 2 x 2 x 2 texels laid out as a 2 x 4 image after level 0.
TEST_F(Texture3DTest, PixelsOfALevelAreItsSlicesOneAfterAnother)
{
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture3D(4, 4, 4, Orvix::kTexFormatRGBA32, true));
    std::vector<ColorRGBAf> colors;
    // Red is i / 255, so texel i should be stored with exactly the byte i in its first channel.
    for (int i = 0; i < 8; ++i)
        colors.push_back(ColorRGBAf(i / 255.0f, 0, 0, 1));
    texture.SetPixels3D(colors.data(), colors.size(), 1);
    // Level 1 starts after the 256 bytes of level 0 and takes 8 x 4 = 32 bytes, so level 2 begins
    // at byte 288.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i, texture.GetData()[256 + 4 * i]) << i;
    EXPECT_EQ(0xCD, texture.GetData()[288]) << "level 2 untouched";
    std::vector<ColorRGBAf> back(8);
    texture.GetPixels3D(back.data(), back.size(), 1);
    EXPECT_NEAR(7 / 255.0f, back[7].r, 1e-6f);

    CapturedConsole console;
    // The chain has levels 0 to 2, so 3 is one past the end and -1 is below the start. The write
    // and the read each log once, giving the count of 2.
    texture.SetPixels3D(colors.data(), colors.size(), 3);
    texture.GetPixels3D(back.data(), back.size(), -1);
    EXPECT_EQ(2, console.Count("Invalid mip level")) << console.Text();
    Texture3D& empty = Make<Texture3D>();
    empty.SetPixels3D(colors.data(), colors.size(), 0);
    EXPECT_TRUE(console.Contains("Texture has no data"));
}

TEST_F(Texture3DTest, AScriptTextureUploadsAtApplyAndOnlyWithVolumeSupport)
{
    Texture3D& texture = Make<Texture3D>();
    ASSERT_TRUE(texture.InitTexture3D(4, 4, 4, Orvix::kTexFormatRGBA32, true));
    // Waking the object sends nothing to the device; the first upload waits for ApplyTexture3D.
    texture.OnCreatedOrLoaded(kAwakeInstantiated);
    EXPECT_TRUE(device.uploads.empty());
    texture.ApplyTexture3D(true);
    ASSERT_EQ(1u, device.uploads.size());
    EXPECT_EQ((std::vector<size_t>{292, 3, 2}), device.uploads[0]);
    texture.ApplyTexture3D(false);
    EXPECT_EQ(0u, device.uploads[1][2]) << "an update, not a new texture";
    EXPECT_TRUE(texture.IsUploaded());

    // With volume support gone, a further apply is dropped silently: the upload count stays at 2
    // and nothing is logged.
    GetGraphicsCaps().has3DTexture = false;
    CapturedConsole console;
    texture.ApplyTexture3D(false);
    EXPECT_EQ(2u, device.uploads.size());
    EXPECT_TRUE(console.Text().empty());
}

TEST_F(Texture3DTest, TheStoredFormRoundTripsAndRefusesSizesThatDisagree)
{
    Texture3D& source = Make<Texture3D>();
    // 4 x 2 x 2, then 2 x 1 x 1, then 1 x 1 x 1 at one byte per texel: 16 + 2 + 1 = 19 bytes in
    // three levels.
    ASSERT_TRUE(source.InitTexture3D(4, 2, 2, Orvix::kTexFormatAlpha8, true));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
    Texture3D& copy = Make<Texture3D>();
    ASSERT_TRUE(ReadObjectFromVector(copy, bytes, 0));
    EXPECT_EQ(source.GetDataSize(), copy.GetDataSize());
    EXPECT_EQ(0, memcmp(source.GetData(), copy.GetData(), source.GetDataSize()));
    EXPECT_EQ(2, copy.GetDepth());
    EXPECT_EQ(3, copy.CountMipmaps());

    // m_Width follows the empty name's 4-byte length.
    int32_t width = 0;
    memcpy(&width, bytes.data() + 4, 4);
    // Confirms the offset really holds the width before it is overwritten; if the stored layout
    // changes, the test stops here instead of damaging some other field.
    ASSERT_EQ(4, width);
    // At width 8, level 0 alone needs 8 x 2 x 2 = 32 bytes, more than the 19 stored, so size and
    // data disagree.
    const int32_t wider = 8;
    memcpy(bytes.data() + 4, &wider, 4);
    Texture3D& corrupt = Make<Texture3D>();
    CapturedConsole console;
    // Damaged data: the message is what this looks at.
    (void)ReadObjectFromVector(corrupt, bytes, 0);
    EXPECT_TRUE(console.Contains("Texture3D data does not match its size and format")) << console.Text();
    // The mismatched data is dropped entirely, leaving a null pointer and size 0, and a later read
    // reports missing data instead of touching memory.
    EXPECT_EQ(nullptr, corrupt.GetData());
    EXPECT_EQ(0u, corrupt.GetDataSize());
    std::vector<ColorRGBAf> colors(64);
    corrupt.GetPixels3D(colors.data(), colors.size(), 0);
    EXPECT_TRUE(console.Contains("Texture has no data"));
}

TEST_F(Texture3DTest, ASparseMipCountOfMinusOneOrTooManyIsTheFullChain)
{
    // 4096 halves twelve times to reach 1, so a full chain has 13 levels. -1 asks for it, 20 is
    // cut down to it and 13 is exactly it; texture and device must agree on the result.
    for (int mipCount : {-1, 20, 13})
    {
        SparseTexture& texture = Make<SparseTexture>();
        ASSERT_TRUE(texture.CreateSparseTexture(4096, 4096, Orvix::kTexFormatRGBA32, mipCount, false)) << mipCount;
        EXPECT_EQ(13, texture.CountMipmaps()) << mipCount;
        EXPECT_EQ(13, device.sparseMipCounts.back());
        EXPECT_EQ(256, texture.GetTileWidth());
        EXPECT_EQ(128, texture.GetTileHeight());
        EXPECT_TRUE(texture.IsCreated());
        EXPECT_EQ(1, texture.GetStoredColorSpace());
    }
    SparseTexture& one = Make<SparseTexture>();
    // A count of 0 becomes one level, and sides need not be powers of two here. The final argument
    // shows up inverted in the stored colour space: true gives 0, false gives 1.
    ASSERT_TRUE(one.CreateSparseTexture(100, 50, Orvix::kTexFormatRGBA32, 0, true));
    EXPECT_EQ(1, one.CountMipmaps());
    EXPECT_EQ(0, one.GetStoredColorSpace());
}

TEST_F(Texture3DTest, SparseCreationRefusesWhatTheDeviceCannotHold)
{
    struct Case
    {
        int width, height, format;
        bool sparse;
        const char* message;
    } cases[] = {
        {64, 64, 23, true, "Invalid texture format for SparseTexture"},
        {64, 64, Orvix::kTexFormatRGBA32, false, "Sparse textures are not supported"},
        {16385, 64, Orvix::kTexFormatRGBA32, true, "SparseTexture has out of range width / height"},
        {64, 0, Orvix::kTexFormatRGBA32, true, "SparseTexture has out of range width / height"},
        {64, 64, Orvix::kTexFormatRGBAFloat, true, "SparseTexture format is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        // Set again for every row, so the row that turns sparse support off does not affect the
        // rows after it.
        GetGraphicsCaps().hasSparseTextures = c.sparse;
        GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatRGBAFloat] = false;
        SparseTexture& texture = Make<SparseTexture>();
        CapturedConsole console;
        EXPECT_FALSE(texture.CreateSparseTexture(c.width, c.height, c.format, 1, false)) << c.message;
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        EXPECT_FALSE(texture.IsCreated());
    }
    // Every refusal happens before the device is asked to create anything.
    EXPECT_TRUE(device.sparseMipCounts.empty());
}

// 1000 x 300 in 256 x 128 tiles: 4 x 3 tiles on every level.
TEST_F(Texture3DTest, SparseTilesAreCheckedAgainstTheTopLevelsTileGrid)
{
    SparseTexture& texture = Make<SparseTexture>();
    CapturedConsole console;
    EXPECT_FALSE(texture.ValidateSparseTile(0, 0, 0));
    EXPECT_TRUE(console.Contains("Uploading sparse texture tile before the texture is initialized!"));
    ASSERT_TRUE(texture.CreateSparseTexture(1000, 300, Orvix::kTexFormatRGBA32, -1, false));
    // 1000 / 256 and 300 / 128 round up to 4 and 3, so the last valid tile is (3, 2). 1000 halves
    // nine times to reach 1, making levels 0 to 9 valid and 10 the first invalid one. Tile (3, 2)
    // is accepted even at level 9.
    struct Case
    {
        int x, y, mip;
        const char* message;
    } cases[] = {
        {3, 2, 0, nullptr},
        {3, 2, 9, nullptr},
        {4, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {-1, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {0, 3, 0, "Invalid tile Y index for sparse texture tile upload"},
        {0, 0, 10, "Invalid mip level for sparse texture tile upload"},
        {0, 0, -1, "Invalid mip level for sparse texture tile upload"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole caseConsole;
        EXPECT_EQ(c.message == nullptr, texture.ValidateSparseTile(c.x, c.y, c.mip)) << c.x << " " << c.y << " " << c.mip;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(caseConsole.Contains(c.message)) << caseConsole.Text();
        }
    }
    // Unlike a bad index, missing sparse support makes the check fail without a message.
    GetGraphicsCaps().hasSparseTextures = false;
    CapturedConsole quiet;
    EXPECT_FALSE(texture.ValidateSparseTile(0, 0, 0));
    EXPECT_TRUE(quiet.Text().empty());
}

// A tile's extent is the level's size cut to one tile: at level 3 of
// 1000 x 300, 125 x 37 texels.
TEST_F(Texture3DTest, TileUploadsNeedOneTilesBytesAndUnloadsNeedNone)
{
    SparseTexture& texture = Make<SparseTexture>();
    ASSERT_TRUE(texture.CreateSparseTexture(1000, 300, Orvix::kTexFormatRGBA32, -1, false));
    // Exactly one full tile of RGBA32, 256 x 128 x 4 = 131072 bytes; one byte fewer must be
    // refused before it reaches the device.
    std::vector<uint8_t> bytes(256 * 128 * 4, 7);
    CapturedConsole console;
    texture.UpdateTileRaw(0, 0, 0, bytes.data(), bytes.size() - 1);
    EXPECT_TRUE(console.Contains("Not enough data passed for sparse texture tile upload"));
    EXPECT_TRUE(device.tiles.empty());
    texture.UpdateTileRaw(1, 2, 0, bytes.data(), bytes.size());
    // Level 3 is 1000 >> 3 by 300 >> 3, or 125 x 37. That is smaller than a tile, so 18500 bytes
    // are enough and the row pitch is 125 x 4 = 500.
    texture.UpdateTileRaw(1, 2, 3, bytes.data(), 125 * 37 * 4);
    // Null data with size 0 is an unload: it skips the size check and still reaches the device.
    texture.UpdateTileRaw(1, 2, 3, nullptr, 0);
    ASSERT_EQ(3u, device.tiles.size());
    EXPECT_EQ(1024, device.tiles[0].rowPitch);
    EXPECT_EQ(500, device.tiles[1].rowPitch);
    EXPECT_FALSE(device.tiles[2].hasData);
    EXPECT_EQ(0u, device.tiles[2].size);

    std::vector<ColorRGBA32> colors(125 * 37);
    // UpdateTile counts texels, not bytes: 4624 is one short and records nothing, while 4625 goes
    // through as 18500 bytes.
    texture.UpdateTile(0, 0, 3, colors.data(), colors.size() - 1);
    EXPECT_EQ(3u, device.tiles.size());
    texture.UpdateTile(0, 0, 3, colors.data(), colors.size());
    ASSERT_EQ(4u, device.tiles.size());
    EXPECT_EQ(125u * 37 * 4, device.tiles[3].size);
}

TEST_F(Texture3DTest, ColourTilesConvertToTheTexturesFormatAndNotIntoCompressedOnes)
{
    // The fixture only enables RGBA32, and creation refuses formats the device does not support,
    // so both formats used here are enabled first.
    GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatAlpha8] = true;
    GetGraphicsCaps().supportsTextureFormat[Orvix::kTexFormatDXT5] = true;
    SparseTexture& alpha = Make<SparseTexture>();
    ASSERT_TRUE(alpha.CreateSparseTexture(256, 128, Orvix::kTexFormatAlpha8, 1, false));
    std::vector<ColorRGBA32> colors(256 * 128);
    alpha.UpdateTile(0, 0, 0, colors.data(), colors.size());
    ASSERT_EQ(1u, device.tiles.size());
    // The 32768 colours of four bytes arrive as one byte each, so the size equals the texel count
    // and the row pitch equals the tile width.
    EXPECT_EQ(256u * 128, device.tiles[0].size);
    EXPECT_EQ(256, device.tiles[0].rowPitch);

    SparseTexture& compressed = Make<SparseTexture>();
    ASSERT_TRUE(compressed.CreateSparseTexture(256, 128, Orvix::kTexFormatDXT5, 1, false));
    CapturedConsole console;
    // Creating the compressed texture succeeds; only the colour upload is refused, and the tile
    // count stays at the one recorded for the alpha texture.
    compressed.UpdateTile(0, 0, 0, colors.data(), colors.size());
    EXPECT_TRUE(console.Contains("Can't upload color data into a compressed sparse texture"));
    EXPECT_EQ(1u, device.tiles.size());
}
}
