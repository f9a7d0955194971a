/*
 * Keeps the scene's renderers in parallel arrays of nodes, world bounds and visibility bytes, and
 * finds which of them a camera sees. A handle is an index into these arrays, so a node that moves
 * must tell its client the new one. Objects of the occlusion data fill the front of the arrays in
 * the data's own order; all other renderers follow. CullScene filters the lists in jobs, waits,
 * gathers the visible nodes and only then calls the clients. During those calls a lock refuses
 * additions and queues removals, which wait for ApplyPendingRemovals. NotifyBecameInvisible then
 * ages the visibility bytes for the next frame.
 */
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"

#include <algorithm>
#include <cmath>
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"

namespace
{
// Null before CreateRendererScene and after DestroyRendererScene.
RendererScene* s_RendererScene = nullptr;

// A culling job takes at least this many renderers.
const int kMinimumRenderersPerCullJob = 256;

// One list's culling: read-only inputs; each job writes only its range of
// the visible-index buffer and its own count.
struct CullListJobData
{
    const SceneCullingParameters* parameters;
    SceneRendererList list;
    int* visible;  // the list's visible buffer, sized to the list's count
    JobRange ranges[kMaxJobRanges];
    int rangeCount;
    // Indices kept by each range. They sit at the start of that range's part of visible until the
    // combine step closes the gaps.
    int survivors[kMaxJobRanges];
    int total;
    // List 0 is the static one, whose indices are also object indices in the occlusion data.
    int listIndex;
    // The cull's occlusion answer, or null.
    const OcclusionKit::Visibility* visibility;
};

// Keeps the indices for which keep(index) holds, in order, in place.
template<class Predicate>
int Compact(int* indices, int count, Predicate keep)
{
    // kept never runs ahead of i, so a write only lands on an entry that has already been read.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (keep(indices[i]))
            indices[kept++] = indices[i];
    return kept;
}

// Filters one range through successive tests, each seeing only what the last one kept. The
// survivors stay packed from range.start on, so jobs of the same list need no locking.
void CullRendererListJob(void* userData, unsigned rangeIndex)
{
    CullListJobData& data = *static_cast<CullListJobData*>(userData);
    const JobRange& range = data.ranges[rangeIndex];
    const SceneCullingParameters& p = *data.parameters;
    const SceneRendererList& list = data.list;
    int* out = data.visible + range.start;
    int count = 0;
    // The layer test has to come first: the distance test further down indexes a per-layer array
    // with node.layer and does no range check of its own.
    for (int i = range.start; i < range.start + range.count; ++i)
        if (IsNodeVisibleByLayerAndLOD(list.nodes[i], p))
            out[count++] = i;
    count = Compact(out, count, [&](int i) { return IsBoxInsidePlanes(list.bounds[i], p.planes, p.planeCount); });
    if (data.visibility != nullptr)
    {
        // Static objects by their index in the data; everything else by its box.
        IUmbra& occlusion = GetUmbraModuleSlot().Get();
        if (data.listIndex == 0)
            occlusion.CullStaticObjects(data.visibility, p.occlusionData, out, count);
        else
            occlusion.CullBoxes(data.visibility, p.occlusionData, list.bounds, out, count);
    }
    count = Compact(out, count, [&](int i) { return IsWithinLayerCullDistance(list.nodes[i], list.bounds[i], p); });
    if (p.customCull != nullptr)
        p.customCull(list.nodes, list.bounds, out, count, p.customCullUserData);
    data.survivors[rangeIndex] = count;
}

// Needs the survivor count of every range. With ranges starting at 0 and 256 that kept 10 and 5
// indices, the results lie at 0-9 and 256-260, and total becomes 15.
void CullRendererListCombine(void* userData)
{
    CullListJobData& data = *static_cast<CullListJobData*>(userData);
    data.total = CompactJobRangeResults(data.visible, data.ranges, data.survivors, data.rangeCount);
}

// Null when the node's array or group index is out of range, or the array has no masks or fades.
// Culling then hides a node that has a LOD mask, while LODFade answers 0.
const SceneLODArray* LODArrayOf(const SceneNode& node, const SceneCullingParameters& p)
{
    if (node.lodArrayIndex >= p.lodArrayCount)
        return nullptr;
    const SceneLODArray& array = p.lodArrays[node.lodArrayIndex];
    if (array.masks == nullptr || array.fades == nullptr || node.lodGroupIndex >= array.groupCount)
        return nullptr;
    return &array;
}

float LODFade(const SceneNode& node, const SceneCullingParameters& p)
{
    const SceneLODArray* array = node.lodMask != 0 ? LODArrayOf(node, p) : nullptr;
    if (array == nullptr)
        return 0.0f;
    return CalculateLODFade(node.lodGroupIndex, node.lodMask, array->masks, array->fades);
}
}

