/*
 * Owns the EGL side of rendering: one display connection, one main context and one back buffer,
 * all kept in s_GLES, with a small table that reaches the context by index. PrepareGLESView runs
 * the whole sequence: open the display, choose a config, make the context, settle the resolution
 * with the host, create the back buffer and bind both. A native window has to be open before the
 * display is, because that choice holds until DestroyMainGLESContext.
 */
#include "Platform/UIKit/Display/OrvixGLES.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/Log/PlatformLog.h"
#include "Platform/UIKit/Display/GLESDisplayHost.h"
#include "Platform/UIKit/Display/NativeWindow.h"

// The screen and the cameras are the engine's: the hooks reach them through
// the host its core installs (GLESDisplayHost.h).
namespace
{
enum
{
    kMaxGLESContexts = 4,
    kDefaultDisplayWidth = 640,
    kDefaultDisplayHeight = 480
};

// The EGL side of the one display: the display connection, the config the
// main context was made with, the main context and its pbuffer back buffer.
struct GLESDisplayState
{
    // Set only once eglInitialize has succeeded, so any other value than EGL_NO_DISPLAY is an
    // initialised display.
    EGLDisplay display = EGL_NO_DISPLAY;
    // Kept because back buffers and shared contexts are created later with the same config as the
    // main context.
    EGLConfig config = nullptr;
    EGLContext mainContext = EGL_NO_CONTEXT;
    EGLSurface backBuffer = EGL_NO_SURFACE;
    // The size is 0 x 0 while there is no back buffer.
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    // Copies of mainContext, filled in on demand. They own nothing, so emptying a slot destroys no
    // context.
    EGLContext slots[kMaxGLESContexts] = {};
    int currentIndex = 0;
    int selectedAPI = 0;
    int displayWidth = kDefaultDisplayWidth;
    int displayHeight = kDefaultDisplayHeight;
};
GLESDisplayState s_GLES;

const char* DescribeEGLError(EGLint error)
{
    switch (error)
    {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
        default: return "EGL error";
    }
}

void ReportEGLFailure(const char* what)
{
    char message[256];
    // eglGetError returns the state of this thread's last EGL call and resets it, so a failure has
    // to be reported before any other EGL call is made.
    snprintf(message, sizeof(message), "%s failed: %s", what, DescribeEGLError(eglGetError()));
    PlatformErrorString(message);
}

bool HasClientExtension(const char* name)
{
    // Asking without a display gives the client extensions, which are known before any display is
    // open. Where EGL does not support this query the answer is null and every extension counts as
    // absent.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return extensions != nullptr && ExtensionListContains(extensions, name);
}

#ifdef ORVIX_SANITIZE
int KeepDriverModuleLoaded(dl_phdr_info* info, size_t, void*)
{
    // Matches modules by the last 7 characters: "swrast_dri.so" has 13, so the comparison starts
    // at offset 6.
    const char* name = info->dlpi_name;
    const size_t length = name != nullptr ? strlen(name) : 0;
    // RTLD_NOLOAD touches only a module that is already loaded, and RTLD_NODELETE then keeps it
    // loaded for the rest of the process.
    if (length > 7 && strcmp(name + length - 7, "_dri.so") == 0)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero tells dl_iterate_phdr to go on to the next module.
    return 0;
}
#endif

// With a native window the display is the window's X11 one; headless, the
// surfaceless platform needs no window system; without either the default
// display is tried.
bool OpenDisplay()
{
    if (s_GLES.display != EGL_NO_DISPLAY)
        return true;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (HasNativeWindow())
    {
        PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Both checks are needed: eglGetProcAddress may return an address for a function the
        // implementation does not support.
        if (getPlatformDisplay != nullptr && HasClientExtension("EGL_EXT_platform_x11"))
            display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, GetNativeWindowDisplay(), nullptr);
    }
    else if (HasClientExtension("EGL_MESA_platform_surfaceless"))
    {
        PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // Reached with no display also when the platform call above was available but failed.
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY)
    {
        ReportEGLFailure("Opening the EGL display");
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    // On failure s_GLES.display stays unset, so the next call tries again from the start.
    if (!eglInitialize(display, &major, &minor))
    {
        ReportEGLFailure("eglInitialize");
        return false;
    }
#ifdef ORVIX_SANITIZE
    // Mesa's driver module keeps blocks in its globals that it never frees
    // and is unloaded by eglTerminate; LeakSanitizer then counts them as
    // leaks of unknown origin. Kept loaded, they stay reachable as in any
    // process that ends with its driver in place; leaks of our own remain.
    dl_iterate_phdr(KeepDriverModuleLoaded, nullptr);
#endif
    s_GLES.display = display;
    return true;
}

void DestroyBackBuffer()
{
    if (s_GLES.backBuffer != EGL_NO_SURFACE)
        eglDestroySurface(s_GLES.display, s_GLES.backBuffer);
    s_GLES.backBuffer = EGL_NO_SURFACE;
    s_GLES.backBufferWidth = 0;
    s_GLES.backBufferHeight = 0;
}

bool CreateBackBuffer(int width, int height)
{
    // The old surface goes first, since EGL allows only one window surface on a native window. If
    // creating the new one fails, there is no back buffer and its size is 0 x 0.
    DestroyBackBuffer();
    if (HasNativeWindow())
    {
        // The window takes the rendering resolution; its surface is the back buffer.
        ResizeNativeWindow(width, height);
        s_GLES.backBuffer = eglCreateWindowSurface(s_GLES.display, s_GLES.config,
                                                   static_cast<EGLNativeWindowType>(GetNativeWindowHandle()), nullptr);
    }
    else
    {
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        s_GLES.backBuffer = eglCreatePbufferSurface(s_GLES.display, s_GLES.config, attributes);
    }
    if (s_GLES.backBuffer == EGL_NO_SURFACE)
    {
        ReportEGLFailure("Creating the back buffer");
        return false;
    }
    s_GLES.backBufferWidth = width;
    s_GLES.backBufferHeight = height;
    return true;
}

int ResolveContextIndex(int index)
{
    // A negative index stands for the slot made current last.
    return index < 0 ? s_GLES.currentIndex : index;
}

// Makes sure the slot holds a context. An empty one takes the main context, so indices 0 to 3 all
// lead to that same context; false means the index is out of range or there is no main context
// yet.
bool FillContextSlot(int index)
{
    if (index < 0 || index >= kMaxGLESContexts)
        return false;
    if (s_GLES.slots[index] == EGL_NO_CONTEXT)
        s_GLES.slots[index] = s_GLES.mainContext;
    return s_GLES.slots[index] != EGL_NO_CONTEXT;
}

}

