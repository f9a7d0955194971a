#pragma once
#include "Runtime/Core/Utilities/EngineString.h"

// What core asks of the application shell. The shell installs its own
// implementation at start-up (user-defaults store, documents and caches
// folders). Until then the base class answers honestly that it has nothing:
// reads give the default or an empty text and writes are dropped.
class PlatformShellServices
{
public:
    virtual ~PlatformShellServices() {}

    // The stored text under the key, or `defaultValue` when nothing is stored
    // or the stored object is not a text.
    virtual EngineString PrefsGetString(const char* key, const char* defaultValue);
    virtual void PrefsSetString(const char* key, const char* value);

    // Folder paths, possibly empty.
    virtual EngineString GetDocumentsFolder();
    virtual EngineString GetCachesFolder();
    // The application's per-user Library folder (the download cache lives
    // below it); empty when the platform names none.
    virtual EngineString GetLibraryFolder() { return EngineString(); }
};

// Installs the shell's services; null restores the default. The object is
// not owned and must outlive its installation. Install before other threads
// use these services.
void SetPlatformShellServices(PlatformShellServices* services);
PlatformShellServices& GetPlatformShellServices();

EngineString PlatformPrefsGetString(const char* key, const char* defaultValue);
void PlatformPrefsSetString(const char* key, const char* value);
EngineString GetPlatformDocumentsFolder();
EngineString GetPlatformCachesFolder();

// Number of processors, read once from the system and cached (at least 1).
int GetProcessorCount();

// Seconds on the monotonic clock; 0 at the first call in the process.
double GetTimeSinceStartup();
