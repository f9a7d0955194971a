/*
 * Keeps the root canvases and, for each canvas, the renderers with pending changes, and runs the
 * passes that place, rebuild and draw them. A pass walks a copy of the root list, so canvases may
 * come and go while it runs. Overlay canvases are drawn straight to the device; camera and world
 * canvases are queued as intermediate renderers. Both routes call UpdateBatches first, then go
 * through the batches in order and descend into a nested canvas where a placeholder stands.
 * RunCameraHook shows the order needed: placement, script hook, then queuing.
 */
#include "Runtime/UI/UICanvasManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
using Orvix::Material;

namespace
{
// Null before CreateUICanvasManager and again after DestroyUICanvasManager.
UICanvasManager* s_Manager = nullptr;

// The value is global shader state and stays until the next call, so each pass that queues or
// draws canvases sets its own first.
void SetGUIZTestMode(float value)
{
    static const int name = FastPropertyName::Intern("orvix_GUIZTestMode");
    Glintor::GetGlobalShaderState().m_Sheet.SetFloat(name, value);
}

// Overlays by sortingOrder, camera canvases farther first; world canvases
// keep their order. A stable sort by (mode, key) is a strict weak ordering
// over any mix of modes, unlike comparing keys only within one mode.
struct RootKey
{
    int mode;
    float key;
};

RootKey KeyOf(Canvas* c)
{
    RootKey k;
    k.mode = c->GetEffectiveRenderMode();
    if (k.mode == kRenderModeScreenSpaceOverlay)
        k.key = static_cast<float>(c->GetSortingOrder());
    else if (k.mode == kRenderModeScreenSpaceCamera)
        k.key = -c->GetPlaneDistance();
    else
        k.key = 0.0f;
    // NaN compares false with everything, which would break the ordering the sort relies on.
    if (std::isnan(k.key))
        k.key = 0.0f;
    return k;
}

// Batch i pairs submesh i with materials[i] and propertyBlocks[i]. A batch with no mesh, no such
// submesh or no living material is skipped without an error.
void DrawBatch(CanvasBatchedMesh& entry, size_t i)
{
    if (entry.mesh == nullptr || i >= entry.mesh->GetSubMeshCount())
        return;
    Material* material = ObjectCast<Material>(Object::IDToPointer(entry.materials[i]));
    if (material == nullptr)
        return;
    const int subShader = material->GetActiveSubShaderIndex();
    const int passes = material->GetPassCount();
    GfxDevice& device = GetGfxDevice();
    for (int p = 0; p < passes; ++p)
    {
        const VertexInputBindings* bindings = material->SetPass(p, Glintor::GetGlobalShaderState(), subShader);
        // A pass that yields no bindings is skipped; the remaining passes still draw.
        if (bindings == nullptr)
            continue;
        if (entry.propertyBlocks[i] != nullptr)
            device.SetShaderProperties(*entry.propertyBlocks[i]);
        DrawMeshSubmesh(*bindings, *entry.mesh, static_cast<int>(i), nullptr);
    }
}
}

// A set node is 40 bytes with this library; a block of 64 leaves room.
UICanvasManager::UICanvasManager() : m_DirtySetNodes(64, 4096, kMemPoolAlloc, 16) {}

UICanvasManager* GetUICanvasManagerPtr() { return s_Manager; }

void CreateUICanvasManager()
{
    // A second call keeps the existing manager and its canvases.
    if (s_Manager == nullptr)
        s_Manager = new UICanvasManager();
}

void DestroyUICanvasManager()
{
    delete s_Manager;
    s_Manager = nullptr;
}

// A snapshot of the roots for one pass. Walks nest like a stack: each takes the buffer at its
// depth and gives it back on destruction, so they must end in the reverse order of their start.
// Buffers stay allocated for later walks. A canvas added during a walk is first seen by the next
// one.
class UICanvasManager::RootWalk
{
public:
    explicit RootWalk(UICanvasManager& manager) : m_Manager(manager), m_Level(manager.m_WalkDepth++)
    {
        if (m_Level == manager.m_Walks.size())
            manager.m_Walks.emplace_back();
        manager.m_Walks[m_Level].assign(manager.m_Roots.begin(), manager.m_Roots.end());
    }
    ~RootWalk() { --m_Manager.m_WalkDepth; }
    RootWalk(const RootWalk&) = delete;
    RootWalk& operator=(const RootWalk&) = delete;

