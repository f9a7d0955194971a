#include <gtest/gtest.h>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"

namespace software_decompression_tests
{
using namespace Orvix;

void AppendBigEndian(std::vector<uint8_t>& bytes, uint64_t word)
{
    for (int i = 7; i >= 0; --i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

void AppendLittleEndian32(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

// An individual-mode ETC2 block of one grey nibble, table 0, every index 0 (+2).
uint64_t SolidEtcBlock(int nibble)
{
    uint64_t high = 0;
    for (int i = 0; i < 6; ++i)
        high = (high << 4) | uint64_t(nibble);
    return (high << 40);
}

struct Pixel
{
    int r, g, b, a;
};

Pixel PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(SoftwareDecompression, Etc2SixBySixWritesSixColumnsAndRows)
{
    // 2x2 blocks, but a 6x6 image stores only 18 bytes: blocks 0 and 1 whole,
    // two bytes of block 2; bytes past them read as zero, not as what follows.
    ASSERT_EQ(18, GetTextureByteSize(6, 6, kTexFormatETC2_RGB8));
    std::vector<uint8_t> blocks;
    for (int k = 0; k < 4; ++k)
        AppendBigEndian(blocks, SolidEtcBlock(2 + k));
    std::fill(blocks.begin() + 18, blocks.end(), 0xFF);
    const Pixel expected[4] = {{36, 36, 36, 255}, {53, 53, 53, 255}, {70, 70, 2, 255}, {2, 2, 2, 255}};
    const uint8_t guard = 0xAB;
    std::vector<uint8_t> out(6 * 6 * 4 + 64, guard);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB8, 6, 6, blocks.data(), 6, 6, out.data()));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const Pixel& e = expected[(y / 4) * 2 + x / 4];
            const Pixel p = PixelAt(out, 6, x, y);
            EXPECT_EQ(e.r, p.r) << x << "," << y;
            EXPECT_EQ(e.g, p.g) << x << "," << y;
            EXPECT_EQ(e.b, p.b) << x << "," << y;
            EXPECT_EQ(e.a, p.a) << x << "," << y;
        }
    for (size_t i = 6 * 6 * 4; i < out.size(); ++i)
        ASSERT_EQ(guard, out[i]) << "wrote past the 6x6 destination at byte " << i;

    // An 8x8 image stores every block whole.
    std::vector<uint8_t> whole(8 * 8 * 4);
    ASSERT_EQ(32, GetTextureByteSize(8, 8, kTexFormatETC2_RGB8));
    blocks.clear();
    for (int k = 0; k < 4; ++k)
        AppendBigEndian(blocks, SolidEtcBlock(2 + k));
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB8, 8, 8, blocks.data(), 8, 8, whole.data()));
    EXPECT_EQ(5 * 17 + 2, PixelAt(whole, 8, 7, 7).r);
}

uint64_t DifferentialBlock(int base, int delta, bool differentialBit, uint32_t low)
{
    const uint64_t d = uint64_t(delta & 7);
    const uint64_t b = uint64_t(base);
    uint64_t high = (b << 27) | (d << 24) | (b << 19) | (d << 16) | (b << 11) | (d << 8);
    if (differentialBit)
        high |= 2;
    return (high << 32) | low;
}

TEST(SoftwareDecompression, Etc2DifferentialAndPunchThrough)
{
    std::vector<uint8_t> block;
    AppendBigEndian(block, DifferentialBlock(16, 1, true, 0));
    std::vector<uint8_t> out(4 * 4 * 4);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB8, 4, 4, block.data(), 4, 4, out.data()));
    EXPECT_EQ(132 + 2, PixelAt(out, 4, 0, 3).g); // left sub-block, base 16
    EXPECT_EQ(140 + 2, PixelAt(out, 4, 3, 0).g); // right sub-block, base 17

    // Punch-through without the opaque bit: index 2 is transparent black,
    // index 0 the plain base colour.
    block.clear();
    AppendBigEndian(block, DifferentialBlock(16, 1, false, 1u << 16));
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB8_A1, 4, 4, block.data(), 4, 4, out.data()));
    const Pixel transparent = PixelAt(out, 4, 0, 0);
    EXPECT_EQ(0, transparent.r + transparent.g + transparent.b + transparent.a);
    const Pixel plain = PixelAt(out, 4, 0, 1);
    EXPECT_EQ(132, plain.r);
    EXPECT_EQ(255, plain.a);

    // The same block in the opaque variant is opaque everywhere.
    block.clear();
    AppendBigEndian(block, DifferentialBlock(16, 1, true, 1u << 16));
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB8_A1, 4, 4, block.data(), 4, 4, out.data()));
    EXPECT_EQ(255, PixelAt(out, 4, 0, 0).a);
    EXPECT_EQ(132 - 2, PixelAt(out, 4, 0, 0).r);
}

