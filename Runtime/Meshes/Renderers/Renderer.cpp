/*
 * Ties a renderer component to its node in the render scene. m_SceneHandle names the node, or is
 * -1 outside the scene, and a linked list through the renderers holds those waiting for a scene
 * update. Becoming active or visible only queues a renderer, and ProcessPendingSceneUpdates later
 * adds it or takes it out; hiding or deactivating removes it at once. Changes of transform,
 * materials or subsets set dirty flags, from which UpdateTransformInfo rebuilds matrix and bounds.
 * The sorting layer and order are packed into one key whenever either changes.
 */
#include "Runtime/Meshes/Renderers/Renderer.h"

#include <algorithm>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"
#include "Runtime/Meshes/Mesh/StoredArray.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"

namespace
{
// Meta flags of the lightmap fields: hidden, and not shown in the inspector's debug view.
const uint32_t kRendererLightmapMetaFlags = 0x800001;
// The creation modes after which the sorting layer value is looked up again.
const int kRelookupSortingLayerModes = kAwakeLoadedFromFile | kAwakeInstantiated | kAwakeActivated;

// Front of the pending scene-update list (main thread only).
Renderer* s_PendingHead = nullptr;

void HandleRendererTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void HandleRendererLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->UpdateSceneInfo();
}
}

// Starts outside the scene and unqueued, but enabled and wished visible, so at first the game
// object's activity alone decides whether it is shown.
Renderer::Renderer(MemLabelIdentifier label, RendererType type)
    : Orvix::Component(label), BaseRenderer(type), m_LightProbeUsage(1), m_SceneHandle(-1), m_LODGroupIndex(0),
      m_LODMask(0), m_LODGroup(nullptr), m_PendingPrevious(nullptr), m_PendingNext(nullptr), m_QueuedForSceneUpdate(false), m_Enabled(1), m_VisibilityWish(true),
      m_SortingLayerID(0), m_SortingOrder(0), m_SortingLayerValue(0)
{
    // Component renderers use the blended probes unless told otherwise.
    m_ReflectionProbeUsage = 1;
}

Renderer::~Renderer()
{
    // The pending list holds plain pointers, so a destroyed renderer left in it would be followed
    // by the next walk. Does nothing if cleanup has already dequeued it.
    QueueSceneUpdate(false);
}

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    // Any usage but 1 is stored as off and comes back as 0.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.TransferWithTypeString(m_Enabled, "m_Enabled", CommonString(bool), kMetaFlagHideInEditor | kMetaFlagAlignBytes);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows", kMetaFlagAlignBytes);
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kRendererLightmapMetaFlags | kMetaFlagVectorValue);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic",
                      kRendererLightmapMetaFlags | kMetaFlagVectorValue);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaFlagHideInEditor);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaFlagHideInEditor);
    transfer.Transfer(useLightProbes, "m_UseLightProbes", kMetaFlagAlignBytes);
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor", kMetaFlagAlignBytes);
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaFlagHideInEditor);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaFlagHideInEditor | kMetaFlagAlignBytes);

    m_LightProbeUsage = useLightProbes ? 1 : 0;
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)
INSTANTIATE_OBJECT_TRANSFER(Renderer)

// A renderer made from code has one empty material slot.
void Renderer::Reset()
{
    Orvix::Component::Reset();
    SetMaterialCount(1);
}

void Renderer::CheckConsistency()
{
    Orvix::Component::CheckConsistency();
    // The material and subset lists are stored separately and may come back with different
    // lengths.
    ResizeSubsetIndices();
}

void Renderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    if ((mode & kAwakeLoadedFromFile) == 0)
        SetVisible(m_VisibilityWish);
    // Must come before UpdateSortingKey below, which packs the value looked up here.
    if ((mode & kRelookupSortingLayerModes) != 0)
        UpdateSortingLayerValue();
    const Orvix::GameObject* go = GetGameObjectPtr();
    // Decided by the game object's activity alone, whatever SetVisible queued above. A disabled
    // renderer on an active object is queued too, and UpdateSceneMembership then keeps it out.
    QueueSceneUpdate(go != nullptr && go->IsActiveInHierarchy());
    UpdateSortingKey();
}

