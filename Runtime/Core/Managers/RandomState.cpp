#include "Runtime/Core/Managers/RandomState.h"

#include <ctime>

namespace
{
RandomState s_GlobalRandomState = {0, 0, 0, 0};

// Seeds before main, so the state is valid from program load.
struct SeedAtLoad
{
    SeedAtLoad() { SeedGlobalRandomFromTime(); }
} s_SeedAtLoad;
}

void InitializeRandomState(RandomState& state, uint32_t seed)
{
    state.x = seed;
    state.y = state.x * 1812433253u + 1u;
    state.z = state.y * 1812433253u + 1u;
    state.w = state.z * 1812433253u + 1u;
}

uint32_t RandomStateNext(RandomState& state)
{
    uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

RandomState* GetGlobalRandomState()
{
    return &s_GlobalRandomState;
}

void SeedGlobalRandomFromTime()
{
    InitializeRandomState(s_GlobalRandomState, static_cast<uint32_t>(time(nullptr)));
}
