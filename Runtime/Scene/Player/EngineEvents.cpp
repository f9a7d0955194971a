/*
 * Forwards each engine event to a CallbackArray in static storage: one per event for plain
 * callbacks, and one more for each of the two awake events. Every function first checks the event,
 * so a bad value adds, removes and runs nothing and counts as 0. An awake event can hold both
 * kinds, but running one kind does not run the other; only the counts add them up.
 */
#include "Runtime/Scene/Player/EngineEvents.h"

#include "Runtime/Core/Utilities/Containers/CallbackArray.h"

namespace
{
CallbackArray<EngineEventCallback, kEngineEventCapacity> s_EngineEvents[kEngineEventCount];
CallbackArray<LevelAwakeCallback, kEngineEventCapacity> s_BeforeAwake;
CallbackArray<LevelAwakeCallback, kEngineEventCapacity> s_AfterAwake;

// Indexed by EngineEvent, so the order must match the enum; a new event needs its name at the same
// position.
const char* const kEngineEventNames[kEngineEventCount] = {
    "InitializedNoGraphics", "GraphicsInitialized", "BeforeAwake", "AfterAwake",
    "AfterLevelLoad", "LevelLoaded", "WorldDestroyed", "PlayerCleanup"};

bool IsValidEvent(EngineEvent event)
{
    return event >= 0 && event < kEngineEventCount;
}

CallbackArray<LevelAwakeCallback, kEngineEventCapacity>* AwakeCallbacks(EngineEvent event)
{
    if (event == kEngineEventBeforeAwake)
        return &s_BeforeAwake;
    if (event == kEngineEventAfterAwake)
        return &s_AfterAwake;
    return nullptr;
}
}

bool AddEngineEventCallback(EngineEvent event, EngineEventCallback callback)
{
    // The range test has to stand first: && stops there, before a bad event can index either
    // array.
    return IsValidEvent(event) && s_EngineEvents[event].Add(callback, kEngineEventNames[event]);
}

void RemoveEngineEventCallback(EngineEvent event, EngineEventCallback callback)
{
    if (IsValidEvent(event))
        s_EngineEvents[event].Remove(callback);
}

void RunEngineEventCallbacks(EngineEvent event)
{
    if (!IsValidEvent(event))
        return;
    s_EngineEvents[event].Run();
}

bool AddLevelAwakeCallback(EngineEvent event, LevelAwakeCallback callback)
{
    auto* callbacks = AwakeCallbacks(event);
    // No separate range test is needed, as AwakeCallbacks gives non-null only for two events that
    // lie inside the name table.
    return callbacks != nullptr && callbacks->Add(callback, kEngineEventNames[event]);
}

void RemoveLevelAwakeCallback(EngineEvent event, LevelAwakeCallback callback)
{
    if (auto* callbacks = AwakeCallbacks(event))
        callbacks->Remove(callback);
}

void RunLevelAwakeCallbacks(EngineEvent event, const char* levelPath, LoadedObjectQueue& queue, int mode)
{
    if (const auto* callbacks = AwakeCallbacks(event))
        callbacks->Run(levelPath, queue, mode);
}

int GetEngineEventCallbackCount(EngineEvent event)
{
    if (!IsValidEvent(event))
        return 0;
    const CallbackArray<LevelAwakeCallback, kEngineEventCapacity>* awake = AwakeCallbacks(event);
    // With 2 plain and 3 awake callbacks an awake event answers 5; other events have no awake
    // array and add 0.
    return s_EngineEvents[event].Size() + (awake != nullptr ? awake->Size() : 0);
}

int GetEngineEventCallbackCount(EngineEvent event, const char* module)
{
    if (!IsValidEvent(event))
        return 0;
    const CallbackArray<LevelAwakeCallback, kEngineEventCapacity>* awake = AwakeCallbacks(event);
    return s_EngineEvents[event].SizeOwnedBy(module) + (awake != nullptr ? awake->SizeOwnedBy(module) : 0);
}
