#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"

#include <memory>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"

namespace
{
// The renderers in the scene, side by side with their handles, for the walk
// that reads their layers and cull-callback wishes again.
struct NodeEntry
{
    BaseRenderer* renderer;
    int handle;
};

class RendererNode;
std::vector<NodeEntry> s_Entries;
// Parallel to s_Entries: the node of each entry.
std::vector<std::unique_ptr<RendererNode> > s_EntryNodes;
// Which renderers have a node, for refusing a second one.
std::unordered_map<BaseRenderer*, RendererNode*> s_NodeOfRenderer;
// Nodes whose removal waits for the scene's lock to lift.
std::vector<std::unique_ptr<RendererNode> > s_Leaving;

// The inputs version and scene of the last walk; a later refresh walks again
// only when either moved.
uint32_t s_WalkedVersion = 0;
const RendererScene* s_WalkedScene = nullptr;
uint64_t s_NodesRead = 0;

// A renderer as the scene sees it. Once the renderer leaves, the node
// answers nothing (it may outlive the renderer while the scene is locked).
class RendererNode : public SceneNodeClient
{
public:
    explicit RendererNode(BaseRenderer& renderer) : m_Renderer(&renderer), m_Handle(kInvalidSceneHandle), m_Entry(-1) {}

    AABB GetSceneWorldBounds() override { return m_Renderer != nullptr ? m_Renderer->GetWorldBounds() : AABB(); }
    void SetSceneHandle(int handle) override
    {
        m_Handle = handle;
        if (m_Entry >= 0)
            s_Entries[m_Entry].handle = handle;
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
    // The node's place in s_Entries; -1 once it left them.
    int GetEntry() const { return m_Entry; }
    void SetEntry(int entry) { m_Entry = entry; }

private:
    BaseRenderer* m_Renderer; // null once the renderer left the scene
    int m_Handle;
    int m_Entry;
};

// Takes the node out of the entries, the last entry filling its place.
std::unique_ptr<RendererNode> TakeEntry(RendererNode& node)
{
    const int entry = node.GetEntry();
    const int last = static_cast<int>(s_Entries.size()) - 1;
    std::unique_ptr<RendererNode> taken = std::move(s_EntryNodes[entry]);
    if (entry != last)
    {
        s_Entries[entry] = s_Entries[last];
        s_EntryNodes[entry] = std::move(s_EntryNodes[last]);
        s_EntryNodes[entry]->SetEntry(entry);
    }
    s_Entries.pop_back();
    s_EntryNodes.pop_back();
    taken->SetEntry(-1);
    return taken;
}

class SceneForRenderers : public RendererSceneServices
{
public:
    int AddRenderer(BaseRenderer& renderer) override
    {
        RendererScene* scene = GetRendererScenePtr();
        if (scene == nullptr || s_NodeOfRenderer.count(&renderer) != 0)
            return kInvalidSceneHandle;
        std::unique_ptr<RendererNode> node(new RendererNode(renderer));
        const SceneHandle handle = scene->AddRenderer(*node, renderer.GetLayer());
        if (handle == kInvalidSceneHandle)
            return kInvalidSceneHandle; // refused while callbacks run
        // The walk only follows changes: a new node starts with the wish as it stands.
        scene->SetNeedsCullCallback(handle, renderer.WantsWillRenderCallback());
        node->SetEntry(static_cast<int>(s_Entries.size()));
        s_Entries.push_back(NodeEntry{&renderer, kInvalidSceneHandle});
        node->SetSceneHandle(handle);
        s_NodeOfRenderer[&renderer] = node.get();
        s_EntryNodes.push_back(std::move(node));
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
        if (removed->GetEntry() < 0)
            return renderer;
        s_NodeOfRenderer.erase(renderer);
        std::unique_ptr<RendererNode> node = TakeEntry(*removed);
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
    // A game object's layer and its components' OnWillRenderObject can change
    // without the renderer hearing of it; every such change moves the inputs
    // version, and only then are they read again.
    const uint32_t version = GetRendererNodeInputsVersion();
    if (version == s_WalkedVersion && scene == s_WalkedScene)
        return;
    s_WalkedVersion = version;
    s_WalkedScene = scene;
    for (const NodeEntry& entry : s_Entries)
    {
        scene->SetLayer(entry.handle, entry.renderer->GetLayer());
        scene->SetNeedsCullCallback(entry.handle, entry.renderer->WantsWillRenderCallback());
    }
    s_NodesRead += s_Entries.size();
}

void ReleaseRendererSceneNodes()
{
    for (std::unique_ptr<RendererNode>& node : s_EntryNodes)
    {
        BaseRenderer* renderer = node->GetRenderer();
        node->Detach();
        if (renderer != nullptr)
            renderer->SceneWentAway();
    }
    s_Entries.clear();
    s_EntryNodes.clear();
    s_NodeOfRenderer.clear();
    s_Leaving.clear();
    s_WalkedScene = nullptr;
}

int GetRendererSceneNodeCount()
{
    return static_cast<int>(s_Entries.size());
}

uint64_t GetRendererSceneNodesRead()
{
    return s_NodesRead;
}
