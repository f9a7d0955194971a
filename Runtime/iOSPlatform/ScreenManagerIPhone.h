#pragma once
#include "Runtime/Core/Services/ScreenServices.h"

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
class ScreenManager : public ScreenServices
{
public:
    void RequestResolution(int width, int height, bool fullScreen, int preferredRefreshRate) override;
    int GetRequestedFullscreen() override { return m_RequestedFullscreen; }
    int GetIsOrientationEnabled() override { return m_EnabledOrientations; }
    void SetIsOrientationEnabled(int orientationBit, bool enabled) override;
    void RequestOrientation(int orientation) override { m_RequestedOrientation = orientation; }

protected:
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullscreen = -1;
    int m_RequestedRefreshRate = -1;
    int m_RequestedOrientation = 0;
    int m_EnabledOrientations = 1 | 2 | 4 | 8;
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
};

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
