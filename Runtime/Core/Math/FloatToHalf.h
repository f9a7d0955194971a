#pragma once
#include <cstdint>

// Per-exponent tables of the float-to-half converter: indexed by the biased
// 8-bit exponent of a single-precision float; the converter handles the sign.
struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t ready;
};

void BuildFloatToHalfTables(FloatToHalfTables& tables);
