#pragma once

class Renderer;

// Renderers enter and leave the renderer scene through here; the area that
// owns the scene installs the hooks (nothing is called before that).
struct RendererSceneHooks
{
    void (*stateChanged)(Renderer& renderer); // enabled, activated or deactivated
    void (*destroyed)(Renderer& renderer);
};
void SetRendererSceneHooks(const RendererSceneHooks& hooks);
void NotifyRendererSceneStateChanged(Renderer& renderer);
void NotifyRendererSceneDestroyed(Renderer& renderer);
