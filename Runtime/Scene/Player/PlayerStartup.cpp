#include "Runtime/Scene/Player/PlayerStartup.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleInterfaces.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Scene/InputManager.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Scene/Player/EngineEventHooks.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Scene/Player/PlayerServices.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/TimeManager.h"

namespace
{
// Hide-flag value of objects that are not saved: the level load leaves them alone.
// Data built by this engine version or older gets no focus messages.
const char* const kLastVersionWithoutFocusEvents = "2.6.1f3";

int s_PlayerPauseState = kPlayerRunning;
LoadedLevelInfo s_LoadedLevelInfo;
EngineString s_PlayerDataFolder;
EngineString s_HardwareStatsEndpoint;
bool s_HardwareStatsReportStarted = false;

void AddCollectedID(int instanceID, void* context)
{
    static_cast<dynamic_array<int>*>(context)->push_back(instanceID);
}

bool IsFocusEventGateOpen()
{
    PlayerFrameFlags& flags = GetPlayerFrameFlags();
    if (flags.focusEventGate < 0)
    {
        const uint32_t gateVersion = VersionStringToNumber(kLastVersionWithoutFocusEvents);
        flags.focusEventGate = GetPlayerSettingsAccess().GetDataVersion() > gateVersion ? 1 : 0;
    }
    return flags.focusEventGate == 1;
}

}

void PlatformInputReset()
{
}

LoadedLevelInfo::LoadedLevelInfo()
    : index(-1)
    , keepList(kMemDefault)
    , loadedByName(false)
{
}

void LoadedLevelInfo::Reset(int newIndex)
{
    index = newIndex;
    keepList.clear_dealloc();
    name.clear();
    loadedLevelName.clear();
    pendingLevelName.clear();
    loadedByName = false;
}

LoadedLevelInfo& GetLoadedLevelInfo()
{
    return s_LoadedLevelInfo;
}