int OrvixSelectedRenderingAPI()
{
    return s_GLES.selectedAPI;
}

void SetOrvixSelectedRenderingAPI(int api)
{
    s_GLES.selectedAPI = api;
}

bool CreateMainGLESContext(int api)
{
    // The number is also passed to EGL as the client version, and only OpenGL ES 2 and 3 are
    // supported here.
    if (api != 2 && api != 3)
        return false;
    if (!OpenDisplay())
        return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        ReportEGLFailure("eglBindAPI");
        return false;
    }
    // The config has to fit the kind of surface CreateBackBuffer will make, so a window must not
    // be opened or closed between the two.
    const EGLint surfaceType = HasNativeWindow() ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, surfaceType,
                                       EGL_RENDERABLE_TYPE, api == 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, hence the test of count. The colour,
    // depth and stencil sizes are minimums, so the config may have more bits.
    if (!eglChooseConfig(s_GLES.display, configAttributes, &config, 1, &count) || count == 0)
    {
        ReportEGLFailure("Choosing an OpenGL ES config");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE};
    // Made before the earlier context is touched: if this fails, that one and its back buffer
    // remain in use. It shares no objects with the earlier context, so textures and buffers have
    // to be created again.
    EGLContext context = eglCreateContext(s_GLES.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ReportEGLFailure("Creating the OpenGL ES context");
        return false;
    }
    // The new context replaces an earlier one.
    if (s_GLES.mainContext != EGL_NO_CONTEXT)
    {
        // EGL puts off destroying a context or surface that is still current, so both are released
        // first.
        eglMakeCurrent(s_GLES.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        DestroyBackBuffer();
        eglDestroyContext(s_GLES.display, s_GLES.mainContext);
    }
    s_GLES.mainContext = context;
    s_GLES.config = config;
    // The slots still name the destroyed context; emptied, they take the new one on their next
    // use. There is no back buffer until GLESContextInit runs.
    for (int i = 0; i < kMaxGLESContexts; ++i)
        s_GLES.slots[i] = EGL_NO_CONTEXT;
    return true;
}

