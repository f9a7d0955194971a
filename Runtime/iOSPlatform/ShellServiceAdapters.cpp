#include "Runtime/iOSPlatform/ShellServiceAdapters.h"

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/iOSPlatform/PlayerPrefs.h"
#include "Runtime/iOSPlatform/RenderingCallbacks.h"

namespace
{
class ShellScreenServices : public ScreenServices
{
public:
    void SetDisplayLinkFrameRate(int target) override { NotifyFramerateChange(target); }
};

class ShellPlatformServices : public PlatformShellServices
{
public:
    EngineString PrefsGetString(const char* key, const char* defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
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
    void PlayerPrefsDeleteAll() override { PlayerPrefs::DeleteAll(); }
    bool PlayerPrefsSave() override { return PlayerPrefs::Sync(); }
    // The store reports a failed write itself.
    void FlushPlayerPrefs() override { static_cast<void>(PlayerPrefs::Sync()); }
};

ShellScreenServices s_ShellScreenServices;
ShellPlatformServices s_ShellPlatformServices;
}

bool InstallShellServices()
{
    const bool screen = GetScreenServicesSlot().Install(&s_ShellScreenServices);
    const bool platform = GetPlatformShellServicesSlot().Install(&s_ShellPlatformServices);
    return screen && platform;
}

void UninstallShellServices()
{
    GetScreenServicesSlot().Uninstall(&s_ShellScreenServices);
    GetPlatformShellServicesSlot().Uninstall(&s_ShellPlatformServices);
}
