#include "Classes/OrvixAppController.h"

#include "Classes/InputEventFile.h"
#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/MetalHelper.h"
#include "Classes/PlayerConsole.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/UI/OrvixView.h"
#include "Platform/UIKit/Display/CADisplayLink.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Display/NativeWindow.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

void OrvixAppController::selectRenderingAPI()
{
    // A second choice is reported by the OpenGL ES layer.
    if (!SelectRenderingAPI())
        ErrorString("[OrvixAppController selectRenderingApi] no rendering API could be selected");
    OrvixRenderingView::InitializeForAPI(OrvixSelectedRenderingAPI());
    if (OrvixSelectedRenderingAPI() == apiMetal)
        SetDisplaySurfaceBackend(&GetMetalDisplaySurfaceBackend());
}

int OrvixAppController::renderingAPI() const
{
    const int api = OrvixSelectedRenderingAPI();
    if (api == 0)
        ErrorString("[OrvixAppController renderingAPI] called before [OrvixAppController selectRenderingApi]");
    return api;
}

void OrvixAppController::createDisplayLink()
{
    const int interval = GetDisplayLinkInterval(GetDisplayLinkTargetFrameRate());
    m_DisplayLink.reset(new CADisplayLink([this]() { repaintDisplayLink(); }));
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->AddToRunLoop(NSRunLoop::Main());
}

void OrvixAppController::callbackFramerateChange(int framesPerSecond)
{
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(GetDisplayLinkInterval(framesPerSecond));
}

void OrvixAppController::repaintDisplayLink()
{
    if (GetShellState().applicationInactive)
        return;
    repaint();
}

void OrvixAppController::repaint()
{
    checkOrientationRequest();
    if (m_OrvixView)
        m_OrvixView->recreateGLESSurfaceIfNeeded();
    if (!PlayerIsPaused())
        renderFrame();
}

void OrvixAppController::renderFrameWithoutPresent()
{
    OrvixShellState& state = GetShellState();
    const bool wasSuppressed = state.presentSuppressed;
    state.presentSuppressed = true;
    // A frame nobody sees is not written out either.
    SetGLESFrameDumpSuspended(true);
    if (!PlayerIsPaused())
        renderFrame();
    SetGLESFrameDumpSuspended(wasSuppressed);
    state.presentSuppressed = wasSuppressed;
}

void OrvixAppController::setInputEvents(std::unique_ptr<InputEventPlayer> events)
{
    m_InputEvents = std::move(events);
}

void OrvixAppController::renderFrame()
{
    // One numbering for the run: frame n is everything up to the n-th
    // present (counted from 0), so input-file frame n, the log's
    // "[frame n]" and frame_n.png are one frame. A frame rendered with
    // presenting suppressed (the start-up's unseen first frame, a surface
    // recreation's) belongs to the frame it comes before.
    const int frame = m_PresentsAsked;
    SetConsoleFrameNumber(frame);
    // Touches are stamped on the clock game time follows: under a fixed
    // frame step a touch's time between events is whole steps, as in every
    // run of the same input, not whatever the host took.
    const double eventTime = GetTimeManagerClockNow();
    if (m_OrvixView != nullptr && HasNativeWindow())
        PumpNativeWindowEvents(*m_OrvixView, eventTime);
    if (m_InputEvents != nullptr && m_OrvixView != nullptr)
        m_InputEvents->DeliverDue(frame, *m_OrvixView, eventTime);
    PlayerPreFrameInput();
    DisplayManager& displays = DisplayManager::Instance();
    displays.prepareRendering();
    PlayerLoopOnce();
    displays.teardownRendering();
    if (!GetShellState().presentSuppressed)
        ++m_PresentsAsked;
}

void OrvixAppController::callbackGfxInited()
{
    GetShellState().gfxInited = true;
    shouldAttachRenderDelegate();
    OrvixDisplaySurfaceBase* surface = nullptr;
    if (m_MainDisplay != nullptr)
    {
        m_MainDisplay->initRendering();
        surface = m_MainDisplay->surface();
    }
    if (m_RenderDelegate && surface != nullptr)
        m_RenderDelegate->mainDisplayInited(surface);
    if (m_OrvixView)
        m_OrvixView->recreateGLESSurface();
    if (surface != nullptr)
        surface->allowScreenshot = 1;
}

void NotifyFrameResolved()
{
    OrvixAppController* controller = GetAppController();
    if (RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate() : nullptr)
        delegate->onFrameResolved();
}

bool OrvixAppController::presentAllowed() const
{
    const OrvixShellState& state = GetShellState();
    return !state.presentSuppressed && !state.applicationInactive;
}

void OrvixAppController::callbackPresent(const OrvixFrameStats&)
{
    if (!presentAllowed())
        return;
    // The headless back buffer was resolved and swapped by the OpenGL ES
    // layer before this call; the displays present after it.
    DisplayManager::Instance().present();
    ++m_PresentedFrames;
}