// --- Node maintenance ---------------------------------------------------------------------------

RendererScene::RendererScene()
    : m_PreventAddRemoveCount(0), m_OcclusionData(nullptr), m_GateStates(nullptr), m_StaticCount(0), m_OcclusionDirty(false)
{
}

// Only the gate states are owned here. The occlusion data is borrowed from the scene settings and
// is left alone.
RendererScene::~RendererScene()
{
    GetUmbraModuleSlot().Get().DestroyGateStates(m_GateStates);
}

// Appends behind the static nodes, so a new renderer is culled as a dynamic one until the next
// occlusion rebuild. While the lock is held nothing is added, and the caller gets the invalid
// handle and must try again later.
SceneHandle RendererScene::AddRenderer(SceneNodeClient& renderer, int layer)
{
    if (m_PreventAddRemoveCount != 0)
        return kInvalidSceneHandle;
    SceneNode node = SceneNode();
    node.renderer = &renderer;
    node.layer = layer;
    node.occlusionIndex = -1;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetSceneWorldBounds());
    m_Visibility.push_back(0);
    return static_cast<SceneHandle>(m_Nodes.size() - 1);
}

// Returns the client, which the scene does not own, or null for a handle out of range. The removal
// takes one of three forms: a static slot is emptied in place, a locked scene queues the handle,
// and otherwise the last node fills the gap.
SceneNodeClient* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNodeClient* renderer = m_Nodes[handle].renderer;
    if (handle < m_StaticCount)
    {
        // The slot stands for an object of the occlusion data: it stays, empty.
        m_Visibility[handle] = 0;
        // Emptying moves no other node, so this is done at once even while the lock is held.
        m_Nodes[handle].renderer = nullptr;
        m_Nodes[handle].boundsDirty = 0;
        return renderer;
    }
    if (m_PreventAddRemoveCount != 0)
    {
        // The node keeps its place so that indices in use stay valid; the removed flag hides it
        // from culling until then.
        m_PendingRemovals.push_back(handle);
        m_Nodes[handle].removed = 1;
        return renderer;
    }
    // With 6 nodes, removing handle 2 moves node 5 into slot 2 and shortens the arrays to 5.
    const int last = GetNodeCount() - 1;
    if (handle != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        // The byte moves as it is: collapsing it to "seen" would send a
        // second OnBecameVisible, or one to a renderer never seen.
        m_Visibility[handle] = m_Visibility[last];
        // The queue still names the old index, which UpdateDirtyBounds will pass over, so the new
        // one has to be queued too.
        if (m_Nodes[handle].boundsDirty)
            m_DirtyBounds.push_back(handle);
        m_Nodes[handle].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return renderer;
}