void DestroyMainGLESContext()
{
    if (s_GLES.display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(s_GLES.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    DestroyBackBuffer();
    if (s_GLES.mainContext != EGL_NO_CONTEXT)
        eglDestroyContext(s_GLES.display, s_GLES.mainContext);
    // This also ends every shared context made on the display, so their handles must not be used
    // afterwards.
    eglTerminate(s_GLES.display);
    eglReleaseThread();
    s_GLES.display = EGL_NO_DISPLAY;
    s_GLES.mainContext = EGL_NO_CONTEXT;
    s_GLES.config = nullptr;
    for (int i = 0; i < kMaxGLESContexts; ++i)
        s_GLES.slots[i] = EGL_NO_CONTEXT;
    // The display size set by SetHeadlessDisplaySize is kept for a context made later.
    s_GLES.currentIndex = 0;
    s_GLES.selectedAPI = 0;
}

void* GetMainGLESContext()
{
    return s_GLES.mainContext;
}

// Makes a context that shares objects such as textures and buffers with the given one. It is not
// entered in the slots; the caller keeps the handle and ends it with DestroyGLESContext.
void* CreateSharedGLESContext(void* other)
{
    if (other == nullptr || s_GLES.display == EGL_NO_DISPLAY || s_GLES.config == nullptr)
    {
        PlatformErrorString("A shared OpenGL ES context needs an existing context");
        return nullptr;
    }
    // The new context gets the client version of the one it shares with, whichever version that
    // was made with.
    EGLint version = 0;
    if (!eglQueryContext(s_GLES.display, static_cast<EGLContext>(other), EGL_CONTEXT_CLIENT_VERSION, &version))
    {
        ReportEGLFailure("Querying the OpenGL ES context's version");
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
    EGLContext context = eglCreateContext(s_GLES.display, s_GLES.config, static_cast<EGLContext>(other), attributes);
    if (context == EGL_NO_CONTEXT)
    {
        ReportEGLFailure("Creating a shared OpenGL ES context");
        return nullptr;
    }
    return context;
}

void DestroyGLESContext(void* context)
{
    // The main context is left alone here, because the slots and the back buffer depend on it;
    // DestroyMainGLESContext ends them together.
    if (context == nullptr || context == s_GLES.mainContext || s_GLES.display == EGL_NO_DISPLAY)
        return;
    // A current context would only be marked for destruction, so it is released first. This covers
    // the calling thread only.
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(s_GLES.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s_GLES.display, static_cast<EGLContext>(context));
}

bool MakeGLESContextCurrent(void* context)
{
    // Without a display no context can be bound: clearing counts as done, binding one fails.
    if (s_GLES.display == EGL_NO_DISPLAY)
        return context == nullptr;
    eglBindAPI(EGL_OPENGL_ES_API);
    // The main context draws into the back buffer; another one has no surface.
    const EGLSurface surface = context != nullptr && context == s_GLES.mainContext ? s_GLES.backBuffer : EGL_NO_SURFACE;
    // Binding a context without a surface needs the driver to support surfaceless contexts;
    // otherwise EGL refuses it and this returns false.
    if (!eglMakeCurrent(s_GLES.display, surface, surface, context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT))
    {
        ReportEGLFailure("Making an OpenGL ES context current");
        return false;
    }
    return true;
}

bool IsGLESContextAlive(void* context)
{
    // The config's id is not used. The query serves as a probe, since it fails for a handle that
    // is not a valid context of the display.
    EGLint config = 0;
    return context != nullptr && s_GLES.display != EGL_NO_DISPLAY &&
           eglQueryContext(s_GLES.display, static_cast<EGLContext>(context), EGL_CONFIG_ID, &config) == EGL_TRUE;
}

void* GetCurrentGLESContext()
{
    const EGLContext context = eglGetCurrentContext();
    return context != EGL_NO_CONTEXT ? context : nullptr;
}

void SetHeadlessDisplaySize(int width, int height)
{
    // Each side falls back on its own: 800 x 0 becomes 800 x 480. A back buffer that exists keeps
    // its size.
    s_GLES.displayWidth = width > 0 ? width : kDefaultDisplayWidth;
    s_GLES.displayHeight = height > 0 ? height : kDefaultDisplayHeight;
}

void GetHeadlessDisplaySize(int& outWidth, int& outHeight)
{
    outWidth = s_GLES.displayWidth;
    outHeight = s_GLES.displayHeight;
}

void GetRequestedRenderingResolution(int& outWidth, int& outHeight)
{
    // A script's request first, then the screen's size, then the display's
    // own (before the screen manager exists).
    int requestedWidth = 0;
    int requestedHeight = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    // Loaded once, so both questions go to the same table even if the host is replaced in between.
    if (const GLESDisplayHost* host = GLESDisplayHostSlot().load())
    {
        host->getRequestedResolution(requestedWidth, requestedHeight);
        host->getScreenSize(screenWidth, screenHeight);
    }
    if (screenWidth <= 0)
        screenWidth = s_GLES.displayWidth;
    if (screenHeight <= 0)
        screenHeight = s_GLES.displayHeight;
    // Width and height are chosen separately: a request of 1280 x 0 on a screen of 800 x 600 gives
    // 1280 x 600.
    outWidth = requestedWidth > 0 ? requestedWidth : screenWidth;
    outHeight = requestedHeight > 0 ? requestedHeight : screenHeight;
}

void RequestRenderingResolutionMain(unsigned width, unsigned height)
{
    char line[64];
    snprintf(line, sizeof(line), "Requesting Resolution: %ux%u\n", width, height);
    PlatformLog(kPlatformLogConsole, line, __LINE__);
    // Without a host the request is only logged.
    if (const GLESDisplayHost* host = GLESDisplayHostSlot().load())
        host->requestResolution(static_cast<int>(width), static_cast<int>(height));
}

void GetRenderingResolution(int& outWidth, int& outHeight)
{
    // The size actually in use, which can differ from a newer request until GLESContextInit
    // rebuilds the back buffer.
    outWidth = s_GLES.backBufferWidth;
    outHeight = s_GLES.backBufferHeight;
}

bool PrepareGLESView(int majorVersion)
{
    // An existing main context is kept whatever its version; majorVersion matters only when one
    // has to be made.
    if (s_GLES.mainContext == EGL_NO_CONTEXT && !CreateMainGLESContext(majorVersion))
        return false;
    return GLESContextInit();
}

// Builds the back buffer at the resolution wanted now and binds the main context to it. It can be
// called again with the same context to take up a new resolution.
bool GLESContextInit()
{
    if (s_GLES.mainContext == EGL_NO_CONTEXT)
        return false;
    int width = 0;
    int height = 0;
    GetRequestedRenderingResolution(width, height);
    RequestRenderingResolutionMain(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!CreateBackBuffer(width, height))
        return false;
    s_GLES.slots[0] = s_GLES.mainContext;
    s_GLES.currentIndex = 0;
    // The back buffer has to exist by now, because this binds the context together with it.
    if (!GLESMakeContextCurrent(0))
        return false;
    // Told last, so the cameras hear of the size only once the buffer exists and is current.
    if (const GLESDisplayHost* host = GLESDisplayHostSlot().load())
        host->setWindowSize(width, height);
    return true;
}

bool GLESIsContextValid()
{
    return true;
}

void GLESDeviceCreated()
{
}

bool GLESIsDeviceLost(bool& outLost)
{
    outLost = false;
    return true;
}

bool GLESCreateContext(int index)
{
    FillContextSlot(ResolveContextIndex(index));
    return true;
}

// Binds the slot's context to the one back buffer that all slots share. Index -1 binds the last
// slot again, for example after GLESClearCurrentContext or MakeGLESContextCurrent.
bool GLESMakeContextCurrent(int index)
{
    const int resolved = ResolveContextIndex(index);
    if (!FillContextSlot(resolved))
        return false;
    s_GLES.currentIndex = resolved;
    eglBindAPI(EGL_OPENGL_ES_API);
    if (!eglMakeCurrent(s_GLES.display, s_GLES.backBuffer, s_GLES.backBuffer, s_GLES.slots[resolved]))
    {
        ReportEGLFailure("Making the OpenGL ES context current");
        return false;
    }
    return true;
}

void GLESClearCurrentContext()
{
    // currentIndex is kept, so a negative index still finds the slot that was in use.
    if (s_GLES.display != EGL_NO_DISPLAY)
        eglMakeCurrent(s_GLES.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void GLESSwapBuffers()
{
    // Shows the frame when the back buffer is a window surface; on a pbuffer eglSwapBuffers has no
    // effect.
    if (s_GLES.backBuffer != EGL_NO_SURFACE)
        eglSwapBuffers(s_GLES.display, s_GLES.backBuffer);
}

// Looks for the name as a whole word in a list separated by spaces. "EGL_EXT_platform" is not
// found in "EGL_EXT_platform_x11": the text matches at 0, but the next character is an underscore,
// so the search goes on one character further.
bool ExtensionListContains(const char* list, const char* name)
{
    const size_t length = strlen(name);
    // strstr finds an empty name everywhere, so it is refused beforehand.
    if (length == 0)
        return false;
    for (const char* at = strstr(list, name); at != nullptr; at = strstr(at + 1, name))
    {
        // The start of the list is tested first, so that nothing before it is read.
        const bool startsWord = at == list || at[-1] == ' ';
        // strstr has matched length characters here, so at[length] is at worst the terminator.
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

void* LookupProcessSymbol(const char* name)
{
    static void* s_Process = nullptr;
    static std::once_flag s_ProcessOpened;
    // A null path opens the program itself with the libraries loaded along with it. call_once
    // keeps this to one handle when several threads ask at the same time; it stays open.
    std::call_once(s_ProcessOpened, []() { s_Process = dlopen(nullptr, RTLD_LAZY); });
    if (name == nullptr)
        return nullptr;
    if (s_Process != nullptr)
    {
        if (void* symbol = dlsym(s_Process, name))
            return symbol;
    }
    // Reached when the process does not export the name. A non-null result does not prove that the
    // function is supported, so callers still have to check the version or the extension list.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
