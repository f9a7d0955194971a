#pragma once
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Object;
class LoadedObjectQueue;

// The player's life cycle around the frame loop: engine start-up without
// and with graphics, the first level, the main-thread completion of level
// loads, pause, focus and quit messages, and cleanup. The platform layer
// calls these on the main thread in a fixed order:
//   EngineRuntimeStartup, PlayerInitEngineNoGraphics, (device)
//   PlayerInitEngineGraphics, LoadFirstLevel, PlayerSendApplicationFocus(true),
//   PlayerLoop every frame while not paused, CleanupPlayer, EngineRuntimeShutdown.

// Pause state: 0 running, 1 paused, 2 paused by the platform.
enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    kPlayerPausedByPlatform = 2
};

// The loaded level, one per process.
struct LoadedLevelInfo
{
    LoadedLevelInfo();

    int index;                  // build index; -1 for none or a streamed level
    EngineString name;          // as given by the last load request
    dynamic_array<int> keepList; // instance IDs that survive level loads; dead ones dropped lazily
    bool loadedByName;          // the last level was loaded with index -1
    EngineString loadedLevelName;  // reported while loadedByName
    EngineString pendingLevelName; // a streamed level found, not yet loaded

    // index, no names, an empty keep list with its storage freed.
    void Reset(int newIndex);
};
LoadedLevelInfo& GetLoadedLevelInfo();

// Checks "mainData", creates the persistent manager, registers the default
// resource paths, initialises the engine, preloads the first global managers
// and runs the engine-initialised event list. Failures print their reason.
[[nodiscard]] bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& applicationFolder);
// Graphics-side initialisation, the hardware report and all global managers.
[[nodiscard]] bool PlayerInitEngineGraphics();
// Rebuilds the manager table, loads "mainData" as level 0 and waits for it.
void LoadFirstLevel();
// Queues a level load, waits until the preload manager is idle and releases
// the operation (mode: LoadLevelOperation::Mode).
void LoadLevelAndWait(const char* levelPath, const char* sharedAssetsPath, int levelIndex, int mode);
// The methods marked to run after the first level loaded; nothing without the manager.
void RunAfterFirstLevelLoadedMethods();
// The main-thread completion of a single-level load.
void PlayerLevelWasLoaded(int levelIndex, const EngineString& levelName, LoadedObjectQueue* loadedObjects);

// OnApplicationQuit to the scripts and the quit-time shutdowns. False when a
// script cancelled an unforced quit.
bool PlayerSendApplicationQuit(bool forceQuit);
// Quit, the cleanup event list, and the engine's shutdown. False (and running
// again) when a script cancelled an unforced quit.
bool CleanupPlayer(bool forceQuit);

// A request for 1 never replaces 2; nothing happens before the build settings exist.
void SetPlayerPause(PlayerPauseState state);
PlayerPauseState GetPlayerPause();
void PlayerSendApplicationFocus(bool focused);
bool GetRunInBackground();
void SetRunInBackground(bool runInBackground);
// The platform's input reset after focus changes and level loads; empty on this platform.
void PlatformInputReset();

// Resolves a level by name (index -1) or index to its file and shared assets.
// False, with an error reported, when the level is neither streamed nor in
// the build settings.
[[nodiscard]] bool GetLevelLoadPaths(const EngineString& levelName, int levelIndex, EngineString& outLevelPath,
                       EngineString& outSharedAssetsPath, int& outResolvedIndex);
bool IsStreamedLevelAvailable(const EngineString& levelName);
// "archive:/BuildPlayer-<name>/BuildPlayer-<name>".
EngineString GetStreamedLevelPath(const EngineString& levelName);
void AddDontDestroyOnLoad(Object* object);
int GetLoadedLevelIndex();
EngineString GetLoadedLevelName();
int GetLevelCount();

// The data folder given to PlayerInitEngineNoGraphics.
const EngineString& GetPlayerDataFolder();

// The hardware statistics report goes only to a configured endpoint; there
// is none unless one is set. Empty clears it.
void SetHardwareStatsEndpoint(const char* endpoint);
const EngineString& GetHardwareStatsEndpoint();
// Sends the report once per process, when an endpoint is configured.
void StartHardwareStatsReport();
bool IsHardwareStatsReportStarted();

// Sleeps the calling thread for 0.01 s (the preload wait loop).
void SleepTenMilliseconds();
