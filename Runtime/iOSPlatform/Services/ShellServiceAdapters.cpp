/*
 * Lets the engine reach the shell through service interfaces: the classes here answer by handing
 * calls on to shell functions, converting arguments or results where the two sides differ. One
 * file-level object exists for each service. InstallShellServices puts the addresses of these
 * objects into the engine's slots, and UninstallShellServices names the same addresses to take
 * them out. Game services and the capture completion have install calls of their own, made in the
 * same two functions. Preference calls run through ShellPlayerPrefsServices, the base of
 * ShellPlatformServices, into PlayerPrefs and so into one shared store.
 */
#include "Runtime/iOSPlatform/Services/ShellServiceAdapters.h"

#include "Runtime/Core/Services/NotificationServices.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Device/ApplicationInfo.h"
#include "Runtime/iOSPlatform/Player/CaptureAuthorization.h"
#include "Runtime/iOSPlatform/Services/CrashReports.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/iOSPlatform/Services/GameCenter.h"
#include "Runtime/iOSPlatform/Input/GameControllers.h"
#include "Runtime/iOSPlatform/Services/HardwareStatistics.h"
#include "Runtime/iOSPlatform/Input/KeyboardBridge.h"
#include "Runtime/iOSPlatform/Input/LocationService.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Device/NotificationConversion.h"
#include "Runtime/iOSPlatform/Device/Notifications.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Runtime/iOSPlatform/Services/PlayerPrefs.h"
#include "Runtime/iOSPlatform/Device/ReceivedNotifications.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/iOSPlatform/Device/SystemFonts.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
// Many methods have the name of the free function they call. The leading :: is what reaches that
// function: without it the name finds the method itself, which either calls itself without end or
// does not compile because the arguments differ. Calls written without :: go to functions whose
// name differs from the methods here.
class ShellPlatformInputServices : public PlatformInputServices
{
public:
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
    // The shell function fills a record it is given, while the interface returns one by value, so
    // a local record joins the two. GetHeading and GetLastLocation work the same way.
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
    // Inside the class the plain name means this method, which takes no argument; the :: picks the
    // free function that takes the record to fill.
    LocationRecord GetLastLocation() override
    {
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

    // The four flags are all bool and stand side by side, so swapping two of them would still
    // compile. Keep the order autocorrection, multiline, secure, alert on both sides.
    void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                      const char* placeholder) override
    {
        ::KeyboardShow(type, autocorrection, multiline, secure, alert, text, placeholder);
    }
    void KeyboardHide() override { ::KeyboardHide(); }
    EngineString KeyboardGetText() override { return ::KeyboardGetText(); }
    void KeyboardSetText(const char* text) override { ::KeyboardSetText(text); }
    bool KeyboardIsActive() override { return ::KeyboardIsActive(); }
    bool KeyboardIsDone() override { return ::KeyboardIsDone(); }
    bool KeyboardWasCanceled() override { return ::KeyboardWasCanceled(); }
    bool KeyboardIsInputHidden() override { return ::KeyboardIsInputHidden(); }
    void KeyboardSetInputHidden(bool hidden) override { ::KeyboardSetInputHidden(hidden); }
    // The free function writes straight into the caller's four references; nothing is kept here.
    void KeyboardGetRect(float& x, float& y, float& w, float& h) override { ::KeyboardGetRect(x, y, w, h); }
};

