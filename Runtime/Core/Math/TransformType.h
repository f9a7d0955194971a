#pragma once
#include <cstdint>

// Transform type of a world matrix, combined from the scale kinds of a node and its
// ancestors. Renderers flip the culling winding when the mirrored bit is set.
enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4
};

// Applies the final rules to OR-combined scale kinds: the mirrored bit is replaced by the
// parity of mirrored levels (two mirrors cancel), and a non-uniform bit clears the uniform bit.
uint32_t FinishTransformType(uint32_t combinedKinds, bool oddMirroredLevels);
// Scale kinds of a chain, node first then its ancestors.
uint32_t CombineScaleKinds(const uint8_t* kinds, int count);
