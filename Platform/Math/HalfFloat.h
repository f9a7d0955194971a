#pragma once
#include <cstdint>
#include <cstring>

// IEEE half-precision conversion: the one converter of the platform layers
// and the engine (Core/Math/HalfFloat.h is this).
//
// Header only: the tables are function-local statics of inline functions,
// one instance for the whole program.

// Per-exponent tables of the truncating float-to-half converter: indexed by
// the biased 8-bit exponent of a single-precision float; the converter
// handles the sign.
struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t ready;
};

inline void BuildFloatToHalfTables(FloatToHalfTables& tables)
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

namespace Orvix
{
namespace HalfFloatDetail
{
struct HalfTables
{
    float halfToFloat[65536];
    uint16_t floatToHalfBase[512]; // by sign and exponent; 0 sends a value to the slow path

    HalfTables()
    {
        for (uint32_t h = 0; h < 65536; ++h)
            halfToFloat[h] = Decode(uint16_t(h));
        for (uint32_t i = 0; i < 512; ++i)
        {
            const uint32_t exponent = i & 0xFF;
            uint16_t value = 0;
            if (exponent >= 113 && exponent <= 141)
                value = uint16_t(((exponent - 112) << 10) | ((i & 0x100) ? 0x8000 : 0));
            floatToHalfBase[i] = value;
        }
    }

    static float Decode(uint16_t half)
    {
        const uint32_t sign = uint32_t(half & 0x8000) << 16;
        int32_t exponent = (half >> 10) & 0x1F;
        uint32_t mantissa = half & 0x3FF;
        uint32_t bits;
        if (exponent == 31)
            bits = sign | 0x7F800000u | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | (uint32_t(exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa == 0)
            bits = sign;
        else
        {
            exponent = 1;
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --exponent;
            }
            mantissa &= 0x3FF;
            bits = sign | (uint32_t(exponent + 112) << 23) | (mantissa << 13);
        }
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

// The half mantissa of a non-finite float: its top ten bits, or the quiet
// bit when a NaN's payload lies only in the bits dropped, so that it does
// not become infinity.
inline uint32_t QuietIfLost(uint32_t mantissa)
{
    return mantissa == 0 || (mantissa >> 13) != 0 ? mantissa >> 13 : 0x200;
}

// Built once, on first use (a guarded static: callers may run during static
// initialisation of other files).
inline const HalfTables& GetHalfTables()
{
    static const HalfTables tables;
    return tables;
}
}

// Exact, table driven; NaNs keep their payload.
inline float HalfToFloat(uint16_t half)
{
    return HalfFloatDetail::GetHalfTables().halfToFloat[half];
}

// Slow path of FloatToHalf (zero, denormal, huge and non-finite values).
inline uint16_t FloatToHalfSlow(uint32_t bits)
{
    const uint32_t sign = (bits >> 16) & 0x8000;
    const int32_t exponent = int32_t((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFF;
    int32_t e = exponent - 112;
    if (e <= 0)
    {
        if (e < -10)
            return 0;
        uint32_t m = (mantissa | 0x800000) >> (113 - exponent);
        if (m & 0x1000)
            m += 0x2000;
        return uint16_t(sign | (m >> 13));
    }
    if (exponent == 255)
        return uint16_t(sign | 0x7C00 | HalfFloatDetail::QuietIfLost(mantissa));
    if (mantissa & 0x1000)
    {
        mantissa += 0x2000;
        if (mantissa & 0x800000)
        {
            mantissa = 0;
            ++e;
        }
    }
    if (e >= 31)
        return uint16_t(sign | 0x7C00);
    return uint16_t(sign | (uint32_t(e) << 10) | (mantissa >> 13));
}

// Rounds to nearest, ties away from zero; overflow gives infinity, values
// below half the smallest denormal give 0, zero of either sign gives +0, a
// NaN stays a NaN.
inline uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    const uint16_t base = HalfFloatDetail::GetHalfTables().floatToHalfBase[bits >> 23];
    if (base != 0)
        return uint16_t(base + (((bits & 0x7FFFFF) + 0x1000) >> 13));
    return FloatToHalfSlow(bits);
}

// Truncates (no rounding), through the exponent tables above: the rule of
// script math and of the texture pixel writers. Keeps the sign of zero;
// overflow gives infinity; a NaN stays a NaN.
inline uint16_t FloatToHalfTruncated(float value)
{
    static const FloatToHalfTables tables = [] {
        FloatToHalfTables built = {};
        BuildFloatToHalfTables(built);
        return built;
    }();
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    const uint32_t sign = (bits >> 16) & 0x8000;
    if (exponent == 255)
        return uint16_t(sign | 0x7C00 | HalfFloatDetail::QuietIfLost(mantissa));
    return uint16_t(sign | tables.base[exponent] | (mantissa >> tables.shift[exponent]));
}
}
