#pragma once
#include "Runtime/Core/Startup/EngineService.h"

struct RenderSurfaceBase;

// What the scripts' Display class asks of the platform's displays. A display
// is the opaque handle the platform put into the scripts' display list (0
// for the placeholder the list starts with). The shell's display manager
// installs its implementation while it exists; until then there is no
// display manager: every call answers false and the caller answers for the
// device's own screen. Main thread.
class DisplayServices
{
public:
    virtual ~DisplayServices() {}

    // The display's presented size in pixels.
    [[nodiscard]] virtual bool GetSystemExtents(void* /*display*/, int& /*outWidth*/, int& /*outHeight*/) { return false; }
    // The surfaces the engine renders into for the display (null outputs are skipped).
    [[nodiscard]] virtual bool GetRenderingBuffers(void* /*display*/, RenderSurfaceBase** /*outColor*/, RenderSurfaceBase** /*outDepth*/)
    {
        return false;
    }
    // Asks the display to render at that size from its next presented frame on.
    [[nodiscard]] virtual bool SetRenderingResolution(void* /*display*/, int /*width*/, int /*height*/) { return false; }
};

EngineServiceSlot<DisplayServices>& GetDisplayServicesSlot();
inline DisplayServices& GetDisplayServices()
{
    return GetDisplayServicesSlot().Get();
}
