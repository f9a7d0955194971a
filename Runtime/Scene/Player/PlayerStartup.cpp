/*
 * Brings the engine up in two stages, loads levels into it and takes it down again, while statics
 * hold the pause state, the loaded level, the data folder and the statistics endpoint.
 * PlayerInitEngineNoGraphics has to come first: it creates the managers LoadLevelAndWait insists
 * on and stores the folder GetLevelLoadPaths searches. A streamed level's name travels through
 * s_LoadedLevelInfo: GetLevelLoadPaths parks it as pending, PlayerLevelWasLoaded promotes it and
 * GetLoadedLevelName reports it. CleanupPlayer tears everything down, but only once
 * PlayerSendApplicationQuit has agreed to the quit.
 */
#include "Runtime/Scene/Player/PlayerStartup.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/GIServices.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/NetworkServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scene/Lifecycle/GarbageCollectSharedAssets.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/PlayerLoop.h"
#include "Runtime/Scene/Player/PlayerSettingsAccess.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
// Hide-flag value of objects that are not saved: the level load leaves them alone.
// Data built by this engine version or older gets no focus messages.
const char* const kLastVersionWithoutFocusEvents = "2.6.1f3";

PlayerPauseState s_PlayerPauseState = kPlayerRunning;
LoadedLevelInfo s_LoadedLevelInfo;
EngineString s_PlayerDataFolder;
EngineString s_HardwareStatsEndpoint;
bool s_HardwareStatsReportStarted = false;

