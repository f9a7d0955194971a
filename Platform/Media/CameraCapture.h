#pragma once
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
// on platforms that have no such query.
typedef int (*CameraAuthorizationQuery)();
void SetCameraAuthorizationQuery(CameraAuthorizationQuery query);

typedef void (*CameraFrameCallback)(intptr_t texture, void* userData);
void SetCameraFrameCallback(CameraFrameCallback callback);

// Capture presets by width: 352, 640, 1280, 1920 (heights 288, 480, 720,
// 1080). The nearest width to the request among those the camera supports;
// -1 (reported "Cannot pick capture preset") when none is supported.
int PickCapturePreset(int width, bool (*supported)(int presetIndex, void* data), void* data);
int CapturePresetWidth(int presetIndex);
int CapturePresetHeight(int presetIndex);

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
bool OrvixCameraCaptureReadToMemory(void* capture, void* destination, int width, int height);
int OrvixCameraCaptureVideoRotationDeg(void* capture, int orientation);
bool OrvixCameraCaptureIsFlipped(void* capture);
