#pragma once
// A visible node of the renderer scene that stands for one renderer, for
// suites that hand renderers to the render queues and loops directly.
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"

class RendererNodeClient : public SceneNodeClient
{
public:
    explicit RendererNodeClient(BaseRenderer& r) : renderer(&r) {}
    AABB GetSceneWorldBounds() override { return renderer->GetWorldBounds(); }
    void SetSceneHandle(int) override {}
    void OnSceneBecameVisible() override {}
    void OnSceneBecameInvisible() override {}
    void OnSceneWillRender() override {}
    BaseRenderer* GetSceneRenderer() override { return renderer; }
    BaseRenderer* renderer;
};
