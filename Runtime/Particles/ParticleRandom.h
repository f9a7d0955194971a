#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Xorshift128Random.h"

// The particles' random generator.
using ParticleRandom = Xorshift128Random;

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
