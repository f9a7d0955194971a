#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class BaseRenderer;
struct AABB;

// The culling scene as renderers reach it: every enabled renderer of an
// active game object owns one node, addressed by an integer handle. Culling
// installs its scene here; until it does there is none, so additions are
// refused (-1) and renderers stay out, which is what a scene that refuses
// additions while it culls answers too.
class RendererSceneServices
{
public:
    virtual ~RendererSceneServices() {}

    // A new node for the renderer (its world bounds and layer are read at
    // once); -1 when the scene does not take it now.
    virtual int AddRenderer(BaseRenderer& /*renderer*/) { return -1; }
    // Removes the node; the node's renderer as it was, null for a bad handle.
    virtual BaseRenderer* RemoveRenderer(int /*handle*/) { return nullptr; }
    // The node's bounds are recomputed before the next cull; a handle is
    // queued once until the scene has refreshed it.
    virtual void SetRendererBoundsDirty(int /*handle*/) {}
    // Full refresh of a node: world bounds, layer and whether the game
    // object has a script that receives OnWillRenderObject; clears its dirty mark.
    virtual void UpdateRendererNode(int /*handle*/, const AABB& /*worldBounds*/, int /*layer*/, bool /*needsCullCallback*/) {}
    // The node's LOD group index and mask of the group's levels holding the
    // renderer; both 0 when no LOD group lists it.
    virtual void SetRendererLOD(int /*handle*/, int /*groupIndex*/, uint32_t /*lodMask*/) {}
};

EngineServiceSlot<RendererSceneServices>& GetRendererSceneServicesSlot();
inline RendererSceneServices& GetRendererSceneServices()
{
    return GetRendererSceneServicesSlot().Get();
}
