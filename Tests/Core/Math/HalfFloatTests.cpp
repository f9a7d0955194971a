/*
 * Checks both directions between float and half, including the encoder that rounds and the one
 * that truncates. Hand-picked bit patterns cover the edges, and a full pass over all 65536 halves
 * compares the decoder with a separate one based on ldexp. Results are compared as bits where a
 * plain comparison would miss the sign of zero or reject equal NaNs.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/HalfFloat.h"

namespace half_float_tests
{
using namespace Orvix;

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// An independent decoder: the value a half's fields name, by ldexp.
float ReferenceHalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) != 0 ? -value : value;
}

struct ToHalfCase
{
    const char* what;
    uint32_t floatBits;
    uint16_t rounded;   // FloatToHalf
    uint16_t truncated; // FloatToHalfTruncated
};

// A tie moves away from zero in the rounding encoder, not to the even neighbour: 1 + 2^-11 becomes
// 0x3C01. That encoder also turns a negative zero or underflow into +0, while truncation keeps the
// sign. A NaN whose payload would vanish becomes 0x7E00, since 0x7C00 would read as infinity.
const ToHalfCase kToHalfCases[] = {
    {"+0", 0x00000000, 0x0000, 0x0000},
    {"-0", 0x80000000, 0x0000, 0x8000},
    {"1", 0x3F800000, 0x3C00, 0x3C00},
    {"-2", 0xC0000000, 0xC000, 0xC000},
    {"1 + 2^-11, a tie", 0x3F801000, 0x3C01, 0x3C00},
    {"1 + 3 x 2^-11, a tie", 0x3F803000, 0x3C02, 0x3C01},
    {"just below the tie", 0x3F800FFF, 0x3C00, 0x3C00},
    {"rounding carries into the exponent", 0x3FFFF000, 0x4000, 0x3FFF},
    {"65504, the largest half", 0x477FE000, 0x7BFF, 0x7BFF},
    {"65520, the tie above it", 0x477FF000, 0x7C00, 0x7BFF},
    {"65536 overflows", 0x47800000, 0x7C00, 0x7C00},
    {"-1e6 overflows", 0xC9742400, 0xFC00, 0xFC00},
    {"+infinity", 0x7F800000, 0x7C00, 0x7C00},
    {"-infinity", 0xFF800000, 0xFC00, 0xFC00},
    {"quiet NaN", 0x7FC00000, 0x7E00, 0x7E00},
    {"negative NaN with a payload", 0xFFA02000, 0xFD01, 0xFD01},
    {"NaN whose payload is dropped", 0x7F800001, 0x7E00, 0x7E00},
    {"2^-14, the smallest normal", 0x38800000, 0x0400, 0x0400},
    {"the largest denormal", 0x387FC000, 0x03FF, 0x03FF},
    {"2^-24, the smallest denormal", 0x33800000, 0x0001, 0x0001},
    {"-2^-24", 0xB3800000, 0x8001, 0x8001},
    {"1.5 x 2^-24, a denormal tie", 0x33C00000, 0x0002, 0x0001},
    {"2^-25, half the smallest denormal", 0x33000000, 0x0001, 0x0000},
    {"2^-26 underflows", 0x32800000, 0x0000, 0x0000},
    {"-1e-8 underflows", 0xB22BCC77, 0x0000, 0x8000},
};

TEST(HalfFloat, FloatToHalfEdgeCases)
{
    for (const ToHalfCase& c : kToHalfCases)
    {
        EXPECT_EQ(c.rounded, FloatToHalf(FromBits(c.floatBits))) << c.what;
        EXPECT_EQ(c.truncated, FloatToHalfTruncated(FromBits(c.floatBits))) << c.what;
    }
}

struct ToFloatCase
{
    const char* what;
    uint16_t half;
    uint32_t floatBits;
};

TEST(HalfFloat, HalfToFloatEdgeCases)
{
    const ToFloatCase cases[] = {
        {"+0", 0x0000, 0x00000000},
        {"-0", 0x8000, 0x80000000},
        {"smallest denormal", 0x0001, 0x33800000},
        {"largest denormal", 0x03FF, 0x387FC000},
        {"smallest normal", 0x0400, 0x38800000},
        {"1", 0x3C00, 0x3F800000},
        {"largest", 0x7BFF, 0x477FE000},
        {"+infinity", 0x7C00, 0x7F800000},
        {"-infinity", 0xFC00, 0xFF800000},
        {"quiet NaN", 0x7E00, 0x7FC00000},
        {"NaN payload", 0xFD01, 0xFFA02000},
    };
    for (const ToFloatCase& c : cases)
        EXPECT_EQ(c.floatBits, BitsOf(HalfToFloat(c.half))) << c.what;
}

// Every half decodes to the value its fields name, and every half but a NaN
// and -0 (which the rounding converter makes +0) survives both encoders.
TEST(HalfFloat, EveryHalfDecodesExactlyAndRoundTrips)
{
    // The counter is wider than a half; a 16-bit one would wrap to 0 and the loop would never end.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        const uint16_t half = uint16_t(h);
        const float value = HalfToFloat(half);
        const float reference = ReferenceHalfToFloat(half);
        if (std::isnan(reference))
        {
            ASSERT_TRUE(std::isnan(value)) << h;
            // The reference NaN carries no payload from the half, so only its sign can be
            // compared. The payload is checked by encoding the decoded value again.
            ASSERT_EQ(std::signbit(reference), std::signbit(value)) << h;
            ASSERT_EQ(half, FloatToHalf(value)) << h;
            continue;
        }
        // Decoding is exact because every finite half has an exact float, so no tolerance is
        // needed.
        ASSERT_EQ(BitsOf(reference), BitsOf(value)) << h;
        ASSERT_EQ(half, FloatToHalfTruncated(value)) << h;
        ASSERT_EQ(half == 0x8000 ? 0 : half, FloatToHalf(value)) << h;
    }
}
} // namespace half_float_tests
