#pragma once

// Engine events that modules listen to (level loaded, graphics initialised,
// player cleanup...). A module adds its callbacks from its registration
// function (Core/Startup/EngineModules.def); each event runs its callbacks in
// the order they were added. Adding to a full event is reported and refused.
// Main thread only.
typedef void (*EngineEventCallback)();

class LoadedObjectQueue;
// The two awake events hear which level's objects wake.
typedef void (*LevelAwakeCallback)(const char* levelPath, LoadedObjectQueue& queue, int mode);

enum EngineEvent
{
    kEngineEventInitializedNoGraphics = 0, // the engine is up without graphics
    kEngineEventGraphicsInitialized,       // the graphics part of the engine is up
    kEngineEventBeforeAwake,               // a loaded level's objects are about to wake (awake callbacks)
    kEngineEventAfterAwake,                // a loaded level's objects woke (awake callbacks)
    kEngineEventAfterLevelLoad,            // a single-level load finished integrating
    kEngineEventLevelLoaded,               // the player finished loading a level
    kEngineEventWorldDestroyed,            // every object of the world was destroyed
    kEngineEventPlayerCleanup,             // the player is shutting down
    kEngineEventCount
};

enum
{
    kEngineEventCapacity = 20 // callbacks one event holds
};

bool AddEngineEventCallback(EngineEvent event, EngineEventCallback callback);
// Removes every entry equal to the callback.
void RemoveEngineEventCallback(EngineEvent event, EngineEventCallback callback);
// A callback may add further ones; they run in the same pass.
void RunEngineEventCallbacks(EngineEvent event);

// The two awake events (kEngineEventBeforeAwake, kEngineEventAfterAwake);
// other events refuse awake callbacks.
[[nodiscard]] bool AddLevelAwakeCallback(EngineEvent event, LevelAwakeCallback callback);
void RemoveLevelAwakeCallback(EngineEvent event, LevelAwakeCallback callback);
void RunLevelAwakeCallbacks(EngineEvent event, const char* levelPath, LoadedObjectQueue& queue, int mode);
// The callbacks an event holds, plain and awake ones together (tests).
int GetEngineEventCallbackCount(EngineEvent event);
// Those added while `module`'s start ran ("": outside any module's start).
int GetEngineEventCallbackCount(EngineEvent event, const char* module);
