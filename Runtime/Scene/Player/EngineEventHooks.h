#pragma once

// Lists of callbacks that modules add at start-up to hear engine events
// (level loaded, engine initialised, player cleanup...). Adding takes the
// first free entry; a full list drops the callback. Callers walk one list in
// entry order and skip empty entries. Main thread only.
typedef void (*EngineEventCallback)();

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
};

EngineEventHooks& GetEngineEventHooks();
// True when stored.
bool AddEngineEventCallback(EngineEventList list, EngineEventCallback callback);
// Removes every entry equal to the callback.
void RemoveEngineEventCallback(EngineEventList list, EngineEventCallback callback);
void RunEngineEventCallbacks(EngineEventList list);
