#pragma once
#include <functional>
#include <memory>
#include <vector>

struct RenderSurfaceBase;
class UIScreen;
class UIView;
class UIWindow;
struct NSNotification;

enum
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4
};

// What every display surface holds, whichever API made it. Zero-filled when
// created; rebuilt in place, so a pointer to it stays valid for the run.
struct OrvixDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer; // what the engine renders into
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer; // the presented buffer; null when the engine renders straight into it
    RenderSurfaceBase* systemDepthBuffer;
    void* cvTextureCache;        // only with useCVTextureCache
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    unsigned targetW, targetH;   // rendering size, pixels
    unsigned systemW, systemH;   // presented size, pixels
    int msaaSamples;             // 0 or 1: none
    int useCVTextureCache;
    int srgb;
    int disableDepthAndStencil;
    int allowScreenshot;
    int api;                     // apiOpenGLES2, apiOpenGLES3 or apiMetal
};

// There is no Metal device here: the OpenGL ES record is the only kind.
struct OrvixDisplaySurfaceGLES : OrvixDisplaySurfaceBase
{
    void* layer;   // the view the buffers present to (not owned)
    void* context; // the display's context
    unsigned systemFB, systemColorRB, targetFB, targetColorRT, msaaFB, msaaColorRB, depthRB;
    unsigned colorFormat, depthFormat;
    // Without a framebuffer blit (OpenGL ES 2): the program that draws a
    // texture over a framebuffer, and the copy of the system buffer the
    // present draws.
    unsigned copyProgram, presentCopyRT;
};

// A rebuild request. renderW/renderH <= 0 mean the presented size.
struct RenderingSurfaceParams
{
    int msaaSampleCount;
    int renderW;
    int renderH;
    int srgb;
    int disableDepthAndStencil;
    int useCVTextureCache;
};
static_assert(sizeof(RenderingSurfaceParams) == 24, "six 32-bit ints; render plug-ins fill it");

// The buffer-making side of a display surface. The connection decides what
// to rebuild; the backend makes it. The default backend is the headless
// OpenGL ES display. Over the OpenGL ES device every display has the GL
// buffers of GlesHelper.h with the engine's device surfaces over them. The
// main display's engine pair is made the device's back buffer (it draws into
// the multisample, target or system framebuffer), and the device's present
// resolves, copies and shows the system buffer before its swap; behind a
// device client the same, its GL calls made with the context taken. Another
// display is resolved and copied at the display manager's present and shown
// nowhere (no window shows it here); behind a device client, which knows
// only its own records, its buffers are device surfaces of its rendering size.
class DisplaySurfaceBackend
{
public:
    virtual ~DisplaySurfaceBackend() {}
    virtual bool SupportsMultisampling() const;
    // True when the surface is presented inside the device's present (before
    // its read-back and swap) rather than by the display manager's present.
    virtual bool PresentsInDeviceFrame(const OrvixDisplaySurfaceGLES& surface, bool mainDisplay) const;
    virtual void InitRendering(OrvixDisplaySurfaceGLES& surface, bool mainDisplay);
    virtual void CreateSystemSurface(OrvixDisplaySurfaceGLES& surface, bool mainDisplay);
    virtual void CreateRenderingSurface(OrvixDisplaySurfaceGLES& surface);
    virtual void CreateDepthBuffer(OrvixDisplaySurfaceGLES& surface);
    virtual void CreateEngineSurfaces(OrvixDisplaySurfaceGLES& surface, bool mainDisplay);
    virtual void PreparePresent(OrvixDisplaySurfaceGLES& surface);
    virtual void Present(OrvixDisplaySurfaceGLES& surface, bool mainDisplay);
    virtual void DestroySurface(OrvixDisplaySurfaceGLES& surface, bool mainDisplay);
    virtual void MakeMainContextCurrent() {}
    // Each display starts and ends the frame, then the main display once
    // (the headless display makes the main display's engine pair the back buffer).
    virtual void StartFrame(OrvixDisplaySurfaceGLES& surface);
    virtual void EndFrame(OrvixDisplaySurfaceGLES& surface);
    virtual void BeginMainDisplayFrame(OrvixDisplaySurfaceGLES& mainSurface);
    virtual void EndMainDisplayFrame() {}
};
// Before a display's buffers go away: waits for the GPU, then every loaded
// camera rendering into one of them renders to the back buffer again.
void ReleaseRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Null restores the headless backend (not owned; main thread).
void SetDisplaySurfaceBackend(DisplaySurfaceBackend* backend);
DisplaySurfaceBackend& GetDisplaySurfaceBackend();