    size_t Size() const { return m_Manager.m_Walks[m_Level].size(); }
    // Null for a canvas removed since the walk began.
    Canvas* At(size_t i) const { return m_Manager.m_Walks[m_Level][i]; }

private:
    UICanvasManager& m_Manager;
    size_t m_Level; // an index: a nested walk may move the buffers
};

void UICanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay)
    {
        m_Roots.push_back(canvas);
        return;
    }
    // An overlay goes in front of the first root with a higher sorting order, so equal orders keep
    // their order of arrival: adding 1 to 0, 1, 2 places it after the existing 1.
    std::vector<Canvas*>::iterator it = m_Roots.begin();
    while (it != m_Roots.end() && (*it)->GetSortingOrder() <= canvas->GetSortingOrder())
        ++it;
    m_Roots.insert(it, canvas);
}

void UICanvasManager::RemoveCanvas(Canvas* canvas)
{
    std::vector<Canvas*>::iterator it = std::find(m_Roots.begin(), m_Roots.end(), canvas);
    if (it != m_Roots.end())
        m_Roots.erase(it);
    // Walks in progress get a null instead of an erased entry: their indices stay valid and no
    // pass touches the removed canvas.
    for (size_t level = 0; level < m_WalkDepth; ++level)
        std::replace(m_Walks[level].begin(), m_Walks[level].end(), canvas, static_cast<Canvas*>(nullptr));
    m_DirtyRenderers.erase(canvas);
}

void UICanvasManager::SortRoots()
{
    // Keys are computed once per canvas, so they cannot change between comparisons while the sort
    // runs.
    std::vector<std::pair<Canvas*, RootKey> > keyed;
    keyed.reserve(m_Roots.size());
    for (size_t i = 0; i < m_Roots.size(); ++i)
        keyed.push_back(std::make_pair(m_Roots[i], KeyOf(m_Roots[i])));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<Canvas*, RootKey>& a, const std::pair<Canvas*, RootKey>& b) {
                         if (a.second.mode != b.second.mode)
                             return a.second.mode < b.second.mode;
                         return a.second.key < b.second.key;
                     });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_Roots[i] = keyed[i].first;
}

int UICanvasManager::IndexOfRoot(const Canvas* canvas) const
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i] == canvas)
            return static_cast<int>(i);
    // A canvas that is not a root yields the list size, one past the last valid index.
    return static_cast<int>(m_Roots.size());
}

void UICanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer* renderer)
{
    // The first mark creates the canvas's set, drawing nodes from the shared pool; later marks
    // reuse it, and marking a renderer twice keeps one entry. A null canvas is ignored.
    if (canvas != nullptr)
        m_DirtyRenderers.try_emplace(canvas, DirtySetAllocator(OwnedPoolSource(m_DirtySetNodes))).first->second.insert(renderer);
}

void UICanvasManager::ForgetRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    const auto it = m_DirtyRenderers.find(canvas);
    if (it != m_DirtyRenderers.end())
        it->second.erase(renderer);
}

// Searches the sets of all canvases, for callers that do not know which ones hold the renderer.
void UICanvasManager::ForgetRendererEverywhere(CanvasRenderer* renderer)
{
    for (auto& dirty : m_DirtyRenderers)
        dirty.second.erase(renderer);
}

void UICanvasManager::ForgetCanvas(Canvas* canvas)
{
    m_DirtyRenderers.erase(canvas);
}

