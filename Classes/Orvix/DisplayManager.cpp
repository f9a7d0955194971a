#include "Classes/Orvix/DisplayManager.h"

#include <cmath>
#include <cstddef>

#include "Classes/Orvix/GlesHelper.h"
#include "Classes/UI/OrvixView.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/DisplayServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

namespace
{
DisplaySurfaceBackend s_HeadlessDisplayBackend;
DisplaySurfaceBackend* s_DisplayBackend = &s_HeadlessDisplayBackend;
DisplayManager* s_DisplayManager = nullptr;

// The scripts' display list starts with a placeholder (handle 0) until the
// shell hands over the real one; it stands for the main screen.
void* ScreenOfDisplayHandle(void* display)
{
    return display != nullptr ? display : static_cast<void*>(&UIScreen::MainScreen());
}

// The scripts' Display calls, answered by the display manager while it
// exists. A handle of a screen that is gone answers an empty display.
class DisplayManagerServices : public DisplayServices
{
public:
    bool GetSystemExtents(void* display, int& outWidth, int& outHeight) override
    {
        DisplayManagerSystemExtents(ScreenOfDisplayHandle(display), &outWidth, &outHeight);
        return true;
    }
    bool GetRenderingBuffers(void* display, RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth) override
    {
        DisplayManagerRenderingBuffers(ScreenOfDisplayHandle(display), outColor, outDepth);
        return true;
    }
    bool SetRenderingResolution(void* display, int width, int height) override
    {
        DisplayManagerSetRenderingResolution(ScreenOfDisplayHandle(display), width, height);
        return true;
    }
};
DisplayManagerServices s_DisplayManagerServices;

bool PrepareDisplaysInDeviceFrame()
{
    return s_DisplayManager != nullptr && s_DisplayManager->preparePresentInDeviceFrame();
}

void PresentDisplaysInDeviceFrame()
{
    if (s_DisplayManager != nullptr)
        s_DisplayManager->presentInDeviceFrame();
}
}

// --- The headless backend ---------------------------------------------------------------------

namespace
{
// The main display gets GL buffers over the OpenGL ES device, with device
// surfaces over them that are made the device's back buffer; behind a
// device client its GL calls run with the context taken from the worker.
bool MainDisplayUsesGLBuffers(bool mainDisplay)
{
    return mainDisplay && IsGLESDeviceUnderneath();
}

// Another display renders into device surfaces over its own GL buffers.
// Those are records of the OpenGL ES device: behind a device client, which
// knows only its own records, the display gets client-made surfaces instead.
bool DisplayUsesGLBuffers(bool mainDisplay)
{
    return MainDisplayUsesGLBuffers(mainDisplay) || (IsGLESDeviceUnderneath() && IsGfxDeviceDirect());
}

bool HasGLBuffers(const OrvixDisplaySurfaceGLES& surface)
{
    return surface.systemColorRB != 0;
}

// The GL calls of the display changed bindings and state behind the device.
void ResyncDevice()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().InvalidateState();
}

// The main display's engine pair is the back buffer the engine draws into.
void MakeEnginePairTheBackBuffer(const OrvixDisplaySurfaceGLES& surface)
{
    if (surface.engineColorBuffer != nullptr)
        SetBackBufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer);
}

void PointBackBufferAtContextSurface()
{
    int width = 0;
    int height = 0;
    GetRenderingResolution(width, height);
    SetBackBufferGLES(0, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
}

void DestroyGLBuffers(OrvixDisplaySurfaceGLES& surface, bool mainDisplay)
{
    if (!HasGLBuffers(surface) && surface.targetFB == 0 && surface.msaaFB == 0 && surface.depthRB == 0)
        return;
    if (!IsGfxDevicePresent())
    {
        // The context went with the device: only the names are left.
        ReleaseTextureCacheTargetGLES(surface);
        surface.systemFB = surface.systemColorRB = surface.targetFB = surface.targetColorRT = 0;
        surface.msaaFB = surface.msaaColorRB = surface.depthRB = 0;
        surface.copyProgram = surface.presentCopyRT = 0;
        return;
    }
    GLESContextOwnershipScope context;
    if (mainDisplay)
        PointBackBufferAtContextSurface();
    DestroySystemRenderingSurfaceGLES(surface);
    DestroyRenderingSurfaceGLES(surface);
    DestroySharedDepthbufferGLES(surface);
    ResyncDevice();
}
}

