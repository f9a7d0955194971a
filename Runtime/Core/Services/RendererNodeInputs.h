#pragma once
#include <atomic>
#include <cstdint>

// A renderer's culling node mirrors two things of its game object that the
// renderer does not own: the layer, and whether a component takes
// OnWillRenderObject. Each place that may change either (the layer, the
// component list, a component's game object, a script behaviour's script or
// instance, the message tables) moves this version; the scene reads them
// again before a cull only when it moved, so a frame in which nothing changed
// costs nothing per renderer. The rigid bodies' pose write-back keeps what it
// derives from a component list by the same version. Bumps may come from
// loading threads.
std::atomic<uint32_t>& GetRendererNodeInputsCounter();

inline void NoteRendererNodeInputsChanged()
{
    GetRendererNodeInputsCounter().fetch_add(1, std::memory_order_relaxed);
}

inline uint32_t GetRendererNodeInputsVersion()
{
    return GetRendererNodeInputsCounter().load(std::memory_order_relaxed);
}
