#pragma once
#include <cstddef>
#include <memory>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// What the engine asks about the device. Answers that cannot change while
// the process runs are computed on first request and kept. Main thread.

// The model string: "ORVIX_DEVICE_MODEL" from the environment when set, else
// the bundle's "OrvixDeviceModel", else the machine name of uname.
const EngineString& GetDeviceModel();
// The engine's device generation for the model (0 unknown; 10001-10003 an
// unknown iPhone, iPad, iPod touch).
int GetDeviceGeneration();
int DeviceGenerationFromModel(const char* model);
// Dots per inch of the screen; -1 when the generation's density is not known.
float GetScreenDPI();
float ScreenDPIForGeneration(int generation);
// The model starts with "iPhone" (vibration is supported).
bool IsDeviceIPhone();
// The model starts with "iPad" (the pad user-interface idiom).
bool IsDeviceIPad();
// Online processors; asked again while the kept count is not positive.
int QueryProcessorCount();

// The user's first language: the first entry of the user defaults'
// "AppleLanguages" (a comma-separated text here), else the first of
// $LANGUAGE, $LC_ALL, $LC_MESSAGES, $LANG that names one ("C" and "POSIX"
// name none). Empty when there is none; asked again next time.
EngineString GetPreferredLanguage();
// The engine's language number of the preferred language (42 unknown); kept.
int LookupSystemLanguage();
// The language number of a code's first two letters ("pt-BR" -> 28).
int SystemLanguageFromCode(const char* language);

// The rendering size the target-resolution setting asks for on a screen of
// the size (pixels) and the device generation.
void ComputeRequestedRenderingSize(int setting, int generation, int screenWidth, int screenHeight, int& outWidth,
                                   int& outHeight);

// The device's vendor identifier: a UUID text made from the HMAC-SHA256 of
// the machine's identifier (/etc/machine-id, else /var/lib/dbus/machine-id)
// keyed by the bundle identifier, so each bundle sees its own stable value and the machine identifier never leaves
// the process. Empty when the machine has no identifier.
EngineString GetVendorIdentifier();
EngineString VendorIdentifierFor(const EngineString& machineId, const EngineString& bundleIdentifier);
// The engine's device unique identifier: the vendor identifier, kept separately.
EngineString GetDeviceUniqueIdentifier();
// The machine's pretty host name (/etc/machine-info), else its host name.
EngineString GetDeviceName();

// --- Device information ---------------------------------------------------------------
// The kernel's name (uname).
EngineString GetSystemName();
// "<system name> <system version>".
EngineString GetOperatingSystemText();
// The machine's architecture name, "UNKNOWN" when there is none.
EngineString GetProcessorTypeText();
// Physical memory: GetPhysicalMemoryMB of GfxDeviceGLES/GLESCaps.h.

// --- Folders and bundle facts ------------------------------------------------------------
// The bundle: the folder that holds "Data".
EngineString GetBundlePath();
// The application's own folders, kept after the first request (not made):
// documents and library under the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share) in "orvix/<bundle identifier>/Documents" and ".../Library",
// caches in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache) in
// "orvix/<bundle identifier>". The identifier is made one plain folder name.
EngineString GetDocumentsPath();
EngineString GetLibraryPath();
EngineString GetCachesPath();
// The bundle's "UILaunchStoryboardName", read once; empty when it names none.
EngineString GetLaunchStoryboardName();
// The folders that hold the system's fonts, in search order, ending with null.
const char* const* GetSystemFontFolders();

// --- The embedded provisioning profile ---------------------------------------------------
class PlistValue;
// The property list inside "embedded.mobileprovision" beside "Data"; null
// when there is no profile or its property list cannot be read (reported
// without its contents).
std::unique_ptr<PlistValue> ReadProvisioningProfile();
// The property list inside a profile's bytes: from the first "<plist" to the
// first "</plist>" after it; null when either is missing or it does not parse.
std::unique_ptr<PlistValue> ProvisioningProfileFromBytes(const char* bytes, size_t size, EngineString* error);
