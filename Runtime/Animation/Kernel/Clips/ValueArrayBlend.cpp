/*
 * Mixes whole arrays of animated values, one element at a time and under a mask, and also steps a
 * single damped value. Every array function repeats one pattern: a shared helper walks positions
 * and scales, then separate loops handle floats and quaternions, and ints where the operation
 * covers them. Loop bounds come from the array being written, so the other arrays and the mask
 * must hold at least as many entries. Differences built by subtraction are meant for the additive
 * path: both sides multiply rotations in matching order, and changing one order alone would break
 * the pair.
 */
#include "Runtime/Animation/Kernel/Clips/ValueArrayBlend.h"

#include <cmath>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
namespace
{
// The rotation of a quaternion sum; a sum of zero length (nothing weighted)
// has no direction and stands for no rotation.
float4 NormalizeBlendedQuaternion(const float4& sum)
{
    // The squared length is enough for the zero test and feeds RSqrt directly, so no separate
    // square root is needed.
    const float lengthSquared = Dot4(sum, sum);
    return lengthSquared > 0.0f ? sum * RSqrt(lengthSquared) : QuatIdentity();
}

bool MaskedValue(const uint8_t* flags, uint32_t i)
{
    return flags[i] != 0;
}

// Pointers to members let one loop body pick the same part out of several arrays, and the matching
// flags out of a mask.
typedef OffsetPtr<float4> ValueArray::*VectorPart;
typedef OffsetPtr<uint8_t> ValueArrayMask::*VectorFlags;

// The four-lane linear parts, positions and scales: op(part, its mask flags, index) per masked value.
template<class Operation>
void ForEachLinearPart(ValueArray* output, const ValueArrayMask* mask, Operation op)
{
    // Each row ties a part to its own flags and its own count, so the three cannot get mixed up.
    const struct
    {
        VectorPart part;
        VectorFlags flags;
        uint32_t count;
    } parts[2] = {{&ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues, output->m_PositionCount},
                  {&ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues, output->m_ScaleCount}};
    for (const auto& p : parts)
        for (uint32_t i = 0; i < p.count; ++i)
            if (MaskedValue((mask->*p.flags).Get(), i))
                op(p.part, p.flags, i);
}
}

void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask* mask)
{
    float weightSum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        weightSum += weights[k];
    // Weights of 0.5 and 0.25 leave 0.25 for the defaults. A sum of 1 or more leaves nothing to
    // fill, and without defaults the result is simply the smaller sum.
    const bool fillDefault = defaults != nullptr && weightSum < 1.0f;
    const float defaultWeight = 1.0f - weightSum;

    // Each result is built in a local and stored last, so the output can also be one of the
    // inputs.
    ForEachLinearPart(output, mask, [&](VectorPart part, VectorFlags, uint32_t i) {
        float4 sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (uint32_t k = 0; k < count; ++k)
            sum = sum + (inputs[k]->*part)[i] * weights[k];
        if (fillDefault)
            sum = sum + (defaults->*part)[i] * defaultWeight;
        (output->*part)[i] = sum;
    });
    for (uint32_t i = 0; i < output->m_FloatCount; ++i)
    {
        if (!MaskedValue(mask->m_FloatValues.Get(), i))
            continue;
        float sum = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
            sum += inputs[k]->m_FloatValues[i] * weights[k];
        if (fillDefault)
            sum += defaults->m_FloatValues[i] * defaultWeight;
        output->m_FloatValues[i] = sum;
    }
    // A quaternion and its negation are the same rotation, so each weighted term is aligned with
    // the running sum before it is added. Without that, two nearly equal rotations of opposite
    // sign would cancel out.
    for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
    {
        if (!MaskedValue(mask->m_QuaternionValues.Get(), i))
            continue;
        float4 sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (uint32_t k = 0; k < count; ++k)
            sum = sum + QuatAlign(sum, inputs[k]->m_QuaternionValues[i] * weights[k]);
        if (fillDefault)
            sum = sum + QuatAlign(sum, defaults->m_QuaternionValues[i] * defaultWeight);
        output->m_QuaternionValues[i] = NormalizeBlendedQuaternion(sum);
    }
    // With no inputs there is no inputs[0] to read, so ints keep what the output held, while the
    // parts above have already received the defaults or their empty sum.
    if (count == 0)
        return;
    uint32_t strongest = 0;
    // The strict comparison keeps the earlier input on a tie: weights 0.4, 0.4, 0.2 choose index
    // 0.
    for (uint32_t k = 1; k < count; ++k)
        if (weights[k] > weights[strongest])
            strongest = k;
    for (uint32_t i = 0; i < output->m_IntCount; ++i)
        if (MaskedValue(mask->m_IntValues.Get(), i))
            output->m_IntValues[i] = inputs[strongest]->m_IntValues[i];
}

