#pragma once
#include "Platform/Hooks/PlatformHookSlot.h"
#include <cstdint>
#include <string>
#include <vector>

// Camera capture. The machine's cameras are those the run names in
// ORVIX_CAMERAS: entries "name:front|back[:video file]" separated by ';'.
// A camera with a video file delivers that file's frames (looping); one
// without delivers synthetic frames of the chosen preset's size. Frames are
// delivered on the main thread by OrvixCameraCapturePoll, each sampled into
// a GL texture handed to the frame callback with the capture's user data.

struct CameraEntry
{
    std::string name;
    bool frontFacing = false;
    std::string videoFile; // empty: synthetic frames
};

// Parses a camera list; malformed entries are skipped with a report.
std::vector<CameraEntry> ParseCameraList(const char* text);
// The cameras of this run (ORVIX_CAMERAS, read at each call).
std::vector<CameraEntry> GetCameraEntries();

// Whether the camera may be used: 0 not decided, 1 granted, 2 refused. The
// shell installs its authorisation state; without it access is granted, as
// on platforms that have no such query. Read on the capture thread.
typedef int (*CameraAuthorizationQuery)();
PlatformHookSlot<CameraAuthorizationQuery>& GetCameraAuthorizationHook();

// Where captured frames go; the textures' module installs it at its start.
// Called on the capture thread.
typedef void (*CameraFrameCallback)(intptr_t texture, void* userData);
PlatformHookSlot<CameraFrameCallback>& GetCameraFrameCallbackHook();

// Capture presets by width: 352, 640, 1280, 1920 (heights 288, 480, 720,
// 1080). The nearest width to the request among those the camera supports;
// when none is, "Cannot pick capture preset" is reported and the session's
// highest quality, kCapturePresetHigh, is used.
const int kCapturePresetHigh = 4;
int PickCapturePreset(int width, bool (*supported)(int presetIndex, void* data), void* data);
// kCapturePresetHigh stands for the camera's full picture: 1920 x 1080 for
// synthetic frames (a file camera's frames keep the file's size).
int CapturePresetWidth(int presetIndex);
int CapturePresetHeight(int presetIndex);

// A frame-rate range of a camera's active format, in frames a second; a
// camera given it runs at frame durations from 1/maxFrameRate to
// 1/minFrameRate, so it delivers at maxFrameRate.
struct FrameRateRange
{
    float minFrameRate;
    float maxFrameRate;
};
// The range nearest fps: each range's candidate rate is fps clamped into it,
// the smallest distance to fps wins, the first on ties. -1 without ranges
// (a camera without an active format); when none can be chosen (no range,
// fps not a number) "Cannot pick frame rate range" is reported and the first
// range, if any, is used.
int PickFrameRateRange(float fps, const FrameRateRange* ranges, int count);
// The active format's ranges of a camera: a synthetic camera has one,
// kSyntheticCameraFrameRates; a file camera has no active format and
// delivers at the requested rate. Null with count 0 for none.
extern const FrameRateRange kSyntheticCameraFrameRates;
const FrameRateRange* CameraFrameRateRanges(const CameraEntry& camera, int& count);

typedef void (*CameraDeviceCallback)(void* userData, const char* name, int frontFacing);
void OrvixCameraCaptureEnumDevices(void* userData, CameraDeviceCallback callback);
// Null when the device does not exist, access is not granted or its video
// file cannot be read.
void* OrvixCameraCaptureInit(int deviceIndex, int width, int height, int fps, void* userData);
void OrvixCameraCaptureStart(void* capture);
void OrvixCameraCapturePause(void* capture);
void OrvixCameraCaptureStop(void* capture);
// Delivers the frame due now, when the capture runs.
void OrvixCameraCapturePoll(void* capture);
void OrvixCameraCaptureExtents(void* capture, int* width, int* height);
// Copies the latest frame (BGRA) bottom row first. False when the size is
// not the latest frame's or there is no frame.
[[nodiscard]] bool OrvixCameraCaptureReadToMemory(void* capture, void* destination, int width, int height);
int OrvixCameraCaptureVideoRotationDeg(void* capture, int orientation);
bool OrvixCameraCaptureIsFlipped(void* capture);