// A destroyed renderer must not stay in the scene: culling would read it
// after it is gone. Messages are not sent any more at this point.
void Renderer::MainThreadCleanup()
{
    QueueSceneUpdate(false);
    const LODGroupUnlinkFunction unlink = GetLODGroupUnlinkHook().Get();
    // The hook may be unset, in which case there is nothing to unlink with.
    if (m_LODGroup != nullptr && unlink != nullptr)
        unlink(*m_LODGroup, *this);
    // Removed directly and not through RemoveFromScene, which would send the became-invisible
    // message.
    if (m_SceneHandle != -1)
        GetRendererSceneServices().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    Orvix::Component::MainThreadCleanup();
}

void Renderer::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    RemoveFromScene();
    // A pending update is dropped as well, so the next walk does not visit a deactivated renderer.
    QueueSceneUpdate(false);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    // The stored wish is applied again, so enabling a renderer that was hidden with
    // SetVisible(false) leaves it hidden.
    SetVisible(m_VisibilityWish);
}

void Renderer::SetVisible(bool wish)
{
    m_VisibilityWish = wish;
    const bool want = IsEnabledAndActive();
    // Compares with the scene, not with the queue. A renderer still waiting when it is hidden
    // returns here and stays queued, but UpdateSceneMembership asks IsEnabledAndActive again and
    // does not add it.
    if (want == (m_SceneHandle != -1))
        return;
    if (want)
    {
        QueueSceneUpdate(true);
        return;
    }
    RemoveFromScene();
    QueueSceneUpdate(false);
    // Listeners hear that the renderer is gone from view even when no camera saw it.
    InvokeEvent(kEventBecameInvisible);
}

// The handle is forgotten without RemoveRenderer, because the scene that gave it out is gone.
// Queueing lets the renderer be added again and get a new handle.
void Renderer::SceneWentAway()
{
    m_SceneHandle = -1;
    QueueSceneUpdate(true);
}

bool Renderer::IsQueuedForSceneUpdate() const
{
    return m_QueuedForSceneUpdate;
}

void Renderer::QueueSceneUpdate(bool queue)
{
    // Linking a queued renderer twice would tie the list into a loop, and unlinking one that is
    // not queued would overwrite the head, so a repeated call must do nothing.
    if (queue == IsQueuedForSceneUpdate())
        return;
    m_QueuedForSceneUpdate = queue;
    if (queue)
    {
        // New entries go to the front. m_PendingPrevious is already null here, from the
        // constructor or from the last removal.
        m_PendingNext = s_PendingHead;
        if (s_PendingHead != nullptr)
            s_PendingHead->m_PendingPrevious = this;
        s_PendingHead = this;
        return;
    }
    // No previous entry means this is the head. With A, B and C queued in that order the list is
    // C, B, A; removing B links C and A to each other, and removing C makes B the head.
    if (m_PendingPrevious != nullptr)
        m_PendingPrevious->m_PendingNext = m_PendingNext;
    else
        s_PendingHead = m_PendingNext;
    if (m_PendingNext != nullptr)
        m_PendingNext->m_PendingPrevious = m_PendingPrevious;
    m_PendingPrevious = m_PendingNext = nullptr;
}

void Renderer::ProcessPendingSceneUpdates()
{
    Renderer* renderer = s_PendingHead;
    while (renderer != nullptr)
    {
        // Read before dequeueing, which clears the link.
        Renderer* next = renderer->m_PendingNext;
        // Dequeued before the update, so a renderer that queues itself again meanwhile goes to the
        // front, behind the walk, and waits for the next call instead of repeating in this one.
        renderer->QueueSceneUpdate(false);
        renderer->UpdateSceneMembership();
        renderer = next;
    }
}

void Renderer::UpdateSceneMembership()
{
    if (IsEnabledAndActive())
    {
        // Adding comes first, since UpdateSceneInfo does nothing without a handle. A renderer
        // already in the scene keeps its node and only has its data refreshed.
        AddToScene();
        UpdateSceneInfo();
    }
    else
        RemoveFromScene();
}