// Works on two kinds of object: handles of local notifications and records of received remote
// ones. Both come as plain pointers that the accessors follow without a test, so a caller has to
// pass a live one. Schedule, present and cancel turn the pointer into a reference for the free
// function. The class has no fields, so all state is in the handles, the records and the functions
// behind them.
class ShellNotificationServices : public NotificationServices
{
public:
    LocalNotificationHandle* CreateLocalNotification() override { return LocalNotificationHandle::Create(); }
    void DestroyLocalNotification(LocalNotificationHandle* handle) override { LocalNotificationHandle::Destroy(handle); }
    double GetFireDate(LocalNotificationHandle* handle) override { return handle->GetFireDate(); }
    void SetFireDate(LocalNotificationHandle* handle, double seconds) override { handle->SetFireDate(seconds); }
    // `field` says which text is meant; the handle interprets the number, here and in the setter
    // and the number accessors below.
    bool GetLocalNotificationText(LocalNotificationHandle* handle, int field, EngineString& out) override
    {
        return handle->GetText(field, out);
    }
    void SetLocalNotificationText(LocalNotificationHandle* handle, int field, const char* text) override
    {
        handle->SetText(field, text);
    }
    int GetLocalNotificationNumber(LocalNotificationHandle* handle, int field) override { return handle->GetNumber(field); }
    void SetLocalNotificationNumber(LocalNotificationHandle* handle, int field, int value) override
    {
        handle->SetNumber(field, value);
    }
    // The name is a constant of the platform layer, so there is no failing case and the answer is
    // true every time.
    bool GetDefaultSoundName(EngineString& out) override
    {
        out = UILocalNotificationDefaultSoundName;
        return true;
    }
    ScriptingObjectPtr GetLocalNotificationUserInfo(LocalNotificationHandle* handle) override
    {
        // A handle can exist with no notification behind it. Scripts then get null, and the setter
        // below does nothing.
        if (handle->Get() == nullptr)
            return nullptr;
        // The converter demands a flag to report into. It is not read here: whatever the converter
        // returns goes to the scripts.
        bool failed = false;
        return NSDictionaryToHashtable(handle->Get()->userInfo.get(), failed);
    }
    void SetLocalNotificationUserInfo(LocalNotificationHandle* handle, ScriptingObjectPtr dictionary) override
    {
        if (handle->Get() == nullptr)
            return;
        // Converting into a local first keeps the notification untouched until the outcome is
        // known. The move then hands the new tree over without copying it.
        bool failed = false;
        std::unique_ptr<PlistValue> converted = IDictionaryToNSDictionary(dictionary, failed);
        // What cannot be converted leaves the user info as it was.
        if (!failed)
            handle->Get()->userInfo = std::move(converted);
    }
    void ScheduleLocalNotification(LocalNotificationHandle* handle) override { ::ScheduleLocalNotification(*handle); }
    void PresentLocalNotificationNow(LocalNotificationHandle* handle) override { ::PresentLocalNotificationNow(*handle); }
    void CancelLocalNotification(LocalNotificationHandle* handle) override { ::CancelLocalNotification(*handle); }
    void CancelAllLocalNotifications() override { ::CancelAllLocalNotifications(); }
    void CopyScheduledLocalNotifications(std::vector<LocalNotificationHandle*>& out) override
    {
        ::CopyScheduledLocalNotifications(out);
    }

    void DestroyRemoteNotification(RemoteNotificationData* record) override { RemoteNotificationData::Destroy(record); }
    // Two texts share this call. The sound name is picked by its constant, and every other field
    // number answers the alert body, so a new text field needs its own case here.
    EngineString GetRemoteNotificationText(RemoteNotificationData* record, int field) override
    {
        return field == kRemoteNotificationSoundName ? record->soundName : record->alertBody;
    }
    // The yes or no of hasAction travels as 1 or 0 because the interface has one integer getter
    // for both values. Every other field number answers the badge number.
    int GetRemoteNotificationNumber(RemoteNotificationData* record, int field) override
    {
        return field == kRemoteNotificationHasAction ? (record->hasAction ? 1 : 0) : record->badgeNumber;
    }
    // Reads the record's dictionary directly, with no inner object to test as there is for a local
    // notification. The flag is again only what the converter asks for.
    ScriptingObjectPtr GetRemoteNotificationUserInfo(RemoteNotificationData* record) override
    {
        bool failed = false;
        return NSDictionaryToHashtable(record->userInfo.get(), failed);
    }

    int GetReceivedLocalNotificationCount() override { return ::GetReceivedLocalNotificationCount(); }
    LocalNotificationHandle* CopyReceivedLocalNotification(int index) override
    {
        return ::CopyReceivedLocalNotification(index);
    }
    int GetReceivedRemoteNotificationCount() override { return ::GetReceivedRemoteNotificationCount(); }
    RemoteNotificationData* CopyReceivedRemoteNotification(int index) override
    {
        return ::CopyReceivedRemoteNotification(index);
    }
    void ClearReceivedLocalNotifications() override { ::ClearReceivedLocalNotifications(); }
    void ClearReceivedRemoteNotifications() override { ::ClearReceivedRemoteNotifications(); }

    void RegisterForNotifications(int types, bool registerForRemote) override
    {
        ::RegisterForNotifications(types, registerForRemote);
    }
    void UnregisterForRemoteNotifications() override { ::UnregisterForRemoteNotifications(); }
    int GetEnabledNotificationTypes() override { return ::GetEnabledNotificationTypes(); }
    bool GetDeviceToken(std::vector<uint8_t>& out) override { return GetRemoteNotificationDeviceToken(out); }
    bool GetRegistrationError(EngineString& out) override { return GetRemoteNotificationRegistrationError(out); }
};