bool IsFocusEventGateOpen()
{
    PlayerFrameFlags& flags = GetPlayerFrameFlags();
    // A negative gate means undecided. The verdict is then kept as 0 or 1, so the data version has
    // to be known by the first call; PlayerSendApplicationFocus checks for build settings before
    // it asks.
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

// With index -1 and loadedByName false, GetLoadedLevelName answers with an empty string until a
// level is recorded.
LoadedLevelInfo::LoadedLevelInfo()
    : index(-1)
    , keepList(kMemDefault)
    , loadedByName(false)
{
}

// Objects registered through AddDontDestroyOnLoad before a reset are forgotten and no longer
// survive the next load.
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
    // Tested before anything is created, so a missing file leaves no managers behind and the
    // stored data folder unchanged.
    if (!FileExists(JoinPath(dataFolder, "mainData").c_str()))
    {
        PrintConsoleLog("No mainData file was found, quitting player!\n");
        return false;
    }
    s_PlayerDataFolder = dataFolder;

    CreatePersistentManager();
    CreatePreloadManager();
    SetDataFolder(dataFolder.c_str());
    PersistentManager& persistent = GetPersistentManager();
    // Both redirects are registered before InitializeEngine and the preload of "mainData", so
    // lookups made from there on already see them.
    persistent.SetPathRedirect("library/orvix default resources",
                               JoinPath(applicationFolder, "Data/orvix default resources").c_str());
    // The key is lower-cased like the literal key above: "resources/orvix_builtin_extra" leads to
    // the mixed-case path.
    persistent.SetPathRedirect(ToLower("Resources/orvix_builtin_extra").c_str(), "Resources/orvix_builtin_extra");

    if (!InitializeEngine())
    {
        PrintConsoleLog("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    EngineString error;
    // Only the first managers are read here; PlayerInitEngineGraphics goes back to the same file
    // for the full set once graphics are up.
    if (!PreloadGlobalManagers("mainData", error))
    {
        PrintConsoleLog("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    RunEngineEventCallbacks(kEngineEventInitializedNoGraphics);
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsoleLog("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    EngineString gpuError;
    if (!GetGfxDeviceServices().CheckGPUSupport(gpuError))
    {
        PrintConsoleLog("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuError.c_str());
        return false;
    }
    // Placed after the GPU check, so a start-up that fails on an unsupported GPU sends no report.
    // The endpoint must be set by now for this call to send anything.
    StartHardwareStatsReport();
    EngineString error;
    if (!PlayerLoadGlobalManagers("mainData", error))
    {
        PrintConsoleLog("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    GetShaderServices().SetShaderTimeValues(-1.0);
    GetGUIServices().SetDefaultFont();
    return true;
}

void LoadFirstLevel()
{
    // The index is 0 before the load begins, so code that asks for the loaded level meanwhile gets
    // 0 rather than -1.
    s_LoadedLevelInfo.Reset(0);
    RebuildManagerTable();
    LoadLevelAndWait("mainData", "sharedassets0.assets", 0, LoadLevelOperation::kLoadMainData);
    RunAfterFirstLevelLoadedMethods();
}

// Swaps the old scene for the new level. The keep list is widened to everything it references,
// those objects are shielded while the old scene is destroyed, and the level info is written
// before the new objects are integrated, so that callbacks already see the new level.
void PlayerLevelWasLoaded(int levelIndex, const EngineString& levelName, LoadedObjectQueue* loadedObjects)
{
    GetPlatformShellServices().HideOnScreenKeyboard();

    // The objects that survive, and everything they reference.
    dynamic_array<int> collected(kMemDefault);
    dynamic_array<int>& keepList = s_LoadedLevelInfo.keepList;
    // Dead IDs are removed by moving the last entry into their place. With 7 dead, [5, 7, 9]
    // becomes [5, 9], and i stays at 1 so that the 9 just moved in is examined too. The order of
    // the list is not kept.
    for (size_t i = 0; i < keepList.size();)
    {
        Object* object = Object::IDToPointer(keepList[i]);
        if (object == nullptr)
        {
            keepList[i] = keepList.back();
            keepList.pop_back();
            continue;
        }
        CollectObjectAndAllReferences(*object, collected);
        ++i;
    }
    // The same object can be kept twice or be reached from several kept ones. Sorting puts equal
    // IDs side by side, which std::unique needs: 4, 9, 4 becomes 4, 9.
    std::sort(collected.begin(), collected.end());
    collected.erase(std::unique(collected.begin(), collected.end()), collected.end());

    // Shield them from the scene's destruction for the time of the load; the
    // flag is set on each object alone, not passed on to components.
    dynamic_array<int> shielded(kMemDefault);
    for (size_t i = 0; i < collected.size(); ++i)
    {
        Object* object = Object::IDToPointer(collected[i]);
        // Objects that already carry the flag are not recorded in shielded; otherwise the loop
        // after the destruction would strip a flag that was theirs before the load.
        if (object == nullptr || (object->GetHideFlags() & kHideFlagDontSave) != 0)
            continue;
        // The qualified call binds to Object's own SetHideFlags whatever the object's real type,
        // bypassing an override that might do more.
        object->Object::SetHideFlags(object->GetHideFlags() | kHideFlagDontSave);
        shielded.push_back(collected[i]);
    }

    GetAudioModuleSlot().Get().PauseVideoTextures();
    DestroyCurrentScene();

    // Works from IDs instead of stored pointers, because an object may have gone during the
    // destruction; such an ID resolves to null and is skipped.
    for (size_t i = 0; i < shielded.size(); ++i)
    {
        Object* object = Object::IDToPointer(shielded[i]);
        if (object != nullptr)
            object->Object::SetHideFlags(object->GetHideFlags() & ~kHideFlagDontSave);
    }

    s_LoadedLevelInfo.index = levelIndex;
    s_LoadedLevelInfo.name = levelName;
    s_LoadedLevelInfo.loadedByName = false;
    // A negative index marks a streamed level. The swap takes over the name GetLevelLoadPaths left
    // behind, and the clear drops the previous level's name that the swap put in its place.
    if (levelIndex < 0)
    {
        s_LoadedLevelInfo.loadedByName = true;
        s_LoadedLevelInfo.loadedLevelName.swap(s_LoadedLevelInfo.pendingLevelName);
        s_LoadedLevelInfo.pendingLevelName.clear();
    }

    if (loadedObjects != nullptr)
        IntegrateLoadedLevel(levelName.c_str(), *loadedObjects);
    // Comes after the integration so that objects of the new level are there to receive it, and
    // goes out even when loadedObjects is null. Receivers get the index as passed in, negative for
    // a streamed level.
    BroadcastToActiveGameObjectsInt(kOnLevelWasLoaded, levelIndex);
    GIServices& gi = GetGIServices();
    if (gi.IsSystemActive())
        gi.NotifyLevelLoaded(levelName.c_str());
    RunEngineEventCallbacks(kEngineEventLevelLoaded);
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidLoadLevel();
}

bool PlayerSendApplicationQuit(bool forceQuit)
{
    // Without player settings the quit is granted at once: scripts hear nothing and none of the
    // shutdown steps below run.
    if (!GetPlayerSettingsAccess().HasPlayerSettings())
        return true;
    // The quit is requested before the broadcast, which gives scripts the chance to withdraw it
    // from their handler; ShouldQuit then tells whether it still stands.
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
    BroadcastToActiveGameObjects(kOnApplicationQuit);
    // A receiver may have replaced or cleared anything: read the flag anew.
    InputManager* input = GetInputManagerPtr();
    // A forced quit ignores the flag, though scripts have still been told. In an unforced one a
    // missing input manager counts as a cancelled quit.
    if (!forceQuit && (input == nullptr || !input->ShouldQuit()))
        return false;

    GetAudioModuleSlot().Get().StopVideoTextures();
    const int networkManagers[] = {kNetworkManagerIndex, kMasterServerInterfaceIndex};
    for (int index : networkManagers)
    {
        if (GameManager* manager = GetManagerFromContext(index))
            GetNetworkServices().ShutdownManager(*manager);
    }
    ScreenServices& screen = GetScreenServices();
    screen.SetCursorVisible(true);
    screen.SetCursorInsideWindow(false);
    screen.SetCursorLockState(0);
    screen.SetAllowCursorLock(false);
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Stop();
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
    PlatformShellServices& shell = GetPlatformShellServices();
    // The preload manager goes before the engine, while the persistent manager outlives both the
    // engine and the managed runtime. PlayerInitEngineNoGraphics created the two in the opposite
    // order.
    DestroyPreloadManager();
    shell.FlushPlayerPrefs();
    ShutdownEngine();
    GetScriptingServices().ShutdownManagedRuntime();
    shell.PlatformCleanup();
    DestroyPersistentManager();
    shell.DeletePendingWebRequest();
    return true;
}

void SetPlayerPause(PlayerPauseState state)
{
    // Repeating the current state does nothing, so audio and frame timing are switched once per
    // change. A platform pause can only be left by a request to run.
    if (state == s_PlayerPauseState || (s_PlayerPauseState == kPlayerPausedByPlatform && state == kPlayerPaused))
        return;
    if (!GetPlayerSettingsAccess().HasBuildSettings())
        return;
    GetAudioModuleSlot().Get().SetPlayerPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->RestartFrameTiming();
    if (state == kPlayerPausedByPlatform)
    {
        ScreenServices& screen = GetScreenServices();
        screen.SetCursorInsideWindow(false);
        screen.SetAllowCursorLock(false);
    }
    else if (state == kPlayerRunning)
    {
        PlatformInputReset();
    }
    // Stored last, so GetPlayerPause still reports the old state to code called by the steps
    // above.
    s_PlayerPauseState = state;
}

PlayerPauseState GetPlayerPause()
{
    return s_PlayerPauseState;
}

void PlayerSendApplicationFocus(bool focused)
{
    if (!GetPlayerSettingsAccess().HasBuildSettings())
        return;
    // Happens on focus loss even when the gate below keeps the message from scripts.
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
    // An unchanged value returns early and so does not resume a paused player.
    if (!settings.HasPlayerSettings() || settings.GetRunInBackground() == runInBackground)
        return;
    settings.SetRunInBackground(runInBackground);
    // Resumes even from a platform pause, as SetPlayerPause accepts a request to run from either
    // paused state. Switching the option off pauses nothing here.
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
    PersistentManager* manager = GetPersistentManagerPtr();
    // Asks only whether the level's file is currently kept loaded; before the persistent manager
    // exists the answer is false.
    return manager != nullptr && manager->IsFileKeptLoaded(GetStreamedLevelPath(levelName).c_str());
}

bool GetLevelLoadPaths(const EngineString& levelName, int levelIndex, EngineString& outLevelPath,
                       EngineString& outSharedAssetsPath, int& outResolvedIndex)
{
    outLevelPath.clear();
    outSharedAssetsPath.clear();
    outResolvedIndex = -1;
    PlayerSettingsAccess& settings = GetPlayerSettingsAccess();
    // By name, a streamed level wins over one of the same name in the build settings. For "Cave"
    // the shared assets path is "archive:/BuildPlayer-Cave/BuildPlayer-Cave.sharedAssets", and
    // outResolvedIndex stays -1.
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
        // The joined path serves only this check; callers receive the path as the settings hold
        // it. Level 2 is paired with "sharedassets2.assets".
        if (FileExists(onDisk.c_str()))
        {
            outLevelPath = levelPath;
            outResolvedIndex = levelIndex;
            outSharedAssetsPath = Format("sharedassets%d.assets", levelIndex);
            return true;
        }
    }
    // Reached both for an empty level path and for a file missing on disk. After a lookup by name,
    // the number shown is the index that lookup returned.
    const EngineString message = Format(
        "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
        "To add a level to the build settings use the menu File->Build Settings...",
        levelName.c_str(), levelIndex);
    ReportMessageAtLine(message.c_str(), kLogModeError, 274);
    return false;
}

void AddDontDestroyOnLoad(Object* object)
{
    // Keeps the ID rather than the pointer, so an object destroyed later leaves only an entry that
    // PlayerLevelWasLoaded discards. Adding an object twice is harmless, since duplicates are
    // merged there.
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
    // Null is stored as an empty string, which StartHardwareStatsReport takes as not configured.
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
    // Set before sending, so later calls do not send again whatever the outcome. A call without an
    // endpoint leaves it false, and a later call can still send.
    s_HardwareStatsReportStarted = true;
    GetPlatformShellServices().SendHardwareStatsReport(s_HardwareStatsEndpoint.c_str());
}

bool IsHardwareStatsReportStarted()
{
    return s_HardwareStatsReportStarted;
}

void RunAfterFirstLevelLoadedMethods()
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        ExecuteInitializeOnLoad(*manager);
}

void LoadLevelAndWait(const char* levelPath, const char* sharedAssetsPath, int levelIndex, int mode)
{
    PreloadManager* preload = GetPreloadManagerPtr();
    // Both managers come from PlayerInitEngineNoGraphics; without them the load is reported as an
    // error and nothing is queued.
    if (preload == nullptr || GetPersistentManagerPtr() == nullptr)
    {
        ErrorString(Format("Level '%s' cannot be loaded before the engine has started.", levelPath).c_str());
        return;
    }
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, levelIndex, mode, true);
    // A held queue was reported by DrainAll, and waiting longer could never end it.
    (void)preload->DrainAll();
    // Let go only after the drain, since the queue works on the operation until then.
    operation->Release();
}

void SleepTenMilliseconds()
{
    // The argument is in seconds, so 0.01 makes ten milliseconds.
    Thread::Sleep(0.01);
}
