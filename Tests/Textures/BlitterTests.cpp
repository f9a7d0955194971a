/*
 * Feeds tiny images through the blitter and the image classes and compares the resulting pixels
 * with values worked out by hand. A blitter test typically fills a small packed image, passes a
 * view of it to a blit and reads the target back as one integer per pixel. Some targets start with
 * a marker byte, so that a pixel that must stay untouched can be told from a written one. The last
 * tests cover views, buffers, resampling and mip levels.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Blitting/Blitter.h"
#include "Runtime/Textures/Images/Image.h"
#include "Tests/Common/CapturedConsole.h"

namespace blitter_tests
{
using namespace Orvix;

// A packed image of width x height pixels of the layout, filled from words.
struct TestImage
{
    PixelLayout layout;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> bytes;

    TestImage(const PixelLayout& inLayout, uint32_t inWidth, uint32_t inHeight, uint8_t fill = 0)
        : layout(inLayout), width(inWidth), height(inHeight),
          bytes(size_t(inWidth) * inHeight * inLayout.BytesPerPixel(), fill) {}

    // The view points into bytes and owns nothing. The image must outlive it, and bytes must not
    // be reassigned while it is in use.
    BlitImageRef Ref() { return BlitImageRef(width, height, int32_t(width * layout.BytesPerPixel()), layout, bytes.data()); }

    // Puts the pixel's first byte in the low bits: RGB24 bytes 12 34 56 (hex) read as 0x563412.
    // Only for pixels of at most 4 bytes, as a 32-bit word can't take a larger shift.
    uint32_t Word(uint32_t x, uint32_t y = 0) const
    {
        const int n = layout.BytesPerPixel();
        uint32_t word = 0;
        for (int i = 0; i < n; ++i)
            word |= uint32_t(bytes[(size_t(y) * width + x) * n + i]) << (8 * i);
        return word;
    }

    // The inverse of Word; bits above the pixel size are dropped, so RGB24 takes only the low 24.
    void SetWord(uint32_t x, uint32_t y, uint32_t word)
    {
        const int n = layout.BytesPerPixel();
        for (int i = 0; i < n; ++i)
            bytes[(size_t(y) * width + x) * n + i] = uint8_t(word >> (8 * i));
    }

    void Fill(uint32_t word)
    {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                SetWord(x, y, word);
    }
};

uint32_t ConvertOne(const PixelLayout& to, const PixelLayout& from, uint32_t word)
{
    TestImage source(from, 1, 1);
    source.SetWord(0, 0, word);
    TestImage target(to, 1, 1);
    BlitConvert(target.Ref(), source.Ref(), kBlitCopy);
    return target.Word(0);
}

// Converted on a 2x2 -> 1x1 resample of one repeated pixel.
uint32_t ConvertResampled(const PixelLayout& to, const PixelLayout& from, uint32_t word)
{
    // Four equal pixels give the same colour wherever the sample falls, so the result must match
    // ConvertOne.
    TestImage source(from, 2, 2);
    source.Fill(word);
    TestImage target(to, 1, 1);
    BlitConvert(target.Ref(), source.Ref(), kBlitBilinearScale);
    return target.Word(0);
}

struct ConvertCase
{
    const char* name;
    PixelLayout from;
    uint32_t word;
    PixelLayout to;
    uint32_t expected;
};

// Widening repeats bits: full channels stay full, opaque stays opaque,
// at the same size and resampled alike.
TEST(Blitter, ChannelConversionsReplicateBits)
{
    const PixelLayout argb4444 = GetPixelLayout(kTexFormatARGB4444);
    const PixelLayout bgra32 = GetPixelLayout(kTexFormatBGRA32);
    const PixelLayout rgba32 = GetPixelLayout(kTexFormatRGBA32);
    const PixelLayout rgb565 = GetPixelLayout(kTexFormatRGB565);
    const PixelLayout rgb24 = GetPixelLayout(kTexFormatRGB24);
    const PixelLayout alpha8 = GetPixelLayout(kTexFormatAlpha8);
    const PixelLayout argb1555 = GetARGB1555PixelLayout();
    const PixelLayout grey = GetGreyPixelLayout();
    // ARGB4444 0x8421 has alpha 8, red 4, green 2, blue 1. Each nibble is doubled to 88, 44, 22,
    // 11; BGRA32 holds blue in the low byte and RGBA32 red, which gives the two words. Narrowing
    // keeps the top bits: BGRA32 0xFF8844FF to RGB565 takes 5 bits of 0x88 = 17, 6 bits of 0x44 =
    // 17 and 5 bits of 0xFF = 31, packed as 0x8A3F.
    const ConvertCase cases[] = {
        {"ARGB4444 -> BGRA32", argb4444, 0x8421, bgra32, 0x88442211u},
        {"ARGB4444 -> RGBA32", argb4444, 0x8421, rgba32, 0x88112244u},
        {"RGB565 white -> BGRA32", rgb565, 0xFFFF, bgra32, 0xFFFFFFFFu},
        {"RGB565 white -> RGB24", rgb565, 0xFFFF, rgb24, 0xFFFFFFu},
        {"RGB565 red -> BGRA32", rgb565, 0xF800, bgra32, 0xFFFF0000u},
        {"ARGB1555 alpha -> BGRA32", argb1555, 0x8000, bgra32, 0xFF000000u},
        {"ARGB1555 alpha -> RGBA32", argb1555, 0x8000, rgba32, 0xFF000000u},
        {"ARGB1555 alpha -> ARGB4444", argb1555, 0x8000, argb4444, 0xF000u},
        {"RGB24 -> ARGB4444 is opaque", rgb24, 0x123456, argb4444, 0xF000u | 0x0531u},
        {"RGB24 -> BGRA32 is opaque", rgb24, 0x563412, bgra32, 0xFF123456u},
        {"BGRA32 transparent -> ARGB4444", bgra32, 0x00FFFFFF, argb4444, 0x0FFFu},
        {"BGRA32 -> RGB565 keeps top bits", bgra32, 0xFF8844FF, rgb565, 0x8A3Fu},
        {"Alpha8 -> RGBA32", alpha8, 0x80, rgba32, 0x80000000u},
        {"RGBA32 -> Alpha8", rgba32, 0x281E140A, alpha8, 40},
        {"BGRA32 white -> grey", bgra32, 0xFFFFFFFF, grey, 254},
        {"RGB565 white -> grey", rgb565, 0xFFFF, grey, 254},
    };
    for (const ConvertCase& c : cases)
    {
        EXPECT_EQ(c.expected, ConvertOne(c.to, c.from, c.word)) << c.name;
        EXPECT_EQ(c.expected, ConvertResampled(c.to, c.from, c.word)) << c.name << " (resampled)";
    }
}

TEST(Blitter, LuminanceTable)
{
    // White comes out as 254, not 255, which is why the grey rows of the conversion table expect
    // 254 too.
    EXPECT_EQ(254u, LuminanceOfBytes(255, 255, 255));
    EXPECT_EQ(0u, LuminanceOfBytes(0, 0, 0));
    EXPECT_EQ(76u, LuminanceOfBytes(255, 0, 0));
}

std::vector<uint32_t> GreyRow(const std::vector<uint8_t>& source, uint32_t width)
{
    TestImage from(GetGreyPixelLayout(), uint32_t(source.size()), 1);
    from.bytes = source;
    TestImage to(GetGreyPixelLayout(), width, 1);
    BlitConvert(to.Ref(), from.Ref(), kBlitBilinearScale);
    std::vector<uint32_t> out;
    for (uint32_t x = 0; x < width; ++x)
        out.push_back(to.Word(x));
    return out;
}

TEST(Blitter, BilinearScalingOfOneLayout)
{
    const std::vector<uint8_t> row = {0x11, 0x22, 0x33, 0x44};
    // Halving samples midway between two pixels: 17 and 34 give 25.5, cut to 25 (0x19); 51 and 68
    // give 59.5, cut to 59 (0x3B).
    EXPECT_EQ((std::vector<uint32_t>{0x19, 0x3B}), GreyRow(row, 2));
    // Enlarging spans from the first source pixel to the last, so the step is 3/7 of a pixel: 17 +
    // 17 x 3/7 = 24.3, cut to 24 (0x18). The last value ends just under 0x44.
    EXPECT_EQ((std::vector<uint32_t>{0x11, 0x18, 0x1F, 0x26, 0x2E, 0x35, 0x3C, 0x43}), GreyRow(row, 8));
    // 2 -> 3 samples 0, 0.5 and 1: the last pixel is source pixel 1 exactly.
    EXPECT_EQ((std::vector<uint32_t>{0x10, 0x28, 0x40}), GreyRow({0x10, 0x40}, 3));

    // BGRA32 interpolates every byte, alpha too.
    TestImage from(GetPixelLayout(kTexFormatBGRA32), 2, 1);
    from.SetWord(0, 0, 0x00000000);
    from.SetWord(1, 0, 0xFFFFFFFF);
    TestImage to(GetPixelLayout(kTexFormatBGRA32), 3, 1);
    BlitConvert(to.Ref(), from.Ref(), kBlitBilinearScale);
    // Halfway between 0 and 255 is 127.5, cut to 0x7F in each byte.
    EXPECT_EQ(0x7F7F7F7Fu, to.Word(1));
}

TEST(Blitter, ARGB1555BilinearTakesAlphaFromTheTopLeftPixel)
{
    TestImage from(GetARGB1555PixelLayout(), 2, 1);
    from.SetWord(0, 0, 0x8000);
    from.SetWord(1, 0, 0x7FFF);
    TestImage to(GetARGB1555PixelLayout(), 3, 1);
    // The three samples fall at 0, 0.5 and 1. The single alpha bit can't be blended, so the middle
    // sample takes it from source pixel 0, and only the last takes it from pixel 1.
    BlitConvert(to.Ref(), from.Ref(), kBlitBilinearScale);
    EXPECT_EQ(0x8000u, to.Word(0) & 0x8000u);
    EXPECT_EQ(0x8000u, to.Word(1) & 0x8000u); // neighbour has alpha 0
    EXPECT_EQ(0u, to.Word(2) & 0x8000u);
}

TEST(Blitter, NearestPixelScaling)
{
    const PixelLayout rgba32 = GetPixelLayout(kTexFormatRGBA32);
    TestImage from(rgba32, 4, 1);
    for (uint32_t x = 0; x < 4; ++x)
        from.SetWord(x, 0, 0xFF000000u | x);
    TestImage half(rgba32, 2, 1);
    BlitConvert(half.Ref(), from.Ref(), kBlitScale);
    // The sample is at the centre of the target pixel: (0 + 0.5) x 2 = 1 and (1 + 0.5) x 2 = 3.
    EXPECT_EQ(0xFF000001u, half.Word(0));
    EXPECT_EQ(0xFF000003u, half.Word(1));

    // Converting and resampling samples the nearest pixel even in bilinear mode.
    TestImage wide(GetPixelLayout(kTexFormatBGRA32), 8, 1);
    BlitConvert(wide.Ref(), from.Ref(), kBlitBilinearScale);
    const uint32_t expected[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    // The x stored in the low byte is red; in BGRA32 red sits in bits 16 to 23, hence the shift.
    for (uint32_t x = 0; x < 8; ++x)
        EXPECT_EQ(0xFF000000u | (expected[x] << 16), wide.Word(x)) << x;
}

TEST(Blitter, CopyModeCopiesTheCommonTopLeftRectangle)
{
    const PixelLayout layout = GetPixelLayout(kTexFormatAlpha8);
    TestImage big(layout, 10, 10);
    // The 100 pixels hold 0 to 99, so a value of y x 10 + x names the source pixel it came from.
    for (size_t i = 0; i < big.bytes.size(); ++i)
        big.bytes[i] = uint8_t(i);
    TestImage small(layout, 4, 6, 0xEE);
    BlitConvert(small.Ref(), big.Ref(), kBlitCopy);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(y * 10 + x, small.Word(x, y));

    TestImage target(layout, 10, 10, 0xEE);
    BlitConvert(target.Ref(), small.Ref(), kBlitCopy);
    EXPECT_EQ(small.Word(3, 5), target.Word(3, 5));
    // Column 4 is the first one right of the 4 x 6 source and row 6 the first below it; both keep
    // the marker.
    EXPECT_EQ(0xEEu, target.Word(4, 5));
    EXPECT_EQ(0xEEu, target.Word(3, 6));
}

TEST(Blitter, EmptyImagesLeaveTheDestinationUntouched)
{
    const PixelLayout layout = GetPixelLayout(kTexFormatRGBA32);
    TestImage source(layout, 2, 2, 0x11);
    TestImage target(layout, 2, 2, 0xEE);
    // An image counts as empty by a zero width or by a null data pointer; each is tried with a
    // different mode.
    BlitImageRef empty = source.Ref();
    empty.width = 0;
    BlitConvert(target.Ref(), empty, kBlitCopy);
    BlitImageRef noData = source.Ref();
    noData.data = nullptr;
    BlitConvert(target.Ref(), noData, kBlitBilinearScale);
    EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), target.bytes);
}

TEST(Blitter, FlipClearAndPlacedCopy)
{
    TestImage rows(GetPixelLayout(kTexFormatRGB24), 2, 3);
    for (uint32_t y = 0; y < 3; ++y)
        rows.SetWord(0, y, y + 1);
    FlipBlitImageRows(rows.Ref());
    EXPECT_EQ(3u, rows.Word(0, 0));
    EXPECT_EQ(2u, rows.Word(0, 1));
    EXPECT_EQ(1u, rows.Word(0, 2));

    TestImage argb(GetPixelLayout(kTexFormatARGB4444), 2, 1);
    argb.Fill(0x1234);
    // With 2 as the last argument only alpha changes: 0x80 becomes the nibble 8 and the colour 234
    // stays. Alpha is the top byte of the colour, as the Alpha8 clear below shows.
    ClearBlitImage(argb.Ref(), 0x80FFFFFFu, 2);
    EXPECT_EQ(0x8234u, argb.Word(1));

    TestImage alpha(GetPixelLayout(kTexFormatAlpha8), 3, 1);
    ClearBlitImage(alpha.Ref(), 0x5A102030u, 3);
    EXPECT_EQ(0x5Au, alpha.Word(2));

    TestImage floats(GetPixelLayout(kTexFormatRGBAFloat), 1, 1, 0x3C);
    {
        CapturedConsole console;
        ClearBlitImage(floats.Ref(), 0xFFFFFFFFu, 3);
        EXPECT_TRUE(console.Contains("Clearing float images not supported in player"));
    }
    EXPECT_EQ(std::vector<uint8_t>(16, 0x3C), floats.bytes);

    TestImage source(GetPixelLayout(kTexFormatAlpha8), 4, 1);
    source.bytes = {1, 2, 3, 4};
    TestImage target(GetPixelLayout(kTexFormatAlpha8), 4, 1);
    // Placed at -2, the values 1 and 2 fall off the left and 3 and 4 land at 0 and 1. Placed at 4,
    // the source lies wholly past the right edge.
    BlitImageRefAt(target.Ref(), -2, 0, source.Ref());
    EXPECT_EQ((std::vector<uint8_t>{3, 4, 0, 0}), target.bytes);
    BlitImageRefAt(target.Ref(), 4, 0, source.Ref());
    EXPECT_EQ((std::vector<uint8_t>{3, 4, 0, 0}), target.bytes);

    PixelRect common;
    // Rectangles that only touch, here at x = 4, don't intersect. In the second pair the common
    // part runs from 3 to 4 in x and from 0 to 1 in y.
    EXPECT_FALSE(IntersectPixelRects({0, 0, 4, 4}, {4, 0, 2, 2}, common));
    ASSERT_TRUE(IntersectPixelRects({0, 0, 4, 4}, {3, -1, 2, 2}, common));
    EXPECT_EQ(3, common.x);
    EXPECT_EQ(0, common.y);
    EXPECT_EQ(1, common.width);
    EXPECT_EQ(1, common.height);
}

TEST(Images, RecordsCarryPixelsOnlyForUncompressedFormats)
{
    uint8_t pixels[64] = {};
    for (int format : {9, 10, 11, 12, 22, 34, 45})
        EXPECT_EQ(nullptr, ImageView(2, 2, 8, format, pixels).GetData()) << format;
    EXPECT_EQ(pixels, ImageView(2, 2, 4, kTexFormatRaw16, pixels).GetData());

    OwnedImage empty(0, 4, kTexFormatRGBA32);
    EXPECT_EQ(nullptr, empty.GetData());
    EXPECT_EQ(0, empty.GetRowBytes());
    EXPECT_EQ(4, empty.GetHeight());

    OwnedImage image(64, 64, kTexFormatRGBA32);
    uint8_t* buffer = image.GetData();
    // The smaller size needs a quarter of the bytes, so the buffer is kept.
    image.Reformat(32, 32, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer, image.GetData());

    // The image is 32 wide now: a start of -5 is moved to 0 with the width kept, and a start of 40
    // gives an empty view.
    const ImageView left = MakeSubImageView(image, -5, 0, 8, 8);
    EXPECT_EQ(image.GetData(), left.GetData());
    EXPECT_EQ(8, left.GetWidth());
    const ImageView outside = MakeSubImageView(image, 40, 0, 8, 8);
    EXPECT_EQ(0, outside.GetWidth());
    EXPECT_EQ(nullptr, outside.GetData());

    ClearImage(MakeSubImageView(image, 1, 1, 1, 1), 1, 2, 3, 4, 3);
    // Pixel (1, 1) starts one row and 4 bytes in; its alpha is 3 bytes further on.
    EXPECT_EQ(1, image.GetData()[image.GetRowBytes() + 4]);
    EXPECT_EQ(4, image.GetData()[image.GetRowBytes() + 7]);
    uint8_t mask = 0;
    uint8_t top = 0;
    ComputeMaskBits(0xF800, mask, top);
    // 0xF800 has five set bits, the highest being bit 15; with no bit set the highest is reported
    // as 255.
    EXPECT_EQ(5, mask);
    EXPECT_EQ(15, top);
    ComputeMaskBits(0, mask, top);
    EXPECT_EQ(0, mask);
    EXPECT_EQ(255, top);
}

TEST(Images, ResampleConvertsAndMipLevelsAverage)
{
    OwnedImage image(2, 1, kTexFormatARGB4444);
    // 0xF00F is opaque blue and 0xF0F0 opaque green, so after the conversion bytes 0 to 3 are 00
    // 00 FF FF and byte 5, the second pixel's green, is FF.
    const uint16_t words[2] = {0xF00F, 0xF0F0};
    memcpy(image.GetData(), words, sizeof(words));
    image.Resample(2, 1, kTexFormatRGBA32, kBlitCopy);
    ASSERT_EQ(kTexFormatRGBA32, image.GetFormat());
    EXPECT_EQ(0x00, image.GetData()[0]);
    EXPECT_EQ(0xFF, image.GetData()[2]);
    EXPECT_EQ(0xFF, image.GetData()[3]);
    EXPECT_EQ(0xFF, image.GetData()[5]);

    // A 4x4x3 RGBA32 volume: level 1 averages slices 0 and 1 only.
    std::vector<uint8_t> chain(size_t(4 * 4 * 3 + 2 * 2 * 1 + 1) * 4, 0);
    std::fill(chain.begin(), chain.begin() + 64, 100);
    std::fill(chain.begin() + 64, chain.begin() + 128, 50);
    std::fill(chain.begin() + 128, chain.begin() + 192, 255);
    // Depth 3 halves to 1, so slice 2 is left out: (100 + 50) / 2 = 75, where its 255 would push
    // the average up. Level 1 takes bytes 192 to 207 and level 2 starts at 208.
    GenerateMipLevels(chain.data(), 4, 4, 3, kTexFormatRGBA32);
    EXPECT_EQ(75, chain[192]);
    EXPECT_EQ(75, chain[192 + 15]);
    EXPECT_EQ(75, chain[208]);

    // 5x3 gives 2x1 and 1x1.
    std::vector<uint8_t> flat(size_t(15 + 2 + 1), 0);
    std::fill(flat.begin(), flat.begin() + 15, 60);
    GenerateMipLevels(flat.data(), 5, 3, 1, kTexFormatAlpha8);
    // The chain starts as 0 past the first 15 bytes, so 60 shows that both small levels were
    // written.
    EXPECT_EQ(60, flat[15]);
    EXPECT_EQ(60, flat[16]);
    EXPECT_EQ(60, flat[17]);
}
}
