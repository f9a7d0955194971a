#pragma once
#include <cstdint>

// IEEE half-precision conversion for image data.
namespace Orvix
{
// Exact, table driven.
float HalfToFloat(uint16_t half);
// Rounds to nearest, ties away from zero; overflow gives infinity, tiny values 0.
uint16_t FloatToHalf(float value);
// Slow path of FloatToHalf (zero, denormal, huge and non-finite values).
uint16_t FloatToHalfSlow(uint32_t bits);
}