// The engine's settings and the scripts' preferences share the user defaults.
class ShellPlatformServices : public ShellPlayerPrefsServices
{
public:
    // The :: rule of the input services holds here too: LookupSystemLanguage has a name of its
    // own, while GetInternetReachability on the next line needs the :: to get past the method.
    int GetSystemLanguage() override { return LookupSystemLanguage(); }
    int GetInternetReachability() override { return ::GetInternetReachability(); }
    EngineString GetOperatingSystem() override { return GetOperatingSystemText(); }
    EngineString GetProcessorType() override { return GetProcessorTypeText(); }
    int GetSystemMemorySizeMB() override { return GetPhysicalMemoryMB(); }
    EngineString GetDeviceModel() override { return ::GetDeviceModel(); }
    EngineString GetDeviceUniqueIdentifier() override { return ::GetDeviceUniqueIdentifier(); }
    EngineString GetDeviceName() override { return ::GetDeviceName(); }
    // Answered from the kind of device, not by asking for a vibration motor: an iPhone says yes,
    // other devices no.
    bool SupportsVibration() override { return IsDeviceIPhone(); }
    // Reaches the same free function as KeyboardHide of the input services. No :: is needed, since
    // the method here has another name.
    void HideOnScreenKeyboard() override { KeyboardHide(); }
    void FillSystemFontTable(SystemFontTable& table) override { ::FillSystemFontTable(table); }
    void NativeUnhandledExceptionHandler() override { ::NativeUnhandledExceptionHandler(); }
    void DeliverPendingNotifications() override { DeliverDeferredPlatformEvents(); }
    // The game service's answers reach the scripts after the frame's own work.
    void ProcessDeferredRequest() override { DrainGameCenterCalls(); }
    void PlatformCleanup() override
    {
        // The service's worker ends first: no completion keeps calls after this.
        ShutdownGameKitService();
        // Reset comes last: cleared any sooner, the state could be filled again by a completion
        // still running.
        ResetGameCenterState();
    }
    bool OpenURL(const char* url) override { return ::OpenURL(url); }
    EngineString GetBundleIdentifier() override { return GetApplicationBundleIdentifier(); }
    int GetDeviceGeneration() override { return ::GetDeviceGeneration(); }
    EngineString GetSystemVersion() override { return ::GetSystemVersion(); }
    EngineString GetVendorIdentifier() override { return ::GetVendorIdentifier(); }
    // The interface has no result to carry, so the outcome is dropped on purpose and a caller
    // cannot learn of a failure from this call.
    void SetExcludedFromBackup(const char* path, bool exclude) override
    {
        (void)SetPathExcludedFromBackup(path, exclude);
    }
    EngineString GetBundleVersion() override { return GetApplicationVersion(); }
    int GetInstallMode() override { return ::GetInstallMode(); }
    EngineString GetDocumentsFolder() override { return GetDocumentsPath(); }
    EngineString GetCachesFolder() override { return GetCachesPath(); }
    EngineString GetLibraryFolder() override { return GetLibraryPath(); }
    int GetUserAuthorizationStatus(int mode) override { return GetCaptureAuthorizationStatus(mode); }
    // outOperation is written in both cases. False goes with a null operation, so a caller has
    // nothing to wait for then.
    bool RequestUserAuthorization(int mode, AsyncOperation*& outOperation) override
    {
        outOperation = RequestCaptureAuthorization(mode);
        return outOperation != nullptr;
    }
    // The key setting arrives as a temporary string that is gone once this statement ends.
    // SendHardwareStatistics must copy it if the request needs it for longer.
    void SendHardwareStatsReport(const char* endpoint) override
    {
        SendHardwareStatistics(endpoint, GetHardwareStatisticsChecksumKeySetting().c_str());
    }
    void DeletePendingWebRequest() override { ReleaseHardwareStatisticsRequest(); }
    EngineString GetCrashReportFolder() override { return GetCrashReportsFolder(); }
    // Time and text come back through the two references; the result of the reader is passed on
    // unchanged.
    bool FormatCrashReport(const char* path, double& outSeconds, EngineString& outText) override
    {
        return ReadCrashReportFile(path, outSeconds, outText);
    }
};

// The slots are given plain addresses of these objects, so they have to outlive the installation.
// File-level objects do: they last until the program ends.
ScreenManagerIPhone s_ScreenManager;
ShellPlatformServices s_ShellPlatformServices;
ShellPlatformInputServices s_ShellPlatformInputServices;
ShellNotificationServices s_ShellNotificationServices;
}

