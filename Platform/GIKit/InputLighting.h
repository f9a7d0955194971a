#pragma once
#include <cstdint>

// The kit's description of a light for the direct-light stage.
namespace Enlighten
{
enum InputLightType
{
    kInputLightTypeInvalid = -1,
    kInputLightTypeSpot = 0,
    kInputLightTypePoint = 1,
    kInputLightTypeDirectional = 2
};

// Sixteen samples of the falloff over the light's range, at the normalised
// distances 0, 1/15, ... 1; the kit fills an inverse-square curve.
struct LightFalloffTable
{
    LightFalloffTable();
    float values[16];
};

struct InputLight
{
    int32_t type = kInputLightTypeInvalid;
    float position[4] = {0, 0, 0, 1};
    float direction[4] = {0, 0, 0, 0};
    float color[4] = {0, 0, 0, 0}; // linear
    uint32_t flags = 0;
    float range = 0.0f;
    float spotAngle = 0.0f;      // full cone, radians
    float spotInnerAngle = 0.0f; // radians
    const LightFalloffTable* falloff = nullptr;
};
}
