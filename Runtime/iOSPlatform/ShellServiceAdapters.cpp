/*
 * Connects the engine's abstract service interfaces to the iOS functions that implement them. Two
 * adapter classes without fields forward their virtual calls to free functions or to PlayerPrefs,
 * and one static object of each, together with a static screen manager, is handed by address to
 * its service slot. InstallShellServices fills the three slots and sets up the capture
 * authorization completion. UninstallShellServices gives the same addresses back and removes the
 * completion.
 */
#include "Runtime/iOSPlatform/ShellServiceAdapters.h"

#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/iOSPlatform/ApplicationInfo.h"
#include "Runtime/iOSPlatform/CaptureAuthorization.h"
#include "Runtime/iOSPlatform/CrashReports.h"
#include "Runtime/iOSPlatform/DeferredPlatformEvents.h"
#include "Runtime/iOSPlatform/DeviceSettings.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/iOSPlatform/GameCenter.h"
#include "Runtime/iOSPlatform/GameControllers.h"
#include "Runtime/iOSPlatform/HardwareStatistics.h"
#include "Runtime/iOSPlatform/KeyboardBridge.h"
#include "Runtime/iOSPlatform/LocationService.h"
#include "Runtime/iOSPlatform/MotionSensors.h"
#include "Runtime/iOSPlatform/PlatformSystemServices.h"
#include "Runtime/iOSPlatform/PlayerPrefs.h"
#include "Runtime/iOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/iOSPlatform/TouchInput.h"

namespace
{
class ShellPlatformInputServices : public PlatformInputServices
{
public:
    // The leading :: matters wherever a method shares its name with the free function it forwards
    // to. Without it, name lookup stops at the member and the method would call itself without
    // end. Calls such as IsMultiTouchEnabled need no qualifier because no member has that name.
    int GetActiveTouchCount() override { return ::GetActiveTouchCount(); }
    bool GetTouch(int index, TouchRecord& out) override { return ::GetTouch(index, out); }
    bool GetMultiTouchEnabled() override { return IsMultiTouchEnabled(); }
    void SetMultiTouchEnabled(bool enabled) override { ::SetMultiTouchEnabled(enabled); }

    Vector3f GetAcceleration() override { return ::GetAcceleration(); }
    int GetAccelerationEventCount() override { return ::GetAccelerationEventCount(); }
    bool GetAccelerationEvent(int index, AccelerationSample& out) override { return ::GetAccelerationEvent(index, out); }
    bool GetCompensateSensors() override { return ::GetCompensateSensors(); }
    void SetCompensateSensors(bool compensate) override { ::SetCompensateSensors(compensate); }
    int GetDeviceOrientation() override { return ::GetDeviceOrientation(); }
    bool IsGyroAvailable() override { return ::IsGyroAvailable(); }
    // Adapts a function that fills an out parameter to an interface that returns by value, so the
    // caller holds a record of its own. GetHeading and GetLastLocation follow the same pattern.
    GyroscopeRecord GetGyroscope() override
    {
        GyroscopeRecord readings;
        GetGyroscopeReadings(readings);
        return readings;
    }
    bool IsGyroEnabled() override { return GyroGetEnabled(); }
    void SetGyroEnabled(bool enabled) override { GyroSetEnabled(enabled); }
    float GetGyroUpdateInterval() override { return GyroGetUpdateInterval(); }
    void SetGyroUpdateInterval(float seconds) override { GyroSetUpdateInterval(seconds); }

