#include "Classes/OrvixAppController.h"

#include "Classes/InputEventFile.h"
#include "Platform/UIKit/CADisplayLink.h"
#include "Platform/UIKit/NSRunLoop.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/Scene/Player/FrameRate.h"
#include "Runtime/iOSPlatform/PlayerEntryPoints.h"

void OrvixAppController::selectRenderingAPI()
{
    // A second choice is reported by the OpenGL ES layer.
    SelectRenderingAPI();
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
    // Orientation requests and surface rebuilds are checked here once the
    // view controllers and the engine view size their surfaces.
    if (!PlayerIsPaused())
        renderFrame();
}

void OrvixAppController::setInputEvents(std::unique_ptr<InputEventPlayer> events)
{
    m_InputEvents = std::move(events);
}

void OrvixAppController::renderFrame()
{
    ++m_RenderedFrames;
    if (m_InputEvents != nullptr && m_OrvixView != nullptr)
        m_InputEvents->DeliverDue(m_RenderedFrames, *m_OrvixView, GetTimeSinceStartup());
    PlayerPreFrameInput();
    // The displays are prepared before and torn down after the frame once
    // display connections exist; the headless back buffer needs neither.
    PlayerLoopOnce();
}

void OrvixAppController::callbackGfxInited()
{
    GetShellState().gfxInited = true;
    shouldAttachRenderDelegate();
}

void OrvixAppController::callbackPresent(const OrvixFrameStats&)
{
    const OrvixShellState& state = GetShellState();
    if (state.presentSuppressed || state.applicationInactive)
        return;
    // The headless back buffer was swapped by the OpenGL ES layer; the
    // displays are counted as presented.
    ++m_PresentedFrames;
}
