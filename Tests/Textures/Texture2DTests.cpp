/*
 * Checks how 2D textures are created, uploaded, read, written, stored and refused, using a device
 * that records what it is given instead of drawing. A test usually sets capabilities or a global
 * limit, makes a texture through the fixture, clears the recorded uploads and then compares the
 * next ones with worked numbers. Capabilities, master limit and anisotropic mode are process-wide,
 * so the fixture puts them back after each test. A second fixture writes a small texture to bytes
 * and patches single header fields to test loading. Refusals are checked by their console message
 * as well as by the state left behind.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ReportedContexts.h"
#include "Tests/Common/StoredAssetFile.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace texture2d_tests
{
using namespace Orvix;

// Records every 2D upload, with a copy of the first bytes it was given, and
// keeps the data references the device is handed until told to let go.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    // One upload call as the device saw it. The size, format and mip count are those sent, which
    // may differ from the texture's own.
    struct Upload
    {
        uint32_t texture;
        int width;
        int height;
        int format;
        int mipCount;
        uint32_t flags;
        size_t dataSize;
        std::vector<uint8_t> bytes; // the top level
    };

    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int, int) override
    {
        Upload upload = {texture.m_ID, width, height, format, mipCount, uploadFlags, dataSize, {}};
        // The data may hold a whole mip chain, but just the top level is kept. The smaller of the
        // two sizes is copied, so a short buffer is not read past its end.
        const size_t top = size_t(GetTextureByteSize(width, height, format));
        upload.bytes.assign(data, data + (top < dataSize ? top : dataSize));
        uploads.push_back(upload);
    }
    void SetTextureParams(TextureID texture, TextureDimension, int, int, int anisoLevel, bool, int) override
    {
        // A later call overwrites the earlier level, so tests see what the texture is sampled with
        // now.
        sampledAniso[texture.m_ID] = anisoLevel;
    }
    void ReleaseSharedTextureData(ThreadSharedObject* data) override
    {
        // Holding on to the reference stands for a device still working on an upload, which makes
        // the pixel data shared while the test writes to the texture.
        if (holdData)
            held.push_back(data);
        else
            RecordingGfxDevice::ReleaseSharedTextureData(data);
    }
    bool ReadPixelsToImage(::ImageView&, int x, int y, int width, int height, int destX, int destY) override
    {
        // Reports success without touching the image, so any pixel that changes during a read-back
        // was changed by the texture's own code.
        reads.push_back({x, y, width, height, destX, destY});
        return true;
    }
    // Nothing needs to undo this: gtest builds a new fixture, and with it a new device, for each
    // test.
    void EnterFrame() { SetInsideFrame(true); }
    void UseRenderer(int renderer) { SetRenderer(renderer); }
    void LetGo()
    {
        // The base version is named on purpose. The override would push back into the list being
        // walked while holdData is still set.
        for (ThreadSharedObject* data : held)
            RecordingGfxDevice::ReleaseSharedTextureData(data);
        held.clear();
    }

    std::vector<Upload> uploads;
    std::vector<std::vector<int>> reads;  // x, y, width, height, destination x and y of every read-back
    std::map<uint32_t, int> sampledAniso; // the last anisotropy each texture was given
    bool holdData = false;
    std::vector<ThreadSharedObject*> held;
};

// Fixture that installs the recording device with full non-power-of-two support and a 4096-pixel
// maximum. Tests wanting other capabilities must change them before they create a texture, since
// creation already uploads.
class Texture2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The capabilities are a global that tests edit in place, so a copy is taken before the
        // first change.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npot = 2;
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Textures go while the device is still installed and can take their release calls. The
        // held references follow, and only then is the device removed.
        for (Texture2D* texture : m_Textures)
            DestroyObjectWithChecks(texture);
        device.LetGo();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        SetMasterTextureLimit(0, false);
        SetAnisotropicFilteringMode(1, false);
    }
    Texture2D* Make(int width, int height, int format, bool mipMaps)
    {
        Texture2D* texture = Texture2D::Create(width, height, format, mipMaps, false);
        // A refused creation is handed back as null and not registered, so the caller has to check
        // it before use.
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }
    Texture2D* MakeEmpty()
    {
        // Bypasses Create and its initialisation, giving a texture object without size or pixels
        // for the tests on missing data and on loading.
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject,
                                                                              ObjectCreationMode(0)));
        m_Textures.push_back(texture);
        return texture;
    }

    UploadRecordingDevice device;

private:
    GpuCapabilities m_SavedCaps;
    // Destroyed in TearDown. A test that destroys a texture itself must create it outside Make, or
    // it would be destroyed twice.
    std::vector<Texture2D*> m_Textures;
};

TEST_F(Texture2DTest, ANewScriptTextureIsARGB32WithItsMipChainAndUploadsOnce)
{
    Texture2D* texture = Make(2, 2, kTexFormatARGB32, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureFormatOrDefault(), 5);
    // 2 x 2 and 1 x 1 are the two levels.
    EXPECT_EQ(texture->GetMipCount(), 2);
    EXPECT_EQ(texture->GetStoredColorSpace(), 1);
    // Creation itself uploads, and does so once; many tests below clear the list for this reason.
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, texture->GetTextureID().m_ID);
    EXPECT_EQ(device.uploads[0].mipCount, 2);
    EXPECT_EQ(device.uploads[0].flags, 3u | 0x10u); // first upload, readable
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
}

TEST_F(Texture2DTest, InitTextureRefusesOutOfRangeSizesAndInvalidFormats)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    struct Case
    {
        int width, height, format;
        const char* message;
    };
    // The size cases go past either end of the range. The device maximum plays no part here: a
    // texture that is merely too large for the device is accepted and uploads a placeholder.
    const Case cases[] = {{16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
                          {4, -1, kTexFormatRGBA32, "Texture has out of range width / height"},
                          {4, 4, 23, "TextureFormat is invalid!"}};
    for (const Case& c : cases)
    {
        CapturedConsole console;
        // Called on a texture that already has pixels, so the arguments must be checked before the
        // old data is given up.
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0, 1, 0));
        EXPECT_TRUE(console.Contains(c.message)) << c.message;
        // The texture keeps what it had.
        EXPECT_EQ(texture->GetDataWidth(), 4);
        ASSERT_NE(texture->GetTextureData(), nullptr);
    }
    CapturedConsole console;
    // A failed initialisation yields null and not a half-built object.
    EXPECT_EQ(Texture2D::Create(16385, 4, kTexFormatRGBA32, false, false), nullptr);
    EXPECT_TRUE(console.Contains("Texture has out of range width / height"));
}

TEST_F(Texture2DTest, RefusalsNameTheTexture)
{
    struct Case
    {
        const char* message;
        // Runs on a fresh empty texture. Any preparation inside it must report nothing, since
        // exactly one report is allowed for each case.
        void (*act)(Texture2D&);
    } cases[] = {
        {"Texture has out of range width / height", [](Texture2D& t) { t.InitTexture(16385, 4, kTexFormatRGBA32, 0, 1, 0); }},
        {"TextureFormat is invalid!", [](Texture2D& t) { t.InitTexture(4, 4, 23, 0, 1, 0); }},
        {"No texture data available to upload", [](Texture2D& t) { t.UploadTexture(false); }},
        {"Rebuilding mipmaps of compressed textures is not supported",
         [](Texture2D& t) {
             // This first call gives the texture compressed data with mips, so that the rebuild
             // has something to refuse.
             t.InitTexture(8, 8, kTexFormatDXT1, kTextureInitMipMaps, 1, 0);
             t.RebuildMipMap();
         }},
        {"Can't resize to a compressed texture format", [](Texture2D& t) { EXPECT_FALSE(t.Resize(8, 8, kTexFormatDXT5, false)); }},
        {"Texture is not readable.",
         [](Texture2D& t) {
             // Turning readability off comes first, so that the resize to a valid uncompressed
             // format is refused for that reason alone.
             t.SetIsReadable(false);
             EXPECT_FALSE(t.Resize(8, 8, kTexFormatRGBA32, false));
         }},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = MakeEmpty();
        CapturedConsole console;
        ReportedContexts reports;
        c.act(*texture);
        // Must hold before the entry is indexed below. A second report, from the preparation or
        // from a deeper call, would fail here.
        ASSERT_EQ(1u, reports.All().size()) << c.message << ": " << console.Text();
        EXPECT_EQ(c.message, reports.All()[0].first);
        // The report carries the texture's own instance ID, which is what ties a console message
        // to its object.
        EXPECT_EQ(texture->GetInstanceID(), reports.All()[0].second) << c.message;
    }
}

TEST_F(Texture2DTest, MasterTextureLimitSkipsTopLevelsButNeverBelowEightPixels)
{
    struct Case
    {
        int size, mipCount, uploadedSize, uploadedMips;
    };
    // With a limit of 2, 4096 halves twice to 1024 and 13 levels become 11. 16 halves just once,
    // since the next level would be 4 pixels, and 8 is not reduced.
    const Case cases[] = {{4096, 13, 1024, 11}, {16, 5, 8, 4}, {8, 4, 8, 4}};
    // Set before the textures are made, so their first upload already follows it.
    SetMasterTextureLimit(2, false);
    for (const Case& c : cases)
    {
        device.uploads.clear();
        Texture2D* texture = Make(c.size, c.size, kTexFormatDXT1, true);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(device.uploads.size(), 1u) << c.size;
        // The texture itself still counts its full chain; the limit shortens only what goes to the
        // device.
        EXPECT_EQ(texture->CountMipmaps(), c.mipCount);
        EXPECT_EQ(device.uploads[0].width, c.uploadedSize) << c.size;
        EXPECT_EQ(device.uploads[0].height, c.uploadedSize) << c.size;
        EXPECT_EQ(device.uploads[0].mipCount, c.uploadedMips) << c.size;
        // The byte count has to match a chain starting at the reduced size, so skipped levels may
        // not be sent along. The cast avoids comparing signed with unsigned.
        EXPECT_EQ(int64_t(device.uploads[0].dataSize),
                  GetMipChainByteSize(c.uploadedSize, c.uploadedSize, kTexFormatDXT1, c.uploadedMips));
    }
}

TEST_F(Texture2DTest, ChangingTheMasterLimitReloadsEveryTextureOnce)
{
    Texture2D* texture = Make(64, 64, kTexFormatRGBA32, true);
    ASSERT_NE(texture, nullptr);
    // Picks out the uploads of this texture by its ID and collects their widths, so a count of one
    // can be checked for it alone.
    auto uploadsOf = [&](std::vector<int>& widths) {
        widths.clear();
        for (const UploadRecordingDevice::Upload& upload : device.uploads)
        {
            if (upload.texture == texture->GetTextureID().m_ID)
                widths.push_back(upload.width);
        }
    };
    std::vector<int> widths;
    device.uploads.clear();
    SetMasterTextureLimit(1, true);
    uploadsOf(widths);
    // One level is skipped, 64 / 2 = 32, and the vector's length shows that this happened once.
    EXPECT_EQ(widths, std::vector<int>({32}));
    device.uploads.clear();
    // Setting the limit it already has must not reload anything.
    SetMasterTextureLimit(1, true);
    EXPECT_TRUE(device.uploads.empty());
}

// Forced anisotropy lifts every filtered texture to the forced minimum, even
// one without mips; per-texture mode keeps each texture's own level; a
// point-filtered texture is never sampled anisotropically.
TEST_F(Texture2DTest, TheAnisotropicModeSetsTheLevelEveryTextureIsSampledAt)
{
    Texture2D* bilinear = Make(16, 16, kTexFormatRGBA32, false);
    Texture2D* point = Make(16, 16, kTexFormatRGBA32, true);
    ASSERT_NE(bilinear, nullptr);
    ASSERT_NE(point, nullptr);
    bilinear->SetAnisoLevel(2);
    point->SetAnisoLevel(2);
    // Filter mode 0 is point filtering, which should keep this texture at level 1 whatever its own
    // level of 2 says.
    point->SetFilterMode(0);
    // Custom limits are set and then given back with -1. The table expects each mode's own limits,
    // so the 4 and 8 must leave no trace.
    SetGlobalAnisoLimits(4, 8);
    SetGlobalAnisoLimits(-1, -1);
    struct Case
    {
        int mode, minimum, maximum, bilinearLevel;
    };
    // The bilinear texture's level of 2 is held within each mode's limits: 9 to 16 gives 9, 1 to
    // 16 leaves 2, and 1 to 1 gives 1. Mode 2 appears twice so that it is also entered from mode
    // 0.
    const Case cases[] = {{2, 9, 16, 9}, {1, 1, 16, 2}, {0, 1, 1, 1}, {2, 9, 16, 9}};
    for (const Case& c : cases)
    {
        SetAnisotropicFilteringMode(c.mode, false);
        EXPECT_EQ(c.mode, GetAnisotropicFilteringMode());
        int minimum = 0, maximum = 0;
        GetAnisoLimits(minimum, maximum);
        EXPECT_EQ(c.minimum, minimum) << "mode " << c.mode;
        EXPECT_EQ(c.maximum, maximum) << "mode " << c.mode;
        // No upload or drawing happens in between, so the mode change itself must pass the new
        // level on. A texture the device was never told about would read as 0 here and fail.
        EXPECT_EQ(c.bilinearLevel, device.sampledAniso[bilinear->GetTextureID().m_ID]) << "mode " << c.mode;
        EXPECT_EQ(1, device.sampledAniso[point->GetTextureID().m_ID]) << "mode " << c.mode;
    }
}

// While a super-sized screenshot renders, mip-mapped 2D textures sample
// sharper whatever their filter, and every filtered texture as
// anisotropically as it can; after it, everything is as before. A texture
// destroyed meanwhile is passed over.
TEST_F(Texture2DTest, AScreenshotLowersTheMipBiasAndLiftsAnisotropyUntilItEnds)
{
    Texture2D* mipped = Make(16, 16, kTexFormatRGBA32, true);
    Texture2D* bilinear = Make(16, 16, kTexFormatRGBA32, true);
    Texture2D* point = Make(16, 16, kTexFormatRGBA32, true);
    Texture2D* flat = Make(16, 16, kTexFormatRGBA32, false);
    // Created outside Make since the test destroys it halfway through.
    Texture2D* doomed = Texture2D::Create(16, 16, kTexFormatRGBA32, true, false);
    ASSERT_NE(mipped, nullptr);
    ASSERT_NE(bilinear, nullptr);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(doomed, nullptr);
    mipped->SetFilterMode(2);
    mipped->SetMipMapBias(0.5f);
    mipped->SetAnisoLevel(2);
    bilinear->SetFilterMode(1);
    bilinear->SetMipMapBias(0.75f);
    point->SetFilterMode(0);
    flat->SetFilterMode(2);
    flat->SetMipMapBias(0.25f);
    doomed->SetFilterMode(2);
    // Per-texture mode lets the mipped texture sample at its own level of 2 before and after,
    // which makes the lift to 16 visible.
    SetAnisotropicFilteringMode(1, false);
    int minimumBefore = 0, maximumBefore = 0;
    GetAnisoLimits(minimumBefore, maximumBefore);
    // If the minimum were 16 already, the checks during the screenshot would prove nothing.
    ASSERT_LT(minimumBefore, 16);

    TextureServices& services = GetTextureServices();
    services.BeginScreenshotMipBias(-2.0f);
    // The bias is added to each texture's own: 0.5 - 2 = -1.5, 0.75 - 2 = -1.25 and 0 - 2 = -2
    // even with point filtering. The texture without mips keeps 0.25.
    EXPECT_FLOAT_EQ(-1.5f, mipped->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(-1.25f, bilinear->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(-2.0f, point->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.25f, flat->GetSettings().m_MipBias);
    int minimum = 0, maximum = 0;
    GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(16, minimum);
    EXPECT_EQ(16, maximum);
    EXPECT_EQ(16, device.sampledAniso[mipped->GetTextureID().m_ID]);
    // Destroyed between begin and end, so the end call must not reach through a pointer remembered
    // at the beginning.
    DestroyObjectWithChecks(doomed);

    services.EndScreenshotMipBias();
    // These are the exact values set above, including the untouched default of 0 for the point
    // texture.
    EXPECT_FLOAT_EQ(0.5f, mipped->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.75f, bilinear->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.0f, point->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.25f, flat->GetSettings().m_MipBias);
    GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimumBefore, minimum);
    EXPECT_EQ(maximumBefore, maximum);
    EXPECT_EQ(2, device.sampledAniso[mipped->GetTextureID().m_ID]);
}

TEST_F(Texture2DTest, EveryLevelAboveTheDeviceMaximumUploadsOnePlaceholderPixel)
{
    // A 64-pixel texture without mips has no smaller level to fall back on, so nothing it holds
    // fits into 32.
    GetGraphicsCaps().maxTextureSize = 32;
    Texture2D* texture = Make(64, 64, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 1);
    EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
    const std::vector<uint8_t> pixel = {255, 128, 128, 255};
    // The vectors are compared whole, so the upload must consist of exactly these four bytes.
    EXPECT_EQ(device.uploads[0].bytes, pixel);
}

TEST_F(Texture2DTest, WithoutNonPowerOfTwoSupportTheDeviceGetsAStretchedAndAPaddedCopy)
{
    // 0 means no support. It is set before creation because the device size is worked out there.
    GetGraphicsCaps().npot = 0;
    Texture2D* texture = Make(100, 60, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    // Left half red, right half blue, one green pixel in the top-right corner.
    Orvix::ImageView view = texture->GetWritableImageView(0, 0);
    ASSERT_NE(view.GetData(), nullptr);
    for (int y = 0; y < 60; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            uint8_t* p = view.GetRowPtr(y) + x * 4;
            // Row 0 is the bottom row, so the top-right corner of a 100 x 60 image is column 99 of
            // row 59.
            const bool corner = x == 99 && y == 59;
            p[0] = !corner && x < 50 ? 255 : 0;
            p[1] = corner ? 255 : 0;
            p[2] = !corner && x >= 50 ? 255 : 0;
            p[3] = 255;
        }
    }
    // Drops the uploads from creation, which were made before the pattern was painted.
    device.uploads.clear();
    texture->UpdateImageDataDontTouchMipmap();
    // Each side goes up to the next power of two: 100 to 128 and 60 to 64. The texel sizes below
    // follow the device size, not the image size.
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 64);
    // The stretched copy is expected first and the padded one second, each under its own texture
    // ID.
    ASSERT_EQ(device.uploads.size(), 2u);
    const UploadRecordingDevice::Upload& scaled = device.uploads[0];
    const UploadRecordingDevice::Upload& unscaled = device.uploads[1];
    EXPECT_EQ(scaled.texture, texture->GetTextureID().m_ID);
    EXPECT_EQ(unscaled.texture, texture->GetUnscaledTextureID().m_ID);
    EXPECT_NE(scaled.texture, unscaled.texture);
    for (const UploadRecordingDevice::Upload* upload : {&scaled, &unscaled})
    {
        EXPECT_EQ(upload->width, 128);
        EXPECT_EQ(upload->height, 64);
        EXPECT_EQ(upload->format, kTexFormatRGBA32);
    }
    // Rows are 128 pixels apart, the uploaded width and not the image's 100. Column 60 of row 10
    // starts at byte (10 * 128 + 60) * 4 = 5360.
    auto texel = [](const UploadRecordingDevice::Upload& u, int x, int y) { return u.bytes.data() + (y * 128 + x) * 4; };
    // Stretched: the colour boundary moves to column 64.
    EXPECT_EQ(texel(scaled, 60, 10)[0], 255);
    // The boundary lies at 50 * 128 / 100 = 64. Columns 60 and 68 are read, a few pixels to each
    // side, to keep clear of any blending at the edge.
    EXPECT_EQ(texel(scaled, 68, 10)[2], 255);
    // Unscaled: the image in the corner, its last column and row repeated.
    EXPECT_EQ(texel(unscaled, 49, 10)[0], 255);
    // Here the boundary stays between columns 49 and 50. Column 127 repeats column 99, and (120,
    // 63) lies beyond both edges, so it repeats the green corner pixel at (99, 59).
    EXPECT_EQ(texel(unscaled, 50, 10)[2], 255);
    EXPECT_EQ(texel(unscaled, 127, 10)[2], 255);
    EXPECT_EQ(texel(unscaled, 120, 63)[1], 255);
    EXPECT_EQ(texel(unscaled, 99, 59)[1], 255);
}

TEST_F(Texture2DTest, FullNonPowerOfTwoSupportUploadsTheDataUnchanged)
{
    Texture2D* texture = Make(100, 60, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetGLWidth(), 100);
    // One upload, since no second copy is needed; asking for the unscaled texture then gives the
    // ordinary ID.
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 100);
    EXPECT_FALSE(texture->IsUnscaledUploaded());
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
}

TEST_F(Texture2DTest, RestrictedSupportClampsWithoutMipsAndPadsWithThem)
{
    // 1 is the restricted support, between none at 0 and full at 2.
    GetGraphicsCaps().npot = 1;
    Texture2D* plain = Make(100, 60, kTexFormatRGBA32, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetGLWidth(), 100);
    // The size is kept but the wrap mode becomes 1, clamp, without the test asking for it.
    EXPECT_EQ(plain->GetSettings().m_WrapMode, 1);
    Texture2D* mipped = Make(100, 60, kTexFormatRGBA32, true);
    ASSERT_NE(mipped, nullptr);
    EXPECT_EQ(mipped->GetGLWidth(), 128);
    EXPECT_EQ(mipped->GetGLHeight(), 64);
    // Once the size is a power of two there is no need to clamp, so the wrap mode stays at 0.
    EXPECT_EQ(mipped->GetSettings().m_WrapMode, 0);
}

TEST_F(Texture2DTest, ASixBySixDXT1TextureHasAnEightByEightDeviceSize)
{
    Texture2D* texture = Make(6, 6, kTexFormatDXT1, false);
    ASSERT_NE(texture, nullptr);
    // Full non-power-of-two support is on, so this is not power-of-two rounding. DXT1 stores 4 x 4
    // blocks, and 6 pixels need two of them, which makes 8.
    EXPECT_EQ(texture->GetGLWidth(), 8);
    EXPECT_EQ(texture->GetGLHeight(), 8);
}

// Levels smaller than a block are stored, and read, as one whole block.
TEST_F(Texture2DTest, EveryLevelOfACompressedTextureReadsAsWholeBlocks)
{
    Texture2D* texture = Make(8, 8, kTexFormatETC2_RGB8, true);
    ASSERT_NE(texture, nullptr);
    // 64 pixels hold the 8 x 8 top level, so one buffer serves all four levels. Levels 2 and 3 are
    // 2 x 2 and 1 x 1, smaller than a block.
    std::vector<ColorRGBA32> out(64, ColorRGBA32(1, 2, 3, 4));
    CapturedConsole console;
    for (int mip = 0; mip < 4; ++mip)
        EXPECT_TRUE(texture->GetPixels32(mip, out.data(), 64)) << "mip " << mip << ": " << console.Text();

    // 6 x 6 decodes as 8 x 8 and goes out as a 6 x 6 image in the first 36 pixels.
    Texture2D* six = Make(6, 6, kTexFormatETC2_RGB8, false);
    ASSERT_NE(six, nullptr);
    // 63 is one short of the 64 pixels needed for decoding, although the image itself has just 36.
    // The requirement follows the whole blocks.
    EXPECT_FALSE(six->GetPixels32(0, out.data(), 63));
    EXPECT_EQ(1, console.Count("GetPixels32 failed: insufficent pixel buffer size (63), must be at least 8 x 8"));
    const ColorRGBA32 untouched(1, 2, 3, 4);
    // Refilled with the marker colour because the loop above has already written into this buffer.
    std::fill(out.begin(), out.end(), untouched);
    ASSERT_TRUE(six->GetPixels32(0, out.data(), 64));
    int written = 0;
    for (const ColorRGBA32& pixel : out)
        written += !(pixel == untouched);
    EXPECT_EQ(36, written);
    // The first pixel behind the 6 x 6 image. With the count of 36 it shows that the rows were
    // packed together and not left 8 pixels apart.
    EXPECT_EQ(untouched, out[36]);
}

// A compressed format without a software decoder reads nothing and says which format it is.
TEST_F(Texture2DTest, ACompressedFormatWithoutADecoderReadsNoPixels)
{
    const ColorRGBA32 untouched(1, 2, 3, 4);
    CapturedConsole console;
    // 8 is a whole number of blocks and 6 is not, so the refusal is tried with and without a
    // partial block.
    for (const int size : {8, 6})
    {
        Texture2D* texture = Make(size, size, kTexFormatDXT1, false);
        ASSERT_NE(texture, nullptr);
        std::vector<ColorRGBA32> out(64, untouched);
        EXPECT_FALSE(texture->GetPixels32(0, out.data(), 64)) << size;
        // A refusal must come before the first write, so the caller's buffer still holds the
        // marker in every pixel.
        EXPECT_EQ(std::vector<ColorRGBA32>(64, untouched), out) << size;
    }
    const std::string message = "GetPixels32 failed: texture format " + std::to_string(kTexFormatDXT1) + " cannot be decoded";
    // One message for each of the two sizes.
    EXPECT_EQ(2, console.Count(message.c_str())) << console.Text();
}

// The checks every pixel operation makes, each with its own message.
TEST_F(Texture2DTest, PixelOperationsNameWhatIsWrong)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    std::vector<ColorRGBAf> colours(16, ColorRGBAf(1, 0, 0, 1));
    CapturedConsole console;
    // The level count is one past the last valid level, the nearest value that must be refused.
    EXPECT_FALSE(texture->SetPixels(0, 0, 4, 4, 16, colours.data(), texture->CountMipmaps(), 0));
    EXPECT_EQ(1, console.Count("Invalid mip level")) << console.Text();
    // The last argument selects the image. A plain 2D texture has just image 0, hence the range 0
    // - 0 in the message.
    EXPECT_FALSE(texture->SetPixels(0, 0, 4, 4, 16, colours.data(), 0, 1));
    EXPECT_EQ(1, console.Count("SetPixels called on an undefined image (valid values are 0 - 0")) << console.Text();
    // The first argument is the image here. The call has no failure result, so it answers with
    // opaque white besides the message.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture->GetPixel(2, 0, 0));
    EXPECT_EQ(1, console.Count("GetPixel called on an undefined image (valid values are 0 - 0")) << console.Text();

    // A zero width or height returns at once, without a word.
    const size_t before = console.Text().size();
    EXPECT_FALSE(texture->SetPixels(0, 0, 0, 4, 16, colours.data(), 0, 0));
    EXPECT_TRUE(texture->GetPixels(0, 0, 4, 0, 0, colours.data(), 0));
    EXPECT_EQ(before, console.Text().size()) << console.Text();

    Texture2D* empty = MakeEmpty();
    empty->SetName("Blank");
    // Readability is switched on so that the missing data is what gets reported, not a texture
    // that cannot be read.
    empty->SetIsReadable(true);
    EXPECT_FALSE(empty->GetPixels(0, 0, 1, 1, 0, colours.data(), 0));
    EXPECT_EQ(1, console.Count("Texture 'Blank' has no data")) << console.Text();

    Texture2D* compressed = Make(4, 4, kTexFormatETC2_RGB8, false);
    ASSERT_NE(compressed, nullptr);
    // No result is looked at here; the refusal shows in the console alone.
    compressed->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(1, console.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"))
        << console.Text();
}

// A corner at the int limit does not wrap back into the level: nothing is written.
TEST_F(Texture2DTest, ReadPixelsClipsItsSourceAtZeroAndChecksTheDestinationFirst)
{
    struct Case
    {
        int x, y, width, height, destX, destY;
        // The rectangle and destination the device should be asked for. A start of -10 with width
        // 100 leaves 0 and 90, and a start of -3 with height 8 leaves 0 and 5, while the
        // destination stays put. Width 300 placed at column 100 of 128 is cut to 28.
        std::vector<int> read; // empty: nothing read
        // Null means the call must stay silent. The two cases with a width of -1 differ just in
        // the destination: at column 128 it is already outside, and that is reported instead of
        // the negative width.
        const char* message;
    } cases[] = {
        {-10, 0, 100, 4, 0, 0, {0, 0, 90, 4, 0, 0}, nullptr},
        {0, -3, 4, 8, 2, 1, {0, 0, 4, 5, 2, 1}, nullptr},
        {0, 0, 300, 4, 100, 0, {0, 0, 28, 4, 100, 0}, nullptr},
        {-20, 0, 10, 4, 0, 0, {}, nullptr},
        {0, 0, 0, 4, 0, 0, {}, nullptr},
        {0, 0, -1, 4, 128, 0, {}, "Trying to read pixels out of bounds"},
        {0, 0, -1, 4, 0, 0, {}, "Negative read pixels rectangle width|height"},
    };
    Texture2D* texture = Make(128, 8, kTexFormatARGB32, false);
    ASSERT_NE(texture, nullptr);
    // Outside a frame each call would log a warning, which would break the cases that expect an
    // empty console.
    device.EnterFrame();
    for (const Case& c : cases)
    {
        device.reads.clear();
        CapturedConsole console;
        texture->ReadPixels(0, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
        if (c.read.empty())
            EXPECT_TRUE(device.reads.empty()) << c.x << " " << c.width;
        else
            EXPECT_EQ(std::vector<std::vector<int>>{c.read}, device.reads) << c.x << " " << c.width;
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, console.Count(c.message)) << console.Text();
            EXPECT_EQ(1, console.Count("read pixels")) << console.Text(); // one refusal only
        }
        else
            EXPECT_EQ("", console.Text()) << c.x << " " << c.width;
    }
}

TEST_F(Texture2DTest, ReadPixelsOutsideAFrameWarnsAndStillReadsTheBackBuffer)
{
    // The device is deliberately left outside a frame. The request must still reach it unchanged,
    // so the message is a warning and not a refusal.
    Texture2D* texture = Make(8, 8, kTexFormatRGB24, false);
    ASSERT_NE(texture, nullptr);
    CapturedConsole console;
    texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ(1, console.Count("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."))
        << console.Text();
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 4, 4, 0, 0}}), device.reads);
}

// The back buffer holds the whole window: a script's rectangle starts at the
// window's corner (the sum truncated toward zero, then clipped at 0). A
// flipped projection drew the rows top down, so the read rows turn over.
TEST_F(Texture2DTest, ReadPixelsFromTheBackBufferStartsAtTheWindowAndAFlippedProjectionTurnsTheRowsOver)
{
    struct Window : CameraServices
    {
        bool GetWindowRect(Rectf& out) override
        {
            // Fractions are chosen so that truncating toward zero and rounding down give different
            // results for the x used below.
            out = Rectf(10.7f, 5.2f, 100.0f, 50.0f);
            return true;
        }
    } window;
    // The slot is given the address of a local object, so it is uninstalled straight after the
    // read, before the results are checked.
    ASSERT_TRUE(GetCameraServicesSlot().Install(&window));
    Texture2D* texture = Make(4, 2, kTexFormatRGB24, false);
    ASSERT_NE(texture, nullptr);
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1);
    // Row 0 is red and row 1 is blue, so a turn of the rows shows as a swap of colours.
    for (int x = 0; x < 4; ++x)
    {
        texture->SetPixel(0, x, 0, red);
        texture->SetPixel(0, x, 1, blue);
    }
    device.EnterFrame();
    // 10.7 - 12 = -1.3 truncates to -1, where rounding down would give -2. Clipping at 0 drops
    // that one column and leaves 3 of 4. In y, 5.2 + 1 = 6.2 becomes 6.
    texture->ReadPixels(0, -12, 1, 4, 2, 0, 0, true, false);
    GetCameraServicesSlot().Uninstall(&window);
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 6, 3, 2, 0, 0}}), device.reads);
    // The device writes no pixels, so the swap comes purely from turning over the rows already
    // there. It covers columns 0 to 2; column 3 was not read and keeps its red.
    EXPECT_EQ(blue, texture->GetPixel(0, 0, 0));
    EXPECT_EQ(red, texture->GetPixel(0, 2, 1));
    EXPECT_EQ(red, texture->GetPixel(0, 3, 0)) << "outside the rows read";
}

// An alpha-only texture reads back from the OpenGL ES and Metal devices only.
TEST_F(Texture2DTest, ReadPixelsIntoAlpha8TakesTheDevicesThatReadIt)
{
    const struct
    {
        int renderer;
        bool reads;
    } cases[] = {{kGfxRendererOpenGLES20, true}, {kGfxRendererOpenGLES30, true}, {kGfxRendererMetal, true},
                 {kGfxRendererNull, false}, {kGfxRendererNone, false}};
    Texture2D* texture = Make(8, 8, kTexFormatAlpha8, false);
    ASSERT_NE(texture, nullptr);
    device.EnterFrame();
    for (const auto& c : cases)
    {
        // The same texture is used throughout and the renderer changes under it, so support must
        // be looked up at the time of the read.
        device.UseRenderer(c.renderer);
        device.reads.clear();
        CapturedConsole console;
        texture->ReadPixels(0, 0, 0, 8, 8, 0, 0, false, false);
        EXPECT_EQ(c.reads, !device.reads.empty()) << c.renderer;
        // A supported device logs nothing and an unsupported one logs exactly once, matching the
        // absence of a read above.
        EXPECT_EQ(c.reads ? 0 : 1, console.Count("Unsupported texture format for ReadPixels")) << c.renderer;
    }
}

TEST_F(Texture2DTest, ABlockWriteAtTheIntLimitIsRefused)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    const std::vector<ColorRGBA32> red(16, ColorRGBA32(255, 0, 0, 255));
    ASSERT_TRUE(texture->SetPixels32(0, red.data(), 16));
    const ColorRGBA32 blue(0, 0, 255, 255);
    CapturedConsole console;
    // INT_MAX + 1 does not fit in an int, so a bounds check that adds position and width could
    // wrap to a negative number and accept the block. Each axis is tried on its own.
    EXPECT_FALSE(texture->SetPixels32Block(INT_MAX, 0, 1, 1, 0, &blue));
    EXPECT_FALSE(texture->SetPixels32Block(0, INT_MAX, 1, 1, 0, &blue));
    EXPECT_EQ("", console.Text()) << "a block outside the level does nothing, without a word";
    std::vector<ColorRGBA32> read(16);
    // The whole level is read back, which would reveal a write anywhere in it and not just at the
    // edge.
    ASSERT_TRUE(texture->GetPixels32(0, read.data(), 16));
    EXPECT_EQ(red, read);
}

TEST_F(Texture2DTest, WritingAfterAnUploadLeavesTheBytesTheDeviceHoldsAlone)
{
    // Must be set before the texture is made, since the upload to be held happens during creation.
    device.holdData = true;
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device.held.size(), 1u);
    const SharedTextureData* inFlight = static_cast<const SharedTextureData*>(device.held[0]);
    // The upload shares the texture's own pixel data and does not send a copy, which is why the
    // write below needs care.
    EXPECT_EQ(inFlight, texture->GetTextureData());
    const uint8_t before = inFlight->GetData()[0];
    // Asking for a writable view is the step that separates the data: another reference is still
    // held, so the texture moves to a copy of its own before it hands out a pointer.
    Orvix::ImageView view = texture->GetWritableImageView(0, 0);
    ASSERT_NE(view.GetData(), nullptr);
    // Adding one modulo 256 differs from the old value whatever that was.
    view.GetData()[0] = uint8_t(before + 1);
    EXPECT_NE(texture->GetTextureData(), inFlight);
    EXPECT_EQ(inFlight->GetData()[0], before);
    EXPECT_EQ(texture->GetTextureData()->GetData()[0], uint8_t(before + 1));
}

TEST_F(Texture2DTest, ANonReadableTextureDropsItsPixelsAfterUpload)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    texture->SetIsReadable(false);
    // Creation uploaded while the texture was still readable and kept its pixels. It takes this
    // second upload, with readability off, to drop them.
    texture->UploadTexture(false);
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    CapturedConsole console;
    // With the pixels gone a further upload has no source, and it must say so instead of sending
    // nothing.
    texture->UploadTexture(false);
    EXPECT_TRUE(console.Contains("No texture data available to upload"));
}

TEST_F(Texture2DTest, ANonReadableTextureReloadsItsPixelsFromItsFileKeepingItsSampling)
{
    std::vector<uint8_t> pixels(4 * 4 * 4);
    // The 64 values run from 1 to 190 without repeating, so a shifted or swapped byte would show.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 3 + 1);
    Texture2D* written = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(written, nullptr);
    memcpy(written->GetWritableImageView(0, 0).GetData(), pixels.data(), pixels.size());
    // Switched off before writing, so the loaded texture is non-readable too. No upload runs in
    // between, so the pixels are still there to be stored.
    written->SetIsReadable(false);
    // The file object has to outlive the reload below, which fetches the pixels from it a second
    // time.
    const StoredAssetFile file("pixels.assets", *written);
    ASSERT_TRUE(file.IsWritten());
    Texture2D* texture = ObjectCast<Texture2D>(file.Load());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(nullptr, texture->GetTextureData()); // dropped once on the device
    // Changed in memory and not in the file. The reload may take just the pixels from there, or
    // this setting would be lost.
    texture->SetFilterMode(0);

    device.uploads.clear();
    ReloadAllTextures(true, true, false);
    std::vector<UploadRecordingDevice::Upload> reloaded;
    // Other live textures are reloaded by the same call, so the uploads are filtered by ID.
    for (const UploadRecordingDevice::Upload& upload : device.uploads)
        if (upload.texture == texture->GetTextureID().m_ID)
            reloaded.push_back(upload);
    ASSERT_EQ(1u, reloaded.size());
    // The texture has no mips, so the recorded top level is all of its 64 bytes.
    EXPECT_EQ(pixels, reloaded[0].bytes);
    EXPECT_EQ(nullptr, texture->GetTextureData());
    EXPECT_EQ(0, texture->GetSettings().m_FilterMode);
    // Loaded through the file and not through Make, so the fixture does not know about it.
    DestroyObjectWithChecks(texture);
}

TEST_F(Texture2DTest, TexturesLoadedOnTheLoadingThreadUploadOnTheMainThread)
{
    Texture2D* kept = Make(4, 4, kTexFormatRGBA32, false);
    Texture2D* destroyed = Texture2D::Create(4, 4, kTexFormatRGBA32, false, false); // destroyed here, not kept
    ASSERT_TRUE(kept != nullptr && destroyed != nullptr);
    // Called directly from the test's own thread; what matters is that it queues the texture for a
    // later upload.
    kept->OnLoadedOnLoadingThread();
    destroyed->OnLoadedOnLoadingThread();
    const uint32_t keptID = kept->GetTextureID().m_ID;
    // Destroying a queued texture must also take it off the queue, or the next call would work on
    // a dead object.
    DestroyObjectWithChecks(destroyed);
    device.uploads.clear();
    Texture2D::UploadPendingTextures();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, keptID);
    device.uploads.clear();
    // The first call must have emptied the queue, so a second one uploads nothing.
    Texture2D::UploadPendingTextures();
    EXPECT_TRUE(device.uploads.empty());
}

// Adds a source texture written to bytes and a way to overwrite single header integers. The
// offsets hold just for the one-letter name given here and for the field order of the writer.
class StoredTexture2DTest : public Texture2DTest
{
protected:
    // A 4x4 RGBA32 texture with its mip chain, written by our writer.
    void WriteSource(dynamic_array<uint8_t>& bytes)
    {
        Texture2D* source = Make(4, 4, kTexFormatRGBA32, true);
        ASSERT_NE(source, nullptr);
        // The name's length decides where the fields behind it start, so a longer name would move
        // the offsets below.
        source->SetName("T");
        Orvix::ImageView top = source->GetWritableImageView(0, 0);
        for (int i = 0; i < 16 * 4; ++i)
            top.GetData()[i] = uint8_t(i);
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    }
    static void PatchInt(dynamic_array<uint8_t>& bytes, size_t offset, int32_t value)
    {
        // Copied as raw bytes, since the buffer need not be aligned for an integer at every
        // offset.
        memcpy(bytes.data() + offset, &value, sizeof(value));
    }
    // Offsets behind the name "T" (4-byte length, one byte, aligned to 8).
    static constexpr size_t kCompleteImageSizeOffset = 16;
    // The integers start at byte 8 and take 4 bytes each: 16 is the third of them and 28 the
    // sixth.
    static constexpr size_t kImageCountOffset = 28;
};

TEST_F(StoredTexture2DTest, WriteThenReadKeepsThePixelsAndTheHeader)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteSource(bytes);
    int32_t stored = 0;
    memcpy(&stored, bytes.data() + kCompleteImageSizeOffset, 4);
    // 4 x 4, 2 x 2 and 1 x 1 pixels of 4 bytes: 64 + 16 + 4 = 84.
    EXPECT_EQ(stored, 84); // 4x4 RGBA32 chain
    Texture2D* copy = MakeEmpty();
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    ASSERT_NE(copy->GetTextureData(), nullptr);
    EXPECT_EQ(copy->GetDataWidth(), 4);
    EXPECT_EQ(copy->GetMipCount(), 3);
    EXPECT_EQ(copy->GetTextureData()->GetImageSize(), 84);
    // Just the top level is compared, the 64 bytes that were given known values.
    for (int i = 0; i < 16 * 4; ++i)
        ASSERT_EQ(copy->GetTextureData()->GetData()[i], uint8_t(i));
}

TEST_F(StoredTexture2DTest, AHeaderThatDisagreesWithTheChainIsRefused)
{
    struct Case
    {
        size_t offset;
        int32_t value;
        const char* message;
    };
    // The byte count stays 84: a smaller image size would walk past it, an
    // image count of 2 leaves the second image short.
    const Case cases[] = {{kCompleteImageSizeOffset, 64, "m_CompleteImageSize 64 is smaller"},
                          {kImageCountOffset, 2, "Texture2D 'T'"}};
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The bytes are written afresh for each case, so one patch does not carry over into the
        // next.
        WriteSource(bytes);
        // 64 is the top level alone, 20 bytes short of the chain of 84. Two images would need 168
        // bytes where 84 are stored.
        PatchInt(bytes, c.offset, c.value);
        Texture2D* copy = MakeEmpty();
        CapturedConsole console;
        // Damaged data: the message is what each case looks at.
        (void)ReadObjectFromVector(*copy, bytes, 0);
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        // A refused header must leave nothing half set: neither pixel data nor the width that was
        // read ahead of the bad field.
        EXPECT_EQ(copy->GetTextureData(), nullptr);
        EXPECT_EQ(copy->GetDataWidth(), 0);
    }
}

TEST_F(StoredTexture2DTest, ATextureWithoutDataWritesZeros)
{
    Texture2D* empty = MakeEmpty();
    empty->SetName("T");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*empty, bytes, 0));
    // Filled with ones, so the zeros expected below have to come from the written bytes.
    int32_t values[3] = {1, 1, 1};
    // Byte 8 is the first one behind the aligned name. The three integers end with the image size
    // at byte 16.
    memcpy(values, bytes.data() + 8, sizeof(values));
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
}

// A texture's pixels reach an image of another size and format through the
// texture's own operation: scaled to the destination, converted to its format.
TEST_F(Texture2DTest, ExtractImageScalesAndConvertsItsPixelsAndRefusesWithoutData)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(texture, nullptr);
    std::vector<ColorRGBA32> red(16, ColorRGBA32(255, 0, 0, 255));
    // One flat colour, so whatever filter the scaling uses, each result pixel must still be pure
    // red.
    ASSERT_TRUE(texture->SetPixels32(0, red.data(), 16));
    // Called through a const base reference: the extraction belongs to the general texture
    // interface and may not change the texture.
    const Texture& asTexture = *texture;
    OwnedImage image(2, 2, kTexFormatARGB32);
    ASSERT_TRUE(asTexture.ExtractImage(image, 0));
    for (int i = 0; i < 4; ++i)
    {
        // The bytes are in the order alpha, red, green, blue, so opaque red is 255, 255, 0, 0.
        // Bytes copied over unconverted would read 255, 0, 0, 255 and fail.
        const uint8_t* argb = image.GetData() + i * 4;
        EXPECT_EQ(argb[0], 255) << i;
        EXPECT_EQ(argb[1], 255) << i;
        EXPECT_EQ(argb[2], 0) << i;
        EXPECT_EQ(argb[3], 0) << i;
    }

    CapturedConsole console;
    EXPECT_FALSE(MakeEmpty()->ExtractImage(image, 0));
    EXPECT_TRUE(console.Contains("Texture is not accessible."));
}
}
