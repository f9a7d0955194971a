/*
 * Fills, for each 8-bit float exponent, the half's base bits and the mantissa's right shift,
 * setting ready after the last entry.
 */
#include "Runtime/Core/Math/FloatToHalf.h"

void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int i = 0; i < 256; ++i)
    {
        const int e = i - 127;
        uint16_t base;
        uint8_t shift;
        if (e < -24)
        {
            base = 0; // underflows to zero
            shift = 24;
        }
        else if (e < -14)
        {
            // The base carries the float's implicit leading one, which a denormal must store: e =
            // -15 gives 0x0200 and shift 14, e = -24 gives 1 and shift 23.
            base = uint16_t(0x0400 >> (-e - 14)); // half denormals
            shift = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            base = uint16_t((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            base = 0x7C00; // overflows to infinity
            shift = 24;
        }
        else
        {
            base = 0x7C00; // infinity and NaN keep their mantissa bits
            shift = 13;
        }
        tables.base[i] = base;
        tables.shift[i] = shift;
    }
    tables.ready = 1;
}
