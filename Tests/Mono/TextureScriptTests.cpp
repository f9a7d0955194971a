#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Bundles/Web/WebRequestServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace texture_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/TextureChecks.cs; each
// returns its failed expectations, one per line.
class TextureScriptTest : public ::testing::Test
{
protected:
    // Each failure path yields non-empty text, which fails the caller's comparison with "". When
    // there is no report, the console output is returned in its place.
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("TextureChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    CapturedConsole console;
};

TEST_F(TextureScriptTest, ANewTextureHasItsFormatMipsAndSettings)
{
    EXPECT_EQ("", Run("Creation")) << console.Text();
    // Run has to come first, since the message is logged while the managed check is running.
    EXPECT_TRUE(console.Contains("Texture has out of range width / height")) << console.Text();
}

TEST_F(TextureScriptTest, VolumesKeepTheirLevelsAndBadDescriptionsRaise)
{
    EXPECT_EQ("", Run("Volumes")) << console.Text();
    EXPECT_TRUE(console.Contains("Texture3D has non-power of two size")) << console.Text();
    EXPECT_TRUE(console.Contains("Sparse textures are not supported")) << console.Text();
}

// Records the sparse tiles handed to it; its tiles are 256 x 128.
class SparseTileDevice : public RecordingGfxDevice
{
public:
    // The tile size is the same whatever texture is asked for, so the byte count of a full tile is
    // known beforehand.
    SparseTextureTileSize CreateSparseTexture(TextureID, int, int, int, int, int) override
    {
        return SparseTextureTileSize{256, 128};
    }
    // Keeps only whether data was given and its length. The pointer itself is not stored, so the
    // record does not depend on how long the caller's buffer lives.
    void UploadSparseTextureTile(TextureID, int, int, int, const uint8_t* data, size_t size, int) override
    {
        tiles.push_back({data != nullptr, size});
    }
    std::vector<std::pair<bool, size_t>> tiles; // has data, byte count
};

TEST_F(TextureScriptTest, EmptyTileArraysAreRefusedAndOnlyUnloadTileUnloads)
{
    // Launching first means that a failed launch returns before the device or the capabilities
    // have been changed.
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    SparseTileDevice device;
    SetGfxDevice(&device);
    GpuCapabilities& caps = GetGraphicsCaps();
    // The capabilities are reached by reference and shared, so the old values are saved here and
    // written back after the probe. Otherwise later tests would see sparse support that the device
    // may not have.
    const bool savedSparse = caps.hasSparseTextures, savedFormat = caps.supportsTextureFormat[Orvix::kTexFormatRGBA32];
    caps.hasSparseTextures = true;
    caps.supportsTextureFormat[Orvix::kTexFormatRGBA32] = true;
    // This is an EXPECT, not an ASSERT, so a failed probe still reaches the lines that restore the
    // capabilities and the device.
    EXPECT_EQ("", CallStringProbe("TextureChecks", "SparseTiles")) << console.Text();
    caps.hasSparseTextures = savedSparse;
    caps.supportsTextureFormat[Orvix::kTexFormatRGBA32] = savedFormat;
    // The device is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    SetGfxDevice(nullptr);
    EXPECT_EQ(2, console.Count("Not enough data passed for sparse texture tile upload")) << console.Text();
    // A full RGBA32 tile is 256 * 128 * 4 = 131072 bytes. The second entry is the unload, which
    // arrives with null data and size 0. Equality of the whole list also shows that the two
    // refused uploads never reached the device.
    const std::vector<std::pair<bool, size_t>> expected = {{true, size_t(256) * 128 * 4}, {false, 0}};
    EXPECT_EQ(expected, device.tiles);
}

TEST_F(TextureScriptTest, PixelsRoundTripAndBadArraysOrMipLevelsAreRefused)
{
    EXPECT_EQ("", Run("Pixels")) << console.Text();
    // A 10x11 area needs 110 pixels, so an array of 100 is too short.
    for (const char* message : {"SetPixels32 failed: array of size 100 cannot contain 10x11 area",
                                "GetPixels32 failed: invalid miplevel, must be between 0 and 1"})
        EXPECT_TRUE(console.Contains(message)) << message << "\n" << console.Text();
    EXPECT_FALSE(console.Contains("invalid number of pixels")) << "an array of another size is ignored without a word";
}

TEST_F(TextureScriptTest, PNGRoundTripsJPEGQualityIsClampedAndGarbageLeavesThePlaceholder)
{
    EXPECT_EQ("", Run("Codecs")) << console.Text();
}

// The shell's transfer is not linked here: file URLs are read at once, and
// "pending:" ones never finish.
class FileURLWWW : public BufferedWWW
{
public:
    // The whole transfer happens in the constructor. A "pending:" URL returns before
    // CompleteTransfer, which leaves the request unfinished for as long as it lives.
    explicit FileURLWWW(const char* url) : BufferedWWW(url, false, Hash128(), 0)
    {
        if (std::string(url).compare(0, 8, "pending:") == 0)
            return;
        const std::string prefix = "file://";
        const std::string text = url;
        std::ifstream file(text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text,
                           std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ReceiveBytes(bytes.data(), bytes.size());
        // The iterators read the stream buffer directly and do not set the stream's end or fail
        // bits, so this test still tells whether the file opened. If it did not, no bytes were
        // received and the error text is passed.
        CompleteTransfer(file ? nullptr : "cannot read the file");
    }
};

class FileURLRequests : public WebRequestServices
{
public:
    WWW* CreatePlatformRequest(const char* url, const void*, size_t, const WWWHeaders&, bool, const Hash128&,
                               uint32_t) override
    {
        return new FileURLWWW(url);
    }
};

TEST_F(TextureScriptTest, AFileURLGivesItsImageAsATexture)
{
    FileURLRequests requests;
    // Declared after the requests object, so the override is undone before the object it points to
    // is destroyed.
    ScopedServiceOverride<WebRequestServices> install(GetWebRequestServicesSlot(), requests);
    EXPECT_EQ("", Run("FromFileURL")) << console.Text();
}

TEST_F(TextureScriptTest, ARequestUnderWayGivesThePlaceholderTexture)
{
    FileURLRequests requests;
    ScopedServiceOverride<WebRequestServices> install(GetWebRequestServicesSlot(), requests);
    EXPECT_EQ("", Run("WhileDownloading")) << console.Text();
}

TEST_F(TextureScriptTest, AnUnreadableTextureRaisesOnPixelCalls)
{
    EXPECT_EQ("", Run("Unreadable")) << console.Text();
    EXPECT_EQ(1, console.Count("Texture 'Locked' is not readable, Compress will not work. You can make the texture readable "
                               "in the Texture Import Settings."))
        << console.Text();
}

TEST_F(TextureScriptTest, CompressingAReadableTextureChangesNothing)
{
    EXPECT_EQ("", Run("Compression")) << console.Text();
}

TEST_F(TextureScriptTest, PackTexturesPlacesEachDistinctReadableTextureOnce)
{
    EXPECT_EQ("", Run("Packing")) << console.Text();
    EXPECT_EQ(1, console.Count("Texture atlas needs textures to have Readable flag set!")) << console.Text();
}

TEST_F(TextureScriptTest, AGUITextureBorderIsCopiedInAndOut)
{
    EXPECT_EQ("", Run("GUITextureBorder")) << console.Text();
}

TEST_F(TextureScriptTest, CubemapFacesAreImagesOfThePixelCalls)
{
    EXPECT_EQ("", Run("CubemapFaces")) << console.Text();
    // Level 1 of a cube map without mips, level 7 of a 64-wide one.
    EXPECT_EQ(2, console.Count("Invalid mip level")) << console.Text();
    EXPECT_EQ(1, console.Count("Texture has non-power of two size")) << console.Text();
}

TEST_F(TextureScriptTest, SmoothEdgesMeetsTheFacesAtSeamsAndCorners)
{
    EXPECT_EQ("", Run("CubemapSmoothing")) << console.Text();
}
}
