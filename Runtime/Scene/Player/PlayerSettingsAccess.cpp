#include "Runtime/Scene/Player/PlayerSettingsAccess.h"

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Utilities/VersionNumber.h"

namespace
{
// The engine version the data of this player is built with.
const char* const kEngineDataVersion = "5.0.0f4";

MinimalPlayerSettingsAccess s_MinimalAccess;
PlayerSettingsAccess* s_Access = nullptr;
}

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
    s_Access = access;
}

MinimalPlayerSettingsAccess& GetMinimalPlayerSettingsAccess()
{
    return s_MinimalAccess;
}
