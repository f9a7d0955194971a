#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"

#include <memory>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"

namespace
{
// A renderer as the scene sees it. Once the renderer leaves, the node
// answers nothing (it may outlive the renderer while the scene is locked).
class RendererNode : public SceneNodeClient
{
public:
    explicit RendererNode(BaseRenderer& renderer) : m_Renderer(&renderer), m_Handle(kInvalidSceneHandle) {}

    AABB GetSceneWorldBounds() override { return m_Renderer != nullptr ? m_Renderer->GetWorldBounds() : AABB(); }
    void SetSceneHandle(int handle) override
    {
        m_Handle = handle;
        if (m_Renderer != nullptr)
            m_Renderer->SetSceneHandle(handle);
    }
    void OnSceneBecameVisible() override
    {
        if (m_Renderer != nullptr)
            m_Renderer->RendererBecameVisible();
    }
    void OnSceneBecameInvisible() override
    {
        if (m_Renderer != nullptr)
            m_Renderer->RendererBecameInvisible();
    }
    void OnSceneWillRender() override
    {
        if (m_Renderer != nullptr)
            m_Renderer->RendererWillRender();
    }

    BaseRenderer* GetSceneRenderer() override { return m_Renderer; }
    BaseRenderer* GetRenderer() const { return m_Renderer; }
    void Detach() { m_Renderer = nullptr; }
    int GetHandle() const { return m_Handle; }

private:
    BaseRenderer* m_Renderer; // null once the renderer left the scene
    int m_Handle;
};

std::unordered_map<BaseRenderer*, std::unique_ptr<RendererNode> > s_Nodes;
// Nodes whose removal waits for the scene's lock to lift.
std::vector<std::unique_ptr<RendererNode> > s_Leaving;

class SceneForRenderers : public RendererSceneServices
{
public:
    int AddRenderer(BaseRenderer& renderer) override
    {
        RendererScene* scene = GetRendererScenePtr();
        if (scene == nullptr || s_Nodes.count(&renderer) != 0)
            return kInvalidSceneHandle;
        std::unique_ptr<RendererNode> node(new RendererNode(renderer));
        const SceneHandle handle = scene->AddRenderer(*node, renderer.GetLayer());
        if (handle == kInvalidSceneHandle)
            return kInvalidSceneHandle; // refused while callbacks run
        node->SetSceneHandle(handle);
        s_Nodes[&renderer] = std::move(node);
        return handle;
    }

    BaseRenderer* RemoveRenderer(int handle) override
    {
        RendererScene* scene = GetRendererScenePtr();
        if (scene == nullptr)
            return nullptr;
        SceneNodeClient* client = scene->RemoveRenderer(handle);
        RendererNode* removed = static_cast<RendererNode*>(client);
        if (removed == nullptr)
            return nullptr;
        BaseRenderer* renderer = removed->GetRenderer();
        auto it = s_Nodes.find(renderer);
        if (it == s_Nodes.end())
            return renderer;
        std::unique_ptr<RendererNode> node = std::move(it->second);
        s_Nodes.erase(it);
        node->Detach();
        if (scene->IsAddRemoveLocked())
            s_Leaving.push_back(std::move(node)); // its slot stays until the removal is applied
        return renderer;
    }

    void SetRendererBoundsDirty(int handle) override
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetBoundsDirty(handle);
    }

    void UpdateRendererNode(int handle, const AABB& /*worldBounds*/, int layer, bool needsCullCallback) override
    {
        RendererScene* scene = GetRendererScenePtr();
        if (scene == nullptr)
            return;
        scene->SetBoundsDirty(handle);
        scene->SetLayer(handle, layer);
        scene->SetNeedsCullCallback(handle, needsCullCallback);
    }

    void SetRendererLOD(int handle, int groupIndex, uint32_t lodMask) override
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetLOD(handle, groupIndex, lodMask);
    }
};

SceneForRenderers s_SceneForRenderers;
}

RendererSceneServices& GetSceneRendererSceneServices()
{
    return s_SceneForRenderers;
}

void RefreshRendererSceneNodes()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    scene->ApplyPendingRemovals();
    s_Leaving.clear();
    // A game object's layer and its scripts' OnWillRenderObject can change
    // without the renderer hearing of it: every camera reads them again.
    for (auto& entry : s_Nodes)
    {
        const RendererNode& node = *entry.second;
        scene->SetLayer(node.GetHandle(), entry.first->GetLayer());
        scene->SetNeedsCullCallback(node.GetHandle(), entry.first->WantsWillRenderCallback());
    }
}

int GetRendererSceneNodeCount()
{
    return static_cast<int>(s_Nodes.size());
}
