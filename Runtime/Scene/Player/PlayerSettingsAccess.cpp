/*
 * Gives the player its build and player settings from one of two sources behind a common
 * interface. The minimal access answers from values held in memory, and the manager access reads
 * the loaded settings managers. GetPlayerSettingsAccess picks the installed access and falls back
 * to the minimal one. The manager access fetches its manager anew on each call, so it can be
 * installed before the data is loaded.
 */
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// The engine version the data of this player is built with.
const char* const kEngineDataVersion = "5.0.0f4";

MinimalPlayerSettingsAccess s_MinimalAccess;
ManagerPlayerSettingsAccess s_ManagerAccess;
// Null selects s_MinimalAccess.
PlayerSettingsAccess* s_Access = nullptr;
}

// The data version is packed from this engine's own version string, so code-made settings count as
// built by the same engine.
MinimalPlayerSettings::MinimalPlayerSettings()
    : dataVersion(VersionStringToNumber(kEngineDataVersion))
    , usesMouseEvents(false)
    , runInBackground(false)
    , backgroundBehaviour(0)
    , defaultOrientation(0)
{
}

bool MinimalPlayerSettingsAccess::HasBuildSettings()
{
    // Existence depends on the manager table, not on m_Settings. With two levels filled in and an
    // empty slot, this is false while GetLevelCount still returns 2.
    return GetManagerFromContext(kBuildSettingsIndex) != nullptr;
}

bool MinimalPlayerSettingsAccess::HasPlayerSettings()
{
    return GetManagerFromContext(kPlayerSettingsIndex) != nullptr;
}

int MinimalPlayerSettingsAccess::GetLevelCount()
{
    return static_cast<int>(m_Settings.levels.size());
}

EngineString MinimalPlayerSettingsAccess::GetLevelName(int index)
{
    // With two levels, 0 and 1 pass, while -1 and 2 give an empty string. The negative test must
    // stay, because the index is used directly on the vector.
    if (index < 0 || index >= GetLevelCount())
        return EngineString();
    return m_Settings.levels[index].sceneName;
}

EngineString MinimalPlayerSettingsAccess::GetLevelPath(int index)
{
    if (index < 0 || index >= GetLevelCount())
        return EngineString();
    return m_Settings.levels[index].filePath;
}

int MinimalPlayerSettingsAccess::GetLevelIndexByName(const char* name)
{
    for (int i = 0; i < GetLevelCount(); ++i)
    {
        // The first match wins: for the levels A, B, A, the name A gives 0, and the third entry
        // can be reached by index only.
        if (m_Settings.levels[i].sceneName == name)
            return i;
    }
    return -1;
}

PlayerSettingsAccess& GetPlayerSettingsAccess()
{
    return s_Access ? *s_Access : s_MinimalAccess;
}

void SetPlayerSettingsAccess(PlayerSettingsAccess* access)
{
    // Only the pointer is stored, so the access must stay alive until another one or null is set.
    s_Access = access;
}

MinimalPlayerSettingsAccess& GetMinimalPlayerSettingsAccess()
{
    return s_MinimalAccess;
}

bool ManagerPlayerSettingsAccess::HasBuildSettings()
{
    return GetBuildSettingsPtr() != nullptr;
}

int ManagerPlayerSettingsAccess::GetLevelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // A missing manager reads as a build with no levels, so loops over the count simply do not
    // run.
    return settings ? settings->GetLevelCount() : 0;
}

EngineString ManagerPlayerSettingsAccess::GetLevelName(int index)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->GetLevelDisplayName(index) : EngineString();
}

EngineString ManagerPlayerSettingsAccess::GetLevelPath(int index)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->GetLevelFileName(index) : EngineString();
}

int ManagerPlayerSettingsAccess::GetLevelIndexByName(const char* name)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->FindLevelIndex(name) : -1;
}

uint32_t ManagerPlayerSettingsAccess::GetDataVersion()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Returns 0 when no build settings are loaded, unlike the minimal access, which reports the
    // engine's version.
    return settings ? settings->GetNumericVersion() : 0;
}

bool ManagerPlayerSettingsAccess::GetUsesMouseEvents()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->usesOnMouseEvents;
}

bool ManagerPlayerSettingsAccess::HasPlayerSettings()
{
    return GetPlayerSettingsPtr() != nullptr;
}

bool ManagerPlayerSettingsAccess::GetRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void ManagerPlayerSettingsAccess::SetRunInBackground(bool value)
{
    // Without player settings the value is lost, and GetRunInBackground goes on returning false.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->runInBackground = value;
}

int ManagerPlayerSettingsAccess::GetBackgroundBehaviour()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The fallback 0 lies below 2, the range in which the platform pauses.
    return settings ? settings->iosAppInBackgroundBehavior : 0;
}

int ManagerPlayerSettingsAccess::GetDefaultOrientation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? settings->defaultScreenOrientation : 0;
}

ManagerPlayerSettingsAccess& GetManagerPlayerSettingsAccess()
{
    // Returns the object without installing it; it takes effect once passed to
    // SetPlayerSettingsAccess.
    return s_ManagerAccess;
}