void* GetMainDisplayContextGLES()
{
    const DisplayConnection* main = s_DisplayManager != nullptr ? s_DisplayManager->mainDisplay() : nullptr;
    const OrvixDisplaySurfaceGLES* surface = main != nullptr ? main->surfaceGLESRecord() : nullptr;
    if (surface != nullptr && IsGLESContextAlive(surface->context))
        return surface->context;
    // Before the main display's surface is up (or after its context was
    // replaced): the context it takes.
    return GetMainGLESContext();
}

bool DisplaySurfaceBackend::SupportsMultisampling() const
{
    return GLESMultisampleSupported() && MainDisplayUsesGLBuffers(true);
}

bool DisplaySurfaceBackend::PresentsInDeviceFrame(const OrvixDisplaySurfaceGLES& surface, bool mainDisplay) const
{
    // Only the main display is shown on the context's surface; the others
    // are resolved and copied by the display manager's present.
    return HasGLBuffers(surface) && mainDisplay && IsGfxDevicePresent();
}

void DisplaySurfaceBackend::InitRendering(OrvixDisplaySurfaceGLES& surface, bool mainDisplay)
{
    // Every display draws with the main context: framebuffers are not
    // shared between contexts, and the device renders into the main
    // display's with the main context.
    surface.context = nullptr;
    if (DisplayUsesGLBuffers(mainDisplay))
    {
        surface.context = GetMainGLESContext();
        InitRenderingGLES();
    }
}

void DisplaySurfaceBackend::CreateSystemSurface(OrvixDisplaySurfaceGLES& surface, bool mainDisplay)
{
    if (!DisplayUsesGLBuffers(mainDisplay))
    {
        surface.systemFB = kHeadlessSystemFramebuffer;
        return;
    }
    GLESContextOwnershipScope context;
    CreateSystemRenderingSurfaceGLES(surface);
    ResyncDevice();
}

void DisplaySurfaceBackend::CreateRenderingSurface(OrvixDisplaySurfaceGLES& surface)
{
    if (!HasGLBuffers(surface))
        return;
    GLESContextOwnershipScope context;
    CreateRenderingSurfaceGLES(surface);
    ResyncDevice();
}

void DisplaySurfaceBackend::CreateDepthBuffer(OrvixDisplaySurfaceGLES& surface)
{
    if (!HasGLBuffers(surface))
        return;
    GLESContextOwnershipScope context;
    CreateSharedDepthbufferGLES(surface);
    ResyncDevice();
}

void DisplaySurfaceBackend::PreparePresent(OrvixDisplaySurfaceGLES& surface)
{
    if (!HasGLBuffers(surface) || !IsGfxDevicePresent())
        return;
    PreparePresentGLES(surface);
    ResyncDevice();
}

void DisplaySurfaceBackend::Present(OrvixDisplaySurfaceGLES& surface, bool mainDisplay)
{
    if (!HasGLBuffers(surface) || !IsGfxDevicePresent())
        return;
    if (!mainDisplay)
    {
        // Nothing shows another display here: its presented buffer holds the
        // frame. The main display's engine pair is the back buffer again.
        ResyncDevice();
        const DisplayConnection* main = s_DisplayManager != nullptr ? s_DisplayManager->mainDisplay() : nullptr;
        const OrvixDisplaySurfaceGLES* mainSurface = main != nullptr ? main->surfaceGLESRecord() : nullptr;
        if (mainSurface != nullptr && HasGLBuffers(*mainSurface))
            MakeEnginePairTheBackBuffer(*mainSurface);
        else
            PointBackBufferAtContextSurface();
        return;
    }
    PresentGLES(surface);
    ResyncDevice();
    MakeEnginePairTheBackBuffer(surface);
}

void DisplaySurfaceBackend::StartFrame(OrvixDisplaySurfaceGLES& surface)
{
    StartFrameRenderingGLES(surface);
}

void DisplaySurfaceBackend::EndFrame(OrvixDisplaySurfaceGLES& surface)
{
    EndFrameRenderingGLES(surface);
}

