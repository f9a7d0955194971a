/*
 * Joins what scripts ask of the screen with what the engine view reports. A request is kept twice:
 * in the manager's pending fields, which ApplyPendingResolution drains, and in the process-wide
 * s_ScreenState, which UpdateScreenSizeAndOrientation merges with the surface's real size and
 * orientation. The size and orientation getters of ScreenManagerIPhone read that state and not the
 * base's fields, so a request shows in them only after the view has reported.
 */
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"

#include <algorithm>
#include <utility>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Runtime/iOSPlatform/Display/RenderingCallbacks.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"

namespace
{
enum
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5
};

struct ScreenState
{
    int nativeWidth;
    int nativeHeight;
    int screenWidth;
    int screenHeight;
    int requestedWidth; // <= 0: none
    int requestedHeight;
    int currentOrientation;
    int requestedOrientation;
};

// All zero at start: no requested size, an unknown orientation and a 0 x 0 screen until the view
// reports.
ScreenState s_ScreenState = {};

// A requested resolution always has the shape of the orientation it is used in.
void AdjustRequestedResolutionToOrientation(int orientation)
{
    ScreenState& state = s_ScreenState;
    if (state.requestedWidth < 1 || state.requestedHeight < 1)
        return;
    const bool portrait = orientation == kPortrait || orientation == kPortraitUpsideDown;
    const bool landscape = orientation == kLandscapeLeft || orientation == kLandscapeRight;
    // Under portrait a request of 960x640 becomes 640x960. Squares stay, and so does any request
    // while the orientation is unknown, since neither flag is set then.
    if ((portrait && state.requestedWidth > state.requestedHeight) ||
        (landscape && state.requestedHeight > state.requestedWidth))
        std::swap(state.requestedWidth, state.requestedHeight);
}

// A request past the largest surface the device can render into is scaled
// down to it, keeping its shape: a bigger surface fails in GL, and the
// frame's read-backs (screenshots, frame dumps) would allocate its whole size.
// Sides of 0 or less (the presented size) are left as they are.
void FitRequestToDevice(int& width, int& height)
{
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    const int largest = std::max(width, height);
    if (limit <= 0 || largest <= limit)
        return;
    // With a limit of 4096, a request of 8192x4096 gets scale 0.5 and becomes 4096x2048.
    const double scale = static_cast<double>(limit) / largest;
    if (width > 0)
        width = std::max(1, static_cast<int>(width * scale));
    // The floor of 1 matters for thin requests: 10000x1 at a limit of 4096 would truncate its
    // height to 0, which reads as no request.
    if (height > 0)
        height = std::max(1, static_cast<int>(height * scale));
    WarningString(Format("The requested resolution is larger than the device can render; using %dx%d", width, height).c_str());
}

// Automatic rotation has no shape of its own, so the orientation now shown stands in for it;
// passing 5 on would turn nothing.
int OrientationToAdjustFor(int orientation)
{
    return orientation == kAutoRotation ? s_ScreenState.currentOrientation : orientation;
}

// The surface's shape wins over the reported orientation: portrait with 1024x768 becomes landscape
// left. Each of the four contradictions has its own result, and a square surface or an unknown
// orientation passes unchanged.
int CorrectOrientationToShape(int orientation, unsigned width, unsigned height)
{
    if (orientation == kPortrait && width > height)
        return kLandscapeLeft;
    if (orientation == kPortraitUpsideDown && width > height)
        return kLandscapeRight;
    if (orientation == kLandscapeLeft && width < height)
        return kPortraitUpsideDown;
    if (orientation == kLandscapeRight && width < height)
        return kPortrait;
    return orientation;
}
}

void ScreenManager::CreateScreenManager()
{
    ResetToConstructed();
}

void ScreenManager::DestroyScreenManager()
{
    ResetToConstructed();
}

void ScreenManager::ResetToConstructed()
{
    // The base's own fields only: a derived manager keeps its overrides.
    static_cast<ScreenManager&>(*this) = ScreenManager();
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int preferredRefreshRate)
{
    // All four fields are overwritten, so a later request replaces an earlier one whole; a -1 here
    // withdraws that part.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullScreen ? 1 : 0;
    m_RequestedRefreshRate = preferredRefreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 && m_RequestedRefreshRate == -1)
        return false;
    // The getters are virtual, so a part that was not asked comes from the derived manager. After
    // RequestSetFullscreen(true) alone, the size and refresh rate are the current ones.
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullScreen = m_RequestedFullscreen == -1 ? IsFullScreen() : m_RequestedFullscreen == 1;
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, refreshRate);
    // Cleared whatever SetResolutionImmediate answered, so a refused change is not tried again
    // next frame.
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    m_RequestedFullscreen = -1;
    m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

ScreenResolution ScreenManager::GetCurrentResolution()
{
    return ScreenResolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(0);
}

