#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

// What the scripts' Handheld class asks of the application shell: the
// activity indicator, the vibrator and the full-screen movie player. The
// shell's application controller installs its implementation while it
// exists; until then there is no shell and every request is dropped. Main
// thread.
class HandheldServices
{
public:
    virtual ~HandheldServices() {}

    // Shows the activity indicator over the application's main view with the
    // player settings' style, unless one is shown or the style is negative.
    virtual void ActivityIndicatorStart() {}
    // Stops and removes the indicator when one is shown.
    virtual void ActivityIndicatorStop() {}
    virtual void VibrateDevice() {}
    // A path or URL; the background colour as 8-bit RGBA; the control mode
    // (0 full, 1 minimal, 2 cancel on touch, 3 hidden) and scaling mode
    // (0 none, 1 aspect fit, 2 aspect fill, 3 fill).
    virtual void PlayMovieFromScripts(const char* /*path*/, const uint8_t /*rgba*/[4], int /*controlMode*/,
                                      int /*scalingMode*/) {}
};

EngineServiceSlot<HandheldServices>& GetHandheldServicesSlot();
inline HandheldServices& GetHandheldServices()
{
    return GetHandheldServicesSlot().Get();
}
