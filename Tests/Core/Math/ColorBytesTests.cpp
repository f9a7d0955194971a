/*
 * Checks the conversion of a float colour to four bytes, first the arithmetic of one channel and
 * then the order of the channels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Color.h"

namespace color_bytes_tests
{
struct ChannelCase
{
    float value;
    int expected;
};

// Each channel is clamped to [0, 1], NaN reads as 0, and the rest rounds by
// adding a half after scaling.
TEST(ColorBytes, FromColorClampsAndRoundsEachChannel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values near a rounding edge show the half being added: 0.5 gives 127.5 + 0.5 = 128,
    // 0.0019 gives 0.98 and so 0, 0.002 gives 1.01 and so 1, and 0.998 gives 254.99 and so 254.
    const ChannelCase cases[] = {{0.5f, 128},       {1.0f, 255}, {1.0000001f, 255}, {-0.0f, 0},   {-3.0f, 0},
                                 {nan, 0},          {0.0019f, 0}, {0.002f, 1},       {1e30f, 255}, {-INFINITY, 0},
                                 {INFINITY, 255},   {0.998f, 254}};
    for (const ChannelCase& c : cases)
    {
        const ColorRGBA32 bytes = ColorRGBA32::FromColor(ColorRGBAf(c.value, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(c.expected, bytes.r) << c.value;
    }
}

TEST(ColorBytes, FromColorKeepsChannelOrder)
{
    EXPECT_EQ(ColorRGBA32(128, 255, 255, 0), ColorRGBA32::FromColor(ColorRGBAf(0.5f, 1.0f, 1.0000001f, -0.0f)));
    // Four different results make any swap of channels visible.
    EXPECT_EQ(ColorRGBA32(0, 64, 191, 255), ColorRGBA32::FromColor(ColorRGBAf(0.0f, 0.25f, 0.75f, 1.0f)));
}
}