// Calls nest, so each true needs a matching false. Releasing the lock does not carry out the
// queued removals.
void RendererScene::SetPreventAddRemoveRenderer(bool prevent)
{
    m_PreventAddRemoveCount += prevent ? 1 : -1;
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // Largest first: each removal moves only the last node, which is never
    // one still queued.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // RemoveRenderer may append to the member queue if the lock is held, so the loop walks its own
    // copy.
    dynamic_array<int> pending;
    pending.swap(m_PendingRemovals);
    // For 3, 3, 5 this removes 5 and then 3 once. In rising order, removing 2 and 5 from 6 nodes
    // would move node 5 into slot 2 and leave handle 5 pointing past the end.
    for (size_t i = pending.size(); i-- > 0;)
        if (i + 1 == pending.size() || pending[i] != pending[i + 1])
            RemoveRenderer(pending[i]);
}

void RendererScene::SetBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount() || m_Nodes[handle].boundsDirty)
        return;
    m_Nodes[handle].boundsDirty = 1;
    m_DirtyBounds.push_back(handle);
}

// The queue can hold stale or repeated handles, because nodes move and leave. The flag decides: it
// is cleared on the first visit, and emptied static slots have it cleared already, so their null
// renderer is not called.
void RendererScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyBounds)
    {
        if (handle >= GetNodeCount() || !m_Nodes[handle].boundsDirty)
            continue;
        m_Bounds[handle] = m_Nodes[handle].renderer->GetSceneWorldBounds();
        m_Nodes[handle].boundsDirty = 0;
    }
    m_DirtyBounds.resize_uninitialized(0);
}

void RendererScene::SetLayer(SceneHandle handle, int layer)
{
    if (handle >= 0 && handle < GetNodeCount())
        m_Nodes[handle].layer = layer;
}

// A mask of 0 means the node belongs to no LOD group and passes the LOD test. The group index is
// stored in 16 bits.
void RendererScene::SetLOD(SceneHandle handle, int groupIndex, uint32_t lodMask)
{
    if (handle < 0 || handle >= GetNodeCount())
        return;
    m_Nodes[handle].lodArrayIndex = 0;
    m_Nodes[handle].lodGroupIndex = static_cast<uint16_t>(lodMask != 0 ? groupIndex : 0);
    m_Nodes[handle].lodMask = lodMask;
}

// Nodes with this flag get OnSceneWillRender from CullScene when they survive culling.
void RendererScene::SetNeedsCullCallback(SceneHandle handle, bool needs)
{
    if (handle >= 0 && handle < GetNodeCount())
        m_Nodes[handle].needsCullCallback = needs ? 1 : 0;
}

// Run once per frame, after its last cull. A byte holding only the last-frame bit belongs to a
// renderer seen in the previous frame but by no camera in this one.
void RendererScene::NotifyBecameInvisible()
{
    for (int i = 0; i < GetNodeCount(); ++i)
        if (m_Visibility[i] == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->OnSceneBecameInvisible();
    // This frame's bit becomes the last-frame bit, and all others drop, including the one that
    // records a sent call.
    for (uint8_t& byte : m_Visibility)
        byte = static_cast<uint8_t>((byte & kVisibleThisFrame) << 1);
}

// The results must come from this scene's static and dynamic lists with no node moved since.
// Visible indices count from the start of their list: with 10 static objects, entry 3 of the
// dynamic list is node 13.
void RendererScene::MarkVisible(const SceneCullingResults& results)
{
    const int staticCount = GetStaticObjectCount();
    for (int k : results.visible[0])
        m_Visibility[k] |= kVisibleThisFrame;
    for (int k : results.visible[1])
        m_Visibility[staticCount + k] |= kVisibleThisFrame;
    // The callbacks may enable or disable renderers; the lock keeps the nodes from moving under
    // the loop.
    SetPreventAddRemoveRenderer(true);
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        // Equality, not a bit test: a renderer also seen last frame, or already told by an earlier
        // camera of this frame, carries a further bit and is skipped.
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Nodes[i].renderer->OnSceneBecameVisible();
        m_Visibility[i] |= kBecameVisibleSent;
    }
    SetPreventAddRemoveRenderer(false);
}

// The list points into the scene's arrays, so it holds only until a node is added, removed or
// moved.
SceneRendererList RendererScene::GetStaticList() const
{
    return SceneRendererList{m_Bounds.data(), m_Nodes.data(), GetStaticObjectCount()};
}

