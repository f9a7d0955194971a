#pragma once
#include "Runtime/Core/Services/ScreenServices.h"

class LowerResBlitTexture;

// The engine's screen manager on this platform. The screen's size and
// orientation are decided by the engine view; scripts only ask for a
// rendering resolution, an orientation and the sleep behaviour. The asks are
// kept in one process-wide screen state that the shell reads when it
// rebuilds the main surface, and the view writes back what it got.
// Orientations: 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape
// left, 4 landscape right, 5 automatic rotation. Main thread.

// The bookkeeping every screen manager shares: the pending resolution
// request (-1 fields when none), the requested orientation and the
// autorotation mask (1 portrait, 2 upside down, 4 landscape left, 8 right).
//
// A resolution request is applied once per frame by ApplyPendingResolution;
// width, height, full screen and refresh rate may be asked separately, and
// what is not asked is taken from the current state then.
class ScreenManager : public ScreenServices
{
public:
    // The engine's start and shutdown each leave the manager as constructed:
    // nothing pending, unfocused, the cursor lock allowed, every orientation
    // enabled. The process-wide screen state is the view's and stays.
    void CreateScreenManager() override;
    void DestroyScreenManager() override;

    void RequestResolution(int width, int height, bool fullScreen, int preferredRefreshRate) override;
    int GetRequestedFullscreen() override { return m_RequestedFullscreen; }
    int GetIsOrientationEnabled() override { return m_EnabledOrientations; }
    void SetIsOrientationEnabled(int orientationBit, bool enabled) override;
    void RequestOrientation(int orientation) override { m_RequestedOrientation = orientation; }

    // False when nothing is pending; else applies the request through
    // SetResolutionImmediate, clears it and answers true.
    [[nodiscard]] bool ApplyPendingResolution() override;
    // Changes the screen at once; the base cannot and answers false.
    [[nodiscard]] virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    // The screen's size with refresh rate 0 (not known).
    virtual ScreenResolution GetCurrentResolution();
    // The pending full-screen value alone: 1 full screen, any other value windowed.
    void RequestFullScreen(int value) { m_RequestedFullscreen = value; }
    bool IsFullScreen() const { return m_FullScreen; }
    bool IsFullscreen() override { return IsFullScreen(); }
    void RequestSetFullscreen(bool fullScreen) override { RequestFullScreen(fullScreen ? 1 : 0); }

    // Focus and cursor. Regaining focus re-applies the cursor's visibility;
    // disallowing the lock unlocks the cursor.
    virtual bool GetShowCursor() { return true; }
    virtual void SetShowCursor(bool /*show*/) {}
    virtual int GetLockCursor() { return 0; }
    virtual void SetLockCursor(int /*state*/) {}
    bool GetCursorVisible() override { return GetShowCursor(); }
    void SetCursorVisible(bool visible) override { SetShowCursor(visible); }
    int GetCursorLockState() override { return GetLockCursor(); }
    void SetCursorLockState(int state) override { SetLockCursor(state); }
    void SetAllowCursorLock(bool allow) override;
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    bool IsFocused() const { return m_Focused; }
    void SetIsFocused(bool focused);
    // True would render every frame once per eye; no screen here is stereoscopic.
    virtual bool IsStereoscopic() { return false; }

    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }
    // Rounds to the nearest whole pixel.
    void SetScreenSize(float width, float height);
    int GetScreenOrientation() override { return m_Orientation; }
    virtual void SetScreenOrientation(int orientation) { m_Orientation = orientation; }

    // The proxy texture the present path blits through when rendering below
    // the display's resolution: made on first use (hide flags 61), and again
    // when the object was destroyed (kept by instance ID, never dangling);
    // sized to the screen at every call, so it follows resolution changes.
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    void ResetToConstructed();

    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullscreen = -1;
    int m_RequestedRefreshRate = -1;
    bool m_AllowCursorLock = true;
    bool m_Focused = false;
    bool m_FullScreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_Orientation = 1;
    int m_RequestedOrientation = 0;
    int m_EnabledOrientations = 1 | 2 | 4 | 8;
    int m_LowerResBlitTextureID = 0; // instance ID, 0 until first use
};

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, bool fullScreen, int preferredRefreshRate) override;
    void GetRequestedResolution(int& width, int& height) override;
    int GetWidth() override;
    int GetHeight() override;
    int GetRefreshRate() override { return 60; }
    float GetDPI() override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() override;
    // 15 seconds while the system idle timer runs, -1 (never) while it is off.
    int GetScreenTimeout() override;
    // -1 turns the idle timer off; anything else on.
    void SetScreenTimeout(int timeout) override;
    void SetDisplayLinkFrameRate(int target) override;
    // The engine view takes any size it is given.
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
    ScreenResolution GetCurrentResolution() override;
    void SetScreenOrientation(int orientation) override;
};

// The process's screen manager (the one the shell installs as the screen services).
ScreenManager& GetScreenManager();

// --- The shell's side ---------------------------------------------------------------------
// The engine view's surface changed: stores the size, corrects an
// orientation that contradicts the shape, turns a requested resolution to
// it and answers the orientation in force (0 stays 0).
int UpdateScreenSizeAndOrientation(unsigned width, unsigned height, int orientation);
// The main surface was rebuilt at this size: the engine's screen size and
// the cameras' window.
void SetScreenSize(unsigned width, unsigned height);
// What the view controllers should show: the current orientation under
// automatic rotation, else the requested one.
int GetRequestedOrientation();
bool IsAutorotationRequested();
// The orientation the content is shown in (what the view last reported, corrected).
int OrvixCurrentOrientation();
