/*
 * Mirrors enabled, active component renderers into the renderer scene by giving each a
 * heap-allocated node that the scene points at. The hooks add or drop nodes as a renderer changes
 * state or is destroyed, and the refresh before a cull re-reads what the nodes depend on. s_Nodes
 * owns the nodes of renderers that are present. A node removed while the scene is locked moves to
 * s_Leaving, because the scene's slot still points at it until the pending removals are applied.
 */
#include "Runtime/SceneRendering/RendererSceneNodes.h"

#include <memory>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererSceneHook.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/SceneRendering/RendererScene.h"

namespace
{
// A component renderer as the scene sees it. Callbacks go to its game
// object's scripts; once the renderer leaves, the node answers nothing.
class ComponentRendererNode : public SceneNodeClient
{
public:
    explicit ComponentRendererNode(Renderer& renderer) : m_Renderer(&renderer), m_Handle(kInvalidSceneHandle) {}

    AABB GetSceneWorldBounds() override
    {
        if (m_Renderer == nullptr)
            return AABB();
        const Transform* transform = m_Renderer->GetTransformPtr();
        if (transform == nullptr)
            return AABB();
        // A renderer without a mesh filter or mesh keeps this zero-size box at the local origin,
        // so its world bounds shrink to a point at the transform's position.
        AABB local(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        const Orvix::GameObject* go = m_Renderer->GetGameObjectPtr();
        if (MeshFilter* filter = go != nullptr ? static_cast<MeshFilter*>(go->QueryComponentByType(ClassID_MeshFilter)) : nullptr)
            if (Mesh* mesh = filter->GetMeshPPtr().Dereference())
                local = mesh->GetLocalAABB();
        AABB world;
        TransformAABB(local, transform->GetLocalToWorldMatrix(), world);
        return world;
    }
    void SetSceneHandle(int handle) override { m_Handle = handle; }
    void OnSceneBecameVisible() override { Send(kOnBecameVisible); }
    void OnSceneBecameInvisible() override { Send(kOnBecameInvisible); }
    void OnSceneWillRender() override { Send(kOnWillRenderObject); }

    Renderer* GetRenderer() const { return m_Renderer; }
    void Detach() { m_Renderer = nullptr; }
    int GetHandle() const { return m_Handle; }

private:
    // A detached node sends nothing, so a callback that arrives while its removal is still queued
    // never reaches a renderer that may be gone.
    void Send(const MessageDescriptor& message)
    {
        Orvix::GameObject* go = m_Renderer != nullptr ? m_Renderer->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            return;
        MessageData data;
        go->SendMessageAny(message, data);
    }

    Renderer* m_Renderer; // null once the renderer left the scene
    int m_Handle;
};

std::unordered_map<Renderer*, std::unique_ptr<ComponentRendererNode> > s_Nodes;
// Nodes whose removal waits for the scene's lock to lift.
std::vector<std::unique_ptr<ComponentRendererNode> > s_Leaving;

void Remove(Renderer& renderer)
{
    auto it = s_Nodes.find(&renderer);
    if (it == s_Nodes.end())
        return;
    std::unique_ptr<ComponentRendererNode> node = std::move(it->second);
    s_Nodes.erase(it);
    RendererScene* scene = GetRendererScenePtr();
    // Decides who keeps the node alive: under a lock the scene only queues the removal, so the
    // node must outlive this function.
    const bool locked = scene != nullptr && scene->IsAddRemoveLocked();
    if (scene != nullptr && node->GetHandle() != kInvalidSceneHandle)
        scene->RemoveRenderer(node->GetHandle());
    node->Detach();
    if (locked)
        s_Leaving.push_back(std::move(node)); // its slot stays until the removal is applied
}

void StateChanged(Renderer& renderer)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    const bool wanted = renderer.IsEnabledAndActive();
    const bool present = s_Nodes.count(&renderer) != 0;
    if (!wanted && present)
        Remove(renderer);
    // Also ends the call for a renderer that is already in the scene, so repeated notifications
    // never create a second node.
    if (!wanted || present)
        return;
    std::unique_ptr<ComponentRendererNode> node(new ComponentRendererNode(renderer));
    const Orvix::GameObject* go = renderer.GetGameObjectPtr();
    // The scene holds the node's address, which stays the same when the unique_ptr moves into
    // s_Nodes below. Without a game object the layer is 0.
    const int handle = scene->AddRenderer(*node, go != nullptr ? static_cast<int>(go->GetLayer()) : 0);
    // The new node is freed here and nothing is recorded, so the next state change finds the
    // renderer absent and tries again.
    if (handle == kInvalidSceneHandle)
        return; // refused while callbacks run
    node->SetSceneHandle(handle);
    s_Nodes[&renderer] = std::move(node);
}

void Destroyed(Renderer& renderer)
{
    Remove(renderer);
}
}

void InstallRendererSceneHooks()
{
    SetRendererSceneHooks(RendererSceneHooks{&StateChanged, &Destroyed});
}

void RefreshRendererSceneNodes()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    // Must come before the clear: until the removals are applied, scene slots still point at the
    // nodes s_Leaving owns.
    scene->ApplyPendingRemovals();
    s_Leaving.clear();
    // Nothing tells the scene yet when a renderer moves or changes layer:
    // every camera reads them again.
    for (auto& entry : s_Nodes)
    {
        ComponentRendererNode& node = *entry.second;
        const Orvix::GameObject* go = entry.first->GetGameObjectPtr();
        scene->SetBoundsDirty(node.GetHandle());
        // Without a game object the node keeps the layer and callback wish it had; only its bounds
        // are refreshed.
        if (go != nullptr)
        {
            scene->SetLayer(node.GetHandle(), static_cast<int>(go->GetLayer()));
            scene->SetNeedsCullCallback(node.GetHandle(), go->WillHandleMessage(kOnWillRenderObject));
        }
    }
}

int GetRendererSceneNodeCount()
{
    return static_cast<int>(s_Nodes.size());
}
