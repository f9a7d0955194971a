#include "Runtime/Scene/Player/EngineEventHooks.h"

namespace
{
EngineEventHooks s_EngineEventHooks = {};
}

EngineEventHooks& GetEngineEventHooks()
{
    return s_EngineEventHooks;
}

bool AddEngineEventCallback(EngineEventList list, EngineEventCallback callback)
{
    if (list < 0 || list >= kEngineEventListCount || callback == nullptr)
        return false;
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
        EngineEventCallback callback = s_EngineEventHooks.lists[list][i];
        if (callback != nullptr)
            callback();
    }
}
