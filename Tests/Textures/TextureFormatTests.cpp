/*
 * Pins the byte sizes, mip counts and classification of texture formats, by name and by number,
 * with plain input and output values and no shared state.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"

namespace texture_format_tests
{
using namespace Orvix;

struct SizeCase
{
    int width;
    int height;
    int format;
    int64_t bytes;
};

TEST(TextureFormats, ImageByteSizes)
{
    // Block formats round up to whole blocks: 5 x 4 DXT5 takes two 16-byte blocks, and 13 x 13 in
    // 12 x 12 ASTC takes 2 x 2 blocks, 64 bytes. The PVRTC rows show a floor of 32 bytes. ETC1 has
    // a floor of 8 but above it counts bits, so 6 x 6 at four bits gives 18 and not the 32 of four
    // blocks.
    const SizeCase cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 4, kTexFormatDXT5, 32},
        {1, 1, kTexFormatPVRTC_RGB_2BPP, 32},
        {1, 1, kTexFormatPVRTC_RGBA_4BPP, 32},
        {1, 1, kTexFormatETC1_RGB, 8},
        {6, 6, kTexFormatETC1_RGB, 18},
        {1, 1, kTexFormatETC2_RGBA8, 16},
        {13, 13, kTexFormatASTC_12x12_RGBA, 64},
        {7, 9, kTexFormatReserved22, 0},
        {3, 2, kTexFormatRaw16, 12},
        {3, 2, kTexFormatBGRA32, 24},
        {3, 2, kTexFormatRGB24, 18},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(c.bytes, GetTextureByteSize(c.width, c.height, c.format)) << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormats, SizesOfLargeImagesDoNotWrap)
{
    // This is 2 to the power 32, which would wrap to 0 in 32 bits.
    const int64_t oneLevel = int64_t(16384) * 16384 * 16;
    EXPECT_EQ(oneLevel, GetTextureByteSize(16384, 16384, kTexFormatRGBAFloat));
    EXPECT_GT(GetFullMipChainByteSize(16384, 16384, kTexFormatRGBAFloat), oneLevel);
}

TEST(TextureFormats, MipChains)
{
    EXPECT_EQ(84, GetFullMipChainByteSize(4, 4, kTexFormatRGBA32));
    // The 2 x 2 and 1 x 1 levels still cost a whole 8-byte block each, so three levels take 24.
    EXPECT_EQ(24, GetFullMipChainByteSize(4, 4, kTexFormatDXT1));
    EXPECT_EQ(0, GetMipChainByteSize(0, 8, kTexFormatRGBA32, 3));
    EXPECT_EQ(0, GetMipChainByteSize(4, 4, kTexFormatRGBA32, 0));
    EXPECT_EQ(9, ComputeMipCount(256, 64, 1));
    EXPECT_EQ(1, ComputeMipCount(1, 1, 1));
    EXPECT_EQ(0, ComputeMipCount(0, 0, 0));
    // The longest of the three sides sets the count: 100, 50, 25, 12, 6, 3, 1 is seven levels, and
    // a depth of 16 gives five.
    EXPECT_EQ(7, ComputeMipCount(100, 1, 1));
    EXPECT_EQ(5, ComputeMipCount(1, 1, 16));
}

TEST(TextureFormats, ValidityAndPredicates)
{
    // Number 23 has a pixel size yet is not a valid format, so a nonzero size proves nothing about
    // validity.
    EXPECT_EQ(12, BytesPerPixelOfFormat(23));
    EXPECT_FALSE(IsValidTextureFormat(23));
    for (int format : {0, 23, 29, 37, 40, 60, -1})
        EXPECT_FALSE(IsValidTextureFormat(format)) << format;
    for (int format : {1, 9, 22, 30, 36, 41, 59})
        EXPECT_TRUE(IsValidTextureFormat(format)) << format;
    EXPECT_TRUE(TextureFormatHasAlpha(kTexFormatETC2_RGB8_A1));
    EXPECT_FALSE(TextureFormatHasAlpha(kTexFormatETC2_RGB8));
    EXPECT_TRUE(TextureFormatHasAlpha(kTexFormatASTC_6x6_RGBA));
    EXPECT_FALSE(IsFloatTextureFormat(kTexFormatRGBAHalf));
    EXPECT_TRUE(IsFloatTextureFormat(kTexFormatARGBFloat));
    // This width is not the ASTC footprint: an 8 x 8 format answers 1.
    EXPECT_EQ(1, GetTextureFormatBlockWidth(kTexFormatASTC_8x8_RGB));
    EXPECT_EQ(16, GetTextureFormatBlockWidth(kTexFormatPVRTC_RGBA_2BPP));
    EXPECT_EQ(8, GetTextureFormatBlockWidth(kTexFormatPVRTC_RGB_4BPP));
    EXPECT_EQ(1, GetCompressedBlockSize(kTexFormatPVRTC_RGB_4BPP));
    EXPECT_EQ(4, GetCompressedBlockSize(kTexFormatETC2_RGBA8));
    EXPECT_TRUE(IsDepthRenderTextureFormat(3));
    EXPECT_FALSE(IsDepthRenderTextureFormat(2));
    EXPECT_TRUE(RenderTextureFormatNeedsPointFilter(15));
    EXPECT_FALSE(RenderTextureFormatNeedsPointFilter(0));
}
}
