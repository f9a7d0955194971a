#pragma once
#include "Platform/Memory/PlatformString.h"

// The device's system version: "ORVIX_SYSTEM_VERSION" from the environment
// when set, else the bundle's "OrvixSystemVersion", else "8.2".
PlatformString GetSystemVersion();

// Compares version texts numerically, component by component ("8.0.2" is
// below "8.1", "10.0" above "8.2"); a missing component counts as 0.
// Negative, 0 or positive like strcmp.
int CompareVersionTexts(const char* a, const char* b);

// Set once at start-up from the system version (from GetSystemVersion on
// first read when start-up did not set them); read by the rendering-API
// selection and the view code.
struct PlatformVersionFlags
{
    bool ios70orNewer;
    bool ios80orNewer;
    bool ios81orNewer;
    bool ios82orNewer;
};
void InitPlatformVersionFlags(const char* systemVersion);
const PlatformVersionFlags& GetPlatformVersionFlags();

// The device's physical orientation (0 unknown, 1-4 as the interface
// orientations, 5 face up, 6 face down). It reads unknown unless
// orientation notifications are being generated.
void BeginGeneratingDeviceOrientationNotifications();
void EndGeneratingDeviceOrientationNotifications();
bool IsGeneratingDeviceOrientationNotifications();
int GetUIDeviceOrientation();
// The platform side: the user turns the device.
void SetUIDeviceOrientation(int orientation);