    HeadingRecord GetHeading() override
    {
        HeadingRecord heading;
        GetLastHeading(heading);
        return heading;
    }
    int GetHeadingStatus() override { return GetCompassStatus(); }
    void SetHeadingEnabled(bool enabled) override { SetCompassEnabled(enabled); }
    bool IsLocationServiceEnabledByUser() override { return IsLocationEnabledByUser(); }
    int GetLocationStatus() override { return ::GetLocationStatus(); }
    LocationRecord GetLastLocation() override
    {
        // The call below has to be qualified: the member GetLastLocation takes no argument and
        // hides the free function, so the unqualified form would not compile.
        LocationRecord location;
        ::GetLastLocation(location);
        return location;
    }
    void StartLocationService(float desiredAccuracy, float distanceFilter) override
    {
        ::StartLocationService(desiredAccuracy, distanceFilter);
    }
    void StopLocationService() override { ::StopLocationService(); }
    void GetJoystickNames(std::vector<EngineString>& out) override { CollectJoystickNames(out); }
};

class ShellPlatformServices : public PlatformShellServices
{
public:
    // Reads through the same PlayerPrefs::GetString as PlayerPrefsGetString, so both see one set
    // of keys. A value stored under a key by one family of calls is the value the other family
    // reads.
    EngineString PrefsGetString(const char* key, const char* defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    // Drops the result that PlayerPrefsSetString returns for the identical call. A caller that
    // must know whether the value was accepted has to use that method.
    void PrefsSetString(const char* key, const char* value) override { PlayerPrefs::SetString(key, value); }
    // The scripts' preferences live in the same user defaults.
    bool PlayerPrefsSetInt(const char* key, int value) override { return PlayerPrefs::SetInt(key, value); }
    bool PlayerPrefsSetFloat(const char* key, float value) override { return PlayerPrefs::SetFloat(key, value); }
    bool PlayerPrefsSetString(const char* key, const char* value) override { return PlayerPrefs::SetString(key, value); }
    int PlayerPrefsGetInt(const char* key, int defaultValue) override { return PlayerPrefs::GetInt(key, defaultValue); }
    float PlayerPrefsGetFloat(const char* key, float defaultValue) override { return PlayerPrefs::GetFloat(key, defaultValue); }
    EngineString PlayerPrefsGetString(const char* key, const char* defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    bool PlayerPrefsHasKey(const char* key) override { return PlayerPrefs::HasKey(key); }
    void PlayerPrefsDeleteKey(const char* key) override { PlayerPrefs::DeleteKey(key); }
    // Acts on the store that PrefsSetString also writes to, so the engine's own keys are not kept
    // apart from the scripts' keys here.
    void PlayerPrefsDeleteAll() override { PlayerPrefs::DeleteAll(); }
    // Hands the outcome of the sync to the caller; FlushPlayerPrefs makes the same call for
    // callers that do not want it.
    bool PlayerPrefsSave() override { return PlayerPrefs::Sync(); }
    // The store reports a failed write itself.
    void FlushPlayerPrefs() override { static_cast<void>(PlayerPrefs::Sync()); }
    int GetSystemLanguage() override { return LookupSystemLanguage(); }
    EngineString GetOperatingSystem() override { return GetOperatingSystemText(); }
    EngineString GetProcessorType() override { return GetProcessorTypeText(); }
    int GetSystemMemorySizeMB() override { return GetPhysicalMemoryMB(); }
    EngineString GetDeviceModel() override { return ::GetDeviceModel(); }
    EngineString GetDeviceUniqueIdentifier() override { return ::GetDeviceUniqueIdentifier(); }
    EngineString GetDeviceName() override { return ::GetDeviceName(); }
    // Answers from the device family, not from a query of the vibration hardware: whatever
    // IsDeviceIPhone rejects reports no vibration.
    bool SupportsVibration() override { return IsDeviceIPhone(); }
    void HideOnScreenKeyboard() override { KeyboardHide(); }
    void DeliverPendingNotifications() override
    {
        // Deferred events go first, so Game Center calls that are queued while they are delivered
        // can still be drained in this same pass.
        DeliverDeferredPlatformEvents();
        DrainGameCenterCalls();
    }
    void PlatformCleanup() override
    {
        // The service's worker ends first: no completion keeps calls after this.
        ShutdownGameKitService();
        // In the reverse order, a completion arriving late could leave calls behind in state that
        // had just been reset.
        ResetGameCenterState();
    }
    bool OpenURL(const char* url) override { return ::OpenURL(url); }
    EngineString GetBundleIdentifier() override { return GetApplicationBundleIdentifier(); }
    EngineString GetBundleVersion() override { return GetApplicationVersion(); }
    int GetInstallMode() override { return ::GetInstallMode(); }
    int GetUserAuthorizationStatus(int mode) override { return GetCaptureAuthorizationStatus(mode); }
    // Always overwrites outOperation, with null when no operation was created. The return value is
    // that same null test, so true means the pointer is not null.
    bool RequestUserAuthorization(int mode, AsyncOperation*& outOperation) override
    {
        outOperation = RequestCaptureAuthorization(mode);
        return outOperation != nullptr;
    }
    void SendHardwareStatsReport(const char* endpoint) override
    {
        // The key setting is a temporary string that lives until the end of this statement, so the
        // pointer from c_str() is valid only while SendHardwareStatistics runs.
        SendHardwareStatistics(endpoint, GetHardwareStatisticsChecksumKeySetting().c_str());
    }
    // Narrower than its name: the request it releases is the one for hardware statistics, which
    // makes it the counterpart of SendHardwareStatsReport.
    void DeletePendingWebRequest() override { ReleaseHardwareStatisticsRequest(); }
    EngineString GetCrashReportFolder() override { return GetCrashReportsFolder(); }
    bool FormatCrashReport(const char* path, double& outSeconds, EngineString& outText) override
    {
        return ReadCrashReportFile(path, outSeconds, outText);
    }
};

// The slots receive plain pointers to these three objects. Static storage keeps the addresses
// valid between install and uninstall, and nobody has to delete them.
ScreenManagerIPhone s_ScreenManager;
ShellPlatformServices s_ShellPlatformServices;
ShellPlatformInputServices s_ShellPlatformInputServices;
}

// Each result goes into its own variable, so a refused install does not stop the later ones;
// chaining the calls with && would skip them. If the screen slot refuses, for example, the
// platform and input services and the completion are still installed and the function returns
// false. False therefore means "not all", not "none".
bool InstallShellServices()
{
    const bool screen = GetScreenServicesSlot().Install(&s_ScreenManager);
    const bool platform = GetPlatformShellServicesSlot().Install(&s_ShellPlatformServices);
    const bool input = GetPlatformInputServicesSlot().Install(&s_ShellPlatformInputServices);
    InstallCaptureAuthorizationCompletion();
    return screen && platform && input;
}

// Each slot is given the address that was installed in it, so the arguments here must stay paired
// with those in InstallShellServices.
void UninstallShellServices()
{
    GetScreenServicesSlot().Uninstall(&s_ScreenManager);
    GetPlatformShellServicesSlot().Uninstall(&s_ShellPlatformServices);
    GetPlatformInputServicesSlot().Uninstall(&s_ShellPlatformInputServices);
    UninstallCaptureAuthorizationCompletion();
}
