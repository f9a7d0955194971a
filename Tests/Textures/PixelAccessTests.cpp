/*
 * Pins down how pixels are read from and written to raw texture memory: coordinate handling,
 * channel conversion, rectangle checks, bilinear sampling and block decoding. Small hand-made
 * buffers go in, and the results are compared with values worked out by hand. Refused calls are
 * checked through their console message and, in several tests, through prefilled buffers that must
 * stay as they were.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/PixelAccess.h"
#include "Tests/Common/CapturedConsole.h"

namespace pixel_access_tests
{
using namespace Orvix;
using Orvix::ImageView; // not the device's image record

// The read list names BGRA32 and the write list does not, which matches the tests: that format can
// be read but a write to it is refused.
const char* const kUnsupportedRead =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kUnsupportedWrite =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

TEST(PixelAccess, CoordinateResolution)
{
    struct Case
    {
        int coordinate;
        int size;
        bool clamp;
        int expected;
    };
    // Repeat has to bring negative values back into range: -5 on 4 gives 3, where the plain C++
    // remainder would be -1. A size of 0 gives 0 in both modes, although a remainder by it would
    // be undefined.
    const Case cases[] = {
        {-1, 4, false, 3}, {-1, 4, true, 0}, {4, 4, false, 0}, {9, 4, true, 3},
        {-5, 4, false, 3}, {-8, 4, false, 0}, {2, 4, false, 2}, {-3, 0, false, 0}, {7, 0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ResolvePixelCoordinate(c.coordinate, c.size, c.clamp))
            << c.coordinate << " on " << c.size << (c.clamp ? " clamped" : " repeated");

    // Through a texture read: repeat at x = -1 reads column 3.
    uint8_t alpha[4] = {10, 20, 30, 40};
    EXPECT_FLOAT_EQ(40 / 255.0f, GetTexturePixel(alpha, 4, 1, kTexFormatAlpha8, false, -1, 0).a);
    EXPECT_FLOAT_EQ(10 / 255.0f, GetTexturePixel(alpha, 4, 1, kTexFormatAlpha8, true, -1, 0).a);
}

// 565 channels repeat their bits, so full reads 1.0; a 4-bit channel in the
// low nibble of its byte reads n x 17, one in the high nibble n x 16 (so a
// full one reads 240/255).
TEST(PixelAccess, NarrowChannelsWidenByTheirPlaceInTheByte)
{
    struct Case
    {
        int format;
        uint16_t word;
        ColorRGBAf expected;
    };
    // In ARGB4444 the word 0x8421 has alpha 8, red 4, green 2 and blue 1. Red and blue sit in low
    // nibbles and read 0x44 and 0x11; alpha and green sit in high nibbles and read 0x80 and 0x20.
    const Case cases[] = {
        {kTexFormatARGB4444, 0xFFFF, ColorRGBAf(1, 240 / 255.0f, 1, 240 / 255.0f)},
        {kTexFormatARGB4444, 0x8421, ColorRGBAf(0x44 / 255.0f, 0x20 / 255.0f, 0x11 / 255.0f, 0x80 / 255.0f)},
        {kTexFormatRGBA4444, 0xFFFF, ColorRGBAf(240 / 255.0f, 1, 240 / 255.0f, 1)},
        {kTexFormatRGBA4444, 0x1248, ColorRGBAf(0x10 / 255.0f, 0x22 / 255.0f, 0x40 / 255.0f, 0x88 / 255.0f)},
        {kTexFormatRGB565, 0xFFFF, ColorRGBAf(1, 1, 1, 1)},
        {kTexFormatRGB565, 0x001F, ColorRGBAf(0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        uint16_t word = c.word;
        const ColorRGBAf colour = GetImagePixel(ImageView(1, 1, 2, c.format, &word), 0, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], colour[i]) << "format " << c.format << " word " << c.word << " channel " << i;
    }
}

TEST(PixelAccess, ReadsOfEachFormatFamily)
{
    uint8_t alpha = 0x40;
    ColorRGBA32 out[1];
    // A format with alpha only reads as white with that alpha, not as black.
    ASSERT_TRUE(GetTexturePixels32(&alpha, 1, 1, kTexFormatAlpha8, 0, 0, 1, 1, out));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0x40), out[0]);

    uint8_t bgra[4] = {1, 2, 3, 4};
    ASSERT_TRUE(GetTexturePixels32(bgra, 1, 1, kTexFormatBGRA32, 0, 0, 1, 1, out));
    EXPECT_EQ(ColorRGBA32(3, 2, 1, 4), out[0]);

    // 0x3800 is 0.5 as a half and 0x3C00 is 1. Half of 255 is 127.5, which rounds up to 128.
    const uint16_t halves[4] = {0x3800, 0x3C00, 0x0000, 0x3C00};
    ASSERT_TRUE(GetTexturePixels32(reinterpret_cast<const uint8_t*>(halves), 1, 1, kTexFormatRGBAHalf, 0, 0, 1, 1, out));
    EXPECT_EQ(ColorRGBA32(128, 255, 0, 255), out[0]);

    const float floats[4] = {2.0f, -1.0f, 0.25f, 1.0f};
    ColorRGBAf colour[1];
    ASSERT_TRUE(GetTexturePixels(reinterpret_cast<const uint8_t*>(floats), 1, 1, kTexFormatRGBAFloat, 0, 0, 1, 1, colour));
    EXPECT_EQ(2.0f, colour[0].r); // float formats come back unchanged
    EXPECT_EQ(-1.0f, colour[0].g);

    uint16_t word = 0xFFFF;
    CapturedConsole console;
    // The rectangle read refuses ARGB4444, even though the single pixel read above accepts it.
    EXPECT_FALSE(GetTexturePixels32(reinterpret_cast<uint8_t*>(&word), 1, 1, kTexFormatARGB4444, 0, 0, 1, 1, out));
    EXPECT_TRUE(console.Contains(kUnsupportedRead));
}

TEST(PixelAccess, RectangleChecksReportTheLastFailure)
{
    uint8_t pixels[16] = {};
    ColorRGBA32 out[16];
    CapturedConsole console;
    // This rectangle fails on both sides: it starts at -2, and -2 + 7 = 5 goes past 4. Only the
    // later check is reported.
    EXPECT_FALSE(GetTexturePixels32(pixels, 4, 4, kTexFormatAlpha8, -2, 0, 7, 1, out));
    EXPECT_TRUE(console.Contains("Texture rectangle is out of bounds (-2 + 7 > 4)"));
    EXPECT_FALSE(console.Contains("(-2 < 0)"));
    EXPECT_FALSE(GetTexturePixels32(pixels, 4, 4, kTexFormatAlpha8, 0, 0, 0, 1, out));
    EXPECT_TRUE(console.Contains("Width and height must be positive"));
    // A corner at the int limit does not wrap back into the texture.
    EXPECT_FALSE(GetTexturePixels32(pixels, 4, 4, kTexFormatAlpha8, INT_MAX, 0, 1, 1, out));
    EXPECT_TRUE(console.Contains("Texture rectangle is out of bounds (2147483647 + 1 > 4)")) << console.Text();
    // The same limit on the y axis.
    EXPECT_FALSE(GetTexturePixels32(pixels, 4, 4, kTexFormatAlpha8, 0, INT_MAX, 1, 1, out));
}

TEST(PixelAccess, WritesRoundClampAndRefuse)
{
    uint8_t rgba[4] = {};
    const ImageView image(1, 1, 4, kTexFormatRGBA32, rgba);
    // Values are clamped to 0..1 before scaling, so 1.2 gives 255 and -0.1 gives 0, while 0.5
    // rounds up from 127.5 to 128.
    ASSERT_TRUE(SetImagePixel(image, 0, 0, true, ColorRGBAf(1.2f, -0.1f, 0.5f, 1.0f)));
    EXPECT_EQ(255, rgba[0]);
    EXPECT_EQ(0, rgba[1]);
    EXPECT_EQ(128, rgba[2]);

    uint16_t argb = 0;
    // Alpha and red are full (F each), green is 0, and blue is 0.5 x 15 = 7.5, rounded to 8.
    ASSERT_TRUE(SetImagePixel(ImageView(1, 1, 2, kTexFormatARGB4444, &argb), 0, 0, true, ColorRGBAf(1, 0, 0.5f, 1)));
    EXPECT_EQ(0xFF08, argb);

    // Half writes truncate: 65520 is the largest half, not infinity.
    uint16_t half[4] = {};
    ASSERT_TRUE(SetImagePixel(ImageView(1, 1, 8, kTexFormatRGBAHalf, half), 0, 0, true, ColorRGBAf(65520.0f, 1, 0, 1)));
    EXPECT_EQ(0x7BFF, half[0]);
    EXPECT_EQ(0x3C00, half[1]);

    uint8_t bgra[4] = {9, 9, 9, 9};
    CapturedConsole console;
    EXPECT_FALSE(SetImagePixel(ImageView(1, 1, 4, kTexFormatBGRA32, bgra), 0, 0, true, ColorRGBAf(1, 1, 1, 1)));
    EXPECT_TRUE(console.Contains(kUnsupportedWrite));
    EXPECT_EQ(9, bgra[0]);
}

TEST(PixelAccess, SetTexturePixelsChecksBeforeWriting)
{
    // The 0xEE fill makes a stray write visible, since the colours being written are all zero.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xEE);
    std::vector<ColorRGBAf> colours(3, ColorRGBAf(0, 0, 0, 0));
    CapturedConsole console;
    // A 2x2 rectangle needs four colours and only three are given.
    EXPECT_FALSE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 0, 2, 2, 3, colours.data()));
    EXPECT_TRUE(console.Contains("Array size must be at least width*height"));
    EXPECT_FALSE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatRGBA32, 3, 0, 2, 1, 3, colours.data()));
    EXPECT_TRUE(console.Contains("Texture rectangle is out of bounds"));
    // Corners at the int limit, whose sums would wrap: refused, nothing written.
    EXPECT_FALSE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatRGBA32, INT_MAX, 0, 1, 1, 3, colours.data()));
    EXPECT_FALSE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatRGBA32, 0, INT_MAX, 1, 1, 3, colours.data()));
    EXPECT_FALSE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatBGRA32, 0, 0, 1, 1, 3, colours.data()));
    EXPECT_FALSE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatDXT1, 0, 0, 1, 1, 3, colours.data()));
    // The calls refused for their size or rectangle do not add this message; BGRA32 and DXT1 add
    // one each.
    EXPECT_EQ(2, console.Count(kUnsupportedWrite));
    EXPECT_EQ(std::vector<uint8_t>(pixels.size(), 0xEE), pixels);

    // More colours than pixels is fine. Column 1 of row 2 is pixel 9, at byte 36; its neighbour at
    // byte 40 must keep the fill.
    ASSERT_TRUE(SetTexturePixels(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 2, 1, 1, 3, colours.data()));
    EXPECT_EQ(0, pixels[(2 * 4 + 1) * 4]);
    EXPECT_EQ(0xEE, pixels[(2 * 4 + 2) * 4]);
}

TEST(PixelAccess, BilinearReadsWrapOrClamp)
{
    // u = 0.5 on a 2-pixel row samples columns 1 and 2: 2 wraps to 0 or clamps to 1.
    uint8_t alpha[2] = {0, 255};
    // The sample position is u x width with no half-pixel shift. Here it is exactly 1.0, so column
    // 2 has no weight and both modes agree.
    EXPECT_FLOAT_EQ(1.0f, GetTexturePixelBilinear(alpha, 2, 1, kTexFormatAlpha8, true, 0.5f, 0.0f).a);
    EXPECT_FLOAT_EQ(1.0f, GetTexturePixelBilinear(alpha, 2, 1, kTexFormatAlpha8, false, 0.5f, 0.0f).a);
    // Half way between columns 1 and 2.
    EXPECT_FLOAT_EQ(1.0f, GetTexturePixelBilinear(alpha, 2, 1, kTexFormatAlpha8, true, 0.75f, 0.0f).a);
    // Position 1.5 gives columns 1 and 2 equal weight. Wrapping makes column 2 the zero of column
    // 0, so the result is 0.5; clamping reads 255 twice.
    EXPECT_FLOAT_EQ(0.5f, GetTexturePixelBilinear(alpha, 2, 1, kTexFormatAlpha8, false, 0.75f, 0.0f).a);
}

// Builds an 8-byte block of one flat grey, highest byte first. The multiplication repeats the
// nibble six times, so 3 gives the bytes 33 33 33 and then five zeros. Both halves share that base
// colour, and the zero selectors add 2 to each channel: 3 x 17 + 2 = 53.
void AppendSolidEtcBlock(std::vector<uint8_t>& bytes, int nibble)
{
    const uint64_t high = uint64_t(nibble) * 0x111111u;
    const uint64_t word = high << 40;
    for (int i = 7; i >= 0; --i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

TEST(PixelAccess, CompressedReadsDecodeTheBlocksUnderTheRectangle)
{
    // 8x8 ETC2: four blocks of grey 1, 2, 3, 4 (nibble x 17 + 2).
    std::vector<uint8_t> blocks;
    for (int k = 1; k <= 4; ++k)
        AppendSolidEtcBlock(blocks, k);
    ColorRGBA32 out[4];
    // The 2x2 rectangle at (3, 3) straddles the corner where the four blocks meet, so each output
    // pixel comes from a different block.
    ASSERT_TRUE(GetTexturePixels32(blocks.data(), 8, 8, kTexFormatETC2_RGB8, 3, 3, 2, 2, out));
    EXPECT_EQ(1 * 17 + 2, out[0].r);
    EXPECT_EQ(2 * 17 + 2, out[1].r);
    EXPECT_EQ(3 * 17 + 2, out[2].r);
    EXPECT_EQ(4 * 17 + 2, out[3].r);
    EXPECT_FLOAT_EQ((4 * 17 + 2) / 255.0f, GetTexturePixel(blocks.data(), 8, 8, kTexFormatETC2_RGB8, true, 7, 6).g);
}

TEST(PixelAccess, CompressedReadsStopAtTheStoredSize)
{
    // A 6x6 ETC2 image stores 18 bytes; the bytes after them are not its own.
    std::vector<uint8_t> bytes;
    for (int k = 1; k <= 2; ++k)
        AppendSolidEtcBlock(bytes, k);
    // Four bits per pixel give 6 x 6 / 2 = 18 bytes, although the image touches four blocks, or 32
    // bytes. Blocks 0 and 1 take 16 and block 2 gets the last two. The 0xFF filler would show up
    // as bright pixels if it were read.
    bytes.resize(64, 0xFF);
    bytes[16] = 0x33; // the two stored bytes of block 2: red and green nibbles 3
    bytes[17] = 0x33;
    ColorRGBA32 out[1];
    ASSERT_TRUE(GetTexturePixels32(bytes.data(), 6, 6, kTexFormatETC2_RGB8, 5, 5, 1, 1, out));
    EXPECT_EQ(ColorRGBA32(2, 2, 2, 255), out[0]); // block 3: nothing stored
    ASSERT_TRUE(GetTexturePixels32(bytes.data(), 6, 6, kTexFormatETC2_RGB8, 0, 5, 1, 1, out));
    // The missing bytes count as zero, so blue has nibble 0 and reads 0 x 17 + 2 = 2.
    EXPECT_EQ(ColorRGBA32(3 * 17 + 2, 3 * 17 + 2, 2, 255), out[0]);
}

// A format the decoder refuses never hands out stale memory, and the reads fail.
TEST(PixelAccess, RefusedCompressedFormatsGiveZeroesAndFalse)
{
    std::vector<uint8_t> dxt(64, 0x77);
    DecompressedRect rect;
    // Filled with a marker and larger than needed, so both old contents and an old size would be
    // noticed.
    rect.pixels.assign(1024, 0xCD);
    // Pixels 1 to 5 touch two blocks each way, so the buffer covers 8x8 pixels of four bytes. It
    // is sized and zeroed even though the call fails.
    EXPECT_FALSE(DecompressTextureRect(dxt.data(), 8, 8, kTexFormatDXT1, 1, 1, 5, 5, rect));
    EXPECT_EQ(4, rect.blockSize);
    EXPECT_EQ(8, rect.rowLength);
    ASSERT_EQ(size_t(8 * 8 * 4), rect.pixels.size());
    EXPECT_EQ(std::vector<uint8_t>(rect.pixels.size(), 0), rect.pixels);

    ColorRGBA32 out[4];
    for (ColorRGBA32& c : out)
        c = ColorRGBA32(1, 2, 3, 4);
    CapturedConsole console;
    EXPECT_FALSE(GetTexturePixels32(dxt.data(), 8, 8, kTexFormatDXT1, 0, 0, 2, 2, out));
    EXPECT_TRUE(console.Contains(kUnsupportedRead));
    // A refused read leaves the caller's array untouched.
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), out[3]);
    // The single pixel read has no success flag to return; for this format it gives opaque white.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetTexturePixel(dxt.data(), 8, 8, kTexFormatETC1_RGB, true, 0, 0));
    // Without source data the buffer is emptied, not filled with zeroes.
    EXPECT_FALSE(DecompressTextureRect(nullptr, 8, 8, kTexFormatETC2_RGB8, 0, 0, 1, 1, rect));
    EXPECT_TRUE(rect.pixels.empty());
}

TEST(HalfFloat, PixelWritersTruncate)
{
    // The first value lies half a step above 1, as neighbouring halves there are 1/1024 apart, and
    // truncation drops it. The second lies half way between 65504, the largest finite half, and
    // 65536, so rounding would reach infinity. The last is exact and checks the sign bit.
    const float values[3] = {1.00048828125f, 65520.0f, -1.0f};
    uint16_t halves[3] = {};
    FloatsToHalves(3, values, halves);
    EXPECT_EQ(0x3C00, halves[0]); // the rounding converter gives 0x3C01
    EXPECT_EQ(0x7BFF, halves[1]); // the rounding converter gives 0x7C00
    EXPECT_EQ(0xBC00, halves[2]);
}
}
