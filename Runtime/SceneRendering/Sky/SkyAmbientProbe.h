#pragma once
// The ambient probe of the sky: the sky material drawn into the six faces of
// a small cube, each face read back and integrated over its solid angle.

#include "Runtime/Core/Math/SphericalHarmonics.h"

struct ImageView;
class Object;
struct Vector3f;

// Where a face is added, and whether the probe lights in linear space.
struct SkyProbeTarget
{
    SphericalHarmonicsL2& output;
    bool linear;
};

// Adds one square face (kTexFormatARGBFloat or kTexFormatARGB32, rows bottom
// first) seen along `centre` with the given u and v axes; each face stands for
// a sixth of the sphere. Other formats add nothing.
void AccumulateFaceIntoSphericalHarmonics(const SkyProbeTarget& target, const ImageView& face, const Vector3f& uAxis,
                                          const Vector3f& vAxis, const Vector3f& centre);

// Clears `output`, then fills it from the sky material. False, with a zero
// probe, without a material, render textures or a device that can render.
[[nodiscard]] bool RenderSkyToSphericalHarmonics(Object* material, bool linear, SphericalHarmonicsL2& output);
