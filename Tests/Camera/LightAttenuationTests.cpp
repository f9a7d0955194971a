/*
 * Checks the light falloff curve 1 / (1 + 25t) at chosen points, its fade to zero between t = 0.64
 * and t = 1, and two helper functions, against fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/LightAttenuation.h"

namespace light_attenuation_tests
{
uint32_t BitsOf(float value)
{
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(LightAttenuation, FallsOffAndFadesToZeroAtTheRange)
{
    const float t0 = 0.8f * 0.8f;
    // Compared as bits because the product rounds up: the literal 0.64f is 0x3F23D70A, one step
    // lower.
    EXPECT_EQ(0x3F23D70Bu, BitsOf(t0));
    EXPECT_EQ(1.0f, LightAttenuation(0.0f));
    EXPECT_FLOAT_EQ(1.0f / 13.5f, LightAttenuation(0.5f));
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * t0), LightAttenuation(t0)) << "no fade at the fade start";
    EXPECT_EQ(0.0f, LightAttenuation(1.0f));
    EXPECT_EQ(0.0f, LightAttenuation(2.0f));
    // Half way through the fade: half the curve.
    const float mid = (t0 + 1.0f) * 0.5f;
    EXPECT_NEAR(0.5f / (1.0f + 25.0f * mid), LightAttenuation(mid), 1e-6f);
}

TEST(LightAttenuation, QuadraticTermAndImportanceBias)
{
    // Both values fit 25 / x²: 25 / 25 and 25 / 100.
    EXPECT_EQ(1.0f, GetLightQuadraticAttenuation(5.0f));
    EXPECT_EQ(0.25f, GetLightQuadraticAttenuation(10.0f));
    EXPECT_EQ(0.0f, GetLightImportanceBias(0));
    EXPECT_EQ(1000.0f, GetLightImportanceBias(1));
    EXPECT_EQ(-1000.0f, GetLightImportanceBias(2));
}
}
