#pragma once
#include <cstdint>

// IEEE half-precision conversion: the engine's one converter.
namespace Orvix
{
// Exact, table driven; NaNs keep their payload.
float HalfToFloat(uint16_t half);
// Rounds to nearest, ties away from zero; overflow gives infinity, values
// below half the smallest denormal give 0, zero of either sign gives +0, a
// NaN stays a NaN.
uint16_t FloatToHalf(float value);
// Slow path of FloatToHalf (zero, denormal, huge and non-finite values).
uint16_t FloatToHalfSlow(uint32_t bits);
// Truncates (no rounding), through the exponent tables of FloatToHalf.h:
// the rule of script math and of the texture pixel writers. Keeps the sign
// of zero; overflow gives infinity; a NaN stays a NaN.
uint16_t FloatToHalfTruncated(float value);
}
