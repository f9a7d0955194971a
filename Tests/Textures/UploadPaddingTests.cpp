/*
 * Checks the copying and edge filling that prepare an image for a larger upload area, mostly with
 * target buffers prefilled with 0xEE so that bytes left alone can be recognised.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/UploadPadding.h"
#include "Runtime/Textures/Images/Image.h"

namespace upload_padding_tests
{
using namespace Orvix;

TEST(UploadPadding, CompressedBlocksInAWiderGrid)
{
    // 6x6 DXT1: 2x2 blocks, 16-byte rows; into a 16x16 grid: 32-byte rows, 4 block rows.
    const std::vector<uint8_t> source(32, 0x11);
    for (bool clear : {true, false})
    {
        std::vector<uint8_t> grid(128, 0xEE);
        CopyCompressedBlocksPadded(kTexFormatDXT1, source.data(), 6, 6, grid.data(), 16, 16, clear);
        for (size_t i = 0; i < grid.size(); ++i)
        {
            // The two source rows land in the first 16 bytes of grid rows 0 and 1: byte 40 is
            // copied, being 8 into row 1, and byte 20 is not.
            const bool copied = i < 64 && i % 32 < 16;
            EXPECT_EQ(copied ? 0x11 : (clear ? 0x00 : 0xEE), grid[i]) << "byte " << i << (clear ? " cleared" : "");
        }
    }
    // A grid smaller than the image is left alone rather than overrun.
    std::vector<uint8_t> small(16, 0xEE);
    // An 8 x 4 DXT5 image needs two blocks, 32 bytes, but the 4 x 4 grid holds one.
    CopyCompressedBlocksPadded(kTexFormatDXT5, source.data(), 8, 4, small.data(), 4, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), small);
}

TEST(UploadPadding, ColourBlocksGainAnOpaqueAlphaBlock)
{
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    std::vector<uint8_t> target(64, 0xEE); // 8 wide grid: two 16-byte blocks a row
    // Each 8-byte colour block becomes 16 bytes, eight of 0xFF and then the colour, so source
    // bytes 8 to 15 end up at 24 to 31.
    ExpandColorBlocksWithOpaqueAlpha(source.data(), 8, 4, target.data(), 16);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(0xFF, target[i]);
        EXPECT_EQ(i, target[8 + i]);
        EXPECT_EQ(0xFF, target[16 + i]);
        EXPECT_EQ(8 + i, target[24 + i]);
    }
    EXPECT_EQ(0xEE, target[32]);
}

TEST(UploadPadding, EdgesRepeatIntoTheUnusedBorder)
{
    OwnedImage image(4, 4, kTexFormatAlpha8);
    for (int i = 0; i < 16; ++i)
        image.GetData()[i] = uint8_t(i);
    PadImageEdges(image, 4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i, image.GetData()[i]);

    PadImageEdges(image, 2, 3);
    // With 2 x 3 pixels used, columns 2 and 3 repeat column 1, and row 3 repeats row 2 with its
    // padding, which gives 8, 9, 9, 9.
    const uint8_t expected[16] = {0, 1, 1, 1, 4, 5, 5, 5, 8, 9, 9, 9, 8, 9, 9, 9};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], image.GetData()[i]) << i;

    PadImageEdges(image, 1, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, image.GetData()[i]) << i;
}
}
