#pragma once
#include <cstdint>

// Presenting a frame of the OpenGL ES device: a script's pending screenshot
// and the frame dump are read from the back buffer, the platform's surface
// shows it, and the frame's statistics go to the present callback.

// Each presented frame is also written as "frame_NNNNN.png" into the
// folder (empty or null: no dump).
void SetGLESFrameDumpFolder(const char* folder);
// Frames numbered below `first` are counted but not written (default 0).
void SetGLESFrameDumpFirst(int first);
// While set, frames are rendered but not dumped (frames the shell does not present).
void SetGLESFrameDumpSuspended(bool suspended);
// Why the dump stopped: the frame file that could not be written and the
// reason, or empty. Later frames are not written; setting a folder clears it.
const char* GetGLESFrameDumpFailure();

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

// Reads back what the present needs (a pending screenshot, the frame dump)
// through the current device; the present capture callback.
void CaptureGLESFrameForPresent();

// Hands the frame's statistics (read through the current device) to the
// present callback; the present notify callback, and what devices that
// present without the OpenGL ES surface call.
void NotifyPresentOfCurrentDevice();

// The platform's display buffers, on the thread holding the context:
// `prepare` runs before the frame is read back (it resolves the frame onto
// the presented buffer and, returning true, has made that the back buffer,
// whose size the dump then takes), `present` before the swap (it shows the
// presented buffer). Behind a device client both run in the present capture
// callback, which takes the context from the worker for them. Null for none.
typedef bool (*DisplayPrepareStep)();
typedef void (*DisplayPresentStep)();
void SetGLESDisplayPresentSteps(DisplayPrepareStep prepare, DisplayPresentStep present);
// Whether the device behind the current one (or the current one) is the OpenGL ES device.
bool IsGLESDeviceUnderneath();
// That device and its render targets, for the platform's display surfaces
// (RenderSurfacesGLES.h); null without it.
class GfxDeviceGLES;
class RenderTargetsGLES;
GfxDeviceGLES* GetUnderlyingGLESDevice();
RenderTargetsGLES* GetGLESRenderTargets();
// Points the OpenGL ES device's back buffer at a framebuffer of the
// platform's (0: the context's surface) of this size and sample count; a
// pending back buffer binds it at the next apply. The caller holds the
// context. False without an OpenGL ES device.
bool SetGLESBackBufferFramebuffer(unsigned framebuffer, int width, int height, int samples);
// Takes the context from a device client's worker for GL calls on this
// thread, and gives it back (nothing for a direct device).
class GLESContextOwnershipScope
{
public:
    GLESContextOwnershipScope();
    ~GLESContextOwnershipScope();

private:
    GLESContextOwnershipScope(const GLESContextOwnershipScope&) = delete;
    GLESContextOwnershipScope& operator=(const GLESContextOwnershipScope&) = delete;
    bool m_Taken;
};

// Prepares the displays, captures a pending screenshot, dumps the frame when
// asked, shows the back buffer and hands the frame's statistics to the
// present callback (the display steps, the capture and the callback only
// when no device client stands in front).
void PresentGLESFrame();
