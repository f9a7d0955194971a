#pragma once
#include <cstdint>

// A 32-bit layer mask, serialized as "BitField" (version 2) with "m_Bits"
// (Serialization/MathTransfer.h).
struct BitField
{
    uint32_t m_Bits;

    BitField() : m_Bits(0xFFFFFFFFu) {}
    explicit BitField(uint32_t bits) : m_Bits(bits) {}
};