const EngineString& GetPlayerDataFolder()
{
    return s_PlayerDataFolder;
}

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& applicationFolder)
{
    if (!FileExists(JoinPath(dataFolder, "mainData").c_str()))
    {
        PrintConsoleLog("No mainData file was found, quitting player!\n");
        return false;
    }
    s_PlayerDataFolder = dataFolder;

    PlayerEngineServices& engine = GetPlayerEngineServices();
    engine.CreatePersistentManager();
    engine.SetDataFolder(dataFolder.c_str());
    engine.SetPathRemap("library/orvix default resources",
                        JoinPath(applicationFolder, "Data/orvix default resources").c_str());
    engine.SetPathRemap(ToLower("Resources/orvix_builtin_extra").c_str(), "Resources/orvix_builtin_extra");

    if (!engine.InitializeEngine())
    {
        PrintConsoleLog("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    const EngineString error = engine.PreloadGlobalManagers("mainData");
    if (!error.empty())
    {
        PrintConsoleLog("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    RunEngineEventCallbacks(kEngineEventInitializedNoGraphics);
    return true;
}

bool PlayerInitEngineGraphics()
{
    PlayerEngineServices& engine = GetPlayerEngineServices();
    if (!engine.InitializeEngineGraphics())
    {
        PrintConsoleLog("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const EngineString gpuError = engine.CheckGPUSupport();
    if (!gpuError.empty())
    {
        PrintConsoleLog("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuError.c_str());
        return false;
    }
    StartHardwareStatsReport();
    const EngineString error = engine.PlayerLoadGlobalManagers("mainData");
    if (!error.empty())
    {
        PrintConsoleLog("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    engine.SetShaderTimeValues(-1.0);
    engine.SetDefaultGUIFont();
    return true;
}

void LoadFirstLevel()
{
    s_LoadedLevelInfo.Reset(0);
    RebuildManagerTable();
    PlayerEngineServices& engine = GetPlayerEngineServices();
    engine.LoadLevelAndWait("mainData", "sharedassets0.assets", 0, LoadLevelOperation::kLoadMainData, true);
    engine.RunAfterFirstLevelLoadedMethods();
}

void PlayerLevelWasLoaded(int levelIndex, const EngineString& levelName, LoadedObjectQueue* loadedObjects)
{
    PlayerEngineServices& engine = GetPlayerEngineServices();
    engine.HideOnScreenKeyboard();

    // The objects that survive, and everything they reference.
    dynamic_array<int> collected(kMemDefault);
    dynamic_array<int>& keepList = s_LoadedLevelInfo.keepList;
    for (size_t i = 0; i < keepList.size();)
    {
        Object* object = Object::IDToPointer(keepList[i]);
        if (object == nullptr)
        {
            keepList[i] = keepList.back();
            keepList.pop_back();
            continue;
        }
        engine.CollectReferencedObjects(*object, AddCollectedID, &collected);
        ++i;
    }
    std::sort(collected.begin(), collected.end());
    collected.erase(std::unique(collected.begin(), collected.end()), collected.end());

    // Shield them from the scene's destruction for the time of the load; the
    // flag is set on each object alone, not passed on to components.
    dynamic_array<int> shielded(kMemDefault);
    for (size_t i = 0; i < collected.size(); ++i)
    {
        Object* object = Object::IDToPointer(collected[i]);
        if (object == nullptr || (object->GetHideFlags() & kHideFlagDontSave) != 0)
            continue;
        object->Object::SetHideFlags(object->GetHideFlags() | kHideFlagDontSave);
        shielded.push_back(collected[i]);
    }

    if (IAudio* audio = GetAudioModule())
        audio->VideoTexturesLevelLoaded();
    engine.DestroyCurrentScene();

    for (size_t i = 0; i < shielded.size(); ++i)
    {
        Object* object = Object::IDToPointer(shielded[i]);
        if (object != nullptr)
            object->Object::SetHideFlags(object->GetHideFlags() & ~kHideFlagDontSave);
    }

    s_LoadedLevelInfo.index = levelIndex;
    s_LoadedLevelInfo.name = levelName;
    s_LoadedLevelInfo.loadedByName = false;
    if (levelIndex < 0)
    {
        s_LoadedLevelInfo.loadedByName = true;
        s_LoadedLevelInfo.loadedLevelName.swap(s_LoadedLevelInfo.pendingLevelName);
        s_LoadedLevelInfo.pendingLevelName.clear();
    }

    engine.IntegrateLoadedLevel(levelName.c_str(), loadedObjects);
    BroadcastToActiveGameObjectsInt(kOnLevelWasLoaded, levelIndex);
    if (engine.IsGISystemActive())
        engine.NotifyGILevelLoaded(levelName.c_str());
    RunEngineEventCallbacks(kEngineEventLevelLoaded);
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidLoadLevel();
}

bool PlayerSendApplicationQuit(bool forceQuit)
{
    if (!GetPlayerSettingsAccess().HasPlayerSettings())
        return true;
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
    BroadcastToActiveGameObjects(kOnApplicationQuit);
    // A receiver may have replaced or cleared anything: read the flag anew.
    InputManager* input = GetInputManagerPtr();
    if (!forceQuit && (input == nullptr || !input->ShouldQuit()))
        return false;

    if (IAudio* audio = GetAudioModule())
        audio->StopVideoTextures();
    PlayerEngineServices& engine = GetPlayerEngineServices();
    const int networkManagers[] = {kNetworkManagerIndex, kMasterServerInterfaceIndex};
    for (int index : networkManagers)
    {
        if (GameManager* manager = GetManagerFromContext(index))
            engine.ShutdownNetworkManager(*manager);
    }
    PlayerScreenServices& screen = GetPlayerScreenServices();
    screen.SetCursorVisible(true);
    screen.SetCursorInsideWindow(false);
    screen.SetCursorLockState(0);
    screen.SetAllowCursorLock(false);
    engine.StopPreloadManagerThread();
    return true;
}

bool CleanupPlayer(bool forceQuit)
{
    // No frame runs while cleaning up.
    s_PlayerPauseState = kPlayerPausedByPlatform;
    if (!PlayerSendApplicationQuit(forceQuit))
    {
        s_PlayerPauseState = kPlayerRunning;
        return false;
    }
    RunEngineEventCallbacks(kEngineEventPlayerCleanup);
    PlayerEngineServices& engine = GetPlayerEngineServices();
    engine.DestroyPreloadManager();
    engine.FlushPlayerPrefs();
    engine.CleanupEngine();
    engine.ShutdownManagedRuntime();
    engine.PlatformCleanup();
    engine.DeletePersistentManager();
    engine.DeletePendingWebRequest();
    return true;
}

void SetPlayerPause(int state)
{
    if (state == s_PlayerPauseState || (s_PlayerPauseState == kPlayerPausedByPlatform && state == kPlayerPaused))
        return;
    if (!GetPlayerSettingsAccess().HasBuildSettings())
        return;
    if (IAudio* audio = GetAudioModule())
        audio->SetPlayerPaused(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->RestartFrameTiming();
    if (state == kPlayerPausedByPlatform)
    {
        PlayerScreenServices& screen = GetPlayerScreenServices();
        screen.SetCursorInsideWindow(false);
        screen.SetAllowCursorLock(false);
    }
    else if (state == kPlayerRunning)
    {
        PlatformInputReset();
    }
    s_PlayerPauseState = state;
}

int GetPlayerPause()
{
    return s_PlayerPauseState;
}

void PlayerSendApplicationFocus(bool focused)
{
    if (!GetPlayerSettingsAccess().HasBuildSettings())
        return;
    if (!focused)
        PlatformInputReset();
    if (IsFocusEventGateOpen())
        BroadcastToActiveGameObjectsBool(kOnApplicationFocus, focused);
}

bool GetRunInBackground()
{
    PlayerSettingsAccess& settings = GetPlayerSettingsAccess();
    return settings.HasPlayerSettings() && settings.GetRunInBackground();
}

void SetRunInBackground(bool runInBackground)
{
    PlayerSettingsAccess& settings = GetPlayerSettingsAccess();
    if (!settings.HasPlayerSettings() || settings.GetRunInBackground() == runInBackground)
        return;
    settings.SetRunInBackground(runInBackground);
    if (runInBackground)
        SetPlayerPause(kPlayerRunning);
}

EngineString GetStreamedLevelPath(const EngineString& levelName)
{
    const EngineString folder = Format("BuildPlayer-%s", levelName.c_str());
    return "archive:/" + folder + "/" + folder;
}

bool IsStreamedLevelAvailable(const EngineString& levelName)
{
    return GetPlayerEngineServices().IsStreamLoaded(GetStreamedLevelPath(levelName).c_str());
}

bool GetLevelLoadPaths(const EngineString& levelName, int levelIndex, EngineString& outLevelPath,
                       EngineString& outSharedAssetsPath, int& outResolvedIndex)
{
    outLevelPath.clear();
    outSharedAssetsPath.clear();
    outResolvedIndex = -1;
    PlayerSettingsAccess& settings = GetPlayerSettingsAccess();
    if (levelIndex == -1)
    {
        if (IsStreamedLevelAvailable(levelName))
        {
            outLevelPath = GetStreamedLevelPath(levelName);
            outSharedAssetsPath = outLevelPath + ".sharedAssets";
            s_LoadedLevelInfo.pendingLevelName = levelName;
            return true;
        }
        levelIndex = settings.GetLevelIndexByName(levelName.c_str());
    }

    const EngineString levelPath = settings.GetLevelPath(levelIndex);
    if (!levelPath.empty())
    {
        // Level files are named relative to the data folder.
        const EngineString onDisk = (levelPath[0] == '/') ? levelPath : JoinPath(s_PlayerDataFolder, levelPath);
        if (FileExists(onDisk.c_str()))
        {
            outLevelPath = levelPath;
            outResolvedIndex = levelIndex;
            outSharedAssetsPath = Format("sharedassets%d.assets", levelIndex);
            return true;
        }
    }
    const EngineString message = Format(
        "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
        "To add a level to the build settings use the menu File->Build Settings...",
        levelName.c_str(), levelIndex);
    ErrorString(message.c_str());
    return false;
}

void AddDontDestroyOnLoad(Object* object)
{
    s_LoadedLevelInfo.keepList.push_back(object != nullptr ? object->GetInstanceID() : 0);
}

int GetLoadedLevelIndex()
{
    return s_LoadedLevelInfo.index;
}

EngineString GetLoadedLevelName()
{
    if (s_LoadedLevelInfo.index >= 0)
        return GetPlayerSettingsAccess().GetLevelName(s_LoadedLevelInfo.index);
    if (s_LoadedLevelInfo.loadedByName)
        return s_LoadedLevelInfo.loadedLevelName;
    return EngineString();
}

int GetLevelCount()
{
    return GetPlayerSettingsAccess().GetLevelCount();
}

void SetHardwareStatsEndpoint(const char* endpoint)
{
    s_HardwareStatsEndpoint = endpoint != nullptr ? endpoint : "";
}

const EngineString& GetHardwareStatsEndpoint()
{
    return s_HardwareStatsEndpoint;
}

void StartHardwareStatsReport()
{
    // Nothing leaves the device unless someone configured where it goes.
    if (s_HardwareStatsReportStarted || s_HardwareStatsEndpoint.empty())
        return;
    s_HardwareStatsReportStarted = true;
    GetPlayerEngineServices().SendHardwareStatsReport(s_HardwareStatsEndpoint.c_str());
}

bool IsHardwareStatsReportStarted()
{
    return s_HardwareStatsReportStarted;
}

void SleepTenMilliseconds()
{
    Thread::Sleep(0.01);
}