// Stands for the layer-backed framebuffer of the headless display (the
// pbuffer is the context's default framebuffer, whose name 0 would read as
// "not made").
const unsigned kHeadlessSystemFramebuffer = 0xFFFFFFFFu;

// One screen: its window, view and rendering surface.
class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();

    // The main screen: the controller's own window and engine view (not owned).
    void createWithWindow(UIWindow* window, UIView* view);
    // External screens: a window and view of the screen's bounds, owned here.
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(RenderingSurfaceParams params);
    // Takes effect after the next present.
    void requestRenderingResolution(float width, float height);
    void present();

    UIScreen* screen() const { return m_Screen; }
    UIWindow* window() const { return m_Window; }
    UIView* view() const { return m_View; }
    float screenWidth() const { return m_ScreenWidth; }
    float screenHeight() const { return m_ScreenHeight; }
    float requestedRenderingWidth() const { return m_RequestedWidth; }
    float requestedRenderingHeight() const { return m_RequestedHeight; }
    bool isMainScreen() const;
    // Null until initRendering.
    OrvixDisplaySurfaceBase* surface() const { return m_Surface.get(); }
    OrvixDisplaySurfaceGLES* surfaceGLES() const;
    // The record the display backend works on, whatever the API (null until initRendering).
    OrvixDisplaySurfaceGLES* surfaceGLESRecord() const { return m_Surface.get(); }

private:
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    UIScreen* m_Screen;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    std::unique_ptr<UIWindow> m_OwnedWindow; // external screens only
    std::unique_ptr<UIView> m_OwnedView;
    float m_ScreenWidth = 0.0f; // pixels
    float m_ScreenHeight = 0.0f;
    std::unique_ptr<OrvixDisplaySurfaceGLES> m_Surface;
    bool m_NeedRecreateSurface = false;
    float m_RequestedWidth = -1.0f;
    float m_RequestedHeight = -1.0f;
};

// The connections of every known screen, following connects and disconnects.
// One per process; main thread.
class DisplayManager
{
public:
    // Creates the instance (a second call reports and keeps the first).
    static void Initialize();
    // The instance, created on first use.
    static DisplayManager& Instance();
    // Drops the instance (tests, shutdown).
    static void Destroy();

    size_t displayCount() const { return m_Displays.size(); }
    bool displayAvailable(const UIScreen* screen) const { return display(screen) != nullptr; }
    DisplayConnection* display(const UIScreen* screen) const;
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }

    void updateDisplayListInOrvix();
    // Connections with a surface, in connection order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void prepareRendering();
    void teardownRendering();
    void present();
    // The displays presented inside the device's present: resolve and copy
    // (true when one did, its system buffer then the back buffer), then show.
    bool preparePresentInDeviceFrame();
    void presentInDeviceFrame();

    void screenDidConnect(const NSNotification& notification);
    void screenDidDisconnect(const NSNotification& notification);

private:
    DisplayManager();
    ~DisplayManager();
    void registerScreen(UIScreen* screen);

    // Connection order; the map of screens is short enough to walk.
    std::vector<std::unique_ptr<DisplayConnection> > m_Displays;
    DisplayConnection* m_MainDisplay = nullptr;
};

// --- What the engine calls (screens as opaque pointers) ---------------------------------------
int DisplayManagerDisplayCount();
bool DisplayManagerDisplayAvailable(void* screen);
void DisplayManagerSystemExtents(void* screen, int* w, int* h);
void DisplayManagerRenderingBuffers(void* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void DisplayManagerSetRenderingResolution(void* screen, int w, int h);
void DisplayManagerEnsureDisplayRendering(DisplayConnection* connection);

// The screens the engine is told about: those the display manager has a
// connection for, in the platform's screen order.
std::vector<void*> CollectAvailableDisplays();
// Raises the displays-updated event and hands the list to the scripts'
// display list (nothing reaches scripts without a running managed runtime).
void UpdateDisplayList();
