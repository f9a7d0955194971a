/*
 * Checks the limits and arithmetic for texture sizes, stored texture headers, upload levels, the
 * load placeholder and the choice of image decoder. Tables of cases go through the checking
 * functions; a null message means the input is accepted, and otherwise the call must fail and
 * print that text. A CapturedConsole made inside the loop keeps one row's report from satisfying
 * the next.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/TextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Tests/Common/CapturedConsole.h"

namespace texture_data_tests
{
using namespace Orvix;

TEST(TextureParameters, OutOfRangeSizesAndInvalidFormatsAreRefused)
{
    struct Case
    {
        int width;
        int height;
        int format;
        const char* message; // null: accepted
    };
    // The limit of 16384 is inclusive, so 16384 x 16384 passes and 16385 fails on either axis.
    // Zero is a legal size here, while a negative one is refused.
    const Case cases[] = {
        {16385, 4, kTexFormatARGB32, "Texture has out of range width / height"},
        {4, -1, kTexFormatARGB32, "Texture has out of range width / height"},
        {-4, 4, kTexFormatARGB32, "Texture has out of range width / height"},
        {4, 16385, kTexFormatARGB32, "Texture has out of range width / height"},
        {4, 4, 23, "TextureFormat is invalid!"},
        {4, 4, 0, "TextureFormat is invalid!"},
        {16384, 16384, kTexFormatDXT5, nullptr},
        {0, 0, kTexFormatRGB24, nullptr},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(c.message == nullptr, CheckTextureParameters(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        }
        else
        {
            EXPECT_EQ("", console.Text());
        }
    }
}

TEST(TextureParameters, ImageSizeFollowsTheMipFlagAndRefusesWhatDoesNotFit)
{
    int64_t size = 0;
    // Levels of 4 x 4, 2 x 2 and 1 x 1 at four bytes a pixel give 64 + 16 + 4 = 84; without the
    // mip flag the first 64 remain.
    EXPECT_TRUE(ComputeTextureImageSize(4, 4, kTexFormatRGBA32, true, 1, size));
    EXPECT_EQ(84, size);
    EXPECT_TRUE(ComputeTextureImageSize(4, 4, kTexFormatRGBA32, false, 1, size));
    EXPECT_EQ(64, size);
    // 16384^2 RGBAFloat is 4 GiB: it does not fit a stored 32-bit size.
    EXPECT_FALSE(ComputeTextureImageSize(16384, 16384, kTexFormatRGBAFloat, false, 1, size));
    // The full size is still written when the call refuses it. The int64_t cast comes before the
    // multiplication, since 16384 * 16384 * 16 is 4294967296 and would overflow int.
    EXPECT_EQ(int64_t(16384) * 16384 * 16, size);
    // One image here is 268435456 bytes; nine are 2415919104, past the largest signed 32-bit value
    // of 2147483647.
    EXPECT_FALSE(ComputeTextureImageSize(8192, 8192, kTexFormatARGB32, false, 9, size));
}

TEST(StoredTextureData, HeaderMustDescribeItsBytes)
{
    struct Case
    {
        const char* what;
        int width;
        int height;
        int format;
        bool mipMaps;
        int completeImageSize;
        int imageCount;
        uint64_t byteCount;
        const char* message; // null: accepted
    };
    // A stored size may exceed the computed chain, as 80 does against 64, but may not fall below
    // it. The byte count has to agree with count times size: 3 x 84 = 252 is too many for 168
    // bytes, and 0 x 84 is refused when 84 bytes are present. A size of 0 x 0 is a valid empty
    // texture, whereas a single zero side is out of range.
    const Case cases[] = {
        {"exact chain", 4, 4, kTexFormatRGBA32, true, 84, 1, 84, nullptr},
        {"two images", 4, 4, kTexFormatRGBA32, true, 84, 2, 168, nullptr},
        {"larger size kept", 4, 4, kTexFormatRGBA32, false, 80, 1, 80, nullptr},
        {"empty", 0, 0, kTexFormatARGB32, false, 0, 0, 0, nullptr},
        {"size below chain", 4, 4, kTexFormatRGBA32, true, 64, 1, 64,
         "Texture2D 'brick': stored m_CompleteImageSize 64 is smaller than the 4 x 4 mip chain (format 4) it "
         "describes, 84 bytes"},
        {"size below one DXT1 block", 1, 1, kTexFormatDXT1, false, 4, 1, 4, "m_CompleteImageSize 4 is smaller"},
        {"count too high", 4, 4, kTexFormatRGBA32, true, 84, 3, 168,
         "Texture2D 'brick': stored image data holds 168 bytes, but m_ImageCount 3 x m_CompleteImageSize 84 needs "
         "252"},
        {"count zero with bytes", 4, 4, kTexFormatRGBA32, true, 84, 0, 84, "m_ImageCount 0 x"},
        {"negative count", 4, 4, kTexFormatRGBA32, true, 84, -1, 0, "stored header is out of range"},
        {"bad format", 4, 4, 23, false, 64, 1, 64, "stored header is out of range"},
        {"no width, some height", 0, 256, kTexFormatAlpha8, false, 0, 1, 0, "stored header is out of range"},
        {"some width, no height", 3, 0, kTexFormatAlpha8, false, 0, 1, 0, "stored header is out of range"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(c.message == nullptr, CheckStoredTextureData("brick", c.width, c.height, c.format, c.mipMaps,
                                                               c.completeImageSize, c.imageCount, c.byteCount))
            << c.what;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(c.message)) << c.what << ": " << console.Text();
        }
    }
}

TEST(Texture2DUpload, MasterLimitAndDeviceMaximumChooseTheFirstLevel)
{
    struct Case
    {
        int size;
        int mipCount;
        int masterLimit;
        int maxTextureSize;
        int skipped;
        int sentSize;
        int sentMips;
        bool fallback;
    };
    // Skipping levels halves the size and shortens the chain: 4096 with limit 2 goes to 1024, and
    // 13 levels become 11. The master limit stops at 8 pixels in these rows, so 16 skips one level
    // instead of two and 8 skips none. When a texture over the device maximum has no smaller
    // level, its size is reported unchanged with fallbackPixel set.
    const Case cases[] = {
        {4096, 13, 2, 4096, 2, 1024, 11, false},
        {16, 5, 2, 4096, 1, 8, 4, false},
        {8, 4, 2, 4096, 0, 8, 4, false},
        {64, 1, 2, 4096, 0, 64, 1, false},    // no mip chain: nothing to skip
        {4096, 13, 0, 1024, 2, 1024, 11, false}, // device maximum alone
        {2048, 1, 0, 1024, 0, 2048, 1, true},  // no smaller level: one pixel instead
    };
    for (const Case& c : cases)
    {
        const Texture2DUploadLevels levels =
            ComputeTexture2DUploadLevels(c.size, c.size, kTexFormatARGB32, c.mipCount, c.masterLimit, c.maxTextureSize);
        EXPECT_EQ(c.skipped, levels.skippedLevels) << c.size << " limit " << c.masterLimit;
        EXPECT_EQ(c.sentSize, levels.width) << c.size;
        EXPECT_EQ(c.sentSize, levels.height) << c.size;
        EXPECT_EQ(c.sentMips, levels.mipCount) << c.size;
        EXPECT_EQ(c.fallback, levels.fallbackPixel) << c.size;
        // The offset equals the bytes of the skipped levels, because the levels lie one after
        // another from largest to smallest.
        EXPECT_EQ(GetMipChainByteSize(c.size, c.size, kTexFormatARGB32, c.skipped), levels.byteOffset) << c.size;
    }
    // The 4096^2 case starts past 4096^2 + 2048^2 pixels of four bytes.
    EXPECT_EQ(int64_t(4) * (4096 * 4096 + 2048 * 2048),
              ComputeTexture2DUploadLevels(4096, 4096, kTexFormatARGB32, 13, 2, 4096).byteOffset);
}

TEST(LoadImagePlaceholder, ShowsTheQuestionMarkBottomRowFirst)
{
    OwnedImage image(kLoadImagePlaceholderSize, kLoadImagePlaceholderSize, kTexFormatRGB24);
    FillLoadImagePlaceholder(image);
    const int redColumnsOfRow0[] = {3, 4};
    for (int x = 0; x < 8; ++x)
    {
        const bool red = x == redColumnsOfRow0[0] || x == redColumnsOfRow0[1];
        const uint8_t* p = image.GetRowPtr(0) + x * 3;
        // The red byte is 255 in both white and red pixels, so green and blue are what tell the
        // two apart.
        EXPECT_EQ(255, p[0]);
        EXPECT_EQ(red ? 0 : 255, p[1]) << x;
        EXPECT_EQ(red ? 0 : 255, p[2]) << x;
    }
    const uint8_t* top = image.GetRowPtr(7);
    EXPECT_EQ(255, top[1 * 3 + 1]);  // W
    EXPECT_EQ(0, top[2 * 3 + 1]);    // R
    EXPECT_EQ(0, top[5 * 3 + 1]);    // R
    EXPECT_EQ(255, top[6 * 3 + 1]);  // W
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(255, image.GetRowPtr(2)[x * 3 + 1]) << "row 2 is all white";
}

TEST(LoadImageData, FirstByteChoosesTheDecoderAndOthersAreRefused)
{
    OwnedImage source(2, 2, kTexFormatRGB24);
    memset(source.GetData(), 0x80, size_t(source.GetRowBytes()) * 2);
    dynamic_array<uint8_t> png;
    dynamic_array<uint8_t> jpeg;
    ASSERT_TRUE(EncodeImageToPNG(source, png));
    ASSERT_TRUE(EncodeImageToJPEG(source, jpeg, 90));
    OwnedImageDecodeTarget fromPNG;
    ASSERT_TRUE(DecodeImageData(png.data(), png.size(), fromPNG));
    // The same RGB24 source comes back in a format set by the decoder: ARGB32 from PNG, even
    // without alpha in the source, and RGB24 from JPEG.
    EXPECT_EQ(kTexFormatARGB32, fromPNG.GetImage().GetFormat());
    OwnedImageDecodeTarget fromJPEG;
    ASSERT_TRUE(DecodeImageData(jpeg.data(), jpeg.size(), fromJPEG));
    EXPECT_EQ(kTexFormatRGB24, fromJPEG.GetImage().GetFormat());

    // A PNG starts with 0x89 and a JPEG with 0xFF; 'G' is 0x47, so neither decoder is chosen and
    // the byte appears in the report.
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    CapturedConsole console;
    OwnedImageDecodeTarget other;
    EXPECT_FALSE(DecodeImageData(gif, sizeof(gif), other));
    EXPECT_FALSE(DecodeImageData(nullptr, 0, other));
    EXPECT_TRUE(console.Contains("LoadImage: data is neither PNG nor JPEG (first byte 0x47)")) << console.Text();
    EXPECT_TRUE(console.Contains("LoadImage: no image data")) << console.Text();
}
}
