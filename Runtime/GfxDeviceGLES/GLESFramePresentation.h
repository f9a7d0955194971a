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

// Captures a pending screenshot, dumps the frame when asked, shows the back
// buffer and hands the frame's statistics to the present callback (the
// capture and the callback only when no device client stands in front).
void PresentGLESFrame();
