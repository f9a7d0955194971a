/*
 * Reduces the OR of a chain's scale kinds to one type: CombineScaleKinds gathers the bits and the
 * mirror parity, then FinishTransformType resolves both.
 */
#include "Runtime/Core/Math/TransformType.h"

uint32_t FinishTransformType(uint32_t combinedKinds, bool oddMirroredLevels)
{
    uint32_t type = combinedKinds;
    if (type & kOddNegativeScaleTransform)
    {
        if (!oddMirroredLevels)
            type &= ~static_cast<uint32_t>(kOddNegativeScaleTransform);
    }
    if (type & kNonUniformScaleTransform)
        type &= ~static_cast<uint32_t>(kUniformScaleTransform);
    return type;
}

uint32_t CombineScaleKinds(const uint8_t* kinds, int count)
{
    uint32_t combined = 0;
    bool odd = false;
    for (int i = 0; i < count; ++i)
    {
        combined |= kinds[i];
        // Kinds 4 and 4 toggle odd twice, back to false, so the combined 4 is cleared.
        if (kinds[i] & kOddNegativeScaleTransform)
            odd = !odd;
    }
    return FinishTransformType(combined, odd);
}
