#pragma once
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

class RadiosityDataStore;
struct ColorRGBAf;
struct RadiosityData;

// Renders the albedo and emission of the system the kit knows as `kitGuid`
// through its renderers' meta passes into the system's buffers: drawn at
// twice the buffer's size, dilated once and halved. Without emission the
// emission buffer is cleared; otherwise realtime-emissive materials are
// drawn, and baked-emissive ones too when `bakedLightmapsOff`. False
// without a GI runtime, without the system's data or when a render failed
// (a failed emission render leaves the new albedo in place).
[[nodiscard]] bool RenderSystemAlbedo(const Hash128& kitGuid, bool renderEmission, bool bakedLightmapsOff);

// Writes the linearised colour (alpha as given) into the emission texels of
// the renderer whose material GUID in the system's material data is
// `materialGuid`. False when the system has no albedo texture size, no
// emission buffer or no material data, or the material data does not cover
// the buffer.
[[nodiscard]] bool SetRendererEmission(RadiosityDataStore& store, const Hash128& materialGuid, RadiosityData& data,
                         const ColorRGBAf& color);
