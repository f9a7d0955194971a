#pragma once
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

// The engine asks the shell through its service interfaces
// (Core/Services/ScreenServices.h, Core/Utilities/Environment/PlatformServices.h), whose
// names come from the engine's side. The shell's implementations map them to
// the shell's own functions, in this one place:
//   ScreenServices                                 -> ScreenManagerIPhone (its SetDisplayLinkFrameRate
//                                                     -> NotifyFramerateChange)
//   ScreenServices cursor and full screen           -> ScreenManager's GetShowCursor, SetShowCursor,
//                                                     GetLockCursor, SetLockCursor, IsFullScreen, RequestFullScreen
//   PlatformInputServices touches, multi-touch      -> TouchInput.h
//   PlatformInputServices accelerometer, gyroscope,
//     compensation, device orientation             -> MotionSensors.h (IsGyroEnabled -> GyroGetEnabled, ...)
//   PlatformInputServices::GetJoystickNames         -> CollectJoystickNames (GameControllers.h)
//   PlatformInputServices location, heading         -> LocationService.h (SetHeadingEnabled ->
//                                                     SetCompassEnabled, GetHeadingStatus -> GetCompassStatus)
//   PlatformShellServices::PrefsGetString/SetString -> PlayerPrefs::GetString/SetString
//   PlatformShellServices::PlayerPrefs* (scripts)   -> PlayerPrefs::* of the same name
//   PlatformShellServices::PlayerPrefsSave          -> PlayerPrefs::Sync
//   PlatformShellServices::FlushPlayerPrefs         -> PlayerPrefs::Sync
//   PlatformShellServices device questions          -> DeviceSettings.h (GetSystemLanguage ->
//                                                     LookupSystemLanguage, SupportsVibration -> IsDeviceIPhone)
//   PlatformShellServices::HideOnScreenKeyboard     -> KeyboardHide (KeyboardBridge.h)
//   PlatformShellServices::NativeUnhandledExceptionHandler -> the one of PlatformSystemServices.h
//   PlatformShellServices::DeliverPendingNotifications -> DeliverDeferredPlatformEvents
//   PlatformShellServices::ProcessDeferredRequest   -> DrainGameCenterCalls (end of frame)
//   PlatformShellServices::PlatformCleanup          -> ShutdownGameKitService, ResetGameCenterState
//   PlatformShellServices::OpenURL                  -> OpenURL (PlatformSystemServices.h)
//   PlatformShellServices bundle identifier, version, install mode -> ApplicationInfo.h
//   PlatformShellServices user authorization       -> CaptureAuthorization.h
//   PlatformShellServices::SendHardwareStatsReport  -> SendHardwareStatistics (HardwareStatistics.h),
//     DeletePendingWebRequest                      -> ReleaseHardwareStatisticsRequest
//   PlatformShellServices crash reports            -> CrashReports.h (GetCrashReportFolder ->
//                                                     GetCrashReportsFolder, FormatCrashReport -> ReadCrashReportFile)
// The rest keep the interfaces' defaults until the shell has them.
// The OpenGL ES device calls the hooks of Platform/UIKit/Display/OrvixGLES.h directly.

// The player preferences of PlatformShellServices over the shell's user
// defaults (PlayerPrefs.h), the one store the engine keeps them in. The
// shell's services derive from it; programs that run the engine without the
// rest of the shell (tests) install it alone.
class ShellPlayerPrefsServices : public PlatformShellServices
{
public:
    EngineString PrefsGetString(const char* key, const char* defaultValue) override;
    void PrefsSetString(const char* key, const char* value) override;
    bool PlayerPrefsSetInt(const char* key, int value) override;
    bool PlayerPrefsSetFloat(const char* key, float value) override;
    bool PlayerPrefsSetString(const char* key, const char* value) override;
    int PlayerPrefsGetInt(const char* key, int defaultValue) override;
    float PlayerPrefsGetFloat(const char* key, float defaultValue) override;
    EngineString PlayerPrefsGetString(const char* key, const char* defaultValue) override;
    bool PlayerPrefsHasKey(const char* key) override;
    void PlayerPrefsDeleteKey(const char* key) override;
    void PlayerPrefsDeleteAll() override;
    bool PlayerPrefsSave() override;
    // The store reports a failed write itself.
    void FlushPlayerPrefs() override;
};

// Installs them at launch; false when another implementation was in place.
[[nodiscard]] bool InstallShellServices();
void UninstallShellServices();
