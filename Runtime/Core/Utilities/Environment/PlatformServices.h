#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Environment/SystemFontTable.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class AsyncOperation;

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
    // or the stored object is not a text. The engine's own settings; the
    // default keeps nothing.
    virtual EngineString PrefsGetString(const char* key, const char* defaultValue);
    virtual void PrefsSetString(const char* key, const char* value);
    // The scripts' typed preferences, kept by the shell in its user defaults
    // (the one store). Keys map '@' to '_'; a read of one kind never converts
    // a value stored as another and gives the default. Until the shell is
    // installed there is no store: reads give the default and writes answer
    // false (reported), so scripts learn that nothing was kept.
    [[nodiscard]] virtual bool PlayerPrefsSetInt(const char* key, int value);
    [[nodiscard]] virtual bool PlayerPrefsSetFloat(const char* key, float value);
    [[nodiscard]] virtual bool PlayerPrefsSetString(const char* key, const char* value);
    virtual int PlayerPrefsGetInt(const char* key, int defaultValue);
    virtual float PlayerPrefsGetFloat(const char* key, float defaultValue);
    virtual EngineString PlayerPrefsGetString(const char* key, const char* defaultValue);
    virtual bool PlayerPrefsHasKey(const char* key);
    virtual void PlayerPrefsDeleteKey(const char* key);
    virtual void PlayerPrefsDeleteAll();
    // Writes the preferences to storage now; false (reported) on failure.
    [[nodiscard]] virtual bool PlayerPrefsSave();
    // At engine shutdown: the same, without an answer.
    virtual void FlushPlayerPrefs();
    // Folder paths, possibly empty.
    virtual EngineString GetDocumentsFolder() { return EngineString(); }
    virtual EngineString GetCachesFolder() { return EngineString(); }
    // The application's per-user Library folder (the download cache lives
    // below it); empty when the platform names none.
    virtual EngineString GetLibraryFolder() { return EngineString(); }
    // The URL the application was loaded from; empty when there is none.
    virtual EngineString GetApplicationURL() { return EngineString(); }

    // --- Device and application facts ---------------------------------------------
    // The user's language as the scripts' SystemLanguage code (42: unknown).
    virtual int GetSystemLanguage() { return 42; }
    // 0 not reachable (also when there is no answer), 1 over the carrier's network, 2 over a local network.
    virtual int GetInternetReachability() { return 0; }
    // 0 unknown, 1 store, 2 developer build, 3 ad hoc, 4 enterprise.
    virtual int GetInstallMode() { return 0; }
    virtual EngineString GetBundleVersion() { return EngineString(); }
    // The device as the platform describes it; empty or 0 when it does not.
    virtual EngineString GetOperatingSystem() { return EngineString(); }
    virtual EngineString GetProcessorType() { return EngineString(); }
    virtual int GetSystemMemorySizeMB() { return 0; }
    virtual EngineString GetDeviceUniqueIdentifier() { return EngineString(); }
    virtual EngineString GetDeviceName() { return EngineString(); }
    virtual EngineString GetDeviceModel() { return EngineString(); }
    virtual bool SupportsVibration() { return false; }
    virtual EngineString GetBundleIdentifier() { return EngineString(); }
    // The device generation code (0 unknown); the system's version text.
    virtual int GetDeviceGeneration() { return 0; }
    virtual EngineString GetSystemVersion() { return EngineString(); }
    virtual EngineString GetVendorIdentifier() { return EngineString(); }
    // No advertising support: no identifier, tracking off.
    virtual EngineString GetAdvertisingIdentifier() { return EngineString(); }
    virtual bool IsAdvertisingTrackingEnabled() { return false; }
    // Marks a file to be left out of backups (or not); failures are quiet.
    virtual void SetExcludedFromBackup(const char* /*path*/, bool /*exclude*/) {}

    // --- Camera and microphone rights ------------------------------------------------
    // The platform alone decides: 1 granted, 0 not decided, 2 denied. Scripts
    // cannot grant themselves anything.
    virtual int GetUserAuthorizationStatus(int /*mode*/) { return 0; }
    // Asks the user for the rights of the mode. The operation the scripts wait
    // on goes to `outOperation` (the caller owns one reference); null there
    // means the platform asks nobody and the request is over at once. False
    // (reported) when the platform refuses the request.
    [[nodiscard]] virtual bool RequestUserAuthorization(int /*mode*/, AsyncOperation*& outOperation)
    {
        outOperation = nullptr;
        return true;
    }

    // --- The outside world -------------------------------------------------------------
    // Hands the URL to the system's opener as one argument, never through a
    // shell; a URL that starts with '-' (an option to the opener) is refused.
    // False (reported) when refused or the opener cannot start.
    [[nodiscard]] virtual bool OpenURL(const char* url);

    // --- Crash reports left by earlier runs --------------------------------------------
    // The folder the crash reporter writes to; empty when there is none.
    virtual EngineString GetCrashReportFolder() { return EngineString(); }
    // The report file at the path as text, and the crash's time in seconds
    // since 1970. The default takes the file's contents and its modification
    // time; false when the file cannot be read.
    [[nodiscard]] virtual bool FormatCrashReport(const char* path, double& outSeconds, EngineString& outText);

    // --- Fonts ---------------------------------------------------------------------------
    // Enters the faces of the system's own font files once; the text system
    // opens the files the table does not list. Without a shell: none.
    virtual void FillSystemFontTable(SystemFontTable& /*table*/) {}

    // --- Events for the scripts ---------------------------------------------------
    // Platform events flagged since the last frame, to the scripts.
    virtual void DeliverPendingNotifications() {}
    // One queued platform request (end of frame).
    virtual void ProcessDeferredRequest() {}
    virtual void HideOnScreenKeyboard() {}
    // The scripts' handler logged an exception nothing caught. The shell
    // ends the process; without a shell the run goes on.
    virtual void NativeUnhandledExceptionHandler() {}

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

// The program the default OpenURL runs ("xdg-open"); tests point it elsewhere.
void SetURLOpenerProgram(const char* program);
// The default OpenURL: the opener with the URL as its one argument, no shell.
bool SpawnURLOpener(const char* url);

// Number of processors, read once from the system and cached (at least 1).
int GetProcessorCount();
// Seconds on the monotonic clock; 0 at the first call in the process.
double GetTimeSinceStartup();
