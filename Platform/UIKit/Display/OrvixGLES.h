#pragma once

// The platform's OpenGL ES layer: the main context, its surface and the
// hooks the OpenGL ES device calls. Here it is EGL on Mesa: with a native
// window (NativeWindow.h) the back buffer is the window's surface; headless,
// a surfaceless display whose back buffer is a pbuffer the size of the
// rendering resolution. The choice of API (Runtime/GfxDeviceGLES/
// RenderingAPISelection.h) and what a presented frame is used for
// (GLESFramePresentation.h there) sit above it.

// --- Rendering API -------------------------------------------------------------------------

// The chosen API: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
int OrvixSelectedRenderingAPI();
void SetOrvixSelectedRenderingAPI(int api);
// Makes the main context for API 2 or 3, replacing an earlier one.
[[nodiscard]] bool CreateMainGLESContext(int api);
// Releases the context, its back buffer and the display (shutdown, tests).
void DestroyMainGLESContext();

// --- Further contexts --------------------------------------------------------------------------
// Contexts travel as opaque pointers (EGL contexts). Another context shares
// the main context's config; made current on a thread of its own it needs
// no surface (the back buffer belongs to the main context's thread).
void* GetMainGLESContext();
// A new context with the client API version and share group of `other`
// (its textures, buffers and programs are the new one's too); null, with the
// reason reported, when `other` is none or the driver refuses.
void* CreateSharedGLESContext(void* other);
void DestroyGLESContext(void* context);
// Makes the context current on the calling thread (null: none); false with
// the reason reported when EGL refuses.
[[nodiscard]] bool MakeGLESContextCurrent(void* context);
void* GetCurrentGLESContext();
// Whether EGL still knows the context (a replaced main context is gone).
bool IsGLESContextAlive(void* context);

// --- The display -----------------------------------------------------------------------------

// The headless main display's size in pixels (640 x 480 unless set); the
// rendering resolution is the screen manager's requested one when it names
// one, else this.
void SetHeadlessDisplaySize(int width, int height);
void GetHeadlessDisplaySize(int& outWidth, int& outHeight);
void GetRequestedRenderingResolution(int& outWidth, int& outHeight);
// Prints "Requesting Resolution: %ux%u\n" and asks the screen manager for it.
void RequestRenderingResolutionMain(unsigned width, unsigned height);
// The size of the back buffer made by GLESContextInit.
void GetRenderingResolution(int& outWidth, int& outHeight);

// Before the OpenGL ES device is made: the main context for the major
// version (made when there is none yet) and the display's back buffer,
// current on the calling thread afterwards. False without a context.
[[nodiscard]] bool PrepareGLESView(int majorVersion);

// --- The OpenGL ES device's hooks ------------------------------------------------------------

// Makes the main context the table's main context, creates the main
// display's back buffer, fills slot 0, makes it current and sets the render
// manager's window rectangle. True when a main context exists.
bool GLESContextInit();
bool GLESIsContextValid();
void GLESDeviceCreated();
// Writes false; true when the query succeeded.
bool GLESIsDeviceLost(bool& outLost);
// index -1: the current index.
bool GLESCreateContext(int index);
// Makes the slot's context current on the calling thread (any thread).
bool GLESMakeContextCurrent(int index);
void GLESClearCurrentContext();
// Shows the back buffer.
void GLESSwapBuffers();

// Whether a blank-separated extension list names the extension (whole
// names only: "GL_EXT_sRGB" is not "GL_EXT_sRGB_write_control").
bool ExtensionListContains(const char* list, const char* name);

// Entry points of the running process by name: the program's own symbols
// first, then EGL's. Null when neither knows it. EGL answers for any name
// starting with "gl", so optional entries must be gated on their extension.
void* LookupProcessSymbol(const char* name);
