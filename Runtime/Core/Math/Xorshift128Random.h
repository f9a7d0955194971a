#pragma once
#include <cstdint>
#include <cstring>

// Xorshift128 over four words, seeded by the same multiplier chain everywhere
// so that a seed gives one sequence on every platform. Plain value; each
// owner keeps its own.
struct Xorshift128Random
{
    uint32_t x, y, z, w;

    Xorshift128Random() { SetSeed(0); }
    explicit Xorshift128Random(uint32_t seed) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // A value in [0, 1] from the low 23 bits of a raw draw.
    static float ToFloat(uint32_t value)
    {
        const uint32_t scaleBits = 0x34000001u; // about 1 / 8388607
        float scale;
        std::memcpy(&scale, &scaleBits, 4);
        return static_cast<float>(value & 0x7FFFFFu) * scale;
    }
    static uint8_t ToByte(uint32_t value) { return static_cast<uint8_t>((value >> 15) & 0xFFu); }

    float GetFloat() { return ToFloat(Get()); }
    uint8_t GetByte() { return ToByte(Get()); }
};
