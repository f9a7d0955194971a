#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Scene/Transform/RectTransform.h"

namespace UI
{
// The transform's fields, then the layout. Files that call the anchored
// position "m_Position" are read through the registered former name.
template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    TransferTransformValue(transfer, m_AnchorMin, "m_AnchorMin", kNoTransferMetaFlags);
    TransferTransformValue(transfer, m_AnchorMax, "m_AnchorMax", kNoTransferMetaFlags);
    TransferTransformValue(transfer, m_AnchoredPosition, "m_AnchoredPosition", kNoTransferMetaFlags);
    TransferTransformValue(transfer, m_SizeDelta, "m_SizeDelta", kNoTransferMetaFlags);
    TransferTransformValue(transfer, m_Pivot, "m_Pivot", kNoTransferMetaFlags);
}
}

IMPLEMENT_OBJECT_SERIALIZE(UI::RectTransform)
INSTANTIATE_OBJECT_TRANSFER(UI::RectTransform)
