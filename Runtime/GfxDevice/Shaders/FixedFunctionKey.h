#pragma once
#include <cstdint>

#include "Runtime/GfxDevice/Device/RecordedValues.h"

// The fixed-size description of fixed-function render state from which the
// devices generate programs. Filled with 255 (OpenGL ES) or zero (Metal)
// before the fields are set, and compared bytewise as a whole.
struct FixedFunctionKey
{
    uint32_t colorCombiners[4]; // one combiner word per texture stage
    uint32_t alphaCombiners[4];
    uint32_t lightTypes;        // 4 bits per light: 0 spot, 1 directional, anything else point
    uint8_t stageCount;         // 0-4
    uint8_t lightCount;
    uint8_t cubeStages;         // bit i: stage i samples a cube map
    uint8_t fogMode;            // 0 none, 1 linear, 2 exponential, 3 exponential squared
    uint8_t alphaTest;          // compare function, 0 off
    uint8_t flags;              // FixedFunctionKeyFlags
    uint8_t unused[2];
};
static_assert(sizeof(FixedFunctionKey) == 44, "the key is 44 bytes");

enum FixedFunctionKeyFlags
{
    kFFLighting = 0x01,
    kFFSeparateSpecular = 0x02,
    kFFAllLightsDirectional = 0x04,
    kFFUseConstantColor = 0x08,          // the mesh has no vertex colour
    kFFColorDrivesAmbientDiffuse = 0x10,
    kFFColorDrivesEmission = 0x20,
    kFFNormalFeedsClassicInput = 0x80
};

// The light type of light i in the key's light-types word.
inline int GetFixedFunctionLightType(const FixedFunctionKey& key, int light)
{
    return static_cast<int>((key.lightTypes >> (4 * light)) & 0xF);
}

// The lighting part of a key, shared by the devices: the light count, a type
// nibble per light (0 spot, 1 directional, 2 point), the lighting flag, the
// all-directional and separate-specular flags and the colour-material flag
// (mode 1 emission, 2 ambient and diffuse; other non-zero modes are reported
// as "Unsupported color material mode" and set neither).
void SetFixedFunctionKeyLighting(FixedFunctionKey& key, int lightCount, const int* lightTypes, bool separateSpecular,
                                 int colorMaterial);

// A texture stage's combiner as the shader language encodes it in a word.
enum TextureCombinerOperation
{
    kCombinerReplace = 0,
    kCombinerModulate = 1,
    kCombinerAdd = 2,
    kCombinerSubtract = 4,
    kCombinerLerp = 5,
    kCombinerMultiplyAdd = 8
};
enum TextureCombinerSource { kCombinerSourcePrevious = 0, kCombinerSourceTexture, kCombinerSourceConstant, kCombinerSourceVertexColor };
enum TextureCombinerOperand { kCombinerOperandColor = 0, kCombinerOperandAlpha, kCombinerOperandOneMinusColor, kCombinerOperandOneMinusAlpha };

struct DecodedTextureCombiner
{
    int operation;
    int sources[3];
    int operands[3];
    int scale;
};

DecodedTextureCombiner DecodeTextureCombiner(uint32_t word);

// One fixed-function texture stage of a pass as the device reads it: the
// combiner words, and where the stage's texture and constant colour come from
// (resolved against the property sheet each time the pass is set).
struct TextureCombinerDesc
{
    uint32_t colorCombiner = 0;
    uint32_t alphaCombiner = 0;
    int textureName = -1; // texture property; -1 for none
    RecordedVector constantColor = {{{0.0f, -1}, {0.0f, -1}, {0.0f, -1}, {0.0f, -1}}, -1};
    bool usesLightmapMatrix = false;
    uint8_t padding[3] = {};
};
static_assert(sizeof(TextureCombinerDesc) == 52, "a combiner description is 52 bytes");

// Stages past this many take no texture or constant colour.
const int kMaxResolvedCombinerStages = 4;

// Opaque per-device object of CreateTextureCombiners: the stages as given.
class TextureCombiners
{
public:
    int count;
    const TextureCombinerDesc* stages;
};