void ScreenManager::SetIsFocused(bool focused)
{
    // Set before the cursor call, so an override of SetShowCursor already sees the new focus. The
    // call is made on losing focus too.
    m_Focused = focused;
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetScreenSize(float width, float height)
{
    // Adding 0.5 and truncating rounds: 2.4 gives 2 and 2.5 gives 3. Sizes are expected to be zero
    // or more, as the conversion goes through unsigned.
    m_Width = static_cast<int>(static_cast<unsigned>(width + 0.5f));
    m_Height = static_cast<int>(static_cast<unsigned>(height + 0.5f));
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    // The lookup by ID gives null for ID 0 or a destroyed object, and the cast does so for an
    // object of another type; each leads to a new texture.
    LowerResBlitTexture* texture = dynamic_cast<LowerResBlitTexture*>(Object::IDToPointer(m_LowerResBlitTextureID));
    if (texture == nullptr)
    {
        texture = LowerResBlitTexture::Create();
        // A failed creation stores 0, so the next call tries again.
        m_LowerResBlitTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    }
    if (texture != nullptr)
        texture->SetSize(GetWidth(), GetHeight());
    return texture;
}

void ScreenManager::SetIsOrientationEnabled(int orientationBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
    // An autorotating interface may now turn to, or away from, the device's orientation.
    AttemptRotationToDeviceOrientation();
}

void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullScreen, int preferredRefreshRate)
{
    // Must come first, so that the pending fields and the screen state both get the reduced size.
    FitRequestToDevice(width, height);
    ScreenManager::RequestResolution(width, height, fullScreen, preferredRefreshRate);
    s_ScreenState.requestedWidth = width;
    s_ScreenState.requestedHeight = height;
    // Only the screen state's copy is turned; the base's pending fields keep the sides as asked.
    AdjustRequestedResolutionToOrientation(OrientationToAdjustFor(s_ScreenState.requestedOrientation));
}

void ScreenManagerIPhone::GetRequestedResolution(int& width, int& height)
{
    width = s_ScreenState.requestedWidth;
    height = s_ScreenState.requestedHeight;
}

int ScreenManagerIPhone::GetWidth()
{
    return s_ScreenState.screenWidth;
}

int ScreenManagerIPhone::GetHeight()
{
    return s_ScreenState.screenHeight;
}

float ScreenManagerIPhone::GetDPI()
{
    // The engine's interface answers 0, not -1, for a density not known.
    const float dpi = GetScreenDPI();
    return dpi > 0.0f ? dpi : 0.0f;
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_ScreenState.requestedOrientation = orientation;
    // A size asked for earlier is turned at once, so the order of the two requests does not
    // matter.
    AdjustRequestedResolutionToOrientation(OrientationToAdjustFor(orientation));
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution()
{
    // The fixed 60 is also what ApplyPendingResolution passes on when no refresh rate was asked.
    return ScreenResolution{GetWidth(), GetHeight(), 60};
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    // Stores nothing: the orientation here is written by UpdateScreenSizeAndOrientation alone.
    PrintConsoleLog("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int ScreenManagerIPhone::GetScreenOrientation()
{
    return s_ScreenState.currentOrientation;
}

int ScreenManagerIPhone::GetScreenTimeout()
{
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetScreenTimeout(int timeout)
{
    // The number itself is not kept: after setting 30, GetScreenTimeout answers 15.
    SetIdleTimerEnabled(timeout != -1);
}

void ScreenManagerIPhone::SetDisplayLinkFrameRate(int target)
{
    NotifyFramerateChange(target);
}

int UpdateScreenSizeAndOrientation(unsigned width, unsigned height, int orientation)
{
    ScreenState& state = s_ScreenState;
    state.currentOrientation = orientation;
    state.nativeWidth = static_cast<int>(width);
    state.nativeHeight = static_cast<int>(height);
    // An unknown orientation updates only the native size and the current orientation; the screen
    // size and the request stay as they were.
    if (orientation == kOrientationUnknown)
        return kOrientationUnknown;
    // Corrected before the request is turned, or the request would take the wrong shape. A
    // 2048x1536 surface reported as portrait becomes landscape left, so a request of 720x1280
    // turns to 1280x720, which is then the screen size.
    state.currentOrientation = CorrectOrientationToShape(orientation, width, height);
    AdjustRequestedResolutionToOrientation(state.currentOrientation);
    // A fixed request follows what the view really shows; automatic rotation must survive, or the
    // first report would end it.
    if (state.requestedOrientation != kAutoRotation)
        state.requestedOrientation = state.currentOrientation;
    // Each side is chosen separately, so a side that was not asked takes the surface's.
    state.screenWidth = state.requestedWidth > 0 ? state.requestedWidth : static_cast<int>(width);
    state.screenHeight = state.requestedHeight > 0 ? state.requestedHeight : static_cast<int>(height);
    return state.currentOrientation;
}

void SetScreenSize(unsigned width, unsigned height)
{
    // Overwrites the size UpdateScreenSizeAndOrientation chose, so the later of the two calls
    // decides what GetWidth and GetHeight answer. The cameras' window is set here only.
    s_ScreenState.screenWidth = static_cast<int>(width);
    s_ScreenState.screenHeight = static_cast<int>(height);
    GetCameraServices().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

int GetRequestedOrientation()
{
    const ScreenState& state = s_ScreenState;
    return state.requestedOrientation == kAutoRotation ? state.currentOrientation : state.requestedOrientation;
}

bool IsAutorotationRequested()
{
    return s_ScreenState.requestedOrientation == kAutoRotation;
}

int OrvixCurrentOrientation()
{
    return s_ScreenState.currentOrientation;
}