TEST(SoftwareDecompression, Etc2Rgba8ReadsTheEacAlphaBlock)
{
    // base 100, multiplier 2, table 13 ({-1, -2, -3, -10, 0, 1, 2, 9}); index 4
    // (+0) everywhere but pixel (1, 0), the fifth down the columns: index 7 (+9).
    uint64_t alpha = (uint64_t(100) << 56) | (uint64_t(2) << 52) | (uint64_t(13) << 48);
    for (int i = 0; i < 16; ++i)
        alpha |= uint64_t(i == 4 ? 7 : 4) << (45 - 3 * i);
    std::vector<uint8_t> block;
    AppendBigEndian(block, alpha);
    AppendBigEndian(block, SolidEtcBlock(8));
    std::vector<uint8_t> out(4 * 4 * 4);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGBA8, 4, 4, block.data(), 4, 4, out.data()));
    EXPECT_EQ(100, PixelAt(out, 4, 0, 0).a);
    EXPECT_EQ(118, PixelAt(out, 4, 1, 0).a);
    EXPECT_EQ(100, PixelAt(out, 4, 0, 1).a);
    EXPECT_EQ(8 * 17 + 2, PixelAt(out, 4, 2, 2).r);
}

// Four PVRTC blocks whose colour A reds are 16, 8, 4 and 2 (opaque, no green
// or blue), colour B opaque black, modulation 0 (all colour A).
std::vector<uint8_t> FourPvrtcBlocks(uint32_t modulation, bool modeBit)
{
    std::vector<uint8_t> bytes;
    const uint32_t reds[4] = {16, 8, 4, 2};
    for (uint32_t red : reds)
    {
        AppendLittleEndian32(bytes, modulation);
        const uint32_t colourA = 0x8000u | (red << 10) | (modeBit ? 1u : 0u);
        const uint32_t colourB = 0x8000u;
        AppendLittleEndian32(bytes, colourA | (colourB << 16));
    }
    return bytes;
}

TEST(SoftwareDecompression, OnePixelPvrtcReadsATwoByTwoBlockGrid)
{
    // Every block weighs in: a missing one would change the sum 16+8+4+2.
    for (int format : {kTexFormatPVRTC_RGB_2BPP, kTexFormatPVRTC_RGBA_2BPP, kTexFormatPVRTC_RGB_4BPP,
                       kTexFormatPVRTC_RGBA_4BPP})
    {
        ASSERT_EQ(32, GetTextureByteSize(1, 1, format));
        const std::vector<uint8_t> blocks = FourPvrtcBlocks(0, false);
        std::vector<uint8_t> out(4 + 16, 0xAB);
        ASSERT_TRUE(DecompressCompressedTexture(format, 1, 1, blocks.data(), 1, 1, out.data())) << format;
        // 2 x (16 + 8 + 4 + 2) = 60 in 8 bits, plus its top bits: 61.
        EXPECT_EQ(61, out[0]) << format;
        EXPECT_EQ(0, out[1]) << format;
        EXPECT_EQ(0, out[2]) << format;
        EXPECT_EQ(255, out[3]) << format;
        EXPECT_EQ(0xAB, out[4]) << format;
    }
}

TEST(SoftwareDecompression, PvrtcModulationAndPunchThrough)
{
    // 8x8 at 4 bits a pixel: a 2x2 grid. Modulation 3 everywhere selects colour B.
    std::vector<uint8_t> blocks = FourPvrtcBlocks(0xFFFFFFFFu, false);
    std::vector<uint8_t> out(8 * 8 * 4);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA_4BPP, 8, 8, blocks.data(), 8, 8, out.data()));
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(0, out[i * 4]) << i;
        ASSERT_EQ(255, out[i * 4 + 3]) << i;
    }
    // Punch-through mode, modulation 2 everywhere: half way, alpha 0.
    blocks = FourPvrtcBlocks(0xAAAAAAAAu, true);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA_4BPP, 8, 8, blocks.data(), 8, 8, out.data()));
    const int red = out[0];
    EXPECT_GT(red, 0);
    EXPECT_EQ(0, out[3]);
    // Modulation 0 everywhere in the same blocks: the full colour A.
    blocks = FourPvrtcBlocks(0, true);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA_4BPP, 8, 8, blocks.data(), 8, 8, out.data()));
    EXPECT_NEAR(out[0] / 2, red, 1);
    EXPECT_EQ(255, out[3]);
}