SceneRendererList RendererScene::GetDynamicList() const
{
    const int staticCount = GetStaticObjectCount();
    return SceneRendererList{m_Bounds.data() + staticCount, m_Nodes.data() + staticCount, GetNodeCount() - staticCount};
}

// The open state lives in the gate states, which ClearOcclusion destroys, so it does not carry
// over a rebuild.
void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    GetUmbraModuleSlot().Get().SetPortalOpen(m_OcclusionData, m_GateStates, portalIndex, open);
}

// The old data is dropped at once, so culls before the rebuild treat every renderer as dynamic and
// no longer touch it.
void RendererScene::SetOcclusionDirty()
{
    ClearOcclusion();
    m_OcclusionDirty = true;
}

void RendererScene::RebuildOcclusionIfDirty()
{
    if (!m_OcclusionDirty)
        return;
    m_OcclusionDirty = false;
    RebuildOcclusion();
}

// Call it only while the add/remove lock is open: the loop at the end counts on RemoveRenderer
// shortening the arrays at once.
void RendererScene::ClearOcclusion()
{
    m_OcclusionData = nullptr;
    // Must be zero before the loop below, since RemoveRenderer keeps any slot under this count.
    m_StaticCount = 0;
    GetUmbraModuleSlot().Get().DestroyGateStates(m_GateStates);
    m_GateStates = nullptr;
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Empty slots kept for the data go; the last node moves into a freed
    // slot, so the same index is looked at again.
    for (int i = 0; i < GetNodeCount();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveRenderer(i);
        else
            ++i;
    }
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    for (int handle : {a, b})
    {
        if (m_Nodes[handle].renderer != nullptr)
            m_Nodes[handle].renderer->SetSceneHandle(handle);
        if (m_Nodes[handle].boundsDirty)
            m_DirtyBounds.push_back(handle);
    }
}

// Without settings or occlusion data the scene simply stays all dynamic.
void RendererScene::RebuildOcclusion()
{
    UpdateDirtyBounds();
    ClearOcclusion();
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr || settings->GetOcclusionData() == nullptr)
        return;
    const OcclusionKit::Data* data = settings->GetOcclusionData();
    IUmbra& occlusion = GetUmbraModuleSlot().Get();
    const int objectCount = occlusion.GetStaticObjectCount(data);
    // Each object takes its renderer's node, or an empty one (a missing
    // renderer, a user index past the list), then every node moves to its
    // object's index.
    for (int i = 0; i < objectCount; ++i)
    {
        const int user = occlusion.GetStaticObjectUserID(data, i);
        Renderer* renderer = user >= 0 && user < settings->GetRendererCount()
                                 ? ObjectCast<Renderer>(Object::IDToPointer(settings->GetRendererInstanceID(user)))
                                 : nullptr;
        int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        // The last test catches a renderer named by two objects: the first keeps it, the second
        // gets an empty slot. Each object thus has exactly one node, which the reordering below
        // depends on.
        if (handle < 0 || handle >= GetNodeCount() || m_Nodes[handle].occlusionIndex != -1)
        {
            SceneNode empty = SceneNode();
            m_Nodes.push_back(empty);
            m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
            m_Visibility.push_back(0);
            handle = GetNodeCount() - 1;
        }
        m_Nodes[handle].occlusionIndex = i;
    }
    // Each swap puts one node at its final index, so the inner loop ends. With occlusion indices
    // -1, 0, 1 the swaps give 0, -1, 1 and then 0, 1, -1: static nodes in front, the rest behind.
    for (int i = 0; i < GetNodeCount(); ++i)
        while (m_Nodes[i].occlusionIndex != -1 && m_Nodes[i].occlusionIndex != i)
            SwapNodes(i, m_Nodes[i].occlusionIndex);
    m_StaticCount = objectCount;
    m_OcclusionData = data;
    m_GateStates = occlusion.CreateGateStates(data);
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene;
}

