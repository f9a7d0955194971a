/*
 * Keeps the main display's drawing surface in step with the view's size, orientation and the
 * engine's settings. Layout and rotation only record a new size and set m_RecreateView;
 * didRotate() or recreateGLESSurfaceIfNeeded() then rebuilds through recreateGLESSurface(), which
 * also gives the engine the new buffers. The view registers itself as the engine view and passes
 * its touches to the input code. InitializeForAPI() has to run before a view is constructed,
 * because the layer class is read only then.
 */
#include "Classes/UI/OrvixView.h"

#include <algorithm>

#include "Classes/OrvixAppController.h"
#include "Classes/Orvix/DisplayManager.h"
#include "Classes/Orvix/GlesHelper.h"
#include "Classes/Orvix/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Metal/MTLLayer.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UITouch.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/Display/EngineView.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
// Shared by the whole process. While it is null, new views use a plain CALayer and get no Metal
// layer.
const char* s_RenderingLayerClass = nullptr;
const char* const kMetalLayerClass = "CAMetalLayer";
}

OrvixRenderingView::OrvixRenderingView(const CGRect& frame)
    : UIView(frame), m_LayerClass(s_RenderingLayerClass != nullptr ? s_RenderingLayerClass : "CALayer")
{
    if (m_LayerClass == kMetalLayerClass)
        m_MetalLayer = CAMetalLayer::New();
}

const char* OrvixRenderingView::layerClass()
{
    return s_RenderingLayerClass;
}

// Views that already exist keep the layer class they were built with.
void OrvixRenderingView::InitializeForAPI(int api)
{
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        s_RenderingLayerClass = "CAEAGLLayer";
    else
        s_RenderingLayerClass = api == apiMetal ? kMetalLayerClass : nullptr;
}

int GetSurfaceSampleCount(int defaultCount)
{
    RenderSettingsServices& quality = GetRenderSettingsServices();
    if (!quality.HasQualitySettings())
        return defaultCount;
    // Limits the setting to 0 to 4: 8 becomes 4 and -1 becomes 0.
    return std::min(std::max(quality.GetAntiAliasing(), 0), 4);
}

bool IsLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetActiveColorSpace() == 1;
}

RenderingSurfaceParams BuildMainSurfaceParams()
{
    // Both the rebuild and the test for whether one is needed start from these values, so they
    // compare like with like.
    RenderingSurfaceParams params;
    params.msaaSampleCount = GetSurfaceSampleCount(0);
    GetRequestedRenderingResolution(params.renderW, params.renderH);
    params.srgb = IsLinearColorSpace() ? 1 : 0;
    params.disableDepthAndStencil = GetDisableDepthAndStencil() ? 1 : 0;
    params.useCVTextureCache = 0;
    return params;
}

void SetEngineBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (IsGLESDeviceUnderneath() && color != device.GetBackBufferColorSurface())
    {
        // Surfaces over the display's GL buffers: the OpenGL ES device's
        // back buffer takes them (its records stay the ones the engine holds).
        GLESContextOwnershipScope context;
        SetBackBufferGLES(color, depth);
    }
    else
    {
        if (color != nullptr)
            device.SetBackBufferColorSurface(color);
        if (depth != nullptr)
            device.SetBackBufferDepthSurface(depth);
    }
    // The engine's screen size follows the color surface, which can differ from the view's pixel
    // size when another rendering resolution is requested.
    if (color != nullptr)
        SetScreenSize(static_cast<unsigned>(color->width), static_cast<unsigned>(color->height));
}

OrvixView::OrvixView(const CGRect& frame) : OrvixView(frame, 1.0f)
{
}

OrvixView::OrvixView(const CGRect& frame, float scale) : OrvixRenderingView(frame)
{
    initImpl(frame, scale);
    // Registered after initImpl(), so the engine view already has its scale and surface size.
    SetEngineView(this);
}

OrvixView* OrvixView::initFromMainScreen()
{
    // The screen's native scale where it has one; this platform's screens
    // have their scale only.
    const UIScreen& screen = UIScreen::MainScreen();
    // The caller owns the new view.
    return new OrvixView(screen.GetBounds(), screen.GetScale());
}

void OrvixView::initImpl(const CGRect& frame, float scale)
{
    // Set before the size update below, which multiplies by it.
    m_ContentScale = scale;
    // The drawables are read back as well as presented.
    if (CAMetalLayer* layer = metalLayer())
        layer->framebufferOnly = false;
    onUpdateSurfaceSize(frame.width, frame.height);
}

OrvixView::~OrvixView()
{
    // A newer view may have registered since; only this view's own registration is withdrawn.
    if (GetEngineView() == this)
        SetEngineView(nullptr);
}