// Four identical 2-bpp blocks, colour A opaque black, colour B opaque white,
// so a pixel's red is its modulation weight (0-8) in eighths of 255.
std::vector<uint8_t> BlackWhitePvrtcBlocks(uint32_t modulation, bool modeBit)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
    {
        AppendLittleEndian32(bytes, modulation);
        AppendLittleEndian32(bytes, 0x8000u | (modeBit ? 1u : 0u) | (0xFFFFu << 16));
    }
    return bytes;
}

TEST(SoftwareDecompression, PvrtcTwoBitModulationModes)
{
    // 16x8 at 2 bits a pixel: a 2x2 grid of 8x4 blocks.
    std::vector<uint8_t> out(16 * 8 * 4);
    // One bit a pixel: the first two rows of each block set.
    std::vector<uint8_t> blocks = BlackWhitePvrtcBlocks(0x0000FFFFu, false);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA_2BPP, 16, 8, blocks.data(), 16, 8, out.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            EXPECT_EQ(y % 4 < 2 ? 255 : 0, PixelAt(out, 16, x, y).r) << x << "," << y;
            EXPECT_EQ(255, PixelAt(out, 16, x, y).a) << x << "," << y;
        }

    // Two bits for the stored (checkerboard) pixels, the others averaged from
    // their four neighbours: every stored value 3 (weight 8) but the first of
    // each block, 0.
    blocks = BlackWhitePvrtcBlocks(0xFFFFFFFCu, true);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA_2BPP, 16, 8, blocks.data(), 16, 8, out.data()));
    EXPECT_EQ(0, PixelAt(out, 16, 0, 0).r);
    EXPECT_EQ(255, PixelAt(out, 16, 2, 0).r);
    EXPECT_EQ(255, PixelAt(out, 16, 3, 0).r);   // all neighbours weigh 8
    EXPECT_EQ(191, PixelAt(out, 16, 1, 0).r);   // (8 + 8 + 0 + 8 + 2) / 4 = 6
    EXPECT_EQ(191, PixelAt(out, 16, 7, 0).r);   // its right neighbour lies in the next block
    EXPECT_EQ(191, PixelAt(out, 16, 15, 0).r);  // and wraps around the image
    EXPECT_EQ(255, PixelAt(out, 16, 1, 2).r);
}

TEST(SoftwareDecompression, PvrtcOfThreeBlockRowsReadsOnlyItsBlocks)
{
    // 8x12 at 4 bits a pixel: 2x3 blocks, 48 bytes, all opaque black; a white
    // block follows the data and must not show.
    const int format = kTexFormatPVRTC_RGB_4BPP;
    ASSERT_EQ(48, GetTextureByteSize(8, 12, format));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 6; ++i)
    {
        AppendLittleEndian32(bytes, 0);
        AppendLittleEndian32(bytes, 0x80008000u);
    }
    AppendLittleEndian32(bytes, 0);
    AppendLittleEndian32(bytes, 0xFFFFFFFEu);
    std::vector<uint8_t> out(8 * 12 * 4);
    ASSERT_TRUE(DecompressCompressedTexture(format, 8, 12, bytes.data(), 8, 12, out.data()));
    for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_EQ(0, out[i] + out[i + 1] + out[i + 2]) << "pixel " << i / 4;
}

TEST(SoftwareDecompression, OtherFormatsAreRefusedUntouched)
{
    std::vector<uint8_t> source(64, 0x5A);
    for (int format : {int(kTexFormatETC1_RGB), int(kTexFormatDXT1), int(kTexFormatDXT5), int(kTexFormatASTC_4x4_RGBA), int(kTexFormatEAC_R11),
                       int(kTexFormatRGBA32), 23})
    {
        std::vector<uint8_t> out(4 * 4 * 4, 0xAB);
        EXPECT_FALSE(DecompressCompressedTexture(format, 4, 4, source.data(), 4, 4, out.data())) << format;
        EXPECT_EQ(std::vector<uint8_t>(out.size(), 0xAB), out) << format;
    }
}
}
