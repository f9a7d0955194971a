// The procedural kit's compressed outputs, decoded again: by the engine's
// software decoders (4-bit-per-pixel and ETC blocks) or by the small block
// decoder below (8- and 16-byte blocks, which the device takes as they are).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/ProceduralKit/ProceduralCompression.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"

namespace procedural_compression_tests
{
// The codes are what the kit's CompressedLevelBytes and CompressLevel are called with. In
// DecodeBlocks only kCode16ByteBlocks changes the path taken, so the other two codes, which go to
// the engine's decoder, must not be passed to it: it would read their data as 8-byte blocks.
const unsigned kCode8ByteBlocks = 1;
const unsigned kCode4BitsPerPixel = 7;
const unsigned kCodeEtc = 11;
const unsigned kCode16ByteBlocks = 17;

// A smooth image that tiles, as generated textures do (the 4-bit format
// blends across the wrapped edges): waves of red across, green down, blue
// along the diagonal, and alpha across.
std::vector<uint8_t> Waves(int width, int height, bool translucent)
{
    // Two pi: one full wave over the width or height, so the column after the last would equal
    // column 0 and the image wraps without a seam.
    const double turn = 6.283185307179586;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double u = turn * x / width, v = turn * y / height;
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // The amplitudes keep each value inside a byte, so the casts cannot wrap: red and
            // green stay within 28 to 228, blue within 68 to 188 and translucent alpha within 70
            // to 230.
            p[0] = uint8_t(128 + 100 * std::sin(u));
            p[1] = uint8_t(128 + 100 * std::cos(v));
            p[2] = uint8_t(128 + 60 * std::sin(u + v));
            p[3] = translucent ? uint8_t(150 + 80 * std::cos(u)) : 255;
        }
    return rgba;
}

// Widens a 5- or 6-bit channel to 8 bits by repeating its top bits in the gap below, so that both
// ends of the range are reached: 31 gives 248 | 7 = 255, where a plain shift would stop at 248. A
// bit count other than 5 is treated as 6.
int Expand(int value, int bits)
{
    return bits == 5 ? (value << 3) | (value >> 2) : (value << 2) | (value >> 4);
}

// The textbook block decoder: four colours between the two 5:6:5 end points
// (three and transparent black when the first is not the larger), and for
// 16-byte blocks eight or six alphas between the two alpha end points.
std::vector<uint8_t> DecodeBlocks(unsigned code, const std::vector<uint8_t>& data, int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    // Rounded up, so a partly covered block counts in full: width 1 gives 1 block, 5 gives 2, 8
    // gives 2. The data must hold blocksX * blocksY blocks, stored row by row.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t blockBytes = code == kCode16ByteBlocks ? 16 : 8;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = &data[(size_t(by) * blocksX + bx) * blockBytes];
            int alphas[8] = {255, 255, 255, 255, 255, 255, 255, 255};
            uint64_t alphaBits = 0;
            if (code == kCode16ByteBlocks)
            {
                alphas[0] = block[0];
                alphas[1] = block[1];
                // The weights add up to 7 or 5, and the order of the end points picks the mode.
                // With 255 and 0, entry 2 is 6 * 255 / 7 = 218 and entry 7 is 36. With 0 and 255,
                // entry 2 is 51, entry 5 is 204, and entries 6 and 7 are the fixed 0 and 255.
                for (int i = 2; i < 8; ++i)
                    alphas[i] = alphas[0] > alphas[1] ? ((8 - i) * alphas[0] + (i - 1) * alphas[1]) / 7
                                : i < 6            ? ((6 - i) * alphas[0] + (i - 1) * alphas[1]) / 5
                                                   : (i == 6 ? 0 : 255);
                // Six bytes, lowest first, make 48 bits: a 3-bit index for each of the 16 pixels.
                // The cast comes before the shift because shifts of up to 40 do not fit a 32-bit
                // int.
                for (int i = 0; i < 6; ++i)
                    alphaBits |= uint64_t(block[2 + i]) << (8 * i);
                // The colour half follows the 8 alpha bytes and has the layout of an 8-byte block,
                // so the code below serves both.
                block += 8;
            }
            const int c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
            int colours[4][4];
            const int packed[2] = {c0, c1};
            for (int e = 0; e < 2; ++e)
            {
                colours[e][0] = Expand(packed[e] >> 11, 5);
                colours[e][1] = Expand((packed[e] >> 5) & 63, 6);
                colours[e][2] = Expand(packed[e] & 31, 5);
                colours[e][3] = 255;
            }
            for (int c = 0; c < 3; ++c)
            {
                // 16-byte blocks use four colours whatever the order of the end points, since
                // their alpha is stored apart. For channel values 255 and 0 that gives 170 and 85;
                // in the three-colour mode entry 2 is the average, 127, and entry 3 is black.
                colours[2][c] = c0 > c1 || code == kCode16ByteBlocks ? (2 * colours[0][c] + colours[1][c]) / 3
                                                                     : (colours[0][c] + colours[1][c]) / 2;
                colours[3][c] = c0 > c1 || code == kCode16ByteBlocks ? (colours[0][c] + 2 * colours[1][c]) / 3 : 0;
            }
            colours[2][3] = 255;
            colours[3][3] = c0 > c1 || code == kCode16ByteBlocks ? 255 : 0;
            // The last byte is widened to unsigned first, as shifting it by 24 in an int could run
            // into the sign bit.
            const uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24;
            for (int i = 0; i < 16; ++i)
            {
                // Pixels run left to right, then down, from the lowest bits: i = 6 is column 2 of
                // row 1 in the block.
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks at the right and bottom edges may reach outside the image. A 1x1 image
                // keeps just pixel 0 of its block; without the check the others would be written
                // past the buffer.
                if (x >= width || y >= height)
                    continue;
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                const int index = (indices >> (2 * i)) & 3;
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(colours[index][c]);
                p[3] = uint8_t(code == kCode16ByteBlocks ? alphas[(alphaBits >> (3 * i)) & 7] : colours[index][3]);
            }
        }
    return rgba;
}

