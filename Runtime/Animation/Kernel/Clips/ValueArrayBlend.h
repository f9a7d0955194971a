#pragma once
#include <cstdint>

namespace trovel
{
struct ValueArray;
struct ValueArrayMask;

// Value-by-value mixing of value arrays that share one constant, restricted
// to the values whose mask flag is set; nothing else is read or written.
// Positions, scales and floats mix linearly, quaternions by sign-aligned sums
// and normalisation (or compose by product for additive work), ints take one
// source, bools are never touched.

// output = the weighted sum of `count` inputs (inputs[k] with weights[k]).
// With defaults, a weight sum W below 1 adds (1 - W) x default. The int of
// the input with the largest weight wins (the first on ties). A quaternion sum
// of zero length (all weights 0, no defaults) gives the identity.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask* mask);

// One layer into the accumulated output: override (a mix towards the layer's
// value by `weight`, the value itself from weight 1 on) or additive (the
// layer's value added, or its rotation composed, scaled by `weight`). A value
// whose `pending` flag is set has not been written yet: the default stands in
// for it. Every value written clears its pending flag; ints take the layer's
// value when weight is above 0.5.
void ValueArrayLayerBlend(const ValueArray* defaults, const ValueArray* input, const ValueArrayMask* mask, float weight,
                          bool additive, ValueArray* output, ValueArrayMask* pending);

// values = values - reference; rotations become conj(reference) x value.
void ValueArraySubtract(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);

// output += weight x (a - b); rotations compose the weighted conj(b) x a.
void ValueArrayAddWeightedDelta(const ValueArray* a, const ValueArray* b, ValueArray* output, float weight,
                                const ValueArrayMask* mask);

// A value moving towards a target over time.
struct Damper
{
    float m_DampTime; // seconds; 0 or less jumps to the target
    float m_Value;
};
// Moves the value by deltaTime (its sign ignored) towards target.
void DamperStep(Damper* damper, float target, float deltaTime);
}