void Renderer::AddToScene()
{
    if (m_SceneHandle == -1)
        m_SceneHandle = GetRendererSceneServices().AddRenderer(*this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Asked while the renderer still has its node. The notification waits until the handle is -1,
    // so its receivers find the renderer already out of the scene.
    const bool wasVisible = IsVisibleInScene();
    GetRendererSceneServices().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneInfo()
{
    if (m_SceneHandle == -1)
        return;
    const AABB& bounds = GetWorldBounds();
    // Layer and callback wish are passed to the scene as values, so a later change counts only
    // after another call; the layers-changed message makes one.
    GetRendererSceneServices().UpdateRendererNode(m_SceneHandle, bounds, GetLayer(), WantsWillRenderCallback());
    UpdateLODInfo();
}

// Kept in the renderer even while it is outside the scene; UpdateSceneInfo passes the values on
// once there is a node. The group index is held in 16 bits, so it must lie between 0 and 65535.
void Renderer::SetLODGroupInfo(int groupIndex, uint32_t lodMask)
{
    m_LODGroupIndex = static_cast<uint16_t>(groupIndex);
    m_LODMask = lodMask;
    UpdateLODInfo();
}

ORVIX_DEFINE_HOOK_SLOT(LODGroupUnlink, LODGroupUnlinkFunction)

void Renderer::UpdateLODInfo()
{
    if (m_SceneHandle != -1)
        GetRendererSceneServices().SetRendererLOD(m_SceneHandle, m_LODGroupIndex, m_LODMask);
}

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(kEventBecameVisible);
    if (Orvix::GameObject* go = GetGameObjectPtr())
        go->SendMessage(kOnBecameVisible);
}

// The game object hears first and the event listeners last, the reverse of RendererBecameVisible.
// Without a game object the event is still invoked.
void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    if (Orvix::GameObject* go = GetGameObjectPtr())
        go->SendMessage(kOnBecameInvisible);
    InvokeEvent(kEventBecameInvisible);
}

void Renderer::RendererWillRender()
{
    if (Orvix::GameObject* go = GetGameObjectPtr())
        go->SendMessage(kOnWillRenderObject);
}

bool Renderer::WantsWillRenderCallback() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->WillHandleMessage(kOnWillRenderObject);
}

int Renderer::GetLayer() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<int>(go->GetLayer()) : 0;
}

// A renderer that draws part of a static batch has its vertices stored
// already transformed: it is placed by the batch root, or not at all.
Transform* Renderer::GetTransform() const
{
    if (m_SubsetIndices.empty())
        return GetTransformPtr();
    return m_StaticBatchRoot.Dereference();
}

// Matrix and local box have to be current before the last step, which builds the world box from
// both. The matrix is fetched again only after TransformChanged, the local box after any SetDirty.
void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        // Null for a batched renderer whose root is missing; it then gets a default-constructed
        // matrix and transform type 0.
        const Transform* transform = GetTransform();
        m_WorldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
        m_TransformType = transform != nullptr ? transform->CalculateTransformType() : 0;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

// Sets both flags, since a moved transform changes the matrix too. SetDirty alone is enough when
// only the local bounds may differ, as after a change of materials.
void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    SetDirty();
}

void Renderer::SetDirty()
{
    m_BoundsDirty = true;
    if (m_SceneHandle != -1)
        GetRendererSceneServices().SetRendererBoundsDirty(m_SceneHandle);
}

namespace
{
// Blocks are shared with scripts by reference count, so they are copied by value here.
void CopyPropertyBlock(const MaterialPropertyBlock& from, MaterialPropertyBlock& to)
{
    // The renderer's own block can come back in, obtained from GetOrCreatePropertyBlock; assigning
    // it to itself would read the arrays being replaced.
    if (&from == &to)
        return;
    to.Assign(from.GetDescs().data(), from.GetPropertyCount(), from.GetValues().data(),
              static_cast<int>(from.GetValues().size()));
}
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    CopyPropertyBlock(block, GetOrCreatePropertyBlock());
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    // Without a block the caller's one is emptied, so no values from an earlier use remain in it.
    if (m_CustomProperties != nullptr)
        CopyPropertyBlock(*m_CustomProperties, out);
    else
        out.Clear();
}

// The reference holds until ClearPropertyBlock, which deletes the block; a later call makes a new
// one.
MaterialPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = new MaterialPropertyBlock();
    return *m_CustomProperties;
}

