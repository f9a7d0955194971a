#pragma once
#include <cstdint>

// Marsaglia's xorshift128 generator state, as the managed Random class uses it.
struct RandomState
{
    uint32_t x, y, z, w;
};

// The process-wide state, seeded from the clock when the program is loaded.
RandomState* GetGlobalRandomState();
void SeedGlobalRandomFromTime();

// x = seed; each next word = previous * 1812433253 + 1 (mod 2^32).
void InitializeRandomState(RandomState& state, uint32_t seed);
// One step; the result is the new w.
uint32_t RandomStateNext(RandomState& state);
