#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// One display mode: 12 bytes, the layout of the managed Resolution.
struct ScreenResolution
{
    int width;
    int height;
    int refreshRate;
};
static_assert(sizeof(ScreenResolution) == 12, "three 32-bit ints");

// What the engine asks of the shell's screen manager and display link. The
// shell installs its implementation; until then the default is a screen of
// size 0 at 60 Hz that ignores cursor and display-link requests.
class ScreenServices
{
public:
    virtual ~ScreenServices() {}

    virtual void CreateScreenManager() {}
    virtual void DestroyScreenManager() {}
    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }
    // Refreshes per second; 0 or less counts as 60.
    virtual int GetRefreshRate() { return 60; }
    virtual void SetCursorInsideWindow(bool /*inside*/) {}
    virtual void SetCursorVisible(bool /*visible*/) {}
    virtual void SetCursorLockState(int /*state*/) {}
    // This platform's cursor is always shown and never locked.
    virtual bool GetCursorVisible() { return true; }
    virtual int GetCursorLockState() { return 0; }
    // False also sets the lock state to none.
    virtual void SetAllowCursorLock(bool /*allow*/) {}
    // True when a pending resolution change was applied.
    [[nodiscard]] virtual bool ApplyPendingResolution() { return false; }
    virtual bool IsStereoEnabled() { return false; }
    // The display link retimes itself for a new target frame rate.
    virtual void SetDisplayLinkFrameRate(int /*target*/) {}
    // The platform asks for a rendering resolution when the display's
    // rendering objects are made.
    virtual void RequestResolution(int /*width*/, int /*height*/, bool /*fullScreen*/, int /*preferredRefreshRate*/) {}
    // The rendering size asked for and not yet overridden, each <= 0 when none.
    virtual void GetRequestedResolution(int& width, int& height)
    {
        width = -1;
        height = -1;
    }

    // --- What scripts read and ask of the screen ------------------------------------
    // Dots per inch; 0 when the platform does not know.
    virtual float GetDPI() { return 0.0f; }
    // The display modes the screen offers (none by default).
    virtual void GetResolutions(dynamic_array<ScreenResolution>& /*out*/) {}
    virtual bool IsFullscreen() { return true; }
    // The pending full-screen request: -1 none, else 0 or 1.
    virtual int GetRequestedFullscreen() { return -1; }
    virtual void RequestSetFullscreen(bool /*fullScreen*/) {}
    // Autorotation switches as a mask: 1 portrait, 2 portrait upside down,
    // 4 landscape left, 8 landscape right.
    virtual int GetIsOrientationEnabled() { return 0; }
    virtual void SetIsOrientationEnabled(int /*orientationBit*/, bool /*enabled*/) {}
    // 0 unknown, 1-4 the fixed orientations, 5 automatic rotation.
    virtual int GetScreenOrientation() { return 0; }
    virtual void RequestOrientation(int /*orientation*/) {}
    // Seconds before the screen sleeps; -1 never.
    virtual int GetScreenTimeout() { return -1; }
    virtual void SetScreenTimeout(int /*timeout*/) {}
};

EngineServiceSlot<ScreenServices>& GetScreenServicesSlot();
inline ScreenServices& GetScreenServices()
{
    return GetScreenServicesSlot().Get();
}
