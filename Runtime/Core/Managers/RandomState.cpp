/*
 * Draws pseudo-random numbers, points and rotations from a four-word xorshift state, either one
 * the caller owns or the process-wide one. RandomStateNext is the one place where a draw moves the
 * words on; the float and integer draws call it, and the shapes are built from those floats. The
 * number and order of draws therefore decide what later calls return. Nothing here locks, so
 * threads that share a state must take turns.
 */
#include "Runtime/Core/Managers/RandomState.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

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
    // Seed 0 gives 0, 1, 1812433254 and so on. x and y cannot both be 0, so the state is not the
    // all-zero one, from which RandomStateNext would return 0 for ever.
    state.x = seed;
    state.y = state.x * 1812433253u + 1u;
    state.z = state.y * 1812433253u + 1u;
    state.w = state.z * 1812433253u + 1u;
}

uint32_t RandomStateNext(RandomState& state)
{
    // The old x must go into t before the words shift down and overwrite it.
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

namespace
{
// 6.2831855, the float nearest to two pi.
const float kRandomTwoPi = 6.2831855f;

float RandomUnitFloatScale()
{
    // One bit above 2^-23: the largest draw, 8388607, times this rounds to 1.0, where plain 2^-23
    // would stop just below.
    const uint32_t bits = 0x34000001u;
    float scale;
    memcpy(&scale, &bits, sizeof(scale));
    return scale;
}
}

float RandomUnitFloat(RandomState& state)
{
    static const float s_Scale = RandomUnitFloatScale();
    return static_cast<float>(RandomStateNext(state) & 0x7FFFFFu) * s_Scale;
}

float RandomRangeFloat(RandomState& state, float a, float b)
{
    const float u = RandomUnitFloat(state);
    const float first = u * a;
    const float second = (1.0f - u) * b;
    return first + second;
}

int32_t RandomRangeInt(RandomState& state, int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t r = RandomStateNext(state);
    if (min < max)
    {
        // Unsigned subtraction keeps the span right where a signed one would overflow, as from
        // -2147483648 to 2147483647.
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % span);
    }
    const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
    // With min 5 and max 2 the span is 3, so the results are 5, 4 and 3.
    return static_cast<int32_t>(static_cast<uint32_t>(min) - r % span);
}

Vector2f RandomInsideUnitCircle(RandomState& state)
{
    const float angle = RandomRangeFloat(state, 0.0f, kRandomTwoPi);
    // The square root evens out the density by area: radius 0.5 encloses a quarter of the disc and
    // gets a quarter of the draws.
    const float radius = sqrtf(RandomRangeFloat(state, 0.0f, 1.0f));
    return Vector2f(radius * cosf(angle), radius * sinf(angle));
}

Vector3f RandomOnUnitSphere(RandomState& state)
{
    // Bands of equal height on a sphere have equal area, so an even z spreads the points evenly.
    const float z = RandomRangeFloat(state, -1.0f, 1.0f);
    const float angle = RandomRangeFloat(state, 0.0f, kRandomTwoPi);
    const float s = sqrtf(1.0f - z * z);
    return Vector3f(s * cosf(angle), s * sinf(angle), z);
}

Vector3f RandomInsideUnitSphere(RandomState& state)
{
    const float c = RandomRangeFloat(state, -1.0f, 1.0f);
    const float angle = RandomRangeFloat(state, 0.0f, kRandomTwoPi);
    const float radius = powf(RandomUnitFloat(state), 0.33333334f);
    const float s = sqrtf(1.0f - c * c);
    return Vector3f((s * cosf(angle)) * radius, radius * (s * sinf(angle)), radius * c);
}

Quaternionf RandomRotation(RandomState& state)
{
    // Separate statements fix the order of the four draws; as constructor arguments their order
    // would be unspecified.
    const float x = RandomRangeFloat(state, -1.0f, 1.0f);
    const float y = RandomRangeFloat(state, -1.0f, 1.0f);
    const float z = RandomRangeFloat(state, -1.0f, 1.0f);
    const float w = RandomRangeFloat(state, -1.0f, 1.0f);
    const float length = sqrtf(x * x + y * y + z * z + w * w);
    if (length < 0.00001f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternionf q(x / length, y / length, z / length, w / length);
    // q and -q are the same rotation, so the flip changes the sign of w but not the result's
    // meaning.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}

Quaternionf RandomRotationUniform(RandomState& state)
{
    const float a = RandomRangeFloat(state, 0.0f, 1.0f);
    const float b1 = RandomRangeFloat(state, 0.0f, kRandomTwoPi);
    const float b2 = RandomRangeFloat(state, 0.0f, kRandomTwoPi);
    const float r1 = sqrtf(1.0f - a);
    const float r2 = sqrtf(a);
    // The squares add up to (1 - a) + a = 1, so the length is 1 without a division.
    Quaternionf q(r1 * sinf(b1), r1 * cosf(b1), r2 * sinf(b2), r2 * cosf(b2));
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}
