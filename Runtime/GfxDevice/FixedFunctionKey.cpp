/*
 * Splits a packed 32-bit combiner word into its sources, operands, operation and scale, with bit
 * 15 choosing between a two-argument and a three-argument layout.
 */
#include "Runtime/GfxDevice/FixedFunctionKey.h"

DecodedTextureCombiner DecodeTextureCombiner(uint32_t word)
{
    DecodedTextureCombiner decoded;
    decoded.sources[0] = static_cast<int>((word >> 16) & 0x3);
    decoded.operands[0] = static_cast<int>((word >> 18) & 0x3F);
    decoded.sources[1] = static_cast<int>(word & 0x3);
    decoded.operands[1] = static_cast<int>((word >> 2) & 0x3F);
    decoded.scale = static_cast<int>((word >> 24) & 0xFF);
    if (word & 0x8000)
    {
        // Three-argument forms: the third source and operand live in bits 8-12,
        // bits 13-14 choose multiply-add over lerp.
        decoded.sources[2] = static_cast<int>((word >> 8) & 0x3);
        // Bits 11 and 12 keep their weights of 2 and 4, so the operand is odd: 1, 3, 5 or 7.
        decoded.operands[2] = static_cast<int>(((word >> 10) & 0x6)) + 1;
        decoded.operation = (word & 0x6000) != 0 ? kCombinerMultiplyAdd : kCombinerLerp;
    }
    else
    {
        // Bit 15 is clear on this path, so the operation is 0 to 127.
        decoded.operation = static_cast<int>((word >> 8) & 0xFF);
        decoded.sources[2] = 0;
        decoded.operands[2] = 0;
    }
    return decoded;
}
