#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"

namespace
{
// One stored entry of the component list: the class ID and the component.
struct ComponentPairProxy
{
    int32_t first;                          // class ID
    ImmediatePtr<Orvix::Component> second; // resolved at once on read

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
}

namespace Orvix
{
// Files of version 3 and older stored m_IsActive with another meaning; a
// game object from such a file starts active.
static const int kGameObjectTransferVersion = 4;
static const int kLastVersionWithoutOwnActiveFlag = 3;

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(kGameObjectTransferVersion);

    // The component list: copies through memory rebuild it themselves.
    if (!transfer.IsCopyingThroughMemory())
    {
        dynamic_array<ComponentPairProxy> pairs(kMemTempAlloc);
        pairs.resize_uninitialized(m_Component.size());
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            pairs[i].first = m_Component[i].classID;
            pairs[i].second = m_Component[i].component;
        }
        TransferProxyField(transfer, pairs, &m_Component, "m_Component", kSceneLinkMetaFlags);
        if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && transfer.IsWritingPPtr()))
        {
            m_Component.resize_uninitialized(pairs.size());
            for (size_t i = 0; i < pairs.size(); ++i)
            {
                // The class is the component's own: a stored ID naming another
                // class would make lookups by class cast it to what it is not.
                Component* component = pairs[i].second.Get();
                m_Component[i].classID = component != nullptr ? component->GetClassIDVirtual() : pairs[i].first;
                m_Component[i].component = component;
            }
        }
    }

    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, CommonString(m_Name)); // a string aligns after itself
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");

    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastVersionWithoutOwnActiveFlag) && IsPersistent())
        m_IsActive = true;
    // A read (or a remap) may give a live object another layer or component list.
    if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && transfer.IsWritingPPtr()))
        NoteRendererNodeInputsChanged();
}
}

IMPLEMENT_OBJECT_SERIALIZE(Orvix::GameObject)
INSTANTIATE_OBJECT_TRANSFER(Orvix::GameObject)
