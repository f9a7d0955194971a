/*
 * Walks a fixed candidate list from the newest API to the oldest, asking the player settings about
 * each one before its creator runs, and publishes the winner through the platform's selected-API
 * value. IsRenderingAPIAllowed reads only the settings, so it can be called on its own.
 */
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"

#include "Platform/Media/VideoTextureCache.h"
#include "Platform/Metal/MTLDeviceLoader.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"

bool IsRenderingAPIAllowed(int api)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->targetIOSGraphics == -1)
        return true;
    // With a limit of 3, api 4 is refused while 3 and 2 pass.
    return settings->targetIOSGraphics >= api;
}

bool SelectRenderingAPI()
{
    if (OrvixSelectedRenderingAPI() != 0)
        ErrorString("[OrvixAppController selectRenderingApi] called twice");
    // Cleared before the attempts, so a run in which no creator succeeds leaves 0 and not an
    // earlier choice.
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
            SetVideoTextureCacheMetalMaker(candidate.api == 4 ? &NewMetalFrameTexture : nullptr);
            return true;
        }
    }
    return false;
}