void UICanvasManager::SyncDirtyRenderers(Canvas* canvas)
{
    const auto it = m_DirtyRenderers.find(canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // A synchronisation may mark renderers again; those wait for the next pass.
    DirtyRendererSet renderers(it->second.get_allocator());
    // Swapping needs equal allocators, hence the copy taken from the stored set. The loop then
    // runs on the local set and no longer uses the iterator, so marks made meanwhile may change
    // the map freely.
    renderers.swap(it->second);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncElement();
}

size_t UICanvasManager::GetDirtyRendererCount(Canvas* canvas) const
{
    const auto it = m_DirtyRenderers.find(canvas);
    return it != m_DirtyRenderers.end() ? it->second.size() : 0;
}

void UICanvasManager::RunRectPass()
{
    // The walk takes roots only; nested canvases are not visited here.
    RootWalk roots(*this);
    for (size_t i = 0; i < roots.Size(); ++i)
        if (Canvas* canvas = roots.At(i))
            canvas->UpdateCanvasRectTransform(false);
}

void UICanvasManager::RunPlacementPass()
{
    RootWalk roots(*this);
    for (size_t i = 0; i < roots.Size(); ++i)
    {
        Canvas* canvas = roots.At(i);
        if (canvas != nullptr && canvas->GetEffectiveRenderMode() == kRenderModeScreenSpaceCamera)
            canvas->UpdateCameraSpacePlacement();
    }
}

ORVIX_DEFINE_HOOK_SLOT(CanvasWillRender, CanvasWillRenderHook)

// The scripts rebuild the graphics marked dirty in the hook's handlers.
void UICanvasManager::RunWillRenderPass()
{
    if (CanvasWillRenderHook willRender = GetCanvasWillRenderHook().Get())
        willRender();
}

// Camera and world canvases are queued to the cameras, which draw them
// among their transparent objects; world canvases for every camera.
void UICanvasManager::RunWorldPass()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    RootWalk roots(*this);
    for (size_t i = 0; i < roots.Size(); ++i)
    {
        Canvas* canvas = roots.At(i);
        // The null camera makes the submission one for every camera.
        if (canvas != nullptr && canvas->GetEffectiveRenderMode() == kRenderModeWorldSpace)
            SubmitCanvas(*canvas, nullptr, counter);
    }
}

void UICanvasManager::RunCameraPass()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    RootWalk roots(*this);
    for (size_t i = 0; i < roots.Size(); ++i)
    {
        Canvas* canvas = roots.At(i);
        if (canvas == nullptr || canvas->GetEffectiveRenderMode() != kRenderModeScreenSpaceCamera)
            continue;
        // Only a render releases a camera's list: queuing to a camera that
        // does not render would grow it every frame. A script's render of
        // such a camera queues through the camera hook.
        Camera* camera = canvas->GetCamera();
        if (camera->IsAddedToManager())
            SubmitCanvas(*canvas, camera, counter);
    }
}

// A camera rendered on its own, outside the frame's passes.
void UICanvasManager::RunCameraHook(Camera& camera)
{
    // Placement and the script hook come before the walk is built, so root canvases that the
    // handlers add are queued in this same render.
    RunPlacementPass();
    RunWillRenderPass();
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    RootWalk roots(*this);
    for (size_t i = 0; i < roots.Size(); ++i)
    {
        Canvas* c = roots.At(i);
        if (c == nullptr)
            continue;
        const int mode = c->GetEffectiveRenderMode();
        // A camera-space canvas is queued only to its own camera, a world canvas to whichever
        // camera is rendering.
        if (mode == kRenderModeWorldSpace || (mode == kRenderModeScreenSpaceCamera && c->GetCamera() == &camera))
            SubmitCanvas(*c, &camera, counter);
    }
}

void UICanvasManager::RunOverlayPass()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    ScreenServices& screen = GetScreenServices();
    RectInt viewport;
    viewport.width = screen.GetWidth();
    viewport.height = screen.GetHeight();
    // Overlays cover the whole screen, whatever viewport was set before.
    device.SetViewport(viewport);
    SetGUIZTestMode(8.0f);
    RootWalk roots(*this);
    for (size_t i = 0; i < roots.Size(); ++i)
    {
        Canvas* canvas = roots.At(i);
        if (canvas != nullptr && canvas->GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
            RenderOverlay(*canvas);
    }
}

