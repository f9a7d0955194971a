#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Scene/Transform/Transform.h"

// The local pose, then the hierarchy links. Copies through memory leave the
// links out: a copy is placed in a hierarchy by whoever made it.
template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    TransferTransformValue(transfer, m_LocalRotation, "m_LocalRotation", kSceneValueMetaFlags);
    TransferTransformValue(transfer, m_LocalPosition, "m_LocalPosition", kSceneValueMetaFlags);
    TransferTransformValue(transfer, m_LocalScale, "m_LocalScale", kSceneValueMetaFlags);

    if (!transfer.IsCopyingThroughMemory())
    {
        dynamic_array<ImmediatePtr<Transform> > children(kMemTempAlloc);
        children.resize_uninitialized(m_Children.size());
        for (size_t i = 0; i < m_Children.size(); ++i)
            children[i] = m_Children[i];
        TransferProxyField(transfer, children, &m_Children, "m_Children", kSceneLinkMetaFlags);
        if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && transfer.IsWritingPPtr()))
        {
            m_Children.resize_uninitialized(children.size());
            for (size_t i = 0; i < children.size(); ++i)
                m_Children[i] = children[i].Get();
        }
        TransferDirectPointer(transfer, m_Father, "m_Father", kSceneParentLinkMetaFlags);
    }

    if (transfer.IsReading())
    {
        UpdateScaleKind();
        m_HasCachedTransformMatrix = 0; // the pose changed under the cache
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
INSTANTIATE_OBJECT_TRANSFER(Transform)
