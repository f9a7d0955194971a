/*
 * Unpacks texture combiner words into sources, operands, operation and scale, and fills in the
 * lighting part of a fixed-function key.
 */
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"

#include "Runtime/Core/Logging/LogAssert.h"

DecodedTextureCombiner DecodeTextureCombiner(uint32_t word)
{
    DecodedTextureCombiner decoded;
    // For 0x01010100 the fields give source 0 texture, source 1 previous, both colour operands,
    // scale 1 and, with bit 15 clear, operation 1, modulate.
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
        // Bits 11 and 12 land in places 1 and 2, and adding 1 makes the operand odd: 1 is alpha, 3
        // one minus alpha.
        decoded.operands[2] = static_cast<int>(((word >> 10) & 0x6)) + 1;
        decoded.operation = (word & 0x6000) != 0 ? kCombinerMultiplyAdd : kCombinerLerp;
    }
    else
    {
        decoded.operation = static_cast<int>((word >> 8) & 0xFF);
        decoded.sources[2] = 0;
        decoded.operands[2] = 0;
    }
    return decoded;
}

void SetFixedFunctionKeyLighting(FixedFunctionKey& key, int lightCount, const int* lightTypes, bool separateSpecular,
                                 int colorMaterial)
{
    const int lights = lightCount < 0 ? 0 : lightCount;
    key.lightCount = static_cast<uint8_t>(lights);
    // Flags are only added here, so the caller must give them their starting value first.
    key.flags |= kFFLighting;
    bool allDirectional = true;
    for (int i = 0; i < lights && i < 8; ++i)
    {
        const uint32_t type = static_cast<uint32_t>(lightTypes[i]) & 0xF;
        // The nibble is cleared first because the key may be prefilled with 255. Types 1 and 2 for
        // lights 0 and 1 make the low byte 0x21.
        key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
        allDirectional = allDirectional && type == 1;
    }
    // Also set when there are no lights, as the loop then finds no exception.
    if (allDirectional)
        key.flags |= kFFAllLightsDirectional;
    if (separateSpecular)
        key.flags |= kFFSeparateSpecular;
    if (colorMaterial == 1)
        key.flags |= kFFColorDrivesEmission;
    else if (colorMaterial == 2)
        key.flags |= kFFColorDrivesAmbientDiffuse;
    else if (colorMaterial != 0)
        ErrorString("Unsupported color material mode");
}
