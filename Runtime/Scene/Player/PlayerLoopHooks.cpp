/*
 * Keeps the frame's hook table in static storage, so every entry is null before a module stores
 * its own, and null entries are skipped.
 */
#include "Runtime/Scene/Player/PlayerLoopHooks.h"

namespace
{
PlayerLoopHooks s_PlayerLoopHooks = {};
}

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return s_PlayerLoopHooks;
}

void CallPlayerLoopHook(PlayerLoopHookIndex index)
{
    PlayerLoopHookFunction hook = s_PlayerLoopHooks.hooks[index];
    if (hook != nullptr)
        hook();
}

void ClearPlayerLoopHooks()
{
    for (int i = 0; i < kPlayerLoopHookCount; ++i)
        s_PlayerLoopHooks.hooks[i] = nullptr;
}