// Valid only between CreateRendererScene and DestroyRendererScene; elsewhere use the pointer form
// and test it.
RendererScene& GetRendererScene()
{
    return *s_RendererScene;
}

void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = new RendererScene();
    NoteRendererNodeInputsChanged(); // a new scene may stand where the last one was
}

void DestroyRendererScene()
{
    // Renderers outliving the scene would keep handles into it and, in the
    // next scene, remove whichever renderer stood at them.
    ReleaseRendererSceneNodes();
    delete s_RendererScene;
    s_RendererScene = nullptr;
}

// --- Culling -----------------------------------------------------------------------------------

bool IsNodeVisibleByLayerAndLOD(const SceneNode& node, const SceneCullingParameters& p)
{
    if (node.layer < 0 || node.layer >= kSceneLayerCount || (p.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.removed || node.hidden)
        return false;
    if (node.lodMask == 0)
        return true;
    // Any shared bit is enough: a node with mask 2 shows when its group's mask is 3, not when it
    // is 1.
    const SceneLODArray* array = LODArrayOf(node, p);
    return array != nullptr && (array->masks[node.lodGroupIndex] & node.lodMask) != 0;
}

// Planes face inwards. The box fails when even its corner farthest along a plane's normal lies
// behind that plane: for the plane x >= 0, centre -2 with extent 1 gives -1 and fails, while
// extent 3 gives 1 and passes. A box near a frustum edge can pass though it lies outside.
bool IsBoxInsidePlanes(const AABB& box, const CameraPlane* planes, int count)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    for (int i = 0; i < count; ++i)
    {
        const CameraPlane& n = planes[i];
        if (n.a * c.x + n.b * c.y + n.c * c.z + n.d + std::fabs(n.a) * e.x + std::fabs(n.b) * e.y + std::fabs(n.c) * e.z < 0.0f)
            return false;
    }
    return true;
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& box, const SceneCullingParameters& p)
{
    // The layer must already be known to be in range.
    const float distance = p.layerCullDistances[node.layer];
    // Mode 2 measures to the box's centre and ignores its size; 0 means no limit. With a distance
    // of 50, a centre 60 away fails, as 3600 > 2500.
    if (p.layerCullMode == 2)
        return distance == 0.0f || SqrMagnitude(box.GetCenter() - p.cameraPosition) <= distance * distance;
    if (p.layerCullMode == 1)
    {
        // Mode 1 uses the layer's value directly as the plane's d, so a 0 here does not switch the
        // test off as it does in mode 2.
        const Vector3f& n = p.layerCullPlaneNormal;
        const CameraPlane plane = {n.x, n.y, n.z, distance};
        return IsBoxInsidePlanes(box, &plane, 1);
    }
    return true;
}

SceneCullingResults::~SceneCullingResults()
{
    ReleaseOcclusion();
}

// The results own the visibility but only borrow the data. Nulling both lets this run again, from
// the next cull or the destructor, without freeing the same visibility twice.
void SceneCullingResults::ReleaseOcclusion()
{
    GetUmbraModuleSlot().Get().DestroyVisibility(occlusionVisibility);
    occlusionVisibility = nullptr;
    occlusionData = nullptr;
}

