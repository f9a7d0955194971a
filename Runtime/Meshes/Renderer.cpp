/*
 * Implements what component renderers share: the serialized settings, the material list with its
 * subset indices, and the sorting key. Loading, enabling and deactivation are reported to the
 * scene through one hook and destruction through another. Sorting data flows one way, from layer
 * ID to layer value to packed key, so a change at one stage needs the later ones redone. Material
 * counts change through SetMaterialCount, which keeps an existing subset list at the same length.
 */
#include "Runtime/Meshes/Renderer.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Meshes/RendererSceneHook.h"
#include "Runtime/Scene/ComponentTransfer.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/TagManager.h"
#include "Runtime/Serialization/MathTransfer.h"

namespace
{
// Meta flags of the lightmap fields: hidden, and not shown in the inspector's debug view.
const uint32_t kRendererLightmapMetaFlags = 0x800001;
// The creation modes after which the sorting layer value is looked up again.
const int kRelookupSortingLayerModes = kAwakeLoadedFromFile | kAwakeInstantiated | kAwakeActivated;
}

Renderer::Renderer(MemLabelIdentifier label, RendererType type)
    : Orvix::Component(label), BaseRenderer(type), m_LightProbeUsage(1), m_Enabled(1), m_VisibilityWish(true),
      m_SortingLayerID(0), m_SortingOrder(0), m_SortingLayerValue(0)
{
    // Component renderers use the blended probes unless told otherwise.
    m_ReflectionProbeUsage = 1;
}

Renderer::~Renderer() {}

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    // Any usage but 1 is stored as off and comes back as 0.
    bool useLightProbes = m_LightProbeUsage == 1;
    // The order of these calls is the order in which the fields are transferred, and the align
    // flags follow the small fields, so moving a line changes the stored form.
    transfer.TransferWithTypeString(m_Enabled, "m_Enabled", CommonString(bool), kMetaFlagHideInEditor | kMetaFlagAlignBytes);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows", kMetaFlagAlignBytes);
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kRendererLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kRendererLightmapMetaFlags);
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
    // Materials and subset indices are transferred separately and can arrive with different
    // lengths.
    ResizeSubsetIndices();
}

void Renderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    // The mode is a bit mask. In other modes the layer value found earlier stays, but the key is
    // still rebuilt because the sorting order may have changed.
    if ((mode & kRelookupSortingLayerModes) != 0)
        UpdateSortingLayerValue();
    UpdateSortingKey();
    NotifyRendererSceneStateChanged(*this);
}

void Renderer::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    // Sent after the base class has deactivated, so the scene is told about the new state.
    NotifyRendererSceneStateChanged(*this);
}

void Renderer::WillDestroyComponent()
{
    Orvix::Component::WillDestroyComponent();
    NotifyRendererSceneDestroyed(*this);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    // m_Enabled is already updated when the remembered wish is applied again, so disabling and
    // enabling does not lose what was last asked for.
    SetVisible(m_VisibilityWish);
    NotifyRendererSceneStateChanged(*this);
}

bool Renderer::IsEnabledAndActive() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    // A renderer without a game object counts as inactive, whatever its own flags say.
    return m_Enabled != 0 && m_VisibilityWish && go != nullptr && go->IsActiveInHierarchy();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(count);
    ResizeSubsetIndices();
}

void Renderer::ResizeSubsetIndices()
{
    // An empty list stays empty: it stands for each material using the subset of its own number.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // New entries get their own number. Going from two to four materials turns {5, 6} into {5, 6,
    // 2, 3}; shrinking just cuts the end off.
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
}

void Renderer::SetSubsetIndex(int index, int subset)
{
    // The first override writes the implied numbering out in full. With three materials, setting
    // index 1 to 7 gives {0, 7, 2}.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size())
        m_SubsetIndices[index] = static_cast<uint32_t>(subset);
}

Orvix::Material* Renderer::GetAndInstantiateMaterial(int index)
{
    if (index < 0)
        return nullptr;
    // An index past the end is treated like an empty slot, not as an error.
    Orvix::Material* current = index < GetMaterialCount() ? m_Materials[index].Dereference() : nullptr;
    Orvix::Material* instance = Orvix::GetInstantiatedMaterial(current, this);
    // Nothing is stored when no instance was made or the slot already holds it.
    if (instance == nullptr || instance == current)
        return instance;
    // The maximum keeps the list from shrinking: index 0 of three leaves three slots, while index
    // 2 of one grows it to three.
    SetMaterialCount(std::max(GetMaterialCount(), index + 1));
    m_Materials[index] = instance;
    return instance;
}

void Renderer::SetSortingLayerID(int id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The value must be looked up before the key is built, or the key would hold the old layer.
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

void Renderer::UpdateSortingLayerValue()
{
    const TagManager* tags = GetTagManager();
    // Without a tag manager the layer value falls back to 0.
    const int value = tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0;
    m_SortingLayerValue = static_cast<uint16_t>(value);
}

void Renderer::UpdateSortingKey()
{
    // Adding 0x8000 makes signed 16-bit values sort correctly as unsigned ones: -1 becomes 0x7FFF
    // and 0 becomes 0x8000. Layer 0 with order -1 gives the key 0x80007FFF, just below 0x80008000
    // for order 0.
    const uint32_t layer = (static_cast<uint32_t>(m_SortingLayerValue) + 0x8000u) & 0xFFFFu;
    const uint32_t order = (static_cast<uint32_t>(static_cast<int32_t>(m_SortingOrder)) + 0x8000u) & 0xFFFFu;
    // The layer fills the upper half, so the order decides only within one layer.
    m_SortingKey = (layer << 16) | order;
}

void RegisterClass_Renderer()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    // No factory is passed, so this record serves as a base for the concrete renderers and cannot
    // create an object itself.
    Object::RegisterClass(ClassID_Renderer, ClassID_Component, "Renderer", sizeof(Renderer), nullptr, true, false);
}
