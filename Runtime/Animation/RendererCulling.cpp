/*
 * Gathers the renderers of a transform hierarchy into the caller's list and tells from that list
 * whether one of them is visible; the list holds plain pointers, so a destroyed renderer has to be
 * taken out before the next visibility query.
 */
#include "Runtime/Animation/RendererCulling.h"

#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

void CollectCullingRenderers(Transform& root, dynamic_array<Renderer*>& renderers)
{
    if (Renderer* renderer = static_cast<Renderer*>(root.GetGameObject().QueryComponentByType(ClassID_Renderer)))
        renderers.push_back(renderer);
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
        CollectCullingRenderers(root.GetChild(i), renderers);
}

bool AnyRendererVisible(const dynamic_array<Renderer*>& renderers)
{
    for (Renderer* renderer : renderers)
        if (renderer->IsVisibleInScene())
            return true;
    // An empty list ends here too, so a hierarchy without renderers counts as not visible.
    return false;
}

void RemoveCullingRenderer(dynamic_array<Renderer*>& renderers, const void* renderer)
{
    for (size_t i = 0; i < renderers.size(); ++i)
        if (renderers[i] == renderer)
        {
            renderers[i] = renderers.back();
            renderers.pop_back();
            return;
        }
}
