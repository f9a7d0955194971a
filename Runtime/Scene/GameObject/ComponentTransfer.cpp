#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Scene/GameObject/GameObject.h"

namespace Orvix
{
// The owner link. Copies through memory leave it out: the copy is attached
// by whoever made it.
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if (transfer.IsCopyingThroughMemory())
        return;
    TransferDirectPointer(transfer, m_GameObject, CommonString(m_GameObject), kSceneLinkMetaFlags);
    if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && transfer.IsWritingPPtr()))
        NoteRendererNodeInputsChanged(); // the owner may be another one now
}
}

IMPLEMENT_OBJECT_SERIALIZE(Orvix::Component)
INSTANTIATE_OBJECT_TRANSFER(Orvix::Component)
