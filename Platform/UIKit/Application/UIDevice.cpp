/*
 * Answers which system version the program runs under and which way the device is turned. The
 * version text is compared component by component and boiled down to four flags, which are kept in
 * static state and filled on first read if nobody set them earlier. The orientation is stored
 * separately and shown only while notifications are being generated.
 */
#include "Platform/UIKit/Application/UIDevice.h"

#include <cstdlib>

#include "Platform/UIKit/Foundation/NSBundle.h"

namespace
{
const char* const kDefaultSystemVersion = "8.2";
PlatformVersionFlags s_PlatformVersionFlags = {false, false, false, false};
bool s_PlatformVersionFlagsSet = false;

// The number at `at`, moving past it and one '.' after it.
unsigned long ReadVersionComponent(const char*& at)
{
    // An exhausted text yields 0 without moving, so "8" and "8.0" compare equal.
    if (*at == '\0')
        return 0;
    char* end = nullptr;
    const unsigned long value = strtoul(at, &end, 10);
    at = end;
    // This skip also guarantees progress: where strtoul finds no digits, the pointer still moves
    // on, so the loop in CompareVersionTexts ends.
    while (*at != '\0' && *at != '.')
        ++at; // a suffix such as "b2" does not count
    if (*at == '.')
        ++at;
    return value;
}
}

PlatformString GetSystemVersion()
{
    const char* configured = getenv("ORVIX_SYSTEM_VERSION");
    // A variable set to an empty text counts as not set.
    if (configured != nullptr && configured[0] != '\0')
        return configured;
    const PlatformString fromBundle = NSBundle::MainBundle().ObjectForInfoDictionaryKey("OrvixSystemVersion");
    return fromBundle.empty() ? PlatformString(kDefaultSystemVersion) : fromBundle;
}

int CompareVersionTexts(const char* a, const char* b)
{
    while (*a != '\0' || *b != '\0')
    {
        const unsigned long left = ReadVersionComponent(a);
        const unsigned long right = ReadVersionComponent(b);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

void InitPlatformVersionFlags(const char* systemVersion)
{
    s_PlatformVersionFlags.ios70orNewer = CompareVersionTexts(systemVersion, "7.0") >= 0;
    s_PlatformVersionFlags.ios80orNewer = CompareVersionTexts(systemVersion, "8.0") >= 0;
    s_PlatformVersionFlags.ios81orNewer = CompareVersionTexts(systemVersion, "8.1") >= 0;
    s_PlatformVersionFlags.ios82orNewer = CompareVersionTexts(systemVersion, "8.2") >= 0;
    s_PlatformVersionFlagsSet = true;
}

const PlatformVersionFlags& GetPlatformVersionFlags()
{
    // The flags stay as they are after this first read; a later change of the environment variable
    // has no effect unless InitPlatformVersionFlags is called again.
    if (!s_PlatformVersionFlagsSet)
        InitPlatformVersionFlags(GetSystemVersion().c_str());
    return s_PlatformVersionFlags;
}

namespace
{
bool s_GeneratingOrientationNotifications = false;
int s_DeviceOrientation = 0;
}

void BeginGeneratingDeviceOrientationNotifications()
{
    s_GeneratingOrientationNotifications = true;
}

void EndGeneratingDeviceOrientationNotifications()
{
    s_GeneratingOrientationNotifications = false;
}

bool IsGeneratingDeviceOrientationNotifications()
{
    return s_GeneratingOrientationNotifications;
}

int GetUIDeviceOrientation()
{
    return s_GeneratingOrientationNotifications ? s_DeviceOrientation : 0;
}

void SetUIDeviceOrientation(int orientation)
{
    // Stored even while generation is off: a 3 set then reads as 0 and shows up as 3 once
    // generation begins.
    s_DeviceOrientation = orientation;
}
