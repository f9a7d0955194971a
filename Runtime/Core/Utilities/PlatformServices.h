#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/EngineString.h"

// What the engine asks of the application shell. The shell installs its own
// implementation at start-up (user-defaults store, folders, notifications).
// Until then the base class answers honestly that it has nothing: reads give
// the default or an empty text, writes are dropped and steps do nothing.
class PlatformShellServices
{
public:
    virtual ~PlatformShellServices() {}

    // --- Player preferences and folders -------------------------------------------
    // The stored text under the key, or `defaultValue` when nothing is stored
    // or the stored object is not a text.
    virtual EngineString PrefsGetString(const char* key, const char* defaultValue);
    virtual void PrefsSetString(const char* key, const char* value);
    virtual void FlushPlayerPrefs() {}
    // Folder paths, possibly empty.
    virtual EngineString GetDocumentsFolder() { return EngineString(); }
    virtual EngineString GetCachesFolder() { return EngineString(); }
    // The application's per-user Library folder (the download cache lives
    // below it); empty when the platform names none.
    virtual EngineString GetLibraryFolder() { return EngineString(); }
    // The URL the application was loaded from; empty when there is none.
    virtual EngineString GetApplicationURL() { return EngineString(); }

    // --- Events for the scripts ---------------------------------------------------
    // Platform events flagged since the last frame, to the scripts.
    virtual void DeliverPendingNotifications() {}
    // One queued platform request (end of frame).
    virtual void ProcessDeferredRequest() {}
    virtual void HideOnScreenKeyboard() {}

    // --- Start-up and shutdown -------------------------------------------------------
    // Sends the one-time hardware statistics report to the endpoint.
    virtual void SendHardwareStatsReport(const char* /*endpoint*/) {}
    virtual void PlatformCleanup() {}
    virtual void DeletePendingWebRequest() {}
};

EngineServiceSlot<PlatformShellServices>& GetPlatformShellServicesSlot();
inline PlatformShellServices& GetPlatformShellServices()
{
    return GetPlatformShellServicesSlot().Get();
}

EngineString PlatformPrefsGetString(const char* key, const char* defaultValue);
void PlatformPrefsSetString(const char* key, const char* value);
EngineString GetPlatformDocumentsFolder();
EngineString GetPlatformCachesFolder();

// Number of processors, read once from the system and cached (at least 1).
int GetProcessorCount();
// Seconds on the monotonic clock; 0 at the first call in the process.
double GetTimeSinceStartup();
