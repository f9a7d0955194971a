#pragma once
#include "Runtime/Core/Utilities/Hash128.h"

// Renders the albedo and emission of the system the kit knows as `kitGuid`
// through its renderers' meta passes into the system's buffers: drawn at
// twice the buffer's size, dilated once and halved. Without emission the
// emission buffer is cleared; otherwise realtime-emissive materials are
// drawn, and baked-emissive ones too when `bakedLightmapsOff`. False
// without a GI runtime, without the system's data or when a render failed
// (a failed emission render leaves the new albedo in place).
bool RenderSystemAlbedo(const Hash128& kitGuid, bool renderEmission, bool bakedLightmapsOff);
