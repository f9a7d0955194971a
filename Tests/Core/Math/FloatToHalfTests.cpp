/*
 * Checks the lookup tables that turn a float into a half, first at the exponents where their rule
 * changes and then through a small converter that uses them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Core/Math/FloatToHalf.h"

namespace float_to_half_tests
{
namespace
{
// The converter the tables serve: exponent selects base and shift, the sign is added apart.
uint16_t ToHalf(const FloatToHalfTables& t, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    // For 1.5 the exponent is 127 and the mantissa 0x400000, so the result is 0x3C00 + (0x400000
    // >> 13) = 0x3E00. Bits shifted out are dropped without rounding.
    return uint16_t(sign | (t.base[exponent] + ((bits & 0x007FFFFF) >> t.shift[exponent])));
}
}

TEST(FloatToHalf, TablesHoldTheBoundaryEntries)
{
    FloatToHalfTables t = {};
    BuildFloatToHalfTables(t);
    EXPECT_EQ(1, t.ready);
    EXPECT_EQ(0x3C00, t.base[127]);
    EXPECT_EQ(13, t.shift[127]);
    // Exponent 103 is 2^-24, the smallest half: the base alone supplies the 1, and a shift of 23
    // removes the whole mantissa.
    EXPECT_EQ(0x0001, t.base[103]);
    EXPECT_EQ(23, t.shift[103]);
    EXPECT_EQ(0, t.base[102]);
    EXPECT_EQ(24, t.shift[102]);
    // From 2^16 on a value becomes infinity, so its mantissa is shifted away. Exponent 255 keeps a
    // shift of 13, which lets NaN bits through.
    EXPECT_EQ(0x7C00, t.base[143]);
    EXPECT_EQ(24, t.shift[143]);
    EXPECT_EQ(0x7C00, t.base[255]);
    EXPECT_EQ(13, t.shift[255]);
}

TEST(FloatToHalf, ConvertsNormalDenormalAndOutOfRangeValues)
{
    FloatToHalfTables t = {};
    BuildFloatToHalfTables(t);
    struct Case { float value; uint16_t half; };
    const Case cases[] = {
        {1.0f, 0x3C00}, {1.5f, 0x3E00}, {-2.0f, 0xC000}, {65504.0f, 0x7BFF},
        {0.000061035156f, 0x0400},   // smallest normal half
        {0.000000059604645f, 0x0001}, // 2^-24, smallest denormal
        {0.0f, 0x0000}, {1e-9f, 0x0000}, {1e6f, 0x7C00}, {-1e6f, 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.half, ToHalf(t, c.value)) << c.value;
}
} // namespace float_to_half_tests
