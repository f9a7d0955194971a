// Internal calls of OrvixEngine.Display. The platform's display manager
// answers for each display handle; without one the device's own screen is
// the only display and every handle reports the screen manager's size.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Services/DisplayServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int& w, int& h)
{
    if (GetDisplayServices().GetSystemExtents(nativeDisplay, w, h))
        return;
    ScreenServices& screen = GetScreenServices();
    w = screen.GetWidth();
    h = screen.GetHeight();
}

// Without a display manager: the screen's back buffer; null surfaces (the
// screen) before the device exists.
void Display_CUSTOM_GetRenderingBuffersImpl(void* nativeDisplay, RenderBufferHandle& color, RenderBufferHandle& depth)
{
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    if (GetDisplayServices().GetRenderingBuffers(nativeDisplay, &colorSurface, &depthSurface))
    {
        color = RenderBufferHandle{0, colorSurface};
        depth = RenderBufferHandle{0, depthSurface};
        return;
    }
    const bool device = IsGfxDevicePresent();
    color = RenderBufferHandle{0, device ? GetGfxDevice().GetBackBufferColorSurface() : nullptr};
    depth = RenderBufferHandle{0, device ? GetGfxDevice().GetBackBufferDepthSurface() : nullptr};
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* nativeDisplay, int w, int h)
{
    if (GetDisplayServices().SetRenderingResolution(nativeDisplay, w, h))
        return;
    GetScreenServices().RequestResolution(w, h, true, 0);
}

void Display_CUSTOM_ActivateDisplayImpl(void* /*nativeDisplay*/, int /*width*/, int /*height*/, int /*refreshRate*/)
{
}

void Display_CUSTOM_SetParamsImpl(void* /*nativeDisplay*/, int /*width*/, int /*height*/, int /*x*/, int /*y*/)
{
}

int Display_CUSTOM_RelativeMouseAtImpl(int /*x*/, int /*y*/, int& rx, int& ry)
{
    rx = 0;
    ry = 0;
    return 0;
}

void RegisterInternalCalls_OrvixEngineDisplay()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Display::GetSystemExtImpl", &Display_CUSTOM_GetSystemExtImpl),
        // The rendering size is the system size on this platform.
        BindInternalCall("OrvixEngine.Display::GetRenderingExtImpl", &Display_CUSTOM_GetSystemExtImpl),
        BindInternalCall("OrvixEngine.Display::GetRenderingBuffersImpl", &Display_CUSTOM_GetRenderingBuffersImpl),
        BindInternalCall("OrvixEngine.Display::SetRenderingResolutionImpl", &Display_CUSTOM_SetRenderingResolutionImpl),
        BindInternalCall("OrvixEngine.Display::ActivateDisplayImpl", &Display_CUSTOM_ActivateDisplayImpl),
        BindInternalCall("OrvixEngine.Display::SetParamsImpl", &Display_CUSTOM_SetParamsImpl),
        BindInternalCall("OrvixEngine.Display::RelativeMouseAtImpl", &Display_CUSTOM_RelativeMouseAtImpl),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