// Mean absolute difference per channel, and the largest one.
void Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels, double& mean, int& worst)
{
    // Both results are overwritten, so callers need not clear them. b must be at least as long as
    // a, and a must hold a pixel or more, because the mean divides by the number of values
    // compared. With 3 channels alpha is left out.
    double sum = 0;
    worst = 0;
    size_t count = 0;
    for (size_t p = 0; p < a.size() / 4; ++p)
        for (int c = 0; c < channels; ++c)
        {
            const int d = std::abs(int(a[p * 4 + c]) - int(b[p * 4 + c]));
            sum += d;
            worst = d > worst ? d : worst;
            ++count;
        }
    mean = sum / double(count);
}

// Compresses one level into a buffer of the size the kit itself reports. The 0xCD filling makes
// bytes the encoder leaves unwritten decode as garbage instead of passing as zeros.
std::vector<uint8_t> Encode(unsigned code, const std::vector<uint8_t>& rgba, int width, int height)
{
    std::vector<uint8_t> data(ProceduralKit::CompressedLevelBytes(code, width, height), 0xCD);
    ProceduralKit::CompressLevel(code, rgba.data(), width, height, data.data());
    return data;
}

// Each format, decoded, stays close to the image it was made from; the
// bounds are those of a plain encoder on a smooth image.
TEST(ProceduralCompression, EachFormatDecodesCloseToItsSource)
{
    const struct
    {
        // The mean must stay below its bound, while the worst difference may equal its own. Alpha
        // is compared for the 16-byte and 4-bit formats; the opaque 4-bit row thus also checks
        // that alpha stays near 255.
        unsigned code;
        int decodeFormat; // 0: the block decoder above
        bool translucent;
        int channels;
        double meanBound;
        int worstBound;
    } cases[] = {
        {kCode8ByteBlocks, 0, false, 3, 6.0, 28},
        {kCode16ByteBlocks, 0, true, 4, 6.0, 28},
        {kCodeEtc, Orvix::kTexFormatETC2_RGB8, false, 3, 7.0, 28},
        {kCode4BitsPerPixel, Orvix::kTexFormatPVRTC_RGBA_4BPP, false, 4, 3.0, 16},
        {kCode4BitsPerPixel, Orvix::kTexFormatPVRTC_RGBA_4BPP, true, 4, 7.0, 32},
    };
    // Width and height differ, so that swapping them in an encoder or decoder would spoil the
    // picture.
    const int width = 64, height = 32;
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> source = Waves(width, height, c.translucent);
        const std::vector<uint8_t> data = Encode(c.code, source, width, height);
        std::vector<uint8_t> decoded(source.size(), 0);
        if (c.decodeFormat == 0)
            decoded = DecodeBlocks(c.code, data, width, height);
        else
            ASSERT_TRUE(Orvix::DecompressCompressedTexture(c.decodeFormat, width, height, data.data(), width, height,
                                                           decoded.data()));
        double mean = 0;
        int worst = 0;
        Compare(source, decoded, c.channels, mean, worst);
        EXPECT_LT(mean, c.meanBound) << "code " << c.code << (c.translucent ? " translucent" : "");
        EXPECT_LE(worst, c.worstBound) << "code " << c.code << (c.translucent ? " translucent" : "");
    }
}