void DisplaySurfaceBackend::BeginMainDisplayFrame(OrvixDisplaySurfaceGLES& mainSurface)
{
    // Again each frame: a lost context forgets the device's framebuffers.
    // (Behind a device client the present puts it back, holding the context.)
    if (HasGLBuffers(mainSurface) && IsGfxDevicePresent() && IsGfxDeviceDirect())
        MakeEnginePairTheBackBuffer(mainSurface);
}

namespace
{
void DestroyHeadlessExternalSurfaces(OrvixDisplaySurfaceGLES& surface)
{
    if (!IsGfxDevicePresent())
    {
        surface.engineColorBuffer = nullptr;
        surface.engineDepthBuffer = nullptr;
        return;
    }
    ReleaseRenderBuffers(surface.engineColorBuffer, surface.engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    device.DestroyRenderSurface(surface.engineColorBuffer);
    device.DestroyRenderSurface(surface.engineDepthBuffer);
    surface.engineColorBuffer = nullptr;
    surface.engineDepthBuffer = nullptr;
}
}

void DisplaySurfaceBackend::CreateEngineSurfaces(OrvixDisplaySurfaceGLES& surface, bool mainDisplay)
{
    if (HasGLBuffers(surface))
    {
        if (!IsGfxDevicePresent())
            return;
        // Behind a device client (the main display only) these are records
        // of the device underneath, made with the context taken.
        GLESContextOwnershipScope context;
        CreateEngineRenderBuffersGLES(surface);
        if (mainDisplay)
            MakeEnginePairTheBackBuffer(surface);
        ResyncDevice();
        return;
    }
    if (mainDisplay)
    {
        // Without GL buffers the engine renders into the device's own back buffer.
        const bool device = IsGfxDevicePresent();
        surface.engineColorBuffer = device ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
        surface.engineDepthBuffer = device ? GetGfxDevice().GetBackBufferDepthSurface() : nullptr;
        return;
    }
    // Behind a device client the engine renders into device surfaces of the
    // display's rendering size, which stand for the display's buffers
    // (nothing is copied at present).
    DestroyHeadlessExternalSurfaces(surface);
    if (!IsGfxDevicePresent() || surface.targetW == 0 || surface.targetH == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const int width = static_cast<int>(surface.targetW);
    const int height = static_cast<int>(surface.targetH);
    const int samples = surface.msaaSamples > 1 ? surface.msaaSamples : 1;
    const TextureID texture = samples > 1 ? TextureID() : device.CreateTextureID();
    const uint32_t colorFlags = surface.srgb ? static_cast<uint32_t>(kSurfaceCreateSRGB) : 0u;
    surface.engineColorBuffer =
        device.CreateRenderColorSurface(texture, width, height, samples, 1, kTexDim2D, kRTFormatARGB32, colorFlags);
    // Without depth and stencil the depth surface names no storage.
    const int depthFormat = surface.disableDepthAndStencil ? kDepthFormatNone : kDepthFormat24;
    surface.engineDepthBuffer = device.CreateRenderDepthSurface(TextureID(), width, height, samples, kTexDim2D, depthFormat, 0);
    if (surface.engineColorBuffer == nullptr || surface.engineDepthBuffer == nullptr)
    {
        ErrorString("The display's rendering surfaces could not be made");
        DestroyHeadlessExternalSurfaces(surface);
    }
}

void DisplaySurfaceBackend::DestroySurface(OrvixDisplaySurfaceGLES& surface, bool mainDisplay)
{
    if (!HasGLBuffers(surface))
    {
        // The main display's surfaces are then the device's own back buffer: never destroyed here.
        if (mainDisplay)
            surface.engineColorBuffer = surface.engineDepthBuffer = nullptr;
        else
            DestroyHeadlessExternalSurfaces(surface);
        return;
    }
    // Cameras rendering into another display go back to the back buffer
    // first (none renders into the main display's pair: the engine is handed
    // the back buffer for it); then the buffers (the main display's back
    // buffer first points at the context's surface) and the device surfaces
    // over them, in that order.
    if (!mainDisplay)
        ReleaseRenderBuffers(surface.engineColorBuffer, surface.engineDepthBuffer);
    DestroyGLBuffers(surface, mainDisplay);
    {
        GLESContextOwnershipScope context;
        DestroyEngineRenderBuffersGLES(surface);
    }
    surface.engineColorBuffer = surface.engineDepthBuffer = nullptr;
    surface.systemColorBuffer = surface.systemDepthBuffer = nullptr;
}

namespace
{
bool CameraRendersInto(const Camera& camera, const RenderSurfaceBase* color, const RenderSurfaceBase* depth)
{
    if (depth != nullptr && camera.GetTargetDepthBuffer() == depth)
        return true;
    // Every colour target: a camera with several would otherwise keep the others.
    for (int i = 0; color != nullptr && i < camera.GetTargetColorBufferCount(); ++i)
        if (camera.GetTargetColorBuffer(i) == color)
            return true;
    return false;
}
}

void ReleaseRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
    if (color == nullptr && depth == nullptr)
        return;
    dynamic_array<int> cameras;
    Object::FindAllDerivedObjects(ClassID_Camera, &cameras, false);
    for (int id : cameras)
    {
        Camera* camera = ObjectCast<Camera>(Object::IDToPointer(id));
        if (camera != nullptr && CameraRendersInto(*camera, color, depth))
            camera->SetTargetTexture(nullptr);
    }
}

void SetDisplaySurfaceBackend(DisplaySurfaceBackend* backend)
{
    s_DisplayBackend = backend != nullptr ? backend : &s_HeadlessDisplayBackend;
}

DisplaySurfaceBackend& GetDisplaySurfaceBackend()
{
    return *s_DisplayBackend;
}

// --- DisplayConnection --------------------------------------------------------------------------

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    const CGRect bounds = screen->GetBounds();
    m_ScreenWidth = bounds.width * screen->GetScale();
    m_ScreenHeight = bounds.height * screen->GetScale();
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface)
        GetDisplaySurfaceBackend().DestroySurface(*m_Surface, isMainScreen());
    if (m_OwnedView)
        m_OwnedView->RemoveFromSuperview();
}

