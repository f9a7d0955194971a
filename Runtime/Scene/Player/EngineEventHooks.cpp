/*
 * Keeps callback pointers in fixed tables inside one static struct, where a null entry is free.
 * Adding fills the first null, removing writes nulls without moving the other entries, and running
 * walks the whole table past the gaps. An entry freed early in a table is therefore reused first,
 * and a newer callback can run before older ones. The awake lists have tables of their own, apart
 * from the plain table with the same list number.
 */
#include "Runtime/Scene/Player/EngineEventHooks.h"

namespace
{
EngineEventHooks s_EngineEventHooks = {};

// Null for every list but the two awake ones; the awake functions take that as their range check.
LevelAwakeCallback* AwakeList(EngineEventList list)
{
    if (list == kEngineEventBeforeAwake)
        return s_EngineEventHooks.beforeAwake;
    if (list == kEngineEventAfterAwake)
        return s_EngineEventHooks.afterAwake;
    return nullptr;
}
}

EngineEventHooks& GetEngineEventHooks()
{
    return s_EngineEventHooks;
}

bool AddEngineEventCallback(EngineEventList list, EngineEventCallback callback)
{
    if (list < 0 || list >= kEngineEventListCount || callback == nullptr)
        return false;
    // Duplicates are not looked for: a callback added twice takes two entries and runs twice.
    EngineEventCallback* entries = s_EngineEventHooks.lists[list];
    for (int i = 0; i < kEngineEventListLength; ++i)
    {
        if (entries[i] == nullptr)
        {
            entries[i] = callback;
            return true;
        }
    }
    return false;
}

void RemoveEngineEventCallback(EngineEventList list, EngineEventCallback callback)
{
    if (list < 0 || list >= kEngineEventListCount)
        return;
    EngineEventCallback* entries = s_EngineEventHooks.lists[list];
    for (int i = 0; i < kEngineEventListLength; ++i)
    {
        // The walk goes on after a match, because the same callback may sit in several entries.
        if (entries[i] == callback)
            entries[i] = nullptr;
    }
}

void RunEngineEventCallbacks(EngineEventList list)
{
    if (list < 0 || list >= kEngineEventListCount)
        return;
    // Read each entry as the walk reaches it: a callback may add further ones.
    for (int i = 0; i < kEngineEventListLength; ++i)
    {
        // If entry 2 adds a callback that lands in entry 5, it runs in this pass; one that lands
        // in entry 0 waits for the next.
        EngineEventCallback callback = s_EngineEventHooks.lists[list][i];
        if (callback != nullptr)
            callback();
    }
}

bool AddLevelAwakeCallback(EngineEventList list, LevelAwakeCallback callback)
{
    LevelAwakeCallback* entries = AwakeList(list);
    if (entries == nullptr || callback == nullptr)
        return false;
    for (int i = 0; i < kEngineEventListLength; ++i)
    {
        if (entries[i] == nullptr)
        {
            entries[i] = callback;
            return true;
        }
    }
    return false;
}

void RemoveLevelAwakeCallback(EngineEventList list, LevelAwakeCallback callback)
{
    LevelAwakeCallback* entries = AwakeList(list);
    if (entries == nullptr)
        return;
    for (int i = 0; i < kEngineEventListLength; ++i)
    {
        if (entries[i] == callback)
            entries[i] = nullptr;
    }
}

void RunLevelAwakeCallbacks(EngineEventList list, const char* levelPath, LoadedObjectQueue& queue, int mode)
{
    LevelAwakeCallback* entries = AwakeList(list);
    if (entries == nullptr)
        return;
    for (int i = 0; i < kEngineEventListLength; ++i)
    {
        LevelAwakeCallback callback = entries[i];
        if (callback != nullptr)
            callback(levelPath, queue, mode);
    }
}