void UICanvasManager::RenderOverlay(Canvas& canvas)
{
    const bool has = canvas.UpdateBatches();
    const std::vector<Canvas*>& children = canvas.GetChildren();
    // UpdateBatches may report nothing for a canvas that still has nested canvases to draw.
    if (!has && children.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);
    if (!has)
    {
        for (size_t c = 0; c < children.size(); ++c)
            RenderOverlay(*children[c]);
    }
    else
    {
        // Placeholders and children are matched by position: the first placeholder draws
        // children[0], the second children[1]. Their orders must agree, or nested canvases appear
        // at the wrong depth.
        size_t child = 0;
        CanvasBatchedMeshMap& meshes = canvas.GetRenderData().batchedMeshes;
        for (CanvasBatchedMeshMap::iterator it = meshes.begin(); it != meshes.end(); ++it)
        {
            CanvasBatchedMesh& entry = it->second;
            for (size_t i = 0; i < entry.materials.size(); ++i)
            {
                if (entry.nestedCanvasAt[i])
                {
                    if (child < children.size())
                        RenderOverlay(*children[child++]);
                    continue;
                }
                // Set again for each batch, because a nested canvas drawn in between leaves its
                // own matrices on the device.
                device.SetProjectionMatrix(canvas.ComputeOverlayMatrix());
                device.SetViewMatrix(Matrix4x4f());
                device.SetWorldMatrix(Matrix4x4f());
                DrawBatch(entry, i);
            }
        }
    }
    device.SetSRGBWrite(false);
}

// Queues the canvas and its nested canvases depth first. The counter is passed by reference
// through the recursion, so numbers follow the drawing order: two batches around a nested canvas
// with one batch get 1, 3 and 2 for the nested one.
void UICanvasManager::SubmitCanvas(Canvas& canvas, Camera* camera, uint16_t& counter)
{
    const bool has = canvas.UpdateBatches();
    const std::vector<Canvas*>& children = canvas.GetChildren();
    if (!has && children.empty())
        return;
    CanvasBatchedMeshMap& meshes = canvas.GetRenderData().batchedMeshes;
    // Without batches of its own there are no placeholders to follow, so the children are queued
    // in list order.
    if (CountCanvasBatches(meshes) == 0)
    {
        for (size_t c = 0; c < children.size(); ++c)
            SubmitCanvas(*children[c], camera, counter);
        return;
    }
    Orvix::GameObject* go = canvas.GetGameObjectPtr();
    const int layer = go != nullptr ? static_cast<int>(go->GetLayer()) : 0;
    // Nested canvases use the root's matrix and bounds as well, so one root and its descendants
    // share a single placement.
    Canvas& root = canvas.GetRootCanvas();
    Transform* rootTransform = root.GetTransformPtr();
    const Matrix4x4f matrix = rootTransform != nullptr ? rootTransform->GetLocalToWorldMatrix() : Matrix4x4f();
    const AABB bounds = root.GetBounds();
    // Sorting comes from the nearest canvas, starting with this one, that overrides it, or else
    // from the root. Under a root of order 5, a nested canvas without override sorts with 5; one
    // that overrides with 9 sorts with 9.
    Canvas* source = &canvas;
    while (source->GetParentCanvas() != nullptr && !source->GetOverrideSorting())
        source = source->GetParentCanvas();
    const uint32_t sortingKey = ComputeCanvasSortingValue(source->GetSortingLayerValue(), source->GetSortingOrder());

    size_t child = 0;
    for (CanvasBatchedMeshMap::iterator it = meshes.begin(); it != meshes.end(); ++it)
    {
        CanvasBatchedMesh& entry = it->second;
        for (size_t i = 0; i < entry.materials.size(); ++i)
        {
            // A placeholder without its canvas has nothing to draw.
            if (entry.nestedCanvasAt[i])
            {
                if (child < children.size())
                    SubmitCanvas(*children[child++], camera, counter);
                continue;
            }
            // Advanced before use, so the first batch of a pass gets 1; placeholders take no
            // number.
            ++counter;
            MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererWithSortingOrder(
                matrix, entry.mesh, static_cast<int16_t>(counter), bounds, PPtr<Orvix::Material>(entry.materials[i]),
                layer, 0, false, static_cast<int>(i), camera);
            // Nothing was queued for this batch, but its number stays used and later batches keep
            // their order.
            if (renderer == nullptr)
                continue;
            if (entry.propertyBlocks[i] != nullptr)
                renderer->SetPropertyBlock(*entry.propertyBlocks[i]);
            renderer->SetSortingKey(sortingKey);
        }
    }
}
}
