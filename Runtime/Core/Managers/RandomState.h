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

struct Vector2f;
struct Vector3f;
struct Quaternionf;

// The draws scripts make. Each advances the state by the number of steps
// named; all arithmetic is single precision.

// One step: (r & 0x7FFFFF) times the float of bits 0x34000001, so 0 and 1 are both reached.
float RandomUnitFloat(RandomState& state);
// One step: u * a + (1 - u) * b; a and b need no order.
float RandomRangeFloat(RandomState& state, float a, float b);
// min < max: [min, max); min > max: (max, min]; min == max answers min without a step.
int32_t RandomRangeInt(RandomState& state, int32_t min, int32_t max);
// Two steps: angle, then squared radius.
Vector2f RandomInsideUnitCircle(RandomState& state);
// Two steps: z, then angle.
Vector3f RandomOnUnitSphere(RandomState& state);
// Three steps: z, angle, then the cube root of the radius.
Vector3f RandomInsideUnitSphere(RandomState& state);
// Four steps; a normalised random 4-vector with w >= 0 (the identity when all are near zero).
Quaternionf RandomRotation(RandomState& state);
// Three steps; uniformly distributed, w >= 0.
Quaternionf RandomRotationUniform(RandomState& state);
