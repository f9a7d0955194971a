#pragma once
#include <cstdint>

// The platform's OpenGL ES layer: the rendering-API choice, the main
// context and the hooks the OpenGL ES device calls. Here it is EGL on Mesa,
// headless: a surfaceless display, one context whose back buffer is a
// pbuffer the size of the rendering resolution.

// --- Rendering API -------------------------------------------------------------------------

// The chosen API: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
int OrvixSelectedRenderingAPI();
// Tries the candidates in order and keeps the first whose creator succeeds:
// Metal (system 8.0 or later; there is no Metal device here), OpenGL ES 3
// (system 7.0 or later), OpenGL ES 2; a candidate the player settings do not
// allow is skipped. False when none could: the API stays 0 and the graphics
// device cannot be created. Choosing twice reports
// "[OrvixAppController selectRenderingApi] called twice" and chooses again.
bool SelectRenderingAPI();
// True when the player settings' highest rendering API is -1 (no limit),
// absent, or not lower than the API.
bool IsRenderingAPIAllowed(int api);
// Makes the main context for API 2 or 3, replacing an earlier one.
bool CreateMainGLESContext(int api);
// Releases the context, its back buffer and the display (shutdown, tests).
void DestroyMainGLESContext();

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

// Each presented frame is also written as "frame_NNNNN.png" into the
// folder (empty: no dump).
void SetGLESFrameDumpFolder(const char* folder);
// While set, frames are rendered but not dumped (frames the shell does not present).
void SetGLESFrameDumpSuspended(bool suspended);

// Before the OpenGL ES device is made: the main context for the major
// version (made when there is none yet) and the display's back buffer,
// current on the calling thread afterwards. False without a context.
bool PrepareGLESView(int majorVersion);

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
// Captures a pending screenshot, dumps the frame when asked, swaps and hands
// the frame's statistics to the present callback.
void GLESPresent();

// Whether a blank-separated extension list names the extension (whole
// names only: "GL_EXT_sRGB" is not "GL_EXT_sRGB_write_control").
bool ExtensionListContains(const char* list, const char* name);

// Entry points of the running process by name: the program's own symbols
// first, then EGL's. Null when neither knows it. EGL answers for any name
// starting with "gl", so optional entries must be gated on their extension.
void* LookupProcessSymbol(const char* name);

// --- Presenting ---------------------------------------------------------------------------------

// The record handed to the present callback. Only its layout is fixed: nine
// unsigned 64-bit values, two 32-bit ints, one unsigned 64-bit value, three
// 32-bit ints, one unsigned 64-bit value, eight 32-bit ints.
struct OrvixFrameStats
{
    // Host-clock ticks of the frame's phases (fixed behaviours, physics,
    // behaviours, delayed calls, skinning, animation, rendering), the ticks
    // spent building dynamic batches, and the device's frame time in microseconds.
    uint64_t phaseTicks[7];
    uint64_t batchTicks;
    uint64_t frameTimeMicroseconds;
    int32_t fixedStepCount;
    int32_t drawCalls;
    uint64_t screenBytes;
    int32_t draws;
    int32_t triangles;
    int32_t vertices;
    uint64_t renderThreadTimeMicroseconds;
    int32_t dynamicBatches;
    int32_t dynamicBatchedObjects;
    int32_t staticBatches;
    int32_t staticBatchedSubmeshes;
    int32_t batches;
    int32_t renderTargetChanges;
    int32_t screenWidth;
    int32_t screenHeight;
};
static_assert(sizeof(OrvixFrameStats) == 144, "the frame statistics record has a fixed layout");

typedef void (*PresentCallback)(const OrvixFrameStats& stats);
// The application delegate's present callback; null for none.
void SetPresentCallback(PresentCallback callback);
void NotifyPresent(const OrvixFrameStats& stats);