// Two flat colours in 2x2 cells come back exactly from the block formats.
TEST(ProceduralCompression, FlatCellsComeBackExactly)
{
    // Each of the four 4x4 blocks holds two black and two white cells, so two end points are
    // enough for it. Pixel (2, 0) gives (1 + 0) % 2 = 1, white; pixel (2, 2) gives 2 % 2 = 0,
    // black.
    const int width = 8, height = 8;
    std::vector<uint8_t> cells(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool white = ((x / 2) + (y / 2)) % 2 == 1;
            uint8_t* p = &cells[(size_t(y) * width + x) * 4];
            // 0 and 255 survive the rounding to 5 and 6 bits (31 and 63 expand to 255), which is
            // why an exact match can be asked for.
            p[0] = p[1] = p[2] = white ? 255 : 0;
            p[3] = white ? 255 : 0;
        }
    for (unsigned code : {kCode8ByteBlocks, kCode16ByteBlocks, kCodeEtc})
    {
        const std::vector<uint8_t> data = Encode(code, cells, width, height);
        std::vector<uint8_t> decoded(cells.size(), 0);
        if (code == kCodeEtc)
            ASSERT_TRUE(Orvix::DecompressCompressedTexture(Orvix::kTexFormatETC2_RGB8, width, height, data.data(), width,
                                                           height, decoded.data()));
        else
            decoded = DecodeBlocks(code, data, width, height);
        double mean = 0;
        int worst = 0;
        // Alpha follows the cells here, but just the 16-byte blocks are held to it; the other two
        // are compared in colour alone. A worst difference of 0 means that each compared byte is
        // equal.
        Compare(cells, decoded, code == kCode16ByteBlocks ? 4 : 3, mean, worst);
        EXPECT_EQ(0, worst) << "code " << code;
    }
}

// Images smaller than a block or than the 8x8 the 4-bit format stores fill
// exactly their stored size and repeat their edges.
TEST(ProceduralCompression, SmallLevelsFillTheirStoredSize)
{
    const std::vector<uint8_t> one = {200, 100, 50, 255};
    for (unsigned code : {kCode8ByteBlocks, kCode16ByteBlocks, kCodeEtc, kCode4BitsPerPixel})
    {
        // Four guard bytes follow the level. They must still read 0xCD after the call, which shows
        // that padding a 1x1 image to a whole block stays within the reported size.
        std::vector<uint8_t> data(ProceduralKit::CompressedLevelBytes(code, 1, 1) + 4, 0xCD);
        ProceduralKit::CompressLevel(code, one.data(), 1, 1, data.data());
        for (size_t i = data.size() - 4; i < data.size(); ++i)
            EXPECT_EQ(0xCD, data[i]) << "code " << code << ": written past the level";
        if (code == kCode4BitsPerPixel || code == kCodeEtc)
        {
            std::vector<uint8_t> decoded(4, 0);
            const int format = code == kCodeEtc ? Orvix::kTexFormatETC2_RGB8 : Orvix::kTexFormatPVRTC_RGBA_4BPP;
            ASSERT_TRUE(Orvix::DecompressCompressedTexture(format, 1, 1, data.data(), 1, 1, decoded.data()));
            EXPECT_NEAR(200, decoded[0], 12) << "code " << code;
            EXPECT_NEAR(100, decoded[1], 12) << "code " << code;
            EXPECT_NEAR(50, decoded[2], 12) << "code " << code;
        }
        else
        {
            // The tolerance covers the 5:6:5 rounding: 200 can be stored as 24 of 31 and comes
            // back as 198, 100 as 25 of 63 comes back as 101, and 50 as 6 of 31 comes back as 49.
            const std::vector<uint8_t> decoded = DecodeBlocks(code, data, 1, 1);
            EXPECT_NEAR(200, decoded[0], 8) << "code " << code;
            EXPECT_NEAR(100, decoded[1], 8) << "code " << code;
            EXPECT_NEAR(50, decoded[2], 8) << "code " << code;
            // With equal end points an 8-byte block is in three-colour mode, where index 3 is
            // transparent black. Alpha 255 shows that the encoder did not pick it for an opaque
            // pixel.
            EXPECT_EQ(255, decoded[3]) << "code " << code;
        }
    }
}
}
