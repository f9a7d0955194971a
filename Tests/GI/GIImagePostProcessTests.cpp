/*
 * Checks the dilation and halving applied to GI images, using small RGBA byte images whose results
 * can be worked out by hand. Dilation reads one buffer and writes another, so a deeper hole needs
 * several passes, each fed with the output of the last. Alpha tells filled texels from empty ones,
 * and optional per-texel IDs keep colour from crossing between objects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GI/Enlighten/GIImagePostProcess.h"

namespace gi_image_post_process_tests
{
// A 7 x 7 image opaque except a 3 x 3 hole in the middle.
std::vector<uint8_t> Holed(uint8_t red)
{
    std::vector<uint8_t> image(7 * 7 * 4, 0);
    for (int y = 0; y < 7; ++y)
    {
        for (int x = 0; x < 7; ++x)
        {
            // Skipped texels keep alpha 0, which is what makes them a hole to the dilation.
            if (x >= 2 && x <= 4 && y >= 2 && y <= 4)
                continue;
            image[(y * 7 + x) * 4 + 0] = red;
            image[(y * 7 + x) * 4 + 3] = 255;
        }
    }
    return image;
}

TEST(GIImagePostProcess, EachDilationFillsOneRingOfAHole)
{
    const std::vector<uint8_t> image = Holed(200);
    std::vector<uint8_t> once(image.size()), twice(image.size());
    // The centre (3, 3) has only hole texels around it, so one pass finds no colour for it.
    DilateGIImage(image.data(), once.data(), 7, 7, nullptr);
    EXPECT_EQ(200, once[(2 * 7 + 2) * 4]);     // the hole's ring
    EXPECT_EQ(255, once[(2 * 7 + 3) * 4 + 3]);
    EXPECT_EQ(0, once[(3 * 7 + 3) * 4 + 3]);   // its centre still empty
    DilateGIImage(once.data(), twice.data(), 7, 7, nullptr);
    EXPECT_EQ(200, twice[(3 * 7 + 3) * 4]);
    EXPECT_EQ(255, twice[(3 * 7 + 3) * 4 + 3]);
}

// Weighted by alpha: a half-transparent neighbour counts half.
TEST(GIImagePostProcess, DilationWeighsNeighboursByAlphaAndKeepsToTheirID)
{
    std::vector<uint8_t> image(3 * 1 * 4, 0);
    const uint8_t left[4] = {255, 0, 0, 255};
    const uint8_t right[4] = {0, 0, 255, 51};
    std::copy(left, left + 4, image.begin());
    std::copy(right, right + 4, image.begin() + 8);
    std::vector<uint8_t> out(image.size());
    DilateGIImage(image.data(), out.data(), 3, 1, nullptr);
    // The weights are 1 and 51 / 255 = 0.2, so red is 1 / 1.2 (212) and blue 0.2 / 1.2 (42). Alpha
    // is the mean of both neighbours, 0.6 (153).
    const float a = 1.0f + 0.2f;
    EXPECT_EQ(static_cast<int>(1.0f / a * 255.0f), out[4]);
    EXPECT_EQ(static_cast<int>(0.2f * 1.0f / a * 255.0f), out[6]);
    EXPECT_EQ(static_cast<int>(a / 2 * 255.0f), out[7]);
    // The empty middle texel shares ID 2 with the right one. With a single contributor, dividing
    // by its weight restores full blue despite the low alpha.
    const uint32_t ids[3] = {1, 2, 2};
    DilateGIImage(image.data(), out.data(), 3, 1, ids);
    EXPECT_EQ(0, out[4]); // the red neighbour is another object's
    EXPECT_EQ(255, out[6]);
}

TEST(GIImagePostProcess, HalvingSevenByFiveGivesThreeByTwo)
{
    std::vector<uint8_t> image(7 * 5 * 4);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i % 251);
    std::vector<uint8_t> out(3 * 2 * 4);
    PostProcessGIImage(image.data(), 7, 5, 0, 1, out.data(), nullptr);
    // Texel (1, 1) averages source (2..3, 2..3), channel 0.
    const auto at = [&](int x, int y) { return image[(y * 7 + x) * 4]; };
    // The four source bytes are 64, 68, 92 and 96, which average to 80.
    EXPECT_EQ((at(2, 2) + at(3, 2) + at(2, 3) + at(3, 3)) / 4, out[(1 * 3 + 1) * 4]);
    int w = 7, h = 5;
    // The sizes are updated through w and h, rounding down: 7 to 3 and 5 to 2.
    HalveGIImage(image.data(), w, h);
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);
}
}
