#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"

#include "Platform/Media/VideoTextureCache.h"
#include "Platform/Metal/MTLDeviceLoader.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// A video frame's BGRA pixels in a texture of the process's Metal device.
std::shared_ptr<MTLTexture> NewVideoFrameTexture(const uint8_t* bgra, unsigned width, unsigned height)
{
    const MTLDeviceRef device = GetMetalDevice();
    static const MTLClass* s_DescriptorClass = MTLLookupClass("MTLTextureDescriptor");
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(s_DescriptorClass);
    if (!device || !descriptor)
        return nullptr;
    descriptor->pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor->width = int(width);
    descriptor->height = int(height);
    MTLTextureRef texture = device->newTextureWithDescriptor(*descriptor);
    if (!texture || !texture->replaceRegion(MTLRegionMake2D(0, 0, int(width), int(height)), 0, bgra, size_t(width) * 4))
        return nullptr;
    return texture;
}
} // namespace

bool IsRenderingAPIAllowed(int api)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->targetIOSGraphics == -1)
        return true;
    return settings->targetIOSGraphics >= api;
}

bool SelectRenderingAPI()
{
    if (OrvixSelectedRenderingAPI() != 0)
        ErrorString("[OrvixAppController selectRenderingApi] called twice");
    SetOrvixSelectedRenderingAPI(0);
    const PlatformVersionFlags& flags = GetPlatformVersionFlags();
    struct Candidate
    {
        int api;
        bool enabled;
    };
    const Candidate candidates[] = {{4, flags.ios80orNewer}, {3, flags.ios70orNewer}, {2, true}};
    for (const Candidate& candidate : candidates)
    {
        if (!candidate.enabled || !IsRenderingAPIAllowed(candidate.api))
            continue;
        // Metal is there only when our recording Metal layer has a folder to record into.
        const bool created = candidate.api == 4 ? LoadMetalDevice() : CreateMainGLESContext(candidate.api);
        if (created)
        {
            SetOrvixSelectedRenderingAPI(candidate.api);
            // Video frames become textures of the chosen API.
            SetVideoTextureCacheMetalMaker(candidate.api == 4 ? &NewVideoFrameTexture : nullptr);
            return true;
        }
    }
    return false;
}