// Goes to the same call as PlayerPrefsGetString below. An engine setting and a script preference
// of the same name are therefore one entry, and whichever is written last wins.
EngineString ShellPlayerPrefsServices::PrefsGetString(const char* key, const char* defaultValue)
{
    return PlayerPrefs::GetString(key, defaultValue);
}

// The interface returns nothing here; no failure is lost, as PlayerPrefs::SetString answers true
// in every case.
void ShellPlayerPrefsServices::PrefsSetString(const char* key, const char* value)
{
    PlayerPrefs::SetString(key, value);
}

// True means the value is in the store's memory, not on disk. PlayerPrefsSave or FlushPlayerPrefs
// asks for the write.
bool ShellPlayerPrefsServices::PlayerPrefsSetInt(const char* key, int value)
{
    return PlayerPrefs::SetInt(key, value);
}

bool ShellPlayerPrefsServices::PlayerPrefsSetFloat(const char* key, float value)
{
    return PlayerPrefs::SetFloat(key, value);
}

bool ShellPlayerPrefsServices::PlayerPrefsSetString(const char* key, const char* value)
{
    return PlayerPrefs::SetString(key, value);
}

// A key last set as a float or a string answers defaultValue: nothing is converted between kinds.
int ShellPlayerPrefsServices::PlayerPrefsGetInt(const char* key, int defaultValue)
{
    return PlayerPrefs::GetInt(key, defaultValue);
}

float ShellPlayerPrefsServices::PlayerPrefsGetFloat(const char* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(key, defaultValue);
}

EngineString ShellPlayerPrefsServices::PlayerPrefsGetString(const char* key, const char* defaultValue)
{
    return PlayerPrefs::GetString(key, defaultValue);
}

// True for a value of any kind, so it does not promise that a given typed getter will find its own
// kind.
bool ShellPlayerPrefsServices::PlayerPrefsHasKey(const char* key)
{
    return PlayerPrefs::HasKey(key);
}

void ShellPlayerPrefsServices::PlayerPrefsDeleteKey(const char* key)
{
    PlayerPrefs::DeleteKey(key);
}

// Engine settings written by PrefsSetString live in the same store and go as well.
void ShellPlayerPrefsServices::PlayerPrefsDeleteAll()
{
    PlayerPrefs::DeleteAll();
}

// Hands the result of the write to the caller, unlike FlushPlayerPrefs, which does the same work
// and drops it.
bool ShellPlayerPrefsServices::PlayerPrefsSave()
{
    return PlayerPrefs::Sync();
}

void ShellPlayerPrefsServices::FlushPlayerPrefs()
{
    // Sync is marked nodiscard, so the cast states that the result is left unused; without it the
    // compiler warns.
    static_cast<void>(PlayerPrefs::Sync());
}

// Returns the object itself and does not ask the slot, so it works before InstallShellServices and
// after UninstallShellServices too.
ScreenManager& GetScreenManager()
{
    return s_ScreenManager;
}

bool InstallShellServices()
{
    // Each result goes into its own variable before they are combined. Chained directly with &&,
    // the first failure would skip the installs after it. If only the platform slot is taken, the
    // answer is false but the screen, input and notification services are still offered to their
    // slots; nothing is rolled back.
    const bool screen = GetScreenServicesSlot().Install(&s_ScreenManager);
    const bool platform = GetPlatformShellServicesSlot().Install(&s_ShellPlatformServices);
    const bool input = GetPlatformInputServicesSlot().Install(&s_ShellPlatformInputServices);
    const bool notifications = GetNotificationServicesSlot().Install(&s_ShellNotificationServices);
    const bool social = InstallGameCenterServices();
    // Gives no result, so it has no part in the answer below.
    InstallCaptureAuthorizationCompletion();
    return screen && platform && input && notifications && social;
}

// Covers everything InstallShellServices sets up, in the same order. A service added there needs
// its line here as well, with the address of the same object.
void UninstallShellServices()
{
    GetScreenServicesSlot().Uninstall(&s_ScreenManager);
    GetPlatformShellServicesSlot().Uninstall(&s_ShellPlatformServices);
    GetPlatformInputServicesSlot().Uninstall(&s_ShellPlatformInputServices);
    GetNotificationServicesSlot().Uninstall(&s_ShellNotificationServices);
    UninstallGameCenterServices();
    UninstallCaptureAuthorizationCompletion();
}
