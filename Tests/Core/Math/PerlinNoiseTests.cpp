/*
 * Pins PerlinNoise2D by sample values and by its properties: zeros at whole coordinates, mirror
 * symmetry, a period of 256 and NaN for input that is not finite.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Core/Math/PerlinNoise.h"

namespace perlin_noise_tests
{
TEST(PerlinNoise2D, GivesTheImprovedNoiseValues)
{
    struct Case
    {
        float x, y, expected;
    };
    // Worked out apart, in double precision, from the permutation, the fade
    // and the twelve gradients.
    const Case cases[] = {
        {0.3f, 0.7f, -0.1141560f},
        {1.5f, 2.25f, 0.3491211f},
        {10.1f, 3.9f, 0.0152766f},
        {0.5f, 0.5f, -0.25f},
        {200.75f, 17.125f, 0.2479569f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, PerlinNoise2D(c.x, c.y), 1e-5f) << c.x << ", " << c.y;
}

TEST(PerlinNoise2D, IsZeroAtLatticePoints)
{
    // At whole coordinates the offset to that lattice corner is zero, so its gradient contributes
    // nothing, and the fade cancels the other corners.
    const float points[][2] = {{0.0f, 0.0f}, {2.0f, 3.0f}, {255.0f, 1.0f}, {-7.0f, 12.0f}};
    for (const auto& p : points)
        EXPECT_EQ(0.0f, PerlinNoise2D(p[0], p[1])) << p[0] << ", " << p[1];
}

TEST(PerlinNoise2D, IsMirroredAtBothAxes)
{
    const float points[][2] = {{0.3f, 0.7f}, {1.5f, 2.25f}, {10.1f, 3.9f}};
    for (const auto& p : points)
    {
        const float value = PerlinNoise2D(p[0], p[1]);
        EXPECT_EQ(value, PerlinNoise2D(-p[0], p[1])) << p[0] << ", " << p[1];
        EXPECT_EQ(value, PerlinNoise2D(p[0], -p[1])) << p[0] << ", " << p[1];
        EXPECT_EQ(value, PerlinNoise2D(-p[0], -p[1])) << p[0] << ", " << p[1];
    }
}

TEST(PerlinNoise2D, RepeatsEvery256Units)
{
    // Floats near 256 are about 3e-5 apart, so 256.3f has not quite the fraction of 0.3f and needs
    // the looser tolerance; 258.25 is exact.
    EXPECT_NEAR(PerlinNoise2D(0.3f, 0.7f), PerlinNoise2D(256.3f, 0.7f), 1e-4f);
    EXPECT_NEAR(PerlinNoise2D(1.5f, 2.25f), PerlinNoise2D(1.5f, 258.25f), 1e-6f);
}

TEST(PerlinNoise2D, NonFiniteInputGivesNotANumber)
{
    EXPECT_TRUE(std::isnan(PerlinNoise2D(NAN, 0.5f)));
    EXPECT_TRUE(std::isnan(PerlinNoise2D(0.5f, INFINITY)));
}
}
