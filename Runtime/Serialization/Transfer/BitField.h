#pragma once
#include <cstdint>

// A 32-bit layer mask, serialized as "BitField" (version 2) with "m_Bits"
// (Serialization/Transfer/MathTransfer.h).
// The bit of a layer in a layer mask. Setters refuse layers of 32 and above,
// but a loaded file can still hold one (or a negative); such a layer is in no
// mask, so it is 0 rather than a shift past the word.
inline uint32_t LayerToMask(int64_t layer)
{
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

struct BitField
{
    uint32_t m_Bits;

    BitField() : m_Bits(0xFFFFFFFFu) {}
    explicit BitField(uint32_t bits) : m_Bits(bits) {}
};