void Renderer::ClearPropertyBlock()
{
    delete m_CustomProperties;
    m_CustomProperties = nullptr;
}

bool Renderer::IsEnabledAndActive() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return m_Enabled != 0 && m_VisibilityWish && go != nullptr && go->IsActiveInHierarchy();
}

void Renderer::FetchDrawFields() const
{
    // The object's own first line (its class, for casts), the light probe
    // setting and the material and subset lists.
    __builtin_prefetch(static_cast<const Object*>(this));
    __builtin_prefetch(&m_LightProbeUsage);
    __builtin_prefetch(&m_Materials);
    // The address just past the list object, aimed at the cache line that follows its start. A
    // prefetch may be given such an address, as it does not access the memory as a load would.
    __builtin_prefetch(&m_SubsetIndices + 1);
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(count);
    // Follows the resize of m_Materials, whose new size it reads.
    ResizeSubsetIndices();
    SetDirty();
}

void Renderer::ResizeSubsetIndices()
{
    // An empty list means the renderer is not part of a static batch, which GetTransform tests, so
    // it must not be filled here.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Added entries point at the submesh of their own position: indices 4, 5 grown from two
    // materials to four become 4, 5, 2, 3. Shrinking just cuts the tail.
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    SetDirty();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    SetDirty();
}

void Renderer::SetSubsetIndex(int index, int subset)
{
    // The first index set fills the list so that the other materials keep their submesh: with
    // three materials, index 1 set to 7 gives 0, 7, 2. An index outside the list is ignored.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size())
        m_SubsetIndices[index] = static_cast<uint32_t>(subset);
    SetDirty();
}

Orvix::Material* Renderer::GetAndInstantiateMaterial(int index)
{
    if (index < 0)
        return nullptr;
    // An index past the last slot counts as an empty slot.
    Orvix::Material* current = index < GetMaterialCount() ? m_Materials[index].Dereference() : nullptr;
    Orvix::Material* instance = Orvix::GetInstantiatedMaterial(current, this);
    // Getting the same material back means the slot needs no change, and null leaves the slots as
    // they were.
    if (instance == nullptr || instance == current)
        return instance;
    // Grown only once there is an instance to store. With one material, index 3 makes four slots,
    // of which 1 and 2 stay empty.
    SetMaterialCount(std::max(GetMaterialCount(), index + 1));
    m_Materials[index] = instance;
    return instance;
}

void Renderer::SetSortingLayerID(int id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The value belongs to the new ID, so it has to be looked up before the key is packed.
    UpdateSortingLayerValue();
    UpdateSortingKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

// The tag manager turns the layer's ID into the value used for sorting, which is cached; without a
// manager it is 0.
void Renderer::UpdateSortingLayerValue()
{
    const TagManager* tags = GetTagManager();
    const int value = tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0;
    m_SortingLayerValue = static_cast<uint16_t>(value);
}

void Renderer::UpdateSortingKey()
{
    // Adding 0x8000 makes signed values compare correctly as unsigned ones: -1, stored as 0xFFFF,
    // becomes 0x7FFF, just below 0, which becomes 0x8000.
    const uint32_t layer = (static_cast<uint32_t>(m_SortingLayerValue) + 0x8000u) & 0xFFFFu;
    // Widened with its sign first, then shifted the same way: -32768 becomes 0 and 32767 becomes
    // 0xFFFF.
    const uint32_t order = (static_cast<uint32_t>(static_cast<int32_t>(m_SortingOrder)) + 0x8000u) & 0xFFFFu;
    // The layer fills the upper half, so it outweighs any order: layer 1 with order -32768 gives
    // 0x80010000, above layer 0 with order 32767 at 0x8000FFFF.
    m_SortingKey = (layer << 16) | order;
}

void RegisterClass_Renderer()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    // Registered without a factory, unlike MeshRenderer, so no plain Renderer can be made from its
    // class record.
    Object::RegisterClass(ClassID_Renderer, ClassID_Component, "Renderer", sizeof(Renderer), nullptr, true, false);
}

void InitializeClass_Renderer()
{
    RegisterMessageHandler(ClassID_Renderer, kOnTransformChanged, &HandleRendererTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Renderer, kOnLayersChanged, &HandleRendererLayersChanged, kMessageParameterNone);
}