void CullScene(const SceneCullingParameters& parameters, SceneCullingResults& results)
{
    // The occlusion query first: a camera in no cell culls by its frustum.
    results.ReleaseOcclusion();
    IUmbra& occlusion = GetUmbraModuleSlot().Get();
    OcclusionKit::Visibility* visibility = nullptr;
    if (parameters.useOcclusion && parameters.occlusionData != nullptr)
    {
        visibility = occlusion.CreateVisibility(parameters.occlusionData);
        float planes[10][4];
        for (int i = 0; i < parameters.planeCount; ++i)
        {
            const CameraPlane& n = parameters.planes[i];
            planes[i][0] = n.a;
            planes[i][1] = n.b;
            planes[i][2] = n.c;
            planes[i][3] = n.d;
        }
        OcclusionKit::View view;
        view.planes = planes;
        view.planeCount = parameters.planeCount;
        std::copy(parameters.worldToClip, parameters.worldToClip + 16, view.worldToClip);
        view.position[0] = parameters.cameraPosition.x;
        view.position[1] = parameters.cameraPosition.y;
        view.position[2] = parameters.cameraPosition.z;
        // True is the case without a usable answer. The null pointer then makes the jobs skip
        // their occlusion step.
        if (visibility != nullptr &&
            occlusion.QueryPortalVisibility(visibility, parameters.occlusionData, parameters.gateStates, view))
        {
            occlusion.DestroyVisibility(visibility);
            visibility = nullptr;
        }
    }
    results.usedOcclusion = visibility != nullptr;

    // Schedule every non-empty list; nothing touches the nodes until the waits.
    CullListJobData data[kSceneRendererListCount];
    // The jobs hold pointers into data, which lives on this stack frame, so every fence must be
    // waited on before returning.
    JobFence fences[kSceneRendererListCount];
    JobScheduler* scheduler = GetJobScheduler();
    for (int k = 0; k < kSceneRendererListCount; ++k)
    {
        const SceneRendererList& list = parameters.lists[k];
        // Full size, because every renderer may survive and each job writes at its own range's
        // offset.
        results.visible[k].resize_uninitialized(list.count);
        data[k].parameters = &parameters;
        data[k].list = list;
        data[k].visible = results.visible[k].data();
        // An empty list skips the combine step, so its total has to be set here.
        data[k].total = 0;
        data[k].listIndex = k;
        data[k].visibility = visibility;
        if (list.count == 0)
            continue;
        if (scheduler != nullptr)
            data[k].rangeCount = scheduler->CalculateJobCount(data[k].ranges, list.count, kMinimumRenderersPerCullJob);
        else
        {
            data[k].rangeCount = 1;
            data[k].ranges[0] = JobRange{0, list.count, 1};
        }
        if (scheduler != nullptr)
            ScheduleJobForEach(fences[k], &CullRendererListJob, &data[k], data[k].rangeCount, &CullRendererListCombine);
        else
        {
            for (int r = 0; r < data[k].rangeCount; ++r)
                CullRendererListJob(&data[k], r);
            CullRendererListCombine(&data[k]);
        }
    }
    for (int k = 0; k < kSceneRendererListCount; ++k)
    {
        SyncFence(fences[k]);
        results.visible[k].resize_uninitialized(data[k].total);
    }
    if (visibility != nullptr)
    {
        // Handed over only after the waits, as the jobs read it. From here on the results free it.
        results.occlusionVisibility = visibility;
        results.occlusionData = parameters.occlusionData;
    }

    // The visible render nodes, in list order.
    results.nodes.clear();
    results.willRender.clear();
    for (int k = 0; k < kSceneRendererListCount; ++k)
    {
        const SceneRendererList& list = parameters.lists[k];
        for (int j : results.visible[k])
        {
            const SceneNode& node = list.nodes[j];
            // Collected rather than called here, so no client code runs while the lists are being
            // read.
            if (node.needsCullCallback)
                results.willRender.push_back(node.renderer);
            results.nodes.push_back(VisibleRenderNode{node.renderer, list.bounds[j], node.layer, LODFade(node, parameters)});
        }
    }

    // Scripts run only now. Renderers they disable stay, flagged, until the
    // camera has rendered; renderers they enable wait for the next frame.
    RendererScene* scene = GetRendererScenePtr();
    // Without a scene the results are complete, but no client is told anything.
    if (scene == nullptr)
        return;
    // Before the will-render calls, so a renderer that has just come into view hears of that
    // first.
    scene->MarkVisible(results);
    scene->SetPreventAddRemoveRenderer(true);
    for (SceneNodeClient* renderer : results.willRender)
        renderer->OnSceneWillRender();
    scene->SetPreventAddRemoveRenderer(false);
}
