#pragma once
#include <cstdint>

#include "Platform/GIKit/InputLighting.h"

class Light;
class RenderSettings;

// The engine's lights, sky and colours turned into the GI kit's input.

// Gamma to linear for GI: c <= 0.04045 gives c / 12.92, below 1 the sRGB
// curve, from 1 on c^2.2.
float LinearizeGIColor(float c);

// The falloff table shared by every converted light: entries 0 and 1 zero,
// entries 2-14 the engine's light attenuation at fixed distances, entry 15
// the kit's.
const Enlighten::LightFalloffTable& GetGILightFalloffTable();

// Spot, directional and point lights; any other type leaves the kit type
// -1 and fails.
[[nodiscard]] bool ConvertLightToInputLight(const Light& light, Enlighten::InputLight& out);

// The environment's six faces (+X, -X, +Y, -Y, +Z, -Z) of resolution^2
// texels of four floats, from a flat ambient: the sky colour times the
// intensity, linearised (alpha as computed), in every texel. False without
// a buffer or when the ambient comes from a sky material, which is rendered.
bool FillFlatEnvironment(const RenderSettings& settings, int resolution, float* buffer);

// The environment for the GI: a flat ambient as above, else the sky
// material drawn into each face (90 degrees, from the origin) and read back
// linear, times the linearised ambient intensity, alpha 1. False without a
// buffer, render textures or a device that can render; a failure after the
// first face leaves the buffer partly written.
[[nodiscard]] bool CaptureEnvironment(int resolution, float* buffer);

// Turns a face read back as 8-bit RGBA (`bytes`) or float RGBA (`floats`,
// linearised unless `linearSpace`) into texels of four floats: colour times
// `scale`, alpha 1.
void ConvertEnvironmentFace(const uint8_t* bytes, const float* floats, int texels, float scale, bool linearSpace,
                            float* out);
