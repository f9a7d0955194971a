#pragma once

// Lists of callbacks that modules add at start-up to hear engine events
// (level loaded, engine initialised, player cleanup...). Adding takes the
// first free entry; a full list drops the callback. Callers walk one list in
// entry order and skip empty entries. Main thread only.
typedef void (*EngineEventCallback)();

class LoadedObjectQueue;
// The before-awake and after-awake lists hear which level's objects wake and
// the level's load mode (LoadLevelOperation::Mode).
typedef void (*LevelAwakeCallback)(const char* levelPath, LoadedObjectQueue& queue, int mode);

enum EngineEventList
{
    kEngineEventLevelLoaded = 0,
    kEngineEventWorldDestroyed = 2,
    kEngineEventBeforeAwake = 3,
    kEngineEventAfterAwake = 4,
    kEngineEventAfterLevelLoad = 5,
    kEngineEventInitializedNoGraphics = 7,
    kEngineEventGraphicsInitialized = 8,
    kEngineEventPlayerCleanup = 11,
    kEngineEventListCount = 18,
    kEngineEventListLength = 20
};

struct EngineEventHooks
{
    EngineEventCallback lists[kEngineEventListCount][kEngineEventListLength];
    LevelAwakeCallback beforeAwake[kEngineEventListLength];
    LevelAwakeCallback afterAwake[kEngineEventListLength];
};

EngineEventHooks& GetEngineEventHooks();
// True when stored.
bool AddEngineEventCallback(EngineEventList list, EngineEventCallback callback);
// Removes every entry equal to the callback.
void RemoveEngineEventCallback(EngineEventList list, EngineEventCallback callback);
void RunEngineEventCallbacks(EngineEventList list);

// The two awake lists (kEngineEventBeforeAwake, kEngineEventAfterAwake);
// other lists refuse awake callbacks.
bool AddLevelAwakeCallback(EngineEventList list, LevelAwakeCallback callback);
void RemoveLevelAwakeCallback(EngineEventList list, LevelAwakeCallback callback);
void RunLevelAwakeCallbacks(EngineEventList list, const char* levelPath, LoadedObjectQueue& queue, int mode);
