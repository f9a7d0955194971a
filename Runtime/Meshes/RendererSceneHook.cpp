/*
 * Holds one shared pair of callbacks and forwards renderer state changes and destruction to them;
 * a null callback is skipped.
 */
#include "Runtime/Meshes/RendererSceneHook.h"

namespace
{
RendererSceneHooks s_Hooks = {nullptr, nullptr};
}

void SetRendererSceneHooks(const RendererSceneHooks& hooks)
{
    s_Hooks = hooks;
}

void NotifyRendererSceneStateChanged(Renderer& renderer)
{
    if (s_Hooks.stateChanged != nullptr)
        s_Hooks.stateChanged(renderer);
}

void NotifyRendererSceneDestroyed(Renderer& renderer)
{
    if (s_Hooks.destroyed != nullptr)
        s_Hooks.destroyed(renderer);
}
