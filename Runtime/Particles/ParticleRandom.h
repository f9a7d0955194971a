#pragma once
#include <cstdint>
#include <cstring>

// The particles' random generator: xorshift128 over four words, seeded by the
// same multiplier chain everywhere so that a seed gives one sequence on every
// platform. Plain value; each owner keeps its own.
struct ParticleRandom
{
    uint32_t x, y, z, w;

    ParticleRandom() { SetSeed(0); }
    explicit ParticleRandom(uint32_t seed) { SetSeed(seed); }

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

// The first float draw of a generator seeded with seed + salt: the fixed
// per-particle random value of a module for the particle's whole life.
inline float ParticleFixedRandom(uint32_t seed, uint32_t salt)
{
    ParticleRandom random(seed + salt);
    return random.GetFloat();
}

// Seeds come from the system's randomSeed, or from this process-wide counter
// when randomSeed is 0: returns its value after adding 1 (first value 1).
uint32_t NextSeedCounter();
