#pragma once
#include "Platform/Metal/MTLResources.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

// A render surface of the Metal device: its Metal texture, and a second one
// (the resolve texture of a multisampled colour surface, the separate
// stencil texture of a depth surface).
struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLTextureRef texture;
    MTLTextureRef secondTexture;
};

// Metal pixel format of a render-texture format (0 when there is none).
MTLPixelFormat MetalFormatForRenderTexture(int rtFormat, bool sRGB);