bool DisplayConnection::isMainScreen() const
{
    return m_Screen == &UIScreen::MainScreen();
}

void DisplayConnection::createWithWindow(UIWindow* window, UIView* view)
{
    m_Window = window;
    m_View = view;
    const CGRect bounds = view->GetBounds();
    const float scale = m_Screen->GetScale();
    m_ScreenWidth = std::round(bounds.width) * scale;
    m_ScreenHeight = std::round(bounds.height) * scale;
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (isMainScreen())
    {
        ErrorString("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (m_View != nullptr)
        return;
    const CGRect bounds = m_Screen->GetBounds();
    m_OwnedWindow.reset(new UIWindow(bounds));
    m_OwnedView.reset(useForRendering ? new OrvixRenderingView(bounds) : new UIView(bounds));
    createWithWindow(m_OwnedWindow.get(), m_OwnedView.get());
    if (showRightAway)
    {
        m_OwnedWindow->AddSubview(m_OwnedView.get());
        m_OwnedWindow->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window != nullptr)
        m_Window->SetHidden(!show);
}

void DisplayConnection::initRendering()
{
    if (m_Surface)
        return;
    m_Surface.reset(new OrvixDisplaySurfaceGLES());
    *m_Surface = OrvixDisplaySurfaceGLES();
    m_Surface->api = OrvixSelectedRenderingAPI();
    m_Surface->layer = m_View;
    GetDisplaySurfaceBackend().InitRendering(*m_Surface, isMainScreen());
}

OrvixDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (m_Surface && m_Surface->api == apiMetal)
    {
        ErrorString("_surface->api != apiMetal");
        return nullptr;
    }
    return m_Surface.get();
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    initRendering();
    DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    OrvixDisplaySurfaceGLES& surface = *m_Surface;

    const float scale = m_Screen->GetScale();
    if (m_View != nullptr)
    {
        const CGRect bounds = m_View->GetBounds();
        m_ScreenWidth = bounds.width * scale;
        m_ScreenHeight = bounds.height * scale;
    }
    const unsigned newSystemW = static_cast<unsigned>(m_ScreenWidth);
    const unsigned newSystemH = static_cast<unsigned>(m_ScreenHeight);
    const bool systemChanged = newSystemW != surface.systemW || newSystemH != surface.systemH;
    const bool multisampling = backend.SupportsMultisampling();
    const bool msaaChanged = multisampling && params.msaaSampleCount != surface.msaaSamples;

    bool recreateTarget = false;
    bool recreateDepth = false;
    if ((params.renderW > 0 && static_cast<unsigned>(params.renderW) != surface.targetW) ||
        (params.renderH > 0 && static_cast<unsigned>(params.renderH) != surface.targetH) ||
        (params.renderW <= 0 && surface.targetW != surface.systemW) ||
        (params.renderH > 0 && systemChanged) ||
        (params.renderH <= 0 && (surface.targetH != surface.systemH || systemChanged)))
    {
        recreateTarget = true;
        recreateDepth = true;
    }
    else
    {
        recreateDepth = msaaChanged || params.disableDepthAndStencil != surface.disableDepthAndStencil;
        recreateTarget = msaaChanged || params.useCVTextureCache != surface.useCVTextureCache;
    }

    surface.disableDepthAndStencil = params.disableDepthAndStencil;
    surface.systemW = newSystemW;
    surface.systemH = newSystemH;
    surface.targetW = params.renderW > 0 ? static_cast<unsigned>(params.renderW) : surface.systemW;
    surface.targetH = params.renderH > 0 ? static_cast<unsigned>(params.renderH) : surface.systemH;
    surface.msaaSamples = multisampling ? params.msaaSampleCount : 0;
    surface.useCVTextureCache = params.useCVTextureCache;
    surface.srgb = params.srgb;

    const bool mainDisplay = isMainScreen();
    bool systemRecreated = false;
    if (systemChanged || surface.systemFB == 0)
    {
        backend.CreateSystemSurface(surface, mainDisplay);
        systemRecreated = true;
    }
    if (recreateTarget)
        backend.CreateRenderingSurface(surface);
    if (recreateDepth)
        backend.CreateDepthBuffer(surface);
    // A new depth buffer alone also needs new engine surfaces: the old depth
    // surface would still name the buffer just destroyed.
    if (systemRecreated || recreateTarget || recreateDepth)
        backend.CreateEngineSurfaces(surface, mainDisplay);
}

void DisplayConnection::requestRenderingResolution(float width, float height)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::present()
{
    if (!m_Surface)
        return;
    DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    const bool mainDisplay = isMainScreen();
    if (!backend.PresentsInDeviceFrame(*m_Surface, mainDisplay))
    {
        backend.PreparePresent(*m_Surface);
        backend.Present(*m_Surface, mainDisplay);
    }
    if (!m_NeedRecreateSurface)
        return;
    RenderingSurfaceParams params;
    params.msaaSampleCount = m_Surface->msaaSamples;
    params.renderW = static_cast<int>(m_RequestedWidth);
    params.renderH = static_cast<int>(m_RequestedHeight);
    params.srgb = m_Surface->srgb;
    params.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
    params.useCVTextureCache = m_Surface->cvTextureCache != nullptr ? 1 : 0;
    recreateSurface(params);
    m_NeedRecreateSurface = false;
    m_RequestedWidth = static_cast<float>(m_Surface->targetW);
    m_RequestedHeight = static_cast<float>(m_Surface->targetH);
}

// --- DisplayManager -----------------------------------------------------------------------------

void DisplayManager::Initialize()
{
    if (s_DisplayManager != nullptr)
    {
        ErrorString("[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_DisplayManager = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (s_DisplayManager == nullptr)
        s_DisplayManager = new DisplayManager();
    return *s_DisplayManager;
}

void DisplayManager::Destroy()
{
    delete s_DisplayManager;
    s_DisplayManager = nullptr;
}

DisplayManager::DisplayManager()
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(this, UIScreenDidConnectNotification,
                       [this](const NSNotification& notification) { screenDidConnect(notification); });
    center.AddObserver(this, UIScreenDidDisconnectNotification,
                       [this](const NSNotification& notification) { screenDidDisconnect(notification); });
    for (UIScreen* screen : UIScreen::Screens())
        registerScreen(screen);
    m_MainDisplay = display(&UIScreen::MainScreen());
    // The one instance answers the scripts' displays (a second install is reported).
    (void)GetDisplayServicesSlot().Install(&s_DisplayManagerServices);
    SetGLESDisplayPresentSteps(&PrepareDisplaysInDeviceFrame, &PresentDisplaysInDeviceFrame);
}

DisplayManager::~DisplayManager()
{
    SetGLESDisplayPresentSteps(nullptr, nullptr);
    GetDisplayServicesSlot().Uninstall(&s_DisplayManagerServices);
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
}

void DisplayManager::registerScreen(UIScreen* screen)
{
    if (display(screen) != nullptr)
        return;
    m_Displays.emplace_back(new DisplayConnection(screen));
}

DisplayConnection* DisplayManager::display(const UIScreen* screen) const
{
    for (const std::unique_ptr<DisplayConnection>& connection : m_Displays)
    {
        if (connection->screen() == screen)
            return connection.get();
    }
    return nullptr;
}

void DisplayManager::updateDisplayListInOrvix()
{
    UpdateDisplayList();
}

void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (const std::unique_ptr<DisplayConnection>& connection : m_Displays)
    {
        if (connection->surface() != nullptr)
            block(*connection);
    }
}

void DisplayManager::prepareRendering()
{
    // OpenGL ES starts no per-display frame; the main display's frame makes
    // its engine pair the back buffer.
    if (m_MainDisplay == nullptr || m_MainDisplay->surface() == nullptr || !IsGfxDevicePresent())
        return;
    DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    enumerateDisplaysWithBlock([&backend](DisplayConnection& connection) { backend.StartFrame(*connection.surfaceGLESRecord()); });
    backend.BeginMainDisplayFrame(*m_MainDisplay->surfaceGLESRecord());
}

void DisplayManager::teardownRendering()
{
    // Nothing ends per display with OpenGL ES.
    if (m_MainDisplay == nullptr || m_MainDisplay->surface() == nullptr || !IsGfxDevicePresent())
        return;
    DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    enumerateDisplaysWithBlock([&backend](DisplayConnection& connection) { backend.EndFrame(*connection.surfaceGLESRecord()); });
    backend.EndMainDisplayFrame();
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

bool DisplayManager::preparePresentInDeviceFrame()
{
    DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    bool prepared = false;
    enumerateDisplaysWithBlock([&backend, &prepared](DisplayConnection& connection) {
        OrvixDisplaySurfaceGLES& surface = *connection.surfaceGLESRecord();
        if (!backend.PresentsInDeviceFrame(surface, connection.isMainScreen()))
            return;
        backend.PreparePresent(surface);
        prepared = true;
    });
    return prepared;
}

void DisplayManager::presentInDeviceFrame()
{
    DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    enumerateDisplaysWithBlock([&backend](DisplayConnection& connection) {
        OrvixDisplaySurfaceGLES& surface = *connection.surfaceGLESRecord();
        if (backend.PresentsInDeviceFrame(surface, connection.isMainScreen()))
            backend.Present(surface, true);
    });
}

void DisplayManager::screenDidConnect(const NSNotification& notification)
{
    registerScreen(static_cast<UIScreen*>(const_cast<void*>(notification.object)));
    updateDisplayListInOrvix();
}

void DisplayManager::screenDidDisconnect(const NSNotification& notification)
{
    const UIScreen* screen = static_cast<const UIScreen*>(notification.object);
    for (size_t i = 0; i < m_Displays.size(); ++i)
    {
        DisplayConnection& connection = *m_Displays[i];
        if (connection.screen() != screen)
            continue;
        const OrvixDisplaySurfaceBase* surface = connection.surface();
        // Cameras rendering into this display's buffers go back to the device's own.
        if (surface != nullptr && IsGfxDevicePresent() && surface->engineColorBuffer != nullptr)
        {
            GfxDevice& device = GetGfxDevice();
            if (device.GetBackBufferColorSurface() == surface->engineColorBuffer)
                device.SetBackBufferColorSurface(nullptr);
            if (device.GetBackBufferDepthSurface() == surface->engineDepthBuffer)
                device.SetBackBufferDepthSurface(nullptr);
        }
        if (m_MainDisplay == &connection)
            m_MainDisplay = nullptr;
        m_Displays.erase(m_Displays.begin() + static_cast<std::ptrdiff_t>(i));
        updateDisplayListInOrvix();
        return;
    }
}

// --- The engine's side --------------------------------------------------------------------------

int DisplayManagerDisplayCount()
{
    return static_cast<int>(DisplayManager::Instance().displayCount());
}

bool DisplayManagerDisplayAvailable(void* screen)
{
    return DisplayManager::Instance().displayAvailable(static_cast<UIScreen*>(screen));
}

void DisplayManagerEnsureDisplayRendering(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    if (connection->view() == nullptr)
        connection->createView(true);
    // Either API's backend marks a made system surface in systemFB.
    const OrvixDisplaySurfaceGLES* surface = connection->surfaceGLESRecord();
    if (surface != nullptr && surface->systemFB != 0)
        return;
    RenderingSurfaceParams params;
    params.msaaSampleCount = 0;
    params.renderW = -1;
    params.renderH = -1;
    // External displays render in linear colour: no sRGB buffers.
    params.srgb = 0;
    params.disableDepthAndStencil = GetDisableDepthAndStencil() ? 1 : 0;
    params.useCVTextureCache = 0;
    connection->recreateSurface(params);
    GetDisplaySurfaceBackend().MakeMainContextCurrent();
}

void DisplayManagerSystemExtents(void* screen, int* w, int* h)
{
    DisplayConnection* connection = DisplayManager::Instance().display(static_cast<UIScreen*>(screen));
    DisplayManagerEnsureDisplayRendering(connection);
    const OrvixDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    if (w != nullptr)
        *w = surface != nullptr ? static_cast<int>(surface->systemW) : 0;
    if (h != nullptr)
        *h = surface != nullptr ? static_cast<int>(surface->systemH) : 0;
}

void DisplayManagerRenderingBuffers(void* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = DisplayManager::Instance().display(static_cast<UIScreen*>(screen));
    DisplayManagerEnsureDisplayRendering(connection);
    const OrvixDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    RenderSurfaceBase* engineColor = surface != nullptr ? surface->engineColorBuffer : nullptr;
    RenderSurfaceBase* engineDepth = surface != nullptr ? surface->engineDepthBuffer : nullptr;
    // The main display's pair is the device's back buffer, which the device
    // keeps as records of its own (a device client's are the only ones the
    // engine may hand it): the engine gets those.
    if (engineColor != nullptr && connection->isMainScreen() && IsGfxDevicePresent())
    {
        engineColor = GetGfxDevice().GetBackBufferColorSurface();
        engineDepth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    if (color != nullptr)
        *color = engineColor;
    if (depth != nullptr)
        *depth = engineDepth;
}

void DisplayManagerSetRenderingResolution(void* screen, int w, int h)
{
    DisplayConnection* connection = DisplayManager::Instance().display(static_cast<UIScreen*>(screen));
    if (connection == nullptr)
        return;
    DisplayManagerEnsureDisplayRendering(connection);
    if (connection->isMainScreen())
        RequestRenderingResolutionMain(static_cast<unsigned>(w), static_cast<unsigned>(h));
    else
        connection->requestRenderingResolution(static_cast<float>(w), static_cast<float>(h));
}

std::vector<void*> CollectAvailableDisplays()
{
    std::vector<void*> displays;
    for (UIScreen* screen : UIScreen::Screens())
    {
        if (DisplayManagerDisplayAvailable(screen))
            displays.push_back(screen);
    }
    return displays;
}

void UpdateDisplayList()
{
    RaiseDisplaysUpdated();
    const std::vector<void*> displays = CollectAvailableDisplays();
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || !IsScriptingRuntimeInitialized())
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.display_RecreateDisplayList.method == nullptr)
        return;
    ScriptingArrayPtr array = ScriptingArrayNew(common.systemIntPtr, sizeof(void*), displays.size());
    if (array == nullptr)
        return;
    for (size_t i = 0; i < displays.size(); ++i)
        *static_cast<void**>(GetScriptingArrayElementPtr(array, i, sizeof(void*))) = displays[i];
    ScriptingInvocation invocation(common.display_RecreateDisplayList);
    invocation.AddArray(array);
    invocation.Invoke();
}