void OrvixView::onUpdateSurfaceSize(float width, float height)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    // Points become pixels, with fractions cut off: 320 x 480 at scale 2 gives 640 x 960.
    const unsigned pixelWidth = static_cast<unsigned>(width * m_ContentScale);
    const unsigned pixelHeight = static_cast<unsigned>(height * m_ContentScale);
    // The screen manager receives the current orientation and its answer replaces it, so
    // m_CurOrientation can change on a plain size update too.
    m_CurOrientation = UpdateScreenSizeAndOrientation(pixelWidth, pixelHeight, m_CurOrientation);
    if (CAMetalLayer* layer = metalLayer())
    {
        layer->drawableWidth = static_cast<int>(pixelWidth);
        layer->drawableHeight = static_cast<int>(pixelHeight);
    }
}

void OrvixView::layoutSubviews()
{
    const CGRect bounds = GetBounds();
    // Compared before onUpdateSurfaceSize() overwrites the stored size. The flag is only raised
    // here; no surface is rebuilt during layout.
    if (bounds.width != m_SurfaceWidth || bounds.height != m_SurfaceHeight)
        m_RecreateView = true;
    onUpdateSurfaceSize(bounds.width, bounds.height);
}

void OrvixView::willRotateToOrientation(int toOrientation, int fromOrientation)
{
    const int to = ConvertToIosScreenOrientation(toOrientation);
    const int from = ConvertToIosScreenOrientation(fromOrientation);
    if (from == 0)
    {
        // At start-up there is nothing to turn from, so the orientation is taken as given.
        m_CurOrientation = to;
        // The screen manager learns the start-up orientation with the size.
        onUpdateSurfaceSize(m_SurfaceWidth, m_SurfaceHeight);
        return;
    }
    // The content turns by the same angle as the interface: content in 1 with the interface going
    // from 1 to 3 ends in 3. The size is untouched; layout updates that.
    m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(from, to));
}

void OrvixView::didRotate()
{
    // A turn that keeps the size, such as portrait to upside down, leaves the flag clear and keeps
    // the surface.
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    OrvixAppController* controller = GetAppController();
    // Puts a frame in the new shape on the screen right away, unless the engine has not started or
    // the player is paused.
    if (controller != nullptr && GetShellState().engineStarted && !PlayerIsPaused())
        controller->renderFrame();
}

void OrvixView::recreateGLESSurfaceIfNeeded()
{
    const RenderingSurfaceParams params = BuildMainSurfaceParams();
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const OrvixDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // Without a surface there is nothing to compare, so only the flag decides.
    if (surface == nullptr)
    {
        if (m_RecreateView)
            recreateGLESSurface();
        return;
    }
    // A requested size of 0 or less is the presented size.
    const unsigned wantW = params.renderW > 0 ? static_cast<unsigned>(params.renderW) : surface->systemW;
    const unsigned wantH = params.renderH > 0 ? static_cast<unsigned>(params.renderH) : surface->systemH;
    // The sample count takes part only when the backend supports multisampling; otherwise a count
    // it cannot provide would call for a rebuild.
    const bool multisampling = GetDisplaySurfaceBackend().SupportsMultisampling();
    if (m_RecreateView || surface->targetW != wantW || surface->targetH != wantH ||
        surface->disableDepthAndStencil != params.disableDepthAndStencil ||
        (multisampling && surface->msaaSamples != params.msaaSampleCount) || surface->srgb != params.srgb)
        recreateGLESSurface();
}

void OrvixView::recreateGLESSurface()
{
    OrvixShellState& state = GetShellState();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (!state.gfxInited || main == nullptr)
    {
        // Nothing can be rebuilt yet. The request is dropped rather than kept, so a later rebuild
        // needs a new size change, a settings mismatch or a direct call.
        m_RecreateView = false;
        return;
    }
    // Not const: the delegate gets a pointer to these and can change them before the surface is
    // made.
    RenderingSurfaceParams params = BuildMainSurfaceParams();
    OrvixAppController* controller = GetAppController();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (delegate != nullptr)
        delegate->onBeforeMainDisplaySurfaceRecreate(&params);
    main->recreateSurface(params);
    const OrvixDisplaySurfaceBase* surface = main->surface();
    // The engine must receive the new buffers before the delegate's second call and the frame
    // below, which would otherwise work with the replaced ones.
    SetEngineBackBuffer(surface->engineColorBuffer, surface->engineDepthBuffer);
    if (delegate != nullptr)
        delegate->onAfterMainDisplaySurfaceRecreate();
    // Fills the new surface with a frame without presenting it, once the engine is running.
    if (state.engineStarted && controller != nullptr)
        controller->renderFrameWithoutPresent();
    m_RecreateView = false;
}

void OrvixView::touchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    // All four touch handlers forward the same way, the changed touches plus the event's full set,
    // so the kind of change is not passed separately.
    UpdateTouches(touches, event.allTouches);
}

void OrvixView::touchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void OrvixView::touchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void OrvixView::touchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}
