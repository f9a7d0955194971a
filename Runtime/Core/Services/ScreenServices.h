#pragma once
#include "Runtime/Core/Startup/EngineService.h"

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
    // False also sets the lock state to none.
    virtual void SetAllowCursorLock(bool /*allow*/) {}
    // True when a pending resolution change was applied.
    virtual bool ApplyPendingResolution() { return false; }
    virtual bool IsStereoEnabled() { return false; }
    // The display link retimes itself for a new target frame rate.
    virtual void SetDisplayLinkFrameRate(int /*target*/) {}
    // The platform asks for a rendering resolution when the display's
    // rendering objects are made.
    virtual void RequestResolution(int /*width*/, int /*height*/, bool /*fullScreen*/, int /*preferredRefreshRate*/) {}
};

EngineServiceSlot<ScreenServices>& GetScreenServicesSlot();
inline ScreenServices& GetScreenServices()
{
    return GetScreenServicesSlot().Get();
}