void ValueArrayLayerBlend(const ValueArray* defaults, const ValueArray* input, const ValueArrayMask* mask, float weight,
                          bool additive, ValueArray* output, ValueArrayMask* pending)
{
    // With base 2, layer value 6 and weight 0.25, override gives 2 + 4 x 0.25 = 3 and additive
    // gives 2 + 6 x 0.25 = 3.5. From weight 1 on, override copies the value, so it neither
    // overshoots nor picks up rounding.
    ForEachLinearPart(output, mask, [&](VectorPart part, VectorFlags flags, uint32_t i) {
        // This is a reference into the mask, so clearing it below makes the next layer build on
        // the output instead of the default.
        uint8_t& isPending = (pending->*flags)[i];
        const float4 base = isPending ? (defaults->*part)[i] : (output->*part)[i];
        const float4 v = (input->*part)[i];
        (output->*part)[i] = additive ? base + v * weight : weight < 1.0f ? base + (v - base) * weight : v;
        isPending = 0;
    });
    for (uint32_t i = 0; i < output->m_FloatCount; ++i)
    {
        if (!MaskedValue(mask->m_FloatValues.Get(), i))
            continue;
        // The flag has to be read before it is cleared at the end of the pass. Even at weight 0 a
        // pending float is settled here, by writing its default.
        const float base = pending->m_FloatValues[i] ? defaults->m_FloatValues[i] : output->m_FloatValues[i];
        const float v = input->m_FloatValues[i];
        output->m_FloatValues[i] = additive ? base + v * weight : weight < 1.0f ? base + (v - base) * weight : v;
        pending->m_FloatValues[i] = 0;
    }
    for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
    {
        if (!MaskedValue(mask->m_QuaternionValues.Get(), i))
            continue;
        const float4 base = pending->m_QuaternionValues[i] ? defaults->m_QuaternionValues[i] : output->m_QuaternionValues[i];
        const float4 v = input->m_QuaternionValues[i];
        float4 result;
        // The weighted rotation goes on the right of the base, which matches the conj(reference) x
        // value made by ValueArraySubtract: reference x (conj(reference) x value) gives the value
        // back.
        if (additive)
            result = QuatMul(base, QuatWeight(v, weight));
        else if (weight < 1.0f)
            result = QuatNormalize(base + (QuatAlign(base, v) - base) * weight);
        else
            result = v;
        output->m_QuaternionValues[i] = result;
        pending->m_QuaternionValues[i] = 0;
    }
    for (uint32_t i = 0; i < output->m_IntCount; ++i)
    {
        if (!MaskedValue(mask->m_IntValues.Get(), i))
            continue;
        const int32_t base = pending->m_IntValues[i] ? defaults->m_IntValues[i] : output->m_IntValues[i];
        // Ints cannot be mixed, so additive and override layers behave alike here. At exactly 0.5
        // the base stays, and it is still written so that a pending entry ends up holding its
        // default.
        output->m_IntValues[i] = weight > 0.5f ? input->m_IntValues[i] : base;
        pending->m_IntValues[i] = 0;
    }
}

// Works in place, so a second call would subtract the reference again. Ints are left as they are.
// A value of 5 against a reference of 2 becomes 3, and an additive layer of weight 1 over 2
// restores 5.
void ValueArraySubtract(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    ForEachLinearPart(values, mask, [&](VectorPart part, VectorFlags, uint32_t i) {
        (values->*part)[i] = (values->*part)[i] - (reference->*part)[i];
    });
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (MaskedValue(mask->m_FloatValues.Get(), i))
            values->m_FloatValues[i] -= reference->m_FloatValues[i];
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        if (MaskedValue(mask->m_QuaternionValues.Get(), i))
            values->m_QuaternionValues[i] =
                QuatNormalize(QuatMul(QuatConj(reference->m_QuaternionValues[i]), values->m_QuaternionValues[i]));
}

// The output is read as well as written, so it must already hold a pose. With output 1, a = 6, b =
// 2 and weight 0.5 the result is 1 + 4 x 0.5 = 3.
void ValueArrayAddWeightedDelta(const ValueArray* a, const ValueArray* b, ValueArray* output, float weight,
                                const ValueArrayMask* mask)
{
    ForEachLinearPart(output, mask, [&](VectorPart part, VectorFlags, uint32_t i) {
        (output->*part)[i] = (output->*part)[i] + ((a->*part)[i] - (b->*part)[i]) * weight;
    });
    for (uint32_t i = 0; i < output->m_FloatCount; ++i)
        if (MaskedValue(mask->m_FloatValues.Get(), i))
            output->m_FloatValues[i] += (a->m_FloatValues[i] - b->m_FloatValues[i]) * weight;
    for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
    {
        if (!MaskedValue(mask->m_QuaternionValues.Get(), i))
            continue;
        // This is the rotation that leads from b to a when multiplied on the right of b, hence its
        // place on the right of the output too.
        const float4 delta = QuatMul(QuatConj(b->m_QuaternionValues[i]), a->m_QuaternionValues[i]);
        output->m_QuaternionValues[i] = QuatMul(output->m_QuaternionValues[i], QuatWeight(delta, weight));
    }
}

void DamperStep(Damper* damper, float target, float deltaTime)
{
    const float dt = std::fabs(deltaTime);
    // The fraction dt / (damp time + dt) stays below 1 for finite steps, so the value approaches
    // the target without passing it. From 0 towards 10 with damp time 0.5, one step of 0.5 gives
    // 5, but two steps of 0.25 give about 5.56, so the result depends on the step size.
    if (damper->m_DampTime > 0.0f)
        damper->m_Value = damper->m_Value + (target - damper->m_Value) * dt / (damper->m_DampTime + dt);
    else
        damper->m_Value = target;
}
}
